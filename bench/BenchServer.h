#pragma once

// What the benchmarks against the stand-in server share: the application
// object, one server for the whole run, and a receiver that counts replies.

#include "VxServerProcess.h"
#include "net/DB.h"
#include "net/DBEvent.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <memory>

namespace bench {

inline QCoreApplication &app()
{
    static int argc = 1;
    static char name[] = "bench";
    static char *argv[] = { name, nullptr };
    static QCoreApplication instance(argc, argv);
    return instance;
}

// The stand-in server, started once and trusted by the connection; null
// when it cannot start.
inline ost::VxServerProcess *server()
{
    static std::unique_ptr<ost::VxServerProcess> s;
    static bool tried = false;
    if (!tried) {
        tried = true;
        app();
        s = std::make_unique<ost::VxServerProcess>();
        const QString certDir = QFileInfo(ost::VxServerProcess::caFile()).absolutePath();
        if (!s->start() || DB::addCertificateAuthorities(certDir) <= 0)
            s.reset();
    }
    return s.get();
}

class Waiter : public QObject
{
public:
    int replies = 0;
    int lastStatus = 0;
    bool event(QEvent *e) override
    {
        if (e->type() != DBEvent::EventType)
            return QObject::event(e);
        ++replies;
        lastStatus = static_cast<DBEvent *>(e)->status;
        return true;
    }
    void waitFor(int n)
    {
        while (replies < n)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
};

} // namespace bench
