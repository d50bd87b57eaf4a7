// Shared main of the test executables: "-class Name" runs one registered
// class, no such option runs them all; other options go to QTest.

#include "OstTest.h"

#ifdef OST_TEST_WIDGETS
#include <QApplication>
using OstTestApp = QApplication;
#else
#include <QGuiApplication>
using OstTestApp = QGuiApplication;
#endif

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

#include <cstdio>
#include <cstring>

namespace ost {
std::vector<TestEntry> &testRegistry()
{
    static std::vector<TestEntry> registry;
    return registry;
}
} // namespace ost

int main(int argc, char **argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");

    const char *only = nullptr;
    std::vector<char *> args;
    for (int i = 0; i < argc; ++i) {
        if (i > 0 && std::strcmp(argv[i], "-class") == 0 && i + 1 < argc) {
            only = argv[++i];
            continue;
        }
        args.push_back(argv[i]);
    }
    int qtArgc = int(args.size());
    args.push_back(nullptr);

    OstTestApp app(qtArgc, args.data());
    QStandardPaths::setTestModeEnabled(true);
    // The program's restart and end refuse to run their real steps here:
    // a test that restarts the program without a starter of its own fails
    // by name instead of starting this executable again.
    app.setProperty("ostUnderTest", true);
    // The main window makes the folder of the local preference database at
    // its start, before any page or batch runner opens it: the tests start
    // there too, whichever suite runs first on a fresh machine.
    const QSettings preferences(
        QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Ostrella_db"), QStringLiteral("Ostrella.db"));
    QDir().mkpath(QFileInfo(preferences.fileName()).absolutePath());

    int failed = 0;
    bool ran = false;
    for (const auto &entry : ost::testRegistry()) {
        if (only && std::strcmp(only, entry.name) != 0)
            continue;
        ran = true;
        auto object = entry.make();
        failed += QTest::qExec(object.get(), qtArgc, args.data());
    }
    if (!ran) {
        std::fprintf(stderr, "no test class named %s\n", only ? only : "(any)");
        return 2;
    }
    return failed == 0 ? 0 : 1;
}
