// The List tab's current record: the rights on the row, validate or view
// mode, the save, status and task labels, the query and reason panes, the
// help line, the page image, the page menu rows, the message slots, the
// level label, the work mode and save level, the show modes and the
// search and chooser windows.

#include "lists/gui/ListForm.h"

#include "app/menus/ListMenu.h"
#include "dataview/DataForm.h"
#include "entry/FieldData.h"
#include "import/gui/ImpForm.h"
#include "lists/ListData.h"
#include "lists/ModData.h"
#include "lists/gui/FieldForm.h"
#include "lists/gui/FindField.h"
#include "lists/gui/FindMeta.h"
#include "lists/gui/LevelSelect.h"
#include "lists/gui/ListFormState.h"
#include "lists/gui/ModFieldForm.h"
#include "lists/gui/ModFindField.h"
#include "lists/gui/ModTable.h"
#include "lists/gui/common/VXtableView.h"
#include "login/EdcUserPerm.h"
#include "media/gui/MediaStack.h"
#include "model/Field.h"
#include "model/LostReason.h"
#include "model/ModRecord.h"
#include "model/Module.h"
#include "model/Plate.h"
#include "model/QcRecord.h"
#include "model/Record.h"
#include "model/RsnRecord.h"
#include "model/Study.h"
#include "tasks/EdcTask.h"
#include "util/ClientModes.h"
#include "util/TextFunctions.h"
#include "widgets/DataView.h"

#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>
#include <QTextDocument>
#include <QToolButton>

using namespace listform;

namespace {

// The picture is loaded from the compiled-in Qt resources on each call. The status line shows it
// while a row is open for viewing and drops it once validate mode is granted.
QPixmap crossPicture()
{
    return QPixmap(QStringLiteral(":/listform/circle_x_xpm"));
}

} // namespace

// Looks the level up in the study's label map; an unknown level or a missing study yields an empty
// label. Level 5 labelled Final gives 'Final: 5', and without a label it gives ': 5'. The quotes
// belong to the text, so callers insert it into their messages as it is.
QString ListForm::decodeLevelLabel(int level) const
{
    const QString label = study() ? study()->levelLabels.value(unsigned(level)) : QString();
    if (!label.isEmpty())
        return QStringLiteral("'%1: %2'").arg(label).arg(level);
    return QStringLiteral("': %1'").arg(level);
}

// Points the query decoder at the queries of the current module record or page record and sets
// which internal queries may be seen. It reads currMod and currRecord, so a selection slot must
// set those pointers before calling it.
void ListForm::updateQcDecode()
{
    Study *s = study();
    EdcUserPerm *perm = s ? s->getUserPerm() : nullptr;
    QcRecMap *map = nullptr;
    QObject *owner = nullptr;
    unsigned long long id = 0;
    unsigned visit = 0;
    unsigned plate = 0;
    int level = 0;
    // The module record is tested first and has no owner to pass on; for a page record the record
    // itself goes along as the owner of the map.
    if (currMod) {
        map = &currMod->qcMap;
        id = currMod->getPatientID();
        visit = currMod->getVisitNumber();
        plate = currMod->getPlateNumber();
        level = currMod->getLevel();
    } else if (currRecord) {
        map = &currRecord->qcMap;
        owner = currRecord;
        id = static_cast<unsigned long long>(currRecord->getPatientID());
        visit = currRecord->getVisitNumber();
        plate = currRecord->getPlateNumber();
        level = currRecord->getLevel();
    }
    // Without a study, the user's rights or a map of queries, the decoder is emptied, so that the
    // field slots find no queries left over from an earlier row.
    if (!s || !perm || !map) {
        qcDecode.setQcRecMap(nullptr);
        return;
    }
    // The right to modify queries implies both view rights. A user who may modify but holds
    // neither view right therefore still gets true for both flags.
    const bool modify = perm->modifyQc(id, visit, plate, level, save_level);
    const bool a = perm->viewInternalQc(id, visit, plate, level) || modify;
    const bool b = perm->viewResolvedInternalQc(id, visit, plate, level) || modify;
    // The flags go onto the map before the decoder receives it, so the decoder starts from a map
    // that already carries this user's rights.
    map->setInterQcPerm(a, b);
    qcDecode.setQcRecMap(map, owner);
}

// Builds the rich text for the reason pane of a lost page. Code and details come from the lost
// marker when the record has one, otherwise from fields 7 and 8 of the row itself. The record must
// not be null.
QString ListForm::lostMessage(Record *record, ListData *list) const
{
    int code = 0;
    QString details;
    LOST_record *marker = record->isLost(false) ? record->getLOST(true) : nullptr;
    if (marker) {
        code = marker->reasonCode;
        details = marker->reasonText;
    } else {
        code = record->getField(7).toInt();
        details = record->getField(8);
    }
    Q_UNUSED(list);
    QString text = tr("<b>Lost:</b> ");
    // The cast makes a negative code a very large number, so one comparison guards both ends of
    // the label table: 0 to 10 are looked up, while -1 or 11 is shown as a bare code.
    if (unsigned(code) > 10)
        text += tr("code %1").arg(code);
    else
        text += QCoreApplication::translate("QCoreApplication", LOST_Reason_LABEL[code]);
    // The details are the user's own text: shown, never read as markup.
    if (!details.isEmpty())
        text += tr("<br><b>Details:</b> ") + details.toHtmlEscaped();
    else
        text += tr("<br><b>Details:</b> (none)");
    return text;
}

