#include "editcheck/EdcEC.h"

EdcEC::EdcEC(QObject *parent)
    : EcHandler(parent)
{
    reset();
}

void EdcEC::reset()
{
    errorCount = 0;
    warningCount = 0;
    errorString.clear();
    ecEnabled = false;
    pageChecksOn = false;
}

void EdcEC::init()
{
    reset();
}

void EdcEC::appendErrorString(const QString &text)
{
    if (errorString.isEmpty())
        errorString = text;
    else
        errorString += QStringLiteral("<br>") + text;
}

QString EdcEC::getErrorString() const
{
    QString heading;
    if (errorCount > 0 && warningCount > 0)
        heading = tr("<b>Edit checks compiled with %1 errors and %2 warnings:</b><br><br>")
                      .arg(errorCount)
                      .arg(warningCount);
    else if (errorCount > 0)
        heading = tr("<b>Edit checks compiled with %1 errors:</b><br><br>").arg(errorCount);
    else if (warningCount > 0)
        heading = tr("<b>Edit checks compiled with %1 warnings:</b><br><br>").arg(warningCount);
    return heading + errorString;
}

void EdcEC::slotCompile(bool reload)
{
    if (!windows)
        return;
    if (reload) {
        QString text = getErrorString();
        if (errorCount != 0)
            text += tr("<br><br><b><font color=\"red\">Edit checks will be disabled until the errors are "
                       "corrected!</b>");
        windows->showReloadResult(QStringLiteral("Ostrella") + tr(" - Reload Edit Checks"), text);
        return;
    }
    if (errorCount != 0)
        windows->showCompileError(QStringLiteral("Ostrella") + tr(" - Error"),
            tr("One or more errors were encountered while loading the edit checks.") + QStringLiteral("<br>")
                + tr("Edit checks will be disabled until the errors are corrected."));
}
