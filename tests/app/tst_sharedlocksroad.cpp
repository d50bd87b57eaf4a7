// A lock the Data page holds for its open page, in patient and in page-lock
// mode, while a second part of the session locks and lets go through the
// real main window against the stand-in server: the data import, the CRF
// import, Batch Validate and Batch Sign of the open pages, Mark Assessment
// Lost of another visit, the page-exit check's trigger queue and the write
// gate's own retake. Once the second part let go, another session is still
// refused the page's lock, no unlock of it went, and the page's save of what
// was typed stores it, the rest of the page as the server held it.

#include "AttachSteps.h"
#include "FaxSteps.h"
#include "FreshStoreRoadTest.h"
#include "HangGuard.h"
#include "MainWindowRoadTest.h"
#include "MainWindowSession.h"
#include "OstTest.h"
#include "SharedLocksSteps.h"
#include "SignedDemo.h"
#include "TestSupport.h"
#include "VxServerProcess.h"
#include "WhenModal.h"

#include "app/menus/DataMenu.h"
#include "app/menus/EdcMenu.h"
#include "batch/gui/BatchSign.h"
#include "dataview/DataForm.h"
#include "dataview/ImgView.h"
#include "dataview/RecordTree.h"
#include "entry/EDC.h"
#include "entry/gui/FieldWidget.h"
#include "entry/gui/VXlineWidget.h"
#include "fax/FaxForm.h"
#include "fax/FaxTree.h"
#include "fax/FaxTreeItem.h"
#include "fax/FaxView.h"
#include "import/gui/ImpFile.h"
#include "import/gui/ImpForm.h"
#include "import/gui/ImpSave.h"
#include "login/gui/InputForm.h"
#include "model/Study.h"
#include "net/DB.h"
#include "net/EdcRequest.h"
#include "qc/gui/ApproveForm.h"
#include "tasks/gui/BatchForm.h"
#include "widgets/ModalSeam.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <memory>

using namespace sharedlocks;

class SharedLocksDataPageTest : public FreshStoreRoadTest
{
    Q_OBJECT

private slots:
    void theOpenPagesLockOutlivesTheSecondPart_data()
    {
        QTest::addColumn<int>("part");
        QTest::addColumn<int>("lockMode");
        const struct
        {
            const char *name;
            Part part;
        } parts[] = { { "data import", DataImport }, { "CRF import", CrfImport }, { "Batch Validate", BatchValidate },
            { "Batch Sign", BatchSignOpen }, { "Mark Lost of another visit", MarkLostOther },
            { "trigger queue", TriggerQueue }, { "the gate's retake", GateRetake } };
        for (const auto &p : parts) {
            QTest::addRow("%s, patient lock", p.name) << int(p.part) << int(EDC_LOCK_PATIENT);
            QTest::addRow("%s, page lock", p.name) << int(p.part) << int(EDC_LOCK_PAGE);
        }
    }

