/*
 * Prints query and reason lists into real PDF files, reads them back with qpdf and ghostscript,
 * and checks the option forms that come before such a print. A run sets the file name, site and
 * options on a painter, then calls startPrint(), doPrint() for each row and endPrint(). Message
 * boxes, the print dialog and the file dialog are replaced by hooks and queued answers, which are
 * shared by the tests and reset after each. The tests need qpdf; without ghostscript the checks of
 * page text are skipped.
 */
#include "OstTest.h"

#include "qc/gui/QcPrint.h"
#include "qc/gui/QcPrintForm.h"
#include "qc/gui/RsnPrint.h"
#include "qc/gui/RsnPrintForm.h"
#include "util/ClientModes.h"
#include "util/gui/FileDialogs.h"
#include "widgets/ModalSeam.h"
#include "widgets/WidgetServices.h"

#include <QFile>
#include <QPixmap>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <memory>

namespace {

// qpdf's verdict on a PDF file; empty when it passes.
QString qpdfProblems(const QString &pdf)
{
    QProcess qpdf;
    qpdf.start(QStringLiteral("qpdf"), { QStringLiteral("--check"), pdf });
    // waitForFinished() also returns false when qpdf could not be started, so a missing tool
    // counts as a problem and not as a pass.
    if (!qpdf.waitForFinished(60000))
        return QStringLiteral("qpdf did not finish");
    // After a crash the exit code means nothing, hence the test of the status. qpdf ends with 3
    // for mere warnings, so those count as problems too.
    if (qpdf.exitStatus() == QProcess::NormalExit && qpdf.exitCode() == 0)
        return QString();
    return QString::fromUtf8(qpdf.readAllStandardOutput() + qpdf.readAllStandardError());
}

// When qpdf is missing or prints no number, toInt() gives 0, and the callers' comparisons fail.
int pageCount(const QString &pdf)
{
    QProcess qpdf;
    qpdf.start(QStringLiteral("qpdf"), { QStringLiteral("--show-npages"), pdf });
    qpdf.waitForFinished(60000);
    return QString::fromUtf8(qpdf.readAllStandardOutput()).trimmed().toInt();
}

// The text of each page, as ghostscript reads it; empty without ghostscript.
QStringList pageTexts(const QString &pdf, int pages)
{
    QStringList texts;
    if (QStandardPaths::findExecutable(QStringLiteral("gs")).isEmpty())
        return texts;
    // One run per page keeps the texts apart: entry 0 of the list belongs to page 1.
    for (int page = 1; page <= pages; ++page) {
        QProcess gs;
        // The text goes to standard output through -sOutputFile=-, so -q is needed to keep
        // ghostscript's own messages out of it.
        gs.start(QStringLiteral("gs"),
            { QStringLiteral("-q"), QStringLiteral("-dBATCH"), QStringLiteral("-dNOPAUSE"), QStringLiteral("-dSAFER"),
                QStringLiteral("-sDEVICE=txtwrite"), QStringLiteral("-dFirstPage=%1").arg(page),
                QStringLiteral("-dLastPage=%1").arg(page), QStringLiteral("-sOutputFile=-"), pdf });
        gs.waitForFinished(60000);
        // Runs of blanks and line breaks shrink to one blank, so words set far apart on the page
        // can be found as "Field : Problem".
        texts << QString::fromUtf8(gs.readAllStandardOutput()).simplified();
    }
    return texts;
}

// Both lists share the base class QcListPainter, so one test body can check the two.
std::unique_ptr<QcListPainter> makePainter(bool reasons)
{
    if (reasons)
        return std::make_unique<RsnPrint>();
    return std::make_unique<QcPrint>();
}

} // namespace

class QcListPrintTest : public QObject
{
    Q_OBJECT

private slots:
    void init() { ModalSeam::clear(); }
    // Runs after a failed test as well. The print dialog hook set in printerRunAndCancel() refers
    // to local variables of that test, so it must not outlive it, and the web client switch would
    // change the forms of later tests.
    void cleanup()
    {
        ModalSeam::clear();
        WidgetServices::reset();
        FileDialogSeam::clearAnswers();
        setWebClient(false);
    }

