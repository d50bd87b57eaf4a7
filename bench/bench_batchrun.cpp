// The batch edit-check runner against vxserver. The demo's adverse-event
// batch (one check assigning the start date from the visit page, one
// checking it against the enrolment page's date of birth and raising a query
// for half of them) run by runBatch over 2,000 adverse-event pages seeded
// into the server's data folder: each record locked, read, checked (with its
// two look-ups), saved, logged and unlocked. The yardstick, in the same run:
// what the batch must send for those records (one search for its keys, and
// for each record its lock, its getrecord, the two look-ups' getrecords, its
// putrecord and its unlock), sent by hand through DB as bare round trips,
// one after another; its putrecord gives each page back its blank start
// date, so that every pass of the batch has the same work to do. The two
// take turns pass by pass, two passes each a round; each side's requests
// are counted in the server's own log, and the row fails where either
// side's differ from the six a record and the one search. Records per
// second; target: the batch within 1.25 times the yardstick.
//
// Then the same batch as the study grows: 1,000 patients with an adverse
// event at 1, 10 and 100 visits (1,000, 10,000 and 100,000 records), each
// size seeded anew and run once, the smallest again between the larger
// ones. Targets: the time per record at each size within 1.2 times that at
// 1,000, and the process's peak memory during the run (VmHWM, reset before
// each run) rising by at most 32 MB from 1,000 to 100,000 records. The
// 100,000 records take about as many seconds as the server's saves do (some
// 7 minutes on a loaded 15-core machine).
#include "BenchSeed.h"
#include "BenchServer.h"
#include "BenchSummary.h"
#include "DemoSession.h"

#include "batch/BatchAction.h"
#include "batch/BatchKeys.h"
#include "batch/BatchList.h"
#include "batch/BatchLog.h"
#include "batch/DEdavor.h"
#include "editcheck/EcRuntime.h"
#include "editcheck/EcSchema.h"
#include "entry/EDC.h"
#include "login/EdcUserPerm.h"
#include "model/Study.h"

#include <benchmark/benchmark.h>

#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int records = 2000;
constexpr unsigned aePlate = 3;
const QString stamp = QStringLiteral("monitor 26/11/02 10:00:00");

struct Key
{
    quint64 id;
    unsigned visit;
};

// Patients of two sites, perSite at each, with an adverse event at each of
// the visits 1 to visits.
QList<Key> keys(quint64 perSite, unsigned visits)
{
    QList<Key> out;
    for (quint64 base : { 1101ull, 2101ull })
        for (quint64 i = 0; i < perSite; ++i)
            for (unsigned visit = 1; visit <= visits; ++visit)
                out.append({ base + i, visit });
    return out;
}

// 1,000 patients of two sites, an adverse event at visits 1 and 2 each.
QList<Key> keys()
{
    return keys(records / 4, 2);
}

// The adverse event without its start date; every other one is ongoing
// without a term.
QString aeLine(const Key &k, const QString &created, const QString &modified)
{
    const bool warned = (k.id + k.visit) % 2 == 0;
    return QStringLiteral("d|1|1|0000/0000000|254|3|%1|%2|%3|1||%4|14:15|GLU|1|%5|%6|")
        .arg(k.visit)
        .arg(k.id)
        .arg(warned ? QString() : QStringLiteral("Headache"))
        .arg(warned ? 0 : 1)
        .arg(created, modified);
}

// The patients' enrolment and visit pages, which the checks look up (every
// other patient born after the events start), and their adverse events, in
// place of the demo's own adverse events. The file is written as it goes, so
// that the seed of a large study does not count in the run's memory.
bool seed(ost::VxServerProcess *server, const QList<Key> &all)
{
    // The demo's own records, as the server was first given them.
    static QByteArray demo;
    QFile f(server->dataDir() + QStringLiteral("/studies/254/records.txt"));
    if (demo.isEmpty()) {
        if (!f.open(QIODevice::ReadOnly))
            return false;
        demo = f.readAll();
        f.close();
    }
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    QTextStream out(&f);
    for (const QByteArray &line : demo.split('\n'))
        if (!line.isEmpty() && line.split('|').value(5) != "3")
            out << line << '\n';
    const QString s = stamp;
    for (const Key &k : all) {
        if (k.visit == 1)
            out << "d|1|1|0000/0000000|254|1|0|" << k.id << "|ABC|" << (k.id % 2 ? "12/03/1970" : "20/11/2026")
                << "|2|1|09:30|1|" << s << '|' << s << "|\n";
        // Days 5, 12, 19 and 26 of November, visit after visit.
        const unsigned day = (k.visit - 1) % 4 * 7 + 5;
        out << "d|2|1|0000/0000000|254|2|" << k.visit << '|' << k.id << '|'
            << QString::number(day).rightJustified(2, QLatin1Char('0')) << "/11/2026|72.5|128|35|0|2|" << s << '|' << s
            << "|\n";
        out << aeLine(k, stamp, stamp) << '\n';
    }
    out.flush();
    if (out.status() != QTextStream::Ok)
        return false;
    f.close();
    QFile::remove(server->dataDir() + QStringLiteral("/store.sqlite"));
    return server->restart();
}

