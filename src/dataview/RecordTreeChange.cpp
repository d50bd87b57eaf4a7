// Opening and leaving pages, patients and sites: the save question, the
// locks at the study's lock level, the record request, and the mouse, key
// and Return handling of the tree.

#include "dataview/ImgView.h"
#include "dataview/RecordDialogs.h"
#include "dataview/RecordTree.h"

#include "editcheck/EcNeed.h"
#include "editcheck/EdcEC.h"
#include "entry/EDC.h"
#include "login/EdcUserPerm.h"
#include "model/Study.h"
#include "tasks/EdcTask.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>

namespace {

// A null task counts as inactive, as does a task whose select mode is 0. Callers use the result to
// choose between stepping through task rows (TRAV_TASK) and stepping through all rows (TRAV_ALL).
bool taskSetActive(const EdcTask *task)
{
    return task && int(task->getSelectMode()) != 0;
}

// Shows the wait cursor for the life of a scope. Qt keeps override cursors on a stack, so each set
// needs exactly one restore: the destructor pops only what this object pushed, and a nested
// WaitCursor that finds the wait cursor already shown pushes nothing.
struct WaitCursor
{
    bool set = false;
    explicit WaitCursor(bool on)
    {
        const QCursor *shown = QApplication::overrideCursor();
        if (on && (!shown || shown->shape() != Qt::WaitCursor)) {
            QApplication::setOverrideCursor(Qt::WaitCursor);
            set = true;
        }
    }
    ~WaitCursor()
    {
        if (set)
            QApplication::restoreOverrideCursor();
    }
};

} // namespace

