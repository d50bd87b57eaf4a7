#include "Commands.h"

#include "DurableFile.h"
#include "FaxQueue.h"
#include "PageLines.h"
#include "ReaderLists.h"
#include "RecordScan.h"
#include "ServiceFiles.h"

#include "Permissions.h"
#include "ServiceCommands.h"
#include "Session.h"
#include "StudyFolder.h"
#include "VxServer.h"
#include "editcheck/StreamEncoder.h"

#include <algorithm>

#include <QBuffer>
#include <QDateTime>
#include <QFile>
#include <QImage>
#include <QMap>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <cstdio>
#include <limits>

namespace {

bool sameBytes(const QByteArray &a, const QByteArray &b)
{
    if (a.size() != b.size())
        return false;
    unsigned char diff = 0;
    for (qsizetype i = 0; i < a.size(); ++i)
        diff |= static_cast<unsigned char>(a.at(i) ^ b.at(i));
    return diff == 0;
}

// A line that differs from its stored counterpart in nothing but its stamps
// takes the stored stamps: true when it is such a line. Only a save that
// changes a line stamps it anew, so no save forges who changed it when.
bool keepStoredStamps(QStringList &fields, const QStringList &stored, StampPlaces at)
{
    if (stored.isEmpty() || fields.size() != stored.size())
        return false;
    auto isStamp = [&](int i) { return i == at.created || i == at.modified || (at.resolved >= 0 && i == at.resolved); };
    for (int i = 0; i < fields.size(); ++i)
        if (!isStamp(i) && fields.at(i) != stored.at(i))
            return false;
    for (int p : { at.created, at.modified, at.resolved })
        if (p >= 0 && p < fields.size())
            fields[p] = stored.at(p);
    return true;
}

// Only a record of status 0 that holds no value was made for a lost
// marker alone.
bool madeForMarker(const QStringList &page)
{
    bool blank = page.value(0) == QLatin1String("0") && page.size() > 10;
    for (int i = 7; blank && i < page.size() - 3; ++i)
        blank = page.at(i).isEmpty();
    return blank;
}

// The server keeps the keys of the request in every line it writes. A save
// keeps the key text of the line it replaces where that text is the same
// number in digits alone, so that a control number stored with its leading
// zeros keeps them whatever width a client sends it in; a new line takes
// the numbers.
void keyLine(QStringList &f, const RecordKeys &k, const QStringList &stored = {})
{
    auto key = [&f, &stored](int i, quint64 number) {
        const QString kept = stored.value(i);
        bool ok = !kept.isEmpty();
        for (const QChar c : kept)
            ok = ok && c >= QLatin1Char('0') && c <= QLatin1Char('9');
        f[i] = ok && kept.toULongLong(&ok) == number && ok ? kept : QString::number(number);
    };
    key(3, k.study);
    key(4, k.plate);
    key(5, k.visit);
    key(6, k.pid);
}

// Whether the queries are those of a page never sent, and nothing else
// comes with them: missing-page queries (field 6, problems 21 to 23).
bool missingPageQueriesOnly(const QList<QStringList> &queries, const QList<QStringList> &reasons)
{
    return reasons.isEmpty() && std::all_of(queries.cbegin(), queries.cend(), [](const QStringList &q) {
        const int problem = q.value(14).toInt();
        return q.size() >= 22 && q.at(7).toInt() + 2 == 6 && problem >= 21 && problem <= 23;
    });
}

bool hasAny(const QSet<int> &codes, std::initializer_list<int> wanted)
{
    for (int c : wanted)
        if (codes.contains(c))
            return true;
    return false;
}

// The lines at keys without a page (missing-page queries, a lost page's
// reasons) that the page's lines moved there take the place of: a query of
// the same field and problem, a reason of the same field.
void linesReplacedByMove(
    const Store::PageLines &moving, const Store::PageLines &there, QStringList &queries, QStringList &reasons)
{
    auto place = [](const QString &line, bool query) {
        const QStringList f = splitFields(line);
        return query ? f.value(7) + QLatin1Char('|') + f.value(14) : f.value(7);
    };
    QSet<QString> movingQueries;
    QSet<QString> movingReasons;
    for (const QString &l : moving.queries)
        movingQueries.insert(place(l, true));
    for (const QString &l : moving.reasons)
        movingReasons.insert(place(l, false));
    for (const QString &l : there.queries)
        if (movingQueries.contains(place(l, true)))
            queries.append(l);
    for (const QString &l : there.reasons)
        if (movingReasons.contains(place(l, false)))
            reasons.append(l);
}

// The text of a query's reply, as the client writes it: after its stamp
// (the replier's login and the time, "yy/MM/dd HH:mm:ss", or "*" for the
// server's), or the whole reply when no stamp leads it.
QString replyText(const QString &reply)
{
    if (reply == QLatin1String("*") || reply.startsWith(QLatin1String("* ")))
        return reply.mid(2);
    static const QRegularExpression stamped(QStringLiteral("^\\S+ \\d\\d/\\d\\d/\\d\\d \\d\\d:\\d\\d:\\d\\d(?: |$)"));
    const QRegularExpressionMatch m = stamped.match(reply);
    return m.hasMatch() ? reply.mid(m.capturedLength()) : reply;
}

// A reply to a stored query: the reply itself, its modify stamp, the
// query's level, a status back to pending and the resolve stamp emptied.
// The site and create stamp stay as stored; anything else that differs is
// not a reply.
bool takeAsReply(QStringList &q, const QStringList &stored)
{
    for (int at : { 7, 9, 10, 12, 13, 14, 15, 16, 17, 21 })
        if (q.value(at) != stored.value(at))
            return false;
    if (q.at(0) != stored.value(0) && q.at(0).toInt() != 0)
        return false;
    const int resolved = queryStamps.resolved;
    if (!q.at(resolved).isEmpty() && q.at(resolved) != stored.value(resolved))
        return false;
    q[8] = stored.value(8);
    q[queryStamps.created] = stored.value(queryStamps.created);
    return true;
}

// A transaction of the store that ends rolled back unless it is committed:
// a request refused once it has begun leaves the store as it was.
class Transaction
{
public:
    explicit Transaction(Store &store)
        : db(store)
        , open(store.begin())
    { }
    ~Transaction() { rollback(); }
    Transaction(const Transaction &) = delete;
    Transaction &operator=(const Transaction &) = delete;

    bool isOpen() const { return open; }
    bool commit()
    {
        open = false;
        if (db.commit())
            return true;
        db.rollback();
        return false;
    }
    void rollback()
    {
        if (open)
            db.rollback();
        open = false;
    }

private:
    Store &db;
    bool open;
};

// The server's own check of a new password against its rules text
// ("min,flags,...": bit 0 digit and non-digit, bit 1 lower and upper
// case, bit 2 a special character).
QString passwordProblem(const QString &pw, const QString &rules)
{
    for (const QChar c : pw)
        if (c.unicode() < 32 || c.unicode() > 126)
            return QStringLiteral("Invalid character (only ASCII is allowed)");
    if (pw.contains(QLatin1Char(' ')) || pw.contains(QLatin1Char('&')) || pw.contains(QLatin1Char('=')))
        return QStringLiteral("Invalid characters (space, & or = not allowed)");
    const QStringList items = rules.split(QLatin1Char(','));
    const uint minLength = items.size() >= 7 ? items.at(0).toUInt() : 8;
    const uint flags = items.size() >= 7 ? items.at(1).toUInt() : 1;
    bool digit = false, nonDigit = false, lower = false, upper = false, special = false;
    for (const QChar c : pw) {
        digit |= c.isDigit();
        nonDigit |= !c.isDigit();
        lower |= c >= QLatin1Char('a') && c <= QLatin1Char('z');
        upper |= c >= QLatin1Char('A') && c <= QLatin1Char('Z');
        special |= !c.isLetterOrNumber() && c != QLatin1Char('_');
    }
    if ((flags & 1) && !(digit && nonDigit))
        return QStringLiteral("Must contain number and letter");
    if ((flags & 2) && !(lower && upper))
        return QStringLiteral("Must contain lower case and upper case letter");
    if ((flags & 4) && !special)
        return QStringLiteral("Must contain a special character");
    if (uint(pw.trimmed().size()) < minLength)
        return QStringLiteral("Must contain at least %1 characters").arg(minLength);
    return QString();
}

} // namespace

// The fields of a lost-page marker line: status, level, image, study,
// plate, visit, patient id, reason code, reason text and two stamps.
constexpr int lostMarkerFields = 11;
// The tool that lets a user change a study's setup.
constexpr unsigned setupTool = 2;
// The tool that lets a user import data files into the study's records.
constexpr unsigned importTool = 24;
// The longest login name (the login window takes no more) and e-mail
// address there can be.
constexpr qsizetype maxLoginLength = 16;
constexpr qsizetype maxEmailLength = 254;
// The PBKDF2 rounds of the hash made for a login that does not exist: those
// of the demo users and of every changed password.
constexpr int dummyIterations = 10000;

Commands::Commands(VxServer &srv, Session &s)
    : server(srv)
    , session(s)
{ }

QByteArray Commands::replyKind(const QString &cmd)
{
    static const QHash<QString, QByteArray> kinds = {
        { "authorize", "authorization" },
        { "chpass", "password-changed" },
        { "resetpass", "password-reset" },
        { "getbroadcast", "getbroadcast" },
        { "getstudylist", "studylist" },
        { "setstudy", "setstudy" },
        { "releasestudy", "releasestudy" },
        { "getimage", "image/png" },
        { "getlut", "getlut" },
        { "getrecord", "record" },
        { "putrecord", "recordsaved" },
        { "lock", "lock" },
        { "unlock", "lock" },
        { "reclist", "recordlist" },
        { "ptlist", "patientlist" },
        { "sequence", "sequence" },
        { "getseqs", "seqs" },
        { "changekeys", "keyschanged" },
        { "heartbeat", "heartbeat" },
        { "studyinfo", "studyinfo" },
    };
    // The name of an unknown command never reaches the reply's header.
    return kinds.value(cmd, "error");
}

namespace {

const QSet<QString> &ownCommands()
{
    static const QSet<QString> known = { "authorize", "resetpass", "getbroadcast", "heartbeat", "chpass",
        "getstudylist", "setstudy", "releasestudy", "studyinfo", "getimage", "getlut", "getrecord", "putrecord", "lock",
        "unlock", "reclist", "ptlist", "sequence", "getseqs", "changekeys" };
    return known;
}

} // namespace

bool Commands::gateRefusal(const HttpRequest &req, bool &service, HttpReply &refusal)
{
    const QString cmd = req.value(QStringLiteral("cmd"));
    auto refuse = [&](int status, const QByteArray &why) {
        refusal = HttpReply::make(kind, status, why);
        return true;
    };
    // Record keys are plain decimal numbers wherever a command takes them
    // (the router's identify may leave its plate and visit empty, and checks
    // them itself).
    const bool emptyKeysAllowed = cmd == QLatin1String("identifyrouterimage");
    for (const char *key : { "id", "visit", "plate" })
        if (req.has(QLatin1String(key)) && !(emptyKeysAllowed && req.value(QLatin1String(key)).isEmpty())
            && !HttpRequest::isPlainNumber(req.value(QLatin1String(key))))
            return refuse(400, QByteArray("Parameter ") + key + " is not a plain decimal number");

    const bool own = ownCommands().contains(cmd);
    // The verb follows the command, as the client sends it: a body only
    // with the commands that carry one.
    service = !own || cmd == QLatin1String("studyinfo") ? ServiceCommands::handles(cmd, req) : false;
    const bool wantsPost = service ? ServiceCommands::wantsPost(cmd, req)
                                   : cmd == QLatin1String("putrecord") || cmd == QLatin1String("changekeys");
    if (service)
        kind = ServiceCommands::replyKind(cmd, req);
    if (!own && !service)
        return refuse(404, "Unknown command");
    if (wantsPost != (req.method == "POST"))
        return refuse(500, wantsPost ? "This command needs POST" : "This command needs GET");
    static const QSet<QString> beforeSignIn = { "authorize", "resetpass", "getbroadcast", "heartbeat" };
    if (beforeSignIn.contains(cmd))
        return false;
    if (!session.signedIn)
        return refuse(403, "Not signed in");
    if (session.passwordExpired && cmd != QLatin1String("chpass") && cmd != QLatin1String("releasestudy"))
        return refuse(403, "The password has expired: choose a new one first");
    refreshRights();
    // A body larger than its command takes is refused as its length is
    // read, before a byte of it is.
    if (qMax(req.contentLength, qint64(req.body.size())) > ServiceCommands::bodyLimit(cmd))
        return refuse(413, "Body too large for this command");
    static const QSet<QString> withoutStudy = { "chpass", "getstudylist", "setstudy", "releasestudy" };
    if (withoutStudy.contains(cmd) || service)
        return false;
    if (!(current = server.study(session.study)))
        return refuse(403, "No study selected");
    return false;
}

