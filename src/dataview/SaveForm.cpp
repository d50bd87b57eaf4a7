/*
 * Turns unsaved changes into one save mode number that the caller reads once the dialog closes.
 * setRecord or setKeyChange first fills the labels, the enabled buttons and the password flags,
 * and exec then shows the result. The save buttons go through saveAs, which stores the mode and
 * accepts only after verifyPassword agrees; discard and cancel set their mode directly, with no
 * password. The flags needPasswd, reqSignature, signWhenFinal and signing carry the decision from
 * preparation to prompt.
 */
#include "dataview/SaveForm.h"

#include "dataview/RecordKeysText.h"
#include "entry/EDC.h"
#include "login/BlindedFields.h"
#include "login/EdcUserPerm.h"
#include "model/Plate.h"
#include "model/PlateLabel.h"
#include "model/Record.h"
#include "model/Study.h"
#include "widgets/MesgForm.h"
#include "widgets/ModalSeam.h"

#include <QMessageBox>

SaveForm::SaveForm(QWidget *parent, bool lostPages)
    : QDialog(parent)
    , lostPages(lostPages)
{
    setupUi(this);
    setWindowTitle(QStringLiteral("Ostrella") + tr(" - Save"));
    // Closing this dialog while no other window is visible must not end the application.
    setAttribute(Qt::WA_QuitOnClose, false);
    setModal(true);
    iconLbl->setPixmap(MesgForm::standardIcon(QMessageBox::Information));
    lostBtn->hide();

    const int wide = discardBtn->sizeHint().width();
    for (QWidget *w : { static_cast<QWidget *>(lostBtn), static_cast<QWidget *>(finalBtn),
             static_cast<QWidget *>(incompleteBtn), static_cast<QWidget *>(pendingBtn),
             static_cast<QWidget *>(discardBtn), static_cast<QWidget *>(cancelBtn), static_cast<QWidget *>(space_lbl) })
        w->setMinimumWidth(wide);
    save_lbl2->setMinimumWidth(save_lbl1->sizeHint().width());

    connect(finalBtn, &QPushButton::clicked, this, &SaveForm::slotSaveFinal);
    connect(incompleteBtn, &QPushButton::clicked, this, &SaveForm::slotSaveIncomplete);
    connect(pendingBtn, &QPushButton::clicked, this, &SaveForm::slotSavePending);
    connect(lostBtn, &QPushButton::clicked, this, &SaveForm::slotSaveLost);
    connect(discardBtn, &QPushButton::clicked, this, &SaveForm::slotDiscardChange);
    connect(cancelBtn, &QPushButton::clicked, this, &SaveForm::slotCancel);

    // Minimum widths, not fixed ones, so a longer caption can still grow. A hint of 90 gives 120
    // here, a hint of 150 stays 150.
    const int buttonWidth = qMax(wide, 120);
    for (QPushButton *b : { lostBtn, finalBtn, incompleteBtn, pendingBtn, discardBtn, cancelBtn })
        b->setMinimumWidth(buttonWidth);
}

void SaveForm::setRecord(Study *s, Record *record, bool finalAllowed, bool incompleteAllowed, bool pendingAllowed,
    int illegalCount, int queryCount, int requiredCount, int rejectedCount)
{
    study = s;
    // Clears what an earlier setRecord or setKeyChange left behind, including the checkbox and the
    // disabled discard button.
    problemLbl->clear();
    needPasswd = false;
    reqSignature = false;
    signWhenFinal = true;
    signing = false;
    gotoChk->hide();
    discardBtn->setEnabled(true);

    QString header;
    bool lost = false;
    // With a null or empty record the header stays empty and the flags keep the defaults above, so
    // no password is asked for.
    if (record && record->count() > 0) {
        const unsigned long long pid = (unsigned long long)record->getPatientID();
        const unsigned int visit = record->getVisitNumber();
        const unsigned int plate = record->getPlateNumber();
        QString page;
        if (s) {
            const PlateLabel def(s->getPlate(plate));
            page = s->pageMap.getLabel(&def, int(visit), QStringLiteral("???"), record,
                pageLabelShowsValues(s, int(plate), int(visit), qint64(pid)));
        }
        // Without a study, or with an empty label, the plate number stands in: plate 7 shows as
        // "7".
        if (page.isEmpty())
            page = QString::number(plate);
        // The label is rich text, so the page name is escaped; a name like "A<b" would otherwise
        // be read as markup.
        header = tr("<b>Site:</b> %1").arg(RecordKeysText::siteOf(s, pid)) + tr("<br><b>Patient:</b> %1").arg(pid)
            + tr("<br><b>Assessment:</b> %1").arg(RecordKeysText::visitLabel(s, int(visit), tr("(none)")))
            + tr("<br><b>Page:</b> %1").arg(page.toHtmlEscaped());
        // Both the constructor's switch and the record's own mark are needed; with lostPages
        // false, a lost record gets the usual buttons.
        lost = lostPages && record->isLost(false);
        if (s) {
            if (EdcUserPerm *perm = s->getUserPerm())
                needPasswd = perm->needPassword(pid, visit, plate);
            // A plate the study does not define has no signature fields.
            if (Plate *p = s->getPlate(plate)) {
                reqSignature = p->reqSignature();
                signWhenFinal = p->sigWhenFinal();
            }
        }
    }

    QString problems;
    // Counts of zero add no line: 2 illegal values and nothing else give a single line under the
    // heading.
    if (illegalCount > 0 || queryCount > 0 || requiredCount > 0 || rejectedCount > 0) {
        QString lines;
        if (illegalCount > 0)
            lines += tr("<br>%1 illegal values").arg(illegalCount);
        if (requiredCount > 0)
            lines += tr("<br>%1 required values").arg(requiredCount);
        if (queryCount > 0)
            lines += tr("<br>%1 unresolved queries").arg(queryCount);
        if (rejectedCount > 0)
            lines += tr("<br>%1 rejected reasons").arg(rejectedCount);
        problems = tr("<br><b>Problems:</b> %1<br>").arg(lines);
    }
    const QString warning = tr("There are unsaved changes on this page!");
    if (lost)
        problemLbl->setText(header + QStringLiteral("<br><br><font color=\"red\">") + warning);
    else
        problemLbl->setText(
            header + QStringLiteral("<br>") + problems + QStringLiteral("<br><font color=\"red\">") + warning);

    // The early return keeps the three normal buttons hidden and leaves lost, discard and cancel
    // to choose from.
    if (lost) {
        finalBtn->hide();
        incompleteBtn->hide();
        pendingBtn->hide();
        lostBtn->show();
        lostBtn->setFocus();
        return;
    }
    lostBtn->hide();
    // Shown again explicitly, since an earlier lost page may have hidden them.
    finalBtn->show();
    incompleteBtn->show();
    pendingBtn->show();
    finalBtn->setEnabled(finalAllowed);
    incompleteBtn->setEnabled(incompleteAllowed);
    pendingBtn->setEnabled(pendingAllowed);
    // The focus prefers final, then pending, then incomplete. With final refused and both others
    // allowed, pending gets it.
    if (finalAllowed)
        finalBtn->setFocus();
    else if (pendingAllowed)
        pendingBtn->setFocus();
    else if (incompleteAllowed)
        incompleteBtn->setFocus();
}

