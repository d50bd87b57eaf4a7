// A DICOM object of 200 frames of 512 x 512 grey pixels, loaded as the
// media viewers load it (read, decode, every frame written to a JPEG file,
// attribute table), against the plain loop a reader would write with DCMTK
// and Qt: DicomImage's output data of each frame through QImageWriter.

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

double loadSeconds = 0;
double loopSeconds = 0;

void BM_DicomLoad(benchmark::State &state)
{
    const QString file = objectFile();
    const QString folder = workDir().filePath(QStringLiteral("load"));
    QDir().mkpath(folder);
    double total = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        DicomFrames reader;
        if (!reader.load(file)) {
            state.SkipWithError(reader.errorMesg.toUtf8().constData());
            return;
        }
        const QStringList files = reader.saveImageToFile(folder + QStringLiteral("/frame"), "jpg");
        reader.release();
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        if (files.size() != frameCount) {
            state.SkipWithError("frames missing");
            return;
        }
        removeFrames(folder);
    }
    state.SetItemsProcessed(state.iterations() * frameCount);
    loadSeconds = total / double(state.iterations());
}

void BM_PlainLoop(benchmark::State &state)
{
    const QString file = objectFile();
    const QString folder = workDir().filePath(QStringLiteral("loop"));
    QDir().mkpath(folder);
    double total = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        DicomImage image(file.toUtf8().constData());
        int written = 0;
        for (int f = 0; f < int(image.getFrameCount()); ++f) {
            const auto *data = static_cast<const uchar *>(image.getOutputData(8, f, 0));
            if (!data)
                continue;
            const QImage frame(data, side, side, side, QImage::Format_Grayscale8);
            QImageWriter writer(folder + QStringLiteral("/frame_%1.jpg").arg(f + 1, 4, 10, QLatin1Char('0')), "jpg");
            written += writer.write(frame) ? 1 : 0;
        }
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        if (written != frameCount) {
            state.SkipWithError("frames missing");
            return;
        }
        removeFrames(folder);
    }
    state.SetItemsProcessed(state.iterations() * frameCount);
    loopSeconds = total / double(state.iterations());
}

void BM_Summary(benchmark::State &state)
{
    for (auto _ : state) { }
    const double ratio = loopSeconds > 0 && loadSeconds > 0 ? loadSeconds / loopSeconds : 0;
    benchSummary("DICOM 200 frames 512x512 load", BenchFigure("%.0f frames/s", frameCount / loadSeconds).text,
        BenchFigure("%.0f frames/s", frameCount / loopSeconds).text, ratio, 1.1);
}

} // namespace

BENCHMARK(BM_DicomLoad)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainLoop)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Summary)->Iterations(1);
