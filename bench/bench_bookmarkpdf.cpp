// The bookmarked-PDF writer: a document of CRF page pictures written page by
// page (blinded field erased, compressed, outline items), beside Qt's own PDF
// writer drawing the same pictures in the same run. Pages per second, their
// ratio and the two file sizes. The pictures here are drawn by the bench; the
// print engine's own drawing is not part of either figure.

#include "BenchSummary.h"

#include "output/core/BookmarkWriter.h"

#include "model/Plate.h"
#include "model/Record.h"
#include "model/Study.h"

#include <QFile>
#include <QGuiApplication>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <chrono>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int pagesPerDocument = 100;

// The process's peak resident memory so far, in kilobytes.
long peakKb()
{
    rusage u {};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

std::map<int, long> peakAfterPages;

std::map<std::string, double> secondsPerPage;
std::map<std::string, double> bytesPerPage;

QGuiApplication &app()
{
    static int argc = 1;
    static char name[] = "bench_bookmarkpdf";
    static char *argv[] = { name, nullptr };
    static QGuiApplication *a = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        return new QGuiApplication(argc, argv);
    }();
    return *a;
}

// A Letter CRF page picture of 864 x 1078: field boxes, rules and a grey band.
const QImage &crfPicture()
{
    static const QImage page = [] {
        QImage image(864, 1078, QImage::Format_ARGB32);
        image.fill(Qt::white);
        QPainter p(&image);
        p.fillRect(40, 40, 784, 60, QColor(220, 220, 220));
        p.setPen(Qt::black);
        for (int row = 0; row < 24; ++row) {
            p.drawLine(40, 130 + row * 38, 824, 130 + row * 38);
            for (int box = 0; box < 8; ++box)
                p.drawRect(300 + box * 60, 136 + row * 38, 40, 24);
        }
        return image;
    }();
    return page;
}

class BenchWriter : public BookmarkWriter
{
public:
    using BookmarkWriter::BookmarkWriter;

protected:
    bool drawDataPage(QImage &image, Record *, bool &landscape, bool, bool, bool &deep) override
    {
        image = crfPicture();
        landscape = false;
        deep = false;
        return true;
    }
};

template <typename Work> void measure(benchmark::State &state, const char *name, Work work)
{
    app();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bench.pdf"));
    const auto t0 = std::chrono::steady_clock::now();
    for (auto _ : state)
        work(path);
    const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    state.SetItemsProcessed(state.iterations() * pagesPerDocument);
    secondsPerPage[name] = elapsed / double(state.iterations() * pagesPerDocument);
    bytesPerPage[name] = double(QFile(path).size()) / pagesPerDocument;
}

// One document of the given number of pages.
void writeDocument(const QString &path, int pages)
{
    Study study;
    auto *plate = new Plate(&study);
    plate->number = 1;
    std::vector<std::unique_ptr<Record>> records;
    BenchWriter w(&study);
    w.addFieldRect(1, 300, 136, 340, 160);
    QFile file(path);
    file.open(QIODevice::WriteOnly | QIODevice::Truncate);
    w.pdfFile = &file;
    w.pdfprepheader();
    for (int i = 0; i < pages; ++i) {
        records.push_back(std::make_unique<Record>(12));
        records.back()->setField(4u, 1);
        w.pushpage(quint64(1000 + i / 10), i % 10, 1, "0001/0000001", 1, records.back().get(), DataImage);
    }
    w.pdfwriteheader();
    w.pdfwritepages();
    w.pdfwritefooter();
    file.close();
}

// Memory in the page count: one picture exists at a time, so the peak after
// 500 pages exceeds that after 100 by the records and tree nodes only.
void BM_MemoryByPages(benchmark::State &state)
{
    app();
    QTemporaryDir dir;
    for (auto _ : state) {
        writeDocument(dir.filePath(QStringLiteral("m.pdf")), int(state.range(0)));
        peakAfterPages[int(state.range(0))] = peakKb();
    }
}

void BM_BookmarkWriter(benchmark::State &state)
{
    measure(state, "ours", [](const QString &path) { writeDocument(path, pagesPerDocument); });
}

void BM_QPdfWriter(benchmark::State &state)
{
    measure(state, "qt", [](const QString &path) {
        QPdfWriter writer(path);
        writer.setPageSize(QPageSize(QPageSize::Letter));
        // The picture's own resolution: 864 pixels across the page's 8.5
        // inches, drawn without scaling, as ours is embedded.
        writer.setResolution(864 * 2 / 17);
        QPainter p(&writer);
        for (int i = 0; i < pagesPerDocument; ++i) {
            if (i > 0)
                writer.newPage();
            // The same picture, the field erased as ours does.
            QImage page = crfPicture();
            QPainter erase(&page);
            erase.fillRect(300, 136, 41, 25, Qt::white);
            erase.end();
            p.drawImage(QPoint(0, 40), page);
        }
        p.end();
    });
}

void BM_Summary(benchmark::State &state)
{
    for (auto _ : state) { }
    const double ours = secondsPerPage["ours"];
    const double theirs = secondsPerPage["qt"];
    benchSummary("bookmarked PDF pages 864x1078", BenchFigure("%.1f pages/s", ours > 0 ? 1 / ours : 0).text,
        BenchFigure("%.1f pages/s (QPdfWriter)", theirs > 0 ? 1 / theirs : 0).text, theirs > 0 ? ours / theirs : 0,
        1.5);
    benchSummary("bookmarked PDF size per page", BenchFigure("%.0f bytes", bytesPerPage["ours"]).text,
        BenchFigure("%.0f bytes (QPdfWriter)", bytesPerPage["qt"]).text,
        bytesPerPage["qt"] > 0 ? bytesPerPage["ours"] / bytesPerPage["qt"] : 0, 0);
    const double small = double(peakAfterPages[100]);
    const double large = double(peakAfterPages[500]);
    benchSummary("bookmarked PDF peak memory, 500 pages over 100", BenchFigure("%.0f kB", large).text,
        BenchFigure("%.0f kB at 100 pages", small).text, small > 0 ? large / small : 0, 0);
}

} // namespace

BENCHMARK(BM_MemoryByPages)->Arg(100)->Arg(500)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BookmarkWriter)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_QPdfWriter)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Summary)->Iterations(1);