// Central step of the tree: moves to a row and, for a page, runs the save question, the locking
// and the record request. It returns nothing; callers read stepOk right after the call. stepOk
// starts false, so each bare return below means the step was stopped, while finish() sets it true
// unless the lock was refused.
void RecordTree::slotAboutToChange(QTreeWidgetItem *it)
{
    stepOk = false;
    if (!it)
        return;
    QTreeWidgetItem *current = it;
    LockState state = LOCK_STATE_NONE;
    // The row made current while the record was on its way, with where the
    // tree stood then.
    const QTreeWidgetItem *shownEarly = nullptr;
    QPoint shownAt;
    // Both scroll bars are read, so that finish() can tell whether the view has moved since the
    // row was made current early.
    const auto scrollPlace = [this]() { return QPoint(horizontalScrollBar()->value(), verticalScrollBar()->value()); };
    const auto makeCurrent = [&](QTreeWidgetItem *row) {
        // Made current, the row is selected alone, as the tree selects one
        // row at a time: it is selected here only where it was not.
        const QTreeWidgetItem *before = currentItem();
        setCurrentItem(row);
        if (!isItemSelected(row))
            setItemSelected(row, true);
        // A shown view scrolls to the row it has just made current by
        // itself; any other row is scrolled to here.
        const bool scrolled = before != row && currentItem() == row && isVisible() && hasAutoScroll()
            && QAbstractItemView::state() == NoState;
        if (!scrolled)
            scrollToItem(row);
    };
    // Common end of the paths that settle on a row. Example: the row was made current early with
    // the vertical bar at 120. If the bar still reads 120 and the row is still current and
    // selected, nothing is redone; if it now reads 180, the row is made current again and scrolled
    // back into view.
    const auto finish = [&]() {
        stepOk = state != LOCK_STATE_REFUSED;
        // A row made current early that is still current, selected and where
        // it was is not made so again.
        const bool stands = current && current == shownEarly && currentItem() == current && isItemSelected(current)
            && scrollPlace() == shownAt;
        if (current && !stands)
            makeCurrent(current);
        setEnableMenu();
    };
    // Depth 0 is a site, 1 a patient, 2 a visit and 3 a page. The upper rows need no record, so
    // they are just made current, without a save question or a lock.
    if (itemDepth(it) != 3) {
        finish();
        return;
    }
    // A second page must not be started while a record request is still running; stepOk stays
    // false, so the caller sees the step as not taken.
    if (inRequest())
        return;
    auto *item = static_cast<RecordTreeItem *>(it);
    // The page is already open or locked: it becomes the current row again, with no new lock and
    // no second request, so values entered on it are kept.
    if (item == plateItem || item == lockedPlate) {
        finish();
        return;
    }
    RecordTreeItem *visit = static_cast<RecordTreeItem *>(item->parent());
    // Tells the lock's outcome; a refused lock leaves the visit current.
    const auto lockTaken = [&](LockState outcome) {
        state = outcome;
        emit LockStatusChanged(state);
        if (state != LOCK_STATE_REFUSED)
            return true;
        current = visit;
        finish();
        return false;
    };
    switch (lockMode) {
    case EDC_LOCK_PATIENT:
        // The lock covers the whole patient, so changing pages needs no new lock. The page being
        // left is still asked about, but only while lockedNode is set; a "no" leaves everything as
        // it was.
        if (plateItem && lockedNode && !isSaveChange(plateItem))
            return;
        if (viewOnly) {
            emit LockStatusChanged(LOCK_STATE_VIEW_ONLY);
            state = LOCK_STATE_VIEW_ONLY;
        }
        break;
    case EDC_LOCK_ASSESSMENT:
        // The save question comes before any state is changed, as a refusal must leave the old
        // page open with its lock intact.
        if (plateItem && lockedNode && !isSaveChange(plateItem))
            return;
        // A page of another visit is let go before that visit's lock is given up, so that
        // plateItem does not point into a visit that is no longer locked.
        if (plateItem && plateItem->parent() != visit) {
            plateItem->setFocusItem(false);
            plateItem = nullptr;
        }
        // The view-only state belongs to one visit. On moving to another, the old visit gets its
        // status icon back and the flag is cleared, or the new visit would be opened read-only
        // too.
        if (viewOnlyVisit && viewOnly && viewOnlyVisit != visit) {
            updateVisitIcon(viewOnlyVisit, ICON_STATUS);
            viewOnly = false;
            viewOnlyVisit = nullptr;
        }
        // Moving between pages of the same visit keeps the lock already held. For another visit
        // the old lock is given back first, then the new one is asked for; if that is refused, the
        // new visit row becomes current and no page is opened.
        if (lockedNode != visit) {
            __unlockVisit();
            if (!lockTaken(__lockVisit(visit)))
                return;
        }
        break;
    case EDC_LOCK_PAGE:
        if (plateItem && viewOnly) {
            if (plateItem == item) {
                finish();
                return;
            }
            // A page shown for viewing only is let go without a save question.
            plateItem->setFocusItem(false);
            plateItem = nullptr;
        }
        // The locked page is saved and unlocked before the next one is locked. If the save
        // question is answered with a stop, the old page keeps its lock and the new one is never
        // asked for.
        if (lockedPlate && lockedPlate != item) {
            if (!isSaveChange(lockedPlate))
                return;
            __unlockPlate();
        }
        if (!lockedPlate) {
            if (!lockTaken(__lockPlate(item)))
                return;
        }
        break;
    default:
        break;
    }
    // Open the page. The rows' new looks are painted once, with the current
    // row's move at the end: not in the wait for the record and again after.
    const RowUpdateHold hold(this);
    // With the visit, patient or view lock mode the focus mark is moved here, from the old page to
    // the new one. In page mode this step leaves the marks alone.
    if (lockMode != EDC_LOCK_PAGE) {
        if (plateItem)
            plateItem->setFocusItem(false);
        item->setFocusItem(true);
    }
    plateItem = item;
    // Writing needs both a lock mode in the range from EDC_LOCK_PATIENT to EDC_LOCK_PAGE and no
    // view-only state. In patient mode the lock must also be held at this moment with lockedNode
    // set, otherwise the page opens read-only.
    bool readOnly = viewOnly || lockMode < EDC_LOCK_PATIENT || lockMode > EDC_LOCK_PAGE;
    if (lockMode == EDC_LOCK_PATIENT && !(isLockHeld() && lockedNode))
        readOnly = true;
    valueChanged = false;
    // Stays true through the request and the PlateSelected signal. slotReturnPressed() reads it to
    // ignore Return on sites, patients and visits meanwhile, so both ways out below have to clear
    // it.
    inSelectingPlate = true;
    // The clicked row is made current once the request has gone: the tree
    // shows it while the server finds the record, not after it. A request
    // that fails leaves the visit current, below.
    const auto showRow = [&]() {
        makeCurrent(item);
        shownEarly = item;
        shownAt = scrollPlace();
    };
    // On failure PlateSelected is not sent. The flag is cleared before finish() moves the tree
    // back to the visit; stepOk still becomes true there, since it tells of the lock and not of
    // the request.
    if (!requestRecord(item, showRow)) {
        inSelectingPlate = false;
        current = visit;
        finish();
        return;
    }
    // Three cases send a message: a page in view-only state in page mode, a lock mode outside the
    // writable range, and a writable page, which clears the old text. A read-only page in patient
    // or visit mode sends none, so the text shown before stays.
    if (readOnly && viewOnly && lockMode == EDC_LOCK_PAGE)
        emit RecordStatusMessage(tr("Page %1: locked by another user").arg(numberKey(item)),
            QPixmap(QStringLiteral(":/recordtree/circle_x_xpm")));
    else if (readOnly && (lockMode < EDC_LOCK_PATIENT || lockMode > EDC_LOCK_PAGE))
        emit RecordStatusMessage(tr("view only permission"), QPixmap(QStringLiteral(":/recordtree/circle_x_xpm")));
    else if (!readOnly)
        emit RecordStatusMessage(QString(), QPixmap());
    // The arrow keys set checkRetainPos, and it is used up here by one page, so a later click does
    // not inherit it. The position is kept only if preference bit 0x8000 is set and the page
    // belongs to the task. The signal goes out before PlateSelected, so its receivers know the
    // choice before the page is announced.
    const bool retain = checkRetainPos && (preference & 0x8000) && plateItem && isTaskPlate(plateItem);
    checkRetainPos = false;
    emit SetRetainPosition(retain);
    // Remembers the last task page opened, which showPatientBinder() opens again when no page is
    // open.
    if (isTaskPlate(item))
        prevPlNode = item;
    emit PlateSelected(item, readOnly);
    inSelectingPlate = false;
    finish();
}

