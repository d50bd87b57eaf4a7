/*
 * Runs the sign-in window, from the server, name and password rows through the server's login page
 * to the study list and the opening of one study. slotLogin checks the rows and sends the login on
 * a DB connection; the replies return as DBEvents to event(), which hands them by content type to
 * loginHtmlReply, authorizeReply or studyListReply. A picked row then goes through slotConnect,
 * and StudyReady hands the loaded study on. signInStep, pendingLogin and pendingList record which
 * reply is awaited, and the signInWait timer limits the wait. A connection given up has its
 * requests cancelled before it is deleted, and mesgLabel points at the message label of the frame
 * in front.
 */
#include "login/gui/LoginForm.h"

#include "login/gui/LoginHelp.h"
#include "login/gui/PasswdForm.h"
#include "login/gui/ProxyForm.h"
#include "login/gui/RequestForm.h"
#include "model/Study.h"
#include "net/DB.h"
#include "net/DBEvent.h"
#include "net/VXeventLoop.h"
#include "util/ClientModes.h"
#include "util/ProgramVersion.h"
#include "util/gui/WindowPlacement.h"
#include "widgets/AboutDialog.h"
#include "widgets/MesgForm.h"
#include "widgets/ScreenFit.h"
#include "widgets/VXeditMenu.h"
#include "widgets/VXhtmlView.h"
#include "widgets/VXtreeWidget.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QNetworkProxy>
#include <QPainter>
#include <QPointer>
#include <QScrollBar>
#include <QTextBrowser>
#include <QTextDocument>
#include <QUrl>
#include <QVBoxLayout>

namespace {

// Least heights that sizeHint gives the window with the study list or the login page showing; with
// neither it uses 270.
const int study_fm_H = 540;
const int info_fm_H = 350;

// The first text typed into a field marked as wrong takes the mark off the
// field, its label and the message; true where there was a mark to take.
bool unmarkField(bool &marked, QWidget *label, QWidget *field, QWidget *message, const QString &text)
{
    // Despite their names, the ColorNormal flags passed in here are true while the field is
    // marked. Empty text leaves the mark, so a field that is merely cleared still shows as wrong.
    if (!marked || text.isEmpty())
        return false;
    marked = false;
    label->setPalette(QPalette());
    label->setAutoFillBackground(false);
    field->setPalette(QPalette());
    message->setPalette(QPalette());
    return true;
}

// The 16 x 16 pictures of the study list and the proxy button.
QPixmap picture(const QColor &color, bool check = false)
{
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    // An invalid colour gives a fully transparent picture of the same size. none_xpm relies on
    // this to fill the place of an icon without drawing one.
    if (!color.isValid())
        return pm;
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    if (check) {
        p.setPen(QPen(color, 2.5));
        p.drawPolyline(QPolygonF({ QPointF(2, 9), QPointF(6, 13), QPointF(14, 3) }));
    } else {
        p.setPen(color.darker());
        p.setBrush(color);
        p.drawRoundedRect(QRectF(2, 2, 12, 12), 2, 2);
    }
    return pm;
}

QPixmap study_xpm()
{
    return picture(QColor(128, 128, 0));
}
QPixmap study_r_xpm()
{
    return picture(Qt::red);
}
QPixmap study_i_xpm()
{
    return picture(Qt::gray);
}
QPixmap none_xpm()
{
    return picture(QColor());
}
QPixmap check_yes_green_xpm()
{
    return picture(QColor(0, 160, 0), true);
}

// Refuses empty text and text holding a blank, an ampersand or an equals sign. checkLoginInfo
// passes simplified text, so only inner blanks count: " abc " arrives as "abc" and passes, while
// "ab  c" arrives as "ab c" and is refused.
bool badValue(const QString &v)
{
    return v.isEmpty() || v.contains(QLatin1Char(' ')) || v.contains(QLatin1Char('&')) || v.contains(QLatin1Char('='));
}

} // namespace

// Builds the window in an order that matters: the proxy form before its preferences are loaded,
// the server history before the server box is connected to its slots, and the help menu last, so
// that what runs earlier must cope with its actions being null.
LoginForm::LoginForm(QWidget *parent, const QString &name, const QString &program)
    : QWidget(parent)
    , programId(program)
    , appName(name)
    , historyKey(QStringLiteral("Server"))
{
    setupUi(this);
    setAutoFillBackground(true);
    setWindowTitle(appName);
    QPalette vp = verLbl->palette();
    vp.setColor(QPalette::WindowText, Qt::white);
    verLbl->setPalette(vp);
    verLbl->setText(tr("<b>Version: %1</b>").arg(programVersionText()));
    appLbl->clear();
    logoLbl->setPixmap(none_xpm());
    html_src.clear();
    last_url.clear();

    proxyForm = new ProxyForm(this);
    loadProxyPref();

    // showMessage and the clearing slots write through this pointer; setShowStudy moves it between
    // the two labels as the frames change.
    mesgLabel = loginMesgLbl;
    mesgLabel->clear();
    nameVal->setMaxLength(16);
    nameVal->clear();
    nameVal->setFocus();
    passVal->setMaxLength(64);
    passVal->clear();
    serverBox->clear();
    serverBox->setInsertPolicy(QComboBox::InsertAtTop);
    serverBox->setDuplicatesEnabled(false);
    // Only an editable combo box has a line edit, so the menu with Remove Server exists only then;
    // slotContextMenuRequested and readServerHistory test their pointers for that reason.
    if (serverBox->lineEdit()) {
        serverBox->setContextMenuPolicy(Qt::CustomContextMenu);
        // Made with its parent: a menu given one later by setParent turns
        // into a child widget and lies over the server and login rows.
        auto *edit = new VXeditMenu(this);
        edit->attachWidget(serverBox->lineEdit());
        serverMenu = edit->menu();
        serverMenu->addSeparator();
        removeServerAction = serverMenu->addAction(tr("Remove Server"));
        connect(removeServerAction, &QAction::triggered, this, &LoginForm::slotRemoveServer);
        connect(serverBox, &QWidget::customContextMenuRequested, this, &LoginForm::slotContextMenuRequested);
        serverBox->lineEdit()->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(
            serverBox->lineEdit(), &QWidget::customContextMenuRequested, this, &LoginForm::slotContextMenuRequested);
    }
    loadServerPref();

    // The study list.
    studyBoxFm->setLineWidth(0);
    auto *box = new QVBoxLayout(studyBoxFm);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(0);
    studyTree = new VXtreeWidget(studyBoxFm);
    box->addWidget(studyTree);
    studyTree->setItemMinHeight(18);
    studyTree->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    studyTree->setColumnCount(3);
    studyTree->setHeaderLabels({ tr("Number"), tr("Name"), tr("Status") });
    studyTree->setRootIsDecorated(false);
    studyTree->setSortingEnabled(true);
    studyTree->header()->setSortIndicatorShown(false);
    studyTree->header()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    studyTree->header()->setSectionsMovable(false);
    studyTree->setFocusPolicy(Qt::StrongFocus);
    // Stays disabled until fillStudyList finds at least one study.
    studyTree->setEnabled(false);
    connect(studyTree, &VXtreeWidget::AboutToChange, this, &LoginForm::slotAboutToChange);
    connect(studyTree, &VXtreeWidget::ReturnPressed, this, &LoginForm::slotReturnPressed);
    connect(studyTree, &VXtreeWidget::DoubleClicked, this, &LoginForm::slotDoubleClicked);

    // The login page panel: the server's HTML over the background picture.
    auto *info = new QVBoxLayout(infoFm);
    info->setContentsMargins(0, 0, 0, 0);
    info->setSpacing(0);
    auto *view = new VXhtmlView(infoFm);
    view->setOpenOutsideLinks(true);
    htmlBrowser = view;
    info->addWidget(htmlBrowser);
    htmlBrowser->setFrameShape(QFrame::NoFrame);
    htmlBrowser->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The browser, its viewport and the frame must all leave their background unpainted, since the
    // picture behind the page is drawn by paintEvent of this window. One of them filling itself
    // would cover it.
    for (QWidget *w :
        { static_cast<QWidget *>(htmlBrowser), htmlBrowser->viewport(), static_cast<QWidget *>(infoFm) }) {
        w->setBackgroundRole(QPalette::NoRole);
        w->setAutoFillBackground(false);
    }
    htmlBrowser->viewport()->setAttribute(Qt::WA_TranslucentBackground);
    connect(htmlBrowser, &QTextBrowser::sourceChanged, this, &LoginForm::slotLoadSource);
    connect(htmlBrowser->verticalScrollBar(), &QScrollBar::valueChanged, this, &LoginForm::slotRepaintHtml);
    infoFm->hide();
    // Connected only after loadServerPref has filled the box, so filling it does not run
    // slotClearStudy. From here on a change of the server text by typing or by code does, unless
    // the box's signals are blocked.
    connect(serverBox, &QComboBox::editTextChanged, this, &LoginForm::slotClearStudy);

    // slotReqLoginHtml waits in this loop for the login page. RequestProcessed ends it, and so do
    // the timeout and a failed server validation, which quit it directly.
    waitLoop = new VXeventLoop(this);
    connect(this, &LoginForm::RequestProcessed, waitLoop, &VXeventLoop::slotQuit);
    signInWait.setSingleShot(true);
    connect(&signInWait, &QTimer::timeout, this, &LoginForm::slotSignInUnanswered);

    giveSignInControlsBack();
    okBtn->setEnabled(false);
    // Return is wired to the name and password fields and to the study list. A default button in a
    // surrounding dialog would react to the same key press a second time.
    for (QPushButton *b : { loginBtn, loginCancelBtn, okBtn, cancelBtn }) {
        b->setDefault(false);
        b->setAutoDefault(false);
    }
    // Hidden before setShowStudy runs, because that method measures sizeHint first and would
    // otherwise start from the height of the study list.
    studyFm->hide();
    setShowStudy(false);
    spaceLbl->setMinimumWidth(serverLbl->sizeHint().width() + 48);

    connect(okBtn, &QPushButton::clicked, this, &LoginForm::slotOk);
    connect(loginBtn, &QPushButton::clicked, this, qOverload<>(&LoginForm::slotLogin));
    connect(loginCancelBtn, &QPushButton::clicked, this, &LoginForm::slotCancel);
    connect(cancelBtn, &QPushButton::clicked, this, &LoginForm::slotCancel);
    connect(loginHelpBtn, &QPushButton::clicked, this, &LoginForm::slotLoginHelp);
    connect(helpBtn, &QPushButton::clicked, this, &LoginForm::slotHelp);
    connect(proxyBtn, &QToolButton::clicked, this, &LoginForm::slotProxyServer);
    connect(nameVal, &QLineEdit::textChanged, this, &LoginForm::slotRestoreNameColor);
    connect(nameVal, &QLineEdit::textChanged, this, &LoginForm::slotPwdResetState);
    connect(nameVal, &QLineEdit::returnPressed, this, qOverload<>(&LoginForm::slotLogin));
    connect(passVal, &QLineEdit::returnPressed, this, qOverload<>(&LoginForm::slotLogin));
    connect(passVal, &QLineEdit::textChanged, this, &LoginForm::slotRestorePassColor);
    // textEdited comes only from the user's typing, not from setText. changePassword can therefore
    // put the new password into the field without slotPasswordEdited throwing the session away.
    connect(passVal, &QLineEdit::textEdited, this, &LoginForm::slotPasswordEdited);
    connect(serverBox, &QComboBox::editTextChanged, this, &LoginForm::slotRestoreServerColor);
    // activated reports only a choice made by the user, so the setCurrentIndex calls in this class
    // do not start a server switch through it.
    connect(serverBox, &QComboBox::activated, this, [this](int) { slotSwitchServer(); });
    connect(routerBtn, &QPushButton::clicked, this, &LoginForm::slotLaunchRouter);
    routerFm->hide();

    // The help menu of both Help buttons.
    helpMenu = new QMenu(this);
    resetAction = helpMenu->addAction(tr("&Password Reset"), this, &LoginForm::slotResetPassword);
    topicsAction = helpMenu->addAction(tr("&Topics"), this, &LoginForm::slotHelpContents);
    // Topics is offered only while signed in; authorizeReply shows it and hides Password Reset and
    // Login Guide, and setShowStudy(false) turns that round again.
    topicsAction->setVisible(false);
    guideAction = helpMenu->addAction(tr("&Login Guide"), this, &LoginForm::slotLoginHelpGuide);
    helpMenu->addSeparator();
    aboutAction = helpMenu->addAction(tr("&About ") + appName, this, &LoginForm::slotHelpAbout);

    // The server, login and password rows sit at the top at their own
    // height, whatever room the window has: the welcome text or the study
    // list coming and going below them moves nothing.
    layout()->setAlignment(loginFm, Qt::AlignTop);
    resize(sizeHint());
    // eventFilter watches these fields for the focus, which is what first asks the server for its
    // login page.
    nameVal->installEventFilter(this);
    passVal->installEventFilter(this);
    if (isWebClient())
        proxyBtn->hide();
}

