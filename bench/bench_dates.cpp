// Day numbers and calendar texts over many dates: the listings and the
// edit-check interpreter convert every date value of a record list.

#include "util/DateFunctions.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

// 1 January 1900 to 31 December 2099, one in every three days.
std::vector<QByteArray> dateTexts(const char *format)
{
    std::vector<QByteArray> texts;
    for (int n = VXjulian("1900/01/01", "YYYY/MM/DD", 0, 0); n <= VXjulian("2099/12/31", "YYYY/MM/DD", 0, 0); n += 3)
        texts.push_back(VXcalendar(n, format));
    return texts;
}

void BM_VXjulian(benchmark::State &state, const char *format)
{
    const std::vector<QByteArray> texts = dateTexts(format);
    for (auto _ : state) {
        long long sum = 0;
        for (const QByteArray &text : texts)
            sum += VXjulian(text.constData(), format, 1940, 0);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * int64_t(texts.size()));
}

void BM_VXcalendar(benchmark::State &state, const char *format)
{
    const int first = VXjulian("1900/01/01", "YYYY/MM/DD", 0, 0);
    const int last = VXjulian("2099/12/31", "YYYY/MM/DD", 0, 0);
    for (auto _ : state) {
        qsizetype bytes = 0;
        for (int n = first; n <= last; n += 3)
            bytes += VXcalendar(n, format).size();
        benchmark::DoNotOptimize(bytes);
    }
    state.SetItemsProcessed(state.iterations() * int64_t((last - first) / 3 + 1));
}

} // namespace

BENCHMARK_CAPTURE(BM_VXjulian, numeric, "YYYY/MM/DD");
BENCHMARK_CAPTURE(BM_VXjulian, two_digit_year, "YY/MM/DD");
BENCHMARK_CAPTURE(BM_VXjulian, month_name, "DD-MMM-YYYY");
BENCHMARK_CAPTURE(BM_VXcalendar, numeric, "YYYY/MM/DD");
BENCHMARK_CAPTURE(BM_VXcalendar, month_name, "DD-MMM-YYYY");
