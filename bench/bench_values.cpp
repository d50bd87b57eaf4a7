// Coercing and testing field values of mixed types and formats, as the
// listings, the data import and the batch edit checks do for every cell:
// one million values a pass, each coerced to its stored form and, when
// accepted, tested against its field's legal range.

#include "BenchSummary.h"

#include "entry/FieldData.h"
#include "model/Field.h"
#include "model/MissingMap.h"
#include "model/Plate.h"
#include "model/Study.h"

#include <benchmark/benchmark.h>

#include <QStringList>
#include <QTextStream>

#include <chrono>
#include <map>
#include <memory>
#include <vector>

namespace {

// Measures how fast raw texts are coerced by FieldData::formatValue() and then checked by
// isLegalValue(). Setup builds nine columns, each a field with its own type, format and legal
// range plus a few sample texts, good and bad. One benchmark runs a million cells across the
// columns in turn, another runs each column alone and leaves its seconds per value in a shared
// map, and the last one compares two entries of that map. That last one depends on the
// single-column runs having come before it.
constexpr int valuesPerPass = 1000000;

struct Column
{
    std::unique_ptr<FieldData> data;
    QStringList values;
};

// Has to stay where it was constructed: the plate and each FieldData hold pointers to its study.
// Members are destroyed in reverse order, so the columns go before the study they point to.
struct Setup
{
    Study study;
    Plate *plate = nullptr;
    std::vector<Column> columns;

    Setup()
    {
        study.startYear = 1990;
        plate = new Plate(&study);
        plate->number = 1;
        // The study's own missing-value map, read as a study open reads it.
        QString codes = QStringLiteral("-1|Not done\n");
        QTextStream lines(&codes);
        study.missingMap.load(lines);

        add(EDC_TYPE_NUMBER, Field::TYPE_NUMBER, "nn.n", "0~50",
            { "5", "3.14", "12.5", "100.5", "-1", "abc", "07", "49.99" });
        add(EDC_TYPE_NUMBER, Field::TYPE_NUMBER, "", "1-9999", { "0012.5", "123456", "+5", "42", "9999", "0" }, 4);
        add(EDC_TYPE_NUMBER, Field::TYPE_NUMBER, "Snn", "-50~50", { "5", "-5", "012", "123", "+7" });
        // This column and the date one below are numbers 3 and 4, which BM_TimeAgainstDate looks
        // up by position. Add new columns at the end and widen the DenseRange to match.
        add(EDC_TYPE_TIME, Field::TYPE_TIME, "hh:mm", "08:00-17:00", { "9:5", "1230", "12:30", "24:00", "12:3x", "9" });
        add(EDC_TYPE_DATE, Field::TYPE_DATE, "yy/mm/dd", "",
            { "09/12/31", "09-12-31", "09/02/30", "today", "10/06/15" });
        add(EDC_TYPE_STRING, Field::TYPE_STRING, "^^^-^^", "", { "abc-de", "ab", "abcxde", "xyz-12" });
        add(EDC_TYPE_STRING, Field::TYPE_STRING, "", "\"a,b\", c, yes, no", { "yes", "no", "maybe", "a,b" }, 5);
        // The reference is good only until the next add(), which may move the vector's elements.
        // The field can still be changed here because the FieldData holds a pointer to it, not a
        // copy.
        Column &check = add(EDC_TYPE_CHECK, Field::TYPE_CHECK, "", "", { "1", "0", "01", "2", "x" });
        check.data->field->setValue(0, 0);
        check.data->field->setValue(1, 1);
        Column &vas = add(EDC_TYPE_VAS, Field::TYPE_VAS, "", "$(min)~$(max)", { "55.55", "101", "50", "0.5" });
        vas.data->field->rightValue = 100;
        vas.data->field->precision = 1;
    }

