// Rights the running main window applies, as the user of each meets them:
// signed in to vxserver through the login window, study 254 opened by the
// main window's own steps, the page opened from the record tree.

#include "MainWindowRoadTest.h"
#include "MainWindowSession.h"
#include "OstTest.h"
#include "TestSupport.h"
#include "VxServerProcess.h"
#include "WhenModal.h"

#include "app/menus/DataMenu.h"
#include "app/menus/EdcMenu.h"
#include "dataview/DataForm.h"
#include "dataview/RecordTree.h"
#include "dataview/canvas/CrfView.h"
#include "entry/EDC.h"
#include "login/gui/InputForm.h"
#include "login/gui/PasswdForm.h"
#include "media/gui/zoom/ZoomForm.h"
#include "model/Study.h"
#include "net/DB.h"
#include "tasks/gui/AllSelect.h"
#include "util/gui/FileDialogs.h"
#include "widgets/ModalSeam.h"
#include "widgets/VXcomboBox.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>
#include <QWindow>

#include <functional>

namespace {

// Types at the keyboard into the widget: each key reaches it through its
// window, as the platform delivers keys, so that every filter on the way
// sees it as it sees a user's keys.
void typeAtKeyboard(QWidget *w, const QString &text)
{
    w->setFocus(Qt::OtherFocusReason);
    QWindow *window = w->window()->windowHandle();
    for (const QChar c : text)
        QTest::keyClick(window, c.toLatin1());
}

} // namespace

// The snapshot button of the page image saves the page only for a user
// with the right to print and save images: the site user has none, the
// monitor has it. (The demo's page images are all of site 3, which the site
// user does not see: the server gets one for site 1.)
class SaveImageRightTest : public MainWindowRoadTest
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        MainWindowRoadTest::initTestCase();
        // Patient 1001's Week 3 vital signs, received as a page image.
        QImage page(850, 1100, QImage::Format_RGB32);
        page.fill(Qt::white);
        QVERIFY(page.save(server.dataDir() + QStringLiteral("/studies/254/images/2612_0600001.png")));
        QFile records(server.dataDir() + QStringLiteral("/studies/254/records.txt"));
        QVERIFY(records.open(QIODevice::Append));
        records.write("d|1|1|2612/0600001|254|2|3|1001|19/11/2026|80.1|124|35|0|1|monitor 26/11/19 10:00:00|"
                      "monitor 26/11/19 10:00:00|\n");
        records.close();
        QFile::remove(server.dataDir() + QStringLiteral("/store.sqlite"));
        QString error;
        QVERIFY2(server.restart(&error), qPrintable(error));
    }

    void cleanup()
    {
        ModalSeam::clear();
        FileDialogSeam::clearAnswers();
    }

    void snapshotFollowsTheRight_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("saves");
        QTest::newRow("site user, no right to save images") << "siteuser"
                                                            << "Site254go" << false;
        QTest::newRow("monitor") << "monitor"
                                 << "Monitor254!" << true;
    }

    void snapshotFollowsTheRight()
    {
        QFETCH(QString, user);
        QFETCH(QString, password);
        QFETCH(bool, saves);
        auto w = makeMainWindow();
        QVERIFY(signInMainWindow(*w, server.port(), user, password));
        QVERIFY(showView(*w, 2));
        auto *form = static_cast<DataForm *>(w->tabForm->widgetAt(2));

        // Patient 1001, Week 3, Vital signs: a received page image.
        QVERIFY(openFromTree(form, 1, 1001, 3, 2));
        CrfView *view = form->crfView();
        QCOMPARE(view->getImageName(), QStringLiteral("2612/0600001"));
        Study *study = form->study();
        QTRY_VERIFY(study->getPixmap(view->getImageName(), QColor(), QColor()));

        // Hovering the page image brings up its strip.
        QEvent enter(QEvent::Enter);
        QApplication::sendEvent(view, &enter);
        ZoomForm *strip = view->getZoomPanel();
        QTRY_VERIFY(strip->zoomFm->isVisible());
        QCOMPARE(strip->snapBtn->isVisible(), saves);

        const QString file = home.filePath(user + QStringLiteral("-page.png"));
        FileDialogSeam::setNextAnswer({ file });
        QTest::mouseClick(strip->snapBtn, Qt::LeftButton);
        QCOMPARE(QFileInfo::exists(file), saves);
        if (saves)
            QVERIFY(!QImage(file).isNull());
    }
};
OST_TEST(SaveImageRightTest)

