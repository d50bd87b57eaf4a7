#include "DataFormFixture.h"
#include "OstTest.h"
#include "TaskFixture.h"

#include "app/menus/QueryMenu.h"
#include "qc/gui/QueryForm.h"
#include "status/StatusForm.h"
#include "status/StatusMatrix.h"
#include "status/StatusWidget.h"
#include "util/ClientModes.h"
#include "widgets/ModalSeam.h"

#include <QGuiApplication>
#include <QMenuBar>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

// The Status tab on the demo study of vxserver: the update fills the
// counts, the page counts and the study users, and the data total opens its
// records in the Data tab.
class StatusServerTest : public QObject
{
    Q_OBJECT
    ost::VxServerProcess server;

private slots:
    void initTestCase()
    {
        OST_START_TRUSTED_SERVER(server);
        setShowDashView(false);
    }
    void init() { ModalSeam::clear(); }

    void updateThenOpenTheDataTotal()
    {
        DataFormSession s;
        QVERIFY(s.open(server.port()));
        QStringList shown;
        QList<bool> answers;
        QString printed, printedTo;
        s.task->setWindows(std::make_unique<FakeTaskWindows>(&shown, &answers, &printed, &printedTo));
        // The login window marks the monitor a router user, as its sign-in
        // reply says.
        s.db->setRouterUser(true);
        StatusForm form(nullptr);
        form.setDataWin(s.form.get());
        form.setStudy(s.study.get(), s.task.get());
        form.resize(1200, 900);
        form.show();
        form.slotUpdate();

        QVERIFY(form.msgLbl->text().startsWith(QStringLiteral("Last update: ")));
        const StatusMatrix *m = form.statusWidget->matrix;
        const int total = m->dataCnt();
        QVERIFY(total > 0);
        QCOMPARE(form.statusWidget->dataTable->item(8, 4)->text(), QString::number(total));
        QCOMPARE(form.sumTable->item(4, 1)->text(), QString::number(m->dataCntStatus(3)));
        QVERIFY(form.statusWidget->userTable->rowCount() >= 1);
        QCOMPARE(form.statusWidget->userTable->item(0, 0)->text(), QStringLiteral("monitor"));
        QCOMPARE(form.statusWidget->userTable->item(0, 2)->text(), QStringLiteral("Ostrella"));
        // The monitor works the router: its count comes from the second line.
        QVERIFY(form.routerFm->isVisibleTo(&form));
        QCOMPARE(form.routerVal->text(), QString::number(form.routerCount));

        QSignalSpy goTo(&form, &ViewPage::GotoEdcTab);
        ModalSeam::setNextAnswer(QStringLiteral("StatusSelect"), 1);
        form.statusWidget->slotDataSelected(8, 4);
        QCOMPARE(goTo.size(), 1);
        QCOMPARE(goTo.at(0).at(0).toInt(), 2);
        QCOMPARE(s.task->getSelectMode(), EDC_SELECT_STATUS);
        QVERIFY(s.task->listSpec.contains(QStringLiteral("by data records: all data records")));
        QVERIFY(shown.value(0).contains(QStringLiteral("Ostrella - Database Status")));
        QVERIFY(s.task->taskCount() > 0);
        QVERIFY(s.task->taskCount() <= total);
        // The Data page opened the first record of the set.
        QTRY_VERIFY(s.form->recordTree()->currentItem() != nullptr);
    }

    // While the counts come the page says so under a busy cursor; a failed
    // request says that instead of a time.
    void theWaitForTheCountsShows()
    {
        DataFormSession s;
        QVERIFY(s.open(server.port()));
        StatusForm form(nullptr);
        form.setStudy(s.study.get(), s.task.get());
        QVERIFY(server.faultStall(QStringLiteral("status"), 600));
        QString during;
        bool busy = false;
        QTimer::singleShot(200, &form, [&] {
            during = form.msgLbl->text();
            busy = QGuiApplication::overrideCursor() && QGuiApplication::overrideCursor()->shape() == Qt::WaitCursor;
        });
        form.slotUpdate();
        QVERIFY(server.clearFaults());
        QCOMPARE(during, QStringLiteral("Fetching the counts from the server..."));
        QVERIFY(busy);
        QVERIFY(form.msgLbl->text().startsWith(QStringLiteral("Last update: ")));
        QVERIFY(!QGuiApplication::overrideCursor());

        QVERIFY(server.faultStatus(QStringLiteral("status"), 500, QStringLiteral("busy")));
        ModalSeam::setNextAnswer(QStringLiteral("MesgForm"), 1);
        form.slotUpdate();
        QVERIFY(server.clearFaults());
        QCOMPARE(form.msgLbl->text(), QStringLiteral("The counts could not be fetched."));
        QVERIFY(!QGuiApplication::overrideCursor());
    }