// Requests are cancelled before the connection is deleted, so no reply is left for a form that is
// gone. The study is deleted directly, because deleteStudy would keep one that is loading. The
// override cursor belongs to the whole application and would outlive the window if it were not
// taken back here.
LoginForm::~LoginForm()
{
    if (db) {
        db->cancel_request(this);
        delete db;
        db = nullptr;
    }
    stNode = nullptr;
    loading_study = false;
    delete study;
    study = nullptr;
    delete waitLoop;
    waitLoop = nullptr;
    restoreCursor();
}

// ---- accessors and sizes ---------------------------------------------------

QString LoginForm::getUsername() const
{
    return nameVal->text().trimmed();
}

// simplified also folds inner runs of blanks into one, the same form that checkLoginInfo tests, so
// the check and the login see the same password text.
QString LoginForm::getPassword() const
{
    return passVal->text().simplified();
}

int LoginForm::maxPasswordLength() const
{
    return passVal->maxLength();
}

bool LoginForm::passEntered() const
{
    return !getPassword().isEmpty();
}

QSize LoginForm::sizeHint() const
{
    // Never smaller than the rows need (with a larger font a fixed height
    // would squeeze them over each other).
    const QSize need = layout() ? layout()->minimumSize() : QSize();
    // isVisibleTo answers whether the frame would show if this window did, so the hint is right
    // before the window first appears. The study list is tested first because both frames can
    // count as visible while setShowStudy is changing over.
    if (studyFm->isVisibleTo(this))
        return QSize(qMax(556, need.width()), qMax(study_fm_H, need.height()));
    if (infoFm->isVisibleTo(this))
        return QSize(qMax(556, need.width()), qMax(info_fm_H, need.height()));
    return QSize(qMax(556, need.width()), qMax(270, need.height()));
}

// Hides QWidget::resize and sets the limits before the size. The margins come first because
// sizeHint reads the layout's minimum. On the plain sign-in frame with a hint of 556 x 270 the
// maximum becomes 557 x 271, so a request for 900 x 270 ends at 557 x 270. With the list or the
// page showing the window can grow to 1200 x 1000.
void LoginForm::resize(const QSize &size)
{
    // Without the study list or the welcome text, the grey line painted in
    // the last 48 pixels keeps a band of its own below the message.
    if (QLayout *l = layout()) {
        const QMargins m = l->contentsMargins();
        const bool tagline = !studyFm->isVisibleTo(this) && !infoFm->isVisibleTo(this);
        l->setContentsMargins(m.left(), m.top(), m.right(), tagline ? 48 : 8);
    }
    const QSize hint = sizeHint();
    setMinimumSize(hint);
    if (studyFm->isVisibleTo(this) || infoFm->isVisibleTo(this))
        setMaximumSize(1200, 1000);
    else
        setMaximumSize(hint + QSize(1, 1));
    QWidget::resize(size);
    // Grown low on the screen (the study list comes), it moves up as far
    // as it must.
    if (isVisible())
        ScreenFit::fitWindow(this);
}

// Writes to the label of the frame in front. A caller that also changes the frame must call
// setShowStudy first, or the text lands on the label of the frame just hidden.
void LoginForm::showMessage(const QString &text, const QColor &color)
{
    QPalette p = mesgLabel->palette();
    p.setColor(QPalette::WindowText, color);
    mesgLabel->setPalette(p);
    mesgLabel->setText(text);
}

// Qt keeps override cursors on a stack, so each one set must be taken off once. cursorSet allows a
// single one at a time and makes repeated calls here harmless, which lets the error paths call
// this without knowing whether a wait cursor is up.
void LoginForm::restoreCursor()
{
    if (cursorSet) {
        cursorSet = false;
        QApplication::restoreOverrideCursor();
    }
}

void LoginForm::markField(QWidget *field, QWidget *label)
{
    QPalette p;
    // The colour is set for all three groups so that the mark stays when the window loses the
    // focus or the field is disabled. Window colours the label and Base the inside of the field.
    for (auto group : { QPalette::Active, QPalette::Inactive, QPalette::Disabled }) {
        p.setColor(group, QPalette::Window, markColor);
        p.setColor(group, QPalette::Base, markColor);
    }
    field->setPalette(p);
    label->setPalette(p);
    label->setAutoFillBackground(true);
    field->setFocus();
}

// ---- the local check and the marks -------------------------------------------

