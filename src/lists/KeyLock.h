#pragma once

#include "model/PageCopy.h"

#include <QtGlobal>

// One server record lock that a plate record list holds.
struct KeyLock
{
    KeyLock(quint64 patient, int visit, int plate)
        : patient(patient)
        , visit(visit)
        , plate(plate)
    { }

    bool is(quint64 p, int v, int pl) const { return patient == p && visit == v && plate == pl; }

    quint64 patient;
    int visit;
    int plate;
    // The session lost it (not taken back when its connection was set up
    // again): it is taken again before the page is written.
    bool lost = false;
    // The page as the list last read it under this lock, and whether it is
    // read anew before it is written: it stood through the lock's loss (the
    // lock refused, or taken back, when the session was set up again), or
    // was read while the lock was lost.
    PageCopy read;
    bool readAnew = false;
};
