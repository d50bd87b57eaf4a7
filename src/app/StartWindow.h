#pragma once

#include <QMainWindow>

// The window the program opens until the main window and its login exist:
// it shows that the program started and which version it is.
class StartWindow : public QMainWindow
{
    Q_OBJECT
public:
    explicit StartWindow(QWidget *parent = nullptr);
};