bool LoginForm::checkLoginInfo()
{
    // Marks just the first bad value in the order name, password, server, while the "required"
    // text names all that are missing. With the server and password empty and the name "jd", the
    // message is "Server and Password are required." and the password field is marked. With an
    // empty server and the name "a b" it is "Login Name is invalid." instead.
    const QString server = serverBox->currentText().simplified();
    const QString login = nameVal->text().simplified();
    const QString password = passVal->text().simplified();
    mesgLabel->clear();
    mesgLabel->setPalette(QPalette());

    QStringList missing;
    if (server.isEmpty())
        missing << tr("Server");
    if (login.isEmpty())
        missing << tr("Login Name");
    if (password.isEmpty())
        missing << tr("Password");
    QString required;
    if (missing.size() == 3)
        required = tr("Server, Login Name and Password are required.");
    else if (missing.size() == 2)
        required = tr("%1 and %2 are required.").arg(missing.at(0), missing.at(1));
    else if (missing.size() == 1)
        required = tr("%1 is required.").arg(missing.at(0));

    // One row for each field. The flag points at the member that the matching slotRestore method
    // reads later to know there is a mark to take off.
    struct Check
    {
        QString value;
        QString invalid;
        QWidget *field;
        QWidget *label;
        bool *flag;
    };
    const Check checks[] = {
        { login, tr("Login Name is invalid."), nameVal, nameLbl, &nameColorNormal },
        { password, tr("Password is invalid."), passVal, passLbl, &passColorNormal },
        { server, tr("Server is invalid."), serverBox, serverLbl, &serverColorNormal },
    };
    for (const Check &c : checks) {
        if (!badValue(c.value))
            continue;
        showMessage(c.value.isEmpty() ? required : c.invalid, errorColor);
        markField(c.field, c.label);
        *c.flag = true;
        return false;
    }
    return true;
}

// While the study list shows, a changed name also ends the session, since the list was fetched for
// the name before. In either case the message is cleared, even where no mark was set.
void LoginForm::slotRestoreNameColor(const QString &text)
{
    if (studyFm->isVisible()) {
        loginMesgLbl->clear();
        studyMesgLbl->clear();
        if (db && db->connected) {
            db->cancel_request(this);
            delete db;
            db = nullptr;
        }
        endSignIn();
        deleteStudy();
        studyTree->clear();
        setShowStudy(false);
        stNode = nullptr;
    }
    // The mark must come off before the clear, because unmarkField also resets the message's
    // colour.
    unmarkField(nameColorNormal, nameLbl, nameVal, mesgLabel, text);
    mesgLabel->clear();
}

void LoginForm::slotRestoreServerColor(const QString &text)
{
    unmarkField(serverColorNormal, serverLbl, serverBox, mesgLabel, text);
    mesgLabel->clear();
}

// Unlike the name and server slots, this clears the message only when a mark was taken off. An
// authorization error therefore stays readable on the sign-in frame while the password is typed
// again.
void LoginForm::slotRestorePassColor(const QString &text)
{
    if (unmarkField(passColorNormal, passLbl, passVal, mesgLabel, text))
        mesgLabel->clear();
}

// A password typed while the study list shows is a new sign-in: the list
// belongs to the session signed in with the password before (after Close
// Study, the one the closed study was opened on), and OK would open a study
// on it whatever was typed. The session and its list go, the sign-in frame
// comes back, and the next Login sends the typed password to the server.
void LoginForm::slotPasswordEdited(const QString &)
{
    // While a study loads it is using this connection, so typing then must not drop it.
    if (!studyFm->isVisible() || loading_study)
        return;
    loginMesgLbl->clear();
    studyMesgLbl->clear();
    // The connection goes before the list is emptied, and stNode is reset because it points at an
    // item that clear() deletes.
    dropSignInConnection();
    deleteStudy();
    studyTree->clear();
    stNode = nullptr;
    studyListReady = false;
    routerUser = false;
    setShowStudy(false);
    giveSignInControlsBack();
    okBtn->setEnabled(false);
    restoreCursor();
}

void LoginForm::slotClearMessage()
{
    mesgLabel->clear();
}

void LoginForm::slotCancel()
{
    QCoreApplication::quit();
}

// ---- sign-in -------------------------------------------------------------------

void LoginForm::makeConnection()
{
    // The replies of the connection before are dropped: a sign-in sent on
    // it is over (a password reset asked for while it authorized), its
    // controls take input again and the next Login signs in anew.
    if (db) {
        db->cancel_request(this);
        delete db;
        pendingLogin = 0;
        // Has to be read before endSignIn, which sets the step back to None. Without it the
        // controls would stay disabled, as the reply that would have freed them has just been
        // cancelled.
        const bool signingIn = signInStep == SignInStep::Authorizing;
        endSignIn();
        if (signingIn) {
            enableSignInControls();
            mesgLabel->clear();
            restoreCursor();
        }
    }
    // The old pointer is replaced at once, so it needs no reset above. A new connection knows no
    // server yet: callers follow up with setServer before they send anything.
    db = new DB();
    connect(db, &DB::disconnected, this, &LoginForm::slotLostConnection);
    connect(db, &DB::serverValidationFailed, this, &LoginForm::slotServerValidationFailed);
    connect(db, &DB::certificateAsked, this, &LoginForm::holdSignInWait);
    connect(db, &DB::certificateAnswered, this, &LoginForm::resumeSignInWait);
}

void LoginForm::deleteStudy()
{
    // A study being loaded is kept, since the load is still working on it. Callers that want it
    // gone regardless, such as switchServer and slotClearStudy, set loading_study to false first.
    if (study && loading_study)
        return;
    delete study;
    study = nullptr;
}

// Resets what belongs to the session before. With force the connection goes too; without it the
// connection is kept, so that one which has just fetched the login page can also carry the login.
// Without force the window also returns to the sign-in frame if the study list was showing.
void LoginForm::switchServer(bool force)
{
    loginMesgLbl->clear();
    studyMesgLbl->clear();
    if (force && db) {
        db->cancel_request(this);
        delete db;
        db = nullptr;
        pendingLogin = 0;
    }
    loading_study = false;
    deleteStudy();
    if (studyFm->isVisible()) {
        readServerHistory(appName, historyKey);
        studyTree->clear();
        if (!force)
            setShowStudy(false);
    }
    stNode = nullptr;
    studyListReady = false;
    endSignIn();
    routerUser = false;
    loading_study = false;
}

// Ends the sign-in's waiting but leaves the connection and pendingLogin alone.
// dropSignInConnection and makeConnection reset pendingLogin themselves because they also cancel
// the request it stands for.
void LoginForm::endSignIn()
{
    signInStep = SignInStep::None;
    pendingList = 0;
    signInWait.stop();
    signInWaitHeld = false;
}

// The sign-in's connection goes with what it still asks, and the session
// the server may have begun on it; the next sign-in starts a fresh one.
void LoginForm::dropSignInConnection()
{
    if (db) {
        db->cancel_request(this);
        delete db;
        db = nullptr;
    }
    pendingLogin = 0;
    endSignIn();
}

void LoginForm::giveSignInControlsBack()
{
    loginBtn->setEnabled(true);
    proxyBtn->setEnabled(true);
    serverBox->setEnabled(true);
}

namespace {
// In milliseconds. The limit lies outside the class, so a change through setSignInLimitForTests
// applies to all LoginForm objects in the process.
constexpr int signInMinute = 60000;
int signInLimit = signInMinute;
} // namespace

void LoginForm::setSignInLimitForTests(int ms)
{
    // Zero or a negative value brings the default back: 200 gives a limit of 200 ms, 0 gives 60000
    // ms again.
    signInLimit = ms > 0 ? ms : signInMinute;
}

// The certificate question runs inside the socket's own report: the
// limit ending there would take the connection from under it. The user
// reading the question is no server leaving the sign-in unanswered, so the
// wait stops while it is open and counts its whole limit from the answer.
void LoginForm::holdSignInWait()
{
    // Remembers whether the timer was running. The question can also come up while only the login
    // page is being fetched, when no sign-in is being timed and none may be started by the answer.
    signInWaitHeld = signInWait.isActive();
    signInWait.stop();
}

void LoginForm::resumeSignInWait()
{
    // The step is checked again because the sign-in may have ended while the question was open;
    // the timer must not start for it then.
    if (signInWaitHeld && signInStep != SignInStep::None)
        signInWait.start(signInLimit);
    signInWaitHeld = false;
}

int LoginForm::signInWaitLeft() const
{
    // Gives -1 while no sign-in is being timed, otherwise the milliseconds left.
    return signInWait.isActive() ? signInWait.remainingTime() : -1;
}

void LoginForm::slotSignInUnanswered()
{
    if (signInStep == SignInStep::None)
        return;
    // The request stands unanswered at the head of the connection's queue,
    // where the next sign-in would wait behind it: the connection goes, and
    // with it the session the server may have begun.
    if (waitLoop->isWaiting())
        waitLoop->slotQuit(1);
    dropSignInConnection();
    studyListReady = false;
    if (studyFm->isVisible())
        setShowStudy(false);
    giveSignInControlsBack();
    // Comes after the change of frame, which selects the label that this text is written to.
    showMessage(
        tr("The server did not answer the sign-in! - Check server and/or your network connection!"), errorColor);
    restoreCursor();
}

