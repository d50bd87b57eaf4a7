/*
 * Gathers the heading data for one page from the study and the record, with the visit label
 * falling back to the visit number. Both labels are escaped as the last step, so the fallback text
 * is escaped too.
 */
#include "qc/QcPageKeys.h"

#include "login/BlindedFields.h"
#include "model/PlateLabel.h"
#include "model/Record.h"
#include "model/Study.h"

QcPageKeys qcPageKeys(const Study *study, const Record *record, const QString &noneText)
{
    QcPageKeys keys;
    // Without a study or a record the caller gets zero numbers and empty labels.
    if (!study || !record)
        return keys;
    keys.patient = record->getPatientID();
    keys.site = study->centers.FindCenter(static_cast<unsigned long long>(keys.patient));
    const int visit = int(record->getVisitNumber());
    const VisitRecord *v = study->visitMap.getVisitRecord(visit);
    QString label = v ? v->getLabel(visit) : QString();
    if (label.isEmpty())
        label = QString::number(visit) + QLatin1Char(' ') + noneText;
    keys.visitLabel = label.toHtmlEscaped();
    const PlateLabel plate(study->getPlate(record->getPlateNumber()));
    // Study, plate, visit and patient together decide whether the page label may show record
    // values.
    const bool showValues = pageLabelShowsValues(study, int(record->getPlateNumber()), visit, keys.patient);
    keys.pageLabel = study->pageMap.getLabel(&plate, visit, QStringLiteral("???"), record, showValues).toHtmlEscaped();
    return keys;
}
