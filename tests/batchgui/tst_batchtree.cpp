/*
 * Feeds run logs to a BatchTree, as small XML files in a temporary directory or as server lines,
 * and checks which items appear and which log is open. addBatchFileList and addServerLogList
 * return how many logs were taken, and the former also fills an error text. BatchLogSelected
 * carries the chosen log, or null when none is open, so the tests watch it together with
 * openLogItem. The study is set before logs are added, because a local log of another study is
 * refused.
 */
#include "OstTest.h"

#include "batch/BatchAction.h"
#include "batch/gui/BatchFile.h"
#include "batch/gui/BatchTree.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {

// A run log of study 254 made by control file src, started at day/hour.
QString writeLog(const QTemporaryDir &dir, const QString &name, const QString &day, const QString &hour,
    const QString &src = QStringLiteral("nightly.ctl"), int study = 254)
{
    // An existing file of that name is overwritten, which is how a later run into the same log is
    // imitated.
    const QString path = dir.filePath(name);
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return QString();
    // The four values go in by one arg() call, so a percent sign in one of them is not taken for a
    // place marker. Day 17 and hour 02 are read back as "2026/12/17 02:00:00", and CWD with SRC as
    // "/study/batch/nightly.ctl".
    f.write(QStringLiteral("<?xml version=\"1.0\"?>\n<BATCHLOG version=\"1.0\" n=\"vitals\">\n"
                           " <HL><HN fd=\"1\" cur=\"1\"><DT><YY>2026</YY><MM>12</MM><DD>%1</DD></DT>"
                           "<TM><HR>%2</HR><MI>00</MI><SC>00</SC></TM></HN></HL>\n"
                           " <H><STUDY>%3</STUDY><CWD>/study/batch</CWD><SRC>%4</SRC><USER>monitor</USER></H>\n"
                           "</BATCHLOG>\n")
                .arg(day, hour, QString::number(study), src)
                .toUtf8());
    // The file is closed when f goes out of scope, so its text is on disk before the caller hands
    // the path to a tree.
    return path;
}

// The caller owns the spy. It records only what is sent after this call, so the place of the call
// in a test decides which signals count.
QSignalSpy *selections(BatchTree &tree)
{
    return new QSignalSpy(&tree, &BatchTree::BatchLogSelected);
}

// Null means either that no signal has come or that the last one carried no log; tests that must
// tell these apart also check the spy's count.
BatchActionLog *lastSelected(const QSignalSpy &spy)
{
    return spy.isEmpty() ? nullptr : spy.last().at(0).value<BatchActionLog *>();
}

} // namespace

// The tree of run logs: grouping by control file, order, duplicates and
// replacements, the open log and what the page is told.
class BatchTreeTest : public QObject
{
    Q_OBJECT

private slots:
    // The pointer type must be known to the meta-type system so that a spy can store the signal's
    // argument and value() can give it back.
    void initTestCase() { qRegisterMetaType<BatchActionLog *>(); }

    void modelKeepsItsOrder()
    {
        BatchFile file(QStringLiteral("a.ctl"), QStringLiteral("a.ctl"));
        // The dates come out of order and one comes twice, to test both the sorting and the
        // handling of equal keys.
        for (const char *when : { "2026/12/17", "2026/12/15", "2026/12/16", "2026/12/16" }) {
            auto *log = new BatchActionLog;
            log->file = QString::fromLatin1(when);
            log->runDateTime = QString::fromLatin1(when);
            file.addLog(log);
        }
        QStringList order;
        for (const BatchActionLog *log : file.logs)
            order << log->runDateTime;
        QCOMPARE(order, QStringList({ "2026/12/15", "2026/12/16", "2026/12/16", "2026/12/17" }));
        // Of two logs with the same name the first in order is found, here index 1, after the log
        // of the 15th.
        QVERIFY(file.findLog(QStringLiteral("2026/12/16")) == file.logs.at(1));
        // Just one of the two equal logs goes and the unknown name changes nothing, so four logs
        // become three.
        file.removeLog(QStringLiteral("2026/12/16"));
        file.removeLog(QStringLiteral("none"));
        QCOMPARE(file.logs.size(), 3);

        BatchFileList list;
        for (const char *name : { "VX:b", "/c", "VX:a" })
            list.addFile(new BatchFile(QString::fromLatin1(name), QString()));
        // Names sort by character code: "/" comes before "V", so local paths stand ahead of those
        // with the "VX:" prefix.
        QCOMPARE(list.files.at(0)->ctlName, QStringLiteral("/c"));
        QCOMPARE(list.files.at(2)->ctlName, QStringLiteral("VX:b"));
        QVERIFY(list.findFile(QStringLiteral("VX:a")) == list.files.at(1));
    }

