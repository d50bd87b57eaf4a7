/*
 * Offers a modal choice and leaves the answer in two places, the dialog result and a return mode.
 * The button slots store the mode before they accept or reject, so it is settled when exec()
 * returns. An answer can also come without a window, through setAutoAnswer() or a queued ModalSeam
 * answer. The message has to be set before either, as both copy the label's text into the shared
 * lastMesg.
 */
#include "dataview/NextMesg.h"

#include "login/EdcUserPerm.h"
#include "model/Study.h"
#include "widgets/MesgForm.h"
#include "widgets/ModalSeam.h"

#include <QMessageBox>

QString NextMesg::lastMesg;

NextMesg::NextMesg(Study *study, QWidget *parent)
    : QDialog(parent)
    , study(study)
{
    setupUi(this);
    setAttribute(Qt::WA_QuitOnClose, false);
    iconLbl->setPixmap(MesgForm::standardIcon(QMessageBox::Information));
    topBtn->setText(tr("Return to &Top\nof Record List"));
    connect(nextBtn, &QPushButton::clicked, this, &NextMesg::slotNext);
    connect(newBtn, &QPushButton::clicked, this, &NextMesg::slotNew);
    connect(topBtn, &QPushButton::clicked, this, &NextMesg::slotTop);
    connect(cancelBtn, &QPushButton::clicked, this, &NextMesg::slotCancel);
}

void NextMesg::setPatient(long long patientId, bool allow)
{
    allowNew = allow;
    // Alt+N belongs to the button shown.
    const QKeySequence altN(QStringLiteral("Alt+N"));
    // The other button's shortcut is cleared, so that a later call with the opposite choice does
    // not leave Alt+N on two buttons.
    nextBtn->setShortcut(allow ? QKeySequence() : altN);
    newBtn->setShortcut(allow ? altN : QKeySequence());
    if (allow) {
        nextBtn->hide();
        newBtn->show();
        EdcUserPerm *perm = study ? study->getUserPerm() : nullptr;
        // Without a study or its permissions the button is still shown, but disabled.
        newBtn->setEnabled(perm && perm->addPatient());
    } else {
        nextBtn->show();
        newBtn->hide();
    }
    setWindowTitle(tr("Patient %1").arg(patientId));
}

void NextMesg::setMesg(const QString &text)
{
    mesgLbl->setText(text);
}

void NextMesg::setNextButtonText(const QString &text)
{
    nextBtn->setText(text);
}

void NextMesg::setTopButtonText(const QString &text)
{
    topBtn->setText(text);
}

void NextMesg::setNextButtonEnabled(bool enabled)
{
    nextBtn->setEnabled(enabled);
}

void NextMesg::setAutoAnswer()
{
    lastMesg = mesgLbl->text();
    // Visibility does not matter: a hidden Next button still answers.
    if (nextBtn->isEnabled()) {
        retMode = RET_NEXT;
        setResult(QDialog::Accepted);
    } else if (topBtn->isEnabled()) {
        retMode = RET_TOP;
        setResult(QDialog::Accepted);
    } else {
        setResult(QDialog::Rejected);
    }
}

void NextMesg::slotNext()
{
    retMode = RET_NEXT;
    accept();
}

void NextMesg::slotNew()
{
    retMode = RET_NEW;
    accept();
}

void NextMesg::slotTop()
{
    retMode = RET_TOP;
    accept();
}

void NextMesg::slotCancel()
{
    retMode = RET_CANCEL;
    reject();
}

int NextMesg::exec()
{
    lastMesg = mesgLbl->text();
    int answer = 0;
    if (ModalSeam::takeNextAnswer(QStringLiteral("NextMesg"), &answer)) {
        ModalSeam::noteShown(QStringLiteral("NextMesg"), windowTitle(), mesgLbl->text());
        retMode = answer;
        // 0 is RET_CANCEL and rejects; another number, such as 3 for RET_TOP, becomes the mode as
        // it is and accepts.
        setResult(answer ? QDialog::Accepted : QDialog::Rejected);
        return result();
    }
    return QDialog::exec();
}
