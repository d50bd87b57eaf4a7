/*
 * Gives the field editors one shared set of colours, state tests and focus steps. An editor passes
 * in its FieldWidget and callbacks such as moveFocus, while the state of entering and leaving
 * lives in static members of EDC. Key handling first asks whether the key leaves the field, is
 * refused, or types. Leaving and entering set the EDC direction before the EDC checks run, and
 * move the focus only if those allow it.
 */
#include "entry/gui/EditorRules.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QWidget>

#include "entry/EDC.h"
#include "entry/gui/EdcColor.h"
#include "entry/gui/FieldWidget.h"
#include "entry/gui/VXfocusStyle.h"
#include "model/Field.h"
#include "util/Beep.h"

namespace EditorRules {

QColor background()
{
    return fieldColor().backgroundColor();
}

QColor foreground()
{
    return fieldColor().foregroundColor();
}

bool lightBackground()
{
    return fieldColor().isLightBackground();
}

// The normal state takes the user's foreground colour instead of a colour from the code table.
QColor codeColor(ColorCode code)
{
    return code == EDC_COLOR_NORMAL ? foreground() : fieldColor().color(code);
}

void setAll(QPalette &pal, QPalette::ColorRole role, const QColor &color)
{
    // The disabled group is included because a blinded editor is disabled and would otherwise be
    // drawn in other colours.
    for (QPalette::ColorGroup g : { QPalette::Active, QPalette::Inactive, QPalette::Disabled })
        pal.setBrush(g, role, color);
}

void setPageBackground(QWidget *editor)
{
    QPalette pal = editor->palette();
    setAll(pal, QPalette::Window, background());
    setAll(pal, QPalette::Base, background());
    editor->setPalette(pal);
}

void setUpEditor(QWidget *editor, const QString &name, bool blinded)
{
    auto *style = new VXfocusStyle;
    // QWidget::setStyle does not take ownership, so the parent is what deletes the style together
    // with its editor.
    style->setParent(editor);
    editor->setStyle(style);
    editor->setEnabled(!blinded);
    editor->setObjectName(name);
    editor->setFocusPolicy(Qt::StrongFocus);
    setPageBackground(editor);
}

// A masked mode hides the value whatever the access, while the field's own masked setting gives
// way to blinded access.
bool isMasked(const FieldWidget *w)
{
    if (!w)
        return false;
    if (w->field_mode == EDC_FIELD_MASKED)
        return true;
    return w->field && w->field->getHidden() == Field::HIDDEN_MASKED && !w->access_blinded;
}

bool isHiddenMode(const FieldWidget *w)
{
    return w && w->field_mode == EDC_FIELD_HIDDEN;
}

bool isConcealed(bool blinded, bool accessBlinded, const FieldWidget *w)
{
    return (blinded && !accessBlinded) || isHiddenMode(w);
}

bool carriesMissing(const FieldWidget *w)
{
    return w && (!w->const_missing.isEmpty() || !w->missing_value.isEmpty());
}

void refusalBeep(const FieldWidget *w)
{
    if (w && (w->field_mode == EDC_FIELD_VIEWONLY || w->field_mode == EDC_FIELD_IMMUTABLE))
        systemBeep();
}

// An editor without a field widget may be edited. The signature test applies only to a field that
// belongs to a study.
bool mayEdit(const FieldWidget *w)
{
    if (!w)
        return true;
    const Field *f = w->field;
    if (f && f->getStudy() && (f->isESigName() || f->isESigDate() || f->isESigTime()))
        return false;
    return !w->isConstant();
}

int keyDirection(Qt::KeyboardModifiers mods)
{
    const bool shift = mods & Qt::ShiftModifier;
    const bool control = mods & Qt::ControlModifier;
    // Both modifiers are tested first, or Control alone would claim the key. Plain Tab gives 1,
    // Shift -1, Control 2 and both together -2.
    if (shift && control)
        return -2;
    if (control)
        return 2;
    if (shift)
        return -1;
    return 1;
}

int backtabDirection(Qt::KeyboardModifiers mods)
{
    // Qt reports Shift+Tab as Backtab, so the result is backward even if no modifier is set.
    return (mods & Qt::ShiftModifier) && (mods & Qt::ControlModifier) ? -2 : -1;
}

void leaveByKey(int direction, const std::function<void(int)> &moveFocus)
{
    // Set before the exit check, so code run by that check already sees the direction. If leaving
    // is refused, moveFocus is not called at all.
    EDC::ec_direction = direction;
    if (!EDC::leaveFieldWithExitCheck())
        return;
    // An exit check that forces the focus keeps the field current.
    moveFocus(EDC::ec_force_focus ? 0 : direction);
}

bool leaveOnMovingKey(const QKeyEvent *e, const std::function<void(int)> &moveFocus)
{
    switch (e->key()) {
    case Qt::Key_Tab:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        leaveByKey(keyDirection(e->modifiers()), moveFocus);
        return true;
    case Qt::Key_Backtab:
        leaveByKey(backtabDirection(e->modifiers()), moveFocus);
        return true;
    default:
        return false;
    }
}

void advance(const std::function<void(int)> &moveFocus)
{
    if (!EDC::auto_advance)
        return;
    EDC::ec_direction = 1;
    if (!EDC::leaveFieldWithExitCheck())
        return;
    // Unlike leaveByKey, a forced focus here makes no call, not even moveFocus(0).
    if (!EDC::ec_force_focus)
        moveFocus(1);
}

bool typesCharacter(const QKeyEvent *e)
{
    const QString text = e->text();
    // Control characters are not printable, so Tab or Backspace stops here even when the event
    // carries text.
    if (text.isEmpty() || !text.at(0).isPrint())
        return false;
    const Qt::KeyboardModifiers mods = e->modifiers();
    if (mods & Qt::MetaModifier)
        return false;
    // AltGr comes as Control with Alt on some keyboards, and types.
    return !(mods & Qt::ControlModifier) || (mods & Qt::AltModifier);
}

// The beep comes before the editable test, so it sounds even when the key is then refused. The
// previous value is stored before deleteMissing, which may change the value.
bool refusesDeletion(FieldWidget *w, bool editable, const std::function<void()> &deleteMissing)
{
    refusalBeep(w);
    if (!editable)
        return true;
    if (w)
        w->updatePrevValue();
    deleteMissing();
    return false;
}

bool refusesTyping(FieldWidget *w, bool editable, const QKeyEvent *e, const std::function<void()> &setLastMissing)
{
    refusalBeep(w);
    if (!editable)
        return true;
    // Tested before the missing-value check, so Ctrl+M also works while the field already carries
    // a code. The key counts as used, and the editor must not type it.
    if (e->key() == Qt::Key_M && (e->modifiers() & Qt::ControlModifier)) {
        if (w)
            w->updatePrevValue();
        setLastMissing();
        return true;
    }
    if (carriesMissing(w)) {
        // Typing waits until the missing-value code is deleted.
        systemBeep();
        return true;
    }
    return false;
}

bool takesPageFocus(const QFocusEvent *e)
{
    // Mouse focus is left out because a pointer press goes through enterByPointer, which does its
    // own move.
    return !EDC::isDialogVisible() && e->reason() != Qt::MouseFocusReason;
}

// Enters the field first, then moves the focus, and runs the enter procedure last, when the editor
// is in place. Without a field widget only the callbacks and the move take place, and the result
// is true.
bool enterByPointer(FieldWidget *w, bool concealed, const std::function<void()> &beforeMove,
    const std::function<void(int)> &moveFocus, const std::function<void()> &afterMove)
{
    if (concealed)
        return false;
    if (w) {
        // A press within the current field keeps the direction; coming from another field sets it
        // to 0, neither forward nor backward.
        if (w != EDC::curr_field_w)
            EDC::ec_direction = 0;
        EDC::is_block_ec = false;
        if (!EDC::enterField(w, true, true))
            return false;
    }
    if (beforeMove)
        beforeMove();
    moveFocus(0);
    if (afterMove)
        afterMove();
    if (w) {
        if (!EDC::execEnterProc(nullptr, true))
            return false;
        EDC::ec_move_field = false;
    }
    return true;
}

bool isFocusEditor(const QWidget *editor)
{
    if (editor->hasFocus())
        return true;
    // Covers an editor that the page counts as current while Qt's keyboard focus is elsewhere.
    // Without a current page the answer is false.
    return EDC::curr_data_w && EDC::currentFocus() == editor;
}

} // namespace EditorRules
