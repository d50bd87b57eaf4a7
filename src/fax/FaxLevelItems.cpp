/*
 * Builds the list texts for sign-off levels and plates, and reads a level back from its text,
 * relying on the same " - " separator.
 */
#include "fax/FaxLevelItems.h"

#include "login/EdcUserPerm.h"
#include "model/Plate.h"
#include "model/Study.h"

namespace {

QString levelItem(const Study *study, int level)
{
    const QString label = study->levelLabels.value(unsigned(level));
    return label.isEmpty() ? QString::number(level) : QString::number(level) + QLatin1String(" - ") + label;
}

} // namespace

QStringList faxSignOffItems(const Study *study)
{
    QStringList items;
    const EdcUserPerm *perm = study ? study->getUserPerm() : nullptr;
    if (!perm)
        return items;
    const QList<int> levels = perm->signOffLevels();
    for (int level = 1; level <= 7; ++level)
        if (levels.contains(level))
            items.append(levelItem(study, level));
    // Level 0 is offered only when no level from 1 to 7 is.
    if (items.isEmpty() && levels.contains(0))
        items.append(levelItem(study, 0));
    return items;
}

int faxLevelOfItem(const QString &item)
{
    // "3 - Label" and a bare "3" both give 3; text without a leading number gives 0.
    return item.section(QLatin1String(" - "), 0, 0).trimmed().toInt();
}

QStringList faxPlateLookupRows(const Study *study)
{
    QStringList rows;
    if (!study)
        return rows;
    const EdcUserPerm *perm = study->getUserPerm();
    for (const Plate *p : study->getPlateListByValue(false))
        if (perm && perm->isPlateVisible(p->number))
            rows.append(QString::asprintf("%03d - ", int(p->number)) + p->description);
    // Zero padding makes text order follow plate numbers up to 999: 007 sorts before 012.
    rows.sort();
    return rows;
}
