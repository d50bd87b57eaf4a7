/*
 * Drives the record, assessment, patient and print dialogs through their own widgets and slots,
 * then checks the result code, the texts shown and what was changed in the record. Prompts that a
 * dialog opens on the way are answered by script: PasswordScript for the password, ModalSeam and
 * FileDialogSeam for the rest, each told its answer before the click that needs it. Those answers,
 * the beep count, the web client flag and EDC's study belong to the whole process, so tests
 * compare counts with an earlier reading and put back what they set. Cases built on DialogStudy
 * start no server; the lost-assessment server cases sign in to vxserver with DemoSession and read
 * the stored records back over a second HTTP session.
 */
#include "DemoSession.h"
#include "DialogFixture.h"
#include "OstTest.h"
#include "PasswordScript.h"
#include "VxServerProcess.h"

#include "dataview/RecordDialogs.h"
#include "dataview/treeitem/RecordTreeItem.h"
#include "entry/EDC.h"
#include "login/VXrolePerm.h"
#include "model/Record.h"
#include "model/RsnRecord.h"
#include "model/VisitMap.h"
#include "util/Beep.h"
#include "util/ClientModes.h"
#include "util/gui/FileDialogs.h"
#include "widgets/ModalSeam.h"

#include <QApplication>
#include <QFile>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

#include <memory>

// The save dialog: the header and problem lines, which buttons a lost
// page, a changed page and a key change offer, and the password and
// signature each mode asks for.
class SaveFormTest : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs this after each test function and each data row, also after a failed one, so an
    // answer nobody used or the last dialog's text cannot leak into the next case.
    void cleanup() { ModalSeam::clear(); }

    // One record goes through two dialogs that differ in the constructor's flag: with true the
    // lost marker replaces the three save buttons by Lost, with false it changes nothing. The
    // first dialog is given problem counts 2, 1, 1, 1, so the absence of "Problems:" shows that a
    // lost page leaves them out, not that there were none.
    void lostPageOffersOnlyLost()
    {
        // Right 5 is what brings up the password prompt. With "1,2,3,4" the dialog would save
        // without asking and pw.asked would stay 0.
        DialogStudy s(QStringLiteral("1,2,3,4,5"));
        std::unique_ptr<Record> r(DialogStudy::record(0, 2, 1, 1001));
        r->setLOST(new LOST_record());
        PasswordScript pw;
        {
            SaveForm dlg(nullptr, true);
            dlg.setRecord(s.study.get(), r.get(), true, true, true, 2, 1, 1, 1);
            // The dialog is not shown here, so isVisible() would be false for each button.
            // isVisibleTo() tells whether the button would appear once its dialog did.
            QVERIFY(dlg.lostBtn->isVisibleTo(&dlg));
            QVERIFY(!dlg.finalBtn->isVisibleTo(&dlg));
            QVERIFY(!dlg.incompleteBtn->isVisibleTo(&dlg));
            QVERIFY(!dlg.pendingBtn->isVisibleTo(&dlg));
            QVERIFY(dlg.discardBtn->isEnabled());
            // focusWidget() gives the child that last asked for the focus, even while the window
            // is hidden, so the default button can be checked without an active window.
            QCOMPARE(dlg.focusWidget(), dlg.lostBtn);
            QVERIFY(!dlg.problemLbl->text().contains(QStringLiteral("Problems:")));
            dlg.lostBtn->click();
            QCOMPARE(pw.asked, 1);
            QVERIFY(!pw.signMode);
            // The save modes are plain numbers: 1 final, 2 incomplete, 3 pending, 4 discard, 5
            // lost, and 0 when nothing is to be saved.
            QCOMPARE(dlg.getSaveMode(), 5);
            QCOMPARE(dlg.result(), int(QDialog::Accepted));
        }
        // The fax tree's dialog treats the same page as any other.
        SaveForm fax(nullptr, false);
        fax.setRecord(s.study.get(), r.get(), true, true, true, 0, 0, 0, 0);
        QVERIFY(!fax.lostBtn->isVisibleTo(&fax));
        QVERIFY(fax.finalBtn->isVisibleTo(&fax));
    }

    // The label is rich text, so names such as "Baseline <1>" must come out with &lt; and &gt;, or
    // the part in brackets would be read as a tag and not shown. The site is not among the
    // arguments: the dialog finds site 3 for patient 3600 itself.
    void headerAndProblemLines()
    {
        DialogStudy s;
        std::unique_ptr<Record> r(DialogStudy::record(1, 2, 1, 3600));
        SaveForm dlg(nullptr, true);
        // Arguments are illegal, queries, required, rejected; the lines read
        // illegal, required, queries, rejected.
        dlg.setRecord(s.study.get(), r.get(), true, true, true, 2, 0, 1, 0);
        const QString text = dlg.problemLbl->text();
        QVERIFY(text.startsWith(QStringLiteral("<b>Site:</b> 3<br><b>Patient:</b> 3600<br><b>Assessment:</b> "
                                               "Baseline &lt;1&gt;<br><b>Page:</b> Vital &lt;signs&gt;")));
        QVERIFY(text.contains(QStringLiteral("<br><b>Problems:</b> <br>2 illegal values<br>1 required values<br>")));
        // The queries count was 0, and a count of 0 gets no line of its own instead of "0
        // queries".
        QVERIFY(!text.contains(QStringLiteral("queries")));
        QVERIFY(text.endsWith(QStringLiteral("<font color=\"red\">There are unsaved changes on this page!")));

        // Visit 77 has no entry in the study's visit map, so its bare number is shown with
        // "(none)" where the label would stand.
        std::unique_ptr<Record> unmapped(DialogStudy::record(1, 1, 77, 1001));
        // The dialog is used again for another record. The text has to be built anew, or the first
        // record's problems would still be listed, and a count of -1 must be taken as no problem
        // just like 0.
        dlg.setRecord(s.study.get(), unmapped.get(), true, true, true, 0, -1, 0, 0);
        QVERIFY(dlg.problemLbl->text().contains(QStringLiteral("<b>Assessment:</b> 77 (none)")));
        QVERIFY(!dlg.problemLbl->text().contains(QStringLiteral("Problems:")));
    }

    // Which save buttons are on follows the flags alone, and each call works them out afresh on
    // the same dialog. For a page, Discard and Cancel stay on even when no mode is allowed, so the
    // user can still leave the page.
    void buttonsByAllowedModes()
    {
        DialogStudy s;
        std::unique_ptr<Record> r(DialogStudy::record(1, 1, 1, 1001));
        SaveForm dlg(nullptr, true);
        dlg.setRecord(s.study.get(), r.get(), false, false, false, 0, 0, 0, 0);
        QVERIFY(!dlg.finalBtn->isEnabled() && !dlg.incompleteBtn->isEnabled() && !dlg.pendingBtn->isEnabled());
        QVERIFY(dlg.discardBtn->isEnabled() && dlg.cancelBtn->isEnabled());
        QVERIFY(!dlg.gotoChk->isVisibleTo(&dlg));
        dlg.setRecord(s.study.get(), r.get(), false, true, true, 0, 0, 0, 0);
        // More than one mode is allowed here, and the focus goes to Pending.
        QCOMPARE(dlg.focusWidget(), dlg.pendingBtn);
        dlg.discardBtn->click();
        QCOMPARE(dlg.getSaveMode(), 4);

        // A key change shows the caller's message in place of the page's header. With no mode
        // allowed and these flags Discard is off too, which leaves Cancel as the button that gets
        // the focus.
        SaveForm keys(nullptr, false);
        keys.setKeyChange(QStringLiteral("move"), false, false, false, false, true);
        QVERIFY(!keys.discardBtn->isEnabled());
        QVERIFY(!keys.finalBtn->isEnabled() && !keys.incompleteBtn->isEnabled() && !keys.pendingBtn->isEnabled());
        QCOMPARE(keys.focusWidget(), keys.cancelBtn);
        QVERIFY(!keys.gotoChk->isVisibleTo(&keys));
        QVERIFY(!keys.isOpenNewPage());
        QCOMPARE(keys.problemLbl->text(), QStringLiteral("move"));
        keys.setKeyChange(QStringLiteral("move"), false, true, false, true, false);
        QVERIFY(keys.gotoChk->isVisibleTo(&keys));
        // The box for opening the new page is now offered, and the answer is already yes though
        // the test has not touched it. While the box was hidden the answer was no.
        QVERIFY(keys.isOpenNewPage());
        QCOMPARE(keys.focusWidget(), keys.incompleteBtn);
        keys.cancelBtn->click();
        // Cancel leaves mode 0 along with the Rejected result, so a caller that reads only the
        // mode does not save.
        QCOMPARE(keys.getSaveMode(), 0);
        QCOMPARE(keys.result(), int(QDialog::Rejected));
    }

    // Plate 1 is plain, plate 2 is signed at final, plate 3 at final or incomplete. The scripted
    // answer is 0 for refused, 1 for the password alone, 2 for signing; the expected esig is 1
    // signed, 2 unsigned, 0 nothing saved. For example plate 3, mode 2, answer 2 gives one prompt
    // that offers the signature, then save mode 2 and esig 1.
    void passwordAndSignature_data()
    {
        QTest::addColumn<QString>("rights");
        QTest::addColumn<int>("plate");
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("answer");
        QTest::addColumn<int>("asked");
        QTest::addColumn<bool>("signPrompt");
        QTest::addColumn<int>("savedMode");
        QTest::addColumn<int>("esig");
        const QString pw = QStringLiteral("1,2,3,4,5");
        // Differs from the other list by right 5 only, so a row using it shows what happens when
        // the role needs no password.
        const QString none = QStringLiteral("1,2,3,4");
        // No prompt comes up, so the scripted answer goes unused, and the page is saved unsigned
        // although plate 2 is one that can be signed.
        QTest::newRow("no password, signed plate: saved unsigned") << none << 2 << 1 << 1 << 0 << false << 1 << 2;
        QTest::newRow("final on a signed plate signs") << pw << 2 << 1 << 2 << 1 << true << 1 << 1;
        QTest::newRow("final, do not sign") << pw << 2 << 1 << 1 << 1 << true << 1 << 2;
        QTest::newRow("incomplete, signed when final only") << pw << 2 << 2 << 1 << 1 << false << 2 << 2;
        QTest::newRow("incomplete, signed final or incomplete") << pw << 3 << 2 << 2 << 1 << true << 2 << 1;
        QTest::newRow("pending never signs") << pw << 3 << 3 << 1 << 1 << false << 3 << 2;
        QTest::newRow("plain plate asks the password") << pw << 1 << 1 << 1 << 1 << false << 1 << 2;
        // The one row that saves nothing: the mode goes back to 0 and the dialog is not accepted,
        // so the user can try again or cancel.
        QTest::newRow("refused password stays open") << pw << 1 << 1 << 0 << 1 << false << 0 << 0;
    }

    void passwordAndSignature()
    {
        QFETCH(QString, rights);
        QFETCH(int, plate);
        QFETCH(int, mode);
        QFETCH(int, answer);
        QFETCH(int, asked);
        QFETCH(bool, signPrompt);
        QFETCH(int, savedMode);
        QFETCH(int, esig);
        DialogStudy s(rights);
        std::unique_ptr<Record> r(DialogStudy::record(1, plate, 1, 1001));
        PasswordScript pw;
        pw.answer = answer;
        SaveForm dlg(nullptr, true);
        dlg.setRecord(s.study.get(), r.get(), true, true, true, 0, 0, 0, 0);
        QPushButton *button = mode == 1 ? dlg.finalBtn : mode == 2 ? dlg.incompleteBtn : dlg.pendingBtn;
        button->click();
        QCOMPARE(pw.asked, asked);
        // The script's signMode and message say something only after a prompt was raised, so the
        // row without one skips them.
        if (asked) {
            QCOMPARE(pw.signMode, signPrompt);
            QCOMPARE(pw.message.contains(QStringLiteral("eligible for signing")), signPrompt);
        }
        QCOMPARE(dlg.getSaveMode(), savedMode);
        // Rejected is 0, which is also the result a QDialog starts with, so for a refused password
        // this means that the click did not accept the dialog, not that it was closed.
        QCOMPARE(dlg.result(), savedMode ? int(QDialog::Accepted) : int(QDialog::Rejected));
        // The signature mode is static and outlives the dialog. The row before the refused one
        // leaves 2 behind, so the 0 expected there shows that the mode was set back during the
        // row.
        QCOMPARE(int(EDC::getESigMode()), esig);
    }

    // Only a message and flags are handed over, with no record and so no plate that could call for
    // a signature. The password is still asked for, and the prompt must not offer signing.
    void keyChangeNeverSigns()
    {
        PasswordScript pw;
        pw.answer = 1;
        SaveForm dlg(nullptr, false);
        dlg.setKeyChange(QStringLiteral("keys"), true, true, true, true, true);
        dlg.finalBtn->click();
        QCOMPARE(pw.asked, 1);
        QVERIFY(!pw.signMode);
        QCOMPARE(dlg.getSaveMode(), 1);
    }
};
OST_TEST(SaveFormTest)

