#include "widgets/WidgetServices.h"

#include <QDesktopServices>
#include <QPrintDialog>
#include <QPrinter>
#include <QUrl>

namespace {

bool systemPrintDialog(QPrinter *printer, QWidget *parent, const QString &title)
{
    QPrintDialog dialog(printer, parent);
    if (!title.isEmpty())
        dialog.setWindowTitle(title);
    return dialog.exec() == QDialog::Accepted;
}

// Only web and mail links leave the program; a file or any other scheme in
// server HTML opens nothing.
void systemBrowser(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https") || scheme == QLatin1String("mailto"))
        QDesktopServices::openUrl(url);
}

void install(WidgetServices &s)
{
    s.execPrintDialog = systemPrintDialog;
    s.openUrl = systemBrowser;
}

} // namespace

WidgetServices &WidgetServices::instance()
{
    static WidgetServices services = [] {
        WidgetServices s;
        install(s);
        return s;
    }();
    return services;
}

void WidgetServices::reset()
{
    install(instance());
}
