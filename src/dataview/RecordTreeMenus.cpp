// The data view's menus as the record tree drives them, and its file
// commands: bookmarked PDF, retrieval file, task export, import and
// definition, the task message of a page and the error box of requests.

#include "dataview/RecordTree.h"

#include "login/EdcUserPerm.h"
#include "model/Study.h"
#include "model/VisitMap.h"
#include "output/gui/BookmarkForm.h"
#include "output/gui/BookmarkPDF.h"
#include "output/gui/DispForm.h"
#include "tasks/EdcTask.h"
#include "tasks/TaskData.h"
#include "tasks/gui/DrfForm.h"
#include "tasks/gui/TaskDefine.h"
#include "tasks/gui/TaskSelect.h"
#include "util/ClientModes.h"
#include "util/gui/FileDialogs.h"
#include "views/gui/ImpDefnTask.h"
#include "widgets/ExportFile.h"
#include "widgets/MesgForm.h"

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QFile>
#include <QMenu>

// Ties a data menu to the record tree and carries out its file commands. setDataMenu connects the
// menu's signals to slots and resets its state, then setEnableMenu works out the entries from the
// open site, patient, visit, lock mode, permissions and tasks; it is run again when the tasks
// change. openBookmark runs the bookmark form modally, and slotCreateBookmark, working on that
// same form, writes the PDF and hands the outcome back through bookmarkCreated. Task import holds
// the task lock around its dialog, and both import and definition end by refreshing the task
// selection entry.
void RecordTree::setDataMenu(DataMenu *menu)
{
    dataMenu = menu;
    // With a null menu dataMenu stays null, so setEnableMenu, refreshTaskEntries and the context
    // menu return at once until another menu is set.
    if (!menu) {
        setEnableMenu();
        return;
    }
    // The tree and the menu each hold a show mode, so both are set together. A selectMode of 0
    // also keeps showDRFmesg silent.
    showMode = EDC_DataShowAllPatient;
    menu->showMode = EDC_DataShowAllPatient;
    menu->selectMode = 0;
    menu->setShowSelected(false);
    menu->setShowSelectEnabled(false);
    menu->setEnableSelectM_L(true);
    // The unique connections let the same menu be set more than once; with plain ones each further
    // call would make every slot run one more time per signal.
    connect(menu, &DataMenu::FileSaveDRF, this, &RecordTree::slotSaveDRF, Qt::UniqueConnection);
    connect(menu, &DataMenu::FileSave, this, &RecordTree::slotSave, Qt::UniqueConnection);
    connect(menu, &DataMenu::FilePrint, this, &RecordTree::slotPrint, Qt::UniqueConnection);
    connect(menu, &DataMenu::FileEmail, this, &RecordTree::slotEmail, Qt::UniqueConnection);
    connect(menu, &DataMenu::FileBookmark, this, &RecordTree::slotOpenBookmark, Qt::UniqueConnection);
    connect(menu, &DataMenu::DataAddPatient, this, &RecordTree::slotAddPatient, Qt::UniqueConnection);
    connect(menu, &DataMenu::DataOpenAllVisit, this, &RecordTree::slotOpenAllVisit, Qt::UniqueConnection);
    connect(menu, &DataMenu::DataCloseAllVisit, this, &RecordTree::slotCloseAllVisit, Qt::UniqueConnection);
    connect(menu, &DataMenu::DataImportDoc, this, &RecordTree::slotImportDoc, Qt::UniqueConnection);
    connect(menu, &DataMenu::PageAttach, this, &RecordTree::slotAttachDoc, Qt::UniqueConnection);
    connect(menu, &DataMenu::AssessmentLost, this, &RecordTree::slotMarkAssessmentLost, Qt::UniqueConnection);
    connect(menu, &DataMenu::AssessmentUnlost, this, &RecordTree::slotUnmarkAssessmentLost, Qt::UniqueConnection);
    connect(menu, &DataMenu::AssessmentNew, this, &RecordTree::slotAddAssessment, Qt::UniqueConnection);
    connect(menu, &DataMenu::PageContext, this, &RecordTree::slotPageContext, Qt::UniqueConnection);
    connect(menu, &DataMenu::PageShowHistory, this, &RecordTree::slotPageHistory, Qt::UniqueConnection);
    connect(menu, &DataMenu::FieldShowHistory, this, &RecordTree::slotFieldHistory, Qt::UniqueConnection);
    connect(menu, &DataMenu::AllSelection, this, &RecordTree::slotAllSelection, Qt::UniqueConnection);
    connect(menu, &DataMenu::TaskSelection, this, &RecordTree::slotTaskSelection, Qt::UniqueConnection);
    connect(menu, &DataMenu::DataSelection, this, &RecordTree::slotDataSelection, Qt::UniqueConnection);
    connect(menu, &DataMenu::DrfSelection, this, &RecordTree::slotDrfSelection, Qt::UniqueConnection);
    connect(menu, &DataMenu::TaskDefine, this, &RecordTree::slotTaskDefine, Qt::UniqueConnection);
    connect(menu, &DataMenu::TaskExport, this, &RecordTree::slotTaskExport, Qt::UniqueConnection);
    connect(menu, &DataMenu::TaskImport, this, &RecordTree::slotTaskImport, Qt::UniqueConnection);
    connect(menu, &DataMenu::M_L_Selection, this, &RecordTree::slotSetModeLevel, Qt::UniqueConnection);
    connect(menu, &DataMenu::BatchSelection, this, &RecordTree::slotBatchValidate, Qt::UniqueConnection);
    connect(menu, &DataMenu::BatchSign, this, &RecordTree::slotBatchSign, Qt::UniqueConnection);
    connect(menu, &DataMenu::ShowSelected, this, &RecordTree::slotShowSelected, Qt::UniqueConnection);
    // These entries are switched off before setEnableMenu runs, because that call may turn print
    // and save on again when no patient is open. Clearing them after it would undo its result.
    menu->setEnablePatientNext(false);
    menu->setEnableAssessmentNext(false);
    menu->setEnableAssessmentNew(false);
    menu->setEnablePageNext(false);
    menu->setEnablePrint(false);
    menu->setEnableSave(false);
    menu->setEnableSaveDRF(false);
    menu->setEnableBookmark(false);
    printEnabled = bookmarkEnabled = false;
    // Batch signing needs a sign-off level other than a lone 0: an empty list and {0} give false,
    // {2} and {0, 1} give true. The flag must be set before setEnableMenu, which reads it.
    const QList<int> levels = study && study->getUserPerm() ? study->getUserPerm()->signOffLevels() : QList<int>();
    isBatchAvail = !levels.isEmpty() && !(levels.size() == 1 && levels.first() == 0);
    setEnableMenu();
}

