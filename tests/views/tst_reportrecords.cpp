/*
 * Checks the text formats behind reports and views by parsing a line or block, reading the result
 * through the accessors and, for records, writing it out again. Catalogue text goes through
 * ReportInfoList::load(), which asks an EdcUserPerm what the user may run. ReportData and ViewData
 * hold their record as numbered fields, so many expectations depend on exact positions between the
 * bars. In a report record, fields 2 to 5 decide who may use or own the list, and the reports
 * start at field 8.
 */
#include "OstTest.h"
#include "PermFixture.h"

#include "login/EdcUserPerm.h"
#include "model/Study.h"
#include "views/core/ReportData.h"
#include "views/core/ReportInfo.h"
#include "views/core/ViewDataList.h"

#include <QTest>
#include <QTextStream>

// The report catalogue, the report list record and the query and reason
// codes of a saved view.
class ReportRecordsTest : public QObject
{
    Q_OBJECT

    // Roles: "Monitor" runs the study reports "*" and the Vessaro reports a
    // and b only.
    static QByteArray permXml()
    {
        // The record is for the login "jo", which is also the login given to EdcUserPerm in the
        // tests that load it.
        return "<VESSARO><SUCCESS>yes</SUCCESS><STUDYMODE>RW</STUDYMODE><PERMREC><USER>jo</USER>"
               "<STUDYID>254</STUDYID><NAME>Monitor</NAME><SITES>*</SITES><PATIENTS>*</PATIENTS>"
               "<VISITS>*</VISITS><PLATES>*</PLATES><DATA>1</DATA><QC>1</QC><REASON>1</REASON>"
               "<GETLEVELS>0-7</GETLEVELS><MODIFYLEVELS>0-7</MODIFYLEVELS><WRITELEVELS>1-7</WRITELEVELS>"
               "<BLINDEDVAR>1</BLINDEDVAR><INTERNALQC>2</INTERNALQC><OSTTABS>9</OSTTABS>"
               "<REPORTS>a,b</REPORTS><STUDYREPORTS>*</STUDYREPORTS>"
               "<AUTOLOGOUTDEF>15</AUTOLOGOUTDEF><AUTOLOGOUTMAX>60</AUTOLOGOUTMAX></PERMREC></VESSARO>";
    }

private slots:
    // Each row feeds one run of catalogue(). The flag tells load() whether the text describes
    // study reports, and so which of the two report permissions applies.
    void catalogue_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("studyReports");
        // Each expected entry: name, title, options joined by ";", explanation.
        QTest::addColumn<QStringList>("entries");
        QTest::addColumn<QStringList>("names");

