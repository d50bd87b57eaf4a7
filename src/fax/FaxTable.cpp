/*
 * Shows the new pages of a search and claims or releases them on the server as the user checks
 * them. FaxTable owns the FaxDataList that holds the rows, and FaxTableModel just reads it for the
 * view. Clicks and keys arrive in eventFilter(), pick the pages by row, fax or Shift run, and end
 * in claimOrRelease(), which marks rows after the server has answered. Three fields tie the steps
 * together: selectedCount is the number of claimed pages, busy turns away a second request while
 * one runs, and shiftRows holds the rows of the current Shift run.
 */
#include "fax/FaxTable.h"

#include "fax/FaxDataList.h"
#include "model/Study.h"
#include "net/DB.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPixmap>

#include <algorithm>

namespace {

// A page another session holds: a padlock, red outline, grey shadow, pale
// yellow bars on white.
const char *const lock_xpm[] = {
    "16 16 4 1",
    "w c #ffffff",
    "r c #c00000",
    "g c #909090",
    "y c #fff4b0",
    "wwwwwwwwwwwwwwww",
    "wwwwwrrrrrrwwwww",
    "wwwwrryyyyrrwwww",
    "wwwrrywwwwyrrwww",
    "wwwrywwwwwwyrgww",
    "wwwrywwwwwwyrgww",
    "wwwrywwwwwwyrgww",
    "wwrrrrrrrrrrrrgw",
    "wwryyyyyyyyyyrgw",
    "wwryyyyrryyyyrgw",
    "wwryyyyrryyyyrgw",
    "wwryyyyyryyyyrgw",
    "wwryyyyyyyyyyrgw",
    "wwrrrrrrrrrrrrgw",
    "wwwggggggggggggw",
    "wwwwwwwwwwwwwwww",
};

const QPixmap &lockPicture()
{
    // Built at the first call, because a QPixmap needs a running GUI application and so cannot be
    // a global object.
    static const QPixmap picture(lock_xpm);
    return picture;
}

// The lock-and-fetch reply is matched by name, so a claim goes out in
// ascending image-name order.
void sortByRaster(QList<FaxData *> *pages)
{
    std::sort(pages->begin(), pages->end(),
        [](const FaxData *a, const FaxData *b) { return a->getRaster() < b->getRaster(); });
}

// Shows the wait cursor while pages that were just claimed are marked.
class WaitCursor
{
public:
    explicit WaitCursor(bool on)
        : on(on)
    {
        if (on) {
            QApplication::setOverrideCursor(Qt::WaitCursor);
            // Lets the new cursor appear at once. User input is held back, so a click cannot reach
            // the table between the server's answer and the marking of the rows.
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        }
    }
    ~WaitCursor()
    {
        if (on)
            QApplication::restoreOverrideCursor();
    }
    // A copy would restore the cursor a second time and undo an override set by someone else.
    WaitCursor(const WaitCursor &) = delete;
    WaitCursor &operator=(const WaitCursor &) = delete;

private:
    bool on;
};

} // namespace

// ---- the model ----------------------------------------------------------------------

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

// The lock column has no text: it shows the padlock for a page held elsewhere and a check box for
// the others. The remaining columns show the list's cell text and nothing else.
QVariant FaxTableModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || !source)
        return QVariant();
    const FaxData *page = source->getRecord(index.row());
    if (!page)
        return QVariant();
    const bool lockColumn = index.column() == FaxDataList::ColLock;
    switch (role) {
    case Qt::DisplayRole:
        return lockColumn ? QVariant() : QVariant(source->cell(index.row(), index.column()));
    case Qt::DecorationRole:
        return lockColumn && page->lockState == FaxData::HeldElsewhere ? QVariant(lockPicture()) : QVariant();
    case Qt::CheckStateRole:
        if (!lockColumn || page->lockState == FaxData::HeldElsewhere)
            return QVariant();
        return page->lockState == FaxData::Selected ? Qt::Checked : Qt::Unchecked;
    case Qt::TextAlignmentRole:
        return int(Qt::AlignLeft | Qt::AlignVCenter);
    default:
        return QVariant();
    }
}

QVariant FaxTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole || !source)
        return QVariant();
    if (orientation == Qt::Horizontal)
        return source->getHeader(section);
    return QString(QString::number(section + 1) + QLatin1Char(' '));
}