    void queriesOpenOnlyWhereTheUserMayLook_data()
    {
        QTest::addColumn<bool>("dataView");
        QTest::addColumn<bool>("queryView");
        QTest::addColumn<int>("tab");
        QTest::newRow("queries only") << false << true << 3;
        QTest::newRow("data only") << true << false << 2;
    }
    void queriesOpenOnlyWhereTheUserMayLook()
    {
        QFETCH(bool, dataView);
        QFETCH(bool, queryView);
        QFETCH(int, tab);
        DataFormSession s;
        QVERIFY(s.open(server.port()));
        QStringList shown;
        QList<bool> answers;
        QString printed, printedTo;
        s.task->setWindows(std::make_unique<FakeTaskWindows>(&shown, &answers, &printed, &printedTo));
        EdcUserPerm *perm = s.study->getUserPerm();
        perm->data_tab = dataView;
        perm->query_tab = queryView;
        StatusForm form(nullptr);
        form.setDataWin(s.form.get());
        form.setStudy(s.study.get(), s.task.get());
        form.slotUpdate();
        QVERIFY(form.statusWidget->matrix->qcCnt() > 0);
        QSignalSpy goTo(&form, &ViewPage::GotoEdcTab);
        ModalSeam::setNextAnswer(QStringLiteral("StatusSelect"), 1);
        form.statusWidget->slotQcSelected(8, 3);
        QCOMPARE(goTo.size(), 1);
        QCOMPARE(goTo.at(0).at(0).toInt(), tab);
        QCOMPARE(s.task->statusCategory, tab == 3 ? 0 : 4);
    }

    // The site user's Status tab counts the queries its Queries tab lists:
    // the query on the masked weight is in neither, so the count tells of
    // no value out of range that the user may not see.
    void theSiteUsersCountsAreOfTheQueriesItsTabLists()
    {
        TaskSession s;
        QVERIFY(s.open(server.port(), QStringLiteral("siteuser"), QStringLiteral("Site254go")));
        StatusForm status(nullptr);
        status.setStudy(s.study.get(), s.task.get());
        status.slotUpdate();
        QVERIFY(status.msgLbl->text().startsWith(QStringLiteral("Last update: ")));
        const StatusMatrix *m = status.statusWidget->matrix;

        QMenuBar bar;
        QueryMenu menu(&bar);
        QueryForm queries(&menu);
        queries.setStudy(s.study.get(), s.task.get());
        QTreeWidgetItem *site = nullptr;
        for (int i = 0; i < queries.tree()->topLevelItemCount() && !site; ++i)
            if (queries.tree()->topLevelItem(i)->text(QueryForm::COL_KEY).toInt() == 1)
                site = queries.tree()->topLevelItem(i);
        QVERIFY2(site, "the site user's site 1 in the Queries tab");
        queries.slotAboutToExpand(site);
        QVERIFY2(queries.tree()->isItemExpanded(site), "site 1's queries fetched");
        // Every query of the site the tab lists is counted, by its status.
        int byStatus[3] = {};
        for (int i = 0; i < site->childCount(); ++i) {
            const int st = site->child(i)->text(QueryForm::COL_STATUS).toInt();
            ++byStatus[st == 0 ? 0 : st == 1 || st == 2 || st == 6 ? 1 : 2];
        }
        QCOMPARE(m->qcCntStatus(0), byStatus[0]);
        QCOMPARE(m->qcCntStatus(1), byStatus[1]);
        QCOMPARE(m->qcCntStatus(2), byStatus[2]);
        // The tab opens on the outstanding queries: those the unresolved
        // count counts.
        QCOMPARE(queries.shownQueryCount(), m->qcCntStatus(1));
        const QString said = queries.messageLabel()->text();
        QVERIFY2(said.startsWith(QStringLiteral("Site 1 - %1 outstanding queries").arg(m->qcCntStatus(1))),
            qPrintable(said));
    }

    void aSiteLimitsTheCounts()
    {
        DataFormSession s;
        QVERIFY(s.open(server.port()));
        StatusForm form(nullptr);
        form.setStudy(s.study.get(), s.task.get());
        form.slotUpdate();
        const int all = form.statusWidget->matrix->dataCnt();
        const unsigned site = s.study->centers.getVisibleCenters().value(0);
        form.sidVal->setText(QString::number(site));
        form.slotUpdate();
        QCOMPARE(form.siteSpec, QString::number(site));
        QVERIFY(form.statusWidget->matrix->dataCnt() <= all);
        QVERIFY(!form.isSpecChanged());
    }
};

OST_TEST(StatusServerTest)
#include "tst_statusserver.moc"