bool Commands::refusesBeforeBody(const HttpRequest &req, HttpReply &refusal)
{
    const QString cmd = req.value(QStringLiteral("cmd"));
    kind = replyKind(cmd);
    if (cmd == QLatin1String("studyinfo") && StudyFolder::isKnownTable(req.value(QStringLiteral("info"))))
        kind = req.value(QStringLiteral("info")).toUtf8();
    bool service = false;
    if (gateRefusal(req, service, refusal))
        return true;
    if (service)
        return session.signedIn && ServiceCommands(server, session).refusesBeforeBody(req, refusal);
    if (!current)
        return false;
    if (cmd == QLatin1String("putrecord"))
        return putRecordRefusal(req, refusal);
    if (cmd == QLatin1String("changekeys"))
        return changeKeysRefusal(req, refusal);
    return false;
}

HttpReply Commands::run(const HttpRequest &original)
{
    HttpRequest req = original;
    const QString cmd = req.value(QStringLiteral("cmd"));
    kind = replyKind(cmd);
    if (cmd == QLatin1String("studyinfo") && StudyFolder::isKnownTable(req.value(QStringLiteral("info"))))
        kind = req.value(QStringLiteral("info")).toUtf8();

    if (req.has(QStringLiteral("compressed"))) {
        // The body limit holds for what the body inflates to: a small body
        // may stand for gigabytes, and is refused before it fills memory.
        const bool mayPost = session.signedIn && !session.passwordExpired;
        QByteArray plain;
        const qint64 limit = mayPost ? ServiceCommands::bodyLimit(cmd) : maxRequestBodyUnsigned;
        switch (HttpRequest::inflate(req.body, limit, plain)) {
        case HttpRequest::Inflated::Whole:
            break;
        case HttpRequest::Inflated::TooLarge:
            return HttpReply::make(kind, 413, mayPost ? "Body too large" : "Sign in before sending a body");
        case HttpRequest::Inflated::Unreadable:
            return HttpReply::make(kind, 500, "Unreadable compressed body");
        }
        req.body = plain;
    }

    bool service = false;
    HttpReply reply;
    if (!gateRefusal(req, service, reply))
        reply = dispatch(req, service);
    // A reply whose work goes on is compressed once it is whole; any other
    // now, a large body or a stored file by a job of the pool.
    if (req.has(QStringLiteral("compress")) && reply.work)
        reply.compressWhenDone = true;
    else if (req.has(QStringLiteral("compress")))
        compressReply(server.workers(), session.login, reply);
    return reply;
}

HttpReply Commands::dispatch(const HttpRequest &req, bool service)
{
    const QString cmd = req.value(QStringLiteral("cmd"));
    if ((cmd == QLatin1String("putrecord") || cmd == QLatin1String("changekeys")) && req.body.contains('\0'))
        return HttpReply::make(kind, 400, "A record line holds a NUL character");
    if (cmd == QLatin1String("authorize"))
        return authorize(req);
    if (cmd == QLatin1String("resetpass"))
        return resetPassword(req);
    if (cmd == QLatin1String("getbroadcast"))
        return broadcast(req);
    if (cmd == QLatin1String("heartbeat"))
        return HttpReply::make(kind);
    if (cmd == QLatin1String("chpass"))
        return changePassword(req);
    if (cmd == QLatin1String("getstudylist"))
        return studyList(req);
    if (cmd == QLatin1String("setstudy"))
        return selectStudy(req);
    if (cmd == QLatin1String("releasestudy"))
        return releaseStudy();
    if (service)
        return ServiceCommands(server, session).run(req);
    if (cmd == QLatin1String("studyinfo"))
        return studyInfo(req);
    if (cmd == QLatin1String("getimage"))
        return image(req);
    if (cmd == QLatin1String("getlut"))
        return lookupTable(req);
    if (cmd == QLatin1String("getrecord"))
        return getRecord(req);
    if (cmd == QLatin1String("putrecord"))
        return putRecord(req);
    if (cmd == QLatin1String("lock") || cmd == QLatin1String("unlock"))
        return lock(req, cmd == QLatin1String("lock"));
    if (cmd == QLatin1String("reclist"))
        return recordList(req);
    if (cmd == QLatin1String("ptlist"))
        return patientList(req);
    if (cmd == QLatin1String("sequence"))
        return sequence();
    if (cmd == QLatin1String("getseqs"))
        return sequences(req);
    if (cmd == QLatin1String("changekeys"))
        return changeKeys(req);
    return HttpReply::make(kind, 404, "Unknown command");
}

QString Commands::stamp() const
{
    return stamp(session);
}

QString Commands::stamp(const Session &session)
{
    // The local time of the second, written once a second: saves come many
    // to a second.
    static qint64 second = std::numeric_limits<qint64>::min();
    static QString text;
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    if (now != second) {
        text = QDateTime::fromSecsSinceEpoch(now).toString(QStringLiteral("yy/MM/dd HH:mm:ss"));
        second = now;
    }
    return session.login + QLatin1Char(' ') + text;
}

// A line that differs from its stored counterpart in nothing but its stamps
// keeps the stored ones. Any other line says who changed it and when,
// whatever the client wrote there: its modification stamp is the session's;
// its creation stamp stays the stored line's, and is the session's for a
// new line and where the client asks a new one with "*" on a line that may
// be issued anew (Creation::RenewOnAsk: a query issued again as new, a
// reason changed); a resolution stamp stays empty or as stored, and is the
// session's otherwise. The one stamp the client sends that the server
// keeps is a query's stored modification stamp on a change of its status
// alone.
void Commands::restamp(QStringList &f, const QStringList &stored, StampPlaces at, Creation creation) const
{
    restamp(session, f, stored, at, creation);
}

void Commands::restamp(
    const Session &session, QStringList &f, const QStringList &stored, StampPlaces at, Creation creation)
{
    const int created = at.created;
    const int modified = at.modified;
    const int resolved = at.resolved;
    if (keepStoredStamps(f, stored, at) || created < 0 || modified < 0 || created >= f.size() || modified >= f.size())
        return;
    // A query whose status alone changed keeps the modification stamp the
    // server gave it, as the client sends it then: only a change of what it
    // says is a modification.
    bool statusAlone = resolved >= 0 && f.size() == stored.size() && f.at(created) == stored.at(created)
        && f.at(modified) == stored.at(modified);
    for (int i = 1; statusAlone && i < f.size(); ++i)
        statusAlone = i == created || i == modified || i == resolved || f.at(i) == stored.at(i);
    // One stamp for the line: its fields tell the same moment.
    const QString now = stamp(session);
    // A record's creation stamp is its line's second last field, wherever
    // that stands (a page moved to another plate has another length).
    const QString kept = stored.isEmpty()               ? QString()
        : created == f.size() - 2 && stored.size() >= 2 ? stored.at(stored.size() - 2)
                                                        : stored.value(created);
    const bool renew = kept.isEmpty() || (creation == Creation::RenewOnAsk && f.at(created) == QLatin1String("*"));
    f[created] = renew ? now : kept;
    f[modified] = statusAlone ? stored.at(modified) : now;
    if (resolved >= 0 && resolved < f.size() && !f.at(resolved).isEmpty() && f.at(resolved) != stored.value(resolved))
        f[resolved] = now;
}

// A new record that an import writes keeps the stamps its row gives it, for
// a user whose role holds the import right: a creation stamp that is
// neither empty nor "*" is kept, and with it a modification stamp that is
// neither; the others are the server's as restamp wrote them. sent is the
// line as the client sent it; true when a stamp of it was kept.
bool Commands::keepImportStamps(const PermRow &row, const QStringList &sent, QStringList &record) const
{
    const int created = int(record.size()) - 2;
    const int modified = created + 1;
    auto given = [](const QString &stamp) { return !stamp.isEmpty() && stamp != QLatin1String("*"); };
    if (!row.tools.contains(importTool) || sent.size() != record.size() || !given(sent.at(created)))
        return false;
    record[created] = sent.at(created);
    if (given(sent.at(modified)))
        record[modified] = sent.at(modified);
    return true;
}

// A query's reply that is not the one stored says who replied and when: the
// session's login and the server's time, whatever stamp the client wrote;
// a reply without text is none.
void Commands::stampReply(QStringList &query, const QStringList &stored) const
{
    if (query.size() <= replyField || query.at(replyField) == stored.value(replyField))
        return;
    const QString text = replyText(query.at(replyField));
    query[replyField] = text.isEmpty() ? QString() : stamp() + QLatin1Char(' ') + text;
}

// A record line written (a save, a key change, the image review, an
// attached document's line) keeps its stored creation stamp whatever the
// client writes.
void Commands::restampRecord(QStringList &record, const QStringList &stored) const
{
    restampRecord(session, record, stored);
}

void Commands::restampRecord(const Session &session, QStringList &record, const QStringList &stored)
{
    restamp(session, record, stored, StampPlaces::ofRecord(record.size()), Creation::KeepStored);
}

// A query line written (a save, the queries of a page never sent) may ask a
// new creation stamp, and its reply is stamped as the session's.
void Commands::restampQuery(QStringList &query, const QStringList &stored) const
{
    restamp(query, stored, queryStamps, Creation::RenewOnAsk);
    stampReply(query, stored);
}

QString Commands::readerLine(const RecordKeys &k, const PermRow *r, QStringList fields) const
{
    if (!r || !r->blinded)
        blankAt(fields, current->blindedFields(k.plate, int(fields.size())));
    return joinFields(fields);
}

bool Commands::seesBlindedOn(const RecordKeys &k, unsigned plate) const
{
    RecordKeys at = k;
    at.plate = plate;
    const PermRow *r = row(at);
    return r && r->blinded;
}

// A secondary image's line is the line of the page its image was written
// on, and keeps that page's plate where it joins a page of another plate:
// its values are blank for a reader who may not see the masked and hidden
// fields of either plate.
QList<int> Commands::secondaryBlind(const RecordKeys &k, const PermRow *r, const QStringList &line) const
{
    const int size = int(line.size());
    QList<int> out = r && r->blinded ? QList<int>() : current->blindedFields(k.plate, size);
    const unsigned own = line.value(4).toUInt();
    if (own != k.plate && !seesBlindedOn(k, own))
        for (int at : current->blindedFields(own, size))
            if (!out.contains(at))
                out.append(at);
    return out;
}

// A user who may not see the plate's masked and hidden fields writes them
// as they are stored, and a line made anew with them empty (a save, a key
// change on the same plate).
void Commands::holdBlinded(QStringList &f, const QStringList &stored, unsigned plate, const PermRow &row) const
{
    if (row.blinded)
        return;
    const QList<int> blind = current->blindedFields(plate);
    if (stored.isEmpty())
        blankAt(f, blind);
    else
        keepAt(f, stored, blind);
}

// The client of a user who may not see blinded fields sends them blank: on
// the same plate the stored values stay; onto another plate they would be
// lost, so such a move is refused, whether they hold values or not (the
// answer would tell which). Nor does it write values it may not see: on
// another plate the new page's masked and hidden fields start empty.
bool Commands::holdBlindedOnMove(QStringList &f, const QStringList &stored, const RecordKeys &from,
    const RecordKeys &to, const PermRow *oldRow, const PermRow *newRow) const
{
    if (from.plate == to.plate) {
        holdBlinded(f, stored, from.plate, *oldRow);
        return true;
    }
    if (!oldRow->blinded && current->showsBlindedValues(from.plate))
        return false;
    if (!newRow->blinded)
        blankAt(f, current->blindedFields(to.plate));
    return true;
}

bool Commands::mayDeleteQuery(const PermRow &row, const QStringList &query, uint level)
{
    return hasAny(row.qc, { 3, 9 }) && row.writeLevels.contains(level) && Permissions::seesQuery(row, query);
}

bool Commands::mayDeleteReason(const PermRow &row)
{
    return hasAny(row.reason, { 3, 8 });
}

// The query line a save writes (a new query, a change, a deletion with
// status 7) against the query stored in its place (empty for none), at the
// level given: the right to do so, a level the row writes at, and queries
// the user sees, for an internal query hidden from the user is not the
// user's to change, nor may a save make one.
bool Commands::mayWriteQuery(const PermRow &row, const QStringList &query, const QStringList &stored, uint level)
{
    const bool known = !stored.isEmpty();
    const bool allowed = query.at(0).toInt() == 7 ? mayDeleteQuery(row, known ? stored : query, query.at(1).toUInt())
        : known                                   ? hasAny(row.qc, { 2, 4, 5, 8, 11 })
                                                  : hasAny(row.qc, { 1, 7 });
    return allowed && row.writeLevels.contains(level) && (!known || Permissions::seesQuery(row, stored))
        && Permissions::seesQuery(row, query);
}

