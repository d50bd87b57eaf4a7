/*
 * Shows one centred line with the client's name and version in a window that starts at 480 by 240.
 */
#include "app/StartWindow.h"

#include "app/AppInfo.h"

#include <QLabel>

StartWindow::StartWindow(QWidget *parent)
    : QMainWindow(parent)
{
    setWindowTitle(AppInfo::clientName());
    auto *label = new QLabel(tr("%1 %2 is running.").arg(AppInfo::clientName(), AppInfo::versionText()), this);
    label->setAlignment(Qt::AlignCenter);
    setCentralWidget(label);
    resize(480, 240);
}