// Makes a page record the current row, works out the user's rights on it and sets the labels, menu
// rows, image and lock to match. A null or empty record takes the same path with all rights off,
// which clears the state of the row before it.
void ListForm::slotRecordSelected(Record *record)
{
    // One of the four current pointers at most is set at a time, and refreshCurrentRecord tells
    // the kind of row by them. They change before updateQcDecode runs, since it reads them.
    currRecord = record;
    currQc = nullptr;
    currRsn = nullptr;
    currMod = nullptr;
    rptModifyRight = rptDeleteRight = false;
    rejectedCount = unresolvedCount = 0;
    saveLvl->setText(tr("Save"));
    saveLvl->setToolTip(QString());
    // Saving, approving and reviewing are switched off first and come back further down only when
    // a right on the page has held. Without a list menu the save state goes through the form's own
    // slot instead.
    if (listMenu) {
        listMenu->setEnablePageSave(false, false, false);
        listMenu->setEnableApprove(false);
        listMenu->setEnableReview(false);
    } else {
        slotPageSaveEnabled(false, false, false);
    }
    updateQcDecode();

    int images = 0;
    bool review = false;
    bool keyChange = false;
    bool canDelete = false;
    bool context = false;
    bool history = false;
    // A record without fields is treated like no record: the flags declared above stay false and
    // the image count stays 0.
    if (record && record->count() > 0) {
        history = true;
        ListData *list = dataTable->dataSource();
        Study *s = study();
        EdcUserPerm *perm = s ? s->getUserPerm() : nullptr;
        const QString image = record->getImageName();
        const long long id = record->getPatientID();
        const int visit = int(record->getVisitNumber());
        const int plate = int(record->getPlateNumber());
        // For a lost page the level is taken from its marker, not from the row, so the rights and
        // the labels below refer to the level at which the page was marked lost.
        LOST_record *marker = record->isLost(false) ? record->getLOST(true) : nullptr;
        const int level = marker ? marker->level : record->getLevel();
        images = record->imageCount();
        const bool fax = isFaxImage(image);
        const bool candidate = plate == 501 && work_mode == 3;
        dataViewBtn->setEnabled(plate != 501);
        // Set as a starting value: when a right survives the lock test below, the validate branch
        // wipes both the text and the picture.
        slotRecordStatusMessage(
            plate == 501 && work_mode != 0 ? tr("view only permission") : tr("view mode"), crossPicture());
        const bool hasStatus = !record->getField(0).isEmpty();
        review = hasStatus && images > 0;
        context = hasStatus && fax;
        canDelete = hasStatus && candidate;
        const auto uid = static_cast<unsigned long long>(id);
        // Fixing the keys needs the right to delete as well as the right to modify, so keyChange
        // can be true only while canDelete is. Without a permission object both stay off.
        if (canDelete && perm) {
            canDelete = perm->isRecDeletable(record, EDC_Work(3), save_level);
            keyChange = canDelete && perm->modifyData(uid, unsigned(visit), unsigned(plate), level, save_level);
        } else {
            canDelete = false;
        }
        // These two rights are worked out apart from canDelete, because a page may be open to
        // modification without being deletable. They also need at least one image and a filled
        // field 0.
        if (review && plate == 501 && work_mode == 3 && perm) {
            rptModifyRight = perm->modifyData(uid, unsigned(visit), unsigned(plate), level, save_level);
            rptDeleteRight = perm->deleteData(uid, unsigned(visit), unsigned(plate), level, save_level);
        }
        // The lock matters only when there is something the user may do. If isLocked answers
        // false, the page counts as held by someone else, and the four rights fall together so
        // that no menu row stays enabled for it.
        const bool any = keyChange || canDelete || rptModifyRight || rptDeleteRight;
        if (any) {
            if (!list || !list->isLocked(id, visit, plate)) {
                slotRecordStatusMessage(tr("This page is locked by another user"), crossPicture());
                keyChange = canDelete = rptModifyRight = rptDeleteRight = false;
            }
        } else if (plate == 501 && work_mode == 3 && list) {
            // In validate mode with no right on the page, the list is asked to give the page's
            // lock up, as it serves no purpose for a row that can only be viewed.
            list->requestUnlock(id, visit, plate);
        }
        // The rights are tested again, not through the earlier flag, because the lock test may
        // have cleared them in between. A page lost to another user thus falls into the view
        // branch.
        if (keyChange || canDelete || rptModifyRight || rptDeleteRight) {
            unresolvedCount = record->problemCount(true);
            QList<RSN_record *> reasons;
            record->getAllRSNs(reasons);
            // Reasons with status 2 count as rejected. The as_const keeps the range loop from
            // detaching the shared Qt list, which would copy it.
            for (const RSN_record *r : std::as_const(reasons))
                if (r->status == 2)
                    ++rejectedCount;
            const QString text = tr("validate mode: current level %1, save to %2")
                                     .arg(decodeLevelLabel(level), decodeLevelLabel(save_level));
            statusMesg->setText(QString());
            statusMesg->setToolTip(QString());
            statusIcon->clear();
            // The button shows the present level and the target: a page at level 2 with save level
            // 5 reads Save v[2->5], while the tooltip spells both out with their labels.
            saveLvl->setText(tr("Save v[%1->%2]").arg(level).arg(save_level));
            saveLvl->setToolTip(text);
            // A final save is offered only with no rejected reason and no unresolved query. One of
            // either, say rejectedCount 1 and unresolvedCount 0, turns it off, while the other two
            // kinds of save stay on.
            const bool final = rejectedCount == 0 && unresolvedCount == 0;
            // Both start as false because isReviewable fills them by reference and is skipped when
            // there is no permission object.
            bool approvable = false;
            bool reviewable = false;
            if (perm)
                perm->isReviewable(record, EDC_Work(work_mode), save_level, reviewable, approvable);
            if (listMenu) {
                listMenu->setEnablePageSave(final, true, true);
                listMenu->setEnableApprove(approvable);
                listMenu->setEnableReview(reviewable);
            } else {
                slotPageSaveEnabled(final, true, true);
            }
        } else {
            const QString text = tr("view mode: current level %1").arg(decodeLevelLabel(level));
            saveLvl->setText(tr("Save [%1]").arg(level));
            saveLvl->setToolTip(text);
            // A lost page tells its loss in the reason pane. slotFieldSelected leaves that pane
            // alone for lost records, so the message stays while the user moves between fields.
            if ((marker && record->isLost(false)) || (list && list->getListKind() == ListData::LIST_LOST)) {
                slotReasonMessage(lostMessage(record, list));
                rsnView->setReplyEnabled(false);
            }
        }
        // The level window is told the page and the present save level here, so that it already
        // refers to this row when slotChangeLevel opens it.
        if (plate == 501)
            levelForm->setKey(id, visit, plate, save_level);
        if (dataWin && pltNode)
            dataWin->setListViewRecord(itemNumber(pltNode), QStringLiteral("%1|%2|%3").arg(id).arg(visit).arg(plate));
    }
    // From here on the code runs for a null record too, which is what hides the review button,
    // empties the row message and turns the page menu rows off.
    rvwBtn->setVisible(review);
    rvwBtn->setText(QString::number(images));
    slotUpdateTaskMessage(record);
    showRecordMedia(record);
    // keyChange and canDelete are read after the lock test, so a page held by another user shows
    // both rows disabled, whereas review, context and history depend on the row alone.
    if (listMenu) {
        listMenu->setEnablePageReview(review);
        listMenu->setEnablePageFixKey(keyChange);
        listMenu->setEnablePageDelete(canDelete);
        listMenu->setEnablePageContext(context);
        listMenu->setEnablePageHistory(history);
    }
}

