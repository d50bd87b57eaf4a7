#include "AttachedPhoto.h"
#include "OstTest.h"
#include "TreeFixture.h"

#include "dataview/ImgView.h"
#include "dataview/ImgViewLines.h"
#include "dataview/KeyForm.h"
#include "dataview/canvas/DataWidget.h"
#include "editcheck/EcTrigger.h"
#include "entry/gui/FieldWidget.h"
#include "model/Field.h"
#include "model/Plate.h"
#include "model/QcRecord.h"
#include "model/Record.h"
#include "model/RsnRecord.h"
#include "net/DB.h"
#include "net/EdcRequest.h"
#include "widgets/MesgForm.h"
#include "widgets/ModalSeam.h"

#include <QCheckBox>
#include <QFile>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTimer>

namespace {

QByteArray dataFile(const ost::VxServerProcess &server, const QString &relative)
{
    QFile f(server.dataDir() + QLatin1Char('/') + relative);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The record line the server holds for a page ("d|..." without line end),
// empty when it holds none.
QByteArray storedLine(const ost::VxServerProcess &server, const QByteArray &keys)
{
    return server.storedPage(keys);
}

int countOf(const QByteArray &log, const QByteArray &needle)
{
    return int(log.count(needle));
}

} // namespace

// The data-entry view's saves against vxserver: what a page's save sends
// for changed and unchanged pages, new pages, deletes, key changes and the
// router, and what the view holds after a failure.
class ImgViewSaveTest : public QObject
{
    Q_OBJECT
    ost::VxServerProcess server;
    std::unique_ptr<TreeSession> s;
    std::unique_ptr<ImgView> view;

    // The page shown in a fresh view, its record read from the server.
    RecordTreeItem *show(qint64 id, int visit, int plate, int site = 1, EDC_Work mode = EDC_WORK_MODIFY, int level = 1)
    {
        RecordTreeItem *patient = s->openPatient(site, id);
        RecordTreeItem *page = s->page(patient, visit, plate);
        if (!page || !s->tree->requestRecord(page))
            return nullptr;
        view = std::make_unique<ImgView>();
        view->setStudy(s->study.get());
        view->lockMode = EDC_LOCK_PATIENT;
        view->setWorkMode(mode);
        view->setSignLevel(level);
        // A page whose values the canvas wrote in their fields' formats
        // says so in a window first.
        ModalSeam::setNextAnswer(QStringLiteral("DisplayForm"), 1);
        view->drawPlate(plate, page, false, true, true);
        ModalSeam::clear();
        return view->dataWidget() && view->dataWidget()->fieldCount() > 0 ? page : nullptr;
    }

    // A save that should succeed; a failure's message goes to the test log
    // instead of a window.
    bool saved(SaveMode mode)
    {
        ModalSeam::setNextAnswer(QStringLiteral("MesgForm"), 1);
        const bool ok = view->save(mode);
        if (!ok)
            qWarning("%s", qPrintable(ModalSeam::lastText()));
        ModalSeam::clear();
        return ok;
    }

    // Runs the change-keys dialog of the shown page and answers it: the
    // new visit and plate, the reason, whether the plates' data agree, and
    // the status to save with; the page is not opened under its new keys.
    void changeKeys(int visit, int plate, const QString &reason, bool compatible, int saveMode)
    {
        QTimer::singleShot(0, view.get(), [=] {
            KeyForm *form = view->keyForm;
            form->newSite = 1;
            form->newPatient = 1001;
            form->oldPatient = 1001;
            form->oldVisit = view->oldVisit;
            form->oldPlate = view->oldPlate;
            form->newVisit = visit;
            form->newPlate = plate;
            form->compatible = compatible;
            form->openNewPage = false;
            form->saveMode = saveMode;
            form->rsnVal->setPlainText(reason);
            form->accept();
        });
        view->slotFixKey();
    }

