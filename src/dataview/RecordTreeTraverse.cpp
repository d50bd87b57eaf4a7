// Walking the record tree: the item-level steps, task marks, the page
// steps with their end-of-list questions, and the go-to operations.

#include "dataview/RecordDialogs.h"
#include "dataview/RecordTree.h"

#include "model/QcRecord.h"
#include "model/Record.h"
#include "model/RsnRecord.h"
#include "model/Study.h"
#include "tasks/EdcTask.h"

#include <algorithm>

// ---- task tests

bool RecordTree::isTaskPlate(const QTreeWidgetItem *item) const
{
    // Depth tells the kind of item: 0 site, 1 patient, 2 visit, 3 plate. On a plate COL_TASK is a
    // 0 or 1 mark, while on the levels above it is a count of marked pages, so the depth test
    // keeps the two meanings apart.
    return item && itemDepth(item) == 3 && columnNumber(item, COL_TASK) > 0;
}

bool RecordTree::isTaskVisit(const QTreeWidgetItem *item) const
{
    return item && itemDepth(item) == 2 && columnNumber(item, COL_TASK) > 0;
}

bool RecordTree::isTaskPatient(const QTreeWidgetItem *item) const
{
    // Patients and sites are looked up in the task itself, not in the COL_TASK count, so they can
    // be recognised before any page below them is marked.
    return item && itemDepth(item) == 1 && task && task->isTaskPatient(siteKey(item->parent()), patientKey(item));
}

bool RecordTree::isTaskSite(const QTreeWidgetItem *item) const
{
    return item && itemDepth(item) == 0 && task && task->isTaskSite(siteKey(item));
}

bool RecordTree::isPlateTaskDone(const QTreeWidgetItem *item) const
{
    return isTaskPlate(item) && columnNumber(item, COL_DONE) > 0;
}

bool RecordTree::isVisitTaskDone(const QTreeWidgetItem *item) const
{
    // Done means that the two counts agree: 3 marked and 3 done is finished, 3 marked and 2 done
    // is not. This relies on markTaskPlate and countTaskDone changing the counts only on a real
    // change of state.
    return isTaskVisit(item) && columnNumber(item, COL_TASK) == columnNumber(item, COL_DONE);
}

bool RecordTree::isPatientTaskDone(const QTreeWidgetItem *item) const
{
    return isTaskPatient(item) && columnNumber(item, COL_TASK) == columnNumber(item, COL_DONE);
}

bool RecordTree::isSiteTaskDone(const QTreeWidgetItem *item) const
{
    return isTaskSite(item) && columnNumber(item, COL_TASK) == columnNumber(item, COL_DONE);
}

// ---- item-level steps

namespace {

enum Direction { Next, Prev, First, Last };

// Finds the nearest child that passes the test, or null when there is none; it does not wrap
// round. Next and Prev leave out the child at from, while First and Last ignore from. With five
// children and from 2, Next tries 3 and 4, and Prev tries 1 and 0.
template <typename Qualifies>
QTreeWidgetItem *step(const QTreeWidgetItem *parent, int from, Direction dir, Qualifies ok)
{
    if (!parent)
        return nullptr;
    const int n = parent->childCount();
    switch (dir) {
    case Next:
        for (int i = from + 1; i < n; ++i)
            if (ok(parent->child(i)))
                return parent->child(i);
        break;
    case Prev:
        for (int i = from - 1; i >= 0; --i)
            if (ok(parent->child(i)))
                return parent->child(i);
        break;
    case First:
        for (int i = 0; i < n; ++i)
            if (ok(parent->child(i)))
                return parent->child(i);
        break;
    case Last:
        for (int i = n - 1; i >= 0; --i)
            if (ok(parent->child(i)))
                return parent->child(i);
        break;
    }
    return nullptr;
}

} // namespace

// These macros expand to lambdas that capture the caller's this and its parameter, which must be
// named spec. Any spec other than TRAV_ALL asks for a task item, and hidden items never qualify.
#define QUAL_PLATE [&](QTreeWidgetItem *c) { return !isItemHidden(c) && (spec == TRAV_ALL || isTaskPlate(c)); }
// Under TRAV_ALL a collapsed visit qualifies only if it belongs to the task, so plain stepping
// passes over visits the user has not opened.
#define QUAL_VISIT                                                                                                     \
    [&](QTreeWidgetItem *c) {                                                                                          \
        return !isItemHidden(c) && (spec == TRAV_ALL ? (isItemExpanded(c) || isTaskVisit(c)) : isTaskVisit(c));        \
    }
// Used by isFirstVisit and isLastVisit, where a collapsed visit does count. With visit 1 expanded
// and visit 2 collapsed and outside the task, getNextVisit from 1 finds nothing under TRAV_ALL,
// yet isLastVisit says false.
#define QUAL_VISIT_TEST [&](QTreeWidgetItem *c) { return !isItemHidden(c) && (spec == TRAV_ALL || isTaskVisit(c)); }
#define QUAL_PATIENT [&](QTreeWidgetItem *c) { return !isItemHidden(c) && (spec == TRAV_ALL || isTaskPatient(c)); }