// A query or a reason row stands for no page of its own: the page is shown
// for viewing only, whatever the user's rights on it.
template <class Note> void ListForm::noteSelected(Note *record)
{
    // Rights and counts are cleared because they describe the page selected before, and a query or
    // reason row never works them out anew.
    rptModifyRight = rptDeleteRight = false;
    rejectedCount = unresolvedCount = 0;
    saveLvl->setText(tr("Save"));
    saveLvl->setToolTip(QString());
    if (listMenu) {
        listMenu->setEnablePageSave(false, false, false);
        listMenu->setEnableApprove(false);
        listMenu->setEnableReview(false);
    }
    if (record) {
        // The level comes from the query or reason itself, not from the page it belongs to, and it
        // is also the one shown on the save button.
        const QString text = tr("view mode: current level %1").arg(decodeLevelLabel(record->level));
        dataViewBtn->setEnabled(true);
        slotRecordStatusMessage(tr("view mode"), crossPicture());
        saveLvl->setText(tr("Save [%1]").arg(record->level));
        saveLvl->setToolTip(text);
        if (dataWin && pltNode)
            dataWin->setListViewRecord(
                itemNumber(pltNode), QStringLiteral("%1|%2|%3").arg(record->pid).arg(record->visit).arg(record->plate));
    }
    rvwBtn->hide();
    rvwBtn->setText(QStringLiteral("0"));
    slotUpdateTaskMessage(record);
    // The cast names the Record overload of viewMedia, as a bare nullptr does not say which one is
    // meant. The null record takes the previous page's image off the stack.
    mediaStack->viewMedia(static_cast<Record *>(nullptr), nullptr);
    if (listMenu) {
        listMenu->setEnablePageReview(false);
        listMenu->setEnablePageFixKey(false);
        listMenu->setEnablePageDelete(false);
        listMenu->setEnablePageContext(false);
        // History is the one page menu row that a query or reason keeps, and it needs a row to
        // refer to.
        listMenu->setEnablePageHistory(record != nullptr);
    }
}

// The pointers are set before noteSelected, which does the work shared with the reason rows.
// currRecord goes to null, so code that acts on a page record, such as the unlock in
// slotChangeLevel, passes this row by.
void ListForm::slotRecordSelected(QC_record *record)
{
    currRecord = nullptr;
    currQc = record;
    currRsn = nullptr;
    currMod = nullptr;
    noteSelected(record);
}

void ListForm::slotRecordSelected(RSN_record *record)
{
    currRecord = nullptr;
    currQc = nullptr;
    currRsn = record;
    currMod = nullptr;
    noteSelected(record);
}

