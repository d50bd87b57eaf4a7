#include "AttachedPhoto.h"
#include "FaxFixture.h"
#include "PdfTools.h"
#include "WhenModal.h"

#include "editcheck/EcTrigger.h"
#include "entry/EDC.h"
#include "entry/gui/FieldWidget.h"
#include "entry/gui/VXcheckWidget.h"
#include "entry/gui/VXlineWidget.h"
#include "fax/FaxKeyForm.h"
#include "fax/FaxPrintForm.h"
#include "model/Field.h"
#include "model/QcRecord.h"
#include "model/Record.h"
#include "model/RsnRecord.h"
#include "output/gui/EdcPrint.h"
#include "output/gui/EmailForm.h"
#include "util/gui/WindowPlacement.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>

namespace {

QByteArray storedLine(const ost::VxServerProcess &server, const QByteArray &keys)
{
    return server.storedPage(keys);
}

// Whether another session can take the lock of the keys (and gives it back).
bool lockFree(quint16 port, const QByteArray &keys)
{
    int status = 0;
    if (!otherClientGet(port, "/DEdid?cmd=lock&" + keys, &status))
        return false;
    if (status != 200)
        return false;
    otherClientGet(port, "/DEdid?cmd=unlock&" + keys);
    return true;
}

} // namespace

// One vxserver and one signed-in fax session for a whole test class, the
// page view's last status line kept; each test leaves no fault behind.
class FaxViewServerFixture : public QObject
{
    Q_OBJECT
protected:
    ost::VxServerProcess server;
    std::unique_ptr<FaxSession> s;
    QString lastStatus;

private slots:
    void initTestCase()
    {
        OST_START_TRUSTED_SERVER(server);
        s = std::make_unique<FaxSession>();
        QVERIFY(s->open(server.port()));
        connect(s->view.get(), &FaxView::RecordStatusMessage, this,
            [this](const QString &text, const QPixmap &) { lastStatus = text; });
    }

    void cleanup()
    {
        server.clearFaults();
        ModalSeam::clear();
    }
};

// The fax view's road against vxserver: new pages listed, keyed and locked,
// resolved against a stored record, saved, deleted and routed, and the
// locks given back on every way out.
class FaxViewServerTest : public FaxViewServerFixture
{
    Q_OBJECT

    FaxTreeItem *openNew(const QString &name)
    {
        if (!s->retrieve())
            return nullptr;
        return s->openPage(name);
    }

private slots:
    void init()
    {
        lastStatus.clear();
        ModalSeam::clear();
    }

    void listsTheDemoQueue()
    {
        QVERIFY(s->retrieve());
        QStringList names;
        for (int i = 0; i < s->tree->faxCount(); ++i)
            names << FaxTree::getFaxName(s->tree->faxItem(i));
        QCOMPARE(names, QStringList({ "2612/0015001", "2612/0015002", "2612/0016001" }));
        FaxTreeItem *noId = s->row(QStringLiteral("2612/0015002"));
        QVERIFY(noId->text(FaxTreeItem::ColId).isEmpty());
        QCOMPARE(noId->text(FaxTreeItem::ColVisit), QStringLiteral("1"));
        QVERIFY(s->tree->requestNewRecordCount());
        QCOMPARE(s->tree->newPageCount, 3);
        // The set is held for this session: another session counts it in use.
        int status = 0;
        QVERIFY(otherClientGet(server.port(),
            "/DEdid?cmd=newrecords&last_raster=0000%2F0000000&plates=%2A"
            "&visits=%2A&count=20&ascending&by_record&manual=&readonly=",
            &status));
        QCOMPARE(status, 200);
        s->tree->unlockAll();
    }

    // The monitor may see blinded values: the page's fields show them once
    // the page's keys are locked, not before, and the view tells the Faxes
    // tab so, whose page image then shows the fax's own ink for them.
    void theBlindedRightShowsOnceTheKeysAreLocked()
    {
        FaxTreeItem *item = openNew(QStringLiteral("2612/0016001"));
        QVERIFY(item);
        QSignalSpy access(s->view.get(), &FaxView::BlindedAccessChanged);
        QVERIFY(!s->view->showsBlinded());
        QVERIFY(!s->view->getDataWidget()->hasAccessBlinded());
        QVERIFY(s->view->verifyAndLockNewKeys());
        QVERIFY(s->view->showsBlinded());
        QVERIFY(!access.isEmpty());
        QCOMPARE(access.last().first().toBool(), true);
        s->tree->unlockAll();
    }

    void aNewPageOpensUnlockedAndLocksAtTheFirstDataField()
    {
        FaxTreeItem *item = openNew(QStringLiteral("2612/0016001"));
        QVERIFY(item);
        QCOMPARE(s->view->getFaxItem(), item);
        QVERIFY(s->view->getDataWidget() && s->view->getDataWidget()->fieldCount() == 7);
        QCOMPARE(s->tree->lockCount(), 0);
        QVERIFY(!s->view->isPageOpen());
        server.clearLog();
        QVERIFY(s->view->verifyAndLockNewKeys());
        QVERIFY(s->view->isPageOpen());
        QVERIFY(s->tree->isLocked(2001, 1, 2));
        const QByteArray log = server.requestLog();
        QVERIFY(log.contains("cmd=lock&id=2001&visit=1&plate=2"));
        QVERIFY(log.contains("cmd=getrecord&id=2001&plate=2&visit=1") || log.contains("cmd=getrecord&id=2001"));
        QVERIFY(!lockFree(server.port(), "id=2001&visit=1&plate=2"));
    }

    void aFirstSaveSendsNewAndLeavesTheQueue()
    {
        FaxTreeItem *item = s->tree->getWorkingItem();
        QVERIFY(item && FaxTree::getFaxName(item) == QStringLiteral("2612/0016001"));
        QVERIFY(s->view->isPageOpen());
        ModalSeam::setNextAnswer(QStringLiteral("MesgForm"), 1);
        QVERIFY2(s->view->save(FaxView::SAVE_INCOMPLETE), qPrintable(s->view->lastSaveError()));
        QVERIFY2(s->view->lastPutBody.startsWith("n|2|1|2612/0016001|254|2|"), s->view->lastPutBody.constData());
        QCOMPARE(item->getFaxStatus(), int(FAX_INCOMPLETE));
        const QByteArray stored = storedLine(server, "id=2001&visit=1&plate=2");
        QVERIFY2(stored.startsWith("d|2|1|2612/0016001|254|2|1|2001|10/12/2026|"), stored.constData());
        // Filed: the page is gone from the queue.
        s->tree->unlockAll();
        QVERIFY(s->retrieve());
        QVERIFY(!s->row(QStringLiteral("2612/0016001")));
        QVERIFY(s->tree->requestNewRecordCount());
        QCOMPARE(s->tree->newPageCount, 2);
    }

    void aHeldKeyIsRefused()
    {
        int status = 0;
        QVERIFY(otherClientGet(server.port(), "/DEdid?cmd=lock&id=1002&visit=0&plate=1", &status));
        QCOMPARE(status, 200);
        FaxTreeItem *item = openNew(QStringLiteral("2612/0015001"));
        QVERIFY(item);
        QVERIFY(!s->view->verifyAndLockNewKeys());
        QCOMPARE(lastStatus, QStringLiteral("This key is locked by another user"));
        QVERIFY(!s->view->isPageOpen());
        QCOMPARE(s->tree->lockCount(), 0);
        otherClientGet(server.port(), "/DEdid?cmd=unlock&id=1002&visit=0&plate=1");
    }

    void aStoredRecordAsksToBeLoaded()
    {
        FaxTreeItem *item = openNew(QStringLiteral("2612/0015001"));
        QVERIFY(item);
        // The stored page is at level 4.
        s->view->setSignLevel(4, false);
        ModalSeam::setNextAnswer(QStringLiteral("AskForm"), 1);
        ModalSeam::setNextAnswer(QStringLiteral("DisplayForm"), 1);
        QVERIFY(s->view->verifyAndLockNewKeys());
        QCOMPARE(ModalSeam::lastDialog(), QStringLiteral("AskForm"));
        QCOMPARE(ModalSeam::lastTitle(), QStringLiteral("Ostrella - Duplicate Record"));
        QVERIFY2(ModalSeam::lastText().contains(QStringLiteral("Do you wish to load this record?")),
            qPrintable(ModalSeam::lastText()));
        QVERIFY(ModalSeam::lastText().contains(QStringLiteral("<b>Patient:</b> 1002, <b>Visit:</b> 0")));
        QVERIFY(item->isRecordSwap());
        QCOMPARE(s->view->getRecord(), item->getRecord());
        QVERIFY(!item->getRecord()->isNew);
        // The stored record now carries the new page as its image.
        QCOMPARE(item->getRecord()->getImageName(), QStringLiteral("2612/0015001"));
        QVERIFY(s->view->isPageOpen());

        // Saved final: the new page becomes the record's image, the former
        // image stays as a secondary, and the page leaves the queue.
        ModalSeam::setNextAnswer(QStringLiteral("MesgForm"), 1);
        QVERIFY2(s->view->save(FaxView::SAVE_FINAL), qPrintable(s->view->lastSaveError()));
        QVERIFY(s->view->lastPutBody.startsWith("n|1|4|2612/0015001|254|1|"));
        const QByteArray stored = storedLine(server, "id=1002&visit=0&plate=1");
        QVERIFY2(stored.startsWith("d|1|4|2612/0015001|254|1|0|1002|DEF|"), stored.constData());
        QCOMPARE(item->getFaxStatus(), int(FAX_FINAL));
        s->view->setSignLevel(1, false);
    }

