#pragma once

#include "model/RangeList.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

class EdcUserPerm;

// What the study and its tables ask of the signed-in user's permissions in
// the study: the visits, plates and patients the user may see, whether the
// user may see a record's blinded (hidden and masked) fields, the role's
// inactivity limits and role names, and the reading of the study-open
// reply. The permission set (EdcUserPerm) answers it; the study and its
// tables hold the set by name only, and reach these answers through of().
class UserRights
{
public:
    virtual ~UserRights() = default;

    // The answers of a permission set; null for none.
    static UserRights *of(EdcUserPerm *perm);

    virtual bool isVisitVisible(unsigned int visit) const = 0;
    // The visits of low..high that some row covers, as ascending disjoint
    // ranges.
    virtual QList<QPair<unsigned int, unsigned int>> visibleVisits(unsigned int low, unsigned int high) const = 0;
    virtual bool isPlateVisibleAtVisits(
        const QList<QPair<unsigned int, unsigned int>> &visits, unsigned int plate) const = 0;
    virtual bool isPlateVisible(unsigned long long pid, unsigned int visit, unsigned int plate) const = 0;
    // Whether the user covers every patient, and otherwise the patients the
    // user's assignments cover, in assignment order.
    virtual bool coversAllPatients() const = 0;
    virtual const Q_UINT64RangeList &coveredPatients() const = 0;
    // The user may see the hidden and masked fields of the record (patient
    // id, visit, plate).
    virtual bool accessBlinded(unsigned long long pid, unsigned int visit, unsigned int plate) const = 0;

    virtual unsigned int getAutoLogoutDefault() const = 0;
    virtual unsigned int getAutoLogoutMaximum() const = 0;
    virtual QStringList getRoleNames() const = 0;
    // Reads the select-study reply; errorCode is written only for an
    // "ERROR" reply that carries a code.
    virtual bool loadXml(const QByteArray &reply, bool setupOnly, QString &errorText, int &errorCode) = 0;
};
