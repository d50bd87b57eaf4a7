/*
 * Builds the player's control bar from two sliders and labels that act as buttons, and turns
 * presses into signals. An event filter on the labels hands their events to stripEvent() with a
 * table of label and slot pairs; each of those slots only emits its signal, so the player decides
 * what happens. Which buttons show depends on the video mode, the permission to save images, and
 * whether the bar sits in a dialog or runs in the web client.
 */
#include "media/gui/AvCtlForm.h"

#include "media/gui/zoom/StripIcons.h"
#include "util/ClientModes.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QSlider>
#include <QVBoxLayout>

namespace {

QFrame *plainFrame(const QString &name, QWidget *parent)
{
    auto *f = new QFrame(parent);
    f->setObjectName(name);
    f->setFrameShape(QFrame::NoFrame);
    f->setFrameShadow(QFrame::Plain);
    f->setLineWidth(2);
    return f;
}

// The frame owns the layout from its construction on, so callers may ignore the returned pointer.
QHBoxLayout *sliderRow(QWidget *frame, QSlider *slider)
{
    auto *row = new QHBoxLayout(frame);
    row->setContentsMargins(4, 0, 4, 0);
    row->setSpacing(1);
    row->addWidget(slider);
    return row;
}

} // namespace

AvCtlForm::AvCtlForm(QWidget *parent, Qt::WindowFlags flags)
    : QWidget(parent, flags | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("AvCtlForm"));
    setWindowTitle(tr("ZoomWindow"));
    resize(480, 36);
    setMinimumSize(480, 36);
    setMaximumSize(500, 36);

    // zoomFm is null until this call, and the widgets below are built as its children, so the call
    // has to stay first.
    QHBoxLayout *row = setUpStrip(this, zoomFm);

    zoomFBtn
        = makeStripButton(zoomFm, QStringLiteral("zoomFBtn"), tr("Enter/Exit full screen"), stripIcon(StripIcon::Fit));
    zoomABtn = makeStripButton(
        zoomFm, QStringLiteral("zoomABtn"), tr("Play video in actual size"), stripIcon(StripIcon::Equals));
    spLbl2 = new QLabel(zoomFm);
    spLbl2->setObjectName(QStringLiteral("spLbl2"));
    spLbl2->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    spLbl2->setMinimumWidth(4);

    spkFm = new QFrame(zoomFm);
    spkFm->setObjectName(QStringLiteral("spkFm"));
    spkFm->setMinimumSize(90, 22);
    spkFm->setMaximumHeight(22);
    spkFm->setFrameShape(QFrame::NoFrame);
    spkFm->setFrameShadow(QFrame::Raised);
    auto *spkRow = new QHBoxLayout(spkFm);
    spkRow->setObjectName(QStringLiteral("horizontalLayout_5"));
    spkRow->setSpacing(0);
    spkRow->setContentsMargins(0, 0, 0, 0);
    volIcon = new QLabel(spkFm);
    volIcon->setObjectName(QStringLiteral("volIcon"));
    volIcon->setFixedSize(22, 22);
    volIcon->setFrameShape(QFrame::NoFrame);
    volIcon->setLineWidth(2);
    volIcon->setAlignment(Qt::AlignCenter);
    volIcon->setPixmap(stripIcon(StripIcon::Speaker));
    volFm = plainFrame(QStringLiteral("volFm"), spkFm);
    volFm->setMinimumSize(50, 22);
    volFm->setMaximumHeight(22);
    spkRow->addWidget(volIcon);
    spkRow->addWidget(volFm);

    indFm = plainFrame(QStringLiteral("indFm"), zoomFm);
    indFm->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    indFm->setMinimumHeight(22);
    indFm->setMaximumHeight(22);
    auto *indRow = new QHBoxLayout(indFm);
    indRow->setObjectName(QStringLiteral("horizontalLayout_4"));
    indRow->setSpacing(2);
    indRow->setContentsMargins(2, 0, 0, 0);
    timeLcd = new QLabel(QStringLiteral("00:00:00"), indFm);
    timeLcd->setObjectName(QStringLiteral("timeLcd"));
    QPalette lcd = timeLcd->palette();
    lcd.setColor(QPalette::WindowText, Qt::black);
    timeLcd->setPalette(lcd);
    timeLcd->setAutoFillBackground(true);
    seekFm = plainFrame(QStringLiteral("seekFm"), indFm);
    seekFm->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    seekFm->setMinimumHeight(18);
    seekFm->setMaximumHeight(20);
    indRow->addWidget(timeLcd);
    indRow->addWidget(seekFm);

    playBtn = makeStripButton(zoomFm, QStringLiteral("playBtn"), tr("Play"), stripIcon(StripIcon::Play));
    pauseBtn = makeStripButton(zoomFm, QStringLiteral("pauseBtn"), tr("Pause"), stripIcon(StripIcon::Pause));
    stopBtn = makeStripButton(zoomFm, QStringLiteral("stopBtn"), tr("Stop"), stripIcon(StripIcon::Stop));
    spLbl1 = new QLabel(zoomFm);
    spLbl1->setObjectName(QStringLiteral("spLbl1"));
    spLbl1->setFixedWidth(4);
    spLbl1->setMaximumHeight(20);
    spLbl1->setAlignment(Qt::AlignCenter);
    snapBtn = makeStripButton(zoomFm, QStringLiteral("snapBtn"), tr("Snapshot"), stripIcon(StripIcon::Picture));

    // This list sets the order along the bar; the order in which the widgets were created does
    // not.
    for (QWidget *w : std::initializer_list<QWidget *> {
             zoomFBtn, zoomABtn, spLbl2, spkFm, indFm, playBtn, pauseBtn, stopBtn, spLbl1, snapBtn })
        row->addWidget(w);

    // The sliders; the audio output gives no gain above full volume.
    volumeSlider = new QSlider(Qt::Horizontal, volFm);
    volumeSlider->setObjectName(QStringLiteral("volumeSlider"));
    volumeSlider->setRange(0, 100);
    volumeSlider->setValue(100);
    volumeSlider->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    volumeSlider->setFocusPolicy(Qt::NoFocus);
    sliderRow(volFm, volumeSlider);
    seekSlider = new QSlider(Qt::Horizontal, seekFm);
    seekSlider->setObjectName(QStringLiteral("seekSlider"));
    seekSlider->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    seekSlider->setFocusPolicy(Qt::NoFocus);
    // Nothing in this class enables the slider again; whoever binds it has to.
    seekSlider->setEnabled(false);
    sliderRow(seekFm, seekSlider);

    for (QWidget *w : std::initializer_list<QWidget *> { spkFm, volIcon, volFm, indFm, seekFm })
        fillStripWidget(w);
    // Each label paired with a slot in eventFilter() must be listed here too, or its presses would
    // never reach the filter.
    for (QWidget *w :
        std::initializer_list<QWidget *> { zoomFBtn, zoomABtn, playBtn, pauseBtn, stopBtn, snapBtn, volFm, seekFm })
        w->installEventFilter(this);

    // setVideoMode() can bring zoomFBtn back, but it does not touch zoomABtn and spLbl2, which
    // stay hidden unless shown from outside.
    zoomABtn->hide();
    zoomFBtn->hide();
    spLbl2->hide();
    // Both width limits are now 500, so the bar has a fixed width in spite of the 480 set above.
    setMinimumWidth(maximumWidth());
    setVideoMode(false);
    zoomFm->show();
}

