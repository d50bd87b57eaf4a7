/*
 * Asks for one reason behind an accept button that follows the text. Each edit of expVal, whether
 * typed or set through setValue, runs slotEnableOk, which tests the same simplified text that
 * getValue later hands to the caller. The box's context menu and event filter are set up once in
 * the constructor.
 */
#include "dataview/UnmarkForm.h"

#include "dataview/PipeKeyFilter.h"
#include "widgets/ModalSeam.h"
#include "widgets/VXeditMenu.h"

#include <QCursor>

UnmarkForm::UnmarkForm(QWidget *parent)
    : QDialog(parent)
{
    setupUi(this);
    setModal(true);
    // Closing this dialog must not count as closing the application's last window.
    setAttribute(Qt::WA_QuitOnClose, false);
    okBtn->setEnabled(false);
    expVal->setFocus();
    connect(okBtn, &QPushButton::clicked, this, &UnmarkForm::slotOk);
    connect(cancelBtn, &QPushButton::clicked, this, &UnmarkForm::slotCancel);
    connect(expVal, &QTextEdit::textChanged, this, &UnmarkForm::slotEnableOk);
    expVal->setContextMenuPolicy(Qt::CustomContextMenu);
    editMenu = new VXeditMenu(this, true, false);
    editMenu->attachWidget(expVal);
    connect(expVal, &QWidget::customContextMenuRequested, this, &UnmarkForm::slotCustomContextMenuRequested);
    expVal->installEventFilter(this);
}

void UnmarkForm::setMesg(const QString &text)
{
    mesgLbl->setText(text);
}

void UnmarkForm::setValue(const QString &text)
{
    expVal->setPlainText(text);
    slotEnableOk();
}

QString UnmarkForm::getValue() const
{
    // simplified also folds inner line breaks, so "  lost \n page " becomes "lost page" and a box
    // of blanks becomes empty.
    return expVal->toPlainText().simplified();
}

void UnmarkForm::setButtonLabel(const QString &okText, const QString &cancelText)
{
    okBtn->setText(okText);
    cancelBtn->setText(cancelText);
}

QSize UnmarkForm::sizeHint() const
{
    return QSize(400, 200);
}

void UnmarkForm::slotOk()
{
    accept();
}

void UnmarkForm::slotCancel()
{
    reject();
}

void UnmarkForm::slotEnableOk()
{
    okBtn->setEnabled(!getValue().isEmpty());
}

void UnmarkForm::slotCustomContextMenuRequested()
{
    if (editMenu && editMenu->menu())
        editMenu->menu()->popup(QCursor::pos());
}

bool UnmarkForm::eventFilter(QObject *watched, QEvent *event)
{
    // Returning true drops the event before the text box sees it.
    if (watched == expVal && PipeKeyFilter::refuse(event))
        return true;
    return QDialog::eventFilter(watched, event);
}

int UnmarkForm::exec()
{
    int answer = 0;
    if (ModalSeam::takeNextAnswer(QStringLiteral("UnmarkForm"), &answer)) {
        ModalSeam::noteShown(QStringLiteral("UnmarkForm"), windowTitle(), mesgLbl->text());
        // A queued answer opens no window, so result() is set by hand to agree with the value
        // returned.
        setResult(answer);
        return answer;
    }
    return QDialog::exec();
}
