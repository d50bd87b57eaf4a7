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
#include "login/EdcUserPerm.h"
#include "model/Study.h"
#include "net/DB.h"
#include "prefs/gui/PreferenceForm.h"
#include "util/PreferenceDb.h"
#include "widgets/ModalSeam.h"
#include "widgets/VXtreeWidget.h"

#include <QComboBox>
#include <QFileInfo>
#include <QLineEdit>
#include <QSettings>
#include <QTemporaryDir>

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
