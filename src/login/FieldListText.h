#pragma once

#include "model/RangeList.h"

#include <QString>
#include <QStringList>

// Helpers shared by the user, role, permission-row and assignment field
// lists: numbers are unsigned decimal texts, number sets range texts without
// blanks, name and code lists joined by ",".
namespace FieldListText {

// An unsigned decimal number with optional blanks around the digits; false
// (value 0) for anything else or a number beyond 32 bits.
bool readUnsigned(const QString &text, unsigned int &value);
// The number, or 0 when the text is not one.
unsigned int toUnsigned(const QString &text);
// A decimal integer with an optional sign and optional blanks around it.
bool readSigned(const QString &text, int &value);

// "*" alone, or any run of digits, minus signs, commas and blanks.
bool isRangeText(const QString &text);
// Any run of digits, commas and blanks.
bool isCodeText(const QString &text);

// The list's range text with every blank removed ("1-3,5", "*", "").
QString compactRange(const Q_UINT32RangeList &list);
QString compactRange(const Q_UINT64RangeList &list);

// The text split at ",", empty parts dropped, blanks kept.
QStringList splitList(const QString &text);

// Whether the list's range text holds "*", i.e. it has the whole range.
bool coversAll(const Q_UINT32RangeList &list);
bool coversAll(const Q_UINT64RangeList &list);

// The failing index of a list that has the wrong number of fields: the larger
// of the last index the record expects and the list's own last index.
unsigned int sizeFailIndex(const QStringList &list, unsigned int lastExpected);

} // namespace FieldListText
