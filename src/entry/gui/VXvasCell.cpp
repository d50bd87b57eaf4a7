/*
 * Lets the user set a whole number by moving an arrow along a horizontal scale. Mouse and arrow
 * keys lead to setPosition, which turns a pixel position into a reading, while setValue and
 * setReadingValue go from text to position. Changes of the reading are announced by ValueChanged,
 * which the constructor connects to the slot that stores the reading in the column. An arrow
 * rectangle below the widget's lower edge stands for a hidden arrow.
 */
#include "entry/gui/VXvasCell.h"

#include "entry/FieldData.h"
#include "entry/VasScale.h"
#include "entry/gui/EdcColor.h"
#include "entry/gui/EditorRules.h"
#include "entry/gui/CellColors.h"
#include "entry/gui/VasIndicator.h"

#include <QKeyEvent>
#include <QPainter>

VXvasCell::VXvasCell(QWidget *parent)
    : QWidget(parent)
{
    QFont f = font();
    // A font sized in pixels reports a point size of -1 and is left as it is.
    if (f.pointSize() > 2)
        f.setPointSize(f.pointSize() - 2);
    setFont(f);
    setFocusPolicy(Qt::StrongFocus);
    setAutoFillBackground(true);
    const QColor text = palette().color(QPalette::Text);
    indicator = vasIndicator(text, text, true);
    const int h = height();
    // Starts the arrow just below the widget, which isArrowHidden takes as hidden.
    indicator_rect.setCoords(0, h, indicator.width() - 1, h - 1 + indicator.height());
    setRange(0, 100);
    setMinimumSize(200, 24);
    connect(this, &VXvasCell::ValueChanged, this, &VXvasCell::slotValueChanged);
}

VXvasCell::~VXvasCell() = default;

void VXvasCell::setRange(int first, int second)
{
    min_value = qMin(first, second);
    max_value = qMax(first, second);
    // The tooltip keeps the caller's order, although the limits are stored sorted.
    setToolTip(tr("Value range: %1 ~ %2").arg(first).arg(second));
}

// Null detaches the column and brings back the normal colour.
void VXvasCell::setFieldData(FieldData *fd)
{
    field_data = fd;
    color_code = fd ? fd->getColorCode(true) : EDC_COLOR_NORMAL;
    const QColor cell = color_code == EDC_COLOR_NORMAL ? QColor(Qt::white) : fieldColor().color(color_code);
    QPalette pal = palette();
    EditorRules::setAll(pal, QPalette::Base, cell);
    EditorRules::setAll(pal, QPalette::Window, cell);
    EditorRules::setAll(pal, QPalette::Highlight, QColor(Qt::lightGray));
    setPalette(pal);
}

bool VXvasCell::isArrowHidden() const
{
    return indicator_rect.top() >= height();
}

void VXvasCell::showArrow()
{
    showVasArrow(indicator_rect, indicator.height());
}

void VXvasCell::placeAt(int x1)
{
    indicator_rect.setCoords(x1, 0, x1 + indicator.width() - 1, indicator.height() - 1);
}

// Unlike setValue, this signals even when the reading stays the same or the number is out of
// range; in the latter case reading and arrow are kept.
void VXvasCell::setReadingValue(const QString &text)
{
    if (text.isEmpty()) {
        const bool had = !reading.isEmpty();
        eraseIndicator();
        // Signals here only if there was no reading before; otherwise that is left to
        // eraseIndicator.
        if (!had)
            emit ValueChanged();
        return;
    }
    // A text that is not a whole number reads as 0.
    const int v = text.toInt();
    if (v >= min_value && v <= max_value) {
        reading = QString::number(v);
        placeAt(VasScale::cellPosition(v, width(), indicator.width(), min_value, max_value));
        repaint();
    }
    emit ValueChanged();
}

void VXvasCell::setValue(const QString &text)
{
    if (text.isEmpty()) {
        eraseIndicator();
        return;
    }
    const int v = text.toInt();
    // A number outside the range is ignored and leaves the old reading.
    if (v < min_value || v > max_value)
        return;
    const QString before = reading;
    reading = QString::number(v);
    placeAt(VasScale::cellPosition(v, width(), indicator.width(), min_value, max_value));
    repaint();
    if (reading != before)
        emit ValueChanged();
}

// Takes the arrow's left edge in pixels. T is the last place where the arrow still fits: 189 for a
// width of 200 and an arrow of 11. Positions outside 0 to T change neither reading nor place.
void VXvasCell::setPosition(int p)
{
    // A hidden arrow holds no value, so even its old position is a new one.
    const bool wasHidden = isArrowHidden();
    if (wasHidden)
        showArrow();
    const int pw = indicator.width();
    const int T = width() - pw;
    if ((p != indicator_rect.left() || wasHidden) && p >= 0 && p <= T) {
        const int v = VasScale::cellPositionValue(p, T, min_value, max_value);
        bool ok = false;
        const int current = reading.toInt(&ok);
        // Neighbouring pixels can stand for the same number; the arrow then moves without a
        // signal.
        if (reading.isEmpty() || !ok || current != v) {
            reading = QString::number(v);
            emit ValueChanged();
        }
        indicator_rect.moveLeft(p);
    }
    repaint();
}

