/*
 * Runs the task picker, the batch level change and the list approval dialog, mostly against a
 * vxserver process that each test class starts for itself and without which the class is skipped.
 * Tests sign in as one or two users, move a dialog's rows or boxes, call its slots directly and
 * queue ModalSeam answers in place of a user. They then check the dialog's texts, the task object
 * and pages fetched anew from the server. The server runs for the whole class, so page levels
 * changed by one batch test are still there in the next, and the order of the tests matters.
 */
#include "OstTest.h"
#include "TaskFixture.h"
#include "VxServerProcess.h"

#include "entry/EDC.h"
#include "lists/ListData.h"
#include "lists/ListDataMap.h"
#include "lists/gui/ListForm.h"
#include "lists/gui/common/VXtableView.h"
#include "model/Record.h"
#include "net/EdcRequest.h"
#include "qc/gui/ApproveForm.h"
#include "tasks/TaskData.h"
#include "tasks/gui/BatchForm.h"
#include "tasks/gui/TaskSelect.h"
#include "tasks/gui/approve/ListApprove.h"
#include "widgets/ModalSeam.h"

#include "login/EdcUserPerm.h"

#include <QFileInfo>

#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <array>

namespace {

// Rows come back in display order, so comparing the list checks the sorting as well as the
// content.
QStringList rowsOf(const TaskSelect &dialog)
{
    QStringList rows;
    for (int i = 0; i < dialog.taskBox->count(); ++i)
        rows << dialog.taskBox->item(i)->text();
    return rows;
}

// A row reads as the task's name, " - " and its description. The TaskDeleted signal carries this
// whole text, while looking a task up takes the name alone.
const QString screening = QStringLiteral("Screening review - Screening pages to review");

} // namespace

// The task picker against vxserver and the demo study's saved tasks: the
// rows each user sees in each mode, the buttons, the instructions and
// deleting, and applying a data task and a query task.
class TaskSelectTest : public QObject
{
    Q_OBJECT
    ost::VxServerProcess server;

    // Returns null when either the sign-in or the loading of the saved tasks fails; the tasks are
    // requested only after a successful sign-in. Callers must check the pointer before use.
    std::unique_ptr<TaskSession> session(const QString &user, const QString &password)
    {
        auto s = std::make_unique<TaskSession>();
        if (!s->open(server.port(), user, password) || !s->task->requestTaskData())
            return nullptr;
        return s;
    }

private slots:
    void initTestCase()
    {
        QString why;
        // A skip in initTestCase() skips all tests of the class, so a machine that cannot run the
        // server reports no failures.
        if (!server.start(&why))
            QSKIP(qPrintable(why));
        // The call takes the directory that holds the CA file, not the file itself. A result of 0
        // would mean no authority was added, so it fails here and not at some later sign-in.
        QVERIFY(DB::addCertificateAuthorities(QFileInfo(ost::VxServerProcess::caFile()).absolutePath()) > 0);
    }

    void cleanup() { ModalSeam::clear(); }

