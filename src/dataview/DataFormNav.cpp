// Navigation on the Data page: going to a site, patient, visit, page or
// field for the main window and the other views, the page to come back to,
// the switches to the Queries, Reasons, Faxes and List views, the focus
// moves between the page's fields and the save buttons, key changes, the
// patient binder, leaving the study, and the message lines under the page.
#include "dataview/DataForm.h"

#include "app/core/AppInfo.h"
#include "app/menus/DataMenu.h"
#include "dataview/ImgView.h"
#include "dataview/PageFormShared.h"
#include "dataview/RecordTree.h"
#include "entry/EDC.h"
#include "entry/gui/FieldWidget.h"
#include "fax/review/ReviewForm.h"
#include "model/Field.h"
#include "output/gui/DispForm.h"
#include "tasks/EdcTask.h"
#include "util/TextFunctions.h"
#include "widgets/DataView.h"

#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStyle>
#include <QToolButton>

namespace {

QPixmap crossedCircle(const QWidget *w)
{
    return PageFormShared::crossedCircle(w);
}

bool taskSetActive(const EdcTask *task)
{
    return task && int(task->getSelectMode()) != 0;
}

} // namespace

// ---- helpers

bool DataForm::isViewGranted(int view) const
{
    // The Status view and its dashboard form answer alike.
    if (view == 8 || view == 11)
        return isViewVisible(8) || isViewVisible(11);
    return isViewVisible(view);
}

int DataForm::focusedFieldNumber()
{
    FieldWidget *w = EDC::currentField();
    return w ? qMax(0, w->recordPosition()) : 0;
}

QPushButton *DataForm::saveFocusTarget() const
{
    if (!lostBtn->isHidden())
        return lostBtn->isEnabled() ? lostBtn : nullptr;
    for (QPushButton *b : { finalBtn, incompleteBtn, pendingBtn })
        if (!b->isHidden() && b->isEnabled())
            return b;
    return nullptr;
}

void DataForm::hideReturnButtons()
{
    faxReturnBtn->hide();
    qryReturnBtn->hide();
    rsnReturnBtn->hide();
    returnToQuery = false;
    returnToRsn = false;
}

void DataForm::setBinderButton(bool taskOnly)
{
    binderTaskOnly = taskOnly;
    binderBtn->setChecked(taskOnly);
    const QString label = taskOnly ? tr("Show All Records for This Patient") : tr("Show Task Records for This Patient");
    binderBtn->setText(label);
    binderBtn->setToolTip(label);
}

void DataForm::showQueryCode(int field, int code)
{
    FieldWidget *w = EDC::currentField();
    if (w && w->recordPosition() == field && qryView->entryCount() > 0) {
        qryView->setCurrentCode(code);
        pendingQueryCode = 0;
        return;
    }
    // The field's queries reach the pane when its editor has taken the
    // focus, which may be after the move: the pane shows the code then.
    pendingQueryField = field;
    pendingQueryCode = code;
}

// ---- going to places

bool DataForm::gotoQuery(int s, qint64 id)
{
    return tree->gotoQuery(s, id);
}

bool DataForm::gotoField(int s, qint64 id, int visit, int plate, int field, int code, bool create)
{
    lastGoto = { qint64(s), id, visit, plate, field, code, create ? 1 : 0 };
    // The field being entered lets go first, with its exit check.
    if (!EDC::leaveFieldWithExitCheck())
        return false;
    pendingQueryCode = 0;
    if (!tree->gotoField(s, id, visit, plate, field, create))
        return false;
    if (code > 0)
        showQueryCode(field, code);
    return true;
}

bool DataForm::gotoPlate(int s, qint64 id, int visit, int plate)
{
    return tree->gotoPlate(s, id, visit, plate);
}

bool DataForm::gotoVisit(int s, qint64 id, int visit)
{
    return tree->gotoVisit(s, id, visit);
}

bool DataForm::gotoPatient(int s, qint64 id)
{
    return tree->gotoPatient(s, id);
}

void DataForm::openReturnPage()
{
    note(QStringLiteral("openReturnPage"));
    if (returnSite >= 0 && returnPlate > 0)
        tree->gotoPlate(returnSite, returnPatient, returnVisit, returnPlate);
}

