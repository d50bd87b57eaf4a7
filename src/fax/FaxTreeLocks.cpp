// The fax page list: opening and leaving pages, the key locks it holds, the
// record of a filed page, the save offer and the dispatch of its replies.

#include "fax/FaxTree.h"

#include "app/menus/FaxMenu.h"
#include "dataview/SaveForm.h"
#include "editcheck/EdcEC.h"
#include "entry/EDC.h"
#include "fax/FaxView.h"
#include "login/EdcUserPerm.h"
#include "model/PageReply.h"
#include "model/QcRecord.h"
#include "model/Record.h"
#include "model/RsnRecord.h"
#include "model/Study.h"
#include "net/DB.h"
#include "net/DBEvent.h"
#include "net/EdcRequest.h"
#include "net/PageAnew.h"
#include "net/VXeventLoop.h"
#include "tasks/EdcTask.h"
#include "widgets/AskForm.h"
#include "widgets/MesgForm.h"

#include <QApplication>
#include <QCursor>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QScopedValueRollback>
#include <QTextStream>

#include <algorithm>

// ---- opening a page -------------------------------------------------------------

void FaxTree::slotAboutToChange(QTreeWidgetItem *treeItem)
{
    // The awaited image name goes first, even if the change is then refused, so an image that
    // still arrives under the old name no longer matches in slotImageAvailable and does not end a
    // wait there.
    req_raster.clear();
    auto *item = static_cast<FaxTreeItem *>(treeItem);
    if (!item || inRequest())
        return;
    // Leaving the open page comes before anything of the new row is touched. When isSaveChange
    // answers false the method stops here, with workingItem, its keys and its locks as they were.
    if (workingItem && item != workingItem) {
        if (!isSaveChange())
            return;
        workingItem->initOnDiscard();
        workingItem->setFocusItem(false);
        workingItem->setSelected(false);
        // Runs from the end because unlock takes the entry out of keyLocks: with 3 entries the
        // indexes 2, 1, 0 stay valid, while counting up would skip entries.
        for (int i = int(keyLocks.size()) - 1; i >= 0; --i)
            unlock(keyLocks.at(i));
    }
    workingItem = item;
    item->setFocusItem(true);
    emit RecordStatusMessage(QString(), QPixmap());
    // Cleared here as well as in lock(), because the branches for new and done pages below never
    // call lock() and would keep the refusal noted for the page before.
    if (edcTask)
        edcTask->setRecLockByOther(false);

    const int status = item->getFaxStatus();
    if (status == FAX_DONE) {
        emit FaxSelected(nullptr, true);
        emit RecordStatusMessage(tr("This fax is already done."), FaxPictures::pixmap(FaxPictures::DoneArrow));
    } else if (status >= FAX_FINAL && status <= FAX_PENDING) {
        // A filed page is locked before its record is asked for: buildRecord looks up the lock
        // entry by these keys and keeps the copy of the page in it. A refused lock does not stop
        // the opening, it only makes the page read-only.
        bool readOnly = false;
        if (!lock(getPidNum(item), getVstNum(item), getPltNum(item))) {
            emit RecordStatusMessage(
                tr("This page is locked by another user"), FaxPictures::pixmap(FaxPictures::CircleX));
            readOnly = true;
        }
        if (!requestRecord(item, false)) {
            // The page is not opened: the lock taken for it goes too.
            unlock(getPidNum(item), getVstNum(item), getPltNum(item));
            return;
        }
        if (faxView)
            faxView->setWorkMode(EDC_Work(3));
        if (faxMenu)
            faxMenu->workMode = EDC_Work(3);
        emit FaxSelected(item, readOnly);
    } else {
        // A new page takes no lock and asks for no record here. The keys it shows now are handed
        // to backupKeys before the user can type over them, so that keysDifferFromBackup has
        // something to compare with.
        item->backupKeys(
            item->text(FaxTreeItem::ColId), item->text(FaxTreeItem::ColVisit), item->text(FaxTreeItem::ColPlate));
        if (faxView)
            faxView->setWorkMode(EDC_Work(3));
        if (faxMenu)
            faxMenu->workMode = EDC_Work(3);
        emit FaxSelected(item, false);
    }
    // The signals above run other code before they return, so the state is looked at again: the
    // row is left alone once the study is closing, and workingItem may have been cleared by then.
    if (EdcEC *ec = EDC::getEcHandler(); ec && ec->isEcCloseStudy())
        return;
    if (workingItem)
        emit TaskMessage(positionText());
    item->setSelected(true);
    setCurrentItem(item);
    scrollToItem(item);
}

