#pragma once

// A read queued under a hold that ends before it goes: the lock's reply
// (keys "id=..&visit=..&plate=..", or "id=.." alone) is held at the server,
// and once the lock is asked, a document the server refuses at once (to the
// page id/visit/plate another session holds) is sent behind it. The part's
// read of the page, queued once the lock is granted, waits behind the
// document. A part that asks something else between its lock and its read
// (the Data page's list of the patient's pages) has that command's reply
// held instead (`behind`, asked with the same keys), the document sent
// behind it; the connection ends, the session set up again takes the lock
// back (a new hold), and only then does the read go. Once the lock is taken
// back another part of the session asks a read of its own (of `otherPage`),
// so the session's clock has gone on by the time the part's reply comes.
// Header only: the tests that include it link the network library.

#include "VxServerProcess.h"

#include "model/PageCopy.h"
#include "net/DB.h"

#include <QByteArray>
#include <QObject>
#include <QSignalSpy>
#include <QString>
#include <QTest>
#include <QTimer>

class UploadBehindLock : public QObject
{
public:
    UploadBehindLock(ost::VxServerProcess &server, DB *db, const QByteArray &lockKeys, quint64 id, unsigned visit,
        unsigned plate, const QByteArray &behind = "lock")
        : server(server)
        , db(db)
        , behind(behind)
        , tookBack(db, &DB::lockTakenBack)
        , lost(db, &DB::lockLost)
    {
        connect(db, &DB::lockTakenBack, this, [this, id] { this->db->getRecord(this, id, 2, 1); });
        poll.setInterval(10);
        connect(&poll, &QTimer::timeout, this, [this, lockKeys, id, visit, plate] {
            if (sent || !this->server.requestLog().contains(QByteArray("cmd=" + this->behind + '&' + lockKeys)))
                return;
            sent = true;
            this->db->attachSecondary(&attach, QStringLiteral("2612/0098001"), QStringLiteral("pdf"), id, plate, visit,
                QByteArray(64 << 20, 'x'), PageCopy());
            this->server.clearFaults();
        });
    }

    // True once the stall is set and the log cleared; the document goes
    // when the held command shows in the log.
    bool arm()
    {
        if (!server.faultStall(QString::fromLatin1(behind), 300) || !server.clearLog())
            return false;
        poll.start();
        return true;
    }

    // True once the document went and the session set up again took its
    // locks back, losing none.
    bool tookTheLockBack()
    {
        const bool back = QTest::qWaitFor([this] { return !tookBack.isEmpty(); }, 10000);
        poll.stop();
        server.clearFaults();
        return back && sent && lost.isEmpty();
    }

private:
    ost::VxServerProcess &server;
    DB *db;
    const QByteArray behind;
    QSignalSpy tookBack;
    QSignalSpy lost;
    QObject attach;
    QTimer poll;
    bool sent = false;
};
