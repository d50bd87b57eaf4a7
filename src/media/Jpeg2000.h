#pragma once

#include <QImage>

// Decodes one JPEG 2000 picture (a JP2 file or a bare code stream) into a
// 32-bit image: one component is grey, three or more are red, green and
// blue. A null image when the bytes do not decode.
QImage decodeJpeg2000(const uchar *data, size_t size);
