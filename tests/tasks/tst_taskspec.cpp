/*
 * Fills TaskControls by hand, with no dialog, and follows the values through TaskSpec into a
 * TaskData record and on to the request made from it. Verify reads the raw texts and reports
 * messages, a field to focus and resolved dates in a TaskSpecCheck, while writeTask stores the
 * controls themselves. The record's fields are addressed by position, so several tests fix that
 * layout. Tests that involve "today" set the shared test clock first, and cleanup resets it.
 */
#include "OstTest.h"
#include "TaskFixture.h"

#include "model/VXdateTime.h"
#include "tasks/TaskApply.h"
#include "tasks/TaskData.h"
#include "tasks/TaskSpec.h"

#include <QTest>

// The task definition's criteria: readers, the check with its messages,
// writing a task and change detection; the task picker's row names and
// the request a saved task makes.
class TaskSpecTest : public QObject
{
    Q_OBJECT

    TaskControls named(const QString &name = QStringLiteral("AE review")) const
    {
        // The smallest controls that pass the check: a name and a level, with each criterion left
        // empty. The type is left at its default, which writeTask stores as "d".
        TaskControls c;
        c.name = name;
        c.levelText = QStringLiteral("1 - Entered");
        return c;
    }

private slots:
    // The clock is static, so a date fixed by one test would reach the next. Qt Test runs this
    // after each test and each data row, also when a check failed and the test returned early.
    void cleanup() { VXdateTime::setClockForTests(QDateTime()); }

    void verifyMessages_data()
    {
        QTest::addColumn<QString>("type");
        // Each row must give all seven texts in this order, because verifyMessages reads them by
        // index 0 to 6.
        QTest::addColumn<QStringList>("criteria"); // sites, patients, visits, plates, fields, levels, creation
        QTest::addColumn<QString>("errors");
        QTest::addColumn<QString>("focus");

        // Stands for an untouched criterion and, in the last two columns, for no message and no
        // focus; a null QString compares equal to an empty one.
        const QString n;
        QTest::newRow("all empty") << "data" << QStringList { n, n, n, n, n, n, n } << n << n;
        // A range is written with "~" and includes both ends, so this row covers the lowest and
        // the highest allowed site at once.
        QTest::newRow("sites at the top") << "data" << QStringList { "0~21460", n, n, n, n, n, n } << n << n;
        QTest::newRow("site 21461") << "data" << QStringList { "21461", n, n, n, n, n, n }
                                    << "<br>- site is out of range; valid range is 0~21460"
                                    << "sidVal";
        // Both values are fine by themselves; it is the combination that is refused, and the focus
        // goes to the site, not to the patient.
        QTest::newRow("site with patient") << "data" << QStringList { "1", "1001", n, n, n, n, n }
                                           << "<br>- specify at most one of 'Site' or 'Patient ID'"
                                           << "sidVal";
        QTest::newRow("bad patient") << "data" << QStringList { n, "10x", n, n, n, n, n }
                                     << "<br>- invalid patient specified"
                                     << "pidVal";
        QTest::newRow("page 501") << "data" << QStringList { n, n, n, "501", n, n, n } << n << n;
        QTest::newRow("page 0") << "data" << QStringList { n, n, n, "0", n, n, n }
                                << "<br>- page is out of range; valid range is 1~501"
                                << "pltVal";
        // One number out of range is enough to refuse the list, even though page 1 is allowed.
        QTest::newRow("page 502") << "data" << QStringList { n, n, n, "1,502", n, n, n }
                                  << "<br>- page is out of range; valid range is 1~501"
                                  << "pltVal";
        QTest::newRow("visits at the top") << "data" << QStringList { n, n, "0~65535", n, n, n, n } << n << n;
        QTest::newRow("visit 65536") << "data" << QStringList { n, n, "65536", n, n, n, n }
                                     << "<br>- assessment is out of range; valid range is 0~65535"
                                     << "vstVal";
        QTest::newRow("levels 0 to 7") << "data" << QStringList { n, n, n, n, n, "0~7", n } << n << n;
        QTest::newRow("level 8") << "data" << QStringList { n, n, n, n, n, "8", n }
                                 << "<br>- level is out of range; valid range is 0~7"
                                 << "lvlVal";
        // Without plates of many fields the bound is 10: fields 2 to 8.
        QTest::newRow("fields 2 to 8") << "qcs" << QStringList { n, n, n, n, "2~8", n, n } << n << n;
        QTest::newRow("field 1") << "qcs" << QStringList { n, n, n, n, "1", n, n }
                                 << "<br>- field is out of range; valid range is 2~8"
                                 << "fldVal";
        QTest::newRow("field 9") << "reasons" << QStringList { n, n, n, n, "9", n, n }
                                 << "<br>- field is out of range; valid range is 2~8"
                                 << "fldVal";
        // The same field 1 that is refused for qcs passes here: fields are checked for qcs and
        // reasons, not for data.
        QTest::newRow("data ignores fields") << "data" << QStringList { n, n, n, n, "1", n, n } << n << n;
        QTest::newRow("creation today") << "data" << QStringList { n, n, n, n, n, n, "today" } << n << n;
        // Read as YY/MM/DD this has month 13 and day 45. Among words, "today" is accepted above
        // while "yesterday" in the last row is not.
        QTest::newRow("bad creation") << "data" << QStringList { n, n, n, n, n, n, "26/13/45" }
                                      << "<br>- invalid creation specified"
                                      << "crtVal";
        // Messages come in the order of the checks, not of the columns: page and field are
        // reported before assessment. The check does not stop at the first error, but the focus
        // stays with it, here the site. Patient 1001 is well formed and so adds no message of its
        // own.
        QTest::newRow("every message in one")
            << "qcs" << QStringList { "21461", "1001", "65536", "502", "99", "8", "yesterday" }
            << "<br>- specify at most one of 'Site' or 'Patient ID'"
               "<br>- site is out of range; valid range is 0~21460"
               "<br>- page is out of range; valid range is 1~501"
               "<br>- field is out of range; valid range is 2~8"
               "<br>- assessment is out of range; valid range is 0~65535"
               "<br>- level is out of range; valid range is 0~7"
               "<br>- invalid creation specified"
            << "sidVal";
    }

