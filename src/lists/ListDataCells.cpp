// The text of every cell, the level column's tooltip, and the key lists of
// the stamp and date columns that sorting compares.

#include "lists/ListData.h"

#include "entry/FieldData.h"
#include "lists/ListDataRows.h"
#include "login/EdcUserPerm.h"
#include "model/Field.h"
#include "model/Study.h"

namespace {

// Several bits may be set at once. The calendar bit is tested before the Julian one, so it wins
// when both are on, and the impute bit only changes the rounding handed to a date conversion, so
// it shows nothing by itself.
constexpr int LabelBit = 0x80000;
constexpr int CalendarBit = 0x800000;
constexpr int JulianBit = 0x1000000;
constexpr int ImputeBit = 0x2000000;

// These kinds show labels in data cells. Lost rows and query cells use labels for choice and check
// columns alone, and reason cells for choice columns alone.
bool labelKind(EDC_FieldType t)
{
    return t == EDC_TYPE_NUMBER || t == EDC_TYPE_CHOICE || t == EDC_TYPE_CHECK || t == EDC_TYPE_COMBO;
}

// A column with no field definition counts as not blinded, so its cells skip the rights check.
bool isBlindedField(const Field *f)
{
    return f && (f->getHidden() == Field::HIDDEN_YES || f->getHidden() == Field::HIDDEN_MASKED);
}

} // namespace

QString ListData::cell(int row, int column) const
{
    switch (listKind) {
    case LIST_QUERY:
        return q_cell(row, column);
    case LIST_REASON:
        return r_cell(row, column);
    default:
        return d_cell(row, column);
    }
}

QString ListData::labelOrValue(const FieldData *fd, const QString &value) const
{
    // A value without a label shows as stored rather than as an empty cell.
    const QString label = fd->getFieldLabel(value);
    return label.isEmpty() ? value : label;
}

QString ListData::dataCellText(const Record *r, const FieldData *fd, int field, bool current) const
{
    // For the current row the value comes from the column's working copy, so unsaved edits show.
    // The field number is the creation index that getField expects, not the display position.
    const QString value = current ? fd->fieldValueToSave() : r->getField(unsigned(field));
    if (labelKind(fd->type) && (preference & LabelBit))
        return labelOrValue(fd, value);
    if (fd->type == EDC_TYPE_DATE && fd->field && (preference & (CalendarBit | JulianBit)) && study) {
        const QString format = fd->field->getFormat();
        const int cutoff = int(fd->field->getCutoffYear());
        const int rounding = (preference & ImputeBit) ? int(fd->field->getRounding()) : 0;
        if (preference & CalendarBit)
            return study->dateTime.toCalendar(value, format, cutoff, rounding);
        const int day = study->dateTime.toVXjulian(value, format, cutoff, rounding);
        // A result of 0 or less counts as no day number, and the stored text is shown instead, so
        // a date that does not convert stays readable.
        return day > 0 ? QString::number(day) : value;
    }
    return value;
}

QString ListData::d_cell(int row, int column) const
{
    if (listKind == LIST_QUERY || listKind == LIST_REASON)
        return QString();
    const FieldData *fd = getFieldData(column);
    // The shown row goes through rawIndex and the shown column through columnOrder, because recs
    // is in list order and record fields are in creation order. Both are checked before either
    // list is indexed.
    const int raw = rawIndex(row);
    if (!fd || raw < 0 || raw >= recs.size())
        return QString();
    const Record *r = recs.at(raw);
    if (!r || !userPerm)
        return QString();
    const int field = columnOrder.at(column);
    // This stands ahead of the current-row and lost-page branches, so neither an edit nor a lost
    // record's field shows a blinded value to a user without the right.
    if (isBlindedField(fd->field)
        && !userPerm->accessBlinded(listrows::patientOf(r), r->getVisitNumber(), r->getPlateNumber()))
        return QString();
    // The loaded patient id is padded to its field's width for the editor;
    // left as loaded, the current row's id shows as stored, as in every
    // other row.
    if (!check_curr_row && raw == currentIndex && !(field == 6 && fd->fieldValueToSave() == fd->db_value))
        return dataCellText(r, fd, field, true);
    // A lost page keeps its columns up to index 6, so the patient id still shows, and is blank
    // from 7 on, the same boundary blankLostFields uses.
    if (listKind == LIST_DATA && r->isLost(false)) {
        if (field > 6)
            return QString();
        const QString value = r->getField(unsigned(field));
        if ((fd->type == EDC_TYPE_CHOICE || fd->type == EDC_TYPE_CHECK) && (preference & LabelBit))
            return fd->getFieldLabel(value);
        return value;
    }
    // A record may hold fewer fields than the list has columns. The columns past its end are
    // empty.
    if (field >= r->count())
        return QString();
    return dataCellText(r, fd, field, false);
}

