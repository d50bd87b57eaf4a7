#pragma once

// The steps the interactive and the batch edit-check handlers take alike
// when a check reads a page's queries and reasons or writes a missing-page
// query: the choice of a query, the attribute lists, the answers of the
// look-ups and the cut of every result handed back to the interpreter.
// The handlers keep their own preconditions and their own way of acting
// (dialogs or the run log); what differs between them is a parameter here.

#include <QByteArray>
#include <QString>

#include <QtGlobal>

class QC_record;
class RSN_record;
class Record;
class Study;

namespace EcQueries {

// The interpreter's result buffers hold 16384 bytes with the closing zero:
// a longer result is cut to 16383 bytes, never inside a UTF-8 character.
QByteArray fitted(const QByteArray &text);
inline QByteArray fitted(const QString &text)
{
    return fitted(text.toUtf8());
}

// The call text of the running check, for messages.
QString callText();

// Hands a line read from the server back through the caller's buffer,
// cut as above: 1 when there is a line, 0 (and the buffer empty) when not.
int takeLine(const QString &line, QByteArray &out);

// Problems 21 Missing Page, 22 Overdue Visit and 23 EC Missing Page.
bool isMissingPageProblem(int problem);

// One query of the record's field, taken from the record's newer copy when
// it has one: in missing-page mode the last missing-page code in the
// study's order, else the query of the problem (above 0) or of the first
// code in that order. Null without a study or a record with fields.
QC_record *pickQuery(const Study *study, Record *record, int field, bool missingPageOnly, int problem);

// One attribute of every query of the record's field, in the study's
// problem-code order, "|"-joined; a Pending status reads "6". The lines
// carry the keys of keysFrom, or each query's own keys when it is null.
QString attrValues(const Study *study, Record *record, int field, int index, Record *keysFrom);

// The whole line of a chosen query of the record, with the study number
// the record holds; empty for none or Pending delete. The line carries the
// keys of keysFrom, or the query's own when it is null.
QByteArray queryLine(const QC_record *q, Record *record, Record *keysFrom);

// The line of the record's reason, with the study number the record holds;
// empty for none or Pending delete.
QByteArray reasonLine(const RSN_record *r, Record *record);

// The levels of the permission tests, from the page's work mode (Edit is 1)
// and sign level: a new query or reason gets level 0 on a pending record in
// Edit mode, else the sign level; a change is written at the record's own
// level in Edit mode, else at the sign level.
int newItemLevel(const Record *record, int workMode, int signLevel);
int writeLevel(const Record *record, int workMode, int signLevel);

// How a check's change list names a code: the interactive handler takes
// only numbers and names the text as given; the batch handler reads the
// text as a number (other text as 0) and names that number.
enum class CodeText { Strict, Lenient };

// Checks one pair of a query's change list that names a code (0 status,
// 14 problem, 15 refax, 21 usage; other positions pass). keptProblem is the
// problem of the query being changed, which the change may name although
// the study does not define it (-1: none). Answers the message a check
// hears for a code out of range, translated in the handler's context, or
// empty text when it passes; number is the code as read.
QString badCode(const Study *study, int position, const QString &value, int keptProblem, CodeText form,
    const char *context, int &number);

// What the status look-ups answer for a query: 0 for none or Pending
// delete, 6 for Pending, else its status.
int queryAnswer(const QC_record *q);

// The record holds a missing-page query that is not Pending delete.
bool hasMissingPageQuery(Record *record);

// The missing-page code of a query line read from the server (0 when it
// holds none).
int missingPageCode(const QByteArray &line);

// What the reason look-up answers for a reason's status and status code:
// 3 for none-yet or Pending, 0 for Pending delete, else the code.
int reasonAnswer(int status, int code);

// The body that writes a new missing-page query (problem 23, New, both
// stamps the study's query time stamp) for another page.
QByteArray newMissingPageBody(const Study *study, quint64 id, unsigned visit, unsigned plate, int level, int usage,
    int type, const QString &query, const QString &note, int site);

// The body that marks a missing-page query read from the server Pending
// delete, its line carrying the given site.
QByteArray deletedMissingPageBody(QC_record &q, const Study *study, int site);

} // namespace EcQueries
