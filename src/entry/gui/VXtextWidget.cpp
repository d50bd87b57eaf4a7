/*
 * Handles entry into a multi-line field whose box grows while it has the focus. A key passes the
 * template guard in keyPress and then QTextEdit, whose textChanged runs slotTextChanged for the
 * colours and, once setMaxLength has set a limit, slotCheckLength for length, case and template.
 * These slots change the document themselves, so they block signals where a change must not count
 * as entry. normal_rect and expanded_rect hold the two sizes between which the focus handlers and
 * paintEvent switch.
 */
#include "entry/gui/VXtextWidget.h"

#include "entry/EDC.h"
#include "entry/gui/EdcColor.h"
#include "entry/gui/EditorRules.h"
#include "entry/gui/FieldWidget.h"
#include "model/Field.h"
#include "util/Beep.h"
#include "util/ScreenFonts.h"
#include "widgets/VXeditMenu.h"

#include <QCursor>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QScrollBar>
#include <QTextBlock>

using namespace EditorRules;

namespace {

QString mapped(const QString &text, int mapType)
{
    if (mapType == 1)
        return text.toUpper();
    if (mapType == 2)
        return text.toLower();
    return text;
}

void setSideMargins(QTextCursor &cursor)
{
    QTextBlockFormat fmt = cursor.blockFormat();
    fmt.setLeftMargin(1);
    fmt.setRightMargin(1);
    cursor.setBlockFormat(fmt);
}

} // namespace

VXtextWidget::VXtextWidget(QWidget *parent, const QString &name, bool blinded)
    : VXfieldEditor<VXmenuEdit<QTextEdit>>(parent, blinded)
{
    setUpEditor(this, name, blinded);
    setFrameShape(QFrame::Box);
    setFrameStyle(QFrame::NoFrame | QFrame::Plain);
    setLineWidth(3);
    offerEditMenu();
    connect(this, &QTextEdit::textChanged, this, &VXtextWidget::slotTextChanged);
    connect(this, &QTextEdit::cursorPositionChanged, this, &VXtextWidget::slotUpdateViewport);
    setAutoFormatting(QTextEdit::AutoNone);
    setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    QTextOption option = document()->defaultTextOption();
    option.setFlags(option.flags() | QTextOption::IncludeTrailingSpaces);
    document()->setDefaultTextOption(option);
    setFont(getInputFont());
}

VXtextWidget::~VXtextWidget() = default;

// Estimates the height the longest value needs, taking the letter D as the width of a character.
// normal_rect must be set first, because the characters per line come from its width. With 20 per
// line, 50 characters give 2 full lines and a rest, so 3 lines.
void VXtextWidget::setMaxLength(int n)
{
    if (n <= 0)
        return;
    const QFontMetrics m(font());
    const int perLine = qMax(1, normal_rect.width() / qMax(1, m.horizontalAdvance(QLatin1Char('D'))));
    int lines = n / perLine;
    // Compares in tenths of a line, so a rest below one tenth adds no line: 41 characters at 20
    // per line still count as 2.
    if ((n * 10) / perLine > lines * 10)
        ++lines;
    const int spacing = m.lineSpacing();
    int need = lines * spacing;
    // A box that is too low gets one spare line as well. At a spacing of 15, three lines need 45;
    // a box 40 high therefore grows to 60, plus the 4 pixels added below.
    if (expanded_rect.height() < need)
        need += spacing;
    int h = qMax(expanded_rect.height(), need);
    if (spacing >= h)
        h = 2 * spacing;
    expanded_rect = QRect(normal_rect.left(), normal_rect.top(), normal_rect.width(), h + 4);
    max_length = n;
    // The unique connection keeps repeated calls from checking each change twice. It is made after
    // the constructor's, so colouring runs before the length check.
    connect(this, &QTextEdit::textChanged, this, &VXtextWidget::slotCheckLength, Qt::UniqueConnection);
}

// Cuts the expanded box off above the given bottom and lets a scroll bar stand in for the lost
// height. Call it after setMaxLength, which may raise the height again.
void VXtextWidget::updateAutoExpandSize(int bottom)
{
    if (expanded_rect.bottom() < bottom)
        return;
    expanded_rect.setBottom(bottom - 1);
    scroll_clipped = true;
    // The frame is painted inside the viewport and would move with the scrolled text, so scrolling
    // repaints it all.
    connect(verticalScrollBar(), &QScrollBar::valueChanged, viewport(), qOverload<>(&QWidget::update),
        Qt::UniqueConnection);
}

