/*
 * Fetches the list of new pages from the server, keeps it in order, and claims pages or gives them
 * back. A request goes out through the study's connection and waitFor() runs a local loop; the
 * reply comes back through event(), which fills or marks the rows and then emits RequestProcessed
 * to end that loop with a status. The waiting id, the current operation, the pending lock list and
 * the sort direction are shared between the two sides, so they are set before the loop starts. A
 * study with a live connection is needed before a request can be sent.
 */
#include "fax/FaxDataList.h"

#include "fax/FaxTree.h"
#include "login/EdcUserPerm.h"
#include "model/Study.h"
#include "net/DB.h"
#include "net/DBEvent.h"
#include "net/VXeventLoop.h"
#include "widgets/MesgForm.h"

#include <QApplication>
#include <QTextStream>

#include <algorithm>

namespace {

// The lock-and-fetch operation and the release, as the connection numbers
// them.
constexpr int OpUnlock = 1;
constexpr int OpLockAndFetch = 5;

// The position of the first entry whose name is not below the name, in a
// list kept in ascending image-name order.
qsizetype lowerBound(const QList<FaxData *> &list, const QString &raster)
{
    // The search narrows the half-open range from lo to hi. For "C" in A, C, E it tests index 1,
    // moves hi to 1, tests index 0, moves lo to 1 and answers 1.
    qsizetype lo = 0;
    qsizetype hi = list.size();
    while (lo < hi) {
        const qsizetype mid = (lo + hi) / 2;
        if (list.at(mid)->getRaster() < raster)
            lo = mid + 1;
        else
            hi = mid;
    }
    // An empty list gives 0 and a name above every entry gives the list's size, so a caller must
    // check the position before reading it.
    return lo;
}

} // namespace

FaxData::FaxData(
    const QString &raster, const QString &patient, const QString &visit, const QString &plate, const QString &raster4)
    : raster(raster)
    , patient(patient)
    , visit(visit)
    , plate(plate)
    , raster4(raster4)
{ }

// buildFaxLockList() finds granted pages by binary search on this order; a list filled in another
// way could miss pages that were granted. A null list or page is ignored.
void insertAsc(QList<FaxData *> *list, FaxData *page)
{
    if (!list || !page)
        return;
    list->insert(lowerBound(*list, page->getRaster()), page);
}

FaxDataList::FaxDataList()
    : QObject(nullptr)
{
    // The order follows the Column values, and numCols() counts these headers, so a new column
    // needs its header at the matching place.
    headers << tr(" ") << tr("Fax Name") << tr("ID") << tr("Visit") << tr("Plate") << tr("YYYY Fax");
    eventLoop = new VXeventLoop(this);
    connect(this, &FaxDataList::RequestError, this, &FaxDataList::slotRequestError);
    // This connection is what ends a wait: without the signal from event(), waitFor() would not
    // return on a reply.
    connect(this, &FaxDataList::RequestProcessed, eventLoop, &VXeventLoop::slotQuit);
}

FaxDataList::~FaxDataList()
{
    clear();
}

void FaxDataList::setStudy(Study *s)
{
    study = s;
    // A null study changes just the pointer; startYear and the loop's connection keep their
    // values, and connectionReady() then turns requests away.
    if (s) {
        startYear = s->getStartYear();
        eventLoop->setDB(s->getDB());
    }
}

bool FaxDataList::connectionReady() const
{
    // The study is held by a QPointer, so a study deleted elsewhere reads as null and counts as
    // not connected.
    DB *db = study ? study->getDB() : nullptr;
    return db && db->connected;
}

// ---- requests ---------------------------------------------------------------------

int FaxDataList::waitFor(quint16 id, int op)
{
    // The request is already sent by now, since its id is the argument. The id and the flag must
    // be set before the loop runs, because event() compares against them.
    waitingId = id;
    answered = false;
    const int status = eventLoop->exec(QEventLoop::ExcludeUserInputEvents, true);
    // A wait that ended without its own reply (a reply of another kind, a
    // lost connection) leaves the request's id behind: its late reply must
    // neither end a later wait nor change the list.
    if (!answered)
        staleRequests.insert(id, op);
    return status;
}

bool FaxDataList::reqFaxList(const QString &plates, const QString &visits, bool ascendingOrder)
{
    // Set before sending, because addInOrder() places the rows of the reply by this direction.
    ascending = ascendingOrder;
    if (!connectionReady())
        return true;
    // The server is always asked oldest first; the list keeps its own order
    // while it reads the reply.
    const int status
        = waitFor(study->getDB()->newRecords(this, QString(), plates, visits, true, false, 65535, true, false), -1);
    // 404 counts as an empty result: event() reports no error for it. The operation -1 matches
    // neither constant, so a late list reply is simply dropped.
    return status == 200 || status == 404;
}

