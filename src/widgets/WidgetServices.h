#pragma once

#include <QString>

#include <functional>

class QPrinter;
class QUrl;
class QWidget;

// What the shared widgets need of the rest of the client: the client mode,
// the beep, the paste checks, the save-file dialog, the print dialog and the
// opening of outside links. The program installs the client's own functions
// at start; until then (and in tests) sound defaults answer. Tests replace a
// function to answer a dialog or to watch the beep, then call reset().
struct WidgetServices
{
    std::function<bool()> isWebClient;
    std::function<void()> beep;
    // text, no-pipe flag, strict flag: false (after a beep) for a refused text
    std::function<bool(const QString &, bool, bool)> isValidPaste;
    // text, no-pipe flag: false (after a beep) when "|" is refused
    std::function<bool(const QString &, bool)> isValidUtfPaste;
    // parent, caption, folder, filter, selected filter: the chosen name or empty
    std::function<QString(QWidget *, const QString &, const QString &, const QString &, QString *)> getSaveFileName;
    // the system print dialog for a printer: true when the user accepted it
    std::function<bool(QPrinter *, QWidget *)> execPrintDialog;
    // a link the user clicked in shown HTML, for the system's web browser
    std::function<void(const QUrl &)> openUrl;

    static WidgetServices &instance();
    // Back to the defaults.
    static void reset();
};

namespace VX {
// The system beep of the shared widgets.
inline void beep()
{
    WidgetServices::instance().beep();
}
} // namespace VX
