// Reading and writing a large study setup (500 plates of 60 fields each)
// against the JSON library's own parse and dump of the same document, in the
// same run. The two ratios printed at the end are the setup reader's (and
// writer's) median time over the library's alone; the goal is at most 1.5.

#include "BenchSummary.h"

#include "model/Study.h"

#include <benchmark/benchmark.h>
#include <jansson.h>

#include <QByteArray>
#include <QIODevice>
#include <QString>
#include <QTextStream>

#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

namespace {

// Builds one JSON study text in memory and times four steps on it: the library's parse, the
// model's load, the library's dump and the model's save. Each step runs through timed(), which
// appends its seconds to g_times under a short name, and main() divides the medians once the
// benchmarks have run. The names "parse", "read", "dump" and "write" therefore have to match
// between the benchmarks and main(). The dump side works on what the model saved, parsed again, so
// dump and write deal with the same document.
constexpr int kPlates = 500;
constexpr int kFields = 60;
constexpr int kModules = 50;

// Indexed by f % 5, so the count has to stay five. The order matters too: generatedSetup() gives a
// code list to position 3, the choice style.
const char *const kStyles[] = { "SimpleNumber", "SimpleString", "SimpleDate", "SimpleChoice", "SimpleCheck" };

QByteArray generatedSetup()
{
    QByteArray out;
    out.reserve(40 << 20);
    out += R"({"study": {"version": "2014.0.0", "name": "Generated", "autoReason": "per field", "levels": [)";
    // The separator goes before each entry but the first, which leaves no trailing comma. One
    // operand has to be a QByteArray, since two plain literals cannot be joined with +.
    for (int l = 0; l < 8; ++l)
        out += (l ? "," : "") + QByteArray(R"({"level": )") + QByteArray::number(l) + R"(, "label": "L)"
            + QByteArray::number(l) + "\"}";
    out += R"(], "styles": [], "modules": [)";
    for (int m = 1; m <= kModules; ++m) {
        out += (m > 1 ? "," : "") + QByteArray(R"({"id": )") + QByteArray::number(m) + R"(, "name": "MOD)"
            + QByteArray::number(m) + R"(", "description": "Generated module", "fields": [)";
        for (int f = 0; f < kFields; ++f) {
            // Field ids stay unique across modules because kFields is below 1000: field 7 of
            // module 3 is 3007. The plates' fieldId below repeats the same formula, so change both
            // together.
            const int id = m * 1000 + f;
            const char *style = kStyles[f % 5];
            out += (f ? "," : "") + QByteArray(R"({"id": )") + QByteArray::number(id) + R"(, "name": "F)"
                + QByteArray::number(f) + R"(", "alias": "Field)" + QByteArray::number(f) + R"(", "styleName": ")"
                + style + R"(", "description": "Field number )" + QByteArray::number(f)
                + R"(", "prompt": "Enter the value", "required": "Required", "legal": "1-99", "store": 4,)"
                + R"( "lockedBitmap": "0", "inheritedBitmap": "0", "help": "Some help text")";
            if (f % 5 == 3)
                out += R"(, "codes": [{"number": 0, "label": ""}, {"number": 1, "label": "Yes"}, {"number": 2, "label": "No"}])";
            out += "}";
        }
        out += "]}";
    }
    out += R"(], "plates": [)";
    // Reference ids run on across plates, from 100000 to 129999 for 500 plates of 60 fields, clear
    // of the highest field id, 50059.
    int refId = 100000;
    for (int p = 1; p <= kPlates; ++p) {
        // Plates take the modules in turn: plate 50 places module 50, plate 51 module 1 again, so
        // each module is placed on ten plates.
        const int m = (p - 1) % kModules + 1;
        out += (p > 1 ? "," : "") + QByteArray(R"({"number": )") + QByteArray::number(p) + R"(, "description": "Plate )"
            + QByteArray::number(p) + R"(", "sequenceCoded": "First Data Field", "icr": "None", "termPlate": false,)"
            + R"( "help": "Plate help", "moduleRefs": [{"id": )" + QByteArray::number(p) + R"(, "moduleId": )"
            + QByteArray::number(m) + R"(, "instance": 1, "number": 1, "description": "Placed", "fieldRefs": [)";
        for (int f = 0; f < kFields; ++f) {
            // The boxes lie in six columns, 150 apart across and 60 down: field 7 gets x 250 and y
            // 160. At 120 by 30 they do not overlap.
            out += (f ? "," : "") + QByteArray(R"({"fieldId": )") + QByteArray::number(m * 1000 + f) + R"(, "id": )"
                + QByteArray::number(refId++) + R"(, "number": )" + QByteArray::number(f + 6) + R"(, "name": "F)"
                + QByteArray::number(f) + R"(", "alias": "Field)" + QByteArray::number(f)
                + R"(", "description": "Field number )" + QByteArray::number(f)
                + R"(", "required": "Required", "inheritedBitmap": "0", "store": 4, "display": 4, "onCrfRect": true,)"
                + R"( "rects": [{"x": )" + QByteArray::number(100 + (f % 6) * 150) + R"(, "y": )"
                + QByteArray::number(100 + (f / 6) * 60) + R"(, "w": 120, "h": 30}]})";
        }
        out += "]}]}";
    }
    out += "]}}";
    return out;
}