// The reason line a save writes (a new reason, a change, a deletion with
// status 7), known or not by a reason stored in its place.
bool Commands::mayWriteReason(const PermRow &row, const QStringList &reason, bool known)
{
    return reason.at(0).toInt() == 7 ? mayDeleteReason(row)
        : known                      ? hasAny(row.reason, { 2, 4, 7, 9 }) || row.data.contains(2)
                                     : hasAny(row.reason, { 1, 6 }) || row.data.contains(2);
}

// A page's record changes from the level it is stored at to the level it is
// written at: the one must be a level the row modifies, the other one it
// writes at (a save and the image review alike).
bool Commands::mayModifyPage(const PermRow &row, uint from, uint to)
{
    return row.modifyLevels.contains(from) && row.writeLevels.contains(to);
}

// A page moves to other keys (a key change, the image review's move of a
// secondary image) for a user who changes pages where it stands and makes
// or changes them where it goes.
bool Commands::mayChangeKeys(const PermRow *oldRow, const PermRow *newRow)
{
    return oldRow && newRow && oldRow->data.contains(2) && hasAny(newRow->data, { 1, 2 });
}

// A key change drops queries and reasons as a save deletes them: only
// those the user may delete, each query at the level it stands at (a key
// change may write its page pending at level 0), so never an internal
// query hidden from the user.
bool Commands::mayDropMeta(const PermRow &row, const QStringList &queries, const QStringList &reasons)
{
    for (const QString &line : queries) {
        const QStringList q = splitFields(line);
        if (!mayDeleteQuery(row, q, q.value(1).toUInt()))
            return false;
    }
    return reasons.isEmpty() || mayDeleteReason(row);
}

// The page a key change takes the place of loses its values, queries and
// reasons: it must lie at a level the user may change, hold no masked or
// hidden field the user may not see (whatever they hold: the answer would
// tell), and only queries and reasons the user may delete.
QByteArray Commands::replaceRefusal(const RecordKeys &to, const Store::PageLines &there, const PermRow &row) const
{
    if (!row.changesAt(splitFields(there.record).value(1).toUInt()))
        return "No permission to change the page at the new keys";
    if (!row.blinded && !current->blindedFields(to.plate).isEmpty())
        return "No permission to write over the blinded fields of the page at the new keys";
    if (!mayDropMeta(row, there.queries, there.reasons))
        return "No permission to delete the queries and reasons of the page at the new keys";
    return QByteArray();
}

// A page that gives way to another image as the primary one at its keys (a
// new page filed there, a key change, the image review) keeps its image as a
// secondary record when it has one: only a received page does, a page
// entered on screen ("R" in fifth place) or one without an image
// ("0000/0000000") names none.
bool Commands::keepFormerImage(const RecordKeys &k, const QStringList &page, bool *kept)
{
    const bool hasImage = FaxQueue::isReceivedImage(page.value(2));
    if (kept)
        *kept = hasImage;
    if (!hasImage)
        return true;
    QStringList former = page;
    former[0] = QStringLiteral("4");
    return server.store().putSecondary(k, former.value(2), joinFields(former));
}

// One line of the study's audit log: what was done, by whom and when, the
// keys before and after, and the reason given.
QByteArray Commands::auditLine(
    const QString &what, const RecordKeys &from, const RecordKeys &to, const QString &reason) const
{
    const QString text = oneLine(reason);
    return QStringLiteral("%1|%2|%3,%4,%5|%6,%7,%8|%9\n")
        .arg(what, stamp())
        .arg(from.pid)
        .arg(from.visit)
        .arg(from.plate)
        .arg(to.pid)
        .arg(to.visit)
        .arg(to.plate)
        .arg(text)
        .toUtf8();
}

QString Commands::oneLine(const QString &text)
{
    QString line = text;
    return line.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
}

// A reason the user typed, as one field of an audit line: it cannot end
// the line or add fields to it.
QString Commands::auditReason(const QString &reason)
{
    QString text = reason;
    return text.replace(QLatin1Char('|'), QLatin1Char('?'));
}

void Commands::writeAudit(const QByteArray &lines) const
{
    if (lines.isEmpty() || !current)
        return;
    DurableFile::append(current->path() + QStringLiteral("/audit.log"), lines);
}

// ---- sign-in and passwords ------------------------------------------------

// The password is hashed on a thread of the server's pool: a sign-in,
// however many come at once, holds up no other connection. The answer is
// made on the server's thread once the hash is in.
HttpReply Commands::authorize(const HttpRequest &req)
{
    const QString login = req.value(QStringLiteral("username"));
    const QByteArray password = req.value(QStringLiteral("password")).toUtf8();
    UserRecord u;
    const bool known = !login.isEmpty() && server.store().user(login, u) && u.iterations > 0;
    const int wait = server.signInWait(login, known);
    // The attempt counts as failed until its hash says otherwise: attempts
    // made side by side meanwhile wait after it, as they would after an
    // answer.
    server.signInOutcome(login, known, false);
    // An unknown login is hashed like a real one, so the time an answer
    // takes does not tell which logins exist.
    static const QByteArray dummySalt = QByteArray::fromHex("5d0f3c27a1e84b96c2d7a08e4f1b6c93");
    const QByteArray salt = known ? u.salt : dummySalt;
    const int iterations = known ? u.iterations : dummyIterations;
    HttpReply reply = HttpReply::make(kind);
    VxServer *srv = &server;
    Session *own = &session;
    // The login's attempts wait behind each other, but behind no more than
    // its connections could make. Past that, the attempt that stands
    // furthest behind gives way: one of a connection that sent more wrong
    // passwords of the login, and of those, the one of the connection
    // opened last. So the attempts a flood of the login keeps waiting are
    // bounded, and the server stays up; what it cannot do is tell the
    // flood's attempts from the user's, which the flood may keep out.
    WorkerPool::Turn turn;
    turn.waitMs = wait;
    turn.mostWaiting = VxServer::mostSignInsWaiting;
    turn.behind = { session.wrongPasswords.of(VxServer::signInKey(login)), session.arrival };
    turn.gaveWay = HttpReply::make(kind, 503,
        "More than " + QByteArray::number(VxServer::mostSignInsWaiting)
            + " sign-ins of this login are waiting: try again in a moment");
    auto answer = [srv, own, req, known, u](HttpReply hashed) {
        return Commands(*srv, *own).signIn(req, known && sameBytes(hashed.body, u.hash), u);
    };
    reply.work = std::make_shared<PooledReply>(
        server.workers(), login,
        [password, salt, iterations] {
            HttpReply hashed;
            hashed.body = VxServer::hashPassword(password, salt, iterations);
            return hashed;
        },
        std::move(answer), turn);
    return reply;
}

// The connection has waited out the login's failures before the hash.
HttpReply Commands::signIn(const HttpRequest &req, bool good, const UserRecord &u)
{
    kind = replyKind(QStringLiteral("authorize"));
    const QString login = req.value(QStringLiteral("username"));
    if (!good) {
        // A failed sign-in ends the session the connection held.
        if (session.signedIn)
            endSession();
        session.wrongPasswords.add(VxServer::signInKey(login));
        return HttpReply::make(kind, 403, "Invalid login name or password");
    }
    server.signInOutcome(login, true, true);

    // One login holds a few connections (a client, its second window, a
    // batch run), never every file of the server: past the bound a new one
    // is refused, and the connections it holds are served on.
    const bool again = session.signedIn && session.login == login;
    if (!again && server.sessionsOf(login, session.id) >= VxServer::mostSessionsPerLogin) {
        return HttpReply::make(kind, 403,
            "This login is signed in on " + QByteArray::number(VxServer::mostSessionsPerLogin)
                + " connections: close one of them to sign in here");
    }

    // A new sign-in on the connection starts a new session.
    endSession();
    session.signedIn = true;
    session.login = login;
    session.tool = req.value(QStringLiteral("prog"));
    session.since = QDateTime::currentSecsSinceEpoch();

    const qint64 days = qMax<qint64>(0, QDate::currentDate().daysTo(u.expiry));
    session.passwordExpired = days <= 0;
    QStringList lines;
    lines << QStringLiteral("Time:") + QDateTime::currentDateTime().toString(QStringLiteral("yyyy/MM/dd HH:mm:ss"))
          << QStringLiteral("PassExpiry:%1").arg(days)
          << QStringLiteral("isRouterUser:") + (u.router ? QStringLiteral("true") : QStringLiteral("false"))
          << QStringLiteral("IsSysAdmin:") + (u.sysAdmin ? QStringLiteral("true") : QStringLiteral("false"))
          << QStringLiteral("StudyAdmins:") + u.studyAdmins << QStringLiteral("PasswordRules:") + server.passwordRules()
          << QStringLiteral("ServerVersion:2016.0.1") << QStringLiteral("UserEmail:") + u.email
          << QStringLiteral("UserFullName:") + u.fullName << QStringLiteral("MaxMediaSize:10485760");
    return HttpReply::make(kind, 200, "OK", (lines.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8());
}

// Every lock of the session goes, and the connection is signed out.
void Commands::endSession()
{
    server.sessionEnded(session);
    session.end();
}

HttpReply Commands::changePassword(const HttpRequest &req)
{
    const QString login = req.value(QStringLiteral("username"));
    const QString password = req.value(QStringLiteral("password"));
    if (login != session.login)
        return HttpReply::make(kind, 403, "Only the signed-in user's password can be changed");
    const QString problem = passwordProblem(password, server.passwordRules());
    if (!problem.isEmpty())
        return HttpReply::make(kind, 403, problem.toUtf8());
    UserRecord u;
    if (!server.store().user(login, u))
        return HttpReply::make(kind, 403, "Unknown user");
    // The rules' validity is the longest a new password may last.
    const int longest = server.passwordRules().split(QLatin1Char(',')).value(2).toInt();
    int days = longest;
    if (req.has(QStringLiteral("validity")) && req.value(QStringLiteral("validity")).toInt() > 0)
        days = req.value(QStringLiteral("validity")).toInt();
    if (longest > 0 && days > longest)
        return HttpReply::make(
            kind, 403, QStringLiteral("A password may be valid for at most %1 days").arg(longest).toUtf8());
    if (days <= 0)
        days = 90;
    QByteArray salt(16, '\0');
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(salt.data()), 4);
    u.salt = salt;
    u.iterations = qMax(u.iterations, 10000);
    u.hash = VxServer::hashPassword(password.toUtf8(), u.salt, u.iterations);
    u.expiry = QDate::currentDate().addDays(days);
    if (!server.store().putUser(u))
        return HttpReply::make(kind, 500, "Cannot store the password");
    session.passwordExpired = false;
    // Whoever signed in with the old password is signed out; this session,
    // which knew it, goes on.
    server.endSessionsOf(login, session.id);
    return HttpReply::make(kind);
}

HttpReply Commands::resetPassword(const HttpRequest &req)
{
    const QString login = req.value(QStringLiteral("username"));
    const QString email = req.value(QStringLiteral("email"));
    // A refused request writes nothing: a name longer than a login can be
    // or an address longer than any address is refused before the store
    // is even asked, and only a matching login and address is recorded.
    UserRecord u;
    if (login.isEmpty() || login.size() > maxLoginLength || email.isEmpty() || email.size() > maxEmailLength
        || !server.store().user(login, u) || u.email.compare(email, Qt::CaseInsensitive) != 0)
        return HttpReply::make(kind, 403, "Unknown login name or e-mail address");
    if (!server.store().addResetRequest(login, email))
        return HttpReply::make(kind, 500, "The request could not be recorded");
    return HttpReply::make(kind);
}

HttpReply Commands::broadcast(const HttpRequest &req)
{
    const QString type = req.value(QStringLiteral("type"));
    if (!StudyFolder::isSafeName(type))
        return HttpReply::make(kind, 404, "No broadcast of this type");
    return HttpReply::stored(kind, server.dataDir() + QStringLiteral("/broadcast/") + type + QStringLiteral(".html"),
        "No broadcast of this type");
}

// ---- studies --------------------------------------------------------------

HttpReply Commands::studyList(const HttpRequest &req)
{
    QString body;
    UserRecord u;
    server.store().user(session.login, u);
    for (unsigned n : server.studyNumbers()) {
        StudyFolder *st = server.study(n);
        Permissions p;
        const bool hasRole = p.load(st->permissionXml(session.login), session.login, n);
        // A system administrator's full list holds every study.
        if (!hasRole && !(u.sysAdmin && req.has(QStringLiteral("all"))))
            continue;
        // The full list and the administration list show studies without a
        // setup too; the administration list only those the user administers.
        const bool admin = u.sysAdmin || RangeText(u.studyAdmins).contains(n);
        if (req.has(QStringLiteral("admin")) && !admin)
            continue;
        if (!st->hasSetup() && !req.has(QStringLiteral("nosetup")) && !(req.has(QStringLiteral("all")) && admin))
            continue;
        // The program's own list holds only the studies it may work in.
        if (req.has(QStringLiteral("checktoolperms")) && !p.grantsProgramTabs())
            continue;
        body += QStringLiteral("%1|%2|\n").arg(n).arg(st->name());
    }
    return HttpReply::make(kind, 200, "OK", body.toUtf8());
}

