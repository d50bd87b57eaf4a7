// The page step of the CRF document import: every page the renderer writes
// is loaded, halved, reduced to 64 colours and read for its barcode. It is
// measured over 20 rendered pages of 1728 x 2200 beside a yardstick that
// loads the same files and halves and indexes them with Qt alone.

#include "BenchSummary.h"

#include "../tests/import/PageFixture.h"
#include "import/DocPages.h"

#include <QLinearGradient>
#include <QPainter>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <chrono>
#include <map>
#include <string>

namespace {

constexpr int Pages = 20;

std::map<std::string, double> secondsPerPage;

// Twenty rendered colour pages with the registration bar and a V3 symbol
// of study 22, plate 5, written as PNG files as the renderer leaves them.
const QStringList &pageFiles()
{
    static QTemporaryDir dir;
    static const QStringList files = [] {
        QImage page(1728, 2200, QImage::Format_RGB32);
        page.fill(Qt::white);
        {
            QPainter painter(&page);
            QLinearGradient shade(0, 0, 1728, 0);
            shade.setColorAt(0, QColor(20, 60, 160));
            shade.setColorAt(1, QColor(200, 220, 255));
            painter.fillRect(100, 300, 1528, 120, shade);
            painter.fillRect(120, 80, 1480, 10, Qt::black);
            for (int row = 0; row < 28; ++row)
                for (int box = 0; box < 12; ++box) {
                    painter.setPen(QColor(40 + 7 * row, 90, 30 + 15 * box));
                    painter.drawRect(200 + box * 110, 500 + row * 60, 80, 40);
                }
        }
        // The symbol at twice the size it is read at once halved.
        pagefixture::paintRuns(page, 200, 100, 60, pagefixture::barRuns(17, pagefixture::v3WideBars(22, 5), 0, 0), 2);
        QStringList out;
        for (int n = 1; n <= Pages; ++n) {
            const QString file = DocPages::pageFile(dir.path() + QLatin1Char('/'), QStringLiteral("bench"), n);
            page.save(file, "PNG");
            out << file;
        }
        return out;
    }();
    return files;
}

template <typename Work> void measure(benchmark::State &state, const char *name, Work work)
{
    const QStringList &files = pageFiles();
    const auto t0 = std::chrono::steady_clock::now();
    for (auto _ : state)
        for (const QString &file : files)
            work(file);
    const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    state.SetItemsProcessed(state.iterations() * Pages);
    secondsPerPage[name] = elapsed / double(state.iterations() * Pages);
}

void BM_PageStep(benchmark::State &state)
{
    measure(state, "page step", [](const QString &file) {
        const QImage page = DocPages::loadImage(file);
        if (page.isNull() || page.colorCount() > 64)
            std::abort();
        const QString entry = DocPages::pageEntry(page, file);
        if (!entry.startsWith(QLatin1String("5||22|")))
            std::abort();
        benchmark::DoNotOptimize(entry.constData());
    });
}

void BM_QtLoadHalveIndex(benchmark::State &state)
{
    measure(state, "qt", [](const QString &file) {
        QImage page;
        page.load(file, "PNG");
        const QImage half = page.scaledToWidth(page.width() / 2, Qt::SmoothTransformation);
        const QImage indexed = half.convertToFormat(QImage::Format_Indexed8);
        benchmark::DoNotOptimize(indexed.constBits());
    });
}

void BM_Summary(benchmark::State &state)
{
    for (auto _ : state) { }
    const double ours = secondsPerPage["page step"];
    const double theirs = secondsPerPage["qt"];
    const double ratio = theirs > 0 ? ours / theirs : 0;
    benchSummary("document page step 20 x 1728x2200", BenchFigure("%.1f pages/s", ours > 0 ? 1 / ours : 0).text,
        BenchFigure("%.1f pages/s", theirs > 0 ? 1 / theirs : 0).text, ratio, 10);
    // The step must also keep up with 5 pages a second on its own.
    benchSummary("document page step pages/s over 5", BenchFigure("%.1f pages/s", ours > 0 ? 1 / ours : 0).text,
        "5.0 pages/s", ours > 0 ? ours / 0.2 : 0, 1);
}

} // namespace

BENCHMARK(BM_PageStep)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QtLoadHalveIndex)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Summary)->Iterations(1);
