#include "OstTest.h"
#include "ServerFixture.h"
#include "TestSupport.h"
#include "VxServerProcess.h"

#include <QPair>

using ost::VxReply;
using ost::VxServerProcess;

// What the canned reports and the server's files give a user is what its
// rights, as they stand when it asks, let it read.
class VxServerOutputRights : public QObject
{
    Q_OBJECT
    std::unique_ptr<VxServerProcess> running;

private slots:
    void init()
    {
        running = std::make_unique<VxServerProcess>();
        QString error;
        QVERIFY2(running->start(&error), qPrintable(error));
    }

    void cleanup() { running.reset(); }

    // A role limited to patients reaches the sites its patients lie at, and
    // no other: the counts of a site go to it only there.
    void siteCountsByPatientRange_data()
    {
        QTest::addColumn<QByteArray>("login");
        QTest::addColumn<QByteArray>("patients");
        QTest::addColumn<QByteArray>("counts");
        QTest::addColumn<QByteArray>("sites");
        const QByteArray head = "# site|pending|unresolved|resolved\n";
        const QByteArray seed = seedFile(QStringLiteral("studies/254/reports/vxreport/VX_sitevisits"));
        // Written by the server from the rows it read.
        const auto sites = [](const QByteArray &rows) -> QByteArray {
            return "<!DOCTYPE html>\n<html><head><title>Site visit overview</title></head><body>\n"
                   "<h2>Site visit overview</h2>\n<table border=\"1\" cellpadding=\"4\">\n<tr><th>Site</th>"
                   "<th>Patients</th><th>Visits expected</th><th>Visits received</th></tr>\n"
                + rows + "</table>\n<p>Back to the top</p>\n</body></html>\n";
        };
        const QByteArray siteTwo = sites("<tr><td>2</td><td>1</td><td>3</td><td>1</td></tr>\n");
        const QByteArray noSite = sites(QByteArray());
        QTest::newRow("monitor, every site")
            << QByteArray("monitor") << QByteArray("*")
            << seedFile(QStringLiteral("studies/254/reports/vxreport/VX_qcsum")) << seed;
        QTest::newRow("a patient of site 2") << QByteArray("reviewer") << QByteArray("2001") << head + "2|0|0|0\n"
                                             << siteTwo;
        // Patients that no site's ranges hold lie at the error monitor's
        // site, which these reports list no row of.
        QTest::newRow("patients of no listed site")
            << QByteArray("reviewer") << QByteArray("5000-5999") << head << noSite;
    }

    void siteCountsByPatientRange()
    {
        QFETCH(QByteArray, login);
        QFETCH(QByteArray, patients);
        QVERIFY(putPerms(
            *running, login.constData(), permsOf(login.constData(), { { "PATIENTS", patients }, { "REPORTS", "*" } })));
        auto c = session(*running, QString::fromLatin1(login));
        QVERIFY(c);
        const VxReply counts = c->get("/DEdid?cmd=run&type=vxreport&name=VX_qcsum&param=");
        QCOMPARE(counts.status, 200);
        QTEST(counts.body, "counts");
        const VxReply sites = c->get("/DEdid?cmd=run&type=vxreport&name=VX_sitevisits&param=");
        QCOMPARE(sites.status, 200);
        QTEST(sites.body, "sites");
    }

