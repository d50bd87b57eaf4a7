#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

class QTextStream;

// A saved fax task: a named work queue over the new pages, kept as 17 "|"
// fields: 0 name, 1 description, 2 instructions (line breaks as "\n"),
// 3 user roles, 4 user logins, 5 owner roles, 6 owner logins, 7 created,
// 8 modified, 9 sign-off level, 10 edit checks, 11 repeat, 12 quantity,
// 13 newest first, 14 select unit (0 faxes, 1 pages, 2 plates/visits),
// 15 plates, 16 visits.
class FaxTaskData
{
public:
    enum { FieldCount = 17 };
    enum Field {
        Name = 0,
        Description = 1,
        Instructions = 2,
        UserRoles = 3,
        UserLogins = 4,
        OwnerRoles = 5,
        OwnerLogins = 6,
        Created = 7,
        Modified = 8,
        SignOff = 9,
        EditChecks = 10,
        Repeat = 11,
        Quantity = 12,
        NewestFirst = 13,
        SelectUnit = 14,
        Plates = 15,
        Visits = 16
    };

    FaxTaskData();
    // Reads a fax task line; never fails: missing fields are empty, fields
    // past the 17th are dropped.
    explicit FaxTaskData(const QString &line);

    // The 17 fields joined by "|" (no "|" at the end, no line end).
    QString getRecordString() const;
    // The automatic new-page selection "a|repeat|quantity|newest|unit|plates".
    QString getSettings() const;
    bool ownTask(const QString &login, const QStringList &roles) const;
    bool useTask(const QString &login, const QStringList &roles) const;
    void setSignOff(int level) { fields[SignOff] = QString::number(level); }
    void setSelectBy(int unit) { fields[SelectUnit] = QString::number(unit); }
    void setQuantity(int count) { fields[Quantity] = QString::number(count); }

    QString field(int at) const { return fields.value(at); }
    // A field read as a decimal number; empty or other text reads as 0.
    int number(int at) const;

    QStringList fields;
};

// The study's saved fax tasks by name; the list owns them.
class FaxTaskList
{
public:
    FaxTaskList() = default;
    ~FaxTaskList() { clear(); }
    FaxTaskList(const FaxTaskList &) = delete;
    FaxTaskList &operator=(const FaxTaskList &) = delete;

    // Empties the list and reads one fax task per line; blank lines, "#"
    // lines, nameless lines and repeated names are passed over.
    bool load(QTextStream &stream);
    FaxTaskData *getTaskData(const QString &name) const { return tasks.value(name); }
    // Stores the task under its name and takes it over; false (the caller
    // keeps it) for null or a name already stored.
    bool addTaskData(FaxTaskData *task);
    bool deleteTaskData(const QString &name);
    void clear();
    int count() const { return int(tasks.size()); }
    bool isEmpty() const { return tasks.isEmpty(); }
    // The names, sorted.
    QStringList names() const;

private:
    QHash<QString, FaxTaskData *> tasks;
};
