/*
 * Answers what one user may see and do in a study, from three parallel sets of records: roles,
 * assignments of the user to sites and patients, and rows of visits, plates, levels and action
 * codes. Records enter through appendRecord, and applyPerm must then run to derive the tab rights,
 * patient ranges and sign-off levels. Study-wide questions pass as soon as one record allows them.
 * Keyed questions (patient, visit, plate) go through findRolePerm to a single governing row, and
 * that row alone decides. The current site, when set, replaces the patient's own site in most
 * keyed lookups, and read_only turns off the rights to change something.
 */
#include "login/EdcUserPerm.h"

#include "login/FieldListText.h"
#include "login/VXrole.h"
#include "login/VXrolePerm.h"
#include "login/VXuserRole.h"
#include "model/CenterList.h"
#include "model/QcRecord.h"
#include "model/Study.h"
#include "util/ClientModes.h"

#include <QLoggingCategory>

#include <algorithm>
#include <vector>

Q_LOGGING_CATEGORY(lcPerm, "ostrella.login")

using FieldListText::coversAll;

namespace {

// The tab numbers of a role and the rights each one opens.
struct TabRight
{
    // Matched against the tab list of a role; a number that has no entry in the table opens
    // nothing.
    unsigned int tab;
    // Unused places are null member pointers, so loops over the flags test each one before using
    // it.
    bool EdcUserPerm::*flags[3];
};

// Several numbers bring the rights they depend on: 21 opens fax_option together with fax_tab and
// fax_retrieve, so a role need not list 7 as well. A new right belongs here, because applyPerm
// sets its flags from this table alone.
const TabRight tabRights[] = {
    { 1, { &EdcUserPerm::info_tab } },
    { 2, { &EdcUserPerm::patient_tab } },
    { 3, { &EdcUserPerm::data_tab } },
    { 4, { &EdcUserPerm::query_tab } },
    { 5, { &EdcUserPerm::history_tab } },
    { 6, { &EdcUserPerm::reason_tab } },
    { 7, { &EdcUserPerm::fax_tab, &EdcUserPerm::fax_retrieve } },
    { 8, { &EdcUserPerm::data_tab, &EdcUserPerm::data_select } },
    { 9, { &EdcUserPerm::report_tab } },
    { 10, { &EdcUserPerm::status_tab } },
    { 11, { &EdcUserPerm::list_tab } },
    { 12, { &EdcUserPerm::print_data } },
    { 13, { &EdcUserPerm::bookmark_pdf } },
    { 14, { &EdcUserPerm::print_image } },
    { 15, { &EdcUserPerm::print_list } },
    { 16, { &EdcUserPerm::report_save } },
    { 17, { &EdcUserPerm::sas_jobs } },
    { 18, { &EdcUserPerm::reload_study } },
    { 19, { &EdcUserPerm::report_tab, &EdcUserPerm::report_define } },
    { 20, { &EdcUserPerm::list_tab, &EdcUserPerm::view_define } },
    { 21, { &EdcUserPerm::fax_tab, &EdcUserPerm::fax_retrieve, &EdcUserPerm::fax_option } },
    { 22, { &EdcUserPerm::fax_tab, &EdcUserPerm::fax_retrieve, &EdcUserPerm::fax_raw_entry } },
    { 23, { &EdcUserPerm::disable_ec } },
    { 24, { &EdcUserPerm::list_tab, &EdcUserPerm::import_data } },
    { 25, { &EdcUserPerm::fax_tab, &EdcUserPerm::fax_retrieve, &EdcUserPerm::fax_task_define } },
    { 26, { &EdcUserPerm::qc_detail } },
    { 27, { &EdcUserPerm::data_tab, &EdcUserPerm::import_crf } },
    { 28, { &EdcUserPerm::data_tab, &EdcUserPerm::submit_pdf } },
    { 29, { &EdcUserPerm::batch_tab } },
    { 30, { &EdcUserPerm::dashboard_tab } },
    { 31, { &EdcUserPerm::data_tab, &EdcUserPerm::data_option } },
};

// The whole-list test comes first, so a list that stands for everything passes for any value
// without a range search.
bool covers(const Q_UINT32RangeList &list, unsigned int value)
{
    return coversAll(list) || list.isInRange(value);
}

// A negative level is refused before the cast: -1 would become 4294967295, and a list that covers
// everything would let it pass. A missing list covers no level.
bool coversLevel(const Q_UINT32RangeList *list, int level)
{
    return list && level >= 0 && covers(*list, unsigned(level));
}

// Keeps the order of first appearance, so names come out in the order of the records.
void appendOnce(QStringList &names, const QString &name)
{
    if (!names.contains(name))
        names.append(name);
}

} // namespace