    void rowsByRightAndMode()
    {
        auto admin = session(QStringLiteral("monitor"), QStringLiteral("Monitor254!"));
        auto site = session(QStringLiteral("siteuser"), QStringLiteral("Site254go"));
        QVERIFY(admin && site);
        // The sign-in names the studies a user administers.
        admin->db->setStudyAdmins(QStringLiteral("254"));
        // The expected rows, sorted, with "Screening review" at index 4. "Monitor only" has no
        // description and so no " - ". Tests further down pick rows by these indexes.
        const QStringList all { "Heavy at baseline - Baseline vitals with a weight over 70 kg", "Monitor only",
            "Open queries site 1 - Pages of site 1 with outstanding queries",
            "Pending reasons - Reasons waiting for approval", screening, "Site 1 baseline - Baseline pages of site 1",
            "Visit review - Pages the visit review program flags" };
        QStringList usable = all;
        usable.removeAll(QStringLiteral("Monitor only"));

        TaskSelect dialog(nullptr, false);
        // setStudy() also sets the mode, which decides the buttons and which tasks are listed, so
        // it comes before setTaskList() each time.
        dialog.setStudy(admin->study.get(), TaskSelect::SELECT_MODE);
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Ostrella - Select by Task"));
        QCOMPARE(dialog.setTaskList(admin->task->getTaskData(), false), 7);
        QCOMPARE(rowsOf(dialog), all);
        // The dialog is never shown in this test, so isVisible() would be false for every button.
        // isVisibleTo() tells whether the button would appear along with the dialog.
        QVERIFY(!dialog.delBtn->isVisibleTo(&dialog));
        QVERIFY(dialog.instBtn->isVisibleTo(&dialog));
        QCOMPARE(dialog.okBtn->text(), QStringLiteral("Select"));
        QCOMPARE(dialog.cancelBtn->text(), QStringLiteral("Cancel"));
        // No instructions for the first task; the screening review has some.
        QVERIFY(!dialog.instBtn->isEnabled());
        dialog.taskBox->setCurrentRow(4);
        QVERIFY(dialog.instBtn->isEnabled());

        // The same dialog is reused for another user and other modes, so the rows and buttons of
        // the previous setup must not linger. The site user gets 7 - 1 = 6 tasks.
        dialog.setStudy(site->study.get(), TaskSelect::SELECT_MODE);
        QCOMPARE(dialog.setTaskList(site->task->getTaskData(), false), 6);
        QCOMPARE(rowsOf(dialog), usable);
        // Lookup mode lists the same number of tasks as select mode but drops the instructions
        // button.
        dialog.setStudy(site->study.get(), TaskSelect::LOOKUP_MODE);
        QCOMPARE(dialog.setTaskList(site->task->getTaskData(), false), 6);
        QVERIFY(!dialog.instBtn->isVisibleTo(&dialog));
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Ostrella - Tasks"));

        // Define mode: the owner's own task only; "New Task" with the right
        // to edit.
        dialog.setStudy(site->study.get(), TaskSelect::DEFINE_MODE);
        QCOMPARE(dialog.cancelBtn->text(), QStringLiteral("Close"));
        QCOMPARE(dialog.setTaskList(site->task->getTaskData(), false), 1);
        QCOMPARE(rowsOf(dialog), QStringList { "Site 1 baseline - Baseline pages of site 1" });
        QVERIFY(dialog.delBtn->isVisibleTo(&dialog));
        // The list has one row but none is picked yet, so there is nothing to delete.
        QVERIFY(!dialog.delBtn->isEnabled());
        // With true, "New Task" goes in front and is counted: 1 own task + 1 = 2.
        QCOMPARE(dialog.setTaskList(site->task->getTaskData(), true), 2);
        QCOMPARE(dialog.taskBox->item(0)->text(), QStringLiteral("New Task"));
        // The buttons follow the current row. On "New Task" the OK button takes that name and
        // deleting is off; on a saved task it reads "Select" and deleting is on.
        QCOMPARE(dialog.okBtn->text(), QStringLiteral("New Task"));
        QVERIFY(!dialog.delBtn->isEnabled());
        dialog.taskBox->setCurrentRow(1);
        QVERIFY(dialog.delBtn->isEnabled());
        QCOMPARE(dialog.okBtn->text(), QStringLiteral("Select"));

        dialog.setStudy(admin->study.get(), TaskSelect::DEFINE_MODE);
        // A study administrator may define all seven tasks, not just their own: 7 + 1 for "New
        // Task" = 8.
        QCOMPARE(dialog.setTaskList(admin->task->getTaskData(), true), 8);

        // A fax picker lists no record tasks.
        TaskSelect faxes(nullptr, true);
        faxes.setStudy(admin->study.get(), TaskSelect::SELECT_MODE);
        // "New Task" is asked for here too, yet the count stays 0.
        QCOMPARE(faxes.setTaskList(admin->task->getTaskData(), true), 0);
    }

