#pragma once

#include <QList>
#include <QMap>
#include <QMediaPlayer>
#include <QPointer>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QUrl>
#include <QWidget>

class AvCtlForm;
class MediaManager;
class QAudioOutput;
class QVideoSink;
class QFrame;
class QHBoxLayout;
class QSlider;
class QStackedWidget;
class QTextBrowser;
class QVBoxLayout;
class QVideoWidget;

// The page of the media stack that plays audio and video documents. A
// hidden look-ahead player loads each document first, so that its meta data
// and errors are known before the player proper takes it over; the info
// table shows while there is no picture, the control bar floats over it
// (audio) or sits under the picture (video).
class MediaPlay : public QWidget
{
    Q_OBJECT
public:
    // The playback states the player follows; the two media players'
    // statuses, playback states and errors are folded onto them.
    enum State { LoadingState, StoppedState, PlayingState, BufferingState, PausedState, ErrorState };

    explicit MediaPlay(MediaManager *manager, QWidget *parent = nullptr);
    ~MediaPlay() override;

    bool addMediaFile(const QString &name, const QString &file);
    void playMedia(const QString &name, const QString &file);
    void clear();
    void deleteMedia();
    void setSaveImagePerm(bool allowed);
    bool hasAudio() const { return audioOnly; }
    bool hasVideo() const;
    bool isPlaying() const { return playing || paused; }
    QSize videoSize() const;
    void setZoomPosition();

    QPointer<MediaManager> mediaManager;
    QTimer *hideTimer = nullptr;
    AvCtlForm *avCtl = nullptr;
    QSlider *seekSlider = nullptr;
    QSlider *volumeSlider = nullptr;
    QMediaPlayer *mediaObject = nullptr;
    QMediaPlayer *metaMedia = nullptr;
    QVideoWidget *videoWidget = nullptr;
    QAudioOutput *audioOutput = nullptr;
    // The look-ahead player's outputs.
    QAudioOutput *silentOutput = nullptr;
    QVideoSink *silentSink = nullptr;
    QList<QUrl> sources;
    QStringList mediaNames;
    QMap<int, QString> infoHtml;
    QString dimensionRow;
    bool snapshotReady = false;
    bool videoFlag = false;
    bool audioOnly = false;
    bool playing = false;
    bool paused = false;
    bool stopped = true;
    // The look-ahead player has loaded its document; set while the player
    // takes over one the look-ahead player could not load.
    bool metaLoaded = false;
    bool handingFailed = false;

    QStackedWidget *avStack = nullptr;
    QWidget *aPage = nullptr;
    QTextBrowser *mediaInfo = nullptr;
    QWidget *vPage = nullptr;
    QFrame *vFm = nullptr;
    QVBoxLayout *vLayout = nullptr;

public slots:
    void slotPlay();
    void slotPause();
    void slotStop();
    void slotSnapshot();
    void slotPlay(int index);
    void slotNextSource();
    void slotPrevSource();

signals:
    void AvAvailable(bool available);
    void PlayFinished();
    void NowPlaying(int index);
    void NowPlaying(const QString &name);
    void MediaInfo(const QString &text);
    void VideoAvailable(bool available);
    void SnapshotAvailable(bool available);
    void PlayingTime(const QString &text);
    void FullScreen();

protected slots:
    void slotTick(qint64 time);
    void slotStateChanged(MediaPlay::State state);
    void slotMetaStateChanged(MediaPlay::State state);
    void slotSourceChanged(const QUrl &source);
    void slotHasVideoChanged(bool video);
    void slotAboutToFinish() { }
    void slotFinished();
    void slotTotalTimeChanged(qint64 total);
    void slotMetaDataChanged();
    void slotHideControl();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void makePlayers();
    void bindSliders();
    void resolveMediaInfo(int index, bool fromPlayer);
    void setMediaInfo(const QString &html);
    void applyTotalTime(qint64 total);
    void showError(int index, const QString &error);
    void updateControl(bool detach);
    void stopSequence();
    void showPicturePage();
    int currentIndex() const;
    bool playerHasVideo() const;

    static QString durationText(qint64 total);
    static QString codecHint(const QString &file);
};