    void setValue(int widget, const QString &value)
    {
        FieldWidget *w = view->dataWidget()->getFieldWidget(widget);
        QVERIFY(w);
        w->setFieldValue(value);
        view->valueChanged = true;
    }

private slots:
    void initTestCase()
    {
        OST_START_TRUSTED_SERVER(server);
        s = std::make_unique<TreeSession>();
        QVERIFY(s->open(server.port()));
    }

    void cleanup()
    {
        server.clearFaults();
        ModalSeam::clear();
        view.reset();
    }

    void cleanupTestCase()
    {
        view.reset();
        s.reset();
    }

    // The save's progress window keeps its line and, while the connection
    // says what else the save waits for (the server letting go of the locks
    // of a connection that ended), adds that below it; the line alone again
    // once the wait is over.
    void progressSaysWhatTheSaveWaitsFor()
    {
        QVERIFY(show(1001, 1, 2));
        DB *db = s->study->getDB();
        QVERIFY(db);
        const QString line = QStringLiteral("<br>Saving changes. Please wait...");
        QCOMPARE(view->progressForm->mesgLbl->text(), line);
        const QString reason = QStringLiteral("The server still holds this session's locks & more");
        emit db->waitReasonChanged(reason);
        QCOMPARE(view->progressForm->mesgLbl->text(),
            line + QStringLiteral("<br><br>The server still holds this session's locks &amp; more"));
        emit db->waitReasonChanged(QString());
        QCOMPARE(view->progressForm->mesgLbl->text(), line);
    }

    void savesOnlyWhatChanged()
    {
        RecordTreeItem *page = show(1001, 1, 2);
        QVERIFY(page);
        QSignalSpy done(view.get(), &ImgView::TaskCompleted);
        // A new pain score saved final: one putrecord with the record line,
        // the values in their fields' formats.
        server.clearLog();
        setValue(5, QStringLiteral("45"));
        QVERIFY(view->isValueChanged());
        QVERIFY(saved(SAVE_FINAL));
        QCOMPARE(countOf(server.requestLog(), "cmd=putrecord&id=1001&visit=1&plate=2"), 1);
        const QByteArray stored = storedLine(server, "id=1001&visit=1&plate=2");
        QVERIFY2(stored.startsWith("d|1|1|2645R0001002|254|2|1|1001|05/11/2026|072.5|128|45|0|1|"), stored.constData());
        // The stored query and reason stay on the page.
        QVERIFY(stored.contains("\nq|1|1|"));
        QVERIFY(stored.contains("\nr|3|1|"));
        QCOMPARE(done.size(), 1);
        // The tree's item holds the saved record, with a fresh working copy.
        QCOMPARE(page->getRecord(), view->getRecord());
        QCOMPARE(view->getRecord()->getStatus(), 1);
        QVERIFY(view->getWorkingRecord() && view->getWorkingRecord() != view->getRecord());
        QCOMPARE(view->getRecord()->getNewRecPtr(), view->getWorkingRecord());

        // Saved again as it is: nothing goes to the server, and the task
        // still hears of the page under its stored keys.
        server.clearLog();
        QVERIFY(saved(SAVE_FINAL));
        QCOMPARE(countOf(server.requestLog(), "cmd=putrecord"), 0);
        QCOMPARE(done.size(), 2);
        QCOMPARE(done.at(1).at(1).toLongLong(), 1001);
        QCOMPARE(done.at(1).at(3).toInt(), 2);
    }