Qt::ItemFlags FaxTableModel::flags(const QModelIndex &index) const
{
    Qt::ItemFlags f = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    // The model has no setData() of its own, so a click cannot change the check mark directly. It
    // changes when a claim or release alters lockState.
    if (index.isValid() && index.column() == FaxDataList::ColLock)
        f |= Qt::ItemIsUserCheckable;
    return f;
}

// Reorders the records inside the list. The current row keeps its number, so afterwards it may
// stand for another page.
void FaxTableModel::sort(int column, Qt::SortOrder order)
{
    if (source)
        source->sort(column, order);
    emit layoutChanged();
}

void FaxTableModel::sort(int column, int column2, Qt::SortOrder order)
{
    if (source)
        source->sort(column, column2, order);
    emit layoutChanged();
}

FaxData *FaxTableModel::getRecord(int row) const
{
    return source ? source->getRecord(row) : nullptr;
}

void FaxTableModel::setDataSource(FaxDataList *list)
{
    // The model only borrows the list; the table creates and deletes it.
    source = list;
    emit layoutChanged();
}

void FaxTableModel::rowDataChanged(int first, int last)
{
    const int rows = rowCount();
    // Rows outside the list are ignored, which includes the -1 that callers use for "no row".
    if (first < 0 || last < 0 || first >= rows || last >= rows)
        return;
    emit dataChanged(index(first, 0), index(last, 0));
}

void FaxTableModel::rowCountChanged()
{
    // The list is refilled behind the model's back; this signal makes the view read the row count
    // again.
    emit layoutChanged();
}

void FaxTableModel::clear()
{
    if (source)
        source->clear();
    emit layoutChanged();
}

// ---- the table: building and binding ---------------------------------------------------

FaxTable::FaxTable(QWidget *parent)
    : QTableView(parent)
{
    tableModel = new FaxTableModel(this);
    setModel(tableModel);
    setSelectionMode(QAbstractItemView::SingleSelection);
    // The highlighted row is only the current one; the check column shows
    // which pages are claimed.
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setCornerButtonEnabled(false);
    setWordWrap(false);
    setTabKeyNavigation(false);
    dataList = new FaxDataList;
    tableModel->setDataSource(dataList);
    QHeaderView *header = horizontalHeader();
    header->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    header->setStretchLastSection(true);
    header->setHighlightSections(false);
    header->setSortIndicatorShown(false);
    header->setSectionsClickable(true);
    // Hiding works just for columns the header already knows, so the data source has to be set
    // before this.
    setColumnHidden(FaxDataList::ColName4, true);
    resizeColumnsToContents();
    // The table listens to its own signal, and the slot runs inside the emit. selectCell() and the
    // key moves rely on this: the current cell has moved by the time the emit returns.
    connect(this, &FaxTable::AboutToChange, this, &FaxTable::slotAboutToChange);
    connect(header, &QHeaderView::sectionClicked, this, &FaxTable::slotSortByColumn);
    // Both are watched, because keys arrive at the table while mouse events arrive at its
    // viewport.
    installEventFilter(this);
    viewport()->installEventFilter(this);
}

FaxTable::~FaxTable()
{
    // Pages still checked when the table goes were never taken by the
    // dialog: they are given back, without waiting for the answer.
    sendRelease();
    // The view lets go of the model first, and the model goes before the list it reads.
    setModel(nullptr);
    delete tableModel;
    tableModel = nullptr;
    delete dataList;
    dataList = nullptr;
}

// Gives the claimed pages back without waiting, for use when the table is being destroyed. With no
// study or no open connection there is nobody to tell, and it does nothing.
void FaxTable::sendRelease()
{
    if (!dataList)
        return;
    Study *s = dataList->getStudy();
    DB *db = s ? s->getDB() : nullptr;
    if (!db || !db->connected)
        return;
    QList<FaxData *> pages;
    for (int row = 0; row < dataList->numRows(); ++row) {
        FaxData *page = dataList->getRecord(row);
        if (page->lockState == FaxData::Selected)
            pages.append(page);
    }
    if (pages.isEmpty())
        return;
    // The request holds one image name per line, and the last one ends in a line break too: two
    // pages give two names, each followed by CR LF.
    QString body;
    for (FaxData *page : std::as_const(pages)) {
        body += page->getRaster() + QStringLiteral("\r\n");
        // Marked free at once, so a second call would find nothing to send.
        page->lockState = FaxData::Free;
    }
    // The answer goes to a sink obtained for the connection and not to this table, which may be
    // gone by then.
    db->newRecordOperation(FaxDataList::releaseSink(db), body.toUtf8(), 1);
}

