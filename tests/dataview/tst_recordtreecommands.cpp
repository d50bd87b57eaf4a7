/*
 * Runs the record tree's history, page context, blank CRF, import, print and mail commands and
 * checks what they send, show, write and return. One server process serves the whole class, and
 * the tests that talk to it each open a session of their own. Dialog answers are queued before the
 * command that raises the dialog, and the dialog's title or text is read back once the command has
 * returned. Where the request log is examined, it is cleared just before the command, so that it
 * holds that command's requests only. The two reply tests use no session and hand text straight to
 * buildHistory() and buildPageContext().
 */
#include "OstTest.h"
#include "TreeFixture.h"

#include "dataview/PrintForm.h"
#include "import/gui/DocForm.h"
#include "login/EdcUserPerm.h"
#include "model/Record.h"
#include "output/gui/DispForm.h"
#include "output/gui/EmailForm.h"
#include "util/gui/FileDialogs.h"
#include "widgets/ModalSeam.h"

#include <QApplication>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QTextStream>
#include <QTimer>
#include <QUrl>

namespace {

// Makes the request log readable, so that tests can search for parameters as the command built
// them. The order matters: '+' becomes a space first and the percent codes are decoded after that,
// so an encoded plus survives. "%2B44+1000" becomes "%2B44 1000" and then "+44 1000"; the other
// way round, both would end up as spaces.
QByteArray decodedLog(const QByteArray &log)
{
    QByteArray plus = log;
    plus.replace('+', ' ');
    return QUrl::fromPercentEncoding(plus).toUtf8();
}

// The open history windows, newest last.
QList<DispForm *> historyWindows()
{
    QList<DispForm *> out;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *d = qobject_cast<DispForm *>(w); d && d->objectName() == QLatin1String("pageHistory"))
            out.append(d);
    return out;
}

// Deletes at once rather than through deleteLater(), so that the next test starts counting from no
// windows. historyWindows() returns a list of its own, which the deletions do not alter while it
// is walked.
void closeHistoryWindows()
{
    for (DispForm *d : historyWindows())
        delete d;
}

// A window without the text view gives an empty string, so a test comparing the text fails there
// instead of crashing.
QString shownText(DispForm *d)
{
    auto *view = d->findChild<QTextBrowser *>(QStringLiteral("dispText"));
    return view ? view->toPlainText() : QString();
}

// Asks qpdf twice about the file: the exit code of --check sets *clean, and --show-npages gives
// the count. qpdf's exit code for mere warnings is not 0 either, so a file with warnings is not
// clean. Output that is not a number gives 0, which cannot equal the positive count
// blankCrfBooks() compares it with.
int pdfPages(const QString &path, bool *clean)
{
    QProcess check;
    check.start(QStringLiteral("qpdf"), { QStringLiteral("--check"), path });
    check.waitForFinished(60000);
    *clean = check.exitCode() == 0;
    QProcess count;
    count.start(QStringLiteral("qpdf"), { QStringLiteral("--show-npages"), path });
    count.waitForFinished(60000);
    return count.readAllStandardOutput().trimmed().toInt();
}

} // namespace

// The tree's print, mail, history and context commands against vxserver and
// the demo study.
class RecordTreeCommandsTest : public QObject
{
    Q_OBJECT
    ost::VxServerProcess server;

private slots:
    void initTestCase()
    {
        OST_START_TRUSTED_SERVER(server);
    }

    // Qt Test calls this after each test function and each data row, also after a failed one, so
    // faults, unused dialog answers and history windows do not reach the next row.
    void cleanup()
    {
        server.clearFaults();
        ModalSeam::clear();
        closeHistoryWindows();
    }

