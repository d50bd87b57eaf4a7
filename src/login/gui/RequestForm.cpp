/*
 * Sends the reset request from slotOK and waits in a nested event loop until event() turns the
 * server's DBEvent into RequestProcessed, which quits the loop. setServer must be called first: it
 * supplies the connection and creates the loop, and without a connection slotOK does nothing.
 */
#include "login/gui/RequestForm.h"

#include "login/gui/AccountReply.h"
#include "net/DB.h"
#include "net/DBEvent.h"
#include "net/VXeventLoop.h"

RequestForm::RequestForm(QWidget *parent)
    : QDialog(parent)
{
    setupUi(this);
    setModal(true);
    setAttribute(Qt::WA_QuitOnClose, false);
    setWindowTitle(QStringLiteral("Ostrella") + tr(" - Reset Password"));
    loginLE->setMaxLength(16);
    emailLE->setMaxLength(254);
    loginLE->clear();
    emailLE->clear();
    mesgLbl->clear();
    okBtn->setEnabled(false);
    resize(320, 250);
    connect(okBtn, &QPushButton::clicked, this, &RequestForm::slotOK);
    connect(cancelBtn, &QPushButton::clicked, this, &RequestForm::slotCancel);
    connect(emailLE, &QLineEdit::textChanged, this, &RequestForm::slotEnableOK);
}

void RequestForm::setServer(DB *connection, const QString &login)
{
    db = connection;
    // The loop is created and connected once and then reused; connecting again on each call would
    // run slotQuit several times for one answer.
    if (!loop) {
        loop = new VXeventLoop(this);
        connect(this, &RequestForm::RequestProcessed, loop, &VXeventLoop::slotQuit);
    }
    loop->setDB(db);
    serverLE->setText(db ? db->host.trimmed() : QString());
    loginLE->setText(login.trimmed());
    emailLE->clear();
    // Clearing a field that is already empty emits no textChanged, so the button and message are
    // reset directly. The argument is ignored; the slot reads emailLE itself.
    slotEnableOK(QString());
}

void RequestForm::setInfoMesg(const QString &text)
{
    infoLbl->setText(text);
}

void RequestForm::setErrorMesg(const QString &text)
{
    AccountReply::showError(mesgLbl, text);
}

void RequestForm::slotEnableOK(const QString &)
{
    okBtn->setEnabled(!emailLE->text().trimmed().isEmpty());
    mesgLbl->clear();
}

void RequestForm::slotOK()
{
    if (!db)
        return;
    AccountReply::showWaiting(mesgLbl, this);
    db->resetPassword(this, loginLE->text(), emailLE->text().trimmed());
    // Any result but 200 leaves the dialog open.
    if (loop->exec(QEventLoop::AllEvents, false) == 200) {
        mesgLbl->setText(tr("A temporary password has been e-mailed to you."));
        accept();
    }
}

void RequestForm::slotCancel()
{
    reject();
}

bool RequestForm::event(QEvent *e)
{
    // Only events of this type may be cast to DBEvent; all others go to QDialog.
    if (e->type() != DBEvent::EventType)
        return QDialog::event(e);
    if (const std::optional<int> status
        = AccountReply::answer(static_cast<DBEvent *>(e), QLatin1String("vessaro/password-reset"), mesgLbl))
        emit RequestProcessed(*status);
    return true;
}
