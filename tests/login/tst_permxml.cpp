/*
 * Feeds select-study replies to EdcUserPerm and checks what comes back: the answer, the error text
 * and code, the read-only state, the number of role assignments kept and the permission flags set.
 * The replies come from fixture files, from the demo server's own files, or from short bodies
 * built with reply() and record(). A Study gets its sites first, then an EdcUserPerm is built on
 * it for one user name, and loadXml reads the reply into it. The answer and the error text are
 * separate results, so a reply refused with an error text can still answer true.
 */
#include "OstTest.h"
#include "PermFixture.h"
#include "TestSupport.h"

#include "login/EdcUserPerm.h"
#include "login/VXrole.h"
#include "login/VXrolePerm.h"
#include "login/VXuserRole.h"
#include "model/Study.h"

#include <QDir>
#include <QFile>
#include <QXmlStreamReader>

using namespace permfixture;

namespace {

// The flags expected for a tab list of "*". The tests compare whole lists, so the order of the
// names counts as much as the names do: a flag moved here fails the rows that use the list.
const QStringList starFlags = { "dashboard_tab", "fax_tab", "fax_retrieve", "fax_option", "fax_raw_entry",
    "fax_task_define", "data_tab", "data_select", "query_tab", "reason_tab", "report_tab", "report_define",
    "status_tab", "list_tab", "view_define", "batch_tab", "print_data", "bookmark_pdf", "print_list", "print_image",
    "report_save", "sas_jobs", "import_data", "import_crf", "data_option", "submit_pdf", "reload_study", "disable_ec",
    "qc_detail" };

} // namespace

// The select-study reply decides whether the study opens, whether it is
// read-only and which roles the user holds.
class PermXmlTest : public QObject
{
    Q_OBJECT
private slots:
    // The "answer" column is the return value of loadXml, "records" the number of assignments
    // kept. Neither follows from the other: a row can keep a record and answer false, or keep none
    // and answer true.
    void replies_data()
    {
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<QString>("user");
        QTest::addColumn<bool>("setupOnly");
        QTest::addColumn<bool>("answer");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("error");
        QTest::addColumn<bool>("readOnly");
        QTest::addColumn<int>("records");
        QTest::addColumn<QStringList>("flags");

        QTest::newRow("granting") << "grant.xml"
                                  << "jo" << false << true << 200 << "" << false << 1 << QStringList { "info_tab" };
        // The same file as the row above, read for another user: records that name someone else
        // are dropped, so no assignment and no flag is left.
        QTest::newRow("granting another user") << "grant.xml"
                                               << "kim" << false << false << 200 << "" << false << 0 << QStringList {};
        // The flags are those granted by the record; the read-only mode does not take batch_tab
        // out of them.
        QTest::newRow("read-only") << "readonly.xml"
                                   << "jo" << false << true << 200 << "" << true << 1
                                   << QStringList { "info_tab", "data_tab", "batch_tab" };
        QTest::newRow("every record refused") << "refuse.xml"
                                              << "jo" << false << false << 200 << "" << false << 0 << QStringList {};
        QTest::newRow("several records") << "several.xml"
                                         << "jo" << false << true << 200 << "" << false << 3
                                         << QStringList { "info_tab", "patient_tab", "fax_tab", "fax_retrieve",
                                                "fax_option", "data_tab", "query_tab", "reason_tab", "status_tab" };
        // The setup-only switch affects the answer, not what is read: records and flags are the
        // same as in the row before.
        QTest::newRow("several, setup only") << "several.xml"
                                             << "jo" << true << true << 200 << "" << false << 3
                                             << QStringList { "info_tab", "patient_tab", "fax_tab", "fax_retrieve",
                                                    "fax_option", "data_tab", "query_tab", "reason_tab", "status_tab" };
        // An error with a text, met before the success element, ends the reading: no record is
        // kept. The answer is still true, so a caller must look at the error text before it treats
        // the study as open.
        QTest::newRow("error before success")
            << "error.xml"
            << "jo" << false << true << 403 << "Study 254 is locked by the administrator." << false << 0
            << QStringList {};
        // A monitor reply of "*": it opens every tab but Info, Patients and
        // History.
        QTest::newRow("demo monitor, setup only") << "demo_monitor.xml"
                                                  << "monitor" << true << true << 200 << "" << false << 1 << starFlags;
        QTest::newRow("demo monitor") << "demo_monitor.xml"
                                      << "monitor" << false << true << 200 << "" << false << 1 << starFlags;
        QTest::newRow("demo site user") << "demo_siteuser.xml"
                                        << "siteuser" << false << true << 200 << "" << false << 1
                                        << QStringList { "info_tab", "patient_tab", "data_tab", "data_select",
                                               "query_tab", "reason_tab", "status_tab" };
        // The site user holds no tools, so not the setup tool either.
        QTest::newRow("demo site user, setup only") << "demo_siteuser.xml"
                                                    << "siteuser" << true << false << 200 << "" << false << 1
                                                    << QStringList { "info_tab", "patient_tab", "data_tab",
                                                           "data_select", "query_tab", "reason_tab", "status_tab" };
    }

