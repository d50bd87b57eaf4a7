// What a report laid out for reading costs the stand-in, by its form: a
// 2.2 MB HTML report of 44,000 rows (half of them patients of site 2) on one
// line, against the same report with a line break after each row, run in
// turns in the same run. Rows:
//  - the site 1 reviewer, who gets the report the server writes from the
//    rows it read: the one-line report within 1.5 times the other;
//  - the monitor, who gets the report as stored: the same (20 runs a side
//    a round, each a few milliseconds).

#include "BenchServer.h"
#include "BenchSummary.h"

#include <QFile>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>

namespace {

constexpr int rows = 44000;
constexpr int rounds = 7;

// The report of received pages, its rows on one line or a line each.
QByteArray pageReport(bool lineBreaks)
{
    QByteArray out = "<html><body><h2>Received pages of plate 1</h2><table border=\"1\">"
                     "<tr><th>Patient</th><th>Visit</th><th>Page</th></tr>";
    for (int i = 0; i < rows; ++i) {
        const int pid = (i % 2 ? 2001 : 1001) + (i / 2) % 998;
        out += "<tr><td>" + QByteArray::number(pid) + "</td><td>" + QByteArray::number(i % 7)
            + "</td><td>Screening page</td></tr>";
        if (lineBreaks)
            out += '\n';
    }
    return out + "</table></body></html>\n";
}

bool putFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

// The reviewer of site 1, who may run every report.
bool reviewerOfSiteOne(const ost::VxServerProcess &s)
{
    QFile f(s.dataDir() + QStringLiteral("/studies/254/perms/reviewer.xml"));
    if (!f.open(QIODevice::ReadOnly))
        return false;
    QByteArray xml = f.readAll();
    f.close();
    xml.replace("<SITES>*</SITES>", "<SITES>1</SITES>").replace("<REPORTS></REPORTS>", "<REPORTS>*</REPORTS>");
    return putFile(f.fileName(), xml);
}

// One row: the login runs the one-line report and the other in turns, each
// side of a round that many times; false when a reply is missing or refused.
bool measure(const char *name, const QString &login, const QString &password, int perRound, benchmark::State &state)
{
    bench::BareConnection c;
    if (!bench::openBare(state, c, login, password, 254))
        return false;
    const auto run = [&c, perRound](const char *report, RoundTimes &into) {
        const QByteArray request
            = "GET /DEdid?cmd=run&type=vxreport&name=" + QByteArray(report) + "&param= HTTP/1.1\r\n" + c.host + "\r\n";
        bool ok = true;
        const auto t0 = std::chrono::steady_clock::now();
        for (int i = 0; i < perRound; ++i) {
            int status = 0;
            ok = bench::bareRound(c.socket, request, c.buffer, &status) && status == 200 && ok;
        }
        into.add(seconds(t0, std::chrono::steady_clock::now()) / perRound);
        return ok;
    };
    RoundTimes oneLine;
    RoundTimes lines;
    bool ok = true;
    for (int i = 0; i < rounds; ++i)
        takeTurns(
            i, [&] { ok = run("VX_oneline", oneLine) && ok; }, [&] { ok = run("VX_lines", lines) && ok; });
    if (!ok) {
        state.SkipWithError("a report was refused");
        benchSummary(name, "-", "- (the report with line breaks)", 0, 1.5);
        return false;
    }
    std::printf("%s: one line %.1f ms (median %.1f), line breaks %.1f ms (median %.1f)\n", name, oneLine.best() * 1e3,
        oneLine.median() * 1e3, lines.best() * 1e3, lines.median() * 1e3);
    benchSummaryRounds(name, BenchFigure("%.1f ms", oneLine.best() * 1e3).text,
        BenchFigure("%.1f ms (with line breaks)", lines.best() * 1e3).text, oneLine, lines, 1.5);
    return true;
}

void BM_ReportLayout(benchmark::State &state)
{
    ost::VxServerProcess *s = bench::server();
    if (!s) {
        state.SkipWithError("vxserver is not available");
        return;
    }
    const QString reports = s->dataDir() + QStringLiteral("/studies/254/reports/vxreport/");
    if (!putFile(reports + QStringLiteral("VX_oneline"), pageReport(false))
        || !putFile(reports + QStringLiteral("VX_lines"), pageReport(true)) || !reviewerOfSiteOne(*s)) {
        state.SkipWithError("the reports could not be written");
        return;
    }
    for (auto _ : state) {
        if (!measure("one-line report, reviewer", QStringLiteral("reviewer"), QStringLiteral("Review254!"), 1, state))
            return;
        measure("one-line report, monitor", QStringLiteral("monitor"), QStringLiteral("Monitor254!"), 20, state);
    }
}

} // namespace

BENCHMARK(BM_ReportLayout)->Iterations(1)->Unit(benchmark::kMillisecond);
