#pragma once

// Page images for the tests of blinded values: a white page whose values
// are black boxes, and what shows of a value on a page shown or saved.

#include <QImage>
#include <QList>
#include <QPainter>
#include <QRect>

// A white page of the size on which every value was written as a black box.
inline QImage pageWithValues(const QSize &size, const QList<QRect> &values)
{
    QImage page(size, QImage::Format_RGB32);
    page.fill(Qt::white);
    QPainter p(&page);
    for (const QRect &box : values)
        p.fillRect(box, Qt::black);
    return page;
}

// How many light pixels lie inside the box (3 pixels in from its edge): none
// while the black value written there shows, many once it is covered.
inline int lightPixels(const QImage &shown, const QRect &box)
{
    int light = 0;
    for (int y = box.top() + 3; y < box.bottom() - 2; ++y)
        for (int x = box.left() + 3; x < box.right() - 2; ++x)
            light += qGray(shown.pixel(x, y)) > 128;
    return light;
}
