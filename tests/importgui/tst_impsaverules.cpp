#include "OstTest.h"

#include "ImpFixture.h"
#include "entry/FieldData.h"
#include "import/core/ImpData.h"
#include "import/gui/ImpFile.h"
#include "import/gui/ImpForm.h"
#include "model/Field.h"
#include "model/QcRecord.h"
#include "model/Record.h"
#include "model/RsnRecord.h"
#include "widgets/ModalSeam.h"

#include <QDate>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

namespace {

// Plate 2's record line: 0 status .. 6 patient, 7 PULSE, 8 SEEN (yy/mm/dd),
// 9 AT, 10 ARM, 11 NOTE, 12 screen status, 13 created, 14 modified.
const QString kStamp = QStringLiteral("2024/01/02 10:00:00");

QString dataLine(const QString &status, const QString &level, const QString &image, const QString &pulse,
    const QString &seen = QString(), const QString &created = kStamp, const QString &modified = kStamp)
{
    return QStringLiteral("%1|%2|%3|254|2|1|1500|%4|%5|10:30|||0|%6|%7|")
        .arg(status, level, image, pulse, seen, created, modified);
}

// A query line of plate 2, visit 1, patient 1500 (field is the record
// index minus 2).
QString queryLine(int status, int field, int problem, const QString &value, const QString &reply = QString(),
    const QString &created = kStamp)
{
    return QStringLiteral("%1|1|0000/0000000|254|2|1|1500|%2|1|||%3|Pulse|%4|%5|2|||%6|%6||1|")
        .arg(status)
        .arg(field)
        .arg(reply, value)
        .arg(problem)
        .arg(created);
}

QString reasonLine(int status, int field, const QString &text, const QString &created = kStamp)
{
    return QStringLiteral("%1|1|0000/0000000|254|2|1|1500|%2||%3|%4|%4|").arg(status).arg(field).arg(text, created);
}

struct Rules
{
    impfixture::VitalsStudy s;
    ImpForm form;
    QTemporaryDir dir;

    Rules() { form.setStudy(&s.study); }

    // Loads a one-row file into the plate choice (0 plate 2, 1 reasons,
    // 2 queries) so that the rules know the plate and its fields.
    bool load(int choice)
    {
        const QString path = dir.filePath(QStringLiteral("rows.dat"));
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly))
            return false;
        f.write("1|1|0000/0000000|254|2|1|1500|72\n");
        f.close();
        ImpFile *step = form.inputFileStep();
        step->fileVal->setText(path);
        step->fldCk->setChecked(false);
        step->pltBox->setCurrentIndex(choice);
        QTimer::singleShot(0, step, &ImpFile::slotOK);
        form.slotLoad();
        form.clearRunCounters();
        return form.importData() != nullptr;
    }

    bool run(const QStringList &rows, int mode, int options, Record *server, int &count, QString &body, bool &task)
    {
        form.setSaveRun(mode, options, server);
        QByteArray bytes;
        const bool ok = form.getSaveData(rows, count, bytes, task, 4);
        body = QString::fromUtf8(bytes);
        return ok;
    }

    int counter(int i) const { return form.runCounters().value(i); }
};

enum { Imported, Unchanged, Rejected, Denied, LockFailed, Errors };

} // namespace

class ImpRulesTest : public QObject
{
    Q_OBJECT
private slots:
    void init() { ModalSeam::clear(); }

    // Data rows against the server's record: each refusal with its log
    // text, counter and reject row.
    void dataRefusals_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("server");
        QTest::addColumn<QString>("writeLevels");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("counter");

