#include "OstTest.h"
#include "ServerFixture.h"
#include "TestSupport.h"
#include "VxServerTest.h"

#include <QRegularExpression>

using ost::VxReply;

namespace {

const QString monitor = QStringLiteral("monitor");
const QString siteuser = QStringLiteral("siteuser");
const QString reviewer = QStringLiteral("reviewer");

const QByteArray logHead = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                           "<?xml-stylesheet type=\"text/xsl\" href=\"/opt/vessaro/lib/xsl/batchlog.xsl\"?>\n"
                           "<!--DEdavor Version: 2016.0.1-->\n"
                           "<!DOCTYPE BATCHLOG [\n"
                           "<!ATTLIST HN fd ID #IMPLIED>\n"
                           "<!ATTLIST M fr IDREF #IMPLIED>\n"
                           "<!ATTLIST D fr IDREF #IMPLIED>\n"
                           "<!ATTLIST Q fr IDREF #IMPLIED>\n"
                           "<!ATTLIST MQ fr IDREF #IMPLIED>\n"
                           "<!ATTLIST MX fr IDREF #IMPLIED>\n"
                           "]>\n";

// A run log of the vitals batch holding the records given, with the head
// the batch runner writes and the summary given.
QByteArray runLog(const QByteArray &records, const QByteArray &summary = "<NR ok=\"1\"/>")
{
    return logHead + "<BATCHLOG version=\"1.0\" n=\"vitals\">\n <USER>monitor</USER>\n" + records + " <SUMMARY>"
        + summary + "</SUMMARY>\n</BATCHLOG>\n";
}

// The same as a reader who may not read every page reads it: the count of
// the records the run selected left out.
QByteArray shownLog(const QByteArray &records)
{
    return runLog(records, "<NR/>");
}

// The demo's nightly log as a reader who may not read every page reads
// it: without the counts of the records selected and the keys kept.
QByteArray withoutPageCounts(QByteArray log)
{
    return log.replace("<NR ok=\"4\"/>", "<NR/>").replace("<NODRF ok=\"0\"/>", "<NODRF/>");
}

// The demo's nightly log without its queries on the masked weight and the
// hidden pressure, and its count of them, as the runner would have written
// it (a check that logged nothing as an empty element): what a reader
// without the blinded right reads of its records.
QByteArray withoutBlindedQueries(const QByteArray &log)
{
    static const QRegularExpression query(QStringLiteral("\\s*<Q [^>]*>\\s*<V n=\"(WEIGHT|SYSBP)\"/>.*?</Q>"),
        QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression emptyCheck(QStringLiteral("(<E [^>]*)>\\s*</E>"));
    return QString::fromUtf8(log)
        .remove(query)
        .replace(emptyCheck, QStringLiteral("\\1/>"))
        .toUtf8()
        .replace("<NQ apply=\"0\" ok=\"0\" notok=\"2\"/>", "<NQ apply=\"0\" ok=\"0\" notok=\"0\"/>");
}

// A stored value of the field, as a check of the field logs it.
QByteArray stored(const QByteArray &field, const QByteArray &inside)
{
    return "<V n=\"" + field + "\"><E w=\"fx\" n=\"fix\"><D fr=\"1\" c=\"1\">" + inside + "</D></E></V>";
}

// A check of the field that logged the entries given.
QByteArray checked(const QByteArray &field, const QByteArray &entries)
{
    return "<V n=\"" + field + "\"><E w=\"px\" n=\"check\">" + entries + "</E></V>";
}

// A message of an operation, as the runner logs one.
QByteArray operation(const QByteArray &text)
{
    return "<M fr=\"1\" sv=\"w\" t=\"s\"><![CDATA[" + text + "]]></M>";
}

const QByteArray keys1001 = "<K i=\"1001\" v=\"1\" p=\"2\"/>";

} // namespace

// A batch run log goes to a holder of the batch right who lacks a right it
// touches (another site, a level, the blinded right, internal queries) as
// the server writes it from its reading, in the runner's own form: only the
// records, entries, messages and texts it understood and judged as
// getrecord judges their pages. A log it cannot place is 403 to such a
// reader; the monitor reads every log as stored, and so does any reader
// the log touches no right of.
class VxServerRunLogTree : public VxServerSeedTest
{
    Q_OBJECT

    std::unique_ptr<ost::VxHttpClient> mon;

    // Stores the log as the monitor's batch run does.
    bool put(const QByteArray &name, const QByteArray &log)
    {
        return mon->post("/DEdid?cmd=putfile&type=batchlog&name=" + name + "&compressed", qCompress(log)).status == 200;
    }
    static VxReply read(ost::VxHttpClient &reader, const QByteArray &name)
    {
        return reader.get("/DEdid?cmd=getfile&type=batchlog&name=" + name);
    }
    // Stores the log as the writer's batch run does.
    static VxReply write(ost::VxHttpClient &writer, const QByteArray &name, const QByteArray &log)
    {
        return writer.post("/DEdid?cmd=putfile&type=batchlog&name=" + name + "&compressed", qCompress(log));
    }
    QByteArray storedLog(const QByteArray &name) const
    {
        return dataFile(*server, QStringLiteral("studies/254/files/batchlog/") + QString::fromUtf8(name));
    }
    bool logExists(const QByteArray &name) const
    {
        return QFile::exists(
            server->dataDir() + QStringLiteral("/studies/254/files/batchlog/") + QString::fromUtf8(name));
    }
    // A session of the login with the batch tool.
    std::unique_ptr<ost::VxHttpClient> batchReader(const QString &login)
    {
        const QByteArray tools = login == reviewer ? "9,17" : "9";
        if (!setPerm(*server, login.toUtf8().constData(), "TOOLS", tools))
            return nullptr;
        return session(*server, login);
    }

private slots:
    void init()
    {
        VxServerSeedTest::init();
        mon = session(*server, monitor);
        QVERIFY(mon);
    }

