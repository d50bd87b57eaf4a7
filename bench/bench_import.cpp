// The data import against the stand-in server's demo study. Checking: 20,000
// fictional rows of plate 2 through the import table's row checks
// (setQualify, setFormatted, setIllegal), against a plain Qt check of the
// same rows of the same table that finds what the three checks find (keys,
// visit, site and right; legal values, the ranges and codes taken from the
// study's setup; values the import would store otherwise); the row fails
// where the two judge the rows differently. The parse of the same lines by parseCSV, the yardstick this
// row had, measured a tight loop that runs from the processor's smallest
// caches beside checks that walk the rows through the field definitions: a
// ratio that followed the processor more than the code (2.6 to 8.8 on
// machines of one kind). The plain check reads each visit date by the
// import's own date road (getDateNum), as the import's legal test does:
// QDate::fromString, a parser made anew for each date, was two thirds of the
// plain check's time on some machines and far less on others, a ratio that
// followed the machine's allocator more than the import's work. Importing:
// rows written by the wizard's run (lock, getrecord, save rules, putrecord,
// unlock) for new patients, against the same four requests for other new patients' records as bare round trips
// through DB, the two taking turns pass by pass within each round; each
// side's requests are counted in the server's log, and the row fails where
// either side's differ from the four a row. Both yardsticks in the same
// run. Targets: each within 1.25
// times its yardstick.
#include "BenchSeed.h"
#include "BenchServer.h"
#include "BenchSummary.h"
#include "DemoSession.h"
#include "import/core/ImpData.h"
#include "import/gui/ImpFile.h"
#include "import/gui/ImpForm.h"
#include "import/gui/ImpTable.h"
#include "login/EdcUserPerm.h"
#include "model/CenterList.h"
#include "model/Field.h"
#include "model/Plate.h"
#include "model/Study.h"
#include "model/VisitMap.h"
#include "util/DateFunctions.h"
#include "widgets/ModalSeam.h"

#include <benchmark/benchmark.h>

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QDate>
#include <QFile>
#include <QHash>
#include <QMap>
#include <QSet>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>

namespace {

constexpr int checkRows = 20000;
// The rows of one pass of the run and of its yardstick: the two take turns
// in short passes, so that the disk's sync time, which drifts on a shared
// machine, falls on both alike.
constexpr int importRows = 50;

using Clock = std::chrono::steady_clock;

// The application and the session are ended by main, before the program's
// exit handlers run: the windows' application must not outlive Qt's own
// globals.
std::unique_ptr<QApplication> app;

QApplication &guiApp()
{
    static int argc = 1;
    static char name[] = "bench_import";
    static char *argv[] = { name, nullptr };
    if (!app) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        app = std::make_unique<QApplication>(argc, argv);
    }
    return *app;
}

struct Session
{
    ost::VxServerProcess server;
    DemoSession demo;
    bool ready = false;

    Session()
    {
        guiApp();
        ready = server.start() && trustTestServer()
            && demo.openStudy(server.port(), QStringLiteral("monitor"), QStringLiteral("Monitor254!"));
    }
};

std::unique_ptr<Session> running;

Session &session()
{
    if (!running)
        running = std::make_unique<Session>();
    return *running;
}

// Plate 2 rows in record layout (keys, visit date, weight, blood pressure,
// pain, smoker), patients from the first id on, visit 1. Mixed: a row in 40
// has a weight below the setup's range, so that the checks have something
// to find.
QString rows(int n, int firstId, QChar sep, bool mixed = false)
{
    QString out;
    for (int i = 0; i < n; ++i) {
        const QString weight = mixed && i % 40 == 7 ? QStringLiteral("20.5") : QStringLiteral("%1.5").arg(50 + i % 100);
        const QString pressure = QString::number(90 + i % 100);
        const QStringList f { "1", "1", "0000/0000000", "254", "2", "1", QString::number(firstId + i % 2998),
            QStringLiteral("%1/03/2026").arg(10 + i % 18), weight, pressure, QString::number(i % 10),
            QString::number(i % 2) };
        out += f.join(sep) + QLatin1Char('\n');
    }
    return out;
}

