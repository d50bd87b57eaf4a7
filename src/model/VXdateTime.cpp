#include "model/VXdateTime.h"

#include "util/DateFunctions.h"

#include <QLocale>
#include <QStringList>

namespace {

bool startsWithDigit(const QString &text)
{
    return !text.isEmpty() && text.at(0).unicode() >= '0' && text.at(0).unicode() <= '9';
}

// The six two-digit numbers of a stamp "yy/MM/dd HH:mm:ss"; false where the
// text has any other shape.
bool readStampDigits(const QString &stamp, int n[6])
{
    if (stamp.size() != 17)
        return false;
    static const char shape[] = "00/00/00 00:00:00";
    for (int i = 0; i < 17; ++i) {
        const QChar c = stamp.at(i);
        if (shape[i] == '0' ? !(c >= QLatin1Char('0') && c <= QLatin1Char('9')) : c != QLatin1Char(shape[i]))
            return false;
    }
    for (int k = 0; k < 6; ++k)
        n[k] = (stamp.at(3 * k).unicode() - '0') * 10 + (stamp.at(3 * k + 1).unicode() - '0');
    return true;
}

// The system locale's long form of a date. The last one is kept: a page's
// last save, a query list's stamps and a listing's rows show the same few
// dates over and over, and the locale's long format is read and applied
// afresh on every call.
QString longDate(const QDate &date)
{
    static thread_local QDate lastDate;
    static thread_local QLocale lastLocale = QLocale::c();
    static thread_local QString lastText;
    const QLocale system = QLocale::system();
    if (date != lastDate || system != lastLocale || lastText.isNull()) {
        lastText = system.toString(date, QLocale::LongFormat);
        lastDate = date;
        lastLocale = system;
    }
    return lastText;
}

} // namespace

void VXdateTime::setClockForTests(const QDateTime &fixed)
{
    setLocalNowForTests(fixed);
}

QDateTime VXdateTime::now()
{
    return localNow();
}

int VXdateTime::widenYear(int twoDigitYear) const
{
    int year = twoDigitYear + startYear - startYear % 100;
    if (year < startYear)
        year += 100;
    return year;
}

// "09/03/15" with start year 1990 becomes "2009/03/15".
QString VXdateTime::widenDate(const QString &date) const
{
    return QString::number(widenYear(date.left(2).toInt()) / 100) + date;
}

int VXdateTime::toVXjulian(const QString &date, const QString &format, int year, int imputation) const
{
    if (date.isEmpty() || format.isEmpty() || date.size() != format.size())
        return -1;
    if (year == 0)
        year = startYear;
    return VXjulian(date.toUtf8().constData(), format.toUtf8().constData(), year, imputation);
}

QString VXdateTime::toCalendar(const QString &date, const QString &format, int year, int imputation) const
{
    const int day = toVXjulian(date, format, year, imputation);
    if (day <= 0)
        return date;
    return QString::fromLatin1(VXcalendar(day, "dd/mm/yyyy"));
}

QString VXdateTime::toCalendar(
    const QString &date, const QString &format, int year, int imputation, const QString &outFormat) const
{
    const int day = toVXjulian(date, format, year, imputation);
    QString out = outFormat.toUpper();
    if (out.count(QLatin1String("YY")) == 1)
        out.replace(QLatin1String("YY"), QLatin1String("YYYY"));
    return QString::fromUtf8(VXcalendar(day, out.toUtf8().constData()));
}

bool VXdateTime::isValidDate(const QString &date, const QString &format) const
{
    return isDateValid(date, date, format, startYear, 0);
}

bool VXdateTime::isValidRange(const QString &rangeText, QString &out, const QString &format) const
{
    if (rangeText.size() < format.size() || !startsWithDigit(rangeText))
        return false;

    const auto dayOf = [&](const QString &date, QString &widened) {
        if (date.size() != format.size() || !isValidDate(date, format))
            return -1;
        widened = widenDate(date);
        return toVXjulian(widened, QStringLiteral("yyyy/MM/dd"));
    };

    QStringList numbers;
    const QStringList items = rangeText.split(QLatin1Char(','), Qt::SkipEmptyParts);
    for (const QString &untrimmed : items) {
        const QString item = untrimmed.trimmed();
        qsizetype sep = item.indexOf(QLatin1Char('-'));
        if (sep < 0)
            sep = item.indexOf(QLatin1Char('~'));
        if (sep >= 0) {
            QString from;
            QString to;
            const int low = dayOf(item.left(sep).trimmed(), from);
            const int high = dayOf(item.mid(sep + 1).trimmed(), to);
            if (low < 0 || high < 0 || to < from)
                return false;
            numbers << QString::number(low) + QLatin1Char('~') + QString::number(high);
        } else {
            QString widened;
            const int day = dayOf(item, widened);
            if (day < 0)
                return false;
            numbers << QString::number(day);
        }
    }
    out = numbers.join(QLatin1Char(','));
    return true;
}