void FaxTable::setStudy(Study *s)
{
    selectedCount = 0;
    dataList->setStudy(s);
}

// ---- fetching and clearing ----------------------------------------------------------

bool FaxTable::reqFaxList(const QString &plates, const QString &visits, bool ascending)
{
    // False stands for "busy" here as well as for a failed request; in the busy case the old list
    // stays untouched.
    if (busy)
        return false;
    // Comes before the fetch, while the records of the claimed pages are still there to be named
    // in the release.
    clearAndRelease();
    const bool ok = dataList->reqFaxList(plates, visits, ascending);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    // Notes the requested order as the current one without sorting here. slotSortByColumn() works
    // out the next order from these two fields.
    sortAscending = ascending;
    sortColumn = FaxDataList::ColName;
    tableModel->rowCountChanged();
    resizeColumnsToContents();
    resizeRowsToContents();
    horizontalHeader()->setStretchLastSection(true);
    if (rowCount() > 0) {
        viewport()->setFocus();
        // Makes the first row current, so that the arrow keys, Space and a Shift-click have a row
        // to start from.
        slotAboutToChange(0, 0);
        horizontalHeader()->setSortIndicator(sortColumn, ascending ? Qt::AscendingOrder : Qt::DescendingOrder);
        horizontalHeader()->setSortIndicatorShown(true);
    }
    QApplication::restoreOverrideCursor();
    return ok;
}

// Drops the rows without telling the server. The current cell and the selection go before the list
// is emptied, so neither is left pointing at a removed row.
void FaxTable::forgetPages()
{
    setCurrentIndex(QModelIndex());
    if (selectionModel())
        selectionModel()->clear();
    tableModel->clear();
    horizontalHeader()->setSortIndicatorShown(false);
    shiftRows.clear();
}

// Forgets the pages but leaves their claims standing. FaxSelect uses it once the pages have moved
// into the fax tree; clearAndRelease() is the way to give them back.
void FaxTable::clear()
{
    selectedCount = 0;
    forgetPages();
}

void FaxTable::clearAndRelease()
{
    if (busy)
        return;
    // Must come first: forgetPages() drops the records that say which pages are claimed.
    deselectAllFax();
    forgetPages();
}

// ---- claiming and releasing ---------------------------------------------------------

bool FaxTable::claim(QList<FaxData *> *pages, bool waitCursor)
{
    // All requested pages are counted first, and those still in the list after the call are taken
    // off again. Asking for 5 pages of which 2 are not granted gives +5 and then -2, so the count
    // grows by 3. The subtraction runs after a failed request as well.
    selectedCount += int(pages->size());
    const bool ok = dataList->reqFaxLockList(pages);
    if (ok) {
        WaitCursor cursor(waitCursor);
        // What the server did not grant another session holds.
        for (FaxData *page : *pages)
            page->lockState = FaxData::HeldElsewhere;
    }
    selectedCount -= int(pages->size());
    return ok;
}

bool FaxTable::release(QList<FaxData *> *pages)
{
    // A refused release changes nothing here: the pages stay claimed, as
    // the server still holds them for this session.
    if (!dataList->reqFaxUnlockList(pages))
        return false;
    selectedCount -= int(pages->size());
    for (FaxData *page : *pages) {
        page->lockState = FaxData::Free;
        // The line belongs to the claim. The dialog builds the tree item from it, so it must not
        // outlive the claim.
        page->lockLine.clear();
    }
    return true;
}

// A page shows changed only when the server answered the claim or release.
void FaxTable::claimOrRelease(QList<FaxData *> *pages, bool select, bool waitCursor, int first, int last)
{
    if (select ? !claim(pages, waitCursor) : !release(pages))
        return;
    changedRows(first, last);
}

void FaxTable::changedRows(int first, int last)
{
    // first is still -1 when no row was touched; nothing is redrawn then.
    if (first >= 0 && last >= first)
        tableModel->rowDataChanged(first, last);
}

