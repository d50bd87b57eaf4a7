#include "BlindedReply.h"
#include "CutLines.h"
#include "DemoSession.h"
#include "OstTest.h"
#include "ShiftedLines.h"
#include "VxServerProcess.h"

#include "batch/DBconn.h"
#include "batch/RecKeyList.h"
#include "model/Record.h"
#include "net/EdcRequest.h"

#include <memory>

// The edit checks' reads of another page, on the Data page and in a batch
// run, of 1001's baseline vital signs, whose reply carries a query, a
// reason and a missing-value code on the masked weight and on the hidden
// systolic pressure, as a server may send them: the questions (is there a
// query, a reason on the field) and the page read are answered as if the
// blinded fields held nothing, for a user without the right to blinded
// fields; the monitor's checks find them all.
class CheckLookupBlindingTest : public QObject
{
    Q_OBJECT
    ost::VxServerProcess server;

private slots:
    void initTestCase() { OST_START_TRUSTED_SERVER(server); }

    // Signs in as the reviewer or the monitor, with the reply served.
    QList<unsigned int> open(DemoSession &s, bool sees)
    {
        const bool signedIn = sees
            ? s.openStudy(server.port(), QStringLiteral("monitor"), QStringLiteral("Monitor254!"))
            : s.openStudy(server.port(), QStringLiteral("reviewer"), QStringLiteral("Review254!"));
        const QList<unsigned int> blinded = signedIn ? ost::blindedVitals(*s.study) : QList<unsigned int>();
        const QByteArray body = ost::blindedVitalsReply(server, blinded);
        if (body.isEmpty()
            || !server.faultAnswer(QStringLiteral("getrecord"), body, QStringLiteral("id=1001;visit=1;plate=2")))
            return {};
        return blinded;
    }

    void cleanup() { server.clearFaults(); }

    void aPageCheckReadsNothingOfABlindedField()
    {
        for (const bool sees : { false, true }) {
            DemoSession s;
            const QList<unsigned int> blinded = open(s, sees);
            QCOMPARE(blinded.size(), 2);
            EdcRequest request(s.db.get());
            request.setStudy(s.study.get());
            for (unsigned int index : blinded) {
                QCOMPARE(request.isQcExist(1001, 2, 1, int(index)), sees);
                QCOMPARE(request.isRsnExist(1001, 2, 1, int(index)), sees);
            }
            QVERIFY(request.isKeyExist(1001, 2, 1));
            for (unsigned int index : blinded)
                QCOMPARE(request.result.section(QLatin1Char('|'), int(index), int(index)),
                    sees ? QStringLiteral(".U") : QString());
            int level = -1;
            QVERIFY(request.getDbRecord(1001, 2, 1, level));
            QVERIFY(request.record);
            for (unsigned int index : blinded) {
                QCOMPARE(request.record->getField(index), sees ? QStringLiteral(".U") : QString());
                QCOMPARE(request.record->getQcList(index).size(), sees ? 1 : 0);
                QCOMPARE(request.record->getRSN(index, true) != nullptr, sees);
            }
        }
    }

    void aBatchRunReadsNothingOfABlindedField()
    {
        for (const bool sees : { false, true }) {
            DemoSession s;
            const QList<unsigned int> blinded = open(s, sees);
            QCOMPARE(blinded.size(), 2);
            DBconn conn;
            QVERIFY(conn.fromStudy(s.study.get()));
            for (unsigned int index : blinded) {
                QCOMPARE(conn.isQcExist(1001, 2, 1, int(index)), sees);
                QCOMPARE(conn.isRsnExist(1001, 2, 1, int(index)), sees);
            }
            const std::unique_ptr<Record> r(conn.reqGetRecord(1001, 1, 2, false));
            QVERIFY(r);
            for (unsigned int index : blinded)
                QCOMPARE(r->getField(index), sees ? QStringLiteral(".U") : QString());
            // The look-up an edit check's read of another page makes takes
            // the page's text without its record.
            QVERIFY(conn.isKeyExist(1001, 2, 1));
            const QString text = conn.getReplyText();
            for (unsigned int index : blinded)
                QCOMPARE(
                    text.section(QLatin1Char('|'), int(index), int(index)), sees ? QStringLiteral(".U") : QString());
        }
    }

