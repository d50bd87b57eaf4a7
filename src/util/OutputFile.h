#pragma once

#include <QCoreApplication>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

#include <sys/stat.h>

class QIODevice;
class QImage;

// A file the user asked for, written whole or not at all. The bytes go to
// a temporary file beside it; the file takes its name only when it is whole
// and the run succeeded (commit). Until then the old file, or none, stays
// where it was; a failure removes only the temporary file and says the
// system's cause ("No space left on device").
//
// Two ways to write: through device() (open() first), or, for a writer
// that opens its file by name (a printer, a PDF writer), into writePath():
// such a writer writes a PDF, and commit() takes the file only when it is
// a whole one.
//
// A symbolic link named as the file stays a link: the file it points to is
// written. A device or pipe named as the file is written as it stands and
// never removed.
//
// Every byte goes to the disk through one writer (the device's, and the
// copy made in place), which remembers the first write the disk refused or
// took only in part, with the system's cause: commit() then fails, whatever
// wrote it (a text stream, an XML or image writer, write()).
//
// The file put in place is synced before it takes its name, and the folder
// after, so that a crash leaves the old file or the new one. Where the
// rename cannot keep the file as it was (its owner or group cannot be given
// to the new one, it has more than one link, or its folder may not be
// written, or the rename is refused), the whole file is first written to a
// temporary copy, which shows it fits, and then written over the old one in
// place with its room taken first; a copy that fails part way keeps the
// whole copy beside it under a name of its own, which no later save removes
// and which replaces no file, and says where.
//
// An append writes in place, after the file's last byte, each part whole
// (what is written until commit()) under a lock every append of this
// program takes, so that runs appending to one file never mix their parts.
// A part that fails is cut back only while the file still ends with its
// bytes; another run's lines after them stay, and an empty part changes
// nothing. An append to a file that is not there makes it whole, by a
// rename that replaces a file made meanwhile by none: that one is appended
// to. A part longer than memory holds waits in a file beside the file it is
// for, on its disk, which goes when the part does; a write of it that fails
// says in which folder. Where neither that folder nor the system's temporary
// one takes such a file, the part waits in memory up to 64 MB; a longer one
// fails, saying why the file's folder took none.
class OutputFile
{
    Q_DECLARE_TR_FUNCTIONS(OutputFile)

public:
    explicit OutputFile(const QString &fileName);
    ~OutputFile();
    OutputFile(const OutputFile &) = delete;
    OutputFile &operator=(const OutputFile &) = delete;

    // The name the user asked for.
    QString fileName() const { return target; }

    // Makes the temporary file and opens it for writing; with `append` the
    // bytes go after the present file's. False, with errorString(),
    // when it cannot be made.
    bool open(bool append = false);
    // The open stream; null before open().
    QIODevice *device() const;
    // Writes all of `bytes` to the device; false on a short write.
    bool write(const QByteArray &bytes);

    // Makes the temporary file, closed and empty, and gives its path for a
    // writer that opens it by name; empty, with errorString(), when it
    // cannot be made.
    QString writePath();

    // Puts the written file in its place: every byte written, flushed and
    // closed without an error, and a file written by name a whole PDF.
    // False, with errorString(), leaving the old file (or none).
    bool commit();
    // Removes what was written so far; the old file stays.
    void discard();

    bool isCommitted() const { return committed; }
    // The system's cause of the last failure, also of a write through
    // device() that failed before commit().
    QString errorString() const;
    // The last failure was the system's refusal to write there (no write
    // permission, a read-only file system), not a disk that filled.
    bool permissionRefused() const { return refused; }
    // A failure message as rich text: `head`, then `permissionHint` only
    // when the permission was refused, then the cause on a line of its own.
    QString failureText(const QString &head, const QString &permissionHint = QString()) const;
    // `text` (rich text), then `cause` escaped on a line of its own when
    // there is one: a failure message and the system's word for it.
    static QString withCause(const QString &text, const QString &cause);

    // Writes all `size` bytes to `device`: a write the disk takes in part
    // is tried on for the rest, and the next one says why. False when a
    // write took nothing (the device's errorString() says why).
    static bool writeAll(QIODevice &device, const char *data, qint64 size);

