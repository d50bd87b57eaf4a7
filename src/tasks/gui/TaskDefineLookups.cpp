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

// Derives fieldPlate and exprPlate from the plate box and the chosen use. Both start at 0 with
// their controls off, so text that names no single plate leaves nothing from an earlier one.
void TaskDefine::slotEnableExpression()
{
    fieldPlate = 0;
    exprPlate = 0;
    for (QWidget *w : std::initializer_list<QWidget *> { expLbl, expVal, expBtn, fldBtn })
        w->setEnabled(false);
    const int candidate = TaskCriteria::singlePlate(study, pltVal->text());
    if (candidate <= 0)
        return;
    // Set for each kind of use, though the field button is offered only for useQryCk and useRsnCk.
    fieldPlate = candidate;
    if (useQryCk->isChecked() || useRsnCk->isChecked())
        fldBtn->setEnabled(true);
    // Plate 501 takes no expression: with useRecCk checked, fieldPlate becomes 501 while exprPlate
    // stays 0.
    if (useRecCk->isChecked() && candidate != 501) {
        exprPlate = candidate;
        for (QWidget *w : std::initializer_list<QWidget *> { expLbl, expVal, expBtn })
            w->setEnabled(true);
    }
}

// Gives null without a data map or a positive plate number; the syntax check in verifySpec reports
// that as no data to search.
ListData *TaskDefine::plateList(int plate)
{
    if (!dataMap || plate <= 0)
        return nullptr;
    return TaskLookupRows::plateData(dataMap, plate);
}

void TaskDefine::showLookup(LookForm *look, QWidget *below, const QString &titleSuffix)
{
    look->setWindowTitle(QStringLiteral("Ostrella") + titleSuffix);
    // The list opens with its top left corner at the widget's lower left, converted to screen
    // coordinates because it is a window of its own.
    look->move(below->mapToGlobal(QPoint(0, below->height())));
    look->exec();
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
    // Without a permission object blinded is false, so hidden fields are left out.
    criteriaLookup(FieldLookup, study, list, blinded);
}

void TaskDefine::slotOwnerRoleLookup()
{
    roleLookup(ownerRole, &TaskDefine::slotOwnerRoleSelected);
}

void TaskDefine::slotUserRoleLookup()
{
    roleLookup(userRole, &TaskDefine::slotUserRoleSelected);
}

// Serves both role boxes; the caller passes the slot that merges the choice into its own box.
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
    // This blocks until the list closes, so the local form outlives the selection it signals.
    showLookup(&look, below, tr(" - Roles..."));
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
    if (!editPatientCriteria(criteriaForm, criteria))
        return;
    // Accepting empty criteria gives the patient box back to typing.
    setCriteriaPatients(!criteria.isEmpty());
    slotEnableSave();
}

// The form is loaded from the members before each opening, so it starts from the details the task
// now has.
void TaskDefine::slotQcDetail()
{
    qcDetailForm->setCriteria(qcUsage, qcType, qcStatus, qcProblem, qcReport, qcQuery, qcNote, qcReply);
    qcDetailForm->exec();
}

// The eight pointers stand in the order setCriteria takes its values. populateTask calls this with
// reset while chk_task is off, so no comparison with the task runs then.
void TaskDefine::slotQcDetailChanged(bool reset)
{
    readQcDetails(
        qcDetailForm, reset, { &qcUsage, &qcType, &qcStatus, &qcProblem, &qcReport, &qcQuery, &qcNote, &qcReply });
    slotEnableSave();
}

void TaskDefine::slotExpressionEditor()
{
    if (exprPlate > 0 && dataMap)
        editExpression(plateList(exprPlate), exprEval, exprForm);
}
