#include "OstTest.h"
#include "TestSupport.h"

#include "net/CertificateText.h"
#include "net/DB.h"

#include "NetTestHelpers.h"

#include <QFile>
#include <QSignalSpy>
#include <QSslConfiguration>
#include <QTemporaryDir>

class DBFactsTest : public QObject
{
    Q_OBJECT
private slots:
    void serverNames_data()
    {
        QTest::addColumn<QString>("server");
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("port");
        QTest::newRow("plain") << "vessaro.example.org"
                               << "vessaro.example.org" << 443;
        QTest::newRow("with port") << "localhost:8443"
                                   << "localhost" << 8443;
        QTest::newRow("blanks") << " localhost:8443 "
                                << "localhost" << 8443;
        QTest::newRow("port zero") << "host:0"
                                   << "host:0" << 443;
        QTest::newRow("port too big") << "host:65536"
                                      << "host:65536" << 443;
        QTest::newRow("not a number") << "host:https"
                                      << "host:https" << 443;
        QTest::newRow("signed") << "host:+80"
                                << "host:+80" << 443;
        QTest::newRow("bare IPv6") << "::1"
                                   << "::1" << 443;
        QTest::newRow("bracketed IPv6 with port") << "[::1]:8443"
                                                  << "::1" << 8443;
    }

    void serverNames()
    {
        QFETCH(QString, server);
        QFETCH(QString, name);
        QFETCH(int, port);
        QString gotName;
        quint16 gotPort = 0;
        DB::splitServer(server, gotName, gotPort);
        QCOMPARE(gotName, name);
        QCOMPARE(int(gotPort), port);
    }

    void clockCheck_data()
    {
        QTest::addColumn<QString>("server");
        QTest::addColumn<QDateTime>("local");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<int>("diff");
        const QDateTime now(QDate(2026, 12, 16), QTime(12, 0, 0));
        QTest::newRow("same") << "2026/12/16 12:00:00" << now << true << 0;
        QTest::newRow("local ahead") << "2026/12/16 11:59:30" << now << true << 30;
        QTest::newRow("48h59m59s behind") << "2026/12/14 11:00:01" << now << true << 48 * 3600 + 59 * 60 + 59;
        QTest::newRow("49h behind") << "2026/12/14 11:00:00" << now << false << 49 * 3600;
        QTest::newRow("49h ahead") << "2026/12/18 13:00:00" << now << false << -49 * 3600;
        QTest::newRow("unreadable server time") << "yesterday" << now << true << 0;
        QTest::newRow("local year 2007") << "2026/12/16 12:00:00" << QDateTime(QDate(2007, 12, 31), QTime(23, 0, 0))
                                         << false << 0;
    }

    void clockCheck()
    {
        QFETCH(QString, server);
        QFETCH(QDateTime, local);
        QFETCH(bool, ok);
        QFETCH(int, diff);
        DB db;
        db.setServerTime(server, local);
        QCOMPARE(db.clockOk, ok);
        QCOMPARE(db.timeDiff, diff);
    }

    void signatureStamps()
    {
        DB db;
        db.timeDiff = 3 * 24 * 3600; // the server runs three days behind
        const QDateTime server = QDateTime::currentDateTime().addSecs(-db.timeDiff);
        QCOMPARE(db.getSigDate(QStringLiteral("YYYY/mm/DD")), server.date().toString(QStringLiteral("yyyy/MM/dd")));
        const QString t = db.getSigTime(QStringLiteral("HH:MM:SS"));
        QVERIFY(QTime::fromString(t, QStringLiteral("hh:mm:ss")).isValid());
        QVERIFY(qAbs(QTime::fromString(t, QStringLiteral("hh:mm:ss")).secsTo(server.time())) <= 2);
        db.userFullName = QStringLiteral("Ann Example");
        QCOMPARE(db.getSigName(3), QStringLiteral("Ann"));
        QCOMPARE(db.getSigName(-1), QStringLiteral("Ann Example"));
        QCOMPARE(db.getSigName(99), QStringLiteral("Ann Example"));
    }

    void rightsNeedConnection()
    {
        DB db;
        db.setSysAdmin(true);
        db.setRouterUser(true);
        db.setStudyAdmins(QStringLiteral("1-3, 254"));
        QVERIFY(!db.isSysAdmin());
        QVERIFY(!db.isRouterUser());
        QVERIFY(!db.isStudyAdmin(2));
        db.connected = true;
        QVERIFY(db.isSysAdmin());
        QVERIFY(db.isRouterUser());
        QVERIFY(db.isStudyAdmin(2));
        QVERIFY(db.isStudyAdmin(254));
        QVERIFY(!db.isStudyAdmin(4));
        db.setStudyAdmins(QStringLiteral("*"));
        QVERIFY(db.isStudyAdmin(4294967295u));
    }

