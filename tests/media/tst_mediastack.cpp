#include "OstTest.h"

#include "DemoSession.h"
#include "dataview/canvas/CrfView.h"
#include "media/gui/BusyForm.h"
#include "media/gui/MediaManager.h"
#include "media/gui/MediaPlay.h"
#include "media/gui/MediaStack.h"
#include "media/gui/MediaView.h"
#include "model/Record.h"
#include "net/DB.h"
#include "widgets/ModalSeam.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>

namespace {

// A renderer that writes one page, a real PNG, for every document.
const char onePageRenderer[] = R"sh(#!/bin/sh
for a; do case "$a" in -sOutputFile=*) out="${a#-sOutputFile=}";; esac; done
cp "$PAGE_PNG" "$(printf "$out" 1)"
)sh";

QByteArray imageBytes(const char *format)
{
    QImage image(24, 16, QImage::Format_RGB32);
    image.fill(Qt::darkGreen);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

} // namespace

// The media stack over the demo study on vxserver: which page each name
// goes to, the busy dialog of a slow fetch, and the uploads of the attach
// dialog with their record line and receipt.
class MediaStackTest : public QObject
{
    Q_OBJECT
    ost::VxServerProcess server;
    DemoSession demo;
    QTemporaryDir home;

    // The server answers an image only to a user who may read a page that
    // carries it: each is stored as a secondary image of patient 3001's
    // first page, which the monitor reads.
    bool putServerImage(const QString &id, const QByteArray &format, const QByteArray &bytes)
    {
        auto c = ost::studySession(server.port());
        return c
            && c->post("/DEdid?cmd=attachsecondary&imageid=" + ost::VxHttpClient::encode(id) + "&format=" + format
                        + "&id=3001&visit=0&plate=1",
                    bytes)
                   .status
            == 200;
    }

    QString writeFile(const QString &name, const QByteArray &bytes)
    {
        QFile f(home.filePath(name));
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
        return f.fileName();
    }

    int count(const QByteArray &log, const char *what) { return int(log.count(what)); }

private slots:
    void initTestCase()
    {
        QVERIFY(home.isValid());
        QDir(home.path()).mkpath(QStringLiteral("bin"));
        QFile renderer(home.filePath(QStringLiteral("bin/VXgs")));
        QVERIFY(renderer.open(QIODevice::WriteOnly));
        renderer.write(onePageRenderer);
        renderer.close();
        renderer.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv("PAGE_PNG", writeFile(QStringLiteral("page.png"), imageBytes("PNG")).toLocal8Bit());
        qputenv("VESSARO_DIR", home.path().toUtf8());

        OST_START_TRUSTED_SERVER(server);
        QVERIFY(putServerImage(QStringLiteral("2612/0900001"), "jpg", imageBytes("JPG")));
        QVERIFY(putServerImage(QStringLiteral("2612/0900002"), "pdf", "%PDF-1.4\n% one page\n"));
        QVERIFY(putServerImage(QStringLiteral("2612/0900003"), "dcm", "not a DICOM object at all"));
        QVERIFY(putServerImage(QStringLiteral("2612/0900004"), "jpg", imageBytes("JPG")));
        QVERIFY(putServerImage(QStringLiteral("2612/0900005"), "wav", "RIFF----WAVEfmt "));
        QVERIFY(demo.openStudy(server.port(), QStringLiteral("monitor"), QStringLiteral("Monitor254!")));
    }
    void cleanupTestCase() { qunsetenv("VESSARO_DIR"); }
    void cleanup()
    {
        ModalSeam::clear();
        server.clearFaults();
    }

