// Loading a generated study of 500 plates with 60 fields each from the
// stand-in server on loopback: from the select-study request to
// StudyLoaded(). The yardstick does the load's required work plainly: the
// same requests as bare round trips (the server's replies, the setup's
// compressed, taken whole), and the same setup text read alone, the load
// and the yardstick taking turns pass by pass within each round; the last
// benchmark prints the row and the share of the load spent outside the
// parse. Target: the load within 1.1 times the two, in the best round and
// in the median one.

#include "BenchSummary.h"

#include "BenchServer.h"
#include "model/Study.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>

namespace {

const QString login = QStringLiteral("monitor");
const QString password = QStringLiteral("Monitor254!");

constexpr int kPlates = 500;
constexpr int kFields = 60;
constexpr int kModules = 50;

const char *const kStyles[] = { "SimpleNumber", "SimpleString", "SimpleDate", "SimpleChoice", "SimpleCheck" };

QByteArray generatedSetup()
{
    QByteArray out;
    out.reserve(40 << 20);
    out += R"({"study": {"version": "2014.0.0", "name": "Generated", "autoReason": "per field", "levels": [)";
    for (int l = 0; l < 8; ++l)
        out += (l ? "," : "") + QByteArray(R"({"level": )") + QByteArray::number(l) + R"(, "label": "L)"
            + QByteArray::number(l) + "\"}";
    out += R"(], "styles": [], "modules": [)";
    for (int m = 1; m <= kModules; ++m) {
        out += (m > 1 ? "," : "") + QByteArray(R"({"id": )") + QByteArray::number(m) + R"(, "name": "MOD)"
            + QByteArray::number(m) + R"(", "description": "Generated module", "fields": [)";
        for (int f = 0; f < kFields; ++f) {
            const int id = m * 1000 + f;
            // The first two fields are the numeric keys of the plate.
            const char *style = f < 2 ? "SimpleNumber" : kStyles[f % 5];
            out += (f ? "," : "") + QByteArray(R"({"id": )") + QByteArray::number(id) + R"(, "name": "F)"
                + QByteArray::number(f) + R"(", "alias": "Field)" + QByteArray::number(f) + R"(", "styleName": ")"
                + style + R"(", "description": "Field number )" + QByteArray::number(f)
                + R"(", "prompt": "Enter the value", "required": "Required", "legal": "1-99", "store": 4,)"
                + R"( "lockedBitmap": "0", "inheritedBitmap": "0", "help": "Some help text")";
            if (f >= 2 && f % 5 == 2)
                out += R"(, "format": "mm/dd/yy")";
            if (f % 5 == 3 || f % 5 == 4)
                out += R"(, "codes": [{"number": 0, "label": ""}, {"number": 1, "label": "Yes"}, {"number": 2, "label": "No"}])";
            out += "}";
        }
        out += "]}";
    }
    out += R"(], "plates": [)";
    int refId = 100000;
    for (int p = 1; p <= kPlates; ++p) {
        const int m = (p - 1) % kModules + 1;
        out += (p > 1 ? "," : "") + QByteArray(R"({"number": )") + QByteArray::number(p) + R"(, "description": "Plate )"
            + QByteArray::number(p) + R"(", "sequenceCoded": "First Data Field", "icr": "None", "termPlate": false,)"
            + R"( "help": "Plate help", "moduleRefs": [{"id": )" + QByteArray::number(p) + R"(, "moduleId": )"
            + QByteArray::number(m) + R"(, "instance": 1, "number": 1, "description": "Placed", "fieldRefs": [)";
        for (int f = 0; f < kFields; ++f) {
            out += (f ? "," : "") + QByteArray(R"({"fieldId": )") + QByteArray::number(m * 1000 + f) + R"(, "id": )"
                + QByteArray::number(refId++) + R"(, "number": )" + QByteArray::number(f + 6) + R"(, "name": "F)"
                + QByteArray::number(f) + R"(", "alias": "Field)" + QByteArray::number(f)
                + R"(", "description": "Field number )" + QByteArray::number(f)
                + R"(", "required": "Required", "inheritedBitmap": "0", "store": 4, "display": 4, "onCrfRect": true,)"
                + R"( "rects": [{"x": )" + QByteArray::number(100 + (f % 6) * 150) + R"(, "y": )"
                + QByteArray::number(100 + (f / 6) * 60) + R"(, "w": 120, "h": 30}])";
            if (f >= 2 && f % 5 == 2)
                out += R"(, "format": "mm/dd/yy")";
            if (f >= 2 && (f % 5 == 3 || f % 5 == 4))
                out += R"(, "codes": [{"number": 0, "label": ""}, {"number": 1, "label": "Yes"}, {"number": 2, "label": "No"}])";
            out += "}";
        }
        out += "]}]}";
    }
    out += "]}}";
    return out;
}

using bench::app;
using bench::server;
using bench::Waiter;

// The generated text read once without checks and written back by the
// setup writer: a setup with its default styles, as a study keeps it.
const QByteArray &studySetup()
{
    static const QByteArray text = [] {
        Study study;
        const QByteArray raw = generatedSetup();
        QTextStream in(raw);
        study.loadJSON(in, false);
        QByteArray out;
        QTextStream stream(&out);
        study.saveJSON(stream, false, false);
        stream.flush();
        return out;
    }();
    return text;
}