// ---- key locks --------------------------------------------------------------------

bool FaxTree::isLocked(qint64 id, int visit, int plate) const
{
    for (const FaxKeyLock *l : keyLocks)
        if (l->id == id && l->visit == visit && l->plate == plate)
            return true;
    return false;
}

// Takes the lock of one page and files it in keyLocks. Keys already listed give true at once, with
// no request and no NeedPassword signal, and an entry whose handle was lost still counts as
// listed; retakeLostLocks is what regains it. False leaves keyLocks unchanged.
bool FaxTree::lock(qint64 id, int visit, int plate)
{
    if (isLocked(id, visit, plate))
        return true;
    if (inRequest())
        return false;
    // Keeps slotRequestError from opening a box for a refused lock, which the caller tells in its
    // own way. The flag stays off after this method, until unlock of an entry, unlockFax or
    // requestRecord turns it on again.
    showRequestErrors = false;
    if (!edcTask || !connectionReady())
        return false;
    edcTask->setRecLockByOther(false);
    LockHandle handle = takeKeyLock(id, visit, plate);
    if (!handle) {
        if (edcTask)
            edcTask->setRecLockByOther(true);
        return false;
    }
    // keyLocks holds plain pointers and owns them: an entry made here or in transferLock lives
    // until unlock(FaxKeyLock *) deletes it. The handle is moved in, so the entry is its one
    // holder.
    auto *l = new FaxKeyLock;
    l->id = id;
    l->visit = visit;
    l->plate = plate;
    l->handle = std::move(handle);
    keyLocks.append(l);
    EdcUserPerm *perm = study ? study->getUserPerm() : nullptr;
    emit NeedPassword(perm && perm->needPassword(quint64(id), unsigned(visit), unsigned(plate)));
    return true;
}

// Waits for the server's answer and gives back an empty handle when the lock was not granted.
// lockRefusal is overwritten with the request's message either way, so it is worth reading only
// after an empty handle.
LockHandle FaxTree::takeKeyLock(qint64 id, int visit, int plate)
{
    // The wait is the list's as its other requests' are: a row clicked
    // meanwhile opens nothing under the page whose keys are being locked.
    const QScopedValueRollback<bool> awaited(keyLockAwaited, true);
    EdcRequest request(study->getDB());
    LockHandle handle = request.takeLock(quint64(id), visit, plate);
    lockRefusal = request.message;
    return handle;
}

// Releases one entry and deletes it. A pointer that is not in the list is only compared, never
// followed, so asking again for an entry already released is harmless and answers true.
bool FaxTree::unlock(FaxKeyLock *entry)
{
    if (!keyLocks.contains(entry))
        return true;
    showRequestErrors = true;
    // Its handle ends with it, lost or not: the unlock goes where the
    // server holds the lock and no other part does.
    keyLocks.removeAll(entry);
    // The entry has left keyLocks before it is deleted, so code run by the NeedPassword signal, or
    // a scan such as isLocked, cannot come upon a freed pointer.
    delete entry;
    emit NeedPassword(false);
    return true;
}

void FaxTree::unlock()
{
    // Each release emits NeedPassword, and a slot may shorten the list further, so the index is
    // tested again. If 3 entries shrink to none during the first release, indexes 1 and 0 are
    // skipped instead of read past the end.
    for (int i = int(keyLocks.size()) - 1; i >= 0; --i)
        if (i < keyLocks.size())
            unlock(keyLocks.at(i));
}