EdcUserPerm::EdcUserPerm(Study *s, const QString &name)
    : userName(name)
    , study(s)
{ }

// The set owns its roles, assignments and rows, but not the study.
EdcUserPerm::~EdcUserPerm()
{
    clearRecords();
}

// Assignments point to rows and roles, and rows point to roles, so deleting in this order leaves
// no record pointing to one already gone. The flags and lists that applyPerm derived keep their
// values until it runs again.
void EdcUserPerm::clearRecords()
{
    qDeleteAll(userRoles);
    userRoles.clear();
    qDeleteAll(rolePerms);
    rolePerms.clear();
    qDeleteAll(roles);
    roles.clear();
}

// Takes ownership of all three objects and links them, so each list grows by one entry per call.
// The pointers must not be null, nor may an object be passed twice, as clearRecords deletes every
// entry. Nothing is derived here: the caller runs applyPerm afterwards, as addRolePerm does.
void EdcUserPerm::appendRecord(VXrole *role, VXuserRole *assignment, VXrolePerm *row)
{
    row->setRole(role);
    assignment->setRole(role);
    assignment->rolePerm = row;
    rolePerms.append(row);
    userRoles.append(assignment);
    roles.append(role);
}

// Builds a complete role, assignment and row from three range texts. All sites are allowed, so the
// patient text alone limits whom the assignment covers. Levels and action codes are not set here.
void EdcUserPerm::addRolePerm(const QString &visits, const QString &plates, const QString &patients)
{
    auto *role = new VXrole(study ? study->getNumber() : 0u, QString(), 0);
    auto *assignment = new VXuserRole(static_cast<VXuser *>(nullptr), nullptr, 0);
    auto *row = new VXrolePerm(nullptr, 0);
    assignment->setSites(QStringLiteral("*"));
    assignment->setPatients(patients);
    row->setVisits(visits);
    row->setPlates(plates);
    appendRecord(role, assignment, row);
    applyPerm();
}

void EdcUserPerm::applyPerm()
{
    // Derived anew from the records each time, so a second run adds nothing
    // twice; the right flags are only ever set.
    for (const VXrole *role : std::as_const(roles)) {
        // Rights add up over the roles: a role without a tab takes away nothing that an earlier
        // one opened.
        const Q_UINT32RangeList *tabs = role->ostrellaTabs();
        if (coversAll(*tabs)) {
            // Every right but the Info, Patients and History tabs, which
            // only their own numbers open; later roles are not looked at.
            for (const TabRight &t : tabRights) {
                if (t.tab == 1 || t.tab == 2 || t.tab == 5)
                    continue;
                for (bool EdcUserPerm::*flag : t.flags) {
                    if (flag)
                        this->*flag = true;
                }
            }
            break;
        }
        for (const TabRight &t : tabRights) {
            if (tabs->isInRange(t.tab)) {
                for (bool EdcUserPerm::*flag : t.flags) {
                    if (flag)
                        this->*flag = true;
                }
            }
        }
    }

    // Stays true when there are no assignments. Otherwise it ends true only if one of them covers
    // all patients; the loop stops there, and patientRanges may still hold ranges of the
    // assignments before it.
    allPatients = true;
    patientRanges.clear();
    for (const VXuserRole *assignment : std::as_const(userRoles)) {
        if (coversAll(assignment->patientList)) {
            allPatients = true;
            break;
        }
        allPatients = false;
        // Copied, so that patientRanges does not point into an assignment that clearRecords
        // deletes.
        for (const Q_UINT64Range *r : assignment->patientList.ranges)
            patientRanges.ranges.append(new Q_UINT64Range(*r));
    }

    // Collects each writable level from 0 to 7 once, in the order of the rows and not sorted: a
    // first row writing level 3 and a second writing 1 and 3 give 3, 1.
    signOffLevelList.clear();
    for (const VXrolePerm *row : std::as_const(rolePerms)) {
        for (int level = 0; level <= 7 && signOffLevelList.size() < 8; ++level) {
            if (!signOffLevelList.contains(level) && isWriteLevel(row, level))
                signOffLevelList.append(level);
        }
    }
}

