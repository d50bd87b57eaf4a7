// Keeping the record tree current when the data change under it, and the
// selections and show modes that decide what it shows.

#include "dataview/RecordDialogs.h"
#include "dataview/RecordTree.h"

#include "editcheck/EcNeed.h"
#include "editcheck/EdcEC.h"
#include "entry/EDC.h"
#include "login/EdcUserPerm.h"
#include "model/Record.h"
#include "model/RsnRecord.h"
#include "model/Study.h"
#include "model/VisitMap.h"
#include "output/gui/DispForm.h"
#include "tasks/EdcTask.h"
#include "tasks/gui/AllSelect.h"
#include "tasks/gui/DataSelect.h"
#include "tasks/gui/DrfSelect.h"
#include "tasks/gui/TaskSelect.h"
#include "widgets/MesgForm.h"

#include <QApplication>

namespace {

// Runs a selection dialog and gives the focus back to the window that had
// it.
int runSelection(QDialog *dialog)
{
    // The active window has to be noted before exec(), because the dialog itself becomes the
    // active window while it runs. With no active window the focus is left alone.
    QWidget *active = QApplication::activeWindow();
    const int r = dialog->exec();
    if (active)
        active->activateWindow();
    return r;
}

// The Data menu once all pages are selected: no selection to show, and
// the task set's work mode and sign-off level.
void showAllInMenu(DataMenu *menu, EdcTask *task)
{
    menu->selectMode = 0;
    menu->setShowSelected(false);
    menu->setShowSelectEnabled(false);
    if (task) {
        menu->workMode = EDC_Work(task->getWorkMode());
        menu->workLevel = task->signOffLevel();
    }
}

} // namespace

// Import Patient CRFs: off in View, else with the patient-import right in a
// study that may be written. The Data page asks the same at study open.
bool RecordTree::patientImportAllowed(const EdcUserPerm *perm, int workMode)
{
    // A null permission record counts as having no right, and a read-only study overrides the
    // import right.
    return workMode != EDC_WORK_VIEW && perm && perm->import_crf && !perm->isDBReadOnly();
}

// ---- updates

int RecordTree::updateItemOnSave(RecordTreeItem *page)
{
    // Only pages sit at depth 3, below site, patient and visit, so any other item is turned away
    // with 0.
    if (!page || itemDepth(page) != 3)
        return 0;
    Record *r = page->getRecord();
    // A final, pending or incomplete record shows its own level. A record with status 0 shows the
    // level of its lost entry if it has one, and anything else shows no level, so an old number
    // does not linger after a save.
    if (r && (r->isFinal() || r->isPending() || r->isIncomplete()))
        page->levelText = QString::number(r->getLevel());
    else if (r && r->getStatus() == 0 && r->getLOST(true))
        page->levelText = QString::number(r->getLOST(true)->level);
    else
        page->levelText.clear();
    updatePlateLabel(page);
    updatePlateIcon(page, ICON_STATUS);
    // The page is refreshed before its visit. The call after this one leaves the visit itself
    // alone and reveals the one that follows it, so saving a page can bring up the next visit.
    updateVisitIcon(page->parent(), ICON_STATUS);
    showVisitItem(static_cast<RecordTreeItem *>(page->parent()), true, true);
    updateTaskItem(page);
    return 1;
}

// Puts the tree right after the keys of a stored page were changed. A new patient or plate only
// blanks the page under its old keys; a new visit alone moves the status and level to a page under
// that visit of the same patient. Returns false when no key differs or when the new visit or page
// item cannot be had.
bool RecordTree::updateKeys(RecordTreeItem *page, int, qint64 id, int visit, int plate, bool keepClosed)
{
    if (!page || itemDepth(page) != 3)
        return false;
    auto *oldVisit = static_cast<RecordTreeItem *>(page->parent());
    auto *patient = static_cast<RecordTreeItem *>(oldVisit->parent());
    const int oldPlate = numberKey(page);
    const int oldVisitNo = numberKey(oldVisit);
    const qint64 oldId = patientKey(patient);
    RecordTreeItem *refresh = nullptr;
    if (id != oldId || plate != oldPlate) {
        Record *old = page->getRecord();
        // The fresh record is set before the old one is deleted, so the page never points at freed
        // memory. It carries the old keys, because the tree item stays where it was.
        page->setRecord(newRecord(oldId, oldPlate, oldVisitNo, 3, 0));
        delete old;
        setNodeStatus(page, NodeNone);
        updatePlateIcon(page, ICON_STATUS);
        updateTaskItem(page);
        refresh = oldVisit;
    } else if (visit != oldVisitNo) {
        // If the new visit belongs to a range, the earlier visits of that range are shown first.
        showVisitItems(patient, visit);
        RecordTreeItem *v = newVisitItem(patient, visit, -1);
        if (!v)
            return false;
        // Two calls are needed: the first unhides the visit itself, the second unhides the visit
        // that comes after it. Reindexing is left to the single call near the end.
        showVisitItem(v, false, false);
        showVisitItem(v, true, false);
        RecordTreeItem *np = newPlateItem(v, plate, 0, 0);
        if (!np)
            return false;
        if (!np->getRecord())
            np->setRecord(newRecord(id, plate, visit, 3, 0));
        Record *old = page->getRecord();
        // Only status and level are carried over, as fields 0 and 1, which is enough for the
        // icons. An old record without fields has nothing to carry. This must come before the old
        // record is deleted below.
        if (old && old->count() > 0 && np->getRecord()) {
            np->getRecord()->setField(0, old->getStatus());
            np->getRecord()->setField(1, old->getLevel());
            np->getRecord()->isNew = false;
        }
        // The page left behind gets a blank record under its old visit number, so it shows as not
        // entered there.
        page->setRecord(newRecord(oldId, oldPlate, oldVisitNo, 3, 0));
        delete old;
        updatePlateIcon(page, ICON_STATUS);
        updatePlateIcon(np, ICON_STATUS);
        updateTaskItem(page);
        updateTaskItem(np);
        // The visit that lost the page is refreshed here, and the one that gained it through
        // refresh below.
        updateVisitIcon(oldVisit, ICON_STATUS);
        refresh = v;
    } else {
        return false;
    }
    updateVisitIcon(refresh, ICON_STATUS);
    indexPlateForPatient(patient);
    // Receivers are told first that no page is selected, then given the page again unless the
    // caller wants it kept closed or it is hidden. They must therefore accept a null page.
    emit PlateSelected(nullptr, true);
    if (!keepClosed && !isItemHidden(page))
        emit PlateSelected(page, false);
    emit KeyListChanged(!keyViewMode);
    return true;
}