// One name per line, each ended by CR LF; a null or empty list gives an empty body.
QByteArray FaxDataList::rasterBody(const QList<FaxData *> *pages)
{
    QString text;
    if (pages) {
        for (const FaxData *page : *pages)
            text += page->getRaster() + QStringLiteral("\r\n");
    }
    return text.toUtf8();
}

bool FaxDataList::reqFaxLockList(QList<FaxData *> *pages)
{
    // Granted pages are taken out of this very list while the wait runs, so it must stay alive
    // until the call returns and be sorted as insertAsc() leaves it.
    pendingLock = pages;
    operation = OpLockAndFetch;
    if (!connectionReady())
        return false;
    const int status
        = waitFor(study->getDB()->newRecordOperation(this, rasterBody(pages), OpLockAndFetch), OpLockAndFetch);
    // The caller's list is read only while its own request waits.
    pendingLock = nullptr;
    // A 200 does not mean that each page was granted; the caller has to look at what is left in
    // its list.
    return status == 200;
}

bool FaxDataList::reqFaxUnlockList(QList<FaxData *> *pages)
{
    // With this value event() does not read the reply as lock lines. Neither lockState nor
    // lockLine is changed here, so resetting them is up to the caller.
    operation = OpUnlock;
    if (!connectionReady())
        return false;
    return waitFor(study->getDB()->newRecordOperation(this, rasterBody(pages), OpUnlock), OpUnlock) == 200;
}

// ---- rows and cells ---------------------------------------------------------------

FaxData *FaxDataList::getRecord(int row) const
{
    // The list still owns the page returned, and the pointer is dead after clear().
    return row >= 0 && row < rows.size() ? rows.at(row) : nullptr;
}

QString FaxDataList::getHeader(int column) const
{
    return column >= 0 && column < headers.size() ? headers.at(column) : QString();
}

QString FaxDataList::cellOf(const FaxData *page, int column)
{
    switch (column) {
    case ColLock:
        // The state goes out as digits so that compNumber() can sort the column.
        return QString::number(page->lockState);
    case ColName:
        return page->getRaster();
    case ColId:
        return page->getPatient();
    case ColVisit:
        return page->getVisit();
    case ColPlate:
        return page->getPlate();
    case ColName4:
        return page->getRaster4();
    default:
        return QString();
    }
}

QString FaxDataList::cell(int row, int column) const
{
    const FaxData *page = getRecord(row);
    return page ? cellOf(page, column) : QString();
}

void FaxDataList::swapRecord(int row, int row2)
{
    if (row < 0 || row2 < 0 || row >= rows.size() || row2 >= rows.size())
        return;
    // The order is not checked afterwards, yet addInOrder() relies on rows that are sorted by
    // their key.
    rows.swapItemsAt(row, row2);
}

int FaxDataList::addInOrder(FaxData *page)
{
    if (!page)
        return -1;
    // The rows must already be sorted by this key in the current direction. Adding 30 to 10, 20,
    // 40 tests 20, then 40, which becomes the candidate at index 2. In descending 40, 20, 10 it
    // tests 20, the candidate at 1, then 40, and inserts at 1.
    const QString key = page->getRaster4();
    int lo = 0;
    int hi = int(rows.size()) - 1;
    int candidate = -1;
    while (lo <= hi) {
        const int mid = (lo + hi) / 2;
        const QString rowKey = rows.at(mid)->getRaster4();
        if (rowKey < key) {
            if (ascending) {
                lo = mid + 1;
            } else {
                candidate = mid;
                hi = mid - 1;
            }
        } else if (key < rowKey) {
            if (ascending) {
                candidate = mid;
                hi = mid - 1;
            } else {
                lo = mid + 1;
            }
        } else {
            // The same page twice: the first one read stays.
            return -1;
        }
    }
    // No candidate means that no row belongs after the page, so it goes to the end, which is 0 in
    // an empty list.
    const int at = candidate < 0 ? int(rows.size()) : candidate;
    rows.insert(at, page);
    return at;
}

void FaxDataList::clear()
{
    qDeleteAll(rows);
    rows.clear();
}

// ---- comparing and sorting --------------------------------------------------------

