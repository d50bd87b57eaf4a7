// Status icons, colours and task counts of the record tree, and the needs
// that edit checks declare for the open patient.

#include "dataview/RecordTree.h"

#include "editcheck/EcNeed.h"
#include "model/Record.h"
#include "model/Study.h"
#include "model/VisitMap.h"
#include "tasks/EdcTask.h"

// Status climbs the tree here: a page's comes from its record, a visit's from its pages and a
// patient's from its visits, and each level stores its own with setNodeStatus for the next one to
// read. Pages must therefore be updated before their visit, which then updates the patient itself.
// The needs of the edit checks cut across this: they override the visit map's required or optional
// kind, and they hide or show rows. The flags ecHidden, needHidden and pinned on the rows record
// why a row is hidden or must stay.
QString RecordTree::statusIconName(char kind, char state, int variant)
{
    // Built in one string: every save names the icons of its page, visit and
    // patient again.
    const QLatin1String prefix = variant == 1 ? QLatin1String("T_") : variant == 2 ? QLatin1String("t_") : QLatin1String();
    // Kind 'r', state 'f' and variant 1 give "T_status_r_f_xpm"; variant 0 leaves the prefix out.
    return prefix + QLatin1String("status_") + QLatin1Char(kind) + QLatin1Char('_') + QLatin1Char(state)
        + QLatin1String("_xpm");
}

QString RecordTree::patientIconName(char state, int variant)
{
    // Built in one string, as a page's icon is: every reply for a page names
    // its patient's icon again.
    const QLatin1String prefix = variant == 1 ? QLatin1String("T_")
        : variant == 2                        ? QLatin1String("t_")
                                              : QLatin1String();
    // A patient has no required or optional kind, so state 'i' with variant 2 gives
    // "t_patient_i_xpm".
    return prefix + QLatin1String("patient_") + QLatin1Char(state) + QLatin1String("_xpm");
}

// Missing and incomplete share the letter 'i', so the icon alone does not tell them apart. A
// status not listed here gets 'n'.
char RecordTree::stateLetter(int status)
{
    switch (status) {
    case NodeMissing:
    case NodeIncomplete:
        return 'i';
    case NodeFinal:
        return 'f';
    case NodePending:
        return 'p';
    case NodeLost:
        return 'l';
    default:
        return 'n';
    }
}

// The statuses are ranked, not averaged: one incomplete entry decides the result, and lost wins
// only when nothing else was counted. Missing is special: alone it stays missing, but beside
// pending, final or lost entries it means partly done, so missing and final together give
// incomplete. An empty list gives NodeNone.
int RecordTree::combineStatus(const QList<int> &statuses)
{
    // Indexed by the status itself, so slot 0 stays unused and the range test below keeps other
    // values from writing outside the array.
    int counts[6] = { 0, 0, 0, 0, 0, 0 };
    for (int s : statuses)
        if (s >= 1 && s <= 5)
            ++counts[s];
    if (counts[NodeIncomplete])
        return NodeIncomplete;
    if (counts[NodeMissing])
        return counts[NodePending] || counts[NodeFinal] || counts[NodeLost] ? NodeIncomplete : NodeMissing;
    if (counts[NodePending])
        return NodePending;
    if (counts[NodeFinal])
        return NodeFinal;
    if (counts[NodeLost])
        return NodeLost;
    return NodeNone;
}

// Gives -1 both when no needs are loaded and when none covers this visit and plate. Callers must
// keep that apart from 0, which is a real need that hides the row.
int RecordTree::needType(int visit, int plate) const
{
    if (!ecNeed)
        return -1;
    const NeedData *d = ecNeed->getNeedData(visit, plate, false);
    return d ? d->type : -1;
}