    void givesANewPageASequenceImageName()
    {
        RecordTreeItem *page = show(1002, 1, 2);
        QVERIFY(page);
        QVERIFY(page->getRecord()->isNew);
        setValue(2, QStringLiteral("12/11/2026"));
        setValue(5, QStringLiteral("20"));
        server.clearLog();
        QVERIFY(saved(SAVE_FINAL));
        const QByteArray log = server.requestLog();
        QVERIFY(log.indexOf("cmd=sequence") >= 0);
        QVERIFY(log.indexOf("cmd=sequence") < log.indexOf("cmd=putrecord&id=1002&visit=1&plate=2"));
        const QByteArray stored = storedLine(server, "id=1002&visit=1&plate=2");
        QVERIFY2(QRegularExpression(QStringLiteral("^d\\|1\\|1\\|\\d{4}R\\d{4}001\\|254\\|2\\|"))
                     .match(QString::fromUtf8(stored))
                     .hasMatch(),
            stored.constData());
        // The next new page takes the next number of the same prefix.
        QString next;
        QVERIFY(view->getSequence(next));
        QCOMPARE(next.left(9), QString::fromUtf8(stored.mid(6, 9)));
        QVERIFY(next.endsWith(QLatin1String("002")));
        QVERIFY(!page->getRecord()->isNew);
    }

    void marksANewPageLostByItsMarker()
    {
        // The data page puts the marker on the working copy; the save sends
        // the marker line alone, and the server keeps the page lost.
        RecordTreeItem *page = show(1002, 1, 3);
        QVERIFY(page);
        QVERIFY(page->getRecord()->isNew);
        auto *marker = new LOST_record;
        marker->level = 1;
        marker->reasonCode = 2;
        marker->reasonText = QStringLiteral("Visit not done");
        view->getWorkingRecord()->setLOST(marker);
        server.clearLog();
        QVERIFY(saved(SAVE_LOST));
        QCOMPARE(countOf(server.requestLog(), "cmd=putrecord&id=1002&visit=1&plate=3"), 1);
        const QByteArray stored = storedLine(server, "id=1002&visit=1&plate=3");
        QVERIFY2(stored.startsWith("d|0|1|0000/0000000|254|3|1|1002|"), stored.constData());
        QVERIFY(stored.contains("\nd|0|1|0000/0000000|254|3|1|1002|2|Visit not done|monitor "));
        QVERIFY(page->getRecord()->isLost(false));
    }

    void deletesWithTheReasonAndRestoresAFailedDelete()
    {
        // A page of its own to delete.
        QVERIFY(show(1001, 0, 1));
        const QByteArray before = storedLine(server, "id=1001&visit=0&plate=1");
        QVERIFY(!before.isEmpty());

        // The server refuses: status, level and the page's reasons stay.
        // The delete's reason goes onto the page inside its save, as the
        // data page puts it there.
        const auto withReason = [this] {
            auto *reason = new RSN_record(4u);
            reason->setKeys(1001, 1, 0);
            reason->status = 1;
            reason->setText(QStringLiteral("Entered for the wrong patient"));
            reason->changed = true;
            view->pageSave.addReason(view->getWorkingRecord(), reason);
        };
        QVERIFY(server.faultStatus(QStringLiteral("putrecord"), 500, QStringLiteral("Store busy")));
        ModalSeam::setNextAnswer(QStringLiteral("MesgForm"), 1);
        QVERIFY(!view->save(SAVE_DELETE, withReason));
        QVERIFY(ModalSeam::lastText().contains(QStringLiteral("Error in saving record changes.<br>Cause: Store busy")));
        QCOMPARE(view->getRecord()->getStatus(), 1);
        QCOMPARE(view->getRecord()->getLevel(), 1);
        QVERIFY(!view->getRecord()->getRSN(4u, false));
        QCOMPARE(storedLine(server, "id=1001&visit=0&plate=1"), before);

        // Again without the fault: the reason line and status 7 go, and the
        // page shows as a new empty pending page.
        server.clearFaults();
        ModalSeam::setNextAnswer(QStringLiteral("MesgForm"), 1);
        const bool deleted = view->save(SAVE_DELETE, withReason);
        ModalSeam::clear();
        QVERIFY(deleted);
        QVERIFY(storedLine(server, "id=1001&visit=0&plate=1").isEmpty());
        const QByteArray audit = dataFile(server, QStringLiteral("studies/254/audit.log"));
        QVERIFY2(audit.contains("|1001,0,1|1001,0,1|r|1|1|0000/0000000|254|1|0|1001|2||Entered for the wrong patient|"),
            audit.constData());
        Record *r = view->getRecord();
        QVERIFY(r->isNew);
        QCOMPARE(r->getStatus(), 3);
        QCOMPARE(r->getLevel(), 0);
        QVERIFY(r->getField(7u).isEmpty());
        QVERIFY(r->reasons.isEmpty() && r->getQcList().isEmpty());
    }

