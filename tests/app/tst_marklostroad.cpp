// Mark Assessment Lost and Unmark Assessment Lost of assessments whose pages
// were never opened, through the real main window against the stand-in
// server, with no loss and after each kind of loss of the patient's lock:
// the dialog writes each page from its own look-up of it, so every page it
// may change is changed at the first try and again at the next, a page
// another session stored meanwhile is left as that session stored it, and
// the summary says why of each page it left.

#include "AttachSteps.h"
#include "FreshStoreRoadTest.h"
#include "HangGuard.h"
#include "HeldByAnotherSession.h"
#include "MainWindowRoadTest.h"
#include "MainWindowSession.h"
#include "OstTest.h"
#include "VxServerProcess.h"

#include "dataview/DataForm.h"
#include "dataview/RecordTree.h"
#include "import/gui/ImpForm.h"
#include "net/DB.h"
#include "widgets/ModalSeam.h"

#include <QApplication>
#include <QTest>

#include <memory>

class MarkLostRoadTest : public FreshStoreRoadTest
{
    Q_OBJECT

    enum Loss {
        NoLoss = -1,
        RefusedAtResume = int(attachsteps::LockLoss::RefusedAtResume),
        TakenBackAtOnce = int(attachsteps::LockLoss::TakenBackAtOnce),
        TakenBackAfterAnotherHeldIt = int(attachsteps::LockLoss::TakenBackAfterAnotherHeldIt)
    };

    std::unique_ptr<HeldByAnotherSession> heldMeanwhile;

    // The patient's lock lost as the row asks; the lock paths lost or
    // taken back, empty where the road broke.
    QStringList lose(Loss how, DB *db)
    {
        return attachsteps::losePatientLock(server, db, attachsteps::LockLoss(how), heldMeanwhile);
    }

private slots:
    void cleanup()
    {
        heldMeanwhile.reset();
        FreshStoreRoadTest::cleanup();
    }

    void pagesNeverOpenedAreMarkedFromTheDialogsOwnLookUp_data()
    {
        QTest::addColumn<int>("loss");
        QTest::newRow("no loss") << int(NoLoss);
        QTest::newRow("refused at the resume") << int(RefusedAtResume);
        QTest::newRow("taken back at once") << int(TakenBackAtOnce);
        QTest::newRow("taken back after another session held it and stored a page") << int(TakenBackAfterAnotherHeldIt);
    }

    // Week 3 and the final visit require the vital signs page, which
    // patient 1001 has not; week 2's is lost. The Data page holds the patient's lock for
    // its open page, 1001/1/2.
    void pagesNeverOpenedAreMarkedFromTheDialogsOwnLookUp()
    {
        QFETCH(int, loss);
        const ost::HangGuard guard(240);
        auto w = makeMainWindow();
        DataForm *form = signedInDataView(*w, server.port(), QStringLiteral("monitor"), QStringLiteral("Monitor254!"));
        QVERIFY(form);
        DB *db = w->study->getDB();
        RecordTree *tree = form->recordTree();
        QVERIFY(openFromTree(form, 1, 1001, 1, 2));
        const QByteArray week3 = "id=1001&visit=3&plate=2";
        const QByteArray final = "id=1001&visit=99&plate=2";
        const QByteArray week2 = "id=1001&visit=2&plate=2";
        QVERIFY(server.storedPage(week3).isEmpty() && server.storedPage(final).isEmpty());
        QVERIFY2(server.storedPage(week2).startsWith("d|0|"), server.storedPage(week2).constData());

        QByteArray theirs;
        if (loss != NoLoss) {
            QCOMPARE(lose(Loss(loss), db), QStringList { DB::lockPath(1001).path() });
            if (heldMeanwhile) {
                // While the resume waits, the other session stores week 3.
                QVERIFY(
                    heldMeanwhile->letGo(week3, "d|2|1|0000/0000000|254|2|3|1001|19/11/2026|71.8|124|35|0|2|*|*|\r\n"));
                theirs = server.storedPage(week3);
                QVERIFY2(theirs.startsWith("d|2|"), theirs.constData());
            }
            ModalSeam::clear();
        }

        // The first try: week 3.
        QString summary = attachsteps::markLostFromTree(tree, 1001, 3);
        QVERIFY2(!summary.isEmpty(), "the Mark Assessment Lost dialog or its summary did not come");
        if (theirs.isEmpty()) {
            QVERIFY2(summary.contains(QStringLiteral("1 pages marked lost:\n\n2 : Vital signs")), qPrintable(summary));
            QVERIFY2(!summary.contains(QStringLiteral("not saved")), qPrintable(summary));
            const QByteArray marked = server.storedPage(week3);
            QVERIFY2(marked.startsWith("d|0|1|") && marked.contains("|1|"), marked.constData());
        } else {
            // Stored by the other session meanwhile: left as it stored it,
            // and the summary says by whom.
            QVERIFY2(summary.contains(QStringLiteral("0 pages marked lost:")), qPrintable(summary));
            QVERIFY2(summary.contains(QStringLiteral("1 pages not saved:\n\n2 : Vital signs\n")), qPrintable(summary));
            QVERIFY2(summary.contains(QStringLiteral("another session stored the page (by monitor on ")),
                qPrintable(summary));
            QCOMPARE(server.storedPage(week3), theirs);
        }

        // The next try: the final visit.
        summary = attachsteps::markLostFromTree(tree, 1001, 99);
        QVERIFY2(summary.contains(QStringLiteral("1 pages marked lost:\n\n2 : Vital signs")), qPrintable(summary));
        QVERIFY2(!summary.contains(QStringLiteral("not saved")), qPrintable(summary));
        QVERIFY2(server.storedPage(final).startsWith("d|0|1|"), server.storedPage(final).constData());

        // Week 2's lost page, never opened either, is taken back.
        summary = attachsteps::markLostFromTree(tree, 1001, 2, true);
        QVERIFY2(summary.contains(QStringLiteral("1 pages unmarked lost:\n\n2 : Vital signs")), qPrintable(summary));
        QVERIFY2(!summary.contains(QStringLiteral("not saved")), qPrintable(summary));
        QVERIFY2(!server.storedPage(week2).startsWith("d|0|"), server.storedPage(week2).constData());
    }

