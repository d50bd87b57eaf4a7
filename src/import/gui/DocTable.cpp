/*
 * Shows the page keys of a PDF as an editable grid, lets the user pick pages and sends those to
 * the server. Edits go through DocModel::setData, which renews the row's status and reports it by
 * KeyChanged, on which the table gives back locks and repaints. Picking a row locks its patient,
 * reads the stored record and checks permissions, in that order. Requests look synchronous:
 * waitReply runs a local event loop until event() has taken in the reply and emitted
 * RequestProcessed. startImport passes the rows with DocKey_Selected one by one to reqPutRecord
 * and builds the import log.
 */
#include "import/gui/DocTable.h"

#include "import/gui/DocImage.h"
#include "import/gui/DocModel.h"
#include "login/EdcUserPerm.h"
#include "model/Field.h"
#include "model/PageReply.h"
#include "model/Plate.h"
#include "model/RangeList.h"
#include "model/Record.h"
#include "model/RsnRecord.h"
#include "model/Study.h"
#include "model/VisitMap.h"
#include "net/DB.h"
#include "net/DBEvent.h"
#include "net/EdcRequest.h"
#include "net/VXeventLoop.h"
#include "tasks/EdcTask.h"
#include "util/TextFunctions.h"
#include "widgets/LookForm.h"
#include "widgets/MesgForm.h"

#include <QApplication>
#include <QBuffer>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QProgressDialog>
#include <QRegularExpressionValidator>
#include <QScrollBar>
#include <QTextStream>

#include <utility>

namespace {

// The text before the first " - " of a lookup entry.
QString beforeSeparator(const QString &text)
{
    // "007 - Baseline" gives "007"; a text without the separator comes back whole.
    const int at = text.indexOf(QLatin1String(" - "));
    return at < 0 ? text : text.left(at);
}

QString leadingDigits(const QString &text)
{
    // "12-20" gives "12", and a text that does not begin with a digit gives an empty string.
    int n = 0;
    while (n < text.size() && text.at(n).isDigit())
        ++n;
    return text.left(n);
}

bool isDecimal(const QString &text)
{
    // An empty text is not a number here, so callers need no test for it.
    return !text.isEmpty() && leadingDigits(text).size() == text.size();
}

} // namespace

// ---------------------------------------------------------------- editor

bool DocDelegate::start_editing_cell = false;

// The parent has to be the DocTable: the slots and the event filter find the grid by casting
// parent(), and do without it when the cast fails.
DocDelegate::DocDelegate(QObject *parent)
    : QItemDelegate(parent)
{
    start_editing_cell = false;
    connect(this, &QAbstractItemDelegate::closeEditor, this, &DocDelegate::slotEditorClosed);
}

QWidget *DocDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    // The flag is raised only once an editor for one of the three key columns exists. It tells
    // slotValueChanged that the next text change is the first of this editing, when the cell still
    // holds its old value.
    start_editing_cell = false;
    if (!index.isValid() || !index.model() || index.row() >= index.model()->rowCount())
        return QItemDelegate::createEditor(parent, option, index);
    QLineEdit *editor = nullptr;
    switch (index.column()) {
    case 0:
        editor = new QLineEdit(parent);
        // Up to 19 digits, the length of the largest qint64, 9223372036854775807. An empty text
        // passes too, so a patient can be cleared.
        editor->setValidator(
            new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,19}")), editor));
        break;
    case 1:
        editor = new QLineEdit(parent);
        editor->setValidator(new QIntValidator(1, 501, editor));
        break;
    case 2:
        editor = new QLineEdit(parent);
        editor->setValidator(new QIntValidator(0, 65535, editor));
        break;
    default:
        return nullptr;
    }
    editor->setContextMenuPolicy(Qt::NoContextMenu);
    connect(editor, &QLineEdit::textChanged, this, &DocDelegate::slotValueChanged);
    start_editing_cell = true;
    return editor;
}

// Fills the editor with the raw text from DocData, not with the display text of the model. Setting
// a non-empty text already fires textChanged, so the old value is recorded here through
// slotValueChanged; for an empty cell that happens at the first key typed.
void DocDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    auto *line = qobject_cast<QLineEdit *>(editor);
    const auto *docModel = qobject_cast<const DocModel *>(index.model());
    if (!line || !docModel || !docModel->dataSource() || !index.isValid() || index.column() > 2)
        return;
    const DocData *data = docModel->dataSource();
    const int row = index.row();
    line->setText(index.column() == 2 ? data->getVisit(row)
            : index.column() == 1     ? data->getPlate(row)
                                      : data->getPatient(row));
    // Tells the table which row is being edited, so that slotCellChanged can bring up that row's
    // page image.
    emit CellChanged(row, index.column());
}

// Tidies the text before it is stored: leading characters that are not digits go, then leading
// zeros. "x007" becomes "7", while "000" becomes "0", since the last character is kept and 0 is a
// number the visit editor accepts.
void DocDelegate::setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const
{
    auto *line = qobject_cast<QLineEdit *>(editor);
    if (!line || !model || index.column() < 0 || index.column() > 2)
        return;
    QString text = line->text().trimmed();
    while (!text.isEmpty() && !text.at(0).isDigit())
        text.remove(0, 1);
    while (text.size() > 1 && text.at(0) == QLatin1Char('0'))
        text.remove(0, 1);
    model->setData(index, text, Qt::EditRole);
}

// Runs at each change of the editor's text, so the row's status follows the typing. The old value
// must be recorded before setData overwrites it, and just once per editing, or an undo would go
// back to a half-typed number.
void DocDelegate::slotValueChanged(const QString &text)
{
    auto *grid = qobject_cast<DocTable *>(parent());
    if (!grid || !grid->getModel())
        return;
    const QModelIndex current = grid->currentIndex();
    if (start_editing_cell) {
        start_editing_cell = false;
        grid->editCell(current);
    }
    grid->getModel()->setData(current, text, Qt::EditRole);
    grid->viewportUpdate();
}

// Finishes an edit, in an order that matters. A plate can settle the visit of its row, so that
// comes first; updateCellListValue later copies plate and visit together to the other selected
// rows. Only the part of the plate text before a ":" is used as the number.
void DocDelegate::slotEditorClosed()
{
    auto *grid = qobject_cast<DocTable *>(parent());
    if (grid && grid->getModel()) {
        const QModelIndex current = grid->currentIndex();
        if (current.isValid() && current.column() == 1) {
            const QString plate = grid->text(current.row(), 1).section(QLatin1Char(':'), 0, 0);
            grid->updateVisitByPlate(grid->getModel()->index(current.row(), 2), plate);
        }
        grid->checkDupKeys();
        grid->updateCellListValue(current);
        grid->viewportUpdate();
    }
    start_editing_cell = false;
}

bool DocDelegate::eventFilter(QObject *editor, QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return QItemDelegate::eventFilter(editor, event);
    auto *key = static_cast<QKeyEvent *>(event);
    // A key held down counts once: its repeats are swallowed before they reach the editor.
    if (key->isAutoRepeat())
        return true;
    auto *widget = qobject_cast<QWidget *>(editor);
    auto *grid = qobject_cast<DocTable *>(parent());
    const bool ctrl = QApplication::keyboardModifiers() & Qt::ControlModifier;
    switch (key->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Closing without a commitData is enough here, as slotValueChanged has already written the
        // text to the model at each change.
        emit closeEditor(widget);
        return true;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        // The editor closes before the move. slotEditorClosed works on the grid's current cell, so
        // moving first would apply the follow-up to the neighbouring cell.
        emit closeEditor(widget);
        emit NextCell(key->key() == Qt::Key_Tab);
        return true;
    default:
        break;
    }
    if (ctrl && grid) {
        // The shortcuts of the grid work from inside an editor as well. The editor closes first in
        // each case, so that the edit is finished and recorded before the action reads the cell.
        // Ctrl+S in the patient column has no lookup and goes on to the base class.
        switch (key->key()) {
        case Qt::Key_C:
            emit closeEditor(widget);
            grid->slotEditCopy();
            return true;
        case Qt::Key_X:
            emit closeEditor(widget);
            grid->slotEditCut();
            return true;
        case Qt::Key_V:
            emit closeEditor(widget);
            grid->slotEditPaste();
            return true;
        case Qt::Key_Y:
            emit closeEditor(widget);
            grid->slotEditRedo();
            return true;
        case Qt::Key_Z:
            emit closeEditor(widget);
            grid->slotEditUndo();
            return true;
        case Qt::Key_S:
            if (grid->currentColumn() == 1 || grid->currentColumn() == 2) {
                emit closeEditor(widget);
                if (grid->currentColumn() == 1)
                    grid->slotPlateLookup();
                else
                    grid->slotVisitLookup();
                return true;
            }
            break;
        default:
            break;
        }
    }
    return QItemDelegate::eventFilter(editor, event);
}

// ---------------------------------------------------------------- view

