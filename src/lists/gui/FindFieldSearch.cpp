// The working half of the field search: the record, value, query and reason
// tests, the walk over the table for Find, the filter, and the task set.

#include "lists/gui/FindField.h"

#include "entry/FieldData.h"
#include "expr/ExprEval.h"
#include "lists/ListData.h"
#include "lists/gui/FindFieldShared.h"
#include "lists/gui/SearchShared.h"
#include "lists/gui/common/VXtableView.h"
#include "login/EdcUserPerm.h"
#include "model/Field.h"
#include "model/QcRecord.h"
#include "model/Record.h"
#include "model/RsnRecord.h"
#include "status/select/ListSelect.h"
#include "tasks/EdcTask.h"
#include "util/Beep.h"
#include "widgets/MesgForm.h"

#include <QApplication>
#include <QCursor>
#include <QGuiApplication>

using namespace fieldsearch;
using namespace searchshared;

// ---- tests of one record and one cell -----------------------------------------------------------------

bool FindField::searchData(Record *r)
{
    return meetsRecordCriteria(r, recAlg);
}

// The row is checked against the table before getRecord() is called, so a position outside it is
// simply no match. Unlike the record overload, this one also hands over the evaluator and the row
// number.
bool FindField::searchData(int row)
{
    return table && row >= 0 && row < table->rowCount() && rowMeets(table->getRecord(row), exprEval, row, recAlg);
}

// Blinded and masked fields are tested only for a user who may see them on
// that record: a value the screen hides must not be found by searching.
bool FindField::mayTest(Record *r, int col) const
{
    FieldData *fd = table ? table->getFieldData(col) : nullptr;
    // Without a user, a record or column data the answer is no, so both cell tests can use the
    // record and column data once this has returned true.
    if (!userPerm || !r || !fd)
        return false;
    // A column without a field definition counts as not hidden and is open to everyone; the
    // permission question below is asked for hidden fields alone, with the record's own patient,
    // visit and plate.
    if (!fd->field || fd->field->getHidden() == Field::HIDDEN_NO)
        return true;
    return userPerm->accessBlinded(
        (unsigned long long)r->getPatientID(), unsigned(r->getVisitNumber()), unsigned(r->getPlateNumber()));
}

// The ticked value tests are alternatives: the first one that holds makes the cell a hit. The text
// test compares what the table shows, while the later ones ask the field data about the record.
bool FindField::searchData(int row, int col)
{
    Record *r = table ? table->getRecord(row) : nullptr;
    if (!mayTest(r, col))
        return false;
    FieldData *fd = table->getFieldData(col);
    const Qt::CaseSensitivity cs = caseChk->isChecked() ? Qt::CaseSensitive : Qt::CaseInsensitive;
    if (valueTextMatches(searchAlg, table->text(row, col), findValue, cs))
        return true;
    // A lost record can still be found by its cell text above, but the illegal, missing and blank
    // tests are not applied to it.
    if (r->isLost(false))
        return false;
    if ((searchAlg & 0x4) && fd->isIllegalValue(r))
        return true;
    if ((searchAlg & 0x8) && fd->isMissingValue(r))
        return true;
    return (searchAlg & 0x10) && fd->isBlankRequired(r);
}

bool FindField::searchMeta(int row, int col)
{
    Record *r = table ? table->getRecord(row) : nullptr;
    if (!mayTest(r, col))
        return false;
    // The column number becomes an unsigned index, so a negative one is raised to 0 first; -1
    // would otherwise turn into a huge index.
    const unsigned index = unsigned(qMax(table->getFieldData(col)->column, 0));
    const Qt::CaseSensitivity cs = caseChk->isChecked() ? Qt::CaseSensitive : Qt::CaseInsensitive;
    // A field can carry several queries, and one that passes the set query tests is enough.
    if (searchAlg & QueryBits)
        for (const QC_record *q : r->getQcList(index))
            if (queryMatches(searchAlg, q, qcText, cs))
                return true;
    // Reached when no query matched, so with query and reason tests both set a cell is a hit if
    // either kind matches.
    if (searchAlg & ReasonBits)
        return reasonMatches(searchAlg, r->getRSN(index, true), rsnText, cs);
    return false;
}

// ---- walking the table ------------------------------------------------------------------------------

VXgridView *FindField::searchTable() const
{
    return table;
}