    // Each name's road: which page shows it, what the stack announces and
    // whether the error dialog comes.
    void roads_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("page");
        QTest::addColumn<bool>("available");
        QTest::addColumn<QString>("type");
        QTest::addColumn<bool>("errorDialog");
        QTest::newRow("empty") << "" << 0 << false << "" << false;
        QTest::newRow("no page image") << "0000/0000000" << 0 << false << "" << false;
        QTest::newRow("0000 start") << "0000/1234567" << 0 << false << "" << false;
        QTest::newRow("local path") << "/tmp/some.png" << 0 << false << "" << false;
        QTest::newRow("png page") << "2612/0001002" << 0 << true << "CRF" << false;
        QTest::newRow("jpg") << "2612/0900001" << 1 << true << "IMG" << false;
        QTest::newRow("pdf") << "2612/0900002" << 1 << true << "PDF" << false;
        QTest::newRow("broken dicom") << "2612/0900003" << 0 << true << "DCM" << true;
        QTest::newRow("audio") << "2612/0900005" << 2 << true << "AV" << false;
    }
    void roads()
    {
        QFETCH(QString, name);
        QFETCH(int, page);
        QFETCH(bool, available);
        QFETCH(QString, type);
        QFETCH(bool, errorDialog);
        QWidget owner;
        MediaManager manager;
        auto *stack = new MediaStack(&manager, &owner);
        stack->setStudy(demo.study.get());
        owner.show();
        QSignalSpy availableSpy(stack, &MediaStack::MediaIsAvailable);
        QSignalSpy typeSpy(stack, &MediaStack::UpdateMediaType);
        ModalSeam::setNextAnswer(QStringLiteral("MesgForm"), 1);

        stack->viewMedia(name, nullptr);
        QCOMPARE(availableSpy.first().first().toBool(), available);
        if (available)
            QTRY_VERIFY_WITH_TIMEOUT(!typeSpy.isEmpty(), OST_WAIT_MS);
        else
            QVERIFY(typeSpy.isEmpty());
        QCOMPARE(stack->currentIndex(), page);
        // The player, with the platform's audio and video stack behind it,
        // is made for audio and video only.
        QCOMPARE(stack->player() != nullptr, page == 2);
        if (page == 2)
            QCOMPARE(stack->currentWidget(), stack->player());
        if (available)
            QCOMPARE(typeSpy.last().at(1).toString(), type);
        QCOMPARE(ModalSeam::lastTitle() == QLatin1String("Ostrella - Error"), errorDialog);
        if (page == 1)
            QVERIFY(stack->imageView()->hasImage());

        // A second view of a cached name decides at once, with no arrival.
        if (available) {
            typeSpy.clear();
            stack->viewMedia(QString(), nullptr);
            ModalSeam::setNextAnswer(QStringLiteral("MesgForm"), 1);
            stack->viewMedia(name, nullptr);
            QCOMPARE(typeSpy.size(), 1);
            QCOMPARE(stack->currentIndex(), page);
        }
    }

    // A view while the owner is hidden draws and fetches nothing; a record
    // view then waits, and the same record viewed again runs in full. The
    // record already shown is not drawn again.
    void hiddenOwnerAndRepeatedRecords()
    {
        QWidget owner;
        MediaManager manager;
        auto *stack = new MediaStack(&manager, &owner);
        stack->setStudy(demo.study.get());
        QSignalSpy availableSpy(stack, &MediaStack::MediaIsAvailable);
        QSignalSpy typeSpy(stack, &MediaStack::UpdateMediaType);
        Record rec(LocalLine::ofFile(QStringLiteral("1|1|2612/0900004|254|1|0|3001|x|*|*|")));

        stack->viewMedia(&rec, nullptr);
        QCOMPARE(availableSpy.size(), 1);
        QVERIFY(availableSpy.first().first().toBool());
        QVERIFY(MediaStack::do_rec_loading);
        QTest::qWait(200);
        QVERIFY(typeSpy.isEmpty());
        QCOMPARE(stack->currentIndex(), 0);

        owner.show();
        stack->viewMedia(&rec, nullptr);
        QVERIFY(!MediaStack::do_rec_loading);
        QTRY_VERIFY_WITH_TIMEOUT(stack->currentIndex() == 1, OST_WAIT_MS);
        QCOMPARE(typeSpy.last().at(1).toString(), QStringLiteral("IMG"));

        availableSpy.clear();
        typeSpy.clear();
        stack->viewMedia(&rec, nullptr);
        QVERIFY(availableSpy.isEmpty());
        QVERIFY(typeSpy.isEmpty());

        // An arrival of another name changes nothing.
        emit demo.study->ImageAvailable(QStringLiteral("2612/0001002"));
        QVERIFY(availableSpy.isEmpty());
        QCOMPARE(stack->currentIndex(), 1);
    }

    // No record shown on a page-image view already blank leaves it as it
    // stands, announced as no media all the same; a record or a document
    // shown after it is drawn, and no record after them draws it blank.
    void noRecordOnABlankView()
    {
        QWidget owner;
        MediaManager manager;
        auto *stack = new MediaStack(&manager, &owner);
        stack->setStudy(demo.study.get());
        owner.show();
        CrfView *crf = stack->crfView();
        QSignalSpy availableSpy(stack, &MediaStack::MediaIsAvailable);
        QSignalSpy drawnSpy(crf, &CrfView::HD300Available);
        Record rec(LocalLine::ofFile(QStringLiteral("1|1|0000/0000000|254|1|0|3001|x|*|*|")));

        stack->viewMedia(&rec, nullptr);
        QCOMPARE(drawnSpy.size(), 1);
        QCOMPARE(crf->getImageName(), QStringLiteral("0000/0000000"));
        stack->viewMedia(static_cast<Record *>(nullptr), nullptr);
        QCOMPARE(drawnSpy.size(), 2);
        QVERIFY(crf->getImageName().isEmpty());

        availableSpy.clear();
        stack->viewMedia(static_cast<Record *>(nullptr), nullptr);
        QCOMPARE(drawnSpy.size(), 2);
        QCOMPARE(availableSpy.size(), 1);
        QVERIFY(!availableSpy.first().first().toBool());
        QCOMPARE(stack->currentIndex(), 0);

        stack->viewMedia(&rec, nullptr);
        QCOMPARE(drawnSpy.size(), 3);
        QCOMPARE(crf->getImageName(), QStringLiteral("0000/0000000"));

        // A document takes the stack's other page; no record then shows
        // the blank page-image view again.
        stack->viewMedia(static_cast<Record *>(nullptr), nullptr);
        stack->viewMedia(QStringLiteral("2612/0900001"), nullptr);
        QTRY_VERIFY_WITH_TIMEOUT(stack->currentIndex() == 1, OST_WAIT_MS);
        stack->viewMedia(static_cast<Record *>(nullptr), nullptr);
        QCOMPARE(stack->currentIndex(), 0);
        QVERIFY(crf->getImageName().isEmpty());
    }

    // A slow fetch shows the busy dialog after 2000 ms for a name that
    // begins with a digit, and the arrival closes it; a name of letters
    // waits without it.
    void busyDialogOnlyForDigitNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("busy");
        QTest::newRow("digits") << "2612/0015002" << true;
        QTest::newRow("letters") << "ABCD/0000001" << false;
    }
    void busyDialogOnlyForDigitNames()
    {
        QFETCH(QString, name);
        QFETCH(bool, busy);
        QWidget owner;
        owner.resize(400, 300);
        MediaManager manager;
        auto *stack = new MediaStack(&manager, &owner);
        stack->setStudy(demo.study.get());
        owner.show();
        QVERIFY(server.faultStall(QStringLiteral("getimage"), 3000));
        bool shown = false;
        QString key;
        QTimer::singleShot(2500, this, [&] {
            shown = stack->busyForm->isVisible();
            key = stack->busyForm->busyKey;
        });
        QSignalSpy availableSpy(stack, &MediaStack::MediaIsAvailable);
        stack->viewMedia(name, nullptr);
        QTRY_VERIFY_WITH_TIMEOUT(availableSpy.size() >= 2, OST_WAIT_MS);
        QCOMPARE(shown, busy);
        if (busy)
            QCOMPARE(key, name);
        QVERIFY(!stack->busyForm->isVisible());
        QVERIFY(!MediaStack::req_timer_started);
    }

    // A record without a page image gets one: sequence, putimage, then the
    // record line with the new name, at the given level and with a missing
    // page's status made pending (level 0) or incomplete (above).
    void uploadMakesANewPage_data()
    {
        QTest::addColumn<int>("level");
        QTest::addColumn<quint64>("pid");
        QTest::addColumn<QString>("status");
        QTest::newRow("level 1") << 1 << quint64(2001) << "2";
        QTest::newRow("level 2") << 2 << quint64(1002) << "2";
    }
    void uploadMakesANewPage()
    {
        QFETCH(int, level);
        QFETCH(quint64, pid);
        QFETCH(QString, status);
        MediaManager manager;
        MediaStack stack(&manager);
        stack.setStudy(demo.study.get());
        Record rec(
            LocalLine::ofFile(QStringLiteral("8|0|0000/0000000|254|2|1|%1|05/11/2026|72.5|128|35|0|8|||").arg(pid)));
        stack.setRecord(&rec, level);
        const QString file = writeFile(QStringLiteral("scan.png"), imageBytes("PNG"));
        QVERIFY(stack.addMediaFile(file, file));
        QCOMPARE(stack.currentIndex(), 1);
        QVERIFY(server.clearLog());

        bool newPage = false;
        QVERIFY2(stack.reqPutRecord(newPage), qPrintable(stack.errorMesg));
        QVERIFY(newPage);
        const QByteArray log = server.requestLog();
        QCOMPARE(count(log, "cmd=sequence"), 1);
        QCOMPARE(count(log, "cmd=putimage"), 1);
        QCOMPARE(count(log, "cmd=putrecord"), 1);
        QCOMPARE(count(log, "cmd=attachsecondary"), 0);
        QCOMPARE(stack.receiptId.size(), 9);
        QCOMPARE(stack.receiptId.at(4), QLatin1Char('/'));

        const QByteArray stored = server.storedPage(QStringLiteral("id=%1&plate=2&visit=1").arg(pid).toUtf8());
        const QString expected = QStringLiteral("d|") + status + QLatin1Char('|') + QString::number(level)
            + QLatin1Char('|') + stack.receiptId + QStringLiteral("001|");
        QVERIFY2(stored.contains(expected.toUtf8()), stored.constData());

        // Every upload asks for a new prefix and numbers from 001 again.
        Record again(
            LocalLine::ofFile(QStringLiteral("8|0|0000/0000000|254|2|2|%1|05/11/2026|72.5|128|35|0|8|||").arg(pid)));
        stack.setRecord(&again, level);
        QVERIFY(server.clearLog());
        QVERIFY2(stack.reqPutRecord(newPage), qPrintable(stack.errorMesg));
        QCOMPARE(count(server.requestLog(), "cmd=sequence"), 1);
        QVERIFY(server.storedPage(QStringLiteral("id=%1&plate=2&visit=2").arg(pid).toUtf8()).contains("001|"));
    }

    // The record line: a missing, deleted or hidden page is pending at level
    // 0 and incomplete above; stamps the shown record lacks become "*"; a
    // stored record's screen status follows its status.
    void recordLineOfANewPage_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<int>("level");
        QTest::addColumn<bool>("isNew");
        QTest::addColumn<QString>("expected");
        QTest::newRow("missing, level 0") << "8|0|0000/0000000|254|2|1|1002|a|0|8|||" << 0 << false
                                          << "d|3|0|2651/1002001|254|2|1|1002|a|0|3|*|*|\r\n";
        QTest::newRow("missing, level 1") << "8|0|0000/0000000|254|2|1|1002|a|0|8|||" << 1 << false
                                          << "d|2|1|2651/1002001|254|2|1|1002|a|0|2|*|*|\r\n";
        QTest::newRow("deleted, new") << "7|3|0000/0000000|254|2|1|1002|a|0|7|c|m|" << 0 << true
                                      << "d|3|0|2651/1002001|254|2|1|1002|a|0|7|c|m|\r\n";
        QTest::newRow("pending kept") << "3|2|0000/0000000|254|2|1|1002|a|0|1|c|m|" << 2 << false
                                      << "d|3|2|2651/1002001|254|2|1|1002|a|0|3|c|m|\r\n";
    }
    void recordLineOfANewPage()
    {
        QFETCH(QString, line);
        QFETCH(int, level);
        QFETCH(bool, isNew);
        QFETCH(QString, expected);
        MediaManager manager;
        MediaStack stack(&manager);
        Record rec(LocalLine::ofFile(line));
        rec.isNew = isNew;
        stack.setRecord(&rec, level);
        QCOMPARE(stack.recordLine(QStringLiteral("2651/1002001")), expected);
    }

    // A record with a page image gets a secondary image, and the receipt
    // line follows with the signed-in login.
    void uploadAttachesASecondaryWithItsReceipt()
    {
        MediaManager manager;
        MediaStack stack(&manager);
        stack.setStudy(demo.study.get());
        Record rec(LocalLine::ofFile(QStringLiteral("1|1|2612/0004001|254|3|1|3001|x|*|*|")));
        stack.setRecord(&rec, 1);
        const QString file = writeFile(QStringLiteral("letter.jpg"), imageBytes("JPG"));
        QVERIFY(stack.addMediaFile(file, file));
        QVERIFY(server.clearLog());
        bool newPage = true;
        QVERIFY2(stack.reqPutRecord(newPage), qPrintable(stack.errorMesg));
        QVERIFY(!newPage);
        const QByteArray log = server.requestLog();
        QCOMPARE(count(log, "cmd=sequence"), 1);
        QCOMPARE(count(log, "cmd=attachsecondary"), 1);
        QCOMPARE(count(log, "cmd=putimage"), 0);
        QCOMPARE(count(log, "cmd=putrecord"), 0);

        QVERIFY(stack.reqNotifyReceipt());
        QFile receipts(server.dataDir() + QStringLiteral("/sent/receipts.log"));
        QVERIFY(receipts.open(QIODevice::ReadOnly));
        const QByteArray line = stack.receiptId.toUtf8() + "|\"Ostrella Attach DOC:monitor\"|*|1|28";
        QVERIFY2(receipts.readAll().contains(line), line.constData());
    }

    // Refusals: putimage refused sends no record line and keeps the
    // server's text; no connection or no record is "not connected"; the
    // receipt needs an upload first.
    void uploadFailures()
    {
        MediaManager manager;
        MediaStack stack(&manager);
        bool newPage = false;
        QVERIFY(!stack.reqPutRecord(newPage));
        QCOMPARE(stack.errorMesg, QStringLiteral("Error: not connected."));
        stack.setStudy(demo.study.get());
        QVERIFY(!stack.reqPutRecord(newPage));
        QCOMPARE(stack.errorMesg, QStringLiteral("Error: not connected."));
        QVERIFY(!stack.reqNotifyReceipt());

        Record rec(LocalLine::ofFile(QStringLiteral("8|0|0000/0000000|254|2|1|1003|05/11/2026|72.5|128|35|0|8|||")));
        stack.setRecord(&rec, 0);
        // Nothing loaded: nothing is sent.
        QVERIFY(server.clearLog());
        QVERIFY(!stack.reqPutRecord(newPage));
        QCOMPARE(count(server.requestLog(), "cmd="), 0);

        const QString file = writeFile(QStringLiteral("refused.png"), imageBytes("PNG"));
        QVERIFY(stack.addMediaFile(file, file));
        QVERIFY(server.faultStatus(QStringLiteral("putimage"), 507, QStringLiteral("The image store is full")));
        QVERIFY(server.clearLog());
        QVERIFY(!stack.reqPutRecord(newPage));
        QCOMPARE(stack.errorMesg, QStringLiteral("The image store is full"));
        QCOMPARE(count(server.requestLog(), "cmd=putrecord"), 0);
        QVERIFY(stack.receiptId.isEmpty());
        QVERIFY(!stack.reqNotifyReceipt());
    }

    // A local file over the server's maximum is refused with the manager's
    // message in the image view's place.
    void oversizeLocalFileShowsTheMessage()
    {
        MediaManager manager;
        MediaStack stack(&manager);
        stack.setStudy(demo.study.get());
        manager.maxFileSize = 10;
        const QString file = writeFile(QStringLiteral("big.png"), imageBytes("PNG"));
        QVERIFY(!stack.addMediaFile(file, file));
        QCOMPARE(stack.currentIndex(), 1);
        QVERIFY(!manager.errorMesg.isEmpty());
        QVERIFY(!stack.imageView()->hasImage());
    }

    // A document whose request never left is not stored, and may go again:
    // here another upload on the same connection, queued just ahead of it
    // (once the stack's prefix was asked), is refused at once for a page
    // another session holds, and the session set up anew after it fails
    // at its sign-in, so the document's request fails as not sent. It runs
    // last: the connection is lost.
    void anUnsentUploadMayGoAgain()
    {
        DB *db = demo.study->getDB();
        QVERIFY(db && db->connected);
        auto holder = ost::studySession(server.port());
        QVERIFY(holder);
        QCOMPARE(holder->get("/DEdid?cmd=lock&id=1001&visit=1&plate=2").status, 200);
        MediaManager manager;
        MediaStack stack(&manager);
        stack.setStudy(demo.study.get());
        Record rec(LocalLine::ofFile(QStringLiteral("1|1|2612/0004001|254|3|1|3001|x|*|*|")));
        stack.setRecord(&rec, 1);
        const QString file = writeFile(QStringLiteral("unsent.jpg"), imageBytes("JPG"));
        QVERIFY(stack.addMediaFile(file, file));
        QVERIFY(server.faultStatus(QStringLiteral("authorize"), 500, QStringLiteral("The store is busy")));
        QVERIFY(server.clearLog());

        QObject other;
        bool queued = false;
        const QMetaObject::Connection ahead = connect(db, &DB::requestSent, this, [&](quint16) {
            if (queued)
                return;
            queued = true;
            db->attachSecondary(&other, QStringLiteral("2612/0098001"), QStringLiteral("pdf"), 1001, 2, 1,
                QByteArray(16 * 1024 * 1024, 'x'), PageCopy());
        });
        bool newPage = true;
        const bool ok = stack.reqPutRecord(newPage);
        disconnect(ahead);
        QVERIFY(queued);
        QVERIFY(!ok);
        QVERIFY2(!db->connected, "the session was set up again");
        QVERIFY2(stack.uploadRefused, qPrintable(stack.errorMesg));
        QVERIFY2(stack.errorMesg.startsWith(QLatin1String("Not sent")), qPrintable(stack.errorMesg));
        const QByteArray log = server.requestLog();
        QCOMPARE(count(log, "cmd=attachsecondary&imageid=2612%2F0098001"), 1);
        QCOMPARE(count(log, "cmd=attachsecondary"), 1);
        QVERIFY(server.clearFaults());
    }
};

OST_TEST(MediaStackTest)

#include "tst_mediastack.moc"