// Opens the page for a new set of keys. When the wanted site is already open, the patient, visit
// and page items are made as needed and the page starts from a fresh record. Otherwise the site
// and patient are opened first and no items are added here. The result tells whether the page
// itself was opened.
bool RecordTree::openNewPageOnKeyChange(int site, qint64 id, int visit, int plate)
{
    RecordTreeItem *patient = nullptr;
    if (siteItem && isItemExpanded(siteItem) && siteKey(siteItem) == site) {
        patient = findPatient(siteItem, id);
        if (!patient)
            patient = newPatientItem(siteItem, id);
        if (!patient || !openDataPatient(patient))
            return false;
        RecordTreeItem *v = newVisitItem(patient, visit, -1);
        RecordTreeItem *p = v ? newPlateItem(v, plate, 0, 0) : nullptr;
        if (!p)
            return false;
        // Whatever record the page had is replaced, so it opens as a new page under the given
        // keys.
        Record *old = p->getRecord();
        p->setRecord(newRecord(id, plate, visit, 3, 0));
        delete old;
    } else {
        patient = openDataPatient(site, id);
        if (!patient)
            return false;
    }
    RecordTreeItem *v = openDataVisit(patient, visit);
    return v && openDataPlate(v, plate);
}

// Finds or makes a page in the patient that is open now and makes it visible. It does not open the
// page; the caller gets the item, or null if the patient is closed, is another one, or the item
// cannot be made.
RecordTreeItem *RecordTree::openTriggerPlate(qint64 id, int visit, int plate)
{
    if (!patientItem || !isItemExpanded(patientItem) || patientKey(patientItem) != id)
        return nullptr;
    RecordTreeItem *page = nullptr;
    RecordTreeItem *v = nullptr;
    // The search does not stop at the first visit item with the right number: if that one lacks
    // the plate, later items with the same number are tried too. The visit is set together with
    // the page, so both belong to each other.
    for (int i = 0; i < patientItem->childCount() && !page; ++i) {
        QTreeWidgetItem *c = patientItem->child(i);
        if (numberKey(c) != visit)
            continue;
        if (RecordTreeItem *p = findPlate(static_cast<RecordTreeItem *>(c), plate)) {
            page = p;
            v = static_cast<RecordTreeItem *>(c);
        }
    }
    if (!page) {
        v = newVisitItem(patientItem, visit, -1);
        page = v ? newPlateItem(v, plate, 0, 0) : nullptr;
        if (!page)
            return nullptr;
        if (!page->getRecord())
            page->setRecord(newRecord(id, plate, visit, 3, 0));
    }
    showVisitItems(patientItem, visit);
    showVisitItem(v, false, false);
    showVisitItem(v, true, false);
    // A page with either hidden flag is handed to ecHidePlate, not unhidden directly, so the flags
    // keep their say over what is shown.
    if (page->ecHidden || page->needHidden)
        ecHidePlate(page);
    else if (isItemHidden(page))
        setItemHidden(page, false);
    // Indexing comes last, after visits and pages have been added or shown.
    indexPlateForPatient(patientItem);
    return page;
}

// Asks for a new patient in the open site. The open patient is closed first, and nothing happens
// if that is refused or no site is open. The dialog returns nothing here: the tree is changed by
// slotNewPatientID2 through the signal.
void RecordTree::slotAddPatient()
{
    if (patientItem && isItemExpanded(patientItem)) {
        // The slot has no return value and reports through stepOk; false means the patient could
        // not be closed, so it stays open and the step is given up.
        slotAboutToCollapse(patientItem);
        if (!stepOk)
            return;
    }
    if (!siteItem || !isItemExpanded(siteItem))
        return;
    AddPatient dlg(this);
    connect(&dlg, &AddPatient::NewPatientID, this, &RecordTree::slotNewPatientID2);
    dlg.setStudySite(study, siteItem);
    dlg.setMinimumSize(dlg.sizeHint());
    dlg.exec();
}

