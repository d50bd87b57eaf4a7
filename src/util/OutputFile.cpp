#include "util/OutputFile.h"

#include "util/WrittenFile.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIODevice>
#include <QImage>
#include <QImageWriter>
#include <QRandomGenerator>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <limits>
#include <signal.h>
#include <sys/file.h>
#include <unistd.h>
#include <utility>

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
    // Only the one write fails; the disk takes the rest.
    bool once = false;
};
WriteFault writeFault;
int renameFault = 0;
int lockFault = 0;
// What a file system refuses that keeps a whole copy, for tests.
struct KeepFault
{
    int noReplace = 0;
    int link = 0;
    int rename = 0;
};
KeepFault keepFault;
QStringList *recordedSteps = nullptr;
std::function<void(const QString &)> stepTaken;
std::function<void(const QString &)> temporaryMade;
// The user whose files the stale-temporary proof takes, for tests; -1:
// this process's.
uid_t staleOwner = uid_t(-1);

// What an open file is, as the system names it.
QString fdPath(int fd)
{
    return QFileInfo(QStringLiteral("/proc/self/fd/%1").arg(fd)).symLinkTarget();
}

// A test records or waits on the steps.
bool stepsWatched()
{
    return recordedSteps || stepTaken;
}

void recordStep(const QString &step)
{
    if (recordedSteps)
        recordedSteps->append(step);
    if (stepTaken)
        stepTaken(step);
}

// The one write to disk of every OutputFile, at `at` or, when it is -1,
// where the file stands: -1 with errno when the disk took nothing.
ssize_t diskWrite(int fd, const char *data, size_t size, off_t at = -1)
{
    ++writeFault.count;
    if (writeFault.once) {
        if (writeFault.count == writeFault.at) {
            errno = ENOSPC;
            return -1;
        }
    } else if (writeFault.at > 0) {
        if (writeFault.count > writeFault.at || (writeFault.count == writeFault.at && size < 2)) {
            errno = ENOSPC;
            return -1;
        }
        if (writeFault.count == writeFault.at)
            size /= 2;
    }
    for (;;) {
        const ssize_t n = at < 0 ? ::write(fd, data, size) : ::pwrite(fd, data, size, at);
        if (n >= 0 || errno != EINTR)
            return n;
    }
}

// All `size` bytes written (at `at`, or where the file stands when it is
// -1), or false with the system's code: a write the disk takes in part is
// tried on for the rest, and the next one says why.
bool diskWriteAll(int fd, const char *data, qint64 size, int *code, off_t at = -1)
{
    for (qint64 done = 0; done < size;) {
        const ssize_t n = diskWrite(fd, data + done, size_t(size - done), at < 0 ? -1 : off_t(at + done));
        if (n <= 0) {
            *code = n < 0 ? errno : ENOSPC;
            return false;
        }
        done += n;
    }
    return true;
}

// The bytes of `from`, from its start, written into `to` where it stands:
// `size` of them (a file that ends sooner fails with EIO), or with -1 all
// it holds. 0, or the system's code.
int copyBytes(int from, int to, off_t size)
{
    int code = 0;
    QByteArray block(1 << 20, Qt::Uninitialized);
    for (off_t done = 0; code == 0 && (size < 0 || done < size);) {
        const ssize_t n = ::pread(from, block.data(), size_t(block.size()), done);
        if (n < 0)
            code = errno;
        else if (n == 0 && size >= 0)
            code = EIO;
        else if (n == 0)
            break;
        else if (diskWriteAll(to, block.constData(), n, &code))
            done += n;
    }
    return code;
}

