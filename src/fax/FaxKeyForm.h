#pragma once

// The change-keys form is the data page's; its dialog's header brings the
// generated form class along.
#include "dataview/KeyForm.h"

#include <QDialog>
#include <QList>
#include <QPointer>
#include <QString>

class EdcRequest;
class FaxTreeItem;
class LookForm;
class QRadioButton;
class Study;
class VXeditMenu;

// The key dialog of the fax view: corrects the plate, visit and patient id
// of the open fax page, or declares that the page belongs to another study.
// For a page never saved it only changes the keys the page will be saved
// under (FixFaxKeys); for a saved page it checks and locks the new keys,
// resolves a record already there and asks how the moved page is saved
// (FixDbKeys). It never writes a record itself. The new keys' lock stays
// the dialog's until the view takes it over after a successful save
// (transferLock); every other way out, a new page included, releases it.
class FaxKeyForm : public QDialog, public Ui::KeyForm
{
    Q_OBJECT
public:
    FaxKeyForm(Study *study, QWidget *parent = nullptr);
    ~FaxKeyForm() override;

    // Prepares the dialog for a page; called before every exec(). A lock
    // left from an earlier use is released first.
    void setFaxItem(FaxTreeItem *item, int signLevel, int flaggedFieldCount);

    void getNewKeys(int &site, qint64 &pid, int &visit, int &plate, QString &text) const;
    void getNewKeys(
        int &site, qint64 &pid, int &visit, int &plate, QString &text, QString &qcSite, QString &qcDate) const;

    // The view took the new keys' lock over.
    void transferLock() { keysLocked = false; }
    bool lockNewKeys(QString &error);
    void unlockNewKeys();
    bool verifyNewKeys(const QString &changeText, QString &error);
    bool verifyNewKeysPerm(QString &error);
    bool verifyPatient(QString &error);
    bool verifyVisit(QString &error);
    bool verifyPlate(QString &error);
    void createVisitWidget(int plate);

    bool holdsNewKeysLock() const { return keysLocked; }
    bool isSavedPage() const { return savedPage; }

    bool keysLocked = false;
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
    int toStudy = -1;
    int toSite = -1;
    int toVisit = -1;
    int toPlate = -1;
    qint64 toPid = -1;
    int studyNumber = 0;
    int fromVisit = -1;
    int fromPlate = -1;
    qint64 fromPid = -1;
    QString qcSite;
    QString qcDate;
    QString oldQcSite;
    QString oldQcDate;
    QString imageName;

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
    void reject() override;

signals:
    void FixStudyNumber(int study);
    void FixFaxKeys(int visit, int plate);
    void FixDbKeys();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void fixStudy();
    void changeKeys();
    void backToDialog();

    QPointer<Study> study;
    EdcRequest *request = nullptr;
    FaxTreeItem *faxItem = nullptr;
    VXeditMenu *editMenu = nullptr;
    LookForm *siteLookup = nullptr;
    QList<QRadioButton *> visitButtons;
    bool savedPage = false;
    // The keys this dialog locked, so that the release names exactly them.
    qint64 lockedPid = -1;
    int lockedVisit = -1;
    int lockedPlate = -1;
};
