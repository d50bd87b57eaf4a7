#include "net/AccountedRun.h"

namespace {

// Runs live on the GUI thread, which alone talks to the server.
int runsInProgress = 0;

} // namespace

AccountedRun::AccountedRun()
{
    ++runsInProgress;
}

AccountedRun::~AccountedRun()
{
    if (--runsInProgress == 0)
        QMetaObject::invokeMethod(
            events(), [] { emit AccountedRun::events()->lastEnded(); }, Qt::QueuedConnection);
}

bool AccountedRun::inProgress()
{
    return runsInProgress > 0;
}

AccountedRunEvents *AccountedRun::events()
{
    // Never freed: a run may end while the program ends.
    static AccountedRunEvents *const one = new AccountedRunEvents;
    return one;
}
