/*
 * Drives the import save dialog without a user: answers to modal windows are queued beforehand
 * through the seams, and a test then calls the dialog's slots and reads its widgets and getters. A
 * small fixture ties a study, a task and the dialog together, so every test function starts from
 * fresh objects. The tests follow the dialog from its target plate and rights, through the option
 * bits and the mode and level, to pressing OK. There the log file is checked first, then the
 * password is asked, and only then is the dialog accepted. The queued answers and the password
 * prompt are static state, so they are reset around each test.
 */
#include "OstTest.h"

#include "ImpFixture.h"
#include "entry/EDC.h"
#include "import/gui/ImpSave.h"
#include "tasks/EdcTask.h"
#include "widgets/AskForm.h"
#include "widgets/MesgForm.h"
#include "widgets/ModalSeam.h"
#include "widgets/VXcomboBox.h"

#include <QFile>
#include <QTemporaryDir>

namespace {

struct Save
{
    // Declaration order matters: the task takes the study's address, and the dialog is handed
    // pointers to both. Members are destroyed in reverse, so the dialog goes first and the study
    // last.
    impfixture::VitalsStudy s;
    EdcTask task { &s.study };
    ImpSave dialog;

    explicit Save(const QString &writeLevels = QStringLiteral("0-7"))
    {
        // The rights come before the dialog gets its study: tests read levels() without calling
        // show(), so the level box is already filled by the calls below. A change to the study
        // made later needs another setStudy().
        s.grant(writeLevels);
        dialog.setStudy(&s.study);
        dialog.setEdcTask(&task);
    }

    // The offered levels in box order, so a comparison checks the sequence as well as the content.
    QStringList levels() const
    {
        QStringList out;
        for (int i = 0; i < dialog.levelBox->count(); ++i)
            out.append(dialog.levelBox->itemText(i));
        return out;
    }

    // Runs the dialog's set-up as exec() does, answering it at once.
    void show()
    {
        // The answer must be queued before exec(), which would otherwise wait for a user. Tests
        // call this again after changing the task's preferences, because the set-up reads them
        // anew.
        ModalSeam::setNextAnswer(QStringLiteral("ImpSave"), 0);
        dialog.exec();
    }
};

} // namespace

class ImpSaveTest : public QObject
{
    Q_OBJECT
private slots:
    void init() { ModalSeam::clear(); }
    // The prompts installed by the tests capture local variables by reference, so none may stay
    // installed once its test has returned.
    void cleanup() { EDC::setPasswordPrompt(nullptr); }

    // The option bits follow the mode and the target plate: resolving and
    // reasons only when records are replaced, only the task bits for the
    // reasons and queries, none of them for plate 501.
    void optionBits_data()
    {
        QTest::addColumn<int>("plate");
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("approved");
        QTest::addColumn<bool>("allTasks");
        QTest::addColumn<int>("options");
        // All four query boxes are ticked, but New keeps just the two create bits, 0x04 for
        // missing and 0x08 for illegal values; with 0x20 for all tasks that makes 0x2c.
        QTest::newRow("new") << 2 << 0 << true << true << 0x04 + 0x08 + 0x20;
        // 0xbf: both resolve bits (0x01 and 0x02), both create bits, reasons (0x10), approved
        // (0x80) and all tasks (0x20). 0x40 is missing because it belongs to the other task
        // choice.
        QTest::newRow("replace") << 2 << 1 << true << true << 0xff - 0x40;
        // 0x5f: reasons that are not approved keep 0x10 but lose 0x80, and the problem-only task
        // choice gives 0x40 in place of 0x20.
        QTest::newRow("merge pending") << 2 << 2 << false << false << 0x0f + 0x10 + 0x40;
        QTest::newRow("reasons") << 510 << 1 << true << true << 0x20;
        QTest::newRow("queries") << 511 << 2 << true << false << 0x40;
        // 0x1f: the task box is ticked and all tasks chosen, yet neither 0x20 nor 0x40 appears,
        // while the query and reason bits stay.
        QTest::newRow("501") << 501 << 1 << false << true << 0x1f;
    }
    void optionBits()
    {
        QFETCH(int, plate);
        QFETCH(int, mode);
        QFETCH(bool, approved);
        QFETCH(bool, allTasks);
        QFETCH(int, options);
        Save t;
        t.dialog.taskBox->setChecked(true);
        t.dialog.setImpPlate(plate, QStringLiteral("info"));
        QCOMPARE(t.dialog.infoLbl->text(), QStringLiteral("info"));
        t.show();
        (mode == 0 ? t.dialog.addCk : mode == 1 ? t.dialog.replaceCk : t.dialog.mergeCk)->setChecked(true);
        // Ticked whatever the mode or plate, since setChecked() also works on a disabled box. The
        // expected options thus show that getImpOpt() drops ticks which do not apply.
        for (QCheckBox *box : { t.dialog.rsvMissCk, t.dialog.rsvIllgCk, t.dialog.crtMissCk, t.dialog.crtIllgCk })
            box->setChecked(true);
        t.dialog.rsnBox->setChecked(true);
        (approved ? t.dialog.aprvRsnCk : t.dialog.rsnCk)->setChecked(true);
        (allTasks ? t.dialog.taskAllCk : t.dialog.taskProbCk)->setChecked(true);
        QCOMPARE(t.dialog.getImpMode(), mode);
        QCOMPARE(t.dialog.getImpOpt(), options);
        QCOMPARE(t.dialog.rsnBox->isEnabled(), mode != 0);
        QCOMPARE(t.dialog.rsvMissCk->isEnabled(), mode != 0);
        QCOMPARE(t.dialog.taskBox->isEnabled(), plate != 501);
    }

