#pragma once

#include "OutputJudge.h"

#include <QByteArray>

// The line forms of a program's output that name records row by row, cells
// parted by "|":
// - key-list rows of an edit-check run, "pid|visit|plate|field|text...",
//   the texts speaking of the field (a name of the plate's field or its
//   position in the record line plus one);
// - a report whose first line that is not blank is a "#" header naming its
//   columns ("# pid|visit|plate|field|old|new|who|when"): the patient in
//   "pid" ("Patient", "Patient ID"), its visit, plate and field, "old",
//   "new" and "value" the values of the row's field, "who" and "when" the
//   change's login and time; with a "site" column and no patient's, a row
//   per site;
// - a retrieval file, a page a line, "pid|visit|plate|image|text", its
//   first line a "#creation|description" head.
enum class RowsForm { KeyList, Headed, Retrieval };

// Whether the output's first line that is not blank is a "#" header.
bool hasColumnHeader(const QByteArray &output);

// The output as the server writes it for a reader short of a right: each
// row rebuilt from its cells. A row of a record readable refuses is left
// out, and so is one whose patient, visit, plate or site cell holds a number
// in any form but plain digits. A cell goes only when the server knows what
// it holds and the reader may read it: a key, the row's field by its name
// or number, the values of the field where values() lets the reader see
// them, a change's login and time, a column named as a field column() shows
// there (in a row per site its counts, plain digits, and words), under a
// column that names no field a text setupText() knows or a site's count,
// and the image of a page in a retrieval file; every other cell goes blank
// (a date, a number or words under such a column could be any field's
// value). A row that names no record (its patient or site cell holds no
// number, a report that names neither) keeps its keys, its field, a
// change's login and time that hold no number, of its other cells only a
// text setupText() knows or one of no letter and no digit, and its values
// only where values() shows them without keys. The header is rebuilt from
// its names (a column named with a digit going blank with its cells), a
// retrieval file's head written as the file listing gives it, and other
// lines beginning "#" go when they hold no digit (none in a retrieval
// file, whose reader reads only its head); blank lines, and form feeds on
// the line written next, stay. Lines end with "\n".
QByteArray filterOutputRows(const QByteArray &output, RowsForm form, const OutputJudge &judge);
