#pragma once

#include "dataview/KeyFormDialog.h"
#include "entry/EdcLock.h"

#include <QString>

class Record;
class Study;

// The fix-keys dialog of the image review: files one received page image
// under another patient id, assessment and page of the study, or declares
// that it belongs to another study. OK checks the new keys in a fixed order,
// locks them on the server, finds out whether a record is there already,
// and asks for confirmation or the password. After acceptance the keys, the
// reason and the locks are the caller's, which sends the change and then
// releases the locks with unlockNewKeys().
class SKeyForm : public KeyFormDialog
{
    Q_OBJECT
public:
    explicit SKeyForm(QWidget *parent = nullptr);

    void setStudy(Study *s, EDC_Lock level);
    void setRecord(Record *r, const QString &image);
    void createVisitWidget(int plate) override;

    bool isFixStudy(int &studyNumber) const;
    void getNewKeys(int &site, long long &pid, int &visit, int &plate, QString &qcSite, QString &qcDate) const;
    QString getReason() const;
    bool lockNewKeys(QString &err);
    bool unlockNewKeys();
    bool verifyPlate(QString &err);
    bool verifyVisit(QString &err);
    bool verifyPatient(QString &err);
    bool verifyNewKeysPerm(QString &err);
    // Whether a record stands at the new keys (keyExists), read under
    // their lock; the page read there is what newKeysCopy() names.
    bool verifyNewKeys(QString &err);

    // A record with the new keys exists (final, incomplete or pending).
    bool keyExists = false;

protected:
    void showEvent(QShowEvent *e) override;

private:
    void fixStudy() override;
    void changeKeys() override;
    bool fixKeysOk();
    void showError(const QString &text);

    Record *record = nullptr;
    EDC_Lock lockLevel = EDC_LOCK_VIEW;
    // The patient ids by the names the image review knows them by.
    qint64 &newPatientId = newPatient;
    qint64 &oldPatientId = oldPatient;
    bool oldNeedPassword = false;
    bool newNeedPassword = false;
};
