#include "util/OutputFile.h"

#include "util/WrittenFile.h"

#include <QFile>
#include <QFileInfo>
#include <QIODevice>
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

// The disk filling part way, for tests.
struct WriteFault
{
    int at = 0;
    int count = 0;
};
WriteFault writeFault;

// The one write to disk of every OutputFile: -1 with errno when the disk
// took nothing.
ssize_t diskWrite(int fd, const char *data, size_t size)
{
    ++writeFault.count;
    if (writeFault.at > 0) {
        if (writeFault.count > writeFault.at || (writeFault.count == writeFault.at && size < 2)) {
            errno = ENOSPC;
            return -1;
        }
        if (writeFault.count == writeFault.at)
            size /= 2;
    }
    for (;;) {
        const ssize_t n = ::write(fd, data, size);
        if (n >= 0 || errno != EINTR)
            return n;
    }
}

// All `size` bytes written, or false with the system's code: a write the
// disk takes in part is tried on for the rest, and the next one says why.
bool diskWriteAll(int fd, const char *data, qint64 size, int *code)
{
    for (qint64 done = 0; done < size;) {
        const ssize_t n = diskWrite(fd, data + done, size_t(size - done));
        if (n <= 0) {
            *code = n < 0 ? errno : ENOSPC;
            return false;
        }
        done += n;
    }
    return true;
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
        if (diskWrite(fd, block, sizeof block) < 0)
            code = errno;
    ::close(fd);
    return code ? systemText(code) : OutputFile::tr("The written file is incomplete.");
}

} // namespace

// The stream of an OutputFile: what is written is gathered in blocks, each
// one write to disk, and the first failure of the disk is kept with its
// cause; every write after it fails.
class OutputFile::Device : public QIODevice
{
public:
    explicit Device(int fd)
        : fd(fd)
    {
        pending.reserve(blockSize);
        open(QIODevice::WriteOnly | QIODevice::Unbuffered);
    }

    // Writes what is gathered; false once the disk failed.
    bool flushPending()
    {
        if (code == 0 && !pending.isEmpty() && !diskWriteAll(fd, pending.constData(), pending.size(), &code))
            failed();
        pending.clear();
        return code == 0;
    }
    int failure() const { return code; }
    void setFailure(int why)
    {
        if (code == 0) {
            code = why;
            failed();
        }
    }

protected:
    qint64 readData(char *, qint64) override { return -1; }
    qint64 writeData(const char *data, qint64 size) override
    {
        if (code != 0)
            return -1;
        if (pending.size() + size > blockSize && !flushPending())
            return -1;
        if (size >= blockSize) {
            if (!diskWriteAll(fd, data, size, &code)) {
                failed();
                return -1;
            }
        } else {
            pending.append(data, size);
        }
        return size;
    }

private:
    void failed() { setErrorString(systemText(code)); }

    static constexpr qint64 blockSize = 64 * 1024;
    int fd;
    QByteArray pending;
    int code = 0;
};

void OutputFile::failWriteForTests(int n)
{
    writeFault = WriteFault { n, 0 };
}

int OutputFile::writesForTests()
{
    return writeFault.count;
}

OutputFile::OutputFile(const QString &fileName)
    : target(fileName)
{ }

OutputFile::~OutputFile()
{
    if (!committed)
        discard();
    closeFd();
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

void OutputFile::closeFd()
{
    if (fd >= 0)
        ::close(fd);
    fd = -1;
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
        mode = Mode::Direct;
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
        fd = ::open(QFile::encodeName(candidate).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0) {
            if (errno == EEXIST)
                continue;
            return failWith(errno);
        }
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
    if (mode == Mode::Direct && fd < 0) {
        fd = ::open(QFile::encodeName(finalPath).constData(), O_WRONLY | O_CLOEXEC | (append ? O_APPEND : 0));
        if (fd < 0)
            return failWith(errno);
    }
    file = std::make_unique<Device>(fd);
    if (append && mode != Mode::Direct && QFileInfo::exists(finalPath)) {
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
    int code = 0;
    if (file) {
        if (!file->flushPending())
            code = file->failure();
        file->close();
    }
    if (code != 0) {
        discard();
        return failWith(code);
    }
    if (byName && mode != Mode::Direct && !WrittenFile::isWholePdf(tempPath)) {
        const QString why = causeOfCut(tempPath);
        discard();
        return fail(why);
    }
    if (mode == Mode::Rename
        && std::rename(QFile::encodeName(tempPath).constData(), QFile::encodeName(finalPath).constData()) != 0) {
        code = errno;
        discard();
        return failWith(code);
    }
    committed = true;
    file.reset();
    closeFd();
    tempPath.clear();
    return true;
}

void OutputFile::discard()
{
    if (committed)
        return;
    file.reset();
    if (mode == Mode::Rename && !tempPath.isEmpty())
        ::unlink(QFile::encodeName(tempPath).constData());
    closeFd();
    tempPath.clear();
    byName = false;
}

QString OutputFile::errorString() const
{
    if (error.isEmpty() && file && file->failure() != 0)
        return systemText(file->failure());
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
