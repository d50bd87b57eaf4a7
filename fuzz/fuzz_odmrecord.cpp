// The ODM export's reader of a getrecord reply: no crash on any body, and
// the record it keeps is the one a line-by-line reading of the reply's text
// finds: the bytes decoded whole as UTF-8 (a byte-order mark at the start
// only passed over, bytes no UTF-8 character holds read as U+FFFD), then
// the first "d|" line (CR LF or LF, the last line with or without its end),
// kept only when it is final, incomplete or pending.

#include "FuzzCheck.h"

#include "model/Record.h"
#include "odm/OdmClinicalData.h"

#include <QByteArray>
#include <QString>
#include <QStringDecoder>

#include <memory>

using ostfuzz::check;

namespace {

std::unique_ptr<Record> readByLines(const QByteArray &body)
{
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString text = decoder(body);
    for (QStringView line : QStringView(text).split(QLatin1Char('\n'))) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        if (!line.startsWith(QLatin1String("d|")))
            continue;
        auto r = std::make_unique<Record>(LocalLine::ofFile(line.mid(2).toString()));
        if (r->isFinal() || r->isPending() || r->isIncomplete())
            return r;
        return nullptr;
    }
    return nullptr;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > 65536)
        return 0;
    const QByteArray body(reinterpret_cast<const char *>(data), qsizetype(size));
    OdmClinicalData reader;
    reader.buildRecord(body);
    const std::unique_ptr<Record> expected = readByLines(body);
    const Record *got = reader.getRecord();
    check((got == nullptr) == (expected == nullptr));
    if (got && expected)
        check(got->fields == expected->fields && got->getRecordString() == expected->getRecordString());
    // A second reply read by the same reader replaces the first.
    reader.buildRecord(body.left(body.size() / 2));
    const std::unique_ptr<Record> half = readByLines(body.left(body.size() / 2));
    check((reader.getRecord() == nullptr) == (half == nullptr));
    return 0;
}
