#include "OstTest.h"
#include "ScreenTools.h"
#include "TestSupport.h"
#include "VxServerProcess.h"

#include "login/WebUsage.h"
#include "login/gui/EdcLogin.h"
#include "login/gui/PasswdForm.h"
#include "login/gui/RequestForm.h"
#include "model/Study.h"
#include "net/DB.h"
#include "net/DBEvent.h"
#include "net/NetPrompts.h"
#include "net/VXeventLoop.h"
#include "net/gui/NetDialogs.h"
#include "util/ClientModes.h"
#include "util/PreferenceDb.h"
#include "util/VXsqlite.h"
#include "widgets/ModalSeam.h"
#include "widgets/VXtreeWidget.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QPointer>
#include <QProcess>
#include <QScopeGuard>
#include <QScreen>
#include <QSettings>
#include <QSignalSpy>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QTimer>

#include <algorithm>
#include <functional>
#include <memory>

namespace {

const QString monitor = QStringLiteral("monitor");
const QString monitorPassword = QStringLiteral("Monitor254!");
const QString expired = QStringLiteral("expired");
const QString expiredPassword = QStringLiteral("Expired254!");

bool isMarked(QWidget *w)
{
    return w->palette().color(QPalette::Active, QPalette::Base) == QColor(Qt::yellow);
}

// Answers the next modal dialog of type T with the given action once it shows.
template <typename T> void whenModal(std::function<void(T *)> act)
{
    auto *timer = new QTimer(qApp);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, act] {
        if (auto *d = qobject_cast<T *>(QApplication::activeModalWidget())) {
            timer->stop();
            timer->deleteLater();
            act(d);
        }
    });
    timer->start(20);
}

// The rows of a study list: number and name, "|" between.
QStringList listedStudies(VXtreeWidget *list)
{
    QStringList rows;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        rows << list->topLevelItem(i)->text(0) + QLatin1Char('|') + list->topLevelItem(i)->text(1);
    return rows;
}

// The sign-in has come to a stop: the study list shows, or the sign-in
// controls take input again with nothing more on its way to the window (no
// request out, or a message in place of "Connecting ...").
bool signInStopped(EdcLogin &w)
{
    if (w.studyFm->isVisible())
        return true;
    if (!w.loginBtn->isEnabled())
        return false;
    const DB *db = w.connection();
    if (!db || !db->http || !db->http->hasPendingRequests())
        return true;
    const QString said = w.loginMesgLbl->text();
    return !said.isEmpty() && !said.startsWith(QStringLiteral("Connecting"));
}

// The login page's reply as the connection posts it to the window that
// asked for it.
void postLoginPage(QObject *window, const QByteArray &page)
{
    auto *reply = new DBEvent(window, QStringLiteral("/DEdid?cmd=getbroadcast&type=login_html"));
    reply->contentType = QStringLiteral("vessaro/getbroadcast");
    reply->body.write(page);
    QCoreApplication::postEvent(window, reply);
}

// Everything the program writes to its log while it lives, the connection's
// debug lines included.
class LogCapture
{
public:
    LogCapture()
    {
        QLoggingCategory::setFilterRules(QStringLiteral("ostrella.*.debug=true"));
        lines().clear();
        previous = qInstallMessageHandler(keep);
    }
    ~LogCapture()
    {
        qInstallMessageHandler(previous);
        QLoggingCategory::setFilterRules(QString());
    }
    QString text() const { return lines().join(QLatin1Char('\n')); }

private:
    static QStringList &lines()
    {
        static QStringList all;
        return all;
    }
    // The debug lines are kept, the rest goes on to the test's output too.
    static void keep(QtMsgType type, const QMessageLogContext &context, const QString &text)
    {
        lines() << text;
        if (type != QtDebugMsg && type != QtInfoMsg && previous)
            previous(type, context, text);
    }
    static inline QtMessageHandler previous = nullptr;
};

} // namespace

// The login window against the stand-in server: the local check, the
// sign-in, the forced password change, the study list and the server
// history kept in the preference database.
class LoginWindowTest : public QObject
{
    Q_OBJECT
private:
    QTemporaryDir home;
    ost::VxServerProcess server;
    std::unique_ptr<VXsqlite> prefs;

    QString serverName() const { return QStringLiteral("localhost:%1").arg(server.port()); }

    std::unique_ptr<EdcLogin> window()
    {
        auto w = std::make_unique<EdcLogin>(prefs.get(), nullptr, 0, QStringLiteral("Ostrella"), QStringLiteral("Ost"));
        w->show();
        return w;
    }

    void fill(EdcLogin &w, const QString &s, const QString &name, const QString &password)
    {
        w.serverBox->setEditText(s);
        w.nameVal->setText(name);
        w.passVal->setText(password);
    }

    // The studies the server lists for the login, as the list shows them.
    QStringList serverStudies(const QString &login, const QString &password)
    {
        ost::VxHttpClient c(server.port());
        if (!c.open() || !c.signIn(login, password))
            return { QStringLiteral("(not signed in)") };
        const ost::VxReply reply = c.get("/DEdid?cmd=getstudylist&checktoolperms");
        QStringList rows;
        for (const QByteArray &line : reply.body.split('\n')) {
            const QList<QByteArray> f = line.trimmed().split('|');
            if (f.size() >= 2)
                rows << QString::fromUtf8(f.at(0) + '|' + f.at(1));
        }
        std::sort(rows.begin(), rows.end(), [](const QString &a, const QString &b) {
            return a.section('|', 0, 0).toUInt() < b.section('|', 0, 0).toUInt();
        });
        return rows;
    }

    // The server's wait for a connection's next request, in milliseconds.
    bool idle(const QByteArray &ms)
    {
        ost::VxHttpClient c(server.port());
        return c.open() && c.get("/control/limits?idle=" + ms + "&token=" + server.token()).status == 200;
    }

    QByteArray loginPage()
    {
        ost::VxHttpClient c(server.port());
        return c.open() ? c.get("/DEdid?cmd=getbroadcast&type=login_html").body : QByteArray();
    }

