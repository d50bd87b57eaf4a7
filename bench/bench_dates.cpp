// Day numbers and calendar texts over many dates: the listings and the
// edit-check interpreter convert every date value of a record list. The
// yardstick of each format's day numbers is Qt reading the same texts with
// QDate::fromString in the same run. Target: at most a tenth of Qt's time.

#include "BenchSummary.h"

#include "util/DateFunctions.h"

#include <QDate>
#include <QString>

#include <benchmark/benchmark.h>

#include <chrono>
#include <map>
#include <string>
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

// Dates per second of each format read in this run, for the summary.
std::map<std::string, double> julianRate;
std::map<std::string, double> qtRate;

// The same format as QDate::fromString writes it.
QString qtFormat(const char *format)
{
    return QString::fromLatin1(format)
        .replace(QLatin1Char('Y'), QLatin1Char('y'))
        .replace(QLatin1Char('D'), QLatin1Char('d'));
}

// The yardstick: Qt reading the same texts to day numbers.
void BM_QDate(benchmark::State &state, const char *format)
{
    const std::vector<QByteArray> bytes = dateTexts(format);
    std::vector<QString> texts;
    for (const QByteArray &b : bytes)
        texts.push_back(QString::fromLatin1(b));
    const QString pattern = qtFormat(format);
    long long valid = 0;
    const auto t0 = std::chrono::steady_clock::now();
    for (auto _ : state) {
        long long sum = 0;
        for (const QString &text : texts) {
            const QDate d = QDate::fromString(text, pattern);
            sum += d.toJulianDay();
            valid += d.isValid();
        }
        benchmark::DoNotOptimize(sum);
    }
    const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    state.SetItemsProcessed(state.iterations() * int64_t(texts.size()));
    // A yardstick that reads no dates measures nothing.
    if (valid == state.iterations() * (long long)texts.size())
        qtRate[format] = double(state.iterations()) * double(texts.size()) / elapsed;
}

void BM_VXjulian(benchmark::State &state, const char *format)
{
    const std::vector<QByteArray> texts = dateTexts(format);
    const auto t0 = std::chrono::steady_clock::now();
    for (auto _ : state) {
        long long sum = 0;
        for (const QByteArray &text : texts)
            sum += VXjulian(text.constData(), format, 1940, 0);
        benchmark::DoNotOptimize(sum);
    }
    const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    state.SetItemsProcessed(state.iterations() * int64_t(texts.size()));
    julianRate[format] = double(state.iterations()) * double(texts.size()) / elapsed;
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

// Runs last: the day numbers against Qt's reading of the same texts.
void BM_Summary(benchmark::State &state)
{
    for (auto _ : state) { }
    for (const auto &rate : julianRate) {
        const double qt = qtRate[rate.first];
        benchSummary(("day numbers " + rate.first).c_str(), BenchFigure("%.2fM dates/s", rate.second / 1e6).text,
            BenchFigure("%.2fM dates/s (QDate)", qt / 1e6).text, qt > 0 ? qt / rate.second : 0, 0.1);
    }
}

} // namespace

BENCHMARK_CAPTURE(BM_VXjulian, numeric, "YYYY/MM/DD");
BENCHMARK_CAPTURE(BM_VXjulian, two_digit_year, "YY/MM/DD");
BENCHMARK_CAPTURE(BM_VXjulian, month_name, "DD-MMM-YYYY");
BENCHMARK_CAPTURE(BM_QDate, numeric, "YYYY/MM/DD");
BENCHMARK_CAPTURE(BM_QDate, two_digit_year, "YY/MM/DD");
BENCHMARK_CAPTURE(BM_QDate, month_name, "DD-MMM-YYYY");
BENCHMARK_CAPTURE(BM_VXcalendar, numeric, "YYYY/MM/DD");
BENCHMARK_CAPTURE(BM_VXcalendar, month_name, "DD-MMM-YYYY");
BENCHMARK(BM_Summary)->Iterations(1);