    void choosingDeletingAndInstructions()
    {
        auto s = session(QStringLiteral("monitor"), QStringLiteral("Monitor254!"));
        QVERIFY(s);
        s->db->setStudyAdmins(QStringLiteral("254"));
        TaskSelect dialog(nullptr, false);
        dialog.setStudy(s->study.get(), TaskSelect::DEFINE_MODE);
        dialog.setEdcTask(s->task.get());
        dialog.setTaskList(s->task->getTaskData(), true);
        // The spies are attached before the first action, so the counts below cover everything the
        // dialog emits.
        QSignalSpy selected(&dialog, &TaskSelect::TaskSelected);
        QSignalSpy deleted(&dialog, &TaskSelect::TaskDeleted);

        // "New Task" cannot be deleted; a task row asks first.
        dialog.slotDeleteBtn();
        QCOMPARE(deleted.count(), 0);
        // "New Task" sits at row 0 and pushes "Screening review" from 4 to 5.
        dialog.taskBox->setCurrentRow(5);
        // The answer 0 declines the question and 1 confirms it. The signal may go out only after a
        // confirmation.
        ModalSeam::setNextAnswer(QStringLiteral("AskForm"), 0);
        dialog.slotDeleteBtn();
        QCOMPARE(deleted.count(), 0);
        QCOMPARE(ModalSeam::lastTitle(), QStringLiteral("Ostrella - Delete Task"));
        ModalSeam::setNextAnswer(QStringLiteral("AskForm"), 1);
        dialog.slotDeleteBtn();
        QCOMPARE(deleted.count(), 1);
        QCOMPARE(deleted.at(0).at(0).toString(), screening);
        QVERIFY(s->task->getTaskData()->getTaskData(QStringLiteral("Screening review"))); // the receiver deletes

        // Clicking below the last row keeps the current row.
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        // The point lies 3 pixels above the lower edge of the list, under the last row. The mouse
        // event needs a window on screen, hence the wait above.
        QTest::mouseClick(
            dialog.taskBox->viewport(), Qt::LeftButton, {}, QPoint(10, dialog.taskBox->viewport()->height() - 3));
        QCOMPARE(dialog.taskBox->currentRow(), 5);

        dialog.taskBox->setCurrentRow(0);
        dialog.slotOkBtn();
        QCOMPARE(selected.count(), 1);
        // The signal for a new task carries the row's label, so the receiver has to recognise "New
        // Task" by its text.
        QCOMPARE(selected.at(0).at(0).toString(), QStringLiteral("New Task"));
        QCOMPARE(dialog.result(), int(QDialog::Accepted));

        // Select mode: the instructions, plain text ended by the time.
        dialog.setStudy(s->study.get(), TaskSelect::SELECT_MODE);
        dialog.setTaskList(s->task->getTaskData(), false);
        // Without "New Task" in the list the screening review is back at row 4.
        dialog.taskBox->setCurrentRow(4);
        ModalSeam::setNextAnswer(QStringLiteral("DisplayForm"), 1);
        dialog.slotInstruction();
        QCOMPARE(ModalSeam::lastTitle(), QStringLiteral("Ostrella - Task: Screening review"));
        // What follows "End: " is a time that differs from run to run, so only the fixed part is
        // compared.
        QVERIFY(ModalSeam::lastText().startsWith(QStringLiteral(
            "Task: Screening review - Screening pages to review\n\nCheck the initials against the screening log.\n"
            "Save each page final when it is done.\n\nEnd: ")));
    }

