#pragma once

// The change-keys form is the data page's; its dialog's header brings the
// generated form class along.
#include "dataview/KeyForm.h"

#include <QDialog>
#include <QList>
#include <QPointer>
#include <QString>

class EdcRequest;
class Field;
class LookForm;
class QRadioButton;
class Record;
class Study;
class VXeditMenu;

// The List tab's change-keys dialog for the page of the selected row: new
// page, assessment or patient id (on the query report page a control number
// made from a site and a report date), or another study for a page carrying
// a fax image. It checks the new keys, locks them, asks what becomes of a
// record already there and how the page is to be saved; the List tab then
// saves the page and either adopts the lock (transferLock) or has it
// released (unlockNewKeys). Every other way out releases the lock here.
class ListKeyForm : public QDialog, public Ui::KeyForm
{
    Q_OBJECT
public:
    explicit ListKeyForm(QWidget *parent = nullptr);
    ~ListKeyForm() override;

    void setStudy(Study *study, EdcRequest *request);
    void setRecord(Record *record, int openProblems);

    void getNewKeys(int &site, long long &id, int &visit, int &plate, QString &message) const;
    void getNewKeys(
        int &site, long long &id, int &visit, int &plate, QString &message, QString &qcSite, QString &qcDate) const;

    // The caller holds the new keys' lock from now on.
    void transferLock();
    // Releases the new keys' lock when this dialog holds it; false when the
    // server refused the release.
    bool unlockNewKeys();
    bool holdsNewKeysLock() const { return newKeysLocked; }

    // Read by the List tab after an accepted exec(): 1 for a study change,
    // 0 for a key change.
    int changeMode = 0;
    bool keyExists = false;
    bool keepExistingRecord = false;
    bool pageCompatible = true;
    bool openNewPage = false;
    int saveMode = 0;

public slots:
    void slotOk();
    void slotCancel();
    void slotEnableOk();
    void slotFixStudy();
    void slotNewStudy(const QString &text);
    void slotNewVisit(bool checked);
    void slotPlateLookup();
    void slotVisitLookup();
    void slotSiteLookup();
    void slotPlateSelected(const QString &value);
    void slotVisitSelected(const QString &value);
    void slotSiteSelected(const QString &value);
    void slotCustomContextMenuRequested();
    void slotQcChanged();
    // Escape and the close button end here too, and release the lock.
    void reject() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void fixStudy();
    void changeKeys();
    void createVisitWidget(int plate);
    bool verifyPlate(QString &error);
    bool verifyVisit(QString &error);
    bool verifyPatient(QString &error);
    bool verifyNewKeysPerm(QString &error);
    bool lockNewKeys(QString &error);
    bool verifyNewKeys(const QString &summary, QString &error);
    bool isNew501() const;
    void backToDialog();
    void acceptChange();

    QPointer<Study> study;
    Record *record = nullptr;
    EdcRequest *request = nullptr;
    VXeditMenu *reasonMenu = nullptr;
    LookForm *siteLookForm = nullptr;
    int openProblems = 0;
    bool createPerm = false;
    bool oldNeedsPassword = false;
    bool newNeedsPassword = false;
    bool newKeysLocked = false;
    long long newId = -1;
    int newStudy = -1;
    int newSite = -1;
    int newVisit = -1;
    int newPlate = -1;
    long long oldId = -1;
    int oldStudy = -1;
    int oldVisit = -1;
    int oldPlate = -1;
    QString qcSite;
    QString oldQcSite;
    QString qcDate;
    QString oldQcDate;
    QString imageName;
    QList<QRadioButton *> visitButtons;
    // The keys actually locked, so the release names exactly them.
    long long lockedId = -1;
    int lockedVisit = -1;
    int lockedPlate = -1;
};
