/*
 * Drives a StatusForm directly, with no server behind it. Some tests wrap a reply body in a
 * QTextStream and hand it to one of the form's build functions; others fill the criteria fields or
 * call the launch slots. Results are read back from the form's labels, tables and spec fields,
 * while ModalSeam supplies the answers to message boxes and keeps their text. The form and the
 * bench that owns its study and task are rebuilt around every test row, so a test may change
 * rights or specs freely.
 */
#include "OstTest.h"
#include "StatusBench.h"

#include "qc/gui/QcProbView.h"
#include "status/StatusForm.h"
#include "status/StatusWidget.h"
#include "util/Beep.h"
#include "util/ClientModes.h"
#include "widgets/ModalSeam.h"
#include "widgets/VXhtmlView.h"

#include <QSignalSpy>
#include <QTest>
#include <QTextStream>

// The Status tab page without a server: the reply bodies it reads, the
// checks of its criteria, the launch refusals and the selection texts.
class StatusFormTest : public QObject
{
    Q_OBJECT
    std::unique_ptr<TaskBench> b;
    // Declared after the bench so that it is also destroyed first by default: it is handed raw
    // pointers to the study and task that the bench owns.
    std::unique_ptr<StatusForm> form;

    static QTextStream *stream(QString &text) { return new QTextStream(&text); }

    // Looks the code up in column 1 of the problem view and returns the number in column 4 of the
    // first matching row. A code with no row gives -1, which keeps it distinct from a row whose
    // count is 0.
    int problemCount(int code) const
    {
        QAbstractItemModel *m = form->probView->model();
        for (int r = 0; r < m->rowCount(); ++r)
            if (m->index(r, 1).data().toInt() == code)
                return m->index(r, 4).data().toInt();
        return -1;
    }

private slots:
    // Qt Test runs this before each data row as well as each plain test. The ModalSeam answers and
    // the dashboard setting live outside the form, so building a new form would not reset them.
    void init()
    {
        ModalSeam::clear();
        setShowDashView(false);
        b = std::make_unique<TaskBench>();
        form = std::make_unique<StatusForm>(nullptr);
        form->setStudy(b->study.get(), b->task.get());
    }
    void cleanup()
    {
        // The form goes before the bench, since its study and task pointers would otherwise dangle
        // while it is being destroyed.
        form.reset();
        b.reset();
    }

    // The count comes from the second line of the body: "1\n17\n..." gives 17, not 1. A missing
    // second line or one that is not a number gives 0.
    void routerCount_data()
    {
        QTest::addColumn<QString>("body");
        QTest::addColumn<int>("count");
        QTest::newRow("second line") << "1\n17\n1001|x|\n" << 17;
        QTest::newRow("first line only") << "17\n" << 0;
        QTest::newRow("not a number") << "3\nmany\n" << 0;
    }
    void routerCount()
    {
        QFETCH(QString, body);
        QTextStream in(&body);
        form->buildRouterCount(in);
        QFETCH(int, count);
        QCOMPARE(form->routerCount, count);
        // The label is compared with the stored field, not with the row's number, so this checks
        // that the two stay in step.
        QCOMPARE(form->routerVal->text(), QString::number(form->routerCount));
    }

    // The large number is unlocked plus locked, and the note shows locked alone: 5 and 3 give "8"
    // with 3 in use. A repeated keyword replaces its earlier value, so 5, then 6, with 1 locked
    // gives 7 and not 12. A missing locked line counts as 0.
    void newPageCount_data()
    {
        QTest::addColumn<QString>("body");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("inUse");
        QTest::newRow("both") << "unlocked 5\nlocked 3\n"
                              << "8"
                              << "(includes 3 pages in use)";
        QTest::newRow("unlocked only") << "unlocked 5\n"
                                       << "5"
                                       << "(includes 0 pages in use)";
        QTest::newRow("later line wins") << "unlocked 5\nunlocked 6\nlocked 1\n"
                                         << "7"
                                         << "(includes 1 pages in use)";
    }
    void newPageCount()
    {
        QFETCH(QString, body);
        QTextStream in(&body);
        form->buildNewRecordCount(in);
        QFETCH(QString, shown);
        QCOMPARE(form->faxVal->text(), shown);
        QFETCH(QString, inUse);
        QCOMPARE(form->useLbl->text(), inUse);
    }

