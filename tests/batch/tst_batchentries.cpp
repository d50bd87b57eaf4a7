/*
 * Checks the entries of a batch run log from three sides: the XML they write, the keys that decide
 * whether two entries are the same, and the history tables built on those keys. Small builders
 * make entries that share one procedure key, so two of them differ just in the arguments given. A
 * key has two parts, a slot that says where an entry belongs and an item that says what it holds;
 * the tables compare a new item with the latest one in its slot. The last tests cover clearing a
 * history and the errors of its writer.
 */
#include "OstTest.h"

#include "batch/BatchEntries.h"
#include "batch/BatchHist.h"

#include <QTemporaryDir>
#include <QTest>
#include <QXmlStreamWriter>

namespace {

// Gives the callable a writer on a string, with one blank of indent per level, and returns the
// text. Trimming removes line breaks at either end, so expected texts can begin at the first tag.
template <class F> QString written(F write)
{
    QString text;
    QXmlStreamWriter w(&text);
    w.setAutoFormatting(true);
    w.setAutoFormattingIndent(1);
    write(&w);
    return text.trimmed();
}

BatchEK procKey(qint64 id = 1001, const QString &field = QStringLiteral("WEIGHT"))
{
    BatchEK k;
    k.id = id;
    k.visit = 2;
    k.plate = 10;
    k.field = field;
    k.procKind = QStringLiteral("fx");
    k.procName = QStringLiteral("check_weight");
    return k;
}

// The old value is fixed at 70. The commit state and run number are arguments because the hash
// rows must show that they do not count towards an entry's identity.
BatchD data(const QString &newValue, int committed = 1, int run = 1)
{
    BatchD d;
    d.setEK(procKey());
    d.itemField = QStringLiteral("WEIGHT");
    d.oldValue = QStringLiteral("70");
    d.newValue = newValue;
    d.committed = committed;
    d.runNumber = run;
    return d;
}

BatchQ query(int problem, int status = 0, const QString &label = QString(), bool multiple = false)
{
    BatchQ q;
    q.setEK(procKey());
    q.problem = problem;
    q.usage = 1;
    q.qcType = 1;
    q.status = status;
    q.itemField = QStringLiteral("WEIGHT");
    q.query = QStringLiteral("weight out of range");
    q.problemLabel = label;
    q.multipleQc = multiple;
    return q;
}

// The page asked about, visit 3 of plate 11, differs on purpose from the key of the asking check,
// visit 2 of plate 10. The expected K element can then show which of the two is written.
BatchMQ pageQuery(int problem, bool multiple)
{
    BatchMQ q;
    q.setEK(procKey());
    q.page.id = 1001;
    q.page.visit = 3;
    q.page.plate = 11;
    q.problem = problem;
    q.query = QStringLiteral("page missing");
    q.note = QStringLiteral("n");
    q.multipleQc = multiple;
    return q;
}

} // namespace

