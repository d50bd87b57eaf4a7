#pragma once

// The ways the session loses the lock of the patient a window holds, each
// crossed with what is done to the window's page while the lock is not the
// session's: another session changes the record, only its stamps, adds a
// query, or does nothing; or another part of this session (the data
// import, mode Replace) stores the page. Then what the window's own save
// must come to: every write of the page follows a read of it made after the
// loss, what was changed stands byte for byte and the save says who changed
// it, and where nothing was changed the save stores. Header only.

#include "AnsweredStatus.h"
#include "AttachSteps.h"
#include "HeldByAnotherSession.h"
#include "TestSupport.h"
#include "VxServerProcess.h"

#include "app/DEdid.h"
#include "model/Study.h"
#include "net/DB.h"
#include "net/EdcRequest.h"
#include "net/LockHandle.h"
#include "net/SessionLocks.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QSignalSpy>
#include <QString>
#include <QTest>
#include <QUrlQuery>

#include <algorithm>
#include <functional>
#include <memory>
#include <utility>

namespace lossroads {

// How the lock was lost.
enum class Loss {
    // The session set up again is refused the lock.
    RefusedAtResume,
    // The session set up again takes it back; the page is changed while
    // the connection was down, before the lock was asked back.
    TakenBackAtOnce,
    // The session set up again waits while another session holds the
    // patient, which changes the page and lets go; then takes it back.
    TakenBackAfterAnotherHeldIt,
    // Refused at the resume, then taken again by the gate for another
    // part's write of another page of the patient.
    GateTookItAgain,
    // Another part of the session that held the lock too lets go between
    // the connection's end and the take-back.
    OtherPartsUnlockBeforeTheTakeBack,
    // Another part that held it too lets go after the resume refused it.
    OtherPartsUnlockAfterARefusal,
};

// What is done to the window's page while the lock is not the session's.
enum class Change { Record, StampsOnly, Query, Nothing, OwnImport };

inline QList<std::pair<Loss, const char *>> losses()
{
    return { { Loss::RefusedAtResume, "refused at the resume" }, { Loss::TakenBackAtOnce, "taken back at once" },
        { Loss::TakenBackAfterAnotherHeldIt, "taken back after another session held it" },
        { Loss::GateTookItAgain, "taken again by the gate for another part" },
        { Loss::OtherPartsUnlockBeforeTheTakeBack, "another part's unlock before the take-back" },
        { Loss::OtherPartsUnlockAfterARefusal, "another part's unlock after a refused resume" } };
}

inline QList<std::pair<Change, const char *>> changes()
{
    return { { Change::Record, "record changed" }, { Change::StampsOnly, "only the stamps changed" },
        { Change::Query, "query added" }, { Change::Nothing, "nothing done" },
        { Change::OwnImport, "the data import's Replace of the page" } };
}

// Every loss crossed with every change the writer takes (all of them by
// default), as the rows of a test's table.
inline void addRows(const std::function<bool(Loss, Change)> &takes = nullptr)
{
    QTest::addColumn<Loss>("loss");
    QTest::addColumn<Change>("change");
    for (const auto &[loss, lossName] : losses())
        for (const auto &[change, changeName] : changes())
            if (!takes || takes(loss, change))
                QTest::addRow("%s, %s", lossName, changeName) << loss << change;
}

// Where the window's page is and how another session changes it.
struct Page
{
    quint64 patient = 1001;
    unsigned visit = 1;
    unsigned plate = 2;
    // The record line's field (counted from the line's tag, 0) another
    // session changes, and the value it stores there.
    int field = 9;
    QByteArray value = "071.0";
    // The field number and name a query of another session is raised on.
    int queryField = 5;
    QByteArray queryName = "Visit date";
    // The window holds the page's own lock (as the List tab holds a QC
    // report's, or the Faxes page its keys'), not the patient's.
    bool pageLock = false;
    // Where the writer creates the page, none being stored yet: the page as
    // another session (or the data import) would store it, as putrecord
    // takes it. Empty for a page that is stored.
    QByteArray newPage;

    QByteArray keys() const
    {
        return "id=" + QByteArray::number(patient) + "&visit=" + QByteArray::number(visit)
            + "&plate=" + QByteArray::number(plate);
    }

