/*
 * These tests drive the ODM export dialog and its progress window through their widgets, as a user
 * would, and read back labels, buttons and getters. The first class builds a fresh demo study and
 * dialog for each test function; the second runs a real export against a server process and
 * cancels it part way. Answers for modal windows and the cancel count are static state, set before
 * the window they steer comes into play. A count or answer left behind would reach a later test,
 * so the tests put the count back to 0.
 */
#include "../odm/OdmFixture.h"
#include "DemoSession.h"
#include "OstTest.h"

#include "odm/VXodm.h"
#include "odm/gui/OdmForm.h"
#include "odm/gui/OdmProgressDialog.h"
#include "widgets/DndTableWidget.h"
#include "widgets/ModalSeam.h"

#include <QGroupBox>
#include <QStyle>
#include <QStyleOptionGroupBox>
#include <QTemporaryDir>

// The export dialog on the demo study, offscreen: its rows, the visit
// cells, the selection buttons, the subject and site checks and the study
// events it hands on.
class OdmFormTest : public QObject
{
    Q_OBJECT
    std::unique_ptr<Study> study;
    // Works on a raw pointer to the study, so it must go first; being declared after the study, it
    // is also destroyed before it.
    std::unique_ptr<OdmForm> form;
    QTemporaryDir dir;

    // Finds a plate by the number shown in column 2, so tests do not depend on the row order.
    // Returns -1 for a plate without a row; cell() then gives null, which hasBox() and red() do
    // not check, so pass them plates that are in the table.
    int rowOf(int plate) const
    {
        for (int r = 0; r < form->table()->rowCount(); ++r)
            if (form->table()->item(r, 2)->text() == QString::number(plate))
                return r;
        return -1;
    }
    QTableWidgetItem *cell(int plate, int column) const { return form->table()->item(rowOf(plate), column); }
    // Asks for the role's data because checkState() reads as Unchecked both for an empty box and
    // for an item with no box at all.
    bool hasBox(int plate) const { return cell(plate, 0)->data(Qt::CheckStateRole).isValid(); }
    // A cell whose background was never set has a default brush, which is black, and so counts as
    // not red.
    bool red(int plate) const { return cell(plate, 4)->background().color() == Qt::red; }

private slots:
    void init()
    {
        study = odmtest::demoStudy();
        QVERIFY(study);
        form = std::make_unique<OdmForm>();
        form->setStudy(study.get());
        // The answer must be queued before exec(), which then returns it without waiting for a
        // user. The tests go on with the same dialog object afterwards.
        ModalSeam::setNextAnswer(QStringLiteral("OdmForm"), 0);
        QCOMPARE(form->exec(), 0);
    }

    void cleanup()
    {
        // The dialog goes before the study it points to.
        form.reset();
        study.reset();
    }

