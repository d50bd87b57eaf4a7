#include "dataview/ImgView.h"

#include "dataview/ImgViewLines.h"
#include "dataview/PageViewShared.h"
#include "dataview/canvas/DataWidget.h"
#include "dataview/treeitem/RecordTreeItem.h"
#include "editcheck/EcTrigger.h"
#include "entry/gui/FieldWidget.h"
#include "login/EdcUserPerm.h"
#include "model/Field.h"
#include "model/Plate.h"
#include "model/Record.h"
#include "model/RsnRecord.h"
#include "model/Study.h"
#include "qc/QcSave.h"

int ImgView::triggerLevel(const TrigData *trig) const
{
    return PageViewShared::triggerLevel(study, trig);
}

// The canvas of the triggered plate, loaded with the page's record but left
// behind the page shown: the stack's current page does not change.
DataWidget *ImgView::triggerCanvas(int plate)
{
    DataWidget *c = findCanvas(plate);
    if (c) {
        c->setTrigData(trigData);
        c->setAccessBlinded(accessBlinded);
        c->signLevel = signLevel;
        c->workMode = workMode;
        c->initPlate(QString::number(record->getVisitNumber()), false, true);
        c->load(record, false, true);
        return c;
    }
    c = makeCanvas();
    c->signLevel = signLevel;
    c->workMode = workMode;
    c->drawPlate(plate, record, false);
    c->setGeometry(0, 0, c->width(), c->height());
    return c;
}

bool ImgView::runTrigger(RecordTreeItem *pageItem, TrigData *trig, QByteArray &lines,
    const std::function<bool(const QByteArray &lines)> &send)
{
    // 1. The view takes the triggered page.
    canvas = nullptr;
    item = pageItem;
    trigData = trig;
    curr_field = nullptr;
    viewOnly = false;
    record = pageItem ? pageItem->getRecord() : nullptr;
    if (!trig || !pageItem || !record || !study)
        return false;

    // 2. A fresh workRecord copy under the trigger's keys.
    delete workRecord;
    workRecord = newRecord(int(trig->plate));
    record->setNewRecPtr(workRecord);
    if (!workRecord)
        return false;
    illegalCount = queryCount = requiredCount = rejectedCount = 0;
    signLevel = triggerLevel(trig);
    workMode = EDC_WORK_MODIFY;
    oldId = newId = qint64(trig->id);
    oldVisit = newVisit = int(trig->visit);
    oldPlate = newPlate = int(trig->plate);
    workRecord->setField(0u, trig->status);
    workRecord->setField(1u, signLevel);
    workRecord->setField(2u, record->getImageName());
    workRecord->setField(3u, record->getField(3u));
    workRecord->setField(4u, trig->plate);
    workRecord->setField(5u, trig->visit);
    workRecord->setField(6u, static_cast<unsigned long long>(trig->id));
    updateQcDecode();

    // 3. The page's canvas stays behind the one shown.
    canvas = triggerCanvas(int(trig->plate));
    if (!canvas)
        return false;

    // 4. Editable, with field checks, in entry mode for a page not yet
    // entered.
    setViewMode(false);
    canvas->noFieldChecks = false;
    changeDataEntryFont();
    const bool entry
        = record->isNew || record->isStatusMissing() || (record->getStatus() == 3 && record->getLevel() == 0);
    setEntryMode(entry);

    // 5. The page's values evaluated, then its plate-entry checks.
    slotEvaluateField();
    clearFieldsChangeFlag();
    // Only what the page's checks assign counts as a change.
    valueChanged = false;
    if (trig->allChecks || !trig->ecNames.isEmpty())
        ecPlateEnter();

    // 6. The page's save, by the one the Faxes tab asks too, with the Data
    // page's own steps.
    PageViewShared::TriggerPage page;
    page.study = study;
    page.record = record;
    page.work = workRecord;
    page.canvas = canvas;
    page.trig = trig;
    page.qcSave = &qcSave;
    page.level = signLevel;
    page.site = siteNumber();
    page.problems = illegalCount > 0 || requiredCount > 0 || queryCount > 0 || rejectedCount > 0;
    page.fresh = entry;
    page.needsName = &ImgView::triggerNeedsName;
    page.newName = [this](QString &name) { return getSequence(name); };
    page.padKeys = [this](Record *work, int plate) { padTriggerKeys(work, plate); };
    page.changed = &valueChanged;
    page.send = send;
    return PageViewShared::saveTriggerPage(page, pageSave, lines) == PageViewShared::TriggerSave::Saved;
}

bool ImgView::triggerNeedsName(const QString &image)
{
    return image.isEmpty() || image.startsWith(QLatin1String("0000"));
}

void ImgView::padTriggerKeys(Record *work, int plate)
{
    Plate *def = study ? study->getPlate(unsigned(plate)) : nullptr;
    if (!work || !def)
        return;
    if (Field *visitField = def->getField(5u))
        work->setField(5u, PageLines::padKey(work->getField(5u), visitField, false));
    if (Field *idField = def->getField(6u))
        work->setField(6u, PageLines::padKey(work->getField(6u), idField, plate == 501));
}
