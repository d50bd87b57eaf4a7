// The bookmarked PDF: a document of the demo study's CRF pages, each drawn
// by the print engine with the record's values and written page by page
// (blinded field erased, compressed, outline items). The yardstick, in the
// same run, does the work every page of such a document requires and no
// more: the same picture drawn by the same print engine, the field erased,
// its samples laid out and deflated at level 9 with qCompress, and written
// to a file, one page after another on one thread. Pages per second and
// their ratio; the file size beside Qt's own PDF writer drawing the same
// pictures; and the peak memory after 100 and after 500 pages. The writer
// compresses its pictures on encoder threads as the machine's cores allow;
// it is measured once more with a single encoder, two threads in all, as
// on a machine of two cores. Needs the stand-in server.
//
// A print's replies: a run of 4,000 pages reading the server's reply of each
// (the page's record line, a query and a reason), against the same run of
// 1,000 pages in the same process: each reply is placed in its record's
// place by the run's keys, so the time a page takes stays the same however
// many pages the run holds. Target: the time a page at 4,000 within 1.5
// times the time a page at 1,000 (a run that searched its records at each
// reply would take about four times as long).

#include "BenchGui.h"
#include "BenchSummary.h"
#include "DemoSession.h"
#include "VxServerProcess.h"

#include "output/gui/BookmarkPDF.h"
#include "output/gui/EdcPrint.h"

#include "model/Record.h"
#include "model/Study.h"
#include "net/DBEvent.h"

#include <QApplication>
#include <QFile>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <chrono>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int pagesPerDocument = 500;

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

// Draws through the print engine as a bookmarked PDF does.
class BenchPdf : public BookmarkPDF
{
public:
    using BookmarkPDF::BookmarkPDF;
    bool draw(QImage &image, Record *record, bool &landscape)
    {
        bool deep = false;
        return drawDataPage(image, record, landscape, true, false, deep);
    }
};

// The demo study on the stand-in server, and the records the pages show.
struct Demo
{
    ost::VxServerProcess server;
    DemoSession monitor;
    std::unique_ptr<BenchPdf> source;
    bool ready = false;
};

Demo &demo()
{
    static Demo *d = [] {
        bench::guiApp();
        auto *s = new Demo;
        if (!bench::startServerForRun(s->server)
            || !s->monitor.openStudy(s->server.port(), QStringLiteral("monitor"), QStringLiteral("Monitor254!")))
            return s;
        s->source = std::make_unique<BenchPdf>(s->monitor.study.get());
        // Patient 1001's pages: screening, and two visits of two plates.
        s->source->setRecords({ QStringLiteral("1001|1|0"), QStringLiteral("1001|2|1"), QStringLiteral("1001|2|2"),
            QStringLiteral("1001|3|1") });
        s->ready = s->source->getRecords();
        return s;
    }();
    return *d;
}

Record *pageRecord(int i)
{
    const QList<Record *> &records = demo().source->records;
    return records.at(i % records.size());
}

