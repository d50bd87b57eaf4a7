#include "BlindedReply.h"
#include "CutLines.h"
#include "ListFixture.h"
#include "ModFixture.h"
#include "OstTest.h"
#include "ShiftedLines.h"

#include "model/BlindingTable.h"
#include "model/Field.h"
#include "model/PageReply.h"
#include "model/Plate.h"
#include "model/Record.h"
#include "net/DBEvent.h"

#include <QSet>

#include <memory>

using namespace listtest;

// The module listing of the vital signs module, placed on plate 2, as the
// List tab wires it for a study.
struct VitalsListing : modtest::ModListing
{
    explicit VitalsListing(Study *study)
        : ModListing(study, 3)
    { }
};

// The List tab's plate list and module listing of 1001's baseline vital
// signs, whose export reply carries a query, a reason and a missing-value
// code on the masked weight and on the hidden systolic pressure, as a
// server may send them to any reader. The reviewer, without the right to
// blinded fields, gets rows with none of them: the rows' queries and
// reasons (which the tab's panes and colours read) and the cells. The
// monitor gets them all.
class ListBlindingTest : public QObject
{
    Q_OBJECT
    ost::VxServerProcess server;
    Session reviewer;
    Session monitor;
    FakeTask task;

    QList<unsigned int> blinded;

    // A study need not define the QC report plate 501 (the demo does): as
    // one that lacks it, its pages are read as the built-in plate's.
    static void forgetQcReportPlate(Study &study)
    {
        Plate *qc = study.getPlate(501);
        study.plates.removeAll(qc);
        delete qc;
    }

    // 1001's baseline vital signs as the server may send them to any
    // reader: the masked weight's value 82.5, the hidden pressure's
    // missing-value code and a query and a reason on each.
    QByteArray vitalsReply() const
    {
        QByteArray body = ost::blindedVitalsReply(server, blinded);
        QStringList record = QString::fromUtf8(body.left(body.indexOf('\n'))).split(QLatin1Char('|'));
        if (record.size() < 10)
            return QByteArray();
        record[int(blinded.at(0)) + 1] = QStringLiteral("82.5");
        body = record.join(QLatin1Char('|')).toUtf8() + body.mid(body.indexOf('\n'));
        return body;
    }

    // The row of 1001's baseline vital signs in the plate's export, read
    // again when asked, as the List tab reads it after an edit or a lock;
    // -1 where the export fails or holds no such row.
    static int vitalsRow(ListData *list, bool again)
    {
        if (!list->requestRecords())
            return -1;
        for (int i = 0; i < list->numRows(); ++i)
            if (list->getRecord(i)->getPatientID() == 1001 && list->getRecord(i)->getVisitNumber() == 1) {
                // A read again whose reply does not fit the page fails, and
                // the row keeps what the export gave it.
                if (again)
                    list->requestRecord(i, 1001, 1);
                return i;
            }
        return -1;
    }

    // A plate 2 list of the session's that read the plate's export reply,
    // as the server packs it, without a word to the user.
    void readExport(Session &s, const QByteArray &body, std::unique_ptr<ListDataMap> &map, ListData *&list)
    {
        Prompts prompts;
        prompts.install();
        map = std::make_unique<ListDataMap>(s.study.get(), &task);
        list = addList(*map, 2);
        DBEvent ev(list, QStringLiteral("/DEdid"));
        ev.contentType = QStringLiteral("vessaro/exportplate");
        ev.status = 200;
        ev.body.write(qCompress(body));
        QVERIFY(QCoreApplication::sendEvent(list, &ev));
        QVERIFY2(prompts.errors.isEmpty(), qPrintable(prompts.errors.join(QLatin1Char('\n'))));
    }

    // A List tab row read from vitalsReply: the monitor's holds the values,
    // queries, reasons and cells of the masked weight and the hidden
    // pressure, the reviewer's none of them; both hold the visit date.
    void checkRow(const ListData *list, int row, bool sees)
    {
        const Record *r = list->getRecord(row);
        QVERIFY(r);
        const QByteArray at = "row " + QByteArray::number(row);
        QVERIFY2(r->getField(7) == QStringLiteral("05/11/2026"), at.constData());
        QVERIFY2(r->getField(blinded.at(0)) == (sees ? QStringLiteral("82.5") : QString()), at.constData());
        QVERIFY2(r->getField(blinded.at(1)) == (sees ? QStringLiteral(".U") : QString()), at.constData());
        for (unsigned int index : blinded) {
            QVERIFY2(list->cell(row, int(index)).isEmpty() == !sees, at.constData());
            QVERIFY2(r->getQcList(index).size() == (sees ? 1 : 0), at.constData());
            QVERIFY2((r->getRSN(index, true) != nullptr) == sees, at.constData());
        }
        QVERIFY2((r->problemCount(true) > 0) == sees, at.constData());
    }

private slots:
    void initTestCase()
    {
        QString why;
        if (!server.start(&why))
            QSKIP(qPrintable(why));
        QVERIFY(openDemo(server, monitor));
        QVERIFY(reviewer.open(server, QStringLiteral("reviewer"), QStringLiteral("Review254!")));
        blinded = ost::blindedVitals(*monitor.study);
        QCOMPARE(blinded.size(), 2);
    }

    void cleanup() { server.clearFaults(); }