    void aRecordIsJudgedByItsKeysWhereverTheyStand()
    {
        const QByteArray weight = stored("WEIGHT", "<V n=\"WEIGHT\"/><O>70.2</O><N>73.5</N>");
        const QByteArray visit = stored("VISDATE", "<V n=\"VISDATE\"/><O>05/11/2026</O><N>06/11/2026</N>");
        // Keys after the values, and a missing-page query about a page of
        // the other site in a record of this one.
        const QByteArray log = runLog(" <R>\n  " + weight + visit
            + "\n  <K i=\"1001\" v=\"1\" p=\"2\"/>\n </R>\n"
              " <R>\n  <K i=\"1001\" v=\"2\" p=\"2\"/>\n"
              "  <V n=\"SYSBP\"><E w=\"fx\" n=\"pages\">"
              "<MQ fr=\"1\" pr=\"23\" u=\"1\" f=\"1\" st=\"0\" c=\"1\">"
              "<K i=\"2001\" v=\"1\" p=\"2\"><QR>Page of 2001 missing</QR><NT/></K></MQ>"
              "<MQ fr=\"1\" pr=\"23\" u=\"1\" f=\"1\" st=\"0\" c=\"1\">"
              "<K i=\"1001\" v=\"3\" p=\"2\"><QR>Week 3 missing</QR><NT/></K></MQ>"
              "</E></V>\n </R>\n");
        const QByteArray shown
            = shownLog(" <R>" + keys1001 + stored("WEIGHT", "<V n=\"WEIGHT\"/><O></O><N></N>") + visit
                + "</R>\n"
                  " <R><K i=\"1001\" v=\"2\" p=\"2\"/>"
                  "  <V n=\"SYSBP\"><E w=\"fx\" n=\"pages\">"
                  "<MQ fr=\"1\" pr=\"23\" u=\"1\" f=\"1\" st=\"0\" c=\"1\">"
                  "<K i=\"1001\" v=\"3\" p=\"2\"><QR>Week 3 missing</QR><NT/></K></MQ>"
                  "</E></V></R>\n");
        QVERIFY(put("late.log", log));
        auto site = batchReader(siteuser);
        QVERIFY(site);
        const VxReply reply = read(*site, "late.log");
        QCOMPARE(reply.status, 200);
        QCOMPARE(ost::runLogTree(reply.body), ost::runLogTree(shown));
        QCOMPARE(read(*mon, "late.log").body, log);
    }

    // A value stored to a field the record's plate does not place is the
    // field's wherever the setup defines it: the masked weight and the
    // hidden systolic pressure named on an enrolment page go blank to the
    // site user, and so does a name no plate defines; the initials stand.
    void aFieldThePlateLacksIsJudgedWhereDefined()
    {
        const auto values = [](const QByteArray &field, const QByteArray &oldValue, const QByteArray &newValue) {
            return stored(field, "<V n=\"" + field + "\"/><O>" + oldValue + "</O><N>" + newValue + "</N>");
        };
        const QByteArray keys = "<K i=\"1001\" v=\"0\" p=\"1\"/>";
        const QByteArray log
            = runLog(" <R>" + keys + values("WEIGHT", "70.2", "73.5") + values("SystolicBP", "126", "128")
                + values("NOSUCH", "12", "13") + values("Initials", "ABC", "ABD") + "</R>\n");
        const QByteArray shown = shownLog(" <R>" + keys + values("WEIGHT", "", "") + values("SystolicBP", "", "")
            + values("NOSUCH", "", "") + values("Initials", "ABC", "ABD") + "</R>\n");
        QVERIFY(put("enrolment.log", log));
        auto site = batchReader(siteuser);
        QVERIFY(site);
        const VxReply reply = read(*site, "enrolment.log");
        QCOMPARE(reply.status, 200);
        QCOMPARE(ost::runLogTree(reply.body), ost::runLogTree(shown));
        QCOMPARE(read(*mon, "enrolment.log").body, log);
    }

    // What the runner writes nowhere there is left out of the site user's
    // reply, a value holding elements goes blank, and a log the server
    // cannot place at all is 403 to it; the monitor reads each as stored.
    void whatTheReaderCannotPlaceIsLeftOut()
    {
        const QByteArray weight = "<V n=\"WEIGHT\"/><O>70.2</O><N>73.5</N>";
        const QByteArray emptyCheck = "<V n=\"WEIGHT\"><E w=\"fx\" n=\"fix\"/></V>";
        const struct
        {
            const char *name;
            QByteArray records;
            QByteArray shown; // empty: 403
        } cases[] = {
            { "a value before its record's keys, its D in the record",
                " <R><D>" + weight + "</D>" + keys1001 + "</R>\n", " <R>" + keys1001 + "</R>\n" },
            { "a D whose inner element names another field",
                " <R>" + keys1001 + stored("WEIGHT", "<V n=\"WEIGHT\"/><E><V n=\"VISDATE\"/></E><O>63.5</O><N>73.5</N>")
                    + "</R>\n",
                " <R>" + keys1001 + stored("WEIGHT", "<V n=\"WEIGHT\"/><O></O><N></N>") + "</R>\n" },
            { "a D of two fields",
                " <R>" + keys1001 + stored("VISDATE", "<V n=\"VISDATE\"/><O>05/11/2026</O><V n=\"WEIGHT\"/><N>73.5</N>")
                    + "</R>\n",
                " <R>" + keys1001 + "<V n=\"VISDATE\"><E w=\"fx\" n=\"fix\"/></V></R>\n" },
            { "a D naming no field", " <R>" + keys1001 + stored("WEIGHT", "<O>70.2</O><N>73.5</N>") + "</R>\n",
                " <R>" + keys1001 + emptyCheck + "</R>\n" },
            { "a record below the root's child",
                " <RUN><R><K i=\"2001\" v=\"1\" p=\"2\"/><Q><QR>Weight 73.5 at visit 1?</QR></Q></R></RUN>\n", " " },
            { "a record within a record's entry",
                " <R>" + keys1001
                    + "<V n=\"WEIGHT\"><E w=\"fx\" n=\"fix\"><R><K i=\"2001\" v=\"1\" p=\"2\"/>"
                      "<M t=\"m\">Weight 73.5</M></R></E></V></R>\n",
                " <R>" + keys1001 + emptyCheck + "</R>\n" },
            { "a record within a value",
                " <R>" + keys1001
                    + stored("VISDATE",
                        "<V n=\"VISDATE\"/><O><R><K i=\"2001\" v=\"1\" p=\"2\"/><M t=\"m\">Weight 73.5</M></R></O>")
                    + "</R>\n",
                " <R>" + keys1001 + stored("VISDATE", "<V n=\"VISDATE\"/><O></O>") + "</R>\n" },
            { "a value outside a record", " <D>" + weight + "</D>\n", " " },
            { "a record without keys", " <R><A s=\"2\" l=\"1\" im=\"\"/>" + stored("WEIGHT", weight) + "</R>\n", " " },
            { "an element the format does not name", " <R>" + keys1001 + "<X>Weight 73.5</X></R>\n",
                " <R>" + keys1001 + "</R>\n" },
            { "text between a record's elements", " <R>" + keys1001 + "Weight 73.5</R>\n",
                " <R>" + keys1001 + "</R>\n" },
            { "a record in a namespace",
                " <x:R xmlns:x=\"urn:x\"><K i=\"2001\" v=\"1\" p=\"2\"/><M t=\"m\">Weight 73.5</M></x:R>\n", " " },
            { "a comment and an instruction in a record",
                " <R>" + keys1001 + "<!--Weight 73.5--><?note Weight 73.5?></R>\n", " <R>" + keys1001 + "</R>\n" },
            { "an attribute the runner does not write",
                " <R>" + keys1001 + "<V n=\"WEIGHT\" note=\"73.5\"><E w=\"fx\" n=\"fix\"/></V></R>\n",
                " <R>" + keys1001 + emptyCheck + "</R>\n" },
            { "not well-formed", " <R>" + keys1001 + "<M t=\"m\">Weight 73.5</R>\n", "" },
        };
        auto site = batchReader(siteuser);
        QVERIFY(site);
        int n = 0;
        for (const auto &c : cases) {
            const QByteArray log = runLog(c.records);
            const QByteArray name = "odd" + QByteArray::number(++n) + ".log";
            QVERIFY2(put(name, log), c.name);
            const VxReply reply = read(*site, name);
            QVERIFY2(reply.status == (c.shown.isEmpty() ? 403 : 200),
                qPrintable(QStringLiteral("%1: %2 %3")
                               .arg(QLatin1String(c.name), QString::number(reply.status), QString(reply.body))));
            QVERIFY2(!reply.body.contains("73.5"), c.name);
            if (!c.shown.isEmpty())
                QVERIFY2(ost::runLogTree(reply.body) == ost::runLogTree(shownLog(c.shown)),
                    qPrintable(QLatin1String(c.name) + QLatin1Char('\n') + reply.body));
            QVERIFY2(read(*mon, name).body == log, c.name);
        }
        // Logs the server cannot place at all: entities that a text could
        // stand for, a root it does not know.
        const QByteArray refused[] = {
            "<?xml version=\"1.0\"?>\n<!DOCTYPE BATCHLOG [\n<!ENTITY w \"72.5\">\n]>\n"
            "<BATCHLOG><R><K i=\"1001\" v=\"1\" p=\"2\"/>"
            "<V n=\"VISDATE\"><E><D fr=\"1\" c=\"1\"><V n=\"VISDATE\"/><N>&w;</N></D></E></V></R></BATCHLOG>\n",
            "<?xml version=\"1.0\"?>\n<LOG><R><K i=\"1001\" v=\"1\" p=\"2\"/><M t=\"m\">72.5</M></R></LOG>\n",
            "<?xml version=\"1.0\"?>\n<BATCHLOG xmlns=\"urn:x\"><R><K i=\"1001\" v=\"1\" p=\"2\"/><M "
            "t=\"m\">72.5</M></R>"
            "</BATCHLOG>\n",
        };
        for (const QByteArray &log : refused) {
            QVERIFY(put("refused.log", log));
            const VxReply reply = read(*site, "refused.log");
            QCOMPARE(reply.status, 403);
            QVERIFY(!reply.body.contains("72.5"));
            QCOMPARE(read(*mon, "refused.log").body, log);
        }
    }

