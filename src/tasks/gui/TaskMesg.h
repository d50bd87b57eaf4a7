#pragma once

#include "ui_TaskMesg.h"

#include <QDialog>
#include <QPointer>

class EmailForm;
class QPrinter;

// The confirmation the task set shows when it has built a set from a saved
// task: the task's label, its instructions and an information line (how
// many records match). "&OK" keeps the new set, "&Cancel" drops it. The
// instructions can be printed, or e-mailed as a PDF in the web client.
class TaskMesg : public QDialog, public Ui::TaskMesg
{
    Q_OBJECT
public:
    explicit TaskMesg(QWidget *parent = nullptr);

    void setMesg(const QString &task, const QString &text, const QString &info);
    void setEmailWin(EmailForm *win);
    void doEmail();

    // Test hook: the next exec() of a TaskMesg returns this at once.
    static void setNextAnswer(int answer);

public slots:
    int exec() override;
    void slotYes() { accept(); }
    void slotNo() { reject(); }
    void slotPrint();
    void slotEnablePrint();

private:
    // Prints the instructions' document in 9 pt with word wrap, then puts
    // its font and option back.
    void printInstructions(QPrinter *printer);

    QPointer<EmailForm> emailWin;
};
