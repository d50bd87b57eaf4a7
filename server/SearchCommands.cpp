// The searches and listings of the service commands: the Status tab's
// counts, the record, patient and query searches, the plate and lost-page
// exports and the site's query and reason lists. All but the lost pages'
// export go through the pages their keys name a slice at a time
// (RecordScan).
#include "ServiceCommands.h"
#include "StatusCommands.h"

#include "PageLines.h"
#include "Permissions.h"
#include "ReaderLists.h"
#include "RecordScan.h"
#include "SearchCriteria.h"
#include "Session.h"
#include "StudyFolder.h"
#include "VxServer.h"
#include "XmlBounds.h"

#include <QMap>

#include <algorithm>
#include <memory>
#include <optional>

namespace {

// The elements of a search's body and their texts; empty when the body is
// not one of the search named. A body beyond what the server reads of XML
// (XmlBounds) gives the bound it passes.
QHash<QString, QString> xmlElements(const QByteArray &body, const QString &header, QString &pastBounds)
{
    QHash<QString, QString> out;
    BoundedXmlReader xr(body);
    pastBounds = xr.pastBounds();
    while (!xr.atEnd() && !xr.hasError()) {
        if (xr.readNext() != QXmlStreamReader::StartElement || xr.name() == QLatin1String("REQUEST"))
            continue;
        const QString name = xr.name().toString();
        out.insert(name, xr.readElementText(QXmlStreamReader::SkipChildElements));
    }
    if (xr.hasError() || out.value(QStringLiteral("HEADER")) != header)
        out.clear();
    return out;
}

// Patient ids as range text ("1001-1003,2001").
QString rangeText(QList<quint64> ids)
{
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    QStringList parts;
    for (int i = 0; i < ids.size();) {
        int j = i;
        while (j + 1 < ids.size() && ids.at(j + 1) == ids.at(j) + 1)
            ++j;
        parts.append(i == j ? QString::number(ids.at(i)) : QStringLiteral("%1-%2").arg(ids.at(i)).arg(ids.at(j)));
        i = j + 1;
    }
    return parts.join(QLatin1Char(','));
}

} // namespace

bool ServiceCommands::searchOrListing(const QString &cmd, const HttpRequest &req, HttpReply &reply)
{
    if (cmd == QLatin1String("exportlost"))
        reply = exportLost();
    else if (cmd == QLatin1String("exportplate"))
        reply = exportPlate(req);
    else if (cmd == QLatin1String("qcs") || cmd == QLatin1String("reasons"))
        reply = queriesOrReasons(req, cmd == QLatin1String("qcs"));
    else if (cmd == QLatin1String("status") || cmd == QLatin1String("qcproblem"))
        reply = statusCounts(req, cmd == QLatin1String("qcproblem"));
    else if (cmd == QLatin1String("taskbyfields"))
        reply = recordsByFields(req);
    else if (cmd == QLatin1String("pidsbyfield"))
        reply = patientsByField(req);
    else if (cmd == QLatin1String("metastatus"))
        reply = metaStatus(req);
    else
        return false;
    return true;
}

HttpReply ServiceCommands::exportLost()
{
    QByteArray out;
    for (const Store::Row &r : server.store().lostMarkers(session.study, 0, true))
        if (readsPage(row(r.keys), splitFields(r.line).value(1).toUInt()))
            out += "d|" + r.line.toUtf8() + '\n';
    return HttpReply::make(kind, 200, "OK", out);
}

namespace {

// The rights, study and store a pass over the records reads as the request
// found them: the session may change or end while the pass goes on.
struct ScanContext
{
    ScanContext(const Permissions &perms, StudyFolder *study, Store *db)
        : perms(perms)
        , study(study)
        , db(db)
    { }

    Permissions perms;
    StudyFolder *study = nullptr;
    Store *db = nullptr;

