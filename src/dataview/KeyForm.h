#pragma once

#include "entry/EdcLock.h"
#include "ui_KeyForm.h"

#include <QDialog>
#include <QList>
#include <QPointer>
#include <QString>

class EdcRequest;
class Field;
class LookForm;
class QRadioButton;
class RecordTreeItem;
class Study;
class VXeditMenu;

// The change-keys dialog of the data page: moves the open page to another
// page, assessment or patient id, or declares that a page carrying a fax
// image belongs to another study. It checks the new keys against the setup,
// the visit map, the sites and the user's rights, locks them on the server,
// lets the user decide what becomes of a record already at the new keys and
// asks through the save dialog how the moved page is saved; it never writes
// the record itself. After an accepted key change the new keys' lock is the
// caller's, released by its save; every other way out releases it here.
class KeyForm : public QDialog, public Ui::KeyForm
{
    Q_OBJECT
public:
    explicit KeyForm(QWidget *parent = nullptr);
    ~KeyForm() override;

    // Prepares the dialog for a page item of the record tree; called
    // before every exec().
    void setPlateItem(Study *study, EDC_Lock lockLevel, RecordTreeItem *item, int saveLevel, int problemCount);

    void getNewKeys(int &site, qint64 &patient, int &visit, int &plate, QString &message) const;
    // The same with the site number and report date of a query report page.
    void getNewKeys(
        int &site, qint64 &patient, int &visit, int &plate, QString &message, QString &qcSite, QString &qcDate) const;

    // Read by the caller after an accepted exec(): 1 after a study change
    // (carried out through FixStudyNumber), 0 after a key change.
    int changeMode = 0;
    // The old and new page have the same fields, so the data can move.
    bool compatible = true;
    // A record with the new keys exists, and whether it stays primary.
    bool existingFound = false;
    bool keepExisting = false;
    bool openNewPage = true;
    // SAVE_FINAL, SAVE_INCOMPLETE or SAVE_PENDING.
    int saveMode = 0;

    int newStudy = -1;
    int newSite = -1;
    int newVisit = -1;
    int newPlate = -1;
    qint64 newPatient = -1;
    int oldStudy = -1;
    int oldSite = -1;
    int oldVisit = -1;
    int oldPlate = -1;
    qint64 oldPatient = -1;
    QString newQcSite;
    QString oldQcSite;
    QString newQcDate;
    QString oldQcDate;
    QString imageName;

    // True while this dialog holds the lock it took on the new keys.
    bool holdsNewKeysLock() const { return locked; }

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
    // Escape and the window's close button come here too: the new keys'
    // lock is released before the dialog closes.
    void reject() override;

signals:
    void FixStudyNumber(int newStudy);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void fixStudy();
    void changeKeys();
    void createVisitWidget(int plate);
    bool verifyPlate(QString &text);
    bool verifyVisit(QString &text);
    bool verifyPatient(QString &text);
    bool verifyNewKeysPerm(QString &text);
    bool lockNewKeys(QString &text);
    void unlockNewKeys();
    bool verifyNewKeys(const QString &summary, QString &text);
    bool isNew501() const;
    void backToDialog();

    QPointer<Study> study;
    EDC_Lock lockLevel = EDC_LOCK_VIEW;
    EdcRequest *request = nullptr;
    RecordTreeItem *plateItem = nullptr;
    VXeditMenu *editMenu = nullptr;
    LookForm *siteLookup = nullptr;
    int problemCount = 0;
    int saveLevel = 0;
    bool createAtSaveLevel = false;
    bool createAtLevelZero = false;
    bool needPasswordOld = false;
    bool needPasswordNew = false;
    QList<QRadioButton *> visitButtons;

    // The keys this dialog locked, so that the release names exactly them.
    bool locked = false;
    EDC_Lock lockedLevel = EDC_LOCK_VIEW;
    qint64 lockedPatient = -1;
    int lockedVisit = -1;
    int lockedPlate = -1;
};
