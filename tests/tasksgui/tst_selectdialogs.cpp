/*
 * Checks the dialogs that select all records or the records of a retrieval file, on the demo bench
 * and without a server. Mode, level and check boxes are preset from the user's sign-off levels and
 * preferences, and much of this happens only when a dialog opens. Such tests therefore queue an
 * action with a zero timer and then call exec, so that the action runs inside the open dialog. The
 * action has to close the dialog itself, as exec returns only then. The remaining tests call the
 * slots directly and look at the widgets or the task set.
 */
#include "OstTest.h"
#include "SelectFixture.h"

#include "tasks/gui/AllSelect.h"
#include "tasks/gui/DrfSelect.h"
#include "tasks/gui/ServerDrf.h"
#include "util/ClientModes.h"
#include "widgets/AskForm.h"
#include "widgets/MesgForm.h"
#include "widgets/ModalSeam.h"
#include "widgets/VXcomboBox.h"

#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

// The all-records selection: presets from the rights and preferences, the
// mode-and-level use without a task set, and what OK hands the task set.
class AllSelectTest : public QObject
{
    Q_OBJECT
private slots:
    void viewOnlyWithoutSignOffLevels()
    {
        // A null level list gives a user without sign-off levels, for whom the mode box offers a
        // single entry and the level box is disabled.
        DemoBench b { QString() };
        AllSelect a;
        a.setStudy(b.study.get());
        QCOMPARE(a.windowTitle(), QStringLiteral("Ostrella - All Records"));
        QCOMPARE(a.getModeBox()->count(), 1);
        QVERIFY(!a.levelBox->isEnabled());
        a.setEdcTask(b.task.get());
        QCOMPARE(b.task->signOffLevel(), 0);
        a.autoSelectAll(EDC_WORK_MODIFY); // no such item: the mode stays
        QCOMPARE(a.getModeBox()->currentIndex(), 0);
        // autoSelectAll passes mode, level and selection kind to the task set without the dialog
        // ever being shown.
        QCOMPARE(b.task->getWorkMode(), 0);
        QCOMPARE(b.task->signLevel, 0);
        QCOMPARE(b.task->getSelectMode(), EDC_SELECT_ALL);
    }

    // For a user whose only level is 0, setStudy still lists that level. The opening fills the box
    // again from the levels that can be signed off and leaves it empty.
    void levelZeroFallbackOnlyInSetStudy()
    {
        DemoBench b { QStringLiteral("0") };
        AllSelect a;
        a.setStudy(b.study.get());
        QCOMPARE(a.levelBox->count(), 1);
        QCOMPARE(a.levelBox->itemText(0), QStringLiteral("0 - Unvalidated"));
        a.setEdcTask(b.task.get());
        // The preferred level 1 is no sign-off level of this user.
        QTimer::singleShot(0, &a, [&] {
            QCOMPARE(a.levelBox->count(), 0);
            a.okBtn->click();
        });
        QCOMPARE(a.exec(), 1);
        // OK is still accepted with an empty level box, and the task set then has level 0.
        QCOMPARE(b.task->signLevel, 0);
    }

    // Before the first opening the preferred mode 3 and level 4 win over the EDIT and 2 passed in.
    // Only the edit check setting is taken from the arguments.
    void setModeLevelFirstTakesThePreferences()
    {
        DemoBench b;
        AllSelect a;
        a.setStudy(b.study.get());
        b.task->setPrefWorkMode(3, false);
        b.task->prefSaveLevel = 4;
        a.setModeLevel(b.task.get(), EDC_WORK_EDIT, 2, false);
        // The three variables start with values other than the expected ones, so an output that
        // getModeLevel left untouched would be noticed.
        EDC_Work mode = EDC_WORK_VIEW;
        int level = -1;
        bool ec = true;
        a.getModeLevel(mode, level, ec);
        QCOMPARE(int(mode), 3);
        QCOMPARE(level, 4);
        QVERIFY(!ec);
        // This one opening is what separates the two halves of the test: from here on setModeLevel
        // follows its arguments.
        QTimer::singleShot(0, &a, [&] { a.okBtn->click(); });
        QCOMPARE(a.exec(), 1);
        // After an opening the values passed in hold.
        a.setModeLevel(b.task.get(), EDC_WORK_VIEW, 2, true);
        a.getModeLevel(mode, level, ec);
        QCOMPARE(int(mode), 0);
        QCOMPARE(level, 2);
        // View disables the level box and the check box, yet level 2 is kept and still returned by
        // getModeLevel.
        QVERIFY(!a.levelBox->isEnabled());
        QVERIFY(!a.ecChk->isEnabled());
    }

