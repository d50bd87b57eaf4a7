// The open page's record and the record locks of the tree.

#include "dataview/RecordTree.h"

#include "model/PageReply.h"
#include "model/PlateLabel.h"
#include "model/QcRecord.h"
#include "model/Record.h"
#include "model/RsnRecord.h"
#include "model/Study.h"
#include "net/DB.h"
#include "net/PageAnew.h"
#include "tasks/EdcTask.h"
#include "widgets/AskForm.h"

#include <QApplication>
#include <QTextStream>

// ---- the page's record

namespace {

// The n-th field of a reply line, as QString::section gives it, found in
// place: the line is not split into all its fields for one of them.
QString lineField(const QString &line, int n)
{
    // With "a|b|c" and n = 1, from moves to 2, the next bar is at 3, and the text between them is
    // "b". A missing field gives an empty string, and the last field runs to the end of the line.
    qsizetype from = 0;
    for (int i = 0; i < n; ++i) {
        from = line.indexOf(QLatin1Char('|'), from);
        if (from < 0)
            return QString();
        ++from;
    }
    const qsizetype to = line.indexOf(QLatin1Char('|'), from);
    return line.mid(from, to < 0 ? -1 : to - from);
}

} // namespace

// Asks for the page's record and waits until the request is over. Status 404 also counts as
// success: the server answered that there is no record. The optional meanwhile runs once this
// request has been sent, so the caller can use the waiting time.
bool RecordTree::requestRecord(RecordTreeItem *item, const std::function<void()> &meanwhile)
{
    if (!connectionReady() || !item || itemDepth(item) != 3)
        return false;
    const int plate = numberKey(item);
    const int visit = numberKey(item->parent());
    const qint64 id = patientKey(item->parent()->parent());
    DB *db = study->getDB();
    const quint16 req = db->getRecord(this, quint64(id), unsigned(plate), unsigned(visit));
    // Emptied before the wait, so a failed read does not leave the level of an earlier one;
    // buildRecord fills it from a data line.
    item->levelText.clear();
    QMetaObject::Connection sent;
    // The lambda holds meanwhile and sent by reference. That holds up only because this function
    // stays in sendAndWait and cuts the connection before it returns.
    if (meanwhile)
        sent = connect(db, &DB::requestSent, this, [req, &meanwhile, &sent](quint16 gone) {
            // The signal comes for other requests on the same connection too; those are passed
            // over.
            if (gone != req)
                return;
            // Cut before the call, so that meanwhile runs once at most, even if it leads to
            // further requests.
            QObject::disconnect(sent);
            meanwhile();
        });
    int status = 0;
    sendAndWait(req, item, &status);
    disconnect(sent);
    return status == 200 || status == 404;
}

