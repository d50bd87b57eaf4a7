#pragma once

#include <QWidget>

class QFrame;
class QLabel;
class QSlider;

// The control bar of the audio and video player: full screen, the speaker
// with its volume slider, the elapsed time with the seek slider, play, pause,
// stop and snapshot. It only reports presses as signals (a press acts on
// mouse press); all playback logic is the player's, which binds the sliders.
class AvCtlForm : public QWidget
{
    Q_OBJECT
public:
    explicit AvCtlForm(QWidget *parent = nullptr, Qt::WindowFlags flags = {});

    void setVideoMode(bool video);
    // Not allowing image saving hides the snapshot for good.
    void setSaveImagePerm(bool allowed);

    // The player binds these to its media object and its audio output; the
    // volume runs from 0 to 100 (full gain).
    QSlider *seekSlider = nullptr;
    QSlider *volumeSlider = nullptr;
    bool saveImageAllowed = true;

    QFrame *zoomFm = nullptr;
    QLabel *zoomFBtn = nullptr;
    QLabel *zoomABtn = nullptr;
    QLabel *spLbl2 = nullptr;
    QFrame *spkFm = nullptr;
    QLabel *volIcon = nullptr;
    QFrame *volFm = nullptr;
    QFrame *indFm = nullptr;
    QLabel *timeLcd = nullptr;
    QFrame *seekFm = nullptr;
    QLabel *playBtn = nullptr;
    QLabel *pauseBtn = nullptr;
    QLabel *stopBtn = nullptr;
    QLabel *spLbl1 = nullptr;
    QLabel *snapBtn = nullptr;

public slots:
    // Show and hide the inner frame only, so the bar keeps its place.
    virtual void hide();
    virtual void show();

    void slotPlayingTime(const QString &text);
    void slotZoomFit();
    void slotZoomActual();
    void slotPlay();
    void slotPause();
    void slotStop();
    void slotSnapshot();

signals:
    void ZoomFit();
    void ZoomActual();
    void Play();
    void Pause();
    void Stop();
    void Snapshot();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};