template <typename Work> void measure(benchmark::State &state, const char *name, Work work)
{
    if (!demo().ready) {
        state.SkipWithError("the stand-in server or the demo study is not available");
        return;
    }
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

// One document of the given number of pages, ten to a patient.
void writeDocument(const QString &path, int pages)
{
    BenchPdf w(demo().monitor.study.get());
    w.addFieldRect(1, 300, 136, 340, 160);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return;
    w.pdfFile = &file;
    w.pdfprepheader();
    for (int i = 0; i < pages; ++i) {
        Record *r = pageRecord(i);
        w.pushpage(quint64(1000 + i / 10), i % 10, qint32(r->getPlateNumber()), "0000/0000000", 1, r, DataImage);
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
    if (!demo().ready) {
        state.SkipWithError("the stand-in server or the demo study is not available");
        return;
    }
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

void BM_BookmarkWriterTwoThreads(benchmark::State &state)
{
    BookmarkWriter::setEncodingThreads(1);
    measure(state, "ours, two threads", [](const QString &path) { writeDocument(path, pagesPerDocument); });
    BookmarkWriter::setEncodingThreads(-1);
}

// The samples a /FlateDecode picture needs (a 1-bit picture's rows as
// stored, any other's pixels as R, G, B bytes), deflated at level 9.
QByteArray deflatedSamples(const QImage &page)
{
    const int w = page.width();
    QByteArray samples;
    if (page.depth() == 1) {
        const qsizetype rowBytes = (w + 7) / 8;
        samples.reserve(rowBytes * page.height());
        for (int y = 0; y < page.height(); ++y)
            samples.append(reinterpret_cast<const char *>(page.constScanLine(y)), rowBytes);
    } else {
        samples.resize(qsizetype(w) * page.height() * 3);
        char *out = samples.data();
        for (int y = 0; y < page.height(); ++y) {
            const QRgb *line = reinterpret_cast<const QRgb *>(page.constScanLine(y));
            for (int x = 0; x < w; ++x) {
                *out++ = char(qRed(line[x]));
                *out++ = char(qGreen(line[x]));
                *out++ = char(qBlue(line[x]));
            }
        }
    }
    return qCompress(samples, 9);
}

void BM_DeflatedPictures(benchmark::State &state)
{
    measure(state, "deflated", [](const QString &path) {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return;
        for (int i = 0; i < pagesPerDocument; ++i) {
            QImage page;
            bool landscape = false;
            Record *r = pageRecord(i);
            if (!demo().source->draw(page, r, landscape))
                continue;
            // The blinded field of plate 1 erased as ours does, on a
            // picture deep enough to hold the white.
            if (r->getPlateNumber() == 1) {
                if (page.depth() == 1)
                    page = page.convertToFormat(QImage::Format_ARGB32);
                QPainter erase(&page);
                erase.fillRect(300, 136, 41, 25, Qt::white);
                erase.end();
            }
            // Without Qt's four-byte length in front, as a PDF holds it.
            file.write(deflatedSamples(page).mid(4));
        }
    });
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
            QImage page;
            bool landscape = false;
            if (!demo().source->draw(page, pageRecord(i), landscape))
                continue;
            // The field erased as ours does.
            QPainter erase(&page);
            erase.fillRect(300, 136, 41, 25, Qt::white);
            erase.end();
            p.drawImage(QPoint(0, 40), page);
        }
        p.end();
    });
}

// The seconds a page takes to read its reply in a print run of `pages`
// pages; 0 where a reply did not reach its record.
double secondsPerReply(int pages)
{
    Study *study = demo().monitor.study.get();
    EdcPrint print(study);
    // The vital signs page at the baseline visit, each field holding a
    // value, as the pattern of each page's record line.
    const std::unique_ptr<Record> pattern(print.newRecord(1001, 2, 1));
    if (!pattern)
        return 0;
    QStringList shape = pattern->fields.toList();
    shape[0] = shape[1] = QStringLiteral("1");
    for (qsizetype i = 7; i < shape.size(); ++i)
        shape[i] = QString::number(i * 3);
    std::vector<std::unique_ptr<DBEvent>> replies;
    for (int i = 0; i < pages; ++i) {
        const QByteArray id = QByteArray::number(100001 + i);
        print.setRecord(id.toULongLong(), 2, 1);
        QStringList fields = shape;
        fields[6] = QString::fromLatin1(id);
        const QByteArray keys = "|1|0000/0000000|254|2|1|" + id + "|5|";
        auto ev = std::make_unique<DBEvent>(&print, QStringLiteral("/DEdid"));
        ev->contentType = QStringLiteral("vessaro/record");
        ev->status = 200;
        ev->body.write("d|" + fields.join(QLatin1Char('|')).toUtf8() + "|\n");
        ev->body.write("q|1" + keys + "1||||Field|300|3|1|Out of range||monitor 26/11/02 10:00:00|"
            + "monitor 26/11/02 10:00:00||1|\n");
        ev->body.write("r|2" + keys + "OTH|In pounds|siteuser 26/11/05 11:00:00|siteuser 26/11/05 11:00:00|\n");
        replies.push_back(std::move(ev));
    }
    // Each reply comes to the request for its own page, as getRecords asks
    // them one after another.
    const auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < pages; ++i) {
        print.askedId = 100001ull + unsigned(i);
        print.askedVisit = 1;
        print.askedPlate = 2;
        QCoreApplication::sendEvent(&print, replies[std::size_t(i)].get());
    }
    const auto t1 = std::chrono::steady_clock::now();
    for (const Record *r : print.records)
        if (r->isNew || r->getQcList().size() != 1 || r->reasons.size() != 1)
            return 0;
    return print.records.size() == pages ? seconds(t0, t1) / pages : 0;
}