void DataForm::clearReturnPage()
{
    returnSite = -1;
    returnVisit = -1;
    returnPlate = -1;
}

bool DataForm::closeSite()
{
    if (!tree->closeSite())
        return false;
    clearReturnPage();
    return true;
}

bool DataForm::closeSite(int s)
{
    if (!tree->closeSite(s))
        return false;
    clearReturnPage();
    return true;
}

bool DataForm::openSite(int s)
{
    return study() && tree->openSite(s);
}

void DataForm::gotoFirstQcField(int which, int code)
{
    int chosen = code;
    pendingQueryCode = 0;
    selectedField = -1;
    tree->gotoFirstQcField(which, chosen);
    if (chosen != qryView->getCurrentCode() && selectedField > 0)
        showQueryCode(selectedField, chosen);
    else if (chosen != qryView->getCurrentCode())
        qryView->setCurrentCode(chosen);
}

void DataForm::gotoFirstRsnField(int status)
{
    tree->gotoFirstRsnField(status);
}

bool DataForm::openFirstTaskRecord(bool force)
{
    return tree->openFirstTaskRecord(force);
}

void DataForm::selectAllRecords()
{
    tree->slotAllSelection();
}

void DataForm::selectByList()
{
    tree->slotListSelection();
}

void DataForm::selectByDatabaseStatus()
{
    tree->slotStatusSelection();
}

void DataForm::autoSelectAll(EDC_Work mode)
{
    note(QStringLiteral("autoSelectAll %1").arg(int(mode)));
    if (study())
        tree->autoSelectAll(mode);
}

void DataForm::ensureFocusVisible()
{
    if (curItem)
        tree->scrollToItem(curItem);
}

void DataForm::slotGotoNextIncompletePlate()
{
    tree->gotoNextIncompletePlate();
}

void DataForm::slotGotoNextIncompleteVisit()
{
    tree->gotoNextIncompleteVisit();
}

void DataForm::slotGotoNextIncompletePatient()
{
    tree->gotoNextIncompletePatient();
}

void DataForm::slotFieldSelected(int field)
{
    selectedField = field;
    imgView->setCurrentField(field);
}

void DataForm::slotFieldIndexSelected(int index)
{
    imgView->setCurrentIndex(index);
}

// ---- the other views

void DataForm::slotGotoEdcTab(int view)
{
    // The Data view asked for while it is current: the main window finishes
    // the field, with its exit check, as it does for any other view.
    if (view == 2) {
        emit GotoEdcTab(view);
        return;
    }
    // A view the user has no right to is never asked for: the page keeps
    // its site, its page and its return buttons.
    if (!isViewGranted(view)) {
        setCurrentView(2);
        return;
    }
    const bool faxReturn = !faxReturnBtn->isHidden();
    clearReturnPage();
    int s = -1, visit = -1, plate = -1, field = 0;
    qint64 patient = -1;
    if (view == 6) {
        if (curItem && faxReturn) {
            itemKeys(curItem, s, patient, visit, plate);
            field = focusedFieldNumber();
        }
        // The Fax view may file into any page: the site lets go of its
        // locks.
        if (!tree->closeSite()) {
            setCurrentView(2);
            return;
        }
    } else {
        if (!tree->saveChange()) {
            setCurrentView(2);
            return;
        }
        if (curItem)
            itemKeys(curItem, returnSite, returnPatient, returnVisit, returnPlate);
    }
    emit GotoEdcTab(view);
    if (view != 6)
        tree->clearScreen();
    if (view == 6 && faxReturn)
        emit SwitchToFaxPage(patient, visit, plate, field, 0);
    hideReturnButtons();
}

void DataForm::slotSwitchToQryView()
{
    slotGotoEdcTab(3);
}

void DataForm::slotSwitchToRsnView()
{
    slotGotoEdcTab(4);
}

void DataForm::slotSwitchToFaxView()
{
    if (!isViewGranted(6))
        return;
    int s = -1, visit = -1, plate = -1;
    qint64 patient = -1;
    int code = 0;
    if (curItem) {
        itemKeys(curItem, s, patient, visit, plate);
        code = qryView->getCurrentCode();
    }
    const int field = focusedFieldNumber();
    if (!tree->closeSite())
        return;
    clearReturnPage();
    emit GotoEdcTab(6);
    emit SwitchToFaxPage(patient, visit, plate, field, code);
    hideReturnButtons();
}