DocTable::DocTable(QWidget *parent)
    : QTableView(parent)
{
    // The highlight is given the base colour and its text the normal text colour, so that the
    // view's own selection does not compete with the status colours. The current cell is marked by
    // the frames drawn in paintCell instead.
    setObjectName(QStringLiteral("DocTable"));
    QPalette pal = palette();
    pal.setBrush(QPalette::Active, QPalette::Highlight, pal.base());
    pal.setBrush(QPalette::Disabled, QPalette::Highlight, pal.base());
    for (auto group : { QPalette::Active, QPalette::Inactive, QPalette::Disabled })
        pal.setBrush(group, QPalette::HighlightedText, pal.text());
    setPalette(pal);

    // The cell list must exist before the actions are connected and put into the menus below. It
    // is a plain member without a parent, deleted in the destructor.
    cellList = new DocCellList;
    model = new DocModel(this);
    delegate = new DocDelegate(this);
    setModel(model);
    setItemDelegateForColumn(0, delegate);
    setItemDelegateForColumn(2, delegate);
    setItemDelegateForColumn(1, delegate);

    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setCornerButtonEnabled(false);
    setSortingEnabled(false);
    setWordWrap(false);
    setContextMenuPolicy(Qt::CustomContextMenu);
    // Editing starts on a double click or on a typed key; the keys that eventFilter consumes never
    // get that far.
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::AnyKeyPressed);

    connect(model, &DocModel::KeyChanged, this, &DocTable::slotKeyChanged);
    connect(delegate, &DocDelegate::CellChanged, this, &DocTable::slotCellChanged);
    connect(delegate, &DocDelegate::NextCell, this, &DocTable::slotNextCell);

    auto *heading = new DocHeaderView(Qt::Vertical, this);
    heading->setSectionResizeMode(QHeaderView::Fixed);
    heading->setSectionsClickable(true);
    heading->setHighlightSections(true);
    setVerticalHeader(heading);
    connect(heading, &VXheaderView::AboutToSelect, this, &DocTable::slotAboutToSelect);
    connect(heading, &DocHeaderView::AboutToSelects, this, &DocTable::slotAboutToSelects);
    connect(heading, &VXheaderView::RowDoubleClicked, this, &DocTable::slotRowDoubleClicked);

    // The column headings are inert, since selecting works on rows: clicks on the row headings
    // pick the pages for import.
    horizontalHeader()->setSectionsClickable(false);
    horizontalHeader()->setSortIndicatorShown(false);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);

    plateLookup = new LookForm(this);
    plateLookup->setWindowTitle(tr("Ostrella - Select Plate"));
    visitRangeLookup = new LookForm(this);
    visitRangeLookup->setWindowTitle(tr("Ostrella - Select Visit"));
    // A range picked in this dialog may lead to a second one. slotVisitValueSelected2 then closes
    // this dialog or raises it again, depending on how the second one ends.
    visitRangeLookup->closeOnRange = false;
    visitLookup = new LookForm(this);
    visitLookup->setWindowTitle(tr("Ostrella - Select Visit"));
    connect(plateLookup, &LookForm::ValueSelected, this, &DocTable::slotPlateValueSelected);
    connect(visitRangeLookup, &LookForm::ValueSelected, this, &DocTable::slotVisitValueSelected2);
    connect(visitLookup, &LookForm::ValueSelected, this, &DocTable::slotVisitValueSelected);

    connect(cellList->cutAction, &QAction::triggered, this, &DocTable::slotEditCut);
    connect(cellList->copyAction, &QAction::triggered, this, &DocTable::slotEditCopy);
    connect(cellList->pasteAction, &QAction::triggered, this, &DocTable::slotEditPaste);
    connect(cellList->undoAction, &QAction::triggered, this, &DocTable::slotEditUndo);
    connect(cellList->redoAction, &QAction::triggered, this, &DocTable::slotEditRedo);
    connect(cellList->selectAllAction, &QAction::triggered, this, &DocTable::slotEditSelect);
    connect(cellList->clearSelectionAction, &QAction::triggered, this, &DocTable::slotEditDeselect);

    // The three menus share the same actions of the cell list, so enabling or disabling one there
    // shows in each menu at once.
    auto addEdits = [this](QMenu *menu) {
        menu->addAction(cellList->cutAction);
        menu->addAction(cellList->copyAction);
        menu->addAction(cellList->pasteAction);
        menu->addSeparator();
        menu->addAction(cellList->undoAction);
        menu->addAction(cellList->redoAction);
        menu->addSeparator();
        menu->addAction(cellList->selectAllAction);
        menu->addAction(cellList->clearSelectionAction);
    };
    auto *patientMenu = new QMenu(this);
    addEdits(patientMenu);
    auto *plateMenu = new QMenu(this);
    QAction *plateEntry = plateMenu->addAction(tr("Select Plate..."));
    plateEntry->setShortcut(QKeySequence(tr("Ctrl+S")));
    connect(plateEntry, &QAction::triggered, this, &DocTable::slotPlateLookup);
    plateMenu->addSeparator();
    addEdits(plateMenu);
    auto *visitMenu = new QMenu(this);
    QAction *visitEntry = visitMenu->addAction(tr("Select Visit..."));
    visitEntry->setShortcut(QKeySequence(tr("Ctrl+S")));
    connect(visitEntry, &QAction::triggered, this, &DocTable::slotVisitLookup);
    visitMenu->addSeparator();
    addEdits(visitMenu);
    // Indexed by column: patient, plate, visit. The null entry gives a column 3 no menu, which
    // slotColumnContextMenu tests for.
    columnMenus = { patientMenu, plateMenu, visitMenu, nullptr };

    connect(this, &QWidget::customContextMenuRequested, this, &DocTable::slotColumnContextMenu);
    // Fills and frames are painted over the cells by paintEvent and not by the view, so a scroll
    // has to repaint the whole viewport.
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, &DocTable::slotViewportUpdate);
    // Two filters on one object: key presses are taken at the table itself, mouse events at its
    // viewport. eventFilter tells them apart by the watched object.
    installEventFilter(this);
    viewport()->installEventFilter(this);
}

// Locks and records go before the helpers they were gained with. The view lets go of the model
// before the model is deleted; deleting it also takes it off the table's list of children, so it
// is not deleted twice.
DocTable::~DocTable()
{
    clearLock();
    clearRecs();
    delete cellList;
    delete waitLoop;
    delete edcRequest;
    setModel(nullptr);
    delete model;
}

int DocTable::rowCount() const
{
    return model->rowCount();
}

int DocTable::columnCount() const
{
    return model->columnCount();
}

int DocTable::currentRow() const
{
    const QModelIndex i = currentIndex();
    // -1 stands for no current cell, which the callers test for instead of asking for a valid
    // index.
    return i.isValid() ? i.row() : -1;
}

int DocTable::currentColumn() const
{
    const QModelIndex i = currentIndex();
    return i.isValid() ? i.column() : -1;
}

QString DocTable::text(int row, int column) const
{
    // Raw text of the data source, in which column 3 holds the key status. textLabel gives what
    // the model displays. Without a data source the text is empty.
    const DocData *data = dataSource();
    return data ? data->cell(row, column) : QString();
}

QString DocTable::textLabel(int row, int column) const
{
    const QModelIndex i = model->index(row, column);
    return i.isValid() ? model->data(i).toString() : QString();
}

QString DocTable::columnHeader(int column) const
{
    return model->headerData(column, Qt::Horizontal).toString();
}

DocData *DocTable::dataSource() const
{
    return model->dataSource();
}

void DocTable::scaleImage(double factor)
{
    if (imageViewer)
        imageViewer->scaleImage(factor);
}

qint64 DocTable::rowPatient(int row) const
{
    // An empty or non-numeric patient gives 0, since toLongLong returns 0 when it fails.
    return text(row, 0).toLongLong();
}

int DocTable::rowStatus(int row) const
{
    return text(row, 3).toInt();
}

// Writes the status straight to the data, past DocModel::setData, so no KeyChanged follows. The
// caller has to see to the lock, the count of selected rows and the repaint itself.
void DocTable::setRowStatus(int row, int status)
{
    if (DocData *data = dataSource())
        data->setStatus(row, QString::number(status));
}

// The counterpart of setRowStatus: the value goes through the model, so the row's status is worked
// out anew and slotKeyChanged gives back the lock if the row was selected.
void DocTable::setGridCell(int row, int column, const QString &value)
{
    model->setData(model->index(row, column), value, Qt::EditRole);
}

void DocTable::plateFollowUp(int row, const QString &plate)
{
    // A plate text such as "12: Labs" is cut to "12" before it is looked up in the visit map.
    updateVisitByPlate(model->index(row, 2), plate.section(QLatin1Char(':'), 0, 0));
}

// Moves the current cell and keeps what depends on it in step. The cell list covers one column, so
// a change of column drops it. The image is loaded only when the row changes, and imageRow is set
// beforehand, so that slotCellChanged does not load the same page again.
void DocTable::setCurrentCell(int row, int column)
{
    const int oldRow = currentRow();
    const int oldColumn = currentColumn();
    setCurrentIndex(model->index(row, column));
    if (column != oldColumn) {
        cellList->clear();
        viewportUpdate();
    }
    cellList->setCurrentCell(row, column);
    viewportUpdate();
    if (row != oldRow && imageViewer) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        imageRow = row;
        QImage image;
        loadImage(row, image);
        QApplication::restoreOverrideCursor();
    }
}

// Goes down within the column, or to the right and on to the first cell of the next row. From row
// 2, column 2 of three columns the step to the right lands on row 3, column 0. False means that
// the end of the grid, or no current cell, left the position unchanged.
bool DocTable::selectNextCell(bool down)
{
    const int r = currentRow(), c = currentColumn();
    const int rows = rowCount(), cols = columnCount();
    if (r < 0 || c < 0)
        return false;
    if (down) {
        if (r + 1 >= rows)
            return false;
        setCurrentCell(r + 1, c);
        return true;
    }
    if (c + 1 < cols) {
        setCurrentCell(r, c + 1);
        return true;
    }
    if (r + 1 >= rows)
        return false;
    setCurrentCell(r + 1, 0);
    return true;
}

// Mirrors selectNextCell: stepping left from column 0 lands on the last column of the row above,
// and the first cell of the grid is the end.
bool DocTable::selectPrevCell(bool up)
{
    const int r = currentRow(), c = currentColumn();
    if (r < 0 || c < 0)
        return false;
    if (up) {
        if (r == 0)
            return false;
        setCurrentCell(r - 1, c);
        return true;
    }
    if (c > 0) {
        setCurrentCell(r, c - 1);
        return true;
    }
    if (r == 0)
        return false;
    setCurrentCell(r - 1, columnCount() - 1);
    return true;
}

bool DocTable::selectCell(const QPoint &pos)
{
    const QModelIndex at = indexAt(pos);
    // False for the cell that is current already, so a second click on it neither drops the cell
    // list nor loads the image again.
    if (!at.isValid() || at == currentIndex())
        return false;
    setCurrentCell(at.row(), at.column());
    return true;
}

void DocTable::slotNextCell(bool forward)
{
    if (forward)
        selectNextCell(false);
    else
        selectPrevCell(false);
}

// Takes away the current index too, unlike the base class, so that currentRow() gives -1
// afterwards.
void DocTable::clearSelection()
{
    QTableView::clearSelection();
    setCurrentIndex(QModelIndex());
}

void DocTable::viewportUpdate()
{
    viewport()->update();
    // The row headings show the status icons, so they have to be repainted along with the cells.
    if (verticalHeader()->isVisible())
        verticalHeader()->viewport()->update();
}

void DocTable::slotViewportUpdate()
{
    viewportUpdate();
}

// The view paints first, then the colours, texts and frames go on top. With more than 50 rows just
// the rows in sight are gone through: with row 40 at the top and row 60 at the bottom the loop
// runs from 39 to 60. Where rowAt finds no row at the bottom, the loop goes on to the last one.
void DocTable::paintEvent(QPaintEvent *event)
{
    QTableView::paintEvent(event);
    QPainter painter(viewport());
    const int rows = rowCount();
    int first = 0, last = rows - 1;
    if (rows > 50) {
        const int top = rowAt(1);
        first = top <= 0 ? 0 : top - 1;
        const int bottom = rowAt(viewport()->height() - 8);
        last = bottom <= 0 ? rows - 1 : bottom;
    }
    for (int row = first; row <= last; ++row)
        for (int column = 0; column < columnCount(); ++column) {
            if (isColumnHidden(column))
                continue;
            const QRect rect(
                columnViewportPosition(column), rowViewportPosition(row), columnWidth(column), rowHeight(row));
            if (rect.intersects(event->rect()))
                paintCell(&painter, row, column, rect);
        }
    paintCellList(&painter);
}

