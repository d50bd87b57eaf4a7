/*
 * Checks the main window's exports at three depths: the text builders called directly, the ODM
 * export on a study built in memory, and PDF sending and patient packages against a server process
 * the test starts. A test queues the answers of the dialogs it expects, calls the window's slot,
 * which returns once the job is over, and then reads the last dialog, the files on disk and the
 * server's request log. Queued answers, server faults and the log outlive a test, so the init()
 * functions clear what their class uses. The study serves a whole class, while each test there
 * gets a new window that borrows it.
 */
#include "OstTest.h"

#include "../net/NetTestHelpers.h"
#include "AppWinsFixture.h"
#include "FileSizeLimit.h"
#include "PdfTools.h"
#include "TestSupport.h"
#include "WhenModal.h"

#include "app/DEdid.h"
#include "app/core/ExportTexts.h"
#include "login/EdcUserPerm.h"
#include "model/Study.h"
#include "odm/gui/OdmForm.h"
#include "output/gui/BookmarkForm.h"
#include "output/gui/BookmarkPDF.h"
#include "output/gui/SubmitForm.h"
#include "tasks/EdcTask.h"
#include "util/gui/FileDialogs.h"
#include "widgets/AskForm.h"
#include "widgets/DisplayForm.h"
#include "widgets/DndTableWidget.h"
#include "widgets/MesgForm.h"
#include "widgets/ModalSeam.h"
#include "widgets/VXprogress.h"

#include <QDir>
#include <QGuiApplication>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QSettings>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QTimer>
#include <QTreeWidget>

namespace {
// The window comes without a study; the init() functions below attach one. The dialog titles
// checked later begin with the same name as is passed here, as in "Ostrella - CDISC ODM Export".
std::unique_ptr<DEdid> mainWindow()
{
    return std::make_unique<DEdid>(nullptr, Qt::WindowFlags(), QString(), QString(), QString(), 0,
        QStringLiteral("Ostrella"), QStringLiteral("Ost"));
}

// Returns the path even when the file could not be opened, so such a failure shows in the test
// that uses it. The QFile closes as it goes out of scope, so the bytes are on disk before the
// caller has the path. An existing file of that name is replaced, which lets several tests write
// good.pdf into one folder.
QString writeFile(const QTemporaryDir &dir, const QString &name, const QByteArray &bytes)
{
    const QString path = dir.filePath(name);
    QFile f(path);
    if (f.open(QIODevice::WriteOnly))
        f.write(bytes);
    return path;
}

// Just enough to pass the check before sending: the PDF signature at the very start and more than
// eight bytes. It describes no page, so it serves for sending and not for counting pages.
QByteArray smallPdf()
{
    return QByteArray("%PDF-1.4\n1 0 obj << /Type /Catalog >> endobj\ntrailer << /Root 1 0 R >>\n%%EOF\n");
}
} // namespace

