#pragma once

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
};
