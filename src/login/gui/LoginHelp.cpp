#include "login/gui/LoginHelp.h"

LoginHelp::LoginHelp(QWidget *parent)
    : QWidget(parent, Qt::Window)
{
    setupUi(this);
}