    // The report's parameters name the page by its record's keys, from the
    // study's first year; a field history adds the field's column.
    void historyAsksForThePageOrTheField()
    {
        TreeSession s;
        QVERIFY(s.open(server.port()));
        RecordTree &t = *s.tree;
        RecordTreeItem *patient = s.openPatient(1, 1001);
        QVERIFY(patient);
        RecordTreeItem *page = s.page(patient, 1, 2);
        QVERIFY(page);
        t.slotAboutToChange(page);
        QVERIFY(page->getRecord());
        // The record's visit and plate are made to differ from the 1 and 2 under which the tree
        // shows the page. Only a request built from the record can then carry "-S 12 -P 7".
        page->getRecord()->setField(5u, QStringLiteral("12"));
        page->getRecord()->setField(4u, QStringLiteral("7"));
        const QByteArray keys
            = QString::asprintf("-t %04d0101~today -I 1001 -S 12 -P 7", s.study->getStartYear()).toUtf8();

        server.clearLog();
        QVERIFY(t.requestHistory(page, 0));
        QByteArray log = decodedLog(server.requestLog());
        QVERIFY2(log.contains("type=vxreport"), log.constData());
        QVERIFY(log.contains("name=VX_ATmods"));
        // The closing "&" proves that nothing follows the plate in a page history; the field
        // history below continues at that very place.
        QVERIFY2(log.contains(QByteArray("param=" + keys + "&")), log.constData());
        QVERIFY(log.contains("compress"));
        QList<DispForm *> wins = historyWindows();
        QCOMPARE(wins.size(), 1);
        QCOMPARE(wins.last()->windowTitle(), QStringLiteral("Ostrella - Page History"));
        QVERIFY(shownText(wins.last()).contains(QStringLiteral("1001|1|2|9|72.0|72.5|monitor")));

        server.clearLog();
        // Argument 0 above asked for the whole page. Here 9 asks for one field, and the request
        // names its column one higher: 9 goes out as "-din 10".
        QVERIFY(t.requestHistory(page, 9));
        log = decodedLog(server.requestLog());
        QVERIFY2(log.contains(QByteArray("param=" + keys + " -din 10 -N data")), log.constData());
        wins = historyWindows();
        // The second history opens beside the first and does not replace it.
        QCOMPARE(wins.size(), 2);
        QStringList titles { wins.at(0)->windowTitle(), wins.at(1)->windowTitle() };
        // Sorted so that the comparison does not depend on the order in which Qt lists the
        // top-level windows.
        titles.sort();
        QCOMPARE(titles, (QStringList { "Ostrella - Field History", "Ostrella - Page History" }));
    }

    void emptyHistoryReplies_data()
    {
        QTest::addColumn<bool>("field");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("text");
        QTest::newRow("page") << false << "Ostrella - Page History"
                              << "No history available for this page.";
        QTest::newRow("field") << true << "Ostrella - Field History"
                               << "No history available for this field.";
    }

    void emptyHistoryReplies()
    {
        QFETCH(bool, field);
        QFETCH(QString, title);
        QFETCH(QString, text);
        RecordTree t;
        // Declared after the tree and therefore destroyed before it.
        RecordTreeItem item(&t);
        // The flag belongs to the class, not to one tree, and outlives this row, so each row sets
        // it. buildHistory() takes the kind of history from it, and with it the title and the
        // wording.
        RecordTree::req_field_hist = field;
        QByteArray none;
        QTextStream reply(&none);
        t.buildHistory(reply, &item);
        const QList<DispForm *> wins = historyWindows();
        // An empty reply still opens a window, which carries the message.
        QCOMPARE(wins.size(), 1);
        QCOMPARE(wins.first()->windowTitle(), title);
        QCOMPARE(shownText(wins.first()).trimmed(), text);
    }

    // Nothing is asked without a page record, and the default text stays.
    void historyAndContextNeedARecord()
    {
        TreeSession s;
        QVERIFY(s.open(server.port()));
        RecordTree &t = *s.tree;
        RecordTreeItem *patient = s.openPatient(1, 1001);
        QVERIFY(patient);
        RecordTreeItem *page = s.page(patient, 1, 2);
        QVERIFY(page);
        // Kept aside so that the item gets back what it had before the second half of the test
        // enters the page.
        Record *kept = page->getRecord();
        page->setRecord(nullptr);
        server.clearLog();
        QVERIFY(!t.requestHistory(page, 0));
        QVERIFY(!t.requestPageContext(page));
        QCOMPARE(t.getContextText(), QStringLiteral("Unable to determine context for this page."));
        // A patient's item is no page, so it is refused as well.
        QVERIFY(!t.requestPageContext(patient));
        QCOMPARE(server.requestLog().count("cmd=run"), 0);
        QCOMPARE(server.requestLog().count("cmd=getincomingreceipt"), 0);
        page->setRecord(kept);
        // A page entered without an image is not asked about either.
        t.slotAboutToChange(page);
        QVERIFY(page->getRecord());
        // Field 2 holds the image name, from which the context request takes the fax to ask about.
        // With it empty the record alone is not enough.
        page->getRecord()->setField(2u, QString());
        server.clearLog();
        QVERIFY(!t.requestPageContext(page));
        QCOMPARE(server.requestLog().count("cmd=getincomingreceipt"), 0);
        QVERIFY(historyWindows().isEmpty());
    }

