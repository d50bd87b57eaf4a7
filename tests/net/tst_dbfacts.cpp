/*
 * Checks DB, DBEvent and CertificateText with no server to answer. Server names, clock differences
 * and waiting times are compared with tables of rows, rights and signature stamps are worked out
 * from fields set by hand, and failures come from a port and a host that cannot be reached. The
 * failure tests have to run the event loop, since replies reach the Collector only from there.
 * Authorities added by the certificate tests go into Qt's default SSL configuration, which the
 * whole process shares, so they are still there for the tests that follow.
 */
#include "OstTest.h"
#include "TestSupport.h"

#include "net/CertificateText.h"
#include "net/DB.h"

#include "NetTestHelpers.h"

#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QSslConfiguration>
#include <QStandardPaths>
#include <QTemporaryDir>

class DBFactsTest : public QObject
{
    Q_OBJECT
private slots:
    // A port is split off only where it is a plain number from 1 to 65535. Otherwise the whole
    // text stays the name and the port is 443: "host:65536" keeps its ending and is not turned
    // into "host" with some other port.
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
        // The "1" after the last colon would pass as a port; without brackets it stays part of the
        // address.
        QTest::newRow("bare IPv6") << "::1"
                                   << "::1" << 443;
        // The brackets only mark where the address ends, so they are not part of the name handed
        // back.
        QTest::newRow("bracketed IPv6 with port") << "[::1]:8443"
                                                  << "::1" << 8443;
    }

    void serverNames()
    {
        QFETCH(QString, server);
        QFETCH(QString, name);
        QFETCH(int, port);
        QString gotName;
        // No row expects port 0, so a port that splitServer left unset would show.
        quint16 gotPort = 0;
        DB::splitServer(server, gotName, gotPort);
        QCOMPARE(gotName, name);
        QCOMPARE(int(gotPort), port);
    }

    // How long the server may keep the session of a connection ended for a
    // refused body, by the server's default limits (a floor of 8 KiB/s, a
    // window of 60 s, a request limit of 30 s): each row turns on one term,
    // so a term left out changes its answer. A lock the user's login holds
    // is waited for that long, but never past a window and a request limit.
    void endedSessionLasts_data()
    {
        QTest::addColumn<qint64>("taken");
        // In bytes a second, with 0 where the pace is not known; taken is in bytes.
        QTest::addColumn<qint64>("pace");
        // Shortens what is left of the window, but not the time for handing on, which is counted
        // in full from taken and pace.
        QTest::addColumn<qint64>("elapsedMs");
        // The longer of two times, handing on and the rest of the window, plus the request limit.
        // In the first row handing on takes 200 s and 50 s of the window are left, so 200 s and 30
        // s give 230000.
        QTest::addColumn<qint64>("lastsMs");
        // How long a lock the user's own login holds is asked for again.
        QTest::addColumn<qint64>("waitMs");
        // 800 KiB at 4 KiB/s take 200 s to hand on, past the window.
        QTest::newRow("at the link's pace")
            << qint64(819200) << qint64(4096) << qint64(10000) << qint64(230000) << qint64(90000);
        // Taken at 1 MiB/s, handed on no faster than the floor: 100 s.
        QTest::newRow("no faster than the floor")
            << qint64(819200) << qint64(1048576) << qint64(0) << qint64(130000) << qint64(90000);
        // 819200 bytes at the floor of 8192 a second take 100 s, more than the 55 s left of the
        // window; with the 30 s that is 130000.
        QTest::newRow("pace unknown: the floor")
            << qint64(819200) << qint64(0) << qint64(5000) << qint64(130000) << qint64(90000);
        // 4 MB refused at once on a fast link: over eight minutes at the
        // floor, waited for no longer than a window and the request limit.
        QTest::newRow("a large body refused at once")
            << qint64(4194304) << qint64(0) << qint64(100) << qint64(542000) << qint64(90000);
        // 10 s of handing on end before the window, 40 s after the body
        // began to go.
        QTest::newRow("the window's end")
            << qint64(81920) << qint64(8192) << qint64(20000) << qint64(70000) << qint64(70000);
        // The window ended 10 s ago, so handing on alone counts: 81920 bytes at 4096 a second take
        // 20 s, and 30 s more give 50000.
        QTest::newRow("the window gone by")
            << qint64(81920) << qint64(4096) << qint64(70000) << qint64(50000) << qint64(50000);
        // No time for handing on, but the whole window is still to come: 60 s and 30 s.
        QTest::newRow("nothing taken") << qint64(0) << qint64(0) << qint64(0) << qint64(90000) << qint64(90000);
    }
    void endedSessionLasts()
    {
        QFETCH(qint64, taken);
        QFETCH(qint64, pace);
        QFETCH(qint64, elapsedMs);
        QFETCH(qint64, lastsMs);
        QFETCH(qint64, waitMs);
        HttpsTransport::Refusal refusal;
        refusal.taken = taken;
        refusal.pace = pace;
        refusal.elapsedMs = elapsedMs;
        QCOMPARE(DB::endedSessionLastsMs(refusal), lastsMs);
        // The same time, cut at 60 s and 30 s together: 542000 becomes 90000, while 70000 stays as
        // it is.
        QCOMPARE(DB::endedSessionWaitMs(refusal), waitMs);
    }

    void clockCheck_data()
    {
        QTest::addColumn<QString>("server");
        QTest::addColumn<QDateTime>("local");
        QTest::addColumn<bool>("ok");
        // Local time less server time in seconds, so it is positive where the local clock is
        // ahead. A difference of less than two seconds either way counts as 0.
        QTest::addColumn<int>("diff");
        const QDateTime now(QDate(2026, 12, 16), QTime(12, 0, 0));
        QTest::newRow("same") << "2026/12/16 12:00:00" << now << true << 0;
        QTest::newRow("local ahead") << "2026/12/16 11:59:30" << now << true << 30;
        // One clock: the server's whole second, read a moment later.
        QTest::newRow("same clock, reply read in the next second")
            << "2026/12/16 11:59:59" << now.addMSecs(200) << true << 0;
        QTest::newRow("same clock, late in the second") << "2026/12/16 12:00:00" << now.addMSecs(999) << true << 0;
        QTest::newRow("server a second ahead") << "2026/12/16 12:00:01" << now << true << 0;
        // 2500 ms are more than is forgiven, and the half second is cut off.
        QTest::newRow("two seconds") << "2026/12/16 11:59:58" << now.addMSecs(500) << true << 2;
        // The last second still accepted, 176399; one more, in the next row, is refused.
        QTest::newRow("48h59m59s behind") << "2026/12/14 11:00:01" << now << true << 48 * 3600 + 59 * 60 + 59;
        // The difference is kept even where the clock is refused.
        QTest::newRow("49h behind") << "2026/12/14 11:00:00" << now << false << 49 * 3600;
        QTest::newRow("49h ahead") << "2026/12/18 13:00:00" << now << false << -49 * 3600;
        // With nothing to compare, the clock is accepted and no difference is set.
        QTest::newRow("unreadable server time") << "yesterday" << now << true << 0;
        // Refused by another way than the 49 hours: the difference stays 0, although the two times
        // lie almost nineteen years apart.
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
        // Both times are passed in, so the result does not depend on the clock of the machine
        // running the test.
        db.setServerTime(server, local);
        QCOMPARE(db.clockOk, ok);
        QCOMPARE(db.timeDiff, diff);
    }

    void signatureStamps()
    {
        DB db;
        db.timeDiff = 3 * 24 * 3600; // the server runs three days behind
        // timeDiff is local less server, so taking it away from the local time gives the server's.
        const QDateTime server = QDateTime::currentDateTime().addSecs(-db.timeDiff);
        // The two patterns mean the same in different letters: in Qt's own formats the month is
        // MM, and mm stands for minutes.
        QCOMPARE(db.getSigDate(QStringLiteral("YYYY/mm/DD")), server.date().toString(QStringLiteral("yyyy/MM/dd")));
        const QString t = db.getSigTime(QStringLiteral("HH:MM:SS"));
        // Has to come before the next check: secsTo gives 0 for an invalid time, which would pass
        // there.
        QVERIFY(QTime::fromString(t, QStringLiteral("hh:mm:ss")).isValid());
        // The clock runs on between the two readings, hence the two seconds.
        QVERIFY(qAbs(QTime::fromString(t, QStringLiteral("hh:mm:ss")).secsTo(server.time())) <= 2);
        db.userFullName = QStringLiteral("Ann Example");
        // The number is the greatest length: 3 cuts the eleven characters, while a negative number
        // or one past the end gives the whole name.
        QCOMPARE(db.getSigName(3), QStringLiteral("Ann"));
        QCOMPARE(db.getSigName(-1), QStringLiteral("Ann Example"));
        QCOMPARE(db.getSigName(99), QStringLiteral("Ann Example"));
    }

    void rightsNeedConnection()
    {
        DB db;
        db.setSysAdmin(true);
        db.setRouterUser(true);
        // A range and a single number, with a blank after the comma. Below, 2 lies inside the
        // range and 4 in the gap before 254.
        db.setStudyAdmins(QStringLiteral("1-3, 254"));
        QVERIFY(!db.isSysAdmin());
        QVERIFY(!db.isRouterUser());
        QVERIFY(!db.isStudyAdmin(2));
        // Nothing is set again after this: the rights given above were kept, and only their
        // answers waited for the connection.
        db.connected = true;
        QVERIFY(db.isSysAdmin());
        QVERIFY(db.isRouterUser());
        QVERIFY(db.isStudyAdmin(2));
        QVERIFY(db.isStudyAdmin(254));
        QVERIFY(!db.isStudyAdmin(4));
        db.setStudyAdmins(QStringLiteral("*"));
        // The largest 32-bit number, to show that the star has no upper end.
        QVERIFY(db.isStudyAdmin(4294967295u));
    }

    void certificateFile()
    {
        QTemporaryDir dir;
        QCOMPARE(DB::addCertificateAuthorities(dir.path()), 0);
        // The name looked for in the folder. A missing file and one without a certificate both
        // count as 0 added.
        QFile bad(dir.filePath(QStringLiteral("CA.pem")));
        QVERIFY(bad.open(QIODevice::WriteOnly));
        bad.write("not a certificate");
        // Closed before the next call, so that the text is on disk when the file is read.
        bad.close();
        QCOMPARE(DB::addCertificateAuthorities(dir.path()), 0);

        const QString built = ost::buildDir() + QStringLiteral("/bin");
        if (!QFile::exists(built + QStringLiteral("/CA.pem")))
            QSKIP("no CA.pem in the build folder");
        const QList<QSslCertificate> ours = QSslCertificate::fromPath(built + QStringLiteral("/CA.pem"));
        QCOMPARE(DB::addCertificateAuthorities(built), int(ours.size()));
        // Read back from the configuration that new SSL connections start from, so the count alone
        // is not relied on.
        const QList<QSslCertificate> now = QSslConfiguration::defaultConfiguration().caCertificates();
        for (const QSslCertificate &c : ours)
            QVERIFY(now.contains(c));
    }

    // The demo authority trusted beside the program vouches only for the
    // stand-in's names: what it signs for any other host does not verify.
    void demoAuthorityOnlyForLocalhost()
    {
        const QString certs = ost::buildDir() + QStringLiteral("/certs");
        const QString openssl = QStandardPaths::findExecutable(QStringLiteral("openssl"));
        // The key signs the new certificates and openssl makes them; without either the test is
        // skipped, not failed.
        if (!QFile::exists(certs + QStringLiteral("/ca.key")) || openssl.isEmpty())
            QSKIP("no demo authority in the build folder, or no openssl");
        // Trusted first, as otherwise any certificate it signed would be refused and the refusals
        // at the end would show nothing.
        QVERIFY(DB::addCertificateAuthorities(ost::buildDir() + QStringLiteral("/bin")) > 0);
        const QList<QSslCertificate> server = QSslCertificate::fromPath(certs + QStringLiteral("/server.pem"));
        QCOMPARE(server.size(), 1);
        // An empty list means verified. This shows that the authority is accepted for its own
        // names, so the later errors are not due to a lack of trust.
        QVERIFY(QSslCertificate::verify(server, QStringLiteral("localhost")).isEmpty());
        QVERIFY(QSslCertificate::verify(server, QStringLiteral("127.0.0.1")).isEmpty());

        QTemporaryDir dir;
        // True only for a normal end with code 0 within 30 s. If openssl does not start,
        // waitForFinished gives false as well.
        const auto run = [&](const QStringList &args) {
            QProcess p;
            p.start(openssl, args);
            return p.waitForFinished(30000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
        };
        const QString key = dir.filePath(QStringLiteral("other.key")), csr = dir.filePath(QStringLiteral("other.csr"));
        // One key and one request serve both certificates; the host name is added only at signing,
        // from the extension file.
        QVERIFY(run({ "req", "-new", "-newkey", "rsa:2048", "-nodes", "-keyout", key, "-out", csr, "-subj",
            "/CN=other/O=Ostrella stand-in" }));
        // First the entry as openssl reads it, then the same host as verify is asked about it.
        const QList<QPair<QString, QString>> others
            = { { "DNS:vessaro.example.org", "vessaro.example.org" }, { "IP:10.1.2.3", "10.1.2.3" } };
        for (const auto &other : others) {
            QFile ext(dir.filePath(QStringLiteral("ext")));
            QVERIFY(ext.open(QIODevice::WriteOnly | QIODevice::Truncate));
            ext.write("subjectAltName=" + other.first.toLatin1() + "\n");
            ext.close();
            const QString leaf = dir.filePath(QStringLiteral("other.pem"));
            QVERIFY(run({ "x509", "-req", "-in", csr, "-CA", certs + "/ca.pem", "-CAkey", certs + "/ca.key",
                "-set_serial", "4242", "-days", "2", "-extfile", ext.fileName(), "-out", leaf }));
            const QList<QSslCertificate> chain = QSslCertificate::fromPath(leaf);
            QCOMPARE(chain.size(), 1);
            // The host asked about is the very one the certificate names, so the error cannot be a
            // mismatch between those two.
            QVERIFY2(!QSslCertificate::verify(chain, other.second).isEmpty(), qPrintable(other.first));
        }
    }

    void unQuote_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("decoded");
        // Without a backslash the text is returned as it is and not read as pairs of bytes.
        QTest::newRow("no backslash") << "Vessaro Inc."
                                      << "Vessaro Inc.";
        // Once there is an escape, the text is read as bytes, two to a character, high byte first.
        // The escape gives 00 and the letter A counts as its own byte 41, together U+0041.
        QTest::newRow("escaped zero then letter") << "\\x00A"
                                                  << "A";
        QTest::newRow("two escaped bytes") << "\\x4E\\x2D" << QString(QChar(0x4E2D));
        QTest::newRow("lower-case hex") << "\\x00a\\x00b"
                                        << "ab";
        QTest::newRow("U escape") << "\\U00e9" << QString(QChar(0xE9));
        // Only the backslash goes: q stays as byte 71 and pairs with the 00 after it, which makes
        // U+7100.
        QTest::newRow("other escape skipped") << "\\q\\x00" << QString(QChar(0x7100));
        // The bytes are 00, 41 and 42; the last has no partner.
        QTest::newRow("odd byte dropped") << "\\x00AB"
                                          << "A";
        // ZZ gives byte 00, which pairs with 41.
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
        // The id is returned before the 602 arrives: the next line shows that nothing is delivered
        // during the call, so a caller can note the id first.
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
        // Counts on nothing listening at port 1. The Collector is given here as well, so it hears
        // of the failed connection and then of the queued request: two events.
        db.setServer(&c, QStringLiteral("localhost:1"));
        db.getSequenceNumber(&c);
        QVERIFY(c.waitFor(2));
        QCOMPARE(c.got.at(0).path, QStringLiteral("Connecting"));
        QCOMPARE(c.got.at(0).status, 601);
        QCOMPARE(c.got.at(0).contentType, QString());
        QVERIFY(!c.got.at(0).message.isEmpty());
        // A connection that never came up is not lost: what was queued
        // behind fails for the same reason instead of going unanswered.
        QCOMPARE(c.got.at(1).status, 601);
        QCOMPARE(c.got.at(1).message, c.got.at(0).message);
        // Runs the event loop a little longer, so that a late disconnected signal would still be
        // counted.
        QTest::qWait(100);
        QCOMPARE(lost.count(), 0);
        QVERIFY(!db.lostConnection);
        QVERIFY(db.pending.isEmpty());

        DB nowhere;
        Collector cn;
        // The ending .invalid is reserved never to exist, so the name lookup itself fails: 600,
        // against 601 for a host that was found but refused the connection. A lookup can be slow,
        // hence the longer wait below.
        nowhere.setServer(&cn, QStringLiteral("no-such-host.invalid"));
        nowhere.login(&cn, QStringLiteral("monitor"), QStringLiteral("pw"), QStringLiteral("Ost"), 3, QString());
        QVERIFY(cn.waitFor(2, 30000));
        QCOMPARE(cn.got.at(0).status, 600);
        QCOMPARE(cn.got.at(1).status, 600);
    }

    void compressedBodies()
    {
        DBEvent e(nullptr, QStringLiteral("/DEdid?cmd=studyinfo&info=tips&compress"));
        e.body.write(qCompress(QByteArray("tips text\n")));
        QCOMPARE(e.uncompressedBody(), QByteArray("tips text\n"));
        DBEvent empty(nullptr, QString());
        // Four zero bytes of length are the whole body here, and they give an empty text.
        empty.body.write(qCompress(QByteArray()));
        QCOMPARE(empty.uncompressedBody(), QByteArray());
        // A body that does not uncompress gives nothing, not garbage.
        DBEvent bad(nullptr, QString());
        // Has to stand before the call that warns; the test also fails if the warning does not
        // come.
        QTest::ignoreMessage(QtWarningMsg, "qUncompress: Input data is corrupted");
        // The length is given because the text starts with zero bytes, where a plain C string
        // would end. The prefix promises five bytes, but no zlib data follows.
        bad.body.write(QByteArray("\x00\x00\x00\x05not zlib", 12));
        QCOMPARE(bad.uncompressedBody(), QByteArray());
        DBEvent tiny(nullptr, QString());
        // Two bytes are too few even for the length in front.
        tiny.body.write("ab");
        QCOMPARE(tiny.uncompressedBody(), QByteArray());
    }

    void questionWithoutCertificate()
    {
        const QList<QSslError> errors
            = { QSslError(QSslError::HostNameMismatch), QSslError(QSslError::CertificateExpired) };
        const QString text = CertificateText::question(QStringLiteral("a<b"), errors);
        // The host is escaped for HTML, so a less-than sign in it cannot start a tag in the
        // question.
        QVERIFY(text.startsWith(QStringLiteral("Could not confirm the identity of the host 'a&lt;b'<br><br><ul>")));
        // One list entry for each error. Neither error carries a certificate, which is why no
        // table is expected.
        QCOMPARE(text.count(QStringLiteral("<li><b>")), 2);
        QVERIFY(!text.contains(QStringLiteral("<table")));
        QVERIFY(text.endsWith(QStringLiteral("</ul><br>Continue connecting to this server?")));
    }
};

OST_TEST(DBFactsTest)
#include "tst_dbfacts.moc"
