/*
 * Lays out a sign-in window whose button only counts presses: no signal is emitted and no server
 * is contacted. The getters read the fields at the time of the call, so nothing typed is stored
 * elsewhere. A session timeout ends the signed-in state and empties the password field.
 */
#include "app/LoginStandIn.h"

#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

// Qt::Window makes this a window of its own even when it has a parent, which still owns it.
LoginStandIn::LoginStandIn(VXsqlite *, QWidget *parent, int, const QString &appName, const QString &)
    : QWidget(parent, Qt::Window)
    , serverVal(new QLineEdit(this))
    , nameVal(new QLineEdit(this))
    , passVal(new QLineEdit(this))
    , loginBtn(new QPushButton(tr("Login"), this))
{
    setObjectName(QStringLiteral("LoginForm"));
    nameVal->setObjectName(QStringLiteral("nameVal"));
    passVal->setObjectName(QStringLiteral("passVal"));
    passVal->setEchoMode(QLineEdit::Password);
    auto *form = new QFormLayout(this);
    form->addRow(new QLabel(tr("%1 sign-in is not available in this build.").arg(appName), this));
    form->addRow(tr("Server:"), serverVal);
    form->addRow(tr("Login name:"), nameVal);
    form->addRow(tr("Password:"), passVal);
    form->addRow(loginBtn);
    connect(loginBtn, &QPushButton::clicked, this, &LoginStandIn::slotLogin);
}

QString LoginStandIn::getUsername() const
{
    // simplified() trims the ends and reduces inner runs of white space to one space, so "  site
    // user " is read as "site user".
    return nameVal->text().simplified();
}

QString LoginStandIn::getServerName() const
{
    return serverVal->text().simplified();
}

QString LoginStandIn::getPassword() const
{
    return passVal->text().simplified();
}

bool LoginStandIn::passEntered() const
{
    return !passVal->text().isEmpty();
}

void LoginStandIn::slotLogin()
{
    ++loginPresses;
}

void LoginStandIn::slotSessionTimeout()
{
    // The server and login name stay filled in, so only the password has to be typed again.
    ++sessionTimeouts;
    passVal->clear();
    signedIn = false;
}
