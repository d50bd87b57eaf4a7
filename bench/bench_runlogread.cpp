// What a batch run log costs the stand-in when a reader short of a right
// reads it, and the server writes it anew from what passes. A 13.5 MB log of
// 24,000 records of the second site before 24,000 of the first, read by the
// site user (who gets the first site's records, the masked weight blank).
// The yardstick, measured in the same run, turn about: the same log read
// by the monitor, who gets it as stored, and one plain reading of its XML
// here (the least that any reply written from a reading of it costs). Its
// goal: two and a half times that at most, whatever the share of records
// left out. Then the peak of a server of its own while the site user reads
// a 4 MiB log of 1,048,576 elements the runner writes nowhere (in a value
// of the masked weight), against the log's own size: the peak may grow by
// four times the log at most. Beside the first, the monitor's heartbeats
// while the site user reads the 13.5 MB log, which the server writes anew
// off its own thread, against plain heartbeats of the server at rest in the
// same run: no heartbeat may wait 100 ms.

#include "BenchSeed.h"
#include "BenchSummary.h"

#include "BenchServer.h"

#include <QBuffer>
#include <QFile>
#include <QXmlStreamReader>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <vector>

namespace {

const QString monitorLogin = QStringLiteral("monitor");
const QString monitorPassword = QStringLiteral("Monitor254!");
const QString siteLogin = QStringLiteral("siteuser");
const QString sitePassword = QStringLiteral("Site254go");

// The body of the reply to the request, and its status.
QByteArray replyBody(bench::BareConnection &c, const QByteArray &request, int &status)
{
    QByteArray body;
    status = 0;
    bench::bareRound(c.socket, request, c.buffer, &status, &body);
    return body;
}

QByteArray logHead()
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<!--DEdavor Version: 2016.0.1-->\n"
           "<BATCHLOG version=\"1.0\" n=\"vitals\">\n"
           " <USER>monitor</USER>\n";
}

// A record of the vital signs page of the patient as the runner logs a
// stored weight, and the log of those given.
QByteArray record(quint64 pid)
{
    const QByteArray id = QByteArray::number(pid);
    return " <!--Begin record (" + id + ",1,2) at 16:44:9.512-->\n <R>\n  <K i=\"" + id
        + "\" v=\"1\" p=\"2\"/>\n  <A s=\"2\" l=\"1\" im=\"0000/0000000\"/>\n  <V n=\"Weight\">\n"
          "   <E w=\"fx\" n=\"check_weight_in_range()\">\n    <D fr=\"1\" c=\"1\">\n     <V n=\"Weight\"/>\n"
          "     <O>72.0</O>\n     <N>72.5</N>\n    </D>\n   </E>\n  </V>\n </R>\n";
}

QByteArray twoSites()
{
    QByteArray log = logHead();
    const QByteArray readable = record(1001);
    for (int i = 0; i < 24000; ++i)
        log += record(2001 + quint64(i % 999));
    for (int i = 0; i < 24000; ++i)
        log += readable;
    return log + " <SUMMARY><NR ok=\"48000\"/></SUMMARY>\n</BATCHLOG>\n";
}

QByteArray elementHeavy()
{
    QByteArray inside;
    inside.reserve(4 * 1024 * 1024);
    for (int i = 0; i < 1024 * 1024; ++i)
        inside += "<b/>";
    return logHead()
        + " <R>\n  <K i=\"1001\" v=\"1\" p=\"2\"/>\n  <V n=\"Weight\"><E w=\"fx\" n=\"fix\"><D fr=\"1\" c=\"1\">"
        + "<V n=\"Weight\"/><O>72.0" + inside + "</O><N>72.5</N></D></E></V>\n </R>\n</BATCHLOG>\n";
}

bool store(bench::BareConnection &monitor, const QByteArray &name, const QByteArray &log)
{
    int status = 0;
    replyBody(monitor,
        "POST /DEdid?cmd=putfile&type=batchlog&name=" + name + " HTTP/1.1\r\n" + monitor.host
            + "Content-Length: " + QByteArray::number(log.size()) + "\r\n\r\n" + log,
        status);
    return status == 200;
}

QByteArray readLog(const bench::BareConnection &c, const QByteArray &name)
{
    return "GET /DEdid?cmd=getfile&type=batchlog&name=" + name + " HTTP/1.1\r\n" + c.host + "\r\n";
}

