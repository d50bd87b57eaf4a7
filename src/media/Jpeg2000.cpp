/*
 * Turns JPEG 2000 bytes held in memory into a QImage by way of OpenJPEG. The library pulls its
 * input through three callbacks that share one read position in a MemoryStream on the decoder's
 * stack. The first bytes choose the codec; the decoded components are then checked against each
 * other and scaled to 8 bits pixel by pixel. Failures in the decoding chain fall through to one
 * shared release of image, codec and stream, and leave the result null.
 */
#include "media/Jpeg2000.h"

#include <openjpeg.h>

#include <algorithm>
#include <cstring>

namespace {

// The input bytes, not owned, and the read position. pos stays within 0 .. size, so size - pos
// cannot wrap below zero.
struct MemoryStream
{
    const uchar *data;
    size_t size;
    size_t pos;
};

// Hands over what is left when fewer than count bytes remain; the end of input is reported as -1,
// OpenJPEG's end mark, not as 0.
OPJ_SIZE_T readBytes(void *buffer, OPJ_SIZE_T count, void *user)
{
    auto *m = static_cast<MemoryStream *>(user);
    if (m->pos >= m->size)
        return static_cast<OPJ_SIZE_T>(-1);
    const size_t n = std::min<size_t>(count, m->size - m->pos);
    std::memcpy(buffer, m->data + m->pos, n);
    m->pos += n;
    return n;
}

// Returns the signed distance really moved: from pos 10, a skip of -25 stops at 0 and returns -10.
OPJ_OFF_T skipBytes(OPJ_OFF_T count, void *user)
{
    auto *m = static_cast<MemoryStream *>(user);
    if (count < 0) {
        const size_t back = std::min<size_t>(static_cast<size_t>(-count), m->pos);
        m->pos -= back;
        return -static_cast<OPJ_OFF_T>(back);
    }
    const size_t n = std::min<size_t>(static_cast<size_t>(count), m->size - m->pos);
    m->pos += n;
    return static_cast<OPJ_OFF_T>(n);
}

OPJ_BOOL seekBytes(OPJ_OFF_T to, void *user)
{
    auto *m = static_cast<MemoryStream *>(user);
    if (to < 0 || static_cast<size_t>(to) > m->size)
        return OPJ_FALSE;
    m->pos = static_cast<size_t>(to);
    return OPJ_TRUE;
}

void quiet(const char *, void *) { }

// One sample scaled to 8 bits, signed samples shifted to start at 0.
inline int level(const opj_image_comp_t &c, size_t i)
{
    // A signed 12-bit sample of -2048 becomes 0, and 2047 becomes 4095, which >> 4 makes 255.
    qint64 v = c.data[i];
    if (c.sgnd)
        v += qint64(1) << (c.prec - 1);
    if (c.prec > 8)
        v >>= (c.prec - 8);
    else if (c.prec < 8)
        v <<= (8 - c.prec);
    return static_cast<int>(std::clamp<qint64>(v, 0, 255));
}

} // namespace

QImage decodeJpeg2000(const uchar *data, size_t size)
{
    static const uchar jp2Signature[] = { 0x00, 0x00, 0x00, 0x0c, 0x6a, 0x50, 0x20, 0x20 };
    static const uchar codeStream[] = { 0xff, 0x4f, 0xff, 0x51 };
    OPJ_CODEC_FORMAT format;
    if (size >= sizeof jp2Signature && std::memcmp(data, jp2Signature, sizeof jp2Signature) == 0)
        format = OPJ_CODEC_JP2;
    else if (size >= sizeof codeStream && std::memcmp(data, codeStream, sizeof codeStream) == 0)
        format = OPJ_CODEC_J2K;
    else
        return QImage();

    MemoryStream mem { data, size, 0 };
    opj_stream_t *stream = opj_stream_create(OPJ_J2K_STREAM_CHUNK_SIZE, OPJ_TRUE);
    if (!stream)
        return QImage();
    // The null free function leaves mem to this function, so mem must outlive the stream destroyed
    // below.
    opj_stream_set_user_data(stream, &mem, nullptr);
    opj_stream_set_user_data_length(stream, size);
    opj_stream_set_read_function(stream, readBytes);
    opj_stream_set_skip_function(stream, skipBytes);
    opj_stream_set_seek_function(stream, seekBytes);

    opj_codec_t *codec = opj_create_decompress(format);
    opj_set_info_handler(codec, quiet, nullptr);
    opj_set_warning_handler(codec, quiet, nullptr);
    opj_set_error_handler(codec, quiet, nullptr);
    opj_dparameters_t params;
    opj_set_default_decoder_parameters(&params);
    opj_image_t *image = nullptr;
    QImage result;
    if (opj_setup_decoder(codec, &params) && opj_read_header(stream, codec, &image) && opj_decode(codec, stream, image)
        && opj_end_decompress(codec, stream) && image->numcomps >= 1) {
        const opj_image_comp_t *comps = image->comps;
        const int w = static_cast<int>(comps[0].w);
        const int h = static_cast<int>(comps[0].h);
        const bool colour = image->numcomps >= 3;
        // The planes share one index, so those used must match the first in size; subsampled
        // colour gives a null image. A precision of 1 .. 31 keeps the shifts in level() valid.
        bool fits = w > 0 && h > 0 && w <= 65535 && h <= 65535;
        for (OPJ_UINT32 c = 0; fits && c < (colour ? 3u : 1u); ++c)
            fits = comps[c].data && comps[c].w == comps[0].w && comps[c].h == comps[0].h && comps[c].prec >= 1
                && comps[c].prec <= 31;
        if (fits) {
            result = QImage(w, h, QImage::Format_ARGB32);
            for (int y = 0; y < h && !result.isNull(); ++y) {
                auto *line = reinterpret_cast<QRgb *>(result.scanLine(y));
                for (int x = 0; x < w; ++x) {
                    const size_t i = static_cast<size_t>(y) * w + x;
                    if (colour)
                        line[x] = qRgb(level(comps[0], i), level(comps[1], i), level(comps[2], i));
                    else {
                        const int g = level(comps[0], i);
                        line[x] = qRgb(g, g, g);
                    }
                }
            }
        }
    }
    // Reading the header can yield an image even when decoding then fails, so it is freed outside
    // the if.
    if (image)
        opj_image_destroy(image);
    opj_destroy_codec(codec);
    opj_stream_destroy(stream);
    return result;
}
