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
    // A legal value is drawn in the colour that stands out from the page:
    // a black background (the preference, or the page's own colour before
    // any preference is applied) gives white, never black on black.
    if (black_background || !isLightBackground())
        return QColor(Qt::white);
    return QColor(Qt::black);
}

EdcColor &fieldColor()
{
    static EdcColor shared(false);
    return shared;
}
