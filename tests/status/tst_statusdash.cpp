/*
 * Drives the status page, its print dialog, its PDF and mail output and the history page through
 * real widgets. Most dialogs get their answers from queues (ModalSeam, FileDialogSeam,
 * PrintDialogSeam) that are filled before the call, and the number of answers left over shows how
 * many dialogs opened. StatusPrintForm is instead operated by a timer that must be running before
 * the blocking call starts. PDF files are checked with the external program qpdf, which has to be
 * installed. The answer queues and the dashboard and web client flags outlive a single test, so
 * they are reset around the tests.
 */
#include "OstTest.h"
#include "StatusBench.h"
#include "TestSupport.h"

#include "app/menus/HistoryMenu.h"
#include "app/menus/StatusMenu.h"
#include "output/gui/EmailForm.h"
#include "status/HistoryForm.h"
#include "status/StatusForm.h"
#include "status/StatusMatrix.h"
#include "status/StatusPrint.h"
#include "status/StatusPrintForm.h"
#include "status/StatusWidget.h"
#include "util/Beep.h"
#include "util/ClientModes.h"
#include "util/gui/FileDialogs.h"
#include "util/gui/WindowPlacement.h"
#include "widgets/ModalSeam.h"
#include "widgets/VXtreeWidget.h"

#include <QApplication>
#include <QChart>
#include <QChartView>
#include <QDir>
#include <QFile>
#include <QLegend>
#include <QLegendMarker>
#include <QMenuBar>
#include <QPieSeries>
#include <QPieSlice>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace {

// Presses OK of the status print dialog once it shows, as the user would,
// after typing typed over the file name when it is given.
void acceptPrintForm(const QString &typed = QString())
{
    // Call this just before the code that opens the dialog. That code blocks in the dialog's own
    // event loop, and only there can the timer fire. Until a StatusPrintForm is the active modal
    // widget the timer goes on polling every 10 ms, so a call without such a dialog leaves it
    // running.
    auto *poll = new QTimer;
    poll->setInterval(10);
    // The lambda captures by value because this function has returned long before the first tick.
    QObject::connect(poll, &QTimer::timeout, poll, [poll, typed] {
        if (auto *form = qobject_cast<StatusPrintForm *>(QApplication::activeModalWidget())) {
            // Stopped before slotOK runs, so that another dialog opened from there cannot cause a
            // second tick. The timer is inside its own signal at this point, hence deleteLater and
            // not delete.
            poll->stop();
            poll->deleteLater();
            if (!typed.isEmpty())
                form->fileName->setText(typed);
            form->slotOK();
        }
    });
    poll->start();
}

QString qpdf(const QStringList &args)
{
    QProcess p;
    p.start(QStringLiteral("qpdf"), args);
    // waitForFinished also returns false when the program could not be started, so a missing qpdf
    // shows up as "timeout" too.
    if (!p.waitForFinished(OST_WAIT_MS))
        return QStringLiteral("timeout");
    // The exit code is glued to the output: two pages and exit code 0 give "20", one page gives
    // "10". A single comparison thus covers both the count and the success of the run.
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed() + QString::number(p.exitCode());
}

// The number of pages (followed by qpdf's exit code 0), and whether the
// file passes qpdf's check.
QString pageCount(const QString &path)
{
    return qpdf({ QStringLiteral("--show-npages"), path });
}

bool passesCheck(const QString &path)
{
    QProcess p;
    p.start(QStringLiteral("qpdf"), { QStringLiteral("--check"), path });
    // qpdf exits with a code other than 0 for warnings as well as for errors, so a file with mere
    // warnings does not pass.
    return p.waitForFinished(OST_WAIT_MS) && p.exitCode() == 0;
}

QList<QPieSlice *> slicesOf(QChartView *view)
{
    // value(0) gives null for a chart without series, and the cast passes null on. The callers
    // then compare an empty list and fail with a readable message where a plain index would crash.
    auto *series = qobject_cast<QPieSeries *>(view->chart()->series().value(0));
    return series ? series->slices() : QList<QPieSlice *>();
}

QStringList labelsOf(QChartView *view)
{
    QStringList out;
    for (QPieSlice *s : slicesOf(view))
        out << s->label();
    return out;
}

QList<bool> explodedOf(QChartView *view)
{
    QList<bool> out;
    for (QPieSlice *s : slicesOf(view))
        out << s->isExploded();
    return out;
}

} // namespace

// The dashboard face: the three pie charts from the counts, their legend
// markers opening records, and the column of links.
class StatusDashTest : public QObject
{
    Q_OBJECT
    std::unique_ptr<TaskBench> b;
    QMenuBar bar;
    // Made in init and deleted by hand in cleanup, after the form that was built with it.
    StatusMenu *menu = nullptr;
    std::unique_ptr<StatusForm> form;
    // Shared by the tests and cleared in init. A test fills the cells it needs and then passes the
    // matrix to updatePieCharts.
    StatusMatrix matrix;

private slots:
    void init()
    {
        ModalSeam::clear();
        // The flag is global and may be left on by an earlier test, so it is put back before the
        // form is built.
        setShowDashView(false);
        b = std::make_unique<TaskBench>();
        menu = new StatusMenu(&bar);
        form = std::make_unique<StatusForm>(menu);
        form->setStudy(b->study.get(), b->task.get());
        form->showDashView();
        matrix.clear();
    }
    void cleanup()
    {
        // The form goes first because it was given pointers to the menu and to the study and task
        // of the bench. Deleting either of those earlier would leave it with dangling pointers.
        form.reset();
        delete menu;
        b.reset();
        ModalSeam::clear();
    }