// Adds the patient the dialog names, unhides it and opens it. The id is remembered once, and only
// while the patient has no data status.
void RecordTree::slotNewPatientID2(RecordTreeItem *site, qint64 id)
{
    RecordTreeItem *item = newPatientItem(site, id);
    if (!item)
        return;
    if (!newPatientIds.contains(id) && getNodeStatus(item) == NodeNone)
        newPatientIds.append(id);
    if (isItemHidden(item))
        setItemHidden(item, false);
    slotAboutToExpand(item);
}

// Unlike slotNewPatientID2, this takes the site by number and only makes the patient visible. It
// neither opens the patient nor remembers the id as new.
void RecordTree::slotNewPatientID(int site, qint64 id)
{
    RecordTreeItem *item = newPatientItem(site, id);
    if (item && isItemHidden(item))
        setItemHidden(item, false);
}

// Lets the user add visits to the open patient. Chosen visits that are in the tree but hidden are
// shown, the rest are requested as new items, and then the first page of one of them is opened.
void RecordTree::slotAddAssessment()
{
    if (!visitDlg || !patientItem || !isItemExpanded(patientItem))
        return;
    // The dialog is told of the visits that are visible or that hold data even though hidden.
    QList<int> existing;
    for (int i = 0; i < patientItem->childCount(); ++i) {
        QTreeWidgetItem *v = patientItem->child(i);
        if (!isItemHidden(v) || getNodeStatus(v) > 0)
            existing.append(numberKey(v));
    }
    visitDlg->initForm(existing);
    if (visitDlg->exec() != QDialog::Accepted)
        return;
    QList<int> chosen = visitDlg->selectedVisits;
    if (chosen.isEmpty())
        return;
    // The loop below takes numbers out of chosen as it shows their visits, so a full copy is kept
    // for the test on pinning. With 3 and 5 chosen and 3 hidden in the tree, 3 is shown, chosen
    // shrinks to 5, and 5 is left for the loop that adds visits.
    const QList<int> all = chosen;
    RecordTreeItem *first = nullptr;
    bool changed = false;
    for (int i = 0; i < patientItem->childCount() && !chosen.isEmpty(); ++i) {
        auto *v = static_cast<RecordTreeItem *>(patientItem->child(i));
        const int number = numberKey(v);
        if (all.contains(number)) {
            // Pinning covers the visit and the pages it has now. The same set is given to ecNeed
            // as one entry: visit 5 with pages 10 and 12 is passed as "5" and "10,12".
            v->pinned = true;
            QStringList plates;
            for (int j = 0; j < v->childCount(); ++j) {
                static_cast<RecordTreeItem *>(v->child(j))->pinned = true;
                plates << QString::number(numberKey(v->child(j)));
            }
            if (ecNeed)
                ecNeed->addNeedData(QString::number(number), plates.join(QLatin1Char(',')), false, false);
        }
        // A hidden visit with a node status of 2 or more is not unhidden here and stays in chosen.
        if (isItemHidden(v) && getNodeStatus(v) < 2 && chosen.contains(number)) {
            setItemHidden(v, false);
            changed = true;
            if (!first)
                first = v;
            chosen.removeAll(number);
        }
    }
    for (int visit : std::as_const(chosen))
        if (newVisitItemForPatient(patientItem, visit, true, -1))
            changed = true;
    // No hidden visit was shown, so the one to open is the first in tree order among the remaining
    // numbers, whatever the order they were chosen in.
    if (!first && !chosen.isEmpty()) {
        for (int i = 0; i < patientItem->childCount() && !first; ++i)
            if (chosen.contains(numberKey(patientItem->child(i))))
                first = static_cast<RecordTreeItem *>(patientItem->child(i));
    }
    // The updated flag is raised only around applyEcNeed and must be lowered afterwards. Without
    // any needs on record, a changed tree is just reindexed.
    if (ecNeed && ecNeed->count() > 0) {
        ecNeed->setUpdated(true);
        applyEcNeed(nullptr);
        ecNeed->setUpdated(false);
    } else if (changed) {
        indexPlateForPatient(patientItem);
    }
    // Opening comes after the needs are applied, so the first page is picked from the pages as
    // they then stand.
    if (first && openDataVisit(first))
        if (RecordTreeItem *p = getFirstPlate(first, TRAV_ALL))
            openDataPlate(p);
    emit KeyListChanged(!keyViewMode);
}

// Tells whether the visit may now be marked lost. True means there is nothing to ask for: no plate
// is set for this in the visit map, or that page already has a status or a stored record. False
// means the page could not be had or that the user has been sent to fill it in.
bool RecordTree::checkMissPlate(RecordTreeItem *visit)
{
    if (!visit || itemDepth(visit) != 2 || !study)
        return true;
    const int number = numberKey(visit);
    const VisitRecord *entry = study->visitMap.getVisitRecord(number);
    if (!entry || entry->missPlate < 1)
        return true;
    const int plate = entry->missPlate;
    RecordTreeItem *page = findPlate(visit, plate);
    if (page && getNodeStatus(page) != NodeNone)
        return true;
    if (!page) {
        page = newPlateItem(visit, plate, 0, 0);
        if (!page)
            return false;
    }
    if (!page->getRecord())
        page->setRecord(newRecord(patientKey(visit->parent()), plate, number, 3, 0));
    // The tree status alone does not settle it, so the record is requested, and isNew is read only
    // after that.
    if (!requestRecord(page))
        return false;
    if (page->getRecord() && !page->getRecord()->isNew)
        return true;
    MesgForm box(this);
    box.setWindowTitle(tr("Ostrella - Mark Assessment Lost"));
    box.setMesg(tr("To mark this assessment lost<br>please complete the following form."), false);
    box.setMinimumSize(box.sizeHint() + QSize(20, 20));
    box.exec();
    // The page is recorded as needed and pinned before the key list signal goes out and before it
    // is opened. It is opened only when there is a task.
    if (ecNeed)
        ecNeed->addNeedData(QString::number(number), QString::number(plate), false, false);
    page->pinned = true;
    emit KeyListChanged(!keyViewMode);
    if (task)
        openDataPlate(visit, plate);
    return false;
}