namespace {

// The order of the tests decides when several hold: final comes before incomplete and pending, and
// missing is reported only when none of the others applies. No record gives NodeNone.
int recordStatus(const Record *r)
{
    if (!r)
        return NodeNone;
    if (r->isFinal())
        return NodeFinal;
    if (r->isIncomplete())
        return NodeIncomplete;
    if (r->isPending())
        return NodePending;
    if (r->getStatus() == 0)
        return NodeLost;
    if (r->isStatusMissing())
        return NodeMissing;
    return NodeNone;
}

// The icon's kind, required ('r'), optional ('o') or neither ('u'): the
// edit checks' need (1 required, 2 optional, 3 neither) over the visit map.
char needKind(bool required, bool optional, int need)
{
    // Only needs 1 to 3 override the visit map. The hiding needs 0 and 4, and -1 for no need, fall
    // through to the map, where required wins over optional.
    if (need == 1)
        return 'r';
    if (need == 2)
        return 'o';
    if (need == 3)
        return 'u';
    return required ? 'r' : optional ? 'o' : 'u';
}

} // namespace

// Works on depth 3 only, which is what makes the chain of parents up to the site valid without
// further null tests.
void RecordTree::updatePlateIcon(QTreeWidgetItem *it, IconType type)
{
    if (!it || itemDepth(it) != 3 || !study)
        return;
    auto *plate = static_cast<RecordTreeItem *>(it);
    const int number = numberKey(plate);
    const int visit = numberKey(plate->parent());
    const qint64 pid = patientKey(plate->parent()->parent());
    const int site = siteKey(plate->parent()->parent()->parent());
    const VisitRecord *entry = study->visitMap.getVisitRecord(visit);
    const bool required = entry && entry->isReqPlate(number);
    const bool optional = entry && entry->isOptPlate(number);
    const bool isTask = isTaskPlate(plate);
    Record *r = plate->getRecord();
    const int status = recordStatus(r);
    // A page without a record is not shown as done, even if the task lists it as completed.
    const bool done = r && isTask && task && task->isTaskCompleted(site, pid, visit, number);
    // The lock kinds change nothing on a page's row; only a status update goes on.
    if (type != ICON_STATUS)
        return;
    const int need = needType(visit, number);
    const char kind = needKind(required, optional, need);
    setIcon(plate, statusIconName(kind, stateLetter(status), isTask ? (done ? 2 : 1) : 0));
    if (status > 1) {
        setItemColor(plate, 0);
        // A page with such a status is no longer hidden for want of a need; createEcNeedItems sets
        // this flag.
        plate->needHidden = false;
    } else {
        setItemColor(plate, 1);
    }
    // Stored before the needs are applied, because ecTrimPlate decides by the stored status.
    setNodeStatus(plate, NodeStatus(status));
    // Need 0 hides the page whatever its status, need 4 only below NodeFinal. Other values, -1
    // included, lift an earlier hiding.
    if (need == 0) {
        ecHidePlate(plate);
    } else if (need == 4) {
        ecTrimPlate(plate);
    } else {
        plate->ecHidden = false;
        // In the task view a page outside the task set stays hidden, even though no need hides it.
        if (isItemHidden(plate) && (isTask || !taskView))
            setItemHidden(plate, false);
    }
}

