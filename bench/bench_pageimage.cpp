// Page images: registering a rendered or faxed page on its bar and reading
// its barcode happens for every page of a CRF document import, and every
// rendered page is reduced to 64 colours. Each is measured beside a
// yardstick on the same page in the same run.

#include "BenchSummary.h"

#include "../tests/import/PageFixture.h"
#include "import/VXImage.h"

#include <QPainter>

#include <benchmark/benchmark.h>

#include <chrono>
#include <map>
#include <string>

namespace {

// Seconds per page of each measurement in this run, for the summary.
std::map<std::string, double> secondsPerPage;

template <typename Work> void measure(benchmark::State &state, const char *name, Work work)
{
    const auto t0 = std::chrono::steady_clock::now();
    for (auto _ : state)
        work();
    const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    state.SetItemsProcessed(state.iterations());
    secondsPerPage[name] = elapsed / double(state.iterations());
}

// A fax page of 1728 x 2200: the registration bar with a V3 symbol of study
// 22, plate 5 under it, and rows of field boxes below.
const QImage &faxPage()
{
    static const QImage page = [] {
        QImage image = pagefixture::registrationPage(1728, 2200, 80, 120, 1480);
        QPainter painter(&image);
        painter.setPen(Qt::black);
        for (int row = 0; row < 30; ++row)
            for (int box = 0; box < 12; ++box)
                painter.drawRect(200 + box * 60, 400 + row * 55, 40, 30);
        return image;
    }();
    return page;
}

// The rendered colour page.
const QImage &colourPage()
{
    static const QImage page = pagefixture::colourPage();
    return page;
}

void BM_AlignReadBarcode(benchmark::State &state)
{
    measure(state, "align", [] {
        VXImage page(faxPage());
        int study = 0, plate = 0, visit = 0;
        bool hasVisit = false;
        if (!page.alignReadBarcode(true, study, plate, visit, hasVisit) || study != 22 || plate != 5)
            std::abort();
        benchmark::DoNotOptimize(page.constBits());
    });
}

// The yardstick: one plain pass reading every pixel's grey value.
void BM_GreyPass(benchmark::State &state)
{
    measure(state, "grey pass", [] {
        const QImage &page = faxPage();
        long long sum = 0;
        for (int y = 0; y < page.height(); ++y)
            for (int x = 0; x < page.width(); ++x) {
                const QRgb c = page.pixel(x, y);
                sum += (11 * qRed(c) + 16 * qGreen(c) + 5 * qBlue(c)) / 32;
            }
        benchmark::DoNotOptimize(sum);
    });
}

void BM_ConvertImage(benchmark::State &state)
{
    measure(state, "octree", [] {
        const QImage reduced = VXColorMap().convertImage(colourPage(), 64);
        if (reduced.colorCount() > 64)
            std::abort();
        benchmark::DoNotOptimize(reduced.constBits());
    });
}

// The yardstick: Qt's own reduction of the same page to 8-bit indexed.
void BM_QtIndexed8(benchmark::State &state)
{
    measure(state, "qt indexed", [] {
        const QImage reduced = colourPage().convertToFormat(QImage::Format_Indexed8, Qt::ThresholdDither);
        benchmark::DoNotOptimize(reduced.constBits());
    });
}

void summaryRow(const char *name, const char *measured, const char *yardstick, double target)
{
    const double ours = secondsPerPage[measured];
    const double theirs = secondsPerPage[yardstick];
    const double ratio = theirs > 0 ? ours / theirs : 0;
    benchSummary(name, BenchFigure("%.1f pages/s", ours > 0 ? 1 / ours : 0).text,
        BenchFigure("%.1f pages/s", theirs > 0 ? 1 / theirs : 0).text, ratio, target);
}

// Runs last: the rows of the run's summary.
void BM_Summary(benchmark::State &state)
{
    for (auto _ : state) { }
    summaryRow("page register and read 1728x2200", "align", "grey pass", 5);
    summaryRow("page reduce to 64 colours 1728x2200", "octree", "qt indexed", 1.5);
}

} // namespace

BENCHMARK(BM_AlignReadBarcode)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GreyPass)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ConvertImage)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QtIndexed8)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Summary)->Iterations(1);