// Prints seven of the tab flags, not the whole set, and only when debug output of the
// ostrella.login category is on.
void EdcUserPerm::dumpPerm() const
{
    auto b = [](bool on) { return on ? "true" : "false"; };
    qCDebug(lcPerm, "\n== permission setting ==");
    qCDebug(lcPerm, ". info_tab    = %s", b(info_tab));
    qCDebug(lcPerm, ". patient_tab = %s", b(patient_tab));
    qCDebug(lcPerm, ". fax_tab     = %s", b(fax_tab));
    qCDebug(lcPerm, ". data_tab    = %s", b(data_tab));
    qCDebug(lcPerm, ". query_tab   = %s", b(query_tab));
    qCDebug(lcPerm, ". reason_tab  = %s", b(reason_tab));
    qCDebug(lcPerm, ". history_tab = %s", b(history_tab));
    qCDebug(lcPerm, "== end perm setting ==\n");
}

// --- study-wide answers ---------------------------------------------------

bool EdcUserPerm::hasToolPerm(EDC_Tool tool) const
{
    for (const VXrole *role : roles) {
        if (role->vxTools()->isInRange(unsigned(tool)))
            return true;
    }
    return false;
}

// An entry "*" in the chosen list allows every report name; otherwise the name must match exactly.
bool EdcUserPerm::hasReportPerm(const QString &name, bool studyReport) const
{
    for (const VXrole *role : roles) {
        const QStringList *list = studyReport ? role->studyReports() : role->vxReports();
        if (list->contains(QStringLiteral("*")) || list->contains(name))
            return true;
    }
    return false;
}

bool EdcUserPerm::batchTab() const
{
    return batch_tab && !read_only && !isWebClient();
}

// The shortest default wins, and 0 counts as not set: roles with 0, 30 and 15 give 15. The result
// is 0 only when no role sets one.
unsigned int EdcUserPerm::getAutoLogoutDefault() const
{
    unsigned int out = 0;
    for (const VXrole *role : roles) {
        const unsigned int v = role->autoLogoutDefault();
        if (v != 0 && (out == 0 || v < out))
            out = v;
    }
    return out;
}

// Here the most generous role wins: 0, 30 and 15 give 30.
unsigned int EdcUserPerm::getAutoLogoutMaximum() const
{
    unsigned int out = 0;
    for (const VXrole *role : roles)
        out = std::max(out, role->autoLogoutMaximum());
    return out;
}

QStringList EdcUserPerm::getRoleNames() const
{
    QStringList names;
    for (const VXrole *role : roles)
        appendOnce(names, role->roleName(false));
    return names;
}

// Returns what applyPerm collected. The clearing lasts: if read_only went off again, the levels
// would come back only with the next applyPerm.
QList<int> EdcUserPerm::signOffLevels() const
{
    // A study that turned read-only stays without sign-off levels.
    if (read_only)
        signOffLevelList.clear();
    return signOffLevelList;
}