    void declinedDuplicateInvitesAKeyFix()
    {
        // A page re-keyed onto the stored enrolment page of 1002, declined.
        s->tree->unlockAll();
        FaxTreeItem *item = openNew(QStringLiteral("2612/0015002"));
        QVERIFY(item);
        item->setText(FaxTreeItem::ColId, QStringLiteral("1001"));
        item->setText(FaxTreeItem::ColVisit, QStringLiteral("1"));
        FaxView::x_pid = 1001;
        FaxView::x_vst = 1;
        ModalSeam::setNextAnswer(QStringLiteral("AskForm"), 0);
        QVERIFY(!s->view->verifyAndLockNewKeys());
        QCOMPARE(lastStatus, QStringLiteral("Fix keys or <u>click here</u> to load existing record"));
        QCOMPARE(s->tree->lockCount(), 0);
        QTRY_VERIFY(lockFree(server.port(), "id=1001&visit=1&plate=2"));
    }

    void keyChecks_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("visit");
        QTest::addColumn<QString>("status");
        QTest::newRow("no id") << ""
                               << "1"
                               << "Patient ID is required.";
        QTest::newRow("no visit") << "2001"
                                  << ""
                                  << "Visit number is required.";
        QTest::newRow("neither") << ""
                                 << ""
                                 << "Patient ID and visit are required.";
        QTest::newRow("visit 65536") << "2001"
                                     << "65536"
                                     << "Invalid visit: 65536";
        // 65535 passes the range check, and is then refused as the key
        // dialog refuses a visit the page's visit field cannot hold.
        QTest::newRow("visit 65535") << "2001"
                                     << "65535"
                                     << "Assessment 65535 is larger than storage size";
        QTest::newRow("visit 2") << "2001"
                                 << "2"
                                 << "";
    }

    void keyChecks()
    {
        QFETCH(QString, id);
        QFETCH(QString, visit);
        QFETCH(QString, status);
        s->tree->unlockAll();
        FaxTreeItem *item = openNew(QStringLiteral("2612/0015002"));
        QVERIFY(item);
        item->setText(FaxTreeItem::ColId, id);
        item->setText(FaxTreeItem::ColVisit, visit);
        // As if the keys were typed on the page.
        FaxView::x_pid = 1;
        FaxView::x_vst = 1;
        FaxView::x_plt = 2;
        s->view->verifyKeys = true;
        const bool ok = s->view->verifyAndLockNewKeys();
        if (status.isEmpty()) {
            // A visit the page may be filed under is locked and opened.
            QVERIFY2(ok, qPrintable(lastStatus));
            QVERIFY(s->tree->isLocked(2001, 2, 2));
        } else {
            QVERIFY(!ok);
            QCOMPARE(lastStatus, status);
            QCOMPARE(s->tree->lockCount(), 0);
        }
    }

    void anUntypedPageOpensWithoutRequests()
    {
        s->tree->unlockAll();
        FaxTreeItem *item = openNew(QStringLiteral("2612/0015002"));
        QVERIFY(item);
        server.clearLog();
        // Drawn with no patient id: the keys are incomplete.
        QCOMPARE(FaxView::x_pid, qint64(-100));
        QVERIFY(s->view->verifyAndLockNewKeys());
        QVERIFY(!server.requestLog().contains("cmd=lock"));
        QVERIFY(!s->view->isPageOpen());
    }

    void aFailedFetchAtNewKeysLeavesThePageViewOnly()
    {
        s->tree->unlockAll();
        FaxTreeItem *item = openNew(QStringLiteral("2612/0015002"));
        QVERIFY(item);
        item->setText(FaxTreeItem::ColId, QStringLiteral("2001"));
        FaxView::x_pid = 2001;
        QVERIFY(server.faultStatus(QStringLiteral("getrecord"), 500, QStringLiteral("Store is down")));
        ModalSeam::setNextAnswer(QStringLiteral("MesgForm"), 1);
        QVERIFY(!s->view->verifyAndLockNewKeys());
        QVERIFY(!s->view->isPageOpen());
        QCOMPARE(s->tree->lockCount(), 0);
        QTRY_VERIFY(lockFree(server.port(), "id=2001&visit=1&plate=2"));
    }

    void aFiledPageLocksAndFetchesAndReleasesOnFailure()
    {
        s->tree->unlockAll();
        // The page filed above, listed again as a filed row.
        QString text = QStringLiteral("0|0|2612/0016001|254|2|1|2001|");
        QTextStream stream(&text);
        s->tree->buildFaxList(stream);
        FaxTreeItem *item = s->row(QStringLiteral("2612/0016001"));
        QVERIFY(item);
        item->setFaxStatus(FAX_PENDING, true);
        QSignalSpy selected(s->tree.get(), &FaxTree::FaxSelected);
        QVERIFY(server.faultStatus(QStringLiteral("getrecord"), 500, QStringLiteral("Store is down")));
        ModalSeam::setNextAnswer(QStringLiteral("MesgForm"), 1);
        s->tree->slotAboutToChange(item);
        QVERIFY(selected.isEmpty());
        QCOMPARE(ModalSeam::lastText(), QStringLiteral("Store is down"));
        QCOMPARE(s->tree->lockCount(), 0);
        QTRY_VERIFY(lockFree(server.port(), "id=2001&visit=1&plate=2"));
        server.clearFaults();

        // Opened again: locked, fetched and drawn.
        s->tree->deleteAllFax();
        QTextStream again(&text);
        s->tree->buildFaxList(again);
        item = s->row(QStringLiteral("2612/0016001"));
        item->setFaxStatus(FAX_PENDING, true);
        selected.clear();
        s->tree->slotAboutToChange(item);
        QCOMPARE(selected.size(), 1);
        QCOMPARE(s->view->getFaxItem(), item);
        QVERIFY(s->tree->isLocked(2001, 1, 2));
        QVERIFY(!item->getRecord()->isNew);
        QCOMPARE(item->getRecord()->getField(7u), QStringLiteral("10/12/2026"));
    }

    void noLockOutlivesTheList()
    {
        QVERIFY(s->tree->isLocked(2001, 1, 2));
        QVERIFY(!lockFree(server.port(), "id=2001&visit=1&plate=2"));
        s->makeList();
        QTRY_VERIFY(lockFree(server.port(), "id=2001&visit=1&plate=2"));
    }

    // A filed page goes to the router with its own image and its "ras" and
    // "png" secondary images only: the photograph attached beside them
    // stays, even where its kind cannot be learnt from the image itself.
    void filedPageRoutesItsPageRastersOnly()
    {
        s->tree->unlockAll();
        QCOMPARE(ost::attachPhoto(server.port(), "2612%2F0099002", "id=3001&visit=1&plate=3"), 200);
        // The demo's adverse event page of patient 3001, listed as a filed
        // row, opened: the list reads its record with the secondary images.
        s->tree->deleteAllFax();
        QString text = QStringLiteral("0|0|2612/0004001|254|3|1|3001|");
        QTextStream stream(&text);
        s->tree->buildFaxList(stream);
        FaxTreeItem *item = s->row(QStringLiteral("2612/0004001"));
        QVERIFY(item);
        item->setFaxStatus(FAX_FINAL, true);
        s->tree->slotAboutToChange(item);
        QVERIFY(item->getRecord());
        const QHash<QString, Record *> &secondaries = item->getRecord()->getSecondaryList();
        QCOMPARE(secondaries.size(), 2);
        QCOMPARE(secondaries.value(QStringLiteral("2612/0004002"))->imageType(), QStringLiteral("png"));
        QCOMPARE(secondaries.value(QStringLiteral("2612/0099002"))->imageType(), QStringLiteral("jpg"));

        server.clearLog();
        QVERIFY(server.faultStatus(QStringLiteral("getimage"), 500));
        QVERIFY(s->tree->requestSendToRouter(item, 255));
        server.clearFaults();
        const QByteArray log = server.requestLog();
        QCOMPARE(int(log.count("cmd=newrouterimage")), 2);
        QVERIFY(log.contains("info=2612.0004002%7C") && log.contains("info=2612.0004001%7C"));
        QVERIFY2(!log.contains("info=2612.0099002"), log.constData());
        QVERIFY(!log.contains("operation=removewithimage"));
        s->tree->unlockAll();
        s->tree->deleteAllFax();
    }

    void neverFiledPageRoutedLeavesTheQueue()
    {
        FaxTreeItem *item = openNew(QStringLiteral("2612/0015002"));
        QVERIFY(item);
        server.clearLog();
        QVERIFY(s->tree->requestSendToRouter(item, 255));
        const QByteArray log = server.requestLog();
        QCOMPARE(int(log.count("cmd=newrouterimage")), 1);
        QVERIFY(log.contains("2612.0015002"));
        QVERIFY(log.contains("operation=removewithimage"));
        s->tree->unlockAll();
        QVERIFY(s->retrieve());
        QVERIFY(!s->row(QStringLiteral("2612/0015002")));
    }

    void filedPageRoutesItsSecondariesAndStays()
    {
        // The enrolment page of 1002 now has the new page as its image and
        // its former image as a secondary.
        s->tree->unlockAll();
        QString text = QStringLiteral("0|0|2612/0015001|254|1|0|1002|");
        QTextStream stream(&text);
        s->tree->buildFaxList(stream);
        FaxTreeItem *item = s->row(QStringLiteral("2612/0015001"));
        QVERIFY(item);
        item->setFaxStatus(FAX_FINAL, true);
        s->tree->slotAboutToChange(item);
        QVERIFY(item->getRecord());
        server.clearLog();
        QVERIFY(s->tree->requestSendToRouter(item, 255));
        const QByteArray log = server.requestLog();
        QVERIFY(!log.contains("removewithimage"));
        QVERIFY(log.contains("2612.0015001"));
    }

    void contextOfAPage()
    {
        s->tree->unlockAll();
        QString text = QStringLiteral("0|0|2612/0015002|254|2|1||");
        QTextStream stream(&text);
        s->tree->buildFaxList(stream);
        FaxTreeItem *item = s->row(QStringLiteral("2612/0015002"));
        QVERIFY(s->tree->requestFaxContext(item));
        QCOMPARE(s->tree->contextText,
            QStringLiteral("<b>Fax Name:</b> 2612/0015002<br><b>Page:</b> 2 of 2<br><b>Sender ID:</b> +44 1000 "
                           "000002<br><b>Received On:</b> 26/12/05 09:10:00"));
        QString receipt = QStringLiteral("old|line|1|\n<x>|\"26/12/05\"|3|");
        QTextStream r(&receipt);
        s->tree->buildContext(r, item);
        QVERIFY(s->tree->contextText.contains(QStringLiteral("<b>Sender ID:</b> &lt;x&gt;")));
        QVERIFY(!s->tree->contextText.contains(QLatin1Char('"')));
        QVERIFY(s->tree->contextText.contains(QStringLiteral("2 of 3")));
    }

    void keyPadding_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("width");
        QTest::addColumn<QString>("padded");
        QTest::newRow("short") << "7" << 3 << "007";
        QTest::newRow("long") << "0007" << 3 << "007";
        QTest::newRow("longer digits") << "1234" << 3 << "1234";
        QTest::newRow("no width") << "0007" << 0 << "0007";
    }

    void keyPadding()
    {
        QFETCH(QString, text);
        QFETCH(int, width);
        QFETCH(QString, padded);
        QCOMPARE(FaxView::padKey(text, width), padded);
    }

    void aTriggerPlateOfAnUnknownPlateIsNotOpened()
    {
        QVERIFY(!s->tree->openTriggerPlate(2001, 1, 999));
        FaxTreeItem *item = s->tree->openTriggerPlate(2001, 3, 2);
        QVERIFY(item);
        QCOMPARE(item->getFaxStatus(), int(FAX_NEW));
        QCOMPARE(item->text(FaxTreeItem::ColPlate), QStringLiteral("2"));
        delete item;
    }

    void aTriggerPageIsFilledBehindTheShownOne()
    {
        FaxTreeItem *item = s->tree->openTriggerPlate(2001, 3, 2);
        QVERIFY(item);
        TrigData entry(2001, 3, 2, 1, 1, QString(), 0);
        QByteArray out;
        server.clearLog();
        const bool ok = s->view->runTrigger(item, &entry, out);
        QVERIFY(ok);
        // A new page is named from the study's sequence (a page entered on
        // screen, "R" in fifth place); its keys padded to
        // the fields' widths; the times left to the server.
        QVERIFY(server.requestLog().contains("cmd=sequence"));
        QVERIFY2(out.startsWith("d|1|1|"), out.constData());
        const QList<QByteArray> parts = out.split('|');
        QVERIFY(parts.size() > 7);
        QVERIFY(QRegularExpression(QStringLiteral("^\\d{4}R\\d{7}$")).match(QString::fromLatin1(parts[3])).hasMatch());
        QCOMPARE(parts[4], QByteArray("254"));
        QCOMPARE(parts[5], QByteArray("2"));
        QCOMPARE(parts[6], QByteArray("003"));
        QCOMPARE(parts[7].toLongLong(), 2001LL);
        QVERIFY(!s->tree->isLocked(2001, 3, 2));
    }

    // "No Code" on a field holding a missing-value code undoes only what
    // method 4 resolved: reasons (2) and blank or illegal values (3) stay.
    void noCodeUndoesOnlyTheMissingValueResolution()
    {
        // The list owns the item; the view keeps it as its page.
        FaxTreeItem *item = s->tree->openTriggerPlate(2001, 5, 2);
        QVERIFY(item);
        s->view->drawPlate(2, item, false, true, true);
        DataWidget *canvas = s->view->getDataWidget();
        QVERIFY(canvas && canvas->fieldCount() > 2);
        FieldWidget *w = canvas->getFieldWidget(2);
        QVERIFY(w && w->getField());
        const unsigned number = w->getField()->getNumber(true);
        Record *edit = s->view->getEditRecord();
        QVERIFY(edit);
        auto resolved = [&](int problem, int method) {
            auto *q = new QC_record(number);
            q->problem = problem;
            q->status = 3;
            q->resolveMethod = method;
            edit->addQC(q);
            return q;
        };
        QC_record *byReason = resolved(3, 2);
        QC_record *byBlank = resolved(2, 3);
        QC_record *byCode = resolved(1, 4);
        FaxView::curr_field = w;
        const QString code = s->study->missingMap.getCode(QStringLiteral("Not done"));
        QCOMPARE(code, QStringLiteral(".N"));
        w->setFieldValue(QString());
        w->setMissingValue(code);
        QVERIFY(w->isMissingValue());
        s->view->slotFieldMarkMissing(QStringLiteral("No Code"));
        QVERIFY(!w->isMissingValue());
        QCOMPARE(byCode->status, 1);
        QCOMPARE(byReason->status, 3);
        QCOMPARE(byBlank->status, 3);
        // "No Code" on a blank field without a code changes nothing.
        byCode->status = 3;
        s->view->slotFieldMarkMissing(QStringLiteral("no code"));
        QCOMPARE(byCode->status, 3);
        QCOMPARE(byReason->status, 3);
        QCOMPARE(byBlank->status, 3);
        FaxView::curr_field = nullptr;
    }

    // A page never saved is re-keyed without locks or fetches: the dialog
    // only says which keys the page will be saved under.
    void theKeyDialogRekeysANewPageWithoutRequests()
    {
        FaxTreeItem *item = s->tree->openTriggerPlate(2001, 1, 2);
        QVERIFY(item);
        FaxKeyForm form(s->study.get());
        form.setFaxItem(item, 1, 0);
        QVERIFY(!form.isSavedPage());
        QCOMPARE(form.windowTitle(), QStringLiteral("Ostrella - Change Barcode"));
        QCOMPARE(form.oldPnum->text(), QStringLiteral("002"));
        QSignalSpy fixed(&form, &FaxKeyForm::FixFaxKeys);
        form.newPnum->setText(QStringLiteral("003"));
        QVERIFY(form.okBtn->isEnabled());
        server.clearLog();
        ModalSeam::setNextAnswer(QStringLiteral("MesgForm"), 1);
        ModalSeam::setNextAnswer(QStringLiteral("AskForm"), 1);
        form.slotOk();
        QVERIFY2(fixed.size() == 1, qPrintable(ModalSeam::lastText()));
        QCOMPARE(fixed.at(0).at(0).toInt(), 1);
        QCOMPARE(fixed.at(0).at(1).toInt(), 3);
        QVERIFY(!server.requestLog().contains("cmd=lock"));
        QVERIFY(!server.requestLog().contains("cmd=getrecord"));
        // A study number of 0, 256 or the open study keeps OK off.
        for (const char *n : { "0", "256", "254" }) {
            form.newSnum->setText(QString::fromLatin1(n));
            QVERIFY(!form.okBtn->isEnabled());
        }
    }

    // A new page whose assessment was not read: the key dialog shows none
    // and names it "(none)" in the change it asks about; a study change
    // asks what it does, without a warning of stored data the page lacks.
    void theKeyDialogOfAPageWithoutAnAssessment()
    {
        FaxTreeItem *item = s->tree->openTriggerPlate(2001, 1, 2);
        QVERIFY(item);
        item->setText(FaxTreeItem::ColVisit, QString());
        FaxKeyForm form(s->study.get());
        form.setFaxItem(item, 1, 0);
        QCOMPARE(form.oldVnum->text(), QString());

        QSignalSpy routed(&form, &FaxKeyForm::FixStudyNumber);
        form.studyCk->setChecked(true);
        form.newSnum->setText(QStringLiteral("12"));
        QVERIFY(form.okBtn->isEnabled());
        ModalSeam::clear();
        ModalSeam::setNextAnswer(QStringLiteral("AskForm"), 0);
        form.slotOk();
        QCOMPARE(ModalSeam::lastTitle(), QStringLiteral("Ostrella - Change Barcode"));
        const QString asked = ModalSeam::lastText();
        QVERIFY2(asked.contains(QStringLiteral("does not belong to study <b>254</b> and should belong to study "
                                               "<b>012</b>.<p>Changing the study number will send this page to "
                                               "the router.</p>\nOK to continue?")),
            qPrintable(asked));
        QVERIFY2(!asked.contains(QStringLiteral("will be deleted")), qPrintable(asked));
        QCOMPARE(routed.size(), 0);

        form.studyCk->setChecked(false);
        form.newPnum->setText(QStringLiteral("003"));
        form.newVnum->setText(QStringLiteral("1"));
        ModalSeam::clear();
        ModalSeam::setNextAnswer(QStringLiteral("AskForm"), 0);
        form.slotOk();
        QCOMPARE(ModalSeam::lastDialog(), QStringLiteral("AskForm"));
        QVERIFY2(ModalSeam::lastText().contains(QStringLiteral("<br> - the assessment from <b>(none)</b> to <b>1</b>")),
            qPrintable(ModalSeam::lastText()));
    }

    // The new keys' lock never outlives the dialog's
    // next use, a cancelled save or a failed key-change save.
    void noLockOutlivesAFailedKeyChange()
    {
        FaxTreeItem *item = s->tree->openTriggerPlate(2001, 1, 2);
        QVERIFY(item);
        item->setFaxStatus(FAX_INCOMPLETE, true);
        s->view->drawPlate(2, item, false, true, true);
        FaxKeyForm *form = s->view->keyForm;
        QVERIFY(form);
        form->setFaxItem(item, 1, 0);
        QVERIFY(form->isSavedPage());
        QCOMPARE(form->windowTitle(), QStringLiteral("Ostrella - Change Keys"));

        // setFaxItem gives back a lock left from an earlier use.
        form->toPid = 2001;
        form->toVisit = 2;
        form->toPlate = 2;
        QString error;
        QVERIFY(form->lockNewKeys(error));
        QVERIFY(!lockFree(server.port(), "id=2001&visit=2&plate=2"));
        form->setFaxItem(item, 1, 0);
        QVERIFY(!form->holdsNewKeysLock());
        QVERIFY(lockFree(server.port(), "id=2001&visit=2&plate=2"));

        // A cancelled save gives the new keys back.
        form->newVnum->setText(QStringLiteral("2"));
        form->rsnVal->setPlainText(QStringLiteral("wrong visit"));
        QVERIFY(form->okBtn->isEnabled());
        server.clearLog();
        ModalSeam::setNextAnswer(QStringLiteral("MesgForm"), 1);
        ModalSeam::setNextAnswer(QStringLiteral("SaveForm"), 0);
        form->slotOk();
        QVERIFY2(server.requestLog().contains("cmd=lock&id=2001&visit=2&plate=2"), qPrintable(ModalSeam::lastText()));
        QCOMPARE(ModalSeam::lastDialog(), QStringLiteral("SaveForm"));
        QVERIFY(!form->holdsNewKeysLock());
        QVERIFY(lockFree(server.port(), "id=2001&visit=2&plate=2"));

        // A failed key-change save gives them back too.
        QSignalSpy moved(form, &FaxKeyForm::FixDbKeys);
        QVERIFY(server.faultStatus(QStringLiteral("changekeys"), 500, QStringLiteral("Store is down")));
        for (int i = 0; i < 3; ++i)
            ModalSeam::setNextAnswer(QStringLiteral("MesgForm"), 1);
        ModalSeam::setNextAnswer(QStringLiteral("SaveForm"), 2);
        form->slotOk();
        QCOMPARE(moved.size(), 1);
        QVERIFY(server.requestLog().contains("cmd=changekeys"));
        QVERIFY(!form->holdsNewKeysLock());
        QVERIFY(lockFree(server.port(), "id=2001&visit=2&plate=2"));
        QVERIFY(!s->view->keyChangePending);
        QCOMPARE(item->text(FaxTreeItem::ColVisit), QStringLiteral("1"));

        // A key change that goes through: the list adopts the new keys' lock
        // and the page shows its new keys.
        server.clearFaults();
        server.clearLog();
        ModalSeam::clear();
        ModalSeam::setNextAnswer(QStringLiteral("MesgForm"), 1);
        ModalSeam::setNextAnswer(QStringLiteral("SaveForm"), 2);
        form->slotOk();
        QCOMPARE(moved.size(), 2);
        QVERIFY2(s->view->lastSaveError().isEmpty(), qPrintable(s->view->lastSaveError()));
        QVERIFY(!form->holdsNewKeysLock());
        QVERIFY(s->tree->isLocked(2001, 2, 2));
        QCOMPARE(item->text(FaxTreeItem::ColVisit), QStringLiteral("2"));
        const QByteArray stored = storedLine(server, "id=2001&visit=2&plate=2");
        // (The item was made for the test: its record carries no image name.)
        QVERIFY2(stored.startsWith("d|2|1|") && stored.split('|').value(6).toInt() == 2, stored.constData());
        QVERIFY(storedLine(server, "id=2001&visit=1&plate=2").isEmpty());
        s->tree->unlockAll();
    }

    // "All Pages of the Selected Fax" takes the pages whose names share the
    // open page's first nine characters; the printer always gets page
    // images (4).
    void printingChoosesThePagesOfTheFax()
    {
        s->tree->deleteAllFax();
        const struct
        {
            const char *name;
            int pid;
        } pages[] = { { "0916/0001001", 1001 }, { "0916/0001002", 1002 }, { "0916/0002001", 1003 } };
        QList<FaxTreeItem *> items;
        for (const auto &p : pages) {
            FaxTreeItem *item = s->tree->openTriggerPlate(p.pid, 1, 2);
            QVERIFY(item);
            item->setText(FaxTreeItem::ColName, QString::fromLatin1(p.name));
            items << item;
        }
        // The first page has its image on the server: printing the fax's
        // images draws it under its header; the others have none.
        items.at(0)->getRecord()->setField(2u, QStringLiteral("2612/0001002"));
        s->view->faxItem = items.at(1);
        QTemporaryDir dir;
        const QString printed = dir.filePath(QStringLiteral("printed.pdf"));
        auto printRun = [&](int which) {
            ModalSeam::setNextAnswer(QStringLiteral("FaxPrintForm"), which);
            PrintDialogSeam::setNextAnswer(true, printed);
            ModalSeam::setNextAnswer(QStringLiteral("MesgForm"), 1);
            return s->view->doPrint(false, QString());
        };
        QVERIFY(printRun(2));
        QCOMPARE(ModalSeam::lastText(),
            QStringLiteral("<br>Fax images: 2 requested, 1 printed<br><br>Total 1 pages printed."));
        QCOMPARE(pdfPageCount(printed), 1);
        QVERIFY(printRun(1));
        QCOMPARE(ModalSeam::lastText(),
            QStringLiteral("<br>Fax images: 1 requested, 0 printed<br><br>Total 0 pages printed."));
        QVERIFY(printRun(3));
        QVERIFY(ModalSeam::lastText().startsWith(QStringLiteral("<br>Fax images: 3 requested, 1 printed")));
        ModalSeam::setNextAnswer(QStringLiteral("FaxPrintForm"), 0);
        QVERIFY(!s->view->doPrint(false, QString()));
        ModalSeam::clear();

        // Saving: a typed name of an existing file is asked about; a save
        // that finds no image says so and keeps the file.
        const QString pdf = dir.filePath(QStringLiteral("pages.pdf"));
        QFile f(pdf);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.close();
        ModalSeam::setNextAnswer(QStringLiteral("FaxPrintForm"), 1);
        ModalSeam::setNextAnswer(QStringLiteral("AskForm"), 1);
        ModalSeam::setNextAnswer(QStringLiteral("MesgForm"), 1);
        QVERIFY(s->view->doPrint(true, pdf));
        QCOMPARE(ModalSeam::lastDialog(), QStringLiteral("MesgForm"));
        QCOMPARE(ModalSeam::lastTitle(), QStringLiteral("Ostrella - Save As PDF"));
        QCOMPARE(ModalSeam::lastText(), QStringLiteral("Unable to save fax image."));
        QVERIFY(QFileInfo(pdf).size() > 0);
        ModalSeam::setNextAnswer(QStringLiteral("FaxPrintForm"), 2);
        ModalSeam::setNextAnswer(QStringLiteral("AskForm"), 1);
        QVERIFY(s->view->doPrint(true, pdf));
        QCOMPARE(pdfPageCount(pdf), 1);
        QCOMPARE(ModalSeam::pending(), 0);

        // The list's task set text names each listed page.
        const QString text = s->tree->taskSetText();
        QVERIFY(text.startsWith(QStringLiteral("Ostrella Fax Task for study: ")));
        QVERIFY(text.contains(QStringLiteral("  0916/0001002        1002       1       2\n")));
        QVERIFY(text.endsWith(QStringLiteral("\nEnd of Fax Task: 3 records\n")));
        s->view->faxItem = nullptr;
        s->tree->deleteAllFax();
    }

    void saveDialogNeedsAName()
    {
        FaxPrintForm form(true);
        QVERIFY(!form.okBtn->isEnabled());
        QCOMPARE(form.getOutputOpt(), 2);
        QCOMPARE(form.getPrintOpt(), 4);
        form.fileName->setText(QStringLiteral("  /tmp/a   b.pdf "));
        QVERIFY(form.okBtn->isEnabled());
        // The blanks around the name go, the name's own white space stays.
        QCOMPARE(form.getPdfFileName(), QStringLiteral("/tmp/a   b.pdf"));
        FaxPrintForm print(false);
        QVERIFY(print.okBtn->isEnabled());
        QCOMPARE(print.getOutputOpt(), 0);
        QCOMPARE(print.windowTitle(), QStringLiteral("Ostrella - Page Setup"));
    }

    // A page never saved: a new plate empties its fields and redraws it;
    // a new visit alone keeps the drawing and re-runs the key check.
    void newKeysForAPageNeverSaved()
    {
        FaxTreeItem *item = s->tree->openTriggerPlate(2001, 1, 2);
        QVERIFY(item);
        s->view->drawPlate(2, item, false, true, true);
        QCOMPARE(s->view->plate, 2);
        item->getRecord()->setField(7u, QStringLiteral("kept?"));
        s->view->slotFixFaxKeys(1, 1);
        QCOMPARE(item->text(FaxTreeItem::ColPlate), QStringLiteral("1"));
        Record *r = item->getRecord();
        QVERIFY(r && r->isNew);
        QCOMPARE(r->getPlateNumber(), 1u);
        QVERIFY(r->getField(7u).isEmpty());
        DataWidget *canvas = s->view->getDataWidget();
        QVERIFY(canvas && canvas->plate && canvas->plate->getNumber() == 1u);
        QCOMPARE(s->view->plate, 1);

        s->view->verifyKeys = false;
        FaxView::redo_p_enter_ec = false;
        s->view->slotFixFaxKeys(0, 1);
        QCOMPARE(s->view->getDataWidget(), canvas);
        QCOMPARE(FaxView::x_vst, 0);
        QVERIFY(s->view->verifyKeys);
        QVERIFY(FaxView::redo_p_enter_ec);
        QCOMPARE(item->text(FaxTreeItem::ColVisit), QStringLiteral("0"));
        QCOMPARE(item->getRecord()->getVisitNumber(), 0u);
        FaxView::redo_p_enter_ec = false;
    }

    // The e-mailed PDF is written in a private folder that is gone
    // afterwards, and a mail packer that fails is a failure.
    void emailedPagesLeaveNoFileBehind()
    {
        // A mail packer that notes its arguments and refuses.
        QTemporaryDir vessaro;
        QVERIFY(QDir(vessaro.path()).mkpath(QStringLiteral("bin")));
        const QString log = vessaro.filePath(QStringLiteral("args.txt"));
        QFile packer(vessaro.filePath(QStringLiteral("bin/mpack")));
        QVERIFY(packer.open(QIODevice::WriteOnly));
        packer.write(QStringLiteral("#!/bin/sh\nfor a in \"$@\"; do echo \"$a\"; done > '%1'\necho refused\nexit 1\n")
                         .arg(log)
                         .toUtf8());
        packer.close();
        packer.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        const QByteArray oldDir = qgetenv("VESSARO_DIR");
        qputenv("VESSARO_DIR", vessaro.path().toLocal8Bit());

        FaxTreeItem *item = s->tree->openTriggerPlate(2001, 1, 2);
        QVERIFY(item);
        s->view->faxItem = item;
        s->view->printEnabled = true;
        EmailForm mail;
        mail.setMailTo(QStringLiteral("monitor@example.org"));
        s->view->setEmailWin(&mail);
        ModalSeam::setNextAnswer(QStringLiteral("EmailForm"), 1);
        ModalSeam::setNextAnswer(QStringLiteral("FaxPrintForm"), 1);
        // The page has no image: the save says so and keeps its file.
        ModalSeam::setNextAnswer(QStringLiteral("MesgForm"), 1);
        ModalSeam::setNextAnswer(QStringLiteral("MesgForm"), 1);
        s->view->slotEmail();
        if (oldDir.isNull())
            qunsetenv("VESSARO_DIR");
        else
            qputenv("VESSARO_DIR", oldDir);
        QCOMPARE(ModalSeam::lastDialog(), QStringLiteral("MesgForm"));
        QVERIFY2(ModalSeam::lastText().contains(QStringLiteral("Unable to send above email.")),
            qPrintable(ModalSeam::lastText()));
        QVERIFY(ModalSeam::lastText().contains(QStringLiteral("refused")));
        QFile args(log);
        QVERIFY(args.open(QIODevice::ReadOnly));
        const QStringList lines = QString::fromUtf8(args.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        QVERIFY(lines.size() >= 2);
        const QString pdf = lines.at(lines.size() - 2);
        QVERIFY(pdf.endsWith(QStringLiteral(".pdf")));
        QVERIFY(!QFileInfo::exists(QFileInfo(pdf).absolutePath()));
        s->view->setEmailWin(nullptr);
        s->view->faxItem = nullptr;
    }

    // A filed, signed page listed again opens with every field but its
    // keys taking the monitor's edits: the weight, masked from users without
    // the blinded right, as the visit date and the smoker box. The monitor
    // clicks each and types. (The page was filed by another session; its
    // fax has been filed already in the cases above.)
    void aFiledPageTakesEditsInItsMaskedField()
    {
        s->tree->unlockAll();
        s->tree->deleteAllFax();
        {
            std::unique_ptr<ost::VxHttpClient> c = ost::studySession(server.port());
            QVERIFY(c);
            const ost::VxReply put = c->post("/DEdid?cmd=putrecord&id=1002&visit=1&plate=2",
                "d|1|1|0000/0000000|254|2|1|1002|05/11/2026|82.0|120|35|0|1|*|*|\r\n");
            QVERIFY2(put.status == 200, QByteArray(QByteArray::number(put.status) + " " + put.reason).constData());
        }
        QString text = QStringLiteral("0|0|2612/0015002|254|2|1|1002|");
        QTextStream stream(&text);
        s->tree->buildFaxList(stream);
        FaxTreeItem *item = s->row(QStringLiteral("2612/0015002"));
        QVERIFY(item);
        item->setFaxStatus(FAX_FINAL, true);
        s->tree->slotAboutToChange(item);
        QCOMPARE(s->view->getFaxItem(), item);
        QVERIFY(s->tree->isLocked(1002, 1, 2));
        s->view->show();
        QVERIFY(QTest::qWaitForWindowExposed(s->view.get()));
        DataWidget *page = s->view->getDataWidget();
        FieldWidget *weight = fieldOf(page, QStringLiteral("Weight"));
        FieldWidget *visitDate = fieldOf(page, QStringLiteral("VisitDate"));
        FieldWidget *smoker = fieldOf(page, QStringLiteral("Smoker"));
        QVERIFY(weight && weight->line_widget && visitDate && visitDate->line_widget && smoker && smoker->check_widget);
        QCOMPARE(weight->line_widget->text(), QStringLiteral("082.0"));
        for (FieldWidget *w : { weight, visitDate }) {
            QTest::mouseClick(w->line_widget, Qt::LeftButton);
            QTRY_COMPARE(EDC::currentField(), w);
            const QString before = w->line_widget->text();
            w->line_widget->selectAll();
            QTest::keyClicks(w->line_widget, QStringLiteral("7"));
            QVERIFY2(w->line_widget->text() != before && w->line_widget->text().startsWith(QLatin1Char('7')),
                qPrintable(w->line_widget->text()));
        }
        const bool checked = smoker->check_widget->isChecked();
        QTest::mouseClick(smoker->check_widget, Qt::LeftButton);
        QTRY_VERIFY(smoker->check_widget->isChecked() != checked);
        s->view->hide();
        s->tree->unlockAll();
    }
};
OST_TEST(FaxViewServerTest)