HttpReply Commands::selectStudy(const HttpRequest &req)
{
    bool ok = false;
    const unsigned number = req.value(QStringLiteral("study")).toUInt(&ok);
    StudyFolder *st = ok ? server.study(number) : nullptr;
    if (!st)
        return HttpReply::make(kind, 404, "No such study");
    const QByteArray xml = st->permissionXml(session.login);
    Permissions p;
    if (!p.load(xml, session.login, number))
        return HttpReply::make(kind, 403, "You do not have permission on this study!",
            "<VESSARO><ERROR CODE=\"403\">You do not have permission on this study!</ERROR>"
            "</VESSARO>\n");
    if (session.study != number)
        releaseStudyLocks();
    session.study = number;
    session.perms = p;
    session.permsXml = xml;
    session.permsPath = st->permissionPath(session.login);
    session.permsSettled = false;
    return HttpReply::make(kind, 200, "OK", xml);
}

// A session works with the rights its study's permission XML gives now,
// not those of its select-study: a role changed or withdrawn meanwhile
// holds from the session's next request on, and a session left without a
// role in the study has it selected no longer (its locks there released).
void Commands::refreshRights()
{
    if (session.study == 0)
        return;
    const FileState file = FileState::of(session.permsPath);
    if (session.permsSettled && file == session.permsFile)
        return;
    const StudyFolder *st = server.study(session.study);
    const QByteArray xml = st ? st->permissionXml(session.login) : QByteArray();
    // A file changed a moment ago may change again within the same tick of
    // the file system's clock, its state the same: it is read at every
    // request until it has lain still longer.
    session.permsFile = file;
    session.permsSettled = file.settled();
    if (xml == session.permsXml)
        return;
    session.permsXml = xml;
    if (session.perms.load(xml, session.login, session.study))
        return;
    releaseStudyLocks();
    session.study = 0;
    session.perms = Permissions();
}

// The locks that belong to the study the session leaves: its pages, its
// saved lists, its data locks and its incoming pages.
void Commands::releaseStudyLocks()
{
    server.locks().releaseAll(session.id);
    for (const char *prefix : { "list:", "incoming:" })
        server.namedLocks().releasePrefix(session.id, QLatin1String(prefix));
    server.namedLocks().releasePrefix(session.id, QStringLiteral("data:%1:").arg(session.study));
}

HttpReply Commands::releaseStudy()
{
    releaseStudyLocks();
    session.study = 0;
    session.perms = Permissions();
    session.permsXml.clear();
    session.permsPath.clear();
    return HttpReply::make(kind);
}

HttpReply Commands::studyInfo(const HttpRequest &req)
{
    const QString info = req.value(QStringLiteral("info"));
    if (!StudyFolder::isKnownTable(info))
        return HttpReply::make(kind, 404, "Unknown study information");
    StudyFolder *st = current;
    const Permissions *perms = &session.perms;
    Permissions otherPerms;
    quint64 other = session.study;
    // A "study" that names no study is refused, never read as the
    // selected one.
    if (req.has(QStringLiteral("study")) && (!req.number(QStringLiteral("study"), other) || other == 0))
        return HttpReply::make(kind, 404, "No such study");
    if (other != session.study) {
        st = other <= std::numeric_limits<unsigned>::max() ? server.study(unsigned(other)) : nullptr;
        if (!st)
            return HttpReply::make(kind, 404, "No such study");
        if (!otherPerms.load(st->permissionXml(session.login), session.login, unsigned(other)))
            return HttpReply::make(kind, 403, "You do not have permission on this study!");
        perms = &otherPerms;
    }
    // The setup asked for changing needs the setup tool in a study that is
    // not read-only.
    if (info == QLatin1String("setup") && req.has(QStringLiteral("checkwriteperm"))) {
        if (!perms->hasTool(setupTool))
            return HttpReply::make(kind, 403, "You do not have permission to change the setup of this study");
        if (perms->readOnly())
            return HttpReply::make(kind, 403, "The study is read-only");
    }
    QByteArray body;
    // A study without a setup answers with an empty one: the program then
    // knows that the setup has yet to be defined.
    if (!st->table(info, body) && info != QLatin1String("setup"))
        return HttpReply::make(kind, 404, "Not found");
    if (info == QLatin1String("editchecks"))
        return editChecks(*st, body);
    return HttpReply::make(kind, 200, "OK", body);
}

// The study's edit-check source text goes out as the compiled stream the
// client reads; a source the encoder cannot read is the server's fault.
HttpReply Commands::editChecks(const StudyFolder &st, const QByteArray &source)
{
    QByteArray stream;
    QString why;
    if (!StreamEncoder::encode(source, "editchecks.src", stream, &why)) {
        why.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
        std::fprintf(stderr, "vxserver: study %u edit checks: %s\n", st.number(), why.toLocal8Bit().constData());
        return HttpReply::make(kind, 500, why.toUtf8());
    }
    return HttpReply::make(kind, 200, "OK", stream);
}

// A page image reaches only those who may read a page that carries it (as
// primary or secondary image, at a level they may see), and a page not yet
// filed only those who work the Faxes tab. Backgrounds belong to every
// user of the study.
bool Commands::maySeeImage(const QString &imageId) const
{
    return imageAccess(imageId) == ImageReadable;
}

Commands::ImageAccess Commands::imageAccess(const QString &imageId) const
{
    if (imageId.startsWith(QLatin1Char('$')))
        return ImageReadable;
    QString raster = imageId;
    const int dot = int(raster.lastIndexOf(QLatin1Char('.')));
    if (dot > 0)
        raster = raster.left(dot);
    const QList<Store::Row> pages = server.store().pagesWithImage(session.study, raster);
    for (const Store::Row &page : pages) {
        const PermRow *r = row(page.keys);
        if (r && r->getLevels.contains(page.line.section(QLatin1Char('|'), 1, 1).toUInt()))
            return ImageReadable;
    }
    // The queue of new pages is read only where it can decide.
    const bool faxTab = session.perms.hasFaxTab();
    if (!faxTab && !pages.isEmpty())
        return ImageHidden;
    const bool queued = inQueue(raster);
    if (queued && faxTab)
        return ImageReadable;
    return pages.isEmpty() && !queued ? ImageUnclaimed : ImageHidden;
}

bool Commands::inQueue(const QString &image) const
{
    if (image != queueLookup.image || queueLookup.holds < 0) {
        queueLookup.image = image;
        queueLookup.holds = FaxQueue::contains(current->path(), image) ? 1 : 0;
    }
    return queueLookup.holds == 1;
}

bool Commands::mayReadImage(const QString &imageId)
{
    current = server.study(session.study);
    return current && maySeeImage(imageId);
}

bool Commands::readsImageCovered(const QString &imageId, const QByteArray &stored)
{
    current = server.study(session.study);
    if (!current)
        return true;
    HttpRequest asked;
    asked.params.append({ QStringLiteral("imageid"), imageId });
    const HttpReply asRead = image(asked);
    // Work still to do is the covering of its boxes.
    return asRead.status != 200 || asRead.work || asRead.body != stored;
}

// A page saved names an image it may carry: the one it carries, none, one
// stored that the user may read (a new page filed by a Faxes tab user among
// them), or a name `sequence` gave this session that no page the user may
// not read carries (the name of a page entered on screen, of an image the
// client stores or has just stored). Naming another page's image would open
// it to the user, and a name claimed before its image is stored would open
// the image that another stores under it.
bool Commands::mayNameImage(const QString &image, const QString &stored) const
{
    if (image == stored || image.isEmpty() || image == QLatin1String("0000/0000000"))
        return true;
    const ImageAccess access = imageAccess(image);
    if (givenToLogin(image))
        return access != ImageHidden;
    return access == ImageReadable && current->hasImage(image);
}

// A new page of the queue is filed by the session that holds it: while
// one does, no other names it on a page.
QString Commands::incomingHolder(const QString &image) const
{
    if (image.isEmpty() || image.startsWith(QLatin1String("0000")))
        return QString();
    const QString holder = server.namedLocks().heldByOther(session.id, FaxQueue::lockName(session.study, image));
    return holder.isEmpty() || !inQueue(image) ? QString() : holder;
}

// A page names a new image only where no other session files it from the
// queue of new pages and the user may name it: a save, a key change and the
// image review ask alike.
bool Commands::imageNamingRefused(const QString &image, const QString &stored, HttpReply &refusal) const
{
    const QString holder = incomingHolder(image);
    if (!holder.isEmpty())
        refusal = HttpReply::make(kind, 409, "Page locked by another user: " + holder.toUtf8());
    else if (!mayNameImage(image, stored))
        refusal = HttpReply::make(kind, 403, "No permission on this image");
    else
        return false;
    return true;
}

bool Commands::givenToLogin(const QString &image) const
{
    // "yywwRnnnn" and three digits; a document has "/" in place of the "R".
    const QString prefix = sequencePrefixOf(image);
    QString login;
    unsigned study = 0;
    return !prefix.isEmpty() && image.at(4) != QLatin1Char('_')
        && server.store().prefixOwner(prefix, login, study) && login == session.login && study == session.study;
}

QList<unsigned> Commands::platesToCover(const QString &raster) const
{
    QList<unsigned> plates;
    auto add = [&](unsigned plate) {
        if (!plates.contains(plate) && current->showsBlindedValues(plate))
            plates.append(plate);
    };
    // An image the client attached to a page (a document, a photo) is not a
    // page on which the plate's fields were written while it stays one of
    // the page's secondary images. Made a page's primary image, by whatever
    // request (the image review, a key change, a save that names it), it
    // stands for that page and is covered as any page image is.
    const bool attached = server.store().isAttached(session.study, raster);
    // Every page that carries the image has its boxes covered for a reader
    // who may not see its blinded values there, the pages the reader may
    // not read at all among them.
    // A page that carries it as a secondary image covers the boxes of the
    // image's own plate too, the plate of the page it was written on.
    for (const Store::Row &page : server.store().pagesWithImage(session.study, raster)) {
        const bool primary = server.store().record(page.keys).section(QLatin1Char('|'), 2, 2) == raster;
        if (attached && !primary)
            continue;
        const PermRow *r = row(page.keys);
        if (!(r && r->blinded))
            add(page.keys.plate);
        if (primary)
            continue;
        for (const QString &line : server.store().secondaries(page.keys)) {
            const unsigned own = line.section(QLatin1Char('|'), 4, 4).toUInt();
            if (line.section(QLatin1Char('|'), 2, 2) == raster && !seesBlindedOn(page.keys, own))
                add(own);
        }
    }
    for (const FaxQueue::Page &p : FaxQueue::pages(current->path())) {
        if (p.image != raster)
            continue;
        if (!seesBlindedOnNewPage(session, *current, p))
            add(p.plate.toUInt());
    }
    return plates;
}

bool Commands::seesBlindedOnNewPage(const Session &session, const StudyFolder &study, const FaxQueue::Page &page)
{
    const quint64 pid = page.pid.toULongLong();
    const unsigned plate = page.plate.toUInt();
    return session.perms.seesBlindedOnNewPage(
        !page.pid.isEmpty() && study.hasPlate(plate), pid, study.siteOf(pid), page.visit.toUInt(), plate);
}

