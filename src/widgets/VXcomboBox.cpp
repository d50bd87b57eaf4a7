/*
 * Keeps the tool tip of the closed box in step with the chosen item and shows a tip for the item
 * under the mouse in the open list. A choice by the user arrives through activated and takes the
 * same path as a call to setCurrentIndex.
 */
#include "widgets/VXcomboBox.h"

#include <QAbstractItemView>
#include <QHelpEvent>
#include <QToolTip>

VXcomboBox::VXcomboBox(QWidget *parent)
    : QComboBox(parent)
{
    connect(this, &QComboBox::activated, this, &VXcomboBox::slotChangeTip);
    view()->viewport()->installEventFilter(this);
}

QString VXcomboBox::itemToolTip(int index) const
{
    return index < toolTips.size() ? toolTips.at(index) : itemText(index);
}

void VXcomboBox::setCurrentIndex(int index)
{
    // An index out of range, -1 included, leaves both choice and tip alone.
    if (index < 0 || index >= count())
        return;
    QComboBox::setCurrentIndex(index);
    setToolTip(itemToolTip(index));
}

void VXcomboBox::slotChangeTip(int index)
{
    setCurrentIndex(index);
}

bool VXcomboBox::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::ToolTip && watched == view()->viewport()) {
        auto *help = static_cast<QHelpEvent *>(event);
        const QModelIndex index = view()->indexAt(help->pos());
        if (index.isValid()) {
            QToolTip::showText(help->globalPos(), itemToolTip(index.row()), view()->viewport());
            return true;
        }
    }
    return QComboBox::eventFilter(watched, event);
}
