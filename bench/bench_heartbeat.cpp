// 10,000 heartbeats in a row through the connection, against the same number
// of request-and-reply rounds written by hand on a bare QSslSocket, both
// against the stand-in server on loopback in the same run, the two taking
// turns 1,000 at a time. The connection should stay within twice the bare
// socket's time per request, in its best round and in its median one.

#include "BenchSummary.h"

#include "BenchServer.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <memory>

namespace {

constexpr int rounds = 10000;
// The heartbeats of one pass of a side: the two take turns pass by pass.
constexpr int perPass = 1000;
constexpr int passes = 2;
const QString login = QStringLiteral("monitor");
const QString password = QStringLiteral("Monitor254!");

using bench::server;
using bench::Waiter;

// The connection and the bare socket take turns pass by pass, two passes
// of each a round, which goes first changing from pass to pass, so that a
// burst of load on a shared machine falls on both; each side's time a round
// is its two passes'.
void BM_Heartbeat(benchmark::State &state)
{
    ost::VxServerProcess *s = server();
    if (!s) {
        state.SkipWithError("vxserver is not available");
        return;
    }
    DB db;
    Waiter w;
    db.setServer(&w, QStringLiteral("localhost:%1").arg(s->port()));
    db.login(&w, login, password, QStringLiteral("bench"), 3, QStringLiteral("2016.0.1"));
    w.waitFor(2);
    if (w.lastStatus != 200) {
        state.SkipWithError("sign-in failed");
        return;
    }
    bench::BareConnection bare;
    if (!bench::openBare(state, bare, login, password))
        return;
    const auto connection = [&db, &w]() {
        const auto t0 = std::chrono::steady_clock::now();
        for (int i = 0; i < perPass; ++i) {
            db.enqueue(&w, QStringLiteral("/DEdid?cmd=heartbeat"));
            w.waitFor(w.replies + 1);
        }
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    };
    RoundTimes connectionTimes;
    RoundTimes bareTimes;
    int pass = 0;
    for (auto _ : state) {
        double ours = 0;
        double plain = 0;
        for (int turn = 0; turn < passes; ++turn) {
            double beats = -1;
            takeTurns(
                pass++, [&] { ours += connection(); }, [&] { beats = bare.heartbeats(perPass); });
            if (beats < 0) {
                state.SkipWithError("reply missing");
                benchSummary("heartbeat", "-", "- (bare socket)", 0, 2);
                return;
            }
            plain += beats;
        }
        connectionTimes.add(ours);
        bareTimes.add(plain);
    }
    const double perRound = double(perPass) * passes;
    state.counters["us_per_request"] = connectionTimes.best() * 1e6 / perRound;
    state.counters["us_per_bare_request"] = bareTimes.best() * 1e6 / perRound;
    std::printf("heartbeat: connection %.1f us, median %.1f, bare socket %.1f us, median %.1f per request (limit 2)\n",
        connectionTimes.best() * 1e6 / perRound, connectionTimes.median() * 1e6 / perRound,
        bareTimes.best() * 1e6 / perRound, bareTimes.median() * 1e6 / perRound);
    benchSummaryRounds("heartbeat", BenchFigure("%.1f us/request", connectionTimes.best() * 1e6 / perRound).text,
        BenchFigure("%.1f us/request (bare socket)", bareTimes.best() * 1e6 / perRound).text, connectionTimes,
        bareTimes, 2);
}

} // namespace

// Five rounds of two passes of 1,000 on each side: 10,000 heartbeats each.
BENCHMARK(BM_Heartbeat)->Iterations(rounds / (perPass * passes))->Unit(benchmark::kMillisecond);