void DataForm::slotSwitchToListView()
{
    if (!isViewGranted(9))
        return;
    bool leftRecord = listLeftRecord;
    const bool backToList = returnToList;
    if (!tree->saveChange())
        return;
    // The save may have moved the page off the record the List view opened.
    if (backToList)
        leftRecord = listLeftRecord;
    qint64 patient = -1;
    int visit = -1, plate = -1, code = 0;
    if (curItem) {
        itemKeys(curItem, returnSite, returnPatient, returnVisit, returnPlate);
        patient = returnPatient;
        visit = returnVisit;
        plate = returnPlate;
        code = qryView->getCurrentCode();
    }
    const int field = focusedFieldNumber();
    emit GotoEdcTab(9);
    tree->clearScreen();
    emit SwitchToListPage(patient, visit, plate, field, code, backToList, leftRecord);
    qryReturnBtn->hide();
    rsnReturnBtn->hide();
    returnToQuery = false;
    returnToRsn = false;
}

void DataForm::setListViewRecord(int plate, const QString &keys)
{
    listPlate = plate;
    listKeys = keys;
    listLeftRecord = false;
}

void DataForm::setReturnToListView(bool on)
{
    listLeftRecord = false;
    returnToList = on;
    const QString label = on ? tr("Return to List View") : tr("Switch to List View");
    listSwitchBtn->setText(label);
    listSwitchBtn->setToolTip(label);
    if (on)
        listSwitchBtn->setEnabled(true);
}

// The Queries and Reasons views show their button before they open a
// field; one list at a time is the way back.
void DataForm::showReturnToQueryView(bool on)
{
    returnToQuery = on;
    qryReturnBtn->setVisible(on);
    if (on) {
        returnToRsn = false;
        rsnReturnBtn->hide();
    }
    note(on ? QStringLiteral("showReturnToQueryView") : QStringLiteral("hideReturnToQueryView"));
}

void DataForm::showReturnToRsnView(bool on)
{
    returnToRsn = on;
    rsnReturnBtn->setVisible(on);
    if (on) {
        returnToQuery = false;
        qryReturnBtn->hide();
    }
    note(on ? QStringLiteral("showReturnToRsnView") : QStringLiteral("hideReturnToRsnView"));
}

// ---- the focus between the fields and the save buttons

void DataForm::slotFocusOutFirstField()
{
    if (!PageFormShared::focusOutFirstField([this] { return saveFocusTarget(); }))
        emit FocusInLastField();
}

void DataForm::slotFocusOutLastField()
{
    if (!PageFormShared::focusOutLastField([this] { return saveFocusTarget(); }, imgView))
        emit FocusInFirstField();
}

void DataForm::moveFocusFrom(QObject *button, bool forward)
{
    // Off the buttons: on to the first field, or back to the last.
    if (!PageFormShared::leaveSaveButton(button, forward, finalBtn, incompleteBtn, pendingBtn, lostBtn))
        return;
    if (forward)
        emit FocusInFirstField();
    else
        emit FocusInLastField();
}

// ---- key changes

void DataForm::slotKeysChanged(RecordTreeItem *item, int s, qint64 id, int visit, int plate, bool openNew)
{
    if (!item)
        return;
    imgView->setValueChanged(false);
    tree->setValueChanged(false);
    int oldSite, oldVisit, oldPlate;
    qint64 oldPatient;
    itemKeys(item, oldSite, oldPatient, oldVisit, oldPlate);
    emit UpdateKeys(oldSite, oldPatient, oldVisit, oldPlate, s, id, visit, plate);
    tree->updateKeys(item, s, id, visit, plate, openNew);
    // The next save request closes the page view.
    advance_record = true;
}

void DataForm::slotOpenNewPageOnKeyChange(int s, qint64 id, int visit, int plate, const QString &image)
{
    if (tree->openNewPageOnKeyChange(s, id, visit, plate))
        imgView->setCurrentIndex(0);
    if (isFaxImage(image) && reviewForm && curItem) {
        reviewForm->setRecord(curItem->getRecord(), workMode, signLevel);
        reviewForm->setOpenedCopy(curItem->readCopy);
        reviewForm->setReview(image);
        reviewForm->exec();
    }
}