    // The runner's messages that quote a value go only with a field the
    // reader sees there, named where the runner names it (its place and its
    // setup name); a check's own text goes only where the plate hides no
    // field from the reader, the runner's messages that quote no value
    // always. The reply keeps the runner's head.
    void aMessageQuotesOnlyWhatTheReaderSees()
    {
        const QByteArray log = runLog(" <!--Begin record (1001,1,2) at 2:0:0.0-->\n <R>" + keys1001
            + "<A s=\"2\" l=\"1\" im=\"2645R0001002\"/>"
            + checked("WEIGHT",
                "<D fr=\"1\" c=\"2\"><V n=\"Weight\"/><O>72.0</O><N>72.6</N></D>"
                    + operation("Storing value '72.55' to field 9 WEIGHT has been altered to '72.6'")
                    + "<D fr=\"1\" c=\"0\"><V n=\"SystolicBP\"/><O>128</O><N>312</N></D>"
                    + operation("Ignoring attempt to store invalid value '312' to field 10 SYSBP")
                    + "<D fr=\"1\" c=\"0\"><V n=\"Smoker\"/><O>0</O><N>9</N></D>"
                    + operation("Ignoring attempt to store invalid value '9' to field 12 SMOKER")
                    + operation("Ignoring attempt to store invalid value '72.55' to field 12 WEIGHT")
                    + operation("Storing value '72.55' to field 12 SMOKER' to field 12 SMOKER has been altered to '1'")
                    + "<M fr=\"1\" t=\"w\">Weight 72.55 kg is high</M>")
            + "<M sv=\"e\" t=\"s\"><![CDATA[This record is locked by another user.]]></M></R>\n"
              " <R><K i=\"1001\" v=\"0\" p=\"1\"/><A s=\"1\" l=\"1\" im=\"2645R0001001\"/>"
            + checked("INITIALS", "<M fr=\"1\" t=\"w\">Initials ABC differ from the screening log</M>")
            + "</R>\n <M fr=\"1\" t=\"m\">Weight 72.55 kg at 1001</M>\n");
        const QByteArray shown = shownLog(" <!--Begin record (1001,1,2) at 2:0:0.0-->\n <R>" + keys1001
            + "<A s=\"2\" l=\"1\" im=\"2645R0001002\"/>"
            + checked("WEIGHT",
                "<D fr=\"1\" c=\"2\"><V n=\"Weight\"/><O></O><N></N></D>"
                "<D fr=\"1\" c=\"0\"><V n=\"SystolicBP\"/><O></O><N></N></D>"
                "<D fr=\"1\" c=\"0\"><V n=\"Smoker\"/><O>0</O><N>9</N></D>"
                    + operation("Ignoring attempt to store invalid value '9' to field 12 SMOKER"))
            + "<M sv=\"e\" t=\"s\"><![CDATA[This record is locked by another user.]]></M></R>\n"
              " <R><K i=\"1001\" v=\"0\" p=\"1\"/><A s=\"1\" l=\"1\" im=\"2645R0001001\"/>"
            + checked("INITIALS", "<M fr=\"1\" t=\"w\">Initials ABC differ from the screening log</M>") + "</R>\n");
        QVERIFY(put("messages.log", log));
        auto site = batchReader(siteuser);
        QVERIFY(site);
        const VxReply reply = read(*site, "messages.log");
        QCOMPARE(reply.status, 200);
        QVERIFY2(!reply.body.contains("72.55") && !reply.body.contains("312") && !reply.body.contains("72.6"),
            reply.body.constData());
        QCOMPARE(ost::runLogTree(reply.body), ost::runLogTree(shown));
        QVERIFY2(reply.body.startsWith(
                     QByteArray(logHead + "<BATCHLOG version=\"1.0\" n=\"vitals\">\n <USER>monitor</USER>\n")),
            reply.body.constData());
        QCOMPARE(read(*mon, "messages.log").body, log);
    }

