// Record, query, reason and lost-page line readers: no crash, and a line
// read and written back reads and writes the same again. The field escape
// reads back every text as written, and writes back every field it read.

#include "FuzzCheck.h"

#include "model/Record.h"
#include "model/WireText.h"

#include <QByteArray>
#include <QString>
#include <QStringDecoder>

#include <cstdlib>

using ostfuzz::check;

namespace {

void recordLine(const QByteArray &bytes)
{
    const QString line = QString::fromUtf8(bytes);
    Record r(LocalLine::ofFile(line));
    const QString w1 = r.getRecordString();
    Record again(LocalLine::ofFile(w1 + QLatin1Char('|')));
    check(again.getRecordString() == w1);

    QByteArray wire;
    r.appendWireLine(wire);
    check(wire == "d|" + w1.toUtf8() + "|\r\n");

    // The byte reader agrees with the text reader on well-formed UTF-8.
    QStringDecoder probe(QStringDecoder::Utf8);
    const QString decoded = probe(bytes);
    if (!probe.hasError()) {
        Record b { LocalLine::ofFile(QByteArrayView(bytes)) };
        check(b.fields == r.fields && b.lostText() == r.lostText());
        // Changing a field that shares its line's text block leaves the
        // others alone.
        if (b.count() > 1) {
            const QStringList before = b.fields.toList();
            b.fields[0].append(QStringLiteral("tail"));
            check(b.fields.mid(1) == before.mid(1));
        }
    }
    (void)decoded;
}

void fieldText(const QString &text)
{
    QString expected = text;
    expected.replace(QLatin1Char('|'), QLatin1Char('?'));
    expected.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    expected.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    const QString wire = WireText::escape(text);
    check(!wire.contains(QLatin1Char('|')) && !wire.contains(QLatin1Char('\r')) && !wire.contains(QLatin1Char('\n')));
    check(WireText::unescape(wire) == expected);
    QByteArray bytes;
    WireText::appendEscapedUtf8(bytes, text);
    check(QString::fromUtf8(bytes) == wire);
    if (!text.contains(QLatin1Char('|')) && !text.contains(QLatin1Char('\r')) && !text.contains(QLatin1Char('\n')))
        check(WireText::escape(WireText::unescape(text)) == text);
}

void queryLine(const QString &line)
{
    QC_record q(line);
    const QString w1 = q.getRecordString(nullptr, 254, -1);
    QC_record back(w1);
    check(back.getRecordString(nullptr, 254, -1) == w1);
    q.getQcReplyUser();
    q.getProblemCode();
    q.getStatus();
    QC_record saved(line);
    q.wildcardTimestamp(&saved);
}

void reasonLine(const QString &line)
{
    RSN_record r(line);
    const QString w1 = r.getRecordString(nullptr, 254);
    RSN_record back(w1);
    check(back.getRecordString(nullptr, 254) == w1);
    r.getStatus();
}

void lostLine(const QString &line)
{
    LOST_record l(line);
    Record rec(LocalLine::ofFile(QStringLiteral("0|0|x|254|7|12|1001|")));
    const QString w1 = l.getRecordString(&rec, 254);
    LOST_record back(w1);
    check(back.getRecordString(&rec, 254) == w1);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0 || size > 65536)
        return 0;
    // The first byte picks the line kind, as the reply's prefix would.
    const char kind = char(data[0]);
    const QByteArray bytes(reinterpret_cast<const char *>(data) + 1, qsizetype(size - 1));
    fieldText(QString::fromUtf8(bytes));
    for (const QByteArray &l : bytes.split('\n')) {
        switch (kind % 4) {
        case 0:
            recordLine(l);
            break;
        case 1:
            queryLine(QString::fromUtf8(l));
            break;
        case 2:
            reasonLine(QString::fromUtf8(l));
            break;
        default:
            lostLine(QString::fromUtf8(l));
            break;
        }
    }
    // The records of one reply, with their queries and reasons attached
    // and merged the way a save does.
    Record held(LocalLine::ofFile(QString::fromUtf8(bytes.left(200))));
    Record copy(LocalLine::ofFile(QString::fromUtf8(bytes.left(200))));
    for (const QByteArray &l : bytes.split('\n')) {
        const QString s = QString::fromUtf8(l);
        held.addQC(new QC_record(s));
        copy.addRSN(new RSN_record(s));
        held.addRSN(new RSN_record(s));
    }
    held.setNewRecPtr(&copy);
    held.countOutstanding(7);
    held.problemCount();
    QList<QC_record *> all;
    held.getAllQCs(all);
    QList<RSN_record *> rs;
    held.getAllRSNs(rs);
    held.isChanged();
    copy.wildcardTimestamp(&held);
    copy.recordSaved(&held);
    return 0;
}