// Finds the entry by its three keys and returns straight after releasing it, because the release
// changes the list this loop walks. Keys that are not listed count as released, so a caller need
// not know whether its lock was granted.
bool FaxTree::unlock(qint64 id, int visit, int plate)
{
    for (FaxKeyLock *l : std::as_const(keyLocks))
        if (l->id == id && l->visit == visit && l->plate == plate)
            return unlock(l);
    return true;
}

// Files a lock that was obtained elsewhere, without a request or a NeedPassword signal. If the
// keys are already listed, the existing entry stays and the handle passed in ends with this call.
void FaxTree::transferLock(qint64 id, int visit, int plate, LockHandle handle)
{
    if (isLocked(id, visit, plate))
        return;
    auto *l = new FaxKeyLock;
    l->id = id;
    l->visit = visit;
    l->plate = plate;
    l->handle = std::move(handle);
    keyLocks.append(l);
}

// The entry stays listed when its lock is lost, so the page remains open. readAnew notes that the
// copy in read can no longer be relied on, because another user may store the page while nobody
// holds it.
void FaxTree::slotLockLost(const QString &lockPath)
{
    for (FaxKeyLock *l : std::as_const(keyLocks))
        if (l->handle.path() == lockPath)
            l->readAnew = true;
}

// Getting the lock back does not clear readAnew but sets it: the page may have been stored by
// someone else in between. Only a comparison in retakeLostLocks or a fresh read under the lock
// clears it.
void FaxTree::slotLockTakenBack(const QString &lockPath)
{
    for (FaxKeyLock *l : std::as_const(keyLocks))
        if (l->handle.path() == lockPath)
            l->readAnew = true;
}

namespace {

QString pageKeysWords(const FaxKeyLock *l)
{
    return FaxTree::tr("patient %1, visit %2, plate %3").arg(l->id).arg(l->visit).arg(l->plate);
}

} // namespace

// Prepares the given pages for a save in two passes: first every lost lock among them is taken
// again, then each page marked readAnew is compared with the stored one. Comparing before all
// locks are held would leave time for a page to change afterwards. False comes with either refusal
// or changed filled; locks of pages not in the list are left alone.
bool FaxTree::retakeLostLocks(const QList<FaxPageKeys> &pages, QString &refusal, QString &changed)
{
    refusal.clear();
    changed.clear();
    const auto written = [&pages](const FaxKeyLock *l) {
        return std::any_of(pages.cbegin(), pages.cend(),
            [l](const FaxPageKeys &k) { return k.id == l->id && k.visit == l->visit && k.plate == l->plate; });
    };
    for (FaxKeyLock *l : std::as_const(keyLocks)) {
        if (!l->lost() || !written(l))
            continue;
        // Emptied so that an older refusal is not quoted for this page. Without a connection
        // takeKeyLock is not called, the text stays empty, and the message falls back to the
        // server not having answered.
        lockRefusal.clear();
        LockHandle again = connectionReady() ? takeKeyLock(l->id, l->visit, l->plate) : LockHandle();
        if (!again) {
            // The server's words are escaped because the message around them is rich text with its
            // own line break tag; a "<" in them would otherwise be taken as markup.
            const QString said = lockRefusal.isEmpty() ? tr("the server did not answer") : lockRefusal;
            refusal = tr("The lock of %1, which the session lost, could not be taken again. The server says: "
                         "\"%2\"<br>What was typed is kept: save again once the lock is free.")
                          .arg(pageKeysWords(l), said.toHtmlEscaped());
            return false;
        }
        // The new hold's handle first, then the old one's end: the lock
        // stays the session's throughout.
        l->handle = std::move(again);
    }
    // Unlike the first pass, this one goes on after a changed page, so the user reads about all of
    // them at once: two changed pages give two paragraphs. A changed page keeps readAnew set and
    // is compared again at the next attempt.
    for (FaxKeyLock *l : std::as_const(keyLocks)) {
        if (!l->readAnew || !written(l))
            continue;
        QString why;
        PageCopy now;
        if (PageAnew::check(study, quint64(l->id), unsigned(l->visit), unsigned(l->plate), l->read, why, &now)
            != PageAnew::Unchanged) {
            if (!changed.isEmpty())
                changed += QLatin1String("<br><br>");
            changed += tr("<b>Patient %1, visit %2, plate %3:</b> ").arg(l->id).arg(l->visit).arg(l->plate) + why;
            continue;
        }
        // The copy just fetched becomes the one later comparisons start from, and only then is the
        // mark cleared.
        l->read = now;
        l->readAnew = false;
    }
    return changed.isEmpty();
}