void DocTable::paintCell(QPainter *painter, int row, int column, const QRect &rect)
{
    const QRect inner = rect.adjusted(1, 1, -2, -2);
    const DocData *data = dataSource();
    // A page of another study is filled with red and nothing more: its keys and the frame of the
    // current cell are left out.
    if (!data || rowStatus(row) == DocKey_OtherStudy) {
        painter->fillRect(inner, QColor(0xff, 0x00, 0x00));
        return;
    }
    const QString label = textLabel(row, column);
    auto drawFitted = [&](const QString &textToDraw) {
        const QRect textRect = inner.adjusted(2, 0, 0, 0);
        const int flags = Qt::AlignLeft | Qt::AlignVCenter;
        QString shown = textToDraw;
        const int width = painter->boundingRect(textRect, flags, shown).width();
        if (width > inner.width() && width > 0) {
            // Shortens in proportion to the measured width, with 16 pixels set aside for the dots.
            // A text of 20 characters and 200 pixels in a cell of 116 keeps (116 - 16) / 200 * 20
            // = 10 characters. qMax keeps a very narrow column from asking for a negative length.
            const int n = int(float(inner.width() - 16) / float(width) * float(shown.size()));
            shown = shown.left(qMax(0, n)) + QStringLiteral("...");
        }
        painter->drawText(textRect, flags, shown);
    };
    // DocKey_Invalid does not say which key is wrong, so it is worked out per column. The patient
    // is judged alone. Plate and visit are marked together, since a visit is valid only for a
    // plate, and a plate of 0 or less faults both.
    bool atFault = false;
    if (rowStatus(row) == DocKey_Invalid) {
        if (column == 0)
            atFault = !model->isValidPatient(data->getPatient(row).toLongLong());
        else if (column == 1 || column == 2)
            atFault = data->getPlate(row).toInt() <= 0
                || !model->isValidVisit(data->getVisit(row).toInt(), data->getPlate(row).toInt());
    }
    // An empty cell and a faulty one get the same fill, the faulty one with its text on top. In
    // import mode 0 the keys are drawn in grey, as they do not count there; in the other modes a
    // cell in order keeps what the view painted.
    if (label.isEmpty()) {
        painter->fillRect(inner, QColor(0xcc, 0x66, 0xff));
    } else if (atFault) {
        painter->fillRect(inner, QColor(0xcc, 0x66, 0xff));
        drawFitted(label);
    } else if (importMode == 0) {
        painter->fillRect(inner, Qt::white);
        const QPen pen = painter->pen();
        painter->setPen(QColor(0xa0, 0xa0, 0xa4));
        drawFitted(label);
        painter->setPen(pen);
    }
    // A white frame outside and two black ones inside keep the current cell visible on whatever
    // fill lies below. The pen is put back, because the painter goes on to the next cell.
    if (row == currentRow() && column == currentColumn()) {
        const QPen pen = painter->pen();
        const int l = rect.left(), t = rect.top(), r = rect.right(), b = rect.bottom();
        painter->setPen(Qt::white);
        painter->drawRect(QRect(QPoint(l, t), QPoint(r - 2, b - 2)));
        painter->setPen(Qt::black);
        painter->drawRect(QRect(QPoint(l + 1, t + 1), QPoint(r - 3, b - 3)));
        painter->drawRect(QRect(QPoint(l + 2, t + 2), QPoint(r - 4, b - 4)));
        painter->setPen(pen);
    }
}

// One dashed frame around the cell list, from its first cell to its last. This relies on the list
// holding a single column in rising row order, which updateCellList and slotEditSelect see to.
void DocTable::paintCellList(QPainter *painter)
{
    if (cellList->isEmpty())
        return;
    const DocCell *first = cellList->first();
    const DocCell *last = cellList->last();
    const int x = columnViewportPosition(first->column);
    const int y = rowViewportPosition(first->row);
    QPen pen(QColor(0x00, 0x00, 0xff), 1.6, Qt::DashLine, Qt::SquareCap, Qt::BevelJoin);
    const QPen old = painter->pen();
    painter->setPen(pen);
    painter->setBrush(Qt::NoBrush);
    painter->drawRect(QRect(QPoint(x, y),
        QPoint(x + columnWidth(first->column) - 3, rowViewportPosition(last->row) + rowHeight(last->row) - 3)));
    painter->setPen(old);
}

bool DocTable::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == this && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->isAutoRepeat())
            return true;
        const bool ctrl = QApplication::keyboardModifiers() & Qt::ControlModifier;
        const bool shift = key->modifiers() & Qt::ShiftModifier;
        if (ctrl) {
            switch (key->key()) {
            case Qt::Key_A:
                // Ctrl+Shift+A undoes what Ctrl+A does. Control keys not named in this switch go
                // on to the one below, so Ctrl with an arrow moves like the arrow alone.
                if (QApplication::keyboardModifiers() & Qt::ShiftModifier) {
                    cellList->clear();
                    viewportUpdate();
                } else {
                    slotEditSelect();
                }
                return true;
            case Qt::Key_C:
                slotEditCopy();
                return true;
            case Qt::Key_X:
                slotEditCut();
                return true;
            case Qt::Key_V:
                slotEditPaste();
                return true;
            case Qt::Key_Z:
                slotEditUndo();
                return true;
            case Qt::Key_Y:
                slotEditRedo();
                return true;
            case Qt::Key_S:
                if (currentColumn() == 1) {
                    slotPlateLookup();
                    return true;
                }
                if (currentColumn() == 2) {
                    slotVisitLookup();
                    return true;
                }
                return false;
            default:
                break;
            }
        }
        switch (key->key()) {
        case Qt::Key_Space:
            if (currentIndex().isValid()) {
                slotAboutToSelect(currentRow(), currentColumn());
                return true;
            }
            return false;
        case Qt::Key_Tab:
            if (shift)
                selectPrevCell(false);
            else
                selectNextCell(false);
            return true;
        case Qt::Key_Backtab:
            selectPrevCell(false);
            return true;
        case Qt::Key_Return:
        case Qt::Key_Enter: {
            const int r = currentRow(), c = currentColumn();
            // On an empty plate Enter opens its lookup, and on an empty visit too if the row has a
            // plate. Otherwise it moves down, or up with Shift, so a column can be worked through
            // with Enter.
            if (r >= 0 && text(r, c).isEmpty() && c == 1) {
                slotPlateLookup();
            } else if (r >= 0 && text(r, c).isEmpty() && c == 2 && !text(r, 1).isEmpty()) {
                slotVisitLookup();
            } else if (r >= 0) {
                if (shift)
                    selectPrevCell(true);
                else
                    selectNextCell(true);
            }
            return true;
        }
        // The arrows return whether the move took place: at the edge of the grid the key is not
        // consumed and goes on to the view.
        case Qt::Key_Left:
            return selectPrevCell(false);
        case Qt::Key_Up:
            return selectPrevCell(true);
        case Qt::Key_Right:
            return selectNextCell(false);
        case Qt::Key_Down:
            return selectNextCell(true);
        default:
            return false;
        }
    }
    if (watched == viewport()) {
        if (event->type() == QEvent::MouseButtonPress) {
            auto *mouse = static_cast<QMouseEvent *>(event);
            // A press with Shift is consumed, as the view would otherwise move the current cell,
            // which is the fixed end of the selection.
            if (mouse->modifiers() & Qt::ShiftModifier) {
                updateCellList(mouse->position().toPoint());
                return true;
            }
            // selectCell runs before the view sees the press, since setCurrentCell compares the
            // old row and column with the new ones. The event then goes on, so that the view can
            // still start an edit on a double click.
            selectCell(mouse->position().toPoint());
            return false;
        }
        // Dragging with a button down is swallowed, so that the view does not select by itself.
        if (event->type() == QEvent::MouseMove && static_cast<QMouseEvent *>(event)->buttons() != Qt::NoButton)
            return true;
    }
    return QTableView::eventFilter(watched, event);
}

void DocTable::slotColumnContextMenu(const QPoint &pos)
{
    // A menu opens only over the current cell; a right press has already made the cell under the
    // mouse current through selectCell. Import mode 0 and pages of another study allow no editing,
    // and a visit cannot be chosen before its plate.
    const int row = currentRow(), column = currentColumn();
    if (importMode == 0 || row < 0 || indexAt(pos) != currentIndex() || !dataSource()
        || rowStatus(row) == DocKey_OtherStudy)
        return;
    if (column == 2 && text(row, 1).isEmpty())
        return;
    if (column < 0 || column >= columnMenus.size() || !columnMenus.at(column))
        return;
    columnMenus.at(column)->popup(QCursor::pos());
}

// ---------------------------------------------------------------- import selection

void DocTable::slotAboutToSelect(int row, int column)
{
    // Toggles one row: identified becomes selected and selected becomes identified, while rows of
    // another status keep theirs. The cell becomes current in each case, so its page is shown.
    if (row < 0 || row >= rowCount())
        return;
    const int status = rowStatus(row);
    if (status == DocKey_Identified)
        selectRow(row);
    else if (status == DocKey_Selected) {
        deselectRow(row);
        viewportUpdate();
    }
    setCurrentCell(row, column);
}

// Lock, read, permission, status: each step needs the one before. checkPerm judges the record that
// reqGetRecord has put into rowRecords, and the record should not be changed by others while the
// patient is locked. A refused lock holds for the patient, so the patient's other identified pages
// turn to DocKey_Locked as well; a refused permission marks this row alone and gives the lock
// back.
bool DocTable::selectRow(int row)
{
    if (row < 0 || row >= rowCount() || rowStatus(row) != DocKey_Identified)
        return false;
    const qint64 patient = rowPatient(row);
    if (!lock(patient)) {
        setRowStatus(row, DocKey_Locked);
        changeStatus(patient, DocKey_Identified, DocKey_Locked);
        viewportUpdate();
        return false;
    }
    if (!reqGetRecord(row))
        return false;
    if (!checkPerm(row)) {
        unlock(patient);
        setRowStatus(row, DocKey_NoPermission);
        viewportUpdate();
        return false;
    }
    setRowStatus(row, DocKey_Selected);
    // The lock is held now, so pages of the same patient that an earlier refusal had marked as
    // locked can be selected again.
    changeStatus(patient, DocKey_Locked, DocKey_Identified);
    checkDupKeys(row, true);
    emit SelectedChanged(dataSource()->numChecked());
    viewportUpdate();
    return true;
}

bool DocTable::selectRows(int first, int last)
{
    // Like selectRow for a range, and rows marked as locked are tried once more. A patient whose
    // lock is refused goes into failed and is not asked for again: five pages of one refused
    // patient cost one request. The rows are marked and counted after the loop.
    QList<qint64> failed, locked;
    for (int row = qMax(0, first); row <= last && row < rowCount(); ++row) {
        const int status = rowStatus(row);
        if (status != DocKey_Identified && status != DocKey_Locked)
            continue;
        const qint64 patient = rowPatient(row);
        if (failed.contains(patient))
            continue;
        if (!lock(patient)) {
            failed << patient;
            continue;
        }
        if (!reqGetRecord(row))
            continue;
        if (!checkPerm(row)) {
            unlock(patient);
            setRowStatus(row, DocKey_NoPermission);
            continue;
        }
        setRowStatus(row, DocKey_Selected);
        changeStatus(patient, DocKey_Locked, DocKey_Identified);
        checkDupKeys(row, true);
        if (!locked.contains(patient))
            locked << patient;
    }
    if (!failed.isEmpty()) {
        // The refusal concerns the patient and not the range, so the patient's identified rows are
        // marked over the whole table.
        changeStatus(failed, DocKey_Identified, DocKey_Locked, 0, rowCount() - 1);
        viewportUpdate();
    }
    if (locked.isEmpty())
        return false;
    // The patient's other identified pages in the range follow; each holds
    // the patient's lock once more, so that deselecting one keeps the rest.
    for (int row = qMax(0, first); row <= last && row < rowCount(); ++row)
        if (rowStatus(row) == DocKey_Identified && locked.contains(rowPatient(row)) && lock(rowPatient(row)))
            setRowStatus(row, DocKey_Selected);
    emit SelectedChanged(dataSource()->numChecked());
    viewportUpdate();
    return true;
}

void DocTable::selectAll()
{
    // The last row given is one past the end; selectRows stops at rowCount() itself.
    selectRows(0, rowCount());
}

void DocTable::deselectAll()
{
    bool changed = false;
    for (int row = 0; row < rowCount(); ++row) {
        if (rowStatus(row) != DocKey_Selected)
            continue;
        // Each selected row has taken one use of its patient's lock and gives back one, so the
        // lock ends with the patient's last selected row.
        unlock(rowPatient(row));
        setRowStatus(row, DocKey_Identified);
        checkDupKeys(row, false);
        changed = true;
    }
    if (changed) {
        emit SelectedChanged(0);
        viewportUpdate();
    }
}

void DocTable::slotAboutToSelects(int from, int to)
{
    // A drag upwards gives to < from, and the ends are swapped: from 7 to 3 selects rows 3 to 7.
    // The current cell follows the mouse to the end of the drag and stays in its column.
    if (to < from && to >= 0)
        selectRows(to, from);
    else if (from >= 0)
        selectRows(from, to);
    setCurrentCell(to, currentIndex().isValid() ? currentColumn() : -1);
}

