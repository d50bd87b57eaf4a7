#pragma once

#include <initializer_list>

class QKeyEvent;
class QWidget;

// Which way a key moves the focus along the save buttons: 1 to the next one
// (Tab, Return, Enter, Right, Down), -1 to the one before (Shift with Tab,
// Return or Enter; Backtab, Left, Up), 0 for any other key.
int focusStep(const QKeyEvent *key);

// Tab moves through the widgets in the order given, the first to the last.
void setTabChain(std::initializer_list<QWidget *> widgets);
