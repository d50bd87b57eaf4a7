/*
 * Evaluates a search expression against table rows or list records by turning cell texts into
 * engine variables. Binding a source drops the previous compile, so checkSyntax has to succeed
 * again before any matching. The compile finds the column behind each variable and fills parallel
 * lists, in which one index k stands for the same variable throughout. isMatch and isRecMatch then
 * define the variables from one row or record and evaluate the expression. Pointers to engine
 * variables are kept between calls and used only while the engine's table generation is unchanged.
 */
#include "expr/ExprEval.h"

#include "entry/FieldData.h"
#include "expr/ExprSources.h"
#include "expr/ExprValues.h"
#include "model/Field.h"
#include "model/Plate.h"
#include "model/Record.h"
#include "model/Study.h"
#include "util/DateFunctions.h"
#include "util/TextFunctions.h"

namespace {

QByteArray variableName(const QString &header)
{
    // The compile compares these bytes with the engine's own variable names, so the form must
    // agree exactly: a header Age becomes $(Age).
    return QByteArray("$(") + header.toUtf8() + QByteArray(")");
}

bool allDigits(const QString &text)
{
    for (const QChar c : text)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    return true;
}

// The value of a text of one to 18 plain digits, as QString::toLongLong
// reads it; false for any other text.
inline bool readDigits(const QString &text, long long &value)
{
    unsigned long long v = 0;
    if (!readPlainDigits(text, 18, v))
        return false;
    // Eighteen digits stay below 10^18, which fits a signed 64-bit number, so the cast cannot
    // overflow.
    value = (long long)v;
    return true;
}

} // namespace

ExprEval::ExprEval() = default;

int ExprEval::moduleCount(const FieldData *data)
{
    return data && data->plate ? int(data->plate->getModuleRefs().size()) : 0;
}

void ExprEval::setListData(ExprListSource *list, int flags)
{
    listData = list;
    listFlags = flags;
    listMode = true;
    table = nullptr;
    // The collected columns and kinds are indexes into the former source and mean nothing in the
    // new one.
    varColumns.clear();
    varKinds.clear();
    matchNames.clear();
    matchVars.clear();
    keptValid = false;
    clear();
}

void ExprEval::setTable(ExprTableSource *view)
{
    table = view;
    listData = nullptr;
    listFlags = 0;
    listMode = false;
    varColumns.clear();
    varKinds.clear();
    matchNames.clear();
    matchVars.clear();
    keptValid = false;
    clear();
}

void ExprEval::setStudy(Study *newStudy)
{
    if (study != newStudy)
        study = newStudy;
}

int ExprEval::conversionKind(const FieldData *data)
{
    // Kind 1 is converted as a real number, kind 2 stays text, and kind 0 is read as a whole
    // number or a date. A column without field data is therefore text.
    return data ? ExprValues::kind(data->type, data->field) : 2;
}

QString ExprEval::tableName(int column, int modules) const
{
    const FieldData *data = table->getFieldData(column);
    QString prefix;
    // An already numbered header gets no second number.
    if (modules > 1 && data && !(data->preferences & NumberedHeaders))
        prefix = QString::number(data->column + 1) + QLatin1Char(':');
    // Columns count from 0 but the prefix from 1: column 0 with header Age on a plate with two
    // modules gives 1:Age.
    return prefix + table->columnHeader(column);
}

bool ExprEval::checkSyntax(const QString &text)
{
    clear();
    varColumns.clear();
    varKinds.clear();
    matchNames.clear();
    matchVars.clear();
    keptValid = false;
    expression = text;
    expressionUtf8 = text.toUtf8();
    errorText.clear();

    if ((!listMode && (!table || !table->dataSource())) || (listMode && !listData)) {
        errorText = tr("No data to search");
        return false;
    }
    if (text.isEmpty()) {
        errorText = tr("No expression specified");
        return false;
    }
    // The check defines every variable it meets with 1, so afterwards the
    // table holds exactly the names the expression uses.
    if (!VXeval::checkSyntax(expressionUtf8.constData())) {
        errorText = QString::fromUtf8(getErrMsg());
        return false;
    }

    QList<QByteArray> names;
    QList<const FieldData *> fields;
    // Names and fields are filled in step, one entry per source column, so a position found in the
    // names is also the column number and the index of its field data.
    if (listMode) {
        const QList<FieldData *> all = listData->getAllFieldData();
        const bool numbered = (!all.isEmpty() && moduleCount(all.first()) > 1) || (listFlags & NumberedHeaders);
        const QStringList headers = listFlags & UniqueHeaders ? listData->getAllUniqueHeaders(numbered)
                                                              : listData->getAllGenericHeaders(numbered);
        for (int i = 0; i < all.size(); ++i) {
            // Should the header list be shorter than the field list, value() supplies an empty
            // header instead of reading past the end.
            names.append(variableName(headers.value(i)));
            fields.append(all.at(i));
        }
    } else {
        const int modules = moduleCount(table->getFieldData(0));
        for (int c = 0; c < table->columnCount(); ++c) {
            names.append(variableName(tableName(c, modules)));
            fields.append(table->getFieldData(c));
        }
    }

    for (const var_s *v = getVarTable(); v; v = v->next_var) {
        const QByteArray name(v->vname);
        // The first match wins, so where two columns share a header the variable means the one
        // with the lower index.
        const qsizetype at = names.indexOf(name);
        if (at < 0) {
            errorText = tr("Field not found: '%1'").arg(QString::fromUtf8(name));
            return false;
        }
        varColumns.append(int(at));
        varKinds.append(conversionKind(fields.at(at)));
    }

    // The matching names are built last, in the order of varColumns, and only once every variable
    // has its column. The matching loops run over these names and index varColumns and varKinds
    // with the same k.
    if (listMode) {
        const int modules = varColumns.isEmpty() ? 0 : moduleCount(listData->getFieldData(varColumns.first()));
        for (const int index : std::as_const(varColumns))
            matchNames.append(variableName(listData->getHeader(index, false, modules > 1)));
    } else {
        const int modules = varColumns.isEmpty() ? 0 : moduleCount(table->getFieldData(varColumns.first()));
        for (const int column : std::as_const(varColumns))
            matchNames.append(variableName(tableName(column, modules)));
    }
    return true;
}

