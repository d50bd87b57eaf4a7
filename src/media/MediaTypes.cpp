/*
 * Sorts media by type name and by leading bytes. Both byte tests turn the head into lower-case
 * hex, two digits a byte, and compare it with a table of hex prefixes where the first match wins.
 * The audio and video test tries the ISO media brands first and goes on to its table when they
 * give no answer. The three public functions return an empty string for empty input, and the two
 * byte tests also for bytes they do not know.
 */
#include "media/MediaTypes.h"

#include <QStringList>

QString mediaDisplayType(const QString &type)
{
    if (type.isEmpty())
        return QString();
    // Comes before the picture list, which also holds "png", so a png shows as CRF and not as IMG.
    // The comparisons are case-sensitive: "PNG" would end up as "AV".
    if (type == QLatin1String("CRF") || type == QLatin1String("png") || type == QLatin1String("ras"))
        return QStringLiteral("CRF");
    if (type == QLatin1String("pdf"))
        return QStringLiteral("PDF");
    if (type == QLatin1String("dcm"))
        return QStringLiteral("DCM");
    // "jpeg", "tiff", "pbm" and "pnm" are not listed and so show as "AV".
    static const QStringList img_type_list = { QStringLiteral("xpm"), QStringLiteral("xbm"), QStringLiteral("pgm"),
        QStringLiteral("ppm"), QStringLiteral("gif"), QStringLiteral("tif"), QStringLiteral("png"),
        QStringLiteral("jp2"), QStringLiteral("jpg"), QStringLiteral("bmp") };
    if (img_type_list.contains(type))
        return QStringLiteral("IMG");
    return QStringLiteral("AV");
}

QString imageFormat(const QByteArray &head)
{
    // Twelve bytes give 24 digits, just enough for the longest entry below; a shorter head can
    // still match the shorter entries.
    const QByteArray hex = head.left(12).toHex();
    if (hex.isEmpty())
        return QString();
    struct Magic
    {
        const char *begin;
        const char *format;
    };
    static const Magic magics[] = {
        { "0000000c6a5020200d0a870a", "jp2" },
        { "25504446", "pdf" },
        { "424d", "bmp" },
        { "4d4d", "tif" },
        { "4949", "tif" },
        { "ffd8", "jpg" },
        { "474946", "gif" },
        { "5033", "ppm" },
        { "5036", "ppm" },
        { "5031", "pbm" },
        { "5034", "pbm" },
        { "5032", "pgm" },
        { "5035", "pgm" },
        { "2f2a2058", "xpm" },
        { "89504e47", "png" },
        { "59a66a95", "ras" },
        // Four zero bytes: taken as the zero preamble of a DICOM file.
        { "00000000", "dcm" },
    };
    for (const Magic &m : magics)
        if (hex.startsWith(m.begin))
            return QString::fromLatin1(m.format);
    return QString();
}

namespace {

// The brand of an ISO media file, told by the size of its first box and
// the brand words anywhere in its head; empty to go on with the table.
QString isoMediaFormat(const QByteArray &hex)
{
    const auto has = [&hex](const char *word) { return hex.contains(word); };
    if (hex.startsWith("00000014")) {
        // The longer word goes first because it contains the next one: a head with 33677035 would
        // otherwise be taken for 3gp.
        if (has("33677035"))
            return QStringLiteral("mp4");
        if (has("336770"))
            return QStringLiteral("3gp");
        if (has("71742020"))
            return QStringLiteral("mov");
        if (has("69736f6d"))
            return QStringLiteral("mp4");
        return QString();
    }
    if (hex.startsWith("00000018")) {
        if (has("6d703432"))
            return QStringLiteral("m4v");
        if (has("33677035"))
            return QStringLiteral("mp4");
        return QString();
    }
    if (hex.startsWith("00000020")) {
        if (has("71742020"))
            return QStringLiteral("mov");
        if (has("4d345620"))
            return QStringLiteral("m4v");
        if (has("4d344120"))
            return QStringLiteral("m4a");
        if (has("336770"))
            return QStringLiteral("3gp");
        return QStringLiteral("mp4");
    }
    // Other sizes are not searched for a brand: a head starting with 0000001c is mp4 at once.
    return QStringLiteral("mp4");
}

} // namespace

QString avFormat(const QByteArray &head)
{
    const QByteArray hex = head.left(24).toHex();
    if (hex.isEmpty())
        return QString();
    if (hex.startsWith("000000") && hex.contains("66747970")) {
        const QString iso = isoMediaFormat(hex);
        if (!iso.isEmpty())
            return iso;
    }
    struct Magic
    {
        const char *begin;
        const char *contains;
        const char *format;
    };
    // Longer prefixes stand before the shorter ones they begin with: 000001ba gives mpg, while
    // 000001b3 falls to the 7-digit 000001b and gives mav; likewise fff1 and fff9 come before fff.
    // The two entries starting with 52494646 are told apart by their second word, searched for in
    // all 48 digits; nullptr means the prefix alone decides.
    static const Magic magics[] = {
        { "1a45dfa3", nullptr, "mkv" },
        { "3026b2758e66cf11a6d900aa", nullptr, "wma" },
        { "000001ba", nullptr, "mpg" },
        { "000001b", nullptr, "mav" },
        { "464c5601", nullptr, "flv" },
        { "494433", nullptr, "mp3" },
        { "fff1", nullptr, "aac" },
        { "fff9", nullptr, "aac" },
        { "fff", nullptr, "mpg" },
        { "4d546864", nullptr, "mid" },
        { "464f524d", nullptr, "aif" },
        { "664c614300000022", nullptr, "flac" },
        { "52494646", "57415645666d7420", "wav" },
        { "52494646", "415649204c495354", "avi" },
        { "0000000877696465", nullptr, "mov" },
        { "4f676753", nullptr, "ogg" },
    };
    for (const Magic &m : magics)
        if (hex.startsWith(m.begin) && (!m.contains || hex.contains(m.contains)))
            return QString::fromLatin1(m.format);
    return QString();
}
