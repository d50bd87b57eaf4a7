/*
 * Drives EdcTask over real requests to a vxserver process and checks the resulting set of pages
 * together with the boxes the user would have seen. A search, file or program fills a pending set,
 * the scripted windows answer its question, and setMergeAccepted() then keeps the set or brings
 * back the earlier one; keysOf() shows which pages are in it. The server runs for the whole class
 * while each test gets a new signed-in session, so locks and faults left on the server would reach
 * later tests. Some tests open further sessions to compare users or to compete for a lock.
 */
#include "OstTest.h"
#include "TaskFixture.h"
#include "VxServerProcess.h"

#include "lists/ListData.h"
#include "lists/ListDataMap.h"
#include "tasks/TaskData.h"

#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

namespace {

// One signed-in session on the demo study with its task set.
struct Session : TaskSession
{
    // A selection by data fields with only these criteria.
    bool byFields(const QString &pids, const QString &visits, const QString &plates, const QString &task = QString(),
        const QString &type = QStringLiteral("data"), const QString &expression = QString())
    {
        // A null string stands for each criterion not in use. The arguments go by position, so a
        // new criterion has to take its exact place among them.
        const QString n;
        return this->task->requestTaskByIDs(
            n, pids, visits, plates, n, n, n, n, n, n, n, n, n, n, n, n, n, n, n, n, n, type, task, expression);
    }
};

} // namespace

// The task set against vxserver and the demo study: saved lists, builds by
// fields, file and program, locks and the listing.
class TaskServerTest : public QObject
{
    Q_OBJECT
    ost::VxServerProcess server;
    // Made anew by init() and dropped by cleanup(), so the task set, the boxes shown and the
    // scripted answers never carry over between tests.
    std::unique_ptr<Session> s;

private slots:
    void initTestCase() { OST_START_TRUSTED_SERVER(server); }

    void init()
    {
        s = std::make_unique<Session>();
        QVERIFY(s->open(server.port(), QStringLiteral("monitor"), QStringLiteral("Monitor254!")));
    }

    void cleanup()
    {
        // QtTest also runs this after a failed test. A fault lives in the shared server, so
        // without the clearing it would answer the next test's requests.
        s.reset();
        server.clearFaults();
    }

    void loadsTheSavedLists()
    {
        QVERIFY(s->task->requestTaskData());
        TaskList *tasks = s->task->getTaskData();
        QCOMPARE(tasks->count(), 7);
        const TaskData *t = tasks->getTaskData(QStringLiteral("Screening review"));
        QVERIFY(t);
        // The saved line holds the break in encoded form; a real line break here shows that
        // instructions() decoded it.
        QVERIFY(t->instructions().contains(QLatin1Char('\n')));
        QCOMPARE(tasks->getTaskData(QStringLiteral("Heavy at baseline"))->fields.at(32), QStringLiteral("8 > 70"));
        QVERIFY(s->task->requestViewData());
        // Loading both lists raises no box, so a message here would mean that a request failed or
        // complained.
        QVERIFY(s->shown.isEmpty());
    }

    void twoFieldBuildsThenRejectRestoreTheEarlierSet()
    {
        EdcTask &t = *s->task;
        QVERIFY(s->byFields(QStringLiteral("1002"), QString(), QStringLiteral("1")));
        QVERIFY(t.buildOk);
        // Accepting makes 1002/0/1 the set that a later reject returns to.
        t.setMergeAccepted(true);
        const QStringList before = keysOf(t);
        QCOMPARE(before, QStringList { "1002/0/1" });
        QVERIFY(s->byFields(QStringLiteral("1001"), QString(), QStringLiteral("1")));
        QVERIFY(s->byFields(QStringLiteral("2001"), QString(), QStringLiteral("1")));
        // The one previous record is 1001/0/1 from the build just before, not the accepted
        // 1002/0/1, which that build had already replaced. The script is empty, so the question is
        // answered yes and both pending pages are kept.
        QVERIFY(s->shown.last().contains(QStringLiteral("Merge with 1 previous selected records?")));
        QCOMPARE(keysOf(t), (QStringList { "1001/0/1", "2001/0/1" }));
        // One reject undoes both pending builds and goes back to the last accepted set, not just
        // to the one before the merge.
        t.setMergeAccepted(false);
        QCOMPARE(keysOf(t), before);
        // A declined confirmation leaves the set.
        s->answers = { false };
        // The return value tells whether the request went through and buildOk whether a set was
        // built, so a declined question gives true and false.
        QVERIFY(s->byFields(QStringLiteral("3001"), QString(), QStringLiteral("1")));
        QVERIFY(!t.buildOk);
        t.setMergeAccepted(false);
        QCOMPARE(keysOf(t), before);
    }

