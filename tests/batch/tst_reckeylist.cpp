/*
 * Exercises RecKeyList on the four records of sample(), which hold ties in id, visit and plate and
 * images that differ in case. order() flattens a list to one string, so a whole ordering is
 * checked by a single compare. The _data functions fill tables that Qt Test feeds row by row to
 * the function of the same name. A sort also stores a direction per column, which later compares
 * obey.
 */
#include "OstTest.h"

#include "batch/RecKeyList.h"

#include <QTest>

// The batch's key list: the sort by a sort list, the compares and the cells.
class RecKeyListTest : public QObject
{
    Q_OBJECT

    static RecKeyList sample()
    {
        // The append order matters, because ties keep it in the expected results: visit 1 is held
        // by 10/1/3/B and then 9/1/3/A, and a sort by visit alone leaves those two that way round.
        RecKeyList keys;
        keys.append(9, 2, 5, QStringLiteral("a"));
        keys.append(10, 1, 3, QStringLiteral("B"));
        keys.append(5000000000LL, -1, 5, QStringLiteral("c"));
        keys.append(9, 1, 3, QStringLiteral("A"));
        return keys;
    }

    static QString order(const RecKeyList &keys)
    {
        QStringList out;
        for (const RecKey &k : keys)
            out << QStringLiteral("%1/%2/%3/%4").arg(k.id).arg(k.visit).arg(k.plate).arg(k.image);
        return out.join(QLatin1Char(' '));
    }

private slots:
    void sortBySpec_data()
    {
        QTest::addColumn<QStringList>("spec");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("expected");

        // The rows with a rejected spec expect this string: sort() returns false and must leave
        // the order untouched, even when the first name is valid, as in "id", "pid".
        const QString unsorted = order(sample());
        QTest::newRow("visit then -id") << QStringList { "visit", "-id" } << true
                                        << "5000000000/-1/5/c 10/1/3/B 9/1/3/A 9/2/5/a";
        // Numbers sort as numbers: -1 before 1, 10 after 9, ids above 2^32.
        QTest::newRow("visit alone") << QStringList { "visit" } << true << "5000000000/-1/5/c 10/1/3/B 9/1/3/A 9/2/5/a";
        QTest::newRow("id, img") << QStringList { "id", "img" } << true << "9/1/3/A 9/2/5/a 10/1/3/B 5000000000/-1/5/c";
        QTest::newRow("+plate") << QStringList { "+plate", "id" } << true
                                << "9/1/3/A 10/1/3/B 9/2/5/a 5000000000/-1/5/c";
        QTest::newRow("plate") << QStringList { "plate", "id" } << true << "9/1/3/A 10/1/3/B 9/2/5/a 5000000000/-1/5/c";
        // Case-sensitive: capitals first.
        QTest::newRow("img") << QStringList { "img" } << true << "9/1/3/A 10/1/3/B 9/2/5/a 5000000000/-1/5/c";
        QTest::newRow("-img") << QStringList { "-img" } << true << "5000000000/-1/5/c 9/2/5/a 10/1/3/B 9/1/3/A";
        // The second mention of id overrides the first, so the ids rise. The two records with id 9
        // tie and stay in append order, "a" before "A".
        QTest::newRow("later direction counts")
            << QStringList { "-id", "+id" } << true << "9/2/5/a 9/1/3/A 10/1/3/B 5000000000/-1/5/c";
        QTest::newRow("bad second name") << QStringList { "id", "pid" } << false << unsorted;
        QTest::newRow("case matters") << QStringList { "Visit" } << false << unsorted;
        QTest::newRow("no trimming") << QStringList { " id" } << false << unsorted;
        QTest::newRow("empty") << QStringList {} << false << unsorted;
        // Only four items count: the fifth, no column, is never looked at.
        QTest::newRow("five items") << QStringList { "plate", "visit", "id", "img", "nonsense" } << true
                                    << "9/1/3/A 10/1/3/B 5000000000/-1/5/c 9/2/5/a";
    }

    void sortBySpec()
    {
        QFETCH(QStringList, spec);
        QFETCH(bool, ok);
        QFETCH(QString, expected);
        RecKeyList keys = sample();
        QCOMPARE(keys.sort(spec), ok);
        QCOMPARE(order(keys), expected);
    }

