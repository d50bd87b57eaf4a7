#include "DemoSession.h"
#include "OstTest.h"
#include "PdfTools.h"
#include "TestSupport.h"

#include "model/Record.h"
#include "output/gui/EdcPrint.h"
#include "tasks/EdcTask.h"
#include "util/gui/WindowPlacement.h"
#include "widgets/ModalSeam.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPageSize>
#include <QProgressBar>
#include <QProgressDialog>
#include <QTemporaryDir>

#include <functional>
#include <memory>

// Print runs against vxserver, printed through the print dialog's seam or
// saved, the output read back with qpdf and gs.
class EdcPrintRunsTest : public QObject
{
    Q_OBJECT
    ost::VxServerProcess server;
    DemoSession session;
    QTemporaryDir dir;

    // Seven keys the server holds, three it does not.
    static QStringList tenKeys()
    {
        return { QStringLiteral("1001|1|0"), QStringLiteral("9001|1|0"), QStringLiteral("1001|2|1"),
            QStringLiteral("1001|3|1"), QStringLiteral("9002|2|1"), QStringLiteral("1002|1|0"),
            QStringLiteral("2001|1|0"), QStringLiteral("3001|1|0"), QStringLiteral("9003|3|1"),
            QStringLiteral("3001|3|1") };
    }

    // Calls step with the progress dialog's value each time it moves.
    struct ProgressWatch : QObject
    {
        std::function<void(QProgressDialog *, int)> step;
        bool eventFilter(QObject *o, QEvent *e) override
        {
            if (e->type() == QEvent::Show)
                if (auto *d = qobject_cast<QProgressDialog *>(o))
                    if (auto *bar = d->findChild<QProgressBar *>())
                        connect(bar, &QProgressBar::valueChanged, d, [this, d](int v) { step(d, v); });
            return false;
        }
    };

    // Prints to a PDF through the print dialog and answers the report.
    QString printed(const QString &name)
    {
        const QString pdf = dir.filePath(name);
        PrintDialogSeam::setNextAnswer(true, pdf);
        ModalSeam::setNextAnswer(QStringLiteral("MesgForm"), 1);
        return pdf;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(trustTestServer());
        QString error;
        QVERIFY2(server.start(&error), qPrintable(error));
        QVERIFY(session.openStudy(server.port(), QStringLiteral("monitor"), QStringLiteral("Monitor254!")));
    }

    void cleanup()
    {
        ModalSeam::clear();
        QVERIFY(server.clearFaults());
    }

    // Completed pages for the keys found and blank pages for the others,
    // counted and reported whole; blank pages and images fetch nothing.
    void completedAndBlankPages()
    {
        EdcPrint p(session.study.get());
        p.setRecords(tenKeys());
        const QString pdf = printed(QStringLiteral("ten.pdf"));
        p.print(0, 1 | 2, false);
        QCOMPARE(ModalSeam::lastTitle(), QStringLiteral("Ostrella - Print..."));
        QCOMPARE(ModalSeam::lastText(),
            QStringLiteral("<br>Completed pages: 10 requested, 7 printed<br>Blank pages: 10 requested, 3 printed"
                           "<br><br>Total 10 pages printed."));
        QCOMPARE(pdfPageCount(pdf), 10);
        QByteArray check;
        QVERIFY2(pdfChecks(pdf, &check), check.constData());

        // A page prints white paper with black ink.
        const QImage page = pdfPageImage(pdf, 1);
        QVERIFY(!page.isNull());
        QCOMPARE(qGray(page.pixel(2, 2)), 255);
        int ink = 0;
        for (int y = 0; y < page.height(); ++y)
            for (int x = 0; x < page.width(); ++x)
                if (qGray(page.pixel(x, y)) < 64)
                    ++ink;
        QVERIFY(ink > 100);
        QVERIFY(ink < page.width() * page.height() / 4);

        EdcPrint blank(session.study.get());
        blank.setRecords(tenKeys().mid(0, 3));
        const QString blankPdf = printed(QStringLiteral("blank.pdf"));
        blank.print(0, 2 | 4, false);
        QCOMPARE(ModalSeam::lastText(),
            QStringLiteral("<br>Blank pages: 3 requested, 3 printed<br><br>Total 3 pages printed."));
        QCOMPARE(pdfPageCount(blankPdf), 3);
        QVERIFY(blank.records.at(0)->isNew);

        EdcPrint none(session.study.get());
        printed(QStringLiteral("none.pdf"));
        none.print(0, 1, false);
        QCOMPARE(ModalSeam::lastText(), QStringLiteral("<br><br>Total 0 pages printed."));
    }

