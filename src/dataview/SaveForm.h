#pragma once

#include "ui_SaveForm.h"

#include <QDialog>
#include <QPointer>

class Record;
class Study;

// Asks what to do with a page that has unsaved changes, or how to save a
// page whose keys change: one button per save mode (the SaveMode values
// 0 cancel, 1 final, 2 incomplete, 3 pending, 4 discard, 5 lost). A mode
// that needs the user's password asks for it (and for the electronic
// signature where the plate is signed) before the dialog closes; the
// caller saves by the mode.
class SaveForm : public QDialog, public Ui::SaveForm
{
    Q_OBJECT
public:
    // lostPages: a page marked lost can only be saved as lost (the record
    // tree of the data view; the fax tree and the key dialogs pass false).
    explicit SaveForm(QWidget *parent = nullptr, bool lostPages = false);

    void setRecord(Study *study, Record *record, bool finalAllowed, bool incompleteAllowed, bool pendingAllowed,
        int illegalCount, int queryCount, int requiredCount, int rejectedCount);
    void setKeyChange(const QString &message, bool finalAllowed, bool incompleteAllowed, bool pendingAllowed,
        bool offerOpenNewPage, bool needPassword);

    int getSaveMode() const { return saveMode; }
    bool isOpenNewPage() const { return gotoChk->isChecked(); }
    // True when saving may go on (password, and signature, as needed).
    bool verifyPassword();

    // A queued ModalSeam answer ("SaveForm") is the save mode itself.
    int exec() override;

public slots:
    void slotSaveFinal();
    void slotSaveIncomplete();
    void slotSavePending();
    void slotSaveLost();
    void slotDiscardChange();
    void slotCancel();

private:
    void saveAs(int mode, bool signNow);

    int saveMode = 0;
    QPointer<Study> study;
    bool lostPages;
    bool needPasswd = false;
    bool reqSignature = false;
    bool signWhenFinal = true;
    bool signing = false;
};
