// Two more holders of a lock of the session, while a second part of it
// locks and lets go, through the real main window against the stand-in
// server: the List tab's lock of the QC report page it works on in validate
// mode, and the Change Keys dialog's lock of the new keys while its question
// is open. Once the second part let go, another session is still refused
// the holder's lock, no unlock of it went, and the holder's own save stores.

#include "../listsgui/ValidateMode.h"
#include "AttachSteps.h"
#include "FreshStoreRoadTest.h"
#include "HangGuard.h"
#include "MainWindowRoadTest.h"
#include "MainWindowSession.h"
#include "OstTest.h"
#include "SharedLocksSteps.h"
#include "TestSupport.h"
#include "VxServerProcess.h"
#include "WhenModal.h"

#include "app/menus/DataMenu.h"
#include "app/menus/EdcMenu.h"
#include "dataview/DataForm.h"
#include "dataview/KeyForm.h"
#include "dataview/RecordTree.h"
#include "lists/ListData.h"
#include "lists/gui/ListForm.h"
#include "lists/gui/common/VXtableView.h"
#include "net/DB.h"
#include "net/EdcRequest.h"
#include "qc/gui/ApproveForm.h"
#include "tasks/gui/BatchForm.h"
#include "tasks/gui/DrfSelect.h"
#include "tasks/gui/approve/ListApprove.h"
#include "widgets/ModalSeam.h"

#include <QAction>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>
#include <QTextEdit>

#include <memory>

using namespace sharedlocks;

namespace {

// The Data page's tree as a second part of the List tab's lock: it asks for
// the report's page.
constexpr int DataPageOpen = GateRetake + 1;

} // namespace

// The List tab in validate mode at level 3 holds the lock of the QC report
// it works on (its page lock: the tab locks report pages only). The report's
// id stands in the record tree under the error monitor site. The parts that
// reach a report page: Batch Validate of a task set holding it, which locks
// the report's id and lets go; the Data page's tree in page-lock mode, which
// locks the report's own page as it is asked for it, shows the report, and
// lets go as it moves on; and the write gate, for the review
// panel's save of the report's query. The data import offers no report
// plate and takes no report id on a plate of data; Batch Sign signs only
// pages with a signature; a page-exit check queues only pages of the
// patient whose page it checks, and no page of data is a report's.
class SharedLocksListTest : public FreshStoreRoadTest
{
    Q_OBJECT

    // The Data page's Select > Retrieval File of the lines as its task set;
    // false where the task count did not show it.
    bool chooseTask(DEdid &w, DataForm *form, const QByteArray &lines)
    {
        const QString drf = home.filePath(QStringLiteral("task.drf"));
        if (!ost::writeFileBytes(drf, "#monitor 26/11/02|Reports\n#Id|Visit|Plate|Image|Optional Text\n" + lines))
            return false;
        // The Data page opens the task set's first page, the report, as the
        // plate it is: no word of a changed definition (the dialog guard
        // ends a test on a message it does not expect).
        if (!attachsteps::chooseTaskFile(w, form, drf))
            return false;
        const RecordTreeItem *page = form->openPage();
        if (!page || RecordTree::numberKey(page) != 501 || ModalSeam::lastDialog() == QLatin1String("MesgForm")) {
            qWarning("the task set's report did not open: %s", qPrintable(ModalSeam::lastText()));
            return false;
        }
        return true;
    }

    // Select > Batch Validate of the task set's pages to the level, the
    // signature password answered and the result's message closed; false
    // when the dialog did not offer them.
    static bool validateTaskPages(DEdid &w, int level)
    {
        QAction *action = shownMenuAction(w, QStringLiteral("&Batch Validate..."));
        if (!action)
            return false;
        bool chosen = false;
        whenModal<BatchForm>([&](BatchForm *d) {
            d->selChk->setChecked(true);
            attachsteps::chooseLevel(d->levelBox, level);
            chosen = d->selChk->isChecked() && d->getSignLevel() == level;
            if (!chosen)
                return;
            attachsteps::answerPassword();
            // The result's message.
            ModalSeam::setNextAnswer(QStringLiteral("MesgForm"), 1);
            d->okBtn->click();
        });
        action->trigger();
        return chosen;
    }

private slots:
    void theListsLockOutlivesTheSecondPart_data()
    {
        QTest::addColumn<int>("part");
        QTest::addColumn<long long>("report");
        QTest::newRow("Batch Validate") << int(BatchValidate) << listtest::ReportA;
        QTest::newRow("the gate's retake") << int(GateRetake) << listtest::ReportB;
        QTest::newRow("the Data page's open of the report") << int(DataPageOpen) << listtest::ReportA;
    }

