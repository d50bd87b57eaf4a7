// The Data page's dialogs that write the patient's pages while the page is
// open under the patient's lock, the lock lost every way the session can
// lose it, crossed with what another session (or the session's own data
// import) did meanwhile: Change Keys of the open page, a note saved in the
// review panel, and Mark Assessment Lost of a visit from the record tree.
// Each write follows a read of its page made after the loss, leaves a
// change standing byte for byte and says who made it, and stores where
// nothing changed. Through the real main window against the stand-in
// server.

#include "AttachSteps.h"
#include "FreshStoreRoadTest.h"
#include "HangGuard.h"
#include "LossRoads.h"
#include "MainWindowRoadTest.h"
#include "MainWindowSession.h"
#include "OstTest.h"
#include "WhenModal.h"

#include "app/menus/DataMenu.h"
#include "app/menus/EdcMenu.h"
#include "dataview/DataForm.h"
#include "dataview/KeyForm.h"
#include "dataview/RecordTree.h"
#include "model/Study.h"
#include "net/DB.h"
#include "qc/gui/ApproveForm.h"
#include "widgets/ModalSeam.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using lossroads::Change;
using lossroads::Loss;

// Page > Change Keys of the open page to patient 1005: its write is the
// key change of the open page, made under the new keys' lock.
class LostHoldKeyChangeTest : public FreshStoreRoadTest
{
    Q_OBJECT

private slots:
    void theKeyChangeReadsAnewAndMovesOnlyWhereNothingChanged_data() { lossroads::addRows(); }

    void theKeyChangeReadsAnewAndMovesOnlyWhereNothingChanged()
    {
        QFETCH(Loss, loss);
        QFETCH(Change, change);
        const ost::HangGuard guard(180, 10);
        const QByteArray newKeys = "id=1005&visit=1&plate=2";
        QVERIFY(server.storedPage(newKeys).isEmpty());
        lossroads::LostPage v;
        QVERIFY(v.lose(server, home.path(), lossroads::Page {}, loss, change));
        lossroads::LossRoad &road = *v.road;

        ModalSeam::clear();
        bool shown = false;
        whenModal<KeyForm>([&shown](KeyForm *dialog) {
            shown = true;
            dialog->newPid->setText(QStringLiteral("1005"));
            attachsteps::okKeyChange(dialog, int(SAVE_INCOMPLETE), 2);
        });
        v.menu->pageMenu()->row(EDC_DataPageFixKey)->trigger();
        QVERIFY2(shown, "the Change Keys dialog did not come");
        const QString said = ModalSeam::lastText();
        const QString why = road.check(said);
        QVERIFY2(why.isEmpty(), qPrintable(why));
        // The page is at its new keys only where it moved, with the values
        // it was found with.
        const QByteArray moved = server.storedPage(newKeys);
        if (road.changes()) {
            QVERIFY2(moved.isEmpty(), moved.constData());
        } else {
            QVERIFY2(moved.startsWith("d|2|") && moved.contains("|01005|05/11/2026|072.5|"), moved.constData());
            QVERIFY2(server.storedPage(lossroads::Page {}.keys()).isEmpty(), qPrintable(said));
        }
        const QString lock = road.lockAfter();
        QVERIFY2(lock.isEmpty(), qPrintable(lock));
        // The new keys' lock is the session's only where the page moved
        // there and opened under it; where the page stayed, its unlock goes
        // behind the error shown.
        lossroads::Page target;
        target.patient = 1005;
        const lossroads::LossRoad atTarget(server, *v.w, home.path(), target);
        QString newLock;
        QTRY_VERIFY2_WITH_TIMEOUT((newLock = atTarget.lockAfter()).isEmpty(), qPrintable(newLock), OST_WAIT_MS);
    }
};

// A note typed in the review panel on the page's weight query and saved:
// its write is the page's query line.
class LostHoldReviewNoteTest : public FreshStoreRoadTest
{
    Q_OBJECT

private slots:
    void theNoteReadsAnewAndStoresOnlyWhereNothingChanged_data() { lossroads::addRows(); }

