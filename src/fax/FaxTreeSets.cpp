// The fax page list: choosing and paging sets of new pages, the count of the
// new queue and the saved fax tasks.

#include "fax/FaxTree.h"

#include "app/menus/FaxMenu.h"
#include "fax/FaxSelect.h"
#include "fax/FaxTaskDefine.h"
#include "fax/FaxTreeItem.h"
#include "fax/FaxView.h"
#include "fax/RawSelect.h"
#include "fax/core/FaxTaskList.h"
#include "login/EdcUserPerm.h"
#include "model/Study.h"
#include "model/WireText.h"
#include "net/DB.h"
#include "output/gui/DispForm.h"
#include "tasks/EdcTask.h"
#include "tasks/gui/TaskSelect.h"
#include "util/OutputFile.h"
#include "util/ProgramVersion.h"
#include "util/SearchTerms.h"
#include "util/gui/FileDialogs.h"
#include "util/gui/PrintedFile.h"
#include "views/gui/ImpDefnFax.h"
#include "widgets/ExportFile.h"
#include "widgets/MesgForm.h"
#include "widgets/WidgetServices.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QMessageBox>
#include <QPageSize>
#include <QPrinter>
#include <QTextDocument>
#include <QTextOption>
#include <QTextStream>

// ---- counting the queue ------------------------------------------------------------

bool FaxTree::requestNewRecordCount()
{
    showRequestErrors = true;
    // Both counts are zeroed before the request, so a failure never leaves the numbers of an
    // earlier one. A 404 is accepted like a 200, which lets the callers go on to their dialog with
    // zero pages.
    newPageCount = pagesInUse = 0;
    if (!connectionReady())
        return false;
    const int status = sendAndWait(study->getDB()->getNewRecordCount(this), nullptr);
    return status == 200 || status == 404;
}

// The second word of a line is its number. "locked 3" and "unlocked 7" give pagesInUse 3 and
// newPageCount 10: the total is formed after the loop, so the order of the lines does not matter.
// "unlocked" does not begin with "locked", so the first test cannot catch it.
void FaxTree::buildNewRecordCount(QTextStream &reply)
{
    reply.setEncoding(QStringConverter::Utf8);
    while (!reply.atEnd()) {
        const QString line = reply.readLine();
        const QString number = line.section(QLatin1Char(' '), 1, 1, QString::SectionSkipEmpty);
        if (line.startsWith(QLatin1String("locked")))
            pagesInUse = number.toInt();
        else if (line.startsWith(QLatin1String("unlocked")))
            newPageCount = number.toInt();
    }
    newPageCount += pagesInUse;
}

// ---- retrievals --------------------------------------------------------------------

void FaxTree::clearTaskState()
{
    faxTaskName.clear();
    taskSummary.clear();
    updateWindowTitle();
    instructionWin->clear();
    if (faxMenu) {
        faxMenu->setTaskAvailable(false);
        faxMenu->setEnableTaskInstruction(false);
    }
}

// The page view and the Fax menu work at the chosen level, in the mode
// that signs pages off at it.
void FaxTree::passOnWorkLevel()
{
    if (faxView) {
        faxView->setSignLevel(signLevel, false);
        faxView->setWorkMode(EDC_Work(3));
    }
    if (faxMenu) {
        faxMenu->workLevel = signLevel;
        faxMenu->workMode = EDC_Work(3);
    }
}

// Copies the choices of an accepted dialog into the list. The automatic and the manual dialog are
// kept in step, the one just used passing its settings to the other. The task dialog takes neither
// part: faxSettings and the menu's selectMode stay as they are, and slotFaxTaskSelected sets
// faxSettings itself.
void FaxTree::takeOverChoices(FaxSelect *dialog, bool manual)
{
    runEditChecks = dialog->isEcEnabled();
    signLevel = dialog->signOffLevel();
    repeatSets = dialog->isRepeat();
    passOnWorkLevel();
    if (dialog == autoRetrieval || dialog == manualRetrieval) {
        faxSettings = dialog->getSettings();
        // The first character of the settings names the mode: "a|1|25|0|0|" is stored as
        // "m|1|25|0|0|" after a manual retrieval.
        if (manual)
            faxSettings.replace(0, 1, QStringLiteral("m"));
        if (faxMenu)
            faxMenu->selectMode = manual ? 1 : 0;
        (manual ? autoRetrieval : manualRetrieval)->setSettings(faxSettings, QString());
    }
    emit FaxNextSetEnabled(repeatSets);
}