    // The keys of the window's lock, as a lock request names them.
    QByteArray lockKeys() const { return pageLock ? keys() : "id=" + QByteArray::number(patient); }
    QString lockPath() const { return (pageLock ? DB::lockPath(patient, visit, plate) : DB::lockPath(patient)).path(); }
};

// The stored page's lines as putrecord takes them back.
inline QByteArray lines(const QByteArray &stored)
{
    QByteArray out;
    for (const QByteArray &line : stored.split('\n'))
        if (!line.trimmed().isEmpty())
            out += line.trimmed() + "\r\n";
    return out;
}

// The page as another session stores it over what the server holds: the
// field changed, or a query of its own added (named by the row, so that
// what a row leaves behind is never another row's); the last change's stamp
// left to the server.
inline QByteArray anotherSessionsPage(const QByteArray &stored, const Page &page, bool changed, bool query)
{
    const QByteArray all = lines(stored.isEmpty() ? page.newPage : stored);
    const qsizetype end = all.indexOf("\r\n");
    QList<QByteArray> record = all.left(end).split('|');
    if (end < 0 || record.size() <= page.field + 3)
        return QByteArray();
    if (changed)
        record[page.field] = page.value;
    record[record.size() - 2] = "*";
    QByteArray body = record.join('|') + all.mid(end);
    if (query)
        body += "q|2|1|0000/0000000|254|" + QByteArray::number(page.plate) + '|' + QByteArray::number(page.visit) + '|'
            + QByteArray::number(page.patient) + '|' + QByteArray::number(page.queryField) + "|1||||" + page.queryName
            + '|' + record.value(page.queryField + 3) + "|3|1|Please confirm ("
            + QByteArray(QTest::currentDataTag()).toPercentEncoding() + ")||*|*||1|\r\n";
    return body;
}

// What another session stores, one body after the other, for the change:
// only the stamps change where the field is changed and put back.
inline QList<QByteArray> anotherSessionsSaves(const QByteArray &stored, const Page &page, Change change)
{
    switch (change) {
    case Change::Record:
        return { anotherSessionsPage(stored, page, true, false) };
    case Change::StampsOnly:
        return { anotherSessionsPage(stored, page, true, false), anotherSessionsPage(stored, page, false, false) };
    case Change::Query:
        return { anotherSessionsPage(stored, page, false, true) };
    case Change::Nothing:
    case Change::OwnImport:
        break;
    }
    return {};
}

// The data import's row for the page, as the List view's Import Data takes
// it: the stored values with the field changed.
inline QByteArray importRow(const QByteArray &stored, const Page &page)
{
    const QByteArray &from = stored.isEmpty() ? page.newPage : stored;
    QList<QByteArray> record = from.left(from.indexOf('\n')).trimmed().split('|');
    if (record.size() <= page.field + 3)
        return QByteArray();
    record[page.field] = page.value;
    // Its tag and stamps are none of the import's.
    return record.mid(1, record.size() - 4).join('|') + '\n';
}

// What a run that reads the page itself while it runs (an import, a batch,
// the trigger queue) must have stored once it ended: the words it tells
// then, and the record line's fields it sets itself (counted as
// Page::field), each to its value or, where the value is empty, to any
// value but the one the page held.
struct RunStores
{
    QString told;
    QList<std::pair<int, QByteArray>> fields;
};

// One row's loss and change, over the main window's session.
class LossRoad
{
public:
    LossRoad(ost::VxServerProcess &server, DEdid &w, const QString &folder, const Page &page)
        : server(server)
        , w(w)
        , db(w.study->getDB())
        , folder(folder)
        , page(page)
    { }

