#include "dataview/ImgView.h"

#include "dataview/PageFormShared.h"
#include "net/AccountedRun.h"

#include "dataview/ImgViewLines.h"
#include "dataview/KeyForm.h"
#include "dataview/PageSave.h"
#include "dataview/PageViewShared.h"
#include "dataview/canvas/DataWidget.h"
#include "dataview/treeitem/RecordTreeItem.h"
#include "entry/gui/FieldWidget.h"
#include "model/Plate.h"
#include "model/Record.h"
#include "model/RsnRecord.h"
#include "model/Study.h"
#include "net/DB.h"
#include "net/DBEvent.h"
#include "net/VXeventLoop.h"
#include "router/core/RoutedImages.h"
#include "util/TextFunctions.h"
#include "widgets/MesgForm.h"

#include <QCoreApplication>

#include <algorithm>

// ---- key changes ------------------------------------------------------------

void ImgView::slotFixKey()
{
    fixStudyNumber = false;
    if (!item || !keyForm || !canvas || canvas->fieldCount() == 0 || !workRecord)
        return;
    // The fields with a problem the dialog warns of; an illegal visit alone
    // is what the key change mends.
    int problems = 0;
    bool onlyVisit = true;
    for (int i = 0; i < canvas->fieldCount(); ++i) {
        FieldWidget *w = canvas->getFieldWidget(i);
        const ColorCode code = w ? w->getFieldColor() : ColorCode(0);
        if (code != 3 && code != 4)
            continue;
        ++problems;
        if (!(code == 3 && w->recordPosition() == 5))
            onlyVisit = false;
    }
    if (problems == 1 && onlyVisit)
        problems = 0;
    keyForm->setPlateItem(study, lockMode, item, signLevel, problems);
    if (keyForm->exec() != QDialog::Accepted || keyForm->changeMode == 1)
        return;
    // The new keys' lock, when the session lost it while the dialog was
    // open, is taken again and the page at the new keys read anew.
    QString why;
    if (!keyForm->retakeLostKeysLock(why)) {
        PageViewShared::showSaveError(this, why);
        return;
    }
    // The lock of the new keys is this change's from here on: it goes when
    // the change ends, however it ends, after the new page is opened (the
    // tree's lock of it joins this one, with nothing on the wire between).
    const LockHandle newKeys = keyForm->handOverNewKeysLock();

    // The new keys go onto the page inside its save: a change the server
    // refuses leaves the page at its own keys. The page to open afterwards
    // is the dialog's, read before the save redraws the view.
    const Record *stored = item->getRecord();
    const QString image
        = keyForm->openNewPage && keyForm->existingFound && !keyForm->compatible && keyForm->keepExisting && stored
        ? stored->getImageName()
        : QString();
    int site = 0;
    qint64 id = 0;
    int visit = 0;
    int plate = 0;
    QString reason;
    keyForm->getNewKeys(site, id, visit, plate, reason);
    const int targetSite = study ? int(study->centers.FindCenter(quint64(id))) : site;
    const bool open = keyForm->openNewPage;
    if (save(SaveMode(keyForm->saveMode), [this] { takeNewKeys(); }) && open)
        emit OpenNewPageOnKeyChange(targetSite, id, visit, plate, image);
}

void ImgView::takeNewKeys()
{
    int site = 0;
    qint64 id = 0;
    int visit = 0;
    int plate = 0;
    QString reason;
    QString extra1;
    QString extra2;
    keyForm->getNewKeys(site, id, visit, plate, reason, extra1, extra2);
    newSite = site;
    newId = id;
    newVisit = visit;
    newPlate = plate;
    keyChangeReason = reason;
    keysChanged = true;
    targetHasRecord = keyForm->existingFound;
    becomeSecondary = keyForm->keepExisting;
    platesCompatible = keyForm->compatible;
    openNewPage = keyForm->openNewPage;

    if (newPlate != oldPlate) {
        Plate *def = study ? study->getPlate(501u) : nullptr;
        if (newPlate == 501 && workRecord->count() != 12 && def && def->isNew501Plate()) {
            // A query report page: a workRecord copy of its own shape that
            // takes the keys and header of the old one; the stored record
            // keeps the old copy, whose changed queries and reasons the
            // save still finds. A stop gives the page its old copy back.
            Record *control = newRecord(501);
            if (control) {
                for (int i = 0; i <= 8 && i < workRecord->count() && i < control->count(); ++i)
                    control->setField(unsigned(i), workRecord->getField(unsigned(i)));
                workRecord->setParent(this);
                pageSave.onStop([this, old = workRecord, control] {
                    if (workRecord == control) {
                        workRecord = old;
                        delete control;
                    }
                });
                workRecord = control;
            }
        }
        workRecord->setField(4u, newPlate);
    }
    if (newVisit != oldVisit)
        workRecord->setField(5u, newVisit);
    if (newId != oldId || newPlate != oldPlate || newVisit != oldVisit) {
        if (newId != oldId)
            workRecord->setField(6u, QString::number(newId));
        if (newPlate == 501 && study && study->getPlate(501u) && study->getPlate(501u)->isNew501Plate()) {
            workRecord->setField(7u, extra1);
            workRecord->setField(8u, extra2);
        }
    }
}