    // A report row that names no plate stands for its field on every plate
    // the field is masked or hidden on, and one that names no visit for
    // every visit: the blinded right of the role that governs the row's
    // patient elsewhere (the first, on other plates or visits) never shows
    // its values.
    void rowsNamingNoPlateOrVisit_data()
    {
        QTest::addColumn<QByteArray>("login");
        QTest::addColumn<QByteArray>("perms");
        QTest::addColumn<QByteArray>("report");
        QTest::addColumn<QByteArray>("expected");
        const QByteArray noPlate = "# pid|visit|field|old|new|who\n1001|1|WEIGHT|72.0|72.5|monitor\n";
        const QByteArray noVisit = "# pid|plate|field|old|new|who\n1001|2|WEIGHT|72.0|72.5|monitor\n";
        const auto blindedFirst = [](const QByteArray &limit, const QByteArray &to) {
            return permsOf("reviewer",
                { { "NAME", "Medication review" }, { limit, to }, { "BLINDEDVAR", "1" }, { "REPORTS", "*" } },
                { { "REPORTS", "*" } });
        };
        QTest::newRow("monitor, no plate") << QByteArray("monitor") << QByteArray() << noPlate << noPlate;
        QTest::newRow("blinded right on plate 12 only, no plate")
            << QByteArray("reviewer") << blindedFirst("PLATES", "12") << noPlate
            << QByteArray("# pid|visit|field|old|new|who\n1001|1|WEIGHT|||monitor\n");
        QTest::newRow("blinded right on plate 2, no plate")
            << QByteArray("reviewer") << blindedFirst("PLATES", "2") << noPlate << noPlate;
        QTest::newRow("blinded right at visit 0 only, no visit")
            << QByteArray("reviewer") << blindedFirst("VISITS", "0") << noVisit
            << QByteArray("# pid|plate|field|old|new|who\n1001|2|WEIGHT|||monitor\n");
        QTest::newRow("blinded right at every visit, no visit")
            << QByteArray("reviewer") << blindedFirst("VISITS", "*") << noVisit << noVisit;
    }

    void rowsNamingNoPlateOrVisit()
    {
        QFETCH(QByteArray, login);
        QFETCH(QByteArray, perms);
        QFETCH(QByteArray, report);
        if (!perms.isEmpty())
            QVERIFY(putPerms(*running, login.constData(), perms));
        QVERIFY(putDataFile(*running, QStringLiteral("studies/254/reports/vxreport/VX_weights"), report));
        auto c = session(*running, QString::fromLatin1(login));
        QVERIFY(c);
        const VxReply r = c->get("/DEdid?cmd=run&type=vxreport&name=VX_weights&param=");
        QCOMPARE(r.status, 200);
        QTEST(r.body, "expected");
    }

    // A row whose keys are partial may name any page of its patient at the
    // visit or plate it gives: it goes only where the reader reads every
    // page stored there. Patient 1002's screening page lies at level 4,
    // above the site user's, so no row that may name it reaches the site
    // user, whichever key it leaves out; patient 1001's rows of the same
    // keys go, and so does a visit of 1002 where nothing is stored.
    void partialKeysNeedEveryPageReadable_data()
    {
        QTest::addColumn<QByteArray>("run");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QByteArray>("output");
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("check rows") << QByteArray("type=ec&name=partial_keys")
                                    << QStringLiteral("studies/254/ecruns/partial_keys")
                                    << QByteArray("1002|0|1|INITIALS|DEF to confirm\n1002||1|INITIALS|DEF to confirm\n"
                                                  "1002|0||INITIALS|DEF to confirm\n1002|||INITIALS|DEF to confirm\n"
                                                  "1001||1|INITIALS|ABC to confirm\n1001|0||INITIALS|ABC to confirm\n"
                                                  "1001|||INITIALS|ABC to confirm\n1002|2||INITIALS|to enter\n")
                                    << QByteArray("1001||1|INITIALS|ABC to confirm\n1001|0||INITIALS|ABC to confirm\n"
                                                  "1001|||INITIALS|ABC to confirm\n1002|2||INITIALS|to enter\n");
        QTest::newRow("a table naming no plate")
            << QByteArray("type=vxreport&name=VX_notes") << QStringLiteral("studies/254/reports/vxreport/VX_notes")
            << QByteArray("Notes\n\nPatient  Visit  Initials\n1002     0      ABC\n1001     0      ABC\n")
            << QByteArray("Notes\n\nPatient  Visit  Initials\n1001     0      ABC\n");
    }