    void lockedPreferencesForceModeAndLevel()
    {
        DemoBench b { QStringLiteral("1-7"), true };
        AllSelect a;
        a.setStudy(b.study.get());
        a.setEdcTask(b.task.get());
        // The preferences change after the task set was handed over. The dialog must still show
        // them once it is open, so values seen at setEdcTask are not enough.
        b.task->setPrefWorkMode(4, true);
        b.task->prefSaveLevel = 5;
        b.task->prefSaveLevelLocked = true;
        QTimer::singleShot(0, &a, [&] {
            QCOMPARE(a.getModeBox()->currentIndex(), 4);
            QVERIFY(!a.getModeBox()->isEnabled());
            QCOMPARE(a.levelBox->currentText(), QStringLiteral("5 - Coded"));
            QVERIFY(!a.levelBox->isEnabled());
            // The locks cover mode and level only. The check box stays free, and its change
            // reaches the task set as doEc.
            QVERIFY(a.ecChk->isEnabled());
            a.ecChk->setChecked(false);
            a.okBtn->click();
        });
        QCOMPARE(a.exec(), 1);
        QCOMPARE(b.task->getWorkMode(), 4);
        QCOMPARE(b.task->signLevel, 5);
        QVERIFY(!b.task->doEc);
        // After an opening the passed values would normally hold, but locked preferences stay in
        // force, so EDIT and level 2 are ignored.
        a.setModeLevel(b.task.get(), EDC_WORK_EDIT, 2, true);
        QCOMPARE(a.getModeBox()->currentIndex(), 4);
        QCOMPARE(a.levelBox->currentText(), QStringLiteral("5 - Coded"));
    }

    void okWithoutTaskSetOnlyAccepts()
    {
        DemoBench b;
        AllSelect a;
        a.setStudy(b.study.get());
        QCOMPARE(a.getModeBox()->currentIndex(), 2);
        QVERIFY(a.levelBox->isEnabled());
        a.getModeBox()->setCurrentIndex(0);
        QVERIFY(!a.levelBox->isEnabled());
        QVERIFY(!a.ecChk->isChecked()); // the demo runs no checks in View
        // The dialog was never given this task set and stands on mode 0. The 3 is a marker that
        // would change if OK wrote to it all the same.
        b.task->workMode = 3;
        a.slotOkBtn();
        QCOMPARE(a.result(), 1);
        QCOMPARE(b.task->workMode, 3);
    }
};

// The retrieval-file selection: what it reads of a file, the messages, the
// source buttons and the server chooser's table.
class DrfSelectTest : public QObject
{
    Q_OBJECT
    QTemporaryDir dir;

    // Puts a file into the temporary folder and returns its path. A name used before is
    // overwritten, which lets every data row share t.drf. The file is closed when f goes out of
    // scope, so its content can be read once the caller has the path.
    QString write(const QString &name, const QByteArray &content)
    {
        const QString path = dir.filePath(name);
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(content);
        return path;
    }

private slots:
    void cleanup()
    {
        ModalSeam::clear();
        // The web client setting outlives a single test. Resetting it here also covers a test that
        // stopped early at a failed check.
        setWebClient(false);
    }

