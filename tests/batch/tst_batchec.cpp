/*
 * Compiles small edit check programs against a study fixture, runs them through the batch handler
 * and inspects the working copy, the XML run log and the trace text. Bench ties the parts
 * together: its constructor rebuilds the global handlers, opens the log and positions the handler
 * on a field, and finish() closes the log and returns its bytes. The handlers and exec_data are
 * globals, so a test should build its Bench first and keep one at a time. The heading test needs
 * none of this and uses a bare BatchEC.
 */
#include "OstTest.h"

#include "../editcheck/EcRuntimeFixture.h"

#include "batch/BatchAction.h"
#include "batch/BatchEC.h"
#include "batch/BatchList.h"
#include "batch/BatchLog.h"
#include "batch/PageData.h"
#include "editcheck/EcInterp.h"
#include "entry/FieldData.h"
#include "model/Record.h"

#include <QTemporaryDir>
#include <QTest>
#include <QTextStream>

using namespace ectest;

namespace {

// The batch handler on a record of the runtime study's plate 1 (visit 5,
// id 6, AGE 7, RATIO 8, SEX 9, VDATE 10, NOTE 11), its working copy, and
// a run log written to a file the test reads back.
struct Bench
{
    RuntimeStudy rs;
    QTemporaryDir dir;
    // Built from the address of rs.study, so rs has to stay declared above it.
    PageDataMap pages { &rs.study };
    // Positions count from 0 between the bars: 6 is 1001, 7 is 12.5, 9 is 1 and 11 is old.
    Record record { LocalLine::ofFile(QStringLiteral("1|1||254|1|1|1001|12.5|1/2|1|01/02/2016|old|1|a|b|")) };
    // A second record with the same text, so that a test can tell what an assignment wrote from
    // what was read.
    Record copy { LocalLine::ofFile(QStringLiteral("1|1||254|1|1|1001|12.5|1/2|1|01/02/2016|old|1|a|b|")) };
    Batch batch { 1 };
    BatchLog log;
    BatchEC *h = nullptr;
    QString traced;
    QTextStream traceStream { &traced };

    explicit Bench(const QByteArray &source = "edit a() { }")
    {
        resetLanguage();
        delete edcec_handler;
        delete batch_handler;
        // Both globals are cleared right after the deletes, so nothing can reach the freed
        // handlers left by an earlier Bench while the new program is set up.
        edcec_handler = nullptr;
        batch_handler = nullptr;
        buildECschema(&rs.study);
        QByteArray program = encode(source);
        compile_edcec(program, nullptr);
        // Fetched only now, because the global was null until the schema and the compile step had
        // run.
        h = batch_handler;
        EDC::setBatchEditMode(true);
        h->setStudy(&rs.study);
        record.setNewRecPtr(&copy);
        auto *action = new BatchAction;
        action->log = new BatchActionLog;
        action->log->which = 7;
        action->log->when = 1;
        action->log->folder = dir.path();
        action->log->file = dir.filePath(QStringLiteral("run.xml"));
        action->log->shortName = QStringLiteral("run.xml");
        batch.name = QStringLiteral("b");
        batch.setAction(action);
        log.setQcProbMap(&rs.study.qcProbMap);
        log.setBatch(&batch);
        log.setInput(dir.path(), QStringLiteral("run.ctl"));
        // The run and the record are opened in the log before the handler gets it, so whatever the
        // handler writes already has a record around it.
        log.logStart(254, QStringLiteral("monitor"), QString());
        log.logRecordStart(&record);
        h->setBatchLog(&log);
        h->setRecord(&record, pages.getPageData(1), nullptr);
        at(11, EC_PROC_FIELD_EXIT);
        exec_data.callbuf = "t";
    }
    // The handler is a global that outlives this object, so it must let go of the log member
    // first. The record drops its pointer to the copy because members are destroyed in reverse
    // order, which ends the copy before the record.
    ~Bench()
    {
        h->setBatchLog(nullptr);
        EDC::setBatchEditMode(false);
        record.setNewRecPtr(nullptr);
    }

    void at(int position, EC_ProcType kind)
    {
        h->setFieldData(pages.getPageData(1)->getFieldDataByNumber(position), kind);
    }

