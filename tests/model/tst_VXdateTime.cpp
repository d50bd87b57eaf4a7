/*
 * Checks the date class against day counts taken from Qt and against fixed texts. Tests work on
 * fresh objects, so a two-digit year falls in the hundred years from the default start year 1990
 * unless a test gives another. Time offset and start year are set on one object, while the clock
 * for server stamps is static and shared, so it has to be taken away after each test. Table-driven
 * tests get their rows from the function of the same name that ends in _data.
 */
#include "OstTest.h"
#include "TestSupport.h"

#include "model/VXdateTime.h"

#include <QDate>
#include <QLocale>

namespace {

// The day count expected of the class, one less than Qt's Julian day. Qt has 2451545 for 1 January
// 2000, so this gives 2451544, which julian_data also spells out in digits to test the shift
// itself.
int dayNumber(int y, int m, int d)
{
    return int(QDate(y, m, d).toJulianDay()) - 1;
}

} // namespace

class VXdateTimeTest : public QObject
{
    Q_OBJECT
private slots:
    // QtTest calls this after each test function and each data row, also when one has failed, so a
    // clock set by a stamp test cannot reach the next. A new object alone would not undo it.
    void cleanup() { VXdateTime::setClockForTests(QDateTime()); }

    void created()
    {
        const VXdateTime dt;
        QCOMPARE(dt.getStartYear(), 1990);
        QCOMPARE(dt.getTimeDiff(), 0);
    }

    // A start year of 0 stands for the object's own, and -1 is the answer for a text that gives no
    // date. Column names and types must match the QFETCH lines in julian().
    void julian_data()
    {
        QTest::addColumn<QString>("date");
        QTest::addColumn<QString>("format");
        QTest::addColumn<int>("startYear");
        QTest::addColumn<int>("imputation");
        QTest::addColumn<int>("expected");
        const QString ymd = QStringLiteral("YY/MM/DD");
        QTest::newRow("00/01/01") << QStringLiteral("00/01/01") << ymd << 0 << 0 << 2451544;
        QTest::newRow("99/12/31") << QStringLiteral("99/12/31") << ymd << 0 << 0 << dayNumber(1999, 12, 31);
        QTest::newRow("four-digit year") << QStringLiteral("2000-01-01") << QStringLiteral("YYYY-MM-DD") << 0 << 0
                                         << 2451544;
        QTest::newRow("month name") << QStringLiteral("01-JAN-2000") << QStringLiteral("DD-MMM-YYYY") << 0 << 0
                                    << 2451544;
        QTest::newRow("object's start year") << QStringLiteral("70/01/01") << ymd << 0 << 0 << dayNumber(2070, 1, 1);
        QTest::newRow("given start year") << QStringLiteral("70/01/01") << ymd << 1950 << 0 << dayNumber(1970, 1, 1);
        QTest::newRow("29 February 2000") << QStringLiteral("00/02/29") << ymd << 0 << 0 << dayNumber(2000, 2, 29);
        // Day 00 with imputation 3 becomes the last day of the month, here 31 March 2009. The
        // format is in lower case in this row and in capitals in others, and both are read.
        QTest::newRow("imputation") << QStringLiteral("09/03/00") << QStringLiteral("yy/mm/dd") << 0 << 3
                                    << dayNumber(2009, 3, 31);
        QTest::newRow("one character longer") << QStringLiteral("00/01/011") << ymd << 0 << 0 << -1;
        QTest::newRow("one character shorter") << QStringLiteral("00/01/1") << ymd << 0 << 0 << -1;
        QTest::newRow("empty date") << QString() << ymd << 0 << 0 << -1;
        QTest::newRow("empty format") << QStringLiteral("00/01/01") << QString() << 0 << 0 << -1;
        QTest::newRow("no date") << QStringLiteral("00/13/01") << ymd << 0 << 0 << -1;
    }
    void julian()
    {
        QFETCH(QString, date);
        QFETCH(QString, format);
        QFETCH(int, startYear);
        QFETCH(int, imputation);
        QFETCH(int, expected);
        const VXdateTime dt;
        QCOMPARE(dt.toVXjulian(date, format, startYear, imputation), expected);
    }

