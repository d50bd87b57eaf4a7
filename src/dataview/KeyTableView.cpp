/*
 * Presents a key list as a read-only table, paints an icon per row in the row header, and turns
 * clicks and keys into row selections. A change of the list reaches the model as KeyListChanged,
 * goes on as layoutChanged, and ends in slotResizeRowsColumns, which derived views can override.
 * Mouse and key events pass through the view's own event filter, which calls the virtual
 * selectRow, selectPrevRow or selectNextRow, so the derived view decides what opening a row does.
 * setUpKeys joins model, header, filter and signals, and must run before the view has anything to
 * show.
 */
#include "dataview/KeyTableView.h"

#include <QAbstractItemModel>
#include <QCoreApplication>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QStyle>

// A negative row means that no row lies at that point. At the top it gives 0; at the bottom the
// rows end early, so the last row is taken. A top row above 0 is widened by one: atTop 7, atBottom
// -1 and count 10 give 6 to 9.
void visibleRange(int atTop, int atBottom, int count, int *first, int *last)
{
    *first = atTop < 0 ? 0 : (atTop > 0 ? atTop - 1 : atTop);
    *last = atBottom < 0 ? count - 1 : atBottom;
}

// ---- KeyListData ----

KeyListData::KeyListData(QObject *parent)
    : QObject(parent)
{
    // Both key lists' titles keep the key list's own translation context.
    auto title = [](const char *text) { return QCoreApplication::translate("KeyData", text); };
    // The order fixes the column numbers that cell() and the views use, 0 for the site up to 4 for
    // the level, and the length of this list is the column count.
    headerList = { title(" Site"), title(" ID"), title(" Visit"), title(" Plate"), title(" Level") };
}

// ---- KeyTableModel ----

KeyTableModel::KeyTableModel(KeyListData *keyList, QObject *parent)
    : QAbstractTableModel(parent)
    , keys(keyList)
{
    // The model as context object ends the connection when it is destroyed, so the lambda cannot
    // run without it.
    connect(keys, &KeyListData::KeyListChanged, this, [this] { emit layoutChanged(); });
}

KeyTableModel::~KeyTableModel()
{
    // This runs after a derived model's destructor, so a derived class that keeps its own pointer
    // to the list must not delete it as well.
    delete keys;
}

int KeyTableModel::rowCount(const QModelIndex &parent) const
{
    // In a flat table a cell has no children, so a valid parent must give 0.
    return keys && !parent.isValid() ? keys->numRows() : 0;
}

int KeyTableModel::columnCount(const QModelIndex &parent) const
{
    return keys && !parent.isValid() ? keys->numCols() : 0;
}

QVariant KeyTableModel::cellText(int row, int column) const
{
    return keys->cell(row, column);
}

QVariant KeyTableModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || !keys)
        return QVariant();
    if (role == Qt::DisplayRole)
        return cellText(index.row(), index.column());
    // Other roles get an invalid QVariant and leave fonts and colours to the delegate's defaults.
    if (role == Qt::TextAlignmentRole)
        return QVariant(Qt::AlignLeft | Qt::AlignVCenter);
    return QVariant();
}

QVariant KeyTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Returning nothing for the text suppresses the row numbers that Qt's base model would supply;
    // the size hint still gives the icon room.
    if (orientation == Qt::Vertical)
        return role == Qt::SizeHintRole ? QVariant(QSize(30, 22)) : QVariant();
    if (role == Qt::DisplayRole && keys) {
        // A section outside the titles yields an empty string, which goes out as no value.
        const QString title = keys->getHeader(section);
        return title.isEmpty() ? QVariant() : QVariant(title);
    }
    return QVariant();
}

Qt::ItemFlags KeyTableModel::flags(const QModelIndex &) const
{
    return Qt::ItemIsSelectable | Qt::ItemIsEnabled;
}

int KeyTableModel::find(int site, long long patient, int visit, int plate) const
{
    return keys ? keys->find(site, patient, visit, plate) : -1;
}

QString KeyTableModel::cell(int row, int column) const
{
    return keys ? keys->cell(row, column) : QString();
}

QIcon KeyTableModel::headerIcon(int) const
{
    return QIcon();
}

// ---- KeyIconHeaderView ----

KeyIconHeaderView::KeyIconHeaderView(Qt::Orientation orientation, QWidget *parent)
    : VXheaderView(orientation, parent)
{ }

QIcon KeyIconHeaderView::rowIcon(int row) const
{
    // A header on another kind of model, or on none, shows no icons instead of failing.
    auto *keys = qobject_cast<KeyTableModel *>(model());
    return keys ? keys->headerIcon(row) : QIcon();
}

