// The query and reason search at work: the record tests, find next, the
// filter, the task set, and the per-field query counts.

#include "lists/gui/FindMeta.h"

#include "expr/ExprEval.h"
#include "lists/ListData.h"
#include "lists/QcCount.h"
#include "lists/gui/SearchShared.h"
#include "lists/gui/common/VXtableView.h"
#include "model/CenterList.h"
#include "model/Field.h"
#include "model/Plate.h"
#include "model/QcRecord.h"
#include "model/RsnRecord.h"
#include "model/Study.h"
#include "model/VXdateTime.h"
#include "status/select/ListSelect.h"
#include "tasks/EdcTask.h"
#include "util/Beep.h"
#include "widgets/MesgForm.h"

#include <QApplication>
#include <QCursor>

using namespace searchshared;

namespace {

// Restores the cursor on every way out of a scan.
struct WaitCursor
{
    // Qt keeps override cursors on a stack, so each set needs exactly one restore. A copy of this
    // object would restore twice, which is why copying is deleted.
    WaitCursor() { QApplication::setOverrideCursor(QCursor(Qt::WaitCursor)); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor &) = delete;
    WaitCursor &operator=(const WaitCursor &) = delete;
};

// A stamp is words parted by single blanks, user first and date second: from "user1 24/03/05
// 10:15:00" word 0 is "user1" and word 1 is "24/03/05". A missing word gives an empty string,
// which dateIn() and userIn() treat as no match.
QString stampWord(const QString &stamp, int word)
{
    return stamp.split(QLatin1Char(' ')).value(word);
}

} // namespace

// ---- per-field query counts ------------------------------------------------------------------------

void FindMeta::clearQcCount()
{
    if (qcCount)
        qcCount->clear();
}

// Counts the queries per subject, visit, plate and field over the whole listing, hidden rows
// included. searchQc() looks a record up in these counts when bit 0x800000 is set, so they have to
// be rebuilt when the listing changes. Records of status 7 are left out, as in the searches.
void FindMeta::buildQcCount()
{
    if (metaType != META_QUERY || !qcCount)
        return;
    qcCount->clear();
    const int rows = table ? table->rowCount() : 0;
    for (int r = 0; r < rows; ++r) {
        const QC_record *q = table->getQcRecord(r);
        if (!q || q->status == 7)
            continue;
        qcCount->addQc(q->pid, int(q->visit), int(q->plate), q->field);
    }
    // Comes once, after the last addQc(), and so before any lookup.
    qcCount->finalize();
}

// ---- record tests ---------------------------------------------------------------------------------

bool FindMeta::textHas(const QString &text, const QString &part) const
{
    return text.contains(part, caseChk->isChecked() ? Qt::CaseSensitive : Qt::CaseInsensitive);
}

// Tests the date word of a stamp against day-number ranges. A stamp without a date never matches.
bool FindMeta::dateIn(const QString &stamp, const Q_UINT64RangeList &list) const
{
    const QString date = stampWord(stamp, 1);
    if (date.isEmpty())
        return false;
    VXdateTime dt;
    const int start = study ? study->getStartYear() : 0;
    dt.setStartYear(start);
    const int day = dt.toVXjulian(date, QStringLiteral("YY/MM/DD"), start, 0);
    // The sign is tested before the cast: -1 as quint64 would be 18446744073709551615, which a
    // range with no upper end could take in.
    return day >= 0 && list.isInRange(quint64(day));
}

// The whole user name has to be equal to one in the list: "ann" does not find "joanne".
bool FindMeta::userIn(const QString &stamp, const QStringList &names) const
{
    const QString user = stampWord(stamp, 0);
    if (user.isEmpty())
        return false;
    const Qt::CaseSensitivity cs = caseChk->isChecked() ? Qt::CaseSensitive : Qt::CaseInsensitive;
    for (const QString &name : names)
        if (user.compare(name, cs) == 0)
            return true;
    return false;
}

