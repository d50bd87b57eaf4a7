#pragma once

// What the task set needs of windows: its message and question boxes, the
// task message dialog, the display windows of build reports and task
// instructions, the save-file dialog and the printer. The task set lives in
// the core library; the GUI fills this interface in over the real dialogs
// (TaskGuiWindows). Without windows every box answers its default: a
// message shows nothing, a question and the task message answer no.

#include <QString>

class EmailForm;

class TaskWindows
{
public:
    virtual ~TaskWindows() = default;

    // The shared e-mail dialog, for the display windows and the task message.
    virtual void setEmailWin(EmailForm *) { }
    virtual EmailForm *emailWin() const { return nullptr; }
    // A modal message over the active window. icon: 0 none, 1 information,
    // 3 critical; extra is added to the box's size hint on both sides.
    // parentTitle: the box takes the active window's title instead of title.
    virtual void showMessage(const QString &, const QString &, int, int, bool) { }
    // A question over the active window; true for the first button.
    virtual bool ask(const QString &, const QString &, const QString &, const QString &, const QString &)
    {
        return false;
    }
    // The task message dialog (task label, task text, information line);
    // true when the user keeps the new set.
    virtual bool taskMessage(const QString &, const QString &, const QString &) { return false; }
    // The build report (HTML, no wrap) in its display window, run modally
    // and cleared afterwards.
    virtual void showBuildErrors(const QString &) { }
    // The instructions window: its title and text (plain or HTML), emptied,
    // and shown normal and raised.
    virtual void setInstructions(const QString &, const QString &, bool) { }
    virtual void clearInstructions(const QString &) { }
    virtual void showInstructions() { }
    // The save-file dialog: the chosen name, empty when cancelled.
    virtual QString saveFileName(const QString &, const QString &) { return QString(); }
    // Prints the plain text in "Courier" 9 pt with word wrap: to the PDF
    // file when a name is given, else through the print dialog with the
    // title. False only when the PDF file could not be written, with the
    // system's cause (a file chosen in the print dialog has been reported
    // already); a print dialog the user cancels prints nothing and still
    // answers true.
    virtual bool printText(const QString &, const QString &, const QString &, QString * = nullptr) { return false; }
};
