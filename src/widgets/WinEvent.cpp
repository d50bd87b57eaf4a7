/*
 * Handles the calling thread's pending events on request, keeping no state.
 */
#include "widgets/WinEvent.h"

#include <QCoreApplication>

WinEvent::WinEvent(QObject *parent)
    : QObject(parent)
{ }

void WinEvent::start(int) { }

void WinEvent::stop() { }

void WinEvent::processEvents()
{
    QCoreApplication::processEvents();
}
