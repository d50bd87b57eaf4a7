/*
 * Edits a field's value as one line on a page, with optional format masks. A key press passes the
 * refusal rules first, then QLineEdit changes the text, and textChanged runs slotCheckMapping,
 * which maps the case and fits the text to the mask. Only then does keyPress decide whether the
 * field is full and the focus moves on. mask_deleting carries the news of a deletion from keyPress
 * to slotCheckMapping.
 */
#include "entry/gui/VXlineWidget.h"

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

using namespace EditorRules;

namespace {

// Turns "hh:mm" into "nn:nn", so that times go through the same digit checks as number masks.
QString timeAsDigits(QString format)
{
    format.replace(QStringLiteral("hh"), QStringLiteral("nn"), Qt::CaseInsensitive);
    format.replace(QStringLiteral("mm"), QStringLiteral("nn"), Qt::CaseInsensitive);
    format.replace(QStringLiteral("ss"), QStringLiteral("nn"), Qt::CaseInsensitive);
    return format;
}

QString mapped(const QString &text, int mapType)
{
    if (mapType == 1)
        return text.toUpper();
    if (mapType == 2)
        return text.toLower();
    return text;
}

} // namespace

VXlineWidget::VXlineWidget(QWidget *parent, const QString &name, bool blinded)
    : VXfieldEditor<VXmenuEdit<QLineEdit>>(parent, blinded)
{
    setUpEditor(this, name, blinded);
    setFrame(false);
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent);
    offerEditMenu();
    // Made before the field widget connects its own slot, so the mapping runs first.
    connect(this, &QLineEdit::textChanged, this, &VXlineWidget::slotCheckMapping);
    setFont(getInputFont());
}

VXlineWidget::~VXlineWidget() = default;

bool VXlineWidget::isUserEditable() const
{
    return mayEdit(field_widget) && !isReadOnly();
}

void VXlineWidget::setFieldColor(ColorCode code, bool now)
{
    // False when the palette already had these colours; refresh then paints only if now is set.
    const bool changed = setStatePalette(code);
    if (isFocusEditor(this))
        emit MoveFocus(0);
    refresh(now, changed);
}

void VXlineWidget::advanceToNextField()
{
    FieldWidget *w = field_widget;
    if (!EDC::auto_advance || !w || !w->value_changed || !w->field)
        return;
    const Field *f = w->field;
    const int storeLen = int(f->getStoreLen());
    QString format = f->getFormat();
    // A single "^" at the end stands for the rest of the stored length: "A^" with a length of 4
    // becomes "A^^^", so the field is full at 4 characters, not 2.
    if (w->type == EDC_TYPE_STRING && format.count(QLatin1Char('^')) == 1 && format.endsWith(QLatin1Char('^'))
        && format.size() != storeLen)
        format = format.leftJustified(storeLen, QLatin1Char('^'));
    int n = int(format.size());
    if (n == 0)
        n = storeLen;
    // A field without format or length is never full.
    if (n <= 0)
        return;
    // The cursor must be at the end as well, so correcting a character inside a full value does
    // not leave the field.
    if (w->getFieldValue().size() >= n && cursorPosition() >= n)
        EditorRules::advance([this](int d) { emit MoveFocus(d); });
}

