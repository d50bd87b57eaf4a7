#pragma once

#include <QColor>
#include <QPixmap>

class VXpixmap;

// The arrow that marks a value on a visual-analogue scale: one shared
// working copy of the picture, recoloured and turned into a pixmap in one
// step before each use.
extern const char *const ind_xpm[];
extern const char *const ind_r_xpm[];

VXpixmap &vasPixmap();
// The arrow with outline and fill in the given colours; the fixed black or
// white picture when the recoloured one cannot be made.
QPixmap vasIndicator(const QColor &outline, const QColor &fill, bool reversedFallback);
