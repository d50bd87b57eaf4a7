#include "app/core/Restart.h"

#include <QCoreApplication>
#include <QProcess>
#include <QVariant>

#include <cstdio>
#include <unistd.h>

namespace Restart {
namespace {
// A test executable marks its application object with this property (see
// tests/support/TestMain.cpp). There a restart or an end without the test's
// own step would start the test executable again with the program's
// arguments, or end the run with no word of which test did it: the step
// stops the run at once instead, naming itself, and QtTest reports the
// fatal error against the test that was running.
bool underTest()
{
    const QCoreApplication *app = QCoreApplication::instance();
    return app && app->property("ostUnderTest").toBool();
}

Starter &starter()
{
    static Starter s;
    return s;
}
Ender &ender()
{
    static Ender e;
    return e;
}
} // namespace

bool startDetached(const QStringList &arguments)
{
    const QString program = QCoreApplication::applicationFilePath();
    if (starter())
        return starter()(program, arguments);
    if (underTest())
        qFatal("Restart::startDetached: the program restarted itself (%s) under a test that set no starter",
            qPrintable(arguments.join(QLatin1Char(' '))));
    return QProcess::startDetached(program, arguments);
}

void endProcess(int status)
{
    if (ender()) {
        ender()(status);
        return;
    }
    if (underTest())
        qFatal("Restart::endProcess: the program ended itself (status %d) under a test that set no ender", status);
    std::fflush(stdout);
    std::fflush(stderr);
    ::_exit(status);
}

void setStarter(Starter s)
{
    starter() = std::move(s);
}

void setEnder(Ender e)
{
    ender() = std::move(e);
}

} // namespace Restart
