#pragma once

// A test class of the real main window against vxserver: its settings in a
// folder of its own and the server started once for the class, the answers
// queued for the windows dropped after each test function, and the locks
// of each main window's session checked as it ends (SessionLockCheck.h). A class that
// needs more at its start calls initTestCase first. The build adds it to
// the sources of each suite that includes it, so that moc sees it.

#include "MainWindowSession.h"
#include "VxServerProcess.h"

#include "widgets/ModalSeam.h"

#include <QObject>
#include <QString>
#include <QTemporaryDir>
#include <QTest>

class MainWindowRoadTest : public QObject
{
    Q_OBJECT

protected:
    QTemporaryDir home;
    ost::VxServerProcess server;

protected slots:
    void initTestCase()
    {
        QString error;
        QVERIFY2(startMainWindowServer(home, server, &error), qPrintable(error));
    }

    // The sessions that ended in the test hold nothing on the server.
    void cleanup()
    {
        ModalSeam::clear();
        ost::checkEndedSessions();
    }
};