// Recomputes the entries from the current state instead of tracking changes, so it can be called
// at any time. Without a menu or a study it changes nothing.
void RecordTree::setEnableMenu()
{
    if (!dataMenu || !study)
        return;
    EdcUserPerm *perm = study->getUserPerm();
    // A null item counts as closed, so siteItem and patientItem need no null test of their own
    // here.
    const auto open = [this](const QTreeWidgetItem *i) { return i && isItemExpanded(i); };
    // The lock mode test is a range and so depends on the order of the EDC_LOCK values, from
    // patient to page with both ends included.
    const bool addPatient = open(siteItem) && lockMode >= EDC_LOCK_PATIENT && lockMode <= EDC_LOCK_PAGE && perm
        && perm->addPatient() && study->addPidEnabled;
    const bool patientOpen = open(siteItem) && open(patientItem);
    bool markLost = false;
    bool unmarkLost = false;
    // Lost marks are offered only under the patient lock and outside view-only mode. The current
    // item may be a visit (depth 2) or one of its pages (depth 3); a page is replaced by its
    // visit, so both give the same answer.
    if (patientOpen && lockMode == EDC_LOCK_PATIENT && !viewOnly) {
        QTreeWidgetItem *visit = currentItem();
        if (visit && itemDepth(visit) == 3)
            visit = visit->parent();
        if (visit && itemDepth(visit) == 2) {
            const qint64 pid = patientKey(visit->parent());
            const int number = numberKey(visit);
            const bool missVisit = study->visitMap.isMissVisit(number);
            const VisitRecord *entry = study->visitMap.getVisitRecord(number);
            if (perm && perm->markLost(quint64(pid), unsigned(number), 0)) {
                // Only required pages count, and without a visit record none is required. A
                // required page with status none or missing allows marking, a required lost page
                // allows unmarking, so a visit holding one of each enables both. The loop ends as
                // soon as both are found.
                for (int i = 0; i < visit->childCount() && !(markLost && unmarkLost); ++i) {
                    QTreeWidgetItem *p = visit->child(i);
                    const int plate = numberKey(p);
                    const int st = getNodeStatus(p);
                    const bool required = entry && entry->isReqPlate(plate);
                    if (!markLost && (st == NodeNone || st == NodeMissing))
                        markLost = required;
                    else if (!unmarkLost && st == NodeLost)
                        unmarkLost = required;
                }
            }
            if (!markLost && missVisit && visit->childCount() == 0)
                markLost = true;
        }
    }
    dataMenu->setEnablePatientMenu(addPatient, false, patientOpen);
    dataMenu->setEnableAssessmentMenu(markLost, unmarkLost, false);
    // setTaskList also fills the selection dialog, so this test keeps that dialog current. The
    // entry follows the number it returns, not the count of the task data.
    bool tasks = false;
    if (task && task->getTaskData() && task->getTaskData()->count() > 0)
        tasks = taskSelectDlg->setTaskList(task->getTaskData(), false) > 0;
    dataMenu->setEnableTaskSelection(tasks);
    // With no patient open, print and save depend on the print_data permission alone. With one
    // open, both entries and printEnabled are left as they were.
    if (!open(patientItem)) {
        const bool blank = perm && perm->print_data;
        dataMenu->setEnablePrint(blank);
        dataMenu->setEnableSave(blank);
        printEnabled = blank;
    }
    const bool batch = isBatchAvail && (open(patientItem) || (task && task->taskCount() > 0));
    dataMenu->setEnableBatchSign(batch);
    dataMenu->setEnableBatchSelection(batch);
}

