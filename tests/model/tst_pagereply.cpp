#include "ModelFixture.h"
#include "OstTest.h"

#include "model/PageCopy.h"
#include "model/PageReply.h"

#include <QFile>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <QTextStream>

namespace {

// The study's plate 2: its two keys and three fields, a line of 13.
Plate *vitalsPlate(Study &study)
{
    Plate *two = fixture::plate(study, 2);
    fixture::place(fixture::keyModule(study), two);
    Module *vitals = fixture::module(study, QStringLiteral("VITALS"));
    for (const char *name : { "VISDATE", "WEIGHT", "SYSBP" })
        fixture::moduleField(vitals, QLatin1String(name), QStringLiteral("SimpleNumber"), 10);
    fixture::place(vitals, two, 140);
    return two;
}

// What a reading gave, a line an entry: its tag, then a record line's
// fields ("lost" after a lost page's), a note's or image's text.
QStringList linesOf(PageReply &reply)
{
    QStringList out;
    PageReply::Line line;
    while (reply.next(line)) {
        QString entry = QLatin1Char(line.kind) + QLatin1Char(':');
        if (line.record) {
            QStringList fields;
            for (int i = 0; i < line.record->count(); ++i)
                fields << line.record->getField(unsigned(i));
            entry += fields.join(QLatin1Char('|'));
            if (line.isLost())
                entry += QLatin1String(" lost");
        } else {
            entry += line.kind == 'i' ? line.image : line.text;
        }
        out << entry;
    }
    return out;
}

// The readings of one reply by every road it comes in by: its bytes (the
// ODM export, a batch run, the List tab's export), a text stream over its
// buffer (the Data and Faxes pages, edit checks, import), a text stream
// over a file (an exported plate read back), and its text decoded whole
// first (the record tree).
QList<QPair<const char *, QStringList>> readings(const QByteArray &body, const QString &dir)
{
    QList<QPair<const char *, QStringList>> out;
    {
        PageReply reply(QByteArrayView(body), nullptr);
        out.append({ "bytes", linesOf(reply) });
    }
    {
        QTextStream in(body);
        in.setEncoding(QStringConverter::Utf8);
        PageReply reply(in, nullptr);
        out.append({ "stream over the buffer", linesOf(reply) });
    }
    {
        QFile file(dir + QStringLiteral("/reply.txt"));
        if (!file.open(QIODevice::WriteOnly) || file.write(body) != body.size())
            return {};
        file.close();
        if (!file.open(QIODevice::ReadOnly))
            return {};
        QTextStream in(&file);
        PageReply reply(in, nullptr);
        out.append({ "stream over a file", linesOf(reply) });
    }
    {
        QStringDecoder decoder(QStringDecoder::Utf8);
        QString text = decoder(body);
        QTextStream in(&text, QIODevice::ReadOnly);
        PageReply reply(in, nullptr);
        out.append({ "text", linesOf(reply) });
    }
    return out;
}

} // namespace

