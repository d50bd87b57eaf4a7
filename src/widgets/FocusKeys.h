#pragma once

#include <initializer_list>

class QKeyEvent;
class QPushButton;
class QWidget;

// Which way a key moves the focus along the save buttons: 1 to the next one
// (Tab, Return, Enter, Right, Down), -1 to the one before (Shift with Tab,
// Return or Enter; Backtab, Left, Up), 0 for any other key.
int focusStep(const QKeyEvent *key);

// Tab moves through the widgets in the order given, the first to the last.
void setTabChain(std::initializer_list<QWidget *> widgets);

// Turns a page's Final, Incomplete and Pending buttons on and off: those
// turned on first, then those turned off, the one with the focus last. The
// focus a turned-off button gives up so never lands on one turned off after
// it, whose focus would write the page's problems into the help line of a
// page that is gone.
void setSaveButtons(QPushButton *final, bool finalOn, QPushButton *incomplete, bool incompleteOn, QPushButton *pending,
    bool pendingOn);