    // The window holds the patient's lock over its page, read under it:
    // the loss done as asked, the change made while the lock was not the
    // session's. False, with the test's log saying why, where a step broke.
    bool run(Loss how, Change what)
    {
        loss = how;
        change = what;
        before = server.storedPage(page.keys());
        if (!db->holdsLockOver(page.patient, page.visit, page.plate))
            return failed("the window does not hold the patient's lock");
        if (how == Loss::OtherPartsUnlockBeforeTheTakeBack || how == Loss::OtherPartsUnlockAfterARefusal) {
            other = std::make_unique<EdcRequest>(db);
            other->setStudy(w.study);
            otherHandle = page.pageLock ? other->takeLock(page.patient, int(page.visit), int(page.plate))
                                        : other->takeLock(page.patient);
            if (!otherHandle)
                return failed("another part of the session did not hold the patient too");
        }
        switch (how) {
        case Loss::RefusedAtResume:
        case Loss::GateTookItAgain:
        case Loss::OtherPartsUnlockAfterARefusal:
            if (attachsteps::refusedLocksAtResume(server, db, uploadKeys(), uploadTo(), 1, 3).isEmpty())
                return failed("the session set up again was not refused the lock");
            otherHandle.release();
            if (!changed())
                return false;
            if (how == Loss::GateTookItAgain && !(page.pageLock ? gateTakesThePageAgain() : gateTakesItAgain()))
                return false;
            break;
        case Loss::TakenBackAtOnce:
        case Loss::OtherPartsUnlockBeforeTheTakeBack:
            if (!takenBackWithAGap())
                return false;
            break;
        case Loss::TakenBackAfterAnotherHeldIt: {
            HeldByAnotherSession held(server, db);
            const QStringList back { page.lockPath() };
            if (!held.begin(uploadKeys(), uploadTo(), 1, 3, QByteArray::number(page.patient), back))
                return failed("the other session never held the patient while the resume waited");
            const QList<QByteArray> bodies = anotherSessionsSaves(server.storedPage(page.keys()), page, change);
            if (!held.letGo(page.keys(), bodies))
                return false;
            break;
        }
        }
        if (change == Change::OwnImport && !importedReplace())
            return false;
        theirs = server.storedPage(page.keys());
        if (changes() != (theirs != before))
            return failed("the page's change is not what the row asks");
        heldAtRun.clear();
        for (const QString &path : db->handledLocks())
            if (db->holdsLock(path))
                heldAtRun << path;
        return server.clearLog() || failed("the request log was not cleared");
    }

    // Whether the row changes the window's page.
    bool changes() const { return change != Change::Nothing; }

    // After the window's save, the request log and the store read back: why
    // the row does not hold, empty where it does. `said` is what the
    // window told.
    QString check(const QString &said) const
    {
        const QByteArray log = server.requestLog();
        const QByteArray now = server.storedPage(page.keys());
        const QString shown = said + QLatin1Char('\n') + QString::fromUtf8(log);
        const qsizetype read = log.indexOf(QByteArray("cmd=getrecord&" + page.keys()));
        const qsizetype written = firstWrite(log);
        if (written >= 0 && (read < 0 || read > written))
            return QStringLiteral("the page was written before it was read anew:\n") + shown;
        if (changes()) {
            if (written >= 0)
                return QStringLiteral("the page was written over the change:\n") + shown;
            if (now != theirs)
                return QStringLiteral("the changed page does not stand:\n") + QString::fromUtf8(now);
            const QString &who = change == Change::OwnImport ? ownWords : theirWords;
            if (!said.contains(who))
                return QStringLiteral("the save did not say \"%1\":\n").arg(who) + shown;
            return QString();
        }
        if (written < 0 || now == theirs)
            return QStringLiteral("nobody changed the page, and the save did not store:\n") + shown;
        return QString();
    }