    // A record of a page at a level the reader may not see (the stored
    // page's, or the level the log gives it) goes as its keys alone, as
    // getrecord gives such a page, and a missing-page query about such a
    // page not at all; a reader of that level reads the record whole.
    void aRecordAtALevelTheReaderMayNotSeeGoesAsItsKeys()
    {
        const QByteArray levelFour = "<K i=\"1002\" v=\"0\" p=\"1\"/>";
        const QByteArray log = runLog(" <R>" + levelFour + "<A s=\"1\" l=\"4\" im=\"2645R0001004\"/>"
            + checked("BIRTHDT",
                "<D fr=\"1\" c=\"1\"><V n=\"BirthDate\"/><O>01/01/1980</O><N>02/02/1982</N></D>"
                "<Q fr=\"1\" pr=\"5\" u=\"1\" f=\"1\" st=\"0\" c=\"1\"><V n=\"Initials\"/>"
                "<QR>Level four initials query</QR></Q>")
            + "</R>\n"
              // The log says level 1 of the page now at level 4, and level
              // 4 of a page now at level 1.
              " <R>"
            + levelFour + "<A s=\"1\" l=\"1\" im=\"2645R0001004\"/>"
            + checked("SEX", "<D fr=\"1\" c=\"1\"><V n=\"Sex\"/><O>1</O><N>2</N></D>")
            + "</R>\n"
              " <R><K i=\"1001\" v=\"0\" p=\"1\"/><A s=\"1\" l=\"4\" im=\"2645R0001001\"/>"
            + checked("CONSENT", "<M fr=\"1\" t=\"m\">Consent given at level four</M>")
            + "</R>\n"
              " <R><K i=\"1001\" v=\"0\" p=\"1\"/><A s=\"1\" l=\"1\" im=\"2645R0001001\"/>"
            + checked("INITIALS",
                "<D fr=\"1\" c=\"1\"><V n=\"Initials\"/><O>ABC</O><N>ABD</N></D>"
                "<MQ fr=\"1\" pr=\"23\" u=\"1\" f=\"1\" st=\"0\" c=\"1\"><K i=\"1002\" v=\"0\" p=\"1\">"
                "<QR>Enrolment of 1002 at level four missing</QR><NT/></K></MQ>")
            + "</R>\n");
        const QByteArray shown = shownLog(" <R>" + levelFour + "</R>\n <R>" + levelFour
            + "</R>\n <R><K i=\"1001\" v=\"0\" p=\"1\"/></R>\n"
              " <R><K i=\"1001\" v=\"0\" p=\"1\"/><A s=\"1\" l=\"1\" im=\"2645R0001001\"/>"
            + checked("INITIALS", "<D fr=\"1\" c=\"1\"><V n=\"Initials\"/><O>ABC</O><N>ABD</N></D>") + "</R>\n");
        QVERIFY(put("levels.log", log));
        auto site = batchReader(siteuser);
        QVERIFY(site);
        // getrecord gives the site user the page's keys alone.
        const VxReply page = site->get("/DEdid?cmd=getrecord&id=1002&visit=0&plate=1");
        QVERIFY2(page.status == 200 && page.body.startsWith("d|9|4|") && !page.body.contains("01/01/1980"),
            page.body.constData());
        const VxReply reply = read(*site, "levels.log");
        QCOMPARE(reply.status, 200);
        for (const char *hidden : { "01/01/1980", "02/02/1982", "Level four", "level four", "Sex" })
            QVERIFY2(!reply.body.contains(hidden), reply.body.constData());
        QCOMPARE(ost::runLogTree(reply.body), ost::runLogTree(shown));
        // The reviewer reads every level and site; plate 1 has no blinded
        // field and the log no internal query: the log as stored.
        auto rev = batchReader(reviewer);
        QVERIFY(rev);
        QCOMPARE(read(*rev, "levels.log").body, log);
        QCOMPARE(read(*mon, "levels.log").body, log);
    }

    // A record of a page not stored whose state gives no level is of no
    // level known, which no reader short of a right sees: with its keys
    // first, it goes as its keys alone, as one whose parts come first does.
    void aRecordOfNoLevelKnownGoesAsItsKeys()
    {
        const QByteArray keys = "<K i=\"1001\" v=\"7\" p=\"1\"/>";
        const QByteArray initials
            = checked("INITIALS", "<D fr=\"1\" c=\"1\"><V n=\"Initials\"/><O>ABC</O><N>ABD</N></D>");
        auto site = batchReader(siteuser);
        QVERIFY(site);
        // Read in one pass, and (its parts first) judged before it is written.
        const QByteArray state = "<A s=\"1\" im=\"\"/>";
        for (const QByteArray &record : QList<QByteArray> { keys + state + initials, initials + state + keys }) {
            QVERIFY(put("nolevel.log", runLog(" <R>" + record + "</R>\n")));
            const VxReply reply = read(*site, "nolevel.log");
            QCOMPARE(reply.status, 200);
            QVERIFY2(!reply.body.contains("ABD"), reply.body.constData());
            QCOMPARE(ost::runLogTree(reply.body), ost::runLogTree(shownLog(" <R>" + keys + "</R>\n")));
        }
    }

