#pragma once

// The change-keys form is the data page's; its dialog's header brings the
// generated form class along.
#include "dataview/KeyForm.h"
#include "net/LockHandle.h"

#include <QString>

class FaxTreeItem;

// The key dialog of the fax view: corrects the plate, visit and patient id
// of the open fax page, or declares that the page belongs to another study.
// For a page never saved it only changes the keys the page will be saved
// under (FixFaxKeys); for a saved page it checks and locks the new keys,
// resolves a record already there and asks how the moved page is saved
// (FixDbKeys). It never writes a record itself. The new keys' lock stays
// the dialog's until the view takes it over after a successful save
// (transferLock); every other way out, a new page included, releases it.
class FaxKeyForm : public KeyFormDialog
{
    Q_OBJECT
public:
    FaxKeyForm(Study *study, QWidget *parent = nullptr);

    // Prepares the dialog for a page; called before every exec(). A lock
    // left from an earlier use is released first.
    void setFaxItem(FaxTreeItem *item, int signLevel, int flaggedFieldCount);

    // The view takes the new keys' lock over: the handle it holds the lock
    // by from now on (none where the dialog held none).
    LockHandle transferLock();
    bool lockNewKeys(QString &error);
    void unlockNewKeys();
    bool verifyNewKeys(const QString &changeText, QString &error);
    bool verifyNewKeysPerm(QString &error);
    bool verifyPatient(QString &error);
    bool verifyVisit(QString &error);
    bool verifyPlate(QString &error);
    void createVisitWidget(int plate) override;

    bool isSavedPage() const { return savedPage; }

    int flaggedFieldCount = 0;
    int signLevel = 0;
    bool createAtLevel = false;
    bool createAtZero = false;
    bool keepData = true;
    bool dupExists = false;
    bool becomeSecondary = false;
    bool openNewPage = true;
    int saveMode = 0;
    bool needPasswordFrom = false;
    bool needPasswordTo = false;
    // The keys by the names the fax view knows them by.
    int &toStudy = newStudy;
    int &toSite = newSite;
    int &toVisit = newVisit;
    int &toPlate = newPlate;
    qint64 &toPid = newPatient;
    int &studyNumber = oldStudy;
    int &fromVisit = oldVisit;
    int &fromPlate = oldPlate;
    qint64 &fromPid = oldPatient;
    QString &qcSite = newQcSite;
    QString &qcDate = newQcDate;
    using KeyFormDialog::imageName;
    using KeyFormDialog::oldQcDate;
    using KeyFormDialog::oldQcSite;

signals:
    void FixStudyNumber(int study);
    void FixFaxKeys(int visit, int plate);
    void FixDbKeys();

private:
    void fixStudy() override;
    void changeKeys() override;
    void plateChosen() override;

    FaxTreeItem *faxItem = nullptr;
    bool savedPage = false;
};