// Runs the lost dialog on the current visit, or on the visit of the current page, and refreshes
// the pages it changed. Mode 0 first has to pass checkMissPlate. Nothing is done when the visit
// cannot be closed.
void RecordTree::mark_unmark_assessment_lost(int mode)
{
    QTreeWidgetItem *cur = currentItem();
    if (cur && itemDepth(cur) == 3) {
        slotAboutToChange(cur->parent());
        cur = cur->parent();
    }
    if (!cur || itemDepth(cur) != 2)
        return;
    auto *visit = static_cast<RecordTreeItem *>(cur);
    if (!__closeVisit(visit))
        return;
    // The dialog asks the right page by page and its summary tells what it
    // marked: a user without the right is told that no page was.
    if (mode == 0 && !checkMissPlate(visit))
        return;
    LostVisit dlg(this);
    dlg.setLostMode(LostVisit::LostMode(mode));
    if (task)
        dlg.signLevel = task->signOffLevel();
    // The last argument is false only if the patient lock is in force, held on the server, and on
    // the very patient this visit belongs to.
    dlg.setVisitItem(
        study, visit, !(lockMode == EDC_LOCK_PATIENT && lockHeldOnServer() && lockedNode == visit->parent()));
    dlg.setMinimumSize(dlg.sizeHint());
    if (dlg.exec() == QDialog::Accepted) {
        // Only the pages reported as changed are requested again. The visit icon is renewed after
        // them, once all their statuses are in.
        const QList<int> changed = dlg.changedPlates;
        for (int i = 0; i < visit->childCount(); ++i) {
            auto *p = static_cast<RecordTreeItem *>(visit->child(i));
            if (changed.contains(numberKey(p))) {
                requestRecord(p);
                updatePlateIcon(p, ICON_STATUS);
            }
        }
        updateVisitIcon(visit, ICON_STATUS);
        dispDlg->setWindowTitle(dlg.windowTitle());
        dispDlg->setText(dlg.getSummary(), false);
        // The summary window opens at the size the user last left it.
        dispDlg->resize(dSize);
        dispDlg->exec();
        dSize = dispDlg->size();
    }
    setEnableMenu();
}

// Marks pages as pending after documents were imported, without fetching their records. Patients
// outside the open site are passed over. A closed patient only gets its own status, and visits and
// pages are touched only in the patient that is open.
void RecordTree::slotDocImported(const QStringList &keys)
{
    if (keys.isEmpty() || !siteItem || !isItemExpanded(siteItem) || !study)
        return;
    bool changed = false;
    const int site = siteKey(siteItem);
    for (const QString &key : keys) {
        // A key reads patient, visit and plate, so "1001|2|15" is plate 15 of visit 2 for patient
        // 1001. Fewer than three parts skip the key, and further parts are ignored.
        const QStringList f = key.split(QLatin1Char('|'));
        if (f.size() < 3)
            continue;
        const qint64 id = f.at(0).toLongLong();
        const int visit = f.at(1).toInt();
        const int plate = f.at(2).toInt();
        RecordTreeItem *patient = nullptr;
        const bool isOpen = patientItem && isItemExpanded(patientItem) && patientKey(patientItem) == id;
        if (isOpen) {
            patient = patientItem;
        } else {
            // An unknown patient is added only if the study assigns its id to the open site.
            patient = findPatient(siteItem, id);
            if (!patient && int(study->centers.FindCenter(quint64(id))) == site)
                patient = newPatientItem(siteItem, id);
        }
        if (!patient)
            continue;
        // A patient that already has a status keeps it; import only lifts one that had none.
        if (getNodeStatus(patient) == NodeNone) {
            setNodeStatus(patient, NodePending);
            updatePatientIcon(patient, ICON_STATUS);
        }
        if (!isOpen)
            continue;
        RecordTreeItem *v = nullptr;
        for (int i = 0; i < patient->childCount() && !v; ++i)
            if (numberKey(patient->child(i)) == visit)
                v = static_cast<RecordTreeItem *>(patient->child(i));
        // A visit new to the tree needs all of this: its page items, the earlier visits of its
        // range, itself unhidden, and its successor. A visible visit without data only has its
        // successor shown, as this is its first page.
        if (!v) {
            v = newVisitItem(patient, visit, -1);
            if (!v)
                continue;
            newOrderPlateItems(v, false);
            showVisitItems(patient, visit);
            showVisitItem(v, false, false);
            showVisitItem(v, true, false);
        } else if (getNodeStatus(v) == NodeNone && !isItemHidden(v)) {
            showVisitItem(v, true, false);
        }
        RecordTreeItem *p = findPlate(v, plate);
        // Only a page without data, missing or lost becomes pending, so a page already entered
        // keeps its status. Clearing isNew makes the record count as stored.
        if (p) {
            const int st = getNodeStatus(p);
            if (st == NodeNone || st == NodeMissing || st == NodeLost) {
                if (!p->getRecord())
                    p->setRecord(newRecord(id, plate, visit, 3, 0));
                if (p->getRecord())
                    p->getRecord()->isNew = false;
                setNodeStatus(p, NodePending);
                updatePlateIcon(p, ICON_STATUS);
                updateTaskItem(p);
                updateVisitIcon(v, ICON_STATUS);
            }
        }
        changed = true;
    }
    if (changed && patientItem)
        indexPlateForPatient(patientItem);
    emit KeyListChanged(!keyViewMode);
}