    void changesKeysToAPlateTwoFieldsShorter()
    {
        // The adverse event page (16 fields) moves to the medication page
        // (14 fields) of another visit: its user fields go, the line loses
        // two "|" after the patient id, no query moves.
        QVERIFY(show(1001, 1, 3));
        QSignalSpy moved(view.get(), &ImgView::KeysChanged);
        server.clearLog();
        ModalSeam::setNextAnswer(QStringLiteral("MesgForm"), 1);
        changeKeys(6, 12, QStringLiteral("Wrong page & visit"), false, 3);
        QVERIFY2(ModalSeam::pending() == 1, qPrintable(ModalSeam::lastText()));
        QCOMPARE(moved.size(), 1);
        QCOMPARE(moved.at(0).at(4).toInt(), 12);
        const QByteArray log = server.requestLog();
        // The reason is one parameter, percent-encoded.
        QVERIFY2(log.contains("cmd=changekeys&id=1001&visit=1&plate=3&reason=Keys%20changed%20from%20%5B1001%2C1%2C3%5D"
                              "%20to%20%5B1001%2C6%2C12%5D%3A%20Wrong%20page%20%26%20visit"),
            log.constData());
        QCOMPARE(countOf(log, "movemeta"), 0);
        QCOMPARE(countOf(log, "cmd=putrecord"), 0);
        const QByteArray stored = storedLine(server, "id=1001&visit=6&plate=12");
        QVERIFY2(stored.startsWith("d|3|0|2645R0001003|254|12|006|01001|||||3|"), stored.constData());
        QVERIFY(storedLine(server, "id=1001&visit=1&plate=3").isEmpty());
        QVERIFY(!view->keysChanged);
    }

    // The change-keys dialog's lookup at the new keys fails, where patient
    // 2001 has this page: the change is refused with the server's message,
    // and neither the page nor the record stored there changes.
    void failedLookupAtTheNewKeysRefusesTheChange()
    {
        QVERIFY(show(3001, 0, 1, 3));
        const QByteArray there = storedLine(server, "id=2001&visit=0&plate=1");
        const QByteArray here = storedLine(server, "id=3001&visit=0&plate=1");
        QVERIFY(there.startsWith("d|1|1|"));
        QVERIFY(!here.isEmpty());
        QSignalSpy moved(view.get(), &ImgView::KeysChanged);
        server.clearLog();
        QString refusal;
        int result = -1;
        QTimer::singleShot(0, view.get(), [&] {
            KeyForm *form = view->keyForm;
            form->newPid->setText(QStringLiteral("2001"));
            QVERIFY(server.faultStatus(QStringLiteral("getrecord"), 500, QStringLiteral("Record store <offline>")));
            ModalSeam::setNextAnswer(QStringLiteral("MesgForm"), 1);
            ModalSeam::setNextAnswer(QStringLiteral("SaveForm"), int(SAVE_INCOMPLETE));
            form->slotOk();
            QVERIFY(server.clearFaults());
            refusal = ModalSeam::lastText();
            result = form->result();
            if (form->isVisible())
                form->reject();
        });
        view->slotFixKey();
        QCOMPARE(ModalSeam::lastDialog(), QStringLiteral("MesgForm"));
        QCOMPARE(refusal, QStringLiteral("Record store &lt;offline&gt;"));
        QCOMPARE(result, int(QDialog::Rejected));
        QCOMPARE(moved.size(), 0);
        // The unlock goes on the connection without a wait for it.
        QTRY_VERIFY2(server.requestLog().contains("cmd=unlock&id=2001"), server.requestLog().constData());
        const QByteArray log = server.requestLog();
        QCOMPARE(countOf(log, "cmd=changekeys"), 0);
        QCOMPARE(storedLine(server, "id=2001&visit=0&plate=1"), there);
        QCOMPARE(storedLine(server, "id=3001&visit=0&plate=1"), here);
        QVERIFY(!view->keysChanged);
    }