    void oneLogOpensAtOnceAndAgainIsADuplicate()
    {
        QTemporaryDir dir;
        const QString path = writeLog(dir, QStringLiteral("nightly.log"), QStringLiteral("17"), QStringLiteral("02"));
        BatchTree tree;
        tree.setStudy(254);
        std::unique_ptr<QSignalSpy> spy(selections(tree));
        QString errors;
        // A single added log is opened straight away, with its control file expanded and its text
        // loaded.
        QCOMPARE(tree.addBatchFileList({ path }, errors), 1);
        QVERIFY(errors.isEmpty());
        QCOMPARE(tree.topLevelItemCount(), 1);
        QTreeWidgetItem *top = tree.topLevelItem(0);
        QCOMPARE(top->text(0), QStringLiteral("nightly.ctl"));
        QCOMPARE(top->toolTip(0), QStringLiteral("/study/batch/nightly.ctl"));
        QVERIFY(top->isExpanded());
        QCOMPARE(top->child(0)->text(0), path);
        QCOMPARE(top->child(0)->toolTip(0),
            QStringLiteral("File name: %1\nLast started: 2026/12/17 02:00:00\nPerformed by: monitor").arg(path));
        BatchActionLog *open = lastSelected(*spy);
        QVERIFY(open);
        QVERIFY(open->logText.text().contains(QLatin1String("<BATCHLOG")));

        // The same file with the same start time counts as nothing added, but it is no error
        // either: the text stays empty and the same log object stays open.
        QCOMPARE(tree.addBatchFileList({ path }, errors), 0);
        QVERIFY(errors.isEmpty());
        QCOMPARE(top = tree.topLevelItem(0), tree.topLevelItem(0));
        QCOMPARE(tree.topLevelItem(0)->childCount(), 1);
        QVERIFY(lastSelected(*spy) == open);

        // closeLog(false) empties the texts quietly; openLog loads them again.
        const int before = spy->count();
        tree.closeLog(false);
        QVERIFY(open->logText.isEmpty());
        QCOMPARE(spy->count(), before);
        tree.openLog(true);
        QVERIFY(!open->logText.isEmpty());
        QVERIFY(lastSelected(*spy) == open);

        tree.clear();
        QCOMPARE(tree.topLevelItemCount(), 0);
        // One signal in all has come since the count was taken, over closeLog(false),
        // openLog(true) and clear() together.
        QCOMPARE(spy->count(), before + 1);
        QVERIFY(!tree.openLogItem);
    }

    void rewrittenLogReplacesAndReopens()
    {
        QTemporaryDir dir;
        const QString path = writeLog(dir, QStringLiteral("nightly.log"), QStringLiteral("16"), QStringLiteral("02"));
        BatchTree tree;
        tree.setStudy(254);
        QString errors;
        tree.addBatchFileList({ path }, errors);
        // The spy is made after the first adding, so what it holds comes from the replacement
        // alone.
        std::unique_ptr<QSignalSpy> spy(selections(tree));
        writeLog(dir, QStringLiteral("nightly.log"), QStringLiteral("17"), QStringLiteral("03"));
        // The path is already listed but the start time differs, so the log is taken and counts as
        // 1, while the control file still has one child. The open log must be the new object,
        // since the pointer and text of the old one are out of date.
        QCOMPARE(tree.addBatchFileList({ path }, errors), 1);
        QCOMPARE(tree.topLevelItem(0)->childCount(), 1);
        BatchActionLog *open = lastSelected(*spy);
        QVERIFY(open);
        QCOMPARE(open->runDateTime, QStringLiteral("2026/12/17 03:00:00"));
        QVERIFY(open->logText.text().contains(QLatin1String("<DD>17</DD>")));
        QVERIFY(tree.openLogItem && tree.openLogItem->getBatchLog() == open);
    }

