/*
 * Fills in the selection dialog's patient, visit and plate texts, presses OK, and compares the
 * record lines it builds with what the demo study's visits and plates allow. One server and one
 * open study serve all tests, while each test makes its own dialog, so nothing typed carries over.
 * Refusals are read from the label inside the dialog, and the confirmation and the notice of no
 * matches from message boxes answered in advance. The last test covers the duplicate-key dialog
 * and needs neither server nor study.
 */
#include "DemoSession.h"
#include "OstTest.h"
#include "VxServerProcess.h"

#include "fax/review/DupForm.h"
#include "fax/RawSelect.h"
#include "widgets/ModalSeam.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>

// Raw data entry over the demo study: the lines each kind of selection
// makes, the refusals and the caps; and the duplicate-key dialog's modes.
class RawSelectTest : public QObject
{
    Q_OBJECT
    ost::VxServerProcess server;
    // Declared after the server, so it is destroyed first, while the server object still exists.
    DemoSession demo;

    // Builds the expected line: plate 2, visit 1 and patient 1001 give "0|0|raw data||2|1|1001|".
    // An empty visit or patient leaves its place empty between the bars.
    static QString line(int plate, const QString &visit, const QString &pid)
    {
        return QStringLiteral("0|0|raw data||%1|%2|%3|").arg(plate).arg(visit, pid);
    }

private slots:
    void initTestCase()
    {
        OST_START_TRUSTED_SERVER(server);
        // The port is known only once the server has started, so this order is fixed.
        QVERIFY(demo.openStudy(server.port(), QStringLiteral("monitor"), QStringLiteral("Monitor254!")));
    }

    void cleanup() { ModalSeam::clear(); }

    void linesByWhatIsTyped_data()
    {
        QTest::addColumn<QString>("pids");
        QTest::addColumn<QString>("visits");
        QTest::addColumn<QString>("plates");
        QTest::addColumn<int>("cases");
        QTest::addColumn<QStringList>("lines");
        // With no plate given, each plate of the visit makes a line: visit 1 of the demo study has
        // plates 2 and 3.
        QTest::newRow("patient and visit") << "1001"
                                           << "1"
                                           << "" << 1 << QStringList { line(2, "1", "1001"), line(3, "1", "1001") };
        QTest::newRow("patient, visit, plate") << "1001"
                                               << "1"
                                               << "3" << 1 << QStringList { line(3, "1", "1001") };
        // An empty visit means every visit that has the plate. Plate 1 yields a line for visit 0
        // alone.
        QTest::newRow("patient, every visit") << "1002"
                                              << ""
                                              << "1" << 1 << QStringList { line(1, "0", "1002") };
        // Without a patient the case count multiplies the lines: three cases of visit 0, which has
        // the single plate 1, give three lines with no patient ID.
        QTest::newRow("new cases by visit")
            << ""
            << "0"
            << "" << 3 << QStringList { line(1, "0", ""), line(1, "0", ""), line(1, "0", "") };
        // Two cases of two plates make four lines, ordered case by case and not plate by plate,
        // with the visit left empty.
        QTest::newRow("new cases by plate")
            << ""
            << ""
            << "2,3" << 2 << QStringList { line(2, "", ""), line(3, "", ""), line(2, "", ""), line(3, "", "") };
        // Visit and plate are both valid, but visit 0 has no plate 2, so the result is an empty
        // list and not a refusal.
        QTest::newRow("plate not of the visit") << "1001"
                                                << "0"
                                                << "2" << 1 << QStringList();
        // The five cases have no effect once patients are named: two patients give two lines, not
        // ten.
        QTest::newRow("patients cases ignored")
            << "1001,1002"
            << "0"
            << "" << 5 << QStringList { line(1, "0", "1001"), line(1, "0", "1002") };
    }
    void linesByWhatIsTyped()
    {
        QFETCH(QString, pids);
        QFETCH(QString, visits);
        QFETCH(QString, plates);
        QFETCH(int, cases);
        QFETCH(QStringList, lines);
        RawSelect d;
        d.setStudy(demo.study.get());
        d.pidVal->setText(pids);
        d.vstVal->setText(visits);
        d.pltVal->setText(plates);
        d.caseVal->setValue(cases);
        QVERIFY(d.okBtn->isEnabled());
        // The case count is for new patients only, so it is switched off as soon as a patient is
        // typed.
        QCOMPARE(d.caseVal->isEnabled(), pids.isEmpty());
        // Both kinds of box get an answer because the row decides which one appears: the question
        // when lines were found, the notice when none were. cleanup() drops the one left over.
        ModalSeam::setNextAnswer(QStringLiteral("AskForm"), 1);
        ModalSeam::setNextAnswer(QStringLiteral("MesgForm"), 1);
        d.slotOkBtn();
        QCOMPARE(d.rawList, lines);
        if (lines.isEmpty()) {
            QCOMPARE(ModalSeam::lastText(), QStringLiteral("No records match the specification."));
            QCOMPARE(d.result(), int(QDialog::Rejected));
        } else {
            QVERIFY(ModalSeam::lastText().contains(QStringLiteral("<b>%1</b> records match").arg(lines.size())));
            QCOMPARE(d.result(), int(QDialog::Accepted));
        }
    }

