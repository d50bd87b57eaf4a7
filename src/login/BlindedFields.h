#pragma once

#include <QList>
#include <QRect>

class Study;

// A page image of plate `plate` shown by itself (no canvas drawn over it):
// for a user without the right to the plate's blinded fields, `rects` gets
// their rectangles to cover and the result is false; true (and no
// rectangles) when the user may see them. Every showing of a page image
// without its canvas covers these.
bool blindedFieldRects(const Study *study, int plate, QList<QRect> &rects);
