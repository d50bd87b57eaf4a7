/*
 * Builds the text rows of the task dialogs' lookups from a study's sites, plates, levels and one
 * plate's fields. Each row starts with a number followed by " - " and a text, and the functions
 * keep no state between calls. plateData() can supply the list that fields() reads; the other
 * functions need just the study.
 */
#include "tasks/gui/TaskLookupRows.h"

#include "entry/FieldData.h"
#include "lists/ListData.h"
#include "lists/ListDataMap.h"
#include "login/BlindedFields.h"
#include "login/EdcUserPerm.h"
#include "model/CenterList.h"
#include "model/Field.h"
#include "model/Plate.h"
#include "model/Study.h"

namespace TaskLookupRows {

ListData *plateData(ListDataMap *map, int plate)
{
    ListData *list = map->getListData(plate);
    if (!list) {
        map->addListData(new ListData(plate));
        // Looked up again after the add, so the caller gets the list the map itself now answers
        // with.
        list = map->getListData(plate);
    }
    return list;
}

QStringList sites(const Study *study, const QString &monitor)
{
    QStringList rows;
    for (const Center *c : study->centers.getCenterList()) {
        QString row = QString::number(c->getNumber()) + QStringLiteral(" - ") + c->getName();
        if (c->isErrorMonitor())
            row += monitor;
        rows << row;
    }
    return rows;
}

QStringList plates(const Study *study)
{
    const EdcUserPerm *perm = study->getUserPerm();
    QStringList rows;
    for (const Plate *p : study->plates) {
        // Without a permission object no plate is listed at all.
        if (p->getNumber() == 501 || !perm || !perm->isPlateVisible(p->getNumber()))
            continue;
        rows << QString::asprintf("%03u - ", p->getNumber()) + p->description;
    }
    // A text sort gives numeric order because numbers are padded to three digits: "007 - " comes
    // before "012 - ".
    rows.sort();
    return rows;
}

QStringList fields(const ListData *list, bool blinded, int first, int tail)
{
    // Names and fields both in the record's order: the listing's display
    // order would pair a field with another's header.
    const QList<FieldData *> columns = list->getAllFieldData();
    const QStringList headers = list->getAllGenericHeaders(false);
    QStringList rows;
    // With 10 columns, first 2 and tail 3, indexes 2 to 6 are visited.
    for (int i = first; i < columns.size() - tail; ++i) {
        const FieldData *fd = columns.at(i);
        if (!fd)
            continue;
        // Masked values are as secret as hidden ones: a criterion on one
        // would tell them.
        if (fieldHiddenFrom(fd->field, blinded))
            continue;
        QString text = headers.value(i);
        const QString desc = fd->field ? fd->field->getDesc() : fd->description;
        if (!desc.isEmpty())
            text += QStringLiteral("\t\t (") + desc + QLatin1Char(')');
        // The text goes in last, so a "%1" inside a header or description stays as written.
        // Columns count from 0 but are shown from 1.
        rows << QStringLiteral("%1 - %2").arg(fd->column + 1).arg(text);
    }
    return rows;
}

QStringList levels(const Study *study)
{
    QStringList rows;
    for (int level = 0; level <= 7; ++level)
        rows << QString::number(level) + QStringLiteral(" - ") + study->levelLabels.value(unsigned(level));
    return rows;
}

} // namespace TaskLookupRows
