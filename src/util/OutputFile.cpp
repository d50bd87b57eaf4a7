#include "util/OutputFile.h"

#include "util/WrittenFile.h"

#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageWriter>
#include <QRandomGenerator>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

QString systemText(int code)
{
    return QString::fromLocal8Bit(std::strerror(code));
}

// The file a chain of links ends at; a link named as the output stays a
// link and what it points to is written.
QString resolvedPath(const QString &fileName)
{
    QString path = QFileInfo(fileName).absoluteFilePath();
    for (int hops = 0; hops < 40; ++hops) {
        const QFileInfo info(path);
        if (!info.isSymLink())
            return path;
        path = info.symLinkTarget();
    }
    return QString();
}

// A printer or PDF writer drops its write errors: what it left is cut
// short, and the cause is what the same file says when written to again.
QString causeOfCut(const QString &path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_APPEND | O_CLOEXEC);
    if (fd < 0)
        return systemText(errno);
    static const char block[65536] = {};
    int code = 0;
    for (int i = 0; i < 4 && code == 0; ++i)
        if (::write(fd, block, sizeof block) < 0)
            code = errno;
    ::close(fd);
    return code ? systemText(code) : OutputFile::tr("The written file is incomplete.");
}

} // namespace

OutputFile::OutputFile(const QString &fileName)
    : target(fileName)
{ }

OutputFile::~OutputFile()
{
    if (!committed)
        discard();
}

bool OutputFile::fail(const QString &why, bool permission)
{
    error = why;
    refused = permission;
    return false;
}

bool OutputFile::failWith(int code)
{
    return fail(systemText(code), code == EACCES || code == EPERM || code == EROFS);
}

bool OutputFile::makeTemporary()
{
    if (!tempPath.isEmpty())
        return true;
    if (target.isEmpty())
        return failWith(ENOENT);
    finalPath = resolvedPath(target);
    if (finalPath.isEmpty())
        return failWith(ELOOP);
    const QFileInfo info(finalPath);
    if (info.isDir())
        return failWith(EISDIR);
    if (info.exists() && !info.isFile()) {
        direct = true;
        tempPath = finalPath;
        return true;
    }
    if (info.exists() && !info.isWritable())
        return failWith(EACCES);
    // Hidden, beside the file, on the same file system: the rename that
    // puts it in place is one step.
    const QString stem = info.absolutePath() + QLatin1String("/.") + info.fileName() + QLatin1Char('.');
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QString candidate = stem + QString::number(QRandomGenerator::global()->generate() % 0xFFFFFF, 36);
        const int fd = ::open(QFile::encodeName(candidate).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0) {
            if (errno == EEXIST)
                continue;
            return failWith(errno);
        }
        ::close(fd);
        tempPath = candidate;
        // A file written again keeps the permissions it had.
        if (info.exists())
            QFile::setPermissions(tempPath, QFile::permissions(finalPath));
        return true;
    }
    return failWith(EEXIST);
}

bool OutputFile::open(bool append)
{
    if (!makeTemporary())
        return false;
    file = std::make_unique<QFile>(tempPath);
    const QIODevice::OpenMode mode
        = QIODevice::WriteOnly | (direct && append ? QIODevice::Append : QIODevice::Truncate);
    if (!file->open(mode))
        return fail(file->errorString(), file->error() == QFileDevice::PermissionsError);
    if (append && !direct && QFileInfo::exists(finalPath)) {
        QFile old(finalPath);
        if (!old.open(QIODevice::ReadOnly))
            return fail(old.errorString());
        while (!old.atEnd()) {
            const QByteArray block = old.read(1 << 20);
            if (block.isEmpty() && old.error() != QFileDevice::NoError)
                return fail(old.errorString());
            if (!write(block))
                return false;
        }
    }
    return true;
}

QIODevice *OutputFile::device() const
{
    return file && file->isOpen() ? file.get() : nullptr;
}

bool OutputFile::write(const QByteArray &bytes)
{
    if (!device())
        return failWith(EBADF);
    return writeAll(*file, bytes.constData(), bytes.size()) || fail(file->errorString());
}

bool OutputFile::writeAll(QIODevice &device, const char *data, qint64 size)
{
    for (qint64 done = 0; done < size;) {
        const qint64 n = device.write(data + done, size - done);
        if (n <= 0)
            return false;
        done += n;
    }
    return true;
}

QString OutputFile::writePath()
{
    if (!makeTemporary())
        return QString();
    byName = true;
    return tempPath;
}

bool OutputFile::commit()
{
    if (committed)
        return true;
    if (tempPath.isEmpty())
        return fail(error.isEmpty() ? systemText(ENOENT) : error);
    if (file && file->isOpen()) {
        const bool flushed = file->flush();
        file->close();
        if (!flushed || file->error() != QFileDevice::NoError) {
            const QString why = file->errorString();
            discard();
            return fail(why);
        }
    }
    if (direct) {
        committed = true;
        return true;
    }
    if (byName && !WrittenFile::isWholePdf(tempPath)) {
        const QString why = causeOfCut(tempPath);
        discard();
        return fail(why);
    }
    if (std::rename(QFile::encodeName(tempPath).constData(), QFile::encodeName(finalPath).constData()) != 0) {
        const int code = errno;
        discard();
        return failWith(code);
    }
    committed = true;
    tempPath.clear();
    return true;
}

void OutputFile::discard()
{
    if (file && file->isOpen())
        file->close();
    file.reset();
    if (!direct && !tempPath.isEmpty())
        ::unlink(QFile::encodeName(tempPath).constData());
    tempPath.clear();
    byName = false;
}

QString OutputFile::errorString() const
{
    if (error.isEmpty() && file && file->error() != QFileDevice::NoError)
        return file->errorString();
    return error;
}

QString OutputFile::failureText(const QString &head, const QString &permissionHint) const
{
    return withCause(head + (refused ? permissionHint : QString()), errorString());
}

QString OutputFile::withCause(const QString &text, const QString &cause)
{
    return cause.isEmpty() ? text : text + QStringLiteral("<br>") + cause.toHtmlEscaped();
}

bool OutputFile::save(const QString &fileName, const QByteArray &bytes, QString *cause)
{
    OutputFile out(fileName);
    if (out.open() && out.write(bytes) && out.commit())
        return true;
    if (cause)
        *cause = out.errorString();
    return false;
}

bool OutputFile::saveImage(const QString &fileName, const QImage &image, QByteArray format, QString *cause)
{
    if (format.isEmpty())
        format = QFileInfo(fileName).suffix().toLatin1();
    format = format.toLower();
    if (cause)
        cause->clear();
    if (format.isEmpty() || !QImageWriter::supportedImageFormats().contains(format))
        return false;
    OutputFile out(fileName);
    if (out.open() && image.save(out.device(), format.constData()) && out.commit())
        return true;
    if (cause)
        *cause = out.errorString();
    return false;
}
