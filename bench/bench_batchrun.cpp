// The batch edit-check runner against vxserver. The demo's adverse-event
// batch (one check assigning the start date from the visit page, one
// checking it against the enrolment page's date of birth and raising a query
// for half of them) run by runBatch over 2,000 adverse-event pages seeded
// into the server's data folder: each record locked, read, checked (with its
// two look-ups), saved, logged and unlocked. The
// yardstick, in the same run: the bare lock, getrecord, putrecord and unlock
// round trips of the same records through DB, one after another; its
// putrecord gives each page back its blank start date, so that every pass of
// the batch has the same work to do. Records per second; target: the batch
// within 2 times the yardstick.
#include "BenchServer.h"
#include "BenchSummary.h"
#include "DemoSession.h"

#include "batch/BatchAction.h"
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
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>

namespace {

using Clock = std::chrono::steady_clock;

double seconds(Clock::time_point a, Clock::time_point b)
{
    return std::chrono::duration<double>(b - a).count();
}

constexpr int records = 2000;
constexpr unsigned aePlate = 3;
const QString stamp = QStringLiteral("monitor 26/11/02 10:00:00");

struct Key
{
    quint64 id;
    unsigned visit;
};

// 1,000 patients of two sites, an adverse event at visits 1 and 2 each.
QList<Key> keys()
{
    QList<Key> out;
    for (quint64 base : { 1101ull, 2101ull })
        for (quint64 i = 0; i < records / 4; ++i)
            for (unsigned visit = 1; visit <= 2; ++visit)
                out.append({ base + i, visit });
    return out;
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
// place of the demo's own adverse events.
bool seed(ost::VxServerProcess *server)
{
    QFile f(server->dataDir() + QStringLiteral("/studies/254/records.txt"));
    if (!f.open(QIODevice::ReadOnly))
        return false;
    QByteArray kept;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (!line.isEmpty() && line.split('|').value(5) != "3")
            kept += line + '\n';
    f.close();
    QList<quint64> seen;
    for (const Key &k : keys()) {
        const QByteArray s = stamp.toUtf8();
        if (k.visit == 1)
            kept += "d|1|1|0000/0000000|254|1|0|" + QByteArray::number(k.id) + "|ABC|"
                + (k.id % 2 ? "12/03/1970" : "20/11/2026") + "|2|1|09:30|1|" + s + '|' + s + "|\n";
        kept += "d|2|1|0000/0000000|254|2|" + QByteArray::number(k.visit) + '|' + QByteArray::number(k.id) + '|'
            + QByteArray::number(k.visit * 7 - 2).rightJustified(2, '0') + "/11/2026|72.5|128|35|0|2|" + s + '|' + s
            + "|\n";
        kept += aeLine(k, stamp, stamp).toUtf8() + '\n';
    }
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(kept) != kept.size())
        return false;
    f.close();
    QFile::remove(server->dataDir() + QStringLiteral("/store.sqlite"));
    return server->restart();
}

void BM_BatchRun(benchmark::State &state)
{
    ost::VxServerProcess *server = bench::server();
    if (!server) {
        state.SkipWithError("vxserver did not start");
        return;
    }
    if (!seed(server)) {
        state.SkipWithError("the records could not be seeded");
        return;
    }
    DemoSession s;
    if (!s.openStudy(server->port(), QStringLiteral("monitor"), QStringLiteral("Monitor254!"))) {
        state.SkipWithError("no session");
        return;
    }
    Study *study = s.study.get();
    buildECschema(study);
    if (compile_edcec(study->editChecks, nullptr) != 0) {
        state.SkipWithError("the study's edit checks do not compile");
        return;
    }
    EDC::setBatchEditMode(true);
    DEdavor runner(false);
    if (!runner.fromStudy(study)) {
        state.SkipWithError(qPrintable(runner.getErrMesg()));
        return;
    }
    BatchList list;
    QList<int> levels { 0 };
    levels += study->getUserPerm()->signOffLevels();
    list.setWriteLevels(levels);
    QTemporaryDir dir;
    const QString ctl = dir.filePath(QStringLiteral("nightly.ctl"));
    Batch *batch = nullptr;
    if (QFile::copy(QStringLiteral(OST_DEMO_SEED "/studies/254/files/batchctl/nightly.ctl"), ctl)
        && list.read(ctl, {}, dir.path(), false))
        batch = list.getBatch(QStringLiteral("ae_defaults"));
    if (!batch) {
        state.SkipWithError("the demo's control file cannot be read");
        return;
    }

    const QList<Key> all = keys();
    // Each pass times both sides back to back; the quickest pass of each
    // side is the figure, so a burst of load on a shared machine in one pass
    // does not decide the ratio.
    double runTime = 0;
    double bareTime = 0;
    int processed = 0;
    int bareOk = 0;
    qsizetype taskKeys = 0;
    qsizetype changed = 0;
    qsizetype logged = 0;
    for (auto _ : state) {
        // The yardstick first: it leaves every start date blank again.
        bench::Waiter w;
        const auto t0 = Clock::now();
        for (const Key &k : all) {
            const int before = w.replies;
            s.db->lock(&w, k.id, k.visit, aePlate);
            w.waitFor(before + 1);
            int ok = w.lastStatus == 200;
            s.db->getRecord(&w, k.id, aePlate, k.visit);
            w.waitFor(before + 2);
            ok += w.lastStatus == 200;
            s.db->putRecord(&w, k.id, aePlate, k.visit, aeLine(k, QStringLiteral("*"), QStringLiteral("*")) + "\r\n");
            w.waitFor(before + 3);
            ok += w.lastStatus == 200;
            s.db->unlock(&w, k.id, k.visit, aePlate);
            w.waitFor(before + 4);
            ok += w.lastStatus == 200;
            bareOk += ok == 4;
        }
        const auto t1 = Clock::now();

        BatchLog log;
        log.setQcProbMap(&study->qcProbMap);
        const auto t2 = Clock::now();
        processed += runner.runBatch(batch, &list, &log, true);
        const auto t3 = Clock::now();
        changed = runner.getTaskKeyList()->size() - taskKeys;
        taskKeys += changed;
        if (batch->action && batch->action->log) {
            QFile written(batch->action->log->file);
            if (written.open(QIODevice::ReadOnly))
                logged = written.readAll().count("<D fr=");
        }
        const double bare = seconds(t0, t1);
        const double run = seconds(t2, t3);
        bareTime = bareTime > 0 ? std::min(bareTime, bare) : bare;
        runTime = runTime > 0 ? std::min(runTime, run) : run;
    }
    EDC::setBatchEditMode(false);
    const double total = records;
    state.counters["batch_records_per_s"] = total / runTime;
    state.counters["bare_records_per_s"] = total / bareTime;
    const QByteArray sample = server->storedPage("id=1101&visit=1&plate=3");
    std::printf(
        "runBatch %.0f records/s (%d processed; last pass: %lld records changed, %lld changes logged), bare round "
        "trips %.0f records/s (%d of %.0f answered 200 four times); stored: %s",
        total / runTime, processed, (long long)changed, (long long)logged, total / bareTime, bareOk, total,
        sample.constData());
    benchSummary("batch records checked", BenchFigure("%.0f records/s", total / runTime).text,
        BenchFigure("%.0f records/s (round trips)", total / bareTime).text, runTime / bareTime, 2.0);
}

} // namespace

BENCHMARK(BM_BatchRun)->Unit(benchmark::kMillisecond)->Iterations(3);
