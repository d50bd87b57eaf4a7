#pragma once

#include "entry/EntryTypes.h"

#include <QColor>
#include <QPalette>

#include <functional>

class Field;
class FieldWidget;
class QFocusEvent;
class QKeyEvent;
class QString;
class QWidget;

// What the field editors share: their colours, the tests on the field they
// belong to, and the steps of leaving and entering a field that every
// editor takes the same way.
namespace EditorRules {

QColor background();
QColor foreground();
bool lightBackground();
// The colour of the value's text and marks for a state code.
QColor codeColor(ColorCode code);
// Sets a role of every colour group.
void setAll(QPalette &pal, QPalette::ColorRole role, const QColor &color);

// The page background behind the editor and its value.
void setPageBackground(QWidget *editor);
// A page editor's start: the focus frame style, off while blinded, named
// after its field, focused by key and pointer, on the page background.
void setUpEditor(QWidget *editor, const QString &name, bool blinded);

// The field's value is hidden behind the grey mask.
bool isMasked(const FieldWidget *w);
bool isHiddenMode(const FieldWidget *w);
// Nothing of the field shows: blinded without access, or hidden.
bool isConcealed(bool blinded, bool accessBlinded, const FieldWidget *w);
bool carriesMissing(const FieldWidget *w);
// A view-only or immutable field beeps at a key that would change it.
void refusalBeep(const FieldWidget *w);
// False for electronic-signature fields and constant fields.
bool mayEdit(const FieldWidget *w);

// The direction of Tab, Return and Enter, and of Backtab.
int keyDirection(Qt::KeyboardModifiers mods);
int backtabDirection(Qt::KeyboardModifiers mods);

// Leaves the current field; moveFocus gets the direction to move in when
// the field and its exit check let the focus go.
void leaveByKey(int direction, const std::function<void(int)> &moveFocus);
// Tab, Return and Enter (and Backtab) leave the field in the direction their
// modifiers give; true when the key was one of them and has been used.
bool leaveOnMovingKey(const QKeyEvent *e, const std::function<void(int)> &moveFocus);
// The forward move of a full field, when automatic advance is on.
void advance(const std::function<void(int)> &moveFocus);
// The key types a character: it carries printable text and is no command
// (Control or Meta). End, Home, the arrows, Ctrl+A and the deleting keys
// type nothing, so they never move a full field on.
bool typesCharacter(const QKeyEvent *e);
// A deleting key (Backspace, Delete) before the editor takes it: it beeps as
// the field says and is used up (true) where the user may not edit;
// otherwise the value before is kept and the missing-value code is asked to
// go (deleteMissing).
bool refusesDeletion(FieldWidget *w, bool editable, const std::function<void()> &deleteMissing);
// A typing key before the editor takes it: the same beep and refusal; Ctrl+M
// asks for the last missing value (setLastMissing) instead, and nothing is
// typed while the field carries a missing-value code. True when the key is
// used up.
bool refusesTyping(
    FieldWidget *w, bool editable, const QKeyEvent *e, const std::function<void()> &setLastMissing);
// Enters the editor's field from a pointer press; false when the press is
// to be swallowed. beforeMove runs right before MoveFocus(0).
bool enterByPointer(FieldWidget *w, bool concealed, const std::function<void()> &beforeMove,
    const std::function<void(int)> &moveFocus, const std::function<void()> &afterMove = {});
// A focus that comes by key, while no dialog shows, moves the page's focus
// to the editor.
bool takesPageFocus(const QFocusEvent *e);
// The editor has the focus or is the page's current editor.
bool isFocusEditor(const QWidget *editor);

} // namespace EditorRules