// Compares the text of the site list with "*" and leaves the patient list out, so a true answer
// does not mean that all patients are visible.
bool EdcUserPerm::hasAllCenters() const
{
    for (const VXuserRole *assignment : userRoles) {
        if (assignment->siteList.GetRangeString() == QLatin1String("*"))
            return true;
    }
    return false;
}

bool EdcUserPerm::isPlateVisible(unsigned int plate) const
{
    for (const VXrolePerm *row : rolePerms) {
        if (covers(*row->plates(), plate))
            return true;
    }
    return false;
}

// One row must cover both values. With visit 1 and plate 10 in one row and visit 2 and plate 20 in
// another, visit 1 with plate 20 is not visible, though each is visible when asked for alone.
bool EdcUserPerm::isPlateVisible(unsigned int visit, unsigned int plate) const
{
    for (const VXrolePerm *row : rolePerms) {
        if (covers(*row->visits(), visit) && covers(*row->plates(), plate))
            return true;
    }
    return false;
}

bool EdcUserPerm::isVisitVisible(unsigned int visit) const
{
    for (const VXrolePerm *row : rolePerms) {
        if (covers(*row->visits(), visit))
            return true;
    }
    return false;
}

// Looks at the plate alone, over all rows: one row with the blinded right is enough, whichever
// patients or visits it is for. The keyed overload is narrower, as it asks the governing row only.
bool EdcUserPerm::accessBlinded(int plate, bool) const
{
    // A plate that no row covers gives no right to its blinded fields.
    if (plate < 0)
        return false;
    for (const VXrolePerm *row : rolePerms) {
        if (covers(*row->plates(), unsigned(plate)) && row->blindedVar())
            return true;
    }
    return false;
}

// There is no patient to look up yet, so the site decides. While currentSite is negative, only an
// assignment to all sites counts. Data code 1 is the one createData tests.
bool EdcUserPerm::addPatient() const
{
    if (read_only)
        return false;
    for (const VXuserRole *assignment : userRoles) {
        const bool site = coversAll(assignment->siteList)
            || (currentSite >= 0 && assignment->siteList.isInRange(unsigned(currentSite)));
        if (site && assignment->rolePerm && assignment->rolePerm->hasData(1))
            return true;
    }
    return false;
}

// Gives the visits of all rows, cut to low..high, as sorted ranges that neither overlap nor touch.
// For 1..100, rows with 5-10, 11-20 and 50-200 give 5-20 and 50-100.
QList<QPair<unsigned int, unsigned int>> EdcUserPerm::visibleVisits(unsigned int low, unsigned int high) const
{
    std::vector<std::pair<unsigned int, unsigned int>> parts;
    for (const VXrolePerm *row : rolePerms) {
        const Q_UINT32RangeList *visits = row->visits();
        if (coversAll(*visits)) {
            parts.emplace_back(low, high);
            continue;
        }
        for (const Q_UINT32Range *r : visits->ranges) {
            const unsigned int a = std::max(low, r->low);
            const unsigned int b = std::min(high, r->high);
            if (a <= b)
                parts.emplace_back(a, b);
        }
    }
    // The merge below looks only at the last range written, which works because the parts come in
    // order of their start.
    std::sort(parts.begin(), parts.end());
    QList<QPair<unsigned int, unsigned int>> out;
    for (const auto &part : parts) {
        // A range that ends at maxValue already holds every later part, and stopping here keeps
        // the + 1 below from wrapping to 0.
        if (!out.isEmpty() && out.last().second == Q_UINT32RangeList::maxValue)
            break;
        // The + 1 joins neighbours as well as overlaps: 5-10 and 11-20 become 5-20.
        if (!out.isEmpty() && part.first <= out.last().second + 1)
            out.last().second = std::max(out.last().second, part.second);
        else
            out.append(qMakePair(part.first, part.second));
    }
    return out;
}

