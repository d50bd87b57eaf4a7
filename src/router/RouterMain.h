#pragma once

#include <QPointer>
#include <QWidget>

class DB;
class EmailForm;
class VXsqlite;

// The fax router window on a signed-in connection. Until the router is
// built it is an empty window that only shows itself and sends the signals
// the main window listens to.
class RouterMain : public QWidget
{
    Q_OBJECT
public:
    RouterMain(DB *db, QWidget *parent = nullptr, Qt::WindowFlags flags = {})
        : QWidget(parent, flags | Qt::Window)
        , db(db)
    { }

    void setSqlDB(VXsqlite *database) { sqlDB = database; }
    void setEmailWin(EmailForm *email) { emailWin = email; }
    // Shows the window (its stored geometry comes with the router itself).
    void restoreSetting() { show(); }

    DB *db;
    VXsqlite *sqlDB = nullptr;
    EmailForm *emailWin = nullptr;

signals:
    void NewLogin();
    void closeRouter();
    void exitRouter();
    void autoLogout(const QString &title, const QString &text);
    void HelpContents();
    void HelpAbout();
};
