#include "login/gui/InputForm.h"

#include "login/gui/LoginForm.h"
#include "util/KeyFilters.h"

InputForm::InputForm(QWidget *parent, bool signMode)
    : QDialog(parent)
{
    setupUi(this);
    setAttribute(Qt::WA_QuitOnClose, false);
    echoCk->setChecked(false);
    echoCk->hide();
    connect(okBtn, &QPushButton::clicked, this, &InputForm::slotOK);
    connect(signBtn, &QPushButton::clicked, this, &InputForm::slotSign);
    connect(cancelBtn, &QPushButton::clicked, this, &InputForm::slotCancel);
    connect(echoCk, &QCheckBox::toggled, this, &InputForm::slotEchoMode);
    connect(inputVal, &QLineEdit::textChanged, this, &InputForm::slotEnableOK);
    connect(nameVal, &QLineEdit::textChanged, this, &InputForm::slotEnableOK);
    inputVal->setEchoMode(QLineEdit::Password);
    // A password may hold "|", and so may a login name, as the login window
    // takes them: both are compared here with the sign-in and never written
    // into a "|" line.
    setAllowPipe(inputVal, true);
    setAllowPipe(nameVal, true);
    mesgLbl->clear();
    setSignMode(signMode);
}

void InputForm::setLoginForm(LoginForm *form)
{
    loginForm = form;
    if (form)
        inputVal->setMaxLength(form->maxPasswordLength());
}

void InputForm::setSignMode(bool on)
{
    okBtn->setText(on ? tr("Do not sign") : tr("&OK"));
    signBtn->setVisible(on);
    // The one prompt serves both modes: a plain run before left OK the
    // default, and Return must sign in signing mode, not save unsigned.
    if (on) {
        okBtn->setDefault(false);
        signBtn->setDefault(true);
    } else {
        signBtn->setDefault(false);
        okBtn->setDefault(okBtn->isEnabled());
    }
}

InputForm *InputForm::setInfoMesg(const QString &text, int limit, bool signMode, bool reset)
{
    setSignMode(signMode);
    if (!text.isEmpty()) {
        QString shown = text;
        if (askUserName)
            shown.replace(tr("Please enter password"), tr("Please enter username and password"));
        infoLbl->setText(shown);
    } else {
        infoLbl->setText(askUserName ? tr("Please enter username and password.") : tr("Please enter password."));
    }
    maxAttempts = limit;
    resetOnExec = reset;
    return this;
}

int InputForm::exec()
{
    failedAttempts = 0;
    result = -1;
    mesgLbl->clear();
    if (resetOnExec) {
        inputVal->clear();
        inputVal->setFocus();
        passLbl->hide();
        okBtn->setEnabled(false);
        signBtn->setEnabled(false);
    }
    nameFm->setVisible(askUserName);
    if (askUserName) {
        passLbl->show();
        nameVal->clear();
        nameVal->setFocus();
    }
    if (signBtn->isEnabled() && signBtn->isVisible())
        signBtn->setFocus();
    else if (okBtn->isEnabled())
        okBtn->setFocus();
    // The one prompt serves the long signing text and the plain one: each
    // run is sized to what it shows, never to what an earlier run showed.
    adjustSize();
    return QDialog::exec();
}

void InputForm::slotOK()
{
    signPressed = false;
    showResult();
}

void InputForm::slotSign()
{
    signPressed = true;
    showResult();
}

void InputForm::slotCancel()
{
    result = -1;
    signPressed = false;
    reject();
}

void InputForm::slotEnableOK()
{
    const bool on = loginForm && !inputVal->text().isEmpty() && (!askUserName || !nameVal->text().isEmpty());
    okBtn->setEnabled(on);
    signBtn->setEnabled(on);
    if (signBtn->isHidden() && on)
        okBtn->setDefault(true);
    mesgLbl->clear();
}

void InputForm::slotEchoMode()
{
    inputVal->setEchoMode(echoCk->isChecked() ? QLineEdit::Normal : QLineEdit::Password);
    mesgLbl->clear();
}

void InputForm::showResult()
{
    const bool ok = loginForm && inputVal->text() == loginForm->getPassword()
        && (!askUserName || nameVal->text() == loginForm->getUsername());
    if (ok) {
        result = signPressed ? 2 : 1;
        askUserName = false;
        accept();
        return;
    }
    mesgLbl->setText(
        askUserName ? tr("Error: username and password are incorrect.") : tr("Error: password is incorrect."));
    okBtn->setEnabled(false);
    signBtn->setEnabled(false);
    ++failedAttempts;
    if (maxAttempts > 0 && failedAttempts >= maxAttempts) {
        result = 0;
        reject();
    } else if (maxAttempts == 0 && failedAttempts >= defaultAttempts) {
        result = 0;
        reject();
        emit PasswordFailure();
    }
}
