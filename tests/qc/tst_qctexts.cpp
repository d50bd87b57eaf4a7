/*
 * Checks the text that QcDecode shows for a page's queries and the lines that QcSave makes from
 * them for sending. Both start from a page of the fixture; the user's changes sit in a second
 * record, the working copy, which setNewRecPtr ties to the first. grant() must run before the
 * checks, since it sets the rights that decide how much text is shown and pins the clock that the
 * expected stamps rely on. That clock is set through a static function and outlasts the test
 * objects, so both classes hand it a null time at the end.
 */
#include "OstTest.h"

#include "QcFixture.h"

#include "qc/QcDecode.h"
#include "qc/QcSave.h"

#include <memory>

using namespace qcfixture;

namespace {

// The fields of a sent line that the save decides.
QString sentFields(const QByteArray &line)
{
    // A line that is not framed as expected comes back as text, so that the failed comparison
    // shows it instead of the fields of a misread record.
    if (!line.startsWith("q|") || !line.endsWith("\r\n"))
        return QStringLiteral("bad line: ") + QString::fromUtf8(line);
    // The 4 is the two characters of "q|" plus the closing CR and LF; the rest is the stored form
    // that QC_record reads.
    const QC_record q(QString::fromUtf8(line.mid(2, line.size() - 4)));
    // One arg() call with all the strings fills the places in a single pass, so a percent sign in
    // a reply is not taken for a place to fill.
    return QStringLiteral("%1 L%2 c=%3 m=%4 r=%5 reply=%6")
        .arg(QString::number(q.status), QString::number(q.level), q.created, q.modified, q.resolved, q.reply);
}

} // namespace

class TestQcDecode : public QObject
{
    Q_OBJECT

    // The study's connection, never connected: it names the signed-in user.
    DB db;
    // Members are built in the order written and destroyed in reverse, so db has to stand before
    // the study that holds its address.
    Study study { &db };
    QcDecode decode;
    std::unique_ptr<Record> record;

    // Expected stamps go through the study's own conversion, so the tests do not fix how a local
    // time is written.
    QString local(const QString &stamp) const { return study.toLocalString(stamp, VXdateTime::DT_UserStamp); }

private slots:
    // Runs before each test and each data row, which undoes the rights, added queries and map
    // settings of the one before.
    void init()
    {
        grant(study, true);
        study.qcProbMap.initVXcodes();
        // The old record is destroyed here while decode may still point to its query map, so
        // nothing may be asked of decode until setQcRecMap below.
        record.reset(page());
        decode.setStudy(&study);
        decode.setQcRecMap(&record->qcMap);
    }
    void cleanupTestCase() { VXdateTime::setClockForTests(QDateTime()); }

    void message_data()
    {
        QTest::addColumn<bool>("detail");
        QTest::addColumn<QString>("text");
        // Texts are escaped exactly once, as plain text: a typed "&amp;" must show as typed and so
        // becomes "&amp;amp;". The stamp at the head of the reply is split off and shown as
        // stored, without conversion to local time.
        const QString tail = QStringLiteral("<br><b>Reply:</b> mo 26/05/01 10:00:00<br>yes &gt; no &amp;amp; more");
        QTest::newRow("with detail") << true
                                     << "<b>Problem:</b> Missing (external, clarification)<br><b>Details:</b> a &lt; b "
                                        "&amp; c<br><b>Note:</b> typed &amp;amp;"
                + tail + "<br><b>Status:</b> Outstanding (New, in report not sent)<br><b>Created:</b> CREATED"
                + "<br><b>Modified:</b> MODIFIED";
        // Without the right to details, the note, the modified stamp and the long status are
        // missing, and type 1 reads "reply required" instead of "clarification".
        QTest::newRow("without detail") << false
                                        << "<b>Problem:</b> Missing <b>(reply required)</b><br><b>Details:</b> a &lt; "
                                           "b &amp; c"
                + tail + "<br><b>Status:</b> Outstanding<br><b>Created:</b> CREATED";
    }

