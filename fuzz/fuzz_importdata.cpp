// The import data reader and the import field map reader: no crash on any
// bytes, and after a load every row holds the header row's width of values
// whenever that width is above 0.

#include "FuzzCheck.h"

#include "import/core/ImpData.h"
#include "import/core/ImpMap.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTextStream>

#include <cstdlib>

using ostfuzz::check;

// Each input is loaded six times as a table, with three delimiters and with or without a header
// row, then once as a map file. The map goes through a temporary file because ImpMap reads from a
// path.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), int(size));
    static const char *const delimiters[] = { "|", ",", "\t" };
    for (const char *d : delimiters) {
        for (int header = 0; header < 2; ++header) {
            ImpData table(nullptr);
            table.setDelimiter(QString::fromLatin1(d));
            table.setHasHeaderRow(header == 1);
            QByteArray copy = bytes;
            QTextStream in(&copy, QIODevice::ReadOnly);
            const bool more = table.load(in, 5);
            // loadRest goes on from where load stopped, so both must share one stream; the row
            // checks then cover what either call read.
            if (more)
                table.loadRest(in);
            const int width = table.getFieldCnt();
            for (int r = 0; r < table.numRows(); ++r) {
                const ImpRec *rec = table.getImpRec(r);
                check(rec != nullptr);
                // A width of 0 gives the rows nothing to be held to, yet the sort below still asks
                // for column 0.
                if (width > 0)
                    check(rec->values.size() == width);
            }
            check(table.numCols() == table.getHeaders().size());
            table.sort(0, Qt::DescendingOrder);
        }
    }

    // The process id keeps fuzzers running side by side out of each other's file.
    static const QString path
        = QDir::tempPath() + QStringLiteral("/fuzz_importdata_%1.map").arg(QCoreApplication::applicationPid());
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        file.write(bytes);
        // Closing flushes the buffered bytes, so map.read finds the whole input under the path.
        file.close();
        ImpMap map;
        map.curPlate = 2;
        const bool ok = map.read(path);
        check(ok == map.isLoaded);
        check(!ok || map.mapPlate != 0);
        check(map.mapSep.isEmpty() || map.mapSep == QLatin1String("|") || map.mapSep == QLatin1String(",")
            || map.mapSep == QLatin1String("\t"));
    }
    return 0;
}