// Reads the statuses stored on the visit's pages, so these must be up to date before the call.
// With ICON_STATUS it also recomputes the patient above, and callers need not do that themselves.
void RecordTree::updateVisitIcon(QTreeWidgetItem *it, IconType type)
{
    if (!it || itemDepth(it) != 2 || !study)
        return;
    auto *visit = static_cast<RecordTreeItem *>(it);
    const int number = numberKey(visit);
    QTreeWidgetItem *patient = visit->parent();
    const qint64 pid = patientKey(patient);
    const int site = siteKey(patient->parent());
    const VisitRecord *entry = study->visitMap.getVisitRecord(number);
    const bool isTask = isTaskVisit(visit);
    QList<int> statuses;
    bool anyData = false;
    for (int i = 0; i < visit->childCount(); ++i) {
        auto *p = static_cast<RecordTreeItem *>(visit->child(i));
        const int st = getNodeStatus(p);
        // Pages with status 0 are left out of the combined status: a visit with one final page and
        // four untouched ones is final. Those untouched pages are the ones the needs may hide
        // here.
        if (st >= 1 && st <= 5) {
            p->needHidden = false;
            statuses.append(st);
            if (st >= 2)
                anyData = true;
        } else {
            const int need = needType(number, numberKey(p));
            if (need == 0)
                ecHidePlate(p);
            else if (need == 4)
                ecTrimPlate(p);
            else
                p->ecHidden = false;
        }
    }
    const int status = combineStatus(statuses);
    // A visit without pages is not shown as done, whatever the task says.
    const bool done = isTask && visit->childCount() > 0 && task && task->isTaskCompleted(site, pid, number);
    // Both lock kinds only post or clear a message. They return before the visit's icon, colour
    // and status are set and before the patient is touched.
    if (type == ICON_LOCKED_BY_OTHER) {
        emit RecordStatusMessage(
            QStringLiteral("Assessment %1: ").arg(number) + QStringLiteral("locked by another user"),
            QPixmap(QStringLiteral(":/recordtree/circle_x_xpm")));
        return;
    }
    if (type == ICON_LOCKED) {
        emit RecordStatusMessage(QString(), QPixmap());
        return;
    }
    const bool required = entry && entry->isReqVisit();
    // A visit in the map that is not required counts as optional; one outside the map is neither,
    // and gets 'u' unless a need says otherwise.
    const bool optional = entry && !required;
    // Plate -1 asks for the need of the visit as a whole.
    const int need = needType(number, -1);
    const char kind = needKind(required, optional, need);
    setIcon(visit, statusIconName(kind, stateLetter(status), isTask ? (done ? 2 : 1) : 0));
    setItemColor(visit, anyData ? 0 : 1);
    // Must come before ecTrimVisit, which reads it, and before the patient's statuses are gathered
    // below.
    setNodeStatus(visit, NodeStatus(status));
    if (need == 0) {
        ecHideVisit(visit);
    } else if (need == 4) {
        ecTrimVisit(visit);
    } else {
        // One page that neither flag hides is enough to lift the visit's own hiding.
        for (int i = 0; i < visit->childCount(); ++i) {
            auto *p = static_cast<RecordTreeItem *>(visit->child(i));
            if (!p->ecHidden && !p->needHidden) {
                visit->ecHidden = false;
                break;
            }
        }
        // A visit is shown again only if no flag hides it, the task view allows it and its
        // COL_FLAG number is zero. createEcNeedItems empties that column for the visits it brings
        // in.
        if (!visit->ecHidden && !visit->needHidden && isItemHidden(visit) && (isTask || !taskView)
            && columnNumber(visit, COL_FLAG) == 0)
            setItemHidden(visit, false);
    }
    // Gathered from all visits of the patient, as one changed visit can raise or lower the
    // combined status. With visits final and incomplete, the patient becomes incomplete.
    QList<int> visits;
    for (int i = 0; i < patient->childCount(); ++i)
        visits.append(getNodeStatus(patient->child(i)));
    setNodeStatus(patient, NodeStatus(combineStatus(visits)));
    updatePatientIcon(patient, ICON_STATUS);
    if (visit == lockedNode)
        emit RecordStatusMessage(QString(), QPixmap());
}

// Draws from the status already stored on the patient and does not recompute it; updateVisitIcon
// stores it just before calling here. The lock kinds only post or clear the message, as for a
// visit.
void RecordTree::updatePatientIcon(QTreeWidgetItem *patient, IconType type)
{
    if (!patient || itemDepth(patient) != 1)
        return;
    const qint64 pid = patientKey(patient);
    const int site = siteKey(patient->parent());
    const bool isTask = task && task->isTaskPatient(site, pid);
    const bool done = isTask && task->isTaskCompleted(site, pid);
    if (type == ICON_LOCKED_BY_OTHER) {
        emit RecordStatusMessage(tr("Patient %1: ").arg(pid) + tr("locked by another user"),
            QPixmap(QStringLiteral(":/recordtree/circle_x_xpm")));
        return;
    }
    if (type == ICON_LOCKED) {
        emit RecordStatusMessage(QString(), QPixmap());
        return;
    }
    const int status = getNodeStatus(patient);
    setIcon(patient, patientIconName(stateLetter(status), isTask ? (done ? 2 : 1) : 0));
    setItemColor(patient, status > 1 ? 0 : 1);
}