    // What the interpreter does on an assignment.
    void assign(int position, const QString &value)
    {
        // Rebuilds the whole record text with one part exchanged: position 7 with 12.50 turns the
        // part 12.5 into 12.50 and leaves the others alone.
        QStringList parts = QString::fromUtf8(exec_data.data).split(QLatin1Char('|'));
        parts[position] = value;
        const QByteArray text = parts.join(QLatin1Char('|')).toUtf8();
        // The new text is already complete in its own buffer, so the old one can be freed here.
        // The length set below counts UTF-8 bytes, not characters.
        std::free(exec_data.data);
        exec_data.data = ec_strdup(text.constData());
        exec_data.data_len = int(text.size());
        FieldData *fd = pages.getPageData(1)->getFieldDataByNumber(position);
        // Field and check are opened in the log around the handler call and closed in reverse
        // order, so a refusal is logged inside the field it concerns.
        log.logFieldStart(fd->field);
        log.logEcStart(EC_PROC_FIELD_EXIT, QStringLiteral("t"));
        h->field_changed_handler(position);
        log.logEcEnd();
        log.logFieldEnd();
    }

    QByteArray finish()
    {
        // The handler is detached before the log is closed, so it cannot write after the end. The
        // destructor detaches it once more, which changes nothing.
        h->setBatchLog(nullptr);
        log.logRecordEnd(QString());
        log.logSummary();
        log.logEnd();
        QFile f(dir.filePath(QStringLiteral("run.xml")));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
};

} // namespace

// The batch edit-check handler: assignments into the working copy with
// their refusals and codes, the procedure lists, the compile headings and
// the trace.
class BatchEcTest : public QObject
{
    Q_OBJECT

private slots:
    void assignments_data()
    {
        QTest::addColumn<int>("position");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("logged"); // empty: no message

        // 12.50 and 12.5 are the same number, so the copy keeps its old spelling and nothing is
        // logged.
        QTest::newRow("same number") << 7 << "12.50"
                                     << "12.5"
                                     << "";
        // The logged number is one higher than the position, as the message counts fields from 1:
        // position 6 is reported as field 7.
        QTest::newRow("key field") << 6 << "99"
                                   << "1001"
                                   << "Ignoring attempt to store invalid value '99' to field 7 PID";
        // An empty value is refused for the choice field, and the message shows it as an empty
        // pair of quotes.
        QTest::newRow("empty choice") << 9 << ""
                                      << "1"
                                      << "Ignoring attempt to store invalid value '' to field 10 SEX";
        QTest::newRow("text") << 11 << "new"
                              << "new"
                              << "";
    }

    void assignments()
    {
        QFETCH(int, position);
        QFETCH(QString, value);
        QFETCH(QString, stored);
        QFETCH(QString, logged);
        Bench b;
        b.assign(position, value);
        QCOMPARE(b.copy.getField(unsigned(position)), stored);
        // The interpreter sees the old value again after a refusal.
        if (!logged.isEmpty())
            QCOMPARE(QString::fromUtf8(exec_data.data).section(QLatin1Char('|'), position, position), stored);
        const QByteArray xml = b.finish();
        if (logged.isEmpty())
            QVERIFY2(!xml.contains("Ignoring attempt") && !xml.contains("altered"), xml);
        else
            QVERIFY2(xml.contains(logged.toUtf8()), xml);
        // The record as read never changes.
        QCOMPARE(b.record.getField(11), QStringLiteral("old"));
    }

    void coercedValues()
    {
        // A value the format cannot hold is refused, never stored emptied.
        Bench b;
        b.assign(7, QStringLiteral("123456"));
        QCOMPARE(b.copy.getField(7), QStringLiteral("12.5"));
        const QByteArray xml = b.finish();
        QVERIFY2(xml.contains("Ignoring attempt to store invalid value '123456' to field 8 AGE"), xml);
    }

    void procedureLists()
    {
        Bench b("edit a1() { vxmoveto(SEX); }\n"
                "edit a2() { vxmoveto(VDATE); }\n"
                "edit a3() { NOTE = \"set\"; }\n");
        QCOMPARE(b.h->getErrorCount(), 0);
        QVERIFY(b.h->isEcEnabled());
        // Both calls in the list run and the last move wins: a1 asks for SEX at 9, then a2 for
        // VDATE at 10.
        QCOMPARE(b.h->execProc(QStringLiteral("a1(),a2()"), EC_PROC_FIELD_EXIT), 0);
        QCOMPARE(b.h->getBatchMoveto(), 10);
        // Field entry never moves.
        b.at(11, EC_PROC_FIELD_ENTRY);
        // The 10 left by the exit run must be gone too, so the expected 0 covers both the old
        // target and the one a1 asks for.
        b.h->execProc(QStringLiteral("a1()"), EC_PROC_FIELD_ENTRY);
        QCOMPARE(b.h->getBatchMoveto(), 0);
        // Only the checks the batch names run.
        b.at(11, EC_PROC_FIELD_EXIT);
        b.h->setBatchEditList({ QStringLiteral("a3") });
        // Of the three names only a3 is in the batch list. A move target of 0 shows that a1 was
        // skipped, and the changed NOTE shows that a3 ran.
        b.h->execProc(QStringLiteral("a1(),VXopen_study,a3()"), EC_PROC_FIELD_EXIT);
        QCOMPARE(b.h->getBatchMoveto(), 0);
        QCOMPARE(b.copy.getField(11), QStringLiteral("set"));
        // Switched off, nothing runs.
        b.copy.setField(11, QStringLiteral("old"));
        b.at(11, EC_PROC_FIELD_EXIT);
        b.h->setEcEnabled(false);
        // The return value is 0 for a normal run as well, so it is the unchanged NOTE that proves
        // nothing ran. The batch list still names a3, which leaves the switch as the only reason.
        QCOMPARE(b.h->execProc(QStringLiteral("a3()"), EC_PROC_FIELD_EXIT), 0);
        QCOMPARE(b.copy.getField(11), QStringLiteral("old"));
    }

