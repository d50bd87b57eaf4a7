#include "fax/FaxTable.h"

#include "fax/FaxDataList.h"

FaxTableModel::FaxTableModel(QObject *parent)
    : QAbstractTableModel(parent)
{ }

int FaxTableModel::rowCount(const QModelIndex &) const
{
    return source ? source->numRows() : 0;
}

int FaxTableModel::columnCount(const QModelIndex &) const
{
    return source ? source->numCols() : 0;
}

QVariant FaxTableModel::data(const QModelIndex &, int) const
{
    return QVariant();
}

QVariant FaxTableModel::headerData(int, Qt::Orientation, int) const
{
    return QVariant();
}

Qt::ItemFlags FaxTableModel::flags(const QModelIndex &) const
{
    return Qt::ItemIsSelectable | Qt::ItemIsEnabled;
}

void FaxTableModel::sort(int, Qt::SortOrder) { }
void FaxTableModel::sort(int, int, Qt::SortOrder) { }

FaxData *FaxTableModel::getRecord(int row) const
{
    return source ? source->getRecord(row) : nullptr;
}

void FaxTableModel::setDataSource(FaxDataList *list)
{
    source = list;
}

void FaxTableModel::rowDataChanged(int, int) { }
void FaxTableModel::rowCountChanged() { }
void FaxTableModel::clear() { }

FaxTable::FaxTable(QWidget *parent)
    : QTableView(parent)
{
    tableModel = new FaxTableModel(this);
    dataList = new FaxDataList;
    tableModel->setDataSource(dataList);
    setModel(tableModel);
}

FaxTable::~FaxTable()
{
    delete dataList;
}

void FaxTable::setStudy(Study *s)
{
    selectedCount = 0;
    dataList->setStudy(s);
}

bool FaxTable::reqFaxList(const QString &, const QString &, bool)
{
    return false;
}
void FaxTable::clear() { }
void FaxTable::clearAndRelease() { }
void FaxTable::selectByPage() { }
void FaxTable::selectByFax() { }
bool FaxTable::selectAllFax()
{
    return false;
}
bool FaxTable::deselectAllFax()
{
    return false;
}
bool FaxTable::selectByList(QList<int> &, bool)
{
    return false;
}
void FaxTable::selectCell(const QPoint &, bool) { }
void FaxTable::shiftSelectCell(const QPoint &) { }
void FaxTable::sortFax(bool) { }
bool FaxTable::selectPrevRow(bool)
{
    return false;
}
bool FaxTable::selectNextRow(bool)
{
    return false;
}
bool FaxTable::selectPrevCell()
{
    return false;
}
bool FaxTable::selectNextCell()
{
    return false;
}
bool FaxTable::setCurrentCell(int, int)
{
    return true;
}
int FaxTable::currentRow() const
{
    return -1;
}
int FaxTable::currentColumn() const
{
    return -1;
}
int FaxTable::rowCount() const
{
    return 0;
}
int FaxTable::columnCount() const
{
    return 0;
}
FaxData *FaxTable::getRecord(int row) const
{
    return tableModel->getRecord(row);
}
QString FaxTable::text(int, int) const
{
    return QString();
}
QString FaxTable::columnHeader(int) const
{
    return QString();
}
int FaxTable::firstVisibleColumn() const
{
    return -1;
}
void FaxTable::resizeColumnsToContents() { }
void FaxTable::resizeRowsToContents() { }
bool FaxTable::reqFaxLockList(QList<FaxData *> *pages)
{
    return dataList->reqFaxLockList(pages);
}
bool FaxTable::reqFaxUnlockList(QList<FaxData *> *pages)
{
    return dataList->reqFaxUnlockList(pages);
}
bool FaxTable::eventFilter(QObject *watched, QEvent *event)
{
    return QTableView::eventFilter(watched, event);
}
void FaxTable::slotAboutToChange(int, int) { }
void FaxTable::slotSortByColumn(int) { }
bool FaxTable::claim(QList<FaxData *> *, bool)
{
    return false;
}
void FaxTable::release(QList<FaxData *> *) { }
void FaxTable::changedRows(const QList<FaxData *> &) { }
void FaxTable::forgetPages() { }
int FaxTable::rowOf(const FaxData *) const
{
    return -1;
}
void FaxTable::sendRelease() { }