    void directionsPersistAndShortLists()
    {
        RecKeyList keys;
        QCOMPARE(keys.columnNames(), QStringList({ "id", "visit", "plate", "img" }));
        for (int c = 0; c < 4; ++c)
            QVERIFY(keys.isAscending(c));
        // One record leaves nothing to reorder, yet the call must still succeed and store the
        // descending flag of column 3.
        keys.append(1, 1, 1, QString());
        QVERIFY(keys.sort(QStringList { "-img" }));
        QVERIFY(!keys.isAscending(3));
        QCOMPARE(keys.size(), 1);

        RecKeyList more = sample();
        more.sort(1, false);
        QVERIFY(!more.isAscending(1));
        QVERIFY(more.isAscending(0));
        QCOMPARE(more.first().visit, 2);
        // A column outside 0..3 sorts nothing and keeps the flags.
        const QString before = order(more);
        // Column 0 is valid and asked to be descending, but column 4 voids the whole call, so
        // column 0 must still be ascending afterwards.
        more.sort(0, false, 4, true);
        QCOMPARE(order(more), before);
        QVERIFY(more.isAscending(0));
    }

    void compare_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("value");
        QTest::addColumn<int>("sign");

        QTest::newRow("id less") << 0 << 0 << "10" << -1;
        QTest::newRow("id equal") << 0 << 0 << "9" << 0;
        QTest::newRow("big id") << 2 << 0 << "4294967297" << 1;
        QTest::newRow("not a number is 0") << 2 << 1 << "x" << -1;
        QTest::newRow("visit greater") << 0 << 1 << "1" << 1;
        QTest::newRow("image text") << 1 << 3 << "a" << -1;
        QTest::newRow("image equal") << 1 << 3 << "B" << 0;
        // An index or column out of range answers 0, the same as equality, so the result alone
        // does not tell a caller which of the two it was.
        QTest::newRow("bad index") << 7 << 0 << "1" << 0;
        QTest::newRow("bad column") << 0 << 4 << "1" << 0;
    }

    void compare()
    {
        QFETCH(int, index);
        QFETCH(int, column);
        QFETCH(QString, value);
        QFETCH(int, sign);
        const RecKeyList keys = sample();
        // Only the sign counts: qBound cuts the result to -1, 0 or 1, so a compare that returned a
        // difference of 7 would pass as 1.
        QCOMPARE(qBound(-1, keys.compare(index, column, value), 1), sign);
    }

    void compareSeveral()
    {
        const RecKeyList keys = sample();
        QCOMPARE(keys.compare(0, 0, QStringLiteral("9"), 1, QStringLiteral("1")) > 0, true);
        QCOMPARE(keys.compare(
                     0, 0, QStringLiteral("9"), 1, QStringLiteral("2"), 2, QStringLiteral("5"), 3, QStringLiteral("a")),
            0);
        // In this form the first two numbers are record indexes and the rest are columns. Records
        // 0 and 3 share id 9, so the visits decide, 2 against 1.
        QVERIFY(keys.compare(0, 3, 0, 1) > 0);
        QVERIFY(keys.compare(3, 1, 0) < 0);
        QCOMPARE(keys.compare(0, 3, 0), 0);
        QCOMPARE(keys.compare(0, 9, 0), 0);

        // A descending column turns the sign round.
        RecKeyList down = sample();
        // The order becomes 5000000000, 10, 9, 9. The last record's 9 is less than 10, but the
        // compare must be positive, since in this order 9 comes after 10.
        down.sort(0, false);
        QCOMPARE(down.last().id, 9);
        QVERIFY(down.compare(int(down.size()) - 1, 0, QStringLiteral("10")) > 0);
        QVERIFY(down.compare(0, 1, 0) < 0);
    }

    void cells()
    {
        RecKeyList keys = sample();
        QCOMPARE(keys.cell(2, 0), QStringLiteral("5000000000"));
        QCOMPARE(keys.cell(2, 1), QStringLiteral("-1"));
        QCOMPARE(keys.cell(1, 3), QStringLiteral("B"));
        QCOMPARE(keys.cell(5, 0), QString());
        QCOMPARE(keys.cell(0, 4), QString());
        keys.clear();
        QVERIFY(keys.isEmpty());
        QCOMPARE(keys.cell(0, 0), QString());
    }
};

OST_TEST(RecKeyListTest)
#include "tst_reckeylist.moc"
