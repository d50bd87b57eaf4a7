#pragma once

#include "login/PermTypes.h"
#include "model/RangeList.h"

#include <QString>
#include <QStringList>

class VXuser;
class VXrole;
class VXrolePerm;
class EdcUserPerm;

// One assignment of a role to a user for a set of sites and patients, with
// the permission row that came with it. It never deletes its user, role or
// row.
class VXuserRole
{
public:
    VXuserRole(VXuser *user, VXrole *role, unsigned int number);
    // An assignment read from a six-field list that isRecordValid accepted.
    VXuserRole(VXuser *user, VXrole *role, const QStringList &values);
    // A copy of another assignment for another user: the source's role,
    // sites, patients and status; no permission row.
    VXuserRole(const VXuserRole *source, VXuser *user, unsigned int number);

    unsigned int id() const { return number; }
    EDC_Status status() const { return assignStatus; }
    VXuser *user() const { return assignedUser; }
    VXrole *role() const { return assignedRole; }
    Q_UINT32RangeList sites() const { return siteList; }
    Q_UINT64RangeList patients() const { return patientList; }

    void setID(unsigned int n) { number = n; }
    void setStatus(EDC_Status s) { assignStatus = s; }
    void setUser(VXuser *u) { assignedUser = u; }
    void setRole(VXrole *r) { assignedRole = r; }
    // Range texts: "*" for every number, empty for none; a malformed text
    // keeps what was read before the fault.
    void setSites(const QString &ranges);
    void setPatients(const QString &ranges);

    // Field list: login name, role number, assignment number, status, sites,
    // patients.
    QStringList currentValues() const;
    static bool isRecordValid(const QStringList &values, unsigned int &failedIndex);

    // The permission row of the same permission record.
    VXrolePerm *rolePerm = nullptr;

private:
    // The permission set tests coverage on the lists themselves, without
    // the copies the accessors give.
    friend class EdcUserPerm;

    unsigned int number = 0;
    VXuser *assignedUser = nullptr;
    EDC_Status assignStatus = EDC_STATUS_NEW;
    VXrole *assignedRole = nullptr;
    Q_UINT32RangeList siteList;
    Q_UINT64RangeList patientList;
};