void ImgView::slotFixStudyNumber(int toStudy)
{
    if (!item || !keyForm)
        return;
    Record *stored = item->getRecord();
    if (!stored)
        return;
    Record *target = stored->getNewRecPtr() ? stored->getNewRecPtr() : stored;
    // From the first image sent to its closing message the move keeps its
    // account: a lost connection lets it say where it stopped and why, and
    // what the router holds, before the program starts again.
    const AccountedRun accounted;
    // The move writes the page (its images to the router, then its delete
    // here): nothing goes where the page may not be written. A lock the
    // session lost is taken again and the page read anew first.
    if (lostLockStep && !lostLockStep(SAVE_DELETE))
        return;
    if (!requestSendToRouter(item, 0)) {
        if (routeStop.lost()) {
            PageFormShared::sayRouteStopped(this, routeStop, toStudy);
            return;
        }
        if (routeStatus == DB::pageWriteRefused) {
            // Nothing was sent: the connection found the page changed, or
            // could not read it anew, while a lock covering it was lost.
            PageViewShared::showSaveError(this,
                tr("The page was not moved to study %1: no image of it was sent to the router.").arg(toStudy)
                    + QStringLiteral("<br>") + refusedWhy);
            return;
        }
        MesgForm box(this);
        box.setWindowTitle(QStringLiteral("Ostrella") + tr(" - Change Keys"));
        box.setIcon(QMessageBox::Critical);
        box.setMesg(tr("Error in changing study number.") + QStringLiteral("<br>") + lastError.toHtmlEscaped(), true);
        box.exec();
        return;
    }
    int site = 0;
    qint64 id = 0;
    int visit = 0;
    int plate = 0;
    QString reason;
    keyForm->getNewKeys(site, id, visit, plate, reason);
    const QStringList sent = routedNames(stored);
    RecordTreeItem *deletedItem = item;
    // The page stands in the router now: a refused delete says so, and
    // the move tried again sends it no second time.
    const bool deleted = save(SAVE_DELETE, [&] {
        pageSave.wentThrough(PageSave::routedNotDeleted());
        fixStudyNumber = true;
        pageSave.addReason(target,
            PageSave::stepReason(6u, quint64(target->getPatientID()), target->getPlateNumber(),
                target->getVisitNumber(), signLevel, reason, study ? study->getReasonTimestamp() : QString()));
    });
    if (!deleted)
        return;
    if (study)
        RoutedImages::forget(study, sent);
    emit PageDeleted(deletedItem);
}

// ---- the fax router -----------------------------------------------------------

// The line that tells the router where a page came from: the image name
// with "." for "/", then "Moved from study", the study and the page's keys.
QString ImgView::routerLine(const QString &image, int studyNumber, qint64 id, int visit, int plate)
{
    QString name = image;
    name.replace(QLatin1Char('/'), QLatin1Char('.'));
    return QStringLiteral("%1|Moved from study %2|%2|%3|%4|%5")
        .arg(name)
        .arg(studyNumber)
        .arg(id)
        .arg(visit)
        .arg(plate);
}

// The page images of a record the router takes: its secondary page
// rasters ("ras" and "png"), then its own image, fax images only.
QStringList ImgView::routedNames(const Record *rec)
{
    QStringList names = rec ? Record::pageRasterNames(rec->secondary) : QStringList();
    if (rec)
        names.append(rec->getImageName());
    names.erase(
        std::remove_if(names.begin(), names.end(), [](const QString &n) { return !isFaxImage(n); }), names.end());
    return names;
}

bool ImgView::requestSendToRouter(RecordTreeItem *pageItem, int)
{
    if (!pageItem || !study || !study->db || !study->db->connected)
        return false;
    Record *rec = pageItem->getRecord();
    if (!rec)
        return false;
    const qint64 id = rec->getPatientID();
    const int visit = int(rec->getVisitNumber());
    const int plate = int(rec->getPlateNumber());
    routeStop = RouteStop();
    lostReplyText.clear();
    routeStatus = 0;
    // An image an earlier try of this move sent stands in the router.
    QStringList names = routedNames(rec);
    names.removeIf([this](const QString &name) { return RoutedImages::contains(study, name); });
    for (qsizetype at = 0; at < names.size(); ++at) {
        const QString &name = names.at(at);
        req_raster = name;
        if (!sendToRouter(id, visit, plate, name, pageItem->readCopy)) {
            if (routeStatus == 602 || !study->db || !study->db->connected) {
                // The reply that ended with the loss may still wait in the
                // queue: its words are the cause.
                QCoreApplication::sendPostedEvents(this, DBEvent::EventType);
                routeStop.image = name;
                routeStop.cause = DB::causeOfLoss(study->db, lostReplyText);
                routeStop.sent = int(at);
                routeStop.notSent = int(names.size() - at);
            }
            return false;
        }
        RoutedImages::add(study, name);
    }
    return true;
}

bool ImgView::sendToRouter(qint64 id, int visit, int plate, const QString &image, const PageCopy &from)
{
    if (!study)
        return false;
    QString media = study->getMediaType(image);
    if (!media.isEmpty() && media != QLatin1String("CRF"))
        return true;
    bool pending = false;
    study->getImage(image, &pending);
    if (pending) {
        req_raster = image;
        waitingImage = true;
        waitLoop->exec(QEventLoop::ExcludeUserInputEvents, true);
        waitingImage = false;
    }
    if (media.isEmpty()) {
        media = study->getMediaType(image);
        if (!media.isEmpty() && media != QLatin1String("CRF"))
            return true;
    }
    if (!study->db)
        return false;
    study->db->addRouterImage(this, routerLine(image, int(study->getNumber()), id, visit, plate),
        WrittenPage { quint64(id), unsigned(visit), unsigned(plate), from });
    routeStatus = waitLoop->exec(QEventLoop::ExcludeUserInputEvents, true);
    return routeStatus == 200;
}
