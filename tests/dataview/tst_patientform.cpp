#include "DemoSession.h"
#include "OstTest.h"
#include "TestSupport.h"

#include "dataview/PatientForm.h"
#include "dataview/RecordTree.h"
#include "dataview/StudyForm.h"
#include "model/CenterList.h"
#include "widgets/MesgForm.h"
#include "widgets/ModalSeam.h"
#include "widgets/VXtreeWidget.h"

#include <QMenuBar>
#include <QSignalSpy>
#include <QTextDocument>
#include <QTextStream>
#include <QTimer>

namespace {

QList<qint64> idsOf(const QTreeWidgetItem *site)
{
    QList<qint64> ids;
    for (int i = 0; site && i < site->childCount(); ++i)
        ids << site->child(i)->text(PatientForm::COL_PATIENT).toLongLong();
    return ids;
}

QList<qint64> span(qint64 from, qint64 to)
{
    QList<qint64> ids;
    for (qint64 id = from; id <= to; ++id)
        ids << id;
    return ids;
}

// Gives a site of the loaded study one patient-id range.
void setRange(Study *study, unsigned site, quint64 low, quint64 high)
{
    Center *c = study->centers.getCenter(site);
    QVERIFY(c);
    c->ranges.clear();
    c->ranges.ranges.append(new Q_UINT64Range(low, high));
}

} // namespace

// The Patients view against vxserver and the demo study (sites 1, 2 and 3
// and the error monitor 99), and the Info view's texts.
class PatientFormTest : public QObject
{
    Q_OBJECT
    ost::VxServerProcess server;

    static QTreeWidgetItem *site(PatientForm &form, int index) { return form.tree->topLevelItem(index); }
    static QTreeWidgetItem *row(QTreeWidgetItem *site, qint64 id)
    {
        for (int i = 0; site && i < site->childCount(); ++i)
            if (site->child(i)->text(PatientForm::COL_PATIENT).toLongLong() == id)
                return site->child(i);
        return nullptr;
    }
    static int colorMode(QTreeWidgetItem *item) { return int(static_cast<VXtreeWidgetItem *>(item)->getColorMode()); }

private slots:
    void initTestCase()
    {
        OST_START_TRUSTED_SERVER(server);
    }

    void cleanup()
    {
        server.clearFaults();
        ModalSeam::clear();
    }

    // Several sites: the first is current and none is open; opening one asks
    // the server and shows its patients by status, then five unused ids.
    void sitesAndTheServersPatientList()
    {
        DemoSession s;
        QVERIFY(s.openStudy(server.port(), QStringLiteral("monitor"), QStringLiteral("Monitor254!")));
        QMenuBar bar;
        PatientMenu menu(&bar);
        PatientForm form(&menu);
        form.setStudy(s.study.get());
        VXtreeWidget *tree = form.treeWidget();
        QCOMPARE(tree->topLevelItemCount(), 3);
        QCOMPARE(site(form, 0)->text(0), QStringLiteral("Site 1 - Northfield Clinic"));
        QCOMPARE(site(form, 2)->text(PatientForm::COL_ID), QStringLiteral("0000000003"));
        QCOMPARE(tree->currentItem(), site(form, 0));
        for (int i = 0; i < 3; ++i)
            QVERIFY(!tree->isItemExpanded(site(form, i)));

        server.clearLog();
        QTreeWidgetItem *one = site(form, 0);
        form.slotAboutToExpand(one);
        QVERIFY(tree->isItemExpanded(one));
        QVERIFY(server.requestLog().contains("cmd=ptlist&site=1"));
        QCOMPARE(idsOf(one), span(1001, 1007));
        QCOMPARE(PatientForm::getNodeStatus(row(one, 1001)), int(NodePending));
        QCOMPARE(PatientForm::getNodeStatus(row(one, 1002)), int(NodeFinal));
        QCOMPARE(PatientForm::getNodeStatus(row(one, 1004)), int(NodeNone));
        QCOMPARE(colorMode(row(one, 1002)), 0);
        QCOMPARE(colorMode(row(one, 1004)), 1);
        QVERIFY(!form.inRequest());
        const ViewMenuSet::BarMenu *patientRows = menu.patientMenu();
        QVERIFY(patientRows->row(EDC_PatientAddNew)->isEnabled());
        QVERIFY(!patientRows->row(EDC_PatientGoToPatient)->isEnabled());
        form.slotAboutToChange(row(one, 1002));
        QVERIFY(patientRows->row(EDC_PatientGoToPatient)->isEnabled());
        QVERIFY(!patientRows->row(EDC_PatientGoToFirstVisit)->isEnabled());
        QSignalSpy open(&form, &PatientForm::OpenDataPatient);
        form.slotGoToPatient();
        QCOMPARE(open.count(), 1);
        QCOMPARE(open.at(0).at(0).toInt(), 1);
        QCOMPARE(open.at(0).at(1).toLongLong(), 1002);

        // Opening site 2 closes site 1 and keeps its rows; closing site 2
        // by hand drops its rows.
        QTreeWidgetItem *two = site(form, 1);
        form.slotAboutToExpand(two);
        QVERIFY(tree->isItemExpanded(two));
        QVERIFY(!tree->isItemExpanded(one));
        QCOMPARE(one->childCount(), 7);
        QVERIFY(row(two, 2001));
        form.slotAboutToCollapse(two);
        QVERIFY(!tree->isItemExpanded(two));
        QCOMPARE(two->childCount(), 0);
        QVERIFY(!patientRows->row(EDC_PatientAddNew)->isEnabled());

        // A refused list leaves the site closed; a site without patients
        // (404) opens empty, without the unused ids.
        QVERIFY(server.faultStatus(QStringLiteral("ptlist"), 500, QStringLiteral("Broken")));
        QTreeWidgetItem *three = site(form, 2);
        form.slotAboutToExpand(three);
        QVERIFY(!tree->isItemExpanded(three));
        QCOMPARE(three->childCount(), 0);
        QVERIFY(server.faultStatus(QStringLiteral("ptlist"), 404, QStringLiteral("No patients")));
        form.slotAboutToExpand(three);
        QVERIFY(tree->isItemExpanded(three));
        QCOMPARE(three->childCount(), 0);
    }

