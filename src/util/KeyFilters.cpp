/*
 * Screens typed and pasted text before it enters a field, with a beep when a character is refused.
 * The two key filters check the event's own text first and then, for a paste shortcut, the
 * clipboard, because the key event does not carry what will be pasted. One pair of filters bars
 * only "|", the other also bars by character code. noPipe comes from the caller; no filter reads
 * the VX_allow_pipe property itself.
 */
#include "util/KeyFilters.h"

#include "util/Beep.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMimeData>
#include <QUrl>
#include <QVariant>

namespace {
const char kAllowPipe[] = "VX_allow_pipe";

QString clipboardText()
{
    const QClipboard *clipboard = QGuiApplication::clipboard();
    return clipboard ? clipboard->text() : QString();
}

Qt::KeyboardModifiers modifiersOf(const QKeyEvent *event)
{
    // The application's modifiers are what the user holds; the event's own
    // cover events that are posted rather than typed.
    return QGuiApplication::keyboardModifiers() | event->modifiers();
}
} // namespace

bool isAllowPipe(QObject *object)
{
    if (!object)
        return false;
    const QVariant value = object->property(kAllowPipe);
    return value.isValid() && value.toBool();
}

void setAllowPipe(QObject *object, bool allow)
{
    // Clearing a flag that was never set stops here, so the property is not created.
    if (!object || allow == isAllowPipe(object))
        return;
    object->setProperty(kAllowPipe, allow);
}

bool isPasteShortcut(int key, Qt::KeyboardModifiers modifiers)
{
    // Extra modifiers do not matter: Control+Shift+V counts as a paste too.
    return (key == Qt::Key_V && (modifiers & (Qt::ControlModifier | Qt::MetaModifier)))
        || (key == Qt::Key_Insert && (modifiers & Qt::ShiftModifier));
}

bool isValidUtfPaste(QString text, bool noPipe)
{
    if (!noPipe)
        return true;
    if (text.contains(QLatin1Char('|'))) {
        systemBeep();
        return false;
    }
    return true;
}

bool isValidUtfKey(QKeyEvent *event, bool noPipe)
{
    if (!event)
        return true;
    if (!isValidUtfPaste(event->text(), noPipe))
        return false;
    if (isPasteShortcut(event->key(), modifiersOf(event))) {
        const QString text = clipboardText();
        if (!isValidUtfPaste(text, noPipe))
            return false;
        // What is pasted then carries no rich-text part.
        if (QClipboard *clipboard = QGuiApplication::clipboard())
            clipboard->setText(text);
    }
    return true;
}

bool isValidPaste(QString text, bool noPipe, bool strict)
{
    for (const QChar ch : text) {
        // Codes above 255 fold to 0 and are refused with it: "é" (233) fails the 128 limit, "€"
        // (8364) becomes 0.
        const int code = ch.unicode() < 256 ? ch.unicode() : 0;
        bool refused = code == 0 || code >= 128;
        if (strict && !refused)
            refused = code < 32 || ch.category() == QChar::Other_Control || ch.category() == QChar::Other_NotAssigned;
        if (noPipe && ch == QLatin1Char('|'))
            refused = true;
        if (refused) {
            systemBeep();
            return false;
        }
    }
    return true;
}

bool isValidKey(QKeyEvent *event, bool noPipe, bool strict)
{
    if (!event)
        return true;
    // Strict is off for the key's own text because Enter, Tab and Backspace can carry control
    // characters, which it would refuse; the clipboard check below uses the caller's setting.
    if (!isValidPaste(event->text(), noPipe, false))
        return false;
    const int key = event->key();
    if (!((key >= 32 && key <= 126) || (key >= Qt::Key_Escape && key <= 0x01000060)))
        return false;
    const Qt::KeyboardModifiers modifiers = modifiersOf(event);
    if (isPasteShortcut(key, modifiers) && !isValidPaste(clipboardText(), noPipe, strict))
        return false;
    return !(modifiers & Qt::AltModifier);
}

QString droppedText(const QMimeData *mime)
{
    if (!mime)
        return QString();
    QString text = mime->text();
    if (mime->hasHtml())
        text += mime->html();
    // A "|" found only in the HTML or in a link thus still shows up in the result.
    for (const QUrl &url : mime->urls())
        text += url.toString();
    return text;
}
