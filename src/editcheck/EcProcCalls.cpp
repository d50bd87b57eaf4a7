/*
 * Splits a procedure list once and answers repeats from a hash keyed by its text.
 */
#include "editcheck/EcProcCalls.h"

#include "util/TextFunctions.h"

const QList<EcProcCall> &EcProcCalls::of(const QString &list)
{
    auto it = split.constFind(list);
    if (it != split.constEnd())
        return it.value();
    if (split.size() >= most)
        split.clear();
    QList<EcProcCall> calls;
    // The name ends at the first parenthesis: "chk(1)" gives "chk".
    for (const QString &call : getEcList(list))
        calls.append({ call, call.section(QLatin1Char('('), 0, 0).trimmed(), call.toUtf8() });
    return split.insert(list, calls).value();
}
