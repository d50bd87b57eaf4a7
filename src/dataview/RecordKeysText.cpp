/*
 * Looks up a study's site, visit and plate texts for display, and gives 0, a number with the
 * caller's text, or an empty string when nothing is found.
 */
#include "dataview/RecordKeysText.h"

#include "model/Plate.h"
#include "model/Study.h"
#include "model/VisitMap.h"

namespace RecordKeysText {

unsigned int siteOf(const Study *study, unsigned long long patient)
{
    return study ? study->centers.FindCenter(patient) : 0;
}

QString visitLabel(const Study *study, int visit, const QString &none)
{
    QString label;
    if (study) {
        if (const VisitRecord *entry = study->visitMap.getVisitRecord(visit))
            label = entry->getLabel(visit);
    }
    // Visit 12 without a label, with "(none)" passed in, reads "12 (none)".
    if (label.isEmpty())
        return QString::number(visit) + QLatin1Char(' ') + none;
    return label.toHtmlEscaped();
}

QString plateDescription(const Study *study, int plate)
{
    Plate *p = study ? study->getPlate(unsigned(plate)) : nullptr;
    return p ? p->description.toHtmlEscaped() : QString();
}

} // namespace RecordKeysText
