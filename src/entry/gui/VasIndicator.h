#pragma once

#include <QColor>
#include <QPixmap>
#include <QRect>
#include <QString>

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

// The arrow's place on the scale's row, of the arrow's height.
void showVasArrow(QRect &rect, int arrowHeight);
// Takes the arrow off the scale, just below a widget of the given height
// (where it is not hidden already), and the reading with it; true when
// there was a reading to clear.
bool clearVasReading(QRect &rect, QString &reading, bool arrowHidden, int widgetHeight, int arrowHeight);
// Where a step of the arrow along the scale's room (the scale's length
// less the arrow's width) takes it; a hidden arrow comes back mid-scale
// first.
int nextVasPosition(QRect &rect, bool arrowHidden, int arrowHeight, int room, int step, bool forward);
