/*
 * Shows one document at a time as a pixmap in a label inside a scroll area. addMediaFile takes the
 * counts, rate and sizes from the manager, and from then on each change of frame sets frameIndex
 * and goes through updateImage, which fetches the pixmap, draws it at the current zoom and emits
 * both NowPlaying signals. Paging, automatic play and stop share frameIndex, playTimer and the
 * playing flag. hasImage() guards the zoom slots and the showing of the zoom strip, so a failed
 * fetch, which sets the sizes to -1, disables them until a readable frame is drawn.
 */
#include "media/gui/MediaView.h"

#include "media/gui/MediaManager.h"
#include "media/gui/SnapshotSave.h"
#include "media/gui/zoom/ZoomForm.h"
#include "widgets/DisplayForm.h"

#include <QEvent>
#include <QLabel>
#include <QResizeEvent>
#include <QScrollBar>
#include <QTimer>

#include <cmath>

MediaView::MediaView(MediaManager *manager, QWidget *parent)
    : QScrollArea(parent)
    , mediaManager(manager)
{
    setFrameShape(QFrame::NoFrame);
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setBackgroundRole(QPalette::Dark);
    viewport()->resize(450, 200);

    imageLabel = new QLabel;
    imageLabel->setBackgroundRole(QPalette::Dark);
    imageLabel->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // Zooming only resizes the label; scaled contents make the pixmap stretch with it.
    imageLabel->setScaledContents(true);
    imageLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    imageLabel->setFrameShape(QFrame::NoFrame);
    setWidget(imageLabel);
    setAlignment(Qt::Alignment(164));
    imageLabel->resize(viewport()->size());

    zoomForm = new ZoomForm(this, {}, true);
    infoForm = new DisplayForm(this);
    infoForm->setWindowTitle(tr("Ostrella - Document Information"));
    infoForm->setShowPrint(true, false);

    QPalette black = imageLabel->palette();
    // The Dark role is made black in every colour group, so the background behind a message or an
    // empty view stays black when the window is inactive or disabled.
    for (auto group : { QPalette::Active, QPalette::Inactive, QPalette::Disabled })
        black.setBrush(group, QPalette::Dark, QBrush(Qt::black, Qt::SolidPattern));
    imageLabel->setPalette(black);
    viewport()->setPalette(black);

    hideTimer = new QTimer(this);
    hideTimer->setSingleShot(true);
    connect(hideTimer, &QTimer::timeout, this, &MediaView::slotHideControl);
    playTimer = new QTimer(this);
    playTimer->setInterval(1000);
    connect(playTimer, &QTimer::timeout, this, &MediaView::slotAutoPlayNext);
    // NowPlaying is overloaded; qOverload picks the frame number form, so the strip receives -1
    // when a new document is about to load.
    connect(this, qOverload<int>(&MediaView::NowPlaying), zoomForm, &ZoomForm::slotNowPlaying);

    connect(zoomForm, &ZoomForm::ZoomIn, this, &MediaView::zoomIn);
    connect(zoomForm, &ZoomForm::ZoomOut, this, &MediaView::zoomOut);
    connect(zoomForm, &ZoomForm::ZoomFit, this, &MediaView::zoomFit);
    connect(zoomForm, &ZoomForm::ZoomActual, this, &MediaView::zoomNormal);
    connect(zoomForm, &ZoomForm::First, this, &MediaView::slotFirstPage);
    connect(zoomForm, &ZoomForm::Rewind, this, &MediaView::slotPrevPage);
    connect(zoomForm, &ZoomForm::Play, this, &MediaView::slotPlay);
    connect(zoomForm, &ZoomForm::Pause, this, &MediaView::slotPause);
    connect(zoomForm, &ZoomForm::Stop, this, &MediaView::slotStop);
    connect(zoomForm, &ZoomForm::Forward, this, &MediaView::slotNextPage);
    connect(zoomForm, &ZoomForm::Last, this, &MediaView::slotLastPage);
    connect(zoomForm, &ZoomForm::ShowInfo, this, &MediaView::slotShowInfo);
    connect(zoomForm, &ZoomForm::Snapshot, this, &MediaView::slotSnapshot);

    // The view filters its own events as well as the viewport's, which lets eventFilter handle
    // Enter, Leave, Hide and Resize in one place.
    installEventFilter(this);
    viewport()->installEventFilter(this);
    setZoomPosition();
    zoomForm->hide();
}

