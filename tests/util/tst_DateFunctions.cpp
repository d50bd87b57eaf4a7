/*
 * Checks the date and time conversions declared in util/DateFunctions.h. Most slots run over
 * tables of inputs and expected results; others write a value out and read it back, or compare the
 * answer with Qt's own parsers. Two day scales appear: VXjulian and VXcalendar count one less than
 * the Julian Day Number and fail with -1 or "*", while getDateNum gives the Julian Day Number
 * itself and fails with 0. The helpers ahead of the class supply expected values for both scales,
 * a slower model of the legal-range test for times, and the formats and texts that two of the
 * comparisons share.
 */
#include "OstTest.h"
#include "TestSupport.h"

#include "util/DateFunctions.h"

#include <QDate>
#include <QRegularExpression>
#include <QTime>

namespace {

// Day number of VXjulian's scale: the Julian Day Number minus one.
int dayNumber(int y, int m, int d)
{
    return int(QDate(y, m, d).toJulianDay()) - 1;
}

// getDateNum's scale, one above dayNumber: 1 January 2000 is 2451545 here and 2451544 there.
// Mixing the two helpers up shifts an expectation by a day.
int jdn(int y, int m, int d)
{
    return int(QDate(y, m, d).toJulianDay());
}

// The legal-range test of times as Qt's own parser and a pattern search
// make it: the fast reading of times must agree with it everywhere.
bool referenceTimeValid(const QString &value, QString legal, const QString &format)
{
    // The quotes go first, from this function's own copy, so that a quoted legal text can still
    // equal the value below and a dash after a closing quote directly follows its element.
    legal.remove(QLatin1Char('"'));
    const QTime time = QTime::fromString(value, format);
    if (!time.isValid())
        return false;
    // This shortcut comes after the validity test, so a text that is no time is refused even when
    // it equals the legal text or there is no legal text.
    if (legal.isEmpty() || legal == value)
        return true;
    QString pattern;
    // Each h, m or s stands for one ASCII digit and anything else for itself, so "hh:mm" finds two
    // digits, a colon and two digits. An upper-case H is not among the three letters and is
    // searched for literally.
    for (const QChar c : format)
        pattern += QStringLiteral("hms").contains(c) ? QStringLiteral("[0-9]") : QRegularExpression::escape(QString(c));
    const QRegularExpression element(pattern);
    const qint64 at = time.msecsSinceStartOfDay();
    QRegularExpressionMatch m = element.match(legal);
    // An element must have a length: an empty format gives an empty pattern, whose match would
    // leave the search position where it was.
    while (m.hasMatch() && m.capturedStart() < legal.size() && m.capturedLength() > 0) {
        const QTime low = QTime::fromString(m.captured(), format);
        // An unreadable element ends the test with a refusal, but only when the search gets to it;
        // an earlier element that holds the time has already returned true.
        if (!low.isValid())
            return false;
        QTime high = low;
        qsizetype next = m.capturedEnd();
        bool last = false;
        // Only a dash or tilde directly behind the element makes a range. In "08:00 - 17:00" a
        // space follows the first time, so both times count as single ones.
        if (next < legal.size() && (legal.at(next) == QLatin1Char('-') || legal.at(next) == QLatin1Char('~'))) {
            // The search for the upper end is not tied to the place behind the dash: it takes the
            // next element found anywhere further on.
            const QRegularExpressionMatch upper = element.match(legal, next + 1);
            if (upper.hasMatch()) {
                high = QTime::fromString(upper.captured(), format);
                if (!high.isValid())
                    return false;
                next = upper.capturedEnd();
            } else {
                // With nothing readable as an upper end, as in "08:00-x", the lower time counts as
                // a single time and the search stops after it. It is not a range open to the end
                // of the day.
                last = true;
            }
        }
        // Both ends belong to the range, and a single time is a range with equal ends. A range
        // that runs backwards, such as 17:00-08:00, holds no time.
        if (low.msecsSinceStartOfDay() <= at && at <= high.msecsSinceStartOfDay())
            return true;
        if (last)
            break;
        // Going on behind the upper end keeps that end from being read again as the start of
        // another element.
        m = element.match(legal, next);
    }
    return false;
}

// Besides the usual forms this list holds a one-letter hour, an AM/PM mark, a quoted literal, a
// repeated hour field and a format without separators, so that the comparisons with Qt also cover
// formats that a quick digit reader could get wrong.
const QStringList timeFormats {
    QStringLiteral("hh:mm"),
    QStringLiteral("hh:mm:ss"),
    QStringLiteral("mm:ss"),
    QStringLiteral("hh.mm"),
    QStringLiteral("hh"),
    QStringLiteral("h:mm"),
    QStringLiteral("hh:mm AP"),
    QStringLiteral("HH:mm"),
    QStringLiteral("hh'h'mm"),
    QStringLiteral("hh:hh"),
    QStringLiteral("hhmm"),
    QString(),
};

// Valid times stand beside values just past a limit (24:00, 12:60, 00:00:60), missing digits,
// letters, a trailing space and characters outside ASCII. Paired with a format they were not
// written for, the valid ones become malformed input too.
const QStringList timeTexts {
    QStringLiteral("00:00"),
    QStringLiteral("23:59"),
    QStringLiteral("24:00"),
    QStringLiteral("12:60"),
    QStringLiteral("9:05"),
    QStringLiteral("09:5"),
    QStringLiteral("12:30:45"),
    QStringLiteral("23:59:59"),
    QStringLiteral("00:00:60"),
    QStringLiteral("1230"),
    QStringLiteral("ab:cd"),
    QStringLiteral("12:3x"),
    QStringLiteral("12-30"),
    QStringLiteral("12:30 "),
    QString::fromUtf8("\xef\xbc\x91\xef\xbc\x92:30"),
    QStringLiteral("12"),
    QStringLiteral("12h30"),
    QStringLiteral("12:30 PM"),
    QStringLiteral("12.30"),
    QString(),
};

} // namespace

