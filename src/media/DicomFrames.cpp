#include "media/DicomFrames.h"

#include "media/Jpeg2000.h"

#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcdicent.h>
#include <dcmtk/dcmdata/dcdict.h>
#include <dcmtk/dcmdata/dcfilefo.h>
#include <dcmtk/dcmdata/dcpixel.h>
#include <dcmtk/dcmdata/dcpixseq.h>
#include <dcmtk/dcmdata/dcpxitem.h>
#include <dcmtk/dcmdata/dcrledrg.h>
#include <dcmtk/dcmdata/dcxfer.h>
#include <dcmtk/dcmimage/diregist.h>
#include <dcmtk/dcmimgle/dcmimage.h>
#include <dcmtk/dcmjpeg/djdecode.h>
#include <dcmtk/oflog/oflog.h>

#include <QCoreApplication>
#include <QImageWriter>

#include <algorithm>
#include <cmath>
#include <vector>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#endif

namespace {

struct TagEntry
{
    DcmTagKey key;
    QString keyword;
};

// The attributes the table lists, in its order: the ordinary tags of
// DCMTK's data dictionary in ascending order of group and element, then its
// repeating-group entries at their groups' base values. Private tags are
// left out: they are not ours to name.
const std::vector<TagEntry> &tagTable()
{
    static const std::vector<TagEntry> table = [] {
        std::vector<TagEntry> ordinary;
        std::vector<TagEntry> repeating;
        DcmDataDictionary &dict = dcmDataDict.wrlock();
        for (DcmHashDictIterator it = dict.normalBegin(); it != dict.normalEnd(); ++it) {
            const DcmDictEntry *e = *it;
            if (e && !e->getPrivateCreator() && e->getTagName())
                ordinary.push_back({ DcmTagKey(e->getGroup(), e->getElement()), QString::fromLatin1(e->getTagName()) });
        }
        for (DcmDictEntryListIterator it = dict.repeatingBegin(); it != dict.repeatingEnd(); ++it) {
            const DcmDictEntry *e = *it;
            if (e && !e->getPrivateCreator() && e->getTagName())
                repeating.push_back(
                    { DcmTagKey(e->getGroup(), e->getElement()), QString::fromLatin1(e->getTagName()) });
        }
        dcmDataDict.wrunlock();
        std::stable_sort(ordinary.begin(), ordinary.end(), [](const TagEntry &a, const TagEntry &b) {
            return a.key.getGroup() != b.key.getGroup() ? a.key.getGroup() < b.key.getGroup()
                                                        : a.key.getElement() < b.key.getElement();
        });
        ordinary.insert(ordinary.end(), repeating.begin(), repeating.end());
        return ordinary;
    }();
    return table;
}

// The most samples (frames x rows x columns x samples per pixel) an object
// may hold: over a thousand frames of 512 x 512.
const double maxSamples = double(1 << 28);

double claimedSamples(DcmItem *dataset)
{
    Uint16 rows = 0;
    Uint16 columns = 0;
    Uint16 samples = 1;
    long frames = 1;
    dataset->findAndGetUint16(DCM_Rows, rows);
    dataset->findAndGetUint16(DCM_Columns, columns);
    dataset->findAndGetUint16(DCM_SamplesPerPixel, samples);
    if (dataset->findAndGetLongInt(DCM_NumberOfFrames, frames).bad() || frames < 1)
        frames = 1;
    return double(rows) * double(columns) * double(frames) * double(std::max<Uint16>(samples, 1));
}

void spreadGreyPlain(const uchar *src, uchar *dst, int count)
{
    for (int x = 0; x < count; ++x, dst += 3)
        dst[0] = dst[1] = dst[2] = src[x];
}

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
// Sixteen grey levels become forty-eight bytes in three byte shuffles: the
// byte loop above costs as much as a tenth of writing the frame's JPEG.
__attribute__((target("ssse3"))) void spreadGreyShuffled(const uchar *src, uchar *dst, int count)
{
    const __m128i first = _mm_setr_epi8(0, 0, 0, 1, 1, 1, 2, 2, 2, 3, 3, 3, 4, 4, 4, 5);
    const __m128i second = _mm_setr_epi8(5, 5, 6, 6, 6, 7, 7, 7, 8, 8, 8, 9, 9, 9, 10, 10);
    const __m128i third = _mm_setr_epi8(10, 11, 11, 11, 12, 12, 12, 13, 13, 13, 14, 14, 14, 15, 15, 15);
    int x = 0;
    for (; x + 16 <= count; x += 16, dst += 48) {
        const __m128i levels = _mm_loadu_si128(reinterpret_cast<const __m128i *>(src + x));
        _mm_storeu_si128(reinterpret_cast<__m128i *>(dst), _mm_shuffle_epi8(levels, first));
        _mm_storeu_si128(reinterpret_cast<__m128i *>(dst + 16), _mm_shuffle_epi8(levels, second));
        _mm_storeu_si128(reinterpret_cast<__m128i *>(dst + 32), _mm_shuffle_epi8(levels, third));
    }
    spreadGreyPlain(src + x, dst, count - x);
}
#endif

// One row of grey levels as red, green, blue triplets of the same level.
void spreadGrey(const uchar *src, uchar *dst, int count)
{
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
    static const bool shuffles = __builtin_cpu_supports("ssse3");
    if (shuffles)
        return spreadGreyShuffled(src, dst, count);
#endif
    spreadGreyPlain(src, dst, count);
}

// Loads that hold the decoders now.
int codecUsers = 0;

QString tr(const char *text)
{
    return QCoreApplication::translate("VXdcmMedia", text);
}

} // namespace

