#pragma once

#include <QObject>

// Made around the system's print and file dialogs and print runs; starting
// and stopping it do nothing, processEvents handles pending events once.
class WinEvent : public QObject
{
    Q_OBJECT
public:
    explicit WinEvent(QObject *parent = nullptr);
    void start(int milliseconds);
    void stop();

public slots:
    void processEvents();
};