    void refusals_data()
    {
        QTest::addColumn<QString>("pids");
        QTest::addColumn<QString>("visits");
        QTest::addColumn<QString>("plates");
        QTest::addColumn<QString>("message");
        // One patient too many: 999 are accepted in the test after this one.
        QTest::newRow("1000 patients") << "1~1000"
                                       << "1"
                                       << ""
                                       << "Too many patient IDs specified.";
        QTest::newRow("patient text") << "1~a"
                                      << ""
                                      << ""
                                      << "Error in patient ID list specification.";
        // 65536 is past the number limit, while 50 in the next row is a possible number that the
        // study's visit map doesn't have. Both get the same message; only text that can't be
        // parsed gets a different one.
        QTest::newRow("visit above 65535") << ""
                                           << "65536"
                                           << ""
                                           << "Invalid assessment list specified.";
        QTest::newRow("visit not in map") << ""
                                          << "50"
                                          << ""
                                          << "Invalid assessment list specified.";
        QTest::newRow("visit text") << ""
                                    << "x"
                                    << ""
                                    << "Error in assessment list specification.";
        QTest::newRow("plate above 501") << ""
                                         << ""
                                         << "600"
                                         << "Invalid plate list specified.";
        QTest::newRow("plate text") << ""
                                    << ""
                                    << "y"
                                    << "Error in plate list specification.";
    }
    void refusals()
    {
        QFETCH(QString, pids);
        QFETCH(QString, visits);
        QFETCH(QString, plates);
        QFETCH(QString, message);
        RawSelect d;
        d.setStudy(demo.study.get());
        d.pidVal->setText(pids);
        d.vstVal->setText(visits);
        d.pltVal->setText(plates);
        d.slotOkBtn();
        QCOMPARE(d.msgLbl->text(), message);
        // OK goes off together with the message, so the same texts can't be sent again unchanged.
        QVERIFY(!d.okBtn->isEnabled());
        QVERIFY(d.rawList.isEmpty());
        QCOMPARE(ModalSeam::pending(), 0);
        // The next change of a text takes the message away.
        d.pltVal->setText(d.pltVal->text() + QLatin1Char(' '));
        // The added blank matters: QLineEdit signals a change only when the new text differs from
        // the old one.
        QVERIFY(d.msgLbl->text().isEmpty());
    }