void DocTable::slotRowDoubleClicked(int row)
{
    // A double click on the heading of a locked row tries for the lock again, in case its holder
    // has let go meanwhile. If it is refused again, the row stays as it is.
    if (row < 0 || row >= rowCount() || rowStatus(row) != DocKey_Locked)
        return;
    const qint64 patient = rowPatient(row);
    if (!lock(patient))
        return;
    if (!reqGetRecord(row))
        return;
    if (checkPerm(row)) {
        setRowStatus(row, DocKey_Selected);
        changeStatus(patient, DocKey_Locked, DocKey_Identified);
        checkDupKeys(row, true);
    } else {
        unlock(patient);
        setRowStatus(row, DocKey_NoPermission);
    }
    emit SelectedChanged(dataSource()->numChecked());
    viewportUpdate();
}

// ---------------------------------------------------------------- keys

void DocTable::setStudy(Study *s)
{
    // The request helper and the wait loop are bound to the study's connection, so both are made
    // anew. The old loop's connection to RequestProcessed goes with it. The error slot belongs to
    // the table and would be connected again at each call, hence UniqueConnection.
    if (study != s)
        study = s;
    model->setStudy(study);
    if (study) {
        delete waitLoop;
        delete edcRequest;
        edcRequest = new EdcRequest(study->getDB(), this);
        edcRequest->setStudy(study);
        waitLoop = new VXeventLoop(this);
        waitLoop->setTimerInterval(300000);
        waitLoop->setDB(study->getDB());
        connect(this, &DocTable::RequestProcessed, waitLoop, &VXeventLoop::slotQuit);
        connect(this, &DocTable::RequestError, this, &DocTable::slotRequestError, Qt::UniqueConnection);
    }
    if (study && plateLookup && visitRangeLookup) {
        QStringList plates;
        const EdcUserPerm *perm = study->getUserPerm();
        // Only plates the user may see are offered. The number is padded to three digits, so that
        // sorting the texts sorts by number: "007 - " comes before "012 - ". beforeSeparator later
        // takes the number back out.
        for (const Plate *plate : std::as_const(study->plates))
            if (plate && perm && perm->isPlateVisible(plate->getNumber()))
                plates << QString::asprintf("%03d - ", plate->getNumber()) + plate->description;
        plates.sort();
        plateLookup->addValueList(plates, true);
        visitRangeLookup->addValueList(study->visitMap.getRangeLabels(), true);
    }
}

void DocTable::setEdcTask(EdcTask *task)
{
    edcTask = task;
}

void DocTable::setImageViewer(DocImage *viewer)
{
    imageViewer = viewer;
}

void DocTable::setDataSource(DocData *data)
{
    // The model gets its data first, as the loop below edits through it. A row that has a plate
    // but no visit is given the visit if the plate leaves no choice. Setting the cell 0,0 at the
    // end also brings up the first page's image.
    model->setDataSource(data);
    if (data)
        for (int row = 0; row < data->numRows(); ++row)
            if (data->cell(row, 2).isEmpty() && !data->cell(row, 1).isEmpty())
                updateVisitByPlate(model->index(row, 2), data->cell(row, 1).section(QLatin1Char(':'), 0, 0));
    resizeColumnsToContents();
    resizeRowsToContents();
    if (rowCount() > 0)
        setCurrentCell(0, 0);
    viewportUpdate();
}

// Fills in the visit where the plate leaves just one possible. A single label "24 - Final" sets
// "24"; several labels, or one label for a range with different ends, leave the visit as it is. A
// plate the visit map has no labels for falls back on the labels of the whole map. Without a plate
// number the visit is cleared at the end, whatever was set before.
void DocTable::updateVisitByPlate(const QModelIndex &visitIndex, const QString &plate)
{
    const int plateNumber = plate.toInt();
    if (!visitIndex.isValid() || !study)
        return;
    QStringList labels;
    if (plateNumber > 0)
        labels = study->visitMap.getRangeLabels(plateNumber);
    if (labels.isEmpty())
        labels = study->visitMap.getRangeLabels();
    if (labels.size() == 1) {
        const QString s = beforeSeparator(labels.first());
        bool single = isDecimal(s);
        if (!single) {
            // A label that is not a plain number may still be a range of one visit, with both ends
            // equal. That counts as a single visit, and leadingDigits takes its number.
            Q_UINT32RangeList range;
            unsigned int pos = 0;
            single = range.updateList(s, pos) && range.size() == 1 && range.at(0)->low == range.at(0)->high;
        }
        if (!single)
            return;
        model->setData(visitIndex, leadingDigits(s), Qt::EditRole);
    }
    if (plateNumber <= 0)
        model->setData(visitIndex, QString(), Qt::EditRole);
}

void DocTable::slotPlateLookup()
{
    if (plateLookup)
        plateLookup->exec();
}

void DocTable::slotPlateValueSelected(const QString &value)
{
    const QString t = beforeSeparator(value);
    const QModelIndex current = currentIndex();
    // The old text is recorded before setData replaces it, so that undo has it. The visit follows
    // the plate before updateCellListValue runs, since that copies both to the other selected
    // rows.
    editCell(current);
    if (current.isValid())
        model->setData(current, t, Qt::EditRole);
    if (plateLookup->isVisible())
        plateLookup->slotClose();
    updateVisitByPlate(model->index(currentRow(), 2), t);
    updateCellListValue(current);
    checkDupKeys();
}

// Turns a range label into one entry per visit: a range from 5 to 7 gives three entries, "5 - " to
// "7 - " with the visit's label behind. Overlapping ranges give a visit once. An unreadable range
// or a missing study gives an empty list, which slotVisitLookup takes as a sign to keep the label
// itself.
QStringList DocTable::expandRange(const QString &label) const
{
    QStringList out;
    Q_UINT32RangeList range;
    unsigned int pos = 0;
    if (!study || !range.updateList(beforeSeparator(label), pos))
        return out;
    QList<unsigned int> seen;
    // The counter is 64 bits wide: with an upper end of 4294967295 a 32-bit one would wrap to 0
    // and not pass it. The limit of 100000 entries keeps a wide range from filling the memory.
    for (const Q_UINT32Range *r : range.ranges)
        for (quint64 v = r->low; v <= r->high && out.size() < 100000; ++v)
            if (!seen.contains(unsigned(v))) {
                seen << unsigned(v);
                out << QString::number(v) + QStringLiteral(" - ") + study->visitMap.getLabel(int(v));
            }
    return out;
}

void DocTable::slotVisitLookup()
{
    const QModelIndex current = currentIndex();
    if (!current.isValid() || current.row() >= rowCount() || !visitRangeLookup || !study)
        return;
    QString p = text(current.row(), 1);
    if (!p.isEmpty())
        p = p.section(QLatin1Char(':'), 0, 0).trimmed();
    QStringList labels;
    if (p.toInt() > 0) {
        // A plate with one range is shown as its single visits straight away, which saves the
        // second dialog. Several ranges stay as they are and are opened by slotVisitValueSelected2
        // once one is picked. A missing plate, or one without labels, offers the ranges of the
        // whole visit map.
        labels = study->visitMap.getRangeLabels(p.toInt());
        if (labels.size() == 1) {
            const QStringList expanded = expandRange(labels.first());
            if (!expanded.isEmpty())
                labels = expanded;
        }
    }
    if (labels.isEmpty())
        labels = study->visitMap.getRangeLabels();
    visitRangeLookup->clear();
    visitRangeLookup->addValueList(labels, true);
    visitRangeLookup->exec();
}

// Takes the choice in the range dialog. A plain number is a visit and goes into the cell at once.
// A range of several visits opens a second dialog, whose own signal writes the cell through
// slotVisitValueSelected. If that dialog is cancelled, the range dialog comes to the front again
// for another choice. A text that is neither is ignored.
void DocTable::slotVisitValueSelected2(const QString &value)
{
    const QString s = beforeSeparator(value);
    if (isDecimal(s)) {
        slotVisitValueSelected(value);
        return;
    }
    Q_UINT32RangeList range;
    unsigned int pos = 0;
    if (!range.updateList(s, pos))
        return;
    const QStringList entries = expandRange(value);
    if (entries.size() > 1) {
        visitLookup->clear();
        visitLookup->addValueList(entries, true);
        if (visitLookup->exec() == QDialog::Accepted) {
            if (visitRangeLookup->isVisible())
                visitRangeLookup->slotClose();
        } else if (visitRangeLookup->isVisible()) {
            visitRangeLookup->raise();
        }
        return;
    }
    slotVisitValueSelected(value);
}

void DocTable::slotVisitValueSelected(const QString &value)
{
    // Keeps just the digits in front, so "12 - Week 12" writes "12", and so does a range whose two
    // ends are both 12.
    const QString t = leadingDigits(beforeSeparator(value));
    const QModelIndex current = currentIndex();
    if (current.isValid()) {
        editCell(current);
        model->setData(current, t, Qt::EditRole);
        updateCellListValue(current);
        checkDupKeys();
    }
    if (visitLookup->isVisible())
        visitLookup->slotClose();
    if (visitRangeLookup->isVisible())
        visitRangeLookup->slotClose();
}

// Clears the current cell whatever its column, which is why slotClearVisit can use it as well. The
// old text is recorded first for undo.
void DocTable::slotClearPlate()
{
    const QModelIndex current = currentIndex();
    if (!current.isValid())
        return;
    editCell(current);
    model->setData(current, QString(), Qt::EditRole);
    updateCellListValue(current);
    checkDupKeys();
}

void DocTable::slotClearVisit()
{
    slotClearPlate();
}

// Compares the table with the selected keys, after edits that may have touched several rows. It
// works in import mode 2 only and moves rows just between identified and duplicate, so selected,
// locked and refused rows keep their status. A row whose twin is no longer selected becomes
// selectable again.
void DocTable::checkDupKeys()
{
    DocData *data = dataSource();
    if (importMode != 2 || !data || rowCount() < 2)
        return;
    for (int row = 0; row < rowCount(); ++row) {
        const int status = rowStatus(row);
        if (status != DocKey_Identified && status != DocKey_Duplicate)
            continue;
        const bool dup = data->isKeySelected(rowPatient(row), text(row, 2).toInt(), text(row, 1).toInt());
        if (dup && status == DocKey_Identified)
            setRowStatus(row, DocKey_Duplicate);
        else if (!dup && status == DocKey_Duplicate)
            setRowStatus(row, DocKey_Identified);
    }
}

// The narrow form, run when one row has been selected or deselected. If rows 2 and 5 both hold
// patient 1001, visit 1, plate 7, then selecting row 2 turns row 5 into a duplicate, and
// deselecting it makes row 5 identified again. The row itself is left out, since it would match
// its own keys.
void DocTable::checkDupKeys(int row, bool selected)
{
    if (importMode != 2 || !dataSource() || rowCount() < 2 || row < 0 || row >= rowCount())
        return;
    const qint64 patient = rowPatient(row);
    const int visit = text(row, 2).toInt();
    const int plate = text(row, 1).toInt();
    for (int r = 0; r < rowCount(); ++r) {
        if (r == row)
            continue;
        const int status = rowStatus(r);
        if (status == DocKey_Invalid || status == DocKey_Locked || status == DocKey_NoPermission
            || status == DocKey_OtherStudy)
            continue;
        if (rowPatient(r) != patient || text(r, 2).toInt() != visit || text(r, 1).toInt() != plate)
            continue;
        if (selected && status == DocKey_Identified)
            setRowStatus(r, DocKey_Duplicate);
        else if (!selected && status == DocKey_Duplicate)
            setRowStatus(r, DocKey_Identified);
    }
}