// The getters from here on only look: they open and select nothing, and give null for an item of
// the wrong depth as well as for no match.
RecordTreeItem *RecordTree::getFirstPlate(QTreeWidgetItem *visit, TravSpec spec) const
{
    if (!visit || itemDepth(visit) != 2)
        return nullptr;
    return static_cast<RecordTreeItem *>(step(visit, 0, First, QUAL_PLATE));
}

RecordTreeItem *RecordTree::getLastPlate(QTreeWidgetItem *visit, TravSpec spec) const
{
    if (!visit || itemDepth(visit) != 2)
        return nullptr;
    return static_cast<RecordTreeItem *>(step(visit, 0, Last, QUAL_PLATE));
}

// Stays inside the visit of the given plate. Null at the visit's end is the callers' cue to go on
// to the next visit themselves.
RecordTreeItem *RecordTree::getNextPlate(QTreeWidgetItem *plate, TravSpec spec) const
{
    if (!plate || itemDepth(plate) != 3)
        return nullptr;
    return static_cast<RecordTreeItem *>(step(plate->parent(), plate->parent()->indexOfChild(plate), Next, QUAL_PLATE));
}

RecordTreeItem *RecordTree::getPrevPlate(QTreeWidgetItem *plate, TravSpec spec) const
{
    if (!plate || itemDepth(plate) != 3)
        return nullptr;
    return static_cast<RecordTreeItem *>(step(plate->parent(), plate->parent()->indexOfChild(plate), Prev, QUAL_PLATE));
}

RecordTreeItem *RecordTree::getFirstVisit(QTreeWidgetItem *patient, TravSpec spec) const
{
    if (!patient || itemDepth(patient) != 1)
        return nullptr;
    return static_cast<RecordTreeItem *>(step(patient, 0, First, QUAL_VISIT));
}

RecordTreeItem *RecordTree::getLastVisit(QTreeWidgetItem *patient, TravSpec spec) const
{
    if (!patient || itemDepth(patient) != 1)
        return nullptr;
    return static_cast<RecordTreeItem *>(step(patient, 0, Last, QUAL_VISIT));
}

RecordTreeItem *RecordTree::getNextVisit(QTreeWidgetItem *visit, TravSpec spec) const
{
    if (!visit || itemDepth(visit) != 2)
        return nullptr;
    return static_cast<RecordTreeItem *>(step(visit->parent(), visit->parent()->indexOfChild(visit), Next, QUAL_VISIT));
}

RecordTreeItem *RecordTree::getPrevVisit(QTreeWidgetItem *visit, TravSpec spec) const
{
    if (!visit || itemDepth(visit) != 2)
        return nullptr;
    return static_cast<RecordTreeItem *>(step(visit->parent(), visit->parent()->indexOfChild(visit), Prev, QUAL_VISIT));
}

// An item of the wrong depth gives false, so false alone does not prove that an earlier visit
// exists.
bool RecordTree::isFirstVisit(QTreeWidgetItem *visit, TravSpec spec) const
{
    if (!visit || itemDepth(visit) != 2)
        return false;
    return !step(visit->parent(), visit->parent()->indexOfChild(visit), Prev, QUAL_VISIT_TEST);
}

bool RecordTree::isLastVisit(QTreeWidgetItem *visit, TravSpec spec) const
{
    if (!visit || itemDepth(visit) != 2)
        return false;
    return !step(visit->parent(), visit->parent()->indexOfChild(visit), Next, QUAL_VISIT_TEST);
}

// Searches siteItem, not a site passed in, and gives null while that site is collapsed. Code that
// changes site therefore calls openDataSite first.
RecordTreeItem *RecordTree::getFirstPatient(TravSpec spec) const
{
    if (!siteItem || !isItemExpanded(siteItem) || (spec != TRAV_ALL && !isTaskSite(siteItem)))
        return nullptr;
    return static_cast<RecordTreeItem *>(step(siteItem, 0, First, QUAL_PATIENT));
}

RecordTreeItem *RecordTree::getLastPatient(TravSpec spec) const
{
    if (!siteItem || !isItemExpanded(siteItem) || (spec != TRAV_ALL && !isTaskSite(siteItem)))
        return nullptr;
    return static_cast<RecordTreeItem *>(step(siteItem, 0, Last, QUAL_PATIENT));
}

RecordTreeItem *RecordTree::getNextPatient(QTreeWidgetItem *patient, TravSpec spec) const
{
    if (!patient || itemDepth(patient) != 1)
        return nullptr;
    return static_cast<RecordTreeItem *>(
        step(patient->parent(), patient->parent()->indexOfChild(patient), Next, QUAL_PATIENT));
}

RecordTreeItem *RecordTree::getPrevPatient(QTreeWidgetItem *patient, TravSpec spec) const
{
    if (!patient || itemDepth(patient) != 1)
        return nullptr;
    return static_cast<RecordTreeItem *>(
        step(patient->parent(), patient->parent()->indexOfChild(patient), Prev, QUAL_PATIENT));
}

