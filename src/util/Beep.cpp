/*
 * Counts each beep, then calls the installed handler; with an empty handler only the count grows.
 */
#include "util/Beep.h"

namespace {
std::function<void()> &handler()
{
    static std::function<void()> h;
    return h;
}
int beeps = 0;
} // namespace

void systemBeep()
{
    ++beeps;
    if (handler())
        handler()();
}

void setBeepHandler(std::function<void()> h)
{
    handler() = std::move(h);
}

bool hasBeepHandler()
{
    return bool(handler());
}

int beepCount()
{
    return beeps;
}
