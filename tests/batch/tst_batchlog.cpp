#include "OstTest.h"

#include "batch/BatchAction.h"
#include "batch/BatchHist.h"
#include "batch/BatchList.h"
#include "batch/BatchLog.h"
#include "model/Field.h"
#include "model/Record.h"
#include "model/Study.h"
#include "model/VXdateTime.h"
#include "qc/codes/QcProbMap.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

constexpr int data = 1;
constexpr int msg = 2;
constexpr int qc = 4;

QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

std::unique_ptr<Record> record(qint64 id, int visit, int plate, int status = 1, int level = 1,
    const QString &image = QStringLiteral("2650R0000001"))
{
    return std::make_unique<Record>(
        LocalLine::ofFile(QStringLiteral("%1|%2|%3|254|%4|%5|%6|x|")
                              .arg(QString::number(status), QString::number(level), image, QString::number(plate),
                                  QString::number(visit), QString::number(id))));
}

// A batch with its APPLY, LOG and ODRF actions, the study's fields and
// problem codes, and a folder for the log.
struct Scene
{
    QTemporaryDir dir;
    Study study;
    Field *weight = nullptr;
    Field *sysbp = nullptr;
    QcProbMap codes;
    Batch batch { 1 };
    BatchActionApply *apply = nullptr;
    BatchActionLog *log = nullptr;
    BatchActionOdrf *odrf = nullptr;

    Scene(int logWhich, int logWhen, bool history = false)
    {
        weight = new Field(&study, QStringLiteral("WEIGHT"), true);
        weight->setName(QStringLiteral("WEIGHT"));
        sysbp = new Field(&study, QStringLiteral("SYSBP"), true);
        sysbp->setName(QStringLiteral("SYSBP"));
        codes.initVXcodes();
        codes.insertUserCode(30, QStringLiteral("Out of window"), QC_AutoResolve(0), 1);
        codes.insertUserCode(31, QStringLiteral("Unit mismatch"), QC_AutoResolve(1), 2);
        batch.name = QStringLiteral("vitals");
        auto *action = new BatchAction;
        apply = action->apply = new BatchActionApply;
        apply->which = qc;
        log = action->log = new BatchActionLog;
        log->which = logWhich;
        log->when = logWhen;
        log->history = history;
        log->folder = dir.path();
        log->file = dir.filePath(QStringLiteral("run.xml"));
        log->shortName = QStringLiteral("run.xml");
        batch.setAction(action);
    }

    void addOdrf(int which, int when)
    {
        odrf = batch.action->odrf = new BatchActionOdrf;
        odrf->which = which;
        odrf->when = when;
        odrf->folder = dir.path();
        odrf->file = dir.filePath(QStringLiteral("keys.drf"));
        odrf->shortName = QStringLiteral("keys.drf");
    }

    QString path() const { return log->file; }

    void start(BatchLog &bl)
    {
        bl.setQcProbMap(&codes);
        bl.setBatch(&batch);
        bl.setInput(QStringLiteral("/studies/254/batch"), QStringLiteral("VX:nightly.ctl"));
        QVERIFY2(bl.logStart(254, QStringLiteral("monitor"), QStringLiteral("batchlog.xsl")), qPrintable(bl.errorText));
    }
};

constexpr int allLines = BatchSavedData | BatchSavedQueries | BatchSavedReasons;

// One field check on a record: the frames around what the check logs. A
// record without a failure text was saved: the server took those lines.
template <class F>
void check(BatchLog &bl, Record *r, Field *f, const QString &proc, F entries, const QString &result = QString(),
    int saved = allLines)
{
    bl.logRecordStart(r);
    bl.logFieldStart(f);
    bl.logEcStart(EC_PROC_FIELD_EXIT, proc);
    entries();
    bl.logEcEnd();
    bl.logFieldEnd();
    if (result.isEmpty())
        bl.logRecordSaved(saved);
    bl.logRecordEnd(result);
}

} // namespace