// Qt Test runs a private slot once for each row of the slot that has the same name plus _data, or
// just once if there is none. The pair is tied together by name alone, and QFETCH finds a column
// by its name and type, so a rename or a change of type must be made on both sides.
class DateFunctionsTest : public QObject
{
    Q_OBJECT
private slots:
    // Rounding 0 refuses incomplete dates; 1, 2 and 3 move them to the beginning, middle or end of
    // the missing span. Rows that pass pivot 0 expect the same window as pivot 1940, which is 1940
    // to 2039.
    void julian_data()
    {
        QTest::addColumn<QByteArray>("date");
        QTest::addColumn<QByteArray>("format");
        QTest::addColumn<int>("pivot");
        QTest::addColumn<int>("rounding");
        QTest::addColumn<int>("expected");

        const QByteArray ymd("YY/MM/DD");
        // This number and the next two are written out instead of computed with dayNumber, which
        // pins the scale itself: an error in the helper could not hide a shifted result.
        QTest::newRow("2000-01-01") << QByteArray("2000/01/01") << QByteArray("YYYY/MM/DD") << 0 << 0 << 2451544;
        // 15 October 1582 directly follows 4 October, so the two rows differ by one. dayNumber
        // would not do for the earlier date, because QDate carries the Gregorian calendar back
        // before the change and gives 2299149 instead of 2299159.
        QTest::newRow("gregorian start") << QByteArray("1582/10/15") << QByteArray("YYYY/MM/DD") << 0 << 0 << 2299160;
        QTest::newRow("julian end") << QByteArray("1582/10/04") << QByteArray("YYYY/MM/DD") << 0 << 0 << 2299159;
        QTest::newRow("99 with pivot 1940") << QByteArray("99/12/31") << ymd << 0 << 0 << dayNumber(1999, 12, 31);
        QTest::newRow("39 with pivot 1940") << QByteArray("39/01/01") << ymd << 0 << 0 << dayNumber(2039, 1, 1);
        QTest::newRow("40 with pivot 1940") << QByteArray("40/01/01") << ymd << 1940 << 0 << dayNumber(1940, 1, 1);
        // The pivot is the first year of the window: 1990 covers 1990 to 2089, so 89 becomes 2089
        // while 90 would be 1990.
        QTest::newRow("pivot 1990") << QByteArray("89/06/30") << ymd << 1990 << 0 << dayNumber(2089, 6, 30);
        QTest::newRow("four digits ignore pivot")
            << QByteArray("2039/01/01") << QByteArray("YYYY/MM/DD") << 2050 << 0 << dayNumber(2039, 1, 1);
        // A missing format means year, month, day with two digits each: "10/03/01" is 1 March
        // 2010, not 10 March or 3 October.
        QTest::newRow("null format") << QByteArray("10/03/01") << QByteArray() << 0 << 0 << dayNumber(2010, 3, 1);
        QTest::newRow("lower-case letters")
            << QByteArray("01.03.2010") << QByteArray("dd.mm.yyyy") << 0 << 0 << dayNumber(2010, 3, 1);

        // The leap-year test has to use the widened year. 99 becomes 1999 and has no 29 February,
        // 00 becomes 2000 and has one, and 1900 has none because it divides by 100 but not by 400.
        QTest::newRow("1999 no leap year") << QByteArray("99/02/29") << ymd << 0 << 0 << -1;
        QTest::newRow("2000 leap year") << QByteArray("00/02/29") << ymd << 1940 << 0 << dayNumber(2000, 2, 29);
        QTest::newRow("1900 no leap year") << QByteArray("1900/02/29") << QByteArray("YYYY/MM/DD") << 0 << 0 << -1;
        QTest::newRow("month 13") << QByteArray("99/13/01") << ymd << 0 << 0 << -1;
        QTest::newRow("day 32") << QByteArray("99/01/32") << ymd << 0 << 0 << -1;

        // Lower-case month and day letters allow those parts to be missing; the upper-case rows
        // further down refuse the same text whatever the rounding.
        const QByteArray lower("yy/mm/dd");
        // The backslash keeps two question marks and the following slash from forming a trigraph,
        // which older C++ standards turn into a backslash. The text that arrives is plain question
        // marks. With the month missing too, the middle is 1 July; with only the day missing it is
        // the 15th.
        QTest::newRow("middle, month and day missing")
            << QByteArray("99/?\?/?\?") << lower << 0 << 2 << dayNumber(1999, 7, 1);
        QTest::newRow("middle, day missing") << QByteArray("99/02/?\?") << lower << 0 << 2 << dayNumber(1999, 2, 15);
        QTest::newRow("end, month and day missing")
            << QByteArray("99/?\?/?\?") << lower << 0 << 3 << dayNumber(1999, 12, 31);
        // The end of a month is its real last day, here 28 because 1999 is no leap year.
        QTest::newRow("end, day missing") << QByteArray("99/02/?\?") << lower << 0 << 3 << dayNumber(1999, 2, 28);
        QTest::newRow("beginning, day missing") << QByteArray("99/02/?\?") << lower << 0 << 1 << dayNumber(1999, 2, 1);
        QTest::newRow("no rounding, month missing") << QByteArray("99/?\?/?\?") << lower << 0 << 0 << -1;
        QTest::newRow("no rounding, day missing") << QByteArray("99/02/?\?") << lower << 0 << 0 << -1;
        QTest::newRow("upper-case format, missing") << QByteArray("99/?\?/?\?") << ymd << 0 << 3 << -1;
        QTest::newRow("upper-case format, day missing") << QByteArray("99/02/?\?") << ymd << 0 << 2 << -1;
        // A known day in an unknown month cannot be rounded to anything sensible, so it is refused
        // even though rounding is on.
        QTest::newRow("month missing, day present") << QByteArray("99/?\?/15") << lower << 0 << 2 << -1;

        const QByteArray named("YY-MMM-DD");
        QTest::newRow("month name") << QByteArray("99-DEC-31") << named << 0 << 0 << dayNumber(1999, 12, 31);
        QTest::newRow("month name, lower case")
            << QByteArray("99-dec-31") << named << 0 << 0 << dayNumber(1999, 12, 31);
        // 000 is the missing month where names are used. Together with a day of 31 it falls under
        // the same rule as question marks for the month beside a day.
        QTest::newRow("month 000 with a day") << QByteArray("99-000-31") << QByteArray("YY-mmm-DD") << 0 << 3 << -1;
        QTest::newRow("no such month name") << QByteArray("99-DEX-31") << named << 0 << 0 << -1;

        // A lone letter is no usable field: year, month and day each need a run of at least two,
        // even if the text has a matching single digit.
        QTest::newRow("single Y") << QByteArray("9/01/01") << QByteArray("Y/MM/DD") << 0 << 0 << -1;
        QTest::newRow("single M") << QByteArray("99/1/01") << QByteArray("YY/M/DD") << 0 << 0 << -1;
        QTest::newRow("single D") << QByteArray("99/01/1") << QByteArray("YY/MM/D") << 0 << 0 << -1;
        QTest::newRow("year letter") << QByteArray("9x/01/01") << ymd << 0 << 0 << -1;
        QTest::newRow("other literal") << QByteArray("99-12-31") << ymd << 0 << 0 << -1;
        // A text that ends before the format does is refused, in the middle of a field or in front
        // of a separator. Characters beyond the end of the format are ignored, as the row with
        // "xyz" shows.
        QTest::newRow("text shorter") << QByteArray("99/12/3") << ymd << 0 << 0 << -1;
        QTest::newRow("text ends at a literal") << QByteArray("99") << ymd << 0 << 0 << -1;
        QTest::newRow("text left over ignored")
            << QByteArray("99/12/31xyz") << ymd << 0 << 0 << dayNumber(1999, 12, 31);
        // Twenty nines do not fit an int. The result must be the failure value and not a day
        // number made from a wrapped-around year.
        QTest::newRow("endless year run")
            << QByteArray("99999999999999999999/01/01") << QByteArray("YYYYYYYYYYYYYYYYYYYY/MM/DD") << 0 << 0 << -1;
    }
    void julian()
    {
        QFETCH(QByteArray, date);
        QFETCH(QByteArray, format);
        QFETCH(int, pivot);
        QFETCH(int, rounding);
        QFETCH(int, expected);
        // constData of a null QByteArray points to an empty string and is not null, so the null
        // pointer has to be passed explicitly to reach the default format.
        QCOMPARE(VXjulian(date.constData(), format.isNull() ? nullptr : format.constData(), pivot, rounding), expected);
    }

