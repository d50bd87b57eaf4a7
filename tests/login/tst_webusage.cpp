/*
 * Exercises the store behind the web client's server and login registry and its sign-in log
 * against a real database file in a temporary directory. The file outlives each test function, so
 * both tables are emptied before every test. Each test then opens its own WebUsage on that file,
 * writes through it and reads back by list, export or row count.
 */
#include "OstTest.h"

#include "login/WebUsage.h"
#include "util/VXsqlite.h"

#include <QDate>
#include <QTemporaryDir>

// The web client's registry of servers and logins and its sign-in log.
class WebUsageTest : public QObject
{
    Q_OBJECT
private:
    QTemporaryDir dir;

    void open(WebUsage &u)
    {
        QVERIFY(dir.isValid());
        // Nothing here creates the "sub" directory beforehand, so the first open has to succeed
        // without it; later opens find the existing file.
        QVERIFY2(u.openDB(dir.path() + QStringLiteral("/sub"), QStringLiteral("Rovizu.db")), qPrintable(u.errMsg));
    }

    // Three empty filters select every row, and the export's return value is the row count; the
    // exported text is dropped.
    int usageRows(WebUsage &u)
    {
        QByteArray out;
        return u.expUsage(out, QString(), QString(), QString());
    }

private slots:
    // Qt Test calls this before each test function. Empty arguments put no restriction on either
    // removal, so both tables are cleared.
    void init()
    {
        WebUsage u;
        open(u);
        u.remLogin(QString(), QString());
        u.remUsage(QString(), QString(), QString());
    }

    void closedStoreAnswersEmpty()
    {
        WebUsage u;
        QVERIFY(u.getServerList(QString()).isEmpty());
        QVERIFY(u.getLoginList(QStringLiteral("alpha")).isEmpty());
        // Before openDB a write is refused without a message; only the failed open below sets one.
        QVERIFY(!u.addUsage(QStringLiteral("alpha"), QStringLiteral("ann")));
        QVERIFY(u.errMsg.isEmpty());
        QVERIFY(!u.openDB(QString(), QStringLiteral("Rovizu.db")));
        QCOMPARE(u.errMsg, QStringLiteral("Error: path and DB name must be specified."));
    }

    void registry()
    {
        WebUsage u;
        open(u);
        QVERIFY(u.addLogin(QStringLiteral("alpha"), QStringLiteral("ann"), QStringLiteral("ann@a.org")));
        QVERIFY(u.addLogin(QStringLiteral("beta"), QStringLiteral("ann"), QStringLiteral("ann@b.org")));
        QVERIFY(u.addLogin(QStringLiteral("alpha"), QStringLiteral("bob"), QString()));
        // "*" is stored as an ordinary login name: gamma lists it, but it does not make gamma a
        // server for ann.
        QVERIFY(u.addLogin(QStringLiteral("gamma"), QStringLiteral("*"), QString()));
        QVERIFY(u.addLogin(QStringLiteral("x@y"), QStringLiteral("cy"), QString()));
        QStringList all = u.getServerList(QString());
        // Sorting keeps the check independent of the order in which the servers come back.
        all.sort();
        QCOMPARE(all, QStringList({ "alpha", "beta", "gamma", "x@y" }));
        QCOMPARE(u.getServerList(QStringLiteral("ann")), QStringList({ "alpha", "beta" }));
        QCOMPARE(u.getServerList(QStringLiteral("bob")), QStringList({ "alpha" }));
        QCOMPARE(u.getLoginList(QStringLiteral("alpha")), QStringList({ "ann", "bob" }));
        QCOMPARE(u.getLoginList(QStringLiteral("gamma")), QStringList({ "*" }));
        QCOMPARE(u.getServerList(QStringLiteral("cy")), QStringList({ "x@y" }));
        QCOMPARE(u.getMailTo(QStringLiteral("beta"), QStringLiteral("ann")), QStringLiteral("ann@b.org"));
        QCOMPARE(u.getMailTo(QStringLiteral("beta"), QStringLiteral("bob")), QString());
        QByteArray out;
        QCOMPARE(u.expSvrLogin(out, QStringLiteral("alpha"), QString()), 2);
        // Fields are joined by bars and each row ends in CR LF; bob has no mail address, so his
        // row ends in a bare bar.
        QCOMPARE(out, QByteArray("alpha|ann|ann@a.org\r\nalpha|bob|\r\n"));
        // Without a server the login goes from all of them. Beta had no other login and disappears
        // from the list, while alpha stays through bob.
        QVERIFY(u.remLogin(QString(), QStringLiteral("ann")));
        all = u.getServerList(QString());
        all.sort();
        QCOMPARE(all, QStringList({ "alpha", "gamma", "x@y" }));
    }

