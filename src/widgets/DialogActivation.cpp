#include "widgets/DialogActivation.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QMainWindow>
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

bool DialogActivation::isStackedOver(const QWidget *window, const QWidget *dialog)
{
    const QWindow *below = dialog ? dialog->windowHandle() : nullptr;
    if (!window || !below)
        return false;
    // Bounded: a chain that runs in a circle (made elsewhere) ends here
    // rather than turning for ever.
    QList<const QWindow *> seen;
    for (const QWindow *w = window->windowHandle(); w && !seen.contains(w); w = w->transientParent()) {
        if (w == below)
            return true;
        seen.append(w);
    }
    return false;
}

QWidget *DialogActivation::windowFor(const QWidget *dialog)
{
    // A window stacked over the dialog, itself or through others, is never
    // one it goes over: each would then be stacked over the other, and the
    // window system's search for the windows a modal dialog blocks would
    // follow that circle for ever.
    const auto usable = [dialog](QWidget *w) {
        return w && w != dialog && w->isWindow() && w->isVisible() && !w->isMinimized() && !isStackedOver(w, dialog);
    };
    if (QWidget *modal = QApplication::activeModalWidget(); usable(modal))
        return modal;
    if (QWidget *active = QApplication::activeWindow(); usable(active))
        return active;
    if (dialog && dialog->parentWidget()) {
        if (QWidget *over = dialog->parentWidget()->window(); usable(over))
            return over;
    }
    for (QWidget *top : QApplication::topLevelWidgets()) {
        if (qobject_cast<QMainWindow *>(top) && usable(top))
            return top;
    }
    return nullptr;
}

bool DialogActivation::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Show) {
        // The show event comes before the window is handed to the window
        // system, so the stacking it asks for is the one set here.
        auto *dialog = qobject_cast<QDialog *>(watched);
        QWindow *handle = dialog && dialog->isWindow() ? dialog->windowHandle() : nullptr;
        if (!handle || dialog->windowModality() == Qt::NonModal)
            return false;
        QWidget *owner = windowFor(dialog);
        QWindow *over = owner ? owner->windowHandle() : nullptr;
        if (over && over != handle && handle->transientParent() != over)
            handle->setTransientParent(over);
        return false;
    }
    if (event->type() != QEvent::WindowDeactivate)
        return false;
    auto *dialog = qobject_cast<QDialog *>(watched);
    // Only a dialog that loses the keys because it goes away: one the user
    // left for another program is still on screen.
    if (!dialog || !dialog->isWindow() || (dialog->isVisible() && dialog->testAttribute(Qt::WA_Mapped)))
        return false;
    // The window under the dialog: the window it was shown over, else its
    // parent's window.
    QPointer<QWidget> over = dialog->parentWidget() ? dialog->parentWidget()->window() : nullptr;
    QPointer<QWindow> shownFor = dialog->windowHandle() ? dialog->windowHandle()->transientParent() : nullptr;
    // Once the hide has gone through: a window manager may have chosen a
    // window meanwhile, and a dialog still running under this one comes first.
    QTimer::singleShot(0, this, [over, shownFor] {
        if (QApplication::activeWindow())
            return;
        if (QWidget *modal = QApplication::activeModalWidget(); modal && modal->isVisible())
            modal->activateWindow();
        else if (shownFor && shownFor->isVisible())
            shownFor->requestActivate();
        else if (over && over->isVisible())
            over->activateWindow();
    });
    return false;
}