// Holds the tests that queries and reasons share, so both record types need the same member names.
// Each bit of searchAlg switches on one criterion; a clear bit skips its test, and all tests
// switched on must pass. With no bits set each record passes.
template <class Meta> bool FindMeta::meetsPlaceAndStamps(const Meta *m) const
{
    const int alg = searchAlg;
    // Bits 0x1 and 0x2 read the same list: the first compares the center that the subject belongs
    // to, the second the subject number itself. Without a study no center can be found, so the
    // center test fails.
    if ((alg & 0x1) && !(study && sidPidList.isInRange(study->centers.FindCenter(quint64(m->pid)))))
        return false;
    if ((alg & 0x2) && !sidPidList.isInRange(quint64(m->pid)))
        return false;
    if ((alg & 0x4) && !vstList.isInRange(m->visit))
        return false;
    if ((alg & 0x8) && !pltList.isInRange(m->plate))
        return false;
    // Record field numbers run two above those in the list: field 5 is looked up as 3. Numbers
    // below 2 are refused first, because 1 - 2 cast to unsigned would be 4294967295.
    if ((alg & 0x10) && !(m->field >= 2 && fldList.isInRange(unsigned(m->field - 2))))
        return false;
    if ((alg & 0x20) && !(m->level >= 0 && lvlList.isInRange(unsigned(m->level))))
        return false;
    if ((alg & 0x40) && !dateIn(m->created, crtList))
        return false;
    if ((alg & 0x80) && !userIn(m->created, crtByList))
        return false;
    if ((alg & 0x100) && !dateIn(m->modified, mdfList))
        return false;
    if ((alg & 0x200) && !userIn(m->modified, mdfByList))
        return false;
    return true;
}

// Tests the record alone. The expression bit 0x400000 is left to the callers, since an expression
// is evaluated by table row and a record does not know its row.
bool FindMeta::searchQc(QC_record *q)
{
    if (!q)
        return false;
    const int alg = searchAlg;
    // Passes only records whose place is in the counts made by buildQcCount(). Without a count
    // object the bit has no effect.
    if ((alg & 0x800000) && qcCount && !qcCount->findQc(q->pid, int(q->visit), int(q->plate), q->field))
        return false;
    if (!meetsPlaceAndStamps(q))
        return false;
    if ((alg & 0x400) && !dateIn(q->resolved, resList))
        return false;
    if ((alg & 0x800) && !userIn(q->resolved, resByList))
        return false;
    if ((alg & 0x1000) && !(q->status >= 0 && staList.isInRange(unsigned(q->status))))
        return false;
    // Usage is brought down to two values: 1 stays 1 and anything else is looked up as 2.
    if ((alg & 0x2000) && !useList.isInRange(q->usage == 1 ? 1u : 2u))
        return false;
    if ((alg & 0x4000) && !(q->type >= 0 && typeList.isInRange(unsigned(q->type))))
        return false;
    if ((alg & 0x8000) && !(q->getProblemID() >= 0 && probList.isInRange(unsigned(q->getProblemID()))))
        return false;
    return true;
}

// The counterpart of searchQc() for reasons. Here status goes through getStatusCode(), while the
// row version and the filter test the raw status member.
bool FindMeta::searchRsn(RSN_record *r)
{
    if (!r)
        return false;
    const int alg = searchAlg;
    if ((alg & 0x1000) && !staList.isInRange(unsigned(r->getStatusCode())))
        return false;
    if (!meetsPlaceAndStamps(r))
        return false;
    // Code and text are read from the edit boxes at the time of the test, not from a parsed list.
    // A record whose own code or text is empty fails even if the box is empty too.
    if ((alg & 0x100000) && (r->code.isEmpty() || !textHas(r->code, rcodeVal->text().trimmed())))
        return false;
    if ((alg & 0x200000) && (r->text.isEmpty() || !textHas(r->text, rtextVal->text().trimmed())))
        return false;
    return true;
}

// Used by find next, where rows come straight from the table: it adds the checks for a missing
// record and for status 7, and evaluates the expression last, only for rows that passed everything
// else.
bool FindMeta::searchQc(int row)
{
    QC_record *q = table ? table->getQcRecord(row) : nullptr;
    if (!q || q->status == 7 || !searchQc(q))
        return false;
    return !(searchAlg & 0x400000) || exprEval->isMatch(row);
}

// Same order as for queries; here status 4 is the one passed over.
bool FindMeta::searchRsn(int row)
{
    RSN_record *r = table ? table->getRsnRecord(row) : nullptr;
    if (!r || r->status == 4 || !searchRsn(r))
        return false;
    return !(searchAlg & 0x400000) || exprEval->isMatch(row);
}

// ---- find next -------------------------------------------------------------------------------------

bool FindMeta::isUp() const
{
    return upChk->isChecked();
}