    void compileHeadings_data()
    {
        QTest::addColumn<int>("errors");
        QTest::addColumn<int>("warnings");
        QTest::addColumn<QString>("text");

        // The wording is fixed to the plural, even for one error. A count of zero drops its part,
        // and with both at zero the heading goes as well.
        QTest::newRow("both") << 1 << 2 << "Edit checks compiled with 1 errors and 2 warnings:\nm";
        QTest::newRow("errors") << 2 << 0 << "Edit checks compiled with 2 errors:\nm";
        QTest::newRow("warnings") << 0 << 3 << "Edit checks compiled with 3 warnings:\nm";
        QTest::newRow("none") << 0 << 0 << "m";
    }

    void compileHeadings()
    {
        QFETCH(int, errors);
        QFETCH(int, warnings);
        QFETCH(QString, text);
        BatchEC h;
        // The message is added before the counts are known, yet the heading must come out in front
        // of it.
        h.appendErrorString(QStringLiteral("m"));
        h.setErrorCount(errors, warnings);
        QCOMPARE(h.getErrorString(), text);
    }

    void trace_data()
    {
        QTest::addColumn<int>("level");
        QTest::addColumn<int>("stored");
        QTest::addColumn<bool>("written");

        QTest::newRow("0") << 0 << 0 << false;
        QTest::newRow("1") << 1 << 1 << true;
        // Levels are held within 0 to 5: 9 is stored as 5, and -1 in the next row as 0.
        QTest::newRow("9") << 9 << 5 << true;
        QTest::newRow("-1") << -1 << 0 << false;
    }

    void trace()
    {
        QFETCH(int, level);
        QFETCH(int, stored);
        QFETCH(bool, written);
        Bench b("edit a1() { }\nedit a3() { }\n");
        b.h->setTrace(level, &b.traceStream);
        QCOMPARE(b.h->traceLevel(), stored);
        b.h->beginTrace();
        b.h->setBatchEditList({ QStringLiteral("a3") });
        // Only a3 is in the batch list, so a1 leaves no line. With the call below a3 runs twice,
        // which gives the two Field Exit lines counted at the end.
        b.h->execProc(QStringLiteral("a1(),a3()"), EC_PROC_FIELD_EXIT);
        b.h->execProc(QStringLiteral("a3()"), EC_PROC_FIELD_EXIT);
        b.h->addTraceMarker(QStringLiteral("\n> Firing triggers:"));
        b.h->endTrace();
        // The stream belongs to the Bench, while the handler lives on, so the pointer is taken
        // back here.
        b.h->setTrace(0, nullptr);
        if (!written) {
            // At level 0 even the opening and closing lines stay out, although beginTrace and
            // endTrace were called.
            QCOMPARE(b.traced, QString());
            return;
        }
        // The heading names the level as stored, so asking for 9 must print level 5.
        QVERIFY2(
            b.traced.startsWith(QStringLiteral("===== DEdavor edit check trace (level %1) started at ").arg(stored)),
            qPrintable(b.traced));
        // One header for the record, one line per call run.
        QCOMPARE(b.traced.count(QStringLiteral("\n> ID=1001, visit=1, plate=1\n")), 1);
        QCOMPARE(b.traced.count(QStringLiteral("> Field Exit 12 NOTE:\n")), 2);
        QVERIFY(b.traced.contains(QStringLiteral("\n> Firing triggers:\n")));
        QVERIFY(b.traced.contains(QStringLiteral("\n===== End of DEdavor edit check trace at ")));
    }
};

OST_TEST(BatchEcTest)
#include "tst_batchec.moc"