    const PermRow *row(const RecordKeys &k) const { return perms.governing(k.pid, siteOf(k.pid), k.visit, k.plate); }
    // The row under which the reader's lists show the page (or lost
    // marker) of the line, or null (readsPage).
    const PermRow *reader(const Store::Row &r) const
    {
        return readsPage(row(r.keys), RecordScan::field(r.line, 1).toUInt());
    }
    // The page's queries and reason lines the reader's lists show
    // (listsQuery, listsReason): a query as its fields, or as its line of
    // them, each closed by "|".
    QList<QStringList> listedQueryFields(const RecordKeys &k, const PermRow &p, const QStringList &lines) const
    {
        QList<QStringList> out;
        for (const QString &l : lines) {
            QStringList q = splitFields(l);
            if (listsQuery(*study, k.plate, p, q))
                out.append(std::move(q));
        }
        return out;
    }
    QStringList listedQueries(const RecordKeys &k, const PermRow &p, const QStringList &lines) const
    {
        QStringList out;
        for (const QStringList &q : listedQueryFields(k, p, lines))
            out.append(joinFields(q));
        return out;
    }
    QStringList listedReasons(const RecordKeys &k, const PermRow &p, const QStringList &lines) const
    {
        QStringList out;
        for (const QString &l : lines)
            if (listsReason(*study, k.plate, p, RecordScan::field(l, 7)))
                out.append(l);
        return out;
    }
    // What of a grouped count the reader's lists show.
    bool listsCounted(const PermRow &p, const Store::MetaCount &c, bool query) const
    {
        return query ? listsQuery(*study, c.keys.plate, p, c.status, c.use, c.field)
                     : listsReason(*study, c.keys.plate, p, c.field);
    }
    // A pass reads a patient's pages one after another: the site of the
    // last pid is kept.
    unsigned siteOf(quint64 pid) const
    {
        if (!siteKnown || pid != lastPid) {
            lastSite = study->siteOf(pid);
            lastPid = pid;
            siteKnown = true;
        }
        return lastSite;
    }

private:
    mutable bool siteKnown = false;
    mutable quint64 lastPid = 0;
    mutable unsigned lastSite = 0;
};

// Whether a range criterion a search may lack holds the value: none holds
// every value.
bool holds(const RangeCriterion *range, quint64 value)
{
    return !range || range->contains(value);
}

// The pids of the sites a criterion names, for a pass to read those alone;
// none when it names every site (or the search gives none).
std::optional<RecordScan::Spans> sitePids(const StudyFolder &study, const RangeCriterion *sites)
{
    if (!sites || sites->coversAll())
        return std::nullopt;
    return study.pidsOfSites([sites](unsigned site) { return sites->contains(site); });
}

// The closing step of a pass: its lines, or 404 with the text when it found
// none.
RecordScan::Finish answerWith(std::shared_ptr<QByteArray> out, const QByteArray &none)
{
    return [out, none](HttpReply &reply) {
        if (out->isEmpty()) {
            reply.status = 404;
            reply.reason = none;
            reply.body.clear();
            return;
        }
        reply.status = 200;
        reply.reason = "OK";
        reply.body = std::move(*out);
    };
}

} // namespace

HttpReply ServiceCommands::scanReply(RecordScan::Reads reads, RecordScan::PageStep page, RecordScan::Finish finish,
    std::shared_ptr<const QByteArray> body)
{
    HttpReply reply = HttpReply::make(kind);
    auto scan = std::make_shared<RecordScan>(
        server.store(), session.study, std::move(reads), session.login, std::move(page), std::move(finish));
    scan->measure(std::move(body));
    reply.work = std::move(scan);
    return reply;
}