    void nothingFoundIsNoRecords()
    {
        EdcTask &t = *s->task;
        // Set by hand so that the false below proves that the search itself cleared it.
        t.buildOk = true;
        QVERIFY(s->byFields(QStringLiteral("9999"), QString(), QString()));
        QVERIFY(!t.buildOk);
        QCOMPARE(s->shown.last(),
            QStringLiteral("message: Ostrella - Select by Data Fields | No records match the search criteria."));
        // A server refusal reaches the user and builds nothing.
        QVERIFY(server.faultStatus(QStringLiteral("taskbyfields"), 500, QStringLiteral("Search failed")));
        // Unlike an empty result, which returns true with buildOk false, a refusal by the server
        // makes the request itself return false.
        QVERIFY(!s->byFields(QStringLiteral("1001"), QString(), QString()));
        QCOMPARE(s->shown.last(), QStringLiteral("message: Ostrella - Error | Search failed"));
    }

    // A query search of the vital signs page (Page 2, pattern WQSECRET)
    // whose reply has rows of every shape: the count offered and the pages
    // of the set are those of the rows the reader may see. For the
    // reviewer, without the right to blinded fields, a row that names the
    // masked weight (6) or the hidden pressure (7), names no field of the
    // plate, or does not fit a query row (keys, field, problem, status) is
    // none; the monitor's count takes every row that names a page.
    void aSearchCountsOnlyTheRowsTheReaderMaySee_data()
    {
        // A fitting row has six bars: "1002|1|2|6|3|1|" is patient 1002, visit 1, plate 2, field
        // 6, problem 3, status 1. The expected value is the reviewer's; the monitor's is worked
        // out from the row in the test.
        QTest::addColumn<QByteArray>("row");
        QTest::addColumn<bool>("reviewerCounts");
        QTest::newRow("the visit date") << QByteArray("1002|1|2|5|3|1|") << true;
        QTest::newRow("the masked weight") << QByteArray("1002|1|2|6|3|1|") << false;
        QTest::newRow("the hidden pressure") << QByteArray("1002|1|2|7|3|1|") << false;
        QTest::newRow("fields added after the plate") << QByteArray("1002|1|2|1|1|6|3|1|") << false;
        QTest::newRow("field number missing") << QByteArray("1002|1|2|3|1|") << false;
        QTest::newRow("one field long") << QByteArray("1002|") << false;
        QTest::newRow("names no field of the plate") << QByteArray("1002|1|2|40|3|1|") << false;
        QTest::newRow("the pain score") << QByteArray("1002|1|2|8|3|1|") << true;
    }

    void aSearchCountsOnlyTheRowsTheReaderMaySee()
    {
        QFETCH(QByteArray, row);
        QFETCH(bool, reviewerCounts);
        // A row the reader may see always stands beside it.
        const QByteArray seen = "1001|1|2|5|3|1|\n";
        // Set once and used for both readers below, so any difference between their counts comes
        // from their rights and not from the reply.
        QVERIFY(server.faultAnswer(QStringLiteral("taskbyfields"), seen + row + '\n'));
        // Three bars close patient, visit and plate. "1002|" has one, so it does not count even
        // for the monitor, while "1002|1|2|3|1|" does although its field number is missing.
        const bool namesPage = row.count('|') >= 3;
        for (const bool monitor : { false, true }) {
            Session who;
            QVERIFY(monitor ? who.open(server.port(), QStringLiteral("monitor"), QStringLiteral("Monitor254!"))
                            : who.open(server.port(), QStringLiteral("reviewer"), QStringLiteral("Review254!")));
            const QString n;
            // The pattern has to stand in tenth place, which byFields() always leaves null, so the
            // full call is written out here.
            QVERIFY(who.task->requestTaskByIDs(n, n, n, QStringLiteral("2"), n, n, n, n, n, QStringLiteral("WQSECRET"),
                n, n, n, n, n, n, n, n, n, n, n, QStringLiteral("qcs"), n, n));
            // One for the visible row, plus one if the tested row counts for this reader. With the
            // masked weight the reviewer is offered 1 record and the monitor 2.
            const int count = 1 + ((monitor ? namesPage : reviewerCounts) ? 1 : 0);
            const QString text = QStringLiteral("<b>%1</b> records match the search criteria.").arg(count);
            // The check for an empty log comes first because last() must not be called on an empty
            // list.
            QVERIFY2(!who.shown.isEmpty() && who.shown.last().contains(text),
                qPrintable((monitor ? "monitor: " : "reviewer: ") + who.shown.join(QLatin1Char('\n'))));
            QCOMPARE(who.task->recordCount, count);
        }
    }