// A session on the seeded study, its edit checks compiled, a runner and the
// demo's adverse-event batch; error says what failed.
struct BatchSetup
{
    DemoSession s;
    Study *study = nullptr;
    std::unique_ptr<DEdavor> runner;
    BatchList list;
    QTemporaryDir dir;
    Batch *batch = nullptr;
    QString error;

    explicit BatchSetup(ost::VxServerProcess *server)
    {
        if (!s.openStudy(server->port(), QStringLiteral("monitor"), QStringLiteral("Monitor254!"))) {
            error = QStringLiteral("no session");
            return;
        }
        study = s.study.get();
        buildECschema(study);
        if (compile_edcec(study->editChecks, nullptr) != 0) {
            error = QStringLiteral("the study's edit checks do not compile");
            return;
        }
        EDC::setBatchEditMode(true);
        runner = std::make_unique<DEdavor>(false);
        if (!runner->fromStudy(study)) {
            error = runner->getErrMesg();
            return;
        }
        QList<int> levels { 0 };
        levels += study->getUserPerm()->signOffLevels();
        list.setWriteLevels(levels);
        const QString ctl = dir.filePath(QStringLiteral("nightly.ctl"));
        if (QFile::copy(QStringLiteral(OST_DEMO_SEED "/studies/254/files/batchctl/nightly.ctl"), ctl)
            && list.read(ctl, {}, dir.path(), false))
            batch = list.getBatch(QStringLiteral("ae_defaults"));
        if (!batch)
            error = QStringLiteral("the demo's control file cannot be read");
    }
    bool ready() const { return error.isEmpty(); }

    // The changes the last run's log file holds.
    qsizetype logged() const
    {
        if (!batch->action || !batch->action->log)
            return 0;
        QFile written(batch->action->log->file);
        return written.open(QIODevice::ReadOnly) ? written.readAll().count("<D fr=") : 0;
    }
    // The size of the last run's log file in kB.
    double logKb() const
    {
        return batch->action && batch->action->log ? QFileInfo(batch->action->log->file).size() / 1024.0 : 0;
    }
};

// Seeds the keys' pages and readies a session on them; null, with the
// benchmark skipped, when either fails.
std::unique_ptr<BatchSetup> seededSetup(benchmark::State &state, ost::VxServerProcess *server, const QList<Key> &all)
{
    if (!seed(server, all)) {
        state.SkipWithError("the records could not be seeded");
        return nullptr;
    }
    auto setup = std::make_unique<BatchSetup>(server);
    if (!setup->ready()) {
        state.SkipWithError(qPrintable(setup->error));
        return nullptr;
    }
    return setup;
}

// What the batch must send for its records: one search for its keys, and
// for each record its lock, its getrecord, the two look-ups' getrecords (the
// visit page and the enrolment page), its putrecord and its unlock: six a
// record.
QMap<QByteArray, int> partsRequests(qsizetype n)
{
    return { { "taskbyfields", 1 }, { "lock", int(n) }, { "getrecord", int(3 * n) }, { "putrecord", int(n) },
        { "unlock", int(n) } };
}