// The confirm dialog with a value: its accept button follows the typed
// reason, which it gives back simplified.
class UnmarkFormTest : public QObject
{
    Q_OBJECT

private slots:
    void acceptFollowsTheReason()
    {
        UnmarkForm dlg;
        dlg.setButtonLabel(QStringLiteral("&Apply"), QStringLiteral("&Cancel"));
        QCOMPARE(dlg.okBtn->text(), QStringLiteral("&Apply"));
        QVERIFY(!dlg.okBtn->isEnabled());
        // White space alone simplifies to an empty text, which is no reason, so the button stays
        // off even though the field is not empty.
        dlg.setValue(QStringLiteral("  \n "));
        QVERIFY(!dlg.okBtn->isEnabled());
        dlg.setValue(QStringLiteral("  Record deleted \n\n by   user action "));
        QVERIFY(dlg.okBtn->isEnabled());
        // The ends are trimmed and each inner run of blanks and line ends becomes one space, so
        // the reason fits on a single line.
        QCOMPARE(dlg.getValue(), QStringLiteral("Record deleted by user action"));
        dlg.expVal->clear();
        QVERIFY(!dlg.okBtn->isEnabled());
        // A real key press this time, not setValue(), so the button is seen to follow typing as
        // well.
        QTest::keyClick(dlg.expVal, Qt::Key_A);
        QVERIFY(dlg.okBtn->isEnabled());
        const int beeps = beepCount();
        // "|" separates the fields of a stored record line, so a typed one would split the reason
        // in two. The key is swallowed with a beep and the field still holds "a".
        QTest::keyClick(dlg.expVal, Qt::Key_Bar, Qt::NoModifier);
        QCOMPARE(beepCount(), beeps + 1);
        QCOMPARE(dlg.getValue(), QStringLiteral("a"));
        dlg.okBtn->click();
        QCOMPARE(dlg.result(), int(QDialog::Accepted));
    }

    // Escape must reject even though a reason is filled in and the accept button is on. The dialog
    // is really shown here, so that being invisible at the end proves it was closed.
    void escapeRejects()
    {
        UnmarkForm dlg;
        dlg.setValue(QStringLiteral("why"));
        dlg.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dlg));
        QTest::keyClick(&dlg, Qt::Key_Escape);
        QCOMPARE(dlg.result(), int(QDialog::Rejected));
        QVERIFY(!dlg.isVisible());
    }
};
OST_TEST(UnmarkFormTest)

// The lost-page dialog: marking sets the marker and drops the page's
// queries and reasons, unmarking gives the marker status 7 and adds the
// "No longer lost: " reason; without the right it only shows.
class LostFormTest : public QObject
{
    Q_OBJECT

    static Record *lostRecord(int code)
    {
        // Gives a lost page of plate 2, visit 1, patient 1001 whose marker carries the given
        // reason code and fixed text and time. The caller owns the record and puts it in a
        // unique_ptr.
        Record *r = DialogStudy::record(0, 2, 1, 1001);
        auto *m = new LOST_record();
        m->reasonCode = code;
        m->reasonText = QStringLiteral("gone");
        m->created = QStringLiteral("2026/11/02 10:00:00");
        r->setLOST(m);
        return r;
    }

private slots:
    void cleanup() { ModalSeam::clear(); }

