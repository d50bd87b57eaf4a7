/*
 * Builds small task sets record by record and checks what EdcTask then reports about their order,
 * completion, titles, work mode and printed listing. Each test makes its own TaskBench, which
 * supplies the study and the task, so no state passes from one test to the next. A new set covers
 * all records and refuses additions, so the tests that add pages call setSelectMode first. The
 * tests read results back through the site, patient, visit and plate tree, through signals, or
 * from the text the bench captures.
 */
#include "OstTest.h"
#include "TaskFixture.h"

#include <QSignalSpy>

namespace {

// Walks down from site to plate and gives an empty list as soon as one step finds nothing. A
// missing node therefore shows up as a failed list comparison in the caller, not as a null
// dereference.
QList<int> platesOf(EdcTask &t, int site, long long pid, int visit)
{
    QList<int> out;
    const TaskSite *s = t.findTaskSite(site);
    const TaskPatient *p = s ? s->findPatient(pid) : nullptr;
    const TaskVisit *v = p ? p->findVisit(visit) : nullptr;
    for (const TaskPlate *pl : v ? v->plates : QList<TaskPlate *>())
        out << pl->plate;
    return out;
}

} // namespace

class TaskSetTest : public QObject
{
    Q_OBJECT
private slots:
    void newSetIsAllRecords()
    {
        TaskBench b;
        EdcTask &t = *b.task;
        QCOMPARE(t.getWorkMode(), 2);
        QCOMPARE(t.signOffLevel(), 1);
        QVERIFY(t.isDoEc());
        QCOMPARE(t.getTitleInfo(), QStringLiteral(" - All Records"));
        // With no select mode chosen the add is refused, and the next two checks make sure that
        // the refused page left no trace in the tree or the count.
        QVERIFY(!t.addTaskRecord(1001, 1, 2, false, false));
        QVERIFY(!t.isTaskSite(1) && !t.isTaskRecord(1001, 1, 2) && !t.isTaskSetAvailable());
        QCOMPARE(t.taskCount(), 0);
    }

    void treeKeepsSiteVisitAndPlateOrder()
    {
        TaskBench b;
        EdcTask &t = *b.task;
        t.setSelectMode(EDC_SELECT_FIELDS);
        // Plates by the visit map's order, a plate it does not list at the end.
        for (int plate : { 3, 1, 7, 2 })
            QVERIFY(t.addTaskRecord(1002, 1, plate, false, false));
        QCOMPARE(platesOf(t, 1, 1002, 1), (QList<int> { 1, 2, 3, 7 }));
        // Patient 1002 is already in the site, so adding 1003 and then 1001 needs one insertion
        // behind it and one before it to reach ascending order.
        for (long long pid : { 1003LL, 1001LL })
            QVERIFY(t.addTaskRecord(pid, 0, 1, false, false));
        // Patient 1001 already has visit 0 from the line above, with plate 1. Plate 2 must join
        // that visit, which is why four additions end in four visits and not five.
        for (int visit : { 3, 90, 0, 2 })
            QVERIFY(t.addTaskRecord(1001, visit, 2, false, false));
        QVERIFY(t.addTaskRecord(2001, 0, 1, false, false));
        const TaskSite *site = t.findTaskSite(1);
        QList<long long> ids;
        for (const TaskPatient *p : site->patients)
            ids << p->pid;
        QCOMPARE(ids, (QList<long long> { 1001, 1002, 1003 }));
        QList<int> visits;
        for (const TaskVisit *v : site->findPatient(1001)->visits)
            visits << v->visit;
        QCOMPARE(visits, (QList<int> { 0, 2, 3, 90 }));
        QCOMPARE(t.getTaskSites().size(), 2);
        QCOMPARE(t.getTaskSites().first()->site, 1);
        // The same page again adds nothing.
        QVERIFY(!t.addTaskRecord(1001, 2, 2, false, false));
        // 4 plates for patient 1002, 2 first pages, 4 visits for 1001 and 1 page for 2001 make 11.
        // The refused duplicate must not raise the count.
        QCOMPARE(t.recordCount, 11);
        // A patient no site holds is not taken.
        QVERIFY(!t.newTaskPatient(5001));
        // Plates are gathered over the whole set and listed once each, although several patients
        // hold plates 1 and 2. The two calls differ just by plate 7, the one outside the visit
        // map.
        QCOMPARE(t.getPlateList(true), (QList<int> { 1, 2, 3, 7 }));
        QCOMPARE(t.getPlateList(false), (QList<int> { 1, 2, 3 }));
    }