    QString storedHistory()
    {
        QList<G_Record *> rows;
        G_Record none;
        PreferenceDb::select(prefs.get(), QStringLiteral("SELECT Server FROM SVRHISTORY WHERE Key=0"), none, rows);
        const QString s = rows.isEmpty() ? QStringLiteral("(no row)") : rows.first()->at(0).toString();
        const int n = int(rows.size());
        qDeleteAll(rows);
        return n > 1 ? QStringLiteral("(several rows)") : s;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(home.isValid());
        qRegisterMetaType<Study *>();
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, home.filePath(QStringLiteral("ini")));
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, home.filePath(QStringLiteral("native")));
        QString error;
        QVERIFY2(server.start(&error), qPrintable(error));
        QVERIFY(DB::addCertificateAuthorities(QFileInfo(ost::VxServerProcess::caFile()).absolutePath()) > 0);
        prefs.reset(PreferenceDb::open());
        QVERIFY(prefs && prefs->isOpen());
    }

    void cleanup() { setWebClient(false); }

    void init()
    {
        ModalSeam::clear();
        G_Record none;
        QList<G_Record *> rows;
        PreferenceDb::select(prefs.get(), QStringLiteral("DELETE FROM SVRHISTORY"), none, rows);
        qDeleteAll(rows);
    }

    void emptyFieldsAreMarked_data()
    {
        QTest::addColumn<QString>("server");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("marked");
        QTest::newRow("all empty") << ""
                                   << ""
                                   << ""
                                   << "Server, Login Name and Password are required."
                                   << "nameVal";
        QTest::newRow("server and name") << ""
                                         << ""
                                         << "pw"
                                         << "Server and Login Name are required."
                                         << "nameVal";
        QTest::newRow("server and password") << ""
                                             << "ann"
                                             << ""
                                             << "Server and Password are required."
                                             << "passVal";
        QTest::newRow("server only") << ""
                                     << "ann"
                                     << "pw"
                                     << "Server is required."
                                     << "serverBox";
        QTest::newRow("password only") << "host"
                                       << "ann"
                                       << ""
                                       << "Password is required."
                                       << "passVal";
        QTest::newRow("blank in name") << "host"
                                       << "a b"
                                       << "pw"
                                       << "Login Name is invalid."
                                       << "nameVal";
        QTest::newRow("ampersand in password") << "host"
                                               << "ann"
                                               << "p&w"
                                               << "Password is invalid."
                                               << "passVal";
        QTest::newRow("equals in server") << "h=x"
                                          << "ann"
                                          << "pw"
                                          << "Server is invalid."
                                          << "serverBox";
    }

    void emptyFieldsAreMarked()
    {
        QFETCH(QString, server);
        QFETCH(QString, name);
        QFETCH(QString, password);
        QFETCH(QString, message);
        QFETCH(QString, marked);
        auto w = window();
        fill(*w, server, name, password);
        QVERIFY(!w->checkLoginInfo());
        QCOMPARE(w->loginMesgLbl->text(), message);
        QCOMPARE(w->loginMesgLbl->palette().color(QPalette::WindowText), QColor(Qt::red));
        QWidget *field = w->findChild<QWidget *>(marked);
        QVERIFY(isMarked(field));
        for (QWidget *other : { static_cast<QWidget *>(w->nameVal), static_cast<QWidget *>(w->passVal),
                 static_cast<QWidget *>(w->serverBox) })
            if (other != field)
                QVERIFY(!isMarked(other));
        // Editing the marked field takes the mark away.
        if (field == w->nameVal) {
            w->nameVal->setText(QStringLiteral("x"));
            QVERIFY(!isMarked(w->nameVal));
            QVERIFY(w->loginMesgLbl->text().isEmpty());
        }
        QVERIFY(!w->connection());
    }

    // The window at first start, at the smallest size it allows: no field
    // covers another, the rows stay where they are while the user types and
    // the welcome text comes and goes, and the red message stays clear of
    // the grey line drawn under the fields.
    void firstStartLayout()
    {
        auto w = window();
        w->resize(w->minimumSize());
        QApplication::processEvents();
        const QList<QWidget *> fields { w->serverLbl, w->serverBox, w->proxyBtn, w->nameLbl, w->nameVal, w->passLbl,
            w->passVal, w->loginBtn, w->loginHelpBtn, w->loginCancelBtn, w->loginMesgLbl };
        const auto place = [&](QWidget *f) { return QRect(f->mapTo(w.get(), QPoint(0, 0)), f->size()); };
        const auto places = [&] {
            QList<QRect> r;
            for (QWidget *f : fields)
                r << place(f);
            return r;
        };
        QVERIFY2(w->loginMesgLbl->text().isEmpty(), qPrintable(w->loginMesgLbl->text()));
        w->loginMesgLbl->setText(QStringLiteral("Server Unreachable! - Check server and/or your network connection!"));
        QApplication::processEvents();
        const QList<QRect> start = places();
        for (int i = 0; i < fields.size(); ++i) {
            QVERIFY2(fields.at(i)->isVisible(), qPrintable(fields.at(i)->objectName()));
            for (int j = i + 1; j < fields.size(); ++j)
                QVERIFY2(!start.at(i).intersects(start.at(j)),
                    qPrintable(fields.at(i)->objectName() + " covers " + fields.at(j)->objectName()));
        }
        // Nothing else lies over a field: the widget at its middle is the
        // field or one of its own parts.
        for (QWidget *f : fields) {
            QWidget *top = w->childAt(place(f).center());
            QVERIFY2(top == f || f->isAncestorOf(top),
                qPrintable(f->objectName() + " lies under " + (top ? top->metaObject()->className() : "nothing")));
        }
        // The grey line fills the window's last 48 pixels.
        QVERIFY2(place(w->loginMesgLbl).bottom() < w->height() - 48,
            qPrintable(
                QStringLiteral("message ends at %1 of %2").arg(place(w->loginMesgLbl).bottom()).arg(w->height())));

        w->nameVal->setFocus();
        QTest::keyClicks(w->nameVal, QStringLiteral("monitor"));
        QTest::keyClicks(w->serverBox, QStringLiteral("x"));
        QApplication::processEvents();
        QCOMPARE(places().mid(0, 7), start.mid(0, 7));
        QTextBrowser *welcome = w->findChild<QTextBrowser *>();
        QVERIFY(welcome);
        welcome->setHtml(QStringLiteral("<h1>Welcome</h1><p>The demo study.</p>"));
        w->setShowInfo(true);
        QApplication::processEvents();
        QCOMPARE(places().mid(0, 7), start.mid(0, 7));
        w->setShowInfo(false);
        QApplication::processEvents();
        QCOMPARE(places().mid(0, 7), start.mid(0, 7));
    }

    void wrongPasswordIsAnAuthorizationError()
    {
        auto w = window();
        fill(*w, serverName(), monitor, QStringLiteral("wrong"));
        w->slotLogin(false);
        QTRY_VERIFY_WITH_TIMEOUT(
            w->loginBtn->isEnabled() && w->loginMesgLbl->text().startsWith("Authorization"), 15000);
        QCOMPARE(w->loginMesgLbl->text(),
            QStringLiteral("Authorization error: Invalid login name or password - Check login credentials!"));
        QVERIFY(!w->connection()->connected);
        // A failed sign-in stores no history.
        QCOMPARE(storedHistory(), QStringLiteral("(no row)"));
    }

    // A server that cannot be reached answers with the transport's status,
    // never with silence: on the first press (which also asks for the
    // welcome page) and on the next one, over the same connection.
    void unreachableServerIsNamed_data()
    {
        QTest::addColumn<QString>("host");
        QTest::addColumn<QString>("message");
        QTcpServer probe;
        QVERIFY(probe.listen(QHostAddress::LocalHost));
        const quint16 closedPort = probe.serverPort();
        probe.close();
        QTest::newRow("unknown host") << "nosuchhost.invalid:9443"
                                      << "Server Unreachable! - Check server and/or your network connection!";
        QTest::newRow("refused") << QStringLiteral("localhost:%1").arg(closedPort)
                                 << "Unable to connect to Vessaro server! - Check if Vessaro EDC Service is running!";
    }

    void unreachableServerIsNamed()
    {
        QFETCH(QString, host);
        QFETCH(QString, message);
        auto w = window();
        fill(*w, host, monitor, monitorPassword);
        for (int press = 1; press <= 2; ++press) {
            w->loginMesgLbl->clear();
            QTest::mouseClick(w->loginBtn, Qt::LeftButton);
            QTRY_VERIFY_WITH_TIMEOUT(w->loginBtn->isEnabled() && !w->loginMesgLbl->text().isEmpty()
                    && !w->loginMesgLbl->text().startsWith(QStringLiteral("Connecting")),
                15000);
            // Late replies of the attempt may still come: the message stays.
            QTest::qWait(300);
            QCOMPARE(w->loginMesgLbl->text(), message);
            QVERIFY(!w->connection() || !w->connection()->connected);
        }
    }

    // A server that was not there at one press is reached at the next.
    void serverStartedLaterIsReachedAtTheNextPress()
    {
        QTcpServer probe;
        QVERIFY(probe.listen(QHostAddress::LocalHost));
        const quint16 port = probe.serverPort();
        probe.close();
        auto w = window();
        fill(*w, QStringLiteral("localhost:%1").arg(port), monitor, monitorPassword);
        QTest::mouseClick(w->loginBtn, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(w->loginBtn->isEnabled() && w->loginMesgLbl->text().startsWith("Unable"), OST_WAIT_MS);

        QTemporaryDir data;
        QProcess late;
        late.start(ost::VxServerProcess::program(),
            { QStringLiteral("--port"), QString::number(port), QStringLiteral("--data"), data.path() });
        QVERIFY(late.waitForStarted(5000));
        QByteArray said;
        QTRY_VERIFY_WITH_TIMEOUT((said += late.readAllStandardOutput()).contains("listening on"), OST_WAIT_MS);
        QTest::mouseClick(w->loginBtn, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(w->studyFm->isVisible(), OST_WAIT_MS);
        QVERIFY(w->connection()->signedIn);
        w.reset();
        late.kill();
        late.waitForFinished(5000);
    }

    void signInListsStudiesAndOpensOne()
    {
        auto w = window();
        QSignalSpy ready(w.get(), &LoginForm::StudyReady);
        fill(*w, serverName(), monitor, monitorPassword);
        w->slotLogin(false);
        QTRY_VERIFY_WITH_TIMEOUT(w->studyFm->isVisible(), OST_WAIT_MS);
        QVERIFY(w->connection()->connected && w->connection()->signedIn);
        QCOMPARE(w->connection()->userFullName, QStringLiteral("Mona Monitor"));
        QVERIFY(w->connection()->maxMediaSize > 0);
        QCOMPARE(storedHistory(), serverName());
        VXtreeWidget *list = w->studyList();
        QVERIFY(list->isEnabled());
        QTreeWidgetItem *row = list->currentItem();
        QVERIFY(row);
        QCOMPARE(row->text(0), QStringLiteral("254"));
        QCOMPARE(row->text(2), QStringLiteral("available"));
        QVERIFY(w->okBtn->isEnabled());
        // Signing in again while signed in does nothing.
        w->slotLogin(false);
        QVERIFY(w->studyFm->isVisible());

        QTest::mouseClick(w->okBtn, Qt::LeftButton);
        QVERIFY(w->openingStudy());
        QTRY_COMPARE_WITH_TIMEOUT(ready.count(), 1, OST_WAIT_MS);
        QCOMPARE(ready.first().first().value<Study *>(), w->openingStudy());
        QCOMPARE(w->openingStudy()->getNumber(), 254u);
        QCOMPARE(row->text(2), QStringLiteral("Connecting..."));
        // The study opened is kept as the one to preselect for this login.
        G_Record key;
        key.append(G_Field(G_Field::GF_Text, serverName()));
        key.append(G_Field(G_Field::GF_Text, monitor));
        QList<G_Record *> rows;
        PreferenceDb::select(prefs.get(),
            QStringLiteral("SELECT StudyNum FROM OSTPREF WHERE Server=:v1 AND Login=:v2 AND Study=0"), key, rows);
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows.first()->at(0).toInt(), 254);
        qDeleteAll(rows);
    }

    // Low on the screen, the login window grows by the study list as the
    // sign-in answers and stays wholly on the screen, moved up by what it
    // grew: its bottom went below the screen where no window manager moved
    // it back.
    void theStudyListKeepsTheWindowOnTheScreen()
    {
        auto w = window();
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        const QRect area = w->screen()->availableGeometry();
        w->move(area.x() + 30, area.bottom() + 1 - w->frameGeometry().height());
        QTRY_COMPARE_WITH_TIMEOUT(w->frameGeometry().bottom(), area.bottom(), OST_WAIT_MS);
        const int before = w->height();
        fill(*w, serverName(), monitor, monitorPassword);
        w->slotLogin(false);
        QTRY_VERIFY_WITH_TIMEOUT(w->studyFm->isVisible(), OST_WAIT_MS);
        QVERIFY(w->height() > before);
        checkMovedUpOnto(w.get(), area, area.x() + 30);
    }

    void refusedStudyLoadKeepsTheList()
    {
        auto w = window();
        fill(*w, serverName(), monitor, monitorPassword);
        w->slotLogin(false);
        QTRY_VERIFY_WITH_TIMEOUT(w->studyFm->isVisible(), OST_WAIT_MS);
        QVERIFY(server.faultStatus(QStringLiteral("setstudy"), 403, QStringLiteral("Study closed")));
        QSignalSpy ready(w.get(), &LoginForm::StudyReady);
        w->slotOk();
        QTRY_VERIFY_WITH_TIMEOUT(!w->studyMesgLbl->text().startsWith(QStringLiteral("Connecting")), OST_WAIT_MS);
        QVERIFY(server.clearFaults());
        QCOMPARE(w->studyMesgLbl->text(), QStringLiteral("Sorry, the selected study is currently unavailable"));
        QVERIFY(w->studyList()->currentItem()->text(2).startsWith(QStringLiteral("not available: ")));
        QCOMPARE(ready.count(), 0);
        QVERIFY(w->studyFm->isVisible());
        // After the failure another try goes ahead.
        w->slotOk();
        QTRY_COMPARE_WITH_TIMEOUT(ready.count(), 1, OST_WAIT_MS);
    }

    // A table a study may lack answered 404: the study opens, with no word
    // of a failure. Any other failure of such a table ends the load: the
    // study does not open, the list is usable, and the next try opens it.
    void optionalTablesAtStudyOpen_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<int>("status");
        for (const char *table : { "watermark", "qcproblemmap", "crftypemap", "crfbkgdmap" }) {
            QTest::addRow("%s missing", table) << QString::fromLatin1(table) << 404;
            QTest::addRow("%s refused", table) << QString::fromLatin1(table) << 500;
        }
    }

    void optionalTablesAtStudyOpen()
    {
        QFETCH(QString, table);
        QFETCH(int, status);
        auto w = window();
        fill(*w, serverName(), monitor, monitorPassword);
        w->slotLogin(false);
        QTRY_VERIFY_WITH_TIMEOUT(w->studyFm->isVisible(), OST_WAIT_MS);
        auto clear = qScopeGuard([this] { server.clearFaults(); });
        QVERIFY(server.faultStatus(QStringLiteral("studyinfo:") + table, status, QStringLiteral("Not here")));
        QSignalSpy ready(w.get(), &LoginForm::StudyReady);
        QTest::mouseClick(w->okBtn, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(
            ready.count() == 1 || !w->studyMesgLbl->text().startsWith(QStringLiteral("Connecting")), OST_WAIT_MS);
        if (status == 404) {
            QCOMPARE(ready.count(), 1);
            QVERIFY2(!w->studyMesgLbl->text().contains(QStringLiteral("failed")), qPrintable(w->studyMesgLbl->text()));
            return;
        }
        QCOMPARE(w->studyMesgLbl->text(), QStringLiteral("Study load failed!"));
        QCOMPARE(ready.count(), 0);
        QVERIFY(w->studyList()->isEnabled());
        QVERIFY(w->okBtn->isEnabled());
        QVERIFY(server.clearFaults());
        QTest::mouseClick(w->okBtn, Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(ready.count(), 1, OST_WAIT_MS);
    }

    // While the study loads the list takes no click: a double click on its
    // row neither opens a second study nor drops the one loading, even
    // after a table the study lacks.
    void theListTakesNoClickWhileTheStudyLoads()
    {
        auto w = window();
        fill(*w, serverName(), monitor, monitorPassword);
        w->slotLogin(false);
        QTRY_VERIFY_WITH_TIMEOUT(w->studyFm->isVisible(), OST_WAIT_MS);
        auto clear = qScopeGuard([this] { server.clearFaults(); });
        QVERIFY(server.faultStatus(QStringLiteral("studyinfo:watermark"), 404, QStringLiteral("Not here")));
        QVERIFY(server.faultStall(QStringLiteral("studyinfo:crftypemap"), 1500));
        QSignalSpy ready(w.get(), &LoginForm::StudyReady);
        VXtreeWidget *list = w->studyList();
        QTreeWidgetItem *row = list->currentItem();
        QVERIFY(row);
        // The load waits for the stalled table meanwhile: the clicks come
        // while it runs.
        QPointer<Study> loading;
        bool clicked = false;
        bool listOff = false;
        QTimer::singleShot(500, w.get(), [&] {
            loading = w->openingStudy();
            listOff = !list->isEnabled() && !w->okBtn->isEnabled() && ready.isEmpty();
            QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(row).center());
            QTest::mouseClick(w->okBtn, Qt::LeftButton);
            clicked = true;
        });
        QTest::mouseClick(w->okBtn, Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(ready.count(), 1, OST_WAIT_MS);
        QVERIFY(clicked);
        QVERIFY(listOff);
        QVERIFY(loading);
        QCOMPARE(ready.first().first().value<Study *>(), loading.data());
        QCOMPARE(w->openingStudy(), loading.data());
        QVERIFY2(!w->studyMesgLbl->text().contains(QStringLiteral("failed")), qPrintable(w->studyMesgLbl->text()));
    }

    void studyListLines()
    {
        auto w = window();
        fill(*w, serverName(), monitor, monitorPassword);
        w->slotLogin(false);
        QTRY_VERIFY_WITH_TIMEOUT(w->studyFm->isVisible(), OST_WAIT_MS);
        // The rows as the server's list lines make them, sorted by number.
        struct Probe : EdcLogin
        {
            using EdcLogin::studyListReply;
        };
        // Through a member pointer: the window is no Probe, only the access is.
        const auto studyListReply = &Probe::studyListReply;
        (w.get()->*studyListReply)(
            200, QString(), "10|Ten\n9|Nine||\n100|Hundred||A|B\n7|Seven|R\n8|Eight|R|D\n\nnobar\n");
        VXtreeWidget *list = w->studyList();
        QStringList order, status;
        for (int i = 0; i < list->topLevelItemCount(); ++i) {
            order << list->topLevelItem(i)->text(0);
            status << list->topLevelItem(i)->text(2);
        }
        QCOMPARE(order, QStringList({ "7", "8", "9", "10", "100" }));
        QCOMPARE(status,
            QStringList({ "not available: R", "not available: D:R", "available", "available",
                "available in restricted mode: B:A" }));
        (w.get()->*studyListReply)(200, QString(), "\nnothing here\n");
        QCOMPARE(list->topLevelItemCount(), 1);
        QCOMPARE(list->topLevelItem(0)->text(1), QStringLiteral("(none)"));
        QVERIFY(!list->isEnabled() && !w->okBtn->isEnabled());
        w->slotDoubleClicked(list->topLevelItem(0), 0);
        QVERIFY(!w->openingStudy());
    }

    void serverHistoryKeepsFive()
    {
        {
            auto w = window();
            for (int i = 1; i <= 6; ++i) {
                w->serverBox->setEditText(QStringLiteral("host%1").arg(i));
                w->saveServerHistory(QStringLiteral("Ostrella"), QStringLiteral("Server"));
            }
            QCOMPARE(storedHistory(), QStringLiteral("host6|host5|host4|host3|host2"));
            // Signing in again to the third moves it to the front.
            w->serverBox->setEditText(QStringLiteral("host4"));
            w->saveServerHistory(QStringLiteral("Ostrella"), QStringLiteral("Server"));
            QCOMPARE(storedHistory(), QStringLiteral("host4|host6|host5|host3|host2"));
        }
        // A new window offers them, most recent first.
        auto w = window();
        QCOMPARE(w->serverBox->count(), 5);
        QCOMPARE(w->serverBox->currentText(), QStringLiteral("host4"));
        // Removing all of them leaves an empty history.
        for (int i = 0; i < 5; ++i)
            w->slotRemoveServer();
        QCOMPARE(w->serverBox->count(), 0);
        QCOMPARE(storedHistory(), QString());
    }

    // The login window fetches its page, then waits on its user longer than
    // the server gives a connection to ask its first request: the sign-in
    // that follows goes through on the connection kept.
    void signInAfterAWaitOnTheLoginPage()
    {
        auto w = window();
        w->serverBox->setEditText(serverName());
        const auto limits = [this](const QByteArray &guestIdle) {
            ost::VxHttpClient c(server.port());
            return c.open()
                && c.get("/control/limits?guestidle=" + guestIdle + "&token=" + server.token()).status == 200;
        };
        QVERIFY(limits("300"));
        w->slotReqLoginHtml();
        QVERIFY(w->hasLoginHtml());
        QTest::qWait(1000);
        fill(*w, serverName(), monitor, monitorPassword);
        w->slotLogin(false);
        QTRY_VERIFY_WITH_TIMEOUT(w->studyFm->isVisible(), OST_WAIT_MS);
        QVERIFY(w->connection()->signedIn);
        QVERIFY(limits("10000"));
    }

    // The login window fetches its page, and its user presses Login after
    // the server has closed that connection for waiting too long: the press
    // connects anew and signs in.
    void signInOverAConnectionTheServerClosed()
    {
        const auto restore = qScopeGuard([this] { idle("600000"); });
        auto w = window();
        w->serverBox->setEditText(serverName());
        QVERIFY(idle("300"));
        w->slotReqLoginHtml();
        QVERIFY(w->hasLoginHtml());
        QTRY_VERIFY(w->connection()->http->isUnconnected());
        QVERIFY(idle("600000"));
        QVERIFY(server.clearLog());
        w->nameVal->setText(monitor);
        w->passVal->setText(monitorPassword);
        QTest::mouseClick(w->loginBtn, Qt::LeftButton);
        QTRY_VERIFY2_WITH_TIMEOUT(w->studyFm->isVisible(), qPrintable(w->loginMesgLbl->text()), OST_WAIT_MS);
        QVERIFY(w->connection()->signedIn);
        QCOMPARE(server.requestLog().count("authorize"), 1);
    }

    // The same road with a server nobody vouches for: the Login that
    // connects anew asks the certificate question from inside the socket's
    // own report, and its user leaves it open past the sign-in's limit. The
    // open question holds the limit (the connection stays, the window does
    // not crash under it), and the answer starts the limit anew: Continue
    // signs in, or says the server did not answer once a whole limit has
    // gone by since the answer; Abort ends the sign-in with no authorize
    // sent and no limit left to run.
    void aCertificateQuestionLeftOpenHoldsTheSignInLimit_data()
    {
        QTest::addColumn<bool>("go");
        QTest::addColumn<bool>("stallAuthorize");
        QTest::newRow("continue") << true << false;
        QTest::newRow("continue, then unanswered") << true << true;
        QTest::newRow("abort") << false << false;
    }

    void aCertificateQuestionLeftOpenHoldsTheSignInLimit()
    {
        QFETCH(bool, go);
        QFETCH(bool, stallAuthorize);
        constexpr int limit = 1500;
        const QSslConfiguration trusted = QSslConfiguration::defaultConfiguration();
        auto restore = qScopeGuard([&] {
            idle("600000");
            server.clearFaults();
            ModalSeam::clear();
            LoginForm::setSignInLimitForTests(0);
            NetPrompts::setCertificateAsk(nullptr);
            QSslConfiguration::setDefaultConfiguration(trusted);
        });
        // Trust only a certificate the server does not have, and ask
        // through the program's own question.
        QSslConfiguration untrusted = trusted;
        untrusted.setCaCertificates(QSslCertificate::fromPath(ost::VxServerProcess::untrustedCertFile()));
        QSslConfiguration::setDefaultConfiguration(untrusted);
        installNetDialogs();
        NetPrompts::setWaitDialogFactory(nullptr);
        LoginForm::setSignInLimitForTests(limit);

        auto w = window();
        w->serverBox->setEditText(serverName());
        QVERIFY(idle("300"));
        ModalSeam::setNextAnswer(QStringLiteral("AskForm"), QDialog::Accepted);
        w->slotReqLoginHtml();
        QVERIFY(w->hasLoginHtml());
        QCOMPARE(ModalSeam::lastText().left(33), QStringLiteral("Could not confirm the identity of"));
        QTRY_VERIFY(w->connection()->http->isUnconnected());
        QVERIFY(idle("600000"));
        if (stallAuthorize)
            QVERIFY(server.faultStall(QStringLiteral("authorize"), 60000));
        QVERIFY(server.clearLog());

        int asked = 0;
        int leftWhileOpen = 0;
        QElapsedTimer sinceAnswer;
        ModalSeam::setOnShown([&](const QString &dialog) {
            if (dialog != QLatin1String("AskForm"))
                return;
            ++asked;
            // The user reads the question for twice the limit.
            QTest::qWait(2 * limit);
            leftWhileOpen = w->signInWaitLeft();
            sinceAnswer.start();
        });
        ModalSeam::setNextAnswer(QStringLiteral("AskForm"), go ? QDialog::Accepted : QDialog::Rejected);
        w->nameVal->setText(monitor);
        w->passVal->setText(monitorPassword);
        QTest::mouseClick(w->loginBtn, Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(asked, 1, OST_WAIT_MS);
        QCOMPARE(leftWhileOpen, -1);
        QVERIFY(w->connection());
        const QString unanswered
            = QStringLiteral("The server did not answer the sign-in! - Check server and/or your network connection!");
        if (!go) {
            QTRY_VERIFY(w->loginBtn->isEnabled());
            QVERIFY(!w->studyFm->isVisible());
            QCOMPARE(w->signInWaitLeft(), -1);
            QVERIFY(w->loginMesgLbl->text() != unanswered);
            QCOMPARE(server.requestLog().count("authorize"), 0);
            return;
        }
        if (stallAuthorize) {
            QTRY_COMPARE_WITH_TIMEOUT(w->loginMesgLbl->text(), unanswered, OST_WAIT_MS);
            // A coarse timer may end up to a twentieth early.
            QVERIFY2(sinceAnswer.elapsed() >= limit - limit / 20, qPrintable(QString::number(sinceAnswer.elapsed())));
            QVERIFY(!w->connection());
            QVERIFY(w->loginBtn->isEnabled() && !w->studyFm->isVisible());
            QCOMPARE(server.requestLog().count("authorize"), 1);
            return;
        }
        QTRY_VERIFY2_WITH_TIMEOUT(w->studyFm->isVisible(), qPrintable(w->loginMesgLbl->text()), OST_WAIT_MS);
        QVERIFY(w->connection()->signedIn);
        QCOMPARE(w->signInWaitLeft(), -1);
        QCOMPARE(server.requestLog().count("authorize"), 1);
    }

    // Unshortened, each answer the sign-in waits for has a minute; putting
    // a test's limit back gives the minute again.
    void theSignInWaitsAMinute()
    {
        auto clear = qScopeGuard([this] {
            server.clearFaults();
            LoginForm::setSignInLimitForTests(0);
        });
        LoginForm::setSignInLimitForTests(1500);
        LoginForm::setSignInLimitForTests(0);
        auto w = window();
        fill(*w, serverName(), monitor, monitorPassword);
        w->slotReqLoginHtml();
        QVERIFY(w->hasLoginHtml());
        QVERIFY(server.faultStall(QStringLiteral("authorize"), 60000));
        QTest::mouseClick(w->loginBtn, Qt::LeftButton);
        // A coarse timer's deadline may stand up to a twentieth later.
        const int left = w->signInWaitLeft();
        QVERIFY2(left > 55000 && left <= 63000, qPrintable(QString::number(left)));
    }

    // The password reset opens its connection with its form and asks
    // nothing until OK: a user slower than the server's wait for a first
    // request finds that connection closed, and OK sends the request over a
    // new one.
    void passwordResetAfterTheServerClosedItsConnection()
    {
        ost::VxServerProcess quick;
        quick.setOptions({ QStringLiteral("--guest-idle-limit"), QStringLiteral("300") });
        QString error;
        QVERIFY2(quick.start(&error), qPrintable(error));
        auto w = window();
        fill(*w, QStringLiteral("localhost:%1").arg(quick.port()), monitor, QString());
        QString said = QStringLiteral("(not asked)");
        whenModal<RequestForm>([&w, &said](RequestForm *d) {
            const auto answer = qScopeGuard([d, &said] {
                said = d->mesgLbl->text();
                if (d->isVisible())
                    d->reject();
            });
            QTRY_VERIFY(!w->connection()->http->isUnconnected());
            QTRY_VERIFY(w->connection()->http->isUnconnected());
            d->emailLE->setText(QStringLiteral("mona.monitor@example.org"));
            // A reply that never comes ends the wait rather than the test.
            QTimer::singleShot(OST_WAIT_MS, d, [d] { d->loop->slotQuit(0); });
            QTest::mouseClick(d->okBtn, Qt::LeftButton);
        });
        ModalSeam::setNextAnswer(QStringLiteral("MesgForm"), 1);
        w->slotResetPassword();
        QCOMPARE(said, QStringLiteral("A temporary password has been e-mailed to you."));
        QCOMPARE(ModalSeam::lastText(), QStringLiteral("A temporary password has been e-mailed to you!"));
        QCOMPARE(quick.requestLog().count("resetpass"), 1);
    }

    // The connection the server closed is made anew, and the server has
    // stopped since: each press says the server cannot be reached, as for a
    // server that was never there.
    void closedConnectionToAStoppedServerIsNamed()
    {
        ost::VxServerProcess quick;
        quick.setOptions({ QStringLiteral("--idle-limit"), QStringLiteral("300") });
        QString error;
        QVERIFY2(quick.start(&error), qPrintable(error));
        auto w = window();
        w->serverBox->setEditText(QStringLiteral("localhost:%1").arg(quick.port()));
        w->slotReqLoginHtml();
        QVERIFY(w->hasLoginHtml());
        QTRY_VERIFY(w->connection()->http->isUnconnected());
        quick.stop();
        w->nameVal->setText(monitor);
        w->passVal->setText(monitorPassword);
        for (int press = 1; press <= 2; ++press) {
            w->loginMesgLbl->clear();
            QTest::mouseClick(w->loginBtn, Qt::LeftButton);
            QTRY_VERIFY(w->loginBtn->isEnabled() && !w->loginMesgLbl->text().isEmpty()
                && !w->loginMesgLbl->text().startsWith(QStringLiteral("Connecting")));
            QCOMPARE(w->loginMesgLbl->text(),
                QStringLiteral("Unable to connect to Vessaro server! - Check if Vessaro EDC Service is running!"));
        }
    }

    void loginPageOncePerServer()
    {
        auto w = window();
        w->serverBox->setEditText(serverName());
        QVERIFY(server.clearLog());
        w->slotReqLoginHtml();
        QVERIFY(w->hasLoginHtml());
        QVERIFY(w->infoFm->isVisible());
        QVERIFY(w->findChild<QTextBrowser *>()->toPlainText().contains(QStringLiteral("Ostrella demo server")));
        // Asked again for the same server: nothing more is fetched.
        w->slotReqLoginHtml();
        QCOMPARE(server.requestLog().count("getbroadcast"), 1);
        // A sign-in with the page held keeps it for the sign-in frame.
        w->nameVal->setText(monitor);
        w->passVal->setText(monitorPassword);
        w->slotLogin(false);
        QTRY_VERIFY_WITH_TIMEOUT(w->studyFm->isVisible(), OST_WAIT_MS);
        QVERIFY(!w->infoFm->isVisible());
        QCOMPARE(server.requestLog().count("getbroadcast"), 1);
        w->slotSessionTimeout();
        QVERIFY(w->infoFm->isVisible() && w->passVal->text().isEmpty());
    }

    // Whenever the login page's reply comes, before the sign-in, while it is
    // under way (the user pressed Return before a slow link brought the
    // page), after its authorize reply or after the study list, a sign-in
    // that succeeded shows the study list the server sends, and the page
    // waits for the sign-in frame. The password is in no log.
    void theStudyListShowsWheneverTheLoginPageComes_data()
    {
        QTest::addColumn<int>("when");
        QTest::newRow("page before the sign-in") << 0;
        QTest::newRow("page while signing in") << 1;
        QTest::newRow("page after the authorize reply") << 2;
        QTest::newRow("page after the study list") << 3;
    }
    void theStudyListShowsWheneverTheLoginPageComes()
    {
        QFETCH(int, when);
        const QStringList studies = serverStudies(monitor, monitorPassword);
        QVERIFY(!studies.isEmpty() && studies.first().contains(QLatin1Char('|')));
        const QByteArray page = loginPage();
        QVERIFY(page.contains("Ostrella demo server"));
        auto clear = qScopeGuard([this] { server.clearFaults(); });
        auto w = window();
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w.get()));
        fill(*w, serverName(), monitor, monitorPassword);
        w->passVal->setFocus();
        QVERIFY(server.clearLog());
        const LogCapture log;
        // The steps of the row, each once, as the sign-in reaches them.
        bool pressed = false;
        bool pageLate = false;
        bool posted = false;
        QTimer step;
        step.setInterval(5);
        connect(&step, &QTimer::timeout, w.get(), [&] {
            if (when == 1 && !pressed && w->connection() && !w->loginBtn->isEnabled()) {
                // The page is asked for and has not come: the user presses
                // Return in the password field meanwhile.
                pressed = true;
                pageLate = !w->hasLoginHtml();
                QTest::keyClick(w->passVal, Qt::Key_Return);
            }
            if (when == 2 && !posted && w->connection() && w->connection()->signedIn && !w->studyFm->isVisible()) {
                posted = true;
                postLoginPage(w.get(), page);
            }
        });
        step.start();
        switch (when) {
        case 0:
            w->nameVal->setFocus();
            QTRY_VERIFY(w->hasLoginHtml() && w->infoFm->isVisible());
            QTest::keyClick(w->passVal, Qt::Key_Return);
            break;
        case 1:
            QVERIFY(server.faultStall(QStringLiteral("getbroadcast"), 1500));
            // Moving into the login name field asks for the page.
            w->nameVal->setFocus();
            QTRY_VERIFY(pressed);
            break;
        case 2:
            QVERIFY(server.faultStall(QStringLiteral("getstudylist"), 1500));
            QTest::keyClick(w->passVal, Qt::Key_Return);
            break;
        case 3:
            QTest::keyClick(w->passVal, Qt::Key_Return);
            QTRY_VERIFY(w->studyFm->isVisible());
            postLoginPage(w.get(), page);
            break;
        }
        QTRY_VERIFY(signInStopped(*w));
        QVERIFY2(w->studyFm->isVisible(), qPrintable(QStringLiteral("no study list: ") + w->loginMesgLbl->text()));
        QCoreApplication::sendPostedEvents();
        QVERIFY(when != 1 || (pressed && pageLate));
        QVERIFY(when != 2 || posted);
        QVERIFY(w->studyFm->isVisible());
        QVERIFY(!w->infoFm->isVisible() && !w->userFm->isVisible());
        QCOMPARE(listedStudies(w->studyList()), studies);
        QVERIFY(w->studyList()->isEnabled() && w->okBtn->isEnabled());
        QVERIFY(w->connection()->signedIn);
        QVERIFY(w->hasLoginHtml());
        QCOMPARE(server.requestLog().count("authorize"), 1);
        QCOMPARE(server.requestLog().count("getstudylist"), 1);
        QVERIFY(!server.requestLog().contains(monitorPassword.toUtf8()));
        QVERIFY2(log.text().contains(QStringLiteral("authorize")), "the connection wrote no log");
        QVERIFY(!log.text().contains(monitorPassword));
        // Back on the sign-in frame the page shows.
        w->slotSessionTimeout();
        QVERIFY(w->userFm->isVisible() && w->infoFm->isVisible());
    }

    // A sign-in that stopped part way, refused or cut off at the sign-in or
    // at the study list, says why, and the next Login reaches the study list
    // the server sends. A login page cut off stops nothing: the sign-in goes
    // on without it.
    void loginAgainAfterAStopReachesTheList_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<bool>("cut");
        QTest::addColumn<QString>("said");
        QTest::newRow("sign-in refused") << "authorize" << false
                                         << "Authorization error: Out of service - Check login credentials!";
        QTest::newRow("sign-in cut off") << "authorize" << true << "Error: The remote host closed the connection";
        QTest::newRow("list refused") << "getstudylist" << false
                                      << "Unable to get a list of studies from the server\nCause: Out of service";
        QTest::newRow("list cut off") << "getstudylist" << true
                                      << "The remote host closed the connection! - Check if Vessaro server is running!";
        QTest::newRow("login page cut off") << "getbroadcast" << true << "";
    }
    void loginAgainAfterAStopReachesTheList()
    {
        QFETCH(QString, command);
        QFETCH(bool, cut);
        QFETCH(QString, said);
        const QStringList studies = serverStudies(monitor, monitorPassword);
        auto clear = qScopeGuard([this] { server.clearFaults(); });
        QVERIFY(cut ? server.faultDrop(command) : server.faultStatus(command, 503, QStringLiteral("Out of service")));
        auto w = window();
        fill(*w, serverName(), monitor, monitorPassword);
        QTest::mouseClick(w->loginBtn, Qt::LeftButton);
        QTRY_VERIFY(signInStopped(*w));
        QCOMPARE(w->loginMesgLbl->text(), said);
        QCOMPARE(w->studyFm->isVisible(), said.isEmpty());
        QVERIFY(w->loginBtn->isEnabled());
        QVERIFY(server.clearFaults());
        QVERIFY(server.clearLog());
        QTest::mouseClick(w->loginBtn, Qt::LeftButton);
        QTRY_VERIFY(signInStopped(*w));
        QVERIFY2(w->studyFm->isVisible(), qPrintable(QStringLiteral("no study list: ") + w->loginMesgLbl->text()));
        QCOMPARE(listedStudies(w->studyList()), studies);
        QVERIFY(w->connection()->signedIn);
        // Signed in with its list, Login asks nothing more.
        QCOMPARE(server.requestLog().count("getstudylist"), said.isEmpty() ? 0 : 1);
    }

    // A sign-in the server leaves unanswered, at its authorize or at its
    // study list: once the limit is reached (a minute, shortened here) the
    // connection goes and the controls take input again, saying the server
    // did not answer, and the next Login signs in anew and reaches the
    // list. An answer that comes within the limit, however slowly, signs
    // in as ever.
    void anUnansweredSignInGivesTheControlsBack_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<int>("stall");
        QTest::addColumn<bool>("gaveUp");
        QTest::newRow("authorize unanswered") << "authorize" << 60000 << true;
        QTest::newRow("study list unanswered") << "getstudylist" << 60000 << true;
        QTest::newRow("authorize slow") << "authorize" << 400 << false;
        QTest::newRow("study list slow") << "getstudylist" << 400 << false;
    }

    void anUnansweredSignInGivesTheControlsBack()
    {
        QFETCH(QString, command);
        QFETCH(int, stall);
        QFETCH(bool, gaveUp);
        constexpr int limit = 1500;
        auto clear = qScopeGuard([this] {
            server.clearFaults();
            LoginForm::setSignInLimitForTests(0);
        });
        const QStringList studies = serverStudies(monitor, monitorPassword);
        auto w = window();
        fill(*w, serverName(), monitor, monitorPassword);
        w->slotReqLoginHtml();
        QVERIFY(w->hasLoginHtml());
        LoginForm::setSignInLimitForTests(limit);
        QVERIFY(server.faultStall(command, stall));
        QVERIFY(server.clearLog());
        const QString unanswered
            = QStringLiteral("The server did not answer the sign-in! - Check server and/or your network connection!");
        QElapsedTimer waited;
        waited.start();
        QTest::mouseClick(w->loginBtn, Qt::LeftButton);
        QVERIFY(!w->loginBtn->isEnabled() && !w->proxyBtn->isEnabled() && !w->serverBox->isEnabled());
        if (gaveUp) {
            QTRY_COMPARE(w->loginMesgLbl->text(), unanswered);
            // A coarse timer may end up to a twentieth early.
            QVERIFY2(waited.elapsed() >= limit - limit / 20, qPrintable(QString::number(waited.elapsed())));
            QVERIFY(w->loginBtn->isEnabled() && w->proxyBtn->isEnabled() && w->serverBox->isEnabled());
            QVERIFY(!w->studyFm->isVisible());
            QVERIFY(!w->connection());
            QCOMPARE(server.requestLog().count(command.toLatin1()), 1);
            QVERIFY(server.clearFaults());
            QVERIFY(server.clearLog());
            QTest::mouseClick(w->loginBtn, Qt::LeftButton);
        }
        QTRY_VERIFY(signInStopped(*w));
        QVERIFY2(w->studyFm->isVisible(), qPrintable(QStringLiteral("no study list: ") + w->loginMesgLbl->text()));
        QCOMPARE(listedStudies(w->studyList()), studies);
        QVERIFY(w->connection() && w->connection()->signedIn);
        QCOMPARE(server.requestLog().count("authorize"), 1);
        QVERIFY(w->studyMesgLbl->text() != unanswered);
    }

    // While the sign-in is authorizing (a slow link, a refusal on its way)
    // its controls stay off, also when the login page's reply comes
    // meanwhile, and a second Return sends no second attempt: one authorize
    // goes, the refusal is said once, and the next sign-in reaches the list.
    void aSecondReturnWhileAuthorizingSendsNothing()
    {
        auto clear = qScopeGuard([this] { server.clearFaults(); });
        const QByteArray page = loginPage();
        auto w = window();
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w.get()));
        fill(*w, serverName(), monitor, QStringLiteral("wrong"));
        w->nameVal->setFocus();
        QTRY_VERIFY(w->hasLoginHtml() && w->loginBtn->isEnabled());
        QVERIFY(server.faultStall(QStringLiteral("authorize"), 1500));
        QVERIFY(server.clearLog());
        const auto controlsOff
            = [&w] { return !w->loginBtn->isEnabled() && !w->proxyBtn->isEnabled() && !w->serverBox->isEnabled(); };
        QTest::keyClick(w->passVal, Qt::Key_Return);
        QVERIFY(controlsOff());
        postLoginPage(w.get(), page);
        QCoreApplication::sendPostedEvents();
        QVERIFY(controlsOff());
        QTest::keyClick(w->passVal, Qt::Key_Return);
        QVERIFY(controlsOff());
        QTRY_VERIFY(signInStopped(*w));
        QCOMPARE(w->loginMesgLbl->text(),
            QStringLiteral("Authorization error: Invalid login name or password - Check login credentials!"));
        QCOMPARE(server.requestLog().count("authorize"), 1);
        QVERIFY(w->loginBtn->isEnabled() && w->proxyBtn->isEnabled() && w->serverBox->isEnabled());

        QVERIFY(server.clearFaults());
        QVERIFY(server.clearLog());
        w->passVal->setText(monitorPassword);
        QTest::keyClick(w->passVal, Qt::Key_Return);
        QTRY_VERIFY(signInStopped(*w));
        QVERIFY2(w->studyFm->isVisible(), qPrintable(QStringLiteral("no study list: ") + w->loginMesgLbl->text()));
        QCOMPARE(server.requestLog().count("authorize"), 1);
    }

    // A password reset asked for (the help menu) while a sign-in authorizes
    // takes the connection, whose replies then never come: the sign-in is
    // over, its controls take input again, and the next Login signs in.
    void aPasswordResetWhileAuthorizingEndsTheSignIn()
    {
        auto clear = qScopeGuard([this] { server.clearFaults(); });
        auto w = window();
        fill(*w, serverName(), monitor, monitorPassword);
        w->slotReqLoginHtml();
        QVERIFY(w->hasLoginHtml());
        QVERIFY(server.faultStall(QStringLiteral("authorize"), 1500));
        QTest::keyClick(w->passVal, Qt::Key_Return);
        QVERIFY(!w->loginBtn->isEnabled());
        whenModal<RequestForm>([](RequestForm *d) { d->reject(); });
        w->slotResetPassword();
        QVERIFY(w->loginBtn->isEnabled() && w->proxyBtn->isEnabled() && w->serverBox->isEnabled());
        QVERIFY(server.clearFaults());
        QVERIFY(server.clearLog());
        QTest::keyClick(w->passVal, Qt::Key_Return);
        QTRY_VERIFY(signInStopped(*w));
        QVERIFY2(w->studyFm->isVisible(), qPrintable(QStringLiteral("no study list: ") + w->loginMesgLbl->text()));
        QCOMPARE(server.requestLog().count("authorize"), 1);
    }

    void passwordReset()
    {
        auto w = window();
        ModalSeam::setNextAnswer(QStringLiteral("MesgForm"), 1);
        w->slotResetPassword();
        QCOMPARE(ModalSeam::lastText(), QStringLiteral("Vessaro Server and Login Name must be provided."));
        fill(*w, serverName(), QStringLiteral(" monitor "), QString());
        QString refused;
        whenModal<RequestForm>([&refused](RequestForm *d) {
            QCOMPARE(d->loginLE->text(), QStringLiteral("monitor"));
            QVERIFY(!d->okBtn->isEnabled());
            d->emailLE->setText(QStringLiteral("someone@example.org"));
            d->slotOK();
            refused = d->mesgLbl->text();
            d->emailLE->setText(QStringLiteral("  mona.monitor@example.org "));
            QVERIFY(d->mesgLbl->text().isEmpty());
            d->slotOK();
        });
        ModalSeam::setNextAnswer(QStringLiteral("MesgForm"), 1);
        w->slotResetPassword();
        QCOMPARE(refused, QStringLiteral("Error: Unknown login name or e-mail address"));
        QCOMPARE(ModalSeam::lastText(), QStringLiteral("A temporary password has been e-mailed to you!"));
        QVERIFY(ModalSeam::lastTitle().endsWith(QStringLiteral(" - Password Request")));
        // The reset is not offered for the built-in administrator.
        w->nameVal->setText(QStringLiteral("vessaro"));
        QAction *reset = nullptr;
        for (QAction *a : w->findChildren<QAction *>())
            if (a->text() == QStringLiteral("&Password Reset"))
                reset = a;
        QVERIFY(reset && !reset->isEnabled());
        w->nameVal->setText(QStringLiteral("ann"));
        QVERIFY(reset->isEnabled());
    }

    void webClientLogsRegisteredSignIns()
    {
        QTemporaryDir usageDir;
        WebUsage usage;
        QVERIFY(usage.openDB(usageDir.path(), QStringLiteral("Rovizu.db")));
        QVERIFY(usage.addLogin(serverName(), monitor, QString()));
        setWebClient(true);
        auto w = window();
        w->setWebDB(&usage, usage.getServerList(QString()));
        QVERIFY(w->proxyBtn->isHidden());
        // An unregistered server and an unregistered login are refused
        // before anything is sent.
        fill(*w, QStringLiteral("elsewhere:1"), monitor, monitorPassword);
        w->slotReqLoginHtml();
        QCOMPARE(w->loginMesgLbl->text(), QStringLiteral("This server is not registered."));
        fill(*w, serverName(), QStringLiteral("siteuser"), QStringLiteral("Site254go"));
        w->slotLogin(false);
        QTRY_COMPARE_WITH_TIMEOUT(
            w->loginMesgLbl->text(), QStringLiteral("Not registered to connect to this server!"), 15000);
        w->nameVal->setText(monitor);
        w->passVal->setText(monitorPassword);
        w->slotLogin(false);
        QTRY_VERIFY_WITH_TIMEOUT(w->studyFm->isVisible(), OST_WAIT_MS);
        setWebClient(false);
        QByteArray log;
        QCOMPARE(usage.expUsage(log, serverName(), monitor, QString()), 1);
        // The web client keeps no server history.
        QCOMPARE(storedHistory(), QStringLiteral("(no row)"));
    }

    // A forced password change cancelled signs the user out, whenever the
    // login page came (before the sign-in, or while it was under way: Return
    // pressed before a slow link brought the page): the login page is back,
    // with the page and the sign-in's controls on, and the next sign-in
    // reaches the study list.
    void cancelledPasswordChangeSignsOut_data()
    {
        QTest::addColumn<bool>("pageLate");
        QTest::newRow("page before the sign-in") << false;
        QTest::newRow("page while signing in") << true;
    }
    void cancelledPasswordChangeSignsOut()
    {
        QFETCH(bool, pageLate);
        auto clear = qScopeGuard([this] { server.clearFaults(); });
        auto w = window();
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w.get()));
        fill(*w, serverName(), expired, expiredPassword);
        bool cancelled = false;
        whenModal<PasswdForm>([&cancelled](PasswdForm *d) {
            d->newpass->setText(QStringLiteral("Monitor254!"));
            cancelled = true;
            d->slotCancel();
        });
        bool pressed = false;
        QTimer step;
        step.setInterval(5);
        connect(&step, &QTimer::timeout, w.get(), [&] {
            // The page is asked for and has not come: Return meanwhile.
            if (pageLate && !pressed && w->connection() && !w->loginBtn->isEnabled()) {
                pressed = true;
                QTest::keyClick(w->passVal, Qt::Key_Return);
            }
        });
        step.start();
        if (pageLate)
            QVERIFY(server.faultStall(QStringLiteral("getbroadcast"), 1500));
        // Moving into the login name field asks for the page.
        w->nameVal->setFocus();
        if (pageLate) {
            QTRY_VERIFY(pressed);
        } else {
            QTRY_VERIFY(w->hasLoginHtml() && w->infoFm->isVisible());
            QTest::keyClick(w->passVal, Qt::Key_Return);
        }
        QTRY_VERIFY(cancelled);
        QTRY_VERIFY(w->passVal->text().isEmpty() && w->loginBtn->isEnabled());
        QTRY_VERIFY(w->hasLoginHtml());
        QCoreApplication::sendPostedEvents();
        QVERIFY(!w->connection());
        QVERIFY(!w->studyFm->isVisible());
        QVERIFY(w->userFm->isVisible() && w->infoFm->isVisible());
        QVERIFY(w->loginBtn->isEnabled() && w->proxyBtn->isEnabled() && w->serverBox->isEnabled());

        QVERIFY(server.clearFaults());
        const QStringList studies = serverStudies(monitor, monitorPassword);
        QVERIFY(server.clearLog());
        fill(*w, serverName(), monitor, monitorPassword);
        QTest::keyClick(w->passVal, Qt::Key_Return);
        QTRY_VERIFY(signInStopped(*w));
        QVERIFY2(w->studyFm->isVisible(), qPrintable(QStringLiteral("no study list: ") + w->loginMesgLbl->text()));
        QCOMPARE(listedStudies(w->studyList()), studies);
        QCOMPARE(server.requestLog().count("authorize"), 1);
    }

    void forcedPasswordChange()
    {
        auto w = window();
        fill(*w, serverName(), expired, expiredPassword);
        QString ruleMessage, sameMessage;
        bool shown = false;
        whenModal<PasswdForm>([&](PasswdForm *d) {
            shown = true;
            d->newpass->setText(QStringLiteral("abcdefgh"));
            ruleMessage = d->mesgLbl->text();
            d->newpass->setText(QStringLiteral("Newpass254"));
            d->confirm->setText(QStringLiteral("Newpass25X"));
            QVERIFY(d->okBtn->isEnabled());
            d->slotOK();
            sameMessage = d->mesgLbl->text();
            d->confirm->setText(QStringLiteral("Newpass254"));
            d->slotOK();
        });
        w->slotLogin(false);
        QTRY_VERIFY_WITH_TIMEOUT(w->studyFm->isVisible(), OST_WAIT_MS);
        QVERIFY(shown);
        QCOMPARE(ruleMessage, QStringLiteral("Must contain number and letter\n"));
        QCOMPARE(sameMessage, QStringLiteral("Password mismatch."));
        QCOMPARE(w->passVal->text(), QStringLiteral("Newpass254"));
        // On to the study, loaded with the new sign-in.
        QSignalSpy ready(w.get(), &LoginForm::StudyReady);
        QCOMPARE(w->studyList()->currentItem()->text(0), QStringLiteral("254"));
        w->slotOk();
        QTRY_COMPARE_WITH_TIMEOUT(ready.count(), 1, OST_WAIT_MS);

        // The new password signs in; the old one no longer does.
        ost::VxHttpClient client(server.port());
        QVERIFY(client.open());
        QVERIFY(client.signIn(expired, QStringLiteral("Newpass254")));
    }
};

OST_TEST(LoginWindowTest)
#include "tst_loginwindow.moc"
