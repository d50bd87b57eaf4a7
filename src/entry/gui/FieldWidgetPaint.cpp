/*
 * Draws the focus outline of a field during its paint event and, for a choice field, settles which
 * box carries it. The event first picks one editor widget w. Choice boxes after the first are
 * handled through their own frames and end the event early, while the first box and the other
 * field types go on to the outline code. Text fields get no outline; while unfocused they have
 * their editor resized instead.
 */
#include "entry/gui/FieldWidget.h"

#include "entry/EDC.h"
#include "entry/gui/VXcheckWidget.h"
#include "entry/gui/VXchoiceWidget.h"
#include "entry/gui/VXframeWidget.h"
#include "entry/gui/VXlineWidget.h"
#include "entry/gui/VXtextWidget.h"

#include <QPainter>

// The focus or highlight rectangle a field widget paints around its editor.
// A choice field's further boxes show theirs on their own frame widgets.

namespace {
void eraseFrames(VXchoiceWidget *group, int from, int except = -1)
{
    for (int i = from; i < group->count(); ++i) {
        VXcheckWidget *box = group->at(i);
        if (i != except && box->frame && box->in_choice)
            box->frame->slotEraseFrame();
    }
}
// Outline whose edges lie on the given coordinates.
void outline(QPainter &p, int l, int t, int r, int b)
{
    // A one-pixel pen makes drawRect cover one pixel more than the given width and height, so r
    // and b are the last column and row painted.
    p.drawRect(l, t, r - l, b - t);
}
} // namespace

void FieldWidget::paintEvent(QPaintEvent *e)
{
    QWidget::paintEvent(e);
    QWidget *w = widget();
    const bool highlighted = EDC::highlight_w == this;

    if (type == EDC_TYPE_CHOICE && choice_widget) {
        // The box the user is on: the page's current editor when it is one
        // of this field's boxes.
        QWidget *current = EDC::currentFocus();
        if (current && current->objectName() == objectName())
            w = current;
        // The cast only supplies a pointer to compare. When w is none of the boxes, indexOf gives
        // -1 and choice_index stands in.
        int i = int(choice_widget->boxes.indexOf(static_cast<VXcheckWidget *>(w)));
        if (i < 0)
            i = choice_index;
        if (i > 0) {
            VXcheckWidget *box = choice_widget->at(i);
            if (box && box->hasFocus())
                box->drawFrame();
            if (choice_widget->hasFocus()) {
                for (int k = 1; k < choice_widget->count(); ++k) {
                    VXcheckWidget *other = choice_widget->at(k);
                    if (!other->hasFocus() && other->frame && other->in_choice)
                        other->frame->slotEraseFrame();
                }
                return;
            }
            if (highlighted && box) {
                box->drawFrame();
                return;
            }
            eraseFrames(choice_widget, 1);
            return;
        }
        // The first box is outlined by this widget itself further down, so the frames of the later
        // boxes have to go first.
        eraseFrames(choice_widget, 1);
        VXcheckWidget *first = choice_widget->at(0);
        if (first && !first->hasFocus() && choice_widget->hasFocus())
            return;
        w = first;
    }
    if (!w)
        return;

    if ((w->hasFocus() || highlighted) && type != EDC_TYPE_TEXT) {
        QPainter p(this);
        p.setPen(QPen(w->palette().color(QPalette::Text), 1));
        const int W = width();
        const int H = height();
        int l = 0, t = 0, r = W - 1, b = H - 1;
        if (type == EDC_TYPE_COMBO) {
            l = 1;
            t = 1;
            r = W - 3;
            b = H - 3;
        } else if (qobject_cast<VXcheckWidget *>(w)) {
            r = W - 2;
            b = H - 2;
        } else if (qobject_cast<VXlineWidget *>(w)) {
            // The outline follows the width of the editor here, not that of the field: an editor
            // 50 wide gives r = 52.
            r = w->width() + 2;
            b = H - 2;
        }
        outline(p, l, t, r, b);
        outline(p, l + 1, t + 1, r - 1, b - 1);
        if (type == EDC_TYPE_VAS)
            outline(p, l + 2, t + 2, r - 2, b - 2);
    }
    if (!w->hasFocus() && type == EDC_TYPE_TEXT && text_widget)
        text_widget->resize(highlighted);
}
