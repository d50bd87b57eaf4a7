// The edit checks run on the page of the window they are back in, through
// the real main window against the stand-in server: the Faxes page's Final
// after the Data page showed patient 2001's enrolment (plate 1), and the
// Data page's save after the Faxes page worked on a vital signs fax
// (plate 2). Each page's exit check assigns a field of its own plate, which
// the page's save stores beside what was typed; no check says a variable
// is missing from the other page's plate.

#include "AttachSteps.h"
#include "FaxSteps.h"
#include "FreshStoreRoadTest.h"
#include "HangGuard.h"
#include "MainWindowRoadTest.h"
#include "MainWindowSession.h"
#include "OstTest.h"
#include "TestSupport.h"
#include "VxServerProcess.h"

#include "app/menus/DataMenu.h"
#include "app/menus/EdcMenu.h"
#include "dataview/DataForm.h"
#include "entry/EDC.h"
#include "entry/gui/FieldWidget.h"
#include "fax/FaxForm.h"
#include "fax/FaxTree.h"
#include "fax/FaxTreeItem.h"
#include "fax/FaxView.h"
#include "login/gui/InputForm.h"
#include "widgets/ModalSeam.h"

#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace checkspage {

// The enrolment's page check (plate 1) with `statement` first, as the
// study's setup holds it when the study opens: true once written.
inline bool enrolmentExitCheckDoes(const QString &dataDir, const QByteArray &statement)
{
    return attachsteps::editCheckDoes(dataDir, "edit check_consent()\n{\n", "    " + statement);
}

} // namespace checkspage

using namespace checkspage;

class ChecksPageRoadTest : public FreshStoreRoadTest
{
    Q_OBJECT

private slots:
    void theFaxFinalRunsTheFaxPagesChecks_data()
    {
        QTest::addColumn<bool>("enrolmentShownBefore");
        QTest::addColumn<bool>("batchValidate");
        QTest::newRow("the Data page opens the enrolment") << false << false;
        QTest::newRow("and Batch Validates the open pages") << false << true;
        QTest::newRow("on the plate it showed before") << true << false;
    }

    // The new fax 2612/0016001 is patient 2001's baseline vital signs,
    // which the server does not hold yet, read as systolic pressure 118;
    // Weight 070.0 is typed on it. The Data page opens patient 2001's
    // enrolment: on a page it draws anew, or on the one it drew for
    // patient 1001's.
    void theFaxFinalRunsTheFaxPagesChecks()
    {
        QFETCH(bool, enrolmentShownBefore);
        QFETCH(bool, batchValidate);
        const ost::HangGuard guard(60);
        QVERIFY(attachsteps::vitalsExitCheckDoes(server.dataDir(), "SYSBP = 120;"));
        auto w = makeMainWindow();
        QVERIFY(signInMainWindow(*w, server.port(), QStringLiteral("monitor"), QStringLiteral("Monitor254!")));
        auto *form = static_cast<DataForm *>(w->tabForm->widgetAt(2));
        if (enrolmentShownBefore) {
            QVERIFY(showView(*w, 2));
            QVERIFY(openFromTree(form, 1, 1001, 0, 1));
        }
        FaxForm *faxes = faxesWithNewPages(*w, 2);
        QVERIFY(faxes && QTest::qWaitForWindowActive(w.get()));
        QVERIFY(faxsteps::clickRow(faxes->faxTree, QStringLiteral("2612/0016001")));
        const QByteArray keys = "id=2001&visit=1&plate=2";
        QVERIFY(server.storedPage(keys).isEmpty());
        QVERIFY(faxsteps::typeOnFax(faxes, QStringLiteral("Weight"), QStringLiteral("070.0")));
        QTRY_VERIFY(faxes->finalBtn->isEnabled());

        QVERIFY(showView(*w, 2));
        if (batchValidate)
            attachsteps::chooseModeLevel(static_cast<DataMenu *>(w->edcMenu->menuSet(2)), EDC_WORK_EDIT, 1);
        QVERIFY(openFromTree(form, 2, 2001, 0, 1));
        if (batchValidate) {
            QVERIFY(attachsteps::validateOpenPages(*w, 7));
            QVERIFY2(server.storedPage("id=2001&visit=0&plate=1").startsWith("d|1|7|"),
                server.storedPage("id=2001&visit=0&plate=1").constData());
        }
        w->slotGotoEdcTab(6);
        QTRY_VERIFY(faxes->isVisible());
        QCOMPARE(fieldOf(faxes->faxView->getDataWidget(), QStringLiteral("Weight"))->line_widget->text(),
            QStringLiteral("070.0"));

        const faxsteps::MonitorPassword password;
        ModalSeam::clear();
        // A message is answered as the user closes it, and named below.
        ModalSeam::setNextAnswer(QStringLiteral("MesgForm"), 1);
        faxes->slotSaveFinal();
        QTRY_VERIFY2(server.storedPage(keys).startsWith("d|1|"), server.storedPage(keys).constData());
        QVERIFY2(ModalSeam::lastDialog().isEmpty(), qPrintable(ModalSeam::lastText()));
        QVERIFY2(server.storedPage(keys).contains("|070.0|120|"), server.storedPage(keys).constData());
    }

    // The Data page opens patient 1001's enrolment, Sex 2 on it, and
    // Initials XYZ is typed; the Faxes page then works on the vital signs
    // fax 2612/0016001. The enrolment's page check sets Sex to 1.
    void theDataPageSaveRunsItsOwnChecks()
    {
        const ost::HangGuard guard(60);
        QVERIFY(enrolmentExitCheckDoes(server.dataDir(), "SEX = 1;"));
        auto w = makeMainWindow();
        DataForm *form = signedInDataView(*w, server.port(), QStringLiteral("monitor"), QStringLiteral("Monitor254!"));
        QVERIFY(form);
        const QByteArray keys = "id=1001&visit=0&plate=1";
        QVERIFY2(server.storedPage(keys).contains("|ABC|12/03/1970|2|1|09:30|"), server.storedPage(keys).constData());
        QVERIFY(openFromTree(form, 1, 1001, 0, 1));
        QVERIFY(typeAndLeave(form, QStringLiteral("Initials"), QStringLiteral("XYZ")));

        FaxForm *faxes = faxesWithNewPages(*w, 2);
        QVERIFY(faxes && QTest::qWaitForWindowActive(w.get()));
        QVERIFY(faxsteps::clickRow(faxes->faxTree, QStringLiteral("2612/0016001")));
        QVERIFY(faxsteps::typeOnFax(faxes, QStringLiteral("Weight"), QStringLiteral("070.0")));

        QVERIFY(showView(*w, 2));
        QCOMPARE(fieldOf(form, QStringLiteral("Initials"))->line_widget->text(), QStringLiteral("XYZ"));
        const faxsteps::MonitorPassword password;
        ModalSeam::clear();
        ModalSeam::setNextAnswer(QStringLiteral("MesgForm"), 1);
        form->incompleteBtn->click();
        QTRY_VERIFY2(server.storedPage(keys).contains("|XYZ|"), server.storedPage(keys).constData());
        QVERIFY2(ModalSeam::lastDialog().isEmpty(), qPrintable(ModalSeam::lastText()));
        QVERIFY2(server.storedPage(keys).contains("|XYZ|12/03/1970|1|1|09:30|"), server.storedPage(keys).constData());
    }
};
OST_TEST(ChecksPageRoadTest)

#include "tst_checkspageroad.moc"