DicomFrames::~DicomFrames()
{
    release();
}

QString DicomFrames::tableHead()
{
    return QStringLiteral("<!DOCTYPE html>\n<html><head>\n<meta http-equiv=\"content-type\" content=\"text/html; "
                          "charset=utf-8\"/></head>\n<body>\n<table border=0>\n");
}

QString DicomFrames::tableRow(const QString &keyword, const QString &value)
{
    // The values are the object's own texts: never let them become markup.
    return QStringLiteral("<tr><td align=\"right\"><b>%1</b>&nbsp;&nbsp;</td><td>%2&nbsp;</td></tr>\n")
        .arg(keyword.toHtmlEscaped(), value.toHtmlEscaped());
}

QString DicomFrames::tableTail()
{
    return QStringLiteral("</table>\n</body></html>\n");
}

bool DicomFrames::fail(const QString &message)
{
    errorMesg = message;
    frames = width = height = rate = 0;
    release();
    return false;
}

void DicomFrames::chooseWindow(DcmDataset *dataset)
{
    // Grey images of more than 8 bits fill only a part of their stored range
    // (an MR image spans a few hundred of 65,536 levels): mapped whole onto
    // the 256 output levels they show as one flat grey. They are shown as a
    // viewer shows them: through the first window the object stores, else
    // through the window of their own lowest and highest values. An 8-bit
    // image without a stored window keeps its levels as they are.
    if (dicomImage->getWindowCount() > 0 && dicomImage->setWindow(0))
        return;
    Uint16 bitsStored = 8;
    if (dataset->findAndGetUint16(DCM_BitsStored, bitsStored).good() && bitsStored > 8)
        dicomImage->setMinMaxWindow();
}

