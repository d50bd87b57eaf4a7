#pragma once

#include "batch/BatchKey.h"
#include "ui_BatchSign.h"

#include <QDialog>
#include <QList>
#include <QPointer>
#include <QStringList>

#include <memory>

class AccountedRun;
class EdcRequest;
class EdcTask;
class QProgressDialog;
class Record;
class Study;

// "Ostrella - Batch Sign": applies the signed-in user's electronic signature
// to many pages in one signed step, and may move the signed pages to another
// level. The pages are the current patient's signable pages that the record
// tree hands over, or every page of the task set. Each page is fetched,
// checked (status, the user's right at the new level, a signature already
// there) and saved back with the signature fields filled in, under a lock
// the run holds through a handle of its own: the page's, or where the tree
// holds the patient's lock, one more handle of that.
class BatchSign : public QDialog, public Ui::BatchSign
{
    Q_OBJECT
public:
    explicit BatchSign(QWidget *parent = nullptr);
    ~BatchSign() override;

    void setStudy(Study *study);
    void clearBatchKey();
    // Adds the page when its plate has signature fields and saving it needs
    // the signature password.
    void addBatchKey(quint64 id, uint visit, uint plate);
    void addTaskKeys();
    // lockedPatient: the patient whose lock the caller holds (the run takes
    // one more handle of it for its pages, with nothing sent), all bits set
    // for none.
    void setEdcTask(EdcTask *task, Record *current, quint64 lockedPatient);

    // The signed count; total is the number of keys. Keys that none of the
    // counts here and failedSaves() cover were not eligible.
    int getResult(int &total, int &sameSign, int &noPerm, int &inUse) const;
    // Pages that were signed but whose save the server refused, and each
    // one's why ("[pid, visit, plate]: why").
    int failedSaves() const { return saveFailedCount; }
    // Pages not signed because the server's line of the page does not fit
    // its plate or names another page ("[pid, visit, plate]").
    QStringList notFitting() const { return unfitPages; }
    QStringList failedSaveCauses() const { return saveFailedWhy; }
    // Where a lost connection stopped the run ("[pid, visit, plate]"), the
    // connection's cause, and the pages not run from there on; empty and 0
    // when it was not lost.
    QString lostPage() const { return lostKey; }
    QString lostCause() const { return lostWhy; }
    int notRun() const { return notRunCount; }
    // The account the run started holds off a restart for a lost connection;
    // the record tree takes it and lets it go once it has shown the report.
    std::unique_ptr<AccountedRun> takeAccount();
    bool signRecord(quint64 id, uint visit, uint plate);

    const QList<BatchKey> &batchKeys() const { return keys; }
    int getTargetLevel() const { return targetLevel; }

    // Read by the record tree after an accepted run: the tree's current page
    // was signed and saved, the run's start, the report lines of the signed
    // pages (a header line first).
    bool currentSigned = false;
    QString startTime;
    QStringList signedList;

public slots:
    void slotSign();
    void slotCancel();

signals:
    void RunLongJob(bool on);

private:
    QString passwordPrompt() const;
    // True once the connection is lost, noting the page and cause first.
    bool lostAt(quint64 id, uint visit, uint plate);

    QPointer<Study> study;
    QPointer<EdcTask> task;
    EdcRequest *request = nullptr;
    QProgressDialog *progress = nullptr;
    qint64 currentPatient = -1;
    qint64 currentId = -1;
    int currentVisit = -1;
    int currentPlate = -1;
    int signedCount = 0;
    int sameSignCount = 0;
    int noPermCount = 0;
    int inUseCount = 0;
    int saveFailedCount = 0;
    QStringList saveFailedWhy;
    int notRunCount = 0;
    QStringList unfitPages;
    QString lostKey;
    QString lostWhy;
    std::unique_ptr<AccountedRun> accounted;
    int targetLevel = 0;
    QList<BatchKey> keys;
};
