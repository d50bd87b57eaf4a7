/*
 * Checks how column data judges time and date texts against a format, and how it orders timestamps
 * against each other and against a set clock. Qt Test runs times, dates and compare once per row
 * of the matching _data function, and the rows are fetched by column name. Each run builds its own
 * StudyFixture, so clock and start year do not carry over from row to row. The timestamp tests set
 * both before asking for an order, because the expected results rest on a now in June 2010 and on
 * years counted from 2000.
 */
#include "OstTest.h"
#include "TestSupport.h"

#include "EntryFixture.h"

#include <QDateTime>

using entryfixture::StudyFixture;

class TimestampTest : public QObject
{
    Q_OBJECT
private slots:
    void times_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("format");
        QTest::addColumn<bool>("valid");
        QTest::newRow("short hour") << "9:05"
                                    << "hh:mm" << false;
        // Five characters against a format of eight: missing seconds are not taken as zero.
        QTest::newRow("lengths differ") << "09:05"
                                        << "hh:mm:ss" << false;
        QTest::newRow("no hour 24") << "24:00"
                                    << "hh:mm" << false;
        QTest::newRow("last second") << "23:59:59"
                                     << "hh:mm:ss" << true;
        // The 12 would pass as minutes, so it is the 60 that this row refuses.
        QTest::newRow("no minute 60") << "12:60"
                                      << "nn:nn" << false;
        QTest::newRow("midnight") << "00:00"
                                  << "hh:mm" << true;
        QTest::newRow("no second 60") << "12:00:60"
                                      << "hh:mm:ss" << false;
        QTest::newRow("wrong separator") << "12.30"
                                         << "hh:mm" << false;
        // Text and format are both four characters long, so equal length alone does not make a
        // time valid.
        QTest::newRow("other length") << "12:3"
                                      << "hh:m" << false;
    }
    void times()
    {
        QFETCH(QString, text);
        QFETCH(QString, format);
        QFETCH(bool, valid);
        StudyFixture fx;
        auto data = fx.column(EDC_TYPE_TIME, fx.plate, 9);
        QCOMPARE(data->isValidTime(text, format), valid);
    }

    void dates_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("format");
        QTest::addColumn<int>("startYear");
        QTest::addColumn<bool>("valid");
        QTest::newRow("lengths differ") << "9/12/31"
                                        << "yy/mm/dd" << 0 << false;
        QTest::newRow("valid") << "09/12/31"
                               << "yy/mm/dd" << 0 << true;
        QTest::newRow("leap day 2000") << "000229"
                                       << "yymmdd" << 0 << true;
        QTest::newRow("no leap day 2001") << "010229"
                                          << "yymmdd" << 0 << false;
        // The same text as in the row for 2000, but counted from 1900: 00 is then 1900, which
        // divides by 100 and not by 400 and so has no 29 February.
        QTest::newRow("leap day 1900 is none") << "000229"
                                               << "yymmdd" << 1900 << false;
        QTest::newRow("four digit year") << "2009-12-31"
                                         << "yyyy-mm-dd" << 0 << true;
        QTest::newRow("no such month") << "09/13/01"
                                       << "yy/mm/dd" << 0 << false;
    }
    void dates()
    {
        QFETCH(QString, text);
        QFETCH(QString, format);
        QFETCH(int, startYear);
        QFETCH(bool, valid);
        StudyFixture fx;
        auto data = fx.column(EDC_TYPE_DATE, fx.plate, 9);
        QCOMPARE(data->isValidDate(text, format, startYear), valid);
    }

    void compare_data()
    {
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        QTest::addColumn<bool>("readable");
        QTest::addColumn<int>("sign");
        // Only nine hours lie between the two, yet the dates differ by one and the first counts as
        // later.
        QTest::newRow("a day apart") << "10/01/02 08:00:00"
                                     << "10/01/01 23:00:00" << true << 1;
        QTest::newRow("earlier the same day") << "10/01/01 08:00:00"
                                              << "10/01/01 09:30:00" << true << -1;
        QTest::newRow("equal") << "10/01/01 08:00:00"
                               << "10/01/01 08:00:00" << true << 0;
        // In the unreadable rows the sign is a filler that compare() does not look at.
        QTest::newRow("bad first time") << "10/01/01 8:00:00"
                                        << "10/01/01 09:00:00" << false << 0;
        QTest::newRow("bad second date") << "10/01/01 08:00:00"
                                         << "10/13/01 09:00:00" << false << 0;
        // A date alone is no timestamp, even when both texts are equal; the word "today" in the
        // next row needs no time.
        QTest::newRow("no time") << "10/01/01"
                                 << "10/01/01" << false << 0;
        QTest::newRow("both today") << "today"
                                    << "today" << true << 0;
        QTest::newRow("before today") << "10/06/14 12:00:00"
                                      << "today" << true << -1;
        QTest::newRow("today later the same day") << "today"
                                                  << "10/06/15 13:00:00" << true << -1;
    }
    void compare()
    {
        QFETCH(QString, first);
        QFETCH(QString, second);
        QFETCH(bool, readable);
        QFETCH(int, sign);
        StudyFixture fx;
        fx.setNow(QDateTime(QDate(2010, 6, 15), QTime(12, 0)));
        fx.study.startYear = 2000;
        auto data = fx.column(EDC_TYPE_STRING, fx.plate, 9);
        const std::optional<int> order = data->compTimestamp(first, second);
        QCOMPARE(order.has_value(), readable);
        // An unreadable pair gives an empty optional, which must not be dereferenced.
        if (readable) {
            // The rows fix only the direction, so the result is reduced to 1, -1 or 0 before the
            // comparison.
            QCOMPARE(*order > 0 ? 1 : *order < 0 ? -1 : 0, sign);
            if (first == QLatin1String("10/01/02 08:00:00"))
                QCOMPARE(*order, 1); // a day count, the times not compared
        }
    }

    void future()
    {
        StudyFixture fx;
        fx.setNow(QDateTime(QDate(2010, 6, 15), QTime(12, 0)));
        fx.study.startYear = 2000;
        auto data = fx.column(EDC_TYPE_STRING, fx.plate, 9);
        QVERIFY(data->isFutureTime(QStringLiteral("10/06/16 12:00:00")));
        // Exactly now is not the future: the comparison is strict.
        QVERIFY(!data->isFutureTime(QStringLiteral("10/06/15 12:00:00")));
        // The day is later, but the minutes have one digit. A text that cannot be read answers
        // false.
        QVERIFY(!data->isFutureTime(QStringLiteral("10/06/16 12:0")));
        // Without a server time "today" cannot be read; "today" against itself still can.
        fx.setNow(QDateTime(QDate(2007, 6, 15), QTime(12, 0)));
        // The negation asks whether the optional is empty. An order of 0 would be a value and
        // would fail here.
        QVERIFY(!data->compTimestamp(QStringLiteral("today"), QStringLiteral("10/06/16 12:00:00")));
        QCOMPARE(data->compTimestamp(QStringLiteral("today"), QStringLiteral("today")), std::optional<int>(0));
        // The same text was in the future under the 2010 clock above.
        QVERIFY(!data->isFutureTime(QStringLiteral("10/06/16 12:00:00")));
    }
};

OST_TEST(TimestampTest)
#include "tst_timestamps.moc"