    void partialKeysNeedEveryPageReadable()
    {
        QFETCH(QByteArray, run);
        QFETCH(QString, file);
        QFETCH(QByteArray, output);
        QVERIFY(putDataFile(*running, file, output));
        QVERIFY(putPerms(*running, "siteuser", permsOf("siteuser", { { "REPORTS", "*" } })));
        auto site = session(*running, QStringLiteral("siteuser"));
        QVERIFY(site);
        const VxReply r = site->get("/DEdid?cmd=run&" + run + "&param=");
        QCOMPARE(r.status, 200);
        QTEST(r.body, "expected");
        // The keys as getrecord gives them to the site user: the page at a
        // level it may not see comes as status 9.
        QVERIFY(site->get("/DEdid?cmd=getrecord&id=1002&visit=0&plate=1").body.startsWith("d|9|"));
    }

    // A session works with the rights its study's permission file gives as
    // it asks, not those of its select-study: narrowed, they refuse what
    // they no longer allow and write nothing; widened, they serve; a role
    // withdrawn leaves the session without the study, and its page locks
    // go with it.
    void rightsAsTheFileGivesThemNow()
    {
        const QByteArray keys = "id=1001&visit=1&plate=2";
        auto site = session(*running, QStringLiteral("siteuser"));
        QVERIFY(site);
        const VxReply page = site->get("/DEdid?cmd=getrecord&" + keys);
        QCOMPARE(page.status, 200);
        const QByteArray record = page.body.left(page.body.indexOf('\n') + 1);
        QVERIFY(record.startsWith("d|"));
        QVERIFY(record.contains("|35|"));
        // The page with its pulse changed.
        const auto withPulse = [&record](const char *pulse) {
            return QByteArray(record).replace("|35|", QByteArray("|" + QByteArray(pulse) + "|"));
        };
        QCOMPARE(site->get("/DEdid?cmd=lock&" + keys).status, 200);
        QCOMPARE(site->post("/DEdid?cmd=putrecord&" + keys, withPulse("36")).status, 200);

        // No right to change pages any more: the save is refused, and
        // nothing is written.
        QVERIFY(
            putPerms(*running, "siteuser", permsOf("siteuser", { { "DATA", "" }, { "QC", "" }, { "REASON", "" } })));
        const DataState before = pageState(*running);
        QCOMPARE(site->post("/DEdid?cmd=putrecord&" + keys, withPulse("37")).status, 403);
        QCOMPARE(changes(before, pageState(*running)), QString());
        // Another site only: the page is not the session's to read.
        QVERIFY(putPerms(*running, "siteuser", permsOf("siteuser", { { "SITES", "2" } })));
        QCOMPARE(site->get("/DEdid?cmd=getrecord&" + keys).status, 403);
        QCOMPARE(site->get("/DEdid?cmd=getrecord&id=2001&visit=0&plate=1").status, 200);

        // Widened: a report the roles list now runs.
        QVERIFY(putPerms(*running, "siteuser", permsOf("siteuser", { { "REPORTS", "*" } })));
        QCOMPARE(site->get("/DEdid?cmd=run&type=vxreport&name=VX_qcsum&param=").status, 200);
        QCOMPARE(site->post("/DEdid?cmd=putrecord&" + keys, withPulse("38")).status, 200);
        QVERIFY(running->storedPage(keys).contains("|72.5|128|38|"));

        // Withdrawn: the study is the session's no longer, and the monitor
        // takes the page the session held.
        auto monitor = session(*running, QStringLiteral("monitor"));
        QVERIFY(monitor);
        QCOMPARE(monitor->get("/DEdid?cmd=lock&" + keys).status, 409);
        QVERIFY(putPerms(*running, "siteuser", "<VESSARO>\n<SUCCESS>yes</SUCCESS>\n</VESSARO>\n"));
        const DataState held = pageState(*running);
        const VxReply gone = site->get("/DEdid?cmd=getrecord&" + keys);
        QCOMPARE(gone.status, 403);
        QCOMPARE(site->post("/DEdid?cmd=putrecord&" + keys, withPulse("39")).status, 403);
        QCOMPARE(changes(held, pageState(*running)), QString());
        QCOMPARE(monitor->get("/DEdid?cmd=lock&" + keys).status, 200);
        QCOMPARE(site->get("/DEdid?cmd=setstudy&study=254").status, 403);
    }