    // User text never acts as a pattern, and quotes stay literal.
    void wildcardsAreLiteral()
    {
        WebUsage u;
        open(u);
        QVERIFY(u.addLogin(QStringLiteral("alpha"), QStringLiteral("annX"), QString()));
        QVERIFY(u.addLogin(QStringLiteral("alpha"), QStringLiteral("o'neil"), QString()));
        // Read as an SQL pattern, "ann_" would match annX and "%" everything.
        QVERIFY(u.getServerList(QStringLiteral("ann_")).isEmpty());
        QVERIFY(u.getServerList(QStringLiteral("%")).isEmpty());
        QVERIFY(u.getLoginList(QStringLiteral("alph_")).isEmpty());
        QCOMPARE(u.getServerList(QStringLiteral("o'neil")), QStringList({ "alpha" }));
        // Removing a server that matches nothing still reports success, and both logins remain.
        QVERIFY(u.remLogin(QStringLiteral("%"), QString()));
        QCOMPARE(u.getLoginList(QStringLiteral("alpha")).size(), 2);
    }

    void usageLogAndDates()
    {
        WebUsage u;
        open(u);
        QVERIFY(u.addUsage(QStringLiteral("alpha"), QStringLiteral("ann")));
        QVERIFY(u.addUsage(QStringLiteral("alpha"), QStringLiteral("ann")));
        QCOMPARE(usageRows(u), 2);
        QVERIFY(!u.addUsage(QString(), QStringLiteral("ann")));
        QCOMPARE(u.errMsg, QStringLiteral("Error: server and login must be speicfied."));

        // Rows of fixed dates beside today's two.
        G_Record r;
        for (const char *day : { "2016/01/05 10:00:00", "2016/02/03 10:00:00", "2016/02/11 10:00:00" }) {
            G_Record row;
            row.append(G_Field(G_Field::GF_Text, QStringLiteral("alpha")));
            row.append(G_Field(G_Field::GF_Text, QStringLiteral("bob")));
            row.append(G_Field(G_Field::GF_Text, QString::fromLatin1(day)));
            // addUsage stamps the current time itself, so rows with fixed dates go into the table
            // directly.
            QVERIFY(u.usageDB->putData(
                QStringLiteral("INSERT INTO OSTUSAGE (Server, Login, LoginTime) VALUES (:v1, :v2, :v3)"),
                QList<G_Record *> { &row }));
        }
        QByteArray out;
        // The filter mixes single days, the word Today and a range, with blanks allowed around
        // commas: one row for January 5, two for today and one for February 3 make 4. February 11
        // lies past the range.
        QCOMPARE(u.expUsage(out, QString(), QString(), QStringLiteral("2016/01/05, Today ,2016/02/01-2016/02/10")), 4);
        QVERIFY(out.startsWith(
            QByteArray(QByteArray("alpha|ann|") + QDate::currentDate().toString("yyyy/MM/dd").toLatin1())));
        QVERIFY(out.endsWith("alpha|bob|2016/02/03 10:00:00\r\n"));
        QVERIFY(!out.contains("2016/02/11"));
        out.clear();
        // A range may also be written with "~"; it takes bob's rows of February 3 and 11.
        QCOMPARE(u.expUsage(out, QString(), QStringLiteral("bob"), QStringLiteral("2016/02/01~2016/02/28")), 2);
        QVERIFY(u.remUsage(QStringLiteral("alpha"), QStringLiteral("ann"), QString()));
        // Five rows less ann's two of today leave 3.
        QCOMPARE(usageRows(u), 3);
    }
};

OST_TEST(WebUsageTest)
#include "tst_webusage.moc"