        const QString server = dataLine("1", "1", "0001/0000001", "72");
        QTest::newRow("no change") << dataLine("1", "1", "0001/0000001", "72", QString(), "today", "today") << server
                                   << "0-7"
                                   << "import would make no changes to current record" << int(Unchanged);
        QTest::newRow("no change, sequence taken")
            << dataLine("1", "1", "0000/0000000", "72") << server << "0-7"
            << "import would make no changes to current record" << int(Unchanged);
        QTest::newRow("image mismatch") << dataLine("1", "1", "0001/0000009", "80") << server << "0-7"
                                        << "0001/0000009|image ID does not match current value" << int(Rejected);
        QTest::newRow("new image") << dataLine("1", "1", "0001/0000009", "80") << QString() << "0-7"
                                   << "new record image ID must be 0000/0000000" << int(Rejected);
        QTest::newRow("level down") << dataLine("1", "0", "0001/0000001", "80")
                                    << dataLine("1", "2", "0001/0000001", "72") << "0-7"
                                    << "cannot move record level from 2 to 0" << int(Rejected);
        QTest::newRow("no modify right") << dataLine("1", "1", "0001/0000001", "80") << server << "5"
                                         << "no modify data permission from level 1 to 1" << int(Denied);
        QTest::newRow("no create right") << dataLine("1", "1", "0000/0000000", "80") << QString() << "5"
                                         << "no create data permission at level 1" << int(Denied);
    }

    void dataRefusals()
    {
        QFETCH(QString, input);
        QFETCH(QString, server);
        QFETCH(QString, writeLevels);
        QFETCH(QString, message);
        QFETCH(int, counter);
        Rules r;
        QVERIFY(r.load(0));
        r.s.grant(writeLevels);
        r.form.setStudy(&r.s.study);
        QVERIFY(r.load(0));
        r.s.study.setSeqPrefix(QStringLiteral("0001/0000"));
        int count = -1;
        bool task = true;
        QString body = QStringLiteral("x");
        QVERIFY(!r.run(
            { input }, 2, 0x20, server.isEmpty() ? nullptr : new Record(LocalLine::ofFile(server)), count, body, task));
        QCOMPARE(count, 0);
        QVERIFY(!task);
        QVERIFY(body.isEmpty());
        QVERIFY2(r.form.runLog().contains(message), qPrintable(r.form.runLog()));
        QVERIFY(r.form.runLog().startsWith(QStringLiteral("\n1500               |1    |2    |")));
        QCOMPARE(r.counter(counter), 1);
        QCOMPARE(r.form.rejectList(), QList<int>({ 4 }));
    }

    // A new record whose sequence text cannot be had is refused without a
    // log line, counted as an error.
    void failedSequenceRefusesSilently()
    {
        Rules r;
        QVERIFY(r.load(0));
        QCOMPARE(r.s.study.getSequence(), QStringLiteral("0000"));
        int count = -1;
        bool task = true;
        QString body = QStringLiteral("x");
        QVERIFY(!r.run({ dataLine("1", "1", "0000/0000000", "80") }, 2, 0x20, nullptr, count, body, task));
        QCOMPARE(count, 0);
        QVERIFY(!task);
        QVERIFY(body.isEmpty());
        QCOMPARE(r.form.runLog(), QString());
        QCOMPARE(r.counter(Errors), 1);
        QCOMPARE(r.form.rejectList(), QList<int>({ 4 }));
    }

    // A new record takes the next sequence text, "today" stamps become "*"
    // and a date field's "today" the current date in its format.
    void newRecord()
    {
        Rules r;
        QVERIFY(r.load(0));
        r.s.study.setSeqPrefix(QStringLiteral("0001/0000"));
        int count = 0;
        bool task = false;
        QString body;
        QVERIFY(r.run({ dataLine("1", "1", "0000/0000000", "80", "today", "today", kStamp) }, 0, 0x20, nullptr, count,
            body, task));
        QCOMPARE(count, 1);
        QVERIFY(task);
        QCOMPARE(body,
            QStringLiteral("d|1|1|0001/0000001|254|2|1|1500|80|%1|10:30|||0|*|*|\r\n")
                .arg(QDate::currentDate().toString(QStringLiteral("yy/MM/dd"))));
        QVERIFY(r.form.runLog().isEmpty());

        // Only the modify stamp asks for today: the create stamp is kept.
        QVERIFY(r.run({ dataLine("1", "1", "0000/0000000", "80", QString(), kStamp, "today") }, 0, 0, nullptr, count,
            body, task));
        QVERIFY(body.contains(QStringLiteral("|0|%1|*|\r\n").arg(kStamp)));
        QVERIFY(!task);

        // A new record with status 7 is refused without a log line.
        QVERIFY(!r.run({ dataLine("7", "1", "0000/0000000", "80") }, 0, 0, nullptr, count, body, task));
        QVERIFY(r.form.runLog().isEmpty());
        QCOMPARE(r.counter(Rejected), 1);
    }

    // A changed record: the "d|" line with the server's create stamp, the
    // reason of a changed field under option 0x10 and none for 1.0 against
    // 1; an illegal value with option 0x08 gives a new query and status 2.
    void updateRecord()
    {
        Rules r;
        QVERIFY(r.load(0));
        // The pulse field (and the module field it inherits from) takes a
        // legal range.
        Field *pulse = r.form.importData()->getFieldData(7)->field;
        pulse->legal = QStringLiteral("1~200");
        if (pulse->parentField())
            pulse->parentField()->legal = pulse->legal;
        QVERIFY(!r.form.importData()->getFieldData(7)->isLegalValue(QStringLiteral("500")));
        int count = 0;
        bool task = false;
        QString body;
        const QString server
            = QStringLiteral("1|1|0001/0000001|254|2|1|1500|1.0||10:00|||0|2020/05/05 09:00:00|%1|").arg(kStamp);
        QVERIFY(r.run({ dataLine("1", "1", "0001/0000001", "1", QString(), "2024/03/03 08:00:00", "today") }, 2, 0x10,
            new Record(LocalLine::ofFile(server)), count, body, task));
        QCOMPARE(count, 1);
        QVERIFY(!task);
        QCOMPARE(body,
            QStringLiteral("d|1|1|0001/0000001|254|2|1|1500|1||10:30|||0|2020/05/05 09:00:00|*|\r\n"
                           "r|3|1|0000/0000000|254|2|1|1500|7||Set by Ostrella Import|*|*\r\n"));

        // An illegal pulse under 0x08 and 0x40: a new illegal-value query, the
        // final status dropped to incomplete and the task flag.
        QVERIFY(r.run({ dataLine("1", "1", "0001/0000001", "500") }, 2, 0x08 | 0x40,
            new Record(LocalLine::ofFile(server)), count, body, task));
        QVERIFY2(task, qPrintable(body));
        const QStringList lines = body.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), 2);
        QVERIFY(lines.at(0).startsWith(QStringLiteral("d|2|1|0001/0000001|254|2|1|1500|500|")));
        QCOMPARE(lines.at(1), QStringLiteral("q|1|1|0000/0000000|254|2|1|1500|5|1||||PULSE|500|2|2|||*|*||1"));

        // A legal pulse resolves the server's import-style illegal-value
        // query under 0x02 (the field has a legal range).
        // The resolved line carries the patient's site (1), not the one the
        // server's query was made with.
        auto *rec = new Record(LocalLine::ofFile(server));
        auto *illegal = new QC_record(queryLine(1, 5, 2, "1.0"));
        illegal->center = 9;
        rec->addQC(illegal);
        QVERIFY(r.run({ dataLine("1", "1", "0001/0000001", "90") }, 2, 0x02, rec, count, body, task));
        QVERIFY2(
            body.contains(
                QStringLiteral("\r\nq|5|1|0000/0000000|254|2|1|1500|5|1||||Pulse|90|2|2|||%1|*|*|1\r\n").arg(kStamp)),
            qPrintable(body));
    }

    // Status 1 where the server has 2 on a record with an outstanding query
    // is set back to 2 and then makes no change.
    void finalWithOutstandingQuery()
    {
        Rules r;
        QVERIFY(r.load(0));
        int count = 0;
        bool task = false;
        QString body;
        auto *rec = new Record(LocalLine::ofFile(dataLine("2", "1", "0001/0000001", "72")));
        rec->addQC(new QC_record(queryLine(1, 5, 2, "72")));
        QVERIFY(!r.run({ dataLine("1", "1", "0001/0000001", "72") }, 2, 0x20, rec, count, body, task));
        QVERIFY(!task);
        QVERIFY(body.isEmpty());
        QVERIFY(r.form.runLog().contains(QStringLiteral("import would make no changes to current record")));
        QCOMPARE(r.counter(Unchanged), 1);
    }

    // A delete: the reason on the plate key first, then the server's
    // record with status 7.
    void deleteRecord()
    {
        Rules r;
        QVERIFY(r.load(0));
        int count = 0;
        bool task = false;
        QString body;
        const QString server = dataLine("2", "1", "0001/0000001", "72");
        QVERIFY(r.run({ dataLine("7", "1", "0001/0000001", "") }, 1, 0x20, new Record(LocalLine::ofFile(server)), count,
            body, task));
        QCOMPARE(count, 1);
        QVERIFY(task);
        QCOMPARE(body,
            QStringLiteral("r|1|1|0000/0000000|254|2|1|1500|2||Record deleted by Ostrella Import|*|*\r\n"
                           "d|7|1|0001/0000001|254|2|1|1500|72||10:30|||0|%1|%1|\r\n")
                .arg(kStamp));
    }

    // Query rows of plate 511 in New and Replace.
    void queryRows()
    {
        Rules r;
        QVERIFY(r.load(2));
        QCOMPARE(r.form.currentPlate(), 511);
        int count = 0;
        bool task = false;
        QString body;
        auto server = [] {
            auto *rec = new Record(LocalLine::ofFile(dataLine("1", "1", "0001/0000001", "500")));
            rec->addQC(new QC_record(queryLine(1, 5, 2, "500")));
            return rec;
        };

        // New: the existing query is refused, a new one on another field written.
        // The reply's text after "today" is kept as it was written.
        QVERIFY(r.run({ queryLine(1, 5, 2, "500"), queryLine(1, 6, 1, "", "jo today Checked  again ", "today") }, 0, 0,
            server(), count, body, task));
        QCOMPARE(count, 1);
        QVERIFY(r.form.runLog().contains(
            QStringLiteral("1500               |1    |2    |            |QC on field 7: QC already exists")));
        QCOMPARE(
            body, QStringLiteral("q|1|1|0000/0000000|254|2|1|1500|6|1|||* Checked  again |Pulse||1|2|||*|*||1\r\n"));
        QCOMPARE(r.form.rejectList(), QList<int>({ 4 }));

        // Replace: no query on field 8; the changed query is written, the
        // same one is unchanged.
        r.form.clearRunCounters();
        QVERIFY(r.run({ queryLine(1, 6, 1, ""), queryLine(2, 5, 2, "500", "jo today"), queryLine(1, 5, 2, "500") }, 1,
            0x40, server(), count, body, task));
        QVERIFY(r.form.runLog().contains(QStringLiteral("QC on field 8: QC does not exist")));
        QCOMPARE(count, 1);
        QVERIFY(task);
        QCOMPARE(
            body, QStringLiteral("q|2|1|0000/0000000|254|2|1|1500|5|1||||Pulse|500|2|2|||%1|%1||1\r\n").arg(kStamp));
        QCOMPARE(r.counter(Rejected), 1);
        QCOMPARE(r.counter(Unchanged), 1);
        QVERIFY(r.form.runLog().contains(QStringLiteral("QC: import would make no changes to current QC on field 7")));
        QCOMPARE(r.form.rejectList(), QList<int>({ 4, 6 }));

        // Delete of a query that does not exist.
        r.form.clearRunCounters();
        QVERIFY(r.run({ queryLine(7, 6, 1, "") }, 2, 0, server(), count, body, task));
        QCOMPARE(count, 0);
        QVERIFY(r.form.runLog().contains(QStringLiteral("QC on field 8: QC does not exist")));
    }

    // Reason rows of plate 510.
    void reasonRows()
    {
        Rules r;
        QVERIFY(r.load(1));
        QCOMPARE(r.form.currentPlate(), 510);
        int count = 0;
        bool task = false;
        QString body;
        auto *rec = new Record(LocalLine::ofFile(dataLine("1", "1", "0001/0000001", "72")));
        auto *reason = new RSN_record(reasonLine(3, 5, "Typo"));
        rec->addRSN(reason);
        QVERIFY(r.run({ reasonLine(7, 7, "gone"), reasonLine(1, 8, "New one", "today"), reasonLine(3, 5, "Typo") }, 2,
            0x40, rec, count, body, task));
        QVERIFY(r.form.runLog().contains(QStringLiteral("Reason on field 9: Reason does not exist")));
        QVERIFY(r.form.runLog().contains(
            QStringLiteral("Reason: import would make no changes to current Reason on field 7")));
        QCOMPARE(count, 1);
        QVERIFY(!task);
        QCOMPARE(body, QStringLiteral("r|1|1|0000/0000000|254|2|1|1500|8||New one|*|*\r\n"));

        // New refuses an existing reason.
        r.form.clearRunCounters();
        auto *rec2 = new Record(LocalLine::ofFile(dataLine("1", "1", "0001/0000001", "72")));
        rec2->addRSN(new RSN_record(reasonLine(3, 5, "Typo")));
        QVERIFY(r.run({ reasonLine(1, 5, "Typo fixed") }, 0, 0, rec2, count, body, task));
        QVERIFY(r.form.runLog().contains(QStringLiteral("Reason on field 7: Reason already exists")));
        QCOMPARE(r.counter(Rejected), 1);
        QVERIFY(body.isEmpty());
    }
};

OST_TEST(ImpRulesTest)

#include "tst_impsaverules.moc"
