#include "login/gui/LoginHelp.h"

#include <QLayout>

LoginHelp::LoginHelp(QWidget *parent)
    : QWidget(parent, Qt::Window)
{
    setupUi(this);
    // Designer cannot reach the tool box's own layout.
    if (toolBox->layout())
        toolBox->layout()->setSpacing(3);
}
