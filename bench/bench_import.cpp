// The data import against the stand-in server's demo study. Checking: 20,000
// fictional rows of plate 2 through the import table's row checks
// (setQualify, setFormatted, setIllegal), against the same lines read by
// parseCSV alone. Importing: rows written by the wizard's run (lock, getrecord,
// save rules, putrecord, unlock), against the same records sent as plain
// putrecord requests through DB. Both yardsticks in the same run. Targets:
// the checks within 5 times the parse, the run within 1.5 times the plain
// putrecord requests.
#include "BenchSeed.h"
#include "BenchSummary.h"
#include "DemoSession.h"
#include "import/core/ImpData.h"
#include "import/gui/ImpFile.h"
#include "import/gui/ImpForm.h"
#include "import/gui/ImpTable.h"
#include "model/Study.h"
#include "util/TextFunctions.h"
#include "widgets/ModalSeam.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>

namespace {

constexpr int checkRows = 20000;
constexpr int importRows = 200;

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
// pain, smoker), patients from the first id on, visit 1.
QString rows(int n, int firstId, QChar sep)
{
    QString out;
    for (int i = 0; i < n; ++i) {
        const QStringList f { "1", "1", "0000/0000000", "254", "2", "1", QString::number(firstId + i % 2998),
            QStringLiteral("%1/03/2026").arg(10 + i % 18), QStringLiteral("%1.5").arg(50 + i % 100),
            QString::number(90 + i % 100), QString::number(i % 10), QString::number(i % 2) };
        out += f.join(sep) + QLatin1Char('\n');
    }
    return out;
}

void BM_ImportChecks(benchmark::State &state)
{
    Session &s = session();
    if (!s.ready) {
        state.SkipWithError("vxserver did not start");
        return;
    }
    const QString text = rows(checkRows, 1001, QLatin1Char(','));
    const QStringList lines = text.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    Plate *plate = s.demo.study->getPlate(2u);
    ImpData data(s.demo.study.get());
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

    double checkTime = 0;
    double parseTime = 0;
    qsizetype fields = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        data.setQualify(true);
        data.setFormatted(true);
        data.setIllegal(true);
        const auto t1 = Clock::now();
        for (const QString &line : lines)
            fields += parseCSV(line).size();
        const auto t2 = Clock::now();
        checkTime += seconds(t0, t1);
        parseTime += seconds(t1, t2);
    }
    benchmark::DoNotOptimize(fields);
    const double total = double(state.iterations()) * checkRows;
    state.counters["checked_rows_per_s"] = total / checkTime;
    state.counters["parsed_rows_per_s"] = total / parseTime;
    std::printf("checked %.0f rows/s, parseCSV alone %.0f rows/s (%d valid of %d)\n", total / checkTime,
        total / parseTime, data.qualifyCnt(false), checkRows);
    benchSummary("import rows checked", BenchFigure("%.0f rows/s", total / checkTime).text,
        BenchFigure("%.0f rows/s (parseCSV)", total / parseTime).text, checkTime / parseTime, 5);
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
        ok += static_cast<DBEvent *>(e)->status == 200 ? 1 : 0;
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
    double runTime = 0;
    double putTime = 0;
    int imported = 0;
    int put = 0;
    int pass = 0;
    for (auto _ : state) {
        // Fresh patients each pass, so that every row is a new record.
        const int first = 1100 + pass * 2 * importRows;
        ++pass;
        const QString path = dir.filePath(QStringLiteral("rows%1.dat").arg(pass));
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly))
            break;
        f.write(rows(importRows, first, QLatin1Char('|')).toUtf8());
        f.close();

        const WizardRun run = runWizard(s, path);
        runTime += run.seconds;
        imported += run.written;

        // The yardstick: the same records (other patients) as plain
        // putrecord requests, one after another.
        Sink sink;
        const QStringList lines
            = rows(importRows, first + importRows, QLatin1Char('|')).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        const auto t2 = Clock::now();
        for (const QString &line : lines) {
            const QStringList k = line.split(QLatin1Char('|'));
            const int before = sink.replies;
            s.demo.db->putRecord(
                &sink, k.value(6).toULongLong(), 2u, 1u, QStringLiteral("d|") + line + QStringLiteral("|0|*|*|\r\n"));
            while (sink.replies == before)
                QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        }
        const auto t3 = Clock::now();
        putTime += seconds(t2, t3);
        put += sink.ok;
    }
    const double total = double(state.iterations()) * importRows;
    state.counters["imported_rows_per_s"] = total / runTime;
    state.counters["putrecord_rows_per_s"] = total / putTime;
    std::printf("imported %.0f rows/s (%d written), plain putrecord %.0f rows/s (%d answered 200)\n", total / runTime,
        imported, total / putTime, put);
    benchSummary("import rows written", BenchFigure("%.0f rows/s", total / runTime).text,
        BenchFigure("%.0f rows/s (putrecord)", total / putTime).text, runTime / putTime, 1.5);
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
// the k-th of the three sites' patients at visits 2, 3, 4 and 99 in turn
// (visit 1 is the run benchmark's).
QString growthRows(int n, int from)
{
    static const int visits[] = { 2, 3, 4, 99 };
    QString out;
    for (int k = from; k < from + n; ++k) {
        const int j = k % 2997;
        const int id = j < 999 ? 1001 + j : j < 1998 ? 2001 + j - 999 : 3001 + j - 1998;
        const QStringList f { "1", "1", "0000/0000000", "254", "2", QString::number(visits[(k / 2997) % 4]),
            QString::number(id), QStringLiteral("%1/03/2026").arg(10 + k % 18), QStringLiteral("%1.5").arg(50 + k % 100),
            QString::number(90 + k % 100), QString::number(k % 10), QString::number(k % 2) };
        out += f.join(QLatin1Char('|')) + QLatin1Char('\n');
    }
    return out;
}

