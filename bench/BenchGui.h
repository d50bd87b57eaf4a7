#pragma once

// What the benchmarks that draw pages share: the application with windows,
// drawn offscreen, beside a stand-in server that ends with the run.

#include "DemoSession.h"
#include "VxServerProcess.h"

#include "util/FreedMemory.h"

#include <QApplication>

#include <cstdlib>

namespace bench {

// Makes the application with windows, drawn offscreen, for a benchmark
// that draws pages, in a process whose heap is set up as the client's.
inline void guiApp()
{
    static int argc = 1;
    static char name[] = "bench";
    static char *argv[] = { name, nullptr };
    setUpHeapForLargeLists();
    qputenv("QT_QPA_PLATFORM", "offscreen");
    new QApplication(argc, argv);
}

// Starts the server, trusted by the connection, and stops it when the run
// ends, whichever benchmarks it chose; false when it cannot start.
inline bool startServerForRun(ost::VxServerProcess &server)
{
    static ost::VxServerProcess *running = nullptr;
    running = &server;
    std::atexit([] { running->stop(); });
    return trustTestServer() && server.start();
}

} // namespace bench