// Goes by the keys the row has at this moment, so after keys are typed over it finds the lock of
// the new keys, not of the old ones. Null when the row is null or its keys are not locked.
FaxKeyLock *FaxTree::lockOf(const FaxTreeItem *item) const
{
    if (!item)
        return nullptr;
    const qint64 id = getPidNum(item);
    const int visit = getVstNum(item);
    const int plate = getPltNum(item);
    for (FaxKeyLock *l : keyLocks)
        if (l->id == id && l->visit == visit && l->plate == plate)
            return l;
    return nullptr;
}

// Gives back the hold on the new queue's pages, which faxesLocked tracks apart from the key locks.
// False also means that there was nothing to release. If the server does not answer 200 the flag
// stays set, so a later call tries again.
bool FaxTree::unlockFax()
{
    showRequestErrors = true;
    if (!edcTask || !faxesLocked || !connectionReady())
        return false;
    const quint16 req = study->getDB()->newRecordOperation(this, QByteArray(), 2);
    if (sendAndWait(req, nullptr) != 200)
        return false;
    faxesLocked = false;
    return true;
}

// Releases the key locks, then the queue, then empties the list. The result of unlockFax is not
// looked at: the rows go even when the server could not be reached.
void FaxTree::unlockAll()
{
    unlock();
    unlockFax();
    clear();
    workingItem = nullptr;
    valueChanged = false;
}

bool FaxTree::deleteAllFax()
{
    // The working row and the selection are dropped, and listeners told so with a null page,
    // before clear() deletes the rows they may point to. The events processed in between let the
    // wait cursor appear.
    workingItem = nullptr;
    setCurrentItem(nullptr);
    emit FaxSelected(nullptr, true);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QApplication::processEvents();
    clear();
    QApplication::restoreOverrideCursor();
    unlockAll();
    return true;
}

// ---- a filed page's record ----------------------------------------------------------

bool FaxTree::requestRecord(FaxTreeItem *item, bool intoSecondary)
{
    showRequestErrors = true;
    // The reply comes in through event(), which has no such argument, so the choice of slot
    // travels to buildRecord in this member. It is reset after the wait, or a later reply would
    // land in the wrong slot.
    fetchIntoSecondary = intoSecondary;
    bool ok = false;
    if (item && connectionReady()) {
        // A lookup that goes into the secondary slot answers for these keys
        // only: a key with no stored record (a 404, or a reply without a
        // record line) must find none, not the record of earlier keys.
        if (intoSecondary || item->getFaxStatus() == FAX_NEW)
            item->forgetSecondary();
        const int plate = getPltNum(item);
        const int visit = getVstNum(item);
        const qint64 id = getPidNum(item);
        // The order here is patient, plate, visit, while lock() and buildRecord's askedFor take
        // visit before plate. All are plain numbers, so a swap would compile and fetch another
        // page.
        const quint16 req = study->getDB()->getRecord(this, quint64(id), unsigned(plate), unsigned(visit));
        const int status = sendAndWait(req, item);
        // A 404 is a valid answer, meaning that no record is stored at these keys. Only other
        // statuses, a missing row or no connection make the request fail.
        ok = status == 200 || status == 404;
    }
    fetchIntoSecondary = false;
    return ok;
}