// Opens the first page of a filled list. It takes item 0 without a test, so callers check
// faxCount() first. listActive is set before slotAboutToChange so that the page change already
// runs with the list active.
void FaxTree::presentSet(bool sortByAge)
{
    if (faxCount() >= 2 && sortByAge) {
        sortItems(FaxTreeItem::ColName, Qt::DescendingOrder);
        sortFaxByName();
    }
    emit TaskMessage(tr("%1 Pages").arg(faxCount()));
    listActive = true;
    slotAboutToChange(faxItem(0));
    emit FirstFaxPageOpened();
}

// With an empty list it changes nothing and returns false, leaving it to the caller to look for
// another set or clear the message. faxesLocked is set before presentSet opens the first page.
bool FaxTree::presentIfAny(bool locked, bool sortByAge)
{
    if (faxCount() == 0)
        return false;
    faxesLocked = locked;
    presentSet(sortByAge);
    return true;
}

// Runs the dialog's OK handler without showing the dialog. The result is zeroed first, as
// otherwise an accept from an earlier run would be read as success of this one.
bool FaxTree::runOkStep(FaxSelect *dialog)
{
    dialog->setResult(0);
    dialog->slotOkBtn();
    return dialog->result() == 1;
}

// The order matters: isSaveChange() may refuse, and must do so before deleteAllFax() empties the
// list. The count is requested next because the dialog is given its numbers.
void FaxTree::slotFaxSelection()
{
    if (!isSaveChange())
        return;
    deleteAllFax();
    if (!requestNewRecordCount())
        return;
    firstFaxName.clear();
    lastFaxName.clear();
    clearTaskState();
    forwardSet = true;
    autoRetrieval->setStartRaster(firstFaxName, lastFaxName, true);
    autoRetrieval->setNewRecordCount(newPageCount, pagesInUse);
    if (autoRetrieval->exec() == 1)
        takeOverChoices(autoRetrieval, false);
    if (presentIfAny(true, autoRetrieval->isAgeByNewest()))
        return;
    // The retrieval may have found only pages that are hidden from this list. In that case the
    // search moves on to the next set instead of ending with an empty list.
    if (hiddenCount > 0)
        slotFaxNextSet();
    else
        emit TaskMessage(QString());
}

void FaxTree::slotFaxManualSelection()
{
    if (!isSaveChange())
        return;
    deleteAllFax();
    clearTaskState();
    if (!requestNewRecordCount())
        return;
    forwardSet = true;
    manualRetrieval->setNewRecordCount(newPageCount, pagesInUse);
    if (manualRetrieval->exec() == 1) {
        firstFaxName.clear();
        lastFaxName.clear();
        manualRetrieval->setStartRaster(firstFaxName, lastFaxName, true);
        takeOverChoices(manualRetrieval, true);
    }
    if (!presentIfAny(true, false))
        emit TaskMessage(QString());
}

// The pages come from the lines the raw dialog collected, not from the new queue. So no count is
// requested, the set is presented with faxesLocked false, and repeatSets is switched on without
// asking the dialog.
void FaxTree::slotFaxRawSelection()
{
    if (!isSaveChange())
        return;
    deleteAllFax();
    clearTaskState();
    if (rawSelect->exec() == 1) {
        firstFaxName.clear();
        lastFaxName.clear();
        repeatSets = true;
        activateWindow();
        runEditChecks = rawSelect->isEcEnabled();
        signLevel = rawSelect->signOffLevel();
        faxSettings = rawSelect->getSettings();
        passOnWorkLevel();
        if (faxMenu)
            faxMenu->selectMode = 2;
        QApplication::setOverrideCursor(Qt::WaitCursor);
        buildRawList(rawSelect->rawList);
        // The lines are used once. Clearing them keeps the next run of the dialog from adding the
        // same entries again.
        rawSelect->rawList.clear();
        QApplication::restoreOverrideCursor();
        emit FaxNextSetEnabled(true);
    }
    if (!presentIfAny(false, false))
        emit TaskMessage(QString());
}