// Built at the first call and kept until the process ends, so the benchmarks share the same bytes.
// Callers fetch it before they start a clock.
const QByteArray &setupText()
{
    static const QByteArray text = generatedSetup();
    return text;
}

// Memory freed by one step stays with the process for the next, so that the
// timings compare the work and not the system's page faults.
void settleHeap()
{
    // The static's initializer makes the calls only once, however many benchmarks ask. Both
    // settings are needed: with no mmap, large blocks come from the heap instead of being unmapped
    // when freed, and the 1 GiB threshold keeps the free top of the heap from being handed back.
    static const bool once = [] {
        mallopt(M_MMAP_MAX, 0);
        mallopt(M_TRIM_THRESHOLD, 1 << 30);
        return true;
    }();
    (void)once;
}

double seconds(std::chrono::steady_clock::time_point from)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - from).count();
}

// Per-step times of each benchmark, for the ratios printed at the end.
std::map<std::string, std::vector<double>> g_times;

// Takes a copy, because sorting would disturb the recorded order. Seven times give the fourth
// smallest; an even count gives the upper of the middle two, so 1, 2, 3, 4 yields 3. Zero for no
// times is what main()'s ratio takes as nothing measured.
double median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// The step returns its own seconds, so it can prepare and clean up outside the measured part.
// Benchmarks using this must be registered with UseManualTime(), or the reported time would be
// that of the whole step. Times are appended and not cleared, so repetitions of a benchmark add to
// the same median.
template <typename Step> void timed(benchmark::State &state, const char *name, Step step)
{
    settleHeap();
    std::vector<double> &times = g_times[name];
    for (auto _ : state) {
        const double took = step();
        times.push_back(took);
        state.SetIterationTime(took);
    }
    state.counters["median_ms"] = 1000 * median(times);
}

void BM_ParseOnly(benchmark::State &state)
{
    const QByteArray &text = setupText();
    timed(state, "parse", [&] {
        const auto start = std::chrono::steady_clock::now();
        json_error_t error;
        json_t *document = json_loadb(text.constData(), size_t(text.size()), 0, &error);
        // Releasing the tree is inside the measured time, as the clock is read after it.
        json_decref(document);
        return seconds(start);
    });
}
BENCHMARK(BM_ParseOnly)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(7);

