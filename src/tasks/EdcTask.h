#pragma once

#include "batch/RecKeyList.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

class QWidget;
class Study;
class VXeventLoop;

// The task set of the open study, as far as the main window uses it now:
// the record keys of a batch selection, the PDF upload, and the task set's
// output and instructions.
class EdcTask : public QObject
{
    Q_OBJECT
public:
    explicit EdcTask(Study *study);
    ~EdcTask() override;

    // Uploads a PDF file (compressed) and waits; true exactly for status 200.
    // Sends nothing without a signed-in connection or with no data.
    bool requestSubmitPDF(const QByteArray &data, const QString &name);
    // Fills batchKeys and batchPids with the record keys the criteria
    // select; true for status 200 or 404 (nothing found).
    bool requestKeysByBatch(const QString &ids, const QString &visits, const QString &plates,
        const QString &validations, const QString &statuses, const QString &creations, const QString &modifications,
        const QStringList &sortFields, const QString &sites);
    // The "taskbyfields" body of a batch selection.
    static QByteArray batchKeysBody(const QString &ids, const QString &visits, const QString &plates,
        const QString &validations, const QString &statuses, const QString &creations, const QString &modifications,
        const QString &sites);

    bool printTaskSet();
    bool saveTaskSet();
    void showTaskInstruction();
    bool isTaskSetAvailable() const;

    bool event(QEvent *e) override;

    QPointer<Study> study;
    VXeventLoop *eventLoop = nullptr;
    QString requestErrorText;
    RecKeyList batchKeys;
    QList<quint64> batchPids;
    QStringList batchEcNames;
    // 0 while no task set has been built; 3 for one selected from a saved
    // task.
    int selectMode = 0;
    int recordCount = 0;
    bool hasInstructions = false;
    QPointer<QWidget> instructionWin;

signals:
    void RequestProcessed(int status);
    void TaskChanged();

private:
    void buildKeysByBatch(const QByteArray &body);
    quint16 expectedId = 0;
};
