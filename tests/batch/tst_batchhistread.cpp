/*
 * Builds BATCHLOG texts in memory, writes them to a temporary file and reads that into a
 * BatchHist, then checks the tree, the flags and the error texts. The smallest text comes from
 * head(), and fullLog() adds records, messages and a summary to it, so the line numbers in the
 * expected faults follow from how many lines these two helpers emit. The round trip goes the other
 * way through savedText() and feeds the result back to the reader. The tests share no state: each
 * makes its own BatchHist.
 */
#include "OstTest.h"

#include "batch/BatchHist.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QXmlStreamWriter>

namespace {

// The head of a log: lines 1 to 12 (prologue on 1 to 4, HL on 6 to 11).
QByteArray head(const QByteArray &versionComment = "<!--DEdavor Version: 2016.0.1-->", const QByteArray &fd2 = "2")
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<?xml-stylesheet type=\"text/xsl\" href=\"/opt/vx/lib/xsl/batchlog.xsl\"?>\n"
        + versionComment
        + "\n"
          "<!DOCTYPE BATCHLOG [\n<!ATTLIST HN fd ID #IMPLIED>\n]>\n"
          "<BATCHLOG version=\"1.0\" n=\"vitals\">\n"
          " <HL>\n"
          "  <HN fd=\"1\"><DT><YY>2026</YY><MM>12</MM><DD>16</DD></DT><TM><HR>02</HR><MI>00</MI><SC>00</SC></TM></HN>\n"
          "  <HN fd=\""
        + fd2
        + "\" cur=\"1\"><DT><YY>2026</YY><MM>12</MM><DD>17</DD></DT>"
          "<TM><HR>02</HR><MI>00</MI><SC>01</SC><TZ>CET</TZ></TM></HN>\n"
          " </HL>\n"
          " <STUDY>254</STUDY><CWD>/studies/254/batch</CWD><SRC>nightly.ctl</SRC><USER>monitor</USER>"
          "<OUTLOG>vitals.xml</OUTLOG><OUTDRF/>\n";
}

// One record with an entry of every kind, then record, field and top
// messages and the summary.
QByteArray fullLog(const QByteArray &versionComment = "<!--DEdavor Version: 2016.0.1-->")
{
    // Much of this input is meant to be lost on reading: the second D, the checks "empty" and
    // "nothing", the field SYSBP and record 1002. Attributes are left out on purpose too, such as
    // st on Q and MQ and c on MX, so that their defaults show in readsEveryEntry().
    return head(versionComment)
        + " <R>\n  <K i=\"1001\" v=\"2\" p=\"10\"/>\n  <A s=\"1\" l=\"3\" im=\"2649R0001001\"/>\n"
          "  <V n=\"WEIGHT\">\n   <E w=\"fx\" n=\"check_weight\">\n"
          "    <D fr=\"1\" c=\"2\"><V n=\"WEIGHT\"/><O>70</O><N>71</N></D>\n"
          "    <D fr=\"1\" c=\"1\"><V n=\"WEIGHT\"/><O>70</O><N>71</N></D>\n"
          "    <M fr=\"2\" sv=\"w\" t=\"s\"><![CDATA[a ]]]]><![CDATA[> b]]></M>\n"
          "    <S fr=\"1\" c=\"1\"><V n=\"WEIGHT\"/><T>scale</T></S>\n"
          "    <Q fr=\"2\" pr=\"5\" u=\"1\" f=\"2\" c=\"1\" prlbl=\"Range\"><V n=\"WEIGHT\"/>"
          "<QR>too high</QR><NT>too high</NT></Q>\n"
          "    <EQ fr=\"1\" pr=\"5\" u=\"1\" f=\"2\" st=\"3\" c=\"1\"><V n=\"WEIGHT\"/><QR>q</QR><NT>q</NT>"
          "<QRPLY>a b c</QRPLY></EQ>\n"
          "    <EQ fr=\"1\" pr=\"6\" u=\"1\" f=\"2\" st=\"3\" c=\"1\"><V n=\"WEIGHT\"/>"
          "<QRPLY>checked on the scale</QRPLY></EQ>\n"
          "    <MQ fr=\"1\" pr=\"23\" u=\"1\" f=\"1\" c=\"1\"><K i=\"1001\" v=\"3\" p=\"11\"><QR>missing</QR><NT/>"
          "</K></MQ>\n"
          "    <MX fr=\"2\"><K i=\"1001\" v=\"4\" p=\"11\"/></MX>\n"
          "   </E>\n   <E w=\"fn\" n=\"empty\"/>\n"
          "   <M fr=\"1\" t=\"m\">field note</M>\n"
          "  </V>\n  <V n=\"SYSBP\"><E w=\"fx\" n=\"nothing\"/></V>\n"
          "  <M fr=\"2\" sv=\"e\" t=\"s\"><![CDATA[could not save]]></M>\n"
          " </R>\n"
          " <R><K i=\"1002\" v=\"2\" p=\"10\"/><V n=\"X\"/></R>\n"
          " <M fr=\"1\" t=\"w\">   </M>\n"
          " <SUMMARY><NSEC>3</NSEC><NSM ok=\"1\"/><NR ok=\"9\"/><ND apply=\"1\" ok=\"2\" notok=\"0\" trunc=\"1\"/>"
          "<NQ apply=\"1\" ok=\"1\" notok=\"x\"/><NM apply=\"0\" ok=\"4\"/><NODRF apply=\"5\"/></SUMMARY>\n"
          "</BATCHLOG>\n";
}

