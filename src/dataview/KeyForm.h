#pragma once

#include "entry/EdcLock.h"

#include <QDialog>
#include <QPointer>
#include <QString>

class EdcRequest;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class RecordTreeItem;
class Study;

// The change-keys dialog of the data page: moves the open page to another
// page, assessment or patient id, or declares that a page carrying a fax
// image belongs to another study. It checks the new keys against the setup,
// the visit map, the sites and the user's rights, locks them on the server
// and asks how the moved page is saved; it never writes the record itself.
// The caller saves under the new keys and releases their locks afterwards.
class KeyForm : public QDialog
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
    // 1 final, 2 incomplete, 3 pending.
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
    QString newQcDate;
    QString imageName;

    QCheckBox *studyCk = nullptr;
    QGroupBox *studyBox = nullptr;
    QLabel *oldSnum = nullptr;
    QLineEdit *newSnum = nullptr;
    QGroupBox *plateBox = nullptr;
    QLabel *oldPnum = nullptr;
    QLineEdit *newPnum = nullptr;
    QGroupBox *visitBox = nullptr;
    QLabel *oldVnum = nullptr;
    QLineEdit *newVnum = nullptr;
    QGroupBox *pidBox = nullptr;
    QLabel *oldPid = nullptr;
    QLineEdit *newPid = nullptr;
    QPlainTextEdit *rsnVal = nullptr;
    QComboBox *saveBox = nullptr;
    QCheckBox *openCk = nullptr;
    QLabel *msgLbl = nullptr;
    QPushButton *okBtn = nullptr;
    QPushButton *cancelBtn = nullptr;

public slots:
    void slotOk();
    void slotCancel();
    void slotEnableOk();
    void slotFixStudy();
    void slotNewStudy(const QString &text);

signals:
    void FixStudyNumber(int newStudy);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void fixStudy();
    void changeKeys();
    bool verifyPlate(QString &text);
    bool verifyVisit(QString &text);
    bool verifyPatient(QString &text);
    bool verifyNewKeysPerm(QString &text);
    bool lockNewKeys(QString &text);
    void unlockNewKeys();
    bool verifyNewKeys(const QString &summary, QString &text);
    // Asks for the password when saving under the old or new keys needs it.
    bool passwordGiven() const;
    void fillSaveModes();

    QPointer<Study> study;
    EDC_Lock lockLevel = EDC_LOCK_VIEW;
    EdcRequest *request = nullptr;
    RecordTreeItem *plateItem = nullptr;
    int problemCount = 0;
    int saveLevel = 0;
    bool createAtSaveLevel = false;
    bool createAtLevelZero = false;
    bool needPasswordOld = false;
    bool needPasswordNew = false;
};
