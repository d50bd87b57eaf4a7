/*
 * Offers the editing commands for one attached line or text editor and filters the input of the
 * editors it was attached to. The actions are built once, in a fixed order, and are enabled afresh
 * from the state of the editor and the clipboard just before the popup opens. The slots find out
 * the editor's type at the time of the call. Typed and pasted input passes through the event
 * filter, which swallows what it refuses with a beep, while the menu's own Paste checks the
 * clipboard text itself.
 */
#include "widgets/VXeditMenu.h"

#include "util/Beep.h"
#include "util/KeyFilters.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLineEdit>
#include <QMimeData>
#include <QMouseEvent>
#include <QTextEdit>

VXeditMenu::VXeditMenu(QWidget *parent, bool noPipe, bool asciiOnly)
    : QMenu(parent)
    , noPipe(noPipe)
    , asciiOnly(asciiOnly)
{
    initAction();
}

VXeditMenu::VXeditMenu(const QString &title, QWidget *parent, bool noPipe, bool asciiOnly)
    : QMenu(title, parent)
    , noPipe(noPipe)
    , asciiOnly(asciiOnly)
{
    initAction();
    // The popup exists only once initAction has run, so its title has to come after that call.
    editPopup->setTitle(tr("&Edit"));
}

void VXeditMenu::initAction()
{
    editPopup = new QMenu(this);
    struct Entry
    {
        const char *label;
        QKeySequence key;
        void (VXeditMenu::*slot)();
    };
    // The order of these rows is the order of editActions, and slotAboutToShow addresses the
    // actions by position: 0 is Undo, 6 is Select All. A row added or moved here needs the same
    // change there.
    const Entry entries[] = {
        { QT_TR_NOOP("&Undo"), QKeySequence(Qt::CTRL | Qt::Key_Z), &VXeditMenu::slotUndo },
        { QT_TR_NOOP("&Redo"), QKeySequence(Qt::CTRL | Qt::Key_Y), &VXeditMenu::slotRedo },
        { QT_TR_NOOP("Cu&t"), QKeySequence(Qt::CTRL | Qt::Key_X), &VXeditMenu::slotCut },
        { QT_TR_NOOP("&Copy"), QKeySequence(Qt::CTRL | Qt::Key_C), &VXeditMenu::slotCopy },
        { QT_TR_NOOP("&Paste"), QKeySequence(Qt::CTRL | Qt::Key_V), &VXeditMenu::slotPaste },
        { QT_TR_NOOP("Clear"), QKeySequence(), &VXeditMenu::slotClear },
        { QT_TR_NOOP("Select All"), QKeySequence(Qt::CTRL | Qt::Key_A), &VXeditMenu::slotSelectAll },
    };
    for (const Entry &e : entries) {
        QString text = tr(e.label);
        // Menu text after a tab is shown in the shortcut column. Clear has an empty key and gets
        // no tab.
        if (!e.key.isEmpty())
            text += QLatin1Char('\t') + e.key.toString(QKeySequence::NativeText);
        QAction *action = editPopup->addAction(text, this, e.slot);
        action->setShortcut(e.key);
        editActions.append(action);
        // The separators part the entries into Undo and Redo, then Cut to Clear, then Select All.
        if (e.slot == &VXeditMenu::slotRedo || e.slot == &VXeditMenu::slotClear)
            editPopup->addSeparator();
    }
    connect(editPopup, &QMenu::aboutToShow, this, &VXeditMenu::slotAboutToShow);
}

// Makes the widget the target of the menu; null leaves the menu without one. The filter is not
// taken off the widget attached before, so that one stays filtered.
void VXeditMenu::attachWidget(QWidget *widget)
{
    attachedWidget = widget;
    if (!widget)
        return;
    widget->installEventFilter(this);
    // A QTextEdit receives its mouse events on the viewport and its keys on itself, so the filter
    // has to sit on both.
    if (auto *text = qobject_cast<QTextEdit *>(widget))
        text->viewport()->installEventFilter(this);
}

void VXeditMenu::slotAboutToShow()
{
    // Everything starts disabled, so the early returns below, for an absent, hidden or unsupported
    // widget, leave no command to choose.
    for (QAction *action : editActions)
        action->setEnabled(false);
    QWidget *w = attachedWidget;
    if (!w || !w->isVisible())
        return;
    const QClipboard *clipboard = QApplication::clipboard();
    bool on[7] = {};
    if (auto *line = qobject_cast<QLineEdit *>(w)) {
        const bool writable = !line->isReadOnly();
        on[0] = line->isUndoAvailable();
        on[1] = line->isRedoAvailable();
        on[2] = writable && line->hasSelectedText();
        on[3] = line->hasSelectedText();
        on[4] = writable && !clipboard->text().isEmpty();
        on[5] = writable && !line->text().isEmpty();
        // Select All is pointless when the selection already covers the whole text, so it is then
        // off.
        on[6] = !line->text().isEmpty() && line->selectedText() != line->text();
    } else if (auto *text = qobject_cast<QTextEdit *>(w)) {
        const bool writable = !text->isReadOnly();
        const bool selection = text->textCursor().hasSelection();
        const QMimeData *mime = clipboard->mimeData();
        on[0] = text->document()->isUndoAvailable();
        on[1] = text->document()->isRedoAvailable();
        on[2] = writable && selection;
        on[3] = selection;
        // The clipboard may have no mime data at all, hence the test of the pointer before its
        // text is read.
        on[4] = writable && mime && !mime->text().isEmpty();
        on[5] = writable && selection;
        on[6] = !text->document()->isEmpty();
    } else {
        return;
    }
    for (int i = 0; i < 7; ++i)
        editActions.at(i)->setEnabled(on[i]);
}

