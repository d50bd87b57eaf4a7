#pragma once

// The steps the tests of the session's locks and of its copies share: the
// demo pages they write, the server's log as they read it, another
// session's page, and a session of the demo study whose connection ends.

#include "VxServerTest.h"

#include "DemoSession.h"
#include "NetTestHelpers.h"

#include "model/Study.h"
#include "net/EdcRequest.h"
#include "net/SessionLocks.h"

#include <QScopeGuard>
#include <QSignalSpy>
#include <QTimer>
#include <QUrlQuery>

#include <functional>
#include <memory>

namespace locksteps {

using namespace nettest;

// Patient 1001's vital signs page, the page a key change moves it to, and
// its baseline page: all under the patient's lock.
inline constexpr quint64 patient = 1001;
inline constexpr unsigned visit = 1;
inline constexpr unsigned plate = 2;
inline constexpr unsigned targetVisit = 3;
inline const QByteArray pageKeys = "id=1001&visit=1&plate=2";
inline const QByteArray targetKeys = "id=1001&visit=3&plate=2";
inline const QByteArray baselineKeys = "id=1001&visit=0&plate=1";
inline constexpr int weightField = 9;

// The record line of a page as stored, with one field set; empty where the
// page holds none.
inline QByteArray withField(const QByteArray &stored, int field, const QByteArray &value)
{
    QList<QByteArray> fields = stored.left(stored.indexOf('\n')).trimmed().split('|');
    if (fields.size() <= field)
        return QByteArray();
    fields[field] = value;
    return fields.join('|') + "\r\n";
}

// Every line the server holds of a page, its images aside, as its holder
// stores them back.
inline QByteArray pageLines(const QByteArray &stored)
{
    QByteArray out;
    for (const QByteArray &line : stored.split('\n'))
        if (!line.trimmed().isEmpty() && !line.startsWith("i|"))
            out += line.trimmed() + "\r\n";
    return out;
}

inline QList<QByteArray> logLines(ost::VxServerProcess &server)
{
    QList<QByteArray> lines;
    for (const QByteArray &line : server.requestLog().split('\n'))
        if (!line.trimmed().isEmpty())
            lines.append(line.trimmed());
    return lines;
}

inline qsizetype lastIndexWith(const QList<QByteArray> &lines, const QByteArray &part)
{
    for (qsizetype i = lines.size() - 1; i >= 0; --i)
        if (lines.at(i).contains(part))
            return i;
    return -1;
}

// The log as a test's message shows it: a request asked again and again
// (another session's lock it waits for) shown once, with its count.
inline QString shownLog(const QList<QByteArray> &lines)
{
    QStringList out;
    for (qsizetype i = 0; i < lines.size();) {
        qsizetype next = i + 1;
        while (next < lines.size() && lines.at(next) == lines.at(i))
            ++next;
        out << QString::fromLatin1(lines.at(i)) + (next - i > 1 ? QStringLiteral(" (x%1)").arg(next - i) : QString());
        i = next;
    }
    return out.join(QLatin1Char('\n'));
}

// The log line asks for a lock covering the page ("id=..&visit=..&plate=..").
inline bool asksLockOver(const QByteArray &line, const QByteArray &page)
{
    const qsizetype at = line.indexOf("/DEdid?cmd=lock&");
    if (at < 0)
        return false;
    const QUrlQuery keys(QString::fromLatin1(page));
    return SessionLocks::covers(QString::fromLatin1(line.mid(at)),
        keys.queryItemValue(QStringLiteral("id")).toULongLong(), keys.queryItemValue(QStringLiteral("visit")).toUInt(),
        keys.queryItemValue(QStringLiteral("plate")).toUInt());
}

// Where every write in the log follows a read of each page it writes made
// after the last ask for a lock covering that page before it (or the
// session's sign-in): empty, else what broke the rule.
inline QString writesFollowReads(const QList<QByteArray> &lines, const QList<QByteArray> &pages)
{
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QByteArray &line = lines.at(i);
        const bool write = line.contains("cmd=putrecord") || line.contains("cmd=changekeys")
            || line.contains("cmd=attachsecondary") || line.contains("cmd=newrouterimage");
        // The upload that ends the connection is of another patient.
        if (!write || line.contains("id=1002"))
            continue;
        for (const QByteArray &page : pages) {
            qsizetype lockedAt = i - 1;
            while (lockedAt >= 0 && !asksLockOver(lines.at(lockedAt), page)
                && !lines.at(lockedAt).contains("cmd=authorize"))
                --lockedAt;
            bool read = false;
            for (qsizetype j = lockedAt + 1; j < i && !read; ++j)
                read = lines.at(j).contains(QByteArray("cmd=getrecord&" + page));
            if (!read)
                return QStringLiteral("%1 went with no read of %2 under the hold it was sent in")
                    .arg(QString::fromLatin1(line), QString::fromLatin1(page));
        }
    }
    return QString();
}