void BM_ReadIntoModel(benchmark::State &state)
{
    const QByteArray &text = setupText();
    bool failed = false;
    timed(state, "read", [&] {
        // On the heap, so that the model can be destroyed after the clock is read; its destruction
        // is not part of the figure.
        auto *study = new Study;
        QByteArray copy = text;
        QTextStream stream(&copy, QIODevice::ReadOnly);
        const auto start = std::chrono::steady_clock::now();
        // One failed load in any iteration keeps the flag set, and the benchmark reports it after
        // the loop.
        failed |= !study->loadJSON(stream, false);
        const double took = seconds(start);
        delete study;
        return took;
    });
    if (failed)
        state.SkipWithError("the generated setup did not load");
}
BENCHMARK(BM_ReadIntoModel)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(7);

// The writer's document as the library holds it, and the study it came from.
struct WriteFixture
{
    Study study;
    json_t *document = nullptr;
    // Goes from the generated text into the model, out through the writer, and into the library's
    // tree. The study stays loaded for BM_WriteFromModel, while BM_DumpOnly uses only the tree.
    WriteFixture()
    {
        QByteArray copy = setupText();
        QTextStream in(&copy, QIODevice::ReadOnly);
        study.loadJSON(in, false);
        QString written;
        QTextStream out(&written, QIODevice::WriteOnly);
        study.saveJSON(out, false, false);
        out.flush();
        const QByteArray utf8 = written.toUtf8();
        json_error_t error;
        document = json_loadb(utf8.constData(), size_t(utf8.size()), 0, &error);
    }
};

WriteFixture &writeFixture()
{
    // Built by whichever of the two writing benchmarks asks first, before its timing starts, so
    // either one can run alone under a filter.
    static WriteFixture fixture;
    return fixture;
}

void BM_DumpOnly(benchmark::State &state)
{
    json_t *document = writeFixture().document;
    timed(state, "dump", [&] {
        const auto start = std::chrono::steady_clock::now();
        char *dumped = json_dumps(document, JSON_COMPACT);
        benchmark::DoNotOptimize(dumped);
        // The library hands over a malloc'd string that the caller has to free, and that release
        // is timed as well.
        std::free(dumped);
        return seconds(start);
    });
}
BENCHMARK(BM_DumpOnly)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(7);

void BM_WriteFromModel(benchmark::State &state)
{
    Study &study = writeFixture().study;
    timed(state, "write", [&] {
        QByteArray text;
        QTextStream out(&text, QIODevice::WriteOnly);
        const auto start = std::chrono::steady_clock::now();
        study.saveJSON(out, false, false);
        // The stream buffers its output, so the flush belongs inside the timing: without it the
        // last part of the text might not have been encoded or stored yet.
        out.flush();
        return seconds(start);
    });
}
BENCHMARK(BM_WriteFromModel)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(7);

} // namespace

// A main of its own is needed because the ratios can be worked out only after all the selected
// benchmarks have finished.
int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    auto ratio = [](const char *mine, const char *library) {
        const double base = median(g_times[library]);
        // Looking up a name that did not run adds an empty list, whose median is 0; the check then
        // gives 0 instead of dividing by it.
        return base > 0 ? median(g_times[mine]) / base : 0.0;
    };
    auto ms = [](const char *name) { return BenchFigure("%.1f ms", median(g_times[name]) * 1000); };
    // A filter on the command line can leave out one side, and a comparison is printed only when
    // both have times.
    if (!g_times["read"].empty() && !g_times["parse"].empty()) {
        std::printf("setup read into the model / parse alone: %.2f (goal at most 1.5)\n", ratio("read", "parse"));
        // The joined string is a temporary that lives until this call returns, which keeps its
        // c_str() valid for the call.
        benchSummary("setup read", ms("read").text, (std::string(ms("parse").text) + " (JSON parse)").c_str(),
            ratio("read", "parse"), 1.5);
    }
    if (!g_times["write"].empty() && !g_times["dump"].empty()) {
        std::printf("setup written from the model / dump alone: %.2f (goal at most 1.5)\n", ratio("write", "dump"));
        benchSummary("setup write", ms("write").text, (std::string(ms("dump").text) + " (JSON dump)").c_str(),
            ratio("write", "dump"), 1.5);
    }
    return 0;
}
