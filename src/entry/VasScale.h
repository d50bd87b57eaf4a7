#pragma once

#include <QString>

// The arithmetic of a visual-analogue scale: from an arrow position along
// the scale to a value and back. travel is the scale length less the arrow
// width. A scale whose ends are equal, or one too short for its arrow,
// reads its end value and never divides by zero.
namespace VasScale {

// The value at position p of a page scale (real numbers).
double positionValue(int p, int travel, int minValue, int maxValue, bool reversed);
// The value written with decimals places; never a negative zero.
QString readingText(double v, int decimals);
// Where setReadingValue puts the arrow for v (already within the range).
int readingPosition(double v, int length, int arrowWidth, int minValue, int maxValue, bool reversed);

// The list cell's whole-number forms.
int cellPositionValue(int p, int travel, int minValue, int maxValue);
int cellPosition(int v, int length, int arrowWidth, int minValue, int maxValue);
int cellResizePosition(int v, int length, int arrowWidth, int minValue, int maxValue);

} // namespace VasScale
