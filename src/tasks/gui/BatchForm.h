#pragma once

#include "batch/BatchKey.h"
#include "ui_BatchForm.h"

#include <QDialog>
#include <QList>
#include <QPointer>
#include <QStringList>

class EdcRequest;
class EdcTask;
class Record;
class Study;

// "Ostrella - Batch Validate": writes a chosen sign-off level into the
// current page, the open pages of the current patient or every page of the
// task set, in one signed step. Each page is fetched, checked (status,
// level, the user's right to change it) and saved back with the new level
// under a patient lock the run holds through a handle of its own; nothing
// but the data record's level changes.
class BatchForm : public QDialog, public Ui::BatchForm
{
    Q_OBJECT
public:
    explicit BatchForm(QWidget *parent = nullptr);
    ~BatchForm() override;

    void setStudy(Study *study);
    void clearBatchKey();
    void addBatchKey(unsigned long long pid, unsigned int visit, unsigned int plate);
    // Pages changed of that patient are appended to the list (the caller owns
    // them); null for none.
    void setKeyViewKeys(unsigned long long pid, QList<BatchKey *> *list);
    // lockedPatient: the patient the record tree holds locked, or all bits
    // set for none. Not needed any more: the dialog takes its own handle of
    // each patient's lock, which for the tree's is one more handle of it.
    void setWorkingTask(EdcTask *task, Record *record, unsigned long long lockedPatient);

    // The open pages handed over, in the order added.
    const QList<BatchKey *> &batchKeys() const { return openKeys; }
    int getSignLevel() const { return signLevel; }
    int getCurrentNewLevel() const { return curNewLevel; }
    int getCurrentOldLevel() const { return curOldLevel; }

    // The counts of the last run.
    int changedCount() const { return nChanged; }
    int sameLevelCount() const { return nSameLevel; }
    int notFoundCount() const { return nNotFound; }
    int noPermissionCount() const { return nNoPermission; }
    int inUseCount() const { return nInUse; }
    int notSavedCount() const { return nNotSaved; }
    // Pages the run did not reach because the connection was lost.
    int notRunCount() const { return nNotRun; }
    // The result message of the last run.
    QString resultText() const { return lastResult; }

public slots:
    void slotOkBtn();
    void slotCancelBtn();
    void slotSetSignLevel(const QString &text);

signals:
    void RunLongJob(bool on);

private:
    enum class Change { Changed, SameLevel, NotFound, NoPermission, NotSaved };

    void setEnableCurrent();
    void enableApply();
    bool mayChange(unsigned long long pid, unsigned int visit, unsigned int plate, int from, int to) const;
    void validateCurrentPage();
    void validateOpenPages();
    void validateSelectedPages();
    bool changeRecord(unsigned long long pid, unsigned int visit, unsigned int plate);
    bool isCurrentPage(unsigned long long pid, unsigned int visit, unsigned int plate) const;
    void count(Change result);
    // True once the connection is lost, the first page it ended at and the
    // cause kept for the closing message.
    bool lostAt(unsigned long long pid, unsigned int visit, unsigned int plate);

    QPointer<Study> study;
    EdcRequest *request = nullptr;
    QPointer<EdcTask> edcTask;
    QPointer<Record> curRecord;
    QList<BatchKey *> openKeys;
    QList<BatchKey *> *keyViewList = nullptr;
    unsigned long long keyViewPid = ~0ULL;
    int signLevel = 0;
    long long curPid = -1;
    long long curVisit = -1;
    long long curPlate = -1;
    int curOldLevel = -1;
    int curNewLevel = -1;
    int nChanged = 0;
    int nSameLevel = 0;
    int nNotFound = 0;
    int nNoPermission = 0;
    int nInUse = 0;
    int nNotSaved = 0;
    // Each page whose save was refused, with why ("[pid, visit, plate]: why").
    QStringList notSavedWhy;
    int nNotRun = 0;
    QString lostCause;
    QString lostPage;
    QString lastResult;
};
