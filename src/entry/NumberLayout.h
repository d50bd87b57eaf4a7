#pragma once

#include <QString>

// Lays a number field's value out the way its format or store length asks:
// sign, leading zeros, number of decimals and fixed digits. The result is
// what the line editor is given and the message explaining a departure from
// the value; a value that cannot be laid out comes back empty with its
// message.
struct NumberLayoutResult
{
    QString value;
    QString message;
    bool numeric = false; // still taken as a number after the layout
    bool patientRoad = false; // laid out as a patient id: no read-back check
};

// True when a number format is plain: empty, or an optional leading "s" or
// "S" followed by digits, "n" and at most one ".".
bool isPlainNumberFormat(const QString &format);

// numberType: the editor is a number editor whose format is plain.
NumberLayoutResult layoutNumber(
    const QString &value, const QString &format, int recordPos, int storeLen, bool numberType);

// The number row of the read-back check, for a value not taken as a number.
QString numberReadBackMessage(const QString &given, const QString &shown, bool numeric);
