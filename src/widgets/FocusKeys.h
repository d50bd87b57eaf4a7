#pragma once

class QKeyEvent;

// Which way a key moves the focus along the save buttons: 1 to the next one
// (Tab, Return, Enter, Right, Down), -1 to the one before (Shift with Tab,
// Return or Enter; Backtab, Left, Up), 0 for any other key.
int focusStep(const QKeyEvent *key);
