#pragma once

#include <QString>

class QKeyEvent;
class QMimeData;
class QObject;

// Server text is "|"-separated, so a "|" must not reach a value unless the
// receiving widget allows it (its property "VX_allow_pipe").

bool isAllowPipe(QObject *object);
void setAllowPipe(QObject *object, bool allow);

// Any Unicode text passes; only "|" is refused when noPipe is set.
bool isValidUtfPaste(QString text, bool noPipe);
bool isValidUtfKey(QKeyEvent *event, bool noPipe);

// Only characters 1 to 127 pass; strict also refuses control characters.
bool isValidPaste(QString text, bool noPipe, bool strict);
bool isValidKey(QKeyEvent *event, bool noPipe, bool strict);

// Every text a drop could insert: plain text, HTML and the links' text.
QString droppedText(const QMimeData *mime);

// True for the paste shortcuts the filters watch: V with Control or Meta, or
// Insert with Shift.
bool isPasteShortcut(int key, Qt::KeyboardModifiers modifiers);