    void verifyMessages()
    {
        QFETCH(QString, type);
        QFETCH(QStringList, criteria);
        QFETCH(QString, errors);
        QFETCH(QString, focus);
        TaskBench bench;
        TaskControls c = named();
        c.useType = type;
        c.sites = criteria.at(0);
        c.patients = criteria.at(1);
        c.visits = criteria.at(2);
        c.plates = criteria.at(3);
        c.fields = criteria.at(4);
        c.levels = criteria.at(5);
        c.creations = criteria.at(6);
        TaskSpecCheck out;
        // The return value has to agree with the messages: true exactly when there are none. The
        // empty braces pass no expression checker, which is enough here as no row sets an
        // expression.
        QCOMPARE(TaskSpec::verify(bench.study.get(), c, QString(), {}, out), errors.isEmpty());
        QCOMPARE(out.errors, errors);
        QCOMPARE(out.focus, focus);
    }

    void todayIsCheckedAsTodayButSavedAsTheWord()
    {
        VXdateTime::setClockForTests(QDateTime(QDate(2026, 12, 17), QTime(9, 0)));
        TaskBench bench;
        TaskControls c = named();
        c.creations = QStringLiteral("today");
        TaskSpecCheck out;
        QVERIFY(TaskSpec::verify(bench.study.get(), c, QString(), {}, out));
        // The check resolves the word against the fixed clock, so the result holds a real date.
        QCOMPARE(out.creations, QStringLiteral("26/12/17"));
        QString day;
        // The expected value is built with isValidRange too, so the test does not depend on how a
        // day is written in creationDates.
        QVERIFY(VXdateTime().isValidRange(QStringLiteral("26/12/17"), day, QStringLiteral("YY/MM/DD")));
        QCOMPARE(out.creationDates, day);
        TaskData task;
        // writeTask takes the controls, not the check's output. That keeps "today" as a word in
        // the record, so a saved task follows the current date instead of the day it was saved.
        TaskSpec::writeTask(task, c);
        QCOMPARE(task.getCreations(), QStringLiteral("today"));
    }