    void chartsFromCounts_data()
    {
        QTest::addColumn<int>("incomplete");
        QTest::addColumn<int>("unresolved");
        QTest::addColumn<QStringList>("records");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QList<bool>>("pulled");
        // Slices and labels come in the fixed order pending, lost, incomplete, final, and a status
        // with a count of 0 keeps its slice and label. Colours and legend markers are looked up by
        // the same positions.
        QTest::newRow("all zero") << 0 << 0 << QStringList { "Pending (0)", "Lost (0)", "Incomplete (0)", "Final (0)" }
                                  << "<b>Record Status (0)</b>" << QList<bool> { false, false, false, false };
        QTest::newRow("incomplete 5") << 5 << 0
                                      << QStringList { "Pending (0)", "Lost (0)", "Incomplete (5)", "Final (0)" }
                                      << "<b>Record Status (5)</b>" << QList<bool> { false, false, true, false };
    }
    void chartsFromCounts()
    {
        QFETCH(int, incomplete);
        QFETCH(int, unresolved);
        // The count goes into the Incomplete slice, and the title shows the sum over all slices: 5
        // here gives "Incomplete (5)" and "Record Status (5)".
        matrix.dataCounts[2][2] = incomplete;
        // The expected query labels and title below are fixed at 0, so a row with another value in
        // this column needs them changed too.
        matrix.qcCounts[1][1] = unresolved;
        form->updatePieCharts(&matrix);
        QVERIFY(form->recordChartView && form->queryChartView && form->reasonChartView);

        QFETCH(QStringList, records);
        QCOMPARE(labelsOf(form->recordChartView), records);
        QFETCH(QString, title);
        QCOMPARE(form->recordChartView->chart()->title(), title);
        QCOMPARE(form->queryChartView->chart()->title(), QStringLiteral("<b>Query Status (0)</b>"));
        QCOMPARE(form->reasonChartView->chart()->title(), QStringLiteral("<b>Reason Status (0)</b>"));
        QCOMPARE(labelsOf(form->queryChartView), (QStringList { "Pending (0)", "Outstanding (0)", "Resolved (0)" }));
        QCOMPARE(labelsOf(form->reasonChartView), (QStringList { "Pending (0)", "Rejected (0)", "Approved (0)" }));
        QFETCH(QList<bool>, pulled);
        // Only a slice that calls for work is pulled out, and only when its count is above 0. For
        // records that is Incomplete, at index 2.
        QCOMPARE(explodedOf(form->recordChartView), pulled);
        QCOMPARE(explodedOf(form->queryChartView), (QList<bool> { false, false, false }));
        QCOMPARE(explodedOf(form->reasonChartView), (QList<bool> { false, false, false }));

        const QList<QPieSlice *> slices = slicesOf(form->recordChartView);
        QCOMPARE(slices.at(0)->brush().color(), QColor(255, 153, 0));
        QCOMPARE(slices.at(1)->brush().color(), QColor(Qt::gray));
        QCOMPARE(slices.at(2)->brush().color(), QColor(255, 0, 0));
        QCOMPARE(slices.at(3)->brush().color(), QColor(0, 204, 0));
        // The outline and the distance belong to the pulled-out state, so they are compared only
        // in the row with a count.
        if (incomplete > 0) {
            QCOMPARE(slices.at(2)->pen().color(), QColor(220, 20, 60));
            QCOMPARE(slices.at(2)->pen().widthF(), 1.4);
            QCOMPARE(slices.at(2)->explodeDistanceFactor(), 0.08);
        }
        QCOMPARE(slicesOf(form->queryChartView).at(1)->brush().color(), QColor(102, 204, 255));
        QCOMPARE(form->recordChartView->chart()->objectName(), QStringLiteral("RecordPieChart"));
        QCOMPARE(form->recordChartView->chart()->animationOptions(), QChart::AllAnimations);
        QCOMPARE(form->recordChartView->chart()->legend()->alignment(), Qt::AlignRight);
        QCOMPARE(form->recordChartView->size().width(), 450);
        QCOMPARE(form->recordChartView->height(), 180);
        QCOMPARE(form->chartLayout->itemAtPosition(2, 0)->widget(), form->reasonChartView);
    }

    void outstandingQueriesPulledOut()
    {
        // The first indices differ, 0 and 3, yet slice 1 is pulled out in both charts. It is the
        // second index, 1 in both lines, that selects the status: Outstanding for queries and
        // Rejected for reasons.
        matrix.qcCounts[0][1] = 4;
        matrix.rsnCounts[3][1] = 2;
        form->updatePieCharts(&matrix);
        QCOMPARE(explodedOf(form->queryChartView), (QList<bool> { false, true, false }));
        QCOMPARE(explodedOf(form->reasonChartView), (QList<bool> { false, true, false }));
        QCOMPARE(slicesOf(form->queryChartView).at(1)->pen().color(), QColor(100, 149, 237));
        QCOMPARE(form->queryChartView->chart()->title(), QStringLiteral("<b>Query Status (4)</b>"));
    }

