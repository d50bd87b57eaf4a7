// The batch run log reader and the history's whole-document writer: no
// crash, no hang and no sanitizer report on any bytes; a refusal always
// leaves a message, every message survives UTF-8, and what reads in saves
// and reads back into the same document.

#include "FuzzCheck.h"

#include "batch/BatchHist.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <QXmlStreamWriter>

#include <cstdlib>

using ostfuzz::check;

namespace {

bool survivesUtf8(const QString &text)
{
    return QString::fromUtf8(text.toUtf8()) == text;
}

QTemporaryDir &folder()
{
    static QTemporaryDir dir;
    return dir;
}

bool readBytes(BatchHist &hist, const QByteArray &bytes, const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadWrite | QIODevice::Truncate))
        std::abort();
    f.write(bytes);
    return hist.read(&f);
}

QString saved(BatchHist &hist)
{
    QString text;
    QXmlStreamWriter w(&text);
    hist.save(&w);
    return text;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > 65536)
        return 0;
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const QString path = folder().filePath(QStringLiteral("run.xml"));

    for (const bool multiple : { false, true }) {
        BatchHist hist;
        hist.setMultipleQcEnabled(multiple);
        const bool ok = readBytes(hist, bytes, path);
        check(ok == hist.errorText.isEmpty());
        check(survivesUtf8(hist.errorText));
        check(hist.reader == nullptr && hist.curR == nullptr && hist.curV == nullptr && hist.curE == nullptr);
        if (!ok)
            continue;

        // What was read is a log: saved, it reads back into the same tree.
        const QString first = saved(hist);
        BatchHist again;
        again.setMultipleQcEnabled(multiple);
        check(readBytes(again, first.toUtf8(), path));
        check(saved(again) == first);
        check(hist.save(path));
        BatchHist fromFile;
        check(fromFile.read(path));
        check(saved(fromFile) == first);
    }
    return 0;
}