// The entries of a run log: their element forms, their keys and hashes,
// what they hold; the history's tables and its whole-document writer.
class BatchEntriesTest : public QObject
{
    Q_OBJECT

private slots:
    void entryElements()
    {
        // A status of -1 means that no st attribute is written. The empty label and note leave no
        // trace either.
        BatchQ q = query(5, -1);
        QCOMPARE(written([&](QXmlStreamWriter *w) { q.save(w); }),
            QStringLiteral("<Q fr=\"0\" pr=\"5\" u=\"1\" f=\"1\" c=\"0\">\n <V n=\"WEIGHT\"/>\n"
                           " <QR>weight out of range</QR>\n</Q>"));
        // From 0 upwards the status is written, and the label and note now appear, the note with
        // its angle brackets and ampersand escaped.
        q.status = 2;
        q.problemLabel = QStringLiteral("Weight");
        q.note = QStringLiteral("see <notes> & more");
        QCOMPARE(written([&](QXmlStreamWriter *w) { q.save(w); }),
            QStringLiteral("<Q fr=\"0\" pr=\"5\" u=\"1\" f=\"1\" st=\"2\" c=\"0\" prlbl=\"Weight\">\n"
                           " <V n=\"WEIGHT\"/>\n <QR>weight out of range</QR>\n"
                           " <NT>see &lt;notes&gt; &amp; more</NT>\n</Q>"));

        BatchM m;
        m.runNumber = 2;
        m.msgType = QStringLiteral("m");
        m.text = QStringLiteral("a < b");
        QCOMPARE(written([&](QXmlStreamWriter *w) { m.save(w); }), QStringLiteral("<M fr=\"2\" t=\"m\">a &lt; b</M>"));
        // With severity w and type s the text goes out as CDATA. The sequence ]]> would end such a
        // section early, so it is split: the first section ends after ]] and a second one starts
        // with the remaining bracket.
        m.severity = QStringLiteral("w");
        m.msgType = QStringLiteral("s");
        m.text = QStringLiteral("a < b ]]> c");
        QCOMPARE(written([&](QXmlStreamWriter *w) { m.save(w); }),
            QStringLiteral("<M fr=\"2\" t=\"s\" sv=\"w\"><![CDATA[a < b ]]]]><![CDATA[> c]]></M>"));
        // The second argument changes the order of the attributes, putting sv before t. The first
        // 23 characters are exactly the opening tag.
        QCOMPARE(written([&](QXmlStreamWriter *w) { m.save(w, true); }).left(23),
            QStringLiteral("<M fr=\"2\" sv=\"w\" t=\"s\">"));

        // Characters XML cannot carry are replaced, never dropped silently.
        m.severity.clear();
        // Character 7 is not allowed in XML 1.0. The carriage return goes as well, so the Windows
        // line end becomes a single line feed.
        m.text = QStringLiteral("bell") + QChar(7) + QStringLiteral("\r\nnext");
        QCOMPARE(written([&](QXmlStreamWriter *w) { m.save(w); }),
            QStringLiteral("<M fr=\"2\" t=\"s\">bell") + QChar(0xFFFD) + QStringLiteral("\nnext</M>"));

        BatchMQ mq = pageQuery(23, false);
        mq.note.clear();
        QCOMPARE(written([&](QXmlStreamWriter *w) { mq.save(w); }),
            QStringLiteral("<MQ fr=\"0\" pr=\"23\" u=\"0\" f=\"0\" c=\"0\">\n <K i=\"1001\" v=\"3\" p=\"11\">\n"
                           "  <QR>page missing</QR>\n </K>\n</MQ>"));
        // In this second form empty texts are still written, as an empty QR and NT, where the
        // plain form above left the empty note out. Status 0 is a real value and gets its
        // attribute.
        mq.query.clear();
        mq.status = 0;
        QCOMPARE(written([&](QXmlStreamWriter *w) { mq.save(w, true); }),
            QStringLiteral(
                "<MQ fr=\"0\" pr=\"23\" u=\"0\" f=\"0\" st=\"0\" c=\"0\">\n <K i=\"1001\" v=\"3\" p=\"11\">\n"
                "  <QR></QR>\n  <NT></NT>\n </K>\n</MQ>"));

        // An empty new value still gets its N element, since clearing a field is a change that has
        // to show in the log.
        BatchD d = data(QString(), 2, 3);
        QCOMPARE(written([&](QXmlStreamWriter *w) { d.save(w); }),
            QStringLiteral("<D fr=\"3\" c=\"2\">\n <V n=\"WEIGHT\"/>\n <O>70</O>\n <N></N>\n</D>"));
        BatchMX mx;
        // A negative id is written as it stands, and the page key closes itself because nothing is
        // nested in it.
        mx.page.id = -4;
        mx.committed = 1;
        QCOMPARE(written([&](QXmlStreamWriter *w) { mx.save(w); }),
            QStringLiteral("<MX fr=\"0\" c=\"1\">\n <K i=\"-4\" v=\"0\" p=\"0\"/>\n</MX>"));
    }

    void runListAndSummary()
    {
        BatchHL hl;
        auto *first = new BatchHN { 1, 0, "2026", "12", "01", "02", "03", "04", "CET" };
        auto *second = new BatchHN { 2, 1, "2026", "12", "02", "02", "03", "04", QString() };
        hl.addHN(first);
        // A null run is ignored, so two runs remain of the three calls.
        hl.addHN(nullptr);
        hl.addHN(second);
        QCOMPARE(hl.runs.size(), 2);
        const QString text = written([&](QXmlStreamWriter *w) { hl.save(w); });
        QVERIFY(text.contains(QStringLiteral("<HN fd=\"1\">\n  <DT>")));
        QVERIFY(text.contains(QStringLiteral("<SC>04</SC>\n   <TZ>CET</TZ>\n  </TM>")));
        // The second value in the braces decides on the cur attribute: 1 writes it, 0 leaves it
        // out. A null time zone writes no TZ element, hence the single one counted below.
        QVERIFY(text.contains(QStringLiteral("<HN fd=\"2\" cur=\"1\">")));
        QCOMPARE(text.count(QStringLiteral("<TZ>")), 1);

        BatchSum sum;
        // The one count is written twice, as both apply and ok.
        sum.nodrf = 7;
        sum.nsec = 12;
        sum.ndTrunc = 3;
        const QString s = written([&](QXmlStreamWriter *w) { sum.save(w); });
        QVERIFY(s.startsWith(QStringLiteral("<SUMMARY>\n <NSEC>12</NSEC>\n <NSM ok=\"0\"/>\n <NR ok=\"0\"/>\n")));
        QVERIFY(s.contains(QStringLiteral("<ND apply=\"0\" ok=\"0\" notok=\"0\" trunc=\"3\"/>")));
        QVERIFY(s.contains(QStringLiteral("<NODRF apply=\"7\" ok=\"7\"/>\n</SUMMARY>")));
        sum.clear();
        QCOMPARE(sum.nodrf + sum.nsec + sum.ndTrunc, 0);
    }