    void markersStartTheirSearch_data()
    {
        QTest::addColumn<int>("chart");
        QTest::addColumn<int>("marker");
        QTest::addColumn<QString>("status");
        // The columns hold the chart (0 records, 1 queries, 2 reasons) and the marker's place in
        // the legend, which follows the slices. Marker 1 of the records is therefore Lost.
        QTest::newRow("records lost") << 0 << 1 << "by data records:\n   status=lost(0)\n";
        // One marker can stand for several statuses: Outstanding asks for the query statuses 1, 2
        // and 6 together.
        QTest::newRow("queries outstanding")
            << 1 << 1 << "by queries:\n   status=new, not in report(1), in report, not sent(2), in report, sent(6)\n";
        // The marker's place is not the status code: Approved is marker 2 but is searched for as
        // status 1.
        QTest::newRow("reasons approved") << 2 << 2 << "by reasons:\n   status=approved(1)\n";
    }
    void markersStartTheirSearch()
    {
        QFETCH(int, chart);
        QFETCH(int, marker);
        QFETCH(QString, status);
        // Rebuilt twice: a marker still starts one search per click.
        form->updatePieCharts(&matrix);
        form->updatePieCharts(&matrix);
        QChartView *views[] = { form->recordChartView, form->queryChartView, form->reasonChartView };
        // A null series asks the legend for the markers of all its series.
        const QList<QLegendMarker *> markers = views[chart]->chart()->legend()->markers(nullptr);
        QCOMPARE(markers.size(), chart == 0 ? 4 : 3);
        // Two answers are queued for one click. If the second updatePieCharts had left a double
        // connection, both would be used up and pending would be 0, not 1.
        ModalSeam::setNextAnswer(QStringLiteral("StatusSelect"), 1);
        ModalSeam::setNextAnswer(QStringLiteral("StatusSelect"), 1);
        emit markers.at(marker)->clicked();
        QCOMPARE(ModalSeam::pending(), 1);
        QCOMPARE(ModalSeam::lastDialog(), QStringLiteral("StatusSelect"));
        // The task set keeps what the search asks for.
        QCOMPARE(b->task->taskSpec, status);
    }

    void switchingToTheDashboardDropsTheCharts()
    {
        form->updatePieCharts(&matrix);
        QVERIFY(form->recordChartView);
        // Leaving the dashboard and coming back drops the three chart views. They are null until
        // updatePieCharts is called again, so code that uses them has to check or rebuild first.
        form->showStatusView();
        form->showDashView();
        QVERIFY(!form->recordChartView && !form->queryChartView && !form->reasonChartView);
    }

    void linksGoToTheirViews_data()
    {
        QTest::addColumn<QString>("link");
        QTest::addColumn<int>("view");
        // The first column is the object name of the label, by which findChild looks it up, and
        // the second is the view number that the GotoEdcTab signal has to carry. Renaming a label
        // in the form breaks its row.
        QTest::newRow("data") << "dataVw" << 2;
        QTest::newRow("faxes") << "faxVw" << 6;
        QTest::newRow("queries") << "queryVw" << 3;
        QTest::newRow("reasons") << "rsnVw" << 4;
        QTest::newRow("status") << "statusVw" << 8;
        QTest::newRow("reports") << "reportVw" << 7;
        QTest::newRow("lists") << "listVw" << 9;
        QTest::newRow("batch") << "batchVw" << 10;
    }
    void linksGoToTheirViews()
    {
        QFETCH(QString, link);
        QFETCH(int, view);
        // Set on before the click, so that the check below can tell the status link, which turns
        // it off, from the links that leave it alone.
        setShowDashView(true);
        auto *label = form->findChild<QLabel *>(link);
        QVERIFY(label);
        QSignalSpy goTo(form.get(), &ViewPage::GotoEdcTab);
        QTest::mousePress(label, Qt::LeftButton);
        QCOMPARE(goTo.size(), 1);
        QCOMPARE(goTo.at(0).at(0).toInt(), view);
        // The status link leaves the dashboard for the status view.
        QCOMPARE(isShowDashView(), link != QLatin1String("statusVw"));
        // A failed check returns before this line, but init turns the flag off again for the next
        // test.
        setShowDashView(false);
    }

    void linksRunMenuCommands()
    {
        // Five of the commands are signals of the menu and two, closing the study and logging out,
        // are signals of the page itself. Each label is pressed once, so a count other than 1
        // means a link that is dead, doubled or wired to another command.
        QSignalSpy help(menu, &ViewMenuSet::HelpContent);
        QSignalSpy studyHelp(menu, &ViewMenuSet::HelpStudy);
        QSignalSpy prefer(menu, &ViewMenuSet::FilePreference);
        QSignalSpy password(menu, &ViewMenuSet::ChangePassword);
        QSignalSpy login(menu, &ViewMenuSet::NewLogin);
        QSignalSpy close(form.get(), &ViewPage::CloseStudy);
        QSignalSpy quit(form.get(), &ViewPage::LogoutTool);
        for (QLabel *l :
            { form->helpVw, form->sHelpVw, form->preferVw, form->passVw, form->newVw, form->closeVw, form->quitVw })
            QTest::mousePress(l, Qt::LeftButton);
        for (QSignalSpy *spy : { &help, &studyHelp, &prefer, &password, &login, &close, &quit })
            QCOMPARE(spy->size(), 1);
        // The heading is no link.
        QSignalSpy goTo(form.get(), &ViewPage::GotoEdcTab);
        QTest::mousePress(form->dashVw, Qt::LeftButton);
        QCOMPARE(goTo.size(), 0);
    }

