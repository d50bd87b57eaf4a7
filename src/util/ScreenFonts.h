#pragma once

#include <QFont>
#include <QString>

class QImage;

// The fixed-pitch font of the field editors and the widths derived from it.
QString getInputFontName();
QFont getInputFont();
int getBoxWidth(int characters);
int getCharactersCount(int pixels);

// Courier at points (the default size for 0), or the system's fixed-pitch
// font where it has no Courier.
QFont courierOrFixedFont(int points);

// A scalable family to use for family, or empty when none is known.
QString getScalableFont(QString family);

// Brings a 300-dpi page image to xDpi by yDpi.
void changeHD300ImageRes(QImage &image, double xDpi, double yDpi);
