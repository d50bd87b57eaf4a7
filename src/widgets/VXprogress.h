#pragma once

#include <QProgressDialog>
#include <QTimer>

// A progress dialog for work of unknown length: a timer moves the bar one
// step per tick up to one past the stop value, so the user sees movement
// until the caller sets the final value.
class VXprogress : public QProgressDialog
{
    Q_OBJECT
public:
    explicit VXprogress(QWidget *parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    VXprogress(const QString &labelText, const QString &cancelButtonText, int minimum, int maximum,
        QWidget *parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    ~VXprogress() override;

    void setStopValue(int value) { stopValue = value; }
    int getStopValue() const { return stopValue; }
    void startTimer(int ms);
    void stopTimer();
    bool isTimerActive() const { return timer.isActive(); }
    int timerInterval() const { return timer.interval(); }

public slots:
    void accept() override;
    void reject() override;
    virtual void cancel();
    void slotUpdateValue();

private:
    void init();

    QTimer timer;
    int stopValue;
};
