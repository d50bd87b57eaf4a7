// The study's saved lists on the server (record tasks, fax tasks, report
// lists, views) and its role names.

#include "tasks/EdcTask.h"

#include "fax/core/FaxTaskList.h"
#include "login/EdcUserPerm.h"
#include "model/Study.h"
#include "net/DB.h"
#include "net/PageAnew.h"
#include "net/RequestPath.h"
#include "net/VXeventLoop.h"
#include "tasks/EdcTaskFlags.h"
#include "tasks/TaskData.h"
#include "views/core/ViewDataList.h"

#include <QStringConverter>
#include <QTextStream>

// True on status 200. The load requests pass successOn404 as true, so a study with nothing stored
// yet counts as loaded, while the unlock requests pass false and treat 404 as a failure.
bool EdcTask::listRequest(quint16 id, bool successOn404)
{
    const int status = waitRequest(id);
    return status == 200 || (successOn404 && status == 404);
}

// Waits for a lock request sent while popup_mesg was set. The flag is cleared whatever the status,
// so that a refused or failed lock does not keep the errors of later requests silent.
bool EdcTask::lockRequest(quint16 id)
{
    const int status = waitRequest(id);
    edctask::popup_mesg = false;
    return status == 200;
}

// ---- load ---------------------------------------------------------------------

bool EdcTask::requestTaskData()
{
    // Cleared before the request goes out, because a reply that arrives with the flag still set is
    // not loaded into the list.
    edctask::do_save_task = false;
    // connectedDB() must stay the first operand: the short circuit keeps study->getDB() from being
    // reached without a connection.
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

// The kind of list a lock command locks, as its replies name it ("tasks" of
// "lockstudytasks").
QString listKindOf(const char *lockCommand)
{
    // "lockstudy" is nine characters, so "lockstudyfaxtasks" gives "faxtasks". The result is a key
    // of listsToReadAnew and listsAsRead and must equal the kind that the save methods pass to
    // saveRequest.
    return QString::fromLatin1(lockCommand).mid(9);
}

// The saved lists' lock command whose path, for the study, is lockPath;
// null for any other lock.
const char *listLockCommandOf(const Study *study, const QString &lockPath)
{
    if (!study)
        return nullptr;
    // The path is built anew from each command and the study's number and compared whole, so a
    // lock of another study or of another kind of item matches nothing.
    for (const char *command : listLockCommands)
        if (RequestPath(command).num("study", study->getNumber()).path() == lockPath)
            return command;
    return nullptr;
}

} // namespace

