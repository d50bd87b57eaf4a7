/*
 * Runs the ReportSelect dialog in its two modes, one for running a saved report list and one for
 * defining lists. A test calls setStudy() with the mode, then setReportDataList(), and after that
 * picks rows and calls the button slots directly. The outcome is read from the dialog result, its
 * public members and its signals. Which lists are offered follows from the user's permissions and
 * from the owner and user fields of the records.
 */
#include "OstTest.h"

#include "ModFixture.h"

#include "views/core/ReportData.h"
#include "views/gui/ReportSelect.h"
#include "widgets/ModalSeam.h"

#include <QSignalSpy>
#include <QTest>
#include <QTextStream>

// The report list chooser on the demo study with a monitor who may run the
// Vessaro reports a and b and every study report.
class ReportSelectTest : public QObject
{
    Q_OBJECT

    struct Fixture
    {
        // Members are destroyed in reverse order: the dialog goes first, then the lists and
        // permissions it was given, and the study last.
        modtest::OfflineStudy s;
        std::unique_ptr<EdcUserPerm> perm;
        ReportDataList lists;
        ReportSelect dlg;

        Fixture()
        {
            s.db.userName = QStringLiteral("monitor");
            perm = std::make_unique<EdcUserPerm>(&s.study, QStringLiteral("monitor"));
            QString error;
            perm->loadXml("<VESSARO><SUCCESS>yes</SUCCESS><STUDYMODE>RW</STUDYMODE><PERMREC><USER>monitor</USER>"
                          "<STUDYID>254</STUDYID><NAME>Monitor</NAME><SITES>*</SITES><PATIENTS>*</PATIENTS>"
                          "<VISITS>*</VISITS><PLATES>*</PLATES><DATA>1</DATA><QC>1</QC><REASON>1</REASON>"
                          "<GETLEVELS>0-7</GETLEVELS><MODIFYLEVELS>0-7</MODIFYLEVELS><WRITELEVELS>1-7</WRITELEVELS>"
                          "<REPORTS>a,b</REPORTS><STUDYREPORTS>*</STUDYREPORTS></PERMREC></VESSARO>",
                false, error, nullptr);
            // The study gets a plain pointer; the fixture keeps ownership.
            s.study.userPerm = perm.get();
            // A: owned, two reports; LONGER: used only; E: owned, with an
            // empty entry; F: owned, with the forbidden report c.
            QString text = QStringLiteral("A|x||||monitor|||vessaro a -p 1|study s2\n"
                                          "LONGER||Monitor||||||vessaro b\n"
                                          "E|e||||monitor|||vessaro a||study s3\n"
                                          "F|f||||*|||vessaro c\n");
            QTextStream in(&text);
            lists.load(in);
        }
        // The body runs before the members are destroyed, so the study is back on its own
        // permissions by the time the fixture's perm is deleted.
        ~Fixture() { s.study.userPerm = s.perm.get(); }
    };

private slots:
    void runMode()
    {
        Fixture f;
        f.dlg.setStudy(&f.s.study, ReportSelect::SelectReportList);
        QCOMPARE(f.dlg.windowTitle(), QStringLiteral("Ostrella - Select Report List"));
        f.dlg.setReportDataList(&f.lists, false);
        // Names are padded to the longest one, here the six letters of LONGER, and a list without
        // a description shows just its name. E is left out for its empty entry and F for report c.
        QCOMPARE(f.dlg.entries(), (QStringList { "A      - x", "LONGER" }));
        QVERIFY(f.dlg.delBtn->isHidden());
        QCOMPARE(f.dlg.okBtn->text(), QStringLiteral("Run"));
        QCOMPARE(f.dlg.rptTbl->rowCount(), 2);
        QCOMPARE(f.dlg.rptTbl->item(0, 1)->text(), QStringLiteral("-p 1"));

        // One report runs and the dialog stays open.
        QSignalSpy run(&f.dlg, &ReportSelect::RunSelectedReport);
        // Rows count from 0, so the second report gives reportNum 1.
        f.dlg.rptTbl->setCurrentCell(1, 0);
        f.dlg.slotOkBtn();
        QCOMPARE(run.count(), 1);
        QCOMPARE(f.dlg.reportNum, 1);
        QCOMPARE(f.dlg.selectedText, QStringLiteral("A      - x"));
        QCOMPARE(f.dlg.result(), 0);
        // All reports close it; a list of one report runs that report.
        f.dlg.allCk->setChecked(true);
        f.dlg.slotOkBtn();
        // -1 stands for the whole list. This way of running does not emit RunSelectedReport, whose
        // count is still 1 further down.
        QCOMPARE(f.dlg.reportNum, -1);
        QCOMPARE(f.dlg.result(), int(QDialog::Accepted));
        f.dlg.allCk->setChecked(true);
        f.dlg.taskBox->setCurrentRow(1);
        f.dlg.slotOkBtn();
        // LONGER holds one report, so its index 0 is given instead of -1, although the box was
        // ticked just before the list changed.
        QCOMPARE(f.dlg.reportNum, 0);
        QCOMPARE(run.count(), 1);

        ReportDataList none;
        f.dlg.setReportDataList(&none, false);
        QCOMPARE(f.dlg.entries(), QStringList());
        QVERIFY(!f.dlg.okBtn->isEnabled());
    }

