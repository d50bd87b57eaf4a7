// The batch control-file reader and the log digest: no crash, no hang and
// no sanitizer report on any bytes; a refusal always leaves a message, and
// every message is text that survives UTF-8.

#include "FuzzCheck.h"

#include "batch/BatchAction.h"
#include "batch/BatchList.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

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

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > 65536)
        return 0;
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const QString dir = folder().path();

    // A control file on the study server, then one in a local folder, with
    // and without batch names.
    const QStringList names[] = { {}, { QStringLiteral("vitals"), QStringLiteral("ae_defaults") } };
    const QString controls[] = { QStringLiteral("nightly.ctl"), dir + QStringLiteral("/nightly.ctl") };
    for (const QString &control : controls) {
        for (const QStringList &n : names) {
            BatchList list;
            list.setWriteLevels({ 0, 1, 2, 3 });
            list.batchDir = QStringLiteral("/studies/254/batch/");
            list.drfDir = QStringLiteral("/studies/254/drf/");
            const bool ok = list.read(control, bytes, n, QString(), false);
            check(ok || !list.errorText.isEmpty());
            check(survivesUtf8(list.errorText));
            check(survivesUtf8(list.messages));
            if (ok && !n.isEmpty()) {
                for (int i = 0; i < n.size(); ++i)
                    check(list.batches.at(i)->name == n.at(i) && list.batches.at(i)->selected);
            }
            list.toXmlString();
        }
    }

    // The same bytes as a run log in the folder.
    const QString path = dir + QStringLiteral("/run.xml");
    {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        f.write(bytes);
    }
    BatchActionLog log;
    log.file = path;
    log.folder = dir;
    log.studyNumber = 254;
    QString message;
    const bool digested = log.parseXmlLog(message);
    check(digested == message.isEmpty());
    check(survivesUtf8(message));
    QString ctlLine, logLine;
    log.checkFile(QStringLiteral("run.xml"), ctlLine, logLine);
    check(survivesUtf8(logLine));
    return 0;
}