    void anExpressionPicksAmongThePlatesRecords()
    {
        EdcTask &t = *s->task;
        const QString plate = QStringLiteral("2");
        QVERIFY(s->byFields(QString(), QString(), plate, QString(), QStringLiteral("data"), "$(9:WEIGHT) > 70"));
        QVERIFY(t.buildOk);
        QVERIFY(s->shown.last().startsWith(QStringLiteral("ask: Ostrella - Select by Data Fields | <b>1</b>")));
        // Accepted so that the two unsuccessful searches below have a set they must leave alone.
        t.setMergeAccepted(true);
        QCOMPARE(keysOf(t), QStringList { "1001/1/2" });
        // The plate's list of the set's map was read, and is emptied again.
        const ListData *list = t.getDataMap()->getListData(2);
        // The pointer is kept to show later that the next search reuses this same list object. The
        // rows are gone once the expression has been evaluated, so the list cannot be used to read
        // the page's data afterwards.
        QVERIFY(list);
        QCOMPARE(list->numRows(), 0);

        // No weight is above 80, so this is an empty result: the request succeeds and nothing is
        // built. The unknown name further down makes the request itself fail and puts the reason
        // in a box.
        QVERIFY(s->byFields(QString(), QString(), plate, QString(), QStringLiteral("data"), "$(9:WEIGHT) > 80"));
        QVERIFY(!t.buildOk);
        QCOMPARE(t.getDataMap()->getListData(2), list);
        QVERIFY(!s->byFields(QString(), QString(), plate, QString(), QStringLiteral("data"), "$(NOSUCH) > 1"));
        QVERIFY2(s->shown.last().contains(QStringLiteral("Error in expression: ")), qPrintable(s->shown.last()));
        QCOMPARE(keysOf(t), QStringList { "1001/1/2" });
    }

    void savedTaskShowsItsInstructionsAndPrints()
    {
        EdcTask &t = *s->task;
        QVERIFY(t.requestTaskData());
        t.setSelectMode(EDC_SELECT_TASK);
        QVERIFY(s->byFields(QString(), QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("Screening review")));
        QVERIFY(t.buildOk);
        // A build for a saved task asks through taskMessage(), which carries the task's
        // description and instructions, where the other builds ask through ask().
        QVERIFY(s->shown.last().startsWith(
            QStringLiteral("task: <b>Screening review</b> - Screening pages to review | Check the initials")));
        QVERIFY(s->shown.last().endsWith(QStringLiteral("<b>4</b> records match the search criteria.")));
        QVERIFY(t.hasInstructions);
        QCOMPARE(t.getTitleInfo(), QStringLiteral(" - Task: Screening review"));
        QCOMPARE(t.taskCount(), 4);
        QVERIFY(t.printTaskSet());
        // Only the first line of the instructions is indented; the lines after it start at the
        // margin.
        QVERIFY(s->printed.contains(QStringLiteral(
            "Select - By Task:\n  Screening review - Screening pages to review\n\nInstructions:\n"
            "  Check the initials against the screening log.\nSave each page final when it is done.\n\n")));
        QVERIFY(s->printed.startsWith(QStringLiteral("Ostrella Task Set for study: ")));
        QVERIFY(s->printed.contains(QStringLiteral("\nEnd of Task Set: 4 records\n")));
    }

