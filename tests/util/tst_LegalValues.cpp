#include "OstTest.h"
#include "TestSupport.h"

#include "util/LegalValues.h"

class LegalValuesTest : public QObject
{
    Q_OBJECT
private slots:
    void numbers_data()
    {
        QTest::addColumn<QString>("legal");
        QTest::addColumn<double>("value");
        QTest::addColumn<bool>("legalValue");
        const QString mixed = QStringLiteral("1-10, 20~30, 99");
        QTest::newRow("low end") << mixed << 1.0 << true;
        QTest::newRow("high end") << mixed << 10.0 << true;
        QTest::newRow("tilde range") << mixed << 25.0 << true;
        QTest::newRow("single") << mixed << 99.0 << true;
        QTest::newRow("between") << mixed << 11.0 << false;
        QTest::newRow("below") << mixed << 0.0 << false;
        QTest::newRow("fraction inside") << mixed << 9.5 << true;
        const QString negative = QStringLiteral("-10--1");
        QTest::newRow("negative range") << negative << -5.0 << true;
        QTest::newRow("below negative range") << negative << -11.0 << false;
        QTest::newRow("above negative range") << negative << 0.0 << false;
        QTest::newRow("signed bounds") << QStringLiteral("-5~+5") << 0.0 << true;
        QTest::newRow("spaces") << QStringLiteral("1 - 3") << 2.0 << true;
        QTest::newRow("negative single") << QStringLiteral("-7") << -7.0 << true;
        QTest::newRow("empty elements") << QStringLiteral(",,5,") << 5.0 << true;
        QTest::newRow("no number admits 0") << QStringLiteral("abc") << 0.0 << true;
        QTest::newRow("no number admits only 0") << QStringLiteral("abc") << 1.0 << false;
        QTest::newRow("above 32 bits") << QStringLiteral("0-9999999999") << 2147483648.0 << false;
        QTest::newRow("32-bit limit") << QStringLiteral("0-9999999999") << 2147483647.0 << true;
        QTest::newRow("query control site") << QStringLiteral("0~21460") << 21460.0 << true;
        QTest::newRow("not a number") << QStringLiteral("abc") << qQNaN() << false;
    }
    void numbers()
    {
        QFETCH(QString, legal);
        QFETCH(double, value);
        QFETCH(bool, legalValue);
        QCOMPARE(isNumValid(legal, value), legalValue);
        if (value == int(value))
            QCOMPARE(isNumValid(legal, int(value)), legalValue);
    }

    void wideNumbers_data()
    {
        QTest::addColumn<QString>("legal");
        QTest::addColumn<qlonglong>("value");
        QTest::addColumn<bool>("legalValue");
        const QString big = QStringLiteral("1-1000000000000");
        QTest::newRow("inside a wide range") << big << 999999999999ll << true;
        QTest::newRow("above a wide range") << big << 1000000000001ll << false;
        QTest::newRow("2^48") << QStringLiteral("0-999999999999999") << (1ll << 48) << false;
        QTest::newRow("2^48 - 1") << QStringLiteral("0-999999999999999") << (1ll << 48) - 1 << true;
        QTest::newRow("-2^48") << QStringLiteral("-999999999999999-0") << -(1ll << 48) << true;
        QTest::newRow("no number admits nothing") << QStringLiteral("abc") << 0ll << false;
        QTest::newRow("unreadable element stops") << QStringLiteral("5,abc,7") << 7ll << false;
        QTest::newRow("match before unreadable") << QStringLiteral("5,abc,7") << 5ll << true;
        QTest::newRow("fraction reads as double") << QStringLiteral("1.5-2.5") << 2ll << true;
        QTest::newRow("signed bounds") << QStringLiteral("-5~+5") << -5ll << true;
    }
    void wideNumbers()
    {
        QFETCH(QString, legal);
        QFETCH(qlonglong, value);
        QFETCH(bool, legalValue);
        QCOMPARE(isNumValid(legal, (long long)value), legalValue);
    }

    void numRange_data()
    {
        QTest::addColumn<QString>("legal");
        QTest::addColumn<bool>("wellFormed");
        QTest::addColumn<double>("lowest");
        QTest::addColumn<double>("highest");
        QTest::newRow("range and single") << QStringLiteral("1-10,20") << true << 1.0 << 20.0;
        QTest::newRow("negative range") << QStringLiteral("-10--1, 5") << true << -10.0 << 5.0;
        QTest::newRow("fractions") << QStringLiteral("0.5~2.5") << true << 0.5 << 2.5;
        QTest::newRow("descending") << QStringLiteral("10-1") << false << 2147483647.0 << -2147483648.0;
        QTest::newRow("two separators") << QStringLiteral("1-2-3") << false << 2147483647.0 << -2147483648.0;
        QTest::newRow("letter after a number") << QStringLiteral("1,x") << false << 1.0 << 1.0;
        QTest::newRow("above 32 bits") << QStringLiteral("3000000000") << false << 2147483647.0 << 3000000000.0;
        QTest::newRow("infinite") << QStringLiteral("1-inf") << false << 2147483647.0 << -2147483648.0;
        QTest::newRow("empty") << QString() << true << 2147483647.0 << -2147483648.0;
    }
    void numRange()
    {
        QFETCH(QString, legal);
        QFETCH(bool, wellFormed);
        QFETCH(double, lowest);
        QFETCH(double, highest);
        double low = 0;
        double high = 0;
        QCOMPARE(isValidNumRange(legal, low, high), wellFormed);
        QCOMPARE(low, lowest);
        QCOMPARE(high, highest);
    }

