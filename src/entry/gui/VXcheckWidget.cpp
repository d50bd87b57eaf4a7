/*
 * Draws a check box by hand and does all of its pointer and keyboard handling. The box is its own
 * event filter, so presses reach mousePress and keyPress first, and only keys these decline go on
 * to event, which tries the moving keys. Boxes of one choice field find each other through their
 * shared parent and object name, and report a change by ChoiceToggled with their index. Old values
 * are recorded through the field widget before a box changes, and focus moves are requested by
 * signal.
 */
#include "entry/gui/VXcheckWidget.h"

#include "entry/EDC.h"
#include "entry/gui/EdcColor.h"
#include "entry/gui/EditorRules.h"
#include "entry/gui/FieldWidget.h"
#include "entry/gui/VXframeWidget.h"

#include <QKeyEvent>
#include <QPainter>

using namespace EditorRules;

VXcheckWidget::VXcheckWidget(QWidget *parent, const QString &name, int index, bool blinded)
    : VXfieldEditor<QCheckBox>(parent, blinded)
    , index(index)
{
    // Every box of a field carries the field's name.
    setUpEditor(this, name, blinded);
    installEventFilter(this);
}

VXcheckWidget::~VXcheckWidget() = default;

// Works from the current size and in_choice, so both must be set before the call: a choice box
// gets a 7 pixel dot, a lone box a cross.
void VXcheckWidget::createCheckMark()
{
    const int w = width();
    const int h = height();
    if (in_choice) {
        mark_path.addEllipse(QRectF((w - 7) / 2, (h - 7) / 2, 7, 7));
        return;
    }
    // Three neighbouring lines make up each diagonal, for a thicker stroke without a wider pen. In
    // a 16 by 16 box the first runs from 3,4 to 11,12.
    auto stroke = [this](int x1, int y1, int x2, int y2) {
        mark_path.moveTo(x1, y1);
        mark_path.lineTo(x2, y2);
    };
    stroke(3, 4, w - 5, h - 4);
    stroke(3, 3, w - 4, h - 4);
    stroke(4, 3, w - 4, h - 5);
    stroke(3, h - 5, w - 5, 3);
    stroke(3, h - 4, w - 4, 3);
    stroke(4, h - 4, w - 4, 4);
}

void VXcheckWidget::toggleChoice(int i)
{
    if (in_choice)
        emit ChoiceToggled(i, isChecked());
}

void VXcheckWidget::drawFrame()
{
    if (!in_choice || !frame)
        return;
    const QColor text = palette().color(QPalette::Text);
    // Redraws only when the frame has a different colour from the box's text.
    if (frame->frame_color != text)
        frame->slotDrawFrame(text);
}

void VXcheckWidget::eraseFrame()
{
    if (in_choice && frame)
        frame->slotEraseFrame();
}

void VXcheckWidget::setFrameHidden(bool hidden)
{
    if (frame)
        frame->setVisible(!hidden);
}

bool VXcheckWidget::isUserEditable() const
{
    return mayEdit(field_widget) && user_editable;
}

void VXcheckWidget::setFieldColor(ColorCode code, bool now)
{
    // The palette changes first, because the focus colour sent below is read from it.
    const bool changed = setStatePalette(code);
    if (isFocusEditor(this))
        emit DrawFocus(palette().color(QPalette::Text));
    refresh(now, changed);
}

void VXcheckWidget::advanceToNextField()
{
    EditorRules::advance([this](int d) { emit MoveFocus(d); });
}

void VXcheckWidget::advance()
{
    if (EDC::auto_advance)
        advanceToNextField();
}

bool VXcheckWidget::carriesMissing() const
{
    // The qualifier is needed: inside the class the plain name finds this member, which takes no
    // argument.
    return EditorRules::carriesMissing(field_widget);
}

