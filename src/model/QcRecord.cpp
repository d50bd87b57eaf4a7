/*
 * Reads, edits and writes queries as record lines, and keeps them in maps by field and problem
 * code. A QcRecMap owns a FieldQcList for each field, which in turn owns its queries and holds one
 * for each problem code. A second map of new queries can be laid over the saved ones with
 * setNewMapPtr; the list getters then let a new query replace the saved one with the same field
 * and problem. The counts are taken from those merged lists and pass through the permissions for
 * internal queries. Pointers handed out by the getters stay owned by the maps, while the take
 * methods pass ownership to the caller.
 */
#include "model/QcRecord.h"

#include "model/NoteLine.h"
#include "model/Record.h"
#include "model/WireText.h"

#include <QCoreApplication>
#include <QStringList>

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("QCoreApplication", text);
}

// Queries resolved in the client because a reason was given for the value.
constexpr int resolvedByReason = 2;

// The label of a query's type or use code: 1 and 2 are named, 0 and any
// other code are none.
QString codeLabel(int code, const char *one, const char *two)
{
    switch (code) {
    case 0:
        return tr("None");
    case 1:
        return tr(one);
    case 2:
        return tr(two);
    default:
        // Any unknown code reads as none too, but this text is not translated.
        return QStringLiteral("None");
    }
}

bool isPageProblem(int problem)
{
    // problemCount leaves these codes out, so that it counts field problems only.
    return problem == 21 || problem == 22 || problem == 23;
}

} // namespace

QC_record::QC_record(unsigned int f)
    : field(int(f))
{ }

QC_record::QC_record(const QString &line)
    : level(0)
{
    const QList<QStringView> p = WireText::splitFieldViews(line);
    const int n = int(p.size());
    // A short line is accepted: a missing or non-numeric number reads as 0 and a missing text as
    // empty.
    auto num = [&](int i) { return i < n ? p.at(i).toInt() : 0; };
    auto text = [&](int i) { return i < n ? WireText::unescape(p.at(i)) : QString(); };
    status = num(0);
    level = num(1);
    // Places 2 to 7 are not read here; the keys among them are left to NoteLine. The other places
    // must match the order in which getRecordString writes them.
    NoteLine::readKeys(this, p);
    center = num(8);
    report = text(9);
    page = text(10);
    reply = text(11);
    name = text(12);
    // The value keeps its line breaks as "\n", the form setValue stores.
    if (n > 13)
        value = p.at(13).toString();
    problem = num(14);
    type = num(15);
    query = text(16);
    note = text(17);
    created = text(18);
    modified = text(19);
    resolved = text(20);
    usage = num(21);
}

void QC_record::setKeys(unsigned long long p, unsigned int pl, unsigned int v)
{
    NoteLine::setKeys(this, p, pl, v);
}

void QC_record::setQuery(const QString &text)
{
    query = text.left(500);
}

void QC_record::setNote(const QString &text)
{
    note = text.left(500);
}

void QC_record::setValue(const QString &text)
{
    // The limit applies before the line breaks are replaced, and each of those turns one character
    // into two: 150 characters with three breaks are stored as 153.
    value = text.left(150);
    value.replace(QLatin1Char('\n'), QLatin1String("\\n"));
}

void QC_record::setQcReply(const QString &text, const QString &stamp)
{
    // The stamp counts towards the 500 characters, so a long reply loses the end of its text, not
    // its stamp.
    reply = stamp.isEmpty() ? text : stamp + QLatin1Char(' ') + text;
    reply.truncate(500);
}

QString QC_record::getQcReply(bool withoutStamp) const
{
    if (!withoutStamp || reply.isEmpty())
        return reply;
    // The stamp is taken to be three words parted by single spaces, so the text starts at the
    // fourth: "user day time Done" gives "Done". A reply of three words or fewer has no text.
    return reply.section(QLatin1Char(' '), 3, -1);
}

QString QC_record::getQcReplyUser() const
{
    const QString text = getQcReply(true);
    // Whatever stands before the text is the stamp: "u d t Done" has 10 characters and the text 4,
    // so the first 6 are kept and the trailing space is trimmed.
    return reply.left(reply.size() - text.size()).simplified();
}

