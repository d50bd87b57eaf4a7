#pragma once

#include "widgets/ModalSeam.h"

#include <QDialog>

// A test's queued answer for a dialog of two buttons: 1 presses OK, any
// other answer Cancel, through the dialog's own slots, so that what the
// buttons do happens as for the user. False when nothing was queued.
template <typename Dialog>
bool pressQueuedAnswer(Dialog *dialog, const QString &dialogClass, const QString &shownText, int &result)
{
    int answer = 0;
    if (!ModalSeam::takeNextAnswer(dialogClass, &answer))
        return false;
    ModalSeam::noteShown(dialogClass, dialog->windowTitle(), shownText);
    dialog->setResult(QDialog::Rejected);
    if (answer == 1)
        dialog->slotOk();
    else
        dialog->slotCancel();
    result = dialog->result();
    return true;
}