// What the three checks find, by plain Qt code written for plate 2 alone:
// the row's keys whole numbers, of the study and the plate, its visit one
// that holds the plate and its patient one of a site the user may write;
// its values legal (a date of the field's format, numbers in their ranges,
// a code the field has); and whether the import would store any of them
// otherwise than the file writes it. The site and the right of each
// patient, the visits that hold the plate, and the legal ranges and codes of
// its fields (as the study's setup gives them) are made before.
struct PlainRowCheck
{
    QSet<int> visits;
    QHash<qint64, bool> writable;
    double weightLow = 0, weightHigh = 0;
    int pressureLow = 0, pressureHigh = 0;
    QSet<int> smokerCodes;
    int qualified = 0;
    int formatted = 0;
    int illegal = 0;

    void row(const QStringList &v)
    {
        bool ok[6] = {};
        const int status = v.value(0).toInt(&ok[0]);
        const int level = v.value(1).toInt(&ok[1]);
        const int studyNo = v.value(3).toInt(&ok[2]);
        const int plateNo = v.value(4).toInt(&ok[3]);
        const int visit = v.value(5).toInt(&ok[4]);
        const qint64 id = v.value(6).toLongLong(&ok[5]);
        const auto right = writable.constFind(id);
        qualified += ok[0] && ok[1] && ok[2] && ok[3] && ok[4] && ok[5] && status >= 0 && status <= 3
                && (level > 0 || status == 3) && studyNo == 254 && plateNo == 2 && visits.contains(visit)
                && right != writable.cend() && *right
            ? 1
            : 0;

        bool bad = false;
        bool changed = false;
        // The visit date read as the import's legal test reads it.
        const int day = v.value(7).isEmpty() ? 0 : getDateNum(v.value(7), QStringLiteral("dd/MM/yyyy"), 0, 0);
        const QDate date = day > 0 ? QDate::fromJulianDay(day) : QDate();
        bad |= !v.value(7).isEmpty() && !date.isValid();
        changed |= date.isValid() && date.toString(QStringLiteral("dd/MM/yyyy")) != v.value(7);
        bool number = false;
        const double weight = v.value(8).toDouble(&number);
        bad |= !v.value(8).isEmpty() && (!number || weight < weightLow || weight > weightHigh);
        changed |= number && QString::number(weight, 'f', 1) != v.value(8);
        const int pressure = v.value(9).toInt(&number);
        bad |= !v.value(9).isEmpty() && (!number || pressure < pressureLow || pressure > pressureHigh);
        changed |= number && QString::number(pressure) != v.value(9);
        const int pain = v.value(10).toInt(&number);
        bad |= !v.value(10).isEmpty() && !number;
        changed |= number && QString::number(pain) != v.value(10);
        const int smoker = v.value(11).toInt(&number);
        bad |= !v.value(11).isEmpty() && (!number || !smokerCodes.contains(smoker));
        illegal += bad ? 1 : 0;
        formatted += changed ? 1 : 0;
    }
};

// A field of the plate by its short name; null where the plate has none.
Field *plateField(Plate *plate, const QString &name)
{
    for (Field *f : plate->getFieldList(false))
        if (f->getShortName() == name)
            return f;
    return nullptr;
}

// A field's legal range as the setup writes it ("30-250"); false where the
// field has none of that form.
bool legalRange(const Field *f, double &low, double &high)
{
    const QStringList ends = f ? f->getLegalString().split(QLatin1Char('-')) : QStringList();
    bool lowOk = false, highOk = false;
    if (ends.size() == 2) {
        low = ends.at(0).trimmed().toDouble(&lowOk);
        high = ends.at(1).trimmed().toDouble(&highOk);
    }
    return lowOk && highOk;
}

