// A key change the server refuses, through the real main window against
// the stand-in server: the save error says why in the server's own words,
// also when the new keys' lock is given back after the refusal; the same
// change then goes through and the store holds the page at its new keys.

#include "AttachSteps.h"
#include "MainWindowRoadTest.h"
#include "MainWindowSession.h"
#include "OstTest.h"
#include "VxServerProcess.h"
#include "WhenModal.h"

#include "app/menus/DataMenu.h"
#include "app/menus/EdcMenu.h"
#include "dataview/DataForm.h"
#include "dataview/KeyForm.h"
#include "login/gui/InputForm.h"
#include "net/DB.h"
#include "widgets/ModalSeam.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTextEdit>

class KeyChangeCauseTest : public MainWindowRoadTest
{
    Q_OBJECT

    // Page > Change Keys of the open enrolment page of patient 1002 to
    // patient 1005, saved final, the password asked answered.
    static void changeTo1005(DEdid &w)
    {
        whenModal<KeyForm>([](KeyForm *dialog) {
            fillKeyChange(dialog, 1002, 0, 1, 1005, 0, QStringLiteral("Patient misread"));
            whenModal<InputForm>([](InputForm *prompt) {
                if (prompt->nameVal->isVisible())
                    prompt->nameVal->setText(QStringLiteral("monitor"));
                prompt->inputVal->setText(QStringLiteral("Monitor254!"));
                prompt->okBtn->click();
            });
            dialog->accept();
        });
        static_cast<DataMenu *>(w.edcMenu->menuSet(2))->pageMenu()->row(EDC_DataPageFixKey)->trigger();
    }

private slots:
    // A key change is a save of the page too. The session set up again after
    // an upload refused at once (the page it goes to is another user's) is
    // refused the patient's lock, and another session changes the open
    // enrolment page meanwhile: Page > Change Keys takes the lock again,
    // reads the page anew, moves nothing and says who changed it.
    void aPageChangedWhileItsLockWasLostIsNotMoved()
    {
        auto w = makeMainWindow();
        DataForm *form = signedInDataView(*w, server.port(), QStringLiteral("monitor"), QStringLiteral("Monitor254!"));
        QVERIFY(form);
        QVERIFY(openFromTree(form, 1, 1002, 0, 1));
        DB *db = w->study->getDB();
        QCOMPARE(attachsteps::refusedLocksAtResume(server, db, "id=1001&visit=1&plate=3", 1001, 1, 3),
            QStringList { DB::lockPath(1002).path() });
        QVERIFY(attachsteps::storedByAnotherSession(server, "1002", "id=1002&visit=0&plate=1",
            "d|1|4|2645R0001004|254|1|0|1002|DEF|01/01/1980|1|1|10:06|1|*|*|\r\n"));
        const QByteArray theirs = server.storedPage("id=1002&visit=0&plate=1");
        QVERIFY2(theirs.contains("|10:06|1|monitor "), theirs.constData());

        ModalSeam::clear();
        ModalSeam::setNextAnswer(QStringLiteral("MesgForm"), 1);
        server.clearLog();
        changeTo1005(*w);
        QCOMPARE(ModalSeam::lastTitle(), QStringLiteral("Ostrella - Save Error"));
        QVERIFY2(ModalSeam::lastText().startsWith(
                     QLatin1String("The page was not saved: another session changed it (by monitor on ")),
            qPrintable(ModalSeam::lastText()));
        QVERIFY2(!server.requestLog().contains("cmd=changekeys"), server.requestLog().constData());
        QCOMPARE(server.storedPage("id=1002&visit=0&plate=1"), theirs);
        QVERIFY(server.storedPage("id=1005&visit=0&plate=1").isEmpty());
    }

    void theRefusalSaysWhy_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("reason");
        QTest::newRow("the store held") << 503 << "The store is busy";
        QTest::newRow("queries at the new keys")
            << 403 << "No permission to delete the queries and reasons at the new keys";
        QTest::newRow("not changed") << 500 << "The keys could not be changed";
    }

    void theRefusalSaysWhy()
    {
        QFETCH(int, status);
        QFETCH(QString, reason);
        const QByteArray before = server.storedPage("id=1002&visit=0&plate=1");
        QVERIFY(before.startsWith("d|"));
        auto w = makeMainWindow();
        DataForm *form = signedInDataView(*w, server.port(), QStringLiteral("monitor"), QStringLiteral("Monitor254!"));
        QVERIFY(form);
        QVERIFY(openFromTree(form, 1, 1002, 0, 1));
        QVERIFY(server.faultStatus(QStringLiteral("changekeys"), status, reason));
        ModalSeam::setNextAnswer(QStringLiteral("MesgForm"), 1);
        server.clearLog();
        changeTo1005(*w);
        server.clearFaults();
        QVERIFY2(server.requestLog().contains("cmd=changekeys"), "the key change was never sent");
        QCOMPARE(ModalSeam::lastDialog(), QStringLiteral("MesgForm"));
        QCOMPARE(ModalSeam::lastTitle(), QStringLiteral("Ostrella - Save Error"));
        QVERIFY2(ModalSeam::lastText().contains(QStringLiteral("Error in saving record changes.<br>Cause: ") + reason),
            qPrintable(ModalSeam::lastText()));
        QCOMPARE(server.storedPage("id=1002&visit=0&plate=1"), before);
        QVERIFY(server.storedPage("id=1005&visit=0&plate=1").isEmpty());
    }

    // After a refusal, the same change goes through: the page is at
    // patient 1005 and no longer at 1002.
    void thenTheChangeGoesThrough()
    {
        auto w = makeMainWindow();
        DataForm *form = signedInDataView(*w, server.port(), QStringLiteral("monitor"), QStringLiteral("Monitor254!"));
        QVERIFY(form);
        QVERIFY(openFromTree(form, 1, 1002, 0, 1));
        QVERIFY(server.faultStatus(QStringLiteral("changekeys"), 503, QStringLiteral("The store is busy")));
        ModalSeam::setNextAnswer(QStringLiteral("MesgForm"), 1);
        changeTo1005(*w);
        server.clearFaults();
        QVERIFY(ModalSeam::lastText().contains(QStringLiteral("The store is busy")));
        ModalSeam::clear();
        QCOMPARE(openFromTree(form, 1, 1002, 0, 1) != nullptr, true);
        changeTo1005(*w);
        QCOMPARE(ModalSeam::lastDialog(), QString());
        const QByteArray moved = server.storedPage("id=1005&visit=0&plate=1");
        QVERIFY2(moved.startsWith("d|1|"), moved.constData());
        QVERIFY2(moved.contains("|254|1|000|01005|DEF|01/01/1980|"), moved.constData());
        QVERIFY(server.storedPage("id=1002&visit=0&plate=1").isEmpty());
    }
};
OST_TEST(KeyChangeCauseTest)
#include "tst_keychangecause.moc"