// paintEvent calls this on each paint; skipping an unchanged size keeps painting from setting off
// further resizes.
void VXtextWidget::setSize(const QSize &size)
{
    // An editor not yet placed keeps the size it has.
    if (size.isValid() && !size.isEmpty() && size != QWidget::size())
        QWidget::resize(size);
}

// Hides QWidget::resize and picks one of the two stored sizes. A masked field stays at its printed
// size even when expansion is asked for.
void VXtextWidget::resize(bool expanded)
{
    if (expanded && !isEcMasked()) {
        if (scroll_clipped)
            setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        setSize(expanded_rect.size());
    } else {
        if (scroll_clipped)
            setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setSize(normal_rect.size());
    }
}

QSize VXtextWidget::sizeHint() const
{
    return expanded_rect.size();
}

bool VXtextWidget::isUserEditable() const
{
    return mayEdit(field_widget) && !isReadOnly();
}

// Goes by the focus and not by the widget's present size, which paintEvent may not have adjusted
// yet.
bool VXtextWidget::containsPoint(const QPoint &global) const
{
    const QSize size = hasFocus() ? expanded_rect.size() : normal_rect.size();
    return QRect(mapToGlobal(QPoint(0, 0)), size).contains(global);
}

// The palette must be set first, since slotSetTextColor reads the text colour from it. Signals are
// blocked because QTextEdit reports a format change as a text change too.
void VXtextWidget::setFieldColor(ColorCode code, bool now)
{
    setStatePalette(code);
    const bool wasBlocked = blockSignals(true);
    setTextColor(codeColor(code));
    blockSignals(wasBlocked);
    slotSetTextColor();
    refresh(now);
}

// Index of the first free position, or -1 when the template is empty or has no "^".
int VXtextWidget::templateCaret() const
{
    return int(text_template.indexOf(QLatin1Char('^')));
}

// The fixed characters before the first free position: "AB" for "AB^^". Without a "^" it is the
// whole template.
QString VXtextWidget::fixedStart() const
{
    const int t = templateCaret();
    return t < 0 ? text_template : text_template.left(t);
}

// Overwrites and never inserts, so the length stays the same. With the template "AB^^-^" the text
// "xy12z3" becomes "AB12-3"; characters past the template's end are left alone.
void VXtextWidget::forceTemplate(QString &text) const
{
    const int n = int(qMin(text.size(), text_template.size()));
    for (int i = 0; i < n; ++i) {
        if (text_template.at(i) != QLatin1Char('^'))
            text[i] = text_template.at(i);
    }
}

void VXtextWidget::advanceToNextField()
{
    FieldWidget *w = field_widget;
    if (!EDC::auto_advance || !w || !w->value_changed || max_length <= 0)
        return;
    // The value must be full and the cursor at its end, so a correction in the middle of a full
    // value does not leave the field.
    if (w->getFieldValue().size() >= max_length && textCursor().position() >= max_length)
        EditorRules::advance([this](int d) { emit MoveFocus(d); });
}

// Returns true for a key that is used up here. Leaving keys are tested first, then deletion, then
// typing, and what remains goes to QTextEdit.
bool VXtextWidget::keyPress(QKeyEvent *e)
{
    FieldWidget *w = field_widget;
    const int key = e->key();
    if (refusesBar(e))
        return true;
    // Return leaves the field; it never breaks the line.
    if (leaveOnMovingKey(e, [this](int d) { emit MoveFocus(d); }))
        return true;
    switch (key) {
    case Qt::Key_Backspace:
    case Qt::Key_Delete: {
        if (refusesDeletion(w, isUserEditable(), [this] { emit DeleteMissingValue(); }))
            return true;
        // With the template "AB^^" a Backspace at position 2 is dropped and one at position 3 goes
        // through.
        if (text_template.isEmpty() || textCursor().position() > templateCaret())
            return QTextEdit::event(e);
        // The fixed start cannot be deleted.
        QTextCursor cursor = textCursor();
        cursor.clearSelection();
        setTextCursor(cursor);
        return true;
    }
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Alt:
        return QTextEdit::event(e);
    default:
        break;
    }

    if (refusesTyping(w, isUserEditable(), e, [this] { emit SetLastMissingValue(); }))
        return true;
    const bool arrow = key == Qt::Key_Left || key == Qt::Key_Up || key == Qt::Key_Right || key == Qt::Key_Down;
    if (!text_template.isEmpty() && !arrow) {
        const int t = templateCaret();
        QTextCursor cursor = textCursor();
        // Typing over a selection that reaches into the fixed start would delete that start, so
        // the selection is dropped. A cursor before the first free position is then moved there:
        // from 0 to 2 for "AB^^".
        if (cursor.hasSelection() && cursor.selectionStart() < t)
            cursor.clearSelection();
        if (cursor.position() < t)
            cursor.setPosition(t);
        setTextCursor(cursor);
    }
    // Has to run before the editor handles the key, while the old text still stands.
    if (w)
        w->updatePrevValue();
    // The text alone does not show whether a character went in. Typing "a" at position 1 of a full
    // "aaa" is cut back to "aaa", but the cursor has moved to 2.
    const QString before = toPlainText();
    const int beforePos = textCursor().position();
    const bool answer = QTextEdit::event(e);
    // As in the line editor: only a key that put a character in moves on.
    if (typesCharacter(e) && (toPlainText() != before || textCursor().position() != beforePos))
        advanceToNextField();
    return answer;
}