// The third field of a line goes to newFaxItem as its second argument: "a|b|c" passes "c". A line
// that yields no item is dropped. rawEntry is set before the items enter the tree, and they are
// inserted in one call.
void FaxTree::buildRawList(const QStringList &lines)
{
    QList<QTreeWidgetItem *> items;
    for (const QString &line : lines) {
        FaxTreeItem *item = newFaxItem(line, line.section(QLatin1Char('|'), 2, 2));
        if (!item)
            continue;
        item->rawEntry = true;
        items.append(item);
    }
    insertTopLevelItems(0, items);
    firstFaxName.clear();
    lastFaxName.clear();
    resizeColumns();
}

void FaxTree::slotFaxTaskSelection()
{
    if (!isSaveChange())
        return;
    deleteAllFax();
    FaxTaskList *tasks = edcTask ? edcTask->getFaxTaskData() : nullptr;
    // The picker reports how many tasks it can offer. With none the method ends here, after the
    // list has already been emptied.
    if (!tasks || taskPicker->setFaxTaskList(tasks, false) <= 0)
        return;
    firstFaxName.clear();
    lastFaxName.clear();
    clearTaskState();
    taskRetrieval->setStartRaster(firstFaxName, lastFaxName, true);
    taskRetrieval->setNewRecordCount(0, 0);
    if (taskPicker->exec() == 1 && faxMenu)
        faxMenu->selectMode = 3;
}

// Turns the stored fields of a task into the settings string the retrieval dialog takes. Fields 11
// to 15 holding 1, 25, 0, 2 and "1-5" give "a|1|25|0|2|1-5". value() yields an empty string past
// the end, so a short record gives zeros. The visits in field 16 are handed over separately.
QString FaxTree::taskSettings(const QStringList &task)
{
    return QStringLiteral("a|%1|%2|%3|%4|%5")
        .arg(task.value(11).toInt() > 0 ? 1 : 0)
        .arg(task.value(12).toInt())
        .arg(task.value(13).toInt() > 0 ? 1 : 0)
        .arg(task.value(14).toInt())
        .arg(task.value(15));
}

// Reads the same field positions as taskSettings, so the two must change together. Field 14
// chooses the grouping: 1 is by page, 0 by fax and any other number by keys. Plates and visits are
// listed only in the last case.
QString FaxTree::taskSummaryText(const QStringList &task, const QString &itemText)
{
    QString s = tr("Task:\n  ") + itemText + QStringLiteral("\n\n");
    s += tr("Instructions:\n  ");
    s += task.value(2).isEmpty() ? tr("(none)\n\n") : WireText::unescape(task.value(2)) + QStringLiteral("\n\n");
    s += tr("Specifications:\n  mode=Validate, level=") + QString::number(task.value(9).toInt()) + tr(", edit check=")
        + (task.value(10).toInt() > 0 ? tr("true\n  ") : tr("false\n  "));
    s += tr("by ");
    const int by = task.value(14).toInt();
    if (by == 1) {
        s += tr("page:\n   ");
    } else if (by == 0) {
        s += tr("fax:\n   ");
    } else {
        s += tr("keys:\n   ");
        if (!task.value(15).isEmpty())
            s += tr("plates=") + task.value(15) + QStringLiteral("\n   ");
        if (!task.value(16).isEmpty())
            s += tr("visits=") + task.value(16) + QStringLiteral("\n   ");
    }
    s += tr("age=") + (task.value(13).toInt() > 0 ? tr("newest to oldest\n   ") : tr("oldest to newest\n   "));
    s += tr("quantity=") + QString::number(task.value(12).toInt()) + QStringLiteral("\n   ");
    s += tr("repeat=") + (task.value(11).toInt() > 0 ? tr("yes") : tr("no"));
    return s;
}