// The yardstick: what the batch must send for its records, sent by hand
// through DB as bare round trips, one after another: the search for the
// keys, then for each record its lock, its getrecord, the two look-ups'
// getrecords, its putrecord and its unlock. The putrecord carries the page
// back with its blank start date, so that every pass of the batch has the
// same work to do. Answers how many came back 200 (a search that finds
// nothing would answer 404).
int yardstick(DB &db, const QList<Key> &all)
{
    bench::Waiter w;
    int ok = 0;
    // One request and its reply.
    const auto round = [&w, &ok](const auto &send) {
        const int before = w.replies;
        send();
        w.waitFor(before + 1);
        ok += w.lastStatus == 200 ? 1 : 0;
    };
    const QByteArray search = batchKeysBody(QString(), QString(), QString::number(aePlate), QString(),
        QStringLiteral("1,2,3"), QString(), QString(), QString());
    round([&] { db.getRecordsByFields(&w, search); });
    for (const Key &k : all) {
        const QString blank = aeLine(k, QStringLiteral("*"), QStringLiteral("*")) + QStringLiteral("\r\n");
        round([&] { db.lock(&w, k.id, k.visit, aePlate); });
        round([&] { db.getRecord(&w, k.id, aePlate, k.visit); });
        round([&] { db.getRecord(&w, k.id, 2u, k.visit); });
        round([&] { db.getRecord(&w, k.id, 1u, 0u); });
        round([&] { db.putRecord(&w, k.id, aePlate, k.visit, blank, PageCopy()); });
        round([&] { db.unlock(&w, k.id, k.visit, aePlate); });
    }
    return ok;
}

void BM_BatchRun(benchmark::State &state)
{
    ost::VxServerProcess *server = bench::server();
    if (!server) {
        state.SkipWithError("vxserver did not start");
        return;
    }
    const QList<Key> all = keys();
    const std::unique_ptr<BatchSetup> made = seededSetup(state, server, all);
    if (!made)
        return;
    BatchSetup &setup = *made;
    DemoSession &s = setup.s;
    Study *study = setup.study;
    DEdavor &runner = *setup.runner;
    BatchList &list = setup.list;
    Batch *batch = setup.batch;
    // Each round is two passes of each side, taking turns (batch, yardstick,
    // batch, yardstick): the yardstick's saves give the pages back as the
    // batch found them, and a burst of load falls on both sides. Each side's
    // time a round is its two passes'.
    constexpr int passes = 2;
    const QMap<QByteArray, int> parts = partsRequests(all.size());
    RoundTimes runTimes;
    RoundTimes bareTimes;
    int processed = 0;
    int bareOk = 0;
    qsizetype bareSent = 0;
    qsizetype taskKeys = 0;
    qsizetype changed = 0;
    qsizetype logged = 0;
    QByteArray mismatch;
    QMap<QByteArray, int> runSent;
    QMap<QByteArray, int> bareCounted;
    for (auto _ : state) {
        double run = 0;
        double bare = 0;
        for (int pass = 0; pass < passes; ++pass) {
            BatchLog log;
            log.setQcProbMap(&study->qcProbMap);
            server->clearLog();
            const auto t0 = Clock::now();
            processed += runner.runBatch(batch, &list, &log, true);
            const auto t1 = Clock::now();
            runSent = bench::commandCountsOnceLetGo(*server);
            changed = runner.getTaskKeyList()->size() - taskKeys;
            taskKeys += changed;
            logged = setup.logged();

            server->clearLog();
            const auto t2 = Clock::now();
            bareOk += yardstick(*s.db, all);
            const auto t3 = Clock::now();
            bareCounted = bench::commandCounts(*server);
            for (const int n : std::as_const(bareCounted))
                bareSent += n;
            run += seconds(t0, t1);
            bare += seconds(t2, t3);
            // Each side's requests, as the server counted them, are the six a
            // record and the one search: a request more or less on either
            // side and the two no longer do the same work.
            if (mismatch.isEmpty() && runSent != parts)
                mismatch = "the batch sent " + bench::countsText(runSent) + " where its records need "
                    + bench::countsText(parts);
            if (mismatch.isEmpty() && bareCounted != parts)
                mismatch = "the yardstick sent " + bench::countsText(bareCounted) + " where the records need "
                    + bench::countsText(parts);
        }
        runTimes.add(run);
        bareTimes.add(bare);
    }
    EDC::setBatchEditMode(false);
    const double total = double(records) * passes;
    state.counters["batch_records_per_s"] = total / runTimes.best();
    state.counters["bare_records_per_s"] = total / bareTimes.best();
    const QByteArray sample = server->storedPage("id=1101&visit=1&plate=3");
    std::printf("runBatch %.0f records/s, median %.0f (%d processed; last pass: %lld records changed, %lld changes "
                "logged; requests: %s), bare round trips %.0f records/s, median %.0f (%d of %lld answered 200); "
                "stored: %s",
        total / runTimes.best(), total / runTimes.median(), processed, (long long)changed, (long long)logged,
        bench::countsText(runSent).constData(), total / bareTimes.best(), total / bareTimes.median(), bareOk,
        (long long)bareSent, sample.constData());
    const BenchFigure figure("%.0f records/s", total / runTimes.best());
    const BenchFigure yard("%.0f records/s (their round trips)", total / bareTimes.best());
    if (!mismatch.isEmpty())
        benchSummaryMismatch("batch records checked", figure.text, yard.text, 1.25, mismatch.constData());
    else
        benchSummaryRounds("batch records checked", figure.text, yard.text, runTimes, bareTimes, 1.25);
}

