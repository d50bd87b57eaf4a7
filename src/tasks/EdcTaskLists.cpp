// The study's saved lists on the server (record tasks, fax tasks, report
// lists, views) and its role names.

#include "tasks/EdcTask.h"

#include "fax/core/FaxTaskList.h"
#include "login/EdcUserPerm.h"
#include "model/Study.h"
#include "net/DB.h"
#include "net/RequestPath.h"
#include "net/VXeventLoop.h"
#include "tasks/EdcTaskFlags.h"
#include "tasks/TaskData.h"
#include "views/core/ViewDataList.h"

#include <QStringConverter>
#include <QTextStream>

bool EdcTask::listRequest(quint16 id, bool successOn404)
{
    const int status = waitRequest(id);
    return status == 200 || (successOn404 && status == 404);
}

bool EdcTask::lockRequest(quint16 id)
{
    const int status = waitRequest(id);
    edctask::popup_mesg = false;
    return status == 200;
}

// ---- load ---------------------------------------------------------------------

bool EdcTask::requestTaskData()
{
    edctask::do_save_task = false;
    return connectedDB() && listRequest(study->getDB()->loadStudyTasks(this), true);
}

bool EdcTask::requestFaxTaskData()
{
    edctask::do_save_task = false;
    return connectedDB() && listRequest(study->getDB()->loadStudyFaxTasks(this), true);
}

bool EdcTask::requestReportData()
{
    edctask::do_save_task = false;
    return connectedDB() && listRequest(study->getDB()->loadStudyReportLists(this), true);
}

bool EdcTask::requestViewData()
{
    edctask::do_save_task = false;
    return connectedDB() && listRequest(study->getDB()->loadStudyViewLists(this), true);
}

bool EdcTask::buildTaskData(QTextStream &stream)
{
    return taskData->load(stream);
}

bool EdcTask::buildFaxTaskData(QTextStream &stream)
{
    return faxTaskData->load(stream);
}

bool EdcTask::buildReportData(QTextStream &stream)
{
    return reportData->load(stream);
}

bool EdcTask::buildViewData(QTextStream &stream)
{
    return viewData->load(stream);
}

// ---- lock ---------------------------------------------------------------------

namespace {

// The saved lists' lock commands.
const char *const listLockCommands[]
    = { "lockstudytasks", "lockstudyfaxtasks", "lockstudyreportlists", "lockstudyviewlists" };

} // namespace

bool EdcTask::takeListLock(const char *command, quint16 (DB::*send)(QObject *, unsigned))
{
    listLockOwner.clear();
    if (!connectedDB())
        return false;
    edctask::popup_mesg = true;
    if (!lockRequest((study->getDB()->*send)(this, study->getNumber())))
        return false;
    lostListLocks.remove(QLatin1String(command));
    return true;
}

bool EdcTask::requestLockTasks()
{
    return takeListLock("lockstudytasks", &DB::lockStudyTasks);
}

bool EdcTask::requestLockFaxTasks()
{
    return takeListLock("lockstudyfaxtasks", &DB::lockStudyFaxTasks);
}

bool EdcTask::requestLockReports()
{
    return takeListLock("lockstudyreportlists", &DB::lockStudyReportLists);
}

bool EdcTask::requestLockViews()
{
    return takeListLock("lockstudyviewlists", &DB::lockStudyViewLists);
}

void EdcTask::slotLockLost(const QString &lockPath)
{
    if (!study)
        return;
    for (const char *command : listLockCommands)
        if (RequestPath(command).num("study", study->getNumber()).path() == lockPath)
            lostListLocks.insert(QLatin1String(command));
}

bool EdcTask::retakeLostListLock(const char *command, quint16 (DB::*send)(QObject *, unsigned))
{
    if (!lostListLocks.contains(QLatin1String(command)) || takeListLock(command, send))
        return true;
    const QString refusal = listLockOwner.isEmpty() ? requestErrorText : listLockOwner;
    emit RequestError(tr("The list was not saved: its lock, which the session lost, could not be taken again. The "
                         "server says: \"%1\". What was changed is kept: save again once the lock is free.")
                          .arg(refusal.isEmpty() ? tr("no answer") : refusal));
    return false;
}

