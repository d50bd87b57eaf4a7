#include "OstTest.h"

#include "login/gui/PasswdForm.h"
#include "net/DB.h"

// The change-password dialog's checks before anything is sent.
class PasswdFormTest : public QObject
{
    Q_OBJECT
private slots:
    void checksWhileTyping()
    {
        DB db;
        db.connected = true;
        db.userName = QStringLiteral("Tester123");
        db.passwordRules = QStringLiteral("8,1,90,3,5,5,,0");
        PasswdForm f(&db, nullptr);
        QVERIFY(!f.okBtn->isEnabled());
        f.newpass->setText(QStringLiteral("tester123"));
        QCOMPARE(f.mesgLbl->text(), QStringLiteral("The Password and Login Name must not be the same."));
        QCOMPARE(f.newpass->palette().color(QPalette::Base), QColor(Qt::red));
        f.newpass->setText(QStringLiteral("tester1234"));
        QVERIFY(f.mesgLbl->text().isEmpty());
        // OK follows the lengths; a different text of the same length is
        // refused on OK.
        f.confirm->setText(QStringLiteral("tester123"));
        QVERIFY(!f.okBtn->isEnabled());
        f.confirm->setText(QStringLiteral("tester123X"));
        QVERIFY(f.okBtn->isEnabled());
        f.slotOK();
        QCOMPARE(f.mesgLbl->text(), QStringLiteral("Password mismatch."));
        QCOMPARE(f.newpass->selectedText(), QStringLiteral("tester1234"));
        // Passwords up to 64 characters can be typed.
        f.newpass->setText(QString(70, QLatin1Char('a')));
        QCOMPARE(f.newpass->text().size(), 64);
        f.newpass->setText(QStringLiteral("abc"));
        QCOMPARE(
            f.mesgLbl->text(), QStringLiteral("Must contain number and letter\nMust contain at least 8 characters\n"));
        // Without a signed-in connection nothing can be sent.
        db.connected = false;
        f.newpass->setText(QStringLiteral("tester1234"));
        QCOMPARE(f.mesgLbl->text(), QStringLiteral("The connection to the server was closed! Please re-login."));
    }
};

OST_TEST(PasswdFormTest)
#include "tst_passwdform.moc"
