// Reading and writing "d|" record lines in memory. Reading is measured
// against a zero-copy scan of the same bytes (memchr finds each "|", each
// field becomes a QString from its UTF-8 bytes, as the reader must make it),
// writing against a plain concatenation of the same fields' bytes with their
// separators; a bare QByteArray::split of the lines is shown beside them.
// One pass covers one million lines of 40 fields. Target: reading within
// twice the scan, writing within twice the concatenation.

#include "BenchSummary.h"

#include "model/Record.h"

#include <benchmark/benchmark.h>

#include <QByteArray>
#include <QList>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

namespace {

constexpr int linesPerPass = 1000000;
constexpr int blockLines = 50000;
constexpr int fieldsPerLine = 40;

QByteArray makeBlock()
{
    QByteArray out;
    out.reserve(blockLines * 200);
    for (int i = 0; i < blockLines; ++i) {
        out += "d|1|2|0001/0000123|254|" + QByteArray::number(1 + i % 50) + '|' + QByteArray::number(i % 30) + '|'
            + QByteArray::number(1001000 + i) + '|';
        for (int f = 7; f < fieldsPerLine - 3; ++f) {
            switch (f % 5) {
            case 0:
                out += QByteArray::number(i % 1000);
                break;
            case 1:
                out += QByteArray::number(10 + i % 18) + "/03/2024";
                break;
            case 2:
                break;
            case 3:
                out += "Tab" + QByteArray::number(f);
                break;
            default:
                out += QByteArray::number(f * 3.5 + (i % 7));
                break;
            }
            out += '|';
        }
        out += "0|jsmith 24/03/12 10:11:12|jsmith 24/03/12 10:12:13|\r\n";
    }
    return out;
}

// Calls fn(const char *line, qsizetype size) for the text after "d|" of
// each line, without the line end.
template <typename Fn> void forEachLine(const QByteArray &block, Fn fn)
{
    const char *p = block.constData();
    const char *end = p + block.size();
    while (p < end) {
        const char *nl = static_cast<const char *>(std::memchr(p, '\n', size_t(end - p)));
        const char *stop = nl ? nl : end;
        const char *last = stop;
        if (last > p && last[-1] == '\r')
            --last;
        if (last - p >= 2)
            fn(p + 2, qsizetype(last - p - 2));
        p = stop + 1;
    }
}

using Clock = std::chrono::steady_clock;

void BM_RecordLines(benchmark::State &state)
{
    const QByteArray block = makeBlock();
    const int passes = linesPerPass / blockLines;

    // Records to write: one block's worth, written again and again; beside
    // them where each line's fields lie in the block, for the concatenation.
    std::vector<std::unique_ptr<Record>> toWrite;
    toWrite.reserve(blockLines);
    std::vector<std::pair<qsizetype, qsizetype>> spans; // start in the block, length
    std::vector<size_t> lineEnds; // one past each line's last span
    forEachLine(block, [&](const char *l, qsizetype n) {
        toWrite.emplace_back(new Record(LocalLine::ofFile(QByteArrayView(l, n))));
        const char *p = l;
        const char *end = l + n;
        while (const char *bar = static_cast<const char *>(std::memchr(p, '|', size_t(end - p)))) {
            spans.emplace_back(p - block.constData(), bar - p);
            p = bar + 1;
        }
        lineEnds.push_back(spans.size());
    });
    QByteArray out;
    out.reserve(block.size() + 1024);
    QList<QString> scanned;
    scanned.reserve(fieldsPerLine + 8);

    double splitTime = 0, scanTime = 0, readTime = 0, writeTime = 0, concatTime = 0;
    for (auto _ : state) {
        qsizetype parts = 0;
        auto t0 = Clock::now();
        for (int r = 0; r < passes; ++r) {
            forEachLine(block, [&](const char *l, qsizetype n) {
                const QList<QByteArray> f = QByteArray::fromRawData(l, n).split('|');
                parts += f.size();
            });
        }
        auto t1 = Clock::now();
        qsizetype scannedFields = 0;
        for (int r = 0; r < passes; ++r) {
            forEachLine(block, [&](const char *l, qsizetype n) {
                scanned.clear(); // keeps its capacity
                const char *p = l;
                const char *end = l + n;
                while (p < end) {
                    const char *bar = static_cast<const char *>(std::memchr(p, '|', size_t(end - p)));
                    if (!bar)
                        break;
                    scanned.append(QString::fromUtf8(p, bar - p));
                    p = bar + 1;
                }
                scannedFields += scanned.size();
            });
        }
        auto t2 = Clock::now();
        qsizetype fields = 0;
        for (int r = 0; r < passes; ++r) {
            forEachLine(block, [&](const char *l, qsizetype n) {
                const Record rec(LocalLine::ofFile(QByteArrayView(l, n)));
                fields += rec.count();
            });
        }
        auto t3 = Clock::now();
        qsizetype bytes = 0;
        for (int r = 0; r < passes; ++r) {
            out.resize(0);
            for (const auto &rec : toWrite)
                rec->appendWireLine(out);
            bytes += out.size();
        }
        auto t4 = Clock::now();
        for (int r = 0; r < passes; ++r) {
            out.resize(0);
            const char *bytes0 = block.constData();
            size_t k = 0;
            for (const size_t lineEnd : lineEnds) {
                out.append("d|", 2);
                for (; k < lineEnd; ++k) {
                    out.append(bytes0 + spans[k].first, spans[k].second);
                    out.append('|');
                }
                out.append("\r\n", 2);
            }
            bytes += out.size();
        }
        auto t5 = Clock::now();
        benchmark::DoNotOptimize(parts);
        benchmark::DoNotOptimize(scannedFields);
        benchmark::DoNotOptimize(fields);
        benchmark::DoNotOptimize(bytes);
        splitTime += seconds(t0, t1);
        scanTime += seconds(t1, t2);
        readTime += seconds(t2, t3);
        writeTime += seconds(t3, t4);
        concatTime += seconds(t4, t5);
    }
    const double n = double(state.iterations()) * linesPerPass;
    state.counters["read_lines_per_s"] = n / readTime;
    state.counters["write_lines_per_s"] = n / writeTime;
    state.counters["scan_lines_per_s"] = n / scanTime;
    state.counters["concat_lines_per_s"] = n / concatTime;
    state.counters["split_lines_per_s"] = n / splitTime;
    state.counters["read_vs_scan"] = readTime / scanTime;
    state.counters["write_vs_concat"] = writeTime / concatTime;
    std::printf(
        "read   %.0f lines/s, %.2fx the zero-copy scan (target: at most 2)\n", n / readTime, readTime / scanTime);
    std::printf("write  %.0f lines/s, %.2fx the plain concatenation (target: at most 2)\n", n / writeTime,
        writeTime / concatTime);
    std::printf("scan   %.0f lines/s, concatenation %.0f lines/s, bare split %.0f lines/s\n", n / scanTime,
        n / concatTime, n / splitTime);
    benchSummary("record lines read", BenchFigure("%.2fM lines/s", n / readTime / 1e6).text,
        BenchFigure("%.2fM lines/s (scan)", n / scanTime / 1e6).text, readTime / scanTime, 2);
    benchSummary("record lines written", BenchFigure("%.2fM lines/s", n / writeTime / 1e6).text,
        BenchFigure("%.2fM lines/s (concat)", n / concatTime / 1e6).text, writeTime / concatTime, 2);
}

} // namespace

BENCHMARK(BM_RecordLines)->Unit(benchmark::kMillisecond)->Iterations(3);
