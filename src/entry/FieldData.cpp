/*
 * Binds one column of a record to its field definition and judges the values held there: blank,
 * missing, legal, visible, and with which colour and label. The overloads for records and module
 * records fetch the text in their own way and then apply the same rules. Field, plate and study
 * may each be null, and most answers have a fallback for that. A value on its way to storage
 * passes formatValue or convertDate, which screen missing-value codes before coerceValue shapes
 * it. The last value and its missing code start as the database pair and are moved on by
 * updateLastValue.
 */
#include "entry/FieldData.h"

#include "entry/LegalValue.h"
#include "model/Field.h"
#include "model/MissingMap.h"
#include "model/ModRecord.h"
#include "model/Plate.h"
#include "model/Record.h"
#include "model/RsnRecord.h"
#include "model/Study.h"
#include "model/UserRights.h"
#include "model/VXdateTime.h"

#include <QDate>

namespace {

// Guards the label lookup: a text that starts with a sign or a blank gets no label, even if it
// could be read as a number.
bool startsWithDecimalDigit(const QString &text)
{
    return !text.isEmpty() && text.at(0).unicode() >= '0' && text.at(0).unicode() <= '9';
}

bool isKeyPosition(unsigned int position)
{
    return position == 4 || position == 5 || position == 6;
}

// The entry of a module record that holds the record position; -1 when none.
int moduleEntry(MOD_record *rec, int column)
{
    if (!rec)
        return -1;
    // A module record numbers its entries on its own, so the record position has to be searched
    // for; the first entry that holds it wins.
    for (int i = 0; i < rec->count(); ++i)
        if (rec->getFieldNumber(unsigned(i)) == column)
            return i;
    return -1;
}

QString moduleValue(MOD_record *rec, int column)
{
    // A null record and a position the record does not hold both read as an empty text, which
    // callers then treat as blank.
    const int i = moduleEntry(rec, column);
    return i < 0 ? QString() : rec->getField(unsigned(i));
}

} // namespace

FieldData::FieldData(EDC_FieldType fieldType, int recordColumn, bool importMode)
    : type(fieldType)
    , import_mode(importMode)
    , column(recordColumn)
{
    reset();
}

// The field must not be null. The result also depends on layout, not just on the study's field
// type: two fields of one type can get different editors.
EDC_FieldType FieldData::editorTypeOf(const Field *f)
{
    switch (f->getType()) {
    case Field::TYPE_NUMBER:
        return EDC_TYPE_NUMBER;
    case Field::TYPE_STRING:
        // A string that stores more or fewer characters than it displays gets the multi-line
        // editor.
        return f->getStoreLen() == f->getDisplayLen() ? EDC_TYPE_STRING : EDC_TYPE_TEXT;
    case Field::TYPE_DATE:
        return EDC_TYPE_DATE;
    case Field::TYPE_VAS:
        return EDC_TYPE_VAS;
    case Field::TYPE_CHOICE:
        // With a single rect there are no separate boxes to check, so the codes are offered as a
        // combo.
        return f->rects.size() == 1 ? EDC_TYPE_COMBO : EDC_TYPE_CHOICE;
    case Field::TYPE_CHECK:
        return EDC_TYPE_CHECK;
    case Field::TYPE_TIME:
        return EDC_TYPE_TIME;
    default:
        return EDC_TYPE_UNKNOWN;
    }
}

// Clears the record and its values but leaves the field, plate and study as they are, so the
// object can take another record.
void FieldData::reset()
{
    record = nullptr;
    db_value.clear();
    db_missing.clear();
    mem_value.clear();
    missing_value.clear();
    last_value = db_value;
    last_missing = db_missing;
}

// The last pair starts equal to the database pair, so nothing counts as changed yet. The value in
// memory is not touched.
void FieldData::initDbValue(const QString &value, const QString &missing)
{
    db_value = value;
    db_missing = missing;
    last_value = db_value;
    last_missing = db_missing;
}

void FieldData::updateLastValue()
{
    // Takes the missing code when there is one, so last_value and last_missing then hold the same
    // text.
    last_value = fieldValueToSave();
    last_missing = missing_value;
}

QString FieldData::fieldValueToSave() const
{
    return missing_value.isEmpty() ? mem_value : missing_value;
}

