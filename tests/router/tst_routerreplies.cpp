/*
 * Passes byte strings straight to the reply readers and compares the structures they return, then
 * saves and reads window settings through a temporary SQLite file. The readers have no error path
 * for odd input: broken lines are skipped and unreadable numbers become 0, and the rows here pin
 * down which of the two applies. No window and no server take part.
 */
#include "OstTest.h"

#include "router/core/RouterReplies.h"
#include "router/core/RouterSetting.h"
#include "util/PreferenceDb.h"
#include "util/VXsqlite.h"

#include <QTemporaryDir>

using namespace RouterReplies;

// The readers of the router's replies, malformed ones included, and the
// window settings row of a server and login.
class RouterRepliesTest : public QObject
{
    Q_OBJECT

private slots:
    void pageList_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<unsigned>("generation");
        QTest::addColumn<QStringList>("names");
        QTest::newRow("empty") << QByteArray() << 0u << QStringList();
        // A line may end in CR LF, and fields after the name are ignored.
        QTest::newRow("two pages") << QByteArray("7\n2\n2612.0003001|2612_0003|1|\r\n2612.0003002|x|\n") << 7u
                                   << QStringList({ "2612.0003001", "2612.0003002" });
        // The blank second line shows that the names are not limited by the count. A line with an
        // empty first field gives no name, while one without any separator is a name as a whole.
        QTest::newRow("short and blank lines")
            << QByteArray("9\n\n|a|\n\n2612.0003001\n") << 9u << QStringList({ "2612.0003001" });
        // Only the generation falls back to 0; the pages after it are still read.
        QTest::newRow("generation not a number")
            << QByteArray("x\n1\n2612.0003001|\n") << 0u << QStringList({ "2612.0003001" });
    }
    void pageList()
    {
        QFETCH(QByteArray, body);
        const PageList list = readPageList(body);
        QTEST(list.generation, "generation");
        QTEST(list.names, "names");
    }

    void lockState()
    {
        const LockState s = readLockState("12\n3\n2612.0003|1\n2612.0004|0\n2612.0005\n|1\n");
        QCOMPARE(s.generation, 12u);
        // Three entries from four lines: the last one has a flag but no fax and is dropped.
        QCOMPARE(s.locks.size(), 3);
        QCOMPARE(s.locks.value("2612.0003"), 1u);
        QCOMPARE(s.locks.value("2612.0004"), 0u);
        // A line without its flag is somebody else's lock.
        QVERIFY(s.locks.contains("2612.0005"));
        // value() gives 0 for an absent key as well, so only the contains() check before it shows
        // that the line was kept.
        QCOMPARE(s.locks.value("2612.0005"), 0u);
        QCOMPARE(readLockState("5").generation, 5u);
    }

    void receipt()
    {
        Receipt r;
        // firstLine() cuts at the line break, so the text after it does not reach the reader.
        QVERIFY(readReceipt(firstLine("+44 1|26/12/03 08:15:00|2|\nmore\n"), r));
        QCOMPARE(r.sender, QStringLiteral("+44 1"));
        QCOMPARE(r.received, QStringLiteral("26/12/03 08:15:00"));
        QCOMPARE(r.pages, 2u);
        Receipt none;
        QVERIFY(!readReceipt(firstLine("+44 1|26/12/03\n"), none)); // two fields
        QVERIFY(!readReceipt(firstLine(""), none));
        QVERIFY(readReceipt(firstLine("a|b|x"), none));
        // Three fields are enough to be accepted; a page count that is not a number is then taken
        // as 0.
        QCOMPARE(none.pages, 0u);
    }

    void studyListIsInStudyOrder()
    {
        const QStringList items = studyItems("30|Thirty|\n5|Five|\n12|Twelve\n0|zero|\nbad\n12|Again|\n");
        // The order is by number, since as text 12 would come before 5. The two entries for 12
        // both stay, in the order they arrived, while study 0 and the line without a number are
        // left out.
        QCOMPARE(items, QStringList({ "5 - Five", "12 - Twelve", "12 - Again", "30 - Thirty" }));
        QCOMPARE(leadingNumber(QStringLiteral("12 - Twelve")), 12u);
        QVERIFY(studyItems("").isEmpty());
    }

    void plateInfo_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<bool>("coded");
        QTest::addColumn<QString>("error");
        // The second field tells whether the visit is coded. When it is absent, as in the
        // one-field row below, the plate counts as coded.
        QTest::newRow("not coded") << QByteArray("2|0|19|\n") << true << false << QString();
        QTest::newRow("coded") << QByteArray("3|1|20|\n") << true << true << QString();
        QTest::newRow("one field counts as coded") << QByteArray("3\n") << true << true << QString();
        QTest::newRow("refused") << QByteArray("<R><SUCCESS>no</SUCCESS><ERROR>No plate 9</ERROR></R>") << false
                                 << false << QStringLiteral("No plate 9");
        // An XML reply is an acceptance only if it says so; without the element it is a refusal,
        // and the error text is still passed on.
        QTest::newRow("XML without SUCCESS")
            << QByteArray("<R><ERROR>Odd</ERROR></R>") << false << false << QStringLiteral("Odd");
    }
    void plateInfo()
    {
        QFETCH(QByteArray, body);
        const PlateInfo info = readPlateInfo(body);
        QTEST(info.accepted, "accepted");
        QTEST(info.visitCoded, "coded");
        QTEST(info.error, "error");
    }

    void settingsRows()
    {
        QTemporaryDir dir;
        VXsqlite db(dir.filePath(QStringLiteral("t.db")));
        QVERIFY(db.openDB());
        QVERIFY(db.execSQL(PreferenceDb::createStatement(QStringLiteral("ROUTERPREF"))));

        RouterSetting first(QStringLiteral("vx:4443"), QStringLiteral("anna"));
        first.setSqlDB(&db);
        // Set to a value other than the default, so the 0 expected below shows that read() resets
        // the fields when it finds no row.
        first.Xpos = 9;
        first.read(); // no row: the defaults
        QCOMPARE(QList<int>({ first.Xpos, first.Ypos, first.Width, first.Height, first.Logout }),
            QList<int>({ 0, 0, 800, 600, 0 }));
        QVERIFY(first.OutTime.isEmpty());

        first.Xpos = 10;
        first.Width = 900;
        first.Logout = 2;
        first.OutTime = QStringLiteral("Fri Dec 18 03:00:00 2026");
        first.save();
        // The apostrophe would end an SQL text literal early, so the login must be quoted or bound
        // properly both on saving and on reading.
        RouterSetting other(QStringLiteral("vx:4443"), QStringLiteral("o'brien"));
        other.setSqlDB(&db);
        other.Xpos = 20;
        other.save();
        // Same login on another server: the row is keyed by both, so this must not overwrite the
        // 10 saved above.
        RouterSetting elsewhere(QStringLiteral("vy:4443"), QStringLiteral("anna"));
        elsewhere.setSqlDB(&db);
        elsewhere.Xpos = 30;
        elsewhere.save();

        RouterSetting back(QStringLiteral("vx:4443"), QStringLiteral("anna"));
        back.setSqlDB(&db);
        back.read();
        QCOMPARE(back.Xpos, 10);
        QCOMPARE(back.Width, 900);
        QCOMPARE(back.Logout, 2);
        QCOMPARE(back.OutTime, QStringLiteral("Fri Dec 18 03:00:00 2026"));
        RouterSetting quoted(QStringLiteral("vx:4443"), QStringLiteral("o'brien"));
        quoted.setSqlDB(&db);
        quoted.read();
        QCOMPARE(quoted.Xpos, 20);
        RouterSetting second(QStringLiteral("vy:4443"), QStringLiteral("anna"));
        second.setSqlDB(&db);
        second.read();
        QCOMPARE(second.Xpos, 30);

        // The next run clears the reason and stores 0.
        back.Logout = 0;
        back.save();
        // Changed in memory after saving, so the 0 read back can only be the stored one.
        back.Logout = 5;
        back.read();
        QCOMPARE(back.Logout, 0);

        // Without a login nothing is read or written.
        RouterSetting nobody(QStringLiteral("vx:4443"), QString());
        nobody.setSqlDB(&db);
        nobody.Xpos = 77;
        nobody.read();
        nobody.save();
        QCOMPARE(nobody.Xpos, 77);
    }
};

OST_TEST(RouterRepliesTest)
#include "tst_routerreplies.moc"