// Looks for the next shown row in the search direction, beginning one past the given row. At the
// end of the table it returns false and leaves *next unchanged.
bool FindMeta::nextRow(int row, int *next)
{
    if (!table)
        return false;
    const int step = isUp() ? -1 : 1;
    for (int r = row + step; r >= 0 && r < table->rowCount(); r += step) {
        if (!table->isRowHidden(r)) {
            *next = r;
            return true;
        }
    }
    return false;
}

// Chooses where a search begins. A new search starts at the first shown row, or at the last one
// when searching up. A continued one starts beside the current row, so the hit just shown is not
// found again: from row 7 it begins at 8, or at 6 when up.
bool FindMeta::currRow(int *row)
{
    if (!table)
        return false;
    if (!newSearch)
        return nextRow(table->currentRow(), row);
    const int step = isUp() ? -1 : 1;
    for (int r = isUp() ? table->rowCount() - 1 : 0; r >= 0 && r < table->rowCount(); r += step) {
        if (!table->isRowHidden(r)) {
            *row = r;
            return true;
        }
    }
    return false;
}

QString FindMeta::noMatchText() const
{
    return metaType == META_QUERY ? tr("No queries match the search criteria.")
                                  : tr("No reasons match the search criteria.");
}

// One press of the find button. newSearch carries the state between presses: true starts from the
// end of the table that suits the direction, false goes on from the current row. The button text
// is changed to tell the user which of the two comes next.
void FindMeta::doSearch()
{
    int row = -1;
    bool found = false;
    if (currRow(&row)) {
        for (;;) {
            if (metaType == META_QUERY ? searchQc(row) : searchRsn(row)) {
                found = true;
                break;
            }
            int next = -1;
            if (!nextRow(row, &next))
                break;
            row = next;
        }
    }
    if (!found) {
        // A new search has covered all shown rows, so there is no match at all and the button is
        // disabled. A continued search has only run out of rows, so newSearch is raised and the
        // next press starts over.
        if (newSearch) {
            findBtn->setEnabled(false);
            findBtn->setText(tr("&Find"));
            mesgLbl->setText(noMatchText());
            newSearch = false;
        } else {
            findBtn->setText(tr("&OK"));
            mesgLbl->setText(tr("Finished searching. OK to search from the beginning?"));
            newSearch = true;
        }
        systemBeep();
        return;
    }

    long long pid = 0;
    unsigned visit = 0;
    unsigned plate = 0;
    int field = 0;
    if (metaType == META_QUERY) {
        const QC_record *q = table->getQcRecord(row);
        pid = q->pid;
        visit = q->visit;
        plate = q->plate;
        field = q->field;
    } else {
        const RSN_record *r = table->getRsnRecord(row);
        pid = r->pid;
        visit = r->visit;
        plate = r->plate;
        field = r->field;
    }
    QString message = (metaType == META_QUERY ? tr("Found query [%1,%2,%3]") : tr("Found reason [%1,%2,%3]"))
                          .arg(pid)
                          .arg(visit)
                          .arg(plate);
    // The field is named from the plate definition when there is one. Otherwise, for field numbers
    // up to 5, the listing's column header is used with the plate as three digits: plate 12 adds
    // "012".
    Plate *p = study ? study->getPlate(plate) : nullptr;
    Field *f = p && field >= 0 ? p->getField(unsigned(field)) : nullptr;
    if (f) {
        message = tr("%1 at field: %2").arg(message, f->getDecodedName());
    } else if (field <= 5 && table->dataSource()) {
        ListData *list = table->dataSource();
        const QString header = list->getHeader(list->getFieldColumn(field), false, false);
        if (!header.isEmpty())
            message = tr("%1 at field: %2").arg(message, header + QString::asprintf("%03u", plate));
    }
    mesgLbl->setText(message);
    findBtn->setText(tr("&Find Next"));
    // The row becomes current in the column that was; before any cell
    // was current, in the first shown column.
    int column = table->currentColumn();
    if (column < 0)
        column = table->firstVisibleColumn();
    // Auto scroll is off while the current cell moves, so that doScrollTo() alone does the
    // scrolling. It goes to the row that is current after the change, not blindly to the row asked
    // for.
    table->setAutoScroll(false);
    table->slotAboutToChange(row, column);
    table->setAutoScroll(true);
    table->doScrollTo(table->currentRow());
    newSearch = false;
}

// ---- filter and task ---------------------------------------------------------------------------------

