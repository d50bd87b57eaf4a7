#include "OstTest.h"

#include "media/gui/AvCtlForm.h"
#include "media/gui/MediaManager.h"
#include "media/gui/MediaPlay.h"

#include <QDataStream>
#include <QFile>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QtEndian>

namespace {

// A mono 16-bit PCM WAV file of `ms` milliseconds of a soft square wave.
QByteArray wavBytes(int ms)
{
    const int rate = 8000;
    const int samples = rate * ms / 1000;
    QByteArray pcm;
    QDataStream out(&pcm, QIODevice::WriteOnly);
    out.setByteOrder(QDataStream::LittleEndian);
    for (int i = 0; i < samples; ++i)
        out << qint16((i / 20) % 2 ? 2000 : -2000);
    QByteArray wav;
    QDataStream w(&wav, QIODevice::WriteOnly);
    w.setByteOrder(QDataStream::LittleEndian);
    w.writeRawData("RIFF", 4);
    w << quint32(36 + pcm.size());
    w.writeRawData("WAVEfmt ", 8);
    w << quint32(16) << quint16(1) << quint16(1) << quint32(rate) << quint32(rate * 2) << quint16(2) << quint16(16);
    w.writeRawData("data", 4);
    w << quint32(pcm.size());
    wav.append(pcm);
    return wav;
}

// Waits until the condition holds, each step waiting for the spy's next
// signal: the player answers through its signals, however loaded the
// machine is, so nothing here waits for a time.
template <typename Condition>
bool heardUntil(QSignalSpy &spy, Condition holds)
{
    while (!holds()) {
        if (!spy.wait(OST_WAIT_MS))
            return false;
    }
    return true;
}

bool heard(QSignalSpy &spy)
{
    return heardUntil(spy, [&] { return !spy.isEmpty(); });
}

} // namespace

// The audio and video player: documents load through the look-ahead player
// and are taken over by the player proper; the info table, the duration, the
// error table with its codec hint, and the playback commands that must do
// nothing. No audio device is needed: nothing here waits for sound.
class MediaPlayTest : public QObject
{
    Q_OBJECT

    QTemporaryDir dir;

    QString writeFile(const QString &name, const QByteArray &bytes)
    {
        QFile f(dir.filePath(name));
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
        return f.fileName();
    }

private slots:
    void initTestCase() { QVERIFY(dir.isValid()); }