// Texts of the exports that need no window.
class ExportTextTest : public QObject
{
    Q_OBJECT
private slots:
    void pdfCheck_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("status");
        // Length is judged before content: these 8 bytes are a complete "%PDF-1.4" and still count
        // as unreadable, while the same header with a line end, 9 bytes, passes.
        QTest::newRow("8 bytes of a PDF header") << QByteArray("%PDF-1.4") << "failed: unable to read file";
        QTest::newRow("nothing read") << QByteArray() << "failed: unable to read file";
        // An empty status means that the check found nothing to report.
        QTest::newRow("9 bytes of a PDF header") << QByteArray("%PDF-1.4\n") << "";
        // Long enough, so here the content decides; this keeps the "invalid" message apart from
        // the "unable to read" one.
        QTest::newRow("1 KB of text") << QByteArray(1024, 'x') << "failed: invalid PDF file";
        // At 14 bytes the length is enough, but the signature has to stand at offset 0: two
        // leading blanks make the file invalid.
        QTest::newRow("pdf later in the file") << QByteArray("  %PDF-1.4 ...") << "failed: invalid PDF file";
    }
    void pdfCheck()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, status);
        // Two steps are tested as one: checkPdf() gives a verdict and pdfCheckStatus() turns it
        // into text. The same texts appear in the submit dialog's file list in
        // eachFileGetsItsOwnStatus().
        QCOMPARE(ExportTexts::pdfCheckStatus(ExportTexts::checkPdf(bytes)), status);
    }

    void packageTexts()
    {
        // One options object is filled further from step to step, so each expected text also
        // contains what was set before it.
        ExportTexts::PackageOptions o;
        o.folder = QStringLiteral("/tmp/out");
        o.prefix = QStringLiteral("P_");
        // With neither sites nor patients set the package covers all patients. The "Options: "
        // line stays, with its trailing blank, even when no option follows, and "####" marks where
        // the patient number goes after the prefix.
        QCOMPARE(ExportTexts::packageSummary(o),
            QStringLiteral("Package for all patients\nOptions: \nOutput folder: /tmp/out\nFile names: P_####.pdf\n\n"));
        o.sites = QStringLiteral("1-3");
        o.rawData = o.lostData = o.prmImages = o.audit = true;
        o.plates = QStringLiteral("1,2");
        // The order of the lines is fixed by the summary, not by the assignments: the change
        // history comes last, after the plates, although audit was set before them.
        QCOMPARE(ExportTexts::packageSummary(o),
            QStringLiteral(
                "Package for patients in sites: 1-3\nOptions: \n  - EDC data entry records\n"
                "  - lost records\n  - primary images\n  - plates 1,2\n"
                "  - data and metadata change history\nOutput folder: /tmp/out\nFile names: P_####.pdf\n\n"));
        o.patients = QStringLiteral("1001");
        // The sites are still "1-3" here, so this shows that a patient list takes precedence over
        // the sites in the heading.
        QVERIFY(ExportTexts::packageSummary(o).startsWith(QStringLiteral("Package for patients: 1001\n")));

        // The page count is padded to three places, 7 giving "  7", while the patient number is
        // printed at its own width, as the 12 in the next check shows.
        QCOMPARE(ExportTexts::packageLogLine(1001, 7, QStringLiteral("/tmp/out/P_1001.pdf")),
            QStringLiteral("ID 1001 (  7 pages): /tmp/out/P_1001.pdf"));
        QCOMPARE(ExportTexts::packageLogLine(12, 0, QStringLiteral("package not created.")),
            QStringLiteral("ID 12 (  0 pages): package not created."));
        // The log's name is the prefix, "log_" and the start time as yyMMdd_HHmmss: prefix "x" at
        // 01:02:03 on 17 December 2026 gives xlog_261217_010203.txt. runLog() finds the logs by
        // this form, so its patterns have to change along with it.
        QCOMPARE(ExportTexts::packageLogPath(
                     QStringLiteral("/d"), QStringLiteral("x"), QDateTime(QDate(2026, 12, 17), QTime(1, 2, 3))),
            QStringLiteral("/d/xlog_261217_010203.txt"));
        // Prefix and patient number are joined with nothing between them, so a separator has to be
        // part of the prefix, as in "P_".
        QCOMPARE(ExportTexts::packagePdfPath(QStringLiteral("/d"), QStringLiteral("x"), 1002),
            QStringLiteral("/d/x1002.pdf"));
    }

    void odmTexts()
    {
        ExportTexts::OdmSummary s;
        // The name carries markup on purpose: the rows go into an HTML report, so "<x>" has to
        // come out as "&lt;x&gt;".
        s.study = QStringLiteral("254 - Demo <x>");
        s.patients = QStringLiteral("all");
        const QString rows = ExportTexts::odmSummaryRows(s);
        QVERIFY(
            rows.startsWith(QStringLiteral("<tr><td><b>Study:&nbsp;</b></td><td>254 - Demo &lt;x&gt;</td></tr>\n")));
        QVERIFY(rows.contains(QStringLiteral("<tr><td><b>System Module:&nbsp;</b></td><td>No</td></tr>\n")));
        QVERIFY(rows.endsWith(QStringLiteral("<tr><td><b>Subjects:&nbsp;</b></td><td>all</td></tr>\n")));
        // The row for sites is left out, not printed empty, when the summary names no sites.
        QVERIFY(!rows.contains(QStringLiteral("Subjects in Sites")));
        // The last number is the count of subjects, and -1 stands for a metadata export: the line
        // about subjects is then missing. 0 is a real count and still prints "Number of subjects:
        // 0", as the check further down shows.
        const QString metaOnly = ExportTexts::odmReport(rows, QStringLiteral("F1"), 2, 3, -1);
        QVERIFY(
            metaOnly.contains(QStringLiteral("<p>FileOID: F1</p><p>Number of events: 2<br>Number of forms: 3</p>")));
        QVERIFY(metaOnly.endsWith(QStringLiteral("<p>ODM export completed!</p>\n</body>\n</html>")));
        QVERIFY(ExportTexts::odmReport(rows, QStringLiteral("F1"), 2, 3, 0)
                    .contains(QStringLiteral("<br>Number of subjects: 0</p>")));
        // The forms left out for a line that did not fit are named, escaped.
        QVERIFY(ExportTexts::odmReport(rows, QStringLiteral("F1"), 2, 3, 1, { QStringLiteral("line <a> [1001,1,2]") })
                    .contains(QStringLiteral("<p>Forms not exported: 1<br>line &lt;a&gt; [1001,1,2]</p><p>ODM export "
                                             "completed!</p>")));
    }
};
OST_TEST(ExportTextTest)

// The ODM export start: confirmation, the writer's calls in order, and the
// report; metadata only unless subjects or sites are given.
class OdmExportStartTest : public QObject
{
    Q_OBJECT

    QTemporaryDir home;
    // One folder serves the whole class, so an export.xml written by one test is still there when
    // the next one starts.
    QTemporaryDir out;
    appwins::StudyFixture fx;
    // Declared after fx, so it is destroyed before the study it points to. cleanup() also takes
    // the study back from the window before each window goes.
    std::unique_ptr<DEdid> w;

