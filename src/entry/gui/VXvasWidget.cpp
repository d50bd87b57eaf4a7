/*
 * Runs a visual analogue scale on a data-entry page, lying or upright. Keys and mouse first pass
 * the entry checks of the field and then reach setPosition, which derives the reading from the
 * arrow's place; setValue and setReadingValue derive the place from a given text. Positions count
 * along the scale, from the left or from the bottom, so both directions share the same arithmetic
 * through scaleLength. A filled arrow marks a value put in by setReadingValue, and it turns hollow
 * again when the value is set another way or the focus leaves.
 */
#include "entry/gui/VXvasWidget.h"

#include "entry/EDC.h"
#include "entry/VasScale.h"
#include "entry/gui/EdcColor.h"
#include "entry/gui/EditorRules.h"
#include "entry/gui/FieldWidget.h"
#include "entry/gui/VasIndicator.h"

#include <QKeyEvent>
#include <QPainter>

using namespace EditorRules;

VXvasWidget::VXvasWidget(QWidget *parent, const QString &name, bool blinded)
    : VXfieldEditor<QWidget>(parent, blinded)
{
    setEnabled(!blinded);
    setObjectName(name);
    setFocusPolicy(Qt::StrongFocus);
    setPageBackground(this);
    // Must come before the lines below, which take the arrow's size from the pixmap.
    rebuildIndicator(false);
    const int h = height();
    indicator_rect.setCoords(0, h, indicator.width() - 1, h - 1 + indicator.height());
    setRange(0, 100, 0);
}

VXvasWidget::~VXvasWidget() = default;

// The order of the limits gives the direction: 100 and 0 are stored as 0 to 100 with reversed set.
// A negative number of decimals counts as 0.
void VXvasWidget::setRange(int first, int second, int dec)
{
    min_value = qMin(first, second);
    max_value = qMax(first, second);
    reversed = second < first;
    decimals = qMax(0, dec);
    setToolTip(tr("Value range: %1 ~ %2").arg(first).arg(second));
}

void VXvasWidget::setGeometry(const QRect &g)
{
    if (g.left() > g.right() || g.top() > g.bottom())
        return;
    QWidget::setGeometry(g);
    // A box at least twice as high as wide holds an upright scale: 30 by 60 is upright, 30 by 59
    // is not. The arrow is then parked outside the scale, as no value has been placed yet.
    if (g.height() >= 2 * g.width()) {
        vertical = true;
        const int pw = indicator.width();
        const int ph = indicator.height();
        indicator_rect.setCoords(g.left() + pw, g.bottom() + 1, g.left() + 2 * pw - 1, g.bottom() + ph);
    }
}

int VXvasWidget::scaleLength() const
{
    return vertical ? height() : width();
}

bool VXvasWidget::isArrowHidden() const
{
    if (!vertical)
        return indicator_rect.top() >= height();
    // Lying across the scale outside the widget hides the arrow as well.
    return indicator_rect.left() >= height() || indicator_rect.top() >= width();
}

void VXvasWidget::showArrow()
{
    showVasArrow(indicator_rect, indicator.height());
}

// Draws the arrow again only if the outline, the fill or the background kind has changed, and
// returns whether it did. Callers must set the palette first, because the colours come from it.
bool VXvasWidget::rebuildIndicator(bool solid)
{
    const QColor text = palette().color(QPalette::Text);
    const QColor fill = solid ? text : background();
    const bool dark = fieldColor().black_background;
    if (!indicator.isNull() && text == indicator_outline && fill == indicator_fill && dark == indicator_dark)
        return false;
    indicator = vasIndicator(text, fill, dark);
    indicator_outline = text;
    indicator_fill = fill;
    indicator_dark = dark;
    return true;
}

bool VXvasWidget::isConcealed() const
{
    return EditorRules::isConcealed(blinded, access_blinded, field_widget);
}

bool VXvasWidget::carriesMissing() const
{
    return EditorRules::carriesMissing(field_widget);
}

