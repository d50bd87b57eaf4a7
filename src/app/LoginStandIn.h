#pragma once

#include <QWidget>

class DB;
class QLineEdit;
class QPushButton;
class Study;
class VXsqlite;

// The login window's place until the real one is in the program: the same
// signals and slots the main window uses, the login name and password
// fields, and a Login button that cannot yet reach a server.
class LoginStandIn : public QWidget
{
    Q_OBJECT
public:
    LoginStandIn(VXsqlite *db, QWidget *parent, int option, const QString &appName, const QString &shortName);

    QString getUsername() const;
    QString getPassword() const;
    QString getServerName() const;
    bool passEntered() const;
    bool isHelpVisible() const { return false; }
    bool signedIn = false;
    bool autoOpenVXrouter = false;

    QLineEdit *serverVal;
    QLineEdit *nameVal;
    QLineEdit *passVal;
    QPushButton *loginBtn;
    int loginPresses = 0;
    int sessionTimeouts = 0;

signals:
    void StudyReady(Study *study);
    void LostConnection();
    void RouterReady(DB *db);
    void RunLongJob(bool on);

public slots:
    void slotLogin();
    void slotSessionTimeout();
};

using LoginWindow = LoginStandIn;