// The key columns a query and a reason show alike.
template <class T> bool ListData::keyCellText(const T *row, int field, QString &text) const
{
    // The callers return as soon as this gives true, so columns 2 to 7 never go through label
    // lookup. On false the text is left untouched for the caller's own switch.
    switch (field) {
    case 2:
        text = QStringLiteral("0000/0000000");
        return true;
    case 3:
        text = study ? QString::number(study->getNumber()) : QString();
        return true;
    case 4:
        text = QString::number(row->plate);
        return true;
    case 5:
        text = QString::number(row->visit);
        return true;
    case 6:
        text = QString::number(row->pid);
        return true;
    case 7:
        // The stored field number is two above the shown one: a stored 9 reads 7. The row keys
        // used for ordering keep the stored number.
        text = QString::number(row->field - 2);
        return true;
    default:
        return false;
    }
}

QString ListData::q_cell(int row, int column) const
{
    if (listKind != LIST_QUERY)
        return QString();
    const FieldData *fd = getFieldData(column);
    const int raw = rawIndex(row);
    if (!fd || raw < 0 || raw >= qcs.size() || !qcs.at(raw))
        return QString();
    const QC_record *q = qcs.at(raw);
    // A deleted query keeps its key and text columns, while its status, level, center, problem,
    // type and usage cells go blank.
    const bool deleted = q->status == 7;
    const int field = columnOrder.at(column);
    QString text;
    if (keyCellText(q, field, text))
        return text;
    switch (field) {
    case 0:
        text = deleted ? QString() : QString::number(q->status);
        break;
    case 1:
        text = deleted ? QString() : QString::number(q->level);
        break;
    case 8:
        text = deleted ? QString() : QString::number(q->center);
        break;
    case 9:
        text = q->report;
        break;
    case 10:
        text = q->page;
        break;
    case 11:
        text = q->getQcReply(false);
        break;
    case 12:
        text = q->name;
        break;
    case 13:
        text = q->value;
        break;
    case 14:
        text = deleted ? QString() : QString::number(q->getProblemID());
        break;
    case 15:
        text = deleted ? QString() : QString::number(q->type);
        break;
    case 16:
        text = q->query;
        break;
    case 17:
        text = q->note;
        break;
    case 18:
        text = q->created;
        break;
    case 19:
        text = q->modified;
        break;
    case 20:
        text = q->resolved;
        break;
    case 21:
        // Any usage other than 1 reads as 2, so label lookup meets just these two codes.
        text = deleted ? QString() : q->usage == 1 ? QStringLiteral("1") : QStringLiteral("2");
        break;
    default:
        return QString();
    }
    // The test for empty text keeps a deleted query's blank cells blank. Without it, the problem
    // column would name a code for a query that is gone.
    if ((fd->type == EDC_TYPE_CHOICE || fd->type == EDC_TYPE_CHECK) && (preference & LabelBit) && !text.isEmpty()) {
        // Problem labels come from the study's map, not from the column. A code 23 with no label
        // there reads "QC Problem Code 23".
        if (field == 14) {
            const QString label = study ? study->qcProbMap.getLabel(q->getProblemID()) : QString();
            return label.isEmpty() ? FieldData::tr("QC Problem Code %1").arg(q->getProblemID()) : label;
        }
        return labelOrValue(fd, text);
    }
    return text;
}

QString ListData::r_cell(int row, int column) const
{
    if (listKind != LIST_REASON)
        return QString();
    const FieldData *fd = getFieldData(column);
    const int raw = rawIndex(row);
    if (!fd || raw < 0 || raw >= rsns.size() || !rsns.at(raw))
        return QString();
    const RSN_record *r = rsns.at(raw);
    // For reasons status 4 means deleted, where for queries it is 7. Only the status and level
    // cells go blank.
    const bool deleted = r->status == 4;
    const int field = columnOrder.at(column);
    QString text;
    if (keyCellText(r, field, text))
        return text;
    switch (field) {
    case 0:
        text = deleted ? QString() : QString::number(r->getStatusCode());
        break;
    case 1:
        text = deleted ? QString() : QString::number(r->level);
        break;
    case 8:
        text = r->code;
        break;
    case 9:
        text = r->text;
        break;
    case 10:
        text = r->created;
        break;
    case 11:
        text = r->modified;
        break;
    default:
        return QString();
    }
    if (fd->type == EDC_TYPE_CHOICE && (preference & LabelBit) && !text.isEmpty())
        return labelOrValue(fd, text);
    return text;
}

QString ListData::toolTip(int row, int column) const
{
    // The test is on the creation index, so the tooltip follows the level column wherever it is
    // moved in the display order.
    if (!study || column < 0 || column >= columnOrder.size() || columnOrder.at(column) != 1)
        return QString();
    bool ok = false;
    // The level is read back from the cell's text. A cell already showing a worded label does not
    // parse as a number and gets no tooltip, while a plain 3 gives the label followed by ": 3".
    const int level = cell(row, column).toInt(&ok, 10);
    if (!ok)
        return QString();
    const QString label = study->levelLabels.value(unsigned(level));
    return label.isEmpty() ? tr(": %1").arg(level) : tr("%1: %2").arg(label).arg(level);
}

// ---- key lists ---------------------------------------------------------------------

