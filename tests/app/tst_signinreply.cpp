// What the login window of the real main window keeps of the server's
// sign-in reply.

#include "MainWindowRoadTest.h"
#include "MainWindowSession.h"
#include "OstTest.h"
#include "TestSupport.h"
#include "VxServerProcess.h"

#include "model/Study.h"
#include "net/DB.h"

#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryDir>

class SignInReplyTest : public MainWindowRoadTest
{
    Q_OBJECT

    // Rules whose free text holds two blanks in a row.
    static QString rules() { return QStringLiteral("8,1,90,3,5,5,Ask  the data manager,0"); }

private slots:
    void initTestCase()
    {
        MainWindowRoadTest::initTestCase();
        QFile file(server.dataDir() + QStringLiteral("/password.rules"));
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(rules().toUtf8() + "\n");
        file.close();
        QString error;
        QVERIFY2(server.restart(&error), qPrintable(error));
    }

    void passwordRulesAreKeptAsSent()
    {
        DEdid w(nullptr, {}, QString(), QString(), QString(), 0, QStringLiteral("Ostrella"), QStringLiteral("Ost"));
        QVERIFY(signInMainWindow(w, server.port(), QStringLiteral("monitor"), QStringLiteral("Monitor254!")));
        QVERIFY(w.study && w.study->getDB());
        QCOMPARE(w.study->getDB()->passwordRules, rules());
    }
};
OST_TEST(SignInReplyTest)

#include "tst_signinreply.moc"
