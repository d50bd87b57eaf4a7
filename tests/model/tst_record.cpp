/*
 * Checks Record with its queries (QC_record in a QcRecMap), reasons (RSN_record) and lost marker
 * (LOST_record), and the module record MOD_record. Lines are parsed into fields, read and changed
 * through the accessors, then written back and compared, as text and in the wire form. The later
 * tests link a held record to a working copy with setNewRecPtr, or two maps with setNewMapPtr, and
 * then ask the held side, which answers from both. Queries and reasons made with new are handed to
 * a record or map, while those on the stack must not end up owned by one.
 */
#include "OstTest.h"

#include "model/ModRecord.h"
#include "model/Record.h"

#include <memory>
#include <type_traits>

namespace {

// A 12-field record: keys, two data fields, screen status and stamps.
const char *const sampleLine = "1|2|0001/0000123|254|7|12|1001|a||0|jo 24/03/12 10:11:12|jo 24/03/12 10:12:13|";

// Returns a new query that nothing owns yet; the callers hand it straight to a map or record. A
// usage of 2 makes it internal.
QC_record *query(int field, int problem, int status, int usage = 1)
{
    auto *q = new QC_record(unsigned(field));
    q->problem = problem;
    q->status = status;
    q->usage = usage;
    return q;
}

} // namespace

class RecordTest : public QObject
{
    Q_OBJECT
private slots:
    void recordLine_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("written");
        QTest::addColumn<QString>("lostText");

