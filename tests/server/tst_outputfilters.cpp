#include "OstTest.h"
#include "ServerFixture.h"
#include "TestSupport.h"
#include "VxServerTest.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

using ost::VxReply;

namespace {

// The setup of the running server without the plate: a new setup that no
// longer defines it, sent as the client sends one.
bool dropPlate(ost::VxHttpClient &admin, const ost::VxServerProcess &server, int number)
{
    QJsonObject doc = QJsonDocument::fromJson(dataFile(server, QStringLiteral("studies/254/setup.json"))).object();
    QJsonObject study = doc.value(QStringLiteral("study")).toObject();
    QJsonArray kept;
    for (const QJsonValue &plate : study.value(QStringLiteral("plates")).toArray())
        if (plate.toObject().value(QStringLiteral("number")).toInt() != number)
            kept.append(plate);
    study[QStringLiteral("plates")] = kept;
    doc[QStringLiteral("study")] = study;
    return admin.post("/DEdid?cmd=putstudyinfo&info=setup", QJsonDocument(doc).toJson()).status == 200;
}

} // namespace

// What a program's output gives of a field is judged where its row places
// it, and a row the server cannot place gives no value but to a reader of
// every blinded field.
class VxServerOutputFilters : public VxServerSeedTest
{
    Q_OBJECT

private slots:
    // On the vital signs plate the weight is masked and the pain score
    // shown; plate 77 is defined by no setup.
    void rowsThatCannotBePlacedGoBlank_data()
    {
        QTest::addColumn<QByteArray>("login");
        QTest::addColumn<bool>("dropVitalSigns");
        QTest::addColumn<QByteArray>("run");
        QTest::addColumn<QByteArray>("expected");
        const QByteArray rangeCheck = "type=ec&name=range_check";
        const QByteArray painCheck = "type=ec&name=pain_check";
        const QByteArray painReport = "type=studyreport&name=Pain_changes";
        const QByteArray weightReport = "type=studyreport&name=Weight_changes";
        QTest::newRow("setup without the plate, reviewer")
            << QByteArray("reviewer") << true << rangeCheck << QByteArray("1001|1|2|WEIGHT||\n");
        QTest::newRow("setup without the plate, site user")
            << QByteArray("siteuser") << true << rangeCheck << QByteArray("1001|1|2|WEIGHT||\n");
        QTest::newRow("setup without the plate, monitor")
            << QByteArray("monitor") << true << rangeCheck << seedFile("studies/254/ecruns/range_check");
        QTest::newRow("check rows, reviewer")
            << QByteArray("reviewer") << false << painCheck
            << QByteArray("1001|1|77|PAIN||\n1001|1|2|PAIN|3|in range\n1001|1|2|99||\n1001|x|2|INITIALS||\n"
                          "1001|1|0|PAIN||\n");
        QTest::newRow("check rows, monitor")
            << QByteArray("monitor") << false << painCheck
            << QByteArray("1001|1|77|PAIN|9|above the usual score\n1001|1|2|PAIN|3|in range\n1001|1|2|99|72.5|\n"
                          "1001|x|2|INITIALS|72.5|keys that are no numbers\n1001|1|0|PAIN|72.5|\n");
        QTest::newRow("report rows, reviewer")
            << QByteArray("reviewer") << false << painReport
            << QByteArray("# pid|visit|plate|field|old|new|who\n1001|1|77|PAIN|||monitor\n1001|1|2|PAIN|2|3|monitor\n");
        QTest::newRow("report rows, monitor") << QByteArray("monitor") << false << painReport
                                              << QByteArray("# pid|visit|plate|field|old|new|who\n"
                                                            "1001|1|77|PAIN|8|9|monitor\n1001|1|2|PAIN|2|3|monitor\n");
        // A row that names no plate stands for its field where a plate
        // places it; once none does, nobody knows where it stands.
        QTest::newRow("no plate named, setup without the plate, reviewer")
            << QByteArray("reviewer") << true << weightReport
            << QByteArray("# pid|visit|field|old|new|who\n1001|1|WEIGHT|||monitor\n");
        QTest::newRow("no plate named, setup without the plate, monitor")
            << QByteArray("monitor") << true << weightReport
            << QByteArray("# pid|visit|field|old|new|who\n1001|1|WEIGHT|72.0|72.5|monitor\n");
    }