    void reportsKeysChangedWhenTheQueriesFailed()
    {
        // Visit 1's vital signs move to visit 7 with a new query; the query
        // is refused after the keys changed.
        QVERIFY(show(1001, 1, 2));
        auto *q = new QC_record(9u);
        q->setKeys(1001, 2, 1);
        q->status = 1;
        q->problem = 3;
        q->setQuery(QStringLiteral("Check the score"));
        q->changed = true;
        view->getWorkingRecord()->addQC(q);
        QSignalSpy moved(view.get(), &ImgView::KeysChanged);
        QSignalSpy added(view.get(), &ImgView::AddNewKeysToTask);
        QSignalSpy opened(view.get(), &ImgView::OpenNewPageOnKeyChange);
        QVERIFY(server.faultStatus(QStringLiteral("putrecord"), 403, QStringLiteral("No permission on this page")));
        ModalSeam::setNextAnswer(QStringLiteral("MesgForm"), 1);
        changeKeys(7, 2, QStringLiteral("Visit misread"), true, 1);
        // The page is under its new keys: the tree follows them, and the
        // message says what was not saved.
        QCOMPARE(moved.size(), 1);
        QCOMPARE(moved.at(0).at(3).toInt(), 7);
        QCOMPARE(added.size(), 1);
        QCOMPARE(opened.size(), 0);
        QVERIFY2(ModalSeam::lastText().contains(
                     QStringLiteral("keys were changed, but its queries and reasons were not saved")),
            qPrintable(ModalSeam::lastText()));
        QVERIFY(ModalSeam::lastText().contains(QStringLiteral("No permission on this page")));
        const QByteArray stored = storedLine(server, "id=1001&visit=7&plate=2");
        QVERIFY2(
            stored.startsWith("d|1|1|2645R0001002|254|2|007|01001|05/11/2026|072.5|128|45|0|1|"), stored.constData());
        // The stored query and reason moved with the page.
        QVERIFY(stored.contains("\nq|1|1|") && stored.contains("\nr|3|1|"));
        QCOMPARE(countOf(server.requestLog(), "movemeta"), 1);
        QVERIFY(!view->keysChanged);
    }

    void isValueChangedFollowsThePageAndItsQueries_data()
    {
        QTest::addColumn<int>("lock");
        QTest::addColumn<int>("widget");
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("changedQuery");
        QTest::addColumn<bool>("expected");
        QTest::newRow("unchanged") << 1 << -1 << QString() << false << false;
        QTest::newRow("nothing locked") << 0 << 5 << QStringLiteral("99") << false << false;
        QTest::newRow("offline") << 4 << 5 << QStringLiteral("99") << false << false;
        QTest::newRow("a new value") << 1 << 5 << QStringLiteral("99") << false << true;
        QTest::newRow("visit with a leading zero") << 1 << 0 << QStringLiteral("01") << false << false;
        QTest::newRow("date in other case") << 1 << 2 << QStringLiteral("05/11/2026") << false << false;
        QTest::newRow("a changed query") << 1 << -1 << QString() << true << true;
    }