// Common path of the four lock requests and of taking a lost lock again. send is the DB method
// belonging to command, and the two must name the same list, since command is the key under which
// a loss is recorded.
bool EdcTask::takeListLock(const char *command, quint16 (DB::*send)(QObject *, unsigned))
{
    // Emptied before anything can fail, so that an owner text found after a refusal belongs to
    // this request and not to an earlier one.
    listLockOwner.clear();
    if (!connectedDB())
        return false;
    // Set before the request is sent, and cleared again by lockRequest once the wait ends.
    edctask::popup_mesg = true;
    if (!lockRequest((study->getDB()->*send)(this, study->getNumber())))
        return false;
    // Only the loss is forgotten here. An entry in listsToReadAnew stays, since another session
    // may have stored the list while the lock was away.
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

// Records two things for the next save: that the lock must be requested again, and that the
// server's copy must be compared before anything is stored over it. Paths of other locks are
// ignored.
void EdcTask::slotLockLost(const QString &lockPath)
{
    if (const char *command = listLockCommandOf(study, lockPath)) {
        lostListLocks.insert(QLatin1String(command));
        listsToReadAnew.insert(listKindOf(command));
    }
}

// Marks the list for comparison but leaves lostListLocks as it is.
void EdcTask::slotLockTakenBack(const QString &lockPath)
{
    if (const char *command = listLockCommandOf(study, lockPath))
        listsToReadAnew.insert(listKindOf(command));
}

// The session holds the lock again, so the next save need not request it. The mark in
// listsToReadAnew remains, and that save still compares the server's copy.
void EdcTask::slotLockTakenAgain(const QString &lockPath)
{
    if (const char *command = listLockCommandOf(study, lockPath))
        lostListLocks.remove(QLatin1String(command));
}

// Fetches the server's text of a list for comparison. It calls the DB load method directly and not
// requestTaskData() or its siblings, which would clear do_save_task and let the reply replace the
// user's unsaved changes. A 404 counts as read.
bool EdcTask::readListCopy(quint16 (DB::*load)(QObject *), QByteArray &copy)
{
    if (!connectedDB())
        return false;
    // The flag stands only around this one wait, and listCopy is emptied first, so that nothing
    // from an earlier read is compared.
    readingListCopy = true;
    listCopy.clear();
    const bool read = listRequest((study->getDB()->*load)(this), true);
    readingListCopy = false;
    copy = listCopy;
    return read;
}

// Gate before each save: true means that the list may be stored. With no lock lost and no
// comparison due it returns true without any request. Otherwise it takes the lock, reads the
// server's copy and compares it with the text last read or stored. Each refusal emits RequestError
// and leaves the list in memory unchanged.
bool EdcTask::retakeLostListLock(
    const char *command, quint16 (DB::*send)(QObject *, unsigned), quint16 (DB::*load)(QObject *))
{
    // The lock is requested only if it is marked as lost. On a refusal that mark stays, so the
    // next save tries again.
    if (lostListLocks.contains(QLatin1String(command)) && !takeListLock(command, send)) {
        // The lock owner's text is preferred, then the general error text, and "no answer" stands
        // in when both are empty.
        const QString refusal = listLockOwner.isEmpty() ? requestErrorText : listLockOwner;
        emit RequestError(tr("The list was not saved: its lock, which the session lost, could not be taken again. "
                             "The server says: \"%1\". What was changed is kept: save again once the lock is free.")
                              .arg(refusal.isEmpty() ? tr("no answer") : refusal));
        return false;
    }
    const QString kind = listKindOf(command);
    if (!listsToReadAnew.contains(kind))
        return true;
    // A lock lost and taken again is a list read again: the server's copy
    // is what this session read or stored, or another session changed it.
    QByteArray now;
    if (!readListCopy(load, now)) {
        emit RequestError(tr("The list was not saved: its lock, which the session lost, was taken again, but the list "
                             "could not be read again to see whether another session changed it meanwhile. The server "
                             "says: \"%1\". What was changed is kept: save again.")
                              .arg(requestErrorText.isEmpty() ? tr("no answer") : requestErrorText));
        // The lock is held by now and its loss forgotten, but the kind is still in
        // listsToReadAnew, so the next save starts with the read.
        return false;
    }
    // Tested apart from the comparison because value() gives an empty array for an unknown kind,
    // which would equal an empty server copy and let the save through.
    if (!listsAsRead.contains(kind)) {
        emit RequestError(
            tr("The list was not saved: its lock, which the session lost, was taken again, but the list as "
               "it was read is not known, so a change another session made meanwhile cannot be ruled "
               "out. Open the list again before saving it."));
        return false;
    }
    // Byte for byte equality means that nobody changed the list meanwhile. The mark is dropped,
    // and later saves skip the extra read until a lock event sets it again.
    if (listsAsRead.value(kind) == now) {
        listsToReadAnew.remove(kind);
        return true;
    }
    // The server's copy names its last writer in its first line: "# last
    // modified by <login> <stamp> (...".
    const QString head = QString::fromUtf8(now.left(now.indexOf('\n')));
    const QString prefix = QStringLiteral("# last modified by ");
    // From "# last modified by ann S (3 tasks)" this keeps "ann S". Any other first line gives an
    // empty stamp, and when no words come of it the message leaves out the "(by ...)" part.
    const QString stamp
        = head.startsWith(prefix) ? head.mid(prefix.size()).section(QStringLiteral(" ("), 0, 0) : QString();
    const QString by = PageAnew::stampWords(study, stamp);
    emit RequestError(tr("The list was not saved: another session changed it%1 while the session had lost its lock, "
                         "and the save would have stored over that change. What was changed is kept: close the list "
                         "and open it again to see it as it now stands.")
                          .arg(by.isEmpty() ? QString() : tr(" (by %1)").arg(by)));
    // The mark stays, so further saves are compared again and refused for as long as the two texts
    // differ.
    return false;
}

// ---- save ---------------------------------------------------------------------

QByteArray EdcTask::savedListText(const char *headerWord, const QStringList &lines) const
{
    // headerWord brings its own leading space, closing bracket and line feed: two lines with "
    // tasks)\n" give "# last modified by <stamp> (2 tasks)", followed by one line per record.
    // retakeLostListLock() reads this header back, so its wording must match the prefix there.
    QByteArray out = "# last modified by " + (study ? study->getQueryTimestamp() : QString()).toUtf8() + " ("
        + QByteArray::number(lines.size()) + headerWord;
    for (const QString &line : lines)
        out += line.toUtf8() + '\n';
    return out;
}

bool EdcTask::saveRequest(
    DB *db, quint16 (DB::*send)(QObject *, const QByteArray &), const QString &kind, const QByteArray &text)
{
    if (waitRequest((db->*send)(this, text)) != 200)
        return false;
    // The server holds the list as stored, word for word.
    listsAsRead.insert(kind, text);
    listsToReadAnew.remove(kind);
    return true;
}

bool EdcTask::requestSaveTasks()
{
    // Set before the lock check, because that check may read the server's list, and its reply must
    // not be loaded over the changes about to be saved. It stays set even if the save fails, until
    // a load request clears it.
    edctask::do_save_task = true;
    if (!connectedDB())
        return false;
    // Must come before the store request: storing first could overwrite what another session saved
    // while the lock was lost.
    if (!retakeLostListLock("lockstudytasks", &DB::lockStudyTasks, &DB::loadStudyTasks))
        return false;
    QStringList lines;
    for (const QString &name : taskData->names())
        lines.append(taskData->getTaskData(name)->getRecordString());
    return saveRequest(study->getDB(), &DB::putStudyTasks, QStringLiteral("tasks"), savedListText(" tasks)\n", lines));
}

bool EdcTask::requestSaveFaxTasks()
{
    edctask::do_save_task = true;
    if (!connectedDB())
        return false;
    if (!retakeLostListLock("lockstudyfaxtasks", &DB::lockStudyFaxTasks, &DB::loadStudyFaxTasks))
        return false;
    QStringList lines;
    for (const QString &name : faxTaskData->names())
        lines.append(faxTaskData->getTaskData(name)->getRecordString());
    // The header says "tasks" as for the record tasks, but the kind must be "faxtasks", or the two
    // lists would share one entry in listsAsRead.
    return saveRequest(
        study->getDB(), &DB::putStudyFaxTasks, QStringLiteral("faxtasks"), savedListText(" tasks)\n", lines));
}

bool EdcTask::requestSaveReports()
{
    edctask::do_save_task = true;
    if (!connectedDB())
        return false;
    if (!retakeLostListLock("lockstudyreportlists", &DB::lockStudyReportLists, &DB::loadStudyReportLists))
        return false;
    QStringList lines;
    for (const ReportData *r : reportData->getRecords())
        lines.append(r->getRecordString());
    return saveRequest(study->getDB(), &DB::putStudyReportLists, QStringLiteral("reportlists"),
        savedListText(" report lists)\n", lines));
}

bool EdcTask::requestSaveViews()
{
    edctask::do_save_task = true;
    if (!connectedDB())
        return false;
    if (!retakeLostListLock("lockstudyviewlists", &DB::lockStudyViewLists, &DB::loadStudyViewLists))
        return false;
    QStringList lines;
    for (const ViewData *v : viewData->getRecords())
        lines.append(v->getRecordString());
    return saveRequest(
        study->getDB(), &DB::putStudyViewLists, QStringLiteral("viewlists"), savedListText(" views)\n", lines));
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
    // Other users get true without a request and with studyRoles left as it is; getStudyRoles()
    // then falls back on the user's own permissions.
    if (!db->isSysAdmin() && !db->isStudyAdmin(study->getNumber()))
        return true;
    // Roles once read are kept, and no second request is made while the list has entries.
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
        // The name is the fourth field: "a|b|c|Monitor|d" gives "Monitor". A line with fewer
        // fields gives an empty name and is skipped.
        const QString name = line.section(QLatin1Char('|'), 3, 3);
        if (!name.isEmpty())
            studyRoles.append(name);
    }
}

QStringList EdcTask::getStudyRoles() const
{
    // An empty studyRoles, whether never requested or answered without names, is replaced by the
    // role names of the user's permissions, if there are any.
    if (study && studyRoles.isEmpty() && study->getUserPerm())
        return study->getUserPerm()->getRoleNames();
    return studyRoles;
}
