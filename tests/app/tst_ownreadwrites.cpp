// The writers that read their own page under their own hold, through the
// real main window against the stand-in server, after each kind of loss of
// the patient's lock the Data page holds: Batch Validate, Batch Sign, a
// page-exit check that writes one page twice, the data import and the CRF
// import each store at the first try and again at the next, what another
// session stored meanwhile stands, and what each window says is what the
// server then holds.

#include "AttachSteps.h"
#include "FreshStoreRoadTest.h"
#include "HangGuard.h"
#include "HeldByAnotherSession.h"
#include "MainWindowRoadTest.h"
#include "MainWindowSession.h"
#include "OstTest.h"
#include "RunSteps.h"
#include "SignedDemo.h"
#include "TestSupport.h"
#include "VxServerProcess.h"
#include "WhenModal.h"

#include "app/menus/DataMenu.h"
#include "app/menus/EdcMenu.h"
#include "batch/gui/BatchSign.h"
#include "dataview/DataForm.h"
#include "editcheck/EcQueries.h"
#include "editcheck/gui/EcLog.h"
#include "entry/gui/FieldWidget.h"
#include "entry/gui/VXlineWidget.h"
#include "import/gui/ImpFile.h"
#include "import/gui/ImpForm.h"
#include "import/gui/ImpSave.h"
#include "model/Study.h"
#include "net/DB.h"
#include "net/EdcRequest.h"
#include "tasks/gui/BatchForm.h"
#include "widgets/ModalSeam.h"

#include <QApplication>
#include <QRegularExpression>
#include <QTest>

#include <memory>

class OwnReadWriteRows : public FreshStoreRoadTest
{
    Q_OBJECT

protected:
    enum Writer { BatchValidate, BatchSignRun, PageExitCheck, DataImport, CrfImport };
    enum Loss {
        RefusedAtResume = int(attachsteps::LockLoss::RefusedAtResume),
        TakenBackAtOnce = int(attachsteps::LockLoss::TakenBackAtOnce),
        TakenBackAfterAnotherHeldIt = int(attachsteps::LockLoss::TakenBackAfterAnotherHeldIt)
    };

    void addRows(std::initializer_list<std::pair<const char *, Writer>> writers)
    {
        QTest::addColumn<int>("writer");
        QTest::addColumn<int>("loss");
        for (const auto &[name, writer] : writers) {
            QTest::addRow("%s, refused at the resume", name) << int(writer) << int(RefusedAtResume);
            QTest::addRow("%s, taken back at once", name) << int(writer) << int(TakenBackAtOnce);
            QTest::addRow("%s, taken back after another session held it and stored", name)
                << int(writer) << int(TakenBackAfterAnotherHeldIt);
        }
    }

    // The page-exit check's statements that ask for visit 3's vital signs
    // and take the query back, writing that one page twice.
    static constexpr const char *missingPageQuery
        = "x = vxaddmpqc(1001, 3, 2, \"Please send the vital signs of visit 3\", 1, 1, \"\");\n    "
          "x = vxdelmpqc(1001, 3, 2);";

private:
    std::unique_ptr<HeldByAnotherSession> heldMeanwhile;

    // The patient's lock lost as the row asks; the lock paths lost or
    // taken back, empty where the road broke.
    QStringList lose(Loss how, DB *db)
    {
        return attachsteps::losePatientLock(server, db, attachsteps::LockLoss(how), heldMeanwhile);
    }

    // How often the log sends the command for the page.
    static int sent(const QByteArray &log, const QByteArray &command, const QByteArray &keys)
    {
        return int(log.count(QByteArray("cmd=" + command + '&' + keys)));
    }