    // After a run that read the page itself once the change was made, the
    // request log and the store read back: why the row does not hold, empty
    // where it does. Every write the run sent follows a read of its page
    // made under a hold of a covering lock that was still current at the
    // send; the run stored the page, its own fields as `stores` says, and
    // everything else of the page as the change left it (the record's other
    // fields, and each of its other lines byte for byte). `said` is what
    // the run told.
    QString checkRun(const QString &said, const RunStores &stores) const
    {
        const QByteArray log = server.requestLog();
        const QByteArray now = server.storedPage(page.keys());
        const QString shown = said + QLatin1Char('\n') + QString::fromUtf8(log);
        const QString unread = writeUnread(log);
        if (!unread.isEmpty())
            return unread + QLatin1Char('\n') + shown;
        if (firstWrite(log) < 0)
            return QStringLiteral("the run did not write the page:\n") + shown;
        if (!said.contains(stores.told))
            return QStringLiteral("the run did not say \"%1\":\n").arg(stores.told) + shown;
        const QByteArray was = lines(theirs);
        const QByteArray is = lines(now);
        const QList<QByteArray> wasRecord = was.left(was.indexOf("\r\n")).split('|');
        const QList<QByteArray> isRecord = is.left(is.indexOf("\r\n")).split('|');
        const QString pages = QStringLiteral("\nthe store holds:\n%1\nthe change left:\n%2")
                                  .arg(QString::fromUtf8(is), QString::fromUtf8(was));
        if (wasRecord.size() != isRecord.size() || wasRecord.size() < 4)
            return QStringLiteral("the stored record is not the page's") + pages;
        // Its stamps are the server's.
        for (int f = 0; f < wasRecord.size() - 3; ++f) {
            const auto own = std::find_if(stores.fields.cbegin(), stores.fields.cend(),
                [f](const std::pair<int, QByteArray> &set) { return set.first == f; });
            if (own == stores.fields.cend()
                    ? isRecord.at(f) != wasRecord.at(f)
                    : (own->second.isEmpty() ? isRecord.at(f) == wasRecord.at(f) : isRecord.at(f) != own->second))
                return QStringLiteral("field %1 of the record is not what the run and the change make it").arg(f)
                    + pages;
        }
        for (const QByteArray &line : was.mid(was.indexOf("\r\n") + 2).split('\n'))
            if (!line.trimmed().isEmpty() && !is.contains(QByteArray(line.trimmed() + "\r\n")))
                return QStringLiteral("a line of the page was lost: ") + QString::fromUtf8(line.trimmed()) + pages;
        return QString();
    }

    // After the save: where the session holds the patient's lock for the
    // window, another session is refused it; where the lock is lost, the
    // session does not hold it. Why not, empty where so.
    QString lockAfter() const
    {
        const bool held = db->holdsLockOver(page.patient, page.visit, page.plate);
        const auto o = ost::studySession(server.port());
        if (!o)
            return QStringLiteral("another session did not sign in");
        const bool got = o->get("/DEdid?cmd=lock&" + page.lockKeys()).status == 200;
        if (got)
            o->get("/DEdid?cmd=unlock&" + page.lockKeys());
        if (held == got)
            return QStringLiteral("the session %1 the patient's lock, and another session %2 it")
                .arg(QLatin1String(held ? "holds" : "does not hold"), QLatin1String(got ? "got" : "was refused"));
        return QString();
    }

    QByteArray before;
    QByteArray theirs;
    // How the writer's word on a page it left names who changed it:
    // another session, or another part of this one.
    QString theirWords = QStringLiteral("another session changed it");
    QString ownWords = QStringLiteral("this session stored it");

private:
    static bool failed(const char *why)
    {
        qWarning("%s", why);
        return false;
    }

    // The upload that ends the connection goes to a page of another
    // patient, which the site user holds.
    quint64 uploadTo() const { return page.patient == 1001 ? 1002 : 1001; }
    QByteArray uploadKeys() const { return "id=" + QByteArray::number(uploadTo()) + "&visit=1&plate=3"; }

    // The first write in the request log that does not follow a read of its
    // page made under a hold of a covering lock still current at the send:
    // why, empty where none. A hold is current from the lock asked (or from
    // the run's start, for a lock the server held for the session then) to
    // its unlock.
    QString writeUnread(const QByteArray &log) const
    {
        QList<std::pair<QString, int>> holds;
        for (const QString &path : heldAtRun)
            holds.append({ path, -1 });
        QHash<QByteArray, int> reads;
        const QList<QByteArray> entries = log.split('\n');
        for (int at = 0; at < entries.size(); ++at) {
            const QByteArray &entry = entries.at(at);
            const qsizetype space = entry.indexOf(' ');
            if (entry.startsWith(' ') || space < 0)
                continue;
            const QString target = QString::fromUtf8(entry.mid(space + 1).trimmed());
            const QUrlQuery query(target.mid(target.indexOf(QLatin1Char('?')) + 1));
            const QString cmd = query.queryItemValue(QStringLiteral("cmd"));
            const QByteArray keys = "id=" + query.queryItemValue(QStringLiteral("id")).toLatin1()
                + "&visit=" + query.queryItemValue(QStringLiteral("visit")).toLatin1()
                + "&plate=" + query.queryItemValue(QStringLiteral("plate")).toLatin1();
            if (cmd == QLatin1String("lock")) {
                if (std::none_of(holds.cbegin(), holds.cend(), [&](const auto &h) { return h.first == target; }))
                    holds.append({ target, at });
            } else if (cmd == QLatin1String("unlock")) {
                const QString lock = QString(target).replace(QStringLiteral("cmd=unlock"), QStringLiteral("cmd=lock"));
                holds.removeIf(
                    [&](const auto &h) { return h.first == lock || !query.hasQueryItem(QStringLiteral("id")); });
            } else if (cmd == QLatin1String("getrecord")) {
                reads.insert(keys, at);
            } else if (cmd == QLatin1String("putrecord") || cmd == QLatin1String("changekeys")
                || cmd == QLatin1String("newrouterimage")) {
                const int read = reads.value(keys, -2);
                const quint64 id = query.queryItemValue(QStringLiteral("id")).toULongLong();
                const unsigned visit = query.queryItemValue(QStringLiteral("visit")).toUInt();
                const unsigned plate = query.queryItemValue(QStringLiteral("plate")).toUInt();
                const bool underAHold = std::any_of(holds.cbegin(), holds.cend(),
                    [&](const auto &h) { return SessionLocks::covers(h.first, id, visit, plate) && h.second < read; });
                if (read < 0)
                    return QStringLiteral("%1 was written with no read of it first").arg(QString::fromUtf8(keys));
                if (!underAHold)
                    return QStringLiteral("%1 was written from a read made under no hold current at the send")
                        .arg(QString::fromUtf8(keys));
            }
        }
        return QString();
    }