bool syncFd(int fd, int *code)
{
    for (;;) {
        const int failure = ::fsync(fd) == 0 ? 0 : errno;
        if (stepsWatched())
            recordStep(QStringLiteral("sync ") + fdPath(fd));
        if (failure == EINTR)
            continue;
        // A pipe or a device that keeps nothing cannot be synced.
        if (failure == 0 || failure == EINVAL || failure == EROFS)
            return true;
        *code = failure;
        return false;
    }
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

// The temporary files of a save are ".<name>.ostrella-part-<pid>-<random>",
// the pid and the random part in base 36, each of a fixed width: the mark
// tells them from a user's own hidden files (".report.txt.old-v2"), and the
// fixed width makes the name's length that of the name it is for. A name
// too long for that is cut at a character's end and told apart by a hash of
// the whole name, so that the temporary's name fits wherever the name does.
constexpr char temporaryMark[] = ".ostrella-part-";
constexpr int markBytes = int(sizeof temporaryMark) - 1;
constexpr int pidDigits = 6; // 36^6 > 2^31
constexpr int randomDigits = 6;
constexpr int tagBytes = markBytes + pidDigits + 1 + randomDigits;

QByteArray base36(quint64 n, int width)
{
    return QByteArray::number(n, 36).rightJustified(width, '0');
}

QByteArray temporaryStem(const QByteArray &name, long nameMax)
{
    const qsizetype room = qsizetype(nameMax) - 1 - tagBytes;
    if (name.size() <= room)
        return name;
    const QByteArray hash = QCryptographicHash::hash(name, QCryptographicHash::Sha1).toHex().left(8).prepend('~');
    qsizetype cut = qMax<qsizetype>(0, room - hash.size());
    while (cut > 0 && (uchar(name.at(cut)) & 0xC0) == 0x80)
        --cut;
    return name.left(cut) + hash;
}

bool isBase36(const char *digits, int count)
{
    for (int i = 0; i < count; ++i)
        if (!((digits[i] >= '0' && digits[i] <= '9') || (digits[i] >= 'a' && digits[i] <= 'z')))
            return false;
    return true;
}

// The pid a temporary file of this program names, or 0 when `entry` is no
// such name, whatever file it is for.
pid_t temporaryOwner(const char *entry)
{
    const size_t length = std::strlen(entry);
    if (entry[0] != '.' || length < size_t(2 + tagBytes))
        return 0;
    const char *tag = entry + length - tagBytes;
    const char *pid = tag + markBytes;
    if (std::memcmp(tag, temporaryMark, size_t(markBytes)) != 0 || !isBase36(pid, pidDigits) || pid[pidDigits] != '-'
        || !isBase36(pid + pidDigits + 1, randomDigits))
        return 0;
    bool ok = false;
    const qlonglong owner = QByteArray(pid, pidDigits).toLongLong(&ok, 36);
    return ok && owner > 0 && owner <= std::numeric_limits<pid_t>::max() ? pid_t(owner) : 0;
}

// A save killed part way leaves its temporary file; the next save into that
// folder removes those it can prove a dead save of this program made, whatever
// file they were for (a run's log named by the time is never saved again):
// the mark in its name, a plain file of this user with no other link, the pid
// in its name of no process here (kill() says none: a pid reused by another
// process only keeps a stale file longer), and no one holding the lock every
// save takes on its temporary file for as long as it lives (which also covers
// a save on another machine sharing the folder, where locks reach it). The
// lock is tried without waiting, and the file removed only while this save
// holds it and the name is still that file. Everything else stays.
void removeStaleTemporaries(const QString &folder)
{
    const QByteArray dirName = QFile::encodeName(folder);
    DIR *dir = ::opendir(dirName.constData());
    if (!dir)
        return;
    while (const dirent *e = ::readdir(dir)) {
        const pid_t owner = temporaryOwner(e->d_name);
        if (owner == 0 || owner == ::getpid() || ::kill(owner, 0) == 0 || errno != ESRCH)
            continue;
        const QByteArray path = dirName + '/' + e->d_name;
        const int fd = ::open(path.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            continue;
        struct stat st
        {
        };
        struct stat named
        {
        };
        const uid_t user = staleOwner != uid_t(-1) ? staleOwner : ::geteuid();
        if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == user && st.st_nlink == 1
            && ::flock(fd, LOCK_EX | LOCK_NB) == 0) {
            if (stepsWatched())
                recordStep(QStringLiteral("stale ") + QFile::decodeName(path));
            if (::lstat(path.constData(), &named) == 0 && named.st_ino == st.st_ino && named.st_dev == st.st_dev)
                ::unlink(path.constData());
        }
        ::close(fd);
    }
    ::closedir(dir);
}

// A file system without locks (a share without them) refuses a lock with
// one of these; a save there goes on unlocked.
bool locksUnknown(int code)
{
    return code == ENOLCK || code == EOPNOTSUPP || code == ENOTSUP || code == EINVAL;
}

// A temporary file of this program for the file `name`, made in the
// folder `dirName` by this call and holding the lock every save takes on its
// temporary file for as long as it lives (see removeStaleTemporaries()): its
// descriptor, its path in `made`; or -1 with the system's code. One whose
// lock someone else holds could be taken for a dead save's, so it is given
// up for another name. On a file system that has no locks (a share without
// them) it is used unlocked: no save there can take a temporary's lock
// either, so none is ever removed as stale.
int createTemporary(const QByteArray &dirName, const QByteArray &name, QByteArray *made, int *code)
{
    long nameMax = ::pathconf(dirName.constData(), _PC_NAME_MAX);
    if (nameMax <= 0)
        nameMax = 255;
    const QByteArray head
        = dirName + "/." + temporaryStem(name, nameMax) + temporaryMark + base36(quint64(::getpid()), pidDigits) + '-';
    *code = EEXIST;
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QByteArray candidate = head + base36(QRandomGenerator::global()->bounded(2176782336u), randomDigits);
        const int fd = ::open(candidate.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0) {
            if (errno == EEXIST)
                continue;
            *code = errno;
            return -1;
        }
        if (temporaryMade)
            temporaryMade(QFile::decodeName(candidate));
        errno = lockFault;
        if (lockFault == 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0) {
            *made = candidate;
            return fd;
        }
        *code = errno;
        if (locksUnknown(*code)) {
            *made = candidate;
            return fd;
        }
        ::unlink(candidate.constData());
        ::close(fd);
        if (*code != EWOULDBLOCK && *code != EINTR)
            return -1;
    }
    return -1;
}