// Takes the reply line by line into the item's record: a data line replaces the record, and the
// image, query and reason lines after it are added to it. The record, the status, the icons and
// then the label are brought up to date in that order, each building on the one before.
void RecordTree::buildRecord(QTextStream &reply, RecordTreeItem *item)
{
    reply.setEncoding(QStringConverter::Utf8);
    if (!item || itemDepth(item) != 3)
        return;
    const int plate = numberKey(item);
    const int visit = numberKey(item->parent());
    const qint64 id = patientKey(item->parent()->parent());
    bool sawData = false;
    bool sawQuery = false;
    // Points into the current record's own list of images. It is null until a data line has come,
    // and image lines are then passed over.
    QHash<QString, Record *> *secondary = nullptr;
    PageReply page(reply, study);
    page.askedFor(id, unsigned(visit), unsigned(plate));
    // The copy of what was read stays on the item; checkLostLock later compares the server's page
    // with it.
    page.keepCopy(&item->readCopy);
    // A page read while its lock was not held may change before it is saved, so it is marked to be
    // read again first.
    item->readAnew = readWithoutLock();
    PageReply::Line line;
    while (page.next(line)) {
        if (line.kind == 'd') {
            if (line.isLost()) {
                // A lost page keeps its record object, but its queries and reasons go before the
                // lost record is set.
                if (Record *r = item->getRecord()) {
                    r->deleteQCs();
                    r->deleteRSNs();
                    r->setLOST(new LOST_record(line.lost));
                }
                // Secondary images do not follow a lost page.
                secondary = nullptr;
            } else {
                // The old record is freed here and the line gives up the new one to the item. The
                // secondary pointer must be moved with it, as it pointed into the old record.
                delete item->getRecord();
                Record *r = line.record.release();
                item->setRecord(r);
                secondary = &r->getSecondaryList();
            }
            item->levelText = line.isLost() ? lineField(line.lost, 1) : item->getRecord()->fieldText(1);
            sawData = true;
        } else if (line.kind == 'i') {
            // An image name already in the list is skipped before a record is made for it, so
            // nothing is replaced in the list.
            if (!secondary || secondary->contains(line.imageName))
                continue;
            secondary->insert(line.imageName, PageReply::imageRecord(line));
        } else if (line.query) {
            sawQuery = true;
            // The query is released from the line only when there is a record to take it;
            // otherwise the line keeps ownership.
            if (Record *r = item->getRecord())
                r->addQC(line.query.release());
        } else if (line.reason) {
            if (Record *r = item->getRecord())
                r->addRSN(line.reason.release());
        }
    }
    // The server sent no data for the page. With queries alone it counts as missing and its record
    // is marked new; with nothing at all, a page that had a status gets a blank record and
    // NodeNone. A page already at NodeNone keeps the record it has.
    if (!sawData) {
        if (sawQuery) {
            if (Record *r = item->getRecord()) {
                r->setField(0, 8);
                r->setField(1, 0);
                r->isNew = true;
            }
            setNodeStatus(item, NodeMissing);
        } else if (getNodeStatus(item) != NodeNone) {
            Record *old = item->getRecord();
            // The new record is set before the old one is deleted, so the item does not point to
            // freed memory in between.
            item->setRecord(newRecord(id, plate, visit, 3, 0));
            delete old;
            setNodeStatus(item, NodeNone);
        }
    }
    // The page comes first because the visit combines the statuses stored on its pages.
    updatePlateIcon(item, ICON_STATUS);
    updateVisitIcon(item->parent(), ICON_STATUS);
    if (study && !(preference & 0x2000))
        updatePlateLabel(item);
}

// Looks down the tree by site, patient, visit and plate, taking the last three from the record.
// Gives null when the row is not in the tree, for instance because its patient has no child rows.
RecordTreeItem *RecordTree::getPlateItem(int site, Record *record) const
{
    if (!record)
        return nullptr;
    for (int i = 0; i < topLevelItemCount(); ++i) {
        QTreeWidgetItem *s = topLevelItem(i);
        if (siteKey(s) != site)
            continue;
        for (int j = 0; j < s->childCount(); ++j) {
            QTreeWidgetItem *p = s->child(j);
            if (patientKey(p) != record->getPatientID())
                continue;
            for (int k = 0; k < p->childCount(); ++k) {
                QTreeWidgetItem *v = p->child(k);
                if (numberKey(v) != int(record->getVisitNumber()))
                    continue;
                for (int m = 0; m < v->childCount(); ++m)
                    if (numberKey(v->child(m)) == int(record->getPlateNumber()))
                        return static_cast<RecordTreeItem *>(v->child(m));
            }
        }
    }
    return nullptr;
}

void RecordTree::clear()
{
    // The tree's pointers to rows are dropped before QTreeWidget::clear deletes the rows, and the
    // lock is given back while the tree still knows it.
    siteItem = patientItem = plateItem = nullptr;
    lockedNode = lockedPlate = viewOnlyVisit = prevPlNode = nullptr;
    releaseLock();
    viewOnly = false;
    valueChanged = false;
    QTreeWidget::clear();
}

void RecordTree::clearScreen()
{
    if (plateItem) {
        // The focus mark is taken off while plateItem still names the row; the signal then tells
        // listeners that no page is open.
        plateItem->setFocusItem(false);
        plateItem = nullptr;
    }
    emit PlateSelected(nullptr, true);
}

