#include "tasks/EdcTask.h"

#include "login/EdcUserPerm.h"
#include "model/Study.h"

EdcTask::EdcTask(Study *s)
    : QObject(nullptr)
    , study(s)
{ }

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
    EdcUserPerm *perm = study ? study->getUserPerm() : nullptr;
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
