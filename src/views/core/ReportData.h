#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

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
    QString getRecordString() const;
    int getNumOfReports() const { return int(fields.size()) - FixedFields; }
    void setNumOfReports(int n);
    void setReport(int i, const QString &type, const QString &name, const QString &parameters);
    void getReport(int i, QString &type, QString &name, QString &parameters) const;
    // Who may change the list (fields 5 and 4) and who may run it (3 and 2).
    bool ownReport(const QString &login, const QStringList &roles) const;
    bool useReport(const QString &login, const QStringList &roles) const;

    QStringList fields;
};

// The role test of saved views and report lists: true when an entry of the
// comma-separated logins is "*", "all" in any letter case or the login, or an
// entry of the role names is "*", "all" or one of the roles. Empty fields
// grant nobody; administrators are let through by the callers.
bool grantsByLoginOrRole(
    const QString &logins, const QString &roleNames, const QString &login, const QStringList &roles);

// The saved name a chooser row stands for. Rows show a name, " - " and more
// text; a name may itself hold "-" (one from the server or an import file),
// so the whole row and each part before a " - " are tried, longest first,
// and the first that known() accepts wins. Without a match, the part before
// the first " - ", trimmed.
QString savedNameOfRow(const QString &row, const std::function<bool(const QString &)> &known);

// The study's report lists by name; the first line of a name wins. The
// collection owns its lists.
class ReportDataList
{
public:
    ReportDataList() = default;
    ~ReportDataList() { clear(); }
    ReportDataList(const ReportDataList &) = delete;
    ReportDataList &operator=(const ReportDataList &) = delete;

    ReportData *getReportData(const QString &name) const { return reports.value(name); }
    // Takes the list unless it is null or one of its name is there already.
    bool addReportData(ReportData *list);
    bool deleteReportData(const QString &name);
    void clear();
    bool load(QTextStream &stream);

    int count() const { return int(reports.size()); }
    // The names, and the lists, in name order, so a body written twice
    // reads the same.
    QStringList names() const;
    QList<ReportData *> getRecords() const;

    QHash<QString, ReportData *> reports;
};