        QTest::newRow("empty ninth field")
            << "1|2|0000/0000000|254|7|12|1001|a||0|c1|m1|" << 12 << "1|2|0000/0000000|254|7|12|1001|a||0|c1|m1"
            << "";
        // A field counts only once a bar ends it, so "tail" is dropped. The written text leaves
        // the last bar off.
        QTest::newRow("no final bar loses last") << "1|2|x|3|4|5|6|tail" << 7 << "1|2|x|3|4|5|6"
                                                 << "";
        // An empty first field ends the reading at once, leaving a record with no fields.
        QTest::newRow("leading bar") << "|1|2|" << 0 << ""
                                     << "";
        // With status 0 and level 0 the record stops at seven fields and the eighth goes to
        // lostText. The next row has level 1 and keeps all eight.
        QTest::newRow("lost record line") << "0|0|x|254|7|12|1001|why|" << 7 << "0|0|x|254|7|12|1001"
                                          << "why";
        QTest::newRow("eight fields level 1") << "0|1|x|254|7|12|1001|why|" << 8 << "0|1|x|254|7|12|1001|why"
                                              << "";
        // In the C++ literal this is a backslash and an n, the form a line break has in a line; it
        // is decoded on reading and encoded again on writing.
        QTest::newRow("escaped line break") << "1|2|a\\nb|" << 3 << "1|2|a\\nb"
                                            << "";
        QTest::newRow("non-ASCII") << "1|2|Größe|€|" << 4 << "1|2|Größe|€"
                                   << "";
        // Letters past Latin-1 with none past U+017F: a record of them keeps
        // two bytes a character as the one holding "€" does.
        QTest::newRow("Latin Extended-A") << "1|2|Łódź|Dvořák|" << 4 << "1|2|Łódź|Dvořák"
                                          << "";
        // Fields of 300 characters in all: offsets past 255.
        const QString midLine = QStringLiteral("1|2|") + QString(150, QLatin1Char('m')) + QStringLiteral("|")
            + QString(146, QLatin1Char('n')) + QStringLiteral("|");
        QTest::newRow("300 characters") << midLine << 4 << midLine.chopped(1) << "";
        // Fields of 75,000 characters in all: offsets past 65,535.
        QString longLine = QStringLiteral("1|2|");
        for (const char c : { 'a', 'b', 'c', 'd', 'e' })
            longLine += QString(15000, QLatin1Char(c)) + QLatin1Char('|');
        QTest::newRow("five 15,000-character fields") << longLine << 7 << longLine.chopped(1) << "";
    }

    void recordLine()
    {
        QFETCH(QString, line);
        QFETCH(int, count);
        QFETCH(QString, written);
        QFETCH(QString, lostText);

        Record r(LocalLine::ofFile(line));
        QCOMPARE(r.count(), count);
        QCOMPARE(r.getRecordString(), written);
        QCOMPARE(r.lostText(), lostText);

        // The byte reader gives the same fields.
        const QByteArray utf8 = line.toUtf8();
        Record b(LocalLine::ofFile(QByteArrayView(utf8)));
        QCOMPARE(b.fields, r.fields);
        QCOMPARE(b.lostText(), lostText);

        QByteArray wire;
        r.appendWireLine(wire);
        // The wire form adds "d|" in front and a bar and CR LF behind. A record without fields
        // therefore gives "d||" and the line end.
        QCOMPARE(QString::fromUtf8(wire), "d|" + written + "|\r\n");

        // A change of one field leaves the others as they were read.
        if (count < 3)
            return;
        QStringList changed = written.split(QLatin1Char('|'));
        changed[2] = QStringLiteral("Ż");
        for (Record *one : { &r, &b }) {
            one->setField(2u, changed.at(2));
            QCOMPARE(one->getRecordString(), changed.join(QLatin1Char('|')));
        }
    }

    // A record is made of a reply's line by the one page reader alone,
    // which judges the line first; every other line names its source as a
    // local line. The check's work record reads as its decoded text does:
    // a byte-order mark that starts a field stays, where a file's bytes
    // drop it.
    void onlyTheReplyReaderMakesARecordOfAReplyLine()
    {
        // These checks run while compiling, so opening one of the constructors stops the build
        // instead of failing a test. is_constructible is also false for a private constructor, and
        // explicit ones count as usable.
        static_assert(!std::is_constructible_v<Record, const QString &>);
        static_assert(!std::is_constructible_v<Record, QByteArrayView>);
        static_assert(!std::is_constructible_v<Record, const QByteArray &>);
        static_assert(!std::is_constructible_v<Record, const char *>);
        static_assert(!std::is_constructible_v<Record, RecordFields &&>);
        static_assert(!std::is_constructible_v<Record, RecordFields &&, int>);
        static_assert(!std::is_constructible_v<LocalLine, const QString &>);
        static_assert(!std::is_constructible_v<LocalLine, QByteArrayView>);
        static_assert(!std::is_default_constructible_v<LocalLine>);
        static_assert(!std::is_constructible_v<ReplyFields, RecordFields &&>);
        static_assert(std::is_constructible_v<Record, const LocalLine &>);
        static_assert(std::is_constructible_v<Record, ReplyFields &&>);

        // EF BB BF is the byte-order mark U+FEFF in UTF-8. The hex escape ends before the x only
        // because x is no hex digit; a letter from a to f there would be taken into the escape.
        const QByteArray utf8("1|2|\xef\xbb\xbfx|");
        const Record check(LocalLine::ofCheck(QByteArrayView(utf8)));
        const Record file(LocalLine::ofFile(QByteArrayView(utf8)));
        const Record text(LocalLine::ofFile(QString::fromUtf8(utf8)));
        QCOMPARE(check.getField(2), text.getField(2));
        QCOMPARE(check.getField(2), QString(QChar(0xFEFF)) + QLatin1Char('x'));
        QCOMPARE(file.getField(2), QStringLiteral("x"));
        const Record plain(LocalLine::ofCheck(QByteArrayView("1|2|x|")));
        QCOMPARE(plain.getRecordString(), QStringLiteral("1|2|x"));

        const Record page(LocalLine::ofPage(text));
        QCOMPARE(page.fields, text.fields);
    }

    void fieldsNeverCarryBarOrLineBreak()
    {
        Record r(4);
        // The bar turns into "?" for good, while LF and CR LF both become a backslash and an n, so
        // the two line breaks here are written alike.
        r.setField(2u, QStringLiteral("a|b\nc\r\nd"));
        QCOMPARE(r.getRecordString(), QStringLiteral("||a?b\\nc\\nd|"));
        r.setField(0u, 1);
        r.setField(1u, 2u);
        r.setField(3u, 281474976710655ull);
        QCOMPARE(r.getRecordString(), QStringLiteral("1|2|a?b\\nc\\nd|281474976710655"));
        QByteArray wire;
        r.appendWireLine(wire);
        QCOMPARE(wire, QByteArray("d|1|2|a?b\\nc\\nd|281474976710655|\r\n"));

        // Reading turns the two characters back into a line feed.
        Record back(LocalLine::ofFile(r.getRecordString() + "|"));
        QCOMPARE(back.getField(2), QStringLiteral("a?b\nc\nd"));
        // mid(2, size - 4) cuts off the leading "d|" and the closing CR LF, which leaves a line
        // ending in its bar, as the reader needs for the last field.
        Record backBytes { LocalLine::ofFile(QByteArrayView(wire.mid(2, wire.size() - 4))) };
        QCOMPARE(backBytes.getField(2), QStringLiteral("a?b\nc\nd"));

        // A "|" alone in an otherwise plain record, the fields as texts
        // of their own or in one block.
        Record bar(3);
        bar.setField(1u, QStringLiteral("a|b"));
        QByteArray barWire;
        bar.appendWireLine(barWire);
        QCOMPARE(barWire, QByteArray("d||a?b||\r\n"));
        const QString texts[] = { QStringLiteral("1"), QStringLiteral("a|b") };
        Record block(0);
        block.fields = RecordFields::packed(texts, 2);
        QVERIFY(block.fields.isPacked());
        barWire.clear();
        block.appendWireLine(barWire);
        QCOMPARE(barWire, QByteArray("d|1|a?b|\r\n"));
    }

    void sharedTextStaysIndependent()
    {
        const QByteArray line("1|2|abc|def|ghi|");
        QString kept;
        {
            // The inner block ends the record before kept is checked, so the text has to stay
            // alive without it.
            Record r { LocalLine::ofFile(QByteArrayView(line)) };
            kept = r.getField(3);
            // Growing a field in place must not run into the next one, even if both lie in one
            // block of text.
            r.fields[2].append(QStringLiteral("XYZXYZXYZ"));
            r.setField(4u, QStringLiteral("new"));
            QCOMPARE(r.getField(2), QStringLiteral("abcXYZXYZXYZ"));
            QCOMPARE(r.getField(3), QStringLiteral("def"));
            QCOMPARE(r.getField(4), QStringLiteral("new"));
            // utf16() promises a closing zero and fromUtf16 reads up to it, so this fails if the
            // text of field 3 runs on into what follows it.
            QCOMPARE(
                QString::fromUtf16(reinterpret_cast<const char16_t *>(r.getField(3).utf16())), QStringLiteral("def"));
        }
        // A field taken out lives on after its record, and can grow alone.
        QCOMPARE(kept, QStringLiteral("def"));
        kept.append(QStringLiteral("more"));
        QCOMPARE(kept, QStringLiteral("defmore"));
    }

    void gettersAndPredicates()
    {
        Record r(LocalLine::ofFile(QString::fromLatin1(sampleLine)));
        QCOMPARE(r.getStatus(), 1);
        QCOMPARE(r.getLevel(), 2);
        QCOMPARE(r.getImageName(), QStringLiteral("0001/0000123"));
        QCOMPARE(r.getPlateNumber(), 7u);
        QCOMPARE(r.getVisitNumber(), 12u);
        QCOMPARE(r.getPatientID(), 1001ll);
        QCOMPARE(r.getCreated(), QStringLiteral("jo 24/03/12 10:11:12"));
        QCOMPARE(r.getModified(), QStringLiteral("jo 24/03/12 10:12:13"));
        QVERIFY(r.isFinal() && r.isPrimary());
        // Reading a field past the end gives an empty text, and setting one is ignored rather than
        // making the record longer.
        QCOMPARE(r.getField(100), QString());
        r.setField(100u, QStringLiteral("x"));
        QCOMPARE(r.count(), 12);
        QCOMPARE(r.imageCount(), 1);
        // The record's own image and 0002/0000001 count; the entry 0000/0000000 does not, so three
        // names give 2.
        r.getSecondaryList().insert(QStringLiteral("0002/0000001"), new Record);
        r.getSecondaryList().insert(QStringLiteral("0000/0000000"), new Record);
        QCOMPARE(r.imageCount(), 2);

        Record pending(LocalLine::ofFile(QStringLiteral("3|1|x|")));
        QVERIFY(pending.isPending());
        pending.isNew = true;
        QVERIFY(!pending.isPending());

        Record empty(LocalLine::ofFile(QStringLiteral("|x|")));
        QCOMPARE(empty.count(), 0);
        QVERIFY(empty.isLost(true));

        Record lost(LocalLine::ofFile(QStringLiteral("0|0|x|254|7|12|1001|")));
        auto *marker = new LOST_record;
        // Status 7 on the marker cancels the loss for isLost(false), while isLost(true) still
        // reports it and getLOST(true) still returns the marker.
        marker->status = 7;
        lost.setLOST(marker);
        QVERIFY(!lost.isLost(false));
        QVERIFY(lost.isLost(true));
        QCOMPARE(lost.getLOST(true), marker);
    }

    void statusLabels()
    {
        QCOMPARE(Record::recStatusToLabels(QStringLiteral("1,3")), QStringLiteral("final(1), pending(3)"));
        QCOMPARE(Record::recStatusToLabels(QStringLiteral("0,8")), QStringLiteral("lost(0), 8"));
        QCOMPARE(rsnStatusToLabels(QStringLiteral("1,7")), QStringLiteral("approved(1), deleted(7)"));
        // The unknown 9 is dropped here, where the record labels above keep an unknown 8 as a bare
        // number. Blanks around a number are ignored. The labels hold commas themselves, so the
        // result cannot be split at commas.
        QCOMPARE(qcStatusToLabels(QStringLiteral("1, 9 ,3")),
            QStringLiteral("new, not in report(1), resolved, not available(3)"));
        QCOMPARE(qcTypeToLabels(QStringLiteral("1,2")), QStringLiteral("clarification(1),correction(2)"));
        QCOMPARE(qcUsageToLabels(QStringLiteral("2")), QStringLiteral("internal(2)"));
    }

    void recordStamps()
    {
        Record r(LocalLine::ofFile(QString::fromLatin1(sampleLine)));
        r.wildcardTimestamp(nullptr);
        QCOMPARE(r.getCreated(), QStringLiteral("*"));
        QCOMPARE(r.getModified(), QStringLiteral("*"));

        Record a(LocalLine::ofFile(QString::fromLatin1(sampleLine))),
            saved(LocalLine::ofFile(QString::fromLatin1(sampleLine)));
        // A stamp equal to the saved one stays and a different one becomes "*"; without a saved
        // record, as above, both become "*".
        a.wildcardTimestamp(&saved);
        QCOMPARE(a.getCreated(), saved.getCreated());
        QCOMPARE(a.getModified(), saved.getModified());
        a.setField(11u, QStringLiteral("other"));
        a.wildcardTimestamp(&saved);
        QCOMPARE(a.getModified(), QStringLiteral("*"));

        Record tiny(LocalLine::ofFile(QStringLiteral("1|")));
        tiny.wildcardTimestamp(nullptr);
        QCOMPARE(tiny.getRecordString(), QStringLiteral("1"));
    }

    void signatures()
    {
        Record r(10);
        // Each list of field indexes is followed by its values. Index 20 lies past the ten fields
        // and is skipped, and field 8 has no value, so it becomes empty.
        r.addSignature({ 7, 20 }, { QStringLiteral("Jo Smith") }, { 8 }, {}, { 9 }, { QStringLiteral("10:12") });
        QCOMPARE(r.getField(7), QStringLiteral("Jo Smith"));
        QCOMPARE(r.getField(8), QStringLiteral(""));
        QCOMPARE(r.getField(9), QStringLiteral("10:12"));
        r.remSignature({ 7 }, {}, { 9, 30 });
        QCOMPARE(r.getField(7), QStringLiteral(""));
        QCOMPARE(r.getField(9), QStringLiteral(""));
    }

    void queryLine()
    {
        const QString line = QStringLiteral("1|2|0000/0000000|254|7|12|1001|5|3|R1|2|jo 24/03/12 10:00:00 see page 2|"
                                            "Weight|80\\n81|2|1|Please check|note|cr|md||2");
        QC_record q(line);
        // The line carries the field number two lower than the object does: 5 is read as 7 and
        // written as 5 again.
        QCOMPARE(q.field, 7);
        QCOMPARE(q.status, 1);
        QCOMPARE(q.center, 3);
        QCOMPARE(q.value, QStringLiteral("80\\n81"));
        QCOMPARE(q.usage, 2);
        // The second argument is written as the fourth field. With -1 as the third the query keeps
        // its center, 3; with 0 the ninth field becomes 0.
        QCOMPARE(q.getRecordString(nullptr, 254, -1), line);
        QCOMPARE(q.getRecordString(nullptr, 254, 0).section(QLatin1Char('|'), 8, 8), QStringLiteral("0"));

        // A trailing "|" only adds an ignored field; study and image are
        // ignored when read.
        QC_record t(QStringLiteral("0|1|junk|99|7|12|1001|4|0||||||1|2||||||1|"));
        QCOMPARE(t.field, 6);
        QCOMPARE(t.getRecordString(nullptr, 5, -1), QStringLiteral("0|1|0000/0000000|5|7|12|1001|4|0||||||1|2||||||1"));

        // Keys come from the record when one is given.
        Record rec(LocalLine::ofFile(QStringLiteral("1|1|x|254|9|3|2002|")));
        QCOMPARE(t.getRecordString(&rec, 5, -1).section(QLatin1Char('|'), 4, 6), QStringLiteral("9|3|2002"));

        // Texts with a bar or a line break travel escaped and read back.
        QC_record e(7u);
        e.setQuery(QStringLiteral("a|b\nc"));
        QC_record back(e.getRecordString(nullptr, 1, -1));
        QCOMPARE(back.query, QStringLiteral("a?b\nc"));
        QCOMPARE(back.getRecordString(nullptr, 1, -1), e.getRecordString(nullptr, 1, -1));
    }

    void queryTexts()
    {
        QC_record q(7u);
        QCOMPARE(q.level, 1);
        q.setQcReply(QStringLiteral("ok"), QString());
        QCOMPARE(q.reply, QStringLiteral("ok"));
        // The limit of 500 covers stamp and text together: 20 characters of stamp and a blank
        // leave room for 479 of the 600.
        q.setQcReply(QString(600, QLatin1Char('x')), QStringLiteral("jo 24/03/12 10:00:00"));
        QCOMPARE(q.reply.size(), 500);
        q.setQcReply(QStringLiteral("ok"), QStringLiteral("jo 24/03/12 10:00:00"));
        QCOMPARE(q.getQcReply(true), QStringLiteral("ok"));
        QCOMPARE(q.getQcReply(false), QStringLiteral("jo 24/03/12 10:00:00 ok"));
        QCOMPARE(q.getQcReplyUser(), QStringLiteral("jo 24/03/12 10:00:00"));
        q.setValue(QStringLiteral("a\nb"));
        QCOMPARE(q.value, QStringLiteral("a\\nb"));
        q.setValue(QString(200, QLatin1Char('v')));
        QCOMPARE(q.value.size(), 150);
        q.setQuery(QString(501, QLatin1Char('q')));
        QCOMPARE(q.query.size(), 500);

        q.status = 0;
        QVERIFY(!q.isResolved(false));
        QVERIFY(q.isResolved(true));
        q.problem = 22;
        QCOMPARE(q.getProblemCode(), 8);
        // Numbers without an entry fall back: problem 30 gives code 0, type 3 "None" and status 9
        // "Unknown".
        q.problem = 30;
        QCOMPARE(q.getProblemCode(), 0);
        q.type = 3;
        QCOMPARE(q.getType(), QStringLiteral("None"));
        q.status = 9;
        QCOMPARE(q.getStatus(), QStringLiteral("Unknown"));
        q.status = 2;
        QCOMPARE(q.getStatusDisplayLabel(), QStringLiteral("Outstanding"));

        // The revert works from status 0, not from 3, so the first call changes nothing. The
        // second takes status from savedStatus and modified from created, and clears the resolve
        // stamp and method.
        q.resolveMethod = 2;
        q.status = 3;
        q.savedStatus = 1;
        q.revertAutoResolveByRsn();
        QCOMPARE(q.status, 3);
        q.status = 0;
        q.created = QStringLiteral("c");
        q.resolved = QStringLiteral("r");
        q.revertAutoResolveByRsn();
        QCOMPARE(q.status, 1);
        QCOMPARE(q.modified, QStringLiteral("c"));
        QCOMPARE(q.resolved, QString());
        QCOMPARE(q.resolveMethod, 0);
    }

    void queryStamps()
    {
        QC_record q(7u);
        q.setQcReply(QStringLiteral("fine"), QStringLiteral("jo 24/03/12 10:00:00"));
        // The stamp inside the reply is replaced too, but an empty resolved stamp stays empty and
        // gains no "*".
        q.wildcardTimestamp(nullptr);
        QCOMPARE(q.created, QStringLiteral("*"));
        QCOMPARE(q.modified, QStringLiteral("*"));
        QCOMPARE(q.resolved, QString());
        QCOMPARE(q.reply, QStringLiteral("* fine"));

        QC_record a(7u), saved(7u);
        for (QC_record *x : { &a, &saved }) {
            x->setQcReply(QStringLiteral("fine"), QStringLiteral("jo 24/03/12 10:00:00"));
            x->created = QStringLiteral("c");
            x->modified = QStringLiteral("m");
            x->resolved = QStringLiteral("r");
        }
        a.modified = QStringLiteral("m2");
        a.wildcardTimestamp(&saved);
        QCOMPARE(a.reply, saved.reply);
        QCOMPARE(a.created, QStringLiteral("c"));
        QCOMPARE(a.modified, QStringLiteral("*"));
        QCOMPARE(a.resolved, QStringLiteral("r"));
    }

    void reasonAndLostLines()
    {
        RSN_record r(QStringLiteral("7|1|0000/0000000|254|7|12|1001|4|A|text|c|m"));
        // Status 7 in a line is held as 4 and written as 7 again. A 5, further down, gives status
        // code 3, the status a fresh reason starts with.
        QCOMPARE(r.status, 4);
        QCOMPARE(r.field, 6);
        QCOMPARE(r.getStatus(), QStringLiteral("Pending delete"));
        QCOMPARE(r.getRecordString(nullptr, 254), QStringLiteral("7|1|0000/0000000|254|7|12|1001|4|A|text|c|m"));
        RSN_record five(QStringLiteral("5|1|x|1|1|1|1|5|||||"));
        QCOMPARE(five.getStatusCode(), 3);
        QCOMPARE(five.getStatus(), QStringLiteral("Pending"));
        RSN_record fresh(6u);
        QCOMPARE(fresh.status, 3);
        QCOMPARE(fresh.getRecordString(nullptr, 1).section(QLatin1Char('|'), 7, 7), QStringLiteral("4"));
        fresh.setText(QString(501, QLatin1Char('t')));
        QCOMPARE(fresh.text.size(), 500);

        LOST_record lost(QStringLiteral("0|1|junk|99|1|1|1|3|gone\\nfor good|c|m"));
        QCOMPARE(lost.reasonCode, 3);
        QCOMPARE(lost.reasonText, QStringLiteral("gone\nfor good"));
        Record other(LocalLine::ofFile(QStringLiteral("1|1|x|254|9|3|2002|")));
        QCOMPARE(
            lost.getRecordString(&other, 254), QStringLiteral("0|1|0000/0000000|254|9|3|2002|3|gone\\nfor good|c|m"));

        LOST_record saved;
        saved.created = QStringLiteral("c");
        saved.modified = QStringLiteral("m0");
        lost.wildcardTimestamp(&saved);
        QCOMPARE(lost.created, QStringLiteral("c"));
        QCOMPARE(lost.modified, QStringLiteral("*"));
        LOST_record blank, blankSaved;
        // Both created stamps are empty, yet the result is "*": an empty stamp is not taken as a
        // match.
        blank.wildcardTimestamp(&blankSaved);
        QCOMPARE(blank.created, QStringLiteral("*"));
    }

    void queriesByField()
    {
        QcRecMap map;
        QC_record *first = map.addQc(query(7, 1, 1));
        map.addQc(query(7, 1, 5)); // same field and problem: replaces
        QCOMPARE(map.getQcList(7, false).size(), 1);
        QVERIFY(map.getQc(7, 1) != first);
        QC_record *same = map.getQc(7, 1);
        // Adding a query the map already holds must not delete it as the one being replaced.
        map.addQc(same);
        QCOMPARE(map.getQcList(7, true).size(), 1);

        QC_record stray(9u);
        // takeQc hands back the pointer it was given even when the map does not hold it, and must
        // not delete it: stray lives on the stack.
        QCOMPARE(map.takeQc(&stray), &stray);
        QVERIFY(!map.getFieldQcList(5, true));

        // The working copy's queries come first; a deletion there hides the
        // saved query.
        QcRecMap held, copy;
        held.addQc(query(7, 2, 1));
        held.addQc(query(7, 3, 1));
        held.addQc(query(8, 1, 1));
        copy.addQc(query(7, 1, 1));
        copy.addQc(query(7, 3, 5));
        copy.addQc(query(8, 1, 7));
        // From here held answers for both maps. For field 7 that is 1 and 3 from copy, then 2 from
        // its own; its own 3 is hidden by the one in copy with the same problem.
        held.setNewMapPtr(&copy);
        QList<int> probs;
        for (QC_record *q : held.getQcList(7, false))
            probs << q->problem;
        QCOMPARE(probs, (QList<int> { 1, 3, 2 }));
        QCOMPARE(held.getQcList(7, false).at(1)->status, 5);
        QCOMPARE(held.getQcList(8, false).size(), 0);
        QCOMPARE(held.getQcList(8, true).size(), 1);
        QCOMPARE(held.getQcList(8, true).first()->status, 7);
        // The three are those of field 7. The deleted query of field 8 is added only when the
        // argument is true, which gives four.
        QCOMPARE(held.getAllQc(false).size(), 3);
        QCOMPARE(held.getAllQc(true).size(), 4);
        // copy is declared after held and so destroyed first; unlinking here leaves held with no
        // pointer to it.
        held.setNewMapPtr(nullptr);
    }

    void internalQueryCounts()
    {
        QcRecMap held, copy;
        held.addQc(query(7, 1, 4, 2)); // resolved internal
        held.addQc(query(7, 2, 1, 2)); // outstanding internal
        // The first flag lets internal queries be seen, the second resolved internal ones. With
        // false and true only the query with status 4 counts. Linking a copy later hands both
        // flags on to its map.
        held.setInterQcPerm(false, true);
        QCOMPARE(held.count(false), 1);
        QCOMPARE(held.countResolved(), 1);
        QCOMPARE(held.countOutstanding(), 0);
        QCOMPARE(held.countResolved(7), 1);

        copy.addQc(query(8, 1, 1, 2)); // added in the working copy only
        held.setNewMapPtr(&copy);
        QVERIFY(!copy.viewInterQc() && copy.viewInterResQc());
        // count includes the query added in the copy although it is internal and outstanding,
        // while countOutstanding leaves it out.
        QCOMPARE(held.count(8, false), 1);
        QCOMPARE(held.countOutstanding(8), 0);
        held.setNewMapPtr(nullptr);

        QcRecMap pages;
        pages.addQc(query(6, 21, 1));
        QCOMPARE(pages.countOutstanding(), 1);
        QCOMPARE(pages.problemCount(), 0);
        pages.addQc(query(7, 3, 2));
        QCOMPARE(pages.problemCount(), 1);
        pages.addQc(query(7, 4, 0));
        QCOMPARE(pages.countPending(), 1);
        pages.deleteAllQc(7);
        QVERIFY(pages.getFieldQcList(7, false));
        QCOMPARE(pages.count(7, true), 0);
    }

    void reasonsOfRecord()
    {
        Record r(LocalLine::ofFile(QString::fromLatin1(sampleLine)));
        auto *a = new RSN_record(7u);
        r.addRSN(a);
        // Adding the same reason twice leaves one entry; a different object for the same field
        // takes its place. After that a is compared only as an address, since the record no longer
        // holds it.
        r.addRSN(a);
        QCOMPARE(r.reasons.size(), 1);
        r.addRSN(new RSN_record(7u));
        QCOMPARE(r.reasons.size(), 1);
        QVERIFY(r.reasons.first() != a);
        // deleteRSN finds the reason by its field, not by its address, so a probe on the stack
        // will do. The second call finds nothing and returns false.
        RSN_record probe(7u);
        QVERIFY(r.deleteRSN(&probe));
        QVERIFY(!r.deleteRSN(&probe));
        QVERIFY(!r.deleteQC(nullptr));
    }

    // A page view edits a copy of the held record; the held record shows
    // the copy's queries, reasons and marker first, and after a save the
    // copy takes the place of the held record.
    void workingCopy()
    {
        auto held = std::make_unique<Record>(LocalLine::ofFile(QString::fromLatin1(sampleLine)));
        held->addQC(query(7, 1, 1));
        held->addQC(query(7, 2, 1));
        held->addQC(query(8, 1, 1));
        auto *heldReason = new RSN_record(7u);
        heldReason->text = QStringLiteral("held");
        held->addRSN(heldReason);
        auto *doomed = new RSN_record(8u);
        held->addRSN(doomed);
        // Set before the link below, which is then expected to carry the flags to the copy's map.
        held->qcMap.setInterQcPerm(false, false);

        auto copy = std::make_unique<Record>(LocalLine::ofFile(QString::fromLatin1(sampleLine)));
        QVERIFY(held->isChanged()); // no copy yet
        held->setNewRecPtr(copy.get());
        QCOMPARE(held->getNewRecPtr(), copy.get());
        QVERIFY(!copy->qcMap.viewInterQc());

        // The modified stamp alone is no change, and the copy's stamp then equals the held one
        // again, so an unchanged page does not show a new time.
        copy->setField(11u, QStringLiteral("later stamp"));
        QVERIFY(!held->isChanged());
        QCOMPARE(copy->getModified(), held->getModified());
        QVERIFY(!held->isUserDataChanged());
        copy->setField(7u, QStringLiteral("b"));
        QVERIFY(held->isChanged());
        QVERIFY(held->isUserDataChanged());

        QC_record *edited = copy->addQC(query(7, 1, 5));
        edited->changed = true;
        copy->addQC(query(8, 1, 7)); // deleted in the copy
        QC_record *added = copy->addQC(query(9, 4, 1));
        added->added = true;
        auto *pendingDelete = new RSN_record(8u);
        pendingDelete->status = 4;
        doomed->status = 4;
        copy->addRSN(pendingDelete);
        copy->addRSN(new RSN_record(9u));

        QCOMPARE(held->getQC(7)->status, 5);
        QCOMPARE(held->getQcList(8).size(), 0);
        QList<QC_record *> all;
        // The four are 7/1 from the copy, 7/2 from held, 9/4 and the deleted 8/1, which getAllQCs
        // includes although getQcList(8) hides it.
        QCOMPARE(held->getAllQCs(all), 4);
        QList<RSN_record *> reasons;
        QCOMPARE(held->getAllRSNs(reasons), 3);
        // With false the search covers the copy and the held record, with true the held record's
        // own reasons only. The copy has none for field 7, so the held one is found.
        QCOMPARE(held->getRSN(7, false), heldReason);
        QCOMPARE(held->getRSN(9, true), nullptr);
        QVERIFY(held->getRSN(9, false));

        auto *marker = new LOST_record;
        copy->setLOST(marker);
        QCOMPARE(held->getLOST(false), marker);
        QCOMPARE(held->getLOST(true), nullptr);
        copy->setLOST(nullptr);

        copy->isNew = true;
        // recordSaved makes the copy the successor: it takes over the held queries and reasons
        // that the copy has no counterpart for, drops deleted ones and clears the new, changed and
        // added flags.
        copy->recordSaved(held.get());
        QVERIFY(!copy->isNew);
        QVERIFY(!edited->changed && !added->added);
        // field * 10 + problem puts both into one number. 72 came from held, 94 was added in the
        // copy and the deleted 81 is gone.
        QList<int> fields;
        for (QC_record *q : copy->getQcList())
            fields << q->field * 10 + q->problem;
        QCOMPARE(fields, (QList<int> { 71, 72, 94 }));
        QCOMPARE(copy->getQC2(7, 1), edited);
        QVERIFY(held->qcMap.isEmpty());
        // The held reason moved over; the pending-delete pair is gone.
        QCOMPARE(copy->reasons.size(), 2);
        QCOMPARE(copy->getRSN(7, true), heldReason);
        QCOMPARE(copy->getRSN(8, true), nullptr);
        QVERIFY(held->reasons.isEmpty());
        // Destroying the old record shows that the moved queries now belong to the copy.
        held.reset();
        QCOMPARE(copy->getQcList().size(), 3);

        // A working copy that goes while linked unlinks itself.
        Record next(LocalLine::ofFile(QString::fromLatin1(sampleLine)));
        auto gone = std::make_unique<Record>(LocalLine::ofFile(QString::fromLatin1(sampleLine)));
        gone->addQC(query(7, 1, 1));
        next.setNewRecPtr(gone.get());
        QCOMPARE(next.getQcList().size(), 1);
        gone.reset();
        QCOMPARE(next.getNewRecPtr(), nullptr);
        QCOMPARE(next.getQcList().size(), 0);
    }

    void moduleRecord()
    {
        // The record has 12 fields more than the argument, so 3 gives 15, and -11 below gives a
        // single field.
        MOD_record m(3);
        QCOMPARE(m.count(), 15);
        QCOMPARE(m.getRecordString(), QString(14, QLatin1Char('|')));
        QCOMPARE(m.getFieldNumber(6), 6);
        // Field 7 has no record field assigned to it and 15 is past the end; both give -1.
        QCOMPARE(m.getFieldNumber(7), -1);
        QCOMPARE(m.getFieldNumber(15), -1);
        m.setField(20, QStringLiteral("x"));
        QCOMPARE(m.getField(20), QString());
        m.setField(7, QStringLiteral("AE|x"));
        QCOMPARE(m.getModName(), QStringLiteral("AE|x"));
        QCOMPARE(m.getRecordString().section(QLatin1Char('|'), 7, 7), QStringLiteral("AE?x"));
        m.setField(14, QStringLiteral("mod"));
        QCOMPARE(m.getModified(), QStringLiteral("mod"));

        MOD_record one(-11);
        QCOMPARE(one.count(), 1);
        one.setField(0, QStringLiteral("t"));
        // Modified is the last field and created the one before it, which a single-field record
        // does not have.
        QCOMPARE(one.getCreated(), QString());
        QCOMPARE(one.getModified(), QStringLiteral("t"));

        // Field 10 of the module now stands for record field 12. Queries and reasons come with the
        // record's number, 12, and are looked up by the module's, 10, so a query for 13 has no
        // place and is refused.
        m.setFieldNumber(10, 12);
        QC_record refused(13u);
        QVERIFY(!m.addQC(&refused));
        QVERIFY(!m.addQC(nullptr));
        QVERIFY(m.addQC(query(12, 1, 1)));
        QCOMPARE(m.getQcList(10).size(), 1);
        QCOMPARE(m.countOutstanding(10), 1);
        QCOMPARE(m.getQcList(11).size(), 0);

        auto *r1 = new RSN_record(12u);
        QVERIFY(m.addRSN(r1));
        QVERIFY(m.addRSN(r1));
        QVERIFY(m.addRSN(new RSN_record(12u)));
        QCOMPARE(m.reasons.size(), 1);
        QVERIFY(m.getRSN(10) && m.getRSN(10) != r1);
        QCOMPARE(m.getRSN(99), nullptr);

        m.addSecImage(QStringLiteral("0001/0000002"), QStringLiteral("pdf"));
        m.addSecImage(QStringLiteral("0001/0000002"), QStringLiteral("pdf"));
        // A repeated image and one whose name starts with 0000/ are not added, so one is left.
        m.addSecImage(QStringLiteral("0000/0000003"), QStringLiteral("pdf"));
        QCOMPARE(m.getSecondaryList().size(), 1);
        m.setField(2, QStringLiteral("0001/0000001"));
        QCOMPARE(m.imageCount(), 2);
        m.deleteSecImages();
        QCOMPARE(m.getSecondaryTypes().size(), 0);
    }
};

OST_TEST(RecordTest)
#include "tst_record.moc"
