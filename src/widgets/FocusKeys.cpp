#include "widgets/FocusKeys.h"

#include <QKeyEvent>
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