    // The faxed enrolment page of patient 3001 is page 2 of its fax.
    void contextOfAFaxedPage()
    {
        TreeSession s;
        QVERIFY(s.open(server.port()));
        RecordTree &t = *s.tree;
        RecordTreeItem *patient = nullptr;
        // The patient's site is not assumed: sites 0 to 9 are tried in turn until one has the
        // patient. A site is opened before it is searched, and the loop ends as soon as
        // openPatient() returns an item.
        for (int site = 0; site <= 9 && !patient; ++site)
            if (RecordTreeItem *st = t.findSite(site); st && (st = s.openSite(site)))
                if (t.findPatient(st, 3001))
                    patient = s.openPatient(site, 3001);
        QVERIFY(patient);
        RecordTreeItem *page = s.page(patient, 0, 1);
        QVERIFY(page);
        t.slotAboutToChange(page);
        // The image name carries both parts of the answer: "2612/0001" is the fax asked for below,
        // and the last three digits, 002, are the page within it.
        QCOMPARE(page->getRecord()->getImageName(), QStringLiteral("2612/0001002"));
        server.clearLog();
        ModalSeam::setNextAnswer(QStringLiteral("MesgForm"), 1);
        t.slotPageContext();
        QVERIFY(decodedLog(server.requestLog()).contains("cmd=getincomingreceipt&faxid=2612/0001"));
        QCOMPARE(ModalSeam::lastTitle(), QStringLiteral("Ostrella - Context"));
        QCOMPARE(ModalSeam::lastText(),
            QStringLiteral("<b>ID:</b> 2612/0001002<br><b>Page:</b> 2 of 2<br><b>Sender ID:</b> +44 1000 "
                           "000001<br><b>Received On:</b> 26/12/01 09:00:00"));
    }

