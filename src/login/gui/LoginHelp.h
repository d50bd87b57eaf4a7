#pragma once

#include "ui_LoginHelp.h"

#include <QWidget>

// The Login Guide: what the sign-in fields mean and what its messages tell,
// in a window of its own beside the login window. Closing only hides it.
class LoginHelp : public QWidget, public Ui::LoginHelp
{
    Q_OBJECT
public:
    explicit LoginHelp(QWidget *parent);
};
