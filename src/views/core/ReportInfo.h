#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

class EdcUserPerm;
class QTextStream;
class Study;

// The description of one report from the server's catalogue text: its title,
// the option patterns it accepts and its free-text explanation.
class ReportInfo
{
public:
    explicit ReportInfo(const QString &name)
        : name(name)
    { }

    void setTitle(const QString &text) { title = text; }
    void addOption(const QString &text) { options.append(text); }
    // Blank lines before the first line of text leave no trace.
    void addExplain(const QString &line);

    QString name;
    QString title;
    QStringList options;
    QString explanation;
};

// The catalogue of the open study's described reports, by name. Only the
// reports the signed-in user may run are taken in.
class ReportInfoList
{
public:
    ReportInfoList() = default;
    ~ReportInfoList() { clear(); }
    ReportInfoList(const ReportInfoList &) = delete;
    ReportInfoList &operator=(const ReportInfoList &) = delete;

    void setStudy(Study *s);
    // The permissions that decide which reports are taken (the study's own
    // once setStudy has run).
    void setUserPerm(const EdcUserPerm *p) { perm = p; }
    ReportInfo *getReportInfo(const QString &name) const { return reports.value(name); }
    void clear();
    // Adds the reports of one catalogue text; names receives the study
    // reports this call described first, in reading order.
    void load(QTextStream &stream, bool studyReports, QStringList &names);

    QHash<QString, ReportInfo *> reports;
    Study *study = nullptr;

private:
    const EdcUserPerm *perm = nullptr;
};
