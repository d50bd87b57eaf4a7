// The record table of a plate listing: its model, its delegate and the view.

#include "lists/gui/common/VXtableView.h"

#include "entry/FieldData.h"
#include "entry/gui/EdcColor.h"
#include "entry/gui/VXcellWidget.h"
#include "entry/gui/VXtextCell.h"
#include "lists/ListData.h"
#include "lists/gui/common/VXheaderView.h"
#include "model/QcRecord.h"
#include "model/Record.h"
#include "model/RsnRecord.h"
#include "tasks/EdcTask.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QTextEdit>

#include <utility>

namespace {

// Bits tested in the preference word: headerData reads the first two for column titles, paintCell
// reads ColourBit, and updateEditorGeometry reads ExpandBit.
constexpr int AliasBit = 0x20000;
constexpr int NumberBit = 0x40000;
constexpr int ColourBit = 0x100000;
constexpr int ExpandBit = 0x200000;

// Set around the final cell change of a filter, a re-selection or a
// column change, so that the row's record is reported even when the row
// stays the same. One flag for every record table: all run on the GUI
// thread, one call at a time.
bool do_update_record = false;

// A tool tip is shown as rich text when it looks like markup; setup and
// record texts are shown as they were written.
QString plainTip(const QString &text)
{
    if (text.isEmpty() || !Qt::mightBeRichText(text))
        return text;
    // Escaping keeps characters such as < literal, and pre-wrap keeps line breaks and runs of
    // spaces that rich text would otherwise fold together.
    return QStringLiteral("<p style='white-space:pre-wrap'>") + text.toHtmlEscaped() + QStringLiteral("</p>");
}

// The values index both the colour table in drawTaskIcon and the icon cache in taskPixmap, so the
// order and count here must match them: StatePending is 1 and takes the second colour.
enum TaskState { StateFinal, StatePending, StateIncomplete, StateOther };

// A capital T for a task page not yet done, a small t for a done one, in
// the colour of the page's state; 16 by 16 on a transparent ground.
QPixmap drawTaskIcon(TaskState state, bool done)
{
    static const QColor colours[]
        = { QColor(0x00, 0x80, 0x00), QColor(0xa8, 0x86, 0x00), QColor(0xa8, 0x00, 0x00), QColor(0x36, 0x36, 0x36) };
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    const QColor c = colours[state];
    if (!done) {
        p.fillRect(4, 2, 7, 2, c); // the bar
        p.fillRect(4, 4, 1, 2, c); // its serifs
        p.fillRect(10, 4, 1, 2, c);
        p.fillRect(7, 4, 2, 9, c); // the stem
        p.fillRect(6, 13, 3, 1, c); // the foot
    } else {
        p.fillRect(6, 3, 2, 9, c); // the stem
        p.fillRect(4, 6, 7, 1, c); // the cross bar
        p.fillRect(8, 12, 2, 1, c); // the hook
        p.fillRect(10, 11, 1, 1, c);
    }
    return pm;
}

const QPixmap &taskPixmap(TaskState state, bool done)
{
    static QPixmap icons[4][2];
    QPixmap &pm = icons[state][done ? 1 : 0];
    // A null pixmap means not drawn yet, so each of the eight marks is drawn once, at its first
    // use, and the reference returned stays valid afterwards.
    if (pm.isNull())
        pm = drawTaskIcon(state, done);
    return pm;
}

// The mark of a row that is no task record, so that the header keeps its
// width.
const QPixmap &noTaskPixmap()
{
    static QPixmap none;
    if (none.isNull()) {
        none = QPixmap(16, 16);
        none.fill(Qt::transparent);
    }
    return none;
}

} // namespace

// ---- the model ---------------------------------------------------------------------

VXtableModel::VXtableModel(QObject *parent)
    : VXgridModel<ListData>(parent)
{ }

QVariant VXtableModel::cellTip(const QString &tip) const
{
    return plainTip(tip);
}

const QPixmap &VXtableModel::taskMark(int state, bool done)
{
    // States outside the enum are clamped before they index the cache: -1 becomes 0 (StateFinal)
    // and 7 becomes 3 (StateOther).
    return taskPixmap(TaskState(qBound(0, state, 3)), done);
}

const QPixmap &VXtableModel::noTaskMark()
{
    return noTaskPixmap();
}

