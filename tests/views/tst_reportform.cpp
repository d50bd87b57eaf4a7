#include "OstTest.h"
#include "TaskFixture.h"
#include "TestSupport.h"

#include "app/menus/ReportMenu.h"
#include "output/gui/EmailForm.h"
#include "tasks/EdcTask.h"
#include "util/Beep.h"
#include "util/gui/FileDialogs.h"
#include "util/gui/WindowPlacement.h"
#include "views/ReportForm.h"
#include "views/core/ReportData.h"
#include "views/gui/ReportSelect.h"
#include "widgets/ModalSeam.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QListWidget>
#include <QMenuBar>
#include <QProcess>
#include <QProgressDialog>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>
#include <QTextStream>
#include <QToolButton>

// The Reports tab on the demo study of vxserver: lists and catalogues, runs,
// the history and its output cache, the output files and the report lists.
class ReportFormTest : public QObject
{
    Q_OBJECT
    ost::VxServerProcess server;

    struct Page
    {
        TaskSession s;
        std::unique_ptr<ReportForm> form;
        bool open(quint16 port, const QString &login = QStringLiteral("monitor"),
            const QString &password = QStringLiteral("Monitor254!"))
        {
            if (!s.open(port, login, password))
                return false;
            form = std::make_unique<ReportForm>(nullptr);
            form->setStudy(s.study.get(), s.task.get());
            form->resize(1000, 700);
            form->show();
            form->getReportList();
            return true;
        }
        // Runs the report of the Vessaro list with these parameters.
        void run(const QString &name, const QString &params = QString())
        {
            form->typeBox->setCurrentIndex(0);
            const auto hits = form->vxReportList->findItems(name, Qt::MatchExactly);
            QVERIFY(!hits.isEmpty());
            form->vxReportList->setCurrentItem(hits.first());
            form->optVal->setPlainText(params);
            QMetaObject::invokeMethod(form.get(), "slotRunReport");
        }
    };