// The page as another session stores it over what the server holds: the
// weight changed, or a query of its own added (named by `tag`, the row's
// name: a query some row left behind, put back as the page was, leaves the
// page as it is), or both.
inline QByteArray anotherSessionsPage(const QByteArray &stored, bool changed, bool addQuery, const QByteArray &tag)
{
    const QByteArray notes = pageLines(stored).mid(pageLines(stored).indexOf('\n') + 1);
    QList<QByteArray> record = stored.left(stored.indexOf('\n')).trimmed().split('|');
    if (record.size() <= weightField + 3)
        return QByteArray();
    if (changed)
        record[weightField] = "071.0";
    // The last change's stamp, the field before the line's end, is the
    // server's to write.
    record[record.size() - 2] = "*";
    QByteArray body = record.join('|') + "\r\n" + notes;
    if (addQuery)
        body += "q|2|1|0000/0000000|254|2|1|1001|5|1||||Visit date|05/11/2026|3|1|Please confirm the date ("
            + tag.toPercentEncoding() + ")||*|*||1|\r\n";
    return body;
}

// What this session sent, and the locks asked: the log without another
// session's stores of `bodies` (a putrecord and the record line after it)
// and without the test's own looks at the store (a sign-in of the test's
// client, its study and its read).
inline QList<QByteArray> thisSessionsLines(const QList<QByteArray> &lines, const QList<QByteArray> &bodies)
{
    QList<QByteArray> records;
    for (const QByteArray &body : bodies)
        records.append("record " + body.left(body.indexOf('\n')).trimmed());
    QList<QByteArray> out;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (lines.at(i).contains("cmd=putrecord") && i + 1 < lines.size() && records.contains(lines.at(i + 1))) {
            ++i;
            continue;
        }
        if (lines.at(i).contains("cmd=authorize") && lines.at(i).contains("&prog=Ost&")) {
            i += 2;
            continue;
        }
        out.append(lines.at(i));
    }
    return out;
}

inline qsizetype countWith(const QList<QByteArray> &lines, const QByteArray &part, qsizetype from = 0)
{
    qsizetype n = 0;
    for (qsizetype i = qMax<qsizetype>(from, 0); i < lines.size(); ++i)
        n += lines.at(i).contains(part) ? 1 : 0;
    return n;
}

// The test function and row running, to tell one row's query from
// another's.
inline QByteArray rowName()
{
    return QByteArray(QTest::currentTestFunction()) + ": " + QTest::currentDataTag();
}

// The steps the tables of the session's locks share: the server trusted
// for the class and its faults cleared after each test, the demo store put
// back after each row, another session's look at a lock, and the end of
// the connection after a refused upload.
class SessionLockSteps : public VxServerTest
{
    Q_OBJECT

protected slots:
    void initTestCase()
    {
        VxServerTest::initTestCase();
        QVERIFY(trustServer());
    }
    void cleanup() { server.clearFaults(); }

protected:
    // The pages put back as they stood when the guard goes (a page that
    // held nothing is deleted again).
    auto keepsPagesAsTheyAre()
    {
        QHash<QByteArray, QByteArray> before;
        for (const QByteArray &keys : { pageKeys, targetKeys, baselineKeys })
            before.insert(keys, server.storedPage(keys));
        return qScopeGuard([this, before] {
            server.clearFaults();
            auto writer = ost::studySession(server.port());
            if (!writer)
                return;
            // The row's own session may still hold the patient until the
            // server has seen its connection close.
            const auto put = [&writer](const QByteArray &keys, const QByteArray &body) {
                return QTest::qWaitFor(
                    [&] { return writer->post("/DEdid?cmd=putrecord&" + keys, body).status == 200; }, OST_WAIT_MS);
            };
            // A page a key change moved goes back to its keys, with its image.
            const QByteArray page = before.value(pageKeys);
            if (server.storedPage(pageKeys).isEmpty() && !server.storedPage(targetKeys).isEmpty()
                && before.value(targetKeys).isEmpty())
                writer->post("/DEdid?cmd=changekeys&" + targetKeys + "&reason=Put%20back&movemeta",
                    page.left(page.indexOf('\n') + 1));
            for (auto it = before.cbegin(); it != before.cend(); ++it) {
                const QByteArray lines = pageLines(it.value());
                const QByteArray now = server.storedPage(it.key());
                if (lines.isEmpty() && now.isEmpty())
                    continue;
                if (!put(it.key(), lines.isEmpty() ? withField(now, 1, "7") : lines))
                    qWarning("page %s could not be put back", it.key().constData());
            }
        });
    }

    // Whether another session of the study gets the lock at the path; it
    // gives it back at once where it does.
    bool anotherSessionGets(const QByteArray &lockQuery)
    {
        auto other = ost::studySession(server.port());
        if (!other)
            return false;
        const bool got = other->get("/DEdid?cmd=lock&" + lockQuery).status == 200;
        if (got)
            other->get("/DEdid?cmd=unlock&" + lockQuery);
        return got;
    }