    void theListsLockOutlivesTheSecondPart()
    {
        QFETCH(int, part);
        QFETCH(long long, report);
        const ost::HangGuard guard(60, 10);
        auto w = makeMainWindow();
        DataForm *form = signedInDataView(*w, server.port(), QStringLiteral("monitor"), QStringLiteral("Monitor254!"));
        QVERIFY(form);
        DB *db = w->study->getDB();
        // The batch's task set is chosen first: the List tab follows a new
        // task set by reading its rows again.
        if (part == BatchValidate)
            QVERIFY(chooseTask(*w, form, QByteArray::number(report) + "|1|501||\n"));
        QVERIFY(showView(*w, 9));
        ListForm *list = w->listForm;
        list->slotAboutToChange(list->plateItem(501));
        listtest::answerLevelDialog(*list, 3);
        list->slotChangeLevel();
        QCOMPARE(list->workMode(), 3);
        QVERIFY(list->recordTable()->selectRecord(report, 1, 501, 0, 0));
        QVERIFY(list->recordTable()->dataSource()->isLocked(report, 1, 501));
        const QByteArray keys = "id=" + QByteArray::number(report) + "&visit=1&plate=501";
        const QString held = DB::lockPath(quint64(report), 1, 501).path();
        const QList<QByteArray> opened = recordValues(server.storedPage(keys));
        QVERIFY2(!opened.isEmpty(), server.storedPage(keys).constData());
        QCOMPARE(ost::anotherSessionAsks(server.port(), held), 409);
        QVERIFY(server.clearLog());

        // The second part locks and lets go.
        switch (part) {
        case BatchValidate: {
            // The Data page's task set is the report, from a retrieval file;
            // Batch Validate of the task set's pages at level 7.
            QVERIFY(showView(*w, 2));
            QVERIFY(openFromTree(form, 1, 1001, 0, 1));
            QVERIFY(validateTaskPages(*w, 7));
            QVERIFY2(server.storedPage(keys).startsWith("d|1|7|"), server.storedPage(keys).constData());
            // The batch wrote it under a lock of the report's id, its own.
            const QByteArray log = server.requestLog();
            const qsizetype locked
                = log.indexOf(QByteArray("GET /DEdid?cmd=lock&id=" + QByteArray::number(report) + '\n'));
            const qsizetype written = log.indexOf(QByteArray("cmd=putrecord&" + keys));
            const qsizetype unlocked
                = log.indexOf(QByteArray("GET /DEdid?cmd=unlock&id=" + QByteArray::number(report) + '\n'), written);
            QVERIFY2(locked >= 0 && locked < written && written < unlocked, log.constData());
            // Back on the tab, the report shows as the batch left it.
            QVERIFY(showView(*w, 9));
            QCOMPARE(list->currentRecord()->getLevel(), 7);
            break;
        }
        case DataPageOpen: {
            // The Data page in page-lock mode asked for the report from the
            // record tree: it locks the report's page and opens it, with no
            // word of a changed definition; it lets the page go as it goes
            // on to another patient's page.
            QVERIFY(showView(*w, 2));
            form->setLockMode(EDC_LOCK_PAGE);
            RecordTree *tree = form->recordTree();
            RecordTreeItem *page = treePage(tree, 99, report, 1, 501);
            QVERIFY(page);
            ModalSeam::noteShown(QString(), QString(), QString());
            tree->slotAboutToChange(page);
            QCOMPARE(form->openPage(), page);
            QVERIFY2(ModalSeam::lastDialog().isEmpty(), qPrintable(ModalSeam::lastText()));
            QVERIFY(openFromTree(form, 1, 1001, 0, 1));
            QVERIFY(showView(*w, 9));
            break;
        }
        case GateRetake: {
            // The session set up again is refused the report's lock; the
            // review panel's save of the report's query, resolved, goes
            // through the gate, which takes the lock again, the tab claiming
            // it, and gives its own hold back behind the write.
            QCOMPARE(attachsteps::refusedLocksAtResume(server, db, "id=1002&visit=1&plate=3", 1002, 1, 3),
                QStringList { held });
            ModalSeam::clear();
            QVERIFY(server.clearLog());
            bool panelSaved = false;
            whenModal<ListApprove>([&panelSaved](ListApprove *d) {
                ApproveForm *page = d->getApproveForm();
                for (int field = 0; field < 40 && !page->shownQuery(); ++field)
                    page->slotSetCurrentField(field);
                for (QAction *a : page->queryEntries())
                    if (a->data().toInt() == 3) {
                        a->trigger();
                        panelSaved = page->saveChange(false);
                        break;
                    }
            });
            ModalSeam::setNextAnswer(QStringLiteral("MesgForm"), 1);
            list->slotReview();
            QVERIFY2(panelSaved, qPrintable(ModalSeam::lastText()));
            const QByteArray log = server.requestLog();
            const qsizetype retaken = log.indexOf(QByteArray("GET " + held.toLatin1() + '\n'));
            const qsizetype written = log.indexOf(QByteArray("cmd=putrecord&" + keys));
            QVERIFY2(retaken >= 0 && retaken < written, log.constData());
            QVERIFY2(server.storedPage(keys).contains("\nq|3|"), server.storedPage(keys).constData());
            break;
        }
        default:
            QFAIL("no such part for the List tab");
        }

        // Once the part let go, the lock is still the tab's.
        QCOMPARE(ost::anotherSessionAsks(server.port(), held), 409);
        QVERIFY2(unlocksOf(server.requestLog(), held).isEmpty(), server.requestLog().constData());
        QVERIFY(list->recordTable()->dataSource()->isLocked(report, 1, 501));

        // The tab's Save Incomplete stores the report at its level over
        // the report as the part left it.
        const QList<QByteArray> want = recordValues(server.storedPage(keys));
        QCOMPARE(want, opened);
        ModalSeam::clear();
        ModalSeam::setNextAnswer(QStringLiteral("MesgForm"), 1);
        QVERIFY(server.clearLog());
        list->slotSaveIncomplete();
        QVERIFY2(ModalSeam::lastDialog().isEmpty(), qPrintable(ModalSeam::lastText()));
        QVERIFY2(server.requestLog().contains(QByteArray("cmd=putrecord&" + keys)), server.requestLog().constData());
        const QByteArray saved = server.storedPage(keys);
        QVERIFY2(saved.startsWith("d|2|3|"), saved.constData());
        QCOMPARE(recordValues(saved), want);
        QCOMPARE(ost::anotherSessionAsks(server.port(), held), 409);

        // The tab lets the report go as it leaves the plate, its last
        // holder: the unlock goes, and another session gets the report.
        QVERIFY(server.clearLog());
        list->slotAboutToChange(list->plateItem(2));
        QVERIFY2(!unlocksOf(server.requestLog(), held).isEmpty(), server.requestLog().constData());
        QCOMPARE(ost::anotherSessionAsks(server.port(), held), 200);
    }
};
OST_TEST(SharedLocksListTest)

