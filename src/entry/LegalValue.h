#pragma once

#include <QString>

class Study;
class Field;

// The one test of whether a value text is legal for a field: its type,
// format, legal range and constant value decide. The study supplies the
// missing-value codes, the sites and the study-wide date rounding; the
// data-entry controller passes its current study, a FieldData its own.
// A null field or an empty value is illegal; missing-value codes are tested
// like any other text.
bool isLegalFieldValue(const Study *study, Field *field, const QString &value);

// Strict decimal readers shared by field entry: an optional sign, then one
// or more ASCII digits and nothing else.
bool readDecimalInt64(const QString &text, long long &out);