    void rowsThatCannotBePlacedGoBlank()
    {
        QFETCH(QByteArray, login);
        QFETCH(bool, dropVitalSigns);
        QFETCH(QByteArray, run);
        QVERIFY(putDataFile(*server, QStringLiteral("studies/254/ecruns/pain_check"),
            "1001|1|77|PAIN|9|above the usual score\n1001|1|2|PAIN|3|in range\n1001|1|2|99|72.5|\n"
            "1001|x|2|INITIALS|72.5|keys that are no numbers\n1001|1|0|PAIN|72.5|\n"));
        QVERIFY(putDataFile(*server, QStringLiteral("studies/254/reports/studyreport/Pain_changes"),
            "# pid|visit|plate|field|old|new|who\n1001|1|77|PAIN|8|9|monitor\n1001|1|2|PAIN|2|3|monitor\n"));
        QVERIFY(putDataFile(*server, QStringLiteral("studies/254/reports/studyreport/Weight_changes"),
            "# pid|visit|field|old|new|who\n1001|1|WEIGHT|72.0|72.5|monitor\n"));
        QVERIFY(setPerm(*server, "reviewer", "STUDYREPORTS", "*"));
        if (dropVitalSigns) {
            auto mon = session(*server, QStringLiteral("monitor"));
            QVERIFY(mon);
            QVERIFY(dropPlate(*mon, *server, 2));
        }
        auto c = session(*server, QString::fromLatin1(login));
        QVERIFY(c);
        const VxReply r = c->get("/DEdid?cmd=run&" + run + "&param=");
        QCOMPARE(r.status, 200);
        QTEST(r.body, "expected");
    }

