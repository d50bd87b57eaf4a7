// 10,000 heartbeats in a row through the connection, against the same number
// of request-and-reply rounds written by hand on a bare QSslSocket, both
// against the stand-in server on loopback in the same run. The connection
// should stay within twice the bare socket's time per request; the last
// benchmark prints the ratio.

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
const QString login = QStringLiteral("monitor");
const QString password = QStringLiteral("Monitor254!");

using bench::server;
using bench::Waiter;

double connectionSeconds = 0;
double bareSeconds = 0;

void BM_ConnectionHeartbeat(benchmark::State &state)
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
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        for (int i = 0; i < rounds; ++i) {
            db.enqueue(&w, QStringLiteral("/DEdid?cmd=heartbeat"));
            w.waitFor(w.replies + 1);
        }
        connectionSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    }
    state.counters["us_per_request"] = connectionSeconds * 1e6 / rounds;
}

void BM_BareSocketHeartbeat(benchmark::State &state)
{
    bench::measureBareHeartbeats(state, rounds, login, password, bareSeconds);
}

void BM_Ratio(benchmark::State &state)
{
    for (auto _ : state) { }
    if (bareSeconds <= 0 || connectionSeconds <= 0) {
        state.SkipWithError("no timings");
        return;
    }
    const double ratio = connectionSeconds / bareSeconds;
    state.counters["connection_over_bare"] = ratio;
    std::printf("heartbeat: connection %.1f us, bare socket %.1f us per request, ratio %.2f (limit 2)\n",
        connectionSeconds * 1e6 / rounds, bareSeconds * 1e6 / rounds, ratio);
    benchSummary("heartbeat", BenchFigure("%.1f us/request", connectionSeconds * 1e6 / rounds).text,
        BenchFigure("%.1f us/request (bare socket)", bareSeconds * 1e6 / rounds).text, ratio, 2);
}

} // namespace

BENCHMARK(BM_ConnectionHeartbeat)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareSocketHeartbeat)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Ratio)->Iterations(1);