void FaxTree::buildRecord(QTextStream &reply, FaxTreeItem *item)
{
    reply.setEncoding(QStringConverter::Utf8);
    if (!item)
        return;
    // A new page's own record is the one being worked on, so what the server has at its keys goes
    // to the secondary slot even when fetchIntoSecondary is off. A filed page is filled into its
    // record slot unless the secondary one was asked for.
    const bool intoRecord = item->getFaxStatus() != FAX_NEW && !fetchIntoSecondary;
    const QString name = getFaxName(item);
    const int plate = getPltNum(item);
    const int visit = getVstNum(item);
    const qint64 id = getPidNum(item);
    bool sawData = false;
    QHash<QString, Record *> *images = nullptr;
    auto target = [&]() { return intoRecord ? item->getRecord() : item->getSecondary(); };
    auto setTarget = [&](Record *r) {
        if (intoRecord)
            item->setRecord(r);
        else
            item->setSecondary(r);
    };
    PageReply page(reply, study);
    page.askedFor(id, unsigned(visit), unsigned(plate));
    // The page as read under its lock, whichever slot it goes to: a save
    // of these keys stores over it.
    if (FaxKeyLock *l = lockOf(item)) {
        // Set before the first line is read, so that the copy covers the whole reply. A read made
        // while the lock is held is up to date; one made while it is lost must be compared again
        // before a save.
        page.keepCopy(&l->read);
        l->readAnew = l->lost();
    }
    PageReply::Line line;
    while (page.next(line)) {
        // A data line starts a record and replaces what its slot held. The image, query and reason
        // lines after it are added to that record or its page, and are dropped if no data line
        // came first to give them a place.
        if (line.kind == 'd') {
            Record *old = target();
            // The other slot may hold the same record (never deleted twice).
            if (old && old != (intoRecord ? item->getSecondary() : item->getRecord()) && old != item->getBackup())
                delete old;
            setTarget(nullptr);
            if (!line.isLost()) {
                setTarget(line.record.release());
                // Images are listed with the row's own record even when the data goes to the
                // secondary slot. For a name that comes twice the first entry is kept.
                images = item->getRecord() ? &item->getRecord()->getSecondaryList() : nullptr;
            } else {
                // A lost page has no data record to take over from the line, so one is made for
                // its keys to carry the LOST entry.
                Record *r = newRecord(name, id, plate, visit, 3, 0);
                if (r)
                    r->setLOST(new LOST_record(line.lost));
                setTarget(r);
            }
            item->setSecondaryFlag(!intoRecord);
            sawData = true;
        } else if (line.kind == 'i') {
            if (images && !images->contains(line.imageName))
                images->insert(line.imageName, PageReply::imageRecord(line));
        } else if (line.query) {
            if (Record *r = target())
                r->addQC(line.query.release());
        } else if (line.reason) {
            if (Record *r = target())
                r->addRSN(line.reason.release());
        }
    }
    // A reply without a data line means nothing is stored at these keys, so the row must not claim
    // a secondary record.
    if (!sawData)
        item->setSecondaryFlag(false);
}

// ---- the save offer -----------------------------------------------------------------

bool FaxTree::emitSaveChange(int mode)
{
    // The signal returns nothing, so success is read from valueChanged: whoever handles the save
    // or discard must have cleared it by the time emit returns. If it is still set, the caller
    // stays on the page.
    emit SaveChange(mode);
    return !valueChanged;
}

