/*
 * Turns date and time texts into day numbers or seconds and back, and checks field values against
 * legal texts made of single elements and ranges. One group of functions walks 8-bit texts and
 * formats by hand; the other works on Qt strings and hands unusual texts to Qt's parser. A date
 * check tests the raw parts by the case of the format letters, puts the current date in place of
 * "today", converts the value to a number and then walks the legal text, converting each bound it
 * reaches in the same way. "today" is read from a clock that can be fixed through one shared
 * variable, and otherwise follows the system.
 */
#include "util/DateFunctions.h"

#include <QDate>
#include <QRegularExpression>
#include <QTime>

#include <cstdio>
#include <cstring>
#include <limits>

// VXjulian compares these with upper-cased input, so they must stay upper case. Entry 0 lets the
// text "000" be found as month 0, a missing month.
const char *const monthnames[13]
    = { "000", "JAN", "FEB", "MAR", "APR", "MAY", "JUN", "JUL", "AUG", "SEP", "OCT", "NOV", "DEC" };
const char *const EDC_MonthName[13]
    = { "000", "Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec" };
const char *const EDC_MonthNumber[4] = { "", "01", "07", "12" };
const char *const EDC_MonthAbbreviation[4] = { "", "Jan", "Jul", "Dec" };
// 28 is a day that every month has, so the filled text parses in any month. getDateNum then moves
// it to the real end of the month.
const char *const EDC_Day[4] = { "", "01", "15", "28" };

