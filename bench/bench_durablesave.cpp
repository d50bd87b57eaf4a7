// A stream of 500 putrecord saves, one after another on one bare TLS
// connection, each answered only once the store has synced its commit to
// disk. The yardstick does the same durable work bare, in the same run: for
// each save a bare heartbeat round trip (a connection of its own), then the
// save's record line appended to a log file in the server's data folder (the
// same disk) and synced with fdatasync, as the store syncs its write-ahead
// log once a commit. Saves and yardstick rounds take turns, so that the
// disk's mood (other programs flushing beside us) falls on both alike; the
// saves go in five rounds of 100, and each side's best round and its median
// round are set against the other's. The ratio is the store's cost over the
// least a durable server must pay.

#include "BenchSummary.h"

#include "BenchServer.h"

#include <QFile>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>

#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr int saves = 500;
// The saves of a round: five rounds of 100.
constexpr int perRound = 100;
const QString login = QStringLiteral("monitor");
const QString password = QStringLiteral("Monitor254!");

using bench::bareRound;
using Clock = std::chrono::steady_clock;

void BM_DurablePutRecord(benchmark::State &state)
{
    bench::BareConnection c;
    bench::BareConnection beats;
    if (!bench::openBare(state, c, login, password, 254) || !bench::openBare(state, beats, login, password))
        return;
    // The yardstick's log, made (and its folder synced) before the clock
    // starts, as the store's log is there before the first save.
    const QByteArray logPath = QFile::encodeName(bench::server()->dataDir() + QStringLiteral("/bench-durable.log"));
    const int log = ::open(logPath.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_APPEND | O_CLOEXEC, 0600);
    if (log < 0 || ::fsync(log) != 0) {
        state.SkipWithError("the yardstick's log could not be made");
        return;
    }
    const QByteArray beat = "GET /DEdid?cmd=heartbeat HTTP/1.1\r\n" + beats.host + "\r\n";
    // The save and its yardstick take turns save by save; the saves go in
    // rounds, and each side's best round and its median round are set
    // against the other's.
    RoundTimes saveTimes;
    RoundTimes bareTimes;
    double saveSeconds = 0;
    double bareSeconds = 0;
    double beatSeconds = 0;
    int saved = 0;
    // A failure ends the run: the benchmark's loop goes on after an error
    // is set, and a round cut short would count as a whole one.
    bool failed = false;
    for (auto _ : state) {
        double saveRound = 0;
        double yardRound = 0;
        for (int turn = 0; turn < perRound; ++turn) {
            const int i = saved++;
            // Fifty pages of patient 1001's vital signs, each saved ten times.
            const int visit = 100 + i % 50;
            const QByteArray body = QStringLiteral("d|1|1|0000/0000000|254|2|%1|1001|10/11/2026|%2|120|40|0|1|*|*|\r\n")
                                        .arg(visit)
                                        .arg(60 + i % 40)
                                        .toUtf8();
            const QByteArray request = "POST /DEdid?cmd=putrecord&id=1001&visit=" + QByteArray::number(visit)
                + "&plate=2 HTTP/1.1\r\n" + c.host + "Content-Length: " + QByteArray::number(body.size()) + "\r\n\r\n"
                + body;
            const auto t0 = Clock::now();
            int status = 0;
            if (!bareRound(c.socket, request, c.buffer, &status) || status != 200) {
                state.SkipWithError("a save was refused");
                failed = true;
                break;
            }
            const auto t1 = Clock::now();
            if (!bareRound(beats.socket, beat, beats.buffer)) {
                state.SkipWithError("reply missing");
                failed = true;
                break;
            }
            const auto t2 = Clock::now();
            if (::write(log, body.constData(), size_t(body.size())) != body.size() || ::fdatasync(log) != 0) {
                state.SkipWithError("the yardstick's log could not be synced");
                failed = true;
                break;
            }
            const auto t3 = Clock::now();
            saveRound += seconds(t0, t1);
            beatSeconds += seconds(t1, t2);
            yardRound += seconds(t1, t3);
        }
        if (failed)
            break;
        saveTimes.add(saveRound);
        bareTimes.add(yardRound);
        saveSeconds += saveRound;
        bareSeconds += yardRound;
    }
    ::close(log);
    ::unlink(logPath.constData());
    if (failed || saveSeconds <= 0 || bareSeconds <= 0) {
        benchSummary("durable putrecord", "-", "- (bare round trip and synced append)", 0, 1.5);
        return;
    }
    state.counters["us_per_save"] = saveSeconds * 1e6 / saved;
    state.counters["us_per_bare"] = bareSeconds * 1e6 / saved;
    state.counters["us_per_heartbeat"] = beatSeconds * 1e6 / saved;
    std::printf("durable save: %.1f us per putrecord (best round %.1f, median %.1f), bare round trip %.1f us plus "
                "synced append %.1f us (best round %.1f, median %.1f)\n",
        saveSeconds * 1e6 / saved, saveTimes.best() * 1e6 / perRound, saveTimes.median() * 1e6 / perRound,
        beatSeconds * 1e6 / saved, (bareSeconds - beatSeconds) * 1e6 / saved, bareTimes.best() * 1e6 / perRound,
        bareTimes.median() * 1e6 / perRound);
    benchSummaryRounds("durable putrecord", BenchFigure("%.1f us/save", saveTimes.best() * 1e6 / perRound).text,
        BenchFigure("%.1f us (round trip + synced append)", bareTimes.best() * 1e6 / perRound).text, saveTimes,
        bareTimes, 1.5);
}

} // namespace

BENCHMARK(BM_DurablePutRecord)->Iterations(saves / perRound)->Unit(benchmark::kMillisecond);