    void julianToday()
    {
        // The word does not fit the format given with it, and still has to yield the current date
        // on VXjulian's scale.
        QCOMPARE(VXjulian("today", "YYYY/MM/DD", 1990, 0), int(QDate::currentDate().toJulianDay()) - 1);
    }

    void earlyYearsAreNotWidened()
    {
        // With four year digits, 0050 means the year 50 and is not moved to 1950 or 2050. The
        // result is checked by bounds and by writing it back, because dayNumber counts in the
        // Gregorian calendar and would differ for so early a date.
        const int n = VXjulian("0050/01/01", "YYYY/MM/DD", 1940, 0);
        QVERIFY(n > 0);
        QVERIFY(n < dayNumber(1000, 1, 1));
        QCOMPARE(VXcalendar(n, "YYYY/MM/DD"), QByteArray("0050/01/01"));
    }

    void calendar_data()
    {
        QTest::addColumn<int>("day");
        QTest::addColumn<QByteArray>("format");
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("2000-01-01") << 2451544 << QByteArray("YYYY/MM/DD") << QByteArray("2000/01/01");
        QTest::newRow("gregorian start") << 2299160 << QByteArray("YYYY/MM/DD") << QByteArray("1582/10/15");
        QTest::newRow("julian end") << 2299159 << QByteArray("YYYY/MM/DD") << QByteArray("1582/10/04");
        // The default format for writing is the one for reading, YY/MM/DD, so 1 March 2009 gives
        // "09/03/01".
        QTest::newRow("null format") << dayNumber(2009, 3, 1) << QByteArray() << QByteArray("09/03/01");
        QTest::newRow("lower-case letters")
            << dayNumber(2009, 3, 1) << QByteArray("dd/mm/yyyy") << QByteArray("01/03/2009");
        // The month name is written in capitals even though the format has lower-case letters.
        QTest::newRow("month name") << dayNumber(1999, 12, 31) << QByteArray("YY-mmm-DD") << QByteArray("99-DEC-31");
        // "*" is the text for a failure. VXjulian's -1 therefore passes through VXcalendar as "*"
        // and never looks like a date.
        QTest::newRow("no date") << -1 << QByteArray("YY/MM/DD") << QByteArray("*");
        QTest::newRow("before day 0") << -5 << QByteArray("YY/MM/DD") << QByteArray("*");
        QTest::newRow("lone Y") << 2451544 << QByteArray("Y/MM/DD") << QByteArray("*");
        // A year is written with two or four letters; three are refused just like one.
        QTest::newRow("YYY") << 2451544 << QByteArray("YYY/MM/DD") << QByteArray("*");
        QTest::newRow("lone M") << 2451544 << QByteArray("YY/M/DD") << QByteArray("*");
        QTest::newRow("lone D") << 2451544 << QByteArray("YY/MM/D") << QByteArray("*");
        // The longest accepted format has 64 characters: 4 letters and 60 dashes are written out,
        // and one dash more gives "*".
        QTest::newRow("64 characters") << 2451544 << QByteArray("YYYY").append(QByteArray(60, '-'))
                                       << QByteArray("2000").append(QByteArray(60, '-'));
        QTest::newRow("65 characters") << 2451544 << QByteArray("YYYY").append(QByteArray(61, '-')) << QByteArray("*");
    }
    void calendar()
    {
        QFETCH(int, day);
        QFETCH(QByteArray, format);
        QFETCH(QByteArray, expected);
        QCOMPARE(VXcalendar(day, format.isNull() ? nullptr : format.constData()), expected);
    }

