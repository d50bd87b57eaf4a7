/*
 * Runs the credential prompt modally and checks how it ends for right, wrong and cancelled
 * entries. Each test puts a sign-in into a LoginForm, hands it to the prompt with setLoginForm,
 * and calls setInfoMesg to choose mode and limit before each run. The run helpers queue the typing
 * first and then block in exec, so the entries are made from inside the prompt's own event loop.
 * The outcome is read from result: 1 for OK, 2 for Sign, 0 when the limit is reached, -1 when
 * cancelled.
 */
#include "OstTest.h"

#include "login/gui/InputForm.h"
#include "login/gui/LoginForm.h"

#include <QSignalSpy>
#include <QTimer>

#include <functional>

// The credential prompt checks entries against the sign-in the login window
// holds, and gives up after the caller's limit of wrong entries.
class InputFormTest : public QObject
{
    Q_OBJECT
private:
    // Runs the prompt; while it shows, the entries are typed and confirmed
    // one after the other.
    int run(InputForm &f, const QList<QPair<QString, QString>> &entries, bool sign = false)
    {
        // Queued before exec because exec blocks until the prompt closes; the timer fires once its
        // event loop runs.
        QTimer::singleShot(0, &f, [&f, entries, sign] {
            for (const auto &e : entries) {
                // An accepted entry or a reached limit closes the prompt, and the entries left
                // over must not be typed into it.
                if (!f.isVisible())
                    return;
                f.nameVal->setText(e.first);
                f.inputVal->setText(e.second);
                if (sign)
                    f.slotSign();
                else
                    f.slotOK();
            }
            // Without this, exec would not return when wrong entries leave the prompt open.
            if (f.isVisible())
                f.slotCancel();
        });
        f.exec();
        return f.result;
    }

    // Runs the prompt; while it shows, the entry is typed and Return
    // pressed in the password field.
    int runWithReturn(InputForm &f, const QString &name, const QString &password)
    {
        QTimer::singleShot(0, &f, [&f, name, password] {
            // After an accepted entry the prompt hides the name row, so callers then pass an empty
            // name.
            if (!f.nameFm->isHidden())
                f.nameVal->setText(name);
            // Unlike setText, key clicks add to unselected text, so a password left from an
            // earlier run would spoil this entry.
            QTest::keyClicks(f.inputVal, password);
            QTest::keyClick(f.inputVal, Qt::Key_Return);
            if (f.isVisible())
                f.slotCancel();
        });
        f.exec();
        return f.result;
    }

private slots:
    // Return confirms with the default button: OK in the plain prompt, Sign
    // in the signing prompt, also when the same prompt ran plain before.
    void returnPressesTheModesDefaultButton()
    {
        LoginForm login(nullptr, QStringLiteral("Ostrella"), QStringLiteral("Ost"));
        login.nameVal->setText(QStringLiteral("ann"));
        login.passVal->setText(QStringLiteral("Secret1"));
        InputForm f(nullptr, false);
        f.setLoginForm(&login);

        f.setInfoMesg(QString(), 0, false, true);
        QCOMPARE(runWithReturn(f, QStringLiteral("ann"), QStringLiteral("Secret1")), 1);
        QVERIFY(f.okBtn->isDefault());

        // The first round follows a plain run, the second a signing one, so both the switch and
        // the repeat are covered.
        for (int round = 0; round < 2; ++round) {
            f.setInfoMesg(QStringLiteral("This page is eligible for signing!"), 0, true, true);
            QVERIFY(f.signBtn->isDefault());
            QVERIFY(!f.okBtn->isDefault());
            QCOMPARE(runWithReturn(f, QString(), QStringLiteral("Secret1")), 2);
            QVERIFY(f.signPressed);
        }

        f.setInfoMesg(QString(), 0, false, true);
        QCOMPARE(runWithReturn(f, QString(), QStringLiteral("Secret1")), 1);
        QVERIFY(!f.signPressed);
    }

    void attemptLimit_data()
    {
        QTest::addColumn<int>("limit");
        QTest::addColumn<int>("wrong");
        QTest::addColumn<int>("result");
        QTest::addColumn<int>("failures");
        QTest::addColumn<int>("alarms");
        // The prompt is still open after two failures, so run cancels it: -1, no alarm.
        QTest::newRow("default limit, two wrong") << 0 << 2 << -1 << 2 << 0;
        QTest::newRow("default limit, third wrong ends the session") << 0 << 3 << 0 << 3 << 1;
        // A limit given by the caller ends the prompt with 0 but, unlike the default one, raises
        // no PasswordFailure.
        QTest::newRow("limit one") << 1 << 1 << 0 << 1 << 0;
        QTest::newRow("no limit") << -1 << 5 << -1 << 5 << 0;
    }

    void attemptLimit()
    {
        QFETCH(int, limit);
        QFETCH(int, wrong);
        QFETCH(int, result);
        QFETCH(int, failures);
        QFETCH(int, alarms);
        LoginForm login(nullptr, QStringLiteral("Ostrella"), QStringLiteral("Ost"));
        login.nameVal->setText(QStringLiteral(" ann "));
        login.passVal->setText(QStringLiteral(" Secret1 "));
        InputForm f(nullptr, false);
        f.setLoginForm(&login);
        QSignalSpy failure(&f, &InputForm::PasswordFailure);
        f.setInfoMesg(QString(), limit, false, true);
        QList<QPair<QString, QString>> entries;
        // The sign-in holds a capital S, the entries a small one, so each counts as a failure.
        for (int i = 0; i < wrong; ++i)
            entries << qMakePair(QStringLiteral("ann"), QStringLiteral("secret1"));
        QCOMPARE(run(f, entries), result);
        QCOMPARE(f.failedAttempts, failures);
        QCOMPARE(int(failure.count()), alarms);
        QVERIFY(f.askUserName);
    }

    void firstRunAsksUserNameThenPasswordOnly()
    {
        LoginForm login(nullptr, QStringLiteral("Ostrella"), QStringLiteral("Ost"));
        login.nameVal->setText(QStringLiteral("ann"));
        login.passVal->setText(QStringLiteral("Secret1"));
        InputForm f(nullptr, false);
        f.setLoginForm(&login);
        const QString text
            = QStringLiteral("<p>Password is required to save this page!</p><p>Please enter password:</p>");
        f.setInfoMesg(text, 0, true, true);
        // The caller's text asks for the password only; the prompt rewords it while askUserName
        // holds.
        QVERIFY(f.infoLbl->text().contains(QStringLiteral("Please enter username and password:")));
        QCOMPARE(f.okBtn->text(), QStringLiteral("Do not sign"));
        // A wrong user name fails even with the right password.
        QCOMPARE(run(f, { { "bob", "Secret1" }, { "ann", "Secret1" } }, true), 2);
        // Only bob's entry counts, and the accepted one after it does not reset the count.
        QCOMPARE(f.failedAttempts, 1);
        QVERIFY(!f.askUserName);
        f.setInfoMesg(text, 0, false, true);
        QVERIFY(f.infoLbl->text().contains(QStringLiteral("Please enter password:")));
        QCOMPARE(run(f, { { "", "Secret1" } }), 1);
        // isHidden still tells the row's own state after the prompt has closed, when isVisible
        // would be false for every child.
        QVERIFY(f.nameFm->isHidden());
    }
};

OST_TEST(InputFormTest)
#include "tst_inputform.moc"
