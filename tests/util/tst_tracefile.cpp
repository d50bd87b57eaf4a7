#include "OstTest.h"
#include "TestSupport.h"

#include "util/OutputFile.h"
#include "util/TraceFile.h"

#include <QTemporaryDir>

#include <unistd.h>

// A trace appended to part by part while other runs append to the same
// file (a second window, a batch run beside a window): each part goes after
// the file's last byte, and neither a part with nothing new nor a failed
// one cuts a line another run wrote.
class TraceFileTest : public QObject
{
    Q_OBJECT

    QTemporaryDir dir;

private slots:
    void cleanup() { OutputFile::failWriteForTests(0); }

    void twoRunsTracingIntoOneFileKeepEachOthersLines()
    {
        const QString file = dir.filePath(QStringLiteral("trace.txt"));
        QVERIFY(ost::writeFileBytes(file, "the old trace\n"));
        TraceFile window(file);
        TraceFile batch(file);
        QVERIFY(window.start(false));
        QVERIFY(batch.start(false));
        QVERIFY(window.write("window: first\n") > 0 && window.settle());
        QVERIFY(batch.write("batch: first\n") > 0 && batch.settle());
        QByteArray expected = "the old trace\nwindow: first\nbatch: first\n";
        QCOMPARE(ost::fileBytes(file), expected);
        // The window's trace ends with nothing new: the batch's line stays.
        QVERIFY(window.end());
        QCOMPARE(ost::fileBytes(file), expected);

        // A part the disk refuses part way goes, and only it.
        TraceFile third(file);
        QVERIFY(third.start(false));
        QVERIFY(third.write(QByteArray(100000, 't')) > 0);
        OutputFile::failWriteForTests(2);
        QVERIFY(!third.settle());
        OutputFile::failWriteForTests(0);
        QVERIFY(third.failureToTell());
        QCOMPARE(third.errorString(), QStringLiteral("No space left on device"));
        QCOMPARE(ost::fileBytes(file), expected);
        QVERIFY(batch.write("batch: second\n") > 0 && batch.end());
        expected += "batch: second\n";
        QCOMPARE(ost::fileBytes(file), expected);

        // A file emptied meanwhile stays empty, never filled back to its old
        // length, and then holds only what is appended after.
        TraceFile last(file);
        QVERIFY(last.start(false));
        QVERIFY(last.write("last: first\n") > 0 && last.settle());
        QCOMPARE(::truncate(QFile::encodeName(file).constData(), 0), 0);
        QVERIFY(last.end());
        QCOMPARE(ost::fileBytes(file), QByteArray());
        TraceFile after(file);
        QVERIFY(after.start(false));
        QVERIFY(after.write("after\n") > 0 && after.end());
        QCOMPARE(ost::fileBytes(file), QByteArray("after\n"));
        QCOMPARE(ost::filesIn(dir.path()), QStringList { QStringLiteral("trace.txt") });
    }
};
OST_TEST(TraceFileTest)
#include "tst_tracefile.moc"