// Gives the site user of the server the batch tool (its permission file is
// read at each select-study) and signs in both readers, the monitor storing
// the log under the name; false when a step fails.
bool readers(ost::VxServerProcess *s, bench::BareConnection &monitor, bench::BareConnection &site,
    const QByteArray &name, const QByteArray &log)
{
    if (!s)
        return false;
    QFile f(s->dataDir() + QStringLiteral("/studies/254/perms/siteuser.xml"));
    if (!f.open(QIODevice::ReadOnly))
        return false;
    QByteArray xml = f.readAll();
    f.close();
    xml.replace("<TOOLS></TOOLS>", "<TOOLS>9</TOOLS>");
    if (!xml.contains("<TOOLS>9</TOOLS>") || !f.open(QIODevice::WriteOnly | QIODevice::Truncate)
        || f.write(xml) != xml.size())
        return false;
    f.close();
    return monitor.open(s->port(), monitorLogin, monitorPassword, 254)
        && site.open(s->port(), siteLogin, sitePassword, 254) && store(monitor, name, log);
}

// The monitor's heartbeats while the site user reads the stored log, turn
// about with plain heartbeats: its row of the table.
void heartbeatWhileFiltered(bench::BareConnection &monitor, bench::BareConnection &site, const QByteArray &name)
{
    std::vector<double> plain;
    std::vector<double> during;
    bool served = true;
    for (int pass = 0; pass < 10; ++pass) {
        takeTurns(
            pass,
            [&] {
                site.socket.write(readLog(site, name));
                site.socket.flush();
                const std::vector<double> waits = bench::heartbeatsWhile(
                    monitor, [&] { return bench::wholeReplies(site.socket, site.buffer) < 1; }, 1000000);
                while (bench::wholeReplies(site.socket, site.buffer) < 1)
                    if (!site.socket.waitForReadyRead(10000))
                        break;
                served = served && !waits.empty() && site.buffer.startsWith("HTTP/1.1 200");
                site.buffer.clear();
                during.insert(during.end(), waits.begin(), waits.end());
            },
            [&] {
                const std::vector<double> waits = bench::heartbeatsWhile(
                    monitor, [] { return true; }, 200);
                served = served && !waits.empty();
                plain.insert(plain.end(), waits.begin(), waits.end());
            });
    }
    const BenchFigure figure("%.1f ms worst", bench::worst(during) * 1e3);
    const BenchFigure yardstick("100 ms (the goal; plain %.2f ms)", bench::median(plain) * 1e3);
    if (!served) {
        benchSummaryMismatch("heartbeat while a log is filtered", figure.text, yardstick.text, 1,
            "a heartbeat or the log was not answered");
        return;
    }
    std::printf("heartbeat while the site user's run log is filtered: %.2f ms median, %.1f ms worst (%zu); plain "
                "%.2f ms median, %.1f ms worst (%zu)\n",
        bench::median(during) * 1e3, bench::worst(during) * 1e3, during.size(), bench::median(plain) * 1e3,
        bench::worst(plain) * 1e3, plain.size());
    benchSummary("heartbeat while a log is filtered", figure.text, yardstick.text, bench::worst(during) / 0.1, 1);
}

