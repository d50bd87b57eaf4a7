// Fixing the keys of the open fax page: the key dialog's three results
// carried out by the view — a page never saved re-keyed in the list, a saved
// page's record moved by a key-change save, a page of another study sent
// to the router (a saved one's record deleted).

#include "fax/FaxView.h"

#include "dataview/PageFormShared.h"
#include "dataview/PageSave.h"
#include "dataview/canvas/DataWidget.h"
#include "entry/gui/FieldWidget.h"
#include "fax/FaxKeyForm.h"
#include "fax/FaxTree.h"
#include "fax/FaxTreeItem.h"
#include "model/Plate.h"
#include "model/Record.h"
#include "model/RsnRecord.h"
#include "model/Study.h"
#include "net/AccountedRun.h"
#include "net/DB.h"
#include "router/core/RoutedImages.h"

void FaxView::slotFixKey()
{
    studyMoveDelete = false;
    if (!faxItem || !keyForm)
        return;
    int flagged = 0;
    if (dataWidget)
        for (FieldWidget *w : std::as_const(dataWidget->fieldWidgets)) {
            const ColorCode c = w ? w->getFieldColor() : EDC_COLOR_NORMAL;
            if (c == EDC_COLOR_ILLEGAL || c == EDC_COLOR_UNRESOLVED)
                ++flagged;
        }
    keyForm->setFaxItem(faxItem, saveLevel, flagged);
    keyForm->exec();
}

void FaxView::slotFixFaxKeys(int newVisit, int newPlate)
{
    if (!faxItem)
        return;
    if (faxTree)
        faxTree->unlock();
    if (newPlate != plate) {
        if (newVisit != visit)
            faxItem->setText(FaxTreeItem::ColVisit, QString::number(newVisit));
        faxItem->setText(FaxTreeItem::ColPlate, QString::number(newPlate));
        if (faxTree)
            faxTree->viewport()->update();
        Record *old = faxItem->getRecord();
        QString idText = faxItem->text(FaxTreeItem::ColId);
        QString visitText2 = faxItem->text(FaxTreeItem::ColVisit);
        if (old && old->count() > 6) {
            idText = idText.rightJustified(int(old->getField(6u).size()), QLatin1Char('0'));
            if (newVisit == visit)
                visitText2 = visitText2.rightJustified(int(old->getField(5u).size()), QLatin1Char('0'));
        }
        Record *copy = nullptr;
        if (old) {
            faxItem->backupKeys(old->getField(6u), old->getField(5u), old->getField(4u));
            copy = old->getNewRecPtr();
            old->setNewRecPtr(nullptr);
            faxItem->backupRecord();
        }
        Record *fresh = newRecord(newPlate);
        if (!fresh)
            return;
        fresh->isNew = true;
        fresh->setField(2u, faxItem->text(FaxTreeItem::ColName));
        fresh->setField(3u, study ? int(study->getNumber()) : 0);
        fresh->setField(5u, visitText2);
        fresh->setField(6u, idText);
        for (int i = 7; i < fresh->count(); ++i)
            fresh->setField(unsigned(i), QString());
        fresh->setNewRecPtr(copy);
        faxItem->setRecord(fresh);
        record = fresh;
        editRecord = copy;
        drawPlate(newPlate, faxItem, false, true, true);
        slotFocusInFirstField();
    } else {
        visit = newVisit;
        x_vst = newVisit;
        verifyKeys = true;
        redo_p_enter_ec = true;
        faxItem->setText(FaxTreeItem::ColId, pid >= 0 ? QString::number(pid) : QString());
        faxItem->setText(FaxTreeItem::ColVisit, visit >= 0 ? QString::number(visit) : QString());
        faxItem->setText(FaxTreeItem::ColPlate, plate > 0 ? QString::number(plate) : QString());
        if (faxTree) {
            faxTree->viewport()->update();
            faxTree->resizeColumns();
        }
        if (faxItem->isRecordSwap()) {
            undoDuplicateLoad();
            emit FormatMessage(QString());
        } else if (record) {
            if (faxItem->getFaxStatus() != FAX_NEW) {
                replaceWithNewRecord();
            } else {
                faxItem->backupKeys(record->getField(6u), record->getField(5u), record->getField(4u));
                record->setField(6u, QString::number(pid));
                record->setField(5u, visit);
                record->setField(4u, plate);
            }
        }
        const bool resolve = autoResolveQueries;
        autoResolveQueries = false;
        slotEvaluateField();
        autoResolveQueries = resolve;
        slotFocusInFirstField();
        redo_p_enter_ec = true;
    }
    if (newPlate > 0 && newVisit >= 0 && dataWidget)
        dataWidget->updateBackground(newPlate, newVisit);
    emit RecordStatusMessage(QString(), QPixmap());
}