namespace {

// The boxes of one plate's blinded fields and the frame they are placed in:
// the plate's page, empty when it is not known. Not placed when the boxes
// leave out where some of those fields stand.
struct PlateBoxes
{
    QSize frame;
    QList<QRect> boxes;
    bool placed = true;
};

// The page image with the plates' boxes filled white: the boxes are in the
// coordinates of their frame, and an image of another size (the
// high-resolution one, a photo of the page) has them scaled. Boxes without
// a frame say nothing of where they stand on the image, nor do boxes not
// placed say where the values they leave out stand: the image is then
// covered whole. False when the image cannot be read or written again. It
// reads nothing of the study, so it runs on any thread.
bool coverBoxes(QByteArray &bytes, QString &format, const QList<PlateBoxes> &plates)
{
    QImage page = QImage::fromData(bytes);
    if (page.isNull())
        return false;
    page = page.convertToFormat(page.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    auto fill = [&page](const QRect &onPage) {
        for (int y = onPage.top(); y <= onPage.bottom(); ++y) {
            QRgb *line = reinterpret_cast<QRgb *>(page.scanLine(y));
            std::fill(line + onPage.left(), line + onPage.right() + 1, qRgb(255, 255, 255));
        }
    };
    const bool whole = std::any_of(
        plates.cbegin(), plates.cend(), [](const PlateBoxes &p) { return !p.placed || p.frame.isEmpty(); });
    if (whole)
        fill(page.rect());
    for (const PlateBoxes &plate : plates) {
        if (whole)
            break;
        const double sx = double(page.width()) / plate.frame.width();
        const double sy = double(page.height()) / plate.frame.height();
        for (const QRect &box : plate.boxes) {
            // A margin takes in strokes that run over the box's edge.
            const QRectF margin = QRectF(box).adjusted(-3, -3, 3, 3);
            fill(QRectF(margin.x() * sx, margin.y() * sy, margin.width() * sx, margin.height() * sy)
                     .toAlignedRect()
                     .intersected(page.rect()));
        }
    }
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    if (!page.save(&buffer, format.toUtf8().constData())) {
        out.clear();
        buffer.seek(0);
        if (!page.save(&buffer, "png"))
            return false;
        format = QStringLiteral("png");
    }
    bytes = out;
    return true;
}

} // namespace

HttpReply Commands::image(const HttpRequest &req)
{
    const QString id = req.value(QStringLiteral("imageid"));
    QString path;
    QString format;
    // The right is asked first: a name the user may not read gets the same
    // answer whether an image is stored under it or not, so the answer
    // never tells when one arrives.
    if (!maySeeImage(id))
        return HttpReply::make("image/png", 403, "No permission on this image");
    if (!current->imageFile(id, req.has(QStringLiteral("hdimage")), path, format))
        return HttpReply::make("image/png", 404, "No such image");
    // An image that goes as stored is sent from disk as the client takes it.
    const auto asStored = [&] { return HttpReply::stored("image/" + format.toUtf8(), path, "No such image"); };
    if (id.startsWith(QLatin1Char('$')))
        return asStored();
    // A page image shows its fields' values as they were written: a user who
    // may not see the masked and hidden ones gets their boxes covered. The
    // documents a record carries (PDF, DICOM, sound, film) are no page image
    // while they stay its secondary images (platesToCover leaves them out).
    QString raster = id;
    const int dot = int(raster.lastIndexOf(QLatin1Char('.')));
    if (dot > 0)
        raster = raster.left(dot);
    const QList<unsigned> plates = platesToCover(raster);
    if (plates.isEmpty())
        return asStored();
    // What cannot be covered is not shown: a page whose image is a PDF or
    // another document has no boxes to fill.
    static const QStringList pageFormats = { QStringLiteral("png"), QStringLiteral("jpg"), QStringLiteral("bmp"),
        QStringLiteral("tif"), QStringLiteral("gif") };
    if (!pageFormats.contains(format))
        return HttpReply::make("image/png", 403,
            "No permission on this image: its blinded fields cannot be covered in the format it is stored in");
    // The boxes are covered on a thread of the server's pool, from a copy of
    // the study's tables: a large page holds up no other connection, and one
    // user's pages take their turns.
    return pooledReply(
        server.workers(), session.login, "image/png", 0, [study = *current, plates, path, format]() mutable {
            QByteArray bytes;
            if (!readFile(path, bytes))
                return HttpReply::make("image/png", 404, "No such image");
            QList<PlateBoxes> boxes;
            for (unsigned plate : plates)
                boxes.append({ study.pageSize(plate), study.blindedBoxes(plate), !study.blindedBoxesUnknown(plate) });
            if (!coverBoxes(bytes, format, boxes))
                return HttpReply::make("image/png", 500, "The page image could not be read");
            return HttpReply::make("image/" + format.toUtf8(), 200, "OK", bytes);
        });
}

HttpReply Commands::lookupTable(const HttpRequest &req)
{
    const QString key = req.value(QStringLiteral("key"));
    if (key.isEmpty())
        return HttpReply::stored(
            kind, current->lookupTableFile(req.value(QStringLiteral("name"))), "No such lookup table");
    QByteArray table;
    if (!current->lookupTable(req.value(QStringLiteral("name")), table))
        return HttpReply::make(kind, 404, "No such lookup table");
    // With a key, only the entry of that key (and the table's header lines).
    QByteArray out;
    for (const QByteArray &line : table.split('\n')) {
        const QString text = QString::fromUtf8(line).remove(QLatin1Char('\r'));
        if (text.startsWith(QLatin1Char('#')) || text.section(QLatin1Char('|'), 0, 0) == key)
            out += line + '\n';
    }
    return HttpReply::make(kind, 200, "OK", out);
}

// ---- records --------------------------------------------------------------

bool Commands::keysFrom(const HttpRequest &req, RecordKeys &k, bool needVisit, bool needPlate) const
{
    bool ok = false;
    k.study = session.study;
    k.pid = req.value(QStringLiteral("id")).toULongLong(&ok);
    if (!ok)
        return false;
    if (needVisit) {
        k.visit = req.value(QStringLiteral("visit")).toUInt(&ok);
        if (!ok)
            return false;
    }
    if (needPlate) {
        k.plate = req.value(QStringLiteral("plate")).toUInt(&ok);
        if (!ok)
            return false;
    }
    return true;
}

const PermRow *Commands::row(const RecordKeys &k) const
{
    return session.perms.governing(k.pid, current->siteOf(k.pid), k.visit, k.plate);
}

QString Commands::recordLines(const RecordKeys &k, const PermRow *r)
{
    return pageReply(k, r, server.store().pageLines(k));
}

QString Commands::pageReply(
    const RecordKeys &k, const PermRow *r, const Store::PageLines &page, const QStringList *recordFields)
{
    QStringList f = recordFields ? *recordFields : splitFields(page.record);
    if (f.isEmpty()) {
        // A page never sent: its missing-page queries only, no record line.
        QString out;
        for (const QString &l : page.queries)
            if (listsQuery(*current, k.plate, *r, splitFields(l)))
                out += QStringLiteral("q|") + l + QLatin1Char('\n');
        return out;
    }
    const bool hidden = !r->getLevels.contains(f.value(1).toUInt());
    if (hidden) {
        // The page exists but lies at a level the user may not see: its
        // keys only, with the hidden status; every field after the keys is
        // cleared up to the stamps.
        f[0] = QStringLiteral("9");
        for (int i = 7; i < StampPlaces::ofRecord(f.size()).created; ++i)
            f[i].clear();
        return QStringLiteral("d|") + joinFields(f) + QLatin1Char('\n');
    }
    // Masked and hidden fields reach only users who may see blinded fields.
    // A line with none blanked goes as stored.
    const QList<int> blind = r->blinded ? QList<int>() : current->blindedFields(k.plate, int(f.size()));
    blankAt(f, blind);
    const bool asStored = blind.isEmpty() && page.record.endsWith(QLatin1Char('|'));
    QString out = QStringLiteral("d|") + (asStored ? page.record : joinFields(f)) + QLatin1Char('\n');
    // A secondary image's record line ends with the image's type, the
    // format it is stored in, which the client keeps apart from the fields.
    for (const QString &l : page.secondaries) {
        QStringList s = splitFields(l);
        blankAt(s, secondaryBlind(k, r, s));
        s.append(current->imageType(s.value(2)));
        out += QStringLiteral("i|") + joinFields(s) + QLatin1Char('\n');
    }
    // The page's queries and reasons as the reader's lists show them
    // (ReaderLists): an internal query only by INTERNALQC, and a query or
    // reason of a masked or hidden field not at all without BLINDEDVAR, as
    // its being there tells of the value.
    for (const QString &l : page.queries)
        if (listsQuery(*current, k.plate, *r, splitFields(l)))
            out += QStringLiteral("q|") + l + QLatin1Char('\n');
    for (const QString &l : page.reasons)
        if (listsReason(*current, k.plate, *r, splitFields(l).value(7)))
            out += QStringLiteral("r|") + l + QLatin1Char('\n');
    if (!page.lostMarker.isEmpty())
        out += QStringLiteral("d|") + page.lostMarker + QLatin1Char('\n');
    return out;
}

HttpReply Commands::getRecord(const HttpRequest &req)
{
    RecordKeys k;
    if (!keysFrom(req, k, true, true))
        return HttpReply::make(kind, 500, "Bad record keys");
    const PermRow *r = row(k);
    if (!r)
        return HttpReply::make(kind, 403, "No permission on this page");
    const QString lines = recordLines(k, r);
    if (lines.isEmpty())
        return HttpReply::make(kind, 404, "No such record");
    return HttpReply::make(kind, 200, "OK", lines.toUtf8());
}

bool Commands::lostMarkerRemovalRefused(const QByteArray &kind, const RecordKeys &k, const PermRow *r,
    const QList<QStringList> &reasons, HttpReply &refusal)
{
    const QStringList stored = splitFields(server.store().lostMarker(k));
    const int level = stored.value(1).toInt();
    if (!hasAny(r->data, { 3 }) || !r->modifyLevels.contains(uint(level))) {
        refusal = HttpReply::make(kind, 403, "No permission to delete the lost page");
        return true;
    }
    for (const QStringList &rs : reasons) {
        if (rs.size() < 12) {
            refusal = HttpReply::make(kind, 500, "A reason line has too few fields");
            return true;
        }
        if (!(hasAny(r->reason, { 1, 2, 6, 7 }) || r->data.contains(2))) {
            refusal = HttpReply::make(kind, 403, "No permission on this page's reasons");
            return true;
        }
    }
    return false;
}

bool Commands::removeLostMarkerLines(const RecordKeys &k, const PermRow &r, QList<QStringList> reasons)
{
    Store &db = server.store();
    // The blank record that stood for the lost page goes with its marker
    // and the reasons stay; a page marked lost with its values keeps them.
    bool ok = db.deleteLostMarker(k) && (!madeForMarker(splitFields(db.record(k))) || db.deleteRecordLine(k));
    for (QStringList rs : reasons) {
        // A masked or hidden field's reason stands as stored for a user who
        // may not see the field, as a save keeps it (holdBlindedOnSave).
        if (!readsFieldOf(*current, k.plate, r, rs.at(7)))
            continue;
        const QStringList stored = splitFields(db.reason(k, rs.at(7).toInt() + 2));
        keyLine(rs, k, stored);
        restamp(rs, stored, reasonStamps, Creation::RenewOnAsk);
        ok = ok && db.putReason(k, rs.at(7).toInt() + 2, joinFields(rs));
    }
    return ok;
}

HttpReply Commands::removeLostMarker(const QByteArray &kind, const RecordKeys &k, const PermRow *r,
    const QStringList &marker, QList<QStringList> reasons)
{
    Q_UNUSED(marker)
    HttpReply refused;
    if (lostMarkerRemovalRefused(kind, k, r, reasons, refused))
        return refused;
    Store &db = server.store();
    if (!db.begin())
        return HttpReply::make(kind, 500, "The store is busy");
    if (!removeLostMarkerLines(k, *r, reasons) || !db.commit()) {
        db.rollback();
        return HttpReply::make(kind, 500, "The record could not be stored");
    }
    return HttpReply::make(kind, 200, "OK", recordLines(k, r).toUtf8());
}

HttpReply Commands::putMissingPageQueries(const RecordKeys &k, const PermRow *r, QList<QStringList> queries)
{
    Store &db = server.store();
    for (const QStringList &q : queries) {
        const QStringList stored = splitFields(db.query(k, 6, q.at(14).toInt()));
        if (q.at(0).toInt() == 7 && stored.isEmpty())
            return HttpReply::make(kind, 404, "No such query");
        if (!mayWriteQuery(*r, q, stored, q.at(1).toUInt()))
            return HttpReply::make(kind, 403, "No permission on this page's queries");
    }
    if (!db.begin())
        return HttpReply::make(kind, 500, "The store is busy");
    bool ok = true;
    for (QStringList q : queries) {
        const int problem = q.at(14).toInt();
        const QStringList stored = splitFields(db.query(k, 6, problem));
        keyLine(q, k, stored);
        restampQuery(q, stored);
        ok = ok && (q.at(0).toInt() == 7 ? db.deleteQuery(k, 6, problem) : db.putQuery(k, 6, problem, joinFields(q)));
    }
    if (!ok || !db.commit()) {
        db.rollback();
        return HttpReply::make(kind, 500, "The record could not be stored");
    }
    return HttpReply::make(kind, 200, "OK", recordLines(k, r).toUtf8());
}

// A record line written at the request's keys: as many fields as the plate
// has, and the request's keys (a save and the image review alike).
bool Commands::recordLineRefused(const QStringList &f, const RecordKeys &k, HttpReply &refusal) const
{
    const int n = current->fieldCount(k.plate);
    if (f.size() != n)
        refusal = HttpReply::make(kind, 500,
            QStringLiteral("Record has %1 fields, plate %2 needs %3").arg(f.size()).arg(k.plate).arg(n).toUtf8());
    else if (f.at(4).toUInt() != k.plate || f.at(5).toUInt() != k.visit || f.at(6).toULongLong() != k.pid)
        refusal = HttpReply::make(kind, 500, "The record's keys differ from the request's");
    else
        return false;
    return true;
}

// Another session holds the page's lock: the page is not this one's to
// change (a save, a key change at either keys).
bool Commands::pageLockRefused(VxServer &server, const Session &session, const QByteArray &kind,
    const RecordKeys &k, HttpReply &refusal)
{
    if (!server.locks().blocker(session.id, k.study, k.pid, k.visit, k.plate))
        return false;
    refusal = HttpReply::make(kind, 409, "Page is locked by another user");
    return true;
}

bool Commands::pageLockRefused(const RecordKeys &k, HttpReply &refusal) const
{
    return pageLockRefused(server, session, kind, k, refusal);
}

// A read-only study takes no change to its pages (a save, a key change, an
// attached document).
bool Commands::readOnlyRefused(const Session &session, const QByteArray &kind, HttpReply &refusal)
{
    if (!session.perms.readOnly())
        return false;
    refusal = HttpReply::make(kind, 403, "The study is read-only");
    return true;
}

bool Commands::readOnlyRefused(HttpReply &refusal) const
{
    return readOnlyRefused(session, kind, refusal);
}

bool Commands::putRecordRefusal(const HttpRequest &req, HttpReply &refusal)
{
    RecordKeys k;
    if (!keysFrom(req, k, true, true))
        refusal = HttpReply::make(kind, 500, "Bad record keys");
    else if (!current->hasPlate(k.plate))
        refusal = HttpReply::make(kind, 404, "Plate " + QByteArray::number(k.plate) + " is not defined");
    else if (pageLockRefused(k, refusal) || readOnlyRefused(refusal))
        return true;
    else if (!row(k))
        refusal = HttpReply::make(kind, 403, "No permission on this page");
    else
        return false;
    return true;
}

// A save of a page as putrecord reads it, handed from step to step: the keys
// and row it is made under, the page as stored, the lines of its body, and
// what the steps make of them.
struct Commands::PageSave
{
    PageSave(Store &db, const RecordKeys &keys, const PermRow *row, int fields)
        : save(db)
        , k(keys)
        , r(row)
        , n(fields)
    { }

