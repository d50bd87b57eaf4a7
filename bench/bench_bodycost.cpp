// What a body costs the stand-in in memory. Two 200 MiB page bodies, each
// refused: one whose record line is longer than a page holds, one of query
// lines without end; and 200 MiB of search criteria, one line again and
// again. The yardstick: the body's own size, 200 MiB, which a server that
// held a body once would add to its peak. A 200 MiB SAS job that putfile
// stores is sent as well and its peak shown beside, but the row does not
// lean on it: a putfile that held its body twice would raise the yardstick
// with the rows it stands beside. The server's peak resident size is set
// back before each request (clear_refs), so that each peak is its own; the
// ratio is the largest peak growth over the body's size.

#include "BenchSeed.h"
#include "BenchSummary.h"

#include "BenchServer.h"

#include <QFile>

#include <benchmark/benchmark.h>

#include <cstdio>

namespace {

constexpr qsizetype bodySize = 200 * 1024 * 1024;
const QString login = QStringLiteral("monitor");
const QString password = QStringLiteral("Monitor254!");

// The growth of the server's peak over its size before the request, in
// KiB, and the reply's status; -1 when the peak cannot be set back or read.
qint64 peakGrowth(bench::BareConnection &c, qint64 pid, const QByteArray &target, const QByteArray &body, int &status)
{
    QFile reset(QStringLiteral("/proc/%1/clear_refs").arg(pid));
    if (!reset.open(QIODevice::WriteOnly) || reset.write("5") != 1)
        return -1;
    reset.close();
    const qint64 before = bench::statusKb(QString::number(pid), "VmRSS");
    const QByteArray request = "POST " + target + " HTTP/1.1\r\n" + c.host
        + "Content-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body;
    if (before < 0 || !bench::bareRound(c.socket, request, c.buffer, &status))
        return -1;
    const qint64 peak = bench::statusKb(QString::number(pid), "VmHWM");
    return peak < 0 ? -1 : peak - before;
}

void BM_PageBodyCost(benchmark::State &state)
{
    bench::BareConnection c;
    if (!bench::openBare(state, c, login, password, 254))
        return;
    const qint64 pid = bench::server()->processId();
    const QByteArray target = "/DEdid?cmd=putrecord&id=1001&plate=1&visit=0";
    QByteArray longLine = "d|1|1|0000/0000000|254|1|0|1001|";
    longLine += QByteArray(bodySize - longLine.size() - 3, 'x') + "|\r\n";
    const QByteArray query = "q|1|1|0000/0000000|254|1|0|1001|5|1||||Initials|ABC|3|1|Please check||*|*||1|\r\n";
    QByteArray queries;
    queries.reserve(bodySize);
    while (queries.size() + query.size() <= bodySize)
        queries += query;
    const QByteArray criterion = "pids 1001-1003\r\n";
    QByteArray search;
    search.reserve(bodySize);
    while (search.size() + criterion.size() + 11 <= bodySize)
        search += criterion;
    search += "type data\r\n";
    const QByteArray job(bodySize, '*');
    qint64 jobKiB = 0;
    qint64 lineKiB = 0;
    qint64 queriesKiB = 0;
    qint64 searchKiB = 0;
    for (auto _ : state) {
        int jobStatus = 0;
        int lineStatus = 0;
        int queriesStatus = 0;
        int searchStatus = 0;
        jobKiB = peakGrowth(c, pid, "/DEdid?cmd=putfile&type=sas&name=bench-body.sas", job, jobStatus);
        lineKiB = peakGrowth(c, pid, target, longLine, lineStatus);
        queriesKiB = peakGrowth(c, pid, target, queries, queriesStatus);
        searchKiB = peakGrowth(c, pid, "/DEdid?cmd=taskbyfields", search, searchStatus);
        if (jobKiB <= 0 || lineKiB < 0 || queriesKiB < 0 || searchKiB < 0 || jobStatus != 200 || lineStatus != 413
            || queriesStatus != 413 || searchStatus != 200) {
            state.SkipWithError("a body was not answered as expected, or the server's peak could not be read");
            jobKiB = 0;
            break;
        }
    }
    QFile::remove(bench::server()->dataDir() + QStringLiteral("/studies/254/files/sas/bench-body.sas"));
    if (jobKiB <= 0) {
        benchSummary("body memory", "-", "- (the 200 MiB body)", 0, 2.0);
        return;
    }
    const qint64 mostKiB = qMax(qMax(lineKiB, queriesKiB), searchKiB);
    const double bodyKiB = double(bodySize) / 1024;
    const double ratio = double(mostKiB) / bodyKiB;
    state.counters["MiB_job"] = double(jobKiB) / 1024;
    state.counters["MiB_long_line"] = double(lineKiB) / 1024;
    state.counters["MiB_query_lines"] = double(queriesKiB) / 1024;
    state.counters["MiB_search"] = double(searchKiB) / 1024;
    std::printf("200 MiB bodies: stored file %.0f MiB (%.2f of the body), long record line %.0f MiB, query lines "
                "%.0f MiB, search criteria %.0f MiB, ratio %.2f to the body\n",
        double(jobKiB) / 1024, double(jobKiB) / bodyKiB, double(lineKiB) / 1024, double(queriesKiB) / 1024,
        double(searchKiB) / 1024, ratio);
    benchSummary("body memory", BenchFigure("%.0f MiB peak", double(mostKiB) / 1024).text,
        BenchFigure("%.0f MiB (the body)", bodyKiB / 1024).text, ratio, 2.0);
}

} // namespace

BENCHMARK(BM_PageBodyCost)->Iterations(1)->Unit(benchmark::kMillisecond);
