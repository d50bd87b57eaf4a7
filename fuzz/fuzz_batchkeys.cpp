// The batch key readers: the server's key reply and an input retrieval
// file. No crash, no hang and no sanitizer report on any bytes; every key
// read comes back in the text forms the run sends and filters by.

#include "FuzzCheck.h"

#include "batch/BatchKeys.h"

#include <QByteArray>
#include <QTextStream>

#include <cstdlib>

using ostfuzz::check;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));

    // A retrieval file: each key it names holds three numbers.
    QStringList drfKeys;
    QString pids, visits, plates;
    const bool any = readDrfKeys(bytes, drfKeys, pids, visits, plates);
    check(any == !drfKeys.isEmpty());
    for (const QString &k : drfKeys)
        check(k.count(QLatin1Char('|')) == 2);
    check(!pids.contains(QLatin1Char(' ')));

    // The same bytes as a key reply, unfiltered and held to the file's keys.
    for (int pass = 0; pass < 2; ++pass) {
        BatchKeyFilter filter;
        filter.drfOnly = pass == 1;
        filter.drfKeys = drfKeys;
        RecKeyList keys;
        QList<qint64> patients;
        QTextStream in(bytes);
        buildKeysByBatch(in, nullptr, filter, keys, patients);
        check(patients.size() <= keys.size());
        for (int i = 0; i < keys.size(); ++i) {
            check(patients.contains(keys.at(i).id));
            if (pass == 1)
                check(drfKeys.contains(
                    QStringLiteral("%1|%2|%3").arg(keys.at(i).id).arg(keys.at(i).visit).arg(keys.at(i).plate)));
        }
        keys.sort(QStringList { QStringLiteral("-visit"), QStringLiteral("id") });
    }
    return 0;
}