int QC_record::getProblemCode() const
{
    // The result is the position in this table, not the code itself: 21 gives 7 and 23 gives 9. An
    // unknown code gives 0, the same as code 0. The loop bound must follow the table's length.
    static const int codes[] = { 0, 1, 2, 3, 4, 5, 6, 21, 22, 23 };
    for (int i = 0; i < 10; ++i) {
        if (codes[i] == problem)
            return i;
    }
    return 0;
}

bool QC_record::isResolved(bool pendingToo) const
{
    if (status >= 3 && status <= 5)
        return true;
    // A pending query counts as resolved only when the caller asks for it.
    return pendingToo && status == 0;
}

QString QC_record::getStatus() const
{
    switch (status) {
    case 0:
        return tr("Pending");
    case 1:
        return tr("New");
    case 2:
        return tr("New, in report not sent");
    case 3:
        return tr("Resolved NA");
    case 4:
        return tr("Resolved irrelevant");
    case 5:
        return tr("Resolved corrected");
    case 6:
        return tr("New, in report and sent");
    case 7:
        return tr("Pending delete");
    default:
        return QStringLiteral("Unknown");
    }
}

QString QC_record::getStatusDisplayLabel() const
{
    // The three kinds of new query show as one.
    return isOutstanding() ? tr("Outstanding") : getStatus();
}

QString QC_record::getType() const
{
    return codeLabel(type, "Q/A", "Refax");
}

QString QC_record::getUse() const
{
    return codeLabel(usage, "External", "Internal");
}

void QC_record::backupAutoResolveByRsn()
{
    // Has to run before the status is changed to pending, or the revert would restore the pending
    // status.
    savedStatus = status;
}

void QC_record::revertAutoResolveByRsn()
{
    // Only a query resolved by a reason and still pending is reverted. Clearing resolveMethod
    // makes a second call do nothing.
    if (resolveMethod != resolvedByReason || status != 0)
        return;
    resolveMethod = 0;
    modified = created;
    resolved.clear();
    status = savedStatus;
}

void QC_record::wildcardTimestamp(QC_record *saved)
{
    // Both parts are read before the reply is rewritten, because they are cut out of it.
    const QString stamp = getQcReplyUser();
    const QString text = getQcReply(true);
    // Only a new or changed reply loses its stamp, so "u d t Done" becomes "* Done"; a reply equal
    // to the saved one keeps its own.
    if (!stamp.isEmpty() && !text.isEmpty()
        && (!saved || saved->getQcReplyUser() != stamp || saved->getQcReply(true) != text))
        reply = QStringLiteral("* ") + text;

    NoteLine::wildcardStamps(this, saved);
    // An unresolved query keeps its empty stamp, so it does not come to look resolved.
    if (!resolved.isEmpty() && (!saved || resolved != saved->resolved))
        resolved = QStringLiteral("*");
}

QString QC_record::getRecordString(Record *record, int study, int centerArg) const
{
    QStringList p;
    p.reserve(22);
    p << QString::number(status) << QString::number(level) << QLatin1String(NoteLine::noImage) << QString::number(study);
    NoteLine::writeKeys(this, p, record);
    // The line holds the field number less 2, so field 10 is written as 8. The subtraction is
    // unsigned and wraps, which makes field 0 come out as -2. A negative centerArg means the
    // query's own center.
    p << QString::number(int(unsigned(field) - 2u)) << QString::number(centerArg >= 0 ? centerArg : center);
    p << WireText::escape(report) << WireText::escape(page) << WireText::escape(reply) << WireText::escape(name)
      << WireText::flatten(value) << QString::number(problem) << QString::number(type) << WireText::escape(query)
      << WireText::escape(note) << WireText::escape(created) << WireText::escape(modified) << WireText::escape(resolved)
      << QString::number(usage);
    return p.join(QLatin1Char('|'));
}