bool EdcUserPerm::isPlateVisibleAtVisits(
    const QList<QPair<unsigned int, unsigned int>> &visits, unsigned int plate) const
{
    // The plate and a visit must be covered by the same row. Without visits the answer is false,
    // even for a row that covers all visits.
    for (const VXrolePerm *row : rolePerms) {
        if (visits.isEmpty() || !covers(*row->plates(), plate))
            continue;
        if (coversAll(*row->visits()))
            return true;
        for (const auto &v : visits) {
            for (const Q_UINT32Range *r : row->visits()->ranges) {
                // Two ranges share a visit when each starts no later than the other ends: 5-10 and
                // 10-12 meet at 10.
                if (r->low <= v.second && v.first <= r->high)
                    return true;
            }
        }
    }
    return false;
}

// --- keyed answers --------------------------------------------------------

unsigned int EdcUserPerm::siteOfPatient(unsigned long long pid) const
{
    return study ? study->centers.FindCenter(pid) : 0u;
}

bool EdcUserPerm::coversByPatientOrSite(const VXuserRole *assignment, unsigned long long pid, unsigned int site)
{
    // An assignment with its own patient list covers exactly those patients,
    // whatever its sites say.
    if (!coversAll(assignment->patientList))
        return assignment->patientList.isInRange(pid);
    return coversAll(assignment->siteList) || assignment->siteList.isInRange(site);
}

// The first assignment in list order that covers patient or site, visit and plate wins, and rights
// of later ones are not added, so the order of userRoles matters. Plate 0 means no particular
// plate and skips the plate test. A negative site means the patient's own. Returns null when
// nothing covers the key.
VXrolePerm *EdcUserPerm::governingRow(unsigned long long pid, unsigned int visit, unsigned int plate, int site) const
{
    bool siteKnown = site >= 0;
    unsigned int siteNumber = siteKnown ? unsigned(site) : 0u;
    for (const VXuserRole *assignment : userRoles) {
        const VXrolePerm *row = assignment->rolePerm;
        if (!row)
            continue;
        bool covered;
        // The same rule as coversByPatientOrSite, written out so that the site is looked up only
        // when an assignment depends on it.
        if (!coversAll(assignment->patientList)) {
            covered = assignment->patientList.isInRange(pid);
        } else if (coversAll(assignment->siteList)) {
            covered = true;
        } else {
            // The lookup runs at most once per call; later assignments reuse its result.
            if (!siteKnown) {
                siteNumber = siteOfPatient(pid);
                siteKnown = true;
            }
            covered = assignment->siteList.isInRange(siteNumber);
        }
        if (!covered || !covers(*row->visits(), visit))
            continue;
        if (plate != 0 && !covers(*row->plates(), plate))
            continue;
        return assignment->rolePerm;
    }
    return nullptr;
}

// The lookup behind nearly all keyed answers. A negative currentSite makes governingRow find the
// site from the patient.
VXrolePerm *EdcUserPerm::findRolePerm(unsigned long long pid, unsigned int visit, unsigned int plate) const
{
    return governingRow(pid, visit, plate, currentSite);
}

// Site and patient list must both cover the patient here, unlike in governingRow, where a patient
// list of its own overrides the sites. Rows are not consulted, so visits and plates play no part.
bool EdcUserPerm::isPatientVisible(unsigned long long pid) const
{
    const unsigned int site = currentSite >= 0 ? unsigned(currentSite) : siteOfPatient(pid);
    for (const VXuserRole *assignment : userRoles) {
        const bool bySite = coversAll(assignment->siteList) || assignment->siteList.isInRange(site);
        const bool byPatient = coversAll(assignment->patientList) || assignment->patientList.isInRange(pid);
        if (bySite && byPatient)
            return true;
    }
    return false;
}