HttpReply ServiceCommands::exportPlate(const HttpRequest &req)
{
    bool ok = false;
    const unsigned plate = req.value(QStringLiteral("plate")).toUInt(&ok);
    if (!ok || !current->hasPlate(plate))
        return HttpReply::make(kind, 404, "Plate is not defined");
    // Without all_status only the pages that hold data (final, incomplete
    // and pending) are listed.
    const bool all = req.value(QStringLiteral("all_status")) == QLatin1String("1");
    const ScanContext ctx { session.perms, current, &server.store() };
    const QList<int> blinded = current->blindedFields(plate);
    auto out = std::make_shared<QByteArray>();
    auto pageStep = [ctx, blinded, out, plate, all](const RecordScan::Page &page) {
        const Store::Row &r = page.row;
        if (r.keys.plate != plate)
            return;
        const PermRow *p = ctx.reader(r);
        QStringList f = splitFields(r.line);
        const int status = f.value(0).toInt();
        if (!p || (!all && (status < 1 || status > 3)))
            return;
        if (!p->blinded)
            for (int at : blinded)
                if (at < f.size())
                    f[at].clear();
        *out += "d|" + joinFields(f).toUtf8() + '\n';
        // A record's queries and reasons follow its line, as the client's
        // listing attaches them.
        for (const QString &l : ctx.listedQueries(r.keys, *p, page.queries))
            *out += "q|" + l.toUtf8() + '\n';
        for (const QString &l : ctx.listedReasons(r.keys, *p, page.reasons))
            *out += "r|" + l.toUtf8() + '\n';
    };
    RecordScan::Reads reads;
    reads.keys.plate = plate;
    reads.queries = RecordScan::Meta::Lines;
    reads.reasons = RecordScan::Meta::Lines;
    return scanReply(reads, pageStep, answerWith(out, "No records of this plate"), out);
}

HttpReply ServiceCommands::queriesOrReasons(const HttpRequest &req, bool queries)
{
    const QString siteText = req.value(QStringLiteral("site"));
    const bool allSites = siteText == QLatin1String("all");
    bool ok = allSites;
    const unsigned site = ok ? 0 : siteText.toUInt(&ok);
    if (!ok)
        return HttpReply::make(kind, 500, "Bad site");
    const ScanContext ctx { session.perms, current, &server.store() };
    auto out = std::make_shared<QByteArray>();
    // The listing's lines are whole query or reason lines, without the
    // "q|" or "r|" of a record's reply.
    auto pageStep = [ctx, out, queries, allSites, site](const RecordScan::Page &page) {
        const Store::Row &r = page.row;
        if (!allSites && ctx.siteOf(r.keys.pid) != site)
            return;
        const PermRow *p = ctx.reader(r);
        if (!p)
            return;
        const QStringList lines
            = queries ? ctx.listedQueries(r.keys, *p, page.queries) : ctx.listedReasons(r.keys, *p, page.reasons);
        for (const QString &l : lines)
            *out += l.toUtf8() + '\n';
    };
    RecordScan::Reads reads;
    if (!allSites)
        reads.keys.allPids = false, reads.keys.pids = current->pidsOfSites([site](unsigned s) { return s == site; });
    reads.keys.heads = true;
    // Only the pages that hold such lines are read.
    reads.keys.holding = queries ? Store::ScanKeys::Holding::Queries : Store::ScanKeys::Holding::Reasons;
    (queries ? reads.queries : reads.reasons) = RecordScan::Meta::Lines;
    // A site with nothing the session may see has no list at all.
    return scanReply(
        reads, pageStep, answerWith(out, queries ? "No queries for this site" : "No reasons for this site"), out);
}

namespace {

// A value sought by pidsbyfield, read once for the request: compared as a
// number with a stored number, else as text.
struct SoughtValue
{
    explicit SoughtValue(const QString &text)
        : trimmed(text.trimmed())
    {
        number = trimmed.toDouble(&isNumber);
    }

    bool holds(const QString &stored, int op) const
    {
        const QString value = stored.trimmed();
        bool numeric = false;
        const double x = isNumber ? value.toDouble(&numeric) : 0;
        const int cmp = numeric ? (x < number ? -1 : x > number ? 1 : 0) : QString::compare(value, trimmed);
        switch (op) {
        case 0:
            return cmp < 0;
        case 1:
            return cmp <= 0;
        case 2:
            return cmp == 0;
        case 3:
            return cmp >= 0;
        case 4:
            return cmp > 0;
        case 5:
            return cmp != 0;
        default:
            return false;
        }
    }