    void markSetsTheMarkerAndDropsQueriesAndReasons()
    {
        DialogStudy s;
        std::unique_ptr<Record> r(DialogStudy::record(1, 2, 1, 1001));
        r->addRSN(new RSN_record(7));
        // The query's line bears the same keys as the record: study 254, plate 2, visit 1, patient
        // 1001.
        r->addQC(new QC_record(QStringLiteral("1|1|0000/0000000|254|2|1|1001|6|1||||Weight (kg)|72.5|3|1|Please "
                                              "confirm|Note|monitor 26/11/02 10:00:00|monitor 26/11/02 10:00:00||1|")));
        // Makes sure that the reason and the query are there to begin with; otherwise their
        // absence after marking would prove nothing.
        QVERIFY(r->getRSN(7, true));
        QVERIFY(!r->getQcList().isEmpty());
        LostForm dlg;
        // The level the new marker is to carry: 4 set here is read back as m->level after the
        // click.
        dlg.signLevel = 4;
        dlg.setRecord(s.study.get(), r.get(), LostForm::PAGE_MARK_LOST);
        // The prompt at index 0 and ten reasons after it, so the index in the box is also the
        // reason code: choosing entry 7, "Patient died", stores reasonCode 7.
        QCOMPARE(dlg.typeBox->count(), 11);
        QCOMPARE(dlg.typeBox->itemText(0), QStringLiteral("Select a reason..."));
        QCOMPARE(dlg.typeBox->itemText(7), QStringLiteral("Patient died"));
        QVERIFY(dlg.markBtn->isVisibleTo(&dlg));
        QVERIFY(!dlg.markBtn->isEnabled());
        // The creation time stays hidden because there is no marker yet that could have one.
        QVERIFY(!dlg.crtVal->isVisibleTo(&dlg));
        QVERIFY(dlg.idVal->text().contains(QStringLiteral(", <b>Page:</b> Vital &lt;signs&gt;")));
        dlg.typeBox->setCurrentIndex(7);
        // setCurrentIndex() does not emit activated(), which Qt keeps for a choice made by the
        // user. It is emitted by hand so that the dialog reacts and turns Mark on.
        emit dlg.typeBox->activated(7);
        QVERIFY(dlg.markBtn->isEnabled());
        dlg.expVal->setPlainText(QStringLiteral("  moved \n\n  abroad  "));
        dlg.markBtn->click();
        QCOMPARE(dlg.result(), int(QDialog::Accepted));
        LOST_record *m = r->getLOST(true);
        QVERIFY(m);
        QCOMPARE(m->status, 0);
        QCOMPARE(m->level, 4);
        QCOMPARE(m->reasonCode, 7);
        QCOMPARE(m->reasonText, QStringLiteral("moved abroad"));
        // A new marker has not been edited since it was made, so both times are the same.
        QCOMPARE(m->modified, m->created);
        // Marking took the page from status 1 to 0, the status of a lost page.
        QCOMPARE(r->getStatus(), 0);
        QVERIFY(!r->getRSN(7, true));
        QVERIFY(r->getQcList().isEmpty());
    }

    // Cancelling must leave the page at status 1 and without a marker.
    void cancelLeavesTheRecordAndPipeIsRefused()
    {
        DialogStudy s;
        std::unique_ptr<Record> r(DialogStudy::record(1, 2, 1, 1001));
        LostForm dlg;
        dlg.setRecord(s.study.get(), r.get(), LostForm::PAGE_MARK_LOST);
        const int beeps = beepCount();
        QTest::keyClick(dlg.expVal, Qt::Key_Bar, Qt::NoModifier);
        QCOMPARE(beepCount(), beeps + 1);
        QVERIFY(dlg.expVal->toPlainText().isEmpty());
        dlg.cancelBtn->click();
        QCOMPARE(dlg.result(), int(QDialog::Rejected));
        QVERIFY(!r->getLOST(true));
        QCOMPARE(r->getStatus(), 1);
    }

    void unmarkAddsTheReasonAndMarksTheMarkerRemoved()
    {
        DialogStudy s;
        std::unique_ptr<Record> r(lostRecord(3));
        LostForm dlg;
        dlg.signLevel = 2;
        dlg.setRecord(s.study.get(), r.get(), LostForm::PAGE_UNMARK_LOST);
        // For unmarking there is nothing to choose: the box holds the marker's own reason alone,
        // code 3 here, and the explanation can be read but not edited.
        QCOMPARE(dlg.typeBox->count(), 1);
        QCOMPARE(dlg.typeBox->itemText(0), QStringLiteral("Data not available"));
        QCOMPARE(
            dlg.crtVal->text(), s.study->toLocalString(QStringLiteral("2026/11/02 10:00:00"), VXdateTime::DT_Type(0)));
        QVERIFY(dlg.crtVal->isVisibleTo(&dlg));
        QVERIFY(dlg.unmarkBtn->isEnabled());
        QVERIFY(!dlg.markBtn->isVisibleTo(&dlg));
        QVERIFY(dlg.expVal->isReadOnly());

        // Refused prompt: nothing changes.
        ModalSeam::setNextAnswer(QStringLiteral("UnmarkForm"), 0);
        // Unmark first opens an UnmarkForm on top of this dialog. The queued 0 declines it, so the
        // marker must keep status 0 and no reason may have been added.
        dlg.unmarkBtn->click();
        QCOMPARE(r->getLOST(true)->status, 0);
        QVERIFY(!r->getRSN(6, true));

        // A "|" the caller's text brings in becomes "?".
        dlg.setUnmarkText(QStringLiteral("found | after all"));
        ModalSeam::setNextAnswer(QStringLiteral("UnmarkForm"), 1);
        dlg.unmarkBtn->click();
        QCOMPARE(ModalSeam::lastTitle(), QStringLiteral("Ostrella - Unmark Page Lost"));
        QCOMPARE(ModalSeam::lastText(), dlg.idVal->text());
        QCOMPARE(dlg.result(), int(QDialog::Accepted));
        RSN_record *why = r->getRSN(6, true);
        QVERIFY(why);
        QCOMPARE(why->text, QStringLiteral("No longer lost: found ? after all"));
        QCOMPARE(why->status, 3);
        QCOMPARE(why->level, 2);
        // QCOMPARE wants both sides of one type, hence the LL and u endings.
        QCOMPARE(why->pid, 1001LL);
        QCOMPARE(why->plate, 2u);
        // Unmarking does not take the marker off the record: only its status and level change, to
        // 7 and 2, while reason 3 and "gone" stay. So the presence of a marker does not by itself
        // mean that the page is lost.
        LOST_record *m = r->getLOST(true);
        QCOMPARE(m->status, 7);
        QCOMPARE(m->level, 2);
        QCOMPARE(m->reasonCode, 3);
        QCOMPARE(m->reasonText, QStringLiteral("gone"));
        QCOMPARE(r->getStatus(), 0);
    }

    // The rights "1,2,3" do not allow marking, so setRecord() turns the requested mode into the
    // view mode. Callers must ask getMode() for what they got and not rely on the mode they
    // passed.
    void withoutTheRightOnlyShows()
    {
        DialogStudy s(QStringLiteral("1,2,3"));
        std::unique_ptr<Record> r(DialogStudy::record(1, 2, 1, 1001));
        LostForm dlg;
        dlg.setRecord(s.study.get(), r.get(), LostForm::PAGE_MARK_LOST);
        QCOMPARE(dlg.getMode(), LostForm::PAGE_VIEW_LOST);
        QCOMPARE(dlg.typeBox->count(), 11);
        QCOMPARE(dlg.typeBox->currentText(), QStringLiteral("Select a reason..."));
        QVERIFY(!dlg.markBtn->isVisibleTo(&dlg));
        // In view mode the Unmark button is shown but disabled, and Mark is hidden.
        QVERIFY(dlg.unmarkBtn->isVisibleTo(&dlg));
        QVERIFY(!dlg.unmarkBtn->isEnabled());
        QVERIFY(dlg.expVal->isReadOnly());
    }

    void markerlessPagesAndEmptyRecords()
    {
        DialogStudy s;
        // Status 0 but no marker, so there is no reason code to look up. The dialog falls back on
        // "Patient missed visit" and does not leave the box empty.
        std::unique_ptr<Record> r(DialogStudy::record(0, 2, 1, 1001));
        LostForm dlg;
        dlg.setRecord(s.study.get(), r.get(), LostForm::PAGE_UNMARK_LOST);
        QCOMPARE(dlg.typeBox->currentText(), QStringLiteral("Patient missed visit"));

        // A record without keys: setRecord() fills nothing in. The label keeps its "ID", the box
        // has no entries and neither button can be clicked, although marking was asked for.
        Record empty;
        LostForm blank;
        blank.setRecord(s.study.get(), &empty, LostForm::PAGE_MARK_LOST);
        QCOMPARE(blank.idVal->text(), QStringLiteral("ID"));
        QCOMPARE(blank.typeBox->count(), 0);
        QVERIFY(!blank.markBtn->isEnabled() && !blank.unmarkBtn->isEnabled());

        // Reason 42 lies past the ten known ones and must be shown as "Unknown", not looked up
        // outside the list.
        std::unique_ptr<Record> odd(lostRecord(42));
        LostForm view;
        view.setRecord(s.study.get(), odd.get(), LostForm::PAGE_VIEW_LOST);
        QCOMPARE(view.typeBox->currentText(), QStringLiteral("Unknown"));
    }
};
OST_TEST(LostFormTest)