    // The record's status and level, and the stored page's, once the
    // record line the save writes stands.
    void readLevels()
    {
        status = record.at(0).toInt();
        level = record.at(1).toInt();
        exists = !old.isEmpty();
        oldLevel = exists ? old.value(1).toInt() : level;
    }

    // The page is read once, in the save's own transaction: nothing writes
    // before the save, and a save that writes the record alone answers with
    // it. The bodies that are requests of their own end it first.
    Transaction save;
    const RecordKeys k;
    const PermRow *const r;
    // The fields of the plate's record line.
    const int n;
    Store::PageLines before;
    // The stored record's fields; none for a page never saved, nor for the
    // blank record of a lost page that a new one replaces.
    QStringList old;
    QStringList record;
    QStringList marker;
    QList<QStringList> queries;
    QList<QStringList> reasons;
    // Every line of the body in its order, a "d|" line as its fields and any
    // other as an empty list: what tells an image review's body.
    QList<QStringList> lines;
    // Only queries and reasons (the approve page's save): the stored record
    // stands for the record line and is not written again.
    bool metaOnly = false;
    // A lost page replaced by a new one, and the reasons that explain it.
    bool replacesLost = false;
    QList<QStringList> lostReasons;
    int status = 0;
    int level = 0;
    bool exists = false;
    int oldLevel = 0;
    // What the audit log is told once the store holds the save.
    QByteArray audit;
    // The record line written; null when none is.
    QString line;
    // The new page of the queue the save files, and whether the image it
    // takes the place of stays with the record as a secondary.
    QString filedImage;
    bool filesNewPage = false;
    bool secondaryFiled = false;
};

// Every right is checked before anything is written, against what the save
// would write: a line the same as the stored one but for its stamps changes
// nothing and keeps the stored stamps.
HttpReply Commands::putRecord(const HttpRequest &req)
{
    HttpReply reply;
    if (putRecordRefusal(req, reply))
        return reply;
    RecordKeys k;
    keysFrom(req, k, true, true);
    PageSave s(server.store(), k, row(k), current->fieldCount(k.plate));
    if (!s.save.isOpen())
        return HttpReply::make(kind, 500, "The store is busy");
    s.before = server.store().pageLines(k);
    s.old = splitFields(s.before.record);
    if (bodyRefused(req.body, s, reply))
        return reply;
    if (isReviewBody(k, s.lines, s.old, s.before.secondaries)) {
        s.save.rollback();
        return putReview(k, s.r, req.body);
    }
    takeLostMarkerAlone(s);
    if (metaOnlyTaken(s, reply) || lostPageRestoreTaken(s, reply) || lostPageReplacementRefused(s, reply)
        || linesRefused(s, reply))
        return reply;
    s.readLevels();
    if (pageLevelRefused(s, reply)
        || (!s.metaOnly && s.status != 7 && imageNamingRefused(s.record.value(2), s.old.value(2), reply)))
        return reply;
    holdBlindedOnSave(s);
    keyLine(s.record, k, s.old);
    if (recordRightsRefused(s, reply) || queriesRefused(s, reply) || reasonsRefused(s, reply)
        || lostMarkerRefused(s, reply))
        return reply;
    stampRecord(s);
    if (!writeSave(s) || !s.save.commit())
        return HttpReply::make(kind, 500, "The record could not be stored");
    writeAudit(s.audit);
    if (s.filesNewPage && !FaxQueue::remove(current->path(), { s.filedImage }))
        return HttpReply::make(kind, 500, "The page was filed but could not leave the queue of new pages");
    return savedReply(s);
}

// The body's lines, each by its tag: the first record line ("n|" is a new
// page's first save, a record line like "d|"), a second one the lost
// marker, the queries and reasons.
bool Commands::bodyRefused(const QByteArray &body, PageSave &s, HttpReply &refusal) const
{
    int status = 0;
    QByteArray why;
    const bool readable = readPageLines(
        body, s.n,
        [&](char tag, QStringList &&f) {
            s.lines.append(tag == 'd' ? f : QStringList());
            if ((tag == 'd' || tag == 'n') && s.record.isEmpty())
                s.record = std::move(f);
            else if (tag == 'd')
                s.marker = std::move(f);
            else if (tag == 'q')
                s.queries.append(std::move(f));
            else if (tag == 'r')
                s.reasons.append(std::move(f));
        },
        status, why);
    if (!readable)
        refusal = HttpReply::make(kind, status, why);
    return !readable;
}

// A lost marker alone (a page marked lost, or the level of its marker
// changed): the page's record becomes the lost page's, status 0 with the
// values it holds, none for a page never saved.
void Commands::takeLostMarkerAlone(PageSave &s) const
{
    const int n = s.n;
    if (!s.marker.isEmpty() || n == lostMarkerFields || s.record.size() != lostMarkerFields
        || s.record.at(0).toInt() != 0)
        return;
    s.marker = s.record;
    QStringList &record = s.record;
    record = s.old;
    if (record.size() != n) {
        record = QStringList();
        for (int i = 0; i < n; ++i)
            record.append(QString());
        record[0] = record[n - 3] = QStringLiteral("0");
        record[1] = s.marker.at(1);
        record[2] = QStringLiteral("0000/0000000");
        record[3] = QString::number(s.k.study);
        record[n - 2] = record[n - 1] = QStringLiteral("*");
    } else if (record.at(0).toInt() != 0) {
        record[0] = record[n - 3] = QStringLiteral("0");
        record[n - 1] = QStringLiteral("*");
    }
    record[4] = QString::number(s.k.plate);
    record[5] = QString::number(s.k.visit);
    record[6] = QString::number(s.k.pid);
}

// Only queries and reasons (the approve page's save): the stored record
// stands for the record line. A page never sent holds only its missing-page
// queries, a request of their own.
bool Commands::metaOnlyTaken(PageSave &s, HttpReply &reply)
{
    s.metaOnly = s.record.isEmpty() && s.marker.isEmpty() && (!s.queries.isEmpty() || !s.reasons.isEmpty());
    if (!s.metaOnly)
        return false;
    s.record = s.old;
    if (!s.record.isEmpty())
        return false;
    if (!missingPageQueriesOnly(s.queries, s.reasons)) {
        reply = HttpReply::make(kind, 404, "No such record");
        return true;
    }
    s.save.rollback();
    reply = putMissingPageQueries(s.k, s.r, s.queries);
    return true;
}

// A lost page restored: only the lost marker, deleted (status 7), and the
// reasons that explain the page that replaces it.
bool Commands::lostPageRestoreTaken(PageSave &s, HttpReply &reply)
{
    if (!s.marker.isEmpty() || s.record.size() == s.n || s.record.size() < 11 || s.record.at(0).toInt() != 7
        || s.before.lostMarker.isEmpty())
        return false;
    s.save.rollback();
    reply = removeLostMarker(kind, s.k, s.r, s.record, s.reasons);
    return true;
}

// A lost page replaced by a new one (the document import): the marker goes
// first, with the reasons that explain it, then the new record is saved as
// any other. Both go in one step: a save refused later writes nothing, the
// marker's removal neither. The record that stood for the lost page goes
// with the marker: the new page is saved as a page made anew.
bool Commands::lostPageReplacementRefused(PageSave &s, HttpReply &refusal)
{
    if (s.record.size() != lostMarkerFields || s.n == lostMarkerFields || s.record.at(0).toInt() != 7
        || s.marker.size() != s.n || s.before.lostMarker.isEmpty())
        return false;
    if (lostMarkerRemovalRefused(kind, s.k, s.r, s.reasons, refusal))
        return true;
    s.replacesLost = true;
    s.lostReasons = s.reasons;
    s.record = s.marker;
    s.marker.clear();
    s.reasons.clear();
    if (madeForMarker(s.old))
        s.old.clear();
    return false;
}

// The lines the save writes: the record line at the request's keys, and
// queries, reasons and a lost marker with their fields.
bool Commands::linesRefused(const PageSave &s, HttpReply &refusal) const
{
    if (recordLineRefused(s.record, s.k, refusal))
        return true;
    QByteArray why;
    if (std::any_of(s.queries.cbegin(), s.queries.cend(), [](const QStringList &q) { return q.size() < 22; }))
        why = "A query line has too few fields";
    else if (std::any_of(s.reasons.cbegin(), s.reasons.cend(), [](const QStringList &rs) { return rs.size() < 12; }))
        why = "A reason line has too few fields";
    else if (!s.marker.isEmpty() && s.marker.size() < 11)
        why = "A lost marker line has too few fields";
    else
        return false;
    refusal = HttpReply::make(kind, 500, why);
    return true;
}

// A page at a level the user may not see is not the user's to change at
// all: neither its record nor its queries, reasons or marker.
bool Commands::pageLevelRefused(const PageSave &s, HttpReply &refusal) const
{
    if (!s.exists || s.r->getLevels.contains(uint(s.oldLevel)))
        return false;
    refusal = HttpReply::make(kind, 403, "No permission to change this page");
    return true;
}

// A user who may not see blinded fields saves them as they are stored, and
// their queries and reasons too: the page such a user is sent holds none of
// them (ReaderLists), so a line of the body on a masked or hidden field is
// none the client was given. It is left out, as a blinded value sent is,
// and the stored ones stand whatever the body says of them.
void Commands::holdBlindedOnSave(PageSave &s) const
{
    holdBlinded(s.record, s.old, s.k.plate, *s.r);
    const auto unseen = [&](const QStringList &line) { return !readsFieldOf(*current, s.k.plate, *s.r, line.at(7)); };
    s.queries.erase(std::remove_if(s.queries.begin(), s.queries.end(), unseen), s.queries.end());
    s.reasons.erase(std::remove_if(s.reasons.begin(), s.reasons.end(), unseen), s.reasons.end());
}

// The record's deletion, change or creation; a change of nothing but its
// stamps keeps the stored ones and needs no right.
bool Commands::recordRightsRefused(PageSave &s, HttpReply &refusal) const
{
    auto refuse = [&](int status, const QByteArray &why) {
        refusal = HttpReply::make(kind, status, why);
        return true;
    };
    const PermRow &r = *s.r;
    if (s.status == 7) {
        if (!s.exists)
            return refuse(404, "No record to delete");
        if (!hasAny(r.data, { 3 }) || !mayModifyPage(r, uint(s.oldLevel), uint(s.level)))
            return refuse(403, "No permission to delete this page");
        // The page's queries and reasons go with it: each must be one the
        // user may delete, as a key change drops them.
        if (!mayDropMeta(r, s.before.queries, s.before.reasons))
            return refuse(403, "No permission to delete this page's queries and reasons");
    } else if (s.exists) {
        const bool changed = !keepStoredStamps(s.record, s.old, StampPlaces::ofRecord(s.n));
        if (changed && (!hasAny(r.data, { 2, 7 }) || !mayModifyPage(r, uint(s.oldLevel), uint(s.level))))
            return refuse(403, "No permission to change this page");
    } else if (!hasAny(r.data, { 1 }) || !r.writeLevels.contains(uint(s.level))) {
        return refuse(403, "No permission to create this page");
    }
    return false;
}

// The queries as the save writes them, stamped; a user without the right
// to change a query may still reply to it.
bool Commands::queriesRefused(PageSave &s, HttpReply &refusal) const
{
    const PermRow &r = *s.r;
    for (QStringList &q : s.queries) {
        const QStringList stored = splitFields(server.store().query(s.k, q.at(7).toInt() + 2, q.at(14).toInt()));
        keyLine(q, s.k, stored);
        keepStoredStamps(q, stored, queryStamps);
        if (!mayWriteQuery(r, q, stored, uint(q.at(1).toInt()))) {
            refusal = HttpReply::make(kind, 403, "No permission on this page's queries");
            return true;
        }
        if (!stored.isEmpty() && q.at(0).toInt() != 7 && !hasAny(r.qc, { 2, 4, 8, 10 }) && !takeAsReply(q, stored)) {
            refusal = HttpReply::make(kind, 403, "Only the reply of this query may be changed");
            return true;
        }
        restampQuery(q, stored);
    }
    return false;
}

// The reasons as the save writes them, stamped.
bool Commands::reasonsRefused(PageSave &s, HttpReply &refusal) const
{
    for (QStringList &rs : s.reasons) {
        const QStringList stored = splitFields(server.store().reason(s.k, rs.at(7).toInt() + 2));
        keyLine(rs, s.k, stored);
        restamp(rs, stored, reasonStamps, Creation::RenewOnAsk);
        if (!mayWriteReason(*s.r, rs, !stored.isEmpty())) {
            refusal = HttpReply::make(kind, 403, "No permission on this page's reasons");
            return true;
        }
    }
    return false;
}

// The lost marker as the save writes it, stamped.
bool Commands::lostMarkerRefused(PageSave &s, HttpReply &refusal) const
{
    if (s.marker.isEmpty())
        return false;
    if (!s.r->data.contains(4)) {
        refusal = HttpReply::make(kind, 403, "No permission to mark this page lost");
        return true;
    }
    keyLine(s.marker, s.k, splitFields(s.before.lostMarker));
    restamp(s.marker, splitFields(s.before.lostMarker), lostMarkerStamps, Creation::RenewOnAsk);
    return false;
}

// The record's stamps are the server's, but for those an import keeps; the
// audit log is told of a kept one.
void Commands::stampRecord(PageSave &s) const
{
    if (s.status == 7)
        return;
    const QStringList sent = s.record;
    restampRecord(s.record, s.old);
    if (!s.exists && keepImportStamps(*s.r, sent, s.record))
        s.audit += auditLine(
            QStringLiteral("import"), s.k, s.k, s.record.at(s.n - 2) + QLatin1Char('|') + s.record.at(s.n - 1));
}

// The save's lines written within its transaction; false when the store
// refuses one.
bool Commands::writeSave(PageSave &s)
{
    Store &db = server.store();
    const RecordKeys &k = s.k;
    s.line = s.metaOnly || s.status == 7 ? QString() : joinFields(s.record);
    bool ok = !s.replacesLost || removeLostMarkerLines(k, *s.r, s.lostReasons);
    ok = ok && (s.metaOnly || (s.status == 7 ? db.deleteRecord(k) : db.putRecord(k, s.line, s.before)));
    // A new page filed at these keys leaves the queue of new pages; when it
    // takes the place of the record's image, that image stays with the
    // record as a secondary.
    s.filedImage = s.status == 7 || s.metaOnly ? QString() : s.record.value(2);
    // A page entered on screen ("0000..." for its image) was never in the
    // queue, which is read from its file only for a received page.
    s.filesNewPage
        = !s.filedImage.isEmpty() && !s.filedImage.startsWith(QLatin1String("0000")) && inQueue(s.filedImage);
    if (ok && s.filesNewPage && s.exists && s.old.value(2) != s.filedImage)
        ok = keepFormerImage(k, s.old, &s.secondaryFiled);
    for (const QStringList &q : s.queries) {
        const int field = q.at(7).toInt() + 2;
        const int problem = q.at(14).toInt();
        ok = ok
            && (q.at(0).toInt() == 7 ? db.deleteQuery(k, field, problem)
                                     : db.putQuery(k, field, problem, joinFields(q)));
    }
    for (const QStringList &rs : s.reasons) {
        // The reason for deleting a page goes with the page: it is kept in
        // the study's audit log, never left behind for a page made anew at
        // these keys.
        if (s.status == 7) {
            s.audit += auditLine(QStringLiteral("delete"), k, k, QStringLiteral("r|") + joinFields(rs));
            continue;
        }
        const int field = rs.at(7).toInt() + 2;
        ok = ok && (rs.at(0).toInt() == 7 ? db.deleteReason(k, field) : db.putReason(k, field, joinFields(rs)));
    }
    if (s.status == 7 && s.audit.isEmpty())
        s.audit = auditLine(QStringLiteral("delete"), k, k, QString());
    if (!s.marker.isEmpty())
        ok = ok && (s.marker.at(0).toInt() == 7 ? db.deleteLostMarker(k) : db.putLostMarker(k, joinFields(s.marker)));
    return ok;
}

// A save that wrote the record alone leaves the rest of the page as it was
// read before it: the reply is that page with the new record line.
HttpReply Commands::savedReply(const PageSave &s)
{
    if (!s.line.isNull() && !s.replacesLost && !s.secondaryFiled && s.queries.isEmpty() && s.reasons.isEmpty()
        && s.marker.isEmpty()) {
        Store::PageLines page = s.before;
        page.record = s.line;
        // The fields stand for the line unless one holds a bar.
        const bool whole = std::none_of(
            s.record.cbegin(), s.record.cend(), [](const QString &f) { return f.contains(QLatin1Char('|')); });
        return HttpReply::make(kind, 200, "OK", pageReply(s.k, s.r, page, whole ? &s.record : nullptr).toUtf8());
    }
    return HttpReply::make(kind, 200, "OK", recordLines(s.k, s.r).toUtf8());
}

HttpReply Commands::lock(const HttpRequest &req, bool take)
{
    RecordKeys k;
    if (!keysFrom(req, k, false, false))
        return HttpReply::make(kind, 500, "Bad keys");
    LockTable::Lock l;
    l.session = session.id;
    l.login = session.login;
    l.study = k.study;
    l.pid = k.pid;
    bool ok = true;
    if (req.has(QStringLiteral("visit"))) {
        l.visit = req.value(QStringLiteral("visit")).toUInt(&ok);
        if (ok && req.has(QStringLiteral("plate")))
            l.plate = req.value(QStringLiteral("plate")).toUInt(&ok);
    }
    if (!ok)
        return HttpReply::make(kind, 500, "Bad keys");
    if (!take) {
        server.locks().release(l.session, l.study, l.pid, l.visit, l.plate);
        return HttpReply::make(kind);
    }
    const unsigned site = current->siteOf(k.pid);
    const bool visible = l.visit < 0
        ? session.perms.patientVisible(k.pid, site)
        : session.perms.governing(k.pid, site, unsigned(l.visit), l.plate < 0 ? 0 : unsigned(l.plate)) != nullptr;
    if (!visible)
        return HttpReply::make(kind, 403, "No permission on this patient");
    // A page is locked to change it: a user who may change nothing on it
    // has no lock to take, and never keeps another user off it.
    if (l.plate >= 0) {
        const PermRow *r = session.perms.governing(k.pid, site, unsigned(l.visit), unsigned(l.plate));
        const QStringList stored
            = splitFields(server.store().record({ k.study, k.pid, unsigned(l.visit), unsigned(l.plate) }));
        if (session.perms.readOnly() || !Permissions::mayChangePage(*r, stored.value(1).toUInt(), !stored.isEmpty()))
            return HttpReply::make(kind, 403, "No permission to change this page");
    }
    LockTable::Lock holder;
    // A patient or visit opened by a user who may change nothing there is
    // opened to read it: the answer tells whether another user holds it,
    // but the lock is not kept, so it keeps nobody else out.
    if (l.plate < 0 && !session.perms.mayChangeAny(k.pid, site, l.visit)) {
        if (const LockTable::Lock *other = server.locks().blocker(l.session, l.study, l.pid, l.visit, l.plate))
            return HttpReply::make(kind, 409, "Locked by another user: " + other->login.toUtf8());
        return HttpReply::make(kind);
    }
    if (!server.locks().take(l, &holder))
        return HttpReply::make(kind, 409, "Locked by another user: " + holder.login.toUtf8());
    return HttpReply::make(kind);
}

HttpReply Commands::recordList(const HttpRequest &req)
{
    RecordKeys k;
    if (!keysFrom(req, k, false, false))
        return HttpReply::make(kind, 500, "Bad keys");
    QString body;
    for (const Store::Row &row : server.store().records(k.study, k.pid)) {
        const PermRow *r = this->row(row.keys);
        if (!r)
            continue;
        QStringList f = splitFields(row.line);
        if (f.size() < 7)
            continue;
        const QString status = readsPage(r, f.at(1).toUInt()) ? f.at(0) : QStringLiteral("9");
        body += QStringLiteral("%1|%2|%3|%4|%5|%6|\n")
                    .arg(row.keys.pid)
                    .arg(row.keys.visit)
                    .arg(row.keys.plate)
                    .arg(status, f.at(1), f.at(2));
    }
    if (body.isEmpty())
        return HttpReply::make(kind, 404, "No records");
    return HttpReply::make(kind, 200, "OK", body.toUtf8());
}

HttpReply Commands::patientList(const HttpRequest &req)
{
    bool ok = false;
    const unsigned site = req.value(QStringLiteral("site")).toUInt(&ok);
    if (!ok)
        return HttpReply::make(kind, 500, "Bad site");
    // The patient's status is that of its least finished page among those
    // its record list shows the reader (readsPage): a page at a level the
    // reader may not see, or of a plate or visit no role of it reaches,
    // tells nothing. The pass reads the site's pids alone, with the rights
    // as the request found them.
    auto patients = std::make_shared<QMap<quint64, int>>();
    const Permissions perms = session.perms;
    const StudyFolder *study = current;
    // A patient's pages come one after another: its site and visibility
    // are found once.
    auto pageStep = [perms, study, site, patients, lastPid = quint64(0), shown = false, known = false](
                        const RecordScan::Page &page) mutable {
        const Store::Row &row = page.row;
        if (!known || row.keys.pid != lastPid) {
            lastPid = row.keys.pid;
            known = true;
            shown = study->siteOf(row.keys.pid) == site && perms.patientVisible(row.keys.pid, site);
        }
        if (!shown)
            return;
        int &worst = (*patients)[row.keys.pid];
        if (!readsPage(perms.governing(row.keys.pid, site, row.keys.visit, row.keys.plate),
                RecordScan::field(row.line, 1).toUInt()))
            return;
        const int status = RecordScan::field(row.line, 0).toInt();
        if (status >= 1 && status <= 3 && status > worst)
            worst = status;
    };
    auto finish = [patients](HttpReply &reply) {
        QString body;
        for (auto it = patients->constBegin(); it != patients->constEnd(); ++it)
            body += QStringLiteral("%1|%2|\n").arg(it.key()).arg(it.value());
        reply.status = body.isEmpty() ? 404 : 200;
        reply.reason = body.isEmpty() ? "No patients" : "OK";
        reply.body = body.toUtf8();
    };
    RecordScan::Reads reads;
    reads.keys.allPids = false;
    reads.keys.pids = current->pidsOfSites([site](unsigned s) { return s == site; });
    reads.keys.heads = true;
    HttpReply reply = HttpReply::make(kind);
    reply.work = std::make_shared<RecordScan>(
        server.store(), session.study, std::move(reads), session.login, std::move(pageStep), std::move(finish));
    return reply;
}

// A new image name prefix for pages entered on screen: year and week, "R"
// and a four-digit number ("2651R1001"). The client adds a three-digit
// number, so that its names read as those of electronically entered
// records ("2651R1001001"), never as a received page's ("2651/1001001").
// Attached documents take the same prefix with "/" put in fifth place.
HttpReply Commands::sequenceRefusal(const QByteArray &kind, Store::Sequence answer)
{
    switch (answer) {
    case Store::Sequence::ShareTaken:
        return HttpReply::make(kind, 403,
            "This login has taken its share of this week's image names (" + QByteArray::number(Store::sequenceShare)
                + "): more are given next week");
    case Store::Sequence::WeekFull:
        return HttpReply::make(kind, 500, "No sequence number is left this week");
    default:
        return HttpReply::make(kind, 500, "The sequence could not be stored");
    }
}

// A name is for an image the session stores (a page entered, a document
// attached or imported, a page the router files): the prefix goes to a
// user who may store images in the selected study, or to a router user,
// whose pages are filed into a study later, and a login takes no more than
// its share of the week's.
bool Commands::mayDrawImageNames(VxServer &server, const Session &session)
{
    UserRecord user;
    return session.perms.storesImages() || (server.store().user(session.login, user) && user.router);
}

HttpReply Commands::sequence()
{
    if (!mayDrawImageNames(server, session))
        return HttpReply::make(kind, 403, "You do not have permission to store images");
    // The prefix is this login's (see givenToLogin): its pages may give a
    // name of it before the image is stored, and only it stores images
    // under such a name (ServiceCommands::mayStoreImageAs).
    QString prefix;
    const Store::Sequence answer = server.store().nextPrefix(session.login, session.study, prefix);
    if (answer != Store::Sequence::Given)
        return sequenceRefusal(kind, answer);
    return HttpReply::make(kind, 200, "OK", prefix.toUtf8() + '\n');
}

HttpReply Commands::sequences(const HttpRequest &req)
{
    RecordKeys k;
    if (!keysFrom(req, k, false, true))
        return HttpReply::make(kind, 500, "Bad keys");
    QByteArray body;
    for (const Store::Row &row : server.store().records(k.study, k.pid))
        if (row.keys.plate == k.plate && this->row(row.keys))
            body += QByteArray::number(row.keys.visit) + '\n';
    return HttpReply::make(kind, 200, "OK", body);
}

bool Commands::changeKeysRefusal(const HttpRequest &req, HttpReply &refusal)
{
    RecordKeys from;
    if (!keysFrom(req, from, true, true)) {
        refusal = HttpReply::make(kind, 500, "Bad record keys");
        return true;
    }
    if (readOnlyRefused(refusal))
        return true;
    const PermRow *oldRow = row(from);
    if (!oldRow || !oldRow->data.contains(2)) {
        refusal = HttpReply::make(kind, 403, "No permission to change these keys");
        return true;
    }
    return false;
}

// A key change, handed from step to step: the keys it leaves and those its
// line names, the rows that govern them, and the pages stored at both.
struct Commands::KeyChange
{
    RecordKeys from;
    RecordKeys to;
    // The new line, the body's first record line.
    QStringList f;
    const PermRow *oldRow = nullptr;
    const PermRow *newRow = nullptr;
    // The page that leaves its keys, and its record's fields.
    Store::PageLines source;
    QStringList old;
    // The page at the new keys (none for a change on the same page), and
    // its record's fields.
    Store::PageLines there;
    QStringList target;
    bool samePage = false;
    bool targetExists = false;
    // The moved page becomes a secondary record of the page there.
    bool secondary = false;
    // Its queries and reasons go with it.
    bool moveMeta = false;
};

HttpReply Commands::changeKeys(const HttpRequest &req)
{
    HttpReply reply;
    if (changeKeysRefusal(req, reply))
        return reply;
    KeyChange c;
    keysFrom(req, c.from, true, true);
    c.secondary = req.has(QStringLiteral("becomesecondary"));
    c.moveMeta = req.has(QStringLiteral("movemeta"));
    if (newKeysRefused(req.body, c, reply) || keyRightsRefused(c, reply) || keyChangePagesRefused(c, reply)
        || secondaryMoveTaken(req, c, reply) || keysLeaveRefused(c, reply) || keysArriveRefused(c, reply))
        return reply;
    return writeKeyChange(req, c);
}

// The keys a record line names: the session's study, and its patient,
// visit and plate fields, each in plain decimal digits within its range as
// the request's parameters are (a patient of 64 bits, a visit and a plate
// of 32). False for any other text: a sign, a blank, a letter, another
// script's digits or a number past its range would be read as keys its
// text does not give, and be stored so.
bool Commands::keysOfLine(const QStringList &f, RecordKeys &k) const
{
    constexpr quint64 most32 = std::numeric_limits<quint32>::max();
    quint64 pid = 0;
    quint64 visit = 0;
    quint64 plate = 0;
    if (!HttpRequest::isPlainNumber(f.value(6), &pid) || !HttpRequest::isPlainNumber(f.value(5), &visit, most32)
        || !HttpRequest::isPlainNumber(f.value(4), &plate, most32))
        return false;
    k = { session.study, pid, unsigned(visit), unsigned(plate) };
    return true;
}

// The new keys come in the body's first record line, a whole line of a
// plate the study defines.
bool Commands::newKeysRefused(const QByteArray &body, KeyChange &c, HttpReply &refusal) const
{
    int shapeStatus = 0;
    QByteArray shape;
    if (!readPageLines(
            body, current->mostFields(),
            [&](char tag, QStringList &&fields) {
                if (tag == 'd' && c.f.isEmpty())
                    c.f = std::move(fields);
            },
            shapeStatus, shape)) {
        refusal = HttpReply::make(kind, shapeStatus, shape);
        return true;
    }
    if (c.f.size() < 7) {
        refusal = HttpReply::make(kind, 500, "No record line with the new keys");
        return true;
    }
    if (!keysOfLine(c.f, c.to)) {
        refusal = HttpReply::make(kind, 400, "The new keys are not plain decimal numbers");
        return true;
    }
    if (!current->hasPlate(c.to.plate)) {
        refusal = HttpReply::make(kind, 404, "Plate " + QByteArray::number(c.to.plate) + " is not defined");
        return true;
    }
    if (c.f.size() != current->fieldCount(c.to.plate)) {
        refusal = HttpReply::make(kind, 500, "The record line does not fit the new plate");
        return true;
    }
    return false;
}

// The rows at both keys let the page move, and no other session holds
// either page.
bool Commands::keyRightsRefused(KeyChange &c, HttpReply &refusal) const
{
    c.oldRow = row(c.from);
    c.newRow = row(c.to);
    if (!mayChangeKeys(c.oldRow, c.newRow)) {
        refusal = HttpReply::make(kind, 403, "No permission to change these keys");
        return true;
    }
    return pageLockRefused(c.from, refusal) || pageLockRefused(c.to, refusal);
}

// The pages at both keys, and the line held to what a save of it would be:
// a page's status, at a level the user may write where it goes. A page made
// anew there may also start pending at level 0, as a page not yet entered
// does: the image review moves an image to keys without a page so.
bool Commands::keyChangePagesRefused(KeyChange &c, HttpReply &refusal) const
{
    Store &db = server.store();
    c.source = db.pageLines(c.from);
    c.old = splitFields(c.source.record);
    if (c.old.isEmpty()) {
        refusal = HttpReply::make(kind, 404, "No such record");
        return true;
    }
    const int status = c.f.at(0).toInt();
    if (status < 0 || status > 3 || c.f.at(0).isEmpty()) {
        refusal = HttpReply::make(kind, 403, "No permission to give the page this status");
        return true;
    }
    const uint level = c.f.at(1).toUInt();
    c.samePage = c.from.pid == c.to.pid && c.from.visit == c.to.visit && c.from.plate == c.to.plate;
    c.there = c.samePage ? Store::PageLines() : db.pageLines(c.to);
    c.target = splitFields(c.there.record);
    c.targetExists = !c.target.isEmpty();
    const bool pendingNew = status == 3 && level == 0 && !c.samePage && !c.targetExists;
    if (!c.newRow->writeLevels.contains(level) && !pendingNew) {
        refusal = HttpReply::make(kind, 403, "No permission to change these keys");
        return true;
    }
    return false;
}

// A line that names one of the page's secondary images moves that image
// alone (the image review's move).
bool Commands::secondaryMoveTaken(const HttpRequest &req, const KeyChange &c, HttpReply &reply)
{
    if (c.f.value(2) == c.old.value(2))
        return false;
    for (const QString &line : c.source.secondaries) {
        const QStringList moved = splitFields(line);
        if (moved.value(2) == c.f.value(2)) {
            reply = moveSecondary(req, c.from, c.to, c.f, moved);
            return true;
        }
    }
    return false;
}

// A page that leaves its keys goes from them as a deletion takes it: the
// user changes it and deletes pages there, as the client asks before it
// offers the change. Its image is one it may name, and its masked and
// hidden values stay as the user's rights hold them.
bool Commands::keysLeaveRefused(KeyChange &c, HttpReply &refusal) const
{
    const uint oldLevel = c.old.value(1).toUInt();
    if (!c.oldRow->changesAt(oldLevel) || (!c.samePage && !c.oldRow->data.contains(3))) {
        refusal = HttpReply::make(kind, 403, "No permission to change these keys");
        return true;
    }
    if (imageNamingRefused(c.f.value(2), c.old.value(2), refusal))
        return true;
    if (!holdBlindedOnMove(c.f, c.old, c.from, c.to, c.oldRow, c.newRow)) {
        refusal = HttpReply::make(kind, 403, "No permission to move this page's blinded fields");
        return true;
    }
    return false;
}

// The page already there changes too: its level must be one the user may
// change. And what the change drops (the page's own queries and reasons
// unless they move with it, and what the page it takes the place of holds)
// the user may each delete.
bool Commands::keysArriveRefused(const KeyChange &c, HttpReply &refusal) const
{
    const auto refuse = [&](const QByteArray &why) {
        refusal = HttpReply::make(kind, 403, why);
        return true;
    };
    if (c.targetExists && !c.newRow->changesAt(c.target.value(1).toUInt()))
        return refuse("No permission to change the page at the new keys");
    if (c.samePage)
        return false;
    const bool ownMove = c.moveMeta && !(c.targetExists && c.secondary);
    if (!ownMove && !mayDropMeta(*c.oldRow, c.source.queries, c.source.reasons))
        return refuse("No permission to delete this page's queries and reasons");
    if (c.targetExists && !c.secondary) {
        const QByteArray why = replaceRefusal(c.to, c.there, *c.newRow);
        return !why.isEmpty() && refuse(why);
    }
    if (!c.targetExists && ownMove) {
        QStringList queries;
        QStringList reasons;
        linesReplacedByMove(c.source, c.there, queries, reasons);
        if (!mayDropMeta(*c.newRow, queries, reasons))
            return refuse("No permission to delete the queries and reasons at the new keys");
    }
    return false;
}

HttpReply Commands::writeKeyChange(const HttpRequest &req, KeyChange &c)
{
    QStringList &f = c.f;
    f[3] = QString::number(c.to.study);
    restampRecord(f, c.old);
    Store &db = server.store();
    if (!db.begin())
        return HttpReply::make(kind, 500, "The store is busy");
    bool ok = true;
    if (c.targetExists && c.secondary) {
        // The moved page becomes a secondary record of the page already
        // there, and the secondary images it carried go with it; its own
        // queries and reasons go. Its line keeps its own plate, whose
        // blinded boxes and values it holds.
        f[0] = QStringLiteral("4");
        f[4] = QString::number(c.from.plate);
        ok = db.putSecondary(c.to, f.value(2), joinFields(f)) && db.moveMeta(c.from, c.to, false)
            && db.deleteRecord(c.from);
    } else if (c.targetExists) {
        // The moved page replaces the one there as primary: that page's data,
        // queries and reasons go, its image stays as a secondary record.
        // The moved page's queries and reasons come along with "movemeta".
        ok = db.deleteMeta(c.to) && keepFormerImage(c.to, c.target) && db.putRecord(c.to, joinFields(f))
            && db.moveMeta(c.from, c.to, c.moveMeta) && db.deleteRecord(c.from);
    } else {
        // Queries and reasons go with their page when the client moves them
        // ("movemeta": the plates' fields agree); otherwise they belong to
        // fields the page no longer has and go. Its images always move.
        ok = db.putRecord(c.to, joinFields(f))
            && (c.samePage || (db.moveMeta(c.from, c.to, c.moveMeta) && db.deleteRecord(c.from)));
    }
    if (!ok || !db.commit()) {
        db.rollback();
        return HttpReply::make(kind, 500, "The keys could not be changed");
    }
    writeAudit(auditLine(QStringLiteral("changekeys"), c.from, c.to, auditReason(req.value(QStringLiteral("reason")))));
    if (c.targetExists && c.secondary)
        blankAt(f, secondaryBlind(c.to, c.newRow, f));
    return HttpReply::make(kind, 200, "OK", ("d|" + readerLine(c.to, c.newRow, f) + '\n').toUtf8());
}
