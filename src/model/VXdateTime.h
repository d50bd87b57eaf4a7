#pragma once

#include <QDateTime>
#include <QString>

// Dates of a study's date formats as day numbers and back, date-range
// criteria, and the server's time stamps in local time. The open study holds
// one with its start year and the difference between local and server time;
// windows that read dates make their own with the study's start year.
//
// Day numbers are one less than the Julian Day Number (1 January 2000 is
// 2451544); -1 is no valid date.
class VXdateTime
{
public:
    // The form of text toLocalString converts.
    enum DT_Type {
        DT_Stamp = 0, // a server time stamp alone
        DT_UserStamp = 1, // a word (the user name), one space, a server time stamp
        DT_UserStamp2 = 2, // the same form as DT_UserStamp
    };

    VXdateTime() = default;

    void setStartYear(int year) { startYear = year; }
    int getStartYear() const { return startYear; }
    // Local time minus server time, in seconds.
    void setTimeDiff(int seconds) { timeDiff = seconds; }
    int getTimeDiff() const { return timeDiff; }

    // Day number of the date read with the format; startYear 0 uses the
    // object's. -1 for an empty date or format, a date whose length differs
    // from the format's, or no valid date.
    int toVXjulian(const QString &date, const QString &format, int startYear = 0, int imputation = 0) const;
    // The date as "dd/mm/yyyy"; the date text unchanged when it is no date.
    QString toCalendar(const QString &date, const QString &format, int startYear = 0, int imputation = 0) const;
    // The date written in the output format, a two-letter year widened to
    // four; "*" when it is no date.
    QString toCalendar(
        const QString &date, const QString &format, int startYear, int imputation, const QString &outFormat) const;

    bool isValidDate(const QString &date, const QString &format) const;
    // Reads a date-range criterion ("09/03/01-09/03/31,09/04/15") into a
    // range text of day numbers joined by "~" and ","; out is left untouched
    // when the text fails.
    bool isValidRange(const QString &rangeText, QString &out, const QString &format) const;
    // Checks the legal-range text of a date field.
    bool isValidRangeFormat(const QString &rangeText, const QString &format) const;

    // Today's date in the format.
    QString today(const QString &format) const;
    // The current server time "yy/MM/dd HH:mm:ss"; empty while the local clock
    // reads a year before 2008.
    QString toServerTimestamp() const;
    // A server time stamp (alone, or after a word and a space) in local time
    // and the system locale's long date form; the text unchanged when it does
    // not read.
    QString toLocalString(const QString &text, DT_Type type) const;

    // Tests pin the clock that toServerTimestamp reads; an invalid date-time
    // returns to the system clock.
    static void setClockForTests(const QDateTime &fixed);
    // The local time as that clock reads it.
    static QDateTime now();

private:
    // The server time stamp of a local time.
    QString serverStampAt(const QDateTime &now) const;
    int widenYear(int twoDigitYear) const;
    QString widenDate(const QString &date) const;

    int startYear = 1990;
    int timeDiff = 0;
};