// A reply reads as one UTF-8 text, whichever road it comes in by: a
// byte-order mark only at its start, U+FEFF anywhere else, U+FFFD for each
// byte no UTF-8 character holds, and a character its end cuts off dropped.
class PageReplyTest : public QObject
{
    Q_OBJECT
private slots:
    void everyRoadReadsAlike_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QStringList>("expected");
        const QString mark(QChar(0xFEFF));
        const QString bad(QChar(0xFFFD));
        const QByteArray markBytes("\xEF\xBB\xBF");
        const QByteArray record("d|1|1|x|254|3|1|1101|a|\r\n");
        const QByteArray query("q|0|1|1101|3|1|9|\r\n");
        QTest::newRow("mark at the reply's start")
            << QByteArray(markBytes + record + query) << QStringList { "d:1|1|x|254|3|1|1101|a", "q:0|1|1101|3|1|9|" };
        QTest::newRow("mark at a later line's start is no tag") << QByteArray(record + markBytes + query + "r|0|1|\n")
                                                                << QStringList { "d:1|1|x|254|3|1|1101|a", "r:0|1|" };
        QTest::newRow("mark inside a field")
            << QByteArray("d|1|" + markBytes + "|\r\n") << QStringList { "d:1|" + mark };
        QTest::newRow("bytes no character holds")
            << QByteArray("d|1|caf\xE9|\xBF\xFE|\nq|0|\xC3|\n")
            << QStringList { "d:1|caf" + bad + "|" + bad + bad, "q:0|" + bad + "|" };
        QTest::newRow("character cut by the reply's end")
            << QByteArray("d|1|x|\nq|2|caf\xC3") << QStringList { "d:1|x", "q:2|caf" };
        QTest::newRow("second carriage return before a line end")
            << QByteArray("q|x\r\r\nr|0|\r\r") << QStringList { "q:x\r", "r:0|\r" };
        QTest::newRow("escaped line break") << QByteArray("d|1|a\\nb|\n") << QStringList { "d:1|a\nb" };
        // The replies the fuzz targets found read apart.
        QTest::newRow("mark before a record of odd bytes")
            << QByteArray::fromBase64("77u/ZHwwMnweHh4eHh4eHh4eHh4eHh4eHh4eHh4eHh4eHh4eHh4eHlwAAAARMCNoZXwX9w==")
            << QStringList { "d:02|" + QString(32, QChar(0x1E)) + QLatin1Char('\\') + QChar(0) + QChar(0) + QChar(0)
                   + QChar(0x11) + "0#he" };
        QTest::newRow("mark inside, bytes no character holds")
            << QByteArray::fromBase64(
                   "ZDF8MnwKZHwwfDB8eDU0fDd8MTJ8MTAwMXx3aHl8Cu+7v3F8CjF8CmR8CmR8fDF8MnwNbWlkfA0Kv/58ZHzigg==")
            << QStringList { "d:0|0|x54|7|12|1001|why lost", "d:", "d:" };
        // A text stream reads its device a piece at a time; a character cut
        // at a piece's end took the line end after it with it.
        const QByteArray pieces = "q|1|" + QByteArray(16383 - 4, 'a') + "\xE9\nd|2|b|\n";
        QTest::newRow("character cut at a read's end")
            << pieces << QStringList { "q:1|" + QString(16383 - 4, QLatin1Char('a')) + bad, "d:2|b" };
        const QByteArray longLine = "d|1|" + QByteArray(100000, 'x') + "\xC3\xA9|\nd|2|b|\n";
        QTest::newRow("line longer than a read")
            << longLine << QStringList { "d:1|" + QString(100000, QLatin1Char('x')) + QChar(0xE9), "d:2|b" };
    }

    void everyRoadReadsAlike()
    {
        QFETCH(QByteArray, body);
        QFETCH(QStringList, expected);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const auto read = readings(body, dir.path());
        QCOMPARE(read.size(), 4);
        for (const auto &road : read)
            QVERIFY2(road.second == expected,
                qPrintable(QStringLiteral("%1: %2").arg(QLatin1String(road.first), road.second.join(" / ").left(300))));
    }

    // A record's screen status and stamps stand where its plate puts them,
    // never among its keys: a lost page's marker is as long as its own
    // kind, whatever the plate's width (its stamps are its last two
    // fields, as the page's copy tells who marked it), and a line of a
    // plate the study lacks has its stamps at its end only where that end
    // lies past the keys.
    void stampsStandWhereTheLineKindPutsThem_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<int>("screenStatus");
        QTest::addColumn<QString>("created");
        QTest::addColumn<QString>("modified");
        const QByteArray by = "monitor 26/11/05 08:10:00|monitor 26/11/05 08:15:00|";
        QTest::newRow("a record as long as its plate")
            << QByteArray("d|2|1|0000/0000000|254|2|1|1001|05/11/2026|072.5|128|0|" + by) << 10
            << "monitor 26/11/05 08:10:00"
            << "monitor 26/11/05 08:15:00";
        QTest::newRow("a lost page's marker")
            << QByteArray("d|0|1|0000/0000000|254|2|1|1001|2|Not done|" + by) << 8 << "monitor 26/11/05 08:10:00"
            << "monitor 26/11/05 08:15:00";
        QTest::newRow("a marker of a plate the study lacks")
            << QByteArray("d|0|1|0000/0000000|254|99|1|1001|2|Not done|" + by) << 8 << "monitor 26/11/05 08:10:00"
            << "monitor 26/11/05 08:15:00";
        QTest::newRow("a plate the study lacks, the keys alone")
            << QByteArray("d|2|1|0000/0000000|254|99|1|1001|") << -1 << ""
            << "";
        QTest::newRow("a plate the study lacks, one field past the keys")
            << QByteArray("d|2|1|0000/0000000|254|99|1|1001|x|") << -1 << ""
            << "x";
        QTest::newRow("a plate the study lacks, two fields past the keys")
            << QByteArray("d|2|1|0000/0000000|254|99|1|1001|x|y|") << -1 << "x"
            << "y";
        QTest::newRow("a plate the study lacks, three fields past the keys")
            << QByteArray("d|2|1|0000/0000000|254|99|1|1001|0|x|y|") << 7 << "x"
            << "y";
    }
    void stampsStandWhereTheLineKindPutsThem()
    {
        QFETCH(QByteArray, line);
        QFETCH(int, screenStatus);
        QFETCH(QString, created);
        QFETCH(QString, modified);
        Study study;
        Plate *two = vitalsPlate(study);
        QCOMPARE(two->recordFieldCount(), 13);

        const QByteArray body = line + "\r\n";
        for (const bool bytes : { true, false }) {
            QTextStream in(body);
            PageReply reply = bytes ? PageReply(QByteArrayView(body), &study) : PageReply(in, &study);
            PageCopy copy;
            reply.keepCopy(&copy);
            PageReply::Line read;
            QVERIFY(reply.next(read));
            QVERIFY(read.record);
            const char *road = bytes ? "bytes" : "stream";
            QVERIFY2(read.record->screenStatusIndex() == screenStatus, road);
            QVERIFY2(read.record->getCreated() == created, road);
            QVERIFY2(read.record->getModified() == modified, road);
            QVERIFY(!reply.next(read));
            QVERIFY2(copy.changeStampSince(PageCopy::nothingStored()) == modified, road);
        }
    }

    // A refusal of a write made from a line that does not fit says which
    // page's line it was: the page it names and the page asked for, or the
    // plate whose fields it does not stand as; nothing where it fits.
    void aMisfitSaysWhichPagesLineItIs_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("plateOnly");
        QTest::addColumn<QString>("cause");
        const QByteArray page = "d|2|1|0000/0000000|254|2|1|1001|05/11/2026|072.5|128|0|s1|s2|\n";
        const QByteArray query = "q|1|1|0000/0000000|254|2|1|1001|7|1||||Weight|072.5|3|1|Please check||s1|s2||1|\n";
        QTest::newRow("a line of the page, as its plate has it") << page << false << QString();
        QTest::newRow("a line one field short")
            << QByteArray("d|2|1|0000/0000000|254|2|1|1001|05/11/2026|072.5|128|0|s1|\n") << false
            << "the server's record line of page [1001,1,2] does not fit plate 2";
        QTest::newRow("a line of another visit")
            << QByteArray("d|2|1|0000/0000000|254|2|3|1001|09/09/2026|099.9|199|0|s1|s2|\n") << false
            << "the server sent a record line of page [1001,3,2] for page [1001,1,2]";
        QTest::newRow("a line too short to name a page")
            << QByteArray("d|2|\n") << false << "the server sent a record line that names no page for page [1001,1,2]";
        QTest::newRow("a query of another patient")
            << page + QByteArray(query).replace("|1001|", "|1002|") << false
            << "the server sent a query line of page [1002,1,2] for page [1001,1,2]";
        QTest::newRow("a reason without its field number")
            << page + "r|2|1|0000/0000000|254|2|1|1001|OTH|Twice|s1|s2|\n"
            << false << "the server's reason line of page [1001,1,2] does not fit plate 2";
        QTest::newRow("a line of another plate in a plate's listing")
            << QByteArray("d|2|1|0000/0000000|254|1|1|1001|05/11/2026|072.5|128|0|s1|s2|\n") << true
            << "the server sent a record line of page [1001,1,1] in the listing of plate 2";
    }
    void aMisfitSaysWhichPagesLineItIs()
    {
        QFETCH(QByteArray, body);
        QFETCH(bool, plateOnly);
        QFETCH(QString, cause);
        Study study;
        vitalsPlate(study);
        PageReply reply(QByteArrayView(body), &study);
        if (plateOnly)
            reply.askedForPlate(2);
        else
            reply.askedFor(1001, 1, 2);
        QStringList causes;
        PageReply::Line line;
        while (reply.next(line)) {
            QCOMPARE(reply.misfitCause(line).isEmpty(), line.fits);
            if (!line.fits)
                causes << reply.misfitCause(line);
        }
        QCOMPARE(causes, cause.isEmpty() ? QStringList() : QStringList { cause });
    }
};

OST_TEST(PageReplyTest)
#include "tst_pagereply.moc"