    // The same reads of the page as the server sends it cut short after any
    // of its fields, or longer than its plate: the page read, on the Data
    // page and in a batch run, holds nothing blinded for the reviewer and
    // no stamp where the line does not reach the plate's place for it, and
    // the text an edit check's look-up takes names none of the weight, the
    // pressure or their notes; the monitor's hold every value of the line.
    void aCutLineLookUpReadsNothingBlinded_data() { ost::cutline::addRows(6); }

    void aCutLineLookUpReadsNothingBlinded()
    {
        QFETCH(int, last);
        QVERIFY(ost::cutline::serve(server, last));
        for (const bool sees : { false, true }) {
            DemoSession s;
            QVERIFY(ost::cutline::signIn(s, server.port(), sees));
            const QString who = sees ? QStringLiteral("monitor, ") : QStringLiteral("reviewer, ");
            EdcRequest request(s.db.get());
            request.setStudy(s.study.get());
            int level = -1;
            QVERIFY(request.getDbRecord(1001, 2, 1, level));
            QVERIFY(request.record);
            QStringList amiss = ost::cutline::amissIn(*request.record, last, sees);
            QVERIFY2(
                amiss.isEmpty(), qPrintable(who + QStringLiteral("page read: ") + amiss.join(QStringLiteral("; "))));
            DBconn conn;
            QVERIFY(conn.fromStudy(s.study.get()));
            const std::unique_ptr<Record> r(conn.reqGetRecord(1001, 1, 2, false));
            QVERIFY(r);
            amiss = ost::cutline::amissIn(*r, last, sees);
            QVERIFY2(
                amiss.isEmpty(), qPrintable(who + QStringLiteral("batch read: ") + amiss.join(QStringLiteral("; "))));
            QVERIFY(request.isKeyExist(1001, 2, 1));
            QVERIFY(conn.isKeyExist(1001, 2, 1));
            // A look-up of a line that does not fit its plate finds nothing
            // in it, and says which page's line it was.
            QCOMPARE(request.misfit.isEmpty(), conn.misfitRead().isEmpty());
            if (!request.misfit.isEmpty()) {
                QVERIFY(request.result.isEmpty() && conn.getReplyText().isEmpty());
                QVERIFY2(request.misfit.startsWith(QStringLiteral("Record [1001,1,2] was not read: the server")),
                    qPrintable(request.misfit));
                continue;
            }
            for (const QString &text : { request.result, conn.getReplyText() }) {
                const QStringList shown = ost::cutline::blindedIn(text);
                QVERIFY2(sees ? shown.size() == (last >= ost::cutline::pressureAt ? 2 : last == ost::cutline::weightAt)
                              : shown.isEmpty(),
                    qPrintable(who + QStringLiteral("look-up: ") + text));
                QCOMPARE(text.section(QLatin1Char('|'), ost::cutline::visitDateAt, ost::cutline::visitDateAt),
                    ost::cutline::shown(last, ost::cutline::visitDateAt, sees) ? ost::cutline::visitDate : QString());
            }
        }
    }

    // The same reads as the server sends the page with its lines shifted
    // (one field long, one short, a field added after the visit date, the
    // visit date missing, under plate 501's keys, a lost page's status with
    // fields past the plate, its notes shifted): the page read, the batch
    // run's and the text a look-up takes hold no masked weight (300),
    // hidden pressure (163) or note text for the reviewer.
    void aShiftedLineLookUpReadsNothingBlinded_data() { ost::shifted::addRows(); }

    void aShiftedLineLookUpReadsNothingBlinded()
    {
        QFETCH(int, record);
        QFETCH(int, notes);
        const auto shape = ost::shifted::Record(record);
        QVERIFY(ost::shifted::serve(server, shape, ost::shifted::Notes(notes)));
        for (const bool sees : { false, true }) {
            DemoSession s;
            QVERIFY(ost::cutline::signIn(s, server.port(), sees));
            EdcRequest request(s.db.get());
            request.setStudy(s.study.get());
            // A lost page is no page read: what matters is what is read.
            int level = -1;
            request.getDbRecord(1001, 2, 1, level);
            DBconn conn;
            QVERIFY(conn.fromStudy(s.study.get()));
            const std::unique_ptr<Record> r(conn.reqGetRecord(1001, 1, 2, false));
            request.isKeyExist(1001, 2, 1);
            conn.isKeyExist(1001, 2, 1);
            QString held = request.result + '\n' + conn.getReplyText();
            for (const Record *read : { request.record, r.get() })
                if (read)
                    held += '\n' + ost::shifted::heldBy(*read);
            const QStringList shown = ost::shifted::blindedIn(held);
            if (!sees)
                QVERIFY2(shown.isEmpty(), qPrintable(held));
            else if (shape == ost::shifted::Record::Whole && ost::shifted::Notes(notes) == ost::shifted::Notes::Whole)
                QVERIFY2(shown.size() == 6, qPrintable(held));
        }
    }

