#include "expr/ExprEval.h"

#include "entry/FieldData.h"
#include "expr/ExprSources.h"
#include "expr/ExprValues.h"
#include "model/Field.h"
#include "model/Plate.h"
#include "model/Record.h"
#include "model/Study.h"
#include "util/DateFunctions.h"

namespace {

QByteArray variableName(const QString &header)
{
    return QByteArray("$(") + header.toUtf8() + QByteArray(")");
}

bool allDigits(const QString &text)
{
    for (const QChar c : text)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    return true;
}

// QString::toLongLong in base 10, the plain digits of a record's number
// read directly.
long long readWhole(const QString &text, bool &ok)
{
    const qsizetype n = text.size();
    if (n > 0 && n <= 18) {
        long long v = 0;
        const QChar *c = text.constData();
        qsizetype k = 0;
        for (; k < n && c[k].unicode() >= '0' && c[k].unicode() <= '9'; ++k)
            v = v * 10 + (c[k].unicode() - '0');
        if (k == n) {
            ok = true;
            return v;
        }
    }
    return text.toLongLong(&ok, 10);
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
    varColumns.clear();
    varKinds.clear();
    matchNames.clear();
    matchVars.clear();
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
    clear();
}

void ExprEval::setStudy(Study *newStudy)
{
    if (study != newStudy)
        study = newStudy;
}

int ExprEval::conversionKind(const FieldData *data)
{
    return data ? ExprValues::kind(data->type, data->field) : 2;
}

QString ExprEval::tableName(int column, int modules) const
{
    const FieldData *data = table->getFieldData(column);
    QString prefix;
    // An already numbered header gets no second number.
    if (modules > 1 && data && !(data->preferences & NumberedHeaders))
        prefix = QString::number(data->column + 1) + QLatin1Char(':');
    return prefix + table->columnHeader(column);
}

bool ExprEval::checkSyntax(const QString &text)
{
    clear();
    varColumns.clear();
    varKinds.clear();
    matchNames.clear();
    matchVars.clear();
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
    if (listMode) {
        const QList<FieldData *> all = listData->getAllFieldData();
        const bool numbered = (!all.isEmpty() && moduleCount(all.first()) > 1) || (listFlags & NumberedHeaders);
        const QStringList headers = listFlags & UniqueHeaders ? listData->getAllUniqueHeaders(numbered)
                                                              : listData->getAllGenericHeaders(numbered);
        for (int i = 0; i < all.size(); ++i) {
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
        const qsizetype at = names.indexOf(name);
        if (at < 0) {
            errorText = tr("Field not found: '%1'").arg(QString::fromUtf8(name));
            return false;
        }
        varColumns.append(int(at));
        varKinds.append(conversionKind(fields.at(at)));
    }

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

bool ExprEval::defineValue(int k, const QString &text, const FieldData *data, int kind, int mask, bool fromTable)
{
    val_s value;
    QByteArray utf8;
    auto asText = [&] {
        utf8 = text.toUtf8();
        value.vtype = VX_TEXT;
        value.sval = utf8.data();
    };
    auto asWhole = [&](long long number) {
        value.vtype = VX_INT;
        value.ival = number;
    };
    bool ok = false;
    if (text.isEmpty()) {
        asText();
    } else if (kind == 1) {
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
        int day = 0;
        long number = 0;
        if (fromTable && (mask & DayNumberDates)) {
            number = text.toLong(&ok, 10);
            ok = ok && allDigits(text);
        } else if (fromTable && (mask & CalendarDates)) {
            day = getDateNum(text, QStringLiteral("dd/MM/yyyy"), 0, 0);
        } else if (data->field) {
            day = ExprValues::fieldDayNumber(text, *data->field);
        }
        if (ok)
            asWhole(number);
        else if (day >= 1)
            asWhole(day);
        else
            asText();
    } else {
        const long long number = readWhole(text, ok);
        if (ok)
            asWhole(number);
        else
            asText();
    }
    // The variable is set where the table keeps it while the table is the
    // one it was found in.
    if (matchGeneration != tableGeneration()) {
        matchVars.clear();
        matchGeneration = tableGeneration();
    }
    if (k < matchVars.size() && matchVars.at(k))
        return copy_val(nullptr, &matchVars.at(k)->vval, &value) != nullptr;
    var_s *v = add_vxn(matchNames.at(k).constData(), &value);
    if (v && matchGeneration == tableGeneration()) {
        if (matchVars.size() <= k)
            matchVars.resize(k + 1);
        matchVars[k] = v;
    }
    return v != nullptr;
}

bool ExprEval::evaluateMatch()
{
    return ExprValues::evaluatesTrue(*this, expressionUtf8.constData());
}

bool ExprEval::isMatch(int row)
{
    if (listMode || expression.isEmpty() || row < 0 || !table || row >= table->rowCount())
        return false;
    for (int k = 0; k < matchNames.size(); ++k) {
        const int column = varColumns.at(k);
        const FieldData *data = table->getFieldData(column);
        if (!defineValue(k, table->text(row, column), data, varKinds.at(k), data ? data->preferences : 0, true))
            return false;
    }
    return evaluateMatch();
}

bool ExprEval::isRecMatch(Record *record)
{
    if (!record || expression.isEmpty() || !listData)
        return false;
    // The texts are read where the record keeps them: a copy would write to
    // each text's shared header, and those writes would keep the reads of
    // the next texts from overlapping.
    const QString blank;
    // The characters of every text are asked for before the first is read,
    // so their loads from memory overlap instead of waiting on each other.
    for (int k = 0; k < matchNames.size(); ++k)
        __builtin_prefetch(record->fieldText(unsigned(varColumns.at(k))).constData());
    for (int k = 0; k < matchNames.size(); ++k) {
        const int index = varColumns.at(k);
        const FieldData *data = listData->getFieldData(index);
        const bool blinded = data && data->field && data->field->getHidden() != Field::HIDDEN_NO
            && !listData->accessBlinded(
                (unsigned long long)record->getPatientID(), record->getVisitNumber(), record->getPlateNumber());
        if (!defineValue(k, blinded ? blank : record->fieldText(unsigned(index)), data, varKinds.at(k), 0, false))
            return false;
    }
    return evaluateMatch();
}
