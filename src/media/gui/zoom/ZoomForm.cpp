/*
 * Builds the strip once, with every button in both modes, and then hides those the mode, the
 * client or a surrounding dialog does not want. A press on a button reaches eventFilter(), which
 * calls the matching slot; the slot checks the zoom level or the frame numbers and emits a signal.
 * Nothing here changes a picture or moves to another frame: the owner acts on the signals and
 * reports the frame back through slotNowPlaying(). The owner must set frameCount before that call,
 * since both the counter text and the later checks use it.
 */
#include "media/gui/zoom/ZoomForm.h"

#include "media/gui/zoom/StripIcons.h"
#include "util/ClientModes.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

ZoomForm::ZoomForm(QWidget *parent, Qt::WindowFlags flags, bool media)
    : QWidget(parent, flags | Qt::FramelessWindowHint)
    , mediaMode(media)
{
    setObjectName(QStringLiteral("ZoomForm"));
    setWindowTitle(tr("ZoomWindow"));
    setMinimumSize(86, 36);
    setMaximumSize(402, 36);
    resize(402, 36);

    // Comes first because it creates zoomFm, the parent of everything made below.
    QHBoxLayout *row = setUpStrip(this, zoomFm);

    zoomFBtn
        = makeStripButton(zoomFm, QStringLiteral("zoomFBtn"), tr("Enter/Exit full screen"), stripIcon(StripIcon::Fit));
    zoomOBtn = makeStripButton(zoomFm, QStringLiteral("zoomOBtn"), tr("Scale image down"), stripIcon(StripIcon::Minus));
    zoomABtn = makeStripButton(
        zoomFm, QStringLiteral("zoomABtn"), tr("Display image in actual size"), stripIcon(StripIcon::Equals));
    zoomIBtn = makeStripButton(zoomFm, QStringLiteral("zoomIBtn"), tr("Scale image up"), stripIcon(StripIcon::Plus));
    zoomIBtn->setProperty("autoRaise", false);
    frameLbl = new QLabel(zoomFm);
    frameLbl->setObjectName(QStringLiteral("frameLbl"));
    frameLbl->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    frameLbl->setAlignment(Qt::AlignCenter);
    firstBtn = makeStripButton(zoomFm, QStringLiteral("firstBtn"), tr("First frame"), stripIcon(StripIcon::First));
    prevBtn = makeStripButton(zoomFm, QStringLiteral("prevBtn"), tr("Previous frame"), stripIcon(StripIcon::Rewind));
    playBtn = makeStripButton(zoomFm, QStringLiteral("playBtn"), tr("Play"), stripIcon(StripIcon::Play));
    pauseBtn = makeStripButton(zoomFm, QStringLiteral("pauseBtn"), tr("Pause"), stripIcon(StripIcon::Pause));
    stopBtn = makeStripButton(zoomFm, QStringLiteral("stopBtn"), tr("Stop"), stripIcon(StripIcon::Stop));
    nextBtn = makeStripButton(zoomFm, QStringLiteral("nextBtn"), tr("Next frame"), stripIcon(StripIcon::Forward));
    lastBtn = makeStripButton(zoomFm, QStringLiteral("lastBtn"), tr("Last frame"), stripIcon(StripIcon::Last));
    spLbl1 = new QLabel(zoomFm);
    spLbl1->setObjectName(QStringLiteral("spLbl1"));
    spLbl1->setFixedWidth(4);
    spLbl1->setMaximumHeight(20);
    infoBtn = makeStripButton(zoomFm, QStringLiteral("infoBtn"), tr("Document infomation"), stripIcon(StripIcon::Info));
    snapBtn = makeStripButton(zoomFm, QStringLiteral("snapBtn"), tr("Snapshot"), stripIcon(StripIcon::Picture));
    // The order of this list is the order from left to right.
    for (QWidget *w : std::initializer_list<QWidget *> { zoomFBtn, zoomOBtn, zoomABtn, zoomIBtn, frameLbl, firstBtn,
             prevBtn, playBtn, pauseBtn, stopBtn, nextBtn, lastBtn, spLbl1, infoBtn, snapBtn })
        row->addWidget(w);
    // Stays hidden until setShowInfo(true).
    infoBtn->hide();

    // These buttons work in both modes. The frame buttons get the filter only in media mode;
    // without it a label neither reacts to a press nor lights up.
    for (QLabel *b : { zoomIBtn, zoomABtn, zoomOBtn, zoomFBtn, snapBtn })
        b->installEventFilter(this);

    // Inside a dialog there is no full screen to enter.
    const bool dialog = stripInDialog(this);
    if (dialog)
        zoomFBtn->hide();
    // Upper limit for the page strip; it is smaller in a dialog, where the full screen button is
    // missing.
    const int pageWidth = dialog ? 115 : 150;

    if (mediaMode) {
        for (QLabel *b : { firstBtn, prevBtn, playBtn, pauseBtn, stopBtn, nextBtn, lastBtn, infoBtn })
            b->installEventFilter(this);
        // Minimum and maximum are now both 402, so the media strip has a fixed width.
        setMinimumWidth(maximumWidth());
    } else {
        for (QWidget *w : std::initializer_list<QWidget *> {
                 firstBtn, prevBtn, playBtn, pauseBtn, stopBtn, nextBtn, lastBtn, frameLbl, infoBtn })
            w->hide();
        setMaximumWidth(pageWidth);
    }

    if (isWebClient()) {
        snapBtn->hide();
        spLbl1->hide();
        if (!mediaMode)
            setFixedWidth(dialog ? 86 : 111);
    }
    zoomFm->show();
}