    void defineMode()
    {
        Fixture f;
        f.dlg.setStudy(&f.s.study, ReportSelect::DefineReportList);
        QCOMPARE(f.dlg.cancelBtn->text(), QStringLiteral("Close"));
        QVERIFY(f.dlg.runLbl->isHidden() && f.dlg.allCk->isHidden());
        f.dlg.setReportDataList(&f.lists, true);
        // The flag puts two fixed entries at the top. LONGER is missing because the monitor may
        // use it but does not own it; F is still barred by report c.
        QCOMPARE(f.dlg.entries(),
            (QStringList { "New Report List", "New Report List from History", "A      - x", "E      - e" }));
        QCOMPARE(f.dlg.taskBox->currentRow(), 0);
        QCOMPARE(f.dlg.okBtn->text(), QStringLiteral("New List"));
        QVERIFY(!f.dlg.delBtn->isEnabled());
        QCOMPARE(f.dlg.rptTbl->rowCount(), 0);
        // Row 3 is E, after the two fixed entries and A.
        f.dlg.taskBox->setCurrentRow(3);
        QVERIFY(f.dlg.delBtn->isEnabled());
        QCOMPARE(f.dlg.okBtn->text(), QStringLiteral("Select"));
        // The empty entry is not shown.
        QCOMPARE(f.dlg.rptTbl->rowCount(), 2);
        // Skipping the empty entry moves s3 up: it is the third entry in the record but sits in
        // table row 1.
        QCOMPARE(f.dlg.rptTbl->item(1, 0)->text(), QStringLiteral("s3"));

        QSignalSpy deleted(&f.dlg, &ReportSelect::ReportDeleted);
        // The answer must be in place before the slot asks for confirmation.
        ModalSeam::setNextAnswer(QStringLiteral("AskForm"), int(QDialog::Accepted));
        f.dlg.slotDeleteBtn();
        QCOMPARE(ModalSeam::lastTitle(), QStringLiteral("Ostrella - Delete Report List"));
        // The signal carries the complete label with its padding, not the bare list name.
        QCOMPARE(deleted.value(0).value(0).toString(), QStringLiteral("E      - e"));

        QSignalSpy chosen(&f.dlg, &ReportSelect::ReportSelected);
        f.dlg.slotOkBtn();
        // E can still be selected after the confirmed deletion, so the dialog itself did not take
        // the row out; it only announced the request.
        QCOMPARE(chosen.value(0).value(0).toString(), QStringLiteral("E      - e"));
        QCOMPARE(f.dlg.result(), int(QDialog::Accepted));

        // Without the flag the two fixed entries go, but the mode still decides which lists
        // appear: E stays although it has an empty entry. Delete is visible but disabled.
        f.dlg.setReportDataList(&f.lists, false);
        QCOMPARE(f.dlg.entries(), (QStringList { "A      - x", "E      - e" }));
        QVERIFY(!f.dlg.delBtn->isHidden());
        QVERIFY(!f.dlg.delBtn->isEnabled());
        QCOMPARE(f.dlg.okBtn->text(), QStringLiteral("Run"));
    }
};

OST_TEST(ReportSelectTest)
#include "tst_reportselect.moc"