    // 1001/1/2 opened from the tree, the weight typed and the page saved
    // incomplete, the server refusing the page-exit check's write of visit 3
    // where asked, the request log cleared before the save: true once the
    // page is stored with the weight.
    bool savedWeight(DataForm *form, const QByteArray &weight, bool refuseVisit3)
    {
        if (!openFromTree(form, 1, 1001, 1, 2)
            || !typeAndLeave(form, QStringLiteral("Weight"), QString::fromLatin1(weight)))
            return false;
        if (refuseVisit3
            && !server.faultStatusWhere(QStringLiteral("putrecord"), QStringLiteral("visit"), QStringLiteral("3"), 500,
                QStringLiteral("The store is busy")))
            return false;
        if (!server.clearLog())
            return false;
        ModalSeam::setNextAnswer(QStringLiteral("AskForm"), 0);
        ModalSeam::setNextAnswer(QStringLiteral("MesgForm"), 1);
        form->slotSaveIncomplete();
        if (!server.clearFaults())
            return false;
        const QByteArray own = server.storedPage("id=1001&visit=1&plate=2");
        return own.startsWith("d|2|") && own.contains(QByteArray("|0" + weight + ".0|"));
    }

protected:
    void storedAtEachTry()
    {
        QFETCH(int, writer);
        QFETCH(int, loss);
        const ost::HangGuard guard(240, 10);
        if (writer == BatchSignRun) {
            QString why;
            QVERIFY2(startSignedDemo(server, &why), qPrintable(why));
        }
        if (writer == PageExitCheck)
            QVERIFY(attachsteps::vitalsExitCheckDoes(server.dataDir(), missingPageQuery));
        attachsteps::DataView v;
        QVERIFY(v.open(server.port()));

        // The page the Data page holds open, and the one another session
        // changes while it holds the patient.
        const unsigned openVisit = writer == BatchSignRun ? 3 : 1;
        const QByteArray open = "id=1001&visit=" + QByteArray::number(openVisit) + "&plate=2";
        QByteArray theirsAt = open;
        if (writer == PageExitCheck || writer == DataImport)
            theirsAt = "id=1001&visit=1&plate=3";
        if (writer == BatchSignRun) {
            // A final page to sign at level 1.
            QVERIFY(putVitals(v.w->study, vitals(1001, 3, 1, 1)));
            QVERIFY(putVitals(v.w->study, vitals(1001, 99, 2, 1)));
        }
        if (writer == BatchValidate)
            attachsteps::chooseModeLevel(v.menu, EDC_WORK_EDIT, 1);
        QVERIFY(openFromTree(v.form, 1, 1001, int(openVisit), 2));
        if (writer == PageExitCheck) {
            QVERIFY(typeAndLeave(v.form, QStringLiteral("Weight"), QStringLiteral("81")));
        }

        QCOMPARE(lose(Loss(loss), v.db), QStringList { DB::lockPath(1001).path() });
        QByteArray theirs;
        if (heldMeanwhile) {
            const QByteArray before = server.storedPage(theirsAt);
            const QByteArray body = theirsAt.endsWith("plate=3")
                ? attachsteps::changedLine(before, "Headache", "Migraine")
                : attachsteps::changedLine(before, writer == BatchSignRun ? "120" : "128", "131");
            QVERIFY2(!body.isEmpty(), before.constData());
            QVERIFY(heldMeanwhile->letGo(theirsAt, body));
            theirs = server.storedPage(theirsAt);
            QVERIFY2(theirs.contains("|131|") || theirs.contains("|Migraine|"), theirs.constData());
        }
        ModalSeam::clear();
        QVERIFY(server.clearLog());

        for (int attempt = 1; attempt <= 2; ++attempt) {
            const QString at = QStringLiteral("try %1").arg(attempt);
            switch (Writer(writer)) {
            case BatchValidate: {
                // The open visit's pages go to level 2, then to 3.
                const int level = attempt + 1;
                const QString said = runsteps::validated(*v.w, level);
                QVERIFY2(!said.isEmpty(), qPrintable(at + QStringLiteral(": no result")));
                const QList<QByteArray> pages { "id=1001&visit=1&plate=2", "id=1001&visit=1&plate=3" };
                int atLevel = 0;
                for (const QByteArray &page : pages)
                    atLevel += runsteps::levelOf(server.storedPage(page)) == level ? 1 : 0;
                QVERIFY2(
                    said.contains(
                        QStringLiteral("<b>%1</b> records changed to level <b>%2</b>").arg(pages.size()).arg(level))
                        && said.contains(QStringLiteral("All requested records were changed.")),
                    qPrintable(at + QStringLiteral(": ") + said));
                QCOMPARE(atLevel, int(pages.size()));
                break;
            }
            case BatchSignRun: {
                // The second try signs the page of the final visit, which
                // the user saves final after the first.
                const unsigned visit = attempt == 1 ? 3 : 99;
                if (attempt == 2) {
                    QVERIFY(openFromTree(v.form, 1, 1001, int(visit), 2));
                    ModalSeam::setNextAnswer(QStringLiteral("AskForm"), 0);
                    attachsteps::answerPassword();
                    v.form->slotSaveFinal();
                    QVERIFY2(server.storedPage("id=1001&visit=99&plate=2").startsWith("d|1|1|"),
                        server.storedPage("id=1001&visit=99&plate=2").constData());
                }
                const QString said = runsteps::signedReport(*v.w, 7);
                QVERIFY2(!said.isEmpty(), qPrintable(at + QStringLiteral(": no report")));
                QVERIFY2(said.contains(QStringLiteral("Total %1 records to sign in record set.").arg(attempt))
                        && said.contains(QLatin1String("\n 1 records successfully signed.\n")),
                    qPrintable(at + QStringLiteral(": ") + said));
                const QByteArray page = server.storedPage("id=1001&visit=" + QByteArray::number(visit) + "&plate=2");
                QVERIFY2(page.startsWith("d|1|7|") && page.contains("Mona Monitor"), page.constData());
                QVERIFY2(said.contains(QRegularExpression(QStringLiteral("\\b1001 +\\|%1 +\\|2 +\\|").arg(visit))),
                    qPrintable(at + QStringLiteral(": ") + said));
                QVERIFY2(!said.contains(QLatin1String("not saved")) && !said.contains(QLatin1String("failed")),
                    qPrintable(at + QStringLiteral(": ") + said));
                break;
            }
            case PageExitCheck: {
                // The page is saved with the weight typed; its check asks
                // for the missing page of visit 3, then takes the query
                // back: both writes of that page are sent.
                if (attempt == 2) {
                    // The save went on to the visit's next page.
                    QVERIFY(openFromTree(v.form, 1, 1001, 1, 2));
                    QVERIFY(typeAndLeave(v.form, QStringLiteral("Weight"), QStringLiteral("82")));
                }
                ModalSeam::setNextAnswer(QStringLiteral("AskForm"), 0);
                ModalSeam::setNextAnswer(QStringLiteral("MesgForm"), 1);
                v.form->slotSaveIncomplete();
                const QByteArray own = server.storedPage(open);
                QVERIFY2(own.startsWith("d|2|") && own.contains(attempt == 1 ? "|081.0|" : "|082.0|"),
                    qPrintable(at + QStringLiteral(": ") + QString::fromLatin1(own)));
                const QByteArray log = server.requestLog();
                QVERIFY2(sent(log, "putrecord", "id=1001&visit=3&plate=2") == 2,
                    qPrintable(at + QStringLiteral(": ") + QString::fromUtf8(log)));
                const QByteArray missing = server.storedPage("id=1001&visit=3&plate=2");
                QVERIFY2(missing.isEmpty(),
                    qPrintable(
                        at + QStringLiteral(": the missing-page query stays open: ") + QString::fromLatin1(missing)));
                break;
            }
            case DataImport: {
                // A new page of visit 4, then the same page replaced.
                const QByteArray systolic = attempt == 1 ? "124" : "125";
                const QString log = runsteps::importedLog(*v.w, home.path(),
                    "1|1|0000/0000000|254|2|4|1001||70.5|" + systolic + "|||\n",
                    attempt == 2 ? runsteps::ImportMode::Replace : runsteps::ImportMode::New);
                QVERIFY2(!log.isEmpty(), qPrintable(at + QStringLiteral(": the import did not complete")));
                QVERIFY2(log.contains(QRegularExpression(QStringLiteral("\\b1 valid records\\s+1 imported\\b"))),
                    qPrintable(at + QStringLiteral(": ") + log));
                const QByteArray page = server.storedPage("id=1001&visit=4&plate=2");
                QVERIFY2(page.startsWith("d|1|") && page.contains(QByteArray("|070.5|" + systolic + '|')),
                    qPrintable(at + QStringLiteral(": ") + QString::fromLatin1(page)));
                QVERIFY(showView(*v.w, 2));
                break;
            }
            case CrfImport: {
                // Each try attaches a scan onto the open page: a new image
                // of it is stored, its values as the server held them.
                const QByteArray before = server.storedPage(open);
                const QString pdf = home.filePath(QStringLiteral("scan%1.pdf").arg(attempt));
                QVERIFY(attachsteps::writePdf(pdf));
                QString log;
                QVERIFY2(attachsteps::importOntoOpenPage(v.menu, pdf, &log), "the import did not offer the document");
                const QByteArray page = server.storedPage(open);
                QVERIFY2(runsteps::imagesOf(page).size() == runsteps::imagesOf(before).size() + (attempt == 1 ? 0 : 1)
                        && runsteps::imagesOf(page) != runsteps::imagesOf(before),
                    qPrintable(at + QStringLiteral(": ") + QString::fromLatin1(page) + QStringLiteral("\n") + log));
                QVERIFY2(log.contains(QRegularExpression(QStringLiteral("\\b1  pages imported"))), qPrintable(log));
                QVERIFY2(page.left(page.indexOf('\n')).split('|').mid(8, 5)
                        == before.left(before.indexOf('\n')).split('|').mid(8, 5),
                    page.constData());
                break;
            }
            }
            QVERIFY(server.clearLog());
        }
        // What the other session stored stands, where the writer did not
        // write that page; where it did, its change is kept.
        if (!theirs.isEmpty()) {
            const QByteArray now = server.storedPage(theirsAt);
            if (theirsAt.endsWith("plate=3"))
                QCOMPARE(now, theirs);
            else
                QVERIFY2(now.contains("|131|"), now.constData());
        }
    }