// Looks among the patients of the given patient's own site, which need not be siteItem.
bool RecordTree::isFirstPatient(QTreeWidgetItem *patient, TravSpec spec) const
{
    if (!patient || itemDepth(patient) != 1)
        return false;
    return !step(patient->parent(), patient->parent()->indexOfChild(patient), Prev, QUAL_PATIENT);
}

bool RecordTree::isLastPatient(QTreeWidgetItem *patient, TravSpec spec) const
{
    if (!patient || itemDepth(patient) != 1)
        return false;
    return !step(patient->parent(), patient->parent()->indexOfChild(patient), Next, QUAL_PATIENT);
}

// The task-site getters return the site number, not the item, and -1 for none. Callers test for >=
// 0, since 0 can be a site number.
int RecordTree::getFirstTaskSite() const
{
    for (int i = 0; i < topLevelItemCount(); ++i) {
        QTreeWidgetItem *s = topLevelItem(i);
        if (!isItemHidden(s) && isTaskSite(s))
            return siteKey(s);
    }
    return -1;
}

int RecordTree::getLastTaskSite() const
{
    for (int i = topLevelItemCount() - 1; i >= 0; --i) {
        QTreeWidgetItem *s = topLevelItem(i);
        if (!isItemHidden(s) && isTaskSite(s))
            return siteKey(s);
    }
    return -1;
}

int RecordTree::getNextTaskSite(QTreeWidgetItem *site) const
{
    if (!site || itemDepth(site) != 0)
        return -1;
    // Starts behind the given site and does not wrap; isLastPlate does the wrapping itself by
    // asking for the first task site.
    for (int i = indexOfTopLevelItem(site) + 1; i < topLevelItemCount(); ++i) {
        QTreeWidgetItem *s = topLevelItem(i);
        if (!isItemHidden(s) && isTaskSite(s))
            return siteKey(s);
    }
    return -1;
}

int RecordTree::getPrevTaskSite(QTreeWidgetItem *site) const
{
    if (!site || itemDepth(site) != 0)
        return -1;
    for (int i = indexOfTopLevelItem(site) - 1; i >= 0; --i) {
        QTreeWidgetItem *s = topLevelItem(i);
        if (!isItemHidden(s) && isTaskSite(s))
            return siteKey(s);
    }
    return -1;
}

// ---- task marks

void RecordTree::markTaskPlate(QTreeWidgetItem *plate, bool mark)
{
    if (!plate || itemDepth(plate) != 3)
        return;
    const int now = columnNumber(plate, COL_TASK);
    // Nothing to do when the plate already has the wanted mark. Without this test, marking a page
    // twice would count it twice on its visit and patient.
    if (mark ? now > 0 : now <= 0)
        return;
    // Moves the count on the visit and the patient by one: marking a third page takes the visit
    // from 2 to 3. The floor of 0 keeps a count from going negative when a mark is taken away.
    for (QTreeWidgetItem *up : { plate->parent(), plate->parent()->parent() })
        setColumnNumber(up, COL_TASK, qMax(0, columnNumber(up, COL_TASK) + (mark ? 1 : -1)));
    plate->setText(COL_TASK, mark ? QStringLiteral("1") : QStringLiteral("0"));
}

void RecordTree::markTaskDone(QTreeWidgetItem *plate)
{
    if (!plate || itemDepth(plate) != 3)
        return;
    // A page counts once, however often it is marked.
    if (columnNumber(plate, COL_DONE) > 0)
        return;
    countTaskDone(plate, true);
    updatePlateIcon(plate, ICON_STATUS);
}

// Sets or clears the done mark and carries the change up to visit, patient and site. The plate's
// old state is compared first, so repeating a call changes nothing; markTaskDone adds the icon
// update to this.
void RecordTree::countTaskDone(QTreeWidgetItem *plate, bool done)
{
    if (!plate || itemDepth(plate) != 3 || (columnNumber(plate, COL_DONE) > 0) == done)
        return;
    plate->setText(COL_DONE, done ? QStringLiteral("1") : QStringLiteral("0"));
    for (QTreeWidgetItem *up : { plate->parent(), plate->parent()->parent(), plate->parent()->parent()->parent() })
        setColumnNumber(up, COL_DONE, qMax(0, columnNumber(up, COL_DONE) + (done ? 1 : -1)));
}

bool RecordTree::checkRetainPosition(QTreeWidgetItem *plate)
{
    // Reads the request flag before it is cleared below, so one request is answered once. The
    // signal goes out for a false answer too, which lets listeners drop an earlier true.
    const bool answer = checkRetainPos && (preference & 0x8000) && plate && isTaskPlate(plate);
    checkRetainPos = false;
    emit SetRetainPosition(answer);
    return answer;
}