void FaxTable::selectByPage()
{
    if (busy)
        return;
    const int row = currentRow();
    FaxData *page = getRecord(row);
    // A page held by another session can be neither claimed nor released from here.
    if (!page || page->lockState == FaxData::HeldElsewhere)
        return;
    // Turns away further requests until this one is done, since both would change the same count
    // and lock states.
    busy = true;
    QList<FaxData *> pages { page };
    // A free page is claimed and a claimed one is released, so the same call switches the page
    // either way.
    claimOrRelease(&pages, page->lockState == FaxData::Free, false, row, row);
    busy = false;
    // Sent after busy is lowered, so a receiver can start a request of its own.
    emit FaxSelected(selectedCount > 0);
}

void FaxTable::selectByFax()
{
    if (busy)
        return;
    const int row = currentRow();
    if (row < 0 || row >= rowCount()) {
        emit FaxSelected(selectedCount > 0);
        return;
    }
    FaxData *current = getRecord(row);
    if (!current || current->lockState == FaxData::HeldElsewhere)
        return;
    busy = true;
    // Pages of one fax share the first nine characters of their image names.
    const QString fax = current->getRaster().left(9);
    // The state of the current page decides for the whole fax. A free page claims the free pages
    // of its fax, and a claimed page releases the claimed ones. Pages of the fax in another state
    // are left alone.
    const int state = current->lockState;
    int first = -1;
    int last = -1;
    QList<FaxData *> pages = pagesInState(state, fax, &first, &last);
    sortByRaster(&pages);
    claimOrRelease(&pages, state == FaxData::Free, false, first, last);
    busy = false;
    emit FaxSelected(selectedCount > 0);
}

// The pages in one lock state, of one fax when a fax name is given, in row
// order, with the first and last of their rows.
QList<FaxData *> FaxTable::pagesInState(int state, const QString &fax, int *first, int *last) const
{
    QList<FaxData *> pages;
    for (int r = 0; r < rowCount(); ++r) {
        FaxData *page = getRecord(r);
        if (page->lockState != state || (!fax.isEmpty() && page->getRaster().left(9) != fax))
            continue;
        pages.append(page);
        // Callers start both rows at -1. With matches in rows 3, 5 and 8 the range ends up as 3 to
        // 8, and rows 4 and 6 are merely redrawn along with them.
        if (*first < 0)
            *first = r;
        *last = r;
    }
    return pages;
}

bool FaxTable::selectAllFax()
{
    return claimOrReleaseAll(true);
}

bool FaxTable::deselectAllFax()
{
    return claimOrReleaseAll(false);
}

// Sends one request for all pages concerned and emits no FaxSelected, so callers update their
// buttons themselves. True means the table was not busy; it does not say that the server agreed.
bool FaxTable::claimOrReleaseAll(bool select)
{
    if (busy)
        return false;
    busy = true;
    // The run no longer matches what is checked once everything changes state.
    shiftRows.clear();
    int first = -1;
    int last = -1;
    QList<FaxData *> pages = pagesInState(select ? FaxData::Free : FaxData::Selected, QString(), &first, &last);
    if (!pages.isEmpty()) {
        // The same order as insertion by name, without moving every entry
        // on a long list sorted newest first.
        if (select)
            sortByRaster(&pages);
        claimOrRelease(&pages, select, true, first, last);
    }
    busy = false;
    return true;
}

bool FaxTable::selectByList(QList<int> &rowList, bool select)
{
    if (busy)
        return false;
    busy = true;
    QList<FaxData *> pages;
    int first = -1;
    int last = -1;
    for (const int r : std::as_const(rowList)) {
        FaxData *page = getRecord(r);
        if (!page)
            continue;
        // Pages to claim are inserted in name order, while a release takes them as they come. Rows
        // already in the wanted state or held elsewhere are passed over, so a caller may hand in a
        // whole run again.
        if (select && page->lockState == FaxData::Free)
            insertAsc(&pages, page);
        else if (!select && page->lockState == FaxData::Selected)
            pages.append(page);
        else
            continue;
        // first starts at -1, which std::min would keep for good, so the first hit sets it
        // directly. Rows 7 and 4 give first 4 and last 7.
        first = first < 0 ? r : std::min(first, r);
        last = std::max(last, r);
    }
    // With nothing to change, neither the server nor the dialog hears of it.
    if (!pages.isEmpty()) {
        claimOrRelease(&pages, select, true, first, last);
        emit FaxSelected(selectedCount > 0);
    }
    busy = false;
    return true;
}

