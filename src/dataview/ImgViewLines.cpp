/*
 * Turns records, reasons and queries into the text lines of a page save, and fits key texts and
 * field counts to a plate. The functions for records, reasons and queries set their stamps on a
 * local copy and append the result to the caller's buffer, so they can be called one after another
 * to build up one message.
 */
#include "dataview/ImgViewLines.h"

#include "model/Field.h"
#include "model/Plate.h"
#include "model/QcRecord.h"
#include "model/Record.h"
#include "model/RsnRecord.h"

namespace PageLines {

void addRecord(QByteArray &out, const Record *record, Record *stored, bool wildcard)
{
    Record copy;
    copy.fields = record->fields;
    if (wildcard)
        copy.wildcardTimestamp(stored);
    copy.appendWireLine(out);
}

void addReason(QByteArray &out, const RSN_record *reason, RSN_record *stored, Record *keys, int study)
{
    RSN_record copy = *reason;
    // The test compares the caller's pointers, as the copy has an address of its own.
    if (reason == stored)
        copy.modified = QStringLiteral("*");
    copy.wildcardTimestamp(stored);
    out += "r|" + copy.getRecordString(keys, study).toUtf8() + "\r\n";
}

void addNewReason(QByteArray &out, const RSN_record *reason, Record *keys, int study)
{
    RSN_record copy = *reason;
    copy.created = copy.modified = QStringLiteral("*");
    out += "r|" + copy.getRecordString(keys, study).toUtf8() + "\r\n";
}

void addQuery(QByteArray &out, const QC_record *query, QC_record *stored, Record *keys, int study, int site)
{
    // The copy is made from text already written with the keys and site, so the final
    // getRecordString is given neither.
    QC_record copy(query->getRecordString(keys, study, site));
    if (query == stored)
        copy.modified = QStringLiteral("*");
    copy.wildcardTimestamp(stored);
    out += "q|" + copy.getRecordString(nullptr, study, -1).toUtf8() + "\r\n";
}

void addLost(QByteArray &out, const LOST_record &marker, Record *keys, int study)
{
    out += "d|" + marker.getRecordString(keys, study).toUtf8() + "|\r\n";
}

QString padKey(QString text, const Field *field, bool removeDash)
{
    if (!field)
        return text;
    QString format = field->getFormat();
    if (removeDash)
        format.remove(QLatin1Char('-'));
    const int width = format.isEmpty() ? int(field->getStoreLen()) : int(format.size());
    // With width 3, "5" becomes "005", "0012" becomes "012", and "1234" stays whole because no
    // digit but a leading zero is dropped.
    text = text.rightJustified(width, QLatin1Char('0'));
    while (text.size() > width && text.startsWith(QLatin1Char('0')))
        text.remove(0, 1);
    return text;
}

int fieldCount(Plate *plate)
{
    if (!plate)
        return 0;
    return plate->recordFieldCount();
}

QString fitFieldCount(QString text, int oldCount, int newCount)
{
    if (newCount <= 0 || int(text.count(QLatin1Char('|'))) + 1 == newCount)
        return text;
    // Going from 10 fields to 12 puts "||" before the seventh "|", so two empty fields follow the
    // patient id. A text with fewer than seven "|" comes back unchanged.
    const int diff = newCount - oldCount;
    int at = -1;
    for (int k = 0; k < 7; ++k) {
        at = int(text.indexOf(QLatin1Char('|'), at + 1));
        if (at < 0)
            return text;
    }
    if (diff < 0)
        text.remove(at, -diff);
    else if (diff > 0)
        text.insert(at, QString(diff, QLatin1Char('|')));
    return text;
}

} // namespace PageLines