    // A row of a program's output goes to the site 1 reviewer, who may not
    // see blinded fields, rebuilt from the cells the server knows it may
    // read: its keys, the values of a field it may see, a change's login and
    // time. A column of any other name is blank, and a row whose keys are
    // numbers in another form is left out; the monitor gets each as stored.
    void rowsShowOnlyTheCellsTheServerKnows_data()
    {
        QTest::addColumn<QByteArray>("run");
        QTest::addColumn<QByteArray>("output");
        QTest::addColumn<QByteArray>("expected");
        const QByteArray report = "type=vxreport&name=VX_columns";
        QTest::newRow("columns named as fields")
            << report
            << QByteArray("# pid|visit|plate|visdate|weight|sysbp\n1001|1|2|05/11/2026|72.5|128\n"
                          "2001|1|2|06/11/2026|80.1|120\n")
            << QByteArray("# pid|visit|plate|visdate|weight|sysbp\n1001|1|2|05/11/2026||\n");
        QTest::newRow("values under other names")
            << report
            << QByteArray("# pid|visit|plate|field|old value|new value|who|when\n"
                          "1001|1|2|WEIGHT|72.0|72.5|monitor|26/11/02 10:00:00\n1001|1|2|PAIN|2|3|monitor|26/11/02\n")
            << QByteArray("# pid|visit|plate|field|old value|new value|who|when\n"
                          "1001|1|2|WEIGHT|||monitor|26/11/02 10:00:00\n1001|1|2|PAIN|||monitor|26/11/02\n");
        // "Screening", the setup's label of visit 0, goes under "Page".
        QTest::newRow("the patient named Patient")
            << report << QByteArray("# Patient|Visit|Plate|Page\n1001|0|1|Screening\n2001|0|1|Screening\n")
            << QByteArray("# Patient|Visit|Plate|Page\n1001|0|1|Screening\n");
        QTest::newRow("no patient named") << report << QByteArray("# subject|visit|weight\n2001|1|72.5\n")
                                          << QByteArray("# subject|visit|weight\n|1|\n");
        QTest::newRow("keys in another form, and a field shown")
            << report
            << QByteArray("# pid|visit|plate|field|old|new\n+2001|1|1|INITIALS|ABC|ABD\n2001x|1|1|INITIALS|ABC|ABD\n"
                          "1001|1x|1|INITIALS|ABC|ABD\n1001|1|1|INITIALS|ABC|ABD\n")
            << QByteArray("# pid|visit|plate|field|old|new\n1001|1|1|INITIALS|ABC|ABD\n");
        QTest::newRow("check rows")
            << QByteArray("type=ec&name=hostile_check")
            << QByteArray("2001x|1|2|PAIN|3|in range\n1001|1|2||Weight above the screening value\n"
                          "1001|0|1||Initials to confirm\n1001|1|2|PAIN|3|in range\n2001|1|2|PAIN|3|in range\n")
            << QByteArray("1001|1|2||\n1001|0|1||Initials to confirm\n1001|1|2|PAIN|3|in range\n");
        // A change's login and time go with its keys: of a row that names
        // no patient, only what holds no number.
        QTest::newRow("a change of no patient")
            << report
            << QByteArray("# pid|visit|plate|field|old|new|who|when\n|1|2|PAIN|2|3|user2|26/11/02 10:00:00\n"
                          "1001|1|2|PAIN|2|3|user2|26/11/02 10:00:00\n")
            << QByteArray("# pid|visit|plate|field|old|new|who|when\n|1|2|PAIN||||\n"
                          "1001|1|2|PAIN|2|3|user2|26/11/02 10:00:00\n");
        // A site's row holds its counts; a value taken from a masked field
        // ("Mean weight (kg)", mentioning its label) is blank as the field.
        QTest::newRow("a site's counts and values")
            << report
            << QByteArray("# site|patients|Mean weight (kg)|Weight (kg)|Weight|Mean pain score\n1|1|72|72|72|3\n")
            << QByteArray("# site|patients|Mean weight (kg)|Weight (kg)|Weight|Mean pain score\n1|1||||3\n");
        // A field a row names is the field wherever the setup defines it:
        // the weight and the systolic pressure on a row of the enrolment
        // plate, which places neither, by name or alias, are blank, and so is
        // a name no plate defines; a field shown where it is defined goes.
        QTest::newRow("fields the row's plate lacks")
            << QByteArray("type=ec&name=hostile_check")
            << QByteArray("1001|0|1|WEIGHT|72.5 above the screening weight\n1001|0|1|SystolicBP|128 above the usual\n"
                          "1001|0|1|NOSUCH|72.5\n1001|0|1|99|72.5\n1001|0|1|INITIALS|ABC to confirm\n"
                          "1001|0|1|Pain|3 in range\n")
            << QByteArray("1001|0|1|WEIGHT|\n1001|0|1|SystolicBP|\n1001|0|1|NOSUCH|\n1001|0|1|99|\n"
                          "1001|0|1|INITIALS|ABC to confirm\n1001|0|1|Pain|3 in range\n");
        // The label of the masked weight on a row of the enrolment plate,
        // which places no weight, is the weight: a missing-value label under
        // it is blank, and so are the values of a change naming it.
        QTest::newRow("a field's label on a row of a plate that lacks it")
            << report
            << QByteArray("# pid|visit|plate|Weight (kg)|field|old|new|Initials\n"
                          "1001|0|1|Not done|Weight (kg)|72.0|72.5|ABC\n")
            << QByteArray("# pid|visit|plate|Weight (kg)|field|old|new|Initials\n1001|0|1||Weight (kg)|||ABC\n");
        // The two medications of plate 12 share their alias: a column or a
        // change that names it names neither, taken for a hidden field's.
        QTest::newRow("an alias two fields share")
            << report
            << QByteArray("# pid|visit|plate|Medication|field|old|new|Page\n"
                          "1001|1|12|Aspirin|Medication|Aspirin|Ibuprofen|Concomitant medication\n")
            << QByteArray("# pid|visit|plate|Medication|field|old|new|Page\n"
                          "1001|1|12||Medication|||Concomitant medication\n");
        QTest::newRow("columns of fields the table's plate lacks")
            << report
            << QByteArray("Pages of plate 1\n\nPatient  Visit  WEIGHT  SYSBP  Systolicbp  Initials\n"
                          "1001     0      72.5    128    128         ABC\n")
            << QByteArray("Pages of plate 1\n\nPatient  Visit  WEIGHT  SYSBP  Systolicbp  Initials\n"
                          "1001     0      -       -      -           ABC\n");
    }

    void rowsShowOnlyTheCellsTheServerKnows()
    {
        QFETCH(QByteArray, run);
        QFETCH(QByteArray, output);
        const VxReply r = reviewerReads(output, run,
            run.startsWith("type=ec") ? QStringLiteral("studies/254/ecruns/hostile_check")
                                      : QStringLiteral("studies/254/reports/vxreport/VX_columns"));
        QCOMPARE(r.status, 200);
        QTEST(r.body, "expected");
        monitorReadsAsStored(output, run);
    }