// Redraws the patients of an expanded site from their stored statuses, so a change in the task set
// shows in their icons. A collapsed site is skipped.
void RecordTree::updateSiteTaskCount(QTreeWidgetItem *site)
{
    if (!site || itemDepth(site) != 0 || !isItemExpanded(site))
        return;
    for (int i = 0; i < site->childCount(); ++i)
        updatePatientIcon(site->child(i), ICON_STATUS);
}

void RecordTree::updateItemColor(RecordTreeItem *plate, bool, bool)
{
    if (!plate || itemDepth(plate) != 3 || !plate->getRecord())
        return;
    // A page with problems colours its visit and patient too, so it can be found from a collapsed
    // branch. Without problems only the page's own colour is set.
    if (plate->getRecord()->problemCount() > 0) {
        setItemColor(plate, 2);
        setItemColor(plate->parent(), 2);
        setItemColor(plate->parent()->parent(), 2);
    } else {
        setItemColor(plate, 0);
    }
    viewport()->update();
}

// The number comes from the patient's row, not from a fresh count: COL_TASK in the task view,
// COL_INDEX otherwise.
void RecordTree::showTaskCount(QTreeWidgetItem *patient)
{
    if (!patient || itemDepth(patient) != 1 || !isItemExpanded(patient))
        return;
    const qint64 pid = patientKey(patient);
    if (taskView)
        emit TaskMessage(tr("%1 - %2 task records").arg(pid).arg(columnNumber(patient, COL_TASK)));
    else
        emit TaskMessage(tr("%1 - %2 records").arg(pid).arg(columnNumber(patient, COL_INDEX)));
}

// Gives the icon that goes with saving the page in the given mode. The kind comes from the visit
// map alone, without the edit checks' needs, and a task page gets variant 1, as completion is not
// looked up. A mode outside the four gives an empty icon.
QIcon RecordTree::getSaveIcon(RecordTreeItem *plate, SaveMode mode) const
{
    if (!plate || itemDepth(plate) != 3 || !study)
        return QIcon();
    const int number = numberKey(plate);
    const VisitRecord *entry = study->visitMap.getVisitRecord(numberKey(plate->parent()));
    const char kind = entry && entry->isReqPlate(number) ? 'r' : entry && entry->isOptPlate(number) ? 'o' : 'u';
    char state;
    switch (mode) {
    case SAVE_FINAL:
        state = 'f';
        break;
    case SAVE_INCOMPLETE:
        state = 'i';
        break;
    case SAVE_PENDING:
        state = 'p';
        break;
    case SAVE_LOST:
        state = 'l';
        break;
    default:
        return QIcon();
    }
    return treeIcon(statusIconName(kind, state, isTaskPlate(plate) ? 1 : 0));
}

QIcon RecordTree::getPageIcon(int site, qint64 pid, int visit, int plate) const
{
    RecordTreeItem *p = findPlate(site, pid, visit, plate);
    return p ? p->icon(COL_LABEL) : QIcon();
}

// The level is field 1 of the record. The text is empty when the page is not in the tree, has
// status 0 or has no record.
QString RecordTree::getPageLevel(int site, qint64 pid, int visit, int plate) const
{
    RecordTreeItem *p = findPlate(site, pid, visit, plate);
    if (!p || getNodeStatus(p) == 0 || !p->getRecord())
        return QString();
    return p->getRecord()->getField(1);
}

// ---- needs

