#include "qc/codes/QcProbMap.h"

#include "model/RangeList.h"

#include <QCoreApplication>

// The problem codes sit below the study that holds them; reading a range
// text takes the model's range list, a floor above them, so this one is
// written here.
QString QcProbMap::codesToLabels(const QString &rangeText) const
{
    if (rangeText.isEmpty())
        return QString();
    Q_UINT32RangeList list;
    unsigned int pos = 0;
    if (!list.updateList(rangeText, pos))
        return QString();
    const QString undefined = QCoreApplication::translate("QCoreApplication", "QC Problem Code");
    QString out;
    for (const Q_UINT32Range *r : std::as_const(list.ranges)) {
        for (unsigned int code = r->low; code <= r->high && code < 100; ++code) {
            if (!out.isEmpty())
                out += QStringLiteral(", ");
            const int c = int(code);
            out += QStringLiteral("%1(%2)").arg(isDefined(c) ? getLabel(c) : undefined, QString::number(c));
        }
    }
    return out;
}