    void hoverMarksLinks()
    {
        // The events are sent straight to the widgets, so the result does not depend on where the
        // mouse pointer is. Text links answer with an underline, sidBt2 with another background
        // colour, and leaving must restore both.
        QEvent enter(QEvent::Enter);
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(form->queryVw, &enter);
        QVERIFY(form->queryVw->font().underline());
        QApplication::sendEvent(form->queryVw, &leave);
        QVERIFY(!form->queryVw->font().underline());
        QApplication::sendEvent(form->sidBt2, &enter);
        QCOMPARE(form->sidBt2->palette().color(QPalette::Window), QColor(100, 149, 237));
        QApplication::sendEvent(form->sidBt2, &leave);
        QCOMPARE(form->sidBt2->palette().color(QPalette::Window), QColor(104, 128, 164));
    }

    void zeroPageCountsOpenNothing()
    {
        QTest::mouseDClick(form->routerVal, Qt::LeftButton);
        QTest::mouseDClick(form->faxVal, Qt::LeftButton);
        QCOMPARE(form->msgLbl->text(), QString());
        QCOMPARE(ModalSeam::pending(), 0);
    }

    void ampersandAndBarRefusedInEveryField()
    {
        int beeps = 0;
        // The handler refers to the local counter, so it has to be taken off again before this
        // function ends.
        setBeepHandler([&] { ++beeps; });
        form->show();
        for (QLineEdit *f : { form->pidVal, form->vstVal, form->pltVal }) {
            f->setFocus();
            // Both refused characters are dropped one by one while the digits around them stay.
            // Two beeps in each of three fields make the 6 expected below.
            QTest::keyClicks(f, QStringLiteral("1&|2"));
            QCOMPARE(f->text(), QStringLiteral("12"));
        }
        QCOMPARE(beeps, 6);
        setBeepHandler(nullptr);
    }
};

// The dialog before the status report: title, file, the question before a
// file is replaced.
class StatusPrintFormTest : public QObject
{
    Q_OBJECT
    QTemporaryDir dir;

private slots:
    void cleanup()
    {
        ModalSeam::clear();
        FileDialogSeam::clearAnswers();
    }

    void titleKeepsOneLineBreak()
    {
        StatusPrintForm f(nullptr);
        // Outer blanks and line breaks are cut off, the first inner break stays and the second
        // becomes a space. The three lines Demo, Database and Status thus come back as two.
        f.setDefaultTitle(QStringLiteral("  Demo\nDatabase\nStatus  \n"));
        QCOMPARE(f.getTitleName(), QStringLiteral("Demo\nDatabase Status"));
    }

    // The blanks around the name go, the name's own white space stays.
    void fileNameKeepsItsWhiteSpace()
    {
        StatusPrintForm f(nullptr);
        f.setMode(PdfMode);
        f.fileName->setText(QStringLiteral("  my  file.pdf "));
        QCOMPARE(f.getPdfFileName(), QStringLiteral("my  file.pdf"));
    }