    void completionAndCounts()
    {
        TaskBench b;
        EdcTask &t = *b.task;
        t.setSelectMode(EDC_SELECT_FIELDS);
        // The spies are attached after setSelectMode, so the single TaskChanged counted below
        // comes from the two additions together.
        QSignalSpy updated(&t, &EdcTask::TaskUpdated);
        QSignalSpy changed(&t, &EdcTask::TaskChanged);
        QVERIFY(t.addTaskRecord(1001, 1, 1, true, true));
        QVERIFY(t.addTaskRecord(1001, 1, 2, false, false));
        QCOMPARE(changed.count(), 1);
        // Completion of a visit needs all its plates: plate 1 came in completed, plate 2 did not.
        // The next check passes -1 as the site and still finds the patient.
        QVERIFY(!t.isTaskCompleted(1, 1001, 1));
        QVERIFY(t.isTaskCompleted(-1, 1001, 1, 1));
        t.setTaskCompleted(1, 1001, 1, 2, true);
        QCOMPARE(updated.count(), 1);
        QVERIFY(t.isTaskCompleted(1, 1001, 1) && t.isTaskCompleted(1, 1001));
        // A visit that is not in the set counts as not completed, even though it has no open plate
        // either.
        QVERIFY(!t.isTaskCompleted(1, 1001, 5));
        QCOMPARE(t.completedTaskCount(), 2);
        // Patient 3001 is not in the set, so nothing changes and TaskUpdated stays at one
        // emission.
        t.setTaskCompleted(3, 3001, 1, 1, true);
        QCOMPARE(updated.count(), 1);
        // Only an entry (-1, -1) keeps the builders' plates task plates.
        StatusLevel other { 1, 2 };
        // The count drops to 0 but the pages stay in the tree: the second call, with a default
        // StatusLevel, brings both back as task plates without adding them again.
        t.updateTaskFlag({ &other });
        QCOMPARE(t.taskCount(), 0);
        QCOMPARE(t.getTitleInfo(), QStringLiteral(" - Task By Database Status"));
        StatusLevel built;
        t.updateTaskFlag({ &built });
        QCOMPARE(t.taskCount(), 2);
        int site = 0;
        long long pid = 0;
        QVERIFY(t.getFirstPatient(&site, &pid));
        QCOMPARE(pid, 1001LL);
    }

    void faxPageIsATaskWithoutASet()
    {
        TaskBench b;
        EdcTask &t = *b.task;
        // The arguments run site, patient, visit, plate, as in isTaskPlate. The page becomes a
        // task page while isTaskSetAvailable stays false, so callers can't take one answer for the
        // other.
        t.setFaxTask(2, 2001, 1, 2);
        QVERIFY(t.isTaskSite(2) && t.isTaskPlate(2, 2001, 1, 2));
        QVERIFY(!t.isTaskSetAvailable());
        QCOMPARE(t.getPlateList(true), QList<int> { 2 });
    }

