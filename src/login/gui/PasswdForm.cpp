/*
 * Checks the new password at each edit and sends it from slotOK, which then waits in a nested
 * event loop. The server's answer arrives as a DBEvent in event(), which emits RequestProcessed;
 * the constructor connects that signal to the loop's slotQuit, so the wait ends. Only a loop
 * result of 200 closes the dialog as accepted.
 */
#include "login/gui/PasswdForm.h"

#include "login/gui/AccountReply.h"
#include "net/DB.h"
#include "net/DBEvent.h"
#include "net/VXeventLoop.h"
#include "util/KeyFilters.h"

PasswdForm::PasswdForm(DB *connection, QWidget *parent)
    : QDialog(parent)
    , db(connection)
{
    setupUi(this);
    setModal(true);
    setAttribute(Qt::WA_QuitOnClose, false);
    setWindowTitle(QStringLiteral("Ostrella") + tr(" - Change Password"));
    newpass->setMaxLength(64);
    confirm->setMaxLength(64);
    // A password may hold "|": it travels as a request parameter, never in a
    // "|" line.
    setAllowPipe(newpass, true);
    setAllowPipe(confirm, true);
    // The rules are loaded once, here. Without a connection they stay as constructed, and
    // slotCheckPassword returns before it uses them.
    if (db)
        rules.load(db->passwordRules);
    infoLbl->clear();
    newpass->clear();
    confirm->clear();
    mesgLbl->clear();
    okBtn->setEnabled(false);
    resize(320, 250);
    loop = new VXeventLoop(this);
    loop->setDB(db);
    connect(this, &PasswdForm::RequestProcessed, loop, &VXeventLoop::slotQuit);
    connect(okBtn, &QPushButton::clicked, this, &PasswdForm::slotOK);
    connect(cancelBtn, &QPushButton::clicked, this, &PasswdForm::slotCancel);
    connect(confirm, &QLineEdit::textChanged, this, &PasswdForm::slotEnableOK);
    // slotEnableOK expects the confirmation text, so the signal's own argument, the new password,
    // must not be passed on.
    connect(newpass, &QLineEdit::textChanged, this, [this] { slotEnableOK(confirm->text()); });
    // Qt calls slots in the order of connection: slotEnableOK clears the message first, then this
    // check may set one that stays visible.
    connect(newpass, &QLineEdit::textChanged, this, &PasswdForm::slotCheckPassword);
}

void PasswdForm::setInfoMesg(const QString &text)
{
    infoLbl->setText(text);
}

void PasswdForm::setErrorMesg(const QString &text)
{
    AccountReply::showError(mesgLbl, text);
}

QString PasswdForm::getNewPassword() const
{
    return newpass->text();
}

void PasswdForm::slotEnableOK(const QString &confirmText)
{
    const QString pass = newpass->text().simplified();
    okBtn->setEnabled(!pass.isEmpty() && pass.size() == confirmText.size());
    mesgLbl->clear();
}

bool PasswdForm::slotCheckPassword(const QString &password)
{
    // db is a QPointer and turns null when the connection object is destroyed, so both a deleted
    // and a closed connection end here.
    if (!db || !db->connected) {
        setErrorMesg(tr("The connection to the server was closed! Please re-login."));
        return false;
    }
    auto mark = [this] {
        QPalette p;
        for (auto group : { QPalette::Active, QPalette::Inactive, QPalette::Disabled }) {
            p.setColor(group, QPalette::Window, Qt::yellow);
            p.setColor(group, QPalette::Base, Qt::red);
        }
        newpass->setPalette(p);
    };
    QString message;
    if (!rules.isAcceptable(password, message)) {
        setErrorMesg(message);
        mark();
        return false;
    }
    // Case is ignored: for the user "Anna" the password "ANNA" is refused.
    if (password.toLower() == db->userName.toLower()) {
        setErrorMesg(tr("The Password and Login Name must not be the same."));
        mark();
        return false;
    }
    mesgLbl->clear();
    newpass->setPalette(QPalette());
    return true;
}

bool PasswdForm::isValid()
{
    // Checked again because the connection may have closed since the last keystroke.
    if (!slotCheckPassword(newpass->text()))
        return false;
    if (newpass->text() != confirm->text()) {
        setErrorMesg(tr("Password mismatch."));
        return false;
    }
    return true;
}

void PasswdForm::slotOK()
{
    if (!db)
        return;
    if (!isValid()) {
        newpass->setFocus();
        newpass->selectAll();
        return;
    }
    AccountReply::showWaiting(mesgLbl, this);
    db->changePassword(this, db->userName, newpass->text(), -1);
    // User input is held back during the wait, so the fields cannot change under the request.
    // After any result but 200 the dialog stays open for another try.
    if (loop->exec(QEventLoop::ExcludeUserInputEvents, true) == 200)
        accept();
}

void PasswdForm::slotCancel()
{
    reject();
}

bool PasswdForm::event(QEvent *e)
{
    if (e->type() != DBEvent::EventType)
        return QDialog::event(e);
    // An event that yields no status emits nothing, so it does not end the wait.
    if (const std::optional<int> status
        = AccountReply::answer(static_cast<DBEvent *>(e), QLatin1String("vessaro/password-changed"), mesgLbl))
        emit RequestProcessed(*status);
    return true;
}