QString ListData::centuryKey(const QString &datePart) const
{
    // Text that does not begin with a digit has no year to widen and is its own key.
    if (datePart.isEmpty() || !datePart.at(0).isDigit())
        return datePart;
    const int start = study ? study->getStartYear() : 1990;
    const int base = start - start % 100;
    const int yy = datePart.left(2).toInt();
    // Two-digit years fall in the hundred years from the study's start year. With a start of 1990
    // the base is 1900: 95 gives 1995 and century 19, while 05 gives 1905, which is before the
    // start, so it becomes 2005 and century 20. Plain text comparison then orders keys across the
    // turn of the century.
    const int century = yy + base < start ? (yy + base + 100) / 100 : (yy + base) / 100;
    return QString::number(century) + datePart;
}

void ListData::buildTimestamps(QStringList &keys, int field) const
{
    // Keys are added in record list order, whatever view is on, and after anything the list passed
    // in already holds.
    switch (listKind) {
    case LIST_QUERY:
        q_buildTimestamps(keys, field);
        break;
    case LIST_REASON:
        r_buildTimestamps(keys, field);
        break;
    default:
        d_buildTimestamps(keys, field);
    }
}

void ListData::q_buildTimestamps(QStringList &keys, int field) const
{
    // Columns 18, 19 and 20 are the created, modified and resolved stamps, as in q_cell.
    if (listKind != LIST_QUERY || field < 18 || field > 20)
        return;
    for (const QC_record *q : qcs) {
        if (!q)
            continue;
        const QString &stamp = field == 18 ? q->created : field == 19 ? q->modified : q->resolved;
        // The part before the first space is dropped so that the key starts at the year. With a
        // start year of 1990, "ab 05/03/01" becomes "2005/03/01", and a stamp without a space
        // gives an empty key.
        keys.append(centuryKey(stamp.section(QLatin1Char(' '), 1)));
    }
}

void ListData::r_buildTimestamps(QStringList &keys, int field) const
{
    // The stamps are the last two columns, created and then modified, so the test depends on the
    // number of headers.
    if (listKind != LIST_REASON || field < numCols() - 2)
        return;
    const bool modified = field >= numCols() - 1;
    for (const RSN_record *r : rsns)
        if (r)
            keys.append(centuryKey((modified ? r->modified : r->created).section(QLatin1Char(' '), 1)));
}

void ListData::d_buildTimestamps(QStringList &keys, int field) const
{
    if (listKind == LIST_QUERY || listKind == LIST_REASON || field < numCols() - 2)
        return;
    for (const Record *r : recs)
        if (r)
            keys.append(centuryKey(r->getField(unsigned(field))));
}

void ListData::buildUserDates(QStringList &keys, int field) const
{
    switch (listKind) {
    case LIST_QUERY:
        q_buildUserDates(keys, field);
        break;
    // Reasons add no date keys, so the list stays as it was passed in.
    case LIST_REASON:
        break;
    default:
        d_buildUserDates(keys, field);
    }
}

void ListData::q_buildUserDates(QStringList &keys, int field) const
{
    if (listKind != LIST_QUERY || field != 9)
        return;
    for (const QC_record *q : qcs) {
        if (!q)
            continue;
        // Six characters that read as a positive number are taken as a date and given a century:
        // "050301" becomes "20050301" with a start year of 1990. Anything shorter is padded with
        // zeros, so an empty report becomes "000000" and sorts before the dated ones.
        if (q->report.size() == 6 && q->report.toInt() > 0)
            keys.append(centuryKey(q->report));
        else
            keys.append(q->report.rightJustified(6, QLatin1Char('0')));
    }
}

void ListData::d_buildUserDates(QStringList &keys, int field) const
{
    if (listKind == LIST_QUERY || listKind == LIST_REASON || !study)
        return;
    // The field is a creation index here, so the lookup is by number and not by display position.
    const FieldData *fd = getFieldDataByNumber(field);
    if (!fd || !fd->field || fd->field->getType() != Field::TYPE_DATE)
        return;
    const QString format = fd->field->getFormat();
    const int cutoff = int(fd->field->getCutoffYear());
    const int rounding = (preference & ImputeBit) ? int(fd->field->getRounding()) : 0;
    // Whether the field is blinded is the same for the whole column, but the right to see it
    // depends on each record's patient, visit and plate, so that is asked inside the loop.
    const bool blinded = isBlindedField(fd->field);
    for (const Record *r : recs) {
        if (!r)
            continue;
        // A value the user may not see gives no order away either.
        if (blinded
            && !(userPerm
                && userPerm->accessBlinded(listrows::patientOf(r), r->getVisitNumber(), r->getPlateNumber()))) {
            // An empty key is added rather than none, so that the keys of later records keep their
            // places.
            keys.append(QString());
            continue;
        }
        const QString value = r->getField(unsigned(field));
        // Day numbers order dates properly whatever the field's format, so they are used even when
        // the cells show stored text. The impute preference applies as in the cells, and a value
        // that does not convert is compared as its text.
        const int day = study->dateTime.toVXjulian(value, format, cutoff, rounding);
        keys.append(day > 0 ? QString::number(day) : value);
    }
}