void BM_ImportChecks(benchmark::State &state)
{
    Session &s = session();
    if (!s.ready) {
        state.SkipWithError("vxserver did not start");
        return;
    }
    const QString text = rows(checkRows, 1001, QLatin1Char(','), true);
    Study *study = s.demo.study.get();
    Plate *plate = study->getPlate(2u);
    ImpData data(study);
    data.setDelimiter(QStringLiteral(","));
    QString copy = text;
    QTextStream in(&copy);
    data.load(in, 0);
    data.initPlate(plate);
    const int n = int(data.getAllFieldData().size());
    QList<int> fieldMap(n, -1);
    QStringList headers;
    QStringList values(n, QString());
    for (int c = 0; c < n; ++c) {
        fieldMap[c] = c < 12 ? c : -1;
        headers.append((c < 12 ? QString() : QStringLiteral("\n")) + QStringLiteral("col %1").arg(c));
    }
    data.applyFieldMap(fieldMap, headers, values);

    // The plain check's tables: the visits that hold plate 2, whether the
    // user may write each patient's visit 1 page at level 1, and the legal
    // ranges and codes of the setup.
    PlainRowCheck plain;
    double pressureLow = 0, pressureHigh = 0;
    Field *smoker = plateField(plate, QStringLiteral("SMOKER"));
    FieldCodings *codes = smoker ? smoker->getCodings() : nullptr;
    if (!legalRange(plateField(plate, QStringLiteral("WEIGHT")), plain.weightLow, plain.weightHigh)
        || !legalRange(plateField(plate, QStringLiteral("SYSBP")), pressureLow, pressureHigh) || !codes) {
        state.SkipWithError("the setup gives plate 2 no weight or pressure range, or no smoker codes");
        return;
    }
    plain.pressureLow = int(pressureLow);
    plain.pressureHigh = int(pressureHigh);
    for (const unsigned short code : std::as_const(codes->values))
        plain.smokerCodes.insert(code);
    for (int visit = 0; visit < 100; ++visit)
        if (const VisitRecord *v = study->visitMap.getVisitRecord(visit); v && (v->isReqPlate(2) || v->isOptPlate(2)))
            plain.visits.insert(visit);
    for (int r = 0; r < data.numRows(); ++r) {
        const qint64 id = data.getImpRec(r)->values.value(6).toLongLong();
        if (!plain.writable.contains(id))
            plain.writable.insert(id,
                study->centers.getCenter(study->centers.FindCenter(quint64(id)))
                    && study->getUserPerm()->writeData(quint64(id), 1, 2, 1));
    }

    // Both sides over the same rows of the same table, in turn; the quickest
    // pass of each is the figure, so that a burst of load on a shared
    // machine in one pass does not decide the ratio.
    double checkTime = 0;
    double plainTime = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        data.setQualify(true);
        data.setFormatted(true);
        data.setIllegal(true);
        const auto t1 = Clock::now();
        plain.qualified = plain.formatted = plain.illegal = 0;
        for (int r = 0; r < data.numRows(); ++r)
            plain.row(data.getImpRec(r)->values);
        const auto t2 = Clock::now();
        checkTime = checkTime > 0 ? std::min(checkTime, seconds(t0, t1)) : seconds(t0, t1);
        plainTime = plainTime > 0 ? std::min(plainTime, seconds(t1, t2)) : seconds(t1, t2);
    }
    const double total = checkRows;
    state.counters["checked_rows_per_s"] = total / checkTime;
    state.counters["plain_rows_per_s"] = total / plainTime;
    std::printf("checked %.0f rows/s (%d valid, %d formatted, %d illegal of %d), plain check %.0f rows/s (%d, %d, "
                "%d)\n",
        total / checkTime, data.qualifyCnt(false), data.formattedCnt(false), data.illegalCnt(false), checkRows,
        total / plainTime, plain.qualified, plain.formatted, plain.illegal);
    const BenchFigure figure("%.0f rows/s", total / checkTime);
    const BenchFigure yard("%.0f rows/s (plain check)", total / plainTime);
    // The two sides judge the same rows alike, or they do not do the same
    // work.
    if (plain.qualified != data.qualifyCnt(false) || plain.formatted != data.formattedCnt(false)
        || plain.illegal != data.illegalCnt(false))
        benchSummaryMismatch("import rows checked", figure.text, yard.text, 1.25,
            "the plain check and the import's checks count the rows differently");
    else
        benchSummary("import rows checked", figure.text, yard.text, checkTime / plainTime, 1.25);
}

class Sink : public QObject
{
public:
    int replies = 0;
    int ok = 0;
    bool event(QEvent *e) override
    {
        if (e->type() != DBEvent::EventType)
            return QObject::event(e);
        ++replies;
        const int status = static_cast<DBEvent *>(e)->status;
        ok += status == 200 || status == 404 ? 1 : 0;
        return true;
    }
};

struct WizardRun
{
    double seconds = 0;
    int written = 0;
};

