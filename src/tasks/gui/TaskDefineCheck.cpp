// The task definition dialog's criteria: reading the controls, checking
// them, writing the shown task into the list in use, showing a saved task
// and telling whether the controls differ from it.

#include "tasks/gui/TaskDefine.h"

#include "expr/ExprEval.h"
#include "lists/ListData.h"
#include "lists/gui/common/QcSpecForm.h"
#include "model/Study.h"
#include "tasks/EdcTask.h"
#include "tasks/TaskData.h"
#include "tasks/gui/SelectModes.h"
#include "tasks/gui/SubjectForm.h"
#include "widgets/MesgForm.h"
#include "widgets/VXcomboBox.h"

// Takes one snapshot of the form for verifySpec, saveTaskData and isTaskChanged: the base class
// reads the controls it shares, and this adds what the dialog keeps in members. A new criterion
// must be copied here too, or it is neither checked, stored nor noticed as a change.
TaskControls TaskDefine::controls() const
{
    TaskControls c = DataSelectForm::controls();
    // A combo box without a selection reports -1, which is taken as the first mode, 0.
    c.modeIndex = qMax(0, modeBox->currentIndex());
    c.exprPlate = exprPlate;
    c.useCriteriaPids = use_criteria_pids;
    c.criteria = criteria;
    c.qcUsage = qcUsage;
    c.qcType = qcType;
    c.qcStatus = qcStatus;
    c.qcProblem = qcProblem;
    c.qcReport = qcReport;
    c.qcQuery = qcQuery;
    c.qcNote = qcNote;
    c.qcReply = qcReply;
    return c;
}

int TaskDefine::getMaxFieldNum() const
{
    // Rests on plateRange as the last verifySpec left it, not on what the plate box holds now.
    return TaskCriteria::maxFieldNum(study, plateRange);
}

// Checks the form through TaskCriteria::verify and hands back each criterion as checked. On
// failure it also focuses the control at fault and builds verifyMessage, which slotVerify passes
// on in import mode.
bool TaskDefine::verifySpec(QString &use, QString &sites, QString &patients, QString &plates, QString &visits,
    QString &fields, QString &levels, QString &statuses, QString &creations, QString &modifications,
    QString &resolutions, QString &pattern, QString &creationDates, QString &modificationDates,
    QString &resolutionDates, QString &expression)
{
    verifyMessage.clear();
    const TaskControls c = controls();
    if (c.useType == QLatin1String("data") && !TaskCriteria::expression(c).isEmpty())
        slotEnableExpression();
    // Lets the verifier check an expression without knowing the dialog: it supplies a plate and
    // the text, and gets false with a reason when the plate has no list or the syntax is wrong.
    auto check = [this](int plate, const QString &text, QString &error) {
        ListData *list = plateList(plate);
        if (!list) {
            error = tr("No data to search");
            return false;
        }
        // The evaluator is shared with the expression editor, so it is pointed at this plate's
        // list before each check.
        exprEval->setListData(list, 0);
        if (exprEval->checkSyntax(text))
            return true;
        error = exprEval->errorText;
        return false;
    };
    TaskCriteriaCheck out;
    const bool ok
        = TaskCriteria::verify(study, c, use_criteria_pids ? criteriaForm->getTaskSpec(0) : QString(), check, out);
    // The results are copied before the outcome is looked at, so the caller's strings and the
    // range members are overwritten on failure as well.
    use = out.use;
    sites = out.sites;
    patients = out.patients;
    plates = out.plates;
    visits = out.visits;
    fields = out.fields;
    levels = out.levels;
    statuses = out.statuses;
    creations = out.creations;
    modifications = out.modifications;
    resolutions = out.resolutions;
    pattern = out.pattern;
    creationDates = out.creationDates;
    modificationDates = out.modificationDates;
    resolutionDates = out.resolutionDates;
    expression = out.expression;
    idRange = out.idRange;
    plateRange = out.plateRange;
    fieldRange = out.fieldRange;
    visitRange = out.visitRange;
    levelRange = out.levelRange;
    if (ok)
        return true;
    // The verifier names the control by its object name; when no child has that name, the focus
    // stays where it is.
    if (QWidget *w = findChild<QWidget *>(out.focus))
        w->setFocus();
    verifyMessage = tr("<b>Error found in the selection criteria:</b>") + out.errors;
    // In import mode no box opens here; the text waits in verifyMessage.
    if (!importMode) {
        MesgForm box(this);
        box.setWindowTitle(QStringLiteral("Ostrella") + tr(" - Error"));
        box.setIcon(QMessageBox::Critical);
        box.setMesg(verifyMessage, true);
        box.exec();
    }
    return false;
}