void KeyIconHeaderView::paintEvent(QPaintEvent *event)
{
    // The base must finish first: its painter on the viewport has to be closed before another one
    // opens, and the icons then lie on top of the sections.
    VXheaderView::paintEvent(event);
    if (orientation() != Qt::Vertical || !model() || count() == 0)
        return;
    int first = 0, last = 0;
    visibleRange(logicalIndexAt(1), logicalIndexAt(viewport()->height() - 8), count(), &first, &last);
    QPainter painter(viewport());
    for (int row = first; row <= last; ++row) {
        const QIcon icon = rowIcon(row);
        if (icon.isNull())
            continue;
        // The section position already takes scrolling into account, so the rectangle is in
        // viewport coordinates.
        const QRect rect(0, sectionViewportPosition(row), viewport()->width(), sectionSize(row));
        style()->drawItemPixmap(&painter, rect, Qt::AlignCenter, icon.pixmap(pixSize));
    }
}

// ---- KeyTableView ----

KeyTableView::KeyTableView(QWidget *parent)
    : QTableView(parent)
{ }

KeyTableView::~KeyTableView()
{
    // The view must let go of the model before it goes.
    setModel(nullptr);
    // Still null if setUpKeys never ran, and deleting null does nothing.
    delete keysModel;
}

void KeyTableView::setUpKeys(QAbstractItemModel *keys, KeyIconHeaderView *rows, const QString &plateWidth)
{
    keysModel = keys;
    setModel(keys);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setCornerButtonEnabled(false);
    setTabKeyNavigation(false);
    setWordWrap(false);
    setShowGrid(true);
    setIconSize(QSize(24, 16));

    // The header has no model yet, so the view hands it the one set above; rowIcon depends on
    // that.
    setVerticalHeader(rows);
    rows->setSectionResizeMode(QHeaderView::Fixed);
    rows->setSectionsClickable(true);
    rows->setFocusPolicy(Qt::NoFocus);
    rows->setHighlightSections(true);
    rows->setIconSize(iconSize());

    QHeaderView *columns = horizontalHeader();
    columns->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    columns->setHighlightSections(false);
    columns->setStretchLastSection(true);

    resizeColumnsToContents();
    const QFontMetrics fm(font());
    // These widths come after the fit to contents so that they win for the first four columns; the
    // last one stretches over the rest.
    setColumnWidth(0, fm.horizontalAdvance(QStringLiteral("999999")));
    setColumnWidth(1, fm.horizontalAdvance(QStringLiteral("9999999999")));
    setColumnWidth(2, fm.horizontalAdvance(QStringLiteral("9999999")));
    setColumnWidth(3, fm.horizontalAdvance(plateWidth));

    // Keys are delivered to the view and mouse events to its viewport, so both are filtered.
    installEventFilter(this);
    viewport()->installEventFilter(this);

    connect(rows, &VXheaderView::RowDoubleClicked, this, &KeyTableView::slotRowDoubleClicked);
    connect(rows, &VXheaderView::AboutToSelect, this, &KeyTableView::slotAboutToSelect);
    // The slot is virtual, so a derived view's version runs. Slots run in the order they were
    // connected, so the table's own handling, attached by setModel, comes first.
    connect(keys, &QAbstractItemModel::layoutChanged, this, &KeyTableView::slotResizeRowsColumns);
}

void KeyTableView::viewportUpdate()
{
    viewport()->update();
    // The row header paints on a viewport of its own, which the update above does not reach.
    if (verticalHeader()->isVisible())
        verticalHeader()->viewport()->update();
}

int KeyTableView::currentRow() const
{
    const QModelIndex at = currentIndex();
    return at.isValid() ? at.row() : -1;
}

int KeyTableView::currentColumn() const
{
    const QModelIndex at = currentIndex();
    return at.isValid() ? at.column() : -1;
}

int KeyTableView::rowCount() const
{
    return model() ? model()->rowCount() : 0;
}

int KeyTableView::columnCount() const
{
    return model() ? model()->columnCount() : 0;
}

QString KeyTableView::columnHeader(int column) const
{
    return model() ? model()->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString() : QString();
}

void KeyTableView::clearSelection()
{
    // The base call drops the selection but keeps the current index; resetting that too makes
    // currentRow() give -1 afterwards.
    QTableView::clearSelection();
    if (selectionModel())
        selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
}

void KeyTableView::setCurrentCell(int row, int column)
{
    // For a row of -1 index() returns an invalid index, which leaves the table without a current
    // cell.
    if (model())
        setCurrentIndex(model()->index(row, column));
    viewportUpdate();
}