    Column &add(EDC_FieldType edc, Field::Field_Type type, const char *format, const char *legal,
        std::initializer_list<const char *> values, unsigned int storeLen = 0)
    {
        Field *f = new Field(plate, true);
        f->type = type;
        f->format = QString::fromLatin1(format);
        f->legal = QString::fromUtf8(legal);
        // Without a length of its own a field stores as many characters as its format has, and at
        // least one: "hh:mm" gives 5, an empty format 1.
        f->storeLen = storeLen ? storeLen : qMax(1u, unsigned(f->format.size()));
        // Counted before the column is appended, so the numbers run from 10 to 18.
        f->number = unsigned(columns.size()) + 10;
        Column c;
        c.data = std::make_unique<FieldData>(edc, int(f->getNumber(true)), false);
        c.data->study = &study;
        c.data->plate = plate;
        c.data->field = f;
        for (const char *v : values)
            c.values << QString::fromUtf8(v);
        columns.push_back(std::move(c));
        return columns.back();
    }
};

void BM_CoerceAndTest(benchmark::State &state)
{
    Setup setup;
    // The cells of one pass, column by column in turn, as a listing's rows.
    std::vector<std::pair<const FieldData *, QString>> cells;
    cells.reserve(valuesPerPass);
    for (int i = 0; cells.size() < size_t(valuesPerPass); ++i) {
        const Column &c = setup.columns[size_t(i) % setup.columns.size()];
        // Dividing by the column count gives the row, and the remainder wraps it round the
        // column's samples. Cell 13 is column 4, row 1, hence "09-12-31". Columns with fewer
        // samples simply repeat sooner. The raw pointers hold because setup outlives the cells and
        // its columns no longer change.
        cells.emplace_back(c.data.get(), c.values.at((i / int(setup.columns.size())) % c.values.size()));
    }
    for (auto _ : state) {
        int accepted = 0;
        int legal = 0;
        for (const auto &cell : cells) {
            // Reset for each cell, since formatValue() reports through this reference and a result
            // must not carry over from the cell before.
            EDC_DataCode code = EDC_DATA_OK;
            const QString stored = cell.first->formatValue(cell.second, code);
            // Relies on the order of the enum: codes below EDC_DATA_TOO_LARGE count as accepted.
            // The range test then gets the stored form, not the text as typed.
            if (code < EDC_DATA_TOO_LARGE) {
                ++accepted;
                legal += cell.first->isLegalValue(stored) ? 1 : 0;
            }
        }
        // Keeps the compiler from dropping the counts, and with them the work, as nothing else
        // reads them.
        benchmark::DoNotOptimize(accepted);
        benchmark::DoNotOptimize(legal);
    }
    state.SetItemsProcessed(state.iterations() * int64_t(cells.size()));
    state.SetLabel("values coerced and tested");
}

} // namespace

namespace {

// Seconds per value of each column in this run, for the closing comparison.
std::map<int, double> secondsPerValue;

} // namespace

// One column's values alone, to see which rule costs what.
void BM_OneColumn(benchmark::State &state)
{
    Setup setup;
    const Column &c = setup.columns[size_t(state.range(0))];
    // Started after Setup is built, so only the loop is measured. The separate clock is there
    // because the closing comparison needs the figure in a later benchmark.
    const auto t0 = std::chrono::steady_clock::now();
    for (auto _ : state) {
        int legal = 0;
        for (const QString &v : c.values) {
            EDC_DataCode code = EDC_DATA_OK;
            const QString stored = c.data->formatValue(v, code);
            legal += code < EDC_DATA_TOO_LARGE && c.data->isLegalValue(stored) ? 1 : 0;
        }
        benchmark::DoNotOptimize(legal);
    }
    const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    state.SetItemsProcessed(state.iterations() * int64_t(c.values.size()));
    state.SetLabel(c.data->field->format.toStdString());
    // The library may call this function several times with growing iteration counts; each call
    // overwrites the entry, so the last run stands. With 1000 iterations over five samples the
    // elapsed time is divided by 5000.
    secondsPerValue[int(state.range(0))] = elapsed / double(state.iterations() * int64_t(c.values.size()));
}

// Runs last: the "hh:mm" column against the "yy/mm/dd" one, per value.
void BM_TimeAgainstDate(benchmark::State &state)
{
    for (auto _ : state) { }
    // Checking with count() first avoids adding an entry for a column that a filter left out. The
    // zero then leads to the skip below, ahead of the divisions.
    const double time = secondsPerValue.count(3) ? secondsPerValue[3] : 0;
    const double date = secondsPerValue.count(4) ? secondsPerValue[4] : 0;
    if (time <= 0 || date <= 0) {
        state.SkipWithError("the time and date columns did not run");
        return;
    }
    state.counters["time_over_date"] = time / date;
    std::printf("\"hh:mm\" %.0f values/s, \"yy/mm/dd\" %.0f values/s, ratio %.2f (target: at most 2)\n", 1 / time,
        1 / date, time / date);
    // The inverse of seconds per value, in thousands: 250 ns per value is shown as 4000k values/s.
    // The ratio is time over date, so above 1 means the time column is slower.
    benchSummary("time coercion (hh:mm)", BenchFigure("%.0fk values/s", 1e-3 / time).text,
        BenchFigure("%.0fk values/s (yy/mm/dd)", 1e-3 / date).text, time / date, 2);
}

BENCHMARK(BM_CoerceAndTest)->Unit(benchmark::kMillisecond)->MinTime(2.0);
// The range includes both ends, one run for each of the nine columns.
BENCHMARK(BM_OneColumn)->DenseRange(0, 8);
// Registered after BM_OneColumn because benchmarks run in the order of registration, and this one
// only reads what those runs stored.
BENCHMARK(BM_TimeAgainstDate)->Iterations(1);
