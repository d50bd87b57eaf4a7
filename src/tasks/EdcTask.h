#pragma once

// The task set of the open study, as far as edit checks use it: its work
// mode and save level with the preferences that checks set, the pending
// plate-exit settings, and the task's name for a page. The record and fax
// tasks themselves come with the task set's own work.

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

class Study;

class EdcTask : public QObject
{
    Q_OBJECT
public:
    explicit EdcTask(Study *study);

    // The work mode (0 View to 4 DDE): 0 without a study or for a read-only
    // study; the selection's, replaced by the preferred one when set and not
    // chosen by the selection.
    int getWorkMode() const;
    int getPrefWorkMode() const;
    // Any mode other than View becomes View for a user without sign-off levels.
    void setPrefWorkMode(int mode, bool locked);
    // The validation level a save assigns.
    int signOffLevel() const;
    bool isRecLockByOther() const { return recLockByOther; }
    // False when the current-record setting, or else the session setting, is "Off".
    bool runPendingPlateExitEC() const;
    // The task's (or view's) name; empty for a page outside the task set when inTaskOnly.
    QString get_vxtask_name(bool inTaskOnly, qint64 id, int visit, int plate) const;

    QPointer<Study> study;
    // The selection's work mode and level, and whether it chose them.
    int selectWorkMode = 0;
    int selectLevel = 1;
    bool selectChoseWorkMode = false;
    bool selectChoseSaveLevel = false;
    // Preferred work mode (-1 none) and save level (-1 none), with their locks.
    int prefWorkMode = -1;
    bool prefWorkModeLocked = false;
    int prefSaveLevel = -1;
    bool prefSaveLevelLocked = false;
    // "On"/"Off" settings of pending plate-exit checks.
    QString pendingPlateExitRecord;
    QString pendingPlateExitSession;
    bool recLockByOther = false;
    // The name of the task or view that selected the records (empty: none)
    // and whether a page belongs to it.
    QString taskName;
    std::function<bool(qint64, int, int)> inTaskSet;
};
