#include "FileSizeLimit.h"
#include "OstTest.h"

#include "util/OutputFile.h"
#include "util/WrittenFile.h"

#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <QTextStream>
#include <QXmlStreamWriter>

#include <fcntl.h>
#include <sys/stat.h>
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

private slots:
    void init()
    {
        dir = std::make_unique<QTemporaryDir>();
        QVERIFY(dir->isValid());
    }

    // A folder a test closed is opened again, so that it can go.
    void cleanup()
    {
        OutputFile::failWriteForTests(0);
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
        {
            OutputFile out(pipe);
            QCOMPARE(out.writePath(), pipe);
        }
        QVERIFY(QFileInfo(pipe).exists());
        QCOMPARE(entries(), QStringList { QStringLiteral("pipe") });
    }

    // Each way of writing into the device, over an old file and over none,
    // the disk filling at its first write, its second, and so on until the
    // write ends: the write it takes in part and the ones it refuses fail
    // the commit with the disk's cause, and the old file stays byte for
    // byte with nothing beside it. A writer that does not look at what its
    // writes returned (a text stream) fails all the same.
    void aWriteTheDiskTakesInPartFails_data()
    {
        QTest::addColumn<int>("writer");
        QTest::addColumn<bool>("old");
        for (const bool old : { true, false })
            for (int i = 0; i < int(writers().size()); ++i)
                QTest::addRow("%s, %s", writers()[size_t(i)].first, old ? "over a file" : "over none") << i << old;
    }

    void aWriteTheDiskTakesInPartFails()
    {
        QFETCH(int, writer);
        QFETCH(bool, old);
        const QString file = path(QStringLiteral("report.txt"));
        const QByteArray before = QByteArray("the old report\n").repeated(50);
        for (int n = 1;; ++n) {
            QVERIFY2(n < 100, "the write never ended");
            QFile::remove(file);
            if (old)
                QVERIFY(put(file, before));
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
            QVERIFY2(!committed, qPrintable(QStringLiteral("the %1th write cut short was taken").arg(n)));
            QCOMPARE(out.errorString(), QStringLiteral("No space left on device"));
            QCOMPARE(entries(), old ? QStringList { QStringLiteral("report.txt") } : QStringList());
            if (old)
                QCOMPARE(read(file), before);
        }
    }
};
OST_TEST(OutputFileTest)
#include "tst_outputfile.moc"
