#pragma once

// The status one request of the program's connection was answered with,
// for a test that sends it to this object; 0 until the answer comes.
// Header only: the tests that include it link the network library.

#include "net/DBEvent.h"

#include <QEvent>
#include <QObject>

class AnsweredStatus : public QObject
{
public:
    int status = 0;

    bool event(QEvent *e) override
    {
        if (e->type() != DBEvent::EventType)
            return QObject::event(e);
        status = static_cast<DBEvent *>(e)->status;
        return true;
    }
};
