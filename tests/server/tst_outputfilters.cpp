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
};

OST_TEST(VxServerOutputFilters)
#include "tst_outputfilters.moc"
