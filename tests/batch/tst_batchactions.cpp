/*
 * Tests the batch actions (apply, log and output retrieval file) and the file name helpers
 * getFile, checkFile and checkFileName, mostly against real files in a temporary folder. A test
 * fills an action's public fields by hand, calls its methods and compares fields, messages and
 * file bytes. The folder "VX:" stands for the server, where output goes to a temporary copy, while
 * a path means the local disk. Tests that depend on the time fix the clock first, and cleanup
 * takes that back. runLog supplies the log text that the list and digest tests alter to reach
 * their error cases.
 */
#include "OstTest.h"

#include "batch/BatchAction.h"
#include "batch/BatchFiles.h"
#include "model/VXdateTime.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

namespace {

// A failed QVERIFY returns from this helper only: the failure is recorded, but the calling test
// runs on. The file is closed when f goes out of scope, so a read that follows sees the bytes.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// The text stops after the opening R tag, like a log whose run has not ended; callers that need a
// whole document append the closing tags. cur is placed directly behind the fd attribute, so it
// must bring its own leading blank. The user name has extra blanks on purpose, for the tests that
// expect "Mona Monitor".
QByteArray runLog(const QByteArray &study = "254", const QByteArray &cur = " cur=\"1\"")
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<?xml-stylesheet type=\"text/xsl\" href=\"/x/batchlog.xsl\"?>\n"
           "<!--DEdavor Version: 2016.0.1-->\n"
           "<!DOCTYPE BATCHLOG [\n<!ATTLIST HN fd ID #IMPLIED>\n]>\n"
           "<BATCHLOG version=\"1.0\" n=\"1\">\n <HL>\n  <HN fd=\"1\""
        + cur
        + ">\n   <DT>\n    <YY>2026</YY>\n    <MM>12</MM>\n    <DD>18</DD>\n   </DT>\n"
          "   <TM>\n    <HR>02</HR>\n    <MI>05</MI>\n    <SC>09</SC>\n   </TM>\n  </HN>\n </HL>\n"
          " <STUDY>"
        + study
        + "</STUDY>\n <CWD>/studies/254/batch</CWD>\n <SRC>nightly.ctl</SRC>\n <USER>  Mona   Monitor </USER>\n"
          " <OUTLOG>x</OUTLOG>\n <R>\n";
}

} // namespace

// The actions of a batch: option words, the output retrieval file and its
// key lines, the mode checks and temporary copies; the batch file names and
// their checks; the log digest.
class BatchActionsTest : public QObject
{
    Q_OBJECT

private slots:
    // Runs after each test and data row, also after a failed one, so that a fixed time does not
    // reach the next test.
    void cleanup() { VXdateTime::setClockForTests(QDateTime()); }