    // A reply's lines make the site's rows; then the walk of the site's
    // range 1-100 adds every id up to the highest listed and five more.
    void rowsFromAReply_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QList<qint64>>("ids");
        QTest::addColumn<QString>("statuses");
        QTest::newRow("3 and 7") << QByteArray("3|1|\n7|2|\n") << span(1, 12) << "3=2 7=3";
        QTest::newRow("nobody") << QByteArray() << span(1, 5) << "";
        QTest::newRow("odd lines") << QByteArray("0|1|\n-2|1|\nabc|1|\n4|\n6|7|x|\n") << span(1, 11) << "4=5 6=0";
    }
    void rowsFromAReply()
    {
        QFETCH(QByteArray, reply);
        QFETCH(QList<qint64>, ids);
        QFETCH(QString, statuses);
        DemoSession s;
        QVERIFY(s.openStudy(server.port(), QStringLiteral("monitor"), QStringLiteral("Monitor254!")));
        setRange(s.study.get(), 1, 1, 100);
        PatientForm form(nullptr);
        form.setStudy(s.study.get());
        QTreeWidgetItem *one = site(form, 0);
        QTextStream in(&reply, QIODevice::ReadOnly);
        form.buildIDsForCenter(in, one);
        QCOMPARE(idsOf(one), ids);
        QStringList got;
        for (int i = 0; i < one->childCount(); ++i) {
            QTreeWidgetItem *r = one->child(i);
            if (!r->text(PatientForm::COL_USED).isEmpty())
                got << r->text(PatientForm::COL_PATIENT) + QLatin1Char('=') + r->text(PatientForm::COL_USED);
            const int status = PatientForm::getNodeStatus(r);
            QCOMPARE(colorMode(r), status == 0 || status == 1 ? 1 : 0);
        }
        QCOMPARE(got.join(QLatin1Char(' ')), statuses);
        QCOMPARE(form.walkStoppedAtSite, -1);
    }

    // A listed id far into a wide range would make a row for every id below
    // it: the walk stops at the row limit and says so once the reply is
    // handled; the listed patient keeps its row.
    void idWalkStopsPastTheRowLimit()
    {
        DemoSession s;
        QVERIFY(s.openStudy(server.port(), QStringLiteral("monitor"), QStringLiteral("Monitor254!")));
        setRange(s.study.get(), 1, 1, 500000);
        PatientForm form(nullptr);
        form.setStudy(s.study.get());
        QTreeWidgetItem *one = site(form, 0);
        // The server's own answer comes late; the one that ends the wait
        // lists a patient at 150000.
        QVERIFY(server.faultStall(QStringLiteral("ptlist"), 3000));
        // A stray answer to a request nobody awaits any more comes first
        // and changes nothing.
        QTimer::singleShot(50, &form, [&form] {
            const quint16 id = form.pendingRequests.keys().value(0);
            for (const quint16 replyId : { quint16(id + 1000), id }) {
                auto *reply = new DBEvent(&form, QStringLiteral("ptlist"));
                reply->requestId = replyId;
                reply->contentType = QStringLiteral("vessaro/patientlist");
                reply->status = 200;
                reply->body.write(replyId == id ? "150000|1|\n" : "7|1|\n");
                QCoreApplication::postEvent(&form, reply);
            }
        });
        MesgForm::setNextAnswer(1);
        form.slotAboutToExpand(one);
        QVERIFY(form.treeWidget()->isItemExpanded(one));
        QCOMPARE(one->childCount(), PatientForm::MaxWalkRows + 1);
        QCOMPARE(one->child(0)->text(0), QStringLiteral("1"));
        QCOMPARE(one->child(PatientForm::MaxWalkRows - 1)->text(0), QStringLiteral("100000"));
        QCOMPARE(PatientForm::getNodeStatus(row(one, 150000)), int(NodeFinal));
        QCOMPARE(ModalSeam::lastDialog(), QStringLiteral("MesgForm"));
        QVERIFY(ModalSeam::lastText().contains(QLatin1String("100000")));
        QVERIFY(ModalSeam::lastText().contains(QLatin1String("Site 1")));
    }

    // The Show menu: a count of queries marks the patient; "with queries"
    // hides the patients without one, without asking the server again, and
    // "all" shows them again.
    void showModesFilterTheOpenSite()
    {
        DemoSession s;
        QVERIFY(s.openStudy(server.port(), QStringLiteral("monitor"), QStringLiteral("Monitor254!")));
        PatientForm form(nullptr);
        form.setStudy(s.study.get());
        QTreeWidgetItem *one = site(form, 0);
        form.slotAboutToExpand(one);
        QCOMPARE(one->childCount(), 7);
        form.slotUpdateQcCount(1, 1002, 0, 2);
        form.slotUpdateQcCount(1, 1002, 0, 1);
        form.slotUpdateQcCount(1, 1003, 0, -4);
        QTreeWidgetItem *marked = row(one, 1002);
        QCOMPARE(marked->text(PatientForm::COL_QUERIES), QStringLiteral("3"));
        QCOMPARE(marked->text(PatientForm::COL_PROBLEM), QStringLiteral("1"));
        QCOMPARE(marked->foreground(0).color(), QColor(Qt::red));
        QVERIFY(row(one, 1003)->text(PatientForm::COL_QUERIES).isEmpty());

        server.clearLog();
        QSignalSpy said(&form, &PatientForm::ShowMessage);
        form.slotShowPatient(EDC_PatientShowWithQuery);
        QCOMPARE(
            said.value(0).value(0).toString(), QStringLiteral("Show = Patients with Queries and &Incomplete Data"));
        VXtreeWidget *tree = form.treeWidget();
        QVERIFY(tree->isItemExpanded(one));
        QCOMPARE(one->childCount(), 7);
        for (int i = 0; i < one->childCount(); ++i)
            QCOMPARE(tree->isItemHidden(one->child(i)), one->child(i) != marked);
        form.slotShowPatient(EDC_PatientShowAll);
        for (int i = 0; i < one->childCount(); ++i)
            QVERIFY(!tree->isItemHidden(one->child(i)));
        QVERIFY(!server.requestLog().contains("ptlist"));

        // Rows built anew take the mode in force: closed and opened again
        // with "with queries", the site's fresh rows are hidden.
        form.slotShowPatient(EDC_PatientShowWithQuery);
        form.slotAboutToCollapse(one);
        form.slotAboutToExpand(one);
        QCOMPARE(one->childCount(), 7);
        for (int i = 0; i < one->childCount(); ++i)
            QVERIFY(tree->isItemHidden(one->child(i)));
        form.slotShowPatient(EDC_PatientShowAll);
    }

    // The study's number and name, the name as text however it reads.
    void studyTabShowsItsTextsEscaped()
    {
        StudyForm form(nullptr);
        QVERIFY(form.homeBrowser->toPlainText().isEmpty());
        Study named;
        named.setNumberName(254, QStringLiteral("<b>Heart</b> & <i>Lung</i>"));
        form.setStudy(&named);
        const QString shown = form.textBrowser->toPlainText();
        QVERIFY(shown.contains(QLatin1String("Study 254")));
        QVERIFY(shown.contains(QLatin1String("<b>Heart</b> & <i>Lung</i>")));
        Study unnamed;
        unnamed.setNumberName(7, QString());
        form.setStudy(&unnamed);
        QCOMPARE(form.textBrowser->toPlainText().trimmed(), QStringLiteral("Study 7"));
        QCOMPARE(form.textBrowser->document()->blockCount(), 2);

        QVERIFY(form.homeBrowser->toPlainText().isEmpty());

        // The sites of a loaded study, by number and name, in the left pane.
        DemoSession s;
        QVERIFY(s.openStudy(server.port(), QStringLiteral("monitor"), QStringLiteral("Monitor254!")));
        form.setStudy(s.study.get());
        const QString sites = form.homeBrowser->toPlainText();
        QVERIFY(sites.contains(QLatin1String("Site 1 - Northfield Clinic")));
        QVERIFY(sites.contains(QLatin1String("Site 99 - Error monitor (Error Monitor)")));

        QSignalSpy moved(&form, &StudyForm::GotoEdcTab);
        QSignalSpy said(&form, &StudyForm::ShowMessage);
        QVERIFY(QMetaObject::invokeMethod(&form, "slotGotoEdcTab", Q_ARG(int, 3)));
        QCOMPARE(moved.value(0).value(0).toInt(), 3);
        form.slotShowMessage(QString());
        QCOMPARE(said.count(), 1);
    }
};

OST_TEST(PatientFormTest)
#include "tst_patientform.moc"