// Works in a fixed order: settle the name, check the criteria, write the task, stamp it, add it if
// new, then show it again from the list. Define mode stops at the first failure, while import mode
// stores a task with bad criteria and reports that through the result.
bool TaskDefine::saveTaskData()
{
    // Outer blanks go and inner runs shrink to one, so "  Lab   data " is looked up as "Lab data".
    const QString name = taskVal->text().simplified();
    TaskList *list = listInUse();
    if (!list)
        return false;
    TaskData *task = list->getTaskData(name);
    // An entry found under the name is a clash unless it is the one being edited: with "A" open,
    // typing an existing "B" is refused, while keeping "A" is not.
    bool taken = task && name != edit_task;
    // An imported task must also be absent from taskList, even when its name was not edited.
    if (importMode && taskList && taskList->getTaskData(name))
        taken = true;
    verifyMessage.clear();
    if (taken) {
        MesgForm box(this);
        box.setWindowTitle(importMode ? tr("Ostrella - Import Data Tasks") : windowTitle());
        box.setIcon(QMessageBox::Critical);
        box.setMesg(tr("A task with name <b>%1</b> already exsits.").arg(name.toHtmlEscaped())
                + QLatin1String("<br><br>") + tr("Enter a different name and try again."),
            true);
        box.exec();
        taskVal->selectAll();
        taskVal->setFocus();
        return false;
    }
    // The rename is announced first and the entry looked up afterwards, so that a receiver that
    // renames it is taken into account. edit_task follows, so the next save sees the new name as
    // the task's own.
    if (importMode && name != edit_task) {
        emit NameChanged(name);
        edit_task = name;
        task = list->getTaskData(name);
    }
    // The checked texts are not used here; the call is made for its result, its message and the
    // range members it sets. The order matches verifySpec's parameters.
    QString s[16];
    const bool ok = verifySpec(
        s[0], s[1], s[2], s[3], s[4], s[5], s[6], s[7], s[8], s[9], s[10], s[11], s[12], s[13], s[14], s[15]);
    if (!ok && !importMode)
        return false;
    // The dates are stored as typed ("today" included), not as checked.
    const TaskControls c = controls();
    // In define mode, an unused name makes a new task: opening "A" and saving it as "B" adds "B"
    // and leaves "A" in the list.
    const bool isNew = !task;
    std::unique_ptr<TaskData> made;
    if (isNew) {
        made = std::make_unique<TaskData>();
        task = made.get();
    }
    TaskCriteria::writeTask(*task, c);
    // Field 7 is the creation stamp and field 8 the modification stamp, as showStamps displays
    // them. Without a study both are written empty.
    const QString now = study ? study->getQueryTimestamp() : QString();
    if (isNew || importMode) {
        task->fields[7] = now;
        task->fields[8] = now;
    } else {
        // A stored task keeps its creation stamp; only one that has none takes the new
        // modification stamp for it.
        task->fields[8] = now;
        if (task->fields.at(7).isEmpty())
            task->fields[7] = task->fields.at(8);
    }
    if (isNew || importMode) {
        // The list owns the task once addTaskData returns true, so the pointer is released only
        // then; otherwise it would be deleted twice.
        if (made && list->addTaskData(made.get()))
            made.release();
    }
    // Showing the task again points td_ptr at the stored entry and measures the form against it,
    // which turns Save off when the two agree.
    populateTask(list->getTaskData(name) ? list->getTaskData(name) : task);
    return importMode ? verifyMessage.isEmpty() : true;
}

