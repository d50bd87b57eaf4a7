/*
 * Converts between arrow positions and scale values, with real numbers for pages and whole-number
 * division for list cells. Each division by travel comes after the two end tests.
 */
#include "entry/VasScale.h"

#include <cmath>

namespace {

// The number of whole values on the scale, never below one.
int valueCount(int minValue, int maxValue)
{
    const int n = maxValue - minValue + 1;
    return n > 0 ? n : 1;
}

} // namespace

namespace VasScale {

double positionValue(int p, int travel, int minValue, int maxValue, bool reversed)
{
    if (p <= 0)
        return reversed ? maxValue : minValue;
    // Also catches a travel of zero or less, since p is above zero here.
    if (p >= travel)
        return reversed ? minValue : maxValue;
    const double fraction = double(p) * (maxValue - minValue) / travel;
    return reversed ? maxValue - fraction : minValue + fraction;
}

QString readingText(double v, int decimals)
{
    const QString text = QString::number(v, 'f', decimals);
    // A value such as -0.04 with one decimal would otherwise read "-0.0".
    if (text.toDouble() == 0)
        return QString::number(0.0, 'f', decimals);
    return text;
}

int readingPosition(double v, int length, int arrowWidth, int minValue, int maxValue, bool reversed)
{
    const int n = valueCount(minValue, maxValue);
    const int travel = length - arrowWidth;
    const int p = int(std::trunc(travel * (v - minValue) / n));
    const double mid = (minValue + maxValue) * 0.5;
    const int pm = int(std::trunc(travel * (mid - minValue) / n));
    // A reversed scale mirrors the position around the middle value.
    if (reversed)
        return 2 * pm - p;
    // One value's share of the length. For 0 to 9, length 110 and arrow 10, value 5 gives 50 plus
    // half of 11, so 55; the first value gets no offset and the last a full share.
    const int u = length / n;
    int offset = u / 2;
    if (v == minValue)
        offset = 0;
    else if (v == maxValue)
        offset = u;
    return p + offset;
}

int cellPositionValue(int p, int travel, int minValue, int maxValue)
{
    if (p <= 0)
        return minValue;
    if (p >= travel)
        return maxValue;
    return minValue + p * valueCount(minValue, maxValue) / travel;
}

int cellPosition(int v, int length, int arrowWidth, int minValue, int maxValue)
{
    return (length - arrowWidth) * (v - minValue) / valueCount(minValue, maxValue);
}

int cellResizePosition(int v, int length, int arrowWidth, int minValue, int maxValue)
{
    return ((length - arrowWidth) + arrowWidth / 4) * (v - minValue) / valueCount(minValue, maxValue);
}

} // namespace VasScale