    // After the resume refused the patient's lock, the server refuses the
    // save of one page of the batch: the window the user works in names
    // that page and the server's words, and the batch's other page, and the
    // next try, are stored.
    void aRefusedSaveSaysWhy()
    {
        QFETCH(int, writer);
        const ost::HangGuard guard(240, 10);
        const bool sign = writer == BatchSignRun;
        if (sign) {
            QString why;
            QVERIFY2(startSignedDemo(server, &why), qPrintable(why));
        }
        attachsteps::DataView v;
        QVERIFY(v.open(server.port()));
        const unsigned visit = sign ? 3 : 1;
        if (sign) {
            QVERIFY(putVitals(v.w->study, vitals(1001, visit, 1, 1)));
        } else {
            attachsteps::chooseModeLevel(v.menu, EDC_WORK_EDIT, 1);
        }
        QVERIFY(openFromTree(v.form, 1, 1001, int(visit), 2));
        QCOMPARE(lose(RefusedAtResume, v.db), QStringList { DB::lockPath(1001).path() });

        // Batch Validate's refused page is the adverse events, Batch Sign's
        // the one page it signs.
        const QByteArray refused = sign ? "id=1001&visit=3&plate=2" : "id=1001&visit=1&plate=3";
        const QByteArray before = server.storedPage(refused);
        QVERIFY(server.faultStatusWhere(QStringLiteral("putrecord"), QStringLiteral("plate"),
            sign ? QStringLiteral("2") : QStringLiteral("3"), 500, QStringLiteral("The store is busy")));
        const QString said = sign ? runsteps::signedReport(*v.w, 7) : runsteps::validated(*v.w, 2);
        QVERIFY(server.clearFaults());
        QVERIFY2(!said.isEmpty(), "no result came");
        QCOMPARE(server.storedPage(refused), before);
        if (sign) {
            QVERIFY2(said.contains(QLatin1String("\n 0 records successfully signed.\n"))
                    && said.contains(QLatin1String(" 1 records not signed because the save failed:\n   [1001, 3, 2]: "
                                                   "The store is busy\n")),
                qPrintable(said));
        } else {
            QVERIFY2(said.contains(QLatin1String("<b>1</b> records changed to level <b>2</b>"))
                    && said.contains(QLatin1String("<b>1</b> could not be saved<br>"))
                    && said.contains(QLatin1String("[1001, 1, 3]: The store is busy<br>")),
                qPrintable(said));
            QCOMPARE(runsteps::levelOf(server.storedPage("id=1001&visit=1&plate=2")), 2);
        }

        // The next try is stored.
        const QString again = sign ? runsteps::signedReport(*v.w, 7) : runsteps::validated(*v.w, 2);
        if (sign) {
            QVERIFY2(again.contains(QLatin1String("\n 1 records successfully signed.\n")), qPrintable(again));
            const QByteArray page = server.storedPage(refused);
            QVERIFY2(page.startsWith("d|1|7|") && page.contains("Mona Monitor"), page.constData());
        } else {
            QVERIFY2(again.contains(QLatin1String("<b>1</b> records changed to level <b>2</b>"))
                    && again.contains(QLatin1String("<b>1</b> already at this level")),
                qPrintable(again));
            QCOMPARE(runsteps::levelOf(server.storedPage(refused)), 2);
        }
    }