inline bool ExprEval::defineValue(int k, const QString &text, const FieldData *data, int kind, int mask, bool fromTable)
{
    // Plain digits in an integer field that holds no date, the common cell,
    // read as the general conversion below reads them, and written straight
    // over a number the variable held.
    long long number = 0;
    if (kind == 0 && data && data->type != EDC_TYPE_DATE && readDigits(text, number)) {
        // A kept pointer may be followed only while the generation is the one it was stored under;
        // otherwise storeValue looks the variable up again.
        if (matchGeneration == tableGeneration() && k < matchVars.size()) {
            var_s *v = matchVars.at(k);
            // A variable that holds text is left to storeValue, whose copy_val replaces the whole
            // value rather than just the number.
            if (v && v->vval.vtype != VX_TEXT) {
                v->vval.vtype = VX_INT;
                v->vval.ival = number;
                return true;
            }
        }
        val_s value;
        value.vtype = VX_INT;
        value.ival = number;
        return storeValue(k, value);
    }
    return defineConverted(k, text, data, kind, mask, fromTable);
}

bool ExprEval::defineConverted(int k, const QString &text, const FieldData *data, int kind, int mask, bool fromTable)
{
    val_s value;
    QByteArray utf8;
    auto asText = [&] {
        // The value points into this buffer, so the buffer is declared outside the lambda and
        // lasts until storeValue has returned.
        utf8 = text.toUtf8();
        value.vtype = VX_TEXT;
        value.sval = utf8.data();
    };
    auto asWhole = [&](long long number) {
        value.vtype = VX_INT;
        value.ival = number;
    };
    bool ok = false;
    // A blank cell stays an empty text even in a numeric field, so it is not turned into 0.
    if (text.isEmpty()) {
        asText();
    } else if (kind == 1) {
        // Text that does not parse is kept as text instead of failing the match: 1.5 becomes a
        // real, 1,5 stays text.
        const double d = text.toDouble(&ok);
        if (ok) {
            value.vtype = VX_REAL;
            value.dval = d;
        } else {
            asText();
        }
    } else if (kind == 2 || !data) {
        asText();
    } else if (data->type == EDC_TYPE_DATE) {
        // The mask says how a table displays its dates, and day numbers are tested before calendar
        // form. List records arrive with fromTable false, so they are read in the field's own
        // format.
        int day = 0;
        long number = 0;
        if (fromTable && (mask & DayNumberDates)) {
            number = text.toLong(&ok, 10);
            // toLong also accepts a sign and surrounding blanks; this check turns -5 back into
            // text.
            ok = ok && allDigits(text);
        } else if (fromTable && (mask & CalendarDates)) {
            day = getDateNum(text, QStringLiteral("dd/MM/yyyy"), 0, 0);
        } else if (data->field) {
            day = ExprValues::fieldDayNumber(text, *data->field);
        }
        // Only the day-number branch can set ok, so there even 0 is stored as a number. The other
        // two branches count as converted from day 1 upwards, and anything lower leaves the text.
        if (ok)
            asWhole(number);
        else if (day >= 1)
            asWhole(day);
        else
            asText();
    } else {
        // This takes what the plain-digit path refuses, such as -12. A number too large for 64
        // bits fails the conversion and stays text.
        const long long number = text.toLongLong(&ok, 10);
        if (ok)
            asWhole(number);
        else
            asText();
    }
    return storeValue(k, value);
}