// ---- clicks -------------------------------------------------------------------------

void FaxTable::selectCell(const QPoint &position, bool byFax)
{
    const QModelIndex index = indexAt(position);
    if (!index.isValid())
        return;
    // The cell moves first, because selectByPage() and selectByFax() work on the current row.
    // Moving it also ends a Shift run.
    if (index.row() != currentRow() || index.column() != currentColumn())
        emit AboutToChange(index.row(), index.column());
    // In the lock column the first press has already switched the page, so a double-click adds
    // nothing there. In the other columns a press just moves the cell, and the double-click takes
    // the whole fax.
    if (index.column() == FaxDataList::ColLock) {
        if (!byFax)
            selectByPage();
    } else if (byFax) {
        selectByFax();
    }
}

// Works like a range selection on the check boxes. shiftRows is one unbroken, ascending run that
// contains the anchor, which is the current row and is not moved by extending or shortening the
// run. Rows that join the run are claimed and rows that leave it are released.
void FaxTable::shiftSelectCell(const QPoint &position)
{
    if (busy)
        return;
    const QModelIndex index = indexAt(position);
    if (!index.isValid() || index.column() != FaxDataList::ColLock)
        return;
    const FaxData *clicked = getRecord(index.row());
    if (!clicked || clicked->lockState == FaxData::HeldElsewhere)
        return;
    const int anchor = currentRow();
    const FaxData *anchorPage = getRecord(anchor);
    if (!anchorPage || anchorPage->lockState == FaxData::HeldElsewhere)
        return;
    const int r = index.row();
    // A Shift-click on the anchor itself switches the one page if there is no longer run.
    // Otherwise it switches the whole run by the anchor's state and ends it: a claimed anchor
    // releases all rows of the run.
    if (r == anchor) {
        if (shiftRows.size() <= 1) {
            selectCell(position, false);
            return;
        }
        QList<int> run = shiftRows;
        shiftRows.clear();
        selectByList(run, anchorPage->lockState == FaxData::Free);
        return;
    }
    if (r > anchor) {
        // A run that reached above the anchor turns downwards. With anchor 5 and run 3 to 5, a
        // click on row 8 first releases rows 3 and 4 and keeps row 5.
        const qsizetype p = shiftRows.indexOf(anchor);
        if (p > 0) {
            QList<int> above = shiftRows.mid(0, p);
            shiftRows.remove(0, p);
            selectByList(above, false);
        }
        const int last = shiftRows.isEmpty() ? anchor : shiftRows.last();
        // With anchor 5 and no run, a click on row 8 claims rows 5 to 8. A following click on row
        // 6 takes the branch below and releases rows 7 and 8.
        if (r > last) {
            for (int row = shiftRows.isEmpty() ? anchor : last + 1; row <= r; ++row)
                shiftRows.append(row);
            // The whole run is handed over, but selectByList() asks the server for its free pages
            // only.
            QList<int> run = shiftRows;
            selectByList(run, true);
        } else if (r < last) {
            QList<int> below;
            while (!shiftRows.isEmpty() && shiftRows.last() > r)
                below.prepend(shiftRows.takeLast());
            selectByList(below, false);
        }
        return;
    }
    // Upwards from the anchor.
    QList<int> collected;
    // The clicked row lies inside the run, so the run gets shorter: with anchor 5 and run 2 to 5,
    // a click on row 4 collects rows 2 and 3 for release.
    const qsizetype p = shiftRows.indexOf(r);
    if (p > 0) {
        collected = shiftRows.mid(0, p);
        shiftRows.remove(0, p);
    }
    if (!shiftRows.isEmpty()) {
        // Rows below the anchor leave the run as well. With anchor 5 and run 5 to 7, a click on
        // row 3 collects rows 6 and 7 and keeps row 5.
        const qsizetype at = shiftRows.indexOf(anchor);
        const qsizetype from = at < 0 ? 0 : at + 1;
        collected += shiftRows.mid(from);
        shiftRows.remove(from, shiftRows.size() - from);
    }
    selectByList(collected, false);
    // Extends the run upwards from its top: run 5 alone and a click on row 3 add rows 4 and 3.
    // With no run, the anchor itself is the first row added. When the click shortened the run, the
    // loop adds nothing.
    const int first = shiftRows.isEmpty() ? anchor : shiftRows.first() - 1;
    for (int row = first; row >= r; --row)
        shiftRows.prepend(row);
    QList<int> run = shiftRows;
    selectByList(run, true);
}

