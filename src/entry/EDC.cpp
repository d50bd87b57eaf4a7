#include "entry/EDC.h"

namespace {
EdcEC *ecHandler = nullptr;
bool batchEditMode = false;
bool doEc = true;
int ecDirection = 0;
int ecMoveto = -1;
int stayField = -1;
bool autoReasonOff = false;
std::function<bool()> &leaveAnswer()
{
    static std::function<bool()> answer;
    return answer;
}
} // namespace

void EDC::setEcHandler(EdcEC *handler)
{
    ecHandler = handler;
}
EdcEC *EDC::getEcHandler()
{
    return ecHandler;
}
void EDC::setBatchEditMode(bool on)
{
    batchEditMode = on;
}
bool EDC::isBatchEditMode()
{
    return batchEditMode;
}
void EDC::setDoEc(bool on)
{
    doEc = on;
}
bool EDC::isDoEc()
{
    return doEc;
}
void EDC::setEcDirection(int direction)
{
    ecDirection = direction;
}
int EDC::getEcDirection()
{
    return ecDirection;
}
void EDC::setEcMoveto(int position)
{
    ecMoveto = position;
}
int EDC::getEcMoveto()
{
    return ecMoveto;
}
void EDC::setStayField(int field)
{
    stayField = field;
}
int EDC::getStayField()
{
    return stayField;
}
void EDC::setAutoReasonOff(bool off)
{
    autoReasonOff = off;
}
bool EDC::isAutoReasonOff()
{
    return autoReasonOff;
}
bool EDC::leaveField(bool, bool, bool)
{
    return leaveAnswer() ? leaveAnswer()() : true;
}
void EDC::setLeaveFieldAnswer(std::function<bool()> answer)
{
    leaveAnswer() = std::move(answer);
}
void EDC::changeField(qint64, unsigned, unsigned, int) { }

FieldWidget *EDC::currentField()
{
    return nullptr;
}
