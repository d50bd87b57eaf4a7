#include "app/core/Restart.h"

#include <QCoreApplication>
#include <QProcess>

#include <cstdio>
#include <unistd.h>

namespace Restart {
namespace {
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
    return QProcess::startDetached(program, arguments);
}

void endProcess(int status)
{
    if (ender()) {
        ender()(status);
        return;
    }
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