// Returns what read() returns, or false when the temporary file can't be opened; in that case
// errorText is not set by a read, so tests that compare it still notice.
bool readBytes(BatchHist &hist, const QByteArray &bytes)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("run.xml"));
    QFile f(path);
    if (!f.open(QIODevice::ReadWrite))
        return false;
    // The write leaves the file position at the end and the same open handle goes to read(), so
    // read(QFile *) has to go back to the start itself. The file is deleted when this function
    // returns, so the history can't come back to it later.
    f.write(bytes);
    return hist.read(&f);
}

// Saves through the QXmlStreamWriter overload into a string, which lets two histories be compared
// as text instead of member by member.
QString savedText(BatchHist &hist)
{
    QString text;
    QXmlStreamWriter w(&text);
    hist.save(&w);
    return text;
}

} // namespace

// Reading an earlier run log into the history: the run list, the header,
// every kind of entry with its key, what is kept, and the faults of a file
// that is not a log or is broken.
class BatchHistReadTest : public QObject
{
    Q_OBJECT

private slots:
    // Follows the values of fullLog() into the tree. The multiple QC setting is made before the
    // read, because the queries take their multipleQc during it.
    void readsEveryEntry()
    {
        BatchHist hist;
        hist.setMultipleQcEnabled(true);
        QVERIFY2(readBytes(hist, fullLog()), qPrintable(hist.errorText));
        QVERIFY(hist.errorText.isEmpty());
        QCOMPARE(hist.styleLine,
            QStringLiteral("<?xml-stylesheet type=\"text/xsl\" href=\"/opt/vx/lib/xsl/batchlog.xsl\"?>"));
        QVERIFY(hist.multipleQcActive);
        QCOMPARE(hist.version, QStringLiteral("1.0"));
        QCOMPARE(hist.name, QStringLiteral("vitals"));
        QCOMPARE(hist.hl.runs.size(), 2);
        // The first HN has no cur attribute, and that reads as 0 and not as a fault.
        QCOMPARE(hist.hl.runs.at(0)->cur, 0);
        QCOMPARE(hist.hl.runs.at(1)->cur, 1);
        QCOMPARE(hist.hl.runs.at(1)->sc, QStringLiteral("01"));
        QCOMPARE(hist.hl.runs.at(1)->tz, QStringLiteral("CET"));
        QCOMPARE(hist.study, 254);
        QCOMPARE(hist.src, QStringLiteral("nightly.ctl"));
        QCOMPARE(hist.outlog, QStringLiteral("vitals.xml"));
        QCOMPARE(hist.sum.nsec, 3);
        QCOMPARE(hist.sum.ndTrunc, 1);
        // A summary count that isn't a number, here notok="x", becomes 0 without failing the read,
        // unlike a bad number in K, A or D. The apply="5" on NODRF doesn't reach nodrf, which
        // stays 0.
        QCOMPARE(hist.sum.nqNotOk, 0);
        QCOMPARE(hist.sum.nmOk, 4);
        QCOMPARE(hist.sum.nodrf, 0);

        // The record with nothing to log is dropped; so are the edit checks
        // and the field without entries.
        QCOMPARE(hist.records.size(), 1);
        const BatchR *r = hist.records.first();
        QCOMPARE(r->id, 1001);
        QCOMPARE(r->level, 3);
        QCOMPARE(r->image, QStringLiteral("2649R0001001"));
        QCOMPARE(r->fields.size(), 1);
        const BatchV *v = r->fields.first();
        QCOMPARE(v->checks.size(), 1);
        const BatchE *e = v->checks.first();
        QCOMPARE(e->procKind, QStringLiteral("fx"));
        QCOMPARE(e->procName, QStringLiteral("check_weight"));

        // The second D repeats the first in its slot: dropped.
        QCOMPARE(e->data.size(), 1);
        // The two D entries differ in c alone, 2 then 1, so c plays no part in the match and the
        // earlier entry's value survives. The plate checked below, 10, isn't in D at all: it comes
        // from the record's K.
        QCOMPARE(e->data.first()->committed, 2);
        QCOMPARE(e->data.first()->field, QStringLiteral("WEIGHT"));
        QCOMPARE(e->data.first()->plate, 10);
        QCOMPARE(e->messages.size(), 1);
        // CDATA can't hold "]]>", so the log splits it over two sections, "a ]]" and "> b". The
        // reader has to join both pieces into one text.
        QCOMPARE(e->messages.first()->text, QStringLiteral("a ]]> b"));
        QCOMPARE(e->messages.first()->recLevel, 3);
        QCOMPARE(e->messages.first()->procName, QStringLiteral("check_weight"));
        const BatchQ *q = e->queries.first();
        // With no st attribute the status is -1, which keeps "not given" apart from a real 0. The
        // note is empty although NT says "too high": it repeats QR, and for a Q such a note is
        // dropped.
        QCOMPARE(q->status, -1);
        QCOMPARE(q->note, QString());
        QCOMPARE(q->problemLabel, QStringLiteral("Range"));
        QVERIFY(q->multipleQc);
        QCOMPARE(e->queryEdits.size(), 2);
        // An EQ keeps a note equal to its query text, here "q" for both, where a Q drops it. The
        // reply "a b c" of the first entry reads as empty, while "checked on the scale" in the
        // second stays whole.
        QCOMPARE(e->queryEdits.at(0)->note, QStringLiteral("q"));
        QCOMPARE(e->queryEdits.at(0)->reply, QString());
        QCOMPARE(e->queryEdits.at(1)->reply, QStringLiteral("checked on the scale"));
        const BatchMQ *mq = e->pageQueries.first();
        // The page of an MQ or MX comes from the K nested in it, visits 3 and 4, and not from the
        // record's own K, which has visit 2.
        QCOMPARE(mq->page.visit, 3);
        QCOMPARE(mq->query, QStringLiteral("missing"));
        QCOMPARE(mq->status, -1);
        // MX has no c attribute and still counts as committed 1, whereas a D without c is a fault
        // (see faults_data()).
        QCOMPARE(e->pageQueryDeletes.first()->committed, 1);
        QCOMPARE(e->pageQueryDeletes.first()->page.visit, 4);

        // A field message has the field's key, a record message the
        // record's; both carry the record's values.
        QCOMPARE(v->messages.size(), 1);
        QCOMPARE(v->messages.first()->field, QStringLiteral("WEIGHT"));
        QVERIFY(v->messages.first()->procName.isEmpty());
        const BatchM *rm = r->messages.first();
        QVERIFY(rm->field.isEmpty());
        QCOMPARE(rm->id, 1001);
        QCOMPARE(rm->recStatus, 1);
        // Of the four M elements in the log, two have fr="2", an sv and t="s": the one in the edit
        // check and the one on the record. They stay in their own lists as well as being counted
        // here.
        QCOMPARE(hist.opMessages.size(), 2);
        QCOMPARE(hist.topMessages.size(), 1);
        // A message of blanks is kept with an empty text instead of being dropped, and outside a
        // record its id is 0.
        QCOMPARE(hist.topMessages.first()->text, QString());
        QCOMPARE(hist.topMessages.first()->id, 0);
        // The stream reader lives no longer than the read, so the history must not keep a pointer
        // to it, nor to the record it was filling.
        QVERIFY(hist.reader == nullptr && hist.curR == nullptr);
    }