// True means that the row is a page and the signal was sent. Whether the page has such a field is
// not checked here.
bool RecordTree::openDataField(QTreeWidgetItem *plate, int field)
{
    if (!plate || itemDepth(plate) != 3)
        return false;
    emit FieldSelected(field);
    return true;
}

// ---- locks

namespace {

// The patient, visit and plate keys of an item at or below a patient.
void keysOf(const QTreeWidgetItem *item, qint64 &id, int &visit, int &plate)
{
    // A level below the item is given as -1: a visit row gives its patient and visit, with plate
    // -1. The item must be at depth 1 to 3.
    const int depth = VXtreeWidget::itemDepth(item);
    const QTreeWidgetItem *pat = depth == 3 ? item->parent()->parent() : depth == 2 ? item->parent() : item;
    id = RecordTree::patientKey(pat);
    visit = depth >= 2 ? RecordTree::numberKey(depth == 3 ? item->parent() : item) : -1;
    plate = depth == 3 ? RecordTree::numberKey(item) : -1;
}

// A lock refused by another user names the other owner.
void noteOwner(int status, QString &owner)
{
    if (status == 409)
        owner = RecordTree::otherOwnerText();
}

} // namespace

// The one way in which the tree gets a lock, for a patient, a visit or a page; the path says
// which. The owner text is filled only when another user holds the lock, so false with an empty
// owner means some other failure. Callers must have checked that there is a study and a connection
// object.
bool RecordTree::takeTreeLock(RecordTreeItem *item, const RequestPath &path, QString &owner)
{
    // A lock the tree holds and the server holds for it is the tree's
    // still; a lost one is asked for again, and its old handle goes only
    // once the new one holds it.
    if (treeLock.path() == path.path() && treeLock.isHeld())
        return true;
    DB *db = study->getDB();
    quint64 id = 0;
    qint64 visit = -1;
    qint64 plate = -1;
    // Levels the path does not name stay at -1, and these decide which of the three lock requests
    // is sent. A path with patient and visit but no plate asks for the visit.
    SessionLocks::recordLockKeys(path.path(), id, visit, plate);
    const quint16 req = plate >= 0 ? db->lock(this, id, unsigned(visit), unsigned(plate))
        : visit >= 0               ? db->lock(this, id, unsigned(visit))
                                   : db->lock(this, id);
    // The task hears only of patient locks. Its mark is cleared before the request and set again
    // below for any status but 200, not just for a lock held by another user.
    if (task && plate < 0 && visit < 0)
        task->setRecLockByOther(false);
    int status = 0;
    sendAndWait(req, item, &status);
    if (status == 200) {
        // The assignment is where the old handle is given up, so a refused request leaves the
        // former handle in place.
        treeLock = db->adoptLock(path.path());
        return true;
    }
    if (task && plate < 0 && visit < 0)
        task->setRecLockByOther(true);
    noteOwner(status, owner);
    return false;
}

bool RecordTree::lockPlate(RecordTreeItem *item, QString &owner)
{
    // takeTreeLock uses the study and its database without testing them, so this and the two
    // methods below check both first.
    if (!item || itemDepth(item) != 3 || !study || !study->getDB())
        return false;
    qint64 id;
    int visit, plate;
    keysOf(item, id, visit, plate);
    return takeTreeLock(item, DB::lockPath(quint64(id), visit, plate), owner);
}

bool RecordTree::lockVisit(RecordTreeItem *item, QString &owner)
{
    if (!item || itemDepth(item) != 2 || !study || !study->getDB())
        return false;
    qint64 id;
    int visit, plate;
    keysOf(item, id, visit, plate);
    return takeTreeLock(item, DB::lockPath(quint64(id), visit), owner);
}

bool RecordTree::lockPatient(RecordTreeItem *item, QString &owner)
{
    if (!item || itemDepth(item) != 1 || !study || !study->getDB())
        return false;
    return takeTreeLock(item, DB::lockPath(quint64(patientKey(item))), owner);
}

