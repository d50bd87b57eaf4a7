/*
 * Judges a PDF from its end, reading at most the last 1024 bytes and then the four bytes at the
 * offset they name.
 */
#include "util/WrittenFile.h"

#include <QFile>
#include <QFileInfo>

namespace WrittenFile {

bool isWholePdf(const QString &path)
{
    const QFileInfo info(path);
    if (path.isEmpty() || !info.isFile() || info.size() <= 0)
        return false;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const qint64 size = file.size();
    // The trailer is a few dozen bytes; a writer may end with blank lines.
    const qint64 tailStart = qMax<qint64>(0, size - 1024);
    if (!file.seek(tailStart))
        return false;
    const QByteArray tail = file.read(size - tailStart).trimmed();
    if (!tail.endsWith("%%EOF"))
        return false;
    // The last mark counts, as a PDF updated in place can hold several.
    const qsizetype mark = tail.lastIndexOf("startxref");
    if (mark < 0)
        return false;
    bool ok = false;
    // 9 and 5 are the lengths of "startxref" and "%%EOF". In a tail of "startxref", line end,
    // "1234", line end, "%%EOF" (20 characters, mark 0), 20 - 5 - 0 - 9 = 6 characters remain,
    // trimmed to "1234".
    const QByteArray number = tail.mid(mark + 9, tail.size() - 5 - mark - 9).trimmed();
    const qint64 offset = number.toLongLong(&ok);
    if (!ok || offset <= 0 || offset >= size)
        return false;
    if (!file.seek(offset))
        return false;
    return file.read(4) == "xref";
}

} // namespace WrittenFile