    void message()
    {
        QFETCH(bool, detail);
        QFETCH(QString, text);
        grant(study, detail);
        QC_record *q = query(7, 1, 2);
        q->type = 1;
        q->query = QStringLiteral("a < b & c");
        q->note = QStringLiteral("typed &amp;");
        q->reply = QStringLiteral("mo 26/05/01 10:00:00 yes > no &amp; more");
        record->addQC(q);
        // The rows only name the two stamps, since the query that holds them is made here. The row
        // without details has no MODIFIED, and that replacement then does nothing.
        text.replace(QStringLiteral("CREATED"), local(q->created));
        text.replace(QStringLiteral("MODIFIED"), local(q->modified));
        QCOMPARE(decode.getMesg(7, 1), text);
        QCOMPARE(decode.getMesgList(7, false), QStringList({ text }));
    }

    void messageParts()
    {
        grant(study, false);
        // This query is in no record; getMesg also takes a query directly. Code 40 is not in the
        // study's map, so its number appears in place of a label, and the empty text reads
        // "(none)".
        QC_record q(7);
        q.problem = 40;
        q.usage = 2;
        // Type 1 asks for a reply, but usage 2 takes precedence in the text: it reads "internal",
        // not "reply required".
        q.type = 1;
        q.status = 5;
        q.resolved = QStringLiteral("mo 26/05/01 11:00:00");
        QCOMPARE(decode.getMesg(&q),
            QStringLiteral("<b>Problem:</b> QC Problem Code 40 <b>(internal)</b><br><b>Details:</b> (none)"
                           "<br><b>Status:</b> Resolved corrected<br><b>Created:</b> ")
                + local(QString()) + QStringLiteral("<br><b>Resolved:</b> ") + local(q.resolved));
        // The rights are read when the text is made, so the same query now shows its note line.
        grant(study, true);
        q.note.clear();
        q.status = 0;
        QVERIFY(decode.getMesg(&q).contains(QStringLiteral("<br><b>Note:</b> (none)<br>")));
        QVERIFY(decode.getMesg(&q).contains(QStringLiteral("<b>Status:</b> Pending<br>")));
        // Status 7 marks a deleted query, which gives no text, just like a null query or a field
        // without one.
        q.status = 7;
        QCOMPARE(decode.getMesg(&q), QString());
        QCOMPARE(decode.getMesg(nullptr), QString());
        QCOMPARE(decode.getMesg(9, 1), QString());
    }

    void problemCodes()
    {
        record->addQC(query(7, 5, 1));
        record->addQC(query(7, 22, 1));
        record->addQC(query(7, 3, 7));
        record->addQC(query(8, 2, 4));
        // Code 3 is missing because its status is 7, and the page-level 22 comes before 5. With
        // true, the page-level code goes too, as does the query of field 8 with status 4.
        QCOMPARE(decode.getProbList(7, false), QList<int>({ 22, 5 }));
        QCOMPARE(decode.getProbList(7, true), QList<int>({ 5 }));
        QCOMPARE(decode.getMesgList(7, false).size(), 2);
        QCOMPARE(decode.getProbList(8, false), QList<int>({ 2 }));
        QCOMPARE(decode.getProbList(8, true), QList<int>());

        // Internal queries the user may not see are left out unless only the
        // working copy holds them as internal.
        QC_record *internal = query(9, 4, 1);
        internal->usage = 2;
        record->addQC(internal);
        QC_record *resolved = query(9, 6, 3);
        resolved->usage = 2;
        record->addQC(resolved);
        Record working;
        record->setNewRecPtr(&working);
        QC_record *fresh = query(9, 1, 1);
        fresh->usage = 2;
        working.addQC(fresh);
        // The second flag lets through code 6, of status 3, while code 4, of status 1, stays
        // hidden. Code 1 is in the working copy alone and shows under both settings.
        record->qcMap.setInterQcPerm(false, true);
        QCOMPARE(decode.getProbList(9, false), QList<int>({ 1, 6 }));
        record->qcMap.setInterQcPerm(false, false);
        QCOMPARE(decode.getProbList(9, false), QList<int>({ 1 }));
        // The working copy is local to this test while record lives on as a member, so the link is
        // cut before it would point to a destroyed record.
        record->setNewRecPtr(nullptr);

        decode.setQcRecMap(nullptr);
        QCOMPARE(decode.getProbList(7, false), QList<int>());
    }

