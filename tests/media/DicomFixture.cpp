#include "DicomFixture.h"

#include <QFile>
#include <QTemporaryDir>

#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcfilefo.h>
#include <dcmtk/dcmdata/dcpixel.h>
#include <dcmtk/dcmdata/dcpixseq.h>
#include <dcmtk/dcmdata/dcpxitem.h>
#include <dcmtk/dcmdata/dcrleerg.h>
#include <dcmtk/dcmdata/dcuid.h>
#include <dcmtk/dcmjpeg/djencode.h>
#include <dcmtk/dcmjpeg/djrploss.h>

#include <openjpeg.h>

#include <cstring>
#include <vector>

namespace {

struct Sink
{
    std::vector<uchar> bytes;
    size_t pos = 0;
};

OPJ_SIZE_T sinkWrite(void *buffer, OPJ_SIZE_T count, void *user)
{
    auto *s = static_cast<Sink *>(user);
    if (s->pos + count > s->bytes.size())
        s->bytes.resize(s->pos + count);
    std::memcpy(s->bytes.data() + s->pos, buffer, count);
    s->pos += count;
    return count;
}

OPJ_OFF_T sinkSkip(OPJ_OFF_T count, void *user)
{
    auto *s = static_cast<Sink *>(user);
    s->pos += static_cast<size_t>(count);
    if (s->pos > s->bytes.size())
        s->bytes.resize(s->pos);
    return count;
}

OPJ_BOOL sinkSeek(OPJ_OFF_T to, void *user)
{
    auto *s = static_cast<Sink *>(user);
    s->pos = static_cast<size_t>(to);
    if (s->pos > s->bytes.size())
        s->bytes.resize(s->pos);
    return OPJ_TRUE;
}

// One grey frame as a lossless JPEG 2000 code stream.
std::vector<uchar> encodeJ2k(const std::vector<uchar> &pixels, int w, int h)
{
    opj_image_cmptparm_t comp;
    std::memset(&comp, 0, sizeof comp);
    comp.dx = comp.dy = 1;
    comp.w = static_cast<OPJ_UINT32>(w);
    comp.h = static_cast<OPJ_UINT32>(h);
    comp.prec = 8;
    comp.sgnd = 0;
    opj_image_t *image = opj_image_create(1, &comp, OPJ_CLRSPC_GRAY);
    image->x1 = static_cast<OPJ_UINT32>(w);
    image->y1 = static_cast<OPJ_UINT32>(h);
    for (int i = 0; i < w * h; ++i)
        image->comps[0].data[i] = pixels[static_cast<size_t>(i)];
    opj_cparameters_t params;
    opj_set_default_encoder_parameters(&params);
    params.numresolution = 2;
    opj_codec_t *codec = opj_create_compress(OPJ_CODEC_J2K);
    opj_setup_encoder(codec, &params, image);
    Sink sink;
    opj_stream_t *stream = opj_stream_default_create(OPJ_FALSE);
    opj_stream_set_user_data(stream, &sink, nullptr);
    opj_stream_set_write_function(stream, sinkWrite);
    opj_stream_set_skip_function(stream, sinkSkip);
    opj_stream_set_seek_function(stream, sinkSeek);
    const bool ok
        = opj_start_compress(codec, image, stream) && opj_encode(codec, stream) && opj_end_compress(codec, stream);
    opj_stream_destroy(stream);
    opj_destroy_codec(codec);
    opj_image_destroy(image);
    return ok ? sink.bytes : std::vector<uchar>();
}

} // namespace

