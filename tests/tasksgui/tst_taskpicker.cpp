#include "OstTest.h"
#include "TaskFixture.h"
#include "VxServerProcess.h"

#include "entry/EDC.h"
#include "model/Record.h"
#include "net/EdcRequest.h"
#include "tasks/TaskData.h"
#include "tasks/gui/BatchForm.h"
#include "tasks/gui/TaskSelect.h"
#include "widgets/ModalSeam.h"

#include <QFileInfo>
#include <QSignalSpy>
#include <QTest>

namespace {

QStringList rowsOf(const TaskSelect &dialog)
{
    QStringList rows;
    for (int i = 0; i < dialog.taskBox->count(); ++i)
        rows << dialog.taskBox->item(i)->text();
    return rows;
}

const QString screening = QStringLiteral("Screening review - Screening pages to review");

} // namespace

// The task picker against vxserver and the demo study's saved tasks: the
// rows each user sees in each mode, the buttons, the instructions and
// deleting, and applying a data task and a query task.
class TaskSelectTest : public QObject
{
    Q_OBJECT
    ost::VxServerProcess server;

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
        if (!server.start(&why))
            QSKIP(qPrintable(why));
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
        const QStringList all { "Heavy at baseline - Baseline vitals with a weight over 70 kg", "Monitor only",
            "Open queries site 1 - Pages of site 1 with outstanding queries",
            "Pending reasons - Reasons waiting for approval", screening, "Site 1 baseline - Baseline pages of site 1",
            "Visit review - Pages the visit review program flags" };
        QStringList usable = all;
        usable.removeAll(QStringLiteral("Monitor only"));

        TaskSelect dialog(nullptr, false);
        dialog.setStudy(admin->study.get(), TaskSelect::SELECT_MODE);
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Ostrella - Select by Task"));
        QCOMPARE(dialog.setTaskList(admin->task->getTaskData(), false), 7);
        QCOMPARE(rowsOf(dialog), all);
        QVERIFY(!dialog.delBtn->isVisibleTo(&dialog));
        QVERIFY(dialog.instBtn->isVisibleTo(&dialog));
        QCOMPARE(dialog.okBtn->text(), QStringLiteral("Select"));
        QCOMPARE(dialog.cancelBtn->text(), QStringLiteral("Cancel"));
        // No instructions for the first task; the screening review has some.
        QVERIFY(!dialog.instBtn->isEnabled());
        dialog.taskBox->setCurrentRow(4);
        QVERIFY(dialog.instBtn->isEnabled());

        dialog.setStudy(site->study.get(), TaskSelect::SELECT_MODE);
        QCOMPARE(dialog.setTaskList(site->task->getTaskData(), false), 6);
        QCOMPARE(rowsOf(dialog), usable);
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
        QVERIFY(!dialog.delBtn->isEnabled());
        QCOMPARE(dialog.setTaskList(site->task->getTaskData(), true), 2);
        QCOMPARE(dialog.taskBox->item(0)->text(), QStringLiteral("New Task"));
        QCOMPARE(dialog.okBtn->text(), QStringLiteral("New Task"));
        QVERIFY(!dialog.delBtn->isEnabled());
        dialog.taskBox->setCurrentRow(1);
        QVERIFY(dialog.delBtn->isEnabled());
        QCOMPARE(dialog.okBtn->text(), QStringLiteral("Select"));

        dialog.setStudy(admin->study.get(), TaskSelect::DEFINE_MODE);
        QCOMPARE(dialog.setTaskList(admin->task->getTaskData(), true), 8);

        // A fax picker lists no record tasks.
        TaskSelect faxes(nullptr, true);
        faxes.setStudy(admin->study.get(), TaskSelect::SELECT_MODE);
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
        QSignalSpy selected(&dialog, &TaskSelect::TaskSelected);
        QSignalSpy deleted(&dialog, &TaskSelect::TaskDeleted);

        // "New Task" cannot be deleted; a task row asks first.
        dialog.slotDeleteBtn();
        QCOMPARE(deleted.count(), 0);
        dialog.taskBox->setCurrentRow(5);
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
        QTest::mouseClick(
            dialog.taskBox->viewport(), Qt::LeftButton, {}, QPoint(10, dialog.taskBox->viewport()->height() - 3));
        QCOMPARE(dialog.taskBox->currentRow(), 5);

        dialog.taskBox->setCurrentRow(0);
        dialog.slotOkBtn();
        QCOMPARE(selected.count(), 1);
        QCOMPARE(selected.at(0).at(0).toString(), QStringLiteral("New Task"));
        QCOMPARE(dialog.result(), int(QDialog::Accepted));

        // Select mode: the instructions, plain text ended by the time.
        dialog.setStudy(s->study.get(), TaskSelect::SELECT_MODE);
        dialog.setTaskList(s->task->getTaskData(), false);
        dialog.taskBox->setCurrentRow(4);
        ModalSeam::setNextAnswer(QStringLiteral("DisplayForm"), 1);
        dialog.slotInstruction();
        QCOMPARE(ModalSeam::lastTitle(), QStringLiteral("Ostrella - Task: Screening review"));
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

        dialog.setResult(0);
        dialog.taskBox->setCurrentRow(2);
        dialog.slotOkBtn();
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(t.getWorkMode(), 2);
        QVERIFY(t.taskSpec.startsWith(QStringLiteral("  by queries:\n   sites=1\n")));

        // Declining the confirmation keeps the dialog open and the set.
        dialog.setResult(0);
        s->answers = { false };
        dialog.taskBox->setCurrentRow(4);
        dialog.slotOkBtn();
        QCOMPARE(dialog.result(), 0);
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
        dialog.slotOkBtn();
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(t.getWorkMode(), 3);
        QCOMPARE(t.signLevel, 2); // the task says 3; the site user signs off at 1 and 2
    }
};

OST_TEST(TaskSelectTest)
#include "tst_taskpicker.moc"