    // After the resume refused the patient's lock, the server refuses the
    // page-exit check's missing-page query: the message log names the page
    // and the server's words, the page's own save is stored, and at the
    // next save the check asks for the page and takes the query back.
    void aRefusedMissingPageQuerySaysWhy()
    {
        const ost::HangGuard guard(240, 10);
        QVERIFY(attachsteps::vitalsExitCheckDoes(server.dataDir(), missingPageQuery));
        attachsteps::DataView v;
        QVERIFY(v.open(server.port()));
        QVERIFY(openFromTree(v.form, 1, 1001, 1, 2));
        QCOMPARE(lose(RefusedAtResume, v.db), QStringList { DB::lockPath(1001).path() });
        const QByteArray missing = "id=1001&visit=3&plate=2";
        for (const QByteArray &weight : { QByteArray("81"), QByteArray("82") }) {
            const bool refused = weight == "81";
            QVERIFY(savedWeight(v.form, weight, refused));
            QVERIFY2(server.storedPage(missing).isEmpty(), server.storedPage(missing).constData());
            const QByteArray log = server.requestLog();
            QCOMPARE(sent(log, "putrecord", missing), refused ? 1 : 2);
            const QString told = attachsteps::checkMessages();
            // Told once, at the refused save, and kept.
            QVERIFY2(told.contains(QLatin1String("vxaddmpqc: record [1001,3,2] was not saved: The store is busy"))
                    && told.count(QLatin1String("was not saved")) == 1,
                qPrintable(told));
        }
    }

