#pragma once

#include <QByteArray>
#include <QString>

class Field;
class LOST_record;
class Plate;
class QC_record;
class Record;
class RSN_record;

// The "d|", "q|" and "r|" lines a page save sends, and the key texts they
// carry; shared by the data-entry view's saves of its own page and of the
// pages other pages' edit checks changed. Every line ends in CR LF.
namespace PageLines {

// A copy of the record's fields, its stamps under the wildcard rule against
// the stored record (both "*" without one) unless wildcard is false.
void addRecord(QByteArray &out, const Record *record, Record *stored, bool wildcard = true);
// A reason or query under the wildcard rule against the stored one; one
// that is itself the stored one gets a new modification stamp ("*").
void addReason(QByteArray &out, const RSN_record *reason, RSN_record *stored, Record *keys, int study);
void addQuery(QByteArray &out, const QC_record *query, QC_record *stored, Record *keys, int study, int site);
// A reason as it is, both stamps "*".
void addNewReason(QByteArray &out, const RSN_record *reason, Record *keys, int study);
void addLost(QByteArray &out, const LOST_record &marker, Record *keys, int study);

// A visit or patient id right-justified with "0" to the width of the
// field's format (its store length without one, "-" left out of a patient
// id's format on the query report plate 501); a longer text loses leading
// zeros while it has them.
QString padKey(QString text, const Field *field, bool removeDash);

// The number of fields of a record line of the plate (0 without one).
int fieldCount(Plate *plate);

// A record line's text (without "d|") fitted from one plate's field count
// to another's: the difference is taken out, or "|" put in, at the
// seventh "|", the one after the patient id.
QString fitFieldCount(QString text, int oldCount, int newCount);

} // namespace PageLines
