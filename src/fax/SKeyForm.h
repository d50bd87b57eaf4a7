#pragma once

#include "dataview/KeyFormShared.h"
#include "entry/EdcLock.h"

#include <QDialog>
#include <QList>
#include <QString>

class EdcRequest;
class LookForm;
class QRadioButton;
class Record;
class Study;
class VXeditMenu;

// The fix-keys dialog of the image review: files one received page image
// under another patient id, assessment and page of the study, or declares
// that it belongs to another study. OK checks the new keys in a fixed order,
// locks them on the server, finds out whether a record is there already,
// and asks for confirmation or the password. After acceptance the keys, the
// reason and the locks are the caller's, which sends the change and then
// releases the locks with unlockNewKeys().
class SKeyForm : public QDialog, public Ui::KeyForm
{
    Q_OBJECT
public:
    explicit SKeyForm(QWidget *parent = nullptr);
    ~SKeyForm() override;

    void setStudy(Study *s, EDC_Lock level);
    void setRecord(Record *r, const QString &image);
    void createVisitWidget(int plate);

    bool isFixStudy(int &studyNumber) const;
    void getNewKeys(int &site, long long &pid, int &visit, int &plate, QString &qcSite, QString &qcDate) const;
    QString getReason() const;
    bool lockNewKeys(QString &err);
    bool unlockNewKeys();
    bool verifyPlate(QString &err);
    bool verifyVisit(QString &err);
    bool verifyPatient(QString &err);
    bool verifyNewKeysPerm(QString &err);
    bool verifyNewKeys(QString &err);

    // A record with the new keys exists (final, incomplete or pending).
    bool keyExists = false;

public slots:
    void slotOk();
    void slotCancel();
    void slotEnableOk();
    void slotFixStudy();
    void slotNewStudy(const QString &text);
    void slotNewVisit(bool on);
    void slotPlateLookup();
    void slotVisitLookup();
    void slotSiteLookup();
    void slotPlateSelected(const QString &value);
    void slotVisitSelected(const QString &value);
    void slotSiteSelected(const QString &value);
    void slotCustomContextMenuRequested();
    void slotQcChanged();

protected:
    void showEvent(QShowEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool fixKeysOk();
    void showError(const QString &text);
    bool needsLock() const;

    Study *study = nullptr;
    Record *record = nullptr;
    EdcRequest *request = nullptr;
    VXeditMenu *editMenu = nullptr;
    EDC_Lock lockLevel = EDC_LOCK_VIEW;
    LookForm *siteLookup = nullptr;
    QString imageName;
    long long newPatientId = -1;
    int newStudy = -1;
    int newSite = -1;
    int newVisit = -1;
    int newPlate = -1;
    long long oldPatientId = -1;
    int oldStudy = -1;
    int oldVisit = -1;
    int oldPlate = -1;
    QString newQcSite;
    QString oldQcSite;
    QString newQcDate;
    QString oldQcDate;
    bool oldNeedPassword = false;
    bool newNeedPassword = false;
    QList<QRadioButton *> visitButtons;
};
