/*
 * Checks how Q_UINT32RangeList and Q_UINT64RangeList read text, print it back, answer membership
 * questions and change value by value. Two tests run from tables: a slot ending in _data builds
 * the rows, and Qt Test calls the slot of the same name once per row, where QFETCH picks the
 * columns by name. Results are compared largely through GetRangeString, so the order of the
 * printed parts matters too.
 */
#include "OstTest.h"

#include "model/RangeList.h"

class RangeListTest : public QObject
{
    Q_OBJECT
private slots:
    void readAndPrint_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("ok32");
        QTest::addColumn<QString>("printed32");
        QTest::addColumn<bool>("ok64");
        QTest::addColumn<QString>("printed64");

        QTest::newRow("empty") << "" << true << "" << true << "";
        QTest::newRow("blanks") << "   " << true << "" << true << "";
        QTest::newRow("star") << "*" << true << "*" << true << "*";
        QTest::newRow("space star") << " *" << false << "" << false << "";
        QTest::newRow("star comma") << "*,5" << false << "" << false << "";
        // The whole range is shortened to a star only when it stands alone. Beside another part it
        // keeps its numbers, since a star with company could not be read back.
        QTest::newRow("whole beside others") << "1, 0-4294967295" << true << "1, 0-4294967295" << true << "1, 0-4294967295";
        QTest::newRow("whole 32") << "0-4294967295" << true << "*" << true << "0-4294967295";
        // 281474976710655 is 2^48 - 1, the largest value the 64-bit list takes, so here that list
        // prints the star and the 32-bit one refuses the text.
        QTest::newRow("whole 64") << "0-281474976710655" << false << "" << true << "*";
        QTest::newRow("mixed") << "1-3,7, 10~12" << true << "1-3, 7, 10-12" << true << "1-3, 7, 10-12";
        QTest::newRow("order kept") << "9, 1-3" << true << "9, 1-3" << true << "9, 1-3";
        QTest::newRow("overlap kept") << "1-5,3-7" << true << "1-5, 3-7" << true << "1-5, 3-7";
        QTest::newRow("blank separated") << "5 6" << true << "5, 6" << true << "5, 6";
        QTest::newRow("leading comma") << ",5" << true << "5" << true << "5";
        // A further mark moves the upper end again: 5-6 becomes 5-7 here, and in the next row 5-8
        // shrinks to 5-6, as the last number wins.
        QTest::newRow("chained mark") << "5-6-7" << true << "5-7" << true << "5-7";
        QTest::newRow("chained lower") << "5-8-6" << true << "5-6" << true << "5-6";
        // A failed read keeps what was accepted before the error, so a failing row can still
        // expect printed text, here the 5.
        QTest::newRow("descending") << "5-1" << false << "5" << false << "5";
        QTest::newRow("two commas") << "1,,2" << false << "1" << false << "1";
        QTest::newRow("ends with mark") << "1-" << false << "1" << false << "1";
        QTest::newRow("ends with comma") << "1," << false << "1" << false << "1";
        QTest::newRow("begins with mark") << "-5" << false << "" << false << "";
        QTest::newRow("letter after part") << "1-3a" << false << "1-3" << false << "1-3";
        QTest::newRow("plus sign") << "+3" << false << "" << false << "";
        QTest::newRow("64 max") << "281474976710655" << false << "" << true << "281474976710655";
        QTest::newRow("64 past max") << "281474976710656" << false << "" << false << "";
        QTest::newRow("32 past max") << "4294967296" << false << "" << true << "4294967296";
    }

    void readAndPrint()
    {
        QFETCH(QString, text);
        QFETCH(bool, ok32);
        QFETCH(QString, printed32);
        QFETCH(bool, ok64);
        QFETCH(QString, printed64);

        // The rows have to hold whatever pos contains on entry: 99 for the first list, and for the
        // second whatever the first call left in it.
        unsigned int pos = 99;
        Q_UINT32RangeList l32;
        QCOMPARE(l32.updateList(text, pos), ok32);
        // An empty expected text in a failing row means the leftover is not compared; in a passing
        // row it is compared and means an empty list.
        if (ok32 || !printed32.isEmpty())
            QCOMPARE(l32.GetRangeString(), printed32);

        Q_UINT64RangeList l64;
        QCOMPARE(l64.updateList(text, pos), ok64);
        if (ok64 || !printed64.isEmpty())
            QCOMPARE(l64.GetRangeString(), printed64);
    }

    void failurePositionPointsAtOffendingCharacter()
    {
        Q_UINT32RangeList list;
        unsigned int pos = 0;
        QVERIFY(!list.updateList(QStringLiteral("1-3, x"), pos));
        // Positions count from 0: in "1-3, x" the comma is at 3, the blank at 4 and the x at 5.
        QCOMPARE(pos, 5u);
    }

    void membershipAndBounds()
    {
        Q_UINT32RangeList list;
        unsigned int pos = 0;
        QCOMPARE(list.getMin(), 0u);
        QCOMPARE(list.getMax(), 0u);
        QVERIFY(list.updateList(QStringLiteral("9, 1-3"), pos));
        QCOMPARE(list.getMin(), 1u);
        QCOMPARE(list.getMax(), 9u);
        QVERIFY(list.isInRange(2));
        QVERIFY(list.isInRange(9));
        QVERIFY(!list.isInRange(5));

        Q_UINT32RangeList empty, other, apart;
        // An empty list counts as intersecting, whichever side it is on.
        QVERIFY(list.isIntersecting(&empty));
        QVERIFY(empty.isIntersecting(&list));
        QVERIFY(other.updateList(QStringLiteral("3-5"), pos));
        QVERIFY(list.isIntersecting(&other));
        // 4-8 and 10 fill the gaps around 1-3 and 9: neighbours that share no value do not
        // intersect.
        QVERIFY(apart.updateList(QStringLiteral("4-8,10"), pos));
        QVERIFY(!list.isIntersecting(&apart));

        Q_UINT64RangeList all;
        QVERIFY(all.updateList(QStringLiteral("*"), pos));
        QVERIFY(all.isInRange(Q_UINT64RangeList::maxValue));
        QVERIFY(!all.isInRange(Q_UINT64RangeList::maxValue + 1));
    }

    void addAndRemove_data()
    {
        QTest::addColumn<QString>("start");
        QTest::addColumn<bool>("add");
        QTest::addColumn<uint>("value");
        QTest::addColumn<bool>("result");
        QTest::addColumn<QString>("after");

        QTest::newRow("add joins two") << "1-3, 5-7" << true << 4u << true << "1-7";
        QTest::newRow("add extends high") << "1-3" << true << 4u << true << "1-4";
        QTest::newRow("add extends low") << "1-3" << true << 0u << true << "0-3";
        QTest::newRow("add appends") << "1-3" << true << 9u << true << "1-3, 9";
        QTest::newRow("add to empty") << "" << true << 4u << true << "4";
        QTest::newRow("add below later range") << "9, 5-7" << true << 4u << true << "9, 4-7";
        // At the top of 32 bits value + 1 wraps to 0, so joining has to work without stepping past
        // the end.
        QTest::newRow("add top value") << "4294967294" << true << 4294967295u << true << "4294967294-4294967295";
        // The lower half stays in place and the upper half goes to the end of the list, so 6-9
        // follows 20-30.
        QTest::newRow("remove splits") << "1-9, 20-30" << false << 5u << true << "1-4, 20-30, 6-9";
        QTest::newRow("remove single") << "1" << false << 1u << true << "";
        QTest::newRow("remove low") << "1-9" << false << 1u << true << "2-9";
        QTest::newRow("remove high") << "1-9" << false << 9u << true << "1-8";
        QTest::newRow("remove absent") << "1-9" << false << 10u << false << "1-9";
        QTest::newRow("remove from star") << "*" << false << 0u << true << "1-4294967295";
    }

    void addAndRemove()
    {
        QFETCH(QString, start);
        QFETCH(bool, add);
        QFETCH(uint, value);
        QFETCH(bool, result);
        QFETCH(QString, after);

        Q_UINT32RangeList list;
        unsigned int pos = 0;
        QVERIFY(list.updateList(start, pos));
        QCOMPARE(add ? list.addToRange(value) : list.removeFromRange(value), result);
        QCOMPARE(list.GetRangeString(), after);
    }

    void mergeAppendsCopies()
    {
        Q_UINT64RangeList a, b;
        unsigned int pos = 0;
        QVERIFY(a.updateList(QStringLiteral("1-3"), pos));
        QVERIFY(b.updateList(QStringLiteral("2-5, 9"), pos));
        a.mergeRange(&b);
        QCOMPARE(a.GetRangeString(), QStringLiteral("1-3, 2-5, 9"));
        QCOMPARE(b.GetRangeString(), QStringLiteral("2-5, 9"));
        // Merging a list into itself has to stop at the parts it held at the start: three parts
        // become six.
        a.mergeRange(&a);
        QCOMPARE(a.GetRangeString(), QStringLiteral("1-3, 2-5, 9, 1-3, 2-5, 9"));

        Q_UINT64RangeList copy(b);
        b.clear();
        QCOMPARE(copy.GetRangeString(), QStringLiteral("2-5, 9"));
    }

    void rangeConstructorOrdersEnds()
    {
        const Q_UINT32Range r(7, 2);
        QCOMPARE(r.low, 2u);
        QCOMPARE(r.high, 7u);
        QCOMPARE(r.GetRangeString(), QStringLiteral("2-7"));
    }
};
OST_TEST(RangeListTest)

#include "tst_rangelist.moc"
