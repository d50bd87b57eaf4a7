// A plate record list of one million records of 20 fields: one-column sorts
// of a text and a number column, a filter (marks by a cell test, then the
// filter view), and the memory a row takes; against std::sort of the same
// cell texts in a std::vector<QString>. Target: the text sort within 1.5
// times the plain sort.

#include "BenchSummary.h"

#include "../tests/model/ModelFixture.h"

#include "lists/ListData.h"
#include "lists/ListDataMap.h"
#include "model/Record.h"

#include <benchmark/benchmark.h>

#include <QByteArray>
#include <QCoreApplication>
#include <QFile>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <random>
#include <vector>

namespace {

constexpr int records = 1000000;
// Record fields: 5 keys, visit and patient id, 10 more plate fields and the
// 3 trailing columns.
constexpr int plateFields = 12;
// Fields from 7 on are F0, F1 and so on, odd ones made text and even ones numbers: column 8 is F1,
// a text, and column 9 is F2, a number. Moving either constant must keep that parity.
constexpr int textColumn = 8;
constexpr int numberColumn = 9;

using Clock = std::chrono::steady_clock;

// The second figure of statm is the resident size in pages, taken as 4096 bytes each: 250 pages
// give 1,024,000. An unreadable file gives 0.
long residentBytes()
{
    QFile f(QStringLiteral("/proc/self/statm"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> parts = f.readAll().split(' ');
    return parts.size() > 1 ? parts.at(1).toLong() * 4096 : 0;
}

void BM_ListData(benchmark::State &state)
{
    // The map's wait loop wants an application object.
    int argc = 1;
    // QCoreApplication keeps referring to argc and argv, so they are declared before it and
    // outlive it.
    char name[] = "bench_listdata";
    char *argv[] = { name, nullptr };
    QCoreApplication app(argc, argv);
    Study study;
    study.addDefaultStyles();
    study.setNumberName(254, QStringLiteral("Bench"));
    Plate *plate = fixture::plate(study, 7);
    fixture::place(fixture::keyModule(study), plate);
    Module *rest = fixture::module(study, QStringLiteral("REST"));
    for (int i = 0; i < plateFields - 2; ++i)
        fixture::moduleField(rest, QStringLiteral("F%1").arg(i),
            i % 2 ? QStringLiteral("SimpleString") : QStringLiteral("SimpleNumber"), 10);
    fixture::place(rest, plate, 200);

    // A fixed seed gives the same cell values on every run, so runs can be compared.
    std::mt19937 random(7);
    for (auto _ : state) {
        ListDataMap map(&study, nullptr);
        auto *list = new ListData(7);
        map.addListData(list);
        // The lines built below have 20 fields, and the sorts address columns by position.
        // SkipWithError does not leave the loop, hence the return.
        if (list->numCols() != 20) {
            state.SkipWithError("the plate has no 20 columns");
            return;
        }

        // Read once the list and its columns exist, and again before the plain texts are copied,
        // so the difference is the rows' own.
        const long before = residentBytes();
        for (int i = 0; i < records; ++i) {
            // Fields 0 to 6: the 254 and 7 match the study number and plate set up above, and the
            // last is a different patient id for each record.
            QByteArray line = "1|1|0000/0000000|254|7|1|" + QByteArray::number(1000000 + i) + '|';
            for (int f = 7; f < 17; ++f) {
                // Always "Tx" and six digits, 100000 to 999999. With 900,000 possible values for a
                // million records, some texts must repeat.
                if (f == textColumn)
                    line += "Tx" + QByteArray::number(random() % 900000 + 100000);
                else if (f == numberColumn)
                    line += QByteArray::number(int(random() % 100000));
                else
                    line += QByteArray::number(f);
                line += '|';
            }
            line += "1|26/11/02 10:00:00|26/11/02 10:00:00|";
            list->addRecord(new Record(LocalLine::ofFile(QByteArrayView(line))));
        }
        const long after = residentBytes();

        // Copied before the list is sorted, so both sorts start from the same order.
        std::vector<QString> plain;
        plain.reserve(records);
        for (int r = 0; r < records; ++r)
            plain.push_back(list->cell(r, textColumn));

        const auto t0 = Clock::now();
        std::sort(plain.begin(), plain.end());
        const auto t1 = Clock::now();
        list->sort(textColumn, Qt::AscendingOrder);
        const auto t2 = Clock::now();
        // Compares texts, not records, as equal texts may come from different rows. It must run
        // before the number sort rearranges the list.
        const bool ordered = list->cell(0, textColumn) == plain.front()
            && list->cell(records / 2, textColumn) == plain.at(records / 2)
            && list->cell(records - 1, textColumn) == plain.back();
        list->sort(numberColumn, Qt::AscendingOrder);
        const auto t3 = Clock::now();
        list->resetFilter();
        // Marks multiples of 3, zero included, so about a third of the rows stay. The marking
        // counts towards the filter's time.
        for (int r = 0; r < list->numRows(); ++r)
            list->getRecord(r)->inFilter = list->cell(r, numberColumn).toInt() % 3 == 0;
        list->showFilter();
        const auto t4 = Clock::now();

        if (!ordered)
            state.SkipWithError("the text sort disagrees with std::sort");
        const double plainTime = seconds(t0, t1);
        const double textTime = seconds(t1, t2);
        state.counters["text_sort_s"] = textTime;
        state.counters["number_sort_s"] = seconds(t2, t3);
        state.counters["filter_s"] = seconds(t3, t4);
        state.counters["bytes_per_row"] = double(after - before) / records;
        state.counters["text_vs_plain"] = textTime / plainTime;
        std::printf("text sort %.2f s, %.2fx std::sort of the texts (%.2f s); number sort %.2f s; filter %.2f s "
                    "(%d rows shown); %.0f bytes per row\n",
            textTime, textTime / plainTime, plainTime, seconds(t2, t3), seconds(t3, t4), list->numRows(),
            double(after - before) / records);
        benchSummary("list text sort", BenchFigure("%.2f s", textTime).text,
            BenchFigure("%.2f s (std::sort)", plainTime).text, textTime / plainTime, 1.5);
    }
}

} // namespace

// One iteration, as each would build the million records anew.
BENCHMARK(BM_ListData)->Unit(benchmark::kSecond)->Iterations(1);