bool FaxTree::isSaveChange()
{
    // Keys still being typed are checked first, as a save checks them: until
    // then the page counts as unchanged, its save buttons off and the lock of
    // its old keys given back, and its changes would go without a question.
    if (workingItem && faxView && !faxView->verifyEditedKeys())
        return false;
    // True means that the page may be left, not that something changed. No open page, no change, a
    // done page or no record all pass without a question.
    if (!workingItem || !valueChanged || workingItem->getFaxStatus() == FAX_DONE || !workingItem->getRecord())
        return true;
    Record *r = workingItem->getRecord();
    // Without the lock of the record's keys the page could not be saved, so no save is offered and
    // the user may go on.
    if (!isLocked(r->getPatientID(), int(r->getVisitNumber()), int(r->getPlateNumber())))
        return true;
    if (!EDC::leaveField(EDC::LeaveWithAllSteps))
        return false;
    // Asked again from the view, because leaving the field may have run steps that alter values;
    // the check at the top used the state before them.
    if (!faxView || !faxView->isValueChanged())
        return true;
    SaveForm form(this, false);
    form.setRecord(study, r, saveEnables[0], saveEnables[1], saveEnables[2], problemCounts[0], problemCounts[1],
        problemCounts[2], problemCounts[3]);
    form.setMinimumSize(form.sizeHint() + QSize(20, 40));
    if (form.exec() != QDialog::Accepted)
        return false;
    switch (form.getSaveMode()) {
    case 1:
        return emitSaveChange(SaveFinal);
    case 2:
        return emitSaveChange(SaveIncomplete);
    case 3:
        return emitSaveChange(SavePending);
    case 4:
        if (!emitSaveChange(SaveDiscard))
            return false;
        // The page's changes go, its keys with them: the row shows again
        // the keys the page had when it was opened.
        if (workingItem)
            workingItem->initOnDiscard();
        return true;
    default:
        return true;
    }
}

bool FaxTree::saveOnLeave()
{
    if (topLevelItemCount() == 0)
        return true;
    if (!isSaveChange())
        return false;
    // The locks are released only after the save offer, since saving needs them.
    for (int i = int(keyLocks.size()) - 1; i >= 0; --i)
        unlock(keyLocks.at(i));
    if (workingItem && keepListOnLeave)
        workingItem->initOnDiscard();
    emit FaxSelected(nullptr, true);
    emit TaskMessage(tr("%1 Pages").arg(topLevelItemCount()));
    if (workingItem) {
        workingItem->setFocusItem(false);
        workingItem->setSelected(false);
    }
    setCurrentItem(nullptr);
    workingItem = nullptr;
    viewport()->update();
    // With keepListOnLeave the rows stay for the user's return and the queue is not released.
    // Otherwise the user must agree to give up all rows; Cancel answers false and keeps them,
    // though the open page was closed above.
    if (keepListOnLeave)
        return true;
    AskForm ask(this);
    ask.setMesg(QStringLiteral("Ostrella") + tr(" - Confirm"), tr("OK to release all fax records and continue?"),
        QString(), true);
    ask.setButtonLabel(tr("OK"), tr("Cancel"));
    ask.setMinimumSize(ask.sizeHint());
    if (ask.exec() != 1)
        return false;
    return deleteAllFax();
}

// ---- moving between pages ----------------------------------------------------------

FaxTreeItem *FaxTree::getNextFax(bool) const
{
    // There is no wrap-around: with 5 rows the last one is row 4, 4 + 1 is not below 5, and the
    // answer is null. getPrevFax likewise gives null at row 0.
    const int row = rowOf(workingItem);
    return row >= 0 && row + 1 < topLevelItemCount() ? faxItem(row + 1) : nullptr;
}

FaxTreeItem *FaxTree::getPrevFax(bool) const
{
    const int row = rowOf(workingItem);
    return row > 0 ? faxItem(row - 1) : nullptr;
}

bool FaxTree::nextFax()
{
    FaxTreeItem *next = getNextFax();
    if (!next)
        return false;
    // True from here only says that a next row existed. The user can still refuse in the save
    // offer and remain on the old page; the openFaxPage methods answer in the same way.
    slotAboutToChange(next);
    return true;
}

bool FaxTree::openFaxPage(qint64 id, int visit, int plate)
{
    for (int i = 0; i < faxCount(); ++i) {
        FaxTreeItem *item = faxItem(i);
        if (getPidNum(item) == id && getVstNum(item) == visit && getPltNum(item) == plate) {
            slotAboutToChange(item);
            return true;
        }
    }
    return false;
}