    // A save that finds nothing asked for says so and removes the file;
    // a print dialog not accepted prints nothing and says nothing.
    void savesAndRefusals()
    {
        EdcPrint p(session.study.get());
        p.setRecords({ QStringLiteral("9001|1|0") });
        p.pdfFileName = dir.filePath(QStringLiteral("nothing.pdf"));
        ModalSeam::setNextAnswer(QStringLiteral("MesgForm"), 1);
        p.print(2, 1, false);
        QCOMPARE(ModalSeam::lastTitle(), QStringLiteral("Ostrella - Save As PDF"));
        QCOMPARE(ModalSeam::lastText(), QStringLiteral("No completed pages were found."));
        QVERIFY(!QFile::exists(p.pdfFileName));

        // With blank pages among the kinds nothing is "not found".
        p.pdfFileName = dir.filePath(QStringLiteral("blankkept.pdf"));
        p.print(2, 2, false);
        QCOMPARE(ModalSeam::pending(), 0);
        QCOMPARE(pdfPageCount(p.pdfFileName), 1);

        const int shown = PrintDialogSeam::shownCount();
        PrintDialogSeam::setNextAnswer(false);
        p.print(0, 1, false);
        QCOMPARE(PrintDialogSeam::shownCount(), shown + 1);
        QCOMPARE(ModalSeam::pending(), 0);

        // A file that cannot be written is named in the failure, with the
        // system's cause.
        p.pdfFileName = QStringLiteral("/nonexistent-folder/<a>.pdf");
        ModalSeam::setNextAnswer(QStringLiteral("MesgForm"), 1);
        p.print(2, 2, false);
        QCOMPARE(ModalSeam::lastTitle(), QStringLiteral("Ostrella - Error"));
        QCOMPARE(ModalSeam::lastText(),
            QStringLiteral("Unable to write the PDF file:<br>/nonexistent-folder/&lt;a&gt;.pdf<br>No such file or "
                           "directory"));
    }

    // The record's page image follows its completed page; with all images
    // its secondaries follow in name order, each counted.
    void imagesAndSecondaries()
    {
        EdcPrint p(session.study.get());
        p.setRecords({ QStringLiteral("3001|1|0"), QStringLiteral("1001|1|0"), QStringLiteral("3001|3|1") });
        const QString pdf = printed(QStringLiteral("images.pdf"));
        p.print(0, 1 | 4, true);
        // 3001|3|1 has one secondary image on the server.
        QCOMPARE(ModalSeam::lastText(),
            QStringLiteral("<br>Completed pages: 3 requested, 3 printed<br>CRF images: 4 requested, 3 printed"
                           "<br><br>Total 6 pages printed."));
        QCOMPARE(pdfPageCount(pdf), 6);

        // Fax records the caller holds, with two secondaries.
        Record *r = p.records.at(0);
        r->getSecondaryList().insert(
            QStringLiteral("2612/0015002"), new Record(LocalLine::ofFile(r->getRecordString())));
        r->getSecondaryList().insert(
            QStringLiteral("2612/0004002"), new Record(LocalLine::ofFile(r->getRecordString())));
        EdcPrint fax(session.study.get());
        const QString faxPdf = printed(QStringLiteral("fax.pdf"));
        fax.printFax(0, 1 | 4, { r, nullptr }, true);
        QCOMPARE(ModalSeam::lastText(),
            QStringLiteral("<br>Fax Data: 2 requested, 1 printed<br>Fax images: 4 requested, 3 printed"
                           "<br><br>Total 4 pages printed."));
        QCOMPARE(pdfPageCount(faxPdf), 4);
        // The page image stands under its header and arrival.
        const QImage page = pdfPageImage(faxPdf, 2);
        QVERIFY(!page.isNull());
        QCOMPARE(qGray(page.pixel(2, page.height() - 3)), 255);
    }

