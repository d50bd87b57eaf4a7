#include "dataview/KeyTableView.h"

#include <QAbstractItemModel>
#include <QCoreApplication>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QPaintEvent>
#include <QPainter>
#include <QStyle>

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
    headerList = { title(" Site"), title(" ID"), title(" Visit"), title(" Plate"), title(" Level") };
}

// ---- KeyTableModel ----

KeyTableModel::KeyTableModel(KeyListData *keyList, QObject *parent)
    : QAbstractTableModel(parent)
    , keys(keyList)
{
    connect(keys, &KeyListData::KeyListChanged, this, [this] { emit layoutChanged(); });
}

KeyTableModel::~KeyTableModel()
{
    delete keys;
}

int KeyTableModel::rowCount(const QModelIndex &parent) const
{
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
    if (role == Qt::TextAlignmentRole)
        return QVariant(Qt::AlignLeft | Qt::AlignVCenter);
    return QVariant();
}

QVariant KeyTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Vertical)
        return role == Qt::SizeHintRole ? QVariant(QSize(30, 22)) : QVariant();
    if (role == Qt::DisplayRole && keys) {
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

// ---- KeyIconHeaderView ----

KeyIconHeaderView::KeyIconHeaderView(Qt::Orientation orientation, QWidget *parent)
    : VXheaderView(orientation, parent)
{ }

void KeyIconHeaderView::paintEvent(QPaintEvent *event)
{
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
        const QRect rect(0, sectionViewportPosition(row), viewport()->width(), sectionSize(row));
        style()->drawItemPixmap(&painter, rect, Qt::AlignCenter, icon.pixmap(pixSize));
    }
}

// ---- KeyTableView ----

KeyTableView::KeyTableView(QWidget *parent)
    : QTableView(parent)
{ }

void KeyTableView::setUpKeys(QAbstractItemModel *keys, KeyIconHeaderView *rows, const QString &plateWidth)
{
    setModel(keys);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setCornerButtonEnabled(false);
    setTabKeyNavigation(false);
    setWordWrap(false);
    setShowGrid(true);
    setIconSize(QSize(24, 16));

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
    setColumnWidth(0, fm.horizontalAdvance(QStringLiteral("999999")));
    setColumnWidth(1, fm.horizontalAdvance(QStringLiteral("9999999999")));
    setColumnWidth(2, fm.horizontalAdvance(QStringLiteral("9999999")));
    setColumnWidth(3, fm.horizontalAdvance(plateWidth));

    installEventFilter(this);
    viewport()->installEventFilter(this);

    connect(rows, &VXheaderView::RowDoubleClicked, this, &KeyTableView::slotRowDoubleClicked);
    connect(rows, &VXheaderView::AboutToSelect, this, &KeyTableView::slotAboutToSelect);
    connect(keys, &QAbstractItemModel::layoutChanged, this, &KeyTableView::slotResizeRowsColumns);
}

void KeyTableView::viewportUpdate()
{
    viewport()->update();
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
    QTableView::clearSelection();
    if (selectionModel())
        selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
}

void KeyTableView::setCurrentCell(int row, int column)
{
    if (model())
        setCurrentIndex(model()->index(row, column));
    viewportUpdate();
}

bool KeyTableView::selectCell(const QPoint &pos)
{
    const QModelIndex at = indexAt(pos);
    if (!at.isValid())
        return false;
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
        selectCell(pos);
        return true;
    }
    const int formerColumn = currentColumn();
    if (selectRow(currentRow(), -1) && at.column() != formerColumn)
        setCurrentCell(at.row(), at.column());
    return true;
}

void KeyTableView::slotResizeRowsColumns()
{
    clearSelection();
    if (rowCount() <= 4999)
        resizeRowsToContents();
    horizontalHeader()->setStretchLastSection(true);
    resizeColumnToContents(1);
}

void KeyTableView::slotAboutToSelect(int row, int column)
{
    if (row != currentRow())
        selectRow(row, column);
}

QPoint KeyTableView::viewportPos(QObject *watched, const QPointF &pos) const
{
    const QPoint p = pos.toPoint();
    return watched == viewport() ? p : viewport()->mapFrom(this, p);
}