bool FindMeta::rowMatches(int row, bool progKeys, bool noCriteria)
{
    if (noCriteria)
        return true;
    ListData *list = table->dataSource();
    bool result = false;
    const int alg = searchAlg;
    if (metaType == META_QUERY) {
        QC_record *q = table->getQcRecord(row);
        if (progKeys) {
            // With program keys the row's subject, visit and plate must be among them first. The
            // record tests follow only if some bit other than the expression bit is set: with
            // searchAlg at 0x400000 the key and the expression decide alone.
            result = list->findProgKey(q->pid, int(q->visit), int(q->plate));
            if (result && alg != 0 && alg != 0x400000)
                result = searchQc(q);
        } else {
            result = searchQc(q);
        }
    } else {
        RSN_record *r = table->getRsnRecord(row);
        if (progKeys) {
            result = list->findProgKey(r->pid, int(r->visit), int(r->plate));
            if (result && alg != 0 && alg != 0x400000)
                result = searchRsn(r);
        } else {
            result = searchRsn(r);
        }
    }
    // The record versions of searchQc() and searchRsn() do not evaluate the expression, so it is
    // done here, once and last.
    if (result && (alg & 0x400000))
        result = exprEval->isMatch(row);
    return result;
}

// Run when a view finds nothing. The signal goes out before the message, so its directly connected
// receivers have acted by the time the user reads it.
void FindMeta::viewCancelledMessage()
{
    emit ViewCancelled();
    const QString text = metaType == META_QUERY
        ? tr("No queries match the criteria of this view:<br><b>%1</b><br><br>View cancelled - show all fields and "
             "all queries.")
        : tr("No reasons match the criteria of this view:<br><b>%1</b><br><br>View cancelled - show all fields and "
             "all reasons.");
    showViewCancelled(tr("Ostrella - Select By View"), text.arg(viewName.toHtmlEscaped()));
}

void FindMeta::noMatchMessage()
{
    findBtn->setEnabled(false);
    mesgLbl->setText(noMatchText());
}

// Marks each record through its inFilter flag and then has the marks applied by emitting
// ApplyFilter. Every exit after resetFilter() that does not emit it calls revertFilter(). While a
// view is being applied, the user is not asked to confirm.
bool FindMeta::doFilter()
{
    ListData *list = table ? table->dataSource() : nullptr;
    if (!list)
        return false;
    const QString program = getProgName();
    bool progKeys = false;
    if (!program.isEmpty()) {
        // Done before resetFilter(), so a failed program request leaves the present filter as it
        // was.
        if (!list->requestByProgram(program))
            return false;
        progKeys = list->progKeyCount() > 0;
    }
    const int alg = searchAlg;
    int count = 0;
    {
        // The block ends before any message box opens, so the user gets the normal cursor back to
        // answer it.
        WaitCursor wait;
        newSearch = true;
        list->resetFilter();
        // A program that returned no keys matches nothing: the scan is skipped and count stays 0.
        if (program.isEmpty() || progKeys) {
            const int rows = table->rowCount();
            for (int i = 0; i < rows; ++i) {
                // Searching up walks the rows backwards: with 5 rows, i = 0 is row 4.
                const int row = isUp() ? rows - 1 - i : i;
                bool *mark = nullptr;
                if (metaType == META_QUERY) {
                    QC_record *q = table->getQcRecord(row);
                    if (!q || q->status == 7)
                        continue;
                    mark = &q->inFilter;
                } else {
                    RSN_record *r = table->getRsnRecord(row);
                    if (!r || r->status == 4)
                        continue;
                    mark = &r->inFilter;
                }
                *mark = rowMatches(row, progKeys, false);
                if (*mark)
                    ++count;
            }
        }
    }
    if (count == 0) {
        list->revertFilter();
        noMatchMessage();
        if (viewApplying) {
            // For a view without criteria bits or program keys an empty result still counts as
            // success, so ViewCancelled is not emitted. The filter has already been reverted by
            // then.
            if (alg == 0 && !progKeys)
                return true;
            viewCancelledMessage();
            return false;
        }
        systemBeep();
        return false;
    }
    if (viewApplying) {
        emit ApplyFilter();
        accept();
        return true;
    }
    if (!askApplyFilter(dlgParent, "FindMeta", windowTitle(),
            (metaType == META_QUERY ? tr("<b>%1</b> queries found.") : tr("<b>%1</b> reasons found.")).arg(count))) {
        list->revertFilter();
        return false;
    }
    emit ApplyFilter();
    accept();
    return true;
}