void VXvasWidget::setPosition(int p)
{
    // A value chosen by hand is no longer the one put in by setReadingValue, so the arrow loses
    // its fill.
    if (solid_indicator) {
        solid_indicator = false;
        rebuildIndicator(false);
    }
    // A hidden arrow holds no value, so even its old position is a new one.
    const bool wasHidden = isArrowHidden();
    if (wasHidden)
        showArrow();
    const int pw = indicator.width();
    // The last position at which the arrow still fits on the scale; positions outside 0 to T are
    // ignored.
    const int T = scaleLength() - pw;
    if ((p != indicator_rect.left() || wasHidden) && p >= 0 && p <= T) {
        const double v = VasScale::positionValue(p, T, min_value, max_value, reversed);
        const QString text = VasScale::readingText(v, decimals);
        // A reading that already means the value ("50" at 50.0) stays as it
        // is: the page has not changed.
        bool ok = false;
        // An empty reading fails the conversion, so the first placement counts as a change even
        // where the value is 0.
        const double current = reading.toDouble(&ok);
        const bool same = ok && (current == v || current == text.toDouble());
        if (!same && text != reading) {
            reading = text;
            emit ValueChanged();
        }
        indicator_rect.moveLeft(p);
        indicator_rect.setWidth(pw);
    }
    update();
}

// Needs no arithmetic of its own: p counts from the bottom, and setPosition already measures along
// the scale.
void VXvasWidget::setPositionV(int p)
{
    setPosition(p);
}

void VXvasWidget::moveIndicator(bool forward)
{
    setPosition(nextVasPosition(
        indicator_rect, isArrowHidden(), indicator.height(), scaleLength() - indicator.width(), step, forward));
}

void VXvasWidget::moveIndicatorV(bool forward)
{
    moveIndicator(forward);
}

// Shows a value with a filled arrow and writes the reading with the set number of decimals. A
// number outside the range leaves reading and arrow alone, but ValueChanged is still sent.
void VXvasWidget::setReadingValue(const QString &text)
{
    if (!solid_indicator) {
        solid_indicator = true;
        rebuildIndicator(true);
    }
    if (text.isEmpty()) {
        if (vertical)
            eraseIndicatorV();
        else
            eraseIndicator();
    } else {
        // A text that is not a number reads as 0.
        const double v = text.toDouble();
        if (v >= min_value && v <= max_value) {
            reading = VasScale::readingText(v, decimals);
            const int pw = indicator.width();
            const int x1 = VasScale::readingPosition(v, scaleLength(), pw, min_value, max_value, reversed);
            indicator_rect.setCoords(x1, 0, x1 + pw - 1, indicator.height() - 1);
            update();
        }
    }
    emit ValueChanged();
}

// Keeps the text exactly as given, so "50.0" stays "50.0", where setReadingValue would format it.
// Signals only if the text differs from the old reading, and ignores numbers outside the range.
void VXvasWidget::setValue(const QString &text)
{
    if (solid_indicator) {
        solid_indicator = false;
        rebuildIndicator(false);
    }
    if (text.isEmpty()) {
        if (vertical)
            eraseIndicatorV();
        else
            eraseIndicator();
        return;
    }
    const double v = text.toDouble();
    if (v < min_value || v > max_value)
        return;
    const QString before = reading;
    reading = text;
    const int pw = indicator.width();
    const int x1 = VasScale::readingPosition(v, scaleLength(), pw, min_value, max_value, reversed);
    indicator_rect.setCoords(x1, 0, x1 + pw - 1, indicator.height() - 1);
    update();
    if (reading != before)
        emit ValueChanged();
}

void VXvasWidget::eraseIndicator()
{
    if (clearVasReading(indicator_rect, reading, isArrowHidden(), height(), indicator.height()))
        emit ValueChanged();
    update();
}

void VXvasWidget::eraseIndicatorV()
{
    if (reading.isEmpty())
        return;
    const int pw = indicator.width();
    // A left edge at the height lies past the end of the upright scale, which isArrowHidden takes
    // as hidden.
    indicator_rect.moveLeft(height());
    indicator_rect.setWidth(pw);
    reading.clear();
    emit ValueChanged();
    update();
}

bool VXvasWidget::isUserEditable() const
{
    return mayEdit(field_widget) && user_editable;
}

void VXvasWidget::setFieldColor(ColorCode code, bool repaintNow)
{
    // The palette comes first because the arrow is drawn in its text colour. Both results go to
    // refresh, which thus learns whether anything looks different.
    const bool recoloured = setStatePalette(code);
    const bool redrawn = rebuildIndicator(solid_indicator);
    if (isFocusEditor(this))
        emit DrawFocus(palette().color(QPalette::Text));
    refresh(repaintNow, recoloured || redrawn);
}

