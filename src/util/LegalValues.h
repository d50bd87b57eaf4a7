#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

// Legal-range texts of number and text fields, digit runs against bounds and
// numeric format masks. Each function answers only through its result (and
// its out-arguments); the callers word the messages.
//
// A numeric legal text is a comma-separated list of numbers and ranges
// ("1-10, 20~30, 99", "-10--1", "-5~+5"); spaces are ignored.

// True when the value lies in an element; values outside the 32-bit range are
// never legal, and an element that is no number reads as 0.
bool isNumValid(const QString &legal, double value);
bool isNumValid(const QString &legal, int value);
// Patient-id sized values (|value| < 2^48), read with 64-bit bounds; a legal
// text holding "." is read as the double form.
bool isNumValid(const QString &legal, long long value);

// True when every element is a number or an ascending range and all of them
// lie within 32-bit limits; lowest and highest receive the bounds read.
bool isValidNumRange(const QString &legal, double &lowest, double &highest);

// True when every run of digits in the text has at most maxDigits digits and
// lies within low to high.
bool isValidNum(const QString &text, qint32 low, qint32 high, int maxDigits);
bool isInBoundary(const QString &text, qint32 low, qint32 high, int maxDigits);

// True when the value matches the mask exactly: "n" a digit, "s" a sign or a
// digit, "S" a sign, "." the decimal point, any other character itself.
bool matchNumFormat(const QString &value, const QString &mask);

// Reads a text field's legal items (commas separate, double quotes keep
// commas and spaces, "$(blank)" and "!$(blank)" are no items); false when the
// quoting is broken.
bool isStringRangeValid(QString legal, QStringList &items);