    qsizetype firstWrite(const QByteArray &log) const
    {
        qsizetype first = -1;
        for (const QByteArray cmd : { "putrecord", "changekeys", "newrouterimage" }) {
            const qsizetype at = log.indexOf(QByteArray("cmd=" + cmd + '&' + page.keys()));
            if (at >= 0 && (first < 0 || at < first))
                first = at;
        }
        return first;
    }

    // Another session's change of the page, under the patient's lock it
    // takes and lets go; true where the row asks none.
    bool changed()
    {
        if (change == Change::Nothing || change == Change::OwnImport)
            return true;
        const auto o = ost::studySession(server.port());
        return changedBy(o.get());
    }

    bool changedBy(ost::VxHttpClient *o)
    {
        if (change == Change::Nothing || change == Change::OwnImport)
            return true;
        const QByteArray id = QByteArray::number(page.patient);
        const QList<QByteArray> bodies = anotherSessionsSaves(server.storedPage(page.keys()), page, change);
        if (!o || bodies.isEmpty() || bodies.contains(QByteArray()))
            return failed("another session could not sign in or make its page");
        // The server may not yet have seen the ended connection close.
        const bool locked
            = QTest::qWaitFor([&] { return o->get("/DEdid?cmd=lock&id=" + id).status == 200; }, OST_WAIT_MS);
        bool stored = locked;
        for (const QByteArray &body : bodies)
            stored = stored && o->post("/DEdid?cmd=putrecord&" + page.keys(), body).status == 200;
        if (locked)
            o->get("/DEdid?cmd=unlock&id=" + id);
        return stored || failed("another session did not store the page");
    }

    // Another part's write of the patient's baseline page, from a read
    // made now: the gate takes the patient's lock again for it.
    bool gateTakesItAgain()
    {
        EdcRequest part(db);
        part.setStudy(w.study);
        int level = 0;
        const QByteArray baseline = "id=" + QByteArray::number(page.patient) + "&visit=0&plate=1";
        if (!part.getDbRecord(page.patient, 1, 0, level)
            || !part.putRecord(
                page.patient, 1, 0, QString::fromUtf8(lines(server.storedPage(baseline))), part.pageCopy))
            return failed("another part's write of the baseline page did not store");
        return QTest::qWaitFor([&] { return db->holdsLockOver(page.patient, page.visit, page.plate); }, OST_WAIT_MS)
            || failed("the gate did not take the patient's lock again");
    }

