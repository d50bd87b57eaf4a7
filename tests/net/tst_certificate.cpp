/*
 * Signs in to a TLS server whose certificate the process does not trust, and checks what the user
 * is asked and what the caller is told. Setup narrows the process-wide TLS defaults and installs a
 * question hook, which counts its calls, keeps the texts and returns the answer a test has set.
 * The counters are reset before each test, so a test can compare them with plain numbers; the
 * answer is not, so a test that depends on it sets it first.
 */
#include "OstTest.h"

#include "NetTestHelpers.h"

#include "net/NetPrompts.h"
#include "util/ClientModes.h"

#include <QCursor>
#include <QGuiApplication>
#include <QSignalSpy>
#include <QSslConfiguration>

using namespace nettest;

// A server whose certificate the client does not trust: the question, its
// answers, and the unattended modes.
class CertificateTest : public QObject
{
    Q_OBJECT
    ost::VxServerProcess server;
    // The default configuration is shared by the whole process, so it is kept here and put back at
    // the end.
    QSslConfiguration saved;
    int asked = 0;
    QString title;
    QString message;
    bool answer = false;
    // Noted inside the hook, since by the time a test looks the cursor is back.
    bool cursorDuringQuestion = false;

private slots:
    void initTestCase()
    {
        QString why;
        if (!server.start(&why))
            QSKIP(qPrintable(why));
        // Trust only a certificate the server does not have.
        saved = QSslConfiguration::defaultConfiguration();
        QSslConfiguration conf = saved;
        conf.setCaCertificates(QSslCertificate::fromPath(ost::VxServerProcess::untrustedCertFile()));
        QSslConfiguration::setDefaultConfiguration(conf);
        // The hook captures this object, so cleanupTestCase has to take it out again.
        NetPrompts::setCertificateAsk([this](const QString &t, const QString &m) {
            ++asked;
            title = t;
            message = m;
            cursorDuringQuestion = QGuiApplication::overrideCursor() != nullptr;
            return answer;
        });
    }

    void cleanupTestCase()
    {
        NetPrompts::setCertificateAsk(nullptr);
        QSslConfiguration::setDefaultConfiguration(saved);
    }

    void init()
    {
        asked = 0;
        title.clear();
        message.clear();
        setCmdClient(false);
    }

    void cleanup()
    {
        setCmdClient(false);
        // Override cursors form a stack: abortRefuses leaves one on it, and the loop pops until
        // none is left for the next test.
        while (QGuiApplication::overrideCursor())
            QGuiApplication::restoreOverrideCursor();
    }

    void abortRefuses()
    {
        answer = false;
        QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
        DB db;
        Collector c;
        QSignalSpy refused(&db, &DB::serverValidationFailed);
        db.setServer(&c, serverName(server));
        // A refusal still answers the pending request, so the caller is not left waiting.
        QVERIFY(c.waitFor(1));
        QCOMPARE(asked, 1);
        QCOMPARE(refused.count(), 1);
        QVERIFY(c.got.at(0).status >= 500);
        QCOMPARE(c.got.at(0).contentType, QString());
        // The wait cursor is off during the question and back after it.
        QVERIFY(!cursorDuringQuestion);
        // Checked before the shape is read, as the pointer is null when no override is set.
        QVERIFY(QGuiApplication::overrideCursor());
        QCOMPARE(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);

        QCOMPARE(title, QStringLiteral("Unknown Server"));
        const QString host = serverName(server);
        QVERIFY2(message.startsWith(QStringLiteral("Could not confirm the identity of the host '") + host
                     + QStringLiteral("'<br><br><table border=1><tr><td>Organization</td><td>"
                                      "Ostrella stand-in</td></tr>")),
            qPrintable(message));
        QVERIFY(message.contains(QStringLiteral("<tr><td>Common Name</td><td>localhost</td></tr>")));
        QVERIFY(message.contains(QStringLiteral("<ul><li><b>")));
        QVERIFY(message.endsWith(QStringLiteral("</ul><br>Continue connecting to this server?")));
    }

    void continueConnects()
    {
        answer = true;
        DB db;
        Collector c;
        QSignalSpy refused(&db, &DB::serverValidationFailed);
        QVERIFY(signIn(db, c, server, monitor, monitorPassword, false));
        QCOMPARE(asked, 1);
        QCOMPARE(refused.count(), 0);
    }

    void noCheckNoQuestion()
    {
        DB db;
        db.setCertificateCheck(false);
        Collector c;
        QVERIFY(signIn(db, c, server, monitor, monitorPassword, false));
        QCOMPARE(asked, 0);
    }

    void unattendedAcceptsOnlyLocalhost()
    {
        setCmdClient(true);
        DB local;
        Collector cl;
        QVERIFY(signIn(local, cl, server, monitor, monitorPassword, false));

        DB other;
        Collector co;
        QSignalSpy refused(&other, &DB::serverValidationFailed);
        // The same server and certificate under another name: only the host differs from the
        // sign-in above, so the name alone decides, and neither case asks.
        other.setServer(&co, serverName(server, QStringLiteral("127.0.0.1")));
        QVERIFY(co.waitFor(1));
        QVERIFY(co.got.at(0).status >= 500);
        QCOMPARE(refused.count(), 1);
        QCOMPARE(asked, 0);
    }
};

OST_TEST(CertificateTest)
#include "tst_certificate.moc"
