// The List tab showing the vital-signs plate of a trial-size study
// (BenchTrial.h): 200,060 rows, from the click on the plate to the whole
// list in the table. The yardstick: the plate's own exportplate through the
// same connection, its round trip and the decompression of its body, in the
// same run; the two take turns round by round, and the tab's time must stay
// within 1.5 times the yardstick's. The first rows must be on the screen
// before the rest: the table's first paint with rows comes before the list
// holds them all, or the row does not hold.
//
// The memory row: what the tab holds once it shows that plate, as a system
// monitor shows it (the resident size's rise over the tab before, whose
// heap gave back its free memory first; nothing is given back for the
// tab after it), against the size of the plate's export; it must stay
// within 4 times it, and a plate left for the 10,003-row enrolment plate
// gives back, by itself and within seconds, what the large one held.

#include "BenchGui.h"
#include "BenchSeed.h"
#include "BenchSummary.h"
#include "BenchTrial.h"

#include "DemoSession.h"

#include "lists/ListData.h"
#include "lists/gui/ListForm.h"
#include "lists/gui/common/VXtableView.h"
#include "net/DB.h"
#include "net/DBEvent.h"
#include "tasks/EdcTask.h"

#include <QApplication>
#include <QEvent>
#include <QTemporaryDir>
#include <QTreeWidgetItem>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>

namespace {

constexpr int enrolment = 1;
constexpr int vitalSigns = 2;
constexpr int expectedRows = (trial::sites * trial::patientsPerSite + trial::newSitePatients) * 20;
constexpr int rounds = 5;

using Clock = std::chrono::steady_clock;

// The plate's export as the list asks it, and its body decompressed.
class ExportReader : public QObject
{
public:
    int replies = 0;
    int status = 0;
    qsizetype bytes = 0;
    bool event(QEvent *e) override
    {
        if (e->type() != DBEvent::EventType)
            return QObject::event(e);
        auto *ev = static_cast<DBEvent *>(e);
        QByteArray body;
        status = ev->uncompressedBody(body) ? ev->status : -1;
        bytes = body.size();
        ++replies;
        return true;
    }
};

// The time of the table's first paint that shows rows.
class FirstPaint : public QObject
{
public:
    VXtableView *table = nullptr;
    Clock::time_point at;
    int rowsThen = -1;
    void arm() { rowsThen = -1; }
    bool eventFilter(QObject *watched, QEvent *e) override
    {
        if (e->type() == QEvent::Paint && rowsThen < 0 && table->model()->rowCount() > 0) {
            at = Clock::now();
            rowsThen = table->dataSource() ? table->dataSource()->numRecords() : 0;
        }
        return QObject::eventFilter(watched, e);
    }
};

// The trial study's store on a server of its own, opened as the monitor.
struct TrialStudy
{
    QTemporaryDir dir;
    trial::TrialServer server;
    DemoSession session;
    bool open()
    {
        const QString seed = dir.path() + QStringLiteral("/seed");
        return dir.isValid() && trustTestServer() && trial::writeTrialSeed(seed)
            && server.start(seed, dir.path() + QStringLiteral("/data"))
            && session.openStudy(server.port, trial::login, trial::password);
    }
};

void BM_ListTabTrialPlate(benchmark::State &state)
{
    const char *name = "List tab, 200,060-row plate";
    const char *yardName = "- (its exportplate and decompression)";
    bench::guiApp();
    for (auto _ : state) {
        TrialStudy trialStudy;
        DemoSession &session = trialStudy.session;
        if (!trialStudy.open()) {
            state.SkipWithError("the trial store could not be opened");
            benchSummary(name, "-", yardName, 0, 1.5);
            return;
        }
        EdcTask task(session.study.get());
        ListForm tab(nullptr, nullptr);
        tab.setStudy(session.study.get(), 0, &task, QString());
        tab.resize(1280, 800);
        tab.show();
        QApplication::processEvents();
        QTreeWidgetItem *item = tab.plateItem(vitalSigns);
        VXtableView *table = tab.recordTable();
        FirstPaint paint;
        paint.table = table;
        table->viewport()->installEventFilter(&paint);

        RoundTimes ours;
        RoundTimes yard;
        RoundTimes first;
        int shownRows = 0;
        int firstRowsOf = expectedRows;
        bool exported = true;
        qsizetype exportBytes = 0;
        for (int pass = 0; pass < rounds; ++pass) {
            takeTurns(
                pass,
                [&] {
                    paint.arm();
                    const auto t0 = Clock::now();
                    tab.slotAboutToChange(item);
                    // What the click leaves for the event loop: the table's
                    // paint of the whole list.
                    QApplication::processEvents();
                    const auto t1 = Clock::now();
                    ours.add(seconds(t0, t1));
                    first.add(paint.rowsThen > 0 ? seconds(t0, paint.at) : seconds(t0, t1));
                    shownRows = table->rowCount();
                    firstRowsOf = qMin(firstRowsOf, paint.rowsThen < 0 ? expectedRows : paint.rowsThen);
                },
                [&] {
                    ExportReader reader;
                    const auto t0 = Clock::now();
                    session.db->exportPlate(&reader, vitalSigns, false);
                    while (reader.replies == 0)
                        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
                    yard.add(seconds(t0, Clock::now()));
                    exported = exported && reader.status == 200;
                    exportBytes = reader.bytes;
                });
        }
        std::printf("List tab: plate of %d rows shown in %.0f ms best, %.0f ms median (first rows on the screen "
                    "after %.0f ms best, with %d rows held); its exportplate of %.1f MB and decompression %.0f ms "
                    "best, %.0f ms median\n",
            shownRows, ours.best() * 1e3, ours.median() * 1e3, first.best() * 1e3, firstRowsOf,
            double(exportBytes) / 1e6, yard.best() * 1e3, yard.median() * 1e3);
        const BenchFigure figure("%.0f ms", ours.best() * 1e3);
        const BenchFigure yardstick("%.0f ms (its exportplate and decompression)", yard.best() * 1e3);
        if (!exported || shownRows != expectedRows)
            benchSummaryMismatch(name, figure.text, yardstick.text, 1.5, "the tab did not show the plate's rows");
        else if (firstRowsOf >= expectedRows)
            benchSummaryMismatch(
                name, figure.text, yardstick.text, 1.5, "the first rows reached the screen only with the rest");
        else
            benchSummaryRounds(name, figure.text, yardstick.text, ours, yard, 1.5);
    }
}

// The process's resident size in bytes, as a system monitor shows it.
qint64 residentBytes()
{
    return qMax<qint64>(0, bench::statusKb(QStringLiteral("self"), "VmRSS")) * 1024;
}

// The same from a clean start: what earlier work left for deletion is
// deleted and the heap's free memory given back first, so that the growth
// after it counts every page the plate's rows take, reused or not.
qint64 cleanResidentBytes()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    bench::resetPeak();
    return residentBytes();
}