    void twoLogsOnlyExpandAndKeepRunOrder()
    {
        QTemporaryDir dir;
        // The later run is written and added first, so the order of the children can only come
        // from the start times, not from the order of adding or the file names.
        const QString later = writeLog(dir, QStringLiteral("b.log"), QStringLiteral("17"), QStringLiteral("02"));
        const QString earlier = writeLog(dir, QStringLiteral("a2.log"), QStringLiteral("15"), QStringLiteral("02"));
        BatchTree tree;
        tree.setStudy(254);
        std::unique_ptr<QSignalSpy> spy(selections(tree));
        QString errors;
        QCOMPARE(tree.addBatchFileList({ later, earlier }, errors), 2);
        QTreeWidgetItem *top = tree.topLevelItem(0);
        QVERIFY(top->isExpanded());
        QCOMPARE(top->child(0)->text(0), earlier);
        QCOMPARE(top->child(1)->text(0), later);
        // Adding several logs opens none of them: the page gets one signal with null, which tells
        // it to show no log.
        QCOMPARE(spy->count(), 1);
        QVERIFY(!lastSelected(*spy));
        QVERIFY(!tree.openLogItem);

        // Return on a log item does nothing; on the control file it collapses.
        tree.slotReturnPressed(top->child(0));
        QVERIFY(top->isExpanded());
        tree.openItem(static_cast<BatchTreeItem *>(top->child(1)));
        QCOMPARE(lastSelected(*spy)->file, later);
        // Collapsing the control file that holds the open log closes that log, and the page is
        // told with a null pointer.
        tree.slotReturnPressed(top);
        QVERIFY(!top->isExpanded());
        QVERIFY(!lastSelected(*spy));
        QVERIFY(!tree.openLogItem);
    }

    void failuresAreReportedAndTheRestAdded()
    {
        QTemporaryDir dir;
        const QString good = writeLog(dir, QStringLiteral("good.log"), QStringLiteral("17"), QStringLiteral("02"));
        // Well formed, but of study 7 while the tree is set to 254, so it is refused with a
        // message of its own.
        const QString other
            = writeLog(dir, QStringLiteral("other.log"), QStringLiteral("17"), QStringLiteral("02"), "x.ctl", 7);
        const QString odd = dir.filePath(QStringLiteral("odd.log"));
        QFile f(odd);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // The XML reader turns the entities into "<b>", which is no study number; the message must
        // show it escaped again.
        f.write("<BATCHLOG><H><STUDY>&lt;b&gt;</STUDY></H></BATCHLOG>");
        // f lives on to the end of the test, so it is closed by hand to get its text to disk
        // before the tree reads it.
        f.close();
        const QString missing = dir.filePath(QStringLiteral("missing.log"));
        BatchTree tree;
        tree.setStudy(254);
        QString errors;
        // One bad file does not stop the others: of the four only good.log is added, though it
        // stands after the missing one.
        QCOMPARE(tree.addBatchFileList({ missing, good, other, odd }, errors), 1);
        QVERIFY2(errors.startsWith(QLatin1String("Unable to add the following files:<hr>")), qPrintable(errors));
        QVERIFY(errors.contains(
            QStringLiteral("<b>%1:</b><br>&nbsp;&nbsp;- invalid log file or no permission<br><br>").arg(missing)));
        QVERIFY2(
            errors.contains(QStringLiteral("<b>%1:</b><br>&nbsp;&nbsp;- log belongs to another study '7'").arg(other)),
            qPrintable(errors));
        // What the file says is escaped: the text is shown as HTML.
        QVERIFY2(errors.contains(QStringLiteral("- invalid study '&lt;b&gt;'")), qPrintable(errors));
        QCOMPARE(tree.topLevelItemCount(), 1);
    }