// Keys are taken here and not in keyPressEvent, because QWidget::event would first use Tab to
// change the focus.
bool VXtextWidget::event(QEvent *e)
{
    if (e->type() == QEvent::KeyPress)
        return keyPress(static_cast<QKeyEvent *>(e));
    return QTextEdit::event(e);
}

void VXtextWidget::mousePressEvent(QMouseEvent *e)
{
    FieldWidget *w = field_widget;
    const bool entered = enterByPointer(
        w, isConcealed(blinded, access_blinded, w), [this] { resize(true); }, [this](int d) { emit MoveFocus(d); });
    // When the field is not entered, the press must not reach the editor, where it would move the
    // cursor.
    if (!entered)
        return;
    QTextEdit::mousePressEvent(e);
}

void VXtextWidget::wheelEvent(QWheelEvent *e)
{
    QTextEdit::wheelEvent(e);
    slotUpdateViewport();
}

void VXtextWidget::focusInEvent(QFocusEvent *e)
{
    resize(true);
    viewport()->update();
    // A click chooses its own cursor position, so the whole text is selected only when focus comes
    // another way.
    if (e->reason() != Qt::MouseFocusReason)
        selectAll();
    VXfieldEditor::focusInEvent(e);
}

void VXtextWidget::focusOutEvent(QFocusEvent *e)
{
    // Stored before the early return because paintEvent reads it: after a popup took the focus,
    // the box is still drawn as active.
    focus_out_reason = e->reason();
    // While the controller keeps the field current (a reason dialog, say)
    // the editor stays expanded.
    if (field_widget && EDC::curr_field_w == field_widget) {
        QTextEdit::focusOutEvent(e);
        return;
    }
    // A popup such as the context menu needs the selection kept. Otherwise the cursor returns to
    // the start, so the small box shows the beginning of the text.
    if (e->reason() != Qt::PopupFocusReason) {
        QTextCursor cursor = textCursor();
        cursor.clearSelection();
        cursor.setPosition(0);
        setTextCursor(cursor);
        resize(false);
    }
    viewport()->update();
    QTextEdit::focusOutEvent(e);
    emit RemoveFocus();
}

void VXtextWidget::slotUpdateViewport()
{
    if (!hasFocus())
        return;
    const QSize doc = document()->size().toSize();
    if (viewport()->width() < doc.width() || viewport()->height() < doc.height()) {
        // setSize ignores an equal size, so the box grows by one pixel and shrinks back to make
        // the editor lay out its text again. expanded_rect ends as it was.
        const QRect saved = expanded_rect;
        expanded_rect.setBottom(expanded_rect.bottom() + 1);
        resize(true);
        expanded_rect = saved;
        resize(true);
    }
}

// Enforces the rules on the text after a change, whether typed, pasted or set. Text over the limit
// is cut first; text within it is mapped, fitted to the template and written back only if it
// differs.
void VXtextWidget::slotCheckLength()
{
    FieldWidget *w = field_widget;
    QString text = toPlainText();
    const bool lineFeed = text.contains(QLatin1Char('\n'));
    // One space replaces one line feed, so length and cursor positions still match the document.
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    const int m = !text.isEmpty() && w && w->field ? int(w->field->getMapType()) : 0;

    if (max_length > 0 && text.size() > max_length) {
        const int p = textCursor().position();
        accepted_text = mapped(text.left(max_length), m);
        if (!text_template.isEmpty())
            forceTemplate(accepted_text);
        // The clearing is silent, so no listener sees an empty value between the old text and the
        // cut one.
        const bool wasBlocked = blockSignals(true);
        clear();
        blockSignals(wasBlocked);
        // Inserted with signals on, so the field hears of the change.
        insertPlainText(accepted_text);
        QTextCursor cursor = textCursor();
        cursor.setPosition(qMin(max_length, p));
        setSideMargins(cursor);
        setTextCursor(cursor);
        systemBeep();
        return;
    }
    if (!w)
        return;
    accepted_text = text;
    if (m == 0 && text_template.isEmpty() && !lineFeed)
        return;
    const int p = textCursor().position();
    QString t = mapped(text, m);
    bool restored = false;
    // A missing-value code keeps its own text.
    if (!text_template.isEmpty() && !carriesMissing(w)) {
        // Mapping comes before the template, so fixed characters keep their own case. If a
        // deletion left "A" or nothing of the start "AB", the whole "AB" is put back.
        const QString start = fixedStart();
        if (t.size() <= start.size() && t != start) {
            t = start;
            restored = true;
        }
        forceTemplate(t);
    }
    accepted_text = t;
    // Without this test a correct text would be rewritten on each change, which would also discard
    // the undo history.
    if (t == toPlainText())
        return;
    const bool wasBlocked = blockSignals(true);
    clear();
    insertPlainText(t);
    QTextCursor cursor = textCursor();
    cursor.setPosition(qMin(p, int(t.size())));
    setSideMargins(cursor);
    setTextCursor(cursor);
    blockSignals(wasBlocked);
    // The rewrite above was silent, but a restored start must be reported. The emission calls this
    // slot again, and that pass ends at the comparison with the present text.
    if (restored)
        emit textChanged();
}