// Sends one sign-in, fetching the login page first if it has not been asked for yet. force drops
// the present connection; otherwise a usable one is taken over. The method returns once the
// request is sent, and the outcome arrives in event().
void LoginForm::slotLogin(bool force)
{
    // While authorizing, the sign-in under way answers: Return pressed
    // again sends no second attempt.
    if (signInStep == SignInStep::Authorizing)
        return;
    // A sign-in the user has left can still have its reply on the way. Events run here until
    // pendingLogin is cleared, because event() takes an authorization reply by its content type
    // without comparing ids, and a late one would count as the answer to the new attempt.
    while (pendingLogin != 0)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    // Signed in with the study list on its way or shown, there is nothing
    // to do. Signed in without it (the list failed, or the sign-in was left
    // while its reply was on its way), Login signs in anew.
    if (!force && db && db->connected && db->signedIn) {
        // The step stays at StudyList after the list has arrived, so this covers both a list on
        // its way and one already shown.
        if (signInStep == SignInStep::StudyList)
            return;
        force = true;
    }
    switchServer(force);
    if (!checkLoginInfo())
        return;
    // slotReqLoginHtml waits here until the page has come or failed. While show_login_html is set,
    // loginHtmlReply stores the page without showing it, so the window does not change its size in
    // the middle of a login.
    if (!login_html_requested) {
        show_login_html = true;
        slotReqLoginHtml();
        show_login_html = false;
    }
    const QString server = serverBox->currentText().trimmed();
    const QString loginName = nameVal->text().trimmed();
    // registeredLogins is filled by slotReqLoginHtml for the chosen server, which is why this test
    // has to follow the page request.
    if (isWebClient() && !isRegisteredLogin(loginName)) {
        showMessage(tr("Not registered to connect to this server!"), errorColor);
        return;
    }
    showMessage(tr("Connecting to %1...").arg(serverBox->currentText()), Qt::blue);
    routerUser = false;
    if (!cursorSet) {
        cursorSet = true;
        QApplication::setOverrideCursor(Qt::WaitCursor);
    }
    // A server that was not there at the last press may be by now; a
    // session whose connection ended is gone with it.
    if (!db || (!db->connected && (db->isUnreachable() || db->signedIn))) {
        makeConnection();
        db->setServer(this, server);
    }
    // The server must not be changed while a login to it is under way. event() or
    // enableSignInControls gives these three back.
    loginBtn->setEnabled(false);
    proxyBtn->setEnabled(false);
    serverBox->setEnabled(false);
    signInStep = SignInStep::Authorizing;
    // The id lets event() recognise the answer, stop the timer and tell a failed login from
    // another request that failed.
    pendingLogin = db->login(this, loginName, getPassword(), programId, 3, programVersionText());
    signInWait.start(signInLimit);
    // Lets the disabled buttons and the "Connecting" text be painted. A reply can already be
    // handled in here, so no line after this may assume that the sign-in is still open.
    QCoreApplication::processEvents();
}

// Used when the user picks a server and when the proxy changes. slotClearStudy resets
// login_html_requested, so the new server is asked for its own page. The login that follows stops
// at checkLoginInfo if the name or password is still empty.
void LoginForm::slotSwitchServer()
{
    slotClearStudy();
    if (nameVal->isEnabled())
        nameVal->setFocus();
    else
        passVal->setFocus();
    if (html_src.isEmpty())
        slotLogin(false);
}

// Connected to editTextChanged, so it runs for every character typed into the server box. With the
// study list showing, the whole session goes; otherwise only the login page is hidden and marked
// to be requested again.
void LoginForm::slotClearStudy()
{
    if (studyFm->isVisible()) {
        html_src.clear();
        last_url.clear();
        htmlBrowser->clear();
        studyTree->clear();
        stNode = nullptr;
        if (db) {
            db->cancel_request(this);
            delete db;
            db = nullptr;
        }
        // Cleared before deleteStudy, which would otherwise keep a study whose load has not
        // finished.
        loading_study = false;
        endSignIn();
        deleteStudy();
        setShowStudy(false);
    }
    setShowInfo(false);
    login_html_requested = false;
}

// Takes two kinds of event: Show, to put the focus where the user goes on, and DBEvent, which
// carries the server's replies. The rest goes to QWidget.
bool LoginForm::event(QEvent *e)
{
    if (e->type() == QEvent::Show) {
        // The base class runs first, because the visibility tests and setFocus below need the
        // window to be shown already.
        const bool r = QWidget::event(e);
        if (studyTree->isVisible()) {
            studyTree->setFocus();
            if (studyTree->currentItem())
                studyTree->scrollToItem(studyTree->currentItem());
        } else if (serverBox->currentText().isEmpty()) {
            serverBox->setFocus();
        } else if (nameVal->text().isEmpty()) {
            nameVal->setFocus();
        } else {
            passVal->setFocus();
        }
        return r;
    }
    if (e->type() != DBEvent::EventType)
        return QWidget::event(e);
    auto *ev = static_cast<DBEvent *>(e);
    const QByteArray body = ev->bodyBytes();
    // The server answered what the sign-in waits for.
    if ((pendingLogin != 0 && ev->requestId == pendingLogin) || (pendingList != 0 && ev->requestId == pendingList))
        signInWait.stop();
    // A reply without a content type and with a status other than 200 is a failed request.
    // Failures that do carry a type skip this block and are handled by their own branch below.
    if (ev->contentType.isEmpty() && ev->status != 200) {
        // Comes first, so that a login page request waiting in waitLoop is released with the
        // status whatever happens to the frames below.
        emit RequestProcessed(ev->status);
        // Kept in a variable because pendingLogin is reset next, while the default case still has
        // to know whether the login itself failed.
        const bool wasPending = ev->requestId == pendingLogin;
        if (wasPending)
            pendingLogin = 0;
        // The sign-in stops where its own request failed.
        if (wasPending || (pendingList != 0 && ev->requestId == pendingList))
            endSignIn();
        QString message;
        switch (ev->status) {
        case 400:
            // While the login page is being fetched, a 400 leaves the message empty: the sign-in
            // works without a page, so the user is told nothing.
            if (!in_req_login_html)
                message = tr("Error: %1").arg(ev->message);
            break;
        case 403:
            message = ev->message;
            break;
        case 500:
        case 503:
            message = tr("Error: %1").arg(ev->message);
            break;
        case 600:
            message = tr("Server Unreachable! - Check server and/or your network connection!");
            break;
        case 601:
            message = tr("Unable to connect to Vessaro server! - Check if Vessaro EDC Service is running!");
            break;
        default:
            // Other statuses get the hint about the server if the connection was up, the plain
            // error if the login failed, and an empty message otherwise, which just blanks the
            // label.
            if (db && db->connected)
                message = tr("%1! - Check if Vessaro server is running!").arg(ev->message);
            else if (wasPending)
                message = tr("Error: %1").arg(ev->message);
            break;
        }
        // Back on the sign-in frame, the next Login signs in anew.
        if (studyFm->isVisible()) {
            endSignIn();
            setShowStudy(false);
        }
        loginBtn->setEnabled(true);
        proxyBtn->setEnabled(true);
        serverBox->setEnabled(true);
        showMessage(message, errorColor);
        restoreCursor();
    }
    if (ev->contentType == QLatin1String("vessaro/getbroadcast")) {
        loginHtmlReply(ev->status, body);
    } else if (ev->contentType == QLatin1String("vessaro/authorization")) {
        if (ev->status == 200) {
            authorizeReply(body);
        } else {
            endSignIn();
            if (studyFm->isVisible())
                setShowStudy(false);
            showMessage(tr("Authorization error: %1 - Check login credentials!").arg(ev->message), errorColor);
            restoreCursor();
            nameVal->selectAll();
            nameVal->setFocus();
        }
        // Both outcomes of the authorization end here: the controls take input again, the page is
        // not asked for until the server changes, and the loop in slotLogin that watches
        // pendingLogin can go on.
        loginBtn->setEnabled(true);
        proxyBtn->setEnabled(true);
        serverBox->setEnabled(true);
        login_html_requested = true;
        pendingLogin = 0;
    } else if (ev->contentType == QLatin1String("vessaro/studylist")) {
        studyListReply(ev->status, ev->message, body);
    }
    return true;
}