    // Another part's write of the window's page itself, from a read made
    // now, the one write a page's own lock covers: the gate takes the
    // page's lock again for it and gives its own hold back. The server
    // refuses the write, so the page stays as stored and the window's copy
    // as it was read.
    bool gateTakesThePageAgain()
    {
        EdcRequest part(db);
        part.setStudy(w.study);
        int level = 0;
        if (!part.getDbRecord(page.patient, page.plate, page.visit, level) || !part.pageCopy.isRead())
            return failed("another part could not read the window's page");
        QSignalSpy takenAgain(db, &DB::lockTakenAgain);
        const QByteArray write = "cmd=putrecord&" + page.keys();
        const qsizetype sent = server.requestLog().count(write);
        if (!server.faultStatusWhere(QStringLiteral("putrecord"), QStringLiteral("id"), QString::number(page.patient),
                500, QStringLiteral("The store is busy")))
            return failed("the write could not be made to be refused");
        const bool stored = part.putRecord(page.patient, page.plate, page.visit,
            QString::fromUtf8(lines(server.storedPage(page.keys()))), part.pageCopy);
        server.clearFaults();
        if (stored || server.requestLog().count(write) != sent + 1)
            return failed("another part's write of the page did not go, or was not refused");
        return (!takenAgain.isEmpty() && db->holdsLockOver(page.patient, page.visit, page.plate))
            || failed("the gate did not take the page's lock again");
    }

    // The upload ends the connection; the session set up again is held at
    // its study while the other part lets go and another session changes
    // the page, then takes the patient's lock back.
    bool takenBackWithAGap()
    {
        const auto holder = attachsteps::siteUserHolding(server, uploadKeys());
        const auto o = ost::studySession(server.port());
        if (!holder || !o)
            return failed("the site user or another session did not sign in");
        QSignalSpy tookBack(db, &DB::lockTakenBack);
        QSignalSpy lost(db, &DB::lockLost);
        if (!server.faultStall(QStringLiteral("setstudy"), 1500))
            return failed("the resume could not be held");
        AnsweredStatus attach;
        attachsteps::sendRefusedUpload(db, &attach, uploadTo(), 1, 3);
        if (!QTest::qWaitFor([&] { return attach.status != 0; }, OST_WAIT_MS) || attach.status != 409)
            return failed("the upload was not refused");
        otherHandle.release();
        const bool done = changedBy(o.get());
        server.clearFaults();
        if (!done)
            return false;
        if (!QTest::qWaitFor([&] { return !tookBack.isEmpty(); }, OST_WAIT_MS) || !lost.isEmpty())
            return failed("the session set up again did not take the patient's lock back");
        return true;
    }

    // List view > Import Data of the page's row, mode Replace.
    bool importedReplace()
    {
        const QByteArray row = importRow(server.storedPage(page.keys()), page);
        if (row.isEmpty())
            return failed("the page's row could not be made");
        const QString log = folder + QStringLiteral("/import.log");
        ImpForm *form = attachsteps::importUpToSave(w, folder + QStringLiteral("/rows.dat"), row, log, true);
        if (!form)
            return failed("the import did not come to its save");
        ModalSeam::setNextAnswer(QStringLiteral("ImpSave"), QDialog::Accepted);
        ModalSeam::setNextAnswer(QStringLiteral("MesgForm"), 1);
        form->slotSaveDataBase();
        const QString said = ModalSeam::lastText();
        form->close();
        return said.contains(QLatin1String("Import completed")) || failed("the import did not complete");
    }

    ost::VxServerProcess &server;
    DEdid &w;
    DB *db;
    QString folder;
    Page page;
    Loss loss = Loss::RefusedAtResume;
    Change change = Change::Nothing;
    std::unique_ptr<EdcRequest> other;
    LockHandle otherHandle;
    // The locks a handle held and the server held for the session once the
    // loss and the change were done.
    QStringList heldAtRun;
};

// The main window, the monitor signed in, with 1001's vital signs at
// visit 1 open on the Data page under the patient's lock; then the row's
// loss and change, made over the page given, and the Data view shown
// again.
struct LostPage
{
    std::unique_ptr<DEdid> w;
    DataForm *form = nullptr;
    DataMenu *menu = nullptr;
    std::unique_ptr<LossRoad> road;

    bool lose(ost::VxServerProcess &server, const QString &folder, const Page &page, Loss loss, Change change)
    {
        w = makeMainWindow();
        form = signedInDataView(*w, server.port(), QStringLiteral("monitor"), QStringLiteral("Monitor254!"));
        if (!form || !openFromTree(form, 1, 1001, 1, 2))
            return false;
        menu = static_cast<DataMenu *>(w->edcMenu->menuSet(2));
        road = std::make_unique<LossRoad>(server, *w, folder, page);
        return road->run(loss, change) && showView(*w, 2);
    }
};

} // namespace lossroads