    // Texts and height follow the target: the queries and reasons boxes
    // leave for plates 510 and 511 and come back for a data plate.
    void targetPlate()
    {
        Save t;
        t.dialog.setImpPlate(2, QString());
        QCOMPARE(t.dialog.addCk->text(), QStringLiteral("New - add data records to the database"));
        const int full = t.dialog.height();
        t.dialog.setImpPlate(511, QString());
        QCOMPARE(
            t.dialog.mergeCk->text(), QStringLiteral("Merge - add QCs to the QCs database, or replace existing QCs"));
        QCOMPARE(t.dialog.taskProbCk->text(),
            QStringLiteral("Create a new task set containing imported missing/illegal value type QCs"));
        // isHidden() tells whether a box itself was hidden. isVisible() would be false for every
        // box here, as this test never shows the dialog.
        QVERIFY(t.dialog.qcBox->isHidden() && t.dialog.rsnBox->isHidden());
        const int shorter = t.dialog.height();
        QVERIFY(shorter < full);
        t.dialog.setImpPlate(510, QString());
        // Going from 511 to 510 hides nothing more, so the height must not shrink a second time;
        // back on plate 2 it must return to exactly the first value.
        QCOMPARE(t.dialog.height(), shorter);
        QCOMPARE(t.dialog.replaceCk->text(), QStringLiteral("Replace - replace existing reasons"));
        t.dialog.setImpPlate(2, QString());
        QVERIFY(!t.dialog.qcBox->isHidden() && !t.dialog.rsnBox->isHidden());
        QCOMPARE(t.dialog.height(), full);
    }

