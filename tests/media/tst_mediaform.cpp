/*
 * Drives the attach document dialog through its public slots and widgets, with files written to a
 * temporary folder. A replaced password prompt counts its calls and returns a preset answer, so no
 * real prompt blocks a run. Each test builds its own MediaForm, loads a document with addMediaFile
 * and then reads the button, the label, the bar and the signals. The server and the study session
 * are shared by the class and set up once; tests that need the study skip themselves when there is
 * none.
 */
#include "OstTest.h"

#include "DemoSession.h"
#include "NoisePicture.h"
#include "entry/EDC.h"
#include "media/gui/MediaForm.h"
#include "media/gui/MediaManager.h"
#include "media/gui/MediaPlay.h"
#include "media/gui/MediaStack.h"
#include "media/gui/MediaView.h"
#include "model/Record.h"
#include "widgets/ModalSeam.h"

#include <QBuffer>
#include <QDataStream>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTextBrowser>

namespace {

QByteArray pngBytes()
{
    QImage image(30, 20, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Builds a playable tone file in memory: a 44-byte header followed by silent samples. With 8000
// bytes of samples at 16000 bytes per second it lasts half a second.
QByteArray wavBytes()
{
    QByteArray pcm(8000, '\0');
    QByteArray wav;
    QDataStream w(&wav, QIODevice::WriteOnly);
    // QDataStream writes big-endian by default, while the sizes and rates in a WAV header are
    // little-endian.
    w.setByteOrder(QDataStream::LittleEndian);
    w.writeRawData("RIFF", 4);
    // The RIFF size counts what follows this field: 36 header bytes plus the samples, here 8036.
    w << quint32(36 + pcm.size());
    w.writeRawData("WAVEfmt ", 8);
    // These fields must agree with each other: 8000 samples per second, one channel and 16 bits
    // make 2 bytes per sample frame and 16000 bytes per second.
    w << quint32(16) << quint16(1) << quint16(1) << quint32(8000) << quint32(16000) << quint16(2) << quint16(16);
    w.writeRawData("data", 4);
    w << quint32(pcm.size());
    wav += pcm;
    return wav;
}

} // namespace

// The attach document dialog: Attach only for a document that can be shown,
// every way of closing empties it, the password comes first, and a failed
// upload shows the reason and disables Attach until the file is loaded anew.
class MediaFormTest : public QObject
{
    Q_OBJECT
    QTemporaryDir dir;
    // Declared before demo, so it is destroyed after it: the session goes while the server object
    // still exists.
    ost::VxServerProcess server;
    DemoSession demo;
    int prompts = 0;
    int answer = 1;
    QString lastPrompt;

    // Writes the bytes under the test folder and returns the full path. An existing file of that
    // name is replaced, and the data is on disk once f closes on return.
    QString writeFile(const QString &name, const QByteArray &bytes)
    {
        QFile f(dir.filePath(name));
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
        return f.fileName();
    }

private slots:
    void initTestCase()
    {
        QVERIFY(dir.isValid());
        // The lambda reads answer at the moment of the call, so a test can change it between two
        // attempts. It captures this, which is why cleanupTestCase puts an empty prompt back
        // before the object goes.
        EDC::setPasswordPrompt([this](const QString &prompt, bool, bool, bool) {
            ++prompts;
            lastPrompt = prompt;
            return answer;
        });
        QString why;
        // A server that does not start leaves the setup passing, so the tests that work without it
        // still run. Once it has started, a failed login fails the whole class.
        if (server.start(&why)) {
            QVERIFY(trustTestServer());
            QVERIFY(demo.openStudy(server.port(), QStringLiteral("monitor"), QStringLiteral("Monitor254!")));
        }
    }
    void cleanupTestCase() { EDC::setPasswordPrompt({}); }
    void init()
    {
        // Qt calls init before each test function and each data row, so prompt counts start from 0
        // and the password is accepted unless a test says otherwise.
        prompts = 0;
        answer = 1;
        ModalSeam::clear();
    }

    // Attach follows what the preview could show.
    void attachOnlyForAShowableDocument_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("image") << "scan.png" << pngBytes() << true;
        // An unknown format goes to the player, which cannot decode it.
        QTest::newRow("unknown format") << "notes.xyz" << QByteArray("just some notes\n") << false;
        QTest::newRow("empty file") << "empty.png" << QByteArray() << false;
        QTest::newRow("audio") << "tone.wav" << wavBytes() << true;
    }
    void attachOnlyForAShowableDocument()
    {
        QFETCH(QString, file);
        QFETCH(QByteArray, bytes);
        QFETCH(bool, enabled);
        MediaForm form;
        const QString path = writeFile(file, bytes);
        form.addMediaFile(path, path);
        // Decoding may finish only after addMediaFile has returned, so an expected Attach is
        // polled for up to 10 seconds. An expected refusal is checked at once, and again below
        // when the player has reported its failure.
        if (enabled)
            QTRY_VERIFY_WITH_TIMEOUT(form.attachBtn->isEnabled(), 10000);
        else
            QVERIFY(!form.attachBtn->isEnabled());
        QCOMPARE(form.msgLbl->text(), path);
        if (file.endsWith(QLatin1String(".xyz"))) {
            // Page 2 of the stack is the player, page 1 the picture view. The message names the
            // suffix, so notes.xyz has to give 'xyz'.
            QCOMPARE(form.mediaStack->currentIndex(), 2);
            QTRY_VERIFY_WITH_TIMEOUT(form.mediaPlay->mediaInfo->toPlainText().contains(
                                         QStringLiteral("Try installing codec for 'xyz' media.")),
                10000);
            QVERIFY(!form.attachBtn->isEnabled());
        } else if (!enabled) {
            // Only the empty file row gets here: its .png suffix selects the picture view, but
            // there are no bytes to make a picture from.
            QCOMPARE(form.mediaStack->currentIndex(), 1);
            QVERIFY(!form.mediaView->hasImage());
        }
    }

    // Escape empties the preview and closes the dialog; the manager's
    // temporary files go with it.
    void escapeClears()
    {
        MediaForm form;
        form.show();
        const QString path = writeFile(QStringLiteral("esc.png"), pngBytes());
        form.addMediaFile(path, path);
        // No waiting is needed for a picture: Attach is already enabled when addMediaFile returns.
        QVERIFY(form.attachBtn->isEnabled());
        QVERIFY(!form.mediaManager->mediaTypes.isEmpty());
        QTest::keyClick(&form, Qt::Key_Escape);
        QVERIFY(form.mediaManager->mediaTypes.isEmpty());
        QVERIFY(form.msgLbl->text().isEmpty());
        QVERIFY(!form.mediaView->hasImage());
        QVERIFY(!form.isVisible());
        QCOMPARE(form.result(), int(QDialog::Rejected));
    }

    // A refused password sends nothing; a failed upload shows the stack's
    // reason and disables Attach; loading the file again enables it.
    void passwordThenFailedUpload()
    {
        MediaForm form;
        QSignalSpy longJob(&form, &MediaForm::RunLongJob);
        // The line's fields 2, 1 and 1002 have to come back in the prompt as Page 2, Assessment 1
        // and Patient ID 1002.
        Record rec(LocalLine::ofFile(QStringLiteral("8|0|0000/0000000|254|2|1|1002|05/11/2026|72.5|128|35|0|8|||")));
        form.setRecord(&rec, 1);
        const QString path = writeFile(QStringLiteral("fail.png"), pngBytes());
        form.addMediaFile(path, path);

        answer = 0;
        form.slotAttach();
        QCOMPARE(prompts, 1);
        QVERIFY(lastPrompt.contains(QStringLiteral("Patient ID 1002, Assessment 1, Page 2.")));
        QVERIFY(lastPrompt.contains(QStringLiteral("The attach patient document action cannot be undone!")));
        QVERIFY(longJob.isEmpty());
        // Refusing the password is no failure of the upload, so the same document can be attached
        // without loading it again.
        QVERIFY(form.attachBtn->isEnabled());

        answer = 1;
        // The answer has to be set before slotAttach, because the error box is opened and answered
        // inside that call.
        ModalSeam::setNextAnswer(QStringLiteral("MesgForm"), 1);
        form.slotAttach();
        // One attempt that gets past the password emits RunLongJob twice, even when the upload
        // fails; the refused attempt above emitted nothing.
        QCOMPARE(longJob.size(), 2);
        QCOMPARE(ModalSeam::lastTitle(), QStringLiteral("Ostrella - Attach Patient Document"));
        QCOMPARE(ModalSeam::lastText(), QStringLiteral("Error: not connected."));
        QVERIFY(!form.attachBtn->isEnabled());

        form.addMediaFile(path, path);
        QVERIFY(form.attachBtn->isEnabled());
    }

    // Against the server: a record with a page image gets the document as a
    // secondary image and DocAttached(false); the dialog stays open.
    void attachedToARecordWithAPageImage()
    {
        if (!demo.study)
            QSKIP("no stand-in server");
        MediaForm form;
        form.setStudy(demo.study.get());
        QSignalSpy attached(&form, &MediaForm::DocAttached);
        Record rec(LocalLine::ofFile(QStringLiteral("2|1|2612/0001002|254|1|0|3001|x|*|*|")));
        form.setRecord(&rec, 1);
        const QString path = writeFile(QStringLiteral("attach.png"), pngBytes());
        form.addMediaFile(path, path);
        form.show();
        form.slotAttach();
        // Nothing waits between the click handler and this check, so slotAttach must return only
        // after DocAttached has been emitted.
        QCOMPARE(attached.size(), 1);
        QCOMPARE(attached.first().first().toBool(), false);
        QVERIFY(form.isVisible());
        QVERIFY(server.requestLog().contains("cmd=notifyreceipt"));
        // Attached once: a second click on Attach sends it no second time.
        QVERIFY(!form.attachBtn->isEnabled());
        QTest::mouseClick(form.attachBtn, Qt::LeftButton);
        QCOMPARE(attached.size(), 1);
        // The log belongs to the shared server, so an exact count of 1 also needs that no earlier
        // test attached a secondary image there. Qt runs the slots in the order they are declared.
        QCOMPARE(server.requestLog().count("cmd=attachsecondary"), 1);
        form.slotCancel();
        QVERIFY(form.mediaManager->mediaTypes.isEmpty());
    }

    // A large document shows how far it has gone while it goes, up to the
    // whole of it, and the bar goes once it is attached.
    void aLargeAttachShowsItsProgress()
    {
        if (!demo.study)
            QSKIP("no stand-in server");
        MediaForm form;
        form.setStudy(demo.study.get());
        QSignalSpy attached(&form, &MediaForm::DocAttached);
        QSignalSpy progress(form.mediaStack, &MediaStack::UploadProgress);
        Record rec(LocalLine::ofFile(QStringLiteral("2|1|2612/0001002|254|1|0|3001|x|*|*|")));
        form.setRecord(&rec, 1);
        const QByteArray bytes = noisePng(700);
        // The document must be large enough to go out in several steps; a small one could jump
        // straight to the end and leave nothing in between to check.
        QVERIFY(bytes.size() > 1000000);
        const QString path = writeFile(QStringLiteral("large.png"), bytes);
        form.addMediaFile(path, path);
        form.show();
        bool barShown = false;
        QString labelShown;
        // The bar and the label are sampled during the upload, since both are back to their
        // resting state when slotAttach returns. barShown stays true once set, while labelShown
        // keeps the latest text.
        connect(form.mediaStack, &MediaStack::UploadProgress, this, [&] {
            barShown = barShown || form.sendBar->isVisible();
            labelShown = form.msgLbl->text();
        });
        form.slotAttach();
        QCOMPARE(attached.size(), 1);
        QVERIFY2(progress.size() >= 2, QByteArray::number(progress.size()).constData());
        // The first argument is the number of bytes sent so far and the second the total, so both
        // equal the file size in the last signal.
        QCOMPARE(progress.last().at(0).toLongLong(), qint64(bytes.size()));
        QCOMPARE(progress.last().at(1).toLongLong(), qint64(bytes.size()));
        QVERIFY(progress.first().at(0).toLongLong() < bytes.size());
        QVERIFY(barShown);
        QVERIFY2(labelShown.startsWith(QStringLiteral("Sending ")), qPrintable(labelShown));
        QVERIFY(!form.sendBar->isVisible());
        // The label has to go back from the progress text to the path of the loaded document.
        QCOMPARE(form.msgLbl->text(), path);
        form.slotCancel();
    }
};

OST_TEST(MediaFormTest)

#include "tst_mediaform.moc"