void BM_PrintReplies(benchmark::State &state)
{
    const char *name = "print replies, 4,000 pages over 1,000";
    if (!demo().ready) {
        state.SkipWithError("the stand-in server or the demo study is not available");
        benchSummary(name, "-", "-", 0, 1.5);
        return;
    }
    RoundTimes large;
    RoundTimes small;
    takeTurnsInRounds(
        state, 5, [&] { large.add(secondsPerReply(4000)); }, [&] { small.add(secondsPerReply(1000)); });
    const bool placed = large.best() > 0 && small.best() > 0;
    const BenchFigure figure("%.1f us a page at 4,000", large.best() * 1e6);
    const BenchFigure yardstick("%.1f us a page at 1,000", small.best() * 1e6);
    std::printf(
        "print replies: %.1f us a page at 4,000 pages, %.1f us at 1,000\n", large.best() * 1e6, small.best() * 1e6);
    if (!placed)
        benchSummaryMismatch(name, figure.text, yardstick.text, 1.5, "a reply did not reach its record");
    else
        benchSummaryRounds(name, figure.text, yardstick.text, large, small, 1.5);
}

void BM_Summary(benchmark::State &state)
{
    for (auto _ : state) { }
    const double ours = secondsPerPage["ours"];
    const double plain = secondsPerPage["deflated"];
    benchSummary("bookmarked PDF pages drawn by the print engine",
        BenchFigure("%.1f pages/s", ours > 0 ? 1 / ours : 0).text,
        BenchFigure("%.1f pages/s (drawn and deflated)", plain > 0 ? 1 / plain : 0).text, plain > 0 ? ours / plain : 0,
        1.25);
    const double two = secondsPerPage["ours, two threads"];
    benchSummary("bookmarked PDF pages, two threads", BenchFigure("%.1f pages/s", two > 0 ? 1 / two : 0).text,
        BenchFigure("%.1f pages/s (drawn and deflated)", plain > 0 ? 1 / plain : 0).text, plain > 0 ? two / plain : 0,
        1.25);
    benchSummary("bookmarked PDF size per page", BenchFigure("%.0f bytes", bytesPerPage["ours"]).text,
        BenchFigure("%.0f bytes (QPdfWriter)", bytesPerPage["qt"]).text,
        bytesPerPage["qt"] > 0 ? bytesPerPage["ours"] / bytesPerPage["qt"] : 0, 1.0);
    const double small = double(peakAfterPages[100]);
    const double large = double(peakAfterPages[500]);
    benchSummary("bookmarked PDF peak memory, 500 pages over 100", BenchFigure("%.0f kB", large).text,
        BenchFigure("%.0f kB at 100 pages", small).text, small > 0 ? large / small : 0, 1.25);
}

} // namespace

BENCHMARK(BM_MemoryByPages)->Arg(100)->Arg(500)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BookmarkWriter)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_BookmarkWriterTwoThreads)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_DeflatedPictures)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_QPdfWriter)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_PrintReplies)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_Summary)->Iterations(1);
