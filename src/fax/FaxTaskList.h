#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

class QTextStream;

// A saved fax task as its "|" fields: 0 name, 1 description, 2 instructions,
// 3 to 6 the roles and users that may use it and that own it.
class FaxTaskData
{
public:
    explicit FaxTaskData(const QString &line);

    QString getRecordString() const { return fields.join(QLatin1Char('|')); }
    bool ownTask(const QString &user, const QStringList &roles) const;
    bool useTask(const QString &user, const QStringList &roles) const;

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

    // Empties the list and reads one fax task per line.
    bool load(QTextStream &stream);
    FaxTaskData *getTaskData(const QString &name) const { return tasks.value(name); }
    void clear();
    int count() const { return int(tasks.size()); }
    // The names, sorted.
    QStringList names() const;

private:
    QHash<QString, FaxTaskData *> tasks;
};