void RecordTree::releaseLock()
{
    // Let go whatever the server holds: where the lock was lost, the
    // session asks nothing of the server, and a take-back already asked is
    // given back as soon as it comes.
    treeLock.release();
}

// The node the open page is worked under, in the tree's lock mode, while
// the tree takes it for locked.
RecordTreeItem *RecordTree::lockedItem() const
{
    // Null in view mode and other modes, which retakeLock takes to mean that there is nothing to
    // hold.
    switch (lockMode) {
    case EDC_LOCK_PATIENT:
    case EDC_LOCK_ASSESSMENT:
        return lockedNode;
    case EDC_LOCK_PAGE:
        return lockedPlate;
    default:
        return nullptr;
    }
}

void RecordTree::slotLockLost(const QString &lockPath)
{
    // News about a lock other than the tree's own does not touch the open page.
    if (!treeLock || treeLock.path() != lockPath)
        return;
    // Whatever page of the patient, visit or page it covered is open stood
    // unguarded: another session may have changed it meanwhile.
    if (plateItem)
        plateItem->readAnew = true;
}

void RecordTree::slotLockTakenBack(const QString &lockPath)
{
    // Held again, but free meanwhile: another session may have changed the
    // page in the gap.
    slotLockLost(lockPath);
}

// Says whether a page read now is unprotected. In a mode that takes no locks this is false, since
// reading without one is normal there.
bool RecordTree::readWithoutLock() const
{
    return !treeLock.isHeld()
        && (lockMode == EDC_LOCK_PATIENT || lockMode == EDC_LOCK_ASSESSMENT || lockMode == EDC_LOCK_PAGE);
}

// Takes a lost lock again at the level of the current mode. True also when nothing was lost or
// nothing is locked, so the caller may go on; the refusal is filled only when the result is false.
bool RecordTree::retakeLock(QString &refusal)
{
    RecordTreeItem *item = lockedItem();
    if (!item || !treeLock || treeLock.isHeld())
        return true;
    // Emptied first, so that the text used below belongs to this attempt; if it is still empty,
    // the user is told that no answer came.
    lockRefusal.clear();
    QString owner;
    const bool held = lockMode == EDC_LOCK_PAGE ? lockPlate(item, owner)
        : lockMode == EDC_LOCK_ASSESSMENT       ? lockVisit(item, owner)
                                                : lockPatient(item, owner);
    if (held)
        return true;
    refusal = lockRefusal.isEmpty() ? tr("the server did not answer") : lockRefusal;
    return false;
}

// To be asked before a page is written. First the lock must be held, then a page marked readAnew
// is read from the server and compared with the copy taken when it was opened. LockRefused means
// to try again later, ReadAnew that the page could not be confirmed unchanged, and MayWrite that
// saving may go on. In the first two cases the reason is in why.
RecordTree::WriteCheck RecordTree::checkLostLock(RecordTreeItem *page, QString &why)
{
    why.clear();
    QString refusal;
    if (!retakeLock(refusal)) {
        why = tr("The page was not saved: its lock, which the session lost, could not be taken again. The server "
                 "says: \"%1\"<br>What was typed is kept: save again once the lock is free.")
                  .arg(refusal.toHtmlEscaped());
        return LockRefused;
    }
    // A page whose lock was held throughout carries no mark, so it costs no extra read.
    if (!page || !page->readAnew || itemDepth(page) != 3)
        return MayWrite;
    qint64 id;
    int visit, plate;
    keysOf(page, id, visit, plate);
    // Cleared before the read's wait: a loss told during it marks the page
    // again and is not forgotten.
    page->readAnew = false;
    PageCopy now;
    if (PageAnew::check(study, quint64(id), unsigned(visit), unsigned(plate), page->readCopy, why, &now)
        != PageAnew::Unchanged) {
        // Marked again, so the next attempt to save repeats the comparison and does not pass on
        // the strength of this one.
        page->readAnew = true;
        return ReadAnew;
    }
    // A loss told during the read leaves the page to read anew, and the lock
    // to take again, before any write.
    if (page->readAnew || !treeLock.isHeld()) {
        page->readAnew = true;
        why = tr("The page was not saved: the session lost its lock again while the page was read anew.<br>What "
                 "was typed is kept: save again.");
        return LockRefused;
    }
    // Found as it was opened, under the lock held again: the page's copy is
    // this read from now on.
    page->readCopy = now;
    return MayWrite;
}

