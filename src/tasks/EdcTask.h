#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QStringList>

class DB;
class EmailForm;
class Study;
class VXeventLoop;

// One key of a record selection: patient, visit and plate.
struct TaskKey
{
    qint64 id = 0;
    int visit = 0;
    int plate = 0;
};

// The task set of an open study: the saved record and fax tasks, the
// preferred work mode and save level, the record selection the pages work
// through, and the keys of a selection by data fields. Until record
// selection and saved tasks are built it holds the preferences and the
// selection state, and answers the requests the main window and the edit
// checks make of it.
class EdcTask : public QObject
{
    Q_OBJECT
public:
    explicit EdcTask(Study *study);
    ~EdcTask() override;

    void setEmailWin(EmailForm *form) { emailWin = form; }
    EmailForm *getEmailWin() const { return emailWin; }

    // Fetch the saved record tasks and fax tasks from the server.
    void loadTaskData();
    void loadFaxTaskData();
    // Fetches the study's edit checks again into the study; true when they
    // were loaded.
    bool loadEditCheck(bool keep);

    // 0 View, 1 Edit, 2 Modify, 3 Validate, 4 DDE.
    int getPrefWorkMode() const;
    void setPrefWorkMode(int mode, bool locked);
    bool isPrefWorkModeLocked() const { return prefWorkModeLocked; }
    int getWorkMode() const;
    int signOffLevel() const;
    bool isRecLockByOther() const { return recLockByOther; }

    bool requestSubmitPDF(const QByteArray &data, const QString &name);
    bool requestKeysByBatch(const QString &ids, const QString &visits, const QString &plates,
        const QString &validations, const QString &statuses, const QString &creations, const QString &modifications,
        const QStringList &sortFields, const QString &sites);

    void printTaskSet();
    void saveTaskSet();
    void showTaskInstruction();
    bool isTaskSetAvailable() const;
    bool runPendingPlateExitEC() const;
    QString get_vxtask_name(bool inTaskOnly, qint64 id, int visit, int plate) const;

    bool event(QEvent *e) override;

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
    // level, name, and whether each page belongs to it.
    int selectMode = -1;
    int selectWorkMode = 0;
    int selectLevel = 0;
    QString selectName;
    QList<TaskKey> taskKeys;
    bool recLockByOther = false;
    // The keys and the distinct patients of the last selection by fields.
    QList<TaskKey> batchKeyList;
    QList<qint64> batchPatients;
    // The server's text of the last request that failed; empty after a
    // success.
    QString requestErrorText;
    // The selected saved task has instructions to show.
    bool hasInstructions = false;

signals:
    void TaskChanged();

private:
    int waitFor(quint16 id);

    QPointer<Study> study;
    EmailForm *emailWin = nullptr;
    int prefWorkMode = -1;
    bool prefWorkModeLocked = false;
    VXeventLoop *loop = nullptr;
    quint16 expectedId = 0;
    int replyStatus = 0;
    QByteArray replyBody;
};