    void problemCodes()
    {
        // Mixes lines that must be skipped (a # line, a blank one, one without a bar) with padded
        // numbers. Code 3 comes twice, and the later count replaces the first: 8, not 15.
        QString body = QStringLiteral("# counts\n\n 3 |  7 |\nno bar here\n99|2|\n3|8|\n");
        QTextStream in(&body);
        form->buildQcProblem(in);
        QCOMPARE(problemCount(3), 8);
        QCOMPARE(problemCount(99), 2);
    }

    void criteriaMessagesTogether_data()
    {
        QTest::addColumn<QString>("site");
        QTest::addColumn<QString>("patient");
        QTest::addColumn<QString>("visit");
        QTest::addColumn<QString>("plate");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("all empty") << ""
                                   << ""
                                   << ""
                                   << "" << QStringList();
        // Each of the two values is valid alone; giving both is the error. The bad visit is still
        // reported, so checking does not stop at the first problem.
        QTest::newRow("site and patient, bad visit")
            << "1"
            << "1001"
            << "x"
            << ""
            << QStringList { "- specify at most one of 'Site' or 'Patient ID'", "- invalid assessment specified" };
        // The upper limits themselves are accepted, and 1~501 spans the whole page range.
        QTest::newRow("site limits") << "21460"
                                     << ""
                                     << "65535"
                                     << "1~501" << QStringList();
        QTest::newRow("site above") << "21461"
                                    << ""
                                    << ""
                                    << "" << QStringList { "- site is out of range; valid range is 0~21460" };
        // Both ends lie within the limits, so a reversed range is reported as invalid, not as out
        // of range.
        QTest::newRow("site range backwards") << "5~2"
                                              << ""
                                              << ""
                                              << "" << QStringList { "- invalid site specified" };
        QTest::newRow("visit above") << ""
                                     << ""
                                     << "65536"
                                     << "" << QStringList { "- assessment is out of range; valid range is 0~65535" };
        // 3000000000 does not fit a signed 32-bit int, yet it must still be reported as out of
        // range and not as an invalid number. Page 0 covers the lower limit, as pages start at 1.
        QTest::newRow("visit huge") << ""
                                    << ""
                                    << "3000000000"
                                    << "0"
                                    << QStringList { "- assessment is out of range; valid range is 0~65535",
                                           "- page is out of range; valid range is 1~501" };
        // A list that ends in a comma is invalid even though its one number is good.
        QTest::newRow("plate above, trailing comma")
            << ""
            << "1001,"
            << ""
            << "502" << QStringList { "- invalid patient specified", "- page is out of range; valid range is 1~501" };
        // Blanks are allowed around numbers, commas and the range sign.
        QTest::newRow("blanks") << " 1 , 2 ~ 3 "
                                << ""
                                << " 4 "
                                << "" << QStringList();
    }
    void criteriaMessagesTogether()
    {
        QFETCH(QString, site);
        form->sidVal->setText(site);
        QFETCH(QString, patient);
        form->pidVal->setText(patient);
        QFETCH(QString, visit);
        form->vstVal->setText(visit);
        QFETCH(QString, plate);
        form->pltVal->setText(plate);
        QFETCH(QStringList, lines);
        // Queued for every row, including those that expect no box. For these the answer must
        // still be pending afterwards, which shows that no box took it.
        ModalSeam::setNextAnswer(QStringLiteral("MesgForm"), 1);
        QString sites, patients, plates, visits, taskName;
        QCOMPARE(form->verifySpec(sites, patients, plates, visits, taskName), lines.isEmpty());
        if (lines.isEmpty()) {
            QCOMPARE(ModalSeam::pending(), 1);
            return;
        }
        QCOMPARE(ModalSeam::lastTitle(), QStringLiteral("Ostrella - Error"));
        QString expected = QStringLiteral("<b>Error found in the selection criteria:</b>");
        // The whole text is compared, so the order of the messages counts and an extra one fails
        // the row.
        for (const QString &l : lines)
            expected += QStringLiteral("<br>") + l;
        QCOMPARE(ModalSeam::lastText(), expected);
    }