    // The site 1 reviewer reads a report laid out for reading as the server
    // writes it from what it read: the rows of site 1's patients, never
    // patient 2001's, whatever form the report gives them, and the text that
    // names no record; the monitor, who reads every page, gets every layout
    // as stored. A key the server cannot read keeps the report from the
    // reviewer whole.
    void laidOutReportsAreWrittenFromTheirRows_data()
    {
        QTest::addColumn<QByteArray>("report");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("expected");
        const QByteArray head = "<html><body>\n<h2>Received pages of plate 1</h2>\n<table border=\"1\">\n"
                                "<tr><th>Patient</th><th>Visit</th><th>Page</th></tr>\n";
        const QByteArray tail = "</table>\n</body></html>\n";
        const QByteArray mine = "<tr><td>1001</td><td>0</td><td>Screening</td></tr>";
        const QByteArray other = "<tr><td>2001</td><td>0</td><td>Screening</td></tr>";
        const QByteArray kept = writtenPageTable({ "1001" });
        QTest::newRow("a row a line") << head + mine + "\n" + other + "\n" + tail << 200 << kept;
        QTest::newRow("a row over several lines")
            << head + mine + "\n<tr>\n  <td>2001</td>\n  <td>0</td><td>Screening</td>\n</tr>\n" + tail << 200 << kept;
        QTest::newRow("a table on one line")
            << "<html><body><h2>Received pages of plate 1</h2><table><tr><th>Patient</th><th>Visit</th>"
               "<th>Page</th></tr>"
                + mine + other + "</table></body></html>\n"
            << 200 << kept;
        QTest::newRow("a key written as an entity")
            << head + mine + "\n<tr><td>&#50;001</td><td>0</td><td>Screening</td></tr>\n" + tail << 200 << kept;
        QTest::newRow("a row left open to the table's end")
            << head + mine + "\n<tr><td>2001</td><td>0</td><td>Screening</td>\n" + tail << 200 << kept;
        QTest::newRow("a patient in a th cell, and the rows after it") << head + mine
                + "\n<tr><th>2001</th><td>0</td><td>Screening</td></tr>\n"
                  "<tr><td>1003</td><td>0</td><td>Screening</td></tr>\n"
                + other + "\n" + tail << 200 << writtenPageTable({ "1001", "1003" });
        QTest::newRow("a header row of td cells")
            << "<html><body>\n<h2>Received pages of plate 1</h2>\n<table>\n"
               "<tr><td><b>Patient</b></td><td><b>Visit</b></td><td><b>Page</b></td></tr>\n"
                + mine + "\n" + other + "\n" + tail
            << 200 << kept;
        QTest::newRow("a text table whose lines end in br")
            << QByteArray("<html><body><p>Patient  Visit  Page<br>\n1001     0      Screening<br>\n"
                          "2001     0      Screening<br>\n</p></body></html>\n")
            << 200 << written("<p>Patient  Visit  Page<br>\n1001  0  Screening</p>\n");
        for (const char *element : { "xmp", "textarea", "noscript", "noembed", "noframes", "iframe", "object" })
            QTest::newRow(qPrintable(QStringLiteral("a table in %1").arg(QLatin1String(element))))
                << "<html><body><h2>Received pages of plate 1</h2><" + QByteArray(element)
                    + "><table><tr><th>Patient</th><th>Visit</th><th>Page</th></tr>" + other + "</table></"
                    + QByteArray(element) + "><table><tr><th>Patient</th><th>Visit</th><th>Page</th></tr>" + mine
                    + other + "</table></body></html>\n"
                << 200 << kept;
        QTest::newRow("text that names a record")
            << QByteArray("<p>Visits of the week</p><p>Patient 2001 missed visit 3</p><script>var p = 2001;</script>")
            << 200 << written("<p>Visits of the week</p>\n");
        // A cell goes only where the server knows what its column holds: a
        // column labelled as the setup labels a field is that field, and a
        // cell under no heading, or past the header's cells, is blank.
        QTest::newRow("columns labelled as fields, and cells of no column")
            << QByteArray("<html><body><table><tr><th>Patient</th><th>Visit</th><th>Weight (kg)</th>"
                          "<th>Systolic blood pressure</th><th>Pain score</th><th></th></tr>\n"
                          "<tr><td>1001</td><td>1</td><td>72.5</td><td>128</td><td>3</td><td>72.5</td><td>128</td>"
                          "</tr>\n</table></body></html>\n")
            << 200
            << written("<table border=\"1\" cellpadding=\"4\">\n<tr><th>Patient</th><th>Visit</th><th>Weight (kg)</th>"
                       "<th>Systolic blood pressure</th><th>Pain score</th><th></th></tr>\n"
                       "<tr><td>1001</td><td>1</td><td></td><td></td><td>3</td><td></td><td></td></tr>\n</table>\n");
        QTest::newRow("a text table of columns labelled as fields")
            << QByteArray("Patient  Visit  Weight (kg)  Systolic blood pressure\n1001     1      72.5         128\n")
            << 200
            << QByteArray("Patient  Visit  Weight (kg)  Systolic blood pressure\n1001     1      -            -\n");
        // A row span moves the cells of the rows below it out of their
        // columns: the row under patient 2001's spanned cell is 2001's, its
        // "1001" no patient; and a row of no record that would read as a
        // header once its numbers are blanked is left out.
        QTest::newRow("the rows below a row span")
            << head
                + "<tr><td rowspan=\"2\">2001</td><td>0</td><td>Screening</td></tr>\n<tr><td>1001</td><td>1</td></tr>\n"
                + tail
            << 200
            << written("<h2>Received pages of plate 1</h2>\n<table border=\"1\" cellpadding=\"4\">\n"
                       "<tr><th>Patient</th><th>Visit</th><th>Page</th></tr>\n"
                       "<tr><td></td><td></td><td>Screening</td></tr>\n</table>\n");
        QTest::newRow("a row of no record that reads as a header")
            << head + "<tr><td>Patient</td><td>Visit</td><td>2001</td></tr>\n" + mine + "\n" + tail << 200 << kept;
        QTest::newRow("a key with a letter")
            << head + mine + "\n<tr><td>2001x</td><td>0</td><td>Screening</td></tr>\n" + tail << 403 << QByteArray();
        QTest::newRow("a key of full-width digits")
            << head + mine + "\n<tr><td>\xef\xbc\x92\xef\xbc\x90\xef\xbc\x90\xef\xbc\x91</td><td>0</td></tr>\n" + tail
            << 403 << QByteArray();
        QTest::newRow("a tag left open") << head + mine + "\n<tr><td>2001</td><td" << 403 << QByteArray();
        // Text reports are read as the client shows them, a "<" and all.
        // A date under "Due" could be any field's value: blank.
        QTest::newRow("a text report led by another column")
            << QByteArray("Visits due\n\nDue       Patient  Visit\n26/12/21  1001     3\n26/12/28  2001     2\n") << 200
            << QByteArray("Visits due\n\nDue  Patient  Visit\n-    1001     3\n");
        QTest::newRow("a text report of markup")
            << QByteArray("\n<table><tr><td>Patient</td></tr>\n<tr><td>2001</td></tr></table>\n") << 200
            << QByteArray("\n<table><tr><td>Patient</td></tr>\n");
    }

