#pragma once

#include <QWidget>

class QFrame;
class QLabel;

// The small control strip that floats over a picture view. Over a page image
// it shows the zoom buttons and the snapshot; over a document (media mode) it
// also shows the frame counter, the frame buttons and the document
// information. It holds no picture; presses become signals, and the zoom
// level, frame and frame count it keeps decide which signals are sent. The
// owner writes the level and the frame count.
class ZoomForm : public QWidget
{
    Q_OBJECT
public:
    explicit ZoomForm(QWidget *parent = nullptr, Qt::WindowFlags flags = {}, bool mediaMode = false);

    // Hides the snapshot button for good when saving is not allowed.
    void setSaveImagePerm(bool allowed);
    // Shows the information button when the document has information text.
    void setShowInfo(bool show);

    // The current zoom level; steps are announced only while it is below
    // maxZoom (in) or above minZoom (out).
    double zoom = 1.0;
    double maxZoom = 1.3;
    double minZoom = 0.2;
    // The current frame (0-based) and the number of frames of the document;
    // play, information and snapshot need a frame.
    int frameIndex = 0;
    int frameCount = 0;
    bool mediaMode = false;

    QFrame *zoomFm = nullptr;
    QLabel *zoomFBtn = nullptr;
    QLabel *zoomOBtn = nullptr;
    QLabel *zoomABtn = nullptr;
    QLabel *zoomIBtn = nullptr;
    QLabel *frameLbl = nullptr;
    QLabel *firstBtn = nullptr;
    QLabel *prevBtn = nullptr;
    QLabel *playBtn = nullptr;
    QLabel *pauseBtn = nullptr;
    QLabel *stopBtn = nullptr;
    QLabel *nextBtn = nullptr;
    QLabel *lastBtn = nullptr;
    QLabel *spLbl1 = nullptr;
    QLabel *infoBtn = nullptr;
    QLabel *snapBtn = nullptr;

public slots:
    // Show and hide the buttons' frame only, never the strip itself.
    virtual void hide();
    virtual void show();

    void slotNowPlaying(int index);
    void slotZoomIn();
    void slotZoomOut();
    void slotZoomFit();
    void slotZoomActual();
    void slotFirst();
    void slotRewind();
    void slotPlay();
    void slotPause();
    void slotStop();
    void slotForward();
    void slotLast();
    void slotShowInfo();
    void slotSnapshot();

signals:
    void ZoomIn();
    void ZoomOut();
    void ZoomFit();
    void ZoomActual();
    void ZoomFactor(double factor);
    void First();
    void Rewind();
    void Play();
    void Pause();
    void Stop();
    void Forward();
    void Last();
    void ShowInfo();
    void Snapshot();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};