    void wavLoadsWithItsInfoAndDuration()
    {
        MediaManager m;
        MediaPlay play(&m);
        QSignalSpy available(&play, &MediaPlay::AvAvailable);
        QSignalSpy info(&play, &MediaPlay::MediaInfo);
        QSignalSpy named(&play, qOverload<const QString &>(&MediaPlay::NowPlaying));
        const QString wav = writeFile(QStringLiteral("tone.wav"), wavBytes(1500));

        QVERIFY(play.addMediaFile(QStringLiteral("tone <1>"), wav));
        QVERIFY(heard(available));
        QCOMPARE(available.first().first().toBool(), true);
        QCOMPARE(named.last().first().toString(), QStringLiteral("tone <1>"));
        QVERIFY(play.hasAudio());
        QVERIFY(!play.hasVideo());
        QCOMPARE(play.videoSize(), QSize(-1, -1));
        QCOMPARE(play.avStack->currentIndex(), 0);

        // The duration arrives with the player proper; until then the table
        // announces nothing. The name is shown as text, not as markup.
        QVERIFY(heard(info));
        const QString text = info.last().first().toString();
        QVERIFY2(text.contains(QStringLiteral("Name: tone <1>")), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("Duration: 00:00:01.")), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("Title:")), qPrintable(text));
        QVERIFY2(!text.contains(QStringLiteral("Dimensions")), qPrintable(text));
        QVERIFY(!text.contains(QStringLiteral("@")));
        QCOMPARE(play.mediaInfo->toPlainText().contains(QStringLiteral("tone <1>")), true);

        // The same name again adds no second source.
        QVERIFY(play.addMediaFile(QStringLiteral("tone <1>"), wav));
        QCOMPARE(play.sources.size(), 1);

        // A second document of the same length still gets its duration.
        const QString wav2 = writeFile(QStringLiteral("tone2.wav"), wavBytes(1500));
        info.clear();
        play.playMedia(QStringLiteral("second"), wav2);
        QCOMPARE(play.sources.size(), 2);
        QVERIFY(heardUntil(
            info, [&] { return !info.isEmpty() && info.last().first().toString().contains("Name: second"); }));
        QVERIFY2(info.last().first().toString().contains(QStringLiteral("Duration: 00:00:01.")),
            qPrintable(info.last().first().toString()));

        play.clear();
        QVERIFY(play.sources.isEmpty());
        QVERIFY(play.mediaNames.isEmpty());
        QVERIFY(play.mediaInfo->toPlainText().isEmpty());
        QVERIFY(play.stopped);
    }

    // A file no decoder reads: the error table names the suffix to look
    // for, the player is stopped and says nothing can be played.
    void unreadableFileGivesTheErrorTable_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("hint");
        QTest::newRow("suffix") << "notes.xyz"
                                << "Try installing codec for 'xyz' media.";
        QTest::newRow("no suffix") << "notes"
                                   << "Try installing proper codecs.";
        QTest::newRow("dot first") << ".notes"
                                   << "Try installing proper codecs.";
    }
    void unreadableFileGivesTheErrorTable()
    {
        QFETCH(QString, file);
        QFETCH(QString, hint);
        MediaManager m;
        MediaPlay play(&m);
        QSignalSpy available(&play, &MediaPlay::AvAvailable);
        const QString path = writeFile(file, "These are notes, not sound.\n");
        QVERIFY(play.addMediaFile(file, path));
        QVERIFY(heardUntil(available, [&] { return !available.isEmpty() && !available.last().first().toBool(); }));
        const QString shown = play.mediaInfo->toPlainText();
        QVERIFY2(shown.contains(QStringLiteral("Name:")), qPrintable(shown));
        QVERIFY2(shown.contains(QStringLiteral("Error:")), qPrintable(shown));
        QVERIFY2(shown.trimmed().endsWith(hint), qPrintable(shown));
        QCOMPARE(play.avStack->currentIndex(), 0);
        QVERIFY(!play.isPlaying());
    }

    // Commands that find nothing to act on leave the player as it is; a
    // player without a manager takes no documents.
    void idleCommandsDoNothing()
    {
        MediaManager m;
        MediaPlay play(&m);
        QSignalSpy finished(&play, &MediaPlay::PlayFinished);
        play.slotPlay();
        play.slotPause();
        play.slotStop();
        play.slotNextSource();
        play.slotPrevSource();
        play.slotPlay(3);
        play.slotSnapshot();
        QVERIFY(play.stopped);
        QVERIFY(!play.isPlaying());
        QVERIFY(finished.isEmpty());

        MediaPlay orphan(nullptr);
        QVERIFY(!orphan.addMediaFile(QStringLiteral("a"), QStringLiteral("/nowhere/a.wav")));
        QVERIFY(orphan.sources.isEmpty());

        // After the media objects are gone clear and the commands that
        // need them do nothing.
        play.deleteMedia();
        play.clear();
        play.slotPlay();
        play.slotNextSource();
        QVERIFY(!play.mediaObject);

        // A document added later gets players of its own again.
        QSignalSpy available(&play, &MediaPlay::AvAvailable);
        QVERIFY(play.addMediaFile(QStringLiteral("again"), writeFile(QStringLiteral("again.wav"), wavBytes(500))));
        QVERIFY(play.mediaObject && play.metaMedia);
        QVERIFY(heard(available));
        QVERIFY(available.first().first().toBool());
    }

    // The commands keep the playback flags; hiding the player while paused
    // stops it.
    void commandsFollowPlayPauseStop()
    {
        MediaManager m;
        MediaPlay play(&m);
        QSignalSpy available(&play, &MediaPlay::AvAvailable);
        play.show();
        QVERIFY(play.addMediaFile(QStringLiteral("tone"), writeFile(QStringLiteral("play.wav"), wavBytes(3000))));
        QVERIFY(heard(available));
        play.slotPlay();
        QVERIFY(play.playing && !play.paused && !play.stopped);
        QVERIFY(play.isPlaying());
        play.slotPause();
        QVERIFY(play.paused && !play.playing);
        play.slotPause();
        QVERIFY(play.playing && !play.paused);
        play.slotPause();
        play.hide();
        QVERIFY(play.stopped && !play.isPlaying());
        play.slotStop();
        QVERIFY(play.stopped);
    }

    // The bar starts hidden inside the info page and shows on entering
    // only once there is something to control.
    void barShowsOnlyWithADocument()
    {
        MediaManager m;
        MediaPlay play(&m);
        QVERIFY(!play.avCtl->zoomFm->isVisibleTo(play.avCtl));
        QCOMPARE(play.avCtl->parentWidget(), play.mediaInfo);
        QEvent enter(QEvent::Enter);
        QCoreApplication::sendEvent(&play, &enter);
        QVERIFY(!play.avCtl->zoomFm->isVisibleTo(play.avCtl));
        play.audioOnly = true;
        QCoreApplication::sendEvent(&play, &enter);
        QVERIFY(play.avCtl->zoomFm->isVisibleTo(play.avCtl));
    }
};

OST_TEST(MediaPlayTest)

#include "tst_mediaplay.moc"
