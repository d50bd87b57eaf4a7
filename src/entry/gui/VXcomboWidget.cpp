/*
 * Runs a drop-down choice editor that does its own input rules and painting and leaves the list
 * and the selection to QComboBox. Mouse and wheel events meet the event filter first and key
 * presses are sorted in event(); both reach QComboBox only when isUserEditable() agrees. Focus
 * moves and missing-value requests leave as signals. paintEvent draws the box from the palette
 * that setFieldColor sets and the arrow_path that setGeometry builds.
 */
#include "entry/gui/VXcomboWidget.h"

#include "entry/EDC.h"
#include "entry/gui/EdcColor.h"
#include "entry/gui/EditorRules.h"
#include "entry/gui/FieldWidget.h"
#include "util/ScreenFonts.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QKeyEvent>
#include <QPainter>

using namespace EditorRules;

VXcomboWidget::VXcomboWidget(QWidget *parent, const QString &name, bool blinded)
    : VXfieldEditor<QComboBox>(parent, blinded)
{
    // A blinded editor starts disabled; setAccessBlinded(true) enables it.
    setEnabled(!blinded);
    setObjectName(name);
    setFrame(false);
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    setAutoFillBackground(false);
    QPalette pal = palette();
    setAll(pal, QPalette::Window, background());
    setAll(pal, QPalette::WindowText, foreground());
    setAll(pal, QPalette::ButtonText, foreground());
    setAll(pal, QPalette::Text, foreground());
    setPalette(pal);
    setFont(getInputFont());
    // The widget filters its own events, so eventFilter sees them before event() does.
    installEventFilter(this);
    // The pop-up list takes the application's colours instead of the page colours set above.
    view()->setPalette(QApplication::palette());
    view()->setTextElideMode(Qt::ElideNone);
}

VXcomboWidget::~VXcomboWidget() = default;

void VXcomboWidget::setGeometry(const QRect &r)
{
    QWidget::setGeometry(r);
    // Read after the move, as QWidget holds the size within its minimum and maximum. At 100 by 24
    // the arrow's top edge runs from (97, 11) to (91, 11) with the tip at (94, 14), and the
    // dividing line stands at x = 89.
    const int w = width();
    const int h = height();
    const int m = h / 2;
    arrow_path.moveTo(w - 3, m - 1);
    arrow_path.lineTo(w - 9, m - 1);
    arrow_path.lineTo(w - 6, m + 2);
    arrow_path.lineTo(w - 3, m - 1);
    arrow_path.closeSubpath();
    if (lightBackground()) {
        arrow_path.moveTo(w - 11, 1);
        arrow_path.lineTo(w - 11, h - 2);
    } else {
        arrow_path.moveTo(w - 11, 0);
        arrow_path.lineTo(w - 11, h);
    }
}

bool VXcomboWidget::isUserEditable() const
{
    return mayEdit(field_widget) && user_editable;
}

void VXcomboWidget::setFieldColor(ColorCode code, bool now)
{
    color_code = code;
    const QColor bg = background();
    const QColor cc = codeColor(code);
    QPalette pal = palette();
    setAll(pal, QPalette::Window, bg);
    setAll(pal, QPalette::Text, cc);
    setAll(pal, QPalette::WindowText, cc);
    setAll(pal, QPalette::ButtonText, cc);
    setAll(pal, QPalette::Highlight, cc);
    setAll(pal, QPalette::HighlightedText, bg);
    setPalette(pal);
    if (isFocusEditor(this))
        emit DrawFocus(palette().color(QPalette::WindowText));
    refresh(now);
}

void VXcomboWidget::advanceToNextField()
{
    EditorRules::advance([this](int d) { emit MoveFocus(d); });
}

bool VXcomboWidget::event(QEvent *e)
{
    if (e->type() != QEvent::KeyPress)
        return QComboBox::event(e);
    auto *k = static_cast<QKeyEvent *>(e);
    FieldWidget *w = field_widget;
    if (leaveOnMovingKey(k, [this](int d) { emit MoveFocus(d); }))
        return true;
    switch (k->key()) {
    case Qt::Key_M:
        beep();
        if (!isUserEditable())
            return true;
        if (k->modifiers() & Qt::ControlModifier) {
            if (w)
                w->updatePrevValue();
            emit SetLastMissingValue();
            return true;
        }
        return QComboBox::event(e);
    // Both keys are consumed whatever refusesDeletion answers; the call is made for its own
    // effects, among them the DeleteMissingValue callback.
    case Qt::Key_Backspace:
    case Qt::Key_Delete:
        refusesDeletion(w, isUserEditable(), [this] { emit DeleteMissingValue(); });
        return true;
    default:
        beep();
        if (!isUserEditable())
            return true;
        // Called before QComboBox handles the key, which may change the selection.
        if (w)
            w->updatePrevValue();
        return QComboBox::event(e);
    }
}

bool VXcomboWidget::eventFilter(QObject *watched, QEvent *e)
{
    if (watched != this)
        return QComboBox::eventFilter(watched, e);
    switch (e->type()) {
    case QEvent::Wheel:
        return true;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {
        FieldWidget *w = field_widget;
        const bool entered = enterByPointer(
            w, isConcealed(blinded, access_blinded, w), {}, [this](int d) { emit MoveFocus(d); },
            [this] { setFocus(Qt::OtherFocusReason); });
        if (!entered)
            return true;
        beep();
        if (!isUserEditable())
            return true;
        if (w)
            w->updatePrevValue();
        // False lets the press go on to QComboBox, which opens the list; the true answers above
        // end it here.
        return false;
    }
    case QEvent::MouseButtonRelease:
        return true;
    default:
        return false;
    }
}

void VXcomboWidget::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const QColor bg = background();
    // A concealed value leaves a bare background, without text, frame or arrow.
    if (isConcealed(blinded, access_blinded, field_widget)) {
        p.fillRect(rect(), bg);
        return;
    }
    const int w = width();
    const int h = height();
    const QRect R(QPoint(0, 0), QPoint(w - 2, h - 2));
    const QRect inner = R.adjusted(1, 1, -1, -1);
    const bool masked = isEcMasked();
    const QString shown = carriesMissing(field_widget) || masked ? QString() : currentText();
    if (masked)
        p.fillRect(inner, ecMaskBrush);
    const QColor pen = palette().color(QPalette::WindowText);
    p.setPen(pen);
    p.drawText(QRect(QPoint(2, 0), QPoint(w - 1, h - 1)), Qt::AlignLeft | Qt::AlignVCenter, shown);
    // The arrow area covers the end of a long text.
    p.fillRect(QRect(QPoint(w - 12, 0), QPoint(w - 1, h - 2)), bg);
    // Drawn after the fill, which would otherwise wipe out the frame's top and right edges in the
    // last 12 columns.
    p.drawPath(arrow_path);
    p.drawRect(R);
    // On a light background a pen other than black gets a second outline inside the first, and the
    // arrow is painted over in shadowColor.
    if (lightBackground() && pen != QColor(Qt::black)) {
        p.setPen(shadowColor);
        p.drawRect(inner);
        p.drawPath(arrow_path);
    }
}