    void calendar()
    {
        const VXdateTime dt;
        const QString ymd = QStringLiteral("YY/MM/DD");
        QCOMPARE(dt.toCalendar(QStringLiteral("09/03/01"), ymd), QStringLiteral("01/03/2009"));
        // What a bad date gives depends on the last argument: without an output format, month 13
        // comes back as it was typed, with one the result is a star. Code that looks for failure
        // has to know which form it called.
        QCOMPARE(dt.toCalendar(QStringLiteral("09/13/01"), ymd), QStringLiteral("09/13/01"));
        // The year comes out with four digits though the format has only yy, and the month name in
        // capitals though it has mmm.
        QCOMPARE(dt.toCalendar(QStringLiteral("09/03/01"), ymd, 0, 0, QStringLiteral("dd-mmm-yy")),
            QStringLiteral("01-MAR-2009"));
        QCOMPARE(dt.toCalendar(QStringLiteral("09/03/01"), ymd, 0, 0, QStringLiteral("yyyy/mm/dd")),
            QStringLiteral("2009/03/01"));
        QCOMPARE(
            dt.toCalendar(QStringLiteral("09/13/01"), ymd, 0, 0, QStringLiteral("DD/MM/YYYY")), QStringLiteral("*"));
    }

    void validDate()
    {
        const VXdateTime dt;
        QVERIFY(dt.isValidDate(QStringLiteral("00/02/29"), QStringLiteral("YY/MM/DD")));
        // The century matters for leap days: 99 is 1999, which has no 29 February, while 00 is
        // 2000, which has one.
        QVERIFY(!dt.isValidDate(QStringLiteral("99/02/29"), QStringLiteral("YY/MM/DD")));
        QVERIFY(!dt.isValidDate(QStringLiteral("99/00/10"), QStringLiteral("YY/MM/DD")));
    }