    // Every complete date written back with the format it was read with is the
    // text it came from.
    void calendarInvertsJulian()
    {
        // One format with the day range to try it on; both ends are included.
        struct Span
        {
            const char *format;
            int from;
            int to;
        };
        // Two-digit years come back only inside the pivot's hundred years.
        const Span spans[]
            = { { "YYYY/MM/DD", 2299160, dayNumber(2100, 1, 1) }, { "DD-MMM-YYYY", 2299160, dayNumber(2100, 1, 1) },
                  { "MM/DD/YY", dayNumber(1940, 1, 1), dayNumber(2039, 12, 31) } };
        for (const Span &span : spans) {
            // A step of three visits each month several times and brings the 188,909 days of a
            // long span down to about 63,000 round trips.
            for (int n = span.from; n <= span.to; n += 3) {
                const QByteArray text = VXcalendar(n, span.format);
                QCOMPARE(VXjulian(text.constData(), span.format, 1940, 0), n);
            }
        }
        // Day by day across the calendar change: the last 60 Julian days and the first 40
        // Gregorian ones, so neither a gap nor a doubled day at 2299160 can slip through between
        // steps.
        for (int n = 2299100; n < 2299200; ++n)
            QCOMPARE(VXjulian(VXcalendar(n, "YYYY/MM/DD").constData(), "YYYY/MM/DD", 0, 0), n);
        // Far beyond any study's calendar the text still has the format's shape.
        QCOMPARE(VXcalendar(2147483647, "YYYY/MM/DD").size(), 10);
    }

    void times_data()
    {
        QTest::addColumn<QByteArray>("time");
        QTest::addColumn<QByteArray>("format");
        QTest::addColumn<int>("seconds");
        // 23 * 3600 + 59 * 60 + 59 = 86399 is the highest result; 24:00:00 is not taken as the end
        // of the day.
        QTest::newRow("last second") << QByteArray("23:59:59") << QByteArray() << 86399;
        QTest::newRow("24 hours") << QByteArray("24:00:00") << QByteArray() << -1;
        QTest::newRow("60 minutes") << QByteArray("12:60:00") << QByteArray() << -1;
        // An unreadable minute field does not fail the text but counts as zero: 12 * 3600 = 43200.
        // A letter in the hour, two rows down, does give -1.
        QTest::newRow("minutes unreadable") << QByteArray("12:3x:00") << QByteArray() << 43200;
        QTest::newRow("hh:mm") << QByteArray("01:02") << QByteArray("hh:mm") << 3720;
        QTest::newRow("hour letter") << QByteArray("1x:02") << QByteArray("HH:MM") << -1;
        QTest::newRow("single H") << QByteArray("1:02") << QByteArray("H:MM") << -1;
        QTest::newRow("literal differs") << QByteArray("01.02") << QByteArray("HH:MM") << -1;
        // Leading zeros of any such length must not disturb the hour: 22 digits with the value 1,
        // and two minutes, make 3600 + 120 = 3720.
        QTest::newRow("long hour run") << QByteArray("0000000000000000000001:02")
                                       << QByteArray("HHHHHHHHHHHHHHHHHHHHHH:MM") << 3720;
    }
    void times()
    {
        QFETCH(QByteArray, time);
        QFETCH(QByteArray, format);
        QFETCH(int, seconds);
        QCOMPARE(VXtime2secs(time.constData(), format.isNull() ? nullptr : format.constData()), seconds);
    }

    void timeNow()
    {
        // The clock is read before and after the call, in whole seconds, so the result must lie
        // between the two readings, ends included. If the second reading is the smaller one,
        // midnight has passed in between and no comparison is possible.
        const int before = QTime::currentTime().msecsSinceStartOfDay() / 1000;
        const int now = VXtime2secs("now", nullptr);
        const int after = QTime::currentTime().msecsSinceStartOfDay() / 1000;
        QVERIFY((now >= before && now <= after) || after < before);
    }

    void secondsToText_data()
    {
        QTest::addColumn<int>("seconds");
        QTest::addColumn<QByteArray>("format");
        QTest::addColumn<QByteArray>("expected");
        // 3725 is 1 * 3600 + 2 * 60 + 5. The next row drops the 5 seconds without rounding the
        // minutes.
        QTest::newRow("default") << 3725 << QByteArray() << QByteArray("01:02:05");
        QTest::newRow("hh:mm") << 3725 << QByteArray("HH:MM") << QByteArray("01:02");
        QTest::newRow("last second") << 86399 << QByteArray("hh:mm:ss") << QByteArray("23:59:59");
        // 86400 is the first value outside the day and already fails; the last second, 86399, is
        // still written.
        QTest::newRow("a day") << 86400 << QByteArray() << QByteArray("*");
        QTest::newRow("negative") << -1 << QByteArray() << QByteArray("*");
        QTest::newRow("lone H") << 3725 << QByteArray("H:MM") << QByteArray("*");
        QTest::newRow("65 characters") << 3725 << QByteArray("HH").append(QByteArray(63, ' ')) << QByteArray("*");
    }
    void secondsToText()
    {
        QFETCH(int, seconds);
        QFETCH(QByteArray, format);
        QFETCH(QByteArray, expected);
        QCOMPARE(VXsecs2time(seconds, format.isNull() ? nullptr : format.constData()), expected);
    }

    // Numbers outside 1 to 12 give "000", the same text that stands for a missing month in dates.
    // The way back is case-sensitive: "jan" gives 0, no month, although getDateNum does read
    // "01-jan-2000".
    void monthNames()
    {
        QCOMPARE(getMonthName(1), QStringLiteral("Jan"));
        QCOMPARE(getMonthName(0), QStringLiteral("000"));
        QCOMPARE(getMonthName(13), QStringLiteral("000"));
        QCOMPARE(getMonthName(-1), QStringLiteral("000"));
        QCOMPARE(getMonthByName(QStringLiteral("jan")), 0);
        QCOMPARE(getMonthByName(QStringLiteral("Jan")), 1);
        QCOMPARE(getMonthByName(QStringLiteral("Dec")), 12);
    }

