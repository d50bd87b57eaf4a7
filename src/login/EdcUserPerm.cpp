#include "login/EdcUserPerm.h"

#include <algorithm>
#include <vector>

EdcUserPerm::EdcUserPerm(Study *s, const QString &name)
    : study(s)
    , loginName(name)
{ }

void EdcUserPerm::addRolePerm(const QString &visits, const QString &plates, const QString &patients)
{
    Perm p;
    unsigned int pos = 0;
    p.hasVisits = !visits.trimmed().isEmpty();
    p.allVisits = visits.contains(QLatin1Char('*'));
    if (p.hasVisits && !p.allVisits)
        p.visits.updateList(visits, pos);
    p.hasPlates = !plates.trimmed().isEmpty();
    p.allPlates = plates.contains(QLatin1Char('*'));
    if (p.hasPlates && !p.allPlates)
        p.plates.updateList(plates, pos);
    p.allPats = patients.contains(QLatin1Char('*'));
    if (!p.allPats)
        p.patients.updateList(patients, pos);

    if (!allPatients) {
        if (p.allPats) {
            allPatients = true;
        } else {
            for (const Q_UINT64Range *r : p.patients.ranges)
                patientRanges.ranges.append(new Q_UINT64Range(*r));
        }
    }
    perms.append(p);
}

bool EdcUserPerm::visitIn(const Perm &p, unsigned int visit) const
{
    return p.hasVisits && (p.allVisits || p.visits.isInRange(visit));
}

bool EdcUserPerm::plateIn(const Perm &p, unsigned int plate) const
{
    return p.hasPlates && (p.allPlates || p.plates.isInRange(plate));
}

bool EdcUserPerm::isVisitVisible(unsigned int visit) const
{
    for (const Perm &p : perms) {
        if (visitIn(p, visit))
            return true;
    }
    return false;
}

bool EdcUserPerm::isPlateVisible(unsigned int visit, unsigned int plate) const
{
    for (const Perm &p : perms) {
        if (visitIn(p, visit) && plateIn(p, plate))
            return true;
    }
    return false;
}

bool EdcUserPerm::isPlateVisible(unsigned long long patient, unsigned int visit, unsigned int plate) const
{
    for (const Perm &p : perms) {
        if ((p.allPats || p.patients.isInRange(patient)) && visitIn(p, visit) && plateIn(p, plate))
            return true;
    }
    return false;
}

QList<QPair<unsigned int, unsigned int>> EdcUserPerm::visibleVisits(unsigned int low, unsigned int high) const
{
    std::vector<std::pair<unsigned int, unsigned int>> parts;
    for (const Perm &p : perms) {
        if (!p.hasVisits)
            continue;
        if (p.allVisits) {
            parts.emplace_back(low, high);
            continue;
        }
        for (const Q_UINT32Range *r : p.visits.ranges) {
            const unsigned int a = std::max(low, r->low);
            const unsigned int b = std::min(high, r->high);
            if (a <= b)
                parts.emplace_back(a, b);
        }
    }
    std::sort(parts.begin(), parts.end());
    QList<QPair<unsigned int, unsigned int>> out;
    for (const auto &part : parts) {
        if (!out.isEmpty() && out.last().second != 0xffffffffu && part.first <= out.last().second + 1) {
            out.last().second = std::max(out.last().second, part.second);
        } else if (!out.isEmpty() && out.last().second == 0xffffffffu) {
            break;
        } else {
            out.append(qMakePair(part.first, part.second));
        }
    }
    return out;
}

bool EdcUserPerm::isPlateVisibleAtVisits(
    const QList<QPair<unsigned int, unsigned int>> &visits, unsigned int plate) const
{
    for (const Perm &p : perms) {
        if (!p.hasVisits || !plateIn(p, plate))
            continue;
        for (const auto &v : visits) {
            if (p.allVisits)
                return true;
            for (const Q_UINT32Range *r : p.visits.ranges) {
                if (r->low <= v.second && v.first <= r->high)
                    return true;
            }
        }
    }
    return false;
}