    // A page image the server does not have prints as a framed blank page
    // under its header: white paper, black ink.
    void aMissingImageIsAFramedBlankPage()
    {
        EdcPrint p(session.study.get());
        std::unique_ptr<Record> r(p.newRecord(3001, 1, 0));
        r->setField(2u, QStringLiteral("2612/0098001"));
        p.pdfFileName = dir.filePath(QStringLiteral("missing.pdf"));
        // The server's 403 for the name is no refusal: a run that took it
        // as one would stop on its error message, answered here so that the
        // test fails at once with what it said instead of waiting for a
        // user.
        ModalSeam::setNextAnswer(QStringLiteral("MesgForm"), 1);
        p.printFax(2, 4, { r.get() }, false);
        QVERIFY2(ModalSeam::lastDialog().isEmpty(), qPrintable(ModalSeam::lastText()));
        QVERIFY2(p.imageRefusal.isEmpty(), qPrintable(p.imageRefusal));
        QCOMPARE(pdfPageCount(p.pdfFileName), 1);
        const QImage page = pdfPageImage(p.pdfFileName, 1);
        QVERIFY(!page.isNull());
        QCOMPARE(qGray(page.pixel(page.width() / 2, page.height() / 2)), 255);
        int ink = 0;
        for (int y = 0; y < page.height(); ++y)
            for (int x = 0; x < page.width(); ++x)
                if (qGray(page.pixel(x, y)) < 128)
                    ++ink;
        QVERIFY(ink > 50);
        QVERIFY(ink < page.width() * page.height() / 10);
    }

    // A page image the server refuses is no blank page: the save says the
    // server's text and keeps the old file byte for byte; the same save
    // without the refusal then writes every page.
    void aRefusedImageFailsTheSave()
    {
        QTemporaryDir here;
        const QString pdf = here.filePath(QStringLiteral("patient.pdf"));
        const QByteArray old("old file, kept\n");
        QVERIFY(ost::writeFileBytes(pdf, old));
        const QStringList keys = { QStringLiteral("3001|1|0"), QStringLiteral("3001|3|1") };
        // The plates' own pages are at hand; only the page images are asked.
        session.study->clearCache();
        {
            EdcPrint pages(session.study.get());
            pages.setRecords(keys);
            pages.pdfFileName = here.filePath(QStringLiteral("pages.pdf"));
            pages.print(2, 1, false);
            QCOMPARE(pdfPageCount(pages.pdfFileName), 2);
        }
        QVERIFY(server.faultStatus(QStringLiteral("getimage"), 500, QStringLiteral("Image store <offline>")));
        EdcPrint p(session.study.get());
        p.setRecords(keys);
        p.pdfFileName = pdf;
        ModalSeam::setNextAnswer(QStringLiteral("MesgForm"), 1);
        p.print(2, 1 | 4, true);
        QCOMPARE(ModalSeam::lastTitle(), QStringLiteral("Ostrella - Error"));
        QCOMPARE(ModalSeam::lastText(),
            QStringLiteral("Image store &lt;offline&gt;<br><br>No PDF file was written:<br>") + pdf.toHtmlEscaped());
        QCOMPARE(ost::fileBytes(pdf), old);
        QCOMPARE(
            ost::filesIn(here.path()), QStringList({ QStringLiteral("pages.pdf"), QStringLiteral("patient.pdf") }));

        QVERIFY(server.clearFaults());
        EdcPrint again(session.study.get());
        again.setRecords(keys);
        again.pdfFileName = pdf;
        again.print(2, 1 | 4, true);
        QCOMPARE(ModalSeam::pending(), 0);
        QCOMPARE(again.imagesPrinted, 3);
        QCOMPARE(pdfPageCount(pdf), 5);
        QByteArray check;
        QVERIFY2(pdfChecks(pdf, &check), check.constData());
    }

