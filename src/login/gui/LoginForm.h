#pragma once

#include "ui_LoginForm.h"

#include <QColor>
#include <QImage>
#include <QPixmap>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QWidget>

class DB;
class LoginHelp;
class ProxyForm;
class QAction;
class QMenu;
class QTextBrowser;
class QTreeWidgetItem;
class QUrl;
class Study;
class VXeventLoop;
class VXtreeWidget;
class VXtreeWidgetItem;

// The login window: server (with its history and proxy), login name and
// password, the server's login page, the sign-in with its forced password
// change, the study list and the opening of the chosen study. It owns the
// signed-in user's connection and the study being opened. Whatever must
// persist is kept behind the virtual hooks, whose versions here store
// nothing.
class LoginForm : public QWidget, public Ui::LoginForm
{
    Q_OBJECT
public:
    LoginForm(QWidget *parent, const QString &appName, const QString &programId);
    ~LoginForm() override;

    bool checkLoginInfo();
    QString getUsername() const;
    QString getPassword() const;
    int maxPasswordLength() const;
    bool passEntered() const;

    QSize sizeHint() const override;
    void resize(const QSize &size);

    void setShowStudy(bool show);
    void setRouterEnabled(bool enable);
    void setAutoOpenVXrouter(bool on);

    void saveServerHistory(const QString &app, const QString &key);
    void readServerHistory(const QString &app, const QString &key);
    void removeServer(const QString &app, const QString &key);
    void loadServerPref();
    void saveProxyHistory(const QString &app, const QString &key);
    void readProxyHistory(const QString &app, const QString &key);
    void removeProxy(const QString &app, const QString &key);
    void loadProxyPref();

    void setShowInfo(bool show);
    bool hasLoginHtml() const;
    bool isRegisteredServer(const QString &server) const;
    bool isRegisteredLogin(const QString &login) const;

    // The connection and the study being opened (both owned).
    DB *connection() const { return db; }
    Study *openingStudy() const { return study; }
    VXtreeWidget *studyList() const { return studyTree; }
    QStringList history() const { return serverHistory; }
    // The help window opens on its home page the next time it is shown.
    void setHelpHomePage(bool on) { helpHomePage = on; }

    // How long a sign-in waits for each answer of the server (to its
    // authorize, then to its study list) before it gives up: a minute, the
    // wait dialog's; tests shorten it. 0 puts the minute back.
    static void setSignInLimitForTests(int ms);
    // What is left of the sign-in's wait, in milliseconds; -1 when it does
    // not run (no sign-in waits, or a certificate question holds it).
    int signInWaitLeft() const;

public slots:
    virtual bool isHelpVisible();
    virtual void slotOk();
    void slotLogin() { slotLogin(false); }
    virtual void slotLogin(bool force);
    virtual void slotCancel();
    virtual void slotHelp();
    virtual void slotLoginHelp();
    virtual void slotSwitchServer();
    virtual void slotRemoveServer();
    virtual void slotContextMenuRequested();
    virtual void slotProxyServer();
    virtual void slotClearMessage();
    virtual void slotRestoreNameColor(const QString &text);
    virtual void slotRestorePassColor(const QString &text);
    virtual void slotRestoreServerColor(const QString &text);
    // The user typed in the password field.
    void slotPasswordEdited(const QString &text);
    virtual void slotLaunchRouter();
    virtual void slotHelpContents();
    virtual void slotHelpOpenChapter(const QString &chapter);
    bool changePassword(const QString &info, bool keepSession);
    void slotClearStudy();
    void slotSessionTimeout();
    void slotLostConnection();
    void slotServerValidationFailed();
    void refreshStudyList();
    void resizeStudyList();
    void slotAboutToChange(QTreeWidgetItem *item);
    void slotReturnPressed(QTreeWidgetItem *item);
    void slotDoubleClicked(QTreeWidgetItem *item, int column);
    void slotConnect(QTreeWidgetItem *item);
    void slotStudyReady();
    void slotStudyLoadFailed();
    void slotStudyLoadFailed(int status, const QString &text);
    void slotSetupLoadFailed(int status, const QString &text);
    void slotReqLoginHtml();
    void slotLoadSource(const QUrl &url);
    void slotRepaintHtml();
    void slotLoginHelpGuide();
    void slotHelpAbout();
    void slotHelpError(const QString &text);
    void slotHelpOpenHomePage();
    void slotResetPassword();
    void slotPwdResetState();
    // The server left the sign-in's request unanswered for the limit: the
    // connection goes, the controls take input again and say so, and the
    // next Login signs in anew.
    void slotSignInUnanswered();
    // The certificate question holds the sign-in's wait while it is open;
    // the answer starts its limit anew.
    void holdSignInWait();
    void resumeSignInWait();

protected slots:
    virtual void loadStudy();

signals:
    void StudyReady(Study *study);
    void LostConnection();
    void RouterReady(DB *db);
    void RequestProcessed(int status);
    void RunLongJob(bool on);

protected:
    virtual void saveStudyNum(const QString &server, const QString &login, uint number);
    virtual uint getStudyNum(const QString &server, const QString &login);
    virtual QStringList getLoginList(const QString &server);
    virtual QString getMailTo(const QString &server, const QString &login);
    virtual void addUsageLog(const QString &server, const QString &login);
    virtual QString readServerHistoryDB();
    virtual QString readProxyHistoryDB();
    virtual void saveServerHistoryDB(const QString &text);
    virtual void saveProxyHistoryDB(const QString &text);

