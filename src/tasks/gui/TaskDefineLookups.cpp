// The task definition dialog's lookups: sites, visits, pages, fields and
// levels from the study's setup, roles from the study's role list, patients
// from criteria, query details and the expression editor; and when the
// field lookup and the expression apply (one single plate named).

#include "tasks/gui/TaskDefine.h"

#include "entry/FieldData.h"
#include "expr/ExprEval.h"
#include "expr/gui/ExprForm.h"
#include "lists/ListData.h"
#include "lists/ListDataMap.h"
#include "lists/gui/common/QcSpecForm.h"
#include "login/EdcUserPerm.h"
#include "model/CenterList.h"
#include "model/Field.h"
#include "model/Plate.h"
#include "model/Study.h"
#include "tasks/EdcTask.h"
#include "tasks/gui/SubjectForm.h"
#include "tasks/gui/TaskLookupRows.h"
#include "widgets/LookForm.h"

void TaskDefine::slotEnableExpression()
{
    fieldPlate = 0;
    exprPlate = 0;
    for (QWidget *w : std::initializer_list<QWidget *> { expLbl, expVal, expBtn, fldBtn })
        w->setEnabled(false);
    const int candidate = TaskCriteria::singlePlate(study, pltVal->text());
    if (candidate <= 0)
        return;
    fieldPlate = candidate;
    if (useQryCk->isChecked() || useRsnCk->isChecked())
        fldBtn->setEnabled(true);
    if (useRecCk->isChecked() && candidate != 501) {
        exprPlate = candidate;
        for (QWidget *w : std::initializer_list<QWidget *> { expLbl, expVal, expBtn })
            w->setEnabled(true);
    }
}

ListData *TaskDefine::plateList(int plate)
{
    if (!dataMap || plate <= 0)
        return nullptr;
    return TaskLookupRows::plateData(dataMap, plate);
}

void TaskDefine::showLookup(LookForm *look, QWidget *below, const QString &titleSuffix)
{
    look->setWindowTitle(QStringLiteral("Ostrella") + titleSuffix);
    look->move(below->mapToGlobal(QPoint(0, below->height())));
    look->exec();
}

void TaskDefine::slotSiteLookup()
{
    if (!study)
        return;
    if (!siteLookup) {
        siteLookup = new LookForm(dialogParent, true);
        siteLookup->addValueList(TaskLookupRows::sites(study, tr(" (Error Monitor)")), false);
        connect(siteLookup, &LookForm::ValueSelected, this, &TaskDefine::slotSiteSelected);
    }
    showLookup(siteLookup, sidVal, tr(" - Sites..."));
}

void TaskDefine::slotVisitLookup()
{
    if (!study)
        return;
    if (!visitLookup) {
        visitLookup = new LookForm(dialogParent, true);
        visitLookup->addValueList(study->visitMap.getRangeLabels(), false);
        connect(visitLookup, &LookForm::ValueSelected, this, &TaskDefine::slotVisitSelected);
    }
    showLookup(visitLookup, vstVal, tr(" - Assessments..."));
}

void TaskDefine::slotPlateLookup()
{
    if (!study)
        return;
    LookForm look(dialogParent, true);
    look.addValueList(TaskLookupRows::plates(study), true);
    connect(&look, &LookForm::ValueSelected, this, &TaskDefine::slotPlateValueSelected);
    showLookup(&look, pltVal, tr(" - Pages..."));
}

void TaskDefine::slotFieldLookup()
{
    if (!study || !taskSet || fieldPlate <= 0)
        return;
    ListData *list = plateList(fieldPlate);
    if (!list)
        return;
    const EdcUserPerm *perm = study->getUserPerm();
    // Hidden fields stay out of the lookup for a user without the blinded right.
    const bool blinded = perm && perm->accessBlinded(fieldPlate, false);
    LookForm look(dialogParent, true);
    look.addValueList(TaskLookupRows::fields(list, blinded, 1, 2), false);
    connect(&look, &LookForm::ValueSelected, this, &TaskDefine::slotFieldSelected);
    showLookup(&look, fldVal, tr(" - Fields..."));
}