    void anExpressionNeedsOnePlate()
    {
        TaskBench bench;
        TaskControls c = named();
        c.plates = QStringLiteral("1,2");
        c.expression = QStringLiteral("$(AGE) > 3");
        c.expressionEnabled = true;
        // The leftover plate must not rescue the expression: what counts is the page text, and
        // "1,2" names two plates.
        c.exprPlate = 1; // as left by an earlier page criterion
        TaskSpecCheck out;
        QVERIFY(!TaskSpec::verify(bench.study.get(), c, QString(), {}, out));
        QCOMPARE(out.errors, QStringLiteral("<br>- invalid expression for plate 1,2"));
        c.plates = QStringLiteral("2");
        QString seen;
        // Records what it is called with and then refuses, so the test sees both the arguments and
        // what happens to the error text.
        auto check = [&seen](int plate, const QString &e, QString &error) {
            seen = QString::number(plate) + QLatin1Char(':') + e;
            error = QStringLiteral("Field not found: '$(AGE)'");
            return false;
        };
        QVERIFY(!TaskSpec::verify(bench.study.get(), c, QString(), check, out));
        // The plate passed on is 2, from the page text, although exprPlate is still 1.
        QCOMPARE(seen, QStringLiteral("2:$(AGE) > 3"));
        // The same result object was used for the failed check above, yet it holds just the new
        // message: verify starts its errors afresh on each call.
        QCOMPARE(out.errors, QStringLiteral("<br>- Expression: Field not found: '$(AGE)'"));
        // Blanks around the number are ignored. 0 is the answer when there is no usable single
        // plate: for a range, for a null study, and for 4 although that is one number.
        QCOMPARE(TaskSpec::singlePlate(bench.study.get(), QStringLiteral(" 3 ")), 3);
        QCOMPARE(TaskSpec::singlePlate(bench.study.get(), QStringLiteral("4")), 0);
        QCOMPARE(TaskSpec::singlePlate(bench.study.get(), QStringLiteral("1~2")), 0);
        QCOMPARE(TaskSpec::singlePlate(nullptr, QStringLiteral("1")), 0);
    }

    void readersNormalise_data()
    {
        QTest::addColumn<QString>("reader");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("expected");
        QTest::newRow("pattern both ends") << "pattern"
                                           << "data"
                                           << "abc"
                                           << "*abc*";
        // The leading blank goes and the star already there is not doubled; just the missing one
        // at the end is added.
        QTest::newRow("pattern leading star") << "pattern"
                                              << "data"
                                              << " *abc"
                                              << "*abc*";
        // A lone star would match any text, so it is reduced to no pattern instead of growing to
        // "***".
        QTest::newRow("pattern star alone") << "pattern"
                                            << "data"
                                            << "*"
                                            << "";
        QTest::newRow("pattern empty") << "pattern"
                                       << "data"
                                       << ""
                                       << "";
        // For the status rows each digit of the input ticks one box: 0 lost, 1 final, 2
        // incomplete, 3 pending. With all four ticked the list shrinks to "*".
        QTest::newRow("data all statuses") << "status"
                                           << "data"
                                           << "0123"
                                           << "*";
        QTest::newRow("data final and lost") << "status"
                                             << "data"
                                             << "01"
                                             << "0,1";
        // No box ticked gives an empty list, which is distinct from the "*" for all of them.
        QTest::newRow("data none") << "status"
                                   << "data"
                                   << ""
                                   << "";
        // For reasons the lost box does not count, so 1, 2 and 3 are already all, and in the next
        // row "03" leaves just 3.
        QTest::newRow("reasons all") << "status"
                                     << "reasons"
                                     << "123"
                                     << "*";
        QTest::newRow("reasons lost ignored") << "status"
                                              << "reasons"
                                              << "03"
                                              << "3";
        QTest::newRow("site blanks") << "site"
                                     << "data"
                                     << "  1,   2 "
                                     << "1, 2";
        // An empty site text reads as "*", whereas an empty pattern above stays empty.
        QTest::newRow("site empty") << "site"
                                    << "data"
                                    << ""
                                    << "*";
    }

