// Record matching over a plate list in memory: "$(AGE) >= 18 && $(SEX) == 1"
// through ExprEval::isRecMatch over 1,000,000 records, beside a plain C++
// lambda doing the same two comparisons on the same records. Prints the rows
// per second of both and their ratio. Target: at most twice the lambda's time.

#include "BenchSummary.h"

#include "entry/FieldData.h"
#include "expr/ExprEval.h"
#include "expr/ExprSources.h"
#include "model/Plate.h"
#include "model/Record.h"
#include "model/Study.h"

#include <benchmark/benchmark.h>

#include <QStringList>

#include <chrono>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

constexpr int recordCount = 1000000;
// Positions in the names list in Setup: entry 7 is AGE and entry 8 is SEX. The lambda reads by
// these numbers while the expression goes by header, so a reordered list needs both changed.
constexpr unsigned ageIndex = 7;
constexpr unsigned sexIndex = 8;

// Headers and fields are parallel lists, and a field's number is taken to be its position. The
// pointers are borrowed from Setup::owned. QList::value answers an index out of range with a null
// pointer or an empty string.
class MemoryList : public ExprListSource
{
public:
    QList<FieldData *> fields;
    QStringList headers;

    QList<FieldData *> getAllFieldData() const override { return fields; }
    QStringList getAllUniqueHeaders(bool) const override { return headers; }
    QStringList getAllGenericHeaders(bool) const override { return headers; }
    FieldData *getFieldData(int position) const override { return fields.value(position); }
    FieldData *getFieldDataByNumber(int index) const override { return fields.value(index); }
    QString getHeader(int position, bool, bool) const override { return headers.value(position); }
    bool accessBlinded(unsigned long long, unsigned int, unsigned int) const override { return true; }
};

struct Setup
{
    // Members are destroyed in reverse order, so the study, whose address the plate is given,
    // outlives the fields and the list pointing at them.
    Study study;
    std::vector<std::unique_ptr<FieldData>> owned;
    MemoryList list;
    std::vector<std::unique_ptr<Record>> records;

    Setup()
    {
        Plate *plate = new Plate(&study, 5);
        const char *names[] = { "VXSTATUS", "VXVALID", "VXRASTER", "VXSTUDY", "VXPLATE", "VXVISIT", "PID", "AGE", "SEX",
            "VXSCREEN", "VXCREATE", "VXMODIFY" };
        for (int i = 0; i < 12; ++i) {
            const EDC_FieldType type = i == int(sexIndex) ? EDC_TYPE_CHOICE : EDC_TYPE_NUMBER;
            owned.push_back(std::make_unique<FieldData>(type, i, false));
            owned.back()->plate = plate;
            list.fields.append(owned.back().get());
            list.headers.append(QString::fromLatin1(names[i]));
        }
        records.reserve(recordCount);
        for (int i = 0; i < recordCount; ++i) {
            // Twelve fields, one for each header; those not set below keep what Record starts them
            // with.
            auto r = std::make_unique<Record>(12);
            r->setField(0u, QStringLiteral("1"));
            r->setField(4u, QStringLiteral("5"));
            r->setField(6u, QString::number(1000 + i));
            // Ages run 0 to 89 and sex alternates 1, 2, so sex 1 falls on even ages. The even ages
            // 18 to 88 give 36 matches in every 90 records: 399,996 in the million, as the last
            // ten records have ages 0 to 9.
            r->setField(ageIndex, QString::number(i % 90));
            r->setField(sexIndex, QString::number(1 + i % 2));
            records.push_back(std::move(r));
        }
    }
};

Setup &setup()
{
    // Built on the first call and shared by both sides; timedRate calls it before its loop, so
    // building is not timed.
    static Setup s;
    return s;
}

// Carried from the two measurements to BM_Ratio; a side that did not run leaves its rate at 0.
double exprRate = 0;
double lambdaRate = 0;

// Runs the matcher over every record once per iteration; the rows per second
// go into the counters and are returned.
template <typename Match> double timedRate(benchmark::State &state, Match match)
{
    Setup &s = setup();
    long long matches = 0;
    double seconds = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        for (const auto &r : s.records)
            matches += match(r.get());
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    // Using the count keeps the compiler from dropping the matching as dead work.
    benchmark::DoNotOptimize(matches);
    const double rate = seconds > 0 ? double(state.iterations()) * recordCount / seconds : 0;
    state.counters["rows_per_s"] = rate;
    state.counters["matches"] = double(matches);
    return rate;
}

void BM_IsRecMatch(benchmark::State &state)
{
    Setup &s = setup();
    ExprEval ev;
    ev.setListData(&s.list, 0);
    // Checked once, ahead of the timing; a refusal returns early and leaves exprRate at 0.
    if (!ev.checkSyntax(QStringLiteral("$(AGE) >= 18 && $(SEX) == 1"))) {
        state.SkipWithError("compile failed");
        return;
    }
    exprRate = timedRate(state, [&ev](const Record *r) { return ev.isRecMatch(const_cast<Record *>(r)); });
}

void BM_Lambda(benchmark::State &state)
{
    auto match = [](const Record *r) {
        bool ok = false;
        const long long age = r->getField(ageIndex).toLongLong(&ok);
        // The next conversion overwrites ok, so a bad age has to be caught here.
        if (!ok)
            return false;
        const long long sex = r->getField(sexIndex).toLongLong(&ok);
        return ok && age >= 18 && sex == 1;
    };
    lambdaRate = timedRate(state, match);
}

void BM_Ratio(benchmark::State &state)
{
    for (auto _ : state) { }
    state.counters["expr_rows_per_s"] = exprRate;
    state.counters["lambda_rows_per_s"] = lambdaRate;
    // Rates are inverse to times, so lambda over expression is the expression's time in lambda
    // times: 10M against 5M rows/s gives 2.0, just at the target.
    state.counters["ratio"] = exprRate > 0 ? lambdaRate / exprRate : 0;
    std::printf("isRecMatch: %.0f rows/s, lambda: %.0f rows/s, ratio %.1f\n", exprRate, lambdaRate,
        exprRate > 0 ? lambdaRate / exprRate : 0.0);
    benchSummary("record match expression", BenchFigure("%.2fM rows/s", exprRate / 1e6).text,
        BenchFigure("%.2fM rows/s (lambda)", lambdaRate / 1e6).text, exprRate > 0 ? lambdaRate / exprRate : 0.0, 2.0);
}

} // namespace

// Benchmarks run in the order registered, so BM_Ratio must stay last to find both rates filled in.
BENCHMARK(BM_IsRecMatch)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_Lambda)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_Ratio)->Iterations(1);
