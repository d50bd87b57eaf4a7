/*
 * Puts changes to files on disk before reporting success, by syncing the file's bytes and then the
 * folder that names it. Writing, appending, renaming and removing all end in the same folder sync,
 * so false can also mean the change was made but its folder not synced.
 */
#include "DurableFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <cstdio>

#include <fcntl.h>
#include <unistd.h>

namespace DurableFile {

bool syncFolder(const QString &folder)
{
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

bool write(const QString &path, const QByteArray &bytes)
{
    const QString folder = QFileInfo(path).absolutePath();
    QDir().mkpath(folder);
    // Made in the target's own folder, because a rename cannot cross file systems.
    QTemporaryFile f(folder + QStringLiteral("/.vxsave-XXXXXX"));
    if (!f.open() || f.write(bytes) != bytes.size() || !f.flush() || ::fsync(f.handle()) != 0)
        return false;
    f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup);
    if (std::rename(QFile::encodeName(f.fileName()).constData(), QFile::encodeName(path).constData()) != 0)
        return false;
    // Until here an early return deletes the temporary file; now its name has passed to the
    // target.
    f.setAutoRemove(false);
    // Until the folder is synced the rename lives only in memory: a power
    // cut could bring the old file back after the client was told "saved".
    return syncFolder(folder);
}

bool append(const QString &path, const QByteArray &bytes)
{
    const QString folder = QFileInfo(path).absolutePath();
    QDir().mkpath(folder);
    // Asked before the open, which creates a missing file.
    const bool fresh = !QFileInfo::exists(path);
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Append) || f.write(bytes) != bytes.size() || !f.flush()
        || ::fsync(f.handle()) != 0)
        return false;
    return !fresh || syncFolder(folder);
}

bool rename(const QString &from, const QString &to)
{
    // Unlike the rename in write, this one fails when the target exists.
    if (!QFile::rename(from, to))
        return false;
    const QString a = QFileInfo(from).absolutePath();
    const QString b = QFileInfo(to).absolutePath();
    return syncFolder(a) && (a == b || syncFolder(b));
}

bool remove(const QString &path)
{
    return QFile::remove(path) && syncFolder(QFileInfo(path).absolutePath());
}

} // namespace DurableFile