    void namesAndTitles()
    {
        TaskBench b;
        EdcTask &t = *b.task;
        t.setSelectMode(EDC_SELECT_LIST);
        QCOMPARE(t.getTitleInfo(), QStringLiteral(" - Task By List"));
        // A view name takes the place of the select mode's own wording in the title.
        t.setTaskViewName(QStringLiteral("Vitals"));
        QCOMPARE(t.getTitleInfo(), QStringLiteral(" - Task By View: Vitals"));
        QVERIFY(t.addTaskRecord(1001, 1, 2, false, false));
        QCOMPARE(t.get_vxtask_name(true, 1001, 1, 2), QStringLiteral("Vitals"));
        // Plate 3 was never added, so the view's name is not given for it.
        QCOMPARE(t.get_vxtask_name(true, 1001, 1, 3), QString());
        t.setSelectMode(EDC_SELECT_STATUS);
        QCOMPARE(t.get_vxtask_name(false, 1001, 1, 2), QString());
        t.setBatchEditTask(QStringLiteral("nightly"), QStringLiteral("spec"));
        // The batch name is returned for 1, 1, 1, which was not added here; unlike the view name
        // above, it does not depend on the page being in the set.
        QCOMPARE(t.get_vxtask_name(false, 1, 1, 1), QStringLiteral("Batch Edits: nightly"));
        QCOMPARE(t.getTitleInfo(), QStringLiteral(" - Task By Batch Edits: nightly"));
        // The heading's three labels end in one column.
        const QStringList stamp = t.taskStamp.split(QLatin1Char('\n'));
        QCOMPARE(stamp.size(), 3);
        QVERIFY(stamp.at(0).startsWith(QStringLiteral("Ostrella Task Set for study: Demo")));
        // "Ostrella Task Set for study: " is 29 characters long; 17 blanks plus the 12 of "created
        // on: " and 25 blanks plus the 4 of "by: " come to 29 as well. The time itself varies, so
        // just the start of this line is compared.
        QVERIFY(stamp.at(1).startsWith(QString(17, QLatin1Char(' ')) + QStringLiteral("created on: ")));
        QCOMPARE(stamp.at(2), QString(25, QLatin1Char(' ')) + QStringLiteral("by: monitor@localhost"));
        t.clear();
        QCOMPARE(t.getSelectMode(), EDC_SELECT_ALL);
        QCOMPARE(t.taskCount(), 0);
    }

    void modeLevelAndEditChecksFollowThePreferences()
    {
        TaskBench b;
        EdcTask &t = *b.task;
        t.setPrefWorkMode(3, false);
        QCOMPARE(t.getWorkMode(), 3);
        // Once a mode has been chosen, the stored mode, still 2 from construction, wins over the
        // preferred 3. The sign-off level follows the same rule with signLevelChosen below.
        t.workModeChosen = true;
        QCOMPARE(t.getWorkMode(), 2);
        t.prefSaveLevel = 4;
        QCOMPARE(t.signOffLevel(), 4);
        t.signLevelChosen = true;
        QCOMPARE(t.signOffLevel(), 1);
        // With the View preference the study's "viewModeEc" decides.
        t.workModeChosen = false;
        t.setPrefWorkMode(0, true);
        QVERIFY(!t.isDoEc());
        b.study->viewModeEc = true;
        QVERIFY(t.isDoEc());
        // Records in the set: the stored mode holds.
        t.setSelectMode(EDC_SELECT_FIELDS);
        QVERIFY(t.addTaskRecord(1001, 1, 2, false, false));
        QCOMPARE(t.getWorkMode(), 2);
        // A read-only study overrides even the stored mode that the records in the set hold in
        // place.
        b.study->studyReadOnly = true;
        QCOMPARE(t.getWorkMode(), 0);
        QCOMPARE(t.getPrefWorkMode(), 0);

        // A user who may not sign off works in View.
        TaskBench viewer(false);
        viewer.task->setWorkMode(1);
        // Reading the field directly shows that setWorkMode itself lowers the mode to 0, not just
        // the getter.
        QCOMPARE(viewer.task->workMode, 0);
        viewer.task->setPrefWorkMode(2, false);
        QCOMPARE(viewer.task->getPrefWorkMode(), 0);
    }

    void pendingPlateExitChecksTurnOffOnlyForOff_data()
    {
        // The record's setting decides when it has one, otherwise the session's does. Just the
        // exact text "Off" stops the checks, so "off" still runs them.
        QTest::addColumn<QString>("record");
        QTest::addColumn<QString>("session");
        QTest::addColumn<bool>("run");
        QTest::newRow("none") << ""
                              << "" << true;
        QTest::newRow("session Off") << ""
                                     << "Off" << false;
        QTest::newRow("lower case") << "off"
                                    << "" << true;
        QTest::newRow("record wins") << "On"
                                     << "Off" << true;
        QTest::newRow("record Off") << "Off"
                                    << "On" << false;
    }
    void pendingPlateExitChecksTurnOffOnlyForOff()
    {
        QFETCH(QString, record);
        QFETCH(QString, session);
        QFETCH(bool, run);
        TaskBench b;
        b.task->pendingExitEcRecord = record;
        b.task->pendingExitEcSession = session;
        QCOMPARE(b.task->runPendingPlateExitEC(), run);
    }

