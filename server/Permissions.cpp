/*
 * Turns a user's permission XML into an ordered list of rows and answers the later rights
 * questions from that list. load() has to run first; with an empty list the questions put to it
 * come out false. For a single page governing() picks the first row that covers it, so document
 * order decides, while the broader tests accept a yes from whichever row gives it. mayChangePage()
 * and seesQuery() look at no list but judge one row the caller already holds.
 */
#include "Permissions.h"

#include "XmlBounds.h"

#include <algorithm>

namespace {

// Pieces that are no integer are dropped silently: "1, 2,x" gives 1 and 2. A text without integers
// gives an empty set, which the change tests below read as no right.
QSet<int> codeSet(const QString &text)
{
    QSet<int> out;
    const QStringList parts = text.split(QLatin1Char(','), Qt::SkipEmptyParts);
    for (const QString &p : parts) {
        bool ok = false;
        const int v = p.trimmed().toInt(&ok);
        if (ok)
            out.insert(v);
    }
    return out;
}

bool covers(const RangeText &r, quint64 v)
{
    return r.isAll() || r.contains(v);
}

} // namespace

bool Permissions::load(const QByteArray &xml, const QString &login, unsigned study)
{
    // Reset first, so a second load() does not add to the rows or keep the mode of the first.
    rows.clear();
    studyReadOnly = false;
    BoundedXmlReader xr(xml);
    while (!xr.atEnd() && !xr.hasError()) {
        if (xr.readNext() != QXmlStreamReader::StartElement)
            continue;
        const QString name = xr.name().toString();
        if (name == QLatin1String("STUDYMODE")) {
            // Any text but exactly "RW" makes the study read-only.
            studyReadOnly = xr.readElementText() != QLatin1String("RW");
        } else if (name == QLatin1String("PERMREC")) {
            PermRow row;
            bool accepted = true;
            while (!xr.atEnd() && !xr.hasError()) {
                const auto tok = xr.readNext();
                if (tok == QXmlStreamReader::EndElement && xr.name() == QLatin1String("PERMREC"))
                    break;
                if (tok != QXmlStreamReader::StartElement)
                    continue;
                const QString child = xr.name().toString();
                // Reads on past the child's end tag, so the end tag the loop waits for is the
                // record's own.
                const QString text = xr.readElementText(QXmlStreamReader::SkipChildElements);
                // accepted only goes from true to false: one mismatch drops the record whatever
                // follows, though its remaining children are still read to reach its end.
                if (child == QLatin1String("USER"))
                    accepted = accepted && !text.isEmpty() && text == login;
                else if (child == QLatin1String("STUDYID"))
                    accepted = accepted && !text.isEmpty() && text.toUInt() == study;
                else if (child == QLatin1String("SITES"))
                    row.sites = RangeText(text);
                else if (child == QLatin1String("PATIENTS"))
                    row.patients = RangeText(text);
                else if (child == QLatin1String("VISITS"))
                    row.visits = RangeText(text);
                else if (child == QLatin1String("PLATES"))
                    row.plates = RangeText(text);
                else if (child == QLatin1String("DATA"))
                    row.data = codeSet(text);
                else if (child == QLatin1String("QC"))
                    row.qc = codeSet(text);
                else if (child == QLatin1String("REASON"))
                    row.reason = codeSet(text);
                else if (child == QLatin1String("GETLEVELS"))
                    row.getLevels = RangeText(text);
                else if (child == QLatin1String("MODIFYLEVELS"))
                    row.modifyLevels = RangeText(text);
                else if (child == QLatin1String("WRITELEVELS"))
                    row.writeLevels = RangeText(text);
                else if (child == QLatin1String("INTERNALQC"))
                    row.internalQc = text.toInt();
                else if (child == QLatin1String("BLINDEDVAR"))
                    row.blinded = text.toInt() != 0;
                else if (child == QLatin1String("OSTTABS"))
                    row.tabs = RangeText(text);
                else if (child == QLatin1String("TOOLS"))
                    row.tools = RangeText(text);
                else if (child == QLatin1String("REPORTS"))
                    row.reports = text.split(QLatin1Char(','), Qt::SkipEmptyParts);
                else if (child == QLatin1String("STUDYREPORTS"))
                    row.studyReports = text.split(QLatin1Char(','), Qt::SkipEmptyParts);
                else if (child == QLatin1String("NAME"))
                    row.roleName = text;
            }
            // Appending keeps document order, which governing() and the tests on rows.first() rest
            // on.
            if (accepted)
                rows.append(row);
        }
    }
    // A file that cannot be read whole (cut short, beyond what the server
    // reads of XML) grants nothing: not the rows read before the fault.
    if (xr.hasError())
        rows.clear();
    return !rows.isEmpty();
}

