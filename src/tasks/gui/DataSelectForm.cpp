#include "tasks/gui/DataSelectForm.h"

#include <QCoreApplication>

TaskControls DataSelectForm::controls() const
{
    TaskControls c;
    c.name = taskVal->text();
    c.description = taskDesc->text();
    c.instructions = taskInst->toPlainText();
    c.userRoles = userRole->text();
    c.userLogins = userLogin->text();
    c.ownerRoles = ownerRole->text();
    c.ownerLogins = ownerLogin->text();
    c.levelText = levelBox->currentText();
    c.doEc = ecChk->isChecked();
    c.useType = useQryCk->isChecked() ? QStringLiteral("qcs")
        : useRsnCk->isChecked()       ? QStringLiteral("reasons")
        : useProgCk->isChecked()      ? QStringLiteral("program")
                                      : QStringLiteral("data");
    c.lostChk = lostCk->isChecked();
    c.finalChk = finalCk->isChecked();
    c.incompChk = incompCk->isChecked();
    c.pendingChk = pendingCk->isChecked();
    c.sites = sidVal->text();
    c.patients = pidVal->text();
    c.visits = vstVal->text();
    c.plates = pltVal->text();
    c.fields = fldVal->text();
    c.levels = lvlVal->text();
    c.creations = crtVal->text();
    c.modifications = mdfVal->text();
    c.resolutions = resVal->text();
    c.creators = crtBy->text();
    c.modifiers = mdfBy->text();
    c.resolvers = resBy->text();
    c.pattern = ptnVal->text();
    c.expression = expVal->text();
    c.expressionEnabled = expVal->isEnabled();
    c.program = progVal->text();
    return c;
}

QString DataSelectForm::getUseType() const
{
    return controls().useType;
}

QString DataSelectForm::getSiteList() const
{
    return TaskCriteria::siteList(controls());
}

QString DataSelectForm::getPatientList() const
{
    return TaskCriteria::patientList(controls());
}

QString DataSelectForm::getVisitList() const
{
    return TaskCriteria::visitList(controls());
}

QString DataSelectForm::getPlateList() const
{
    return TaskCriteria::plateList(controls());
}

QString DataSelectForm::getFieldList() const
{
    return TaskCriteria::fieldList(controls());
}

QString DataSelectForm::getLevelList() const
{
    return TaskCriteria::levelList(controls());
}

QString DataSelectForm::getStatusList() const
{
    return TaskCriteria::statusList(controls());
}

QString DataSelectForm::getCreateList() const
{
    return TaskCriteria::createList(controls());
}

QString DataSelectForm::getModifyList() const
{
    return TaskCriteria::modifyList(controls());
}

QString DataSelectForm::getResolveList() const
{
    return TaskCriteria::resolveList(controls());
}

QString DataSelectForm::getPattern() const
{
    return TaskCriteria::pattern(controls());
}

QString DataSelectForm::getExpression() const
{
    return TaskCriteria::expression(controls());
}

QString DataSelectForm::getProgram() const
{
    return TaskCriteria::program(controls());
}

void DataSelectForm::clearCriteriaEntries()
{
    pidVal->setEnabled(true);
    for (QLineEdit *e : { sidVal, pidVal, vstVal, pltVal, fldVal, lvlVal, crtVal, mdfVal, ptnVal, expVal, progVal })
        e->clear();
    for (QCheckBox *c : { finalCk, incompCk, pendingCk, lostCk })
        c->setChecked(false);
    // The labels of the status boxes are the data records' own again.
    finalCk->setText(QCoreApplication::translate("DataSelect", "Final"));
    incompCk->setText(QCoreApplication::translate("DataSelect", "Incomplete"));
    lostCk->show();
    useRecCk->setChecked(true);
}