bool VXlineWidget::keyPress(QKeyEvent *e)
{
    FieldWidget *w = field_widget;
    const int key = e->key();
    const Qt::KeyboardModifiers mods = e->modifiers();

    if (refusesBar(e))
        return true;
    if (leaveOnMovingKey(e, [this](int d) { emit MoveFocus(d); }))
        return true;
    switch (key) {
    case Qt::Key_Backspace:
    case Qt::Key_Delete:
        if (refusesDeletion(w, isUserEditable(), [this] { emit DeleteMissingValue(); }))
            return true;
        // Set before the event, because textChanged fires inside it. Without the flag
        // slotCheckMapping would put a deleted separator straight back. An empty text has nothing
        // to delete and would leave the flag standing.
        if (has_mask && !text().isEmpty())
            mask_deleting = true;
        return QLineEdit::event(e);
    case Qt::Key_Left:
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Alt:
        return QLineEdit::event(e);
    case Qt::Key_Right: {
        deselect();
        // The cursor never passes the end of the value into the mask's blanks.
        const int len = w ? int(w->fieldValueToSave().size()) : int(text().size());
        // With 3 characters and the cursor at 3, it is set to 2 and QLineEdit then moves it right,
        // back to 3.
        if (cursorPosition() >= len)
            setCursorPosition(qMax(0, len - 1));
        return QLineEdit::event(e);
    }
    default:
        break;
    }

    if (refusesTyping(w, isUserEditable(), e, [this] { emit SetLastMissingValue(); }))
        return true;
    const bool control = mods & Qt::ControlModifier;
    if (has_mask && mask_blank == QLatin1Char('n') && w && w->field) {
        QString format = w->field->getFormat();
        if (w->type == EDC_TYPE_TIME)
            format = timeAsDigits(format);
        const int p = cursorPosition();
        const int q = int(format.indexOf(QLatin1Char('n')));
        if (text().size() < p && !control) {
            systemBeep();
            return true;
        }
        // In "nn:nn" the positions 0, 1, 3 and 4 take digits only; at 2, the colon, and past the
        // end this test refuses nothing. Ctrl combinations are exempt.
        const bool digitPlace = p < format.size() && (p < q || format.at(p) == QLatin1Char('n'));
        if (digitPlace && !(key >= Qt::Key_0 && key <= Qt::Key_9) && !control) {
            systemBeep();
            return true;
        }
    }
    if (w)
        w->updatePrevValue();
    const QString before = text();
    const int beforePos = cursorPosition();
    // slotCheckMapping runs within this call, so the comparison below sees the text as the mask
    // left it.
    const bool answer = QLineEdit::event(e);
    // Only a key that put a character in moves on: End or Ctrl+A in a full
    // field would otherwise hand the next keystrokes to the next field.
    // Typing over the same character in a mask leaves the text as it was but
    // moves the cursor on.
    if (typesCharacter(e) && (text() != before || cursorPosition() != beforePos))
        advanceToNextField();
    return answer;
}

bool VXlineWidget::mousePress(QMouseEvent *e, bool enter)
{
    FieldWidget *w = field_widget;
    if (enter) {
        const bool entered
            = enterByPointer(w, isConcealed(blinded, access_blinded, w), {}, [this](int d) { emit MoveFocus(d); });
        if (!entered)
            return true;
    }
    if (isReadOnly())
        return true;
    if (w && w->isNullValue()) {
        setCursorPosition(0);
        return true;
    }
    const int len = w ? int(w->fieldValueToSave().size()) : int(text().size());
    // A click beyond the value is consumed, which keeps the cursor out of the mask's blanks.
    if (cursorPositionAt(e->pos()) > len)
        return true;
    return QLineEdit::event(e);
}

bool VXlineWidget::event(QEvent *e)
{
    switch (e->type()) {
    case QEvent::KeyPress:
        return keyPress(static_cast<QKeyEvent *>(e));
    case QEvent::MouseButtonPress:
        return mousePress(static_cast<QMouseEvent *>(e), true);
    case QEvent::MouseButtonDblClick:
        return mousePress(static_cast<QMouseEvent *>(e), false);
    // QLineEdit pastes the selection on release of the middle button, so consuming the release
    // stops that paste too.
    case QEvent::MouseButtonRelease:
        return true;
    case QEvent::ContextMenu:
        // Consumed here, the request never becomes customContextMenuRequested, and the edit menu
        // stays closed for digit masks.
        if (has_mask && mask_blank == QLatin1Char('n')) {
            systemBeep();
            return true;
        }
        return QLineEdit::event(e);
    default:
        return QLineEdit::event(e);
    }
}

void VXlineWidget::focusInEvent(QFocusEvent *e)
{
    if (field_widget && field_widget->isNullValue())
        setCursorPosition(0);
    else if (e->reason() != Qt::MouseFocusReason)
        selectAll();
    VXfieldEditor::focusInEvent(e);
}