QList<VXcheckWidget *> VXcheckWidget::fieldBoxes() const
{
    QList<VXcheckWidget *> boxes;
    if (!parentWidget())
        return boxes;
    // The list follows the parent's child order, which the arrow keys walk; digits look a box up
    // by its index instead.
    for (QObject *child : parentWidget()->children()) {
        auto *box = qobject_cast<VXcheckWidget *>(child);
        if (box && box->objectName() == objectName())
            boxes.append(box);
    }
    return boxes;
}

bool VXcheckWidget::mousePress(QMouseEvent *e)
{
    if (!rect().contains(e->pos()))
        return false;
    FieldWidget *w = field_widget;
    const bool entered = enterByPointer(
        w, isConcealed(blinded, access_blinded, w), {}, [this](int d) { emit MoveFocus(d); },
        [this] { setFocus(Qt::OtherFocusReason); });
    // The click is used up even when the field was not entered, and the box keeps its state.
    if (!entered)
        return true;
    beep();
    if (!isUserEditable())
        return true;
    if (isChecked()) {
        // A choice box is unchecked only by checking another one.
        if (!in_choice) {
            // Called while the old state still stands; after setChecked the field would already
            // hold the new one.
            if (w)
                w->updatePrevValue();
            setChecked(false);
        }
    } else if (!carriesMissing()) {
        if (w)
            w->updatePrevValue();
        setChecked(true);
        // setChecked alone does not send ChoiceToggled, so each user action on a choice box sends
        // it explicitly.
        if (in_choice)
            emit ChoiceToggled(index, true);
    }
    return true;
}

bool VXcheckWidget::keyPress(QKeyEvent *e)
{
    FieldWidget *w = field_widget;
    const int key = e->key();
    auto updatePrev = [w] {
        if (w)
            w->updatePrevValue();
    };

    if (key == Qt::Key_Space) {
        beep();
        if (!isUserEditable() || carriesMissing())
            return true;
        if (isChecked()) {
            // Space on a checked choice box neither clears it nor advances, while a lone box
            // toggles and advances either way.
            if (in_choice)
                return true;
            updatePrev();
            setChecked(false);
        } else {
            updatePrev();
            setChecked(true);
            if (in_choice)
                emit ChoiceToggled(index, true);
        }
        advance();
        return true;
    }
    if (key == Qt::Key_M && (e->modifiers() & Qt::ControlModifier) && isUserEditable()) {
        updatePrev();
        emit SetLastMissingValue();
        return true;
    }
    // Unlike a click or Space, these keys can also clear a choice box. DeleteMissingValue goes out
    // even if the box was already unchecked.
    if (key == Qt::Key_Backspace || key == Qt::Key_Delete) {
        beep();
        if (!isUserEditable())
            return true;
        updatePrev();
        if (isChecked()) {
            setChecked(false);
            if (in_choice)
                emit ChoiceToggled(index, false);
            advance();
        }
        emit DeleteMissingValue();
        return true;
    }
    const QString text = e->text();
    if (!text.isEmpty() && text.at(0).isDigit()) {
        beep();
        if (!isUserEditable())
            return true;
        const int d = text.at(0).digitValue();
        // Zero clears the box that has the focus and moves on; on an unchecked box it does
        // nothing.
        if (d == 0) {
            if (isChecked()) {
                updatePrev();
                setChecked(false);
                if (in_choice)
                    emit ChoiceToggled(index, false);
                advance();
            }
            return true;
        }
        if (!in_choice) {
            // A lone box knows only 0 and 1, so higher digits are left unhandled.
            if (d >= 2)
                return false;
            if (isChecked()) {
                advance();
            } else if (!carriesMissing()) {
                updatePrev();
                setChecked(true);
                advance();
            }
            return true;
        }
        const QList<VXcheckWidget *> boxes = fieldBoxes();
        if (boxes.size() < d)
            return false;
        VXcheckWidget *target = nullptr;
        for (VXcheckWidget *box : boxes) {
            // Digits count from 1 and indexes from 0: in a group of three, 2 picks index 1, while
            // 5 is declined above.
            if (box->index == d - 1)
                target = box;
        }
        if (!target)
            return true;
        target->setFocus(Qt::OtherFocusReason);
        emit MoveFocus(0);
        if (!target->isChecked()) {
            // A field carrying a missing value still lets the focus move to the box, but does not
            // check it.
            if (carriesMissing())
                return true;
            updatePrev();
            target->setChecked(true);
            emit ChoiceToggled(d - 1, true);
        }
        advance();
        return true;
    }
    if (key == Qt::Key_Left || key == Qt::Key_Up || key == Qt::Key_Right || key == Qt::Key_Down) {
        if (!in_choice)
            return true;
        const QList<VXcheckWidget *> boxes = fieldBoxes();
        const int n = int(boxes.size());
        const int pos = int(boxes.indexOf(const_cast<VXcheckWidget *>(this)));
        if (n == 0 || pos < 0)
            return true;
        const bool back = key == Qt::Key_Left || key == Qt::Key_Up;
        // Wraps at both ends without checking a box. With four boxes, back from position 0 gives
        // (0 + 3) % 4 = 3, and forward from 3 gives 0.
        VXcheckWidget *target = boxes.at(back ? (pos + n - 1) % n : (pos + 1) % n);
        target->setFocus(Qt::OtherFocusReason);
        emit MoveFocus(0);
        return true;
    }
    return false;
}

