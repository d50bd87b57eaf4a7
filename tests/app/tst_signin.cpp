#include "MainWindowRoadTest.h"
#include "MainWindowSession.h"
#include "OstTest.h"
#include "TestSupport.h"
#include "VxServerProcess.h"

#include "app/DEdid.h"
#include "app/TabForm.h"
#include "app/core/Restart.h"
#include "app/menus/ViewPage.h"
#include "dataview/DataForm.h"
#include "dataview/canvas/DataWidget.h"
#include "editcheck/EcRuntime.h"
#include "editcheck/EdcEC.h"
#include "entry/EDC.h"
#include "entry/gui/FieldWidget.h"
#include "entry/gui/VXlineWidget.h"
#include "fax/FaxForm.h"
#include "fax/FaxTree.h"
#include "fax/FaxTreeItem.h"
#include "fax/FaxView.h"
#include "login/EdcUserPerm.h"
#include "model/Field.h"
#include "model/Record.h"
#include "model/Study.h"
#include "net/DB.h"
#include "prefs/gui/PreferenceForm.h"
#include "status/StatusForm.h"
#include "tasks/EdcTask.h"
#include "util/ClientModes.h"
#include "util/PreferenceDb.h"
#include "widgets/ModalSeam.h"
#include "widgets/VXtreeWidget.h"

#include <QApplication>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QFileInfo>
#include <QLegend>
#include <QLegendMarker>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>

namespace {

// The row of the File menu that shows on the menu bar now (each view has
// menus of its own; only the current view's are visible).
QAction *fileMenuRow(QMainWindow &w, const QString &text)
{
    for (QAction *top : w.menuBar()->actions()) {
        if (!top->isVisible() || !top->menu() || top->text().trimmed() != QLatin1String("&File"))
            continue;
        for (QAction *row : top->menu()->actions())
            if (row->text() == text)
                return row;
    }
    return nullptr;
}

} // namespace

// The whole road against the stand-in server: the main window's login
// window signs in, opens the demo study, and the main window shows its
// views in the order and with the rights of the demo user.
class SignInTest : public MainWindowRoadTest
{
    Q_OBJECT

private slots:
    void signsInAndOpensTheDemoStudy()
    {
        DEdid w(nullptr, {}, QString(), QString(), QString(), 0, QStringLiteral("Ostrella"), QStringLiteral("Ost"));
        QVERIFY(signInMainWindow(w, server.port(), QStringLiteral("siteuser"), QStringLiteral("Site254go")));
        QVERIFY(!w.loginForm->isVisible());
        QVERIFY(w.windowTitle().startsWith(QStringLiteral("Ostrella [siteuser@localhost:")));
        QVERIFY(w.study && w.study->getUserPerm());
        QCOMPARE(w.hasViewPerm(2), w.study->getUserPerm()->data_tab);
        QVERIFY(w.tabForm->currentIndex() >= 0);
        // The demo's edit checks compile cleanly; the study has its task set
        // and trigger queue.
        QVERIFY(edcec_handler);
        QCOMPARE(edcec_handler->getErrorCount(), 0);
        QVERIFY(edcec_handler->isEcEnabled());
        QVERIFY(w.edcTask && w.ecTrigger);
        // The handler's page half is installed: a check's preference
        // question reaches the main window's preferences window.
        QCOMPARE(edcec_handler->prefinfo_handler("AutoLogout"), QByteArray::number(w.preferenceForm->timeOut()));

        // Reloading fetches the checks again and tells the pages.
        ModalSeam::setNextAnswer(QStringLiteral("DisplayForm"), 1);
        QVERIFY(server.clearLog());
        emit static_cast<DataForm *>(w.tabForm->widgetAt(2))->ReloadEc(true);
        QVERIFY(server.requestLog().contains("editchecks"));
        QCOMPARE(edcec_handler->getErrorCount(), 0);
        QVERIFY(edcec_handler->isEcEnabled());
        ModalSeam::clear();
        QVERIFY(static_cast<DataForm *>(w.tabForm->widgetAt(2))->ecMode);
        QVERIFY(!w.longJob);

        // Closing the study releases it on the server and brings the login
        // window back with its study list.
        QVERIFY(server.clearLog());
        emit static_cast<ViewPage *>(w.tabForm->widgetAt(2))->CloseStudy();
        QVERIFY(!w.isVisible());
        QVERIFY(w.loginForm->isVisible());
        QTRY_VERIFY_WITH_TIMEOUT(server.requestLog().contains("cmd=releasestudy"), OST_WAIT_MS);
        QVERIFY(!w.edcTask && !w.ecTrigger);
    }