// A positive problem selects by that code and which is ignored. Otherwise which chooses: negative
// takes any, 1 outstanding ones, 0 those with status 0, and other values status 3, 4 or 5. In that
// case problem is also an output and receives the code of the match. Entries with status 7 never
// match.
void RecordTree::gotoFirstQcField(int which, int &problem)
{
    if (!plateItem || !plateItem->getRecord())
        return;
    Record *r = plateItem->getRecord();
    int found = 0;
    // The first five and the last two fields are left out: a record with 20 fields is searched
    // from 5 to 17. The search ends as soon as found is set.
    for (int field = 5; field < r->count() - 2 && found <= 0; ++field) {
        QList<QC_record *> qcs = r->getQcList(unsigned(field));
        int live = 0;
        for (const QC_record *q : qcs)
            if (q->status != 7)
                ++live;
        // Order matters only when the code is not given and the field has several live entries.
        // They are then arranged as the study's problem map sorts their codes, so the first match
        // is the one that the map puts first.
        if (problem <= 0 && live >= 2 && study) {
            QList<int> codes;
            for (const QC_record *q : qcs)
                if (!codes.contains(q->problem))
                    codes.append(q->problem);
            const QList<int> sorted = study->qcProbMap.sortCodeList(codes);
            QList<QC_record *> ordered;
            for (int code : sorted)
                for (QC_record *q : qcs)
                    if (q->problem == code) {
                        ordered.append(q);
                        break;
                    }
            qcs = ordered;
        }
        for (const QC_record *q : qcs) {
            if (q->status == 7)
                continue;
            bool match;
            if (problem > 0)
                match = q->problem == problem;
            else if (which < 0)
                match = true;
            else if (which == 1)
                match = q->isOutstanding();
            else if (which == 0)
                match = q->status == 0;
            else
                match = q->status == 3 || q->status == 4 || q->status == 5;
            if (!match)
                continue;
            if (problem <= 0)
                problem = q->problem;
            if (q->field > 0)
                found = q->field;
            break;
        }
    }
    if (found > 0 && itemDepth(plateItem) == 3)
        emit FieldSelected(found);
}

void RecordTree::gotoFirstRsnField(int status)
{
    if (!plateItem || !plateItem->getRecord())
        return;
    Record *r = plateItem->getRecord();
    // Covers the same span of fields as gotoFirstQcField. A negative status accepts any reason
    // except those with status 4, and the first match ends the search.
    for (int field = 5; field < r->count() - 2; ++field) {
        const RSN_record *rsn = r->getRSN(unsigned(field), true);
        if (!rsn || rsn->status == 4)
            continue;
        if (status >= 0 && rsn->getStatusCode() != status)
            continue;
        if (field > 0 && itemDepth(plateItem) == 3)
            emit FieldSelected(field);
        return;
    }
}

// ---- page steps

bool RecordTree::askNextMesg(qint64 pid, const QString &title, const QString &mesg, const QString &top,
    const QString &next, bool nextEnabled, int &mode)
{
    // Shows the end-of-list question and gives false when it was not accepted; mode is written
    // only on true. The callers read mode 1 as going on to the next or previous list and 3 as
    // returning to the other end of this one.
    NextMesg dlg(study, this);
    dlg.setPatient(pid, false);
    dlg.setMesg(mesg);
    dlg.setTopButtonText(top);
    if (!next.isEmpty())
        dlg.setNextButtonText(next);
    dlg.setNextButtonEnabled(nextEnabled);
    dlg.setWindowTitle(QStringLiteral("Ostrella") + title);
    dlg.setMinimumSize(dlg.sizeHint());
    // Without this preference bit no dialog appears: setAutoAnswer stands in for the user, and the
    // result is read the same way in both cases.
    if (preference & 0x400)
        dlg.exec();
    else
        dlg.setAutoAnswer();
    if (dlg.result() != QDialog::Accepted)
        return false;
    mode = dlg.getRetMode();
    return true;
}

// Goes down from patient to visit to plate, opening each level before searching the one below, and
// gives null at the first step that fails. A null patient is accepted, so the result of
// getNextPatient or getFirstPatient can be passed in directly.
RecordTreeItem *RecordTree::openFirstPlate(QTreeWidgetItem *patient, TravSpec spec)
{
    if (!patient)
        return nullptr;
    if (!isItemExpanded(patient) && !openDataPatient(patient))
        return nullptr;
    RecordTreeItem *v = getFirstVisit(patient, spec);
    if (!v || !openDataVisit(v))
        return nullptr;
    RecordTreeItem *p = getFirstPlate(v, spec);
    return p ? openDataPlate(p) : nullptr;
}

RecordTreeItem *RecordTree::openLastPlate(QTreeWidgetItem *patient, TravSpec spec)
{
    if (!patient)
        return nullptr;
    if (!isItemExpanded(patient) && !openDataPatient(patient))
        return nullptr;
    RecordTreeItem *v = getLastVisit(patient, spec);
    if (!v || !openDataVisit(v))
        return nullptr;
    RecordTreeItem *p = getLastPlate(v, spec);
    return p ? openDataPlate(p) : nullptr;
}