void BM_BatchGrowth(benchmark::State &state)
{
    ost::VxServerProcess *server = bench::server();
    if (!server) {
        state.SkipWithError("vxserver did not start");
        return;
    }
    constexpr int sizes = 3;
    const unsigned visits[sizes] = { 1, 10, 100 };
    // The sizes take turns with the smallest (1,000, 10,000, 1,000, 100,000,
    // 1,000), so that a drift of the disk's sync time over the run, which
    // every save waits for, falls on the smallest as on the larger sizes.
    const int order[] = { 0, 1, 0, 2, 0 };
    double elapsed[sizes] = {};
    double counted[sizes] = {};
    double perRecord[sizes] = {};
    long peak[sizes] = {};
    for (auto _ : state) {
        for (const int i : order) {
            const QList<Key> all = keys(500, visits[i]);
            const std::unique_ptr<BatchSetup> made = seededSetup(state, server, all);
            if (!made)
                return;
            BatchSetup &setup = *made;
            BatchLog log;
            log.setQcProbMap(&setup.study->qcProbMap);
            bench::resetPeak();
            const auto t0 = Clock::now();
            const int processed = setup.runner->runBatch(setup.batch, &setup.list, &log, true);
            const auto t1 = Clock::now();
            // The smallest size's peak is that of its first run, before a
            // larger study has grown the heap.
            if (peak[i] == 0)
                peak[i] = bench::peakKb();
            EDC::setBatchEditMode(false);
            elapsed[i] += seconds(t0, t1);
            counted[i] += double(all.size());
            perRecord[i] = elapsed[i] / counted[i];
            const QByteArray last
                = server->storedPage(QByteArray("id=2600&visit=") + QByteArray::number(visits[i]) + "&plate=3");
            std::printf("%lld records: %d processed, %lld changes logged (a log of %.0f kB), %.0f records/s, peak %ld "
                        "kB; stored: %s",
                (long long)all.size(), processed, (long long)setup.logged(), setup.logKb(),
                double(all.size()) / seconds(t0, t1), bench::peakKb(), last.constData());
            std::fflush(stdout);
        }
    }
    for (int i = 1; i < sizes; ++i) {
        const QByteArray name = "batch run time per record, " + QByteArray::number(visits[i] * 1000) + " records";
        benchSummary(name.constData(), BenchFigure("%.2f ms a record", perRecord[i] * 1e3).text,
            BenchFigure("%.2f ms a record at 1,000", perRecord[0] * 1e3).text, perRecord[i] / perRecord[0], 1.2);
    }
    // A ratio of the peaks would say nothing: the row shows the growth
    // against the 32 MB it may reach.
    const double growthMb = double(peak[sizes - 1] - peak[0]) / 1024.0;
    benchSummary("batch run peak memory, 1,000 to 100,000 records", BenchFigure("%+.1f MB", growthMb).text,
        "32 MB allowed", growthMb > 0 ? growthMb / 32.0 : 0.01, 1.0);
}

} // namespace

// Nine rounds: the batch does more of a record's work in the client than its
// round trips do, so a round on a busy processor slows it more than them;
// with five rounds, one or two such rounds set the best or the median.
BENCHMARK(BM_BatchRun)->Unit(benchmark::kMillisecond)->Iterations(9);
BENCHMARK(BM_BatchGrowth)->Unit(benchmark::kSecond)->Iterations(1);
