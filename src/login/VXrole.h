#pragma once

#include "login/PermTypes.h"
#include "model/RangeList.h"

#include <QString>
#include <QStringList>

// One role of a study as the server defines it: the features (tools), tab
// pages and reports it opens, the tasks it includes and its automatic-logout
// times. Permission rows and role assignments point to their role; the
// permission set that made a role deletes it.
class VXrole
{
public:
    VXrole(unsigned int studyNumber, const QString &name, unsigned int roleNumber);
    // A role read from a field list that isRecordValid accepted.
    explicit VXrole(const QStringList &values);
    // A copy of another role in a study, under a new name and number.
    VXrole(const VXrole *source, unsigned int studyNumber, const QString &name, unsigned int roleNumber);

    unsigned int roleID() const { return roleNumber; }
    unsigned int studyID() const { return studyNumber; }
    EDC_Status status() const { return roleStatus; }
    // With markInactive and status 1, the name followed by " (inactive)".
    QString roleName(bool markInactive) const;
    QString description() const { return roleDescription; }
    Q_UINT32RangeList *vxTools() { return &tools; }
    const Q_UINT32RangeList *vxTools() const { return &tools; }
    Q_UINT32RangeList *ostrellaTabs() { return &tabs; }
    const Q_UINT32RangeList *ostrellaTabs() const { return &tabs; }
    QStringList *vxReports() { return &reports; }
    const QStringList *vxReports() const { return &reports; }
    QStringList *studyReports() { return &ownReports; }
    const QStringList *studyReports() const { return &ownReports; }
    Q_UINT32RangeList *tasksIncl() { return &tasks; }
    const Q_UINT32RangeList *tasksIncl() const { return &tasks; }
    unsigned int autoLogoutDefault() const { return logoutDefault; }
    unsigned int autoLogoutMaximum() const { return logoutMaximum; }
    bool isNew() const { return newRole; }

    void setRoleID(unsigned int number) { roleNumber = number; }
    void setStudyID(unsigned int number) { studyNumber = number; }
    void setStatus(EDC_Status s) { roleStatus = s; }
    void setRoleName(const QString &name) { roleNameText = name; }
    void setDescription(const QString &text) { roleDescription = text; }
    // Range texts: "*" for every number, empty for none; a malformed text
    // keeps what was read before the fault.
    void setVXTools(const QString &ranges);
    void setOstrellaTabs(const QString &ranges);
    void setTasksIncl(const QString &ranges);
    // Comma lists: empty parts dropped, blanks kept.
    void setVXReports(const QString &names);
    void setStudyReports(const QString &names);
    // Minutes, cut to 1440.
    void setAutoLogoutDefault(unsigned int minutes);
    void setAutoLogoutMaximum(unsigned int minutes);

    // Field list: role number, study, status, name, description, tab pages,
    // standard reports, study reports, tasks, tools, auto-logout default and
    // maximum (the last two optional).
    bool setValues(const QStringList &values, bool takeNumber);
    QStringList currentValues() const;
    static bool isRecordValid(const QStringList &values, unsigned int &failedIndex);

    static constexpr unsigned int maxLogoutMinutes = 1440;

private:
    void readCommonFields(const QStringList &values);
    void readAutoLogout(const QStringList &values);

    bool newRole = true;
    unsigned int roleNumber = 0;
    EDC_Status roleStatus = EDC_STATUS_NEW;
    unsigned int studyNumber = 0;
    QString roleNameText;
    QString roleDescription;
    Q_UINT32RangeList tools;
    Q_UINT32RangeList tabs;
    QStringList reports;
    QStringList ownReports;
    Q_UINT32RangeList tasks;
    unsigned int logoutDefault = 0;
    unsigned int logoutMaximum = 0;
};
