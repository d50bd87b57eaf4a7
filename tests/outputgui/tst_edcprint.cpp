#include "CutLines.h"
#include "DemoSession.h"
#include "OstTest.h"
#include "ShiftedLines.h"

#include "model/Field.h"
#include "model/Plate.h"
#include "model/Record.h"
#include "net/DBEvent.h"
#include "output/VXwatermark.h"
#include "output/gui/EdcPrint.h"

#include <QSignalSpy>

// The page printer against vxserver and the demo study: naming records as
// placeholders, fetching them with their queries and reasons, reading the
// record and receipt replies, the image wait and the value tests.
class EdcPrintTest : public QObject
{
    Q_OBJECT
    ost::VxServerProcess server;
    DemoSession session;

    static void deliver(
        EdcPrint &p, const QString &type, int status, const QByteArray &body, const QString &message = QString())
    {
        DBEvent ev(&p, QStringLiteral("/DEdid?cmd=getrecord"));
        ev.contentType = type;
        ev.status = status;
        ev.message = message;
        ev.body.buffer() = body;
        QVERIFY(p.event(&ev));
    }

private slots:
    void initTestCase()
    {
        QVERIFY(trustTestServer());
        QString error;
        QVERIFY2(server.start(&error), qPrintable(error));
        QVERIFY(session.openStudy(server.port(), QStringLiteral("monitor"), QStringLiteral("Monitor254!")));
    }

    void cleanup() { server.clearFaults(); }

    void takesTheDecodedWatermark()
    {
        EdcPrint p(session.study.get());
        QVERIFY(p.watermark);
        QCOMPARE(p.watermark->getDecodedText(), QStringLiteral("OSTRELLA DEMO DATA"));
        QCOMPARE(p.drawMode, 1);
        QCOMPARE(p.fontSize, 18);
        QVERIFY(p.expPlates.isInRange(0));
        QVERIFY(!is_A4_size);

        // A text of only the user placeholder, with no login name, is no
        // watermark: never the placeholder itself.
        VXwatermark *w = session.study->getWatermark();
        const QString text = w->getText();
        const QString user = session.db->userName;
        w->setText(QStringLiteral("%VXUSER"));
        session.db->userName.clear();
        EdcPrint none(session.study.get());
        QVERIFY(!none.watermark);
        session.db->userName = user;
        EdcPrint named(session.study.get());
        QCOMPARE(named.watermark->getDecodedText(), QStringLiteral("monitor"));
        w->setText(text);
    }

    void namesPlaceholders()
    {
        EdcPrint p(session.study.get());
        p.setRecords(
            { QStringLiteral("7|3|1"), QStringLiteral("x|y"), QStringLiteral("12|2|2"), QStringLiteral("5|4|1") });
        QCOMPARE(p.records.size(), 2);
        const Record *a = p.records.at(0);
        QCOMPARE(a->getPatientID(), 7);
        QCOMPARE(a->getPlateNumber(), 3u);
        QCOMPARE(a->getVisitNumber(), 1u);
        QVERIFY(a->isNew);
        QCOMPARE(a->getField(2), QStringLiteral("0000/0000000"));
        QCOMPARE(a->getField(3), QStringLiteral("254"));
        QCOMPARE(p.records.at(1)->getPatientID(), 12);
        QCOMPARE(p.findRecord(12, 2, 2), p.records.at(1));
        QVERIFY(!p.findRecord(12, 2, 1));
        QVERIFY(!p.newRecord(1, 4, 1));

        Plate *plate = session.study->getPlate(1);
        Field *id = nullptr;
        for (Field *f : plate->getFieldList(false))
            if (f->getNumber(true) == 6)
                id = f;
        QVERIFY(id);
        // An id field without a format is as wide as its display length.
        QVERIFY(id->getFormat().isEmpty());
        const unsigned int length = id->getDisplayLen();
        id->setDisplayLen(7);
        std::unique_ptr<Record> r(p.newRecord(42, 1, 0));
        QCOMPARE(r->getField(6), QStringLiteral("0000042"));
        QCOMPARE(r->count(), int(plate->getFieldList(false).size()) + 8);
        r.reset(p.newRecord(123456789, 1, 0));
        QCOMPARE(r->getField(6), QStringLiteral("123456789"));
        id->setDisplayLen(length);
    }