bool FindField::walksByCell() const
{
    // Record criteria alone walk the rows.
    return !(searchAlg == 0 && recAlg > 0);
}

// ---- Find -------------------------------------------------------------------------------------------

void FindField::doSearch()
{
    const bool cellCriteria = searchAlg > 0;
    const bool recordCriteria = recAlg > 0;
    // The state at entry is kept for endWalk(), whatever the walk does to newSearch meanwhile.
    const bool fresh = newSearch;
    int row = -1;
    int col = -1;
    bool have = currCell(&row, &col);
    if (fresh)
        rec_found = false;
    int lastRow = -1;
    bool found = false;
    while (have) {
        // Record criteria are tested once per row, not once per cell: with lastRow at -1 the first
        // position is tested, and moving from column 2 to column 3 of row 4 reuses the result held
        // in rec_found.
        if (recordCriteria && row != lastRow)
            rec_found = searchData(row);
        lastRow = row;
        if (!cellCriteria) {
            if (rec_found) {
                rec_found = false;
                found = true;
                break;
            }
        } else if (!recordCriteria || rec_found) {
            // Cells are looked at when there are no record criteria or the row met them, so the
            // two kinds of criteria must both hold.
            if (cellMatches(row, col)) {
                found = true;
                break;
            }
        }
        have = nextCell(row, col, &row, &col);
    }
    if (!found) {
        endWalk(fresh);
        return;
    }
    Record *r = table->getRecord(row);
    showHit(
        row, col, r->getField(6), r->getField(5), r->getField(4), cellCriteria ? table->columnHeader(col) : QString());
}

// ---- the scan of filter and task ----------------------------------------------------------------------

// Marks every matching record of the list for the filter or, with keys
// given, collects their keys in scan order and leaves the marks alone. False when the program could not run;
// anyCriteria tells whether some criterion or program key was in use at all.
bool FindField::scanRows(QStringList *keys, int *count, bool *anyCriteria)
{
    ListData *data = table ? table->dataSource() : nullptr;
    if (!data)
        return false;
    const bool cellCriteria = searchAlg > 0;
    const bool recordCriteria = recAlg > 0;
    const QString program = getProgName();
    bool keysInUse = false;
    if (!program.isEmpty()) {
        // The program runs before the cursor and the filter marks are touched, so a failure here
        // leaves both as they were.
        if (!data->requestByProgram(program))
            return false;
        keysInUse = data->progKeyCount() > 0;
    }
    *anyCriteria = cellCriteria || recordCriteria || !program.isEmpty();
    // A task made without criteria takes the whole list. A filter without criteria matches nothing
    // instead, and doFilter() deals with the zero count.
    const bool takeAll = keys && !*anyCriteria;
    QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    newSearch = true;
    if (!keys)
        data->resetFilter();
    *count = 0;
    const int rows = table->rowCount();
    // A program that selected nothing leaves nothing to scan.
    const int scanned = !program.isEmpty() && !keysInUse ? 0 : rows;
    for (int i = 0; i < scanned; ++i) {
        // Searching upwards also turns the order of the collected keys round: with 10 rows, i = 0
        // reads row 9 and i = 9 reads row 0.
        const int row = isUp() ? rows - 1 - i : i;
        Record *r = table->getRecord(row);
        if (!r)
            continue;
        // A record outside the program's keys is skipped before its mark is written, so it keeps
        // what resetFilter() left there.
        if (keysInUse && !data->findProgKey(r->getPatientID(), int(r->getVisitNumber()), int(r->getPlateNumber())))
            continue;
        bool match = takeAll;
        if (!takeAll) {
            // The expression needs a row number, which the record overload of searchData() does
            // not have, so it is tested here, and last. Without record criteria, being among the
            // program's keys is a match in itself.
            match = recordCriteria ? searchData(r) && (!(recAlg & 0x080) || exprEval->isMatch(row)) : keysInUse;
            if (cellCriteria && (match || !recordCriteria)) {
                bool listed = false;
                bool cell = false;
                const int cols = table->columnCount();
                for (int k = 0; k < cols && !cell; ++k) {
                    const int c = isUp() ? cols - 1 - k : k;
                    if (!isColumnVisible(c) || !isFldInList(c))
                        continue;
                    listed = true;
                    cell = ((searchAlg & ValueBits) && searchData(row, c))
                        || ((searchAlg & (QueryBits | ReasonBits)) && searchMeta(row, c));
                }
                // The cells decide when at least one visible, listed column was there to test;
                // otherwise the result of the record criteria or program stands.
                if (listed)
                    match = cell;
            }
        }
        if (!keys)
            r->inFilter = match;
        if (match) {
            countMatch(r, keys, count);
        }
    }
    // The loop has no return in it, so the wait cursor set above is taken off again on the way
    // out. An early return added there would have to restore it too.
    QGuiApplication::restoreOverrideCursor();
    return true;
}

