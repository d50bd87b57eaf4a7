#pragma once

// Small DICOM objects written with DCMTK for the media tests and the
// benchmark: a few frames of known pixels, uncompressed, JPEG baseline, RLE
// or JPEG 2000 (encoded with OpenJPEG and encapsulated by hand, since DCMTK
// writes no JPEG 2000 of its own).

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

#include <dcmtk/dcmdata/dctagkey.h>

struct DicomShape
{
    enum Coding { Plain, JpegBaseline, Rle, Jpeg2000, Jpeg2000OffsetTableOnly };
    int frames = 3;
    int rows = 4;
    int columns = 4;
    bool rgb = false;
    bool pixelData = true;
    // 16: grey pixels of 16 bits, each 1000 + 4 × the fixture level, so a
    // frame spans a narrow band of the stored range as an MR or CT image
    // does (Plain coding only).
    int bitsStored = 8;
    Coding coding = Plain;
    // Further attributes as (tag, value) put as strings.
    QList<QPair<DcmTagKey, QString>> extra;
};

// The grey level (or red) of one pixel of one frame.
inline int fixtureLevel(int frame, int x, int y)
{
    return (frame * 60 + x * 12 + y * 3) % 256;
}

// The stored value of one pixel of a 16-bit object.
inline int fixtureValue16(int frame, int x, int y)
{
    return 1000 + 4 * fixtureLevel(frame, x, y);
}

// Writes the object; false when DCMTK refuses.
bool writeDicom(const QString &path, const DicomShape &shape);
// The same object's bytes.
QByteArray dicomBytes(const DicomShape &shape);