    void which_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<int>("which");
        // Each row starts from 6. An empty value is accepted and keeps it; a refused one keeps it
        // too.
        QTest::newRow("empty keeps") << "" << true << 6;
        // The words replace the old value instead of adding to it: from 6 this gives 5, not 7.
        QTest::newRow("data qc") << "data qc" << true << 5;
        QTest::newRow("qc none") << "qc none" << true << 0;
        // none drops what was named before it, and later words still count: data is cleared and
        // msg alone leaves 2.
        QTest::newRow("data none msg") << "data none msg" << true << 2;
        // Words are parted by exactly one blank and compared with case, so a doubled, leading or
        // trailing blank refuses the whole value, even though the words themselves are known.
        QTest::newRow("two blanks") << "data  qc" << false << 6;
        QTest::newRow("leading blank") << " data" << false << 6;
        QTest::newRow("trailing blank") << "data " << false << 6;
        QTest::newRow("Data") << "Data" << false << 6;
        // A word that setWhen knows, but not setWhich.
        QTest::newRow("all") << "all" << false << 6;
    }

    void which()
    {
        QFETCH(QString, value);
        QFETCH(bool, accepted);
        QFETCH(int, which);
        BatchActionApply apply;
        BatchActionLog log;
        BatchActionOdrf odrf;
        // 6 is a value that no accepted, non-empty row produces, so a result of 6 means the field
        // was left alone. The three actions must agree on each row.
        apply.which = log.which = odrf.which = 6;
        QCOMPARE(apply.setWhich(value), accepted);
        QCOMPARE(log.setWhich(value), accepted);
        QCOMPARE(odrf.setWhich(value), accepted);
        QCOMPARE(apply.which, which);
        QCOMPARE(log.which, which);
        QCOMPARE(odrf.which, which);
    }

    void words()
    {
        BatchActionLog log;
        QVERIFY(log.setWhen(QStringLiteral("all")));
        QCOMPARE(log.when, 1);
        QVERIFY(!log.setWhen(QStringLiteral("ALL")));
        // An empty word is accepted and changes nothing: when stays at 1, as it does after the
        // refused "ALL".
        QVERIFY(log.setWhen(QString()));
        QCOMPARE(log.when, 1);
        QVERIFY(log.setWhen(QStringLiteral("changes")));
        QCOMPARE(log.when, 0);
        QVERIFY(log.setMode(QStringLiteral("create")));
        QVERIFY(log.createMode);
        // Tried while createMode is true, so that a refused word that fell back to mode write
        // would be noticed.
        QVERIFY(!log.setMode(QStringLiteral("append")));
        QVERIFY(log.createMode);
        QVERIFY(log.setMode(QStringLiteral("write")));
        QVERIFY(!log.createMode);
        QVERIFY(log.setShare(QStringLiteral("yes")) && log.share);
        // Only the exact word counts: "true" is refused and share keeps the value that "yes" gave
        // it.
        QVERIFY(!log.setShare(QStringLiteral("true")) && log.share);
        QVERIFY(log.setHistory(QStringLiteral("yes")) && log.history);
        QVERIFY(!log.setHistory(QStringLiteral("Yes")));
        QVERIFY(log.setHistory(QStringLiteral("no")) && !log.history);
    }

    void level_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QList<int>>("allowed");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<int>("level");
        // Being in the allowed list is not enough: 8 and -1 are listed and still refused. In the
        // next rows 3 fails because its list holds 1 and 2, while 2 passes.
        QTest::newRow("8") << "8" << QList<int> { 8 } << false << 4;
        QTest::newRow("-1") << "-1" << QList<int> { -1 } << false << 4;
        QTest::newRow("3 not allowed") << "3" << QList<int> { 1, 2 } << false << 4;
        QTest::newRow("2 allowed") << "2" << QList<int> { 1, 2 } << true << 2;
        QTest::newRow("none allowed") << "0" << QList<int>() << false << 4;
        // No level given is not an error, even when no level is allowed; the earlier 4 stays.
        QTest::newRow("empty keeps") << "" << QList<int>() << true << 4;
        QTest::newRow("word") << "two" << QList<int> { 2 } << false << 4;
    }

    void level()
    {
        QFETCH(QString, value);
        QFETCH(QList<int>, allowed);
        QFETCH(bool, accepted);
        QFETCH(int, level);
        BatchActionApply apply;
        // 4 is in no row's list, so finding it afterwards means that setLevel did not write.
        apply.level = 4;
        QCOMPARE(apply.setLevel(value, allowed), accepted);
        QCOMPARE(apply.level, level);
    }

    void outputFile()
    {
        VXdateTime::setClockForTests(QDateTime(QDate(2026, 3, 4), QTime(14, 5, 9, 42)));
        QTemporaryDir dir;
        BatchActionOdrf odrf;
        odrf.folder = dir.path();
        // The folder sub does not exist yet; startOdrf has to make it, or the file could not be
        // opened.
        odrf.file = dir.filePath(QStringLiteral("sub/out.drf"));
        QVERIFY(odrf.startOdrf(QStringLiteral("mona"), QStringLiteral("vitals")));
        QVERIFY(odrf.saveKey(1001, 2, 3, QStringLiteral("x")));
        // Of the images saved here just this one is left out of its line. With X in place of R, or
        // with three digits before the R instead of four, the text is written as given.
        QVERIFY(odrf.saveKey(7, 1, 1, QStringLiteral("0812R0001001")));
        QVERIFY(odrf.saveKey(7, 1, 1, QStringLiteral("0812X0001001")));
        QVERIFY(odrf.saveKey(7, 1, 1, QStringLiteral("081R0001001")));
        odrf.endOdrf();
        // endOdrf closes the output, and a key that comes later is refused instead of reopening
        // the file.
        QVERIFY(!odrf.saveKey(1, 1, 1, QString()));
        // Keys are right-aligned to the widths of the heading, visit and plate to five places, and
        // lines end in CR LF. The date in the first line comes from the fixed clock.
        QCOMPARE(readFile(odrf.file),
            QByteArray("# mona 2026/03/04|Create by DEdavor: vitals\r\n"
                       "#                Id|Visit|Plate|Image\r\n"
                       "               1001|    2|    3|x\r\n"
                       "                  7|    1|    1|\r\n"
                       "                  7|    1|    1|0812X0001001\r\n"
                       "                  7|    1|    1|081R0001001\r\n"));
        // share was left off, so the group may not read the file; the server test below sets it
        // and expects the opposite.
        QVERIFY(!(QFile(odrf.file).permissions() & QFile::ReadGroup));

        // Mode write replaces a retrieval file, but never a file of another kind.
        QVERIFY(odrf.startOdrf(QStringLiteral("mona"), QStringLiteral("again")));
        odrf.endOdrf();
        QVERIFY(readFile(odrf.file).contains("again"));
        // startOdrf judges the present file by its content, not its name: this one is called
        // out.drf and is still refused, with its bytes unchanged.
        writeFile(odrf.file, "<?xml version=\"1.0\"?>\n<keep/>\n");
        QVERIFY(!odrf.startOdrf(QStringLiteral("mona"), QStringLiteral("vitals")));
        QCOMPARE(odrf.outError, QStringLiteral("'%1' is not a data retrieval file").arg(odrf.file));
        QCOMPARE(readFile(odrf.file), QByteArray("<?xml version=\"1.0\"?>\n<keep/>\n"));
        // A key line without the heading is enough for the file to count as a retrieval file, so
        // it may be replaced.
        writeFile(odrf.file, "  12|  1|  2|\r\n");
        QVERIFY(odrf.startOdrf(QStringLiteral("mona"), QStringLiteral("keys")));
        odrf.endOdrf();

        // Without a file nothing is opened and no key is written.
        BatchActionOdrf none;
        none.folder = dir.path();
        // Having no file is not an error, so true here does not mean that keys will be stored;
        // saveKey's result tells that.
        QVERIFY(none.startOdrf(QStringLiteral("mona"), QStringLiteral("b")));
        QVERIFY(!none.saveKey(1, 1, 1, QString()));
    }

    void serverOutputGoesToATemporaryCopy()
    {
        VXdateTime::setClockForTests(QDateTime(QDate(2026, 3, 4), QTime(14, 5, 9, 42)));
        // Declared outside the block, because the path is checked once more after the action is
        // gone.
        QString copy;
        {
            BatchActionOdrf odrf;
            odrf.folder = QStringLiteral("VX:");
            odrf.file = QStringLiteral("out.drf");
            odrf.share = true;
            QVERIFY(odrf.startOdrf(QStringLiteral("mona"), QStringLiteral("b")));
            copy = odrf.tmpOdrfFile;
            // The name is built from the fixed time: 14:05:09 and 42 ms give 140509042, the
            // milliseconds padded to three digits. The optional number leaves room for a name that
            // is already taken.
            QVERIFY(QRegularExpression(QStringLiteral("^odrf140509042(-\\d+)?\\.drf$"))
                        .match(QFileInfo(copy).fileName())
                        .hasMatch());
            // The copy must lie in a folder of its own and not directly in the common temporary
            // folder.
            QVERIFY(QFileInfo(copy).absolutePath() != QDir(QDir::tempPath()).absolutePath());
            odrf.saveKey(1, 1, 1, QString());
            QVERIFY(odrf.endOdrf());
            QVERIFY(QFile(copy).permissions() & QFile::ReadGroup);
            // The server's file name is relative; opening it as it stands would have put out.drf
            // into the working directory.
            QVERIFY(!QFile::exists(QStringLiteral("out.drf")));
            // Starting the same action again reuses its copy, so one action does not leave a trail
            // of files.
            QVERIFY(odrf.startOdrf(QStringLiteral("mona"), QStringLiteral("b")));
            QCOMPARE(odrf.tmpOdrfFile, copy);
            odrf.endOdrf();
            QByteArray bytes;
            QVERIFY(odrf.loadTmpOdrf(bytes));
            QVERIFY(bytes.startsWith("# mona"));
            // A second action at the same moment gets its own copy.
            BatchActionOdrf other;
            other.folder = QStringLiteral("VX:");
            QVERIFY(other.saveTmpOdrf("x"));
            QVERIFY(other.tmpOdrfFile != copy);
            odrf.createMode = true;
            odrf.remOdrf();
        }
        QVERIFY(!QFile::exists(copy));
    }

    void modes()
    {
        QTemporaryDir dir;
        // The log keeps a plain pointer to this list, so it is declared first and outlives the
        // log.
        const QStringList listed { QStringLiteral("run.xml"), QStringLiteral("out.drf") };
        BatchActionLog log;
        log.folder = QStringLiteral("VX:");
        log.shortName = QStringLiteral("run.xml");
        QVERIFY(log.checkMode().isEmpty());
        log.createMode = true;
        QVERIFY(log.checkMode().isEmpty()); // no list yet
        // From here on the server's names are known, and mode create refuses one that is among
        // them. The name looked up and reported is shortName.
        log.serverFiles = &listed;
        QCOMPARE(log.checkMode(), QStringLiteral("unable to open LOG file 'run.xml' for mode 'create'"));

        BatchActionOdrf odrf;
        odrf.folder = dir.path();
        odrf.file = dir.filePath(QStringLiteral("out.drf"));
        odrf.createMode = true;
        QVERIFY(odrf.checkMode().isEmpty());
        // For a local folder the disk decides instead of a list, and the message gives the full
        // path.
        writeFile(odrf.file, "# x\r\n");
        QCOMPARE(odrf.checkMode(), QStringLiteral("unable to open ODRF '%1' for mode 'create'").arg(odrf.file));
        odrf.createMode = false;
        QVERIFY(odrf.checkMode().isEmpty());
        // In mode write remOdrf leaves the file where it is, since it may have been there before
        // the run; in mode create, below, it deletes it.
        odrf.remOdrf();
        QVERIFY(QFile::exists(odrf.file));
        odrf.createMode = true;
        odrf.remOdrf();
        QVERIFY(!QFile::exists(odrf.file));
    }

    void displayNames()
    {
        BatchActionLog log;
        log.folder = QStringLiteral("VX:");
        log.file = QStringLiteral("night.xml");
        log.ctlPath = QStringLiteral("/studies/254/batch/nightly.ctl");
        log.ctlShortName = QStringLiteral("nightly.ctl");
        QCOMPARE(log.getLogFileName(), QStringLiteral("VX:night.xml"));
        QCOMPARE(log.getCtlShortName(), QStringLiteral("VX:nightly.ctl"));
        // The prefix depends on the folder alone: the same file is now shown without "VX:".
        // getCtlName gives the full control path without it.
        log.folder = QStringLiteral("/u/batch");
        QCOMPARE(log.getLogFileName(), QStringLiteral("night.xml"));
        QCOMPARE(log.getCtlName(), QStringLiteral("/studies/254/batch/nightly.ctl"));
    }

    void temporaryLogCopies()
    {
        VXdateTime::setClockForTests(QDateTime(QDate(2026, 3, 4), QTime(14, 5, 9, 42)));
        // Kept outside the block to look for the files once the log object has ended.
        QString xml, html;
        {
            BatchActionLog log;
            log.shortName = QStringLiteral("sub/night.xml");
            log.logText = QStringLiteral("<BATCHLOG/>");
            log.htmlText = QStringLiteral("<html/>");
            QVERIFY(log.saveTmpLog());
            QVERIFY(log.saveTmpHtml());
            xml = log.tmpLogFile;
            html = log.tmpHtmlFile;
            // The slash in shortName becomes an underscore and the extension makes way for the
            // time, so sub/night.xml gives a flat name that starts with sub_night140509042.
            QVERIFY(QFileInfo(xml).fileName().startsWith(QLatin1String("sub_night140509042")));
            QVERIFY(xml.endsWith(QLatin1String(".xml")) && html.endsWith(QLatin1String(".html")));
            // Emptied first, so that the text compared below can only have come from the file.
            log.logText.clear();
            QVERIFY(log.loadTmpLog());
            QCOMPARE(log.logText.text(), QStringLiteral("<BATCHLOG/>"));
            log.htmlText.clear();
            log.loadTmpHtml();
            QCOMPARE(log.htmlText, QStringLiteral("<html/>"));
            QVERIFY(log.saveTmpLog());
            QCOMPARE(log.tmpLogFile, xml);
            // A copy the disk does not take is not reported saved.
            if (QFileInfo::exists(QStringLiteral("/dev/full"))) {
                // On Linux this device can be opened, but writing to it fails for lack of space,
                // so the test reaches a failed write and not a failed open. Elsewhere the step is
                // skipped.
                log.tmpLogFile = log.tmpHtmlFile = QStringLiteral("/dev/full");
                QVERIFY(!log.saveTmpLog());
                QVERIFY(!log.saveTmpHtml());
                // The real paths are put back before the block ends, so that the log finds its own
                // copies again when it is destroyed.
                log.tmpLogFile = xml;
                log.tmpHtmlFile = html;
            }
        }
        // No call above removes the copies; they go with the log object.
        QVERIFY(!QFile::exists(xml));
        QVERIFY(!QFile::exists(html));
    }

    void fileNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("server");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("empty") << "" << false << false;
        QTest::newRow("#") << "a#b.xml" << false << false;
        QTest::newRow("%") << "a%b.xml" << true << false;
        QTest::newRow("quote") << "a\"b.xml" << false << false;
        QTest::newRow("blank") << "a b.xml" << false << false;
        // A name made of nothing but separators is refused, on the server and locally, although a
        // single separator within a name can be fine.
        QTest::newRow("slashes") << "///" << true << false;
        QTest::newRow("backslashes") << "\\\\" << false << false;
        QTest::newRow("slash") << "/" << false << false;
        // A part that begins with a dot is refused at the start of the name and after a slash; so
        // is a dot just before a slash.
        QTest::newRow("hidden") << ".hidden.xml" << false << false;
        QTest::newRow("..") << "a/../b.xml" << false << false;
        QTest::newRow("./") << "a./b.xml" << false << false;
        QTest::newRow("/.") << "a/.b.xml" << true << false;
        QTest::newRow("sub server") << "sub/night.xml" << true << true;
        QTest::newRow("sub local") << "sub/night.xml" << false << true;
        // The one name whose verdict depends on the server flag: a backslash is refused for the
        // server and taken as a separator locally.
        QTest::newRow("backslash server") << "sub\\night.xml" << true << false;
        QTest::newRow("backslash local") << "sub\\night.xml" << false << true;
    }

    void fileNames()
    {
        QFETCH(QString, name);
        QFETCH(bool, server);
        QFETCH(bool, accepted);
        QCOMPARE(checkFileName(name, server), accepted);
    }

    void resolving()
    {
        const QString prefix = QStringLiteral("/studies/s1/drf/");
        // A full server path below the prefix is cut down to the part behind it; a relative name
        // passes unchanged.
        QCOMPARE(getFile(QStringLiteral("/studies/s1/drf/out.drf"), prefix, QStringLiteral("VX:"), true),
            QStringLiteral("out.drf"));
        QCOMPARE(
            getFile(QStringLiteral("sub/out.drf"), prefix, QStringLiteral("VX:"), true), QStringLiteral("sub/out.drf"));
        // An absolute path outside the prefix has no name on the server, and an empty result says
        // so. QCOMPARE takes a null and an empty QString as equal.
        QCOMPARE(getFile(QStringLiteral("/tmp/out.drf"), prefix, QStringLiteral("VX:"), true), QString());
        QCOMPARE(getFile(QStringLiteral("out.drf"), prefix, QStringLiteral("/Users/u/batch"), false),
            QStringLiteral("/Users/u/batch/out.drf"));
        // Locally an absolute path is kept even outside the action's folder, while a relative one
        // is joined to it. A name that climbs with two dots is refused.
        QCOMPARE(getFile(QStringLiteral("/Users/u/x/out.drf"), prefix, QStringLiteral("/Users/u/batch"), false),
            QStringLiteral("/Users/u/x/out.drf"));
        QCOMPARE(getFile(QStringLiteral("../out.drf"), prefix, QStringLiteral("/Users/u/batch"), false), QString());
    }

    void checks()
    {
        // The result is a code: 0 usable, 1 folder not writable, 2 file already there, 3 outside
        // the server's prefix, 4 bad name or missing file. The fourth argument refuses an existing
        // file, the fifth goes with the server folder, and the sixth demands that the file exists:
        // old.drf gives 2 with the fourth set and 0 with the sixth.
        const QString prefix = QStringLiteral("/studies/s1/drf/");
        QTemporaryDir dir;
        QCOMPARE(checkFile(QStringLiteral("/tmp/out.drf"), prefix, QStringLiteral("VX:"), false, true, false), 3);
        QCOMPARE(checkFile(QStringLiteral("out.drf"), prefix, QStringLiteral("VX:"), true, true, false), 0);
        QCOMPARE(checkFile(QStringLiteral("a b.drf"), prefix, dir.path(), false, false, false), 4);
        writeFile(dir.filePath(QStringLiteral("old.drf")), "# x\r\n");
        QCOMPARE(checkFile(QStringLiteral("old.drf"), prefix, dir.path(), true, false, false), 2);
        QCOMPARE(checkFile(QStringLiteral("old.drf"), prefix, dir.path(), false, false, true), 0);
        QCOMPARE(checkFile(QStringLiteral("new.drf"), prefix, dir.path(), false, false, true), 4);
        QCOMPARE(checkFile(QStringLiteral("new.drf"), prefix, dir.path(), true, false, false), 0);
        // A missing folder counts as usable, and is not made by the check.
        QCOMPARE(checkFile(QStringLiteral("a/b/new.drf"), prefix, dir.path(), false, false, false), 0);
        QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("a"))));
        QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::ExeOwner);
        // Permission bits do not bind the superuser. If the folder still counts as writable after
        // the change, the refusals below cannot be provoked and are skipped.
        const bool root = QFileInfo(dir.path()).isWritable();
        if (!root) {
            // The call that gave 0 above now gives 1: as a and b do not exist, the nearest folder
            // that does decides.
            QCOMPARE(checkFile(QStringLiteral("a/b/new.drf"), prefix, dir.path(), false, false, false), 1);
            // The existing file is reported ahead of the folder that cannot be written, so this is
            // 2 and not 1.
            QCOMPARE(checkFile(QStringLiteral("old.drf"), prefix, dir.path(), true, false, false), 2);
        }
        // Write permission has to come back, or QTemporaryDir could not delete old.drf at the end.
        QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    void setFiles()
    {
        QTemporaryDir dir;
        BatchActionOdrf odrf;
        odrf.folder = QStringLiteral("VX:");
        odrf.drfPrefix = QStringLiteral("/studies/s1/drf/");
        QVERIFY(odrf.setFile(QString()));
        // The extension is compared with case, so .DRF is refused just as .txt is.
        QVERIFY(!odrf.setFile(QStringLiteral("out.DRF")));
        QVERIFY(!odrf.setFile(QStringLiteral("out.txt")));
        QVERIFY(odrf.setFile(QStringLiteral("/studies/s1/drf/out.drf")));
        QCOMPARE(odrf.file, QStringLiteral("out.drf"));
        QCOMPARE(odrf.shortName, QStringLiteral("out.drf"));
        QVERIFY(!odrf.setFile(QStringLiteral("/tmp/out.drf")));

        BatchActionOdrf local;
        local.folder = dir.path();
        QVERIFY(local.setFile(QStringLiteral("out.drf")));
        QCOMPARE(local.file, dir.filePath(QStringLiteral("out.drf")));
        // Locally file holds the full path and shortName what follows the folder, with its slash;
        // for the server both are the same relative name.
        QCOMPARE(local.shortName, QStringLiteral("/out.drf"));
        QVERIFY(local.setFile(QStringLiteral("deep/er/out.drf")));
        // Setting a name makes no folder; startOdrf does that when the output is opened.
        QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("deep"))));

        BatchActionLog log;
        log.folder = QStringLiteral("VX:");
        log.batchPrefix = QStringLiteral("/studies/s1/batch/");
        QVERIFY(log.setFile(QStringLiteral("/studies/s1/batch/sub/night.xml"), false, false));
        QCOMPARE(log.file, QStringLiteral("sub/night.xml"));
        QVERIFY(!log.setFile(QStringLiteral("../night.xml"), false, false));

        BatchActionLog localLog;
        localLog.folder = dir.path();
        // The last argument demands an existing file: the same name is refused with it and
        // accepted without it two steps below. Neither call makes the folder sub.
        QVERIFY(!localLog.setFile(QStringLiteral("sub/missing.xml"), false, true));
        QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("sub"))));
        QVERIFY(localLog.setFile(QStringLiteral("sub/missing.xml"), false, false));
        QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("sub"))));
        QCOMPARE(localLog.shortName, QStringLiteral("/sub/missing.xml"));
        writeFile(dir.filePath(QStringLiteral("old.xml")), "<BATCHLOG/>");
        // With both flags set, the file is also read into logText.
        QVERIFY(localLog.setFile(QStringLiteral("old.xml"), true, true));
        QCOMPARE(localLog.logText.text(), QStringLiteral("<BATCHLOG/>"));
    }

    void listLines()
    {
        QTemporaryDir dir;
        BatchActionLog log;
        log.folder = dir.path();
        log.studyNumber = 254;
        QString ctl, line;
        writeFile(dir.filePath(QStringLiteral("n.ctl")), "<?xml version=\"1.0\"?>\n<BATCHLIST version=\"1.0\">\n");
        QVERIFY(log.checkFile(QStringLiteral("n.ctl"), ctl, line));
        QCOMPARE(ctl, QStringLiteral("C|n.ctl"));
        QVERIFY(line.isEmpty());
        writeFile(dir.filePath(QStringLiteral("run.xml")), runLog());
        QVERIFY(log.checkFile(QStringLiteral("run.xml"), ctl, line));
        // A call clears the text that does not apply: ctl still held the control file's entry from
        // the call before.
        QVERIFY(ctl.isEmpty());
        // The entry is made of the control file, the log, the start of the run and the user, whose
        // blanks are reduced to one. The log is listed although its text breaks off after the
        // opening R tag.
        QCOMPARE(line, QStringLiteral("L|nightly.ctl|run.xml|2026/12/18 02:05:09|Mona Monitor"));
        QByteArray late(199, '\n');
        writeFile(dir.filePath(QStringLiteral("late.ctl")), late + "<BATCHLIST>\n");
        QVERIFY(!log.checkFile(QStringLiteral("late.ctl"), ctl, line));
        writeFile(dir.filePath(QStringLiteral("indented.ctl")), "  <BATCHLIST>\n");
        QVERIFY(!log.checkFile(QStringLiteral("indented.ctl"), ctl, line));
        // A sound log, but of study 12, while the action is set to 254; such a log is left out of
        // the list.
        writeFile(dir.filePath(QStringLiteral("other.xml")), runLog("12"));
        QVERIFY(!log.checkFile(QStringLiteral("other.xml"), ctl, line));
        QVERIFY(!log.checkFile(QStringLiteral("none.xml"), ctl, line));
    }

    void digest_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<int>("study");
        QTest::addColumn<QString>("message");
        // An empty message stands for success. The text has no closing tags, so the digest must
        // not depend on reaching the end of the document.
        QTest::newRow("current run") << runLog() << 254 << "";
        // Date and time are taken from the HN entry marked cur="1". Without the mark, or with 0,
        // they count as missing although the DT and TM tags are there.
        QTest::newRow("no cur") << runLog("254", "") + "</R></BATCHLOG>\n" << 254 << "unable to read tag DT or TM";
        QTest::newRow("cur 0") << runLog("254", " cur=\"0\"") + "</R></BATCHLOG>\n"
                               << 254 << "unable to read tag DT or TM";
        // 0 is no wildcard: a log of study 12 is still refused.
        QTest::newRow("study 0") << runLog("12") << 0 << "log belongs to another study '12'";
        QTest::newRow("study abc") << runLog("abc") << 254 << "invalid study 'abc'";
        QTest::newRow("control file") << QByteArray("<BATCHLIST><BATCH name=\"a\"/></BATCHLIST>") << 254
                                      << "invalid batch log file";
        // 300 entries of 17 characters and no closing tag: the message must be the same as for the
        // short control file, not an XML error about the end of the text.
        QByteArray many = "<BATCHLIST>";
        for (int i = 0; i < 300; ++i)
            many += "<BATCH name=\"a\"/>";
        QTest::newRow("long control file") << many << 254 << "invalid batch log file";
        QTest::newRow("not xml") << QByteArray("just words") << 254 << "error at line 1: Start tag expected.";
        QByteArray noUser = runLog();
        // The text must match runLog's to the blank; otherwise nothing is cut out and the row
        // tests a complete log.
        noUser.replace("<USER>  Mona   Monitor </USER>", "");
        QTest::newRow("no user") << noUser + "</R></BATCHLOG>" << 254 << "unable to read tag USER";
        QByteArray noSrc = runLog();
        noSrc.replace("<SRC>nightly.ctl</SRC>", "");
        QTest::newRow("no src") << noSrc + "</R></BATCHLOG>" << 254 << "unable to read tag SRC";
    }

    void digest()
    {
        QFETCH(QByteArray, text);
        QFETCH(int, study);
        QFETCH(QString, message);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("run.xml"));
        writeFile(path, text);
        BatchActionLog log;
        log.file = path;
        log.studyNumber = study;
        // A mark to show whether a failed digest has touched the field.
        log.user = QStringLiteral("earlier");
        QString got;
        QCOMPARE(log.parseXmlLog(got), message.isEmpty());
        QCOMPARE(got, message);
        if (message.isEmpty()) {
            QCOMPARE(log.runDateTime, QStringLiteral("2026/12/18 02:05:09"));
            QCOMPARE(log.user, QStringLiteral("Mona Monitor"));
            QCOMPARE(log.ctlShortName, QStringLiteral("nightly.ctl"));
            // Joined from the log's CWD and SRC with a slash.
            QCOMPARE(log.ctlPath, QStringLiteral("/studies/254/batch/nightly.ctl"));
        } else {
            // Fields are taken over only when the digest succeeds. In the row without SRC the log
            // does name a user, yet "earlier" must stay.
            QCOMPARE(log.user, QStringLiteral("earlier"));
        }
    }

    void digestWithoutFolderText()
    {
        QTemporaryDir dir;
        QByteArray text = runLog();
        text.replace("<CWD>/studies/254/batch</CWD>", "");
        writeFile(dir.filePath(QStringLiteral("run.xml")), text);
        BatchActionLog log;
        log.file = dir.filePath(QStringLiteral("run.xml"));
        // Takes the place of the CWD tag cut out above, so the control path becomes
        // /Users/u/batch/nightly.ctl.
        log.folder = QStringLiteral("/Users/u/batch");
        log.studyNumber = 254;
        QString message;
        QVERIFY2(log.parseXmlLog(message), qPrintable(message));
        QCOMPARE(log.ctlPath,
            QStringLiteral("/Users/u/batch/night.ctl").replace(QLatin1String("night."), QLatin1String("nightly.")));
        // No file name and a name that cannot be opened are told apart by their messages; each
        // failure overwrites the text of the one before.
        BatchActionLog empty;
        QVERIFY(!empty.parseXmlLog(message));
        QCOMPARE(message, QStringLiteral("invalid log file"));
        empty.file = dir.filePath(QStringLiteral("missing.xml"));
        QVERIFY(!empty.parseXmlLog(message));
        QCOMPARE(message, QStringLiteral("unable to open log file"));
    }
};

OST_TEST(BatchActionsTest)
#include "tst_batchactions.moc"