    void acceptsUpTo999PatientsAndCapsLines()
    {
        RawSelect d;
        d.setStudy(demo.study.get());
        d.pidVal->setText(QStringLiteral("1001~1999"));
        // Six visits for 999 patients. The cap is reached only if each patient yields at least 11
        // lines, since 10 would give 9990.
        d.vstVal->setText(QStringLiteral("1~4,90,99"));
        ModalSeam::setNextAnswer(QStringLiteral("AskForm"), 0);
        d.slotOkBtn();
        QVERIFY(d.msgLbl->text().isEmpty());
        // The list is cut at the limit without a refusal, and the question then names the capped
        // number. It is already filled when the question is asked, so it stays filled after No.
        QCOMPARE(d.rawList.size(), int(RawSelect::MaxLines));
        QVERIFY(ModalSeam::lastText().contains(QStringLiteral("<b>10000</b> records match")));
        // No keeps the dialog open.
        QCOMPARE(d.result(), int(QDialog::Rejected));
    }

    void emptyOrStarKeepsOkOff()
    {
        RawSelect d;
        d.setStudy(demo.study.get());
        QVERIFY(!d.okBtn->isEnabled());
        // A star, with or without blanks around it, counts as empty here. Patient and visit both
        // open would select everything, so OK waits for some real limit, such as the plate below.
        d.pidVal->setText(QStringLiteral(" * "));
        d.vstVal->setText(QStringLiteral("*"));
        QVERIFY(!d.okBtn->isEnabled());
        d.pltVal->setText(QStringLiteral("2"));
        QVERIFY(d.okBtn->isEnabled());
    }

    void settingsString()
    {
        RawSelect d;
        d.setStudy(demo.study.get());
        // After the leading r come patients, visits, plates and cases. A case count of 0 is raised
        // to 1, and the string written back shows the 1.
        d.setSettings(QStringLiteral("r|||10|0"));
        QCOMPARE(d.getPlates(), QStringLiteral("10"));
        QCOMPARE(d.getCases(), 1);
        QCOMPARE(d.getSettings(), QStringLiteral("r|||10|1"));
        d.setSettings(QStringLiteral("r|1001|1|2|7"));
        QCOMPARE(d.getSettings(), QStringLiteral("r|1001|1|2|7"));
        // A string with too few parts and one that starts with another letter are ignored as a
        // whole, so the values set before them stay.
        d.setSettings(QStringLiteral("r|5|5|5"));
        d.setSettings(QStringLiteral("a|5|5|5|5"));
        QCOMPARE(d.getSettings(), QStringLiteral("r|1001|1|2|7"));
        QVERIFY(d.signOffLevel() >= 1);
        QVERIFY(d.isEcEnabled());
    }

    void dupFormModes()
    {
        DupForm d;
        QCOMPARE(d.windowTitle(), QStringLiteral("Ostrella - Change Keys"));
        // An empty second text means that the keys can be changed, so the user chooses which
        // record to keep; existing is the default.
        d.setMesg(QStringLiteral("change"), QString());
        // The dialog hasn't been shown yet, so plain isVisible() would be false for every child.
        // isVisibleTo() tells whether the child would appear along with the dialog.
        QVERIFY(d.selectBox->isVisibleTo(&d));
        QVERIFY(!d.remainChk->isVisibleTo(&d));
        QVERIFY(!d.selectLbl->isVisibleTo(&d));
        QVERIFY(d.existChk->isChecked());
        QVERIFY(d.keepExisting());
        d.currChk->setChecked(true);
        QVERIFY(!d.keepExisting());

        // With a reason given there is nothing to choose: the choice gives way to the reason and
        // the option to remain on the page.
        d.setMesg(QStringLiteral("change"), QStringLiteral("not compatible"));
        QVERIFY(!d.selectBox->isVisibleTo(&d));
        QVERIFY(d.remainChk->isVisibleTo(&d));
        QCOMPARE(d.selectLbl->text(), QStringLiteral("not compatible"));
        QVERIFY(d.remainOnPage());
        d.setShowRemainOnPage(false);
        QVERIFY(!d.remainChk->isVisibleTo(&d));
        // Hiding the option doesn't change its value, so the caller still reads it as on.
        QVERIFY(d.remainOnPage());

        // Shown first, so that close() acts on an open window; closing it that way counts as
        // refusing.
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        d.close();
        QCOMPARE(d.result(), int(QDialog::Rejected));
    }
};

OST_TEST(RawSelectTest)
#include "tst_rawselect.moc"