void FaxView::slotFixDbKeys()
{
    if (!keyForm)
        return;
    if (!faxItem || !editRecord || !record) {
        // Nothing to move: the new keys' lock goes back.
        keyForm->unlockNewKeys();
        return;
    }
    // The new keys go onto the page inside its save: a change the server
    // refuses leaves the page at its own keys. The image a new page opens
    // with is the dialog's choice, read before the save.
    QString imageName = record->getImageName();
    if (!(keyForm->openNewPage && keyForm->dupExists && keyForm->becomeSecondary && !keyForm->keepData))
        imageName.clear();
    // The new keys' lock, when the session lost it while the dialog was
    // open, is taken again and the page at the new keys read anew: a page
    // another session stored there meanwhile is never moved onto unseen.
    QString why;
    if (!keyForm->retakeLostKeysLock(why)) {
        saveError = tr("Error in saving record changes.<br>Cause: ") + why;
        showSaveError(saveError);
        return;
    }
    if (!save(keyForm->saveMode, [this] { takeNewKeys(); })) {
        // A failed key change gives the new keys' lock back.
        keyChangePending = false;
        keyForm->unlockNewKeys();
        return;
    }
    LockHandle newKeys = keyForm->transferLock();
    if (faxTree) {
        faxTree->unlock();
        faxTree->transferLock(pid, visit, plate, std::move(newKeys));
    }
    faxItem->setText(FaxTreeItem::ColId, QString::number(pid));
    faxItem->setText(FaxTreeItem::ColVisit, QString::number(visit));
    faxItem->setText(FaxTreeItem::ColPlate, QString::number(plate));
    if (faxTree)
        faxTree->viewport()->update();
    emit OpenNewPageOnKeyChange(faxItem, imageName);
    if (!openNewPage && faxTree)
        faxTree->nextFax();
}

void FaxView::takeNewKeys()
{
    QString site501;
    QString date501;
    keyForm->getNewKeys(site, pid, visit, plate, keyReason, site501, date501);
    keepData = keyForm->keepData;
    dupExists = keyForm->dupExists;
    becomeSecondary = keyForm->becomeSecondary;
    openNewPage = keyForm->openNewPage;
    keyChangePending = true;
    const bool new501 = study && study->getPlate(501u) && study->getPlate(501u)->isNew501Plate();
    const bool plateChanged = plate != dbPlate;
    if (plateChanged) {
        if (plate == 501 && editRecord->count() != 12 && new501) {
            // A query report page: a working copy of its own shape with the
            // keys and header of the old one, which a stop gives back.
            Record *fresh = newRecord(501);
            if (fresh) {
                for (int i = 0; i <= 8 && i < editRecord->count() && i < fresh->count(); ++i)
                    fresh->setField(unsigned(i), editRecord->getField(unsigned(i)));
                Record *old = editRecord;
                const bool linked = record->getNewRecPtr() == old;
                if (linked)
                    record->setNewRecPtr(fresh);
                editRecord = fresh;
                pageSave.onStop([this, old, fresh, linked] {
                    if (editRecord != fresh)
                        return;
                    editRecord = old;
                    if (linked && record && record->getNewRecPtr() == fresh)
                        record->setNewRecPtr(old);
                    delete fresh;
                });
                pageSave.onCommit([old] { delete old; });
            }
        }
        editRecord->setField(4u, plate);
    }
    if (visit != dbVisit)
        editRecord->setField(5u, visit);
    editRecord->setField(6u, QString::number(pid));
    if ((pid != dbPid || plateChanged || visit != dbVisit) && plate == 501 && new501) {
        editRecord->setField(7u, site501);
        editRecord->setField(8u, date501);
        if (!plateChanged && dataWidget && dataWidget->fieldCount() >= 3) {
            const QString values[] = { editRecord->getField(6u), site501, date501 };
            for (int i = 2; i >= 0; --i)
                if (FieldWidget *w = dataWidget->getFieldWidget(i)) {
                    // The control fields show the new keys; a stop shows the
                    // page's own again.
                    pageSave.onStop([w, was = w->fieldValueToSave()] { w->setFieldValue(was); });
                    w->setFieldValue(values[i]);
                }
        }
    }
}