// The Data page's Change Keys dialog moving 1001's baseline vital signs to
// patient 1005 holds the lock of the new keys while its question (Final,
// Incomplete or Pending) is open: in page-lock mode the new page's, in
// patient-lock mode the new patient's. The dialog is modal: while it is open
// no menu, tab or tree is the user's, so only what runs without the user
// reaches the new keys then. The row the program's road allows is the write
// gate's own retake: the session set up again takes the open page's lock
// back and is refused the new keys', and a write of another part of the
// session under the new keys (sent on the connection, standing in for one
// still on its way) has the gate take the lock again, the dialog claim it,
// and the gate give its own hold back.
class SharedLocksKeyDialogTest : public FreshStoreRoadTest
{
    Q_OBJECT

private slots:
    void theNewKeysLockOutlivesTheGatesRetake_data()
    {
        QTest::addColumn<int>("lockMode");
        QTest::newRow("page lock") << int(EDC_LOCK_PAGE);
        QTest::newRow("patient lock") << int(EDC_LOCK_PATIENT);
    }

    void theNewKeysLockOutlivesTheGatesRetake()
    {
        QFETCH(int, lockMode);
        const ost::HangGuard guard(90, 10);
        auto w = makeMainWindow();
        DataForm *form = signedInDataView(*w, server.port(), QStringLiteral("monitor"), QStringLiteral("Monitor254!"));
        QVERIFY(form);
        DB *db = w->study->getDB();
        auto *menu = static_cast<DataMenu *>(w->edcMenu->menuSet(2));
        form->setLockMode(EDC_Lock(lockMode));
        const bool pageLock = lockMode == EDC_LOCK_PAGE;
        const QByteArray target = "id=1005&visit=1&plate=2";
        const QString newKeys = (pageLock ? DB::lockPath(1005, 1, 2) : DB::lockPath(1005)).path();
        const QString pageHeld = (pageLock ? DB::lockPath(1001, 1, 2) : DB::lockPath(1001)).path();
        const QByteArray before = server.storedPage("id=1001&visit=1&plate=2");
        QVERIFY2(
            before.contains("|1001|05/11/2026|72.5|128|") && server.storedPage(target).isEmpty(), before.constData());
        QVERIFY(openFromTree(form, 1, 1001, 1, 2));

        // While the question is open: the new keys are the dialog's; a part
        // reads the page there; the session set up again loses the new keys;
        // the part's write has the gate take them again.
        QString failed;
        bool asked = false;
        QByteArray partLog;
        int takenAgainCount = -1;
        int whileOpen = -1;
        int afterWrite = -1;
        ModalSeam::setOnShown([&](const QString &dialog) {
            if (dialog != QLatin1String("SaveForm") || asked)
                return;
            asked = true;
            whileOpen = ost::anotherSessionAsks(server.port(), newKeys);
            EdcRequest part(db);
            part.setStudy(w->study);
            int level = 0;
            part.getDbRecord(1005, 2, 1, level);
            const PageCopy read = part.pageCopy;
            if (!read.isRead()) {
                failed = QStringLiteral("the part's read of the new keys' page was no read");
                return;
            }
            // The session set up again takes the page's lock back and is
            // refused the new keys'.
            if (!attachsteps::resumedWith(
                    server, db, "id=1002&visit=1&plate=3", 1002, 1, 3, "1005", { pageHeld }, { newKeys })) {
                failed = QStringLiteral("the session set up again did not lose the new keys alone");
                return;
            }
            server.clearLog();
            QSignalSpy takenAgain(db, &DB::lockTakenAgain);
            QObject reply;
            db->attachSecondary(&reply, QStringLiteral("2612/0098002"), QStringLiteral("pdf"), 1005, 2, 1,
                QByteArray("%PDF-1.4 a page"), read);
            if (!QTest::qWaitFor([this] { return server.requestLog().contains("cmd=attachsecondary"); }, 10000)) {
                failed = QStringLiteral("the part's write never went");
                return;
            }
            // What the gate sends behind the write has come.
            QTest::qWait(200);
            takenAgainCount = int(takenAgain.size());
            partLog = server.requestLog();
            afterWrite = ost::anotherSessionAsks(server.port(), newKeys);
        });
        whenModal<KeyForm>([&](KeyForm *dialog) {
            dialog->newPid->setText(QStringLiteral("1005"));
            attachsteps::okKeyChange(dialog, int(SAVE_INCOMPLETE), 0);
        });
        QVERIFY(server.clearLog());
        menu->pageMenu()->row(EDC_DataPageFixKey)->trigger();
        ModalSeam::setOnShown({});
        QVERIFY2(asked, "the key change's question never showed");
        QVERIFY2(failed.isEmpty(), qPrintable(failed));

        // The part let go: the new keys stayed the dialog's, and no unlock
        // of them went.
        QCOMPARE(whileOpen, 409);
        QCOMPARE(takenAgainCount, 1);
        QVERIFY2(partLog.contains(QByteArray("GET " + newKeys.toLatin1() + '\n')), partLog.constData());
        QVERIFY2(unlocksOf(partLog, newKeys).isEmpty(), partLog.constData());
        QCOMPARE(afterWrite, 409);

        // The dialog's own save: the key change stores the page at the new
        // keys, as it stood, and the old keys hold none. The moved page opens
        // under the Data page's lock of the new keys, taken while the key
        // change still held them: no unlock of them goes between, and
        // another session is refused them.
        const QByteArray log = server.requestLog();
        const qsizetype changed = log.indexOf("cmd=changekeys&id=1001&visit=1&plate=2");
        QVERIFY2(changed >= 0, log.constData());
        QVERIFY2(unlocksOf(log, newKeys).isEmpty(), log.constData());
        QVERIFY2(log.indexOf("cmd=getrecord&id=1005&visit=1&plate=2", changed) > changed, log.constData());
        QCOMPARE(ost::anotherSessionAsks(server.port(), newKeys), 409);
        QVERIFY2(server.storedPage("id=1001&visit=1&plate=2").isEmpty(),
            server.storedPage("id=1001&visit=1&plate=2").constData());
        const QByteArray moved = server.storedPage(target);
        QVERIFY2(moved.startsWith("d|2|") && moved.contains("|01005|05/11/2026|072.5|128|"), moved.constData());
    }
};
OST_TEST(SharedLocksKeyDialogTest)

#include "tst_sharedlocksholders.moc"