// A page's keys typed again and again against vxserver: each key check
// looks only at the record stored at the keys entered then.
class FaxViewKeysAgainTest : public FaxViewServerFixture
{
    Q_OBJECT

    FieldWidget *keyWidget(int position) const
    {
        DataWidget *w = s->view->getDataWidget();
        for (int i = 0; w && i < w->fieldCount(); ++i)
            if (w->getFieldWidget(i)->recordPosition() == position)
                return w->getFieldWidget(i);
        return nullptr;
    }

    FieldWidget *firstDataWidget() const
    {
        DataWidget *w = s->view->getDataWidget();
        for (int i = 0; w && i < w->fieldCount(); ++i)
            if (!w->getFieldWidget(i)->isKeyField())
                return w->getFieldWidget(i);
        return nullptr;
    }

    // Types a key on the page, then moves on to its first data field (where
    // the key check runs), answering a duplicate question with `answer`.
    bool typeKey(int position, const QString &text, int answer = -1)
    {
        FieldWidget *key = keyWidget(position);
        FieldWidget *data = firstDataWidget();
        if (!key || !data)
            return false;
        key->setFieldValue(text);
        s->view->slotValueChanged(key);
        ModalSeam::clear();
        if (answer >= 0)
            ModalSeam::setNextAnswer(QStringLiteral("AskForm"), answer);
        ModalSeam::setNextAnswer(QStringLiteral("DisplayForm"), 1);
        s->view->slotCurrentFieldChanged(data);
        return true;
    }

