#pragma once

// What the interactive edit-check handler asks of the task set it is given:
// the work mode, sign-off level and pending plate exit checks that the
// preference built-ins read and set, and the mode and task built-ins'
// answers. The task set sits a floor above the edit checks and fills this in
// (tasks/EdcTask.cpp, where EdcEC::setEdcTask is written too); tests of the
// handler use the real task set.

#include <QString>

class EcTaskSet
{
public:
    virtual ~EcTaskSet() = default;

    // The set's work mode (0 View to 4 DDE) and sign-off level, the
    // preferences applied.
    virtual int getWorkMode() const = 0;
    virtual int signOffLevel() const = 0;
    // Whether plate exit checks run for pending records.
    virtual bool runPendingPlateExitEC() const = 0;
    // Another user holds the lock of the record the set is on.
    virtual bool isRecLockByOther() const = 0;
    virtual QString get_vxtask_name(bool onlyTaskRecords, long long pid, int visit, int plate) const = 0;

    // "WorkingMode" and "SaveLevel" set by an edit check: the preferred mode
    // or level (locked when permanent), which counts until the user chooses
    // one again.
    virtual void setWorkingModePref(int mode, bool permanent) = 0;
    virtual void setSaveLevelPref(int level, bool permanent) = 0;
    // "PendingPlateExitEC" ("On" or "Off") for the current record or the session.
    virtual void setPendingPlateExitEC(const QString &value, bool currentRecord) = 0;
};
