#pragma once

#include <QByteArray>
#include <QImage>

// The samples of a page picture for a /FlateDecode image: a 1-bit picture
// row by row as stored (most significant bit first), any other as 8-bit RGB
// or, with gray, one luminance byte a pixel; rows top to bottom without
// padding, compressed as a zlib stream. False when nothing could be made.
bool flateEncode(QImage &image, QByteArray &out, bool gray);