    void modes_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("ok");
        QTest::addColumn<QString>("title");
        QTest::addColumn<bool>("fileBox");
        QTest::addColumn<bool>("okEnabled");
        QTest::newRow("print") << int(PrintMode) << "&Print"
                               << "Ostrella - Print" << false << true;
        // PDF mode starts with OK disabled because no file name is there yet, while printing needs
        // none.
        QTest::newRow("pdf") << int(PdfMode) << "&Save"
                             << "Ostrella - Save As PDF" << true << false;
    }
    void modes()
    {
        QFETCH(int, mode);
        StatusPrintForm f(nullptr);
        f.setMode(StatusPrintMode(mode));
        QFETCH(QString, ok);
        QCOMPARE(f.okBtn->text(), ok);
        QFETCH(QString, title);
        QCOMPARE(f.windowTitle(), title);
        QFETCH(bool, fileBox);
        // The dialog is never shown in this test, so isVisible would be false for every child.
        // isHidden tells whether the box itself was hidden.
        QCOMPARE(!f.pdfBox->isHidden(), fileBox);
        QFETCH(bool, okEnabled);
        QCOMPARE(f.okBtn->isEnabled(), okEnabled);
        if (mode == PdfMode) {
            // OK follows the name as it changes: any text enables it and clearing the field
            // disables it again.
            f.fileName->setText(QStringLiteral("a.pdf"));
            QVERIFY(f.okBtn->isEnabled());
            f.fileName->clear();
            QVERIFY(!f.okBtn->isEnabled());
        }
    }

    void webClientSendsThePresetPath()
    {
        // The flag is global. It is on while the dialog is built and set up and off during the
        // checks that follow, since a failed check returns at once and would leave it on for later
        // tests.
        setWebClient(true);
        StatusPrintForm f(nullptr);
        f.setMode(PdfMode);
        f.setPdfFileName(QStringLiteral("/tmp/mail/status.pdf"));
        setWebClient(false);
        QCOMPARE(f.fileName->text(), QStringLiteral("status.pdf"));
        QVERIFY(!f.fileName->isEnabled());
        QVERIFY(f.fileBtn->isHidden());
        QCOMPARE(f.okBtn->text(), QStringLiteral("&Send"));
        QCOMPARE(f.windowTitle(), QStringLiteral("Ostrella - Email"));
        // The preset name enables OK at once.
        QVERIFY(f.okBtn->isEnabled());
        // Switched on once more because the result is read as the web client would read it. The
        // field shows just status.pdf, but the full preset path must come back, or the mail would
        // look for its attachment in the wrong place.
        setWebClient(true);
        QCOMPARE(f.getPdfFileName(), QStringLiteral("/tmp/mail/status.pdf"));
        setWebClient(false);
    }

    void replaceAskedOnlyForATypedName()
    {
        const QString existing = dir.filePath(QStringLiteral("status.pdf"));
        // An empty file is enough, as the question depends only on the name being taken.
        QFile file(existing);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        StatusPrintForm f(nullptr);
        f.setMode(PdfMode);
        QSignalSpy accepted(&f, &QDialog::accepted);

        // Typed: asked, and "No" keeps the dialog open.
        f.fileName->setText(existing);
        // The answer 0 stands for "No". The dialog must then stay open, which shows in accepted
        // not being emitted.
        ModalSeam::setNextAnswer(QStringLiteral("AskForm"), 0);
        f.slotOK();
        QCOMPARE(ModalSeam::lastDialog(), QStringLiteral("AskForm"));
        QVERIFY(ModalSeam::lastText().contains(QStringLiteral("already exists.")));
        QCOMPARE(accepted.size(), 0);

        // Chosen in the save dialog: that dialog has asked already.
        ModalSeam::clear();
        // Choosing a file turns askReplace off, so slotOK goes through without a second question.
        // The queue was cleared just before, so an empty lastDialog proves that nothing was asked.
        FileDialogSeam::setNextAnswer({ existing });
        f.slotChooseFile();
        QVERIFY(!f.askReplace);
        f.slotOK();
        QCOMPARE(ModalSeam::lastDialog(), QString());
        QCOMPARE(accepted.size(), 1);
    }

    void unwritableFileRefused()
    {
        StatusPrintForm f(nullptr);
        f.setMode(PdfMode);
        // A folder exists but cannot be opened as a file for writing, whatever rights the user
        // has. The dialog has to report the path and stay open.
        f.fileName->setText(dir.path());
        QSignalSpy accepted(&f, &QDialog::accepted);
        ModalSeam::setNextAnswer(QStringLiteral("MesgForm"), 1);
        f.slotOK();
        QCOMPARE(ModalSeam::lastDialog(), QStringLiteral("MesgForm"));
        QVERIFY(ModalSeam::lastText().endsWith(QStringLiteral("<br>") + dir.path()));
        QCOMPARE(accepted.size(), 0);
    }
};

// The status report and the dashboard page written as PDF files.
class StatusReportTest : public QObject
{
    Q_OBJECT
    QTemporaryDir dir;
    std::unique_ptr<TaskBench> b;
    std::unique_ptr<StatusForm> form;

    // Fills the user table with the given number of rows, all of them shown or all hidden. The
    // table takes over the items, so they need no deleting here.
    void addUsers(int rows, bool hidden)
    {
        QTableWidget *t = form->statusWidget->userTable;
        t->setRowCount(rows);
        for (int r = 0; r < rows; ++r) {
            for (int c = 0; c < t->columnCount(); ++c)
                t->setItem(r, c, new QTableWidgetItem(QStringLiteral("user%1").arg(r)));
            t->setRowHidden(r, hidden);
        }
    }

private slots:
    void init()
    {
        ModalSeam::clear();
        setShowDashView(false);
        b = std::make_unique<TaskBench>();
        form = std::make_unique<StatusForm>(nullptr);
        form->setStudy(b->study.get(), b->task.get());
        form->resize(1200, 900);
        form->show();
    }
    void cleanup()
    {
        form.reset();
        b.reset();
        ModalSeam::clear();
        FileDialogSeam::clearAnswers();
    }

    void criteriaLine()
    {
        // Specifications that are not set are written as "all", and the line ends with a blank.
        // With a site specification the Sites part takes the place of Patients, and visitSpec
        // appears under the name Assessments.
        QCOMPARE(form->printCriteria(), QStringLiteral("Specifications: Patients=all, Assessments=all, Plates=all "));
        form->siteSpec = QStringLiteral("1-2");
        form->visitSpec = QStringLiteral("3");
        QCOMPARE(form->printCriteria(), QStringLiteral("Specifications: Sites=1-2, Assessments=3, Plates=all "));
    }