bool KeyTableView::selectCell(const QPoint &pos)
{
    const QModelIndex at = indexAt(pos);
    if (!at.isValid())
        return false;
    // Read before selectRow, which may move the current cell. A click on column 3 of the current
    // row, with column 1 current, skips selectRow and only moves the cell.
    const int formerColumn = currentColumn();
    if (at.row() != currentRow() && !selectRow(at.row(), at.column()))
        return false;
    if (at.column() != formerColumn)
        setCurrentCell(at.row(), at.column());
    return true;
}

bool KeyTableView::reselectCell(const QPoint &pos)
{
    const QModelIndex at = indexAt(pos);
    if (!at.isValid())
        return false;
    if (at.row() != currentRow()) {
        // The result of selectCell is dropped: true here means that a cell was hit, not that its
        // row opened.
        selectCell(pos);
        return true;
    }
    const int formerColumn = currentColumn();
    // Column -1 keeps the current column while the row opens again; the clicked column is set only
    // once that has worked.
    if (selectRow(currentRow(), -1) && at.column() != formerColumn)
        setCurrentCell(at.row(), at.column());
    return true;
}

void KeyTableView::slotResizeRowsColumns()
{
    clearSelection();
    // Fitting heights measures the rows one after another, so lists of 5000 rows or more keep the
    // heights they have.
    if (rowCount() <= 4999)
        resizeRowsToContents();
    horizontalHeader()->setStretchLastSection(true);
    // Replaces the fixed ID width from setUpKeys with one that fits the present contents.
    resizeColumnToContents(1);
}

void KeyTableView::slotAboutToSelect(int row, int column)
{
    // The current row is not opened again by a mere press on its header.
    if (row != currentRow())
        selectRow(row, column);
}

QPoint KeyTableView::viewportPos(QObject *watched, const QPointF &pos) const
{
    const QPoint p = pos.toPoint();
    // indexAt expects viewport coordinates, so positions sent to the view itself are mapped first.
    return watched == viewport() ? p : viewport()->mapFrom(this, p);
}

QString KeyTableView::text(int row, int column) const
{
    auto *keys = qobject_cast<const KeyTableModel *>(keysModel);
    return keys ? keys->cell(row, column) : QString();
}

bool KeyTableView::selectRow(int site, long long patient, int visit, int plate)
{
    // Keys out of range leave the current cell alone, whereas a valid page that is not listed
    // clears it below. Zero is accepted for site, patient and visit, but not for the plate.
    if (site < 0 || patient < 0 || visit < 0 || plate <= 0)
        return false;
    auto *keys = qobject_cast<const KeyTableModel *>(keysModel);
    const int row = keys ? keys->find(site, patient, visit, plate) : -1;
    if (row >= 0 && row < rowCount()) {
        setCurrentCell(row, qMax(currentColumn(), 0));
        return true;
    }
    clearSelection();
    return false;
}

void KeyTableView::slotRowDoubleClicked(int row)
{
    // Raised before the selection and lowered after it, because a derived selectRow can ask during
    // the call whether it should open the row.
    openGesture(true);
    if (row == currentRow())
        selectRow(currentRow(), -1);
    else
        selectRow(row, 0);
    openGesture(false);
}

bool KeyTableView::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != this && watched != viewport())
        return QTableView::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        selectCell(viewportPos(watched, static_cast<QMouseEvent *>(event)->position()));
        // Taking the event keeps QTableView from applying its own selection on top.
        return true;
    case QEvent::MouseButtonDblClick:
        openGesture(true);
        reselectCell(viewportPos(watched, static_cast<QMouseEvent *>(event)->position()));
        openGesture(false);
        return true;
    case QEvent::MouseMove:
        // No drag selection: the current row moves only by opening a page.
        if (static_cast<QMouseEvent *>(event)->buttons() != Qt::NoButton)
            return true;
        break;
    case QEvent::KeyPress: {
        if (rowCount() == 0)
            break;
        auto *key = static_cast<QKeyEvent *>(event);
        // A held key acts once: its repeats are swallowed, whichever key it is.
        if (key->isAutoRepeat())
            return true;
        switch (key->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            openGesture(true);
            // Without a current row this passes -1, which selectRow has to refuse.
            selectRow(currentRow(), -1);
            openGesture(false);
            return true;
        case Qt::Key_Down:
            stepGesture(true);
            selectNextRow();
            stepGesture(false);
            return true;
        case Qt::Key_Up:
            stepGesture(true);
            selectPrevRow();
            stepGesture(false);
            return true;
        default:
            break;
        }
        break;
    }
    default:
        break;
    }
    return QTableView::eventFilter(watched, event);
}
