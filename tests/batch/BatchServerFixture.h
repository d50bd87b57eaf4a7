#pragma once

// What the batch runs over vxserver share: the monitor's session and a
// runner on it, the control and log files read and written, a second
// session's lock and unlock of a page (so no lock was left behind), and a
// batch run with its log read back.

#include "DemoSession.h"
#include "OstTest.h"
#include "VxServerProcess.h"

#include "batch/BatchAction.h"
#include "batch/BatchEC.h"
#include "batch/BatchList.h"
#include "batch/BatchLog.h"
#include "batch/DEdavor.h"
#include "editcheck/EcRuntime.h"
#include "editcheck/EcSchema.h"
#include "entry/EDC.h"
#include "login/EdcUserPerm.h"
#include "model/Study.h"

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QString>
#include <QTemporaryDir>

#include <memory>

namespace batchtest {

inline QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

// Another monitor session can lock the page with the keys ("id=..&visit=..
// &plate=..") now and give it back.
inline bool lockableNow(quint16 port, const QByteArray &keys)
{
    auto c = ost::studySession(port);
    if (!c || c->get("/DEdid?cmd=lock&" + keys).status != 200)
        return false;
    return c->get("/DEdid?cmd=unlock&" + keys).status == 200;
}

// The same once the unlocks the session has queued went out: a part's lock
// goes with its handle's end, its unlock sent as the connection gets to it.
inline bool lockable(quint16 port, const QByteArray &keys)
{
    return QTest::qWaitFor([&] { return lockableNow(port, keys); }, OST_WAIT_MS);
}

// Another monitor session stores the page's line ("d|..."): it locks the
// page (once the unlocks the runs' session queued went out), writes it and
// gives it back; true when all three are done.
inline bool storePage(quint16 port, const QByteArray &keys, const QByteArray &line)
{
    auto c = ost::studySession(port);
    return c && QTest::qWaitFor([&] { return c->get("/DEdid?cmd=lock&" + keys).status == 200; }, OST_WAIT_MS)
        && c->post("/DEdid?cmd=putrecord&" + keys, line).status == 200
        && c->get("/DEdid?cmd=unlock&" + keys).status == 200;
}

// The queries of the demo's weight and systolic pressure checks.
inline const QByteArray weightQuery = "A weight above 250 kg: was it entered in pounds?";
inline const QByteArray sysbpQuery = "The systolic pressure lies outside 60-250 mmHg";

// The vital signs page of 1001 with a systolic pressure of 300, out of
// the check's range.
const QByteArray highPressureLine = "d|2|1|0000/0000000|254|2|1|1001|05/11/2026|72.5|300|35|0|2|*|*|\r\n";

// Runs the list's batch with the name as the window does, and reads its log
// file into log: the runner's count, or -9 for a name the list lacks.
inline int runLogged(DEdavor &runner, BatchList &list, Study &study, const QString &name, QByteArray *log)
{
    Batch *b = list.getBatch(name);
    if (!b)
        return -9;
    BatchLog bl;
    bl.setQcProbMap(&study.qcProbMap);
    const int n = runner.runBatch(b, &list, &bl, true);
    *log = b->action && b->action->log ? readFile(b->action->log->file) : QByteArray();
    return n;
}

// The monitor signed in to the server on port, the study's checks compiled
// (program in their place when given, as the edit-check source encodes it),
// the batch edit mode set when batchMode, and a runner on the study. Empty
// when all is ready, else what failed.
inline QString startRunner(quint16 port, std::unique_ptr<DemoSession> &session, std::unique_ptr<DEdavor> &runner,
    QByteArray program = QByteArray(), bool batchMode = true)
{
    session = std::make_unique<DemoSession>();
    if (!session->openStudy(port, QStringLiteral("monitor"), QStringLiteral("Monitor254!")))
        return QStringLiteral("the monitor could not open the study");
    Study *study = session->study.get();
    const bool own = program.isEmpty();
    if (own && study->editChecks.isEmpty())
        return QStringLiteral("the study has no edit checks");
    buildECschema(study);
    if (compile_edcec(own ? study->editChecks : program, nullptr) != 0)
        return BATCH::getBatchHandler() ? BATCH::getBatchHandler()->getErrorString()
                                        : QStringLiteral("the edit checks do not compile");
    if (!own)
        study->editChecks = program;
    if (batchMode)
        EDC::setBatchEditMode(true);
    runner = std::make_unique<DEdavor>(false);
    if (!runner->fromStudy(study))
        return runner->getErrMesg();
    return QString();
}

// The unattended runner on the study (its checks compiled), as the command
// line starts it, writing at every level; none when a step failed.
inline std::unique_ptr<DEdavor> unattendedRunner(Study &study)
{
    buildECschema(&study);
    if (compile_edcec(study.editChecks, nullptr) != 0)
        return nullptr;
    auto d = std::make_unique<DEdavor>(true);
    if (!d->fromStudy(&study))
        return nullptr;
    d->controlList()->setWriteLevels({ 0, 1, 2, 3, 4, 5, 6, 7 });
    return d;
}

// Drops the runner and leaves the batch edit mode: for cleanupTestCase.
inline void stopRunner(std::unique_ptr<DEdavor> &runner)
{
    runner.reset();
    EDC::setBatchEditMode(false);
}

// What a test class of batch runs over vxserver holds: the server, a
// folder for its control, retrieval and log files, the monitor's session
// and runner (startRunner), and the control list read.
struct RunnerFixture
{
    ost::VxServerProcess server;
    QTemporaryDir dir;
    std::unique_ptr<DemoSession> session;
    std::unique_ptr<DEdavor> runner;
    BatchList list;
};

// The levels a batch may write: 0 (each record keeps its own) and the
// user's sign-off levels.
inline QList<int> writeLevels(const Study &study)
{
    QList<int> levels { 0 };
    levels += study.getUserPerm()->signOffLevels();
    return levels;
}

// The demo's nightly control file read into the list, copied into the
// folder first so that its log and output retrieval file are written
// beside it, never into the sources; the list writes at the study's user's
// levels (writeLevels). Empty when read, else what failed.
inline QString readNightlyControl(BatchList &list, const Study &study, const QTemporaryDir &dir)
{
    list.setWriteLevels(writeLevels(study));
    const QString ctl = dir.filePath(QStringLiteral("nightly.ctl"));
    if (!QFile::copy(QStringLiteral(OST_DEMO_SEED "/studies/254/files/batchctl/nightly.ctl"), ctl))
        return QStringLiteral("the demo's control file could not be copied to ") + ctl;
    return list.read(ctl, {}, dir.path(), false) ? QString() : list.errorText;
}

} // namespace batchtest