// Reads the session data out of the reply, one "Key:value" per line, and then asks for the study
// list. The server and proxy history is saved at this point because the server has now accepted
// the login. Lines with an unknown key are passed over.
void LoginForm::authorizeReply(const QByteArray &body)
{
    serverVersion.clear();
    saveServerHistory(appName, historyKey);
    saveProxyHistory(appName, QStringLiteral("Proxy"));
    if (!db) {
        qDebug("DB Connection Invalid: (1014)");
        endSignIn();
        restoreCursor();
        return;
    }
    int expiry = 0;
    QString router, sysAdmin, studyAdmins;
    int maxMedia = 0;
    for (const QString &line : QString::fromUtf8(body).split(QLatin1Char('\n'))) {
        // Matches the key exactly, letter case included, and gives back the rest of the line.
        // "PassExpiry:30" followed by a carriage return leaves "30" and that character; simplified
        // strips it and toInt gives 30.
        auto take = [&line](const char *key, QString &value) {
            const QLatin1String k(key);
            if (!line.startsWith(k))
                return false;
            value = line.mid(k.size());
            return true;
        };
        QString v;
        if (take("PassExpiry:", v))
            expiry = v.simplified().toInt();
        else if (take("isRouterUser:", v))
            router = v.simplified();
        else if (take("IsSysAdmin:", v))
            sysAdmin = v.simplified();
        else if (take("StudyAdmins:", v))
            studyAdmins = v.simplified();
        else if (take("Time:", v))
            db->setServerTime(v.simplified());
        else if (take("PasswordRules:", v)) {
            // The rules are kept as the server sent them, blanks and all:
            // their free text is the server's own.
            if (v.endsWith(QLatin1Char('\r')))
                v.chop(1);
            db->passwordRules = v;
        } else if (take("ServerVersion:", v))
            serverVersion = v.simplified();
        else if (take("UserEmail:", v))
            db->userEmail = v.trimmed();
        else if (take("UserFullName:", v))
            db->userFullName = v.trimmed();
        else if (take("MaxMediaSize:", v))
            maxMedia = v.trimmed().toInt();
    }
    restoreCursor();
    // Set before the password check because changePassword refuses to work on a connection that is
    // not connected.
    db->connected = true;
    // A missing, unreadable or negative size becomes 0, since a negative number turned into
    // unsigned would be a huge limit.
    db->maxMediaSize = unsigned(qMax(0, maxMedia));
    if (isWebClient())
        addUsageLog(db->host, db->userName);
    // A reply without PassExpiry, or with one that is no number, leaves expiry at 0 and so counts
    // as expired. If the user declines the change, changePassword runs slotSessionTimeout, which
    // deletes db; the return keeps the lines below from using it.
    if (expiry <= 0
        && !changePassword(
            tr("Your password has expired, or has never been initialized. Please choose a new password."), false))
        return;
    routerUser = router == QLatin1String("true");
    // Set only once the password is in order, since slotLogin takes signedIn as a sign that there
    // is nothing left to do.
    db->signedIn = true;
    db->setRouterUser(routerUser);
    db->setSysAdmin(sysAdmin == QLatin1String("true"));
    db->setStudyAdmins(studyAdmins);
    topicsAction->setVisible(true);
    guideAction->setVisible(false);
    resetAction->setVisible(false);
    // The guide is about signing in, so it closes now. The pointer is reset because
    // slotLoginHelpGuide creates a new one when it finds null.
    if (loginHelp) {
        loginHelp->close();
        delete loginHelp;
        loginHelp = nullptr;
    }
    // The sign-in Login sent goes on to its study list, whichever frame or
    // login page shows meanwhile; one the user has left since does not.
    if (signInStep == SignInStep::Authorizing) {
        signInStep = SignInStep::StudyList;
        pendingList = db->getToolsStudyList(this, false);
        // The list gets the full limit of its own; event() stopped the timer when the
        // authorization arrived.
        signInWait.start(signInLimit);
    }
}

// Runs the dialog and puts an accepted password into the field, so that the next login uses it. If
// the user cancels, keepSession decides: true leaves the session as it is, false ends it through
// slotSessionTimeout and so leaves db null.
bool LoginForm::changePassword(const QString &info, bool keepSession)
{
    if (!db || !db->connected)
        return false;
    PasswdForm form(db, QApplication::activeWindow());
    form.setWindowTitle(appName + tr(" - Change Password"));
    form.setInfoMesg(info);
    form.setMinimumSize(form.sizeHint());
    if (form.exec() == QDialog::Accepted) {
        passVal->setText(form.getNewPassword());
        return true;
    }
    if (!keepSession)
        slotSessionTimeout();
    return false;
}

// Brings the window back to an empty sign-in frame, also when an expired password was not
// replaced. The password is cleared so that it has to be typed again, while the server and name
// stay.
void LoginForm::slotSessionTimeout()
{
    giveSignInControlsBack();
    mesgLabel->clear();
    passVal->clear();
    studyTree->clear();
    passVal->setFocus();
    loginMesgLbl->clear();
    studyMesgLbl->clear();
    if (db && db->connected) {
        db->cancel_request(this);
        delete db;
        db = nullptr;
    }
    endSignIn();
    deleteStudy();
    setShowStudy(false);
    stNode = nullptr;
    restoreCursor();
}

void LoginForm::slotLostConnection()
{
    endSignIn();
    // The loss is announced only if a study list had been received; before that, ending the
    // sign-in is enough. The flag is cleared before the signal, so a second disconnect emits
    // nothing more.
    if (!studyListReady)
        return;
    studyListReady = false;
    emit LostConnection();
    if (studyFm->isVisible())
        setShowStudy(false);
}

// Leaves the server text selected and in focus, so that another address can be typed over it at
// once.
void LoginForm::slotServerValidationFailed()
{
    if (waitLoop->isWaiting())
        waitLoop->slotQuit(1);
    mesgLabel->clear();
    pendingLogin = 0;
    endSignIn();
    if (studyFm->isVisible())
        setShowStudy(false);
    serverBox->setFocus();
    if (serverBox->lineEdit())
        serverBox->lineEdit()->selectAll();
}

// ---- study list and opening --------------------------------------------------

void LoginForm::setShowStudy(bool show)
{
    // Measured before the frames change: below, it tells how tall the window had to be for what it
    // was showing until now.
    const QSize hint = sizeHint();
    bool resized = false;
    if (show) {
        infoFm->hide();
        userFm->hide();
        studyFm->show();
        mesgLabel = studyMesgLbl;
        // From the plain frame (270) or the login page (350) the hint is below 540, so the window
        // grows to at least 540. A window the user has already made taller keeps its height.
        if (hint.height() < study_fm_H || html_src.isEmpty()) {
            resize(QSize(width(), qMax(study_fm_H, height())));
            resized = true;
        }
    } else {
        // With a login page the panel takes the place of the list and the window keeps its size.
        // Without one the window shrinks to 270, and studyFm must be hidden before that because
        // resize() works out its limits from what is visible.
        if (!html_src.isEmpty()) {
            infoFm->show();
        } else if (hint.height() > 270) {
            studyFm->hide();
            resize(QSize(width(), 270));
            resized = true;
        }
        // The constructor calls this before the help menu exists, so the actions can still be
        // null.
        if (topicsAction)
            topicsAction->setVisible(false);
        if (guideAction)
            guideAction->setVisible(true);
        if (resetAction)
            resetAction->setVisible(true);
        studyFm->hide();
        userFm->show();
        mesgLabel = loginMesgLbl;
    }
    setRouterEnabled(show && routerUser);
    if (resized) {
        logoLbl->repaint();
        appLbl->repaint();
        verLbl->repaint();
    }
    update();
    // Every change of frame also ends the protection of a loading study; afterwards deleteStudy
    // and slotConnect may delete it.
    loading_study = false;
}

void LoginForm::setRouterEnabled(bool enable)
{
    routerLbl->setText(
        enable ? tr("Select a study and click OK, or startup Vessaro router:") : tr("Select a study and click OK."));
    routerFm->setVisible(enable);
}

// Works once: studyListReply resets it when the next list arrives and then launches the router.
void LoginForm::setAutoOpenVXrouter(bool on)
{
    is_auto_open_router = on;
}

void LoginForm::refreshStudyList()
{
    // Works both while the first list is awaited and after it is shown, as the step stays at
    // StudyList. The new id replaces the old one in pendingList, and no time limit is started
    // here.
    if (db && signInStep == SignInStep::StudyList)
        pendingList = db->getToolsStudyList(this, false);
}

void LoginForm::resizeStudyList()
{
    if (!studyTree->isVisible())
        return;
    // Gives the unused width to the status column. With a tree 540 wide and columns of 80, 200 and
    // 150, 540 - 6 - 430 leaves 104; a visible scroll bar of 16 makes it 88, and the column grows
    // to 238.
    int spare
        = studyTree->width() - 6 - studyTree->columnWidth(0) - studyTree->columnWidth(1) - studyTree->columnWidth(2);
    if (spare > 0 && studyTree->verticalScrollBar()->isVisible())
        spare -= studyTree->verticalScrollBar()->width();
    if (spare > 0)
        studyTree->setColumnWidth(2, studyTree->columnWidth(2) + spare);
}

