/*
 * Checks the names given in a batch control file, resolves them to paths and prepares the files a
 * run writes. A name passes the character filter first; then a server name is cut back to its part
 * after the prefix, while a local one is made absolute and judged by probing the disk. The probe
 * speaks only for the moment it runs, so a later open can still fail. Temporary copies draw their
 * names from one process-wide folder, whose set of names is shared under a mutex.
 */
#include "batch/BatchFiles.h"

#include "util/OutputFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QSet>
#include <QTemporaryDir>

#include <sys/stat.h>

bool checkFileName(const QString &name, bool server)
{
    if (name.isEmpty())
        return false;
    static const QString reserved = QStringLiteral("&<>\"*?%|#");
    for (const QChar c : name) {
        if (reserved.contains(c))
            return false;
    }
    bool onlySlash = true;
    bool onlyBackslash = true;
    for (const QChar c : name) {
        if (c != QLatin1Char('/'))
            onlySlash = false;
        if (c != QLatin1Char('\\'))
            onlyBackslash = false;
    }
    if (onlySlash || onlyBackslash)
        return false;
    if (server && name.contains(QLatin1Char('\\')))
        return false;
    if (name.contains(QLatin1Char(' ')))
        return false;
    if (name.startsWith(QLatin1Char('.')))
        return false;
    // The test is on plain text, not on path parts, so "a..b" is refused just like "../b".
    if (name.contains(QLatin1String("..")) || name.contains(QLatin1String("./")) || name.contains(QLatin1String("/.")))
        return false;
    return true;
}

QString getFile(const QString &name, const QString &prefix, const QString &folder, bool server)
{
    if (!checkFileName(name, server))
        return QString();
    if (server) {
        if (!name.startsWith(QLatin1Char('/')))
            return name;
        // With prefix "/s/batch/", "/s/batch/a.log" comes back as "a.log". The cut is by length,
        // so a prefix without its final slash leaves one at the front of the result.
        if (!prefix.isEmpty() && name.startsWith(prefix))
            return name.mid(prefix.size());
        return QString();
    }
    if (name.startsWith(QLatin1Char('/')) || name.startsWith(QLatin1Char('\\')))
        return name;
    return QDir(folder).absoluteFilePath(name);
}

bool isBatchFileWritable(const QString &path)
{
    return whyNotWritable(path).isEmpty();
}

QString whyNotWritable(const QString &path)
{
    const auto tr = [](const char *text) { return QCoreApplication::translate("BatchFiles", text); };
    const QFileInfo info(path);
    if (info.exists()) {
        if (!info.isFile())
            return tr("'%1' is not a file").arg(path);
        return info.isWritable() ? QString() : tr("no permission to write to '%1'").arg(path);
    }
    // The nearest folder that exists decides: the run makes the rest.
    QString folder = info.absolutePath();
    // Climbs one level at a time: for "/a/b/c.log" with only "/a" present it tries "/a/b", then
    // stops at "/a". The path of a root is the root itself, which is what ends the loop when
    // nothing exists.
    while (!QFileInfo::exists(folder)) {
        const QString up = QFileInfo(folder).path();
        if (up == folder)
            return tr("no folder of '%1' exists").arg(path);
        folder = up;
    }
    const QFileInfo parent(folder);
    if (!parent.isDir())
        return tr("'%1' is not a folder").arg(folder);
    return parent.isWritable() ? QString() : tr("no permission to write in the folder '%1'").arg(folder);
}

bool makeFileFolder(const QString &path)
{
    const QFileInfo info(path);
    return QDir().mkpath(info.absolutePath());
}

bool openRunFile(OutputFile &out)
{
    // With this mask a file asked for as 0666 is made 0600. The mask belongs to the whole process,
    // so the old one is put back whether or not the open succeeded.
    const mode_t mask = ::umask(077);
    const bool opened = out.open();
    ::umask(mask);
    return opened;
}

void setRunFileMode(const QString &path, bool share)
{
    QFile::Permissions perms = QFile::ReadOwner | QFile::WriteOwner;
    if (share)
        perms |= QFile::ReadGroup;
    QFile::setPermissions(path, perms);
}

int checkFile(
    const QString &name, const QString &prefix, const QString &folder, bool create, bool server, bool mustExist)
{
    if (!checkFileName(name, server))
        return 4;
    if (server) {
        // The same prefix rule as in getFile, tested here to tell 3 from 4. The server is not
        // asked, so 0 does not mean that the file exists.
        if (name.startsWith(QLatin1Char('/')) && (prefix.isEmpty() || !name.startsWith(prefix)))
            return 3;
        return 0;
    }
    const QString path = getFile(name, prefix, folder, false);
    if (path.isEmpty())
        return 4;
    // An existing file with create set gives 2 even when mustExist is set too. A file that must
    // exist passes without a test for writing, so a read-only input file is accepted.
    if (create || mustExist) {
        const bool exists = QFileInfo::exists(path);
        if (exists && create)
            return 2;
        if (exists && mustExist)
            return 0;
        if (!exists && mustExist)
            return 4;
    }
    return isBatchFileWritable(path) ? 0 : 1;
}

namespace {

struct TempFolder
{
    QTemporaryDir dir;
    QSet<QString> handedOut;
    QMutex mutex;
};

TempFolder &tempFolder()
{
    // One private folder for the process, removed with it; each action
    // removes its own copies when it goes.
    static TempFolder folder;
    return folder;
}

} // namespace

QString batchTempPath(const QString &baseName, const QString &extension)
{
    TempFolder &t = tempFolder();
    QMutexLocker lock(&t.mutex);
    const QString root = t.dir.isValid() ? t.dir.path() : QDir::tempPath();
    QString name = baseName + extension;
    // For base "a" and extension ".drf" the names run "a.drf", "a-2.drf", "a-3.drf". The file is
    // not created here, so the set is what keeps two calls apart until the first copy is written;
    // names are not taken out of it again.
    for (int n = 2; t.handedOut.contains(name) || QFileInfo::exists(root + QLatin1Char('/') + name); ++n)
        name = baseName + QLatin1Char('-') + QString::number(n) + extension;
    t.handedOut.insert(name);
    return root + QLatin1Char('/') + name;
}

void RunCopy::refused(int status, const QString &cause)
{
    ready = false;
    error = cause.isEmpty() ? QCoreApplication::translate("RunCopy", "the server answered %1").arg(status) : cause;
}

void RunCopy::written(bool ok, const QString &path)
{
    ready = ok;
    error = ok ? QString() : QCoreApplication::translate("RunCopy", "its copy could not be written to '%1'").arg(path);
}

QString RunCopy::refusal(const QString &unable, const QString &name) const
{
    if (ready)
        return QString();
    // Both texts go in with one arg call, so a "%2" inside a file name is not taken for a
    // placeholder.
    return unable.arg(
        name, error.isEmpty() ? QCoreApplication::translate("RunCopy", "it was not fetched for this run") : error);
}
