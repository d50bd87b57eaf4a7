#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

class QTextStream;

// One report list as its record line: name, description, the roles and
// logins that may use it and own it, the created and modified stamps, then
// one field per report ("type name parameters"). Every record has at least
// one report field, so at least 9 fields.
class ReportData
{
public:
    static constexpr int FixedFields = 8;

    ReportData();
    explicit ReportData(const QString &line);

    QString getName() const { return fields.value(0); }
    QString getRecordString() const { return fields.join(QLatin1Char('|')); }
    int getNumOfReports() const { return int(fields.size()) - FixedFields; }
    void setNumOfReports(int n);
    void setReport(int i, const QString &type, const QString &name, const QString &parameters);
    void getReport(int i, QString &type, QString &name, QString &parameters) const;
    // Who may change the list (fields 5 and 4) and who may run it (3 and 2).
    bool ownReport(const QString &login, const QStringList &roles) const;
    bool useReport(const QString &login, const QStringList &roles) const;

    QStringList fields;

private:
    bool grants(int loginField, int roleField, const QString &login, const QStringList &roles) const;
};

// The study's report lists by name; the first record of a name wins. The
// collection owns its lists and keeps them in the order they came.
class ReportDataList
{
public:
    ReportDataList() = default;
    ~ReportDataList() { clear(); }
    ReportDataList(const ReportDataList &) = delete;
    ReportDataList &operator=(const ReportDataList &) = delete;

    bool load(QTextStream &stream);
    void clear();
    ReportData *getReportData(const QString &name) const { return byName.value(name); }
    // Takes the list unless one of its name is there already.
    bool addReportData(ReportData *list);
    int count() const { return int(records.size()); }
    QStringList names() const;
    const QList<ReportData *> &getRecords() const { return records; }

private:
    QList<ReportData *> records;
    QHash<QString, ReportData *> byName;
};
