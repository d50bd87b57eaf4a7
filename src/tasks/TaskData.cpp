/*
 * Keeps saved record tasks as lists of 33 text fields, converts them from and to "|"-separated
 * lines, and holds them by name in a hash that owns them. TaskList::load() hands each line to a
 * TaskData constructor, which splits it, and getRecordString() joins the fields again. Owner and
 * user rights of record and fax tasks are decided by one shared function, taskRightListHolds().
 */
#include "tasks/TaskData.h"
#include "fax/core/FaxTaskList.h"
#include "model/WireText.h"
#include "util/SavedListLines.h"

#include <QStringConverter>
#include <QTextStream>

#include <algorithm>

namespace {

const QLatin1String criteriaMark("VX_CRITERIA=");

// A line break that reached a field is written as the two characters "\n",
// so that a saved line never breaks in two.
QString escapeBreaks(QString text)
{
    // The pair goes first; otherwise "\r\n" would be written as two line breaks.
    text.replace(QLatin1String("\r\n"), QLatin1String("\\n"));
    text.replace(QLatin1Char('\n'), QLatin1String("\\n"));
    text.replace(QLatin1Char('\r'), QLatin1String("\\n"));
    return text;
}

} // namespace

// Blanks around an entry are ignored, and an empty list names nobody.
bool taskRightListHolds(const QString &list, const QString &login, const QStringList &roles)
{
    for (const QString &part : list.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QString entry = part.trimmed();
        if (entry == QLatin1String("*") || entry.compare(QLatin1String("ALL"), Qt::CaseInsensitive) == 0
            || (!login.isEmpty() && entry == login) || roles.contains(entry))
            return true;
    }
    return false;
}

QString leftCharacters(const QString &text, int count)
{
    if (count <= 0)
        return QString();
    int at = 0;
    // A surrogate pair moves the position by two but counts as one, so the result may have more
    // than count QChars.
    for (int n = 0; at < text.size() && n < count; ++n)
        at += (text.at(at).isHighSurrogate() && at + 1 < text.size() && text.at(at + 1).isLowSurrogate()) ? 2 : 1;
    return text.left(at);
}

TaskData::TaskData()
{
    for (int i = 0; i < FieldCount; ++i)
        fields.append(QString());
}

TaskData::TaskData(const QString &line)
{
    QString rest = line;
    // The criteria are cut off before the split, so a "|" inside them is not taken for a field
    // separator. The mark stays in the text, which lets getRecordString() append it as it is.
    const qsizetype at = rest.indexOf(criteriaMark);
    if (at > 0) {
        criteria = rest.mid(at);
        rest.truncate(at);
    }
    const QStringList parts = rest.split(QLatin1Char('|'));
    for (int i = 0; i < FieldCount; ++i)
        fields.append(parts.value(i));
    // The last field may contain "|" itself: an expression "a|b" is split into two parts and put
    // together again here.
    for (qsizetype i = FieldCount; i < parts.size(); ++i)
        fields[FieldCount - 1] += QLatin1Char('|') + parts.at(i);
}

QString TaskData::getRecordString() const
{
    QStringList out;
    for (int i = 0; i < FieldCount; ++i) {
        // A "|" left in an earlier field would shift all fields after it when the line is read
        // again.
        QString f = escapeBreaks(fields.value(i));
        if (i < FieldCount - 1)
            f.replace(QLatin1Char('|'), QLatin1Char('?'));
        out.append(f);
    }
    return out.join(QLatin1Char('|')) + escapeBreaks(criteria);
}

QString TaskData::instructions() const
{
    return WireText::unescape(fields.at(2));
}

// Without users no "=" is written, so "24/01/05" stays as it is, and with "user1" it becomes
// "24/01/05=user1". Reading splits at the first "=".
QString TaskData::joinStamp(const QString &dates, const QString &users)
{
    return users.isEmpty() ? dates : dates + QLatin1Char('=') + users;
}

QString TaskData::datesPart(const QString &field)
{
    const qsizetype at = field.indexOf(QLatin1Char('='));
    return at < 0 ? field : field.left(at);
}

QString TaskData::usersPart(const QString &field)
{
    const qsizetype at = field.indexOf(QLatin1Char('='));
    return at < 0 ? QString() : field.mid(at + 1);
}

// Logins and roles are tested apart, so a login that equals a role name gains nothing from the
// role list.
bool TaskData::mayDo(int userField, int roleField, const QString &user, const QStringList &roles) const
{
    return taskRightListHolds(fields.at(userField), user, QStringList())
        || taskRightListHolds(fields.at(roleField), QString(), roles);
}

bool TaskData::ownTask(const QString &user, const QStringList &roles) const
{
    return mayDo(6, 5, user, roles);
}

bool TaskData::useTask(const QString &user, const QStringList &roles) const
{
    return mayDo(4, 3, user, roles);
}

TaskList::~TaskList()
{
    clear();
}

// The name is read once, as the key; a later change of field 0 leaves the key as it was.
bool TaskList::addTaskData(TaskData *task)
{
    if (!task || tasks.contains(task->fields.at(0)))
        return false;
    tasks.insert(task->fields.at(0), task);
    return true;
}

bool TaskList::deleteTaskData(const QString &name)
{
    TaskData *task = tasks.take(name);
    if (!task)
        return false;
    delete task;
    return true;
}

void TaskList::clear()
{
    qDeleteAll(tasks);
    tasks.clear();
}

// Pointers obtained from the list earlier are invalid after this. An empty stream leaves an empty
// list and still gives true.
bool TaskList::load(QTextStream &stream)
{
    clear();
    for (const QString &text : readSavedListLines(stream)) {
        auto *task = new TaskData(text);
        // A refused task still belongs to this loop and would leak otherwise.
        if (!addTaskData(task))
            delete task;
    }
    return true;
}

QStringList TaskList::names() const
{
    QStringList out = tasks.keys();
    // The hash gives its keys in no fixed order.
    std::sort(out.begin(), out.end());
    return out;
}

// A saved fax task is read below the task set, which holds the saved fax
// tasks; its owner and user rights are read by the task lines' own rule,
// so these two of its members are written here.
bool FaxTaskData::ownTask(const QString &login, const QStringList &roles) const
{
    return taskRightListHolds(fields.at(OwnerLogins), login, QStringList())
        || taskRightListHolds(fields.at(OwnerRoles), QString(), roles);
}

bool FaxTaskData::useTask(const QString &login, const QStringList &roles) const
{
    return taskRightListHolds(fields.at(UserLogins), login, QStringList())
        || taskRightListHolds(fields.at(UserRoles), QString(), roles);
}
