// Date and format texts through the day-number, calendar, validation and
// date-range functions. The input is up to four lines: date, format, legal
// text, output format; its first byte also picks the pivot and the rounding.

#include "model/VXdateTime.h"
#include "util/DateFunctions.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <cstdint>
#include <cstdlib>

// Takes one date text through the VX functions as raw bytes, then through the QString functions
// and a VXdateTime. The day number from the first parse feeds the calendar calls, and the seconds
// from the time parse feed VXsecs2time. Out-of-range results, a failed round trip and an accepted
// range without days abort; calls cast to void only have to return.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0 || size > 4096)
        return 0;
    // The bits are shared out: 0 and 1 give the rounding, 2 the pivot, 3 a null format, 4 to 7 the
    // start year. So 0x2D means rounding 1, pivot 1990, null format and start year 1952.
    const uint8_t selector = data[0];
    const QByteArray input(reinterpret_cast<const char *>(data + 1), int(size - 1));
    const QList<QByteArray> lines = input.split('\n');
    // value() gives an empty array for a line the input lacks, so constData() below is still a
    // terminated string, never null.
    const QByteArray date = lines.value(0);
    const QByteArray format = lines.value(1);
    const QByteArray legal = lines.value(2);
    const QByteArray outFormat = lines.value(3);
    const int rounding = selector & 3;
    const int pivot = (selector & 4) ? 1990 : 0;

    const char *fmt = (selector & 8) ? nullptr : format.constData();
    const int day = VXjulian(date.constData(), fmt, pivot, rounding);
    if (day != -1 && day < 0)
        std::abort();
    (void)VXcalendar(day, fmt);
    (void)VXcalendar(day, outFormat.constData());

    // A full four-digit date always reads back as the same day.
    if (day >= 2299160 && day <= 5373483) {
        const QByteArray text = VXcalendar(day, "YYYY/MM/DD");
        if (VXjulian(text.constData(), "YYYY/MM/DD", 0, 0) != day)
            std::abort();
    }
    // Packs up to four bytes of the date line, high byte first: "12" gives 49 * 256 + 50 = 12594.
    // Four bytes starting at 0x80 or above turn negative as an int, so the calls also get numbers
    // no parse produced.
    uint32_t bits = 0;
    for (int i = 0; i < 4 && i < date.size(); ++i)
        bits = bits * 256 + uint8_t(date.at(i));
    const int anyDay = int(bits);
    (void)VXcalendar(anyDay, format.constData());

    // -1 is the one negative result allowed, and 86399 is 23:59:59.
    const int secs = VXtime2secs(date.constData(), fmt);
    if (secs < -1 || secs > 86399)
        std::abort();
    (void)VXsecs2time(secs, format.constData());
    (void)VXsecs2time(anyDay, format.constData());

    const QString qDate = QString::fromUtf8(date);
    const QString qFormat = QString::fromUtf8(format);
    const QString qLegal = QString::fromUtf8(legal);
    (void)getDateNum(qDate, qFormat, pivot ? pivot : 1940, rounding);
    (void)isDateValid(qDate, qLegal, qFormat, pivot ? pivot : 1940, rounding);
    (void)isValidDateFormat(qFormat);
    (void)isTimeValid(qDate, qLegal, qFormat);
    (void)isTimeRangeValid(qLegal, qFormat);
    QString decoded = qLegal;
    decodeToday(decoded, qFormat);

    VXdateTime dt;
    if (pivot)
        dt.setStartYear(1950 + (selector >> 4));
    (void)dt.toVXjulian(qDate, qFormat, 0, rounding);
    (void)dt.toCalendar(qDate, qFormat, 0, rounding);
    (void)dt.toCalendar(qDate, qFormat, 0, rounding, QString::fromUtf8(outFormat));
    (void)dt.isValidDate(qDate, qFormat);
    QString days;
    // A criterion that reads always names some days.
    if (dt.isValidRange(qLegal, days, QStringLiteral("YY/MM/DD")) && days.isEmpty())
        std::abort();
    (void)dt.isValidRange(qLegal, days, qFormat);
    (void)dt.isValidRangeFormat(qLegal, qFormat);
    (void)dt.toLocalString(qDate, VXdateTime::DT_Type(selector % 4));
    return 0;
}