QString qcStatusToLabels(const QString &codes)
{
    static const char *const labels[] = {
        "pending(0)",
        "new, not in report(1)",
        "in report, not sent(2)",
        "resolved, not available(3)",
        "resolved, not relevant(4)",
        "resolved, corrected(5)",
        "in report, sent(6)",
        "deleted(7)",
    };
    QStringList out;
    const QStringList parts = codes.split(QLatin1Char(','), Qt::SkipEmptyParts);
    for (const QString &part : parts) {
        bool ok = false;
        const int c = part.trimmed().toInt(&ok);
        // The range check guards the table index. Unreadable and unknown codes are dropped:
        // "1,x,9,6" gives "new, not in report(1), in report, sent(6)".
        if (ok && c >= 0 && c <= 7)
            out << tr(labels[c]);
    }
    return out.join(QStringLiteral(", "));
}

QString qcTypeToLabels(const QString &codes)
{
    // Digits are replaced wherever they stand and the separators stay: "1,2" gives
    // "clarification(1),correction(2)". The second replacement also runs over the first label, so
    // that label must not contain a 2, in translation either.
    QString s = codes;
    if (s.contains(QLatin1Char('1')))
        s.replace(QLatin1Char('1'), tr("clarification(1)"));
    if (s.contains(QLatin1Char('2')))
        s.replace(QLatin1Char('2'), tr("correction(2)"));
    return s;
}

QString qcUsageToLabels(const QString &codes)
{
    // Works like qcTypeToLabels, with the same condition on the first label.
    QString s = codes;
    if (s.contains(QLatin1Char('1')))
        s.replace(QLatin1Char('1'), tr("external(1)"));
    if (s.contains(QLatin1Char('2')))
        s.replace(QLatin1Char('2'), tr("internal(2)"));
    return s;
}

// ---- FieldQcList

FieldQcList::FieldQcList(int f)
    : field(f)
{ }

FieldQcList::~FieldQcList()
{
    clear();
}

QC_record *FieldQcList::addQc(QC_record *q)
{
    if (!q)
        return nullptr;
    // Without this test, adding a query that is already listed would match its own problem code
    // below and delete it.
    if (queries.contains(q))
        return q;
    for (int i = 0; i < queries.size(); ++i) {
        if (queries.at(i)->problem == q->problem) {
            // The older query with this problem is destroyed, so pointers to it must not be used
            // after the call. The list owns the new one from here on.
            delete queries.takeAt(i);
            break;
        }
    }
    queries.append(q);
    return q;
}

QC_record *FieldQcList::takeQc(QC_record *q)
{
    if (!q)
        return nullptr;
    for (int i = 0; i < queries.size(); ++i) {
        // The query returned may be another object than the one passed in: the listed one with the
        // same problem, now owned by the caller. Without a match the argument itself comes back.
        if (queries.at(i)->problem == q->problem)
            return queries.takeAt(i);
    }
    return q;
}

void FieldQcList::deleteQc(int problem)
{
    for (int i = 0; i < queries.size(); ++i) {
        if (queries.at(i)->problem == problem) {
            delete queries.takeAt(i);
            return;
        }
    }
}

void FieldQcList::clear()
{
    while (!queries.isEmpty())
        delete queries.takeLast();
}

QC_record *FieldQcList::getQc(int problem) const
{
    // Deleted queries are found too; getAllQc and getProbList are the ones that can leave them
    // out.
    for (QC_record *q : queries) {
        if (q->problem == problem)
            return q;
    }
    return nullptr;
}

QList<QC_record *> FieldQcList::getAllQc(bool withDeleted) const
{
    if (withDeleted)
        return queries;
    QList<QC_record *> out;
    for (QC_record *q : queries) {
        if (!q->isDeleted())
            out.append(q);
    }
    return out;
}

int FieldQcList::count(bool withDeleted) const
{
    return int(getAllQc(withDeleted).size());
}

QList<int> FieldQcList::getProbList() const
{
    QList<int> out;
    for (QC_record *q : queries) {
        if (!q->isDeleted())
            out.append(q->problem);
    }
    return out;
}