    // A save whose records the server refuses names the server's cause and
    // says that no file was written; the old file stays byte for byte, and
    // the same save once the server answers writes it.
    void aRefusedSaveSaysNoFileWasWritten()
    {
        QTemporaryDir here;
        const QString pdf = here.filePath(QStringLiteral("page <1>.pdf"));
        const QByteArray old("old file, kept\n");
        QVERIFY(ost::writeFileBytes(pdf, old));
        QVERIFY(server.faultStatus(QStringLiteral("getrecord"), 500, QStringLiteral("Store unavailable")));
        EdcPrint p(session.study.get());
        p.setRecords({ QStringLiteral("1001|1|0") });
        p.pdfFileName = pdf;
        ModalSeam::setNextAnswer(QStringLiteral("MesgForm"), 1);
        p.print(2, 1, false);
        QCOMPARE(ModalSeam::lastTitle(), QStringLiteral("Ostrella - Error"));
        QCOMPARE(ModalSeam::lastText(),
            QStringLiteral("Store unavailable<br><br>No PDF file was written:<br>") + pdf.toHtmlEscaped());
        QCOMPARE(ost::fileBytes(pdf), old);
        QCOMPARE(ost::filesIn(here.path()), QStringList({ QFileInfo(pdf).fileName() }));

        QVERIFY(server.clearFaults());
        EdcPrint again(session.study.get());
        again.setRecords({ QStringLiteral("1001|1|0") });
        again.pdfFileName = pdf;
        again.print(2, 1, false);
        QCOMPARE(ModalSeam::pending(), 0);
        QCOMPARE(pdfPageCount(pdf), 1);
    }

    // A landscape sheet of Legal paper chosen in the dialog: the sheet is
    // Letter, turned, and the portrait page is drawn turned onto it.
    void landscapeSheetChosen()
    {
        EdcPrint p(session.study.get());
        p.setRecords({ QStringLiteral("1001|1|0") });
        const QString pdf = printed(QStringLiteral("landscape.pdf"));
        PrintDialogSeam::setNextSheet(true, QPageSize(QPageSize::Legal));
        p.print(0, 1, false);
        QCOMPARE(pdfPageCount(pdf), 1);
        const QImage page = pdfPageImage(pdf, 1);
        QCOMPARE(page.size(), QSize(550, 425));
        // The page's rules run down the sheet: a dark column, no dark row.
        int longestRow = 0;
        int longestColumn = 0;
        for (int y = 0; y < page.height(); ++y) {
            int run = 0;
            for (int x = 0; x < page.width(); ++x)
                run = qGray(page.pixel(x, y)) < 128 ? run + 1 : 0, longestRow = qMax(longestRow, run);
        }
        for (int x = 0; x < page.width(); ++x) {
            int run = 0;
            for (int y = 0; y < page.height(); ++y)
                run = qGray(page.pixel(x, y)) < 128 ? run + 1 : 0, longestColumn = qMax(longestColumn, run);
        }
        QVERIFY2(
            longestColumn > 3 * longestRow, qPrintable(QStringLiteral("%1 %2").arg(longestColumn).arg(longestRow)));
    }

    // Two pages a sheet: the sheets with a completed page are counted.
    void sideBySide()
    {
        EdcPrint p(session.study.get());
        p.setRecords({ QStringLiteral("3001|1|0"), QStringLiteral("1001|2|1"), QStringLiteral("9001|1|0") });
        const QString pdf = printed(QStringLiteral("sides.pdf"));
        p.print(0, 8 | 1, false);
        QCOMPARE(ModalSeam::lastText(),
            QStringLiteral("<br>Completed pages: 3 requested, 2 printed<br>CRF images: 3 requested, 1 printed"
                           "<br><br>Total 2 pages printed."));
        QCOMPARE(pdfPageCount(pdf), 2);
    }

    // Cancel stops before the next page and keeps what was drawn.
    void cancelKeepsThePagesDrawn()
    {
        ProgressWatch watch;
        watch.step = [](QProgressDialog *d, int value) {
            if (value == 3)
                d->cancel();
        };
        qApp->installEventFilter(&watch);
        EdcPrint p(session.study.get());
        p.setRecords(tenKeys());
        const QString pdf = printed(QStringLiteral("cancel.pdf"));
        p.print(0, 2, false);
        qApp->removeEventFilter(&watch);
        QCOMPARE(ModalSeam::lastText(),
            QStringLiteral("<br>Blank pages: 10 requested, 3 printed<br><br>Total 3 pages printed."));
        QCOMPARE(pdfPageCount(pdf), 3);

        // A blank CRF book cancelled says nothing and keeps its pages.
        qApp->installEventFilter(&watch);
        EdcPrint book(session.study.get());
        QList<Record *> pages;
        for (const QString &key : tenKeys())
            pages << book.newRecord(key.section(QLatin1Char('|'), 0, 0).toULongLong(),
                key.section(QLatin1Char('|'), 1, 1).toUInt(), key.section(QLatin1Char('|'), 2, 2).toUInt());
        book.pdfFileName = dir.filePath(QStringLiteral("book.pdf"));
        book.printBlankCrfs(pages, false);
        qApp->removeEventFilter(&watch);
        QCOMPARE(ModalSeam::pending(), 0);
        QCOMPARE(book.pageCount, 3);
        QCOMPARE(pdfPageCount(book.pdfFileName), 3);
        QCOMPARE(book.records.size(), 10);
    }