    void digitRuns_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("fits");
        QTest::newRow("run too long") << QStringLiteral("0123-45") << false;
        QTest::newRow("runs fit") << QStringLiteral("12-45") << true;
        QTest::newRow("no digits") << QStringLiteral("abc") << true;
        QTest::newRow("above high") << QStringLiteral("1000") << false;
        QTest::newRow("signs not read") << QStringLiteral("-5") << true;
        QTest::newRow("run beyond 64 bits") << QStringLiteral("99999999999999999999999") << false;
    }
    void digitRuns()
    {
        QFETCH(QString, text);
        QFETCH(bool, fits);
        const int digits = QByteArray(QTest::currentDataTag()) == "run beyond 64 bits" ? 30 : 3;
        QCOMPARE(isValidNum(text, 0, 999, digits), fits);
        QCOMPARE(isInBoundary(text, 0, 999, digits), fits);
    }

    void formatMask_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("mask");
        QTest::addColumn<bool>("matches");
        QTest::newRow("decimal") << QStringLiteral("123.4") << QStringLiteral("nnn.n") << true;
        QTest::newRow("no point") << QStringLiteral("1234") << QStringLiteral("nnn.n") << false;
        QTest::newRow("comma for the point") << QStringLiteral("123,4") << QStringLiteral("nnn.n") << false;
        QTest::newRow("plus sign") << QStringLiteral("+12") << QStringLiteral("Snn") << true;
        QTest::newRow("minus sign") << QStringLiteral("-12") << QStringLiteral("Snn") << true;
        QTest::newRow("digit for a sign") << QStringLiteral("012") << QStringLiteral("Snn") << false;
        QTest::newRow("sign or digit: digit") << QStringLiteral("012") << QStringLiteral("snn") << true;
        QTest::newRow("sign or digit: sign") << QStringLiteral("-12") << QStringLiteral("snn") << true;
        QTest::newRow("partial match") << QStringLiteral("12") << QStringLiteral("nnn") << false;
        QTest::newRow("literal characters") << QStringLiteral("(12)") << QStringLiteral("(nn)") << true;
    }
    void formatMask()
    {
        QFETCH(QString, value);
        QFETCH(QString, mask);
        QFETCH(bool, matches);
        QCOMPARE(matchNumFormat(value, mask), matches);
    }

    void textItems_data()
    {
        QTest::addColumn<QString>("legal");
        QTest::addColumn<bool>("wellFormed");
        QTest::addColumn<QStringList>("items");
        QTest::newRow("empty quotes") << QStringLiteral("a,b,\"c, d\",\"\"") << false << QStringList {};
        QTest::newRow("quoted comma") << QStringLiteral(
            "a,\"b,c\" ,d") << true << QStringList { QStringLiteral("a"), QStringLiteral("b,c"), QStringLiteral("d") };
        QTest::newRow("quote after a letter") << QStringLiteral("x\"y\"") << false << QStringList {};
        QTest::newRow("letter after a quote") << QStringLiteral("\"y\"x") << false << QStringList {};
        QTest::newRow("unclosed quote") << QStringLiteral("a,\"b") << false << QStringList {};
        QTest::newRow("blank markers") << QStringLiteral("$(blank),yes,no") << true
                                       << QStringList { QStringLiteral("yes"), QStringLiteral("no") };
        QTest::newRow("not blank marker")
            << QStringLiteral("yes,!$(blank)") << true << QStringList { QStringLiteral("yes") };
        QTest::newRow("quoted spaces kept")
            << QStringLiteral(" \" a \" , b ") << true << QStringList { QStringLiteral(" a "), QStringLiteral("b") };
        QTest::newRow("two quoted items")
            << QStringLiteral("\"a\",\"b\"") << true << QStringList { QStringLiteral("a"), QStringLiteral("b") };
        QTest::newRow("empty") << QString() << true << QStringList {};
    }
    void textItems()
    {
        QFETCH(QString, legal);
        QFETCH(bool, wellFormed);
        QFETCH(QStringList, items);
        QStringList out { QStringLiteral("left over") };
        QCOMPARE(isStringRangeValid(legal, out), wellFormed);
        if (wellFormed)
            QCOMPARE(out, items);
    }
};
OST_TEST(LegalValuesTest)

#include "tst_LegalValues.moc"