// The wizard over the file of plate 2 rows: loaded, mapped, applied and run
// in mode New; the run alone is timed.
WizardRun runWizard(Session &s, const QString &path)
{
    ImpForm form;
    form.setStudy(s.demo.study.get());
    ImpFile *step = form.inputFileStep();
    step->fileVal->setText(path);
    step->fldCk->setChecked(false);
    step->pltBox->setCurrentIndex(step->pltBox->findText(QStringLiteral("002"), Qt::MatchStartsWith));
    QTimer::singleShot(0, step, &ImpFile::slotOK);
    form.slotLoad();
    form.slotMapAll();
    form.slotApply();
    form.clearRunCounters();
    form.setSaveRun(2, 0, nullptr);
    // What the apply left to the event loop (the table's layout) is done
    // before the run, as the wizard's event loop does before the user asks
    // for the run: it is not the run's work.
    QAbstractEventDispatcher *loop = QAbstractEventDispatcher::instance();
    for (int pass = 0; pass < 64 && loop && loop->processEvents(QEventLoop::AllEvents); ++pass) { }
    bool taskBuilt = false;
    const auto t0 = Clock::now();
    form.runImport(taskBuilt);
    const auto t1 = Clock::now();
    return { seconds(t0, t1), form.runCounters().value(0) };
}

void BM_ImportRun(benchmark::State &state)
{
    Session &s = session();
    if (!s.ready) {
        state.SkipWithError("vxserver did not start");
        return;
    }
    QTemporaryDir dir;
    // A round is two passes of each side, taking turns pass by pass, which
    // goes first changing from pass to pass (wizard, yardstick, yardstick,
    // wizard), so that the disk's sync time, which drifts on a shared
    // machine, falls on both alike; each side's time a round is its two
    // passes'.
    constexpr int passes = 2;
    // What a new patient's record needs: its lock, the getrecord that finds
    // no page, its putrecord and its unlock, on each side.
    const QMap<QByteArray, int> needed { { "lock", importRows }, { "getrecord", importRows },
        { "putrecord", importRows }, { "unlock", importRows } };
    RoundTimes runTimes;
    RoundTimes bareTimes;
    int imported = 0;
    int bareOk = 0;
    int pass = 0;
    QMap<QByteArray, int> sent;
    QByteArray mismatch;
    for (auto _ : state) {
        double runRound = 0;
        double bareRound = 0;
        for (int turn = 0; turn < passes; ++turn) {
            // Fresh patients each pass, so that every row is a new record.
            const int first = 1100 + pass * 2 * importRows;
            const int thisPass = pass++;
            const QString path = dir.filePath(QStringLiteral("rows%1.dat").arg(pass));
            QFile f(path);
            if (!f.open(QIODevice::WriteOnly)) {
                state.SkipWithError("the rows could not be written");
                benchSummary("import rows written", "-", "- (their round trips)", 0, 1.25);
                return;
            }
            f.write(rows(importRows, first, QLatin1Char('|')).toUtf8());
            f.close();

            const auto wizard = [&]() {
                s.server.clearLog();
                const WizardRun run = runWizard(s, path);
                imported += run.written;
                sent = bench::commandCountsOnceLetGo(s.server);
                // The study's image id prefix is asked once a session, as the
                // first new record needs one.
                QMap<QByteArray, int> perRow = sent;
                if (perRow.value("sequence") == 1)
                    perRow.remove("sequence");
                if (mismatch.isEmpty() && perRow != needed)
                    mismatch = "the wizard sent " + bench::countsText(sent) + " where its rows need "
                        + bench::countsText(needed);
                return run.seconds;
            };
            // The yardstick: what a new patient's record needs (its lock, the
            // getrecord that finds no page, the putrecord and the unlock) for
            // the same records of other new patients, as bare round trips
            // through DB, one after another.
            const auto bare = [&]() {
                Sink sink;
                const QStringList lines = rows(importRows, first + importRows, QLatin1Char('|'))
                                              .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
                const auto wait = [&sink](int replies) {
                    while (sink.replies < replies)
                        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
                };
                s.server.clearLog();
                const auto t0 = Clock::now();
                for (const QString &line : lines) {
                    const QStringList k = line.split(QLatin1Char('|'));
                    const quint64 id = k.value(6).toULongLong();
                    const int before = sink.replies;
                    s.demo.db->lock(&sink, id, 1u, 2u);
                    wait(before + 1);
                    s.demo.db->getRecord(&sink, id, 2u, 1u);
                    wait(before + 2);
                    s.demo.db->putRecord(
                        &sink, id, 2u, 1u, QStringLiteral("d|") + line + QStringLiteral("|0|*|*|\r\n"), PageCopy());
                    wait(before + 3);
                    s.demo.db->unlock(&sink, id, 1u, 2u);
                    wait(before + 4);
                }
                const double elapsed = seconds(t0, Clock::now());
                bareOk += sink.ok;
                const QMap<QByteArray, int> counted = bench::commandCounts(s.server);
                if (mismatch.isEmpty() && counted != needed)
                    mismatch = "the yardstick sent " + bench::countsText(counted) + " where its rows need "
                        + bench::countsText(needed);
                return elapsed;
            };
            takeTurns(
                thisPass, [&] { runRound += wizard(); }, [&] { bareRound += bare(); });
        }
        // The first round is not counted: the wizard's first run of a
        // session asks the study's image id prefix, a request the
        // yardstick does not make, and makes what a wizard makes once. Its
        // requests were checked as every round's are.
        if (pass == passes) {
            imported = bareOk = 0;
            continue;
        }
        runTimes.add(runRound);
        bareTimes.add(bareRound);
    }
    const double perRound = double(passes) * importRows;
    const double total = double(pass - passes) * importRows;
    state.counters["imported_rows_per_s"] = perRound / runTimes.best();
    state.counters["bare_rows_per_s"] = perRound / bareTimes.best();
    std::printf("imported %.0f rows/s, median %.0f (%d written; requests of the last run: %s), bare round trips %.0f "
                "rows/s, median %.0f (%d of %.0f answered 200 or 404)\n",
        perRound / runTimes.best(), perRound / runTimes.median(), imported, bench::countsText(sent).constData(),
        perRound / bareTimes.best(), perRound / bareTimes.median(), bareOk, total * 4);
    const BenchFigure figure("%.0f rows/s", perRound / runTimes.best());
    const BenchFigure yard("%.0f rows/s (their round trips)", perRound / bareTimes.best());
    if (!mismatch.isEmpty())
        benchSummaryMismatch("import rows written", figure.text, yard.text, 1.25, mismatch.constData());
    else
        benchSummaryRounds("import rows written", figure.text, yard.text, runTimes, bareTimes, 1.25);
}