    void certificateFile()
    {
        QTemporaryDir dir;
        QCOMPARE(DB::addCertificateAuthorities(dir.path()), 0);
        QFile bad(dir.filePath(QStringLiteral("CA.pem")));
        QVERIFY(bad.open(QIODevice::WriteOnly));
        bad.write("not a certificate");
        bad.close();
        QCOMPARE(DB::addCertificateAuthorities(dir.path()), 0);

        const QString built = ost::buildDir() + QStringLiteral("/bin");
        if (!QFile::exists(built + QStringLiteral("/CA.pem")))
            QSKIP("no CA.pem in the build folder");
        const QList<QSslCertificate> ours = QSslCertificate::fromPath(built + QStringLiteral("/CA.pem"));
        QCOMPARE(DB::addCertificateAuthorities(built), int(ours.size()));
        const QList<QSslCertificate> now = QSslConfiguration::defaultConfiguration().caCertificates();
        for (const QSslCertificate &c : ours)
            QVERIFY(now.contains(c));
    }

    void unQuote_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("decoded");
        QTest::newRow("no backslash") << "Vessaro Inc."
                                      << "Vessaro Inc.";
        QTest::newRow("escaped zero then letter") << "\\x00A"
                                                  << "A";
        QTest::newRow("two escaped bytes") << "\\x4E\\x2D" << QString(QChar(0x4E2D));
        QTest::newRow("lower-case hex") << "\\x00a\\x00b"
                                        << "ab";
        QTest::newRow("U escape") << "\\U00e9" << QString(QChar(0xE9));
        QTest::newRow("other escape skipped") << "\\q\\x00" << QString(QChar(0x7100));
        QTest::newRow("odd byte dropped") << "\\x00AB"
                                          << "A";
        QTest::newRow("bad hex counts as zero") << "\\xZZ\\x41"
                                                << "A";
    }

    void unQuote()
    {
        QFETCH(QString, text);
        QFETCH(QString, decoded);
        QCOMPARE(CertificateText::unQuote(text), decoded);
    }

    void noServerMeansNoConnection()
    {
        DB db;
        Collector c;
        const quint16 id = db.getSequenceNumber(&c);
        QVERIFY(c.got.isEmpty());
        QVERIFY(c.waitFor(1, 2000));
        QCOMPARE(c.got.at(0).id, id);
        QCOMPARE(c.got.at(0).status, 602);
        QCOMPARE(c.got.at(0).contentType, QString());
        QVERIFY(db.pending.isEmpty());
    }

    void transportFailures()
    {
        DB db;
        Collector c;
        QSignalSpy lost(&db, &DB::disconnected);
        db.setServer(&c, QStringLiteral("localhost:1"));
        db.getSequenceNumber(&c);
        QVERIFY(c.waitFor(1));
        QCOMPARE(c.got.at(0).path, QStringLiteral("Connecting"));
        QCOMPARE(c.got.at(0).status, 601);
        QCOMPARE(c.got.at(0).contentType, QString());
        QVERIFY(!c.got.at(0).message.isEmpty());
        // The connection is lost: what was queued behind is never answered.
        QVERIFY(QTest::qWaitFor([&] { return lost.count() == 1; }, 2000));
        QTest::qWait(100);
        QCOMPARE(int(c.got.size()), 1);
        QVERIFY(db.pending.isEmpty());

        DB nowhere;
        Collector cn;
        nowhere.setServer(&cn, QStringLiteral("no-such-host.invalid"));
        QVERIFY(cn.waitFor(1, 30000));
        QCOMPARE(cn.got.at(0).status, 600);
    }

    void compressedBodies()
    {
        DBEvent e(nullptr, QStringLiteral("/DEdid?cmd=studyinfo&info=tips&compress"));
        e.body.write(qCompress(QByteArray("tips text\n")));
        QCOMPARE(e.uncompressedBody(), QByteArray("tips text\n"));
        DBEvent empty(nullptr, QString());
        empty.body.write(qCompress(QByteArray()));
        QCOMPARE(empty.uncompressedBody(), QByteArray());
        // A body that does not uncompress gives nothing, not garbage.
        DBEvent bad(nullptr, QString());
        QTest::ignoreMessage(QtWarningMsg, "qUncompress: Input data is corrupted");
        bad.body.write(QByteArray("\x00\x00\x00\x05not zlib", 12));
        QCOMPARE(bad.uncompressedBody(), QByteArray());
        DBEvent tiny(nullptr, QString());
        tiny.body.write("ab");
        QCOMPARE(tiny.uncompressedBody(), QByteArray());
    }

    void questionWithoutCertificate()
    {
        const QList<QSslError> errors
            = { QSslError(QSslError::HostNameMismatch), QSslError(QSslError::CertificateExpired) };
        const QString text = CertificateText::question(QStringLiteral("a<b"), errors);
        QVERIFY(text.startsWith(QStringLiteral("Could not confirm the identity of the host 'a&lt;b'<br><br><ul>")));
        QCOMPARE(text.count(QStringLiteral("<li><b>")), 2);
        QVERIFY(!text.contains(QStringLiteral("<table")));
        QVERIFY(text.endsWith(QStringLiteral("</ul><br>Continue connecting to this server?")));
    }
};

OST_TEST(DBFactsTest)
#include "tst_dbfacts.moc"
