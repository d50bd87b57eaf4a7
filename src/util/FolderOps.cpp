#include "util/FolderOps.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

QString pathOf(const QString &path)
{
    const QFileInfo info(path);
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? info.absoluteFilePath() : canonical;
}

QFileInfoList entriesOf(const QString &path)
{
    return QDir(path).entryInfoList(
        QDir::Files | QDir::AllDirs | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name | QDir::DirsFirst);
}

bool exists(const QFileInfo &info)
{
    // A dangling link exists too: it can be removed although its target is gone.
    return info.exists() || info.isSymLink();
}

} // namespace

bool inheritsPath(const QString &ancestor, const QString &path)
{
    const QString top = pathOf(ancestor).toLower();
    QString current = QFileInfo(path).absoluteFilePath();
    for (;;) {
        if (pathOf(current).toLower() == top)
            return true;
        QDir dir(current);
        if (!dir.cdUp())
            return false;
        current = dir.absolutePath();
    }
}

bool canRemoveDir(const QString &path)
{
    const QFileInfo top(path);
    if (!exists(top))
        return true;
    if (top.isSymLink())
        return true;
    for (const QFileInfo &entry : entriesOf(path)) {
        // A link to a folder is removed as a link; what it points to is
        // not part of the tree.
        if (!entry.isDir() || entry.isSymLink())
            continue;
        if (!entry.isExecutable() || !entry.isWritable() || !canRemoveDir(entry.absoluteFilePath()))
            return false;
    }
    return true;
}

bool removeDir(const QString &path)
{
    const QFileInfo top(path);
    if (!exists(top))
        return true;
    // Never follow a link out of the tree: a link is removed, not entered.
    if (top.isSymLink() || !top.isDir())
        return QFile::remove(top.absoluteFilePath());
    for (const QFileInfo &entry : entriesOf(path)) {
        const QString child = entry.absoluteFilePath();
        const bool ok = (entry.isDir() && !entry.isSymLink()) ? removeDir(child) : QFile::remove(child);
        if (!ok)
            return false;
    }
    return QDir().rmdir(top.absoluteFilePath());
}
