#pragma once

#include "dataview/KeyFormDialog.h"
#include "entry/EdcLock.h"

#include <QString>

class RecordTreeItem;

// The change-keys dialog of the data page: moves the open page to another
// page, assessment or patient id, or declares that a page carrying a fax
// image belongs to another study. It checks the new keys against the setup,
// the visit map, the sites and the user's rights, locks them on the server,
// lets the user decide what becomes of a record already at the new keys and
// asks through the save dialog how the moved page is saved; it never writes
// the record itself. After an accepted key change the new keys' lock is the
// caller's, released by its save; every other way out releases it here.
class KeyForm : public KeyFormDialog
{
    Q_OBJECT
public:
    explicit KeyForm(QWidget *parent = nullptr);

    // Prepares the dialog for a page item of the record tree; called
    // before every exec().
    void setPlateItem(Study *study, EDC_Lock lockLevel, RecordTreeItem *item, int saveLevel, int problemCount);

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

    using KeyFormDialog::imageName;
    using KeyFormDialog::newPatient;
    using KeyFormDialog::newPlate;
    using KeyFormDialog::newQcDate;
    using KeyFormDialog::newQcSite;
    using KeyFormDialog::newSite;
    using KeyFormDialog::newStudy;
    using KeyFormDialog::newVisit;
    using KeyFormDialog::oldPatient;
    using KeyFormDialog::oldPlate;
    using KeyFormDialog::oldQcDate;
    using KeyFormDialog::oldQcSite;
    using KeyFormDialog::oldSite;
    using KeyFormDialog::oldStudy;
    using KeyFormDialog::oldVisit;

signals:
    void FixStudyNumber(int newStudy);

private:
    void fixStudy() override;
    void changeKeys() override;
    bool verifyPlate(QString &text);
    bool verifyVisit(QString &text);
    bool verifyPatient(QString &text);
    bool verifyNewKeysPerm(QString &text);
    bool lockNewKeys(QString &text);
    void unlockNewKeys();
    bool verifyNewKeys(const QString &summary, QString &text);
    bool isNew501() const;

    EDC_Lock lockLevel = EDC_LOCK_VIEW;
    RecordTreeItem *plateItem = nullptr;
    int problemCount = 0;
    int saveLevel = 0;
    bool createAtSaveLevel = false;
    bool createAtLevelZero = false;
    bool needPasswordOld = false;
    bool needPasswordNew = false;
};
