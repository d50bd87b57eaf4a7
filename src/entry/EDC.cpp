#include "entry/EDC.h"

#include "editcheck/EdcEC.h"
#include "entry/LegalValue.h"
#include "model/Field.h"

namespace {
EdcEC *ecHandler = nullptr;
bool batchEditMode = false;
bool doEc = true;
int ecDirection = 0;
int ecMoveto = -1;
int stayField = -1;
bool autoReasonOff = false;
QString ecHelpMesg;
EDC_Sign eSigMode = EDC_SIGN_NONE;
bool savingStarted = false;
EDC_FieldMode screenMode = EDC_FIELD_NORMAL;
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
void EDC::setRecord(Record *record, DataWidget *widget, bool plateEnterAllowed)
{
    if (ecHandler)
        ecHandler->setRecord(record, widget, plateEnterAllowed);
}
void EDC::setEcHelpMesg(const QString &text)
{
    ecHelpMesg = text;
}
QString EDC::getEcHelpMesg()
{
    return ecHelpMesg;
}
void EDC::setESigMode(EDC_Sign mode)
{
    eSigMode = mode;
}
EDC_Sign EDC::getESigMode()
{
    return eSigMode;
}
void EDC::setSavingStart(bool on)
{
    savingStarted = on;
}
bool EDC::isSavingStarted()
{
    return savingStarted;
}
bool EDC::isLegalValue(Field *field, const QString &value)
{
    return isLegalFieldValue(field ? field->getStudy() : nullptr, field, value);
}
void EDC::setVXscreenMode(EDC_FieldMode mode)
{
    screenMode = mode;
}
EDC_FieldMode EDC::getVXscreenMode()
{
    return screenMode;
}
void EDC::setBatchEditList(const QStringList &names)
{
    if (ecHandler)
        ecHandler->setBatchEditList(names);
}