// ---- QcRecMap

QcRecMap::~QcRecMap()
{
    clear();
}

FieldQcList *QcRecMap::getFieldQcList(int field, bool fromNewMap) const
{
    // Without a map of new queries there is no list, even if this map has one for the field.
    if (fromNewMap)
        return newMap ? newMap->lists.value(field, nullptr) : nullptr;
    return lists.value(field, nullptr);
}

FieldQcList *QcRecMap::addFieldQcList(int field, FieldQcList *list)
{
    if (!list)
        return nullptr;
    if (!lists.contains(field))
        lists.insert(field, list);
    return list;
}

QC_record *QcRecMap::addQc(QC_record *q)
{
    if (!q)
        return nullptr;
    // The field and problem of a query are its keys here, so changing them while it is listed
    // would make later lookups miss it.
    FieldQcList *list = lists.value(q->field, nullptr);
    if (!list) {
        list = new FieldQcList(q->field);
        lists.insert(q->field, list);
    }
    return list->addQc(q);
}

QC_record *QcRecMap::takeQc(QC_record *q)
{
    if (!q)
        return nullptr;
    FieldQcList *list = lists.value(q->field, nullptr);
    // As in FieldQcList, the argument is handed back when nothing is stored for it.
    return list ? list->takeQc(q) : q;
}

void QcRecMap::deleteQc(QC_record *q)
{
    if (!q)
        return;
    if (FieldQcList *list = lists.value(q->field, nullptr))
        list->deleteQc(q->problem);
}

void QcRecMap::deleteAllQc(int field)
{
    // The emptied list stays in the map, so pointers to the list itself remain valid.
    if (FieldQcList *list = lists.value(field, nullptr))
        list->clear();
}

void QcRecMap::clear()
{
    // The map of new queries is only borrowed and is not touched.
    qDeleteAll(lists);
    lists.clear();
}

QC_record *QcRecMap::getQc(int field, int problem) const
{
    FieldQcList *list = lists.value(field, nullptr);
    return list ? list->getQc(problem) : nullptr;
}

namespace {

QList<QC_record *> withoutDeleted(const QList<QC_record *> &in)
{
    QList<QC_record *> out;
    out.reserve(in.size());
    for (QC_record *q : in) {
        if (!q->isDeleted())
            out.append(q);
    }
    return out;
}

} // namespace

QList<QC_record *> QcRecMap::getQcList(int field, bool withDeleted) const
{
    // New queries are taken with their deleted ones, so that a deleted new query still hides the
    // saved one with its problem. If problem 2 is saved and deleted in the new map, leaving it out
    // at once would bring the saved one back; it is filtered out at the end instead.
    QList<QC_record *> fromNew;
    if (newMap) {
        if (FieldQcList *l = newMap->lists.value(field, nullptr))
            fromNew = l->queries;
    }
    QList<QC_record *> own;
    if (FieldQcList *l = lists.value(field, nullptr))
        own = l->getAllQc(withDeleted);
    // The own list was already filtered according to withDeleted.
    if (fromNew.isEmpty())
        return own;
    QList<QC_record *> out = fromNew;
    for (QC_record *q : own) {
        bool seen = false;
        for (QC_record *n : fromNew) {
            if (n->problem == q->problem) {
                seen = true;
                break;
            }
        }
        if (!seen)
            out.append(q);
    }
    return withDeleted ? out : withoutDeleted(out);
}

QList<QC_record *> QcRecMap::getAllQc(bool withDeleted) const
{
    QList<QC_record *> fromNew;
    if (newMap) {
        for (FieldQcList *l : newMap->lists)
            fromNew += l->queries;
    }
    QList<QC_record *> own;
    for (FieldQcList *l : lists)
        own += l->getAllQc(withDeleted);
    if (fromNew.isEmpty())
        return own;
    QList<QC_record *> out = fromNew;
    for (QC_record *q : own) {
        // newMap cannot be null here, since fromNew would then have been empty. A saved query is
        // hidden only if both its field and its problem match a new one.
        const FieldQcList *l = newMap->lists.value(q->field, nullptr);
        if (!l || !l->getQc(q->problem))
            out.append(q);
    }
    return withDeleted ? out : withoutDeleted(out);
}