// Names the roles of every assignment that covers the patient, not only the governing one, and
// goes by the patient's own site instead of currentSite.
QStringList EdcUserPerm::getRoleNames(unsigned long long pid) const
{
    QStringList names;
    const unsigned int site = siteOfPatient(pid);
    for (const VXuserRole *assignment : userRoles) {
        if (assignment->role() && coversByPatientOrSite(assignment, pid, site))
            appendOnce(names, assignment->role()->roleName(false));
    }
    return names;
}

// Passes -1 so that the patient's own site decides, whatever currentSite is.
QString EdcUserPerm::getRoleName(unsigned long long pid, unsigned int visit, unsigned int plate) const
{
    const VXrolePerm *row = governingRow(pid, visit, plate, -1);
    return row && row->role() ? row->role()->roleName(false) : QString();
}

bool EdcUserPerm::isPlateVisible(unsigned long long pid, unsigned int visit, unsigned int plate) const
{
    return findRolePerm(pid, visit, plate) != nullptr;
}

// Plate 0 leaves the plates out, so a row for the visit is enough even if it covers few plates.
bool EdcUserPerm::isVisitVisible(unsigned long long pid, unsigned int visit) const
{
    const VXrolePerm *row = findRolePerm(pid, visit, 0);
    return row && covers(*row->visits(), visit);
}

// No governing row means no right, so blinded values stay hidden for a page the user has no row
// for.
bool EdcUserPerm::accessBlinded(unsigned long long pid, unsigned int visit, unsigned int plate) const
{
    const VXrolePerm *row = findRolePerm(pid, visit, plate);
    return row && row->blindedVar();
}

// Only the get levels count; a level found just among the modify or write levels does not make the
// record visible.
bool EdcUserPerm::isRecordVisible(unsigned long long pid, unsigned int visit, unsigned int plate, int level) const
{
    return isGetLevel(findRolePerm(pid, visit, plate), level);
}

// True for both kinds of access, resolved only and all. The next two methods tell them apart, and
// each is false for the other's kind.
bool EdcUserPerm::viewInternalQc(unsigned long long pid, unsigned int visit, unsigned int plate, int level) const
{
    const VXrolePerm *row = findRolePerm(pid, visit, plate);
    return row && row->internalQC() != EDC_VIEW_IQC_NONE && isLevelVisible(row, level);
}

bool EdcUserPerm::viewResolvedInternalQc(
    unsigned long long pid, unsigned int visit, unsigned int plate, int level) const
{
    const VXrolePerm *row = findRolePerm(pid, visit, plate);
    return row && row->internalQC() == EDC_VIEW_IQC_RESOLVED && isLevelVisible(row, level);
}

bool EdcUserPerm::viewAllInternalQc(unsigned long long pid, unsigned int visit, unsigned int plate, int level) const
{
    const VXrolePerm *row = findRolePerm(pid, visit, plate);
    return row && row->internalQC() == EDC_VIEW_IQC_ALL && isLevelVisible(row, level);
}

// Queries that are not internal pass before any lookup, so they are seen even where no row governs
// the page.
bool EdcUserPerm::seesQuery(
    unsigned long long pid, unsigned int visit, unsigned int plate, int level, const QC_record &q) const
{
    return !q.isInternal() || seesQuery(findRolePerm(pid, visit, plate), level, q);
}

// For callers that already hold the row. An internal query needs a visible level and either full
// access or a resolved query.
bool EdcUserPerm::seesQuery(const VXrolePerm *row, int level, const QC_record &q) const
{
    if (!q.isInternal())
        return true;
    return row && row->internalQC() != EDC_VIEW_IQC_NONE && isLevelVisible(row, level)
        && (row->internalQC() == EDC_VIEW_IQC_ALL || q.isResolved(true));
}