// Task records also decide the batch entries, which refreshTaskEntries does not set, so the whole
// menu is recomputed.
void RecordTree::slotTaskChanged()
{
    setEnableMenu();
}

void RecordTree::slotContextMenuRequested()
{
    if (!dataMenu)
        return;
    if (QMenu *menu = dataMenu->recordPopupMenu())
        menu->exec(QCursor::pos());
}

// The narrow counterpart of setEnableMenu: it sets the task selection entry and nothing else, and
// needs no study.
void RecordTree::refreshTaskEntries()
{
    if (!dataMenu)
        return;
    bool enabled = false;
    if (task && task->getTaskData() && task->getTaskData()->count() > 0)
        enabled = taskSelectDlg->setTaskList(task->getTaskData(), false) > 0;
    dataMenu->setEnableTaskSelection(enabled);
}

// Works out which page sets the form may offer, then runs it. The result is true only if a PDF
// with at least one page was written; it is false when there is nothing to offer or the form is
// cancelled.
bool RecordTree::openBookmark(const QString &fileName)
{
    // Cleared first, since a form closed without creating a file would otherwise return the result
    // of the run before.
    bookmarkCreated = false;
    bool page = false, assessment = false, openAssessments = false, patient = false;
    bool decided = false;
    // A status above NodeMissing marks a page or visit that has something to show. If the page has
    // it, every tree choice is offered; if only its visit has it, all but the page. Otherwise
    // decided stays false and the block below still looks at the patient's other visits.
    if (plateItem) {
        if (getNodeStatus(plateItem) > NodeMissing) {
            page = assessment = openAssessments = patient = true;
            decided = true;
        } else if (getNodeStatus(plateItem->parent()) > NodeMissing) {
            assessment = openAssessments = patient = true;
            decided = true;
        } else {
            patient = true;
        }
    }
    if (!decided && patientItem) {
        // One visit that is shown, expanded and above NodeMissing is enough, so the loop stops at
        // the first.
        for (int i = 0; i < patientItem->childCount() && !openAssessments; ++i) {
            QTreeWidgetItem *v = patientItem->child(i);
            openAssessments = !isItemHidden(v) && isItemExpanded(v) && getNodeStatus(v) > NodeMissing;
        }
        patient = true;
        QTreeWidgetItem *cur = currentItem();
        assessment = cur && itemDepth(cur) == 2 && getNodeStatus(cur) > NodeMissing;
        page = false;
    }
    // A task set alone is enough to open the form, even with no patient in the tree.
    const bool taskSet = task && task->taskCount() > 0;
    if (!taskSet && !page && !assessment && !openAssessments && !patient)
        return false;
    bookmarkDlg->setEnableOpt(page, assessment, openAssessments, patient, taskSet);
    EdcUserPerm *perm = study ? study->getUserPerm() : nullptr;
    bookmarkDlg->setPdfPerm(perm && perm->bookmark_pdf, perm && perm->print_image, false);
    bookmarkDlg->setPdfFileName(fileName);
    bookmarkDlg->exec();
    return bookmarkCreated;
}