// Keeps the done count of the task in step with the record: a page counts as done while its record
// is final. Pages outside the task are left alone.
void RecordTree::updateTaskItem(RecordTreeItem *page)
{
    if (!page || itemDepth(page) != 3 || !page->getRecord() || !isTaskPlate(page))
        return;
    // Comparing with the count already held makes repeated calls harmless: a final page with a
    // done count of 1 is not counted twice, and one that is no longer final is taken off again.
    const bool final = page->getRecord()->isFinal();
    const bool done = columnNumber(page, COL_DONE) > 0;
    if (final == done)
        return;
    countTaskDone(page, final);
    // The locked icon goes to the level the lock is on: the page under a page lock, the visit
    // under an assessment lock. Under a patient lock both show their status.
    updatePlateIcon(page, lockMode == EDC_LOCK_PAGE ? ICON_LOCKED : ICON_STATUS);
    QTreeWidgetItem *visit = page->parent();
    updateVisitIcon(visit, lockMode == EDC_LOCK_ASSESSMENT ? ICON_LOCKED : ICON_STATUS);
    showVisitItem(static_cast<RecordTreeItem *>(visit), true, true);
}

// ---- show modes and selections

void RecordTree::showVisitItem(RecordTreeItem *visit, bool showNext, bool reindex)
{
    if (!visit || !study)
        return;
    RecordTreeItem *patient = static_cast<RecordTreeItem *>(visit->parent());
    RecordTreeItem *target = visit;
    // With showNext the visit itself is not touched; the target becomes the next visit this user
    // may see. Visit 0 has no successor to look for.
    if (showNext) {
        const int v = numberKey(visit);
        if (v == 0)
            return;
        EdcUserPerm *perm = study->getUserPerm();
        const qint64 pid = patientKey(patient);
        int s = v;
        int reached = -1;
        // The successor chain of a cyclic visit, at most as long as the
        // entry's own list of visits.
        for (int guard = 0; guard < 100000; ++guard) {
            // The chain ends when a visit is its own successor or leads back to the start. Visits
            // the user may not see are stepped over: from 3, with 4 barred and 5 allowed, items
            // are requested for both and 5 is shown. Without a permission record the first
            // successor is taken.
            const int next = study->visitMap.getNextVisit(s);
            if (next == s || next == v)
                break;
            newVisitItemForPatient(patient, next, false, -1);
            s = next;
            if (!perm || perm->isVisitVisible(quint64(pid), unsigned(s))) {
                reached = s;
                break;
            }
        }
        if (reached < 0)
            return;
        target = nullptr;
        for (int i = 0; i < patient->childCount() && !target; ++i)
            if (numberKey(patient->child(i)) == reached)
                target = static_cast<RecordTreeItem *>(patient->child(i));
        if (!target)
            return;
    }
    // The page items are put in before the visit is unhidden. Callers that show several visits
    // pass reindex as false and index once at the end.
    if (isItemHidden(target)) {
        newOrderPlateItems(target, false);
        setItemHidden(target, false);
        target->setText(COL_FLAG, QString());
        if (reindex)
            indexPlateForPatient(patient);
    }
}

// For a visit in a range, shows the members that come before it. In a range of 1 to 5 with v at 4,
// these are 1, 2 and 3. The loop stops at the first number not below v, so it relies on the list
// being in ascending order.
void RecordTree::showVisitItems(RecordTreeItem *patient, int v)
{
    if (!patient || !study)
        return;
    const VisitRecord *entry = study->visitMap.getVisitRecord(v);
    if (!entry || !entry->isRange)
        return;
    for (int m : entry->getVisitList()) {
        if (m >= v)
            break;
        RecordTreeItem *item = newVisitItem(patient, m, -1);
        if (!item)
            continue;
        // A visit already visible still has its page items brought up to date.
        if (isItemHidden(item))
            showVisitItem(item, false, false);
        else
            newOrderPlateItems(item, false);
    }
}

// Changes which patients are shown by closing and reopening the site under the new mode. Returns
// false, with the mode unchanged, if the open patient cannot be closed.
bool RecordTree::showPatient(EDC_DataShowMenu mode)
{
    if (patientItem && isItemExpanded(patientItem)) {
        slotAboutToCollapse(patientItem);
        if (!stepOk)
            return false;
    }
    showMode = mode;
    if (siteItem && isItemExpanded(siteItem)) {
        // Both flags are off only for this close and reopen and must be set back. The site pointer
        // is held in a local so that the same site is expanded whatever the collapse does to
        // siteItem.
        requestPatients = false;
        clearSiteCounts = false;
        RecordTreeItem *site = siteItem;
        slotAboutToCollapse(site);
        slotAboutToExpand(site);
        requestPatients = true;
        clearSiteCounts = true;
    }
    return true;
}