    void readersNormalise()
    {
        QFETCH(QString, reader);
        QFETCH(QString, type);
        QFETCH(QString, input);
        QFETCH(QString, expected);
        TaskControls c = named();
        c.useType = type;
        QString result;
        if (reader == QLatin1String("pattern")) {
            c.pattern = input;
            result = TaskSpec::pattern(c);
        } else if (reader == QLatin1String("status")) {
            c.lostChk = input.contains(QLatin1Char('0'));
            c.finalChk = input.contains(QLatin1Char('1'));
            c.incompChk = input.contains(QLatin1Char('2'));
            c.pendingChk = input.contains(QLatin1Char('3'));
            result = TaskSpec::statusList(c);
        } else {
            c.sites = input;
            result = TaskSpec::siteList(c);
        }
        QCOMPARE(result, expected);
    }

    void writesTheTaskAndKnowsItsChanges()
    {
        TaskControls c = named();
        // The text is longer than the limit and has its line break inside the part that is kept.
        // The cut to 8000 comes before the break is escaped; the other way round the stored size
        // would be 8000, not 8001.
        c.instructions = QString(9000, QLatin1Char('x'));
        c.instructions.replace(10, 1, QStringLiteral("\n"));
        c.modeIndex = 3;
        c.levelText = QStringLiteral("2 - Reviewed");
        c.doEc = false;
        c.pattern = QStringLiteral("abc");
        TaskData task;
        TaskSpec::writeTask(task, c);
        QCOMPARE(task.fields.at(2).size(), 8001); // 8000 characters, the break written as two
        QCOMPARE(task.fields.at(2).mid(10, 2), QStringLiteral("\\n"));
        QCOMPARE(task.fields.at(9), QStringLiteral("3"));
        // Just the number at the start of "2 - Reviewed" is stored, not the label.
        QCOMPARE(task.fields.at(10), QStringLiteral("2"));
        QCOMPARE(task.fields.at(11), QStringLiteral("0"));
        QCOMPARE(task.fields.at(12), QStringLiteral("d"));
        // Criteria nobody filled in are stored as empty text, not as the "*" that siteList gives
        // for them.
        for (int i = 13; i <= 19; ++i)
            QVERIFY2(task.fields.at(i).isEmpty(), qPrintable(QString::number(i)));
        QCOMPARE(task.fields.at(22), QStringLiteral("*abc*"));
        // A reload shows the same controls: no change.
        const TaskData reloaded(task.getRecordString());
        QVERIFY(!TaskSpec::isChanged(&reloaded, c, true, QStringLiteral("New Task")));
        TaskControls d = c;
        d.sites = QStringLiteral("*"); // a typed "*" differs from the stored empty text
        QVERIFY(TaskSpec::isChanged(&reloaded, d, true, QStringLiteral("New Task")));
        // With false as the third argument the changed site is not reported, though the same
        // controls counted as changed with true.
        QVERIFY(!TaskSpec::isChanged(&reloaded, d, false, QStringLiteral("New Task")));
        d = c;
        d.resolvers = QStringLiteral("monitor"); // not shown for a data task
        QVERIFY(!TaskSpec::isChanged(&reloaded, d, true, QStringLiteral("New Task")));
        // With no task to compare to, the name decides: controls still called "New Task" count as
        // untouched, and another name makes them changed.
        QVERIFY(!TaskSpec::isChanged(nullptr, named(QStringLiteral("New Task")), true, QStringLiteral("New Task")));
        QVERIFY(TaskSpec::isChanged(nullptr, named(), true, QStringLiteral("New Task")));
        TaskControls p = named();
        // The program type is the exception: its name differs from "New Task" as well, yet no
        // change is reported.
        p.useType = QStringLiteral("program");
        QVERIFY(!TaskSpec::isChanged(nullptr, p, true, QStringLiteral("New Task")));
    }

