#include "widgets/VXprogress.h"

#include <QCoreApplication>
#include <QMetaMethod>

VXprogress::VXprogress(QWidget *parent, Qt::WindowFlags flags)
    : QProgressDialog(parent, flags)
    , stopValue(0)
{
    init();
}

VXprogress::VXprogress(const QString &labelText, const QString &cancelButtonText, int minimum, int maximum,
    QWidget *parent, Qt::WindowFlags flags)
    : QProgressDialog(labelText, cancelButtonText, minimum, maximum, parent, flags)
    , stopValue(0)
{
    init();
}

void VXprogress::init()
{
    connect(&timer, &QTimer::timeout, this, &VXprogress::slotUpdateValue);
    // The framework binds its cancel button to its own cancel slot while it
    // is being built; ours takes its place, so cancelling stops the timer.
    QObject::disconnect(this, QMetaMethod::fromSignal(&QProgressDialog::canceled), this, QMetaMethod());
    connect(this, &QProgressDialog::canceled, this, &VXprogress::cancel);
}

VXprogress::~VXprogress()
{
    stopTimer();
}

void VXprogress::startTimer(int ms)
{
    stopTimer();
    timer.setInterval(ms);
    timer.start();
}

void VXprogress::stopTimer()
{
    if (timer.isActive())
        timer.stop();
}

void VXprogress::accept()
{
    stopTimer();
    QProgressDialog::accept();
}

void VXprogress::reject()
{
    stopTimer();
    QProgressDialog::reject();
}

void VXprogress::cancel()
{
    stopTimer();
    QProgressDialog::cancel();
}

void VXprogress::slotUpdateValue()
{
    const int v = value();
    if (stopValue <= 0 || stopValue >= v)
        setValue(v + 1);
    // Let the dialog repaint and its cancel button work while the caller waits.
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}
