#include "tasks/EdcTask.h"

#include "login/EdcUserPerm.h"
#include "model/Study.h"
#include "net/DB.h"
#include "net/DBEvent.h"
#include "net/VXeventLoop.h"

#include <QSet>

EdcTask::EdcTask(Study *s)
    : QObject(nullptr)
    , study(s)
    , loop(new VXeventLoop(this))
{
    if (s)
        loop->setDB(s->getDB());
}

EdcTask::~EdcTask() = default;

void EdcTask::loadTaskData()
{
    // No saved record tasks are kept yet; the selection starts empty.
    taskKeys.clear();
}

void EdcTask::loadFaxTaskData() { }

int EdcTask::waitFor(quint16 id)
{
    expectedId = id;
    replyStatus = 0;
    replyBody.clear();
    return loop->exec(QEventLoop::ExcludeUserInputEvents, true);
}

bool EdcTask::event(QEvent *e)
{
    if (e->type() != DBEvent::EventType)
        return QObject::event(e);
    auto *ev = static_cast<DBEvent *>(e);
    if (ev->requestId != expectedId)
        return true;
    replyStatus = ev->status;
    replyBody = ev->bodyBytes();
    requestErrorText = ev->status == 200 ? QString() : ev->message;
    loop->slotQuit(ev->status);
    return true;
}

bool EdcTask::loadEditCheck(bool)
{
    DB *db = study ? study->getDB() : nullptr;
    if (!db || !db->connected)
        return false;
    if (waitFor(db->loadEditChecks(this, study->getNumber())) != 200 || !study)
        return false;
    study->setEditChecks(replyBody);
    return true;
}

int EdcTask::getPrefWorkMode() const
{
    if (!study)
        return 0;
    return prefWorkMode < 0 ? 2 : prefWorkMode;
}

void EdcTask::setPrefWorkMode(int mode, bool locked)
{
    if (mode < 0 || mode > 4)
        return;
    const EdcUserPerm *perm = study ? study->getUserPerm() : nullptr;
    if (mode != 0 && (!perm || perm->signOffLevels().isEmpty()))
        mode = 0;
    prefWorkMode = mode;
    prefWorkModeLocked = locked;
}

int EdcTask::getWorkMode() const
{
    if (!study || study->studyReadOnly)
        return 0;
    if (prefWorkMode >= 0 && !selectionSetsWorkMode)
        return prefWorkMode;
    return selectWorkMode;
}

int EdcTask::signOffLevel() const
{
    if (prefSaveLevel >= 0 && getWorkMode() != 0 && !selectionSetsLevel)
        return prefSaveLevel;
    return selectLevel;
}

bool EdcTask::requestSubmitPDF(const QByteArray &data, const QString &name)
{
    DB *db = study ? study->getDB() : nullptr;
    requestErrorText.clear();
    if (!db || !db->connected || data.isEmpty())
        return false;
    loop->setBusyCursor(false);
    const int status = waitFor(db->submitPDF(this, qCompress(data), name, true));
    loop->setBusyCursor(true);
    return status == 200;
}

bool EdcTask::requestKeysByBatch(const QString &ids, const QString &visits, const QString &plates,
    const QString &validations, const QString &statuses, const QString &creations, const QString &modifications,
    const QStringList &, const QString &sites)
{
    batchKeyList.clear();
    batchPatients.clear();
    DB *db = study ? study->getDB() : nullptr;
    if (!db || !db->connected) {
        requestErrorText = tr("Not connected");
        return false;
    }
    QByteArray body;
    auto line = [&body](const char *key, const QString &value) {
        if (!value.isEmpty() && value != QLatin1String("*"))
            body += QByteArray(key) + ' ' + value.toUtf8() + "\r\n";
    };
    if (!ids.isEmpty() && ids != QLatin1String("*"))
        line("pids", ids);
    else
        line("centers", sites);
    line("visits", visits);
    line("plates", plates);
    line("statuses", statuses);
    line("validations", validations);
    line("creations", creations);
    line("modifications", modifications);
    body += "type data\r\n";
    // Nothing found (404) is an answer too: an empty key list.
    const int status = waitFor(db->getRecordsByFields(this, body));
    if (status == 404)
        return true;
    if (status != 200)
        return false;
    QSet<qint64> seen;
    for (const QByteArray &row : replyBody.split('\n')) {
        const QList<QByteArray> f = row.trimmed().split('|');
        if (f.size() < 3)
            continue;
        TaskKey key { f.at(0).toLongLong(), f.at(1).toInt(), f.at(2).toInt() };
        batchKeyList.append(key);
        if (!seen.contains(key.id)) {
            seen.insert(key.id);
            batchPatients.append(key.id);
        }
    }
    return true;
}

// A task set exists only once a record selection has been built; until
// then printing, saving and the instructions have nothing to show.
void EdcTask::printTaskSet() { }

void EdcTask::saveTaskSet() { }

void EdcTask::showTaskInstruction() { }

bool EdcTask::isTaskSetAvailable() const
{
    return selectMode >= 0 && !taskKeys.isEmpty();
}

bool EdcTask::runPendingPlateExitEC() const
{
    const QString setting = pendingPlateExitRecord.isEmpty() ? pendingPlateExitSession : pendingPlateExitRecord;
    return setting.compare(QLatin1String("Off"), Qt::CaseInsensitive) != 0;
}

QString EdcTask::get_vxtask_name(bool inTaskOnly, qint64 id, int visit, int plate) const
{
    if (inTaskOnly) {
        bool found = false;
        for (const TaskKey &k : taskKeys)
            found = found || (k.id == id && k.visit == visit && k.plate == plate);
        if (!found)
            return QString();
    }
    return selectMode >= 0 ? selectName : QString();
}