    void reportPages_data()
    {
        QTest::addColumn<int>("users");
        QTest::addColumn<bool>("hidden");
        QTest::addColumn<bool>("more");
        // The report has two pages even without users. The 120 hidden rows must not add to that,
        // while the same 120 rows shown have to run on to a third page or further.
        QTest::newRow("no users") << 0 << false << false;
        QTest::newRow("hidden users skipped") << 120 << true << false;
        QTest::newRow("users beyond a page") << 120 << false << true;
    }
    void reportPages()
    {
        QFETCH(int, users);
        QFETCH(bool, hidden);
        QFETCH(bool, more);
        addUsers(users, hidden);
        const QString path = dir.filePath(QStringLiteral("report.pdf"));
        // The folder is shared by all rows, so a file left by the row before could pass the checks
        // even if nothing was written now.
        QFile::remove(path);
        // doPrint blocks while its dialog is open, so the timer that presses OK has to be started
        // first.
        acceptPrintForm();
        QVERIFY(form->doPrint(true, path));
        QVERIFY(passesCheck(path));
        // The last character is qpdf's exit code, so it is cut off before the count is compared as
        // a number: "30" becomes 3, which is more than 2.
        const QString pages = pageCount(path);
        // The users always start on page 2.
        if (more)
            QVERIFY2(pages.chopped(1).toInt() > 2, qPrintable(pages));
        else
            QCOMPARE(pages, QStringLiteral("20"));
    }

    void portraitDrawnSideways()
    {
        for (const auto orientation : { QPageLayout::Portrait, QPageLayout::Landscape }) {
            StatusPrint report;
            report.setPdfFileName(dir.filePath(QStringLiteral("sideways.pdf")));
            // The orientation has to be set before startPrint, which sets up the painter's
            // transform and the margins from it.
            report.printer.setPageOrientation(orientation);
            QVERIFY(report.startPrint());
            const QRect paper = report.printer.paperRect(QPrinter::DevicePixel).toRect();
            // The report's origin sits at the sheet's bottom left and its
            // lines run up the sheet.
            const QPointF origin = report.painter.transform().map(QPointF(0, 0));
            if (orientation == QPageLayout::Portrait) {
                // In portrait the report is turned a quarter. On a sheet 600 wide and 800 high the
                // origin lies at (0, 800), and a step of 10 along a line ends at (0, 790). The
                // sides change places as well, so with margins of 50 rightX is 750 and bottomY is
                // 550.
                QCOMPARE(origin, QPointF(0, paper.height()));
                QCOMPARE(report.painter.transform().map(QPointF(10, 0)), QPointF(0, paper.height() - 10));
                QCOMPARE(report.rightX, paper.height() - 50);
                QCOMPARE(report.bottomY, paper.width() - 50);
            } else {
                QCOMPARE(origin, QPointF(0, 0));
                QCOMPARE(report.rightX, paper.width() - 50);
                QCOMPARE(report.bottomY, paper.height() - 50);
            }
            // No title: the first paragraph starts at the top margin.
            QCOMPARE(report.curY, report.topY);
            report.endPrint();
            // Whether the file was written is asked only after endPrint has finished the output.
            QVERIFY(report.outputWritten());
        }
    }

    void paperThroughThePrintDialog()
    {
        const QString out = dir.filePath(QStringLiteral("paper.pdf"));
        // The accepted print dialog comes with a file as its target, so the output for paper can
        // be counted like a PDF.
        PrintDialogSeam::setNextAnswer(true, out);
        // This answers the closing message, which tells the user how many pages were printed.
        ModalSeam::setNextAnswer(QStringLiteral("MesgForm"), 1);
        acceptPrintForm();
        form->slotPrint();
        QCOMPARE(ModalSeam::lastTitle(), QStringLiteral("Ostrella - Print..."));
        QCOMPARE(ModalSeam::lastText(), QStringLiteral("<br><b>2</b> pages printed."));
        QCOMPARE(pageCount(out), QStringLiteral("20"));

        // A cancelled print dialog prints nothing and says nothing.
        ModalSeam::clear();
        // With a refused print dialog, doPrint must return false, and no closing message may
        // appear.
        PrintDialogSeam::setNextAnswer(false);
        acceptPrintForm();
        QVERIFY(!form->doPrint(false, QString()));
        QCOMPARE(ModalSeam::lastDialog(), QString());
    }

    void hiddenFirstLevelKeepsTheRowHeight()
    {
        StatusWidget *w = form->statusWidget;
        // A hidden table row reports a height of 0. If the report took its row height from the
        // first row alone, the whole table would collapse, so hiding that row brings the case out.
        w->dataTable->setRowHidden(0, true);
        StatusPrint report;
        report.setPdfFileName(dir.filePath(QStringLiteral("rows.pdf")));
        report.levelHeaders = { QStringLiteral("Entered: 1 ") };
        QVERIFY(report.startPrint());
        report.drawTable(w->dataTable, w->qcTable, w->rsnTable);
        // One level, the header and the totals: three rows of a real height.
        QVERIFY(report.dataRect.height() >= 3 * 10);
        // The rows share the rectangle evenly, so its height divides by the three rows without a
        // remainder.
        QCOMPARE(report.dataRect.height() % 3, 0);
        report.endPrint();
        QVERIFY(report.outputWritten());
    }