// The "|" filter of the entry widgets works once the user is signed in: the
// login window takes a password that holds "|", and so do the change of
// password and the signature prompt afterwards; other fields refuse it. The
// keys are typed at the keyboard, through the widgets' windows.
class PipeAfterSignInTest : public MainWindowRoadTest
{
    Q_OBJECT

private slots:
    void passwordWithPipeChangedSignedInAndSigned()
    {
        const QString newPassword = QStringLiteral("Pipe|254go");
        {
            auto w = makeMainWindow();
            QTRY_VERIFY(w->loginForm->isVisible());
            // Before sign-in nothing is filtered.
            typeAtKeyboard(w->loginForm->nameVal, QStringLiteral("a|b"));
            QCOMPARE(w->loginForm->nameVal->text(), QStringLiteral("a|b"));
            typeAtKeyboard(w->loginForm->passVal, QStringLiteral("a|b"));
            QCOMPARE(w->loginForm->passVal->text(), QStringLiteral("a|b"));

            QVERIFY(signInMainWindow(*w, server.port(), QStringLiteral("siteuser"), QStringLiteral("Site254go")));
            // Signed in: a plain entry field refuses the "|".
            QLineEdit plain;
            plain.show();
            QVERIFY(QTest::qWaitForWindowExposed(&plain));
            typeAtKeyboard(&plain, QStringLiteral("x|y"));
            QCOMPARE(plain.text(), QStringLiteral("xy"));

            // The new password is typed twice, "|" and all, and sent.
            bool typed = false;
            whenModal<PasswdForm>([&](PasswdForm *form) {
                typeAtKeyboard(form->newpass, newPassword);
                typeAtKeyboard(form->confirm, newPassword);
                typed = form->newpass->text() == newPassword && form->confirm->text() == newPassword;
                form->okBtn->click();
            });
            w->slotChangePassword();
            QVERIFY(typed);
        }

        // A new run signs in with it, typed into the login window.
        auto w = makeMainWindow();
        QTRY_VERIFY(w->loginForm->isVisible());
        w->loginForm->serverBox->setEditText(QStringLiteral("localhost:%1").arg(server.port()));
        typeAtKeyboard(w->loginForm->nameVal, QStringLiteral("siteuser"));
        typeAtKeyboard(w->loginForm->passVal, newPassword);
        QCOMPARE(w->loginForm->passVal->text(), newPassword);
        w->loginForm->slotLogin(true);
        QVERIFY(chooseDemoStudy(*w));

        // The signature prompt takes it too.
        QString prompted;
        whenModal<InputForm>([&](InputForm *prompt) {
            // Once a study is open the prompt asks for the login name too.
            if (prompt->nameVal->isVisible())
                typeAtKeyboard(prompt->nameVal, QStringLiteral("siteuser"));
            typeAtKeyboard(prompt->inputVal, newPassword);
            prompted = prompt->inputVal->text();
            prompt->okBtn->click();
        });
        QVERIFY(EDC::verifyPassword(QStringLiteral("Please enter password."), false, false, true));
        QCOMPARE(prompted, newPassword);
    }

    // The signature prompt's login name takes "|" as the login window does,
    // and compares it whole with the sign-in: a login that holds "|" signs
    // as typed, and "moni|tor" typed for the monitor is no signature of the
    // monitor's, as the "|" dropped on the way would make it.
    void theSignaturePromptsLoginNameKeepsItsPipe()
    {
        auto w = makeMainWindow();
        QVERIFY(signInMainWindow(*w, server.port(), QStringLiteral("monitor"), QStringLiteral("Monitor254!")));
        QString typed;
        QString said;
        whenModal<InputForm>([&](InputForm *prompt) {
            QVERIFY(prompt->nameVal->isVisible());
            typeAtKeyboard(prompt->nameVal, QStringLiteral("moni|tor"));
            typeAtKeyboard(prompt->inputVal, QStringLiteral("Monitor254!"));
            typed = prompt->nameVal->text();
            prompt->signBtn->click();
            said = prompt->mesgLbl->text();
        });
        QVERIFY(!EDC::verifyPassword(QStringLiteral("Please enter password:"), false, true, true));
        QCOMPARE(typed, QStringLiteral("moni|tor"));
        QCOMPARE(said, QStringLiteral("Error: username and password are incorrect."));

        // The login name typed as signed in signs.
        int result = -1;
        whenModal<InputForm>([&](InputForm *prompt) {
            typeAtKeyboard(prompt->nameVal, QStringLiteral("monitor"));
            typeAtKeyboard(prompt->inputVal, QStringLiteral("Monitor254!"));
            prompt->signBtn->click();
            result = prompt->result;
        });
        QVERIFY(EDC::verifyPassword(QStringLiteral("Please enter password:"), false, true, true));
        QCOMPARE(result, 2);
    }
};
OST_TEST(PipeAfterSignInTest)

// Change Mode & Level: it sets the patient import command with the work
// mode (the monitor in Modify may import patient pages, in View not), and
// opens on what is in force.
class ModeLevelImportTest : public MainWindowRoadTest
{
    Q_OBJECT