    void keyTexts()
    {
        BatchK k;
        k.id = 1001;
        k.visit = 2;
        k.plate = 10;
        QCOMPARE(k.hashText(), QStringLiteral("1001|2|10"));
        // A record message: its field and procedure texts are empty.
        BatchM m;
        m.id = 5;
        m.plate = 1;
        // The base reference picks the text of that level. Each level hashes the text of the level
        // below and appends its own parts: 5|0|1 is hashed and followed by a bar and the empty
        // field, then that text is hashed and followed by two bars around the empty procedure
        // texts.
        const BatchVK &vk = m;
        QCOMPARE(vk.hashText(), QString::number(batchStringHash(QStringLiteral("5|0|1"))) + QStringLiteral("|"));
        QCOMPARE(static_cast<const BatchEK &>(m).hashText(),
            QString::number(batchStringHash(vk.hashText())) + QStringLiteral("||"));
        BatchQ q = query(5, -1);
        // The unset status is part of the text as -1, between the type and the field, so a query
        // without a status differs from one with status 0.
        QVERIFY(q.hashText().contains(QStringLiteral("|5|1|1|-1|WEIGHT|")));
        // The hash is the program's own: the same in every process.
        QCOMPARE(batchStringHash(QString()), 2166136261u);
        QCOMPARE(batchStringHash(QStringLiteral("1001|2|10")), batchStringHash(QStringLiteral("1001|2|10")));
    }