// Asks about unsaved values and returns true if the caller may leave the page. False means stay: a
// field could not be left, the dialog was dismissed, or the save did not go through. Callers must
// ask before they clear plateItem or give up a lock.
bool RecordTree::isSaveChange(QTreeWidgetItem *plate)
{
    if (valueChanged) {
        if (!plate || itemDepth(plate) != 3)
            return true;
        // The field being edited is left first, so that its value is taken in before the image
        // view is asked whether anything changed.
        if (!EDC::leaveField(EDC::LeaveWithAllSteps))
            return false;
        if (imageView && imageView->isValueChanged()) {
            SaveForm dlg(this, true);
            dlg.setRecord(study, static_cast<RecordTreeItem *>(plate)->getRecord(), saveFlags[0], saveFlags[1],
                saveFlags[2], problemCounts[0], problemCounts[1], problemCounts[2], problemCounts[3]);
            dlg.setMinimumSize(dlg.sizeHint() + QSize(20, 40));
            if (dlg.exec() != QDialog::Accepted)
                return false;
            const int choice = dlg.getSaveMode();
            switch (choice) {
            case 1:
            case 2:
            case 3:
            case 5:
                // Success is read from valueChanged once the signal returns, so the receivers must
                // have done the save and cleared the flag by then. If it is still set, the save
                // counts as failed and the page is not left.
                emit SaveChange(SaveMode(choice));
                return !valueChanged;
            case 4:
                // The values are being dropped, so the needs waiting for the page's exit are
                // dropped with them, before the cancel is announced.
                if (ecNeed)
                    ecNeed->clearExitNeedData();
                emit SaveChange(SAVE_CANCEL);
                return !valueChanged;
            default:
                // Mode 0 keeps the user on the page; any other mode not listed above lets the step
                // go on without saving.
                return choice != 0;
            }
        }
    }
    // Reached when there was nothing to save. The needs gathered for the page's exit take effect
    // now: rows for them are created first, then the exit list is applied, then the tree is
    // updated from the result.
    if (ecNeed) {
        QList<NeedData *> exits = ecNeed->exitList;
        createEcNeedItems(nullptr, &exits);
        ecNeed->applyExitNeedData();
        applyEcNeed(nullptr);
    }
    return true;
}

// Puts the save question to the page that matters for the lock mode: the locked page in page mode,
// the open page under a patient or visit lock. Without such a page, without the lock, or in any
// other mode there is nothing to ask and the answer is true.
bool RecordTree::saveChange()
{
    switch (lockMode) {
    case EDC_LOCK_PATIENT:
    case EDC_LOCK_ASSESSMENT:
        return !plateItem || !lockedNode || isSaveChange(plateItem);
    case EDC_LOCK_PAGE:
        return !lockedPlate || isSaveChange(lockedPlate);
    default:
        return true;
    }
}

// Opens a page and makes sure it can be seen afterwards. Returns null if the row is not a page or
// the step was stopped; in that case no hidden row is shown.
RecordTreeItem *RecordTree::openDataPlate(QTreeWidgetItem *it)
{
    if (!it || itemDepth(it) != 3)
        return nullptr;
    slotAboutToChange(it);
    if (!stepOk)
        return nullptr;
    auto *page = static_cast<RecordTreeItem *>(it);
    auto *visit = static_cast<RecordTreeItem *>(page->parent());
    // A hidden row that is opened on purpose is noted in ecNeed and marked as pinned before it is
    // shown. Example: with visit 10 and page 3 both hidden, the pair "10" and empty is added for
    // the visit, then "10" and "3" for the page.
    if (isItemHidden(visit)) {
        if (ecNeed)
            ecNeed->addNeedData(QString::number(numberKey(visit)), QString(), false, false);
        visit->pinned = true;
        setItemHidden(visit, false);
    }
    if (isItemHidden(page)) {
        if (ecNeed)
            ecNeed->addNeedData(QString::number(numberKey(visit)), QString::number(numberKey(page)), false, false);
        page->pinned = true;
        setItemHidden(page, false);
    }
    return page;
}

// Finds the page by its number among the visit's children and opens the first match. Null means
// that the row is no visit, the visit has no such page, or the page could not be opened.
RecordTreeItem *RecordTree::openDataPlate(QTreeWidgetItem *visit, int plate)
{
    if (!visit || itemDepth(visit) != 2)
        return nullptr;
    for (int i = 0; i < visit->childCount(); ++i)
        if (numberKey(visit->child(i)) == plate)
            return openDataPlate(visit->child(i));
    return nullptr;
}