bool ExprEval::storeValue(int k, const val_s &value)
{
    // The variable is set where the table keeps it while the table is the
    // one it was found in.
    if (matchGeneration != tableGeneration()) {
        matchVars.clear();
        matchGeneration = tableGeneration();
    }
    if (k < matchVars.size() && matchVars.at(k))
        return copy_val(nullptr, &matchVars.at(k)->vval, &value) != nullptr;
    var_s *v = add_vxn(matchNames.at(k).constData(), &value);
    // Adding a variable may itself change the generation. The pointer is then not kept, and the
    // next call starts a fresh list.
    if (v && matchGeneration == tableGeneration()) {
        if (matchVars.size() <= k)
            matchVars.resize(k + 1);
        matchVars[k] = v;
    }
    return v != nullptr;
}

bool ExprEval::evaluateMatch()
{
    // The expression is the text last evaluated while the engine's number
    // for it stays; it is then evaluated again without reading it.
    if (keptValid) {
        // A non-zero code means the kept form could not be used, so the text is evaluated in full
        // and its new number remembered. Normally the first row takes the full way and later rows
        // this one.
        const int rc = evaluateKept(keptNumber);
        if (rc == 0)
            return ExprValues::isTrue(getResult());
    }
    const bool match = ExprValues::evaluatesTrue(*this, expressionUtf8.constData());
    keptNumber = keptTextNumber();
    keptValid = true;
    return match;
}

bool ExprEval::isMatch(int row)
{
    if (listMode || expression.isEmpty() || row < 0 || !table || row >= table->rowCount())
        return false;
    // Every variable is set again before evaluating, since the engine still holds the values of
    // the previous row.
    for (int k = 0; k < matchNames.size(); ++k) {
        const int column = varColumns.at(k);
        const FieldData *data = table->getFieldData(column);
        if (!defineValue(k, table->text(row, column), data, varKinds.at(k), data ? data->preferences : 0, true))
            return false;
    }
    return evaluateMatch();
}

bool ExprEval::defineField(int k, Record *record)
{
    const QString blank;
    const int index = varColumns.at(k);
    const FieldData *data = listData->getFieldData(index);
    // Access is asked for only when the field is hidden in some way. A blinded field is defined as
    // blank, not skipped, because otherwise the previous record's value would take part in the
    // match.
    const bool blinded = data && data->field && data->field->getHidden() != Field::HIDDEN_NO
        && !listData->accessBlinded(
            (unsigned long long)record->getPatientID(), record->getVisitNumber(), record->getPlateNumber());
    return defineValue(k, blinded ? blank : record->fieldText(unsigned(index)), data, varKinds.at(k), 0, false);
}

// Every variable is where the table keeps it. The text of a field that is
// never blinded, plain digits in an integer field, is read where the record
// keeps it (a copy would write to the text's shared header) and written
// straight over the number the variable holds; any other field takes the
// general conversion. The few variables of an expression are read in
// straight-line code: measured, a loop over them keeps the loads of one
// record from overlapping those of the next.
template <int Count> bool ExprEval::matchInPlace(Record *record)
{
    // The caller guarantees Count non-null variables of the current generation; nothing here
    // checks it.
    var_s *const *vars = matchVars.constData();
    const int *columns = varColumns.constData();
    const int *kinds = varKinds.constData();
#pragma GCC unroll 4
    for (int k = 0; k < Count; ++k) {
        const int index = columns[k];
        const FieldData *data = listData->getFieldData(index);
        var_s *v = vars[k];
        long long number = 0;
        // Having no field object means defineField would find nothing to blind, so skipping it is
        // equivalent. After a blank the variable holds text, so the next record's 7 goes through
        // defineField once, and the record after that is written directly again.
        if (v->vval.vtype != VX_TEXT && data && !data->field && kinds[k] == 0 && data->type != EDC_TYPE_DATE
            && readDigits(record->fieldText(unsigned(index)), number)) {
            v->vval.vtype = VX_INT;
            v->vval.ival = number;
        } else if (!defineField(k, record)) {
            return false;
        }
    }
    return evaluateMatch();
}

bool ExprEval::isRecMatch(Record *record)
{
    if (!record || expression.isEmpty() || !listData)
        return false;
    const int count = int(matchNames.size());
    // The first record after a compile fails this test because no variables are kept yet. The
    // general loop below defines them, and later records can then be matched in place.
    if (matchGeneration == tableGeneration() && matchVars.size() == count && !matchVars.contains(nullptr)) {
        switch (count) {
        case 1:
            return matchInPlace<1>(record);
        case 2:
            return matchInPlace<2>(record);
        case 3:
            return matchInPlace<3>(record);
        case 4:
            return matchInPlace<4>(record);
        // Expressions with no variables or more than four take the general loop, with the same
        // result.
        default:
            break;
        }
    }
    for (int k = 0; k < count; ++k)
        if (!defineField(k, record))
            return false;
    return evaluateMatch();
}