    QString trimmed;
    double number = 0;
    bool isNumber = false;
};

} // namespace

HttpReply ServiceCommands::statusCounts(const HttpRequest &req, bool problems)
{
    auto c = std::make_shared<SearchCriteria>();
    QString tooLong;
    if (!c->read(req.body, tooLong))
        return HttpReply::make(kind, 413, "The search criterion " + tooLong.toUtf8() + " is too long");
    for (const char *key : { "centers", "pids", "visits", "plates" })
        if (!c->has(QLatin1String(key)))
            return HttpReply::make(kind, 500, "The criteria lines are incomplete");
    const ScanContext ctx { session.perms, current, &server.store() };
    // Per level: records pending, lost, incomplete, final; queries
    // pending, unresolved, resolved; reasons pending, rejected, approved.
    struct Counts
    {
        int perLevel[8][10] = {};
        QMap<int, int> perProblem;
    };
    auto counts = std::make_shared<Counts>();
    // The records, then the lost markers, in one pass; each criterion
    // found once.
    const RangeCriterion *pids = c->range(QStringLiteral("pids"));
    const RangeCriterion *centers = c->range(QStringLiteral("centers"));
    const RangeCriterion *visits = c->range(QStringLiteral("visits"));
    const RangeCriterion *plates = c->range(QStringLiteral("plates"));
    // (c keeps what the criteria point to.)
    auto pageStep = [ctx, c, counts, pids, centers, visits, plates](const RecordScan::Page &page) {
        const Store::Row &r = page.row;
        const PermRow *p = ctx.reader(r);
        const uint level = RecordScan::field(r.line, 1).toUInt();
        if (!p || level > 7 || !holds(pids, r.keys.pid) || !holds(centers, ctx.siteOf(r.keys.pid))
            || !holds(visits, r.keys.visit) || !holds(plates, r.keys.plate))
            return;
        int(&n)[10] = counts->perLevel[level];
        if (page.lost) {
            ++n[1];
            return;
        }
        const int status = RecordScan::field(r.line, 0).toInt();
        // A deleted record counts nowhere, nor do its queries and reasons.
        if (status == 7)
            return;
        if (status == 3)
            ++n[0];
        else if (status == 2)
            ++n[2];
        else if (status == 1)
            ++n[3];
        for (const Store::MetaCount &q : page.queryCounts) {
            if (!ctx.listsCounted(*p, q, true))
                continue;
            const int column = statusQueryColumn(q.status.toInt());
            if (column < 0)
                continue;
            n[column] += int(q.count);
            counts->perProblem[q.problem.toInt()] += int(q.count);
        }
        for (const Store::MetaCount &rs : page.reasonCounts) {
            const int column = statusReasonColumn(rs.status.toInt());
            if (column >= 0 && ctx.listsCounted(*p, rs, false))
                n[column] += int(rs.count);
        }
    };
    auto finish = [counts, problems](HttpReply &reply) {
        QByteArray out;
        if (problems) {
            for (auto it = counts->perProblem.constBegin(); it != counts->perProblem.constEnd(); ++it)
                out += QByteArray::number(it.key()) + '|' + QByteArray::number(it.value()) + "|\n";
        } else {
            for (int level = 0; level < 8; ++level) {
                for (int col = 0; col < 10; ++col)
                    out += QByteArray::number(counts->perLevel[level][col]) + '|';
                out += '\n';
            }
        }
        reply.status = 200;
        reply.reason = "OK";
        reply.body = out;
    };
    RecordScan::Reads reads;
    const std::optional<RecordScan::Spans> sites = sitePids(*current, c->range(QStringLiteral("centers")));
    reads.keys = RecordScan::keysFor(
        c->range(QStringLiteral("pids")), sites ? &*sites : nullptr, c->range(QStringLiteral("plates")));
    reads.keys.heads = true;
    reads.queries = RecordScan::Meta::Counts;
    if (problems) {
        // The counts by problem read the pages with queries alone.
        reads.keys.holding = Store::ScanKeys::Holding::Queries;
    } else {
        reads.lostMarkers = true;
        reads.reasons = RecordScan::Meta::Counts;
    }
    return scanReply(reads, pageStep, finish);
}