// The next-page stop: the automatic answer by the enabled buttons, and the
// New button by the right to add patients.
class NextMesgTest : public QObject
{
    Q_OBJECT

private slots:
    // The mode tells the caller where to go: 1 next, 2 new patient, 3 top, 0 nowhere. Next wins
    // when both buttons are on, and with both off the dialog is rejected.
    void autoAnswer_data()
    {
        QTest::addColumn<bool>("nextOn");
        QTest::addColumn<bool>("topOn");
        QTest::addColumn<int>("result");
        QTest::addColumn<int>("mode");
        QTest::newRow("next") << true << true << int(QDialog::Accepted) << 1;
        QTest::newRow("next disabled: top") << false << true << int(QDialog::Accepted) << 3;
        QTest::newRow("both disabled") << false << false << int(QDialog::Rejected) << 0;
    }

    void autoAnswer()
    {
        QFETCH(bool, nextOn);
        QFETCH(bool, topOn);
        QFETCH(int, result);
        QFETCH(int, mode);
        NextMesg dlg(nullptr);
        dlg.setPatient(1001, false);
        dlg.setNextButtonEnabled(nextOn);
        dlg.topBtn->setEnabled(topOn);
        // The answer is given during this call, without exec(), so the buttons must be in their
        // final state before it.
        dlg.setAutoAnswer();
        QCOMPARE(dlg.result(), result);
        QCOMPARE(dlg.getRetMode(), mode);
    }

    void newPatientButton()
    {
        // Right 1, which allows adding patients, is left out. The New button is then still offered
        // but disabled.
        DialogStudy noAdd(QStringLiteral("2,3,4"));
        NextMesg dlg(noAdd.study.get());
        QVERIFY(dlg.topBtn->text().contains(QLatin1Char('\n')));
        // With true the dialog shows New where Next would stand.
        dlg.setPatient(1001, true);
        QCOMPARE(dlg.windowTitle(), QStringLiteral("Patient 1001"));
        QVERIFY(!dlg.nextBtn->isVisibleTo(&dlg));
        QVERIFY(dlg.newBtn->isVisibleTo(&dlg));
        QVERIFY(!dlg.newBtn->isEnabled());
        // The hidden Next button still answers.
        dlg.setAutoAnswer();
        QCOMPARE(dlg.getRetMode(), 1);

        DialogStudy add;
        NextMesg other(add.study.get());
        other.setPatient(1001, true);
        QVERIFY(other.newBtn->isEnabled());
        // Qt delivers a shortcut only to the active window, so the dialog has to be on screen and
        // active before Alt+N is sent.
        other.show();
        other.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&other));
        // A shortcut clicks the button a moment later.
        QTest::keyClick(&other, Qt::Key_N, Qt::AltModifier);
        QTRY_COMPARE(other.getRetMode(), 2);
        QCOMPARE(other.result(), int(QDialog::Accepted));
    }
};
OST_TEST(NextMesgTest)

// The add-patient dialog: OK follows the two ids, and the id is checked
// against the site's ranges and the user's patients.
class AddPatientTest : public QObject
{
    Q_OBJECT

    struct Bench
    {
        // Members are destroyed in reverse order: the dialog goes before the tree and the study it
        // was given pointers to. A new member the dialog uses belongs above dlg.
        DialogStudy s;
        QTreeWidget tree;
        RecordTreeItem *site;
        std::unique_ptr<AddPatient> dlg;
        QList<qint64> added;

        explicit Bench(const QString &patients = QStringLiteral("*"), int siteNumber = 1)
            : s(QStringLiteral("1,2,3,4"), patients)
        {
            site = new RecordTreeItem(&tree);
            // Column 3 of a tree item holds its number, here the site's, which the dialog reads
            // back for its label.
            site->setText(3, QString::number(siteNumber));
            dlg = std::make_unique<AddPatient>();
            // The slot holds this, which is sound because the Bench owns the dialog and the
            // connection ends with it. An id is noted only when the signal names the Bench's own
            // site item, so added also checks the item sent.
            QObject::connect(dlg.get(), &AddPatient::NewPatientID, [this](RecordTreeItem *item, qint64 id) {
                if (item == site)
                    added << id;
            });
            dlg->setStudySite(s.study.get(), site);
        }
        // setText() does not run a validator, so ids that could not be typed can be put in as
        // well. The confirmation goes in last, once the id it is compared with is there.
        void type(const QString &id, const QString &again)
        {
            dlg->pidVal->setText(id);
            dlg->confirmVal->setText(again);
        }
    };

private slots:
    void okFollowsMatchingIds()
    {
        Bench b;
        QCOMPARE(b.dlg->siteLbl->text(), QStringLiteral("Please enter patient ID for site 1:"));
        QVERIFY(!b.dlg->addBtn->isEnabled());
        b.type(QStringLiteral("1234"), QStringLiteral("12345"));
        QVERIFY(!b.dlg->addBtn->isEnabled());
        b.dlg->confirmVal->setText(QStringLiteral("1234"));
        QVERIFY(b.dlg->addBtn->isEnabled());
        // As soon as the ids match, the focus jumps to OK, so a user can go on without reaching
        // for the mouse.
        QCOMPARE(b.dlg->focusWidget(), b.dlg->addBtn);
        b.dlg->addBtn->click();
        QCOMPARE(b.added, QList<qint64> { 1234 });
        QCOMPARE(b.dlg->result(), int(QDialog::Accepted));
        // Only digits, at most 19, reach the fields.
        QTest::keyClicks(b.dlg->pidVal, QStringLiteral("12a3"));
        QVERIFY(!b.dlg->pidVal->text().contains(QLatin1Char('a')));
    }

    void refusals_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("again");
        QTest::addColumn<bool>("byReturn");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("confirmCleared");
        // One more than the largest 64-bit signed number, 9223372036854775807. It has 19 digits
        // and so passes the length limit; only the conversion to a number can refuse it.
        const QString big = QStringLiteral("9223372036854775808");
        QTest::newRow("too big by OK") << big << big << false << "Invalid patient ID" << false;
        QTest::newRow("too big by Return") << big << big << true << "Invalid patient ID" << false;
        // A valid number, but not one of site 1's. The confirmation is emptied and the id
        // selected, so the next key typed replaces it.
        QTest::newRow("outside the site")
            << "2001"
            << "2001" << false << "This patient ID is not in the ID range for this site." << true;
        QTest::newRow("Return, empty") << ""
                                       << "" << true << "Please enter patient ID" << false;
        // Return can be pressed while OK is still off, so it has to check more: first that there
        // is an id, then that there is a confirmation, then that the two agree.
        QTest::newRow("Return, no confirmation") << "1200"
                                                 << "" << true << "Please confirm the Patient ID" << false;
        QTest::newRow("Return, ids differ") << "1200"
                                            << "1201" << true << "Please confirm the Patient ID" << true;
    }

    void refusals()
    {
        QFETCH(QString, id);
        QFETCH(QString, again);
        QFETCH(bool, byReturn);
        QFETCH(QString, message);
        QFETCH(bool, confirmCleared);
        Bench b;
        b.type(id, again);
        if (byReturn)
            b.dlg->slotReturnPressed();
        else
            b.dlg->slotAdd();
        QCOMPARE(b.dlg->mesgLbl->text(), message);
        QVERIFY(b.added.isEmpty());
        QCOMPARE(b.dlg->result(), int(QDialog::Rejected));
        // A row that gave no confirmation ends with an empty field whether or not the dialog
        // cleared it, hence the second condition.
        QCOMPARE(b.dlg->confirmVal->text().isEmpty(), confirmCleared || again.isEmpty());
        // The focus goes to the field that has to be corrected: the confirmation when that is
        // missing or differs, else the id.
        if (message.startsWith(QStringLiteral("Please confirm")))
            QCOMPARE(b.dlg->focusWidget(), b.dlg->confirmVal);
        else
            QCOMPARE(b.dlg->focusWidget(), b.dlg->pidVal);
        if (confirmCleared && !message.startsWith(QStringLiteral("Please confirm")))
            QCOMPARE(b.dlg->pidVal->selectedText(), id);
    }

    // When nothing is wrong with the input, Return goes on to add the patient just as OK does.
    void returnWithMatchingIdsAdds()
    {
        Bench b;
        b.type(QStringLiteral("1500"), QStringLiteral("1500"));
        b.dlg->slotReturnPressed();
        QCOMPARE(b.added, QList<qint64> { 1500 });
    }

    void noPermissionAndUnknownSite()
    {
        // 1500 is in site 1's range, as the other tests add it there, but not among the user's
        // patients 1001 to 1100. The refusal therefore comes from the user's rights and not from
        // the site.
        Bench b(QStringLiteral("1001-1100"));
        b.type(QStringLiteral("1500"), QStringLiteral("1500"));
        b.dlg->slotAdd();
        QCOMPARE(b.dlg->mesgLbl->text(), QStringLiteral("No permission on this patient."));
        QVERIFY(b.added.isEmpty());

        // The study has no site 42. The dialog closes as accepted but sends no id, so a caller
        // must wait for the signal and not take Accepted as proof that a patient was added.
        Bench unknown(QStringLiteral("*"), 42);
        unknown.type(QStringLiteral("1500"), QStringLiteral("1500"));
        unknown.dlg->slotAdd();
        QCOMPARE(unknown.dlg->result(), int(QDialog::Accepted));
        QVERIFY(unknown.added.isEmpty());
    }
};
OST_TEST(AddPatientTest)

