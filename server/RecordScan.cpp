#include "RecordScan.h"

#include <QElapsedTimer>
#include <QHash>
#include <QPair>
#include <QPointer>
#include <QTimer>

#include <limits>
#include <utility>

namespace {

// The passes under way: per store and login, and in all. The server runs
// on one thread.
struct Running
{
    QHash<QPair<const Store *, QString>, int> perLogin;
    int all = 0;
    // The passes that wait for their turn, woken as one of the login's ends.
    QHash<QPair<const Store *, QString>, QList<QPair<QPointer<QObject>, std::function<void()>>>> waiting;
};

Running &running()
{
    static Running r;
    return r;
}

qint64 &rowsRead()
{
    static qint64 n = 0;
    return n;
}

// The store's key order: pids as the signed numbers it keeps them as.
bool before(const RecordKeys &a, const RecordKeys &b)
{
    if (a.pid != b.pid)
        return qint64(a.pid) < qint64(b.pid);
    if (a.visit != b.visit)
        return a.visit < b.visit;
    return a.plate < b.plate;
}

// The lines (or counts) of the page at the keys, taken from a batch's,
// which are in key order as the pages are.
template <typename Item, typename Out> void takeFor(const RecordKeys &k, QList<Item> &items, qsizetype &at, Out &&out)
{
    while (at < items.size() && before(items.at(at).keys, k))
        ++at;
    while (at < items.size() && items.at(at).keys == k)
        out(std::move(items[at++]));
}

} // namespace

qint64 RecordScan::takeRowsRead()
{
    return std::exchange(rowsRead(), 0);
}

Store::ScanKeys RecordScan::keysFor(const RangeCriterion *pids, const Spans *sitePids, const RangeCriterion *plates)
{
    Store::ScanKeys keys;
    const bool allPids = !pids || pids->coversAll();
    keys.allPids = allPids && !sitePids;
    if (!keys.allPids) {
        if (allPids) {
            keys.pids = *sitePids;
        } else if (!sitePids) {
            keys.pids = pids->spans();
        } else {
            // Both lists are sorted and apart: one walk finds their overlaps.
            const Spans &a = pids->spans();
            const Spans &b = *sitePids;
            for (qsizetype i = 0, j = 0; i < a.size() && j < b.size();) {
                const quint64 lo = qMax(a.at(i).first, b.at(j).first);
                const quint64 hi = qMin(a.at(i).second, b.at(j).second);
                if (lo <= hi)
                    keys.pids.append({ lo, hi });
                if (a.at(i).second < b.at(j).second)
                    ++i;
                else
                    ++j;
            }
        }
    }
    if (plates && !plates->coversAll() && plates->spans().size() == 1
        && plates->spans().first().first == plates->spans().first().second)
        keys.plate = qint64(qMin<quint64>(plates->spans().first().first, quint64(std::numeric_limits<qint64>::max())));
    return keys;
}

RecordScan::RecordScan(Store &store, unsigned study, Reads reads, const QString &login, PageStep page, Finish finish)
    : store(store)
    , study(study)
    , reads(std::move(reads))
    , login(login)
    , pageStep(std::move(page))
    , finishStep(std::move(finish))
{ }

RecordScan::~RecordScan()
{
    release();
}

bool RecordScan::admit()
{
    if (admitted)
        return true;
    Running &r = running();
    int &mine = r.perLogin[qMakePair(&store, login)];
    if (mine >= mostPerLogin)
        return false;
    ++mine;
    ++r.all;
    admitted = true;
    return true;
}

void RecordScan::release()
{
    if (!admitted)
        return;
    admitted = false;
    Running &r = running();
    const auto key = qMakePair(&store, login);
    if (--r.perLogin[key] <= 0)
        r.perLogin.remove(key);
    --r.all;
    for (const auto &w : r.waiting.take(key))
        if (w.first)
            QTimer::singleShot(0, w.first.data(), w.second);
}

// A pass that waits for its turn is stepped again once one of the login's
// passes ends, never polled meanwhile.
bool RecordScan::resumes(QObject *context, std::function<void()> resume)
{
    if (!waitingTurn)
        return false;
    running().waiting[qMakePair(&store, login)].append({ QPointer<QObject>(context), std::move(resume) });
    return true;
}

// The next batch and its queries and reasons; false when the pass has read
// every page.
bool RecordScan::fetch()
{
    batch.clear();
    next = 0;
    while (batch.isEmpty()) {
        if (place.done) {
            if (table == Store::Table::LostMarkers || !reads.lostMarkers)
                return false;
            table = Store::Table::LostMarkers;
            place = Store::ScanPlace();
        }
        batch = store.nextRows(table, study, reads.keys, place, batchRows, batchBytes);
        rowsRead() += batch.size();
        // A read of empty spans alone gives the clock back to step().
        if (batch.isEmpty() && !place.done)
            return true;
    }
    queryLines.clear();
    reasonLines.clear();
    queryCounts.clear();
    reasonCounts.clear();
    nextQuery = nextReason = nextQueryCount = nextReasonCount = 0;
    if (table != Store::Table::Records)
        return true;
    // A batch is of one span: its pages lie between its first and last keys.
    const RecordKeys &first = batch.first().keys;
    const RecordKeys &last = batch.last().keys;
    const Store::KeyPoint from { qint64(first.pid), qint64(first.visit), qint64(first.plate) - 1 };
    const Store::KeyPoint to { qint64(last.pid), qint64(last.visit), qint64(last.plate) };
    const qint64 plate = reads.keys.plate;
    if (reads.queries == Meta::Lines)
        queryLines = store.metaLines(Store::Meta::Queries, study, from, to, plate);
    else if (reads.queries == Meta::Counts)
        queryCounts = store.metaCounts(Store::Meta::Queries, study, from, to, plate);
    if (reads.reasons == Meta::Lines)
        reasonLines = store.metaLines(Store::Meta::Reasons, study, from, to, plate);
    else if (reads.reasons == Meta::Counts)
        reasonCounts = store.metaCounts(Store::Meta::Reasons, study, from, to, plate);
    rowsRead() += queryLines.size() + reasonLines.size() + queryCounts.size() + reasonCounts.size();
    return true;
}

bool RecordScan::step(HttpReply &reply)
{
    waitingTurn = !admit();
    if (waitingTurn)
        return false;
    QElapsedTimer slice;
    slice.start();
    const qint64 sliceNs = qMax(leastSliceUs, roundUs / qMax(1, running().all)) * 1000;
    for (;;) {
        if (next >= batch.size() && !fetch())
            break;
        while (next < batch.size()) {
            Page page;
            page.row = std::move(batch[next++]);
            page.lost = table == Store::Table::LostMarkers;
            const RecordKeys &k = page.row.keys;
            takeFor(k, queryLines, nextQuery, [&](Store::Row &&r) { page.queries.append(std::move(r.line)); });
            takeFor(k, reasonLines, nextReason, [&](Store::Row &&r) { page.reasons.append(std::move(r.line)); });
            takeFor(k, queryCounts, nextQueryCount, [&](Store::MetaCount &&c) { page.queryCounts.append(c); });
            takeFor(k, reasonCounts, nextReasonCount, [&](Store::MetaCount &&c) { page.reasonCounts.append(c); });
            pageStep(page);
            if (slice.nsecsElapsed() >= sliceNs || (stepBodyBound > 0 && bodySoFar() >= stepBodyBound))
                return false;
        }
        if (slice.nsecsElapsed() >= sliceNs)
            return false;
    }
    batch.clear();
    release();
    finishStep(reply);
    return true;
}
