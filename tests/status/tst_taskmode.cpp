/*
 * Runs the two task-mode dialogs against a bench study and task set, with the modal seam giving
 * the answers a user would. The order matters: study, task and preferences are set up first,
 * setStudy hands them over, setSelected names what was picked, and running the dialog settles its
 * mode, level and question. The checks then read the dialog's own choices and, where Yes was
 * answered, what reached the task set.
 */
#include "OstTest.h"
#include "StatusBench.h"

#include "status/select/ListSelect.h"
#include "status/select/StatusSelect.h"
#include "widgets/ModalSeam.h"
#include "widgets/VXcomboBox.h"

#include <QTest>

// The task-mode dialogs: what they offer the user, how they preset from the
// task set and what Yes writes.
class TaskModeTest : public QObject
{
    Q_OBJECT

    static QStringList items(const QComboBox *box)
    {
        QStringList out;
        for (int i = 0; i < box->count(); ++i)
            out << box->itemText(i);
        return out;
    }
    static int run(StatusSelect &d, int answer)
    {
        // The answer is queued under the dialog's name before exec(), which then returns it
        // without waiting for a user. Reversed, exec() would have no answer to take.
        ModalSeam::setNextAnswer(QStringLiteral("StatusSelect"), answer);
        return d.exec();
    }

private slots:
    // Qt Test calls this before each test function and each data row, so no queued answer or
    // recorded text reaches the next one.
    void init() { ModalSeam::clear(); }

    void noSignOffLevelGivesViewAlone()
    {
        TaskBench b(false);
        StatusSelect d;
        d.setStudy(b.study.get(), b.task.get());
        QCOMPARE(items(d.modeBox), QStringList { "View" });
        QCOMPARE(d.levelBox->count(), 0);
        QVERIFY(!d.levelBox->isEnabled());
        QVERIFY(!d.ecChk->isChecked());
        // With an empty level box the sign-off level still reads 1, so a caller cannot tell from
        // it that no level was offered.
        QCOMPARE(d.signOffLevel(), 1);
        b.study->viewModeEc = true;
        // The edit-check box follows the study's setting when the study is handed over, so a
        // change made afterwards needs a new call to show here.
        d.setStudy(b.study.get(), b.task.get());
        QVERIFY(d.ecChk->isChecked());
        // The preferred mode (Modify) cannot widen it.
        b.study->viewModeEc = false;
        d.setSelected(QStringLiteral("data"), QString(), QString());
        QCOMPARE(run(d, 0), 0);
        QCOMPARE(d.getWorkMode(), 0);
        QVERIFY(!d.levelBox->isEnabled());
        QVERIFY(!d.ecChk->isChecked());
    }

    void levelsFromTheUserAndTheStudy()
    {
        TaskBench b;
        b.study->levelLabels.insert(3, QStringLiteral("Clean"));
        StatusSelect d;
        d.setStudy(b.study.get(), b.task.get());
        QCOMPARE(items(d.modeBox), (QStringList { "View", "Edit", "Modify", "Validate", "DDE" }));
        // The work mode is the position in the list above: 0 is View, 2 Modify, 3 Validate.
        QCOMPARE(d.getWorkMode(), 2);
        QCOMPARE(d.levelBox->itemText(2), QStringLiteral("3 - Clean"));
        // Levels start at 1 here, so index 2 is level 3. The level must come out as the number
        // even where the entry carries a label, as "3 - Clean" does.
        d.levelBox->setCurrentIndex(2);
        QCOMPARE(d.signOffLevel(), 3);
        d.levelBox->setCurrentIndex(1);
        QCOMPARE(d.signOffLevel(), 2);
        // Level 0 alone is listed for a new study but not offered when asked.
        TaskBench zero(false);
        zero.study->levelLabels.clear();
        setSignOffLevels(zero.study.get(), QStringLiteral("0"));
        d.setStudy(zero.study.get(), zero.task.get());
        QCOMPARE(items(d.levelBox), QStringList { "0" });
        d.setSelected(QStringLiteral("data"), QString(), QString());
        run(d, 0);
        QCOMPARE(d.levelBox->count(), 0);
    }

