#include "OstTest.h"
#include "TestSupport.h"
#include "VxServerProcess.h"

#include <QFile>

#include <sqlite3.h>

using ost::VxHttpClient;
using ost::VxReply;
using ost::VxServerProcess;

namespace {

const QString monitorPassword = QStringLiteral("Monitor254!");
const QString sitePassword = QStringLiteral("Site254go");

// The rows of a table of the running server's store.
qint64 storeRows(const VxServerProcess &server, const char *table)
{
    sqlite3 *db = nullptr;
    const QByteArray path = QFile::encodeName(server.dataDir() + QStringLiteral("/store.sqlite"));
    qint64 n = -1;
    if (sqlite3_open_v2(path.constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt *st = nullptr;
        const QByteArray sql = QByteArray("SELECT count(*) FROM ") + table;
        if (sqlite3_prepare_v2(db, sql.constData(), -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
            n = sqlite3_column_int64(st, 0);
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
    return n;
}

} // namespace

// Before sign-in nothing is stored for a refused request, and a changed
// password signs out the user's other sessions.
class VxServerSignInWrites : public QObject
{
    Q_OBJECT
    VxServerProcess server;

private slots:
    void initTestCase()
    {
        QString error;
        QVERIFY2(server.start(&error), qPrintable(error));
    }

    void resetRequestsAreBounded()
    {
        VxHttpClient c(server.port());
        QVERIFY(c.open());
        const qint64 before = storeRows(server, "resets");
        QCOMPARE(before, 0);
        // Names longer than a login and requests that match no user.
        const QByteArray longName(60 * 1024, 'a');
        for (int i = 0; i < 5; ++i)
            QCOMPARE(c.get("/DEdid?cmd=resetpass&username=" + longName + "&email=a%40b.org").status, 403);
        QCOMPARE(c.get("/DEdid?cmd=resetpass&username=siteuser&email=someone%40example.org").status, 403);
        QCOMPARE(c.get("/DEdid?cmd=resetpass&username=nobody&email=sam.site%40example.org").status, 403);
        QCOMPARE(storeRows(server, "resets"), 0);
        // A request that matches is recorded, the newest few of a login kept.
        for (int i = 0; i < 12; ++i)
            QCOMPARE(c.get("/DEdid?cmd=resetpass&username=siteuser&email=sam.site%40example.org").status, 200);
        QCOMPARE(storeRows(server, "resets"), 5);
    }

    void aNewPasswordEndsTheOtherSessions()
    {
        auto changer = ost::studySession(server.port(), QStringLiteral("siteuser"), sitePassword);
        auto other = ost::studySession(server.port(), QStringLiteral("siteuser"), sitePassword);
        auto monitor = ost::studySession(server.port(), QStringLiteral("monitor"), monitorPassword);
        QVERIFY(changer && other && monitor);
        const QByteArray page = "/DEdid?cmd=getrecord&id=1001&plate=1&visit=0";
        QCOMPARE(other->get("/DEdid?cmd=lock&id=1001&plate=1&visit=0").status, 200);
        QCOMPARE(changer->get("/DEdid?cmd=chpass&username=siteuser&password=Fresh254go").status, 200);

        QCOMPARE(changer->get(page).status, 200);
        QCOMPARE(other->get(page).status, 403);
        QCOMPARE(other->post("/DEdid?cmd=putrecord&id=1001&plate=1&visit=0", "d|1|\r\n").status, 403);
        // Its locks went with it; another user's sessions go on.
        QCOMPARE(monitor->get("/DEdid?cmd=lock&id=1001&plate=1&visit=0").status, 200);
        QCOMPARE(monitor->get(page).status, 200);
        VxHttpClient again(server.port());
        QVERIFY(again.open());
        QVERIFY(!again.signIn(QStringLiteral("siteuser"), sitePassword));
        QVERIFY(again.signIn(QStringLiteral("siteuser"), QStringLiteral("Fresh254go")));
    }
};
OST_TEST(VxServerSignInWrites)

#include "tst_serverrights.moc"