// signLevelList is emptied and refilled on each call, and the caller gets a copy. The levels come
// in rising order from the governing row alone, whereas signOffLevels draws on all rows.
QList<int> EdcUserPerm::getSignLevels(unsigned long long pid, unsigned int visit, unsigned int plate) const
{
    signLevelList.clear();
    if (read_only)
        return signLevelList;
    if (const VXrolePerm *row = findRolePerm(pid, visit, plate)) {
        for (int level = 0; level <= 7; ++level) {
            if (isWriteLevel(row, level))
                signLevelList.append(level);
        }
    }
    return signLevelList;
}

// Level 0 is tried last, so it is returned only when no higher level can be written: write levels
// 0 and 3 give 3. The fallback is returned when data_select is on, when no row governs the page,
// or when the row writes none of the levels; read_only gives 0 before any of this.
int EdcUserPerm::getLowestSignLevel(unsigned long long pid, unsigned int visit, unsigned int plate, int fallback) const
{
    if (read_only)
        return 0;
    const VXrolePerm *row = data_select ? nullptr : findRolePerm(pid, visit, plate);
    if (!row)
        return fallback;
    for (int level = 1; level <= 7; ++level) {
        if (isWriteLevel(row, level))
            return level;
    }
    return isWriteLevel(row, 0) ? 0 : fallback;
}

// --- level tests and rights -----------------------------------------------

bool EdcUserPerm::isGetLevel(const VXrolePerm *row, int level)
{
    return row && coversLevel(row->getLevels(), level);
}

bool EdcUserPerm::isModifyLevel(const VXrolePerm *row, int level)
{
    return row && coversLevel(row->modifyLevels(), level);
}

bool EdcUserPerm::isWriteLevel(const VXrolePerm *row, int level)
{
    return row && coversLevel(row->writeLevels(), level);
}

// Any of the three level lists is enough, a wider test than isGetLevel.
bool EdcUserPerm::isLevelVisible(const VXrolePerm *row, int level)
{
    return isGetLevel(row, level) || isModifyLevel(row, level) || isWriteLevel(row, level);
}

// A right saved at one level needs the write level; a right on an existing
// record needs its present level among the modify levels and the level it
// is saved at among the write levels.
#define OST_ONE_LEVEL_RIGHT(name, codeTest)                                                                            \
    bool EdcUserPerm::name(const VXrolePerm *row, int level)                                                           \
    {                                                                                                                  \
        return row && isWriteLevel(row, level) && (codeTest);                                                          \
    }                                                                                                                  \
    bool EdcUserPerm::name(unsigned long long pid, unsigned int visit, unsigned int plate, int level) const            \
    {                                                                                                                  \
        return !read_only && name(findRolePerm(pid, visit, plate), level);                                             \
    }

// Each use defines a form on a row and a keyed form. The row form knows nothing of read_only, so a
// caller holding a row must check that itself. A record at level 2 saved at level 3 needs 2 among
// the modify levels and 3 among the write levels. The code test names the parameter row and runs
// after its null check.
#define OST_TWO_LEVEL_RIGHT(name, codeTest)                                                                            \
    bool EdcUserPerm::name(const VXrolePerm *row, int recLevel, int saveLevel)                                         \
    {                                                                                                                  \
        return row && isModifyLevel(row, recLevel) && isWriteLevel(row, saveLevel) && (codeTest);                      \
    }                                                                                                                  \
    bool EdcUserPerm::name(                                                                                            \
        unsigned long long pid, unsigned int visit, unsigned int plate, int recLevel, int saveLevel) const             \
    {                                                                                                                  \
        return !read_only && name(findRolePerm(pid, visit, plate), recLevel, saveLevel);                               \
    }

// The write rights pass with any one of several codes: a row with data code 2 alone passes
// writeData but not createData. Data code 2 also opens writeRsn and modifyRsn, so changing a row's
// data codes can change its reason rights.
OST_ONE_LEVEL_RIGHT(createData, row->hasData(1))
OST_ONE_LEVEL_RIGHT(writeData, row->hasData(1) || row->hasData(2) || row->hasData(3))
OST_TWO_LEVEL_RIGHT(modifyData, row->hasData(2))
OST_TWO_LEVEL_RIGHT(ecModifyData, row->hasData(7))
OST_TWO_LEVEL_RIGHT(deleteData, row->hasData(3))

