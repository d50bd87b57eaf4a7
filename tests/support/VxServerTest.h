#pragma once

// Test classes of the stand-in server. VxServerTest starts one server on
// the seed for the whole class; VxServerSeedTest starts a fresh one for
// each test function, for cases that change the same pages. A class that
// needs more at its start calls the base's slot first. The build adds this
// header to the sources of each suite that includes it, so that moc sees it.

#include "VxServerProcess.h"

#include <QObject>
#include <QString>
#include <QTest>

#include <memory>

class VxServerTest : public QObject
{
    Q_OBJECT

protected:
    ost::VxServerProcess server;

protected slots:
    void initTestCase()
    {
        QString error;
        QVERIFY2(server.start(&error), qPrintable(error));
    }
};

class VxServerSeedTest : public QObject
{
    Q_OBJECT

protected:
    std::unique_ptr<ost::VxServerProcess> server;

protected slots:
    void init()
    {
        server = std::make_unique<ost::VxServerProcess>();
        QString error;
        QVERIFY2(server->start(&error), qPrintable(error));
    }
};
