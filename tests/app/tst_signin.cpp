#include "OstTest.h"
#include "TestSupport.h"
#include "VxServerProcess.h"

#include "app/DEdid.h"
#include "app/Restart.h"
#include "app/TabForm.h"
#include "app/ViewPage.h"
#include "dataview/DataForm.h"
#include "editcheck/EcRuntime.h"
#include "editcheck/EdcEC.h"
#include "entry/EDC.h"
#include "fax/FaxForm.h"
#include "fax/FaxTree.h"
#include "fax/FaxTreeItem.h"
#include "fax/FaxView.h"
#include "login/EdcUserPerm.h"
#include "model/Study.h"
#include "net/DB.h"
#include "prefs/gui/PreferenceForm.h"
#include "status/StatusForm.h"
#include "tasks/EdcTask.h"
#include "util/ClientModes.h"
#include "util/PreferenceDb.h"
#include "widgets/ModalSeam.h"
#include "widgets/VXtreeWidget.h"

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

// Signs in with the fields as given and picks study 254 from the list.
bool openDemoStudy(DEdid &w)
{
    if (!QTest::qWaitFor([&w] { return w.loginForm->studyList()->topLevelItemCount() > 0; }, OST_WAIT_MS))
        return false;
    VXtreeWidget *list = w.loginForm->studyList();
    QTreeWidgetItem *demo = nullptr;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        if (list->topLevelItem(i)->text(0).trimmed() == QLatin1String("254"))
            demo = list->topLevelItem(i);
    if (!demo)
        return false;
    list->setCurrentItem(demo);
    w.loginForm->slotOk();
    return QTest::qWaitFor([&w] { return w.tabForm && w.tabForm->isVisible(); }, OST_WAIT_MS);
}

} // namespace

// The whole road against the stand-in server: the main window's login
// window signs in, opens the demo study, and the main window shows its
// views in the order and with the rights of the demo user.
class SignInTest : public QObject
{
    Q_OBJECT
    QTemporaryDir home;
    ost::VxServerProcess server;

private slots:
    void initTestCase()
    {
        QVERIFY(home.isValid());
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, home.filePath(QStringLiteral("ini")));
        QString error;
        QVERIFY2(server.start(&error), qPrintable(error));
        DB::addCertificateAuthorities(QFileInfo(ost::VxServerProcess::caFile()).absolutePath());
    }

    void signsInAndOpensTheDemoStudy()
    {
        DEdid w(nullptr, {}, QString(), QString(), QString(), 0, QStringLiteral("Ostrella"), QStringLiteral("Ost"));
        w.loginForm->serverBox->setEditText(QStringLiteral("localhost:%1").arg(server.port()));
        w.loginForm->nameVal->setText(QStringLiteral("siteuser"));
        w.loginForm->passVal->setText(QStringLiteral("Site254go"));
        w.loginForm->slotLogin(true);
        QTRY_VERIFY_WITH_TIMEOUT(w.loginForm->studyList()->topLevelItemCount() > 0, OST_WAIT_MS);
        VXtreeWidget *list = w.loginForm->studyList();
        QTreeWidgetItem *demo = nullptr;
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            if (list->topLevelItem(i)->text(0).trimmed() == QLatin1String("254"))
                demo = list->topLevelItem(i);
        QVERIFY(demo);
        list->setCurrentItem(demo);
        w.loginForm->slotOk();
        QTRY_VERIFY_WITH_TIMEOUT(w.tabForm && w.tabForm->isVisible(), OST_WAIT_MS);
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

    // After Close Study the login window shows the study list again, with
    // the login name and the password field as they stood. A password typed
    // there is a new sign-in that the server checks: a wrong one opens no
    // study, on the old session or any other.
    void aPasswordTypedAfterCloseStudyIsChecked()
    {
        DEdid w(nullptr, {}, QString(), QString(), QString(), 0, QStringLiteral("Ostrella"), QStringLiteral("Ost"));
        w.loginForm->serverBox->setEditText(QStringLiteral("localhost:%1").arg(server.port()));
        w.loginForm->nameVal->setText(QStringLiteral("siteuser"));
        w.loginForm->passVal->setText(QStringLiteral("Site254go"));
        w.loginForm->slotLogin(true);
        QVERIFY(openDemoStudy(w));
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
        QVERIFY(openDemoStudy(w));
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
            w.loginForm->serverBox->setEditText(QStringLiteral("localhost:%1").arg(server.port()));
            w.loginForm->nameVal->setText(QStringLiteral("siteuser"));
            w.loginForm->passVal->setText(QStringLiteral("Site254go"));
            w.loginForm->slotLogin(true);
            QTRY_VERIFY_WITH_TIMEOUT(w.loginForm->studyList()->topLevelItemCount() > 0, OST_WAIT_MS);
            VXtreeWidget *list = w.loginForm->studyList();
            for (int i = 0; i < list->topLevelItemCount(); ++i)
                if (list->topLevelItem(i)->text(0).trimmed() == QLatin1String("254"))
                    list->setCurrentItem(list->topLevelItem(i));
            w.loginForm->slotOk();
            QTRY_VERIFY_WITH_TIMEOUT(w.tabForm && w.tabForm->isVisible(), OST_WAIT_MS);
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