// More than a test: at the end of a task list it asks the user and may open another patient or
// site before returning. True means that the end was reached and has been dealt with, even if the
// question was cancelled, so the caller must not step any further and must not rely on the plate
// it passed in still being the open one.
bool RecordTree::isLastPlate(QTreeWidgetItem *plate, TravSpec spec)
{
    if (!plate || itemDepth(plate) != 3)
        return false;
    if (getNextPlate(plate, spec))
        return false;
    QTreeWidgetItem *visit = plate->parent();
    // Plain browsing asks no question; it only reports whether another visit that is not hidden
    // follows.
    if (spec == TRAV_ALL)
        return isLastVisit(visit, TRAV_ALL);
    if (getNextVisit(visit, spec))
        return false;
    QTreeWidgetItem *patient = visit->parent();
    QTreeWidgetItem *site = patient->parent();
    const qint64 pid = patientKey(patient);
    const int siteNo = siteKey(site);
    const QString top = tr("Return to &Top\nof Task List");
    int mode = 0;
    // Other task patients follow in this site, so the question concerns this patient only; the
    // site question further down is for the last one.
    if (!isLastPatient(patient, spec)) {
        if (askNextMesg(pid, tr(" - Patient %1").arg(pid), tr("End of task list for this patient."), top, QString(),
                true, mode)) {
            if (mode == 1)
                openFirstPlate(getNextPatient(patient, spec), spec);
            else if (mode == 3)
                openFirstPlate(patient, spec);
        }
        return true;
    }
    const int nextSite = getNextTaskSite(site);
    const int firstSite = getFirstTaskSite();
    const QString title = tr(" - Site %1").arg(siteNo);
    const QString mesg = tr("End of task list for this site.");
    bool asked;
    int target = -1;
    // Offers the next task site, else the first one if it is a different site, else a disabled
    // button. With task sites 2, 5 and 9, site 5 offers 9 and site 9 offers 2; if 9 is the only
    // one, target stays -1.
    if (nextSite >= 0) {
        asked = askNextMesg(pid, title, mesg, top, tr("&Next Site (ID=%1)").arg(nextSite), true, mode);
        target = nextSite;
    } else if (firstSite >= 0 && firstSite != siteNo) {
        asked = askNextMesg(pid, title, mesg, top, tr("&GoTo Site (ID=%1)").arg(firstSite), true, mode);
        target = firstSite;
    } else {
        asked = askNextMesg(pid, title, mesg, top, tr("&Next Site"), false, mode);
    }
    if (!asked)
        return true;
    if (mode == 1 && target >= 0) {
        // The site has to be opened first, because getFirstPatient works on the open site and
        // takes no site argument.
        if (openDataSite(target))
            openFirstPlate(getFirstPatient(spec), spec);
    } else if (mode == 3) {
        if (openDataSite(siteNo))
            openFirstPlate(getFirstPatient(spec), spec);
    }
    return true;
}

// The mirror of isLastPlate for stepping back, with the same side effects and the same meaning of
// true: the question was put and any move has been made.
bool RecordTree::isFirstPlate(QTreeWidgetItem *plate, TravSpec spec)
{
    if (!plate || itemDepth(plate) != 3)
        return false;
    if (getPrevPlate(plate, spec))
        return false;
    QTreeWidgetItem *visit = plate->parent();
    // Under TRAV_ALL this is false even on the very first page. prevPlate and getPrevPlate then
    // find no earlier visit and stop by themselves.
    if (spec == TRAV_ALL || !isFirstVisit(visit, spec))
        return false;
    QTreeWidgetItem *patient = visit->parent();
    QTreeWidgetItem *site = patient->parent();
    const qint64 pid = patientKey(patient);
    const int siteNo = siteKey(site);
    const QString top = tr("Return to &Bottom\nof Task List");
    int mode = 0;
    if (!isFirstPatient(patient, spec)) {
        if (askNextMesg(pid, tr(" - Patient %1").arg(pid), tr("Beginning of task list for this patient."), top,
                tr("&Previous Patient"), true, mode)) {
            if (mode == 1)
                openLastPlate(getPrevPatient(patient, spec), spec);
            else if (mode == 3)
                openLastPlate(patient, spec);
        }
        return true;
    }
    const int prevSite = getPrevTaskSite(site);
    const int lastSite = getLastTaskSite();
    const QString title = tr(" - Site %1").arg(siteNo);
    bool asked;
    int target = -1;
    // Wraps the other way: with task sites 2, 5 and 9, site 5 offers 2 and site 2 offers 9. The
    // chosen site is entered at its last patient and last page.
    if (prevSite >= 0) {
        asked = askNextMesg(pid, title, tr("Beginning of selected list for this site."), top,
            tr("&Previous Site (ID=%1)").arg(prevSite), true, mode);
        target = prevSite;
    } else if (lastSite >= 0 && lastSite != siteNo) {
        asked = askNextMesg(pid, title, tr("Beginning of task list for this site."), top,
            tr("&GoTo Site (ID=%1)").arg(lastSite), true, mode);
        target = lastSite;
    } else {
        asked = askNextMesg(
            pid, title, tr("Beginning of task list for this site."), top, tr("&Previous Site"), false, mode);
    }
    if (!asked)
        return true;
    if (mode == 1 && target >= 0) {
        if (openDataSite(target))
            openLastPlate(getLastPatient(spec), spec);
    } else if (mode == 3) {
        if (openDataSite(siteNo))
            openLastPlate(getLastPatient(spec), spec);
    }
    return true;
}

