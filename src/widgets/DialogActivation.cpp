#include "widgets/DialogActivation.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QPointer>
#include <QTimer>
#include <QWindow>

void DialogActivation::install()
{
    static QPointer<DialogActivation> keeper;
    if (keeper || !qApp)
        return;
    keeper = new DialogActivation(qApp);
    qApp->installEventFilter(keeper);
}

bool DialogActivation::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::WindowDeactivate)
        return false;
    auto *dialog = qobject_cast<QDialog *>(watched);
    // Only a dialog that loses the keys because it goes away: one the user
    // left for another program is still on screen.
    if (!dialog || !dialog->isWindow() || (dialog->isVisible() && dialog->testAttribute(Qt::WA_Mapped)))
        return false;
    // The window under the dialog: its parent's window, else the window the
    // dialog was shown for.
    QPointer<QWidget> over = dialog->parentWidget() ? dialog->parentWidget()->window() : nullptr;
    QPointer<QWindow> shownFor = dialog->windowHandle() ? dialog->windowHandle()->transientParent() : nullptr;
    // Once the hide has gone through: a window manager may have chosen a
    // window meanwhile, and a dialog still running under this one comes first.
    QTimer::singleShot(0, this, [over, shownFor] {
        if (QApplication::activeWindow())
            return;
        if (QWidget *modal = QApplication::activeModalWidget(); modal && modal->isVisible())
            modal->activateWindow();
        else if (over && over->isVisible())
            over->activateWindow();
        else if (shownFor && shownFor->isVisible())
            shownFor->requestActivate();
    });
    return false;
}