const PermRow *Permissions::governing(quint64 pid, unsigned site, unsigned visit, unsigned plate) const
{
    for (const PermRow &row : rows) {
        const bool byPatient = !row.patients.isAll();
        // A row with a patient range is matched by patient alone and its sites are not asked; only
        // a row for all patients is matched by site.
        const bool covered = byPatient ? row.patients.contains(pid) : covers(row.sites, site);
        if (!covered || !covers(row.visits, visit))
            continue;
        if (plate != 0 && !covers(row.plates, plate))
            continue;
        return &row;
    }
    return nullptr;
}

// Sites and patients must both cover here, unlike in governing(). A row for site 5 and patients
// 100 to 199 governs patient 150 at site 6 but does not make that patient visible there.
bool Permissions::patientVisible(quint64 pid, unsigned site) const
{
    for (const PermRow &row : rows)
        if (covers(row.sites, site) && covers(row.patients, pid))
            return true;
    return false;
}

bool Permissions::mayChangePage(const PermRow &row, uint level, bool exists)
{
    if (exists && !row.getLevels.contains(level))
        return false;
    // A page that exists needs its own level among the modify levels; a new one has no level yet,
    // so having some write level is enough and the level argument is ignored.
    const bool data = !row.data.isEmpty() && (exists ? row.modifyLevels.contains(level) : !row.writeLevels.isEmpty());
    const bool queries = !row.qc.isEmpty() && !row.writeLevels.isEmpty();
    // Any one of the three rights suffices. Reasons need no level beyond the read check above,
    // while queries also need a write level.
    return data || queries || !row.reason.isEmpty();
}

// Looks at every row that reaches the patient, not just the governing one, and at no page level. A
// yes therefore says that something may be changeable there, and a given page still needs
// mayChangePage() on its row.
bool Permissions::mayChangeAny(quint64 pid, unsigned site, qint64 visit) const
{
    if (studyReadOnly)
        return false;
    for (const PermRow &row : rows) {
        const bool covered = row.patients.isAll() ? covers(row.sites, site) : row.patients.contains(pid);
        // The sign is tested before the cast, as a negative visit would otherwise become a huge
        // number and fail the range.
        if (!covered || (visit >= 0 && !covers(row.visits, quint64(visit))))
            continue;
        if (!row.data.isEmpty() || (!row.qc.isEmpty() && !row.writeLevels.isEmpty()) || !row.reason.isEmpty())
            return true;
    }
    return false;
}

bool Permissions::siteVisible(unsigned site, const QList<QPair<quint64, quint64>> &sitePids) const
{
    // A role limited to patients reaches only the sites its patients lie at,
    // as a patient of it is visible only there.
    const auto meets = [&sitePids](const RangeText &patients) {
        return patients.isAll()
            || std::any_of(sitePids.cbegin(), sitePids.cend(), [&patients](const QPair<quint64, quint64> &span) {
                   // One shared pid is enough: patients 100 to 199 meet a span of 150 to 250 but
                   // not one of 200 to 299.
                   return patients.intersects(span.first, span.second);
               });
    };
    for (const PermRow &row : rows)
        if (covers(row.sites, site) && meets(row.patients))
            return true;
    return false;
}

bool Permissions::hasTool(unsigned tool) const
{
    for (const PermRow &row : rows)
        if (row.tools.contains(tool))
            return true;
    return false;
}

// A yes from any role counts, whatever sites or plates it is limited to, so this tells nothing
// about a particular page.
bool Permissions::hasDataRight(int code) const
{
    for (const PermRow &row : rows)
        if (row.data.contains(code))
            return true;
    return false;
}

bool Permissions::hasTab(unsigned tab) const
{
    for (const PermRow &row : rows)
        if (row.tabs.isAll() || row.tabs.contains(tab))
            return true;
    return false;
}

QStringList Permissions::roleNames() const
{
    QStringList names;
    // Names keep the order in which their first rows stand in the document.
    for (const PermRow &row : rows)
        if (!names.contains(row.roleName))
            names.append(row.roleName);
    return names;
}

bool Permissions::hasFaxTab() const
{
    return hasTab(7) || hasTab(21) || hasTab(22) || hasTab(25);
}

bool Permissions::blindedEverywhere() const
{
    for (const PermRow &row : rows)
        if (!row.blinded)
            return false;
    // Without this an empty list would pass, as no row in it lacks the right.
    return !rows.isEmpty();
}