    // The Data page holds the patient's lock for its open page, 1001/1/2,
    // and its tree shows week 3's vital signs page holding nothing. The
    // List view's Import Data, mode New, stores that page. Mark Assessment
    // Lost of week 3 on the Data page leaves it as the import stored it, and
    // the summary says this session stored it, not another session; the
    // final visit is then marked as ever.
    void aPageThisSessionStoredElsewhereIsNamedAsItsOwn()
    {
        const ost::HangGuard guard(180, 10);
        auto w = makeMainWindow();
        DataForm *form = signedInDataView(*w, server.port(), QStringLiteral("monitor"), QStringLiteral("Monitor254!"));
        QVERIFY(form);
        RecordTree *tree = form->recordTree();
        QVERIFY(openFromTree(form, 1, 1001, 1, 2));
        const QByteArray week3 = "id=1001&visit=3&plate=2";
        const QByteArray final = "id=1001&visit=99&plate=2";
        QVERIFY(server.storedPage(week3).isEmpty() && server.storedPage(final).isEmpty());

        const QString log = home.filePath(QStringLiteral("import.log"));
        ImpForm *import = attachsteps::importUpToSave(*w, home.filePath(QStringLiteral("rows.dat")),
            "2|1|0000/0000000|254|2|3|1001|19/11/2026|71.8|124|35|0|2\n", log);
        QVERIFY2(import, "the import did not come to its save");
        ModalSeam::clear();
        ModalSeam::setNextAnswer(QStringLiteral("ImpSave"), QDialog::Accepted);
        ModalSeam::setNextAnswer(QStringLiteral("MesgForm"), 1);
        import->slotSaveDataBase();
        QVERIFY2(ModalSeam::lastText().contains(QLatin1String("Import completed")), qPrintable(ModalSeam::lastText()));
        import->close();
        const QByteArray imported = server.storedPage(week3);
        QVERIFY2(imported.startsWith("d|") && imported.contains("|071.8|124|35|"), imported.constData());

        QVERIFY(showView(*w, 2));
        ModalSeam::clear();
        QString summary = attachsteps::markLostFromTree(tree, 1001, 3);
        QVERIFY2(summary.contains(QStringLiteral("0 pages marked lost:")), qPrintable(summary));
        QVERIFY2(summary.contains(QStringLiteral("1 pages not saved:\n\n2 : Vital signs\n")), qPrintable(summary));
        QVERIFY2(summary.contains(QStringLiteral("this session stored the page (by monitor on ")), qPrintable(summary));
        QVERIFY2(!summary.contains(QStringLiteral("another session")), qPrintable(summary));
        QCOMPARE(server.storedPage(week3), imported);

        summary = attachsteps::markLostFromTree(tree, 1001, 99);
        QVERIFY2(summary.contains(QStringLiteral("1 pages marked lost:\n\n2 : Vital signs")), qPrintable(summary));
        QVERIFY2(!summary.contains(QStringLiteral("not saved")), qPrintable(summary));
        QVERIFY2(server.storedPage(final).startsWith("d|0|1|"), server.storedPage(final).constData());
    }
};
OST_TEST(MarkLostRoadTest)

#include "tst_marklostroad.moc"