    // Visit 3's vital signs carry a missing-page query, which the page-exit
    // check of 1001/1/2 takes back (its last read of the check). The first
    // save, under the Data page's hold of 1001, reads the query and is
    // refused by the server; the Data page lets 1001 go for 1002, another
    // session changes the query's note, and 1001 is opened again (a new
    // hold): the next save's check reads the query anew and its write,
    // made from that read, names it and is stored, though the first read
    // is older than the hold.
    void aMissingPageQueryIsWrittenFromItsFreshRead()
    {
        const ost::HangGuard guard(180, 10);
        QVERIFY(attachsteps::vitalsExitCheckDoes(server.dataDir(), "x = vxdelmpqc(1001, 3, 2);\n    return;"));
        attachsteps::DataView v;
        QVERIFY(v.open(server.port()));
        const QByteArray missing = "id=1001&visit=3&plate=2";
        const auto query = [&](const QString &note) {
            return EcQueries::newMissingPageBody(
                v.w->study, 1001, 3, 2, 1, 1, 1, QStringLiteral("Please send it"), note, 1);
        };
        QVERIFY(attachsteps::storedByAnotherSession(server, "1001", missing, query(QStringLiteral("first"))));
        for (const QByteArray &weight : { QByteArray("81"), QByteArray("82") }) {
            const bool refused = weight == "81";
            const QString earlier = attachsteps::checkMessages();
            QVERIFY(savedWeight(v.form, weight, refused));
            QCOMPARE(sent(server.requestLog(), "putrecord", missing), 1);
            const QString told = attachsteps::checkMessages().mid(earlier.size());
            const QByteArray stored = server.storedPage(missing);
            if (refused) {
                QVERIFY2(told.contains(QLatin1String("vxdelmpqc: record [1001,3,2] was not saved: The store is busy")),
                    qPrintable(told));
                QVERIFY2(stored.startsWith("q|1|"), stored.constData());
                // The Data page lets 1001 go; another session changes the
                // query meanwhile.
                QVERIFY(openFromTree(v.form, 1, 1002, 0, 1));
                QVERIFY(attachsteps::storedByAnotherSession(server, "1001", missing, query(QStringLiteral("second"))));
                QVERIFY2(server.storedPage(missing).contains("|second|"), server.storedPage(missing).constData());
                continue;
            }
            QVERIFY2(!told.contains(QLatin1String("was not saved")), qPrintable(told));
            // Taken back: the page holds nothing now.
            QVERIFY2(stored.isEmpty(), stored.constData());
        }
    }

private slots:
    void cleanup()
    {
        heldMeanwhile.reset();
        FileDialogSeam::clearAnswers();
        FreshStoreRoadTest::cleanup();
    }
};