// Switches between the task's selection and the whole tree, then restores the user's place as far
// as it is still shown. An open patient is remembered when switching on only if it belongs to the
// task.
void RecordTree::slotShowSelected(bool on)
{
    int site = -1;
    qint64 pid = -1;
    if (siteItem && isItemExpanded(siteItem)) {
        site = siteKey(siteItem);
        if (patientItem && isItemExpanded(patientItem) && (!on || isTaskPatient(patientItem)))
            pid = patientKey(patientItem);
        RecordTreeItem *s = siteItem;
        slotAboutToCollapse(s);
        if (!stepOk) {
            // Closing was refused, so the menu entry is put back to the view still in force.
            if (dataMenu)
                dataMenu->setShowSelected(taskView);
            return;
        }
    }
    const QCursor *shown = QApplication::overrideCursor();
    // Override cursors stack, so one is set only if no wait cursor is up, and only that one is
    // taken off at the end.
    const bool setCursor = !shown || shown->shape() != Qt::WaitCursor;
    if (setCursor)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    isBinderBtnOn = on;
    taskView = on;
    emit UpdatePatientBinderBtn(on);
    for (int i = 0; i < topLevelItemCount(); ++i) {
        QTreeWidgetItem *s = topLevelItem(i);
        setItemHidden(s, on && !isTaskSite(s));
    }
    // With no site open, the first visible one becomes current, so the current item is not a
    // hidden site.
    if (!siteItem || !isItemExpanded(siteItem)) {
        for (int i = 0; i < topLevelItemCount(); ++i) {
            QTreeWidgetItem *s = topLevelItem(i);
            if (!isItemHidden(s)) {
                setItemSelected(s, true);
                setCurrentItem(s);
                scrollToItem(s);
                break;
            }
        }
    }
    bool reopened = false;
    if (pid >= 0)
        reopened = openDataPatient(site, pid) != nullptr;
    // The fallbacks run from near to far: the remembered patient, then its site if still visible,
    // then the only visible site. With several visible sites and none remembered, none is opened.
    if (!reopened) {
        QList<QTreeWidgetItem *> visible;
        for (int i = 0; i < topLevelItemCount(); ++i)
            if (!isItemHidden(topLevelItem(i)))
                visible.append(topLevelItem(i));
        RecordTreeItem *remembered = site >= 0 ? findSite(site) : nullptr;
        if (remembered && !isItemHidden(remembered))
            openDataSite(site);
        else if (visible.size() == 1)
            openDataSite(siteKey(visible.first()));
    }
    if (setCursor)
        QApplication::restoreOverrideCursor();
    emit KeyListChanged(!keyViewMode);
}

// Without a study or a permission record the answer is no.
bool RecordTree::canUseBookmark() const
{
    EdcUserPerm *perm = study ? study->getUserPerm() : nullptr;
    return perm && (perm->bookmark_pdf || perm->print_image);
}

// Common end of the selection slots: brings menu, lock mode, tree and title in line with the task
// just chosen. A negative checked leaves the menu's selection mark as it is, and the touch flags
// limit which other entries are changed.
void RecordTree::finishSelection(int checked, bool openFirst, bool touchBookmark, bool touchImport)
{
    if (!task)
        return;
    EdcUserPerm *perm = study ? study->getUserPerm() : nullptr;
    if (dataMenu) {
        if (checked >= 0)
            dataMenu->selectMode = checked;
        dataMenu->setShowSelectEnabled(true);
        dataMenu->workMode = EDC_Work(task->getWorkMode());
        dataMenu->workLevel = task->signOffLevel();
    }
    // Work mode 0 only views; any other mode locks by patient. This is set before the tree is
    // rebuilt, because patients may be reopened there.
    lockMode = task->getWorkMode() != 0 ? EDC_LOCK_PATIENT : EDC_LOCK_VIEW;
    emit LockModeChanged(lockMode);
    if (dataMenu)
        dataMenu->setShowSelected(true);
    slotShowSelected(true);
    task->taskChanged();
    const int n = task->taskCount();
    // The print_data right is enough by itself; the bookmark rights count only with records in the
    // task. A user with just print_image can print with 12 records selected but not with none.
    const bool print = (perm && perm->print_data) || (n > 0 && canUseBookmark());
    const bool bookmark = n > 0 && canUseBookmark();
    if (dataMenu) {
        dataMenu->setEnablePrint(print);
        dataMenu->setEnableSave(print);
        dataMenu->setEnableSaveDRF(n > 0);
        if (touchBookmark)
            dataMenu->setEnableBookmark(bookmark);
    }
    // The remembered print and bookmark states change only along with the bookmark entry, while
    // the menu's print and save entries were set above in any case.
    if (touchBookmark) {
        printEnabled = print;
        bookmarkEnabled = bookmark;
    }
    if (touchImport && dataMenu) {
        // The new assessment entry is only ever switched off here; another work mode does not
        // switch it on.
        if (task->getWorkMode() == EDC_WORK_VIEW)
            dataMenu->setEnableAssessmentNew(false);
        dataMenu->setEnablePatientImport(patientImportAllowed(perm, task->getWorkMode()));
    }
    updateWindowTitle();
    // Opening the first record comes last, when mode, menu and tree already match the task.
    if (openFirst)
        openFirstTaskRecord(false);
}

