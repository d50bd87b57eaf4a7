#pragma once

#include "tasks/TaskWindows.h"

#include <QPointer>

#include <memory>

class DispForm;
class EmailForm;
class TaskMesg;

// The task set's windows over the real dialogs: message and question boxes
// over the active window, the task message dialog (made on first use), the
// build report and instructions display windows, the save-file dialog and
// the printer.
class TaskGuiWindows : public TaskWindows
{
public:
    TaskGuiWindows();
    ~TaskGuiWindows() override;

    void setEmailWin(EmailForm *win) override;
    EmailForm *emailWin() const override;
    void showMessage(const QString &title, const QString &text, int icon, int extra, bool parentTitle) override;
    bool ask(const QString &title, const QString &info, const QString &question, const QString &yes,
        const QString &no) override;
    bool taskMessage(const QString &task, const QString &text, const QString &info) override;
    void showBuildErrors(const QString &html) override;
    void setInstructions(const QString &title, const QString &text, bool html) override;
    void clearInstructions(const QString &title) override;
    void showInstructions() override;
    QString saveFileName(const QString &caption, const QString &filter) override;
    bool printText(
        const QString &text, const QString &fileName, const QString &dialogTitle, QString *cause = nullptr) override;

    DispForm *messageWindow() const { return messageWin.get(); }
    DispForm *instructionWindow() const { return instructionWin.get(); }
    TaskMesg *taskMessageWindow() const;

private:
    QPointer<EmailForm> mail;
    std::unique_ptr<DispForm> messageWin;
    std::unique_ptr<DispForm> instructionWin;
    QPointer<TaskMesg> taskMesgWin;
};