namespace {

// Sets up the shared dialog afresh on each call, as its buttons and texts may be left from another
// question. The minimum size is taken after the texts are set, since it depends on them.
int askLock(AskForm *ask, const QString &yes, const QString &no, const QString &mesg, const QString &question)
{
    ask->setButtonLabel(yes, no);
    ask->setWindowTitle(QStringLiteral("Ostrella") + RecordTree::tr(" - Database Lock"));
    ask->setMesg(ask->windowTitle(), mesg, question, true);
    ask->setMinimumSize(ask->sizeHint());
    return ask->exec();
}

// Another user holds the lock: does the user open the item in view mode?
bool openInViewMode(AskForm *ask, const QString &mesg, const QString &question)
{
    return askLock(ask, RecordTree::tr("Yes"), RecordTree::tr("No"), mesg, question) == 1;
}

// The label a lock question names, or the number and "(none)" without one.
QString labelOr(const QString &label, int number)
{
    // Visit 30 without a label is named "30 (none)".
    return label.isEmpty() ? QString::number(number) + QLatin1Char(' ') + RecordTree::tr("(none)") : label;
}

} // namespace

// Gets the lock for one page, or offers to open it for viewing. Does nothing unless the tree locks
// by page.
LockState RecordTree::__lockPlate(QTreeWidgetItem *it)
{
    if (!it || itemDepth(it) != 3 || lockMode != EDC_LOCK_PAGE)
        return LOCK_STATE_NONE;
    auto *item = static_cast<RecordTreeItem *>(it);
    // Each page is asked for anew, so a view-only answer for the page before does not carry over.
    viewOnly = false;
    QString owner;
    if (lockPlate(item, owner)) {
        lockedPlate = item;
        item->setFocusItem(true);
        return LOCK_STATE_OK;
    }
    // Without the lock the page shown is cleared, before any question is put.
    valueChanged = false;
    emit PlateSelected(nullptr, true);
    // Viewing is offered only when another user holds the lock; any other failure is a plain
    // refusal.
    if (owner.isEmpty())
        return LOCK_STATE_REFUSED;
    const int plate = numberKey(item);
    const int visit = numberKey(item->parent());
    QString label;
    if (study) {
        const PlateLabel def(study->getPlate(unsigned(plate)));
        label = study->pageMap.getLabel(&def, visit, QStringLiteral("???"), nullptr, true);
    }
    if (openInViewMode(askDlg, tr("Page <b>%1</b> is locked by another user.").arg(labelOr(label, plate)),
            tr("Open this page in view mode?"))) {
        // The page becomes the open one but not lockedPlate, so __unlockPlate has nothing to give
        // back for it.
        viewOnly = true;
        plateItem = item;
        item->setFocusItem(true);
        return LOCK_STATE_VIEW_ONLY;
    }
    return LOCK_STATE_REFUSED;
}

// The shared course for visit and patient locks; the caller supplies the depth, the mode, the
// methods that lock and draw, and the question. Depth and mode must both match, otherwise the
// state is NONE and nothing is sent.
LockState RecordTree::lockNode(QTreeWidgetItem *it, int depth, EDC_Lock mode,
    bool (RecordTree::*take)(RecordTreeItem *, QString &), void (RecordTree::*updateIcon)(QTreeWidgetItem *, IconType),
    bool clearsPage, const std::function<bool(RecordTreeItem *)> &askView)
{
    if (!it || itemDepth(it) != depth || lockMode != mode)
        return LOCK_STATE_NONE;
    // View mode, once chosen, holds for the node: later calls neither ask the server nor the user
    // again.
    if (viewOnly)
        return LOCK_STATE_VIEW_ONLY;
    auto *item = static_cast<RecordTreeItem *>(it);
    QString owner;
    if ((this->*take)(item, owner)) {
        (this->*updateIcon)(item, ICON_LOCKED);
        // Only a lock that was really got sets the node, so in view mode unlockNode does not find
        // one to release.
        lockedNode = item;
        return LOCK_STATE_OK;
    }
    if (clearsPage) {
        valueChanged = false;
        emit PlateSelected(nullptr, true);
    }
    // The question is put only if an owner is known; askView may also note things of its own when
    // the answer is yes.
    if (owner.isEmpty() || !askView(item))
        return LOCK_STATE_REFUSED;
    (this->*updateIcon)(item, ICON_LOCKED_BY_OTHER);
    viewOnly = true;
    return LOCK_STATE_VIEW_ONLY;
}