    void bodyCarriesTheGivenCriteriaInItsOrder()
    {
        QStringList v;
        // Each slot holds its own index, so a criterion read from the wrong slot shows in the
        // body.
        for (int i = 0; i < 22; ++i)
            v << QStringLiteral("v%1").arg(i);
        v[1] = QStringLiteral("*");
        v[3] = QString();
        v[21] = QStringLiteral("data");
        // Slot 1 with "*" and the empty slot 3 give no line at all. Statuses come from slot 5 yet
        // precede validations from slot 4, so the body's order is not the slot order. For data,
        // slot 6 and slots 10 to 20 are left out.
        QCOMPARE(EdcTask::taskByFieldsBody(v),
            QByteArray("centers v0\r\nvisits v2\r\nstatuses v5\r\nvalidations v4\r\ncreations v7\r\n"
                       "modifications v8\r\npattern v9\r\ntype data\r\n"));
        v[21] = QStringLiteral("qcs");
        const QByteArray qcs = EdcTask::taskByFieldsBody(v);
        QVERIFY(qcs.contains("fields v6\r\n"));
        QVERIFY(qcs.contains("resolutions v10\r\ncreator v11\r\nmodifier v12\r\nresolver v13\r\nqcusage v14\r\n"
                             "qctype v15\r\nqcproblem v16\r\nqclastreport v17\r\nqcquerytext v18\r\n"
                             "qcnotetext v19\r\nqcreplytext v20\r\ntype qcs\r\n"));
        v[21] = QStringLiteral("reasons");
        const QByteArray reasons = EdcTask::taskByFieldsBody(v);
        QVERIFY(reasons.contains("fields v6\r\n") && !reasons.contains("qcusage"));
        QVERIFY(reasons.endsWith("type reasons\r\n"));
    }

    void listingNamesEveryPage()
    {
        TaskBench b;
        EdcTask &t = *b.task;
        QVERIFY(!t.doPrintTaskSet(QString()));
        t.setSelectMode(EDC_SELECT_DRF);
        // The text splits at the first bar: "a.drf" is the file, and the rest, inner bar included,
        // is the description.
        t.listSpec = QStringLiteral("a.drf|first|second");
        QVERIFY(t.addTaskRecord(1001, 2, 7, false, false));
        QVERIFY(t.addTaskRecord(1001, 2, 5, true, false));
        t.setPrefWorkMode(3, false);
        QVERIFY(t.doPrintTaskSet(QStringLiteral("/tmp/x.pdf")));
        QCOMPARE(b.printedTo, QStringLiteral("/tmp/x.pdf"));
        QVERIFY(b.printed.contains(QStringLiteral("Select - By Data Retrieval File\n  a.drf\n\n")));
        QVERIFY(b.printed.contains(QStringLiteral("  DRF description: first|second\n")));
        // The stored mode, not the preferred one.
        QVERIFY(b.printed.contains(QStringLiteral("  mode=Modify, level=1, edit checks=enabled\n")));
        // Columns are right-aligned to widths 19, 6 and 5 with two blanks before each. Plate 7
        // stays ahead of 5 because it was added first, and the completed page is listed like the
        // open one.
        QVERIFY(b.printed.endsWith(QStringLiteral("  -------------------  ------  -----\n"
                                                  "                 1001       2      7\n"
                                                  "                 1001       2      5\n"
                                                  "\nEnd of Task Set: 2 records\n")));
    }
};

// The Q_OBJECT class is defined in a .cpp file, so the moc output has to be included below it;
// without that the meta-object code would be missing at link time.
OST_TEST(TaskSetTest)
#include "tst_taskset.moc"
