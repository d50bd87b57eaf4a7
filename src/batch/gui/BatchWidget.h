#pragma once

#include "batch/BatchList.h"
#include "model/Study.h"
#include "ui_BatchWidget.h"

#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

class LookForm;

// The editor of one batch of a control file: its name, title and
// description, its APPLY, LOG and ODRF actions and its record criteria.
// populate fills the fields from a batch, getBatch builds a new batch from
// them, isChanged compares them with the batch they came from, and
// verifyBatch checks them before the page saves or runs the file.
class BatchWidget : public QWidget, public Ui::BatchWidget
{
    Q_OBJECT
public:
    BatchWidget(int id, const QString &name, QWidget *parent = nullptr);
    ~BatchWidget() override;

    void setStudy(Study *s);
    void setCtlPath(const QString &path);
    void setBatch(Batch *b);
    void setBatchPtr(Batch *b) { batch = b; }
    void populate(Batch *b);
    Batch *getBatch();
    bool isChanged();
    bool verifyBatch(QString &errors, QString &summary, bool &applies);

    QString getBatchName() const;
    void setBatchName(const QString &name);
    QString getPatients() const;
    QString getVisits() const;
    QString getPlates() const;
    QString getLevels() const;
    QString getCreates() const;
    QString getModifies() const;
    QString getEditChecks() const;
    QString getSort() const;

    QString svrDrfLookup(bool forOutput);
    QString svrLogLookup();

    int batchId;
    QPointer<Study> study;
    QPointer<Batch> batch;
    const QStringList *svrLogList = nullptr;
    const QStringList *svrDrfList = nullptr;
    LookForm *levelLook = nullptr;
    LookForm *plateLook = nullptr;
    LookForm *visitLook = nullptr;
    LookForm *logLook = nullptr;
    LookForm *drfLook = nullptr;
    QString lastDrfDir;
    QString ctlDir;
    bool ctlOnServer = false;
    bool criteriaGiven = false;

public slots:
    void slotClear();
    void slotSelectionChanged();
    void slotUpdateLevelInfo();
    void slotLevelLookup();
    void slotLevelSelected(const QString &value);
    void slotVisitLookup();
    void slotVisitSelected(const QString &value);
    void slotPlateLookup();
    void slotPlateValueSelected(const QString &value);
    void slotSelectIdrf();
    void slotSelectOdrf();
    void slotSelectLogfile();

signals:
    void BatchNameChanged(const QString &name);

private:
    QString studyFolder() const;
    int currentLevel() const;
    QString checkedStatuses() const;
    QString checkedStatusCodes() const;
    void showLookup(LookForm *look, QWidget *at);
};
