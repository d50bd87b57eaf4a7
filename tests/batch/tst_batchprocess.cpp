#include "OstTest.h"

#include "../editcheck/EcRuntimeFixture.h"

#include "batch/BatchEC.h"
#include "batch/BatchEdit.h"
#include "batch/DEdavor.h"
#include "entry/EDC.h"
#include "login/EdcUserPerm.h"
#include "model/Record.h"

#include <QTest>

#include <algorithm>

#include <memory>

using namespace ectest;

namespace {

const int fieldCount = 24;

// Plate 1 of a study with a row of text fields F1..F24 (record indexes 7 to
// 30) after its keys, and a runner's record processor whose checks are
// given per field. The study has no server, so a record that has something
// to write fails with "Not connected"; the body it would send stays in
// reach.
struct Chain
{
    Study study;
    std::unique_ptr<DEdavor> runner;
    BatchEdit *edit = nullptr;
    Record record;
    // The module's fields, which the page's fields take their checks from.
    QList<Field *> fields;

    static QString line()
    {
        QStringList f = { "1", "1", "", "254", "1", "1", "1001" };
        for (int i = 0; i < fieldCount; ++i)
            f << QString();
        f << "1"
          << "mo 26/04/01 09:00:00"
          << "mo 26/04/01 09:00:00";
        return f.join(QLatin1Char('|')) + QLatin1Char('|');
    }

    // The checks: m<i> stores "ran" in F<i> and moves to F<i+1>, s<i> only
    // stores "ran", j<i> moves from F<i> to F5, q changes F2 and adds a query
    // on F3.
    static QByteArray program()
    {
        QByteArray src;
        for (int i = 1; i <= fieldCount; ++i) {
            const QByteArray n = QByteArray::number(i);
            src += "edit m" + n + "() { F" + n + " = \"ran\"; vxmoveto(F" + QByteArray::number(i % fieldCount + 1)
                + "); }\n";
            src += "edit s" + n + "() { F" + n + " = \"ran\"; }\n";
            src += "edit j" + n + "() { F" + n + " = \"ran\"; vxmoveto(F5); }\n";
        }
        src += "edit q() { F2 = \"changed\"; vxaddqc(F3, 30, \"Look at this\", 1, 1, \"\"); }\n";
        src += "edit u() { F2 = \"J\xc3\xb6rg\"; }\n";
        src += "edit b() { F2 = \"a\\\\b\"; }\n";
        return src;
    }

    Chain()
        : record(LocalLine::ofFile(line()))
    {
        resetLanguage();
        delete edcec_handler;
        delete batch_handler;
        edcec_handler = nullptr;
        batch_handler = nullptr;
        study.addDefaultStyles();
        study.number = 254;
        study.qcProbMap.insertUserCode(30, QStringLiteral("Late"), QC_AUTORESOLVE_YES, 0);
        Module *keys = fixture::keyModule(study);
        Module *row = fixture::module(study, QStringLiteral("ROW"));
        for (int i = 1; i <= fieldCount; ++i)
            fields << fixture::moduleField(row, QStringLiteral("F%1").arg(i), QStringLiteral("SimpleString"), 20);
        Plate *plate = fixture::plate(study, 1);
        fixture::place(keys, plate);
        fixture::place(row, plate, 200);

        buildECschema(&study);
        const QByteArray source = program();
        QByteArray encoded = encode(source);
        compile_edcec(encoded, nullptr);
        study.editChecks = source;
        delete study.userPerm;
        study.userPerm = new EdcUserPerm(&study, QStringLiteral("jo"));
        QString error;
        study.getUserPerm()->loadXml(
            "<VESSARO><SUCCESS>yes</SUCCESS><STUDYMODE>RW</STUDYMODE><PERMREC><USER>jo</USER>"
            "<STUDYID>254</STUDYID><NAME>Monitor</NAME><SITES>*</SITES><PATIENTS>*</PATIENTS><VISITS>*</VISITS>"
            "<PLATES>*</PLATES><DATA>1,2,3,4</DATA><QC>1,2,3,4,5</QC><REASON>1,2,3,4</REASON>"
            "<GETLEVELS>0-7</GETLEVELS><MODIFYLEVELS>0-7</MODIFYLEVELS><WRITELEVELS>0-7</WRITELEVELS>"
            "<OSTTABS>1-31</OSTTABS></PERMREC></VESSARO>",
            false, error, nullptr);
        EDC::setBatchEditMode(true);
        runner = std::make_unique<DEdavor>(true);
        if (runner->fromStudy(&study))
            edit = runner->batchEdit();
        if (edit) {
            runner->batchHandler()->setStudy(&study);
            edit->setSignLevel(1);
            edit->setWorkMode(EDC_WORK_EDIT);
            edit->setBatchApply(1);
        }
    }
    ~Chain()
    {
        record.setNewRecPtr(nullptr);
        EDC::setBatchEditMode(false);
    }