// Fills the form from a task and makes that task the one isTaskChanged compares with. With null
// the boxes keep their contents, and only the comparison task and the query details are reset.
void TaskDefine::populateTask(TaskData *task)
{
    td_ptr = task;
    // Held off until the form is complete, so slots run by the setters below do not compare a
    // half-filled form with the task.
    chk_task = false;
    slotQcDetailChanged(true);
    if (task) {
        if (importMode)
            setTaskNameReadOnly(false);
        const QStringList &f = task->fields;
        {
            const QSignalBlocker block(taskVal);
            taskVal->setText(f.at(0));
        }
        taskDesc->setText(f.at(1));
        taskInst->setPlainText(task->instructions());
        userRole->setText(f.at(3));
        userLogin->setText(f.at(4));
        ownerRole->setText(f.at(5));
        ownerLogin->setText(f.at(6));
        showStamps(task);
        const int mode = f.at(9).toInt();
        // A stored mode outside the box's range shows the first entry: with 4 modes, a stored 7
        // gives index 0. Text that is no number also reads as 0.
        modeBox->setCurrentIndex(mode >= 0 && mode < modeBox->count() ? mode : 0);
        if (!SelectModes::selectLevel(levelBox, f.at(10).toInt()) && levelBox->count() > 0)
            levelBox->setCurrentIndex(0);
        ecChk->setChecked(f.at(11).toInt() > 0);
        const QString type = f.at(12);
        // A type other than "q", "r" or "p", an empty one included, selects useRecCk.
        QRadioButton *button = type == QLatin1String("q") ? useQryCk
            : type == QLatin1String("r")                  ? useRsnCk
            : type == QLatin1String("p")                  ? useProgCk
                                                          : useRecCk;
        button->setChecked(true);
        useStatus(button);
        const QStringList codes = f.at(13).split(QLatin1Char(','), Qt::SkipEmptyParts);
        // Cleared for each type, because a "q" task sets none of these boxes and would keep those
        // of the task shown before.
        for (QCheckBox *c : { finalCk, incompCk, pendingCk, lostCk })
            c->setChecked(false);
        // Field 13 depends on the type: a "q" task keeps it whole as qcStatus, while for the
        // others it is a list of codes, so "1,3" checks finalCk and pendingCk. Code 0 is ignored
        // for "r".
        if (type == QLatin1String("q")) {
            qcStatus = f.at(13);
        } else {
            finalCk->setChecked(codes.contains(QStringLiteral("1")));
            incompCk->setChecked(codes.contains(QStringLiteral("2")));
            pendingCk->setChecked(codes.contains(QStringLiteral("3")));
            if (type != QLatin1String("r"))
                lostCk->setChecked(codes.contains(QStringLiteral("0")));
        }
        sidVal->setText(f.at(14));
        pidVal->setText(f.at(15));
        vstVal->setText(f.at(16));
        pltVal->setText(f.at(17));
        fldVal->setText(f.at(18));
        lvlVal->setText(f.at(19));
        crtVal->setText(task->getCreations());
        crtBy->setText(task->getQcCrtBy());
        mdfVal->setText(task->getModifications());
        mdfBy->setText(task->getQcMdfBy());
        resVal->setText(task->getResolutions());
        resBy->setText(task->getQcResBy());
        ptnVal->setText(f.at(22));
        progVal->setText(f.at(23));
        expVal->setText(f.at(32));
        criteria = task->criteria;
        if (!criteria.isEmpty()) {
            criteriaForm->clear();
            criteriaForm->setCriteria(criteria);
            setCriteriaPatients(true);
        } else {
            setCriteriaPatients(false);
            // Written a second time because switching the criteria off has just emptied the box.
            pidVal->setText(f.at(15));
        }
        edit_task = f.at(0);
        if (type == QLatin1String("q")) {
            qcUsage = f.at(25);
            qcType = f.at(26);
            qcProblem = f.at(27);
            qcReport = f.at(28);
            qcQuery = f.at(29);
            qcNote = f.at(30);
            qcReply = f.at(31);
            qcDetailForm->setCriteria(qcUsage, qcType, qcStatus, qcProblem, qcReport, qcQuery, qcNote, qcReply);
            if (qcDetailForm->isSpecified())
                qcDetailInfo->setText(tr("Criteria have been specified"));
        }
    }
    // Also reached with no task, so the details of an earlier "q" task do not linger in the form.
    if (!task || task->fields.at(12) != QLatin1String("q")) {
        const QString n;
        qcDetailForm->setCriteria(n, n, n, n, n, n, n, n);
    }
    chk_task = true;
    slotEnableSave();
}

// Turns the stored stamps into local time when there is a study and shows them as stored
// otherwise; a null task empties both labels.
void TaskDefine::showStamps(const TaskData *task)
{
    const auto stamp = [this, task](int at) {
        if (!task)
            return QString();
        const QString &text = task->fields.at(at);
        return study ? study->toLocalString(text, VXdateTime::DT_UserStamp) : text;
    };
    taskCrt->setText(stamp(7));
    taskMdf->setText(stamp(8));
}

// Switches the patient box between typed patients and a fixed notice. Either way its text is
// replaced, so a caller with patients to show must set them after this call.
void TaskDefine::setCriteriaPatients(bool on)
{
    use_criteria_pids = on;
    if (on) {
        pidVal->setText(tr("use patients from criteria"));
        pidVal->setEnabled(false);
        criteriaLbl->show();
    } else {
        pidVal->clear();
        pidVal->setEnabled(true);
        criteriaLbl->hide();
    }
}

bool TaskDefine::isTaskChanged() const
{
    return TaskCriteria::isChanged(td_ptr, controls(), tasksLocked, tr("New Task"));
}
