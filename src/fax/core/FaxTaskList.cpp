/*
 * Converts fax tasks between saved lines and field lists, and keeps them by name in a hash of
 * owned pointers. load() replaces the whole content and lets addTaskData() decide which tasks are
 * taken over.
 */
#include "fax/core/FaxTaskList.h"
#include "util/SavedListLines.h"

#include <QStringConverter>
#include <QTextStream>

#include <algorithm>

FaxTaskData::FaxTaskData()
{
    for (int i = 0; i < FieldCount; ++i)
        fields.append(QString());
}

FaxTaskData::FaxTaskData(const QString &line)
    : fields(line.split(QLatin1Char('|')).mid(0, FieldCount))
{
    // Padding keeps at(Name) valid even for an empty line.
    while (fields.size() < FieldCount)
        fields.append(QString());
}

QString FaxTaskData::getRecordString() const
{
    // A "|" or line break that reached a field never splits the line.
    QStringList out;
    out.reserve(fields.size());
    for (QString f : fields) {
        f.replace(QLatin1Char('|'), QLatin1Char('?'));
        // The pair goes first; otherwise one "\r\n" would become two "\n" marks.
        f.replace(QLatin1String("\r\n"), QLatin1String("\\n"));
        f.replace(QLatin1Char('\n'), QLatin1String("\\n"));
        f.replace(QLatin1Char('\r'), QLatin1String("\\n"));
        out.append(f);
    }
    return out.join(QLatin1Char('|'));
}

int FaxTaskData::number(int at) const
{
    bool ok = false;
    const int n = fields.value(at).trimmed().toInt(&ok);
    return ok ? n : 0;
}

QString FaxTaskData::getSettings() const
{
    // Repeat 3, quantity 20, empty newest, unit 1 and plates "1-5" give "a|1|20|0|1|1-5". Plates
    // goes in last, so no later arg() can alter its text.
    return QStringLiteral("a|%1|%2|%3|%4|%5")
        .arg(number(Repeat) > 0 ? 1 : 0)
        .arg(number(Quantity))
        .arg(number(NewestFirst) > 0 ? 1 : 0)
        .arg(number(SelectUnit))
        .arg(fields.value(Plates));
}

bool FaxTaskList::load(QTextStream &stream)
{
    clear();
    for (const QString &text : readSavedListLines(stream)) {
        auto *task = new FaxTaskData(text);
        // A refused task still belongs to this loop.
        if (!addTaskData(task))
            delete task;
    }
    return true;
}

bool FaxTaskList::addTaskData(FaxTaskData *task)
{
    if (!task || tasks.contains(task->fields.at(FaxTaskData::Name)))
        return false;
    tasks.insert(task->fields.at(FaxTaskData::Name), task);
    return true;
}

bool FaxTaskList::deleteTaskData(const QString &name)
{
    FaxTaskData *task = tasks.take(name);
    if (!task)
        return false;
    delete task;
    return true;
}

void FaxTaskList::clear()
{
    qDeleteAll(tasks);
    tasks.clear();
}

QStringList FaxTaskList::names() const
{
    // The hash has no stable order, hence the sort.
    QStringList out = tasks.keys();
    std::sort(out.begin(), out.end());
    return out;
}
