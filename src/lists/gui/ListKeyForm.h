#pragma once

// The change-keys form is the data page's; its dialog's header brings the
// generated form class along.
#include "dataview/KeyForm.h"
#include "net/LockHandle.h"

#include <QString>

class EdcRequest;
class Record;
class Study;

// The List tab's change-keys dialog for the page of the selected row: new
// page, assessment or patient id (on the query report page a control number
// made from a site and a report date), or another study for a page carrying
// a fax image. It checks the new keys, locks them, asks what becomes of a
// record already there and how the page is to be saved; the List tab then
// saves the page and either adopts the lock (transferLock) or has it
// released (unlockNewKeys). Every other way out releases the lock here.
class ListKeyForm : public KeyFormDialog
{
    Q_OBJECT
public:
    explicit ListKeyForm(QWidget *parent = nullptr);

    void setStudy(Study *study, EdcRequest *request);
    void setRecord(Record *record, int openProblems);

    // The caller holds the new keys' lock from now on, through the handle
    // returned (empty where the dialog holds none).
    LockHandle transferLock();
    // Releases the new keys' lock when this dialog holds it; false when the
    // server refused the release.
    bool unlockNewKeys();

    // Read by the List tab after an accepted exec(): 1 for a study change,
    // 0 for a key change.
    int changeMode = 0;
    bool keyExists = false;
    bool keepExistingRecord = false;
    bool pageCompatible = true;
    bool openNewPage = false;
    int saveMode = 0;

private:
    void fixStudy() override;
    void changeKeys() override;
    bool verifyPlate(QString &error);
    bool verifyVisit(QString &error);
    bool verifyPatient(QString &error);
    bool verifyNewKeysPerm(QString &error);
    bool lockNewKeys(QString &error);
    bool verifyNewKeys(const QString &summary, QString &error);
    bool isNew501() const;
    void acceptChange();

    Record *record = nullptr;
    // The edit menu and the site list by the names the List tab's dialog
    // knows them by; the same for the keys below.
    VXeditMenu *&reasonMenu = editMenu;
    LookForm *&siteLookForm = siteLookup;
    int openProblems = 0;
    bool createPerm = false;
    bool oldNeedsPassword = false;
    bool newNeedsPassword = false;
    qint64 &newId = newPatient;
    qint64 &oldId = oldPatient;
    QString &qcSite = newQcSite;
    QString &qcDate = newQcDate;
};
