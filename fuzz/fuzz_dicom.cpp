// Bytes as a DICOM file through the media viewers' reader: no crash, and
// the attribute table it builds is valid UTF-8 whose values never carry
// markup of their own.

#include "FuzzCheck.h"

#include "media/DicomFrames.h"

#include <QByteArray>
#include <QFile>
#include <QRegularExpression>
#include <QString>
#include <QStringDecoder>
#include <QTemporaryDir>

#include <cstdlib>

using ostfuzz::check;

namespace {

QTemporaryDir &folder()
{
    static QTemporaryDir dir;
    return dir;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > 1 << 20)
        return 0;
    const QString path = folder().filePath(QStringLiteral("input.dcm"));
    {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        f.write(reinterpret_cast<const char *>(data), static_cast<qint64>(size));
    }
    DicomFrames reader;
    if (reader.load(path)) {
        check(reader.frames >= 0 && reader.width >= 0 && reader.height >= 0 && reader.rate >= 0);
        check(reader.jp2Frames ? reader.rate == 0 : reader.rate > 0);
        const QByteArray table = reader.infoTable.toUtf8();
        QStringDecoder utf8(QStringDecoder::Utf8);
        const QString back = utf8(table);
        check(!utf8.hasError());
        check(back.startsWith(DicomFrames::tableHead()) && back.endsWith(DicomFrames::tableTail()));
        // Every row is keyword and value, the value without "<" or ">".
        static const QRegularExpression row(QStringLiteral(
            "^<tr><td align=\"right\"><b>[A-Za-z0-9_]+</b>&nbsp;&nbsp;</td><td>[^<>\\n]*&nbsp;</td></tr>$"));
        const QString body = back.mid(DicomFrames::tableHead().size(),
            back.size() - DicomFrames::tableHead().size() - DicomFrames::tableTail().size());
        for (const QString &line : body.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
            check(row.match(line).hasMatch());
        // The first frame decodes or is null, never worse.
        const QImage first = reader.toImage(0);
        check(first.isNull() || (first.width() == reader.width || reader.jp2Frames));
    } else {
        check(!reader.errorMesg.isEmpty() && reader.frames == 0);
    }
    reader.release();
    return 0;
}
