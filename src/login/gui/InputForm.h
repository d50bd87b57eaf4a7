#pragma once

#include "ui_InputForm.h"

#include <QDialog>
#include <QPointer>

class LoginForm;

// The prompt in which the signed-in user proves again who it is: the
// password (the first time in the session also the user name), checked
// against the sign-in the login window holds; in signing mode the user also
// chooses to sign or not. Asked whenever a page or action needs it, whether
// or not edit checks are loaded.
class InputForm : public QDialog, public Ui::InputForm
{
    Q_OBJECT
public:
    InputForm(QWidget *parent, bool signMode);

    void setLoginForm(LoginForm *form);
    void setSignMode(bool on);
    InputForm *setInfoMesg(const QString &text, int limit, bool signMode, bool reset);
    void showResult();

    QPointer<LoginForm> loginForm;
    int maxAttempts = 0;
    int failedAttempts = 0;
    int defaultAttempts = 3;
    bool askUserName = true;
    bool signPressed = false;
    // -1 cancelled, 0 refused too often, 1 confirmed, 2 confirmed and signed.
    int result = -1;
    bool resetOnExec = true;

public slots:
    int exec() override;
    void slotOK();
    void slotSign();
    void slotCancel();
    void slotEnableOK();
    void slotEchoMode();

signals:
    void PasswordFailure();
};