bool RecordTree::nextPlate(TravSpec spec)
{
    if (!plateItem)
        return false;
    // False here means that this method opened no page. The question inside isLastPlate may
    // already have opened one, and a further step would skip past it.
    if (isLastPlate(plateItem, spec))
        return false;
    RecordTreeItem *p = getNextPlate(plateItem, spec);
    if (!p) {
        // At the end of a visit the step goes on in the next qualifying visit, which is opened
        // before its first plate is looked up. If it cannot be opened, the step fails.
        RecordTreeItem *v = getNextVisit(plateItem->parent(), spec);
        if (!v || !openDataVisit(v))
            return false;
        p = getFirstPlate(v, spec);
    }
    return p && openDataPlate(p);
}

bool RecordTree::prevPlate(TravSpec spec)
{
    if (!plateItem)
        return false;
    if (isFirstPlate(plateItem, spec))
        return false;
    RecordTreeItem *p = getPrevPlate(plateItem, spec);
    if (!p) {
        RecordTreeItem *v = getPrevVisit(plateItem->parent(), spec);
        if (!v || !openDataVisit(v))
            return false;
        // The earlier visit is entered at its last plate, so going back retraces the order of
        // going forward.
        p = getLastPlate(v, spec);
    }
    return p && openDataPlate(p);
}

// Returns the next page without opening it, though it may open the visit that holds it and,
// through isLastPlate, put the end-of-list question. Compare nextPlate, which opens the page too.
RecordTreeItem *RecordTree::getNextPlate(TravSpec spec)
{
    if (!plateItem)
        return spec == TRAV_TASK ? getFirstPlate(TRAV_TASK) : nullptr;
    // After the question the tree may stand on another page, so plateItem is read afresh; if no
    // page is open now, the locked plate is given instead.
    if (isLastPlate(plateItem, spec))
        return plateItem ? plateItem : lockedPlate;
    RecordTreeItem *p = getNextPlate(plateItem, spec);
    if (!p) {
        RecordTreeItem *v = getNextVisit(plateItem->parent(), spec);
        if (v && openDataVisit(v))
            p = getFirstPlate(v, spec);
    }
    return p;
}

RecordTreeItem *RecordTree::getPrevPlate(TravSpec spec)
{
    if (!plateItem)
        return spec == TRAV_TASK ? getLastPlate(TRAV_TASK) : nullptr;
    if (isFirstPlate(plateItem, spec))
        return plateItem ? plateItem : lockedPlate;
    RecordTreeItem *p = getPrevPlate(plateItem, spec);
    if (!p) {
        RecordTreeItem *v = getPrevVisit(plateItem->parent(), spec);
        if (v && openDataVisit(v))
            p = getLastPlate(v, spec);
    }
    return p;
}

// Works within the open, expanded patient: the visit is opened, but the page is only returned.
// openFirstPlate is the variant that takes a patient and opens the page as well.
RecordTreeItem *RecordTree::getFirstPlate(TravSpec spec)
{
    if (!patientItem || !isItemExpanded(patientItem))
        return nullptr;
    RecordTreeItem *v = getFirstVisit(patientItem, spec);
    if (!v)
        return nullptr;
    __openVisit(v);
    return getFirstPlate(v, spec);
}

RecordTreeItem *RecordTree::getLastPlate(TravSpec spec)
{
    if (!patientItem || !isItemExpanded(patientItem))
        return nullptr;
    RecordTreeItem *v = getLastVisit(patientItem, spec);
    if (!v)
        return nullptr;
    __openVisit(v);
    return getLastPlate(v, spec);
}

bool RecordTree::slotNextTaskRecord()
{
    setFocus(Qt::OtherFocusReason);
    return nextPlate(TRAV_TASK);
}

bool RecordTree::slotPrevTaskRecord()
{
    setFocus(Qt::OtherFocusReason);
    return prevPlate(TRAV_TASK);
}