// ---- sorting ------------------------------------------------------------------------

void FaxTable::slotSortByColumn(int column)
{
    // The run holds row numbers, and after a sort those stand for other pages.
    shiftRows.clear();
    if (rowCount() < 2)
        return;
    // A click on the sorted column turns the order round; a click on
    // another column keeps the direction.
    const bool descending = sortAscending != (column != sortColumn);
    // From ascending order, the same column gives descending and another column ascending. From
    // descending order, the same column gives ascending and another column descending.
    const Qt::SortOrder order = descending ? Qt::DescendingOrder : Qt::AscendingOrder;
    const bool shift = QApplication::keyboardModifiers() & Qt::ShiftModifier;
    if (shift && column != sortColumn) {
        // With Shift, the clicked column orders the rows that are equal in the main column.
        // sortColumn stays, so the header arrow remains on the main column.
        tableModel->sort(sortColumn, column, order);
    } else {
        tableModel->sort(column, order);
        sortColumn = column;
    }
    sortAscending = order == Qt::AscendingOrder;
    horizontalHeader()->setSortIndicator(sortColumn, order);
    horizontalHeader()->setSortIndicatorShown(true);
}

void FaxTable::sortFax(bool ascending)
{
    if (rowCount() < 2)
        return;
    sortColumn = FaxDataList::ColName;
    // Set to the opposite on purpose, because slotSortByColumn() turns the order of the sorted
    // column round. Asked for ascending, the flag goes in as false and comes out as true.
    sortAscending = !ascending;
    slotSortByColumn(FaxDataList::ColName);
}

// ---- the current cell ---------------------------------------------------------------

void FaxTable::slotAboutToChange(int row, int column)
{
    setCurrentCell(row, column);
    // Any move made through AboutToChange ends the Shift run, since the run belongs to its anchor
    // row.
    shiftRows.clear();
}

bool FaxTable::setCurrentCell(int row, int column)
{
    // A row or column outside the list gives an invalid index, which leaves the table with no
    // current cell.
    const QModelIndex index = tableModel->index(row, column);
    setCurrentIndex(index);
    if (index.isValid())
        scrollTo(index);
    return true;
}

int FaxTable::currentRow() const
{
    const QModelIndex index = currentIndex();
    return index.isValid() ? index.row() : -1;
}

int FaxTable::currentColumn() const
{
    const QModelIndex index = currentIndex();
    return index.isValid() ? index.column() : -1;
}

int FaxTable::rowCount() const
{
    return dataList ? dataList->numRows() : 0;
}

int FaxTable::columnCount() const
{
    return dataList ? dataList->numCols() : 0;
}

FaxData *FaxTable::getRecord(int row) const
{
    return tableModel ? tableModel->getRecord(row) : nullptr;
}

QString FaxTable::text(int row, int column) const
{
    return dataList ? dataList->cell(row, column) : QString();
}

QString FaxTable::columnHeader(int column) const
{
    return tableModel->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
}

int FaxTable::firstVisibleColumn() const
{
    for (int c = 0; c < columnCount(); ++c) {
        if (!isColumnHidden(c))
            return c;
    }
    return -1;
}

void FaxTable::resizeColumnsToContents()
{
    QTableView::resizeColumnsToContents();
    // The loop relies on ColName to ColVisit being consecutive column numbers; their widths get
    // some room beyond the text.
    for (int c = FaxDataList::ColName; c <= FaxDataList::ColVisit; ++c)
        setColumnWidth(c, columnWidth(c) + 20);
}

void FaxTable::resizeRowsToContents()
{
    // Fitting every row of a very long list costs more than it gives.
    if (rowCount() > 20000)
        return;
    QTableView::resizeRowsToContents();
}

bool FaxTable::reqFaxLockList(QList<FaxData *> *pages)
{
    return dataList->reqFaxLockList(pages);
}

