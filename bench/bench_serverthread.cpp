// What one user's long work costs the others on the stand-in. A scan-size
// vital signs page (2,550 x 3,300) fetched covered by a reviewer, against
// the same page fetched as stored by the monitor (its goal: half a second).
// The monitor's heartbeats while four reviewer connections fetch a covered
// 5,700 x 5,700 page three times each, and while 100 connections sign in as
// unknown logins, with a real sign-in among them; the yardstick: the same
// heartbeats with the server idle, measured in the same run. Their goal: no
// heartbeat waits 100 ms, and the sign-in takes less than a second.

#include "BenchSummary.h"

#include "BenchServer.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QThread>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

namespace {

const QString monitorLogin = QStringLiteral("monitor");
const QString monitorPassword = QStringLiteral("Monitor254!");
const QString reviewerLogin = QStringLiteral("reviewer");
const QString reviewerPassword = QStringLiteral("Review254!");

double seconds(std::chrono::steady_clock::time_point from)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - from).count();
}

// A vital signs page of the size given, its boxes inked, as a PNG.
QByteArray pagePng(QSize size)
{
    QImage page(size, QImage::Format_RGB32);
    page.fill(Qt::white);
    QPainter p(&page);
    p.setPen(QPen(Qt::black, qMax(1, size.width() / 400)));
    for (int y = size.height() / 20; y < size.height(); y += size.height() / 30)
        p.drawLine(size.width() / 10, y, size.width() * 9 / 10, y);
    const double sx = size.width() / 850.0;
    const double sy = size.height() / 1100.0;
    p.fillRect(QRectF(380 * sx, 380 * sy, 70 * sx, 32 * sy), Qt::black);
    p.fillRect(QRectF(380 * sx, 450 * sy, 60 * sx, 32 * sy), Qt::black);
    p.end();
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    page.save(&buffer, "PNG");
    return out;
}

QByteArray get(const bench::BareConnection &c, const QByteArray &command)
{
    return "GET /DEdid?cmd=" + command + " HTTP/1.1\r\n" + c.host + "\r\n";
}

// The body of the reply to the request.
QByteArray replyBody(bench::BareConnection &c, const QByteArray &request)
{
    QByteArray body;
    bench::bareRound(c.socket, request, c.buffer, nullptr, &body);
    return body;
}

// Stores the page under a name of the monitor's prefix as the image of the
// vital signs page of patient 1001 at the visit; the name, empty on failure.
QByteArray storePage(bench::BareConnection &monitor, const QByteArray &png, int visit, const QByteArray &prefix,
    const char *number)
{
    const QByteArray name = prefix + number;
    const QByteArray put = "POST /DEdid?cmd=putimage&format=png&imageid=" + name + " HTTP/1.1\r\n" + monitor.host
        + "Content-Length: " + QByteArray::number(png.size()) + "\r\n\r\n" + png;
    const QByteArray line = "d|1|1|" + name + "|254|2|" + QByteArray::number(visit)
        + "|1001|19/11/2026|71.8|124|35|0|1|*|*|\r\n";
    const QByteArray save = "POST /DEdid?cmd=putrecord&id=1001&visit=" + QByteArray::number(visit)
        + "&plate=2 HTTP/1.1\r\n" + monitor.host + "Content-Length: " + QByteArray::number(line.size()) + "\r\n\r\n"
        + line;
    int status = 0;
    if (!bench::bareRound(monitor.socket, put, monitor.buffer, &status) || status != 200)
        return QByteArray();
    if (!bench::bareRound(monitor.socket, save, monitor.buffer, &status) || status != 200)
        return QByteArray();
    return name;
}