    // Each row says whether two entries share a slot and whether they are the same item there.
    // Commit state, run number and problem label count for neither, while a new value or status
    // changes the item alone.
    void hashes_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("sameSlot");
        QTest::addColumn<bool>("sameItem");
        // 0 D committed; 1 D run number; 2 D new value; 3 Q label; 4 Q status;
        // 5 Q problem; 6 Q problem, multiple; 7 MQ problem; 8 MQ problem,
        // multiple; 9 Q and EQ of the same query.
        QTest::newRow("D committed only") << 0 << true << true;
        QTest::newRow("D run number only") << 1 << true << true;
        QTest::newRow("D new value") << 2 << true << false;
        QTest::newRow("Q problemLabel only") << 3 << true << true;
        QTest::newRow("Q status") << 4 << true << false;
        QTest::newRow("Q problem") << 5 << true << false;
        // With multipleQc the problem number moves into the slot as well, so queries 5 and 6 no
        // longer compete for one place as they do in the row above.
        QTest::newRow("Q problem, multipleQc") << 6 << false << false;
        // For page queries the problem number is not part of the item at all; it only splits the
        // slot when multipleQc is set.
        QTest::newRow("MQ problem") << 7 << true << true;
        QTest::newRow("MQ problem, multipleQc") << 8 << false << true;
        QTest::newRow("Q and its EQ") << 9 << true << false;
    }

    void hashes()
    {
        QFETCH(int, kind);
        QFETCH(bool, sameSlot);
        QFETCH(bool, sameItem);
        uint slotA = 0, slotB = 0, itemA = 0, itemB = 0;
        BatchHashKey keyA, keyB;
        // The hashes come in as numbers because their getters have different names in each type.
        // itemKey has one name, so the generic lambda can call it itself.
        auto take = [&](const auto &a, const auto &b, uint sa, uint sb, uint ia, uint ib) {
            slotA = sa;
            slotB = sb;
            itemA = ia;
            itemB = ib;
            keyA = a.itemKey();
            keyB = b.itemKey();
        };
        switch (kind) {
        case 0:
        case 1:
        case 2: {
            const BatchD a = data(QStringLiteral("71"));
            // Each variant changes one thing against the first entry: the commit state from 1 to
            // 0, the run number from 1 to 4, or the new value from 71 to 72.
            const BatchD b = kind == 0 ? data(QStringLiteral("71"), 0)
                : kind == 1            ? data(QStringLiteral("71"), 1, 4)
                                       : data(QStringLiteral("72"));
            take(a, b, a.getEVK(), b.getEVK(), a.getDK(), b.getDK());
            break;
        }
        case 3:
        case 4:
        case 5:
        case 6: {
            const bool multiple = kind == 6;
            const BatchQ a = query(5, 0, QString(), multiple);
            // Kinds 5 and 6 share the last branch, problem 6 against 5, and differ only in the
            // flag given to both queries. Kinds 3 and 4 leave that flag off.
            const BatchQ b = kind == 3 ? query(5, 0, QStringLiteral("Weight"))
                : kind == 4            ? query(5, 1)
                                       : query(6, 0, QString(), multiple);
            take(a, b, a.getEVK(), b.getEVK(), a.getQK(), b.getQK());
            break;
        }
        case 7:
        case 8: {
            const BatchMQ a = pageQuery(23, kind == 8);
            const BatchMQ b = pageQuery(30, kind == 8);
            take(a, b, a.getEKK(), b.getEKK(), a.getMQK(), b.getMQK());
            // For page queries the full slot key is compared too, as it has to agree with the
            // verdict of the bare hash.
            QCOMPARE(a.slotKey() == b.slotKey(), sameSlot);
            break;
        }
        case 9: {
            const BatchQ a = query(5);
            BatchEQ b;
            // Copies only the BatchQK part, so the reply entry takes over the key and query of the
            // first one and adds its own reply.
            static_cast<BatchQK &>(b) = a;
            b.reply = QStringLiteral("checked again");
            take(a, b, a.getEVK(), b.getEVK(), a.getQK(), b.getEQK());
            break;
        }
        }
        QCOMPARE(slotA == slotB, sameSlot);
        QCOMPARE(itemA == itemB, sameItem);
        // The key must give the same verdict as the hash, since the tables compare keys and not
        // bare hashes.
        QCOMPARE(keyA == keyB, sameItem);
    }

    void hasLog()
    {
        BatchR r;
        QVERIFY(!r.hasLog());
        auto *v = new BatchV;
        v->addBatchE(new BatchE);
        r.addBatchV(v);
        QVERIFY(!v->hasLog());
        QVERIFY(!r.hasLog());
        // Attached after the field was already added to the record, so the answer has to be worked
        // out from the children on each call and not kept from the time of adding.
        v->checks.first()->addBatchS(new BatchS);
        QVERIFY(v->checks.first()->hasLog());
        QVERIFY(v->hasLog());
        QVERIFY(r.hasLog());
        BatchR onlyMessage;
        onlyMessage.addBatchM(new BatchM);
        onlyMessage.addBatchM(nullptr);
        // The null message added above is ignored and does not count.
        QCOMPARE(onlyMessage.messages.size(), 1);
        QVERIFY(onlyMessage.hasLog());
        r.clear();
        QVERIFY(r.fields.isEmpty());
    }

    // The history's four table operations over the earlier entries of one
    // slot: "A,B" means the earlier log held A, then B.
    void tables_data()
    {
        QTest::addColumn<QStringList>("earlier");
        QTest::addColumn<QStringList>("kept");
        QTest::addColumn<QString>("produced");
        QTest::addColumn<bool>("isNew");
        QTest::newRow("A,A: the repeat is dropped") << QStringList { "A", "A" } << QStringList { "A" } << "A" << false;
        // The second A is kept because the latest entry is then B. Only a repeat right behind its
        // equal, as in the row above, is dropped.
        QTest::newRow("A,B,A: all three kept")
            << QStringList { "A", "B", "A" } << QStringList { "A", "B", "A" } << "A" << false;
        // A did occur earlier, but the slot's latest entry is B, so a newly produced A counts as
        // new.
        QTest::newRow("latest only counts") << QStringList { "A", "B" } << QStringList { "A", "B" } << "A" << true;
        QTest::newRow("nothing earlier") << QStringList {} << QStringList {} << "A" << true;
        QTest::newRow("changed") << QStringList { "A" } << QStringList { "A" } << "C" << true;
    }

    void tables()
    {
        QFETCH(QStringList, earlier);
        QFETCH(QStringList, kept);
        QFETCH(QString, produced);
        QFETCH(bool, isNew);
        BatchHist hist;
        QStringList accepted;
        for (const QString &value : earlier) {
            const BatchD d = data(value);
            // The returned value tells whether the entry was kept. All values share one slot,
            // because data() gives them the same key and field.
            if (hist.addD(&d))
                accepted << value;
        }
        QCOMPARE(accepted, kept);
        // Run number 9 differs from the earlier entries, which must not matter, as the run is no
        // part of the item.
        const BatchD now = data(produced, 1, 9);
        QCOMPARE(hist.checkD(&now), isNew);
        // checkD only compares. An entry is found by exist_mD after add_mD has marked it, so the
        // two calls are separate steps.
        QVERIFY(!hist.exist_mD(&now));
        if (!isNew)
            hist.add_mD(&now);
        QCOMPARE(hist.exist_mD(&now), !isNew);
        // Another table does not see it.
        BatchS s;
        s.setEK(procKey());
        s.itemField = QStringLiteral("WEIGHT");
        QVERIFY(hist.checkS(&s));

        // Null entries: add and exist false, check true, mark nothing.
        QVERIFY(!hist.addD(nullptr));
        QVERIFY(hist.checkD(nullptr));
        hist.add_mD(nullptr);
        QVERIFY(!hist.exist_mD(nullptr));
    }

    // Two different entries whose hashes agree stay two entries.
    void collision()
    {
        // A key pairs a hash with the text it was made from. Here both items have the hash 42, so
        // only the texts a and b can tell them apart.
        BatchHash table;
        const BatchHashKey slot { 7, QStringLiteral("slot") };
        const BatchHashKey a { 42, QStringLiteral("a") };
        const BatchHashKey b { 42, QStringLiteral("b") };
        QVERIFY(table.add(slot, a));
        QVERIFY(table.add(slot, b));
        // True stands for new: b was added last, so a differs from the latest entry, while b in
        // the next line does not.
        QVERIFY(table.check(slot, a));
        QVERIFY(!table.check(slot, b));
        // Slots follow the same rule. The hash 7 with another text is a different slot, where
        // nothing has been added yet.
        QVERIFY(table.check(BatchHashKey { 7, QStringLiteral("other") }, b));
        table.mark(slot, a);
        QVERIFY(table.exists(slot, a));
        QVERIFY(!table.exists(slot, BatchHashKey { 42, QStringLiteral("c") }));

        BatchHist hist;
        BatchK k1, k2;
        k1.id = 1;
        k2.id = 2;
        hist.add_mK(k1);
        // The same record key added twice is held once.
        hist.add_mK(k1);
        QCOMPARE(hist.badRecordKeys.size(), 1);
        QVERIFY(hist.exist_mK(k1));
        QVERIFY(!hist.exist_mK(k2));
    }

    void clearing()
    {
        BatchHist hist;
        hist.setMultipleQcEnabled(true);
        hist.addBatchR(new BatchR);
        hist.addBatchM(new BatchM);
        hist.addBatchR(nullptr);
        hist.study = 254;
        const BatchD d = data(QStringLiteral("1"));
        hist.addD(&d);
        hist.clear();
        // The request for multiple queries is a setting and survives clear(), whereas
        // multipleQcActive must be off afterwards.
        QVERIFY(hist.multipleQcRequested);
        QVERIFY(!hist.multipleQcActive);
        QVERIFY(hist.records.isEmpty() && hist.topMessages.isEmpty());
        QCOMPARE(hist.study, 0);
        // The entry added before counts as new again, which shows that the tables were emptied
        // along with the lists.
        QVERIFY(hist.checkD(&d));
    }

    void saveErrors()
    {
        BatchHist hist;
        QVERIFY(!hist.save(QString()));
        QCOMPARE(hist.errorText, QStringLiteral("output BATCHLOG file not specified."));
        // The casts choose among the overloads of save, as a bare nullptr would fit more than one
        // pointer type.
        QVERIFY(!hist.save(static_cast<QFile *>(nullptr)));
        QCOMPARE(hist.errorText, QStringLiteral("no output stream specified."));
        QVERIFY(!hist.save(static_cast<FILE *>(nullptr)));
        QCOMPARE(hist.errorText, QStringLiteral("no output stream specified."));
        const QString missing = QStringLiteral("/nonexistent-folder-of-ostrella/run.xml");
        // The folder does not exist, so opening fails, and the error text carries the system's
        // reason on a second line.
        QVERIFY(!hist.save(missing));
        QCOMPARE(hist.errorText,
            QStringLiteral("unable to write to output file '%1'.\nNo such file or directory").arg(missing));
        // Neither call returns anything that is checked; the test passes if both come back from a
        // null argument.
        hist.save(static_cast<QXmlStreamWriter *>(nullptr));
        hist.save_mR(nullptr);
    }
};

OST_TEST(BatchEntriesTest)
#include "tst_batchentries.moc"
