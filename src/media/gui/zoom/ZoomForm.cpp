#include "media/gui/zoom/ZoomForm.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace {

enum class Glyph { Fit, Minus, Equals, Plus, Info, Picture };

// The buttons' pictures, drawn here so the strip needs no image files.
QPixmap glyph(Glyph g)
{
    const int size = g == Glyph::Picture ? 12 : 16;
    QPixmap pm(size, size);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setPen(QPen(Qt::black, 2));
    switch (g) {
    case Glyph::Fit:
        p.drawRect(3, 3, 10, 10);
        break;
    case Glyph::Minus:
        p.drawLine(3, 8, 13, 8);
        break;
    case Glyph::Equals:
        p.drawLine(3, 6, 13, 6);
        p.drawLine(3, 10, 13, 10);
        break;
    case Glyph::Plus:
        p.drawLine(3, 8, 13, 8);
        p.drawLine(8, 3, 8, 13);
        break;
    case Glyph::Info:
        p.drawPoint(8, 3);
        p.drawLine(8, 6, 8, 13);
        break;
    case Glyph::Picture:
        p.setPen(QPen(Qt::black, 1));
        p.drawRect(0, 1, 11, 9);
        p.drawLine(1, 9, 5, 5);
        p.drawLine(5, 5, 10, 9);
        break;
    }
    return pm;
}

} // namespace

ZoomForm::ZoomForm(QWidget *parent, Qt::WindowFlags flags, bool media)
    : QWidget(parent, flags | Qt::FramelessWindowHint)
    , mediaMode(media)
{
    setObjectName(QStringLiteral("ZoomForm"));
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_QuitOnClose, false);
    setFocusPolicy(Qt::NoFocus);
    setMinimumSize(86, 36);
    setMaximumSize(402, 36);
    resize(402, 36);

    auto *outer = new QVBoxLayout(this);
    outer->setSpacing(2);
    outer->setContentsMargins(2, 2, 2, 2);
    zoomFm = new QFrame(this);
    zoomFm->setObjectName(QStringLiteral("zoomFm"));
    zoomFm->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    zoomFm->setFrameShape(QFrame::Box);
    zoomFm->setFrameShadow(QFrame::Plain);
    zoomFm->setLineWidth(2);
    outer->addWidget(zoomFm);
    auto *row = new QHBoxLayout(zoomFm);
    row->setSpacing(3);
    row->setContentsMargins(3, 3, 3, 3);

    zoomFBtn = makeButton(QStringLiteral("zoomFBtn"), tr("Enter/Exit full screen"), glyph(Glyph::Fit));
    zoomOBtn = makeButton(QStringLiteral("zoomOBtn"), tr("Scale image down"), glyph(Glyph::Minus));
    zoomABtn = makeButton(QStringLiteral("zoomABtn"), tr("Display image in actual size"), glyph(Glyph::Equals));
    zoomIBtn = makeButton(QStringLiteral("zoomIBtn"), tr("Scale image up"), glyph(Glyph::Plus));
    spLbl1 = new QLabel(zoomFm);
    spLbl1->setObjectName(QStringLiteral("spLbl1"));
    spLbl1->setFixedWidth(4);
    spLbl1->setMaximumHeight(20);
    infoBtn = makeButton(QStringLiteral("infoBtn"), tr("Document infomation"), glyph(Glyph::Info));
    snapBtn = makeButton(QStringLiteral("snapBtn"), tr("Snapshot"), glyph(Glyph::Picture));
    for (QWidget *w : { static_cast<QWidget *>(zoomFBtn), static_cast<QWidget *>(zoomOBtn),
             static_cast<QWidget *>(zoomABtn), static_cast<QWidget *>(zoomIBtn), static_cast<QWidget *>(spLbl1),
             static_cast<QWidget *>(infoBtn), static_cast<QWidget *>(snapBtn) })
        row->addWidget(w);
    infoBtn->hide();
    // Page-image mode shows the zoom buttons and the snapshot only.
    if (!mediaMode)
        setMaximumWidth(150);
    zoomFm->show();
}

QLabel *ZoomForm::makeButton(const QString &name, const QString &tip, const QPixmap &icon)
{
    auto *b = new QLabel(zoomFm);
    b->setObjectName(name);
    b->setFixedSize(22, 22);
    b->setFocusPolicy(Qt::NoFocus);
    b->setFrameShape(QFrame::Box);
    b->setLineWidth(2);
    b->setAlignment(Qt::AlignCenter);
    b->setToolTip(tip);
    b->setPixmap(icon);
    QPalette pal = b->palette();
    pal.setColor(QPalette::Window, QColor(204, 204, 204));
    b->setPalette(pal);
    b->setAutoFillBackground(true);
    b->installEventFilter(this);
    return b;
}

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
    if (allowed)
        return;
    snapBtn->hide();
    spLbl1->hide();
    infoBtn->hide();
}

void ZoomForm::slotZoomIn()
{
    if (zoom < maxZoom) {
        zoom += 0.1;
        emit ZoomFactor(1.1);
    }
}

void ZoomForm::slotZoomOut()
{
    if (zoom > minZoom) {
        zoom -= 0.1;
        emit ZoomFactor(0.9);
    }
}

void ZoomForm::slotZoomFit()
{
    emit ZoomFit();
}

void ZoomForm::slotZoomActual()
{
    zoom = 1.0;
    emit ZoomFactor(1.0);
}

void ZoomForm::slotSnapshot()
{
    if (frameCount > 0)
        emit Snapshot();
}

bool ZoomForm::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonPress) {
        if (watched == zoomIBtn)
            slotZoomIn();
        else if (watched == zoomOBtn)
            slotZoomOut();
        else if (watched == zoomABtn)
            slotZoomActual();
        else if (watched == zoomFBtn)
            slotZoomFit();
        else if (watched == snapBtn)
            slotSnapshot();
    } else if (event->type() == QEvent::Enter || event->type() == QEvent::Leave) {
        if (auto *b = qobject_cast<QLabel *>(watched)) {
            QPalette pal = b->palette();
            pal.setColor(
                QPalette::Window, event->type() == QEvent::Enter ? QColor(153, 255, 255) : QColor(204, 204, 204));
            b->setPalette(pal);
        }
    }
    return QWidget::eventFilter(watched, event);
}
