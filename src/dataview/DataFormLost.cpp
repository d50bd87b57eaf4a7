// Deleting the open page with a reason and a password, and marking it lost
// or no longer lost through the lost-page dialog.
#include "dataview/DataForm.h"

#include "dataview/ImgView.h"
#include "dataview/KeyView.h"
#include "dataview/LostForm.h"
#include "dataview/RecordTree.h"
#include "dataview/UnmarkForm.h"
#include "entry/EDC.h"
#include "model/QcRecord.h"
#include "model/Record.h"
#include "model/RsnRecord.h"
#include "model/Study.h"

#include <QDialog>

#include <memory>
#include <vector>

namespace {

// The record a change of the open page goes to: its working copy when it
// has one.
Record *workingCopy(Record *record)
{
    return record && record->getNewRecPtr() ? record->getNewRecPtr() : record;
}

} // namespace

void DataForm::slotPageDelete()
{
    RecordTreeItem *item = curItem;
    Record *record = item ? item->getRecord() : nullptr;
    if (!record)
        return;
    Record *holder = workingCopy(record);

    const QString text
        = tr("<b>Warning:</b><br>This page has <b>%1</b> images, <b>%2</b> queries and <b>%3</b> reasons.")
              .arg(record->imageCount())
              .arg(record->qcMap.count(false))
              .arg(record->reasons.size())
        + tr("<br>All data, queries, reasons and images will be deleted.")
        + tr("<br><br>A reason is required before deleting this page");
    UnmarkForm ask(this);
    ask.setWindowTitle(QStringLiteral("Ostrella") + tr(" - Delete This Page"));
    ask.setButtonLabel(tr("&Apply"), tr("&Cancel"));
    ask.setMesg(text);
    ask.setValue(tr("Record deleted by user action"));
    ask.setMinimumSize(420, 220);
    if (ask.exec() != QDialog::Accepted)
        return;

    // A delete always asks for the password, whatever the role says about
    // saving; the role's setting is back in force afterwards.
    const qint64 patient = record->getPatientID();
    const unsigned visit = record->getVisitNumber();
    const unsigned plate = record->getPlateNumber();
    const QString message = tr("<p align=\"center\">You are about to delete this page:")
        + tr("<br><b>Patient:</b> %1").arg(patient) + tr(", <b>Assessment:</b> %1").arg(visit)
        + tr(", <b>Page:</b> %1").arg(plate) + tr("</p>")
        + tr("<p align=\"center\"><b><font color=\"red\" size=\"+1\">Password is required to delete this "
             "page!</font></b></p><p align=\"center\"><b>Please enter password:</b></p>");
    const bool roleRequired = passwordRequired;
    passwordRequired = true;
    signThisSave = false;
    const bool verified = verifyPassword(message);
    passwordRequired = roleRequired;
    if (!verified)
        return;

    // The reason goes onto the page inside its save: a delete that stops
    // leaves neither it behind nor the page without the reason it held.
    QString why = ask.getValue();
    // The reason travels in a "|" line.
    why.replace(QLatin1Char('|'), QLatin1Char('?'));
    const int level = workMode == EDC_WORK_EDIT ? record->getLevel() : signLevel;
    const QString stamp = study() ? study()->getReasonTimestamp() : QString();
    const bool deleted = savePage(SAVE_DELETE, [=] {
        RSN_record *reason = PageSave::stepReason(4u, quint64(patient), plate, visit, level, why, stamp);
        reason->added = true;
        imgView->pageSave.addReason(holder, reason);
    });
    if (!deleted)
        return;

    checkListRecord();
    tree->updateItemOnSave(item);
    tree->setValueChanged(false);
    const bool taskActive = edcTask && edcTask->getSelectMode() != 0;
    if (tree->nextPlate(taskActive ? TRAV_TASK : TRAV_ALL))
        return;
    tree->clearScreen();
    if (!keyViewPtr->isHidden()) {
        keyViewPtr->viewport()->update();
        keyViewPtr->setFocus(Qt::OtherFocusReason);
    } else if (!taskKeyViewPtr->isHidden()) {
        taskKeyViewPtr->viewport()->update();
        taskKeyViewPtr->setFocus(Qt::OtherFocusReason);
    } else {
        tree->setFocus(Qt::OtherFocusReason);
    }
}

void DataForm::slotMarkLost()
{
    if (openedViewOnly)
        return;
    mark_unmark_page_lost(EDC::currentRecord(), LostForm::PAGE_MARK_LOST);
}

void DataForm::slotUnmarkLost()
{
    if (openedViewOnly)
        return;
    mark_unmark_page_lost(EDC::currentRecord(), LostForm::PAGE_UNMARK_LOST);
}

bool DataForm::mark_unmark_page_lost(Record *record, LostForm::LostMode mode)
{
    if (!record || record->count() == 0)
        return false;
    // The dialog changes the working copy before the save: a page that is
    // not saved goes back to what it held before the dialog.
    PageSave before;
    before.begin(nullptr, workingCopy(record));
    LostForm dialog(this);
    dialog.setRecord(study(), record, mode);
    dialog.signLevel = signLevel;
    dialog.setCancelButtonLabel(tr("&Cancel"));
    if (dialog.exec() != QDialog::Accepted)
        return false;

    const QString message = QStringLiteral("<p align=\"center\"><b><font color=\"red\" size=\"+1\">")
        + tr("Password is required to ")
        + (mode == LostForm::PAGE_MARK_LOST ? tr("mark this page lost!") : tr("unmark this page lost!"))
        + QStringLiteral("</font></b></p>") + QStringLiteral("<p align=\"center\"><b>") + tr("Please enter password:")
        + QStringLiteral("</b></p>");
    signThisSave = false;
    // The dialog changed the working copy already: without the password or
    // the save the page goes back to what it held.
    RecordTreeItem *item = curItem;
    if (!verifyPassword(message) || !saveToLost(mode == LostForm::PAGE_MARK_LOST ? SAVE_LOST : SAVE_UNLOST)) {
        if (curItem == item && (!item || item->getRecord() == record))
            before.stop();
        return false;
    }
    before.commit();
    return true;
}

bool DataForm::saveToLost(SaveMode mode)
{
    if (!savePage(mode))
        return false;
    checkListRecord();
    tree->setValueChanged(false);
    imgView->setValueChanged(false);
    slotClearMessages();
    if (RecordTreeItem *item = curItem) {
        tree->reload(item);
        tree->updateItemOnSave(item);
        slotPlateSelected(item, false);
        imgView->setCurrentIndex(0);
    }
    return true;
}

void DataForm::slotPageDeleted(RecordTreeItem *item)
{
    if (!item)
        return;
    tree->updateItemOnSave(item);
    slotPlateSelected(item, openedViewOnly);
    tree->setFocus(Qt::OtherFocusReason);
}