    // Record lines of the page asked: a lost record changes nothing, the
    // first of two secondaries with one image name is kept, queries and
    // reasons go to the page; a reply with a line of another page files
    // nothing at all and names the page; 404 is no error, 500 is.
    void readsRecordReplies()
    {
        EdcPrint p(session.study.get());
        p.withSecondary = true;
        p.setRecords({ QStringLiteral("1001|2|1"), QStringLiteral("1001|3|1") });
        Record *placeholder = p.records.at(1);
        const QByteArray own = "d|0|1|0000/0000000|254|2|1|1001|lost|\n"
                               "d|2|1|2612/0001001|254|2|1|1001|05/11/2026|72.5|128|35|0|2|c|m|\n"
                               "i|2|1|2612/0002001|254|2|1|1001|first|72.5|128|35|0|2|c|m|png|\n"
                               "i|2|1|2612/0002001|254|2|1|1001|second|72.5|128|35|0|2|c|m|png|\n"
                               "r|3|1|0000/0000000|254|2|1|1001|7|OTH|Measured twice|u 26/11/05 11:00:00|u 26/11/05 "
                               "11:00:00|\n"
                               "x|ignored\n";
        p.askedId = 1001;
        p.askedVisit = 1;
        p.askedPlate = 2;
        deliver(p, QStringLiteral("vessaro/record"), 200, "d|1|1|0000/0000000|254|2|9|1001|x|\n" + own);
        QCOMPARE(p.errorText,
            QStringLiteral("Record [1001,1,2] was not read: the server sent a record line of page [1001,9,2] for page "
                           "[1001,1,2]."));
        QVERIFY(p.records.at(0)->isNew);
        deliver(p, QStringLiteral("vessaro/record"), 200,
            own + "r|3|1|0000/0000000|254|3|1|1001|7|OTH|nobody|u 26/11/05 11:00:00|u 26/11/05 11:00:00|\n");
        QVERIFY2(p.errorText.contains(QStringLiteral("reason line of page [1001,1,3]")), qPrintable(p.errorText));
        QVERIFY(p.records.at(0)->isNew);
        deliver(p, QStringLiteral("vessaro/record"), 200, own);
        QVERIFY(p.errorText.isEmpty());
        QCOMPARE(p.records.size(), 2);
        Record *fetched = p.records.at(0);
        QVERIFY(!fetched->isNew);
        QCOMPARE(fetched->getField(2), QStringLiteral("2612/0001001"));
        QCOMPARE(fetched->getSecondaryList().size(), 1);
        QCOMPARE(
            fetched->getSecondaryList().value(QStringLiteral("2612/0002001"))->getField(7), QStringLiteral("first"));
        QCOMPARE(fetched->reasons.size(), 1);
        QCOMPARE(p.records.at(1), placeholder);
        QVERIFY(placeholder->isNew);
        const QByteArray body = own;

        // Without secondaries asked for, "i|" lines are dropped.
        EdcPrint plain(session.study.get());
        plain.setRecords({ QStringLiteral("1001|2|1") });
        plain.askedId = 1001;
        plain.askedVisit = 1;
        plain.askedPlate = 2;
        deliver(plain, QStringLiteral("vessaro/record"), 200, body);
        QVERIFY(plain.records.at(0)->getSecondaryList().isEmpty());

        deliver(plain, QStringLiteral("vessaro/record"), 404, QByteArray(), QStringLiteral("No record"));
        QVERIFY(plain.errorText.isEmpty());
        deliver(plain, QStringLiteral("vessaro/record"), 500, QByteArray(), QStringLiteral("Broken"));
        QCOMPARE(plain.errorText, QStringLiteral("Broken"));
        deliver(plain, QString(), 602, QByteArray(), QStringLiteral("Lost"));
        QCOMPARE(plain.errorText, QStringLiteral("Lost"));
        DBEvent other(&plain, QStringLiteral("/x"));
        other.contentType = QStringLiteral("vessaro/other");
        QVERIFY(!plain.event(&other));
    }