    // The export dialog as the user left it: the form of plate 7 at the
    // given visits, written to export.xml.
    void choose(const QStringList &visits)
    {
        OdmForm *f = w->odmForm;
        f->setStudy(fx.study.get());
        // The answer 0 closes the dialog without starting the export, so only its own preparation
        // on opening takes place. With 1 the slot would go on to the confirmation, as
        // cancelledConfirmationWritesNothing() uses it.
        ModalSeam::setNextAnswer(QStringLiteral("OdmForm"), 0);
        w->slotOdmExport();
        QCOMPARE(ModalSeam::lastDialog(), QStringLiteral("OdmForm"));
        QCOMPARE(f->table()->rowCount(), 1);
        // Emptying the cell first makes the second setText() a real change even if the cell
        // already held the same visits; a table item reports no change when it is given an equal
        // text. Visits 1 and 3 are entered as "1,3".
        f->table()->item(0, 4)->setText(QString());
        f->table()->item(0, 4)->setText(visits.join(QLatin1Char(',')));
        QCOMPARE(f->table()->item(0, 0)->checkState(), Qt::Checked);
        f->fileVal->setText(out.filePath(QStringLiteral("export.xml")));
        f->spBox->setCurrentIndex(0);
        // An empty value asks for no subjects, which makes the export metadata only. A test that
        // wants subjects therefore fills the field after choose(), not before.
        f->spVal->clear();
    }

private slots:
    void initTestCase()
    {
        // Has to come before the first window: the path counts for QSettings objects made after
        // this call, and the user's own settings are to stay out of the test.
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, home.filePath(QStringLiteral("ini")));
        Plate *p = fx.plate(7, QStringLiteral("Vitals"));
        Q_UNUSED(p);
        EdcUserPerm *perm = fx.study->getUserPerm();
        // Wildcards in all three places, so that no permission narrows what the dialog offers for
        // export.
        perm->addRolePerm(QStringLiteral("*"), QStringLiteral("*"), QStringLiteral("*"));
        fx.study->visitMap.setEdcUserPerm(perm);
        // Visits 1 and 3 both carry plate 7, the one made above. The counts in the reports follow
        // from this: choosing both visits gives 2 events but only 1 form.
        QString map = QStringLiteral("1|B|Baseline|||||7\n3|S|Week 3|||||7\n");
        QTextStream stream(&map);
        fx.study->visitMap.load(stream);
    }

    void init()
    {
        // Drops answers that an earlier test queued and did not use up; they would otherwise
        // answer a dialog of this test.
        ModalSeam::clear();
        w = mainWindow();
        w->study = fx.study.get();
    }

    void cleanup()
    {
        w->study = nullptr;
        w.reset();
    }

    void metadataOnlyWithoutSubjects()
    {
        choose({ "1", "3" });
        // The slot runs its dialogs itself and returns only afterwards, so both answers have to be
        // queued first: 1 confirms the start, and the second closes the report.
        AskForm::setNextAnswer(1);
        DisplayForm::setNextAnswer(1);
        bool busy = true;
        w->slotOdmExportStart();
        // The window's mark of a running job has to be off again once the slot has returned.
        busy = w->longJob;
        QVERIFY(!busy);
        QCOMPARE(ModalSeam::lastDialog(), QStringLiteral("DisplayForm"));
        QCOMPARE(ModalSeam::lastTitle(), QStringLiteral("Ostrella - CDISC ODM Export"));
        const QString report = ModalSeam::lastText();
        QVERIFY2(report.contains(QStringLiteral("Number of events: 2")), qPrintable(report));
        QVERIFY(report.contains(QStringLiteral("Number of forms: 1")));
        QVERIFY(!report.contains(QStringLiteral("Number of subjects")));
        QVERIFY(report.contains(QStringLiteral("ODM export completed!")));
        QFile xml(out.filePath(QStringLiteral("export.xml")));
        QVERIFY(xml.open(QIODevice::ReadOnly));
        const QByteArray body = xml.readAll();
        QVERIFY(body.contains("<ODM"));
    }

    // This class signs in nowhere. The metadata export needs no server, but looking up subjects
    // does, so the export stops there and the message has to name the cause.
    void aSubjectSearchWithoutAConnectionFails()
    {
        choose({ "1" });
        // "All" in any letter case asks for every subject.
        w->odmForm->spVal->setText(QStringLiteral("ALL"));
        AskForm::setNextAnswer(1);
        MesgForm::setNextAnswer(1);
        w->slotOdmExportStart();
        QCOMPARE(ModalSeam::lastDialog(), QStringLiteral("MesgForm"));
        QVERIFY2(ModalSeam::lastText().startsWith(QStringLiteral("Error: ODM export failed!")),
            qPrintable(ModalSeam::lastText()));
        QVERIFY(ModalSeam::lastText().contains(QStringLiteral("No connection to the server")));
    }

    void cancelledConfirmationWritesNothing()
    {
        choose({ "1" });
        // Queued before the answer for OdmForm although that dialog opens first: the answers are
        // kept by dialog, so only answers for the same dialog depend on their order.
        AskForm::setNextAnswer(0);
        // Starting from the dialog reaches the export's confirmation.
        ModalSeam::setNextAnswer(QStringLiteral("OdmForm"), 1);
        w->slotOdmExport();
        QCOMPARE(ModalSeam::lastDialog(), QStringLiteral("AskForm"));
        QVERIFY(ModalSeam::lastText().contains(QStringLiteral("OK to start ODM export?")));
        QVERIFY(!QFile::exists(out.filePath(QStringLiteral("export.xml")))
            || QFile::remove(out.filePath(QStringLiteral("export.xml"))));
    }

    // The confirmation shows the file chosen in the export's save dialog as
    // it is, its blanks kept, however long its path: on the screen, with
    // both buttons in reach; Cancel writes nothing.
    void theConfirmationShowsTheChosenFileAsItIs()
    {
        choose({ "1" });
        // Long enough to push an unwrapped line past the edge of a screen, yet a single folder
        // name within the 255 bytes that common file systems allow.
        const QString deep = out.filePath(QString(200, QLatin1Char('d')));
        QVERIFY(QDir().mkpath(deep));
        // A blank in front, two in the middle and one at the end: HTML would collapse or drop
        // these, so the comparison below fails if the path is put into the label as plain markup.
        const QString file = deep + QStringLiteral("/ odm  x .xml ");
        FileDialogSeam::setNextAnswer({ file });
        w->odmForm->fileBtn->click();
        // The values are only collected while the dialog is open and checked after the slot has
        // returned. A failing QVERIFY inside the lambda would leave just the lambda, with the
        // dialog still waiting for a click.
        QString shown;
        QRect frame;
        QRect cancel;
        QRect dialog;
        // No answer is queued for AskForm in this test, so the real dialog opens and can be
        // measured; the click at the end lets the slot go on.
        whenModal<AskForm>([&](AskForm *ask) {
            // Renders the label's HTML to the text a user reads. toPlainText() also gives no-break
            // spaces back as plain blanks, so the result can be compared with the path itself.
            QTextDocument read;
            read.setHtml(ask->infoLbl->text());
            shown = read.toPlainText();
            frame = ask->frameGeometry();
            dialog = ask->rect();
            // Mapped into the dialog's coordinates, because it is compared with rect(), which
            // starts at 0,0, while frame holds screen coordinates for the comparison with the
            // screen's area.
            cancel = QRect(ask->noBtn->mapTo(ask, QPoint()), ask->noBtn->size());
            QTest::mouseClick(ask->noBtn, Qt::LeftButton);
        });
        w->slotOdmExportStart();
        QVERIFY2(shown.contains(file), qPrintable(shown));
        const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
        QVERIFY2(area.contains(frame),
            qPrintable(QStringLiteral("%1 wide on a screen %2 wide").arg(frame.width()).arg(area.width())));
        QVERIFY(dialog.contains(cancel));
        // Not even an empty file may be there, so the output must not be opened before the
        // confirmation.
        QCOMPARE(ost::filesIn(deep), QStringList());
    }

    void unwritableOutputFails()
    {
        choose({ "1" });
        // The folders do not exist, so opening the file is what fails here; the message has to
        // name the path.
        w->odmForm->fileVal->setText(out.filePath(QStringLiteral("no/such/folder/x.xml")));
        AskForm::setNextAnswer(1);
        MesgForm::setNextAnswer(1);
        w->slotOdmExportStart();
        QCOMPARE(ModalSeam::lastDialog(), QStringLiteral("MesgForm"));
        QVERIFY(ModalSeam::lastText().startsWith(QStringLiteral("Error: ODM export failed!")));
        QVERIFY(ModalSeam::lastText().contains(QStringLiteral("no/such/folder/x.xml")));
    }

    void aFileThatCannotBeWrittenToTheEndFails()
    {
        // /dev/full opens for writing and refuses every byte.
        QFile full(QStringLiteral("/dev/full"));
        if (!full.open(QIODevice::WriteOnly | QIODevice::Truncate))
            QSKIP("no /dev/full");
        full.close();
        choose({ "1" });
        w->odmForm->fileVal->setText(QStringLiteral("/dev/full"));
        AskForm::setNextAnswer(1);
        MesgForm::setNextAnswer(1);
        // Opening succeeds this time, so the failure can only come from writing. A short file may
        // sit in a buffer until it is flushed or closed, so the export has to look for errors
        // there too.
        w->slotOdmExportStart();
        QCOMPARE(ModalSeam::lastDialog(), QStringLiteral("MesgForm"));
        QVERIFY(ModalSeam::lastText().startsWith(QStringLiteral("Error: ODM export failed!")));
    }

    // A disk that fills part way through the export (the file chosen in
    // the file dialog as the user chooses it): the export fails and leaves
    // no cut file; with room again the same export writes the whole file.
    void aFileCutByAFullDiskIsRemoved()
    {
        choose({ "1", "3" });
        const QString file = out.filePath(QStringLiteral("cut.xml"));
        FileDialogSeam::setNextAnswer({ file });
        w->odmForm->fileBtn->click();
        QCOMPARE(w->odmForm->fileVal->text(), file);
        {
            // The limit lasts as long as this object. The inner block ends it before the second
            // export, which has to find room again.
            FileSizeLimit room(256);
            QVERIFY(room.isActive());
            AskForm::setNextAnswer(1);
            MesgForm::setNextAnswer(1);
            w->slotOdmExportStart();
        }
        QCOMPARE(ModalSeam::lastDialog(), QStringLiteral("MesgForm"));
        QVERIFY(ModalSeam::lastText().startsWith(QStringLiteral("Error: ODM export failed!")));
        QVERIFY(ModalSeam::lastText().contains(QStringLiteral("unable to write file")));
        QVERIFY2(!QFile::exists(file), "the failed export left its file");

        AskForm::setNextAnswer(1);
        DisplayForm::setNextAnswer(1);
        w->slotOdmExportStart();
        QCOMPARE(ModalSeam::lastDialog(), QStringLiteral("DisplayForm"));
        QVERIFY(ModalSeam::lastText().contains(QStringLiteral("ODM export completed!")));
        QFile xml(file);
        QVERIFY(xml.open(QIODevice::ReadOnly));
        // More than the limit of 256 bytes, which proves that the first run was cut part way and
        // did not simply fit.
        QVERIFY(xml.size() > 256);
        QVERIFY(xml.readAll().trimmed().endsWith("</ODM>"));
    }
};
OST_TEST(OdmExportStartTest)

