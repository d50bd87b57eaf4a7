#include "entry/gui/EDC.h"

namespace EDC {
namespace {
bool batchEditMode = false;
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
    return leaveAnswer() ? leaveAnswer()() : true;
}

void setLeaveFieldAnswer(std::function<bool()> answer)
{
    leaveAnswer() = std::move(answer);
}
} // namespace EDC