// Fetches the pages of a saved task without showing the retrieval dialog: the task's settings,
// sign-off level and edit check choice are put into taskRetrieval, and its OK step then runs as if
// pressed. The dialog must be filled completely before runOkStep, since that step works from its
// contents.
void FaxTree::slotFaxTaskSelected(const QString &itemText)
{
    if (!isSaveChange())
        return;
    deleteAllFax();
    firstFaxName.clear();
    lastFaxName.clear();
    forwardSet = true;
    // The picker lists a task as its name, " - " and its title: the name is
    // taken whole, a "-" inside it included.
    const qsizetype dash = itemText.indexOf(QLatin1String(" - "));
    // Without the separator the whole text is the name. "A-1 - Week 2" gives "A-1".
    faxTaskName = (dash < 0 ? itemText : itemText.left(dash)).simplified();
    taskRetrieval->setStartRaster(firstFaxName, lastFaxName, true);
    taskRetrieval->setNewRecordCount(0, 0);
    FaxTaskList *tasks = edcTask ? edcTask->getFaxTaskData() : nullptr;
    FaxTaskData *task = tasks ? tasks->getTaskData(faxTaskName) : nullptr;
    if (task) {
        taskRetrieval->setSettings(taskSettings(task->fields), task->fields.value(16));
        taskRetrieval->setSignLevel(task->fields.value(9).toInt());
        taskRetrieval->setDoEc(task->fields.value(10).toInt() > 0);
        if (runOkStep(taskRetrieval)) {
            takeOverChoices(taskRetrieval, false);
            // Set after takeOverChoices, which leaves faxSettings alone for the task dialog, so
            // that the settings of an earlier automatic or manual retrieval do not stay in force.
            faxSettings = QStringLiteral("faxtask");
        } else if (faxMenu && faxMenu->selectMode == 3) {
            emit FaxNextSetEnabled(false);
        }
    }
    // A set may consist of hidden pages only. The search goes on until a page shows, nothing is
    // hidden any more or the OK step fails. An unknown task name leaves task null and skips the
    // loop.
    while (task && faxCount() == 0 && hiddenCount > 0) {
        forwardSet = true;
        taskRetrieval->setStartRaster(firstFaxName, lastFaxName, true);
        if (!runOkStep(taskRetrieval))
            break;
    }
    // This also ends the case of an unknown task. The list was emptied above and only a task's
    // retrieval fills it, so from here on task is not null.
    if (faxCount() == 0) {
        emit TaskMessage(QString());
        return;
    }
    updateWindowTitle();
    // The summary doubles as the sign that a task set is open: slotPrintTask and slotSaveTask do
    // nothing while it is empty, and clearTaskState empties it.
    taskSummary = taskSummaryText(task->fields, itemText);
    const QString instructions = task->fields.value(2);
    if (faxMenu) {
        faxMenu->setTaskAvailable(true);
        faxMenu->setEnableTaskInstruction(!instructions.isEmpty());
    }
    instructionWin->setWindowTitle(tr("Ostrella - Fax Task: ") + faxTaskName);
    if (instructions.isEmpty())
        instructionWin->clear();
    else
        instructionWin->setText(tr("Task: ") + itemText + QStringLiteral("\n\n") + WireText::unescape(instructions)
                + tr("\n\nEnd: ")
                + (study ? study->toLocalString(study->getRecordTimestamp(), VXdateTime::DT_Stamp) : QString())
                + QStringLiteral("\n"),
            true, true);
    if (taskPicker->isVisible()) {
        if (faxMenu)
            faxMenu->selectMode = 3;
        taskPicker->close();
    }
    faxesLocked = true;
    presentSet(taskRetrieval->isAgeByNewest());
}

