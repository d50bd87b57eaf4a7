// The field's boxes on the CRF page image and the orderings built on them.

#include "model/Field.h"

#include <QtMath>

#include <cstdlib>

namespace {

// A null QRect is neutral under the union operator, so starting from one is harmless: no boxes
// give a null rectangle, and a single box gives itself.
QRect unionOfBoxes(const QList<QRect *> &rects)
{
    QRect all;
    for (const QRect *r : rects)
        all = all | *r;
    return all;
}

// Equal edges pass, so a one-pixel rectangle is proper. A default QRect fails because its right
// and bottom are -1.
bool isProper(const QRect &r)
{
    return r.top() <= r.bottom() && r.left() <= r.right();
}

} // namespace

// Without a moduleRef the result is a null rectangle even if boxes exist; contains() has no such
// condition.
QRect Field::getBoundingRect() const
{
    if (!moduleRef)
        return QRect();
    return unionOfBoxes(rects);
}

// Tests the union, so a point in the gap between two boxes counts as inside, as does one on the
// edge.
bool Field::contains(const QPoint &point) const
{
    if (rects.isEmpty())
        return false;
    return unionOfBoxes(rects).contains(point, false);
}

// Compares the first box with crfRect, allowing 5 pixels of difference. For TYPE_VAS the width is
// ignored.
bool Field::onCrfRect() const
{
    const QRect &k = crfRect;
    if (!isProper(k) || rects.isEmpty())
        return false;
    const QRect &b = *rects.first();
    const bool vas = type == TYPE_VAS;
    if (std::abs(b.height() - k.height()) <= 5) {
        if (vas)
            return true;
        if (std::abs(b.width() - k.width()) <= 5)
            return true;
    }
    if (k.height() < b.height() - 5)
        return false;
    if (vas)
        return true;
    if (k.width() < b.width() - 5)
        return false;
    // Reached when the sizes do not match closely but crfRect is not clearly smaller. For a 20 by
    // 20 box, a crfRect 40 wide and 30 high is accepted, while one 60 wide is refused.
    return k.width() <= 50;
}

// Orders by number and places fields without boxes after those that have them.
bool Field::numberCompareRects(const Field *a, const Field *b)
{
    if (!a || !b)
        return false;
    if (a->rects.isEmpty())
        return false;
    if (b->rects.isEmpty())
        return true;
    return a->getNumber(true) < b->getNumber(true);
}

bool Field::TopBottomLeftRightCompareRects(const Field *a, const Field *b)
{
    if (!a || !b)
        return false;
    const QRect ra = unionOfBoxes(a->rects);
    const QRect rb = unionOfBoxes(b->rects);
    if (ra.top() == rb.top() && ra.left() == rb.left())
        return true;
    // Fields that overlap vertically are treated as one row and ordered by left edge. With a at
    // top 105, left 10 and b spanning 100 to 120 at left 50, a comes first although it starts
    // lower.
    if (ra.top() > rb.top())
        return ra.top() < rb.bottom() && ra.left() <= rb.left();
    if (ra.bottom() <= rb.top())
        return true;
    return ra.left() <= rb.left();
}

// Applies the row rule of the top-to-bottom comparison with the axes exchanged, so horizontal
// overlap forms a column ordered by top edge.
bool Field::LeftRightTopBottomCompareRects(const Field *a, const Field *b)
{
    if (!a || !b)
        return false;
    const QRect ra = unionOfBoxes(a->rects);
    const QRect rb = unionOfBoxes(b->rects);
    if (ra.left() == rb.left() && ra.top() == rb.top())
        return true;
    if (ra.left() > rb.left())
        return ra.left() < rb.right() && ra.top() <= rb.top();
    if (ra.right() <= rb.left())
        return true;
    return ra.top() <= rb.top();
}

// Finds stacks of nearly touching boxes and gives them common sides and even heights. The sorted
// list holds the field's own pointers, so boxes change in place while their order in rects stays.
void Field::clipAdjoiningRects()
{
    if (rects.size() <= 1)
        return;
    const Field_Type t = getType();
    if (t != TYPE_NUMBER && t != TYPE_STRING && t != TYPE_DATE)
        return;

    // Sorted by top; equal tops keep their setup order.
    QList<QRect *> sorted;
    sorted.append(rects.first());
    for (qsizetype i = 1; i < rects.size(); ++i) {
        QRect *box = rects.at(i);
        qsizetype at = 0;
        while (at < sorted.size() && sorted.at(at)->top() <= box->top())
            ++at;
        sorted.insert(at, box);
    }

    QList<QRect *> group;
    int top = 0, bottom = 0, left = 0, right = 0;
    auto startGroup = [&](QRect *box) {
        group.clear();
        group.append(box);
        top = qMin(box->top(), 99999);
        bottom = qMax(box->bottom(), 0);
        left = qMin(box->left(), 99999);
        right = qMax(box->right(), 0);
    };
    auto evenOut = [&]() {
        const int n = int(group.size());
        if (n <= 1)
            return;
        const float h = float(bottom - top) / float(n);
        int s = int(std::floor(h + 0.5f));
        // Rounds the height up, so the total can only be too large; the surplus is then taken back
        // one pixel per box. Three boxes from 100 to 162 give a height of 21 and a surplus of 1,
        // so they span 100-120, 120-141 and 141-162.
        if (float(s) < h)
            s += 1;
        int surplus = n * s - (bottom - top);
        int running = top;
        for (QRect *member : std::as_const(group)) {
            member->setTop(running);
            member->setLeft(left);
            if (surplus > 0)
                running -= 1;
            running += s;
            member->setBottom(running);
            member->setRight(right);
            if (surplus > 0)
                --surplus;
        }
    };

    startGroup(sorted.first());
    for (qsizetype i = 1; i < sorted.size(); ++i) {
        QRect *p = sorted.at(i);
        bool joined = false;
        for (const QRect *q : std::as_const(group)) {
            // Joining takes a vertical gap or overlap of at most 3 pixels and sides within 4,
            // measured against any box in the group.
            if ((std::abs(p->top() - q->bottom()) < 4 || std::abs(p->bottom() - q->top()) < 4)
                && std::abs(p->left() - q->left()) < 5 && std::abs(p->right() - q->right()) < 5) {
                joined = true;
                break;
            }
        }
        const bool last = i == sorted.size() - 1;
        if (joined) {
            group.append(p);
            right = qMax(right, p->right());
            left = qMin(left, p->left());
            bottom = qMax(bottom, p->bottom());
            top = qMin(top, p->top());
            // The last box must fall through, since no later box would trigger evening out its
            // group.
            if (!last)
                continue;
        }
        evenOut();
        if (!joined)
            startGroup(p);
    }
}