// Takes a patient or a visit; for a patient the first visit that fits spec is used. Returns true
// only if a page was found and the step to it went through, which callers use to decide whether
// more is left to do.
bool RecordTree::openFirstPageOf(QTreeWidgetItem *item, TravSpec spec)
{
    QTreeWidgetItem *visit = itemDepth(item) == 2 ? item : getFirstVisit(item, spec);
    if (!visit)
        return false;
    // The visit is opened before its first page is looked for.
    if (!isItemExpanded(visit))
        __openVisit(visit);
    RecordTreeItem *page = getFirstPlate(visit, spec);
    if (!page)
        return false;
    slotAboutToChange(page);
    if (!stepOk)
        return false;
    // Sent after the page is open, as the field index refers to the new page.
    emit FieldIndexSelected(0);
    return true;
}

// Handles a press on a row by itself and does not pass it to the base class; only a press on empty
// space goes there. Moving, expanding and collapsing are announced by signals, and presses during
// a record request are dropped.
void RecordTree::mousePressEvent(QMouseEvent *event)
{
    if (inRequest())
        return;
    QTreeWidgetItem *item = itemAt(event->position().toPoint());
    if (!item) {
        VXtreeWidget::mousePressEvent(event);
        return;
    }
    if (item != currentItem())
        emit AboutToChange(item);
    const int depth = itemDepth(item);
    const int x = event->position().toPoint().x();
    const int left = header()->sectionViewportPosition(0);
    const int indent = indentation();
    // Tells whether the press fell on the expander area; pages have none. Example with an indent
    // of 20, a decorated root and the column at 0: a site takes x from 0 to 20, a patient from 1
    // to 40, a visit from 21 to 60.
    const bool onExpander = depth < 3 && x >= left && x <= left + indent * (depth + (rootIsDecorated() ? 1 : 0))
        && x > indent * (depth - 1);
    if (onExpander) {
        if (isItemExpanded(item)) {
            emit AboutToCollapse(item);
        } else {
            emit AboutToExpand(item);
            // stepOk is read as soon as the signal returns, so whatever expands the row has to be
            // connected directly; a queued slot would leave an older value here.
            if (stepOk && (depth == 1 || depth == 2)) {
                // With a page open and bit 0x40 clear, that page is kept. If __openPatient()
                // cleared the bit because its trigger queue had left a page open, the bit is put
                // back now, so the exception holds for this one expansion.
                if (plateItem && !(preference & 0x40)) {
                    if (isTrigNode) {
                        preference |= 0x40;
                        isTrigNode = false;
                    }
                } else {
                    QTreeWidgetItem *patient = depth == 1 ? item : item->parent();
                    const TravSpec spec = taskSetActive(task) && isTaskPatient(patient) ? TRAV_TASK : TRAV_ALL;
                    // When the first page opens, the work is done and the message below is
                    // skipped.
                    if (openFirstPageOf(item, spec))
                        return;
                }
            }
        }
    }
    showDRFmesg();
}

// Gives the watched widget's key presses to the tree. True means the key is used up; during a
// record request that holds for every key, so typing cannot start another step.
bool RecordTree::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return VXtreeWidget::eventFilter(watched, event);
    if (inRequest())
        return true;
    auto *key = static_cast<QKeyEvent *>(event);
    switch (key->key()) {
    case Qt::Key_Tab:
        // Tab is swallowed while no page is open or locked, since there are no fields to move to;
        // otherwise it goes on to the watched widget.
        return !plateItem && !lockedPlate;
    case Qt::Key_Right:
    case Qt::Key_Down:
    case Qt::Key_Left:
    case Qt::Key_Up: {
        // A held arrow key would ask for one record after another, so only the first press counts.
        if (key->isAutoRepeat())
            return true;
        // Has to be set before the page is opened, as slotAboutToChange() reads and clears it.
        checkRetainPos = true;
        const TravSpec spec = taskSetActive(task) ? TRAV_TASK : TRAV_ALL;
        const bool forward = key->key() == Qt::Key_Right || key->key() == Qt::Key_Down;
        RecordTreeItem *page = forward ? getNextPlate(spec) : getPrevPlate(spec);
        if (page && page != plateItem) {
            emit AboutToChange(page);
            if (stepOk)
                showDRFmesg();
            return true;
        }
        // The step led back to the page already open: the key is used up without opening it again.
        // Only when no page was found does the base class get the key.
        if (page)
            return true;
        return VXtreeWidget::eventFilter(watched, event);
    }
    default:
        return VXtreeWidget::eventFilter(watched, event);
    }
}

