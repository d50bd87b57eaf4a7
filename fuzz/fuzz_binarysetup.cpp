// The older binary setup's detection and full reader on any bytes.

#include "model/Study.h"

#include <QByteArray>
#include <QDataStream>
#include <QLoggingCategory>
#include <QString>

#include <cstdint>

// Hands the same bytes to two separate Study objects, first to isBinarySetup and then to LoadV3.
// The detection's answer is ignored, so the full reader also meets input that detection turns
// down.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const bool quiet = [] {
        QLoggingCategory::setFilterRules(QStringLiteral("ostrella.setup.debug=false"));
        return true;
    }();
    (void)quiet;
    if (size > 1 << 20)
        return 0;
    // fromRawData copies nothing: bytes borrows the fuzzer's buffer, which stays valid until this
    // function returns.
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(data), int(size));
    {
        Study study;
        QDataStream in(bytes);
        study.isBinarySetup(in);
    }
    Study study;
    QDataStream in(bytes);
    study.LoadV3(in);
    return 0;
}