    void theNoteReadsAnewAndStoresOnlyWhereNothingChanged()
    {
        QFETCH(Loss, loss);
        QFETCH(Change, change);
        const ost::HangGuard guard(180, 10);
        lossroads::LostPage v;
        QVERIFY(v.lose(server, home.path(), lossroads::Page {}, loss, change));
        lossroads::LossRoad &road = *v.road;

        ModalSeam::clear();
        // The weight, whose query's note is "Scale was recalibrated".
        ApproveForm *panel = attachsteps::typeNote(v.form, v.menu, 8, QStringLiteral(", log checked"));
        QVERIFY2(panel, "the review panel did not take the note");
        ModalSeam::setNextAnswer(QStringLiteral("MesgForm"), 1);
        panel->saveBtn->click();
        const QString said = ModalSeam::lastText();
        panel->close();
        const QString why = road.check(said);
        QVERIFY2(why.isEmpty(), qPrintable(why));
        if (!road.changes())
            QVERIFY2(server.storedPage(lossroads::Page {}.keys()).contains("|Scale was recalibrated, log checked|"),
                qPrintable(said));
        const QString lock = road.lockAfter();
        QVERIFY2(lock.isEmpty(), qPrintable(lock));
    }
};

// Mark Assessment Lost of week 3 from the record tree: its write is of the
// visit's vital signs page, which holds nothing yet, from the dialog's own
// look-up of it. Another session's change is a store of that page: with
// data, or with data and a query of its own.
class LostHoldMarkLostTest : public FreshStoreRoadTest
{
    Q_OBJECT

private slots:
    void markLostReadsAnewAndMarksOnlyWhereNothingWasStored_data()
    {
        // A page that holds nothing has no stamps to change alone, and the
        // data import's Replace replaces only a page that is stored.
        lossroads::addRows(
            [](Loss, Change change) { return change != Change::StampsOnly && change != Change::OwnImport; });
    }

    void markLostReadsAnewAndMarksOnlyWhereNothingWasStored()
    {
        QFETCH(Loss, loss);
        QFETCH(Change, change);
        const ost::HangGuard guard(180, 10);
        lossroads::Page week3;
        week3.visit = 3;
        week3.newPage = "d|2|1|0000/0000000|254|2|3|1001|19/11/2026|71.8|124|35|0|2|*|*|\r\n";
        QVERIFY(server.storedPage(week3.keys()).isEmpty());
        lossroads::LostPage v;
        QVERIFY(v.lose(server, home.path(), week3, loss, change));
        lossroads::LossRoad &road = *v.road;
        road.theirWords = QStringLiteral("another session stored the page");

        ModalSeam::clear();
        ModalSeam::setNextAnswer(QStringLiteral("MesgForm"), 1);
        const QString said = attachsteps::markLostFromTree(v.form->recordTree(), 1001, 3);
        QVERIFY2(!said.isEmpty(), "the Mark Assessment Lost dialog or its summary did not come");
        const QString why = road.check(said);
        QVERIFY2(why.isEmpty(), qPrintable(why));
        if (road.changes()) {
            QVERIFY2(said.contains(QStringLiteral("0 pages marked lost:")), qPrintable(said));
        } else {
            QVERIFY2(said.contains(QStringLiteral("1 pages marked lost:")), qPrintable(said));
            QVERIFY2(server.storedPage(week3.keys()).startsWith("d|0|1|"), server.storedPage(week3.keys()).constData());
        }
        // The dialog's own lock of the visit, where it took one, goes as
        // its save ends, behind the summary.
        QString lock;
        QTRY_VERIFY2_WITH_TIMEOUT((lock = road.lockAfter()).isEmpty(), qPrintable(lock), OST_WAIT_MS);
    }
};

OST_TEST(LostHoldKeyChangeTest)
OST_TEST(LostHoldReviewNoteTest)
OST_TEST(LostHoldMarkLostTest)

#include "tst_lostholddialogs.moc"