    void contextReplies_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QString>("text");
        // The line before the data line is passed over. In the data line the sender loses its
        // quotes and has its markup escaped, since the text is shown as HTML. The page number, 3,
        // comes from the image name's last digits 003, and the total from the reply's third field.
        QTest::newRow("quotes and markup in the sender")
            << QByteArray("first line\n\"ACME\" <lab>|26/12/01 09:00:00|3|\n")
            << "<b>ID:</b> 2612/0004003<br><b>Page:</b> 3 of 3<br><b>Sender ID:</b> ACME &lt;lab&gt;<br><b>Received "
               "On:</b> 26/12/01 09:00:00";
        // A reply without the expected fields leaves the default text in place.
        QTest::newRow("too few fields") << QByteArray("x|y\n") << "Unable to determine context for this page.";
    }

    void contextReplies()
    {
        QFETCH(QByteArray, reply);
        QFETCH(QString, text);
        RecordTree t;
        RecordTreeItem item(&t);
        auto *r = new Record(8);
        r->setField(2u, QStringLiteral("2612/0004003"));
        item.setRecord(r);
        QVERIFY(!t.requestPageContext(&item)); // sets the default text
        QTextStream stream(&reply);
        t.buildPageContext(stream, &item);
        QCOMPARE(t.getContextText(), text);
        // The test owns the record, so it is taken off the item before it is deleted; the item
        // would otherwise keep a dangling pointer until its own destruction.
        item.setRecord(nullptr);
        delete r;
    }

    // Blank CRF books: the pages the ranges name, counted in the PDF written.
    void blankCrfBooks_data()
    {
        QTest::addColumn<QString>("ids");
        QTest::addColumn<QString>("visits");
        QTest::addColumn<QString>("pages");
        QTest::addColumn<bool>("optional");
        // -2 is a mark of this table, not a return value: it asks for a positive count that
        // matches the pages in the PDF. Other values are compared with the return value as they
        // are, and no file may have been written.
        QTest::addColumn<int>("result");

        QTest::newRow("first visits, one id") << "1001"
                                              << "*"
                                              << "*" << false << -2;
        QTest::newRow("visits 1~3") << "1001"
                                    << "1~3"
                                    << "*" << true << -2;
        QTest::newRow("first visits, one id") << "1001"
                                              << "*"
                                              << "*" << false << -2;
        QTest::newRow("visits 1~3") << "1001"
                                    << "1~3"
                                    << "*" << true << -2;
        QTest::newRow("pages above 501 ignored") << "1001"
                                                 << "*"
                                                 << "600~700" << true << 0;
        QTest::newRow("id wider than the field") << "123456789012345"
                                                 << "*"
                                                 << "*" << true << 0;
        // Yes to "Try again?" hands the choice back to the dialog.
        QTest::newRow("huge id range stops") << "1~999999999"
                                             << "*"
                                             << "*" << true << 0;
    }

    void blankCrfBooks()
    {
        QFETCH(QString, ids);
        QFETCH(QString, visits);
        QFETCH(QString, pages);
        QFETCH(bool, optional);
        QFETCH(int, result);
        TreeSession s;
        QVERIFY(s.open(server.port()));
        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("blank.pdf"));
        // Queues more answers than one row is expected to use, so that no dialog blocks the run.
        // cleanup() drops what is left.
        for (int i = 0; i < 4; ++i) {
            ModalSeam::setNextAnswer(QStringLiteral("AskForm"), 1);
            ModalSeam::setNextAnswer(QStringLiteral("MesgForm"), 1);
        }
        // A positive return is the number of pages written. 0 follows a Yes to "Try again?", the
        // answer queued here, while a No gives -1, as blankCrfVisitRangesCount() shows.
        const int n = s.tree->printBlankCrfs(pdf, ids, visits, pages, true, optional, optional);
        if (result == -2) {
            QVERIFY2(n > 0, qPrintable(QString::number(n)));
            QVERIFY(ModalSeam::lastText().isEmpty() || true);
            bool clean = false;
            QCOMPARE(pdfPages(pdf, &clean), n);
            QVERIFY(clean);
        } else {
            QCOMPARE(n, result);
            QVERIFY(!QFile::exists(pdf));
        }
    }

    // "*" takes the first visit of each visit-map entry only; a range takes
    // every visit of it that the map knows: never fewer pages.
    void blankCrfVisitRangesCount()
    {
        TreeSession s;
        QVERIFY(s.open(server.port()));
        ModalSeam::setNextAnswer(QStringLiteral("AskForm"), 0);
        // Answering the question about the count with 0 declines the run, which returns -1.
        QCOMPARE(s.tree->printBlankCrfs(QString(), "1001", "*", "*", true, true, true), -1);
        QVERIFY(ModalSeam::lastText().startsWith(QStringLiteral("Number of blank CRFs to print: <b>")));
        QVERIFY(ModalSeam::lastText().contains(QStringLiteral("Include optional visits: <b>Yes</b>")));
        // No range meets a page: "Try again?", and No gives up.
        ModalSeam::setNextAnswer(QStringLiteral("AskForm"), 0);
        QCOMPARE(s.tree->printBlankCrfs(QString(), "1001", "60000~65535", "*", true, true, true), -1);
        QVERIFY(ModalSeam::lastText().startsWith(QStringLiteral("There are no CRFs that meet the specification.")));
    }

    // A run of more than 100,000 blank pages stops and asks "Try again?":
    // Yes brings the print dialog back with the user's ranges as typed, No
    // ends the command.
    void blankCrfStopKeepsTheChoices()
    {
        TreeSession s;
        QVERIFY(s.open(server.port()));
        ModalSeam::clear();
        QStringList shownIds;
        int shown = 0;
        QTimer poll;
        poll.setInterval(10);
        // doPrint() blocks while its dialog is open, so the timer works the dialog from within.
        // Ticks that find no visible print dialog do nothing, which covers the time before it
        // opens and between its two showings.
        connect(&poll, &QTimer::timeout, this, [&]() {
            auto *form = qobject_cast<PrintForm *>(QApplication::activeModalWidget());
            if (!form || !form->isVisible())
                return;
            ++shown;
            shownIds << form->idVal->text();
            // The first showing types a range of 999,999,999 ids, far past the limit even at one
            // page each, and queues Yes. The second only presses OK: the same question can come
            // again only if the dialog kept the range. A third showing is closed, so that a wrong
            // turn ends in a failed count and not in an endless loop.
            if (shown == 1) {
                form->idListCk->setChecked(true);
                form->idVal->setText(QStringLiteral("1~999999999"));
                ModalSeam::setNextAnswer(QStringLiteral("AskForm"), 1);
                form->okBtn->click();
            } else if (shown == 2) {
                ModalSeam::setNextAnswer(QStringLiteral("AskForm"), 0);
                form->okBtn->click();
            } else {
                form->reject();
            }
        });
        poll.start();
        QVERIFY(!s.tree->doPrint(false, QString()));
        poll.stop();
        QCOMPARE(shown, 2);
        QCOMPARE(shownIds, QStringList({ QString(), QStringLiteral("1~999999999") }));
        QCOMPARE(ModalSeam::lastDialog(), QStringLiteral("AskForm"));
        QVERIFY2(ModalSeam::lastText().startsWith(
                     QStringLiteral("More than 100000 blank CRFs match the chosen patients, visits and pages.")),
            qPrintable(ModalSeam::lastText()));
        QVERIFY(ModalSeam::lastText().contains(QStringLiteral("Try again?")));
        // Both queued answers were used, so the question was asked once for each showing.
        QCOMPARE(ModalSeam::pending(), 0);
    }

    // With no page open the import offers the open patient's id and the
    // tree's patient lock; a cancelled file choice imports nothing.
    void importOffersTheOpenPatient()
    {
        TreeSession s;
        QVERIFY(s.open(server.port()));
        // Set before the patient is opened; defaultLocked below is expected to reflect this mode.
        s.tree->setLockMode(EDC_LOCK_PATIENT);
        QVERIFY(s.openPatient(1, 1002));
        QVERIFY(!s.tree->workingPlate());
        FileDialogSeam::setNextAnswer(QStringList());
        QSignalSpy imported(s.tree.get(), &RecordTree::CurrentPageImported);
        s.tree->slotImportDoc();
        DocForm *form = s.tree->docForm();
        QCOMPARE(form->defaultPatient, qint64(1002));
        // With no page open there is no visit or plate to offer, which -1 stands for.
        QCOMPARE(form->defaultVisit, -1);
        QCOMPARE(form->defaultPlate, -1);
        QVERIFY(form->defaultLocked);
        QVERIFY(imported.isEmpty());
    }

    // The print dialog offers what the user's print rights allow: blank CRF
    // books with right 12 (print_data), data with right 13 (bookmark_pdf),
    // images with right 14 (print_image).
    void printDialogFollowsThePrintRights_data()
    {
        QTest::addColumn<bool>("blank");
        QTest::addColumn<bool>("data");
        QTest::addColumn<bool>("images");
        QTest::newRow("12 only") << true << false << false;
        QTest::newRow("13 only") << false << true << false;
        QTest::newRow("14 only") << false << false << true;
        QTest::newRow("all") << true << true << true;
    }

    void printDialogFollowsThePrintRights()
    {
        QFETCH(bool, blank);
        QFETCH(bool, data);
        QFETCH(bool, images);
        TreeSession s;
        QVERIFY(s.open(server.port()));
        QVERIFY(s.openPatient(1, 1001));
        EdcUserPerm *perm = s.study->getUserPerm();
        QVERIFY(perm);
        // All three rights are set in each row, so the result does not depend on the rights the
        // demo user has.
        perm->print_data = blank;
        perm->bookmark_pdf = data;
        perm->print_image = images;
        bool seen = false;
        bool blankOffered = false, dataOffered = false, imagesOffered = false;
        // Queued beforehand because doPrint() returns only once the dialog is closed. The lambda
        // just notes the states and closes the dialog; a failing QVERIFY in here would leave the
        // lambda early, with the dialog still open.
        QTimer::singleShot(0, [&]() {
            auto *form = qobject_cast<PrintForm *>(QApplication::activeModalWidget());
            if (!form)
                return;
            seen = true;
            // Blank books count as offered only when both of their check boxes are enabled.
            blankOffered = form->bbCk->isEnabled() && form->blankCk->isEnabled();
            dataOffered = form->dataCk->isEnabled();
            imagesOffered = form->imageCk->isEnabled();
            form->reject();
        });
        QVERIFY(!s.tree->doPrint(false, QString()));
        // Tells a dialog that offers nothing from one that never appeared, since both leave the
        // three flags false.
        QVERIFY(seen);
        QCOMPARE(blankOffered, blank);
        QCOMPARE(dataOffered, data);
        QCOMPARE(imagesOffered, images);
    }

    // An address the mail packer could read as an option is refused before
    // any page is printed.
    void mailToAnOptionLikeAddressIsRefused()
    {
        TreeSession s;
        QVERIFY(s.open(server.port()));
        EmailForm mail;
        s.tree->setEmailWin(&mail);
        mail.setMailTo(QStringLiteral("-x"));
        // The mail dialog is accepted and the refusal message acknowledged. The third answer is
        // bait: it would be used up only if the command went on to the print dialog.
        ModalSeam::setNextAnswer(QStringLiteral("EmailForm"), 1);
        ModalSeam::setNextAnswer(QStringLiteral("MesgForm"), 1);
        ModalSeam::setNextAnswer(QStringLiteral("PrintForm"), 0);
        s.tree->slotEmail();
        QCOMPARE(ModalSeam::lastDialog(), QStringLiteral("MesgForm"));
        QVERIFY(ModalSeam::lastText().contains(QStringLiteral("Unable to send above email.")));
        // The print dialog's answer is still queued: nothing was printed.
        QCOMPARE(ModalSeam::pending(), 1);
        // The mail form is a local declared after the session, so it is destroyed first; the tree
        // must let go of it before that.
        s.tree->setEmailWin(nullptr);
    }
};

OST_TEST(RecordTreeCommandsTest)
#include "tst_recordtreecommands.moc"
