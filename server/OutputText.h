#pragma once

#include <QString>

// What the writers of the outputs a reader short of a right gets read text
// by (ReportLayout, OutputRows).

// The key a column of a table names, by its name (case and spacing aside):
// the patient ("pid", "Patient", "Patient ID"), its visit or plate, or a
// site; None for any other name.
enum class KeyColumn { None, Pid, Visit, Plate, Site };
KeyColumn keyColumnOf(const QString &name);

// Whether the text holds a number in any form: a digit of any script, a
// fraction, a superscript.
bool holdsNumber(const QString &text);

// A key cell: 1 for plain decimal digits up to the most (n set), 0 for a
// text that holds no number at all, -1 for a number in any other form.
int outputKeyOf(const QString &text, quint64 most, quint64 &n);

// Whether text the server cannot place goes to a reader short of a right:
// only when it names no record, holding no number, or as a heading
// "... plate N" nothing but its plate. A heading gives the plate of the
// rows below it (sectionPlate, the last one named).
bool passesAsText(const QString &text, qint64 &sectionPlate);

// The text a run of an HTML document's character data shows: its entities
// read, control characters but tabs and line breaks left out.
QString decodedHtmlText(const char *data, qsizetype size);

// The text without control characters (tabs kept).
QString withoutControls(const QString &text);
