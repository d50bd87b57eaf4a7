#pragma once

// What the batch runs over vxserver share: the control and log files read
// and written, a second session's lock and unlock of a page (so no lock
// was left behind), and a batch run with its log read back.

#include "VxServerProcess.h"

#include "batch/BatchAction.h"
#include "batch/BatchList.h"
#include "batch/BatchLog.h"
#include "batch/DEdavor.h"
#include "model/Study.h"

#include <QByteArray>
#include <QFile>
#include <QString>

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
// &plate=..") and give it back.
inline bool lockable(quint16 port, const QByteArray &keys)
{
    auto c = ost::studySession(port);
    if (!c || c->get("/DEdid?cmd=lock&" + keys).status != 200)
        return false;
    return c->get("/DEdid?cmd=unlock&" + keys).status == 200;
}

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

} // namespace batchtest