    // The long road of a working day: a fax page filed, a task set built
    // from the dashboard, the page background set to white and a task
    // record open; then File > Close Study, another user signs in and opens
    // the same study. Nothing freed on the way may be used again (the
    // sanitizer build stops at the first use): the fax page read back after
    // its save replaces the record the page showed.
    void aLongSessionClosedAndReopenedAsAnotherUser()
    {
        DEdid w(nullptr, {}, QString(), QString(), QString(), 0, QStringLiteral("Ostrella"), QStringLiteral("Ost"));
        QVERIFY(signInMainWindow(w, server.port(), QStringLiteral("monitor"), QStringLiteral("Monitor254!")));
        w.activateWindow();

        // Faxes: the first fax of the queue, two pages; its visit 1 page
        // read without a patient id is filed as patient 1003's, Final, with
        // the cursor in its visit date. The last page of the set is opened
        // again as saved.
        ModalSeam::setNextAnswer(QStringLiteral("FaxSelect"), 1);
        w.slotGotoEdcTab(6);
        QCOMPARE(w.tabForm->currentIndex(), 6);
        FaxTree *faxes = w.faxForm->faxTree;
        QCOMPARE(faxes->faxCount(), 2);
        FaxTreeItem *page = faxes->faxItem(1);
        QCOMPARE(FaxTree::getFaxName(page), QStringLiteral("2612/0015002"));
        faxes->slotAboutToChange(page);
        QCOMPARE(w.faxForm->currentItem, page);
        QApplication::setActiveWindow(&w);
        if (!QTest::qWaitForWindowActive(&w))
            QSKIP("no active window on this platform");
        DataWidget *faxPage = w.faxForm->faxView->getDataWidget();
        FieldWidget *patient = fieldOf(faxPage, QStringLiteral("PatientID"));
        QVERIFY(patient && patient->line_widget);
        QTest::mouseClick(patient->line_widget, Qt::LeftButton);
        QTest::keyClicks(patient->line_widget, QStringLiteral("1003"));
        QTest::keyClick(patient->line_widget, Qt::Key_Tab);
        QCOMPARE(page->text(FaxTreeItem::ColId), QStringLiteral("1003"));
        FieldWidget *visitDate = fieldOf(faxPage, QStringLiteral("VisitDate"));
        QVERIFY(visitDate && visitDate->line_widget);
        QTest::mouseClick(visitDate->line_widget, Qt::LeftButton);
        QVERIFY(visitDate->line_widget->hasFocus());
        ModalSeam::setNextAnswer(QStringLiteral("MesgForm"), 1);
        w.faxForm->saveAndAdvance(SAVE_FINAL);
        QVERIFY2(page->getFaxStatus() == int(FAX_FINAL), qPrintable(ModalSeam::lastDialog() + ModalSeam::lastText()));
        QCOMPARE(w.faxForm->currentItem, page);
        QVERIFY(page->getRecord() && !page->getRecord()->isNew);

        // The dashboard: its Final marker builds a task set of the final
        // records and goes to the Data view.
        setShowDashView(true);
        w.slotGotoEdcTab(8);
        QCOMPARE(w.tabForm->currentIndex(), 8);
        QTRY_VERIFY_WITH_TIMEOUT(w.statusForm->recordChartView
                && w.statusForm->recordChartView->chart()->legend()->markers(nullptr).size() > 3,
            OST_WAIT_MS);
        ModalSeam::setNextAnswer(QStringLiteral("StatusSelect"), 1);
        ModalSeam::setNextAnswer(QStringLiteral("AskForm"), 1);
        emit w.statusForm->recordChartView->chart()->legend()->markers(nullptr).at(3)->clicked();
        setShowDashView(false);
        QVERIFY(w.edcTask && w.edcTask->taskCount() > 0);
        QTRY_COMPARE_WITH_TIMEOUT(w.tabForm->currentIndex(), 2, OST_WAIT_MS);

        // White page background, from the preferences.
        w.preferenceForm->whiteChk->setChecked(true);
        ModalSeam::setNextAnswer(QStringLiteral("PreferenceForm"), 1);
        w.slotOpenPreference();
        QVERIFY(w.preferenceForm->preference() & PREF_BG_WHITE);

        // A record of the task set open on the Data view.
        ModalSeam::setNextAnswer(QStringLiteral("DisplayForm"), 1);
        QVERIFY(w.dataForm->openFirstTaskRecord(true));
        QTRY_VERIFY_WITH_TIMEOUT(w.dataForm->openPage(), OST_WAIT_MS);

        // File > Close Study, as the Data view's menu does it.
        QAction *close = fileMenuRow(w, QStringLiteral("&Close Study"));
        QVERIFY(close);
        close->trigger();
        QTRY_VERIFY_WITH_TIMEOUT(w.loginForm->isVisible() && !w.isVisible(), OST_WAIT_MS);
        QVERIFY(!w.edcTask && !w.ecTrigger);

        // The site user signs in and opens study 254 again.
        QTRY_VERIFY_WITH_TIMEOUT(w.loginForm->studyList()->topLevelItemCount() > 0, OST_WAIT_MS);
        w.loginForm->nameVal->setText(QStringLiteral("siteuser"));
        w.loginForm->passVal->setText(QStringLiteral("Site254go"));
        w.loginForm->slotLogin();
        QVERIFY(chooseDemoStudy(w));
        QVERIFY(w.windowTitle().startsWith(QStringLiteral("Ostrella [siteuser@localhost:")));
        QVERIFY(w.study && w.study->getDB() && w.study->getDB()->userName == QLatin1String("siteuser"));
        w.slotGotoEdcTab(2);
        QCOMPARE(w.tabForm->currentIndex(), 2);
    }