    // The meta data box shows its title whole, up to "pop-up list".
    void theMetaDataTitleShowsWhole()
    {
        form->show();
        // The label's place is measured below, so the window must have been laid out and shown
        // first.
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        QGroupBox *box = form->metaBox;
        QCOMPARE(box->title(),
            QStringLiteral(
                "Meta Data: To modify Study Events, edit numbers or right-click to select from pop-up list"));
        // Built by hand because the group box's own option is not open to callers; the style needs
        // the text, alignment and parts to work out where the label falls.
        QStyleOptionGroupBox option;
        option.initFrom(box);
        option.text = box->title();
        option.textAlignment = box->alignment();
        option.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
        const QRect label = box->style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, box);
        QVERIFY(label.width() >= box->fontMetrics().horizontalAdvance(box->title()));
        // QRect::right() is left + width - 1, so a label ending on the box's last pixel column
        // still passes.
        QVERIFY2(label.right() < box->width(),
            qPrintable(QStringLiteral("title to %1, box %2 wide").arg(label.right()).arg(box->width())));
    }

    void rowsAndFixedVisits()
    {
        // Plate 12 has no visit-range label and plate 501 lies above 500.
        QCOMPARE(form->table()->rowCount(), 3);
        QCOMPARE(form->getStudy(), QStringLiteral("254 - Demo"));
        QCOMPARE(form->table()->item(0, 1)->text(), QStringLiteral("001"));
        QVERIFY(form->table()->isColumnHidden(1));
        QTableWidgetItem *fixed = cell(1, 4);
        QCOMPARE(fixed->text(), QStringLiteral("0"));
        // No flags at all: the user can neither select nor edit the fixed visit, while setText()
        // from code would still work.
        QCOMPARE(fixed->flags(), Qt::NoItemFlags);
        QCOMPARE(fixed->toolTip(), QStringLiteral("0 - Screening"));
        QCOMPARE(cell(2, 4)->text(), QStringLiteral("1,2-4,90,99"));
        QVERIFY(cell(2, 4)->flags() & Qt::ItemIsEditable);
        QCOMPARE(cell(1, 0)->checkState(), Qt::Unchecked);
        QVERIFY(!form->exportBtn->isEnabled());
    }

    void visitCells_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("checked");
        QTest::addColumn<bool>("isRed");
        QTest::newRow("one visit of the plate") << "2" << true << false;
        // Neither 5 nor 95 is a visit of plate 2 (1,2-4,90,99), but the range takes in 90, and one
        // hit is enough.
        QTest::newRow("a range reaching the plate") << "5~95" << true << false;
        QTest::newRow("all visits") << "*" << true << false;
        QTest::newRow("not a visit list") << "2,,3" << false << true;
        QTest::newRow("letters") << "abc" << false << true;
        // Well formed, but 50 falls in the gap between 4 and 90, so it is marked like a malformed
        // list.
        QTest::newRow("no visit of the plate") << "50" << false << true;
        // An empty cell means the plate is not wanted: it loses the selection without being marked
        // as an error.
        QTest::newRow("emptied") << "" << false << false;
    }

    void visitCells()
    {
        QFETCH(QString, text);
        QFETCH(bool, checked);
        // The edit alone has to update the box, the colour and the count; no slot is called by
        // hand.
        cell(2, 4)->setText(text);
        QTEST(cell(2, 0)->data(Qt::CheckStateRole).isValid() && cell(2, 0)->checkState() == Qt::Checked, "checked");
        QTEST(red(2), "isRed");
        QCOMPARE(form->selCnt->text(), checked ? QStringLiteral("1") : QStringLiteral("0"));
    }

    void selectAllCountsRowsWithABoxAndResetClearsEditedRows()
    {
        cell(3, 4)->setText(QStringLiteral("2"));
        cell(2, 4)->setText(QString()); // loses its box
        QCOMPARE(form->selCnt->text(), QStringLiteral("1"));
        form->selBtn->click();
        // Plates 1 and 3 have a box and plate 2 has lost its own, so two of the three rows count.
        QCOMPARE(form->selCnt->text(), QStringLiteral("2"));
        QVERIFY(!hasBox(2));
        form->deselBtn->click();
        QCOMPARE(form->selCnt->text(), QStringLiteral("0"));
        // Selects again so that the reset has ticked rows to clear.
        form->selBtn->click();
        form->resetBtn->click();
        QCOMPARE(form->selCnt->text(), QStringLiteral("0"));
        QCOMPARE(cell(1, 4)->text(), QStringLiteral("0"));
        QCOMPARE(cell(1, 0)->checkState(), Qt::Unchecked);
        // The typed visit is gone and the box with it, whereas plate 1 keeps its fixed visit 0 and
        // an unticked box.
        QCOMPARE(cell(3, 4)->text(), QString());
        QVERIFY(!hasBox(3));
        QVERIFY(!form->exportBtn->isEnabled());
    }

    void studyEventsOnlyWhereTheVisitMapAllowsThePlate()
    {
        cell(2, 4)->setText(QStringLiteral("1~3"));
        cell(1, 0)->setCheckState(Qt::Checked);
        // An event is the visit padded to five digits, then the plate padded to three. Plate 1
        // gives its visit 0; "1~3" on plate 2 gives 1, 2 and 3.
        QCOMPARE(form->getStudyEvents(), QStringList({ "00000|001", "00001|002", "00002|002", "00003|002" }));
        QCOMPARE(form->getPlates(), QStringLiteral("1,2"));
        // Visits come back as typed in the cells, not expanded, in the same row order as the
        // plates.
        QCOMPARE(form->getVisits(), QStringLiteral("0,1~3"));
        // "*" walks the visit map's entries, not every number.
        cell(2, 4)->setText(QStringLiteral("*"));
        QCOMPARE(form->getStudyEvents(),
            QStringList({ "00000|001", "00001|002", "00002|002", "00003|002", "00004|002", "00090|002", "00099|002" }));
    }

    void subjectsSitesAndTheOutputFile_data()
    {
        // The index set in spBox: 0 reads the text as subjects, 1 as sites. An empty message means
        // the text is accepted.
        QTest::addColumn<int>("by");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("message");
        QTest::newRow("all subjects") << 0 << "all"
                                      << "";
        QTest::newRow("ALL subjects") << 0 << "ALL"
                                      << "";
        QTest::newRow("subjects *") << 0 << "*"
                                    << "";
        QTest::newRow("subject range") << 0 << "1001-1002,3001"
                                       << "";
        QTest::newRow("bad subject") << 0 << "10x"
                                     << "Error: invalid subject specified";
        QTest::newRow("sites all") << 1 << "All"
                                   << "";
        QTest::newRow("site 21460") << 1 << "21460"
                                    << "";
        // One past the highest site accepted by the row before, so the two rows pin the limit.
        QTest::newRow("site 21461") << 1 << "21461"
                                    << "Error: site is out of range; valid range is 0~21460";
        // The star stands for all subjects but not for all sites, where "All" is the accepted
        // word.
        QTest::newRow("sites *") << 1 << "*"
                                 << "Error: site is out of range; valid range is 0~21460";
        QTest::newRow("bad site") << 1 << "1-"
                                  << "Error: invalid site specified";
    }

    void subjectsSitesAndTheOutputFile()
    {
        QFETCH(int, by);
        QFETCH(QString, text);
        QFETCH(QString, message);
        // One selected row and a usable file name are the same for all data rows, so the outcome
        // turns on the subject or site text alone.
        cell(2, 4)->setText(QStringLiteral("1"));
        form->spBox->setCurrentIndex(by);
        form->spVal->setText(text);
        form->fileVal->setText(dir.filePath(QStringLiteral("out.xml")));
        form->slotEnableExport();
        QCOMPARE(form->msgLbl->text(), message);
        QCOMPARE(form->exportBtn->isEnabled(), message.isEmpty());
        // The text comes back unchanged from the getter of the chosen kind, even when it was
        // refused, and the other getter stays empty.
        QCOMPARE(by == 0 ? form->getPatients() : form->getSites(), text);
        QCOMPARE(by == 0 ? form->getSites() : form->getPatients(), QString());
        // Without clinical data the subject text is not asked for.
        form->dataBox->setChecked(false);
        // Holds for the refused texts too, so a bad subject or site must stop blocking the export
        // once the data box is off.
        QVERIFY(form->exportBtn->isEnabled());
        QCOMPARE(form->getPatients() + form->getSites(), QString());
    }

    void outputFileMessages()
    {
        cell(2, 4)->setText(QStringLiteral("1"));
        form->dataBox->setChecked(false);
        // An existing folder, which cannot serve as the output file.
        form->fileVal->setText(dir.path());
        form->slotEnableExport();
        QCOMPARE(form->msgLbl->text(), QStringLiteral("Error: Invalid file name specified."));
        QVERIFY(!form->exportBtn->isEnabled());
        // New folders cannot be made under /proc, not even by root, so this path fails whoever
        // runs the test.
        form->fileVal->setText(QStringLiteral("/proc/no-such-folder/out.xml"));
        form->slotEnableExport();
        QCOMPARE(form->msgLbl->text(), QStringLiteral("Error: No permission on specified file."));
        // No slotEnableExport() this time: changing the text must itself clear the message and
        // enable the button.
        form->fileVal->setText(dir.filePath(QStringLiteral("fine.xml")));
        QCOMPARE(form->msgLbl->text(), QString());
        QVERIFY(form->exportBtn->isEnabled());
    }

    void theSiteLookupFollowsTheOpenStudy()
    {
        // A second study opened after the first: the lookup offers its sites.
        form->spBox->setCurrentIndex(1);
        form->setSiteList({ "1 - Northfield", "2 - Harbour" });
        // Replaces the first list instead of adding to it.
        form->setSiteList({ "9 - Elsewhere" });
        QCOMPARE(form->getSiteList(), QStringList({ "9 - Elsewhere" }));
        ModalSeam::setNextAnswer(QStringLiteral("LookForm"), 1);
        form->siteBtn->click();
        // The part before " - " is what goes into the field: "9 - Elsewhere" gives 9.
        QCOMPARE(form->spVal->text(), QStringLiteral("9"));
        // A study without a site the user may see offers none of the last one's.
        form->spVal->clear();
        form->setSiteList({});
        QVERIFY(form->getSiteList().isEmpty());
        // Serves as a probe: a lookup opened by the click would use this answer up. Taking it back
        // at the end also keeps it from a later test.
        ModalSeam::setNextAnswer(QStringLiteral("LookForm"), 1);
        form->siteBtn->click();
        QCOMPARE(form->spVal->text(), QString());
        // No lookup ran: the queued answer is still there.
        QVERIFY(ModalSeam::takeNextAnswer(QStringLiteral("LookForm"), nullptr));
    }

    void clearResetsTheDialog()
    {
        form->descVal->setText(QStringLiteral("x"));
        // Moved off its default so that the clear has something to restore.
        form->sysCk->setChecked(false);
        form->spBox->setCurrentIndex(1);
        cell(2, 4)->setText(QStringLiteral("1"));
        form->clearBtn->click();
        QCOMPARE(form->getStudyDescription(), QString());
        QVERIFY(form->isSystemModule());
        QCOMPARE(form->spBox->currentIndex(), 0);
        QCOMPARE(form->selCnt->text(), QStringLiteral("0"));
        // Back on subjects, the site lookup has nothing to offer.
        QVERIFY(!form->siteBtn->isEnabled());
    }

    void theProgressHookPressesCancel()
    {
        OdmProgressDialog::setCancelAfter(1);
        OdmProgressDialog p(3, QStringLiteral("first"));
        // One step more than the count passed in: 3 gives 4.
        QCOMPARE(p.dialog.maximum(), 4);
        QCOMPARE(p.dialog.windowTitle(), QStringLiteral("Ostrella - Export CDISC ODM Data"));
        QVERIFY(!p.wasCanceled());
        // Reaches the cancel count of 1; before this step the window reports no cancel.
        p.setValue(1);
        QVERIFY(p.wasCanceled());
        OdmProgressDialog::setCancelAfter(0);
    }
};
OST_TEST(OdmFormTest)