    bool event(QEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *e) override;
    void paintEvent(QPaintEvent *e) override;

    void switchServer(bool force);
    // The sign-in is over: a reply still on its way for it asks nothing more.
    void endSignIn();
    // The sign-in's connection goes, with its requests.
    void dropSignInConnection();
    // The server, proxy and Login take input again.
    void giveSignInControlsBack();
    // The server, proxy and Login take input again, unless a sign-in is
    // waiting for its reply.
    void enableSignInControls();
    void makeConnection();
    void authorizeReply(const QByteArray &body);
    void studyListReply(int status, const QString &message, const QByteArray &body);
    void fillStudyList(const QByteArray &body);
    void loginHtmlReply(int status, const QByteArray &body);
    void showMessage(const QString &text, const QColor &color);
    void markField(QWidget *field, QWidget *label);
    void deleteStudy();
    void restoreCursor();

    QColor errorColor = Qt::red;
    QColor markColor = Qt::yellow;
    QStringList serverHistory;
    QImage background;
    QLabel *mesgLabel = nullptr;
    QMenu *serverMenu = nullptr;
    QAction *removeServerAction = nullptr;
    ProxyForm *proxyForm = nullptr;
    QString savedProxyText;
    QString proxyText;
    QString programId;
    QString appName;
    QString historyKey;
    QPixmap aboutPixmap;
    QString helpProfile;
    QMenu *helpMenu = nullptr;
    QAction *aboutAction = nullptr;
    QAction *topicsAction = nullptr;
    QAction *guideAction = nullptr;
    QAction *resetAction = nullptr;
    DB *db = nullptr;
    Study *study = nullptr;
    VXtreeWidget *studyTree = nullptr;
    int studyCount = 0;
    bool studyListReady = false;
    // Where the sign-in stands, whatever frame or login page the window
    // shows: Login sends the authorize request (Authorizing), and sends
    // nothing more until its reply; that asks for the study list, which is
    // then on its way or shown (StudyList). A failure, a sign-out, another
    // server or a new connection puts it back to None. The login page's
    // reply, whenever it comes, changes none of it.
    enum class SignInStep { None, Authorizing, StudyList };
    SignInStep signInStep = SignInStep::None;
    quint16 pendingLogin = 0;
    // The study list request in flight; 0 when none.
    quint16 pendingList = 0;
    // Runs while the sign-in waits for the server's answer.
    QTimer signInWait;
    // The wait ran when the certificate question held it.
    bool signInWaitHeld = false;
    bool routerUser = false;
    bool helpHomePage = false;
    VXeventLoop *waitLoop = nullptr;
    QTextBrowser *htmlBrowser = nullptr;
    QString serverVersion;
    QStringList registeredServers;
    QStringList registeredLogins;
    LoginHelp *loginHelp = nullptr;

private:
    bool cursorSet = false;

    // What steers the login flow. Each window has its own: a second login
    // window of the same process never sees the first one's state.
    QString html_src;       // the login page's HTML, once fetched
    QString last_url;       // the server the login page was fetched from
    VXtreeWidgetItem *stNode = nullptr; // the study chosen in the list
    bool is_auto_open_router = false; // open the fax router after the login
    bool popup_proxy_win = false;     // apply the stored proxy without showing the proxy window
    bool is_proxy_in_use = false;     // the proxy button shows the check mark
    bool loading_study = false;       // a study is being loaded
    bool in_req_login_html = false;   // the login page's request is out
    bool show_login_html = false;     // the login page is to be shown
    bool login_html_requested = false; // the login page was asked for once
    // True while the field is shown marked (yellow) for a wrong value: the
    // next text typed into it takes the mark off and restores the normal
    // colours, which is what the names say the flag waits to do.
    bool nameColorNormal = false;   // the login name is marked
    bool passColorNormal = false;   // the password is marked
    bool serverColorNormal = false; // the server is marked
};