    // An edit check's question whether the masked weight of 1001's
    // baseline vital signs has a query or a reason, and its read of a page,
    // the reply carrying a query and a reason on the same field position of
    // 1001's screening page (which blinds nothing): after the vital signs'
    // record line, before any record line, or after the vital signs' line
    // in a reply asked for the screening page. A look-up takes a note by
    // its field alone, and a page read puts it on the record it follows, so
    // the reader withholds it by the page it follows and by the page asked
    // for: the reviewer's checks find none, on the Data page and in a batch
    // run; the monitor's find both.
    void aNoteOfOtherKeysAnswersNoLookUp_data()
    {
        QTest::addColumn<bool>("first");
        QTest::addColumn<int>("asked");
        QTest::newRow("after the page's record line") << false << 2;
        QTest::newRow("before any record line") << true << 2;
        QTest::newRow("after the vital signs, asked for the screening page") << false << 1;
    }

    void aNoteOfOtherKeysAnswersNoLookUp()
    {
        QFETCH(bool, first);
        QFETCH(int, asked);
        const QByteArray field = QByteArray::number(ost::cutline::weightAt - 2);
        const QByteArray notes = "q|1|1|0000/0000000|254|1|0|1001|" + field + "|1||||Field|x|3|1|"
            + ost::cutline::queryText.toUtf8() + "||monitor 26/11/06 10:00:00|monitor 26/11/06 10:00:00||1|\n"
            + "r|2|1|0000/0000000|254|1|0|1001|" + field + "|OTH|" + ost::cutline::reasonText.toUtf8()
            + "|siteuser 26/11/06 11:00:00|siteuser 26/11/06 11:00:00|\n";
        const QByteArray page = ost::cutline::reply(ost::cutline::width - 1);
        const QByteArray record = page.left(page.indexOf('\n') + 1);
        const unsigned visit = asked == 2 ? 1 : 0;
        QVERIFY(server.faultAnswer(QStringLiteral("getrecord"), first ? notes + record : record + notes,
            QStringLiteral("id=1001;visit=%1;plate=%2").arg(visit).arg(asked)));
        const int weight = ost::cutline::weightAt;
        for (const bool sees : { false, true }) {
            DemoSession s;
            QVERIFY(ost::cutline::signIn(s, server.port(), sees));
            EdcRequest request(s.db.get());
            request.setStudy(s.study.get());
            DBconn conn;
            QVERIFY(conn.fromStudy(s.study.get()));
            const QByteArray who = sees ? "monitor" : "reviewer";
            if (asked == 2) {
                QVERIFY2(request.isQcExist(1001, 2, 1, weight) == sees, who.constData());
                QVERIFY2(request.isRsnExist(1001, 2, 1, weight) == sees, who.constData());
                QVERIFY2(conn.isQcExist(1001, 2, 1, weight) == sees, who.constData());
                // A note of other keys does not fit the page: the run finds
                // nothing in the reply, answering yes as for a failed read.
                QVERIFY2(conn.isRsnExist(1001, 2, 1, weight) == sees, who.constData());
                QVERIFY2(conn.getReplyText().isEmpty() && conn.misfitRead().isEmpty() != sees, who.constData());
                continue;
            }
            // The page read holds the vital signs' record the reply sent.
            int level = -1;
            QVERIFY(request.getDbRecord(1001, 1, 0, level));
            QVERIFY(request.record);
            const std::unique_ptr<Record> read(conn.reqGetRecord(1001, 0, 1, false));
            QVERIFY(read);
            for (const Record *r : { request.record, read.get() }) {
                QCOMPARE(r->getPlateNumber(), 2u);
                QVERIFY2((r->getQcList(unsigned(weight)).size() == 1) == sees, who.constData());
                QVERIFY2((r->getRSN(unsigned(weight), true) != nullptr) == sees, who.constData());
            }
        }
    }