bool VXdateTime::isValidRangeFormat(const QString &rangeText, const QString &format) const
{
    QString text = rangeText;
    if (text.contains(QLatin1String("today")))
        text.replace(QLatin1String("today"), QLatin1Char('"') + today(format) + QLatin1Char('"'));
    if (text.size() < format.size())
        return false;

    // Commas inside double quotes belong to their item.
    QStringList items;
    QString item;
    bool quoted = false;
    for (const QChar c : std::as_const(text)) {
        if (c == QLatin1Char('"')) {
            quoted = !quoted;
        } else if (c == QLatin1Char(',') && !quoted) {
            items << item;
            item.clear();
        } else {
            item += c;
        }
    }
    if (!item.isEmpty())
        items << item;

    const qsizetype len = format.size();
    for (const QString &untrimmed : std::as_const(items)) {
        const QString entry = untrimmed.trimmed();
        if (entry.size() == len) {
            if (!isDateValid(entry, entry, format, startYear, 0))
                return false;
        } else if (entry.size() == 2 * len + 1
            && (entry.at(len) == QLatin1Char('-') || entry.at(len) == QLatin1Char('~'))) {
            if (!isDateValid(entry.left(len), entry, format, startYear, 0)
                || !isDateValid(entry.mid(len + 1), entry, format, startYear, 0))
                return false;
        } else {
            return false;
        }
    }
    return true;
}

QString VXdateTime::today(const QString &format) const
{
    QString text = QStringLiteral("today");
    decodeToday(text, format);
    return text;
}

QString VXdateTime::toServerTimestamp() const
{
    // A stamp holds whole seconds, and working out the local time asks the C
    // library, which looks at the zone's file on disk each time: a batch or
    // an import stamps every query and reason it writes. The stamp is made
    // once for each second and server offset, and given again within them.
    struct Made
    {
        bool valid = false;
        qint64 second = 0;
        int diff = 0;
        QString stamp;
    };
    thread_local Made made;
    const qint64 second = localNowSeconds();
    if (made.valid && made.second == second && made.diff == timeDiff)
        return made.stamp;
    made.valid = true;
    made.second = second;
    made.diff = timeDiff;
    made.stamp = serverStampAt(localTimeAtSecond(second));
    return made.stamp;
}

QString VXdateTime::serverStampAt(const QDateTime &now) const
{
    // Before 2008 the clock is not set: the caller sends no stamp.
    if (!now.isValid() || now.date().year() < 2008)
        return QString();
    // "yy/MM/dd HH:mm:ss", set digit by digit: every save stamps its record
    // with it, and a formatted toString() costs many times more.
    const QDateTime server = timeDiff != 0 ? now.addSecs(-timeDiff) : now;
    const QDate d = server.date();
    const QTime t = server.time();
    QChar out[17];
    const auto two = [&out](int at, int value) {
        out[at] = QChar(char16_t(u'0' + value / 10 % 10));
        out[at + 1] = QChar(char16_t(u'0' + value % 10));
    };
    two(0, d.year() % 100);
    out[2] = QLatin1Char('/');
    two(3, d.month());
    out[5] = QLatin1Char('/');
    two(6, d.day());
    out[8] = QLatin1Char(' ');
    two(9, t.hour());
    out[11] = QLatin1Char(':');
    two(12, t.minute());
    out[14] = QLatin1Char(':');
    two(15, t.second());
    return QString(out, 17);
}

QString VXdateTime::toLocalString(const QString &text, DT_Type type) const
{
    QString prefix;
    QString stamp;
    if (type == DT_Stamp) {
        stamp = text;
    } else if (type == DT_UserStamp || type == DT_UserStamp2) {
        const qsizetype space = text.indexOf(QLatin1Char(' '));
        if (space < 0)
            return text;
        prefix = text.left(space);
        stamp = text.mid(space + 1);
    } else {
        return text;
    }
    if (stamp.isEmpty())
        return text;

    // Unshifted, a stamp in the server's shape shows its own date and time,
    // read digit by digit, with no trip through the local time zone.
    QDate date;
    QString clock;
    int n[6];
    if (timeDiff == 0 && readStampDigits(stamp, n)) {
        date = QDate((widenYear(n[0]) / 100) * 100 + n[0], n[1], n[2]);
        if (!date.isValid() || !QTime(n[3], n[4], n[5]).isValid())
            return text;
        clock = stamp.right(8);
    } else {
        QDateTime when = QDateTime::fromString(widenDate(stamp), QStringLiteral("yyyy/MM/dd HH:mm:ss"));
        if (!when.isValid())
            return text;
        when = when.addSecs(timeDiff);
        date = when.date();
        clock = when.time().toString(QStringLiteral("HH:mm:ss"));
    }
    const QString local = longDate(date) + QLatin1Char(' ') + clock;
    return type == DT_Stamp ? local : prefix + QLatin1Char(' ') + local;
}
