// A DICOM object of 200 frames of 512 x 512 grey pixels, loaded as the
// media viewers load it (read, decode, every frame written to a JPEG file,
// attribute table), against the plain loop a reader would write with DCMTK
// and Qt: DicomImage's output data of each frame, made the 32-bit image a
// frame is, through QImageWriter. The two take turns in the same run;
// target: the load within 1.1 times the loop.

#include "BenchSummary.h"

#include "media/DicomFrames.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QImage>
#include <QImageWriter>
#include <QTemporaryDir>

#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcfilefo.h>
#include <dcmtk/dcmdata/dcuid.h>
#include <dcmtk/dcmimgle/dcmimage.h>

#include <algorithm>
#include <chrono>
#include <vector>

namespace {

const int frameCount = 200;
const int side = 512;

QTemporaryDir &workDir()
{
    static QTemporaryDir dir;
    return dir;
}

QString objectFile()
{
    static const QString file = [] {
        const QString path = workDir().filePath(QStringLiteral("object.dcm"));
        DcmFileFormat ff;
        DcmDataset *ds = ff.getDataset();
        char uid[100];
        ds->putAndInsertString(DCM_SOPClassUID, UID_SecondaryCaptureImageStorage);
        ds->putAndInsertString(DCM_SOPInstanceUID, dcmGenerateUniqueIdentifier(uid, SITE_INSTANCE_UID_ROOT));
        ds->putAndInsertString(DCM_PatientName, "Bench^Object");
        ds->putAndInsertUint16(DCM_SamplesPerPixel, 1);
        ds->putAndInsertString(DCM_PhotometricInterpretation, "MONOCHROME2");
        ds->putAndInsertUint16(DCM_Rows, side);
        ds->putAndInsertUint16(DCM_Columns, side);
        ds->putAndInsertUint16(DCM_BitsAllocated, 8);
        ds->putAndInsertUint16(DCM_BitsStored, 8);
        ds->putAndInsertUint16(DCM_HighBit, 7);
        ds->putAndInsertUint16(DCM_PixelRepresentation, 0);
        ds->putAndInsertString(DCM_NumberOfFrames, "200");
        ds->putAndInsertString(DCM_CineRate, "25");
        std::vector<Uint8> pixels(size_t(frameCount) * side * side);
        for (int f = 0; f < frameCount; ++f)
            for (int y = 0; y < side; ++y)
                for (int x = 0; x < side; ++x)
                    pixels[(size_t(f) * side + y) * side + x] = Uint8((x + y + 3 * f) & 0xff);
        ds->putAndInsertUint8Array(DCM_PixelData, pixels.data(), static_cast<unsigned long>(pixels.size()));
        ff.saveFile(OFFilename(path.toUtf8().constData()), EXS_LittleEndianExplicit);
        return path;
    }();
    return file;
}

void removeFrames(const QString &folder)
{
    QDir dir(folder);
    for (const QString &n : dir.entryList({ QStringLiteral("*.jpg") }, QDir::Files))
        dir.remove(n);
}

// The media viewers' load: every frame written to a JPEG file; the frame
// count written, -1 when the object does not load.
int viewerLoad(const QString &file, const QString &folder)
{
    DicomFrames reader;
    if (!reader.load(file))
        return -1;
    const QStringList files = reader.saveImageToFile(folder + QStringLiteral("/frame"), "jpg");
    reader.release();
    return int(files.size());
}

// The plain loop a reader would write with DCMTK and Qt for the same files:
// each frame made a 32-bit image, as the viewers' frames are, so that the
// JPEG file holds its colour channels as theirs does (a grey image written
// as it stands gives a file of one channel, a third of the work).
int plainLoop(const QString &file, const QString &folder)
{
    DicomImage image(file.toUtf8().constData());
    int written = 0;
    for (int f = 0; f < int(image.getFrameCount()); ++f) {
        const auto *data = static_cast<const uchar *>(image.getOutputData(8, f, 0));
        if (!data)
            continue;
        const QImage frame
            = QImage(data, side, side, side, QImage::Format_Grayscale8).convertToFormat(QImage::Format_RGB32);
        QImageWriter writer(folder + QStringLiteral("/frame_%1.jpg").arg(f + 1, 4, 10, QLatin1Char('0')), "jpg");
        written += writer.write(frame) ? 1 : 0;
    }
    return written;
}

// Both take turns, six passes of each, and each side's quickest pass is
// its figure: a burst of load on a shared machine, or of the disk the
// frames are written to, then falls on both alike and decides nothing.
void BM_DicomLoad(benchmark::State &state)
{
    const QString file = objectFile();
    const QString folder = workDir().filePath(QStringLiteral("load"));
    QDir().mkpath(folder);
    double loadSeconds = 0;
    double loopSeconds = 0;
    int pass = 0;
    for (auto _ : state) {
        // Which goes first changes from pass to pass, so that neither finds
        // the other's files in the disk's cache more often.
        double load = 0;
        double loop = 0;
        int loaded = 0;
        int written = 0;
        takeTurns(
            pass++,
            [&] {
                const auto t0 = std::chrono::steady_clock::now();
                loaded = viewerLoad(file, folder);
                load = seconds(t0, std::chrono::steady_clock::now());
                removeFrames(folder);
            },
            [&] {
                const auto t0 = std::chrono::steady_clock::now();
                written = plainLoop(file, folder);
                loop = seconds(t0, std::chrono::steady_clock::now());
                removeFrames(folder);
            });
        if (loaded != frameCount || written != frameCount) {
            state.SkipWithError(loaded < 0 ? "the object did not load" : "frames missing");
            benchSummary("DICOM 200 frames 512x512 load", "-", "- (DCMTK and QImageWriter)", 0, 1.1);
            return;
        }
        loadSeconds = loadSeconds > 0 ? std::min(loadSeconds, load) : load;
        loopSeconds = loopSeconds > 0 ? std::min(loopSeconds, loop) : loop;
    }
    state.SetItemsProcessed(state.iterations() * frameCount);
    benchSummary("DICOM 200 frames 512x512 load", BenchFigure("%.0f frames/s", frameCount / loadSeconds).text,
        BenchFigure("%.0f frames/s (DCMTK and QImageWriter)", frameCount / loopSeconds).text, loadSeconds / loopSeconds,
        1.1);
}

} // namespace

BENCHMARK(BM_DicomLoad)->Iterations(6)->Unit(benchmark::kMillisecond);
