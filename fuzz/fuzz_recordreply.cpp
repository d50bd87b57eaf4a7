// The one reader of a page reply, on any bytes: no crash, and its reader of
// the reply's bytes reads what its text-stream reader reads from the same
// bytes, line for line (the records' fields, lost text, images, queries and
// reasons); a record line kept as its text alone (a look-up's) is the text
// its record gives back. Read for its fields (as the List tab's threads
// read a long export), a record line's fields make the record it reads.

#include "FuzzCheck.h"

#include "model/PageReply.h"
#include "model/QcRecord.h"
#include "model/Record.h"
#include "model/RsnRecord.h"

#include <QByteArray>
#include <QTextStream>

#include <vector>

using ostfuzz::check;

namespace {

// The first byte, when there is one, picks the reader's options.
void setUp(PageReply &reply, int options)
{
    if (options & 1)
        reply.readBareRecords();
    if (options & 2)
        reply.readRecordTexts();
    if (options & 4)
        reply.askedFor(1001, 1, 2);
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

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const int options = size > 0 ? data[0] : 0;
    QTextStream in(bytes);
    PageReply fromStream(in, nullptr);
    setUp(fromStream, options);
    PageReply fromBytes(QByteArrayView(bytes), nullptr);
    setUp(fromBytes, options);
    PageReply forFields(QByteArrayView(bytes), nullptr);
    setUp(forFields, options);
    forFields.readRecordFields();
    const std::vector<PageReply::Line> a = readAll(fromStream);
    const std::vector<PageReply::Line> b = readAll(fromBytes);
    std::vector<PageReply::Line> c = readAll(forFields);
    check(a.size() == b.size() && b.size() == c.size());
    for (size_t i = 0; i < b.size() && i < c.size(); ++i) {
        check(b[i].kind == c[i].kind && !c[i].record && b[i].lost == c[i].lost);
        if (b[i].record)
            check(Record(std::move(c[i].fields)).fields == b[i].record->fields);
        check(b[i].recordText == c[i].recordText);
    }
    for (size_t i = 0; i < a.size(); ++i) {
        const PageReply::Line &x = a[i];
        const PageReply::Line &y = b[i];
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
        check(!x.query == !y.query && !x.reason == !y.reason);
        if (x.query)
            check(x.query->getRecordString(nullptr, 254, 1) == y.query->getRecordString(nullptr, 254, 1));
        if (x.reason)
            check(x.reason->getRecordString(nullptr, 254) == y.reason->getRecordString(nullptr, 254));
    }
    return 0;
}