    // One whole write of `bytes` to `fileName`; false with the cause.
    static bool save(const QString &fileName, const QByteArray &bytes, QString *cause = nullptr);
    // `image` saved whole in `format`, or, when none is given, in the one
    // the file's suffix names. False with the cause; a format that cannot
    // be written gives an empty cause.
    static bool saveImage(const QString &fileName, const QImage &image, QByteArray format, QString *cause = nullptr);

    // For tests, the disk filling part way: the `n`th write to disk from
    // now on (counting every OutputFile's) takes half its bytes and every
    // write after it fails with "No space left on device". 0 ends it.
    static void failWriteForTests(int n);
    // For tests, a disk that refuses one write: the `n`th write to disk
    // from now on takes nothing ("No space left on device") and every
    // write after it is taken. 0 ends it.
    static void failOneWriteForTests(int n);
    // The writes to disk made since the last failWriteForTests().
    static int writesForTests();
    // For tests, a file bind-mounted over the target: the rename that puts
    // a file in place fails with `code`. 0 ends it.
    static void failRenameForTests(int code);
    // For tests, a file system that has no locks, or a lock refused: the
    // lock a temporary or an append takes fails with `code`. 0 ends it.
    static void failLockForTests(int code);
    // For tests, a file system that refuses the renames that replace
    // nothing (a kept whole copy's, a new file's appended to): the rename
    // that refuses an existing name fails with `noReplace` (EINVAL on some
    // shares), a second link with `link` (EPERM on FAT), and a kept copy's
    // plain rename with `rename`. 0 lets each be.
    static void failNoReplaceForTests(int noReplace, int link, int rename = 0);
    // For tests, the steps that make a file last, each as the system was
    // asked it, appended to `steps` until it is null: "reserve <file>
    // <bytes>", "sync <file>", "rename <from> <to>", "sync folder <folder>",
    // an append's "lock <file>" and "append <file> <bytes>", "hold <file>"
    // as the system names the file a part longer than memory holds waits
    // in, "no hold <folder>" for each folder that took no such file, and
    // the stale-temporary proof's "stale <file>" (see onStepForTests()).
    static void recordStepsForTests(QStringList *steps);
    // For tests, called with each step as it is taken: those
    // recordStepsForTests() lists, and for an append "lock <file>" once it
    // holds the file's lock, before its part is written, and "append <file>
    // <bytes>" once the part is written, before a failed one is checked;
    // "stale <file>" once a dead save's temporary file is locked, before
    // the name is checked to be still that file's. Empty ends it.
    static void onStepForTests(std::function<void(const QString &)> step);
    // For tests, a file system that makes no unnamed files: the one an
    // append's long part would wait in fails with `code`. 0 ends it.
    static void failUnnamedForTests(int code);
    // For tests, the user whose files the stale-temporary proof may take,
    // in place of this process's; uid_t(-1) ends it.
    static void staleOwnerForTests(uid_t user);
    // For tests, called with each temporary file's path as it is made,
    // before its lock is taken. Empty ends it.
    static void onTemporaryForTests(std::function<void(const QString &)> made);

private:
    class Device;
    enum class Mode { Rename, InPlace, Append, Direct };

    bool makeTemporary(bool append);
    bool openTemporary(const QString &folder, const QByteArray &name);
    bool keepsOwner(const struct stat &old);
    bool copyInPlace();
    enum class KeepStep { Kept, Taken, Failed };
    QString keepCopy(bool *named);
    KeepStep keepAs(const QByteArray &temp, const QByteArray &kept);
    bool putNew(bool *done);
    bool putInPlace();
    bool fail(const QString &why, bool permission = false);
    bool failWith(int code);
    void closeFd();

    QString target;
    // Where the file ends up: the target, or the file its link points to.
    QString finalPath;
    QString tempPath;
    Mode mode = Mode::Rename;
    // Open on the file written (the temporary, or the file itself in place
    // or appended to); a temporary's holds a lock that tells a later save
    // the file is not stale.
    int fd = -1;
    // An append to a file that was not there: it is made by a rename that
    // replaces nothing.
    bool appendsToNew = false;
    bool byName = false;
    bool committed = false;
    std::unique_ptr<Device> file;
    QString error;
    bool refused = false;
};