bool DicomFrames::load(const QString &file)
{
    release();
    OFLog::configure(OFLogger::ERROR_LOG_LEVEL);
    // The decoders are process-wide: a load that starts while another one
    // waits in its progress dialog must not take them from under it.
    if (codecUsers++ == 0) {
        // No new instance UIDs; the decompressed RLE bytes in reversed order.
        DcmRLEDecoderRegistration::registerCodecs(OFFalse, OFTrue);
        DJDecoderRegistration::registerCodecs(EDC_photometricInterpretation, EUC_default, EPC_default, OFFalse);
    }
    codecsRegistered = true;

    jp2Frames = false;
    frames = width = height = rate = 0;
    monochrome = false;
    errorMesg.clear();
    infoTable.clear();
    fileFormat = new DcmFileFormat;

    // Values longer than 4096 bytes are read only when they are used.
    const OFCondition cond
        = fileFormat->loadFile(OFFilename(file.toUtf8().constData()), EXS_Unknown, EGL_noChange, 4096, ERM_autoDetect);
    if (cond.bad())
        return fail(tr("Error loading Dicom image: %1").arg(QString::fromLocal8Bit(cond.text())));

    DcmDataset *dataset = fileFormat->getDataset();
    const E_TransferSyntax xfer = dataset->getOriginalXfer();
    jp2Frames = QString::fromLatin1(DcmXfer(xfer).getXferName()).startsWith(QLatin1String("JPEG 2000"));

    if (!jp2Frames) {
        // DCMTK sets aside memory for every frame the attributes claim before
        // it looks at the pixel data: a few bytes must not claim gigabytes.
        if (claimedSamples(dataset) > maxSamples)
            return fail(
                tr("Error open Dicom image: %1").arg(QString::fromLatin1(DicomImage::getString(EIS_MemoryFailure))));
        dicomImage = new DicomImage(fileFormat, xfer, CIF_AcrNemaCompatibility, 0, 0);
        if (dicomImage->getStatus() != EIS_Normal)
            return fail(tr("Error open Dicom image: %1")
                            .arg(QString::fromLatin1(DicomImage::getString(dicomImage->getStatus()))));
        rate = getFrameRate(dataset);
        const unsigned long count = dicomImage->getFrameCount();
        frames = count > 1000000 ? 1000000 : static_cast<int>(count);
        width = static_cast<int>(std::min<unsigned long>(dicomImage->getWidth(), 65535));
        height = static_cast<int>(std::min<unsigned long>(dicomImage->getHeight(), 65535));
        const EP_Interpretation pi = dicomImage->getPhotometricInterpretation();
        monochrome = pi == EPI_Monochrome1 || pi == EPI_Monochrome2;
        if (monochrome)
            chooseWindow(dataset);
    } else {
        const QString readError = tr("Error open Dicom image: %1").arg(tr("element reading error"));
        DcmElement *element = nullptr;
        if (dataset->findAndGetElement(DCM_PixelData, element).bad() || !element || element->ident() != EVR_PixelData)
            return fail(readError);
        auto *pixelData = static_cast<DcmPixelData *>(element);
        E_TransferSyntax original = EXS_Unknown;
        const DcmRepresentationParameter *param = nullptr;
        pixelData->getOriginalRepresentationKey(original, param);
        DcmPixelSequence *sequence = nullptr;
        if (pixelData->getEncapsulatedRepresentation(original, param, sequence).bad() || !sequence
            || sequence->card() <= 1)
            return fail(readError);
        pixelSequence = sequence;
        // The first item is the basic offset table.
        frames = static_cast<int>(std::min<unsigned long>(sequence->card() - 1, 1000000));
    }

    buildInfoTable(dataset);
    return true;
}

void DicomFrames::buildInfoTable(DcmItem *dataset)
{
    QString table = tableHead();
    for (const TagEntry &entry : tagTable()) {
        OFString value;
        if (dataset->findAndGetOFString(entry.key, value, 0, OFFalse).bad() || value.empty())
            continue;
        const QString text = QString::fromUtf8(value.c_str(), static_cast<qsizetype>(value.length())).simplified();
        if (text.isEmpty())
            continue;
        table += tableRow(entry.keyword, text);
        if (jp2Frames && entry.key == DCM_Rows)
            height = std::clamp(text.toInt(), 0, 65535);
        else if (jp2Frames && entry.key == DCM_Columns)
            width = std::clamp(text.toInt(), 0, 65535);
    }
    infoTable = table + tableTail();
}

int DicomFrames::getFrameRate(DcmItem *dataset)
{
    long value = 0;
    if (dataset->findAndGetLongInt(DCM_RecommendedDisplayFrameRate, value).good() && value > 0)
        return static_cast<int>(std::min(value, 1000000L));
    Float64 frameTime = 0;
    if (dataset->findAndGetFloat64(DCM_FrameTime, frameTime).good() && frameTime > 0) {
        // Milliseconds per frame; below one frame a second this gives 0 and
        // the next rule decides.
        const double perSecond = std::trunc(1000.0 / frameTime);
        if (perSecond >= 1 && perSecond <= 1000000)
            return static_cast<int>(perSecond);
    }
    value = 0;
    if (dataset->findAndGetLongInt(DCM_CineRate, value).good() && value > 0)
        return static_cast<int>(std::min(value, 1000000L));
    return 30;
}

