/*
 * Checks the sending of mail through an outside packer program, the opening of PDF files with the
 * viewer named in the user's mailcap, and the path and removal helpers for folders. Small shell
 * scripts stand in for the outside programs and write their arguments to a file, which the slots
 * read back to see what was passed. Environment variables steer which program is found, and guards
 * put them back when a slot ends, even on a failed check. Files are made in temporary folders that
 * remove themselves.
 */
#include "OstTest.h"

#include "util/ExternalPrograms.h"
#include "util/FolderOps.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <unistd.h>

namespace {

// Restores an environment variable when the test ends.
class EnvGuard
{
public:
    // Reads the variable's state at construction, so the guard must be made before the first
    // qputenv. The name is kept as a pointer and must outlive the guard, as a string literal does.
    explicit EnvGuard(const char *name)
        : name(name)
        , was(qEnvironmentVariableIsSet(name))
        , value(qgetenv(name))
    { }
    ~EnvGuard()
    {
        // A variable that was not set is removed again, not set to an empty string.
        if (was)
            qputenv(name, value);
        else
            qunsetenv(name);
    }

private:
    const char *name;
    // Needed because qgetenv gives an empty value both for an unset variable and for one set to
    // nothing.
    bool was;
    QByteArray value;
};

// A failed QVERIFY in here leaves this helper, not the calling slot, though the test is still
// marked as failed.
void writeScript(const QString &path, const QByteArray &body)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("#!/bin/sh\n" + body);
    // Must come before the script is run: it flushes the text, and Linux refuses to execute a file
    // that is open for writing.
    file.close();
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

// A file that cannot be opened gives an empty list, which lets callers poll for a file that is
// still to appear. The empty piece after the last line break is dropped.
QStringList readLines(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

} // namespace

class MailTest : public QObject
{
    Q_OBJECT

    QTemporaryDir dir;
    // Set by makePacker, which must run before a slot reads or removes the file.
    QString argsFile;

    // A fake packer that records each argument on a line and answers as told.
    void makePacker(const QByteArray &tail)
    {
        // With VESSARO_DIR naming the temporary folder, the packer is expected at bin/mpack below
        // it.
        QDir().mkpath(dir.filePath(QStringLiteral("bin")));
        argsFile = dir.filePath(QStringLiteral("args.txt"));
        // The script appends to the file, so slots remove it between two sends to see the
        // arguments of one run alone.
        writeScript(dir.filePath(QStringLiteral("bin/mpack")),
            "for a in \"$@\"; do printf '%s\\n' \"$a\" >> '" + argsFile.toUtf8() + "'; done\n" + tail);
        QFile::remove(argsFile);
    }

private slots:
    void packerGetsTheArguments()
    {
        EnvGuard guard("VESSARO_DIR");
        qputenv("VESSARO_DIR", dir.path().toUtf8());
        makePacker("echo 'mail sent'\nexit 0\n");
        QString message;
        QVERIFY(sendEmail(QString(), QStringLiteral("ann@example.org"), QStringLiteral("Pages of 1001"),
            QStringLiteral("/tmp/pages.pdf"), message));
        // The packer's output becomes the message, without its line break.
        QCOMPARE(message, QStringLiteral("mail sent"));
        // The option and its value travel as one argument with a space between, so they fill one
        // line of the file. The file name comes before the address.
        QCOMPARE(readLines(argsFile), (QStringList { "-s Pages of 1001", "/tmp/pages.pdf", "ann@example.org" }));

        QFile::remove(argsFile);
        // A form gives a -F argument, and an empty subject gives no -s at all. The space in the
        // file name does not split it.
        QVERIFY(sendEmail(QStringLiteral("form"), QStringLiteral("ann@example.org"), QString(),
            QStringLiteral("/tmp/a b.pdf"), message));
        QCOMPARE(readLines(argsFile), (QStringList { "-F form", "/tmp/a b.pdf", "ann@example.org" }));

        // A subject with line breaks reaches the packer as one header line:
        // nothing after a break may stand as a header of its own.
        const QStringList subjects { "hi\nBcc: evil@x.org", "hi\r\nBcc: evil@x.org", "hi\rBcc:\tevil@x.org",
            QStringLiteral("hi\u2028Bcc: evil@x.org") };
        for (const QString &subject : subjects) {
            QFile::remove(argsFile);
            QVERIFY(sendEmail(QString(), QStringLiteral("ann@example.org"), subject, QStringLiteral("f"), message));
            // Line feed, the CR LF pair, carriage return, the tab and U+2028 each end up as one
            // space, so all four subjects give the same line.
            QCOMPARE(readLines(argsFile), (QStringList { "-s hi Bcc: evil@x.org", "f", "ann@example.org" }));
        }
        QFile::remove(argsFile);
        // Nothing but line breaks counts as an empty subject, so -s is left out.
        QVERIFY(sendEmail(QString(), QStringLiteral("ann@example.org"), QStringLiteral("\n\r"), QStringLiteral("f"), message));
        QCOMPARE(readLines(argsFile), (QStringList { "f", "ann@example.org" }));
    }