    void applyingADataTaskAndAQueryTask()
    {
        auto s = session(QStringLiteral("monitor"), QStringLiteral("Monitor254!"));
        QVERIFY(s);
        EdcTask &t = *s->task;
        TaskSelect dialog(nullptr, false);
        dialog.setStudy(s->study.get(), TaskSelect::SELECT_MODE);
        dialog.setEdcTask(&t);
        dialog.setTaskList(t.getTaskData(), false);
        QSignalSpy changed(&t, &EdcTask::TaskChanged);

        dialog.taskBox->setCurrentRow(4);
        // Applying the task writes mode, level and pages into the EdcTask itself. The dialog is
        // accepted only once that has worked.
        dialog.slotOkBtn();
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(t.getSelectMode(), EDC_SELECT_TASK);
        QCOMPARE(t.getWorkMode(), 3);
        QCOMPARE(t.signLevel, 1);
        QVERIFY(t.doEc);
        QVERIFY(t.taskCount() > 0);
        QVERIFY(changed.count() > 0);
        QCOMPARE(t.taskSpec,
            QStringLiteral("  by data records:\n   visits=0\n   plates=1\n   status=final(1), incomplete(2)\n"));
        QVERIFY(s->shown.last().startsWith(QStringLiteral("task: ")));
        const QString n;
        // The values mirror the description above: the third is the visit 0, the fourth the plate
        // 1 and the sixth the statuses 1 and 2. "*" stands where the description names no
        // restriction. Near the end come the kind of task and its name.
        QCOMPARE(dialog.getRequestValues(),
            (QStringList { "*", "*", "0", "1", n, "1,2", n, n, n, n, n, n, n, n, n, n, n, n, n, n, n, "data",
                "Screening review", n }));

        // The dialog still holds Accepted from the first task. Without this reset the next check
        // would pass even if the second task were never applied.
        dialog.setResult(0);
        dialog.taskBox->setCurrentRow(2);
        dialog.slotOkBtn();
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(t.getWorkMode(), 2);
        QVERIFY(t.taskSpec.startsWith(QStringLiteral("  by queries:\n   sites=1\n")));
        // Now the first value carries the restriction, matching "sites=1" above, and the kind is
        // "qcs" where the data task had "data".
        QCOMPARE(dialog.getRequestValues(),
            (QStringList { "1", "*", "*", "*", n, "1,2,6", n, n, n, n, n, n, n, n, n, n, n, n, n, n, n, "qcs",
                "Open queries site 1", n }));

        // Declining the confirmation keeps the dialog open and the set.
        dialog.setResult(0);
        // This confirmation is answered through the session's own list, not through ModalSeam.
        s->answers = { false };
        dialog.taskBox->setCurrentRow(4);
        dialog.slotOkBtn();
        QCOMPARE(dialog.result(), 0);
    }

    void aTaskWithBrokenPatientCriteria()
    {
        auto s = session(QStringLiteral("monitor"), QStringLiteral("Monitor254!"));
        QVERIFY(s);
        EdcTask &t = *s->task;
        // Saved criteria that do not read stop the task with a message.
        auto *task = new TaskData;
        // Field 0 is the name shown in the list. No description is set, so the row reads just
        // "Broken".
        task->fields[0] = QStringLiteral("Broken");
        task->fields[3] = QStringLiteral("Monitor");
        task->fields[9] = QStringLiteral("2");
        task->fields[12] = QStringLiteral("d");
        // Compared with the readable criteria in aTaskWithPatientCriteria(), "x" stands where
        // those have a number, and the rest is missing.
        task->criteria = QStringLiteral("VX_CRITERIA=ALL|x");
        // The task must be added before setTaskList(), which builds the rows from this collection.
        t.getTaskData()->addTaskData(task);
        TaskSelect dialog(nullptr, false);
        dialog.setStudy(s->study.get(), TaskSelect::SELECT_MODE);
        dialog.setEdcTask(&t);
        dialog.setTaskList(t.getTaskData(), false);
        const QStringList rows = rowsOf(dialog);
        // The list is sorted, so the row is looked up by its text and not assumed.
        dialog.taskBox->setCurrentRow(int(rows.indexOf(QStringLiteral("Broken"))));
        ModalSeam::setNextAnswer(QStringLiteral("MesgForm"), 1);
        dialog.slotOkBtn();
        // An error leaves the dialog unaccepted, so the user can pick another task.
        QCOMPARE(dialog.result(), 0);
        QCOMPARE(ModalSeam::lastTitle(), QStringLiteral("Ostrella - Error"));
        QVERIFY(ModalSeam::lastText().startsWith(QStringLiteral("Error in patient criteria:\n")));
    }

