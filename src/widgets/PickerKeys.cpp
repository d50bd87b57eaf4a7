/*
 * Turns a key press on one of a picker's controls into closing the dialog or applying the choice,
 * and returns false for events it leaves to their usual handling.
 */
#include "widgets/PickerKeys.h"

#include <QDialog>
#include <QKeyEvent>

bool pickerKeyPress(QDialog *dialog, const QObject *watched, const QEvent *event, const QObject *list,
    const QObject *applyBtn, const QObject *closeBtn, const std::function<void()> &apply)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    const auto *key = static_cast<const QKeyEvent *>(event);
    if (key->isAutoRepeat())
        return false;
    const int k = key->key();
    const bool enter = k == Qt::Key_Return || k == Qt::Key_Enter;
    if (k != Qt::Key_Space && !enter)
        return false;
    if (watched == closeBtn) {
        dialog->reject();
        return true;
    }
    // Space in the list is not taken, so the list can use it itself.
    if (watched == applyBtn || (enter && watched == list)) {
        apply();
        return true;
    }
    return false;
}