    void replies()
    {
        QFETCH(QString, fixture);
        QFETCH(QString, user);
        QFETCH(bool, setupOnly);
        QFETCH(bool, readOnly);
        Study study;
        addSites(study);
        EdcUserPerm perm(&study, user);
        // Filled beforehand because loadXml has to clear it: the rows without an error expect an
        // empty text.
        QString error = QStringLiteral("left from before");
        int code = 200;
        QTEST(perm.loadXml(ost::readFixture(QStringLiteral("login/") + fixture), setupOnly, error, &code), "answer");
        QTEST(code, "code");
        QTEST(error, "error");
        QCOMPARE(perm.isDBReadOnly(), readOnly);
        // The read-only state is kept in two places, in the permissions and in the study, and
        // loadXml must set both alike.
        QCOMPARE(study.studyReadOnly, readOnly);
        QTEST(int(perm.getUserRoleList().size()), "records");
        QTEST(setFlags(perm), "flags");
        // In a read-only study the field batch_tab stays as granted while the accessor batchTab()
        // says no. Code that reads the field directly would miss the read-only state.
        if (readOnly)
            QVERIFY(perm.batch_tab && !perm.batchTab());
    }

    // The demo server's own replies: the monitor lists every tab and so
    // opens them all; the site user, the expired user and the output
    // reviewer keep their few.
    void demoServerReplies_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<bool>("setupOnly");
        QTest::addColumn<QStringList>("flags");
        QStringList every = starFlags;
        // Puts the three missing tabs where the flag list has them. After the inserts at 1 and 2,
        // batch_tab has moved from index 15 to 17, so its place is looked up afterwards and
        // history_tab lands at 18.
        every.insert(1, QStringLiteral("info_tab"));
        every.insert(2, QStringLiteral("patient_tab"));
        every.insert(every.indexOf(QStringLiteral("batch_tab")) + 1, QStringLiteral("history_tab"));
        const QStringList site
            = { "info_tab", "patient_tab", "data_tab", "data_select", "query_tab", "reason_tab", "status_tab" };
        QTest::newRow("monitor") << "monitor" << false << every;
        // Unlike the site user, the monitor passes the setup-only check as well, with the same
        // flags.
        QTest::newRow("monitor, setup only") << "monitor" << true << every;
        QTest::newRow("site user") << "siteuser" << false << site;
        QTest::newRow("expired user") << "expired" << false << site;
        // The output reviewer's lists and outputs, and "VUrev..." for the
        // SAS jobs its server tool opens.
        QTest::newRow("output reviewer")
            << "reviewer" << false
            << QStringList { "info_tab", "patient_tab", "data_tab", "data_select", "query_tab", "reason_tab",
                   "status_tab", "list_tab", "print_data", "bookmark_pdf", "print_list", "print_image", "sas_jobs" };
    }

    void demoServerReplies()
    {
        QFETCH(QString, user);
        QFETCH(bool, setupOnly);
        // The files read here belong to the demo study and lie outside the test data directory, so
        // an edit to the demo permissions can fail this test.
        QFile file(QDir::cleanPath(ost::testDataDir() + "/../../demo/studies/254/perms/" + user + ".xml"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        Study study;
        addSites(study);
        EdcUserPerm perm(&study, user);
        QString error;
        // A null code pointer is allowed for callers that do not need the error code.
        QVERIFY(perm.loadXml(file.readAll(), setupOnly, error, nullptr));
        QVERIFY(error.isEmpty());
        QVERIFY(!perm.isDBReadOnly());
        QTEST(setFlags(perm), "flags");
    }

    void edgeCases_data()
    {
        QTest::addColumn<QString>("body");
        QTest::addColumn<bool>("setupOnly");
        QTest::addColumn<bool>("answer");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("error");
        QTest::addColumn<bool>("readOnly");
        QTest::addColumn<int>("records");

        const QString ok = QStringLiteral("<SUCCESS>yes</SUCCESS>");
        // The smallest record that opens a tab; rows add it to show whether the rest of the reply
        // lets it count.
        const QString tab1 = record(QStringLiteral("<OSTTABS>1</OSTTABS>"));
        QTest::newRow("no study mode") << ok + tab1 << false << true << 200 << "" << false << 1;
        // A missing STUDYMODE leaves the study writable, but an element that is present and empty,
        // or that says "rw" in lower case, makes it read-only. The comparison is case-sensitive.
        QTest::newRow("empty study mode") << ok + "<STUDYMODE/>" + tab1 << false << true << 200 << "" << true << 1;
        QTest::newRow("study mode rw lower case")
            << ok + "<STUDYMODE>rw</STUDYMODE>" + tab1 << false << true << 200 << "" << true << 1;
        // Once success has been read, a later error is ignored: neither its text nor its code 403
        // is reported.
        QTest::newRow("error after success")
            << ok + "<ERROR CODE=\"403\">no</ERROR>" + tab1 << false << true << 200 << "" << false << 1;
        // Without a text the error does not stop the reading. The code 500 is still reported
        // although the study opens, so the code alone is no sign of a refusal.
        QTest::newRow("error without text goes on")
            << "<ERROR CODE=\"500\"/>" + ok + tab1 << false << true << 500 << "" << false << 1;
        // A code that cannot be read as a number becomes 0, while a missing CODE attribute, in the
        // next row, leaves 200.
        QTest::newRow("error code not a number")
            << "<ERROR CODE=\"x\">Refused</ERROR>" << false << true << 0 << "Refused" << false << 0;
        QTest::newRow("error without code")
            << "<ERROR>Refused</ERROR>" << false << true << 200 << "Refused" << false << 0;
        // A reply that never says "SUCCESS" "yes" opens nothing.
        QTest::newRow("no success") << tab1 << false << false << 200 << "" << false << 1;
        // The record is read and counted all the same; it is the answer that withholds the study.
        QTest::newRow("success no") << "<SUCCESS>no</SUCCESS>" + tab1 << false << false << 200 << "" << false << 1;
        // One tab is enough for a true answer, whichever it is; it need not be tab 1.
        QTest::newRow("data tab alone") << ok + record("<OSTTABS>8</OSTTABS>") << false << true << 200 << "" << false
                                        << 1;
        // Number 12 grants a right without opening a tab, and a user with no tab at all gets a
        // false answer even though the record is kept.
        QTest::newRow("print right is no tab")
            << ok + record("<OSTTABS>12</OSTTABS>") << false << false << 200 << "" << false << 1;
        // The range 3-20 with 1 leaves out just tool 2, the one that setup needs. The tab would
        // have been enough without the setup-only switch.
        QTest::newRow("setup only without tool 2")
            << ok + record("<OSTTABS>1</OSTTABS><TOOLS>1,3-20</TOOLS>") << true << false << 200 << "" << false << 1;
        // An unknown element is skipped, even if its text is the user's name, and a record that
        // yields nothing is not kept.
        QTest::newRow("record without known children")
            << ok + "<PERMREC><OTHER>jo</OTHER></PERMREC>" << false << false << 200 << "" << false << 0;
        // A second USER element with another name spoils the record, so the tab it grants is lost
        // too.
        QTest::newRow("user repeated with another name")
            << ok + record("<USER>kim</USER><OSTTABS>1</OSTTABS>") << false << false << 200 << "" << false << 0;
        // The study number must be a number as a whole: "254x" is not cut down to 254, and the
        // record is dropped.
        QTest::newRow("study number with letters")
            << ok + "<PERMREC><USER>jo</USER><STUDYID>254x</STUDYID><OSTTABS>1</OSTTABS></PERMREC>" << false << false
            << 200 << "" << false << 0;
        // The text ends inside the second record. The first one stays valid and the answer stays
        // true; the unfinished record, with its "*", is not added.
        QTest::newRow("broken after a good record")
            << ok + tab1 + "<PERMREC><USER>jo</USER><STUDYID>254</STUDYID><OSTTABS>*" << false << true << 200 << ""
            << false << 1;
        // Text that is not XML gives a false answer but no error text, so the caller has to supply
        // its own message.
        QTest::newRow("not xml") << "<<<" << false << false << 200 << "" << false << 0;
    }

    void edgeCases()
    {
        QFETCH(QString, body);
        QFETCH(bool, setupOnly);
        Study study;
        addSites(study);
        EdcUserPerm perm(&study, QStringLiteral("jo"));
        QString error;
        int code = 200;
        QTEST(perm.loadXml(reply(body), setupOnly, error, code), "answer");
        QTEST(code, "code");
        QTEST(error, "error");
        QTEST(perm.isDBReadOnly(), "readOnly");
        QTEST(int(perm.getUserRoleList().size()), "records");
    }

    // What one record's elements put into its role, assignment and row.
    void recordContents()
    {
        Study study;
        addSites(study);
        EdcUserPerm perm(&study, QStringLiteral("jo"));
        QString error;
        int code = 200;
        QVERIFY(perm.loadXml(ost::readFixture(QStringLiteral("login/several.xml")), false, error, &code));
        const QList<VXuserRole *> &list = perm.getUserRoleList();
        QCOMPARE(list.size(), 3);
        QCOMPARE(perm.getRoleNames(), (QStringList { "Site entry", "Monitor", "Lab" }));
        // Each assignment and its permission row must point to the same role object. Roles read
        // from a reply have the id 0, and the assignment has no user object, so neither can be
        // used to tell these assignments apart.
        for (const VXuserRole *a : list) {
            QVERIFY(a->rolePerm && a->role());
            QCOMPARE(a->rolePerm->role(), a->role());
            QCOMPARE(a->role()->studyID(), 254u);
            QCOMPARE(a->role()->roleID(), 0u);
            QVERIFY(!a->user());
        }
        const VXrolePerm *entry = list.at(0)->rolePerm;
        QCOMPARE(entry->dataSL(), (QStringList { "1", "2" }));
        QCOMPARE(entry->internalQC(), EDC_VIEW_IQC_RESOLVED);
        QVERIFY(!entry->blindedVar());
        QCOMPARE(list.at(0)->sites().GetRangeString(), QStringLiteral("1"));
        // An element absent from the record leaves an empty list, not a null pointer, so the
        // result can be used at once.
        QVERIFY(list.at(0)->role()->tasksIncl()->isEmpty());
        QCOMPARE(list.at(2)->patients().GetRangeString(), QStringLiteral("1001-1005"));
        QVERIFY(list.at(2)->rolePerm->getLevels()->isEmpty());

        // Questions about tools, reports and logout times go to the EdcUserPerm as a whole, not to
        // a single assignment.
        QVERIFY(perm.hasToolPerm(EDC_TOOL_SETUP) && perm.hasToolPerm(EDC_TOOL_BATCH_EC));
        QVERIFY(!perm.hasToolPerm(EDC_TOOL_BOOKMARK_PDF));
        QVERIFY(perm.hasReportPerm(QStringLiteral("b"), false));
        // Report names are case-sensitive: "b" is granted, "B" is not. With the second argument
        // true, as below, the name is not what decides.
        QVERIFY(!perm.hasReportPerm(QStringLiteral("B"), false));
        QVERIFY(perm.hasReportPerm(QStringLiteral("anything"), true));
        QCOMPARE(perm.getAutoLogoutDefault(), 15u);
        QCOMPARE(perm.getAutoLogoutMaximum(), 120u);
        QCOMPARE(perm.signOffLevels(), (QList<int> { 1, 2, 3, 4 }));
        QVERIFY(perm.allPatients);

        // Empty and missing names alike give an empty role name.
        EdcUserPerm named(&study, QStringLiteral("jo"));
        QVERIFY(named.loadXml(reply("<SUCCESS>yes</SUCCESS>" + record("<NAME></NAME><OSTTABS>1</OSTTABS>")
                                  + record("<OSTTABS>1</OSTTABS><DATA> 1,,x,3</DATA>")),
            false, error, &code));
        // Two records were loaded, yet there is one name: equal role names are listed once. The
        // list of permission rows still has both, as index 1 below shows.
        QCOMPARE(named.getRoleNames(), (QStringList { "" }));
        // From " 1,,x,3" the blank is trimmed, and the empty item and the "x" are dropped without
        // spoiling the rest.
        QCOMPARE(named.getRolePermList().at(1)->dataSL(), (QStringList { "1", "3" }));
    }

    // The union of the assignments' patient ranges, in assignment order, up
    // to the first one that covers every patient.
    void patientRanges()
    {
        Study study;
        addSites(study);
        EdcUserPerm perm(&study, QStringLiteral("jo"));
        QString error;
        QVERIFY(
            perm.loadXml(reply("<SUCCESS>yes</SUCCESS>" + record("<PATIENTS>2001-2100</PATIENTS><OSTTABS>1</OSTTABS>")
                             + record("<PATIENTS>1001, 1003</PATIENTS>") + record("<SITES>2</SITES>")),
                false, error, nullptr));
        QVERIFY(!perm.allPatients);
        // The ranges are appended as they come, not sorted: 2001-2100 from the first record stays
        // ahead of 1001 and 1003 from the second. The third record names no patients and adds
        // nothing.
        QCOMPARE(perm.patientRanges.GetRangeString(), QStringLiteral("2001-2100, 1001, 1003"));

        EdcUserPerm all(&study, QStringLiteral("jo"));
        QVERIFY(all.loadXml(reply("<SUCCESS>yes</SUCCESS>" + record("<PATIENTS>5</PATIENTS><OSTTABS>1</OSTTABS>")
                                + record("<PATIENTS>*</PATIENTS>") + record("<PATIENTS>7</PATIENTS>")),
            false, error, nullptr));
        // The "*" in the second record settles it; the narrower range 7 after it must not reset
        // the flag.
        QVERIFY(all.allPatients);
    }

    // parseXmlPerm reads one record and leaves the reader on its end tag.
    void oneRecord()
    {
        Study study;
        addSites(study);
        EdcUserPerm perm(&study, QStringLiteral("jo"));
        QXmlStreamReader reader(reply(record("<NAME>R</NAME>") + "<NEXT/>"));
        // Moves to the root element, where parseXmlPerm must not advance the reader. If it did,
        // the next readNextStartElement would no longer find the record.
        reader.readNextStartElement();
        perm.parseXmlPerm(reader); // on the root: nothing read
        QVERIFY(perm.getUserRoleList().isEmpty());
        reader.readNextStartElement();
        perm.parseXmlPerm(reader);
        // A caller's loop depends on this position: from the end tag, the next
        // readNextStartElement finds the sibling NEXT.
        QVERIFY(reader.isEndElement() && reader.name() == QLatin1String("PERMREC"));
        QCOMPARE(perm.getRoleNames(), (QStringList { "R" }));
    }
};

// The class carries Q_OBJECT inside a .cpp file, so the moc output has to be included below;
// without it the test does not link.
OST_TEST(PermXmlTest)

#include "tst_permxml.moc"
