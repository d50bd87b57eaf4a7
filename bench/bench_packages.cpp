// Patient packages as the work grows: one builder writes a package per
// patient the way the main window's package command drives it (the
// nine-text init, then per patient setRecord for each key, setOutputPdf,
// create and keyClear, and setPackageDone), from records seeded into the
// stand-in server: two vital-signs pages per patient. Measured at a base
// of 3 patients (ten runs at each of its three turns), at 10 times and at
// 100 times that, the sizes taking turns with the base, each run by a
// builder of its own after a warm-up run of the base: the time per patient
// at each size against the base's in the same run (target: within 1.2
// times), and the growth of the process's peak memory (VmHWM) from the
// base to 100 times (target: at most 32 MB).

#include "BenchGui.h"
#include "BenchSeed.h"
#include "BenchSummary.h"
#include "DemoSession.h"
#include "VxServerProcess.h"

#include "output/gui/BookmarkPDF.h"

#include "model/Study.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <map>
#include <memory>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int basePatients = 3;
constexpr int largestPatients = 100 * basePatients;
constexpr quint64 firstPatient = 1100;
constexpr unsigned vitalsPlate = 2;

using bench::peakKb;

// The demo study on the stand-in server, with the seeded patients.
struct Demo
{
    ost::VxServerProcess server;
    DemoSession monitor;
    bool ready = false;
};

Demo &demo()
{
    static Demo *d = [] {
        bench::guiApp();
        auto *s = new Demo;
        if (!bench::startServerForRun(s->server))
            return s;
        QFile records(s->server.dataDir() + QStringLiteral("/studies/254/records.txt"));
        if (!records.open(QIODevice::Append))
            return s;
        int i = 0;
        for (quint64 id = firstPatient; id < firstPatient + largestPatients; ++id)
            for (unsigned visit = 1; visit <= 2; ++visit)
                records.write("d|" + bench::vitalsLine(id, visit, i++).toUtf8() + "\n");
        records.close();
        QFile::remove(s->server.dataDir() + QStringLiteral("/store.sqlite"));
        s->ready = s->server.restart()
            && s->monitor.openStudy(s->server.port(), QStringLiteral("monitor"), QStringLiteral("Monitor254!"));
        return s;
    }();
    return *d;
}

// One package run over the first `patients` seeded patients; the seconds
// it took, or 0 when a package was not written.
double packageRun(int patients)
{
    QTemporaryDir folder;
    BookmarkPDF pdf(demo().monitor.study.get());
    pdf.packageCount = patients;
    if (!pdf.init(QString(), QString(), QString(), QString(), QString(), QString(), QString(), QString(), QString(), 3,
            0, false))
        return 0;
    bool complete = true;
    const auto t0 = Clock::now();
    for (int p = 0; p < patients && !pdf.cancelled; ++p) {
        const quint64 id = firstPatient + quint64(p);
        for (unsigned visit = 1; visit <= 2; ++visit)
            pdf.setRecord(id, vitalsPlate, visit);
        const QString file = QDir(folder.path()).filePath(QStringLiteral("pkg%1.pdf").arg(id));
        int pages = 0;
        if (pdf.setOutputPdf(file))
            pages = pdf.create(false, false, false, true, true, false, false, qint64(id), QString(), QString());
        complete = complete && pages == 2 && !pdf.cancelled;
        pdf.keyClear();
    }
    pdf.setPackageDone();
    const double elapsed = std::chrono::duration<double>(Clock::now() - t0).count();
    return complete ? elapsed : 0;
}

std::map<int, double> secondsPerPatient;
std::map<int, long> peakAfter;

// The sizes take turns with the base (base, 10 times, base, 100 times,
// base), so that a drift of the machine's speed over the run falls on the
// base as on the larger sizes; the base's time per patient is that of all
// its turns, its peak that of its first.
void BM_PatientPackages(benchmark::State &state)
{
    if (!demo().ready) {
        state.SkipWithError("the stand-in server or the demo study is not available");
        return;
    }
    packageRun(basePatients);
    const int order[] = { basePatients, 10 * basePatients, basePatients, largestPatients, basePatients };
    std::map<int, double> seconds;
    std::map<int, int> counted;
    for (auto _ : state) {
        for (const int patients : order) {
            // The base is run ten times over at each turn, as many patients
            // as the next size, so that its time per patient is no shorter
            // a sample than the others'.
            const int runs = patients == basePatients ? 10 : 1;
            for (int run = 0; run < runs; ++run) {
                const double one = packageRun(patients);
                if (one <= 0) {
                    state.SkipWithError("a package was not written");
                    return;
                }
                seconds[patients] += one;
                counted[patients] += patients;
            }
            if (peakAfter.count(patients) == 0)
                peakAfter[patients] = peakKb();
        }
    }
    for (const auto &[patients, total] : seconds)
        secondsPerPatient[patients] = total / counted[patients];
    state.counters["ms/patient at 3"] = 1000 * secondsPerPatient[basePatients];
    state.counters["ms/patient at 300"] = 1000 * secondsPerPatient[largestPatients];
}

void BM_Summary(benchmark::State &state)
{
    for (auto _ : state) { }
    const double base = secondsPerPatient[basePatients];
    for (int times : { 10, 100 }) {
        const double t = secondsPerPatient[basePatients * times];
        char name[96];
        std::snprintf(name, sizeof name, "patient packages, time per patient at %d times %d", times, basePatients);
        benchSummary(name, BenchFigure("%.1f ms/patient", 1000 * t).text,
            BenchFigure("%.1f ms/patient at 3", 1000 * base).text, base > 0 && t > 0 ? t / base : 0, 1.2);
    }
    // A ratio of the peaks would say nothing: the row shows the growth
    // against the 32 MB it may reach.
    const long small = peakAfter[basePatients];
    const long large = peakAfter[largestPatients];
    const double growthMb = double(large - small) / 1024.0;
    benchSummary("patient packages peak memory, 3 to 300 patients", BenchFigure("%+.1f MB", growthMb).text,
        "32 MB allowed", small > 0 && large > 0 ? std::max(growthMb / 32.0, 0.01) : 0, 1.0);
}

} // namespace

BENCHMARK(BM_PatientPackages)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Summary)->Iterations(1);
