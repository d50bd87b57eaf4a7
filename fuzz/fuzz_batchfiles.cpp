// The batch runner's readers of server file lists and the check names a
// vxtrigger request carries. No crash, no hang and no sanitizer report on
// any bytes; every name read is one the reply or request really named.

#include "FuzzCheck.h"

#include "batch/BatchTrigger.h"
#include "batch/DEdavor.h"
#include "model/Study.h"

#include <QByteArray>
#include <QString>

#include <cstdlib>

using ostfuzz::check;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const QString text = QString::fromUtf8(bytes);

    // Log names: the third field of an "L|" line, never holding a "|".
    const QStringList logs = DEdavor::serverLogNames(bytes);
    check(logs.size() <= text.count(QLatin1String("L|")));
    for (const QString &n : logs)
        check(!n.contains(QLatin1Char('|')) && !n.contains(QLatin1Char('\n')));

    // Retrieval-file names: the first field of a line, never empty.
    for (const QString &n : DEdavor::serverDrfNames(bytes))
        check(!n.isEmpty() && !n.contains(QLatin1Char('|')) && text.contains(n));

    // Check names: pieces without blanks or commas, or every check.
    const TriggerData t(1001, 1, 2, 1, 1, text, 0);
    check(!(t.allChecks && !t.ecNames.isEmpty()));
    for (const QString &n : t.ecNames)
        check(!n.isEmpty() && !n.contains(QLatin1Char(' ')) && !n.contains(QLatin1Char(',')));
    return 0;
}