void RecordTree::slotTaskSelection()
{
    if (!closeSite())
        return;
    // The dialog starts from the current task's data, or from null without a task.
    taskSelectDlg->setTaskList(task ? task->getTaskData() : nullptr, false);
    if (runSelection(taskSelectDlg) == QDialog::Accepted)
        finishSelection(1, true, true, true);
}

void RecordTree::slotDataSelection()
{
    if (!closeSite())
        return;
    if (runSelection(dataSelectDlg) == QDialog::Accepted)
        finishSelection(2, true, true, true);
}

void RecordTree::slotDrfSelection()
{
    if (!closeSite())
        return;
    drfSelectDlg->setDrfPath(drfFolder);
    if (runSelection(drfSelectDlg) != QDialog::Accepted)
        return;
    // The first record is not opened by finishSelection here, so that the new folder is stored and
    // announced before a record opens.
    finishSelection(3, false, true, true);
    drfFolder = drfSelectDlg->getLastDrfPath();
    emit DrfPathChanged(drfFolder);
    openFirstTaskRecord(false);
}

void RecordTree::slotListSelection()
{
    closeSite();
    if (!task || !dataMenu)
        return;
    // Select mode 5 is marked in the menu as entry 2, and other modes leave the mark unchanged.
    // The bookmark state is left alone as well, and no record is opened.
    finishSelection(int(task->getSelectMode()) == 5 ? 2 : -1, false, false, true);
}

void RecordTree::slotStatusSelection()
{
    closeSite();
    if (!task || !dataMenu)
        return;
    finishSelection(2, false, true, true);
}

// Takes over a selection made from imported documents. The change flag is cleared first, since
// finishSelection goes on to close whatever site is open.
void RecordTree::slotShowSelectedByImpDoc(bool created)
{
    if (!created)
        return;
    valueChanged = false;
    finishSelection(2, true, true, false);
}

// Selects everything in the given work mode without asking the user. The dialog object does the
// work, so without it nothing happens. Menu and lock mode are set afterwards, because they read
// the mode back from the task.
void RecordTree::autoSelectAll(EDC_Work work)
{
    if (!allSelectDlg)
        return;
    allSelectDlg->autoSelectAll(work);
    EdcUserPerm *perm = study ? study->getUserPerm() : nullptr;
    if (dataMenu) {
        showAllInMenu(dataMenu, task);
        dataMenu->setEnableSaveDRF(false);
    }
    lockMode = task && task->getWorkMode() != 0 ? EDC_LOCK_PATIENT : EDC_LOCK_VIEW;
    emit LockModeChanged(lockMode);
    slotShowSelected(false);
    if (task)
        task->taskChanged();
    if (dataMenu)
        dataMenu->setEnablePatientImport(study && patientImportAllowed(perm, work));
    updateWindowTitle();
}

// Selects all pages. Users with the data_option right choose mode and level in a dialog, the
// others get the task's preferred mode. Without a task that is Modify, and a read-only study
// forces View.
void RecordTree::slotAllSelection()
{
    if (!closeSite())
        return;
    EdcUserPerm *perm = study ? study->getUserPerm() : nullptr;
    const bool readOnly = perm && perm->isDBReadOnly();
    EDC_Work w = task ? EDC_Work(task->getPrefWorkMode()) : EDC_WORK_MODIFY;
    if (readOnly)
        w = EDC_WORK_VIEW;
    bool patientImport = patientImportAllowed(perm, w);
    if (perm && perm->data_option) {
        EDC_Work mode = EDC_WORK_VIEW;
        int level = 1;
        bool checks = false;
        allSelectDlg->getModeLevel(mode, level, checks);
        allSelectDlg->setModeLevel(task, mode, level, checks);
        if (allSelectDlg->exec() != QDialog::Accepted)
            return;
        if (task) {
            // These mark mode and level as picked by the user. Only the dialog path sets them
            // here.
            task->workModeChosen = true;
            task->signLevelChosen = true;
        }
        if (dataMenu) {
            showAllInMenu(dataMenu, task);
        }
        lockMode = task && task->getWorkMode() != 0 ? EDC_LOCK_PATIENT : EDC_LOCK_VIEW;
        emit LockModeChanged(lockMode);
        slotShowSelected(false);
        if (task)
            task->taskChanged();
        // Whether a patient is open must be asked after slotShowSelected, which closes the site
        // and may reopen the patient.
        const bool open = patientItem && isItemExpanded(patientItem);
        const bool print = (perm && perm->print_data) || (open && canUseBookmark());
        const bool bookmark = open && canUseBookmark();
        if (dataMenu) {
            dataMenu->setEnablePrint(print);
            dataMenu->setEnableSave(print);
            dataMenu->setEnableBookmark(bookmark);
        }
        printEnabled = print;
        bookmarkEnabled = bookmark;
        // The user may have picked another mode in the dialog, so the import right worked out
        // above is asked again with the mode now in force.
        patientImport = patientImportAllowed(perm, task ? task->getWorkMode() : EDC_WORK_VIEW);
        if (task && task->getWorkMode() == 0 && dataMenu)
            dataMenu->setEnableAssessmentNew(false);
    } else {
        // The old task is emptied before everything is selected.
        if (task)
            task->clear();
        autoSelectAll(w);
    }
    if (dataMenu) {
        dataMenu->setEnablePatientImport(patientImport);
        dataMenu->setEnableSaveDRF(false);
    }
    updateWindowTitle();
}