    void aTaskWithPatientCriteria()
    {
        auto s = session(QStringLiteral("monitor"), QStringLiteral("Monitor254!"));
        QVERIFY(s);
        EdcTask &t = *s->task;
        // Enrolment pages whose field 9 holds 2: patients 1001 and 3001.
        auto *task = new TaskData;
        task->fields[0] = QStringLiteral("By sex");
        task->fields[3] = QStringLiteral("Monitor");
        task->fields[9] = QStringLiteral("2");
        task->fields[12] = QStringLiteral("d");
        // "ANY" returns in the task's description as "patients match ANY of the criteria", and the
        // 2 given there must agree with the two ids collected below.
        task->criteria = QStringLiteral("VX_CRITERIA=ANY|1|||1|9|2|2");
        t.getTaskData()->addTaskData(task);
        TaskSelect dialog(nullptr, false);
        dialog.setStudy(s->study.get(), TaskSelect::SELECT_MODE);
        dialog.setEdcTask(&t);
        dialog.setTaskList(t.getTaskData(), false);
        dialog.taskBox->setCurrentRow(int(rowsOf(dialog).indexOf(QStringLiteral("By sex"))));
        dialog.slotOkBtn();
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QVERIFY2(t.taskSpec.startsWith(
                     QStringLiteral("  by data records:\n   patients=2 patients match ANY of the criteria:\n")),
            qPrintable(t.taskSpec));
        // Ids are gathered site by site in the task's own order, so a duplicate or a change of
        // order fails the comparison too.
        QStringList pids;
        for (const TaskSite *site : t.getTaskSites())
            for (const TaskPatient *p : site->patients)
                pids << QString::number(p->pid);
        QCOMPARE(pids, (QStringList { "1001", "3001" }));
    }

    void aSavedLevelStaysWithinTheUsersLevels()
    {
        auto s = session(QStringLiteral("siteuser"), QStringLiteral("Site254go"));
        QVERIFY(s);
        EdcTask &t = *s->task;
        TaskSelect dialog(nullptr, false);
        dialog.setStudy(s->study.get(), TaskSelect::SELECT_MODE);
        dialog.setEdcTask(&t);
        dialog.setTaskList(t.getTaskData(), false);
        const QStringList rows = rowsOf(dialog);
        dialog.taskBox->setCurrentRow(int(rows.indexOf(QStringLiteral("Site 1 baseline - Baseline pages of site 1"))));
        // A saved level above the user's highest does not stop the task: it is applied all the
        // same, at a lower level.
        dialog.slotOkBtn();
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(t.getWorkMode(), 3);
        QCOMPARE(t.signLevel, 2); // the task says 3; the site user signs off at 1 and 2
    }
};

// Batch validation against vxserver: the current page, then a task set
// with a patient held by another session, a page already at the level and
// one the user may not change; a refused save counts on its own line.
class BatchFormTest : public QObject
{
    Q_OBJECT
    ost::VxServerProcess server;
    // The text of the latest password prompt. Each prompt overwrites it, so a test reads it right
    // after the run it is about.
    QString asked;

    // Unlike the helper of the picker's tests, this one does not load the saved tasks, because the
    // task sets here are put together by hand.
    std::unique_ptr<TaskSession> session(const QString &user, const QString &password)
    {
        auto s = std::make_unique<TaskSession>();
        return s->open(server.port(), user, password) ? std::move(s) : nullptr;
    }

    // The page as the server holds it.
    static std::unique_ptr<Record> fetch(TaskSession &s, qint64 pid, unsigned visit, unsigned plate)
    {
        // Each call makes a new request, so the result shows the server's state and not a copy in
        // memory. Note the order: isKeyExist() takes the plate before the visit, while fetch()
        // takes the visit first.
        EdcRequest request(s.db.get());
        if (!request.isKeyExist(quint64(pid), plate, visit) || request.result.isEmpty())
            return nullptr;
        return std::make_unique<Record>(LocalLine::ofFile(request.result));
    }

