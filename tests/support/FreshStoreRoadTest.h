#pragma once

// A road test of the real main window whose every test function starts
// from the demo's own store: the server started anew before each, its
// faults and the windows' queued answers dropped after. A class that needs
// more at its end calls cleanup first.

#include "MainWindowRoadTest.h"

#include "widgets/ModalSeam.h"

#include <QString>
#include <QTest>

class FreshStoreRoadTest : public MainWindowRoadTest
{
    Q_OBJECT

protected slots:
    void init()
    {
        QString error;
        QVERIFY2(server.start(&error), qPrintable(error));
    }

    void cleanup()
    {
        MainWindowRoadTest::cleanup();
        server.clearFaults();
    }
};