    void versionComment_data()
    {
        QTest::addColumn<QByteArray>("comment");
        QTest::addColumn<bool>("active");
        QTest::newRow("this writer's log") << QByteArray("<!--DEdavor Version: 2016.0.1-->") << true;
        QTest::newRow("an older writer's") << QByteArray("<!--written long ago-->") << false;
    }

    void versionComment()
    {
        QFETCH(QByteArray, comment);
        QFETCH(bool, active);
        BatchHist hist;
        hist.setMultipleQcEnabled(true);
        QVERIFY2(readBytes(hist, fullLog(comment)), qPrintable(hist.errorText));
        // Multiple QC needs both the setting and the version comment in the log. With the setting
        // on in both rows, the comment alone decides, and the queries follow the history's flag.
        QCOMPARE(hist.multipleQcActive, active);
        QCOMPARE(hist.records.first()->fields.first()->checks.first()->queries.first()->multipleQc, active);
        // Without the setting nothing turns it on.
        hist.setMultipleQcEnabled(false);
        // The same object is read a second time, so a flag left on by the first read would show
        // here.
        QVERIFY(readBytes(hist, fullLog(comment)));
        QVERIFY(!hist.multipleQcActive);
    }

    // A record kept whole: each message once per key, each entry once in a
    // row; saving and reading again gives the same tree.
    void saveThenRead()
    {
        BatchHist hist;
        QVERIFY(readBytes(hist, fullLog()));
        const QString first = savedText(hist);
        QVERIFY(first.section(QLatin1Char('\n'), 1, 1).startsWith(QStringLiteral("<?xml-stylesheet type")));
        // The version comment has to survive saving, since without it a later read would not turn
        // multiple QC on.
        QVERIFY(first.contains(QStringLiteral("<!--DEdavor Version: 2016.0.1-->\n<!DOCTYPE BATCHLOG [")));
        QVERIFY(first.contains(QStringLiteral("<NODRF apply=\"0\" ok=\"0\"/>")));
        QVERIFY(!first.contains(QStringLiteral("DEdavor_Log_History_Start")));
        BatchHist again;
        QVERIFY2(readBytes(again, first.toUtf8()), qPrintable(again.errorText));
        // The second save is compared with the first and not with fullLog(), because the first
        // read has already dropped the empty entries and the repeated D. From then on, nothing
        // more may change.
        QCOMPARE(savedText(again), first);
        QCOMPARE(
            again.records.first()->fields.first()->checks.first()->messages.first()->text, QStringLiteral("a ]]> b"));

        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("saved.xml"));
        QVERIFY(hist.save(path));
        QFile saved(path);
        QVERIFY(saved.open(QIODevice::ReadOnly));
        QVERIFY(saved.readLine().startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));
        BatchHist fromFile;
        QVERIFY(fromFile.read(path));
        // Saving to a path and reading from one are separate overloads; they must give the same
        // tree as the in-memory route above.
        QCOMPARE(savedText(fromFile), first);
    }

    void faults_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("message");
        QTest::newRow("not XML") << QByteArray("26/11/05 02:00:00 range_check: 2 pages\n")
                                 << "Line 1: Start tag expected.";
        // Well-formed XML with the wrong root, like a BATCHLOG without HL, gets a message with no
        // line number. Line numbers come with broken XML and with bad values.
        QTest::newRow("a control file") << QByteArray("<?xml version=\"1.0\"?>\n<BATCHLIST version=\"1.0\">\n"
                                                      " <BATCH name=\"a\"/>\n</BATCHLIST>\n")
                                        << "Invalid BATCHLOG file";
        QTest::newRow("no HL") << QByteArray("<?xml version=\"1.0\"?>\n<BATCHLOG version=\"1.0\"><STUDY>1</STUDY>"
                                             "</BATCHLOG>\n")
                               << "Invalid BATCHLOG file";
        // Each comment is a token of its own, so 210 of them put the root element beyond the first
        // 200 tokens.
        QByteArray comments;
        for (int i = 0; i < 210; ++i)
            comments += "<!--x-->";
        QTest::newRow("no root in 200 tokens")
            << QByteArray("<?xml version=\"1.0\"?>\n" + comments + "<BATCHLOG/>") << "Invalid BATCHLOG file";
        QTest::newRow("cut in HL") << head().left(head().indexOf("<HN fd=\"2\""))
                                   << "Line 10: Premature end of document.";
        QTest::newRow("bad fd") << head("<!--DEdavor Version: 2016.0.1-->", "two") + "</BATCHLOG>\n"
                                << "Line 10: HN fd: invalid value 'fd=\"two\" 'two'";
        QTest::newRow("K i not a number") << head() + " <R>\n  <K i=\"10x1\" v=\"2\" p=\"10\"/>\n </R>\n</BATCHLOG>"
                                          << "Line 14: invalid value '10x1' for attribute 'i'.";
        // A missing required attribute is reported like a bad one, with '' as its value.
        QTest::newRow("D without c") << head()
                + " <R><K i=\"1\" v=\"2\" p=\"3\"/><V n=\"F\"><E w=\"fx\" n=\"e\">\n"
                  "<D fr=\"1\"><V n=\"F\"/></D></E></V></R>\n</BATCHLOG>"
                                     << "Line 14: invalid value '' for attribute 'c'.";
        QTest::newRow("A without s") << head() + " <R><K i=\"1\" v=\"2\" p=\"3\"/><A l=\"1\"/></R>\n</BATCHLOG>"
                                     << "Line 13: invalid value '' for attribute 's'.";
        QTest::newRow("STUDY not a number") << head().replace("<STUDY>254", "<STUDY>two") + "</BATCHLOG>"
                                            << "Line 12: STUDY: invalid value 'two'";
        QTest::newRow("cut in a record") << fullLog().left(fullLog().indexOf("<S fr"))
                                         << "Line 21: Premature end of document.";
    }

    void faults()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, message);
        BatchHist hist;
        QVERIFY(!readBytes(hist, bytes));
        QCOMPARE(hist.errorText, message);
    }

    void faultKeepsWhatWasRead()
    {
        // The runs closed before a bad fd stay.
        BatchHist hist;
        QVERIFY(!readBytes(hist, head("<!--DEdavor Version: 2016.0.1-->", "two")));
        // The first HN was complete before the reader met fd="two", so it stays in the list; the
        // faulty one is not added.
        QCOMPARE(hist.hl.runs.size(), 1);
        QCOMPARE(hist.hl.runs.first()->fd, 1);
    }

    void fileNames()
    {
        BatchHist hist;
        QVERIFY(!hist.read(QString()));
        QCOMPARE(hist.errorText, QStringLiteral("BATCHLOG file not specified."));
        QVERIFY(!hist.read(QStringLiteral("/nonexistent/run.xml")));
        QCOMPARE(hist.errorText, QStringLiteral("unable to open BATCHLOG file '/nonexistent/run.xml'."));
        // A bare nullptr would be ambiguous between the overloads, so the cast picks the one for
        // an open file.
        QVERIFY(!hist.read(static_cast<QFile *>(nullptr)));
        QCOMPARE(hist.errorText, QStringLiteral("LOG stream not open yet."));
        QVERIFY(!hist.readR(static_cast<QXmlStreamReader *>(nullptr)));
        QCOMPARE(hist.errorText, QStringLiteral("No XML reader stream."));
        // Starts as true so that the check below proves readR() cleared it; with no read under way
        // there is no record to return.
        bool ok = true;
        QVERIFY(hist.readR(ok) == nullptr);
        QVERIFY(!ok);
    }

    void styleLineScan_data()
    {
        QTest::addColumn<QByteArray>("prefix");
        QTest::addColumn<QString>("styleLine");
        QTest::newRow("indented") << QByteArray(" <?xml-stylesheet href=\"a\"?>\n") << QString();
        QTest::newRow("after line ten") << QByteArray("\n\n\n\n\n\n\n\n\n\n<?xml-stylesheet href=\"a\"?>\n")
                                        << QString();
        QTest::newRow("first column") << QByteArray("<?xml-stylesheet href=\"a\"?>\n")
                                      << QStringLiteral("<?xml-stylesheet href=\"a\"?>");
    }

    void styleLineScan()
    {
        QFETCH(QByteArray, prefix);
        QFETCH(QString, styleLine);
        QByteArray log = head();
        log.replace("<?xml-stylesheet type=\"text/xsl\" href=\"/opt/vx/lib/xsl/batchlog.xsl\"?>\n", "");
        // The XML declaration has to go as well, because XML allows nothing before it, not even
        // the space or blank lines that two of the prefixes begin with.
        log.replace("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n", "");
        BatchHist hist;
        QVERIFY2(readBytes(hist, prefix + log + "</BATCHLOG>"), qPrintable(hist.errorText));
        QCOMPARE(hist.styleLine, styleLine);
    }
};

OST_TEST(BatchHistReadTest)
#include "tst_batchhistread.moc"