    void emptySite_data()
    {
        QTest::addColumn<bool>("reasons");
        QTest::addColumn<QString>("lastHeader");
        QTest::addColumn<QString>("endText");
        QTest::newRow("queries") << false << "Field : Problem"
                                 << "End of queries for site 7";
        QTest::newRow("reasons") << true << "Field : Reason"
                                 << "End of reasons for site 7";
    }

    // Every row of the site hidden by the tab's filter: the driver starts and
    // ends at once, which gives one whole page.
    void emptySite()
    {
        QFETCH(bool, reasons);
        QFETCH(QString, lastHeader);
        QFETCH(QString, endText);
        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("site7.pdf"));
        auto painter = makePainter(reasons);
        // With a file name set, the run goes to the PDF and asks no print dialog.
        painter->setPdfFileName(pdf);
        painter->siteNumber = 7;
        painter->setOptions(false, true);
        painter->setPrintIcon(true, 16);
        painter->setMaxPatientId(70012);
        painter->setVisitPlateWidth(120);
        // The line break splits the title into two lines; the text check looks for both.
        painter->setTitle(QStringLiteral("Site 7 - Lausanne\nOutstanding items"));
        // No rows are announced and none are drawn, yet endPrint() has to finish one page with the
        // header and the end text.
        QVERIFY(painter->startPrint(0));
        painter->endPrint();
        QVERIFY(painter->outputWritten());
        QCOMPARE(painter->pagesFinished(), 1);
        QCOMPARE(ModalSeam::lastDialog(), QString()); // no pages message for a PDF