// Module rows are shown in view mode whatever the work mode is: no lock is taken and no right is
// asked for beyond the query rights in updateQcDecode.
void ListForm::slotModRecordSelected(MOD_record *record)
{
    currRecord = nullptr;
    currQc = nullptr;
    currRsn = nullptr;
    currMod = record;
    rptModifyRight = rptDeleteRight = false;
    rejectedCount = unresolvedCount = 0;
    saveLvl->setText(tr("Save"));
    saveLvl->setToolTip(QString());
    updateQcDecode();
    // The old image is removed before anything else, since a new one is loaded below only for a
    // fax image. Otherwise a row without one would sit beside the picture of the row before.
    mediaStack->viewMedia(QString(), nullptr);
    int images = 0;
    bool fax = false;
    if (record && record->count() > 0) {
        const QString image = record->getImageName();
        const int plate = int(record->getPlateNumber());
        const int level = record->getLevel();
        images = record->imageCount();
        fax = isFaxImage(image);
        dataViewBtn->setEnabled(plate != 501);
        slotRecordStatusMessage(tr("view mode"), crossPicture());
        saveLvl->setText(tr("Save [%1]").arg(level));
        saveLvl->setToolTip(tr("view mode: current level %1").arg(decodeLevelLabel(level)));
        rvwBtn->setVisible(images > 0);
        rvwBtn->setText(QString::number(images));
        slotUpdateTaskMessage(record);
        if (fax)
            showPageImage(image, plate);
        // The list window is told the row as id, visit and plate joined by bars, for example
        // 1001|2|5, under the module's node and not the plate's.
        if (dataWin && modNode)
            dataWin->setListViewRecord(itemNumber(modNode),
                QStringLiteral("%1|%2|%3").arg(record->getPatientID()).arg(record->getVisitNumber()).arg(plate));
    } else {
        slotUpdateTaskMessage(record);
    }
    if (listMenu) {
        listMenu->setEnablePageReview(images > 0);
        listMenu->setEnablePageContext(fax);
    }
}

// "[id,visit,plate] - row of rows", marked when the list shows only the
// filtered rows or the rows of a task.
QString ListForm::taskPosition(long long id, unsigned visit, unsigned plate, int row, int rows, bool filtered,
    const QString &filteredText, const QString &taskText) const
{
    // Rows count from 0 in the table and from 1 in the text: row 0 of 12 for id 1001, visit 2,
    // plate 5 gives [1001,2,5] - 1 of 12.
    const QString task = QStringLiteral("[%1,%2,%3] - %4 of %5").arg(id).arg(visit).arg(plate).arg(row + 1).arg(rows);
    if (!listMenu || listMenu->currentShowMode() != 3)
        return task;
    // The filter wins over the task when both apply. The text passed in holds a %1 for the
    // position, so the example above becomes [1001,2,5] - 1 of 12 filtered records.
    if (filtered)
        return filteredText.arg(task);
    if (edcTask && edcTask->getSelectMode() != 0)
        return taskText.arg(task);
    return task;
}

// The status line of the current row: when it was last saved, or that it is
// gone from the server (gone holds the word then), and its place among the
// filtered or task rows of the table.
template <class Table>
void ListForm::showRowMessage(Table *table, const QString &stamp, VXdateTime::DT_Type stampType, const QString &gone,
    long long id, unsigned visit, unsigned plate, const QString &filteredText, const QString &taskText)
{
    // The gone text replaces the save time when both are given. Without a study there is nothing
    // to turn the stamp into local time, so the label stays empty unless the row is gone.
    QString format;
    if (!stamp.isEmpty() && study())
        format = tr("Last Save: ") + study()->toLocalString(stamp, stampType);
    if (!gone.isEmpty())
        format = gone;
    formatMesg->setText(format);
    taskLbl->setText(taskPosition(
        id, visit, plate, table->currentRow(), table->rowCount(), table->isShowFilter(), filteredText, taskText));
}

void ListForm::clearRowMessage()
{
    formatMesg->setText(QString());
    taskLbl->setText(QString());
}

// A page counts as gone only when its stamp and field 0 are both empty; a row with either still
// shows as present. For a lost page the stamp is that of the marker.
void ListForm::slotUpdateTaskMessage(Record *record)
{
    if (!record) {
        clearRowMessage();
        return;
    }
    ListData *list = dataTable->dataSource();
    LOST_record *marker = record->isLost(false) ? record->getLOST(true) : nullptr;
    const QString stamp = marker ? marker->modified : record->getModified();
    QString gone;
    // Plate number 999 gets its own wording here, as a row in that list disappears when the page
    // is no longer lost, which does not mean that the page was deleted.
    if (stamp.isEmpty() && record->getField(0).isEmpty())
        gone = list && list->getPlateNumber() == 999 ? tr("Record no longer lost or no permission")
                                                     : tr("Record no longer exists or no permission");
    showRowMessage(dataTable, stamp, VXdateTime::DT_UserStamp, gone, record->getPatientID(), record->getVisitNumber(),
        record->getPlateNumber(), tr("%1 filtered records"), tr("%1 task records"));
}

// A query's or reason's row: gone once the server holds no stamp for it and
// it stands as deleted.
template <class Note>
void ListForm::showNoteMessage(const Note *note, int deleted, VXdateTime::DT_Type stampType, const QString &goneText,
    const QString &filteredText, const QString &taskText)
{
    if (!note) {
        clearRowMessage();
        return;
    }
    // Both conditions are needed: a row marked deleted that still has a stamp shows its last save
    // time, and so does any other status.
    const bool gone = note->modified.isEmpty() && note->status == deleted;
    showRowMessage(dataTable, note->modified, stampType, gone ? goneText : QString(), note->pid, note->visit,
        note->plate, filteredText, taskText);
}

