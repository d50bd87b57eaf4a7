/*
 * Keeps the data-entry switches in variables that last as long as the process. The setters and
 * getters share them without locking.
 */
#include "entry/gui/EDC.h"

namespace EDC {
namespace {
bool batchEditMode = false;
int ecDirection = 0;
bool doEc = true;
std::function<bool()> &leaveAnswer()
{
    static std::function<bool()> answer;
    return answer;
}
} // namespace

void setBatchEditMode(bool on)
{
    batchEditMode = on;
}

bool isBatchEditMode()
{
    return batchEditMode;
}

bool leaveField(bool, bool, bool)
{
    // The three arguments are ignored: an installed answer decides, and without one leaving
    // succeeds.
    return leaveAnswer() ? leaveAnswer()() : true;
}

void setEcDirection(int direction)
{
    ecDirection = direction;
}

int getEcDirection()
{
    return ecDirection;
}

void changeField(qint64, unsigned, unsigned, int) { }

void setDoEc(bool on)
{
    doEc = on;
}

bool isDoEc()
{
    return doEc;
}

void setLeaveFieldAnswer(std::function<bool()> answer)
{
    leaveAnswer() = std::move(answer);
}
} // namespace EDC