    void failures()
    {
        EnvGuard guard("VESSARO_DIR");
        qputenv("VESSARO_DIR", dir.path().toUtf8());
        QString message;
        // A packer that fails without a word gives the general message; one that prints something,
        // as the next script does, has its own text reported.
        makePacker("exit 3\n");
        QVERIFY(!sendEmail(QString(), QStringLiteral("ann@example.org"), QString(), QStringLiteral("f"), message));
        QCOMPARE(message, QStringLiteral("Error: unable to send email."));

        makePacker("echo 'no route'\nexit 1\n");
        QVERIFY(!sendEmail(QString(), QStringLiteral("ann@example.org"), QString(), QStringLiteral("f"), message));
        QCOMPARE(message, QStringLiteral("no route"));

        // Addresses the packer could take for an option are refused unsent.
        QFile::remove(argsFile);
        // The absent arguments file shows that the packer was not even started for these
        // addresses.
        for (const char *address :
            { "-oProxyCommand=x", "a b@example.org", "a\tb@example.org", "ann@example.org\nBcc: evil@x.org",
                "ann@example.org\r", "" }) {
            QVERIFY(!sendEmail(QString(), QString::fromLatin1(address), QString(), QStringLiteral("f"), message));
            QVERIFY(!QFile::exists(argsFile));
        }
        QVERIFY(!sendEmail(QString(), QStringLiteral("ann@example.org"), QString(), QString(), message));
        QCOMPARE(message, QStringLiteral("Email address and file name must be specified."));

        makePacker("sleep 30\n");
        // The time limit is in milliseconds, so the script's 30 seconds outlast it by far and the
        // send has to give up.
        setMailTimeout(300);
        QVERIFY(!sendEmail(QString(), QStringLiteral("ann@example.org"), QString(), QStringLiteral("f"), message));
        // The limit is shared by the whole process. It is put back before the comparison, because
        // a failed QCOMPARE leaves the slot at once.
        setMailTimeout(120000);
        QCOMPARE(message, QStringLiteral("Error: unable to send email."));

        // A packer that cannot be started is reported with its full path, unlike one that starts
        // and then fails.
        qputenv("VESSARO_DIR", dir.filePath(QStringLiteral("nowhere")).toUtf8());
        QVERIFY(!sendEmail(QString(), QStringLiteral("ann@example.org"), QString(), QStringLiteral("f"), message));
        QCOMPARE(message,
            QStringLiteral("Error: unable to start program ") + dir.filePath(QStringLiteral("nowhere"))
                + QStringLiteral("/bin/mpack"));

        // Without VESSARO_DIR the packer is looked for beside the program,
        // never on the search path.
        qunsetenv("VESSARO_DIR");
        QVERIFY(!sendEmail(QString(), QStringLiteral("ann@example.org"), QString(), QStringLiteral("f"), message));
        QCOMPARE(message,
            QStringLiteral("Error: unable to start program ")
                + QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("mpack")));
    }