void ListForm::slotUpdateTaskMessage(QC_record *record)
{
    // For queries status 7 stands for deleted; the reason overload passes 4 and a different stamp
    // type, because the two kinds keep their times in different formats.
    showNoteMessage(record, 7, VXdateTime::DT_UserStamp, tr("Query no longer exists or no permission"),
        tr("%1 filtered queries"), tr("%1 task queries"));
}

void ListForm::slotUpdateTaskMessage(RSN_record *record)
{
    showNoteMessage(record, 4, VXdateTime::DT_UserStamp2, tr("Reason no longer exists or no permission"),
        tr("%1 filtered reasons"), tr("%1 task reasons"));
}

void ListForm::slotUpdateTaskMessage(MOD_record *record)
{
    if (!record) {
        clearRowMessage();
        return;
    }
    // A module row is judged by field 0 alone, so an empty one reads as gone even when the record
    // still has a modified stamp.
    showRowMessage(modTable, record->getModified(), VXdateTime::DT_UserStamp,
        record->getField(0).isEmpty() ? tr("Record no longer exists or no permission") : QString(),
        record->getPatientID(), record->getVisitNumber(), record->getPlateNumber(), tr("%1 filtered records"),
        tr("%1 task records"));
}

// Gives the reason pane its rich text. The user's words, the status and the times are escaped, so
// a reason such as a < b is shown as typed. The reason must not be null; both callers test it
// first.
QString ListForm::reasonText(RSN_record *reason) const
{
    Study *s = study();
    QString text = tr("<b>Reason:</b> ");
    text += reason->text.isEmpty() ? tr("(none)") : reason->text.toHtmlEscaped();
    text += tr("<br><b>Status:</b> ") + reason->getStatus().toHtmlEscaped();
    text += tr("<br><b>Created:</b> ")
        + (s ? s->toLocalString(reason->created, VXdateTime::DT_UserStamp2) : reason->created).toHtmlEscaped();
    text += tr("<br><b>Reviewed:</b> ");
    // Status 0 and 3 leave the reviewed line without a time, and the heading stays so that the
    // pane keeps its four lines.
    if (reason->status != 0 && reason->status != 3)
        text += (s ? s->toLocalString(reason->modified, VXdateTime::DT_UserStamp2) : reason->modified).toHtmlEscaped();
    return text;
}

// Fills the help line and the query, reason and missing value panes for the chosen field. The
// texts are collected in local variables and written at the end, so a null field or a missing
// study clears the panes instead of leaving the previous field's text.
void ListForm::slotFieldSelected(FieldData *data)
{
    QString help;
    QString reason;
    QString missing;
    QStringList messages;
    QList<int> problems;
    // Listeners are told to clear first, because a field without a definition sends no second
    // signal and its predecessor's help would remain.
    emit FieldHelp(QString(), QString());
    Study *s = study();
    bool lost = false;
    if (data && s) {
        const int field = data->column;
        Record *record = data->record;
        EdcUserPerm *perm = s->getUserPerm();
        RSN_record *rsn = nullptr;
        if (record && perm) {
            rsn = record->getRSN(unsigned(field), false);
            lost = record->isLost(false);
        }
        // A cell without a field definition counts as visible. A hidden or masked one shows its
        // queries, reason and missing label only if the user may see blinded data on this page.
        bool visible = !data->field || (data->field->getHidden() != Field::HIDDEN_YES && !data->isMasked());
        if (!visible && record && perm)
            visible = perm->accessBlinded(static_cast<unsigned long long>(record->getPatientID()),
                record->getVisitNumber(), record->getPlateNumber());
        if (visible) {
            problems = qcDecode.getProbList(field, false);
            messages = qcDecode.getMesgList(field, false);
            // A reason with status 4 is left out, the same value by which slotUpdateTaskMessage
            // recognises a deleted reason.
            if (rsn && rsn->status != 4)
                reason = reasonText(rsn);
            if (!data->missing_value.isEmpty())
                missing = s->missingMap.getLabel(data->missing_value);
        }
        // The help text lies outside the visibility test: it describes the field and not the value
        // entered, so it is shown for hidden fields too.
        if (data->field) {
            help = data->field->getDecodedHelp();
            emit FieldHelp(help, data->field->getDesc());
        } else if (!data->legal_range.isEmpty()) {
            help = tr("Legal values are: %1").arg(data->legal_range);
        }
        currField = data;
        // The timer is restarted at each selection, so moving quickly through the fields puts its
        // timeout off until 200 ms after the last move.
        scrollTimer.start(200);
    }
    dataTable->viewport()->update();
    slotHelpMessage(help);
    qcView->setDataList(messages, problems);
    // On a lost page the pane holds the text from lostMessage, set when the row was selected, and
    // writing the field's reason here would wipe it out.
    if (!lost)
        slotReasonMessage(reason);
    missingVal->setText(missing);
    missingVal->setToolTip(missing);
    qcView->setReplyEnabled(false);
    rsnView->setReplyEnabled(false);
}

