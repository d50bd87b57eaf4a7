/*
 * Turns report list records into editable fields and back, decides who may use or own a list, and
 * keeps the lists by name. A line is split and unescaped when read, and escaped and joined when
 * written, so the text of a field survives the trip. The reports sit behind the fixed fields, one
 * packed string each, which setReport() and getReport() build and take apart. ReportDataList owns
 * the records it accepts and hands them out sorted.
 */
#include "views/core/ReportData.h"

#include "model/WireText.h"
#include "util/SavedListLines.h"

#include <QStringConverter>
#include <QTextStream>

ReportData::ReportData()
{
    // "Up to and including" FixedFields makes 9 fields, so even an empty record has one report
    // slot.
    while (fields.size() <= FixedFields)
        fields.append(QString());
}

ReportData::ReportData(const QString &line)
{
    // Splitting comes before unescaping; the other way round, a "|" inside a field would be taken
    // for a separator.
    for (const QString &part : line.split(QLatin1Char('|')))
        fields.append(WireText::unescape(part));
    while (fields.size() <= FixedFields)
        fields.append(QString());
}

QString ReportData::getRecordString() const
{
    // A "|" or line break that reached a field never splits the line.
    QStringList out;
    out.reserve(fields.size());
    for (const QString &f : fields)
        out.append(WireText::escape(f));
    return out.join(QLatin1Char('|'));
}

void ReportData::setNumOfReports(int n)
{
    // Zero or less is ignored, which keeps the one report slot every record has.
    if (n <= 0)
        return;
    while (getNumOfReports() > n)
        fields.removeLast();
    while (getNumOfReports() < n)
        fields.append(QString());
}

void ReportData::setReport(int i, const QString &type, const QString &name, const QString &parameters)
{
    if (i < 0 || i >= getNumOfReports())
        return;
    QString &f = fields[FixedFields + i];
    if (type.isEmpty() || name.isEmpty()) {
        f.clear();
        return;
    }
    // getReport() splits at the first two blanks, so only the parameters may contain blanks: "A b
    // c d" reads back as type "A", name "b" and parameters "c d".
    f = type + QLatin1Char(' ') + name;
    if (!parameters.isEmpty())
        f += QLatin1Char(' ') + parameters;
}

void ReportData::getReport(int i, QString &type, QString &name, QString &parameters) const
{
    type.clear();
    name.clear();
    parameters.clear();
    if (i < 0 || i >= getNumOfReports())
        return;
    const QString &f = fields.at(FixedFields + i);
    if (f.isEmpty())
        return;
    const qsizetype first = f.indexOf(QLatin1Char(' '));
    if (first < 0) {
        type = f;
        return;
    }
    type = f.left(first);
    const qsizetype second = f.indexOf(QLatin1Char(' '), first + 1);
    if (second < 0) {
        name = f.mid(first + 1);
        return;
    }
    name = f.mid(first + 1, second - first - 1);
    parameters = f.mid(second + 1);
}

bool grantsByLoginOrRole(
    const QString &logins, const QString &roleNames, const QString &login, const QStringList &roles)
{
    auto everybody
        = [](const QString &entry) { return entry == QLatin1String("*") || entry.toUpper() == QLatin1String("ALL"); };
    for (const QString &raw : logins.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QString entry = raw.trimmed();
        // Logins and roles must match in letter case; only the word "all" is compared without it.
        if (everybody(entry) || entry == login)
            return true;
    }
    for (const QString &raw : roleNames.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QString entry = raw.trimmed();
        if (everybody(entry) || roles.contains(entry))
            return true;
    }
    return false;
}

QString savedNameOfRow(const QString &row, const std::function<bool(const QString &)> &known)
{
    const QString whole = row.trimmed();
    if (known && known(whole))
        return whole;
    // For "A - B - text" the whole row is tried first, then "A - B", then "A".
    qsizetype at = row.lastIndexOf(QLatin1String(" - "));
    while (at >= 0) {
        const QString part = row.left(at).trimmed();
        if (known && known(part))
            return part;
        // The test for at > 0 matters because a start of -1 means the last character to Qt, and
        // the search would begin again from the end and never stop.
        at = at > 0 ? row.lastIndexOf(QLatin1String(" - "), at - 1) : -1;
    }
    const qsizetype first = row.indexOf(QLatin1String(" - "));
    return (first >= 0 ? row.left(first) : row).trimmed();
}

bool ReportData::ownReport(const QString &login, const QStringList &roles) const
{
    return grantsByLoginOrRole(fields.value(5), fields.value(4), login, roles);
}

bool ReportData::useReport(const QString &login, const QStringList &roles) const
{
    return grantsByLoginOrRole(fields.value(3), fields.value(2), login, roles);
}

void ReportDataList::clear()
{
    qDeleteAll(reports);
    reports.clear();
}

bool ReportDataList::addReportData(ReportData *list)
{
    if (!list || reports.contains(list->getName()))
        return false;
    // The key is the name at this moment; changing field 0 later does not move the entry. When
    // false is returned the caller still owns the list, as load() shows by deleting it.
    reports.insert(list->getName(), list);
    return true;
}

bool ReportDataList::deleteReportData(const QString &name)
{
    ReportData *list = reports.take(name);
    if (!list)
        return false;
    delete list;
    return true;
}

QStringList ReportDataList::names() const
{
    // QHash has no fixed order, so the keys are sorted here.
    QStringList out = reports.keys();
    out.sort();
    return out;
}

QList<ReportData *> ReportDataList::getRecords() const
{
    QList<ReportData *> out;
    for (const QString &name : names())
        out.append(reports.value(name));
    return out;
}

bool ReportDataList::load(QTextStream &stream)
{
    clear();
    for (const QString &text : readSavedListLines(stream)) {
        auto *list = new ReportData(text);
        if (!addReportData(list))
            delete list;
    }
    return true;
}