// As in the other slots, a target that was deleted has turned the QPointer null; both casts then
// yield null and nothing happens.
void VXeditMenu::slotUndo()
{
    if (auto *line = qobject_cast<QLineEdit *>(attachedWidget))
        line->undo();
    else if (auto *text = qobject_cast<QTextEdit *>(attachedWidget))
        text->document()->undo();
}

void VXeditMenu::slotRedo()
{
    if (auto *line = qobject_cast<QLineEdit *>(attachedWidget))
        line->redo();
    else if (auto *text = qobject_cast<QTextEdit *>(attachedWidget))
        text->document()->redo();
}

void VXeditMenu::slotCut()
{
    if (auto *line = qobject_cast<QLineEdit *>(attachedWidget))
        line->cut();
    else if (auto *text = qobject_cast<QTextEdit *>(attachedWidget))
        text->cut();
}

void VXeditMenu::slotCopy()
{
    if (auto *line = qobject_cast<QLineEdit *>(attachedWidget))
        line->copy();
    else if (auto *text = qobject_cast<QTextEdit *>(attachedWidget))
        text->copy();
}

// Inserts the clipboard as plain text, so formatting is dropped even in a QTextEdit. Text that
// fails the check is refused whole: a beep, and the editor stays as it was.
void VXeditMenu::slotPaste()
{
    auto *line = qobject_cast<QLineEdit *>(attachedWidget);
    auto *text = qobject_cast<QTextEdit *>(attachedWidget);
    if (!line && !text)
        return;
    const QString pasted = QApplication::clipboard()->text(QClipboard::Clipboard);
    if (!pasted.isEmpty()) {
        // The asciiOnly flag picks the check, and noPipe is handed to either one.
        const bool valid = asciiOnly ? isValidPaste(pasted, noPipe, true) : isValidUtfPaste(pasted, noPipe);
        if (!valid) {
            systemBeep();
            return;
        }
    }
    if (line)
        line->insert(pasted);
    else
        text->insertPlainText(pasted);
}

void VXeditMenu::slotClear()
{
    if (auto *line = qobject_cast<QLineEdit *>(attachedWidget))
        line->clear();
    else if (auto *text = qobject_cast<QTextEdit *>(attachedWidget))
        text->clear();
}

void VXeditMenu::slotSelectAll()
{
    if (auto *line = qobject_cast<QLineEdit *>(attachedWidget))
        line->selectAll();
    else if (auto *text = qobject_cast<QTextEdit *>(attachedWidget))
        text->selectAll();
}

// Tells whether the buffer about to be pasted holds a "|" while noPipe is on. The selection buffer
// is the one a middle click pastes; the paste keys use the ordinary clipboard.
bool VXeditMenu::refusesPipeIn(bool selectionBuffer) const
{
    if (!noPipe)
        return false;
    const QClipboard::Mode mode = selectionBuffer ? QClipboard::Selection : QClipboard::Clipboard;
    const QClipboard *clipboard = QApplication::clipboard();
    QString pasted;
    if (qobject_cast<QLineEdit *>(attachedWidget)) {
        pasted = clipboard->text(mode);
    } else if (qobject_cast<QTextEdit *>(attachedWidget)) {
        const QMimeData *mime = clipboard->mimeData(mode);
        if (!mime)
            return false;
        pasted = mime->text();
    } else {
        return false;
    }
    return pasted.contains(QLatin1Char('|'));
}

// Returning true ends the event here, so the editor never sees the refused key or click.
bool VXeditMenu::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (noPipe && key->text() == QLatin1String("|")) {
            systemBeep();
            return true;
        }
        // Insert on the numeric keypad carries the keypad modifier; masking it lets Shift+Insert
        // match there too.
        const Qt::KeyboardModifiers mods = key->modifiers() & ~Qt::KeypadModifier;
        const bool pasteKey = (key->key() == Qt::Key_V && mods == Qt::ControlModifier)
            || (key->key() == Qt::Key_Insert && mods == Qt::ShiftModifier);
        if (pasteKey && refusesPipeIn(false)) {
            systemBeep();
            return true;
        }
    } else if (event->type() == QEvent::MouseButtonRelease) {
        auto *mouse = static_cast<QMouseEvent *>(event);
        // The editors paste the selection on the release of the middle button. Platforms without a
        // selection buffer skip the check.
        if (mouse->button() == Qt::MiddleButton && QApplication::clipboard()->supportsSelection()
            && refusesPipeIn(true)) {
            systemBeep();
            return true;
        }
    }
    return QMenu::eventFilter(watched, event);
}
