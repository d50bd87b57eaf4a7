#pragma once

#include <QFile>
#include <QString>

#include <sys/stat.h>
#include <time.h>

// What a file's stat says of its content: the same file (device and inode),
// size and times of change. A reader keeps what it read of a file with its
// state, and reads it again only once the state differs.
struct FileState
{
    bool exists = false;
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    timespec modified {};
    timespec changed {};

    static FileState of(const QString &path)
    {
        struct stat st;
        return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? of(st) : FileState();
    }
    // The state of the file open on the handle: the file it reads, whatever
    // is put in its place meanwhile.
    static FileState ofOpen(int handle)
    {
        struct stat st;
        return handle >= 0 && ::fstat(handle, &st) == 0 ? of(st) : FileState();
    }
    static FileState of(const struct stat &st)
    {
        FileState f;
        f.exists = true;
        f.device = st.st_dev;
        f.inode = st.st_ino;
        f.size = st.st_size;
        f.modified = st.st_mtim;
        f.changed = st.st_ctim;
        return f;
    }
    bool operator==(const FileState &o) const
    {
        return exists == o.exists && device == o.device && inode == o.inode && size == o.size
            && modified.tv_sec == o.modified.tv_sec && modified.tv_nsec == o.modified.tv_nsec
            && changed.tv_sec == o.changed.tv_sec && changed.tv_nsec == o.changed.tv_nsec;
    }
    bool operator!=(const FileState &o) const { return !(*this == o); }

    // Whether any change from now on is bound to show in the state: the
    // file has lain still longer than its file system's clock could stamp a
    // later change as it stamped the last one. Stamps that carry parts of a
    // second come from a clock that ticks within milliseconds; stamps of
    // whole seconds may count in two-second steps.
    bool settled() const
    {
        timespec now {};
        ::clock_gettime(CLOCK_REALTIME, &now);
        if (modified.tv_nsec == 0 && changed.tv_nsec == 0)
            return changed.tv_sec + 2 < now.tv_sec;
        constexpr qint64 stillNs = 100'000'000;
        const qint64 since = qint64(now.tv_sec - changed.tv_sec) * 1'000'000'000 + (now.tv_nsec - changed.tv_nsec);
        return since > stillNs;
    }
};