    // A SAS job's result is the SAS jobs window's, as running the job is,
    // and holds every site's pages whole: it goes only to a user with the
    // tool who reads every page of the study so. Nothing is written.
    void sasResultsToWholeStudyReaders_data()
    {
        QTest::addColumn<QByteArray>("login");
        QTest::addColumn<QByteArray>("perms");
        QTest::addColumn<int>("status");
        QTest::newRow("monitor") << QByteArray("monitor") << QByteArray() << 200;
        QTest::newRow("site user, no tools") << QByteArray("siteuser") << QByteArray() << 403;
        QTest::newRow("site user with the tool, one site")
            << QByteArray("siteuser") << permsOf("siteuser", { { "TOOLS", "17" } }) << 403;
        QTest::newRow("reviewer with the tool, no blinded right") << QByteArray("reviewer") << QByteArray() << 403;
        QTest::newRow("reviewer with the tool and the blinded right")
            << QByteArray("reviewer") << permsOf("reviewer", { { "BLINDEDVAR", "1" } }) << 200;
        QTest::newRow("reviewer, levels 0 to 6")
            << QByteArray("reviewer") << permsOf("reviewer", { { "BLINDEDVAR", "1" }, { "GETLEVELS", "0-6" } }) << 403;
    }

    void sasResultsToWholeStudyReaders()
    {
        QFETCH(QByteArray, login);
        QFETCH(QByteArray, perms);
        QFETCH(int, status);
        if (!perms.isEmpty())
            QVERIFY(putPerms(*running, login.constData(), perms));
        auto c = session(*running, QString::fromLatin1(login));
        QVERIFY(c);
        const DataState before = dataState(*running);
        const VxReply r = c->get("/DEdid?cmd=getfile&type=sas&name=demog.sas&zipped");
        QCOMPARE(r.status, status);
        QCOMPARE(r.body, status == 200 ? seedFile(QStringLiteral("studies/254/sasruns/demog.sas.zip")) : QByteArray());
        QCOMPARE(changes(before, dataState(*running)), QString());
        // The job itself is a text of the study's, read by any of its users.
        QCOMPARE(c->get("/DEdid?cmd=getfile&type=sas&name=demog.sas").status, 200);
    }

    // A retrieval file names pages; a line of a page the user may not read
    // (another site's, a level it may not see) is left out, as a report row
    // is. For such a reader the server writes the file from its lines: the
    // head the file listing gives, and the text of a page only where the
    // reader may see every value of it.
    void retrievalFilesFollowTheRights_data()
    {
        QTest::addColumn<QByteArray>("login");
        QTest::addColumn<QByteArray>("expected");
        const QByteArray head = "#monitor 26/11/02|Pages of two sites\n";
        QTest::newRow("monitor") << QByteArray("monitor")
                                 << head
                + "#Id|Visit|Plate|Image|Optional Text\n"
                  "1001|1|2||Check the weight\n2001|0|1||\n1002|0|1||Initials\n";
        // Patient 1002's screening page lies at level 4, above the site
        // user's; the weight of the vital signs page is masked.
        QTest::newRow("site user") << QByteArray("siteuser") << head + "1001|1|2||\n";
        QTest::newRow("site 2 reviewer") << QByteArray("reviewer") << head + "2001|0|1||\n";
    }

    void retrievalFilesFollowTheRights()
    {
        QFETCH(QByteArray, login);
        const QByteArray file = "#monitor 26/11/02|Pages of two sites\n#Id|Visit|Plate|Image|Optional Text\n"
                                "1001|1|2||Check the weight\n2001|0|1||\n1002|0|1||Initials\n";
        QVERIFY(putDataFile(*running, QStringLiteral("studies/254/files/drf/sites.drf"), file));
        QVERIFY(putPerms(*running, "reviewer", permsOf("reviewer", { { "SITES", "2" } })));
        auto c = session(*running, QString::fromLatin1(login));
        QVERIFY(c);
        const VxReply r = c->get("/DEdid?cmd=getfile&type=drf&name=sites.drf&compress");
        QCOMPARE(r.status, 200);
        QTEST(qUncompress(r.body), "expected");
    }
};

OST_TEST(VxServerOutputRights)
#include "tst_outputrights.moc"
