#pragma once

#include "entry/EntryTypes.h"

#include <QBrush>
#include <QColor>

// The one colour table of field entry: the colours of the value states and
// the user's page background. The editors, the plate canvas, the list
// tables, printing and the colour legend read it; the pages that apply the
// user's preferences write the background fields.
class EdcColor
{
public:
    explicit EdcColor(bool blackBackground);
    EdcColor(const EdcColor &) = delete;
    EdcColor &operator=(const EdcColor &) = delete;

    // The colour of a state code. Code 0 (a legal value) and unknown codes
    // give white under the black background preference, black otherwise.
    QColor color(ColorCode code) const;
    QColor color(int code) const { return color(ColorCode(code)); }

    // The page background behind the fields: white for the white and the
    // colour preference, black otherwise; the foreground is its opposite.
    QColor backgroundColor() const;
    QColor foregroundColor() const;
    bool isLightBackground() const { return background_mode == 1 || background_mode == 2; }

    bool black_background;
    bool color_image = false;
    QColor blank_color = QColor(225, 225, 0);
    QColor pending_color = QColor(255, 153, 0);
    QColor illegal_color = QColor(255, 0, 0);
    QColor unresolved_color = QColor(102, 204, 255);
    QColor resolved_color = QColor(0, 204, 0);
    QColor image_ink_color = QColor(204, 255, 204);
    // 0 black, 1 white, 2 colour (the page image's own colours).
    int background_mode = 0;
};

// The shared colour table, made on first use.
EdcColor &fieldColor();

// The second outline editors draw on a light background, and the fill that
// hides a masked value.
inline const QColor shadowColor = QColor(Qt::darkGray);
inline const QBrush ecMaskBrush = QBrush(Qt::gray, Qt::Dense5Pattern);