    void laidOutReportsAreWrittenFromTheirRows()
    {
        QFETCH(QByteArray, report);
        const VxReply r = reviewerReads(report);
        QTEST(r.status, "status");
        if (r.status == 200)
            QTEST(r.body, "expected");
        else
            QVERIFY2(r.reason.contains("row by row"), r.reason.constData());
        monitorReadsAsStored(report);
    }

    // A cell under a column that names no field the reader may see goes to
    // the site 1 reviewer and the site user, short of the blinded right,
    // only where it holds a text the setup gives: a plate's label, a visit's
    // ("Week 2" of the "Week %S" visits 2 to 4, never "Week 5"), a site's
    // name, a missing-value label. A body mass, an arm, a due date go blank
    // in an HTML table, a text table and a "#" report alike, and in a site's
    // row all but its counts; the monitor gets each as stored.
    void cellsGoOnlyWhereTheServerKnowsThemFreeOfValues_data()
    {
        QTest::addColumn<QByteArray>("output");
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("an HTML table")
            << QByteArray("<html><body><table><tr><th>Patient</th><th>Visit</th><th>Body mass</th><th>Arm</th>"
                          "<th>Due</th><th>Page</th><th>Next</th><th>Centre</th><th>Reason</th></tr>\n"
                          "<tr><td>1001</td><td>1</td><td>72.5</td><td>Placebo</td><td>26/12/21</td>"
                          "<td>Vital signs</td><td>Week 2</td><td>Northfield Clinic</td><td>Not done</td></tr>\n"
                          "<tr><td>1001</td><td>2</td><td>72.5</td><td>placebo</td><td>26/12/28</td>"
                          "<td>vital  signs</td><td>Week 5</td><td>Northfield</td><td>not done</td></tr>\n"
                          "</table></body></html>\n")
            << written("<table border=\"1\" cellpadding=\"4\">\n<tr><th>Patient</th><th>Visit</th><th>Body mass</th>"
                       "<th>Arm</th><th>Due</th><th>Page</th><th>Next</th><th>Centre</th><th>Reason</th></tr>\n"
                       "<tr><td>1001</td><td>1</td><td></td><td></td><td></td><td>Vital signs</td><td>Week 2</td>"
                       "<td>Northfield Clinic</td><td>Not done</td></tr>\n"
                       "<tr><td>1001</td><td>2</td><td></td><td></td><td></td><td>vital signs</td><td></td>"
                       "<td></td><td>not done</td></tr>\n</table>\n");
        QTest::newRow("a text table") << QByteArray("Patient  Visit  Body mass  Arm      Due       Page\n"
                                                    "1001     1      72.5       Placebo  26/12/21  Vital signs\n")
                                      << QByteArray("Patient  Visit  Body mass  Arm  Due  Page\n"
                                                    "1001     1      -          -    -    Vital signs\n");
        QTest::newRow("a # report") << QByteArray("# pid|visit|plate|Body mass|Arm|Due|Page\n"
                                                  "1001|1|2|72.5|Placebo|26/12/21|Vital signs\n")
                                    << QByteArray(
                                           "# pid|visit|plate|Body mass|Arm|Due|Page\n1001|1|2||||Vital signs\n");
        QTest::newRow("a site's row") << QByteArray("# site|patients|Arm|Centre|Body mass\n"
                                                    "1|2|Placebo|Northfield Clinic|72.5\n")
                                      << QByteArray("# site|patients|Arm|Centre|Body mass\n1|2||Northfield Clinic|\n");
        // A site's row keeps a count and words under a field the reader may
        // see, never a value such as 72.5; a patient's row keeps no plain
        // digits under a column that names no field, nor a visit's label
        // the visit map does not give ("Week 2x", "2" of "Week %S").
        QTest::newRow("a site's row under fields shown")
            << QByteArray("# site|patients|Pain score|Initials\n1|2|72.5|ABC\n1|2|3|--\n")
            << QByteArray("# site|patients|Pain score|Initials\n1|2||ABC\n1|2|3|--\n");
        QTest::newRow("a site's text row under fields shown")
            << QByteArray("Site  Patients  Pain score  Initials\n1     2         72.5        ABC\n")
            << QByteArray("Site  Patients  Pain score  Initials\n1     2         -           ABC\n");
        QTest::newRow("digits and numbered labels under a column of no field")
            << QByteArray("# pid|visit|plate|Body mass|Next\n1001|1|2|72|Week 2x\n1001|2|2|2|2\n1001|1|2|72|Week 2\n")
            << QByteArray("# pid|visit|plate|Body mass|Next\n1001|1|2||\n1001|2|2||\n1001|1|2||Week 2\n");
        QTest::newRow("a text table of digits and numbered labels")
            << QByteArray("Patient  Visit  Body mass  Next\n1001     1      72         Week 2x\n"
                          "1001     2      2          2\n1001     1      72         Week 2\n")
            << QByteArray("Patient  Visit  Body mass  Next\n1001     1      -          -\n"
                          "1001     2      -          -\n1001     1      -          Week 2\n");
        // A row of the reader's own patient with a cell spanning two columns
        // stands in no columns: it names no record.
        QTest::newRow("a spanned row of a patient the reader may read")
            << QByteArray("<html><body><table><tr><th>Patient</th><th>Visit</th><th>Page</th></tr>\n"
                          "<tr><td>1003</td><td colspan=\"2\">Screening</td></tr>\n"
                          "<tr><td>1001</td><td>0</td><td>Screening</td></tr>\n</table></body></html>\n")
            << written("<table border=\"1\" cellpadding=\"4\">\n<tr><th>Patient</th><th>Visit</th><th>Page</th></tr>\n"
                       "<tr><td></td><td>Screening</td></tr>\n<tr><td>1001</td><td>0</td><td>Screening</td></tr>\n"
                       "</table>\n");
        // A row that names no record stands under none the reader may read:
        // a continuation row with no patient, a row with a spanned cell and
        // those below a row span, a line that does not part into the
        // columns keep only a text of the setup and cells of no letter or
        // digit ("--"), never the arm, the visit or initials of whichever
        // patient the row goes on.
        QTest::newRow("an HTML row of no patient")
            << QByteArray("<html><body><table><tr><th>Patient</th><th>Visit</th><th>Arm</th><th>Due</th>"
                          "<th>Page</th></tr>\n<tr><td>1001</td><td>1</td><td>Placebo</td><td>--</td>"
                          "<td>Vital signs</td></tr>\n<tr><td></td><td>2</td><td>Placebo</td><td>--</td>"
                          "<td>Screening</td></tr>\n</table></body></html>\n")
            << written("<table border=\"1\" cellpadding=\"4\">\n<tr><th>Patient</th><th>Visit</th><th>Arm</th>"
                       "<th>Due</th><th>Page</th></tr>\n<tr><td>1001</td><td>1</td><td></td><td></td>"
                       "<td>Vital signs</td></tr>\n<tr><td></td><td></td><td></td><td>--</td>"
                       "<td>Screening</td></tr>\n</table>\n");
        QTest::newRow("HTML rows under a row span")
            << QByteArray("<html><body><table><tr><th>Patient</th><th>Visit</th><th>Arm</th><th>Page</th></tr>\n"
                          "<tr><td rowspan=\"2\">1001</td><td>1</td><td>Placebo</td><td>Vital signs</td></tr>\n"
                          "<tr><td>2</td><td>Placebo</td><td>Screening</td></tr>\n</table></body></html>\n")
            << written("<table border=\"1\" cellpadding=\"4\">\n<tr><th>Patient</th><th>Visit</th><th>Arm</th>"
                       "<th>Page</th></tr>\n<tr><td></td><td></td><td></td><td>Vital signs</td></tr>\n"
                       "<tr><td></td><td></td><td>Screening</td></tr>\n</table>\n");
        QTest::newRow("text lines of no patient")
            << QByteArray("Patient  Visit  Arm      Page\n1001     1      Placebo  Vital signs\n"
                          "-        2      Placebo  Screening\n                Placebo  Screening\n")
            << QByteArray("Patient  Visit  Arm  Page\n1001     1      -    Vital signs\n"
                          "-        -      -    Screening\n-  Screening\n");
        QTest::newRow("a # row of no patient")
            << QByteArray("# pid|visit|plate|Initials|Arm|Page\n1001|1|1|ABC|Placebo|Vital signs\n"
                          "|2|1|XYZ|Placebo|--\n")
            << QByteArray("# pid|visit|plate|Initials|Arm|Page\n1001|1|1|ABC||Vital signs\n|2|1|||--\n");
    }