// The document already shown is left as it is, with its frame and zoom. To load the same name
// afresh, call removeMedia or clear first, as both forget the name.
void MediaView::addMediaFile(const QString &name, const QString &file)
{
    if (!mediaName.isEmpty() && name == mediaName)
        return;
    // Has to come before the fields are filled, because clear() also empties mediaFile and
    // mediaName and resets the counts.
    clear();
    mediaFile = file;
    emit NowPlaying(-1);
    emit NowPlaying(QString());
    if (!mediaManager)
        return;
    frameIndex = 0;
    mediaName = name;
    mediaManager->setCurrentMedia(name);
    frameCount = mediaManager->frameCount(name);
    frameRate = mediaManager->frameRate(name);
    const QSize first = mediaManager->frameSize(name);
    imageWidth = first.width();
    imageHeight = first.height();

    const QString info = mediaManager->getMediaInfo(name);
    infoForm->setText(info, false, false);
    zoomForm->setShowInfo(!info.isEmpty());
    zoomForm->frameCount = frameCount;

    // Integer milliseconds per frame: a rate of 30 gives 33, and a document without a rate
    // advances once a second. The scale below must be set before updateImage, which multiplies it
    // by 1.0 and draws with it.
    playTimer->setInterval(frameRate > 0 ? 1000 / frameRate : 1000);
    // A PDF page rendered for print is large: open it at half size.
    scaleFactor = mediaManager->getMediaType(name) == MediaManager::MEDIA_PDF ? 0.5 : 1.0;
    updateImage();
}

void MediaView::playMedia(const QString &name, const QString &file)
{
    addMediaFile(name, file);
}

bool MediaView::removeMedia(const QString &name)
{
    if (mediaName.isEmpty() || name != mediaName)
        return false;
    clear();
    return true;
}

// Stops both timers first, so that no tick arrives for a document that is gone. scaleFactor is
// kept; addMediaFile sets it for the next document.
void MediaView::clear()
{
    playTimer->stop();
    hideTimer->stop();
    frameCount = frameRate = 0;
    imageWidth = imageHeight = -1;
    frameIndex = 0;
    playing = false;
    mediaName.clear();
    mediaFile.clear();
    imageLabel->setBackgroundRole(QPalette::Dark);
    imageLabel->resize(viewport()->size());
    imageLabel->clear();
}

void MediaView::setMesg(const QString &text)
{
    // Centres the text; setImage puts the top left alignment back when a picture follows.
    imageLabel->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    imageLabel->setBackgroundRole(QPalette::Dark);
    imageLabel->resize(viewport()->size());
    imageLabel->setText(QStringLiteral("<p><font color=gray size=+1>%1</font></p>").arg(text));
}

void MediaView::setImage(const QPixmap *pixmap)
{
    if (!pixmap || pixmap->isNull()) {
        // Makes hasImage() false although frameCount still counts the frames, so paging on to a
        // readable one stays possible.
        imageWidth = imageHeight = -1;
        setMesg(tr("Unable to read image/document"));
        return;
    }
    imageWidth = pixmap->width();
    imageHeight = pixmap->height();
    imageLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    imageLabel->setBackgroundRole(QPalette::Base);
    imageLabel->setPixmap(*pixmap);
    // The label first takes the pixmap's own size, then scaleImage(1.0) applies the zoom already
    // in force. This is how the zoom survives a change of frame.
    imageLabel->adjustSize();
    scaleImage(1.0);
}

void MediaView::updateImage()
{
    // A missing manager or an index out of range leaves this null, and setImage then shows its
    // message. The signals go out in either case.
    const QPixmap *pm = nullptr;
    if (mediaManager && frameIndex >= 0 && frameIndex < frameCount)
        pm = mediaManager->getPixmap(mediaName, frameIndex);
    setImage(pm);
    emit NowPlaying(frameIndex);
    emit NowPlaying(mediaName);
}

// The factor is relative to the current zoom, but the size is computed from the unscaled pixmap,
// so rounding does not build up over steps. A pixmap 1000 wide at 0.5, scaled by 1.1, gets factor
// 0.55 and a label 550 wide.
void MediaView::scaleImage(double factor)
{
    scaleFactor *= factor;
    const QPixmap pm = imageLabel->pixmap();
    imageLabel->resize(int(std::lround(pm.width() * scaleFactor)), int(std::lround(pm.height() * scaleFactor)));
    // Keep the centre of the visible part in place.
    for (QScrollBar *bar : { horizontalScrollBar(), verticalScrollBar() })
        bar->setValue(int(factor * bar->value() + (factor - 1) * bar->pageStep() / 2));
}

void MediaView::setSaveImagePerm(bool allowed)
{
    zoomForm->setSaveImagePerm(allowed);
}

// Sets the strip's bottom edge on the viewport's: a viewport at y 0 with height 600 and a strip 40
// high give y 560.
void MediaView::setZoomPosition()
{
    zoomForm->move(0, viewport()->y() + viewport()->height() - zoomForm->height());
}