// What the system says of an unnamed file in a folder, for tests: a file
// system that makes none.
int unnamedFault = 0;

// A file to hold an append's part in `folder`, gone once it is closed: an
// unnamed one where the file system makes them, and elsewhere a temporary
// file of this program (with the stale ones a dead save left there removed
// first), its name removed as soon as it is open, while the name is still
// that file's. A crash in between leaves a temporary the next save there
// removes. -1 with the system's code where the folder takes no file.
int openHolder(const QString &folder, const QByteArray &name, int *code)
{
    const QByteArray dirName = QFile::encodeName(folder);
    errno = unnamedFault;
    const int unnamed = unnamedFault != 0 ? -1 : ::open(dirName.constData(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (unnamed >= 0)
        return unnamed;
    // Older kernels say EISDIR, file systems without them EOPNOTSUPP.
    if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) {
        *code = errno;
        return -1;
    }
    removeStaleTemporaries(folder);
    QByteArray made;
    const int fd = createTemporary(dirName, name, &made, code);
    if (fd < 0)
        return -1;
    ::fchmod(fd, 0600);
    struct stat own
    {
    };
    struct stat named
    {
    };
    if (::fstat(fd, &own) == 0 && ::lstat(made.constData(), &named) == 0 && named.st_ino == own.st_ino
        && named.st_dev == own.st_dev)
        ::unlink(made.constData());
    return fd;
}

// The bytes of an append, held until the part is whole: in memory, and past
// a few megabytes (a long run's trace) in a file beside the file appended
// to, on its disk, gone once it is closed (see openHolder()). Where that
// folder takes no file (one the user may not write), the system's temporary
// folder holds them, and where neither does, memory, up to a bound: a part
// longer than that fails, saying why the file's folder took none, and the
// file stays as it was. The folders are asked once for each part. A write
// there that fails says which folder. Or, for an append whose file was made
// meanwhile, the temporary file written for it.
class HeldPart
{
public:
    explicit HeldPart(const QString &file)
        : besideFile(file)
    { }
    HeldPart(int file, qint64 size)
        : spill(file)
        , owned(false)
        , total(size)
    { }
    HeldPart(const HeldPart &) = delete;
    HeldPart &operator=(const HeldPart &) = delete;
    ~HeldPart()
    {
        if (owned && spill >= 0)
            ::close(spill);
    }

    qint64 size() const { return total; }

    // False with the code where the bytes could not be held; `where` then
    // names the folder that refused them.
    bool add(const char *data, qint64 size, int *code, QString *where)
    {
        if (spill < 0 && !foldersAsked && memory.size() + size > inMemory) {
            foldersAsked = true;
            const QFileInfo info(besideFile);
            for (const QString &folder : { info.absolutePath(), QDir::tempPath() }) {
                spill = openHolder(folder, QFile::encodeName(info.fileName()), code);
                if (spill >= 0) {
                    holder = folder;
                    break;
                }
                if (stepsWatched())
                    recordStep(QStringLiteral("no hold ") + folder);
                if (refusal == 0) {
                    refusal = *code;
                    holder = folder;
                }
            }
            *code = 0;
            if (spill >= 0 && stepsWatched())
                recordStep(QStringLiteral("hold ") + fdPath(spill));
            if (spill >= 0 && !diskWriteAll(spill, memory.constData(), memory.size(), code, 0)) {
                *where = holder;
                return false;
            }
            if (spill >= 0)
                memory = QByteArray();
        }
        if (spill < 0 && memory.size() + size > atMostInMemory) {
            *code = refusal != 0 ? refusal : ENOMEM;
            *where = holder;
            return false;
        }
        if (spill < 0)
            memory.append(data, size);
        else if (!diskWriteAll(spill, data, size, code, off_t(total))) {
            *where = holder;
            return false;
        }
        total += size;
        return true;
    }

    // The `n` bytes of the part from `at` into `into`.
    bool read(qint64 at, char *into, qint64 n, int *code) const
    {
        if (spill < 0) {
            std::memcpy(into, memory.constData() + at, size_t(n));
            return true;
        }
        for (qint64 done = 0; done < n;) {
            const ssize_t got = ::pread(spill, into + done, size_t(n - done), off_t(at + done));
            if (got <= 0) {
                *code = got < 0 ? errno : EIO;
                return false;
            }
            done += got;
        }
        return true;
    }

private:
    static constexpr qint64 inMemory = 8 << 20;
    static constexpr qint64 atMostInMemory = 64 << 20;
    // The file appended to, and the folder its part is held in (or, where
    // none took it, the first that refused, with its code).
    QString besideFile;
    QString holder;
    int refusal = 0;
    bool foldersAsked = false;
    QByteArray memory;
    int spill = -1;
    bool owned = true;
    qint64 total = 0;
};

constexpr qint64 blockBytes = 64 * 1024;

// Every append of this program holds its file's lock across the part's
// write and its check, so that runs appending to one file (the trace of two
// windows, a batch run beside a window) put whole parts one after another
// and each cuts back only its own. One another run holds is waited for a
// few seconds; a file system without locks is appended to unlocked.
int lockForAppend(int fd)
{
    if (lockFault != 0)
        return locksUnknown(lockFault) ? 0 : lockFault;
    for (int waited = 0;;) {
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0)
            return 0;
        const int code = errno;
        if (code == EINTR)
            continue;
        if (locksUnknown(code))
            return 0;
        if (code != EWOULDBLOCK || waited >= 10000)
            return code;
        ::usleep(10 * 1000);
        waited += 10;
    }
}