void VXvasWidget::placeFromPointer(const QPoint &pos)
{
    const int pw = indicator.width();
    // Mouse coordinates grow downward but the scale grows upward, so y is taken from the height.
    // At height 300 with an arrow of 11, a pointer at y 100 gives 300 - 100 - 5 = 195.
    if (vertical)
        setPositionV(height() - pos.y() - pw / 2);
    else
        setPosition(pos.x() - pw / 2);
}

// Handles leaving keys first, then erasing, then the steps along the scale. updatePrevValue is
// called before each change, while the old reading still stands.
bool VXvasWidget::keyPress(QKeyEvent *e)
{
    FieldWidget *w = field_widget;
    const int key = e->key();
    const Qt::KeyboardModifiers mods = e->modifiers();
    auto updatePrev = [w] {
        if (w)
            w->updatePrevValue();
    };
    auto erase = [this] {
        if (vertical)
            eraseIndicatorV();
        else
            eraseIndicator();
    };
    if (leaveOnMovingKey(e, [this](int d) { emit MoveFocus(d); }))
        return true;
    switch (key) {
    case Qt::Key_Backspace:
    case Qt::Key_Delete:
        beep();
        if (isUserEditable()) {
            updatePrev();
            erase();
            // Backspace and Delete also ask for a missing value to be removed; Space erases the
            // reading alone.
            emit DeleteMissingValue();
        }
        return true;
    case Qt::Key_Space:
        if (isUserEditable()) {
            updatePrev();
            erase();
        }
        return true;
    case Qt::Key_M:
        if ((mods & Qt::ControlModifier) && isUserEditable()) {
            updatePrev();
            emit SetLastMissingValue();
            return true;
        }
        // A plain M, or Ctrl+M in a field that cannot be edited, gets the default handling.
        return QWidget::event(e);
    default:
        break;
    }
    // Arrow keys that point across the scale are not used here and go to the base class.
    const bool along
        = vertical ? (key == Qt::Key_Up || key == Qt::Key_Down) : (key == Qt::Key_Left || key == Qt::Key_Right);
    if (!along)
        return QWidget::event(e);
    beep();
    // A field that carries a missing value keeps its arrow still, but the key is used up.
    if (!isUserEditable() || carriesMissing())
        return true;
    updatePrev();
    // The step is in pixels; the value follows from where the arrow lands.
    step = (mods & Qt::ShiftModifier) ? 10 : 1;
    if (vertical)
        moveIndicatorV(key == Qt::Key_Up);
    else
        moveIndicator(key == Qt::Key_Right);
    return true;
}

bool VXvasWidget::mousePress(QMouseEvent *e)
{
    FieldWidget *w = field_widget;
    const bool entered = enterByPointer(
        w, isConcealed(), {}, [this](int d) { emit MoveFocus(d); }, [this] { setFocus(Qt::OtherFocusReason); });
    if (!entered)
        return true;
    beep();
    if (!isUserEditable() || carriesMissing())
        return true;
    const QPoint pos = e->pos();
    const int pw = indicator.width();
    bool onArrow = false;
    if (vertical) {
        const int x1 = indicator_rect.left();
        // Turns the arrow's place along the scale back into mouse coordinates. At height 300, a
        // left edge of 195 and a width of 11 cover y from 94 to 104. No previous value is recorded
        // and nothing moves when the press is on the arrow, so taking hold of it does not shift
        // the reading.
        onArrow = pos.x() >= 0 && pos.x() <= indicator_rect.bottom() - indicator_rect.top()
            && pos.y() >= height() - x1 - pw && pos.y() <= height() - x1 - 1;
    } else {
        onArrow = indicator_rect.contains(pos);
    }
    if (!onArrow) {
        if (w)
            w->updatePrevValue();
        placeFromPointer(pos);
    }
    return QWidget::event(e);
}

bool VXvasWidget::mouseMove(QMouseEvent *e)
{
    if (isConcealed())
        return true;
    FieldWidget *w = field_widget;
    EDC::is_block_ec = false;
    if (w) {
        // Entry into the field is tried on each move, so a drag changes nothing while the field or
        // its enter procedure refuses.
        if (!EDC::enterField(w, true, true) || !EDC::execEnterProc(nullptr, true))
            return true;
    }
    beep();
    if (!isUserEditable() || carriesMissing())
        return true;
    if (e->buttons() & (Qt::LeftButton | Qt::RightButton | Qt::MiddleButton)) {
        if (w)
            w->updatePrevValue();
        placeFromPointer(e->pos());
    }
    return QWidget::event(e);
}