    // The work modes and levels the user may save at.
    void modesAndLevels()
    {
        Save t;
        QCOMPARE(t.dialog.windowTitle(), QStringLiteral("Ostrella - Import Records to Vessaro Database"));
        QCOMPARE(t.dialog.workModeBox()->count(), 5);
        QCOMPARE(t.dialog.workModeBox()->currentText(), QStringLiteral("Modify"));
        QCOMPARE(t.dialog.workModeBox()->toolTip(),
            QStringLiteral("Edit data and/or meta data and change their levels to the\nspecified sign off level only "
                           "if data or meta data changed."));
        // Level 0 is left out when higher levels are granted, and offered only when it is the sole
        // one, as the "0" case below shows.
        QCOMPARE(t.levels(), QStringList({ "1", "2", "3", "4", "5", "6", "7" }));
        QVERIFY(!t.dialog.taskBox->isChecked());
        // Starting values that differ from the expected 2, 1 and true, so each output must really
        // be written.
        EDC_Work mode = EDC_WORK_VIEW;
        int level = -1;
        bool ec = false;
        t.dialog.getModeLevel(mode, level, ec);
        QCOMPARE(int(mode), 2);
        QCOMPARE(level, 1);
        QVERIFY(ec);

        Save none(QStringLiteral("0"));
        QCOMPARE(none.levels(), QStringList({ "0" }));

        // Read-only for the user: View only, no level.
        Save viewer { QString() };
        // The null level string grants no write level. The flag is changed after the constructor
        // has run, so the study is set again for the dialog to pick it up.
        viewer.s.study.viewModeEc = false;
        viewer.dialog.setStudy(&viewer.s.study);
        QCOMPARE(viewer.dialog.workModeBox()->count(), 1);
        QCOMPARE(viewer.dialog.workModeBox()->currentText(), QStringLiteral("View"));
        QVERIFY(viewer.levels().isEmpty());
        QVERIFY(!viewer.dialog.levelBox->isEnabled());
        QVERIFY(!viewer.dialog.ecChk->isChecked());
        viewer.task.prefSaveLevel = 3;
        viewer.task.setPrefWorkMode(3, false);
        viewer.dialog.taskBox->setChecked(true);
        viewer.show();
        // The preferred Validate is not offered; the preferred level is not
        // one the user may sign off at.
        QCOMPARE(viewer.dialog.workModeBox()->currentText(), QStringLiteral("View"));
        QVERIFY(viewer.levels().isEmpty());
        // A preferred mode outside the box's one item leaves View shown and
        // the empty level box off.
        viewer.task.setPrefWorkMode(2, false);
        viewer.show();
        QCOMPARE(viewer.dialog.workModeBox()->currentIndex(), 0);
        QCOMPARE(viewer.dialog.workModeBox()->currentText(), QStringLiteral("View"));
        QVERIFY(!viewer.dialog.levelBox->isEnabled());
        // The three variables still hold 2, 1 and true from the first dialog; an empty level box
        // has to give level 0 and not leave the old value.
        viewer.dialog.getModeLevel(mode, level, ec);
        QCOMPARE(int(mode), 0);
        QCOMPARE(level, 0);
        QVERIFY(!ec);
    }

    // The task set's preferences choose the mode and the level, when the
    // user's levels hold it; locks hold the boxes.
    void taskPreferences()
    {
        Save t(QStringLiteral("1-4"));
        // Level 3 lies within 1-4 and is selected, and its lock disables the level box. The mode
        // is passed with false, so its box stays enabled.
        t.task.prefSaveLevel = 3;
        t.task.prefSaveLevelLocked = true;
        t.task.setPrefWorkMode(3, false);
        t.dialog.taskBox->setChecked(true);
        t.show();
        QCOMPARE(t.dialog.workModeBox()->currentText(), QStringLiteral("Validate"));
        QCOMPARE(t.dialog.levelBox->currentText(), QStringLiteral("3"));
        QVERIFY(t.dialog.workModeBox()->isEnabled());
        QVERIFY(!t.dialog.levelBox->isEnabled());
        QVERIFY(t.dialog.ecChk->isChecked());

        // Level 6 is outside 1-4: it is not added to the list, and the selection falls back to the
        // first level, 1.
        t.task.prefSaveLevel = 6;
        t.task.prefSaveLevelLocked = false;
        t.show();
        QCOMPARE(t.levels(), QStringList({ "1", "2", "3", "4" }));
        QCOMPARE(t.dialog.levelBox->currentText(), QStringLiteral("1"));
        QVERIFY(t.dialog.levelBox->isEnabled());

        t.dialog.taskBox->setChecked(false);
        QVERIFY(!t.dialog.workModeBox()->isEnabled());
        QVERIFY(!t.dialog.levelBox->isEnabled());
        QVERIFY(!t.dialog.ecChk->isEnabled());
    }