    void pdfViewerFromMailcap()
    {
        // The guards are for HOME, where .mailcap is looked for, and PATH, where the viewer is.
        EnvGuard home("HOME");
        EnvGuard path("PATH");
        qputenv("HOME", dir.path().toUtf8());
        // Replaces the whole mailcap. The file closes as the lambda returns, so its text is on
        // disk before the lookup that follows.
        auto mailcap = [&](const QByteArray &text) {
            QFile file(dir.filePath(QStringLiteral(".mailcap")));
            QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write(text);
        };
        // The first entry for application/pdf wins, extra blanks around its parts are ignored, and
        // just the program's name is returned, without its options.
        mailcap("text/html; browser %s\n  application/pdf;   myviewer   -p %s\napplication/pdf; other %s\n");
        QCOMPARE(pdfViewer(), QStringLiteral("myviewer"));
        // An entry without %s has no place for the file name and is not used.
        mailcap("application/pdf; myviewer\n");
        QCOMPARE(pdfViewer(), QString());
        QFile::remove(dir.filePath(QStringLiteral(".mailcap")));
        QCOMPARE(pdfViewer(), QString());

        // The viewer is found in the search path's absolute folders and
        // started with the file as its one argument.
        const QString bin = dir.filePath(QStringLiteral("viewers"));
        QDir().mkpath(bin);
        const QString seen = dir.filePath(QStringLiteral("viewed.txt"));
        writeScript(bin + QStringLiteral("/myviewer"), "printf '%s\\n' \"$@\" > '" + seen.toUtf8() + "'\n");
        qputenv("PATH", (bin + QStringLiteral(":relative:/usr/bin:/bin")).toUtf8());
        mailcap("application/pdf; myviewer %s\n");
        // The file name must end in .pdf; the next line shows that case does not matter.
        QVERIFY(!openPdfFile(nullptr, QStringLiteral("/tmp/x.txt")));
        QVERIFY(openPdfFile(nullptr, QStringLiteral("/tmp/My File.PDF")));
        // The viewer runs on its own after the call returns, so its file is polled for instead of
        // read once.
        QTRY_COMPARE(readLines(seen), QStringList { QStringLiteral("/tmp/My File.PDF") });
        // A relative name beginning with "-" reaches the viewer as a path.
        QFile::remove(seen);
        // The old file is gone by now, so the check below cannot be met by the earlier run's
        // output.
        QVERIFY(openPdfFile(nullptr, QStringLiteral("-remote.pdf")));
        QTRY_COMPARE(readLines(seen), QStringList { QDir::current().absoluteFilePath(QStringLiteral("-remote.pdf")) });

        // The shell can be found in /bin on this PATH, so the refusal comes from the mailcap entry
        // and not from a missing program.
        mailcap("application/pdf; sh -c 'x' %s\n");
        QVERIFY(!openPdfFile(nullptr, QStringLiteral("/tmp/x.pdf")));
    }
};

OST_TEST(MailTest)

class FolderOpsTest : public QObject
{
    Q_OBJECT

private slots:
    void inherits()
    {
        QTemporaryDir dir;
        QDir().mkpath(dir.filePath(QStringLiteral("Data/sub")));
        QDir().mkpath(dir.filePath(QStringLiteral("Other")));
        // The first path is the folder above, the second the one tested. A folder counts as lying
        // within itself, and upper and lower case are not told apart.
        QVERIFY(inheritsPath(dir.filePath(QStringLiteral("Data")), dir.filePath(QStringLiteral("Data/sub"))));
        QVERIFY(inheritsPath(dir.filePath(QStringLiteral("Data")), dir.filePath(QStringLiteral("Data"))));
        QVERIFY(inheritsPath(dir.filePath(QStringLiteral("data")), dir.filePath(QStringLiteral("Data/sub"))));
        QVERIFY(!inheritsPath(dir.filePath(QStringLiteral("Data")), dir.filePath(QStringLiteral("Other"))));
        // Missing folders compare by their absolute paths.
        QVERIFY(inheritsPath(dir.filePath(QStringLiteral("gone")), dir.filePath(QStringLiteral("x/../gone"))));
        // For missing folders equal paths match, but a path below a missing folder does not count
        // as within it.
        QVERIFY(!inheritsPath(dir.filePath(QStringLiteral("gone")), dir.filePath(QStringLiteral("gone/x"))));
    }