    // A file that cannot be made fails the report once, with the cause.
    void pdfNotWrittenIsAFailure()
    {
        StatusPrint report;
        report.setPdfFileName(dir.filePath(QStringLiteral("no/such/folder/x.pdf")));
        ModalSeam::clear();
        // Two answers are queued and one must be left at the end. The failure is reported by
        // startPrint, and calling endPrint after it may not bring up a second message.
        ModalSeam::setNextAnswer(QStringLiteral("MesgForm"), 1);
        ModalSeam::setNextAnswer(QStringLiteral("MesgForm"), 1);
        QVERIFY(!report.startPrint());
        report.endPrint();
        QVERIFY(!report.outputWritten());
        QCOMPARE(ModalSeam::pending(), 1);
        QCOMPARE(ModalSeam::lastTitle(), QStringLiteral("Ostrella - Save As PDF"));
        // The system's own reason closes the message; here the folders in the path do not exist.
        QVERIFY2(ModalSeam::lastText().endsWith(QStringLiteral("<br>No such file or directory")),
            qPrintable(ModalSeam::lastText()));
        ModalSeam::clear();
    }

    void cancelledDialogPrintsNothing()
    {
        const QString path = dir.filePath(QStringLiteral("cancel.pdf"));
        // Works like acceptPrintForm but presses Cancel, and it too has to be started before
        // doPrint blocks.
        auto *poll = new QTimer;
        poll->setInterval(10);
        connect(poll, &QTimer::timeout, poll, [poll] {
            if (auto *f = qobject_cast<StatusPrintForm *>(QApplication::activeModalWidget())) {
                poll->stop();
                poll->deleteLater();
                f->slotCancel();
            }
        });
        poll->start();
        QVERIFY(!form->doPrint(true, path));
        QVERIFY(!QFile::exists(path));
    }

    void dashboardOnOnePage()
    {
        // The dashboard has to be shown before the charts are made, since switching to it drops
        // them. The events are then processed so that the new charts are laid out before the page
        // is drawn.
        form->showDashView();
        StatusMatrix m;
        m.dataCounts[1][2] = 3;
        form->updatePieCharts(&m);
        QApplication::processEvents();
        const QString path = dir.filePath(QStringLiteral("dash.pdf"));
        // The dashboard is printed without the status print dialog, so no timer is started here.
        QVERIFY(form->doPrint(true, path));
        QVERIFY(passesCheck(path));
        QCOMPARE(pageCount(path), QStringLiteral("10"));
        // The buttons hidden for the pictures are back.
        QVERIFY(!form->updateBt2->isHidden());

        // No preset name: the save dialog asks; cancelling ends quietly.
        FileDialogSeam::setNextAnswer({});
        QVERIFY(!form->doPrint(true, QString()));
        QCOMPARE(ModalSeam::pending(), 0);
    }
};

// Mailing the status: the attachment goes to the mail packer found under
// VESSARO_DIR and is removed whatever the packer answers.
class StatusMailTest : public QObject
{
    Q_OBJECT
    QTemporaryDir dir;
    // Keeps the value of the environment variable, which holds for the whole process, so that
    // cleanupTestCase can put it back after the last test.
    QByteArray oldDir;