// Return toggles sites, patients and visits, and opens a page if none is open yet. Unlike a mouse
// press, it first closes another open site or patient, and stops if that close is refused.
void RecordTree::slotReturnPressed(QTreeWidgetItem *item)
{
    if (!item)
        return;
    switch (itemDepth(item)) {
    case 0:
        if (inSelectingPlate)
            return;
        if (siteItem && siteItem != item && isItemExpanded(siteItem)) {
            slotAboutToCollapse(siteItem);
            if (!stepOk)
                return;
            siteItem = nullptr;
        }
        if (isItemExpanded(item))
            slotAboutToCollapse(item);
        else
            slotAboutToExpand(item);
        break;
    case 1:
        if (inSelectingPlate)
            return;
        if (patientItem && patientItem != item && isItemExpanded(patientItem)) {
            slotAboutToCollapse(patientItem);
            if (!stepOk)
                return;
            patientItem = nullptr;
        }
        if (isItemExpanded(item)) {
            slotAboutToCollapse(item);
        } else {
            slotAboutToExpand(item);
            // Opening the patient may already have opened a page through the trigger queue; that
            // page is kept, and the first page is opened only if there is none.
            if (stepOk && !plateItem)
                openFirstPageOf(item, taskSetActive(task) && isTaskPatient(item) ? TRAV_TASK : TRAV_ALL);
        }
        break;
    case 2:
        if (inSelectingPlate)
            return;
        if (isItemExpanded(item)) {
            slotAboutToCollapse(item);
        } else {
            slotAboutToExpand(item);
            // An open page is replaced by the visit's first page only if preference bit 0x40 is
            // set.
            if (stepOk && (!plateItem || (preference & 0x40)))
                openFirstPageOf(item, taskSetActive(task) && isTaskPatient(item->parent()) ? TRAV_TASK : TRAV_ALL);
        }
        break;
    case 3:
        if (!plateItem)
            slotAboutToChange(item);
        break;
    default:
        break;
    }
    // Puts back the preference bit that __openPatient() cleared for this step; without this the
    // user's setting would stay off.
    if (plateItem && isTrigNode) {
        preference |= 0x40;
        isTrigNode = false;
    }
}

// Opens a visit, patient or site and reports through stepOk. Sites and patients are held to one at
// a time, so the one already open is closed first and may refuse.
void RecordTree::slotAboutToExpand(QTreeWidgetItem *item)
{
    stepOk = false;
    if (!item)
        return;
    const int depth = itemDepth(item);
    WaitCursor cursor(depth < 2);
    if (depth == 2) {
        if (__openVisit(item)) {
            setItemSelected(item, true);
            setCurrentItem(item);
            stepOk = true;
        }
    } else if (depth == 1) {
        if (patientItem && patientItem != item && !__closePatient(patientItem))
            return;
        // Both flags are reset before the call, because opening the patient may set them anew.
        // selOpenPid comes back true when the trigger queue left a page open; the patient row then
        // does not take the selection away from that page.
        viewOnly = false;
        selOpenPid = false;
        if (__openPatient(item)) {
            patientItem = static_cast<RecordTreeItem *>(item);
            stepOk = true;
            setEnableMenu();
            if (!selOpenPid) {
                setItemSelected(item, true);
                setCurrentItem(item);
            }
        }
    } else if (depth == 0) {
        if (siteItem && siteItem != item) {
            if (!__closeSite(siteItem))
                return;
            siteItem = nullptr;
        }
        if (__openSite(item)) {
            siteItem = static_cast<RecordTreeItem *>(item);
            stepOk = true;
            setEnableMenu();
        }
        viewOnly = false;
        // The site row becomes current even if the site did not open; stepOk alone tells the two
        // apart.
        setItemSelected(item, true);
        setCurrentItem(item);
    }
    // Measured after the row has opened. In a tree 300 wide, a row starting beyond 240 is centred;
    // others are scrolled only as far as needed.
    const QRect r = visualItemRect(item);
    scrollToItem(
        item, r.left() > width() * 4 / 5 ? QAbstractItemView::PositionAtCenter : QAbstractItemView::EnsureVisible);
}

