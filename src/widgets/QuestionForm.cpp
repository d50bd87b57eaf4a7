/*
 * Asks a question with three buttons and records the one taken in choice, while the dialog's
 * result only tells Yes (1) from the other two (0). Each button's slot sets choice before it
 * closes the dialog. exec() runs the dialog, or takes an answer queued in ModalSeam and sets
 * choice and result to match.
 */
#include "widgets/QuestionForm.h"

#include "widgets/MesgForm.h"
#include "widgets/MessagePane.h"
#include "widgets/ModalSeam.h"

#include <QShowEvent>

QuestionForm::QuestionForm(QWidget *parent)
    : QDialog(parent)
    , choice(Cancel)
{
    // Must come first: it creates the layouts, labels and buttons used below.
    setupUi(this);
    // The labels and what stands with them scroll together, the buttons stay.
    textPane = MessagePane::take(hboxLayout, vboxLayout2);
    // Closing the question does not count towards the last window closed, which would end the
    // application.
    setAttribute(Qt::WA_QuitOnClose, false);
    setModal(true);
    setIcon(QMessageBox::Question);
    connect(yesBtn, &QPushButton::clicked, this, &QuestionForm::slotYes);
    connect(noBtn, &QPushButton::clicked, this, &QuestionForm::slotNo);
    connect(cancelBtn, &QPushButton::clicked, this, &QuestionForm::slotCancel);
}

void QuestionForm::showEvent(QShowEvent *event)
{
    // A spontaneous show comes from the window system, such as a restore after minimising, and
    // keeps the size the dialog had.
    if (!event->spontaneous())
        textPane->fitDialog();
    QDialog::showEvent(event);
}

void QuestionForm::slotYes()
{
    choice = Yes;
    accept();
}

void QuestionForm::slotNo()
{
    choice = No;
    // Should closing lead back into reject(), this flag keeps it from turning No into Cancel.
    // slotCancel() needs none, as both set Cancel.
    choosing = true;
    QDialog::reject();
    choosing = false;
}

void QuestionForm::slotCancel()
{
    choice = Cancel;
    QDialog::reject();
}

void QuestionForm::reject()
{
    // Escape and the window's close button answer Cancel, whatever was
    // chosen at an earlier showing.
    if (!choosing)
        choice = Cancel;
    QDialog::reject();
}

void QuestionForm::setMesg(const QString &title, const QString &info, const QString &ask, bool wrap)
{
    infoLbl->setWordWrap(wrap);
    askLbl->setWordWrap(wrap);
    setWindowTitle(title);
    infoLbl->setText(info);
    askLbl->setText(ask);
}

void QuestionForm::setButtonLabel(const QString &yes, const QString &no, const QString &cancel)
{
    // An empty label keeps the button's present text, so a caller may rename only some of them.
    if (!yes.isEmpty())
        yesBtn->setText(yes);
    if (!no.isEmpty())
        noBtn->setText(no);
    if (!cancel.isEmpty())
        cancelBtn->setText(cancel);
}

void QuestionForm::setButtonEnabled(bool yes, bool no, bool cancel)
{
    yesBtn->setEnabled(yes);
    noBtn->setEnabled(no);
    cancelBtn->setEnabled(cancel);
}

void QuestionForm::setDefaultButton(QuestionForm::Buttons button)
{
    // A value other than Yes or No makes Cancel the default.
    QPushButton *target = button == Yes ? yesBtn : button == No ? noBtn : cancelBtn;
    for (QPushButton *b : { yesBtn, noBtn, cancelBtn })
        if (b != target)
            b->setDefault(false);
    target->setDefault(true);
}

void QuestionForm::setIcon(QMessageBox::Icon icon)
{
    iconLbl->setPixmap(MesgForm::standardIcon(icon));
}

void QuestionForm::setIcon(const QPixmap &picture)
{
    iconLbl->setPixmap(picture);
}

QPixmap QuestionForm::standardIcon(QMessageBox::Icon icon)
{
    return MesgForm::standardIcon(icon);
}

int QuestionForm::question(QWidget *parent, const QString &title, const QString &info, const QString &ask,
    const QString &yes, const QString &no, const QString &cancel, QuestionForm::Buttons defaultButton)
{
    QuestionForm dialog(parent);
    dialog.setMesg(title, info, ask, true);
    dialog.setIcon(QMessageBox::Question);
    dialog.setButtonLabel(yes, no, cancel);
    dialog.setDefaultButton(defaultButton);
    // Taken once the texts and labels are in, since they decide the hint; fitDialog() cuts this
    // minimum to the screen as the dialog shows.
    dialog.setMinimumSize(dialog.sizeHint());
    dialog.exec();
    // The result of exec() would not do here, as No and Cancel both give 0.
    return dialog.choice;
}

void QuestionForm::setNextAnswer(int answer)
{
    ModalSeam::setNextAnswer(QStringLiteral("QuestionForm"), answer);
}

int QuestionForm::exec()
{
    int answer = 0;
    if (ModalSeam::takeNextAnswer(QStringLiteral("QuestionForm"), &answer)) {
        // Both texts are noted as one, the question on a new line after the information.
        ModalSeam::noteShown(
            QStringLiteral("QuestionForm"), windowTitle(), infoLbl->text() + QLatin1Char('\n') + askLbl->text());
        // Answer 0 gives Yes and result 1, answer 1 gives No and result 0, and an unknown one such
        // as 7 counts as Cancel.
        choice = (answer == Yes || answer == No) ? answer : Cancel;
        setResult(choice == Yes ? 1 : 0);
        return result();
    }
    return QDialog::exec();
}
