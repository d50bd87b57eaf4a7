#pragma once

#include <QString>

#include <functional>

class QPrinter;
class QUrl;
class QWidget;

// Two things the shared widgets ask of the desktop: the system print dialog
// for a printer they set up themselves, and the system web browser for a
// link the user clicked in HTML shown by us. Tests replace a function (to
// print to a PDF file, or to see the link) and call reset() afterwards.
struct WidgetServices
{
    // true when the user accepted the dialog, titled as given (the
    // system's own title when the title is empty)
    std::function<bool(QPrinter *, QWidget *, const QString &)> execPrintDialog;
    std::function<void(const QUrl &)> openUrl;

    static WidgetServices &instance();
    // Back to the system's own dialog and browser.
    static void reset();
};