    // An internal query (usage 2) goes with its texts only to a reader whose
    // row shows it, as getrecord shows it: none to INTERNALQC 0, the pending
    // and resolved ones to INTERNALQC 1.
    void anInternalQueryGoesOnlyToWhoSeesIt()
    {
        const QByteArray keys = "<K i=\"1001\" v=\"0\" p=\"1\"/>";
        const QByteArray external = "<Q fr=\"1\" pr=\"5\" u=\"1\" f=\"1\" st=\"0\" c=\"1\"><V n=\"Initials\"/>"
                                    "<QR>Initials differ</QR></Q>";
        const QByteArray pending = "<Q fr=\"1\" pr=\"6\" u=\"2\" f=\"1\" st=\"0\" c=\"1\"><V n=\"Initials\"/>"
                                   "<QR>Internal: initials copied from the log</QR></Q>";
        const QByteArray open = "<EQ fr=\"1\" pr=\"7\" u=\"2\" f=\"1\" st=\"2\" c=\"1\"><V n=\"BirthDate\"/>"
                                "<QR>Internal: birth date</QR><QRPLY>Internal reply to the query</QRPLY></EQ>";
        const QByteArray page = "<MQ fr=\"1\" pr=\"23\" u=\"2\" f=\"1\" c=\"1\"><K i=\"1001\" v=\"5\" p=\"1\">"
                                "<QR>Internal: page missing</QR><NT/></K></MQ>";
        const QByteArray log = runLog(" <R>" + keys + "<A s=\"1\" l=\"1\" im=\"\"/>"
            + checked("INITIALS", external + pending + open + page) + "</R>\n");
        QVERIFY(put("internal.log", log));
        auto site = batchReader(siteuser);
        QVERIFY(site);
        VxReply reply = read(*site, "internal.log");
        QCOMPARE(reply.status, 200);
        QVERIFY2(!reply.body.contains("Internal"), reply.body.constData());
        QCOMPARE(ost::runLogTree(reply.body),
            ost::runLogTree(
                shownLog(" <R>" + keys + "<A s=\"1\" l=\"1\" im=\"\"/>" + checked("INITIALS", external) + "</R>\n")));
        // getrecord gives the site user no internal query of the page either.
        QVERIFY(!site->get("/DEdid?cmd=getrecord&id=1001&visit=0&plate=1").body.contains("|2|\n"));

        QVERIFY(setPerm(*server, "siteuser", "INTERNALQC", "1"));
        site = session(*server, siteuser);
        QVERIFY(site);
        reply = read(*site, "internal.log");
        QCOMPARE(reply.status, 200);
        QCOMPARE(ost::runLogTree(reply.body),
            ost::runLogTree(shownLog(
                " <R>" + keys + "<A s=\"1\" l=\"1\" im=\"\"/>" + checked("INITIALS", external + pending) + "</R>\n")));
        QCOMPARE(read(*mon, "internal.log").body, log);

        // A reader of every site, level and blinded value who does not see
        // internal queries does not read every output: the log is written
        // for it anew, without them.
        QVERIFY(setPerm(*server, "reviewer", "BLINDEDVAR", "1"));
        auto whole = batchReader(reviewer);
        QVERIFY(whole);
        reply = read(*whole, "internal.log");
        QCOMPARE(reply.status, 200);
        QVERIFY2(!reply.body.contains("Internal"), reply.body.constData());
        QCOMPARE(ost::runLogTree(reply.body),
            ost::runLogTree(
                runLog(" <R>" + keys + "<A s=\"1\" l=\"1\" im=\"\"/>" + checked("INITIALS", external) + "</R>\n")));
    }

    // A query the runner kept of no status (an earlier run's, which its
    // history writes without st) goes to the site user as written, and the
    // log stays its to write over; a query without its outcome (c) is none
    // the runner writes, and is left out.
    void aQueryOfNoStatusGoesAsWritten()
    {
        const QByteArray keys = "<K i=\"1001\" v=\"0\" p=\"1\"/><A s=\"1\" l=\"1\" im=\"\"/>";
        const QByteArray noStatus = "<Q fr=\"1\" pr=\"5\" u=\"1\" f=\"1\" c=\"1\"><V n=\"Initials\"/>"
                                    "<QR>Initials differ</QR></Q>"
                                    "<EQ fr=\"1\" pr=\"5\" u=\"1\" f=\"1\" c=\"0\"><V n=\"Initials\"/>"
                                    "<QR>Initials differ</QR></EQ>"
                                    "<MQ fr=\"1\" pr=\"23\" u=\"1\" f=\"1\" c=\"1\">"
                                    "<K i=\"1001\" v=\"3\" p=\"2\"><QR>Week 3 missing</QR><NT/></K></MQ>";
        const QByteArray noOutcome = "<Q fr=\"1\" pr=\"5\" u=\"1\" f=\"1\" st=\"0\"><V n=\"Initials\"/>"
                                     "<QR>Outcome unknown</QR></Q>";
        const QByteArray kept = " <R>" + keys + checked("INITIALS", noStatus) + "</R>\n";
        QVERIFY(put("nostatus.log", runLog(kept)));
        QVERIFY(put("nooutcome.log", runLog(" <R>" + keys + checked("INITIALS", noStatus + noOutcome) + "</R>\n")));
        auto site = batchReader(siteuser);
        QVERIFY(site);
        for (const char *name : { "nostatus.log", "nooutcome.log" }) {
            const VxReply reply = read(*site, name);
            QVERIFY2(reply.status == 200, name);
            QVERIFY2(!reply.body.contains("Outcome unknown"), reply.body.constData());
            QVERIFY2(ost::runLogTree(reply.body) == ost::runLogTree(shownLog(kept)),
                qPrintable(QLatin1String(name) + QLatin1Char('\n') + reply.body));
        }
        const QByteArray merged = runLog(kept + " <R>" + keys1001 + "</R>\n");
        const VxReply over = write(*site, "nostatus.log", merged);
        QVERIFY2(over.status == 200, over.reason.constData());
        QCOMPARE(storedLog("nostatus.log"), merged);
    }

    // A record is the reader's only by one K of numbers: one of two K, the
    // first or the last the reader's, or a K whose visit is no number, lets
    // none of it through, however the record is read.
    void aRecordOfTwoKeysOrAVisitNoNumberIsLeftOut()
    {
        const QByteArray values = stored("VISDATE", "<V n=\"VisitDate\"/><O>05/11/2026</O><N>06/11/2026</N>")
            + "<M fr=\"1\" sv=\"e\" t=\"s\"><![CDATA[This record is locked by another user.]]></M>";
        const QByteArray other = "<K i=\"2001\" v=\"1\" p=\"2\"/>";
        const QByteArray readable = " <R><K i=\"1001\" v=\"2\" p=\"2\"/></R>\n";
        const struct
        {
            const char *name;
            QByteArray record;
        } cases[] = {
            { "the reader's K first, another after", " <R>" + keys1001 + values + other + "</R>\n" },
            { "another K first, the reader's after", " <R>" + other + values + keys1001 + "</R>\n" },
            { "two K after the values, the reader's first", " <R>" + values + keys1001 + other + "</R>\n" },
            { "two K after the values, the reader's last", " <R>" + values + other + keys1001 + "</R>\n" },
            { "two K of the reader's page", " <R>" + keys1001 + keys1001 + values + "</R>\n" },
            { "a visit x", " <R><K i=\"1001\" v=\"x\" p=\"2\"/>" + values + "</R>\n" },
            { "a visit x after the values", " <R>" + values + "<K i=\"1001\" v=\"x\" p=\"2\"/></R>\n" },
        };
        auto site = batchReader(siteuser);
        QVERIFY(site);
        for (const auto &c : cases) {
            const QByteArray log = runLog(c.record + readable);
            QVERIFY2(put("keys.log", log), c.name);
            const VxReply reply = read(*site, "keys.log");
            QVERIFY2(reply.status == 200, c.name);
            QVERIFY2(ost::runLogTree(reply.body) == ost::runLogTree(shownLog(readable)),
                qPrintable(QLatin1String(c.name) + QLatin1Char('\n') + reply.body));
            QVERIFY2(read(*mon, "keys.log").body == log, c.name);
        }
    }