// Keys and mouse events are taken before QWidget::event, which would otherwise use Tab to change
// the focus.
bool VXvasWidget::event(QEvent *e)
{
    switch (e->type()) {
    case QEvent::KeyPress:
        return keyPress(static_cast<QKeyEvent *>(e));
    case QEvent::MouseButtonPress:
        return mousePress(static_cast<QMouseEvent *>(e));
    case QEvent::MouseMove:
        return mouseMove(static_cast<QMouseEvent *>(e));
    default:
        return QWidget::event(e);
    }
}

void VXvasWidget::focusOutEvent(QFocusEvent *e)
{
    QWidget::focusOutEvent(e);
    // An opened popup does not count as leaving the field, so the arrow keeps its fill and no
    // signal is sent.
    if (e->reason() == Qt::PopupFocusReason)
        return;
    if (solid_indicator) {
        solid_indicator = false;
        rebuildIndicator(false);
    }
    emit RemoveFocus();
}

// Keeps the last measured width, so repaints with the same text, font and resolution need no new
// measurement. Both resolutions are packed into one number: 96 by 96 gives 960096.
int VXvasWidget::readingWidth() const
{
    const QFont f = font();
    const int dpi = logicalDpiX() * 10000 + logicalDpiY();
    if (reading != measuredReading || dpi != measuredDpi || f != measuredFont) {
        measuredReading = reading;
        measuredFont = f;
        measuredDpi = dpi;
        measuredWidth = fontMetrics().boundingRect(reading).width();
    }
    return measuredWidth;
}

void VXvasWidget::paintEvent(QPaintEvent *e)
{
    QWidget::paintEvent(e);
    QPainter p(this);
    if (isConcealed()) {
        p.fillRect(rect(), background());
        return;
    }
    const QColor pen = palette().color(QPalette::Text);
    p.setPen(pen);
    if (vertical) {
        // After the shift and the turn, a point (u, v) of the scale lands on (v, height - u) in
        // the widget. The drawing below can thus treat an upright scale like a lying one, with u =
        // 0 at the bottom.
        p.translate(0, height());
        p.rotate(270);
    }
    const int pw = indicator.width();
    const int L = scaleLength();
    const bool masked = isEcMasked();
    if (masked)
        p.fillRect(QRect(QPoint(1, 1), QPoint(width() - 2, height() - 2)), ecMaskBrush);
    p.drawLine(pw / 2, 14, L - pw / 2, 14);
    for (int x : { pw / 2, L / 2, L - pw / 2 })
        p.drawLine(x, 12, x, 13);
    // A masked field shows the scale but neither number nor arrow, as they would give the value
    // away.
    if (!masked) {
        if (!reading.isEmpty()) {
            const int tw = readingWidth();
            if (!vertical) {
                const int c = indicator_rect.left() + pw / 2;
                int left = c - tw / 2;
                if (left <= 0)
                    left = 0;
                // Pushes the number back inside the right edge: in a width of 200, one 20 wide
                // centred on 194 starts at 180.
                if (c + tw / 2 >= width())
                    left = width() - tw;
                p.drawText(left, height() - 1, reading);
            } else {
                // In a range of 0 to 100, a reading of 30 gets a box as wide as its text, starting
                // at the arrow. One of 80 gets a box as wide as the arrow; longer text is aligned
                // to its right edge and runs back along the scale. TextDontClip lets it leave the
                // box.
                const int w = (min_value + max_value) / 2 > reading.toDouble() ? tw : pw;
                const int o = reading.toInt() == max_value && reversed ? 6 : 0;
                const int x1 = indicator_rect.left();
                const QRect box(
                    QPoint(x1 + o, 14), QPoint(x1 + o + w - 1, indicator_rect.bottom() - indicator_rect.top()));
                p.drawText(
                    box, Qt::AlignTop | (w >= tw ? Qt::AlignHCenter : Qt::AlignRight) | Qt::TextDontClip, reading);
            }
        }
        p.drawPixmap(indicator_rect.topLeft(), indicator);
    }
    // The outline appears only on a light page while the text has the colour of a blank field.
    if (lightBackground() && pen == fieldColor().color(EDC_COLOR_BLANK)) {
        p.setPen(shadowColor);
        p.drawRect(QRect(QPoint(0, 0), QPoint(width() - 2, height() - 2)));
    }
}