void BM_RunLogRead(benchmark::State &state)
{
    ost::VxServerProcess *s = bench::server();
    bench::BareConnection monitor;
    bench::BareConnection site;
    const QByteArray log = twoSites();
    if (!readers(s, monitor, site, "bench-sites.log", log)) {
        state.SkipWithError("vxserver is not available, or the log could not be stored");
        benchSummary("run log read", "-", "- (the monitor's read, a reading)", 0, 2.5);
        benchSummary("heartbeat while a log is filtered", "-", "100 ms (the goal)", 0, 1);
        return;
    }
    RoundTimes ours;
    RoundTimes yard;
    RoundTimes monitorReads;
    qsizetype shownSize = 0;
    bool alike = true;
    takeTurnsInRounds(
        state, 5,
        [&] {
            const auto t0 = std::chrono::steady_clock::now();
            int status = 0;
            const QByteArray shown = replyBody(site, readLog(site, "bench-sites.log"), status);
            ours.add(seconds(t0, std::chrono::steady_clock::now()));
            // The first site's records alone, the weight blank.
            shownSize = shown.size();
            alike = alike && status == 200 && !shown.contains("i=\"2001\"") && !shown.contains("72.5")
                && shown.count("<K i=\"1001\"") == 24000;
        },
        [&] {
            const auto t0 = std::chrono::steady_clock::now();
            int status = 0;
            const QByteArray whole = replyBody(monitor, readLog(monitor, "bench-sites.log"), status);
            const auto t1 = std::chrono::steady_clock::now();
            QBuffer bytes;
            bytes.setData(whole);
            bytes.open(QIODevice::ReadOnly);
            QXmlStreamReader xr(&bytes);
            while (!xr.atEnd())
                xr.readNext();
            monitorReads.add(seconds(t0, t1));
            yard.add(seconds(t0, std::chrono::steady_clock::now()));
            alike = alike && status == 200 && whole == log && !xr.hasError();
        });
    heartbeatWhileFiltered(monitor, site, "bench-sites.log");
    QFile::remove(s->dataDir() + QStringLiteral("/studies/254/files/batchlog/bench-sites.log"));
    const BenchFigure figure("%.0f ms (site user)", ours.median() * 1000);
    const BenchFigure yardstick("%.0f ms (the monitor's read, a reading)", yard.median() * 1000);
    if (!alike) {
        benchSummaryMismatch(
            "run log read", figure.text, yardstick.text, 2.5, "a reply was not the log as its reader may read it");
        return;
    }
    state.counters["MB_log"] = double(log.size()) / 1e6;
    state.counters["MB_shown"] = double(shownSize) / 1e6;
    std::printf("run log of %.1f MB: site user %.0f ms (%.1f MB shown), monitor %.0f ms, monitor and a reading "
                "%.0f ms, medians\n",
        double(log.size()) / 1e6, ours.median() * 1000, double(shownSize) / 1e6, monitorReads.median() * 1000,
        yard.median() * 1000);
    benchSummaryRounds("run log read", figure.text, yardstick.text, ours, yard, 2.5);
}

void BM_RunLogMemory(benchmark::State &state)
{
    // A server of its own: one that has held a larger reply before keeps
    // the memory it freed, and would show no peak.
    ost::VxServerProcess own;
    ost::VxServerProcess *s = bench::server() && own.start() ? &own : nullptr;
    bench::BareConnection monitor;
    bench::BareConnection site;
    const QByteArray log = elementHeavy();
    if (!readers(s, monitor, site, "bench-elements.log", log)) {
        state.SkipWithError("vxserver is not available, or the log could not be stored");
        benchSummary("run log memory", "-", "- (the 4 MiB log)", 0, 4.0);
        return;
    }
    const QString pid = QString::number(s->processId());
    qint64 growthKiB = -1;
    bool alike = true;
    for (auto _ : state) {
        QFile reset(QStringLiteral("/proc/%1/clear_refs").arg(pid));
        const qint64 before = bench::statusKb(pid, "VmRSS");
        if (!reset.open(QIODevice::WriteOnly) || reset.write("5") != 1 || before < 0)
            break;
        reset.close();
        int status = 0;
        const QByteArray shown = replyBody(site, readLog(site, "bench-elements.log"), status);
        const qint64 peak = bench::statusKb(pid, "VmHWM");
        growthKiB = peak < 0 ? -1 : peak - before;
        alike = status == 200 && !shown.contains("72.0") && !shown.contains("<b/>") && shown.contains("<O></O>");
    }
    const double logKiB = double(log.size()) / 1024;
    const BenchFigure yardstick("%.0f MiB (the log)", logKiB / 1024);
    if (growthKiB < 0) {
        benchSummary("run log memory", "-", yardstick.text, 0, 4.0);
        return;
    }
    const BenchFigure figure("%.1f MiB peak growth", double(growthKiB) / 1024);
    if (!alike) {
        benchSummaryMismatch("run log memory", figure.text, yardstick.text, 4.0,
            "the reply was not the log as the site user may read it");
        return;
    }
    state.counters["MiB_growth"] = double(growthKiB) / 1024;
    std::printf("element-heavy run log of %.0f MiB: the server's peak grew %.1f MiB (%.2f of the log)\n", logKiB / 1024,
        double(growthKiB) / 1024, double(growthKiB) / logKiB);
    benchSummary("run log memory", figure.text, yardstick.text, double(growthKiB) / logKiB, 4.0);
}

} // namespace

BENCHMARK(BM_RunLogRead)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RunLogMemory)->Iterations(1)->Unit(benchmark::kMillisecond);
