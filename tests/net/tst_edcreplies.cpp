#include "OstTest.h"

#include "model/Record.h"
#include "model/Study.h"
#include "net/DBEvent.h"
#include "net/EdcRequest.h"

#include <QSignalSpy>

// How the blocking record requests read replies, fed straight to event().
class EdcRepliesTest : public QObject
{
    Q_OBJECT

    // Delivers one reply to r and returns the status it ended the wait with.
    static int deliver(EdcRequest &r, const QString &type, const QByteArray &body, int status = 200,
        const QString &message = QString())
    {
        QSignalSpy done(&r, &EdcRequest::RequestProcessed);
        r.expectedId = 7;
        DBEvent e(&r, QStringLiteral("/DEdid?cmd=test"));
        e.requestId = 7;
        e.contentType = type;
        e.status = status;
        e.message = message;
        e.body.write(body);
        r.event(&e);
        return done.isEmpty() ? -1 : done.first().first().toInt();
    }

    // A request whose last record request asked for the page.
    static void askedFor(EdcRequest &r, quint64 id, unsigned visit, unsigned plate)
    {
        r.askedId = id;
        r.askedVisit = visit;
        r.askedPlate = plate;
    }

    // A query line of field index f (f - 2 on the wire) with status s and
    // problem code p.
    static QByteArray query(int f, int s, int p)
    {
        return QByteArray("q|") + QByteArray::number(s) + "|1|0000/0000000|254|2|1|1001|" + QByteArray::number(f - 2)
            + "|1|||Weight|72.5|3|" + QByteArray::number(p) + "|text||s|m||1||\n";
    }

private slots:
    void wholeRecordWithSecondaryRecords()
    {
        EdcRequest r(nullptr);
        r.mode = 3;
        askedFor(r, 1001, 1, 2);
        const QByteArray body = "x|junk before the record\n"
                                "d|2|1|2026/0001001|254|2|1|1001|05/11/2026|72.5|128|35|0|2|c|m|\n"
                                "i|2|1|2026/0002001|254|2|1|1001|05/11/2026|72.5|128|35|0|2|c|m|png|\n"
                                "i|2|1|2026/0002001|254|2|1|1001|dup|72.5|128|35|0|2|c|m|png|\n"
                                "i|2|1|2026/0003001|254|2|1|1001|05/11/2026|72.5|128|35|0|2|c|m|png|\n"
            + query(8, 1, 1) + query(9, 0, 2)
            + "r|1|1|0000/0000000|254|2|1|1001|7|OTH|Checked|u 26/11/05 11:00:00|u 26/11/05 "
              "11:00:00|\n";
        QCOMPARE(deliver(r, "vessaro/record", body), 200);
        QVERIFY2(r.record, qPrintable(r.message));
        QCOMPARE(r.record->getImageName(), QStringLiteral("2026/0001001"));
        QHash<QString, Record *> &secondary = r.record->getSecondaryList();
        QCOMPARE(secondary.size(), 2);
        QCOMPARE(secondary.value(QStringLiteral("2026/0002001"))->getField(7), QStringLiteral("05/11/2026"));
        QVERIFY(secondary.contains(QStringLiteral("2026/0003001")));
        // The image's type closes the line and is no field of the page.
        QCOMPARE(secondary.value(QStringLiteral("2026/0003001"))->count(), r.record->count());
        QVERIFY(secondary.value(QStringLiteral("2026/0003001"))->isPageRaster());
        QCOMPARE(r.record->getQcList().size(), 2);
        QCOMPARE(r.record->reasons.size(), 1);

        QString image;
        const QString info = r.getDbRecordInfo(nullptr, QStringLiteral("2026/0001001"), image);
        QCOMPARE(image, QStringLiteral("2026/0001001"));
        QCOMPARE(info,
            QStringLiteral("<b>Images:</b>&nbsp;&nbsp; 3<br><b>Status:</b>&nbsp;&nbsp;&nbsp;&nbsp; "
                           "incomplete<br><b>Created:</b>&nbsp; c<br><b>Modified:</b> m"
                           "<br><b>Queries:</b>&nbsp; 1 outstanding, 1 pending"
                           "<br><b>Reasons:</b> 1 approved"));
        Study study;
        study.startYear = 2000;
        QVERIFY(r.getDbRecordInfo(&study, QStringLiteral("2025/0001001"), image)
                    .contains(QStringLiteral(" - the primary is newer than current")));
        QVERIFY(r.getDbRecordInfo(&study, QStringLiteral("2026/0001001"), image)
                    .contains(QStringLiteral(" - the primary is same as current")));
    }