    void aChangedCriterionStopsALaunch()
    {
        QSignalSpy goTo(form.get(), &ViewPage::GotoEdcTab);
        form->sidVal->setText(QStringLiteral("1"));
        ModalSeam::setNextAnswer(QStringLiteral("StatusSelect"), 1);
        // The site field now differs from the selection the form last used, so the launch stops
        // before its StatusSelect box: the queued answer stays unused and no tab change is
        // signalled.
        form->slotStatusSelected(
            QStringLiteral("*"), QStringLiteral("*"), QStringLiteral("*"), QStringLiteral("data"), 5);
        QCOMPARE(form->msgLbl->text(),
            QStringLiteral("Selection criteria changed - database status requires to be updated before continue."));
        QCOMPARE(ModalSeam::pending(), 1);
        QCOMPARE(goTo.size(), 0);
    }

    void launchRights_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("message");
        QTest::newRow("data") << "data"
                              << "You do not have permission to open Data view.";
        QTest::newRow("queries") << "qcs"
                                 << "You do not have permission to open Queries view and Data view.";
        QTest::newRow("reasons") << "reasons"
                                 << "You do not have permission to open Reasons view and Data view.";
    }
    void launchRights()
    {
        EdcUserPerm *perm = b->study->getUserPerm();
        // All three rights are off together, so the rows check the wording for each kind and do
        // not tell which missing right caused the refusal.
        perm->data_tab = perm->query_tab = perm->reason_tab = false;
        QFETCH(QString, kind);
        form->slotStatusSelected(QStringLiteral("*"), QStringLiteral("*"), QStringLiteral("*"), kind, 5);
        QFETCH(QString, message);
        QCOMPARE(form->msgLbl->text(), message);
        // The three refusals share one label, so each check also shows that the new message
        // replaced the previous one.
        perm->fax_tab = false;
        form->launchFaxView(3);
        QCOMPARE(form->msgLbl->text(), QStringLiteral("You do not have permission to launch Fax View."));
        form->launchRouter();
        QCOMPARE(form->msgLbl->text(), QStringLiteral("You do not have permission to use Vessaro Router."));
    }

    void selectionTexts()
    {
        // With "*" throughout, the text shrinks to one line; otherwise only the restricted parts
        // are listed.
        QCOMPARE(form->launchSpec("*", "*", "*", "data"), QStringLiteral("by data records: all data records\n"));
        // Status names contain commas themselves, so this text cannot be split back into codes at
        // the commas. Names also depend on the kind: 2 is "in report, not sent" for queries but
        // "rejected" for reasons below.
        QCOMPARE(form->launchSpec("3", "1,2,6", "*", "qcs"),
            QStringLiteral("by queries:\n   levels=3\n   status=new, not in report(1), in report, not sent(2), "
                           "in report, sent(6)\n"));
        // The sites line is built from the stored spec, not from the text field.
        form->siteSpec = QStringLiteral("1,2");
        QCOMPARE(form->launchSpec("*", "2", "*", "reasons"),
            QStringLiteral("by reasons:\n   sites=1,2\n   status=rejected(2)\n"));
        // Back to no restriction, or the next text would gain a sites line.
        form->siteSpec = QStringLiteral("*");
        form->use_criteria_pids = true;
        form->criteriaSpec = QStringLiteral("2 patients match ALL of the criteria:");
        QCOMPARE(form->launchSpec("*", "*", "*", "data"),
            QStringLiteral("by data records:\n   patients=2 patients match ALL of the criteria:\n"));
    }

    void criteriaThatMatchNoPatientSendNothing()
    {
        form->use_criteria_pids = true;
        form->criteriaSpec = QStringLiteral("0 patients match ALL of the criteria:");
        // "*" stands for no restriction, so sending it on after zero matches would ask for all
        // patients. The update has to stop with a message instead.
        form->criteriaPids = QStringLiteral("*");
        form->slotUpdate();
        QCOMPARE(form->msgLbl->text(), QStringLiteral("No patients match the criteria."));
        QCOMPARE(form->pidSpec, QStringLiteral("*"));
        QCOMPARE(ModalSeam::pending(), 0);
    }

    void pickedTaskNameKeepsItsHyphen()
    {
        // The name ends at the spaced hyphen, not at the first one: "AE-2 - weekly" gives "AE-2".
        // Text without that separator is taken whole.
        form->slotTaskValueSelected(QStringLiteral("AE-2 - weekly"));
        QCOMPARE(form->taskVal->text(), QStringLiteral("AE-2"));
        form->slotTaskValueSelected(QStringLiteral("AE-3"));
        QCOMPARE(form->taskVal->text(), QStringLiteral("AE-3"));
    }

    void summaryRowsOutsideDoNothing()
    {
        // Rows 11 and -1 and column 1 are ignored without a message, which the empty label
        // confirms.
        form->slotComponentSelected(11, 0);
        form->slotComponentSelected(-1, 0);
        form->slotComponentSelected(0, 1);
        QCOMPARE(form->msgLbl->text(), QString());
        // A summary row goes the way of a count.
        form->sidVal->setText(QStringLiteral("2"));
        form->slotComponentSelected(6, 0);
        QCOMPARE(form->msgLbl->text(),
            QStringLiteral("Selection criteria changed - database status requires to be updated before continue."));
    }

    void pipeAndAmpersandRefused()
    {
        int beeps = 0;
        // The handler holds a reference to the local counter, so it is removed at the end of the
        // test. Five keys are typed; the two refused ones beep once each and the three digits
        // stay.
        setBeepHandler([&] { ++beeps; });
        form->show();
        form->sidVal->setFocus();
        QTest::keyClicks(form->sidVal, QStringLiteral("1&2|3"));
        QCOMPARE(form->sidVal->text(), QStringLiteral("123"));
        QCOMPARE(beeps, 2);
        setBeepHandler(nullptr);
    }

    void outsideTextsStayText()
    {
        // The server's message is shown as text; the study's help goes to a
        // browser that loads nothing from outside.
        ModalSeam::setNextAnswer(QStringLiteral("MesgForm"), 1);
        // Tags in the server's text must arrive escaped exactly once, so that the box displays
        // them literally.
        form->slotRequestError(QStringLiteral("<b>Refused</b> (error code: 500)"));
        QCOMPARE(ModalSeam::lastText(), QStringLiteral("&lt;b&gt;Refused&lt;/b&gt; (error code: 500)"));
        QVERIFY(qobject_cast<VXhtmlView *>(form->sHelpTxt));
        QVERIFY(form->sHelpTxt->toPlainText().contains(QStringLiteral("Study help not available")));
        QCOMPARE(form->sidLb2->textFormat(), Qt::PlainText);
        // A task that is not there is refused by name.
        form->taskVal->setText(QStringLiteral("<i>T</i>"));
        ModalSeam::setNextAnswer(QStringLiteral("MesgForm"), 1);
        QString sites, patients, plates, visits, taskName;
        QVERIFY(!form->verifySpec(sites, patients, plates, visits, taskName));
        // Only the ending is compared, which leaves the heading and any earlier lines open.
        QVERIFY(ModalSeam::lastText().endsWith(QStringLiteral("<br>- invalid task name specified.")));
    }

    void clearKeepsThePageCounts()
    {
        QString body = QStringLiteral("unlocked 5\n");
        QTextStream in(&body);
        form->buildNewRecordCount(in);
        form->updateSumTable({ "5", "1" });
        form->sidVal->setText(QStringLiteral("3"));
        // Clearing empties the criteria and the summary cells, but the new page count came from a
        // reply and not from the criteria, so it stays at 5.
        form->slotReset();
        QCOMPARE(form->sidVal->text(), QString());
        // The cell's item must still exist after the reset, as its text is read through the
        // pointer.
        QCOMPARE(form->sumTable->item(0, 1)->text(), QString());
        QCOMPARE(form->faxVal->text(), QStringLiteral("5"));
        // An empty field goes with a spec of "*", the value that launchSpec leaves out of its
        // text.
        QCOMPARE(form->siteSpec, QStringLiteral("*"));
    }
};

OST_TEST(StatusFormTest)
#include "tst_statusform.moc"