// Turns the form's choice into page keys, or passes the task records on, then writes the PDF and
// shows the result. A key is patient, plate and visit in that order: patient 1001, plate 5, visit
// 10 gives "1001|5|10".
void RecordTree::slotCreateBookmark()
{
    BookmarkForm *f = bookmarkDlg;
    const QString out = f->getOutFile();
    const QString password = f->getPassword();
    bool sortEnabled = false;
    const QString sortMap = f->getSortMap(sortEnabled);
    const int choice = f->getPlateOpt();
    QStringList keys;
    const auto key
        = [](qint64 pid, int plate, int visit) { return QStringLiteral("%1|%2|%3").arg(pid).arg(plate).arg(visit); };
    const auto counts = [](const QTreeWidgetItem *p) { return RecordTree::getNodeStatus(p) > NodeMissing; };
    const qint64 pid = patientItem && isItemExpanded(patientItem) ? patientKey(patientItem) : 0;
    // The open page is taken without a status test; openBookmark offers this choice only when the
    // page has passed it.
    if (choice == 0) {
        if (plateItem)
            keys << key(
                patientKey(plateItem->parent()->parent()), numberKey(plateItem), numberKey(plateItem->parent()));
    } else if (choice == 1) {
        // The visit comes from the open page, or from the current item if that is a visit itself.
        // With neither, the key list stays empty.
        QTreeWidgetItem *v = plateItem ? plateItem->parent()
                                       : (currentItem() && itemDepth(currentItem()) == 2 ? currentItem() : nullptr);
        if (v)
            for (int i = 0; i < v->childCount(); ++i)
                if (counts(v->child(i)))
                    keys << key(patientKey(v->parent()), numberKey(v->child(i)), numberKey(v));
    } else if ((choice == 2 || choice == 3) && patientItem) {
        // Choice 2 takes expanded visits only, choice 3 collapsed ones too. With visits 1, 2 and 3
        // all above NodeMissing and only 2 expanded, choice 2 lists the pages of 2 and choice 3
        // those of all three. Hidden visits are left out of both.
        for (int i = 0; i < patientItem->childCount(); ++i) {
            QTreeWidgetItem *v = patientItem->child(i);
            if (isItemHidden(v) || getNodeStatus(v) <= NodeMissing || (choice == 2 && !isItemExpanded(v)))
                continue;
            for (int j = 0; j < v->childCount(); ++j)
                if (counts(v->child(j)))
                    keys << key(pid, numberKey(v->child(j)), numberKey(v));
        }
    }
    // 20 pages or task records run without the long job signal, 21 set it off. The single page and
    // single visit choices never do.
    const bool longJob
        = ((choice == 2 || choice == 3) && keys.size() >= 21) || (choice == 4 && task && task->taskCount() >= 21);
    if (!study)
        return;
    BookmarkPDF pdf(study);
    // On failure the form is not closed, so the user can change the settings and try again.
    if (!pdf.init(out, password, f->getVisitMap(), f->getFileMap(), sortMap, f->getPageMap(), f->getBlinds(),
            f->getTitle(), f->getHeader(), f->getFooter(), 3, f->getNesting(), sortEnabled)) {
        MesgForm::critical(f, tr("Ostrella - Error"), pdf.errorText);
        return;
    }
    // The form closes before the writing starts, but create still reads its options from it below,
    // so it must outlive this call.
    f->done(QDialog::Accepted);
    if (choice == 4)
        pdf.setRecords(task.data());
    else
        pdf.setRecords(keys);
    // Each RunLongJob(true) needs its RunLongJob(false); a return added between the two would
    // leave listeners in the long job state.
    if (longJob)
        emit RunLongJob(true);
    int pages = pdf.create(f->isPrmImages(), f->isAllImages(), f->isRawData(), f->isFaxData(), f->isLostData(),
        f->isColorPdf(), false, 0, QString(), QString());
    if (longJob)
        emit RunLongJob(false);
    const QString encryption = password.isEmpty() ? tr("Encryption: No<br>") : tr("Encryption: Yes<br>");
    const QString details = tr("<br><br><b>Details:</b><br><br>") + encryption + pdf.details + QStringLiteral("<br>");
    // The writer puts a file in place only when it wrote pages whole; an
    // old file of that name stays after a failure.
    if (!pdf.errorText.isEmpty()) {
        // An error is shown on every client, and pages is set to 0 so that a page count returned
        // along with an error is not taken for a finished file.
        bookmarkResultDialog->setText(tr("Error in creating PDF file:<br><br>") + pdf.errorText + details, false);
        bookmarkResultDialog->exec();
        // In web client mode a run without an error shows no result box; only bookmarkCreated
        // tells the outcome.
        pages = 0;
    } else if (!isWebClient()) {
        if (pages > 0) {
            bookmarkResultDialog->setText(
                tr("PDF file contains <b>%1</b> pages and has been saved to file:<br><b>%2</b>")
                        .arg(pages)
                        .arg(out.toHtmlEscaped())
                    + details,
                false);
        } else {
            bookmarkResultDialog->setText(tr("No page was written; no PDF file was saved.") + details, false);
        }
        bookmarkResultDialog->exec();
    }
    bookmarkCreated = pages > 0;
}