// The add-assessments dialog: interim entries as groups, the patient's
// visits hidden, the chosen visits in tree order, and the label
// preference.
class VisitFormTest : public QObject
{
    Q_OBJECT

    static QTreeWidgetItem *visitItem(VisitForm &f, int visit)
    {
        // Visits are the children of the groups, with their number in column 1. The search reads
        // that and not the label in column 0, which changes with the preference.
        for (int g = 0; g < f.visitTree->topLevelItemCount(); ++g)
            for (int c = 0; c < f.visitTree->topLevelItem(g)->childCount(); ++c)
                if (f.visitTree->topLevelItem(g)->child(c)->text(1).toInt() == visit)
                    return f.visitTree->topLevelItem(g)->child(c);
        // click() uses the result unchecked, so it may only be called with a visit that is in the
        // tree.
        return nullptr;
    }
    static void click(VisitForm &f, int visit, bool on)
    {
        QTreeWidgetItem *item = visitItem(f, visit);
        // The box is changed before the slot runs, which is the order a user's click gives.
        item->setCheckState(0, on ? Qt::Checked : Qt::Unchecked);
        f.slotItemSelected(item, 0);
    }

private slots:
    void groupsAndChoices()
    {
        DialogStudy s;
        VisitForm f;
        f.setStudy(s.study.get());
        f.initForm({ 1, 2 });
        QCOMPARE(f.visitTree->topLevelItemCount(), 2);
        QTreeWidgetItem *extra = f.visitTree->topLevelItem(0);
        QCOMPARE(extra->text(0), QStringLiteral("50~52 Extra 50+"));
        QCOMPARE(extra->childCount(), 3);
        QCOMPARE(extra->child(1)->text(0), QStringLiteral("51 : Extra 51"));
        QCOMPARE(f.mesgLbl->text(), QStringLiteral("Open and select the assessments you wish to add:"));
        QVERIFY(!f.okBtn->isEnabled());
        QCOMPARE(f.visitTree->currentItem(), extra);
        QVERIFY(!extra->isExpanded());

        click(f, 51, true);
        click(f, 60, true);
        click(f, 50, true);
        click(f, 51, false);
        QVERIFY(f.okBtn->isEnabled());
        // The group's own row is no visit, so selecting it must leave the choice as it is.
        f.slotItemSelected(extra, 1);
        // Until OK the visits stand in the order they were checked: 51, 60, 50 went in and 51 came
        // out again, leaving 60, 50. slotOk() then puts them in tree order, 50, 60.
        QCOMPARE(f.selectedVisits, (QList<int> { 60, 50 }));
        f.slotOk();
        QCOMPARE(f.result(), int(QDialog::Accepted));
        QCOMPARE(f.selectedVisits, (QList<int> { 50, 60 }));

        // The patient has 50 now: it is hidden and unchecked, never returned.
        f.initForm({ 50, 60, 61 });
        QVERIFY(visitItem(f, 50)->isHidden());
        QCOMPARE(visitItem(f, 50)->checkState(0), Qt::Unchecked);
        // Both visits of the second group, 60 and 61, now belong to the patient, so the group
        // disappears with them.
        QVERIFY(f.visitTree->topLevelItem(1)->isHidden());
        QVERIFY(extra->isExpanded());
        QVERIFY(!f.okBtn->isEnabled());
        // Called directly, since the button is off. The earlier choice of 50 and 60 must not
        // survive the new initForm(), and the list comes out empty.
        f.slotOk();
        QVERIFY(f.selectedVisits.isEmpty());
        QVERIFY(!extra->isExpanded());
    }

    void nothingLeft()
    {
        DialogStudy s;
        VisitForm f;
        f.setStudy(s.study.get());
        f.initForm({ 50, 51, 52, 60, 61 });
        QCOMPARE(f.mesgLbl->text(), QStringLiteral("No more assessments available."));
        QVERIFY(f.visitTree->topLevelItem(0)->isHidden() && f.visitTree->topLevelItem(1)->isHidden());
        QVERIFY(!f.okBtn->isEnabled());
        // No study was set at all. The form must cope with that and show the same message as for a
        // study with nothing left.
        VisitForm none;
        none.initForm({});
        QCOMPARE(none.mesgLbl->text(), QStringLiteral("No more assessments available."));
    }

    void labelPreference()
    {
        DialogStudy s;
        VisitForm f;
        f.setStudy(s.study.get());
        // Before the tree exists only the mode is kept.
        f.setPreference(0x800);
        QCOMPARE(f.getLabelMode(), 0x800);
        f.initForm({});
        QTreeWidgetItem *extra = f.visitTree->topLevelItem(0);
        // initForm() writes the group's number and label side by side whatever mode was kept. The
        // mode shapes the texts only when setPreference() is called with the tree in place.
        QCOMPARE(extra->text(0), QStringLiteral("50~52 Extra 50+"));
        // 0x1000 leaves the label alone, 0x800 the number alone, and 0 shows both with " : "
        // between them. Groups and single visits follow the same rule.
        f.setPreference(0x1000);
        QCOMPARE(extra->text(0), QStringLiteral("Extra 50+"));
        QCOMPARE(visitItem(f, 52)->text(0), QStringLiteral("Extra 52"));
        f.setPreference(0x800);
        QCOMPARE(extra->text(0), QStringLiteral("50~52"));
        QCOMPARE(visitItem(f, 52)->text(0), QStringLiteral("52"));
        f.setPreference(0);
        QCOMPARE(extra->text(0), QStringLiteral("50~52 : Extra 50+"));
        QCOMPARE(visitItem(f, 52)->text(0), QStringLiteral("52 : Extra 52"));
    }

    void hugeRangesStopWithAMessage()
    {
        DialogStudy s;
        // The range ends at 4000000000, beyond the 2147483647 a 32-bit int can hold, and far more
        // rows than a tree could take. The form must stop at MaxVisits and say so.
        QString visits = QStringLiteral("1~4000000000|I|Any %S|||||1\n");
        QTextStream v(&visits);
        // The study's own entries go first, so that the huge range becomes the first group in the
        // tree.
        s.study->visitMap.deleteRecords();
        s.study->visitMap.load(v);
        ModalSeam::setNextAnswer(QStringLiteral("MesgForm"), 1);
        VisitForm f;
        f.setStudy(s.study.get());
        f.initForm({});
        QCOMPARE(f.visitTree->topLevelItem(0)->childCount(), VisitForm::MaxVisits);
        QCOMPARE(ModalSeam::lastDialog(), QStringLiteral("MesgForm"));
        // This class has no cleanup() of its own, so the message must be cleared here to keep it
        // from the tests that follow.
        ModalSeam::clear();
    }
};
OST_TEST(VisitFormTest)

// The lost-assessment dialog before it writes: the save button by the
// reason, and a lock that cannot be had.
class LostVisitTest : public QObject
{
    Q_OBJECT

private slots:
    void cleanup() { ModalSeam::clear(); }