// Leaves the signature flags alone. On a dialog that setRecord has not prepared, reqSignature is
// false, so saving asks at most for a plain password.
void SaveForm::setKeyChange(const QString &message, bool finalAllowed, bool incompleteAllowed, bool pendingAllowed,
    bool offerOpenNewPage, bool needPassword)
{
    needPasswd = needPassword;
    problemLbl->setText(message);
    // isOpenNewPage reads the tick even while the box is hidden, so it has to be cleared when the
    // offer is not made.
    gotoChk->setChecked(offerOpenNewPage);
    gotoChk->setVisible(offerOpenNewPage);
    discardBtn->setEnabled(false);
    finalBtn->setEnabled(finalAllowed);
    incompleteBtn->setEnabled(incompleteAllowed);
    pendingBtn->setEnabled(pendingAllowed);
    if (finalAllowed)
        finalBtn->setFocus();
    else if (pendingAllowed)
        pendingBtn->setFocus();
    else if (incompleteAllowed)
        incompleteBtn->setFocus();
    else
        cancelBtn->setFocus();
}

bool SaveForm::verifyPassword()
{
    if (!needPasswd) {
        // No prompt: the page goes out without a signature.
        if (reqSignature)
            EDC::setESigMode(EDC_SIGN_VERIFIED);
        return true;
    }
    // Reached only when a password is needed; saveAs must have set signing for the button just
    // pressed.
    if (signing) {
        const QString message = QStringLiteral("<p align=center><b><font color=red size=+1>")
            + tr("This page is eligible for signing!") + QStringLiteral("</font></b></p><p align=left>")
            + tr("By entering your username and password, you are executing your electronic signature, which is "
                 "the legally binding equivalent of your handwritten signature. Your electronic signature on this "
                 "form indicates that you confirm that the information provided is accurate and true, according to "
                 "site operating procedures and Good Clinical Practice (GCP) guidelines.")
            + QStringLiteral("</p><p align=center><b>") + tr("Please enter password:") + QStringLiteral("</b></p>");
        return EDC::verifyPassword(message, false, true, true);
    }
    return EDC::verifyPassword(QString(), false, false, true);
}

void SaveForm::saveAs(int mode, bool signNow)
{
    // Set before the check because verifyPassword picks its prompt by this flag.
    signing = signNow;
    // A failed check leaves the dialog open and saveMode unchanged, so the user can retry or press
    // another button.
    if (!verifyPassword())
        return;
    saveMode = mode;
    accept();
}

void SaveForm::slotSaveFinal()
{
    saveAs(1, reqSignature);
}

void SaveForm::slotSaveIncomplete()
{
    // An incomplete page is signed only where the plate does not hold its signature back for
    // final: with reqSignature true and signWhenFinal true, this asks for no signature.
    saveAs(2, reqSignature && !signWhenFinal);
}

void SaveForm::slotSavePending()
{
    // Pending passes no signature request, but needPasswd can still bring up the password prompt.
    saveAs(3, false);
}

void SaveForm::slotSaveLost()
{
    saveAs(5, false);
}

void SaveForm::slotDiscardChange()
{
    // Discard also accepts, so the caller has to look at the mode, not just at the dialog result,
    // before saving.
    saveMode = 4;
    accept();
}

void SaveForm::slotCancel()
{
    saveMode = 0;
    reject();
}

int SaveForm::exec()
{
    int answer = 0;
    // A queued answer replaces the event loop: no button slot runs and no password prompt opens.
    // An answer of 3 gives mode 3 and Accepted, 0 gives mode 0 and Rejected.
    if (ModalSeam::takeNextAnswer(QStringLiteral("SaveForm"), &answer)) {
        ModalSeam::noteShown(QStringLiteral("SaveForm"), windowTitle(), problemLbl->text());
        saveMode = answer;
        setResult(answer ? QDialog::Accepted : QDialog::Rejected);
        return result();
    }
    return QDialog::exec();
}