    // The description comes from the comment lines at the top, without their hash sign. Validity
    // depends on the first line after them, which needs its fields parted by bars: two bars pass,
    // one does not.
    void descriptionAndValidity_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("description");
        QTest::addColumn<bool>("valid");
        // In the first comment line the bar becomes a line break and the run of blanks shrinks to
        // one. The second line is taken over as it is.
        QTest::newRow("written by the system")
            << QByteArray("#monitor 26/11/02|Baseline   vitals\n#Id|Visit|Plate\n1001|1|2\n")
            << "monitor 26/11/02\nBaseline vitals\nId|Visit|Plate" << true;
        QTest::newRow("no comment") << QByteArray("1001|1|2\n") << QString() << true;
        QTest::newRow("only comments") << QByteArray("#a\n#b\n") << "a\nb" << false;
        QTest::newRow("empty") << QByteArray() << QString() << false;
        // The empty line ends the comments and counts as the first data line, so the good record
        // behind it no longer helps.
        QTest::newRow("empty first data line") << QByteArray("#a\n\n1001|1|2\n") << "a" << false;
        QTest::newRow("single bar") << QByteArray("1001|1\n") << QString() << false;
        // The description stops after five comment lines. The empty second one uses up a place, so
        // "6" is the line that is dropped.
        QTest::newRow("six comments, an empty one counts")
            << QByteArray("#1\n#\n#3\n#4\n#5\n#6\n1|2|3\n") << "1\n\n3\n4\n5" << true;
        QTest::newRow("second line keeps its bar") << QByteArray("#a|b\n#c|d\n1|2|3\n") << "a\nb\nc|d" << true;
    }
    void descriptionAndValidity()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, description);
        QFETCH(bool, valid);
        QString desc;
        bool ok = false;
        // The return value only says that the file could be read and is true for bad content too;
        // whether it is a usable retrieval file comes back in ok.
        QVERIFY(DrfSelect::readDrfDescription(write(QStringLiteral("t.drf"), content), desc, ok));
        QCOMPARE(desc, description);
        QCOMPARE(ok, valid);
    }

    void readingAFileEnablesOk()
    {
        DemoBench b;
        DrfSelect s;
        s.setStudy(b.study.get(), QString());
        s.setEdcTask(b.task.get());
        const QString path = write(QStringLiteral("good.drf"), "#<b>me</b> 26/11/02|Two\n1001|1|2\n");
        // The blanks around the path must be trimmed before the file is looked up. Leaving the box
        // with Tab is what starts the reading.
        s.selectFile->setText(QStringLiteral("  ") + path + QStringLiteral(" "));
        QTest::keyClick(s.selectFile, Qt::Key_Tab);
        QCOMPARE(ModalSeam::lastDialog(), QString());
        QCOMPARE(s.fileVal->text(), QStringLiteral("good.drf"));
        QCOMPARE(s.descVal->text(), QStringLiteral("<b>me</b> 26/11/02\nTwo"));
        // The description comes from a file, so it has to be shown as plain text. Otherwise the
        // tags in it would be taken as formatting and vanish from view.
        QCOMPARE(s.descVal->textFormat(), Qt::PlainText);
        QVERIFY(s.okBtn->isEnabled());
        QCOMPARE(s.getLastDrfPath(), dir.path());
        // A changed name must be read again.
        QTest::keyClick(s.selectFile, Qt::Key_X);
        QVERIFY(s.fileVal->text().isEmpty());
        QVERIFY(!s.okBtn->isEnabled());
    }

    void messagesOfBadFiles()
    {
        DrfSelect s;
        s.setDrfPath(QStringLiteral("/kept"));
        // A folder is reported like a missing file. Those messages quote the whole path, while the
        // one about invalid content quotes just the file name.
        const struct
        {
            QString typed;
            QString text;
        } cases[] = {
            { dir.filePath(QStringLiteral("missing.drf")),
                QStringLiteral("File '%1' does not exist.").arg(dir.filePath(QStringLiteral("missing.drf"))) },
            { dir.path(), QStringLiteral("File '%1' does not exist.").arg(dir.path()) },
            { write(QStringLiteral("bad.drf"), "#only\n"),
                QStringLiteral("'bad.drf' is not a valid Data Retrieval File.") },
        };
        for (const auto &c : cases) {
            s.selectFile->setText(c.typed);
            // Each round raises one message, so one answer is queued per round, ahead of
            // getFileDesc.
            MesgForm::setNextAnswer(1);
            s.getFileDesc();
            QCOMPARE(ModalSeam::lastText(), c.text);
            QCOMPARE(ModalSeam::lastTitle(), QStringLiteral("Ostrella - Select by Data Retrieval File"));
            QVERIFY(!s.okBtn->isEnabled());
            // The typed path stays in the box after a message, so it can be corrected there.
            QCOMPARE(s.selectFile->text(), c.typed);
        }
        QCOMPARE(s.getLastDrfPath(), dir.path()); // only the readable file moved it
    }

    void presetsAndReset()
    {
        DemoBench b;
        DrfSelect s;
        s.setStudy(b.study.get(), QStringLiteral("/start"));
        s.setEdcTask(b.task.get());
        // Before the opening the mode box stands on its first entry. The preset 2 and the
        // preferred level 3 appear only inside the action below.
        QCOMPARE(s.getModeBox()->currentIndex(), 0);
        QCOMPARE(s.levelBox->count(), 7);
        b.task->prefSaveLevel = 3;
        QTimer::singleShot(0, &s, [&] {
            QCOMPARE(s.getModeBox()->currentIndex(), 2);
            QCOMPARE(s.levelBox->currentText(), QStringLiteral("3 - Monitored"));
            QVERIFY(s.levelBox->isEnabled());
            QVERIFY(s.ecChk->isChecked());
            s.getModeBox()->setCurrentIndex(0);
            s.reject();
        });
        s.exec();
        // Leaving by reject does not undo the change to View, so the level box is still disabled.
        // This gives Clear something to put back.
        QVERIFY(!s.levelBox->isEnabled());
        s.selectFile->setText(QStringLiteral("x"));
        s.slotClearBtn();
        QCOMPARE(s.getModeBox()->currentIndex(), 2);
        QVERIFY(s.selectFile->text().isEmpty());
        QVERIFY(s.localCk->isChecked());
        QCOMPARE(s.getLastDrfPath(), QStringLiteral("/start"));
    }

    void presetsViewOnlyLevelZeroAndLocks()
    {
        {
            // Each block has its own bench, declared ahead of the dialog so that the dialog is
            // destroyed first.
            DemoBench b { QString() };
            DrfSelect s;
            s.setStudy(b.study.get(), QString());
            s.setEdcTask(b.task.get());
            QCOMPARE(s.getModeBox()->count(), 1);
            QCOMPARE(s.levelBox->count(), 0);
            QVERIFY(!s.levelBox->isEnabled());
        }
        {
            DemoBench b { QStringLiteral("0") };
            DrfSelect s;
            s.setStudy(b.study.get(), QString());
            s.setEdcTask(b.task.get());
            QCOMPARE(s.levelBox->itemText(0), QStringLiteral("0 - Unvalidated"));
            QTimer::singleShot(0, &s, [&] {
                QCOMPARE(s.levelBox->count(), 0); // level 0 is not offered at an opening
                s.reject();
            });
            s.exec();
        }
        DemoBench b;
        DrfSelect s;
        s.setStudy(b.study.get(), QString());
        s.setEdcTask(b.task.get());
        b.task->setPrefWorkMode(3, true);
        b.task->prefSaveLevel = 6;
        b.task->prefSaveLevelLocked = true;
        // The first round moves the level box to another entry before leaving. The second round
        // shows that an opening sets the locked level again and does not keep what the box held.
        for (int opening = 0; opening < 2; ++opening) {
            QTimer::singleShot(0, &s, [&] {
                QCOMPARE(s.getModeBox()->currentIndex(), 3);
                QVERIFY(!s.getModeBox()->isEnabled());
                QCOMPARE(s.levelBox->currentText(), QStringLiteral("6 - Locked"));
                QVERIFY(!s.levelBox->isEnabled());
                // Disabling a box stops the user but not the code, so the entry can still be
                // changed here.
                s.levelBox->setCurrentIndex(0);
                s.reject();
            });
            s.exec();
        }
    }

    void webClientPicksOnTheServerOnly()
    {
        // The setting has to be made before the dialog is created, as its boxes are looked at
        // straight after the constructor.
        setWebClient(true);
        DrfSelect s;
        QVERIFY(s.serverCk->isChecked());
        QVERIFY(!s.localCk->isEnabled());
        QVERIFY(!s.selectFile->isEnabled());
        // Clear normally goes back to the local file as source. For a web client it must leave
        // that choice disabled and unticked.
        s.slotClearBtn();
        QVERIFY(!s.localCk->isEnabled());
        QVERIFY(!s.localCk->isChecked());
    }

    void chooserSortsAndTakesARow()
    {
        ServerDrf c;
        DrfInfoList empty;
        c.populate(&empty);
        QVERIFY(!c.okBtn->isEnabled());
        DrfInfoList list;
        // An entry is file name, user with date, and description, parted by the first two bars.
        // Later bars belong to the description, and blanks around the parts are trimmed.
        list.load(QStringLiteral("visit1.drf|monitor 26/11/03 | Visit 1 | all pages"));
        list.load(QStringLiteral("baseline.drf| monitor 26/11/02|Baseline"));
        list.load(QStringLiteral("|no name|x"));
        c.populate(&list);
        // The entry without a file name is skipped, so three loaded lines give two rows. They are
        // sorted by name, which puts baseline.drf first although it was loaded second.
        QCOMPARE(c.drfTbl->rowCount(), 2);
        QCOMPARE(c.drfTbl->item(0, 0)->text(), QStringLiteral("baseline.drf"));
        QCOMPARE(c.drfTbl->item(1, 1)->text(), QStringLiteral("Visit 1 | all pages"));
        QVERIFY(c.okBtn->isEnabled());
        // The row decides what is taken, not the column of the current cell.
        c.drfTbl->setCurrentCell(1, 2);
        c.slotOkBtn();
        QCOMPARE(c.drfName, QStringLiteral("visit1.drf"));
        QCOMPARE(c.drfDesc, QStringLiteral("monitor 26/11/03\nVisit 1 | all pages"));
        QCOMPARE(c.result(), 1);
        // A null list empties the table and also forgets the file chosen before, so an old name
        // cannot be picked up later.
        c.populate(nullptr);
        QCOMPARE(c.drfTbl->rowCount(), 0);
        QVERIFY(c.drfName.isEmpty());
    }
};

OST_TEST(AllSelectTest)
OST_TEST(DrfSelectTest)

#include "tst_selectdialogs.moc"