// A search goes through the pages its keys name a slice at a time
// (RecordScan), its criteria read once, so that no criterion and no store
// makes it hold the other connections.
HttpReply ServiceCommands::recordsByFields(const HttpRequest &req)
{
    auto c = std::make_shared<SearchCriteria>();
    QString tooLong;
    if (!c->read(req.body, tooLong))
        return HttpReply::make(kind, 413, "The search criterion " + tooLong.toUtf8() + " is too long");
    const QString type = c->value(QStringLiteral("type"));
    const bool data = type == QLatin1String("data");
    const bool qcs = type == QLatin1String("qcs");
    if (!data && !qcs && type != QLatin1String("reasons"))
        return HttpReply::make(kind, 500, "The search names no type");
    const ScanContext ctx { session.perms, current, &server.store() };
    auto out = std::make_shared<QByteArray>();
    auto pageStep = [ctx, c, out, data, qcs](const RecordScan::Page &page) {
        const Store::Row &r = page.row;
        // A hit's line: the page's keys, then what the search type reports.
        const auto hit = [&out, &r](std::initializer_list<QString> parts) {
            QString line = QStringLiteral("%1|%2|%3|").arg(r.keys.pid).arg(r.keys.visit).arg(r.keys.plate);
            for (const QString &part : parts)
                line += part + QLatin1Char('|');
            *out += (line + QLatin1Char('\n')).toUtf8();
        };
        const PermRow *p = ctx.reader(r);
        if (!p)
            return;
        QStringList f = splitFields(r.line);
        const uint level = f.value(1).toUInt();
        if (!c->inRange(QStringLiteral("centers"), ctx.siteOf(r.keys.pid))
            || !c->inRange(QStringLiteral("pids"), r.keys.pid) || !c->inRange(QStringLiteral("visits"), r.keys.visit)
            || !c->inRange(QStringLiteral("plates"), r.keys.plate) || !c->inRange(QStringLiteral("validations"), level))
            return;
        // No criterion reads a value the user may not see: masked and
        // hidden fields are blank to it in the record, and their queries
        // and reasons are none of the user's (listedQueries,
        // listedReasons).
        const QList<int> blind = p->blinded ? QList<int>() : ctx.study->blindedFields(r.keys.plate, int(f.size()));
        for (int at : blind)
            if (at < f.size())
                f[at].clear();
        if (data) {
            if (!c->inRange(QStringLiteral("statuses"), f.value(0).toUInt())
                || !c->dayInRange(QStringLiteral("creations"), f.value(f.size() - 2))
                || !c->dayInRange(QStringLiteral("modifications"), f.value(f.size() - 1)))
                return;
            if (c->hasPattern()) {
                const QStringList values = f.mid(7, f.size() - 9);
                if (std::none_of(
                        values.cbegin(), values.cend(), [&](const QString &v) { return c->patternMatches(v); }))
                    return;
            }
            hit({ f.value(0), f.value(1) });
            return;
        }
        if (!qcs) {
            for (const QString &l : ctx.listedReasons(r.keys, *p, page.reasons)) {
                const QStringList rs = splitFields(l);
                const int at = rs.value(7).toInt() + 2;
                if (!c->inRange(QStringLiteral("fields"), rs.value(7).toUInt())
                    || !c->inRange(QStringLiteral("statuses"), rs.value(0).toUInt())
                    || !c->dayInRange(QStringLiteral("creations"), rs.value(10))
                    || !c->dayInRange(QStringLiteral("modifications"), rs.value(11))
                    || (c->hasPattern() && !c->patternMatches(f.value(at)) && !c->patternMatches(rs.value(9))))
                    continue;
                hit({ rs.value(7), rs.value(0) });
            }
            return;
        }
        for (const QStringList &q : ctx.listedQueryFields(r.keys, *p, page.queries)) {
            if (!c->inRange(QStringLiteral("fields"), q.value(7).toUInt())
                || !c->inRange(QStringLiteral("statuses"), q.value(0).toUInt())
                || !c->inRange(QStringLiteral("qcproblem"), q.value(14).toUInt())
                || !c->inRange(QStringLiteral("qctype"), q.value(15).toUInt())
                || !c->inRange(QStringLiteral("qcusage"), q.value(21).toUInt())
                || !c->dayInRange(QStringLiteral("creations"), q.value(18))
                || !c->dayInRange(QStringLiteral("modifications"), q.value(19))
                || !c->dayInRange(QStringLiteral("resolutions"), q.value(20))
                || !c->dayInRange(QStringLiteral("qclastreport"), q.value(9))
                || !c->loginListed(QStringLiteral("creator"), q.value(18))
                || !c->loginListed(QStringLiteral("modifier"), q.value(19))
                || !c->loginListed(QStringLiteral("resolver"), q.value(20))
                || !c->textHolds(QStringLiteral("qcquerytext"), q.value(16))
                || !c->textHolds(QStringLiteral("qcnotetext"), q.value(17))
                || !c->textHolds(QStringLiteral("qcreplytext"), q.value(11))
                || (c->hasPattern() && !c->patternMatches(q.value(13))))
                continue;
            hit({ q.value(7), q.value(14), q.value(0) });
        }
    };
    RecordScan::Reads reads;
    const std::optional<RecordScan::Spans> sites = sitePids(*current, c->range(QStringLiteral("centers")));
    reads.keys = RecordScan::keysFor(
        c->range(QStringLiteral("pids")), sites ? &*sites : nullptr, c->range(QStringLiteral("plates")));
    // A search of queries or reasons reads the pages that hold them alone.
    if (qcs) {
        reads.queries = RecordScan::Meta::Lines;
        reads.keys.holding = Store::ScanKeys::Holding::Queries;
    } else if (!data) {
        reads.reasons = RecordScan::Meta::Lines;
        reads.keys.holding = Store::ScanKeys::Holding::Reasons;
    }
    return scanReply(reads, pageStep, answerWith(out, "No records match the search criteria."), out);
}