// A part that failed is cut back only while the file still ends with
// exactly the `written` bytes of it the disk took: lines another run
// appended after them, and a file emptied or cut meanwhile, stay as they
// are, and the file is never cut further (nor, cut already, made longer).
// A file this user may not read cannot show that and stays as it is.
void cutBack(int fd, const HeldPart &part, qint64 written)
{
    struct stat st
    {
    };
    if (written <= 0 || ::fstat(fd, &st) != 0 || st.st_size < written)
        return;
    const off_t from = off_t(st.st_size - written);
    QByteArray ours(int(qMin(written, blockBytes)), Qt::Uninitialized);
    QByteArray there(ours.size(), Qt::Uninitialized);
    int code = 0;
    for (qint64 at = 0; at < written;) {
        const qint64 n = qMin(written - at, blockBytes);
        if (!part.read(at, ours.data(), n, &code) || ::pread(fd, there.data(), size_t(n), from + off_t(at)) != n
            || std::memcmp(ours.constData(), there.constData(), size_t(n)) != 0)
            return;
        at += n;
    }
    ::ftruncate(fd, from);
}

// The part put after the file's last byte whole, under the lock: written in
// blocks of O_APPEND writes, and synced; 0, or the system's code, the part
// then cut back as far as the file still ends with it. An empty part
// changes nothing.
int appendPart(int fd, const HeldPart &part, const QString &file)
{
    if (part.size() == 0)
        return 0;
    int code = lockForAppend(fd);
    if (code != 0)
        return code;
    if (stepsWatched())
        recordStep(QStringLiteral("lock ") + file);
    QByteArray block(int(qMin(part.size(), blockBytes)), Qt::Uninitialized);
    qint64 written = 0;
    while (code == 0 && written < part.size()) {
        const qint64 n = qMin(part.size() - written, blockBytes);
        if (!part.read(written, block.data(), n, &code))
            break;
        for (qint64 done = 0; done < n;) {
            const ssize_t took = diskWrite(fd, block.constData() + done, size_t(n - done));
            if (took <= 0) {
                code = took < 0 ? errno : ENOSPC;
                break;
            }
            done += took;
            written += took;
        }
    }
    if (code == 0)
        syncFd(fd, &code);
    if (stepsWatched())
        recordStep(QStringLiteral("append %1 %2").arg(file).arg(written));
    if (code != 0)
        cutBack(fd, part, written);
    ::flock(fd, LOCK_UN);
    return code;
}

