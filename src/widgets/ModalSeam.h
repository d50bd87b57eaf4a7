#pragma once

#include <QString>

#include <functional>

// The one way the shared dialogs run modally. A test queues the answer of
// the next exec() of a dialog class (by its class name, "MesgForm",
// "AskForm", ...); that exec() then returns the answer at once without
// showing anything, and the dialog's title and text are kept for the test
// to read. Without a queued answer exec() runs the dialog as usual.
class ModalSeam
{
public:
    static void setNextAnswer(const QString &dialogClass, int answer);
    // True, with the answer, when one was queued for the class (it is taken).
    static bool takeNextAnswer(const QString &dialogClass, int *answer);
    // Remembers what an answered dialog showed.
    static void noteShown(const QString &dialogClass, const QString &title, const QString &text);
    // Called with the dialog's class as each answered dialog shows, while
    // the step that asked is still at that point: a test reads there what
    // the step will change after the answer. clear() drops it.
    static void setOnShown(std::function<void(const QString &dialogClass)> watch);
    static QString lastDialog();
    static QString lastTitle();
    static QString lastText();
    static int pending();
    static void clear();
};