// QWidget::hide() and show() are not virtual, so a call through a QWidget pointer bypasses these
// two and affects the whole strip.
void ZoomForm::hide()
{
    zoomFm->hide();
}

void ZoomForm::show()
{
    zoomFm->show();
}

void ZoomForm::setSaveImagePerm(bool allowed)
{
    // Permission only takes away: true does not bring back a button that is already hidden, for
    // instance in the web client.
    if (allowed)
        return;
    snapBtn->hide();
    spLbl1->hide();
    // The page strip shrinks to the widths the constructor uses without a snapshot button; the
    // media strip keeps its 402.
    if (!mediaMode)
        setFixedWidth(stripInDialog(this) ? 86 : 111);
}

void ZoomForm::setShowInfo(bool show)
{
    infoBtn->setVisible(show);
}

void ZoomForm::slotNowPlaying(int index)
{
    frameIndex = index;
    // With no frames the counter is blank. Otherwise it counts from 1: index 4 of 20 frames shows
    // "5/20".
    if (frameCount <= 0)
        frameLbl->clear();
    else
        frameLbl->setText(tr("%1/%2").arg(index + 1).arg(frameCount));
}

// The level grows by 0.1 while the signal carries the factor 1.1. From 1.0 with the default limit,
// three presses send a factor; the fourth finds the level at its maximum and sends ZoomIn alone.
// The level is raised before the signal, so a receiver reads the new one.
void ZoomForm::slotZoomIn()
{
    if (zoom < maxZoom) {
        zoom += 0.1;
        emit ZoomFactor(1.1);
    }
    emit ZoomIn();
}

// The counterpart of slotZoomIn(): ZoomOut is sent on every press, the factor only while the level
// is above minZoom.
void ZoomForm::slotZoomOut()
{
    if (zoom > minZoom) {
        zoom -= 0.1;
        emit ZoomFactor(0.9);
    }
    emit ZoomOut();
}

// Sent by the full screen button. The zoom level is left as it is.
void ZoomForm::slotZoomFit()
{
    emit ZoomFit();
}

void ZoomForm::slotZoomActual()
{
    // Set before both signals, so receivers of either read the level 1.0.
    zoom = 1.0;
    emit ZoomFactor(1.0);
    emit ZoomActual();
}

// First and Rewind are sent unconditionally, so the receiver must cope with them on the first
// frame and without a document.
void ZoomForm::slotFirst()
{
    emit First();
}

void ZoomForm::slotRewind()
{
    emit Rewind();
}

void ZoomForm::slotPlay()
{
    if (frameCount > 0)
        emit Play();
}

void ZoomForm::slotPause()
{
    // On the first frame, index 0, neither Pause nor Stop is sent.
    if (frameIndex > 0 && frameCount > 0)
        emit Pause();
}

void ZoomForm::slotStop()
{
    if (frameIndex > 0 && frameCount > 0)
        emit Stop();
}

void ZoomForm::slotForward()
{
    // With 5 frames, index 3 still sends the signal and index 4 does not. With none the limit is
    // -1, so index 0 fails as well.
    if (frameIndex >= 0 && frameIndex < frameCount - 1)
        emit Forward();
}

void ZoomForm::slotLast()
{
    if (frameIndex >= 0 && frameIndex < frameCount - 1)
        emit Last();
}

void ZoomForm::slotShowInfo()
{
    if (frameCount > 0)
        emit ShowInfo();
}

void ZoomForm::slotSnapshot()
{
    // This holds in page mode too: the owner of a single page image has to set frameCount, or the
    // button does nothing.
    if (frameCount > 0)
        emit Snapshot();
}

bool ZoomForm::eventFilter(QObject *watched, QEvent *event)
{
    // Pairs each button with its slot; a new button needs an entry here and the filter installed
    // in the constructor. The slot runs inside this call and the object is used again afterwards,
    // so a directly connected receiver must not delete the strip.
    stripEvent(this, watched, event,
        { { zoomIBtn, &ZoomForm::slotZoomIn }, { zoomOBtn, &ZoomForm::slotZoomOut },
            { zoomABtn, &ZoomForm::slotZoomActual }, { zoomFBtn, &ZoomForm::slotZoomFit },
            { firstBtn, &ZoomForm::slotFirst }, { prevBtn, &ZoomForm::slotRewind }, { playBtn, &ZoomForm::slotPlay },
            { pauseBtn, &ZoomForm::slotPause }, { stopBtn, &ZoomForm::slotStop }, { nextBtn, &ZoomForm::slotForward },
            { lastBtn, &ZoomForm::slotLast }, { infoBtn, &ZoomForm::slotShowInfo },
            { snapBtn, &ZoomForm::slotSnapshot } });
    return QWidget::eventFilter(watched, event);
}
