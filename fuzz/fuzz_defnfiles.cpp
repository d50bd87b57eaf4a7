// Definition files read back by the import dialogs, and VUrev job files as
// the SAS job store reads and checks them.
#include "views/core/DefnFile.h"
#include "views/core/SasJobText.h"

#include <QByteArray>
#include <QString>
#include <QTextStream>

#include <cstddef>
#include <cstdint>

// Reads the same bytes as a definition file under three heading prefixes, then as a job file, then
// as plain text for the keyword search. It traps when lines and names differ in number, or when a
// found value's range is reversed or ends past the text.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), int(size));
    for (const char *prefix : { "# Data tasks for study", "# Views for study", "# Report list for study" }) {
        // A new stream for each prefix, so every pass starts at the first byte.
        QTextStream in(bytes);
        const DefnFile::Lines lines = DefnFile::read(in, QString::fromLatin1(prefix), 8);
        if (lines.lines.size() != lines.names.size())
            __builtin_trap();
    }
    QTextStream job(bytes);
    const SasJobText::JobFile file = SasJobText::readJobFile(job, QStringLiteral("/home"));
    const QString text = QString::fromUtf8(bytes);
    for (const char *keyword : { "VXNUM ", "SASDIR ", "RUNDIR ", "SASJOB " }) {
        const SasJobText::Found f = SasJobText::findKeyword(text, QString::fromLatin1(keyword));
        if (f.found && (f.valueStart > f.valueEnd || f.valueEnd > text.size()))
            __builtin_trap();
        // Also searches the text the job reader handed back; here the call only has to return.
        SasJobText::findKeyword(file.text, QString::fromLatin1(keyword));
    }
    SasJobText::isSafeRunDir(file.runDir);
    SasJobText::isSafeJobName(text);
    return 0;
}
