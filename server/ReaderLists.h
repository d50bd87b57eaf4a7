#pragma once

#include <QStringList>
#include <QStringView>

struct PermRow;
class StudyFolder;

// What a reader's lists of pages, queries and reasons show, by the rights
// of the row that governs each page. Every listing and every count of them
// asks the same here, so that no count tells of a line its list leaves out
// (the query on a masked value an edit check found out of range, a page at
// a level the reader may not see).

// The governing row, when it reads the page stored at the level whole (its
// levels hold it); null otherwise: the page is no entry of the reader's
// lists, and its queries and reasons none either.
const PermRow *readsPage(const PermRow *row, uint level);

// Whether the reader's lists show a query of a page of the plate, by the
// query's status, use and field (its first, twenty-second and eighth
// fields): an internal query by INTERNALQC, and a query of a field whose
// value only users with BLINDEDVAR there may read (a masked or hidden
// field, any field of a plate the setup does not define, a field that is no
// number on a plate with such fields) only to them, as its being there
// tells of the value.
bool listsQuery(const StudyFolder &study, unsigned plate, const PermRow &row, QStringView status, QStringView use,
    QStringView field);
bool listsQuery(const StudyFolder &study, unsigned plate, const PermRow &row, const QStringList &query);
// The same of a query whose field the caller has judged already: whether
// the reader reads its value there (readsFieldOf below, or a batch run
// log's judgement of the field it names by its name; true for a query of a
// page and no field, a missing-page query).
bool listsQuery(const PermRow &row, int status, int use, bool readsField);
// Whether the reader's lists show a reason of a page of the plate, by the
// reason's field (its eighth): as for a query's field.
bool listsReason(const StudyFolder &study, unsigned plate, const PermRow &row, QStringView field);
// Whether the reader reads the value of a field of a page of the plate, by
// the field's number as a query or reason names it (its eighth field): what
// the two above ask of a query's or reason's field, and what a save asks
// before it takes one (a query or reason the reader is never sent is never
// the reader's to change, add or delete).
bool readsFieldOf(const StudyFolder &study, unsigned plate, const PermRow &row, QStringView field);