// The process's peak resident memory in bytes since the last reset (Linux
// "VmHWM"); reset lowers the mark to what is resident now.
qint64 peakMemory(bool reset)
{
    if (reset)
        bench::resetPeak();
    return qint64(bench::peakKb()) * 1024;
}

// Plate 2 rows in record layout, each a new record: the k-th row goes to
// the k-th of the three sites' patients at visits 2, 3, 4, 90 and 99 in
// turn (visit 1 is the run benchmark's).
QString growthRows(int n, int from)
{
    static const int visits[] = { 2, 3, 4, 90, 99 };
    QString out;
    for (int k = from; k < from + n; ++k) {
        const int j = k % 2997;
        const int id = j < 999 ? 1001 + j : j < 1998 ? 2001 + j - 999 : 3001 + j - 1998;
        const QStringList f { "1", "1", "0000/0000000", "254", "2", QString::number(visits[(k / 2997) % 5]),
            QString::number(id), QStringLiteral("%1/03/2026").arg(10 + k % 18),
            QStringLiteral("%1.5").arg(50 + k % 100), QString::number(90 + k % 100), QString::number(k % 10),
            QString::number(k % 2) };
        out += f.join(QLatin1Char('|')) + QLatin1Char('\n');
    }
    return out;
}

// The same run at a base size and at 10 and 100 times it: the time per row
// at each size against the base's, and how far the peak memory of the whole
// wizard (load, review, run) rises from the base to 100 times. Targets: the
// time per row within 1.2 times the base's, the peak at most 32 MB higher.
// The sizes take turns (base, 10 times, base, 100 times, base; three runs
// of the base size at each turn), and each larger size is set against the
// base's turns just before and just after it: the machine's speed drifts
// over seconds (the same round trips of the same rows took from 0.5 to 0.9
// ms a row a few seconds apart, the wizard's processor time with them), and
// the 100 times run alone lasts six seconds, so a base measured at other
// times said as much of the machine as of the import. The 10 times size
// runs three times at its turn: a single run of it lasts half a second, and
// one burst of load on a shared machine decided its figure alone. The turns
// go in rounds, each on a server of its own started from the demo study,
// so that every round writes the same new records into the same store, and
// each size's ratio is its median round's.
void BM_ImportGrowth(benchmark::State &state)
{
    constexpr int base = 100;
    constexpr int rounds = 7;
    constexpr int sizes[3] = { base, base * 10, base * 100 };
    // Runs at a turn of each size: the base, 10 and 100 times it.
    constexpr int runsAtTurn[3] = { 3, 3, 1 };
    constexpr int order[] = { 0, 1, 0, 2, 0 };
    constexpr int turns = int(sizeof order / sizeof order[0]);
    QTemporaryDir dir;
    qint64 peak[3] = {};
    // Each larger size's time per row over that of the base's turns around
    // it, a ratio a round; and the times per row themselves.
    RoundTimes ratio[3];
    RoundTimes perRow[3];
    for (auto _ : state) {
        for (int round = 0; round < rounds; ++round) {
            // A new server on the demo study's own store, and a session on it.
            running.reset();
            Session &s = session();
            if (!s.ready) {
                state.SkipWithError("vxserver did not start");
                return;
            }
            double turnPerRow[turns] = {};
            int written[3] = {};
            int rowsRun[3] = {};
            // The first patient's visit 2 page is the demo's own.
            int from = 1;
            for (int turn = 0; turn < turns; ++turn) {
                const int step = order[turn];
                const int n = sizes[step];
                double seconds = 0;
                for (int run = 0; run < runsAtTurn[step]; ++run) {
                    const QString path = dir.filePath(QStringLiteral("growth%1-%2.dat").arg(round).arg(from));
                    QFile f(path);
                    if (!f.open(QIODevice::WriteOnly)) {
                        state.SkipWithError("the rows could not be written");
                        return;
                    }
                    f.write(growthRows(n, from).toUtf8());
                    f.close();
                    from += n;
                    peakMemory(true);
                    const WizardRun done = runWizard(s, path);
                    const qint64 top = peakMemory(false);
                    // The base's peak is that of its first run, before a
                    // larger table has grown the heap.
                    if (peak[step] == 0)
                        peak[step] = top;
                    seconds += done.seconds;
                    written[step] += done.written;
                    rowsRun[step] += n;
                }
                turnPerRow[turn] = seconds / (runsAtTurn[step] * n);
            }
            double baseSum = 0;
            int baseTurns = 0;
            std::printf("import run per row, round %d:", round + 1);
            for (int turn = 0; turn < turns; ++turn) {
                const int step = order[turn];
                std::printf("%s %.3f ms at %d", turn ? "," : "", turnPerRow[turn] * 1e3, sizes[step]);
                if (step == 0) {
                    baseSum += turnPerRow[turn];
                    ++baseTurns;
                    continue;
                }
                const double around = (turnPerRow[turn - 1] + turnPerRow[turn + 1]) / 2;
                const double r = around > 0 ? turnPerRow[turn] / around : 0;
                ratio[step].add(r);
                perRow[step].add(turnPerRow[turn]);
                std::printf(" (%.2f of the base's around it)", r);
            }
            perRow[0].add(baseSum / baseTurns);
            std::printf("; written %d of %d, %d of %d, %d of %d\n", written[0], rowsRun[0], written[1], rowsRun[1],
                written[2], rowsRun[2]);
        }
    }
    const int slower = ratio[2].median() >= ratio[1].median() ? 2 : 1;
    const double rise = double(peak[2] - peak[0]) / (1024.0 * 1024.0);
    std::printf(
        "import run per row, median rounds: %.3f ms at %d rows, %.3f ms at %d (ratio %.2f), %.3f ms at %d (ratio "
        "%.2f); peak memory %.1f, %.1f, %.1f MB\n",
        perRow[0].median() * 1e3, sizes[0], perRow[1].median() * 1e3, sizes[1], ratio[1].median(),
        perRow[2].median() * 1e3, sizes[2], ratio[2].median(), peak[0] / 1048576.0, peak[1] / 1048576.0,
        peak[2] / 1048576.0);
    benchSummary("import time per row at 10 and 100 times the rows",
        BenchFigure("%.3f ms/row (slowest)", perRow[slower].median() * 1e3).text,
        BenchFigure("%.3f ms/row (base size)", perRow[0].median() * 1e3).text, ratio[slower].median(), 1.2);
    // The memory row's "ratio" is the rise in MB over the allowed 32 MB.
    benchSummary("import peak memory rise from base to 100 times", BenchFigure("%.1f MB rise", rise).text,
        BenchFigure("%.0f MB allowed", 32.0).text, std::max(rise, 0.01) / 32.0, 1.0);
}

} // namespace

BENCHMARK(BM_ImportChecks)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_ImportRun)->Unit(benchmark::kMillisecond)->Iterations(6);
BENCHMARK(BM_ImportGrowth)->Unit(benchmark::kMillisecond)->Iterations(1);

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    running.reset();
    app.reset();
    return 0;
}