void DataForm::slotNewPatientID(int s, qint64 id)
{
    tree->slotNewPatientID(s, id);
}

void DataForm::slotAddNewKeysToTask(qint64 id, int visit, int plate)
{
    if (edcTask)
        edcTask->addTaskRecord(id, visit, plate, true, true);
}

void DataForm::slotTaskCompleted(int s, qint64 id, int visit, int plate)
{
    if (curItem && RecordTree::columnNumber(curItem, RecordTree::COL_TASK) > 0 && edcTask)
        edcTask->setTaskCompleted(s, id, visit, plate, true);
}

// ---- the message lines

void DataForm::slotUpdateT_Message()
{
    const bool active = taskSetActive(edcTask);
    if (active) {
        tMesg->setText(tr("t: %1/%2").arg(edcTask->completedTaskCount()).arg(edcTask->taskCount()));
        // The task set counts a page completed on any save while the record
        // tree marks it done once it is final: the tip says which is which.
        tMesg->setToolTip(tr("Task: completed/total") + QLatin1Char('\n')
            + tr("Completed: task pages saved, final or not.") + QLatin1Char('\n')
            + tr("The record tree marks a page done once it is saved final."));
    } else {
        tMesg->setToolTip(QString());
        tMesg->clear();
    }
    for (QWidget *w : { static_cast<QWidget *>(tLine), static_cast<QWidget *>(tMesg),
             static_cast<QWidget *>(prevTaskBtn), static_cast<QWidget *>(nextTaskBtn) })
        w->setVisible(active);
}

void DataForm::slotTaskMessage(const QString &text)
{
    taskLabelSet();
    taskLbl->setText(text);
}

void DataForm::slotFormatMessage(const QString &text)
{
    // The save row is narrow beside a long status message: the tool tip
    // keeps the whole line readable where the label is cut.
    formatMesg->setText(text);
    PageFormShared::showTip(formatMesg, text);
}

void DataForm::slotQueryMessage(const QString &text, const QString &reply)
{
    qryView->setData(text, reply);
}

void DataForm::slotReasonMessage(const QString &text, const QString &reply)
{
    rsnView->setData(text, reply);
    rsnView->setReplyEnabled(dataMenu && dataMenu->isAddReasonEnabled());
}

void DataForm::slotQueryList(const QStringList &texts, const QList<int> &codes)
{
    qryView->setDataList(texts, codes);
    FieldWidget *w = EDC::currentField();
    if (pendingQueryCode > 0 && w && w->recordPosition() == pendingQueryField) {
        if (codes.contains(pendingQueryCode))
            qryView->setCurrentCode(pendingQueryCode);
        pendingQueryCode = 0;
    }
}

void DataForm::slotMissingMessage(const QString &text)
{
    missingEdit->setText(text);
    missingEdit->setToolTip(text);
}

void DataForm::slotHelpMessage(const QString &text)
{
    PageFormShared::showFieldHelp(this, &DataForm::FieldHelp, text, helpDispForm, mailWin, helpIcon, helpMesg);
}

void DataForm::slotShowZAzura()
{
    PageFormShared::execHelpWindow(helpDispForm);
}

void DataForm::showStatusBox(bool shown)
{
    // A frame set anew redraws the label: only a change does.
    const QFrame::Shape shape = shown ? QFrame::Box : QFrame::NoFrame;
    if (statusMesg->frameShape() != shape)
        statusMesg->setFrameShape(shape);
}

void DataForm::slotRecordStatusMessage(const QString &text, const QPixmap &icon)
{
    if (lockMode != EDC_LOCK_VIEW) {
        statusMesg->setText(text);
        PageFormShared::showTip(statusMesg, text);
        PageFormShared::showTip(statusIcon, text);
        fitStatusMessage();
        // A label cleared again is redrawn all the same.
        if (!icon.isNull())
            statusIcon->setPixmap(icon);
        else if (!statusIcon->text().isEmpty() || !statusIcon->pixmap().isNull())
            statusIcon->clear();
    } else {
        PageFormShared::showTip(statusMesg, QString());
        statusMesg->setText(tr("view mode"));
        // The message keeps no tool tip here; the icon beside it tells the
        // mode where the bar leaves the message no room.
        PageFormShared::showTip(statusIcon, statusMesg->text());
        fitStatusMessage();
        statusIcon->setPixmap(crossedCircle(this));
    }
}