    void cellsGoOnlyWhereTheServerKnowsThemFreeOfValues()
    {
        QFETCH(QByteArray, output);
        for (const char *login : { "reviewer", "siteuser" }) {
            const VxReply r = reads(output, login);
            QCOMPARE(r.status, 200);
            QTEST(r.body, "expected");
        }
        monitorReadsAsStored(output);
    }

    // A report the server wrote for a reader short of a right is written
    // again to the same bytes: a text table's lining up is chosen from the
    // cells written, never from how the report spaced them (spaced wide, the
    // table below would be lined up once, and not when read back), and a
    // row of no record that would read as a header once blanked is left
    // out (with "Site" a missing-value label, the row's one cell kept).
    void aReportWrittenIsWrittenAgainTheSame_data()
    {
        QTest::addColumn<QByteArray>("missingLabel");
        QTest::addColumn<QByteArray>("report");
        QTest::addColumn<QByteArray>("expected");
        const QByteArray remark(300, 'r');
        const QByteArray gap(300, ' ');
        QByteArray spaced = "Patient  Visit  Page       " + remark + "\n";
        for (int i = 0; i < 3; ++i)
            spaced += "1001" + gap + "1" + gap + "Vital signs" + gap + "72.5 kg on the scale of the site\n";
        QTest::newRow("a table spaced wide") << QByteArray() << spaced
                                             << "Patient  Visit  Page  " + remark
                + "\n1001  1  Vital signs  -\n1001  1  Vital signs  -\n1001  1  Vital signs  -\n";
        QTest::newRow("a row of no record that reads as a header once blanked")
            << QByteArray(".S|Site\n")
            << QByteArray("<html><body><table><tr><th>Patient</th><th>Visit</th><th>Page</th></tr>\n"
                          "<tr><td></td><td>2001</td><td>Site</td></tr>\n"
                          "<tr><td>1001</td><td>0</td><td>Screening</td></tr>\n</table></body></html>\n")
            << written("<table border=\"1\" cellpadding=\"4\">\n<tr><th>Patient</th><th>Visit</th><th>Page</th></tr>\n"
                       "<tr><td>1001</td><td>0</td><td>Screening</td></tr>\n</table>\n");
    }

