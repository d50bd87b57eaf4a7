#include "lists/gui/common/SaveFileChecks.h"

#include "util/SearchTerms.h"
#include "util/gui/FileDialogs.h"
#include "widgets/AskForm.h"
#include "widgets/MesgForm.h"

#include <QCoreApplication>
#include <QMessageBox>
#include <QWidget>

namespace SaveFileChecks {

namespace {
QString tr(const char *text)
{
    return QCoreApplication::translate("SaveFileChecks", text);
}
} // namespace

QString choosePdfFile(QWidget *dialog)
{
    return getSaveFileName(dialog, QStringLiteral("Ostrella") + tr(" - Save File"), QString(), tr("PDF File (*.pdf)"));
}

bool isWritable(QWidget *dialog, const QString &name)
{
    QString error;
    if (isFileWritable(name, error, true))
        return true;
    MesgForm box(dialog);
    box.setWindowTitle(dialog->windowTitle());
    box.setIcon(QMessageBox::Critical);
    box.setMesg(error + QStringLiteral("<br>") + name.toHtmlEscaped(), true);
    box.setMinimumSize(box.sizeHint() + QSize(20, 20));
    box.exec();
    return false;
}

bool confirmReplace(QWidget *dialog, const QString &name)
{
    AskForm ask(dialog);
    ask.setMesg(dialog->windowTitle(), tr("'%1' already exists.").arg(name.toHtmlEscaped()),
        tr("Do you want to replace it?"), true);
    ask.setButtonLabel(tr("&Yes"), tr("&No"));
    ask.setMinimumSize(ask.sizeHint() + QSize(20, 20));
    if (ask.exec() != 1)
        return false;
    dialog->activateWindow();
    return true;
}

} // namespace SaveFileChecks