OST_ONE_LEVEL_RIGHT(createQc, row->hasQC(1))
OST_ONE_LEVEL_RIGHT(ecCreateQc, row->hasQC(7))
OST_ONE_LEVEL_RIGHT(writeQc, row->hasQC(1) || row->hasQC(2) || row->hasQC(3))
OST_TWO_LEVEL_RIGHT(modifyQc, row->hasQC(2))
OST_TWO_LEVEL_RIGHT(ecModifyQc, row->hasQC(8))
OST_TWO_LEVEL_RIGHT(deleteQc, row->hasQC(3))
OST_TWO_LEVEL_RIGHT(ecDeleteQc, row->hasQC(9))
OST_TWO_LEVEL_RIGHT(approveQc, row->hasQC(4))
OST_TWO_LEVEL_RIGHT(replyQc, row->hasQC(5) || row->hasQC(11))

OST_ONE_LEVEL_RIGHT(createRsn, row->hasReason(1))
OST_ONE_LEVEL_RIGHT(ecCreateRsn, row->hasReason(6))
OST_ONE_LEVEL_RIGHT(writeRsn, row->hasReason(1) || row->hasReason(2) || row->hasReason(3) || row->hasData(2))
OST_TWO_LEVEL_RIGHT(modifyRsn, row->hasReason(2) || row->hasReason(7) || row->hasData(2))
OST_TWO_LEVEL_RIGHT(deleteRsn, row->hasReason(3))
OST_TWO_LEVEL_RIGHT(ecDeleteRsn, row->hasReason(8))
OST_TWO_LEVEL_RIGHT(approveRsn, row->hasReason(4))
OST_TWO_LEVEL_RIGHT(ecApproveRsn, row->hasReason(4) || row->hasReason(9))

#undef OST_ONE_LEVEL_RIGHT
#undef OST_TWO_LEVEL_RIGHT

bool EdcUserPerm::canModifyData(unsigned long long pid, unsigned int visit, unsigned int plate, int level) const
{
    if (read_only)
        return false;
    const VXrolePerm *row = findRolePerm(pid, visit, plate);
    return row && isModifyLevel(row, level) && (row->hasData(2) || row->hasData(7));
}

// False also when no row governs the page.
bool EdcUserPerm::needPassword(unsigned long long pid, unsigned int visit, unsigned int plate) const
{
    if (read_only)
        return false;
    const VXrolePerm *row = findRolePerm(pid, visit, plate);
    return row && row->hasData(5);
}

bool EdcUserPerm::markLost(unsigned long long pid, unsigned int visit, unsigned int plate) const
{
    return !read_only && markLost(findRolePerm(pid, visit, plate), visit, plate);
}

// Tests visit and plate itself, because a row handed in directly need not have come from a lookup
// with these keys. Plate 0 skips the plate test as in governingRow, and no level is involved.
bool EdcUserPerm::markLost(const VXrolePerm *row, unsigned int visit, unsigned int plate)
{
    if (!row || !covers(*row->visits(), visit))
        return false;
    if (plate != 0 && !covers(*row->plates(), plate))
        return false;
    return row->hasData(4);
}

// The study and its tables sit below the permission set and know it by name
// only: they reach its answers, and the study makes its user's set, here.
UserRights *UserRights::of(EdcUserPerm *perm)
{
    // The conversion to the base class needs the full definition of EdcUserPerm, which this place
    // has; a null set stays null.
    return perm;
}

// The new set holds no records, so findRolePerm gives null until some are added. It keeps a plain
// pointer to this study and uses it for site lookups, so it must not be asked after the study is
// gone.
EdcUserPerm *Study::newUserPerm(const QString &userName)
{
    return new EdcUserPerm(this, userName);
}