// QWidget::hide() is not virtual, so the pointer type matters: through an AvCtlForm only the inner
// frame goes, through a QWidget the whole bar does. show() follows the same rule.
void AvCtlForm::hide()
{
    zoomFm->hide();
}

void AvCtlForm::show()
{
    zoomFm->show();
}

// Full screen needs a video and a bar outside a dialog; the snapshot and its spacer need a video,
// a client other than the web one, and the save permission. The conditions are read only at this
// moment, so a later change of surroundings needs another call.
void AvCtlForm::setVideoMode(bool video)
{
    zoomFBtn->setVisible(video && !stripInDialog(this));
    const bool snap = video && !isWebClient() && saveImageAllowed;
    snapBtn->setVisible(snap);
    spLbl1->setVisible(snap);
}

// Withdrawing the permission acts at once; granting it only sets the flag, and the button comes
// back with the next setVideoMode(true).
void AvCtlForm::setSaveImagePerm(bool allowed)
{
    saveImageAllowed = allowed;
    if (!allowed) {
        snapBtn->hide();
        spLbl1->hide();
    }
}

void AvCtlForm::slotPlayingTime(const QString &text)
{
    timeLcd->setText(text);
}

void AvCtlForm::slotZoomFit()
{
    emit ZoomFit();
}

void AvCtlForm::slotZoomActual()
{
    emit ZoomActual();
}

void AvCtlForm::slotPlay()
{
    emit Play();
}

void AvCtlForm::slotPause()
{
    emit Pause();
}

void AvCtlForm::slotStop()
{
    emit Stop();
}

void AvCtlForm::slotSnapshot()
{
    emit Snapshot();
}

// The base filter returns false, so an event still goes on to its widget after a slot has run.
// volFm and seekFm are filtered as well but have no slot in the table.
bool AvCtlForm::eventFilter(QObject *watched, QEvent *event)
{
    stripEvent(this, watched, event,
        { { zoomFBtn, &AvCtlForm::slotZoomFit }, { zoomABtn, &AvCtlForm::slotZoomActual },
            { playBtn, &AvCtlForm::slotPlay }, { pauseBtn, &AvCtlForm::slotPause }, { stopBtn, &AvCtlForm::slotStop },
            { snapBtn, &AvCtlForm::slotSnapshot } });
    return QWidget::eventFilter(watched, event);
}