QVariant VXtableModel::taskIcon(int row) const
{
    const QPixmap &none = noTaskPixmap();
    if (!source)
        return none;
    auto done = [&](long long pid, unsigned visit, unsigned plate) {
        // Without a task nothing counts as done, so a marked row then shows the capital T.
        return task && task->isTaskCompleted(-1, pid, int(visit), int(plate));
    };
    switch (source->getListKind()) {
    case ListData::LIST_QUERY: {
        const QC_record *q = source->getQcRecord(row);
        if (!q || !q->inTask)
            return none;
        TaskState s = StateOther;
        // The first test that holds wins, so a query that is resolved counts as final even if its
        // status is 0.
        if (q->isResolved(false))
            s = StateFinal;
        else if (q->status == 0)
            s = StatePending;
        else if (q->isOutstanding())
            s = StateIncomplete;
        return taskPixmap(s, done(q->pid, q->visit, q->plate));
    }
    case ListData::LIST_REASON: {
        const RSN_record *r = source->getRsnRecord(row);
        if (!r || !r->inTask)
            return none;
        TaskState s = StateOther;
        // Reasons have their own numbering: 0 and 3 are pending, 1 is final, 2 is incomplete, and
        // other values keep StateOther.
        if (r->status == 0 || r->status == 3)
            s = StatePending;
        else if (r->status == 1)
            s = StateFinal;
        else if (r->status == 2)
            s = StateIncomplete;
        return taskPixmap(s, done(r->pid, r->visit, r->plate));
    }
    default: {
        const Record *r = source->getRecord(row);
        if (!r || !r->inTask)
            return none;
        TaskState s = StateOther;
        if (r->isFinal())
            s = StateFinal;
        else if (r->isPending())
            s = StatePending;
        else if (r->isIncomplete())
            s = StateIncomplete;
        return taskPixmap(s, done(r->getPatientID(), r->getVisitNumber(), r->getPlateNumber()));
    }
    }
}

QVariant VXtableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Row headers are answered before the source is checked, because taskIcon handles a missing
    // source itself. Section 0 reads "1 ", numbered from one with a space after it.
    if (orientation == Qt::Vertical) {
        if (role == Qt::DisplayRole)
            return QStringLiteral("%1 ").arg(section + 1);
        if (role == Qt::DecorationRole)
            return taskIcon(section);
        return QVariant();
    }
    if (!source)
        return QVariant();
    if (role == Qt::DisplayRole)
        return source->getHeader(section, (preference & AliasBit) != 0, (preference & NumberBit) != 0);
    if (role == Qt::ToolTipRole)
        return plainTip(source->getFieldDesc(section));
    return QVariant();
}

Qt::ItemFlags VXtableModel::flags(const QModelIndex &index) const
{
    // Editable here means only that the view may open the delegate's viewer on the cell.
    Qt::ItemFlags f = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    if (!index.isValid() || !source)
        return f;
    const FieldData *fd = source->getFieldData(index.column());
    // Only multi-line texts get a viewer, and never one whose value the
    // user may not see.
    if (fd && fd->column >= 7 && fd->type == EDC_TYPE_TEXT && !fd->isMasked()
        && fd->mayShowValue(source->getRecord(index.row())))
        f |= Qt::ItemIsEditable;
    return f;
}

void VXtableModel::setDataSource(ListData *list)
{
    // The reset makes the view drop its current index and selection, which belong to the old list.
    // The new list gets the stored preference word before the reset ends, so the view's first
    // reads after it already follow that word.
    beginResetModel();
    showAllRows();
    source = list;
    if (list)
        list->setPreference(preference);
    endResetModel();
}

void VXtableModel::setEdcTask(EdcTask *t)
{
    // No change is signalled, so the row marks follow the new task when the header is next
    // painted.
    task = t;
}

void VXtableModel::setPreference(int word, bool apply)
{
    // The word is kept even when it is not applied, and setDataSource hands it to the next list.
    // When it is applied, the layout signals make the view lay itself out again around the changed
    // answers of the source.
    preference = word;
    if (apply && source) {
        emit layoutAboutToBeChanged();
        source->setPreference(word);
        emit layoutChanged();
    }
}

void VXtableModel::clear()
{
    // The list stays attached as the source after it is cleared, so dataSource does not become
    // null here.
    emit layoutAboutToBeChanged();
    if (source)
        source->clear();
    showAllRows();
    emit layoutChanged();
}

FieldData *VXtableModel::getFieldData(int column) const
{
    return source ? source->getFieldData(column) : nullptr;
}