    // A document for another patient's page, which another session holds:
    // the server refuses it before reading it, and the connection ends. The
    // session set up again is refused patient 1001's lock, or takes it
    // back. False, with the test's log saying why, where a step failed.
    // The locks refused are those whose `name` is `value` (all of the
    // patient's by default).
    bool loseTheConnection(DemoSession &s, bool refuseTheLock, const QString &name = QStringLiteral("id"),
        const QString &value = QStringLiteral("1001"))
    {
        if (refuseTheLock && !server.faultStatusWhere(QStringLiteral("lock"), name, value, 409, QStringLiteral("Busy")))
            return false;
        QSignalSpy takenBack(s.db.get(), &DB::lockTakenBack);
        QSignalSpy lost(s.db.get(), &DB::lockLost);
        auto holder = holderOfTheUploadsPage();
        if (!holder)
            return false;
        Collector refused;
        sendRefusedUpload(*s.db, &refused);
        const bool resumed
            = QTest::qWaitFor([&] { return refuseTheLock ? !lost.isEmpty() : !takenBack.isEmpty(); }, OST_WAIT_MS);
        holder.reset();
        server.clearFaults();
        if (!resumed)
            qWarning("the session was not set up again");
        return resumed;
    }

    // The connection ends after a refused upload, the take-back of the
    // patient's lock held at the server a moment; `atTheRefusal` runs once
    // the upload's 409 is answered, before the take-back is. False, with
    // the test's log saying why, where a step failed.
    bool takenBackAfter(DemoSession &s, const std::function<void()> &atTheRefusal)
    {
        QSignalSpy takenBack(s.db.get(), &DB::lockTakenBack);
        auto holder = holderOfTheUploadsPage();
        if (!holder || !server.faultStall(QStringLiteral("lock"), 1500))
            return false;
        Collector refused;
        sendRefusedUpload(*s.db, &refused);
        const bool atTheEnd
            = refused.waitFor(1, OST_WAIT_MS) && refused.got.first().status == 409 && takenBack.isEmpty();
        if (atTheEnd)
            atTheRefusal();
        const bool back = QTest::qWaitFor([&] { return !takenBack.isEmpty(); }, OST_WAIT_MS);
        holder.reset();
        server.clearFaults();
        if (!atTheEnd || !back)
            qWarning("the refusal was not answered before the take-back, or nothing was taken back");
        return atTheEnd && back;
    }

    // The site user's session, holding the page of patient 1002 that the
    // refused upload goes to; null where it could not take it.
    std::unique_ptr<ost::VxHttpClient> holderOfTheUploadsPage()
    {
        auto holder = ost::studySession(server.port(), siteUser, siteUserPassword);
        if (!holder || holder->get("/DEdid?cmd=lock&id=1002&visit=1&plate=2").status != 200)
            return nullptr;
        return holder;
    }

    // How a write sent during a resume was answered, and what this session
    // sent meanwhile (shown as a test's message shows it).
    struct SentDuringTheResume
    {
        int status = 0;
        QList<QByteArray> log;
        QString shown;
    };

    // The write (`write` sends it and gives its status), with `during`
    // asked every 20 ms until it is answered: the test's own steps as the
    // connection ends and is set up again under it (faults let go, another
    // session's stores of `theirs`). The faults are cleared behind it, and
    // the log is this session's, without those stores.
    SentDuringTheResume sentDuringTheResume(
        const std::function<int()> &write, const std::function<void()> &during, const QList<QByteArray> &theirs)
    {
        QTimer poll;
        poll.setInterval(20);
        connect(&poll, &QTimer::timeout, this, during);
        poll.start();
        SentDuringTheResume sent;
        sent.status = write();
        poll.stop();
        server.clearFaults();
        sent.log = thisSessionsLines(logLines(server), theirs);
        sent.shown = shownLog(sent.log);
        return sent;
    }

    // The monitor's session of the demo study opened, and a part of it
    // made that locks and writes, as the Data page's tree (or the Faxes and
    // List tabs) makes its own: null where the study did not open.
    std::unique_ptr<EdcRequest> writerOf(DemoSession &s)
    {
        if (!s.openStudy(server.port(), monitor, monitorPassword))
            return nullptr;
        return partOf(s);
    }

    // One more part of the same session.
    static std::unique_ptr<EdcRequest> partOf(DemoSession &s)
    {
        auto part = std::make_unique<EdcRequest>(s.db.get());
        part->setStudy(s.study.get());
        return part;
    }

    // Patient 1001's vital signs page read under the locks the part holds,
    // as the copy it is written from. False, with the part's words in the
    // test's log, where the read failed.
    static bool readsPage(EdcRequest &part, PageCopy &copy)
    {
        int level = 0;
        const bool read = part.getDbRecord(patient, plate, visit, level);
        copy = part.pageCopy;
        if (!read)
            qWarning("the page was not read: %s", qPrintable(part.message));
        return read;
    }

    // The vital signs page read, and the page a key change moves it to
    // (none is stored there, but its copy says it was read).
    static bool readsBothPages(EdcRequest &part, PageCopy &page, PageCopy &target)
    {
        if (!readsPage(part, page))
            return false;
        int level = 0;
        part.getDbRecord(patient, plate, targetVisit, level);
        target = part.pageCopy;
        if (!target.isRead())
            qWarning("the key change's target page was not read");
        return target.isRead();
    }
};

} // namespace locksteps