// The outcome code is dropped, so a caller cannot tell a refused value from a blank one: for a
// text, a number or a date both come back empty. Use formatValue where the reason matters.
QString FieldData::fieldValueToSave(const QString &value) const
{
    if (isMissingValue(value))
        return value;
    if (value.isEmpty() && (type == EDC_TYPE_CHOICE || type == EDC_TYPE_CHECK || type == EDC_TYPE_COMBO))
        // A coded column without a field has no unchosen code: it stays blank.
        return field ? QString::number(field->getValue(0)) : QString();
    EDC_DataCode code = EDC_DATA_OK;
    return coerceValue(value, code);
}

bool FieldData::isMissingValue(const QString &value) const
{
    // Without a study there is no list of codes, and no value counts as missing.
    return study && !value.isEmpty() && study->missingMap.isMissingCode(value);
}

bool FieldData::isMissingValue(Record *rec) const
{
    return rec && isMissingValue(rec->getField(unsigned(column)));
}

bool FieldData::isMissingValue(MOD_record *rec) const
{
    return rec && isMissingValue(moduleValue(rec, column));
}

bool FieldData::isBlankRequired(Record *rec) const
{
    // Without a record the value reads as empty, so a required field then counts as blank.
    const QString value = rec ? rec->getField(unsigned(column)) : QString();
    return field && isNullValue(value) && (field->isEssential() || field->isRequired());
}

bool FieldData::isBlankRequired(MOD_record *rec) const
{
    const QString value = moduleValue(rec, column);
    return field && isNullValue(value) && (field->isEssential() || field->isRequired());
}

bool FieldData::isIllegalValue(Record *rec) const
{
    // A missing code is illegal in an essential field alone. A blank is not reported here;
    // isBlankRequired answers for it.
    const QString value = rec ? rec->getField(unsigned(column)) : QString();
    if (field && isMissingValue(value))
        return field->isEssential();
    return field && !isNullValue(value) && !isLegalValue(field, value);
}

bool FieldData::isIllegalValue(MOD_record *rec) const
{
    const QString value = moduleValue(rec, column);
    if (field && isMissingValue(value))
        return field->isEssential();
    return field && !isNullValue(value) && !isLegalValue(field, value);
}

bool FieldData::mayShowValue(unsigned long long patient, unsigned int visit, unsigned int plateNumber) const
{
    // Without a field nothing marks the value as hidden, so it may be shown.
    if (!field)
        return true;
    const Field::Hidden_Type hidden = field->getHidden();
    if (hidden == Field::HIDDEN_NO)
        return true;
    // Hidden and masked fields alike are the user's to see only with the
    // blinded right of the record's role.
    const UserRights *rights = study ? UserRights::of(study->getUserPerm()) : nullptr;
    // No study or no rights means no access: a hidden value stays hidden when the right cannot be
    // established.
    return rights && rights->accessBlinded(patient, visit, plateNumber);
}

bool FieldData::mayShowValue(Record *rec) const
{
    // Without a record there is no patient, visit or plate to check the right against, so a hidden
    // field is not shown.
    if (!rec)
        return !field || field->getHidden() == Field::HIDDEN_NO;
    return mayShowValue((unsigned long long)rec->getPatientID(), rec->getVisitNumber(), rec->getPlateNumber());
}

bool FieldData::mayShowValue(MOD_record *rec) const
{
    if (!rec)
        return !field || field->getHidden() == Field::HIDDEN_NO;
    return mayShowValue(rec->getPatientID(), rec->getVisitNumber(), rec->getPlateNumber());
}

