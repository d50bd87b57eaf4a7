/*
 * Recolours one shared arrow picture and does the placing arithmetic for a scale that keeps its
 * arrow as a rectangle. The functions hold no widget state: the caller passes in its rectangle and
 * reading, which are changed in place, and says itself whether the arrow counts as hidden.
 */
#include "entry/gui/VasIndicator.h"

#include "entry/gui/VXpixmap.h"

#define VAS_ARROW_ROWS                                                                                                 \
    "................", "....########....", "....#......#....", "....#.++++.#....", "....#.++++.#....",                \
        "....#.++++.#....", "....#.++++.#....", "....#.++++.#....", "..###.++++.###..", "..##.++++++.##..",            \
        "...##.++++.##...", "....##.++.##....", ".....##..##.....", "......####......", ".......##.......",            \
        "................", "................", "................", "................", "................",            \
        "................", "................", "................", "................", "................",            \
        "................", "................", "................", "................", "................",            \
        "................", "................"

const char *const ind_xpm[] = { "16 32 3 1", "# c #000000", "+ c #ffffff", ". c None", VAS_ARROW_ROWS };
const char *const ind_r_xpm[] = { "16 32 3 1", "# c #ffffff", "+ c #000000", ". c None", VAS_ARROW_ROWS };

#undef VAS_ARROW_ROWS

VXpixmap &vasPixmap()
{
    // The 36 strings are one header line, three colour lines and 32 picture rows, so a change to
    // the rows must change this count and the header.
    static VXpixmap pixmap(ind_xpm, 36);
    return pixmap;
}

QPixmap vasIndicator(const QColor &outline, const QColor &fill, bool reversedFallback)
{
    VXpixmap &pm = vasPixmap();
    // Both colours are set on every call because the working copy still carries those of the call
    // before.
    pm.replace("#", outline);
    pm.replace("+", fill);
    QPixmap picture = pm.getPixmap();
    if (picture.isNull())
        picture = QPixmap(reversedFallback ? ind_r_xpm : ind_xpm);
    return picture;
}

void showVasArrow(QRect &rect, int arrowHeight)
{
    // QRect's bottom edge is inclusive: a height of 32 gives rows 0 to 31. Left and right stay as
    // they are.
    rect.setTop(0);
    rect.setBottom(arrowHeight - 1);
}

bool clearVasReading(QRect &rect, QString &reading, bool arrowHidden, int widgetHeight, int arrowHeight)
{
    if (!arrowHidden)
        rect.setCoords(rect.left(), widgetHeight, rect.right(), widgetHeight + arrowHeight - 1);
    if (reading.isEmpty())
        return false;
    reading.clear();
    return true;
}

int nextVasPosition(QRect &rect, bool arrowHidden, int arrowHeight, int room, int step, bool forward)
{
    int at = rect.left();
    // Only the row of the rectangle is restored here, and the new position is returned for the
    // caller to apply. With a room of 84 and a step of 3, a hidden arrow going forward yields 42 +
    // 3 = 45.
    if (arrowHidden) {
        showVasArrow(rect, arrowHeight);
        at = room / 2;
    }
    return forward ? qMin(at + step, room) : qMax(at - step, 0);
}