void LoginForm::studyListReply(int status, const QString &message, const QByteArray &body)
{
    pendingList = 0;
    // stNode points at an item of the tree and clear() deletes those items, so it is reset first.
    stNode = nullptr;
    studyCount = 0;
    studyTree->clear();
    if (status == 200) {
        saveServerHistory(appName, historyKey);
        saveProxyHistory(appName, QStringLiteral("Proxy"));
        fillStudyList(body);
        setShowStudy(true);
        for (int c = 0; c < 3; ++c)
            studyTree->resizeColumnToContents(c);
        if (is_auto_open_router) {
            // Reset before the launch, so that a later refresh of the list does not open the
            // router again.
            is_auto_open_router = false;
            slotLaunchRouter();
        }
        return;
    }
    if (studyFm->isVisible())
        setShowStudy(false);
    showMessage(tr("Unable to get a list of studies from the server\nCause: %1").arg(message), errorColor);
    restoreCursor();
    studyListReady = false;
    endSignIn();
}

// Turns lines of the form number|name|reason|and two more fields into rows and selects one of
// them. Lines with fewer than two fields are skipped. studyCount counts real studies only, so the
// "(none)" row cannot be opened.
void LoginForm::fillStudyList(const QByteArray &body)
{
    studyCount = 0;
    const uint preselect = db ? getStudyNum(db->host, db->userName) : 0;
    VXtreeWidgetItem *remembered = nullptr;
    for (const QString &line : QString::fromUtf8(body).split(QLatin1Char('\n'))) {
        QString l = line;
        if (l.endsWith(QLatin1Char('\r')))
            l.chop(1);
        // Empty parts are kept because the meaning of a field depends on its position: "12|A||x|y"
        // must give five fields.
        const QStringList f = l.split(QLatin1Char('|'), Qt::KeepEmptyParts);
        if (f.size() < 2)
            continue;
        auto *item = new VXtreeWidgetItem(studyTree);
        item->setLeafLevel(true);
        item->setText(0, f.at(0));
        item->setText(1, f.at(1));
        item->setData(0, Qt::UserRole, true);
        bool ok = false;
        // Text that is no number converts to 0, the same value that stands for no remembered
        // study, so both ok and a preselect other than 0 are required.
        if (f.at(0).toUInt(&ok) == preselect && ok && preselect != 0)
            remembered = item;
        QString status;
        QPixmap icon;
        const QString available = QCoreApplication::translate("QCoreApplication", "available");
        // "12|A" and "12|A|||" are available, and so is "12|A||x", which has too few fields for
        // restricted mode. "12|A||x|y" is restricted and shows "y:x". "12|A|locked" is not
        // available because of "locked", and "12|A|locked|jd" shows "jd:locked".
        if (f.size() < 3 || (f.at(2).isEmpty() && (f.size() < 5 || (f.at(3).isEmpty() && f.at(4).isEmpty())))) {
            status = available;
            icon = study_xpm();
        } else if (f.at(2).isEmpty()) {
            status = tr("available in restricted mode: %1:%2").arg(f.at(4), f.at(3));
            icon = study_r_xpm();
        } else if (f.size() == 3) {
            status = tr("not available: %1").arg(f.at(2));
            icon = study_i_xpm();
        } else {
            status = tr("not available: %1:%2").arg(f.at(3), f.at(2));
            icon = study_i_xpm();
        }
        item->setText(2, status);
        item->setIcon(0, QIcon(icon));
        ++studyCount;
    }
    if (studyCount == 0) {
        cancelBtn->setFocus();
        auto *none = new VXtreeWidgetItem(studyTree);
        none->setIcon(0, QIcon(none_xpm()));
        none->setText(1, tr("(none)"));
        studyTree->setEnabled(false);
        okBtn->setEnabled(false);
    } else {
        studyTree->setEnabled(true);
        studyTree->setFocus();
        for (int c = 0; c < 3; ++c)
            studyTree->resizeColumnToContents(c);
        // Sorted before the choice is made, so that without a remembered study the row selected is
        // the first one the user sees.
        studyTree->sortItems(0, Qt::AscendingOrder);
        if (remembered) {
            // Called directly instead of only setting the current item, because it also sets
            // stNode and enables OK.
            slotAboutToChange(remembered);
            studyTree->scrollToItem(remembered);
        } else {
            slotAboutToChange(studyTree->topLevelItem(0));
        }
    }
    studyListReady = true;
    restoreCursor();
    loading_study = false;
}

// Makes the row the chosen one and drops a study opened earlier, since that belongs to the
// previous choice. During a load nothing changes. A null item drops the study and clears the
// message but leaves the selection alone.
void LoginForm::slotAboutToChange(QTreeWidgetItem *item)
{
    if (study) {
        if (loading_study)
            return;
        delete study;
        study = nullptr;
    }
    if (item) {
        if (stNode)
            stNode->setFocusItem(false);
        studyTree->setItemSelected(item, true);
        studyTree->setCurrentItem(item);
        stNode = static_cast<VXtreeWidgetItem *>(item);
        stNode->setFocusItem(true);
        okBtn->setEnabled(true);
    }
    slotClearMessage();
}

void LoginForm::slotReturnPressed(QTreeWidgetItem *item)
{
    slotAboutToChange(item);
    slotConnect(item);
}

void LoginForm::slotDoubleClicked(QTreeWidgetItem *item, int)
{
    slotConnect(item);
}

void LoginForm::slotOk()
{
    slotConnect(studyTree->currentItem());
}

// Creates the Study for a row and starts its load. The result arrives through the signals
// connected here, which must be in place before loadStudy runs. Nothing happens while another load
// is running, without a row, or when the list holds just the "(none)" row.
void LoginForm::slotConnect(QTreeWidgetItem *item)
{
    if (study) {
        if (loading_study)
            return;
        delete study;
        study = nullptr;
    }
    if (!item)
        return;
    mesgLabel->setPalette(palette());
    mesgLabel->clear();
    if (studyCount <= 0)
        return;
    study = new Study(db);
    connect(study, &Study::StudyLoaded, this, &LoginForm::slotStudyReady);
    connect(study, qOverload<>(&Study::StudyLoadFailed), this, qOverload<>(&LoginForm::slotStudyLoadFailed));
    // Study has two signals of this name, one bare and one with status and text, so both the
    // signal and the slot have to be picked by their arguments.
    connect(study, qOverload<int, QString>(&Study::StudyLoadFailed), this,
        qOverload<int, const QString &>(&LoginForm::slotStudyLoadFailed));
    connect(study, &Study::SetupLoadFailed, this, &LoginForm::slotSetupLoadFailed);
    loading_study = true;
    if (!cursorSet) {
        cursorSet = true;
        QApplication::setOverrideCursor(Qt::WaitCursor);
    }
    mesgLabel->setText(tr("Connecting ..."));
    study->setNumberName(item->text(0).toUInt(), item->text(1));
    // The list takes no click while the study loads: a click would open or
    // drop another study under the running load.
    studyTree->setEnabled(false);
    okBtn->setEnabled(false);
    // The form may have been deleted by the time loadStudy returns. The QPointer turns null in
    // that case, and the method must leave without touching a member.
    const QPointer<LoginForm> self(this);
    loadStudy();
    if (!self)
        return;
    studyTree->setEnabled(true);
    okBtn->setEnabled(true);
}

// Accepts the study only if it brought both centers and visit records. With both lists empty the
// message reads "Unable to load patients and assessments" plus the advice. On success
// loading_study stays set, so the study passed on with StudyReady is not deleted by a change of
// row.
void LoginForm::slotStudyReady()
{
    if (!isVisible())
        return;
    QString message;
    if (study && study->centers.getCenterList().isEmpty())
        message = tr("Unable to load patients");
    if (study && study->visitMap.records.isEmpty())
        message = message.isEmpty() ? tr("Unable to load assessments") : message + tr(" and assessments");
    if (!message.isEmpty()) {
        showMessage(message + tr(". Please contact Ostrella system administrator."), errorColor);
        restoreCursor();
        loading_study = false;
        return;
    }
    // The number saved here is what fillStudyList asks getStudyNum for, to preselect the study
    // next time.
    if (db)
        saveStudyNum(db->host, db->userName, study ? study->getNumber() : 0);
    if (stNode)
        stNode->setText(2, tr("Connecting..."));
    mesgLabel->clear();
    restoreCursor();
    emit StudyReady(study);
}

void LoginForm::slotStudyLoadFailed()
{
    slotStudyLoadFailed(200, QString());
}

void LoginForm::slotStudyLoadFailed(int status, const QString &text)
{
    QString shown;
    // With status 200 the request itself went through, so the row keeps its status and only the
    // message changes. With another status the row is shown as not available, and the server's
    // text goes into it.
    if (status == 200)
        shown = text.isEmpty() ? tr("Study load failed!") : text;
    else if (stNode) {
        stNode->setText(2, tr("not available: %1").arg(text));
        stNode->setIcon(0, QIcon(study_i_xpm()));
        shown = tr("Sorry, the selected study is currently unavailable");
    } else
        shown = text;
    showMessage(shown, errorColor);
    restoreCursor();
    loading_study = false;
}

