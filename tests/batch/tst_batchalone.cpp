#include "DemoSession.h"
#include "OstTest.h"
#include "SettingsHome.h"
#include "VxServerProcess.h"

#include "batch/DBconn.h"
#include "batch/DEdavor.h"
#include "model/CenterList.h"
#include "model/Record.h"
#include "model/Study.h"
#include "net/DBEvent.h"
#include "util/ClientModes.h"
#include "util/PreferenceDb.h"
#include "util/ProxyPassword.h"
#include "util/ProxySetting.h"
#include "util/VXsqlite.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QTest>

#include <memory>

namespace {

// The keychain of the test: a table in memory.
class TableKeychain : public SecretBackend
{
public:
    explicit TableKeychain(QHash<QString, QString> *store)
        : store(store)
    { }
    Result write(const QString &key, const QString &secret) override
    {
        store->insert(key, secret);
        return Ok;
    }
    Result read(const QString &key, QString &secret) override
    {
        if (!store->contains(key))
            return NotFound;
        secret = store->value(key);
        return Ok;
    }
    Result remove(const QString &key) override
    {
        store->remove(key);
        return Ok;
    }

private:
    QHash<QString, QString> *store;
};

// The login window's encoding of proxy user names and passwords.
QString encoded(const QString &text)
{
    return QString::fromLatin1(qCompress((QLatin1Char('k') + text).toUtf8()).mid(4).toBase64());
}

// The connection with the study number its study-list check compares.
struct Probe : DBconn
{
    using DBconn::studyName;
    using DBconn::studyNumber;
};

QString storedProxyRow()
{
    VXsqlite db(PreferenceDb::filePath());
    if (!db.openDB() || !db.execSQL(QStringLiteral("SELECT Proxy FROM PRXHISTORY WHERE Key=0")))
        return QStringLiteral("(none)");
    QList<G_Record *> rows;
    QString text = db.getRowData(rows) == 1 && rows.first()->count() > 0 ? rows.first()->at(0).toString()
                                                                         : QStringLiteral("(none)");
    qDeleteAll(rows);
    return text;
}

} // namespace

// The batch connection's stand-alone side: its own sign-in and study load
// against vxserver, the study list check, and the stored preferences and
// proxy, which only that side reads (the proxy password from the keychain).
class BatchAloneTest : public QObject
{
    Q_OBJECT
    std::unique_ptr<ost::SettingsHome> home;
    QHash<QString, QString> keychain;
    ost::VxServerProcess server;
    bool serverUp = false;

    // Stores the proxy history as the login window does.
    void saveProxyHistory(const QString &history)
    {
        std::unique_ptr<VXsqlite> db(PreferenceDb::open());
        QVERIFY(db);
        ProxySetting setting;
        setting.setSqlDB(db.get());
        setting.history = history;
        setting.save();
    }

private slots:
    void initTestCase()
    {
        home = std::make_unique<ost::SettingsHome>();
        QVERIFY(home->isValid());
        ProxyPassword::setBackend(std::make_unique<TableKeychain>(&keychain));
        QString why;
        serverUp = server.start(&why);
        if (serverUp)
            QVERIFY(trustTestServer());
        else
            qWarning("%s", qPrintable(why));
    }

    void cleanupTestCase()
    {
        ProxyPassword::setBackend(nullptr);
        setDEdavorClient(false);
        home.reset();
    }

    void init()
    {
        QDir(PreferenceDb::folder()).removeRecursively();
        keychain.clear();
        ProxyPassword::setBackend(std::make_unique<TableKeychain>(&keychain));
    }

    void everyRunnerReadsThePreferences()
    {
        // Made as the Batch Edits page makes it, the runner opens the local
        // preference database and reads the stored proxy, though only the
        // stand-alone sign-in uses it.
        saveProxyHistory(QStringLiteral("VXPROXY:gate 8080 3"));
        DEdavor runner(false);
        QCOMPARE(runner.getProxy().type(), QNetworkProxy::HttpProxy);
        QCOMPARE(runner.getProxy().hostName(), QStringLiteral("gate"));
        QCOMPARE(int(runner.getProxy().port()), 8080);
        QCOMPARE(runner.getErrMesg(), QString());
        // A folder without a database: an empty one is opened there.
        QVERIFY(QFile::remove(PreferenceDb::filePath()));
        DEdavor fresh(false);
        QVERIFY(QFile::exists(PreferenceDb::filePath()));
        QCOMPARE(fresh.getProxy().type(), QNetworkProxy::NoProxy);
        QCOMPARE(fresh.getErrMesg(), QString());
    }