LockState RecordTree::__lockVisit(QTreeWidgetItem *it)
{
    return lockNode(it, 2, EDC_LOCK_ASSESSMENT, &RecordTree::lockVisit, &RecordTree::updateVisitIcon, true,
        [this](RecordTreeItem *item) {
            const int visit = numberKey(item);
            const VisitRecord *entry = study ? study->visitMap.getVisitRecord(visit) : nullptr;
            const QString label = labelOr(entry ? entry->getLabel(visit) : QString(), visit);
            if (!openInViewMode(askDlg, tr("Assessment <b>%1</b> is locked by another user.").arg(label),
                    tr("Open this assessment in view mode?")))
                return false;
            // Noted only after a yes, so the tree knows which visit is open without its lock.
            viewOnlyVisit = item;
            return true;
        });
}

LockState RecordTree::__lockPatient(QTreeWidgetItem *it)
{
    // Passing false leaves the page on screen when the patient's lock is refused, unlike for a
    // visit.
    return lockNode(it, 1, EDC_LOCK_PATIENT, &RecordTree::lockPatient, &RecordTree::updatePatientIcon, false,
        [this](RecordTreeItem *item) {
            // The question shows with the normal cursor even during a long job.
            const QCursor *shown = QApplication::overrideCursor();
            const bool waiting = shown && shown->shape() == Qt::WaitCursor;
            if (waiting)
                QApplication::restoreOverrideCursor();
            const bool view = openInViewMode(askDlg, tr("Patient %1 is locked by another user.").arg(patientKey(item)),
                tr("Open this patient in view mode?"));
            // Put back only if it was taken off above, so the override cursors stay balanced for
            // the job that set them.
            if (waiting)
                QApplication::setOverrideCursor(Qt::WaitCursor);
            return view;
        });
}

void RecordTree::__unlockPlate()
{
    if (lockMode != EDC_LOCK_PAGE || !lockedPlate)
        return;
    // The lock goes back first; the row's focus mark and the pointer are cleared after it.
    releaseLock();
    lockedPlate->setFocusItem(false);
    lockedPlate = nullptr;
}

void RecordTree::unlockNode(EDC_Lock mode, void (RecordTree::*updateIcon)(QTreeWidgetItem *, IconType))
{
    if (lockMode != mode || !lockedNode)
        return;
    releaseLock();
    RecordTreeItem *node = lockedNode;
    // Cleared before the redraw, so that the update already sees the node as not locked;
    // updateVisitIcon compares its row with this pointer.
    lockedNode = nullptr;
    (this->*updateIcon)(node, ICON_STATUS);
}

void RecordTree::__unlockVisit()
{
    unlockNode(EDC_LOCK_ASSESSMENT, &RecordTree::updateVisitIcon);
}

void RecordTree::__unlockPatient()
{
    unlockNode(EDC_LOCK_PATIENT, &RecordTree::updatePatientIcon);
}

// Leaves the tree without a lock and in view mode, whichever mode it was in.
void RecordTree::unlock()
{
    // The unlock methods do nothing unless their own mode is still set, so the mode may change
    // only after this switch.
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
    // Whatever node the tree worked under, no lock is its own now.
    releaseLock();
    lockMode = EDC_LOCK_VIEW;
}
