// Pages that edit checks changed on other pages, run in the fax view: the
// page is filled and checked on a canvas behind the one shown, and the lines
// that save it are handed back.

#include "fax/FaxView.h"

#include "dataview/ImgViewLines.h"
#include "dataview/PageViewShared.h"
#include "dataview/canvas/DataWidget.h"
#include "editcheck/EcTrigger.h"
#include "entry/gui/FieldWidget.h"
#include "fax/FaxTree.h"
#include "fax/FaxTreeItem.h"
#include "login/EdcUserPerm.h"
#include "model/Field.h"
#include "model/Plate.h"
#include "model/Record.h"
#include "model/RsnRecord.h"
#include "model/Study.h"
#include "widgets/MesgForm.h"

#include <QStackedWidget>

FaxTreeItem *FaxTree::openTriggerPlate(qint64 patientId, int visit, int plate)
{
    Record *r = newRecord(QStringLiteral("0000/0000000"), patientId, plate, visit, 3, 0);
    if (!r)
        return nullptr;
    auto *item = new FaxTreeItem(this);
    item->setRecord(r);
    item->setLeafLevel(true);
    item->setFaxStatus(FAX_NEW, true);
    item->setText(FaxTreeItem::ColName, QStringLiteral("0000/0000000"));
    item->setText(FaxTreeItem::ColName4, QStringLiteral("000000/0000000"));
    item->setText(FaxTreeItem::ColId, QString::number(patientId));
    item->setText(FaxTreeItem::ColVisit, QString::number(visit));
    item->setText(FaxTreeItem::ColPlate, QString::number(plate));
    return item;
}

bool FaxView::runTrigger(
    FaxTreeItem *item, TrigData *entry, QByteArray &out, const std::function<bool(const QByteArray &lines)> &send)
{
    dataWidget = nullptr;
    faxItem = item;
    trigData = entry;
    curr_field = nullptr;
    viewOnly = false;
    record = item ? item->getRecord() : nullptr;
    if (!entry || !item || !study)
        return false;
    const int p = int(entry->plate);
    if (record && record->getNewRecPtr() == editRecord)
        record->setNewRecPtr(nullptr);
    delete editRecord;
    editRecord = newRecord(p);
    if (record)
        record->setNewRecPtr(editRecord);
    if (!editRecord || !record)
        return false;
    illegalCount = queryCount = requiredCount = rejectedCount = 0;
    // The level an edit check asks for stays within the user's sign levels:
    // the record, its queries and its reasons are all written at it, as the
    // Data page writes them.
    saveLevel = PageViewShared::triggerLevel(study, entry);
    workMode = 2;
    pid = dbPid = qint64(entry->id);
    visit = dbVisit = int(entry->visit);
    plate = dbPlate = p;
    pidText = QString::number(pid);
    visitText = QString::number(visit);
    plateText = QString::number(plate);
    x_pid = pid;
    x_vst = visit;
    x_plt = plate;
    keysEdited = keyChangePending = dupExists = becomeSecondary = openNewPage = keepData = studyMoveDelete
        = autoDupResolve = false;
    verifyKeys = true;
    redo_p_enter_ec = is_dup_loaded = review_on_dup = false;
    pageOpen = false;
    editRecord->setField(0u, entry->status);
    editRecord->setField(1u, saveLevel);
    editRecord->setField(2u, record->getImageName());
    editRecord->setField(3u, record->getField(3u));
    editRecord->setField(4u, p);
    editRecord->setField(5u, visit);
    editRecord->setField(6u, QString::number(pid));
    updateQcDecode();

    // The page's canvas stays behind the one shown.
    dataWidget = findCanvas(p);
    if (dataWidget) {
        const QString shownVisit
            = record->getField(5u).isEmpty() ? QString() : QString::number(record->getVisitNumber());
        dataWidget->setTrigData(entry);
        dataWidget->setAccessBlinded(blinded);
        dataWidget->signLevel = saveLevel;
        dataWidget->workMode = EDC_Work(workMode);
        dataWidget->initPlate(shownVisit, false, true);
        dataWidget->load(record, false, true);
    } else {
        trigData = entry;
        dataWidget = makeCanvas();
        dataWidget->signLevel = saveLevel;
        dataWidget->workMode = EDC_Work(workMode);
        dataWidget->drawPlate(p, record, false);
        dataWidget->setGeometry(0, 0, dataWidget->width(), dataWidget->height());
    }
    setViewMode(false);
    dataWidget->setFaxKeyMissing(false);
    changeDataEntryFont();

    const bool fresh
        = record->isNew || record->getStatus() == 8 || (record->getStatus() == 3 && record->getLevel() == 0);
    setEntryMode(fresh);
    slotEvaluateField();
    if (entry->allChecks || !entry->ecNames.isEmpty())
        ecPlateEnter();
    // The page's save, by the one the Data page asks too, with the Faxes
    // tab's own steps.
    PageViewShared::TriggerPage page;
    page.study = study;
    page.record = record;
    page.work = editRecord;
    page.canvas = dataWidget;
    page.trig = entry;
    page.qcSave = &qcSave;
    page.level = saveLevel;
    page.site = int(study->centers.FindCenter(quint64(pid)));
    page.problems = illegalCount > 0 || queryCount > 0 || requiredCount > 0 || rejectedCount > 0;
    page.fresh = fresh;
    page.needsName = &FaxView::triggerNeedsName;
    page.newName = [this](QString &name) { return triggerImageName(name); };
    page.padKeys = [this](Record *work, int plateNumber) { padKeys(work, plateNumber); };
    page.changed = &pageOpen;
    page.send = send;
    const PageViewShared::TriggerSave saved = PageViewShared::saveTriggerPage(page, pageSave, out);
    // The fax view leaves no page of a trigger run open, saved or not.
    pageOpen = false;
    if (saved == PageViewShared::TriggerSave::Unnamed) {
        // The change stays unsaved: the user is told which page.
        MesgForm box(this);
        box.setWindowTitle(QStringLiteral("Ostrella") + tr(" - Save Error"));
        box.setIcon(QMessageBox::Critical);
        box.setMesg(tr("The page [%1, %2, %3] that an edit check changed could not be given an image name; "
                       "its changes were not saved.")
                        .arg(pid)
                        .arg(visit)
                        .arg(plate),
            true);
        box.exec();
    }
    return saved == PageViewShared::TriggerSave::Saved;
}

bool FaxView::triggerNeedsName(const QString &image)
{
    return image.startsWith(QLatin1String("0000")) || image.startsWith(tr("raw data"));
}

bool FaxView::triggerImageName(QString &name)
{
    return getSequence(name) && name != QLatin1String("0000");
}