double loadSeconds = 0;
double parseSeconds = 0;
double tripSeconds = 0;
int requests = 0;
qsizetype replyBytes = 0;
// Each side's time a round: the load's, and the round trips' with the
// parse.
RoundTimes loadTimes;
RoundTimes yardTimes;
// The passes of each side a round.
constexpr int passes = 2;

// Puts the generated setup in place of the demo study's.
bool installSetup(ost::VxServerProcess *s)
{
    QFile f(s->dataDir() + QStringLiteral("/studies/254/setup.json"));
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    const QByteArray &text = studySetup();
    return f.write(text) == text.size();
}

// Counts replies, each one's body taken whole and uncompressed where the
// request asked for it compressed.
class BodyTaker : public Waiter
{
public:
    qsizetype bytes = 0;
    bool event(QEvent *e) override
    {
        if (e->type() == DBEvent::EventType) {
            const auto *reply = static_cast<DBEvent *>(e);
            bytes += reply->path.contains(QLatin1String("&compress")) ? reply->uncompressedBody().size()
                                                                      : reply->bodyBytes().size();
        }
        return Waiter::event(e);
    }
};

void BM_StudyLoad(benchmark::State &state)
{
    ost::VxServerProcess *s = server();
    if (!s || !installSetup(s)) {
        state.SkipWithError("vxserver is not available");
        return;
    }
    DB db;
    Waiter w;
    db.setServer(&w, QStringLiteral("localhost:%1").arg(s->port()));
    db.login(&w, login, password, QStringLiteral("bench"), 0, QStringLiteral("2016.0.1"));
    w.waitFor(2);
    db.connected = true;
    db.signedIn = true;
    db.userName = login;
    const QByteArray &text = studySetup();
    // The load and its yardstick take turns pass by pass, two passes of each
    // a round, which goes first changing from pass to pass (load, yardstick,
    // yardstick, load), so that a burst of load on a shared machine falls on
    // both; each side's time a round is its two passes'. The yardstick sends
    // the requests of the load before it.
    QByteArray sent;
    const auto loadOnce = [&]() {
        Study study(&db);
        study.setNumberName(254, QStringLiteral("Generated"));
        s->clearLog();
        const auto start = std::chrono::steady_clock::now();
        const bool ok = study.Load();
        const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        sent = s->requestLog();
        return ok && study.plates.size() == kPlates ? took : -1;
    };
    // The same requests again as bare round trips through DB, one after
    // another, each reply's body taken whole (the setup's uncompressed, as
    // the load does), and the setup text read alone; -1 when it does not
    // read.
    const auto yardstick = [&](double &trips, double &parse) {
        BodyTaker bare;
        const auto bareStart = std::chrono::steady_clock::now();
        int replies = 0;
        for (const QByteArray &line : sent.split('\n')) {
            const qsizetype space = line.indexOf(' ');
            if (space <= 0 || !line.startsWith("GET "))
                continue;
            db.enqueue(&bare, QString::fromUtf8(line.mid(space + 1)));
            bare.waitFor(++replies);
        }
        trips = std::chrono::duration<double>(std::chrono::steady_clock::now() - bareStart).count();
        requests = replies;
        replyBytes = bare.bytes;
        Study study;
        QTextStream stream(text);
        const auto start = std::chrono::steady_clock::now();
        if (!study.loadJSON(stream, true))
            return false;
        parse = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        return true;
    };
    int pass = 0;
    for (auto _ : state) {
        double load = 0;
        double yard = 0;
        for (int turn = 0; turn < passes; ++turn) {
            double one = 0, trips = 0, parse = 0;
            bool read = true;
            takeTurns(
                pass++, [&] { one = loadOnce(); }, [&] { read = yardstick(trips, parse); });
            if (one < 0 || !read) {
                state.SkipWithError("the generated study did not load, or its setup did not read");
                return;
            }
            load += one;
            yard += trips + parse;
            loadSeconds = loadSeconds > 0 ? std::min(loadSeconds, one) : one;
            tripSeconds = tripSeconds > 0 ? std::min(tripSeconds, trips) : trips;
            parseSeconds = parseSeconds > 0 ? std::min(parseSeconds, parse) : parse;
        }
        loadTimes.add(load);
        yardTimes.add(yard);
        state.SetIterationTime(load);
    }
}

void BM_ShareOutsideParse(benchmark::State &state)
{
    for (auto _ : state) { }
    if (loadSeconds > 0 && parseSeconds > 0) {
        const double share = 1.0 - parseSeconds / loadSeconds;
        state.counters["load_ms"] = loadSeconds * 1000;
        state.counters["parse_ms"] = parseSeconds * 1000;
        state.counters["round_trips_ms"] = tripSeconds * 1000;
        state.counters["outside_parse"] = share;
        std::printf("study load %.1f ms, setup parse %.1f ms (share outside the parse %.0f%%), its %d requests as bare "
                    "round trips %.1f ms (%.1f MB of replies)\n",
            loadSeconds * 1000, parseSeconds * 1000, share * 100, requests, tripSeconds * 1000, replyBytes / 1048576.0);
        benchSummaryRounds("study load", BenchFigure("%.1f ms", loadTimes.best() / passes * 1000).text,
            BenchFigure("%.1f ms (setup parse, round trips)", yardTimes.best() / passes * 1000).text, loadTimes,
            yardTimes, 1.1);
    } else {
        // Without a load (no stand-in server) the row shows as not measured.
        benchSummary("study load", "-", "- (setup parse, round trips)", 0, 1.1);
    }
}

} // namespace

BENCHMARK(BM_StudyLoad)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ShareOutsideParse)->Iterations(1);