    void proxyFromTheStoredHistory_data()
    {
        QTest::addColumn<QString>("history");
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("host");
        QTest::addColumn<int>("port");
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");

        const QString jo = encoded(QStringLiteral("jo"));
        const QString secret = encoded(QStringLiteral("s\u00e9cret"));
        QTest::newRow("with credentials")
            << QStringLiteral("VXPROXY:gate 3128 3 %1 %2|old 80 3").arg(jo, secret) << 3 << "gate" << 3128 << "jo"
            << "s\u00e9cret";
        QTest::newRow("user only") << QStringLiteral("gate 1080 1 %1").arg(jo) << 1 << "gate" << 1080 << "jo"
                                   << "";
        QTest::newRow("no credentials") << "VXPROXY:gate 8080 3" << 3 << "gate" << 8080 << ""
                                        << "";
        // Too few fields, or "no proxy": the proxy stays unset.
        QTest::newRow("one space") << "VXPROXY:gate 3128|other 80 3" << 2 << "" << 0 << ""
                                   << "";
        QTest::newRow("type no proxy") << QStringLiteral("gate 3128 2 %1 %2").arg(jo, secret) << 2 << "" << 0 << ""
                                       << "";
    }

    void proxyFromTheStoredHistory()
    {
        QFETCH(QString, history);
        QFETCH(int, type);
        QFETCH(QString, host);
        QFETCH(int, port);
        QFETCH(QString, user);
        QFETCH(QString, password);
        saveProxyHistory(history);
        // The stored row never holds the password: the keychain does.
        if (!password.isEmpty()) {
            QVERIFY(!keychain.isEmpty());
            const QString row = storedProxyRow();
            QVERIFY2(row.startsWith(history.left(4)) && !row.contains(encoded(password)), qPrintable(row));
        }

        DBconn conn;
        QVERIFY(conn.initSqlDB());
        QVERIFY(conn.readProxySetting());
        const QNetworkProxy proxy = conn.getProxy();
        QCOMPARE(int(proxy.type()), type);
        QCOMPARE(proxy.hostName(), host);
        QCOMPARE(int(proxy.port()), port);
        QCOMPARE(proxy.user(), user);
        QCOMPARE(proxy.password(), password);
    }

    void noPreferenceFolder()
    {
        // The constructor already tried and left its warning.
        DBconn conn;
        QCOMPARE(conn.getErrMesg(), QStringLiteral("Warning: unable to read proxy and study settings."));
        conn.setErrMesg(QString());
        QVERIFY(!conn.initSqlDB());
        QCOMPARE(conn.getErrMesg(), QStringLiteral("Warning: unable to read proxy and study settings."));
        QVERIFY(!conn.readProxySetting());
        QVERIFY(!conn.readStudySetting());
    }

    void studyListCheck_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("available");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("message");