    static int countOf(const QByteArray &log, const QByteArray &what) { return int(log.count(what)); }
    static QStringList items(const QListWidget *list)
    {
        QStringList out;
        for (int i = 0; i < list->count(); ++i)
            out.append(list->item(i)->text());
        return out;
    }

private slots:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        OST_START_TRUSTED_SERVER(server);
    }
    void init()
    {
        ModalSeam::clear();
        FileDialogSeam::clearAnswers();
        QVERIFY(server.clearLog());
    }

    // Lists and catalogues come once per study; the index leads the Vessaro
    // list and the catalogue describes the reports; the saved lists load.
    void listsOncePerStudy()
    {
        Page p;
        QVERIFY(p.open(server.port()));
        p.form->getReportList();
        const QByteArray log = server.requestLog();
        QCOMPARE(countOf(log, "cmd=reportlist&detail=list&type=vessaro"), 1);
        QCOMPARE(countOf(log, "cmd=reportlist&detail=list&type=study"), 1);
        QCOMPARE(countOf(log, "cmd=reportlist&detail=info&type=vessaro&compress"), 1);
        QCOMPARE(countOf(log, "cmd=reportlist&detail=info&type=study&compress"), 1);
        QCOMPARE(items(p.form->vxReportList),
            (QStringList { "VX_INDEX", "VX_ATmods", "VX_pagelist", "VX_qcsum", "VX_sitevisits" }));
        // The described study reports lead in catalogue order.
        QCOMPARE(items(p.form->studyReportList), (QStringList { "Visit_due", "AE_summary", "AE_listing" }));
        QCOMPARE(p.s.task->getReportData()->count(), 2);
        // The index is not described: Explain is off and says so.
        QCOMPARE(p.form->vxReportList->currentRow(), 0);
        QVERIFY(!p.form->expBtn->isEnabled());
        p.form->vxReportList->setCurrentRow(1);
        QCOMPARE(p.form->nameVal->text(), QStringLiteral("Modification history of a page"));
        QCOMPARE(p.form->optList->count(), 4);
        QMetaObject::invokeMethod(p.form.get(), "slotExplainReport");
        QVERIFY(p.form->textView->toPlainText().startsWith(QStringLiteral("Lists every change")));
        QVERIFY(p.form->textView->toPlainText().contains(QStringLiteral("\n\nWithout options")));
        // An option's placeholder is selected for typing over.
        p.form->optVal->setPlainText(QStringLiteral("-v 1"));
        QMetaObject::invokeMethod(
            p.form.get(), "slotReportOptionChanged", Q_ARG(QString, p.form->optList->itemText(1)));
        QCOMPARE(p.form->optVal->toPlainText(), QStringLiteral("-v 1 -p <pid>"));
        QCOMPARE(p.form->optVal->textCursor().selectedText(), QStringLiteral("<pid>"));
        // The remembered report comes back for the main window.
        QCOMPARE(p.form->getLastReport(), QStringLiteral("VX_ATmods|-v 1 -p <pid>"));
    }

    // A failed Vessaro list asks for nothing more: no study list and no
    // catalogue for the list that stayed empty.
    void failedListStopsTheFetch()
    {
        QVERIFY(server.faultStatus(QStringLiteral("reportlist"), 500, QStringLiteral("Reports unavailable")));
        ModalSeam::setNextAnswer(QStringLiteral("MesgForm"), 1);
        Page p;
        const bool opened = p.open(server.port());
        QVERIFY(server.clearFaults());
        QVERIFY(opened);
        const QByteArray log = server.requestLog();
        QCOMPARE(countOf(log, "cmd=reportlist"), 1);
        QCOMPARE(ModalSeam::lastTitle(), QStringLiteral("Ostrella - Error"));
        QVERIFY(ModalSeam::lastText().contains(QStringLiteral("Reports unavailable")));
        QCOMPARE(p.form->vxReportList->count(), 0);
        QVERIFY(!p.form->runBtn->isEnabled());
    }

    // The report the main window remembers is selected with its parameters.
    void lastReportRestored()
    {
        TaskSession s;
        QVERIFY(s.open(server.port(), QStringLiteral("monitor"), QStringLiteral("Monitor254!")));
        ReportForm form(nullptr);
        form.setStudy(s.study.get(), s.task.get());
        form.setLastReport(QStringLiteral("AE_summary | -s 2 "));
        form.getReportList();
        QCOMPARE(form.typeBox->currentIndex(), 1);
        QCOMPARE(form.studyReportList->currentItem()->text(), QStringLiteral("AE_summary"));
        QCOMPARE(form.optVal->toPlainText(), QStringLiteral("-s 2"));
        // A name found in no list leaves the first Vessaro report selected.
        form.setStudy(s.study.get(), s.task.get());
        form.setLastReport(QStringLiteral("VX_gone|x"));
        form.getReportList();
        QCOMPARE(form.typeBox->currentIndex(), 0);
        QCOMPARE(form.vxReportList->currentRow(), 0);
    }

    // "&" and "|" never reach the editors; a click below the last entry
    // keeps the current one.
    void keysAndClicks()
    {
        Page p;
        QVERIFY(p.open(server.port()));
        const int beeps = beepCount();
        p.form->optVal->setFocus();
        QTest::keyClicks(p.form->optVal, QStringLiteral("a&b|c"));
        QCOMPARE(p.form->optVal->toPlainText(), QStringLiteral("abc"));
        QCOMPARE(beepCount() - beeps, 2);
        p.form->vxReportList->setCurrentRow(2);
        QTest::mouseClick(p.form->vxReportList->viewport(), Qt::LeftButton, {},
            QPoint(10, p.form->vxReportList->viewport()->height() - 5));
        QCOMPARE(p.form->vxReportList->currentRow(), 2);
    }

    // The output goes out as a PDF through the mail packer, which gets a
    // file of this run's own that is gone afterwards.
    void mailedAsPdf()
    {
        QTemporaryDir dir;
        QVERIFY(QDir().mkpath(dir.filePath(QStringLiteral("bin"))));
        const QString args = dir.filePath(QStringLiteral("args.txt"));
        const QString kept = dir.filePath(QStringLiteral("kept.pdf"));
        QVERIFY(ost::writeFakeMailPacker(dir.filePath(QStringLiteral("bin")), args, kept, 0));
        const QByteArray oldDir = qgetenv("VESSARO_DIR");
        qputenv("VESSARO_DIR", dir.path().toUtf8());
        Page p;
        QVERIFY(p.open(server.port()));
        p.run(QStringLiteral("VX_qcsum"));
        EmailForm mail;
        mail.setMailTo(QStringLiteral("ann@example.org"));
        p.form->setEmailWin(&mail);
        ModalSeam::setNextAnswer(QStringLiteral("EmailForm"), 1);
        ModalSeam::setNextAnswer(QStringLiteral("MesgForm"), 1);
        QMetaObject::invokeMethod(p.form.get(), "slotEmail");
        qputenv("VESSARO_DIR", oldDir);
        QFile sent(args);
        QVERIFY(sent.open(QIODevice::ReadOnly));
        QStringList lines = QString::fromUtf8(sent.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), 3);
        QVERIFY2(lines.takeFirst().startsWith(QLatin1String("-s Ostrella:")), qPrintable(lines.join('|')));
        QCOMPARE(lines.value(1), QStringLiteral("ann@example.org"));
        QVERIFY(lines.value(0).endsWith(QLatin1String(".pdf")));
        QVERIFY(!QFile::exists(lines.value(0)));
        QFile pdf(kept);
        QVERIFY(pdf.open(QIODevice::ReadOnly));
        QCOMPARE(pdf.read(5), QByteArray("%PDF-"));
        QVERIFY(ModalSeam::lastText().contains(QStringLiteral("The above email has been sent successfully.")));
    }

    // Saving, printing and mailing are offered while there is output and
    // the user may keep it; the report-list rows follow the task set.
    void menuRows()
    {
        TaskSession s;
        QVERIFY(s.open(server.port(), QStringLiteral("monitor"), QStringLiteral("Monitor254!")));
        QMenuBar bar;
        ReportMenu menu(&bar);
        ReportForm form(&menu);
        form.setStudy(s.study.get(), s.task.get());
        form.getReportList();
        QAction *save = menu.fileMenu()->row(EDC_ReportFileSave);
        QVERIFY(!save->isEnabled());
        QVERIFY(menu.selectMenu()->row(EDC_ReportSelectRun)->isEnabled());
        form.vxReportList->setCurrentRow(3);
        QMetaObject::invokeMethod(&form, "slotRunReport");
        QVERIFY(save->isEnabled());
        QMetaObject::invokeMethod(&form, "slotClearReport");
        QVERIFY(!save->isEnabled());
        // The File row reaches the page.
        FileDialogSeam::setNextAnswer({});
        emit menu.FileSaveAsText();
        QCOMPARE(FileDialogSeam::lastCaption(), QStringLiteral("Ostrella - Save As Text"));
    }

    // A run sends its encoded path, adds its history entry and caches its
    // output, which choosing the entry shows again without a request.
    void runAndHistory()
    {
        Page p;
        QVERIFY(p.open(server.port()));
        QSignalSpy longJob(p.form.get(), &ViewPage::RunLongJob);
        QVERIFY(server.clearLog());
        p.run(QStringLiteral("VX_ATmods"), QStringLiteral("-p 1001\n~v 1"));
        QVERIFY(
            server.requestLog().contains("cmd=run&&type=vxreport&name=VX_ATmods&param=-p%201001%20~v%201&compress"));
        QCOMPARE(longJob.size(), 2);
        QCOMPARE(items(p.form->historyList), QStringList { "VX_ATmods -p 1001 ~v 1" });
        QCOMPARE(p.form->historyKey, QStringLiteral("0:VX_ATmods -p 1001 ~v 1"));
        const QString shown = p.form->textView->toPlainText();
        QVERIFY(shown.startsWith(QStringLiteral("Start: ")));
        QVERIFY(shown.contains(QStringLiteral("Output from: \"Modification history of a page -p 1001 ~v 1\"")));
        QVERIFY(shown.contains(QStringLiteral("1001|1|2|9|72.0|72.5")));
        QVERIFY(shown.contains(QStringLiteral("\nEnd: ")));
        QVERIFY(p.form->lineLbl->text().startsWith(QStringLiteral("Report VX_ATmods: ")));

        QVERIFY(server.clearLog());
        p.form->typeBox->setCurrentIndex(2);
        QCOMPARE(p.form->optVal->toPlainText(), QStringLiteral("-p 1001 ~v 1"));
        QCOMPARE(p.form->nameVal->text(), QStringLiteral("Modification history of a page"));
        QCOMPARE(p.form->textView->toPlainText(), shown);
        QVERIFY(!server.requestLog().contains("cmd=run"));
    }

    void refusedParameters_data()
    {
        QTest::addColumn<QString>("params");
        QTest::addColumn<QString>("reason");
        QTest::newRow("ampersand") << "-p 1&2"
                                   << "Character &amp; is not allowed";
        QTest::newRow("dollar") << "-p $(id)"
                                << "This character must be escaped: $";
        QTest::newRow("semicolon") << "-p 1;2"
                                   << "must be in double quotes: ;";
    }
    void refusedParameters()
    {
        QFETCH(QString, params);
        QFETCH(QString, reason);
        Page p;
        QVERIFY(p.open(server.port()));
        QSignalSpy refused(p.form.get(), &ReportForm::RunReportError);
        QVERIFY(server.clearLog());
        ModalSeam::setNextAnswer(QStringLiteral("MesgForm"), 1);
        p.run(QStringLiteral("VX_qcsum"), params);
        QCOMPARE(refused.size(), 1);
        QCOMPARE(ModalSeam::lastTitle(), QStringLiteral("Ostrella - Reports"));
        QVERIFY(ModalSeam::lastText().startsWith(QStringLiteral("Error: invalid parameters.")));
        QVERIFY2(ModalSeam::lastText().contains(reason), qPrintable(ModalSeam::lastText()));
        QVERIFY(!server.requestLog().contains("cmd=run"));
        QCOMPARE(p.form->historyList->count(), 0);
        ReportForm::is_run_report_error = false;
    }

    // HTML goes to the web view without the run's start and end texts; saved
    // as text it is the page's text, not its markup.
    void htmlReport()
    {
        Page p;
        QVERIFY(p.open(server.port()));
        p.run(QStringLiteral("VX_sitevisits"), QStringLiteral("-s 1"));
        QVERIFY(ReportForm::is_html_rpt);
        QCOMPARE(p.form->outputStack->currentWidget(), p.form->webView);
        QVERIFY(p.form->navFrame->isVisibleTo(p.form.get()));
        QVERIFY(!p.form->fontBtn->isVisibleTo(p.form.get()));
        QCOMPARE(p.form->lineLbl->text(), QStringLiteral("Report: VX_sitevisits"));
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("visits.txt"));
        FileDialogSeam::setNextAnswer({ file });
        QMetaObject::invokeMethod(p.form.get(), "slotSaveAsText");
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray text = f.readAll();
        QVERIFY(text.contains("Site visit overview"));
        QVERIFY(!text.contains("<table"));
        QVERIFY(!text.contains("Start: "));

        // Zoom stops at its limits and the buttons follow the factor.
        for (int i = 0; i < 15; ++i)
            QMetaObject::invokeMethod(p.form.get(), "slotZoomIn");
        QCOMPARE(p.form->zoomFactor(), 2.0);
        QVERIFY(!p.form->zoomInButton->isEnabled());
        QVERIFY(p.form->zoomActualButton->isEnabled());
        for (int i = 0; i < 20; ++i)
            QMetaObject::invokeMethod(p.form.get(), "slotZoomOut");
        QCOMPARE(p.form->zoomFactor(), 0.5);
        QVERIFY(!p.form->zoomOutButton->isEnabled());
        QMetaObject::invokeMethod(p.form.get(), "slotZoomActual");
        QCOMPARE(p.form->zoomFactor(), 1.0);
        QVERIFY(!p.form->zoomActualButton->isEnabled());
        QVERIFY(p.form->zoomInButton->isEnabled() && p.form->zoomOutButton->isEnabled());
        QTest::keyClick(p.form->webView, Qt::Key_Plus, Qt::ControlModifier);
        QCOMPARE(p.form->zoomFactor(), 1.1);
    }

    // The reviewer of site 1 runs reports of patients of two sites: the tab
    // shows what the server wrote for it, HTML in the web view and text in
    // the text view, patient 1001's rows and never patient 2001's, a cell
    // under a column that names no field only where it holds a text of the
    // setup.
    void reportsAsWrittenForAReaderOfOneSite()
    {
        ost::VxServerProcess own;
        QString why;
        QVERIFY2(own.start(&why), qPrintable(why));
        const auto put = [&own](const QString &relative, const QByteArray &bytes, bool append = false) {
            QFile f(own.dataDir() + QStringLiteral("/studies/254/") + relative);
            return f.open(append ? QIODevice::Append : QIODevice::WriteOnly | QIODevice::Truncate)
                && f.write(bytes) == bytes.size();
        };
        QVERIFY(put(QStringLiteral("reports/vxreport/VX_pagetable"),
            "<html><body><h2>Received pages of plate 1</h2><table>\n"
            "<tr><th>Patient</th><th>Visit</th><th>Page</th></tr>\n"
            "<tr><th>2001</th><td>0</td><td>Screening</td></tr>\n"
            "<tr><td>1001</td><td>0</td><td>Screening</td></tr>\n</table></body></html>\n"));
        QVERIFY(put(QStringLiteral("reports/vxreport/VX_due"),
            "Due       Patient  Visit\n26/12/21  1001     3\n26/12/28  2001     2\n"));
        QVERIFY(put(QStringLiteral("reports/vessaro.list"), "VX_pagetable\nVX_due\n", true));
        QFile perms(own.dataDir() + QStringLiteral("/studies/254/perms/reviewer.xml"));
        QVERIFY(perms.open(QIODevice::ReadOnly));
        QByteArray xml = perms.readAll();
        perms.close();
        xml.replace("<SITES>*</SITES>", "<SITES>1</SITES>").replace("<REPORTS></REPORTS>", "<REPORTS>*</REPORTS>");
        QVERIFY(put(QStringLiteral("perms/reviewer.xml"), xml));

        Page p;
        QVERIFY(p.open(own.port(), QStringLiteral("reviewer"), QStringLiteral("Review254!")));
        p.run(QStringLiteral("VX_pagetable"));
        QVERIFY(ReportForm::is_html_rpt);
        QCOMPARE(p.form->outputStack->currentWidget(), p.form->webView);
        const QString page = p.form->webView->toPlainText();
        // "Screening", the setup's label of the visit, goes under "Page".
        QVERIFY2(page.contains(QStringLiteral("Received pages of plate 1")) && page.contains(QStringLiteral("1001"))
                && page.contains(QStringLiteral("Screening")),
            qPrintable(page));
        QVERIFY2(!page.contains(QStringLiteral("2001")), qPrintable(page));

        p.run(QStringLiteral("VX_due"));
        QVERIFY(!ReportForm::is_html_rpt);
        QCOMPARE(p.form->outputStack->currentWidget(), p.form->textView);
        const QString due = p.form->textView->toPlainText();
        // A date under "Due", a column that names no field, could be a
        // blinded value: the reviewer gets the row with it blank.
        QVERIFY2(due.contains(QStringLiteral("Due  Patient  Visit\n-    1001     3\n")), qPrintable(due));
        QVERIFY2(!due.contains(QStringLiteral("2001")) && !due.contains(QStringLiteral("26/12")), qPrintable(due));
    }

    // A text report with two form feeds has three pages, which the PDF keeps
    // (the run's header lines left out); a file that cannot be written is
    // reported.
    void paginatedPdf()
    {
        Page p;
        QVERIFY(p.open(server.port()));
        p.run(QStringLiteral("VX_pagelist"));
        QVERIFY(!ReportForm::is_html_rpt);
        QVERIFY(ReportForm::is_form_feed);
        QVERIFY(p.form->npCk->isEnabled() && p.form->npCk->isChecked());
        QVERIFY2(
            p.form->lineLbl->text().endsWith(QStringLiteral(" lines, 3 pages")), qPrintable(p.form->lineLbl->text()));
        // A squeezed status line keeps its whole text in its tool tip.
        QCOMPARE(p.form->lineLbl->toolTip(), p.form->lineLbl->text());
        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("pages.pdf"));
        QSignalSpy longJob(p.form.get(), &ViewPage::RunLongJob);
        QVERIFY(p.form->doPdf(pdf));
        QCOMPARE(longJob.size(), 2);
        QProcess qpdf;
        qpdf.start(QStringLiteral("qpdf"), { QStringLiteral("--show-npages"), pdf });
        if (!qpdf.waitForFinished(30000) || qpdf.exitCode() != 0)
            QSKIP("qpdf is not available");
        QCOMPARE(qpdf.readAllStandardOutput().trimmed(), QByteArray("3"));
        qpdf.start(QStringLiteral("qpdf"), { QStringLiteral("--check"), pdf });
        QVERIFY(qpdf.waitForFinished(30000));
        QCOMPARE(qpdf.exitCode(), 0);

        // Without pagination the text runs on.
        p.form->npCk->setChecked(false);
        QVERIFY(p.form->doPdf(pdf));
        qpdf.start(QStringLiteral("qpdf"), { QStringLiteral("--show-npages"), pdf });
        QVERIFY(qpdf.waitForFinished(30000));
        QCOMPARE(qpdf.readAllStandardOutput().trimmed(), QByteArray("1"));

        // Printing goes through the print dialog, as one long job.
        const QString printed = dir.filePath(QStringLiteral("printed.pdf"));
        PrintDialogSeam::setNextAnswer(true, printed);
        longJob.clear();
        QMetaObject::invokeMethod(p.form.get(), "slotPrint");
        QCOMPARE(longJob.size(), 2);
        QVERIFY(QFileInfo(printed).size() > 0);
        PrintDialogSeam::setNextAnswer(false);
        longJob.clear();
        QMetaObject::invokeMethod(p.form.get(), "slotPrint");
        QCOMPARE(longJob.size(), 0);

        const QString nowhere = dir.filePath(QStringLiteral("no/such/folder/out.txt"));
        FileDialogSeam::setNextAnswer({ nowhere });
        ModalSeam::setNextAnswer(QStringLiteral("MesgForm"), 1);
        QMetaObject::invokeMethod(p.form.get(), "slotSaveAsText");
        QCOMPARE(ModalSeam::lastTitle(), QStringLiteral("Ostrella - Save As Text"));
        QCOMPARE(ModalSeam::lastText(),
            QStringLiteral("Unable to write to file:<br>") + nowhere + QStringLiteral("<br>No such file or directory"));
        QVERIFY(!p.form->doPdf(nowhere));
    }

    // Form feeds start pages: one as the first printed line leaves the first
    // page empty, two in a row leave an empty page between them; without a
    // default printer the paper is US Letter.
    void formFeedPages_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("pages");
        QTest::newRow("first printed line") << "h1\nh2\n\f\na\n" << 2;
        QTest::newRow("two in a row") << "h1\nh2\na\n\f\n\f\nb\n" << 3;
        QTest::newRow("with text on the line") << "h1\nh2\na\nx\fy\nb\n" << 2;
        QTest::newRow("header lines skipped") << "\f\n\f\na\n" << 1;
    }
    void formFeedPages()
    {
        QFETCH(QString, text);
        QFETCH(int, pages);
        ReportForm form(nullptr);
        form.textView->setPlainText(text);
        ReportForm::is_html_rpt = false;
        ReportForm::is_form_feed = true;
        form.npCk->setChecked(true);
        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("ff.pdf"));
        QVERIFY(form.doPdf(pdf));
        ReportForm::is_form_feed = false;
        QProcess qpdf;
        qpdf.start(QStringLiteral("qpdf"), { QStringLiteral("--show-npages"), pdf });
        if (!qpdf.waitForFinished(30000) || qpdf.exitCode() != 0)
            QSKIP("qpdf is not available");
        QCOMPARE(qpdf.readAllStandardOutput().trimmed().toInt(), pages);
        const QString plain = dir.filePath(QStringLiteral("plain.pdf"));
        qpdf.start(QStringLiteral("qpdf"), { QStringLiteral("--qdf"), pdf, plain });
        QVERIFY(qpdf.waitForFinished(30000));
        QFile f(plain);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QVERIFY(QString::fromLatin1(f.readAll())
                    .contains(QRegularExpression(
                        QStringLiteral("/MediaBox \\[\\s+0\\s+0\\s+612(\\.0+)?\\s+792(\\.0+)?\\s+\\]"))));
    }

    void preferredFont()
    {
        Page p;
        QVERIFY(p.open(server.port()));
        const QString before = p.form->getPreferFont();
        QVERIFY(before.endsWith(QStringLiteral("|12")));
        for (const char *ignored : { "Courier 12", "a|b|c" }) {
            p.form->setPreferFont(QLatin1String(ignored));
            QCOMPARE(p.form->getPreferFont(), before);
        }
        const QString family = before.section(QLatin1Char('|'), 0, 0);
        p.form->setPreferFont(family + QStringLiteral("|10"));
        QCOMPARE(p.form->getPreferFont(), family + QStringLiteral("|10"));
    }

    // A report the user is not offered is skipped; the first run is current
    // in the History afterwards; the long job spans the whole list.
    void listRun()
    {
        Page p;
        QVERIFY(p.open(server.port()));
        ReportDataList *lists = p.s.task->getReportData();
        QVERIFY(lists->addReportData(new ReportData(
            QStringLiteral("AE-2|three reports|||||||vessaro VX_qcsum|vessaro VX_none|vessaro VX_ATmods -p 1001"))));
        QSignalSpy longJob(p.form.get(), &ViewPage::RunLongJob);
        QVERIFY(server.clearLog());
        p.form->runReportList(QStringLiteral("AE-2    - three reports"), -1);
        QCOMPARE(items(p.form->historyList), (QStringList { "VX_qcsum", "VX_ATmods -p 1001" }));
        QCOMPARE(p.form->typeBox->currentIndex(), 2);
        QCOMPARE(p.form->historyList->currentRow(), 0);
        QCOMPARE(longJob.size(), 2);
        QCOMPARE(countOf(server.requestLog(), "cmd=run&&"), 2);
        QVERIFY(!p.form->listRunning && !ReportForm::is_run_report_list);
        // A second run of the list selects its own first entry.
        p.form->runReportList(QStringLiteral("AE-2"), -1);
        QCOMPARE(p.form->historyList->count(), 4);
        QCOMPARE(p.form->historyList->currentRow(), 2);
        // One report of the list runs alone.
        p.form->runReportList(QStringLiteral("AE-2 - three reports"), 2);
        QCOMPARE(p.form->historyList->count(), 5);
        QCOMPARE(p.form->optVal->toPlainText(), QStringLiteral("-p 1001"));
        // The chooser offers only the lists the user may use, in name order.
        p.form->selectDialog->setReportDataList(lists, false);
        QCOMPARE(p.form->selectDialog->entries(),
            (QStringList { "Site 1 overview - Visits and pages of site 1",
                "Weekly review   - Queries, changes and adverse events of the week" }));
        QCOMPARE(p.form->selectDialog->findChild<QListWidget *>()->count(), 2);
    }

    // A list whose name holds "-" shows its reports in the chooser, and with
    // "selected report" ticked one press of Run runs the chosen report alone.
    void listNamedWithAHyphen()
    {
        Page p;
        QVERIFY(p.open(server.port()));
        ReportDataList *lists = p.s.task->getReportData();
        QVERIFY(lists->addReportData(new ReportData(
            QStringLiteral("QC-2|two reports||||monitor|||vessaro VX_qcsum|vessaro VX_ATmods -p 1001"))));
        ReportSelect *chooser = p.form->selectDialog;
        chooser->setReportDataList(lists, false);
        const QList<QListWidgetItem *> entry
            = chooser->taskBox->findItems(QStringLiteral("QC-2"), Qt::MatchStartsWith | Qt::MatchCaseSensitive);
        QCOMPARE(entry.size(), 1);
        chooser->taskBox->setCurrentItem(entry.first());
        QCOMPARE(chooser->rptTbl->rowCount(), 2);
        QCOMPARE(chooser->rptTbl->item(1, 0)->text(), QStringLiteral("VX_ATmods"));
        QCOMPARE(chooser->rptTbl->item(1, 1)->text(), QStringLiteral("-p 1001"));
        QVERIFY(chooser->selCk->isChecked());
        chooser->rptTbl->setCurrentCell(1, 0);
        QVERIFY(server.clearLog());
        chooser->okBtn->click();
        QCOMPARE(items(p.form->historyList), QStringList { "VX_ATmods -p 1001" });
        QCOMPARE(countOf(server.requestLog(), "cmd=run&&"), 1);
    }

    void listStopsOnRefusedParameters()
    {
        Page p;
        QVERIFY(p.open(server.port()));
        QVERIFY(p.s.task->getReportData()->addReportData(
            new ReportData(QStringLiteral("Bad|x|||||||vessaro VX_qcsum -s 1&2|vessaro VX_ATmods"))));
        QSignalSpy longJob(p.form.get(), &ViewPage::RunLongJob);
        ModalSeam::setNextAnswer(QStringLiteral("MesgForm"), 1);
        QVERIFY(server.clearLog());
        p.form->runReportList(QStringLiteral("Bad"), -1);
        QVERIFY(ModalSeam::lastText().endsWith(QStringLiteral("The rest of reports will be canceled.")));
        QCOMPARE(p.form->historyList->count(), 0);
        QVERIFY(!server.requestLog().contains("cmd=run&&"));
        QCOMPARE(longJob.size(), 2);
        QCOMPARE(longJob.last().at(0).toBool(), false);
        QVERIFY(!p.form->listRunning && !ReportForm::is_run_report_list && !ReportForm::is_run_report_error);
        QVERIFY(p.form->findChildren<QProgressDialog *>().isEmpty());
    }

    // The export's header names the study and the count; the lists read
    // back; an import takes the lock and lets it go.
    void exportAndImport()
    {
        Page p;
        QVERIFY(p.open(server.port()));
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("lists.txt"));
        FileDialogSeam::setNextAnswer({ file });
        QMetaObject::invokeMethod(p.form.get(), "slotExportReport");
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QStringList lines = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
        QCOMPARE(lines.value(0), QStringLiteral("# Report list for study: 254 - Demo"));
        QVERIFY(lines.value(1).startsWith(QStringLiteral("# Exported by: monitor ")));
        QVERIFY(lines.value(1).endsWith(QStringLiteral(" (2 report lists)")));
        QCOMPARE(lines.value(2), QStringLiteral("# DO NOT MODIFY THIS FILE!!!"));
        f.seek(0);
        QTextStream in(&f);
        ReportDataList back;
        back.load(in);
        QCOMPARE(back.count(), 2);
        QVERIFY(back.getReportData(QStringLiteral("Weekly review")));

        FileDialogSeam::setNextAnswer({ dir.filePath(QStringLiteral("no/folder/lists.txt")) });
        ModalSeam::setNextAnswer(QStringLiteral("MesgForm"), 1);
        QMetaObject::invokeMethod(p.form.get(), "slotExportReport");
        QVERIFY(ModalSeam::lastText().startsWith(QStringLiteral("Error: unable to write to file:<br>")));

        QVERIFY(server.clearLog());
        ModalSeam::setNextAnswer(QStringLiteral("ImpDefnReport"), 0);
        QMetaObject::invokeMethod(p.form.get(), "slotImportReport");
        const QByteArray log = server.requestLog();
        QVERIFY(log.contains("cmd=lockstudyreportlists"));
        QVERIFY(log.contains("cmd=studyinfo&info=reportlists"));
        QVERIFY(log.contains("cmd=unlockstudyreportlists"));
        QCOMPARE(ModalSeam::lastDialog(), QStringLiteral("ImpDefnReport"));

        // A reload that fails lets the lock go and opens no import.
        QVERIFY(server.clearLog());
        ModalSeam::clear();
        QVERIFY(server.faultStatus(QStringLiteral("studyinfo"), 500, QStringLiteral("Busy")));
        QMetaObject::invokeMethod(p.form.get(), "slotImportReport");
        QVERIFY(server.clearFaults());
        QVERIFY(server.requestLog().contains("cmd=unlockstudyreportlists"));
        QVERIFY(ModalSeam::lastDialog() != QStringLiteral("ImpDefnReport"));
    }
};

OST_TEST(ReportFormTest)
#include "tst_reportform.moc"
