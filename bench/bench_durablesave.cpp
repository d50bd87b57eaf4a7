// A stream of 500 putrecord saves, one after another on one bare TLS
// connection, each answered only once the store has synced its commit to
// disk, against the same number of bare heartbeat round trips (a connection
// of their own) in the same run. The difference per request is what a
// durable commit costs the stand-in server on this machine's disk; the ratio
// is printed with no target (the disk, not our code, sets it).

#include "BenchSummary.h"

#include "BenchServer.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>

namespace {

constexpr int rounds = 500;
const QString login = QStringLiteral("monitor");
const QString password = QStringLiteral("Monitor254!");

using bench::bareRound;

double saveSeconds = 0;
double bareSeconds = 0;

void BM_DurablePutRecord(benchmark::State &state)
{
    bench::BareConnection c;
    if (!bench::openBare(state, c, login, password, 254))
        return;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        for (int i = 0; i < rounds; ++i) {
            // Fifty pages of patient 1001's vital signs, each saved ten times.
            const int visit = 100 + i % 50;
            const QByteArray body = QStringLiteral("d|1|1|0000/0000000|254|2|%1|1001|10/11/2026|%2|120|40|0|1|*|*|\r\n")
                                        .arg(visit)
                                        .arg(60 + i % 40)
                                        .toUtf8();
            const QByteArray request = "POST /DEdid?cmd=putrecord&id=1001&visit=" + QByteArray::number(visit)
                + "&plate=2 HTTP/1.1\r\n" + c.host + "Content-Length: " + QByteArray::number(body.size()) + "\r\n\r\n"
                + body;
            int status = 0;
            if (!bareRound(c.socket, request, c.buffer, &status) || status != 200) {
                state.SkipWithError("a save was refused");
                return;
            }
        }
        saveSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    }
    state.counters["us_per_save"] = saveSeconds * 1e6 / rounds;
}

void BM_BareRoundTrip(benchmark::State &state)
{
    bench::measureBareHeartbeats(state, rounds, login, password, bareSeconds);
}

void BM_Ratio(benchmark::State &state)
{
    for (auto _ : state) { }
    if (bareSeconds <= 0 || saveSeconds <= 0) {
        state.SkipWithError("no timings");
        return;
    }
    const double ratio = saveSeconds / bareSeconds;
    state.counters["save_over_bare"] = ratio;
    std::printf("durable save: %.1f us per putrecord, bare round trip %.1f us, ratio %.2f\n",
        saveSeconds * 1e6 / rounds, bareSeconds * 1e6 / rounds, ratio);
    benchSummary("durable putrecord", BenchFigure("%.1f us/save", saveSeconds * 1e6 / rounds).text,
        BenchFigure("%.1f us/request (bare round trip)", bareSeconds * 1e6 / rounds).text, ratio, 0);
}

} // namespace

BENCHMARK(BM_DurablePutRecord)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareRoundTrip)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Ratio)->Iterations(1);
