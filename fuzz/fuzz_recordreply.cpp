// The batch runner's reader of a record reply, which takes the lines
// straight from the reply's bytes: no crash on any bytes, and it reads what
// the text-stream reader reads from the same bytes (the record's fields,
// lost text and marker, its queries and reasons, the queries it collects).

#include "FuzzCheck.h"

#include "batch/DBconn.h"
#include "model/QcRecord.h"
#include "model/Record.h"
#include "model/RsnRecord.h"
#include "model/Study.h"
#include "net/DB.h"

#include <QByteArray>
#include <QTextStream>

#include <memory>

using ostfuzz::check;

namespace {

class Reader : public DBconn
{
public:
    std::unique_ptr<Record> read(const QByteArray &bytes, bool fromStream, int field)
    {
        collectQc = field >= 0;
        qcField = field;
        qcByCode.clear();
        if (fromStream) {
            QTextStream in(bytes);
            in.setEncoding(QStringConverter::Utf8);
            buildRecord(in);
        } else {
            buildRecord(bytes);
        }
        std::unique_ptr<Record> r(record);
        record = nullptr;
        return r;
    }
    QHash<int, QString> collected() const { return qcByCode; }
};

QStringList queryLines(Record *r)
{
    QStringList out;
    QList<QC_record *> all;
    r->getAllQCs(all);
    for (QC_record *q : std::as_const(all))
        out << q->getRecordString(r, 254, 1);
    QList<RSN_record *> reasons;
    r->getAllRSNs(reasons);
    for (RSN_record *s : std::as_const(reasons))
        out << s->getRecordString(r, 254);
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    static Reader reader;
    // The first byte, when there is one, picks the field whose queries are
    // collected.
    const int field = size > 0 ? int(data[0] % 12) - 1 : -1;
    const std::unique_ptr<Record> a = reader.read(bytes, true, field);
    const QHash<int, QString> collectedA = reader.collected();
    const std::unique_ptr<Record> b = reader.read(bytes, false, field);
    check(reader.collected() == collectedA);
    check(!a == !b);
    if (!a)
        return 0;
    check(a->fields == b->fields);
    check(a->lostText() == b->lostText());
    LOST_record *lostA = a->getLOST(true);
    LOST_record *lostB = b->getLOST(true);
    check(!lostA == !lostB);
    if (lostA)
        check(lostA->getRecordString(a.get(), 254) == lostB->getRecordString(b.get(), 254));
    check(queryLines(a.get()) == queryLines(b.get()));
    return 0;
}
