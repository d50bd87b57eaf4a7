/*
 * Keeps one set of tables per study in a process-wide hash keyed by the study's address. The
 * lookups answer no, or turn to the study's own data, when nothing was handed over.
 */
#include "entry/StudyTables.h"

#include "model/MissingMap.h"
#include "model/Study.h"
#include "model/VXdateTime.h"

#include <QHash>

namespace {

QHash<const Study *, StudyTables> &registry()
{
    static QHash<const Study *, StudyTables> tables;
    return tables;
}

} // namespace

void setStudyTables(Study *study, const StudyTables &tables)
{
    if (!study)
        return;
    const bool known = registry().contains(study);
    registry().insert(study, tables);
    // Connected on the first hand-over only, so replacing the tables later does not add a second
    // cleanup.
    if (!known)
        QObject::connect(study, &QObject::destroyed, [study]() { registry().remove(study); });
}

const StudyTables *studyTables(const Study *study)
{
    if (!study)
        return nullptr;
    const auto it = registry().constFind(study);
    // The pointer leads into the hash; a later insert or remove can invalidate it, so it should
    // not be kept.
    return it == registry().constEnd() ? nullptr : &it.value();
}

bool isStudyMissingCode(const Study *study, const QString &text)
{
    const StudyTables *tables = studyTables(study);
    return tables && tables->missingMap && tables->missingMap->isMissingCode(text);
}

QString studyMissingLabel(const Study *study, const QString &code)
{
    const StudyTables *tables = studyTables(study);
    if (tables && tables->missingMap)
        return tables->missingMap->getLabel(code);
    return study ? study->missingMap.getLabel(code) : QString();
}

QString studyRecordTimestamp(const Study *study)
{
    const StudyTables *tables = studyTables(study);
    if (tables && tables->recordTimestamp)
        return tables->recordTimestamp();
    return study ? study->dateTime.toServerTimestamp() : VXdateTime().toServerTimestamp();
}