    // The runner names a stored value's field by its alias; an alias that
    // two fields of the plate share names neither, so a value under it is
    // one of a field the log does not name: blank to the site user on the
    // vital signs plate, whichever of the two is the masked or hidden one.
    void aValueUnderAnAliasTwoFieldsShareIsBlank()
    {
        // The visit date before the masked weight, the hidden pressure
        // before the pain score.
        const QHash<QString, QString> shared
            = { { "VISDATE", "Early" }, { "WEIGHT", "Early" }, { "SYSBP", "Late" }, { "PAIN", "Late" } };
        const QByteArray setup = setupWithPlates(*server, [&](QJsonObject &plate) {
            editPlacedFields(plate, 2, [&](QJsonObject &field) {
                const QString alias = shared.value(field.value(QStringLiteral("name")).toString());
                if (!alias.isEmpty())
                    field[QStringLiteral("alias")] = alias;
            });
        });
        QCOMPARE(mon->post("/DEdid?cmd=putstudyinfo&info=setup", setup).status, 200);

        const QByteArray log = runLog(" <R>" + keys1001
            + checked("WEIGHT",
                "<D fr=\"1\" c=\"1\"><V n=\"Early\"/><O>72.55</O><N>72.65</N></D>"
                "<D fr=\"1\" c=\"1\"><V n=\"Late\"/><O>312</O><N>313</N></D>"
                "<D fr=\"1\" c=\"1\"><V n=\"Smoker\"/><O>0</O><N>1</N></D>")
            + "</R>\n");
        QVERIFY(put("aliases.log", log));
        auto site = batchReader(siteuser);
        QVERIFY(site);
        const VxReply reply = read(*site, "aliases.log");
        QCOMPARE(reply.status, 200);
        QCOMPARE(ost::runLogTree(reply.body),
            ost::runLogTree(shownLog(" <R>" + keys1001
                + checked("WEIGHT",
                    "<D fr=\"1\" c=\"1\"><V n=\"Early\"/><O></O><N></N></D>"
                    "<D fr=\"1\" c=\"1\"><V n=\"Late\"/><O></O><N></N></D>"
                    "<D fr=\"1\" c=\"1\"><V n=\"Smoker\"/><O>0</O><N>1</N></D>")
                + "</R>\n")));
        QCOMPARE(read(*mon, "aliases.log").body, log);
    }

    // A stored log holding what the site user may not read (a record of
    // the other site, one at a level it may not see, a blinded value, an
    // internal query, a log the server cannot place) is neither written
    // over, by the log it read merged with a run of its own, nor renamed
    // nor deleted by it: 403 saying why, and the log stays byte for byte
    // as the monitor stored it. The monitor still writes over it.
    void aLogHoldingWhatTheWriterMayNotReadStaysAsStored()
    {
        const QByteArray mine = " <R><K i=\"1001\" v=\"0\" p=\"1\"/>"
            + checked("INITIALS", "<M fr=\"2\" t=\"w\">Initials checked again</M>") + "</R>\n";
        const struct
        {
            const char *name;
            QByteArray records;
        } cases[] = {
            { "another site",
                " <R><K i=\"2001\" v=\"1\" p=\"2\"/>"
                    + checked("SYSBP", "<M fr=\"1\" t=\"w\">Pressure of 2001 checked</M>") + "</R>\n" },
            { "a level it may not see",
                " <R><K i=\"1002\" v=\"0\" p=\"1\"/><A s=\"1\" l=\"4\" im=\"\"/>"
                    + checked("SEX", "<D fr=\"1\" c=\"1\"><V n=\"Sex\"/><O>1</O><N>2</N></D>") + "</R>\n" },
            { "a blinded value",
                " <R>" + keys1001 + stored("WEIGHT", "<V n=\"WEIGHT\"/><O>70.2</O><N>73.5</N>") + "</R>\n" },
            { "an internal query",
                " <R><K i=\"1001\" v=\"0\" p=\"1\"/>"
                    + checked("INITIALS",
                        "<Q fr=\"1\" pr=\"6\" u=\"2\" f=\"1\" st=\"0\" c=\"1\"><V n=\"Initials\"/>"
                        "<QR>Internal: initials copied</QR></Q>")
                    + "</R>\n" },
            { "not well-formed", " <R>" + keys1001 + "<M t=\"m\">Weight 73.5</R>\n" },
        };
        auto site = batchReader(siteuser);
        QVERIFY(site);
        QCOMPARE(write(*site, "own.log", runLog(mine)).status, 200);
        for (const auto &c : cases) {
            const QByteArray log = runLog(c.records);
            QVERIFY2(put("theirs.log", log), c.name);
            // What a history-keeping run of the site user would store: the
            // log as it read it, with its own run's record.
            const VxReply shown = read(*site, "theirs.log");
            const QByteArray merged = shown.status == 200
                ? QByteArray(shown.body).replace("</BATCHLOG>", QByteArray(mine + "</BATCHLOG>"))
                : runLog(mine);
            const VxReply over = write(*site, "theirs.log", merged);
            QVERIFY2(over.status == 403 && over.reason.contains("write the run to a log of its own"),
                qPrintable(
                    QStringLiteral("%1: %2 %3").arg(QLatin1String(c.name)).arg(over.status).arg(QString(over.reason))));
            const VxReply renamed = site->post("/DEdid?cmd=renamefile&type=batchlog", "theirs.log|mine.log\r\n");
            QVERIFY2(renamed.status == 403 && renamed.reason.contains("holds records you may not read"), c.name);
            QVERIFY2(!logExists("mine.log"), c.name);
            // Nothing of a list is deleted when one of its logs may not be.
            const VxReply deleted = site->post("/DEdid?cmd=deletefile&type=batchlog", "own.log\r\ntheirs.log\r\n");
            QVERIFY2(deleted.status == 403 && deleted.reason.contains("holds records you may not read"), c.name);
            QVERIFY2(storedLog("theirs.log") == log, c.name);
            QVERIFY2(storedLog("own.log") == runLog(mine), c.name);
        }
        QCOMPARE(write(*mon, "theirs.log", runLog(mine)).status, 200);
        QCOMPARE(storedLog("theirs.log"), runLog(mine));
        QCOMPARE(site->post("/DEdid?cmd=deletefile&type=batchlog", "own.log\r\n").status, 200);
        QVERIFY(!logExists("own.log"));
    }