// Moves a patient's rows from one status to another over the whole table; rows in a third status
// stay. It neither repaints nor touches locks, which is left to the caller.
void DocTable::changeStatus(qint64 patient, DocKey_Status from, DocKey_Status to)
{
    if (from == to)
        return;
    for (int row = 0; row < rowCount(); ++row)
        if (rowPatient(row) == patient && rowStatus(row) == from)
            setRowStatus(row, to);
}

void DocTable::changeStatus(
    const QList<qint64> &patients, DocKey_Status from, DocKey_Status to, int firstRow, int lastRow)
{
    if (from == to)
        return;
    // Both ends are cut to the table, so a caller may pass a range that reaches past it.
    for (int row = qMax(0, firstRow); row <= lastRow && row < rowCount(); ++row)
        if (rowStatus(row) == from && patients.contains(rowPatient(row)))
            setRowStatus(row, to);
}

// Decides whether this user may import this page, and depends on reqGetRecord having run for the
// row: without its record the page would be judged as new. The rights asked for are those of the
// write that reqPutRecord and newRecord will make, so the two sides have to change together.
bool DocTable::checkPerm(int row)
{
    if (row < 0 || row >= rowCount() || !study)
        return false;
    const EdcUserPerm *perm = study->getUserPerm();
    if (!perm)
        return false;
    const unsigned long long patient = (unsigned long long)rowPatient(row);
    const unsigned visit = unsigned(text(row, 2).toInt());
    const unsigned plate = unsigned(text(row, 1).toInt());
    int level = edcTask ? edcTask->signOffLevel() : 1;
    int mode = edcTask ? edcTask->getWorkMode() : 0;
    // A work mode of 0 refuses, unless a task with records does not hold this one, which sets the
    // mode to 1. Without a task the mode starts at 0. Outside a task with records the level is the
    // lowest at which the user may sign for these keys.
    if (edcTask && edcTask->recordCount > 0) {
        if (!edcTask->isTaskRecord((long long)patient, int(visit), int(plate)))
            mode = 1;
        else if (mode == 0)
            return false;
    } else {
        level = perm->getLowestSignLevel(patient, visit, plate, level);
        if (mode == 0)
            return false;
    }
    const Record *record = rowRecords.value(row);
    if (record) {
        // In mode 1 the level of the stored record is kept, so the rights are asked for at that
        // level and not at the task's.
        const int recordLevel = record->getLevel();
        if (mode == 1)
            level = recordLevel;
        if (record->getStatus() == 9)
            return false;
        if (record->getStatus() != 0) {
            // The record already carries an image and the new page would be attached as a
            // secondary one, so the right to modify the data at the record's level is enough.
            if (isFaxImage(record->getImageName()) && importMode != 2)
                return perm->canModifyData(patient, visit, plate, recordLevel);
            return perm->modifyData(patient, visit, plate, recordLevel, level)
                || perm->ecModifyData(patient, visit, plate, recordLevel, level);
        }
        // A record of status 0 is replaced: newRecord writes a reason, deletes the old record and
        // creates a new one. The user needs the rights to the first two here, and the right to
        // create below.
        if (!(perm->createRsn(patient, visit, plate, level) || perm->ecCreateRsn(patient, visit, plate, level))
            || !perm->deleteData(patient, visit, plate, recordLevel, level))
            return false;
    }
    // Creating at level 0 or at the working level will do; newRecord writes at level 0 if that is
    // allowed and at the working level otherwise.
    return perm->createData(patient, visit, plate, 0) || perm->createData(patient, visit, plate, level);
}

bool DocTable::deselectRow(int row)
{
    if (row < 0 || row >= rowCount() || rowStatus(row) != DocKey_Selected)
        return false;
    // Gives back the one use of the lock that selecting the row took. The status changes before
    // checkDupKeys and the count, which both read it. The repaint is up to the caller.
    unlock(rowPatient(row));
    setRowStatus(row, DocKey_Identified);
    checkDupKeys(row, false);
    emit SelectedChanged(dataSource()->numChecked());
    return true;
}

void DocTable::slotKeyChanged(int row, qint64 patient, DocKey_Status oldStatus)
{
    if (row >= 0 && row < rowCount()) {
        // An edited row drops out of the selection, and its use of the lock goes back. The patient
        // comes with the signal, because the row may hold the edited number by now.
        if (oldStatus == DocKey_Selected)
            unlock(patient);
        emit SelectedChanged(dataSource()->numChecked());
    }
    viewportUpdate();
}

// The keys are judged by the import mode, so each row's status is worked out anew. Table and model
// both keep the mode and are set together. The locks go first: where a status change then reports
// a row that was selected, unlock() finds no entry and does nothing. Without a data source the
// mode is not taken over.
void DocTable::setImportMode(int mode)
{
    if (!dataSource() || mode == importMode)
        return;
    importMode = mode;
    model->setImportMode(mode);
    cellList->clear();
    viewportUpdate();
    clearLock();
    for (int row = 0; row < rowCount(); ++row)
        model->updateKeyStatus(row);
    emit SelectedChanged(dataSource()->numChecked());
    viewportUpdate();
}

void DocTable::clear()
{
    // Locks and records belong to rows, so they go before the rows do. The default keys return to
    // -1, with defaultLocked false, so that lock() no longer passes over a patient locked for an
    // earlier file.
    clearLock();
    clearRecs();
    clearSelection();
    if (DocData *data = dataSource())
        data->clear();
    model->clear();
    cellList->clear();
    defaultLocked = false;
    defaultPatient = -1;
    defaultVisit = -1;
    defaultPlate = -1;
    imageRow = -1;
    importMode = 1;
    if (imageViewer) {
        imageViewer->rotateReset();
        imageViewer->scaleReset();
    }
}

void DocTable::resizeVisitPlate()
{
    if (model->columnCount() <= 2)
        return;
    // Splits the spare width between plate and visit. A viewport of 400 with columns of 100, 120
    // and 80 has 100 to spare: plate becomes 170 and visit 130. A spare of one pixel is ignored,
    // as its half is 0. A negative spare narrows both columns, unless one of them would end at 10
    // or less.
    const int spare = viewport()->width() - columnWidth(0) - columnWidth(1) - columnWidth(2);
    if (spare >= -1 && spare <= 1)
        return;
    const int visit = columnWidth(2) + spare / 2;
    const int plate = columnWidth(1) + spare / 2;
    if (visit > 10 && plate > 10) {
        setColumnWidth(2, visit);
        setColumnWidth(1, plate);
    }
}

bool DocTable::loadImage(int row, QImage &image)
{
    // A row outside the table clears the viewer, so that it does not go on showing the page of a
    // row that is gone.
    if (row >= 0 && row < rowCount() && imageViewer)
        return imageViewer->loadImage(dataSource()->getImage(row), image, true);
    if (imageViewer)
        imageViewer->clear();
    return false;
}

void DocTable::slotCellChanged(int row, int /*column*/)
{
    // An editor opens for each cell, so the image is loaded only if another row's page is on show.
    if (row == imageRow || !imageViewer)
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    imageRow = row;
    QImage image;
    loadImage(row, image);
    QApplication::restoreOverrideCursor();
}

void DocTable::rotateRight()
{
    // Turning needs a page on show; imageRow is -1 after clear(). The page is loaded again after
    // the turn.
    if (!imageViewer || imageRow < 0)
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    imageViewer->rotateRight();
    QImage image;
    loadImage(imageRow, image);
    QApplication::restoreOverrideCursor();
}

void DocTable::rotateLeft()
{
    if (!imageViewer || imageRow < 0)
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    imageViewer->rotateLeft();
    QImage image;
    loadImage(imageRow, image);
    QApplication::restoreOverrideCursor();
}

// ---------------------------------------------------------------- editing memory

void DocTable::beep()
{
    ++beepCount;
    QApplication::beep();
}

// Records the present text of the cell for undo, so it has to run before the new value is written.
void DocTable::editCell(const QModelIndex &index)
{
    if (index.isValid())
        cellList->editCell(index.row(), index.column(), text(index.row(), index.column()));
}

// Brings the cell list up to date once a cell has its new value. Inside a selection the value
// spreads to the other selected rows, and a plate takes the row's visit along. An edit outside the
// selection drops the selection. Without one, the new text is kept beside the old one in
// editedCell, which is what undo swaps.
void DocTable::updateCellListValue(const QModelIndex &index)
{
    if (!index.isValid())
        return;
    const int row = index.row(), column = index.column();
    if (!cellList->isEmpty() && !cellList->getSelectCell(row, column))
        cellList->clear();
    if (!cellList->isEmpty()) {
        const QString v = text(row, column);
        const QString visit = text(row, 2);
        const int firstRow = cellList->first()->row;
        const int lastRow = cellList->last()->row;
        for (int r = firstRow; r <= lastRow; ++r) {
            // With the three texts equal nothing is left to paste, undo or redo for these cells.
            if (DocCell *c = cellList->getSelectCell(r, column))
                c->copied = c->applied = c->alternate = v;
            if (r != row) {
                setGridCell(r, column, v);
                if (column == 1)
                    setGridCell(r, 2, visit);
            }
        }
        // The flags are paste, undo and redo, in that order. A value spread over a selection
        // cannot be undone; a single edit, below, can.
        cellList->setFlags(false, false, false);
        cellList->updateActionMenu();
    } else if (cellList->editedCell) {
        cellList->editedCell->applied = text(row, column);
        cellList->setFlags(false, true, false);
        cellList->updateActionMenu();
    }
}

void DocTable::updateCellList(const QPoint &pos)
{
    const QModelIndex at = indexAt(pos);
    if (!currentIndex().isValid() || !at.isValid())
        return;
    // The selection runs in the current cell's column, whatever column the click hit. Rows are
    // added from the smaller to the larger, the order paintCellList relies on. A click in the
    // current row just drops the old selection.
    cellList->clear();
    const int r0 = currentRow(), c = currentColumn();
    if (at.row() != r0) {
        for (int r = qMin(r0, at.row()); r <= qMax(r0, at.row()); ++r)
            cellList->addSelectCell(r, c, text(r, c));
        cellList->updateActionMenu();
    }
    viewportUpdate();
}

void DocTable::slotEditSelect()
{
    if (importMode == 0)
        return;
    // Without a current cell there is no column to take.
    if (!currentIndex().isValid())
        return;
    // The visit column takes part only if the current row has a plate, the same rule as in
    // editStart.
    if (currentColumn() == 2 && text(currentRow(), 1).isEmpty()) {
        beep();
        return;
    }
    cellList->clear();
    for (int r = 0; r < rowCount(); ++r)
        cellList->addSelectCell(r, currentColumn(), text(r, currentColumn()));
    cellList->updateActionMenu();
    viewportUpdate();
}

void DocTable::slotEditDeselect()
{
    cellList->clear();
    viewportUpdate();
}

// The common gate of the edit actions. The shortcuts call the slots directly, so a disabled menu
// entry alone would not stop them; its state is passed in and answered with a beep. A visit
// without a plate is refused the same way. Import mode 0 refuses without a sound.
bool DocTable::editStart(bool ownActionEnabled)
{
    if (importMode == 0)
        return false;
    if (!ownActionEnabled) {
        beep();
        return false;
    }
    if (currentIndex().isValid() && currentColumn() == 2 && text(currentRow(), 1).isEmpty()) {
        beep();
        return false;
    }
    return true;
}

