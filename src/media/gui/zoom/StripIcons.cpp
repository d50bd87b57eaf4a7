/*
 * Draws the button pictures and supplies the shared parts from which a strip is built and lit up.
 * A strip first calls setUpStrip() for its frame and row, then makes its buttons in that frame and
 * adds them to the row itself. The buttons are plain labels without a click signal, so the strip
 * must install itself as their event filter and pass what arrives to stripEvent(), which uses the
 * press test and the highlighting here.
 */
#include "media/gui/zoom/StripIcons.h"

#include <QDialog>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPalette>
#include <QPolygon>
#include <QVBoxLayout>
#include <QWidget>

namespace {

const QColor idle(204, 204, 204);
const QColor hover(153, 255, 255);

// x0 is the left edge and x1 the right one, whichever way it points. triangle(p, 5, 13, false) has
// its tip at (5, 8) and its upright side at x = 13.
void triangle(QPainter &p, int x0, int x1, bool right)
{
    const int tip = right ? x1 : x0;
    const int back = right ? x0 : x1;
    p.drawPolygon(QPolygon({ QPoint(back, 3), QPoint(tip, 8), QPoint(back, 13) }));
}

} // namespace

QPixmap stripIcon(StripIcon g)
{
    const int size = g == StripIcon::Picture ? 12 : 16;
    QPixmap pm(size, size);
    // A new pixmap has undefined content, so it is cleared before anything is drawn.
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setPen(QPen(Qt::black, 2));
    p.setBrush(Qt::black);
    switch (g) {
    case StripIcon::Fit:
        p.setBrush(Qt::NoBrush);
        p.drawRect(3, 3, 10, 10);
        break;
    case StripIcon::Minus:
        p.drawLine(3, 8, 13, 8);
        break;
    case StripIcon::Equals:
        p.drawLine(3, 6, 13, 6);
        p.drawLine(3, 10, 13, 10);
        break;
    case StripIcon::Plus:
        p.drawLine(3, 8, 13, 8);
        p.drawLine(8, 3, 8, 13);
        break;
    case StripIcon::First:
        p.drawLine(3, 3, 3, 13);
        triangle(p, 5, 13, false);
        break;
    case StripIcon::Rewind:
        // The thinner pen keeps the two triangles apart, as they meet at x = 8.
        p.setPen(QPen(Qt::black, 1));
        triangle(p, 2, 8, false);
        triangle(p, 8, 14, false);
        break;
    case StripIcon::Play:
        p.setPen(QPen(Qt::black, 1));
        triangle(p, 4, 13, true);
        break;
    case StripIcon::Pause:
        p.drawLine(5, 3, 5, 13);
        p.drawLine(11, 3, 11, 13);
        break;
    case StripIcon::Stop:
        p.drawRect(4, 4, 8, 8);
        break;
    case StripIcon::Forward:
        p.setPen(QPen(Qt::black, 1));
        triangle(p, 2, 8, true);
        triangle(p, 8, 14, true);
        break;
    case StripIcon::Last:
        // The mirror image of First about x = 8: the bar moves from 3 to 13 and the tip from 5 to
        // 11.
        triangle(p, 3, 11, true);
        p.drawLine(13, 3, 13, 13);
        break;
    case StripIcon::Speaker:
        p.setPen(QPen(Qt::black, 1));
        p.drawPolygon(
            QPolygon({ QPoint(2, 6), QPoint(5, 6), QPoint(9, 2), QPoint(9, 14), QPoint(5, 10), QPoint(2, 10) }));
        p.setBrush(Qt::NoBrush);
        // Qt counts arcs in sixteenths of a degree: from -60 degrees over 120 to +60, a sound wave
        // open towards the speaker.
        p.drawArc(8, 4, 6, 8, -60 * 16, 120 * 16);
        break;
    case StripIcon::Info:
        p.drawPoint(8, 3);
        p.drawLine(8, 6, 8, 13);
        break;
    case StripIcon::Picture:
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(Qt::black, 1));
        // An outline reaches x + width, here column 11, the last of the 12.
        p.drawRect(0, 1, 11, 9);
        p.drawLine(1, 9, 5, 5);
        p.drawLine(5, 5, 10, 9);
        break;
    }
    return pm;
}

// The strip must not have a layout yet. The frame and both layouts belong to it through their
// parents, so the caller deletes none of them.
QHBoxLayout *setUpStrip(QWidget *strip, QFrame *&frame)
{
    strip->setAttribute(Qt::WA_TranslucentBackground);
    strip->setAttribute(Qt::WA_QuitOnClose, false);
    strip->setFocusPolicy(Qt::NoFocus);
    // A plain box frame is drawn in the WindowText colour, so this makes the borders grey.
    QPalette grey = strip->palette();
    grey.setColor(QPalette::WindowText, Qt::gray);
    strip->setPalette(grey);

    auto *outer = new QVBoxLayout(strip);
    outer->setObjectName(QStringLiteral("verticalLayout"));
    outer->setSpacing(2);
    outer->setContentsMargins(2, 2, 2, 2);
    frame = new QFrame(strip);
    frame->setObjectName(QStringLiteral("zoomFm"));
    frame->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    frame->setFrameShape(QFrame::Box);
    frame->setFrameShadow(QFrame::Plain);
    frame->setLineWidth(2);
    outer->addWidget(frame);
    auto *row = new QHBoxLayout(frame);
    row->setObjectName(QStringLiteral("horizontalLayout_3"));
    row->setSpacing(3);
    row->setContentsMargins(3, 3, 3, 3);
    return row;
}

QLabel *makeStripButton(QFrame *frame, const QString &name, const QString &tip, const QPixmap &icon)
{
    auto *b = new QLabel(frame);
    b->setObjectName(name);
    // The 2 pixel border on both sides leaves 18 x 18, enough for a 16 x 16 picture.
    b->setFixedSize(22, 22);
    b->setFocusPolicy(Qt::NoFocus);
    b->setFrameShape(QFrame::Box);
    b->setLineWidth(2);
    b->setTextFormat(Qt::AutoText);
    b->setAlignment(Qt::AlignCenter);
    b->setToolTip(tip);
    b->setPixmap(icon);
    fillStripWidget(b);
    return b;
}

void fillStripWidget(QWidget *w, bool highlighted)
{
    QPalette pal = w->palette();
    pal.setColor(QPalette::Window, highlighted ? hover : idle);
    w->setPalette(pal);
    // Without this a label does not paint its Window colour and the highlight would not show.
    w->setAutoFillBackground(true);
}

bool stripInDialog(const QWidget *strip)
{
    // window() climbs to the top-level widget, so the answer holds only once the strip has its
    // final parent.
    return qobject_cast<const QDialog *>(strip->window()) != nullptr;
}

bool isStripPress(const QEvent *event)
{
    // Any mouse button counts. The second press of a double-click arrives as MouseButtonDblClick
    // and is not one.
    return event->type() == QEvent::MouseButtonPress;
}

void highlightStripWidget(QObject *watched, const QEvent *event)
{
    if (event->type() != QEvent::Enter && event->type() != QEvent::Leave)
        return;
    if (auto *w = qobject_cast<QWidget *>(watched))
        fillStripWidget(w, event->type() == QEvent::Enter);
}