    // Which fields of a page a reader is kept from: the masked and hidden
    // fields for one without the right to blinded fields, never the keys or
    // a plain field, every field after the keys of a plate the study lacks,
    // nothing with the right or without a permission set.
    void whatAReaderIsKeptFrom_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<int>("plate");
        QTest::addColumn<QString>("field");
        QTest::addColumn<bool>("blinded");
        QTest::newRow("masked weight") << "reviewer" << 2 << "weight" << true;
        QTest::newRow("hidden systolic pressure") << "reviewer" << 2 << "systolic" << true;
        QTest::newRow("plain visit date") << "reviewer" << 2 << "7" << false;
        QTest::newRow("patient id key") << "reviewer" << 2 << "6" << false;
        QTest::newRow("a plate the study lacks") << "reviewer" << 77 << "8" << true;
        QTest::newRow("field 7 of a plate the study lacks") << "reviewer" << 77 << "7" << true;
        QTest::newRow("the QC report plate 501") << "reviewer" << 501 << "7" << false;
        QTest::newRow("with the right") << "monitor" << 2 << "weight" << false;
        QTest::newRow("without a permission set") << "" << 2 << "weight" << false;
    }

    void whatAReaderIsKeptFrom()
    {
        QFETCH(QString, user);
        QFETCH(int, plate);
        QFETCH(QString, field);
        QFETCH(bool, blinded);
        modtest::OfflineStudy offline(user.isEmpty() ? "reviewer" : qPrintable(user));
        if (user.isEmpty())
            offline.study.userPerm = nullptr;
        const QList<unsigned int> vitals = ost::blindedVitals(offline.study);
        QCOMPARE(vitals.size(), 2);
        forgetQcReportPlate(offline.study);
        const unsigned int index = field == QLatin1String("weight") ? vitals.at(0)
            : field == QLatin1String("systolic")                    ? vitals.at(1)
                                                                    : field.toUInt();
        QCOMPARE(BlindingTable(&offline.study).blindsField(1001, 1, unsigned(plate), index), blinded);
    }

    // What the one reader of page replies leaves of a forged page for the
    // reviewer: a blinded field's value goes wherever it stands (the last
    // field of the plate too), with the notes on it, and a line shorter than
    // its plate's keeps its keys alone; a page of a plate the
    // study lacks keeps its keys only, but for the QC report plate 501;
    // a visible field and its notes stay.
    void theReaderWithholdsWhereverTheFieldStands_data()
    {
        QTest::addColumn<int>("plate");
        QTest::addColumn<bool>("endsBlinded");
        QTest::addColumn<QList<int>>("withheld");
        QTest::newRow("masked weight, hidden pressure") << 2 << false << QList<int> { -1, -2 };
        QTest::newRow("a blinded last field") << 2 << true << QList<int> { -1, -2 };
        QTest::newRow("a plate the study lacks") << 77 << false << QList<int> { -3 };
        QTest::newRow("the QC report plate 501") << 501 << false << QList<int> {};
    }

    void theReaderWithholdsWhereverTheFieldStands()
    {
        QFETCH(int, plate);
        QFETCH(bool, endsBlinded);
        QFETCH(QList<int>, withheld);
        modtest::OfflineStudy offline("reviewer");
        const QList<unsigned int> vitals = ost::blindedVitals(offline.study);
        QCOMPARE(vitals.size(), 2);
        forgetQcReportPlate(offline.study);
        Plate *two = offline.study.getPlate(2);
        QVERIFY(two);
        Field *last = nullptr;
        for (Field *f : two->getFieldList(false))
            if (!last || f->getNumber(true) > last->getNumber(true))
                last = f;
        QVERIFY(last && !vitals.contains(last->getNumber(true)));
        // The record's fields end at the three stamps: a page whose last
        // field is a blinded one ends at the later of the two.
        const int width = int(endsBlinded ? qMax(vitals.at(0), vitals.at(1)) : last->getNumber(true)) + 4;
        // -1, -2: the masked weight and hidden pressure; -3 every field
        // after the keys.
        QList<int> expected;
        for (int index : std::as_const(withheld)) {
            if (index == -3)
                for (int i = 7; i < width - 3; ++i)
                    expected << i;
            else
                expected << int(vitals.at(-index - 1));
        }
        QStringList fields { "1", "1", "0000/0000000", "254", QString::number(plate), "1", "1001" };
        while (fields.size() < width)
            fields << QString::number(fields.size() * 10);
        QByteArray body = "d|" + fields.join(QLatin1Char('|')).toUtf8() + "|\n";
        for (int index = 7; index < width - 3; ++index) {
            const QByteArray field = QByteArray::number(index - 2);
            const QByteArray keys = "|1|0000/0000000|254|" + QByteArray::number(plate) + "|1|1001|" + field;
            body += "q|1" + keys + "|1||||Field|300|3|1|Out of range||monitor 26/11/02 10:00:00|"
                + "monitor 26/11/02 10:00:00||1|\n";
            body += "r|2" + keys + "|OTH|In pounds|siteuser 26/11/05 11:00:00|siteuser 26/11/05 11:00:00|\n";
        }
        PageReply reply(body, &offline.study);
        PageReply::Line line;
        QVERIFY(reply.next(line));
        QCOMPARE(line.kind, 'd');
        QVERIFY(!line.isLost());
        const std::unique_ptr<Record> record = std::move(line.record);
        QSet<int> noted;
        while (reply.next(line)) {
            QVERIFY(line.query || line.reason);
            noted << (line.query ? line.query->field : line.reason->field + 1000);
        }
        // A line shorter than its plate's keeps its keys alone; its notes,
        // which fit, are withheld by their fields.
        const bool misfit = plate == 2 && width != two->recordFieldCount();
        for (int index = 0; index < width; ++index) {
            const bool gone = expected.contains(index);
            QVERIFY2(record->fieldText(unsigned(index)).isEmpty() == (gone || (misfit && index >= 7)),
                qPrintable(QString::number(index)));
            if (index >= 7 && index < width - 3) {
                QVERIFY2(noted.contains(index) == !gone, qPrintable(QString::number(index)));
                QVERIFY2(noted.contains(index + 1000) == !gone, qPrintable(QString::number(index)));
            }
        }
    }

    // The List tab's row of 1001's baseline vital signs, from the plate's
    // export and read again (after an edit, a lock), as vitalsReply.
    void aRowHoldsNothingBlinded_data()
    {
        QTest::addColumn<bool>("again");
        QTest::newRow("plate export") << false;
        QTest::newRow("read again") << true;
    }

    void aRowHoldsNothingBlinded()
    {
        QFETCH(bool, again);
        const QByteArray body = vitalsReply();
        QVERIFY(!body.isEmpty());
        if (again)
            QVERIFY(server.faultAnswer(QStringLiteral("getrecord"), body, QStringLiteral("id=1001;visit=1;plate=2")));
        else
            QVERIFY(server.faultAnswer(QStringLiteral("exportplate"), body, QStringLiteral("plate=2")));
        for (Session *s : { &reviewer, &monitor }) {
            Prompts prompts;
            prompts.install();
            ListDataMap map(s->study.get(), &task);
            ListData *list = addList(map, 2);
            const int row = vitalsRow(list, again);
            QVERIFY(row >= 0);
            QVERIFY2(prompts.errors.isEmpty(), qPrintable(prompts.errors.join(QLatin1Char('\n'))));
            checkRow(list, row, s == &monitor);
            if (QTest::currentTestFailed())
                return;
        }
    }

    // The Queries and Reasons tabs' rows of 1001's baseline vital signs,
    // the masked weight's query or reason fetched from the page read as
    // vitalsReply: the monitor's rows hold the texts of the masked
    // weight's and the hidden pressure's queries or reasons, the
    // reviewer's none.
    void aNoteRowReadAgainHoldsNothingBlinded_data()
    {
        QTest::addColumn<int>("plate");
        QTest::newRow("query") << 511;
        QTest::newRow("reason") << 510;
    }

    void aNoteRowReadAgainHoldsNothingBlinded()
    {
        QFETCH(int, plate);
        const QByteArray body = vitalsReply();
        QVERIFY(!body.isEmpty());
        QVERIFY(server.faultAnswer(QStringLiteral("getrecord"), body, QStringLiteral("id=1001;visit=1;plate=2")));
        const unsigned int weight = blinded.at(0);
        for (Session *s : { &reviewer, &monitor }) {
            const bool sees = s == &monitor;
            Prompts prompts;
            prompts.install();
            ListDataMap map(s->study.get(), &task);
            ListData *list = addList(map, plate);
            const int row = plate == 511 ? list->selectQcRecord(1001, 1, 2, weight, 3)
                                         : list->selectRsnRecord(1001, 1, 2, weight);
            QVERIFY(row >= 0);
            QVERIFY2(prompts.errors.isEmpty(), qPrintable(prompts.errors.join(QLatin1Char('\n'))));
            const QString told = plate == 511 ? QStringLiteral("Out of range") : QStringLiteral("In pounds");
            int rows = 0;
            for (int r = 0; r < list->numRecords(); ++r)
                rows += (plate == 511 ? list->getQcRecord(r)->query : list->getRsnRecord(r)->text) == told;
            QCOMPARE(rows, sees ? 2 : 0);
        }
    }

    // A plate's export long enough for the List tab to read its later
    // parts on threads of their own: 4,000 pages like vitalsReply's. The
    // reviewer's rows hold nothing blinded, whichever part a page stands
    // in; the monitor's all.
    void aLongExportsPartsHoldNothingBlinded()
    {
        constexpr int pages = 4000;
        QByteArray body;
        const QByteArray page = vitalsReply();
        QVERIFY(!page.isEmpty());
        for (int pid = 1; pid <= pages; ++pid)
            body += QByteArray(page).replace("|1001|", QByteArray("|" + QByteArray::number(pid) + "|"));
        // The load reads a reply of 1 MiB or more in parts.
        QVERIFY(body.size() > 2 << 20);
        for (Session *s : { &reviewer, &monitor }) {
            std::unique_ptr<ListDataMap> map;
            ListData *list = nullptr;
            readExport(*s, body, map, list);
            if (QTest::currentTestFailed())
                return;
            QCOMPARE(list->numRows(), pages);
            for (int row = 0; row < pages && !QTest::currentTestFailed(); ++row)
                checkRow(list, row, s == &monitor);
            if (QTest::currentTestFailed())
                return;
        }
    }

    // The module listing of the vital signs, read from the plate's export
    // and read again one record at a time, as the server sends them with
    // the codes: the reviewer's rows hold neither the notes nor the
    // missing-value code of the masked weight and the hidden pressure, the
    // monitor's hold them all; the visible fields read alike for both.
    void aBlindedFieldStaysOutOfTheModuleRows()
    {
        const QByteArray body = ost::blindedVitalsReply(server, blinded);
        QVERIFY(!body.isEmpty());
        QVERIFY(server.faultAnswer(QStringLiteral("exportplate"), body, QStringLiteral("plate=2")));
        QVERIFY(server.faultAnswer(QStringLiteral("getrecord"), body, QStringLiteral("id=1001;visit=1;plate=2")));
        QMap<int, QString> visible[2];
        for (Session *s : { &reviewer, &monitor }) {
            const bool sees = s == &monitor;
            Prompts prompts;
            prompts.install();
            VitalsListing listing(s->study.get());
            ModData *d = listing.data;
            for (const bool again : { false, true }) {
                const QByteArray step = again ? "read again" : "plate export";
                if (again)
                    QVERIFY(d->reqModRecord(1001, 1, 2, 0));
                else
                    QVERIFY(d->reqModRecords());
                QVERIFY2(prompts.errors.isEmpty(), qPrintable(prompts.errors.join(QLatin1Char('\n'))));
                QVERIFY(d->numRows() > 0);
                qsizetype queries = 0;
                qsizetype reasons = 0;
                int codes = 0;
                for (int row = 0; row < d->numRows(); ++row) {
                    MOD_record *r = d->getModRecord(row);
                    queries += r->getQcList().size();
                    reasons += r->reasons.size();
                    for (int i = 10; i < r->count() - 2; ++i) {
                        const int n = r->getFieldNumber(unsigned(i));
                        if (n >= 0 && blinded.contains(unsigned(n)))
                            codes += r->getField(unsigned(i)) == QLatin1String(".U");
                        else if (n >= 0)
                            visible[sees].insert(n, r->getField(unsigned(i)));
                    }
                }
                QVERIFY2(queries == (sees ? 2 : 0), step.constData());
                QVERIFY2(reasons == (sees ? 2 : 0), step.constData());
                QVERIFY2(codes == (sees ? 2 : 0), step.constData());
            }
        }
        QVERIFY(!visible[0].isEmpty());
        QCOMPARE(visible[0], visible[1]);
    }

    // Reads the cut line's reply as the Data page's record and the List
    // tab's threads read a page, the record and its notes, by the one page
    // reader: of its record, or of its fields by the table the GUI thread
    // makes for the threads.
    static std::unique_ptr<Record> readCutLine(const Study &study, int last, bool byFields)
    {
        const QByteArray body = ost::cutline::reply(last);
        const BlindingTable threads = BlindingTable::forReaders(study);
        PageReply reply = byFields ? PageReply(body, threads) : PageReply(body, &study);
        std::unique_ptr<Record> record;
        PageReply::Line line;
        while (reply.next(line)) {
            if (line.kind == 'd')
                record = byFields ? std::make_unique<Record>(std::move(line.fields)) : std::move(line.record);
            else if (record && line.query)
                record->addQC(line.query.release());
            else if (record && line.reason)
                record->addRSN(line.reason.release());
        }
        return record;
    }

    // A line of 1001's baseline vital signs cut short after any of its
    // fields, or longer than its plate: the reviewer's record holds none of
    // the masked weight, the hidden pressure, their notes or what stands
    // past the plate's stamps, wherever the line ends, and stamps only
    // where the plate puts them; the monitor's holds every value the line
    // holds, the whole line's stamps among them.
    void aCutLineKeepsNothingBlinded_data() { ost::cutline::addRows(); }

    void aCutLineKeepsNothingBlinded()
    {
        QFETCH(int, last);
        for (const char *user : { "reviewer", "monitor" }) {
            modtest::OfflineStudy offline(user);
            const bool sees = QByteArray(user) == "monitor";
            for (const bool byFields : { false, true }) {
                const std::unique_ptr<Record> r = readCutLine(offline.study, last, byFields);
                QVERIFY(r);
                const QStringList amiss = ost::cutline::amissIn(*r, last, sees);
                QVERIFY2(amiss.isEmpty(),
                    qPrintable(QStringLiteral("%1, %2: ").arg(user, byFields ? "fields" : "record")
                        + amiss.join(QStringLiteral("; "))));
            }
        }
    }

    // What the one page reader gives of a reply: each record line's fields
    // and lost text, each note's line, joined; keysOnly tells whether every
    // record line kept its keys alone.
    static QString readShifted(PageReply &reply, bool *keysOnly)
    {
        QStringList out;
        *keysOnly = true;
        PageReply::Line line;
        while (reply.next(line)) {
            if (line.kind == 'd') {
                const RecordFields &f = line.record ? line.record->fields : line.fields.texts();
                for (qsizetype i = 7; i < f.size(); ++i)
                    *keysOnly = *keysOnly && f.at(i).isEmpty();
                out << f.toList().join(QLatin1Char('|')) << line.lost;
            } else {
                out << line.text << line.image;
            }
        }
        return out.join(QLatin1Char('\n'));
    }

    // A reply of 1001's baseline vital signs whose lines are shifted, read
    // by the one page reader as each road reads it: by its record (the Data
    // page, ODM, the outputs) and by its fields (the List tab's threads),
    // asked for the page (a page's read) or for its plate (the plate's
    // listing), and the notes alone as the Queries and Reasons listings
    // carry them. For the reviewer a record line that does not fit keeps
    // its keys alone and nothing blinded is given, whatever the shape; the
    // monitor is given the whole reply's values and notes.
    void aShiftedLineGivesNothingBlinded_data() { ost::shifted::addRows(); }

    void aShiftedLineGivesNothingBlinded()
    {
        QFETCH(int, record);
        QFETCH(int, notes);
        const auto shape = ost::shifted::Record(record);
        const auto noteShape = ost::shifted::Notes(notes);
        // A secondary image's line of the page, shifted as its record line.
        const QByteArray line = ost::shifted::recordLine(shape, 1001);
        QByteArray image = "i|4" + line.mid(line.indexOf('|', 2));
        image.insert(image.size() - 1, "ras|");
        const QByteArray body = ost::shifted::reply(shape, noteShape) + image;
        for (const char *user : { "reviewer", "monitor" }) {
            modtest::OfflineStudy offline(user);
            const bool sees = QByteArray(user) == "monitor";
            const BlindingTable threads = BlindingTable::forReaders(offline.study);
            for (const bool byFields : { false, true }) {
                for (const bool plateOnly : { false, true }) {
                    PageReply reply = byFields ? PageReply(body, threads) : PageReply(body, &offline.study);
                    if (plateOnly)
                        reply.askedForPlate(2);
                    else
                        reply.askedFor(1001, 1, 2);
                    bool keysOnly = false;
                    const QString given = readShifted(reply, &keysOnly);
                    const QString road
                        = QStringLiteral("%1, %2, %3: ")
                              .arg(user, byFields ? "fields" : "record", plateOnly ? "plate asked" : "page asked");
                    const QStringList shown = ost::shifted::blindedIn(given);
                    if (sees) {
                        if (shape == ost::shifted::Record::Whole && noteShape == ost::shifted::Notes::Whole)
                            QVERIFY2(shown.size() == 6, qPrintable(road + given));
                        continue;
                    }
                    QVERIFY2(shown.isEmpty(), qPrintable(road + shown.join(QStringLiteral(", ")) + '\n' + given));
                    QVERIFY2(keysOnly == (shape != ost::shifted::Record::Whole), qPrintable(road + given));
                }
            }
            for (const char kind : { 'q', 'r' }) {
                QByteArray listing = ost::shifted::listing(kind, noteShape);
                QTextStream in(&listing, QIODevice::ReadOnly);
                PageReply reply(in, &offline.study);
                reply.readBareNotes(kind);
                bool keysOnly = false;
                const QString given = readShifted(reply, &keysOnly);
                const QStringList shown = ost::shifted::blindedIn(given);
                // The monitor's queries show their values and texts, its
                // reasons their texts.
                QVERIFY2(sees ? noteShape != ost::shifted::Notes::Whole || shown.size() == (kind == 'q' ? 4 : 2)
                              : shown.isEmpty(),
                    qPrintable(QStringLiteral("%1, %2 listing: ").arg(user).arg(kind) + given));
            }
        }
    }

    // The List tab's rows of 1001's baseline vital signs from the plate's
    // export and read again, the module listing VITALS of them, and the
    // List tab's metadata lists of queries and reasons, as a server sends
    // their lines shifted: the reviewer's rows, cells and module rows hold
    // nothing blinded, whatever the shape; a line sent twice makes one row.
    void aShiftedLineReachesNoListRow_data() { ost::shifted::addRows(); }

    void aShiftedLineReachesNoListRow()
    {
        QFETCH(int, record);
        QFETCH(int, notes);
        const auto shape = ost::shifted::Record(record);
        const auto noteShape = ost::shifted::Notes(notes);
        const QByteArray body = ost::shifted::reply(shape, noteShape);
        // The plate's export sends the page twice.
        QVERIFY(server.faultAnswer(QStringLiteral("exportplate"), body + body, QStringLiteral("plate=2")));
        QVERIFY(server.faultAnswer(QStringLiteral("getrecord"), body, QStringLiteral("id=1001;visit=1;plate=2")));
        const QByteArray queries = ost::shifted::listing('q', noteShape);
        const QByteArray reasons = ost::shifted::listing('r', noteShape);
        QVERIFY(server.faultAnswer(QStringLiteral("qcs"), queries + queries));
        QVERIFY(server.faultAnswer(QStringLiteral("reasons"), reasons + reasons));
        for (Session *s : { &reviewer, &monitor }) {
            const bool sees = s == &monitor;
            Prompts prompts;
            prompts.install();
            ListDataMap map(s->study.get(), &task);
            ListData *list = addList(map, 2);
            QVERIFY(list->requestRecords());
            // A line one field long names no page: it makes a row of no
            // patient. A line of another plate makes no row of the plate's.
            const bool named = shape != ost::shifted::Record::OneField;
            const bool ofPlate = shape != ost::shifted::Record::OtherPlateKeys;
            int pages = 0;
            for (int i = 0; i < list->numRows(); ++i)
                pages += list->getRecord(i)->getPatientID() == (named ? 1001 : 0);
            QCOMPARE(pages, ofPlate ? 1 : 0);
            QStringList texts;
            if (ofPlate) {
                const int row = named ? vitalsRow(list, true) : 0;
                QVERIFY(row >= 0 && row < list->numRows());
                const Record *r = list->getRecord(row);
                texts << r->getRecordString();
                for (int c = 0; c < list->numCols(); ++c)
                    texts << list->cell(row, c);
                for (const QC_record *q : r->getQcList())
                    texts << q->query << q->value;
                QList<RSN_record *> rsns;
                r->getAllRSNs(rsns);
                for (const RSN_record *n : std::as_const(rsns))
                    texts << n->text;
            }
            VitalsListing listing(s->study.get());
            QVERIFY(listing.data->reqModRecords());
            int moduleRows = 0;
            for (int i = 0; i < listing.data->numRows(); ++i) {
                const MOD_record *m = listing.data->getModRecord(i);
                texts << m->getRecordString();
                moduleRows += m->getField(6).toLongLong() == 1001 && m->getField(5).toUInt() == 1;
            }
            // Only a whole line makes a module row: a line that does not fit
            // its plate (shifted, of another plate, of no page, a lost page)
            // makes none.
            QCOMPARE(moduleRows, shape == ost::shifted::Record::Whole ? 1 : 0);
            for (const int notesList : { 511, 510 }) {
                ListData *meta = addList(map, notesList);
                QVERIFY(meta->requestRecords());
                if (noteShape == ost::shifted::Notes::Whole)
                    QCOMPARE(meta->numRows(), sees ? 2 : 0);
                for (int i = 0; i < meta->numRows(); ++i)
                    for (int c = 0; c < meta->numCols(); ++c)
                        texts << meta->cell(i, c);
            }
            // The page read again from a line that does not fit is a read
            // that failed, naming the page.
            for (const QString &error : std::as_const(prompts.errors))
                QVERIFY2(error.contains(QLatin1String("[1001,1,2]")), qPrintable(error));
            const QString all = texts.join(QLatin1Char('|'));
            const QStringList shown = ost::shifted::blindedIn(all);
            QVERIFY2(sees || shown.isEmpty(),
                qPrintable(QStringLiteral("reviewer: ") + shown.join(QStringLiteral(", ")) + '\n' + all));
        }
    }

    // The List tab's plate listing of the vital signs, its module listing,
    // its row of 1001's baseline vital signs read again and its Queries and
    // Reasons listings, as a server answers them with a line of another
    // page at the plate's own width beside the page's own: a line of
    // adverse events (plate 3) in the plate's export, another patient's
    // vital signs for the page read again (before and after the page's own
    // line), and notes one field long whose
    // one field is the number of a real field. No row is made of another
    // page's line nor counted twice, the row read again keeps its own page,
    // and nothing blinded reaches the reviewer.
    void aLineOfAnotherPageReachesNoRow()
    {
        const QByteArray own = ost::shifted::reply(ost::shifted::Record::Whole, ost::shifted::Notes::Whole);
        QByteArray other = ost::shifted::recordLine(ost::shifted::Record::Whole, 1001);
        other.replace("|254|2|1|1001|", "|254|3|1|1001|");
        QByteArray otherPatient = ost::shifted::recordLine(ost::shifted::Record::Whole, 1002);
        otherPatient.replace("|06/11/2026|", "|07/11/2026|");
        QVERIFY(server.faultAnswer(QStringLiteral("exportplate"), own + other, QStringLiteral("plate=2")));
        const QByteArray oneField = QByteArray::number(ost::shifted::weightAt - 2) + "|\n";
        QVERIFY(server.faultAnswer(
            QStringLiteral("qcs"), ost::shifted::listing('q', ost::shifted::Notes::Whole) + oneField));
        QVERIFY(server.faultAnswer(
            QStringLiteral("reasons"), ost::shifted::listing('r', ost::shifted::Notes::Whole) + oneField));
        for (Session *s : { &reviewer, &monitor }) {
            const bool sees = s == &monitor;
            const QString who = sees ? QStringLiteral("monitor: ") : QStringLiteral("reviewer: ");
            Prompts prompts;
            prompts.install();
            ListDataMap map(s->study.get(), &task);
            ListData *list = addList(map, 2);
            QVERIFY(list->requestRecords());
            QStringList rows;
            for (int i = 0; i < list->numRows(); ++i) {
                const Record *r = list->getRecord(i);
                rows << QStringLiteral("%1/%2/%3")
                            .arg(r->getPatientID())
                            .arg(r->getVisitNumber())
                            .arg(r->getPlateNumber());
            }
            QVERIFY2(rows == QStringList { "1001/1/2" }, qPrintable(who + rows.join(QLatin1Char(' '))));
            QStringList texts;
            // The row read again is answered with another patient's line
            // before or after its own: the read fails, naming the page, and
            // the row stays 1001's, with nothing of 1002's.
            for (const bool otherFirst : { true, false }) {
                QVERIFY(server.faultAnswer(QStringLiteral("getrecord"),
                    otherFirst ? otherPatient + own : own + otherPatient, QStringLiteral("id=1001;visit=1;plate=2")));
                QVERIFY(!list->requestRecord(0, 1001, 1));
                QVERIFY2(prompts.errors.size() == 1 && prompts.errors.at(0).contains(QLatin1String("[1002,1,2]"))
                        && prompts.errors.at(0).contains(QLatin1String("[1001,1,2]")),
                    qPrintable(prompts.errors.join(QLatin1Char('\n'))));
                prompts.errors.clear();
                QCOMPARE(list->numRows(), 1);
                const Record *r = list->getRecord(0);
                QCOMPARE(r->getPatientID(), 1001);
                QVERIFY2(!r->getRecordString().contains(QStringLiteral("07/11/2026")),
                    qPrintable(who + r->getRecordString()));
                texts << r->getRecordString();
                for (int c = 0; c < list->numCols(); ++c)
                    texts << list->cell(0, c);
            }
            VitalsListing listing(s->study.get());
            QVERIFY(listing.data->reqModRecords());
            QStringList moduleRows;
            for (int i = 0; i < listing.data->numRows(); ++i) {
                const MOD_record *m = listing.data->getModRecord(i);
                texts << m->getRecordString();
                if (m->getField(6).toLongLong() == 1001 && m->getField(5).toUInt() == 1)
                    moduleRows << m->getField(4);
            }
            QVERIFY2(moduleRows == QStringList { "2" }, qPrintable(who + moduleRows.join(QLatin1Char(' '))));
            for (const int notesList : { 511, 510 }) {
                ListData *meta = addList(map, notesList);
                QVERIFY(meta->requestRecords());
                // The one-field note is no note of a page.
                QVERIFY2(meta->numRows() == (sees ? 2 : 0),
                    qPrintable(
                        who + QString::number(notesList) + QStringLiteral(": ") + QString::number(meta->numRows())));
                for (int i = 0; i < meta->numRows(); ++i)
                    for (int c = 0; c < meta->numCols(); ++c)
                        texts << meta->cell(i, c);
            }
            QVERIFY2(prompts.errors.isEmpty(), qPrintable(prompts.errors.join(QLatin1Char('\n'))));
            const QString all = texts.join(QLatin1Char('|'));
            const QStringList shown = ost::shifted::blindedIn(all);
            QVERIFY2(sees || shown.isEmpty(), qPrintable(who + shown.join(QStringLiteral(", ")) + '\n' + all));
        }
    }

    // The List tab's row of 1001's baseline vital signs, from the plate's
    // export and read again, as a server sends it cut short or longer:
    // its record and its cells hold nothing blinded for the reviewer and
    // every value for the monitor.
    void aCutLineReachesNoListRow_data() { ost::cutline::addRows(6); }

    void aCutLineReachesNoListRow()
    {
        QFETCH(int, last);
        QVERIFY(ost::cutline::serveExport(server, last) && ost::cutline::serve(server, last));
        for (Session *s : { &reviewer, &monitor }) {
            const bool sees = s == &monitor;
            for (const bool again : { false, true }) {
                Prompts prompts;
                prompts.install();
                ListDataMap map(s->study.get(), &task);
                ListData *list = addList(map, 2);
                const int row = vitalsRow(list, again);
                QVERIFY(row >= 0);
                const QString road = QStringLiteral("%1, %2: ")
                                         .arg(sees ? "monitor" : "reviewer", again ? "read again" : "plate export");
                const QStringList amiss = ost::cutline::amissIn(*list->getRecord(row), last, sees);
                QVERIFY2(amiss.isEmpty(), qPrintable(road + amiss.join(QStringLiteral("; "))));
                QStringList cells;
                for (int c = 0; c < list->numCols(); ++c)
                    cells << list->cell(row, c);
                const QStringList shown = ost::cutline::blindedIn(cells.join(QLatin1Char('|')));
                QVERIFY2(sees || shown.isEmpty(), qPrintable(road + shown.join(QStringLiteral(", "))));
                QVERIFY2(!sees || last < ost::cutline::pressureAt || shown.size() == 2,
                    qPrintable(road + cells.join(QLatin1Char('|'))));
            }
        }
    }

    // A long export whose pages are cut after each field in turn, and one
    // longer than its plate, read in parts by the List tab's threads: no
    // row holds anything blinded for the reviewer, whichever part it
    // stands in, and the monitor's hold every value their lines hold.
    void aLongExportOfCutLinesHoldsNothingBlinded()
    {
        constexpr int pages = 4000;
        QByteArray body;
        for (int pid = 1; pid <= pages; ++pid)
            body += ost::cutline::reply(6 + pid % (ost::cutline::longer - 5), pid);
        QVERIFY(body.size() > 1 << 20);
        for (Session *s : { &reviewer, &monitor }) {
            std::unique_ptr<ListDataMap> map;
            ListData *list = nullptr;
            readExport(*s, body, map, list);
            if (QTest::currentTestFailed())
                return;
            QCOMPARE(list->numRows(), pages);
            for (int row = 0; row < pages; ++row) {
                const Record *r = list->getRecord(row);
                const int last = 6 + int(r->getPatientID() % (ost::cutline::longer - 5));
                const QStringList amiss = ost::cutline::amissIn(*r, last, s == &monitor);
                QVERIFY2(amiss.isEmpty(),
                    qPrintable(
                        QStringLiteral("patient %1: ").arg(r->getPatientID()) + amiss.join(QStringLiteral("; "))));
            }
        }
    }

    // The module listing of the vital signs read from the plate's export
    // and read again one record at a time, as the server sends the page cut
    // short or longer: such a line does not fit its plate and makes no row
    // on either road. Sent whole, the reviewer's row holds nothing blinded,
    // the monitor's every value, and the plate's stamps.
    void aCutLineReachesNoModuleRow_data() { ost::cutline::addRows(6); }

    void aCutLineReachesNoModuleRow()
    {
        QFETCH(int, last);
        QVERIFY(ost::cutline::serveExport(server, last) && ost::cutline::serve(server, last));
        for (Session *s : { &reviewer, &monitor }) {
            const bool sees = s == &monitor;
            Prompts prompts;
            prompts.install();
            VitalsListing listing(s->study.get());
            ModData *d = listing.data;
            for (const bool again : { false, true }) {
                if (again)
                    QVERIFY(d->reqModRecord(1001, 1, 2, 0));
                else
                    QVERIFY(d->reqModRecords());
                QVERIFY2(prompts.errors.isEmpty(), qPrintable(prompts.errors.join(QLatin1Char('\n'))));
                const QString road = QStringLiteral("%1, %2: ")
                                         .arg(sees ? "monitor" : "reviewer", again ? "read again" : "plate export");
                MOD_record *row = nullptr;
                for (int i = 0; i < d->numRows() && !row; ++i)
                    if (d->getModRecord(i)->getField(6).toLongLong() == 1001
                        && d->getModRecord(i)->getField(5).toUInt() == 1)
                        row = d->getModRecord(i);
                if (last != ost::cutline::width - 1) {
                    QVERIFY2(!row, qPrintable(road));
                    continue;
                }
                QVERIFY2(row, qPrintable(road));
                const QString text = row->getRecordString();
                const QStringList shown = ost::cutline::blindedIn(text);
                QVERIFY2(sees || shown.isEmpty(), qPrintable(road + text));
                QVERIFY2(!sees || last < ost::cutline::pressureAt || shown.size() == 2, qPrintable(road + text));
                QVERIFY2(text.contains(ost::cutline::visitDate)
                        == ost::cutline::shown(last, ost::cutline::visitDateAt, sees),
                    qPrintable(road + text));
                QCOMPARE(row->getCreated(),
                    ost::cutline::shown(last, ost::cutline::width - 2, sees) ? ost::cutline::created : QString());
                QCOMPARE(row->getModified(),
                    ost::cutline::shown(last, ost::cutline::width - 1, sees) ? ost::cutline::modified : QString());
            }
        }
    }

    // Which notes the one page reader gives the reviewer, by where they
    // stand: a note is withheld by its own keys, by those of the page it
    // follows and by those of the page the reply was asked for, as a reader
    // may place it by any of them; a note of a plate without blinded fields
    // that follows its own page, asked for, is given. The monitor gets them
    // all.
    void aNoteIsJudgedByEveryKeyAReaderMayPlaceItBy_data()
    {
        // The pages: 2 is 1001's baseline vital signs, 1 its screening
        // page, which blinds nothing. A note names a page and a field
        // position, the masked weight's on plate 2.
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<int>("askedPlate");
        QTest::addColumn<bool>("given");
        QTest::newRow("on its own page's weight") << QStringList { "d2", "n2" } << 2 << false;
        QTest::newRow("on the weight, after another page") << QStringList { "d1", "n2" } << 1 << false;
        QTest::newRow("on another page, after the vital signs, asked for the other")
            << QStringList { "d2", "n1" } << 1 << false;
        QTest::newRow("on another page, before any page, asked for the vital signs")
            << QStringList { "n1", "d2" } << 2 << false;
        QTest::newRow("on a page without blinded fields, after it, asked for it")
            << QStringList { "d1", "n1" } << 1 << true;
    }

    void aNoteIsJudgedByEveryKeyAReaderMayPlaceItBy()
    {
        QFETCH(QStringList, lines);
        QFETCH(int, askedPlate);
        QFETCH(bool, given);
        const auto visitOf = [](const QString &plate) { return plate == QLatin1String("1") ? 0 : 1; };
        QByteArray body;
        for (const QString &l : std::as_const(lines)) {
            const QString plate = l.mid(1);
            const QByteArray keys
                = "|0000/0000000|254|" + plate.toUtf8() + '|' + QByteArray::number(visitOf(plate)) + "|1001|";
            if (l.startsWith(QLatin1Char('d'))) {
                QStringList f = ost::cutline::wholeFields(1001);
                f[4] = plate;
                f[5] = QString::number(visitOf(plate));
                body += "d|" + f.join(QLatin1Char('|')).toUtf8() + "|\n";
            } else {
                const QByteArray field = QByteArray::number(ost::cutline::weightAt - 2);
                body += "q|1|1" + keys + field + "|1||||Field|x|3|1|" + ost::cutline::queryText.toUtf8()
                    + "||monitor 26/11/06 10:00:00|monitor 26/11/06 10:00:00||1|\n";
                body += "r|2|1" + keys + field + "|OTH|" + ost::cutline::reasonText.toUtf8()
                    + "|siteuser 26/11/06 11:00:00|siteuser 26/11/06 11:00:00|\n";
            }
        }
        for (const char *user : { "reviewer", "monitor" }) {
            modtest::OfflineStudy offline(user);
            QVERIFY(!BlindingTable(&offline.study).blindsAnyField(1001, 0, 1));
            for (const bool byFields : { false, true }) {
                const BlindingTable threads = BlindingTable::forReaders(offline.study);
                PageReply reply = byFields ? PageReply(body, threads) : PageReply(body, &offline.study);
                reply.askedFor(1001, unsigned(visitOf(QString::number(askedPlate))), unsigned(askedPlate));
                int notes = 0;
                PageReply::Line line;
                while (reply.next(line))
                    notes += line.query || line.reason;
                const bool expected = given || QByteArray(user) == "monitor";
                QVERIFY2(notes == (expected ? 2 : 0),
                    qPrintable(
                        QStringLiteral("%1, %2: %3 notes").arg(user, byFields ? "fields" : "record").arg(notes)));
            }
        }
    }
};

OST_TEST(ListBlindingTest)
#include "tst_listblinding.moc"
