#pragma once

// The loss where the session set up again asks a lock another session of
// the login holds: an upload the server refuses at once (to the page
// `heldKeys` of patient `id`, which the site user holds) ends the
// connection; the session set up again is held at the study a moment (the
// one step of the resume the stand-in can hold), while the monitor's other
// session takes the patient `taken` the ended session let go. The resume
// then asks that lock (the patient's, or a page of it), is told another
// session of the login holds it, and waits; the other session stores or not
// and lets the patient go (letGo), and the resume takes the lock back.
// Header only: the tests that include it link the network library.

#include "OstTest.h"
#include "PatientLockTaker.h"
#include "VxServerProcess.h"

#include "net/DB.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QSignalSpy>
#include <QString>
#include <QStringList>
#include <QUrlQuery>

#include <memory>

class HeldByAnotherSession
{
public:
    HeldByAnotherSession(ost::VxServerProcess &server, DB *db)
        : server(server)
        , db(db)
        , tookBack(db, &DB::lockTakenBack)
        , lostNow(db, &DB::lockLost)
        , waits(db, &DB::waitReasonChanged)
    { }

    // True once the other session holds the lock while the resume waits
    // for it (its wait reason names that lock); else the test's log says
    // which step failed.
    bool begin(const QByteArray &heldKeys, quint64 id, unsigned visit, unsigned plate, const QByteArray &taken,
        const QStringList &back)
    {
        takenId = QString::fromLatin1(taken);
        takenPath = DB::lockPath(taken.toULongLong()).path();
        wantBack = back;
        wantBack.sort();
        holder = ost::studySession(server.port(), QStringLiteral("siteuser"), QStringLiteral("Site254go"));
        if (!holder || holder->get("/DEdid?cmd=lock&" + heldKeys).status != 200)
            return failed("the site user did not take the page the upload goes to");
        taker = std::make_unique<ost::PatientLockTaker>(server.port(), taken);
        // Signed in before the stall, which would hold its sign-in too.
        if (!QTest::qWaitFor([this] { return taker->asking(); }, OST_WAIT_MS) || taker->state() < 0
            || !server.faultStall(QStringLiteral("setstudy"), 400))
            return failed("the other session did not sign in");
        db->attachSecondary(&attach, QStringLiteral("2612/0098001"), QStringLiteral("pdf"), id, plate, visit,
            QByteArray(64 << 20, 'x'), PageCopy());
        // A lock of the patient, or of one of its pages, starts so.
        const QString words = DB::lockWords(takenPath);
        const bool held = QTest::qWaitFor([this] { return taker->state() != 0; }, OST_WAIT_MS) && taker->state() == 1
            && QTest::qWaitFor(
                [&] {
                    for (const QList<QVariant> &l : std::as_const(waits))
                        if (l.first().toString().contains(words))
                            return true;
                    return false;
                },
                OST_WAIT_MS);
        server.clearFaults();
        if (!held)
            return failed("the other session never held the lock while the resume asked for it");
        // The other session holds it: the resume has taken back no lock of
        // that patient.
        for (const QString &path : paths(tookBack))
            if (ofTakenPatient(path))
                return failed("a lock was told taken back while the other session held the patient");
        if (!lostNow.isEmpty())
            return failed("a lock was told lost while the other session held the patient");
        return true;
    }

    // The other session stores the body at the keys (none: stores nothing)
    // and lets the patient go: true once the session took back each lock
    // of `back`, and lost none.
    bool letGo(const QByteArray &keys, const QByteArray &body)
    {
        return letGo(keys, body.isEmpty() ? QList<QByteArray>() : QList<QByteArray> { body });
    }
    // The same with the bodies stored one after the other.
    bool letGo(const QByteArray &keys, const QList<QByteArray> &bodies)
    {
        if (!taker || !(bodies.isEmpty() ? taker->released() : taker->storedAndReleased(keys, bodies)))
            return failed("the other session did not store the page and let the patient go");
        if (!QTest::qWaitFor([this] { return paths(tookBack) == wantBack; }, OST_WAIT_MS) || !lostNow.isEmpty()
            || !db->connected || db->lostConnection) {
            qWarning("taken back: %s; lost: %s", qPrintable(paths(tookBack).join(QLatin1String(", "))),
                qPrintable(paths(lostNow).join(QLatin1String(", "))));
            return failed("the session did not take back every lock it held, and lose none");
        }
        return true;
    }

private:
    static bool failed(const char *why)
    {
        qWarning("%s", why);
        return false;
    }

    static QStringList paths(const QSignalSpy &spy)
    {
        QStringList out;
        for (const QList<QVariant> &l : spy)
            out << l.first().toString();
        out.sort();
        return out;
    }

    bool ofTakenPatient(const QString &path) const
    {
        const qsizetype at = path.indexOf(QLatin1Char('?'));
        return at >= 0 && QUrlQuery(path.mid(at + 1)).queryItemValue(QStringLiteral("id")) == takenId;
    }

    ost::VxServerProcess &server;
    DB *db;
    QSignalSpy tookBack;
    QSignalSpy lostNow;
    QSignalSpy waits;
    QObject attach;
    QString takenId;
    QString takenPath;
    QStringList wantBack;
    std::unique_ptr<ost::VxHttpClient> holder;
    std::unique_ptr<ost::PatientLockTaker> taker;
};