    // After Close Study the login window shows the study list again, with
    // the login name and the password field as they stood. A password typed
    // there is a new sign-in that the server checks: a wrong one opens no
    // study, on the old session or any other.
    void aPasswordTypedAfterCloseStudyIsChecked()
    {
        DEdid w(nullptr, {}, QString(), QString(), QString(), 0, QStringLiteral("Ostrella"), QStringLiteral("Ost"));
        QVERIFY(signInMainWindow(w, server.port(), QStringLiteral("siteuser"), QStringLiteral("Site254go")));
        emit static_cast<ViewPage *>(w.tabForm->widgetAt(2))->CloseStudy();
        QTRY_VERIFY_WITH_TIMEOUT(w.loginForm->studyList()->topLevelItemCount() > 0, OST_WAIT_MS);
        QVERIFY(w.loginForm->studyFm->isVisible());

        QVERIFY(server.clearLog());
        w.loginForm->passVal->setFocus();
        w.loginForm->passVal->selectAll();
        QTest::keyClicks(w.loginForm->passVal, QStringLiteral("wrong-one"));
        QTest::keyClick(w.loginForm->passVal, Qt::Key_Return);
        // OK opens nothing: the list of the session signed in before went
        // with the typed password, and the server refuses the new one.
        w.loginForm->slotOk();
        QVERIFY(!w.isVisible() && !w.tabForm->isVisible());
        QVERIFY(!w.study);
        QTRY_VERIFY_WITH_TIMEOUT(
            w.loginForm->loginMesgLbl->text().startsWith(QStringLiteral("Authorization error:")), OST_WAIT_MS);
        QVERIFY(server.requestLog().contains("authorize"));
        QVERIFY(!w.loginForm->studyFm->isVisible());
        QCOMPARE(w.loginForm->studyList()->topLevelItemCount(), 0);
        w.loginForm->slotOk();
        QVERIFY(!w.isVisible() && !w.tabForm->isVisible());

        // The right password signs in again and the study opens.
        w.loginForm->passVal->selectAll();
        QTest::keyClicks(w.loginForm->passVal, QStringLiteral("Site254go"));
        QTest::keyClick(w.loginForm->passVal, Qt::Key_Return);
        QVERIFY(chooseDemoStudy(w));
    }

    void droppedConnectionRestartsWithNoConnection()
    {
        QStringList started;
        int endedWith = -1;
        Restart::setStarter([&started](const QString &, const QStringList &args) {
            started = args;
            return true;
        });
        Restart::setEnder([&endedWith](int status) { endedWith = status; });
        {
            DEdid w(nullptr, {}, QString(), QString(), QString(), 0, QStringLiteral("Ostrella"), QStringLiteral("Ost"));
            w.restartArgs = { QStringLiteral("-roamx") };
            QVERIFY(signInMainWindow(w, server.port(), QStringLiteral("siteuser"), QStringLiteral("Site254go")));
            server.stop();
            QTRY_COMPARE_WITH_TIMEOUT(endedWith, 2, OST_WAIT_MS);
            QCOMPARE(started, QStringList({ "-roamx", "-start=NoConnection" }));
            QCOMPARE(w.studySetting.logout, 3);
        }
        Restart::setStarter(nullptr);
        Restart::setEnder(nullptr);
        QString error;
        QVERIFY2(server.restart(&error), qPrintable(error));
    }
};
OST_TEST(SignInTest)

#include "tst_signin.moc"
