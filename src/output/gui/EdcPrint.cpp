#include "output/gui/EdcPrint.h"

#include "model/Record.h"
#include "model/Study.h"

#include <QStringList>

namespace {
QString g_lastRequest;
QString g_lastFile;
} // namespace

EdcPrint::EdcPrint(Study *s)
    : study(s)
{ }

bool EdcPrint::printFax(int outputKind, int printFlags, const QList<Record *> &records, bool allImages)
{
    QStringList keys;
    for (const Record *r : records)
        if (r)
            keys << QStringLiteral("%1:%2:%3").arg(r->getPatientID()).arg(r->getVisitNumber()).arg(r->getPlateNumber());
    g_lastRequest = QStringLiteral("%1|%2|%3|%4")
                        .arg(outputKind)
                        .arg(printFlags)
                        .arg(allImages ? 1 : 0)
                        .arg(keys.join(QLatin1Char(',')));
    g_lastFile = outputKind != 0 ? outputFile : QString();
    return true;
}

QString EdcPrint::lastRequest()
{
    return g_lastRequest;
}

QString EdcPrint::lastFile()
{
    return g_lastFile;
}