// The module table's counterpart of slotFieldSelected. It gets a row and a column, and takes both
// the record and the cell's field data from modTable; if either is missing, the panes are cleared.
void ListForm::slotModFieldSelected(int row, int column)
{
    QString help;
    QString reason;
    QString missing;
    QStringList messages;
    QList<int> problems;
    emit FieldHelp(QString(), QString());
    Study *s = study();
    MOD_record *record = modTable->getModRecord(row);
    FieldData *data = modTable->getFieldData(row, column);
    if (s && record && data) {
        const int field = data->column;
        QString value;
        RSN_record *rsn = nullptr;
        // A module record numbers its values by position, so the position whose field number
        // equals the chosen field must be searched for. With no match the value stays empty and
        // there is no reason to show.
        for (int i = 0; i < record->count(); ++i) {
            if (record->getFieldNumber(unsigned(i)) == field) {
                value = record->getField(unsigned(i));
                rsn = record->getRSN(unsigned(i));
                break;
            }
        }
        EdcUserPerm *perm = s->getUserPerm();
        // Without a permission object the cell is taken as visible, which also guarantees that
        // perm is not null in the accessBlinded call below.
        bool visible = !perm || !data->field || (data->field->getHidden() != Field::HIDDEN_YES && !data->isMasked());
        if (!visible)
            visible = perm->accessBlinded(record->getPatientID(), record->getVisitNumber(), record->getPlateNumber());
        if (visible) {
            if (!value.isEmpty() && data->isMissingValue(value))
                missing = s->missingMap.getLabel(value);
            problems = qcDecode.getProbList(field, false);
            messages = qcDecode.getMesgList(field, false);
            if (rsn)
                reason = reasonText(rsn);
        }
        if (data->field) {
            help = data->field->getDecodedHelp();
            emit FieldHelp(help, data->field->getDesc());
        } else if (!data->legal_range.isEmpty()) {
            help = tr("Legal values are: %1").arg(data->legal_range);
        }
        currField = data;
        scrollTimer.start(200);
    }
    modTable->viewport()->update();
    slotHelpMessage(help);
    qcView->setDataList(messages, problems);
    slotReasonMessage(reason);
    missingVal->setText(missing);
    missingVal->setToolTip(missing);
    qcView->setReplyEnabled(false);
    rsnView->setReplyEnabled(false);
}

void ListForm::slotTaskMessage(const QString &text)
{
    taskLbl->setText(text);
}

void ListForm::slotFormatMessage(const QString &text)
{
    formatMesg->setText(text);
}

void ListForm::slotReasonMessage(const QString &text)
{
    rsnView->setData(text, QString());
}

void ListForm::slotQueryMessage(const QString &text, const QString &detail)
{
    qcView->setData(text, detail);
}

void ListForm::slotQueryMessage(const QString &text)
{
    qcView->setData(text, QString());
}

void ListForm::slotQueryList(const QStringList &messages, const QList<int> &problems)
{
    qcView->setDataList(messages, problems);
}

void ListForm::slotMissingMessage(const QString &text)
{
    missingVal->setText(text);
    missingVal->setToolTip(text);
}

void ListForm::slotHelpMessage(const QString &text)
{
    // The help may hold markup, which a one-line box would show as raw tags. The document turns it
    // into plain text for the line, while the tooltip keeps the original.
    QTextDocument doc;
    doc.setHtml(text);
    helpMesg->setText(doc.toPlainText());
    helpMesg->setToolTip(text);
    // Brings the cursor back to the start, so a text longer than the box shows its beginning and
    // not its end.
    helpMesg->setCursorPosition(0);
}

void ListForm::slotRecordStatusMessage(const QString &text, const QPixmap &picture)
{
    statusMesg->setText(text);
    statusMesg->setToolTip(text);
    // A null picture means no icon; clearing the label removes the one from the message before.
    if (picture.isNull())
        statusIcon->clear();
    else
        statusIcon->setPixmap(picture);
}

void ListForm::slotClearMessages()
{
    taskLbl->setText(QString());
    helpMesg->setText(QString());
    missingVal->setText(QString());
    missingVal->setToolTip(QString());
    formatMesg->setText(QString());
    qcView->setData(QString(), QString());
    slotReasonMessage(QString());
    missingBtn->setEnabled(false);
    if (listMenu) {
        listMenu->setEnablePageSave(false, false, false);
        listMenu->setEnableApprove(false);
        listMenu->setEnableReview(false);
    } else {
        slotPageSaveEnabled(false, false, false);
    }
}

// Opens the level window and applies the chosen mode and level. Work mode is 0 for viewing and 3
// for validating. Cancelling leaves everything as it was, and the former values are kept to find
// out what has changed.
void ListForm::slotChangeLevel()
{
    const int saved = save_level;
    const int oldMode = work_mode;
    if (levelForm->exec() != 1)
        return;
    work_mode = levelForm->isViewMode() ? 0 : 3;
    ListData *list = dataTable->dataSource();
    if (list)
        list->setWorkMode(work_mode);
    if (work_mode == 3) {
        // The save level is taken over only in validate mode, and a negative answer restores the
        // former one. Switching to view mode therefore does not lose the level chosen earlier.
        save_level = levelForm->getLevel();
        if (save_level < 0)
            save_level = saved;
    }
    // On leaving validate mode the page's lock is given up here, since slotRecordSelected requests
    // an unlock only while the mode is 3.
    if (work_mode == 0 && oldMode != 0 && list && currRecord)
        list->requestUnlock(
            currRecord->getPatientID(), int(currRecord->getVisitNumber()), int(currRecord->getPlateNumber()));
    // Entering validate mode selects the row again through the table. The -1 keys match no current
    // row, so refreshCurrentRecord falls back on the row's own. Other changes only need the rights
    // and labels worked out afresh, and no change does nothing.
    if (work_mode == 3 && oldMode != 3)
        refreshCurrentRecord(-1, -1, -1, -1, -1);
    else if (work_mode != oldMode || save_level != saved)
        slotRecordSelected(currRecord);
}