void DocTable::slotEditCopy()
{
    if (!editStart(cellList->copyAction->isEnabled()) || !currentIndex().isValid() || rowCount() == 0)
        return;
    // The texts of a selection already lie in the cells of the list, where slotEditPaste reads
    // them. What is decided here is whether pasting is allowed: one cell with text is enough.
    if (!cellList->isEmpty()) {
        cellList->setFlags(false, false, false);
        for (const DocCell *c : std::as_const(*cellList))
            if (!text(c->row, c->column).isEmpty())
                cellList->canPaste = true;
        cellList->updateActionMenu();
        return;
    }
    const QString v = text(currentRow(), currentColumn());
    if (v.isEmpty())
        return;
    // A single cell becomes the edited cell, which pasting later moves to its target. Copying
    // changes no cell, so there is nothing to undo yet.
    cellList->editCell(currentRow(), currentColumn(), v);
    cellList->setFlags(true, false, false);
    cellList->updateActionMenu();
}

void DocTable::slotEditCut()
{
    if (!editStart(cellList->cutAction->isEnabled()) || !currentIndex().isValid() || rowCount() == 0)
        return;
    if (!cellList->isEmpty()) {
        // The paste list is also the undo memory: it takes each cell with its text from before the
        // cut, and stepEdit swaps the texts back from there. Empty cells are recorded but not
        // written, and undo is offered only if some cell had text.
        cellList->clearPasteList();
        cellList->setFlags(false, false, false);
        for (DocCell *c : std::as_const(*cellList)) {
            const QString v = text(c->row, c->column);
            cellList->addPasteCell(c->row, c->column, v);
            if (!v.isEmpty()) {
                c->applied.clear();
                setGridCell(c->row, c->column, QString());
                cellList->setFlags(true, true, false);
            }
        }
        cellList->updateActionMenu();
        checkDupKeys();
        return;
    }
    const QString v = text(currentRow(), currentColumn());
    if (v.isEmpty())
        return;
    // The record is made with the old text and its applied text is then emptied, so the two sides
    // of the undo swap are the text before and after the cut.
    DocCell *record = cellList->editCell(currentRow(), currentColumn(), v);
    record->applied.clear();
    setGridCell(currentRow(), currentColumn(), QString());
    cellList->setFlags(true, true, false);
    cellList->updateActionMenu();
    checkDupKeys();
}

void DocTable::slotEditPaste()
{
    if (!editStart(cellList->pasteAction->isEnabled()) || !currentIndex().isValid() || rowCount() == 0)
        return;
    const int r0 = currentRow(), c0 = currentColumn();
    // Pastes the list downwards from the current cell. Three copied texts pasted at row 8 of ten
    // rows, counted from 0, reach rows 8 and 9; the third is dropped. Equal cells are recorded but
    // not written, so their status and lock stay as they are. A pasted plate can settle the visit
    // of its row.
    if (!cellList->isEmpty()) {
        cellList->clearPasteList();
        cellList->setFlags(false, false, false);
        for (int i = 0; i < cellList->size() && r0 + i < rowCount(); ++i) {
            const QString v = text(r0 + i, c0);
            DocCell *p = cellList->addPasteCell(r0 + i, c0, v);
            const QString copied = cellList->at(i)->copied;
            if (v != copied) {
                p->applied = copied;
                p->alternate = v;
                setGridCell(r0 + i, c0, p->applied);
                cellList->setFlags(true, true, false);
                if (c0 == 1)
                    plateFollowUp(r0 + i, p->applied);
            }
        }
        cellList->updateActionMenu();
        checkDupKeys();
        return;
    }
    DocCell *record = cellList->editedCell;
    // A text copied in one column does not go into another, as a patient number would make no
    // plate.
    if (!record || record->column != c0)
        return;
    const QString old = text(r0, c0);
    if (record->copied == old)
        return;
    // The record moves to the target cell, so that undo works there and not where the text was
    // copied.
    record->row = r0;
    record->applied = record->copied;
    record->alternate = old;
    setGridCell(r0, c0, record->applied);
    cellList->setFlags(true, true, false);
    cellList->updateActionMenu();
    if (c0 == 1)
        plateFollowUp(r0, record->applied);
    checkDupKeys();
}

void DocTable::slotEditUndo()
{
    if (!editStart(cellList->undoAction->isEnabled()))
        return;
    stepEdit(false);
}

void DocTable::slotEditRedo()
{
    if (!editStart(cellList->redoAction->isEnabled()))
        return;
    stepEdit(true);
}

// Undo and redo are the same swap. With "7" pasted over "3", applied is "7" and alternate "3";
// undo writes "3" and keeps "7" as the alternate, which redo writes back. There is one level of
// memory. A selection goes through the paste list, a single cell through editedCell. The flags
// then allow just the opposite step.
void DocTable::stepEdit(bool redo)
{
    if (!cellList->isEmpty()) {
        if (rowCount() == 0)
            return;
        for (DocCell *p : std::as_const(cellList->pasteList)) {
            const QString v = text(p->row, p->column);
            // The cell holds the other text already, for instance because it was equal when
            // pasting, so there is nothing to swap.
            if (v == p->alternate)
                continue;
            p->applied = p->alternate;
            p->alternate = v;
            setGridCell(p->row, p->column, p->applied);
            cellList->setFlags(false, redo, !redo);
            if (p->column == 1)
                plateFollowUp(p->row, p->applied);
        }
        cellList->updateActionMenu();
        checkDupKeys();
        return;
    }
    DocCell *record = cellList->editedCell;
    if (!record || record->row < 0 || record->row >= rowCount())
        return;
    // An undo swaps the cell back even where both values agree; a redo of
    // such a cell leaves it be.
    if (!redo || record->applied != record->alternate) {
        std::swap(record->applied, record->alternate);
        setGridCell(record->row, record->column, record->applied);
        cellList->setFlags(false, redo, !redo);
        cellList->updateActionMenu();
        if (record->column == 1)
            plateFollowUp(record->row, record->applied);
    }
    checkDupKeys();
}

// ---------------------------------------------------------------- server

bool DocTable::connectedDB() const
{
    const DB *db = study ? study->getDB() : nullptr;
    // The wait loop counts as part of the connection, since the requests below are followed by
    // waitReply, which needs it.
    return db && db->connected && waitLoop;
}

int DocTable::waitReply()
{
    // The local loop runs until event() emits RequestProcessed. User input is held back meanwhile,
    // so the rows cannot be edited or deselected while a request for them is under way.
    replyStatus = waitLoop->exec(QEventLoop::ExcludeUserInputEvents, true);
    return replyStatus;
}

// Tells a lost connection from a plain refusal. Status 602 or a closed connection counts as lost,
// and the cause found first stays for the rest of the import. Later calls answer true at once,
// until startImport clears lostCause.
bool DocTable::linkLost(int status, const QString &cause)
{
    if (!lostCause.isEmpty())
        return true;
    const DB *db = study ? study->getDB() : nullptr;
    if (status != 602 && db && db->connected)
        return false;
    // The reply that ended with the loss may still wait in the queue: its
    // words are the cause.
    if (cause.isEmpty())
        QCoreApplication::sendPostedEvents(this, DBEvent::EventType);
    lostCause = !cause.isEmpty() ? cause : DB::causeOfLoss(db, requestError);
    return true;
}

// The keys of the page open elsewhere. If its patient is locked there, lock() and unlock() pass
// over that patient, so the import neither asks for that lock nor gives it up. The import also
// notes whether it has written to this page.
void DocTable::setDefaultKeys(qint64 patient, int visit, int plate, bool patientLocked)
{
    defaultPatient = patient;
    defaultVisit = visit;
    defaultPlate = plate;
    defaultLocked = patientLocked;
}

void DocTable::setModeLevel(int mode, int level, bool doEc)
{
    taskWorkMode = mode;
    taskLevel = level;
    taskDoEc = doEc;
}

bool DocTable::reloadCurrentPage(bool &primary)
{
    // Both values are set by reqPutRecord when the import has written to the page of the default
    // keys, and cleared when the next import starts.
    primary = primaryImported;
    return reloadPage;
}

// Takes in the server's replies. The content type picks the case, and RequestProcessed, which ends
// waitReply, is emitted last: a record must be built and an error text stored before the waiting
// request goes on. False leaves a reply of an unknown type unhandled.
bool DocTable::event(QEvent *e)
{
    if (e->type() != DBEvent::EventType)
        return QTableView::event(e);
    auto *reply = static_cast<DBEvent *>(e);
    replyReadAt = reply->readAt;
    const QString kind = reply->contentType;
    if (kind.isEmpty()) {
        // Without a content type only a failure ends the wait; a status of 200 is passed over.
        if (reply->status == 200)
            return false;
        if (!quietErrors && !reply->message.isEmpty())
            requestError = reply->message;
        emit RequestProcessed(reply->status);
        return true;
    }
    if (kind == QLatin1String("vessaro/record")) {
        if (reply->status == 200) {
            const QByteArray body = reply->bodyBytes();
            QTextStream stream(body);
            stream.setEncoding(QStringConverter::Utf8);
            buildRecord(stream);
        }
        emit RequestProcessed(reply->status);
        return true;
    }
    if (kind == QLatin1String("vessaro/lock") || kind == QLatin1String("vessaro/recordsaved")
        || kind == QLatin1String("putimage/png") || kind == QLatin1String("vessaro/attachsecondary")
        || kind == QLatin1String("vessaro/notifyreceipt")) {
        // A refused image or record save keeps the server's reason, so the
        // page's log line says why it was rejected.
        const bool save = kind != QLatin1String("vessaro/lock") && kind != QLatin1String("vessaro/notifyreceipt");
        if (save && reply->status != 200 && !reply->message.isEmpty())
            requestError = reply->message;
        emit RequestProcessed(reply->status);
        return true;
    }
    return false;
}

// Counts the uses per patient, so the server is asked once however many pages are selected. Three
// selected pages of patient 1001 make one request and a count of 3, and the lock ends at the third
// unlock(). A refused lock leaves no entry, so a later call asks again.
bool DocTable::lock(qint64 patient)
{
    if (patient == defaultPatient && defaultLocked)
        return true;
    const auto held = patientLocks.find(patient);
    if (held != patientLocks.end()) {
        ++held->second.uses;
        return true;
    }
    LockHandle handle = reqLockPid(patient);
    if (!handle)
        return false;
    patientLocks.emplace(patient, PatientLock { 1, std::move(handle) });
    return true;
}

bool DocTable::unlock(qint64 patient)
{
    if (patient == defaultPatient && defaultLocked)
        return true;
    const auto held = patientLocks.find(patient);
    // The last use lets the lock go through its handle, whatever the
    // server holds.
    if (held != patientLocks.end() && --held->second.uses <= 0)
        patientLocks.erase(held);
    return true;
}

void DocTable::clearLock()
{
    // Drops the locks whatever their count. The rows' statuses do not follow, so the caller has to
    // renew them, as setImportMode does, or drop the rows.
    patientLocks.clear();
}

QHash<qint64, int> DocTable::locks() const
{
    QHash<qint64, int> uses;
    for (const auto &held : patientLocks)
        uses.insert(held.first, held.second.uses);
    return uses;
}

LockHandle DocTable::reqLockPid(qint64 patient)
{
    requestError.clear();
    if (!connectedDB())
        return {};
    // A refused lock is an ordinary outcome that the row's status shows, so its message is not
    // kept as an error. The flag covers the wait as well, because the reply comes in there.
    quietErrors = true;
    study->getDB()->lock(this, quint64(patient));
    const int status = waitReply();
    quietErrors = false;
    return status == 200 ? study->getDB()->adoptLock(quint64(patient)) : LockHandle();
}