    static void chooseMode(DataMenu *menu, int mode)
    {
        whenModal<AllSelect>([mode](AllSelect *dialog) {
            dialog->getModeBox()->setCurrentIndex(mode);
            dialog->okBtn->click();
        });
        menu->selectMenu()->row(EDC_DataSelectModeLevel)->trigger();
    }

private slots:
    void importFollowsTheMode()
    {
        auto w = makeMainWindow();
        QVERIFY(signInMainWindow(*w, server.port(), QStringLiteral("monitor"), QStringLiteral("Monitor254!")));
        QVERIFY(showView(*w, 2));
        auto *menu = static_cast<DataMenu *>(w->edcMenu->menuSet(2));
        QAction *import = menu->patientMenu()->row(EDC_DataPatientImport);
        QAction *add = menu->patientMenu()->row(EDC_DataPatientAdd);
        QVERIFY(import && add);
        QVERIFY(import->isEnabled());

        chooseMode(menu, EDC_WORK_VIEW);
        QVERIFY(!add->isEnabled());
        QVERIFY(!import->isEnabled());

        chooseMode(menu, EDC_WORK_MODIFY);
        QVERIFY(import->isEnabled());
    }

    // Change Mode & Level opens on the mode, level and edit-check choice in
    // force, whatever was chosen before: View with the checks off, then
    // Validate at level 3 with the checks on.
    void theDialogOpensOnWhatIsInForce()
    {
        auto w = makeMainWindow();
        QVERIFY(signInMainWindow(*w, server.port(), QStringLiteral("monitor"), QStringLiteral("Monitor254!")));
        QVERIFY(showView(*w, 2));
        auto *menu = static_cast<DataMenu *>(w->edcMenu->menuSet(2));
        QAction *change = menu->selectMenu()->row(EDC_DataSelectModeLevel);
        struct Choice
        {
            int mode;
            int level;
            bool checks;
        };
        const Choice choices[] = { { EDC_WORK_VIEW, 0, false }, { EDC_WORK_VALIDATE, 3, true } };
        for (const Choice &c : choices) {
            whenModal<AllSelect>([&c](AllSelect *dialog) {
                dialog->getModeBox()->setCurrentIndex(c.mode);
                if (c.level > 0)
                    for (int i = 0; i < dialog->levelBox->count(); ++i)
                        if (dialog->levelBox->itemText(i).section(QLatin1Char(' '), 0, 0).toInt() == c.level)
                            dialog->levelBox->setCurrentIndex(i);
                dialog->okBtn->click();
            });
            change->trigger();
            int mode = -1, level = -1;
            bool checks = !c.checks;
            whenModal<AllSelect>([&](AllSelect *dialog) {
                mode = dialog->getModeBox()->currentIndex();
                level = dialog->levelBox->currentText().section(QLatin1Char(' '), 0, 0).toInt();
                checks = dialog->ecChk->isChecked();
                dialog->cancelBtn->click();
            });
            change->trigger();
            QCOMPARE(mode, c.mode);
            if (c.level > 0)
                QCOMPARE(level, c.level);
            QCOMPARE(checks, c.checks);
        }
    }
};
OST_TEST(ModeLevelImportTest)

// Import Patient CRFs follows the patient-import right (tab 27) from the
// moment the study opens, not the data-import right (tab 24).
class PatientImportRightTest : public MainWindowRoadTest
{
    Q_OBJECT

    // The monitor's tabs become the given ranges.
    bool setMonitorTabs(const QByteArray &tabs)
    {
        QFile perms(server.dataDir() + QStringLiteral("/studies/254/perms/monitor.xml"));
        if (!perms.open(QIODevice::ReadOnly))
            return false;
        QByteArray xml = perms.readAll();
        perms.close();
        const qsizetype from = xml.indexOf("<OSTTABS>");
        const qsizetype to = xml.indexOf("</OSTTABS>");
        if (from < 0 || to < from)
            return false;
        const QByteArray element = QByteArray("<OSTTABS>").append(tabs);
        xml.replace(from, to - from, element);
        return perms.open(QIODevice::WriteOnly | QIODevice::Truncate) && perms.write(xml) == xml.size();
    }

private slots:
    void theRowFollowsThePatientImportRight_data()
    {
        QTest::addColumn<QByteArray>("tabs");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("patient import, no data import") << QByteArray("1-23,25-31") << true;
        QTest::newRow("data import, no patient import") << QByteArray("1-26,28-31") << false;
    }

    void theRowFollowsThePatientImportRight()
    {
        QFETCH(QByteArray, tabs);
        QFETCH(bool, enabled);
        QVERIFY(setMonitorTabs(tabs));
        auto w = makeMainWindow();
        QVERIFY(signInMainWindow(*w, server.port(), QStringLiteral("monitor"), QStringLiteral("Monitor254!")));
        QVERIFY(showView(*w, 2));
        auto *menu = static_cast<DataMenu *>(w->edcMenu->menuSet(2));
        QAction *import = menu->patientMenu()->row(EDC_DataPatientImport);
        QVERIFY(import);
        QCOMPARE(import->isEnabled(), enabled);
    }
};
OST_TEST(PatientImportRightTest)

#include "tst_userrights.moc"