// Fetches the set after or before the current one in the mode last used. Raw entry and manual mode
// show their dialog again, while automatic and task mode repeat the last retrieval unseen. The
// loop turns only for these two, when a set held nothing but hidden pages. A true result means the
// step ran to its end, not that pages were found.
bool FaxTree::nextSetLoop(bool forward)
{
    for (;;) {
        forwardSet = forward;
        const int kind = faxMenu ? faxMenu->selectMode : 0;
        // Raw entry is handed over before isSaveChange() because slotFaxRawSelection asks that
        // itself. Asking here as well would put the question twice.
        if (kind == 2) {
            slotFaxRawSelection();
            return true;
        }
        if (!isSaveChange())
            return false;
        deleteAllFax();
        FaxSelect *dialog = kind == 3 ? taskRetrieval : autoRetrieval;
        if (kind == 1) {
            if (!requestNewRecordCount())
                return false;
            manualRetrieval->setStartRaster(QString(), QString(), true);
            manualRetrieval->setNewRecordCount(newPageCount, pagesInUse);
            if (manualRetrieval->exec() == 1)
                takeOverChoices(manualRetrieval, true);
            if (!presentIfAny(true, false))
                emit TaskMessage(QString());
            return true;
        }
        // The names of the first and last page, together with the direction, tell the dialog where
        // the new set begins.
        dialog->setStartRaster(firstFaxName, lastFaxName, forwardSet);
        if (!runOkStep(dialog)) {
            // When the automatic retrieval cannot run unseen, the user gets the full selection
            // dialog. A task simply stops.
            if (kind != 3)
                slotFaxSelection();
            return false;
        }
        if (presentIfAny(true, autoRetrieval->isAgeByNewest()))
            return true;
        if (hiddenCount <= 0) {
            emit TaskMessage(QString());
            return true;
        }
    }
}

void FaxTree::slotFaxNextSet()
{
    nextSetLoop(true);
}

void FaxTree::slotFaxPrevSet()
{
    nextSetLoop(false);
}

// Offers a selection only while the list is empty, in the mode last used. Raw entry and tasks go
// to their own slots. Automatic and manual mode share the rest of the method, and only automatic
// mode sorts by age or goes on to a next set.
void FaxTree::openFaxSelection()
{
    if (faxCount() > 0)
        return;
    const int kind = faxMenu ? faxMenu->selectMode : 0;
    if (kind == 2) {
        // Raw data entry is offered only to a user who may do it.
        EdcUserPerm *perm = study ? study->getUserPerm() : nullptr;
        if (!perm || !perm->fax_raw_entry || perm->isDBReadOnly())
            return;
        rawSelect->setSettings(faxSettings);
        slotFaxRawSelection();
        return;
    }
    if (kind == 3) {
        slotFaxTaskSelection();
        return;
    }
    if (!requestNewRecordCount())
        return;
    firstFaxName.clear();
    lastFaxName.clear();
    forwardSet = true;
    bool accepted = false;
    FaxSelect *dialog = kind == 1 ? manualRetrieval : autoRetrieval;
    dialog->setStartRaster(firstFaxName, lastFaxName, true);
    dialog->setNewRecordCount(newPageCount, pagesInUse);
    if (dialog->exec() == 1) {
        accepted = true;
        takeOverChoices(dialog, kind == 1);
    }
    if (presentIfAny(true, kind != 1 && autoRetrieval->isAgeByNewest()))
        return;
    // The accepted flag is needed because hiddenCount may still hold the number of an earlier
    // retrieval. After a cancelled dialog no further set may be fetched.
    if (accepted && kind != 1 && hiddenCount > 0)
        slotFaxNextSet();
    else
        emit TaskMessage(QString());
}

// Runs the automatic retrieval unseen with settings supplied by the caller. It returns true only
// when at least one page was found and presented. On failure the level and edit check choice of
// the list stay unchanged, although the dialog has already taken the new ones.
bool FaxTree::selectByDatabaseStatus(const QString &settings, int level, bool doEditChecks)
{
    if (!autoRetrieval)
        return false;
    setFaxSettings(settings);
    autoRetrieval->setStartRaster(QString(), QString(), true);
    autoRetrieval->setSignLevel(level);
    autoRetrieval->setDoEc(doEditChecks);
    autoRetrieval->setSearchFromTop(false);
    const bool ok = runOkStep(autoRetrieval);
    // Put back before the result is looked at, so that both outcomes leave the dialog searching
    // from the top for later retrievals.
    autoRetrieval->setSearchFromTop(true);
    if (!ok || faxCount() == 0)
        return false;
    runEditChecks = autoRetrieval->isEcEnabled();
    // The dialog keeps the level to one the user may sign off at.
    signLevel = autoRetrieval->signOffLevel();
    passOnWorkLevel();
    emit FaxNextSetEnabled(true);
    faxesLocked = true;
    presentSet(autoRetrieval->isAgeByNewest());
    return true;
}