// The order of the tests is the order of precedence: visibility, then queries and reasons, then
// the value itself. An illegal value whose query is resolved therefore shows as resolved.
ColorCode FieldData::colorOf(const QString &value, RSN_record *rsn, int pending, int resolved, int outstanding,
    unsigned long long patient, unsigned int visit, unsigned int plateNumber) const
{
    const bool missing = isMissingValue(value);
    const bool blank = !missing && isNullValue(value);

    // The colour would tell a user who may not see the value whether it is
    // blank, legal or queried.
    if (!mayShowValue(patient, visit, plateNumber))
        return EDC_COLOR_NORMAL;

    // A reason with status 4 is treated as if there were none, so the value decides the colour
    // unless queries do.
    if (rsn && rsn->getStatusCode() == 4)
        rsn = nullptr;

    if (pending + resolved + outstanding > 0 || rsn) {
        const int status = rsn ? rsn->getStatusCode() : -1;
        // The worst state wins: one outstanding query among several pending ones makes the field
        // unresolved.
        if (outstanding > 0 || status == 2)
            return EDC_COLOR_UNRESOLVED;
        if (pending > 0 || status == 0 || status == 3)
            return EDC_COLOR_PENDING;
        return EDC_COLOR_RESOLVED;
    }
    if (missing)
        return field && field->isEssential() ? EDC_COLOR_ILLEGAL : EDC_COLOR_RESOLVED;
    if (blank && field)
        return field->isEssential() || field->isRequired() ? EDC_COLOR_ILLEGAL : EDC_COLOR_BLANK;
    if (!field || isLegalValue(field, value))
        return EDC_COLOR_NORMAL;
    return EDC_COLOR_ILLEGAL;
}

ColorCode FieldData::getColorCode(Record *rec, bool usePreference) const
{
    // In a lost record the columns after 6 get no state colour. The preference is consulted when
    // the caller asks for it.
    if ((usePreference && !(preferences & ShowFieldColor)) || !rec || !study || (rec->isLost(false) && column > 6))
        return EDC_COLOR_NORMAL;
    const unsigned int index = unsigned(column);
    return colorOf(rec->getField(index), rec->getRSN(index, false), rec->countPending(index), rec->countResolved(index),
        rec->countOutstanding(index), (unsigned long long)rec->getPatientID(), rec->getVisitNumber(),
        rec->getPlateNumber());
}

ColorCode FieldData::getColorCode(MOD_record *rec) const
{
    if (!rec || !study)
        return EDC_COLOR_NORMAL;
    const int i = moduleEntry(rec, column);
    // A column the module record does not hold is coloured as a blank without queries, so a
    // required field still shows as illegal.
    if (i < 0)
        return colorOf(QString(), nullptr, 0, 0, 0, rec->getPatientID(), rec->getVisitNumber(), rec->getPlateNumber());
    const unsigned int entry = unsigned(i);
    return colorOf(rec->getField(entry), rec->getRSN(entry), rec->countPending(entry), rec->countResolved(entry),
        rec->countOutstanding(entry), rec->getPatientID(), rec->getVisitNumber(), rec->getPlateNumber());
}