// Selects the current row again in its table. The arguments count only if they name that row;
// otherwise its own keys, field and query code are used, so a late call for another page does not
// move the user away.
void ListForm::refreshCurrentRecord(long long id, int visit, int plate, int field, int code)
{
    note(QStringLiteral("refreshCurrentRecord"));
    if (moduleMode) {
        refreshCurrentModRecord(id, visit, plate, field, code);
        return;
    }
    if (!edcTask || !currField || (!currRecord && !currQc && !currRsn))
        return;
    ListData *list = dataTable->dataSource();
    if (!list)
        return;
    // Plate number 510 marks the list of reasons and 511 that of queries. Several rows there can
    // share one page, so the field, and for queries also the problem code, is part of the key.
    if (list->getPlateNumber() == 510 && currRsn) {
        if (id == currRsn->pid && visit == int(currRsn->visit) && plate == int(currRsn->plate)
            && field == currRsn->field)
            dataTable->selectRecord(id, visit, plate, field, 0);
        else
            dataTable->selectRecord(currRsn->pid, int(currRsn->visit), int(currRsn->plate), currRsn->field, 0);
        return;
    }
    if (list->getPlateNumber() == 511 && currQc) {
        if (id == currQc->pid && visit == int(currQc->visit) && plate == int(currQc->plate) && field == currQc->field
            && code == currQc->problem)
            dataTable->selectRecord(id, visit, plate, field, code);
        else
            dataTable->selectRecord(
                currQc->pid, int(currQc->visit), int(currQc->plate), currQc->field, currQc->problem);
        return;
    }
    if (!currRecord)
        return;
    // Only the page keys are compared. With the same page and a different field, the caller's
    // field and code are kept, which lets a caller move to another field of the current page.
    if (id != currRecord->getPatientID() || visit != int(currRecord->getVisitNumber())
        || plate != int(currRecord->getPlateNumber())) {
        id = currRecord->getPatientID();
        visit = int(currRecord->getVisitNumber());
        plate = int(currRecord->getPlateNumber());
        field = currField->column;
        code = qcView->getCurrentCode();
    }
    // The selected node must belong to the plate, or the table would be asked for a row it does
    // not list. The list with number 999 is exempt from this test.
    if (list->getPlateNumber() != 999 && (!pltNode || itemNumber(pltNode) != plate))
        return;
    dataTable->selectRecord(id, visit, plate, field, 0);
    // Restored after the selection, because choosing a field refills the query pane through
    // slotFieldSelected.
    qcView->setCurrentCode(code);
}

// Does for module rows what refreshCurrentRecord does for pages. It also needs the module and its
// instance, which are found through the study's definition of the field on that plate.
void ListForm::refreshCurrentModRecord(long long id, int visit, int plate, int field, int code)
{
    if (!moduleMode || !edcTask || !currMod || !currField)
        return;
    if (id != static_cast<long long>(currMod->getPatientID()) || visit != int(currMod->getVisitNumber())
        || plate != int(currMod->getPlateNumber())) {
        id = static_cast<long long>(currMod->getPatientID());
        visit = int(currMod->getVisitNumber());
        plate = int(currMod->getPlateNumber());
        field = currField->column;
        code = qcView->getCurrentCode();
    }
    // If the plate, the field or its module reference cannot be found, the module stays -1, and
    // the row is selected only when the module node's number equals the one found.
    int module = -1;
    int instance = 0;
    if (Plate *p = study() ? study()->getPlate(unsigned(plate)) : nullptr) {
        if (Field *f = p->getField(unsigned(field))) {
            if (ModuleRef *ref = f->getModuleRef()) {
                module = ref->getRootModule() ? int(ref->getRootModule()->getID()) : -1;
                instance = int(ref->getInstanceNumber());
            }
        }
    }
    if (modNode && itemNumber(modNode) == module) {
        modTable->selectModRecord(id, visit, plate, module, instance);
        modTable->selectPlateField(field);
        qcView->setCurrentCode(code);
    }
}

// Sets the title of the nearest main window above this form; without one, or without a task
// object, the title stays as it is. A given suffix comes first, then the view name, then the
// task's title, and the plain list text is the last resort.
void ListForm::updateWindowTitle(const QString &suffix)
{
    note(QStringLiteral("updateWindowTitle"));
    QMainWindow *main = nullptr;
    for (QWidget *w = parentWidget(); w; w = w->parentWidget())
        if ((main = qobject_cast<QMainWindow *>(w)))
            break;
    if (!main || !edcTask)
        return;
    QString title = getMainWindowTitle();
    if (!suffix.isEmpty())
        title += suffix;
    else if (!curr_view_name.isEmpty())
        title += tr(" - View: ") + curr_view_name;
    else if (edcTask->getSelectMode() != 0)
        title += edcTask->getTitleInfo();
    else
        title += tr(" - List");
    main->setWindowTitle(title);
}