void MediaView::zoomIn()
{
    // The limit is tested before the step, so the last step may pass it: 4.9 still becomes 5.39.
    // Zooming out works the same way around 0.1, and one step in and one out give 0.99, not 1.
    if (hasImage() && scaleFactor < 5.0)
        scaleImage(1.1);
}

void MediaView::zoomOut()
{
    if (hasImage() && scaleFactor > 0.1)
        scaleImage(0.9);
}

void MediaView::zoomFit()
{
    if (hasImage())
        emit FullScreen();
}

void MediaView::zoomNormal()
{
    if (!hasImage())
        return;
    imageLabel->adjustSize();
    // Replaces the accumulated zoom instead of multiplying it. With baseScale at 1.0 a PDF opened
    // at half size goes to its full size.
    scaleFactor = baseScale;
    scaleImage(1.0);
}

// Does not check the index; the paging slots do so before calling.
void MediaView::stepTo(int index)
{
    const bool running = playTimer->isActive();
    if (running)
        playTimer->stop();
    frameIndex = index;
    updateImage();
    if (running)
        playTimer->start();
}

void MediaView::slotFirstPage()
{
    if (frameIndex >= 1)
        stepTo(0);
}

void MediaView::slotPrevPage()
{
    if (frameIndex >= 1)
        stepTo(frameIndex - 1);
}

void MediaView::slotNextPage()
{
    // With no document frameCount is 0, and 0 < -1 is false, so nothing is stepped.
    if (frameIndex < frameCount - 1)
        stepTo(frameIndex + 1);
}

void MediaView::slotLastPage()
{
    if (frameIndex < frameCount - 1)
        stepTo(frameCount - 1);
}

void MediaView::slotPlay()
{
    if (!playing && frameCount > 0) {
        playTimer->start();
        playing = true;
    }
}

void MediaView::slotPause()
{
    if (playing) {
        playTimer->stop();
        playing = false;
    } else if (frameIndex > 0 && frameCount > 0) {
        // A pause pressed while stopped on a later frame resumes.
        playTimer->start();
        playing = true;
    }
}

void MediaView::slotAutoPlayNext()
{
    // Advances without stepTo, so the repeating timer keeps its beat. Three frames show 0, 1, 2,
    // and the third tick returns to 0 and stops.
    if (frameIndex < frameCount - 1) {
        ++frameIndex;
        updateImage();
    } else {
        // One pass ends on the first frame.
        frameIndex = 0;
        // frameIndex is already 0 here, so slotStop does not draw the first frame a second time.
        updateImage();
        slotStop();
    }
}

void MediaView::slotStop()
{
    playTimer->stop();
    playing = false;
    // Harmless to call when nothing plays, as on every Hide: the first frame is redrawn only if
    // another one was showing.
    if (frameIndex > 0) {
        frameIndex = 0;
        updateImage();
    }
}

void MediaView::slotShowInfo()
{
    infoForm->exec();
}

void MediaView::slotSnapshot()
{
    if (!mediaManager || frameIndex < 0 || frameIndex >= frameCount)
        return;
    // The frame is saved at its own size, whatever the zoom.
    const QPixmap *pm = mediaManager->getPixmap(mediaName, frameIndex);
    if (!pm || pm->isNull())
        return;
    // A copy, as the manager may hand out another frame before the dialog
    // returns.
    saveSnapshotAs(this, pm->toImage());
}

void MediaView::slotHideControl()
{
    zoomForm->hide();
}

bool MediaView::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == this) {
        if (zoomForm && event->type() == QEvent::Enter) {
            // Coming back within the 1.5 seconds that Leave allows keeps the strip from vanishing
            // under the pointer.
            hideTimer->stop();
            if (hasImage())
                zoomForm->show();
        } else if (zoomForm && event->type() == QEvent::Leave) {
            if (zoomForm->zoomFm->isVisible())
                hideTimer->start(1500);
        } else if (event->type() == QEvent::Hide) {
            // Hiding the view ends automatic play on the first frame.
            slotStop();
        }
    } else if (watched == viewport() && event->type() == QEvent::Resize) {
        auto *resize = static_cast<QResizeEvent *>(event);
        // The strip hangs from the bottom left corner, so a change of width alone does not move
        // it.
        if (resize->size().height() != resize->oldSize().height())
            setZoomPosition();
    }
    // Must be reached for every event: QScrollArea watches its widget through this same filter and
    // updates the scroll bars when the label is resized.
    return QScrollArea::eventFilter(watched, event);
}

void MediaView::resizeEvent(QResizeEvent *event)
{
    QScrollArea::resizeEvent(event);
}
