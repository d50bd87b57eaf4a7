/*
 * Feeds text replies to StatusMatrix and reads the counts back as single cells, level sums, status
 * sums and grand totals. A reply line is one level of ten fields split by bars: four data counts,
 * three qc counts, then three rsn counts. A matrix keeps its numbers from one load to the next, so
 * each test starts with a new one.
 */
#include "OstTest.h"

#include "status/StatusMatrix.h"

#include <QTest>
#include <QTextStream>

// The counts of a status reply by level and status.
class StatusMatrixTest : public QObject
{
    Q_OBJECT

    static void load(StatusMatrix &m, QString body)
    {
        // The stream works on the by-value copy because QTextStream needs a pointer to a string it
        // may change. Its position is gone on return, so a test that looks at what follows the
        // counts opens its own stream.
        QTextStream in(&body);
        m.load(in);
    }

private slots:
    void firstLine_data()
    {
        QTest::addColumn<QString>("body");
        QTest::addColumn<int>("pending");
        QTest::addColumn<int>("final");
        QTest::addColumn<int>("qcLevel0");
        QTest::addColumn<int>("dataLevel0");
        QTest::newRow("plain") << "12|0|3|40|1|2|5|0|0|1\n" << 12 << 40 << 8 << 55;
        // The #x line has ten fields, so it is the leading # that gets it skipped, not its field
        // count.
        QTest::newRow("comments and blanks first") << "# status\n\n   \n#x|1|1|1|1|1|1|1|1|1\n12|0|3|40|1|2|5|0|0|1\n"
                                                   << 12 << 40 << 8 << 55;
        // A line short of ten fields takes up no level: the line after it becomes level 0.
        QTest::newRow("nine fields use no level") << "9|9|9|9|9|9|9|9|9\n12|0|3|40|1|2|5|0|0|1\n"
                                                  << 12 << 40 << 8 << 55;
        QTest::newRow("eleven fields") << "12|0|3|40|1|2|5|0|0|1|\n" << 12 << 40 << 8 << 55;
        QTest::newRow("blanks around digits") << " 7 |0|0| 40 |1|2|5|0|0|1\n" << 7 << 40 << 8 << 47;
        // A field that does not read as an int counts 0 without spoiling its line: 0 + 0 + 0 + 40
        // gives 40.
        QTest::newRow("letters, empty, eleven digits") << "ab||12345678901|40|1|2|5|0|0|1\n" << 0 << 40 << 8 << 40;
    }
    void firstLine()
    {
        QFETCH(QString, body);
        StatusMatrix m;
        load(m, body);
        QFETCH(int, pending);
        QCOMPARE(m.dataCnt(0, 0), pending);
        QFETCH(int, final);
        QCOMPARE(m.dataCnt(0, 3), final);
        QFETCH(int, qcLevel0);
        QCOMPARE(m.qcCntLevel(0), qcLevel0);
        QFETCH(int, dataLevel0);
        QCOMPARE(m.dataCntLevel(0), dataLevel0);
    }

    void cellsAndTotals()
    {
        StatusMatrix m;
        load(m, QStringLiteral("12|0|3|40|1|2|5|0|0|1\n0|1|0|0|0|0|0|4|2|0\n"));
        QCOMPARE(m.dataCnt(0, 2), 3);
        QCOMPARE(m.qcCnt(0, 1), 2);
        QCOMPARE(m.qcCnt(0, 2), 5);
        QCOMPARE(m.rsnCntStatus(2), 1);
        // Level 1 ends in 4, 2 and 0, which makes 6; the 1 of level 0 brings the rsn total to 7.
        QCOMPARE(m.rsnCntLevel(1), 6);
        QCOMPARE(m.dataCntStatus(1), 1);
        QCOMPARE(m.dataCnt(), 56);
        QCOMPARE(m.qcCnt(), 8);
        QCOMPARE(m.rsnCnt(), 7);
        // Out of range reads nothing.
        QCOMPARE(m.dataCntStatus(4), 0);
        QCOMPARE(m.qcCntStatus(3), 0);
        QCOMPARE(m.rsnCnt(8, 0), 0);
        QCOMPARE(m.qcCnt(-1, 0), 0);
    }

    void readsEightLinesAndKeepsTheRest()
    {
        QString body;
        for (int l = 0; l < 9; ++l)
            body += QStringLiteral("%1|0|0|0|0|0|0|0|0|0\n").arg(l + 1);
        body += QStringLiteral("tail\n");
        QTextStream in(&body);
        StatusMatrix m;
        m.load(in);
        // Line eight lands in level 7 and the total is 1 + 2 + ... + 8 = 36, so the ninth line is
        // neither counted nor taken from the stream.
        QCOMPARE(m.dataCnt(7, 0), 8);
        QCOMPARE(m.dataCnt(), 36);
        QCOMPARE(in.readLine(), QStringLiteral("9|0|0|0|0|0|0|0|0|0"));
        // A shorter reply leaves the other levels until the matrix is cleared.
        load(m, QStringLiteral("5|0|0|0|0|0|0|0|0|0\n"));
        QCOMPARE(m.dataCnt(0, 0), 5);
        QCOMPARE(m.dataCnt(7, 0), 8);
        m.clear();
        QCOMPARE(m.dataCnt(), 0);
    }

    void levelVisibility()
    {
        StatusMatrix m;
        load(m, QStringLiteral("1|0|0|0|0|0|0|0|0|0\n"));
        QVERIFY(m.isLevelVisible(0));
        QVERIFY(!m.isLevelVisible(5));
        QStringList labels = { "", "", "", "", "", "", "", "", "" };
        m.setLevelLabels(labels);
        QVERIFY(!m.isLevelVisible(5));
        // The label is set after the list was handed over and still shows the level: the matrix
        // looks at the caller's list, which therefore has to outlive its use there.
        labels[5] = QStringLiteral("Monitor: 5");
        QVERIFY(m.isLevelVisible(5));
        // Level 8 lies past the eight loaded levels, so its label alone decides.
        QVERIFY(!m.isLevelVisible(8));
        labels[8] = QStringLiteral("Extra");
        QVERIFY(m.isLevelVisible(8));
        QVERIFY(!m.isLevelVisible(-1));
    }
};

OST_TEST(StatusMatrixTest)
#include "tst_statusmatrix.moc"
