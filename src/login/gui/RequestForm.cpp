#include "login/gui/RequestForm.h"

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
    if (!loop) {
        loop = new VXeventLoop(this);
        connect(this, &RequestForm::RequestProcessed, loop, &VXeventLoop::slotQuit);
    }
    loop->setDB(db);
    serverLE->setText(db ? db->host.trimmed() : QString());
    loginLE->setText(login.trimmed());
    emailLE->clear();
    slotEnableOK(QString());
}

void RequestForm::setInfoMesg(const QString &text)
{
    infoLbl->setText(text);
}

void RequestForm::setErrorMesg(const QString &text)
{
    QPalette p = mesgLbl->palette();
    for (auto group : { QPalette::Active, QPalette::Inactive, QPalette::Disabled })
        p.setColor(group, QPalette::WindowText, Qt::red);
    mesgLbl->setPalette(p);
    mesgLbl->setText(text);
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
    mesgLbl->setPalette(palette());
    mesgLbl->setText(tr("Please wait..."));
    db->resetPassword(this, loginLE->text(), emailLE->text().trimmed());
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
    if (e->type() != DBEvent::EventType)
        return QDialog::event(e);
    auto *ev = static_cast<DBEvent *>(e);
    if (ev->contentType.isEmpty() && ev->status != 200) {
        setErrorMesg(tr("Error: %1").arg(ev->message));
        emit RequestProcessed(ev->status);
    } else if (ev->contentType == QLatin1String("vessaro/password-reset")) {
        if (ev->status != 200)
            setErrorMesg(tr("Error: %1").arg(ev->message));
        emit RequestProcessed(ev->status);
    }
    return true;
}