// Status 200 with an empty text is no failure and goes on as a loaded study.
void LoginForm::slotSetupLoadFailed(int status, const QString &text)
{
    if (status == 200 && text.isEmpty()) {
        slotStudyReady();
        return;
    }
    showMessage(text + tr(". Please contact Vessaro system administrator."), errorColor);
    loading_study = false;
    restoreCursor();
}

void LoginForm::slotLaunchRouter()
{
    if (routerUser && db && db->connected)
        emit RouterReady(db);
}

// ---- server and proxy history ------------------------------------------------

void LoginForm::readServerHistory(const QString &app, const QString &key)
{
    // The text is a list such as "a|b|c", the last used server first. getKeyValue is asked only
    // when readServerHistoryDB gives nothing, and if both are empty the list in memory stays as it
    // was.
    if (isWebClient())
        return;
    QString text = readServerHistoryDB();
    if (text.isEmpty())
        text = getKeyValue(app, key);
    if (!text.isEmpty())
        serverHistory = text.split(QLatin1Char('|'), Qt::SkipEmptyParts);
    if (removeServerAction)
        removeServerAction->setEnabled(!serverHistory.isEmpty());
}

void LoginForm::loadServerPref()
{
    serverBox->clear();
    readServerHistory(appName, historyKey);
    if (!serverHistory.isEmpty()) {
        serverBox->addItems(serverHistory);
        serverBox->setCurrentIndex(0);
        nameVal->selectAll();
        nameVal->setFocus();
    } else {
        serverBox->setFocus();
    }
}

// Puts the current server at the front and keeps five at most. Signing in to c with the history a,
// b, c gives c, a, b; a new d then gives d, c, a, b. An empty box writes an empty text.
void LoginForm::saveServerHistory(const QString &, const QString &)
{
    if (isWebClient())
        return;
    const QString s = serverBox->currentText();
    QString text;
    if (!s.isEmpty()) {
        const int at = int(serverHistory.indexOf(s));
        if (at >= 0) {
            serverHistory.move(at, 0);
            if (!studyFm->isVisible()) {
                // Refilling the box changes its text, and without the blocker that would run
                // slotClearStudy in the middle of a sign-in.
                const QSignalBlocker block(serverBox);
                serverBox->clear();
                serverBox->addItems(serverHistory);
                serverBox->setCurrentIndex(0);
            }
        } else {
            serverHistory.prepend(s);
        }
        while (serverHistory.size() > 5)
            serverHistory.removeLast();
        text = serverHistory.join(QLatin1Char('|'));
    }
    saveServerHistoryDB(text);
}

// Removes the selected server and then selects the next one before saving, because
// saveServerHistory takes the current text of the box as its first entry. registeredLogins
// belonged to the removed server and goes with it.
void LoginForm::removeServer(const QString &app, const QString &key)
{
    const int i = serverBox->currentIndex();
    if (i >= 0) {
        registeredLogins.clear();
        serverBox->removeItem(i);
        if (i < serverHistory.size())
            serverHistory.removeAt(i);
        if (serverBox->count() > 0)
            serverBox->setCurrentIndex(0);
        else
            serverBox->clearEditText();
        saveServerHistory(app, key);
    }
    readServerHistory(app, key);
    if (!serverHistory.isEmpty()) {
        const QSignalBlocker block(serverBox);
        serverBox->clear();
        serverBox->addItems(serverHistory);
        serverBox->setCurrentIndex(0);
    }
}

void LoginForm::slotRemoveServer()
{
    removeServer(appName, historyKey);
}

void LoginForm::slotContextMenuRequested()
{
    if (serverMenu)
        serverMenu->popup(QCursor::pos());
}

void LoginForm::readProxyHistory(const QString &, const QString &)
{
    if (isWebClient())
        return;
    savedProxyText = readProxyHistoryDB();
    proxyText = savedProxyText;
}

// Writes only when the text differs from what was last read or saved, as this is called on each
// successful authorization and study list.
void LoginForm::saveProxyHistory(const QString &, const QString &)
{
    if (isWebClient() || proxyText == savedProxyText)
        return;
    saveProxyHistoryDB(proxyText);
    savedProxyText = proxyText;
}

void LoginForm::removeProxy(const QString &, const QString &) { }

// A leading "VXPROXY:" (8 characters) says that the proxy is to be used. "VXPROXY:list" gives
// "list" switched on, "list" alone is filled in but stays off, and the prefix with nothing after
// it also stays off.
void LoginForm::loadProxyPref()
{
    readProxyHistory(appName, QStringLiteral("Proxy"));
    QString text = savedProxyText;
    bool use = false;
    if (text.startsWith(QLatin1String("VXPROXY:"))) {
        text.remove(0, 8);
        use = !text.isEmpty();
    }
    if (proxyForm)
        proxyForm->setProxyList(text, use);
    if (use) {
        // In slotProxyServer this flag suppresses the dialog, whatever its name suggests: the
        // stored proxy is applied without asking.
        popup_proxy_win = true;
        slotProxyServer();
        popup_proxy_win = false;
    }
}

void LoginForm::slotProxyServer()
{
    if (!proxyForm)
        return;
    if (!popup_proxy_win && proxyForm->exec() != QDialog::Accepted)
        return;
    QString tip = tr("Configure Proxy Server");
    QNetworkProxy proxy;
    if (ProxyInfo *p = proxyForm->getProxyInfo()) {
        proxyText = proxyForm->getProxyList();
        // The tooltip is rich text, so the host and user name are escaped to keep characters such
        // as < from being read as markup. The password is shown as a fixed xxx.
        tip = tr("Current Proxy Server configuration:<br>&nbsp;&nbsp;type='%1'<br>&nbsp;&nbsp;server='%2'<br>"
                 "&nbsp;&nbsp;port='%3'<br>&nbsp;&nbsp;username='%4'<br>&nbsp;&nbsp;password='%5'")
                  .arg(p->type == QNetworkProxy::Socks5Proxy ? QStringLiteral("SOCKS 5") : QStringLiteral("HTTP"),
                      p->host.toHtmlEscaped(), QString::number(p->port), p->user.toHtmlEscaped(),
                      QStringLiteral("xxx"));
        proxy = QNetworkProxy(p->type, p->host, p->port);
        if (!p->user.isEmpty()) {
            proxy.setUser(p->user);
            proxy.setPassword(p->password);
        }
        proxyBtn->setText(QString());
        proxyBtn->setIcon(QIcon(check_yes_green_xpm()));
        // Applies to the whole application. The present connection was made the old way, so with a
        // db the server is switched to and connected anew below.
        QNetworkProxy::setApplicationProxy(proxy);
        is_proxy_in_use = true;
        if (db)
            slotSwitchServer();
    } else {
        proxy.setType(QNetworkProxy::NoProxy);
        proxyBtn->setText(tr("..."));
        proxyBtn->setIcon(QIcon());
        // Without the prefix the proxy list is still saved, but the next start does not switch it
        // on.
        if (proxyText.startsWith(QLatin1String("VXPROXY:")))
            proxyText.remove(0, 8);
        QNetworkProxy::setApplicationProxy(proxy);
        // Reconnects only if a proxy was in use until now; confirming "no proxy" a second time
        // leaves the session alone.
        if (is_proxy_in_use) {
            is_proxy_in_use = false;
            if (db)
                slotSwitchServer();
        }
    }
    proxyBtn->setToolTip(tip);
}

// ---- login page, help and password reset ---------------------------------------

bool LoginForm::hasLoginHtml() const
{
    return !html_src.isEmpty();
}

bool LoginForm::isRegisteredServer(const QString &server) const
{
    return registeredServers.contains(server);
}

// An entry "*" in the list admits every login name.
bool LoginForm::isRegisteredLogin(const QString &login) const
{
    return registeredLogins.contains(login) || registeredLogins.contains(QStringLiteral("*"));
}

// Asks the server for its login page and waits in a nested event loop for the reply. Other slots,
// even a whole Login, can run during the wait. It does nothing without a server or when the page
// has already been asked for.
void LoginForm::slotReqLoginHtml()
{
    const QString server = serverBox->currentText().trimmed();
    if (server.isEmpty() || login_html_requested)
        return;
    if (isWebClient()) {
        if (!isRegisteredServer(server)) {
            showMessage(tr("This server is not registered."), errorColor);
            return;
        }
        registeredLogins = getLoginList(server);
    }
    showMessage(QString(), Qt::blue);
    html_src.clear();
    last_url.clear();
    htmlBrowser->clear();
    makeConnection();
    db->setServer(this, server);
    loginBtn->setEnabled(false);
    proxyBtn->setEnabled(false);
    serverBox->setEnabled(false);
    in_req_login_html = true;
    db->getBroadcast(this, QStringLiteral("login_html"));
    // Set before the loop starts, so that a change of focus during the wait does not request the
    // page again.
    login_html_requested = true;
    waitLoop->setDB(db);
    waitLoop->exec(QEventLoop::AllEvents, false);
    in_req_login_html = false;
    // Needed here too, because the loop can also end without loginHtmlReply having run, as after a
    // failed validation.
    enableSignInControls();
}

