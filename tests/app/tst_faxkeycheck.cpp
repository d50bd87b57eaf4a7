// The Faxes page checks a page's keys one check at a time, and its list
// opens no other page while the keys' lock is awaited. The lock's reply is
// slow (the stand-in stalls it); a click meanwhile, into a field of the
// page or on another row of the list, asks nothing of its own: one lock is
// asked, under it the page at the keys is read and offered once, and what
// the user then types is what the save stores. Through the real main window
// against the stand-in server, its request log and the store read back.

#include "FaxSteps.h"
#include "FreshStoreRoadTest.h"
#include "HangGuard.h"
#include "MainWindowSession.h"
#include "OstTest.h"
#include "SessionLockCheck.h"
#include "VxServerProcess.h"
#include "WhenModal.h"

#include "dataview/canvas/DataWidget.h"
#include "entry/EDC.h"
#include "entry/gui/FieldWidget.h"
#include "fax/FaxForm.h"
#include "fax/FaxTree.h"
#include "fax/FaxTreeItem.h"
#include "fax/FaxView.h"
#include "model/Field.h"
#include "model/Study.h"
#include "net/DB.h"
#include "widgets/ModalSeam.h"

#include <QTest>
#include <QTimer>

#include <functional>

namespace {

// The user's act, once: from the client's wait for the request, once the
// stand-in has it in its log (its reply stalled).
class WhileAwaited
{
public:
    WhileAwaited(ost::VxServerProcess &server, const QByteArray &request, const std::function<void()> &act)
    {
        poll.setInterval(10);
        QObject::connect(&poll, &QTimer::timeout, &poll, [this, &server, request, act] {
            if (acted || !server.requestLog().contains(request))
                return;
            acted = true;
            act();
        });
        poll.start();
    }
    // True where it acted; it acts no more.
    bool stop()
    {
        poll.stop();
        return acted;
    }

private:
    QTimer poll;
    bool acted = false;
};

} // namespace

class FaxKeyCheckTest : public FreshStoreRoadTest
{
    Q_OBJECT

private slots:
    // Select > Raw Data Entry of a stored page (1001/1/2): the user tabs on
    // from its keys and clicks into the weight while their lock is awaited.
    void aClickWhileTheLockIsAwaitedChecksTheKeysOnce()
    {
        const ost::HangGuard guard(120, 10);
        auto w = makeMainWindow();
        QVERIFY(signedInDataView(*w, server.port(), QStringLiteral("monitor"), QStringLiteral("Monitor254!")));
        DB *db = w->study->getDB();
        const QByteArray keys = "id=1001&visit=1&plate=2";
        const QByteArray lockAsk = QByteArray("cmd=lock&") + keys;
        const QString lockPath = DB::lockPath(1001, 1, 2).path();
        QVERIFY(server.storedPage(keys).contains("|72.5|128|"));
        QString why;
        FaxForm *faxes
            = faxsteps::openRawEntry(*w, QStringLiteral("1001"), QStringLiteral("1"), QStringLiteral("2"), why);
        QVERIFY2(faxes, qPrintable(why));
        FieldWidget *weight = fieldOf(faxes->faxView->getDataWidget(), QStringLiteral("Weight"));
        QVERIFY(weight && weight->line_widget);

        // The page's lock is answered late; once it is asked, the user
        // clicks into the weight. The user types the weight once the page
        // shows the stored record, loaded when the Duplicate Record question
        // was answered: then, or once the keys are checked.
        QVERIFY(server.faultStall(QStringLiteral("lock"), 1500));
        QVERIFY(server.clearLog());
        int offered = 0;
        bool typed = false;
        const auto typeWeight = [&] {
            typed = faxsteps::typeOnFax(faxes, QStringLiteral("Weight"), QStringLiteral("081.0"));
            if (typed)
                QTest::keyClick(EDC::currentField()->line_widget, Qt::Key_Tab);
        };
        // The user loads the stored page each time it is offered.
        ModalSeam::setOnShown([&offered](const QString &dialog) {
            if (dialog == QLatin1String("AskForm")
                && ModalSeam::lastTitle().contains(QLatin1String("Duplicate Record")))
                ++offered;
        });
        ModalSeam::setNextAnswer(QStringLiteral("AskForm"), 1);
        ModalSeam::setNextAnswer(QStringLiteral("AskForm"), 1);
        const UnansweredDialogs unanswered;
        WhileAwaited click(server, lockAsk, [&] {
            QTest::mouseClick(weight->line_widget, Qt::LeftButton);
            if (offered > 0)
                typeWeight();
        });
        const bool locked = faxsteps::tabPastKeys(faxes, 1001, 1, 2);
        const bool clicked = click.stop();
        QVERIFY(server.clearFaults());
        // The spare answer goes: a question asked from here on is unexpected.
        const int offeredAtCheck = offered;
        ModalSeam::clear();
        QVERIFY(QTest::qWaitFor([db] { return db->pending.isEmpty(); }, OST_WAIT_MS));
        const QByteArray wire = server.requestLog();
        QVERIFY2(clicked && locked, wire.constData());
        QCOMPARE(wire.count(lockAsk), 1);
        QCOMPARE(offeredAtCheck, 1);
        QVERIFY2(unanswered.none(), qPrintable(unanswered.text()));
        QCOMPARE(db->lockHandles(lockPath), 1);
        // Nor does the page say its keys are another user's.
        QVERIFY2(!faxes->statusMesg->text().contains(QLatin1String("locked")), qPrintable(faxes->statusMesg->text()));
        quint16 port = 0;
        QString faults = ost::sessionLockFaults(server, db, QStringLiteral("the session"), port);
        QVERIFY2(faults.isEmpty(), qPrintable(faults));

        // The weight typed, the page is saved: the store holds it.
        if (!typed)
            typeWeight();
        QVERIFY(typed);
        faxes->slotSaveIncomplete();
        QVERIFY2(unanswered.none(), qPrintable(unanswered.text()));
        const QByteArray stored = server.storedPage(keys);
        QVERIFY2(stored.contains("|081.0|128|"), qPrintable(QByteArray(stored + '\n' + server.requestLog())));
        QCOMPARE(db->handledLocks(), QStringList { lockPath });
        faults = ost::sessionLockFaults(server, db, QStringLiteral("the session"), port);
        QVERIFY2(faults.isEmpty(), qPrintable(faults));
    }