QImage DicomFrames::toImage(int frame) const
{
    if (frame < 0 || frame >= frames)
        return QImage();
    if (jp2Frames) {
        if (!pixelSequence)
            return QImage();
        DcmPixelItem *item = nullptr;
        if (pixelSequence->getItem(item, static_cast<Uint32>(frame) + 1).bad() || !item)
            return QImage();
        const Uint32 length = item->getLength();
        Uint8 *bytes = nullptr;
        if (length < 1 || item->getUint8Array(bytes).bad() || !bytes)
            return QImage();
        return decodeJpeg2000(bytes, length);
    }
    const uchar *data = frameOutput(frame);
    if (!data)
        return QImage();
    const size_t rowBytes = static_cast<size_t>(width) * (monochrome ? 1 : 3);
    QImage image(width, height, QImage::Format_ARGB32);
    if (image.isNull())
        return image;
    for (int y = 0; y < height; ++y) {
        const uchar *src = data + rowBytes * static_cast<size_t>(y);
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        if (monochrome)
            for (int x = 0; x < width; ++x)
                line[x] = qRgb(src[x], src[x], src[x]);
        else
            for (int x = 0; x < width; ++x)
                line[x] = qRgb(src[3 * x], src[3 * x + 1], src[3 * x + 2]);
    }
    return image;
}

const uchar *DicomFrames::frameOutput(int frame) const
{
    if (!dicomImage || width < 1 || height < 1 || frame < 0 || frame >= frames)
        return nullptr;
    const void *out = dicomImage->getOutputData(8, static_cast<unsigned long>(frame), 0);
    if (!out)
        return nullptr;
    const size_t available = dicomImage->getOutputDataSize(8);
    const size_t rowBytes = static_cast<size_t>(width) * (monochrome ? 1 : 3);
    if (available < rowBytes * static_cast<size_t>(height))
        return nullptr;
    return static_cast<const uchar *>(out);
}

QImage DicomFrames::opaqueFrame(int frame, QImage &buffer) const
{
    const uchar *data = frameOutput(frame);
    if (!data)
        return QImage();
    if (!monochrome)
        // DCMTK's output is already the rows of red, green, blue triplets.
        return QImage(data, width, height, width * 3, QImage::Format_RGB888);
    if (buffer.size() != QSize(width, height) || buffer.format() != QImage::Format_RGB888)
        buffer = QImage(width, height, QImage::Format_RGB888);
    if (buffer.isNull())
        return buffer;
    for (int y = 0; y < height; ++y)
        spreadGrey(data + static_cast<size_t>(width) * static_cast<size_t>(y), buffer.scanLine(y), width);
    return buffer;
}

QStringList DicomFrames::saveImageToFile(const QString &prefix, const char *format, const std::function<void()> &step)
{
    // A JPEG file has no alpha channel: the writer takes the red, green and
    // blue of each pixel whatever the image holds, and takes them fastest
    // from rows of triplets. Decoded frames reach it that way, without the
    // 32-bit copy of each frame; the files are the same to the byte.
    const QByteArray kind = QByteArray(format).toLower();
    const bool opaque = !jp2Frames && (kind == "jpg" || kind == "jpeg");
    QImage buffer;
    QStringList files;
    for (int frame = 0; frame < frames; ++frame) {
        const QImage image = opaque ? opaqueFrame(frame, buffer) : toImage(frame);
        if (!image.isNull()) {
            const QString path = QStringLiteral("%1_%2.%3")
                                     .arg(prefix, QString::asprintf("%04d", frame + 1), QString::fromLatin1(format));
            QImageWriter writer(path, format);
            if (writer.write(image))
                files.append(path);
        }
        if (step)
            step();
    }
    return files;
}

void DicomFrames::release()
{
    delete dicomImage;
    dicomImage = nullptr;
    pixelSequence = nullptr;
    delete fileFormat;
    fileFormat = nullptr;
    if (codecsRegistered) {
        codecsRegistered = false;
        if (--codecUsers == 0) {
            DJDecoderRegistration::cleanup();
            DcmRLEDecoderRegistration::cleanup();
        }
    }
}