void RecordTree::ecHidePlate(RecordTreeItem *plate)
{
    // The open page is not hidden under the user, whatever the edit checks declare.
    if (!plate || itemDepth(plate) != 3 || plate == plateItem)
        return;
    plate->ecHidden = true;
    setItemHidden(plate, true);
    QTreeWidgetItem *visit = plate->parent();
    // A visit with no visible page left is hidden as well. With three pages, hiding the first two
    // returns here and hiding the third goes on to the visit.
    for (int i = 0; i < visit->childCount(); ++i)
        if (!isItemHidden(visit->child(i)))
            return;
    static_cast<RecordTreeItem *>(visit)->ecHidden = true;
    setItemHidden(visit, true);
}

// Trimming is hiding with a limit: a page whose stored status is NodeFinal or above stays visible.
void RecordTree::ecTrimPlate(RecordTreeItem *plate)
{
    if (!plate || getNodeStatus(plate) >= NodeFinal)
        return;
    ecHidePlate(plate);
}

// A visit stays when it is pinned itself, when it holds the open page or when any of its pages is
// pinned. Otherwise hiding it would take those pages out of sight.
void RecordTree::ecHideVisit(RecordTreeItem *visit)
{
    if (!visit || itemDepth(visit) != 2 || visit->pinned)
        return;
    if (plateItem && plateItem->parent() == visit)
        return;
    for (int i = 0; i < visit->childCount(); ++i)
        if (static_cast<RecordTreeItem *>(visit->child(i))->pinned)
            return;
    visit->ecHidden = true;
    setItemHidden(visit, true);
}

void RecordTree::ecTrimVisit(RecordTreeItem *visit)
{
    if (!visit || getNodeStatus(visit) >= NodeFinal)
        return;
    ecHideVisit(visit);
}

// Takes the open patient when given null. It does nothing until the needs are marked updated, so
// repeated calls between changes cost little.
void RecordTree::applyEcNeed(QTreeWidgetItem *patient)
{
    if (!patient)
        patient = patientItem;
    if (!ecNeed || ecNeed->count() == 0 || !ecNeed->isUpdated())
        return;
    if (patient && isItemExpanded(patient)) {
        for (int i = 0; i < patient->childCount(); ++i) {
            QTreeWidgetItem *v = patient->child(i);
            // All pages first, then their visit: updateVisitIcon works from the statuses and
            // hiding flags the pages have just been given.
            for (int j = 0; j < v->childCount(); ++j)
                updatePlateIcon(v->child(j), ICON_STATUS);
            updateVisitIcon(v, ICON_STATUS);
        }
        indexPlateForPatient(static_cast<RecordTreeItem *>(patient));
    }
    // The mark is cleared even if the patient was not open; later calls then return early until
    // the needs are marked updated again.
    ecNeed->setUpdated(false);
}

// Changes only the flags its need type speaks of, so the caller must set all four beforehand,
// usually from the visit map. The result is 0 both for no need and for need 0; only hide being set
// tells the second case.
int RecordTree::checkEcNeed(int visit, int plate, bool &required, bool &optional, bool &hide, bool &trim) const
{
    const int type = needType(visit, plate);
    if (type < 0)
        return 0;
    switch (type) {
    case 0:
        hide = true;
        trim = false;
        break;
    case 1:
        required = true;
        optional = false;
        break;
    case 2:
        required = false;
        optional = true;
        break;
    case 3:
        required = optional = false;
        break;
    case 4:
        hide = false;
        trim = true;
        break;
    default:
        break;
    }
    return type;
}

bool RecordTree::isReqPlate(int visit, int plate) const
{
    const int type = needType(visit, plate);
    // Any declared need replaces the visit map, so a page required by the map but declared 2, or
    // 0, is not required.
    if (type >= 0)
        return type == 1;
    const VisitRecord *entry = study ? study->visitMap.getVisitRecord(visit) : nullptr;
    return entry && entry->isReqPlate(plate);
}

