#pragma once

// What the field search of the plate listing and the module search share
// on their one form: the value, query and reason tests with their
// description lines and their place in a saved view, the tests of one
// query and one reason and the error box of a criteria check. What they
// share with the query and reason search as well is in SearchShared.h.

#include "lists/gui/common/TodayText.h"

#include "ui_FindField.h"

#include <QFont>
#include <QString>

class QC_record;
class QWidget;
class RSN_record;
class ViewData;

namespace fieldsearch {

constexpr int ValueBits = 0x1 | 0x2 | 0x4 | 0x8 | 0x10;
constexpr int QueryBits = 0x20 | 0x40 | 0x80 | 0x100 | 0x200 | 0x400;
constexpr int QueryStatusBits = 0x20 | 0x40 | 0x80;
constexpr int QueryUseBits = 0x100 | 0x200;
constexpr int ReasonBits = 0x800 | 0x1000 | 0x2000 | 0x4000;
constexpr int ReasonStatusBits = 0x800 | 0x1000 | 0x2000;

// The field lookup's font: "Courier", else the system's fixed font.
QFont lookupFont();

// The value, query and reason tests ticked on the form: their bits, the
// trimmed texts and the description lines of a task set.
struct ValueTests
{
    int bits = 0;
    QString findValue;
    QString qcText;
    QString rsnText;
    QString spec;
};
ValueTests readValueTests(const Ui::FindField &form, const QString &fieldList);

// Equals and contains on a cell text: equals an exact match or, the same
// length, a match under the case rule; contains a longer text holding it.
bool valueTextMatches(int bits, const QString &cell, const QString &value, Qt::CaseSensitivity cs);
// One query against the query status, use and text tests (all that are set).
bool queryMatches(int bits, const QC_record *query, const QString &text, Qt::CaseSensitivity cs);
// A field's reason against the reason status and text tests; a deleted or
// missing reason never matches.
bool reasonMatches(int bits, const RSN_record *reason, const QString &text, Qt::CaseSensitivity cs);

// The value, query and reason tests in a saved view (the case flag and
// fields 21 to 27): written from the form, compared with it and read into
// it; numberMask keeps the bits of the stored query and reason numbers
// that are read.
void storeValueTests(const Ui::FindField &form, int searchAlg, ViewData *view);
bool valueTestsDiffer(const Ui::FindField &form, int searchAlg, const ViewData *view);
void loadValueTests(Ui::FindField &form, const ViewData *view, int numberMask);
// The key and stamp texts of a saved view (fields 13 and 15 to 20 and the
// expression, field 28) read into the form; the plate list only where
// withPlates is set.
void loadViewTexts(Ui::FindField &form, const ViewData *view, bool withPlates);

// The criteria check's error box, titled "Ostrella - Error".
void showCriteriaError(QWidget *parent, const QString &text);

} // namespace fieldsearch