    // The Data page opens the patient's vital signs (baseline; week 3 in
    // the study seeded for signing, for Batch Sign) and Weight 81 is typed.
    void theOpenPagesLockOutlivesTheSecondPart()
    {
        QFETCH(int, part);
        QFETCH(int, lockMode);
        const ost::HangGuard guard(60);
        if (part == BatchSignOpen) {
            server.stop();
            QString why;
            QVERIFY2(startSignedDemo(server, &why), qPrintable(why));
        }
        if (part == TriggerQueue)
            QVERIFY(attachsteps::vitalsExitCheckDoes(server.dataDir(), "x = vxtrigger(1001, 1, 3, 2, 1, \"\", 0);"));
        auto w = makeMainWindow();
        DataForm *form = signedInDataView(*w, server.port(), QStringLiteral("monitor"), QStringLiteral("Monitor254!"));
        QVERIFY(form);
        DB *db = w->study->getDB();
        auto *menu = static_cast<DataMenu *>(w->edcMenu->menuSet(2));
        const unsigned visit = part == BatchSignOpen ? 3 : 1;
        if (part == BatchSignOpen)
            QVERIFY(putVitals(w->study, vitals(1001, visit, 1, 1)));
        form->setLockMode(EDC_Lock(lockMode));
        // The batch's level kept by the page's next save.
        if (part == BatchValidate || part == BatchSignOpen)
            attachsteps::chooseModeLevel(menu, EDC_WORK_EDIT, 1);
        const QByteArray keys = "id=1001&visit=" + QByteArray::number(visit) + "&plate=2";
        const QString held
            = (lockMode == EDC_LOCK_PAGE ? DB::lockPath(1001, int(visit), 2) : DB::lockPath(1001)).path();
        const QList<QByteArray> opened = recordValues(server.storedPage(keys));
        QVERIFY2(opened.size() > 2, server.storedPage(keys).constData());
        const QByteArray systolic = opened.at(2);
        if (visit == 1)
            QCOMPARE(systolic, QByteArray("128"));
        QVERIFY(openFromTree(form, 1, 1001, int(visit), 2));
        QVERIFY(typeAndLeave(form, QStringLiteral("Weight"), QStringLiteral("81")));
        QVERIFY(form->imageView()->isValueChanged());
        QCOMPARE(ost::anotherSessionAsks(server.port(), held), 409);
        QVERIFY(server.clearLog());

        // The second part locks and lets go.
        QString weight = QStringLiteral("081.0");
        switch (Part(part)) {
        case DataImport: {
            const QString said
                = importRows(*w, home.path(), QStringLiteral("1|1|0000/0000000|254|2|4|1001||70.5|120|||\n"));
            QVERIFY2(said.contains(QStringLiteral("Import completed")), qPrintable(said));
            QVERIFY2(server.storedPage("id=1001&visit=4&plate=2").contains("|070.5|120|"),
                server.storedPage("id=1001&visit=4&plate=2").constData());
            QVERIFY(showView(*w, 2));
            break;
        }
        case CrfImport: {
            const QString pdf = home.filePath(QStringLiteral("crf.pdf"));
            QVERIFY(attachsteps::writePdf(pdf));
            QVERIFY2(attachsteps::importOntoOpenPage(menu, pdf), "the import did not offer the document");
            const QByteArray image = server.storedPage(keys).split('|').value(3);
            QVERIFY2(image != "0000/0000000", server.storedPage(keys).constData());
            break;
        }
        case BatchValidate:
            QVERIFY(attachsteps::validateOpenPages(*w, 7));
            QVERIFY2(server.storedPage(keys).startsWith("d|2|7|"), server.storedPage(keys).constData());
            break;
        case BatchSignOpen:
            QVERIFY(attachsteps::signOpenPages(*w, 7));
            QVERIFY2(server.storedPage(keys).contains("Mona Monitor"), server.storedPage(keys).constData());
            break;
        case MarkLostOther: {
            const QString summary = attachsteps::markLostFromTree(form->recordTree(), 1001, 3);
            QVERIFY2(summary.contains(QStringLiteral("1 pages marked lost:")), qPrintable(summary));
            QVERIFY2(server.storedPage("id=1001&visit=3&plate=2").startsWith("d|0|1|"),
                server.storedPage("id=1001&visit=3&plate=2").constData());
            break;
        }
        case GateRetake: {
            // The session set up again is refused the page's lock; the
            // review panel's note on the open page's weight is written
            // through the gate, which takes the lock again for it, the page
            // claiming it, and gives its own hold back behind the write.
            QCOMPARE(attachsteps::refusedLocksAtResume(server, db, "id=1002&visit=1&plate=3", 1002, 1, 3),
                QStringList { held });
            ModalSeam::clear();
            QVERIFY(server.clearLog());
            ApproveForm *panel = attachsteps::typeNote(form, menu, 8, QStringLiteral(", weighed again"));
            QVERIFY2(panel, "the review panel did not take the note");
            ModalSeam::setNextAnswer(QStringLiteral("MesgForm"), 1);
            panel->saveBtn->click();
            panel->close();
            const QByteArray noted = server.storedPage(keys);
            QVERIFY2(noted.contains("Scale was recalibrated, weighed again"), noted.constData());
            QVERIFY2(server.requestLog().contains(QStringLiteral("GET %1\n").arg(held).toLatin1()),
                server.requestLog().constData());
            break;
        }
        case TriggerQueue: {
            // The page's save runs the part: the trigger queue of its exit
            // check.
            ModalSeam::clear();
            QVERIFY(server.clearLog());
            ModalSeam::setNextAnswer(QStringLiteral("AskForm"), 0);
            ModalSeam::setNextAnswer(QStringLiteral("MesgForm"), 1);
            form->slotSaveIncomplete();
            QList<QByteArray> want = opened;
            want[1] = "081.0";
            QCOMPARE(recordValues(server.storedPage(keys)), want);
            const QByteArray log = server.requestLog();
            QVERIFY2(log.contains("cmd=putrecord&id=1001&visit=1&plate=3"), log.constData());
            // The queued page is read and written under a lock of the
            // session's: the patient's, or in page-lock mode its own, taken
            // before its read and let go behind its write.
            const QByteArray queued = "id=1001&visit=1&plate=3";
            const qsizetype queuedLock = log.indexOf(QByteArray("GET /DEdid?cmd=lock&" + queued + '\n'));
            const qsizetype queuedRead = log.indexOf(QByteArray("cmd=getrecord&" + queued));
            const qsizetype queuedWrite = log.indexOf(QByteArray("cmd=putrecord&" + queued));
            const qsizetype queuedUnlock = log.indexOf(QByteArray("GET /DEdid?cmd=unlock&" + queued + '\n'));
            if (lockMode == EDC_LOCK_PATIENT)
                QVERIFY2(queuedLock < 0 && queuedUnlock < 0, log.constData());
            else
                QVERIFY2(queuedLock >= 0 && queuedLock < queuedRead && queuedWrite < queuedUnlock, log.constData());
            // The page's own lock, where it goes with the page, goes once
            // its save stored.
            const qsizetype putAt = log.indexOf(QByteArray("cmd=putrecord&" + keys));
            QVERIFY2(putAt >= 0, log.constData());
            QVERIFY2(unlocksOf(lockMode == EDC_LOCK_PAGE ? log.left(putAt) : log, held).isEmpty(), log.constData());
            if (lockMode == EDC_LOCK_PAGE)
                return;
            QCOMPARE(ost::anotherSessionAsks(server.port(), held), 409);
            // What is typed next on the page is saved under the lock kept.
            QVERIFY(server.clearLog());
            QVERIFY(openFromTree(form, 1, 1001, int(visit), 2));
            QVERIFY(typeAndLeave(form, QStringLiteral("Weight"), QStringLiteral("82")));
            weight = QStringLiteral("082.0");
            break;
        }
        }

        // Once the part let go, the lock is still the page's.
        QCOMPARE(ost::anotherSessionAsks(server.port(), held), 409);
        QVERIFY2(unlocksOf(server.requestLog(), held).isEmpty(), server.requestLog().constData());
        QCOMPARE(fieldOf(form, QStringLiteral("Weight"))->line_widget->text(), weight);

        // The save stores what was typed over the page as the part left it.
        QList<QByteArray> want = recordValues(server.storedPage(keys));
        QCOMPARE(want.value(2), systolic);
        want[1] = weight.toLatin1();
        // A signed page changed is saved without its signature, its date
        // and its time.
        if (part == BatchSignOpen)
            for (int i = 5; i <= 7; ++i)
                want[i].clear();
        ModalSeam::clear();
        ModalSeam::setNextAnswer(QStringLiteral("AskForm"), 0);
        if (part == BatchSignOpen)
            attachsteps::answerPassword();
        form->slotSaveIncomplete();
        const QByteArray saved = server.storedPage(keys);
        QVERIFY2(saved.contains(QByteArray('|' + weight.toLatin1() + '|')), saved.constData());
        QCOMPARE(recordValues(saved), want);
        // The patient's lock outlives the save; a page's lock goes with its
        // page.
        if (lockMode == EDC_LOCK_PATIENT)
            QCOMPARE(ost::anotherSessionAsks(server.port(), held), 409);
    }
};
OST_TEST(SharedLocksDataPageTest)

