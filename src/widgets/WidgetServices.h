#pragma once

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
    // true when the user accepted the dialog
    std::function<bool(QPrinter *, QWidget *)> execPrintDialog;
    std::function<void(const QUrl &)> openUrl;

    static WidgetServices &instance();
    // Back to the system's own dialog and browser.
    static void reset();
};
