#include "DataFormFixture.h"
#include "OstTest.h"
#include "SignedDemo.h"

#include "login/gui/InputForm.h"
#include "login/gui/LoginForm.h"
#include "model/Record.h"

#include <QTimer>

// The password prompt of a save answered from the keyboard, on the demo
// study whose vital signs plate is signed and whose monitor gives the
// password at every save: the password typed and Return pressed.
class SigningPromptTest : public QObject
{
    Q_OBJECT
    ost::VxServerProcess server;

private slots:
    void initTestCase()
    {
        QString why;
        if (!startSignedDemo(server, &why))
            QSKIP(qPrintable(why));
        QVERIFY(trustTestServer());
    }

    void cleanup()
    {
        EDC::setPasswordPrompt(nullptr);
        ModalSeam::clear();
    }

    // The one prompt of the session: plain for an incomplete save of a page
    // signed only when final, where Return confirms with OK and the page
    // goes out unsigned; then signing for the final save, where Return signs
    // and the server holds the signature.
    void returnSignsInTheSigningPrompt()
    {
        DataFormSession s;
        QVERIFY(s.open(server.port()));
        s.db->userFullName = QStringLiteral("Mona Monitor");

        LoginForm login(nullptr, QStringLiteral("Ostrella"), QStringLiteral("Ost"));
        login.nameVal->setText(QStringLiteral("monitor"));
        login.passVal->setText(QStringLiteral("Monitor254!"));
        InputForm prompt(nullptr, false);
        prompt.setLoginForm(&login);
        prompt.askUserName = false;
        QList<int> results;
        QList<bool> signing;
        EDC::setPasswordPrompt([&](const QString &text, bool, bool sign, bool clear) {
            QTimer keys;
            keys.setInterval(10);
            connect(&keys, &QTimer::timeout, &prompt, [&] {
                if (!prompt.isVisible())
                    return;
                keys.stop();
                QTest::keyClicks(prompt.inputVal, QStringLiteral("Monitor254!"));
                QTest::keyClick(prompt.inputVal, Qt::Key_Return);
                if (prompt.isVisible())
                    prompt.slotCancel();
            });
            keys.start();
            signing << sign;
            results << EcGuiWindows::askPassword(&prompt, text, 0, sign, clear);
            return results.last();
        });

        RecordTreeItem *page = s.openPage(1, 1002, 1, 2);
        QVERIFY(page);
        QVERIFY(s.form->signatureEligible && s.form->signWhenFinal && s.form->passwordRequired);
        QVERIFY(s.setValue(QStringLiteral("VisitDate"), QStringLiteral("26/11/2026")));
        s.form->slotValueChanged(page->getRecord(), 0, 0, 0, 0, true);
        s.form->slotSaveIncomplete();
        QCOMPARE(signing, (QList<bool> { false }));
        QCOMPARE(results, (QList<int> { 1 }));
        QStringList stored = storedVitals(server, 1002, 1);
        QVERIFY2(stored.value(0) == QLatin1String("2"), qPrintable(stored.join(QLatin1Char('|'))));
        QVERIFY2(!stored.contains(QStringLiteral("Mona Monitor")), qPrintable(stored.join(QLatin1Char('|'))));

        page = s.openPage(1, 1002, 1, 2);
        QVERIFY(page);
        QVERIFY(s.setValue(QStringLiteral("VisitDate"), QStringLiteral("27/11/2026")));
        s.form->slotValueChanged(page->getRecord(), 0, 0, 0, 0, true);
        s.form->slotSaveFinal();
        QCOMPARE(signing, (QList<bool> { false, true }));
        QCOMPARE(results, (QList<int> { 1, 2 }));
        stored = storedVitals(server, 1002, 1);
        QVERIFY2(stored.value(0) == QLatin1String("1") && stored.contains(QStringLiteral("27/11/2026")),
            qPrintable(stored.join(QLatin1Char('|'))));
        QVERIFY2(stored.contains(QStringLiteral("Mona Monitor")), qPrintable(stored.join(QLatin1Char('|'))));
    }
};

OST_TEST(SigningPromptTest)
#include "tst_signingprompt.moc"
