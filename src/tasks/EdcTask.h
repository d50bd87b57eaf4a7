#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QStringList>

class Study;

// One key of a record selection: patient, visit and plate.
struct TaskKey
{
    qint64 id = 0;
    int visit = 0;
    int plate = 0;
};

// The task set of an open study, as far as edit checks use it: the
// preferred work mode and save level that checks set, the pending
// plate-exit settings, and the record selection's mode, name and keys.
class EdcTask : public QObject
{
    Q_OBJECT
public:
    explicit EdcTask(Study *study);

    // 0 View, 1 Edit, 2 Modify, 3 Validate, 4 DDE.
    int getPrefWorkMode() const;
    // Any mode other than View becomes View for a user without sign-off levels.
    void setPrefWorkMode(int mode, bool locked);
    bool isPrefWorkModeLocked() const { return prefWorkModeLocked; }
    // 0 without a study or for a read-only study; the selection's mode,
    // replaced by the preferred one when set and not chosen by the selection.
    int getWorkMode() const;
    int signOffLevel() const;
    bool isRecLockByOther() const { return recLockByOther; }
    // False when the current-record setting, or else the session setting, is "Off".
    bool runPendingPlateExitEC() const;
    // The selection's name; empty for a page outside it when inTaskOnly.
    QString get_vxtask_name(bool inTaskOnly, qint64 id, int visit, int plate) const;

    // The preferred save level (-1 none) and whether the user may change it.
    int prefSaveLevel = -1;
    bool prefSaveLevelLocked = false;
    // A record selection chose the work mode or the save level; an edit
    // check's preference clears them.
    bool selectionSetsWorkMode = false;
    bool selectionSetsLevel = false;
    // "On" or "Off" for the current record and for the session; empty when
    // not set.
    QString pendingPlateExitRecord;
    QString pendingPlateExitSession;
    // The selection: its mode (-1 none built, 3 a saved task), work mode,
    // level, name, and the pages that belong to it.
    int selectMode = -1;
    int selectWorkMode = 0;
    int selectLevel = 0;
    QString selectName;
    QList<TaskKey> taskKeys;
    bool recLockByOther = false;

private:
    QPointer<Study> study;
    int prefWorkMode = -1;
    bool prefWorkModeLocked = false;
};