bool RecordTree::gotoNextIncompletePlate()
{
    if (!patientItem || !isItemExpanded(patientItem))
        return false;
    RecordTreeItem *p = nullptr;
    if (plateItem) {
        // Unsaved changes are settled before any move. Under a patient or assessment lock the open
        // page is checked, under a page lock the locked plate; a refusal from isSaveChange leaves
        // everything where it is.
        if (lockMode == EDC_LOCK_PATIENT || lockMode == EDC_LOCK_ASSESSMENT) {
            if (lockedNode && !isSaveChange(plateItem))
                return false;
        } else if (lockMode == EDC_LOCK_PAGE && lockedPlate && !isSaveChange(lockedPlate)) {
            return false;
        }
        p = getNextPlate(plateItem, TRAV_INCOMPLETE);
        if (!p) {
            RecordTreeItem *v = getNextVisit(plateItem->parent(), TRAV_INCOMPLETE);
            if (v && openDataVisit(v))
                p = getFirstPlate(v, TRAV_INCOMPLETE);
        }
    } else if (currentItem() && itemDepth(currentItem()) == 2) {
        QTreeWidgetItem *v = currentItem();
        // The selected visit itself is used while it still has task pages that are not done;
        // otherwise the search starts from the visit after it.
        if (!isTaskVisit(v) || isVisitTaskDone(v))
            v = getNextVisit(v, TRAV_INCOMPLETE);
        if (v && openDataVisit(v))
            p = getFirstPlate(v, TRAV_INCOMPLETE);
    }
    // Nothing further on, so the search wraps to the start of the same patient. It does not move
    // on to another patient.
    if (!p)
        p = getFirstPlate(TRAV_INCOMPLETE);
    return p && openDataPlate(p);
}

bool RecordTree::gotoNextIncompleteVisit()
{
    if (!patientItem || !isItemExpanded(patientItem))
        return false;
    // A selected visit is the starting point, else the visit of the open page; with neither, the
    // search begins at the patient's first visit. The same fallback wraps round when nothing
    // follows.
    QTreeWidgetItem *from = currentItem() && itemDepth(currentItem()) == 2 ? currentItem()
        : plateItem                                                        ? plateItem->parent()
                                                                           : nullptr;
    RecordTreeItem *v = from ? getNextVisit(from, TRAV_INCOMPLETE) : nullptr;
    if (!v)
        v = getFirstVisit(patientItem, TRAV_INCOMPLETE);
    return v && openDataVisit(v);
}

bool RecordTree::gotoNextIncompletePatient()
{
    if (!siteItem || !isItemExpanded(siteItem))
        return false;
    // Here the open patient comes before the selected one, the reverse of the order in
    // gotoNextIncompleteVisit. The search stays within the open site and wraps to its first
    // patient.
    QTreeWidgetItem *from = patientItem && isItemExpanded(patientItem) ? patientItem
        : currentItem() && itemDepth(currentItem()) == 1               ? currentItem()
                                                                       : nullptr;
    RecordTreeItem *p = from ? getNextPatient(from, TRAV_INCOMPLETE) : nullptr;
    if (!p)
        p = getFirstPatient(TRAV_INCOMPLETE);
    return p && openDataPatient(p);
}

bool RecordTree::openFirstTaskRecord(bool force)
{
    // Runs by itself only if the user's preference allows it; force overrides that preference but
    // not the need for a task with a select mode other than 0.
    if (!(preference & 0x400000) && !force)
        return false;
    if (!task || int(task->getSelectMode()) == 0)
        return false;
    int site = -1;
    long long pid = -1;
    if (!task->getFirstPatient(&site, &pid))
        return false;
    RecordTreeItem *p = openDataPatient(site, pid);
    return p && openFirstPlate(p, TRAV_TASK);
}

RecordTreeItem *RecordTree::openDataSite(int site)
{
    RecordTreeItem *s = findSite(site);
    if (!s)
        return nullptr;
    // slotAboutToExpand gives no result to test, so success is judged by whether the item is
    // expanded afterwards. A site that is still collapsed counts as refused.
    if (!isItemExpanded(s)) {
        slotAboutToExpand(s);
        if (!isItemExpanded(s))
            return nullptr;
    }
    // A target may be hidden in the tree; it is shown only once opening has worked, so a failed
    // call leaves it hidden.
    if (isItemHidden(s))
        setItemHidden(s, false);
    return s;
}

RecordTreeItem *RecordTree::openDataPatient(QTreeWidgetItem *patient)
{
    if (!patient || itemDepth(patient) != 1)
        return nullptr;
    if (!isItemExpanded(patient)) {
        slotAboutToExpand(patient);
        if (!isItemExpanded(patient))
            return nullptr;
    }
    if (isItemHidden(patient))
        setItemHidden(patient, false);
    return static_cast<RecordTreeItem *>(patient);
}

RecordTreeItem *RecordTree::openDataPatient(RecordTreeItem *site, qint64 id)
{
    // This overload does not open the site and fails if it is collapsed; the one taking a site
    // number opens it first. An unknown id ends in null, since the item overload accepts a null
    // patient.
    if (!site || !isItemExpanded(site))
        return nullptr;
    return openDataPatient(findPatient(site, id));
}

RecordTreeItem *RecordTree::openDataPatient(int site, qint64 id)
{
    RecordTreeItem *s = openDataSite(site);
    return s ? openDataPatient(findPatient(s, id)) : nullptr;
}