bool DocTable::reqGetRecord(int row)
{
    requestError.clear();
    if (row < 0 || row >= rowCount())
        return false;
    // requestRow tells buildRecord which row the reply belongs to. What is known of the row goes
    // first, so a failed read cannot leave an older record to be judged or written over. Status
    // 602 is set in advance: without a connection reqPutRecord then sees a loss and not a refusal.
    requestRow = row;
    delete rowRecords.take(row);
    rowCopies.remove(row);
    rowMisfits.remove(row);
    replyStatus = 602;
    if (!connectedDB())
        return false;
    study->getDB()->getRecord(
        this, quint64(rowPatient(row)), unsigned(text(row, 1).toInt()), unsigned(text(row, 2).toInt()));
    const int status = waitReply();
    // 404 is a good answer: nothing is stored under these keys and the page will be new. That is
    // noted as the row's copy, which goes along with the write later.
    if (status == 404)
        rowCopies.insert(row, PageCopy::nothingStored());
    // The read's stamp, as its reply carries it: taken as it was queued.
    if (rowCopies.contains(row))
        rowCopies[row].setReadAt(replyReadAt);
    return status == 200 || status == 404;
}

void DocTable::buildRecord(QTextStream &reply)
{
    if (requestRow < 0 || requestRow >= rowCount())
        return;
    PageReply page(reply, study);
    page.askedFor(rowPatient(requestRow), unsigned(text(requestRow, 2).toInt()), unsigned(text(requestRow, 1).toInt()));
    // The subscript makes the row's entry if there is none, and reqGetRecord looks for it
    // afterwards to set the time of the read.
    page.keepCopy(&rowCopies[requestRow]);
    PageReply::Line line;
    while (page.next(line)) {
        if (line.kind != 'd')
            continue;
        if (!line.fits && !rowMisfits.contains(requestRow))
            rowMisfits.insert(requestRow, page.misfitCause(line));
        // rowRecords owns its records. An earlier one is deleted before the insert, which would
        // just overwrite the pointer. If the reply has several lines of kind 'd', the last record
        // stays, while of the misfits the first cause is kept.
        delete rowRecords.take(requestRow);
        rowRecords.insert(requestRow, line.record.release());
    }
}

void DocTable::clearRecs()
{
    qDeleteAll(rowRecords);
    rowRecords.clear();
    rowCopies.clear();
    rowMisfits.clear();
}

void DocTable::log(qint64 patient, int visit, int plate, const QString &imageId, const QString &message)
{
    // The widths 19, 5, 5 and 12 match the heading line that startImport puts over the log, so the
    // two have to change together. asprintf reads %s as UTF-8, hence the conversions.
    importLog += QString::asprintf("%-19lld|%-5d|%-5d|%-12s|%s\n", (long long)patient, visit, plate,
        imageId.toUtf8().constData(), message.toUtf8().constData());
}

bool DocTable::reqRasterID(QString &imageId)
{
    if (!study)
        return false;
    imageId = study->getSequence();
    // "0000" means that there is no number to give out. A new prefix is fetched from the server
    // and the call tried once more; a second "0000" is a failure.
    if (imageId == QLatin1String("0000")) {
        if (!edcRequest || !edcRequest->reqSequence())
            return false;
        study->setSeqPrefix(edcRequest->sequence);
        imageId = study->getSequence();
        if (imageId == QLatin1String("0000"))
            return false;
    }
    // The fifth character becomes a slash: "12345678" turns into "1234/678". A shorter id is
    // filled with blanks first, so that position 4 exists.
    while (imageId.size() < 5)
        imageId += QLatin1Char(' ');
    imageId[4] = QLatin1Char('/');
    return true;
}

bool DocTable::reqNotifyReceipt(const QString &group, int pages)
{
    if (!connectedDB() || pages <= 0)
        return false;
    // The login goes between double quotes: one that holds a quote or a
    // "|" would break the receipt line.
    QString login = study->getDB()->signedInUser();
    login.replace(QLatin1Char('"'), QLatin1Char('?')).replace(QLatin1Char('|'), QLatin1Char('?'));
    const QString line = group + QStringLiteral("|\"Ostrella Import PDF:") + login + QStringLiteral("\"|*|")
        + QString::number(pages) + QStringLiteral("|28");
    study->getDB()->notifyReceipt(this, line.toUtf8());
    return waitReply() == 200;
}

// Builds the lines for one page by one of three ways. A stored record is copied and gets the new
// image; a record of status 0 is replaced by a reason, a deletion and a new record; without a
// record just the new one is written. The message tells the log whether the image became primary
// or secondary. False means that the row, the study or the plate is missing.
bool DocTable::newRecord(int row, const QString &imageId, QByteArray &body, QString &message)
{
    body.clear();
    if (row < 0 || row >= rowCount() || !study)
        return false;
    const int plateNumber = text(row, 1).toInt();
    Plate *plate = study->getPlate(unsigned(plateNumber));
    if (!plate)
        return false;
    const EdcUserPerm *perm = study->getUserPerm();
    QString patientText = text(row, 0);
    QString visitText = text(row, 2);
    const unsigned long long patient = patientText.toULongLong();
    const unsigned visit = visitText.toUInt();
    // Without a task the mode is 1, in which the level of a stored record is kept: the copies
    // below get a new level only in other modes.
    int level = edcTask ? edcTask->signOffLevel() : 1;
    int mode = edcTask ? edcTask->getWorkMode() : 1;
    if (edcTask && edcTask->recordCount > 0) {
        if (!edcTask->isTaskRecord((long long)patient, int(visit), plateNumber))
            mode = 1;
    } else if (perm) {
        level = perm->getLowestSignLevel(patient, visit, unsigned(plateNumber), level);
    }
    // The keys are written at their field's full width: the length of the format if there is one,
    // else the stored length. With a width of 5, patient "123" becomes "00123". A missing field
    // gives 0 and so no padding, and a text that is longer stays whole.
    auto widthOf = [plate](unsigned number) {
        const Field *f = plate->getField(number);
        if (!f)
            return 0;
        return f->getFormat().isEmpty() ? int(f->getStoreLen()) : int(f->getFormat().size());
    };
    visitText = visitText.rightJustified(widthOf(5), QLatin1Char('0'));
    patientText = patientText.rightJustified(widthOf(6), QLatin1Char('0'));
    const int fieldCount = plate->recordFieldCount();

    Record *existing = rowRecords.value(row);
    if (existing && existing->getStatus() != 0) {
        Record copy;
        // The fields are copied, so the record in rowRecords stays as it was read.
        copy.fields = existing->fields;
        const int last = copy.count() - 1;
        // Bit 1 of the import options makes the new image the primary one even if the record
        // already has an image. Without it such a record takes the page as secondary.
        if (docImpOpt & 1) {
            if (mode != 1)
                copy.setField(1, level);
            copy.setField(2, imageId);
            copy.setField(5, visitText);
            copy.setField(6, patientText);
            copy.setField(unsigned(last), QStringLiteral("*"));
            message = tr("imported as primary image");
        } else if (isFaxImage(existing->getImageName())) {
            message = tr("imported as secondary image");
            // A secondary copy keeps the keys but not the data: its status goes up by 3, from 2 to
            // 5 for instance, and the fields from 7 on are emptied. Called from reqPutRecord this
            // way is reached only in import mode 2, as the other modes attach secondary images by
            // a request of their own.
            copy.setField(0, existing->getStatus() + 3);
            for (int i = 7; i <= last; ++i)
                copy.setField(unsigned(i), QString());
            copy.setField(2, imageId);
        } else {
            message = tr("imported as primary image");
            if (mode != 1)
                copy.setField(1, level);
            copy.setField(5, visitText);
            copy.setField(6, patientText);
            copy.setField(unsigned(last), QStringLiteral("*"));
            copy.setField(2, imageId);
        }
        copy.appendWireLine(body);
        return true;
    }
    if (existing) {
        // The lost record is replaced: a reason says so, the lost one is
        // deleted, then the page's new record follows.
        RSN_record reason(6);
        reason.setKeys(patient, unsigned(plateNumber), visit);
        reason.status = 3;
        reason.level = perm && perm->createData(patient, visit, unsigned(plateNumber), 0) ? 0 : level;
        reason.setText(tr("Lost record replaced by Import Patient CRFs"));
        reason.created = reason.modified = study->getReasonTimestamp();
        body += "r|" + reason.getRecordString(existing, int(study->getNumber())).toUtf8() + "\r\n";
        Record lost;
        lost.fields = existing->fields;
        if (mode != 1)
            lost.setField(1, level);
        lost.setField(0, 7);
        lost.appendWireLine(body);
    }
    // A user who may create at level 0 gets a record of status 3 at that level, others one of
    // status 2 at the working level. The status goes in twice, as field 0 and as the third field
    // from the end.
    const bool create = perm && perm->createData(patient, visit, unsigned(plateNumber), 0);
    Record record(fieldCount);
    const int status = create ? 3 : 2;
    record.setField(0, status);
    record.setField(1, create ? 0 : level);
    record.setField(2, imageId);
    record.setField(3, study->getNumber());
    record.setField(4, plateNumber);
    record.setField(5, visitText);
    record.setField(6, patientText);
    record.setField(unsigned(fieldCount - 3), status);
    record.setField(unsigned(fieldCount - 2), QStringLiteral("*"));
    record.setField(unsigned(fieldCount - 1), QStringLiteral("*"));
    record.appendWireLine(body);
    message = tr("imported as primary image");
    return true;
}

// Why the server did not store a page: its own words, or its status when
// it gave none.
QString DocTable::refusal(int status) const
{
    return requestError.isEmpty() ? tr("the server answered %1").arg(status) : requestError;
}

