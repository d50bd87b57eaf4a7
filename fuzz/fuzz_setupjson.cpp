// The setup JSON reader on any text, read with and without validation, and
// what it read written back and read again.

#include "model/Study.h"

#include <QByteArray>
#include <QIODevice>
#include <QLoggingCategory>
#include <QString>
#include <QTextStream>

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const bool quiet = [] {
        QLoggingCategory::setFilterRules(QStringLiteral("ostrella.setup.debug=false"));
        return true;
    }();
    (void)quiet;
    if (size > 1 << 20)
        return 0;
    QByteArray text(reinterpret_cast<const char *>(data), int(size));
    const bool validate = size > 0 && (data[0] & 1);

    Study study;
    QTextStream in(&text, QIODevice::ReadOnly);
    if (!study.loadJSON(in, validate))
        return 0;

    QByteArray written;
    {
        QTextStream out(&written, QIODevice::WriteOnly);
        study.saveJSON(out, (data[0] & 2) != 0, false);
    }
    Study again;
    QTextStream back(&written, QIODevice::ReadOnly);
    again.loadJSON(back, false);
    return 0;
}