// Looks for the label in the field's codings first, then in the study's level labels, and last in
// the fixed lists of the plates. An empty result means the column has no labels or the value is no
// number.
QString FieldData::getFieldLabel(const QString &value) const
{
    long long a = 0;
    if (!startsWithDecimalDigit(value) || !readDecimalInt64(value, a))
        return QString();

    if (field) {
        if (type != EDC_TYPE_NUMBER && type != EDC_TYPE_CHOICE && type != EDC_TYPE_CHECK && type != EDC_TYPE_COMBO)
            return QString();
        const int n = int(field->getCodings()->values.size());
        for (int i = 0; i < n; ++i)
            if (field->getValue(i) == a)
                return field->getLabel(i);
        return QString();
    }

    // The range test comes before the cast, which would otherwise wrap a larger number onto
    // another level.
    if (column == 1 && type == EDC_TYPE_CHOICE && study)
        return a >= 0 && a <= 0xffffffffLL ? study->levelLabels.value((unsigned int)a) : QString();

    if (!plate)
        return QString();
    // A number missing from the list comes back as the value itself, so the user sees the bare
    // code. The texts are marked for translation in the lists and translated here.
    const auto pick = [&](std::initializer_list<std::pair<long long, const char *>> labels) {
        for (const auto &entry : labels)
            if (entry.first == a)
                return tr(entry.second);
        return value;
    };
    switch (plate->getNumber()) {
    case 0:
        return column == 0 ? pick({ { 0, QT_TR_NOOP("new") } }) : QString();
    case 510:
        if (column != 0)
            return QString();
        return pick({ { 1, QT_TR_NOOP("approved") }, { 2, QT_TR_NOOP("rejected") }, { 3, QT_TR_NOOP("pending") } });
    case 511:
        switch (column) {
        case 0:
            return pick({ { 0, QT_TR_NOOP("pending") }, { 1, QT_TR_NOOP("new, not in QC report") },
                { 2, QT_TR_NOOP("new, in report not sent") }, { 3, QT_TR_NOOP("resolved NA") },
                { 4, QT_TR_NOOP("resolved irrelevant") }, { 5, QT_TR_NOOP("resolved corrected") },
                { 6, QT_TR_NOOP("new, in report and sent") }, { 7, QT_TR_NOOP("deleted") } });
        case 14: {
            QString label;
            // The map is asked with an int, so a larger number skips it and gets the general text
            // with its code.
            if (study && a <= INT_MAX)
                label = study->qcProbMap.getLabel(int(a));
            return label.isEmpty() ? tr("QC Problem Code %1").arg(a) : label;
        }
        case 15:
            return pick({ { 1, QT_TR_NOOP("no") }, { 2, QT_TR_NOOP("yes") } });
        case 21:
            return pick({ { 1, QT_TR_NOOP("external") }, { 2, QT_TR_NOOP("internal") } });
        default:
            return QString();
        }
    case 999:
        if (column == 0)
            return pick({ { 0, QT_TR_NOOP("lost") } });
        if (column == 7)
            return pick({ { 1, QT_TR_NOOP("Patient missed visit") }, { 2, QT_TR_NOOP("Exam or test not performed") },
                { 3, QT_TR_NOOP("Data not available") }, { 4, QT_TR_NOOP("Patient refused to continue") },
                { 5, QT_TR_NOOP("Patient moved away") }, { 6, QT_TR_NOOP("Patient lost") },
                { 7, QT_TR_NOOP("Patient died") }, { 8, QT_TR_NOOP("Terminated - study illness") },
                { 9, QT_TR_NOOP("Terminated - other illness") }, { 10, QT_TR_NOOP("Other reason") } });
        return QString();
    default:
        if (type != EDC_TYPE_CHOICE)
            return QString();
        return pick({ { 0, QT_TR_NOOP("lost") }, { 1, QT_TR_NOOP("final") }, { 2, QT_TR_NOOP("incomplete") },
            { 3, QT_TR_NOOP("pending") }, { 4, QT_TR_NOOP("secondary") }, { 5, QT_TR_NOOP("secondary") },
            { 6, QT_TR_NOOP("secondary") } });
    }
}

// What counts as blank depends on the editor kind. Typed kinds are blank when empty; coded kinds
// are also blank when they hold the unchosen code.
bool FieldData::isNullValue(const QString &value) const
{
    if (value.isEmpty())
        return true;
    if (!field)
        return false;
    switch (type) {
    case EDC_TYPE_NUMBER:
    case EDC_TYPE_STRING:
    case EDC_TYPE_DATE:
    case EDC_TYPE_VAS:
    case EDC_TYPE_TEXT:
    case EDC_TYPE_TIME:
        return false;
    case EDC_TYPE_CHOICE:
    case EDC_TYPE_COMBO: {
        long long v = 0;
        if (!readDecimalInt64(value, v))
            return true;
        const int n = int(field->getCodings()->values.size());
        // Starts at 1 because position 0 is the unchosen code. With codings 0, 1 and 2, "2" is a
        // value, while "0" and also "7" count as blank.
        for (int i = 1; i < n; ++i)
            if (field->getValue(i) == v)
                return false;
        return true;
    }
    case EDC_TYPE_CHECK: {
        long long v = 0;
        // The code of position 1 means checked; other content reads as unchecked, and so as blank.
        return !(readDecimalInt64(value, v) && field->getValue(1) == v);
    }
    default:
        return true;
    }
}

bool FieldData::isNullValue() const
{
    return !record || isNullValue(record->getField(unsigned(column)));
}