void RecordTree::slotSaveDRF()
{
    // The folder is remembered and announced only once the second dialog is accepted; cancelling
    // either one keeps the old drfFolder.
    if (!drfDlg->chooseFile(drfFolder))
        return;
    if (drfDlg->exec() == QDialog::Accepted) {
        drfFolder = drfDlg->getDrfPath();
        emit DrfPathChanged(drfFolder);
    }
}

void RecordTree::showDRFmesg()
{
    // A message needs a select mode other than 0 and a page whose task column holds at least 1.
    if (!plateItem || !task || !dataMenu || dataMenu->selectMode == 0 || columnNumber(plateItem, COL_TASK) < 1)
        return;
    const int plate = numberKey(plateItem);
    // The parents of the page supply the other keys: visit, then patient, then site.
    QTreeWidgetItem *visit = plateItem->parent();
    QTreeWidgetItem *patient = visit->parent();
    const QString mesg = task->getTaskMesg(siteKey(patient->parent()), patientKey(patient), numberKey(visit), plate);
    if (!mesg.isEmpty())
        emit HelpMessage(QStringLiteral("DRF: ") + mesg);
}

void RecordTree::slotTaskExport()
{
    if (!task || !task->getTaskData() || task->getTaskData()->count() == 0 || !study)
        return;
    // An empty name means the file dialog was cancelled, and nothing is written.
    const QString name
        = getSaveFileName(nullptr, tr("Ostrella - Export Tasks"), QString(), tr("Text File (*.txt *.dat)"));
    if (name.isEmpty())
        return;
    // The header text is kept out of tr, so the exported file does not vary with the interface
    // language. After its three lines comes one line per task.
    TaskList *list = task->getTaskData();
    // One multi-argument fill: a "%1" inside the study's name or the stamp
    // stays as it is.
    QString text = QStringLiteral(
        "# Data tasks for study: %1 - %2\n# Exported by: %3 (%4 data tasks)\n# DO NOT MODIFY THIS FILE!!!\n")
                       .arg(QString::number(study->getNumber()), study->getName(), study->getQueryTimestamp(),
                           QString::number(list->count()));
    for (const QString &taskName : list->names())
        if (const TaskData *t = list->getTaskData(taskName))
            text += t->getRecordString() + QLatin1Char('\n');
    writeExportFile(tr("Ostrella - Export Tasks"), name, text.toUtf8());
}

void RecordTree::slotTaskImport()
{
    if (!task)
        return;
    // The lock is taken before the task data is fetched, so the list the dialog works on is read
    // while the lock is held.
    if (!task->requestLockTasks()) {
        // The owner's name goes into a text with markup and is escaped, so that characters such as
        // "<" show as typed.
        MesgForm::information(this, tr("Ostrella - Import Data Tasks"),
            tr("%1<br><br>Please try again later.").arg(task->listLockOwner.toHtmlEscaped()));
        return;
    }
    // From here on every way out has to release the lock, this failed fetch included.
    if (!task->requestTaskData()) {
        task->requestUnlockTasks();
        return;
    }
    // exec returns only when the dialog closes, so the lock is held for as long as the user keeps
    // it open.
    impDefnTaskDlg->exec();
    task->requestUnlockTasks();
    activateWindow();
    refreshTaskEntries();
}

void RecordTree::slotTaskDefine()
{
    taskDefineDlg->exec();
    // The dialog may have changed the task list, so the selection entry is worked out again.
    if (task)
        refreshTaskEntries();
}

void RecordTree::slotRequestError(const QString &text)
{
    // An empty text means there is nothing to report, so no box appears.
    if (text.isEmpty())
        return;
    MesgForm box(this);
    box.setWindowTitle(QStringLiteral("Ostrella") + tr(" - Error"));
    box.setMesg(text, false);
    box.setIcon(QMessageBox::Critical);
    box.exec();
}
