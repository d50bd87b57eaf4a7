/*
 * Packs a site and a yymmdd date into a query control number, unpacks such a number into its
 * printed form, and reads the outcome of an XML reply. The first two functions share one layout:
 * the last five digits are year index * 512 + month * 32 + day, and what stands before them is the
 * site. A change to the layout in one has to be made in the other. The reply reader stands apart
 * from both and shares nothing with them.
 */
#include "util/ControlNumbers.h"

#include <QDate>
#include <QXmlStreamReader>

QString computeQCControlNumber(const QString &site, const QString &date)
{
    if (site.trimmed().isEmpty() || date.trimmed().isEmpty())
        return QString();
    if (date.size() != 6)
        return QString();
    for (const QChar ch : date) {
        if (ch < QLatin1Char('0') || ch > QLatin1Char('9'))
            return QString();
    }
    const int yy = date.left(2).toInt();
    const int month = date.mid(2, 2).toInt();
    const int day = date.mid(4, 2).toInt();
    // The date is checked in the year the code stands for (1990 to 2089), so
    // 29 February 2000 is a date.
    const int year = yy >= 90 ? 1900 + yy : 2000 + yy;
    if (!QDate(year, month, day).isValid())
        return QString();
    // The year index runs from 0 for 1990 to 99 for 2089, so the largest code is 99 * 512 + 12 *
    // 32 + 31 = 51103 and fits five digits. Site "12" with "240315" gives 34 * 512 + 3 * 32 + 15 =
    // 17519, hence "0001217519".
    const int y = yy >= 90 ? yy - 90 : yy + 10;
    const int code = y * 512 + month * 32 + day;
    return QStringLiteral("%1").arg(site, 5, QLatin1Char('0'))
        + QStringLiteral("%1").arg(code, 5, 10, QLatin1Char('0'));
}

QString QcCntlNo2SiteDate(const QString &number, bool encoded)
{
    const int n = int(number.size());
    if (encoded) {
        if (n <= 4)
            return number;
        const int site = number.left(n - 5).toInt();
        const int code = number.right(5).toInt();
        const int r = code % 512;
        const int month = r / 32;
        const int day = r % 32;
        // Text that is not a number reads as code 0, so it ends here too and comes back unchanged.
        if (day == 0 || month == 0 || month >= 13)
            return number;
        // 5120 is 10 * 512, the first code of index 10, the year 2000. Code 17519 has index 34 and
        // gives year 24.
        const int year = code / 512 + (code < 5120 ? 90 : -10);
        return QString::asprintf("%03d-%02d%02d%02d", site, year, month, day);
    }
    if (n <= 5)
        return number;
    return QString::asprintf("%03d-", number.left(n - 6).toInt()) + number.right(6);
}

bool parseXMLResponseHeader(const QString &xml, bool *ok, QString &error)
{
    // A null ok starts as false.
    bool flag = ok ? *ok : false;
    bool sawSuccess = false;
    QXmlStreamReader reader(xml);
    while (!reader.atEnd() && !reader.hasError()) {
        if (reader.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (reader.name() == QLatin1String("SUCCESS")) {
            sawSuccess = true;
            if (reader.readNext() == QXmlStreamReader::Characters)
                flag = reader.text() == QLatin1String("yes");
        } else if (reader.name() == QLatin1String("ERROR") && !flag) {
            // An ERROR read while the flag still stands (before any SUCCESS
            // when the caller set it) is passed over.
            if (reader.readNext() == QXmlStreamReader::Characters) {
                error = reader.text().toString();
                // Reading stops here, so a SUCCESS that follows this ERROR is not seen.
                break;
            }
        }
    }
    // A reply that never says SUCCESS is no success.
    if (!sawSuccess)
        flag = false;
    if (ok)
        *ok = flag;
    return flag;
}
