#include "expr/ExprEval.h"

#include "model/Record.h"
#include "model/Study.h"

#include <QCoreApplication>
#include <QRegularExpression>

void ExprEval::setStudy(Study *s)
{
    study = s;
}

bool ExprEval::checkSyntax(const QString &expression)
{
    valid = false;
    if (!listData) {
        error = QCoreApplication::translate("ExprEval", "No data to search");
        return false;
    }
    static const QRegularExpression form(QStringLiteral("^\\s*(\\d+)\\s*(==|!=|<=|>=|<|>)\\s*(.*?)\\s*$"));
    const QRegularExpressionMatch m = form.match(expression);
    if (!m.hasMatch()) {
        error = QCoreApplication::translate("ExprEval", "Syntax error in expression");
        return false;
    }
    field = m.captured(1).toInt();
    op = m.captured(2);
    value = m.captured(3);
    if (value.size() >= 2 && value.startsWith(QLatin1Char('"')) && value.endsWith(QLatin1Char('"')))
        value = value.mid(1, value.size() - 2);
    error.clear();
    valid = true;
    return true;
}

bool ExprEval::isRecMatch(const Record *record) const
{
    if (!valid || !record)
        return false;
    const QString text = record->getField(unsigned(field));
    bool leftNumber = false;
    bool rightNumber = false;
    const double a = text.toDouble(&leftNumber);
    const double b = value.toDouble(&rightNumber);
    const int order = leftNumber && rightNumber ? (a < b ? -1 : a > b ? 1 : 0) : text.compare(value);
    if (op == QLatin1String("=="))
        return order == 0;
    if (op == QLatin1String("!="))
        return order != 0;
    if (op == QLatin1String("<"))
        return order < 0;
    if (op == QLatin1String("<="))
        return order <= 0;
    if (op == QLatin1String(">"))
        return order > 0;
    return order >= 0;
}