// Imports one page and logs the outcome, good or bad. The checks that store nothing come first:
// the record, whether it fits the page, the permission, the plate and the image file. The image id
// is asked for after them, so a page refused there uses none up. False means the page was not
// stored; whether the whole import has to stop shows in lostCause.
bool DocTable::reqPutRecord(int row)
{
    requestError.clear();
    if (row < 0 || row >= rowCount() || !imageViewer)
        return false;
    const qint64 patient = rowPatient(row);
    const int visit = text(row, 2).toInt();
    const int plate = text(row, 1).toInt();
    // The page the connection was lost at says so in the log, with what it
    // left on the server; the import stops there.
    const auto stopped = [&](const QString &imageId, const QString &left) {
        log(patient, visit, plate, imageId,
            tr("stopped: the connection to the server is lost (%1)").arg(lostCause) + left);
        return false;
    };
    if (!connectedDB()) {
        linkLost(602, QString());
        return stopped(QString(), QString());
    }
    // A page that is not imported always says why in the log.
    if (!reqGetRecord(row)) {
        if (linkLost(replyStatus, requestError))
            return stopped(QString(), QString());
        log(patient, visit, plate, QString(),
            tr("rejected: ") + (requestError.isEmpty() ? tr("unable to read the record") : requestError));
        return false;
    }
    // Nothing of a line that does not fit the page is written over it, nor
    // an image stored for it.
    if (rowMisfits.contains(row)) {
        log(patient, visit, plate, QString(), tr("rejected: ") + rowMisfits.value(row));
        return false;
    }
    const EdcUserPerm *perm = study->getUserPerm();
    const Record *existing = rowRecords.value(row);
    bool primary = true;
    QString message;
    // The record has an image already, so the page is attached as a secondary one. In import mode
    // 2 it takes the other way, and newRecord decides.
    if (existing && existing->getStatus() != 0 && isFaxImage(existing->getImageName()) && importMode != 2) {
        if (!perm
            || !perm->canModifyData(
                (unsigned long long)patient, unsigned(visit), unsigned(plate), existing->getLevel())) {
            log(patient, visit, plate, existing->getImageName(), tr("rejected: no modify data permission"));
            return false;
        }
        primary = false;
        message = tr("imported as secondary image");
    }
    // Without the plate no record can be made: nothing is stored.
    if (primary && !study->getPlate(unsigned(plate))) {
        log(patient, visit, plate, QString(), tr("rejected: plate %1 is not defined").arg(plate));
        return false;
    }
    QImage image;
    if (!imageViewer->loadImage(dataSource()->getImage(row), image, false)) {
        log(patient, visit, plate, QString(), tr("rejected: unable to load image"));
        return false;
    }
    QByteArray png;
    {
        // The block ends the buffer's life before the bytes are used, so the image is written out
        // in full.
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        if (!image.save(&buffer, "png")) {
            log(patient, visit, plate, QString(), tr("rejected: image corrupted"));
            return false;
        }
    }
    QString imageId;
    if (!reqRasterID(imageId)) {
        if (edcRequest && edcRequest->lastStatus == 602 && linkLost(602, edcRequest->message))
            return stopped(QString(), QString());
        log(patient, visit, plate, QString(), tr("rejected: unable to request image ID"));
        return false;
    }
    DB *db = study->getDB();
    if (primary) {
        // The image goes first, because the record names it by its id. If the image is refused, no
        // record is written that would point to nothing.
        db->saveImage(this, imageId, QStringLiteral("png"), png);
        const int stored = waitReply();
        if (stored != 200) {
            if (linkLost(stored, requestError))
                return stopped(imageId, QString());
            log(patient, visit, plate, imageId, tr("rejected: ") + refusal(stored));
            return false;
        }
        // From here on the image is on the server: a page that is then not
        // stored leaves it carried by no page, which the log says, as the
        // server has no way to take an image back.
        const QString uncarried = tr("; image %1 stored on the server, carried by no page").arg(imageId);
        QByteArray body;
        if (!newRecord(row, imageId, body, message)) {
            log(patient, visit, plate, imageId, tr("rejected: ") + tr("unable to build the record") + uncarried);
            return false;
        }
        db->putRecord(
            this, quint64(patient), unsigned(plate), unsigned(visit), QString::fromUtf8(body), rowCopies.value(row));
        const int status = waitReply();
        if (status != 200) {
            if (linkLost(status, requestError))
                return stopped(imageId, uncarried);
            log(patient, visit, plate, imageId, tr("rejected: ") + refusal(status) + uncarried);
            return false;
        }
    } else {
        // Image and keys travel in one request, so no image is reported here as carried by no page
        // if it fails.
        db->attachSecondary(this, imageId, QStringLiteral("png"), quint64(patient), unsigned(plate), unsigned(visit),
            png, rowCopies.value(row));
        const int status = waitReply();
        if (status != 200) {
            if (linkLost(status, requestError))
                return stopped(imageId, QString());
            log(patient, visit, plate, imageId, tr("rejected: ") + refusal(status));
            return false;
        }
    }
    log(patient, visit, plate, imageId, message);
    bool checkDefaults = true;
    if (importMode != 0 && plate != 501) {
        // The keys are kept as "1001|1|7", patient, visit and plate, which startImport takes apart
        // again for the task. With bit 2 of the import options they wait for that task, and the
        // default page is not marked for reloading.
        importedKeys << QStringLiteral("%1|%2|%3").arg(patient).arg(visit).arg(plate);
        if (docImpOpt & 2) {
            taskSetPending = true;
            checkDefaults = false;
        }
    }
    if (checkDefaults && patient == defaultPatient && visit == defaultVisit && plate == defaultPlate) {
        reloadPage = true;
        // The decision rests on the message, so the translated word for "primary" has to occur in
        // the translation of "imported as primary image".
        if (message.contains(tr("primary")))
            primaryImported = true;
    }
    // Pages whose image ids share the first nine characters belong to one receipt: "1234/567801"
    // and "1234/567802" both give "1234/5678". The first page stored sets the group.
    pageReceiptId = imageId.left(9);
    if (receiptId.isEmpty())
        receiptId = pageReceiptId;
    return true;
}

int DocTable::startImport(bool &taskCreated)
{
    if (!study || !study->getDB() || rowCount() == 0)
        return 0;
    const QString now = study->toLocalString(study->getRecordTimestamp(), VXdateTime::DT_Type(0));
    const QString title = tr("Ostrella Import for Study");
    QString header = title + QStringLiteral(": ") + study->getName() + QLatin1Char('\n');
    // Pads the words to the length of the title, so that the colons stand below one another.
    header += tr("started on").rightJustified(title.size()) + QStringLiteral(": ") + now + QLatin1Char('\n');
    header += tr("by").rightJustified(title.size()) + QStringLiteral(": ") + study->getDB()->signedInUser()
        + QLatin1Char('@') + study->getDB()->host + QLatin1Char('\n');
    header += QLatin1Char('\n');
    header += tr("File:     ") + pdfName + QLatin1Char('\n');
    header += tr("Task:     ")
        + (importMode == 0        ? tr("Attach all pages to the current data record")
                : importMode == 1 ? tr("Attach each page to the data record identified")
                                  : tr("Import data entry worksheets/CRFs identified"))
        + QLatin1Char('\n');

    QProgressDialog progress(tr("Importing..."), tr("Cancel"), 0, rowCount(), this);
    auto *label = new QLabel(tr("Importing patient CRFs. Please wait..."));
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    progress.setLabel(label);
    progress.setWindowTitle(tr("Ostrella - Import Patient CRFs"));
    progress.setModal(true);
    progress.setMinimumSize(380, 160);
    progress.setValue(0);

    // What an earlier import left behind goes before the first page: the log, the keys, the
    // receipt ids and the cause of a lost connection. An old cause would stop this import at its
    // first failure, and an old receipt id would count its pages to the wrong group.
    importLog.clear();
    taskSetPending = false;
    taskCreated = false;
    reloadPage = false;
    primaryImported = false;
    importedKeys.clear();
    study->seqCount = 999;
    receiptId.clear();
    pageReceiptId.clear();
    lostCause.clear();
    emit RunLongJob(true);

    int imported = 0;
    int pagesInGroup = 0;
    bool cancelled = false;
    // The row the connection was lost at, and the selected pages from it
    // on, which the import did not run.
    int stoppedRow = -1;
    int notRun = 0;
    for (int row = 0; row < rowCount(); ++row) {
        progress.setValue(row);
        // Lets a click on Cancel through. It is looked at between pages, so a page under way is
        // finished first, and pages already stored stay stored.
        QCoreApplication::processEvents();
        if (progress.wasCanceled()) {
            importLog += QLatin1Char('\n') + tr("Import was teminated by user action!") + QLatin1Char('\n');
            cancelled = true;
            break;
        }
        if (rowStatus(row) != DocKey_Selected)
            continue;
        // A page that fails has logged its reason and the next one follows. After a lost
        // connection the others would fail too, so the loop ends there.
        if (!reqPutRecord(row)) {
            if (stoppedByLostLink()) {
                stoppedRow = row;
                break;
            }
            continue;
        }
        ++imported;
        // A receipt goes out once a group is complete, which shows when a page of the next one
        // arrives. With the groups A, A, B the third page sends the receipt of A for 2 pages and
        // starts B at 1. The last group is sent after the loop.
        if (receiptId == pageReceiptId) {
            ++pagesInGroup;
        } else {
            reqNotifyReceipt(receiptId, pagesInGroup);
            pagesInGroup = 1;
            receiptId = pageReceiptId;
        }
    }
    if (stoppedRow >= 0) {
        // Starts at 1 for the page the connection was lost at, which has logged itself. With two
        // more selected pages behind it notRun becomes 3, and two lines are added here.
        notRun = 1;
        for (int row = stoppedRow + 1; row < rowCount(); ++row)
            if (rowStatus(row) == DocKey_Selected) {
                log(rowPatient(row), text(row, 2).toInt(), text(row, 1).toInt(), QString(),
                    tr("not run: the connection was lost"));
                ++notRun;
            }
        importLog += QLatin1Char('\n')
            + tr("Import was stopped at page %1 [%2, %3, %4]: the connection to the server is lost (%5).")
                  .arg(stoppedRow + 1)
                  .arg(rowPatient(stoppedRow))
                  .arg(text(stoppedRow, 2).toInt())
                  .arg(text(stoppedRow, 1).toInt())
                  .arg(lostCause)
            + QLatin1Char('\n');
    }
    // Sends the last group, also after a cancel, since its pages are stored. After a lost
    // connection reqNotifyReceipt returns without sending.
    if (pagesInGroup > 0)
        reqNotifyReceipt(pageReceiptId, pagesInGroup);
    progress.setValue(rowCount());
    emit RunLongJob(false);

    // Either the keys are announced as they are, or they become a new task below. In import mode 0
    // no keys are gathered and nothing is announced.
    if (importMode != 0 && !taskSetPending)
        emit DocImported(importedKeys);
    if ((docImpOpt & 2) && taskSetPending && edcTask) {
        // The task is emptied before it is filled, so it holds the imported pages alone. Mode,
        // level and the further setting are those given to setModeLevel, as the task's own may not
        // survive clear().
        edcTask->clear();
        edcTask->setSelectMode(EDC_SELECT_IMPORT_CRF);
        edcTask->setWorkMode(taskWorkMode);
        edcTask->signLevel = taskLevel;
        edcTask->doEc = taskDoEc;
        edcTask->addListSpec(QStringLiteral("  by import patient CRFs\n"));
        for (const QString &key : std::as_const(importedKeys))
            edcTask->addTaskRecord(key.section(QLatin1Char('|'), 0, 0).toLongLong(),
                key.section(QLatin1Char('|'), 1, 1).toInt(), key.section(QLatin1Char('|'), 2, 2).toInt(), false, false);
        taskCreated = true;
    }
    importedKeys.clear();

    if (docImpOpt & 2) {
        if (taskCreated)
            header += tr("Task Set: %1 records").arg(edcTask->taskCount()) + QLatin1Char('\n');
        else
            header += tr("Task Set: no pages imported - new task not created") + QLatin1Char('\n');
    }
    // Importing leaves the rows selected, so the count still covers the failed pages and those not
    // run, and can be higher than the number imported.
    const int selected = dataSource() ? dataSource()->numChecked() : 0;
    header += tr("Results: ") + QLatin1Char('\n');
    header += tr("%1  pages selected").arg(QString::asprintf("%8d", selected)) + QLatin1Char('\n');
    header += tr("%1  pages imported").arg(QString::asprintf("%8d", imported)) + QLatin1Char('\n');
    if (stoppedRow >= 0)
        header += tr("%1  pages not run: the connection was lost").arg(QString::asprintf("%8d", notRun))
            + QLatin1Char('\n');
    if (!importLog.isEmpty() || cancelled)
        header += QLatin1Char('\n') + tr("Import log:") + QStringLiteral("\n\n")
            + QStringLiteral("Id                 |Visit|Plate|Image       |Import Message\n");
    const QString end = study->toLocalString(study->getRecordTimestamp(), VXdateTime::DT_Type(0));
    // The header goes in front only now, as the task and the results it names are not known before
    // the loop has ended.
    importLog = header + importLog + QLatin1Char('\n') + tr("End of Import: ") + end + QStringLiteral("\n\n");
    return imported;
}

// Shows an error text in a dialog of its own; an empty text opens none. The minimum size is set a
// little above the size hint.
void DocTable::slotRequestError(const QString &text)
{
    if (text.isEmpty())
        return;
    MesgForm form(this);
    form.setWindowTitle(QStringLiteral("Ostrella") + tr(" - Error"));
    form.setIcon(QMessageBox::Critical);
    form.setMesg(text, true);
    const QSize hint = form.sizeHint();
    form.setMinimumSize(hint.width() + 40, hint.height() + 10);
    form.exec();
}