// Limits the table to the rows of the task. The output menus follow the number of rows left, read
// after the limit is applied; module lists pass 0 as the plate number.
void ListForm::slotShowSelectedRecord()
{
    const int plate = currentPlateNumber();
    if (moduleMode) {
        if (!modTable->dataSource())
            return;
        modTable->setShowSelected(true);
        const bool rows = modTable->rowCount() > 0;
        setOutputMenus(0, rows);
        if (!rows)
            slotTaskMessage(tr("No task records"));
        return;
    }
    if (!dataTable->dataSource())
        return;
    dataTable->setShowSelected(true);
    const bool rows = dataTable->rowCount() > 0;
    setOutputMenus(plate, rows);
    if (!rows)
        slotTaskMessage(tr("No task records"));
}

void ListForm::slotShowAllRecord()
{
    const int plate = currentPlateNumber();
    if (moduleMode) {
        if (!modTable->dataSource())
            return;
        modTable->setShowSelected(false);
        if (modTable->rowCount() > 0)
            setOutputMenus(0, true);
        else
            slotTaskMessage(tr("No records"));
        // Row heights are fitted again because rows that were left out until now have come back
        // into the table.
        modTable->resizeRowsToContents();
        return;
    }
    if (!dataTable->dataSource())
        return;
    dataTable->setShowSelected(false);
    if (dataTable->rowCount() > 0)
        setOutputMenus(plate, true);
    else
        slotTaskMessage(tr("No records"));
    dataTable->resizeRowsToContents();
}

// The menu mode is set before the rows are shown again, as taskPosition reads it: in a mode other
// than 3 the position carries no filtered or task wording.
void ListForm::slotResetMenuShowRecord()
{
    if (listMenu)
        listMenu->setShowMode(2);
    slotShowAllRecord();
}

// Mode 3 is shared by filter and task views. taskPosition tells them apart by asking the table
// whether it shows a filter.
void ListForm::slotApplyFilter()
{
    if (listMenu)
        listMenu->setShowMode(3);
    if (moduleMode)
        modTable->showFilter();
    else
        dataTable->showFilter();
}

void ListForm::slotClearEdcTask()
{
    if (dataWin)
        dataWin->selectAllRecords();
    if (listMenu)
        listMenu->setEnableSelectCancelView(false);
}

// Follows a newly built task set. The flag and the list window are updated in any case; the table
// is limited to the task's rows only if show is true.
void ListForm::slotTaskCreated(bool show)
{
    refresh_task_on_change = true;
    if (dataWin)
        dataWin->selectByList();
    // The rows' task marks follow the new set at once, also before the task
    // set announces its change.
    if (moduleMode) {
        // The marks are renewed before the row count is announced, so that whoever reacts to the
        // count finds the marks of the new set.
        modTable->updateTaskRecords();
        modTable->modModel()->rowCountChanged();
    } else {
        dataTable->updateTaskRecords();
        dataTable->tableModel()->rowCountChanged();
    }
    if (show) {
        if (listMenu)
            listMenu->setShowMode(3);
        slotShowSelectedRecord();
    }
}

// Opens the search window that suits the list: one for queries, one for reasons and one for page
// fields. Module lists have their own, and nothing opens without a data source.
void ListForm::slotSearchValue()
{
    if (moduleMode) {
        slotSearchModValue();
        return;
    }
    ListData *list = dataTable->dataSource();
    if (!list)
        return;
    QWidget *w = nullptr;
    if (list->getPlateNumber() == 511) {
        findQc->show();
        // The query search is also updated each time it is opened; the other two are merely shown.
        findQc->slotUpdate();
        w = findQc;
    } else if (list->getPlateNumber() == 510) {
        findRsn->show();
        w = findRsn;
    } else {
        findField->show();
        w = findField;
    }
    // A minimised window would stay in the task bar when raised, so it is restored first.
    if (w->isMinimized())
        w->showNormal();
    w->raise();
}

void ListForm::slotSearchModValue()
{
    if (!moduleMode || !modTable->dataSource())
        return;
    // The current preference is handed over before each showing, so the window does not work with
    // one set for an earlier search.
    modFind->setPreference(curr_prefer);
    modFind->show();
    if (modFind->isMinimized())
        modFind->showNormal();
    modFind->raise();
}

void ListForm::slotFieldSelection()
{
    if (moduleMode) {
        if (modFieldForm)
            modFieldForm->exec();
        return;
    }
    if (fieldForm) {
        // Selection by view is switched off before the chooser opens, as the form object is kept
        // between uses and could still hold the setting from another caller.
        fieldForm->setSelectByView(false);
        fieldForm->exec();
    }
}

// Tab 9 is ignored, with neither a signal nor a change to the import window. For other tabs the
// import window is closed before the signal goes out, so it does not stay open over the next tab.
void ListForm::slotGotoEdcTab(int tab)
{
    if (tab == 9)
        return;
    if (impForm)
        impForm->close();
    emit GotoEdcTab(tab);
}

void ListForm::slotCloseStudy()
{
    emit CloseStudy();
}

void ListForm::slotFileExit()
{
    QCoreApplication::quit();
}
