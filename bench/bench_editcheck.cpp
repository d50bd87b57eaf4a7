// An edit check that runs close to the 1,000,000-node limit: a loop of
// arithmetic, comparisons, string building and function calls. Reports the
// interpreter's nodes per second and, when lua5.4 is installed, the ratio of
// its time to the same loop in Lua. Target: at most Lua's time.

#include "BenchSummary.h"

#include "editcheck/EcCompile.h"
#include "editcheck/EcHooks.h"
#include "editcheck/EcInterp.h"
#include "editcheck/EcTree.h"
#include "editcheck/StreamEncoder.h"

#include <benchmark/benchmark.h>

#include <QByteArray>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>

#include <sched.h>

namespace {

const char kProgram[] = "number total;\n"
                        "number sq(number x) { return x * x; }\n"
                        "edit bench(number n) {\n"
                        "  number i, acc; string t;\n"
                        "  i = 0; acc = 0; t = \"\";\n"
                        "  while (i < n) {\n"
                        "    acc = acc + sq(i) % 7;\n"
                        "    if (acc > 1000) acc = acc - 1000;\n"
                        "    t = t + \"x\";\n"
                        "    if (vxlength(t) > 20) t = \"\";\n"
                        "    i = i + 1;\n"
                        "  }\n"
                        "  total = acc;\n"
                        "}\n";

const char kLua[] = "local function sq(x) return x * x end\n"
                    "local n, reps = tonumber(arg[1]), tonumber(arg[2])\n"
                    "local best, runs = math.huge, 0\n"
                    "for r = 1, reps do\n"
                    "  local t0 = os.clock()\n"
                    "  local i, acc, t = 0, 0, ''\n"
                    "  while i < n do\n"
                    "    acc = acc + sq(i) % 7\n"
                    "    if acc > 1000 then acc = acc - 1000 end\n"
                    "    t = t .. 'x'\n"
                    "    if #t > 20 then t = '' end\n"
                    "    i = i + 1\n"
                    "  end\n"
                    "  best = math.min(best, os.clock() - t0)\n"
                    "  runs = runs + 1\n"
                    "end\n"
                    "print(best, runs)\n";

void quiet(bool, const char *) { }
int quietMessage(int, const char *)
{
    return 0;
}

int rounds = 0;
int nodesPerRun = 0;

// The runs of each side at each of the comparison's turns: the interpreter
// and Lua keep the best of as many runs each.
constexpr int runsAtTurn = 20;
constexpr int turns = 5;

void prepare()
{
    if (rounds)
        return;
    ec_hooks.compileMessage = quiet;
    ec_hooks.message = quietMessage;
    syminit();
    QByteArray stream = StreamEncoder::encode(kProgram, "bench.ec");
    compile_obj(stream.constData(), int(stream.size()));
    interp("bench(1)");
    int one = insn_count;
    interp("bench(2)");
    int per = insn_count - one;
    rounds = (1000000 - (one - per)) / per;
    interp(QByteArray("bench(" + QByteArray::number(rounds) + ")").constData());
    nodesPerRun = insn_count;
}

double secondsPerRun = 0;

// Processor time, as Lua's os.clock measures it.
double cpuSeconds()
{
    timespec ts;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

void BM_EditCheckNearLimit(benchmark::State &state)
{
    prepare();
    const QByteArray call = "bench(" + QByteArray::number(rounds) + ")";
    // The best run in processor time is kept for the comparison with Lua,
    // which keeps its best too: on a shared machine the mean mostly measures
    // the neighbours.
    long runs = 0;
    double best = 1e9;
    for (auto _ : state) {
        double t0 = cpuSeconds();
        int rc = interp(call.constData());
        benchmark::DoNotOptimize(rc);
        best = std::min(best, cpuSeconds() - t0);
        ++runs;
    }
    secondsPerRun = best;
    state.counters["nodes"] = nodesPerRun;
    state.counters["nodes_per_s"] = benchmark::Counter(double(nodesPerRun) * double(runs), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_EditCheckNearLimit)->Unit(benchmark::kMillisecond);

// Holds the calling thread, and the processes it starts, to the processor
// it is on, for its lifetime; where the system refuses, nothing changes.
class PinnedToOneProcessor
{
public:
    PinnedToOneProcessor()
    {
        const int cpu = sched_getcpu();
        if (cpu < 0 || sched_getaffinity(0, sizeof before, &before) != 0)
            return;
        cpu_set_t one;
        CPU_ZERO(&one);
        CPU_SET(cpu, &one);
        pinned = sched_setaffinity(0, sizeof one, &one) == 0;
    }
    ~PinnedToOneProcessor()
    {
        if (pinned)
            sched_setaffinity(0, sizeof before, &before);
    }
    PinnedToOneProcessor(const PinnedToOneProcessor &) = delete;
    PinnedToOneProcessor &operator=(const PinnedToOneProcessor &) = delete;

private:
    cpu_set_t before {};
    bool pinned = false;
};

// Runs last: the same loop under Lua, when it is installed.
void BM_LuaRatio(benchmark::State &state)
{
    const QString lua = QStandardPaths::findExecutable(QStringLiteral("lua5.4"));
    for (auto _ : state) {
        if (lua.isEmpty() || !secondsPerRun) {
            state.SkipWithError("lua5.4 not installed");
            // The row still shows, as not measured.
            benchSummary("edit-check near-limit loop", "-", "- (Lua 5.4)", 0, 1.0);
            break;
        }
        QTemporaryDir dir;
        const QString script = dir.filePath(QStringLiteral("bench.lua"));
        QFile f(script);
        f.open(QIODevice::WriteOnly);
        f.write(kLua);
        f.close();
        // Lua and the interpreter take turns, five of each, and each keeps its
        // best of as many runs: on a shared machine a load that comes and goes
        // then falls on both alike. Both run on the one processor this
        // thread is on (Lua inherits it): on a shared host one core can run
        // slower than another for seconds at a time, and the two sides
        // would otherwise be timed on different ones. The interpreter's
        // figure is its best of these turns alone.
        const PinnedToOneProcessor pinned;
        const QByteArray call = "bench(" + QByteArray::number(rounds) + ")";
        double luaSeconds = 0;
        int luaRuns = 0;
        int interpRuns = 0;
        secondsPerRun = 1e9;
        for (int turn = 0; turn < turns; ++turn) {
            QProcess p;
            p.start(lua, { script, QString::number(rounds), QString::number(runsAtTurn) });
            p.waitForFinished(60000);
            // "best runs": the best time, and the runs Lua made.
            const QList<QByteArray> answer = p.readAllStandardOutput().simplified().split(' ');
            const double l = answer.value(0).toDouble();
            luaRuns += answer.value(1).toInt();
            if (l > 0 && (luaSeconds <= 0 || l < luaSeconds))
                luaSeconds = l;
            for (int run = 0; run < runsAtTurn; ++run) {
                const double t0 = cpuSeconds();
                benchmark::DoNotOptimize(interp(call.constData()));
                secondsPerRun = std::min(secondsPerRun, cpuSeconds() - t0);
                ++interpRuns;
            }
        }
        std::printf("best of %d interpreter runs, best of %d Lua runs\n", interpRuns, luaRuns);
        if (luaSeconds > 0 && luaRuns != interpRuns) {
            benchSummaryMismatch("edit-check near-limit loop", BenchFigure("%.2f ms", secondsPerRun * 1000).text,
                BenchFigure("%.2f ms (Lua 5.4)", luaSeconds * 1000).text, 1.0,
                "the interpreter and Lua kept their best of different numbers of runs");
            break;
        }
        if (luaSeconds > 0) {
            state.counters["lua_ms"] = luaSeconds * 1000;
            state.counters["editcheck_ms"] = secondsPerRun * 1000;
            state.counters["ratio"] = secondsPerRun / luaSeconds;
            std::printf("edit check %.2f ms, Lua %.2f ms, ratio %.2f (target: at most 1.0)\n", secondsPerRun * 1000,
                luaSeconds * 1000, secondsPerRun / luaSeconds);
            benchSummary("edit-check near-limit loop", BenchFigure("%.2f ms", secondsPerRun * 1000).text,
                BenchFigure("%.2f ms (Lua 5.4)", luaSeconds * 1000).text, secondsPerRun / luaSeconds, 1.0);
        } else {
            benchSummary(
                "edit-check near-limit loop", BenchFigure("%.2f ms", secondsPerRun * 1000).text, "- (Lua 5.4)", 0, 1.0);
        }
    }
}
BENCHMARK(BM_LuaRatio)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