    // A page's record is replaced under the decoder when the record tree
    // reads the patient again or a save commits: the decoder then reads
    // nothing of the record that went until it is given the new one.
    void aRecordThatWentIsNeverRead()
    {
        record->addQC(query(7, 5, 1));
        // Unlike init(), this also hands over the record itself, not just its map, which lets the
        // decoder tell when the record has gone.
        decode.setQcRecMap(&record->qcMap, record.get());
        QCOMPARE(decode.getProbList(7, false), QList<int>({ 5 }));
        // The map goes with its record, so from here on any answer must come without touching the
        // old pointer.
        record.reset();
        QCOMPARE(decode.getProbList(7, false), QList<int>());
        QCOMPARE(decode.getMesgList(7, false), QStringList());
        QCOMPARE(decode.getMesg(7, 5), QString());
    }
};

class TestQcSave : public QObject
{
    Q_OBJECT

    // The study's connection, never connected: it names the signed-in user.
    DB db;
    Study study { &db };

private slots:
    void initTestCase() { grant(study, true); }
    void cleanupTestCase() { VXdateTime::setClockForTests(QDateTime()); }

    void lines_data()
    {
        // kind picks the setup in lines(), mode is the number cast to EDC_Work, and level is the
        // one being saved at. modifiedAfter is the stamp left in the query in memory, which can
        // differ from the one sent: a sent "*" may stand for now().
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("level");
        QTest::addColumn<int>("pageStatus");
        QTest::addColumn<int>("pageLevel");
        QTest::addColumn<QString>("sent");
        QTest::addColumn<QString>("modifiedAfter");
        const QString c = QStringLiteral("mo 26/04/01 09:00:00");
        const QString m = QStringLiteral("mo 26/04/02 09:00:00");
        // kind 0: a server query the working copy did not touch, at level 0.
        QTest::newRow("untouched level 0") << 0 << 2 << 2 << 1 << 1 << "1 L2 c=" + c + " m=* r= reply=" << now();
        // A page of status 3 leaves untouched queries alone: the same query that the row above
        // sends at level 2 is neither sent nor stamped.
        QTest::newRow("untouched level 0, pending page") << 0 << 2 << 2 << 3 << 1 << "" << m;
        // kind 1: the same at level 1.
        QTest::newRow("untouched, Edit") << 1 << 1 << 2 << 1 << 1 << "" << m;
        // Validating lifts an untouched query from level 1 to 3 and stamps it. In the next row it
        // is at the target level already, so there is nothing to send.
        QTest::newRow("untouched, Validate") << 1 << 3 << 3 << 1 << 1 << "1 L3 c=" + c + " m=* r= reply=" << now();
        QTest::newRow("untouched, Validate same level") << 1 << 3 << 1 << 1 << 1 << "" << m;
        // kind 2: a changed copy whose texts were edited.
        QTest::newRow("changed, pending level 0")
            << 2 << 2 << 2 << 3 << 0 << "1 L0 c=" + c + " m=" + m + " r= reply=" << m;
        // kind 8: the same on a page made in the client (a missing page).
        QTest::newRow("changed, new page pending level 0")
            << 8 << 2 << 2 << 3 << 0 << "1 L0 c=" + c + " m=" + m + " r= reply=" << m;
        // The level sent is the page's 4, not the 2 being saved at. The pending rows above take
        // the page's level too, while the deleted query below, in mode 2 on a page of status 1,
        // gets 2.
        QTest::newRow("changed, Edit") << 2 << 1 << 2 << 1 << 4 << "1 L4 c=" + c + " m=" + m + " r= reply=" << m;
        // kind 3: only the status changed (resolved), with a stamp of its own.
        QTest::newRow("status only") << 3 << 1 << 2 << 1 << 1 << "5 L1 c=" + c + " m=" + m + " r=* reply=" << m;
        // kind 4: resolved again with the server's status and stamps.
        QTest::newRow("server resolve stamp")
            << 4 << 1 << 2 << 1 << 1 << "5 L1 c=" + c + " m=" + m + " r=mo 26/04/03 09:00:00 reply=" << m;
        // kind 5: a new query with a reply.
        QTest::newRow("new query") << 5 << 2 << 2 << 1 << 1 << "1 L2 c=* m=* r=* reply=* answer"
                                   << "";
        // kind 6: a page-level query.
        QTest::newRow("page code") << 6 << 2 << 2 << 1 << 1 << "" << m;
        // kind 7: deleted in the working copy.
        QTest::newRow("deleted") << 7 << 2 << 2 << 1 << 1 << "7 L2 c=" + c + " m=" + m + " r= reply=" << m;
    }