// listActive drops only when no page is left. The returned count lets the caller see whether that
// happened.
int FaxTree::clearTaskFlag()
{
    if (faxCount() == 0)
        listActive = false;
    return faxCount();
}

void FaxTree::saveRawDataEntryIndex()
{
    rawEntryPosition = rowOf(workingItem);
}

// ---- fax tasks -----------------------------------------------------------------------

void FaxTree::slotShowInstruction()
{
    if (!faxMenu || faxMenu->selectMode != 3)
        return;
    instructionWin->showNormal();
    instructionWin->raise();
}

void FaxTree::slotFaxTaskDefine()
{
    taskDefine->exec();
    FaxTaskList *tasks = edcTask ? edcTask->getFaxTaskData() : nullptr;
    // The menu entry needs more than a non-empty task list: the picker must also accept at least
    // one of its tasks.
    if (edcTask && faxMenu)
        faxMenu->setEnableTaskSelection(tasks && tasks->count() > 0 && taskPicker->setFaxTaskList(tasks, false) > 0);
}

// The lock on the shared task list is taken first and held through the fetch and the whole import
// dialog, so the tasks shown are those being changed. Each path after a successful lock has to
// release it, the failed fetch included.
void FaxTree::slotFaxTaskImport()
{
    if (!edcTask)
        return;
    if (!edcTask->requestLockFaxTasks()) {
        MesgForm box(this);
        box.setWindowTitle(tr("Ostrella - Import Fax Tasks"));
        box.setIcon(QMessageBox::Information);
        box.setMesg(tr("%1<br><br>Please try again later.").arg(edcTask->listLockOwner.toHtmlEscaped()), true);
        box.setMinimumSize(box.sizeHint());
        box.exec();
        return;
    }
    if (!edcTask->requestFaxTaskData()) {
        edcTask->requestUnlockFaxTasks();
        return;
    }
    taskImport->exec();
    edcTask->requestUnlockFaxTasks();
    activateWindow();
    FaxTaskList *tasks = edcTask->getFaxTaskData();
    if (faxMenu)
        faxMenu->setEnableTaskSelection(tasks && tasks->count() > 0 && taskPicker->setFaxTaskList(tasks, false) > 0);
}

void FaxTree::slotFaxTaskExport()
{
    FaxTaskList *tasks = edcTask ? edcTask->getFaxTaskData() : nullptr;
    if (!tasks || tasks->count() == 0 || !study)
        return;
    const QString path
        = getSaveFileName(nullptr, tr("Ostrella - Export Fax Tasks"), QString(), tr("Text File (*.txt *.dat)"));
    if (path.isEmpty())
        return;
    QByteArray out = QStringLiteral("# Fax tasks for study: %1 - %2\n# Exported by: %3 (%4 fax tasks)\n"
                                    "# DO NOT MODIFY THIS FILE!!!\n")
                         .arg(study->getNumber())
                         .arg(study->getName(), study->getQueryTimestamp())
                         .arg(tasks->count())
                         .toUtf8();
    // Each task becomes one line after the three comment lines. A name without task data is passed
    // over.
    for (const QString &name : tasks->names())
        if (FaxTaskData *t = tasks->getTaskData(name))
            out += t->getRecordString().toUtf8() + '\n';
    writeExportFile(tr("Ostrella - Export Fax Tasks"), path, out);
}

void FaxTree::slotPrintTask()
{
    if (!study || taskSummary.isEmpty())
        return;
    doPrintTaskSet(QString());
}

