#pragma once

#include "tasks/EdcTask.h"

#include <QWidget>

// The steps the view and report definition dialogs share on Done, Cancel
// and close, and for their list's lock; each passes its own list's store, send and reload.
namespace DefineSteps {

// On Done, where something is pending: a named definition is stored in the
// list, then the whole list is sent and the save button goes off. False
// when either is refused, which keeps the dialog open with the lock held.
template <class Store>
bool sendPending(bool pending, bool named, Store store, EdcTask *task, bool (EdcTask::*send)(), QWidget *saveBtn)
{
    if (!pending)
        return true;
    if (named && !store())
        return false;
    if (!task || !(task->*send)())
        return false;
    saveBtn->setEnabled(false);
    return true;
}

// On leaving without Done: whatever was stored but not sent is dropped
// with the server's copy.
inline void dropUnsent(bool changed, EdcTask *task, void (EdcTask::*reload)())
{
    if (changed && task)
        (task->*reload)();
}

// Gives the list's lock back to the server where it is held, and leaves
// edit mode.
inline void releaseLock(bool &lockHeld, bool &editMode, EdcTask *task, bool (EdcTask::*unlock)())
{
    if (lockHeld && task)
        (task->*unlock)();
    lockHeld = false;
    editMode = false;
}

} // namespace DefineSteps
