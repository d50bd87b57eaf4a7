// What a planted XML document costs the stand-in: every reading of XML
// from outside goes through one bound (attributes of an element, names,
// depth), so that the stream reader's check of an element's attributes
// against each other, in the square of their number, never meets 90,000
// of them. The batch list of a study whose logs hold a run log of about 1 MB
// whose root carries 90,000 attributes, against the same list with an
// ordinary log of the same size in its place (the yardstick, turn about in
// the same run): at most one and a half times as long (it took seconds,
// every other connection waiting as long). The same for a count search
// (metastatus) of about 1 MB whose root carries as many, against one of the
// client's own form as large (700 KB of patients).

#include "BenchSummary.h"

#include "BenchServer.h"

#include <QFile>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>

namespace {

const QString monitorLogin = QStringLiteral("monitor");
const QString monitorPassword = QStringLiteral("Monitor254!");

QByteArray manyAttributes(int count)
{
    QByteArray out;
    for (int i = 0; i < count; ++i)
        out += " a" + QByteArray::number(i) + "=\"1\"";
    return out;
}

QByteArray plantedLog()
{
    return "<?xml version=\"1.0\"?>\n<BATCHLOG" + manyAttributes(90000)
        + ">\n <SRC>vitals.ctl</SRC>\n <USER>monitor</USER>\n</BATCHLOG>\n";
}

// A run log as the runner writes it, of records of the first site, at
// least as large as the size given.
QByteArray ordinaryLog(qsizetype size)
{
    QByteArray log = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<BATCHLOG version=\"1.0\" n=\"vitals\">\n"
                     " <SRC>vitals.ctl</SRC>\n <USER>monitor</USER>\n";
    for (int i = 0; log.size() < size; ++i)
        log += " <R>\n  <K i=\"" + QByteArray::number(1001 + i % 999)
            + "\" v=\"1\" p=\"2\"/>\n  <A s=\"2\" l=\"1\" im=\"0000/0000000\"/>\n </R>\n";
    return log + "</BATCHLOG>\n";
}

bool store(bench::BareConnection &monitor, const QByteArray &name, const QByteArray &log)
{
    int status = 0;
    bench::bareRound(monitor.socket,
        "POST /DEdid?cmd=putfile&type=batchlog&name=" + name + " HTTP/1.1\r\n" + monitor.host
            + "Content-Length: " + QByteArray::number(log.size()) + "\r\n\r\n" + log,
        monitor.buffer, &status);
    return status == 200;
}

// The reply's body and status, its time added to the side's.
QByteArray timed(bench::BareConnection &c, const QByteArray &request, RoundTimes &side, int &status)
{
    QByteArray body;
    status = 0;
    const auto t0 = std::chrono::steady_clock::now();
    bench::bareRound(c.socket, request, c.buffer, &status, &body);
    side.add(seconds(t0, std::chrono::steady_clock::now()));
    return body;
}

void BM_PlantedLogListing(benchmark::State &state)
{
    ost::VxServerProcess *s = bench::server();
    bench::BareConnection monitor;
    const QByteArray planted = plantedLog();
    const QByteArray plain = ordinaryLog(planted.size());
    const QString folder = s ? s->dataDir() + QStringLiteral("/studies/254/files/batchlog/") : QString();
    if (!s || !monitor.open(s->port(), monitorLogin, monitorPassword, 254)) {
        state.SkipWithError("vxserver is not available");
        benchSummary("batch list with a planted log", "-", "- (with a plain log)", 0, 1.5);
        return;
    }
    const QByteArray list = "GET /DEdid?cmd=enumerate&type=batch HTTP/1.1\r\n" + monitor.host + "\r\n";
    RoundTimes ours;
    RoundTimes yard;
    bool alike = true;
    takeTurnsInRounds(
        state, 5,
        [&] {
            QFile::remove(folder + QStringLiteral("bench-plain.log"));
            alike = alike && store(monitor, "bench-planted.log", planted);
            int status = 0;
            const QByteArray body = timed(monitor, list, ours, status);
            alike = alike && status == 200 && !body.contains("bench-planted.log");
        },
        [&] {
            QFile::remove(folder + QStringLiteral("bench-planted.log"));
            alike = alike && store(monitor, "bench-plain.log", plain);
            int status = 0;
            const QByteArray body = timed(monitor, list, yard, status);
            alike = alike && status == 200 && body.contains("L|vitals.ctl|bench-plain.log|");
        });
    QFile::remove(folder + QStringLiteral("bench-planted.log"));
    QFile::remove(folder + QStringLiteral("bench-plain.log"));
    const BenchFigure figure("%.1f ms (planted log)", ours.median() * 1000);
    const BenchFigure yardstick("%.1f ms (a plain log)", yard.median() * 1000);
    if (!alike) {
        benchSummaryMismatch("batch list with a planted log", figure.text, yardstick.text, 1.5,
            "a list was refused, listed the planted log or left the plain one out");
        return;
    }
    std::printf("batch list with a log of %.2f MB whose root carries 90,000 attributes: %.1f ms; with a plain log of "
                "as many bytes: %.1f ms, medians\n",
        double(planted.size()) / 1e6, ours.median() * 1000, yard.median() * 1000);
    benchSummaryRounds("batch list with a planted log", figure.text, yardstick.text, ours, yard, 1.5);
}

void BM_PlantedSearchBody(benchmark::State &state)
{
    ost::VxServerProcess *s = bench::server();
    bench::BareConnection monitor;
    if (!s || !monitor.open(s->port(), monitorLogin, monitorPassword, 254)) {
        state.SkipWithError("vxserver is not available");
        benchSummary("count search with a planted body", "-", "- (a plain body)", 0, 1.5);
        return;
    }
    const QByteArray planted
        = "<REQUEST" + manyAttributes(90000) + "><HEADER>metastatus</HEADER><PIDS>1001</PIDS><TYPE>qc</TYPE></REQUEST>";
    const QByteArray plain = "<REQUEST><HEADER>metastatus</HEADER><PIDS>" + QByteArray("9999,").repeated(140000)
        + "1001</PIDS><TYPE>qc</TYPE></REQUEST>";
    const auto post = [&monitor](const QByteArray &body) -> QByteArray {
        return "POST /DEdid?cmd=metastatus HTTP/1.1\r\n" + monitor.host
            + "Content-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body;
    };
    RoundTimes ours;
    RoundTimes yard;
    bool alike = true;
    takeTurnsInRounds(
        state, 5,
        [&] {
            int status = 0;
            timed(monitor, post(planted), ours, status);
            alike = alike && status == 400;
        },
        [&] {
            int status = 0;
            timed(monitor, post(plain), yard, status);
            alike = alike && status == 200;
        });
    const BenchFigure figure("%.1f ms (planted body)", ours.median() * 1000);
    const BenchFigure yardstick("%.1f ms (a plain body)", yard.median() * 1000);
    if (!alike) {
        benchSummaryMismatch("count search with a planted body", figure.text, yardstick.text, 1.5,
            "the planted body was not refused, or the plain one not answered");
        return;
    }
    std::printf("count search of %.2f MB whose root carries 90,000 attributes: %.1f ms; a plain one of %.2f MB: "
                "%.1f ms, medians\n",
        double(planted.size()) / 1e6, ours.median() * 1000, double(plain.size()) / 1e6, yard.median() * 1000);
    benchSummaryRounds("count search with a planted body", figure.text, yardstick.text, ours, yard, 1.5);
}

} // namespace

BENCHMARK(BM_PlantedLogListing)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlantedSearchBody)->Iterations(1)->Unit(benchmark::kMillisecond);
