/*
 * Checks the packing of a site and a date into a control number and back, the reading of a server
 * reply's success and error elements, and a byte-limited cache that drops the entry unused for
 * longest. Numbers made by the first table are decoded again in the same slot, so both directions
 * are held to one format. A second table feeds the decoder numbers that the encoder would not
 * produce. The cache slots each build their own caches and follow the order of the keys and the
 * bytes in use.
 */
#include "OstTest.h"

#include "util/ControlNumbers.h"
#include "util/VXcache.h"

class ControlNumberTest : public QObject
{
    Q_OBJECT

private slots:
    // In these rows the number is the site padded to five digits, then five digits worth (year -
    // 1990) * 512 + month * 32 + day. For 150315 that is 25 * 512 + 3 * 32 + 15 = 12911.
    void compute_data()
    {
        QTest::addColumn<QString>("site");
        QTest::addColumn<QString>("date");
        QTest::addColumn<QString>("number");
        QTest::newRow("2015") << "12"
                              << "150315"
                              << "0001212911";
        // Two-digit years from 90 to 99 belong to the 1900s and 00 to 89 to the 2000s, so 99 gives
        // 9 * 512 and 89, in the next row, gives 99 * 512.
        QTest::newRow("1999") << "7"
                              << "991231"
                              << "0000705023";
        QTest::newRow("2089") << "12"
                              << "891231"
                              << "0001251103";
        QTest::newRow("1990") << "1"
                              << "900101"
                              << "0000100033";
        // A site of more than five digits is not cut, so the number grows to eleven digits.
        QTest::newRow("long site") << "123456"
                                   << "150315"
                                   << "12345612911";
        // Input that cannot be encoded gives an empty string, not a partial number.
        QTest::newRow("blank site") << "  "
                                    << "150315"
                                    << "";
        QTest::newRow("blank date") << "12"
                                    << ""
                                    << "";
        QTest::newRow("month 13") << "12"
                                  << "151332"
                                  << "";
        QTest::newRow("not digits") << "12"
                                    << "15031x"
                                    << "";
        QTest::newRow("29 Feb 1996") << "3"
                                     << "960229"
                                     << "0000303165";
        // 2000 is a leap year although it ends a century; 2001 in the next row is not, and its 29
        // February is refused.
        QTest::newRow("29 Feb 2000") << "3"
                                     << "000229"
                                     << "0000305213";
        QTest::newRow("29 Feb 2001") << "3"
                                     << "010229"
                                     << "";
        QTest::newRow("31 Apr") << "3"
                                << "150431"
                                << "";
    }
    void compute()
    {
        QFETCH(QString, site);
        QFETCH(QString, date);
        QFETCH(QString, number);
        QCOMPARE(computeQCControlNumber(site, date), number);
        // The way back is tried just for sites of up to five digits, the width the number's layout
        // gives them. The printed form pads the site to three digits: 12 and 150315 give
        // "012-150315".
        if (!number.isEmpty() && site.size() <= 5)
            QCOMPARE(QcCntlNo2SiteDate(number, true),
                QStringLiteral("%1-%2").arg(site.toInt(), 3, 10, QLatin1Char('0')).arg(date));
    }

    void decode_data()
    {
        QTest::addColumn<QString>("number");
        QTest::addColumn<bool>("encoded");
        QTest::addColumn<QString>("printed");
        // A number whose day or month is out of range comes back unchanged instead of as a date.
        QTest::newRow("day 0") << "0001200000" << true << "0001200000";
        // 416 is 13 * 32, so the month reads as 13 and the day as 0.
        QTest::newRow("month 13") << "0001200416" << true << "0001200416";
        QTest::newRow("short") << "1234" << true << "1234";
        // 12895 is 25 * 512 + 2 * 32 + 31. The decoder prints 31 February, as it checks the ranges
        // but not the length of the month; the encoder does check it.
        QTest::newRow("unchecked calendar") << "0001212895" << true << "012-150231";
        // In the plain form the last six digits are the date and what stands before them is the
        // site. Five digits are too few and come back as they are.
        QTest::newRow("plain") << "12150315" << false << "012-150315";
        QTest::newRow("plain short") << "12345" << false << "12345";
    }
    void decode()
    {
        QFETCH(QString, number);
        QFETCH(bool, encoded);
        QFETCH(QString, printed);
        QCOMPARE(QcCntlNo2SiteDate(number, encoded), printed);
    }

