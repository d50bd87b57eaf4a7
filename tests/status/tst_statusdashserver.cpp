#include "DataFormFixture.h"
#include "OstTest.h"
#include "TaskFixture.h"

#include "app/menus/HistoryMenu.h"
#include "app/menus/StatusMenu.h"
#include "dataview/ImgView.h"
#include "dataview/canvas/DataWidget.h"
#include "entry/gui/FieldWidget.h"
#include "status/HistoryForm.h"
#include "status/StatusForm.h"
#include "status/StatusMatrix.h"
#include "status/StatusPrintForm.h"
#include "status/StatusWidget.h"
#include "util/ClientModes.h"
#include "widgets/ModalSeam.h"

#include <QApplication>
#include <QChart>
#include <QChartView>
#include <QLegend>
#include <QLegendMarker>
#include <QMenuBar>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace {

bool isViewChecked(const ViewMenuSet *menu, int view)
{
    const ViewMenuSet::BarMenu *bar = menu->viewMenu();
    const int row = ViewMenuSet::rowOfViewIndex(view);
    return bar && row >= 0 && row < bar->rows.size() && bar->rows.at(row)->isChecked();
}

// Leaves the Data page with a changed value on its open page, so that it
// keeps its site open when the save question is cancelled.
bool keepSiteOpen(DataFormSession &s)
{
    DataForm &f = *s.form;
    if (!f.gotoPlate(1, 1001, 1, 2))
        return false;
    FieldWidget *weight = f.imageView()->dataWidget()->getFieldWidget(1);
    if (!weight)
        return false;
    weight->setFieldValue(QStringLiteral("80.5"));
    f.imageView()->setValueChanged(true);
    s.tree->setValueChanged(true);
    return true;
}

// A signed-in Data page and the Status tab's form, handed that page and the
// study; the task's boxes go to stand-in windows.
struct StatusSession
{
    DataFormSession data;
    QStringList shown;
    QList<bool> answers;
    QString printed, printedTo;
    std::unique_ptr<StatusForm> status;

    bool open(quint16 port)
    {
        if (!data.open(port))
            return false;
        data.task->setWindows(std::make_unique<FakeTaskWindows>(&shown, &answers, &printed, &printedTo));
        status = std::make_unique<StatusForm>(nullptr);
        status->setDataWin(data.form.get());
        status->setStudy(data.study.get(), data.task.get());
        return true;
    }
};

} // namespace

// The dashboard of the demo study on vxserver: its charts from the server's
// counts, a marker opening records, the report of the demo's status, and the
// Faxes link and tab held back while the Data page keeps its site.
class StatusDashServerTest : public QObject
{
    Q_OBJECT
    ost::VxServerProcess server;
    QTemporaryDir dir;

private slots:
    void initTestCase() { OST_START_TRUSTED_SERVER(server); }
    void init()
    {
        ModalSeam::clear();
        setShowDashView(false);
    }
    void cleanup() { setShowDashView(false); }

    void demoDashboardAndReport()
    {
        StatusSession session;
        QVERIFY(session.open(server.port()));
        DataFormSession &s = session.data;
        StatusForm &form = *session.status;
        form.resize(1400, 950);
        form.show();
        form.slotUpdate();

        // The status view's report: two pages, the users on the second.
        const QString report = dir.filePath(QStringLiteral("demo-status.pdf"));
        auto *poll = new QTimer;
        poll->setInterval(10);
        connect(poll, &QTimer::timeout, poll, [poll] {
            if (auto *f = qobject_cast<StatusPrintForm *>(QApplication::activeModalWidget())) {
                poll->stop();
                poll->deleteLater();
                f->slotOK();
            }
        });
        poll->start();
        QVERIFY(form.doPrint(true, report));
        QProcess qpdf;
        qpdf.start(QStringLiteral("qpdf"), { QStringLiteral("--show-npages"), report });
        QVERIFY(qpdf.waitForFinished(OST_WAIT_MS));
        QCOMPARE(qpdf.readAllStandardOutput().trimmed(), QByteArray("2"));

        form.showDashView();
        form.slotUpdate();
        const StatusMatrix *m = form.statusWidget->matrix;
        QVERIFY(form.recordChartView);
        QCOMPARE(form.recordChartView->chart()->title(), QStringLiteral("<b>Record Status (%1)</b>").arg(m->dataCnt()));
        QVERIFY(m->dataCntStatus(3) > 0);

        // The Final marker opens the final records in the Data tab.
        QSignalSpy goTo(&form, &ViewPage::GotoEdcTab);
        ModalSeam::setNextAnswer(QStringLiteral("StatusSelect"), 1);
        emit form.recordChartView->chart()->legend()->markers(nullptr).at(3)->clicked();
        QCOMPARE(goTo.size(), 1);
        QCOMPARE(goTo.at(0).at(0).toInt(), 2);
        QVERIFY(s.task->taskCount() > 0);
        QVERIFY(s.task->taskCount() <= m->dataCntStatus(3));
    }