    // The creation and modification stamps of a stored record line.
    static QPair<QByteArray, QByteArray> stamps(const QByteArray &line)
    {
        const QList<QByteArray> parts = line.split('\n').value(0).trimmed().split('|');
        if (parts.size() < 4)
            return {};
        return { parts.at(parts.size() - 3), parts.at(parts.size() - 2) };
    }

private slots:
    // A new page read without a patient id, keyed to 7777 and left with its
    // changes discarded: the row shows the keys the page came with, and the
    // server holds nothing at the keys typed.
    void discardedKeysGoBack()
    {
        s->tree->unlockAll();
        QVERIFY(s->retrieve());
        FaxTreeItem *item = s->openPage(QStringLiteral("2612/0015002"));
        QVERIFY(item);
        QVERIFY(typeKey(6, QStringLiteral("7777")));
        QVERIFY2(s->tree->isLocked(7777, 1, 2), qPrintable(lastStatus));
        QCOMPARE(item->text(FaxTreeItem::ColId), QStringLiteral("7777"));
        s->tree->setValueChanged(true);

        EDC::setLeaveFieldAnswer([] { return true; });
        ModalSeam::clear();
        ModalSeam::setNextAnswer(QStringLiteral("SaveForm"), 4);
        // "OK to release all fax records and continue?": Cancel keeps the list.
        ModalSeam::setNextAnswer(QStringLiteral("AskForm"), 0);
        const bool left = s->tree->saveOnLeave();
        EDC::setLeaveFieldAnswer(nullptr);
        QVERIFY(!left);
        QCOMPARE(ModalSeam::pending(), 0);
        QCOMPARE(s->tree->faxCount(), 3);
        const QStringList row { item->text(0), item->text(1), item->text(2), item->text(3) };
        QCOMPARE(row, QStringList({ "2612/0015002", "", "1", "2" }));
        QVERIFY(item->getRecord() && item->getRecord()->getField(6u).isEmpty());
        QTRY_VERIFY(lockFree(server.port(), "id=7777&visit=1&plate=2"));
        QVERIFY(storedLine(server, "id=7777&visit=1&plate=2").isEmpty());
    }

