// What the stand-in's searches and listings cost on a trial-size study
// (BenchTrial.h), against the same requests on the demo study in the same
// run. Rows:
//  - a one-patient taskbyfields (30 pages on the trial store, 4 on the
//    demo), the 3-patient site's ptlist (the demo's site 1 has 3) and the
//    QC report plate's exportplate (the same 2 pages on both), each against
//    the same ask of the demo (at most 5 times its cost): what is asked
//    costs the same, however large the store;
//  - beside them, shown and not held to the demo's, a 200-patient site's
//    ptlist and a 10,000-page plate's exportplate, with their cost a page;
//  - a whole-study status (at most 0.5 s);
//  - while 8 whole-study searches run (4 status, 4 taskbyfields with a
//    1,000-letter pattern that matches nothing), another connection's
//    getrecord (its slowest at most 50 ms) and the server's memory (its
//    peak at most 100 MB above its size at rest, before any search ran);
//  - the server's memory after three connections each took the largest
//    export (plain and compressed) and stay open, against the export's
//    size (at most a quarter of it): a reply is let go once sent;
//  - the server's peak while 16 connections of one login each ask for that
//    export and read nothing, against the export's size: their replies
//    hold the login's share (16 MiB) and one export more, at most three
//    exports' size where they held sixteen.
//  - the most the replies held while 16 logins, and then 32, each ask for
//    that export on a connection and read nothing, as the control path
//    tells, against the total (64 MiB), two exports and 256 KiB for each
//    login (at most 1.05 of it): the builds past two wait at the total,
//    however many logins ask; the server's peak beside it, shown.

#include "BenchSeed.h"
#include "BenchServer.h"
#include "BenchSummary.h"
#include "BenchTrial.h"

#include <QFile>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QThread>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <tuple>
#include <vector>

namespace {

using trial::login;
using trial::password;

QByteArray post(const bench::BareConnection &c, const QByteArray &command, const QByteArray &body)
{
    return "POST /DEdid?cmd=" + command + " HTTP/1.1\r\n" + c.host
        + "Content-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body;
}

QByteArray get(const bench::BareConnection &c, const QByteArray &query)
{
    return "GET /DEdid?cmd=" + query + " HTTP/1.1\r\n" + c.host + "\r\n";
}

// Seconds one request takes, best and median of rounds on each side in
// turn; false when a reply is missing or not the status expected.
bool compareRounds(bench::BareConnection &trial, bench::BareConnection &demo, const QByteArray &trialRequest,
    const QByteArray &demoRequest, int rounds, int status, RoundTimes &ours, RoundTimes &yard)
{
    bool ok = true;
    auto timed = [&](bench::BareConnection &c, const QByteArray &request, RoundTimes &into) {
        int got = 0;
        const auto t0 = std::chrono::steady_clock::now();
        ok = bench::bareRound(c.socket, request, c.buffer, &got) && got == status && ok;
        into.add(seconds(t0, std::chrono::steady_clock::now()));
    };
    for (int i = 0; i < rounds; ++i)
        takeTurns(
            i, [&] { timed(trial, trialRequest, ours); }, [&] { timed(demo, demoRequest, yard); });
    return ok;
}

// Whether a whole reply is in the buffer; takes it out when it is.
bool replyIn(QByteArray &buffer)
{
    const qsizetype end = buffer.indexOf("\r\n\r\n");
    if (end < 0)
        return false;
    const QByteArray head = buffer.left(end).toLower();
    const qsizetype at = head.indexOf("content-length:");
    const qsizetype length = at < 0 ? 0 : head.mid(at + 15, head.indexOf('\r', at) - at - 15).trimmed().toLongLong();
    if (buffer.size() < end + 4 + length)
        return false;
    buffer.remove(0, end + 4 + length);
    return true;
}

// The logins reader0 .. reader<count - 1> in the seed, each as the demo's
// reviewer: its password and its rights.
constexpr int readers = 32;
const QString readerPassword = QStringLiteral("Review254!");

bool addReaders(const QString &seed)
{
    QFile users(seed + QStringLiteral("/users.json"));
    if (!users.open(QIODevice::ReadOnly))
        return false;
    QJsonObject root = QJsonDocument::fromJson(users.readAll()).object();
    users.close();
    QJsonArray list = root.value(QStringLiteral("users")).toArray();
    QJsonObject reviewer;
    for (const QJsonValue &u : list)
        if (u.toObject().value(QStringLiteral("login")).toString() == QLatin1String("reviewer"))
            reviewer = u.toObject();
    QFile perms(seed + QStringLiteral("/studies/254/perms/reviewer.xml"));
    if (reviewer.isEmpty() || !perms.open(QIODevice::ReadOnly))
        return false;
    const QByteArray xml = perms.readAll();
    for (int i = 0; i < readers; ++i) {
        QJsonObject u = reviewer;
        u.insert(QStringLiteral("login"), QStringLiteral("reader%1").arg(i));
        list.append(u);
        QFile f(seed + QStringLiteral("/studies/254/perms/reader%1.xml").arg(i));
        const QByteArray user = "<USER>reader" + QByteArray::number(i) + "</USER>";
        const QByteArray mine = QByteArray(xml).replace("<USER>reviewer</USER>", user);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(mine) != mine.size())
            return false;
    }
    root.insert(QStringLiteral("users"), list);
    const QByteArray out = QJsonDocument(root).toJson();
    return users.open(QIODevice::WriteOnly | QIODevice::Truncate) && users.write(out) == out.size();
}

