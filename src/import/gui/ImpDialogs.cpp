/*
 * Builds each box on the stack and runs it with exec(), so a call returns only once the box is
 * closed; the replace question goes through the general yes/no one.
 */
#include "import/gui/ImpDialogs.h"

#include "widgets/AskForm.h"
#include "widgets/MesgForm.h"

#include <QCoreApplication>
#include <QWidget>

namespace ImpDialogs {

void message(QWidget *over, const QString &title, QMessageBox::Icon icon, const QString &text)
{
    MesgForm box(over);
    box.setWindowTitle(title);
    box.setIcon(icon);
    box.setMesg(text, true);
    // Taken after the text is set, so the hint can allow for it.
    box.setMinimumSize(box.sizeHint() + QSize(20, 20));
    box.exec();
}

bool ask(QWidget *over, const QString &title, const QString &message, const QString &question)
{
    AskForm box(over);
    box.setMesg(title, message, question, true);
    box.setButtonLabel(
        QCoreApplication::translate("ImpDialogs", "&Yes"), QCoreApplication::translate("ImpDialogs", "&No"));
    box.setMinimumSize(box.sizeHint() + QSize(20, 20));
    // Any result other than 1 counts as a no.
    return box.exec() == 1;
}

bool confirmReplace(QWidget *over, const QString &name)
{
    // The name is escaped so that a & or < in it isn't read as HTML; without a widget the title is
    // empty.
    return ask(over, over ? over->windowTitle() : QString(),
        QCoreApplication::translate("ImpDialogs", "'%1' already exists.").arg(name.toHtmlEscaped()),
        QCoreApplication::translate("ImpDialogs", "Do you want to replace it?"));
}

} // namespace ImpDialogs
