#pragma once

#include <QString>
#include <QStringList>

class FaxTaskList;
class Study;
class TaskData;
class TaskList;

// The task a picked row of a task list names. A row is the task's name, or
// the name, " - " and the description; the whole name counts, so "AE-2" is
// found whatever its description. Null when no task of the row is held.
TaskData *taskOfRow(const TaskList *list, const QString &row);
// The name of that task; without a task of the row, the text before the
// first "-" with blanks simplified (as the row gives it).
QString taskNameOfRow(const TaskList *list, const QString &row);
QString faxTaskNameOfRow(const FaxTaskList *list, const QString &row);
// The row of a task in a task list.
QString taskRowText(const QString &name, const QString &description);

// How a saved record task is applied: its kind, the readable specification
// for the task set and, for a selection, the 24 texts of the selection by
// data fields (sites, patients, visits, plates, levels, statuses, fields,
// creation, modification, pattern, resolution, creators, modifiers,
// resolvers, usage, types, problems, last reports, query, note, reply, kind,
// task name, expression).
struct TaskRequest
{
    QString kind; // "qcs", "reasons", "program" or "data"
    QString spec;
    QString program;
    QStringList texts;
};

// Builds the request of a task. With patient criteria, criteriaSpec is their
// readable text (shown in place of the patients) and criteriaPids the
// patients they gave (sent in place of the task's own patients).
TaskRequest taskRequestOf(const Study *study, const TaskData &task, bool useCriteria = false,
    const QString &criteriaSpec = QString(), const QString &criteriaPids = QString());

// Whether the user may see a task in a task list of the mode (0 select,
// 1 define, 2 lookup): administrators see every task, owners theirs in
// every mode, users the tasks they may use in select and lookup mode.
bool taskListed(int mode, bool admin, bool owns, bool uses);