    // A patient id typed over the recognised one, and the page saved with
    // the focus still in the id field: the page is held back until the keys
    // are checked, the save checks them first, and the record stored at
    // them stays as it is until the user chooses.
    void aSaveChecksTheKeysStillBeingTyped()
    {
        s->tree->unlockAll();
        QVERIFY(s->retrieve());
        FaxTreeItem *item = s->openPage(QStringLiteral("2612/0016001"));
        QVERIFY(item);
        // The recognised keys 2001, 1, 2 are checked at the first data field.
        s->view->slotCurrentFieldChanged(firstDataWidget());
        QVERIFY2(s->view->isPageOpen() && s->tree->isLocked(2001, 1, 2), qPrintable(lastStatus));
        const QByteArray stored = storedLine(server, "id=1001&visit=1&plate=2");
        QVERIFY2(stored.startsWith("d|2|1|2645R0001002|254|2|1|1001|05/11/2026|72.5|"), stored.constData());

        FieldWidget *key = keyWidget(6);
        QVERIFY(key);
        QSignalSpy evaluated(s->view.get(), &FaxView::ValueChanged);
        key->setFieldValue(QStringLiteral("1001"));
        s->view->slotValueChanged(key);
        QVERIFY(!evaluated.isEmpty());
        QCOMPARE(evaluated.last().at(5).toBool(), false);
        QVERIFY(!s->view->isPageOpen());
        QCOMPARE(s->tree->lockCount(), 0);

        // Saved at once: the duplicate question comes first; No saves nothing,
        // and neither does a second try, which says that the page's keys are
        // not locked.
        ModalSeam::clear();
        ModalSeam::setNextAnswer(QStringLiteral("AskForm"), 0);
        server.clearLog();
        QVERIFY(!s->view->save(FaxView::SAVE_FINAL));
        QCOMPARE(ModalSeam::lastDialog(), QStringLiteral("AskForm"));
        QVERIFY2(ModalSeam::lastText().contains(QStringLiteral("<b>Patient:</b> 1001, <b>Visit:</b> 1")),
            qPrintable(ModalSeam::lastText()));
        QCOMPARE(lastStatus, QStringLiteral("Fix keys or <u>click here</u> to load existing record"));
        ModalSeam::setNextAnswer(QStringLiteral("MesgForm"), 0);
        QVERIFY(!s->view->save(FaxView::SAVE_FINAL));
        QCOMPARE(ModalSeam::lastTitle(), QStringLiteral("Ostrella - Save Error"));
        QVERIFY2(ModalSeam::lastText().contains(QStringLiteral("not locked")), qPrintable(ModalSeam::lastText()));
        QVERIFY(!server.requestLog().contains("cmd=putrecord"));
        QCOMPARE(storedLine(server, "id=1001&visit=1&plate=2"), stored);
        QTRY_VERIFY(lockFree(server.port(), "id=1001&visit=1&plate=2"));

        // Typed again and loaded: the stored record is shown, not saved over.
        key->setFieldValue(QStringLiteral("1001"));
        s->view->slotValueChanged(key);
        ModalSeam::clear();
        ModalSeam::setNextAnswer(QStringLiteral("AskForm"), 1);
        ModalSeam::setNextAnswer(QStringLiteral("DisplayForm"), 1);
        QVERIFY(!s->view->save(FaxView::SAVE_FINAL));
        // The question was asked (its answer taken) before anything else.
        QVERIFY(ModalSeam::pending() < 2);
        QVERIFY(item->isRecordSwap() && s->view->getRecord() == item->getRecord());
        QVERIFY(s->view->isPageOpen() && s->tree->isLocked(1001, 1, 2));
        QVERIFY(!server.requestLog().contains("cmd=putrecord"));
        QCOMPARE(storedLine(server, "id=1001&visit=1&plate=2"), stored);
        s->tree->unlockAll();
    }

