#pragma once

#include <QPointer>
#include <QScrollArea>
#include <QSize>
#include <QString>

class DisplayForm;
class MediaManager;
class QLabel;
class QTimer;
class ZoomForm;

// The page of the media stack that shows one image, PDF or DICOM document
// frame by frame or page by page. Frames come from the media manager one at
// a time; the zoom strip in media mode floats at the bottom left while the
// pointer is over the view, and a grey message stands in for the picture
// when there is nothing to show.
class MediaView : public QScrollArea
{
    Q_OBJECT
public:
    explicit MediaView(MediaManager *manager, QWidget *parent = nullptr);

    void addMediaFile(const QString &name, const QString &file);
    void playMedia(const QString &name, const QString &file);
    bool removeMedia(const QString &name);
    void clear();
    void setMesg(const QString &text);
    void setImage(const QPixmap *pixmap);
    void updateImage();
    void scaleImage(double factor);
    void setSaveImagePerm(bool allowed);
    void setZoomPosition();
    bool hasImage() const { return frameCount > 0 && imageWidth > 0 && imageHeight > 0; }
    QSize imageSize() const { return hasImage() ? QSize(imageWidth, imageHeight) : size(); }

    QPointer<MediaManager> mediaManager;
    DisplayForm *infoForm = nullptr;
    ZoomForm *zoomForm = nullptr;
    QLabel *imageLabel = nullptr;
    QTimer *hideTimer = nullptr;
    QTimer *playTimer = nullptr;
    int frameCount = 0;
    int frameRate = 0;
    int imageWidth = -1;
    int imageHeight = -1;
    double baseScale = 1.0;
    double scaleFactor = 1.0;
    QString mediaName;
    int frameIndex = 0;
    bool playing = false;
    QString mediaFile;

signals:
    void NowPlaying(int frame);
    void NowPlaying(const QString &name);
    void FullScreen();

public slots:
    void zoomIn();
    void zoomOut();
    void zoomFit();
    void zoomNormal();
    void slotFirstPage();
    void slotPrevPage();
    void slotPlay();
    void slotPause();
    void slotStop();
    void slotNextPage();
    void slotLastPage();
    void slotShowInfo();
    void slotSnapshot();

protected slots:
    void slotAutoPlayNext();
    void slotHideControl();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    // Moves to another frame; a running play waits a full interval again.
    void stepTo(int index);
};