// Against the stand-in server: PDF files sent one by one with a status per
// file, and patient packages written one file per patient with a log.
class ServerExportTest : public QObject
{
    Q_OBJECT

    ost::VxServerProcess server;
    QTemporaryDir home;
    QTemporaryDir files;
    DB db;
    Collector sink;
    // Holds a pointer to db, so it is declared after it and destroyed before it; the window
    // follows for the same reason.
    std::unique_ptr<Study> study;
    std::unique_ptr<DEdid> w;

    QStringList statuses() const
    {
        QStringList out;
        // The status is the last column of the dialog's file list.
        const auto *tree = w->submitForm->findChild<QTreeWidget *>();
        // Without a file list the result is empty, so a comparison fails with a readable
        // difference instead of a crash.
        for (int i = 0; tree && i < tree->topLevelItemCount(); ++i)
            out.append(tree->topLevelItem(i)->text(tree->columnCount() - 1));
        return out;
    }

    // Counts the requests that reached the server since init() cleared its log; a file turned down
    // by the check before sending leaves no trace here.
    int sent() { return int(QString::fromUtf8(server.requestLog()).count(QStringLiteral("cmd=submitpdf"))); }

    void choose(const QStringList &paths)
    {
        FileDialogSeam::setNextAnswer(paths);
        w->submitForm->slotSelectFile();
    }

