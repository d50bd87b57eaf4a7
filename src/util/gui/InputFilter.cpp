/*
 * Vets text on its way into a widget that does not allow the pipe character, whichever way it
 * comes: keys, input methods, drag and drop, middle-click paste or the context menu. eventFilter
 * returns true to swallow an event and otherwise passes it on, and widgets that allow the pipe
 * skip all the checks. The standard context menu is replaced by one from guardedContextMenu, whose
 * paste action makes the same check when it is triggered. The edit functions at the end act
 * directly on a widget and check nothing.
 */
#include "util/gui/InputFilter.h"

#include "util/Beep.h"
#include "util/KeyFilters.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDropEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTextEdit>

namespace {

bool isTextEditor(QObject *o)
{
    return qobject_cast<QLineEdit *>(o) || qobject_cast<QTextEdit *>(o) || qobject_cast<QPlainTextEdit *>(o);
}

// A widget that is none of the three editors counts as read-only, since nothing can be pasted into
// it.
bool isReadOnly(QWidget *w)
{
    if (auto *line = qobject_cast<QLineEdit *>(w))
        return line->isReadOnly();
    if (auto *text = qobject_cast<QTextEdit *>(w))
        return text->isReadOnly();
    if (auto *plain = qobject_cast<QPlainTextEdit *>(w))
        return plain->isReadOnly();
    return true;
}

// QPlainTextEdit does not derive from QTextEdit, so editPaste would do nothing for it and it is
// handled here.
void pasteInto(QWidget *w)
{
    if (auto *plain = qobject_cast<QPlainTextEdit *>(w))
        plain->paste();
    else
        editPaste(w);
}

} // namespace

PipeFilter::PipeFilter(QObject *parent)
    : QObject(parent)
{
    // A handler set earlier is kept; the application beep only fills the gap.
    if (!hasBeepHandler())
        installApplicationBeep();
}

// The caller owns the menu and must delete it. Null means the widget is not one of the three
// editors.
QMenu *PipeFilter::guardedContextMenu(QWidget *widget)
{
    QMenu *menu = nullptr;
    if (auto *line = qobject_cast<QLineEdit *>(widget))
        menu = line->createStandardContextMenu();
    else if (auto *text = qobject_cast<QTextEdit *>(widget))
        menu = text->createStandardContextMenu();
    else if (auto *plain = qobject_cast<QPlainTextEdit *>(widget))
        menu = plain->createStandardContextMenu();
    if (!menu)
        return nullptr;
    for (QAction *action : menu->actions()) {
        // Qt gives the paste action of its standard menus this object name; the other actions keep
        // their own behaviour.
        if (action->objectName() != QLatin1String("edit-paste"))
            continue;
        // Without this, Qt's own paste would still run beside the checked one and let the text in.
        QObject::disconnect(action, &QAction::triggered, nullptr, nullptr);
        // The widget may be destroyed while the menu is open; the guarded pointer then turns null
        // and the action does nothing.
        QPointer<QWidget> target(widget);
        QObject::connect(action, &QAction::triggered, menu, [target] {
            if (!target)
                return;
            const QClipboard *clipboard = QGuiApplication::clipboard();
            // Clipboard and permission are read when the action is triggered, not when the menu is
            // built, as both can change in between.
            if (isValidUtfPaste(clipboard ? clipboard->text() : QString(), !isAllowPipe(target)))
                pasteInto(target);
        });
    }
    return menu;
}

bool PipeFilter::eventFilter(QObject *watched, QEvent *event)
{
    // Events pass through the window object before the widget; only the
    // widget's own "VX_allow_pipe" counts.
    if (!watched || !watched->isWidgetType() || !isActive())
        return QObject::eventFilter(watched, event);
    const bool noPipe = !isAllowPipe(watched);
    if (!noPipe)
        return QObject::eventFilter(watched, event);
    auto *widget = static_cast<QWidget *>(watched);

    switch (event->type()) {
    case QEvent::KeyPress: {
        auto *key = static_cast<QKeyEvent *>(event);
        if (!isValidUtfKey(key, noPipe))
            return true;
        // The platform's own paste keys (such as the Paste key) as well.
        if (key->matches(QKeySequence::Paste) && !isPasteShortcut(key->key(), key->modifiers())) {
            const QClipboard *clipboard = QGuiApplication::clipboard();
            if (!isValidUtfPaste(clipboard ? clipboard->text() : QString(), noPipe))
                return true;
        }
        break;
    }
    case QEvent::InputMethod: {
        auto *im = static_cast<QInputMethodEvent *>(event);
        // Only committed text is checked; text still being composed passes until it is committed.
        if (!isValidUtfPaste(im->commitString(), noPipe))
            return true;
        break;
    }
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        // The enter and move events both derive from QDropEvent, so one cast serves both.
        auto *drag = static_cast<QDropEvent *>(event);
        if (droppedText(drag->mimeData()).contains(QLatin1Char('|'))) {
            drag->ignore();
            return true;
        }
        break;
    }
    case QEvent::Drop: {
        auto *drop = static_cast<QDropEvent *>(event);
        if (!isValidUtfPaste(droppedText(drop->mimeData()), noPipe)) {
            // Tells the source that nothing was taken, so that a drag meant as a move does not
            // remove the text there.
            drop->setDropAction(Qt::IgnoreAction);
            drop->ignore();
            return true;
        }
        break;
    }
    case QEvent::MouseButtonRelease: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        const QClipboard *clipboard = QGuiApplication::clipboard();
        // On platforms with a selection clipboard, such as X11, releasing the middle button pastes
        // the selected text without touching the normal clipboard. Read-only editors paste
        // nothing, so their event goes through.
        if (mouse->button() == Qt::MiddleButton && isTextEditor(widget) && clipboard && clipboard->supportsSelection()
            && !isReadOnly(widget) && !isValidUtfPaste(clipboard->text(QClipboard::Selection), noPipe))
            return true;
        break;
    }
    case QEvent::ContextMenu: {
        // A widget with another context menu policy handles the request in its own way and is left
        // to it.
        if (!isTextEditor(widget) || widget->contextMenuPolicy() != Qt::DefaultContextMenu)
            break;
        auto *context = static_cast<QContextMenuEvent *>(event);
        QMenu *menu = guardedContextMenu(widget);
        if (!menu)
            break;
        // exec returns once the menu is closed, so it can be deleted right after; returning true
        // then keeps the widget from opening its own unguarded menu.
        menu->exec(context->globalPos());
        delete menu;
        return true;
    }
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

void installApplicationBeep()
{
    setBeepHandler([] { QApplication::beep(); });
}

// Null and widgets of other classes are left alone, QPlainTextEdit among them; the same holds for
// the three functions below.
void editClear(QWidget *w)
{
    if (auto *line = qobject_cast<QLineEdit *>(w))
        line->clear();
    else if (auto *text = qobject_cast<QTextEdit *>(w))
        text->clear();
}

void editPaste(QWidget *w)
{
    if (auto *line = qobject_cast<QLineEdit *>(w))
        line->paste();
    else if (auto *text = qobject_cast<QTextEdit *>(w))
        text->paste();
}

void editCopy(QWidget *w)
{
    if (auto *line = qobject_cast<QLineEdit *>(w))
        line->copy();
    else if (auto *text = qobject_cast<QTextEdit *>(w))
        text->copy();
}

void editCut(QWidget *w)
{
    if (auto *line = qobject_cast<QLineEdit *>(w))
        line->cut();
    else if (auto *text = qobject_cast<QTextEdit *>(w))
        text->cut();
}