    // The batch connection's write of a page it read with its lines shifted,
    // by the monitor, who may write it: where the record line does not fit
    // its plate the write is refused unsent, the refusal naming the page,
    // and the store is as it was; the whole line's write is stored.
    void aShiftedLineIsNotWrittenBack_data() { ost::shifted::addRows(); }

    void aShiftedLineIsNotWrittenBack()
    {
        QFETCH(int, record);
        QFETCH(int, notes);
        const auto shape = ost::shifted::Record(record);
        if (shape == ost::shifted::Record::LostLonger)
            QSKIP("a lost page's marker is no page a batch writes back");
        QVERIFY(ost::shifted::serve(server, shape, ost::shifted::Notes(notes)));
        DemoSession s;
        QVERIFY(ost::cutline::signIn(s, server.port(), true));
        DBconn conn;
        QVERIFY(conn.fromStudy(s.study.get()));
        // Read under the page's lock, as a batch reads the page it writes.
        const LockHandle held = conn.takeLock(1001, 1, 2);
        QVERIFY2(held, qPrintable(conn.getErrMesg()));
        const std::unique_ptr<Record> r(conn.reqGetRecord(1001, 1, 2, false));
        QVERIFY(r);
        QVERIFY(server.clearFaults());
        const QByteArray before = server.storedPage("id=1001&plate=2&visit=1");
        QByteArray body;
        r->setField(0u, 2);
        r->appendWireLine(body);
        QVERIFY(server.clearLog());
        const bool written = conn.reqPutRecord(1001, 1, 2, body);
        const QByteArray sent = server.requestLog();
        if (shape == ost::shifted::Record::Whole) {
            QVERIFY2(written, qPrintable(conn.getErrMesg()));
            QVERIFY(server.storedPage("id=1001&plate=2&visit=1").contains("|06/11/2026|300|163|"));
        } else {
            QVERIFY(!written);
            QVERIFY2(!sent.contains("cmd=putrecord"), sent);
            QCOMPARE(server.storedPage("id=1001&plate=2&visit=1"), before);
            QVERIFY2(
                conn.getErrMesg().contains(QStringLiteral("[1001,1,2] does not fit")), qPrintable(conn.getErrMesg()));
        }
    }

    // A batch's selection of pages, from a search's reply as a server may
    // send it: a row that does not stand where the search's kind says, of
    // the vital signs (a plate with blinded fields), is none of the
    // reviewer's batch, as it is no row of the reviewer's search count; a
    // row that fits, and any row of a plate with nothing blinded, is. The
    // monitor's batch takes every row that names a page.
    void aBatchSelectionTakesNoRowTheReaderMayNotSee()
    {
        const QByteArray reply = "1001|1|2|2|1|\n"
                                 "1002|1|2|2|1|163|\n"
                                 "1002|0|2|2|\n"
                                 "1002|1|2|\n"
                                 "1002|1|3|2|1|extra|\n"
                                 "1001|0|1|2|1|\n";
        QVERIFY(server.faultAnswer(QStringLiteral("taskbyfields"), reply));
        for (const bool sees : { false, true }) {
            DemoSession s;
            QVERIFY(sees ? s.openStudy(server.port(), QStringLiteral("monitor"), QStringLiteral("Monitor254!"))
                         : s.openStudy(server.port(), QStringLiteral("reviewer"), QStringLiteral("Review254!")));
            QCOMPARE(ost::blindedVitals(*s.study).size(), 2);
            DBconn conn;
            QVERIFY(conn.fromStudy(s.study.get()));
            QVERIFY(conn.reqKeysByBatch(QStringLiteral("1001-1002"), QString(), QString(), QString(), QString(),
                QString(), QString(), QStringList(), QString()));
            QStringList keys;
            for (const RecKey &k : *conn.getBatchKeyList())
                keys << QStringLiteral("%1/%2/%3").arg(k.id).arg(k.visit).arg(k.plate);
            const QStringList expected = sees
                ? QStringList { "1001/1/2", "1002/1/2", "1002/0/2", "1002/1/2", "1002/1/3", "1001/0/1" }
                : QStringList { "1001/1/2", "1002/1/3", "1001/0/1" };
            QVERIFY2(keys == expected, qPrintable((sees ? "monitor: " : "reviewer: ") + keys.join(QLatin1Char(' '))));
        }
    }
};

OST_TEST(CheckLookupBlindingTest)
#include "tst_checklookupblinding.moc"