void LoginForm::enableSignInControls()
{
    // A Login pressed while the page was on its way: its sign-in's reply
    // gives them back.
    if (signInStep == SignInStep::Authorizing)
        return;
    giveSignInControlsBack();
}

// Keeps the page and shows it if no sign-in is under way. A blank page or a failed request leaves
// html_src empty, which the other methods take to mean that there is no page.
void LoginForm::loginHtmlReply(int status, const QByteArray &body)
{
    if (status == 200) {
        const QString page = QString::fromUtf8(body);
        if (!page.trimmed().isEmpty()) {
            html_src = page;
            htmlBrowser->setHtml(html_src);
            // Once a sign-in is under way the page waits for the sign-in
            // frame, which shows it when the window comes back to it.
            if (!show_login_html && signInStep == SignInStep::None)
                setShowInfo(true);
        }
    }
    enableSignInControls();
    login_html_requested = true;
    in_req_login_html = false;
    // Ends the nested loop in slotReqLoginHtml.
    emit RequestProcessed(status);
    mesgLabel->clear();
}

void LoginForm::setShowInfo(bool show)
{
    // Comes first, since it hides the study frame. Only then do setVisible and sizeHint give the
    // size for the page alone.
    if (show)
        setShowStudy(false);
    infoFm->setVisible(show);
    resize(sizeHint());
    logoLbl->repaint();
    appLbl->repaint();
    verLbl->repaint();
    update();
}

void LoginForm::slotLoadSource(const QUrl &url)
{
    // The page is set as text and not loaded from an address, so following a link inside it can
    // leave the browser empty. As long as there is content, only the address is noted.
    if (!htmlBrowser->document()->isEmpty()) {
        last_url = url.toString();
        return;
    }
    htmlBrowser->setHtml(html_src);
    if (!url.isValid())
        return;
    QString s = url.toString();
    if (!s.contains(QLatin1Char('#')))
        s = last_url;
    // Keeps what follows the first #: "page#help" becomes "#help", and the browser scrolls to
    // "help". An address without an anchor falls back to the last one noted. Signals are blocked
    // so that the scrolling cannot call this slot again.
    if (s.contains(QLatin1Char('#'))) {
        s = QLatin1Char('#') + s.section(QLatin1Char('#'), 1);
        const QSignalBlocker block(htmlBrowser);
        htmlBrowser->scrollToAnchor(s.mid(1));
        last_url = s;
    }
}

void LoginForm::slotRepaintHtml()
{
    // The page is transparent over the picture painted by this window, so after scrolling the
    // window itself has to be painted again.
    update();
}

// Asks for the login page when the user first enters the name field, or the password field if the
// name is locked. The call is queued because slotReqLoginHtml waits in an event loop and must not
// do that inside the handling of a focus event.
bool LoginForm::eventFilter(QObject *watched, QEvent *e)
{
    if (e->type() == QEvent::FocusIn && !login_html_requested) {
        if (watched == nameVal || (watched == passVal && !nameVal->isEnabled()))
            QMetaObject::invokeMethod(this, &LoginForm::slotReqLoginHtml, Qt::QueuedConnection);
    }
    return QWidget::eventFilter(watched, e);
}

void LoginForm::paintEvent(QPaintEvent *e)
{
    QWidget::paintEvent(e);
    QPainter p(this);
    if (background.isNull())
        background.load(QStringLiteral(":/login_bkgd.png"));
    if (!background.isNull())
        p.drawImage(0, 0, background);
    // The tagline takes the lowest 48 pixels, the same band that resize() keeps free as a bottom
    // margin under the same condition; the two must change together.
    if (!studyFm->isVisible() && !infoFm->isVisible()) {
        QFont f = QApplication::font();
        // A size of 10 becomes 12 and 16 stays 16. Fonts set in pixels report -1, which
        // setPointSize must not be given.
        if (f.pointSize() >= 1 && f.pointSize() <= 14)
            f.setPointSize(f.pointSize() + 2);
        p.setFont(f);
        p.setPen(Qt::darkGray);
        p.drawText(QRect(0, height() - 48, width(), 48), Qt::AlignCenter, tr("Clinical trial data capture"));
    }
}

void LoginForm::slotHelp()
{
    helpMenu->popup(helpBtn->mapToGlobal(QPoint(0, helpBtn->height())));
}

void LoginForm::slotLoginHelp()
{
    helpMenu->popup(loginHelpBtn->mapToGlobal(QPoint(0, loginHelpBtn->height())));
}

void LoginForm::slotLoginHelpGuide()
{
    if (!loginHelp) {
        loginHelp = new LoginHelp(this);
        const QPoint start = loginHelp->pos();
        const QSize size = loginHelp->size();
        const QRect w = frameGeometry();
        // Tried in the order right, below, left, above. Even steps move sideways and are judged by
        // x, odd ones by y; the first that changes its coordinate is taken. If none does, the
        // guide goes 30 pixels inside the window's corner.
        const QPoint tries[] = { QPoint(w.x() + w.width(), w.y()), QPoint(w.x(), w.y() + w.height()),
            QPoint(w.x() - size.width(), w.y()), QPoint(w.x(), w.y() - size.height()) };
        bool moved = false;
        for (int i = 0; i < 4 && !moved; ++i) {
            smartMove(loginHelp, tries[i], size);
            moved = (i % 2 == 0) ? loginHelp->x() != start.x() : loginHelp->y() != start.y();
        }
        if (!moved)
            smartMove(loginHelp, QPoint(w.x() + 30, w.y() + 30), size);
    }
    loginHelp->show();
    loginHelp->raise();
    loginHelp->activateWindow();
}

void LoginForm::slotHelpAbout()
{
    AboutDialog about(this, aboutPixmap, programVersionText());
    about.exec();
}

void LoginForm::slotHelpError(const QString &text)
{
    if (text.isEmpty())
        return;
    MesgForm m(this);
    m.setWindowTitle(QStringLiteral("Ostrella") + tr(" - Error"));
    m.setMesg(text, true);
    m.setIcon(QMessageBox::Critical);
    m.setMinimumSize(m.sizeHint());
    m.exec();
}

void LoginForm::slotHelpOpenHomePage()
{
    // Only sets the flag and passes on to slotHelpContents, whose body here is empty.
    helpHomePage = true;
    slotHelpContents();
}

void LoginForm::slotResetPassword()
{
    const QString server = serverBox->currentText().trimmed();
    const QString login = nameVal->text().trimmed();
    if (server.isEmpty() || login.isEmpty()) {
        slotHelpError(tr("Vessaro Server and Login Name must be provided."));
        return;
    }
    // slotPwdResetState disables the menu entry for this name as well; both places compare the
    // trimmed text and must agree.
    if (login == QLatin1String("vessaro")) {
        slotHelpError(tr("Password for user 'vessaro' cannot be reset using this option."));
        return;
    }
    // This ends a sign-in that is still authorizing and gives its controls back. The request form
    // gets the new connection, so the server has to be set on it first.
    makeConnection();
    db->setServer(this, server);
    RequestForm form(QApplication::activeWindow());
    form.setServer(db, login);
    if (form.exec() == QDialog::Accepted) {
        MesgForm m(this);
        m.setWindowTitle(QStringLiteral("Ostrella") + tr(" - Password Request"));
        m.setMesg(tr("A temporary password has been e-mailed to you!"), true);
        m.setIcon(QMessageBox::Information);
        m.setMinimumSize(m.sizeHint());
        m.exec();
    }
}

void LoginForm::slotPwdResetState()
{
    if (resetAction)
        resetAction->setEnabled(nameVal->text().trimmed() != QLatin1String("vessaro"));
}

// ---- hooks: nothing is kept here ------------------------------------------------

bool LoginForm::isHelpVisible()
{
    return false;
}
void LoginForm::slotHelpContents() { }
void LoginForm::slotHelpOpenChapter(const QString &) { }
void LoginForm::loadStudy() { }
void LoginForm::saveStudyNum(const QString &, const QString &, uint) { }
uint LoginForm::getStudyNum(const QString &, const QString &)
{
    // 0 stands for no remembered study, so fillStudyList selects the first row.
    return 0;
}
QStringList LoginForm::getLoginList(const QString &)
{
    // With an empty list isRegisteredLogin is false for every name, and in the web client
    // slotLogin then stops before connecting.
    return QStringList();
}
QString LoginForm::getMailTo(const QString &, const QString &)
{
    return QString();
}
void LoginForm::addUsageLog(const QString &, const QString &) { }
QString LoginForm::readServerHistoryDB()
{
    // An empty text sends readServerHistory on to getKeyValue.
    return QString();
}
QString LoginForm::readProxyHistoryDB()
{
    // An empty text makes loadProxyPref start without a proxy.
    return QString();
}
void LoginForm::saveServerHistoryDB(const QString &) { }
void LoginForm::saveProxyHistoryDB(const QString &) { }
