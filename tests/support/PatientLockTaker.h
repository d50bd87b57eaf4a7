#pragma once

// Another client of the monitor's login, in a thread of its own so that it
// asks as fast as the server answers: takes a patient's lock in a loop until
// it has it, holds it until let go, then gives it back, storing a page first
// where it was given one. Bounded in time. Header only.

#include "OstTest.h"
#include "VxServerProcess.h"

#include <QByteArray>
#include <QDeadlineTimer>
#include <QList>
#include <QThread>

#include <atomic>
#include <memory>

namespace ost {

class PatientLockTaker
{
public:
    PatientLockTaker(quint16 port, const QByteArray &patient)
        : thread(QThread::create([this, port, patient] { run(port, patient); }))
    {
        thread->start();
    }
    ~PatientLockTaker()
    {
        letGo = true;
        thread->wait();
    }
    // 1 once it holds the lock, -1 when it could not sign in or take it.
    int state() const { return held; }
    // Signed in and asking for the lock (or done): nothing it sends from
    // now on is a sign-in.
    bool asking() const { return signedIn || held != 0; }
    bool released()
    {
        letGo = true;
        return thread->wait(OST_WAIT_MS) && unlocked;
    }
    // Stores the page (its keys as "id=...&visit=...&plate=...", its body
    // as putrecord takes it) under the lock, then lets the patient go.
    bool storedAndReleased(const QByteArray &keys, const QByteArray &body)
    {
        return storedAndReleased(keys, QList<QByteArray> { body });
    }
    // The same with the bodies stored one after the other.
    bool storedAndReleased(const QByteArray &keys, const QList<QByteArray> &bodies)
    {
        storeKeys = keys;
        storeBodies = bodies;
        return released() && stored;
    }

private:
    void run(quint16 port, const QByteArray &patient)
    {
        const std::unique_ptr<VxHttpClient> c = studySession(port);
        signedIn = bool(c);
        const QDeadlineTimer until(180000);
        while (c && !letGo && !until.hasExpired() && c->get("/DEdid?cmd=lock&id=" + patient).status != 200)
            QThread::msleep(1);
        if (!c || letGo || until.hasExpired()) {
            held = -1;
            return;
        }
        held = 1;
        while (!letGo && !until.hasExpired())
            QThread::msleep(20);
        if (!storeKeys.isEmpty()) {
            bool all = true;
            for (const QByteArray &body : storeBodies)
                all = c->post("/DEdid?cmd=putrecord&" + storeKeys, body).status == 200 && all;
            stored = all;
        }
        unlocked = c->get("/DEdid?cmd=unlock&id=" + patient).status == 200;
    }

    // Set before letGo, read by the thread after it.
    QByteArray storeKeys;
    QList<QByteArray> storeBodies;
    std::atomic<bool> letGo { false };
    std::atomic<bool> signedIn { false };
    std::atomic<int> held { 0 };
    std::atomic<bool> unlocked { false };
    std::atomic<bool> stored { false };
    std::unique_ptr<QThread> thread;
};

} // namespace ost
