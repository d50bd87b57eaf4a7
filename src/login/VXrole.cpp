/*
 * Holds one role and converts it to and from a field list of twelve items, of which the last two
 * may be absent. A list is meant to pass isRecordValid first, because the readers report no bad
 * number but take it as 0. Both the list constructor and setValues then read through
 * readCommonFields and, given twelve items, readAutoLogout; currentValues writes the same order
 * back. Range lists are filled and copied through their text form.
 */
#include "login/VXrole.h"

#include "login/FieldListText.h"

#include <algorithm>

using namespace FieldListText;

namespace {

// The position starts at 0 and is not looked at afterwards, so the setters built on this say
// nothing about a malformed text.
void setRanges(Q_UINT32RangeList &list, const QString &text)
{
    unsigned int pos = 0;
    list.updateList(text, pos);
}

} // namespace

// newRole stays true and the status is EDC_STATUS_NEW until a setter or setValues changes it.
VXrole::VXrole(unsigned int study, const QString &name, unsigned int number)
    : roleNumber(number)
    , studyNumber(study)
    , roleNameText(name)
{ }

VXrole::VXrole(const QStringList &values)
    : newRole(false)
{
    // value(i) gives an empty text past the end, so a short list yields 0 and empty fields instead
    // of an access out of range.
    roleNumber = toUnsigned(values.value(0));
    readCommonFields(values);
    if (values.size() >= 12)
        readAutoLogout(values);
}

// The copy counts as new even when its source does not. With a null source it equals a role made
// by the first constructor.
VXrole::VXrole(const VXrole *source, unsigned int study, const QString &name, unsigned int number)
    : roleNumber(number)
    , studyNumber(study)
    , roleNameText(name)
{
    if (!source)
        return;
    roleStatus = source->roleStatus;
    roleDescription = source->roleDescription;
    setVXTools(source->tools.GetRangeString());
    setOstrellaTabs(source->tabs.GetRangeString());
    reports = source->reports;
    setTasksIncl(source->tasks.GetRangeString());
    // A study's own reports mean nothing in another study, unless the source
    // opens all of them.
    if (source->ownReports.contains(QStringLiteral("*")) || study == source->studyNumber)
        ownReports = source->ownReports;
    setAutoLogoutDefault(source->logoutDefault);
    setAutoLogoutMaximum(source->logoutMaximum);
}

QString VXrole::roleName(bool markInactive) const
{
    if (markInactive && roleStatus == EDC_STATUS_INACTIVE)
        return roleNameText + QStringLiteral(" (inactive)");
    return roleNameText;
}

void VXrole::setVXTools(const QString &ranges)
{
    setRanges(tools, ranges);
}

void VXrole::setOstrellaTabs(const QString &ranges)
{
    setRanges(tabs, ranges);
}

void VXrole::setTasksIncl(const QString &ranges)
{
    setRanges(tasks, ranges);
}

void VXrole::setVXReports(const QString &names)
{
    reports = splitList(names);
}

void VXrole::setStudyReports(const QString &names)
{
    ownReports = splitList(names);
}

void VXrole::setAutoLogoutDefault(unsigned int minutes)
{
    logoutDefault = std::min(minutes, maxLogoutMinutes);
}

void VXrole::setAutoLogoutMaximum(unsigned int minutes)
{
    logoutMaximum = std::min(minutes, maxLogoutMinutes);
}

void VXrole::readCommonFields(const QStringList &values)
{
    roleStatus = EDC_Status(toUnsigned(values.value(2)));
    roleNameText = values.value(3);
    studyNumber = toUnsigned(values.value(1));
    roleDescription = values.value(4);
    setVXTools(values.value(9));
    setOstrellaTabs(values.value(5));
    setVXReports(values.value(6));
    setStudyReports(values.value(7));
    setTasksIncl(values.value(8));
}

void VXrole::readAutoLogout(const QStringList &values)
{
    // The default is read first because the maximum is raised to it: "30" and "10" give 30 and 30,
    // "2000" and "5" give 1440 and 1440. The two public setters cut each value on its own and do
    // not compare them.
    logoutDefault = std::min(toUnsigned(values.value(10)), maxLogoutMinutes);
    unsigned int maximum = toUnsigned(values.value(11));
    if (maximum < logoutDefault)
        maximum = logoutDefault;
    logoutMaximum = std::min(maximum, maxLogoutMinutes);
}

bool VXrole::setValues(const QStringList &values, bool takeNumber)
{
    if (values.isEmpty())
        return false;
    // A first item that is 0 or no number leaves the present role number alone.
    if (takeNumber) {
        const unsigned int number = toUnsigned(values.at(0));
        if (number != 0)
            roleNumber = number;
    }
    // One to nine items still return true, but at most the number has changed; the other fields
    // keep their old values.
    if (values.size() < 10)
        return true;
    readCommonFields(values);
    if (values.size() >= 12)
        readAutoLogout(values);
    return true;
}

// The name is written without the inactive mark, which would otherwise become part of the name
// when the list is read back.
QStringList VXrole::currentValues() const
{
    return { QString::number(roleNumber), QString::number(studyNumber), QString::number(unsigned(roleStatus)),
        roleName(false), roleDescription, compactRange(tabs), reports.join(QLatin1Char(',')),
        ownReports.join(QLatin1Char(',')), compactRange(tasks), compactRange(tools), QString::number(logoutDefault),
        QString::number(logoutMaximum) };
}

// failedIndex is written only on failure and names the first fault in test order, not field order:
// with a bad status and a bad role number it is 2. Names, description and report lists are not
// tested.
bool VXrole::isRecordValid(const QStringList &values, unsigned int &failedIndex)
{
    unsigned int n = 0;
    if (values.size() < 10) {
        // 11 is the last index of a full list, so any list too short for the test reports 11.
        failedIndex = sizeFailIndex(values, 11);
        return false;
    }
    if (!readUnsigned(values.at(2), n) || n >= 3) {
        failedIndex = 2;
        return false;
    }
    if (!readUnsigned(values.at(0), n)) {
        failedIndex = 0;
        return false;
    }
    if (!readUnsigned(values.at(1), n)) {
        failedIndex = 1;
        return false;
    }
    for (unsigned int i : { 9u, 5u, 8u }) {
        if (!isRangeText(values.at(int(i)))) {
            failedIndex = i;
            return false;
        }
    }
    // A list of eleven items passes with its last one untested; the readers ignore that item as
    // well, since they want twelve.
    if (values.size() >= 12) {
        for (unsigned int i : { 10u, 11u }) {
            if (!readUnsigned(values.at(int(i)), n)) {
                failedIndex = i;
                return false;
            }
        }
    }
    return true;
}