    // Beside it the site user stores a log of a new name, and writes over,
    // renames and deletes a log whose every record it reads whole (the
    // demo's nightly log without its queries on blinded fields, of its own
    // site alone; its summary's counts of pages are the run's alone, and
    // every run writes its own): each as sent, and read back so but for
    // those counts.
    void aWriterWhoReadsTheLogWholeWritesItAsBefore()
    {
        auto site = batchReader(siteuser);
        QVERIFY(site);
        const QByteArray fresh = runLog(" <R>" + keys1001 + "</R>\n");
        QCOMPARE(write(*site, "fresh.log", fresh).status, 200);
        QCOMPARE(storedLog("fresh.log"), fresh);
        QCOMPARE(
            ost::runLogTree(read(*site, "fresh.log").body), ost::runLogTree(shownLog(" <R>" + keys1001 + "</R>\n")));

        QVERIFY(put("nightly.log", withoutBlindedQueries(storedLog("nightly.log"))));
        QByteArray nightly = storedLog("nightly.log");
        QVERIFY(!nightly.contains("<Q "));
        QVERIFY(nightly.contains("<HN fd=\"2\" cur=\"1\">"));
        nightly.replace("<DD>17</DD>", "<DD>18</DD>");
        const VxReply over = write(*site, "nightly.log", nightly);
        QVERIFY2(over.status == 200, over.reason.constData());
        QCOMPARE(storedLog("nightly.log"), nightly);
        QCOMPARE(read(*site, "nightly.log").body, withoutPageCounts(nightly));
        QCOMPARE(site->post("/DEdid?cmd=renamefile&type=batchlog", "nightly.log|nightly2.log\r\n").status, 200);
        QVERIFY(!logExists("nightly.log"));
        QCOMPARE(storedLog("nightly2.log"), nightly);
        QCOMPARE(site->post("/DEdid?cmd=renamefile&type=batchlog",
                         "nightly2.log|nightly3.log\r\nnightly3.log|nightly4.log\r\n")
                     .status,
            200);
        QVERIFY(!logExists("nightly2.log") && !logExists("nightly3.log"));
        QCOMPARE(storedLog("nightly4.log"), nightly);
        QCOMPARE(site->post("/DEdid?cmd=deletefile&type=batchlog", "nightly4.log\r\nfresh.log\r\n").status, 200);
        QVERIFY(!logExists("nightly4.log") && !logExists("fresh.log"));
    }

    // The summary a reader short of a right reads counts what the records
    // it reads show: no entry or message of the other site's record, of a
    // record at a level it may not see, no internal query, no query or
    // reason of a field whose value it may not read, no query about another
    // site's page, no check message it is not given; a value it may not see
    // counts as stored. The records the run selected and the keys it kept
    // go without their counts; the run's time and what the batch
    // applied go as read. The monitor reads the log as stored.
    void theSummaryCountsWhatTheReaderReads()
    {
        const QByteArray keys1001p1 = "<K i=\"1001\" v=\"0\" p=\"1\"/>";
        const QByteArray query = "<Q fr=\"1\" pr=\"5\" u=\"1\" f=\"1\" st=\"0\" c=\"1\"><V n=\"Initials\"/>"
                                 "<QR>Initials differ</QR></Q>";
        const QByteArray log = runLog(" <R>" + keys1001 + "<A s=\"2\" l=\"1\" im=\"\"/>"
                + checked("WEIGHT",
                    "<D fr=\"1\" c=\"1\"><V n=\"Weight\"/><O>72.0</O><N>73.5</N></D>"
                    "<D fr=\"1\" c=\"2\"><V n=\"VisitDate\"/><O>05/11/2026</O><N>06/11/2026</N></D>"
                    "<D fr=\"1\" c=\"0\"><V n=\"Smoker\"/><O>0</O><N>9</N></D>"
                        + operation("Ignoring attempt to store invalid value '9' to field 12 SMOKER")
                        + "<M fr=\"1\" t=\"w\">Weight 73.5 is high</M>"
                          "<S fr=\"1\" c=\"1\"><V n=\"Pain\"/><T>Pain scored again</T></S>"
                          "<S fr=\"1\" c=\"1\"><V n=\"Weight\"/><T>Scale recalibrated</T></S>"
                          "<Q fr=\"1\" pr=\"5\" u=\"1\" f=\"1\" st=\"0\" c=\"1\"><V n=\"Weight\"/><QR>Scale?</QR></Q>"
                          "<Q fr=\"1\" pr=\"6\" u=\"2\" f=\"1\" st=\"0\" c=\"1\"><V n=\"Weight\"/><QR>Internal</QR></Q>"
                          "<EQ fr=\"1\" pr=\"5\" u=\"1\" f=\"1\" st=\"1\" c=\"0\"><V n=\"Weight\"/><QR>Scale?</QR></EQ>"
                          "<MQ fr=\"1\" pr=\"23\" u=\"1\" f=\"1\" st=\"0\" c=\"1\">"
                          "<K i=\"1001\" v=\"3\" p=\"2\"><QR>Week 3 missing</QR><NT/></K></MQ>"
                          "<MQ fr=\"1\" pr=\"23\" u=\"1\" f=\"1\" st=\"0\" c=\"1\">"
                          "<K i=\"2001\" v=\"4\" p=\"2\"><QR>Visit 4 of 2001 missing</QR><NT/></K></MQ>"
                          "<MX fr=\"1\" c=\"1\"><K i=\"1001\" v=\"3\" p=\"2\"/></MX>"
                          "<MX fr=\"1\" c=\"0\"><K i=\"2001\" v=\"4\" p=\"2\"/></MX>")
                + "</R>\n"
                  " <R>"
                + keys1001p1
                + checked("INITIALS",
                    "<M fr=\"1\" t=\"w\">Initials differ from the screening log</M><M fr=\"1\" t=\"m\">Checked</M>"
                    "<Q fr=\"1\" pr=\"5\" u=\"1\" f=\"1\" st=\"0\" c=\"0\"><V n=\"Initials\"/><QR>Initials?</QR></Q>")
                + "</R>\n"
                  " <R><K i=\"2001\" v=\"1\" p=\"2\"/>"
                + checked("WEIGHT",
                    "<D fr=\"1\" c=\"1\"><V n=\"VisitDate\"/><O>05/11/2026</O><N>06/11/2026</N></D>" + query
                        + operation("Ignoring attempt to store invalid value '9' to field 12 SMOKER")
                        + "<M fr=\"1\" t=\"w\">2001 checked</M>")
                + "</R>\n"
                  " <R><K i=\"1002\" v=\"0\" p=\"1\"/><A s=\"1\" l=\"4\" im=\"\"/>"
                + checked("INITIALS",
                    "<D fr=\"1\" c=\"1\"><V n=\"Initials\"/><O>AB</O><N>ABC</N></D>" + query
                        + "<M fr=\"1\" t=\"w\">Level four checked</M>")
                + "</R>\n"
                  " <R><K i=\"1001\" v=\"2\" p=\"2\"/>"
                + operation("This record is locked by another user.") + "</R>\n",
            "<NSEC>7</NSEC><NSM ok=\"2\"/><NR ok=\"6\"/><ND apply=\"1\" ok=\"3\" notok=\"1\" trunc=\"1\"/>"
            "<NQ apply=\"1\" ok=\"4\" notok=\"1\"/><NEQ apply=\"1\" ok=\"0\" notok=\"1\"/>"
            "<NMQ apply=\"1\" ok=\"2\" notok=\"0\"/><NMX apply=\"1\" ok=\"1\" notok=\"1\"/>"
            "<NM apply=\"1\" ok=\"5\"/><NODRF ok=\"6\"/>");
        QVERIFY(put("counted.log", log));
        auto site = batchReader(siteuser);
        QVERIFY(site);
        const VxReply reply = read(*site, "counted.log");
        QCOMPARE(reply.status, 200);
        QVERIFY2(!reply.body.contains("2001") && !reply.body.contains("Internal") && !reply.body.contains("Scale")
                && reply.body.contains("Pain scored again"),
            reply.body.constData());
        const qsizetype from = reply.body.indexOf("<SUMMARY>");
        const qsizetype to = reply.body.indexOf("</SUMMARY>");
        QVERIFY2(from > 0 && to > from, reply.body.constData());
        QCOMPARE(ost::runLogTree(reply.body.mid(from, to + 10 - from)),
            ost::runLogTree("<SUMMARY><NSEC>7</NSEC><NSM ok=\"1\"/><NR/>"
                            "<ND apply=\"1\" ok=\"1\" notok=\"1\" trunc=\"1\"/>"
                            "<NQ apply=\"1\" ok=\"0\" notok=\"1\"/><NEQ apply=\"1\" ok=\"0\" notok=\"0\"/>"
                            "<NMQ apply=\"1\" ok=\"1\" notok=\"0\"/><NMX apply=\"1\" ok=\"1\" notok=\"0\"/>"
                            "<NM apply=\"1\" ok=\"2\"/><NODRF/></SUMMARY>"));
        QCOMPARE(read(*mon, "counted.log").body, log);
    }