    // The list item owns the page's record and replaces it when the page is
    // read back or reloaded: the view then holds no record rather than the
    // one that is gone, and drawing the page again reads nothing freed.
    void aRecordReplacedUnderTheViewIsNotReadAgain()
    {
        QVERIFY(s->retrieve());
        FaxTreeItem *item = s->openPage(QStringLiteral("2612/0016001"));
        QVERIFY(item && item->getRecord());
        QCOMPARE(s->view->getRecord(), item->getRecord());
        Record *old = item->getRecord();
        auto *copy = new Record(LocalLine::ofFile(old->getRecordString()));
        copy->isNew = old->isNew;
        item->setRecord(copy);
        delete old;
        QVERIFY(!s->view->getRecord());
        s->view->drawPlate(0, nullptr, false, true, true);
        s->view->drawPlate(s->tree->getPltNum(item), item, false, true, true);
        QCOMPARE(s->view->getRecord(), copy);
        s->tree->unlockAll();
    }

    // A page filed at visit 1; the next page of the same patient, declined
    // at visit 1, then keyed to visits 2 and 3 where nothing is stored: no
    // question, and the record saved at visit 3 has its own stamps.
    void aLookupAnswersOnlyForTheKeysEnteredNow()
    {
        QVERIFY(s->retrieve());
        QVERIFY(s->openPage(QStringLiteral("2612/0015002")));
        QVERIFY(typeKey(6, QStringLiteral("2001")));
        QVERIFY2(s->view->isPageOpen() && s->tree->isLocked(2001, 1, 2), qPrintable(lastStatus));
        ModalSeam::setNextAnswer(QStringLiteral("MesgForm"), 1);
        QVERIFY2(s->view->save(FaxView::SAVE_INCOMPLETE), qPrintable(s->view->lastSaveError()));
        const QByteArray first = storedLine(server, "id=2001&visit=1&plate=2");
        const QByteArray firstCreated = stamps(first).first;
        QVERIFY2(first.startsWith("d|2|1|2612/0015002|254|2|1|2001|") && !firstCreated.isEmpty(), first.constData());
        // Stamps count seconds: the next save must fall in a later one.
        QTRY_VERIFY(!firstCreated.endsWith(s->study->getRecordTimestamp().toUtf8()));

        QVERIFY(s->tree->nextFax());
        FaxTreeItem *item = s->tree->getWorkingItem();
        QVERIFY(item && FaxTree::getFaxName(item) == QStringLiteral("2612/0016001"));
        QVERIFY(typeKey(5, QStringLiteral("1"), 0));
        QCOMPARE(ModalSeam::lastDialog(), QStringLiteral("AskForm"));
        QVERIFY(ModalSeam::lastText().contains(QStringLiteral("<b>Patient:</b> 2001, <b>Visit:</b> 1")));
        QCOMPARE(lastStatus, QStringLiteral("Fix keys or <u>click here</u> to load existing record"));

        for (int v : { 2, 3 }) {
            QVERIFY(typeKey(5, QString::number(v), 1));
            QVERIFY2(ModalSeam::lastDialog().isEmpty(), qPrintable(ModalSeam::lastText()));
            QVERIFY2(s->view->isPageOpen() && s->tree->isLocked(2001, v, 2), qPrintable(lastStatus));
            QVERIFY(!item->isRecordSwap());
            QVERIFY(s->view->getRecord() && s->view->getRecord()->isNew);
        }
        ModalSeam::setNextAnswer(QStringLiteral("MesgForm"), 1);
        QVERIFY2(s->view->save(FaxView::SAVE_INCOMPLETE), qPrintable(s->view->lastSaveError()));
        const QByteArray third = storedLine(server, "id=2001&visit=3&plate=2");
        QVERIFY2(third.startsWith("d|2|1|2612/0016001|254|2|3|2001|10/12/2026|"), third.constData());
        const auto [created, modified] = stamps(third);
        QCOMPARE(created, modified);
        QVERIFY2(created != firstCreated, QByteArray(first + third).constData());
        // The record at visit 1 is as it was filed.
        QCOMPARE(storedLine(server, "id=2001&visit=1&plate=2"), first);
    }