    // A task set the dashboard starts is walked with the Data page's task
    // arrows. While no page is open (a query count opened in the Queries
    // page) they show the count but wait disabled, as there is no record to
    // step from; a record count opens its first record in the Data page, the
    // counter reads completed of total, and the arrows step on and back.
    void dashboardTaskSetWalksWithTheArrows()
    {
        StatusSession session;
        QVERIFY(session.open(server.port()));
        DataFormSession &s = session.data;
        StatusForm &form = *session.status;
        form.showDashView();
        form.slotUpdate();
        DataForm &f = *s.form;
        const auto at = [&f]() -> QString {
            const RecordTreeItem *p = f.openPage();
            return p ? QStringLiteral("%1/%2/%3")
                           .arg(RecordTree::patientKey(p->parent()->parent()))
                           .arg(RecordTree::numberKey(p->parent()))
                           .arg(RecordTree::numberKey(p))
                     : QString();
        };

        // "Outstanding queries", opened in the Queries page.
        ModalSeam::setNextAnswer(QStringLiteral("StatusSelect"), 1);
        form.slotComponentSelected(6, 0);
        QVERIFY(s.task->taskCount() > 1);
        QVERIFY(!f.openPage());
        QVERIFY(!f.nextTaskBtn->isHidden() && !f.prevTaskBtn->isHidden());
        QVERIFY(!f.nextTaskBtn->isEnabled() && !f.prevTaskBtn->isEnabled());

        // "Final CRFs" open in the Data page at the first task record.
        ModalSeam::setNextAnswer(QStringLiteral("StatusSelect"), 1);
        form.slotComponentSelected(4, 0);
        const int total = s.task->taskCount();
        QVERIFY(total > 1);
        const QString first = at();
        QVERIFY(!first.isEmpty());
        QCOMPARE(f.tMesg->text(), QStringLiteral("t: 0/%1").arg(total));
        QVERIFY(f.nextTaskBtn->isEnabled() && f.prevTaskBtn->isEnabled());
        f.nextTaskBtn->click();
        const QString second = at();
        QVERIFY(!second.isEmpty() && second != first);
        const QStringList keys = second.split(QLatin1Char('/'));
        QVERIFY(s.task->isTaskRecord(keys.at(0).toLongLong(), keys.at(1).toInt(), keys.at(2).toInt()));
        f.prevTaskBtn->click();
        QCOMPARE(at(), first);
    }

    void faxesWaitForTheDataPage()
    {
        DataFormSession s;
        QVERIFY(s.open(server.port()));
        QVERIFY(keepSiteOpen(s));

        QMenuBar bar;
        auto *statusMenu = new StatusMenu(&bar);
        StatusForm status(statusMenu);
        status.setDataWin(s.form.get());
        status.setStudy(s.study.get(), s.task.get());
        statusMenu->setCurrentView(11);
        QSignalSpy statusGoTo(&status, &ViewPage::GotoEdcTab);
        ModalSeam::setNextAnswer(QStringLiteral("SaveForm"), 0);
        QTest::mousePress(status.faxVw, Qt::LeftButton);
        QCOMPARE(ModalSeam::lastDialog(), QStringLiteral("SaveForm"));
        QCOMPARE(statusGoTo.size(), 0);
        QVERIFY(isViewChecked(statusMenu, 8));

        auto *historyMenu = new HistoryMenu(&bar);
        HistoryForm history(historyMenu);
        history.setDataWin(s.form.get());
        QSignalSpy historyGoTo(&history, &ViewPage::GotoEdcTab);
        ModalSeam::setNextAnswer(QStringLiteral("SaveForm"), 0);
        history.slotGotoEdcTab(6);
        QCOMPARE(historyGoTo.size(), 0);
        QVERIFY(isViewChecked(historyMenu, 5));
        // Other tabs go through as asked.
        history.slotGotoEdcTab(3);
        QCOMPARE(historyGoTo.size(), 1);
        QCOMPARE(historyGoTo.at(0).at(0).toInt(), 3);
    }
};

OST_TEST(StatusDashServerTest)
#include "tst_statusdashserver.moc"
