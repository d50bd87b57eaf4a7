#pragma once

// The keys of one page that a batch dialog acts on: patient id, visit and
// plate.
struct BatchKey
{
    unsigned long long pid = 0;
    unsigned int visit = 0;
    unsigned int plate = 0;
};
