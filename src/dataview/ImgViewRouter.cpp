#include "dataview/ImgView.h"

#include "dataview/ImgViewLines.h"
#include "dataview/KeyForm.h"
#include "dataview/canvas/DataWidget.h"
#include "dataview/treeitem/RecordTreeItem.h"
#include "entry/gui/FieldWidget.h"
#include "model/Plate.h"
#include "model/Record.h"
#include "model/RsnRecord.h"
#include "model/Study.h"
#include "net/DB.h"
#include "net/VXeventLoop.h"
#include "util/TextFunctions.h"
#include "widgets/MesgForm.h"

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

    if (newPlate != oldPlate) {
        Plate *def = study ? study->getPlate(501u) : nullptr;
        if (newPlate == 501 && workRecord->count() != 12 && def && def->isNew501Plate()) {
            // A query report page: a workRecord copy of its own shape that
            // takes the keys and header of the old one; the stored record
            // keeps the old copy, whose changed queries and reasons the
            // save still finds.
            Record *control = newRecord(501);
            if (control) {
                for (int i = 0; i <= 8 && i < workRecord->count() && i < control->count(); ++i)
                    control->setField(unsigned(i), workRecord->getField(unsigned(i)));
                workRecord->setParent(this);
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
    const Record *stored = item->getRecord();
    const QString image = keyForm->openNewPage && targetHasRecord && !platesCompatible && becomeSecondary && stored
        ? stored->getImageName()
        : QString();
    openNewPage = keyForm->openNewPage;
    const int mode = keyForm->saveMode;
    const int targetSite = study ? int(study->centers.FindCenter(quint64(newId))) : newSite;
    const qint64 targetId = newId;
    const int targetVisit = newVisit;
    const int targetPlate = newPlate;
    const bool open = openNewPage;
    if (save(SaveMode(mode)) && open)
        emit OpenNewPageOnKeyChange(targetSite, targetId, targetVisit, targetPlate, image);
}

void ImgView::slotFixStudyNumber(int)
{
    if (!item || !keyForm)
        return;
    Record *stored = item->getRecord();
    if (!stored)
        return;
    Record *target = stored->getNewRecPtr() ? stored->getNewRecPtr() : stored;
    if (!requestSendToRouter(item, 0)) {
        MesgForm box(this);
        box.setWindowTitle(QStringLiteral("Ostrella") + tr(" - Change Keys"));
        box.setIcon(QMessageBox::Critical);
        box.setMesg(tr("Error in changing study number.") + QStringLiteral("<br>") + lastError.toHtmlEscaped(), true);
        box.exec();
        return;
    }
    fixStudyNumber = true;
    int site = 0;
    qint64 id = 0;
    int visit = 0;
    int plate = 0;
    QString reason;
    keyForm->getNewKeys(site, id, visit, plate, reason);
    auto *rsn = new RSN_record(6u);
    rsn->setKeys(
        static_cast<unsigned long long>(target->getPatientID()), target->getPlateNumber(), target->getVisitNumber());
    rsn->status = 1;
    rsn->level = signLevel;
    rsn->setText(reason);
    rsn->created = rsn->modified = study ? study->getReasonTimestamp() : QString();
    rsn->changed = true;
    target->addRSN(rsn);
    RecordTreeItem *deletedItem = item;
    if (save(SAVE_DELETE))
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
    // Of the secondary images only page rasters go, "ras" and "png".
    QStringList names = Record::pageRasterNames(rec->getSecondaryList());
    names.append(rec->getImageName());
    for (const QString &name : std::as_const(names)) {
        req_raster.clear();
        if (!isFaxImage(name))
            continue;
        req_raster = name;
        if (!sendToRouter(id, visit, plate, name))
            return false;
    }
    return true;
}

bool ImgView::sendToRouter(qint64 id, int visit, int plate, const QString &image)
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
    study->db->addRouterImage(this, routerLine(image, int(study->getNumber()), id, visit, plate));
    return waitLoop->exec(QEventLoop::ExcludeUserInputEvents, true) == 200;
}