namespace {
// Whether the row reads every page of the study: every site, patient, visit
// and plate, at every level.
bool rowReadsEveryPage(const PermRow &row)
{
    // Levels are asked one by one, so a range with a gap fails: 0 to 5 and 7 is not every level.
    bool everyLevel = true;
    for (uint level = 0; level <= 7; ++level)
        everyLevel = everyLevel && row.getLevels.contains(level);
    return row.sites.isAll() && row.patients.isAll() && row.visits.isAll() && row.plates.isAll() && everyLevel;
}
} // namespace

bool Permissions::readsWholeStudy() const
{
    // readsEveryPage() must stand first, as it rules out an empty list before rows.first() is
    // taken.
    return readsEveryPage() && rows.first().blinded;
}

bool Permissions::readsEveryPage() const
{
    // The first row is enough to ask: if it covers everything, governing() never gets to a later
    // one. If it does not, the answer is no even where a later row reads everything, which
    // readsEveryRecord() would accept.
    return !rows.isEmpty() && rowReadsEveryPage(rows.first());
}

bool Permissions::seesBlindedOn(quint64 pid, unsigned site, qint64 visit, unsigned plate) const
{
    if (visit >= 0) {
        const PermRow *r = governing(pid, site, unsigned(visit), plate);
        return r && r->blinded;
    }
    // Each role that governs the plate's page at some visit must see them;
    // one that reaches every visit leaves none to the roles after it.
    for (const PermRow &row : rows) {
        const bool covered = row.patients.isAll() ? covers(row.sites, site) : row.patients.contains(pid);
        if (!covered || (plate != 0 && !covers(row.plates, plate)))
            continue;
        // One covering role without the right decides, since the unknown visit might be one it
        // governs. With a first role for visits 1 to 5 that sees them and a second for all visits
        // that does not, the answer is no.
        if (!row.blinded)
            return false;
        // Rows are walked in the order governing() uses, so those after this one could not govern
        // this page at any visit.
        if (row.visits.isAll())
            return true;
    }
    // Reached when no covering row spans all visits; the answer is then no even if each one passed
    // had the right.
    return false;
}

bool Permissions::readsEveryRecord() const
{
    return std::any_of(rows.cbegin(), rows.cend(), rowReadsEveryPage);
}

bool Permissions::seesBlindedOnNewPage(bool keysKnown, quint64 pid, unsigned site, unsigned visit, unsigned plate) const
{
    if (!keysKnown)
        return blindedEverywhere();
    // No covering row means no right, so the pointer is tested before it is read.
    const PermRow *r = governing(pid, site, visit, plate);
    return r && r->blinded;
}

bool Permissions::seesQuery(const PermRow &row, const QStringList &query)
{
    // Positions count from zero, so 0 and 21 are the first and twenty-second fields; value() keeps
    // a short line from being read past its end.
    return seesQuery(row, query.value(0).toInt(), query.value(21).toInt());
}

bool Permissions::seesQuery(const PermRow &row, int status, int use)
{
    if (use != 2)
        return true;
    // Only a row with internalQc 1 depends on this: it sees an internal query of status 0 or 4 but
    // not one of status 1. A row with 2 sees both, one with 0 neither.
    const bool pendingOrResolved = status == 0 || (status >= 3 && status <= 5);
    return row.internalQc == 2 || (row.internalQc == 1 && pendingOrResolved);
}

bool Permissions::hasReport(const QString &name, bool studyReport) const
{
    for (const PermRow &row : rows)
        for (const QString &r : studyReport ? row.studyReports : row.reports)
            if (r.trimmed() == QLatin1String("*") || r.trimmed() == name)
                return true;
    return false;
}

bool Permissions::grantsProgramTabs() const
{
    // The tabs that open a working view: dashboard 30, info 1, patients 2,
    // data 3, 8, 27, 28, 31, queries 4, reasons 6, history 5, faxes 7, 21,
    // 22, 25, reports 9, 19, status 10, lists 11, 20, 24 and batch edits 29.
    static const unsigned tabs[] = { 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 19, 20, 21, 22, 24, 25, 27, 28, 29, 30, 31 };
    for (const PermRow &row : rows) {
        if (row.tabs.isAll())
            return true;
        // A role whose tabs all lie outside the list, such as one with tab 12 alone, does not
        // count.
        for (unsigned t : tabs)
            if (row.tabs.contains(t))
                return true;
    }
    return false;
}
