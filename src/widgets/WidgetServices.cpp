#include "widgets/WidgetServices.h"

#include <QApplication>
#include <QChar>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QPrintDialog>
#include <QPrinter>
#include <QStandardPaths>
#include <QUrl>

namespace {

bool defaultValidPaste(const QString &text, bool noPipe, bool strict)
{
    for (const QChar c : text) {
        const ushort u = c.unicode();
        bool refused = u < 1 || u > 127;
        if (strict && (u < 32 || c.category() == QChar::Other_Control || c.category() == QChar::Other_NotAssigned))
            refused = true;
        if (noPipe && u == '|')
            refused = true;
        if (refused) {
            VX::beep();
            return false;
        }
    }
    return true;
}

bool defaultValidUtfPaste(const QString &text, bool noPipe)
{
    if (noPipe && text.contains(QLatin1Char('|'))) {
        VX::beep();
        return false;
    }
    return true;
}

QString defaultSaveFileName(
    QWidget *parent, const QString &caption, const QString &folder, const QString &filter, QString *selected)
{
    static QString lastFolder;
    if (!folder.isEmpty())
        lastFolder = folder;
    if (lastFolder.isEmpty())
        lastFolder = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    const QString name = QFileDialog::getSaveFileName(parent, caption, lastFolder, filter, selected);
    if (!name.isEmpty())
        lastFolder = QFileInfo(name).absolutePath();
    return name;
}

bool defaultPrintDialog(QPrinter *printer, QWidget *parent)
{
    QPrintDialog dialog(printer, parent);
    return dialog.exec() == QDialog::Accepted;
}

void install(WidgetServices &s)
{
    s.isWebClient = [] { return false; };
    s.beep = [] { QApplication::beep(); };
    s.isValidPaste = defaultValidPaste;
    s.isValidUtfPaste = defaultValidUtfPaste;
    s.getSaveFileName = defaultSaveFileName;
    s.execPrintDialog = defaultPrintDialog;
    s.openUrl = [](const QUrl &url) {
        const QString scheme = url.scheme().toLower();
        if (scheme == QLatin1String("http") || scheme == QLatin1String("https") || scheme == QLatin1String("mailto"))
            QDesktopServices::openUrl(url);
    };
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
