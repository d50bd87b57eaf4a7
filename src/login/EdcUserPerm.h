#pragma once

#include "model/RangeList.h"

#include <QList>
#include <QPair>
#include <QString>

class Study;

// The signed-in user's rights in the open study, as the study model reads
// them: which visits and plates the user's role permissions cover, and which
// patients. The permission reply fills it (addRolePerm, once per role
// permission, in the reply's order).
class EdcUserPerm
{
public:
    EdcUserPerm(Study *study, const QString &loginName);

    // One role permission: range texts of visits, plates and patient ids
    // ("*" for all); an empty visit or plate text means no such list.
    void addRolePerm(const QString &visits, const QString &plates, const QString &patients);

    bool isVisitVisible(unsigned int visit) const;
    bool isPlateVisible(unsigned int visit, unsigned int plate) const;
    bool isPlateVisible(unsigned long long patient, unsigned int visit, unsigned int plate) const;

    // The visits of low..high that some role permission covers, as ascending
    // disjoint ranges: a visit range of any size is answered without visiting
    // its values one at a time.
    QList<QPair<unsigned int, unsigned int>> visibleVisits(unsigned int low, unsigned int high) const;
    // True when some role permission covers the plate at one or more of the
    // visits given as ranges.
    bool isPlateVisibleAtVisits(const QList<QPair<unsigned int, unsigned int>> &visits, unsigned int plate) const;

    Study *getStudy() const { return study; }
    QString getLoginName() const { return loginName; }

    // True when some role covers every patient.
    bool allPatients = false;
    // The patient-id ranges of the user's roles, in role order, up to the
    // first role that covers every patient.
    Q_UINT64RangeList patientRanges;

private:
    struct Perm
    {
        bool hasVisits = false;
        bool hasPlates = false;
        bool allVisits = false;
        bool allPlates = false;
        bool allPats = false;
        Q_UINT32RangeList visits;
        Q_UINT32RangeList plates;
        Q_UINT64RangeList patients;
    };
    bool visitIn(const Perm &p, unsigned int visit) const;
    bool plateIn(const Perm &p, unsigned int plate) const;

    Study *study;
    QString loginName;
    QList<Perm> perms;
};