RecordTreeItem *RecordTree::openDataVisit(QTreeWidgetItem *visit)
{
    if (!visit || itemDepth(visit) != 2)
        return nullptr;
    // An expanded visit is switched to and a collapsed one is expanded. Both slots report through
    // stepOk, so it must be read right after the call, before another step can change it.
    if (isItemExpanded(visit)) {
        slotAboutToChange(visit);
        if (!stepOk)
            return nullptr;
    } else {
        slotAboutToExpand(visit);
        if (!stepOk)
            return nullptr;
    }
    if (isItemHidden(visit))
        setItemHidden(visit, false);
    return static_cast<RecordTreeItem *>(visit);
}

RecordTreeItem *RecordTree::openDataVisit(QTreeWidgetItem *patient, int visit)
{
    if (!patient)
        return nullptr;
    // Compares visit numbers, not positions. Only visits already in the tree are found, and an
    // unknown number gives null.
    for (int i = 0; i < patient->childCount(); ++i)
        if (numberKey(patient->child(i)) == visit)
            return openDataVisit(patient->child(i));
    return nullptr;
}

RecordTreeItem *RecordTree::openDataVisit(int site, qint64 id, int visit)
{
    RecordTreeItem *p = openDataPatient(site, id);
    return p ? openDataVisit(p, visit) : nullptr;
}

RecordTreeItem *RecordTree::openDataPlate(int site, qint64 id, int visit, int plate)
{
    RecordTreeItem *v = openDataVisit(site, id, visit);
    return v ? openDataPlate(v, plate) : nullptr;
}

bool RecordTree::openDataField(int site, qint64 id, int visit, int plate, int field)
{
    // The page has to be open before FieldSelected goes out, since the signal carries only the
    // field number and not the page. The field number is not checked here.
    RecordTreeItem *p = openDataPlate(site, id, visit, plate);
    if (!p)
        return false;
    emit FieldSelected(field);
    return true;
}

bool RecordTree::gotoQuery(int site, qint64 id)
{
    RecordTreeItem *patient = openDataPatient(site, id);
    if (!patient)
        return false;
    RecordTreeItem *kept = nullptr;
    // Every visit holding a page with problems is opened, while kept remembers the first such page
    // in tree order. Pages without a record are passed over.
    for (int i = 0; i < patient->childCount(); ++i) {
        QTreeWidgetItem *v = patient->child(i);
        bool has = false;
        for (int j = 0; j < v->childCount(); ++j) {
            auto *p = static_cast<RecordTreeItem *>(v->child(j));
            if (p->getRecord() && p->getRecord()->problemCount(true) > 0) {
                has = true;
                if (!kept)
                    kept = p;
            }
        }
        if (has)
            openDataVisit(v);
    }
    // Opened after the loop, so that the first problem page is the last thing opened and not one
    // of the later visits.
    if (!kept || !openDataPlate(kept))
        return false;
    Record *r = kept->getRecord();
    if (!r)
        return false;
    for (int field = 0; field < r->count(); ++field) {
        for (const QC_record *q : r->getQcList(unsigned(field))) {
            if (q->isOutstanding()) {
                emit FieldSelected(field);
                return true;
            }
        }
    }
    // The page is open by now, but none of its fields has an outstanding entry, so no field is
    // selected and the answer is false.
    return false;
}

bool RecordTree::gotoField(int site, qint64 id, int visit, int plate, int field, bool create)
{
    if (create) {
        if (task)
            task->setFaxTask(site, id, visit, plate);
        RecordTreeItem *s = openDataSite(site);
        if (!s)
            return false;
        RecordTreeItem *patient = findPatient(s, id);
        // With create set, missing levels are added from the top down: the patient under its site,
        // then the visit, then the page. Each needs its parent item, so the order is fixed, and a
        // failure at any level ends the call.
        if (!patient)
            patient = newPatientItem(s, id);
        if (!patient || !openDataPatient(patient))
            return false;
        RecordTreeItem *v = newVisitItem(patient, visit, -1);
        if (!v)
            return false;
        RecordTreeItem *page = findPlate(v, plate);
        if (!page) {
            page = newPlateItem(v, plate, 0, 0);
            if (!page)
                return false;
            // Only a page made just now gets a fresh record; one already in the tree keeps the
            // record it has.
            page->setRecord(newRecord(id, plate, visit, 3, 0));
        }
        if (openDataVisit(v))
            openDataPlate(v, plate);
    } else {
        RecordTreeItem *patient = openDataPatient(site, id);
        RecordTreeItem *v = patient ? openDataVisit(patient, visit) : nullptr;
        if (v)
            openDataPlate(v, plate);
    }
    // Sent after both ways, whether or not the page could be opened; only a failure while creating
    // items returns before this.
    emit KeyListChanged(!keyViewMode);
    if (plateItem) {
        emit FieldSelected(field);
        return true;
    }
    return false;
}

bool RecordTree::openTaskSite(int site)
{
    if (!openDataSite(site))
        return false;
    // Reads the open site, so it has to come after openDataSite. A site without a shown task
    // patient gives false, although the site itself stays open.
    RecordTreeItem *p = getFirstPatient(TRAV_TASK);
    return p && openFirstPlate(p, TRAV_TASK);
}