bool FaxTree::openFaxPage(const QString &name)
{
    if (rawEntryPosition >= 0 && rawEntryPosition < faxCount() && faxMenu && faxMenu->selectMode == 2) {
        FaxTreeItem *item = faxItem(rawEntryPosition);
        // The position serves once: it is cleared before the page opens, so the next call goes by
        // name again, and the first row with that name wins.
        rawEntryPosition = -1;
        slotAboutToChange(item);
        return true;
    }
    for (int i = 0; i < faxCount(); ++i) {
        if (getFaxName(faxItem(i)) == name) {
            slotAboutToChange(faxItem(i));
            return true;
        }
    }
    return false;
}

bool FaxTree::openFirstFaxPage()
{
    if (faxCount() == 0)
        return false;
    slotAboutToChange(faxItem(0));
    emit FirstFaxPageOpened();
    return true;
}

// ---- keys, clicks and the context menu --------------------------------------------

bool FaxTree::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != this || event->type() != QEvent::KeyPress)
        return VXtreeWidget::eventFilter(watched, event);
    // Key presses are swallowed while a reply is awaited, so the arrows cannot change the page in
    // the middle of a request. The mouse handlers below do the same for clicks.
    if (inRequest())
        return true;
    auto *key = static_cast<QKeyEvent *>(event);
    switch (key->key()) {
    case Qt::Key_Tab:
        if (!workingItem)
            return true;
        break;
    case Qt::Key_Right:
    case Qt::Key_Down:
        // A held key opens one page, not a run of them, since each opening can ask the user or the
        // server something. At the last or first row the key falls through to the base class.
        if (key->isAutoRepeat())
            return true;
        if (FaxTreeItem *next = getNextFax()) {
            emit AboutToChange(next);
            return true;
        }
        break;
    case Qt::Key_Left:
    case Qt::Key_Up:
        if (key->isAutoRepeat())
            return true;
        if (FaxTreeItem *prev = getPrevFax()) {
            emit AboutToChange(prev);
            return true;
        }
        break;
    default:
        break;
    }
    return VXtreeWidget::eventFilter(watched, event);
}

void FaxTree::mousePressEvent(QMouseEvent *event)
{
    if (inRequest())
        return;
    VXtreeWidget::mousePressEvent(event);
}

void FaxTree::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (inRequest())
        return;
    QTreeWidgetItem *row = itemAt(event->position().toPoint());
    if (!row) {
        VXtreeWidget::mouseDoubleClickEvent(event);
        return;
    }
    // The page is changed only if another row was clicked; ReturnPressed follows in both cases.
    if (row != currentItem())
        emit AboutToChange(row);
    emit ReturnPressed(row);
}

void FaxTree::slotContextMenuRequested()
{
    if (!faxMenu)
        return;
    if (QMenu *menu = faxMenu->recordPopupMenu())
        menu->exec(QCursor::pos());
}

// ---- replies ----------------------------------------------------------------------