    void aReportWrittenIsWrittenAgainTheSame()
    {
        QFETCH(QByteArray, missingLabel);
        QFETCH(QByteArray, report);
        if (!missingLabel.isEmpty()) {
            auto mon = session(*server, QStringLiteral("monitor"));
            QVERIFY(mon);
            const QByteArray labels = dataFile(*server, QStringLiteral("studies/254/missingmap")) + missingLabel;
            QCOMPARE(mon->post("/DEdid?cmd=putstudyinfo&info=missingmap", labels).status, 200);
        }
        const VxReply once = reviewerReads(report);
        QCOMPARE(once.status, 200);
        QTEST(once.body, "expected");
        const VxReply twice = reviewerReads(once.body);
        QCOMPARE(twice.status, 200);
        QCOMPARE(twice.body, once.body);
    }

    // The texts the setup gives are those of the visit and missing-value
    // maps as last stored: a label added goes under a column that names no
    // field, one taken out no longer does.
    void setupTextsAreTheLabelTablesAsStored()
    {
        auto mon = session(*server, QStringLiteral("monitor"));
        QVERIFY(mon);
        const QByteArray missing = dataFile(*server, QStringLiteral("studies/254/missingmap")) + ".R|Not recorded\n";
        QCOMPARE(mon->post("/DEdid?cmd=putstudyinfo&info=missingmap", missing).status, 200);
        QByteArray visits = dataFile(*server, QStringLiteral("studies/254/visitmap"));
        QVERIFY(visits.contains("2-4|S|Week %S|||||2|3\n"));
        visits.replace("2-4|S|Week %S|||||2|3\n", "");
        QCOMPARE(mon->post("/DEdid?cmd=putstudyinfo&info=visitmap", visits).status, 200);
        const VxReply r = reads("# pid|visit|plate|Reason|Next\n1001|1|2|Not recorded|Week 2\n", "reviewer");
        QCOMPARE(r.status, 200);
        QCOMPARE(r.body, QByteArray("# pid|visit|plate|Reason|Next\n1001|1|2|Not recorded|\n"));
    }