void VXlineWidget::paintEvent(QPaintEvent *e)
{
    const bool concealed = isConcealed(blinded, access_blinded, field_widget);
    // QLineEdit would draw the value itself, so it is not called for a concealed one.
    if (!concealed)
        QLineEdit::paintEvent(e);
    QPainter p(this);
    if (concealed) {
        p.fillRect(rect(), background());
        return;
    }
    const QRect R(QPoint(0, 0), QPoint(width() - 2, height() - 2));
    const QRect inner = R.adjusted(1, 1, -1, -1);
    if (isEcMasked()) {
        // The text is already drawn by now; the background covers it before the mask pattern goes
        // on.
        p.fillRect(inner, background());
        p.fillRect(inner, ecMaskBrush);
    }
    const QColor pen = palette().color(QPalette::Text);
    p.setPen(pen);
    p.drawRect(R);
    if (lightBackground() && pen != QColor(Qt::black)) {
        p.setPen(shadowColor);
        p.drawRect(inner);
    }
}

void VXlineWidget::slotCheckMapping(const QString &text)
{
    FieldWidget *w = field_widget;
    // An emptied field stays empty: no leading separators are put back.
    if (text.isEmpty() || !w) {
        mask_deleting = false;
        return;
    }
    QString t = text;
    const bool lineFeed = t.contains(QLatin1Char('\n'));
    t.replace(QLatin1Char('\n'), QLatin1Char(' '));

    int m = 0;
    QString f;
    int k = 0;
    if ((w->type == EDC_TYPE_STRING || w->type == EDC_TYPE_TIME) && w->field) {
        m = int(w->field->getMapType());
        f = w->field->getFormat();
        if (w->type == EDC_TYPE_TIME)
            f = timeAsDigits(f);
        // One wrong character discards the whole text: "12:3a" becomes empty.
        if (f.contains(QStringLiteral("nn:nn"))) {
            for (QChar c : t) {
                if (c != QLatin1Char(':') && !c.isDigit()) {
                    systemBeep();
                    t.clear();
                    break;
                }
            }
        }
        if (has_mask) {
            f = mapped(f, m);
            if (t.size() < f.size()) {
                // Cuts the text where it departs from a separator: for "nn/nn", "12x" becomes
                // "12".
                for (int i = 0; i < t.size(); ++i) {
                    if (f.at(i) != mask_blank && f.at(i) != t.at(i)) {
                        t.truncate(i);
                        break;
                    }
                }
                if (mask_deleting) {
                    // Deleting over a separator takes the separator along.
                    int pos = cursorPosition();
                    if (pos >= t.size())
                        pos = int(t.size()) - 1;
                    // Backspace in "12/3" leaves "12/" for the mask "nn/nn"; the position steps
                    // back from 2 to 1 and the text is cut to "12".
                    while (pos > 0 && f.at(pos) != mask_blank)
                        --pos;
                    if (pos >= 0)
                        t.truncate(f.at(pos) == mask_blank ? pos + 1 : pos);
                } else {
                    // Adds the separators that come next: "12" becomes "12/", and k = 1 later
                    // carries the cursor past the slash.
                    for (int i = int(t.size()); i < f.size() && f.at(i) != mask_blank; ++i) {
                        t += f.at(i);
                        ++k;
                    }
                }
            } else {
                // A text of full length is cut to the format and gets its separators rewritten:
                // "12x345" becomes "12/34".
                t.truncate(f.size());
                for (int i = 0; i < f.size(); ++i) {
                    if (f.at(i) != mask_blank)
                        t[i] = f.at(i);
                }
            }
        }
    }

    if (m != 0 || !f.isEmpty() || lineFeed) {
        // Read before setText, which moves the cursor to the end.
        const int p = cursorPosition();
        const bool wasBlocked = signalsBlocked();
        // Otherwise setText would emit textChanged and enter this slot again.
        blockSignals(true);
        t = mapped(t, m);
        if (t != QLineEdit::text())
            setText(t);
        setCursorPosition(qMin(p + k, int(t.size())));
        if (!wasBlocked)
            blockSignals(false);
    }
    // The flag holds for one change; left set, it would make the next typed character count as a
    // deletion.
    mask_deleting = false;
}
