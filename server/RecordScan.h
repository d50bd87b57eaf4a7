#pragma once

#include "HttpMessage.h"
#include "SearchCriteria.h"
#include "Store.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <functional>
#include <memory>

// A pass over a study's pages for a reply (a search, a count, a listing),
// read from the store a batch at a time by the keys asked and made a slice
// of time at a time, so that the other connections are served between the
// slices. Each batch is read by its own statement, begun after the last
// page the one before returned, together with the batch's query and reason
// lines (or their grouped counts) in one read each: the pass holds a batch,
// never a copy of the store. A page is seen as it stands when its batch is
// read; a save to a page the pass has gone by is not seen, and no keys are
// read twice (a page moved while the pass goes on may be seen at both its
// keys, or at neither).
//
// The steps carry what they read (the rights, the criteria) with them: the
// session may change or end while the pass goes on. The passes of one login
// run a few at a time; a further one waits for its turn, and every pass
// under way shares one short round of time with the others.
class RecordScan : public ReplyWork
{
public:
    enum class Meta { None, Lines, Counts };
    // What the pass reads: the keys of its pages, whether the lost markers
    // follow the records, and how each page's queries and reasons come.
    struct Reads
    {
        Store::ScanKeys keys;
        bool lostMarkers = false;
        Meta queries = Meta::None;
        Meta reasons = Meta::None;
    };
    // One page the pass reaches: its record line (or lost marker), and its
    // queries and reasons as the pass asked for them, in key order.
    struct Page
    {
        Store::Row row;
        bool lost = false;
        QStringList queries;
        QStringList reasons;
        QList<Store::MetaCount> queryCounts;
        QList<Store::MetaCount> reasonCounts;
    };
    using PageStep = std::function<void(const Page &)>;
    using Finish = std::function<void(HttpReply &)>;

    // login bounds the passes run at once for that login on this store.
    RecordScan(Store &store, unsigned study, Reads reads, const QString &login, PageStep page, Finish finish);
    ~RecordScan() override;
    RecordScan(const RecordScan &) = delete;
    RecordScan &operator=(const RecordScan &) = delete;

    bool step(HttpReply &reply) override;
    bool resumes(QObject *context, std::function<void()> resume) override;
    qint64 bodySoFar() const override { return body ? body->size() : 0; }
    void pauses() override { release(); }
    // The answer the steps build as they go, when it is what the reply's
    // body becomes.
    void measure(std::shared_ptr<const QByteArray> built) { body = std::move(built); }

    // Field n of a line (from 0) as the lines are split everywhere, empty
    // past its last field: a pass that reads a field or two of each page
    // makes no list of them.
    static QStringView field(const QString &line, int n)
    {
        qsizetype from = 0;
        for (; n > 0 && from < line.size(); --n) {
            const qsizetype bar = line.indexOf(QLatin1Char('|'), from);
            from = bar < 0 ? line.size() : bar + 1;
        }
        if (n > 0 || from >= line.size())
            return QStringView();
        const qsizetype bar = line.indexOf(QLatin1Char('|'), from);
        return QStringView(line).sliced(from, (bar < 0 ? line.size() : bar) - from);
    }

    // The keys a pass reads: the pids the criterion holds (null for every
    // pid) within the sites' spans (null for every site), and the one plate
    // the plates criterion names, when it names one alone. The spans may
    // hold more than is asked (the steps test every page as before); never
    // less.
    using Spans = QList<QPair<quint64, quint64>>;
    static Store::ScanKeys keysFor(
        const RangeCriterion *pids, const Spans *sitePids = nullptr, const RangeCriterion *plates = nullptr);

    // The rows the passes have read from the store (pages, lost markers,
    // query and reason lines or counts) since the count was last taken:
    // what a pass costs is what it reads.
    static qint64 takeRowsRead();

    // The time the passes under way share before the others have their
    // turn, the least slice one pass is given, and the passes a login runs
    // at once.
    static constexpr qint64 roundUs = 4000;
    static constexpr qint64 leastSliceUs = 500;
    static constexpr int mostPerLogin = 4;
    // The pages and bytes of lines a batch holds at most.
    static constexpr int batchRows = 1024;
    static constexpr qsizetype batchBytes = 1024 * 1024;

private:
    bool admit();
    void release();
    bool fetch();

    Store &store;
    unsigned study;
    Reads reads;
    QString login;
    PageStep pageStep;
    Finish finishStep;
    std::shared_ptr<const QByteArray> body;
    bool admitted = false;
    // The pass waits for its turn among the login's passes.
    bool waitingTurn = false;

    Store::Table table = Store::Table::Records;
    Store::ScanPlace place;
    QList<Store::Row> batch;
    qsizetype next = 0;
    QList<Store::Row> queryLines;
    QList<Store::Row> reasonLines;
    QList<Store::MetaCount> queryCounts;
    QList<Store::MetaCount> reasonCounts;
    qsizetype nextQuery = 0;
    qsizetype nextReason = 0;
    qsizetype nextQueryCount = 0;
    qsizetype nextReasonCount = 0;
};