    void lines()
    {
        QFETCH(int, kind);
        QFETCH(int, mode);
        QFETCH(int, level);
        QFETCH(int, pageStatus);
        QFETCH(int, pageLevel);
        QFETCH(QString, sent);
        QFETCH(QString, modifiedAfter);
        std::unique_ptr<Record> server(page());
        std::unique_ptr<Record> working(page(pageStatus, pageLevel));
        server->setNewRecPtr(working.get());
        QC_record *p = query(7, kind == 6 ? 22 : 1, 1, kind == 0 ? 0 : 1);
        server->addQC(p);
        // For the kinds without a copy, q stays the server's own query, so the last check shows
        // whether the save stamped that one.
        QC_record *q = p;
        working->isNew = kind == 8;
        if (kind == 2 || kind == 3 || kind == 4 || kind == 7 || kind == 8) {
            q = new QC_record(*p);
            q->changed = true;
            working->addQC(q);
        }
        // A changed text is what sets these kinds apart from kind 3, where only the status and
        // stamps differ.
        if (kind == 2 || kind == 8)
            q->query = QStringLiteral("Please check again");
        // The copy's modified stamp is now(), yet the server's older one is expected, both in the
        // line and in q afterwards; only the resolved stamp is sent as "*".
        if (kind == 3) {
            q->status = 5;
            q->modified = now();
            q->resolved = now();
        }
        // The server already has status 5, so all three stamps of the copy must give way to the
        // server's, including the time of resolving.
        if (kind == 4) {
            p->status = 5;
            p->resolved = QStringLiteral("mo 26/04/03 09:00:00");
            q->status = 5;
            q->created = now();
            q->modified = now();
            q->resolved = now();
        }
        if (kind == 5) {
            // Empties the server's map so that the one line sent can only come from the new query;
            // p is not used after this.
            server->qcMap.clear();
            q = query(8, 3, 1);
            q->created.clear();
            q->modified.clear();
            q->resolved = now();
            q->reply = now() + QStringLiteral(" answer");
            q->changed = true;
            working->addQC(q);
        }
        if (kind == 7)
            q->status = 7;

        QcSave save;
        save.setStudy(&study);
        save.setRecord(server.get());
        save.setModeLevel(EDC_Work(mode), level);
        const QByteArray out = save.toSave();
        // When nothing is sent, the empty output is compared directly, as sentFields would report
        // it as a bad line.
        QCOMPARE(out.isEmpty() ? QString() : sentFields(out), sent);
        // This has to follow toSave(), which not only returns the lines but also writes stamps
        // into the queries.
        QCOMPARE(q->modified, modifiedAfter);
    }

    void linesCarryPageKeysAndSite()
    {
        std::unique_ptr<Record> server(page());
        std::unique_ptr<Record> working(page());
        // Field 6 is the patient. With 1002 here and 1001 in the query, the expected line shows
        // that the keys come from the working page.
        working->setField(6, QStringLiteral("1002"));
        server->setNewRecPtr(working.get());
        QC_record *q = query(7, 1, 1);
        q->changed = true;
        q->center = 9;
        working->addQC(q);
        QcSave save;
        save.setStudy(&study);
        save.setRecord(server.get());
        save.setModeLevel(EDC_WORK_MODIFY, 2);
        save.center = 3;
        QVERIFY(save.toSave().startsWith("q|1|2|0000/0000000|254|1|2|1002|5|3|"));
        // -1 means that the save names no site, so the query's own 9 is sent, where 3 replaced it
        // before. The second call yields the line again, so the first one did not use up the
        // change.
        save.center = -1;
        QVERIFY(save.toSave().startsWith("q|1|2|0000/0000000|254|1|2|1002|5|9|"));
    }

    void nothingWithoutWorkingCopy()
    {
        std::unique_ptr<Record> server(page());
        // At level 0 this query would be raised and sent if there were a working copy, as the
        // first row of lines_data() shows; without one it must also keep its level.
        server->addQC(query(7, 1, 1, 0));
        QcSave save;
        save.setStudy(&study);
        save.setRecord(server.get());
        save.setModeLevel(EDC_WORK_MODIFY, 2);
        QVERIFY(save.toSave().isEmpty());
        QCOMPARE(server->getQC2(7, 1)->level, 0);
        // A null record is allowed and gives nothing to send.
        save.setRecord(nullptr);
        QVERIFY(save.toSave().isEmpty());
    }
};

OST_TEST(TestQcDecode)
OST_TEST(TestQcSave)
#include "tst_qctexts.moc"