    // What turns Save on depends on the mode. For marking it is the reason picked in the box, and
    // going back to the prompt turns it off again; for unmarking the box is gone and the typed
    // text counts, which must be more than white space.
    void saveFollowsTheReason()
    {
        LostVisit dlg;
        dlg.setLostMode(LostVisit::VISIT_MARK_LOST);
        QCOMPARE(dlg.windowTitle(), QStringLiteral("Ostrella - Mark Assessment Lost"));
        QVERIFY(!dlg.saveBtn->isEnabled());
        QCOMPARE(dlg.whyBox->count(), 11);
        dlg.whyBox->setCurrentIndex(7);
        emit dlg.whyBox->activated(7);
        QVERIFY(dlg.saveBtn->isEnabled());
        dlg.whyBox->setCurrentIndex(0);
        emit dlg.whyBox->activated(0);
        QVERIFY(!dlg.saveBtn->isEnabled());

        dlg.setLostMode(LostVisit::VISIT_UNMARK_LOST);
        QCOMPARE(dlg.windowTitle(), QStringLiteral("Ostrella - Unmark Assessment Lost"));
        QCOMPARE(dlg.detailLbl->text(), QStringLiteral("Reason"));
        QVERIFY(!dlg.whyBox->isVisibleTo(&dlg));
        dlg.reasonVal->setPlainText(QStringLiteral("  \n "));
        QVERIFY(!dlg.saveBtn->isEnabled());
        dlg.reasonVal->setPlainText(QStringLiteral("found"));
        QVERIFY(dlg.saveBtn->isEnabled());
        const int beeps = beepCount();
        QTest::keyClick(dlg.reasonVal, Qt::Key_Bar, Qt::NoModifier);
        QCOMPARE(beepCount(), beeps + 1);
    }

    void lockRefusedWithoutAConnection()
    {
        DialogStudy s;
        QTreeWidget tree;
        // The dialog gets only the visit's item and climbs to the patient and the site through its
        // parents, so the three must be nested this way with their numbers in column 3.
        auto *site = new RecordTreeItem(&tree);
        site->setText(3, QStringLiteral("1"));
        auto *patient = new RecordTreeItem(site);
        patient->setText(3, QStringLiteral("1001"));
        auto *visit = new RecordTreeItem(patient);
        visit->setText(3, QStringLiteral("1"));
        LostVisit dlg;
        dlg.setLostMode(LostVisit::VISIT_MARK_LOST);
        // With true the dialog takes the lock of the whole assessment itself before it saves, and
        // this is the lock that cannot be had here.
        dlg.setVisitItem(s.study.get(), visit, true);
        QCOMPARE(dlg.idLbl->text(),
            QStringLiteral("<b>Site:</b> 1, <b>Patient:</b> 1001, <b>Assessment:</b> Baseline &lt;1&gt;"));
        ModalSeam::setNextAnswer(QStringLiteral("MesgForm"), 1);
        dlg.whyBox->setCurrentIndex(1);
        // Called directly, so it does not matter that activated() was not emitted and the button
        // is still off.
        dlg.slotSave();
        QCOMPARE(dlg.result(), int(QDialog::Rejected));
        QCOMPARE(ModalSeam::lastTitle(), QStringLiteral("Ostrella - Database Lock"));
        // The connection is down: the request says so, not "in use".
        QCOMPARE(ModalSeam::lastText(), QStringLiteral("<br>Not connected"));
    }
};
OST_TEST(LostVisitTest)

// The lost-assessment dialog against vxserver: only missing required
// pages are marked, a page the server refuses keeps its record and is
// named in the summary with the cause, and unmarking takes the lost pages
// back.
class LostVisitServerTest : public QObject
{
    Q_OBJECT
    ost::VxServerProcess server;

    // The monitor's second session on the demo study, beside the one under
    // test: it holds locks and reads pages as another client would.
    static bool openOther(ost::VxHttpClient &other) { return other.openStudy(); }

    // Stands in for an assessment in the data tree: site, patient and visit, with one page item
    // per plate. The items are given bare pointers, and the list of records keeps what they point
    // to alive.
    struct Assessment
    {
        QTreeWidget tree;
        RecordTreeItem *visit = nullptr;
        QList<std::shared_ptr<Record>> records;

        Assessment(qint64 pid, int visitNumber, const QList<int> &plates)
        {
            auto *site = new RecordTreeItem(&tree);
            site->setText(3, QStringLiteral("1"));
            auto *patient = new RecordTreeItem(site);
            patient->setText(3, QString::number(pid));
            visit = new RecordTreeItem(patient);
            visit->setText(3, QString::number(visitNumber));
            for (int plate : plates) {
                auto *page = new RecordTreeItem(visit);
                page->setText(3, QString::number(plate));
                // The values fill in plate, visit and patient in that order. Plate 12 of visit 3
                // for patient 1002 gives "3|0|0000/0000000|254|12|3|1002|||0|||", a blank page of
                // status 3.
                auto r = std::make_shared<Record>(LocalLine::ofFile(
                    QStringLiteral("3|0|0000/0000000|254|%1|%2|%3|||0|||").arg(plate).arg(visitNumber).arg(pid)));
                // Marks the page as one the server is not known to hold, which makes it a
                // candidate for being marked lost.
                r->isNew = true;
                page->setRecord(r.get());
                records << r;
            }
        }
        // The index is the place in the list of plates, not the plate number: with { 1, 2, 3, 12 }
        // plate 12 is record(3).
        Record *record(int index) { return records.at(index).get(); }
    };

private slots:
    void initTestCase()
    {
        QString why;
        // Where vxserver cannot be started, the whole class is skipped with the cause and does not
        // fail.
        if (!server.start(&why))
            QSKIP(qPrintable(why));
        // Week 2 to 4 require pages 1, 2 and 12; page 3 stays optional.
        QFile map(server.dataDir() + QStringLiteral("/studies/254/visitmap"));
        QVERIFY(map.open(QIODevice::WriteOnly | QIODevice::Truncate));
        map.write("0|X|Screening|||||1\n1|B|Baseline|||||2|3||||3,2\n2-4|S|Week %S|||||1,2,12|3\n"
                  "90|O|Unscheduled visit|||||3|2\n99|F|Final visit|||||2|3\n");
        map.close();
        // The visit map was changed under a running server, so the server is started again to work
        // with the new one. The file is closed first, so that all of it is on disk by then.
        QVERIFY(server.restart(&why));
        QVERIFY(trustTestServer());
    }

    void cleanup() { ModalSeam::clear(); }