bool writeDicom(const QString &path, const DicomShape &shape)
{
    DcmFileFormat file;
    DcmDataset *ds = file.getDataset();
    char uid[100];
    ds->putAndInsertString(DCM_SOPClassUID, UID_SecondaryCaptureImageStorage);
    ds->putAndInsertString(DCM_SOPInstanceUID, dcmGenerateUniqueIdentifier(uid, SITE_INSTANCE_UID_ROOT));
    ds->putAndInsertString(DCM_Modality, "OT");
    const int samples = shape.rgb ? 3 : 1;
    ds->putAndInsertUint16(DCM_SamplesPerPixel, static_cast<Uint16>(samples));
    ds->putAndInsertString(DCM_PhotometricInterpretation, shape.rgb ? "RGB" : "MONOCHROME2");
    if (shape.rgb)
        ds->putAndInsertUint16(DCM_PlanarConfiguration, 0);
    ds->putAndInsertUint16(DCM_Rows, static_cast<Uint16>(shape.rows));
    ds->putAndInsertUint16(DCM_Columns, static_cast<Uint16>(shape.columns));
    const bool wide = shape.bitsStored > 8 && !shape.rgb && shape.coding == DicomShape::Plain;
    ds->putAndInsertUint16(DCM_BitsAllocated, wide ? 16 : 8);
    ds->putAndInsertUint16(DCM_BitsStored, wide ? 16 : 8);
    ds->putAndInsertUint16(DCM_HighBit, wide ? 15 : 7);
    ds->putAndInsertUint16(DCM_PixelRepresentation, 0);
    ds->putAndInsertString(DCM_NumberOfFrames, QByteArray::number(shape.frames).constData());
    for (const auto &e : shape.extra)
        ds->putAndInsertString(e.first, e.second.toUtf8().constData());

    std::vector<std::vector<uchar>> frames;
    for (int f = 0; f < shape.frames; ++f) {
        std::vector<uchar> px;
        px.reserve(static_cast<size_t>(shape.rows * shape.columns * samples));
        for (int y = 0; y < shape.rows; ++y)
            for (int x = 0; x < shape.columns; ++x) {
                px.push_back(static_cast<uchar>(fixtureLevel(f, x, y)));
                if (shape.rgb) {
                    px.push_back(static_cast<uchar>(255 - fixtureLevel(f, x, y)));
                    px.push_back(static_cast<uchar>(f * 40));
                }
            }
        frames.push_back(px);
    }

    E_TransferSyntax xfer = EXS_LittleEndianExplicit;
    if (shape.coding == DicomShape::Jpeg2000 || shape.coding == DicomShape::Jpeg2000OffsetTableOnly) {
        xfer = EXS_JPEG2000LosslessOnly;
        auto *seq = new DcmPixelSequence(DCM_PixelSequenceTag);
        seq->insert(new DcmPixelItem(DCM_PixelItemTag));
        if (shape.coding == DicomShape::Jpeg2000)
            for (const auto &px : frames) {
                std::vector<uchar> code = encodeJ2k(px, shape.columns, shape.rows);
                if (code.empty())
                    return false;
                if (code.size() % 2)
                    code.push_back(0);
                auto *item = new DcmPixelItem(DCM_PixelItemTag);
                item->putUint8Array(code.data(), static_cast<unsigned long>(code.size()));
                seq->insert(item);
            }
        auto *pd = new DcmPixelData(DCM_PixelData);
        pd->putOriginalRepresentation(xfer, nullptr, seq);
        ds->insert(pd);
    } else if (shape.pixelData && wide) {
        std::vector<Uint16> all;
        for (int f = 0; f < shape.frames; ++f)
            for (int y = 0; y < shape.rows; ++y)
                for (int x = 0; x < shape.columns; ++x)
                    all.push_back(static_cast<Uint16>(fixtureValue16(f, x, y)));
        ds->putAndInsertUint16Array(DCM_PixelData, all.data(), static_cast<unsigned long>(all.size()));
    } else if (shape.pixelData) {
        std::vector<uchar> all;
        for (const auto &px : frames)
            all.insert(all.end(), px.begin(), px.end());
        if (all.size() % 2)
            all.push_back(0);
        ds->putAndInsertUint8Array(DCM_PixelData, all.data(), static_cast<unsigned long>(all.size()));
        if (shape.coding == DicomShape::JpegBaseline) {
            DJEncoderRegistration::registerCodecs();
            DJ_RPLossy lossy(90);
            xfer = EXS_JPEGProcess1;
            const bool ok = ds->chooseRepresentation(xfer, &lossy).good() && ds->canWriteXfer(xfer);
            DJEncoderRegistration::cleanup();
            if (!ok)
                return false;
        } else if (shape.coding == DicomShape::Rle) {
            DcmRLEEncoderRegistration::registerCodecs();
            xfer = EXS_RLELossless;
            const bool ok = ds->chooseRepresentation(xfer, nullptr).good() && ds->canWriteXfer(xfer);
            DcmRLEEncoderRegistration::cleanup();
            if (!ok)
                return false;
        }
    }
    return file.saveFile(OFFilename(path.toUtf8().constData()), xfer).good();
}

QByteArray dicomBytes(const DicomShape &shape)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("object.dcm"));
    if (!writeDicom(path, shape))
        return QByteArray();
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
