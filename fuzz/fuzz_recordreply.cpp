// The one reader of a page reply, on any bytes: no crash, and every road a
// reply comes in by reads it alike, line for line (the records' fields,
// lost text, images, queries and reasons): its bytes; a text stream over a
// device that hands them over a few at a time; and its text, the bytes
// decoded whole as UTF-8 first (a byte-order mark at the start only passed
// over, bytes no UTF-8 character holds read as U+FFFD). A record line kept
// as its text alone (a look-up's) is the text its record gives back. Read
// for its fields (as the List tab's threads read a long export), a record
// line's fields make the record it reads. The listings' readers (notes
// without their tags, a search's rows, a plate's listing) read alike over
// its bytes and over a slow device; so do an incoming page's lines.

#include "FuzzCheck.h"

#include "model/PageReply.h"
#include "model/QcRecord.h"
#include "model/Record.h"
#include "model/RsnRecord.h"

#include <QByteArray>
#include <QIODevice>
#include <QStringDecoder>
#include <QTextStream>

#include <algorithm>
#include <cstring>
#include <vector>

using ostfuzz::check;

namespace {

// A device that hands its bytes over at most a few at a time, as a slow
// file or a pipe may.
class Trickle : public QIODevice
{
public:
    Trickle(const QByteArray &bytes, qint64 piece)
        : bytes(bytes)
        , piece(piece)
    {
        open(QIODevice::ReadOnly);
    }
    bool isSequential() const override { return true; }

protected:
    qint64 readData(char *to, qint64 max) override
    {
        const qint64 n = std::min({ max, piece, qint64(bytes.size()) - at });
        if (n <= 0)
            return at >= bytes.size() ? -1 : 0;
        std::memcpy(to, bytes.constData() + at, size_t(n));
        at += n;
        return n;
    }
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    const QByteArray &bytes;
    const qint64 piece;
    qint64 at = 0;
};

// The first byte, when there is one, picks the reader's options.
void setUp(PageReply &reply, int options)
{
    if (options & 1)
        reply.readBareRecords();
    if (options & 2)
        reply.readRecordTexts();
    if (options & 4)
        reply.askedFor(1001, 1, 2);
    if (options & 8)
        reply.readNewPages();
}

std::vector<PageReply::Line> readAll(PageReply &reply)
{
    std::vector<PageReply::Line> out;
    PageReply::Line line;
    while (reply.next(line))
        out.push_back(std::move(line));
    return out;
}

QString recordText(const PageReply::Line &line)
{
    return line.record ? line.record->getRecordString() : line.recordText;
}

// Two readings of one line read it alike.
void sameLine(const PageReply::Line &x, const PageReply::Line &y)
{
    check(x.kind == y.kind);
    // A record line gives its record or its text, never both.
    check(x.kind != 'd' || bool(x.record) != !x.recordText.isNull());
    check(y.kind != 'd' || bool(y.record) != !y.recordText.isNull());
    if (x.record && y.record)
        check(x.record->fields == y.record->fields);
    check(recordText(x) == recordText(y));
    check(x.lost == y.lost && x.isLost() == y.isLost());
    check(x.image == y.image && x.imageName == y.imageName);
    check(x.text == y.text);
    check(x.row == y.row && x.fits == y.fits && x.ofPage == y.ofPage);
    // A line of another page than the one asked never fits.
    check(x.ofPage || !x.fits);
    check(!x.query == !y.query && !x.reason == !y.reason);
    if (x.query)
        check(x.query->getRecordString(nullptr, 254, 1) == y.query->getRecordString(nullptr, 254, 1));
    if (x.reason)
        check(x.reason->getRecordString(nullptr, 254) == y.reason->getRecordString(nullptr, 254));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const int options = size > 0 ? data[0] : 0;
    Trickle device(bytes, 1 + (options >> 3));
    QTextStream in(&device);
    PageReply fromStream(in, nullptr);
    setUp(fromStream, options);
    QStringDecoder decoder(QStringDecoder::Utf8);
    QString decoded = decoder(bytes);
    QTextStream textIn(&decoded, QIODevice::ReadOnly);
    PageReply fromText(textIn, nullptr);
    setUp(fromText, options);
    PageReply fromBytes(QByteArrayView(bytes), nullptr);
    setUp(fromBytes, options);
    PageReply forFields(QByteArrayView(bytes), nullptr);
    setUp(forFields, options);
    forFields.readRecordFields();
    const std::vector<PageReply::Line> a = readAll(fromStream);
    const std::vector<PageReply::Line> b = readAll(fromBytes);
    std::vector<PageReply::Line> c = readAll(forFields);
    const std::vector<PageReply::Line> t = readAll(fromText);
    check(a.size() == b.size() && b.size() == c.size() && t.size() == b.size());
    for (size_t i = 0; i < b.size() && i < c.size(); ++i) {
        check(b[i].kind == c[i].kind && !c[i].record && b[i].lost == c[i].lost);
        if (b[i].record)
            check(Record(std::move(c[i].fields)).fields == b[i].record->fields);
        check(b[i].recordText == c[i].recordText);
    }
    for (size_t i = 0; i < b.size(); ++i) {
        sameLine(a[i], b[i]);
        sameLine(t[i], b[i]);
    }
    // The listings' readers, each over the bytes and over a slow device:
    // the notes of the Queries and Reasons lists, a search's rows, and a
    // plate's listing. A search's row is given with its fields alone.
    const auto listings = { 'q', 'r', 's', 'd', 'p' };
    for (const char kind : listings) {
        const auto listing = [kind](PageReply &reply) {
            if (kind == 'q' || kind == 'r')
                reply.readBareNotes(kind);
            else if (kind == 's')
                reply.readSearchRows(QStringLiteral("qcs"));
            else if (kind == 'd')
                reply.readSearchRows(QStringLiteral("data"));
            else
                reply.askedForPlate(2);
        };
        Trickle slow(bytes, 1 + (options >> 3));
        QTextStream slowIn(&slow);
        PageReply overDevice(slowIn, nullptr);
        listing(overDevice);
        PageReply overBytes(QByteArrayView(bytes), nullptr);
        listing(overBytes);
        const std::vector<PageReply::Line> x = readAll(overDevice);
        const std::vector<PageReply::Line> y = readAll(overBytes);
        check(x.size() == y.size());
        for (size_t i = 0; i < x.size() && i < y.size(); ++i) {
            sameLine(x[i], y[i]);
            check(kind == 'p' || x[i].kind == (kind == 'd' ? 's' : kind));
            check((x[i].kind == 's') == !x[i].row.isEmpty());
        }
    }
    return 0;
}