void TaskDefine::slotLevelLookup()
{
    if (!study)
        return;
    if (!levelLookup) {
        levelLookup = new LookForm(dialogParent, true);
        levelLookup->addValueList(TaskLookupRows::levels(study), false);
        connect(levelLookup, &LookForm::ValueSelected, this, &TaskDefine::slotLevelSelected);
    }
    showLookup(levelLookup, lvlVal, tr(" - Levels..."));
}

void TaskDefine::slotOwnerRoleLookup()
{
    roleLookup(ownerRole, &TaskDefine::slotOwnerRoleSelected);
}

void TaskDefine::slotUserRoleLookup()
{
    roleLookup(userRole, &TaskDefine::slotUserRoleSelected);
}

void TaskDefine::roleLookup(QLineEdit *below, void (TaskDefine::*chosen)(const QString &))
{
    if (!study || !taskSet)
        return;
    QStringList roles = taskSet->getStudyRoles();
    roles.sort();
    LookForm look(dialogParent, true);
    look.resize(320, 320);
    look.addValueList(roles, true);
    connect(&look, &LookForm::ValueSelected, this, chosen);
    showLookup(&look, below, tr(" - Roles..."));
}

void TaskDefine::slotSiteSelected(const QString &value)
{
    if (!value.isEmpty())
        sidVal->setText(value);
}

void TaskDefine::slotVisitSelected(const QString &value)
{
    if (!value.isEmpty())
        vstVal->setText(value);
}

void TaskDefine::slotPlateValueSelected(const QString &value)
{
    if (!value.isEmpty())
        pltVal->setText(value);
}

void TaskDefine::slotFieldSelected(const QString &value)
{
    if (!value.isEmpty())
        fldVal->setText(value);
}

void TaskDefine::slotLevelSelected(const QString &value)
{
    if (!value.isEmpty())
        lvlVal->setText(value);
}

void TaskDefine::slotOwnerRoleSelected(const QString &value)
{
    mergeRoles(ownerRole, value);
}

void TaskDefine::slotUserRoleSelected(const QString &value)
{
    mergeRoles(userRole, value);
}

void TaskDefine::slotPatientLookup()
{
    if (!criteria.isEmpty() && criteria != criteriaForm->getCriteria()) {
        criteriaForm->clear();
        criteriaForm->setCriteria(criteria);
    } else if (criteria.isEmpty()) {
        criteriaForm->clear();
    }
    if (criteriaForm->exec() != 1)
        return;
    criteria = criteriaForm->getCriteria();
    setCriteriaPatients(!criteria.isEmpty());
    slotEnableSave();
}

void TaskDefine::slotQcDetail()
{
    qcDetailForm->setCriteria(qcUsage, qcType, qcStatus, qcProblem, qcReport, qcQuery, qcNote, qcReply);
    qcDetailForm->exec();
}

void TaskDefine::slotQcDetailChanged(bool reset)
{
    qcUsage.clear();
    qcType.clear();
    qcStatus.clear();
    qcProblem.clear();
    qcReport.clear();
    qcQuery.clear();
    qcNote.clear();
    qcReply.clear();
    qcDetailInfo->setText(tr("No criteria specified"));
    if (!reset && qcDetailForm->isSpecified()) {
        qcUsage = qcDetailForm->getQcUsage();
        qcType = qcDetailForm->getQcType();
        qcStatus = qcDetailForm->getQcStatus();
        qcProblem = qcDetailForm->getQcProb();
        qcReport = qcDetailForm->getQcReport();
        qcQuery = qcDetailForm->getQcQuery();
        qcNote = qcDetailForm->getQcNote();
        qcReply = qcDetailForm->getQcReply();
        qcDetailInfo->setText(tr("Criteria have been specified"));
    }
    slotEnableSave();
}

void TaskDefine::slotExpressionEditor()
{
    if (exprPlate <= 0 || !dataMap)
        return;
    ListData *list = plateList(exprPlate);
    if (!list)
        return;
    exprEval->setListData(list, 0);
    exprForm->setListData(list, 0);
    exprForm->setExpression(getExpression());
    exprForm->populateFields();
    if (exprForm->exec() == 1)
        expVal->setText(exprForm->getExpression());
}