    void confirmTexts()
    {
        const QString password = QStringLiteral("<p align=\"center\"><b><font color=\"red\" size=\"+1\">The import "
                                                "data action cannot be undone!</font></b></p><p align=\"center\"><b>"
                                                "Please enter password:</b></p>");
        // With no options the text is the password request alone, so the same string serves below
        // as the expected ending of a longer text.
        QCOMPARE(ImpSave::confirmText(0), password);
        // Both create bits give one combined sentence, not the missing and illegal sentences one
        // after the other.
        const QString both = ImpSave::confirmText(0x04 | 0x08);
        QVERIFY(both.contains(QStringLiteral("for any missing and illegal values")));
        const QString text = ImpSave::confirmText(0x04 | 0x10);
        const int missing = int(text.indexOf(QStringLiteral("for any missing values that are imported")));
        const int reasons = int(text.indexOf(QStringLiteral("Reasons will be created if import changes")));
        QVERIFY(missing >= 0 && reasons > missing);
        QVERIFY(text.endsWith(password));
        QVERIFY(ImpSave::confirmText(0x08).contains(QStringLiteral("for any illegal values that are imported")));
    }

    // OK always asks for the password, with the warnings of the options;
    // a wrong one keeps the dialog open.
    void passwordAsked()
    {
        Save t;
        t.dialog.replaceCk->setChecked(true);
        t.dialog.crtMissCk->setChecked(true);
        int answer = 0;
        QString asked;
        // Returns the chosen answer only when the last flag is true, otherwise -1, so the dialog
        // must ask with that flag set. Capturing by reference lets the test change the answer
        // between two presses of OK.
        EDC::setPasswordPrompt([&](const QString &text, bool, bool, bool clear) {
            asked = text;
            return clear ? answer : -1;
        });
        t.dialog.setResult(0);
        t.dialog.slotOK();
        // The ticked create-missing box gives 0x04; Replace has no bit of its own, and the task
        // box starts unticked.
        QCOMPARE(asked, ImpSave::confirmText(0x04));
        QCOMPARE(t.dialog.result(), 0);
        answer = 1;
        t.dialog.slotOK();
        QCOMPARE(t.dialog.result(), int(QDialog::Accepted));
    }

    // The log file: trimmed name, checked before the password; an existing
    // file is replaced only when the user agrees.
    void logFile()
    {
        Save t;
        QTemporaryDir dir;
        int asked = 0;
        EDC::setPasswordPrompt([&](const QString &, bool, bool, bool) {
            ++asked;
            return 1;
        });
        QVERIFY(!t.dialog.fileFm->isEnabled());
        t.dialog.logfCk->setChecked(true);
        QVERIFY(t.dialog.fileFm->isEnabled());
        // The refusal opens a message box, so its answer is queued before OK is pressed.
        MesgForm::setNextAnswer(1);
        t.dialog.slotOK();
        QCOMPARE(ModalSeam::lastText(), QStringLiteral("Please select log file.<br>"));
        const QString path = dir.filePath(QStringLiteral("my  log.txt"));
        t.dialog.fileVal->setText(QStringLiteral("  ") + path + QStringLiteral("   "));
        // The blanks around the name go, the name's own white space stays.
        QCOMPARE(t.dialog.getLogFile(), path);
        // An existing folder is not a valid log file. The count of 0 below covers both refusals:
        // neither got as far as the password.
        t.dialog.fileVal->setText(dir.path());
        MesgForm::setNextAnswer(1);
        t.dialog.slotOK();
        QVERIFY(ModalSeam::lastText().startsWith(QStringLiteral("Invalid file name specified.<br>")));
        QCOMPARE(asked, 0);

        const QString existing = dir.filePath(QStringLiteral("old.txt"));
        QFile f(existing);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.close();
        t.dialog.fileVal->setText(existing);
        // Answer 0 declines the replacement and must stop before the password; answer 1 goes on,
        // and the prompt is then called exactly once.
        AskForm::setNextAnswer(0);
        t.dialog.slotOK();
        QCOMPARE(asked, 0);
        AskForm::setNextAnswer(1);
        t.dialog.slotOK();
        QCOMPARE(asked, 1);
        QCOMPARE(t.dialog.result(), int(QDialog::Accepted));
        // The name is still in the field, but with this choice getLogFile() must return an empty
        // string.
        t.dialog.logwCk->setChecked(true);
        QCOMPARE(t.dialog.getLogFile(), QString());
    }
};

OST_TEST(ImpSaveTest)
#include "tst_impsave.moc"
