/*
 * Decides which queries and reasons a reader's lists show, from the permission row's rights and
 * the study's blinding. The listsQuery overloads hand on from split line to text fields to
 * numbers, and the field check is shared with listsReason.
 */
#include "ReaderLists.h"

#include "Permissions.h"
#include "StudyFolder.h"

// The numbered field is the record line's position less 2; a field that is
// no number may be any of the plate's.
bool readsFieldOf(const StudyFolder &study, unsigned plate, const PermRow &row, QStringView field)
{
    if (row.blinded)
        return true;
    bool ok = false;
    const int number = field.toInt(&ok);
    // Field "7" is asked about as position 9; an empty field fails toInt and gets the plate-wide
    // test.
    return ok ? !study.isBlindedField(plate, number + 2) : !study.showsBlindedValues(plate);
}

const PermRow *readsPage(const PermRow *row, uint level)
{
    return row && row->getLevels.contains(level) ? row : nullptr;
}

bool listsQuery(const StudyFolder &study, unsigned plate, const PermRow &row, QStringView status, QStringView use,
    QStringView field)
{
    return listsQuery(row, status.toInt(), use.toInt(), readsFieldOf(study, plate, row, field));
}

bool listsQuery(const PermRow &row, int status, int use, bool readsField)
{
    return Permissions::seesQuery(row, status, use) && readsField;
}

bool listsQuery(const StudyFolder &study, unsigned plate, const PermRow &row, const QStringList &query)
{
    // A line too short yields empty strings here, so status and use become 0.
    return listsQuery(study, plate, row, query.value(0), query.value(21), query.value(7));
}

bool listsReason(const StudyFolder &study, unsigned plate, const PermRow &row, QStringView field)
{
    return readsFieldOf(study, plate, row, field);
}
