#include "FileSizeLimit.h"
#include "OstTest.h"

#include "util/OutputFile.h"
#include "util/WrittenFile.h"

#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>
#include <QPdfWriter>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <QTextStream>
#include <QXmlStreamWriter>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <grp.h>
#include <sched.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

// The writer of every file the user asks for, on a disk that fills (the
// file-size limit: a write past it fails with "File too large") and with
// room: the old file or none stays after a failure, with the system's
// cause, and nothing else is left in the folder.
class OutputFileTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> dir;

    QString path(const QString &name) const { return dir->filePath(name); }

    static QByteArray read(const QString &file)
    {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
    }

    static bool put(const QString &file, const QByteArray &bytes)
    {
        QFile f(file);
        return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
    }

    // Every entry of the folder, hidden ones too: a temporary file left
    // behind shows here.
    QStringList entries() const
    {
        return QDir(dir->path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    }

    // Two pages through a PDF writer that opens its file by name.
    static void printPdf(const QString &file)
    {
        QPdfWriter writer(file);
        QPainter painter(&writer);
        painter.drawText(100, 100, QStringLiteral("page one"));
        writer.newPage();
        painter.drawText(100, 100, QStringLiteral("page two"));
    }

    using Writer = std::function<bool(OutputFile &)>;

    static const std::vector<std::pair<const char *, Writer>> &writers()
    {
        static const QString line = QStringLiteral("1005|1|2|monitor|été 体重|") + QString(40, QLatin1Char('x'));
        static const std::vector<std::pair<const char *, Writer>> all = {
            { "text stream",
                [](OutputFile &out) {
                    QTextStream s(out.device());
                    s.setEncoding(QStringConverter::Utf8);
                    for (int i = 0; i < 3000; ++i)
                        s << line << '\n';
                    s.flush();
                    return true;
                } },
            { "data stream",
                [](OutputFile &out) {
                    QDataStream s(out.device());
                    for (int i = 0; i < 40000; ++i)
                        s << qint32(i) << QStringLiteral("row");
                    return true;
                } },
            { "XML",
                [](OutputFile &out) {
                    QXmlStreamWriter x(out.device());
                    x.writeStartDocument();
                    x.writeStartElement(QStringLiteral("log"));
                    for (int i = 0; i < 5000; ++i)
                        x.writeTextElement(QStringLiteral("line"), QStringLiteral("patient %1 written").arg(i));
                    x.writeEndDocument();
                    return true;
                } },
            { "write()",
                [](OutputFile &out) {
                    const QByteArray row = line.toUtf8() + '\n';
                    for (int i = 0; i < 3000; ++i)
                        if (!out.write(row))
                            return false;
                    return true;
                } },
            { "image",
                [](OutputFile &out) {
                    QImage picture(300, 300, QImage::Format_RGB32);
                    for (int y = 0; y < 300; ++y)
                        for (int x = 0; x < 300; ++x)
                            picture.setPixel(x, y, qRgb(x * 7 % 256, y * 13 % 256, (x ^ y) % 256));
                    return picture.save(out.device(), "bmp");
                } },
        };
        return all;
    }

    static ino_t inode(const QString &file)
    {
        struct stat st
        {
        };
        return ::stat(QFile::encodeName(file).constData(), &st) == 0 ? st.st_ino : 0;
    }

    // A pid no process has: a child's that ended.
    static pid_t deadPid()
    {
        const pid_t child = ::fork();
        if (child == 0)
            ::_exit(0);
        int status = 0;
        ::waitpid(child, &status, 0);
        return child;
    }

    // Saves `bytes` to `file` in a child running as `uid` with `gid` and
    // the one further group `member`; true when the save said it was done.
    static bool saveAsUser(uid_t uid, gid_t gid, gid_t member, const QString &file, const QByteArray &bytes)
    {
        const pid_t child = ::fork();
        if (child == 0) {
            const gid_t groups[] = { member };
            if (::setgroups(1, groups) != 0 || ::setgid(gid) != 0 || ::setuid(uid) != 0)
                ::_exit(2);
            ::_exit(OutputFile::save(file, bytes) ? 0 : 1);
        }
        int status = 0;
        ::waitpid(child, &status, 0);
        return WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }

    // The name of a temporary file the program makes for `name` in the
    // process `pid`.
    static QString temporaryName(const QString &name, pid_t pid, const QString &random)
    {
        return QStringLiteral(".%1.ostrella-part-%2-%3")
            .arg(name, QString::number(pid, 36).rightJustified(6, QLatin1Char('0')), random);
    }

    static QStringList temporariesIn(const QString &folder, const QString &name)
    {
        return QDir(folder).entryList({ QLatin1Char('.') + name + QLatin1String(".*") }, QDir::Files | QDir::Hidden);
    }

    static bool writeProc(const char *file, const QByteArray &text)
    {
        const int fd = ::open(file, O_WRONLY | O_CLOEXEC);
        const bool done = fd >= 0 && ::write(fd, text.constData(), size_t(text.size())) == text.size();
        if (fd >= 0)
            ::close(fd);
        return done;
    }

    // Runs `run` in a child process with mounts of its own (as root, or as
    // a user the system lets have a namespace of its own), so that it can
    // make disks that fill (smallDisk()) without touching this machine's;
    // what it answers. "(no mounts)" where the system lets a process have
    // none of its own.
    static QString withOwnMounts(const std::function<QString()> &run)
    {
        int channel[2];
        if (::pipe(channel) != 0)
            return QStringLiteral("(no pipe)");
        const uid_t uid = ::geteuid();
        const gid_t gid = ::getegid();
        const pid_t child = ::fork();
        if (child == 0) {
            ::close(channel[0]);
            bool own = ::unshare(CLONE_NEWNS) == 0;
            if (!own && ::unshare(CLONE_NEWUSER | CLONE_NEWNS) == 0)
                own = writeProc("/proc/self/setgroups", "deny")
                    && writeProc("/proc/self/uid_map", "0 " + QByteArray::number(uid) + " 1")
                    && writeProc("/proc/self/gid_map", "0 " + QByteArray::number(gid) + " 1");
            own = own && ::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
            const QByteArray answer = own ? run().toUtf8() : QByteArrayLiteral("(no mounts)");
            const bool sent = ::write(channel[1], answer.constData(), size_t(answer.size())) == answer.size();
            ::_exit(sent ? 0 : 1);
        }
        ::close(channel[1]);
        QByteArray answer;
        char block[4096];
        for (ssize_t n; (n = ::read(channel[0], block, sizeof block)) != 0;)
            if (n > 0)
                answer.append(block, n);
            else if (errno != EINTR)
                break;
        ::close(channel[0]);
        int status = 0;
        ::waitpid(child, &status, 0);
        return QString::fromUtf8(answer);
    }

    // In withOwnMounts(): `folder` becomes a disk of `kib` KiB.
    static bool smallDisk(const QString &folder, int kib)
    {
        return ::mount("tmpfs", QFile::encodeName(folder).constData(), "tmpfs", 0,
                   QByteArray("size=" + QByteArray::number(kib) + "k").constData())
            == 0;
    }

private slots:
    void init()
    {
        dir = std::make_unique<QTemporaryDir>();
        QVERIFY(dir->isValid());
    }

    // A folder a test closed is opened again, so that it can go.
    void cleanup()
    {
        OutputFile::failUnnamedForTests(0);
        OutputFile::failWriteForTests(0);
        OutputFile::failRenameForTests(0);
        OutputFile::failNoReplaceForTests(0, 0);
        OutputFile::recordStepsForTests(nullptr);
        OutputFile::onStepForTests({});
        OutputFile::onTemporaryForTests({});
        OutputFile::staleOwnerForTests(uid_t(-1));
        if (QFileInfo::exists(path(QStringLiteral("closed"))))
            QFile::setPermissions(
                path(QStringLiteral("closed")), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    // The two ways to write, each on a disk full from the first byte and
    // full part way, over no file and over an old one.
    void aFullDiskLeavesTheOldFileOrNone_data()
    {
        QTest::addColumn<bool>("byName");
        QTest::addColumn<int>("room");
        QTest::addColumn<bool>("old");
        for (const bool byName : { false, true })
            for (const int room : { 0, 700 })
                for (const bool old : { false, true })
                    QTest::addRow("%s, room %d, %s", byName ? "by name" : "stream", room, old ? "old file" : "none")
                        << byName << room << old;
    }

    void aFullDiskLeavesTheOldFileOrNone()
    {
        QFETCH(bool, byName);
        QFETCH(int, room);
        QFETCH(bool, old);
        const QString file = path(QStringLiteral("out.pdf"));
        const QByteArray before("the old file");
        if (old)
            QVERIFY(put(file, before));
        OutputFile out(file);
        bool committed = false;
        {
            FileSizeLimit limit((rlim_t(room)));
            QVERIFY(limit.isActive());
            if (byName) {
                const QString temp = out.writePath();
                QVERIFY(!temp.isEmpty());
                QVERIFY(temp != file);
                printPdf(temp);
            } else {
                QVERIFY(out.open());
                out.write(QByteArray(5000, 'x'));
            }
            committed = out.commit();
        }
        QVERIFY(!committed);
        QCOMPARE(out.errorString(), QStringLiteral("File too large"));
        QCOMPARE(entries(), old ? QStringList { QStringLiteral("out.pdf") } : QStringList());
        if (old)
            QCOMPARE(read(file), before);
    }

    // With room the file takes its name whole, over an old file, which
    // keeps its permissions; nothing else is left.
    void withRoomTheFileIsInPlace()
    {
        const QString text = path(QStringLiteral("report.txt"));
        QVERIFY(put(text, "old"));
        QVERIFY(QFile::setPermissions(text, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther));
        QString cause;
        QVERIFY2(OutputFile::save(text, "new text\n", &cause), qPrintable(cause));
        QCOMPARE(read(text), QByteArray("new text\n"));
        QCOMPARE(QFile::permissions(text) & 0x7077, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther);

        const QString pdf = path(QStringLiteral("print.pdf"));
        OutputFile out(pdf);
        printPdf(out.writePath());
        QVERIFY(!QFile::exists(pdf));
        QVERIFY2(out.commit(), qPrintable(out.errorString()));
        QVERIFY(WrittenFile::isWholePdf(pdf));
        QCOMPARE(entries(), QStringList({ QStringLiteral("print.pdf"), QStringLiteral("report.txt") }));
    }

    // A run that fails after writing (a refused fetch, a cancel) is
    // discarded: the old file stays as it was.
    void aDiscardedRunLeavesTheOldFile()
    {
        const QString file = path(QStringLiteral("keep.pdf"));
        QVERIFY(put(file, "old"));
        {
            OutputFile out(file);
            printPdf(out.writePath());
            OutputFile text(path(QStringLiteral("new.txt")));
            QVERIFY(text.open());
            QVERIFY(text.write("abc"));
            // Neither committed: both go with their writer.
        }
        QCOMPARE(read(file), QByteArray("old"));
        QCOMPARE(entries(), QStringList { QStringLiteral("keep.pdf") });
    }

    // A writer by name that leaves no whole PDF (it wrote nothing, or
    // something else) puts nothing in place.
    void byNameOnlyAWholePdfIsTaken()
    {
        const QString file = path(QStringLiteral("cut.pdf"));
        OutputFile out(file);
        QVERIFY(put(out.writePath(), "%PDF-1.4\nnot the end"));
        QVERIFY(!out.commit());
        QCOMPARE(out.errorString(), QStringLiteral("The written file is incomplete."));
        QVERIFY(entries().isEmpty());
    }

    // An append keeps the old lines first; a failed one leaves the old
    // file whole, not with half the new lines.
    void appendKeepsTheOldFileWhole()
    {
        const QString file = path(QStringLiteral("list.drf"));
        QVERIFY(put(file, "1|1|1\n"));
        {
            OutputFile out(file);
            QVERIFY(out.open(true));
            QVERIFY(out.write("2|2|2\n"));
            QVERIFY(out.commit());
        }
        QCOMPARE(read(file), QByteArray("1|1|1\n2|2|2\n"));
        OutputFile out(file);
        {
            FileSizeLimit limit(20);
            QVERIFY(out.open(true));
            out.write(QByteArray(100, 'x'));
            QVERIFY(!out.commit());
        }
        QCOMPARE(out.errorString(), QStringLiteral("File too large"));
        QCOMPARE(read(file), QByteArray("1|1|1\n2|2|2\n"));
        QCOMPARE(entries(), QStringList { QStringLiteral("list.drf") });
    }

    // A symbolic link named as the output stays a link, after a failed
    // save and after one that succeeds: the file it points to is written.
    void aSymbolicLinkStaysALink()
    {
        const QString real = path(QStringLiteral("real.pdf"));
        const QString link = path(QStringLiteral("link.pdf"));
        QVERIFY(put(real, "old"));
        QVERIFY(QFile::link(real, link));
        {
            OutputFile out(link);
            const QString temp = out.writePath();
            {
                FileSizeLimit limit(100);
                printPdf(temp);
                QVERIFY(!out.commit());
            }
        }
        QVERIFY2(QFileInfo(link).isSymLink(), "the failed save removed the link");
        QCOMPARE(read(real), QByteArray("old"));
        OutputFile out(link);
        printPdf(out.writePath());
        QVERIFY2(out.commit(), qPrintable(out.errorString()));
        QVERIFY(QFileInfo(link).isSymLink());
        QVERIFY(WrittenFile::isWholePdf(real));
        QCOMPARE(entries(), QStringList({ QStringLiteral("link.pdf"), QStringLiteral("real.pdf") }));
    }

    // What cannot be written says why and leaves what stood there.
    void refusedTargets_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("cause");
        QTest::addColumn<bool>("byPermission");
        QTest::newRow("a folder") << QStringLiteral("folder") << QStringLiteral("Is a directory") << false;
        QTest::newRow("no such folder") << QStringLiteral("none/out.txt") << QStringLiteral("No such file or directory")
                                        << false;
        QTest::newRow("a file not writable")
            << QStringLiteral("locked.txt") << QStringLiteral("Permission denied") << true;
        QTest::newRow("a folder not writable")
            << QStringLiteral("closed/out.txt") << QStringLiteral("Permission denied") << true;
    }

    void refusedTargets()
    {
        QFETCH(QString, name);
        QFETCH(QString, cause);
        QFETCH(bool, byPermission);
        if (byPermission && ::geteuid() == 0)
            QSKIP("permissions do not hold for root");
        QVERIFY(QDir(dir->path()).mkdir(QStringLiteral("folder")));
        QVERIFY(QDir(dir->path()).mkdir(QStringLiteral("closed")));
        QVERIFY(QFile::setPermissions(path(QStringLiteral("closed")), QFile::ReadOwner | QFile::ExeOwner));
        QVERIFY(put(path(QStringLiteral("locked.txt")), "kept"));
        QVERIFY(QFile::setPermissions(path(QStringLiteral("locked.txt")), QFile::ReadOwner));
        QString why;
        QVERIFY(!OutputFile::save(path(name), "bytes", &why));
        QCOMPARE(why, cause);
        OutputFile byName(path(name));
        QVERIFY(byName.writePath().isEmpty());
        QCOMPARE(byName.errorString(), cause);
        QCOMPARE(read(path(QStringLiteral("locked.txt"))), QByteArray("kept"));
        QCOMPARE(entries(),
            QStringList({ QStringLiteral("closed"), QStringLiteral("folder"), QStringLiteral("locked.txt") }));
        QVERIFY(QDir(path(QStringLiteral("closed"))).isEmpty());
    }

    // A pipe named as the output is written as it stands and never
    // removed, whatever the writer leaves.
    void aPipeIsWrittenAsItStands()
    {
        const QString pipe = path(QStringLiteral("pipe"));
        QCOMPARE(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
        // A reader that does not wait, so that the writer's open does not.
        const int reader = ::open(QFile::encodeName(pipe).constData(), O_RDONLY | O_NONBLOCK);
        QVERIFY(reader >= 0);
        QString cause;
        const bool saved = OutputFile::save(pipe, "through", &cause);
        char got[16] = {};
        const ssize_t n = ::read(reader, got, sizeof got);
        ::close(reader);
        QVERIFY2(saved, qPrintable(cause));
        QCOMPARE(QByteArray(got, int(qMax<ssize_t>(n, 0))), QByteArray("through"));
        // A format that goes back over what it wrote cannot be written to
        // a pipe: the save says so rather than send its bytes out of place.
        const int drain = ::open(QFile::encodeName(pipe).constData(), O_RDONLY | O_NONBLOCK);
        QVERIFY(drain >= 0);
        QImage picture(40, 30, QImage::Format_RGB32);
        picture.fill(Qt::darkCyan);
        const bool tif = OutputFile::saveImage(pipe, picture, "tif", &cause);
        ::close(drain);
        QVERIFY(!tif);
        QCOMPARE(cause, QStringLiteral("Illegal seek"));
        {
            OutputFile out(pipe);
            QCOMPARE(out.writePath(), pipe);
        }
        QVERIFY(QFileInfo(pipe).exists());
        QCOMPARE(entries(), QStringList { QStringLiteral("pipe") });
    }

    // Each way of writing into the device, over an old file and over none,
    // the disk filling at its first write, its second, and so on until the
    // write ends, or refusing only that one write and taking the rest: the
    // write it takes in part and the ones it refuses fail the commit with
    // the disk's cause, and the old file stays byte for byte with nothing
    // beside it. A writer that does not look at what its writes returned (a
    // text stream) fails all the same.
    void aWriteTheDiskTakesInPartFails_data()
    {
        QTest::addColumn<int>("writer");
        QTest::addColumn<bool>("old");
        QTest::addColumn<bool>("once");
        for (const bool once : { false, true })
            for (const bool old : { true, false })
                for (int i = 0; i < int(writers().size()); ++i)
                    QTest::addRow("%s, %s, %s", writers()[size_t(i)].first, old ? "over a file" : "over none",
                        once ? "one write refused" : "full from there")
                        << i << old << once;
    }

    void aWriteTheDiskTakesInPartFails()
    {
        QFETCH(int, writer);
        QFETCH(bool, old);
        QFETCH(bool, once);
        const QString file = path(QStringLiteral("report.txt"));
        const QByteArray before = QByteArray("the old report\n").repeated(50);
        for (int n = 1;; ++n) {
            QVERIFY2(n < 100, "the write never ended");
            QFile::remove(file);
            if (old)
                QVERIFY(put(file, before));
            if (once)
                OutputFile::failOneWriteForTests(n);
            else
                OutputFile::failWriteForTests(n);
            OutputFile out(file);
            QVERIFY(out.open());
            writers()[size_t(writer)].second(out);
            const bool committed = out.commit();
            const bool reached = OutputFile::writesForTests() >= n;
            OutputFile::failWriteForTests(0);
            if (!reached) {
                QVERIFY2(committed, qPrintable(out.errorString()));
                QVERIFY(n > 2);
                QVERIFY(read(file).size() > 64 * 1024);
                QCOMPARE(entries(), QStringList { QStringLiteral("report.txt") });
                break;
            }
            QVERIFY2(!committed, qPrintable(QStringLiteral("the %1th write, refused or cut short, was taken").arg(n)));
            QCOMPARE(out.errorString(), QStringLiteral("No space left on device"));
            QCOMPARE(entries(), old ? QStringList { QStringLiteral("report.txt") } : QStringList());
            if (old)
                QCOMPARE(read(file), before);
        }
    }

    // Every format an image can be saved in, by both roads into the writer
    // (saveImage, and an image writer on device()): byte for byte what a
    // save straight to the file writes, and it loads again. Some formats
    // (tif) go back to fill in what they wrote first.
    void everyImageFormatIsWrittenAsADirectSaveWrites_data()
    {
        QTest::addColumn<QByteArray>("format");
        QTest::addColumn<bool>("onDevice");
        const QList<QByteArray> formats = QImageWriter::supportedImageFormats();
        QVERIFY2(formats.contains("tif"), formats.join(' ').constData());
        for (const QByteArray &format : formats)
            for (const bool onDevice : { false, true })
                QTest::addRow("%s, %s", format.constData(), onDevice ? "image writer on device()" : "saveImage")
                    << format << onDevice;
    }

    void everyImageFormatIsWrittenAsADirectSaveWrites()
    {
        QFETCH(QByteArray, format);
        QFETCH(bool, onDevice);
        QImage picture(96, 64, QImage::Format_ARGB32);
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x)
                picture.setPixel(x, y, qRgba(x * 7 % 256, y * 13 % 256, (x ^ y) % 256, 128 + x));
        const QString direct = path(QStringLiteral("direct.") + QString::fromLatin1(format));
        QVERIFY(picture.save(direct, format.constData()));
        const QString file = path(QStringLiteral("page.") + QString::fromLatin1(format));
        QVERIFY(put(file, "the old page"));
        QString cause;
        if (onDevice) {
            OutputFile out(file);
            QVERIFY(out.open());
            QImageWriter writer(out.device(), format);
            QVERIFY2(writer.write(picture), qPrintable(writer.errorString()));
            QVERIFY2(out.commit(), qPrintable(out.errorString()));
        } else {
            QVERIFY2(OutputFile::saveImage(file, picture, QByteArray(), &cause), qPrintable(cause));
        }
        QCOMPARE(read(file), read(direct));
        if (QImageReader::supportedImageFormats().contains(format)) {
            QImageReader reader(file, format);
            const QImage back = reader.read();
            QVERIFY2(!back.isNull(), qPrintable(reader.errorString()));
        }
        QCOMPARE(entries(), QStringList({ QFileInfo(direct).fileName(), QFileInfo(file).fileName() }));
    }

    // A save killed part way leaves its temporary file; the next save into
    // that folder removes it, whatever file it was for (a run's log is named
    // by the time and never saved again). Only a file the program can prove
    // it made goes: the user's own hidden files beside the name saved (one
    // of the temporary's shape with another tag, a whole copy kept of a
    // hidden file), and every file that carries the program's mark but fails
    // one of its proofs (a live process's, one whose lock someone holds,
    // another user's, one with a second link, a link, a name that runs on,
    // a name a user's file took once the lock was had), stay byte for byte.
    void aKilledSavesTemporaryGoesWithTheNextSave()
    {
        const QString other = path(QStringLiteral("run-20260311-1402.log"));
        const pid_t killed = ::fork();
        if (killed == 0) {
            OutputFile out(other);
            if (out.open())
                out.write(QByteArray(96 * 1024, 'k'));
            ::kill(::getpid(), SIGKILL);
            ::_exit(3);
        }
        int status = 0;
        ::waitpid(killed, &status, 0);
        QVERIFY(WIFSIGNALED(status));
        const QStringList left = temporariesIn(dir->path(), QStringLiteral("run-20260311-1402.log"));
        QCOMPARE(left.size(), 1);
        QCOMPARE(left.first(), temporaryName(QStringLiteral("run-20260311-1402.log"), killed, left.first().right(6)));

        const pid_t dead = deadPid();
        const QString file = path(QStringLiteral("report.txt"));
        QVERIFY(put(file, "old"));
        QVERIFY(put(path(QStringLiteral("keep.txt")), "linked"));
        const QString stale = temporaryName(QStringLiteral("report.txt"), dead, QStringLiteral("gone01"));
        QVERIFY(put(path(stale), "stale"));
        const QString locked = temporaryName(QStringLiteral("report.txt"), dead, QStringLiteral("lockd1"));
        const QString linked = temporaryName(QStringLiteral("keep.txt"), dead, QStringLiteral("link01"));
        const QString symlink = temporaryName(QStringLiteral("keep.txt"), dead, QStringLiteral("syml01"));
        const QString anothers = temporaryName(QStringLiteral("list.txt"), dead, QStringLiteral("user01"));
        const QString tag = QString::number(dead, 36).rightJustified(6, QLatin1Char('0'));
        const QString swapped = temporaryName(QStringLiteral("report.txt"), dead, QStringLiteral("swap01"));
        QVERIFY(put(path(swapped), "stale"));
        QVERIFY(put(path(QStringLiteral("mine.txt")), "the user's file, moved in"));
        QStringList userFiles = { QStringLiteral(".report.txt.ostrella-kept-%1-abcde1").arg(tag),
            QStringLiteral(".notes.txt.whole-%1-abcde1").arg(tag), QStringLiteral(".report.txt.old-v2"),
            QStringLiteral(".report.txt.bak-1"), QStringLiteral(".report.txt.%1-abcde").arg(QString::number(dead, 36)),
            QStringLiteral(".report.txt.backup"),
            temporaryName(QStringLiteral("report.txt"), ::getppid(), QStringLiteral("live01")), locked, anothers,
            temporaryName(QStringLiteral("report.txt"), dead, QStringLiteral("abcde1")) + QLatin1String(".keep"),
            temporaryName(QStringLiteral("report.txt"), dead, QStringLiteral("abcde1")).remove(QLatin1Char('1')),
            temporaryName(QStringLiteral("report.txt"), dead, QStringLiteral("ABCDE1")) };
        for (const QString &name : userFiles)
            QVERIFY(put(path(name), name.toUtf8() + " is someone's\n"));
        QCOMPARE(::link(QFile::encodeName(path(QStringLiteral("keep.txt"))).constData(),
                     QFile::encodeName(path(linked)).constData()),
            0);
        QVERIFY(QFile::link(path(QStringLiteral("keep.txt")), path(symlink)));
        // Only root can give a file to another user.
        if (::geteuid() == 0)
            QCOMPARE(::chown(QFile::encodeName(path(anothers)).constData(), 4244, 4244), 0);
        else
            QVERIFY(QFile::remove(path(anothers)) && userFiles.removeOne(anothers));
        // Held by a save of another machine sharing the folder.
        const int held = ::open(QFile::encodeName(path(locked)).constData(), O_RDONLY);
        QVERIFY(held >= 0 && ::flock(held, LOCK_EX) == 0);
        // A user's file takes a stale name between its lock and its removal.
        OutputFile::onStepForTests([&](const QString &step) {
            if (step == QLatin1String("stale ") + path(swapped))
                ::rename(QFile::encodeName(path(QStringLiteral("mine.txt"))).constData(),
                    QFile::encodeName(path(swapped)).constData());
        });
        QString cause;
        const bool saved = OutputFile::save(file, "new", &cause);
        ::close(held);
        QVERIFY2(saved, qPrintable(cause));
        QCOMPARE(read(file), QByteArray("new"));
        QCOMPARE(read(path(swapped)), QByteArray("the user's file, moved in"));
        QStringList expected = userFiles;
        expected << QStringLiteral("report.txt") << QStringLiteral("keep.txt") << linked << symlink << swapped;
        expected.sort();
        QStringList got = entries();
        got.sort();
        QCOMPARE(got, expected);
        for (const QString &name : userFiles)
            QCOMPARE(read(path(name)), name.toUtf8() + " is someone's\n");
        QCOMPARE(read(path(linked)), QByteArray("linked"));
        QVERIFY(QFileInfo(path(symlink)).isSymLink());
    }

    // A dead save's temporary of another user stays, whoever runs the save:
    // the proof's user is set apart from this process's, and the same file
    // goes once it is this user's again.
    void aStaleTemporaryOfAnotherUserStays()
    {
        const QString stale = temporaryName(QStringLiteral("report.txt"), deadPid(), QStringLiteral("gone01"));
        QVERIFY(put(path(stale), "stale"));
        const QString file = path(QStringLiteral("report.txt"));
        OutputFile::staleOwnerForTests(::geteuid() + 1);
        QString cause;
        const bool saved = OutputFile::save(file, "new", &cause);
        OutputFile::staleOwnerForTests(uid_t(-1));
        QVERIFY2(saved, qPrintable(cause));
        QCOMPARE(read(path(stale)), QByteArray("stale"));
        QVERIFY2(OutputFile::save(file, "newer", &cause), qPrintable(cause));
        QCOMPARE(entries(), QStringList { QStringLiteral("report.txt") });
    }

    // A name of up to the system's 255 bytes is written, by either way of
    // writing: the temporary file's name is cut at a character's end, kept
    // apart from another long name's, and fits the system's limit to the
    // byte. The cut falls on each byte of a three-byte character in turn.
    void aNameAsLongAsTheSystemAllowsIsWritten_data()
    {
        QTest::addColumn<int>("bytes");
        QTest::addColumn<int>("lead");
        QTest::addColumn<bool>("wide");
        for (const int bytes : { 226, 227, 254, 255 })
            QTest::addRow("%d bytes of ASCII", bytes) << bytes << 0 << false;
        for (const int bytes : { 240, 249, 250, 252, 253, 254, 255 })
            for (const int lead : { 0, 1, 2 })
                QTest::addRow("%d bytes, %d before the wide characters", bytes, lead) << bytes << lead << true;
    }

    void aNameAsLongAsTheSystemAllowsIsWritten()
    {
        QFETCH(int, bytes);
        QFETCH(int, lead);
        QFETCH(bool, wide);
        const auto nameOf = [=](QChar last) -> QString {
            QString name(lead, QLatin1Char('b'));
            while (wide && name.toUtf8().size() + 3 <= bytes - 5)
                name += QChar(0x4F53);
            while (name.toUtf8().size() < bytes - 5)
                name += QLatin1Char('a');
            return name + last + QLatin1String(".pdf");
        };
        const QString one = path(nameOf(QLatin1Char('1')));
        const QString two = path(nameOf(QLatin1Char('2')));
        QCOMPARE(QFileInfo(one).fileName().toUtf8().size(), bytes);
        QString cause;
        QVERIFY2(OutputFile::save(one, "stream", &cause), qPrintable(cause));
        QCOMPARE(read(one), QByteArray("stream"));
        OutputFile first(one);
        OutputFile second(two);
        const QString temp = first.writePath();
        QVERIFY2(!temp.isEmpty(), qPrintable(first.errorString()));
        const QByteArray tempName = QFile::encodeName(QFileInfo(temp).fileName());
        QVERIFY2(tempName.size() <= 255, tempName.constData());
        // The room is used: no more than a character's end is given up.
        QVERIFY2(tempName.size() >= qMin(255, bytes + 29) - (wide ? 2 : 0), tempName.constData());
        QStringDecoder utf8(QStringConverter::Utf8);
        const QString decoded = utf8.decode(tempName);
        QVERIFY2(!utf8.hasError(), tempName.constData());
        QVERIFY(!decoded.contains(QChar::ReplacementCharacter));
        QVERIFY(!second.writePath().isEmpty());
        QVERIFY(QFileInfo(temp).fileName().section(QLatin1Char('.'), 0, -2)
            != QFileInfo(second.writePath()).fileName().section(QLatin1Char('.'), 0, -2));
        printPdf(temp);
        QVERIFY2(first.commit(), qPrintable(first.errorString()));
        QVERIFY(WrittenFile::isWholePdf(one));
        second.discard();
        QCOMPARE(entries(), QStringList { QFileInfo(one).fileName() });
    }

    // Where a rename would change the file the user named (its owner or
    // group, its other links), or cannot be made (a folder the user may not
    // write, a sticky one), the file is written in place and stays the
    // file it was.
    void aFileTheRenameCannotKeepIsWrittenInPlace_data()
    {
        QTest::addColumn<int>("fileUid");
        QTest::addColumn<int>("fileGid");
        QTest::addColumn<int>("fileMode");
        QTest::addColumn<int>("folderMode");
        QTest::addColumn<int>("saverUid");
        QTest::addColumn<int>("saverGroup");
        QTest::newRow("a 660 file saved by a member of its group") << 1000 << 4242 << 0660 << 0777 << 4244 << 4242;
        QTest::newRow("nobody's file saved by root") << 65534 << 65534 << 0644 << 0755 << 0 << 0;
        QTest::newRow("another's file in a sticky folder") << 4245 << 4245 << 0666 << 01777 << 4244 << 4244;
        QTest::newRow("a writable file in a folder the user may not write") << 0 << 0 << 0666 << 0755 << 4244 << 4244;
    }

    void aFileTheRenameCannotKeepIsWrittenInPlace()
    {
        QFETCH(int, fileUid);
        QFETCH(int, fileGid);
        QFETCH(int, fileMode);
        QFETCH(int, folderMode);
        QFETCH(int, saverUid);
        QFETCH(int, saverGroup);
        if (::geteuid() != 0)
            QSKIP("owners can be set only by root");
        const QString folder = path(QStringLiteral("shared"));
        QVERIFY(QDir().mkdir(folder));
        const QString file = folder + QLatin1String("/list.txt");
        QVERIFY(put(file, "the old list, longer than the new\n"));
        const QByteArray f = QFile::encodeName(file);
        QCOMPARE(::chown(f.constData(), uid_t(fileUid), gid_t(fileGid)), 0);
        QCOMPARE(::chmod(f.constData(), mode_t(fileMode)), 0);
        QCOMPARE(::chmod(QFile::encodeName(folder).constData(), mode_t(folderMode)), 0);
        QCOMPARE(::chmod(QFile::encodeName(dir->path()).constData(), 0755), 0);
        const ino_t before = inode(file);
        QVERIFY(saveAsUser(uid_t(saverUid), gid_t(saverGroup), gid_t(saverGroup), file, "new\n"));
        QCOMPARE(read(file), QByteArray("new\n"));
        struct stat st
        {
        };
        QCOMPARE(::stat(f.constData(), &st), 0);
        QCOMPARE(int(st.st_uid), fileUid);
        QCOMPARE(int(st.st_gid), fileGid);
        QCOMPARE(int(st.st_mode & 07777), fileMode);
        if (saverUid != 0)
            QCOMPARE(st.st_ino, before);
        QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
            QStringList { QStringLiteral("list.txt") });
        QVERIFY(temporariesIn(QDir::tempPath(), QStringLiteral("list.txt")).isEmpty());
    }

    // A file with a second link is written in place: both names show the
    // new file. Its room is taken before a byte of it is written over, so
    // a disk that cannot hold it leaves the old file as it was.
    void aLinkedFileIsWrittenInPlaceOnlyWhenItFits()
    {
        const QString file = path(QStringLiteral("list.txt"));
        const QString other = path(QStringLiteral("other.txt"));
        QVERIFY(put(file, "the old list\n"));
        QCOMPARE(::link(QFile::encodeName(file).constData(), QFile::encodeName(other).constData()), 0);
        QString cause;
        QVERIFY2(OutputFile::save(file, "the new list\n", &cause), qPrintable(cause));
        QCOMPARE(read(other), QByteArray("the new list\n"));
        QCOMPARE(inode(file), inode(other));

        const QByteArray longer(70000, 'n');
        {
            // Room for the copy (a file of its own) but not for the file to
            // grow to it: only the in-place write can fail.
            OutputFile out(file);
            QVERIFY(out.open());
            QVERIFY(out.write(longer));
            // The copy is the user's alone until it is written over the file.
            const QStringList copies = temporariesIn(dir->path(), QStringLiteral("list.txt"));
            QCOMPARE(copies.size(), 1);
            QCOMPARE(QFile::permissions(path(copies.first())) & 0x0777, QFile::ReadUser | QFile::WriteUser);
            FileSizeLimit limit(60000);
            QVERIFY(!out.commit());
            QCOMPARE(out.errorString(), QStringLiteral("File too large"));
        }
        QCOMPARE(read(other), QByteArray("the new list\n"));
        QCOMPARE(inode(file), inode(other));
        QCOMPARE(entries(), QStringList({ QStringLiteral("list.txt"), QStringLiteral("other.txt") }));
    }

    // An append writes after the old bytes in place (no copy of the old
    // file, which may not fit), and a failed one cuts the file back to them.
    void anAppendIsInPlaceAndCutBackOnFailure()
    {
        const QString file = path(QStringLiteral("pages.drf"));
        const QByteArray old = QByteArray("3001|1|2\n").repeated(44000);
        QVERIFY(put(file, old));
        const ino_t before = inode(file);
        for (int n = 1; n <= 2; ++n) {
            OutputFile::failWriteForTests(n);
            OutputFile out(file);
            QVERIFY(out.open(true));
            out.write(QByteArray("3002|1|2\n").repeated(8000));
            out.write(QByteArray("3002|1|3\n").repeated(8000));
            QVERIFY(!out.commit());
            OutputFile::failWriteForTests(0);
            QCOMPARE(out.errorString(), QStringLiteral("No space left on device"));
            QCOMPARE(read(file), old);
        }
        OutputFile::failWriteForTests(100);
        {
            OutputFile out(file);
            QVERIFY(out.open(true));
            QVERIFY(out.write("3003|0|1\n"));
            QVERIFY2(out.commit(), qPrintable(out.errorString()));
        }
        // The old bytes are not written again.
        QCOMPARE(OutputFile::writesForTests(), 1);
        QCOMPARE(read(file), old + "3003|0|1\n");
        QCOMPARE(inode(file), before);
        QCOMPARE(entries(), QStringList { QStringLiteral("pages.drf") });
    }

    // An append that fails cuts back only the bytes it wrote, and only while
    // the file still ends with them: another run's line appended before this
    // part or after it stays, a file emptied meanwhile stays empty (no NULs
    // fill it back to its old length), and a part that has nothing, or is
    // given up, changes nothing. The file's lock is held across the part's
    // write and its check. A part longer than memory holds is written the
    // same way.
    void anAppendCutsBackOnlyWhatItWrote_data()
    {
        QTest::addColumn<QString>("meanwhile");
        QTest::addColumn<QString>("when");
        QTest::addColumn<int>("fails");
        QTest::addColumn<int>("partBytes");
        QTest::addColumn<QByteArray>("left");
        const QByteArray old("3001|1|2\n");
        const QByteArray other("4001|0|1 another run\n");
        const int part = 150000;
        QTest::newRow("the part whole") << QString() << QString() << 0 << part << QByteArray();
        QTest::newRow("the part cut part way") << QString() << QString() << 2 << part << old;
        QTest::newRow("another's line before the part, cut")
            << QStringLiteral("append") << QStringLiteral("lock") << 2 << part << old + other;
        QTest::newRow("another's line before the part, written")
            << QStringLiteral("append") << QStringLiteral("lock") << 0 << part << QByteArray();
        QTest::newRow("another's line after the part's bytes")
            << QStringLiteral("append") << QStringLiteral("append") << 2 << part << QByteArray();
        QTest::newRow("the file emptied, the part cut")
            << QStringLiteral("empty") << QStringLiteral("lock") << 2 << part << QByteArray();
        QTest::newRow("an empty part, another's line meanwhile")
            << QStringLiteral("append") << QStringLiteral("open") << 0 << 0 << old + other;
        QTest::newRow("a part given up, another's line meanwhile")
            << QStringLiteral("append") << QStringLiteral("open") << -1 << part << old + other;
        QTest::newRow("a part longer than memory holds, cut")
            << QStringLiteral("append") << QStringLiteral("lock") << 40 << 9 * 1024 * 1024 << old + other;
        QTest::newRow("a part longer than memory holds, written")
            << QStringLiteral("append") << QStringLiteral("lock") << 0 << 9 * 1024 * 1024 << QByteArray();
    }

    void anAppendCutsBackOnlyWhatItWrote()
    {
        QFETCH(QString, meanwhile);
        QFETCH(QString, when);
        QFETCH(int, fails);
        QFETCH(int, partBytes);
        QFETCH(QByteArray, left);
        const QString file = path(QStringLiteral("pages.drf"));
        const QByteArray old("3001|1|2\n");
        const QByteArray other("4001|0|1 another run\n");
        QByteArray part;
        for (int i = 0; part.size() < partBytes; ++i)
            part += "3002|" + QByteArray::number(i) + "|2\n";
        QVERIFY(put(file, old));
        // The other run writes as a plain program does, without the lock.
        const auto otherRun = [&] {
            if (meanwhile == QLatin1String("empty"))
                return ::truncate(QFile::encodeName(file).constData(), 0) == 0;
            QFile f(file);
            return f.open(QIODevice::WriteOnly | QIODevice::Append) && f.write(other) == other.size();
        };
        QStringList lockHeld;
        OutputFile::onStepForTests([&](const QString &step) {
            const QString name = step.section(QLatin1Char(' '), 0, 0);
            if (name != QLatin1String("lock") && name != QLatin1String("append"))
                return;
            const int probe = ::open(QFile::encodeName(file).constData(), O_RDONLY);
            const bool held = ::flock(probe, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
            ::close(probe);
            lockHeld << QStringLiteral("%1 %2").arg(name).arg(held);
            if (name == when && !otherRun())
                lockHeld << QStringLiteral("the other run failed");
        });
        {
            OutputFile out(file);
            QVERIFY(out.open(true));
            if (when == QLatin1String("open"))
                QVERIFY(otherRun());
            for (qsizetype at = 0; at < part.size(); at += 70000)
                QVERIFY(out.write(part.mid(at, 70000)));
            if (fails > 0)
                OutputFile::failWriteForTests(fails);
            if (fails >= 0) {
                QCOMPARE(out.commit(), fails == 0);
                if (fails > 0)
                    QCOMPARE(out.errorString(), QStringLiteral("No space left on device"));
            }
            OutputFile::failWriteForTests(0);
        }
        OutputFile::onStepForTests({});
        if (partBytes > 0 && fails >= 0)
            QCOMPARE(lockHeld.filter(QStringLiteral(" 0")), QStringList());
        const QByteArray bytes = read(file);
        QVERIFY2(!bytes.contains('\0'), "the file was filled with NULs");
        if (left.isEmpty() && meanwhile == QLatin1String("empty"))
            QCOMPARE(bytes, fails == 0 ? part : QByteArray());
        else if (left.isEmpty() && when == QLatin1String("append")) {
            // The part's bytes the disk took, and the other run's line.
            QVERIFY(bytes.startsWith(old) && bytes.endsWith(other));
            QVERIFY(part.startsWith(bytes.mid(old.size(), bytes.size() - old.size() - other.size())));
            QVERIFY(bytes.size() > old.size() + other.size());
        } else if (left.isEmpty())
            QCOMPARE(bytes, old + (meanwhile.isEmpty() ? QByteArray() : other) + part);
        else
            QCOMPARE(bytes, left);
        QCOMPARE(entries(), QStringList { QStringLiteral("pages.drf") });
    }

    // A part longer than memory holds waits beside the file it is appended
    // to, on its disk, whatever the system's temporary folder is: a full one
    // changes nothing, on a file system with unnamed files and on one
    // without (where a temporary of the program's holds it, its name gone
    // at once, and a dead save's stale one goes, a user's hidden file
    // stays). Where the file's own disk cannot hold the part, the append
    // fails saying which folder and why and leaves the file as it was; so
    // does one whose folder takes no file, held in the system's temporary
    // folder. Nothing is left beside the file.
    void aLongPartWaitsBesideItsFile_data()
    {
        QTest::addColumn<QString>("full");
        QTest::addColumn<int>("unnamed");
        QTest::addColumn<QString>("heldIn");
        QTest::newRow("the system's temporary folder full") << "temporary folder" << 0 << "";
        QTest::newRow("no unnamed files, the system's temporary folder full") << "temporary folder" << EOPNOTSUPP << "";
        QTest::newRow("the file's own disk full") << "file's folder" << 0 << "file's folder";
        QTest::newRow("the file's folder takes no file, the system's temporary folder full")
            << "temporary folder, file's folder read-only" << 0 << "temporary folder";
    }

    void aLongPartWaitsBesideItsFile()
    {
        QFETCH(QString, full);
        QFETCH(int, unnamed);
        QFETCH(QString, heldIn);
        const QString folder = path(QStringLiteral("traces"));
        const QString temporary = path(QStringLiteral("tmp"));
        const QString outside = path(QStringLiteral("outside.drf"));
        QVERIFY(QDir().mkpath(folder) && QDir().mkpath(temporary));
        const QString file = folder + QLatin1String("/pages.drf");
        const QByteArray old("3001|1|2\n");
        QByteArray part;
        for (int i = 0; part.size() < 9 * 1024 * 1024; ++i)
            part += "3002|" + QByteArray::number(i) + "|2\n";
        const QString stale = temporaryName(QStringLiteral("pages.drf"), deadPid(), QStringLiteral("gone01"));
        const QString users = QStringLiteral(".pages.drf.old");
        const QString answer = withOwnMounts([&] {
            if (!smallDisk(temporary, 64) || (full.startsWith(QLatin1String("file's")) && !smallDisk(folder, 64)))
                return QStringLiteral("(no mounts)");
            if (!put(file, old) || !put(folder + QLatin1Char('/') + stale, "stale")
                || !put(folder + QLatin1Char('/') + users, "the user's"))
                return QStringLiteral("(no file)");
            // A file the user may write in a folder no one may: the folder
            // read-only, the file another disk's, mounted on its name.
            const QByteArray folderName = QFile::encodeName(folder);
            if (full.endsWith(QLatin1String("read-only"))
                && (!put(outside, old)
                    || ::mount(folderName.constData(), folderName.constData(), nullptr, MS_BIND, nullptr) != 0
                    || ::mount(nullptr, folderName.constData(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) != 0
                    || ::mount(QFile::encodeName(outside).constData(), QFile::encodeName(file).constData(), nullptr,
                           MS_BIND, nullptr)
                        != 0))
                return QStringLiteral("(no read-only folder)");
            ::setenv("TMPDIR", QFile::encodeName(temporary).constData(), 1);
            OutputFile::failUnnamedForTests(unnamed);
            QStringList steps;
            OutputFile::recordStepsForTests(&steps);
            OutputFile out(file);
            bool written = out.open(true);
            for (qsizetype at = 0; written && at < part.size(); at += 70000)
                written = out.write(part.mid(at, 70000));
            const QString wrote = written ? QStringLiteral("written") : out.errorString();
            const bool committed = out.commit();
            OutputFile::recordStepsForTests(nullptr);
            const QByteArray bytes = read(file);
            QStringList left
                = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
            left << QDir(temporary).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
            return QStringList { wrote, committed ? QStringLiteral("committed") : out.errorString(),
                bytes == old + part ? QStringLiteral("appended")
                    : bytes == old  ? QStringLiteral("as it was")
                                    : QStringLiteral("%1 bytes").arg(bytes.size()),
                steps.filter(QRegularExpression(QStringLiteral("^hold "))).join(QLatin1Char(',')),
                left.join(QLatin1Char(',')) }
                .join(QLatin1Char('\n'));
        });
        if (answer.startsWith(QLatin1Char('(')))
            QSKIP(qPrintable(QStringLiteral("no disk of its own can be made here: ") + answer));
        const QStringList got = answer.split(QLatin1Char('\n'));
        QCOMPARE(got.size(), 5);
        const QString hold = got.at(3);
        const QString held = QFileInfo(hold.mid(5)).absolutePath();
        // A dead save's temporary goes only where a temporary is made.
        QStringList stays { users, QStringLiteral("pages.drf") };
        if (unnamed == 0)
            stays << stale;
        stays.sort();
        QStringList left = got.at(4).split(QLatin1Char(','));
        left.sort();
        if (heldIn.isEmpty()) {
            QCOMPARE(got.at(0), QStringLiteral("written"));
            QCOMPARE(got.at(1), QStringLiteral("committed"));
            QCOMPARE(got.at(2), QStringLiteral("appended"));
            QCOMPARE(held, QFileInfo(folder).canonicalFilePath());
            // The file the system names is unnamed, or its name is gone.
            QVERIFY2(hold.endsWith(QLatin1String(" (deleted)")), qPrintable(hold));
            QVERIFY2(unnamed == 0 || hold.contains(QLatin1String("/.pages.drf.ostrella-part-")), qPrintable(hold));
            QCOMPARE(left, stays);
            return;
        }
        const QString where = heldIn == QLatin1String("file's folder") ? folder : temporary;
        const QString cause = QStringLiteral("No space left on device (in %1, where the lines to append are held until "
                                             "they are written)")
                                  .arg(QDir::toNativeSeparators(where));
        QCOMPARE(got.at(0), cause);
        QCOMPARE(got.at(1), cause);
        QCOMPARE(got.at(2), QStringLiteral("as it was"));
        QCOMPARE(held, QFileInfo(where).canonicalFilePath());
        QCOMPARE(left, stays);
    }

    // A long part where neither the file's folder nor the system's
    // temporary one takes a file to hold it in: the folders are asked once
    // for the part, not again at every write, and the part waits in memory
    // up to its bound. One within it is appended whole; a longer one fails
    // at the bound, saying why the file's folder took none, and the file
    // stays as it was, with nothing beside it.
    void aLongPartNoFolderHoldsWaitsInMemoryUpToItsBound_data()
    {
        QTest::addColumn<int>("megabytes");
        QTest::addColumn<bool>("appended");
        QTest::newRow("within the bound") << 20 << true;
        QTest::newRow("past the bound") << 70 << false;
    }

    void aLongPartNoFolderHoldsWaitsInMemoryUpToItsBound()
    {
        QFETCH(int, megabytes);
        QFETCH(bool, appended);
        const QString file = path(QStringLiteral("pages.drf"));
        const QByteArray old("3001|1|2\n");
        QVERIFY(put(file, old));
        QByteArray line(99, 'x');
        line += '\n';
        QByteArray part;
        part.reserve(qsizetype(megabytes) << 20);
        while (part.size() < (qsizetype(megabytes) << 20))
            part += line;
        OutputFile::failUnnamedForTests(EACCES);
        QStringList steps;
        OutputFile::recordStepsForTests(&steps);
        OutputFile out(file);
        QVERIFY(out.open(true));
        bool written = true;
        for (qsizetype at = 0; written && at < part.size(); at += 70000)
            written = out.write(part.mid(at, 70000));
        const bool committed = out.commit();
        OutputFile::recordStepsForTests(nullptr);
        QCOMPARE(steps.filter(QRegularExpression(QStringLiteral("^(no )?hold "))),
            QStringList({ QStringLiteral("no hold ") + dir->path(), QStringLiteral("no hold ") + QDir::tempPath() }));
        QCOMPARE(entries(), QStringList { QStringLiteral("pages.drf") });
        if (appended) {
            QVERIFY2(written && committed, qPrintable(out.errorString()));
            QVERIFY(read(file) == old + part);
            return;
        }
        const QString cause = QStringLiteral("Permission denied (in %1, where the lines to append are held until they "
                                             "are written)")
                                  .arg(QDir::toNativeSeparators(dir->path()));
        QVERIFY(!written);
        QVERIFY(!committed);
        QCOMPARE(out.errorString(), cause);
        QVERIFY(read(file) == old);
    }

    // An append to a file that is not there makes it whole when it commits;
    // a file another run made under the name meanwhile is appended to, not
    // replaced, on a file system with the rename that replaces nothing or
    // only with links.
    void anAppendToANewFileKeepsOneMadeMeanwhile_data()
    {
        QTest::addColumn<int>("noReplace");
        QTest::newRow("the rename that replaces nothing") << 0;
        QTest::newRow("a share without it: a link") << EINVAL;
    }

    void anAppendToANewFileKeepsOneMadeMeanwhile()
    {
        QFETCH(int, noReplace);
        OutputFile::failNoReplaceForTests(noReplace, 0);
        const QString file = path(QStringLiteral("trace.txt"));
        {
            OutputFile out(file);
            QVERIFY(out.open(true));
            QVERIFY(out.write("first run\n"));
            QVERIFY(!QFileInfo::exists(file));
            QVERIFY2(out.commit(), qPrintable(out.errorString()));
        }
        QCOMPARE(read(file), QByteArray("first run\n"));
        QVERIFY(QFile::remove(file));
        OutputFile out(file);
        QVERIFY(out.open(true));
        QVERIFY(out.write("this run\n"));
        QVERIFY(put(file, "another run\n"));
        QVERIFY2(out.commit(), qPrintable(out.errorString()));
        QCOMPARE(read(file), QByteArray("another run\nthis run\n"));
        QCOMPARE(entries(), QStringList { QStringLiteral("trace.txt") });
    }

    // A rename the system refuses (a file bind-mounted over the name, a
    // folder that keeps others' files) is followed by a write in place: the
    // file is the new one, the same file with its mode, and the whole copy
    // made for it does not stay beside it.
    void aRefusedRenameIsWrittenInPlaceAndLeavesNothing_data()
    {
        QTest::addColumn<int>("code");
        QTest::newRow("EBUSY") << EBUSY;
        QTest::newRow("EPERM") << EPERM;
        QTest::newRow("EACCES") << EACCES;
    }

    void aRefusedRenameIsWrittenInPlaceAndLeavesNothing()
    {
        QFETCH(int, code);
        const QString file = path(QStringLiteral("list.txt"));
        QVERIFY(put(file, "the old list, longer than the new\n"));
        QCOMPARE(::chmod(QFile::encodeName(file).constData(), 0640), 0);
        const ino_t before = inode(file);
        OutputFile::failRenameForTests(code);
        QString cause;
        QVERIFY2(OutputFile::save(file, "new\n", &cause), qPrintable(cause));
        QCOMPARE(read(file), QByteArray("new\n"));
        QCOMPARE(inode(file), before);
        struct stat st
        {
        };
        QCOMPARE(::stat(QFile::encodeName(file).constData(), &st), 0);
        QCOMPARE(st.st_mode & 07777, mode_t(0640));
        QCOMPARE(entries(), QStringList { QStringLiteral("list.txt") });
        // Where there is no file to write over, the refusal is the failure.
        QVERIFY(!OutputFile::save(path(QStringLiteral("new.txt")), "new\n", &cause));
        QCOMPARE(cause, QString::fromLocal8Bit(std::strerror(code)));
        QCOMPARE(entries(), QStringList { QStringLiteral("list.txt") });
    }

    // A write in place the disk stops part way leaves the file cut: the whole
    // copy stays beside it as "<name>.whole-<pid>-<random>", named in the
    // message, and a later save (of a process that outlived the one that
    // failed, so that its proof runs as after the program ended) keeps it
    // byte for byte, as it keeps every file it did not make. The copy takes
    // its name by a rename that replaces nothing, on every file system: one
    // that refuses that rename, or links as well (FAT), or any rename; a
    // user's file already under the name stays byte for byte. Where no name
    // can be given (no rename, and no room for a new file), the message says
    // the copy is kept under its temporary's name only while the program runs.
    void aCopyInPlaceCutPartWayKeepsTheWholeCopy_data()
    {
        QTest::addColumn<bool>("linked");
        QTest::addColumn<int>("noReplace");
        QTest::addColumn<int>("link");
        QTest::addColumn<int>("rename");
        QTest::addColumn<bool>("nameTaken");
        QTest::addColumn<bool>("oneWriteFails");
        QTest::newRow("the rename refused") << false << 0 << 0 << 0 << false << false;
        QTest::newRow("a file with a second link") << true << 0 << 0 << 0 << false << false;
        QTest::newRow("the kept name already a user's file") << false << 0 << 0 << 0 << true << false;
        QTest::newRow("no rename that replaces nothing: a link") << false << EINVAL << 0 << 0 << false << false;
        QTest::newRow("no such rename and no links (FAT)") << false << EINVAL << EPERM << 0 << true << false;
        QTest::newRow("no rename at all: the bytes copied") << false << ENOSYS << EPERM << EIO << true << true;
        QTest::newRow("no rename and no room: the temporary's name")
            << false << ENOSYS << EPERM << EIO << false << false;
    }

    void aCopyInPlaceCutPartWayKeepsTheWholeCopy()
    {
        QFETCH(bool, linked);
        QFETCH(int, noReplace);
        QFETCH(int, link);
        QFETCH(int, rename);
        QFETCH(bool, nameTaken);
        QFETCH(bool, oneWriteFails);
        const QString file = path(QStringLiteral("list.txt"));
        QVERIFY(put(file, "the old list\n"));
        if (linked)
            QCOMPARE(::link(QFile::encodeName(file).constData(),
                         QFile::encodeName(path(QStringLiteral("other.txt"))).constData()),
                0);
        QByteArray bytes;
        for (int i = 0; bytes.size() < 3 * 1024 * 1024; ++i)
            bytes += "1001|" + QByteArray::number(i) + "|row of the new list\n";
        // The name the copy takes first, where a user's file may already be.
        const QByteArray users = "a user's own file\n";
        QString first;
        int pipe[2] = {};
        QCOMPARE(::pipe(pipe), 0);
        const pid_t saver = ::fork();
        if (saver == 0) {
            ::close(pipe[0]);
            OutputFile::onTemporaryForTests([&](const QString &made) {
                first = QStringLiteral("list.txt.whole-") + made.right(13);
                if (nameTaken && !put(path(first), users))
                    ::_exit(2);
            });
            OutputFile out(file);
            if (!out.open() || !out.write(bytes))
                ::_exit(2);
            OutputFile::failRenameForTests(linked ? 0 : EBUSY);
            OutputFile::failNoReplaceForTests(noReplace, link, rename);
            // The copy's first block is taken, its second in part (or, where
            // one write fails, not at all, and the disk then takes the rest).
            if (oneWriteFails)
                OutputFile::failOneWriteForTests(2);
            else
                OutputFile::failWriteForTests(2);
            const bool committed = out.commit();
            const QByteArray why = first.toUtf8() + '\n' + out.errorString().toUtf8();
            if (::write(pipe[1], why.constData(), size_t(why.size())) != why.size())
                ::_exit(2);
            ::_exit(committed ? 1 : 0);
        }
        ::close(pipe[1]);
        QByteArray told;
        char block[512];
        for (ssize_t n; (n = ::read(pipe[0], block, sizeof block)) > 0;)
            told.append(block, int(n));
        ::close(pipe[0]);
        int status = 0;
        QCOMPARE(::waitpid(saver, &status, 0), saver);
        QVERIFY2(WIFEXITED(status) && WEXITSTATUS(status) == 0, told.constData());
        first = QString::fromUtf8(told.left(told.indexOf('\n')));
        const QString why = QString::fromUtf8(told.mid(told.indexOf('\n') + 1));
        const QByteArray cut = read(file);
        QVERIFY(cut != bytes && cut.startsWith(bytes.left(1024 * 1024)));
        QStringList others = { QStringLiteral("list.txt") };
        if (linked)
            others << QStringLiteral("other.txt");
        if (nameTaken)
            others << first;
        QStringList kept = entries();
        for (const QString &name : std::as_const(others))
            kept.removeOne(name);
        QCOMPARE(kept.size(), 1);
        QCOMPARE(read(path(kept.first())), bytes);
        if (rename != 0 && !oneWriteFails) {
            QCOMPARE(kept.first(), temporaryName(QStringLiteral("list.txt"), saver, first.right(6)));
            QCOMPARE(why,
                QStringLiteral("No space left on device (the file was written over in place and is incomplete; the "
                               "whole file is kept in %1 until the program ends)")
                    .arg(path(kept.first())));
            return;
        }
        // The first name, or where a user's file has it another of its shape.
        const QString head
            = QStringLiteral("list.txt.whole-") + QString::number(saver, 36).rightJustified(6, QLatin1Char('0')) + '-';
        QVERIFY2(kept.first().size() == head.size() + 6 && kept.first().startsWith(head), qPrintable(kept.first()));
        QCOMPARE(kept.first() == first, !nameTaken);
        QCOMPARE(why,
            QStringLiteral("No space left on device (the file was written over in place and is incomplete; the whole "
                           "file is kept in %1)")
                .arg(path(kept.first())));

        QString cause;
        QVERIFY2(OutputFile::save(file, "saved again\n", &cause), qPrintable(cause));
        QCOMPARE(read(file), QByteArray("saved again\n"));
        QCOMPARE(read(path(kept.first())), bytes);
        if (nameTaken)
            QCOMPARE(read(path(first)), users);
        QStringList expected = others << kept.first();
        expected.sort();
        QCOMPARE(entries(), expected);
    }

    // The steps that make a save last, in their order, as the system was
    // asked them: the file synced before it takes its name, the folder
    // after; a file written in place has its whole room reserved first,
    // even over a longer old file with holes (which takes more room as it is
    // filled), and is synced where it is.
    void aSaveIsSyncedBeforeItsRenameAndItsFolderAfter_data()
    {
        QTest::addColumn<QString>("road");
        QTest::addColumn<QStringList>("steps");
        const QStringList inPlace
            = { QStringLiteral("sync <temp>"), QStringLiteral("reserve <file> 70000"), QStringLiteral("sync <file>") };
        QTest::newRow("by rename") << QStringLiteral("rename")
                                   << QStringList { QStringLiteral("sync <temp>"),
                                          QStringLiteral("rename <temp> <file>"),
                                          QStringLiteral("sync folder <folder>") };
        QTest::newRow("in place over a longer file with holes") << QStringLiteral("sparse") << inPlace;
        QTest::newRow("in place, the rename refused") << QStringLiteral("refused") << inPlace;
    }

    void aSaveIsSyncedBeforeItsRenameAndItsFolderAfter()
    {
        QFETCH(QString, road);
        QFETCH(QStringList, steps);
        const QString folder = QDir(dir->path()).canonicalPath();
        const QString file = folder + QLatin1String("/list.txt");
        QVERIFY(put(file, "the old list\n"));
        if (road == QLatin1String("sparse")) {
            QCOMPARE(::truncate(QFile::encodeName(file).constData(), 8 * 1024 * 1024), 0);
            QCOMPARE(
                ::link(QFile::encodeName(file).constData(), QFile::encodeName(folder + "/other.txt").constData()), 0);
        }
        OutputFile::failRenameForTests(road == QLatin1String("refused") ? EBUSY : 0);
        QString temp;
        OutputFile::onTemporaryForTests([&temp](const QString &made) { temp = made; });
        QStringList done;
        OutputFile::recordStepsForTests(&done);
        QString cause;
        const bool saved = OutputFile::save(file, QByteArray(70000, 'n'), &cause);
        OutputFile::recordStepsForTests(nullptr);
        QVERIFY2(saved, qPrintable(cause));
        QCOMPARE(read(file), QByteArray(70000, 'n'));
        QVERIFY(!temp.isEmpty());
        steps.replaceInStrings(QStringLiteral("<temp>"), temp)
            .replaceInStrings(QStringLiteral("<file>"), file)
            .replaceInStrings(QStringLiteral("<folder>"), folder);
        QCOMPARE(done, steps);
    }

    // The lock a save holds on its temporary file tells a later save it is
    // not a dead one's: a file whose lock someone else holds is given up
    // for another name, and where no name's lock can be had the save fails
    // with the cause and leaves the old file, with nothing beside it. A
    // share without locks still takes saves and appends.
    void aTemporaryIsUsedOnlyWithItsLock()
    {
        const QString file = path(QStringLiteral("list.txt"));
        QVERIFY(put(file, "old"));
        std::vector<int> held;
        int tries = 0;
        int locking = 1;
        OutputFile::onTemporaryForTests([&](const QString &made) {
            ++tries;
            if (int(held.size()) >= locking)
                return;
            const int fd = ::open(QFile::encodeName(made).constData(), O_RDONLY);
            if (fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0)
                held.push_back(fd);
        });
        QString cause;
        QVERIFY2(OutputFile::save(file, "new", &cause), qPrintable(cause));
        QCOMPARE(tries, 2);
        QCOMPARE(read(file), QByteArray("new"));
        QCOMPARE(entries(), QStringList { QStringLiteral("list.txt") });

        locking = 1000;
        const bool saved = OutputFile::save(file, "newer", &cause);
        for (const int fd : held)
            ::close(fd);
        QVERIFY(!saved);
        QCOMPARE(cause, QStringLiteral("Resource temporarily unavailable"));
        QCOMPARE(read(file), QByteArray("new"));
        QCOMPARE(entries(), QStringList { QStringLiteral("list.txt") });
        OutputFile::onTemporaryForTests({});

        // A share without locks still takes saves, and a lock refused for
        // another cause fails the save with it.
        OutputFile::failLockForTests(ENOLCK);
        const bool unlocked = OutputFile::save(file, "unlocked", &cause);
        OutputFile::failLockForTests(EBADF);
        const bool refused = OutputFile::save(file, "refused", &cause);
        OutputFile::failLockForTests(0);
        QVERIFY(unlocked);
        QVERIFY(!refused);
        QCOMPARE(cause, QString::fromLocal8Bit(std::strerror(EBADF)));
        QCOMPARE(read(file), QByteArray("unlocked"));
        QCOMPARE(entries(), QStringList { QStringLiteral("list.txt") });

        // So does an append, which takes the file's own lock.
        const auto append = [&file](const QByteArray &bytes, int lock) {
            OutputFile::failLockForTests(lock);
            OutputFile out(file);
            const bool done = out.open(true) && out.write(bytes) && out.commit();
            OutputFile::failLockForTests(0);
            return done ? QString() : out.errorString();
        };
        QCOMPARE(append(" appended", ENOLCK), QString());
        QCOMPARE(append(" refused", EBADF), QString::fromLocal8Bit(std::strerror(EBADF)));
        QCOMPARE(read(file), QByteArray("unlocked appended"));
        QCOMPARE(entries(), QStringList { QStringLiteral("list.txt") });
    }
};
OST_TEST(OutputFileTest)
#include "tst_outputfile.moc"
