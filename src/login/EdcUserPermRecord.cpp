/*
 * Answers questions about one whole record by turning it into patient, visit, plate and level and
 * putting those to the row rules of EdcUserPerm. Each question finds the governing row once, works
 * out the present level and the level to save at, and passes both to the static right tests. Those
 * row forms know nothing of the study's read-only state, so each question tests read_only itself
 * before it looks up the row.
 */
#include "login/EdcUserPerm.h"

#include "login/VXrolePerm.h"
#include "model/Field.h"
#include "model/Plate.h"
#include "model/Record.h"
#include "model/Study.h"

namespace {

// Edit mode saves a record at its own level, every other mode at the level
// the caller saves at.
int saveLevelOf(EDC_Work work, int recordLevel, int saveLevel)
{
    // With a record at level 3 and saveLevel 5, edit mode gives 3 and any other mode gives 5.
    return work == EDC_WORK_EDIT ? recordLevel : saveLevel;
}

unsigned long long patientOf(const Record *record)
{
    return static_cast<unsigned long long>(record->getPatientID());
}

// Page-level queries (problem codes 21 to 23) belong to the page, not to its
// data.
bool isPageQuery(const QC_record *q)
{
    return q->getProblemCode() >= 7;
}

// Hidden and masked fields are blinded alike.
bool isBlindedField(Plate *plate, int field)
{
    // A negative index must stop here, because the cast below would turn -1 into a huge unsigned
    // field number.
    if (field < 0)
        return false;
    const Field *f = plate->getField(unsigned(field));
    return f && f->getHidden() != Field::HIDDEN_NO;
}

} // namespace

// Both flags are cleared before the first return, so a refused record never leaves the caller with
// old values. A lost record always answers false here, even where isRecReadonly leaves it open
// through its marker.
bool EdcUserPerm::isRecEditable(Record *record, EDC_Work work, int saveLevel, bool &byUser, bool &byEc) const
{
    byUser = false;
    byEc = false;
    if (read_only || !record || record->count() == 0)
        return false;
    const VXrolePerm *row = findRolePerm(patientOf(record), record->getVisitNumber(), record->getPlateNumber());
    if (!row || record->isLost(false))
        return false;
    if (record->isNew) {
        // A new record needs the create right at level 0 or at the save level; byEc stays false.
        // With saveLevel 0 the second test would only repeat the first.
        byUser = createData(row, 0) || (saveLevel > 0 && createData(row, saveLevel));
        return byUser;
    }
    const int level = record->getLevel();
    // A pending record above level 0 is not taken back to 0: level 2 with saveLevel 0 stops here,
    // whatever the mode. isRecReadonly keeps the same rule.
    if (record->isPending() && saveLevel == 0 && level > 0)
        return false;
    const int w = saveLevelOf(work, level, saveLevel);
    byUser = modifyData(row, level, w);
    byEc = ecModifyData(row, level, w);
    return byUser || byEc;
}

bool EdcUserPerm::isRecReadonly(Record *record, EDC_Work work, int saveLevel) const
{
    if (read_only || !record || record->count() == 0)
        return true;
    const VXrolePerm *row = findRolePerm(patientOf(record), record->getVisitNumber(), record->getPlateNumber());
    if (!row)
        return true;
    if (record->isLost(false)) {
        const LOST_record *marker = record->getLOST(true);
        if (!marker)
            return true;
        // A lost record is judged by the level of its marker, and the right to modify or to delete
        // at that level is enough to open it.
        const int m = marker->level;
        const int w = saveLevelOf(work, m, saveLevel);
        if (modifyData(row, m, w))
            return false;
        return !deleteData(row, m, w);
    }
    if (record->isNew) {
        if (createData(row, 0))
            return false;
        return saveLevel > 0 ? !createData(row, saveLevel) : true;
    }
    const int level = record->getLevel();
    if (record->isPending() && saveLevel == 0 && level > 0)
        return true;
    const int w = saveLevelOf(work, level, saveLevel);
    if (modifyData(row, level, w) || deleteData(row, level, w))
        return false;
    return !ecModifyData(row, level, w);
}

bool EdcUserPerm::isRecDeletable(Record *record, EDC_Work work, int saveLevel) const
{
    if (read_only || !record || record->isLost(false) || record->count() == 0)
        return false;
    const VXrolePerm *row = findRolePerm(patientOf(record), record->getVisitNumber(), record->getPlateNumber());
    if (!row)
        return false;
    const int level = record->getLevel();
    const int w = saveLevelOf(work, level, saveLevel);
    if (!deleteData(row, level, w))
        return false;
    for (const QC_record *q : record->getQcList()) {
        // Row and levels are the same for every query, so the first one that is not page-level
        // settles the answer. Page-level queries never hold back the deletion.
        if (!isPageQuery(q) && !deleteQc(row, level, w) && !ecDeleteQc(row, level, w))
            return false;
    }
    if (!record->reasons.isEmpty())
        return deleteRsn(row, level, w) || ecDeleteRsn(row, level, w);
    return true;
}

bool EdcUserPerm::isReviewable(Record *record, EDC_Work work, int saveLevel, bool &approvable, bool &pending) const
{
    approvable = false;
    pending = false;
    if (read_only || !record || record->isNew || record->count() == 0)
        return false;
    const unsigned long long pid = patientOf(record);
    const unsigned int visit = record->getVisitNumber();
    const unsigned int plateNumber = record->getPlateNumber();
    const VXrolePerm *row = findRolePerm(pid, visit, plateNumber);
    Plate *plate = study ? study->getPlate(plateNumber) : nullptr;
    if (!row || !plate)
        return false;
    const int level = record->getLevel();
    const int w = saveLevelOf(work, level, saveLevel);
    const bool blinded = row->blindedVar();

    for (const QC_record *q : record->getQcList()) {
        if (!blinded && isBlindedField(plate, q->field))
            continue;
        if (!seesQuery(row, level, *q))
            continue;
        // The right does not depend on the single query, so the loop goes on after the first
        // approvable one only to look for a pending one. Hence pending is never true without
        // approvable.
        if (approveQc(row, level, w)) {
            approvable = true;
            if (q->isPending()) {
                pending = true;
                return true;
            }
        }
    }
    for (const RSN_record *r : record->reasons) {
        if (!blinded && isBlindedField(plate, r->field))
            continue;
        if (approveRsn(row, level, w)) {
            approvable = true;
            if (r->status == 0 || r->status == 3) {
                pending = true;
                return true;
            }
        }
    }
    return approvable;
}