    void lostMarkerOnlyIsNotFound()
    {
        EdcRequest r(nullptr);
        r.mode = 3;
        askedFor(r, 1001, 2, 2);
        QCOMPARE(deliver(r, "vessaro/record", "d|0|1|0000/0000000|254|2|2|1001|1|Missed|c|m|\n"), 404);
        QVERIFY(!r.record);
    }

    void queriesOfOneField()
    {
        EdcRequest r(nullptr);
        r.mode = 1;
        r.qcField = 8;
        askedFor(r, 1001, 1, 2);
        // Codes 22 and 2 on field 8 (a later code 2 replaces the first);
        // field 9's query is not taken.
        const QByteArray body = query(8, 3, 22) + query(8, 1, 2) + query(9, 1, 5) + query(8, 0, 2);
        QCOMPARE(deliver(r, "vessaro/record", body), 200);
        QCOMPARE(r.qcMap.keys(), QList<int>({ 2, 22 }));
        QCOMPARE(r.getQcAttrValues(0), QStringLiteral("6|3"));
        QCOMPARE(r.getQcAttrValues(-1), QString());
        QVERIFY(r.getQcRecordString(true, 0).startsWith(QStringLiteral("3|")));
        QVERIFY(r.getQcRecordString(false, 0).startsWith(QStringLiteral("0|")));
        QVERIFY(r.getQcRecordString(false, 22).startsWith(QStringLiteral("3|")));

        // In the study's order the page-level codes come first.
        Study study;
        r.setStudy(&study);
        QCOMPARE(r.getQcAttrValues(0), QStringLiteral("3|6"));

        r.qcField = 9;
        QCOMPARE(deliver(r, "vessaro/record", query(8, 1, 2) + query(8, 1, 5)), 404);
        QVERIFY(r.qcMap.isEmpty());

        r.qcField = 8;
        deliver(r, "vessaro/record", query(8, 1, 2) + query(8, 1, 5));
        r.setStudy(nullptr);
        QCOMPARE(r.getQcRecordString(true, 0), QString());
    }

    void firstReasonOfField()
    {
        EdcRequest r(nullptr);
        r.mode = 2;
        r.rsnField = 9;
        askedFor(r, 1001, 1, 2);
        const QByteArray body = "r|1|1|x|254|2|1|1001|6|A|other field|c|m|\n"
                                "r|1|1|x|254|2|1|1001|7|B|first|c|m|\n"
                                "r|1|1|x|254|2|1|1001|7|C|second|c|m|\n";
        QCOMPARE(deliver(r, "vessaro/record", body), 200);
        QCOMPARE(r.result, QStringLiteral("1|1|x|254|2|1|1001|7|B|first|c|m|"));
    }

    void hiddenKeyAndRecordList()
    {
        EdcRequest r(nullptr);
        r.mode = 0;
        askedFor(r, 1001, 1, 2);
        QCOMPARE(deliver(r, "vessaro/record", "d|9|1|x|254|2|1|1001|c|m|\n"), 200);
        QCOMPARE(r.result, QStringLiteral("9|1|x|254|2|1|1001|c|m|"));
        QVERIFY(r.lookedUp && r.misfit.isEmpty());

        r.keyVisit = 1;
        r.keyPlate = 2;
        QCOMPARE(deliver(r, "vessaro/recordlist", "1001|1|3|1|1\n1001|1|2|9|1\n"), 200);
        QCOMPARE(r.result, QStringLiteral("1001|1|2|9|1"));
        QCOMPARE(deliver(r, "vessaro/recordlist", "1001|2|2|1|1\n"), 404);
    }