void VXvasCell::moveIndicator(bool forward)
{
    setPosition(nextVasPosition(
        indicator_rect, isArrowHidden(), indicator.height(), width() - indicator.width(), step, forward));
}

void VXvasCell::eraseIndicator()
{
    if (clearVasReading(indicator_rect, reading, isArrowHidden(), height(), indicator.height()))
        emit ValueChanged();
    repaint();
}

bool VXvasCell::isUserEditable() const
{
    return CellColors::mayEdit(field_data) && user_editable;
}

void VXvasCell::slotValueChanged()
{
    CellColors::storeValue(field_data, reading);
}

bool VXvasCell::event(QEvent *e)
{
    const int pw = indicator.width();
    switch (e->type()) {
    case QEvent::MouseButtonPress: {
        auto *m = static_cast<QMouseEvent *>(e);
        setFocus(Qt::OtherFocusReason);
        // Half the arrow's width is taken off so that its middle lands under the pointer: with a
        // width of 11, a click at 60 puts the left edge at 55. A press on the arrow itself moves
        // nothing.
        if (isUserEditable() && !indicator_rect.contains(m->pos()))
            setPosition(m->pos().x() - pw / 2);
        return true;
    }
    case QEvent::MouseMove: {
        auto *m = static_cast<QMouseEvent *>(e);
        if (isUserEditable() && m->buttons() != Qt::NoButton)
            setPosition(m->pos().x() - pw / 2);
        return true;
    }
    case QEvent::KeyPress: {
        auto *k = static_cast<QKeyEvent *>(e);
        switch (k->key()) {
        case Qt::Key_Space:
        case Qt::Key_Backspace:
        case Qt::Key_Delete:
            // The key is consumed even in a cell that cannot be edited, so it does not travel on
            // to the parent.
            if (isUserEditable())
                eraseIndicator();
            return true;
        case Qt::Key_Left:
        case Qt::Key_Right:
            if (isUserEditable()) {
                // Holding Shift makes the step ten times as large.
                step = (k->modifiers() & Qt::ShiftModifier) ? 10 : 1;
                moveIndicator(k->key() == Qt::Key_Right);
            }
            return true;
        default:
            return QWidget::event(e);
        }
    }
    default:
        return QWidget::event(e);
    }
}

void VXvasCell::focusInEvent(QFocusEvent *e)
{
    QWidget::focusInEvent(e);
}

void VXvasCell::focusOutEvent(QFocusEvent *e)
{
    QWidget::focusOutEvent(e);
}

void VXvasCell::resizeEvent(QResizeEvent *e)
{
    bool ok = false;
    const int v = reading.toInt(&ok);
    // The arrow is placed again from the reading, because its old pixel would mean another number
    // at the new width. The reading is unchanged, so no signal is sent.
    if (!reading.isEmpty() && ok && v >= min_value && v <= max_value)
        placeAt(VasScale::cellResizePosition(v, width(), indicator.width(), min_value, max_value));
    QWidget::resizeEvent(e);
}

void VXvasCell::paintEvent(QPaintEvent *e)
{
    QWidget::paintEvent(e);
    QPainter p(this);
    const QColor pen = palette().color(QPalette::Text);
    p.setPen(pen);
    const int w = width();
    const int h = height();
    p.drawRect(QRect(QPoint(0, 0), QPoint(w - 2, h - 2)));
    p.drawRect(QRect(QPoint(1, 1), QPoint(w - 3, h - 3)));
    const int pw = indicator.width();
    // The line stops half an arrow short of both ends, where the arrow's middle is at the lowest
    // and highest positions.
    p.drawLine(pw / 2, 14, w - pw / 2, 14);
    for (int x : { pw / 2, w / 2, w - pw / 2 })
        p.drawLine(x, 12, x, 13);
    // Without a reading, the scale is drawn without number and arrow.
    if (reading.isEmpty())
        return;
    const int extent = indicator_rect.bottom() - indicator_rect.top();
    indicator_rect.moveTop(0);
    const int tw = fontMetrics().boundingRect(reading).width();
    const int c = indicator_rect.left() + pw / 2;
    // Centres the number over the arrow and keeps it inside the cell. In a width of 200, a number
    // 20 wide centred on 194 would end at 204, so it starts at 176.
    int left = c - tw / 2;
    if (left <= 0)
        left = 0;
    if (c + tw / 2 >= w)
        left = w - tw - 4;
    p.drawText(left, qMin(h, extent - 3) - 3, reading);
    p.drawPixmap(indicator_rect.topLeft(), indicator);
}