// Opens a patient in a fixed order: lock, keys, edit checks, rows, triggers, needs, menu, visits.
// A refused lock or failed key request returns false before any row is shown.
bool RecordTree::__openPatient(QTreeWidgetItem *it)
{
    if (!it || itemDepth(it) != 1)
        return false;
    auto *patient = static_cast<RecordTreeItem *>(it);
    // A task with work mode 0 allows no writing, so the tree falls back to the view lock mode
    // before the choice of lock below.
    if (lockMode != EDC_LOCK_VIEW && task && task->getWorkMode() == 0) {
        lockMode = EDC_LOCK_VIEW;
        emit LockModeChanged(EDC_LOCK_VIEW);
    }
    bool locked = false;
    if (lockMode == EDC_LOCK_PATIENT) {
        const LockState state = __lockPatient(patient);
        emit LockStatusChanged(state);
        if (state == LOCK_STATE_REFUSED)
            return false;
        // A lock state that is neither refused nor OK still opens the patient, but with locked
        // false: triggers do not run and no lock is given back on failure.
        locked = state == LOCK_STATE_OK;
    }
    // Each way out from here on has to send RunLongJob(false) to match.
    emit RunLongJob(true);
    if (!requestKeysForPatient(patient)) {
        emit RunLongJob(false);
        // A patient that does not open gives its lock back.
        if (locked)
            __unlockPatient();
        return false;
    }
    if (ecNeed && EDC::getEcHandler())
        EDC::getEcHandler()->execOpenBinder(quint64(patientKey(patient)), locked);
    showVisits(patient);
    if (!isItemExpanded(patient)) {
        setItemExpanded(patient, true);
        updatePatientIcon(patient, locked ? ICON_LOCKED : ICON_STATUS);
    }
    // Set before the trigger queue runs, so that pages opened by the triggers find this patient as
    // the open one.
    patientItem = patient;
    isTrigNode = false;
    if (locked) {
        emit RunTriggerQueue();
        if (plateItem) {
            selOpenPid = true;
            // Bit 0x40 would let the first page replace the one the triggers opened. It is
            // switched off for now, and isTrigNode records that the mouse or Return handling must
            // switch it on again.
            if (preference & 0x40) {
                preference &= ~0x40;
                isTrigNode = true;
            }
        }
    }
    if (ecNeed && ecNeed->count() > 0) {
        QList<NeedData *> committed = ecNeed->needList;
        createEcNeedItems(patient, &committed);
        applyEcNeed(patient);
    }
    showTaskCount(patient);
    if (dataMenu && study) {
        EdcUserPerm *perm = study->getUserPerm();
        // Either the PDF right or the image right allows bookmarks, and bookmarks in turn allow
        // printing. With print_data alone, print and save are enabled but bookmarks are not.
        const bool bookmark = perm && (perm->bookmark_pdf || perm->print_image);
        printEnabled = (perm && perm->print_data) || bookmark;
        bookmarkEnabled = bookmark;
        dataMenu->setEnablePrint(printEnabled);
        dataMenu->setEnableSave(printEnabled);
        dataMenu->setEnableBookmark(bookmarkEnabled);
        dataMenu->setEnableAssessmentNew(
            hasInterim && lockMode >= EDC_LOCK_PATIENT && lockMode <= EDC_LOCK_PAGE && locked);
        dataMenu->setEnableSelectM_L(!(task && task->isPrefModeLevelLocked()));
    }
    // For a task patient the task visits are opened, and with the binder button off the hidden
    // rows are brought back. For others, preference bit 0x40000000 opens all visits; that moves
    // the rows, so the open page is scrolled to again.
    if (taskSetActive(task) && isTaskPatient(patient)) {
        openAllVisits(patient, TRAV_TASK);
        if (!isBinderBtnOn)
            showPatientBinder(false);
        emit PatientBinderOpened(true);
    } else {
        if (preference & 0x40000000) {
            openAllVisits(patient, TRAV_ALL);
            if (plateItem)
                scrollToItem(plateItem);
        }
        emit PatientBinderOpened(false);
    }
    emit RunLongJob(false);
    emit KeyListChanged(!keyViewMode);
    return true;
}

// Closes a visit, patient or site; stepOk stays false if the close was refused, for instance by
// the save question.
void RecordTree::slotAboutToCollapse(QTreeWidgetItem *item)
{
    stepOk = false;
    if (!item)
        return;
    const int depth = itemDepth(item);
    if (depth == 2) {
        if (__closeVisit(item)) {
            setItemSelected(item, true);
            setCurrentItem(item);
            stepOk = true;
        }
        return;
    }
    if (depth == 1) {
        if (!__closePatient(item))
            return;
        setItemSelected(item, true);
        setCurrentItem(item);
    } else if (depth == 0) {
        if (!__closeSite(item))
            return;
        setItemSelected(item, true);
        setCurrentItem(item);
        siteItem = nullptr;
    } else {
        return;
    }
    // Closing a patient or site leaves no open page or lock, so the pointers to them are dropped
    // together. siteItem is cleared only for a site, as closing a patient leaves its site open.
    patientItem = nullptr;
    lockedNode = nullptr;
    viewOnlyVisit = nullptr;
    plateItem = nullptr;
    lockedPlate = nullptr;
    viewOnly = false;
    stepOk = true;
    setEnableMenu();
}

// Returns true also when there is nothing to close, so callers may pass null or a collapsed visit.
// The save question comes first, because saveChange() needs plateItem and the lock pointers as
// they still stand.
bool RecordTree::__closeVisit(QTreeWidgetItem *visit)
{
    if (!visit || itemDepth(visit) != 2 || !isItemExpanded(visit))
        return true;
    if (lockMode == EDC_LOCK_PAGE && lockedPlate && lockedPlate->parent() == visit) {
        if (!saveChange())
            return false;
        __unlockPlate();
        emit LockStatusChanged(LOCK_STATE_OK);
    } else if (lockMode == EDC_LOCK_ASSESSMENT && lockedNode == visit) {
        if (!saveChange())
            return false;
        __unlockVisit();
        // Under a patient lock the page is only asked about: the lock covers the other visits too
        // and is kept.
        emit LockStatusChanged(LOCK_STATE_OK);
    } else if (lockMode == EDC_LOCK_PATIENT && lockedNode && plateItem && plateItem->parent() == visit) {
        if (!saveChange())
            return false;
    }
    if (plateItem && plateItem->parent() == visit) {
        plateItem->setFocusItem(false);
        plateItem = nullptr;
        valueChanged = false;
        if (!viewOnly && lockMode != EDC_LOCK_PATIENT)
            emit RecordStatusMessage(QString(), QPixmap());
        emit PlateSelected(nullptr, true);
        // View-only state ends with the visit under a visit or page lock; under a patient lock it
        // applies to the whole patient and stays.
        if (lockMode == EDC_LOCK_ASSESSMENT || lockMode == EDC_LOCK_PAGE) {
            emit LockStatusChanged(LOCK_STATE_OK);
            viewOnly = false;
        }
    }
    setItemExpanded(visit, false);
    updateVisitIcon(visit, ICON_STATUS);
    return true;
}