    // Checks per field, one name (or "") for each of F1, F2 ...
    void setChecks(const QStringList &exits, const QStringList &entries = {}, const QStringList &begins = {})
    {
        for (int i = 0; i < fields.size(); ++i) {
            const auto call = [](const QString &name) { return name.isEmpty() ? name : name + QStringLiteral("()"); };
            fields.at(i)->setPostProc(call(exits.value(i)));
            fields.at(i)->setPreProc(call(entries.value(i)));
            fields.at(i)->setPageBeginProc(call(begins.value(i)));
        }
    }

    // The fields whose check ran on the working copy, as "1-21" style text.
    QString ran() const
    {
        QStringList out;
        const Record *copy = record.getNewRecPtr();
        for (int i = 1; i <= fieldCount && copy; ++i)
            if (copy->getField(unsigned(6 + i)) == QLatin1String("ran"))
                out << QString::number(i);
        return out.join(QLatin1Char(','));
    }
};

QStringList names(const QString &kind, int from, int to)
{
    QStringList out;
    for (int i = from; i <= to; ++i)
        out << kind + QString::number(i);
    return out;
}

QString numbers(int from, int to)
{
    QStringList out;
    for (int i = from; i <= to; ++i)
        out << QString::number(i);
    return out.join(QLatin1Char(','));
}

} // namespace

// The record processor's walk over a page's checks with the move-to
// requests they make and the limit on a chain of them, and what the APPLY
// setting lets one record's save hold.
class BatchProcessTest : public QObject
{
    Q_OBJECT

private slots:
    void moveToChains_data()
    {
        QTest::addColumn<QStringList>("exits");
        QTest::addColumn<QStringList>("entries");
        QTest::addColumn<QStringList>("begins");
        QTest::addColumn<int>("limit");
        QTest::addColumn<bool>("done");
        QTest::addColumn<QString>("ran");

        const QStringList none;
        // The 21st field of a chain asks for one move too many: the record
        // stops there, and nothing is written.
        QTest::newRow("21 moves") << names("m", 1, 21) + names("s", 22, 22) << none << none << 20 << false
                                  << numbers(1, 21);
        QTest::newRow("21 fields, 20 moves")
            << names("m", 1, 20) + names("s", 21, 24) << none << none << 20 << true << numbers(1, 24);
        QTest::newRow("control's limit") << names("m", 1, 5) << none << none << 3 << false << numbers(1, 4);
        // Moving ahead passes over the fields between for this record.
        QTest::newRow("ahead") << QStringList { "j1" } + names("s", 2, 6) << none << none << 20 << true << "1,5,6";
        // An entry check's move is dropped; the exit check's is followed.
        QTest::newRow("entry moves") << QStringList { "" } + names("s", 2, 6) << QStringList { "j1" } << none << 20
                                     << true << numbers(1, 6);
        // A move back to a field already run is ignored.
        QTest::newRow("back") << QStringList { "s1", "s2", "s3", "s4", "s5", "j6", "s7" } << none << none << 20 << true
                              << numbers(1, 7);
        QTest::newRow("plate enter chain") << none << none << names("m", 1, 21) << 20 << false << numbers(1, 21);
        QTest::newRow("plate enter ahead")
            << none << none << QStringList { "j1" } + names("s", 2, 6) << 20 << true << "1,5,6";
    }