    // Runs the dialog on the current page at the level box's entry.
    QString runCurrent(TaskSession &s, Record *record, int levelIndex)
    {
        BatchForm form;
        form.setStudy(s.study.get());
        form.setWorkingTask(s.task.get(), record, ~0ULL);
        // The index is one less than the level: index 1 is level 2. The page is set before this,
        // since choosing a level decides again whether the page is offered.
        form.levelBox->setCurrentIndex(levelIndex);
        // QVERIFY cannot be used in a function that returns a value, so a page that is not offered
        // is reported as a text that matches no expected result.
        if (!form.curChk->isEnabled() || !form.curChk->isChecked())
            return QStringLiteral("current page not offered");
        ModalSeam::setNextAnswer(QStringLiteral("MesgForm"), 1);
        form.slotOkBtn();
        return form.resultText();
    }

private slots:
    void initTestCase()
    {
        QString why;
        if (!server.start(&why))
            QSKIP(qPrintable(why));
        QVERIFY(DB::addCertificateAuthorities(QFileInfo(ost::VxServerProcess::caFile()).absolutePath()) > 0);
        // Every password prompt is replaced by one that records its text and returns 1, so a run
        // goes on without anyone typing.
        EDC::setPasswordPrompt([this](const QString &text, bool, bool, bool) {
            asked = text;
            return 1;
        });
    }

    // The prompt function holds a pointer to this test object and must not outlive it.
    void cleanupTestCase() { EDC::setPasswordPrompt(nullptr); }

    void cleanup()
    {
        ModalSeam::clear();
        // A fault planted on the server would otherwise also hit the requests of the next test.
        server.clearFaults();
    }

    void levelsAndTheCurrentPageChoice()
    {
        auto site = session(QStringLiteral("siteuser"), QStringLiteral("Site254go"));
        QVERIFY(site);
        BatchForm form;
        QCOMPARE(form.windowTitle(), QStringLiteral("Ostrella - Batch Validate"));
        form.setStudy(site->study.get());
        QCOMPARE(form.levelBox->count(), 2);
        QVERIFY(form.levelBox->itemText(1).startsWith(QStringLiteral("2")));
        // Plate 3 at visit 1 is still at level 1 here. currentPageThenTheTaskSet() later raises
        // this same page to 2, so this test has to run first.
        auto record = fetch(*site, 1001, 1, 3);
        QVERIFY(record);
        form.setWorkingTask(site->task.get(), record.get(), ~0ULL);
        // At its own level the page is not offered, nor is anything else.
        QVERIFY(!form.curChk->isEnabled());
        QVERIFY(!form.allChk->isEnabled());
        QVERIFY(!form.selChk->isEnabled());
        QVERIFY(!form.okBtn->isEnabled());
        // Index 1 is level 2, which differs from the page's level 1, so the page becomes available
        // and is ticked without a click.
        form.levelBox->setCurrentIndex(1);
        QVERIFY(form.curChk->isEnabled());
        QVERIFY(form.curChk->isChecked());
        QVERIFY(form.okBtn->isEnabled());

        // Without sign-off levels the box is empty and the level 0.
        TaskBench noLevels(false);
        BatchForm none;
        none.setStudy(noLevels.study.get());
        QCOMPARE(none.levelBox->count(), 0);
        QVERIFY(!none.levelBox->isEnabled());
        // A null record is allowed and means there is no current page.
        none.setWorkingTask(noLevels.task.get(), nullptr, ~0ULL);
        QCOMPARE(none.getSignLevel(), 0);
    }