    // Pages on the server replace their placeholders with queries and
    // reasons; a missing one stays; a failed request stops the fetch.
    void fetchesFromTheServer()
    {
        EdcPrint p(session.study.get());
        p.setRecords({ QStringLiteral("1001|1|0"), QStringLiteral("9999|1|0"), QStringLiteral("1001|2|1") });
        QVERIFY(p.getRecords());
        QVERIFY(p.errorText.isEmpty());
        QVERIFY(!p.records.at(0)->isNew);
        QVERIFY(p.records.at(1)->isNew);
        QVERIFY(!p.records.at(2)->isNew);
        QVERIFY(!p.records.at(2)->reasons.isEmpty());

        QVERIFY(server.faultStatus(QStringLiteral("getrecord"), 500, QStringLiteral("Disk full")));
        EdcPrint failed(session.study.get());
        failed.setRecords({ QStringLiteral("1001|1|0"), QStringLiteral("1001|2|1") });
        QVERIFY(!failed.getRecords());
        QVERIFY2(failed.errorText.contains(QStringLiteral("Disk full")), qPrintable(failed.errorText));
        QVERIFY(failed.records.at(1)->isNew);
        QVERIFY(server.faultStatus(QStringLiteral("getrecord"), 0));
    }

    // A print of 1001's baseline vital signs, as the server sends the page
    // cut short after any of its fields, or longer than its plate: the
    // record the print draws holds none of the masked weight, the hidden
    // pressure or their notes for the reviewer, and no stamp where the
    // line does not reach the plate's place for it; the monitor's holds
    // every value of the line.
    void aCutLinePrintsNothingBlinded_data() { ost::cutline::addRows(6); }

    void aCutLinePrintsNothingBlinded()
    {
        QFETCH(int, last);
        QVERIFY(ost::cutline::serve(server, last));
        DemoSession reviewer;
        QVERIFY(reviewer.openStudy(server.port(), QStringLiteral("reviewer"), QStringLiteral("Review254!")));
        for (DemoSession *s : { &reviewer, &session }) {
            EdcPrint p(s->study.get());
            p.setRecords({ QStringLiteral("1001|2|1") });
            // A line cut short of its plate is a page not read: nothing of
            // it is printed.
            const bool read = p.getRecords();
            const Record *r = p.records.value(0);
            QVERIFY(r && r->isNew != read);
            if (!read) {
                QVERIFY2(p.errorText.startsWith(QStringLiteral("Record [1001,1,2] was not read: the server")),
                    qPrintable(p.errorText));
                continue;
            }
            const QStringList amiss = ost::cutline::amissIn(*r, last, s == &session);
            QVERIFY2(amiss.isEmpty(), qPrintable(amiss.join(QStringLiteral("; "))));
        }
    }

    // The same print as the server sends the page with its lines shifted
    // (one field long, one short, a field added after the visit date, the
    // visit date missing, under plate 501's keys, a lost page's status
    // with fields past the plate, its notes shifted): the record the
    // reviewer's print draws holds no masked weight (300), hidden pressure
    // (163) or note text; the monitor's holds the whole page's.
    void aShiftedLinePrintsNothingBlinded_data() { ost::shifted::addRows(); }

