#include "views/core/ReportData.h"

#include <QStringConverter>
#include <QTextStream>

ReportData::ReportData()
{
    while (fields.size() <= FixedFields)
        fields.append(QString());
}

ReportData::ReportData(const QString &line)
    : fields(line.split(QLatin1Char('|')))
{
    while (fields.size() <= FixedFields)
        fields.append(QString());
}

void ReportData::setNumOfReports(int n)
{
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

bool ReportData::grants(int loginField, int roleField, const QString &login, const QStringList &roles) const
{
    auto everybody = [](const QString &entry) {
        return entry == QLatin1String("*") || entry.compare(QLatin1String("ALL"), Qt::CaseInsensitive) == 0;
    };
    for (const QString &raw : fields.value(loginField).split(QLatin1Char(','))) {
        const QString entry = raw.trimmed();
        if (!entry.isEmpty() && (everybody(entry) || entry == login))
            return true;
    }
    for (const QString &raw : fields.value(roleField).split(QLatin1Char(','))) {
        const QString entry = raw.trimmed();
        if (!entry.isEmpty() && (everybody(entry) || roles.contains(entry)))
            return true;
    }
    return false;
}

bool ReportData::ownReport(const QString &login, const QStringList &roles) const
{
    return grants(5, 4, login, roles);
}

bool ReportData::useReport(const QString &login, const QStringList &roles) const
{
    return grants(3, 2, login, roles);
}

void ReportDataList::clear()
{
    qDeleteAll(records);
    records.clear();
    byName.clear();
}

bool ReportDataList::addReportData(ReportData *list)
{
    const QString name = list->getName();
    if (name.isEmpty() || byName.contains(name))
        return false;
    records.append(list);
    byName.insert(name, list);
    return true;
}

QStringList ReportDataList::names() const
{
    QStringList out;
    for (const ReportData *r : records)
        out.append(r->getName());
    return out;
}

bool ReportDataList::load(QTextStream &stream)
{
    clear();
    stream.setEncoding(QStringConverter::Utf8);
    QString line;
    while (stream.readLineInto(&line)) {
        const QString text = line.trimmed();
        if (text.isEmpty() || text.startsWith(QLatin1Char('#')) || text.startsWith(QLatin1Char('|')))
            continue;
        auto *list = new ReportData(text);
        if (!addReportData(list))
            delete list;
    }
    return true;
}
