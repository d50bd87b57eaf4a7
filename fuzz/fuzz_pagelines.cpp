// The stand-in server's reader of page bodies (putrecord, changekeys), which
// measures each line before it becomes text. The first byte sets the
// plate's field count. Whatever the body, no line handed on has more fields
// than a line of its kind holds, no more query or reason lines go than a
// page carries, a refusal says why, and a line of valid UTF-8 reaches its
// reader as its own text split at "|".

#include "FuzzCheck.h"

#include "PageLines.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    const int recordFields = 1 + data[0] % 64;
    const QByteArray body(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    // The body's tagged lines as a plain reading finds them.
    QList<QByteArray> tagged;
    for (QByteArray line : body.split('\n')) {
        while (line.endsWith('\r'))
            line.chop(1);
        if (line.size() >= 2 && line.at(1) == '|')
            tagged.append(line);
    }
    qsizetype seen = 0;
    qsizetype queries = 0;
    qsizetype reasons = 0;
    int status = 0;
    QByteArray why;
    const bool whole = readPageLines(
        body, recordFields,
        [&](char tag, QStringList &&fields) {
            ostfuzz::check(seen < tagged.size());
            const QByteArray &line = tagged.at(seen++);
            ostfuzz::check(line.at(0) == tag);
            const qsizetype most = tag == 'd' || tag == 'n' ? qMax(recordFields, 11)
                : tag == 'q'                                ? 22
                : tag == 'r'                                ? 12
                                                            : 0;
            ostfuzz::check(fields.size() <= most);
            queries += tag == 'q' ? 1 : 0;
            reasons += tag == 'r' ? 1 : 0;
            const QByteArray rest = line.mid(2);
            const QString text = QString::fromUtf8(rest);
            if (most > 0 && text.toUtf8() == rest) {
                QStringList plain = QString(text).remove(QLatin1Char('\r')).split(QLatin1Char('|'));
                if (!plain.isEmpty() && plain.last().isEmpty())
                    plain.removeLast();
                ostfuzz::check(plain == fields);
            }
        },
        status, why);
    ostfuzz::check(whole ? seen == tagged.size() : (status == 413 || status == 500) && !why.isEmpty());
    ostfuzz::check(queries <= 64 * recordFields && reasons <= 4 * recordFields);
    return 0;
}