        QCOMPARE(qpdfProblems(pdf), QString());
        QCOMPARE(pageCount(pdf), 1);
        const QStringList texts = pageTexts(pdf, 1);
        // The skip comes after the checks by qpdf, so those count even where ghostscript is
        // missing.
        if (texts.isEmpty())
            QSKIP("ghostscript is needed to read the page's text");
        const QString page = texts.first();
        for (const QString &part : { QStringLiteral("Site 7 - Lausanne"), QStringLiteral("Outstanding items"),
                 QStringLiteral("Patient"), QStringLiteral("Assessment : Page"), lastHeader, endText })
            QVERIFY2(page.contains(part), qPrintable(part + QStringLiteral(" not in: ") + page));
        // The title has to stand above the column header. The loop has found both texts, so
        // neither indexOf() can be -1 here.
        QVERIFY2(page.indexOf(QStringLiteral("Outstanding items")) < page.indexOf(QStringLiteral("Patient")),
            qPrintable(page));
    }

    // Rows that do not fit go on to further pages, each with the header; the
    // end-of-list text stands on the last page only. The page is US Letter,
    // turned for landscape.
    void rowsFillPages()
    {
        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("list.pdf"));
        QcPrint painter;
        painter.setPdfFileName(pdf);
        painter.siteNumber = 3;
        painter.setOptions(true, false);
        painter.setTitle(QStringLiteral("Site 3"));
        QVERIFY(painter.startPrint(90));
        // fullRect() includes the margins, so it gives the paper itself: 11 by 8.5 inches, wider
        // than high in landscape.
        const QSizeF letter = painter.outputPrinter()->pageLayout().fullRect(QPageLayout::Inch).size();
        QCOMPARE(letter, QSizeF(11, 8.5));
        const QPixmap icon(24, 16);
        // The ids run from 1000 to 1089, so the end of the test can look for the first row, one in
        // the middle and the last.
        for (int i = 0; i < 90; ++i)
            painter.doPrint(icon, QString::number(1000 + i), QStringLiteral("%1 : 10").arg(i),
                QStringLiteral("Weight : Missing\nPlease check the source %1").arg(i));
        painter.endPrint();
        const int pages = painter.pagesFinished();
        // Three pages give at least one that is neither the first nor the last.
        QVERIFY(pages >= 3);
        QCOMPARE(qpdfProblems(pdf), QString());
        QCOMPARE(pageCount(pdf), pages);
        const QStringList texts = pageTexts(pdf, pages);
        if (texts.isEmpty())
            QSKIP("ghostscript is needed to read the pages' text");
        QVERIFY(texts.first().contains(QStringLiteral("Site 3")));
        // The title must not come again on the second page. The match is case-sensitive, so "site
        // 3" in the end text would not count.
        QVERIFY(!texts.at(1).contains(QStringLiteral("Site 3 ")));
        QString all;
        for (int p = 0; p < pages; ++p) {
            QVERIFY2(texts.at(p).contains(QStringLiteral("Field : Problem")), qPrintable(texts.at(p)));
            // Compares two truth values: the end text must be there on the last page and absent
            // from the others.
            QCOMPARE(texts.at(p).contains(QStringLiteral("End of queries for site 3")), p == pages - 1);
            all += texts.at(p);
        }
        for (const QString &id : { QStringLiteral("1000"), QStringLiteral("1045"), QStringLiteral("1089") })
            QVERIFY2(all.contains(id), qPrintable(id));
    }

    // A PDF that cannot be opened ends the run with a message, not as printed.
    void unwritablePdfIsAFailure()
    {
        QTemporaryDir dir;
        // Neither folder of this path exists in the fresh temporary folder, so the file cannot be
        // created.
        const QString pdf = dir.filePath(QStringLiteral("missing/folder/list.pdf"));
        QcPrint painter;
        painter.setPdfFileName(pdf);
        ModalSeam::setNextAnswer(QStringLiteral("MesgForm"), 1);
        QVERIFY(!painter.startPrint(5));
        QCOMPARE(ModalSeam::lastTitle(), QStringLiteral("Ostrella - Save As PDF..."));
        QVERIFY(ModalSeam::lastText().contains(pdf));
        QVERIFY(!painter.outputWritten());
        // A caller may go on with its rows after a failed start; the row and the end must then
        // create no file.
        painter.doPrint(QPixmap(), QStringLiteral("1"), QStringLiteral("1 : 1"), QStringLiteral("x"));
        painter.endPrint();
        QCOMPARE(ModalSeam::pending(), 0);
        QVERIFY(!QFile::exists(pdf));
    }

    // Printer output: the print dialog decides; the pages message follows
    // once, also after Cancel in the middle of the rows.
    void printerRunAndCancel()
    {
        QTemporaryDir dir;
        const QString out = dir.filePath(QStringLiteral("printed.pdf"));
        bool accept = false;
        // Takes the place of the print dialog. It captures accept by reference, so the same hook
        // first refuses and later agrees.
        WidgetServices::instance().execPrintDialog = [&](QPrinter *printer, QWidget *, const QString &) {
            printer->setOutputFileName(out); // stands for the chosen printer
            return accept;
        };
        {
            RsnPrint painter;
            // A refused dialog ends the run before anything is written.
            QVERIFY(!painter.startPrint(3));
            QVERIFY(!QFile::exists(out));
        }
        accept = true;
        RsnPrint painter;
        painter.siteNumber = 2;
        // Of the 200 rows announced, 40 are drawn before the abort and the other 160 are sent
        // after it.
        QVERIFY(painter.startPrint(200));
        for (int i = 0; i < 40; ++i)
            painter.doPrint(QPixmap(), QString::number(i), QStringLiteral("1 : 1"), QStringLiteral("Reason %1").arg(i));
        // The pages message opens within slotPrintAborted(), so its answer has to be queued first.
        ModalSeam::setNextAnswer(QStringLiteral("MesgForm"), 1);
        painter.slotPrintAborted();
        const int pages = painter.pagesFinished();
        QCOMPARE(ModalSeam::lastTitle(), QStringLiteral("Ostrella - Print..."));
        QCOMPARE(ModalSeam::lastText(), QStringLiteral("<br>%1 pages printed.").arg(pages));
        // These rows come after the abort and must be ignored: the page count read above may not
        // grow, here or in endPrint().
        for (int i = 0; i < 160; ++i)
            painter.doPrint(QPixmap(), QString::number(i), QStringLiteral("1 : 1"), QStringLiteral("Reason %1").arg(i));
        painter.endPrint();
        QCOMPARE(painter.pagesFinished(), pages);
        QCOMPARE(ModalSeam::pending(), 0);
        // An aborted run still has to close its document properly, so that the pages drawn so far
        // can be read.
        QCOMPARE(qpdfProblems(out), QString());
        QCOMPARE(pageCount(out), pages);
    }

    void optionsForAPdf()
    {
        QcPrintForm form(nullptr);
        form.setMode(QcPrintForm::PrintToPdf);
        QCOMPARE(form.windowTitle(), QStringLiteral("Ostrella - Save As PDF..."));
        QCOMPARE(form.okBtn->text(), QStringLiteral("&Save"));
        // The form is not shown here, so isVisible() would be false for each widget; isHidden()
        // tells which ones the mode has hidden.
        QVERIFY(!form.pdfBox->isHidden());
        QVERIFY(!form.paperChk->isHidden());
        // Saving needs a name, and a name of blanks counts as none, so OK stays off until real
        // text is typed.
        QVERIFY(!form.okBtn->isEnabled());
        form.setPdfFileName(QStringLiteral("   "));
        QVERIFY(!form.okBtn->isEnabled());
        form.fileName->setText(QStringLiteral("  my \t list.pdf "));
        QVERIFY(form.okBtn->isEnabled());
        // The blanks around the name go, the name's own white space stays.
        QCOMPARE(form.getPdfFileName(), QStringLiteral("my \t list.pdf"));

        // The title has to come back with its line break, since the painter sets it on two lines.
        form.setDefaultTitle(QStringLiteral("Site 1\nOutstanding queries"));
        QCOMPARE(form.getTitleName(), QStringLiteral("Site 1\nOutstanding queries"));

        RsnPrintForm reasons(nullptr);
        reasons.setMode(RsnPrintForm::PrintToPdf);
        QCOMPARE(reasons.windowTitle(), QStringLiteral("Ostrella - Save As PDF"));
        // The mode can be switched on a form that already has one, and the title has to follow.
        reasons.setMode(RsnPrintForm::PrintToPrinter);
        QCOMPARE(reasons.windowTitle(), QStringLiteral("Ostrella - Print"));
        QCOMPARE(reasons.lineChk->text(), QStringLiteral("Draw a line between reasons"));
    }

    void optionsForAPrinter()
    {
        // A new form is set for a printer until setMode() says otherwise, so the file widgets are
        // hidden and OK needs no name.
        QcPrintForm form(nullptr);
        QCOMPARE(form.windowTitle(), QStringLiteral("Ostrella - Print..."));
        QVERIFY(form.pdfBox->isHidden());
        QVERIFY(form.paperChk->isHidden());
        QVERIFY(form.okBtn->isEnabled());
        QCOMPARE(form.okBtn->text(), QStringLiteral("&Print"));
        form.slotOK();
        QCOMPARE(form.result(), int(QDialog::Accepted));
        QCOMPARE(ModalSeam::lastDialog(), QString());
    }

    // OK asks before replacing a file unless the save-file dialog just did,
    // and refuses a name it may not write.
    void okChecksTheFile()
    {
        QTemporaryDir dir;
        const QString existing = dir.filePath(QStringLiteral("old.pdf"));
        {
            // The inner block closes the file before the form looks at it.
            QFile f(existing);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("x");
        }
        RsnPrintForm form(nullptr);
        form.setMode(RsnPrintForm::PrintToPdf);
        form.setPdfFileName(existing);

        // Answer 0 is no: the file is kept and the result stays 0, so the next slotOK() asks again
        // and can be answered with yes.
        ModalSeam::setNextAnswer(QStringLiteral("AskForm"), 0);
        form.slotOK();
        QCOMPARE(form.result(), 0);
        QCOMPARE(
            ModalSeam::lastText(), QStringLiteral("'%1' already exists.\nDo you want to replace it?").arg(existing));

        ModalSeam::setNextAnswer(QStringLiteral("AskForm"), 1);
        form.slotOK();
        QCOMPARE(form.result(), int(QDialog::Accepted));

        // Picked in the save-file dialog: not asked again.
        form.setResult(0);
        // Forgets the question asked above, so that an empty lastDialog() further down proves that
        // none was asked this time.
        ModalSeam::clear();
        FileDialogSeam::setNextAnswer({ existing });
        form.slotChooseFile();
        QCOMPARE(FileDialogSeam::lastCaption(), QStringLiteral("Ostrella - Save File"));
        // Choosing the file switches the form's own question off, as the save-file dialog has
        // already asked.
        QVERIFY(!form.isConfirmReplace());
        form.slotOK();
        QCOMPARE(form.result(), int(QDialog::Accepted));
        QCOMPARE(ModalSeam::lastDialog(), QString());

        // A cancelled run asks again the next time.
        FileDialogSeam::setNextAnswer({ existing });
        // Picking the file switches the question off again; if Cancel did not switch it back on, a
        // later run of the same form could replace a file unasked.
        form.slotChooseFile();
        form.slotCancel();
        QVERIFY(form.isConfirmReplace());

        // A folder is no file name.
        form.setResult(0);
        form.fileName->setText(dir.path());
        // A folder exists as well, but it has to be refused with a message instead of the question
        // about replacing it, and the form is not accepted.
        ModalSeam::setNextAnswer(QStringLiteral("MesgForm"), 1);
        form.slotOK();
        QCOMPARE(form.result(), 0);
        QCOMPARE(ModalSeam::lastDialog(), QStringLiteral("MesgForm"));
        QCOMPARE(ModalSeam::lastText(), QStringLiteral("Invalid file name specified.<br>") + dir.path());
    }

    void webClientSendsTheGivenPath()
    {
        // The switch is program-wide; it is set before the form is built, and cleanup() puts it
        // back.
        setWebClient(true);
        QcPrintForm form(nullptr);
        form.setMode(QcPrintForm::PrintToPdf);
        form.setPdfFileName(QStringLiteral("/tmp/mail/queries-site-1.pdf"));
        QCOMPARE(form.windowTitle(), QStringLiteral("Ostrella - Email"));
        QCOMPARE(form.okBtn->text(), QStringLiteral("&Send"));
        // The locked field shows just the file's name, while getPdfFileName() has to return the
        // whole path. The path can therefore not be read back from the field's text.
        QCOMPARE(form.fileName->text(), QStringLiteral("queries-site-1.pdf"));
        QVERIFY(!form.fileName->isEnabled());
        QVERIFY(form.fileBtn->isHidden());
        QVERIFY(form.okBtn->isEnabled());
        QCOMPARE(form.getPdfFileName(), QStringLiteral("/tmp/mail/queries-site-1.pdf"));
    }

    void samplePrint()
    {
        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("sample.pdf"));
        QcPrintForm form(nullptr);
        form.setMode(QcPrintForm::PrintToPdf);
        form.setPdfFileName(pdf);
        form.iconChk->setChecked(true);
        // Writes the sample to the named file directly, without going through slotOK() and its
        // checks.
        form.testPrint();
        QCOMPARE(qpdfProblems(pdf), QString());
        const int pages = pageCount(pdf);
        QVERIFY(pages >= 1);
        const QStringList texts = pageTexts(pdf, pages);
        if (texts.isEmpty())
            QSKIP("ghostscript is needed to read the pages' text");
        // The sample's header has no blanks around the colon, unlike "Assessment : Page" in the
        // printed lists, so the two texts cannot be exchanged.
        QVERIFY(texts.first().contains(QStringLiteral("Assessment:Page")));
        // The pages are joined first, so the 24 sample rows are counted wherever the page breaks
        // fall.
        QVERIFY(texts.join(QLatin1Char(' ')).count(QStringLiteral("entry : eligibility")) == 24);
    }
};

OST_TEST(QcListPrintTest)

#include "tst_qclistprint.moc"