    void aShiftedLinePrintsNothingBlinded()
    {
        QFETCH(int, record);
        QFETCH(int, notes);
        const auto shape = ost::shifted::Record(record);
        QVERIFY(ost::shifted::serve(server, shape, ost::shifted::Notes(notes)));
        DemoSession reviewer;
        QVERIFY(reviewer.openStudy(server.port(), QStringLiteral("reviewer"), QStringLiteral("Review254!")));
        for (DemoSession *s : { &reviewer, &session }) {
            EdcPrint p(s->study.get());
            p.setRecords({ QStringLiteral("1001|2|1") });
            // A line that does not fit the page is a page not read: it
            // prints nothing of the reply, and says why.
            const bool read = p.getRecords();
            const Record *r = p.records.value(0);
            QVERIFY(r);
            if (!read)
                QVERIFY2(
                    r->isNew && p.errorText.startsWith(QStringLiteral("Record [1001,1,2] was not read: the server")),
                    qPrintable(p.errorText));
            const QString held = ost::shifted::heldBy(*r);
            const QStringList shown = ost::shifted::blindedIn(held);
            if (s == &reviewer)
                QVERIFY2(shown.isEmpty(), qPrintable(held));
            else if (shape == ost::shifted::Record::Whole && ost::shifted::Notes(notes) == ost::shifted::Notes::Whole)
                QVERIFY2(shown.size() == 6, qPrintable(held));
        }
    }

    // One print of 1001's screening page at visit 2 and its baseline vital
    // signs (plate 2, visit 1): keys a careless index of plate and visit
    // would take for one. Each reply's record and notes go to their own
    // page of the print, the vital signs read from the store after the
    // other.
    void pagesOfCrossedPlateAndVisitKeepTheirPlaces()
    {
        QVERIFY(server.faultAnswer(QStringLiteral("getrecord"),
            "d|1|1|0000/0000000|254|1|2|1001|XYZ|01/02/1971|2|1|10:15|1|monitor 26/11/02 10:00:00|monitor 26/11/02 "
            "10:00:00|\n"
            "r|2|1|0000/0000000|254|1|2|1001|6|OTH|Initials as on the consent|siteuser 26/11/05 11:00:00|siteuser "
            "26/11/05 11:00:00|\n",
            QStringLiteral("id=1001;visit=2;plate=1")));
        EdcPrint p(session.study.get());
        p.setRecords({ QStringLiteral("1001|1|2"), QStringLiteral("1001|2|1") });
        QVERIFY(p.getRecords());
        QCOMPARE(p.records.size(), 2);
        const Record *screening = p.records.at(0);
        const Record *vitals = p.records.at(1);
        QVERIFY(!screening->isNew && !vitals->isNew);
        QCOMPARE(screening->getPlateNumber(), 1u);
        QCOMPARE(screening->getVisitNumber(), 2u);
        QCOMPARE(screening->getField(7), QStringLiteral("XYZ"));
        QCOMPARE(screening->reasons.size(), 1);
        QCOMPARE(screening->reasons.at(0)->text, QStringLiteral("Initials as on the consent"));
        QCOMPARE(vitals->getPlateNumber(), 2u);
        QCOMPARE(vitals->getVisitNumber(), 1u);
        QCOMPARE(vitals->getField(8), QStringLiteral("72.5"));
        QCOMPARE(vitals->getQcList(8).size(), 1);
        QCOMPARE(vitals->reasons.size(), 1);
        QVERIFY(vitals->reasons.at(0)->text != screening->reasons.at(0)->text);
        QCOMPARE(p.findRecord(1001, 1, 2), screening);
        QCOMPARE(p.findRecord(1001, 2, 1), vitals);
    }