HttpReply ServiceCommands::patientsByField(const HttpRequest &req)
{
    QString pastBounds;
    const QHash<QString, QString> x = xmlElements(req.body, QStringLiteral("pidsbyfield"), pastBounds);
    if (!pastBounds.isEmpty())
        return HttpReply::make(kind, 400, pastBoundsReason(pastBounds));
    bool okPlate = false;
    bool okField = false;
    bool okOp = false;
    const unsigned plate = x.value(QStringLiteral("PLATENUM")).toUInt(&okPlate);
    // FIELDNUM is the field's id in the setup; its place in the record line
    // comes from the plate that places it.
    const int fieldId = x.value(QStringLiteral("FIELDNUM")).toInt(&okField);
    const int op = x.value(QStringLiteral("OPCODE")).toInt(&okOp);
    if (!okPlate || !okField || !okOp || op < 0 || op > 5 || !x.contains(QStringLiteral("VALUE")))
        return HttpReply::make(kind, 500, "Bad search request");
    const int at = current->hasPlate(plate) ? current->fieldPosition(plate, fieldId) : -1;
    if (at < 0 || at > current->fieldCount(plate) - 3)
        return HttpReply::make(kind, 404, "No such field");
    const RangeCriterion visits(x.value(QStringLiteral("VISITS")));
    const RangeCriterion levels(x.value(QStringLiteral("LEVELS")));
    const RangeCriterion statuses(x.value(QStringLiteral("STATUSES")));
    const auto sought = std::make_shared<const SoughtValue>(x.value(QStringLiteral("VALUE")));
    const ScanContext ctx { session.perms, current, &server.store() };
    const QList<int> blinded = current->blindedFields(plate);
    auto ids = std::make_shared<QList<quint64>>();
    auto pageStep = [=](const RecordScan::Page &page) {
        const Store::Row &r = page.row;
        if (r.keys.plate != plate)
            return;
        const PermRow *p = ctx.reader(r);
        if (!p)
            return;
        const QStringList f = splitFields(r.line);
        // A value the user may not see is blank to the search, as on the
        // user's pages.
        const bool blind = !p->blinded && blinded.contains(at);
        if (visits.contains(r.keys.visit) && levels.contains(f.value(1).toUInt())
            && statuses.contains(f.value(0).toUInt()) && sought->holds(blind ? QString() : f.value(at), op))
            ids->append(r.keys.pid);
    };
    auto finish = [ids](HttpReply &reply) {
        reply.status = 200;
        reply.reason = "OK";
        reply.body = (rangeText(*ids) + QLatin1Char('\n')).toUtf8();
    };
    RecordScan::Reads reads;
    reads.keys.plate = plate;
    return scanReply(reads, pageStep, finish);
}