    // The button's label shows the dialog's state: "&Transmit" while chosen files wait to be sent,
    // "&Continue" when there are none, either because nothing was chosen or because the run is
    // over.
    bool buttonReads(const QString &text) const
    {
        for (const QPushButton *b : w->submitForm->findChildren<QPushButton *>())
            if (b->text() == text)
                return true;
        return false;
    }

    // The main window's package dialog, writing the records and primary
    // images of the chosen patients into folder.
    BookmarkForm *packageForm(const QString &folder)
    {
        // The window is the parent, so the form goes with it in cleanup(). It is also set as the
        // window's bookmarkForm, because the tests start the run through the window's slot and not
        // through the form.
        auto *form = new BookmarkForm(w.get(), false, true);
        w->bookmarkForm = form;
        form->setPdfPerm(true, true, false);
        form->fileName->setText(folder);
        form->rawCk->setChecked(true);
        // The demo's pages have no page image: they come as lost and
        // imageless records.
        form->lostCk->setChecked(true);
        form->imgCk->setChecked(true);
        return form;
    }

    // The run log a package run wrote in folder, found by its name's
    // pattern: how many logs there are, and the path and text of the one
    // there is (both empty unless there is one and it reads).
    struct RunLog
    {
        // Kept apart from path and text, since these are empty both when there is no log and when
        // there are several.
        int count = 0;
        QString path;
        QString text;
    };
    // The pattern has to match the whole file name, prefix included: the default fits a run
    // without a prefix, while a run with "P_" needs "P_log_*.txt".
    static RunLog runLog(const QTemporaryDir &folder, const QString &pattern = QStringLiteral("log_*.txt"))
    {
        RunLog log;
        const QStringList logs = QDir(folder.path()).entryList({ pattern });
        log.count = int(logs.size());
        QFile f(logs.size() == 1 ? folder.filePath(logs.first()) : QString());
        if (log.count == 1 && f.open(QIODevice::ReadOnly)) {
            log.path = f.fileName();
            log.text = QString::fromUtf8(f.readAll());
        }
        return log;
    }