        QTest::newRow("full block") << ".BEGIN a\n.TITLE The A\n.OPTION -x <n>...what\nline one\nline two\n.END\n"
                                    << false << QStringList { "a|The A|-x <n>...what|line one\nline two" }
                                    << QStringList();
        // In names, titles and options a run of blanks or tabs becomes one blank and the ends are
        // trimmed. Explanation lines keep their white space untouched.
        QTest::newRow("white space") << ".BEGIN \t a \n.TITLE   Many \t blanks  \n.OPTION  -p\t\t<id>  \n"
                                        "  kept \t as is\n.END\n"
                                     << false << QStringList { "a|Many blanks|-p <id>|  kept \t as is" }
                                     << QStringList();
        // Lines before the first block and between blocks are dropped. A .BEGIN inside an open
        // block closes it, so b stays empty and "third" goes to x, which is kept although no .END
        // follows.
        QTest::newRow("outside blocks") << "before\n.BEGIN a\ninside\n.END\nbetween\n.BEGIN b\n.BEGIN x\nthird\n"
                                        << true << QStringList { "a|||inside", "b|||", "x|||third" }
                                        << QStringList { "a", "b", "x" };
        // For a name met twice the later title wins, the options are appended and the explanations
        // are joined with a line break. The name is listed once.
        QTest::newRow("merged blocks") << ".BEGIN s\n.TITLE one\n.OPTION o1\nfirst\n.END\n.BEGIN s\n.TITLE two\n"
                                          ".OPTION o2\nsecond\n.END\n"
                                       << true << QStringList { "s|two|o1;o2|first\nsecond" } << QStringList { "s" };
        // Report c is not among the permitted a and b, so its title, option and text vanish with
        // it. The block after it must still load.
        QTest::newRow("refused block")
            << ".BEGIN c\n.TITLE not yours\n.OPTION -z\nhidden\n.END\n.BEGIN b\n.TITLE B\n.END\n"
            << false << QStringList { "b|B||" } << QStringList();
        // Keywords are recognised by their first letters only. ".BEGINxx a" opens block a, while
        // ".TITLEab rest" keeps what follows the keyword and gives the title "ab rest".
        QTest::newRow("keyword prefixes") << ".BEGINxx a\n.TITLEab rest\n.END\n"
                                          << false << QStringList { "a|ab rest||" } << QStringList();
        // Both empty options are kept: two empty strings joined by ";" give the single ";"
        // expected here.
        QTest::newRow("empty option") << ".BEGIN a\n.OPTION\n.OPTION   \n.END\n"
                                      << false << QStringList { "a||;|" } << QStringList();
        // Empty lines ahead of the first text are dropped, but the one between "text" and "more"
        // stays.
        QTest::newRow("leading blank explanation") << ".BEGIN a\n\n\ntext\n\nmore\n.END\n"
                                                   << false << QStringList { "a|||text\n\nmore" } << QStringList();
        // The same kind of text fills the catalogue without adding to the list of names when the
        // flag is false.
        QTest::newRow("names only for study reports") << ".BEGIN a\n.END\n.BEGIN b\n.END\n"
                                                      << false << QStringList { "a|||", "b|||" } << QStringList();
    }
    void catalogue()
    {
        QFETCH(QString, text);
        QFETCH(bool, studyReports);
        QFETCH(QStringList, entries);
        QFETCH(QStringList, names);
        Study study;
        permfixture::addSites(study);
        EdcUserPerm perm(&study, QStringLiteral("jo"));
        QString error;
        int code = 200;
        // The permissions must be loaded before the catalogue, because load() filters the blocks
        // by them.
        QVERIFY(perm.loadXml(permXml(), false, error, &code));
        ReportInfoList list;
        list.setUserPerm(&perm);
        QStringList got;
        QTextStream in(&text);
        list.load(in, studyReports, got);
        QCOMPARE(got, names);
        QCOMPARE(int(list.reports.size()), int(entries.size()));
        // An expected entry needs exactly three bars: with fewer, f.at(3) is out of range, and a
        // bar inside a text would shift the parts.
        for (const QString &e : entries) {
            const QStringList f = e.split(QLatin1Char('|'));
            const ReportInfo *r = list.getReportInfo(f.at(0));
            QVERIFY2(r, qPrintable(f.at(0)));
            QCOMPARE(r->name, f.at(0));
            QCOMPARE(r->title, f.at(1));
            QCOMPARE(r->options.join(QLatin1Char(';')), f.at(2));
            QCOMPARE(r->explanation, f.at(3));
        }
    }

    // A second load adds to the catalogue and lists only the new names.
    void loadsAccumulate()
    {
        Study study;
        permfixture::addSites(study);
        EdcUserPerm perm(&study, QStringLiteral("jo"));
        QString error;
        int code = 200;
        QVERIFY(perm.loadXml(permXml(), false, error, &code));
        ReportInfoList list;
        list.setUserPerm(&perm);
        QString first = QStringLiteral(".BEGIN a\n.END\n");
        QString second = QStringLiteral(".BEGIN a\n.END\n.BEGIN n\n.END\n");
        QStringList names;
        QTextStream s1(&first);
        list.load(s1, false, names);
        // The first load is not for study reports, so names is still empty when it is passed on.
        // The second load finds a already known and adds only n.
        QTextStream s2(&second);
        list.load(s2, true, names);
        QCOMPARE(names, QStringList { "n" });
        QCOMPARE(int(list.reports.size()), 2);
        list.clear();
        // After clear() a lookup by name gives a null pointer.
        QVERIFY(!list.getReportInfo(QStringLiteral("a")));
    }

    // The columns are the line to parse, the number of reports it holds and the line written back.
    // Eight fields come before the first report, and a record has at least one report entry, even
    // if empty.
    void recordLines_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<int>("reports");
        QTest::addColumn<QString>("written");
        // The line stops before the first report, so writing it adds a closing bar for the empty
        // entry.
        QTest::newRow("8 fields") << "L|d|r|l|or|ol|c|m" << 1 << "L|d|r|l|or|ol|c|m|";
        QTest::newRow("9 fields") << "L|d|||||||vessaro VX_a" << 1 << "L|d|||||||vessaro VX_a";
        // The bar at the end opens a fourth, empty report: twelve fields less the eight leading
        // ones.
        QTest::newRow("12 fields") << "L||||||||a x|b y p|c z|" << 4 << "L||||||||a x|b y p|c z|";
        // A null string makes recordLines() use the default constructor; the fresh record is nine
        // empty fields, hence eight bars.
        QTest::newRow("fresh") << QString() << 1 << "||||||||";
    }
    void recordLines()
    {
        QFETCH(QString, line);
        QFETCH(int, reports);
        QFETCH(QString, written);
        const ReportData r = line.isNull() ? ReportData() : ReportData(line);
        QCOMPARE(r.getNumOfReports(), reports);
        QCOMPARE(r.getRecordString(), written);
        // Filled beforehand, so that the check below proves getReport() empties its outputs
        // instead of leaving them alone.
        QString t = "x", n = "x", p = "x";
        r.getReport(reports - 1, t, n, p);
        if (line.startsWith(QLatin1String("L|d|r")))
            QVERIFY(t.isEmpty() && n.isEmpty() && p.isEmpty());
    }

    void reportFields()
    {
        ReportData r;
        r.setNumOfReports(3);
        QCOMPARE(r.getNumOfReports(), 3);
        r.setReport(0, QStringLiteral("vessaro"), QStringLiteral("VX_a"), QString());
        // Type and name end at the first and second blank. Everything after that is parameters,
        // and the double blank inside must survive the round trip.
        r.setReport(1, QStringLiteral("study"), QStringLiteral("S"), QStringLiteral("-p  1 ~v 2"));
        // An entry without a type is stored empty, which gives the bar at the end of the expected
        // record.
        r.setReport(2, QString(), QStringLiteral("S"), QStringLiteral("x"));
        // Index 3 is past the three entries. The call is ignored and does not make the record
        // longer.
        r.setReport(3, QStringLiteral("study"), QStringLiteral("T"), QString());
        QCOMPARE(r.getRecordString(), QStringLiteral("||||||||vessaro VX_a|study S -p  1 ~v 2|"));
        QString t, n, p;
        r.getReport(0, t, n, p);
        QCOMPARE(QStringList({ t, n, p }), QStringList({ "vessaro", "VX_a", "" }));
        r.getReport(1, t, n, p);
        QCOMPARE(QStringList({ t, n, p }), QStringList({ "study", "S", "-p  1 ~v 2" }));
        // Reading past the end empties all three outputs, so values from the previous call cannot
        // linger.
        r.getReport(7, t, n, p);
        QVERIFY(t.isEmpty() && n.isEmpty() && p.isEmpty());
        // A smaller count cuts entries off the end; zero is raised to one.
        r.setNumOfReports(1);
        QCOMPARE(r.getRecordString(), QStringLiteral("||||||||vessaro VX_a"));
        r.setNumOfReports(0);
        QCOMPARE(r.getNumOfReports(), 1);
    }

    // Field 2 holds the roles and field 3 the logins that may use the list; fields 4 and 5 do the
    // same for owning it. The rows show that using and owning are judged separately.
    void useAndOwn_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<bool>("use");
        QTest::addColumn<bool>("own");
        // The word "all" in a role field matches whatever roles the user has.
        QTest::newRow("all lower case") << "L||||all|||" << false << true;
        // Names are separated by commas and trimmed, so " jo " matches the login jo.
        QTest::newRow("login with blanks") << "L||| jo ,x||||" << true << false;
        // Roles are compared with their case: "monitor" does not let the role Monitor use the
        // list, but "Monitor" lets it own the list.
        QTest::newRow("role exact case") << "L|| monitor ||Monitor|||" << false << true;
        QTest::newRow("star login") << "L|||*||*||" << true << true;
        QTest::newRow("nobody") << "L||Lab|ann||bob||" << false << false;
    }
    void useAndOwn()
    {
        QFETCH(QString, line);
        QFETCH(bool, use);
        QFETCH(bool, own);
        const ReportData r(line);
        const QStringList roles { "Monitor", "Site entry" };
        QCOMPARE(r.useReport(QStringLiteral("jo"), roles), use);
        QCOMPARE(r.ownReport(QStringLiteral("jo"), roles), own);
    }

    void listLoad()
    {
        // Comment lines, empty lines and records without a name are skipped, blanks around a line
        // are trimmed, and the first of two records with the same name is kept. That leaves A and
        // B.
        QString text = QStringLiteral("# last modified by jo 26/11/02 10:00:00 (3 report lists)\n\n"
                                      "  A|first||||||| \n|nameless\nB|b\nA|second\n");
        QTextStream in(&text);
        ReportDataList lists;
        QVERIFY(lists.load(in));
        QCOMPARE(lists.count(), 2);
        QCOMPARE(lists.getReportData(QStringLiteral("A"))->fields.value(1), QStringLiteral("first"));
        QCOMPARE(lists.getReportData(QStringLiteral("A"))->getRecordString(), QStringLiteral("A|first|||||||"));
        QVERIFY(!lists.getReportData(QStringLiteral("C")));
        QCOMPARE(lists.names(), (QStringList { "A", "B" }));

        // A refused record still belongs to the caller, who has to delete it. An accepted one is
        // left to the list.
        auto *copy = new ReportData(QStringLiteral("B|copy"));
        QVERIFY(!lists.addReportData(copy));
        delete copy;
        QVERIFY(!lists.addReportData(nullptr));
        // New records are sorted in by name, so "0" comes before "A" and becomes the first record.
        QVERIFY(lists.addReportData(new ReportData(QStringLiteral("0|zero"))));
        QCOMPARE(lists.names(), (QStringList { "0", "A", "B" }));
        QCOMPARE(lists.getRecords().first()->fields.value(1), QStringLiteral("zero"));
        QVERIFY(lists.deleteReportData(QStringLiteral("A")));
        QVERIFY(!lists.deleteReportData(QStringLiteral("A")));
        QCOMPARE(lists.count(), 2);
        // The stream is already at its end. Loading succeeds and leaves an empty list, so load()
        // replaces the old records, unlike the catalogue, which adds to them.
        QVERIFY(lists.load(in));
        QCOMPARE(lists.count(), 0);
    }

    // A "|" that reaches a field never shifts the reports after it; a line
    // break travels as "\n" and comes back; two blanks leave the report name
    // empty.
    void strayTextAndEntries()
    {
        ReportData r(QStringLiteral("L|d"));
        QCOMPARE(r.fields.value(0), QStringLiteral("L"));
        QCOMPARE(r.fields.value(1), QStringLiteral("d"));
        QCOMPARE(r.getNumOfReports(), 1);
        // On writing, the bar is replaced by "?", so the field still counts as one and the report
        // stays in field 8.
        r.fields[1] = QStringLiteral("a|b\nc");
        r.setReport(0, QStringLiteral("study"), QStringLiteral("r1"), QStringLiteral("-a 1 -b"));
        const ReportData back(r.getRecordString());
        QCOMPARE(back.getNumOfReports(), 1);
        QCOMPARE(back.fields.value(1), QStringLiteral("a?b\nc"));
        QString t, n, p;
        back.getReport(0, t, n, p);
        QCOMPARE(QStringList({ t, n, p }), QStringList({ "study", "r1", "-a 1 -b" }));
        // The second blank ends an empty name, so "r1" lands in the parameters and is not taken
        // for the report.
        ReportData twoBlanks(QStringLiteral("L||||||||study  r1"));
        twoBlanks.getReport(0, t, n, p);
        QCOMPARE(QStringList({ t, n, p }), QStringList({ "study", "", "r1" }));
        r.setReport(5, QStringLiteral("study"), QStringLiteral("x"), QString());
        QCOMPARE(r.getNumOfReports(), 1);
        // Without a report name the entire entry is emptied, parameters included.
        r.setReport(0, QStringLiteral("study"), QString(), QStringLiteral("-a"));
        QVERIFY(r.fields.value(8).isEmpty());
        // Roles are matched as written: "DM, CRA" lets CRA in, "cra" does not.
        ReportData roles(QStringLiteral("L||DM, CRA"));
        QVERIFY(roles.useReport(QStringLiteral("x"), { "CRA" }));
        roles.fields[2] = QStringLiteral("cra");
        QVERIFY(!roles.useReport(QStringLiteral("x"), { "CRA" }));
    }

    // The query and reason codes go into fields 24 and 26 and after the "M"
    // of field 22; reading them back takes each group from its own field.
    void viewCodes()
    {
        ViewData v;
        // The digits after "M" are replaced and the part before it is kept: with 8256 the field
        // becomes "1-3M8256".
        v.fields[22] = QStringLiteral("1-3M5");
        // Zero comes second to show that it overwrites the earlier code and is written as "0", not
        // left out.
        for (int code : { 8256, 0 }) {
            v.set_DV_spec(code);
            v.set_QV_spec(code);
            v.set_RV_spec(code);
            QCOMPARE(v.fields.at(24), QString::number(code));
            QCOMPARE(v.fields.at(26), QString::number(code));
            QCOMPARE(v.fields.at(22), QStringLiteral("1-3M%1").arg(code));
            QCOMPARE(v.get_DV_spec(), code);
        }
        // The loop ended with zero in each field, so only the query code is set now. 8256 is 8192
        // + 64: the query bits of field 24 give 64, while field 26 keeps its zero.
        v.set_QV_spec(8256);
        const ViewData copy(v.getRecordString());
        QCOMPARE(copy.fields.at(24).toInt() & (32 | 64 | 128 | 256 | 512), 64);
        QCOMPARE(copy.fields.at(26).toInt() & (2048 | 4096 | 8192), 0);
        ViewData empty;
        QCOMPARE(empty.fields.at(24).toInt(), 0);
        // A negative code is stored as it is, with its sign.
        empty.set_RV_spec(-3);
        QCOMPARE(empty.fields.at(26), QStringLiteral("-3"));
    }
};

OST_TEST(ReportRecordsTest)
#include "tst_reportrecords.moc"