int FaxDataList::compString(const QString &a, const QString &b)
{
    const int c = QString::compare(a, b, Qt::CaseSensitive);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

int FaxDataList::compNumber(const QString &a, const QString &b)
{
    // An empty cell comes before every number.
    if (a.isEmpty() || b.isEmpty()) {
        if (!a.isEmpty())
            return 1;
        return b.isEmpty() ? 0 : -1;
    }
    // Values compare as numbers, so 9 comes before 10. Text that is not a number converts to 0 and
    // ties with "0".
    const qint64 x = a.toLongLong();
    const qint64 y = b.toLongLong();
    return x > y ? 1 : (x < y ? -1 : 0);
}

int FaxDataList::compareCells(const QString &cellText, int column, const QString &value) const
{
    // Descending order swaps the operands, so a negative result means "goes first" in either
    // direction: descending, "5" against "3" becomes compNumber("3", "5"), which is -1.
    switch (column) {
    case ColLock:
    case ColId:
    case ColVisit:
    case ColPlate:
        return ascending ? compNumber(cellText, value) : compNumber(value, cellText);
    case ColName:
    case ColName4:
        return ascending ? compString(cellText, value) : compString(value, cellText);
    default:
        return 0;
    }
}

int FaxDataList::compare(int row, int column, const QString &value) const
{
    // The sign depends on the current direction, and a row out of range compares as an empty cell.
    return compareCells(cell(row, column), column, value);
}

int FaxDataList::compare(int row, int column, const QString &value, int column2, const QString &value2) const
{
    const int c = compare(row, column, value);
    return c != 0 ? c : compare(row, column2, value2);
}

int FaxDataList::compare(int row, int row2, int column) const
{
    return compare(row, column, cell(row2, column));
}

int FaxDataList::compare(int row, int row2, int column, int column2) const
{
    return compare(row, column, cell(row2, column), column2, cell(row2, column2));
}

int FaxDataList::comparePages(const FaxData *a, const FaxData *b, int key, int key2) const
{
    const int c = compareCells(cellOf(a, key), key, cellOf(b, key));
    if (c != 0 || key2 < 0)
        return c;
    return compareCells(cellOf(a, key2), key2, cellOf(b, key2));
}

void FaxDataList::sortAny(int key, int first, int last)
{
    // The -1 tells comparePages() that there is no second key.
    sortAny(key, -1, first, last);
}

void FaxDataList::sortAny(int key, int key2, int first, int last)
{
    // Both ends are inclusive and clamped: with 5 rows, -3 to 9 becomes 0 to 4. Rows that tie may
    // change places, as std::sort is not stable.
    first = std::max(first, 0);
    last = std::min(last, int(rows.size()) - 1);
    if (first >= last)
        return;
    // The comparison already carries the order; a library sort keeps the
    // depth bounded on lists of any size.
    std::sort(rows.begin() + first, rows.begin() + last + 1,
        [this, key, key2](const FaxData *a, const FaxData *b) { return comparePages(a, b, key, key2) < 0; });
}

void FaxDataList::sort(int column, Qt::SortOrder order)
{
    if (rows.size() < 2 || column < 0 || column >= numCols())
        return;
    // The direction outlives the sort: compare() and addInOrder() use it too. After sorting by
    // another column the rows no longer suit addInOrder(). A call turned away above leaves the
    // direction as it was.
    ascending = order == Qt::AscendingOrder;
    // The fax name sorts by its four-digit-year key.
    if (column == ColName)
        column = ColName4;
    sortAny(column, 0, int(rows.size()) - 1);
}

void FaxDataList::sort(int column, int column2, Qt::SortOrder order)
{
    if (rows.size() < 2 || column < 0 || column >= numCols() || column2 < 0 || column2 >= numCols())
        return;
    ascending = order == Qt::AscendingOrder;
    if (column == ColName)
        column = ColName4;
    if (column2 == ColName)
        column2 = ColName4;
    sortAny(column, column2, 0, int(rows.size()) - 1);
}

// ---- replies ----------------------------------------------------------------------

void FaxDataList::buildFaxList(QTextStream &reply)
{
    reply.setEncoding(QStringConverter::Utf8);
    EdcUserPerm *perms = study ? study->getUserPerm() : nullptr;
    QString line;
    while (reply.readLineInto(&line)) {
        // Four bars make five fields, enough to reach the plate at index 4. Visit and patient, at
        // 5 and 6, may be missing and then come out empty.
        if (line.count(QLatin1Char('|')) < 4)
            continue;
        const QStringList f = line.split(QLatin1Char('|'));
        const QString raster = f.value(2);
        const QString plate = f.value(4);
        const int plateNum = plate.toInt();
        // Without permissions nothing is listed. A plate that is not a number converts to 0 and is
        // dropped by the test for below 1.
        if (!perms || raster.isEmpty() || plateNum < 1 || !perms->isPlateVisible(unsigned(plateNum)))
            continue;
        auto *page = new FaxData(raster, f.value(6), f.value(5), plate, FaxTree::name4(raster, startYear));
        // On -1 the list has not taken the page, so it must be deleted here or it would leak.
        if (addInOrder(page) < 0)
            delete page;
    }
}

void FaxDataList::buildFaxLockList(QTextStream &reply)
{
    if (!pendingLock)
        return;
    reply.setEncoding(QStringConverter::Utf8);
    QString line;
    while (reply.readLineInto(&line)) {
        const QString raster = line.section(QLatin1Char('|'), 2, 2);
        const qsizetype at = lowerBound(*pendingLock, raster);
        if (at >= pendingLock->size() || pendingLock->at(at)->getRaster() != raster)
            continue;
        // Just the pointer leaves the caller's list; the page itself is not deleted. Taking it out
        // keeps the rest sorted for the next line of the reply.
        FaxData *page = pendingLock->takeAt(at);
        page->lockLine = line;
        page->lockState = FaxData::Selected;
    }
}

bool FaxDataList::event(QEvent *e)
{
    if (e->type() != DBEvent::EventType)
        return QObject::event(e);
    auto *reply = static_cast<DBEvent *>(e);
    const int status = reply->status;
    const QString kind = reply->contentType;
    // The id is taken out whatever the status, because take() stands first in the condition. Left
    // behind, it would swallow the reply of a later request given the same 16-bit number.
    if (staleRequests.contains(reply->requestId)) {
        // Pages a late lock-and-fetch granted nobody waits for: they go back.
        if (staleRequests.take(reply->requestId) == OpLockAndFetch && status == 200
            && kind == QLatin1String("vessaro/newrecordop"))
            releaseLate(reply->bodyBytes());
        return true;
    }
    if (reply->requestId == waitingId)
        answered = true;
    QString error;
    int result = status;
    const QByteArray bytes = reply->bodyBytes();
    QTextStream stream(bytes);
    if (kind.isEmpty() && status != 200) {
        if (status != 404)
            error = reply->message + QStringLiteral(" (error code: %1)").arg(status);
    } else if (kind == QLatin1String("vessaro/newrecords")) {
        if (status == 200)
            buildFaxList(stream);
        else if (status != 404)
            error = reply->message;
    } else if (kind == QLatin1String("vessaro/newrecordop")) {
        if (status == 200) {
            // The reply kind is the same for claiming and for giving back, so the stored operation
            // decides whether there are lines to read.
            if (operation == OpLockAndFetch)
                buildFaxLockList(stream);
        } else {
            // Unlike the list request, a 404 is an error here.
            error = reply->message;
        }
    } else {
        // A reply of a kind the list never asks for would leave the wait
        // open until the user gives up: it ends the wait as a failure.
        result = status != 200 && status != 404 ? status : 500;
        // A 200 or 404 of the wrong kind becomes 500, since reqFaxList() would take either as
        // success, while a 503 stays 503. The server's message is not used with a 200, where it
        // would not describe a failure.
        error = reply->message.isEmpty() || status == 200 ? tr("Unexpected reply from the server") : reply->message;
    }
    // The loop is told to end first, but the error box then runs inside this handler, so waitFor()
    // returns after the user has closed it.
    emit RequestProcessed(result);
    if (!error.isEmpty())
        emit RequestError(error);
    return true;
}

void FaxDataList::releaseLate(const QByteArray &reply)
{
    DB *db = study ? study->getDB() : nullptr;
    if (!db || !db->connected)
        return;
    QString body;
    for (const QString &line : QString::fromUtf8(reply).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const QString raster = line.section(QLatin1Char('|'), 2, 2);
        if (!raster.isEmpty())
            body += raster + QStringLiteral("\r\n");
    }
    // The member operation is left alone, so that a request waiting at this moment still has its
    // reply read correctly.
    if (!body.isEmpty())
        db->newRecordOperation(releaseSink(db), body.toUtf8(), OpUnlock);
}

QObject *FaxDataList::releaseSink(DB *db)
{
    // The answer goes to a quiet receiver that the connection keeps.
    QObject *sink = db->findChild<QObject *>(QStringLiteral("ostFaxReleaseSink"), Qt::FindDirectChildrenOnly);
    if (!sink) {
        // The connection is the parent, so one receiver per connection is made, found again by
        // name, and deleted with it. Using this list instead would bring the answer into event().
        sink = new QObject(db);
        sink->setObjectName(QStringLiteral("ostFaxReleaseSink"));
    }
    return sink;
}

void FaxDataList::slotRequestError(const QString &text)
{
    if (text.isEmpty())
        return;
    MesgForm box(QApplication::activeWindow());
    box.setWindowTitle(tr("Ostrella - Error"));
    box.setIcon(QMessageBox::Critical);
    // Server text may hold characters such as < or &; escaped, they are shown and not read as
    // markup.
    box.setMesg(text.toHtmlEscaped(), true);
    box.setMinimumSize(box.sizeHint());
    box.exec();
}