    void buildsFromALocalRetrievalFile()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("check.drf"));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // Two rows can be used: the first carries a text in its fifth part, the second has blanks
        // around its keys and stops after the plate. Plate 77 is not in the study and "x" is no
        // patient number, so those rows are dropped.
        f.write("#monitor 26/11/02|Check\n#Id|Visit|Plate|Image|Optional Text\n1001|1|2||Check the weight\n"
                "1001 | 0 | 1 \n1001|1|77||no such plate\nx|1|2\n");
        // Closing writes out QFile's buffer; before that the task set could read an incomplete
        // file.
        f.close();
        EdcTask &t = *s->task;
        t.setSelectMode(EDC_SELECT_DRF);
        QVERIFY(t.requestTaskByDrf(path));
        // The set is in visit order, not file order: visit 0 comes first although its row is
        // second in the file.
        QCOMPARE(keysOf(t), (QStringList { "1001/0/1", "1001/1/2" }));
        QCOMPARE(t.getTaskMesg(1, 1001, 1, 2), QStringLiteral("Check the weight"));
        QCOMPARE(t.getTitleInfo(), QStringLiteral(" - Task By DRF: check.drf"));
        QVERIFY(s->shown.last().startsWith(QStringLiteral("ask: Ostrella - Select by Data Retrieval File | <b>2</b>")));
        // Rows of a file are refused silently; the report is for programs.
        QVERIFY(!s->shown.join(QLatin1Char('\n')).contains(QStringLiteral("report:")));
        // A file that cannot be opened makes the request fail but leaves the two pages already in
        // the set.
        QVERIFY(!t.requestTaskByDrf(dir.filePath(QStringLiteral("missing.drf"))));
        QVERIFY(s->shown.last().contains(QStringLiteral("Unable to open")));
        QCOMPARE(keysOf(t).size(), 2);
    }

    void buildsFromAServerFileAndListsThem()
    {
        EdcTask &t = *s->task;
        QVERIFY(t.requestServerDrfList());
        const DrfInfo *d = t.getServerDrfList()->find(QStringLiteral("baseline.drf"));
        QVERIFY(d);
        QCOMPARE(d->description, QStringLiteral("Baseline vitals of site 1"));
        // Tells a file on the server from one on the user's own disk.
        QVERIFY(!d->local);
        QVERIFY(t.requestServerDrf(QStringLiteral("baseline.drf")));
        QCOMPARE(keysOf(t), QStringList { "1001/1/2" });
    }

    void programRunReportsItsRejectedRows()
    {
        EdcTask &t = *s->task;
        t.setSelectMode(EDC_SELECT_FIELDS);
        QVERIFY(t.requestTaskByProg(QStringLiteral("visit_review"), QString()));
        // The report comes before the question, so it is box 0 and the question box 1. value()
        // gives an empty string if a box is missing, which fails the check instead of reading past
        // the list.
        const QString report = s->shown.value(0);
        QVERIFY(report.startsWith(QStringLiteral("report: In program: <b>visit_review</b><br><b>2 records</b>")));
        QVERIFY(report.contains(QStringLiteral("#&nbsp;Visit&nbsp;review|")));
        // Line numbers count the program's own output, header included. A row with readable keys
        // but an unknown plate is given a reason; one whose keys cannot be read is quoted without.
        QVERIFY(report.contains(QStringLiteral("line 4 (bad plate #): 1001|1|77||Pain&nbsp;score")));
        QVERIFY(report.contains(QStringLiteral("line 5: abc|1|2")));
        QVERIFY(s->shown.value(1).startsWith(QStringLiteral("ask: Ostrella - Select by Data Fields | <b>2</b>")));
        QVERIFY(t.buildOk);
        t.setMergeAccepted(true);
        QCOMPARE(keysOf(t), (QStringList { "1001/0/1", "1001/1/2" }));
        QCOMPARE(t.getTaskMesg(1, 1001, 0, 1), QStringLiteral("Initials to confirm"));
    }

    // A program's set is read as the rows of data it asked for, whatever
    // search went before: the reviewer, kept from the vital signs' blinded
    // fields, gets every page the program names that the server holds, as
    // the monitor does, on a fresh task set and after a search of another
    // kind.
    void aProgramsSetIsReadAsItsOwnKindOfRows_data()
    {
        QTest::addColumn<QString>("before");
        QTest::newRow("fresh") << QString();
        QTest::newRow("after a query search") << QStringLiteral("qcs");
        QTest::newRow("after a reason search") << QStringLiteral("reasons");
        QTest::newRow("after a data search") << QStringLiteral("data");
    }

    void aProgramsSetIsReadAsItsOwnKindOfRows()
    {
        // The expected pages are taken from the server's store and not from another task set, so
        // both readers are measured against the same independent list.
        QFETCH(QString, before);
        QStringList held;
        for (const char *keys : { "1001/0/1", "1001/1/2" }) {
            const QStringList k = QString::fromLatin1(keys).split(QLatin1Char('/'));
            // The keys are written as patient/visit/plate but the query names the plate before the
            // visit, hence k[2] before k[1].
            const QByteArray query = QStringLiteral("id=%1&plate=%2&visit=%3").arg(k[0], k[2], k[1]).toUtf8();
            if (server.storedPage(query).startsWith("d|"))
                held << QString::fromLatin1(keys);
        }
        // Without this an empty `held` could agree with an empty set.
        QCOMPARE(held.size(), 2);
        for (const bool monitor : { false, true }) {
            Session who;
            QVERIFY(monitor ? who.open(server.port(), QStringLiteral("monitor"), QStringLiteral("Monitor254!"))
                            : who.open(server.port(), QStringLiteral("reviewer"), QStringLiteral("Review254!")));
            EdcTask &t = *who.task;
            if (!before.isEmpty()) {
                // A search that finds nothing still leaves its kind behind.
                QVERIFY(who.byFields(QStringLiteral("9999"), QString(), QStringLiteral("2"), QString(), before));
                QVERIFY(!t.buildOk);
            }
            // Drops the boxes of the earlier search, so that index 1 below is the question of the
            // program run, after its report.
            who.shown.clear();
            t.setSelectMode(EDC_SELECT_FIELDS);
            QVERIFY(t.requestTaskByProg(QStringLiteral("visit_review"), QString()));
            const QString reader = monitor ? QStringLiteral("monitor: ") : QStringLiteral("reviewer: ");
            QVERIFY2(t.buildOk, qPrintable(reader + who.shown.join(QLatin1Char('\n'))));
            QVERIFY2(who.shown.value(1).contains(QStringLiteral("<b>2</b> records match")),
                qPrintable(reader + who.shown.join(QLatin1Char('\n'))));
            t.setMergeAccepted(true);
            QCOMPARE(keysOf(t), held);
        }
    }

    void lockHeldByAnotherSessionGoesToTheOwnerText()
    {
        Session other;
        QVERIFY(other.open(server.port(), QStringLiteral("siteuser"), QStringLiteral("Site254go")));
        QVERIFY(other.task->requestLockTasks());
        // A lock held by someone else is a plain false with the owner named in listLockOwner; no
        // box is raised, so the caller decides how to tell the user.
        QVERIFY(!s->task->requestLockTasks());
        QVERIFY(s->task->listLockOwner.contains(QStringLiteral("tasks already locked by siteuser")));
        QVERIFY(s->shown.isEmpty());
        QVERIFY(other.task->requestUnlockTasks());
        // Once the other session has let go, the same request succeeds and also clears the owner
        // text left by the refusal.
        QVERIFY(s->task->requestLockTasks());
        QVERIFY(s->task->listLockOwner.isEmpty());
        QVERIFY(s->task->requestUnlockTasks());
    }

    void savedListIsNotOverwrittenByALateReply()
    {
        EdcTask &t = *s->task;
        QVERIFY(t.requestTaskData());
        QVERIFY(t.requestLockTasks());
        QVERIFY(t.requestSaveTasks());
        auto *extra = new TaskData(QStringLiteral("Extra|not saved"));
        // The list now has eight tasks while the server still holds the seven just saved.
        QVERIFY(t.getTaskData()->addTaskData(extra));
        // This load is not waited for. The wait below runs the event loop long enough for a reply
        // to arrive, and the count of 8 shows that it did not replace the edited list.
        s->db->loadStudyTasks(&t);
        QTest::qWait(500);
        QCOMPARE(t.getTaskData()->count(), 8);
        // An explicit request does replace the list, so the unsaved task is gone and the count is
        // back to 7.
        QVERIFY(t.requestTaskData());
        QCOMPARE(t.getTaskData()->count(), 7);
        QVERIFY(t.requestUnlockTasks());
        // An empty list goes as its header line alone.
        QCOMPARE(t.savedListText(" tasks)\n", QStringList()).right(11), QByteArray(" (0 tasks)\n"));
    }

    void onePatientListingAndUpload()
    {
        EdcTask &t = *s->task;
        QVERIFY(s->byFields(QStringLiteral("1002"), QString(), QString()));
        t.setMergeAccepted(true);
        // The heading of the listing follows the mode at the time of printing, so the mode can be
        // set after the build.
        t.setSelectMode(EDC_SELECT_FIELDS);
        QVERIFY(t.printTaskSet());
        QVERIFY(s->printed.contains(QStringLiteral("Select - By Data Fields\n\nInstructions:\n  none\n\n")));
        QVERIFY(s->printed.endsWith(QStringLiteral("                 1002       0      1\n"
                                                   "\nEnd of Task Set: 1 records\n")));
        // An empty document is refused.
        QVERIFY(!t.requestSubmitPDF(QByteArray(), QString()));
    }
};

OST_TEST(TaskServerTest)
#include "tst_taskserver.moc"
