/*
 * Paints overlapping trapezoid tabs and turns mouse presses into signals instead of tab changes.
 * The bar works out the order, rectangle and colours of the tabs, then hands them in a style
 * option to its style, which draws the shape and the label. The colours travel in palette roles,
 * so bar and style must agree on them: Base fills the selected tab and WindowText draws the
 * outline. Drawing works only during a paint event, while the shared painter pointer is set.
 */
#include "widgets/VXtabBar.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QStyleOptionTab>
#include <QStylePainter>
#include <qdrawutil.h>

namespace {
bool isTriangular(QTabBar::Shape shape)
{
    return shape == QTabBar::TriangularNorth || shape == QTabBar::TriangularSouth;
}
} // namespace

// ---- style -----------------------------------------------------------------

void VXtabStyle::drawPrimitive(
    PrimitiveElement element, const QStyleOption *option, QPainter *painter, const QWidget *widget) const
{
    // Light and Shadow take the window colour, so those edges of the raised panel blend into the
    // background. The null brush leaves the inside unfilled.
    if (element == PE_FrameTabWidget) {
        QPalette palette = option->palette;
        palette.setColor(QPalette::Light, palette.color(QPalette::Window));
        palette.setColor(QPalette::Shadow, palette.color(QPalette::Window));
        qDrawWinPanel(painter, option->rect, palette, false, nullptr);
        return;
    }
    QCommonStyle::drawPrimitive(element, option, painter, widget);
}

void VXtabStyle::drawControl(
    ControlElement element, const QStyleOption *option, QPainter *painter, const QWidget *widget) const
{
    if (element == CE_TabBarTabShape) {
        const auto *tab = qstyleoption_cast<const QStyleOptionTab *>(option);
        if (tab && isTriangular(tab->shape)) {
            const QRect r = tab->rect;
            const int h = r.height();
            // QRect::bottom() and right() name the last pixel inside, hence the + 1. The slanted
            // sides run in by the tab's height: a tab of 100 by 20 at the origin has the corners
            // (0,20), (20,0), (80,0) and (100,20).
            const qreal bottom = r.bottom() + 1;
            QPainterPath path;
            path.moveTo(r.left(), bottom);
            path.lineTo(r.left() + h, r.top());
            path.lineTo(r.right() + 1 - h, r.top());
            path.lineTo(r.right() + 1, bottom);
            path.closeSubpath();
            painter->save();
            const bool selected = tab->state & State_Selected;
            painter->fillPath(path, selected ? tab->palette.base() : tab->palette.window());
            // The outline is a path of its own, left open at the bottom, so no line is drawn along
            // the tab's foot.
            QPainterPath outline;
            outline.moveTo(r.left(), bottom);
            outline.lineTo(r.left() + h, r.top());
            outline.lineTo(r.right() + 1 - h, r.top());
            outline.lineTo(r.right() + 1, bottom);
            painter->setPen(tab->palette.color(QPalette::WindowText));
            painter->setBrush(Qt::NoBrush);
            painter->drawPath(outline);
            painter->restore();
            return;
        }
    }
    QCommonStyle::drawControl(element, option, painter, widget);
}

int VXtabStyle::pixelMetric(PixelMetric metric, const QStyleOption *option, const QWidget *widget) const
{
    switch (metric) {
    case PM_TabBarTabHSpace:
    case PM_TabBarTabVSpace: {
        const int value = QCommonStyle::pixelMetric(metric, option, widget);
        const auto *tab = qstyleoption_cast<const QStyleOptionTab *>(option);
        const auto *bar = qobject_cast<const QTabBar *>(widget);
        const bool triangular = (tab && isTriangular(tab->shape)) || (bar && isTriangular(bar->shape()));
        // Slanted sides eat into the room of the label, so triangular tabs get at least 8 pixels:
        // 4 becomes 8, 12 stays 12.
        return triangular ? qMax(value, 8) : value;
    }
    case PM_TabBarTabShiftHorizontal:
    case PM_TabBarTabShiftVertical:
        // A selected tab keeps its label in place instead of shifting it.
        return 0;
    default:
        return QCommonStyle::pixelMetric(metric, option, widget);
    }
}

int VXtabStyle::styleHint(
    StyleHint hint, const QStyleOption *option, const QWidget *widget, QStyleHintReturn *returnData) const
{
    if (hint == SH_TabBar_Alignment)
        return Qt::AlignCenter;
    return QCommonStyle::styleHint(hint, option, widget, returnData);
}

// ---- bar -------------------------------------------------------------------