    void preferredLevelOutsideIsClamped_data()
    {
        QTest::addColumn<QString>("levels");
        QTest::addColumn<int>("preferred");
        QTest::addColumn<QStringList>("offered");
        QTest::addColumn<int>("selected");
        // The highest offered level not above the preferred one is selected, or the lowest offered
        // when all lie above it. So 4 against "2,5" gives 2, although 5 is nearer, and 1 against
        // "3-4" gives 3.
        QTest::newRow("above") << "1-2" << 4 << QStringList { "1", "2" } << 2;
        QTest::newRow("between") << "2,5" << 4 << QStringList { "2", "5" } << 2;
        QTest::newRow("below") << "3-4" << 1 << QStringList { "3", "4" } << 3;
        QTest::newRow("inside") << "1-7" << 4 << QStringList { "1", "2", "3", "4", "5", "6", "7" } << 4;
    }
    void preferredLevelOutsideIsClamped()
    {
        QFETCH(QString, levels);
        TaskBench b(false);
        // Without labels the entries are bare numbers, which the offered column expects. Labels
        // and levels must be in place before setStudy.
        b.study->levelLabels.clear();
        setSignOffLevels(b.study.get(), levels);
        QFETCH(int, preferred);
        b.task->prefSaveLevel = preferred;
        StatusSelect d;
        d.setStudy(b.study.get(), b.task.get());
        d.setSelected(QStringLiteral("data"), QString(), QString());
        QCOMPARE(run(d, 1), 1);
        QFETCH(QStringList, offered);
        QCOMPARE(items(d.levelBox), offered);
        QFETCH(int, selected);
        QCOMPARE(d.signOffLevel(), selected);
        // Answer 1 is Yes: the clamped level, not the preferred one, is written to the task set,
        // along with the selection kind and the work mode.
        QCOMPARE(b.task->signLevel, d.signOffLevel());
        QCOMPARE(b.task->getSelectMode(), EDC_SELECT_STATUS);
        QCOMPARE(b.task->getWorkMode(), 2);
    }

    void locksDisableTheChoices()
    {
        TaskBench b;
        // The second argument locks the mode. Mode and level have separate locks, so lifting this
        // one later leaves the level locked.
        b.task->setPrefWorkMode(3, true);
        b.task->prefSaveLevel = 2;
        b.task->prefSaveLevelLocked = true;
        StatusSelect d;
        d.setStudy(b.study.get(), b.task.get());
        d.setSelected(QStringLiteral("data"), QString(), QString());
        run(d, 0);
        QCOMPARE(d.getWorkMode(), 3);
        QVERIFY(!d.modeBox->isEnabled());
        QVERIFY(!d.levelBox->isEnabled());
        QCOMPARE(d.signOffLevel(), 2);
        // The level stays locked whatever mode is picked; View takes the
        // study's edit-check setting.
        b.task->setPrefWorkMode(3, false);
        // Neither setStudy nor setSelected is repeated: running the dialog reads the task set's
        // preferences again, so the lifted lock shows at once.
        run(d, 0);
        QVERIFY(d.modeBox->isEnabled());
        // Edit turns the edit checks on by itself, while View falls back to the study's setting,
        // which is off on this bench.
        d.modeBox->setCurrentIndex(1);
        QVERIFY(!d.levelBox->isEnabled());
        QVERIFY(d.ecChk->isChecked());
        d.modeBox->setCurrentIndex(0);
        QVERIFY(!d.ecChk->isChecked());
    }