    // 1001's vital signs at the baseline and at week 3, the week 3 reply a
    // line of the plate's width keyed 1001/1/2 with other values: it is
    // filed under neither page, the baseline keeps the server's own values,
    // and the fetch stops naming the page asked and the page the line is
    // of.
    void aLineOfAnotherPageIsFiledNowhere()
    {
        QVERIFY(server.faultAnswer(QStringLiteral("getrecord"),
            "d|2|1|0000/0000000|254|2|1|1001|05/11/2026|55.5|199|35|0|2|monitor 26/11/02 10:00:00|monitor 26/11/02 "
            "10:00:00|\n",
            QStringLiteral("id=1001;visit=3;plate=2")));
        EdcPrint p(session.study.get());
        p.setRecords({ QStringLiteral("1001|2|1"), QStringLiteral("1001|2|3") });
        QVERIFY(!p.getRecords());
        QCOMPARE(p.errorText,
            QStringLiteral("Record [1001,3,2] was not read: the server sent a record line of page [1001,1,2] for page "
                           "[1001,3,2]."));
        QCOMPARE(p.records.size(), 2);
        QCOMPARE(p.records.at(0)->getField(8), QStringLiteral("72.5"));
        QCOMPARE(p.records.at(0)->getField(9), QStringLiteral("128"));
        QVERIFY(p.records.at(1)->isNew);
        QCOMPARE(p.records.at(1)->getField(8), QString());
    }

    void readsArrivalContext()
    {
        EdcPrint p(session.study.get());
        QCOMPARE(p.getContext(QStringLiteral("2612/0001001"), false), QStringLiteral("26/12/01 09:00:00"));
        QCOMPARE(
            p.getContext(QStringLiteral("2612/0001001"), true), QStringLiteral("+44 1000 000001 26/12/01 09:00:00"));
        QCOMPARE(p.getContext(QStringLiteral("9999/9999001"), false), QStringLiteral("NA"));
        QVERIFY(p.errorText.isEmpty());

        p.contextWithId = false;
        p.context = QStringLiteral("NA");
        deliver(p, QStringLiteral("vessaro/incomingreceipt"), 200, "x|y|z|\na|\"b\" c|d|");
        QCOMPARE(p.context, QStringLiteral("b c"));
        p.context = QStringLiteral("NA");
        deliver(p, QStringLiteral("vessaro/incomingreceipt"), 200, "a|b|c|\nnothing");
        QCOMPARE(p.context, QStringLiteral("NA"));
    }

    void imageWaitAndValueTests()
    {
        EdcPrint p(session.study.get());
        QSignalSpy spy(&p, &EdcPrint::RequestProcessed);
        p.imageName = QStringLiteral("2612/0001001");
        p.imageWait = true;
        p.slotImageAvailable(QStringLiteral("2612/0015001"));
        QVERIFY(p.imageWait);
        QCOMPARE(spy.size(), 0);
        p.slotImageAvailable(QStringLiteral("2612/0001001"));
        QVERIFY(!p.imageWait);
        QCOMPARE(spy.size(), 1);
        QCOMPARE(spy.at(0).at(0).toInt(), 0);

        Field *number = nullptr;
        Field *choice = nullptr;
        for (Field *f : session.study->getPlate(2)->getFieldList(false)) {
            if (!number && f->getType() == Field::TYPE_NUMBER)
                number = f;
        }
        for (Plate *plate : { session.study->getPlate(1), session.study->getPlate(3) })
            for (Field *f : plate->getFieldList(false))
                if (!choice && f->getType() == Field::TYPE_CHOICE && f->getCodings()->values.size() > 1)
                    choice = f;
        QVERIFY(number && choice);
        QVERIFY(p.isMissingValue(QStringLiteral(".U")));
        QVERIFY(!p.isMissingValue(QStringLiteral("U")));
        QVERIFY(p.isNullValue(number, QString()));
        QVERIFY(p.isNullValue(choice, QString()));
        QVERIFY(!p.isNullValue(number, QStringLiteral(".U")));
        QVERIFY(!p.isNullValue(number, QStringLiteral("5")));
        QVERIFY(p.isNullValue(nullptr, QStringLiteral("5")));
        QVERIFY(!p.isNullValue(choice, QString::number(choice->getValue(1))));
        QVERIFY(p.isNullValue(choice, QString::number(choice->getValue(0))));
        QVERIFY(p.isNullValue(choice, QStringLiteral("abc")));
    }
};
OST_TEST(EdcPrintTest)

#include "tst_edcprint.moc"