    void currentPageThenTheTaskSet()
    {
        auto monitor = session(QStringLiteral("monitor"), QStringLiteral("Monitor254!"));
        auto site = session(QStringLiteral("siteuser"), QStringLiteral("Site254go"));
        QVERIFY(monitor && site);

        // The monitor raises a page beyond the site user's levels.
        auto raised = fetch(*monitor, 1001, 1, 2);
        QVERIFY(raised);
        // Index 2 is level 3. The site user has levels 1 and 2 only, so later this page counts as
        // one they may not change.
        QCOMPARE(runCurrent(*monitor, raised.get(), 2),
            QStringLiteral(
                "<b>1</b> records changed to level <b>3</b><br><br><br>All requested records were changed."));
        QCOMPARE(raised->getLevel(), 3); // the page in memory, without a new fetch
        // The sentence with the number of records belongs to task sets; a single page gets only
        // the warning.
        QVERIFY(!asked.contains(QStringLiteral("records will be changed")));
        QVERIFY(asked.contains(QStringLiteral("The batch validate action cannot be undone!")));
        QCOMPARE(fetch(*monitor, 1001, 1, 2)->getLevel(), 3);

        // The site user signs one page off at level 2 first.
        auto pending = fetch(*site, 1001, 1, 3);
        QVERIFY(pending);
        // Index 1 is level 2, the level the task set is run at below, so this page will count as
        // "already at this level".
        QVERIFY(runCurrent(*site, pending.get(), 1).startsWith(QStringLiteral("<b>1</b> records changed")));

        // Another session holds patient 1002.
        EdcRequest other(monitor->db.get());
        // The lock belongs to the monitor's session and has to last through the site user's run;
        // it is released near the end of the test.
        QVERIFY(other.lock(1002));

        EdcTask &t = *site->task;
        t.setSelectMode(EDC_SELECT_TASK);
        // One page for each outcome at level 2: 1001, 0, 1 is changed; 1001, 1, 2 is at level 3,
        // beyond this user; 1001, 1, 3 is already at 2; 1002, 0, 1 belongs to the locked patient.
        for (auto key : { std::array<int, 3> { 1001, 0, 1 }, { 1001, 1, 2 }, { 1001, 1, 3 }, { 1002, 0, 1 } })
            QVERIFY(t.addTaskRecord(key[0], key[1], key[2], false, false));
        QCOMPARE(t.taskCount(), 4);

        BatchForm form;
        form.setStudy(site->study.get());
        QList<BatchKey *> keyView;
        // The form adds a key to this list for the page it changed of patient 1001. The test
        // deletes the keys itself afterwards.
        form.setKeyViewKeys(1001, &keyView);
        form.setWorkingTask(&t, nullptr, ~0ULL);
        // With no current page but a filled task set, the choice for the set is ticked from the
        // start.
        QVERIFY(form.selChk->isEnabled());
        QVERIFY(form.selChk->isChecked());
        form.levelBox->setCurrentIndex(1);
        ModalSeam::setNextAnswer(QStringLiteral("MesgForm"), 1);
        form.slotOkBtn();
        // The prompt gives the number of pages requested, 4, before anyone knows how many can be
        // changed.
        QVERIFY(asked.contains(QStringLiteral("<b>4</b> records will be changed to level <b>2</b>")));
        // The counts must add up to the 4 requested: 1 changed and 3 not, each with its own
        // reason.
        QCOMPARE(form.resultText(),
            QStringLiteral("<b>1</b> records changed to level <b>2</b><br><br><b>3</b> records were not changed:<br>"
                           "&nbsp;&nbsp;&nbsp;<b>1</b> in use by another user<br>"
                           "&nbsp;&nbsp;&nbsp;<b>1</b> lacked write permission<br>"
                           "&nbsp;&nbsp;&nbsp;<b>1</b> already at this level<br>"));
        QCOMPARE(ModalSeam::lastTitle(), QStringLiteral("Ostrella - Batch Validate"));
        QCOMPARE(keyView.size(), 1);
        // Visit 0 identifies 1001, 0, 1, the one page that was changed; the two skipped pages of
        // the same patient have visit 1.
        QCOMPARE(keyView.first()->visit, 0u);
        qDeleteAll(keyView);
        QCOMPARE(fetch(*site, 1001, 0, 1)->getLevel(), 2);
        QCOMPARE(fetch(*monitor, 1001, 1, 2)->getLevel(), 3);
        QVERIFY(other.unlock(1002));
        // The run gave back every lock it took.
        EdcRequest again(monitor->db.get());
        // The check uses the monitor's connection, where a lock left behind by the site user's
        // session would be refused.
        QVERIFY(again.lock(1001));
        QVERIFY(again.unlock(1001));
    }