Record *VXtableModel::getRecord(int row) const
{
    return source ? source->getRecord(row) : nullptr;
}

QC_record *VXtableModel::getQcRecord(int row) const
{
    return source ? source->getQcRecord(row) : nullptr;
}

RSN_record *VXtableModel::getRsnRecord(int row) const
{
    return source ? source->getRsnRecord(row) : nullptr;
}

// ---- the delegate ------------------------------------------------------------------

VXtableDelegate::VXtableDelegate(QObject *parent)
    : QItemDelegate(parent)
    , cellWidget(new VXcellWidget)
{
    cellWidget->setViewMode(true);
}

VXtableDelegate::~VXtableDelegate()
{
    // The cell widget was created without a parent and belongs to this delegate alone.
    delete cellWidget;
}

void VXtableDelegate::setPreference(int word)
{
    preference = word;
    cellWidget->preferences = word;
}

void VXtableDelegate::leave(QWidget *editor)
{
    // Commit comes before close, while the editor still exists. NoHint stops the view from
    // choosing a next cell itself, since the move is announced separately by MoveFocus or
    // MoveToRow.
    emit commitData(editor);
    emit closeEditor(editor, QAbstractItemDelegate::NoHint);
}

// The view installs its delegate as event filter on the editors it opens, so keys pressed in a
// viewer arrive here before the viewer sees them. Returning true keeps them from it.
bool VXtableDelegate::eventFilter(QObject *watched, QEvent *event)
{
    auto *editor = qobject_cast<QWidget *>(watched);
    if (!editor)
        return QItemDelegate::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonDblClick:
        emit ItemDoubleClicked();
        return true;
    case QEvent::FocusOut: {
        const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
        // A click elsewhere or a popup leaves the viewer open; the table
        // closes it when another cell becomes current.
        if (reason == Qt::PopupFocusReason || reason == Qt::MouseFocusReason)
            return true;
        // Other losses of focus, such as a change of window, go to the base delegate, which can
        // commit and close the viewer.
        return QItemDelegate::eventFilter(watched, event);
    }
    case QEvent::KeyPress: {
        auto *ke = static_cast<QKeyEvent *>(event);
        const bool shift = ke->modifiers() & Qt::ShiftModifier;
        int focusStep = 0;
        int rowStep = 0;
        switch (ke->key()) {
        case Qt::Key_Tab:
            // Shift+Tab may arrive as Key_Tab with Shift held or as Key_Backtab, and both step
            // back by one.
            focusStep = shift ? -1 : 1;
            break;
        case Qt::Key_Backtab:
        case Qt::Key_Left:
            focusStep = -1;
            break;
        case Qt::Key_Right:
            focusStep = 1;
            break;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            // Auto-repeat is swallowed for row moves, so holding Return, Up or Down moves one row
            // per press. Tab, Left and Right do repeat.
            if (ke->isAutoRepeat())
                return true;
            rowStep = shift ? -1 : 1;
            break;
        case Qt::Key_Up:
            if (ke->isAutoRepeat())
                return true;
            rowStep = -1;
            break;
        case Qt::Key_Down:
            if (ke->isAutoRepeat())
                return true;
            rowStep = 1;
            break;
        default:
            return QItemDelegate::eventFilter(watched, event);
        }
        // Exactly one of the two steps is nonzero here, because other keys have already returned.
        // The viewer is closed before the move is announced, since the move can make another cell
        // current and open a viewer there.
        leave(editor);
        if (focusStep)
            emit MoveFocus(focusStep);
        else
            emit MoveToRow(rowStep);
        return true;
    }
    default:
        return QItemDelegate::eventFilter(watched, event);
    }
}

void VXtableDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QItemDelegate::paint(painter, option, index);
}

// Meant to be switched on around one sizing of many cells and off again after it. The cache is
// emptied at both switches, so sizes measured in one run never serve a later one.
void VXtableDelegate::measureAlike(bool on)
{
    measuring = on;
    measured.clear();
}