// Saves, unlocks and collapses a patient, then removes its keys, which also happens if it was not
// expanded. patientItem is not cleared here; callers do that or set it to the next patient.
bool RecordTree::__closePatient(QTreeWidgetItem *it)
{
    if (!it || itemDepth(it) != 1)
        return true;
    auto *patient = static_cast<RecordTreeItem *>(it);
    if (isItemExpanded(patient)) {
        if (lockMode == EDC_LOCK_PAGE && lockedPlate) {
            if (!saveChange())
                return false;
            __unlockPlate();
        } else if (lockMode == EDC_LOCK_ASSESSMENT && lockedNode) {
            // Closing the visit brings its own save question and unlock with it.
            if (!__closeVisit(lockedNode))
                return false;
        } else if (lockMode == EDC_LOCK_PATIENT && lockedNode) {
            if (!saveChange())
                return false;
            __unlockPatient();
        }
        if (task) {
            // Clearing the mark of a lock held by someone else can change the work mode. Example:
            // 0 before and 2 after turns the lock mode from view to patient. This must follow the
            // unlocking above, which goes by the old lock mode.
            const int before = task->getWorkMode();
            task->setRecLockByOther(false);
            if (dataMenu) {
                dataMenu->workMode = EDC_Work(task->getWorkMode());
                dataMenu->workLevel = task->signOffLevel();
            }
            if (task->getWorkMode() != before) {
                lockMode = task->getWorkMode() != 0 ? EDC_LOCK_PATIENT : EDC_LOCK_VIEW;
                emit LockModeChanged(lockMode);
            }
        }
        if (plateItem) {
            plateItem->setFocusItem(false);
            plateItem = nullptr;
        }
        valueChanged = false;
        emit PlateSelected(nullptr, true);
        setItemExpanded(patient, false);
        if (dataMenu && study) {
            EdcUserPerm *perm = study->getUserPerm();
            const bool bookmarkRight = perm && (perm->bookmark_pdf || perm->print_image);
            // With no patient open, bookmarks need both the right and a task list that is not
            // empty. With print_image alone and 0 tasks, print and bookmark are off; with 3 tasks
            // both are on. print_data enables printing in either case.
            const bool nonEmpty = task && task->taskCount() > 0;
            dataMenu->setEnableAssessmentNext(false);
            dataMenu->setEnablePageNext(false);
            printEnabled = (perm && perm->print_data) || (nonEmpty && bookmarkRight);
            bookmarkEnabled = nonEmpty && bookmarkRight;
            dataMenu->setEnablePrint(printEnabled);
            dataMenu->setEnableSave(printEnabled);
            dataMenu->setEnableBookmark(bookmarkEnabled);
            dataMenu->setEnableAssessmentNew(false);
            dataMenu->setEnableSelectM_L(true);
        }
    }
    if (ecNeed)
        ecNeed->clear();
    deleteKeysForPatient(patient);
    if (lockMode >= EDC_LOCK_PATIENT && lockMode <= EDC_LOCK_PAGE)
        emit LockStatusChanged(LOCK_STATE_OK);
    // The remembered task page belongs to the patient being closed and must not be opened again
    // from the next one.
    prevPlNode = nullptr;
    emit TaskMessage(QString());
    emit RecordStatusMessage(QString(), QPixmap());
    emit PatientBinderOpened(false);
    emit KeyListChanged(!keyViewMode);
    return true;
}

// The open patient is closed first if it belongs to this site, and its refusal leaves the site
// open. The site's IDs are removed and currentSite is set to -1 even if the row was already
// collapsed.
bool RecordTree::__closeSite(QTreeWidgetItem *it)
{
    if (!it || itemDepth(it) != 0)
        return true;
    auto *site = static_cast<RecordTreeItem *>(it);
    if (isItemExpanded(site)) {
        if (patientItem && patientItem->parent() == site) {
            if (!__closePatient(patientItem))
                return false;
            patientItem = nullptr;
        }
        setItemExpanded(site, false);
        setIcon(site, QStringLiteral("folder_closed_xpm"));
        if (dataMenu)
            dataMenu->setEnablePatientNext(false);
    }
    deleteIDsForCenter(site);
    if (study && study->getUserPerm())
        study->getUserPerm()->currentSite = -1;
    emit TaskMessage(QString());
    emit KeyListChanged(!keyViewMode);
    return true;
}

bool RecordTree::closeSite()
{
    if (siteItem && isItemExpanded(siteItem)) {
        slotAboutToCollapse(siteItem);
        return stepOk;
    }
    return true;
}