    void isValueChangedFollowsThePageAndItsQueries()
    {
        QFETCH(int, lock);
        QFETCH(int, widget);
        QFETCH(QString, value);
        QFETCH(bool, changedQuery);
        QFETCH(bool, expected);
        // The rows compare what is typed with the page as the demo holds it,
        // which an earlier test moved to visit 7: it is stored again here.
        EdcRequest request(s->db.get());
        request.study = s->study.get();
        QVERIFY2(request.putRecord(1001, 2, 1,
                     QStringLiteral("d|2|1|0000/0000000|254|2|1|1001|05/11/2026|72.5|128|35|0|2|*|*|\r\n"), PageCopy()),
            qPrintable(request.message));
        QVERIFY(show(1001, 1, 2));
        view->lockMode = EDC_Lock(lock);
        if (widget >= 0)
            setValue(widget, value);
        view->valueChanged = true;
        if (changedQuery) {
            auto *q = new QC_record(8u);
            q->changed = true;
            view->getWorkingRecord()->addQC(q);
        }
        QCOMPARE(view->isValueChanged(), expected);
        // The flag the data page clears, the view-only page and a pending
        // key change decide before the values do.
        view->valueChanged = false;
        QVERIFY(!view->isValueChanged());
        view->valueChanged = true;
        if (lock == 1) {
            view->keysChanged = true;
            QVERIFY(view->isValueChanged());
            view->keysChanged = false;
            view->viewOnly = true;
            QVERIFY(!view->isValueChanged());
        }
    }

    void choiceLeftAtItsFirstCodeIsNoChangeOnANewPage()
    {
        QVERIFY(show(2001, 1, 2, 2));
        QVERIFY(view->getRecord()->isNew);
        // The smoker box shows its first code ("0") on the empty page.
        setValue(6, QStringLiteral("0"));
        QVERIFY(!view->isValueChanged());
        setValue(6, QStringLiteral("1"));
        QVERIFY(view->isValueChanged());
    }

    void triggerSavesFinalAsIncompleteWithProblems()
    {
        // An edit check gave the empty vital signs page of patient 2001's
        // visit 1 an illegal weight and asked for it final: it goes
        // incomplete, under a new image name.
        RecordTreeItem *patient = s->openPatient(2, 2001);
        RecordTreeItem *page = s->page(patient, 1, 2);
        QVERIFY(page && page->getRecord() && page->getRecord()->isNew);
        page->getRecord()->setField(8u, QStringLiteral("999"));
        view = std::make_unique<ImgView>();
        view->setStudy(s->study.get());
        view->lockMode = EDC_LOCK_PATIENT;
        TrigData trig(2001, 1, 2, 1, 1, QString(), 1);
        QByteArray lines;
        QVERIFY(view->runTrigger(page, &trig, lines));
        QVERIFY2(
            QRegularExpression(QStringLiteral("^d\\|2\\|1\\|\\d{4}R\\d{7}\\|254\\|2\\|001\\|02001\\|\\|999\\.0\\|"))
                .match(QString::fromUtf8(lines))
                .hasMatch(),
            lines.constData());
        QVERIFY(lines.endsWith("|*|*|\r\n"));
        QCOMPARE(view->getWorkMode(), EDC_WORK_MODIFY);
        // The triggered page is never shown.
        QVERIFY(view->dataWidget() && !view->dataWidget()->isVisible());
    }

    void triggerThatChangesNothingSendsNothing()
    {
        // The medication page of patient 3002, saved as the view writes it.
        RecordTreeItem *page = show(3002, 1, 12, 3);
        QVERIFY(page);
        setValue(3, QStringLiteral("150"));
        QVERIFY(saved(SAVE_FINAL));
        // A trigger at its status and level whose checks change nothing:
        // true and no lines.
        view = std::make_unique<ImgView>();
        view->setStudy(s->study.get());
        view->lockMode = EDC_LOCK_PATIENT;
        TrigData same(3002, 1, 12, 1, 1, QString(), 1);
        QByteArray lines;
        QVERIFY(view->runTrigger(page, &same, lines));
        QVERIFY2(lines.isEmpty(), lines.constData());
        // No trigger data, or no item: false.
        QVERIFY(!view->runTrigger(page, nullptr, lines));
        QVERIFY(!view->runTrigger(nullptr, &same, lines));
    }

