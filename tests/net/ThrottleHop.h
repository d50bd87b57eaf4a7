#pragma once

#include "OstTest.h"
#include "TestSupport.h"

#include <QDeadlineTimer>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include <csignal>
#include <sys/prctl.h>

// A hop between the client and the server with the socket buffers of an
// ordinary one, handing bytes on at a set pace each way (throttle.py): what
// it has taken of a connection the client ended still goes to the server,
// so the server sees the close only once the hop has handed that on.
class ThrottleHop
{
public:
    ~ThrottleHop() { stop(); }

    bool start(quint16 serverPort, int upBytesPerSecond, int downBytesPerSecond)
    {
        QTcpServer probe;
        if (!probe.listen(QHostAddress::LocalHost, 0))
            return false;
        listenPort = probe.serverPort();
        probe.close();
        // It dies with the test however the test ends.
        process.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
        process.setStandardOutputFile(QProcess::nullDevice());
        process.setStandardErrorFile(QProcess::nullDevice());
        process.start(QStringLiteral("python3"),
            { ost::fixturePath(QStringLiteral("net/throttle.py")), QString::number(listenPort),
                QString::number(serverPort), QString::number(upBytesPerSecond), QString::number(downBytesPerSecond) });
        if (!process.waitForStarted(OST_WAIT_MS))
            return false;
        // Ready once it takes a connection: on a busy machine the
        // interpreter's start alone can take seconds.
        const QDeadlineTimer deadline(OST_WAIT_MS);
        while (!deadline.hasExpired() && process.state() == QProcess::Running) {
            QTcpSocket s;
            s.connectToHost(QHostAddress::LocalHost, listenPort);
            if (s.waitForConnected(200)) {
                s.abort();
                return true;
            }
            QTest::qWait(50);
        }
        return false;
    }

    void stop()
    {
        if (process.state() == QProcess::NotRunning)
            return;
        process.kill();
        process.waitForFinished(5000);
    }

    quint16 port() const { return listenPort; }

private:
    QProcess process;
    quint16 listenPort = 0;
};