// A number format is an optional "s" or "S" followed by digits, "n" and at most one dot. "snn.n"
// qualifies and "nn:nn" does not; coerceValue uses this to choose between coerceNumeric and
// coercePattern.
bool FieldData::isNumberType() const
{
    if (type != EDC_TYPE_NUMBER)
        return false;
    const QString f = field ? field->getFormat() : format;
    if (f.isEmpty())
        return true;
    if (f.count(QLatin1Char('.')) >= 2)
        return false;
    const int first = (f.at(0) == QLatin1Char('s') || f.at(0) == QLatin1Char('S')) ? 1 : 0;
    for (int i = first; i < f.size(); ++i) {
        const QChar c = f.at(i);
        if (!(c.unicode() >= '0' && c.unicode() <= '9') && c != QLatin1Char('n') && c != QLatin1Char('.'))
            return false;
    }
    return true;
}

bool FieldData::isKeyField() const
{
    return field && isKeyPosition(field->getNumber(true));
}

bool FieldData::isESigField() const
{
    return study && field && (field->isESigDate() || field->isESigTime() || field->isESigName());
}

bool FieldData::isMasked() const
{
    return field && field->getHidden() == Field::HIDDEN_MASKED;
}

bool FieldData::isConstant() const
{
    // A key position is not treated as constant even if the field is set up that way, nor is a
    // field whose constant value is empty.
    return study && field && field->isConstant() && !field->getConstantValue().isEmpty()
        && !isKeyPosition(field->getNumber(true));
}

int FieldData::maxMissingCodeSize()
{
    // A negative size means not yet computed. The longest code is found once and kept, so codes
    // added to the map later are not seen by this object.
    if (study && missing_code_size < 0) {
        missing_code_size = 0;
        const MissingMap &codes = study->missingMap;
        for (auto it = codes.map.cbegin(); it != codes.map.cend(); ++it)
            missing_code_size = qMax(missing_code_size, int(it.key().size()));
    }
    return missing_code_size;
}

// coerceStamp takes the last two of these positions for creation and modification stamps, so a
// wrong count would move that check to other columns. 0 turns it off.
int FieldData::fieldCount() const
{
    if (!study || !plate)
        return 0;
    switch (plate->getNumber()) {
    case 510:
        return 12;
    case 511:
        return 22;
    case 999:
        return 11;
    default:
        return plate->recordFieldCount();
    }
}

bool FieldData::isLegalValue(Field *f, const QString &value) const
{
    return isLegalFieldValue(study, f, value);
}

bool FieldData::isLegalValue(const QString &value) const
{
    // Blanks and missing codes pass here, unlike in the overload that is given a field, which
    // hands the value straight to the rule.
    if (!field || value.isEmpty() || isMissingValue(value))
        return true;
    return isLegalFieldValue(study, field, value);
}

unsigned int FieldData::recordPosition() const
{
    // A negative column becomes 0, since the conversion to unsigned would turn it into a huge
    // position.
    return field ? field->getNumber(true) : unsigned(qMax(column, 0));
}

int FieldData::startYear() const
{
    // Without a study two-digit years follow the current year, as for a
    // study that sets no start year.
    return study ? study->getStartYear() : QDate::currentDate().year();
}

QString FieldData::formatValue(const QString &value, EDC_DataCode &code) const
{
    code = EDC_DATA_OK;
    if (value.isEmpty())
        return value;
    if (isMissingValue(value)) {
        // The first positions of a record, up to 6, refuse a missing code whatever the field says.
        if (recordPosition() <= 6) {
            code = EDC_DATA_MISSING_NOT_ALLOWED;
            return QString();
        }
        if (field) {
            if (!field->isEssential())
                return value;
            code = EDC_DATA_MISSING_NOT_ALLOWED;
            return QString();
        }
        const unsigned int number = plate ? plate->getNumber() : 0;
        // Columns without a field take a missing code on plates 510 and 511 alone, and there it
        // still goes through coerceValue like other text.
        if (number != 510 && number != 511) {
            code = EDC_DATA_MISSING_NOT_ALLOWED;
            return QString();
        }
    }
    return coerceValue(value, code);
}

