#pragma once

#include "ui_AddPatient.h"

#include <QDialog>

class Center;
class RecordTreeItem;
class Study;

// Starts a new patient at a site of the record tree: the id is typed twice,
// checked against the site's patient-id ranges and the user's rights, and
// handed to the tree with NewPatientID. Nothing goes to the server.
class AddPatient : public QDialog, public Ui::AddPatient
{
    Q_OBJECT
public:
    explicit AddPatient(QWidget *parent = nullptr);

    void setStudySite(Study *study, RecordTreeItem *siteItem);
    void setPatientID(bool confirm, unsigned int siteNumber, unsigned long long patient);

    // Answered through ModalSeam ("AddPatient") when a test queued it;
    // nextId is then the id the queued acceptance adds (-1: none).
    int exec() override;
    static qint64 nextId;

signals:
    void NewPatientID(RecordTreeItem *siteItem, qint64 patient);

public slots:
    void slotAdd();
    void slotCancel();
    void slotReturnPressed();
    void slotPidChanged(const QString &text);
    void slotConfirmChanged(const QString &text);

private:
    void refuse(const QString &message);

    unsigned int siteNumber = 0;
    bool confirmMode = true;
    Study *study = nullptr;
    Center *site = nullptr;
    RecordTreeItem *siteItem = nullptr;
};
