/*
 * Sets up a tab widget with the shared bar and style, a font one point larger, and a bar width
 * that follows the widget.
 */
#include "widgets/VXtabWidget.h"

#include "widgets/VXtabBar.h"

#include <QResizeEvent>

VXtabWidget::VXtabWidget(QWidget *parent)
    : QTabWidget(parent)
{
    auto *style = new VXtabStyle;
    style->setParent(this);
    setStyle(style);
    bar = new VXtabBar(this);
    QFont larger = font();
    larger.setPointSize(larger.pointSize() + 1);
    bar->setFont(larger);
    setTabBar(bar);
    connect(bar, &VXtabBar::AboutToChange, this, &VXtabWidget::AboutToChange);
}

void VXtabWidget::resizeEvent(QResizeEvent *event)
{
    const int w = event->size().width();
    // Up to 800 pixels the bar takes 90 percent, above that 80: 800 gives 720, 1000 gives 800.
    bar->resize(w <= 800 ? w * 90 / 100 : w * 80 / 100, bar->height());
    QTabWidget::resizeEvent(event);
}