bool FaxTree::event(QEvent *e)
{
    if (e->type() != DBEvent::EventType)
        return VXtreeWidget::event(e);
    auto *reply = static_cast<DBEvent *>(e);
    const quint16 id = reply->requestId;
    const int status = reply->status;
    // Null when the request was sent without a row, as in unlockFax. The branches that fill a row
    // test it, so such a reply only passes on its status.
    FaxTreeItem *item = requestItems.value(id, nullptr);
    QString error;
    // A reply with no content type carries just a status. 404 is no error here, and status 602 is
    // kept in lostReplyText and raises no RequestError while routing is set.
    if (reply->contentType.isEmpty()) {
        if (status != 200 && status != 404)
            error = reply->message + QStringLiteral(" (error code: %1)").arg(status);
        if (status != 200)
            lockRefusal = error;
        if (status == 602)
            lostReplyText = reply->message;
        requestItems.remove(id);
        emit RequestProcessed(status);
        if (!error.isEmpty() && !(routing && status == 602))
            emit RequestError(error);
        return true;
    }
    const QString kind = reply->contentType;
    reply->body.open(QIODevice::ReadOnly);
    QTextStream stream(&reply->body);
    if (kind == QLatin1String("vessaro/runreport")) {
        requestItems.remove(id);
        emit RequestProcessed(status);
        if (status == 200 && item) {
            // A body that does not uncompress is a failure, not an empty
            // history.
            const QByteArray raw = reply->bodyBytes();
            const QByteArray text = raw.isEmpty() ? QByteArray() : reply->uncompressedBody();
            if (!raw.isEmpty() && text.isEmpty()) {
                emit RequestError(tr("The history report could not be read."));
            } else {
                QTextStream history(text);
                buildHistory(history, item);
            }
        } else if (status != 200 && status != 404) {
            emit RequestError(reply->message);
        }
        return true;
    }
    if (kind == QLatin1String("vessaro/newrecordcount")) {
        if (status == 200)
            buildNewRecordCount(stream);
        else if (status != 404)
            error = reply->message;
    } else if (kind == QLatin1String("vessaro/newrecords")) {
        if (status == 200)
            buildFaxList(stream);
        else if (status != 404)
            error = reply->message;
    } else if (kind == QLatin1String("vessaro/newrecordop") || kind == QLatin1String("vessaro/newrouterimage")) {
        if (status != 200)
            error = reply->message;
    } else if (kind == QLatin1String("vessaro/record")) {
        if (status == 200 && item) {
            buildRecord(stream, item);
            // Looked up after buildRecord has filled the copy, to stamp it with the time of the
            // reading.
            if (FaxKeyLock *l = lockOf(item))
                l->read.setReadAt(reply->readAt);
        } else if (status == 404 && item) {
            if (FaxKeyLock *l = lockOf(item)) {
                // "Nothing stored" is kept as a copy in its own right, so a later comparison can
                // notice that another user has stored the page since.
                l->read = PageCopy::nothingStored();
                l->read.setReadAt(reply->readAt);
                l->readAnew = l->lost();
            }
        } else if (status != 200 && status != 404) {
            error = reply->message;
        }
    } else if (kind == QLatin1String("vessaro/lock")) {
        // Lock refusals are told by the page's status line, never here.
        if (status != 200)
            lockRefusal = reply->message;
    } else if (kind == QLatin1String("vessaro/incomingreceipt")) {
        if (status == 200 && item)
            buildContext(stream, item);
        else if (status != 200)
            error = reply->message;
    } else {
        // A reply of a kind the waiting request never asks for ends that
        // wait at once as a failure, rather than at the wait's time-out.
        if (!requestItems.contains(id))
            return false;
        requestItems.remove(id);
        emit RequestProcessed(500);
        emit RequestError(tr("Unexpected reply from the server: %1").arg(kind));
        return true;
    }
    requestItems.remove(id);
    emit RequestProcessed(status);
    if (!error.isEmpty())
        emit RequestError(error);
    return true;
}

void FaxTree::slotRequestError(const QString &text)
{
    // Errors are shown only while showRequestErrors is on, which lock() turns off. The text is
    // escaped because the box shows it as markup.
    if (!showRequestErrors || text.isEmpty())
        return;
    MesgForm box(this);
    box.setWindowTitle(QStringLiteral("Ostrella") + tr(" - Error"));
    box.setIcon(QMessageBox::Critical);
    box.setMesg(text.toHtmlEscaped(), true);
    box.setMinimumSize(box.sizeHint());
    box.exec();
}

void FaxTree::slotImageAvailable(const QString &name)
{
    // Only the image last asked for counts. The name is cleared before the signal, so the same
    // image announced twice ends one wait only; the 0 is not a server status.
    if (!workingItem || name != req_raster)
        return;
    req_raster.clear();
    waitingImage = false;
    emit RequestProcessed(0);
}