    // A fetch that fails at the third patient of a task run: the first two
    // patients' pages are out, the server's message (escaped) heads the
    // counts.
    void taskRunStopsAtAFailedFetch()
    {
        EdcTask task(session.study.get());
        task.setSelectMode(EDC_Select(5));
        QVERIFY(task.addTaskRecord(1001, 0, 1, false, false));
        QVERIFY(task.addTaskRecord(1002, 0, 1, false, false));
        QVERIFY(task.addTaskRecord(2001, 0, 1, false, false));
        QCOMPARE(task.taskCount(), 3);
        ProgressWatch watch;
        watch.step = [this](QProgressDialog *, int value) {
            if (value == 1)
                QVERIFY(server.faultStatus(QStringLiteral("getrecord"), 500, QStringLiteral("Disk <full>")));
        };
        qApp->installEventFilter(&watch);
        EdcPrint p(session.study.get());
        const QString pdf = printed(QStringLiteral("task.pdf"));
        p.printTask(0, 1, &task, false);
        qApp->removeEventFilter(&watch);
        QCOMPARE(ModalSeam::lastTitle(), QStringLiteral("Ostrella - Error"));
        const QString text = ModalSeam::lastText();
        QVERIFY2(text.contains(QStringLiteral("Disk &lt;full&gt;")), qPrintable(text));
        QVERIFY2(
            text.endsWith(QStringLiteral("<br>Completed pages: 2 requested, 2 printed<br><br>Total 2 pages printed.")),
            qPrintable(text));
        QCOMPARE(pdfPageCount(pdf), 2);
        QVERIFY(p.records.isEmpty());

        // Side by side, patient by patient.
        QVERIFY(server.clearFaults());
        EdcTask pair(session.study.get());
        pair.setSelectMode(EDC_Select(5));
        QVERIFY(pair.addTaskRecord(1001, 0, 1, false, false));
        QVERIFY(pair.addTaskRecord(3001, 0, 1, false, false));
        EdcPrint sides(session.study.get());
        const QString sidesPdf = printed(QStringLiteral("tasksides.pdf"));
        sides.printTask(0, 8, &pair, false);
        QCOMPARE(ModalSeam::lastText(),
            QStringLiteral("<br>Completed pages: 2 requested, 2 printed<br>CRF images: 2 requested, 1 printed"
                           "<br><br>Total 2 pages printed."));
        QCOMPARE(pdfPageCount(sidesPdf), 2);

        // A task save that finds no image says so and removes its file.
        EdcPrint images(session.study.get());
        images.pdfFileName = dir.filePath(QStringLiteral("taskimages.pdf"));
        EdcTask one(session.study.get());
        one.setSelectMode(EDC_Select(5));
        QVERIFY(one.addTaskRecord(1001, 0, 1, false, false));
        ModalSeam::setNextAnswer(QStringLiteral("MesgForm"), 1);
        images.printTask(2, 4, &one, false);
        QCOMPARE(ModalSeam::lastTitle(), QStringLiteral("Ostrella - Save As PDF"));
        QCOMPARE(ModalSeam::lastText(), QStringLiteral("No CRF images were found."));
        QVERIFY(!QFile::exists(images.pdfFileName));

        // A task set without pages: the dialog, then nothing.
        EdcTask empty(session.study.get());
        const int shown = PrintDialogSeam::shownCount();
        PrintDialogSeam::setNextAnswer(true, dir.filePath(QStringLiteral("empty.pdf")));
        p.printTask(0, 1, &empty, false);
        QCOMPARE(PrintDialogSeam::shownCount(), shown + 1);
        QCOMPARE(ModalSeam::pending(), 0);
    }
};
OST_TEST(EdcPrintRunsTest)

#include "tst_edcprintruns.moc"