// Passes straight to the list, with no change to selectedCount or lockState here, unlike
// release(). FaxSelect calls it for pages it then forgets through clear().
bool FaxTable::reqFaxUnlockList(QList<FaxData *> *pages)
{
    return dataList->reqFaxUnlockList(pages);
}

// ---- keyboard moves -----------------------------------------------------------------

bool FaxTable::selectNextRow(bool keepColumn)
{
    // Without a current cell this is -1 and the search starts at row 0. With keepColumn the column
    // is then -1 too, so the move fails; the Enter and arrow keys need a current cell.
    const int current = currentRow();
    int row = current + 1;
    while (row < rowCount() && isRowHidden(row))
        ++row;
    if (row >= rowCount())
        return false;
    const int column = keepColumn ? currentColumn() : firstVisibleColumn();
    if (column < 0)
        return false;
    emit AboutToChange(row, column);
    // The connected slot has already run, so this tells whether the cell really moved.
    return currentRow() == row;
}

bool FaxTable::selectPrevRow(bool keepColumn)
{
    const int current = currentRow();
    if (current < 0)
        return false;
    int row = current - 1;
    while (row >= 0 && isRowHidden(row))
        --row;
    if (row < 0)
        return false;
    const int column = keepColumn ? currentColumn() : firstVisibleColumn();
    if (column < 0)
        return false;
    emit AboutToChange(row, column);
    return currentRow() == row;
}

bool FaxTable::selectNextCell()
{
    const int row = currentRow();
    if (row < 0)
        return false;
    int column = currentColumn() + 1;
    while (column < columnCount() && isColumnHidden(column))
        ++column;
    if (column >= columnCount())
        return false;
    emit AboutToChange(row, column);
    return true;
}

bool FaxTable::selectPrevCell()
{
    const int row = currentRow();
    if (row < 0)
        return false;
    int column = currentColumn() - 1;
    while (column >= 0 && isColumnHidden(column))
        --column;
    if (column < 0)
        return false;
    emit AboutToChange(row, column);
    return true;
}

// ---- mouse and keys -----------------------------------------------------------------

bool FaxTable::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != this && watched != viewport())
        return QTableView::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove: {
        auto *me = static_cast<QMouseEvent *>(event);
        QPoint position = me->position().toPoint();
        // Events of the table itself are measured from its own corner, headers included, while
        // indexAt() expects viewport coordinates.
        if (watched == this)
            position = viewport()->mapFrom(this, position);
        const bool shift = (QApplication::keyboardModifiers() | me->modifiers()) & Qt::ShiftModifier;
        if (event->type() == QEvent::MouseButtonPress) {
            if (shift)
                shiftSelectCell(position);
            else
                selectCell(position, false);
            // The press is used up here, so QTableView does not select or move by itself and the
            // current cell changes through AboutToChange.
            return true;
        }
        if (event->type() == QEvent::MouseButtonDblClick) {
            if (rowCount() == 0 || !indexAt(position).isValid())
                return false;
            // The first press has already handled the Shift-click; handling the second one would
            // switch the pages back.
            if (shift)
                return true;
            selectCell(position, true);
            return false;
        }
        // No drag selection.
        return me->buttons() != Qt::NoButton;
    }
    case QEvent::KeyPress: {
        auto *ke = static_cast<QKeyEvent *>(event);
        switch (ke->key()) {
        case Qt::Key_Space:
            // A held key would otherwise claim and release the page over and over, with a server
            // request each time.
            if (!ke->isAutoRepeat())
                selectByPage();
            return false;
        case Qt::Key_Bar:
            // The field separator of the server's lines has no place here.
            QApplication::beep();
            return true;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            if (ke->modifiers() & Qt::ShiftModifier)
                selectPrevRow(true);
            else
                selectNextRow(true);
            return true;
        case Qt::Key_Up:
            selectPrevRow(true);
            // Used up even when no row is left to move to, so the view's own key handling does not
            // move the cell in its place.
            return true;
        case Qt::Key_Down:
            selectNextRow(true);
            return true;
        case Qt::Key_Left:
            // Key repeats are swallowed, so holding the key moves one cell and not across the
            // whole row.
            if (!ke->isAutoRepeat())
                selectPrevCell();
            return true;
        case Qt::Key_Right:
            if (!ke->isAutoRepeat())
                selectNextCell();
            return true;
        default:
            return false;
        }
    }
    default:
        return false;
    }
}