// What the server's replies hold, as its control path tells: held, peak
// (since the last ask), builds, waiting; empty when it does not answer.
QHash<QByteArray, qint64> replyFigures(bench::BareConnection &c, const QByteArray &token)
{
    QHash<QByteArray, qint64> out;
    QByteArray body;
    int status = 0;
    if (!bench::bareRound(c.socket, "GET /control/replies?token=" + token + " HTTP/1.1\r\n" + c.host + "\r\n", c.buffer,
            &status, &body)
        || status != 200)
        return out;
    for (const QByteArray &line : body.split('\n'))
        if (!line.isEmpty())
            out.insert(line.split(' ').value(0), line.split(' ').value(1).toLongLong());
    return out;
}

void BM_SearchScale(benchmark::State &state)
{
    for (auto _ : state) {
        bench::BareConnection demo;
        if (!bench::openBare(state, demo, login, password, 254))
            return;
        QTemporaryDir dir;
        const QString seed = dir.path() + QStringLiteral("/seed");
        const auto g0 = std::chrono::steady_clock::now();
        trial::TrialServer server;
        if (!dir.isValid() || !trial::writeTrialSeed(seed) || !addReaders(seed)
            || !server.start(seed, dir.path() + QStringLiteral("/data"))) {
            state.SkipWithError("the trial store could not be made");
            for (const char *row : { "one-patient search", "3-patient site ptlist", "2-page plate exportplate",
                     "study status", "getrecord under 8 searches", "memory under 8 searches", "memory after 3 exports",
                     "memory with 16 unread exports", "held with 16 logins' unread exports",
                     "held with 32 logins' unread exports" })
                benchSummary(row, "-", "-", 0, 1);
            return;
        }
        std::printf("trial store: 300,000 pages generated and imported in %.1f s\n",
            seconds(g0, std::chrono::steady_clock::now()));
        bench::BareConnection trial;
        if (!trial.open(server.port, login, password, 254)) {
            state.SkipWithError("the trial server refused the sign-in");
            return;
        }
        // The server's size at rest, before any search has run.
        const qint64 pid = server.process.processId();
        const qint64 idleKb = bench::statusKb(QString::number(pid), "VmRSS");
        const QByteArray onePatient = "type data\ncenters \npids 1001\nvisits \nplates \n";
        struct Row
        {
            const char *name;
            QByteArray trialRequest;
            QByteArray demoRequest;
            int rounds;
        };
        const Row rows[] = {
            { "one-patient search", post(trial, "taskbyfields", onePatient), post(demo, "taskbyfields", onePatient),
                40 },
            { "3-patient site ptlist", get(trial, "ptlist&site=51"), get(demo, "ptlist&site=1"), 40 },
            { "2-page plate exportplate", get(trial, "exportplate&plate=501&all_status=1"),
                get(demo, "exportplate&plate=501&all_status=1"), 40 },
        };
        for (const Row &row : rows) {
            RoundTimes ours;
            RoundTimes yard;
            if (!compareRounds(trial, demo, row.trialRequest, row.demoRequest, row.rounds, 200, ours, yard)) {
                benchSummary(row.name, "-", "- (the same request on the demo)", 0, 5);
                continue;
            }
            std::printf("%s: trial %.2f ms, demo %.2f ms (best)\n", row.name, ours.best() * 1e3, yard.best() * 1e3);
            benchSummaryRounds(row.name, BenchFigure("%.2f ms", ours.best() * 1e3).text,
                BenchFigure("%.2f ms on the demo", yard.best() * 1e3).text, ours, yard, 5);
        }

        // A full site's ptlist and a full plate's exportplate, whose answers
        // grow with the study: shown, not held to the demo's.
        for (const auto &[name, request, pages] :
            { std::tuple { "200-patient site ptlist", get(trial, "ptlist&site=1"), 6000 },
                std::tuple { "10,000-page plate exportplate", get(trial, "exportplate&plate=1"), 10000 } }) {
            RoundTimes times;
            for (int i = 0; i < 10; ++i) {
                const auto t0 = std::chrono::steady_clock::now();
                bench::bareRound(trial.socket, request, trial.buffer);
                times.add(seconds(t0, std::chrono::steady_clock::now()));
            }
            std::printf(
                "%s: %.2f ms best, %.2f us a page read\n", name, times.best() * 1e3, times.best() * 1e6 / pages);
        }

        // The whole study's status, against its goal.
        const QByteArray everything = "centers \r\npids \r\nvisits \r\nplates \r\n";
        RoundTimes status;
        bool statusOk = true;
        for (int i = 0; i < 5; ++i) {
            int got = 0;
            const auto t0 = std::chrono::steady_clock::now();
            statusOk = bench::bareRound(trial.socket, post(trial, "status", everything), trial.buffer, &got)
                && got == 200 && statusOk;
            status.add(seconds(t0, std::chrono::steady_clock::now()));
        }
        std::printf("study status: %.0f ms best, %.0f ms median\n", status.best() * 1e3, status.median() * 1e3);
        benchSummary("study status", BenchFigure("%.0f ms", status.median() * 1e3).text, "0.5 s (the goal)",
            statusOk ? status.median() / 0.5 : 0, 1);

        // Another connection's getrecord while 8 whole-study searches run,
        // and the server's memory meanwhile.
        std::vector<std::unique_ptr<bench::BareConnection>> searchers;
        for (int i = 0; i < 8; ++i) {
            searchers.push_back(std::make_unique<bench::BareConnection>());
            if (!searchers.back()->open(server.port, login, password, 254)) {
                state.SkipWithError("a searching connection could not sign in");
                return;
            }
        }
        bench::BareConnection reader;
        if (!reader.open(server.port, login, password, 254)) {
            state.SkipWithError("the reading connection could not sign in");
            return;
        }
        const QByteArray getRecord = get(reader, "getrecord&id=25100&visit=10&plate=2");
        RoundTimes idle;
        for (int i = 0; i < 50; ++i) {
            const auto t0 = std::chrono::steady_clock::now();
            bench::bareRound(reader.socket, getRecord, reader.buffer);
            idle.add(seconds(t0, std::chrono::steady_clock::now()));
        }
        const bool peakReset = bench::resetServerPeak(pid);
        const qint64 before = bench::statusKb(QString::number(pid), "VmRSS");
        const QByteArray pattern
            = "type data\ncenters \npids \nvisits \nplates \npattern *" + QByteArray(998, 'q') + "*\n";
        for (size_t i = 0; i < searchers.size(); ++i) {
            bench::BareConnection &s = *searchers[i];
            s.socket.write(i % 2 ? post(s, "taskbyfields", pattern) : post(s, "status", everything));
            s.socket.flush();
        }
        std::vector<double> waits;
        size_t answered = 0;
        std::vector<bool> done(searchers.size(), false);
        const auto s0 = std::chrono::steady_clock::now();
        while (answered < searchers.size() && seconds(s0, std::chrono::steady_clock::now()) < 300) {
            const auto t0 = std::chrono::steady_clock::now();
            if (!bench::bareRound(reader.socket, getRecord, reader.buffer))
                break;
            waits.push_back(seconds(t0, std::chrono::steady_clock::now()));
            for (size_t i = 0; i < searchers.size(); ++i) {
                if (done[i])
                    continue;
                bench::BareConnection &s = *searchers[i];
                s.socket.waitForReadyRead(0);
                s.buffer += s.socket.readAll();
                if (replyIn(s.buffer)) {
                    done[i] = true;
                    ++answered;
                }
            }
        }
        const double searchSeconds = seconds(s0, std::chrono::steady_clock::now());
        const qint64 peak = bench::statusKb(QString::number(pid), "VmHWM");
        std::sort(waits.begin(), waits.end());
        const double slowest = waits.empty() ? 0 : waits.back();
        const double median = waits.empty() ? 0 : waits[waits.size() / 2];
        std::printf("8 searches answered %zu in %.1f s; getrecord meanwhile: %zu, median %.2f ms, slowest %.2f ms "
                    "(idle best %.2f ms)\n",
            answered, searchSeconds, waits.size(), median * 1e3, slowest * 1e3, idle.best() * 1e3);
        const bool searched = answered == searchers.size() && !waits.empty();
        benchSummary("getrecord under 8 searches", BenchFigure("%.1f ms slowest", slowest * 1e3).text,
            "50 ms (the goal)", searched ? slowest / 0.05 : 0, 1);
        const double grownMb = double(peak - idleKb) / 1024;
        std::printf("server memory: %.0f MB at rest, %.0f MB before the searches, %.1f MB above rest at their peak\n",
            double(idleKb) / 1024, double(before) / 1024, grownMb);
        benchSummary("memory under 8 searches", BenchFigure("%.1f MB above rest", grownMb).text, "100 MB (the goal)",
            searched && peakReset && idleKb > 0 && before > 0 && peak > 0 ? qMax(grownMb, 0.01) / 100 : 0, 1);

        // Three connections each take the largest export, the vital-signs
        // plate's, plain and then compressed as the List tab asks it, and
        // stay open: what the server holds then above its size before,
        // against the export's size (at most a quarter of it).
        std::vector<std::unique_ptr<bench::BareConnection>> takers;
        for (int i = 0; i < 3; ++i) {
            takers.push_back(std::make_unique<bench::BareConnection>());
            if (!takers.back()->open(server.port, login, password, 254))
                takers.pop_back();
        }
        const qint64 beforeExports = bench::statusKb(QString::number(pid), "VmRSS");
        qsizetype exportBytes = 0;
        bool exported = takers.size() == 3;
        for (auto &t : takers)
            for (const QByteArray &ask :
                { QByteArray("exportplate&plate=2"), QByteArray("exportplate&plate=2&compress") }) {
                t->socket.write(get(*t, ask));
                while (!replyIn(t->buffer) && t->socket.waitForReadyRead(30000)) {
                    t->buffer += t->socket.readAll();
                    if (!ask.endsWith("compress"))
                        exportBytes = qMax(exportBytes, t->buffer.size());
                }
                exported = exported && t->buffer.isEmpty();
            }
        const qint64 afterExports = bench::statusKb(QString::number(pid), "VmRSS");
        const double heldMb = double(afterExports - beforeExports) / 1024;
        const double exportMb = double(exportBytes) / (1024 * 1024);
        std::printf("three exports of plate 2 (%.1f MB each, plain and compressed): %.1f MB held after them\n",
            exportMb, heldMb);
        benchSummary("memory after 3 exports", BenchFigure("%.1f MB held", heldMb).text,
            BenchFigure("%.1f MB (the export)", exportMb).text,
            exported && exportBytes > 0 && beforeExports > 0 && afterExports > 0 ? qMax(heldMb, 0.01) / exportMb : 0,
            0.25);

        // The login's connections close (the server may take a moment
        // to see it), then 16 of its connections each ask for the export and
        // take nothing of it: Qt holds 16 KiB of each, the rest waits in the
        // network. The server's peak once it has done what it will (its
        // peak steady for a second), above its size before, against the
        // export's size.
        searchers.clear();
        takers.clear();
        reader.socket.abort();
        trial.socket.abort();
        std::vector<std::unique_ptr<bench::BareConnection>> unread;
        for (auto t0 = std::chrono::steady_clock::now();
             unread.size() < 16 && seconds(t0, std::chrono::steady_clock::now()) < 30;) {
            auto c = std::make_unique<bench::BareConnection>();
            if (c->open(server.port, login, password, 254))
                unread.push_back(std::move(c));
        }
        const bool unreadPeakReset = bench::resetServerPeak(pid);
        const qint64 beforeUnread = bench::statusKb(QString::number(pid), "VmRSS");
        for (auto &c : unread) {
            c->socket.setReadBufferSize(16 * 1024);
            c->socket.write(get(*c, "exportplate&plate=2"));
            c->socket.flush();
        }
        qint64 unreadPeak = -1;
        for (int i = 0; i < 30; ++i) {
            QThread::msleep(1000);
            const qint64 now = bench::statusKb(QString::number(pid), "VmHWM");
            if (now == unreadPeak)
                break;
            unreadPeak = now;
        }
        const double unreadMb = double(unreadPeak - beforeUnread) / 1024;
        std::printf("16 unread exports of plate 2 (%zu connections asked): %.1f MB above the server's size before\n",
            unread.size(), unreadMb);
        benchSummary("memory with 16 unread exports", BenchFigure("%.1f MB peak", unreadMb).text,
            BenchFigure("%.1f MB (the export)", exportMb).text,
            unread.size() == 16 && unreadPeakReset && exportBytes > 0 && beforeUnread > 0 && unreadPeak > 0
                ? qMax(unreadMb, 0.01) / exportMb
                : 0,
            3);
        unread.clear();

        // 16 logins, then 32, each ask for the export on a connection and
        // take nothing of it. The most the replies held once the builds stand
        // (all but two waiting, two looks a second apart), against the total,
        // two exports and 256 KiB a login; the server's peak above its size
        // before, shown beside it.
        bench::BareConnection control;
        const bool controlled = control.open(server.port, login, password);
        for (const int logins : { 16, 32 }) {
            char row[48];
            std::snprintf(row, sizeof row, "held with %d logins' unread exports", logins);
            std::vector<std::unique_ptr<bench::BareConnection>> idle;
            for (int i = 0; i < logins; ++i) {
                auto c = std::make_unique<bench::BareConnection>();
                if (c->open(server.port, QStringLiteral("reader%1").arg(i), readerPassword, 254))
                    idle.push_back(std::move(c));
            }
            const bool peakReset = bench::resetServerPeak(pid);
            const qint64 before = bench::statusKb(QString::number(pid), "VmRSS");
            replyFigures(control, server.token);
            for (auto &c : idle) {
                c->socket.setReadBufferSize(16 * 1024);
                c->socket.write(get(*c, "exportplate&plate=2"));
                c->socket.flush();
            }
            qint64 most = -1;
            int steady = 0;
            for (auto t0 = std::chrono::steady_clock::now();
                 steady < 2 && seconds(t0, std::chrono::steady_clock::now()) < 60;) {
                QThread::msleep(1000);
                const auto r = replyFigures(control, server.token);
                most = qMax(most, r.value("peak", -1));
                steady = r.value("builds") == logins - 2 && r.value("waiting") == logins - 2 ? steady + 1 : 0;
            }
            const double heldMb = double(most) / (1024 * 1024);
            const double rssMb = double(bench::statusKb(QString::number(pid), "VmHWM") - before) / 1024;
            const double promiseMb = 64 + 2 * exportMb + logins * 0.25;
            std::printf("%d logins' unread exports of plate 2 (%zu signed in, %s): %.1f MiB held at most, the "
                        "server's peak %.1f MB above its size before\n",
                logins, idle.size(), steady == 2 ? "all but two waiting" : "never all but two waiting", heldMb, rssMb);
            char figure[64];
            std::snprintf(figure, sizeof figure, "%.1f MiB held, %.1f MB peak", heldMb, rssMb);
            benchSummary(row, figure, BenchFigure("%.1f MiB (total, 2 exports, 256 KiB a login)", promiseMb).text,
                controlled && int(idle.size()) == logins && steady == 2 && peakReset && exportBytes > 0 && most > 0
                    ? heldMb / promiseMb
                    : 0,
                1.05);
            idle.clear();
            // The server sees the connections close before the next round.
            for (auto t0 = std::chrono::steady_clock::now(); replyFigures(control, server.token).value("held", -1) != 0
                 && seconds(t0, std::chrono::steady_clock::now()) < 30;)
                QThread::msleep(200);
        }
    }
}

} // namespace

BENCHMARK(BM_SearchScale)->Iterations(1)->Unit(benchmark::kMillisecond);