// The Faxes tab's lock of the page it works on (its keys' page lock) while
// another part of the session locks and lets go: the List view's data
// import; on the Data page, of the same patient, the CRF import onto its
// open page, Batch Validate and Batch Sign of its open pages and Mark
// Assessment Lost of another visit; the fax page's own trigger queue, which
// its exit check fills with another page of the patient or the page itself.
// Another session is still refused the page, no unlock of it went, and the
// page's Final save stores what was typed on it.
//
// The write gate's own retake has no row here: a session that holds pages
// of the fax queue is never set up again, so the fax page's lock is never
// lost to a resume while the page is worked on, and the gate never takes
// it again.
class SharedLocksFaxesTest : public FreshStoreRoadTest
{
    Q_OBJECT

    // The weight typed over on the fax page shown, as a user types it;
    // false where the page took no change.
    static bool typeWeight(FaxForm *faxes, const QString &text)
    {
        return faxsteps::typeOnFax(faxes, QStringLiteral("Weight"), text)
            && QTest::qWaitFor([faxes] { return faxes->finalBtn->isEnabled(); }, OST_WAIT_MS);
    }

    // The fax page's Final save, each password prompt answered as the
    // monitor answers it; the page as the server then holds it, once it
    // holds the weight.
    QByteArray saveFinal(FaxForm *faxes, const QByteArray &keys, const QString &weight)
    {
        const faxsteps::MonitorPassword password;
        faxes->slotSaveFinal();
        const QByteArray stored = '|' + weight.toLatin1() + '|';
        // The caller judges the page it gets back.
        (void)QTest::qWaitFor([&] { return server.storedPage(keys).contains(stored); }, 10000);
        return server.storedPage(keys);
    }

private slots:
    void theFaxPagesLockOutlivesTheSecondPart_data()
    {
        QTest::addColumn<int>("part");
        // The page the fax page's exit check queues, for the trigger queue.
        QTest::addColumn<QByteArray>("queued");
        QTest::newRow("data import") << int(DataImport) << QByteArray();
        QTest::newRow("CRF import") << int(CrfImport) << QByteArray();
        QTest::newRow("Batch Validate") << int(BatchValidate) << QByteArray();
        QTest::newRow("Batch Sign") << int(BatchSignOpen) << QByteArray();
        QTest::newRow("Mark Lost of another visit") << int(MarkLostOther) << QByteArray();
        QTest::newRow("trigger queue, another page") << int(TriggerQueue) << QByteArray("id=2001&visit=1&plate=3");
        QTest::newRow("trigger queue, the page itself") << int(TriggerQueue) << QByteArray("id=2001&visit=1&plate=2");
    }

