/*
 * Converts a role assignment to and from its six-field text form and copies assignments between
 * users. A received list has to pass isRecordValid first, because the list constructor has no way
 * to report a bad field. Sites and patients travel as range texts, which setSites and setPatients
 * parse for the constructors too.
 */
#include "login/VXuserRole.h"

#include "login/FieldListText.h"
#include "login/VXrole.h"
#include "login/VXuser.h"

using namespace FieldListText;

VXuserRole::VXuserRole(VXuser *u, VXrole *r, unsigned int n)
    : number(n)
    , assignedUser(u)
    , assignedRole(r)
{ }

// Fields 0 and 1, login name and role number, are not read here: the caller has already resolved
// them to u and r.
VXuserRole::VXuserRole(VXuser *u, VXrole *r, const QStringList &values)
    : assignedUser(u)
    , assignedRole(r)
{
    number = toUnsigned(values.value(2));
    assignStatus = EDC_Status(toUnsigned(values.value(3)));
    setSites(values.value(4));
    setPatients(values.value(5));
}

VXuserRole::VXuserRole(const VXuserRole *source, VXuser *u, unsigned int n)
    : number(n)
    , assignedUser(u)
{
    // A null source leaves an assignment with no role and no ranges set, in status EDC_STATUS_NEW.
    if (!source)
        return;
    assignedRole = source->assignedRole;
    setSites(source->siteList.GetRangeString());
    setPatients(source->patientList.GetRangeString());
    assignStatus = source->assignStatus;
}

void VXuserRole::setSites(const QString &ranges)
{
    unsigned int pos = 0;
    siteList.updateList(ranges, pos);
}

void VXuserRole::setPatients(const QString &ranges)
{
    unsigned int pos = 0;
    patientList.updateList(ranges, pos);
}

QStringList VXuserRole::currentValues() const
{
    // Without a user or role (never the case in this client) the login name
    // is empty and the role number 0.
    return { assignedUser ? assignedUser->loginName() : QString(),
        QString::number(assignedRole ? assignedRole->roleID() : 0u), QString::number(number),
        QString::number(unsigned(assignStatus)), compactRange(siteList), compactRange(patientList) };
}

bool VXuserRole::isRecordValid(const QStringList &values, unsigned int &failedIndex)
{
    unsigned int n = 0;
    auto fail = [&failedIndex](unsigned int index) {
        failedIndex = index;
        return false;
    };
    if (values.size() != 6)
        return fail(sizeFailIndex(values, 5));
    if (!readUnsigned(values.at(1), n))
        return fail(1);
    // Status 0 to 2 passes, 3 is refused. It is tested before field 2, so a list with both wrong
    // reports index 3.
    if (!readUnsigned(values.at(3), n) || n > 2)
        return fail(3);
    if (!readUnsigned(values.at(2), n))
        return fail(2);
    if (!isRangeText(values.at(4)))
        return fail(4);
    if (!isRangeText(values.at(5)))
        return fail(5);
    return true;
}