    void rowsFindTheirTaskByTheWholeName()
    {
        TaskList list;
        // "AE" is also the start of "AE-2", so a lookup by prefix could return the wrong task for
        // the second row. "Plain" has no description, so its row has no " - " part.
        for (const char *line : { "AE|Adverse events|", "AE-2|Second look|", "Plain||" })
            list.addTaskData(new TaskData(QString::fromLatin1(line)));
        QCOMPARE(taskNameOfRow(&list, QStringLiteral("AE-2 - Second look")), QStringLiteral("AE-2"));
        QCOMPARE(taskNameOfRow(&list, QStringLiteral("AE - Adverse events")), QStringLiteral("AE"));
        QCOMPARE(taskNameOfRow(&list, QStringLiteral("Plain")), QStringLiteral("Plain"));
        QVERIFY(!taskOfRow(&list, QStringLiteral("Gone - x")));
        // No task has this name; the row's own text comes back, so the entry for a new task needs
        // no special case in the caller.
        QCOMPARE(taskNameOfRow(&list, QStringLiteral("New Task")), QStringLiteral("New Task"));
    }

    void theRequestOfADataTask()
    {
        VXdateTime::setClockForTests(QDateTime(QDate(2026, 12, 17), QTime(9, 0)));
        TaskBench bench;
        TaskData empty(QStringLiteral("All pages||||||||2|1|1|d|"));
        TaskRequest r = taskRequestOf(bench.study.get(), empty);
        QCOMPARE(r.spec, QStringLiteral("  by data records: all data records\n"));
        QCOMPARE(r.texts.size(), 24);
        // Unset criteria are sent as "*", except the text at index 4, which stays empty.
        QCOMPARE(r.texts.mid(0, 6), (QStringList { "*", "*", "*", "*", "", "*" }));
        // Index 21 holds the record type, the same slot from which EdcTask::taskByFieldsBody reads
        // it; the task's name follows at 22.
        QCOMPARE(r.texts.at(21), QStringLiteral("data"));
        QCOMPARE(r.texts.at(22), QStringLiteral("All pages"));

        // Counting from 0, field 17 holds "5" as the data fields, 20 the creation and 21 the
        // modification range.
        TaskData task(QStringLiteral("Recent|||||||||2|1|1|d|1|||1|5|||today|today~today|"));
        r = taskRequestOf(bench.study.get(), task);
        QString day;
        QVERIFY(VXdateTime().isValidRange(QStringLiteral("26/12/17"), day, QStringLiteral("YY/MM/DD")));
        QCOMPARE(r.texts.at(6), QString()); // a data task sends no fields
        QCOMPARE(r.texts.at(7), day);
        // Each end of "today~today" is resolved separately, so the range keeps its form with two
        // real days in it.
        QCOMPARE(r.texts.at(8), day + QLatin1Char('~') + day);
        // The readable summary shows the date as YY/MM/DD, while the texts above carry it in the
        // form isValidRange produces.
        QVERIFY(r.spec.contains(QStringLiteral("   creation=26/12/17\n")));
        QVERIFY(r.spec.contains(QStringLiteral("   status=final(1)\n")));
    }
};

OST_TEST(TaskSpecTest)
#include "tst_taskspec.moc"
