#pragma once

#include "model/RangeList.h"
#include "tasks/TaskCriteria.h"
#include "tasks/gui/DataSelectForm.h"
#include "tasks/gui/TaskListDialog.h"

#include <QDialog>
#include <QPointer>

class EdcTask;
class ExprEval;
class ExprForm;
class ListData;
class ListDataMap;
class LookForm;
class QcSpecForm;
class Study;
class SubjectForm;
class TaskData;
class TaskList;
class TaskSelect;
class VXcomboBox;
class VXeditMenu;

// "Ostrella - Define Tasks": defines, edits, deletes and saves the study's
// named tasks (saved record selections with owner and user roles and
// logins, instructions, work mode, sign-off level, edit-check switch and
// selection criteria). In define mode it locks the study's saved task list
// on the server, edits it and saves it back through the task set; in import
// mode it is the editor page of the task import dialog, working on that
// dialog's own list without a lock.
class TaskDefine : public TaskListDialog, public DataSelectForm
{
    Q_OBJECT
public:
    explicit TaskDefine(QWidget *parent = nullptr, bool importMode = false);
    ~TaskDefine() override;

    void setStudy(Study *study);
    void setEdcTask(EdcTask *task);
    void setImportList(TaskList *list);

    void populateTask(const QString &item);
    void populateTask(TaskData *task);

    // Check and save (the criteria readers, the check, writing the shown
    // task into the list in use, and change detection).
    int getMaxFieldNum() const;
    bool verifySpec(QString &use, QString &sites, QString &patients, QString &plates, QString &visits, QString &fields,
        QString &levels, QString &statuses, QString &creations, QString &modifications, QString &resolutions,
        QString &pattern, QString &creationDates, QString &modificationDates, QString &resolutionDates,
        QString &expression);
    bool saveTaskData() override;
    bool isTaskChanged() const override;
    // The controls as the check and the change detection read them.
    TaskControls controls() const override;

    bool isImportMode() const { return importMode; }
    bool isTasksLocked() const { return tasksLocked; }
    bool isChanged() const { return taskChanged; }
    QString getVerifyMessage() const { return verifyMessage; }
    TaskSelect *taskSelector() const { return taskPicker; }
    SubjectForm *criteriaDialog() const { return criteriaForm; }
    QcSpecForm *qcDetailDialog() const { return qcDetailForm; }
    ExprForm *expressionEditor() const { return exprForm; }
    VXcomboBox *modeComboBox() const { return modeBox; }
    LookForm *siteLookupTable() const { return keptLookup(SiteLookup); }
    LookForm *visitLookupTable() const { return keptLookup(VisitLookup); }
    LookForm *levelLookupTable() const { return keptLookup(LevelLookup); }
    int expressionPlate() const { return exprPlate; }
    int lookupFieldPlate() const { return fieldPlate; }
    TaskData *shownTask() const { return td_ptr; }

public slots:
    // Define mode: locks and loads the saved tasks, then runs modally; 0 when
    // the user declines view mode or loading fails.
    int exec() override;

    void slotOkBtn();
    void slotClearBtn() override;
    void slotSelectTask();
    void slotTaskSelected(const QString &item);
    void slotTaskDeleted(const QString &item);
    void slotTaskNameChanged();
    void slotUseStatus();
    void slotEnableExpression();
    void slotSetLevelEnabled(const QString &mode);
    void slotShowTask();
    void slotHideTask();
    void slotShowSelect();
    void slotHideSelect();
    void slotQcDetail();
    void slotQcDetailChanged(bool reset);
    void slotExpressionEditor();
    void slotPatientLookup();
    void slotCustomContextMenuRequested();

    // Lookups and their value slots.
    void slotSiteLookup() { criteriaLookup(SiteLookup, study); }
    void slotSiteSelected(const QString &value) { takeChoice(sidVal, value); }
    void slotVisitLookup() { criteriaLookup(VisitLookup, study); }
    void slotVisitSelected(const QString &value) { takeChoice(vstVal, value); }
    void slotPlateLookup() { criteriaLookup(PlateLookup, study); }
    void slotPlateValueSelected(const QString &value) { takeChoice(pltVal, value); }
    void slotFieldLookup();
    void slotFieldSelected(const QString &value) { takeChoice(fldVal, value); }
    void slotLevelLookup() { criteriaLookup(LevelLookup, study); }
    void slotLevelSelected(const QString &value) { takeChoice(lvlVal, value); }
    void slotOwnerRoleLookup();
    void slotOwnerRoleSelected(const QString &value);
    void slotUserRoleLookup();
    void slotUserRoleSelected(const QString &value);

protected:
    void wheelEvent(QWheelEvent *event) override;
    bool lockTasks() override;
    void unlockTasks() override;
    bool loadTasks() override;
    bool sendTasks() override;
    SavedListEntry entryOfShownTask() const override;
    SavedListEntry entryOf(const QString &name) const override;
    void putEntryBack(const SavedListEntry &entry) override;

private:
    TaskList *listInUse() const;
    void clearTask();
    void setTaskNameReadOnly(bool readOnly);
    void useStatus(QAbstractButton *button);
    ListData *plateList(int plate);
    void showLookup(LookForm *look, QWidget *below, const QString &titleSuffix);
    // The study's roles, sorted, below the role entry; a choice goes to `chosen`.
    void roleLookup(QLineEdit *below, void (TaskDefine::*chosen)(const QString &));
    void setCriteriaPatients(bool on);
    // The created and modified stamps of the task shown (none: empty).
    void showStamps(const TaskData *task);
    void resizeToMinimumHeight(int delta);
    QList<QWidget *> filteredControls() const;

    TaskList *taskList = nullptr;
    TaskList *importList = nullptr;
    TaskSelect *taskPicker = nullptr;
    VXcomboBox *modeBox = nullptr;
    SubjectForm *criteriaForm = nullptr;
    QcSpecForm *qcDetailForm = nullptr;
    ExprForm *exprForm = nullptr;
    ExprEval *exprEval = nullptr;
    QWidget *dialogParent = nullptr;
    VXeditMenu *exprEditMenu = nullptr;
    Q_UINT64RangeList idRange;
    Q_UINT32RangeList plateRange;
    Q_UINT32RangeList fieldRange;
    Q_UINT32RangeList visitRange;
    Q_UINT32RangeList levelRange;
    QString qcUsage, qcType, qcStatus, qcProblem, qcReport, qcQuery, qcNote, qcReply;
    QString criteria;
    ListDataMap *dataMap = nullptr;
    int exprPlate = 0;
    int fieldPlate = 0;
    QString edit_task;
    TaskData *td_ptr = nullptr;
    bool use_criteria_pids = false;
    const QString LEVEL_ALL = QStringLiteral("*");
};