// ---- save ---------------------------------------------------------------------

QByteArray EdcTask::savedListText(const char *headerWord, const QStringList &lines) const
{
    QByteArray out = "# last modified by " + (study ? study->getQueryTimestamp() : QString()).toUtf8() + " ("
        + QByteArray::number(lines.size()) + headerWord;
    for (const QString &line : lines)
        out += line.toUtf8() + '\n';
    return out;
}

bool EdcTask::saveRequest(DB *db, quint16 (DB::*send)(QObject *, const QByteArray &), const QByteArray &text)
{
    return waitRequest((db->*send)(this, text)) == 200;
}

bool EdcTask::requestSaveTasks()
{
    edctask::do_save_task = true;
    if (!connectedDB())
        return false;
    if (!retakeLostListLock("lockstudytasks", &DB::lockStudyTasks))
        return false;
    QStringList lines;
    for (const QString &name : taskData->names())
        lines.append(taskData->getTaskData(name)->getRecordString());
    return saveRequest(study->getDB(), &DB::putStudyTasks, savedListText(" tasks)\n", lines));
}

bool EdcTask::requestSaveFaxTasks()
{
    edctask::do_save_task = true;
    if (!connectedDB())
        return false;
    if (!retakeLostListLock("lockstudyfaxtasks", &DB::lockStudyFaxTasks))
        return false;
    QStringList lines;
    for (const QString &name : faxTaskData->names())
        lines.append(faxTaskData->getTaskData(name)->getRecordString());
    return saveRequest(study->getDB(), &DB::putStudyFaxTasks, savedListText(" tasks)\n", lines));
}

bool EdcTask::requestSaveReports()
{
    edctask::do_save_task = true;
    if (!connectedDB())
        return false;
    if (!retakeLostListLock("lockstudyreportlists", &DB::lockStudyReportLists))
        return false;
    QStringList lines;
    for (const ReportData *r : reportData->getRecords())
        lines.append(r->getRecordString());
    return saveRequest(study->getDB(), &DB::putStudyReportLists, savedListText(" report lists)\n", lines));
}

bool EdcTask::requestSaveViews()
{
    edctask::do_save_task = true;
    if (!connectedDB())
        return false;
    if (!retakeLostListLock("lockstudyviewlists", &DB::lockStudyViewLists))
        return false;
    QStringList lines;
    for (const ViewData *v : viewData->getRecords())
        lines.append(v->getRecordString());
    return saveRequest(study->getDB(), &DB::putStudyViewLists, savedListText(" views)\n", lines));
}

// ---- unlock -------------------------------------------------------------------

bool EdcTask::requestUnlockTasks()
{
    return connectedDB() && listRequest(study->getDB()->unlockStudyTasks(this), false);
}

bool EdcTask::requestUnlockFaxTasks()
{
    return connectedDB() && listRequest(study->getDB()->unlockStudyFaxTasks(this), false);
}

bool EdcTask::requestUnlockReports()
{
    return connectedDB() && listRequest(study->getDB()->unlockStudyReportLists(this), false);
}

bool EdcTask::requestUnlockViews()
{
    return connectedDB() && listRequest(study->getDB()->unlockStudyViewLists(this), false);
}

// ---- roles --------------------------------------------------------------------

bool EdcTask::requestStudyRoles()
{
    if (!connectedDB())
        return false;
    DB *db = study->getDB();
    if (!db->isSysAdmin() && !db->isStudyAdmin(study->getNumber()))
        return true;
    if (!studyRoles.isEmpty())
        return true;
    return listRequest(db->listRoles(this, study->getNumber()), true);
}

void EdcTask::buildStudyRoles(QTextStream &stream)
{
    studyRoles.clear();
    stream.setEncoding(QStringConverter::Utf8);
    QString line;
    while (stream.readLineInto(&line)) {
        const QString name = line.section(QLatin1Char('|'), 3, 3);
        if (!name.isEmpty())
            studyRoles.append(name);
    }
}

QStringList EdcTask::getStudyRoles() const
{
    if (study && studyRoles.isEmpty() && study->getUserPerm())
        return study->getUserPerm()->getRoleNames();
    return studyRoles;
}
