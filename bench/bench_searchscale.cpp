// What the stand-in's searches and listings cost on a trial-size study,
// against the same requests on the demo study in the same run. The trial
// store is generated: study 254 with 50 sites of 200 patients (pids
// s*1000+1 .. s*1000+200 at site s, which holds s*1000+1 .. s*1000+999),
// 30 pages a patient (300,000 pages: enrolment, 20 vital-signs visits, 5
// adverse events and 4 medication pages), 12,505 queries and 4,001 reasons
// (on every 16th and 50th page, of those of the vital-signs plate);
// a site 51 opened late with 3 patients; and the demo's two QC report pages
// (plate 501). It is written as the seed's records.txt and imported by
// vxserver at its first start. Rows:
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
//    peak at most 100 MB above its size at rest, before any search ran).

#include "BenchSeed.h"
#include "BenchServer.h"
#include "BenchSummary.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <tuple>
#include <vector>

namespace {

constexpr int sites = 50;
constexpr int patientsPerSite = 200;
constexpr int newSitePatients = 3; // site 51, opened late
constexpr int queryEvery = 300000 / 18000; // 12,505 queries, on vital-signs pages only
constexpr int reasonEvery = 50; // 4,001 reasons, the same
const QString login = QStringLiteral("monitor");
const QString password = QStringLiteral("Monitor254!");
const QByteArray stamp = "monitor 26/11/02 10:00:00";

bool copyTree(const QString &from, const QString &to)
{
    QDirIterator it(from, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString target = to + path.mid(from.size());
        if (!QDir().mkpath(QFileInfo(target).absolutePath()) || !QFile::copy(path, target))
            return false;
    }
    return true;
}

// The demo seed with the trial's sites and records.
bool writeTrialSeed(const QString &dir)
{
    if (!copyTree(QStringLiteral(OST_DEMO_SEED), dir))
        return false;
    const QString study = dir + QStringLiteral("/studies/254/");
    QByteArray centers;
    for (int s = 1; s <= sites + 1; ++s)
        centers += QByteArray::number(s) + "|S" + QByteArray::number(s) + "|Site " + QByteArray::number(s)
            + "|Dr Site|+44 1000 000000|1 Road|Town|UK|||" + QByteArray::number(s * 1000 + 1) + ' '
            + QByteArray::number(s * 1000 + 999) + '\n';
    centers += "99|EM|Error monitor|Data management|||||||ERROR MONITOR\n";
    QFile c(study + QStringLiteral("centers"));
    if (!c.open(QIODevice::WriteOnly | QIODevice::Truncate) || c.write(centers) != centers.size())
        return false;
    c.close();

    QFile r(study + QStringLiteral("records.txt"));
    if (!r.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    QByteArray out;
    int page = 0;
    auto add = [&](int plate, int visit, int pid, const QByteArray &values) {
        const QByteArray keys = "|254|" + QByteArray::number(plate) + '|' + QByteArray::number(visit) + '|'
            + QByteArray::number(pid) + '|';
        const int status = 1 + page % 3;
        out += "d|" + QByteArray::number(status) + "|1|0000/0000000" + keys + values + stamp + '|' + stamp + "|\n";
        if (plate == 2 && page % queryEvery == 0)
            out += "q|" + QByteArray::number(page / queryEvery % 6) + "|1|0000/0000000" + keys
                + "6|1||||Weight (kg)|72.5|" + QByteArray::number(1 + page % 5) + "|1|Please confirm the weight|Note|"
                + stamp + '|' + stamp + "||" + (page % 7 == 0 ? "2" : "1") + "|\n";
        if (plate == 2 && page % reasonEvery == 0)
            out += "r|" + QByteArray::number(1 + page % 3) + "|1|0000/0000000" + keys + "7|OTH|Measured twice|" + stamp
                + '|' + stamp + "|\n";
        ++page;
    };
    for (int s = 1; s <= sites + 1; ++s) {
        for (int p = 1; p <= (s > sites ? newSitePatients : patientsPerSite); ++p) {
            const int pid = s * 1000 + p;
            add(1, 0, pid, "ABC|12/03/1970|2|1|09:30|1|");
            for (int v = 1; v <= 20; ++v)
                add(2, v, pid,
                    "05/11/2026|" + QByteArray::number(60 + page % 40) + '|' + QByteArray::number(110 + page % 50)
                        + "|35|0|2|");
            for (int v = 1; v <= 5; ++v)
                add(3, v, pid, "Headache|1|04/11/2026|0|14:15|GLU|1|");
            for (int v = 1; v <= 4; ++v)
                add(12, v, pid, "Aspirin|100|Metformin|500|1|");
        }
        if (r.write(out) != out.size())
            return false;
        out.clear();
    }
    // The demo's QC report pages, as they stand there.
    QFile demo(QStringLiteral(OST_DEMO_SEED "/studies/254/records.txt"));
    if (!demo.open(QIODevice::ReadOnly))
        return false;
    for (const QByteArray &line : demo.readAll().split('\n'))
        if (line.startsWith("d|") && line.contains("|254|501|"))
            out += line + '\n';
    return r.write(out) == out.size() && r.flush();
}

// A vxserver of its own on a data folder seeded from the folder given.
struct TrialServer
{
    QProcess process;
    quint16 port = 0;

    bool start(const QString &seed, const QString &data)
    {
        process.setProgram(ost::VxServerProcess::program());
        process.setArguments({ QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--data"), data,
            QStringLiteral("--seed"), seed });
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.start();
        if (!process.waitForStarted(5000))
            return false;
        QByteArray said;
        QDeadlineTimer deadline(600000);
        while (!deadline.hasExpired() && !said.contains('\n'))
            if (process.waitForReadyRead(1000))
                said += process.readAllStandardOutput();
        if (!said.startsWith("listening on "))
            return false;
        port = quint16(said.mid(13, said.indexOf('\n') - 13).trimmed().toUInt());
        return port != 0;
    }
    ~TrialServer()
    {
        process.terminate();
        if (!process.waitForFinished(10000))
            process.kill();
        process.waitForFinished(5000);
    }
};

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

void BM_SearchScale(benchmark::State &state)
{
    for (auto _ : state) {
        bench::BareConnection demo;
        if (!bench::openBare(state, demo, login, password, 254))
            return;
        QTemporaryDir dir;
        const QString seed = dir.path() + QStringLiteral("/seed");
        const auto g0 = std::chrono::steady_clock::now();
        TrialServer server;
        if (!dir.isValid() || !writeTrialSeed(seed) || !server.start(seed, dir.path() + QStringLiteral("/data"))) {
            state.SkipWithError("the trial store could not be made");
            for (const char *row : { "one-patient search", "3-patient site ptlist", "2-page plate exportplate",
                     "study status", "getrecord under 8 searches", "memory under 8 searches" })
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
        QFile reset(QStringLiteral("/proc/%1/clear_refs").arg(pid));
        const bool peakReset = reset.open(QIODevice::WriteOnly) && reset.write("5") == 1;
        reset.close();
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
    }
}

} // namespace

BENCHMARK(BM_SearchScale)->Iterations(1)->Unit(benchmark::kMillisecond);
