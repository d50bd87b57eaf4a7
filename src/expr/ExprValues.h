#pragma once

#include "entry/EntryTypes.h"
#include "expr/VXeval.h"

#include <QString>

class Field;

// How the text of a field becomes an expression value and how a match is
// read off the result; the plate bindings and the module bindings agree.
namespace ExprValues {

// The value type a variable of a field gets: 0 integer, 1 real, 2 text.
int kind(EDC_FieldType type, const Field *field);

// The day number of a date written in the field's own format (its cutoff
// year decides the century of a two-digit year); below 1 when the text is no
// such date.
int fieldDayNumber(const QString &text, const Field &field);

// A result read as a match: true for a non-zero number or any text.
inline bool isTrue(const val_s *result)
{
    if (result->vtype == VX_INT)
        return result->ival != 0;
    if (result->vtype == VX_REAL)
        return !(result->dval == 0.0);
    return true;
}

// Evaluates the text: true for a non-zero number or any text, false for zero
// or an evaluation error.
inline bool evaluatesTrue(VXeval &eval, const char *text)
{
    return eval.evaluate(text) == 0 && isTrue(eval.getResult());
}

} // namespace ExprValues