    void serverLinesAndLocalLogsSideBySide()
    {
        QTemporaryDir dir;
        const QString path = writeLog(dir, QStringLiteral("nightly.log"), QStringLiteral("17"), QStringLiteral("02"));
        BatchTree tree;
        tree.setStudy(254);
        QString errors;
        tree.addBatchFileList({ path }, errors);
        // The fourth part takes the rest of the line, separators included, so the user is
        // "mon|itor". The second line has only three parts and is skipped, hence the result 1.
        QCOMPARE(
            tree.addServerLogList({ QStringLiteral("/study/batch/nightly.ctl|nightly.log|2026/12/17 02:00:00|mon|itor"),
                QStringLiteral("short|line|only") }),
            1);
        // Both logs belong to the same control file path, yet the server's copy gets a top item of
        // its own, because its name carries the "VX:" prefix.
        QCOMPARE(tree.topLevelItemCount(), 2);
        auto *local = static_cast<BatchTreeItem *>(tree.topLevelItem(0));
        auto *server = static_cast<BatchTreeItem *>(tree.topLevelItem(1));
        QCOMPARE(server->text(0), QStringLiteral("VX:/study/batch/nightly.ctl"));
        QCOMPARE(local->getBatchFile()->ctlName, QStringLiteral("/study/batch/nightly.ctl"));
        BatchActionLog *svrLog = server->getBatchFile()->logs.at(0);
        QCOMPARE(svrLog->user, QStringLiteral("mon|itor"));
        QCOMPARE(svrLog->getLogFileName(), QStringLiteral("VX:nightly.log"));
        // The local log was open before and is open again.
        QVERIFY(tree.openLogItem && tree.openLogItem->parent() == local);

        // A run refreshes the listed copy of its log.
        BatchActionLog run;
        // Folder, control path and file name match the server line added above, and by them the
        // listed log is found; the text and start time are what is new.
        run.folder = QStringLiteral("VX:");
        run.ctlPath = QStringLiteral("/study/batch/nightly.ctl");
        run.file = QStringLiteral("nightly.log");
        run.logText = QStringLiteral("<BATCHLOG/>");
        run.runDateTime = QStringLiteral("2026/12/18 04:00:00");
        run.user = QStringLiteral("monitor");
        // A filled HTML text stands for an earlier rendering. The refresh has to empty it, or the
        // page could go on showing the old run.
        svrLog->htmlText = QStringLiteral("<html/>");
        tree.refreshLog(&run);
        QCOMPARE(svrLog->logText.text(), run.logText.text());
        QVERIFY(svrLog->htmlText.isEmpty());
        QVERIFY(tree.findItem(svrLog)->toolTip(0).contains(QLatin1String("2026/12/18 04:00:00")));

        // Collapsing another control file leaves the open log open.
        std::unique_ptr<QSignalSpy> spy(selections(tree));
        // The slots are called directly, with the server item first: the open log lies under the
        // local one, so no signal may come until that one collapses.
        tree.slotAboutToExpand(server);
        tree.slotAboutToCollapse(server);
        QVERIFY(spy->isEmpty());
        tree.slotAboutToCollapse(local);
        QCOMPARE(spy->count(), 1);
        QVERIFY(!tree.openLogItem);
    }

    void heldArrowsMoveOneItem()
    {
        BatchTree tree;
        // The last argument marks the key press as an auto-repeat. A filter that returns true
        // swallows the event, so holding an arrow down moves no further than its first press.
        QKeyEvent repeat(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier, QString(), true);
        QVERIFY(tree.eventFilter(&tree, &repeat));
    }
};

OST_TEST(BatchTreeTest)
#include "tst_batchtree.moc"