    // The days column has the form that isValidRange() writes: day numbers with a tilde inside a
    // range, a comma between items and no spaces. A dash typed in the input becomes a tilde too.
    void range_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<QString>("days");
        const QString march1 = QString::number(dayNumber(2009, 3, 1));
        const QString march2 = QString::number(dayNumber(2009, 3, 2));
        const QString march31 = QString::number(dayNumber(2009, 3, 31));
        const QString april15 = QString::number(dayNumber(2009, 4, 15));
        QTest::newRow("range and date") << QStringLiteral("09/03/01-09/03/31,09/04/15") << true
                                        << march1 + QLatin1Char('~') + march31 + QLatin1Char(',') + april15;
        QTest::newRow("tilde") << QStringLiteral("09/03/01~09/03/31") << true << march1 + QLatin1Char('~') + march31;
        QTest::newRow("spaces around items") << QStringLiteral("09/03/01 - 09/03/31 , 09/04/15") << true
                                             << march1 + QLatin1Char('~') + march31 + QLatin1Char(',') + april15;
        QTest::newRow("empty item skipped")
            << QStringLiteral("09/03/01,,09/03/02") << true << march1 + QLatin1Char(',') + march2;
        QTest::newRow("end before start") << QStringLiteral("09/03/31-09/03/01") << false << QString();
        QTest::newRow("leading space") << QStringLiteral(" 09/03/01") << false << QString();
        QTest::newRow("shorter than the format") << QStringLiteral("9/03/01") << false << QString();
        QTest::newRow("no date") << QStringLiteral("09/13/01") << false << QString();
        QTest::newRow("short item") << QStringLiteral("09/03/01,9/03/02") << false << QString();
        // Start and end are compared as days, not as text: 99/12/31 sorts after 00/01/01 but is
        // the day before it.
        QTest::newRow("range across the century")
            << QStringLiteral("99/12/31-00/01/01") << true
            << QString::number(dayNumber(1999, 12, 31)) + QLatin1Char('~') + QString::number(dayNumber(2000, 1, 1));
    }
    void range()
    {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        QFETCH(QString, days);
        const VXdateTime dt;
        // The marker shows that a refused text leaves the output argument alone, so the result
        // must be looked at before the string is used.
        QString out = QStringLiteral("untouched");
        QCOMPARE(dt.isValidRange(text, out, QStringLiteral("YY/MM/DD")), valid);
        QCOMPARE(out, valid ? days : QStringLiteral("untouched"));
    }

    // The typed form has other rules than isValidRange(): spaces around a range separator and an
    // empty item between commas are refused here and accepted there. The word today, quotes and a
    // comma at the end are allowed.
    void rangeFormat_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::newRow("dash range") << QStringLiteral("09/03/01-09/03/31") << true;
        QTest::newRow("tilde range") << QStringLiteral("09/03/01~09/03/31") << true;
        QTest::newRow("spaces around the separator") << QStringLiteral("09/03/01 - 09/03/31") << false;
        QTest::newRow("today") << QStringLiteral("today") << true;
        QTest::newRow("range to today") << QStringLiteral("09/03/01-today") << true;
        QTest::newRow("dates and a range") << QStringLiteral("09/03/01, 09/04/01-09/04/30") << true;
        QTest::newRow("quoted") << QStringLiteral("\"09/03/01\",09/03/02") << true;
        QTest::newRow("trailing comma") << QStringLiteral("09/03/01,") << true;
        QTest::newRow("empty item") << QStringLiteral("09/03/01,,09/03/02") << false;
        QTest::newRow("short item") << QStringLiteral("09/03/01,9/3/2") << false;
        QTest::newRow("no date") << QStringLiteral("09/13/01") << false;
        QTest::newRow("shorter than the format") << QStringLiteral("09/03") << false;
        QTest::newRow("other separator") << QStringLiteral("09/03/01+09/03/31") << false;
    }
    void rangeFormat()
    {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        const VXdateTime dt;
        QCOMPARE(dt.isValidRangeFormat(text, QStringLiteral("YY/MM/DD")), valid);
    }

    void today()
    {
        const VXdateTime dt;
        QCOMPARE(dt.today(QStringLiteral("YY/MM/DD")), QDate::currentDate().toString(QStringLiteral("yy/MM/dd")));
    }

    // The offset says by how many seconds the server is behind the local clock and is taken off:
    // 12:00:00 with 3600 gives 11:00:00.
    void serverTimestamp()
    {
        VXdateTime dt;
        VXdateTime::setClockForTests(QDateTime(QDate(2026, 5, 1), QTime(12, 0, 0)));
        QCOMPARE(dt.toServerTimestamp(), QStringLiteral("26/05/01 12:00:00"));
        dt.setTimeDiff(3600);
        QCOMPARE(dt.toServerTimestamp(), QStringLiteral("26/05/01 11:00:00"));
        // A stamp is made once a second: the next second has its own, and
        // another study's offset in the same second its own.
        VXdateTime::setClockForTests(QDateTime(QDate(2026, 5, 1), QTime(12, 0, 1)));
        QCOMPARE(dt.toServerTimestamp(), QStringLiteral("26/05/01 11:00:01"));
        // A new object has offset 0 and asks within the same second as dt. Going back to dt
        // afterwards shows that neither stamp is handed out for the other.
        QCOMPARE(VXdateTime().toServerTimestamp(), QStringLiteral("26/05/01 12:00:01"));
        QCOMPARE(dt.toServerTimestamp(), QStringLiteral("26/05/01 11:00:01"));
        // A clock that was never set sends no stamp.
        VXdateTime::setClockForTests(QDateTime(QDate(2007, 12, 31), QTime(23, 59, 59)));
        // An empty text means that there is no stamp. The last day of 2007 is refused here, while
        // January 2009 passes in serverTimestampFields().
        QCOMPARE(dt.toServerTimestamp(), QString());
    }

    // Every digit of the stamp, each field at its widest and narrowest, and
    // a server clock behind the local one that moves the stamp into the
    // year before.
    void serverTimestampFields_data()
    {
        QTest::addColumn<QDateTime>("local");
        QTest::addColumn<int>("diff");
        QTest::addColumn<QString>("stamp");
        QTest::newRow("single digits") << QDateTime(QDate(2009, 1, 2), QTime(3, 4, 5)) << 0
                                       << QStringLiteral("09/01/02 03:04:05");
        QTest::newRow("widest") << QDateTime(QDate(2099, 12, 31), QTime(23, 59, 59)) << 0
                                << QStringLiteral("99/12/31 23:59:59");
        QTest::newRow("century") << QDateTime(QDate(2100, 10, 10), QTime(10, 10, 10)) << 0
                                 << QStringLiteral("00/10/10 10:10:10");
        QTest::newRow("back over new year")
            << QDateTime(QDate(2027, 1, 1), QTime(0, 30, 0)) << 3600 << QStringLiteral("26/12/31 23:30:00");
        // A negative offset is a server ahead of the local clock: 23:00:01 plus 7200 seconds
        // passes midnight, and 2026 has no 29 February, so the stamp is on 1 March.
        QTest::newRow("ahead over midnight")
            << QDateTime(QDate(2026, 2, 28), QTime(23, 0, 1)) << -7200 << QStringLiteral("26/03/01 01:00:01");
    }

    void serverTimestampFields()
    {
        QFETCH(QDateTime, local);
        QFETCH(int, diff);
        QFETCH(QString, stamp);
        VXdateTime dt;
        dt.setTimeDiff(diff);
        VXdateTime::setClockForTests(local);
        QCOMPARE(dt.toServerTimestamp(), stamp);
        QCOMPARE(dt.toServerTimestamp(), local.addSecs(-diff).toString(QStringLiteral("yy/MM/dd HH:mm:ss")));
    }

    // The way back from a server stamp adds the offset, so 11:00:05 with 3600 is shown as
    // 12:00:05.
    void localString()
    {
        VXdateTime dt;
        dt.setTimeDiff(3600);
        const QDateTime local(QDate(2026, 5, 1), QTime(12, 0, 5));
        // The long date follows the locale of the system, so the expected text is built at run
        // time and only the time is fixed.
        const QString expected
            = QLocale::system().toString(local.date(), QLocale::LongFormat) + QStringLiteral(" 12:00:05");
        QCOMPARE(dt.toLocalString(QStringLiteral("26/05/01 11:00:05"), VXdateTime::DT_Stamp), expected);
        QCOMPARE(dt.toLocalString(QStringLiteral("alice 26/05/01 11:00:05"), VXdateTime::DT_UserStamp),
            QStringLiteral("alice ") + expected);
        QCOMPARE(dt.toLocalString(QStringLiteral("alice 26/05/01 11:00:05"), VXdateTime::DT_UserStamp2),
            QStringLiteral("alice ") + expected);

        // A bare date, a stamp with month 13 and a name with nothing after it hold no usable stamp
        // and come back unchanged.
        const QString unchanged[]
            = { QStringLiteral("26/05/01"), QStringLiteral("alice 26/13/01 11:00:05"), QStringLiteral("alice ") };
        QCOMPARE(dt.toLocalString(unchanged[0], VXdateTime::DT_UserStamp), unchanged[0]);
        QCOMPARE(dt.toLocalString(unchanged[1], VXdateTime::DT_UserStamp), unchanged[1]);
        QCOMPARE(dt.toLocalString(unchanged[2], VXdateTime::DT_UserStamp), unchanged[2]);
        QCOMPARE(dt.toLocalString(QString(), VXdateTime::DT_Stamp), QString());
        QCOMPARE(dt.toLocalString(QStringLiteral("26/05/01 11:00:05"), VXdateTime::DT_Type(3)),
            QStringLiteral("26/05/01 11:00:05"));

        // Two-digit years follow the start year.
        dt.setStartYear(1930);
        dt.setTimeDiff(0);
        // Counted from 1930, year 31 is 1931; with the default start of 1990 it would be 2031.
        const QString old = QLocale::system().toString(QDate(1931, 5, 1), QLocale::LongFormat);
        QCOMPARE(dt.toLocalString(QStringLiteral("31/05/01 11:00:05"), VXdateTime::DT_Stamp),
            old + QStringLiteral(" 11:00:05"));

        // Unshifted, a stamp shows its own date and time; one that names no
        // day or time of the calendar stays as it is.
        QCOMPARE(dt.toLocalString(QStringLiteral("alice 31/05/01 23:59:59"), VXdateTime::DT_UserStamp),
            QStringLiteral("alice ") + old + QStringLiteral(" 23:59:59"));
        // 30 February, hour 24 and minute 60 do not exist. The last two texts name a real day and
        // time but lack a leading zero, so the width of the parts counts as well as their value.
        for (const char *odd : { "31/02/30 11:00:05", "31/05/01 24:00:00", "31/05/01 11:60:05", "31/5/01 11:00:05",
                 "31/05/01 11:00:5" })
            QCOMPARE(dt.toLocalString(QLatin1String(odd), VXdateTime::DT_Stamp), QLatin1String(odd));
    }
};
OST_TEST(VXdateTimeTest)

#include "tst_VXdateTime.moc"