// Collects the pages of the matching records and puts them in the task set. The result false means
// a failed program request, no match, or no listing or task object; true does not prove that tasks
// were added, as two of the exits below show.
bool FindMeta::doTask(bool add)
{
    ListData *list = table ? table->dataSource() : nullptr;
    if (!list || !edcTask)
        return false;
    bool noCriteria = searchAlg == 0;
    const QString program = getProgName();
    bool progKeys = false;
    if (!program.isEmpty()) {
        if (!list->requestByProgram(program))
            return false;
        progKeys = list->progKeyCount() > 0;
        // A program is itself a criterion. Left true, noCriteria would make rowMatches() take
        // every row and ignore the keys.
        noCriteria = false;
    }
    QStringList keys;
    {
        WaitCursor wait;
        newSearch = true;
        if (program.isEmpty() || progKeys) {
            const int rows = table->rowCount();
            for (int i = 0; i < rows; ++i) {
                const int row = isUp() ? rows - 1 - i : i;
                long long pid = 0;
                unsigned visit = 0;
                unsigned plate = 0;
                if (metaType == META_QUERY) {
                    const QC_record *q = table->getQcRecord(row);
                    if (!q)
                        continue;
                    pid = q->pid;
                    visit = q->visit;
                    plate = q->plate;
                } else {
                    const RSN_record *r = table->getRsnRecord(row);
                    if (!r)
                        continue;
                    pid = r->pid;
                    visit = r->visit;
                    plate = r->plate;
                }
                // Rows on plate 501 never become tasks, even when there are no criteria.
                if (plate == 501)
                    continue;
                if (!rowMatches(row, progKeys, noCriteria))
                    continue;
                // Tasks are made per page, not per record: two queries on subject 1001, visit 1,
                // plate 5 both give "1001|1|5" and only one is kept. The list keeps the order of
                // the scan, so searching up adds the tasks from the bottom of the listing.
                const QString key = QStringLiteral("%1|%2|%3").arg(pid).arg(visit).arg(plate);
                if (!keys.contains(key))
                    keys.append(key);
            }
        }
    }
    if (keys.isEmpty()) {
        noMatchMessage();
        systemBeep();
        if (viewApplying)
            viewCancelledMessage();
        return false;
    }
    const int before = edcTask->taskCount();
    const TaskMode viewMode { viewWorkMode, viewSignOffLevel, viewDoEc };
    bool newSet = false;
    // The work mode is passed only for a view; filterByView() has set its three members before
    // calling. If no set is begun, nothing is added and doTask() still returns true.
    if (!beginTaskSet(
            edcTask, listSelect, "FindMeta", int(keys.size()), add, viewApplying ? &viewMode : nullptr, &newSet))
        return true;
    for (const QString &key : std::as_const(keys)) {
        const QStringList k = key.split(QLatin1Char('|'));
        edcTask->addTaskRecord(k.at(0).toLongLong(), k.at(1).toInt(), k.at(2).toInt(), false, false);
    }
    const int after = edcTask->taskCount();
    // A merge that left the count the same, say 40 before and 40 after, added nothing, so no
    // specification line is written and TaskCreated is not emitted.
    if (!newSet && after == before)
        return true;
    QString spec;
    if (newSet && viewApplying) {
        spec = tr("  by view: ") + viewName;
        // Only the part before the first " - " becomes the set's view name: "Open queries - all
        // sites" gives "Open queries". A merge leaves the name of the set alone.
        edcTask->setTaskViewName(viewName.section(QStringLiteral(" - "), 0, 0));
    } else if (newSet) {
        spec = metaType == META_QUERY ? tr("  by qc list:") : tr("  by reason list:");
        edcTask->setTaskViewName(QString());
    } else {
        spec = metaType == META_QUERY ? tr(" +by qc list:") : tr(" +by reason list:");
    }
    // The plus binds tighter than the conditional, so taskSpec is added only when there are
    // criteria; otherwise the line just ends in "all".
    spec += noCriteria ? QStringLiteral(" all\n") : QStringLiteral("\n") + taskSpec;
    edcTask->addListSpec(spec);
    mesgLbl->setText(newSet ? tr("New task set created with %1 records").arg(after)
                            : tr("Merged to task set, now task set contains %1 records").arg(after));
    addTaskBtn->setEnabled(true);
    emit TaskCreated(viewApplying);
    return true;
}
