/*
 * Asks a yes/no question in a modal dialog and turns the button pressed into accept or reject. A
 * caller either sets up a form step by step and runs exec, or uses warning and question, which do
 * it all through ask and return true for an accepted dialog. An optional check box can be shown
 * beside the question and read afterwards.
 */
#include "widgets/AskForm.h"

#include "widgets/MesgForm.h"
#include "widgets/MessagePane.h"
#include "widgets/ModalSeam.h"

#include <QShowEvent>

AskForm::AskForm(QWidget *parent)
    : QDialog(parent)
    , swapYesNo(false)
{
    // The layouts handed to MessagePane exist only after this call.
    setupUi(this);
    // The labels and what stands with them scroll together, the buttons stay.
    textPane = MessagePane::take(hboxLayout, vboxLayout2);
    setAttribute(Qt::WA_QuitOnClose, false);
    setModal(true);
    setIcon(QMessageBox::Question);
    connect(yesBtn, &QPushButton::clicked, this, &AskForm::slotYes);
    connect(noBtn, &QPushButton::clicked, this, &AskForm::slotNo);
    optChk->setChecked(false);
    optChk->hide();
}

void AskForm::showEvent(QShowEvent *event)
{
    // Spontaneous show events come from the window system, for example on restoring a minimised
    // window; fitting then could undo a size the user chose.
    if (!event->spontaneous())
        textPane->fitDialog();
    QDialog::showEvent(event);
}

void AskForm::slotYes()
{
    if (swapYesNo)
        reject();
    else
        accept();
}

void AskForm::slotNo()
{
    if (swapYesNo)
        accept();
    else
        reject();
}

void AskForm::setMesg(const QString &title, const QString &info, const QString &ask, bool wrap)
{
    infoLbl->setWordWrap(wrap);
    askLbl->setWordWrap(wrap);
    setWindowTitle(title);
    infoLbl->setText(info);
    askLbl->setText(ask);
}

// An empty text keeps the label the button already has, which is how the default arguments of
// warning and question work.
void AskForm::setButtonLabel(const QString &yes, const QString &no)
{
    if (!yes.isEmpty())
        yesBtn->setText(yes);
    if (!no.isEmpty())
        noBtn->setText(no);
}

void AskForm::setButtonEnabled(bool yes, bool no)
{
    yesBtn->setEnabled(yes);
    noBtn->setEnabled(no);
}

void AskForm::setDefaultButton(int button)
{
    // 1 selects Yes and any other value selects No.
    QPushButton *on = button == 1 ? yesBtn : noBtn;
    QPushButton *off = button == 1 ? noBtn : yesBtn;
    off->setDefault(false);
    on->setDefault(true);
    on->setFocus();
}

void AskForm::setIcon(QMessageBox::Icon icon)
{
    iconLbl->setPixmap(MesgForm::standardIcon(icon));
}

void AskForm::setIcon(const QPixmap &picture)
{
    iconLbl->setPixmap(picture);
}

QPixmap AskForm::standardIcon(QMessageBox::Icon icon)
{
    return MesgForm::standardIcon(icon);
}

// Changes only the text and visibility. The tick survives hiding, so isOptionSelected can be true
// for a hidden box.
void AskForm::setOptionVisible(bool visible, const QString &text)
{
    if (!text.isEmpty())
        optChk->setText(text);
    optChk->setVisible(visible);
}

bool AskForm::isOptionSelected() const
{
    return optChk->isChecked();
}

bool AskForm::ask(QWidget *parent, QMessageBox::Icon icon, const QString &title, const QString &info,
    const QString &askText, const QString &yes, const QString &no)
{
    AskForm dialog(parent);
    dialog.setMesg(title, info, askText, true);
    dialog.setIcon(icon);
    dialog.setButtonLabel(yes, no);
    // Taken last, because the size hint depends on the texts, icon and labels set above.
    dialog.setMinimumSize(dialog.sizeHint());
    // 1 is QDialog::Accepted, so closing the dialog with Escape counts as No.
    return dialog.exec() == 1;
}

bool AskForm::warning(QWidget *parent, const QString &title, const QString &info, const QString &askText,
    const QString &yes, const QString &no)
{
    return ask(parent, QMessageBox::Warning, title, info, askText, yes, no);
}

bool AskForm::question(QWidget *parent, const QString &title, const QString &info, const QString &askText,
    const QString &yes, const QString &no)
{
    return ask(parent, QMessageBox::Question, title, info, askText, yes, no);
}

void AskForm::setNextAnswer(int answer)
{
    ModalSeam::setNextAnswer(QStringLiteral("AskForm"), answer);
}

int AskForm::exec()
{
    int answer = 0;
    if (ModalSeam::takeNextAnswer(QStringLiteral("AskForm"), &answer)) {
        ModalSeam::noteShown(
            QStringLiteral("AskForm"), windowTitle(), infoLbl->text() + QLatin1Char('\n') + askLbl->text());
        // The prepared answer is used as it stands: no button slot runs, so swapYesNo does not
        // affect it.
        setResult(answer);
        return answer;
    }
    return QDialog::exec();
}
