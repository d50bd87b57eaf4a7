// The blinded-field list: which texts read, and the plates and
// fields each part covers.

#include "OstTest.h"

#include "output/core/PFlist.h"

#include <QTest>

class PFlistTest : public QObject
{
    Q_OBJECT

private slots:
    void parse_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("ok");
        // The parts read: plates then fields, "*" for an empty list.
        QTest::addColumn<QString>("parts");
        QTest::newRow("all of all") << "*:*" << true << "*:*";
        // "~" and "-" both mark a range, and the range is stored as its single plates.
        QTest::newRow("plates 1-3") << "1~3:7,9" << true << "1,2,3:7,9";
        // Reading fails at the second part, yet the part read before it stays in the list.
        QTest::newRow("star then plate") << "*:7;3:8" << false << "*:7";
        QTest::newRow("fields below 6") << "3:1~5" << false << "";
        QTest::newRow("plate above 501") << "600:7" << false << "";
        QTest::newRow("lone star") << "*" << false << "";
        // "*:*" covers everything, so it replaces the earlier part, and "2:8" after it is not
        // read.
        QTest::newRow("star ends the text") << "1:7; *:*; 2:8" << true << "*:*";
        QTest::newRow("star drops earlier") << "1:7; *:8" << true << "*:8";
        QTest::newRow("plate named twice") << "4,4~5, 4:6 ; 7 : *" << true << "4,5:6;7:*";
        // The upper ends are cut to 501 and 2000. A plate that starts above the limit, as in
        // "600:7", is refused instead.
        QTest::newRow("clamped ranges") << "500-900:1999~3000" << true << "500,501:1999,2000";
        // Plate 3 belongs to the first part already, so the second keeps just plate 2. In the next
        // row no plate is left over, and the parse fails.
        QTest::newRow("plate again") << "3:7;2-3:8" << true << "3:7;2:8";
        QTest::newRow("only plate again") << "3:7;3:8" << false << "3:7";
        QTest::newRow("unreadable") << "a:7" << false << "";
        QTest::newRow("empty") << " ; " << false << "";
        QTest::newRow("second colon") << "2:7:9" << true << "2:7";
    }

    void parse()
    {
        QFETCH(QString, text);
        QFETCH(bool, ok);
        QFETCH(QString, parts);
        PFlist list;
        QCOMPARE(list.parse(text), ok);
        QStringList read;
        auto join = [](const QList<int> &v) {
            // An empty list inside a part stands for all plates or all fields.
            if (v.isEmpty())
                return QStringLiteral("*");
            QStringList s;
            for (int n : v)
                s << QString::number(n);
            return s.join(QLatin1Char(','));
        };
        for (const PFspec *s : std::as_const(list))
            read << join(s->plates) + QLatin1Char(':') + join(s->fields);
        QCOMPARE(read.join(QLatin1Char(';')), parts);
    }

    void plateInList()
    {
        PFlist list;
        QVERIFY(list.parse(QStringLiteral("2~3:7")));
        QVERIFY(list.isPlateInList(2) && list.isPlateInList(3));
        QVERIFY(!list.isPlateInList(4));
        // The second parse replaces the parts of the first.
        QVERIFY(list.parse(QStringLiteral("*:*")));
        QVERIFY(list.isPlateInList(400));
        list.clear();
        // With no parts the list covers no plate, unlike a part whose plate list is empty.
        QVERIFY(!list.isPlateInList(1));
    }
};

OST_TEST(PFlistTest)

#include "tst_pflist.moc"