VXtabBar::VXtabBar(QWidget *parent)
    : QTabBar(parent)
    , outlineColor(102, 204, 255)
    , background(QColor(153, 204, 255))
    , useBrush(false)
    , overlapTabs(true)
{
    // setStyle does not take ownership, so the parent is what deletes the style along with the
    // bar.
    auto *style = new VXtabStyle;
    style->setParent(this);
    setStyle(style);
}

// The two overloads differ in useBrush, which tells drawTab whether to fill the selected tab with
// the whole brush, pattern included, or with its plain colour.
void VXtabBar::setBackground(const QBrush &brush)
{
    background = brush;
    useBrush = true;
}

void VXtabBar::setBackground(const QColor &color)
{
    background = QBrush(color);
    useBrush = false;
}

// The base class is not called, since it would change the current tab itself. Disabled tabs are
// passed over, and a press beside the tabs emits nothing.
void VXtabBar::mousePressEvent(QMouseEvent *event)
{
    const QPoint pos = event->position().toPoint();
    for (int i = 0; i < count(); ++i) {
        if (!isTabEnabled(i) || !tabRect(i).contains(pos))
            continue;
        if (i == currentIndex())
            emit CurrentClicked(i);
        else
            emit AboutToChange(i);
        return;
    }
}

void VXtabBar::mouseDoubleClickEvent(QMouseEvent *event)
{
    event->ignore();
}

// Takes the larger of the label's width, with one widest character to spare, and an equal share of
// the bar. With 4 tabs on 600 pixels the share is 150, so a label needing 140 still gets 150.
QSize VXtabBar::tabSizeHint(int index) const
{
    const QFontMetrics metrics(font());
    const int textWidth = metrics.horizontalAdvance(tabText(index)) + metrics.maxWidth();
    const int share = count() > 0 ? width() / count() : width();
    return QSize(qMax(textWidth, share), height());
}

QRect VXtabBar::drawnTabRect(int index) const
{
    QRect rect = tabRect(index);
    const int n = count();
    // At least two tabs are needed, as n - 1 is a divisor below. With 4 tabs of height 24, c is 18
    // and b is 6: tab 0 stays and grows right by 18, tab 3 moves left by 18 and keeps its right
    // edge, and neighbours overlap by 24, the tab height.
    if (overlapTabs && n >= 2) {
        const int c = (n - 1) * height() / n;
        const int b = c / (n - 1);
        rect.translate(-index * b, 0);
        rect.setWidth(rect.width() + c);
    }
    return rect;
}

void VXtabBar::drawTab(int index, bool selected)
{
    // The painter is null outside paintEvent, so a call from elsewhere draws nothing.
    if (!painter || index < 0 || index >= count())
        return;
    QStyleOptionTab option;
    initStyleOption(&option, index);
    option.shape = shape();
    option.state = QStyle::State_None;
    option.palette.setColor(QPalette::Base, Qt::white);
    option.palette.setColor(QPalette::WindowText, Qt::black);
    if (selected) {
        option.state |= QStyle::State_Selected;
        option.palette.setBrush(QPalette::Base, useBrush ? background : QBrush(background.color()));
        option.palette.setColor(QPalette::WindowText, outlineColor);
    }
    QColor label(Qt::black);
    if (isTabEnabled(index))
        option.state |= QStyle::State_Enabled;
    else
        label = QColor(Qt::darkGray);
    option.text = tabText(index);
    option.icon = tabIcon(index);
    option.rect = drawnTabRect(index);
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    style()->drawControl(QStyle::CE_TabBarTabShape, &option, painter, this);
    // The shape used WindowText for the outline, while the label takes it as its text colour, so
    // it is replaced between the two calls.
    option.palette.setColor(QPalette::WindowText, label);
    style()->drawControl(QStyle::CE_TabBarTabLabel, &option, painter, this);
}

// Both ends are included and the walk may go either way. The end is tested after drawing, so from
// equal to to draws one tab.
void VXtabBar::drawTabs(int from, int to)
{
    const int step = from <= to ? 1 : -1;
    for (int i = from;; i += step) {
        drawTab(i, false);
        if (i == to)
            break;
    }
}

void VXtabBar::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    painter = &p;
    const int n = count();
    const int current = currentIndex();
    // Later tabs cover earlier ones, so both sides are drawn from the outer end inwards and the
    // current tab last, on top. With 5 tabs and tab 2 current the order is 0, 1, 4, 3, 2.
    if (n > 0 && current >= 0) {
        if (current > 0)
            drawTabs(0, current - 1);
        if (current < n - 1)
            drawTabs(n - 1, current + 1);
        drawTab(current, true);
    }
    // The QPainter is local to this call, so the pointer must not outlive it.
    painter = nullptr;
}
