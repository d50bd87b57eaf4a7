/*
 * Keyboard focus helpers: one turns a key press into a step, one links widgets into a tab order,
 * and one switches three save buttons in an order that steers where the focus goes.
 */
#include "widgets/FocusKeys.h"

#include <QKeyEvent>
#include <QPushButton>
#include <QWidget>

int focusStep(const QKeyEvent *key)
{
    switch (key->key()) {
    case Qt::Key_Tab:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return key->modifiers() & Qt::ShiftModifier ? -1 : 1;
    case Qt::Key_Backtab:
    case Qt::Key_Left:
    case Qt::Key_Up:
        return -1;
    case Qt::Key_Right:
    case Qt::Key_Down:
        return 1;
    default:
        return 0;
    }
}

void setTabChain(std::initializer_list<QWidget *> widgets)
{
    QWidget *before = nullptr;
    for (QWidget *w : widgets) {
        if (before)
            QWidget::setTabOrder(before, w);
        before = w;
    }
}

void setSaveButtons(QPushButton *final, bool finalOn, QPushButton *incomplete, bool incompleteOn, QPushButton *pending,
    bool pendingOn)
{
    const struct {
        QPushButton *button;
        bool on;
    } buttons[] = { { final, finalOn }, { incomplete, incompleteOn }, { pending, pendingOn } };
    for (const auto &b : buttons)
        if (b.button && b.on)
            b.button->setEnabled(true);
    // Qt moves the focus on when its button is disabled, so that button waits for the others. With
    // Final focused and only Pending staying on, Incomplete goes off first and cannot catch
    // Final's focus.
    QPushButton *focused = nullptr;
    for (const auto &b : buttons) {
        if (!b.button || b.on)
            continue;
        if (b.button->hasFocus())
            focused = b.button;
        else
            b.button->setEnabled(false);
    }
    if (focused)
        focused->setEnabled(false);
}
