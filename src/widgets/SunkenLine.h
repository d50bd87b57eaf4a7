#pragma once

class QFrame;
class QWidget;

// The sunken horizontal line that parts the sections of a dialog, named for
// the tests and the style sheets.
QFrame *sunkenLine(QWidget *parent, const char *name);