// `from` takes the name `to` only while no file has it: 0; EEXIST where
// one has; or the code where the file system can make no such rename (it
// refuses the flag, as some shares do, and links, as FAT does).
int renameReplacingNothing(const QByteArray &from, const QByteArray &to)
{
    errno = keepFault.noReplace;
    if (keepFault.noReplace == 0
        && ::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0)
        return 0;
    if (errno == EEXIST)
        return EEXIST;
    errno = keepFault.link;
    if (keepFault.link == 0 && ::link(from.constData(), to.constData()) == 0) {
        ::unlink(from.constData());
        return 0;
    }
    return errno;
}

void syncFolder(const QString &path)
{
    const int fd
        = ::open(QFile::encodeName(QFileInfo(path).absolutePath()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    // The rename is done: a folder that cannot be synced (a share) keeps
    // it as the system does.
    const int synced = ::fsync(fd);
    if (stepsWatched() && synced == 0)
        recordStep(QStringLiteral("sync folder ") + fdPath(fd));
    ::close(fd);
}

} // namespace

// The stream of an OutputFile: what is written is gathered in blocks, each
// one write to disk, and the first failure of the disk is kept with its
// cause; every write after it fails. The temporary file is written as a
// file is, at any position a writer seeks to (an image writer goes back to
// fill in its offsets); a pipe, a device or an append only in order, and a
// writer that seeks elsewhere there fails the file rather than leave its
// bytes out of place. An append's are held until its part is whole.
class OutputFile::Device : public QIODevice
{
public:
    // `appendedTo` names the file an append's part is held for; empty for
    // any other file.
    Device(int fd, bool seekable, const QString &appendedTo)
        : fd(fd)
        , seekable(seekable)
    {
        if (!appendedTo.isEmpty())
            held = std::make_unique<HeldPart>(appendedTo);
        pending.reserve(blockSize);
        open(QIODevice::WriteOnly | QIODevice::Unbuffered);
    }

    bool isSequential() const override { return !seekable; }
    qint64 pos() const override { return at; }
    qint64 size() const override { return qMax(length, at); }
    bool seek(qint64 to) override
    {
        if (code != 0)
            return false;
        if (!seekable || to < 0) {
            if (to == at)
                return true;
            code = ESPIPE;
            failed();
            return false;
        }
        at = to;
        return QIODevice::seek(to);
    }

    // The append's part; null for any other file.
    const HeldPart *heldPart() const { return held.get(); }

    // Writes what is gathered; false once the disk failed.
    bool flushPending()
    {
        if (code == 0 && !pending.isEmpty()
            && !diskWriteAll(fd, pending.constData(), pending.size(), &code, offset(pendingAt)))
            failed();
        // Emptied, its room kept for the next block.
        pending.resize(0);
        return code == 0;
    }
    int failure() const { return code; }
    // The first failure, and where it happened when that was not in the
    // file itself.
    QString failureText() const { return cause.isEmpty() && code != 0 ? systemText(code) : cause; }

protected:
    qint64 readData(char *, qint64) override { return -1; }
    qint64 writeData(const char *data, qint64 size) override
    {
        if (code != 0)
            return -1;
        if (held) {
            QString where;
            if (!held->add(data, size, &code, &where)) {
                failed(where);
                return -1;
            }
            at += size;
            length = at;
            return size;
        }
        if (at != pendingAt + pending.size() || pending.size() + size > blockSize) {
            if (!flushPending())
                return -1;
            pendingAt = at;
        }
        if (size >= blockSize) {
            if (!diskWriteAll(fd, data, size, &code, offset(at))) {
                failed();
                return -1;
            }
            pendingAt = at + size;
        } else {
            pending.append(data, size);
        }
        at += size;
        length = qMax(length, at);
        return size;
    }

private:
    void failed(const QString &where = QString())
    {
        cause = where.isEmpty()
            ? systemText(code)
            : OutputFile::tr("%1 (in %2, where the lines to append are held until they are written)")
                  .arg(systemText(code), QDir::toNativeSeparators(where));
        setErrorString(cause);
    }
    // Where a write at `position` goes: there in the temporary file, where
    // the stream stands in a pipe or an append.
    off_t offset(qint64 position) const { return seekable ? off_t(position) : -1; }

    static constexpr qint64 blockSize = blockBytes;
    int fd;
    bool seekable;
    std::unique_ptr<HeldPart> held;
    QByteArray pending;
    // Where the gathered bytes go, where the writer stands, and the end of
    // what was written.
    qint64 pendingAt = 0;
    qint64 at = 0;
    qint64 length = 0;
    int code = 0;
    QString cause;
};

void OutputFile::failWriteForTests(int n)
{
    writeFault = WriteFault { n, 0, false };
}

void OutputFile::failOneWriteForTests(int n)
{
    writeFault = WriteFault { n, 0, n > 0 };
}

void OutputFile::failRenameForTests(int code)
{
    renameFault = code;
}

void OutputFile::failNoReplaceForTests(int noReplace, int link, int rename)
{
    keepFault = KeepFault { noReplace, link, rename };
}

void OutputFile::failLockForTests(int code)
{
    lockFault = code;
}

void OutputFile::recordStepsForTests(QStringList *steps)
{
    recordedSteps = steps;
}

void OutputFile::failUnnamedForTests(int code)
{
    unnamedFault = code;
}

void OutputFile::staleOwnerForTests(uid_t user)
{
    staleOwner = user;
}

void OutputFile::onStepForTests(std::function<void(const QString &)> step)
{
    stepTaken = std::move(step);
}

void OutputFile::onTemporaryForTests(std::function<void(const QString &)> made)
{
    temporaryMade = std::move(made);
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

bool OutputFile::openTemporary(const QString &folder, const QByteArray &name)
{
    removeStaleTemporaries(folder);
    QByteArray made;
    int code = 0;
    fd = createTemporary(QFile::encodeName(folder), name, &made, &code);
    if (fd < 0)
        return failWith(code);
    // Held as long as the file lives: a later save leaves it.
    tempPath = QFile::decodeName(made);
    return true;
}

// The new file takes the old one's owner and group: it is made ours, and
// only a process that may give files away (or a member of the group) can
// set them back.
bool OutputFile::keepsOwner(const struct stat &old)
{
    struct stat made
    {
    };
    if (::fstat(fd, &made) != 0)
        return false;
    if (made.st_uid == old.st_uid && made.st_gid == old.st_gid)
        return true;
    return ::fchown(fd, old.st_uid, old.st_gid) == 0;
}

bool OutputFile::makeTemporary(bool append)
{
    if (!tempPath.isEmpty())
        return true;
    if (target.isEmpty())
        return failWith(ENOENT);
    finalPath = resolvedPath(target);
    if (finalPath.isEmpty())
        return failWith(ELOOP);
    const QByteArray finalName = QFile::encodeName(finalPath);
    struct stat old
    {
    };
    const bool exists = ::stat(finalName.constData(), &old) == 0;
    if (!exists && errno != ENOENT)
        return failWith(errno);
    if (exists && S_ISDIR(old.st_mode))
        return failWith(EISDIR);
    if (exists && !S_ISREG(old.st_mode)) {
        mode = Mode::Direct;
        tempPath = finalPath;
        return true;
    }
    if (exists && ::access(finalName.constData(), W_OK) != 0)
        return failWith(errno);
    if (exists && append) {
        // In place: an append needs room for its own lines only. Read too,
        // to see that the file still ends with a failed part's bytes.
        mode = Mode::Append;
        fd = ::open(finalName.constData(), O_RDWR | O_APPEND | O_CLOEXEC);
        if (fd < 0 && errno == EACCES)
            fd = ::open(finalName.constData(), O_WRONLY | O_APPEND | O_CLOEXEC);
        if (fd < 0)
            return failWith(errno);
        tempPath = finalPath;
        return true;
    }
    // Hidden, beside the file, on the same file system: the rename that
    // puts it in place is one step. A file whose folder may not be written
    // is written over in place from a copy made in the system's temporary
    // folder.
    const QFileInfo info(finalPath);
    const QString folder = info.absolutePath();
    const bool folderWritable = ::access(QFile::encodeName(folder).constData(), W_OK) == 0;
    bool inPlace = exists && (old.st_nlink > 1 || !folderWritable);
    if (!openTemporary(exists && !folderWritable ? QDir::tempPath() : folder, QFile::encodeName(info.fileName())))
        return false;
    if (exists) {
        if (!inPlace && !keepsOwner(old))
            inPlace = true;
        // A file written again keeps the permissions it had; a copy to be
        // written over it in place is the user's alone, wherever it is.
        ::fchmod(fd, inPlace ? 0600 : old.st_mode & 07777);
    }
    mode = inPlace ? Mode::InPlace : Mode::Rename;
    appendsToNew = append && !exists;
    return true;
}

bool OutputFile::open(bool append)
{
    if (!makeTemporary(append))
        return false;
    if (mode == Mode::Direct && fd < 0) {
        fd = ::open(QFile::encodeName(finalPath).constData(), O_WRONLY | O_CLOEXEC | (append ? O_APPEND : 0));
        if (fd < 0)
            return failWith(errno);
    }
    file = std::make_unique<Device>(
        fd, mode == Mode::Rename || mode == Mode::InPlace, mode == Mode::Append ? finalPath : QString());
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
    if (!makeTemporary(false))
        return QString();
    byName = true;
    return tempPath;
}

// The whole new file, written and synced in the temporary copy, written
// over the old one. Its room is taken first, over its whole length whatever
// the old one's (an old file with holes takes more room as it is filled): a
// disk that cannot hold it leaves the old file as it was. What the disk
// refuses after that (a failing disk, a file system that copies on write)
// leaves the file cut; the whole copy is then kept beside it, and the cause
// says so and where.
bool OutputFile::copyInPlace()
{
    const int out = ::open(QFile::encodeName(finalPath).constData(), O_WRONLY | O_CLOEXEC);
    if (out < 0)
        return failWith(errno);
    struct stat made
    {
    };
    struct stat old
    {
    };
    if (::fstat(fd, &made) != 0 || ::fstat(out, &old) != 0) {
        const int code = errno;
        ::close(out);
        return failWith(code);
    }
    if (made.st_size > 0) {
        if (stepsWatched())
            recordStep(QStringLiteral("reserve %1 %2").arg(fdPath(out)).arg(qlonglong(made.st_size)));
        const int code = ::posix_fallocate(out, 0, made.st_size);
        // A file system that cannot reserve room is written as it is.
        if (code != 0 && code != EOPNOTSUPP && code != EINVAL) {
            ::ftruncate(out, old.st_size);
            ::close(out);
            return failWith(code);
        }
    }
    int code = copyBytes(fd, out, made.st_size);
    if (code == 0 && ::ftruncate(out, made.st_size) != 0)
        code = errno;
    if (code == 0)
        syncFd(out, &code);
    ::close(out);
    if (code == 0)
        return true;
    bool named = false;
    const QString kept = QDir::toNativeSeparators(keepCopy(&named));
    if (!named)
        return fail(tr("%1 (the file was written over in place and is incomplete; the whole file is kept in %2 until "
                       "the program ends)")
                        .arg(systemText(code), kept));
    return fail(tr("%1 (the file was written over in place and is incomplete; the whole file is kept in %2)")
                    .arg(systemText(code), kept));
}

// The whole copy of a file written over in place and cut, kept beside it
// as "<name>.whole-<pid>-<random>": a name without the temporary's mark, so
// that no later save takes it for a dead save's. It takes that name by a
// rename that replaces nothing: the system's rename that refuses an
// existing name; where the file system refuses that (some shares), a
// second link, the temporary's name then removed; where links are refused
// too (FAT, exFAT, many shares), a rename over an empty file this save has
// just made under the name for it; and where no rename can be made, its
// bytes written into that new file. A name someone's file already has is
// given up for another. Its path; `named` false where it could be given no
// name of its own and keeps the temporary's, which no save takes while this
// program runs. The writer no longer owns the copy either way.
QString OutputFile::keepCopy(bool *named)
{
    const QByteArray temp = QFile::encodeName(tempPath);
    const qsizetype slash = temp.lastIndexOf('/');
    const QByteArray stem = temp.left(slash + 1) + temp.mid(slash + 2, temp.size() - slash - 2 - tagBytes) + ".whole-";
    const QByteArray pid = temp.right(pidDigits + 1 + randomDigits).left(pidDigits + 1);
    QByteArray random = temp.right(randomDigits);
    for (int attempt = 0; attempt < 100; ++attempt) {
        if (attempt > 0)
            random = base36(QRandomGenerator::global()->bounded(2176782336u), randomDigits);
        const QByteArray kept = stem + pid + random;
        const KeepStep step = keepAs(temp, kept);
        if (step == KeepStep::Kept) {
            tempPath.clear();
            *named = true;
            return QFile::decodeName(kept);
        }
        if (step == KeepStep::Failed)
            break;
    }
    *named = false;
    return std::exchange(tempPath, QString());
}

// One try of keepCopy() under the name `kept`.
OutputFile::KeepStep OutputFile::keepAs(const QByteArray &temp, const QByteArray &kept)
{
    const int renamed = renameReplacingNothing(temp, kept);
    if (renamed == 0)
        return KeepStep::Kept;
    if (renamed == EEXIST)
        return KeepStep::Taken;
    // The name is this save's own while the empty file made for it is
    // still there.
    const int made = ::open(kept.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (made < 0)
        return errno == EEXIST ? KeepStep::Taken : KeepStep::Failed;
    struct stat own
    {
    };
    struct stat named
    {
    };
    const auto stillOwn = [&] {
        return ::fstat(made, &own) == 0 && ::lstat(kept.constData(), &named) == 0 && named.st_ino == own.st_ino
            && named.st_dev == own.st_dev;
    };
    if (!stillOwn() || own.st_size != 0) {
        ::close(made);
        return KeepStep::Taken;
    }
    errno = keepFault.rename;
    if (keepFault.rename == 0 && std::rename(temp.constData(), kept.constData()) == 0) {
        ::close(made);
        return KeepStep::Kept;
    }
    // No rename: the bytes go into the new file, which is kept only whole.
    int code = copyBytes(fd, made, -1);
    if (code == 0)
        syncFd(made, &code);
    const bool whole = code == 0 && stillOwn();
    if (whole)
        ::unlink(temp.constData());
    else if (stillOwn())
        ::unlink(kept.constData());
    ::close(made);
    return whole ? KeepStep::Kept : code == 0 ? KeepStep::Taken : KeepStep::Failed;
}

// An append to a file that was not there takes its name only while it is
// still free: a file another run made under it meanwhile is appended to,
// as an append to a file that was there. Where the file system can make no
// rename that replaces nothing, the file takes the name as any save does.
bool OutputFile::putNew(bool *done)
{
    *done = false;
    const QByteArray from = QFile::encodeName(tempPath);
    const QByteArray to = QFile::encodeName(finalPath);
    const int renamed = renameReplacingNothing(from, to);
    if (renamed == 0) {
        recordStep(QStringLiteral("rename %1 %2").arg(tempPath, finalPath));
        syncFolder(finalPath);
        tempPath.clear();
        *done = true;
        return true;
    }
    if (renamed != EEXIST)
        return true;
    int out = ::open(to.constData(), O_RDWR | O_APPEND | O_CLOEXEC);
    if (out < 0 && errno == EACCES)
        out = ::open(to.constData(), O_WRONLY | O_APPEND | O_CLOEXEC);
    struct stat made
    {
    };
    if (out < 0 || ::fstat(fd, &made) != 0)
        return failWith(errno);
    const int code = appendPart(out, HeldPart(fd, made.st_size), finalPath);
    ::close(out);
    if (code != 0)
        return failWith(code);
    ::unlink(from.constData());
    tempPath.clear();
    *done = true;
    return true;
}

bool OutputFile::putInPlace()
{
    bool done = false;
    if (mode == Mode::Rename && appendsToNew && (!putNew(&done) || done))
        return done;
    if (mode == Mode::Rename) {
        const QByteArray from = QFile::encodeName(tempPath);
        const QByteArray to = QFile::encodeName(finalPath);
        errno = renameFault;
        if (renameFault == 0 && std::rename(from.constData(), to.constData()) == 0) {
            recordStep(QStringLiteral("rename %1 %2").arg(tempPath, finalPath));
            syncFolder(finalPath);
            tempPath.clear();
            return true;
        }
        const int code = errno;
        // A folder that lets no one but a file's owner replace it (sticky),
        // or a file mounted over the name, still lets the file be written;
        // the copy is then removed as an in-place write's is.
        if ((code != EPERM && code != EACCES && code != EBUSY) || !QFileInfo::exists(finalPath))
            return failWith(code);
        mode = Mode::InPlace;
    }
    return copyInPlace();
}

bool OutputFile::commit()
{
    if (committed)
        return true;
    if (tempPath.isEmpty())
        return fail(error.isEmpty() ? systemText(ENOENT) : error);
    int code = 0;
    if (file) {
        if (!file->flushPending()) {
            code = file->failure();
            const QString why = file->failureText();
            discard();
            return fail(why, code == EACCES || code == EPERM || code == EROFS);
        }
        file->close();
    }
    if (mode == Mode::Append && file && file->heldPart())
        code = appendPart(fd, *file->heldPart(), finalPath);
    else if (mode != Mode::Direct && fd >= 0)
        syncFd(fd, &code);
    if (code != 0) {
        discard();
        return failWith(code);
    }
    if (byName && mode != Mode::Direct && !WrittenFile::isWholePdf(tempPath)) {
        const QString why = causeOfCut(tempPath);
        discard();
        return fail(why);
    }
    if ((mode == Mode::Rename || mode == Mode::InPlace) && !putInPlace()) {
        const QString why = error;
        const bool permission = refused;
        discard();
        return fail(why, permission);
    }
    if (mode == Mode::InPlace)
        ::unlink(QFile::encodeName(tempPath).constData());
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
    // An append's part never reached its file.
    file.reset();
    if ((mode == Mode::Rename || mode == Mode::InPlace) && !tempPath.isEmpty())
        ::unlink(QFile::encodeName(tempPath).constData());
    closeFd();
    tempPath.clear();
    byName = false;
}

QString OutputFile::errorString() const
{
    if (error.isEmpty() && file && file->failure() != 0)
        return file->failureText();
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
