#include "entry/gui/EdcColor.h"

EdcColor::EdcColor(bool blackBackground)
    : black_background(blackBackground)
{ }

QColor EdcColor::backgroundColor() const
{
    return isLightBackground() ? QColor(Qt::white) : QColor(Qt::black);
}

QColor EdcColor::foregroundColor() const
{
    return isLightBackground() ? QColor(Qt::black) : QColor(Qt::white);
}

QColor EdcColor::color(ColorCode code) const
{
    switch (code) {
    case EDC_COLOR_BLANK:
        return blank_color;
    case EDC_COLOR_PENDING:
        return pending_color;
    case EDC_COLOR_ILLEGAL:
        return illegal_color;
    case EDC_COLOR_UNRESOLVED:
        return unresolved_color;
    case EDC_COLOR_RESOLVED:
        return resolved_color;
    default:
        break;
    }
    // A legal value follows the user's background preference: white on a
    // black page, black otherwise. Until the pages apply a preference the
    // flag is off, so it is black then, like the unset page behind it.
    return black_background ? QColor(Qt::white) : QColor(Qt::black);
}

EdcColor &fieldColor()
{
    static EdcColor shared(false);
    return shared;
}
