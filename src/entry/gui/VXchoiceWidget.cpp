/*
 * Answers lookups, focus and hit tests for a choice field by asking its boxes.
 */
#include "entry/gui/VXchoiceWidget.h"

#include "entry/gui/VXcheckWidget.h"

VXchoiceWidget::~VXchoiceWidget()
{
    // The boxes belong to the page canvas.
    boxes.clear();
}

VXcheckWidget *VXchoiceWidget::at(int i) const
{
    // An index out of range gives null, so callers must test the result.
    return i >= 0 && i < boxes.size() ? boxes.at(i) : nullptr;
}

bool VXchoiceWidget::hasFocus() const
{
    for (VXcheckWidget *box : boxes) {
        if (box->hasFocus())
            return true;
    }
    // An empty group has no focus.
    return false;
}

bool VXchoiceWidget::containsPoint(const QPoint &global) const
{
    for (VXcheckWidget *box : boxes) {
        if (box->containsPoint(global))
            return true;
    }
    return false;
}