    // The new fax 2612/0016001 is patient 2001's baseline vital signs,
    // which the server does not hold yet; Weight 070.0 is typed on it.
    void theFaxPagesLockOutlivesTheSecondPart()
    {
        QFETCH(int, part);
        QFETCH(QByteArray, queued);
        const ost::HangGuard guard(60, 5);
        if (part == BatchSignOpen) {
            server.stop();
            QString why;
            QVERIFY2(startSignedDemo(server, &why), qPrintable(why));
        }
        if (part == TriggerQueue) {
            const QByteArray plate = queued.mid(queued.lastIndexOf('=') + 1);
            QVERIFY(attachsteps::vitalsExitCheckDoes(
                server.dataDir(), "x = vxtrigger(2001, 1, " + plate + ", 2, 1, \"\", 0);"));
        }
        auto w = makeMainWindow();
        QVERIFY(signInMainWindow(*w, server.port(), QStringLiteral("monitor"), QStringLiteral("Monitor254!")));
        DB *db = w->study->getDB();
        if (part == BatchSignOpen) {
            EdcRequest request(db);
            request.study = w->study;
            QVERIFY(putVitals(request, vitals(2001, 3, 1, 1)));
        }
        FaxForm *faxes = faxesWithNewPages(*w, 2);
        QVERIFY(faxes && QTest::qWaitForWindowActive(w.get()));
        FaxTree *tree = faxes->faxTree;
        QVERIFY(faxsteps::clickRow(tree, QStringLiteral("2612/0016001")));
        const QByteArray keys = "id=2001&visit=1&plate=2";
        const QString held = QStringLiteral("/DEdid?cmd=lock&") + QString::fromLatin1(keys);
        QVERIFY(server.storedPage(keys).isEmpty());
        QVERIFY(typeWeight(faxes, QStringLiteral("070.0")));
        QCOMPARE(ost::anotherSessionAsks(server.port(), held), 409);
        QVERIFY(server.clearLog());

        // The second part locks and lets go; the Data page's parts work on
        // a page of the fax's patient it opens (the batches at level 1).
        auto *form = static_cast<DataForm *>(w->tabForm->widgetAt(2));
        auto *menu = static_cast<DataMenu *>(w->edcMenu->menuSet(2));
        const auto openOnDataPage = [&](int visit, int plate) {
            if (!showView(*w, 2))
                return false;
            attachsteps::chooseModeLevel(menu, EDC_WORK_EDIT, 1);
            return openFromTree(form, 2, 2001, visit, plate) != nullptr;
        };
        switch (Part(part)) {
        case DataImport: {
            const QString said
                = importRows(*w, home.path(), QStringLiteral("1|1|0000/0000000|254|2|4|2001||70.5|120|||\n"));
            QVERIFY2(said.contains(QStringLiteral("Import completed")), qPrintable(said));
            QVERIFY2(server.storedPage("id=2001&visit=4&plate=2").contains("|070.5|120|"),
                server.storedPage("id=2001&visit=4&plate=2").constData());
            break;
        }
        case CrfImport: {
            QVERIFY(openOnDataPage(0, 1));
            const QString pdf = home.filePath(QStringLiteral("crf.pdf"));
            QVERIFY(attachsteps::writePdf(pdf));
            QVERIFY2(attachsteps::importOntoOpenPage(menu, pdf), "the import did not offer the document");
            const QByteArray page = server.storedPage("id=2001&visit=0&plate=1");
            QVERIFY2(page.split('|').value(3) != "2645R0001005", page.constData());
            break;
        }
        case BatchValidate:
            QVERIFY(openOnDataPage(0, 1));
            QVERIFY(attachsteps::validateOpenPages(*w, 7));
            QVERIFY2(server.storedPage("id=2001&visit=0&plate=1").startsWith("d|1|7|"),
                server.storedPage("id=2001&visit=0&plate=1").constData());
            break;
        case BatchSignOpen:
            QVERIFY(openOnDataPage(3, 2));
            QVERIFY(attachsteps::signOpenPages(*w, 7));
            QVERIFY2(server.storedPage("id=2001&visit=3&plate=2").contains("Mona Monitor"),
                server.storedPage("id=2001&visit=3&plate=2").constData());
            break;
        case MarkLostOther: {
            QVERIFY(showView(*w, 2));
            const QString summary = attachsteps::markLostFromTree(form->recordTree(), 2001, 2, false, 2);
            QVERIFY2(summary.contains(QStringLiteral("1 pages marked lost:")), qPrintable(summary));
            QVERIFY2(server.storedPage("id=2001&visit=2&plate=2").startsWith("d|0|1|"),
                server.storedPage("id=2001&visit=2&plate=2").constData());
            break;
        }
        case TriggerQueue: {
            // The page's save runs the part: its exit check queues a page of
            // the patient, which the page's trigger queue locks, reads and
            // writes, and lets go. The page stays open, last in the list.
            QVERIFY2(saveFinal(faxes, keys, QStringLiteral("070.0")).contains("|070.0|"),
                server.storedPage(keys).constData());
            const QByteArray log = server.requestLog();
            const qsizetype queuedLock = log.indexOf(QByteArray("GET /DEdid?cmd=lock&" + queued + '\n'));
            const qsizetype queuedRead = log.indexOf(QByteArray("cmd=getrecord&" + queued));
            const qsizetype queuedWrite = log.lastIndexOf(QByteArray("cmd=putrecord&" + queued));
            const qsizetype queuedUnlock = log.indexOf(QByteArray("GET /DEdid?cmd=unlock&" + queued + '\n'));
            if (queued == keys) {
                // The page's own lock covers it: the queue is one more
                // holder, and no lock or unlock is sent for it; it reads
                // the page before the page's save and writes it after,
                // incomplete as the check asks.
                QVERIFY2(queuedLock < 0 && queuedUnlock < 0, log.constData());
                QVERIFY2(queuedRead >= 0 && queuedRead < log.indexOf(QByteArray("cmd=putrecord&" + keys))
                        && log.count(QByteArray("cmd=putrecord&" + keys)) == 2,
                    log.constData());
            } else {
                QVERIFY2(queuedLock >= 0 && queuedLock < queuedRead && queuedRead < queuedWrite
                        && queuedWrite < queuedUnlock,
                    log.constData());
            }
            break;
        }
        default:
            QFAIL("no such part");
        }
        QString weight = QStringLiteral("070.0");
        if (part == TriggerQueue) {
            // What is typed next on the page is saved under the lock kept.
            weight = QStringLiteral("071.0");
            QVERIFY(typeWeight(faxes, weight));
        } else {
            w->slotGotoEdcTab(6);
            QTRY_VERIFY(faxes->isVisible());
        }
        QCOMPARE(tree->getWorkingItem() ? FaxTree::getFaxName(tree->getWorkingItem()) : QString(),
            QStringLiteral("2612/0016001"));

        // Once the part let go, the page's lock is still the fax's.
        QCOMPARE(ost::anotherSessionAsks(server.port(), held), 409);
        QVERIFY2(unlocksOf(server.requestLog(), held).isEmpty(), server.requestLog().constData());
        QCOMPARE(fieldOf(faxes->faxView->getDataWidget(), QStringLiteral("Weight"))->line_widget->text(), weight);
        ModalSeam::clear();
        const QByteArray saved = saveFinal(faxes, keys, weight);
        QVERIFY2(saved.startsWith(queued == keys ? "d|2|" : "d|1|")
                && saved.contains(QByteArray('|' + weight.toLatin1() + '|')),
            saved.constData());
    }
};
OST_TEST(SharedLocksFaxesTest)

#include "tst_sharedlocksroad.moc"