    // A look-up's reply (a key check, a query's or a reason's) with a line
    // of another page than the one asked: it finds nothing of it, keeps no
    // record, query or reason and no copy, and says which page's line it
    // was; it is no empty place either (the wait ends with the reply's
    // status, never 404). The whole page read keeps what it read, judged:
    // its record says it does not fit.
    void aLineOfAnotherPageIsFoundByNoLookUp()
    {
        const QByteArray other = "d|2|1|x|254|2|1|1002|01/01/2001|70.0|120|35|0|2|c|m|\n"
                                 "q|1|1|0000/0000000|254|2|1|1002|6|1|||Weight|70.0|3|2|text||s|m||1||\n"
                                 "r|1|1|x|254|2|1|1002|7|B|first|c|m|\n";
        for (int mode : { 0, 1, 2 }) {
            EdcRequest r(nullptr);
            r.mode = mode;
            r.qcField = 8;
            r.rsnField = 9;
            askedFor(r, 1001, 4, 2);
            QCOMPARE(deliver(r, "vessaro/record", other), 200);
            QVERIFY(r.result.isEmpty() && r.qcMap.isEmpty() && !r.lookedUp);
            QVERIFY(!r.copyForWrite(1001, 2, 4).isRead());
            QCOMPARE(r.misfit,
                QStringLiteral("Record [1001,4,2] was not read: the server sent a record line of page [1002,1,2] for "
                               "page [1001,4,2]."));
            QCOMPARE(r.message, r.misfit);
        }
        EdcRequest whole(nullptr);
        whole.mode = 3;
        askedFor(whole, 1001, 4, 2);
        QCOMPARE(deliver(whole, "vessaro/record", other), 200);
        QVERIFY(whole.record && !whole.record->fitsItsPlate());
        QVERIFY(whole.misfit.isEmpty());
    }

    void textReplies()
    {
        EdcRequest r(nullptr);
        QCOMPARE(deliver(r, "vessaro/seqs", "3\n5\n9\n"), 200);
        QCOMPARE(r.result, QStringLiteral("3,5,9"));
        QCOMPARE(deliver(r, "vessaro/runeditcheck", "line 1\r\nline 2\n"), 200);
        QCOMPARE(r.result, QStringLiteral("line 1\nline 2"));
        QCOMPARE(deliver(r, "vessaro/sequence", "header\n0042\n"), 200);
        QCOMPARE(r.sequence, QStringLiteral("0042"));
        QCOMPARE(deliver(r, "vessaro/metastatus", "\n\nfirst\nsecond\n"), 200);
        QCOMPARE(r.metaStatus, QStringLiteral("first"));
        QCOMPARE(deliver(r, "vessaro/lock", "", 409, "Locked by jane"), 409);
        QCOMPARE(r.message, QStringLiteral("Locked by jane"));
    }

    void failuresAndStrayReplies()
    {
        EdcRequest r(nullptr);
        // A failure before any reply header.
        QCOMPARE(deliver(r, QString(), "", 601, "Connection refused"), 601);
        QCOMPARE(r.message, QStringLiteral("Connection refused"));
        // A reply kind nobody asked for still ends the wait, as a failure.
        QCOMPARE(deliver(r, "vessaro/nonsense", "x"), 500);
        // The reply to a call that gave up is left unread.
        QSignalSpy done(&r, &EdcRequest::RequestProcessed);
        r.expectedId = 8;
        DBEvent late(&r, QStringLiteral("/DEdid?cmd=lock"));
        late.requestId = 7;
        late.contentType = QStringLiteral("vessaro/lock");
        r.event(&late);
        QCOMPARE(done.count(), 0);
        // No connection: nothing is sent and nothing is claimed; an unlock has
        // nothing left to give back.
        int level = 0;
        QVERIFY(!r.getDbRecord(1, 2, 3, level));
        QCOMPARE(r.message, QStringLiteral("Not connected"));
        QVERIFY(r.unlock(1));
        QVERIFY(r.message.isEmpty());
        QVERIFY(!r.isKeyExist(1, 2, 3));
        QCOMPARE(r.getSeqList(1, 2), QString());
    }
};

OST_TEST(EdcRepliesTest)
#include "tst_edcreplies.moc"
