#pragma once

#include "model/RangeList.h"

#include <QString>

#include <functional>

class Study;
class TaskData;

// What the task definition dialog shows of a task, read from its controls:
// the texts as typed (not yet simplified), the chosen mode, level, search
// type and statuses, and the patient criteria and query details it holds.
struct TaskControls
{
    QString name, description, instructions;
    QString userRoles, userLogins, ownerRoles, ownerLogins;
    int modeIndex = 0;
    QString levelText;
    bool doEc = true;
    // "data", "qcs", "reasons" or "program".
    QString useType = QStringLiteral("data");
    bool lostChk = false, finalChk = false, incompChk = false, pendingChk = false;
    QString sites, patients, visits, plates, fields, levels;
    QString creations, modifications, resolutions, creators, modifiers, resolvers;
    QString pattern, expression, program;
    // The expression applies only while its control is enabled for a single
    // plate (exprPlate above 0).
    bool expressionEnabled = false;
    int exprPlate = 0;
    bool useCriteriaPids = false;
    QString criteria;
    QString qcUsage, qcType, qcStatus, qcProblem, qcReport, qcQuery, qcNote, qcReply;
};

// The outputs of a check, in the order of the dialog's check.
struct TaskSpecCheck
{
    QString use, sites, patients, plates, visits, fields, levels, statuses;
    QString creations, modifications, resolutions, pattern;
    QString creationDates, modificationDates, resolutionDates, expression;
    // The error lines ("<br>- ..."), empty when the criteria are valid, and
    // the control the first named error belongs to.
    QString errors;
    QString focus;
    Q_UINT64RangeList idRange;
    Q_UINT32RangeList plateRange, fieldRange, visitRange, levelRange;
};

namespace TaskSpec {

// The criteria as the task stores them ("*" for all where a reader says so).
QString siteList(const TaskControls &c);
QString patientList(const TaskControls &c);
QString visitList(const TaskControls &c);
QString plateList(const TaskControls &c);
QString fieldList(const TaskControls &c);
QString levelList(const TaskControls &c);
QString statusList(const TaskControls &c);
QString createList(const TaskControls &c);
QString modifyList(const TaskControls &c);
QString resolveList(const TaskControls &c);
QString pattern(const TaskControls &c);
QString expression(const TaskControls &c);
QString program(const TaskControls &c);
// The instructions as stored: plain text, at most 8000 characters (never
// cutting a character), each line break written as "\n".
QString storedInstructions(const QString &plain);
// The number before " - " of a level box entry.
int levelNumber(const QString &levelText);

// The largest field number of the named plates' records plus one (10 at
// least, and without a study).
int maxFieldNum(const Study *study, const Q_UINT32RangeList &plateRange);

// The single plate a page criterion names, when it is a whole number of a
// plate of the study; 0 otherwise.
int singlePlate(const Study *study, const QString &pages);

// Checks the criteria, collecting every error. criteriaSpec is the readable
// text of the patient criteria (used while the patients come from them).
// checkExpression checks an expression against a plate's records; false
// with the evaluator's error text.
using ExpressionCheck = std::function<bool(int plate, const QString &expression, QString &error)>;
bool verify(const Study *study, const TaskControls &c, const QString &criteriaSpec,
    const ExpressionCheck &checkExpression, TaskSpecCheck &out);

// Writes fields 0 to 6 and 9 to 32 and the criteria part.
void writeTask(TaskData &task, const TaskControls &c);

// Whether the controls differ from the saved task (null: a new task). A
// task never counts as changed without the task list's lock, without a
// name, under the name "New Task" or as a program task without program.
bool isChanged(const TaskData *task, const TaskControls &c, bool tasksLocked, const QString &newTaskName);

} // namespace TaskSpec