    void markThenUnmark()
    {
        DemoSession s;
        QVERIFY(s.openStudy(server.port(), QStringLiteral("monitor"), QStringLiteral("Monitor254!")));
        ost::VxHttpClient other(server.port());
        QVERIFY(openOther(other));
        // Another session holds page 12: its save fails.
        QCOMPARE(other.get("/DEdid?cmd=lock&id=1002&visit=3&plate=12").status, 200);

        Assessment a(1002, 3, { 1, 2, 3, 12 });
        {
            LostVisit dlg;
            dlg.setLostMode(LostVisit::VISIT_MARK_LOST);
            // With false the dialog takes no assessment lock. Each page is then locked on its own,
            // so the lock held on page 12 stops that page and lets 1 and 2 through.
            dlg.setVisitItem(s.study.get(), a.visit, false);
            dlg.whyBox->setCurrentIndex(2);
            dlg.reasonVal->setPlainText(QStringLiteral(" not   done "));
            dlg.slotSave();
            // The dialog is accepted although one page failed. Of the four pages, 1 and 2 were
            // marked, 3 is optional and was passed over, and 12 was refused; changedPlates and the
            // summary tell them apart.
            QCOMPARE(dlg.result(), int(QDialog::Accepted));
            QCOMPARE(dlg.changedPlates, (QList<int> { 1, 2 }));
            const QString summary = dlg.getSummary();
            QVERIFY2(summary.contains(QStringLiteral("<b>2 pages marked lost:</b><br><br>1 : ")), qPrintable(summary));
            QVERIFY(summary.contains(QStringLiteral("<b>1 pages not saved:</b><br><br>12 : ")));
            // The refused page says why: under no lock of the dialog's, the
            // write takes the page's own lock first, which the other session
            // holds, and nothing is sent.
            QVERIFY2(summary.contains(QStringLiteral("12 : Concomitant medication<br>&nbsp;&nbsp;&nbsp;Nothing was "
                                                     "stored: the lock of patient 1002, visit 3, plate 12")),
                qPrintable(summary));
            QVERIFY2(summary.contains(QStringLiteral("Locked by another user")), qPrintable(summary));
            QVERIFY(!summary.contains(QStringLiteral("<br>3 : ")));
        }
        QVERIFY(a.record(0)->isLost(false));
        QCOMPARE(a.record(0)->getLOST(true)->reasonCode, 2);
        QCOMPARE(a.record(0)->getLOST(true)->level, 1);
        QVERIFY(!a.record(2)->getLOST(true));
        // The refused page is as it was.
        QVERIFY(!a.record(3)->getLOST(true));
        QCOMPARE(a.record(3)->getStatus(), 3);
        QVERIFY(a.record(3)->isNew);

        // Read over the other session, so this is what the server stores and not the client's
        // copy: status 0 and level 1 in front, then reason 2 with its text simplified.
        const ost::VxReply stored = other.get("/DEdid?cmd=getrecord&id=1002&visit=3&plate=2");
        QCOMPARE(stored.status, 200);
        QVERIFY2(stored.body.startsWith("d|0|1|"), stored.body.constData());
        QVERIFY(stored.body.contains("|2|not done|"));
        // For the optional page no record was created at all.
        QCOMPARE(other.get("/DEdid?cmd=getrecord&id=1002&visit=3&plate=3").status, 404);
        QCOMPARE(other.get("/DEdid?cmd=unlock&id=1002&visit=3&plate=12").status, 200);

        {
            LostVisit dlg;
            dlg.setLostMode(LostVisit::VISIT_UNMARK_LOST);
            dlg.signLevel = 2;
            // With true the dialog now holds a lock on the whole assessment while it saves, and
            // that lock has to be given back afterwards.
            dlg.setVisitItem(s.study.get(), a.visit, true);
            dlg.reasonVal->setPlainText(QStringLiteral("pages | found"));
            dlg.slotSave();
            QCOMPARE(dlg.result(), int(QDialog::Accepted));
            QCOMPARE(dlg.changedPlates, (QList<int> { 1, 2 }));
            QVERIFY(dlg.getSummary().contains(QStringLiteral("<b>2 pages unmarked lost:</b>")));
        }
        RSN_record *why = a.record(1)->getRSN(6, true);
        QVERIFY(why);
        QVERIFY(why->text.startsWith(QStringLiteral("No longer lost: pages")));
        QCOMPARE(why->level, 2);
        // The page is a missing one again, status 3 and new, as before it was marked, though the
        // local copy keeps the marker with status 7.
        QCOMPARE(a.record(1)->getStatus(), 3);
        QCOMPARE(a.record(1)->getLOST(true)->status, 7);
        QVERIFY(a.record(1)->isNew);
        // The blank lost record is gone with its marker.
        QCOMPARE(other.get("/DEdid?cmd=getrecord&id=1002&visit=3&plate=2").status, 404);
        // The assessment lock was released (its unlock goes without a wait).
        QTRY_COMPARE(other.get("/DEdid?cmd=lock&id=1002&visit=3").status, 200);
        // The lock was taken only to show that it was free, and is given back so that it holds up
        // nothing later.
        QCOMPARE(other.get("/DEdid?cmd=unlock&id=1002&visit=3").status, 200);
    }

    // The server fails the lookups: a required page that may hold a record
    // is not taken for a missing one, so nothing is marked over it, and the
    // summary names it among the pages not saved.
    void failedLookupMarksNothing()
    {
        DemoSession s;
        QVERIFY(s.openStudy(server.port(), QStringLiteral("monitor"), QStringLiteral("Monitor254!")));
        ost::VxHttpClient other(server.port());
        QVERIFY(openOther(other));
        const QByteArray before = other.get("/DEdid?cmd=getrecord&id=1001&visit=1&plate=2").body;
        QVERIFY(before.startsWith("d|2|1|"));
        // Baseline requires page 2; page 3 is optional there.
        Assessment a(1001, 1, { 2, 3 });
        // From here on the log holds only what the save sends, so the search for putrecord below
        // cannot hit an earlier request.
        QVERIFY(server.clearLog());
        // The fault is set only after the sign-in and the reading of the page, which need the
        // server to answer properly.
        QVERIFY(server.faultStatus(QStringLiteral("getrecord"), 500, QStringLiteral("Record store offline")));
        LostVisit dlg;
        dlg.setLostMode(LostVisit::VISIT_MARK_LOST);
        // Both local records claim to be new although the server holds page 2. The lookup is what
        // tells the dialog otherwise, and it is the lookup that fails.
        dlg.setVisitItem(s.study.get(), a.visit, false);
        dlg.whyBox->setCurrentIndex(2);
        dlg.slotSave();
        // Lifted before the checks, because the last of them reads the page from the server once
        // more.
        QVERIFY(server.clearFaults());
        QCOMPARE(dlg.result(), int(QDialog::Accepted));
        QVERIFY(dlg.changedPlates.isEmpty());
        const QString summary = dlg.getSummary();
        QVERIFY2(summary.contains(QStringLiteral("<b>0 pages marked lost:</b>")), qPrintable(summary));
        QVERIFY2(summary.contains(QStringLiteral("<b>1 pages not saved:</b><br><br>2 : ")), qPrintable(summary));
        QVERIFY2(summary.contains(QStringLiteral("could not be read to see what the server holds. The server says: "
                                                 "\"Record store offline\"")),
            qPrintable(summary));
        QVERIFY(!server.requestLog().contains("cmd=putrecord"));
        QVERIFY(!a.record(0)->getLOST(true));
        QCOMPARE(other.get("/DEdid?cmd=getrecord&id=1001&visit=1&plate=2").body, before);
    }

    void passwordRefusedKeepsTheDialogOpen()
    {
        DemoSession s;
        QVERIFY(s.openStudy(server.port(), QStringLiteral("monitor"), QStringLiteral("Monitor254!")));
        // Visit 4 is used because the marking test above works on visit 3 of the same patient.
        Assessment a(1002, 4, { 1, 2 });
        // The monitor's role saves with the password only in this copy.
        for (VXrolePerm *row : s.study->getUserPerm()->getRolePermList())
            *row->data() |= 1u << 5;
        // EDC keeps a static pointer to the study, and s is gone when this function ends, so the
        // pointer is reset at the end.
        EDC::setStudy(s.study.get());
        PasswordScript pw;
        pw.answer = 0;
        LostVisit dlg;
        dlg.setLostMode(LostVisit::VISIT_MARK_LOST);
        dlg.setVisitItem(s.study.get(), a.visit, true);
        dlg.whyBox->setCurrentIndex(1);
        dlg.slotSave();
        QCOMPARE(pw.asked, 1);
        QVERIFY(pw.message.contains(QStringLiteral("mark this assessment lost")));
        QCOMPARE(dlg.result(), int(QDialog::Rejected));
        // The password is asked for before the first page is touched, so a refusal leaves none of
        // them changed.
        QVERIFY(dlg.changedPlates.isEmpty());
        QVERIFY(!a.record(0)->getLOST(true));
        EDC::setStudy(nullptr);
    }
};
OST_TEST(LostVisitServerTest)

// The print dialog: the pair of output kinds, the print options and their
// getters, OK by the choices, the list checks and replacing a file.
class PrintFormTest : public QObject
{
    Q_OBJECT

    static void dataUse(PrintForm &f, bool page = true)
    {
        // The state the dialog has when opened from a data page, with all rights. Passing false
        // for page takes away only the "Current page" scope.
        f.setAvailable(true, true);
        f.setEnableOpt(page, true, true, true, false);
        f.setPrintPerm(true, true, true);
    }

private slots:
    void cleanup()
    {
        ModalSeam::clear();
        // Names queued for the file dialog are kept apart from the other answers and need clearing
        // of their own.
        FileDialogSeam::clearAnswers();
    }

    void scopeAndRights()
    {
        PrintForm f(false);
        QCOMPARE(f.windowTitle(), QStringLiteral("Ostrella - Page Setup"));
        QVERIFY(!f.pdfBox->isVisibleTo(&f));
        dataUse(f, false);
        // "Current page" stays checked but disabled: OK waits for a scope.
        QVERIFY(f.plateChk->isChecked());
        QVERIFY(!f.okBtn->isEnabled());
        f.visitChk->setChecked(true);
        QVERIFY(f.okBtn->isEnabled());
        // The scope is returned as a number: 1 for the visit, 2 for the open visit.
        QCOMPARE(f.getPlateOpt(), 1);
        f.openVisitChk->setChecked(true);
        QCOMPARE(f.getPlateOpt(), 2);

        // Here the scope is fine but the right to print data is not there, nor the one for blank
        // books. OK waits until images, the one kind still allowed, are chosen.
        PrintForm noData(false);
        noData.setAvailable(true, true);
        noData.setEnableOpt(true, true, true, true, false);
        noData.setPrintPerm(false, false, true);
        QVERIFY(!noData.dataCk->isChecked() && !noData.dataCk->isEnabled());
        QVERIFY(!noData.bbCk->isEnabled());
        QVERIFY(!noData.okBtn->isEnabled());
        noData.imageCk->setChecked(true);
        QVERIFY(noData.okBtn->isEnabled());
        QCOMPARE(noData.getPrintOpt(), 4);
        noData.imageAllCk->setChecked(true);
        QVERIFY(noData.printAllImages());
    }