namespace {

// Set by a lower-case "m" or "d" in a VXjulian format while it is read.
constexpr int RoundMonthFlag = 4;
// Both flags lie above the two rounding bits (value 3), so setting them leaves the rounding as it
// was.
constexpr int RoundDayFlag = 8;

// Longest format VXcalendar and VXsecs2time write.
constexpr size_t MaxOutFormat = 64;

// A longer year run would overflow the day number; no date has one.
constexpr long long MaxYear = 999999;

char upper(char c)
{
    // Changes ASCII letters only and does not depend on the locale. The closing NUL stays NUL, so
    // looking one letter ahead at the end of a format finds no match.
    return (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c;
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

bool isLeap(long long year)
{
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int daysInMonth(int month, long long year)
{
    static const int days[12] = { 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31 };
    // The month must be 1 to 12, as it indexes the table; VXjulian checks that before it calls.
    return (month == 2 && isLeap(year)) ? 29 : days[month - 1];
}

// A two-character numeric field: its value when both characters are digits,
// else 0 (missing). Never moves past the end of the text.
int readPair(const char *&t)
{
    int value = 0;
    if (isDigit(t[0]) && isDigit(t[1]))
        value = (t[0] - '0') * 10 + (t[1] - '0');
    // Steps over two characters even when they are not digits, so that text and format stay in
    // step after a blank or marked-out field.
    for (int i = 0; i < 2 && *t; ++i)
        ++t;
    return value;
}

void appendPadded(QByteArray &out, long long value, int width)
{
    char digits[32];
    // Digits are collected from the lowest up and written in reverse: 7 in width 2 collects '7'
    // and '0' and gives "07". The width is a minimum, so a longer number is not cut.
    if (value >= 0 && value < 10000) {
        int n = 0;
        for (long long v = value; n < width || v > 0; v /= 10)
            digits[n++] = char('0' + v % 10);
        while (n > 0)
            out += digits[--n];
        return;
    }
    // Reached by negative years, for instance, which VXcalendar can produce for small day numbers.
    std::snprintf(digits, sizeof digits, "%0*lld", width, value);
    out += digits;
}

// Field formats may write day, month and year letters in either case; Qt
// reads "d", "M" and "y".
QString normaliseFormat(QString format)
{
    for (QChar &c : format) {
        if (c == QLatin1Char('D'))
            c = QLatin1Char('d');
        else if (c == QLatin1Char('m'))
            c = QLatin1Char('M');
        else if (c == QLatin1Char('Y'))
            c = QLatin1Char('y');
    }
    return format;
}

// Length of the run of c that starts at pos.
int runLength(const QString &text, int pos, QChar c)
{
    int n = 0;
    while (pos + n < text.size() && text.at(pos + n) == c)
        ++n;
    return n;
}

bool isDigitPair(const QString &text)
{
    // QChar::isDigit also accepts the digits of other scripts, hence the two tests for ASCII.
    return text.size() == 2 && text.at(0).isDigit() && text.at(1).isDigit() && text.at(0).unicode() < 128
        && text.at(1).unicode() < 128;
}

// Pattern of one legal-range element: every format letter stands for one
// character, other format characters for themselves.
QRegularExpression elementPattern(const QString &format, const QString &letters, bool monthNames)
{
    QString pattern;
    for (int i = 0; i < format.size();) {
        // The month name has to be tested before the single letters, since "M" is among them and
        // would otherwise become three digits.
        if (monthNames && format.mid(i, 3) == QLatin1String("MMM")) {
            pattern += QLatin1String("[A-Za-z]{3}");
            i += 3;
        } else if (letters.contains(format.at(i))) {
            pattern += QLatin1String("[0-9]");
            ++i;
        } else {
            pattern += QRegularExpression::escape(format.mid(i, 1));
            ++i;
        }
    }
    return QRegularExpression(pattern);
}

// One element found in a legal text: where it starts (-1: none) and its length.
struct ElementMatch
{
    qsizetype start = -1;
    qsizetype length = 0;
    qsizetype end() const { return start + length; }
};

// Finds elements by their pattern (see elementPattern).
struct RegexElements
{
    QRegularExpression element;
    ElementMatch operator()(const QString &legal, qsizetype from) const
    {
        const QRegularExpressionMatch m = element.match(legal, from);
        if (!m.hasMatch())
            return {};
        return { m.capturedStart(), m.capturedLength() };
    }
};

// The same search as elementPattern's pattern for an all-ASCII format
// without month names: every letter of `letters` stands for one ASCII
// digit, every other character for itself. The pattern is of fixed length,
// so the first position where every character fits is the match.
struct PlainElements
{
    // A reference, not a copy: the format must outlive this object.
    const QString &format;
    const char *letters;
    ElementMatch operator()(const QString &legal, qsizetype from) const
    {
        const qsizetype n = format.size();
        const QChar *f = format.constData();
        const QChar *t = legal.constData();
        for (qsizetype start = from; start + n <= legal.size(); ++start) {
            qsizetype i = 0;
            for (; i < n; ++i) {
                const char16_t c = t[start + i].unicode();
                // strchr also finds the closing NUL of letters, and the cast to char drops the
                // high byte. The format must therefore pass isPlainAscii first, which refuses NUL
                // and anything from 128 up.
                if (std::strchr(letters, char(f[i].unicode()))) {
                    if (c < u'0' || c > u'9')
                        break;
                } else if (c != f[i].unicode()) {
                    break;
                }
            }
            if (i == n)
                return { start, n };
        }
        return {};
    }
};

bool isPlainAscii(const QString &text)
{
    for (const QChar c : text)
        if (c.unicode() == 0 || c.unicode() >= 128)
            return false;
    return true;
}

// Walks the elements of a legal text: a single element, or an element
// followed at once by "-" or "~" and the next element as an inclusive range.
// toNumber returns false for an element that does not read, which makes the
// value illegal at once.
template <typename Find, typename ToNumber>
bool valueInLegalText(const QString &legal, const Find &find, qint64 value, ToNumber toNumber)
{
    ElementMatch m = find(legal, 0);
    // A match of length zero would leave the position where it is and repeat for ever, so it ends
    // the walk.
    while (m.start >= 0 && m.start < legal.size() && m.length > 0) {
        qint64 low = 0;
        // Elements are read only as far as the walk gets. An unreadable one after the element that
        // admits the value does no harm, while one before it makes the value illegal.
        if (!toNumber(legal.mid(m.start, m.length), low))
            return false;
        qint64 high = low;
        qsizetype next = m.end();
        bool last = false;
        // Only the separator must follow at once. The upper bound is the next match after it, so
        // characters between the separator and that bound are passed over.
        if (next < legal.size() && (legal.at(next) == QLatin1Char('-') || legal.at(next) == QLatin1Char('~'))) {
            const ElementMatch upper = find(legal, next + 1);
            if (upper.start >= 0) {
                if (!toNumber(legal.mid(upper.start, upper.length), high))
                    return false;
                next = upper.end();
            } else {
                // A separator with no element after it leaves high equal to low: the last element
                // counts as a single value and the walk ends.
                last = true;
            }
        }
        // Both bounds count. A range whose upper bound is below its lower one admits nothing.
        if (low <= value && value <= high)
            return true;
        if (last)
            break;
        // Goes on behind the upper bound when there was one, so that bound is not read again as an
        // element of its own.
        m = find(legal, next);
    }
    return false;
}

} // namespace

int VXjulian(const char *date, const char *format, int pivot, int flags)
{
    if (!date)
        return -1;
    if (!format)
        format = "YY/MM/DD";
    if (pivot == 0)
        pivot = 1940;
    // Taken before the format is read; the loop below adds only the two marker flags to flags.
    const int rounding = flags & 3;

    long long year = 0;
    int month = 0;
    int day = 0;
    if (std::strcmp(date, "today") == 0) {
        const QDate now = localToday();
        year = now.year();
        month = now.month();
        day = now.day();
    } else {
        int yearDigits = 0;
        const char *f = format;
        const char *t = date;
        while (*f) {
            const char c = upper(*f);
            if (c == 'Y') {
                if (upper(f[1]) != 'Y')
                    return -1;
                while (upper(*f) == 'Y') {
                    // The limit is tested before the multiplication: 99999 may still take one more
                    // digit and become 999999, while a larger year fails. This keeps the final day
                    // number within an int.
                    if (!isDigit(*t) || year > MaxYear / 10)
                        return -1;
                    year = year * 10 + (*t - '0');
                    ++yearDigits;
                    ++f;
                    ++t;
                }
            } else if (c == 'M') {
                // Only the first letter of the run decides whether a missing month may be filled.
                if (*f == 'm')
                    flags |= RoundMonthFlag;
                if (upper(f[1]) == 'M' && upper(f[2]) == 'M') {
                    int found = -1;
                    // Makes sure that three characters are there, so that the step of three below
                    // cannot pass the end of the text.
                    if (t[0] && t[1] && t[2]) {
                        for (int i = 0; i < 13 && found < 0; ++i) {
                            if (upper(t[0]) == monthnames[i][0] && upper(t[1]) == monthnames[i][1]
                                && upper(t[2]) == monthnames[i][2])
                                found = i;
                        }
                    }
                    if (found < 0)
                        return -1;
                    month = found;
                    f += 3;
                    t += 3;
                } else if (upper(f[1]) == 'M') {
                    month = readPair(t);
                    f += 2;
                } else {
                    return -1;
                }
            } else if (c == 'D') {
                if (*f == 'd')
                    flags |= RoundDayFlag;
                if (upper(f[1]) != 'D')
                    return -1;
                day = readPair(t);
                f += 2;
            } else {
                // Other characters must match exactly, case included. A text that ends too early
                // fails here, as its NUL differs from the format character. Text left over once
                // the format is used up is not looked at.
                if (*t != *f)
                    return -1;
                ++f;
                ++t;
            }
        }
        // With pivot 1940, 75 becomes 1975, while 24 first becomes 1924, lies before the pivot and
        // moves on to 2024. Four digits are taken as written, so "0024" stays the year 24.
        if (year <= 99 && yearDigits != 4) {
            year += pivot - pivot % 100;
            if (year < pivot)
                year += 100;
        }
    }

    // A missing month is filled only when the day is missing too, and the day is filled with it
    // whatever the case of its letters. Middle means 1 July here, not the 15th. A day given
    // without a month stays at month 0 and fails below.
    if ((flags & RoundMonthFlag) && month == 0 && day == 0) {
        if (rounding == 3) {
            month = 12;
            day = 31;
        } else if (rounding == 2) {
            month = 7;
            day = 1;
        } else if (rounding == 1) {
            month = 1;
            day = 1;
        }
    }
    if (month < 1 || month > 12)
        return -1;
    // The month is known to be valid by now, which daysInMonth needs. February 2024 with rounding
    // 3 gives day 29.
    if ((flags & RoundDayFlag) && day == 0) {
        if (rounding == 3)
            day = daysInMonth(month, year);
        else if (rounding == 2)
            day = 15;
        else if (rounding == 1)
            day = 1;
    }
    if (day < 1 || day > daysInMonth(month, year))
        return -1;

    // January and February count as months 13 and 14 of the year before, so that a leap day comes
    // last in the counted year.
    long long y = year;
    long long m = month;
    if (month < 3) {
        y = year - 1;
        m = month + 12;
    }
    const double order = double(y) * 10000.0 + double(m) * 100.0 + day;
    // The Gregorian correction applies from 15 October 1582; earlier dates are counted in the
    // Julian calendar with no correction.
    const long long b = order >= 15821015.0 ? 2 - y / 100 + y / 400 : 0;
    // The casts below cut towards zero. For a negative y the 0.75 makes that rounding down: y = -1
    // gives -366 rather than -365.
    const double c = year <= 0 ? 0.75 : 0.0;
    // For 2000-01-01, y is 1999, m is 13 and b is 2 - 19 + 4 = -13, so the sum is 730134 + 428 + 1
    // + 1720994 - 13 = 2451544.
    const long long result
        = (long long)(365.25 * double(y) - c) + (long long)(30.6001 * double(m + 1)) + day + 1720994 + b;
    return int(result);
}

QByteArray VXcalendar(int dayNumber, const char *format)
{
    if (!format)
        format = "YY/MM/DD";
    const size_t len = std::strlen(format);
    // A negative day number lies before the start of the day count; it has
    // no month the tables could name.
    if (len > MaxOutFormat || dayNumber < 0)
        return QByteArrayLiteral("*");

    // Adding one gives the Julian Day Number the formulas work on. 2299160 is the last day of the
    // Julian calendar; later days get the Gregorian correction.
    long long a = (long long)dayNumber + 1;
    if (a > 2299160) {
        const long long alpha = (long long)((double(a) - 1867216.25) / 36524.25);
        a = (long long)dayNumber + alpha - alpha / 4 + 2;
    }
    // Undoes VXjulian's sum. For 2451544, a is 2451558, b 2453082, c 6715, d 429 and e 14, which
    // gives day 1, month 1 and year 6715 - 4715 = 2000.
    const long long b = a + 1524;
    const long long c = (long long)((double(b) - 122.1) / 365.25);
    const long long d = b - (long long)(365.25 * double(c));
    const long long e = (long long)(double(d) / 30.6001);
    const long long day = d - (long long)(30.6001 * double(e));
    const long long month = e < 14 ? e - 1 : e - 13;
    const long long year = month > 2 ? c - 4716 : c - 4715;
    if (month < 1 || month > 12)
        return QByteArrayLiteral("*");

    QByteArray out;
    out.reserve(qsizetype(len) + 8);
    for (size_t i = 0; i < len;) {
        const char ch = upper(format[i]);
        if (ch == 'Y') {
            // Four letters are tested before two, or "YYYY" would be written as two short years.
            // Each test runs only if the one before it held, so the look-ahead stops at the
            // closing NUL.
            if (upper(format[i + 1]) == 'Y' && upper(format[i + 2]) == 'Y' && upper(format[i + 3]) == 'Y') {
                appendPadded(out, year % 10000, 4);
                i += 4;
            } else if (upper(format[i + 1]) == 'Y') {
                appendPadded(out, year % 100, 2);
                i += 2;
            } else {
                return QByteArrayLiteral("*");
            }
        } else if (ch == 'M') {
            if (upper(format[i + 1]) == 'M' && upper(format[i + 2]) == 'M') {
                out += monthnames[month];
                i += 3;
            } else if (upper(format[i + 1]) == 'M') {
                appendPadded(out, month, 2);
                i += 2;
            } else {
                return QByteArrayLiteral("*");
            }
        } else if (ch == 'D') {
            if (upper(format[i + 1]) != 'D')
                return QByteArrayLiteral("*");
            appendPadded(out, day, 2);
            i += 2;
        } else {
            out += format[i];
            ++i;
        }
    }
    return out;
}

int VXtime2secs(const char *time, const char *format)
{
    if (!time)
        return -1;
    if (!format)
        format = "HH:MM:SS";

    long long hours = 0;
    int minutes = 0;
    int seconds = 0;
    if (std::strcmp(time, "now") == 0) {
        const QTime now = QTime::currentTime();
        hours = now.hour();
        minutes = now.minute();
        seconds = now.second();
    } else {
        const char *f = format;
        const char *t = time;
        while (*f) {
            const char c = upper(*f);
            if (c == 'H') {
                if (upper(f[1]) != 'H')
                    return -1;
                // The hour takes as many digits as the format has H's, whereas minutes and seconds
                // are read as pairs.
                while (upper(*f) == 'H') {
                    // Any hour past 23 fails; stop counting before it overflows.
                    if (!isDigit(*t) || hours > 1000)
                        return -1;
                    hours = hours * 10 + (*t - '0');
                    ++f;
                    ++t;
                }
            } else if (c == 'M' || c == 'S') {
                // A pair that is not two digits counts as 0, so "12:xx:30" gives 43230 seconds.
                if (upper(f[1]) != c)
                    return -1;
                (c == 'M' ? minutes : seconds) = readPair(t);
                f += 2;
            } else {
                if (*t != *f)
                    return -1;
                ++f;
                ++t;
            }
        }
    }
    if (hours > 23 || minutes > 59 || seconds > 59)
        return -1;
    return int(hours) * 3600 + minutes * 60 + seconds;
}

QByteArray VXsecs2time(int seconds, const char *format)
{
    if (!format)
        format = "HH:MM:SS";
    const size_t len = std::strlen(format);
    if (len > MaxOutFormat || seconds < 0 || seconds > 86399)
        return QByteArrayLiteral("*");

    const int hours = seconds / 3600;
    QByteArray out;
    for (size_t i = 0; i < len;) {
        const char ch = upper(format[i]);
        if (ch == 'H' || ch == 'M' || ch == 'S') {
            if (upper(format[i + 1]) != ch)
                return QByteArrayLiteral("*");
            // For 3725 seconds the hour is 1, the minutes are 62 - 60 = 2 and the seconds 5,
            // written "01:02:05".
            const int value = ch == 'H' ? hours : ch == 'M' ? seconds / 60 - hours * 60 : seconds % 60;
            appendPadded(out, value, 2);
            i += 2;
        } else {
            out += format[i];
            ++i;
        }
    }
    return out;
}

QString getMonthName(int month)
{
    if (month < 0 || month > 12)
        month = 0;
    return QString::fromLatin1(EDC_MonthName[month]);
}

int getMonthByName(const QString &name)
{
    for (int i = 0; i < 13; ++i) {
        if (name == QLatin1String(EDC_MonthName[i]))
            return i;
    }
    // An unknown name gives the same 0 as "000". getDateNum writes it as month "00", which no date
    // has, so the value turns out invalid.
    return 0;
}

namespace {

// A text in the usual form of a format, read by hand: the text as long as
// the format, ASCII digits under each run of one of the letters (each letter
// once, in a run exactly as long as runs gives for it), and the format's
// other characters (no letters, quotes, NULs or others outside ASCII) as
// they stand. Fills parts with each letter's number, -1 for a letter the
// format lacks; false for any other text or format, which is Qt's to read.
bool readPlainParts(
    const QString &text, const QString &format, const char16_t *letters, const int *runs, int *parts, int count)
{
    for (int k = 0; k < count; ++k)
        parts[k] = -1;
    const qsizetype n = format.size();
    // With equal lengths each format position is also a position in the text, so the reads from t
    // below stay in bounds.
    if (n == 0 || text.size() != n)
        return false;
    const QChar *f = format.constData();
    const QChar *t = text.constData();
    for (qsizetype i = 0; i < n;) {
        const char16_t c = f[i].unicode();
        int k = 0;
        while (k < count && letters[k] != c)
            ++k;
        if (k < count) {
            const int run = runs[k];
            // A part that is already filled means a second run of the same letter, which is left
            // to Qt, as is a run of another length.
            if (parts[k] >= 0 || runLength(format, int(i), f[i]) != run)
                return false;
            int v = 0;
            for (int j = 0; j < run; ++j) {
                const char16_t d = t[i + j].unicode();
                if (d < u'0' || d > u'9')
                    return false;
                v = v * 10 + int(d - u'0');
            }
            parts[k] = v;
            i += run;
            continue;
        }
        const bool letter = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
        // Other letters and quotes can have a meaning of their own in a Qt format, so they cannot
        // be compared as plain characters.
        if (c == 0 || c >= 128 || letter || c == u'\'' || t[i].unicode() != c)
            return false;
        ++i;
    }
    return true;
}

// The usual date: one "dd", one "MM" and one "yyyy" in the plain form. Qt
// reads every such text as the date of its digits (invalid where there is
// none); false leaves all else to Qt.
bool readPlainDate(const QString &text, const QString &format, QDate &out)
{
    static const char16_t letters[] = { u'd', u'M', u'y' };
    static const int runs[] = { 2, 2, 4 };
    int part[3]; // day, month, year
    // All three parts must be present, because Qt puts in defaults for those a format lacks.
    if (!readPlainParts(text, format, letters, runs, part, 3) || part[0] < 0 || part[1] < 0 || part[2] < 0)
        return false;
    out = QDate(part[2], part[1], part[0]);
    return true;
}

} // namespace

int getDateNum(const QString &valueIn, const QString &formatIn, int pivot, int rounding)
{
    QString value = valueIn;
    QString format = formatIn;
    if (rounding < 0 || rounding > 3)
        rounding = 0;

    // These positions come from the format but are used on the value, so the two must line up
    // column by column. Only "d", "M" and "y" are looked for; isDateValid normalises the letters
    // before it calls.
    const int monthPos = int(format.indexOf(QLatin1Char('M')));
    const int monthLen = monthPos < 0 ? 0 : runLength(format, monthPos, QLatin1Char('M'));
    const int dayPos = int(format.indexOf(QLatin1Char('d')));
    const int dayLen = dayPos < 0 ? 0 : runLength(format, dayPos, QLatin1Char('d'));
    int yearPos = int(format.indexOf(QLatin1Char('y')));
    const int yearLen = yearPos < 0 ? 0 : runLength(format, yearPos, QLatin1Char('y'));

    // Missing parts: without a rounding the date stays incomplete.
    bool monthRounded = false;
    bool dayRounded = false;
    if (monthPos >= 0 && value.mid(monthPos, 2) == QLatin1String("00")) {
        if (rounding == 0)
            return 0;
        // For "MM" and "MMM" the fill-in text is as long as the run it replaces, so the day and
        // year positions stay right.
        value.replace(monthPos, monthLen,
            QLatin1String(monthLen < 3 ? EDC_MonthNumber[rounding] : EDC_MonthAbbreviation[rounding]));
        monthRounded = true;
    }
    if (dayPos >= 0 && value.mid(dayPos, 2) == QLatin1String("00")) {
        if (rounding == 0)
            return 0;
        // With the month filled as July, the middle is 1 July; with the month given, it is the
        // 15th. VXjulian follows the same rule.
        value.replace(
            dayPos, dayLen, (monthRounded && rounding == 2) ? QLatin1String("01") : QLatin1String(EDC_Day[rounding]));
        dayRounded = true;
    } else if (monthRounded && dayPos >= 0) {
        // A day without a month is never completed.
        return 0;
    }

    // Folds the name to the case of EDC_MonthName, so "JUL" and "jul" both read, and swaps it for
    // two digits. With rounding 2 and pivot 1940, "00/000/24" in "dd/MMM/yy" becomes "01/Jul/24",
    // then "01/07/24" and at last "01/07/2024".
    if (monthLen > 2) {
        QString name = value.mid(monthPos, monthLen).toLower();
        if (!name.isEmpty())
            name[0] = name.at(0).toUpper();
        const int month = getMonthByName(name);
        value.replace(monthPos, monthLen, QStringLiteral("%1").arg(month, 2, 10, QLatin1Char('0')));
        format.replace(monthPos, monthLen, QStringLiteral("MM"));
        // The name shrank to two characters, so a year behind it moves left: from 7 to 6 in
        // "dd/MMM/yy". The day position is not used again and stays as it was.
        if (yearPos > monthPos)
            yearPos -= monthLen - 2;
    }

    // Qt would place a two-digit year in the 1900s, so the century is worked out from the pivot
    // here and written into both value and format.
    if (yearLen == 2) {
        const QString digits = value.mid(yearPos, 2);
        // A year of letters is no year.
        if (!isDigitPair(digits))
            return 0;
        int year = digits.toInt() + pivot - pivot % 100;
        if (year < pivot)
            year += 100;
        value.replace(yearPos, 2, QStringLiteral("%1").arg(year, 4, 10, QLatin1Char('0')));
        format.replace(yearPos, 2, QStringLiteral("yyyy"));
    }

    QDate date;
    if (!readPlainDate(value, format, date))
        date = QDate::fromString(value, format);
    if (!date.isValid())
        return 0;
    // The text was filled with day 28; only now are month and year known, so February 2024 moves
    // on to the 29th.
    if (dayRounded && rounding == 3)
        date = QDate(date.year(), date.month(), date.daysInMonth());
    return int(date.toJulianDay());
}

void decodeToday(QString &legal, QString format)
{
    // Leaves before the clock is read when there is nothing to replace.
    if (!legal.contains(QLatin1String("today")))
        return;
    format = normaliseFormat(format);
    const QDate now = localToday();
    QString replacement;
    if (!format.contains(QLatin1String("MMM"))) {
        replacement = now.toString(format);
    } else {
        // Built by hand so that the month name is the English one.
        bool yearDone = false;
        for (int i = 0; i < format.size();) {
            if (format.mid(i, 2) == QLatin1String("dd")) {
                replacement += QStringLiteral("%1").arg(now.day(), 2, 10, QLatin1Char('0'));
                i += 2;
            } else if (format.mid(i, 3) == QLatin1String("MMM")) {
                replacement += QLatin1String(EDC_MonthName[now.month()]);
                i += 3;
            } else if (!yearDone && format.at(i) == QLatin1Char('y')) {
                const int run = runLength(format, i, QLatin1Char('y'));
                const QString year = QStringLiteral("%1").arg(now.year(), 4, 10, QLatin1Char('0'));
                // Takes the last digits of the year, so 2024 gives "24" for "yy" and "2024" for
                // "yyyy".
                replacement += year.right(qMin(run, 4));
                i += run;
                yearDone = true;
            } else {
                replacement += format.at(i);
                ++i;
            }
        }
    }
    legal.replace(QLatin1String("today"), replacement);
}

bool isDateValid(const QString &value, QString legal, const QString &format, int pivot, int rounding)
{
    bool ok = false;
    // The case of the letters says whether a part may be missing: upper case demands a real day or
    // month, lower case lets zeros through. This must be read from the format as given, since
    // normaliseFormat wipes out the difference.
    int pos = int(format.indexOf(QLatin1String("DD")));
    if (pos >= 0) {
        const int day = value.mid(pos, 2).toInt(&ok);
        if (!ok || day <= 0)
            return false;
    } else if ((pos = int(format.indexOf(QLatin1String("dd")))) >= 0) {
        // A day of "00" passes here. getDateNum then fills it by the rounding, or returns 0 when
        // there is none.
        const int day = value.mid(pos, 2).toInt(&ok);
        if (!ok || day > 31)
            return false;
    }

    if ((pos = int(format.indexOf(QLatin1String("MMM")))) >= 0) {
        const QString name = value.mid(pos, 3);
        // A zero in the name marks a missing month, which "MMM" does not accept. The "mmm" branch
        // below accepts it only as exactly "000".
        if (name.isEmpty() || name.contains(QLatin1Char('0')))
            return false;
    } else if ((pos = int(format.indexOf(QLatin1String("mmm")))) >= 0) {
        const QString name = value.mid(pos, 3);
        if (name != QLatin1String("000") && name.contains(QLatin1Char('0')))
            return false;
    } else if ((pos = int(format.indexOf(QLatin1String("MM")))) >= 0) {
        const int month = value.mid(pos, 2).toInt(&ok);
        if (!ok || month <= 0)
            return false;
    } else if ((pos = int(format.indexOf(QLatin1String("mm")))) >= 0) {
        const int month = value.mid(pos, 2).toInt(&ok);
        if (!ok || month > 12)
            return false;
    }

    legal.remove(QLatin1Char('"'));
    const QString qtFormat = normaliseFormat(format);
    decodeToday(legal, qtFormat);

    // Characters beyond the length of the format are cut off before reading.
    const int dayNumber = getDateNum(value.left(qtFormat.size()), qtFormat, pivot, rounding);
    if (dayNumber == 0)
        return false;
    // Compared after the quotes are gone and "today" is replaced, so a legal text of just "today"
    // admits today's date here.
    if (legal.isEmpty() || legal == value)
        return true;

    const RegexElements element { elementPattern(qtFormat, QStringLiteral("dMy"), true) };
    return valueInLegalText(legal, element, dayNumber, [&](const QString &text, qint64 &number) {
        // Bounds go through the same pivot and rounding as the value, so a two-digit year lands in
        // the same century on both sides.
        number = getDateNum(text, qtFormat, pivot, rounding);
        return number != 0;
    });
}

bool isValidDateFormat(const QString &formatIn)
{
    const QString format = formatIn.toLower();
    // The shortest format with all three parts is six characters, such as "ddmmyy".
    if (format.size() <= 5)
        return false;
    const auto holdsOneRun = [&](QChar letter, std::initializer_list<int> lengths) {
        const int n = int(format.count(letter));
        for (int len : lengths) {
            // The total count and the unbroken run must agree, which rules out a second run: "dd"
            // passes, while "d-d" has the count but not the run.
            if (n == len)
                return format.contains(QString(len, letter));
        }
        return false;
    };
    return holdsOneRun(QLatin1Char('d'), { 2 }) && holdsOneRun(QLatin1Char('m'), { 2, 3 })
        && holdsOneRun(QLatin1Char('y'), { 2, 4 });
}

QTime readTimeText(const QString &text, const QString &format)
{
    // The usual form: two digits for each of one "hh", "mm" and "ss" in the
    // plain form. Qt reads every such text the same way, as no time where a
    // part is out of range; all else is left to it.
    static const char16_t letters[] = { u'h', u'm', u's' };
    static const int runs[] = { 2, 2, 2 };
    int part[3]; // hours, minutes, seconds
    if (readPlainParts(text, format, letters, runs, part, 3)) {
        // A part the format lacks counts as zero, so "09:30" under "hh:mm" is 09:30:00.
        const int h = part[0] < 0 ? 0 : part[0];
        const int m = part[1] < 0 ? 0 : part[1];
        const int s = part[2] < 0 ? 0 : part[2];
        return h < 24 && m < 60 && s < 60 ? QTime(h, m, s) : QTime();
    }
    return QTime::fromString(text, format);
}

bool isTimeValid(const QString &value, QString legal, const QString &format)
{
    legal.remove(QLatin1Char('"'));
    const QTime time = readTimeText(value, format);
    if (!time.isValid())
        return false;
    if (legal.isEmpty() || legal == value)
        return true;

    auto toNumber = [&](const QString &text, qint64 &number) {
        const QTime bound = readTimeText(text, format);
        // An invalid time gives a number as well, so the result of isValid is what tells the walk
        // to stop.
        number = bound.msecsSinceStartOfDay();
        return bound.isValid();
    };
    // The plain search avoids building a regular expression. It holds only for text without NULs
    // or characters outside ASCII, so anything else takes the slower path below.
    if (isPlainAscii(format) && isPlainAscii(legal))
        return valueInLegalText(legal, PlainElements { format, "hms" }, time.msecsSinceStartOfDay(), toNumber);
    const RegexElements element { elementPattern(format, QStringLiteral("hms"), false) };
    return valueInLegalText(legal, element, time.msecsSinceStartOfDay(), toNumber);
}

bool isTimeRangeValid(QString legal, const QString &format)
{
    legal.remove(QLatin1Char('"'));
    const QStringList parts = legal.split(QLatin1Char(','));
    // An empty legal text still yields one empty part, which is no time, so it is refused; so is a
    // trailing comma.
    for (const QString &untrimmed : parts) {
        const QString part = untrimmed.trimmed();
        QStringList pieces;
        if (part.contains(QLatin1Char('-')))
            pieces = part.split(QLatin1Char('-'));
        else if (part.contains(QLatin1Char('~')))
            pieces = part.split(QLatin1Char('~'));
        else
            pieces << part;
        if (pieces.size() > 2)
            return false;
        const QTime first = readTimeText(pieces.at(0), format);
        if (!first.isValid())
            return false;
        if (pieces.size() == 2) {
            const QTime second = readTimeText(pieces.at(1), format);
            // Equal bounds are accepted; only a descending range fails.
            if (!second.isValid() || second < first)
                return false;
        }
    }
    return true;
}

namespace {
// Invalid until it is set, and then the system clock counts. It has no lock, so it is to be set
// while no other thread reads the clock.
QDateTime fixedNow;
} // namespace

QDateTime localNow()
{
    return fixedNow.isValid() ? fixedNow : QDateTime::currentDateTime();
}

qint64 localNowSeconds()
{
    return fixedNow.isValid() ? fixedNow.toSecsSinceEpoch() : QDateTime::currentSecsSinceEpoch();
}

QDateTime localTimeAtSecond(qint64 second)
{
    // With the clock fixed, the second passed in is ignored.
    return fixedNow.isValid() ? fixedNow : QDateTime::fromSecsSinceEpoch(second);
}

QDate localToday()
{
    // Tested before the cache, so a fixed date never gets into it and the system's date returns as
    // soon as the fixed one is taken away.
    if (fixedNow.isValid())
        return fixedNow.date();
    // Working out the local time asks the C library, which looks at the
    // zone's file on disk each time, and a batch's checks ask for today on
    // every record: the date is worked out once a second and given again
    // within it.
    thread_local qint64 madeAt = std::numeric_limits<qint64>::min();
    // Each thread keeps its own second and date, so no lock is needed. The start value of madeAt
    // matches no real second, which makes the first call work the date out.
    thread_local QDate made;
    const qint64 second = QDateTime::currentSecsSinceEpoch();
    // Midnight falls on a change of second, so the kept date is renewed in time for the new day.
    if (second != madeAt) {
        madeAt = second;
        made = QDateTime::fromSecsSinceEpoch(second).date();
    }
    return made;
}

void setLocalNowForTests(const QDateTime &fixed)
{
    fixedNow = fixed;
}
