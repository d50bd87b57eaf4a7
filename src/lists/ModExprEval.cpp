// Expressions over the columns of a module listing.

#include "lists/ModExprEval.h"

#include "entry/FieldData.h"
#include "expr/ExprValues.h"
#include "lists/ModData.h"
#include "lists/ModTableSource.h"
#include "model/Field.h"
#include "model/ModRecord.h"
#include "model/Study.h"
#include "util/DateFunctions.h"

namespace {

// NumberedBit chooses the header form that names variables in data mode. The other two choose how
// define reads the text of a date field, and CalendarBit wins if both are set.
constexpr int NumberedBit = 0x40000;
constexpr int CalendarBit = 0x800000;
constexpr int JulianBit = 0x1000000;

QString variableName(const QString &header)
{
    return QStringLiteral("$(") + header + QLatin1Char(')');
}

// Empty text fails, and so does a sign or a space: "-12" stays text under JulianBit although
// toLongLong would parse it.
bool allDigits(const QString &text)
{
    if (text.isEmpty())
        return false;
    for (QChar c : text)
        if (!c.isDigit())
            return false;
    return true;
}

} // namespace

ModExprEval::ModExprEval() = default;

// Ends data mode and leaves modData null until checkSyntax fetches it from the table. Clearing
// checked makes both match methods return false until an expression passes again.
void ModExprEval::setTable(ModTableSource *t)
{
    table = t;
    modData = nullptr;
    preference = 0;
    dataMode = false;
    checked = false;
    columns.clear();
    kinds.clear();
    VXeval::clear();
}

// In data mode isMatch always returns false, so rows have to be tested with isRecMatch.
void ModExprEval::setModData(ModData *data, int prefer)
{
    modData = data;
    preference = prefer;
    table = nullptr;
    dataMode = true;
    checked = false;
    columns.clear();
    kinds.clear();
    VXeval::clear();
}

void ModExprEval::setStudy(Study *s)
{
    if (study != s)
        study = s;
}

// Resolves each variable of the parsed expression to a column and stores the column and its kind
// at the same index of two parallel lists, which the match methods walk together. A failure part
// way can leave some entries behind, but checked is still false then, so they go unused.
bool ModExprEval::checkSyntax(const QString &text)
{
    VXeval::clear();
    columns.clear();
    kinds.clear();
    expression = text;
    errorString.clear();
    checked = false;
    if (!dataMode) {
        modData = table ? table->dataSource() : nullptr;
    }
    if (!modData) {
        errorString = tr("No data to search");
        return false;
    }
    if (text.isEmpty()) {
        errorString = tr("No expression specified");
        return false;
    }
    const QByteArray utf8 = text.toUtf8();
    if (!VXeval::checkSyntax(utf8.constData())) {
        errorString = QString::fromUtf8(getErrMsg());
        return false;
    }
    QStringList names;
    if (dataMode) {
        for (const QString &h : modData->getAllHeaders((preference & NumberedBit) != 0))
            names.append(variableName(h));
    } else {
        for (int c = 0; c < table->columnCount(); ++c)
            names.append(variableName(table->columnHeader(c)));
    }
    for (const var_s *v = getVarTable(); v; v = v->next_var) {
        const QString name = QString::fromUtf8(v->vname);
        // With duplicate headers the first column wins.
        const int at = int(names.indexOf(name));
        if (at < 0) {
            errorString = tr("Field not found: '%1'").arg(name);
            return false;
        }
        // The index means a column number in data mode but a display column in table mode, where
        // getFieldNumber has to translate it before the field lookup.
        EDC_FieldType type;
        const Field *field;
        if (dataMode) {
            type = modData->getColumnTypes().value(at, EDC_TYPE_STRING);
            field = modData->getModField(at);
        } else {
            type = modData->getFieldType(at);
            field = modData->getModField(modData->getFieldNumber(at));
        }
        columns.append(at);
        kinds.append(ExprValues::kind(type, field));
    }
    checked = true;
    return true;
}

// Gives one variable its value for the current row. Kind 1 tries a double and kind 2 keeps the
// text; other kinds try a day number for date fields and an integer otherwise. Text that does not
// convert is bound as a string, so under kind 1 "3.5" becomes 3.5 while "n/a" stays "n/a".
bool ModExprEval::define(const QString &name, const QString &text, int kind, const FieldData *fd)
{
    const QByteArray n = name.toUtf8();
    const QByteArray t = text.toUtf8();
    if (text.isEmpty())
        return addDefine(n.constData(), "") != nullptr;
    bool ok = false;
    if (kind == 1) {
        const double d = text.toDouble(&ok);
        return (ok ? addDefine(n.constData(), d) : addDefine(n.constData(), t.constData())) != nullptr;
    }
    if (kind == 2)
        return addDefine(n.constData(), t.constData()) != nullptr;
    if (fd && fd->type == EDC_TYPE_DATE) {
        int day = 0;
        if (preference & CalendarBit) {
            day = getDateNum(text, QStringLiteral("dd/MM/yyyy"), 0, 0);
        } else if (preference & JulianBit) {
            if (allDigits(text))
                return addDefine(n.constData(), static_cast<long long>(text.toLongLong())) != nullptr;
            return addDefine(n.constData(), t.constData()) != nullptr;
        } else if (fd->field) {
            day = ExprValues::fieldDayNumber(text, *fd->field);
        }
        // Day is still 0 when no branch could convert the date, for instance without a field; the
        // raw text is bound then.
        if (day >= 1)
            return addDefine(n.constData(), static_cast<long long>(day)) != nullptr;
        return addDefine(n.constData(), t.constData()) != nullptr;
    }
    // Only whole numbers in range convert here: "12" becomes 12, but "12.5" remains a string.
    const long long number = text.toLongLong(&ok, 10);
    return (ok ? addDefine(n.constData(), number) : addDefine(n.constData(), t.constData())) != nullptr;
}

bool ModExprEval::evaluateResult()
{
    return ExprValues::evaluatesTrue(*this, expression.toUtf8().constData());
}

// Rebinds the used columns from the table's texts before evaluating, so no value carries over from
// the row tested before.
bool ModExprEval::isMatch(int row)
{
    // An expression that failed its check matches no row.
    if (dataMode || !checked || expression.isEmpty() || row < 0 || !table || row >= table->rowCount())
        return false;
    for (int i = 0; i < columns.size(); ++i) {
        const int c = columns.at(i);
        if (!define(
                variableName(table->columnHeader(c)), table->text(row, c), kinds.at(i), table->getFieldData(row, c)))
            return false;
    }
    return evaluateResult();
}

// The values come from the record; row only locates the field data that tells define whether the
// text is a date.
bool ModExprEval::isRecMatch(int row, MOD_record *record)
{
    if (!modData || !record || !checked || expression.isEmpty())
        return false;
    for (int i = 0; i < columns.size(); ++i) {
        const int c = columns.at(i);
        if (!define(variableName(modData->getHeader(c, false)), record->getField(unsigned(c)), kinds.at(i),
                modData->getFieldData(row, c)))
            return false;
    }
    return evaluateResult();
}