// Brings into view the visits and pages that needs of type 1 or 2 call for, creating a missing
// visit row. Null takes the open patient.
void RecordTree::createEcNeedItems(RecordTreeItem *patient, QList<NeedData *> *needs)
{
    if (!patient)
        patient = patientItem;
    // The list is asked first: most saves bring no needs, and whether the
    // patient is open is a search among the site's patients.
    if (!needs || needs->isEmpty() || !study || !patient || !isItemExpanded(patient))
        return;
    const QList<NeedData *> &list = *needs;
    // Walked from the last declaration to the first, and an earlier one gives way to a later one
    // that covers the same visit or page. If entries 2 and 5 both name visit 10, plate 3, only
    // entry 5 acts on it.
    for (int k = int(list.size()) - 1; k >= 0; --k) {
        const NeedData *d = list.at(k);
        if (!d || (d->type != 1 && d->type != 2))
            continue;
        // The visits of the declaration, by their spans (a long range is not
        // walked value by value past the visit map's own visits).
        QList<int> visits;
        // Two map entries may list the same visit; it is taken once, so its row is not handled
        // twice for one declaration.
        for (const VisitRecord *entry : study->visitMap.records)
            for (int v : entry->getVisitList(1000))
                if (d->visits.isInRange(unsigned(v)) && !visits.contains(v))
                    visits.append(v);
        for (int v : visits) {
            const VisitRecord *entry = study->visitMap.getVisitRecord(v);
            if (!entry)
                continue;
            bool laterWhole = false;
            for (int m = k + 1; m < list.size() && !laterWhole; ++m)
                laterWhole = list.at(m)->wholeVisit && list.at(m)->visits.isInRange(unsigned(v));
            if (d->wholeVisit) {
                if (laterWhole)
                    continue;
                RecordTreeItem *item = findVisit(patient, v);
                if (!item)
                    item = newVisitItemForPatient(patient, v, true, -1);
                if (item) {
                    // Without this, updateVisitIcon would not show the visit again once it was
                    // hidden.
                    item->setText(COL_FLAG, QString());
                    setItemHidden(item, false);
                    for (int i = 0; i < item->childCount(); ++i)
                        static_cast<RecordTreeItem *>(item->child(i))->needHidden = false;
                }
                continue;
            }
            RecordTreeItem *item = findVisit(patient, v);
            // Worked out before the plates are walked, because creating the visit or emptying
            // COL_FLAG below would change the answer. True when the visit is new, or flagged and
            // without data.
            const bool hideOthers = !item || (columnNumber(item, COL_FLAG) > 0 && getNodeStatus(item) <= 1);
            for (int p : entry->getPlateAll()) {
                if (!d->plates.isInRange(unsigned(p)))
                    continue;
                bool later = false;
                for (int m = k + 1; m < list.size() && !later; ++m) {
                    const NeedData *o = list.at(m);
                    later = !o->wholeVisit && o->visits.isInRange(unsigned(v)) && o->plates.isInRange(unsigned(p));
                }
                if (later)
                    continue;
                // Created only when a plate really needs it, so a declaration whose plates do not
                // belong to this visit adds no empty row. Later plates reuse the same item.
                if (!item)
                    item = newVisitItemForPatient(patient, v, false, -1);
                if (!item)
                    continue;
                item->setText(COL_FLAG, QString());
                setItemHidden(item, false);
                if (RecordTreeItem *page = findPlate(item, p)) {
                    // Pinning keeps the page out of the hiding loop below and keeps ecHideVisit
                    // from hiding its visit.
                    page->pinned = true;
                    page->needHidden = false;
                    setItemHidden(page, false);
                }
            }
            // A visit shown only for this need displays just its pinned pages. The others are
            // marked needHidden, which updatePlateIcon and updateVisitIcon clear once a page has a
            // fitting status.
            if (item && hideOthers) {
                for (int i = 0; i < item->childCount(); ++i) {
                    auto *page = static_cast<RecordTreeItem *>(item->child(i));
                    if (!isItemHidden(page) && !page->pinned) {
                        setItemHidden(page, true);
                        page->needHidden = true;
                    }
                }
            }
        }
    }
}