void FindField::noMatch(bool revert)
{
    // The filter passes revert because its scan has rewritten the marks; the task scan leaves them
    // alone and passes false.
    ListData *data = table ? table->dataSource() : nullptr;
    if (revert && data)
        data->revertFilter();
    findBtn->setEnabled(false);
    mesgLbl->setText(tr("No records match the search criteria."));
    if (!viewApplying) {
        systemBeep();
        return;
    }
    emit ViewCancelled();
    showViewCancelled(tr("Ostrella - Select By View"),
        tr("No records match the criteria of this view:<br><b>%1</b><br><br>View cancelled - show all fields "
           "and all records.")
            .arg(viewName.toHtmlEscaped()));
}

bool FindField::doFilter()
{
    int count = 0;
    bool anyCriteria = false;
    if (!scanRows(nullptr, &count, &anyCriteria))
        return false;
    ListData *data = table->dataSource();
    if (count == 0) {
        // A view without criteria keeps the listing as it is.
        if (viewApplying && !anyCriteria) {
            data->revertFilter();
            findBtn->setEnabled(false);
            mesgLbl->setText(tr("No records match the search criteria."));
            return true;
        }
        noMatch(true);
        return false;
    }
    // A filter from the search window is confirmed first, and a refusal puts the earlier marks
    // back. A view applies without asking.
    if (!viewApplying) {
        if (!confirmFilter(count)) {
            data->revertFilter();
            return false;
        }
    }
    emit ApplyFilter();
    accept();
    return true;
}

bool FindField::doTask(bool add)
{
    QStringList keys;
    int count = 0;
    bool anyCriteria = false;
    if (!scanRows(&keys, &count, &anyCriteria))
        return false;
    ListData *data = table->dataSource();
    if (keys.isEmpty()) {
        noMatch(false);
        return false;
    }
    if (!edcTask)
        return false;
    // Counted before the records go in, to tell later whether a merge added anything.
    const int before = edcTask->taskCount();
    const TaskMode viewMode { viewWorkMode, viewSignOffLevel, viewDoEc };
    bool newSet = false;
    if (!beginTaskSet(
            edcTask, listSelect, "FindField", int(keys.size()), add, viewApplying ? &viewMode : nullptr, &newSet))
        return true;
    taskKeys = keys;
    QString lastPlate;
    for (const QString &key : std::as_const(keys)) {
        // A key holds patient, visit and plate in that order: "1001|2|7" adds patient 1001, visit
        // 2, plate 7.
        const QStringList k = key.split(QLatin1Char('|'));
        edcTask->addTaskRecord(k.at(0).toLongLong(), k.at(1).toInt(), k.at(2).toInt(), false, false);
        lastPlate = k.at(2);
    }
    const int after = edcTask->taskCount();
    const bool fresh = viewApplying || newSet;
    // A merge whose records were already in the set, say 5 tasks before and 5 after, adds no
    // description and sends no TaskCreated.
    if (!fresh && after == before)
        return true;
    QString spec = taskSpecHeading(edcTask, fresh, viewApplying, viewName, valueSpec);
    // Without record criteria there is no text to describe the records, so the plate of the last
    // key added is named instead.
    if (!recordSpec.isEmpty())
        spec += (data->getPlateNumber() == 999 ? tr("   lost records:\n") : tr("   data records:\n")) + recordSpec;
    else
        spec += tr("   plate=") + lastPlate + QLatin1Char('\n');
    edcTask->addListSpec(spec);
    mesgLbl->setText(fresh ? tr("New task set created with %1 records").arg(after)
                           : tr("Merged to task set, now task set contains %1 records").arg(after));
    addTaskBtn->setEnabled(true);
    emit TaskCreated(viewApplying);
    return true;
}