    // A record that is stored at the keys entered now is asked about with
    // its own keys and stamp, and loading it shows its values.
    void aDuplicateLoadsTheRecordAtTheKeysEnteredNow()
    {
        s->tree->unlockAll();
        QVERIFY(s->retrieve());
        FaxTreeItem *item = s->openPage(QStringLiteral("2612/0015001"));
        QVERIFY(item);
        // Recognised as 1002 (stored with the same values), declined...
        QVERIFY(typeKey(6, QStringLiteral("1002"), 0));
        QCOMPARE(ModalSeam::lastDialog(), QStringLiteral("AskForm"));
        QVERIFY(ModalSeam::lastText().contains(QStringLiteral("<b>Patient:</b> 1002, <b>Visit:</b> 0")));
        // ...then keyed to 1001, whose enrolment page holds other values.
        QVERIFY(typeKey(6, QStringLiteral("1001"), 1));
        QCOMPARE(ModalSeam::lastDialog(), QStringLiteral("AskForm"));
        QVERIFY2(ModalSeam::lastText().contains(QStringLiteral("<b>Patient:</b> 1001, <b>Visit:</b> 0")),
            qPrintable(ModalSeam::lastText()));
        QVERIFY2(s->view->isPageOpen() && s->tree->isLocked(1001, 0, 1), qPrintable(lastStatus));
        Record *loaded = s->view->getRecord();
        QVERIFY(item->isRecordSwap() && loaded == item->getRecord() && !loaded->isNew);
        QCOMPARE(loaded->getPatientID(), 1001LL);
        QCOMPARE(loaded->getField(7u), QStringLiteral("ABC"));
        QCOMPARE(loaded->getCreated(), QStringLiteral("monitor 26/11/02 10:00:00"));
        // The page shows the stored values, not the recognised ones.
        QCOMPARE(firstDataWidget()->fieldValueToSave(), QStringLiteral("ABC"));

        ModalSeam::setNextAnswer(QStringLiteral("MesgForm"), 1);
        QVERIFY2(s->view->save(FaxView::SAVE_FINAL), qPrintable(s->view->lastSaveError()));
        const QByteArray stored = storedLine(server, "id=1001&visit=0&plate=1");
        QVERIFY2(stored.startsWith("d|1|1|2612/0015001|254|1|0|1001|ABC|12/03/1970|"), stored.constData());
        QCOMPARE(stamps(stored).first, QByteArray("monitor 26/11/02 10:00:00"));
        s->tree->unlockAll();
    }
};
OST_TEST(FaxViewKeysAgainTest)

// Every step of a fax page's save that stops (a refusal, a lost connection,
// the save's own check) puts the page back whole, on a page filed before,
// and so does the save of a page its checks changed elsewhere: the next
// ordinary save writes exactly the user's change at the page's own keys,
// with the reasons the page held.
class FaxPageSaveStopTest : public FaxViewServerFixture
{
    Q_OBJECT
    int rows = 0;

    // The vital signs of 1001's baseline, listed as a filed row and opened:
    // locked and read from the server.
    FaxTreeItem *openFiled(
        const QString &image = QStringLiteral("2645R0001002"), const QString &keys = QStringLiteral("254|2|1|1001"))
    {
        s->tree->unlockAll();
        s->tree->deleteAllFax();
        QString text = QStringLiteral("0|0|%1|%2|").arg(image, keys);
        QTextStream stream(&text);
        s->tree->buildFaxList(stream);
        FaxTreeItem *item = s->row(image);
        if (!item)
            return nullptr;
        item->setFaxStatus(FAX_INCOMPLETE, true);
        s->tree->slotAboutToChange(item);
        return s->view->getFaxItem() == item && item->getRecord() && !item->getRecord()->isNew ? item : nullptr;
    }

    void type(int widget, const QString &value)
    {
        FieldWidget *w = s->view->getDataWidget()->getFieldWidget(widget);
        QVERIFY(w);
        w->setFieldValue(value);
        s->view->slotValueChanged(w);
    }

    // The field, code and text of each reason line of a stored page.
    static QList<QByteArray> reasons(const QByteArray &page)
    {
        QList<QByteArray> out;
        for (const QByteArray &line : page.split('\n'))
            if (line.startsWith("r|"))
                out << line.split('|').mid(8, 3).join('|');
        return out;
    }

private slots:
    void init() { ModalSeam::clear(); }

    // (The Faxes tab has no lost step.) A stop is a refusal, a lost
    // connection, or the save's own check between its steps: the user
    // declines to lower the page's level (-1).
    void aStoppedStepLeavesThePageForTheNextSave_data()
    {
        QTest::addColumn<QString>("step");
        QTest::addColumn<QString>("command");
        QTest::addColumn<int>("status");
        const QList<QPair<QString, QString>> steps = { { "ordinary save", "putrecord" }, { "delete", "putrecord" },
            { "key change", "changekeys" }, { "study move", "putrecord" }, { "trigger", "putrecord" } };
        for (const auto &[step, command] : steps)
            for (int status : { 403, 409, 500, 0 })
                QTest::addRow(
                    "%s, %s", qPrintable(step), status ? qPrintable(QString::number(status)) : "no connection")
                    << step << command << status;
        for (const char *step : { "ordinary save", "key change" })
            QTest::addRow("%s, local check", step) << QString::fromLatin1(step) << QString() << -1;
        // A page not stored yet, which the checks changed, stops at the
        // save's own check that it has an image name: the study's sequence
        // could not give it one, and nothing is sent.
        QTest::addRow("trigger, no image name") << QStringLiteral("trigger") << QStringLiteral("sequence") << -1;
    }