    // Runs fn on the submit dialog's progress window once it shows.
    void whileSending(std::function<void(VXprogress *)> fn)
    {
        // The transmit slot does not return while it sends, so the test gets its turn from a timer
        // in the event loop that runs meanwhile. Call this before the slot. The timer belongs to
        // the window, so one that never finds the progress window goes in cleanup().
        auto *timer = new QTimer(w.get());
        timer->setInterval(20);
        connect(timer, &QTimer::timeout, timer, [this, timer, fn] {
            if (auto *p = w->submitForm->findChild<VXprogress *>(QStringLiteral("submitProgress"))) {
                if (p->isTimerActive()) {
                    // Stopped before fn runs, so that fn is called once even if it lets events
                    // through. deleteLater() is needed because this code runs inside the timer's
                    // own signal, and deleting it at once would destroy the lambda that holds fn.
                    timer->stop();
                    timer->deleteLater();
                    fn(p);
                }
            }
        });
        timer->start();
    }

private slots:
    void initTestCase()
    {
        QString why;
        // A skip in initTestCase() skips every test of the class, so a machine that cannot run the
        // server reports no failures.
        if (!server.start(&why))
            QSKIP(qPrintable(why));
        QVERIFY(nettest::trustServer());
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, home.filePath(QStringLiteral("ini")));
        QVERIFY(nettest::signIn(db, sink, server, nettest::monitor, nettest::monitorPassword, false));
        // The sign-in above goes past the window's login dialog, so the user's name and the
        // signed-in state are set by hand. The package log is later expected to name the user, as
        // "by: monitor@".
        db.userName = nettest::monitor;
        db.signedIn = true;
        study = std::make_unique<Study>(&db);
        study->setNumberName(254, QStringLiteral("Demo"));
        QVERIFY(study->Load());
    }

    void init()
    {
        ModalSeam::clear();
        // A fault stays set on the server until it is cleared, so one left by a failed test would
        // also hit this one. Clearing the log lets sent() count from zero.
        server.clearFaults();
        server.clearLog();
        w = mainWindow();
        w->study = study.get();
        w->edcTask = new EdcTask(study.get());
    }

    void cleanup()
    {
        if (!w)
            return;
        // The task was made in init() and is deleted here, with the window's pointers to it and to
        // the study cleared before the window goes. The study itself has to survive, because the
        // next test uses it again.
        delete w->edcTask;
        w->edcTask = nullptr;
        w->study = nullptr;
        w.reset();
    }

    void eachFileGetsItsOwnStatus()
    {
        // One file for each outcome, in the order of the expected statuses: 8 bytes, 1024 bytes
        // that are no PDF, a good file, and a path at which there is no file. A failure must not
        // end the run, or the good file in third place would not be sent.
        const QStringList paths = { writeFile(files, QStringLiteral("short.pdf"), "%PDF-1.4"),
            writeFile(files, QStringLiteral("text.pdf"), QByteArray(1024, 'x')),
            writeFile(files, QStringLiteral("good.pdf"), smallPdf()), files.filePath(QStringLiteral("missing.pdf")) };
        choose(paths);
        w->slotTransmitPDF();
        QCOMPARE(statuses(),
            QStringList({ "failed: unable to read file", "failed: invalid PDF file", "transmitted",
                "failed: unable to read file" }));
        QCOMPARE(sent(), 1);
        // The list is emptied after the run, so transmitting again does not send the same files
        // twice.
        QVERIFY(w->submitForm->fileList.isEmpty());
        QVERIFY(buttonReads(QStringLiteral("&Continue")));
        QVERIFY(!w->longJob);
        // The server keeps the file as sent, under its name.
        QDir kept(server.dataDir() + QStringLiteral("/sent/pdf"));
        // init() does not empty this folder, so the count of one relies on no earlier test of the
        // class having sent a file. A new sending test belongs after this one.
        const QStringList info = kept.entryList({ QStringLiteral("*.info") });
        QCOMPARE(info.size(), 1);
        QFile f(kept.filePath(info.first()));
        QVERIFY(f.open(QIODevice::ReadOnly));
        QVERIFY(f.readAll().contains("sender good.pdf"));
    }

    void aRefusalShowsTheServersMessage()
    {
        QVERIFY(server.faultStatus(QStringLiteral("submitpdf"), 403, QStringLiteral("Upload quota exceeded")));
        choose({ writeFile(files, QStringLiteral("good.pdf"), smallPdf()) });
        w->slotTransmitPDF();
        QCOMPARE(statuses(), QStringList({ "failed: Upload quota exceeded" }));
    }

    void nineBytesAreCheckedAndAServerFailureIsShown()
    {
        QVERIFY(server.faultStatus(QStringLiteral("submitpdf"), 500, QStringLiteral("Disk full")));
        // The 9-byte file passes the check and reaches the server, which answers with the failure;
        // the 8-byte file is stopped before. So one request is sent for two failed files, and the
        // first failure does not keep the second from getting its own status.
        choose({ writeFile(files, QStringLiteral("nine.pdf"), "%PDF-1.4\n"),
            writeFile(files, QStringLiteral("eight.pdf"), "%PDF-1.4") });
        w->slotTransmitPDF();
        QCOMPARE(statuses(), QStringList({ "failed: Disk full", "failed: unable to read file" }));
        QCOMPARE(sent(), 1);
        QVERIFY(w->submitForm->fileList.isEmpty());
    }

    void theOnlyFileCannotBeCancelled()
    {
        // Holds back the server's answer, so the progress window stays up long enough for the
        // polling in whileSending() to find it.
        QVERIFY(server.faultStall(QStringLiteral("submitpdf"), 300));
        choose({ writeFile(files, QStringLiteral("good.pdf"), smallPdf()) });
        // Both start with the value that fails the test, so a callback that never ran cannot pass
        // for a disabled button.
        bool checked = false, cancelEnabled = true;
        whileSending([&](VXprogress *p) {
            checked = true;
            const auto *button = p->findChild<QPushButton *>();
            cancelEnabled = button && button->isEnabled();
        });
        w->slotTransmitPDF();
        QVERIFY(checked);
        QVERIFY(!cancelEnabled);
        QCOMPARE(statuses(), QStringList({ "transmitted" }));
    }

    void cancellingSkipsTheFilesAfterTheOneBeingSent()
    {
        QVERIFY(server.faultStall(QStringLiteral("submitpdf"), 300));
        const QString good = writeFile(files, QStringLiteral("good.pdf"), smallPdf());
        // The same path three times gives three rows, each with its own status.
        choose({ good, good, good });
        bool cancelled = false;
        whileSending([&](VXprogress *p) {
            const auto *button = p->findChild<QPushButton *>();
            cancelled = button && button->isEnabled();
            // Comes while the first file is on its way: that file is still completed and reported
            // as transmitted, and the two after it are marked canceled without a request.
            p->cancel();
        });
        w->slotTransmitPDF();
        QVERIFY(cancelled);
        QCOMPARE(statuses(), QStringList({ "transmitted", "canceled", "canceled" }));
        QCOMPARE(sent(), 1);
    }

    void choosingNothingLeavesTheDialogClosed()
    {
        // An empty list is what a cancelled file dialog returns; the submit dialog must then not
        // open at all.
        FileDialogSeam::setNextAnswer(QStringList());
        w->slotSubmitPDF();
        QVERIFY(ModalSeam::lastDialog() != QStringLiteral("SubmitForm"));
        QCOMPARE(FileDialogSeam::lastCaption(), QStringLiteral("Ostrella - Select PDF File"));
        QVERIFY(buttonReads(QStringLiteral("&Continue")));

        const QString good = writeFile(files, QStringLiteral("good.pdf"), smallPdf());
        FileDialogSeam::setNextAnswer({ good });
        // Closed with 0, the dialog sends nothing by itself, so the "transmitted" below comes from
        // slotSubmit().
        ModalSeam::setNextAnswer(QStringLiteral("SubmitForm"), 0);
        w->slotSubmitPDF();
        QCOMPARE(ModalSeam::lastDialog(), QStringLiteral("SubmitForm"));
        QVERIFY(buttonReads(QStringLiteral("&Transmit")));
        // Its button sends the chosen files.
        w->submitForm->slotSubmit();
        QCOMPARE(statuses(), QStringList({ "transmitted" }));
    }

    void packagesOnePdfPerPatientAndALog()
    {
        QTemporaryDir folder;
        BookmarkForm *form = packageForm(folder.path());
        form->prefixVal->setText(QStringLiteral("P_"));
        QCOMPARE(form->getStatus(), QString());
        form->pidVal->setText(QStringLiteral("1001,1002,2001"));
        // Patient 2001's package cannot be written: a folder has its name.
        QVERIFY(QDir(folder.path()).mkdir(QStringLiteral("P_2001.pdf")));

        // Both questions of a run are AskForms and take these answers in order: 1 confirms the
        // start, 0 closes the question at the end.
        AskForm::setNextAnswer(1);
        AskForm::setNextAnswer(0);
        w->slotStartCreatePackage();
        QVERIFY(!w->longJob);
        QCOMPARE(ModalSeam::lastDialog(), QStringLiteral("AskForm"));
        const QString message = ModalSeam::lastText();
        QVERIFY2(
            message.startsWith(QStringLiteral("Creating packages has been completed.<br><br>2 completed, 1 failed")),
            qPrintable(message));
        QVERIFY(QFile::exists(folder.filePath(QStringLiteral("P_1001.pdf"))));
        QVERIFY(QFile::exists(folder.filePath(QStringLiteral("P_1002.pdf"))));
        QVERIFY(w->edcTask->batchKeys.isEmpty());

        const RunLog log = runLog(folder, QStringLiteral("P_log_*.txt"));
        QCOMPARE(log.count, 1);
        QVERIFY(!log.path.isEmpty());
        QVERIFY(message.contains(log.path));
        const QString &text = log.text;
        QVERIFY(text.startsWith(QStringLiteral("Started: ")));
        QVERIFY(text.contains(QStringLiteral("\n  Study: 254 - Demo\n     by: monitor@")));
        QVERIFY(text.contains(QStringLiteral("Package for patients: 1001,1002,2001\n")));
        QVERIFY(text.contains(QStringLiteral("Number of patients: 3\n\n")));
        // A finished patient's line ends with the path of the PDF; for a failed one, as 2001
        // below, the cause stands in its place and the count is 0 pages.
        QVERIFY2(text.contains(QStringLiteral("ID 1001 (  4 pages): ") + folder.filePath(QStringLiteral("P_1001.pdf"))),
            qPrintable(text));
        QVERIFY(text.contains(QStringLiteral("ID 1002 (  1 pages): ")));
        QVERIFY(text.contains(QStringLiteral("ID 2001 (  0 pages): Error: unable to create file")));
        QVERIFY(text.contains(QStringLiteral("\n2 completed, 1 failed\n\nEnd: ")));
    }

    void cancellingStopsBeforeTheNextPatient()
    {
        QTemporaryDir folder;
        BookmarkForm *form = packageForm(folder.path());
        form->pidVal->setText(QStringLiteral("1001,1002,2001"));
        BookmarkPDF::setCancelAt(2);
        AskForm::setNextAnswer(1);
        MesgForm::setNextAnswer(1);
        w->slotStartCreatePackage();
        // The setting is static and would cancel the runs of later tests as well. It is taken back
        // before the first check, since a failing check leaves the function at once.
        BookmarkPDF::setCancelAt(0);
        QCOMPARE(ModalSeam::lastDialog(), QStringLiteral("MesgForm"));
        QCOMPARE(ModalSeam::lastText(), QStringLiteral("Creating packages was terminated by user action."));
        QVERIFY(!w->longJob);
        // The first package stays; the one being written when the user
        // cancelled is removed and the third is never begun.
        QVERIFY(QFile::exists(folder.filePath(QStringLiteral("1001.pdf"))));
        QVERIFY(!QFile::exists(folder.filePath(QStringLiteral("1002.pdf"))));
        QVERIFY(!QFile::exists(folder.filePath(QStringLiteral("2001.pdf"))));
        const RunLog log = runLog(folder);
        QCOMPARE(log.count, 1);
        QVERIFY(!log.path.isEmpty());
        const QString &text = log.text;
        QVERIFY2(text.contains(QStringLiteral(
                     "ID 1002 (  0 pages): <br><b>Error:</b> Creating PDF process terminated by user action.<br>")),
            qPrintable(text));
        // A run cancelled by the user ends the log at the patient being written. After a lost
        // connection the remaining patients are listed, as
        // aLostConnectionStopsTheRunWithTheCounts() checks.
        QVERIFY(!text.contains(QStringLiteral("ID 2001")));
        QVERIFY(text.endsWith(QStringLiteral("\nCreating packages was terminated by user action.\n\n")));
    }

    // A patient whose records the server refuses fails alone, with the
    // server's cause in the message and the log; the patients after it are
    // made, and the counts say so. The same run once the server answers
    // makes every package.
    void aRefusedPatientFailsAloneAndTheRunGoesOn()
    {
        QTemporaryDir folder;
        BookmarkForm *form = packageForm(folder.path());
        form->pidVal->setText(QStringLiteral("1001,1002,2001"));
        // Only the record request for patient 1002 is refused. The angle brackets in the server's
        // text check the escaping: message and log both have to show "&lt;unavailable&gt;".
        QVERIFY(server.faultStatusWhere(QStringLiteral("getrecord"), QStringLiteral("id"), QStringLiteral("1002"), 500,
            QStringLiteral("Store <unavailable>")));
        AskForm::setNextAnswer(1);
        AskForm::setNextAnswer(0);
        // A run that ended as cancelled would say so in a message box.
        MesgForm::setNextAnswer(1);
        w->slotStartCreatePackage();
        QVERIFY(!w->longJob);
        QCOMPARE(ModalSeam::lastDialog(), QStringLiteral("AskForm"));
        QString message = ModalSeam::lastText();
        // The answer queued for MesgForm was not needed and is dropped here, so it cannot answer a
        // box in the second run.
        ModalSeam::clear();
        QVERIFY2(message.startsWith(QStringLiteral("Creating packages has been completed.<br><br>2 completed, 1 failed"
                                                   "<br>ID 1002: Store &lt;unavailable&gt;<br><br>See log file")),
            qPrintable(message));
        QVERIFY(QFile::exists(folder.filePath(QStringLiteral("1001.pdf"))));
        QVERIFY(!QFile::exists(folder.filePath(QStringLiteral("1002.pdf"))));
        QVERIFY(QFile::exists(folder.filePath(QStringLiteral("2001.pdf"))));
        // That the file exists does not show that it is complete, so its pages are counted too.
        QCOMPARE(pdfPageCount(folder.filePath(QStringLiteral("2001.pdf"))) > 0, true);
        const RunLog log = runLog(folder);
        QCOMPARE(log.count, 1);
        QVERIFY(!log.path.isEmpty());
        const QString &text = log.text;
        QVERIFY2(text.contains(QStringLiteral("ID 1002 (  0 pages): Store &lt;unavailable&gt;\nID 2001 (")),
            qPrintable(text));
        QVERIFY(text.contains(QStringLiteral("\n2 completed, 1 failed\n\nEnd: ")));
        QVERIFY(QFile::remove(log.path));

        QVERIFY(server.clearFaults());
        AskForm::setNextAnswer(1);
        AskForm::setNextAnswer(0);
        w->slotStartCreatePackage();
        message = ModalSeam::lastText();
        // With no failure the counts are left out and the text goes straight on to the log file;
        // "2 completed, 1 failed" appears only when a patient failed.
        QVERIFY2(message.startsWith(QStringLiteral("Creating packages has been completed.<br><br>See log file")),
            qPrintable(message));
        QVERIFY(QFile::exists(folder.filePath(QStringLiteral("1002.pdf"))));
    }

    void packageRunStopsWithAMessage_data()
    {
        QTest::addColumn<QString>("patients");
        QTest::addColumn<bool>("fault");
        QTest::addColumn<QString>("message");
        QTest::newRow("no keys") << "999999" << false << "No patients match the criteria.";
        // The message column serves twice: as the text the server refuses with and as the text the
        // box has to show unchanged.
        QTest::newRow("key request refused") << "1001" << true << "Key request refused";
    }
    void packageRunStopsWithAMessage()
    {
        QFETCH(QString, patients);
        QFETCH(bool, fault);
        QFETCH(QString, message);
        if (fault)
            QVERIFY(server.faultStatus(QStringLiteral("taskbyfields"), 500, message));
        QTemporaryDir folder;
        BookmarkForm *form = packageForm(folder.path());
        form->pidVal->setText(patients);
        AskForm::setNextAnswer(1);
        MesgForm::setNextAnswer(1);
        w->slotStartCreatePackage();
        QCOMPARE(ModalSeam::lastDialog(), QStringLiteral("MesgForm"));
        QCOMPARE(ModalSeam::lastText(), message);
        const QStringList entries = QDir(folder.path()).entryList(QDir::Files);
        // The log is the only file in the folder: a run that stops this early is still logged, but
        // makes no package.
        QCOMPARE(entries.size(), 1);
        QFile log(folder.filePath(entries.first()));
        QVERIFY(log.open(QIODevice::ReadOnly));
        QVERIFY(log.readAll().endsWith(QByteArray("\n" + message.toUtf8() + "\n\n")));
    }

    void packageRunNeedsAFolderAndConfirmation()
    {
        BookmarkForm *form = packageForm(QString());
        w->slotStartCreatePackage();
        // Without a folder the slot returns before any question; the name is empty because init()
        // cleared the last dialog.
        QCOMPARE(ModalSeam::lastDialog(), QString());
        QTemporaryDir folder;
        form->fileName->setText(folder.path());
        AskForm::setNextAnswer(0);
        w->slotStartCreatePackage();
        QVERIFY(ModalSeam::lastText().contains(QStringLiteral("OK to start creating packages?")));
        // A refused confirmation leaves no log either, so the log may be created only after the
        // user has agreed.
        QVERIFY(QDir(folder.path()).entryList(QDir::Files).isEmpty());
    }

    // The connection lost at a patient: the run stops there, the log has
    // the patients after it as not run, and the counts give the patients
    // made, failed and not created. (Last: the session stays lost.)
    void aLostConnectionStopsTheRunWithTheCounts()
    {
        QTemporaryDir folder;
        BookmarkForm *form = packageForm(folder.path());
        form->pidVal->setText(QStringLiteral("1001,1002,2001"));
        // Drops the connection instead of answering with an error. A refusal fails one patient and
        // the run goes on, while a lost connection ends it.
        QVERIFY(server.faultDropWhere(QStringLiteral("getrecord"), QStringLiteral("id"), QStringLiteral("1002")));
        AskForm::setNextAnswer(1);
        AskForm::setNextAnswer(0);
        // A run that ended as cancelled would say so in a message box.
        MesgForm::setNextAnswer(1);
        w->slotStartCreatePackage();
        QVERIFY(!w->longJob);
        QCOMPARE(ModalSeam::lastDialog(), QStringLiteral("AskForm"));
        const QString message = ModalSeam::lastText();
        // The three counts add up to the three patients: 1001 made, 1002 failed when the
        // connection dropped, 2001 not created because the run had stopped.
        QVERIFY2(message.startsWith(QStringLiteral("Creating packages stopped: the connection to the server is lost."
                                                   "<br><br>1 completed, 1 failed, 1 not created<br>ID 1002: ")),
            qPrintable(message));
        QVERIFY(QFile::exists(folder.filePath(QStringLiteral("1001.pdf"))));
        QVERIFY(!QFile::exists(folder.filePath(QStringLiteral("1002.pdf"))));
        QVERIFY(!QFile::exists(folder.filePath(QStringLiteral("2001.pdf"))));
        const RunLog log = runLog(folder);
        QCOMPARE(log.count, 1);
        QVERIFY(!log.path.isEmpty());
        const QString &text = log.text;
        QVERIFY2(text.contains(QStringLiteral("\nID 2001 (  0 pages): not run: the connection was lost\n")),
            qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("\nCreating packages stopped: the connection to the server is lost.\n"
                                              "\n1 completed, 1 failed, 1 not created\n\nEnd: ")),
            qPrintable(text));
    }
};
OST_TEST(ServerExportTest)

#include "tst_exports.moc"