// An unknown or already collapsed site counts as closed, so the answer is true; false means that
// the close was refused.
bool RecordTree::closeSite(int site)
{
    RecordTreeItem *s = findSite(site);
    if (s && isItemExpanded(s)) {
        slotAboutToCollapse(s);
        return stepOk;
    }
    return true;
}

// Collapses every visit but leaves the patient open. A page or visit lock is given back, while a
// patient lock is kept. Returns false if no patient is open or the save was refused.
bool RecordTree::slotCloseAllVisit()
{
    if (!patientItem || !isItemExpanded(patientItem))
        return false;
    if (lockMode == EDC_LOCK_PAGE && lockedPlate) {
        if (!isSaveChange(lockedPlate))
            return false;
        __unlockPlate();
    } else if (lockMode == EDC_LOCK_ASSESSMENT && lockedNode) {
        if (!__closeVisit(lockedNode))
            return false;
    } else if (lockMode == EDC_LOCK_PATIENT && lockedNode && plateItem) {
        if (!isSaveChange(plateItem))
            return false;
    }
    if (plateItem) {
        plateItem->setFocusItem(false);
        plateItem = nullptr;
    }
    valueChanged = false;
    emit PlateSelected(nullptr, true);
    // The save question is already settled, so the rows are collapsed directly and not through
    // __closeVisit().
    for (int i = 0; i < patientItem->childCount(); ++i)
        if (isItemExpanded(patientItem->child(i)))
            setItemExpanded(patientItem->child(i), false);
    // The patient is no page, so this only makes its row current and refreshes the menu.
    slotAboutToChange(patientItem);
    return true;
}

// With on set, only visits and pages of the task stay visible; with it off, the others come back
// unless edit checks hide them. Returns false if the open page has to go and its save question
// stops that.
bool RecordTree::showPatientBinder(bool on)
{
    isBinderBtnOn = on;
    if (patientItem && isItemExpanded(patientItem)) {
        if (on && plateItem && !isTaskVisit(plateItem->parent())) {
            if (!__closeVisit(plateItem->parent()))
                return false;
            setCurrentItem(patientItem);
            scrollToItem(patientItem);
        }
        if (on && plateItem && !isTaskPlate(plateItem)) {
            // In page mode the locked page is asked about; in the other modes the open page is,
            // and only while lockedNode is set.
            if (lockMode == EDC_LOCK_PAGE ? (lockedPlate && !isSaveChange(lockedPlate))
                                          : (lockedNode && !isSaveChange(plateItem)))
                return false;
            plateItem->setFocusItem(false);
            // The parent is made current while plateItem still points to the page.
            setCurrentItem(plateItem->parent());
            scrollToItem(plateItem->parent());
            plateItem = nullptr;
            valueChanged = false;
            emit PlateSelected(nullptr, true);
        }
        for (int i = 0; i < patientItem->childCount(); ++i) {
            auto *v = static_cast<RecordTreeItem *>(patientItem->child(i));
            if (columnNumber(v, COL_FLAG) >= 1)
                continue;
            const bool taskVisit = isTaskVisit(v);
            if (isItemHidden(v)) {
                bool anyVisible = false;
                // A visit comes back only if at least one of its pages is not hidden, so no empty
                // visit appears. Visits hidden by the filter are skipped before their pages are
                // touched, so switching it off finds those pages as they were.
                for (int j = 0; j < v->childCount() && !anyVisible; ++j)
                    anyVisible = !isItemHidden(v->child(j));
                if (!v->ecHidden && !v->needHidden && (taskVisit || !on) && anyVisible)
                    setItemHidden(v, false);
            } else if (taskVisit) {
                // A task visit whose task pages are all hidden would show nothing under the
                // filter, so it is hidden as well.
                bool anyTask = false;
                for (int j = 0; j < v->childCount() && !anyTask; ++j)
                    anyTask = !isItemHidden(v->child(j)) && isTaskPlate(v->child(j));
                if (on && !anyTask)
                    setItemHidden(v, true);
            } else if (on) {
                setItemHidden(v, true);
            }
            if (isItemHidden(v))
                continue;
            __openVisit(v);
            for (int j = 0; j < v->childCount(); ++j) {
                auto *p = static_cast<RecordTreeItem *>(v->child(j));
                if (isItemHidden(p)) {
                    // ecHidden and needHidden outrank the binder button: a page with either mark
                    // stays hidden whichever way the button is switched.
                    if (!p->ecHidden && !p->needHidden && !(on && !isTaskPlate(p)))
                        setItemHidden(p, false);
                } else if (on && !isTaskPlate(p)) {
                    setItemHidden(p, true);
                }
            }
        }
        // The index is rebuilt after the rows have been shown or hidden, and before a page is
        // opened again.
        indexPlateForPatient(patientItem);
        if (!plateItem && prevPlNode && !isItemHidden(prevPlNode))
            slotAboutToChange(prevPlNode);
        emit KeyListChanged(!keyViewMode);
    }
    if (plateItem)
        scrollToItem(plateItem);
    else if (currentItem())
        scrollToItem(currentItem());
    return true;
}