QList<int> QcRecMap::getProbList(int field) const
{
    QList<int> out;
    for (QC_record *q : getQcList(field, false))
        out.append(q->problem);
    return out;
}

bool QcRecMap::isCounted(const QC_record *q) const
{
    // Without the permission, an internal query still counts if it is pending or resolved and
    // interResQc allows those, or unless this map holds a saved internal query under its field and
    // problem. One with no saved counterpart therefore counts.
    if (!q->isInternal() || interQc)
        return true;
    if (interResQc && (q->isPending() || q->isResolved(false)))
        return true;
    const QC_record *saved = getQc(q->field, q->problem);
    return !(saved && saved->isInternal());
}

bool QcRecMap::internalVisible(const QC_record *q, bool resOrPendingTooSuffices) const
{
    if (!q->isInternal())
        return true;
    if (interQc || (resOrPendingTooSuffices && interResQc))
        return true;
    // Stricter than isCounted: a saved query must exist and must not be internal. An internal
    // query not yet saved thus adds to the total but not to the outstanding ones. getQc looks only
    // in this map, not in the new one.
    const QC_record *saved = getQc(q->field, q->problem);
    return saved && !saved->isInternal();
}

// kind: 0 outstanding, 1 resolved, 2 pending, 3 open field problems.
int QcRecMap::countWhere(const QList<QC_record *> &list, int kind) const
{
    int n = 0;
    for (const QC_record *q : list) {
        bool match = false;
        switch (kind) {
        case 0:
            match = q->isOutstanding();
            break;
        case 1:
            match = q->isResolved(false);
            break;
        case 2:
            match = q->isPending();
            break;
        default:
            match = q->isOutstanding() && !isPageProblem(q->problem);
            break;
        }
        // The permission for resolved and pending internal queries helps only the two kinds that
        // count those.
        if (match && internalVisible(q, kind == 1 || kind == 2))
            ++n;
    }
    return n;
}

int QcRecMap::count(bool withDeleted) const
{
    int n = 0;
    for (const QC_record *q : getAllQc(withDeleted)) {
        if (isCounted(q))
            ++n;
    }
    return n;
}

int QcRecMap::count(int field, bool withDeleted) const
{
    int n = 0;
    for (const QC_record *q : getQcList(field, withDeleted)) {
        if (isCounted(q))
            ++n;
    }
    return n;
}

int QcRecMap::countOutstanding() const
{
    return countWhere(getAllQc(false), 0);
}

int QcRecMap::countResolved() const
{
    // Deleted queries are left out of this and the other counts by status.
    return countWhere(getAllQc(false), 1);
}

int QcRecMap::countPending() const
{
    return countWhere(getAllQc(false), 2);
}

int QcRecMap::countOutstanding(int field) const
{
    return countWhere(getQcList(field, false), 0);
}

int QcRecMap::countResolved(int field) const
{
    return countWhere(getQcList(field, false), 1);
}

int QcRecMap::countPending(int field) const
{
    return countWhere(getQcList(field, false), 2);
}

int QcRecMap::problemCount() const
{
    return countWhere(getAllQc(false), 3);
}

void QcRecMap::setInterQcPerm(bool viewInter, bool viewInterResolved)
{
    interQc = viewInter;
    interResQc = viewInterResolved;
}

void QcRecMap::setNewMapPtr(QcRecMap *map)
{
    // The map is not owned and must outlive its use here; null detaches it. The permissions are
    // copied at this moment, so a later setInterQcPerm on this map does not reach the new one.
    newMap = map;
    if (map)
        map->setInterQcPerm(interQc, interResQc);
}

void QC_record::takeStoredStamps(const QC_record &stored)
{
    // Only the stamps and the reply, which carries a stamp of its own, are replaced; the status
    // and the other texts stay.
    created = stored.created;
    modified = stored.modified;
    resolved = stored.resolved;
    reply = stored.reply;
}