// The run logger: the prologue and header, the record, field and check
// frames written when something is logged, the entries and their counts, a
// failed and a bad record, the output retrieval file, the history of a log
// kept over several runs, and the start's refusals.
class BatchLogTest : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        VXdateTime::setClockForTests(QDateTime(QDate(2016, 3, 3), QTime(9, 5, 7, 42)));
        qputenv("VESSARO_DIR", "/opt/vx");
    }
    void cleanup()
    {
        VXdateTime::setClockForTests(QDateTime());
        qunsetenv("VESSARO_DIR");
    }

    void scriptedRun()
    {
        Scene s(data | msg | qc, 0);
        s.addOdrf(data, 0);
        BatchLog bl;
        s.start(bl);
        bl.nrOk += 4;
        auto r1 = record(1001, 2, 2);
        check(bl, r1.get(), s.weight, QStringLiteral("check_weight"), [&] {
            bl.logData(1, QStringLiteral("WEIGHT"), QStringLiteral("300"), QStringLiteral("136"));
            bl.logAddQc(31, 1, 1, 0, 1, QStringLiteral("WEIGHT"), QStringLiteral("Was it pounds?"), QString());
            bl.logAddQc(5, 1, 1, 0, 1, QStringLiteral("WEIGHT"), QStringLiteral("Range"), QString());
            bl.logEcMsg(QStringLiteral("m"), QStringLiteral("a < b"));
        });
        // The record fails to save: its values and queries count as not
        // done and show c="0"; a message that holds the same text keeps it.
        auto r2 = record(1002, 2, 2, 2, 3);
        check(
            bl, r2.get(), s.weight, QStringLiteral("check_weight"),
            [&] {
                bl.logData(2, QStringLiteral("WEIGHT"), QStringLiteral("1234.5"), QStringLiteral("1234"));
                bl.logAddQc(31, 1, 1, 0, 1, QStringLiteral("WEIGHT"), QStringLiteral("q c=\"1\""), QString());
                bl.logEcSvrMsg(
                    QStringLiteral("w"), QStringLiteral("s"), QStringLiteral("altered: c=\"1\" ]]> c=\"2\""));
            },
            QStringLiteral("record locked"));
        bl.logBadRecord(1003, 2, 2, QStringLiteral("unable to lock"));
        // A reply that changed nothing is no change.
        auto r4 = record(1004, 2, 2);
        check(bl, r4.get(), s.sysbp, QStringLiteral("check_sysbp"), [&] {
            bl.logEditQc(30, 1, 1, 1, 1, QStringLiteral("SYSBP"), QStringLiteral("q"), QString(), QString(), false);
        });
        bl.logSummary();
        QVERIFY(bl.logEnd());

        const QString text = s.log->logText.text();
        QCOMPARE(QString::fromUtf8(readFile(s.path())), text);
        const QStringList lines = text.split(QLatin1Char('\n'));
        QCOMPARE(lines.at(0), QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));
        QCOMPARE(
            lines.at(1), QStringLiteral("<?xml-stylesheet type=\"text/xsl\" href=\"/opt/vx/lib/xsl/batchlog.xsl\"?>"));
        QCOMPARE(lines.at(2), QStringLiteral("<!--DEdavor Version: 2016.0.1-->"));
        QCOMPARE(lines.at(3), QStringLiteral("<!DOCTYPE BATCHLOG ["));
        QCOMPARE(lines.at(10), QStringLiteral("]>"));
        QCOMPARE(lines.at(11), QStringLiteral("<BATCHLOG version=\"1.0\" n=\"vitals\">"));
        QVERIFY(text.contains(QStringLiteral("  <HN fd=\"1\" cur=\"1\">\n   <DT>\n    <YY>2016</YY>\n    <MM>03</MM>\n"
                                             "    <DD>03</DD>\n   </DT>\n   <TM>\n    <HR>09</HR>\n    <MI>05</MI>\n"
                                             "    <SC>07</SC>\n   </TM>\n  </HN>\n </HL>\n <STUDY>254</STUDY>\n"
                                             " <CWD>/studies/254/batch</CWD>\n <SRC>nightly.ctl</SRC>\n"
                                             " <USER>monitor</USER>\n <OUTLOG>")));
        QVERIFY(text.contains(QStringLiteral(" <OUTDRF>%1</OUTDRF>\n").arg(s.odrf->file)));
        QVERIFY(!text.contains(QStringLiteral("DEdavor_Log_History_Start")));
        QCOMPARE(bl.startTimeText, QStringLiteral("9:5:7.42"));
        QCOMPARE(s.log->runDateTime, QStringLiteral("2016/03/03 09:05:07"));

        QVERIFY(text.contains(
            QStringLiteral(" <!--Begin record (1001,2,2) at 9:5:7.42-->\n <R>\n"
                           "  <K i=\"1001\" v=\"2\" p=\"2\"/>\n  <A s=\"1\" l=\"1\" im=\"2650R0000001\"/>\n"
                           "  <V n=\"WEIGHT\">\n   <E w=\"fx\" n=\"check_weight\">\n"
                           "    <D fr=\"1\" c=\"1\">\n")));
        QVERIFY(text.contains(
            QStringLiteral("<Q fr=\"1\" pr=\"31\" u=\"1\" f=\"1\" st=\"0\" c=\"1\" prlbl=\"Unit mismatch\">")));
        QVERIFY(text.contains(QStringLiteral("<Q fr=\"1\" pr=\"5\" u=\"1\" f=\"1\" st=\"0\" c=\"1\">")));
        QVERIFY(text.contains(QStringLiteral("<M fr=\"1\" t=\"m\">a &lt; b</M>")));

        // The failed record.
        const QString failed = text.mid(text.indexOf(QStringLiteral("Begin record (1002")));
        QVERIFY(failed.contains(QStringLiteral("<A s=\"2\" l=\"3\"")));
        QVERIFY(failed.contains(QStringLiteral("<D fr=\"1\" c=\"0\">")));
        QVERIFY(failed.contains(QStringLiteral("st=\"0\" c=\"0\" prlbl=\"Unit mismatch\">")));
        QVERIFY(failed.contains(QStringLiteral("<QR>q c=&quot;1&quot;</QR>")));
        QVERIFY(failed.contains(
            QStringLiteral("<M fr=\"1\" sv=\"w\" t=\"s\"><![CDATA[altered: c=\"1\" ]]]]><![CDATA[> c=\"2\"]]></M>")));
        QVERIFY(failed.contains(QStringLiteral("  <M sv=\"e\" t=\"s\"><![CDATA[record locked]]></M>\n </R>")));
        // The bad record: R with K and M, no A and no comment.
        QVERIFY(text.contains(QStringLiteral(" <R>\n  <K i=\"1003\" v=\"2\" p=\"2\"/>\n"
                                             "  <M fr=\"1\" sv=\"e\" t=\"s\"><![CDATA[unable to lock]]></M>\n </R>")));
        QVERIFY(!text.contains(QStringLiteral("Begin record (1003")));
        QVERIFY(!text.contains(QStringLiteral("1004")));

        QVERIFY(text.contains(QStringLiteral("<NR ok=\"4\"/>")));
        QVERIFY(text.contains(QStringLiteral("<NSM ok=\"1\"/>")));
        QVERIFY(text.contains(QStringLiteral("<ND apply=\"0\" ok=\"1\" notok=\"1\" trunc=\"0\"/>")));
        QVERIFY(text.contains(QStringLiteral("<NQ apply=\"1\" ok=\"2\" notok=\"1\"/>")));
        QVERIFY(text.contains(QStringLiteral("<NEQ apply=\"1\" ok=\"1\" notok=\"0\"/>")));
        QVERIFY(text.contains(QStringLiteral("<NM apply=\"0\" ok=\"1\"/>")));
        QVERIFY(text.contains(QStringLiteral("<NODRF ok=\"2\"/>\n </SUMMARY>\n</BATCHLOG>")));
        QVERIFY(text.contains(QStringLiteral("<NSEC>0</NSEC>")));

        // The output retrieval file got the two records whose data changed.
        const QByteArray keys = readFile(s.odrf->file);
        QCOMPARE(keys.count("\r\n"), 4);
        QVERIFY(keys.contains("1001|    2|    2|\r\n"));
        QVERIFY(keys.contains("1002|    2|    2|\r\n"));

        // The log reads back through the history reader.
        BatchHist hist;
        QVERIFY2(hist.read(s.path()), qPrintable(hist.errorText));
        QCOMPARE(hist.records.size(), 3);
        QCOMPARE(hist.records.at(1)->fields.first()->checks.first()->messages.first()->text,
            QStringLiteral("altered: c=\"1\" ]]> c=\"2\""));
        QCOMPARE(hist.records.at(1)->messages.first()->text, QStringLiteral("record locked"));
    }

    // What a check did on the record being processed is done only for the
    // lines the server took with the record's save; another page's query,
    // written by itself, keeps its own outcome.
    void doneOnlyWhatTheSaveTook_data()
    {
        QTest::addColumn<int>("saved");
        QTest::newRow("nothing sent") << 0;
        QTest::newRow("queries") << int(BatchSavedQueries);
        QTest::newRow("data and reasons") << (BatchSavedData | BatchSavedReasons);
        QTest::newRow("all") << allLines;
    }

    void doneOnlyWhatTheSaveTook()
    {
        QFETCH(int, saved);
        Scene s(data | msg | qc, 0);
        BatchLog bl;
        s.start(bl);
        auto r = record(1001, 2, 2);
        check(
            bl, r.get(), s.weight, QStringLiteral("check_weight"),
            [&] {
                bl.logData(1, QStringLiteral("WEIGHT"), QStringLiteral("300"), QStringLiteral("136"));
                bl.logData(2, QStringLiteral("WEIGHT"), QStringLiteral("136"), QStringLiteral("136.1"));
                bl.logRsn(1, QStringLiteral("WEIGHT"), QStringLiteral("pounds"), true);
                bl.logAddQc(31, 1, 1, 1, 1, QStringLiteral("WEIGHT"), QStringLiteral("Pounds?"), QString());
                bl.logEditQc(
                    30, 1, 1, 1, 1, QStringLiteral("WEIGHT"), QStringLiteral("Range"), QString(), QString(), true);
                bl.logDelMpQc(1, 1001, 2, 2);
                bl.logAddMpQc(23, 1, 1, 1, 1, 1001, 3, 2, QStringLiteral("Missing"), QString());
                bl.logAddQc(5, 1, 1, 1, 0, QStringLiteral("WEIGHT"), QStringLiteral("Refused"), QString());
            },
            QString(), saved);
        bl.logSummary();
        QVERIFY(bl.logEnd());
        const QString text = s.log->logText.text();
        const auto done = [&](const char *start, int lines) {
            return QStringLiteral("%1 c=\"%2\"").arg(QLatin1String(start)).arg((saved & lines) ? 1 : 0);
        };
        const int d = (saved & BatchSavedData) ? 1 : 0;
        const int q = (saved & BatchSavedQueries) ? 1 : 0;
        QVERIFY2(text.contains(done("<D fr=\"1\"", BatchSavedData)), qPrintable(text));
        QVERIFY(text.contains(QStringLiteral("<D fr=\"1\" c=\"%1\">").arg(d ? 2 : 0)));
        QVERIFY(text.contains(done("<S fr=\"1\"", BatchSavedReasons)));
        QVERIFY(text.contains(done("st=\"1\"", BatchSavedQueries) + QStringLiteral(" prlbl=\"Unit mismatch\">")));
        QVERIFY(text.contains(QStringLiteral("<EQ fr=\"1\" pr=\"30\" u=\"1\" f=\"1\" st=\"1\" c=\"%1\"").arg(q)));
        // This page's missing-page query goes with its queries; another
        // page's was written at once.
        QVERIFY2(text.contains(QStringLiteral("<MX fr=\"1\" c=\"%1\">\n     <K i=\"1001\" v=\"2\"").arg(q)),
            qPrintable(text));
        QVERIFY(text.contains(QStringLiteral("<MQ fr=\"1\" pr=\"23\" u=\"1\" f=\"1\" st=\"1\" c=\"1\"")));
        QVERIFY(text.contains(QStringLiteral("<Q fr=\"1\" pr=\"5\" u=\"1\" f=\"1\" st=\"1\" c=\"0\">")));
        QVERIFY(text.contains(
            QStringLiteral("<ND apply=\"0\" ok=\"%1\" notok=\"%2\" trunc=\"%1\"/>").arg(d ? 1 : 0).arg(d ? 0 : 2)));
        QVERIFY(
            text.contains(QStringLiteral("<NQ apply=\"1\" ok=\"%1\" notok=\"%2\"/>").arg(q ? 1 : 0).arg(q ? 1 : 2)));
        QVERIFY(text.contains(QStringLiteral("<NEQ apply=\"1\" ok=\"%1\" notok=\"%2\"/>").arg(q).arg(1 - q)));
        QVERIFY(text.contains(QStringLiteral("<NMX apply=\"1\" ok=\"%1\" notok=\"%2\"/>").arg(q).arg(1 - q)));
        QVERIFY(text.contains(QStringLiteral("<NMQ apply=\"1\" ok=\"1\" notok=\"0\"/>")));
    }

    // What the LOG action's which and when select.
    void modes_data()
    {
        QTest::addColumn<int>("which");
        QTest::addColumn<int>("when");
        QTest::addColumn<QStringList>("present");
        QTest::addColumn<QStringList>("absent");
        QTest::newRow("all, none: nothing logged") << 0 << 1 << QStringList {} << QStringList { "<R>", "<V ", "<E " };
        QTest::newRow("all: every check, changed or not")
            << qc << 1 << QStringList { "Begin record (1001", "<E w=\"fn\" n=\"quiet\"/>", "<EQ ", "<D ", "<S " }
            << QStringList {};
        QTest::newRow("changes, data: queries too")
            << data << 0 << QStringList { "<D ", "<Q ", "<S " } << QStringList { "<M ", "quiet", "<EQ " };
        QTest::newRow("changes, qc: no values")
            << qc << 0 << QStringList { "<Q ", "<MQ ", "<MX " } << QStringList { "<D ", "<S ", "<EQ " };
        QTest::newRow("changes, msg only")
            << msg << 0 << QStringList { "<M fr=\"1\" t=\"w\">" } << QStringList { "<D ", "<Q " };
    }

    void modes()
    {
        QFETCH(int, which);
        QFETCH(int, when);
        QFETCH(QStringList, present);
        QFETCH(QStringList, absent);
        Scene s(which, when);
        BatchLog bl;
        s.start(bl);
        auto r = record(1001, 2, 2);
        bl.logRecordStart(r.get());
        bl.logFieldStart(s.weight);
        bl.logEcStart(EC_PROC_FIELD_ENTRY, QStringLiteral("quiet"));
        bl.logEcEnd();
        bl.logEcStart(EC_PROC_FIELD_EXIT, QStringLiteral("check_weight"));
        bl.logData(1, QStringLiteral("WEIGHT"), QStringLiteral("1"), QStringLiteral("2"));
        bl.logRsn(1, QStringLiteral("WEIGHT"), QStringLiteral("scale"), true);
        bl.logAddQc(31, 1, 1, 0, 1, QStringLiteral("WEIGHT"), QStringLiteral("q"), QString());
        bl.logEditQc(31, 1, 1, 0, 1, QStringLiteral("WEIGHT"), QStringLiteral("q"), QString(), QString(), false);
        bl.logAddMpQc(23, 1, 1, 0, 1, 1001, 3, 2, QString(), QString());
        bl.logDelMpQc(1, 1001, 4, 2);
        bl.logEcMsg(QStringLiteral("w"), QStringLiteral("warned"));
        bl.logEcEnd();
        bl.logFieldEnd();
        bl.logRecordSaved(allLines);
        bl.logRecordEnd(QString());
        bl.logSummary();
        QVERIFY(bl.logEnd());
        const QString text = s.log->logText.text();
        if (qEnvironmentVariableIsSet("SHOWLOG"))
            qDebug().noquote() << text;
        for (const QString &p : present)
            QVERIFY2(text.contains(p), qPrintable(p));
        for (const QString &a : absent)
            QVERIFY2(!text.contains(a), qPrintable(a));
        // The counters count every call, logged or not.
        QVERIFY(text.contains(QStringLiteral("<ND apply=\"0\" ok=\"1\"")));
        QVERIFY(text.contains(QStringLiteral("<NMX apply=\"1\" ok=\"1\"")));
        QVERIFY(text.contains(QStringLiteral("<NM apply=\"0\" ok=\"1\"")));
        if (which == 0) {
            QVERIFY(!QFile::exists(s.path()));
            QVERIFY(text.contains(QStringLiteral("<SUMMARY>")));
        }
        if (text.contains(QStringLiteral("<MQ "))) {
            // A missing-page query holds its QR and NT also when empty.
            QVERIFY(text.contains(
                QStringLiteral("<K i=\"1001\" v=\"3\" p=\"2\">\n      <QR></QR>\n      <NT></NT>\n     </K>")));
        }
        BatchHist hist;
        if (QFile::exists(s.path()))
            QVERIFY2(hist.read(s.path()), qPrintable(hist.errorText));
    }

    // The output retrieval file: every record in mode all, with a bad
    // record's key when msg is selected; nothing without a LOG action.
    void retrievalKeys()
    {
        Scene s(qc, 0);
        s.addOdrf(msg, 1);
        s.odrf->createMode = true;
        BatchLog bl;
        s.start(bl);
        auto r = record(1001, 2, 2, 1, 1, QStringLiteral("2650F0000001"));
        bl.logRecordStart(r.get());
        bl.logRecordStart(r.get());
        bl.logBadRecord(1003, 2, 2, QStringLiteral("locked"));
        bl.logSummary();
        bl.logEnd();
        const QByteArray keys = readFile(s.odrf->file);
        QVERIFY(keys.contains("1001|    2|    2|2650F0000001\r\n"));
        QVERIFY(keys.contains("1003|    2|    2|\r\n"));
        QCOMPARE(bl.nodrfOk, 3);

        // No key line written: NODRF 0, and a file made in mode create is
        // removed again.
        Scene unchanged(qc, 0);
        unchanged.addOdrf(data, 0);
        unchanged.odrf->createMode = true;
        BatchLog idle;
        unchanged.start(idle);
        // Written whole as the run ends, never before.
        QVERIFY(!QFile::exists(unchanged.odrf->file));
        auto r3 = record(1001, 2, 2);
        check(idle, r3.get(), unchanged.weight, QStringLiteral("check_weight"),
            [&] { idle.logEcMsg(QStringLiteral("m"), QStringLiteral("fine")); });
        idle.logSummary();
        QVERIFY(idle.logEnd());
        QVERIFY(unchanged.log->logText.text().contains(QStringLiteral("<NODRF ok=\"0\"/>")));
        QVERIFY(!QFile::exists(unchanged.odrf->file));

        Scene none(qc, 0);
        none.addOdrf(data, 1);
        none.odrf->createMode = true;
        const QString noLog = none.path();
        delete none.batch.action->log;
        none.batch.action->log = none.log = nullptr;
        BatchLog quiet;
        none.start(quiet);
        QVERIFY(!QFile::exists(none.odrf->file));
        auto r2 = record(1001, 2, 2);
        QVERIFY(!quiet.logRecordStart(r2.get()));
        quiet.logEnd();
        QVERIFY(!QFile::exists(none.odrf->file));
        QVERIFY(!QFile::exists(noLog));
    }

    // Three runs of a log that keeps its history.
    void historyRuns()
    {
        Scene s(qc | msg, 0, true);
        s.study.setObjectName(QStringLiteral("254"));
        auto r1 = record(1001, 2, 2);
        auto r2 = record(1002, 2, 2);
        auto r3 = record(1003, 2, 2);
        auto weightQuery = [](BatchLog &bl, const QString &text) {
            bl.logAddQc(31, 1, 1, 0, 1, QStringLiteral("WEIGHT"), text, QString());
        };
        {
            BatchLog bl;
            s.start(bl);
            check(bl, r1.get(), s.weight, QStringLiteral("check_weight"), [&] {
                weightQuery(bl, QStringLiteral("pounds?"));
                bl.logEcMsg(QStringLiteral("w"), QStringLiteral("heavy"));
            });
            check(bl, r2.get(), s.sysbp, QStringLiteral("check_sysbp"),
                [&] { bl.logAddQc(30, 1, 1, 0, 1, QStringLiteral("SYSBP"), QStringLiteral("range"), QString()); });
            check(bl, r3.get(), s.weight, QStringLiteral("check_weight"),
                [&] { weightQuery(bl, QStringLiteral("kept while bad")); });
            bl.logSummary();
            QVERIFY(bl.logEnd());
        }
        {
            // Run 2: 1001's message repeats and its query changed; 1002 is
            // not reached; 1003 cannot be processed.
            VXdateTime::setClockForTests(QDateTime(QDate(2016, 3, 4), QTime(9, 0)));
            BatchLog bl;
            s.start(bl);
            QCOMPARE(bl.runNumber, 2);
            check(bl, r1.get(), s.weight, QStringLiteral("check_weight"), [&] {
                weightQuery(bl, QStringLiteral("pounds, really?"));
                bl.logEcMsg(QStringLiteral("w"), QStringLiteral("heavy"));
            });
            bl.logBadRecord(1003, 2, 2, QStringLiteral("locked"));
            bl.logSummary();
            QVERIFY(bl.logEnd());
            const QString text = s.log->logText.text();
            QVERIFY(text.contains(QStringLiteral("<HN fd=\"1\">")));
            QVERIFY(text.contains(QStringLiteral("<HN fd=\"2\" cur=\"1\">")));
            const qsizetype marker = text.indexOf(QStringLiteral("<!--DEdavor_Log_History_Start-->"));
            const qsizetype firstOfRun = text.indexOf(QStringLiteral("<!--Begin record"));
            QVERIFY(marker > 0 && firstOfRun > marker);
            const QString kept = text.mid(marker, firstOfRun - marker);
            QVERIFY(kept.contains(QStringLiteral("<M fr=\"1\" t=\"w\">heavy</M>")));
            QVERIFY(!kept.contains(QStringLiteral("pounds?")));
            QVERIFY(kept.contains(QStringLiteral("kept while bad")));
            // 1002 stands as an empty frame.
            QVERIFY(kept.contains(QStringLiteral("<K i=\"1002\" v=\"2\" p=\"2\"/>")));
            QVERIFY(!kept.contains(QStringLiteral("range")));
            const QString run = text.mid(firstOfRun);
            QVERIFY(run.contains(QStringLiteral("<QR>pounds, really?</QR>")));
            QVERIFY(run.contains(QStringLiteral("<Q fr=\"2\"")));
            QVERIFY(!run.contains(QStringLiteral("heavy")));
            QVERIFY(run.contains(QStringLiteral("<M fr=\"2\" sv=\"e\" t=\"s\"><![CDATA[locked]]></M>")));
        }
        {
            // Run 3: everything repeats; 1003 is processed again.
            BatchLog bl;
            s.start(bl);
            QCOMPARE(bl.runNumber, 3);
            check(bl, r1.get(), s.weight, QStringLiteral("check_weight"), [&] {
                weightQuery(bl, QStringLiteral("pounds, really?"));
                bl.logEcMsg(QStringLiteral("w"), QStringLiteral("heavy"));
            });
            check(bl, r3.get(), s.weight, QStringLiteral("check_weight"),
                [&] { weightQuery(bl, QStringLiteral("kept while bad")); });
            bl.logSummary();
            QVERIFY(bl.logEnd());
            const QString text = s.log->logText.text();
            QCOMPARE(text.count(QStringLiteral("cur=\"1\"")), 1);
            QVERIFY(text.contains(QStringLiteral("<HN fd=\"3\" cur=\"1\">")));
            QVERIFY(!text.contains(QStringLiteral("Begin record")));
            QVERIFY(!text.contains(QStringLiteral("1002")));
            QVERIFY(!text.contains(QStringLiteral("locked")));
        }
        BatchHist hist;
        QVERIFY2(hist.read(s.path()), qPrintable(hist.errorText));
        QCOMPARE(hist.hl.runs.size(), 3);
        QCOMPARE(hist.hl.runs.at(2)->cur, 1);
        QCOMPARE(hist.hl.runs.at(0)->cur, 0);
        // 1001's kept message, 1003 kept whole through its bad run, then
        // 1001's query of run 2; the bad record's frame and 1002 are gone.
        QCOMPARE(hist.records.size(), 3);
        QCOMPARE(hist.records.at(0)->id, 1001);
        QCOMPARE(hist.records.at(0)->fields.first()->checks.first()->messages.first()->runNumber, 1);
        QCOMPARE(hist.records.at(1)->id, 1003);
        QCOMPARE(hist.records.at(1)->fields.first()->checks.first()->queries.first()->runNumber, 1);
        QCOMPARE(hist.records.at(2)->id, 1001);
        QCOMPARE(hist.records.at(2)->fields.first()->checks.first()->queries.first()->runNumber, 2);
        QCOMPARE(hist.records.at(2)->fields.first()->checks.first()->queries.first()->query,
            QStringLiteral("pounds, really?"));
    }

    // An earlier entry this run produces again keeps its run, and reads as
    // done when this run did it and the server took the record's save.
    void keptEntriesTakeWhatThisRunDid_data()
    {
        QTest::addColumn<int>("earlier");
        QTest::addColumn<int>("now");
        QTest::addColumn<bool>("saved");
        QTest::addColumn<QString>("committed");
        QTest::newRow("not done, now done") << 0 << 1 << true << "1";
        QTest::newRow("not done, now done, save refused") << 0 << 1 << false << "0";
        QTest::newRow("done, now refused") << 1 << 0 << true << "1";
        QTest::newRow("not done, again not done") << 0 << 0 << true << "0";
    }
    void keptEntriesTakeWhatThisRunDid()
    {
        QFETCH(int, earlier);
        QFETCH(int, now);
        QFETCH(bool, saved);
        QFETCH(QString, committed);
        Scene s(qc, 0, true);
        auto r = record(1001, 2, 2);
        for (int run = 1; run <= 2; ++run) {
            const int done = run == 1 ? earlier : now;
            const bool refused = run == 2 && !saved;
            BatchLog bl;
            s.start(bl);
            check(
                bl, r.get(), s.weight, QStringLiteral("check_weight"),
                [&] { bl.logAddQc(31, 1, 1, 0, done, QStringLiteral("WEIGHT"), QStringLiteral("pounds?"), {}); },
                refused ? QStringLiteral("refused") : QString(), refused ? 0 : allLines);
            bl.logSummary();
            QVERIFY(bl.logEnd());
        }
        const QString text = s.log->logText.text();
        QCOMPARE(text.count(QStringLiteral("<Q ")), 1);
        QVERIFY2(
            text.contains(QStringLiteral("<Q fr=\"1\" pr=\"31\" u=\"1\" f=\"1\" st=\"0\" c=\"%1\"").arg(committed)),
            qPrintable(text));
    }

    // Texts XML cannot carry as they are still read back, and a second run
    // finds them unchanged: nothing is logged again.
    void awkwardTexts()
    {
        Scene s(data | msg | qc, 0, true);
        auto r = record(1001, 2, 2);
        const QString odd = QStringLiteral("a") + QChar(1) + QStringLiteral("b\r\nc ]]> d") + QChar(0xD800);
        QString firstLog;
        for (int run = 1; run <= 2; ++run) {
            BatchLog bl;
            s.start(bl);
            check(bl, r.get(), s.weight, QStringLiteral("check") + QChar(2), [&] {
                bl.logData(1, QStringLiteral("WEIGHT"), odd, QStringLiteral("  "));
                bl.logEcSvrMsg(QStringLiteral("w"), QStringLiteral("s"), odd);
                bl.logEcMsg(QStringLiteral("m"), odd);
                bl.logAddQc(31, 1, 1, 0, 1, QStringLiteral("WEIGHT"), odd, QStringLiteral("n & <"));
                bl.logAddQc(5, 1, 1, 0, 1, QStringLiteral("SYSBP"), QStringLiteral("same"), QStringLiteral("same"));
                bl.logEditQc(5, 1, 1, 1, 1, QStringLiteral("SYSBP"), QStringLiteral("same"), QString(),
                    QStringLiteral("ok"), true);
            });
            bl.logSummary();
            QVERIFY2(bl.logEnd(), qPrintable(bl.errorText));
            if (run == 1)
                firstLog = s.log->logText.text();
        }
        const QString clean = QStringLiteral("a") + QChar(0xFFFD) + QStringLiteral("b\nc ]]> d") + QChar(0xFFFD);
        QVERIFY(firstLog.contains(QStringLiteral("<O>a") + QChar(0xFFFD) + QStringLiteral("b\nc ]]&gt; d")));
        QVERIFY(firstLog.contains(QStringLiteral("n=\"check") + QChar(0xFFFD) + QStringLiteral("\"")));
        const QString second = s.log->logText.text();
        // Each entry is compared as it reads back (blanks only, a note that
        // repeats the query, a short reply): the second run logs none again.
        QVERIFY(firstLog.contains(QStringLiteral("<N>  </N>")));
        QVERIFY(firstLog.contains(QStringLiteral("<QRPLY>ok</QRPLY>")));
        QVERIFY(!second.contains(QStringLiteral("<!--Begin record")));
        QVERIFY(second.contains(QStringLiteral("<QR>same</QR>")));
        BatchHist hist;
        QVERIFY2(hist.read(s.path()), qPrintable(hist.errorText));
        const BatchE *e = hist.records.first()->fields.first()->checks.first();
        QCOMPARE(e->messages.size(), 2);
        QCOMPARE(e->messages.at(0)->text, clean);
        QCOMPARE(e->messages.at(0)->runNumber, 1);
        QCOMPARE(e->queries.first()->query, clean);
        QCOMPARE(e->queries.first()->note, QStringLiteral("n & <"));
    }

    // The start refuses a file it must not replace or cannot read as a
    // log; the file stays as it was and no record is to be processed.
    void startRefusals_data()
    {
        QTest::addColumn<bool>("history");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("message");
        const QByteArray notes = "26/11/05 02:00:00 range_check: 2 pages checked, 0 changes\n";
        QTest::newRow("not a log") << false << notes << "unable to write to LOG file '%1'\n'%1' is not a batch log";
        QTest::newRow("a control file") << false
                                        << QByteArray("<?xml version=\"1.0\"?>\n<BATCHLIST version=\"1.0\"/>\n")
                                        << "unable to write to LOG file '%1'\n'%1' is not a batch log";
        QTest::newRow("history: not a log") << true << notes << "Line 1: Start tag expected.";
        QTest::newRow("history: no HL") << true << QByteArray("<?xml version=\"1.0\"?>\n<BATCHLOG version=\"1.0\"/>\n")
                                        << "Invalid BATCHLOG file";
        QTest::newRow("history: cut short")
            << true << QByteArray("<?xml version=\"1.0\"?>\n<BATCHLOG version=\"1.0\">\n <HL>\n  <HN fd=\"1\">")
            << "Line 4: Premature end of document.";
        QTest::newRow("history: bad number")
            << true
            << QByteArray("<?xml version=\"1.0\"?>\n<BATCHLOG version=\"1.0\">\n <HL/>\n <R>\n  <K i=\"1\" v=\"x\" "
                          "p=\"1\"/>\n </R>\n</BATCHLOG>\n")
            << "Line 5: invalid value 'x' for attribute 'v'.";
    }

    void startRefusals()
    {
        QFETCH(bool, history);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, message);
        Scene s(qc, 0, history);
        writeFile(s.path(), bytes);
        BatchLog bl;
        bl.setBatch(&s.batch);
        QVERIFY(!bl.logStart(254, QStringLiteral("monitor"), QString()));
        QCOMPARE(bl.errorText, message.contains(QStringLiteral("%1")) ? message.arg(s.path()) : message);
        QCOMPARE(readFile(s.path()), bytes);
    }

    void startCases()
    {
        // Without a batch nothing starts, and there is no message.
        BatchLog none;
        QVERIFY(!none.logStart(254, QStringLiteral("monitor"), QString()));
        QVERIFY(none.errorText.isEmpty());

        // A folder where the log should be.
        Scene folder(qc, 0);
        QVERIFY(QDir().mkpath(folder.path()));
        BatchLog bl;
        bl.setBatch(&folder.batch);
        QVERIFY(!bl.logStart(254, QStringLiteral("monitor"), QString()));
        QCOMPARE(
            bl.errorText, QStringLiteral("unable to write to LOG file '%1'\n'%1' is not a file").arg(folder.path()));

        // An empty file with history is a new log; an earlier log without
        // history is replaced whole.
        Scene empty(qc, 0, true);
        writeFile(empty.path(), QByteArray());
        BatchLog first;
        empty.start(first);
        QVERIFY(!first.historyMode);
        QCOMPARE(first.runNumber, 1);
        first.logSummary();
        QVERIFY(first.logEnd());
        empty.log->history = false;
        BatchLog second;
        empty.start(second);
        QCOMPARE(second.runNumber, 1);
        second.logSummary();
        QVERIFY(second.logEnd());
        QCOMPARE(QString::fromUtf8(readFile(empty.path())).count(QStringLiteral("<HN ")), 1);
    }

    void stylesheetFolder()
    {
        qputenv("VESSARO_DIR", "/opt/a&b \"c\" <d>");
        Scene s(qc, 0, true);
        BatchLog bl;
        bl.setBatch(&s.batch);
        QVERIFY(bl.logStart(254, QStringLiteral("monitor"), QString()));
        QVERIFY(
            s.log->logText.text().contains(QStringLiteral("href=\"/opt/a&amp;b &quot;c&quot; &lt;d&gt;/lib/xsl/\"?>")));
        bl.logSummary();
        QVERIFY(bl.logEnd());
        // The next run reads it back.
        BatchLog next;
        next.setBatch(&s.batch);
        QVERIFY2(next.logStart(254, QStringLiteral("monitor"), QString()), qPrintable(next.errorText));
        QCOMPARE(next.runNumber, 2);

        qunsetenv("VESSARO_DIR");
        Scene plain(qc, 0);
        BatchLog app;
        app.setBatch(&plain.batch);
        QVERIFY(app.logStart(254, QStringLiteral("monitor"), QStringLiteral("x.xsl")));
        QVERIFY(plain.log->logText.text().contains(
            QStringLiteral("href=\"%1/x.xsl\"?>").arg(QCoreApplication::applicationDirPath())));
    }

    void endReportsAFailedWrite()
    {
        Scene s(qc, 0);
        QTemporaryDir other;
        s.log->file = other.filePath(QStringLiteral("sub/run.xml"));
        BatchLog bl;
        s.start(bl);
        QVERIFY(QDir(other.filePath(QStringLiteral("sub"))).removeRecursively());
        bl.logSummary();
        QVERIFY(!bl.logEnd());
        QCOMPARE(bl.errorText,
            QStringLiteral("unable to write to LOG file '%1'\nNo such file or directory").arg(s.log->file));
    }

    // A log far longer than one piece of the file's write, its messages
    // made of characters of two UTF-16 units, one more letter before them
    // in the second run: the file is the log text whole in UTF-8 wherever
    // a piece ends.
    void longLogWrittenWhole()
    {
        QString wide;
        for (int i = 0; i < 1000; ++i)
            wide += QString::fromUcs4(U"\U0001F600\u00E9");
        for (const QString &lead : { QString(), QStringLiteral("x") }) {
            Scene s(data | msg | qc, 0);
            BatchLog bl;
            s.start(bl);
            for (int id = 1; id <= 80; ++id) {
                auto r = record(1000 + id, 2, 2);
                check(bl, r.get(), s.weight, QStringLiteral("check_weight"),
                    [&] { bl.logEcMsg(QStringLiteral("m"), lead + wide); });
            }
            bl.logSummary();
            QVERIFY2(bl.logEnd(), qPrintable(bl.errorText));
            QVERIFY(s.log->logText.text().size() > 3 * 65536);
            QCOMPARE(s.log->logText.text().count(wide), 80);
            QCOMPARE(readFile(s.path()), s.log->logText.toUtf8());
        }
    }

    // The demo study's history log is two nightly runs of the vitals batch
    // of nightly.ctl; it is written here again and must be the same file.
    // OST_WRITE_DEMO_LOG=1 writes it into the demo when the logger changes.
    void demoLog()
    {
        qputenv("VESSARO_DIR", "/opt/vessaro");
        const QString demo = QStringLiteral(OST_DEMO_SEED "/studies/254/files/batchlog/nightly.log");
        const QByteArray control = readFile(QStringLiteral(OST_DEMO_SEED "/studies/254/files/batchctl/nightly.ctl"));
        BatchList list;
        list.setWriteLevels({ 0, 1, 2, 3, 4, 5, 6, 7 });
        list.batchDir = QStringLiteral("/studies/254/batch/");
        list.drfDir = QStringLiteral("/studies/254/drf/");
        QVERIFY2(list.read(QStringLiteral("nightly.ctl"), control, {}, {}, false), qPrintable(list.errorText));
        Batch *vitals = list.getBatch(QStringLiteral("vitals"));
        QVERIFY(vitals && vitals->action && vitals->action->log);
        BatchActionLog *log = vitals->action->log;
        QCOMPARE(log->getLogFileName(), QStringLiteral("VX:nightly.log"));
        QTemporaryDir dir;
        log->tmpLogFile = dir.filePath(QStringLiteral("nightly.log"));

        Scene s(qc, 0);
        const QString weightQuery = QStringLiteral("A weight above 250 kg: was it entered in pounds?");
        const QString pressureQuery = QStringLiteral("The systolic pressure lies outside 60-250 mmHg");
        auto run = [&](const QDateTime &at, const QList<std::pair<qint64, QString>> &queries) {
            VXdateTime::setClockForTests(at);
            BatchLog bl;
            bl.setQcProbMap(&s.codes);
            bl.setBatch(vitals);
            bl.setInput(list.batchDir, QStringLiteral("VX:nightly.ctl"));
            QVERIFY2(
                bl.logStart(254, QStringLiteral("monitor"), QStringLiteral("batchlog.xsl")), qPrintable(bl.errorText));
            bl.nrOk += 4;
            for (qint64 id : { 1001, 1002, 1003, 1004 }) {
                auto r = record(id, 1, 2, 2, 1, QStringLiteral("0000/0000000"));
                bl.logRecordStart(r.get());
                for (Field *f : { s.weight, s.sysbp }) {
                    bl.logFieldStart(f);
                    const bool isWeight = f == s.weight;
                    bl.logEcStart(
                        EC_PROC_FIELD_EXIT, isWeight ? QStringLiteral("check_weight") : QStringLiteral("check_sysbp"));
                    for (const auto &q : queries) {
                        if (q.first == id && (q.second == weightQuery) == isWeight)
                            bl.logAddQc(isWeight ? 31 : 30, 1, 1, 0, 1, f->getDecodedName(), q.second, QString());
                    }
                    bl.logEcEnd();
                    bl.logFieldEnd();
                }
                bl.logRecordEnd(QString());
            }
            bl.logSummary();
            QVERIFY(bl.logEnd());
        };
        run(QDateTime(QDate(2026, 12, 16), QTime(2, 0)), { { 1002, weightQuery }, { 1003, pressureQuery } });
        run(QDateTime(QDate(2026, 12, 17), QTime(2, 0)), { { 1002, weightQuery }, { 1004, pressureQuery } });
        const QByteArray written = readFile(log->tmpLogFile);
        if (qEnvironmentVariableIsSet("OST_WRITE_DEMO_LOG"))
            writeFile(demo, written);
        QCOMPARE(QString::fromUtf8(readFile(demo)), QString::fromUtf8(written));

        // It reads back into the entries it was written from: 1002's query
        // of the first night, 1004's of the second; 1003's was resolved.
        BatchHist hist;
        QVERIFY2(hist.read(demo), qPrintable(hist.errorText));
        QCOMPARE(hist.name, QStringLiteral("vitals"));
        QCOMPARE(hist.outlog, QStringLiteral("nightly.log"));
        QCOMPARE(hist.hl.runs.size(), 2);
        QCOMPARE(hist.records.size(), 2);
        const BatchQ *first = hist.records.at(0)->fields.first()->checks.first()->queries.first();
        QCOMPARE(hist.records.at(0)->id, 1002);
        QCOMPARE(first->query, weightQuery);
        QCOMPARE(first->problemLabel, QStringLiteral("Unit mismatch"));
        QCOMPARE(first->runNumber, 1);
        const BatchQ *second = hist.records.at(1)->fields.first()->checks.first()->queries.first();
        QCOMPARE(hist.records.at(1)->id, 1004);
        QCOMPARE(second->field, QStringLiteral("SYSBP"));
        QCOMPARE(second->runNumber, 2);
        QCOMPARE(hist.sum.nrOk, 4);
        // The batch only logs its queries: none was written.
        QCOMPARE(hist.sum.nqOk, 0);
        QCOMPARE(hist.sum.nqNotOk, 2);

        // The log tree's digest lists it by its control file and latest run.
        BatchActionLog digest;
        digest.folder = QStringLiteral(OST_DEMO_SEED "/studies/254/files/batchlog");
        digest.studyNumber = 254;
        QString ctlLine, logLine;
        QVERIFY(digest.checkFile(QStringLiteral("nightly.log"), ctlLine, logLine));
        QCOMPARE(logLine, QStringLiteral("L|nightly.ctl|nightly.log|2026/12/17 02:00:00|monitor"));
    }

    void setInput()
    {
        BatchLog bl;
        bl.setInput(QStringLiteral("/b"), QStringLiteral("VX:night.xml"));
        QCOMPARE(bl.src, QStringLiteral("night.xml"));
        bl.setInput(QStringLiteral("/b"), QStringLiteral("vx:night.xml"));
        QCOMPARE(bl.src, QStringLiteral("vx:night.xml"));
        LOG_EC ec;
        ec.type = EC_ProcType(7);
        QVERIFY(ec.typeName().isEmpty());
        ec.type = EC_PROC_PAGE_EXIT;
        QCOMPARE(ec.typeName(), QStringLiteral("px"));
    }
};

OST_TEST(BatchLogTest)
#include "tst_batchlog.moc"