void VXtextWidget::slotTextChanged()
{
    // Without the focus, slotSetTextColor moves the cursor to 0, so its place is saved and
    // restored. characterCount also counts the closing paragraph mark, hence the minus 1.
    const int p = accepted_text.isEmpty() ? -1 : textCursor().position();
    slotSetTextColor();
    if (p >= 0) {
        QTextCursor cursor = textCursor();
        cursor.setPosition(qMin(p, document()->characterCount() - 1));
        setTextCursor(cursor);
    }
}

void VXtextWidget::slotSetTextColor()
{
    // Formatting emits textChanged, which would lead back here without end if signals were not
    // blocked.
    const bool wasBlocked = blockSignals(true);
    const QColor text = palette().color(QPalette::Text);
    QTextCursor all(document());
    all.select(QTextCursor::Document);
    QTextCharFormat cf;
    cf.setForeground(text);
    all.mergeCharFormat(cf);
    setTextColor(text);
    QTextCursor cursor = textCursor();
    QTextBlockFormat bf = cursor.blockFormat();
    bf.setForeground(text);
    bf.setBackground(palette().brush(QPalette::Window));
    bf.setLeftMargin(1);
    bf.setRightMargin(1);
    cursor.setBlockFormat(bf);
    if (!hasFocus()) {
        cursor.setPosition(0);
        setTextCursor(cursor);
    }
    blockSignals(wasBlocked);
}

void VXtextWidget::paintEvent(QPaintEvent *e)
{
    FieldWidget *w = field_widget;
    const bool concealed = isConcealed(blinded, access_blinded, w);
    // For a concealed field the base class does not paint at all, so the text never reaches the
    // screen.
    if (!concealed)
        QTextEdit::paintEvent(e);
    QPainter p(viewport());
    if (concealed) {
        p.fillRect(viewport()->rect(), background());
        return;
    }
    // drawRect puts the right and bottom lines one pixel beyond a QRect's edge. In a viewport 100
    // wide, R0 ends at 98 and its line falls on 99, the last column.
    const QRect R0(QPoint(0, 0), QPoint(viewport()->width() - 2, viewport()->height() - 2));
    const QRect R1 = R0.adjusted(1, 1, -1, -1);
    const QRect R2 = R1.adjusted(1, 1, -1, -1);
    const QColor pen = palette().color(QPalette::Text);
    const bool masked = isEcMasked();
    const bool shadow = lightBackground() && pen != QColor(Qt::black);
    const bool active = hasFocus() || focus_out_reason == Qt::PopupFocusReason || (w && w == EDC::highlight_w);
    if (active) {
        setSize(masked ? normal_rect.size() : expanded_rect.size());
        p.setPen(pen);
        p.drawRect(R0);
        p.drawRect(R1);
        if (shadow) {
            p.setPen(shadowColor);
            p.drawRect(R1);
        }
        if (masked) {
            // The base class has already drawn the text, so the background covers it before the
            // mask pattern goes on top.
            const QRect inside = R2.adjusted(1, 1, -1, -1);
            p.fillRect(inside, background());
            p.fillRect(inside, ecMaskBrush);
        }
        p.setPen(pen);
        p.drawRect(R2);
    } else {
        if (masked) {
            p.fillRect(R1, background());
            p.fillRect(R1, ecMaskBrush);
        }
        p.setPen(pen);
        p.drawRect(R0);
        if (shadow) {
            p.setPen(shadowColor);
            p.drawRect(R1);
        }
        setSize(normal_rect.size());
    }
}