        QTest::newRow("listed") << QByteArray("12|Other\r\n254|Demo\r\n") << true << "Demo"
                                << "";
        QTest::newRow("empty reason") << QByteArray("254|Demo||\n") << true << "Demo"
                                      << "";
        QTest::newRow("reason and who") << QByteArray("254|Demo|locked|admin\n") << false << ""
                                        << "Study not available: admin:locked";
        QTest::newRow("reason") << QByteArray("254|Demo|closed\n") << false << ""
                                << "Study not available: closed";
        QTest::newRow("not listed") << QByteArray("2540|Other\n25|Demo\n\n") << false << ""
                                    << "Study not found or no permission";
    }

    void studyListCheck()
    {
        QFETCH(QByteArray, body);
        QFETCH(bool, available);
        QFETCH(QString, name);
        QFETCH(QString, message);
        Probe conn;
        conn.studyNumber = 254;
        DBEvent reply(&conn, QStringLiteral("getstudylist"));
        reply.contentType = QStringLiteral("vessaro/studylist");
        reply.body.write(body);
        QCOMPARE(conn.checkStudyList(&reply), available);
        QCOMPARE(conn.studyName, name);
        QCOMPARE(conn.getErrMesg(), message);
    }

    void signInAndStudyLoad()
    {
        if (!serverUp)
            QSKIP("no vxserver");
        setDEdavorClient(true);
        const QString where = QStringLiteral("localhost:%1").arg(server.port());
        // The connection reads the stored proxy, its password from the
        // keychain; told not to use it, the sign-in leaves the program's
        // proxy alone.
        saveProxyHistory(QStringLiteral("VXPROXY:gate 3128 3 %1 %2")
                             .arg(encoded(QStringLiteral("jo")), encoded(QStringLiteral("pw"))));
        DBconn conn;
        conn.setUseProxy(false);
        QCOMPARE(conn.getProxy().hostName(), QStringLiteral("gate"));
        QVERIFY(!conn.openStudy(254));
        QCOMPARE(conn.getErrMesg(), QStringLiteral("Not connected"));

        QVERIFY(!conn.open(where, QStringLiteral("monitor"), QStringLiteral("wrong"), QStringLiteral("DEdavor")));
        QVERIFY(!conn.isOpen());
        // The server's own refusal, not a wait ended by the link's answer.
        QCOMPARE(conn.getErrMesg(), QStringLiteral("Invalid login name or password"));

        QVERIFY2(conn.open(where, QStringLiteral("monitor"), QStringLiteral("Monitor254!"), QStringLiteral("DEdavor")),
            qPrintable(conn.getErrMesg()));
        QVERIFY(conn.isOpen());
        QCOMPARE(conn.getProxy().hostName(), QStringLiteral("gate"));
        QCOMPARE(conn.getProxy().password(), QStringLiteral("pw"));
        QCOMPARE(QNetworkProxy::applicationProxy().type(), QNetworkProxy::NoProxy);
        QVERIFY(!conn.openStudy(999));
        QCOMPARE(conn.getErrMesg(), QStringLiteral("Study not found or no permission"));
        QVERIFY(!conn.getStudy());

        QVERIFY2(conn.openStudy(254), qPrintable(conn.getErrMesg()));
        Study *study = conn.getStudy();
        QVERIFY(study);
        QCOMPARE(study->getNumber(), 254u);
        QVERIFY(!study->getName().isEmpty());
        QVERIFY(!study->centers.getCenterList().isEmpty());
        QVERIFY(conn.readStudySetting());
        // The stand-alone connection's requests work on its own study.
        Record *r = conn.reqGetRecord(1001, 1, 3, false);
        QVERIFY2(r, qPrintable(conn.getErrMesg()));
        delete r;
        conn.close();
        QVERIFY(!conn.getStudy());
        QVERIFY(!conn.getDB());
    }

    void storedProxyServesARemoteServer()
    {
        if (!serverUp)
            QSKIP("no vxserver");
        setDEdavorClient(true);
        // A server not named "localhost" is reached through the stored
        // proxy, which becomes the program's. (Loopback traffic is never
        // proxied, so the sign-in itself still reaches the test server.)
        saveProxyHistory(QStringLiteral("VXPROXY:127.0.0.1 1 3"));
        DBconn conn;
        conn.open(QStringLiteral("127.0.0.1:%1").arg(server.port()), QStringLiteral("monitor"),
            QStringLiteral("Monitor254!"), QStringLiteral("DEdavor"));
        const QNetworkProxy used = QNetworkProxy::applicationProxy();
        QNetworkProxy::setApplicationProxy(QNetworkProxy(QNetworkProxy::NoProxy));
        QCOMPARE(used.type(), QNetworkProxy::HttpProxy);
        QCOMPARE(used.hostName(), QStringLiteral("127.0.0.1"));
        QCOMPARE(int(used.port()), 1);
    }
};

OST_TEST(BatchAloneTest)
#include "tst_batchalone.moc"