// Changes work mode and sign-off level while a task is under way. Going to View gives up the lock,
// going from View to a writing mode closes and reopens the patient, and other changes leave the
// page open.
void RecordTree::slotSetModeLevel()
{
    if (!task)
        return;
    const EDC_Work m0 = EDC_Work(task->getWorkMode());
    const int l0 = task->signOffLevel();
    int site = -1;
    qint64 id = -1;
    int visit = -1;
    int plate = -1;
    // The place is kept as numbers, not item pointers, since closing the patient may do away with
    // the items. The parents of a page are its visit, patient and site, in that order.
    if (plateItem) {
        plate = numberKey(plateItem);
        visit = numberKey(plateItem->parent());
        id = patientKey(plateItem->parent()->parent());
        site = siteKey(plateItem->parent()->parent()->parent());
    }
    AllSelect dlg(this);
    dlg.setWindowTitle(QStringLiteral("Ostrella") + tr(" - Change Mode & Level"));
    dlg.setStudy(study);
    dlg.setEdcTask(nullptr);
    dlg.showModeLevelInForce(task, m0, l0, task->isDoEc());
    dlg.setEdcTask(nullptr);
    dlg.setMinimumSize(dlg.sizeHint() + QSize(10, 10));
    if (dlg.exec() != QDialog::Accepted)
        return;
    EDC_Work m = EDC_WORK_VIEW;
    int l = 1;
    bool checks = false;
    dlg.getModeLevel(m, l, checks);
    bool reopen = false;
    if (m == EDC_WORK_VIEW) {
        const bool held = ((lockMode == EDC_LOCK_PATIENT || lockMode == EDC_LOCK_ASSESSMENT) && plateItem && lockedNode)
            || (lockMode == EDC_LOCK_PAGE && lockedPlate);
        // Pending changes are dealt with while the lock is still held. If the user backs out, the
        // mode and the lock stay as they were.
        if (held && !isSaveChange(lockMode == EDC_LOCK_PAGE ? lockedPlate : plateItem))
            return;
        // The unlock depends on the old lock mode, so it has to come before lockMode is set to
        // view.
        switch (lockMode) {
        case EDC_LOCK_PATIENT:
            __unlockPatient();
            break;
        case EDC_LOCK_ASSESSMENT:
            __unlockVisit();
            break;
        case EDC_LOCK_PAGE:
            __unlockPlate();
            break;
        default:
            break;
        }
        lockMode = EDC_LOCK_VIEW;
        emit LockModeChanged(EDC_LOCK_VIEW);
        if (dataMenu)
            dataMenu->setEnableAssessmentNew(false);
    } else if (m0 == EDC_WORK_VIEW || !isLockHeld()) {
        if (patientItem && isItemExpanded(patientItem)) {
            // These values replace those taken from the page, so a patient that is open without a
            // page can be reopened too.
            site = siteKey(patientItem->parent());
            id = patientKey(patientItem);
            slotAboutToCollapse(patientItem);
            if (!stepOk)
                return;
        }
        lockMode = EDC_LOCK_PATIENT;
        emit LockModeChanged(EDC_LOCK_PATIENT);
        reopen = true;
    }
    // Switching into this mode from another one also settles unsaved changes first; staying in it
    // does not ask.
    if (m == EDC_WORK_DDE && m != m0) {
        const bool held = ((lockMode == EDC_LOCK_PATIENT || lockMode == EDC_LOCK_ASSESSMENT) && plateItem && lockedNode)
            || (lockMode == EDC_LOCK_PAGE && lockedPlate);
        if (held && !isSaveChange(lockMode == EDC_LOCK_PAGE ? lockedPlate : plateItem))
            return;
    }
    // The task takes the new values only here, past each point where a save or a close can be
    // refused.
    task->workModeChosen = true;
    task->signLevelChosen = true;
    task->setWorkMode(int(m));
    task->signLevel = l;
    task->doEc = checks;
    if (dataMenu) {
        const EdcUserPerm *perm = study ? study->getUserPerm() : nullptr;
        dataMenu->setEnablePatientImport(patientImportAllowed(perm, int(m)));
    }
    if (EdcEC *ec = EDC::getEcHandler())
        ec->setPageChecksOn(checks);
    // One signal covers both values and is sent only if at least one of them differs from before.
    if (m != m0 || l != l0)
        emit ModeLevelChanged(m, l);
    // Reopening waits until the task has its new mode. With a page remembered, the path is
    // followed down to it and stops at the first step that fails; with only a patient, that
    // patient is opened; with an id of -1 nothing is.
    if (reopen) {
        if (plate > 0) {
            if (RecordTreeItem *p = openDataPatient(site, id))
                if (RecordTreeItem *v = openDataVisit(p, visit))
                    openDataPlate(v, plate);
        } else if (id >= 0) {
            openDataPatient(site, id);
        }
    }
}
