#include "DataFormFixture.h"
#include "OstTest.h"

#include "login/BlindedFields.h"
#include "model/PageMap.h"
#include "qc/QcPageKeys.h"

#include <QFile>

// Page labels made of a record's values, with the vital signs page (plate
// 2) labelled by the masked weight (record field 9): every label built
// from the record writes "XXX" in its place for a user without the blinded
// right (the site user), and the value for the monitor. Patient 1001's
// Week 4 vital signs page is stored with one field too many, so that the
// Data page tells it changed definition.
class PageLabelBlindingTest : public QObject
{
    Q_OBJECT
    ost::VxServerProcess server;

    bool labelByWeight(QString *why)
    {
        QFile map(server.dataDir() + QStringLiteral("/studies/254/pagemap"));
        if (!map.open(QIODevice::WriteOnly | QIODevice::Truncate)
            || map.write("1|0-99|Enrolment of %7\n2|0-99|W %9\n") <= 0) {
            *why = QStringLiteral("cannot change the server's seed");
            return false;
        }
        map.close();
        return addSeedRecords(server,
            "d|1|1|2645R0009001|254|2|4|1001|26/11/2026|81.5|130|20|0|extra|2|monitor 26/11/26 10:00:00|"
            "monitor 26/11/26 10:00:00|\n",
            why);
    }

    // The label of the page as the Data page opens it, after the page's own
    // label: the save dialog's header on leaving it changed, the query and
    // approve dialogs' page keys.
    static QString savePageLine(DataFormSession &s, RecordTreeItem *page)
    {
        FieldWidget *date = s.field(QStringLiteral("VisitDate"));
        if (!date)
            return QString();
        date->setFieldValue(QStringLiteral("06/11/2026"));
        s.view()->setValueChanged(true);
        s.tree->setValueChanged(true);
        ModalSeam::setNextAnswer(QStringLiteral("SaveForm"), 0);
        s.tree->slotAboutToChange(s.page(DataFormSession::patientOf(page), 1, 3));
        if (ModalSeam::lastDialog() != QLatin1String("SaveForm"))
            return ModalSeam::lastDialog();
        // Cancelled: the page stays; its change is dropped for what follows.
        s.view()->setValueChanged(false);
        s.tree->setValueChanged(false);
        const QString text = ModalSeam::lastText();
        const qsizetype at = text.indexOf(QLatin1String("<b>Page:</b> "));
        return at < 0 ? QString() : text.mid(at).section(QLatin1String("<br>"), 0, 0);
    }

private slots:
    void initTestCase() { OST_START_SEEDED_SERVER(server, labelByWeight); }

    void cleanup() { ModalSeam::clear(); }

    void labelsShowBlindedValuesOnlyWithTheRight_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("label");
        QTest::newRow("site user") << "siteuser"
                                   << "Site254go"
                                   << "W XXX";
        QTest::newRow("monitor, who may see them") << "monitor"
                                                   << "Monitor254!"
                                                   << "W 72.5";
    }

    void labelsShowBlindedValuesOnlyWithTheRight()
    {
        QFETCH(QString, user);
        QFETCH(QString, password);
        QFETCH(QString, label);
        DataFormSession s;
        QVERIFY(s.open(server.port(), QByteArray(), user, password));
        RecordTreeItem *page = s.openPage(1, 1001, 1, 2);
        QVERIFY(page);
        QVERIFY2(page->text(RecordTree::COL_LABEL).endsWith(label), qPrintable(page->text(RecordTree::COL_LABEL)));
        QCOMPARE(qcPageKeys(s.study.get(), page->getRecord(), QStringLiteral("(none)")).pageLabel, label);
        QCOMPARE(savePageLine(s, page), QStringLiteral("<b>Page:</b> ") + label);

        // The Week 4 page no longer fits the plate: the message names it.
        ModalSeam::clear();
        ModalSeam::setNextAnswer(QStringLiteral("MesgForm"), 1);
        s.tree->slotAboutToChange(s.page(DataFormSession::patientOf(page), 4, 2));
        QVERIFY2(ModalSeam::lastText().contains(QStringLiteral("The definition of this page has changed")),
            qPrintable(ModalSeam::lastText()));
        const QString week4 = label == QLatin1String("W XXX") ? label : QStringLiteral("W 81.5");
        QVERIFY2(
            ModalSeam::lastText().contains(QStringLiteral("<b>Page:</b> ") + week4), qPrintable(ModalSeam::lastText()));
    }

    // Which labels may show their fields' values: any field the label
    // names counts, not only the first.
    void everyFieldOfTheLabelCounts_data()
    {
        QTest::addColumn<QString>("label");
        QTest::addColumn<bool>("siteUserSees");
        QTest::newRow("the masked weight") << "W %9" << false;
        QTest::newRow("the hidden systolic pressure") << "S %10:d" << false;
        QTest::newRow("the pain score") << "P %11" << true;
        QTest::newRow("the pain score, then the weight") << "P %11 W %9" << false;
        QTest::newRow("no field") << "Visit %S of %P" << true;
    }

    void everyFieldOfTheLabelCounts()
    {
        QFETCH(QString, label);
        QFETCH(bool, siteUserSees);
        for (const bool site : { true, false }) {
            DemoSession s;
            QVERIFY(s.openStudy(server.port(), site ? QStringLiteral("siteuser") : QStringLiteral("monitor"),
                site ? QStringLiteral("Site254go") : QStringLiteral("Monitor254!")));
            s.study->pageMap.deleteRecords();
            QString text = QStringLiteral("2|0-99|") + label + QLatin1Char('\n');
            QTextStream in(&text);
            s.study->pageMap.load(in);
            QCOMPARE(pageLabelShowsValues(s.study.get(), 2, 1, 1001), !site || siteUserSees);
            QVERIFY(pageLabelShowsValues(s.study.get(), 1, 0, 1001));
        }
    }
};
OST_TEST(PageLabelBlindingTest)

#include "tst_pagelabelblinding.moc"
