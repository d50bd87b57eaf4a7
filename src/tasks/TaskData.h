#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

class QTextStream;

// The first count characters of a text; a character outside the basic plane
// (a surrogate pair) is never cut in two.
QString leftCharacters(const QString &text, int count);

// Whether a comma list of a task's users or roles names the user: an entry
// "*" or "ALL" (any case) names everybody, else an entry must equal the
// login (case-sensitive, never an empty one) or one of the role names.
bool taskRightListHolds(const QString &list, const QString &login, const QStringList &roles);

// One saved task: a named, reusable record selection as the 33 fields of its
// task line, and the patient criteria part that may follow field 32.
class TaskData
{
public:
    static constexpr int FieldCount = 33;

    TaskData();
    // Reads a task line: missing fields stay empty, surplus parts stay in
    // field 32, a "VX_CRITERIA=" after the start begins the criteria part.
    explicit TaskData(const QString &line);

    // The task line: the fields joined by "|", then the criteria part. A "|"
    // or line break that reached a field becomes "?" or the two characters
    // "\n"; field 32 and the criteria keep their "|".
    QString getRecordString() const;

    void setMode(int mode) { fields[9] = QString::number(mode); }
    void setSignOff(int level) { fields[10] = QString::number(level); }
    void setCreations(const QString &dates, const QString &users) { fields[20] = joinStamp(dates, users); }
    void setModifications(const QString &dates, const QString &users) { fields[21] = joinStamp(dates, users); }
    void setResolutions(const QString &dates, const QString &users) { fields[24] = joinStamp(dates, users); }
    QString getCreations() const { return datesPart(fields.at(20)); }
    QString getModifications() const { return datesPart(fields.at(21)); }
    QString getResolutions() const { return datesPart(fields.at(24)); }
    QString getQcCrtBy() const { return usersPart(fields.at(20)); }
    QString getQcMdfBy() const { return usersPart(fields.at(21)); }
    QString getQcResBy() const { return usersPart(fields.at(24)); }

    // Whether the user (login, role names in the study) may change or
    // delete the task, and whether the user may apply it.
    bool ownTask(const QString &user, const QStringList &roles) const;
    bool useTask(const QString &user, const QStringList &roles) const;

    // The instructions with each written "\n" turned back into a line break.
    QString instructions() const;

    QStringList fields;
    QString criteria;

private:
    static QString joinStamp(const QString &dates, const QString &users);
    static QString datesPart(const QString &field);
    static QString usersPart(const QString &field);
    bool mayDo(int userField, int roleField, const QString &user, const QStringList &roles) const;
};

// The saved record tasks of the open study by name (exact, case-sensitive).
// The list owns its tasks.
class TaskList
{
public:
    TaskList() = default;
    ~TaskList();
    TaskList(const TaskList &) = delete;
    TaskList &operator=(const TaskList &) = delete;

    TaskData *getTaskData(const QString &name) const { return tasks.value(name); }
    // Takes the task when no task of its name is held; otherwise the caller
    // keeps (and deletes) it.
    bool addTaskData(TaskData *task);
    bool deleteTaskData(const QString &name);
    void clear();
    // Replaces the content by the stream's task lines; the first line of a
    // name wins.
    bool load(QTextStream &stream);

    int count() const { return int(tasks.size()); }
    // The names, sorted.
    QStringList names() const;
    const QHash<QString, TaskData *> &getTasks() const { return tasks; }

private:
    QHash<QString, TaskData *> tasks;
};