void FaxTree::slotSaveTask()
{
    if (!study || taskSummary.isEmpty())
        return;
    const QString title = tr("Ostrella - Save Task Set As PDF");
    const QString path = getSaveFileName(QApplication::activeWindow(), title, QString(), tr("PDF File (*.pdf)"));
    if (path.isEmpty())
        return;
    QString error;
    if (!isFileWritable(path, error, true)) {
        MesgForm box(this);
        box.setWindowTitle(title);
        box.setIcon(QMessageBox::Critical);
        box.setMesg(error + QStringLiteral("<br>") + path.toHtmlEscaped(), true);
        box.setMinimumSize(box.sizeHint() + QSize(20, 20));
        box.exec();
        return;
    }
    QString cause;
    // The failure is reported here because doPrintTaskSet shows a message itself only when it was
    // given no path.
    if (!doPrintTaskSet(path, &cause))
        MesgForm::critical(
            this, title, OutputFile::withCause(tr("Unable to write file '%1'.").arg(path.toHtmlEscaped()), cause));
}

// The two lower labels are padded to the width of the heading so that the colons line up, also in
// translation. The record columns are 12, 12, 8 and 8 characters wide after two spaces, matching
// the dashed header line, so a width and the header must be changed together. Longer values are
// not cut and push the rest to the right.
QString FaxTree::taskSetText() const
{
    const QString heading = tr("Ostrella Fax Task for study");
    const QString created = tr("created on").rightJustified(heading.size(), QLatin1Char(' '));
    const QString by = tr("by").rightJustified(heading.size(), QLatin1Char(' '));
    const DB *db = study ? study->getDB() : nullptr;
    QString text = heading + QStringLiteral(": ") + (study ? study->getName() : QString()) + QLatin1Char('\n') + created
        + QStringLiteral(": ")
        + (study ? study->toLocalString(study->getRecordTimestamp(), VXdateTime::DT_Type(0)) : QString())
        + QLatin1Char('\n') + by + QStringLiteral(": ") + (db ? db->userName : QString()) + QLatin1Char('@')
        + (db ? db->host : QString()) + QStringLiteral("\n\n");
    text += taskSummary;
    text += QStringLiteral("\n\nFax Records:\n         Image          ID   Visit   Plate\n"
                           "  ------------  ----------  ------  ------\n");
    const int n = topLevelItemCount();
    for (int i = 0; i < n; ++i) {
        QTreeWidgetItem *it = topLevelItem(i);
        text += QStringLiteral("  ") + it->text(FaxTreeItem::ColName).rightJustified(12, QLatin1Char(' '))
            + it->text(FaxTreeItem::ColId).rightJustified(12, QLatin1Char(' '))
            + it->text(FaxTreeItem::ColVisit).rightJustified(8, QLatin1Char(' '))
            + it->text(FaxTreeItem::ColPlate).rightJustified(8, QLatin1Char(' ')) + QLatin1Char('\n');
    }
    text += tr("\nEnd of Fax Task: %1 records\n").arg(n);
    return text;
}

// An empty path means the print dialog, any other path a PDF on Letter paper. Cancelling the
// dialog also returns false, without a message and with cause untouched, so false alone does not
// prove an error.
bool FaxTree::doPrintTaskSet(const QString &pdfPath, QString *cause)
{
    const QString text = taskSetText();
    QPrinter printer(QPrinter::HighResolution);
    printer.setFullPage(true);
    if (!pdfPath.isEmpty()) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setPageSize(QPageSize(QPageSize::Letter));
        printer.setOutputFileName(pdfPath);
        printer.setCreator(programCreatorText());
    } else {
        printer.setDocName(tr("Ostrella - Print Task Set"));
        // The print dialog is a replaceable callable. When none is installed the method ends as if
        // the user had cancelled.
        const auto &exec = WidgetServices::instance().execPrintDialog;
        if (!exec || !exec(&printer, QApplication::activeWindow(), printer.docName()))
            return false;
    }
    // The file takes its name once it holds the whole task set.
    const QString failure = printWholeText(printer, text, false, QFont(QStringLiteral("Courier"), 9), cause);
    // A file chosen in the print dialog is reported here.
    if (!failure.isEmpty() && pdfPath.isEmpty())
        MesgForm::critical(QApplication::activeWindow(), printer.docName(), failure);
    return failure.isEmpty();
}