    void removeTree()
    {
        QTemporaryDir dir;
        // A folder that is already gone counts as removed, so a repeated removal succeeds.
        QVERIFY(removeDir(dir.filePath(QStringLiteral("missing"))));
        QVERIFY(canRemoveDir(dir.filePath(QStringLiteral("missing"))));

        // A link inside the tree that points out of it is removed as a link;
        // what it points to stays.
        const QString outside = dir.filePath(QStringLiteral("outside"));
        QDir().mkpath(outside);
        QFile keep(outside + QStringLiteral("/keep.txt"));
        QVERIFY(keep.open(QIODevice::WriteOnly));
        keep.close();
        const QString tree = dir.filePath(QStringLiteral("tree"));
        // The hidden folder must be listed and emptied as well, or the folder above it could not
        // be removed.
        QDir().mkpath(tree + QStringLiteral("/a/.hidden"));
        QFile file(tree + QStringLiteral("/a/.hidden/f"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        QVERIFY(QFile::link(outside, tree + QStringLiteral("/a/link")));
        QVERIFY(QFile::link(outside + QStringLiteral("/keep.txt"), tree + QStringLiteral("/filelink")));
        // QFileInfo::exists follows links and reports false for this one, so a removal relying on
        // it would leave the link behind and the tree not empty.
        QVERIFY(QFile::link(dir.filePath(QStringLiteral("nothing")), tree + QStringLiteral("/dangling")));
        QVERIFY(canRemoveDir(tree));
        QVERIFY(removeDir(tree));
        QVERIFY(!QFileInfo::exists(tree));
        QVERIFY(QFile::exists(outside + QStringLiteral("/keep.txt")));

        // The top itself a link: the link goes, its target stays.
        QVERIFY(QFile::link(outside, dir.filePath(QStringLiteral("toplink"))));
        QVERIFY(removeDir(dir.filePath(QStringLiteral("toplink"))));
        QVERIFY(QFile::exists(outside + QStringLiteral("/keep.txt")));

        // Stands after the checks that hold for any user, since QSKIP leaves the slot here. The
        // superuser could delete the file in spite of the permissions set below.
        if (geteuid() == 0)
            QSKIP("permissions do not bind the superuser");
        const QString locked = dir.filePath(QStringLiteral("locked"));
        QDir().mkpath(locked + QStringLiteral("/inner"));
        QFile stuck(locked + QStringLiteral("/inner/stuck"));
        QVERIFY(stuck.open(QIODevice::WriteOnly));
        stuck.close();
        // Deleting a file needs write permission on its folder. With it taken away, inner can
        // still be listed but its file cannot be removed.
        QFile::setPermissions(locked + QStringLiteral("/inner"), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        // The top folder itself is writable, so the check has to look into the folders below to
        // find the obstacle.
        QVERIFY(!canRemoveDir(locked));
        QVERIFY(!removeDir(locked));
        QVERIFY(QFile::exists(locked + QStringLiteral("/inner/stuck")));
        // Write permission is given back so that the temporary folder can delete itself at the
        // end.
        QFile::setPermissions(locked + QStringLiteral("/inner"),
            QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
};

OST_TEST(FolderOpsTest)
#include "tst_external.moc"