    void triggerLevelStaysWithinTheSignOffLevels()
    {
        // The site user signs off at levels 1 and 2: a trigger's level 6
        // is written as 2.
        TreeSession site;
        QVERIFY(site.open(server.port(), QStringLiteral("siteuser"), QStringLiteral("Site254go")));
        RecordTreeItem *patient = site.openPatient(1, 1002);
        RecordTreeItem *page = site.page(patient, 2, 2);
        QVERIFY(page && page->getRecord());
        ImgView v;
        v.setStudy(site.study.get());
        v.lockMode = EDC_LOCK_PATIENT;
        TrigData trig(1002, 2, 2, 3, 6, QStringLiteral("ALL"), 1);
        QByteArray lines;
        QVERIFY(v.runTrigger(page, &trig, lines));
        QCOMPARE(v.getSignLevel(), 2);
        QVERIFY2(lines.startsWith("d|3|2|"), lines.constData());
    }

    void routerLineNamesTheStudyAndKeys()
    {
        QCOMPARE(ImgView::routerLine(QStringLiteral("0012/0034567"), 25, 1001, 1, 3),
            QStringLiteral("0012.0034567|Moved from study 25|25|1001|1|3"));
    }

    void studyChangeRoutesEveryFaxedPageThenDeletes()
    {
        // The demo's adverse event page of patient 3001 names a faxed page
        // and holds a second one as a secondary record: both go to the
        // router, then the page is deleted with the approved reason. A third
        // image, a photograph attached as a secondary, is no page raster and
        // stays, even where its kind cannot be learnt from the image itself.
        QCOMPARE(ost::attachPhoto(server.port(), "2612%2F0099001", "id=3001&visit=1&plate=3"), 200);
        RecordTreeItem *page = show(3001, 1, 3, 3);
        QVERIFY(page);
        const QHash<QString, Record *> &secondaries = page->getRecord()->getSecondaryList();
        QCOMPARE(secondaries.size(), 2);
        QCOMPARE(secondaries.value(QStringLiteral("2612/0004002"))->imageType(), QStringLiteral("png"));
        QCOMPARE(secondaries.value(QStringLiteral("2612/0099001"))->imageType(), QStringLiteral("jpg"));
        QSignalSpy deleted(view.get(), &ImgView::PageDeleted);
        server.clearLog();
        QVERIFY(server.faultStatus(QStringLiteral("getimage"), 500));
        // The dialog's study change names the page and the study it joins.
        KeyForm *form = view->keyForm;
        QVERIFY(form);
        form->studyCk->setChecked(true);
        form->newStudy = 255;
        form->oldPatient = 3001;
        form->oldVisit = 1;
        form->oldPlate = 3;
        // The delete is refused after the router took the page: the message
        // says so, and the page stays here as it was.
        const QByteArray here = storedLine(server, "id=3001&visit=1&plate=3");
        QVERIFY(server.faultStatus(QStringLiteral("putrecord"), 500, QStringLiteral("The store is busy")));
        ModalSeam::setNextAnswer(QStringLiteral("MesgForm"), 1);
        view->slotFixStudyNumber(255);
        QVERIFY(server.clearFaults());
        QCOMPARE(deleted.size(), 0);
        QVERIFY2(ModalSeam::lastText().contains(
                     QStringLiteral("The page was sent to the router but was not deleted from this study.")),
            qPrintable(ModalSeam::lastText()));
        QCOMPARE(storedLine(server, "id=3001&visit=1&plate=3"), here);
        QVERIFY(!view->getWorkingRecord()->getRSN(6u, true));
        const QByteArray log = server.requestLog();
        for (const char *image : { "2612.0004001", "2612.0004002" })
            QVERIFY2(log.contains(QByteArray(QByteArray("cmd=newrouterimage&info=") + image
                         + "%7CMoved%20from%20study%20254%7C254%7C3001%7C1%7C3&useserverimage")),
                log.constData());
        QVERIFY2(!log.contains("info=2612.0099001"), log.constData());

        // Tried again: the page is in the router already and goes no second
        // time; the delete goes through.
        server.clearLog();
        ModalSeam::clear();
        view->slotFixStudyNumber(255);
        QCOMPARE(deleted.size(), 1);
        QCOMPARE(int(server.requestLog().count("cmd=newrouterimage")), 0);
        QVERIFY(storedLine(server, "id=3001&visit=1&plate=3").isEmpty());
        QVERIFY(dataFile(server, QStringLiteral("studies/254/audit.log"))
                    .contains("|3001,1,3|3001,1,3|r|1|1|0000/0000000|254|3|1|3001|4||Keys [3001,1,3] identified as "
                              "belonging to study 255|"));
    }