HttpReply ServiceCommands::metaStatus(const HttpRequest &req)
{
    QString pastBounds;
    const QHash<QString, QString> x = xmlElements(req.body, QStringLiteral("metastatus"), pastBounds);
    if (!pastBounds.isEmpty())
        return HttpReply::make(kind, 400, pastBoundsReason(pastBounds));
    if (!x.contains(QStringLiteral("PIDS")) || !x.contains(QStringLiteral("TYPE")))
        return HttpReply::make(kind, 500, "Bad meta-status request");
    // The count of the queries (type "qc") or reasons (type "reason") of the
    // pages asked for, or of the pages themselves.
    const QString type = x.value(QStringLiteral("TYPE")).toLower();
    const bool queries = type.startsWith(QLatin1String("qc"));
    const bool reasons = type.startsWith(QLatin1String("reason"));
    // Each range read once; an empty one covers everything.
    const auto range = [&x](const char *element) { return RangeCriterion(x.value(QLatin1String(element))); };
    const RangeCriterion pids = range("PIDS");
    const RangeCriterion visits = range("VISITS");
    const RangeCriterion plates = range("PLATES");
    const RangeCriterion problems = range("PROBLEMS");
    const RangeCriterion statuses = range("STATUSES");
    const RangeCriterion uses = range("USES");
    const ScanContext ctx { session.perms, current, &server.store() };
    auto count = std::make_shared<qint64>(0);
    auto pageStep = [=](const RecordScan::Page &page) {
        const Store::Row &r = page.row;
        const PermRow *p = ctx.reader(r);
        if (!p || !pids.contains(r.keys.pid) || !visits.contains(r.keys.visit) || !plates.contains(r.keys.plate))
            return;
        if (queries) {
            for (const Store::MetaCount &q : page.queryCounts)
                if (ctx.listsCounted(*p, q, true) && problems.contains(q.problem.toUInt())
                    && statuses.contains(q.status.toUInt()) && uses.contains(q.use.toUInt()))
                    *count += q.count;
        } else if (reasons) {
            for (const Store::MetaCount &rs : page.reasonCounts)
                if (ctx.listsCounted(*p, rs, false) && statuses.contains(rs.status.toUInt()))
                    *count += rs.count;
        } else if (statuses.contains(RecordScan::field(r.line, 0).toUInt())) {
            ++*count;
        }
    };
    auto finish = [count](HttpReply &reply) {
        reply.status = 200;
        reply.reason = "OK";
        reply.body = QByteArray::number(*count) + '\n';
    };
    RecordScan::Reads reads;
    reads.keys = RecordScan::keysFor(&pids, nullptr, &plates);
    reads.keys.heads = true;
    if (queries) {
        reads.queries = RecordScan::Meta::Counts;
        reads.keys.holding = Store::ScanKeys::Holding::Queries;
    } else if (reasons) {
        reads.reasons = RecordScan::Meta::Counts;
        reads.keys.holding = Store::ScanKeys::Holding::Reasons;
    }
    return scanReply(reads, pageStep, finish);
}