// While measuring, equal texts share one measurement: a column of 5000 cells that holds only "1"
// and "2" is measured twice, not 5000 times.
QSize VXtableDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    if (!measuring)
        return QItemDelegate::sizeHint(option, index);
    // A cell's size follows from its text alone (the model gives no font,
    // icon or check state) and from the options the view measures with.
    const QStyleOptionViewItem &was = measuredWith;
    // If one of these options differs, the cached sizes no longer hold, so the cache starts again
    // with the new options. The isEmpty test also covers the first call, when measuredWith has not
    // been filled yet.
    if (measured.isEmpty() || option.font != was.font || option.rect != was.rect || option.features != was.features
        || option.decorationPosition != was.decorationPosition || option.decorationSize != was.decorationSize
        || option.displayAlignment != was.displayAlignment || option.textElideMode != was.textElideMode
        || option.widget != was.widget) {
        measured.clear();
        measuredWith = option;
    }
    const QString text = index.data(Qt::DisplayRole).toString();
    auto it = measured.constFind(text);
    if (it == measured.constEnd())
        it = measured.insert(text, QItemDelegate::sizeHint(option, index));
    return *it;
}

QWidget *VXtableDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &index) const
{
    const auto *model = dynamic_cast<const VXtableModel *>(index.model());
    // An index from another kind of model gives a null field, and the cell widget is then asked
    // for an editor without one.
    FieldData *fd = model ? model->getFieldData(index.column()) : nullptr;
    QWidget *editor = cellWidget->createEditor(parent, index.column(), fd);
    if (!editor)
        return nullptr;
    // A combo's popup list is a widget of its own that the delegate's event filter does not watch,
    // so its double clicks are connected here. A text cell reports its own by signal.
    if (auto *text = qobject_cast<VXtextCell *>(editor))
        connect(text, &VXtextCell::TextDoubleClicked, this, &VXtableDelegate::ItemDoubleClicked);
    else if (auto *combo = qobject_cast<QComboBox *>(editor))
        connect(combo->view(), &QAbstractItemView::doubleClicked, this, &VXtableDelegate::ItemDoubleClicked);
    return editor;
}

void VXtableDelegate::setEditorData(QWidget *, const QModelIndex &index) const
{
    const auto *model = dynamic_cast<const VXtableModel *>(index.model());
    const FieldData *fd = model ? model->getFieldData(index.column()) : nullptr;
    QString value;
    // When mayShowValue refuses, the viewer is given an empty text. fieldValueToSave takes no row,
    // so the value is whatever the field data holds at this moment, which is why the source has to
    // be on the row before a viewer opens.
    if (fd && fd->mayShowValue(model->getRecord(index.row())))
        value = fd->fieldValueToSave();
    cellWidget->setValue(index.column(), value);
}

// The base delegate would write the editor's value into the model. With this empty body, the
// commitData sent by leave changes nothing.
void VXtableDelegate::setModelData(QWidget *, QAbstractItemModel *, const QModelIndex &) const { }

// Lays out icon, check mark and text as the item delegate does for painting, then puts the viewer
// on the text's rectangle so that it covers the text it shows.
void VXtableDelegate::updateEditorGeometry(
    QWidget *editor, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    if (!editor || !index.isValid())
        return;
    const QPixmap pixmap = decoration(option, index.data(Qt::DecorationRole));
    QRect pixmapRect = QRect(QPoint(0, 0), option.decorationSize).intersected(pixmap.rect());
    const QFontMetrics fm(editor->font());
    QRect textRect(0, 0, fm.horizontalAdvance(index.data(Qt::EditRole).toString()), fm.lineSpacing());
    QRect checkRect = doCheck(option, textRect, index.data(Qt::CheckStateRole));
    QStyleOptionViewItem opt = option;
    opt.showDecorationSelected = true;
    doLayout(opt, &checkRect, &pixmapRect, &textRect, false);
    // A text viewer more than twice as high as the text rectangle counts as expanded even without
    // the bit. With a rectangle 20 high, a viewer of 50 keeps its size, while one of 30 is set
    // back to 20.
    if (editor->inherits("QTextEdit") && ((preference & ExpandBit) || editor->height() > 2 * textRect.height())) {
        // An expanded viewer keeps the size it was given.
        textRect.setWidth(qMax(textRect.width(), editor->width()));
        textRect.setHeight(qMax(textRect.height(), editor->height()));
    }
    editor->setGeometry(textRect);
}

// ---- the view ----------------------------------------------------------------------

