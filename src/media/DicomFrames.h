#pragma once

#include <QImage>
#include <QString>
#include <QStringList>

#include <functional>

class DcmDataset;
class DcmFileFormat;
class DcmItem;
class DcmPixelSequence;
class DicomImage;

// One DICOM object read with DCMTK: its frame count, size and rate, the HTML
// table of its attributes, and its frames as images. Objects in a JPEG 2000
// transfer syntax keep their frames encapsulated and decode them one item
// at a time; every other object is decoded by DCMTK. The DCMTK objects are
// held only between load() and release().
class DicomFrames
{
public:
    DicomFrames() = default;
    ~DicomFrames();
    DicomFrames(const DicomFrames &) = delete;
    DicomFrames &operator=(const DicomFrames &) = delete;

    // Reads the file and fills the counts and the attribute table; false
    // with errorMesg set ("Error loading Dicom image: ...", "Error open
    // Dicom image: ..."). The DCMTK objects stay until release().
    bool load(const QString &file);
    // The frame decoded into a 32-bit image; null outside 0 .. frames - 1 or
    // when it does not decode.
    QImage toImage(int frame) const;
    // Writes every frame that decodes as prefix_NNNN.format (from 0001) and
    // returns their paths in frame order; step runs after each frame.
    QStringList saveImageToFile(const QString &prefix, const char *format, const std::function<void()> &step = {});
    // Lets go of the DCMTK objects and the decoders.
    void release();

    // The frames per second the object asks for: Recommended Display Frame
    // Rate, else 1000 / Frame Time, else Cine Rate, else 30.
    static int getFrameRate(DcmItem *dataset);
    // The head and tail of the attribute table and one row of it.
    static QString tableHead();
    static QString tableRow(const QString &keyword, const QString &value);
    static QString tableTail();

    bool jp2Frames = false;
    int frames = 0;
    int width = 0;
    int height = 0;
    int rate = 0;
    QString infoTable;
    QString errorMesg;

private:
    void buildInfoTable(DcmItem *dataset);
    bool fail(const QString &message);
    // Picks the grey window the frames are written through.
    void chooseWindow(DcmDataset *dataset);
    // DCMTK's 8-bit output of a decoded frame, one byte a pixel for grey
    // images and three otherwise; null when there is none or it is short.
    const uchar *frameOutput(int frame) const;
    // The decoded frame as rows of red, green and blue triplets, for writers
    // that drop alpha; grey frames are spread into buffer, which is reused
    // from frame to frame. Valid until the next frame is asked for.
    QImage opaqueFrame(int frame, QImage &buffer) const;

    DcmFileFormat *fileFormat = nullptr;
    DicomImage *dicomImage = nullptr;
    DcmPixelSequence *pixelSequence = nullptr;
    bool monochrome = false;
    bool codecsRegistered = false;
};