    void outputKindsStayAPair()
    {
        PrintForm f(false);
        dataUse(f);
        QVERIFY(f.diCk->isChecked() && !f.bbCk->isChecked());
        // The two kinds are check boxes that act like radio buttons: unchecking the one that is on
        // is undone at once, so there is always a kind to print. Only checking the other one
        // switches.
        f.diCk->setChecked(false);
        QVERIFY(f.diCk->isChecked());
        f.bbCk->setChecked(true);
        QVERIFY(!f.diCk->isChecked());
        QVERIFY(f.isBlankCrfsMode());
        QVERIFY(f.bbFm->isEnabled() && !f.diFm->isEnabled() && !f.printBox->isEnabled());
        f.bbCk->setChecked(false);
        QVERIFY(f.bbCk->isChecked());
        f.diCk->setChecked(true);
        QVERIFY(!f.bbCk->isChecked() && f.diFm->isEnabled());
    }

    void printOptions()
    {
        PrintForm f(false);
        dataUse(f);
        QCOMPARE(f.getPrintOpt(), 1);
        f.blankCk->setChecked(true);
        f.imageCk->setChecked(true);
        // The option is a sum of bits: data 1, blank 2, image 4, so all three give 7. sbsCk counts
        // 8 and stands alone.
        QCOMPARE(f.getPrintOpt(), 7);
        f.sbsCk->setChecked(true);
        QVERIFY(!f.blankCk->isChecked() && !f.imageCk->isChecked());
        QCOMPARE(f.getPrintOpt(), 8);
        f.blankCk->setChecked(true);
        QVERIFY(!f.sbsCk->isChecked());
        // Checking blank ends the 8 mode, and data is back without having been checked again: 1 +
        // 2 = 3.
        QCOMPARE(f.getPrintOpt(), 3);
        QCOMPARE(f.getOutputOpt(), 0);
        f.colorChk->setChecked(true);
        QCOMPARE(f.getOutputOpt(), 1);
    }

    // The page list is "0" when expansion is off, whatever was typed, and "*" when it is on and
    // the field is empty or says ALL. Other text comes back simplified, even if it is no valid
    // list; it is OK that refuses it.
    void expandedPages_data()
    {
        QTest::addColumn<bool>("expand");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("pages");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("off") << false << "1"
                             << "0" << true;
        QTest::newRow("empty") << true << ""
                               << "*" << true;
        QTest::newRow("ALL") << true << " ALL "
                             << "*" << true;
        QTest::newRow("list") << true << " 1,  3~5 "
                              << "1, 3~5" << true;
        QTest::newRow("letter") << true << "1,x"
                                << "1,x" << false;
    }

    void expandedPages()
    {
        QFETCH(bool, expand);
        QFETCH(QString, typed);
        QFETCH(QString, pages);
        QFETCH(bool, accepted);
        PrintForm f(false);
        dataUse(f);
        f.expCk->setChecked(expand);
        QCOMPARE(f.pltVal->isEnabled(), expand);
        f.pltVal->setText(typed);
        QCOMPARE(f.getExpPlates(), pages);
        f.okBtn->click();
        QCOMPARE(f.result(), accepted ? int(QDialog::Accepted) : int(QDialog::Rejected));
        if (!accepted) {
            QCOMPARE(f.msgLbl->text(), QStringLiteral("Invalid page list specified."));
            // OK goes off along with the message, and the focus is put in the field that has to be
            // corrected.
            QVERIFY(!f.okBtn->isEnabled());
            QCOMPARE(f.focusWidget(), f.pltVal);
        }
    }

    void blankBookLists()
    {
        PrintForm f(false);
        f.setPdfFileName(QString());
        // With nothing to print from the data, the blank book is the only kind left, so the dialog
        // starts in that mode with the ID list checked.
        f.setAvailable(false, false);
        QVERIFY(f.isBlankCrfsMode());
        QVERIFY(f.idListCk->isChecked() && f.idVal->isEnabled());
        // A list that is checked but empty keeps OK off. A list that is not checked is returned as
        // empty.
        QVERIFY(!f.okBtn->isEnabled());
        f.idVal->setText(QStringLiteral(" 1001~1005, 1010 "));
        QVERIFY(f.okBtn->isEnabled());
        QCOMPARE(f.getIdList(), QStringLiteral("1001~1005, 1010"));
        QVERIFY(f.getVisitList().isEmpty() && f.getPageList().isEmpty());
        f.vstListCk->setChecked(true);
        QVERIFY(!f.okBtn->isEnabled());
        f.vstVal->setText(QStringLiteral("1-x"));
        f.okBtn->click();
        QCOMPARE(f.msgLbl->text(), QStringLiteral("Invalid visit list specified."));
        QCOMPARE(f.result(), int(QDialog::Rejected));
        // Editing the field takes the message away and lets OK be clicked again.
        f.vstVal->setText(QStringLiteral("1~3"));
        QVERIFY(f.msgLbl->text().isEmpty());
        f.okBtn->click();
        QCOMPARE(f.result(), int(QDialog::Accepted));
    }

    void savingAsksBeforeReplacing()
    {
        QTemporaryDir dir;
        const QString existing = dir.filePath(QStringLiteral("out.pdf"));
        QFile file(existing);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        PrintForm f(true);
        QCOMPARE(f.windowTitle(), QStringLiteral("Ostrella - Save As PDF"));
        QCOMPARE(f.okBtn->text(), QStringLiteral("&Save"));
        dataUse(f);
        // When saving as PDF, a scope and a kind are not enough: OK also waits for a file name.
        QVERIFY(!f.okBtn->isEnabled());
        f.setPdfFileName(existing);
        QVERIFY(f.okBtn->isEnabled());
        QCOMPARE(f.getOutputOpt(), 2);
        // No keeps the dialog open.
        ModalSeam::setNextAnswer(QStringLiteral("AskForm"), 0);
        f.okBtn->click();
        QCOMPARE(ModalSeam::lastDialog(), QStringLiteral("AskForm"));
        QCOMPARE(f.result(), int(QDialog::Rejected));
        ModalSeam::setNextAnswer(QStringLiteral("AskForm"), 1);
        f.okBtn->click();
        QCOMPARE(f.result(), int(QDialog::Accepted));

        // A file picked with "..." is not asked about again.
        PrintForm picked(true);
        dataUse(picked);
        // The name is queued before the click, since the button asks for the file at once.
        FileDialogSeam::setNextAnswer({ existing });
        picked.fileBtn->click();
        QCOMPARE(picked.getPdfFileName(), existing);
        // Starts from a clean record, so that an empty lastDialog() after the click means this OK
        // raised no question.
        ModalSeam::clear();
        picked.okBtn->click();
        QCOMPARE(ModalSeam::pending(), 0);
        QVERIFY(ModalSeam::lastDialog().isEmpty());
        QCOMPARE(picked.result(), int(QDialog::Accepted));

        // A folder is no file name.
        PrintForm folder(true);
        dataUse(folder);
        folder.setPdfFileName(dir.path());
        folder.okBtn->click();
        QCOMPARE(folder.msgLbl->text(), QStringLiteral("Error: Invalid file name specified."));
        QCOMPARE(folder.focusWidget(), folder.fileName);
    }

    void webClientKeepsTheFullName()
    {
        setWebClient(true);
        PrintForm f(true);
        setWebClient(true);
        f.setPdfFileName(QStringLiteral("/tmp/mail/page.pdf"));
        QCOMPARE(f.windowTitle(), QStringLiteral("Ostrella - Email"));
        QCOMPARE(f.fileName->text(), QStringLiteral("page.pdf"));
        QVERIFY(!f.fileName->isEnabled());
        // The field shows only the last part of the path and cannot be edited, so the full path
        // must be kept apart from it. Reading the name back from the field would lose the folder.
        QCOMPARE(f.getPdfFileName(), QStringLiteral("/tmp/mail/page.pdf"));
        // The flag is shared by the whole process, and later dialogs would otherwise open in their
        // web form.
        setWebClient(false);
    }
};
OST_TEST(PrintFormTest)

#include "tst_recorddialogs.moc"