    // The site user, without the blinded right, opens a page of 1001 whose
    // masked weight has a query and whose hidden pressure has a reason, and
    // saves a new pain score: its page was sent without them, and its save
    // leaves them, and the weight and pressure, as the server holds them.
    void aSaveWithoutTheBlindedRightKeepsWhatItWasNotSent()
    {
        const QByteArray keys = "id=1001&visit=4&plate=2";
        auto monitor = ost::studySession(server.port());
        QVERIFY(monitor);
        const ost::VxReply put = monitor->post("/DEdid?cmd=putrecord&" + keys,
            "d|2|1|0000/0000000|254|2|4|1001|20/11/2026|74.0|131|30|0|2|*|*|\r\n"
            "q|1|1|0000/0000000|254|2|4|1001|6|1||||Weight (kg)|74.0|3|1|Please weigh again||*|*||1\r\n"
            "r|1|1|0000/0000000|254|2|4|1001|7|OTH|Taken on the left arm|*|*|\r\n");
        QVERIFY2(put.status == 200, put.reason.constData());
        auto blindedLines = [&] {
            QByteArrayList out;
            for (const QByteArray &line : server.storedPage(keys).split('\n'))
                if (line.startsWith("q|") || line.startsWith("r|"))
                    out.append(line);
            return out;
        };
        const QByteArrayList before = blindedLines();
        QCOMPARE(before.size(), 2);

        auto site = std::make_unique<TreeSession>();
        QVERIFY(site->open(server.port(), QStringLiteral("siteuser"), QStringLiteral("Site254go")));
        std::swap(s, site);
        const auto back = qScopeGuard([&] {
            view.reset();
            std::swap(s, site);
        });
        QVERIFY(show(1001, 4, 2));
        QVERIFY(view->getRecord()->getQcList().isEmpty());
        setValue(5, QStringLiteral("44"));
        server.clearLog();
        QVERIFY(saved(SAVE_FINAL));
        QCOMPARE(countOf(server.requestLog(), "cmd=putrecord&" + keys), 1);
        const QList<QByteArray> after = storedLine(server, keys).split('|');
        QCOMPARE(after.mid(9, 3), QList<QByteArray>({ "74.0", "131", "44" }));
        QCOMPARE(blindedLines(), before);
    }

    void keyPaddingAndFieldCountFitting()
    {
        Plate *p2 = s->study->getPlate(2u);
        QVERIFY(p2);
        Field *visit = p2->getField(5u);
        QVERIFY(visit);
        QCOMPARE(PageLines::padKey(QStringLiteral("7"), visit, false), QStringLiteral("007"));
        QCOMPARE(PageLines::padKey(QStringLiteral("00012"), visit, false), QStringLiteral("012"));
        QCOMPARE(PageLines::padKey(QStringLiteral("1234"), visit, false), QStringLiteral("1234"));
        QCOMPARE(PageLines::fitFieldCount(QStringLiteral("1|1|img|254|3|1|1001||||||1|c|m"), 15, 13),
            QStringLiteral("1|1|img|254|3|1|1001||||1|c|m"));
        QCOMPARE(PageLines::fitFieldCount(QStringLiteral("1|1|img|254|3|1|1001||1|c|m"), 11, 13),
            QStringLiteral("1|1|img|254|3|1|1001||||1|c|m"));
    }
};
OST_TEST(ImgViewSaveTest)

#include "tst_imgviewsave.moc"