    void moveToChains()
    {
        QFETCH(QStringList, exits);
        QFETCH(QStringList, entries);
        QFETCH(QStringList, begins);
        QFETCH(int, limit);
        QFETCH(bool, done);
        QFETCH(QString, ran);
        Chain c;
        QVERIFY(c.edit);
        QCOMPARE(c.runner->batchHandler()->getErrorCount(), 0);
        QCOMPARE(c.fields.size(), fieldCount);
        c.setChecks(exits, entries, begins);
        c.edit->setBatchMovetoMax(limit);
        // A record that completes writes its data (and fails here, having no
        // server); one stopped by the limit writes nothing.
        QVERIFY(!c.edit->execRecord(&c.record));
        QCOMPARE(c.ran(), ran);
        QCOMPARE(c.edit->lastBody().startsWith("d|"), done);
        if (!done)
            QCOMPARE(c.runner->getErrMesg(), QString());
        else
            QCOMPARE(c.runner->getErrMesg(), QStringLiteral("Not connected"));
        // The record as read is never changed.
        QCOMPARE(c.record.getField(7), QString());
    }

    void applyWhich_data()
    {
        QTest::addColumn<int>("which");
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<bool>("query");

        // The page is final and its new query makes F3 a problem field:
        // its data line goes out as incomplete.
        QTest::newRow("none") << 0 << QByteArray() << false;
        QTest::newRow("msg") << 2 << QByteArray() << false;
        // "data & qc": the queries go with the data.
        QTest::newRow("data") << 1 << QByteArray("d|2|1||254|1|1|1001||changed|") << true;
        QTest::newRow("qc") << 4 << QByteArray() << true;
        QTest::newRow("data qc") << 5 << QByteArray("d|2|1||254|1|1|1001||changed|") << true;
    }

    void applyWhich()
    {
        QFETCH(int, which);
        QFETCH(QByteArray, data);
        QFETCH(bool, query);
        Chain c;
        QVERIFY(c.edit);
        c.setChecks({ "q" });
        c.edit->setBatchApply(which);
        const bool sent = !data.isEmpty() || query;
        // Nothing to write counts as processed; a body fails here, with no
        // server to take it.
        QCOMPARE(c.edit->execRecord(&c.record), !sent);
        // The checks ran whatever is written.
        QCOMPARE(c.record.getNewRecPtr()->getField(8), QStringLiteral("changed"));
        const QByteArray body = c.edit->lastBody();
        QCOMPARE(body.isEmpty(), !sent);
        QList<QByteArray> lines = body.split('\n');
        const auto kind = [&](const char *prefix) {
            return int(
                std::count_if(lines.begin(), lines.end(), [&](const QByteArray &l) { return l.startsWith(prefix); }));
        };
        QCOMPARE(kind("d|"), data.isEmpty() ? 0 : 1);
        if (!data.isEmpty())
            QVERIFY2(body.startsWith(data), body);
        QCOMPARE(kind("q|"), query ? 1 : 0);
        QCOMPARE(body.contains("|Look at this|"), query);
        QCOMPARE(c.record.getField(8), QString());
    }

    // The data line as the page's fields give it, whether plain ASCII, other
    // characters or ones the line escapes.
    void dataLineText_data()
    {
        QTest::addColumn<QString>("check");
        QTest::addColumn<QByteArray>("data");
        QTest::newRow("ASCII") << "s2" << QByteArray("ran");
        QTest::newRow("non-ASCII") << "u" << QByteArray("J\xc3\xb6rg");
        QTest::newRow("escaped") << "b" << QByteArray("a\\b");
    }

    void dataLineText()
    {
        QFETCH(QString, check);
        QFETCH(QByteArray, data);
        Chain c;
        QVERIFY(c.edit);
        c.setChecks({ check });
        QVERIFY(!c.edit->execRecord(&c.record));
        // The unchanged created time stays, the modified one is the server's.
        const QByteArray line
            = "d|1|1||254|1|1|1001||" + data + QByteArray(fieldCount - 2, '|') + "|1|mo 26/04/01 09:00:00|*|\r\n";
        const QByteArray body = c.edit->lastBody();
        QCOMPARE(body.left(body.indexOf('\n') + 1), line);
    }

    void unchangedRecordSendsNothing()
    {
        // Checks that leave the page as it was: nothing to send, processed.
        Chain c;
        QVERIFY(c.edit);
        c.setChecks({ "", "" }, {}, {});
        c.edit->setBatchApply(5);
        QVERIFY2(c.edit->execRecord(&c.record), qPrintable(c.runner->getErrMesg()));
        QCOMPARE(c.edit->lastBody(), QByteArray());
    }
};

OST_TEST(BatchProcessTest)
#include "tst_batchprocess.moc"