void BM_ServerThread(benchmark::State &state)
{
    ost::VxServerProcess *s = bench::server();
    if (!s) {
        state.SkipWithError("vxserver is not available");
        return;
    }
    bench::BareConnection monitor;
    bench::BareConnection reviewer;
    if (!monitor.open(s->port(), monitorLogin, monitorPassword, 254)
        || !reviewer.open(s->port(), reviewerLogin, reviewerPassword, 254)) {
        state.SkipWithError("no session");
        return;
    }
    int status = 0;
    const QByteArray prefix = replyBody(monitor, get(monitor, "sequence")).trimmed();
    if (prefix.size() != 9) {
        state.SkipWithError("no image name prefix");
        return;
    }
    const QByteArray scan = storePage(monitor, pagePng(QSize(2550, 3300)), 7, prefix, "001");
    const QByteArray large = storePage(monitor, pagePng(QSize(5700, 5700)), 8, prefix, "002");
    if (scan.isEmpty() || large.isEmpty()) {
        state.SkipWithError("the pages could not be stored");
        return;
    }

    RoundTimes covered;
    RoundTimes asStored;
    std::vector<double> idle;
    std::vector<double> duringCovers;
    std::vector<double> duringSignIns;
    double signIn = 0;
    int pass = 0;
    for (auto _ : state) {
        // The scan-size page, covered for the reviewer and as stored for
        // the monitor, turn about.
        takeTurns(
            pass++,
            [&] {
                const auto t0 = std::chrono::steady_clock::now();
                bench::bareRound(reviewer.socket, get(reviewer, "getimage&imageid=" + scan), reviewer.buffer, &status);
                covered.add(seconds(t0));
            },
            [&] {
                const auto t0 = std::chrono::steady_clock::now();
                bench::bareRound(monitor.socket, get(monitor, "getimage&imageid=" + scan), monitor.buffer);
                asStored.add(seconds(t0));
            });
        if (status != 200) {
            state.SkipWithError("the covered page was not served");
            return;
        }
        const std::vector<double> still = bench::heartbeatsWhile(
            monitor, [] { return true; }, 200);
        idle.insert(idle.end(), still.begin(), still.end());

        // Four reviewer connections, three covered large pages each.
        std::vector<std::unique_ptr<bench::BareConnection>> readers;
        for (int i = 0; i < 4; ++i) {
            readers.push_back(std::make_unique<bench::BareConnection>());
            if (!readers.back()->open(s->port(), reviewerLogin, reviewerPassword, 254)) {
                state.SkipWithError("a reader could not sign in");
                return;
            }
        }
        for (auto &r : readers)
            for (int i = 0; i < 3; ++i)
                r->socket.write(get(*r, "getimage&imageid=" + large));
        const auto coversDone = [&] {
            int done = 0;
            for (auto &r : readers)
                done += bench::wholeReplies(r->socket, r->buffer);
            return done < 12;
        };
        const std::vector<double> busy = bench::heartbeatsWhile(monitor, coversDone, 200000);
        duringCovers.insert(duringCovers.end(), busy.begin(), busy.end());
        while (coversDone())
            QThread::msleep(10);

        // 100 connections sign in as unknown logins; the monitor signs in
        // again on a connection of its own among them.
        std::vector<std::unique_ptr<QSslSocket>> guests;
        for (int i = 0; i < 100; ++i) {
            guests.push_back(std::make_unique<QSslSocket>());
            guests.back()->setSslConfiguration(QSslConfiguration::defaultConfiguration());
            guests.back()->connectToHostEncrypted(QStringLiteral("localhost"), s->port());
        }
        for (auto &g : guests)
            g->waitForEncrypted(10000);
        for (int i = 0; i < 100; ++i)
            guests[size_t(i)]->write("GET /DEdid?cmd=authorize&username=nobody" + QByteArray::number(i)
                + "&password=wrong&prog=bench HTTP/1.1\r\n" + monitor.host + "\r\n");
        for (auto &g : guests)
            g->flush();
        // The monitor signs in on a thread of its own, so that the
        // heartbeats are taken while the guests or the sign-in are still in
        // the server's hands, not only after the sign-in came back.
        std::atomic<bool> lateDone { false };
        bool lateSignedIn = false;
        double lateTime = 0;
        std::thread lateThread([&] {
            bench::BareConnection late;
            const auto t0 = std::chrono::steady_clock::now();
            lateSignedIn = late.open(s->port(), monitorLogin, monitorPassword);
            lateTime = seconds(t0);
            lateDone = true;
        });
        std::vector<QByteArray> buffers(guests.size());
        const auto crowdBusy = [&] {
            int done = 0;
            for (size_t i = 0; i < guests.size(); ++i)
                done += bench::wholeReplies(*guests[i], buffers[i]);
            return done < int(guests.size()) || !lateDone;
        };
        const std::vector<double> crowd = bench::heartbeatsWhile(monitor, crowdBusy, 200000);
        lateThread.join();
        if (!lateSignedIn) {
            state.SkipWithError("the monitor could not sign in among the guests");
            return;
        }
        signIn = qMax(signIn, lateTime);
        duringSignIns.insert(duringSignIns.end(), crowd.begin(), crowd.end());
    }
    std::printf("scan-size page covered: %.0f ms median (as stored %.1f ms)\n", covered.median() * 1e3,
        asStored.median() * 1e3);
    std::printf("heartbeat: idle %.2f ms median; during covers %.2f ms median, %.1f ms worst (%zu); during sign-ins "
                "%.2f ms median, %.1f ms worst (%zu); a real sign-in %.0f ms\n",
        bench::median(idle) * 1e3, bench::median(duringCovers) * 1e3, bench::worst(duringCovers) * 1e3,
        duringCovers.size(), bench::median(duringSignIns) * 1e3, bench::worst(duringSignIns) * 1e3,
        duringSignIns.size(), signIn * 1e3);
    benchSummary("scan-size page covered", BenchFigure("%.0f ms", covered.median() * 1e3).text,
        "0.5 s (the goal)", covered.median() / 0.5, 1);
    benchSummary("heartbeat during covers", BenchFigure("%.1f ms worst", bench::worst(duringCovers) * 1e3).text,
        BenchFigure("100 ms (the goal; idle %.2f ms)", bench::median(idle) * 1e3).text,
        bench::worst(duringCovers) / 0.1, 1);
    benchSummary("heartbeat during 100 sign-ins", BenchFigure("%.1f ms worst", bench::worst(duringSignIns) * 1e3).text,
        BenchFigure("100 ms (the goal; idle %.2f ms)", bench::median(idle) * 1e3).text,
        bench::worst(duringSignIns) / 0.1, 1);
    benchSummary("sign-in among 100 unknown", BenchFigure("%.0f ms", signIn * 1e3).text, "1 s (the goal)", signIn, 1);
}

} // namespace

BENCHMARK(BM_ServerThread)->Iterations(3)->Unit(benchmark::kMillisecond);