    void aStoppedStepLeavesThePageForTheNextSave()
    {
        QFETCH(QString, step);
        QFETCH(QString, command);
        QFETCH(int, status);
        const bool local = status < 0;
        const bool triggerStep = step == QLatin1String("trigger");
        // The page the checks change: the adverse event page, or one of
        // the patient's not stored yet (visit 3's vital signs).
        const int triggerVisit = local ? 3 : 1;
        const int triggerPlate = local ? 2 : 3;
        // Every dialog here is answered on the seam: one the page shows for
        // real (a save error after a stop that left the page astray) is
        // closed and named instead of waiting for a click.
        UnansweredDialogs unanswered;
        FaxTreeItem *item = openFiled();
        QVERIFY(item);
        FaxView *view = s->view.get();
        QByteArray before = storedLine(server, "id=1001&visit=1&plate=2");
        QVERIFY2(before.contains("\nr|3|1|"), before.constData());
        // The adverse event page of the visit, which a check of this page
        // may change.
        const QByteArray triggered = storedLine(server, "id=1001&visit=1&plate=3");
        QVERIFY2(triggered.startsWith("d|3|1|"), triggered.constData());
        // A reason the user gave on the plate field, not saved yet: a delete
        // puts its own in that place while it runs.
        auto *own = new RSN_record(4u);
        own->setKeys(1001, 2, 1);
        own->status = 3;
        own->setText(QStringLiteral("Plate checked"));
        own->changed = true;
        view->getEditRecord()->addRSN(own);
        EDC::setPasswordPrompt([](const QString &, bool, bool, bool) { return 1; });
        const auto stopCommand = [&] {
            if (local)
                return !triggerStep || server.faultStatus(command, 403, QStringLiteral("No sequence for this study"));
            return status ? server.faultStatus(command, status, QStringLiteral("The store is busy"))
                          : server.faultDrop(command);
        };
        if (!triggerStep)
            QVERIFY(stopCommand());
        // The save would put the page at a lower level than it holds: the
        // user declines.
        if (local && !triggerStep) {
            view->setSignLevel(0, false);
            ModalSeam::setNextAnswer(QStringLiteral("AskForm"), 0);
        }
        for (int i = 0; i < 3; ++i)
            ModalSeam::setNextAnswer(QStringLiteral("MesgForm"), 1);
        bool ok = true;
        if (step == QLatin1String("ordinary save")) {
            type(5, QStringLiteral("70"));
            ok = view->save(FaxView::SAVE_INCOMPLETE);
        } else if (step == QLatin1String("delete")) {
            ModalSeam::setNextAnswer(QStringLiteral("UnmarkForm"), 1);
            view->slotPageDelete();
            ok = item->getFaxStatus() == FAX_DONE;
        } else if (step == QLatin1String("key change")) {
            FaxKeyForm *form = view->keyForm;
            form->setFaxItem(item, 1, 0);
            form->newVnum->setText(QStringLiteral("3"));
            form->rsnVal->setPlainText(QStringLiteral("Visit misread"));
            ModalSeam::setNextAnswer(QStringLiteral("SaveForm"), 2);
            form->slotOk();
            ok = !storedLine(server, "id=1001&visit=3&plate=2").isEmpty();
        } else if (triggerStep) {
            // The page's save goes through; a check of it made the adverse
            // event page incomplete, and the server stops that page's save,
            // which the Faxes tab runs as its queue does: a row of its own
            // takes the queued record and the view saves it.
            type(5, QStringLiteral("70"));
            QVERIFY2(view->save(FaxView::SAVE_INCOMPLETE), qPrintable(view->lastSaveError()));
            before = storedLine(server, "id=1001&visit=1&plate=2");
            QVERIFY2(before.startsWith("d|2|1|2645R0001002|254|2|1|1001|05/11/2026|072.5|128|70|"), before.constData());
            EcTrigger queue(s->study.get(), s->db.get(), s->study->getUserPerm());
            QVERIFY2(queue.addTrigData(
                         1001, unsigned(triggerVisit), unsigned(triggerPlate), 2, 1, QString(), 0, false, false),
                qPrintable(queue.errorText));
            // A name is drawn from the server when the study holds none.
            if (local)
                s->study->setSeqPrefix(QString());
            TrigData *entry = queue.getTrigData(0);
            FaxTreeItem *row = s->tree->openTriggerPlate(1001, triggerVisit, triggerPlate);
            QVERIFY(entry && row);
            Record *empty = row->getRecord();
            row->setRecord(entry->record);
            entry->record = empty;
            QVERIFY(stopCommand());
            bool refused = false;
            QByteArray lines;
            ok = view->runTrigger(row, entry, lines, [&](const QByteArray &body) {
                refused = !queue.saveTrigData(entry, QString::fromUtf8(body));
                return !refused;
            });
            QCOMPARE(refused, !local);
            if (local)
                QVERIFY2(ModalSeam::lastText().contains(QStringLiteral("could not be given an image name")),
                    qPrintable(ModalSeam::lastText()));
            // The stopped save put the page's working copy back as its
            // checks left it: no status or stamps of the save.
            Record *work = view->getEditRecord();
            QVERIFY(work && int(work->getPlateNumber()) == triggerPlate && int(work->getVisitNumber()) == triggerVisit
                && work->count() > 3);
            QCOMPARE(work->getField(unsigned(work->count() - 3)), QString());
            QCOMPARE(work->getField(unsigned(work->count() - 1)), QString());
            QVERIFY(!view->isPageOpen());
            // The run's end: the view leaves the page and its row goes.
            view->drawPlate(0, nullptr, false, true, true);
            delete s->tree->takeTopLevelItem(s->tree->indexOfTopLevelItem(row));
            queue.clear();
        } else {
            view->keyForm->setFaxItem(item, 1, 0);
            view->slotFixStudyNumber(255);
            ok = item->getFaxStatus() == FAX_DONE;
        }
        EDC::setPasswordPrompt(nullptr);
        if (local && !triggerStep)
            view->setSignLevel(1, false);
        QVERIFY(server.clearFaults());
        QVERIFY2(unanswered.none(), qPrintable(unanswered.text()));
        QVERIFY(!ok);
        if (local && !triggerStep) {
            QVERIFY2(ModalSeam::lastText().contains(QStringLiteral("lower level")), qPrintable(ModalSeam::lastText()));
        } else if (!triggerStep) {
            QVERIFY2(view->lastSaveError().startsWith(QLatin1String("Error in saving record changes.<br>Cause: ")),
                qPrintable(view->lastSaveError()));
        }
        QCOMPARE(storedLine(server, "id=1001&visit=1&plate=2"), before);
        QCOMPARE(storedLine(server, "id=1001&visit=1&plate=3"), triggered);
        if (!triggerStep) {
            QCOMPARE(view->getFaxItem(), item);
            // The user's own reason is the page's again, as it was.
            QVERIFY(view->getEditRecord());
            RSN_record *kept = view->getEditRecord()->getRSN(4u, true);
            QVERIFY(kept);
            QCOMPARE(kept->text, QStringLiteral("Plate checked"));
            QCOMPARE(kept->status, 3);
        }
        // A lost connection ends the session: the user signs in again and
        // opens the page as the server holds it.
        if (!status) {
            s = std::make_unique<FaxSession>();
            QVERIFY(s->open(server.port()));
        }
        // The trigger run left the page: the user opens it again.
        if (!status || triggerStep) {
            item = openFiled();
            QVERIFY(item);
            view = s->view.get();
        }

        // The user's change, saved as the page stands.
        ModalSeam::clear();
        QVERIFY(server.clearLog());
        // A value of this row's own, which the page did not hold before.
        const QString typed = QString::number(50 + ++rows);
        type(5, typed);
        QVERIFY2(view->save(FaxView::SAVE_INCOMPLETE), qPrintable(view->lastSaveError()));
        QVERIFY2(unanswered.none(), qPrintable(unanswered.text()));
        const QByteArray log = server.requestLog();
        QCOMPARE(int(log.count("cmd=putrecord&id=1001&visit=1&plate=2")), 1);
        QCOMPARE(int(log.count("cmd=putrecord")), 1);
        QVERIFY(!log.contains("cmd=changekeys"));
        const QByteArray after = storedLine(server, "id=1001&visit=1&plate=2");
        const QByteArray line = "d|2|1|2645R0001002|254|2|1|1001|05/11/2026|072.5|128|" + typed.toUtf8() + "|0|2|";
        QVERIFY2(after.startsWith(line), after.constData());
        // The reasons it held, the user's on the plate field with them (the
        // line numbers a field after the page's image and study fields).
        QList<QByteArray> expected = reasons(before);
        if (status || triggerStep) {
            expected.removeIf([](const QByteArray &r) { return r.startsWith("2|"); });
            expected << QByteArray("2||Plate checked");
        }
        QList<QByteArray> stored = reasons(after);
        std::sort(expected.begin(), expected.end());
        std::sort(stored.begin(), stored.end());
        QCOMPARE(stored, expected);
        QVERIFY(storedLine(server, "id=1001&visit=3&plate=2").isEmpty());
        QCOMPARE(storedLine(server, "id=1001&visit=1&plate=3"), triggered);
        s->tree->unlockAll();
    }

    // A page moved to another study whose delete here the server refuses:
    // the message says the router has it, and the move tried again sends
    // it to the router no second time and deletes it. The adverse event of
    // 3001's visit 1, whose image came by fax.
    void aMoveTriedAgainSendsThePageToTheRouterOnce()
    {
        FaxTreeItem *item = openFiled(QStringLiteral("2612/0004001"), QStringLiteral("254|3|1|3001"));
        QVERIFY(item);
        FaxView *view = s->view.get();
        const QByteArray before = storedLine(server, "id=3001&visit=1&plate=3");
        EDC::setPasswordPrompt([](const QString &, bool, bool, bool) { return 1; });
        QVERIFY(server.clearLog());
        QVERIFY(server.faultStatus(QStringLiteral("putrecord"), 500, QStringLiteral("The store is busy")));
        ModalSeam::setNextAnswer(QStringLiteral("MesgForm"), 1);
        view->keyForm->setFaxItem(item, 1, 0);
        view->slotFixStudyNumber(255);
        QVERIFY(server.clearFaults());
        QVERIFY(item->getFaxStatus() != FAX_DONE);
        QVERIFY2(view->lastSaveError().contains(
                     QStringLiteral("The page was sent to the router but was not deleted from this study.")),
            qPrintable(view->lastSaveError()));
        QCOMPARE(storedLine(server, "id=3001&visit=1&plate=3"), before);
        QCOMPARE(int(server.requestLog().count("cmd=newrouterimage&info=2612.0004001%7C")), 1);

        QVERIFY(server.clearLog());
        ModalSeam::clear();
        ModalSeam::setNextAnswer(QStringLiteral("MesgForm"), 1);
        view->keyForm->setFaxItem(item, 1, 0);
        view->slotFixStudyNumber(255);
        EDC::setPasswordPrompt(nullptr);
        QCOMPARE(item->getFaxStatus(), FAX_DONE);
        const QByteArray log = server.requestLog();
        QVERIFY2(!log.contains("cmd=newrouterimage"), log.constData());
        QVERIFY(storedLine(server, "id=3001&visit=1&plate=3").isEmpty());
    }
};
OST_TEST(FaxPageSaveStopTest)

#include "tst_faxview.moc"