QString FieldData::convertDate(const QString &value, const QString &fromFormat, EDC_DataCode &code) const
{
    code = EDC_DATA_OK;
    if (value.isEmpty())
        return value;
    if (isMissingValue(value)) {
        // The same screening as formatValue; a code that passes it is stored
        // as it stands.
        const QString screened = formatValue(value, code);
        if (code != EDC_DATA_OK || screened == value)
            return screened;
    }
    if (!field || type != EDC_TYPE_DATE || fromFormat.isEmpty())
        return coerceValue(value, code);

    const int day = VXdateTime().toVXjulian(value, fromFormat, int(field->getCutoffYear()), 0);
    // A day of 0 or less means the text could not be read as a date in the given format.
    if (day <= 0) {
        code = EDC_DATA_BAD_FORMAT;
        return QString();
    }
    // The day count from toVXjulian runs one behind Qt's Julian day, hence the 1 added.
    const QDate date = QDate::fromJulianDay(qint64(day) + 1);
    QString target = field->getFormat();
    if (!date.isValid() || target.isEmpty()) {
        code = EDC_DATA_BAD_FORMAT;
        return QString();
    }
    // QDate::toString knows day, month and year as "d", "M" and "y" in exactly this case, so
    // "DD/mm/YYYY" becomes "dd/MM/yyyy".
    target.replace(QLatin1Char('D'), QLatin1Char('d'));
    target.replace(QLatin1Char('m'), QLatin1Char('M'));
    target.replace(QLatin1Char('Y'), QLatin1Char('y'));
    return coerceValue(date.toString(target), code);
}

bool FieldData::isValidDate(const QString &text, const QString &dateFormat, int year) const
{
    if (year <= 0)
        year = startYear();
    return VXdateTime().toVXjulian(text, dateFormat, year, 0) > 0;
}

bool FieldData::isValidTime(const QString &text, const QString &timeFormat) const
{
    const int n = int(text.size());
    // The format is used for its length alone: 5 for "hh:mm" or 8 for "hh:mm:ss". The positions of
    // the colons are fixed below.
    if (n != timeFormat.size() || (n != 5 && n != 8))
        return false;
    for (int i = 0; i < n; ++i) {
        const ushort c = text.at(i).unicode();
        if (i == 2 || i == 5) {
            if (c != ':')
                return false;
        } else if (c < '0' || c > '9') {
            return false;
        }
    }
    if (text.mid(0, 2).toInt() > 23 || text.mid(3, 2).toInt() > 59)
        return false;
    return n == 5 || text.mid(6, 2).toInt() <= 59;
}

// The result is negative, zero or positive as first is earlier, equal or later, and empty when
// either stamp cannot be read. Its size may come from days or from a text comparison, so only the
// sign has a meaning.
std::optional<int> FieldData::compTimestamp(const QString &first, const QString &second) const
{
    const QLatin1String today("today");
    // Answered without fetching the time, since two readings of the server's clock could differ.
    if (first == today && second == today)
        return 0;

    VXdateTime dateTime;
    dateTime.setStartYear(startYear());
    const auto read = [&](const QString &stamp, int &day, QString &time) {
        const bool isToday = stamp == today;
        const QString text = isToday ? (study ? study->getRecordTimestamp() : VXdateTime().toServerTimestamp()) : stamp;
        const int blank = int(text.indexOf(QLatin1Char(' ')));
        const QString date = blank < 0 ? text : text.left(blank);
        time = blank < 0 ? QString() : text.mid(blank + 1);
        // The timestamp fetched for "today" is not checked for its time; a stamp passed in must
        // have a full one.
        if (!isToday && !isValidTime(time, QStringLiteral("hh:mm:ss")))
            return false;
        day = dateTime.toVXjulian(date, QStringLiteral("yy/mm/dd"), 0, 0);
        return day > 0;
    };
    int firstDay = 0;
    int secondDay = 0;
    QString firstTime;
    QString secondTime;
    if (!read(first, firstDay, firstTime) || !read(second, secondDay, secondTime))
        return std::nullopt;
    if (firstDay != secondDay)
        return firstDay - secondDay;
    // Times of the fixed form "hh:mm:ss" sort as text in the order of the clock: "09:59:59" comes
    // before "10:00:00".
    return firstTime.compare(secondTime);
}

bool FieldData::isFutureTime(const QString &stamp) const
{
    const std::optional<int> order = compTimestamp(stamp, QStringLiteral("today"));
    // A stamp that cannot be read does not count as future, nor does one equal to the present
    // time.
    return order && *order > 0;
}
