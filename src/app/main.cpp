#include "app/AppInfo.h"
#include "app/StartWindow.h"

#include <QApplication>
#include <QTextStream>
#include <QTimer>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(AppInfo::clientName());
    QApplication::setApplicationVersion(AppInfo::versionText());

    // "--version" answers and ends at once, so scripts can check the build.
    if (QApplication::arguments().contains(QStringLiteral("--version"))) {
        QTextStream(stdout) << AppInfo::clientName() << ' ' << AppInfo::versionText() << '\n';
        return 0;
    }

    StartWindow window;
    window.show();
    return app.exec();
}