    // The demo's nightly log, as the batch runner writes it with its
    // history (stylesheet, DTD, comments, header, queries), of site 1 only:
    // the site user reads its records as the runner wrote them but for the
    // edit checks' queries on the masked weight ("A weight above 250 kg:
    // was it entered in pounds?") and the hidden pressure, which tell of
    // the values and are none of its lists, and its counts of entries those
    // its records show, without the counts of the records the run selected
    // and the keys it kept, which may count pages of the other site no
    // record shows. Such a log is not the site user's to write back: the
    // writes of a log it does not read as stored are refused. The reviewer
    // reads every page but no blinded value: it reads the counts too, and
    // not the queries; the monitor reads the log as stored.
    void theRunnersLogOfTheReadersSiteGoesWithoutItsBlindedFieldsQueries()
    {
        const QByteArray log = storedLog("nightly.log");
        QVERIFY(log.contains("<!--DEdavor_Log_History_Start-->") && log.contains("<Q "));
        QVERIFY(log.contains("<NQ apply=\"0\" ok=\"0\" notok=\"2\"/>"));
        auto site = batchReader(siteuser);
        QVERIFY(site);
        const VxReply reply = read(*site, "nightly.log");
        QCOMPARE(reply.status, 200);
        QVERIFY2(!reply.body.contains("250 kg") && !reply.body.contains("systolic"), reply.body.constData());
        QCOMPARE(ost::runLogTree(reply.body), ost::runLogTree(withoutPageCounts(withoutBlindedQueries(log))));

        const VxReply over = write(*site, "nightly.log", reply.body);
        QVERIFY2(
            over.status == 403 && over.reason.contains("write the run to a log of its own"), over.reason.constData());
        const VxReply renamed = site->post("/DEdid?cmd=renamefile&type=batchlog", "nightly.log|mine.log\r\n");
        QVERIFY2(renamed.status == 403 && renamed.reason.contains("holds records you may not read"),
            renamed.reason.constData());
        // Renamed on through a name the list gives, it is the same log.
        const VxReply renamedOn
            = site->post("/DEdid?cmd=renamefile&type=batchlog", "nightly.log|mine.log\r\nmine.log|other.log\r\n");
        QVERIFY2(renamedOn.status == 403 && renamedOn.reason.contains("nightly.log holds records you may not read"),
            qPrintable(QStringLiteral("%1 %2").arg(renamedOn.status).arg(QString(renamedOn.reason))));
        QVERIFY(!logExists("other.log"));
        const VxReply deleted = site->post("/DEdid?cmd=deletefile&type=batchlog", "nightly.log\r\n");
        QVERIFY2(deleted.status == 403 && deleted.reason.contains("holds records you may not read"),
            deleted.reason.constData());
        QCOMPARE(storedLog("nightly.log"), log);
        QVERIFY(!logExists("mine.log"));

        auto rev = batchReader(reviewer);
        QVERIFY(rev);
        QCOMPARE(ost::runLogTree(read(*rev, "nightly.log").body), ost::runLogTree(withoutBlindedQueries(log)));
        QCOMPARE(read(*mon, "nightly.log").body, log);
    }
};

OST_TEST(VxServerRunLogTree)
#include "tst_runlogtree.moc"
