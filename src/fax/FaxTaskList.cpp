/*
 * Parses saved fax tasks from "|" lines and keeps them in a hash by name. Each load first deletes
 * the old tasks, so pointers got earlier from getTaskData must not be kept across it.
 */
#include "fax/FaxTaskList.h"

#include "tasks/TaskData.h"

#include <QStringConverter>
#include <QTextStream>

#include <algorithm>

FaxTaskData::FaxTaskData(const QString &line)
    : fields(line.split(QLatin1Char('|')))
{
    // The rights checks read fields 3 to 6 unchecked, so a short line is padded: "a|b" gains five
    // empty fields.
    while (fields.size() < 7)
        fields.append(QString());
}

bool FaxTaskData::ownTask(const QString &user, const QStringList &roles) const
{
    return taskRightListHolds(fields.at(6), user, QStringList()) || taskRightListHolds(fields.at(5), QString(), roles);
}

bool FaxTaskData::useTask(const QString &user, const QStringList &roles) const
{
    return taskRightListHolds(fields.at(4), user, QStringList()) || taskRightListHolds(fields.at(3), QString(), roles);
}

bool FaxTaskList::load(QTextStream &stream)
{
    clear();
    stream.setEncoding(QStringConverter::Utf8);
    QString line;
    while (stream.readLineInto(&line)) {
        const QString text = line.trimmed();
        if (text.isEmpty() || text.startsWith(QLatin1Char('#')))
            continue;
        auto *task = new FaxTaskData(text);
        const QString name = task->fields.at(0);
        // A nameless line is dropped, and for a repeated name the first line wins.
        if (name.isEmpty() || tasks.contains(name)) {
            delete task;
            continue;
        }
        tasks.insert(name, task);
    }
    return true;
}

void FaxTaskList::clear()
{
    qDeleteAll(tasks);
    tasks.clear();
}

QStringList FaxTaskList::names() const
{
    QStringList out = tasks.keys();
    std::sort(out.begin(), out.end());
    return out;
}