    // Gives an empty list when the file cannot be opened, so a packer that never ran fails the
    // count of lines and not an index. Empty parts are skipped because a closing line break would
    // otherwise add one.
    static QStringList readLines(const QString &path)
    {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

private slots:
    void initTestCase()
    {
        oldDir = qgetenv("VESSARO_DIR");
        // The mail packer is looked up below this folder, so the fake one written into bin is
        // found in its place.
        qputenv("VESSARO_DIR", dir.path().toUtf8());
        QVERIFY(QDir().mkpath(dir.filePath(QStringLiteral("bin"))));
    }
    void cleanupTestCase() { qputenv("VESSARO_DIR", oldDir); }
    void cleanup() { ModalSeam::clear(); }

    void mailedAndRemoved_data()
    {
        QTest::addColumn<bool>("dashboard");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("report");
        QTest::newRow("report sent") << false << 0 << "The above email has been sent successfully.";
        QTest::newRow("dashboard sent") << true << 0 << "The above email has been sent successfully.";
        QTest::newRow("packer fails") << false << 1 << "Unable to send above email.<br>no route to host";
    }
    void mailedAndRemoved()
    {
        QFETCH(bool, dashboard);
        QFETCH(int, exitCode);
        QFETCH(QString, report);
        const QString args = dir.filePath(QStringLiteral("args.txt"));
        const QString kept = dir.filePath(QStringLiteral("kept.pdf"));
        // Both files are removed because a row could otherwise pass on what the row before it had
        // left.
        QFile::remove(args);
        QFile::remove(kept);
        // The fake packer notes its arguments in args and saves the attachment as kept. The
        // attachment itself is deleted after sending, so this copy is what can still be checked
        // with qpdf.
        QVERIFY(ost::writeFakeMailPacker(
            dir.filePath(QStringLiteral("bin")), args, kept, exitCode, exitCode ? "no route to host" : ""));

        // Declared before the form, so that the form, which uses its study and task, is destroyed
        // first.
        TaskBench b;
        StatusForm form(nullptr);
        form.setStudy(b.study.get(), b.task.get());
        form.resize(1200, 900);
        form.show();
        if (dashboard)
            form.showDashView();
        form.printEnabled = true;
        EmailForm mail;
        mail.setMailTo(QStringLiteral("ann@example.org"));
        form.setEmailWin(&mail);
        // Answers for the two dialogs of a sent mail, in the order they come: the mail form is
        // accepted, then the message with the result is closed.
        ModalSeam::setNextAnswer(QStringLiteral("EmailForm"), 1);
        ModalSeam::setNextAnswer(QStringLiteral("MesgForm"), 1);
        // A name typed over the attachment's changes nothing of what is sent.
        const QString typed = dir.filePath(QStringLiteral("typed.pdf"));
        // Only the report opens the print dialog. On the dashboard the timer would find nothing to
        // press and would keep polling.
        if (!dashboard)
            acceptPrintForm(typed);
        form.slotEmail();
        QVERIFY(!QFile::exists(typed));

        QStringList sent = readLines(args);
        QCOMPARE(sent.size(), 3);
        // Once the subject is taken off, index 0 is the attachment's path and index 1 the address.
        QCOMPARE(sent.takeFirst(), QStringLiteral("-s Ostrella:"));
        QCOMPARE(sent.at(1), QStringLiteral("ann@example.org"));
        QVERIFY(sent.at(0).endsWith(QLatin1String(".pdf")));
        // Written in a private folder, gone once sent.
        QVERIFY(!sent.at(0).startsWith(QDir::tempPath() + QStringLiteral("/ostrella.pdf")));
        QVERIFY(!QFile::exists(sent.at(0)));
        QVERIFY(!QFileInfo::exists(QFileInfo(sent.at(0)).path()));
        QVERIFY(passesCheck(kept));
        QCOMPARE(ModalSeam::lastTitle(), QStringLiteral("Ostrella - Email"));
        // When the packer fails, its error text has to follow the general message after a <br>, so
        // the user sees the cause.
        QVERIFY2(ModalSeam::lastText().contains(report), qPrintable(ModalSeam::lastText()));
    }

    void cancelledMailSendsNothing()
    {
        const QString args = dir.filePath(QStringLiteral("args.txt"));
        QFile::remove(args);
        TaskBench b;
        StatusForm form(nullptr);
        form.setStudy(b.study.get(), b.task.get());
        EmailForm mail;
        form.setEmailWin(&mail);
        // The answer 0 cancels the mail form. The packer writes args.txt when it runs, so the
        // missing file shows that it was not started.
        ModalSeam::setNextAnswer(QStringLiteral("EmailForm"), 0);
        form.slotEmail();
        QVERIFY(!QFile::exists(args));
        QCOMPARE(ModalSeam::pending(), 0);
    }
};

// The History tab: its notice, its show period and the guarded switch.
class HistoryFormTest : public QObject
{
    Q_OBJECT

private slots:
    void noticeAndHeadings()
    {
        QMenuBar bar;
        auto *menu = new HistoryMenu(&bar);
        HistoryForm page(menu);
        // The label holds this starting text until a study is set; setStudy then replaces it with
        // the notice checked below.
        QCOMPARE(page.historyLbl->text(), QStringLiteral("Databse modifications not available"));
        QCOMPARE(page.nameLbl->text(), QStringLiteral("Session History"));
        TaskBench b;
        page.setStudy(b.study.get());
        QCOMPARE(page.historyLbl->text(), QStringLiteral("Database modifications history not available"));
        QCOMPARE(page.list->columnCount(), 5);
        QCOMPARE(page.list->topLevelItemCount(), 0);
        QCOMPARE(page.list->headerItem()->text(1), QStringLiteral("\nPatient"));
        QVERIFY(!page.list->header()->sectionsClickable());
        // A right click opens no menu.
        page.slotContextMenuRequested();
    }

    void showMode_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("message");
        // The page starts in this mode, so the row picks the one already current and still expects
        // exactly one message.
        QTest::newRow("2 weeks") << 0 << "Show = Last 2 Weeks";
        QTest::newRow("30 days") << 1 << "Show = Last 30 Days";
        QTest::newRow("specify") << 2 << "Show = Specify";
    }
    void showMode()
    {
        QFETCH(int, mode);
        HistoryForm page(nullptr);
        QCOMPARE(page.currentMode(), EDC_HistoryShow2Weeks);
        QSignalSpy shown(&page, &HistoryForm::ShowMessage);
        page.slotShowHistory(EDC_HistoryShowMenu(mode));
        QFETCH(QString, message);
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown.at(0).at(0).toString(), message);
        QCOMPARE(int(page.currentMode()), mode);
    }

    void tabSwitchesPassWithoutADataPage()
    {
        HistoryForm page(nullptr);
        QSignalSpy goTo(&page, &ViewPage::GotoEdcTab);
        // Each call must be passed on as one signal, in the order of the calls. View 2 is the one
        // the dashboard's data link leads to, and it goes through as well.
        for (int view : { 6, 5, 2 })
            page.slotGotoEdcTab(view);
        QCOMPARE(goTo.size(), 3);
        QCOMPARE(goTo.at(0).at(0).toInt(), 6);
        QCOMPARE(goTo.at(1).at(0).toInt(), 5);
    }
};

OST_TEST(StatusDashTest)
OST_TEST(StatusPrintFormTest)
OST_TEST(StatusReportTest)
OST_TEST(StatusMailTest)
OST_TEST(HistoryFormTest)

#include "tst_statusdash.moc"