    void replyHeader_data()
    {
        QTest::addColumn<QString>("xml");
        QTest::addColumn<bool>("result");
        QTest::addColumn<QString>("error");
        QTest::newRow("yes") << "<R><SUCCESS>yes</SUCCESS></R>" << true << "";
        QTest::newRow("no with error") << "<R><SUCCESS>no</SUCCESS><ERROR>Page locked</ERROR></R>" << false
                                       << "Page locked";
        // The answer is compared with regard to case, so "YES" is not a success.
        QTest::newRow("upper case") << "<R><SUCCESS>YES</SUCCESS></R>" << false << "";
        // The caller's flag is set: an ERROR before any SUCCESS is passed over.
        QTest::newRow("error before success") << "<R><ERROR>early</ERROR><SUCCESS>no</SUCCESS></R>" << false << "";
        QTest::newRow("error before and after")
            << "<R><ERROR>early</ERROR><SUCCESS>no</SUCCESS><ERROR>late</ERROR></R>" << false << "late";
        QTest::newRow("no SUCCESS element") << "<R><OTHER>yes</OTHER></R>" << false << "";
        // A reply that cannot be parsed fails with no error text, so callers cannot count on
        // having one to show.
        QTest::newRow("not XML") << "garbage" << false << "";
    }
    void replyHeader()
    {
        QFETCH(QString, xml);
        QFETCH(bool, result);
        QFETCH(QString, error);
        // Starts as true so that a failing reply shows that the parser itself stores false.
        bool ok = true;
        QString text;
        QCOMPARE(parseXMLResponseHeader(xml, &ok, text), result);
        QCOMPARE(ok, result);
        QCOMPARE(text, error);
    }
};

OST_TEST(ControlNumberTest)

class CacheTest : public QObject
{
    Q_OBJECT

private slots:
    void evictsLeastRecentlyUsed()
    {
        // Three entries of 40 bytes would make 120, over the limit of 100, so the oldest goes and
        // 80 bytes remain. The keys are listed with the latest used first.
        VXcache cache(100);
        QVERIFY(cache.insert(QStringLiteral("a"), QByteArray(40, 'a'), QStringLiteral("start"), QStringLiteral("End")));
        cache.insert(QStringLiteral("b"), QByteArray(40, 'b'), QString(), QString());
        cache.insert(QStringLiteral("c"), QByteArray(40, 'c'), QString(), QString());
        QCOMPARE(cache.keys(), (QStringList { "c", "b" }));
        QCOMPARE(cache.usedBytes(), 80);

        VXcache touched(100);
        touched.insert(QStringLiteral("a"), QByteArray(40, 'a'), QStringLiteral("start"), QStringLiteral("End"));
        touched.insert(QStringLiteral("b"), QByteArray(40, 'b'), QString(), QString());
        // Fetching an entry counts as using it and moves "a" ahead of "b".
        VXcacheData *a = touched.object(QStringLiteral("a"));
        QVERIFY(a);
        QCOMPARE(a->startText, QStringLiteral("start"));
        // Asking whether an entry exists does not count as use: "b" is still the one dropped by
        // the next insert.
        QVERIFY(touched.contains(QStringLiteral("b")));
        touched.insert(QStringLiteral("c"), QByteArray(40, 'c'), QString(), QString());
        QCOMPARE(touched.keys(), (QStringList { "c", "a" }));
        QVERIFY(!touched.object(QStringLiteral("b")));
        QVERIFY(!touched.remove(QStringLiteral("b")));
        QCOMPARE(touched.usedBytes(), 80);
    }

    void oversizeAndReplacement()
    {
        VXcache cache(100);
        cache.insert(QStringLiteral("a"), QByteArray(40, 'a'), QString(), QString());
        // The same key replaces the entry, and the old 40 bytes are taken off the total.
        cache.insert(QStringLiteral("a"), QByteArray(10, 'x'), QString(), QString());
        QCOMPARE(cache.keys(), QStringList { QStringLiteral("a") });
        QCOMPARE(cache.usedBytes(), 10);

        // An entry larger than the limit is not refused: it pushes out the others and raises the
        // limit to its own size.
        cache.insert(QStringLiteral("big"), QByteArray(150, 'b'), QString(), QString());
        QCOMPARE(cache.keys(), QStringList { QStringLiteral("big") });
        QCOMPARE(cache.getLimit(), 150);
        QCOMPARE(cache.usedBytes(), 150);

        // The same entry inserted again stays alive.
        VXcacheData *big = cache.object(QStringLiteral("big"));
        // The old and the new entry are one object here, so replacing must not delete it; the next
        // line reads its data to show that it still lives.
        QVERIFY(cache.insert(big));
        QCOMPARE(cache.object(QStringLiteral("big"))->data.size(), 150);
        QVERIFY(!cache.insert(nullptr));

        // Lowering the limit evicts at once, without waiting for an insert.
        cache.setLimit(0);
        QVERIFY(cache.keys().isEmpty());
        QCOMPARE(cache.usedBytes(), 0);
    }
};

OST_TEST(CacheTest)
#include "tst_controlnumbers.moc"
