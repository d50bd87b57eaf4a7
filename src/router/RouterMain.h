#pragma once

#include "net/DBhandler.h"
#include "router/RouterMainUi.h"
#include "router/core/RouterSetting.h"

#include <QMainWindow>
#include <QPointer>
#include <QTimer>

class DB;
class EmailForm;
class KeysDialog;
class QAction;
class QLabel;
class QMenu;
class RouterList;
class RouterView;
class VXsqlite;

// The fax router window: the list of routable pages in a dock at the left,
// the page view above the identify panel in the centre, the menus, a status
// bar, its own inactivity logout and its window settings. All its server
// traffic goes through one broker that the list, the view and the panel
// share.
class RouterMain : public QMainWindow, public Ui::RouterMain
{
    Q_OBJECT
public:
    RouterMain(DB *db, QWidget *parent = nullptr, Qt::WindowFlags flags = {});
    ~RouterMain() override;

    void setSqlDB(VXsqlite *database);
    void setEmailWin(EmailForm *email);
    void closeChildWindows();

    RouterList *list() const { return routerList; }
    RouterView *view() const { return routerView; }
    KeysDialog *keys() const { return keysDialog; }
    DBhandler *broker() const { return dbHandler; }
    RouterSetting &settings() { return setting; }
    QAction *action(const QString &label) const;
    QMenu *contextMenu() const { return context; }
    QLabel *statusLabel(int i) const;
    // For tests: the inactivity time (600000 ms unless changed).
    void setIdleInterval(int milliseconds) { idleInterval = milliseconds; }
    bool idleTracking() const { return filterInstalled; }
    bool idleTimerActive() const { return idleTimer && idleTimer->isActive(); }

signals:
    void closeRouter();
    void exitRouter();
    void autoLogout(const QString &title, const QString &text);
    void HelpContents();
    void HelpAbout();
    void NewLogin();

public slots:
    void restoreSetting();
    void saveSetting();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private slots:
    void setupMenuBar();
    void quit();
    void exit();
    void slotResponseError(DB_REQ code, DBEvent *event);
    void slotIdentified(int study, int plate, int visit, bool hasVisit);
    void pagesSelected(int n);
    void statusMessage(QString text);
    void statusMessageConst(const QString &text);
    void statusMessage3(QString text);
    void recordCounts(int n, int busy);
    void slotIdleTimeout();
    void slotForcedExit();
    void slotNotifyForcedExit();

private:
    void stopIdleTracking();
    void leave();
    bool inRouterPart(QObject *watched) const;

    QPointer<VXsqlite> sqlDB;
    QPointer<EmailForm> emailWin;
    RouterSetting setting;
    DBhandler *dbHandler = nullptr;
    DB *db = nullptr;
    KeysDialog *keysDialog = nullptr;
    RouterView *routerView = nullptr;
    RouterList *routerList = nullptr;
    QLabel *messageLabel = nullptr;
    QLabel *countsLabel = nullptr;
    QLabel *message2Label = nullptr;
    QTimer *idleTimer = nullptr;
    QTimer *notifyTimer = nullptr;
    QList<QAction *> onePage;
    QList<QAction *> anyPage;
    QList<QAction *> allActions;
    QMenu *context = nullptr;
    int idleInterval = 600000;
    bool filterInstalled = false;
};
