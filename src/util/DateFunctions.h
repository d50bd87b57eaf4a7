#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QTime>

// Date and time texts to numbers and back.
//
// Two day-number scales live side by side and are never compared:
// VXjulian/VXcalendar count the Julian Day Number minus one (2000-01-01 is
// 2451544) over 8-bit texts and a format language of their own ("YY", "YYYY",
// "MM", "MMM", "DD"; "HH", "MM", "SS" for times), so the edit-check
// interpreter can call them without Qt types; getDateNum and the validation
// functions below parse with QDate and return the Julian Day Number itself
// (2000-01-01 is 2451545), 0 when invalid.
//
// Date rounding (the field's EDC_Date_Imputation) is passed as a plain int:
// 0 none, 1 beginning, 2 middle, 3 end.

// "000", "JAN" ... "DEC": month 0 stands for a missing month.
extern const char *const monthnames[13];
// "000", "Jan" ... "Dec", for the Qt side.
extern const char *const EDC_MonthName[13];
// Fill-in texts indexed by the rounding (entry 0 empty).
extern const char *const EDC_MonthNumber[4];
extern const char *const EDC_MonthAbbreviation[4];
extern const char *const EDC_Day[4];

// Day number of a date text read with the format (null: "YY/MM/DD"); the text
// "today" is the current local date. Two-digit years fall in the hundred years
// from the pivot (0: 1940). The low two bits of flags carry the rounding that
// fills a missing month or day marked by a lower-case "m" or "d" in the format.
// -1 when the text is no valid date.
int VXjulian(const char *date, const char *format = nullptr, int pivot = 0, int flags = 0);

// The date of a day number written in the format (null: "YY/MM/DD"); "*" for
// the day number -1, a format over 64 characters or a lone D, M or Y.
QByteArray VXcalendar(int dayNumber, const char *format = nullptr);

// Seconds since midnight of a time text read with the format (null:
// "HH:MM:SS"); "now" is the current local time. -1 when invalid.
int VXtime2secs(const char *time, const char *format = nullptr);

// Seconds 0 to 86399 written in the format (null: "HH:MM:SS"); "*" when out of
// range, for a format over 64 characters or a lone H, M or S.
QByteArray VXsecs2time(int seconds, const char *format = nullptr);

// EDC_MonthName entry of a month number; "000" outside 0 to 12.
QString getMonthName(int month);
// Index of the EDC_MonthName entry equal to the name (case-sensitive); 0 when none.
int getMonthByName(const QString &name);

// Julian Day Number of a value read with a Qt date format, missing parts
// ("00", "000") filled by the rounding; 0 when invalid.
int getDateNum(const QString &value, const QString &format, int pivot, int rounding);

// Replaces every "today" in the legal text by the current date in the field's
// date format.
void decodeToday(QString &legal, QString format);

// The program's one clock: the local date and time that "today" and the
// study's stamps are read from; a test may fix it (VXdateTime::
// setClockForTests fixes it; an invalid time gives the system's back).
QDateTime localNow();
// The seconds since the epoch of localNow(), read without working out the
// local time, and the local time at such a second (the clock fixed for
// tests as it was fixed).
qint64 localNowSeconds();
QDateTime localTimeAtSecond(qint64 second);
// The local date of localNow().
QDate localToday();
void setLocalNowForTests(const QDateTime &fixed);

// True when the value is a valid date in the field's format and lies in one of
// the elements of the legal text (an empty legal text, or one equal to the
// value, admits every valid date).
bool isDateValid(const QString &value, QString legal, const QString &format, int pivot, int rounding);

// True when the format holds one "dd", one "mm" or "mmm" and one "yy" or
// "yyyy" (any case) and is longer than 5 characters.
bool isValidDateFormat(const QString &format);

// QTime::fromString(text, format), read without Qt's parser for the usual
// texts: two digits for each "hh", "mm" and "ss" of the format.
QTime readTimeText(const QString &text, const QString &format);

// True when the value is a valid time in the Qt time format and lies in one of
// the elements of the legal text.
bool isTimeValid(const QString &value, QString legal, const QString &format);

// True when the legal text is a comma-separated list of times and ascending
// time ranges.
bool isTimeRangeValid(QString legal, const QString &format);