VXtableView::VXtableView(QWidget *parent)
    : VXgridView(parent)
    , delegate_(nullptr)
    , model_(nullptr)
{
    setObjectName(QStringLiteral("VXtableView"));
    delegate_ = new VXtableDelegate(this);
    model_ = new VXtableModel(this);
    setUpGrid(model_);
    setItemDelegate(delegate_);
    // These triggers include the change of the current cell, so a cell whose flags allow editing
    // opens its viewer as soon as the cursor reaches it.
    setEditTriggers(QAbstractItemView::AllEditTriggers);

    // An open viewer has the keyboard focus, so the cursor keys pressed in it come back to the
    // table through these signals. qOverload picks the slot that takes a step rather than the one
    // that takes a cell.
    connect(delegate_, &VXtableDelegate::MoveFocus, this, qOverload<int>(&VXtableView::slotAboutToChange));
    connect(delegate_, &VXtableDelegate::MoveToRow, this, &VXtableView::slotMoveToRow);
    connect(delegate_, &VXtableDelegate::ItemDoubleClicked, this, &VXtableView::CellDoubleClicked);
}

VXtableView::~VXtableView()
{
    // The view lets go of the model before it goes.
    setModel(nullptr);
    delete model_;
}

ListData *VXtableView::dataSource() const
{
    return model_->dataSource();
}

void VXtableView::setDataSource(ListData *list)
{
    resetSort();
    clearSelection();
    int pidColumn = -1;
    if (list) {
        pidColumn = list->getFieldColumn(6);
        // The choice belongs to the view and outlasts any one list, so each new list is told of it
        // before the model shows its rows.
        list->setShowSelected(showSelected);
    }
    // The mark left by loadRecords is used up here: the columns count as sized only for the very
    // list that was loaded, and passing the same list a second time sizes them again.
    const bool sized = list && std::exchange(sizedAtFirstRows, nullptr) == list;
    setUpdatesEnabled(false);
    model_->setDataSource(list);
    showNewSource(pidColumn, sized);
    // Leading columns may be hidden, so the cursor starts on the first visible one. If no column
    // is shown, no cell is made current.
    const int c = firstVisibleColumn();
    if (c >= 0)
        slotAboutToChange(0, c);
}

void VXtableView::reload(ListData *list)
{
    // The sort is saved before setDataSource resets it. It is kept as a field key rather than a
    // column position, so it can be found again if the columns lie elsewhere in the reloaded list.
    const int f = sortKey_;
    const bool o = sortOrder_;
    // Clearing has to come before the load, because the list passed in may be the one already
    // shown, and clearing it later would throw away the fresh records.
    if (dataSource())
        model_->clear();
    if (!list) {
        setDataSource(nullptr);
        return;
    }
    loadRecords(list);
    setDataSource(list);
    restoreSort(f, o);
}

bool VXtableView::loadRecords(ListData *list)
{
    // A long export shows its first rows while the rest is read: the rows
    // so far, in the list's columns, with no row made current (that would
    // fetch its record in the middle of the load) and no row heights set.
    sizedAtFirstRows = nullptr;
    // The connection lasts only as long as requestRecords runs and is cut right after it, so the
    // captured list pointer is not used once the load is over.
    const QMetaObject::Connection first = connect(list, &ListData::FirstRowsRead, this, [this, list] {
        // The list may not have passed through setDataSource yet, so it gets the preference word
        // here. Otherwise the widths would be measured on texts made under other settings.
        list->setPreference(model_->getPreference());
        model_->showRowsSoFar(list);
        for (int c = 0; c < columnCount(); ++c)
            setColumnHidden(c, !columnShown(c));
        // The headers as the whole list shows them, sort mark included,
        // for the widths to hold then.
        horizontalHeader()->setSortIndicator(list->getFieldColumn(6), Qt::AscendingOrder);
        delegate_->measureAlike(true);
        resizeColumnsToContents();
        delegate_->measureAlike(false);
        sizedAtFirstRows = list;
        viewport()->update();
    });
    const bool loaded = list->requestRecords();
    disconnect(first);
    return loaded;
}

void VXtableView::clear()
{
    model_->clear();
}

void VXtableView::setEdcTask(EdcTask *task)
{
    // A null task is ignored, and the model goes on with the one it had.
    if (task)
        model_->setEdcTask(task);
}

void VXtableView::setPreference(int word)
{
    const int stored = preference;
    // A stored -1 means that no word was set before. The first word is therefore remembered by the
    // model but not applied to a source already attached; after that, only a change in the display
    // bits applies it.
    const bool changed = stored != -1 && displayBits(stored) != displayBits(word);
    const bool wider = widensColumns(stored, word);
    preference = word;
    delegate_->setPreference(word);
    model_->setPreference(word, changed);
    // Widths are measured last, once the delegate and the model both have the new word, so they
    // fit the texts that word produces.
    if (wider)
        resizeColumnsToContents();
}

