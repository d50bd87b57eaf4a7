#include "entry/gui/VXchoiceWidget.h"

// Placeholder bodies until the editor is written.

VXchoiceWidget::~VXchoiceWidget()
{
}

VXcheckWidget *VXchoiceWidget::at(int i) const
{ return nullptr; }

bool VXchoiceWidget::hasFocus() const
{ return false; }

bool VXchoiceWidget::containsPoint(const QPoint &global) const
{ return false; }
