/*
 * Holds one record for the whole program: the queued answers, what the last answered dialog
 * showed, and a watch to call. A dialog's exec() first tries takeNextAnswer() and, when that gives
 * true, reports through noteShown() instead of running.
 */
#include "widgets/ModalSeam.h"

#include <QList>
#include <QPair>

namespace {
struct SeamState
{
    QList<QPair<QString, int>> answers;
    QString dialog, title, text;
    std::function<void(const QString &)> onShown;
};
SeamState &state()
{
    static SeamState s;
    return s;
}
} // namespace

void ModalSeam::setNextAnswer(const QString &dialogClass, int answer)
{
    state().answers.append(qMakePair(dialogClass, answer));
}

bool ModalSeam::takeNextAnswer(const QString &dialogClass, int *answer)
{
    auto &answers = state().answers;
    // Takes the oldest answer of this class and leaves the others in order: with MesgForm 1,
    // AskForm 0, MesgForm 2 queued, MesgForm gets 1, then 2.
    for (int i = 0; i < answers.size(); ++i) {
        if (answers.at(i).first == dialogClass) {
            if (answer)
                *answer = answers.at(i).second;
            answers.removeAt(i);
            return true;
        }
    }
    return false;
}

void ModalSeam::noteShown(const QString &dialogClass, const QString &title, const QString &text)
{
    // Stored before the watch runs, so that it can already read them.
    state().dialog = dialogClass;
    state().title = title;
    state().text = text;
    if (state().onShown) {
        // A copy: the watch may clear the seam it runs from.
        const auto watch = state().onShown;
        watch(dialogClass);
    }
}

void ModalSeam::setOnShown(std::function<void(const QString &)> watch)
{
    state().onShown = std::move(watch);
}

QString ModalSeam::lastDialog()
{
    return state().dialog;
}

QString ModalSeam::lastTitle()
{
    return state().title;
}

QString ModalSeam::lastText()
{
    return state().text;
}

int ModalSeam::pending()
{
    // Counts the answers of all classes together.
    return int(state().answers.size());
}

void ModalSeam::clear()
{
    state() = SeamState();
}