bool VXtableView::isShowFilter() const
{
    const ListData *list = dataSource();
    return list && list->isFilterOn();
}

int VXtableView::rowCount() const
{
    const ListData *list = dataSource();
    return list ? list->numRows() : 0;
}

int VXtableView::columnCount() const
{
    const ListData *list = dataSource();
    return list ? list->numCols() : 0;
}

QString VXtableView::text(int row, int column) const
{
    const ListData *list = dataSource();
    return list ? list->cell(row, column) : QString();
}

QString VXtableView::columnHeader(int column) const
{
    // Going through headerData gives the title as the header shows it, with the alias and number
    // bits applied.
    return model_->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
}

FieldData *VXtableView::getFieldData(int column) const
{
    return model_->getFieldData(column);
}

Record *VXtableView::getRecord(int row) const
{
    return model_->getRecord(row);
}

QC_record *VXtableView::getQcRecord(int row) const
{
    return model_->getQcRecord(row);
}

RSN_record *VXtableView::getRsnRecord(int row) const
{
    return model_->getRsnRecord(row);
}

int VXtableView::currentRow() const
{
    const QModelIndex index = currentIndex();
    return index.isValid() ? index.row() : -1;
}

int VXtableView::currentColumn() const
{
    const QModelIndex index = currentIndex();
    return index.isValid() ? index.column() : -1;
}

bool VXtableView::setCurrentCell(int row, int column)
{
    // The source is asked first and moves first. If it refuses, the view's index is left alone and
    // the two stay on the same cell. If it agrees, it is already there when the new current index
    // opens a viewer.
    if (ListData *list = dataSource())
        if (!list->setCurrentCell(row, column))
            return false;
    setCurrentIndex(model_->index(row, column));
    return true;
}

bool VXtableView::hasSource() const
{
    return dataSource() != nullptr;
}

// A key is the field's own column number, not its position in the table. sortKey_ and currentKey_
// hold such keys, and keyColumn turns a key back into a position.
int VXtableView::columnKey(int column) const
{
    const FieldData *fd = getFieldData(column);
    return fd ? fd->column : -1;
}

int VXtableView::keyColumn(int key) const
{
    const ListData *list = dataSource();
    return list ? list->getFieldColumn(key) : -1;
}

int VXtableView::sourceRow() const
{
    const ListData *list = dataSource();
    return list ? list->currentRow() : -1;
}

int VXtableView::sourceColumn() const
{
    const ListData *list = dataSource();
    return list ? list->currentColumn() : -1;
}

void VXtableView::sortSource(int first, int second, Qt::SortOrder order)
{
    model_->sort(first, second, order);
}

bool VXtableView::columnShown(int column) const
{
    const FieldData *fd = getFieldData(column);
    // A column without field data counts as hidden.
    return fd && fd->visible;
}

FieldData *VXtableView::cellField(int, int column) const
{
    return getFieldData(column);
}

void VXtableView::setUpdateRecord(bool on)
{
    do_update_record = on;
}

void VXtableView::emitNoRecord()
{
    // Sending row -1 through the usual path keeps the signal overload that matches the list's
    // kind, so the same receivers hear that no record is left.
    emitRecordSelected(-1);
    emit FieldSelected(nullptr);
}

void VXtableView::emitRecordSelected(int row)
{
    const ListData *list = dataSource();
    // The list's kind chooses the overload of RecordSelected. Without a list it is the plain
    // record one, with a null record.
    switch (list ? list->getListKind() : ListData::LIST_DATA) {
    case ListData::LIST_QUERY:
        emit RecordSelected(getQcRecord(row));
        break;
    case ListData::LIST_REASON:
        emit RecordSelected(getRsnRecord(row));
        break;
    default:
        emit RecordSelected(getRecord(row));
    }
}

void VXtableView::emitUpdateTaskMessage(int row)
{
    const ListData *list = dataSource();
    switch (list ? list->getListKind() : ListData::LIST_DATA) {
    case ListData::LIST_QUERY:
        emit UpdateTaskMessage(getQcRecord(row));
        break;
    case ListData::LIST_REASON:
        emit UpdateTaskMessage(getRsnRecord(row));
        break;
    default:
        emit UpdateTaskMessage(getRecord(row));
    }
}

