#pragma once

#include "model/PageCopy.h"
#include "net/LockHandle.h"

#include <QtGlobal>

// One server record lock that a plate record list holds, through its
// handle: the entry's end lets the lock go.
struct KeyLock
{
    KeyLock(quint64 patient, int visit, int plate, LockHandle held)
        : patient(patient)
        , visit(visit)
        , plate(plate)
        , handle(std::move(held))
    { }

    bool is(quint64 p, int v, int pl) const { return patient == p && visit == v && plate == pl; }

    quint64 patient;
    int visit;
    int plate;
    // Lost while the server does not hold it for the session (not taken
    // back when its connection was set up again): it is taken again before
    // the page is written.
    LockHandle handle;
    // The page as the list last read it under this lock, and whether it is
    // read anew before it is written: it stood through the lock's loss (the
    // lock refused, or taken back, when the session was set up again), or
    // was read while the lock was lost.
    PageCopy read;
    bool readAnew = false;
};