    void newPagesFixTheModeAndLeaveTheTaskSet()
    {
        TaskBench b;
        StatusSelect d;
        d.setStudy(b.study.get(), b.task.get());
        d.setSelected(QStringLiteral("newrecords"), QString(), QString());
        // Even a Yes leaves the selection kind at EDC_SELECT_ALL, where the same answer for data
        // records sets EDC_SELECT_STATUS. The mode is fixed at 3 in place of the usual 2.
        QCOMPARE(run(d, 1), 1);
        QCOMPARE(d.getWorkMode(), 3);
        QVERIFY(!d.modeBox->isEnabled());
        QCOMPARE(ModalSeam::lastText(), QStringLiteral("Continue - search new records and open Fax view?"));
        QCOMPARE(b.task->getSelectMode(), EDC_SELECT_ALL);
    }

    void questions()
    {
        TaskBench b;
        StatusSelect d;
        d.setStudy(b.study.get(), b.task.get());
        d.setSelected(QStringLiteral("qcs"), QString(), QString());
        // The dialog is not on screen at this point, so isHidden() is used: it tells whether the
        // frame itself was hidden, whatever its window's state.
        QVERIFY(!d.dqFm->isHidden());
        QVERIFY(d.drFm->isHidden());
        run(d, 0);
        QCOMPARE(ModalSeam::lastText(), QStringLiteral("Continue - search queries and open"));
        QVERIFY(d.isOpenQueryView());
        // Without the data tab the choice of view for reasons goes away, and the question names
        // the Reasons view itself. The permission is changed after setStudy and must still be
        // heeded.
        b.study->getUserPerm()->data_tab = false;
        d.setSelected(QStringLiteral("reasons"), QString(), QString());
        QVERIFY(d.drFm->isHidden());
        run(d, 0);
        QCOMPARE(ModalSeam::lastText(), QStringLiteral("Continue - search reasons and open Reasons view?"));
        // A text given as third argument replaces the question the dialog would build from the
        // kind of records.
        d.setSelected(QStringLiteral("data"), QString(), QStringLiteral("Open it?"));
        run(d, 0);
        QCOMPARE(ModalSeam::lastText(), QStringLiteral("Open it?"));
    }

    void listDialogMergingShowsTheTaskSetsSettings()
    {
        TaskBench b;
        ListSelect d(nullptr, QueryListType);
        QCOMPARE(d.windowTitle(), QStringLiteral("Ostrella - Query List"));
        d.setStudy(b.study.get());
        d.setEdcTask(b.task.get());
        // These values differ from the preferred ones (mode 3 against 2, for instance), so the
        // checks can tell which source the dialog shows.
        b.task->setSelectMode(EDC_SELECT_FIELDS);
        b.task->setWorkMode(3);
        b.task->signLevel = 5;
        b.task->signLevelChosen = true;
        b.task->workModeChosen = true;
        b.task->doEc = false;
        // True means merging: the records join an existing set, so its mode, level and edit checks
        // are shown and cannot be changed.
        d.setMesg(
            QStringLiteral("3 data records match the search criteria.<br>Merge with 2 previous selected records?"),
            true);
        // The run helper queues for StatusSelect, so this dialog's answer is queued under its own
        // name.
        ModalSeam::setNextAnswer(QStringLiteral("ListSelect"), 1);
        QCOMPARE(d.exec(), 1);
        QCOMPARE(d.getWorkMode(), 3);
        QCOMPARE(d.signOffLevel(), 5);
        QVERIFY(!d.isDoEc());
        QVERIFY(!d.modeBox->isEnabled());
        QVERIFY(!d.levelBox->isEnabled());
        QVERIFY(!d.ecChk->isEnabled());
        QCOMPARE(d.msgLbl->text(), QStringLiteral("Task Specifications"));
        // A new set takes the preferred settings and may change them.
        d.setMesg(QStringLiteral("3 data records match the search criteria.<br>Create new task set?"), false);
        ModalSeam::setNextAnswer(QStringLiteral("ListSelect"), 0);
        QCOMPARE(d.exec(), 0);
        QVERIFY(d.modeBox->isEnabled());
        // The task set still holds mode 3 here; 2 shows that the preference was taken and nothing
        // was left over from the merge.
        QCOMPARE(d.getWorkMode(), 2);
    }
};

OST_TEST(TaskModeTest)
#include "tst_taskmode.moc"