void DataForm::slotClearMessages()
{
    clearMessages(true);
}

void DataForm::clearMessages(bool fieldMenu)
{
    slotHelpMessage(QString());
    // The display undoes every edit at once; setting the text is no edit.
    PageFormShared::showLine(missingEdit, QString(), QString());
    slotFormatMessage(QString());
    {
        // The emptied query panel tells the Field menu its code, which
        // decides the menu's rows and both panels' reply buttons; a page
        // about to be drawn decides them all again for no field.
        const QSignalBlocker quiet(fieldMenu ? nullptr : qryView);
        qryView->setData(QString(), QString());
    }
    rsnView->setData(QString(), QString());
    if (fieldMenu)
        rsnView->setReplyEnabled(dataMenu && dataMenu->isAddReasonEnabled());
    enableSaveButtons(false, false, false);
    if (dataMenu)
        dataMenu->setEnablePageSave(false, false, false, false);
}

// ---- the patient list and the binder

void DataForm::showPatients(int mode, const QString &call)
{
    note(call);
    if (!study())
        return;
    if (tree->showPatient(EDC_DataShowMenu(mode)))
        showChoice = mode;
    else if (dataMenu)
        dataMenu->showMode = showChoice;
}

void DataForm::slotShowAllPatient()
{
    showPatients(2, QStringLiteral("slotShowAllPatient"));
}

void DataForm::slotShowPotentialPatient()
{
    showPatients(3, QStringLiteral("slotShowPotentialPatient"));
}

void DataForm::slotShowEnrollPatient()
{
    showPatients(4, QStringLiteral("slotShowEnrollPatient"));
}

void DataForm::slotShowCompletePatient()
{
    showPatients(5, QStringLiteral("slotShowCompletePatient"));
}

void DataForm::slotShowIncompletePatient()
{
    showPatients(6, QStringLiteral("slotShowIncompletePatient"));
}

void DataForm::slotShowPatientBinder()
{
    const bool showTaskRecords = !binderTaskOnly;
    // The button checked itself on the click: it shows what the tree did.
    if (tree->showPatientBinder(showTaskRecords))
        setBinderButton(showTaskRecords);
    else
        binderBtn->setChecked(binderTaskOnly);
}

void DataForm::slotUpdatePatientBinderBtn(bool on)
{
    setBinderButton(on);
}

void DataForm::slotPatientBinderOpened(bool on)
{
    binderBtn->setEnabled(on);
}

void DataForm::slotPatientBinderBtnVisible()
{
    if (taskSetActive(edcTask))
        returnToList = false;
    setShowKeyView(keyViewShown);
}

// ---- leaving

void DataForm::slotFileExit()
{
    // The open page's changes are offered for saving and its locks released
    // first; a page the user keeps open keeps the program running.
    if (!saveOnExit())
        return;
    // Closing the main window saves the settings (and may still be refused);
    // then the windows left, the help browser among them, close too.
    QWidget *main = window();
    if (main != this && !main->close())
        return;
    QCoreApplication::quit();
}

void DataForm::slotCloseStudy()
{
    if (!saveOnExit())
        return;
    emit CloseStudy();
}

void DataForm::slotFieldProperty()
{
    note(QStringLiteral("slotFieldProperty"));
    FieldWidget *w = EDC::currentField();
    if (!curItem || !w)
        return;
    int s, visit, plate;
    qint64 id;
    itemKeys(curItem, s, id, visit, plate);
    emit FieldProperty(plate, w->recordPosition());
}

void DataForm::slotPageProperty()
{
    note(QStringLiteral("slotPageProperty"));
    if (!curItem)
        return;
    int s, visit, plate;
    qint64 id;
    itemKeys(curItem, s, id, visit, plate);
    emit PageProperty(id, visit, plate);
}