void VXtableView::slotAboutToChange(int row, int column)
{
    // Read before the move, since setCurrentCell overwrites it. A refused move returns below
    // without a signal.
    const int before = currentRow();
    if (!setCurrentCell(row, column))
        return;
    const ListData *list = dataSource();
    if (!list || list->numRows() == 0)
        return;
    // Moving from row 4, column 2 to row 4, column 3 reports only the field. Moving on to row 5
    // reports the record first and then the field.
    if (row != before || do_update_record)
        emitRecordSelected(row);
    FieldData *fd = getFieldData(column);
    emit FieldSelected(fd);
    if (fd)
        currentKey_ = fd->column;
}

void VXtableView::setCurrentField(int number)
{
    const ListData *list = dataSource();
    const int column = list ? list->getFieldColumn(number) : -1;
    // The row stays as it is and only the column changes. A field without a column in this list
    // leaves the cursor where it was.
    if (column >= 0)
        slotAboutToChange(currentRow(), column);
}

bool VXtableView::selectRecord(long long id, int visit, int plate, int field, int problem)
{
    ListData *list = dataSource();
    if (!list)
        return false;
    // Counted before the search, because selecting a record can change how many rows the list
    // shows.
    const int rows = list->numRows();
    int row = -1;
    int column = -1;
    switch (list->getListKind()) {
    case ListData::LIST_REASON:
        row = list->selectRsnRecord(quint64(id), unsigned(visit), unsigned(plate), unsigned(field));
        // For reasons and queries the field is part of the search, so the cursor keeps its column.
        // In a data list the field decides the column instead.
        column = currentColumn();
        break;
    case ListData::LIST_QUERY:
        row = list->selectQcRecord(quint64(id), unsigned(visit), unsigned(plate), unsigned(field), unsigned(problem));
        column = currentColumn();
        break;
    default:
        row = list->selectRecord(quint64(id), unsigned(visit));
        column = list->getFieldColumn(field);
    }
    // The model has to announce the new rows before one of them can be made current below. This is
    // done even when the record was not found.
    if (rows != list->numRows()) {
        model_->rowCountChanged();
        setRowHeights();
    }
    if (row < 0)
        return false;
    // No current cell, or a field that has no column here, gives -1, and the first column is taken
    // instead.
    if (column < 0)
        column = 0;
    clearSelection();
    do_update_record = true;
    slotAboutToChange(row, column);
    // The flag is shared by all record tables, so leaving it on would make the next cell change in
    // any of them report its record again.
    do_update_record = false;
    return true;
}

void VXtableView::showFilter()
{
    ListData *list = dataSource();
    if (!list)
        return;
    list->showFilter();
    // The order matters: the model announces the new row count, then the heights are set for those
    // rows, and only then does afterFilter choose a current cell among them.
    model_->rowCountChanged();
    setRowHeights();
    afterFilter();
}

void VXtableView::setShowSelected(bool only)
{
    // Stored even when there is no list, so that setDataSource can pass it on later.
    showSelected = only;
    ListData *list = dataSource();
    if (!list)
        return;
    list->setShowSelected(only);
    model_->rowCountChanged();
    setRowHeights();
    afterFilter();
}

void VXtableView::updateTaskRecords()
{
    if (ListData *list = dataSource())
        list->updateTaskRecords();
}

void VXtableView::paintCell(QPainter *painter, int row, int column, const QRect &rect)
{
    ListData *list = dataSource();
    FieldData *fd = getFieldData(column);
    Record *record = getRecord(row);
    int code = 0;
    // An unset word of -1 has all its bits on and would pass the ColourBit test, so it is excluded
    // first. The mayShowValue test keeps the colour from hinting at a value the user may not see.
    if (preference != -1 && (preference & ColourBit) && list && fd && list->getListKind() != ListData::LIST_QUERY
        && list->getListKind() != ListData::LIST_REASON && fd->mayShowValue(record))
        code = int(fd->getColorCode(record, true));
    // A cell with code 0 outside the current row is left as the delegate painted it.
    if (code != 0 || row == currentRow())
        paintCellFace(painter, rect, code, text(row, column));
    // The mask comes after the fill, because paintCellFace draws the text again and would uncover
    // the value. The frame comes last so that neither covers it.
    if (fd && fd->isMasked() && list && !list->hasAccessMasked(row))
        paintMask(painter, rect);
    if (row == currentRow() && column == currentColumn())
        paintFrame(painter, rect);
}