bool FaxView::mayMoveOut(QString &why)
{
    why.clear();
    if (!faxItem || !faxTree)
        return false;
    // The keys the router's images name, as the list shows them.
    const quint64 id = faxItem->text(FaxTreeItem::ColId).toULongLong();
    const unsigned atVisit = faxItem->text(FaxTreeItem::ColVisit).toUInt();
    const unsigned atPlate = faxItem->text(FaxTreeItem::ColPlate).toUInt();
    QString refusal;
    QString changed;
    if (!faxTree->retakeLostLocks({ FaxPageKeys { qint64(id), int(atVisit), int(atPlate) } }, refusal, changed)) {
        why = refusal.isEmpty() ? changed : refusal;
        return false;
    }
    DB *db = study ? study->getDB() : nullptr;
    return !db || db->mayWrite({ WrittenPage { id, atVisit, atPlate, openedCopy() } }, why);
}

void FaxView::slotFixStudyNumber(int toStudy)
{
    if (!faxItem || !faxTree)
        return;
    // The images the router takes: a saved page's secondary page rasters,
    // then the page's own image.
    QStringList sent;
    if (faxItem->getFaxStatus() != FAX_NEW && faxItem->getRecord())
        sent = Record::pageRasterNames(faxItem->getRecord()->getSecondaryList());
    sent.append(FaxTree::getFaxName(faxItem));
    // From the first image sent to its closing message the move keeps its
    // account: a lost connection lets it say where it stopped and why, and
    // what the router holds, before the program starts again.
    // Nothing goes to the router where the page may not be written: a lock
    // of it the session lost is taken again and the page read anew first,
    // and a page another session changed meanwhile stays where it is.
    QString why;
    if (!mayMoveOut(why)) {
        saveError
            = tr("The page was not moved to study %1, and nothing was sent to the router.<br>Cause: ").arg(toStudy)
            + why;
        showSaveError(saveError);
        return;
    }
    const AccountedRun accounted;
    if (!faxTree->requestSendToRouter(faxItem, toStudy)) {
        if (faxTree->routeStop().lost())
            PageFormShared::sayRouteStopped(this, faxTree->routeStop(), toStudy);
        return;
    }
    if (faxItem->getFaxStatus() != FAX_NEW && record && keyForm) {
        QString text;
        int toSite = 0;
        qint64 toPid = 0;
        int toVisit = 0;
        int toPlate = 0;
        keyForm->getNewKeys(toSite, toPid, toVisit, toPlate, text);
        // The page stands in the router now: a refused delete says so, and
        // the move tried again sends it no second time.
        const bool deleted = save(SAVE_DELETE, [this, text] {
            pageSave.wentThrough(PageSave::routedNotDeleted());
            studyMoveDelete = true;
            addDeleteReason(6u, text);
        });
        if (!deleted)
            return;
        faxTree->updateFaxStatus(faxItem->text(FaxTreeItem::ColId).toLongLong(),
            faxItem->text(FaxTreeItem::ColVisit).toInt(), faxItem->text(FaxTreeItem::ColPlate).toInt(),
            faxItem->text(FaxTreeItem::ColName), 4);
    }
    if (study)
        RoutedImages::forget(study, sent);
    faxItem->setFaxStatus(FAX_DONE, true);
    faxTree->setValueChanged(false);
    faxTree->unlock();
    pageOpen = false;
    if (dataWidget)
        dataWidget->setCurrentIndex(0);
    FaxTreeItem *item = faxItem;
    if (!faxTree->nextFax()) {
        faxTree->slotAboutToChange(item);
        emit LastFaxProcessed();
    }
}