void BM_ListTabMemory(benchmark::State &state)
{
    const char *name = "List tab memory, 200,060-row plate";
    const char *yardName = "- (its export's size)";
    bench::guiApp();
    for (auto _ : state) {
        TrialStudy trialStudy;
        DemoSession &session = trialStudy.session;
        if (!trialStudy.open()) {
            state.SkipWithError("the trial store could not be opened");
            benchSummary(name, "-", yardName, 0, 4);
            return;
        }
        ExportReader reader;
        session.db->exportPlate(&reader, vitalSigns, false);
        while (reader.replies == 0)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);

        EdcTask task(session.study.get());
        ListForm tab(nullptr, nullptr);
        tab.setStudy(session.study.get(), 0, &task, QString());
        tab.resize(1280, 800);
        tab.show();
        QApplication::processEvents();
        // The enrolment plate first, so that what a plate's list makes once
        // (its columns, the table's model) is in the base.
        tab.slotAboutToChange(tab.plateItem(enrolment));
        QApplication::processEvents();
        const qint64 base = cleanResidentBytes();
        tab.slotAboutToChange(tab.plateItem(vitalSigns));
        QApplication::processEvents();
        const int shownRows = tab.recordTable()->rowCount();
        const qint64 held = residentBytes() - base;
        // The rows of the plate left are freed from the event loop, a
        // slice at a time: what they held must be back within seconds.
        tab.slotAboutToChange(tab.plateItem(enrolment));
        qint64 left = residentBytes() - base;
        for (const auto until = Clock::now() + std::chrono::seconds(5); left > held / 4 && Clock::now() < until;) {
            QApplication::processEvents(QEventLoop::AllEvents, 50);
            left = residentBytes() - base;
        }

        const double heldMb = double(held) / 1e6;
        const double exportMb = double(reader.bytes) / 1e6;
        std::printf("List tab: %d rows held in %.1f MB (%.0f bytes a row) for an export of %.1f MB; "
                    "back on the enrolment plate %.1f MB over it\n",
            shownRows, heldMb, shownRows > 0 ? double(held) / shownRows : 0.0, exportMb, double(left) / 1e6);
        const BenchFigure figure("%.1f MB", heldMb);
        const BenchFigure yardstick("%.1f MB (its export's size)", exportMb);
        if (reader.status != 200 || shownRows != expectedRows)
            benchSummaryMismatch(name, figure.text, yardstick.text, 4, "the tab did not show the plate's rows");
        else if (left > held / 4)
            benchSummaryMismatch(name, figure.text, yardstick.text, 4, "the plate left was not freed");
        else
            benchSummary(name, figure.text, yardstick.text, heldMb / exportMb, 4);
    }
}

} // namespace

BENCHMARK(BM_ListTabTrialPlate)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ListTabMemory)->Iterations(1)->Unit(benchmark::kMillisecond);