    void dateNum_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("format");
        QTest::addColumn<int>("rounding");
        QTest::addColumn<int>("expected");
        // These formats use Qt's letters, with MM for the month. Missing parts are written as
        // zeros here, not as question marks, and dateNum passes pivot 1940 for all rows.
        const QString dmy = QStringLiteral("dd/MM/yy");
        QTest::newRow("complete") << QStringLiteral("15/06/99") << dmy << 0 << jdn(1999, 6, 15);
        QTest::newRow("39 is 2039") << QStringLiteral("01/01/39") << dmy << 0 << jdn(2039, 1, 1);
        QTest::newRow("40 is 1940") << QStringLiteral("01/01/40") << dmy << 0 << jdn(1940, 1, 1);
        QTest::newRow("middle, month and day") << QStringLiteral("00/00/99") << dmy << 2 << jdn(1999, 7, 1);
        QTest::newRow("middle, day") << QStringLiteral("00/02/99") << dmy << 2 << jdn(1999, 2, 15);
        QTest::newRow("end, month and day") << QStringLiteral("00/00/99") << dmy << 3 << jdn(1999, 12, 31);
        QTest::newRow("end, day") << QStringLiteral("00/02/99") << dmy << 3 << jdn(1999, 2, 28);
        // The end of February follows the widened year: 00 is 2000, so the day is 29, against 28
        // in the row for 1999.
        QTest::newRow("end, day in a leap year") << QStringLiteral("00/02/00") << dmy << 3 << jdn(2000, 2, 29);
        QTest::newRow("beginning, month and day") << QStringLiteral("00/00/99") << dmy << 1 << jdn(1999, 1, 1);
        QTest::newRow("no rounding, day") << QStringLiteral("00/02/99") << dmy << 0 << 0;
        QTest::newRow("no rounding, month and day") << QStringLiteral("00/00/99") << dmy << 0 << 0;
        // As with VXjulian, a day without its month is refused despite the rounding.
        QTest::newRow("day without month") << QStringLiteral("15/00/99") << dmy << 2 << 0;
        QTest::newRow("29 Feb 2000") << QStringLiteral("29/02/00") << dmy << 0 << jdn(2000, 2, 29);
        QTest::newRow("29 Feb 1999") << QStringLiteral("29/02/99") << dmy << 0 << 0;
        QTest::newRow("month name") << QStringLiteral("01-jan-2000") << QStringLiteral("dd-MMM-yyyy") << 0
                                    << jdn(2000, 1, 1);
        // The month name must be found wherever the format puts it, not just behind a leading day,
        // and in capitals as well.
        QTest::newRow("month name, year first")
            << QStringLiteral("99-DEC-31") << QStringLiteral("yy-MMM-dd") << 0 << jdn(1999, 12, 31);
        QTest::newRow("month 000, beginning")
            << QStringLiteral("00-000-2000") << QStringLiteral("dd-MMM-yyyy") << 1 << jdn(2000, 1, 1);
        QTest::newRow("month 000, end") << QStringLiteral("00-000-2000") << QStringLiteral("dd-MMM-yyyy") << 3
                                        << jdn(2000, 12, 31);
        QTest::newRow("month 000 with a day")
            << QStringLiteral("01-000-2000") << QStringLiteral("dd-MMM-yyyy") << 1 << 0;
        QTest::newRow("year of letters") << QStringLiteral("01/01/1x") << dmy << 0 << 0;
        // A rounding outside 1 to 3 acts like none, so the incomplete date fails.
        QTest::newRow("rounding out of range") << QStringLiteral("00/02/99") << dmy << 7 << 0;
    }
    void dateNum()
    {
        QFETCH(QString, value);
        QFETCH(QString, format);
        QFETCH(int, rounding);
        QFETCH(int, expected);
        QCOMPARE(getDateNum(value, format, 1940, rounding), expected);
    }

    // The usual dates getDateNum reads itself: over formats with "yyyy"
    // (no year to widen, no rounding) and texts of good, impossible and
    // malformed days, months and years, it reads what Qt's parser reads.
    void datesReadAsQtReadsThem()
    {
        // The last format has a field that is no part of a date. Its letters stay in the text as
        // they are, because just the day, month and year are filled in below.
        const QStringList formats { QStringLiteral("dd/MM/yyyy"), QStringLiteral("MM/dd/yyyy"),
            QStringLiteral("yyyy/MM/dd"), QStringLiteral("yyyyMMdd"), QStringLiteral("dd.MM.yyyy"),
            QStringLiteral("dd MM yyyy"), QStringLiteral("dd/MM/yyyy hh") };
        // With 13 days, 7 months, 10 years and 7 formats this makes 6370 texts. Signs, spaces and
        // characters outside ASCII matter because number conversions may accept them where a
        // fixed-width digit field must follow Qt's parser.
        const QStringList days { QStringLiteral("01"), QStringLiteral("15"), QStringLiteral("28"), QStringLiteral("29"),
            QStringLiteral("30"), QStringLiteral("31"), QStringLiteral("32"), QStringLiteral("99"), QStringLiteral("1"),
            QStringLiteral("1x"), QStringLiteral(" 1"), QStringLiteral("+1"), QStringLiteral("\u0661\u0662") };
        const QStringList months { QStringLiteral("01"), QStringLiteral("02"), QStringLiteral("04"),
            QStringLiteral("12"), QStringLiteral("13"), QStringLiteral("2"), QStringLiteral("-1") };
        const QStringList years { QStringLiteral("2026"), QStringLiteral("2024"), QStringLiteral("1900"),
            QStringLiteral("2000"), QStringLiteral("0000"), QStringLiteral("0001"), QStringLiteral("9999"),
            QStringLiteral("026"), QStringLiteral("20261"), QStringLiteral("-026") };
        for (const QString &format : formats) {
            for (const QString &d : days) {
                for (const QString &m : months) {
                    for (const QString &y : years) {
                        QString text = format;
                        // None of the values contains a y, d or M, so a part already filled in
                        // cannot be changed by the next replacement.
                        text.replace(QStringLiteral("yyyy"), y);
                        text.replace(QStringLiteral("dd"), d);
                        text.replace(QStringLiteral("MM"), m);
                        const QDate qt = QDate::fromString(text, format);
                        // Qt reports failure through isValid and getDateNum through 0, so an
                        // invalid date is turned into 0 before the comparison.
                        const int expected = qt.isValid() ? int(qt.toJulianDay()) : 0;
                        // The loops have no data rows to name a failing case, so the message
                        // carries the text and the format.
                        QVERIFY2(getDateNum(text, format, 1940, 0) == expected,
                            qPrintable(QStringLiteral("'%1' in '%2'").arg(text, format)));
                    }
                }
            }
        }
        // A separator that differs, or stands where a digit should.
        for (const QString &text : { QStringLiteral("05-11-2026"), QStringLiteral("05/11/2026 "),
                 QStringLiteral("05/1/12026"), QStringLiteral("0511/2026/") }) {
            // Three of the four texts have the ten characters of the format, so a check of the
            // length alone would let them through to the digits.
            const QDate qt = QDate::fromString(text, QStringLiteral("dd/MM/yyyy"));
            QCOMPARE(getDateNum(text, QStringLiteral("dd/MM/yyyy"), 1940, 0), qt.isValid() ? int(qt.toJulianDay()) : 0);
        }
    }

    void today()
    {
        const QDate now = QDate::currentDate();
        // Only the lower-case word is replaced: the range end and the capitalised "Today" must
        // come back unchanged. The date is inserted in the caller's format, whose upper-case
        // letters mean the same fields as Qt's lower-case ones.
        QString legal = QStringLiteral("today-31/12/39, Today");
        decodeToday(legal, QStringLiteral("DD/MM/YY"));
        QCOMPARE(legal, now.toString(QStringLiteral("dd/MM/yy")) + QStringLiteral("-31/12/39, Today"));

        legal = QStringLiteral("today");
        decodeToday(legal, QStringLiteral("DD-MMM-YYYY"));
        // The expected name is taken from EDC_MonthName by month number, 1 to 12, and joined by
        // hand to the parts that QDate writes. That fixes the spelling to the table's, for MMM
        // here and mmm below.
        QCOMPARE(legal,
            now.toString(QStringLiteral("dd-")) + QLatin1String(EDC_MonthName[now.month()])
                + now.toString(QStringLiteral("-yyyy")));

        legal = QStringLiteral("today");
        decodeToday(legal, QStringLiteral("yy-mmm-dd"));
        QCOMPARE(legal,
            now.toString(QStringLiteral("yy-")) + QLatin1String(EDC_MonthName[now.month()])
                + now.toString(QStringLiteral("-dd")));
    }

    void dateValid_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("legal");
        QTest::addColumn<QString>("format");
        QTest::addColumn<int>("rounding");
        QTest::addColumn<bool>("valid");

        // The case of the letters decides whether a part may be missing: with dd and mm zeros are
        // allowed if rounding is on, with DD and MM they are refused even then.
        const QString partial = QStringLiteral("dd/mm/YY");
        QTest::newRow("day without month") << QStringLiteral("15/00/99") << QString() << partial << 2 << false;
        QTest::newRow("month and day missing") << QStringLiteral("00/00/99") << QString() << partial << 2 << true;
        QTest::newRow("day missing") << QStringLiteral("00/02/99") << QString() << partial << 3 << true;
        QTest::newRow("missing, no rounding") << QStringLiteral("00/00/99") << QString() << partial << 0 << false;
        QTest::newRow("month 13") << QStringLiteral("01/13/99") << QString() << partial << 2 << false;

        const QString full = QStringLiteral("DD/MM/YY");
        QTest::newRow("upper-case day missing") << QStringLiteral("00/02/99") << QString() << full << 2 << false;
        QTest::newRow("upper-case month missing") << QStringLiteral("01/00/99") << QString() << full << 2 << false;
        QTest::newRow("day 32") << QStringLiteral("32/01/99") << QString() << full << 0 << false;
        QTest::newRow("29 Feb 2000") << QStringLiteral("29/02/00") << QString() << full << 0 << true;
        QTest::newRow("letters for the day") << QStringLiteral("ab/02/00") << QString() << full << 0 << false;

        const QString named = QStringLiteral("dd-MMM-yyyy");
        QTest::newRow("name lower case") << QStringLiteral("01-jan-2000") << QString() << named << 0 << true;
        QTest::newRow("name upper case") << QStringLiteral("01-JAN-2000") << QString() << named << 0 << true;
        // A zero inside a name does not make it a missing month; just the full 000 does.
        QTest::newRow("name with a zero") << QStringLiteral("01-J0n-2000") << QString() << named << 0 << false;
        QTest::newRow("name 000, day present")
            << QStringLiteral("01-000-2000") << QString() << QStringLiteral("dd-mmm-yyyy") << 1 << false;
        // 000 needs lower-case mmm and a missing day as well. The rows around it change one of
        // these conditions each and are refused.
        QTest::newRow("name 000, day missing")
            << QStringLiteral("00-000-2000") << QString() << QStringLiteral("dd-mmm-yyyy") << 1 << true;
        QTest::newRow("name 000, upper case")
            << QStringLiteral("00-000-2000") << QString() << QStringLiteral("dd-MMM-yyyy") << 1 << false;

        // The value is compared as a date, not as text: 01/01/01 is 2001 and lies after the range,
        // 31/12/99 is 1999 and lies before it. Both ends are included.
        const QString year2000 = QStringLiteral("01/01/00-31/12/00");
        QTest::newRow("range, first day") << QStringLiteral("01/01/00") << year2000 << full << 0 << true;
        QTest::newRow("range, inside") << QStringLiteral("15/06/00") << year2000 << full << 0 << true;
        QTest::newRow("range, last day") << QStringLiteral("31/12/00") << year2000 << full << 0 << true;
        QTest::newRow("range, after") << QStringLiteral("01/01/01") << year2000 << full << 0 << false;
        QTest::newRow("range, before") << QStringLiteral("31/12/99") << year2000 << full << 0 << false;
        QTest::newRow("tilde range") << QStringLiteral("15/06/00") << QStringLiteral("01/01/00~31/12/00") << full << 0
                                     << true;
        QTest::newRow("quoted range") << QStringLiteral("15/06/00") << QStringLiteral("\"01/01/00\"-\"31/12/00\"")
                                      << full << 0 << true;
        // A comma lists separate dates and does not span them, so 10 January between the two
        // listed days is refused.
        const QString singles = QStringLiteral("01/01/00, 15/01/00");
        QTest::newRow("single dates, second") << QStringLiteral("15/01/00") << singles << full << 0 << true;
        QTest::newRow("single dates, between") << QStringLiteral("10/01/00") << singles << full << 0 << false;
        QTest::newRow("legal equal to value")
            << QStringLiteral("10/01/00") << QStringLiteral("10/01/00") << full << 0 << true;
        // A dash with nothing behind it does not open the range: 1 February counts as a single day
        // and 15 February is refused.
        const QString dangling = QStringLiteral("01/01/00, 01/02/00-");
        QTest::newRow("dash at the end, the date") << QStringLiteral("01/02/00") << dangling << full << 0 << true;
        QTest::newRow("dash at the end, later") << QStringLiteral("15/02/00") << dangling << full << 0 << false;
        // Elements are tried from left to right. An unreadable one refuses the value if it comes
        // before a match and does no harm behind one, as the next row shows.
        QTest::newRow("unreadable element first")
            << QStringLiteral("01/01/00") << QStringLiteral("99/99/99,01/01/00") << full << 0 << false;
        QTest::newRow("unreadable element after a match")
            << QStringLiteral("01/01/00") << QStringLiteral("01/01/00,99/99/99") << full << 0 << true;
        // The value is rounded before it is compared: all zeros in year 00 with rounding 2 becomes
        // 1 July 2000, which lies inside the range.
        QTest::newRow("rounded value in a range") << QStringLiteral("00/00/00") << year2000 << partial << 2 << true;

        const QDate now = QDate::currentDate();
        // With pivot 1940 the upper end 39 is read as 2039, so the range runs forward from the
        // current date.
        const QString todayOn = QStringLiteral("today-31/12/39");
        QTest::newRow("from today: today") << now.toString(QStringLiteral("dd/MM/yy")) << todayOn << full << 0 << true;
        QTest::newRow("from today: yesterday")
            << now.addDays(-1).toString(QStringLiteral("dd/MM/yy")) << todayOn << full << 0 << false;
        QTest::newRow("from today: next week")
            << now.addDays(7).toString(QStringLiteral("dd/MM/yy")) << todayOn << full << 0 << true;
        // The capitalised word is not replaced and is no date either, which leaves 31/12/39 as a
        // single element. Today's date is therefore refused, and the row after it accepts exactly
        // that one day.
        QTest::newRow("Today is no word")
            << now.toString(QStringLiteral("dd/MM/yy")) << QStringLiteral("Today-31/12/39") << full << 0 << false;
        QTest::newRow("Today: the other element")
            << QStringLiteral("31/12/39") << QStringLiteral("Today-31/12/39") << full << 0 << true;
        QTest::newRow("query control number date")
            << QStringLiteral("000229") << QStringLiteral("000229") << QStringLiteral("yymmdd") << 0 << true;
        // A dot means any character in a search pattern, so this row has dots both in the format
        // and between the parts of the dates.
        QTest::newRow("special characters in the format")
            << QStringLiteral("15.06.00") << QStringLiteral("01.01.00-31.12.00") << QStringLiteral("DD.MM.YY") << 0
            << true;
    }
    void dateValid()
    {
        QFETCH(QString, value);
        QFETCH(QString, legal);
        QFETCH(QString, format);
        QFETCH(int, rounding);
        QFETCH(bool, valid);
        QCOMPARE(isDateValid(value, legal, format, 1940, rounding), valid);
    }

    // The key dialogs check the date of a query control number with pivot 1990.
    void controlNumberDates()
    {
        // Each value equals its legal text, so the calendar alone decides: 00 is 2000, which has a
        // 29 February, and 99 is 1999, which has none. Being equal to the legal text does not save
        // an impossible date.
        QVERIFY(isDateValid(QStringLiteral("000229"), QStringLiteral("000229"), QStringLiteral("yymmdd"), 1990, 0));
        QVERIFY(!isDateValid(QStringLiteral("990229"), QStringLiteral("990229"), QStringLiteral("yymmdd"), 1990, 0));
    }

    // A format needs one unbroken run each for day, month and year: dd, then mm or mmm, then yy or
    // yyyy, in either case and in varying order. A missing, repeated, split or wrongly sized field
    // makes it invalid.
    void dateFormat_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<bool>("valid");
        QTest::newRow("dd/mm/yy") << QStringLiteral("dd/mm/yy") << true;
        QTest::newRow("yyyy-mmm-dd") << QStringLiteral("yyyy-mmm-dd") << true;
        QTest::newRow("upper case") << QStringLiteral("DD/MM/YYYY") << true;
        QTest::newRow("five characters") << QStringLiteral("ddmmy") << false;
        QTest::newRow("single d and m") << QStringLiteral("d/m/yy") << false;
        QTest::newRow("three y") << QStringLiteral("dd/mm/yyy") << false;
        QTest::newRow("two year fields") << QStringLiteral("dd/mm/yy/yy") << false;
        QTest::newRow("split day") << QStringLiteral("d/mm/yy/d") << false;
        QTest::newRow("no day") << QStringLiteral("mm/yyyy") << false;
    }
    void dateFormat()
    {
        QFETCH(QString, format);
        QFETCH(bool, valid);
        QCOMPARE(isValidDateFormat(format), valid);
    }

    void timeValid_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("legal");
        QTest::addColumn<bool>("valid");
        const QString office = QStringLiteral("08:00-17:00");
        QTest::newRow("inside") << QStringLiteral("12:30") << office << true;
        QTest::newRow("upper end") << QStringLiteral("17:00") << office << true;
        QTest::newRow("after") << QStringLiteral("17:01") << office << false;
        QTest::newRow("before") << QStringLiteral("07:59") << office << false;
        QTest::newRow("tilde") << QStringLiteral("12:30") << QStringLiteral("08:00~17:00") << true;
        QTest::newRow("second element") << QStringLiteral("18:00") << QStringLiteral("08:00-12:00, 18:00") << true;
        // Without a legal text each readable time is accepted, but the value must still be a time:
        // 25:00 in the next row fails.
        QTest::newRow("no legal text") << QStringLiteral("23:59") << QString() << true;
        QTest::newRow("no time") << QStringLiteral("25:00") << QString() << false;
        // 12:00 lies before the readable upper end, yet the unreadable lower end refuses the
        // value; the range is not cut down to its good half.
        QTest::newRow("unreadable element") << QStringLiteral("12:00") << QStringLiteral("99:99-17:00") << false;
    }
    void timeValid()
    {
        QFETCH(QString, value);
        QFETCH(QString, legal);
        QFETCH(bool, valid);
        QCOMPARE(isTimeValid(value, legal, QStringLiteral("hh:mm")), valid);
    }

    // readTimeText reads the usual texts itself: over every pairing of
    // formats and texts it must read what Qt's parser reads.
    void timeTextsReadAsQtReadsThem()
    {
        for (const QString &format : timeFormats) {
            for (const QString &text : timeTexts) {
                const QTime qt = QTime::fromString(text, format);
                const QTime mine = readTimeText(text, format);
                // Two invalid times count as agreement and their values are not compared; if Qt
                // reads a time, both the validity and the value must be the same.
                QVERIFY2(mine.isValid() == qt.isValid() && (!qt.isValid() || mine == qt),
                    qPrintable(QStringLiteral("'%1' in '%2'").arg(text, format)));
            }
        }
        // Every pair of two digits, in range or not, in the usual forms.
        const auto two = [](int v) { return QString::number(v).rightJustified(2, QLatin1Char('0')); };
        // 10,000 pairs in three forms put each field below, at and above its limit. For a = 24 and
        // b = 0 the first two texts fail on the hour, while "12:24:00" is a valid time.
        for (int a = 0; a < 100; ++a) {
            for (int b = 0; b < 100; ++b) {
                const QString texts[]
                    = { two(a) + u':' + two(b), two(a) + two(b), QStringLiteral("12:") + two(a) + u':' + two(b) };
                const QString formats[]
                    = { QStringLiteral("hh:mm"), QStringLiteral("hhmm"), QStringLiteral("hh:mm:ss") };
                // Text k belongs to format k, so the two arrays must keep the same order.
                for (int k = 0; k < 3; ++k) {
                    const QTime qt = QTime::fromString(texts[k], formats[k]);
                    const QTime mine = readTimeText(texts[k], formats[k]);
                    QVERIFY2(mine.isValid() == qt.isValid() && (!qt.isValid() || mine == qt),
                        qPrintable(QStringLiteral("'%1' in '%2'").arg(texts[k], formats[k])));
                }
            }
        }
    }

    // The legal-range test finds the elements of a legal text without a
    // pattern search: the same answer as the search over values, legal
    // texts and formats.
    void timeLegalTextsAsThePatternSearch()
    {
        // These texts aim at the places where a hand-written scan could part from the pattern
        // search: characters in front of an element, a dangling dash, an unreadable end, quotes,
        // separators of another format, and text with no element at all. They run against all
        // pairs of timeFormats and timeTexts, 4080 cases in total.
        const QStringList legals {
            QStringLiteral("08:00-17:00"),
            QStringLiteral("08:00~17:00"),
            QStringLiteral("08:00-12:00, 18:00"),
            QStringLiteral("x08:00-17:00"),
            QStringLiteral("08:00-"),
            QStringLiteral("08:00-x"),
            QStringLiteral("99:99-17:00"),
            QStringLiteral("08:00-99:99"),
            QStringLiteral("\"08:00\"-\"17:00\""),
            QStringLiteral("08:00:00-17:30:30"),
            QStringLiteral("08.00-17.00"),
            QStringLiteral("0800-1700"),
            QStringLiteral("12:30"),
            QString::fromUtf8("\xc3\xa9"
                              "08:00-17:00"),
            QStringLiteral("08:00-17:00,"),
            QStringLiteral(","),
            QString(),
        };
        for (const QString &format : timeFormats)
            for (const QString &value : timeTexts)
                for (const QString &legal : legals)
                    QVERIFY2(isTimeValid(value, legal, format) == referenceTimeValid(value, legal, format),
                        qPrintable(QStringLiteral("'%1' in '%2' as '%3'").arg(value, legal, format)));
    }

    // This checks a legal text by itself and is stricter than using one. An empty text, an empty
    // part or a backward range is refused here, while isTimeValid takes an empty legal text as no
    // restriction.
    void timeRange_data()
    {
        QTest::addColumn<QString>("legal");
        QTest::addColumn<bool>("valid");
        QTest::newRow("range and time") << QStringLiteral("08:00-17:00,18:00") << true;
        QTest::newRow("trimmed parts") << QStringLiteral(" 08:00-17:00 , 18:00") << true;
        QTest::newRow("end before start") << QStringLiteral("17:00-08:00") << false;
        QTest::newRow("three pieces") << QStringLiteral("08:00-12:00-17:00") << false;
        // Spaces are trimmed around the comma-separated parts but not around the dash inside one,
        // so this text fails although " 08:00-17:00 , 18:00" passes.
        QTest::newRow("spaces around the dash") << QStringLiteral("08:00 - 17:00") << false;
        QTest::newRow("tilde") << QStringLiteral("08:00~17:00") << true;
        QTest::newRow("empty part") << QStringLiteral("08:00,,09:00") << false;
        QTest::newRow("empty") << QString() << false;
    }
    void timeRange()
    {
        QFETCH(QString, legal);
        QFETCH(bool, valid);
        QCOMPARE(isTimeRangeValid(legal, QStringLiteral("hh:mm")), valid);
    }
};
// The class has Q_OBJECT and is defined in a .cpp file, so the generated moc code has to be
// included below, after the full class definition, or its meta-object would be missing at link
// time.
OST_TEST(DateFunctionsTest)

#include "tst_DateFunctions.moc"