// Batch Validate, Batch Sign and the page-exit check.
class OwnReadBatchesTest : public OwnReadWriteRows
{
    Q_OBJECT

private slots:
    void storedAtEachTry_data()
    {
        addRows({ { "batch validate", BatchValidate }, { "batch sign", BatchSignRun },
            { "page-exit check writing one page twice", PageExitCheck } });
    }
    void storedAtEachTry() { OwnReadWriteRows::storedAtEachTry(); }

    void aRefusedSaveSaysWhy_data()
    {
        QTest::addColumn<int>("writer");
        QTest::newRow("batch validate") << int(BatchValidate);
        QTest::newRow("batch sign") << int(BatchSignRun);
    }
    void aRefusedSaveSaysWhy() { OwnReadWriteRows::aRefusedSaveSaysWhy(); }
    void aRefusedMissingPageQuerySaysWhy() { OwnReadWriteRows::aRefusedMissingPageQuerySaysWhy(); }
    void aMissingPageQueryIsWrittenFromItsFreshRead()
    {
        OwnReadWriteRows::aMissingPageQueryIsWrittenFromItsFreshRead();
    }
};
OST_TEST(OwnReadBatchesTest)

// The data import and the CRF import.
class OwnReadImportsTest : public OwnReadWriteRows
{
    Q_OBJECT

private slots:
    void storedAtEachTry_data() { addRows({ { "data import", DataImport }, { "CRF import", CrfImport } }); }
    void storedAtEachTry() { OwnReadWriteRows::storedAtEachTry(); }
};
OST_TEST(OwnReadImportsTest)

#include "tst_ownreadwrites.moc"