bool VXcheckWidget::eventFilter(QObject *watched, QEvent *e)
{
    if (watched != this)
        return QCheckBox::eventFilter(watched, e);
    switch (e->type()) {
    case QEvent::MouseButtonPress:
    // The second press of a double click counts as a press of its own, so it toggles a lone box
    // back.
    case QEvent::MouseButtonDblClick:
        return mousePress(static_cast<QMouseEvent *>(e));
    case QEvent::MouseButtonRelease:
        // The platform's own click handling never toggles the box.
        return true;
    case QEvent::KeyPress:
        return keyPress(static_cast<QKeyEvent *>(e));
    default:
        return false;
    }
}

bool VXcheckWidget::event(QEvent *e)
{
    if (e->type() == QEvent::KeyPress) {
        if (leaveOnMovingKey(static_cast<QKeyEvent *>(e), [this](int d) { emit MoveFocus(d); }))
            return true;
    }
    // Goes past the button class's own event step; QWidget still dispatches to handlers such as
    // focusInEvent and paintEvent.
    return QWidget::event(e);
}

void VXcheckWidget::focusInEvent(QFocusEvent *e)
{
    QCheckBox::focusInEvent(e);
    emit DrawFocus(palette().color(QPalette::Text));
    if (takesPageFocus(e))
        movePageFocus();
}

void VXcheckWidget::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing, false);
    // An outline drawn with a thin pen reaches one pixel beyond the rectangle, so the size is one
    // less: a 16 pixel box is outlined from 0 to 15.
    const QRect R(QPoint(0, 0), QPoint(width() - 2, height() - 2));
    const QRect inner = R.adjusted(1, 1, -1, -1);
    const QColor pen = palette().color(QPalette::Text);
    p.setPen(pen);
    if (in_choice)
        p.drawEllipse(R);
    else
        p.drawRect(R);
    // Filling the whole area also covers the outline just drawn, so nothing of a concealed box
    // shows.
    if (isConcealed(blinded, access_blinded, field_widget)) {
        p.fillRect(rect(), background());
        return;
    }
    // A masked box leaves its mark out, so the mask does not reveal whether it is checked.
    const bool masked = isEcMasked();
    if (isChecked() && !masked) {
        p.setBrush(pen);
        p.drawPath(mark_path);
        p.setBrush(Qt::NoBrush);
    }
    if (masked)
        p.fillRect(inner, ecMaskBrush);
    if (!isChecked() && lightBackground() && pen != QColor(Qt::black)) {
        p.setPen(shadowColor);
        if (in_choice)
            p.drawEllipse(inner);
        else
            p.drawRect(inner);
    }
}