// The progress window of a real export from vxserver: Cancel pressed after
// the first subject ends the export with the cancel message, and the file
// holds that subject.
class OdmProgressExportTest : public QObject
{
    Q_OBJECT
    ost::VxServerProcess server;
    QTemporaryDir dir;

private slots:
    void cancelAfterTheFirstSubject()
    {
        OST_START_TRUSTED_SERVER(server);
        DemoSession s;
        QVERIFY(s.openStudy(server.port(), QStringLiteral("monitor"), QStringLiteral("Monitor254!")));
        OdmForm form; // installs the progress window
        OdmProgressDialog::setCancelAfter(1);
        VXodm odm;
        odm.setStudy(s.study.get());
        odm.setOutputFile(dir.filePath(QStringLiteral("cancel.xml")));
        // Three subjects match, so an export that stops after one is clearly cut short.
        QCOMPARE(odm.getSubjects(QString(), QStringLiteral("1001,1002,2001"), QString(), QString()), 3);
        QVERIFY(odm.addMetaData(0, 1));
        odm.createMetaData();
        odm.createClinicalData();
        QVERIFY(odm.saveOdmStart());
        odm.saveMetaData();
        const int written = odm.saveClinicalData();
        // Still called after the cancel, so that the document is closed; the schema check below
        // needs a complete file.
        QVERIFY(odm.saveOdmEnd());
        // Reset before the results are compared, because a failing QCOMPARE leaves the function at
        // once.
        OdmProgressDialog::setCancelAfter(0);
        // A cancel is reported as -1, not as the number of subjects written.
        QCOMPARE(written, -1);
        QCOMPARE(odm.getClinicalData()->getMessage(), QStringLiteral("Export CDISC ODM data was canceled."));
        QVERIFY(OdmProgressDialog::lastText().startsWith(QStringLiteral("Exporting data for patient 1001...")));
        const QString path = dir.filePath(QStringLiteral("cancel.xml"));
        // The opening bracket and trailing space match start tags with attributes and leave out
        // the closing tags.
        QCOMPARE(int(odmtest::readAll(path).count("<SubjectData ")), 1);
        // Where xmllint is not installed the schema check is skipped, not failed.
        if (odmtest::haveXmllint())
            QCOMPARE(odmtest::schemaErrors(path), QString());
    }
};
OST_TEST(OdmProgressExportTest)

#include "tst_odmform.moc"
