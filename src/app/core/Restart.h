#pragma once

#include <QString>
#include <QStringList>

#include <functional>

// How the program starts a copy of itself and ends. Tests replace both steps
// to see the arguments instead of starting anything; in a test executable a
// real step stops the run with a fatal error naming the step.
namespace Restart {

// Starts the program's own executable detached with the arguments; false
// when it could not be started.
bool startDetached(const QStringList &arguments);
// Ends this process at once with the status, running no further cleanup.
void endProcess(int status);

using Starter = std::function<bool(const QString &program, const QStringList &arguments)>;
using Ender = std::function<void(int status)>;
// A null function puts the real step back.
void setStarter(Starter starter);
void setEnder(Ender ender);

} // namespace Restart