// The same run at a base size and at 10 and 100 times it: the time per row
// at each size against the base's, and how far the peak memory of the whole
// wizard (load, review, run) rises from the base to 100 times. Targets: the
// time per row within 1.2 times the base's, the peak at most 32 MB higher.
void BM_ImportGrowth(benchmark::State &state)
{
    Session &s = session();
    if (!s.ready) {
        state.SkipWithError("vxserver did not start");
        return;
    }
    constexpr int base = 100;
    QTemporaryDir dir;
    double perRow[3] = {};
    qint64 peak[3] = {};
    int written[3] = {};
    for (auto _ : state) {
        // The first patient's visit 2 page is the demo's own.
        int from = 1;
        for (int step = 0; step < 3; ++step) {
            const int n = base * (step == 0 ? 1 : step == 1 ? 10 : 100);
            const QString path = dir.filePath(QStringLiteral("growth%1.dat").arg(n));
            QFile f(path);
            if (!f.open(QIODevice::WriteOnly))
                break;
            f.write(growthRows(n, from).toUtf8());
            f.close();
            from += n;
            peakMemory(true);
            const WizardRun run = runWizard(s, path);
            peak[step] = peakMemory(false);
            perRow[step] = run.seconds / n;
            written[step] = run.written;
        }
    }
    const double slowest = std::max(perRow[1], perRow[2]) / perRow[0];
    const double rise = double(peak[2] - peak[0]) / (1024.0 * 1024.0);
    std::printf("import run per row: %.3f ms at %d rows (%d written), %.3f ms at %d (%d), %.3f ms at %d (%d); peak "
                "memory %.1f, %.1f, %.1f MB\n",
        perRow[0] * 1e3, base, written[0], perRow[1] * 1e3, base * 10, written[1], perRow[2] * 1e3, base * 100,
        written[2], peak[0] / 1048576.0, peak[1] / 1048576.0, peak[2] / 1048576.0);
    benchSummary("import time per row at 10 and 100 times the rows",
        BenchFigure("%.3f ms/row (slowest)", std::max(perRow[1], perRow[2]) * 1e3).text,
        BenchFigure("%.3f ms/row (base size)", perRow[0] * 1e3).text, slowest, 1.2);
    // The memory row's "ratio" is the rise in MB over the allowed 32 MB.
    benchSummary("import peak memory rise from base to 100 times", BenchFigure("%.1f MB rise", rise).text,
        BenchFigure("%.0f MB allowed", 32.0).text, std::max(rise, 0.01) / 32.0, 1.0);
}

} // namespace

BENCHMARK(BM_ImportChecks)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ImportRun)->Unit(benchmark::kMillisecond)->Iterations(2);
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
