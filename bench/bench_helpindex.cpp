// The help's full-text index. makeIndex over 2,000 generated pages of a few
// KB each (markup, entities, three character sets) against a plain
// tokenise-and-count over the same files: read, split at non-word
// characters, lower-case, count per page in a hash. Pages per second;
// target: within 2 times the yardstick.

#include "BenchSummary.h"

#include "help/Index.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QHash>
#include <QStringEncoder>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>

namespace {

using Clock = std::chrono::steady_clock;

// This is also the range of the link targets in makePage and the numerator of both rates. The
// summary's title spells the number out, so the two change together.
constexpr int pageCount = 2000;

const char *const charsets[] = { "utf-8", "iso-8859-1", "windows-1252" };

// The list holds 30 words, and makePage picks with a literal % 30, so a word added or removed
// needs that number changed too. The accented letters exist in all three character sets.
const char *const vocabulary[] = { "patient", "visit", "plate", "query", "reason", "signature", "server", "study",
    "record", "field", "validation", "données", "größe", "café", "résumé", "missing", "pending", "incomplete", "router",
    "fax", "identify", "barcode", "deskew", "export", "approve", "task", "report", "listing", "audit", "trail" };

// A help page of about 3 KB in its character set, with a title, headings,
// links, entities and a table.
QByteArray makePage(int n)
{
    // The sets go round by page number: page 0 is utf-8, page 1 iso-8859-1, page 2 windows-1252,
    // page 3 utf-8 again.
    const char *charset = charsets[n % 3];
    QString html = QStringLiteral("<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=%1\">"
                                  "<title>Help page %2</title></head><body>\n<h1>Chapter %2</h1>\n")
                       .arg(QLatin1String(charset))
                       .arg(n);
    int w = n;
    for (int para = 0; para < 12; ++para) {
        html += QStringLiteral("<p class=\"text\">");
        for (int k = 0; k < 22; ++k) {
            w = (w * 1103515245 + 12345) & 0x7fffffff;
            html += QString::fromUtf8(vocabulary[w % 30]);
            // For k from 0 to 21 this puts &nbsp; after words 3, 10 and 17, &amp; after 5 and 14,
            // and a plain space after the rest.
            html += (k % 7 == 3) ? QStringLiteral("&nbsp;")
                : (k % 9 == 5)   ? QStringLiteral(" &amp; ")
                                 : QStringLiteral(" ");
            // True at k = 10 and 21, so two links a paragraph and 24 a page; the modulus keeps
            // each target among the generated pages.
            if (k % 11 == 10)
                html += QStringLiteral("<a href=\"page%1.html#s%2\">see <b>page %1</b></a> ").arg(w % pageCount).arg(k);
        }
        html += QStringLiteral("</p>\n");
    }
    html += QStringLiteral("<table><tr><td>Visit_%1</td><td>%2</td></tr></table></body></html>\n").arg(n % 50).arg(w);
    QStringEncoder encoder(charset);
    return encoder.encode(html);
}

// Each rate is left here by its own benchmark for the summary to read; 0 means that benchmark has
// not run.
double indexRate = 0;
double plainRate = 0;

// The directory is removed with its files when this object goes, so it has to live as long as the
// links are in use.
struct Pages
{
    QTemporaryDir dir;
    QStringList links;
    qint64 bytes = 0;
    Pages()
    {
        for (int i = 0; i < pageCount; ++i) {
            const QString path = dir.filePath(QStringLiteral("page%1.html").arg(i));
            QFile f(path);
            f.open(QIODevice::WriteOnly);
            bytes += f.write(makePage(i));
            // The yardstick cuts this five-character prefix off again with mid(5).
            links << QLatin1String("file:") + path;
        }
    }
};

Pages &pages()
{
    // Built on the first call, which both benchmarks make before their clocks start, so writing
    // the pages is never timed.
    static Pages p;
    return p;
}

void BM_HelpIndexMakeIndex(benchmark::State &state)
{
    const QStringList &links = pages().links;
    double best = 1e9;
    for (auto _ : state) {
        // A new index for each pass, constructed before t0 so that only makeIndex is timed.
        Index index(links, QString());
        const auto t0 = Clock::now();
        benchmark::DoNotOptimize(index.makeIndex());
        best = std::min(best, seconds(t0, Clock::now()));
    }
    indexRate = pageCount / best;
    state.counters["pages/s"] = indexRate;
    state.counters["KB/page"] = double(pages().bytes) / pageCount / 1024.0;
}

// The yardstick: each page read, split at non-word characters, lower-cased
// and counted in a hash of its own.
void BM_HelpIndexPlainCount(benchmark::State &state)
{
    const QStringList &links = pages().links;
    double best = 1e9;
    for (auto _ : state) {
        qsizetype words = 0;
        const auto t0 = Clock::now();
        for (const QString &link : links) {
            QFile f(link.mid(5));
            f.open(QIODevice::ReadOnly);
            const QString text = QString::fromUtf8(f.readAll());
            QHash<QString, int> counts;
            QString word;
            for (const QChar c : text) {
                // Markup is not stripped: "<b>page 7</b>" counts b twice, page and 7 once each.
                if (c.isLetterOrNumber() || c == QLatin1Char('_')) {
                    word += c.toLower();
                } else if (!word.isEmpty()) {
                    ++counts[word];
                    word.clear();
                }
            }
            // A word that runs to the end of the text has no separator after it to count it.
            if (!word.isEmpty())
                ++counts[word];
            words += counts.size();
        }
        benchmark::DoNotOptimize(words);
        best = std::min(best, seconds(t0, Clock::now()));
    }
    plainRate = pageCount / best;
    state.counters["pages/s"] = plainRate;
}

void BM_HelpIndexSummary(benchmark::State &state)
{
    for (auto _ : state) { }
    // Rates are inverse to times, so this is the index's time over the plain count's: 4000 against
    // 2500 pages/s gives 1.6, within the target of 2.
    const double ratio = indexRate > 0 ? plainRate / indexRate : 0;
    benchSummary("help full-text index, 2,000 pages", BenchFigure("%.0f pages/s", indexRate).text,
        BenchFigure("%.0f pages/s plain count", plainRate).text, ratio, 2.0);
}

} // namespace

BENCHMARK(BM_HelpIndexMakeIndex)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HelpIndexPlainCount)->Iterations(3)->Unit(benchmark::kMillisecond);
// Registered last because benchmarks run in this order and the summary needs both rates.
BENCHMARK(BM_HelpIndexSummary)->Iterations(1);
