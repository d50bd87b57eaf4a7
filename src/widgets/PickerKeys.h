#pragma once

#include <functional>

class QDialog;
class QEvent;
class QObject;

// The keys of a picker dialog's own controls: Space or Return on the close
// button closes the dialog; Space or Return on the apply button, and Return
// in the list, apply the choice. A held key's repeats do nothing. True when
// the event was such a key and has been acted on.
bool pickerKeyPress(QDialog *dialog, const QObject *watched, const QEvent *event, const QObject *list,
    const QObject *applyBtn, const QObject *closeBtn, const std::function<void()> &apply);