    // A new page of the queue: the user types its keys (2001/2/2), the
    // key check asks their lock, and the user clicks the list's other row
    // while it is awaited.
    void aRowClickedWhileTheKeysLockIsAwaitedOpensNothing()
    {
        const ost::HangGuard guard(120, 10);
        auto w = makeMainWindow();
        QVERIFY(signInMainWindow(*w, server.port(), QStringLiteral("monitor"), QStringLiteral("Monitor254!")));
        FaxForm *faxes = faxesWithNewPages(*w, 2);
        QVERIFY(faxes && QTest::qWaitForWindowActive(w.get()));
        DB *db = w->study->getDB();
        FaxTree *tree = faxes->faxTree;
        FaxTreeItem *page = faxsteps::clickRow(tree, QStringLiteral("2612/0016001"));
        QVERIFY(page);
        FaxTreeItem *other = tree->faxItem(tree->faxItem(0) == page ? 1 : 0);
        QVERIFY(other && other != page);

        QVERIFY(server.faultStall(QStringLiteral("lock"), 1500));
        QVERIFY(server.clearLog());
        const QByteArray lockAsk = "cmd=lock&id=2001&visit=2&plate=2";
        const UnansweredDialogs unanswered;
        WhileAwaited click(server, lockAsk,
            [&] { QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(other).center()); });
        FieldWidget *visit = faxsteps::recordField(faxes->faxView, 5);
        FieldWidget *id = faxsteps::recordField(faxes->faxView, 6);
        QVERIFY(visit && visit->line_widget && id && id->line_widget);
        QTest::mouseClick(visit->line_widget, Qt::LeftButton);
        QTRY_COMPARE(EDC::currentField(), visit);
        visit->line_widget->selectAll();
        QTest::keyClicks(visit->line_widget, QStringLiteral("002"));
        QTRY_COMPARE(EDC::currentField(), id);
        id->line_widget->selectAll();
        QTest::keyClicks(id->line_widget, QStringLiteral("02001"));
        QVERIFY(click.stop());
        QVERIFY(server.clearFaults());
        QVERIFY(QTest::qWaitFor([db] { return db->pending.isEmpty(); }, OST_WAIT_MS));
        const QByteArray wire = server.requestLog();
        QVERIFY2(unanswered.none(), qPrintable(unanswered.text()));
        // The click opened nothing: the page checked is the one worked on,
        // under its one lock, and its record at the keys was read.
        QCOMPARE(tree->getWorkingItem(), page);
        QCOMPARE(faxes->faxView->getFaxItem(), page);
        QCOMPARE(wire.count(lockAsk), 1);
        QVERIFY2(wire.contains("cmd=getrecord&id=2001&visit=2&plate=2") && !wire.contains("visit=0&plate=1"),
            wire.constData());
        QCOMPARE(db->handledLocks(), QStringList { DB::lockPath(2001, 2, 2).path() });
        quint16 port = 0;
        QString faults = ost::sessionLockFaults(server, db, QStringLiteral("the session"), port);
        QVERIFY2(faults.isEmpty(), qPrintable(faults));

        // An ordinary save stores the page at its keys, and the other row
        // opens when clicked now.
        faxes->slotSaveIncomplete();
        QVERIFY2(unanswered.none(), qPrintable(unanswered.text()));
        const QByteArray stored = server.storedPage("id=2001&visit=2&plate=2");
        QVERIFY2(stored.startsWith("d|") && stored.contains("|2612/0016001|"),
            qPrintable(QByteArray(stored + '\n' + server.requestLog())));
        QVERIFY(faxsteps::clickRow(tree, FaxTree::getFaxName(other)));
        faults = ost::sessionLockFaults(server, db, QStringLiteral("the session"), port);
        QVERIFY2(faults.isEmpty(), qPrintable(faults));
    }
};

OST_TEST(FaxKeyCheckTest)

#include "tst_faxkeycheck.moc"