    void aRefusedSaveIsCountedOnItsOwnLine()
    {
        auto site = session(QStringLiteral("siteuser"), QStringLiteral("Site254go"));
        QVERIFY(site);
        auto page = fetch(*site, 1001, 0, 1);
        QVERIFY(page);
        // The level depends on whether the test before this one ran: it leaves this page at 2.
        const int before = page->getLevel();
        // Makes the server refuse to store the page with status 403. The text given here must show
        // up in the result next to the page's patient, visit and plate.
        QVERIFY(server.faultStatus(QStringLiteral("putrecord"), 403, QStringLiteral("No permission")));
        // Picks whichever level the page does not have: from 1 it goes to index 1, level 2, and
        // from 2 to index 0, level 1. Otherwise the page would not be offered and no save would be
        // tried.
        const QString result = runCurrent(*site, page.get(), before == 1 ? 1 : 0);
        QVERIFY2(result.endsWith(QStringLiteral("&nbsp;&nbsp;&nbsp;<b>1</b> could not be saved<br>"
                                                "&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;[1001, 0, 1]: No permission<br>")),
            qPrintable(result));
        QVERIFY(!result.contains(QStringLiteral("not found")));
        // The record in memory may take the new level only after the server has accepted it.
        QCOMPARE(page->getLevel(), before);
    }
};

// The list approval dialog around the approve page: the plate listing runs
// it for its current record and reloads the record however it closes.
class ListApproveTest : public QObject
{
    Q_OBJECT
    ost::VxServerProcess server;

private slots:
    void initTestCase()
    {
        QString why;
        if (!server.start(&why))
            QSKIP(qPrintable(why));
        QVERIFY(DB::addCertificateAuthorities(QFileInfo(ost::VxServerProcess::caFile()).absolutePath()) > 0);
    }

    void theFrameAndItsBounds()
    {
        // A bench is enough here, as nothing is fetched from the server.
        TaskBench bench;
        ListApprove dialog(bench.study.get());
        QCOMPARE(dialog.minimumSize(), QSize(550, 740));
        QCOMPARE(dialog.maximumSize(), QSize(700, 800));
        QVERIFY(dialog.getApproveForm());
        QCOMPARE(dialog.getApproveForm()->parentWidget(), dialog.aprvFm);
        // The inner page stops at 740, the dialog's minimum height, while the dialog itself may
        // grow to 800.
        QCOMPARE(dialog.getApproveForm()->maximumHeight(), 740);
        dialog.show();
        // The signal is emitted directly in place of a click. The dialog was shown first, so that
        // being hidden afterwards proves it was closed.
        emit dialog.getApproveForm()->DoneButtonClicked();
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        QVERIFY(!dialog.isVisible());
    }

    void titleBarCloseReloadsTheRecord()
    {
        TaskSession s;
        QVERIFY(s.open(server.port(), QStringLiteral("monitor"), QStringLiteral("Monitor254!")));
        ListForm form(nullptr, nullptr);
        form.setStudy(s.study.get(), 0, s.task.get(), QString());
        // The plate has to be chosen before the row: the first call fills the record table and the
        // second makes its first row the current record, which the review needs.
        form.slotAboutToChange(form.plateItem(1));
        form.recordTable()->slotAboutToChange(0, 0);
        QVERIFY(form.currentRecord());
        // The dialog is fetched before it opens, so that the timer below can watch it.
        ListApprove *dialog = form.approveDialog();
        QVERIFY(dialog);
        bool closed = false;
        QTimer poll;
        // slotReview() does not return until the dialog closes, so the closing has to come from a
        // timer. It checks every 10 ms, because a single shot could fire before the dialog is
        // visible, and stops itself first so that it closes only once.
        connect(&poll, &QTimer::timeout, dialog, [&] {
            if (!dialog->isVisible())
                return;
            poll.stop();
            closed = true;
            dialog->close(); // the title bar's close button
        });
        poll.start(10);
        form.slotReview();
        // Shows that the dialog really appeared; a slotReview() that returned at once would leave
        // this false.
        QVERIFY(closed);
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Ostrella - Review Queries and Reasons"));
        QVERIFY(!dialog->getApproveForm()->isApproveMode());
        // Closing by the title bar accepts nothing, yet the reload must still be the last call,
        // since queries may have changed while the dialog was open.
        QCOMPARE(form.calls.last(), QStringLiteral("refreshCurrentRecord"));
    }
};

OST_TEST(TaskSelectTest)
OST_TEST(ListApproveTest)
OST_TEST(BatchFormTest)
#include "tst_taskpicker.moc"