    // A table within a cell is read by nobody here: the site 1 reviewer
    // gets the row of patient 1001 that holds it without it, and so none of
    // the rows of patients 2001 and 2002 that it lists under no header, and
    // the rows after it as they stand; the monitor gets the report as
    // stored.
    void anInnerTableWithoutAHeaderIsLeftOut()
    {
        const QByteArray report
            = "<html><body><h2>Received pages of plate 1</h2><table border=\"1\">\n"
              "<tr><th>Patient</th><th>Visit</th><th>Page</th></tr>\n"
              "<tr><td>1001</td><td>0</td><td>Screening<table><tr><td>2001</td><td>0</td><td>Screening</td></tr>"
              "<tr><td>2002</td><td>0</td><td>Screening</td></tr></table></td></tr>\n"
              "<tr><td>1003</td><td>0</td><td>Screening</td></tr>\n</table></body></html>\n";
        const VxReply r = reviewerReads(report);
        QCOMPARE(r.status, 200);
        QCOMPARE(r.body, writtenPageTable({ "1001", "1003" }));
        monitorReadsAsStored(report);
    }

private:
    // The document the server writes, its body given.
    static QByteArray written(const QByteArray &body)
    {
        return "<!DOCTYPE html>\n<html><head></head><body>\n" + body + "</body></html>\n";
    }

    // The received pages of plate 1 as the server writes them, with the
    // screening rows of the patients given.
    static QByteArray writtenPageTable(const QList<QByteArray> &pids)
    {
        QByteArray rows;
        for (const QByteArray &pid : pids)
            rows += "<tr><td>" + pid + "</td><td>0</td><td>Screening</td></tr>\n";
        return written("<h2>Received pages of plate 1</h2>\n<table border=\"1\" cellpadding=\"4\">\n"
                       "<tr><th>Patient</th><th>Visit</th><th>Page</th></tr>\n"
            + rows + "</table>\n");
    }

    // The output stored in the file (the report of received pages unless
    // said) and run by the reviewer of site 1.
    VxReply reviewerReads(const QByteArray &output, const QByteArray &run = "type=vxreport&name=VX_pagetable",
        const QString &file = QStringLiteral("studies/254/reports/vxreport/VX_pagetable"))
    {
        return reads(output, "reviewer", run, file);
    }

    // The same, run by the login given (the reviewer of site 1, or the
    // site user, each given every report).
    VxReply reads(const QByteArray &output, const char *login,
        const QByteArray &run = "type=vxreport&name=VX_pagetable",
        const QString &file = QStringLiteral("studies/254/reports/vxreport/VX_pagetable"))
    {
        if (!putDataFile(*server, file, output) || !setPerm(*server, login, "REPORTS", "*")
            || !setPerm(*server, "reviewer", "SITES", "1"))
            return VxReply();
        auto c = session(*server, QString::fromLatin1(login));
        return c ? c->get("/DEdid?cmd=run&" + run + "&param=") : VxReply();
    }

    void monitorReadsAsStored(const QByteArray &output, const QByteArray &run = "type=vxreport&name=VX_pagetable")
    {
        auto mon = session(*server, QStringLiteral("monitor"));
        QVERIFY(mon);
        const VxReply whole = mon->get("/DEdid?cmd=run&" + run + "&param=");
        QCOMPARE(whole.status, 200);
        QCOMPARE(whole.body, output);
    }
};

OST_TEST(VxServerOutputFilters)
#include "tst_outputfilters.moc"
