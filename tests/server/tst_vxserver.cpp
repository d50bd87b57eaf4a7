/*
 * Runs a server process, talks to it over TLS as a client would, and compares status, content
 * type, reason and body of its replies, and files in its data folder, with what is expected. A
 * connection is a session: it signs in, selects a study with setstudy and then sends record or
 * list commands; ost::studySession hands back a client past the first two steps. The tests of a
 * class share one server and its stored pages, apart from VxServerCrashes, whose tests start their
 * own, so a test takes visits others leave free, puts changed files back, or builds on a page an
 * earlier test left. plate2Line and queryLine write the lines that go into saves, and siteRole the
 * permission file that gives the site user other rights.
 */
#include "ImageNames.h"
#include "OstTest.h"
#include "ServerFixture.h"
#include "TestSupport.h"
#include "VxServerTest.h"
#include "editcheck/StreamEncoder.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTcpSocket>
#include <QUrl>

#include <sys/resource.h>

using ost::VxHttpClient;
using ost::VxReply;
using ost::VxServerProcess;

namespace {

// Two classes sign in with this password and both change it, so each needs a server whose data
// still holds the seed's password.
const QString expiredPassword = QStringLiteral("Expired254!");

// A plate 2 record line (15 fields) of patient 1001 at the visit, with
// the level and weight given and both stamps left to the server.
QByteArray plate2Line(int visit, int level, const QString &weight, int status = 1)
{
    // plate2Line(3, 1, "81.0") gives
    // "d|1|1|0000/0000000|254|2|3|1001|10/11/2026|81.0|120|40|0|1|*|*|". Counted from the "d" as
    // 0, the weight is at 9 and the two stamps at 14 and 15; the 15 fields the plate needs are
    // those after the "d". Status 7 in place of the default turns the same line into a deletion of
    // the page.
    return QStringLiteral("d|%1|%2|0000/0000000|254|2|%3|1001|10/11/2026|%4|120|40|0|1|*|*|\r\n")
        .arg(status)
        .arg(level)
        .arg(visit)
        .arg(weight)
        .toUtf8();
}

// Counted from the "q" as 0, the field asked about is at position 8, the reply at 12, the value
// quoted at 14, the problem code at 15, the creation stamp at 19, the resolved stamp at 21 and the
// usage at 22. Tests that pick a line apart by index rely on these places. The usage is 1 here; a
// 2 in that place makes a query internal.
QByteArray queryLine(int visit, int wireField, int problem, int status, const QString &created)
{
    // queryLine(8, 4, 23, 1, "*") is a query on field 4 of visit 8 with problem 23, the code the
    // tests use to ask for a page never sent. The quoted value stays 80 whatever weight the page
    // holds, so tests can find a query by "|80|", its problem and its text.
    return QStringLiteral("q|%1|1|0000/0000000|254|2|%2|1001|%3|1||||Weight (kg)|80|%4|1|Is this right?||%5|*||1\r\n")
        .arg(status)
        .arg(visit)
        .arg(wireField)
        .arg(problem)
        .arg(created)
        .toUtf8();
}

// True only if the file opened and the whole of the bytes were taken; empty bytes leave an empty
// file and still give true. The old content goes at the open, and the file is closed when the
// function returns, so the server can read the new content on the next request.
bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

// The site user's permission XML with one role of the tabs, tools and
// study mode given.
QByteArray siteRole(const QString &tabs, const QString &tools, const QString &mode = QStringLiteral("RW"))
{
    // The numbered places decide, not their order in the text: siteRole("3", "2", "RO") puts RO
    // into STUDYMODE, 3 into OSTTABS and 2 into TOOLS. All three go in with one arg() call, so a
    // value is never searched for further places. DATA holds 1 and 2 but not the 3 that lets a
    // user delete pages. A session already open has to send setstudy again to work under a role
    // written after its sign-in.
    return QStringLiteral("<VESSARO><SUCCESS>yes</SUCCESS><STUDYMODE>%3</STUDYMODE><PERMREC><USER>siteuser</USER>"
                          "<STUDYID>254</STUDYID><SITES>1</SITES><PATIENTS>*</PATIENTS><VISITS>*</VISITS>"
                          "<PLATES>*</PLATES><DATA>1,2</DATA><GETLEVELS>0-7</GETLEVELS><OSTTABS>%1</OSTTABS>"
                          "<TOOLS>%2</TOOLS></PERMREC></VESSARO>\n")
        .arg(tabs, tools, mode)
        .toUtf8();
}

// Anchored at both ends, so it takes a stamp alone, such as "monitor 26/11/02 10:00:00", and not
// one inside a longer field. It checks the login and the shape; the date and time themselves are
// left open, since the server sets them.
const QRegularExpression stampPattern(QStringLiteral("^monitor \\d\\d/\\d\\d/\\d\\d \\d\\d:\\d\\d:\\d\\d$"));

} // namespace

// The wire itself: TLS, keep-alive, order, encoding, compression, the log.
class VxServerWire : public VxServerTest
{
    Q_OBJECT

private slots:
    void trustsOnlyItsCertificate()
    {
        // The default client trusts the certificate the server shows; the second is given another
        // one to trust, so the same server must fail for it during the handshake.
        VxHttpClient trusted(server.port());
        QVERIFY(trusted.open());
        VxHttpClient untrusted(server.port(), VxServerProcess::untrustedCertFile());
        QVERIFY(!untrusted.open());
        // Tells a refusal of the certificate from a connection that failed for some other cause,
        // which would leave no TLS errors behind.
        QVERIFY(!untrusted.sslErrors().isEmpty());
    }

    void keepsAliveAndRepliesInOrder()
    {
        VxHttpClient c(server.port());
        QVERIFY(c.open());
        QVERIFY(c.signIn("monitor", monitorPassword));
        // Three requests written before any reply is read.
        c.send("GET", "/DEdid?cmd=setstudy&study=254");
        // Visit 9 has no page in the seed, so a 404 in the middle shows that a refused request
        // neither ends the connection nor moves the replies around it. The request after it also
        // needs setstudy to have been carried out first: without a study, the centers are answered
        // with 403.
        c.send("GET", "/DEdid?cmd=getrecord&id=1001&visit=9&plate=2");
        c.send("GET", "/DEdid?cmd=studyinfo&info=centers");
        const VxReply a = c.read();
        const VxReply b = c.read();
        const VxReply d = c.read();
        QCOMPARE(a.contentType, QByteArray("vessaro/setstudy"));
        QCOMPARE(b.contentType, QByteArray("vessaro/record"));
        QCOMPARE(b.status, 404);
        QCOMPARE(d.contentType, QByteArray("vessaro/centers"));
        QCOMPARE(d.body, seedFile("studies/254/centers"));
        QVERIFY(c.isOpen());
    }

    void answersAnUnreadableRequestAfterTheOnesBefore()
    {
        VxHttpClient c(server.port());
        QVERIFY(c.open());
        c.send("GET", "/DEdid?cmd=heartbeat");
        // The blanks make the request line unreadable, unlike a blank sent as %20. The good
        // request before it must still get its own reply first, and only then does the 400 follow.
        c.send("GET", "/DEdid?cmd=heartbeat with blanks");
        const VxReply first = c.read();
        const VxReply second = c.read();
        QCOMPARE(first.status, 200);
        QCOMPARE(first.contentType, QByteArray("vessaro/heartbeat"));
        QCOMPARE(second.status, 400);
        // After a request it cannot read, the server cannot know where the next one starts, so it
        // closes the connection. The read comes first to give the close time to arrive before
        // isOpen() is asked.
        QVERIFY(!c.read(1000).received);
        QVERIFY(!c.isOpen());
    }

    void refusesWithoutSignIn()
    {
        VxHttpClient c(server.port());
        QVERIFY(c.open());
        // A refusal carries the content type of the command it refuses, here the study list's, so
        // a client can match the reply to its request even when it failed.
        const VxReply r = c.get("/DEdid?cmd=getstudylist&checktoolperms");
        QCOMPARE(r.status, 403);
        QCOMPARE(r.contentType, QByteArray("vessaro/studylist"));
        QCOMPARE(r.reason, QByteArray("Not signed in"));
        QCOMPARE(c.get("/DEdid?cmd=authorize&username=monitor&password=wrong&prog=Ost").status, 403);
        QCOMPARE(c.get("/DEdid?cmd=releasestudy").status, 403);
        QVERIFY(c.signIn("monitor", monitorPassword));
        // Sent after the sign-in, so that the 404 speaks of the command name, and the next one of
        // the path, rather than of a session that is not there.
        const VxReply unknown = c.get("/DEdid?cmd=nosuchthing");
        QCOMPARE(unknown.status, 404);
        QCOMPARE(c.get("/elsewhere").status, 404);
    }

    // Passwords are decoded data: "&", "=", "+", "%" and blanks travel
    // percent-encoded and must not split or change the value.
    void decodesParametersAndChangesPassword()
    {
        // "&" and "=" would split the query string, "+" and "%" could be read as something else,
        // and the last letter lies outside ASCII, so it travels as two encoded UTF-8 bytes.
        const QString awkward = QStringLiteral("Pa&s=s+w%rd 9\u00e9");
        VxHttpClient c(server.port());
        QVERIFY(c.open());
        QVERIFY(c.signIn("siteuser", sitePassword));
        // The server checks its own rules too: blanks, "&" and "=" are refused.
        VxReply refused = c.get("/DEdid?cmd=chpass&username=siteuser&password=" + VxHttpClient::encode(awkward));
        // The 403 shows the rule at work on the decoded value; the content type shows that the
        // request was still taken as a password change.
        QCOMPARE(refused.status, 403);
        QCOMPARE(refused.contentType, QByteArray("vessaro/password-changed"));
        // Holds "+" and "%7", which a second decoding would alter. The sign-in on another
        // connection further down succeeds only if the password was stored exactly as written
        // here.
        const QString fresh = QStringLiteral("New+pass%7word9");
        // The doubled "&" leaves an empty parameter between the two, which has to be passed over.
        // The validity of 30 comes back as PassExpiry:30 at the next sign-in.
        QCOMPARE(c.get("/DEdid?cmd=chpass&&username=siteuser&password=" + VxHttpClient::encode(fresh) + "&validity=30")
                     .status,
            200);
        // This session is signed in as siteuser, so it may not change the monitor's password, even
        // with a value that follows the rules.
        QCOMPARE(c.get("/DEdid?cmd=chpass&username=monitor&password=Other12345").status, 403);

        VxHttpClient again(server.port());
        QVERIFY(again.open());
        // The old password has to stop working, or the change would only have added a second one.
        QVERIFY(!again.signIn("siteuser", sitePassword));
        const VxReply auth = again.get("/DEdid?cmd=authorize&username=siteuser&password=" + VxHttpClient::encode(fresh)
            + "&prog=Ost&protocol=2016.0.1&heartbeat=3");
        QCOMPARE(auth.status, 200);
        QVERIFY(auth.body.contains("PassExpiry:30\n"));
        // Puts the seed's password back, because the tests of this class share the server and its
        // users.
        QVERIFY(again.get("/DEdid?cmd=chpass&username=siteuser&password=" + VxHttpClient::encode(sitePassword)).status
            == 200);
    }

    void compressesBothWays()
    {
        VxHttpClient c(server.port());
        QVERIFY(c.open());
        QVERIFY(c.signIn("monitor", monitorPassword));
        QCOMPARE(c.get("/DEdid?cmd=setstudy&study=254").status, 200);
        // An empty key asks for the whole table. With a key, as in servesLookupTablesByKey, the
        // reply holds just the header and the matching line.
        const VxReply lut = c.get("/DEdid?cmd=getlut&name=labtests&key=&compress");
        QCOMPARE(lut.status, 200);
        // The compressed form is the one qCompress writes, a four-byte length followed by zlib
        // data, so qUncompress gives the file back and an empty result would mean the bytes were
        // not in that form.
        QCOMPARE(qUncompress(lut.body), seedFile("studies/254/lut/labtests"));
        // A compressed save body is read in the same form.
        const QByteArray body = plate2Line(3, 1, "81.0");
        const VxReply saved = c.post("/DEdid?cmd=putrecord&id=1001&visit=3&plate=2&compressed", qCompress(body));
        QCOMPARE(saved.status, 200);
        // The weight comes back as "81.0" and not as 81: values are kept as the text that was
        // sent.
        QVERIFY(saved.body.startsWith("d|1|1|0000/0000000|254|2|3|1001|10/11/2026|81.0|"));
        // Bytes that do not uncompress are answered with 500 and are not read as a plain record
        // line instead.
        const VxReply broken = c.post("/DEdid?cmd=putrecord&id=1001&visit=3&plate=2&compressed", "not zlib");
        QCOMPARE(broken.status, 500);
    }

    // A large setup asked for again is sent from its kept compressed form
    // only while its bytes are the same: one byte changed on disk, the size
    // and the file's time kept, goes out as the file now holds it.
    void compressesALargeSetupAnewWhenItChanges()
    {
        VxHttpClient c(server.port());
        QVERIFY(c.open());
        QVERIFY(c.signIn("monitor", monitorPassword));
        QCOMPARE(c.get("/DEdid?cmd=setstudy&study=254").status, 200);
        QFile file(server.dataDir() + QStringLiteral("/studies/254/setup.json"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray original = file.readAll();
        // Taken before the first write so that each later version of the file can be given this
        // same time. With time and size equal, nothing but the content tells two versions apart.
        const QDateTime time = file.fileTime(QFileDevice::FileModificationTime);
        file.close();
        QByteArray text;
        // Builds just over 600 KiB, large enough for the server to keep a compressed form. The
        // text is not a valid setup, which does not matter, since the request sends the file's
        // bytes as they are.
        for (int i = 0; text.size() < 600 * 1024; ++i)
            text += "{\"field\": " + QByteArray::number(i) + "},\n";
        // Writes the bytes and then puts the first modification time back. A QVERIFY that fails in
        // here returns from the lambda alone: the test is marked as failed, but its next lines
        // still run.
        const auto setupAs = [&](const QByteArray &bytes) {
            QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            QCOMPARE(file.write(bytes), bytes.size());
            file.close();
            // A second open, because the write before it moved the modification time. ReadWrite
            // keeps the content, where WriteOnly with Truncate would empty the file again.
            QVERIFY(file.open(QIODevice::ReadWrite));
            QVERIFY(file.setFileTime(time, QFileDevice::FileModificationTime));
            file.close();
        };
        const QByteArray target = "/DEdid?cmd=studyinfo&info=setup&compress";
        setupAs(text);
        // Two rounds: the first makes the compressed form, the second may be answered from the one
        // kept. Both must give the same text.
        for (int round = 0; round < 2; ++round)
            QCOMPARE(qUncompress(c.get(target).body), text);
        QByteArray changed = text;
        // One byte in the middle is overwritten, so the length stays as it was and a comparison of
        // size and time would take the file for the old one.
        changed[changed.size() / 2] = '7';
        setupAs(changed);
        QCOMPARE(qUncompress(c.get(target).body), changed);
        // Later requests on this server need the real setup again. It also checks the way back,
        // from the large text to the file as it was first read.
        setupAs(original);
        QCOMPARE(qUncompress(c.get(target).body), original);
    }

    void logsRequestsWithoutPasswords()
    {
        // Starts from an empty log, so that what is searched below comes from this test's requests
        // and not from earlier ones.
        QVERIFY(server.clearLog());
        VxHttpClient c(server.port());
        QVERIFY(c.open());
        QVERIFY(c.signIn("monitor", monitorPassword));
        // The value decodes to "Secret&123", which the password rules refuse, so the monitor's
        // password stays as it is. The request is logged all the same and has to be masked like
        // any other.
        c.get("/DEdid?cmd=chpass&username=monitor&password=Secret%26123");
        const QByteArray log = server.requestLog();
        // The value alone is replaced by "***"; the parameters around it stay readable, which
        // other tests need when they look for a request in the log.
        QVERIFY(log.contains("GET /DEdid?cmd=authorize&username=monitor&password=***&prog=Ost"));
        QVERIFY(log.contains("cmd=chpass&username=monitor&password=***"));
        // Looks for pieces of both passwords anywhere in the log, so a password written in some
        // other line or form is found too.
        QVERIFY(!log.contains("Monitor254"));
        QVERIFY(!log.contains("Secret"));
        // The control path wants the token.
        VxHttpClient other(server.port());
        QVERIFY(other.open());
        // This connection is not signed in; on the control path it is the token that counts, and a
        // wrong one is refused before any of the log is sent.
        QCOMPARE(other.get("/control/log?token=wrong").status, 403);
    }
};
OST_TEST(VxServerWire)

// Sign-in, study list and study load replies.
class VxServerStudy : public VxServerTest
{
    Q_OBJECT

private slots:
    void answersSignInLines()
    {
        VxHttpClient c(server.port());
        QVERIFY(c.open());
        const VxReply r = c.get("/DEdid?cmd=authorize&username=monitor&password=Monitor254%21&prog=Ost"
                                "&protocol=2016.0.1&heartbeat=3");
        QCOMPARE(r.status, 200);
        QCOMPARE(r.contentType, QByteArray("vessaro/authorization"));
        const QString body = QString::fromUtf8(r.body);
        // MultilineOption lets "^" and "$" match at line ends inside the body, so the time has to
        // fill a line of its own. The shape is checked and not the value, which changes with each
        // run.
        QVERIFY(
            QRegularExpression("^Time:\\d{4}/\\d\\d/\\d\\d \\d\\d:\\d\\d:\\d\\d$", QRegularExpression::MultilineOption)
                .match(body)
                .hasMatch());
        // Each entry has to occur somewhere in the reply; their order is not checked. MaxMediaSize
        // is looked for by its name alone, so its value may change without touching this test.
        for (const char *line : { "PassExpiry:365", "isRouterUser:true", "IsSysAdmin:true", "StudyAdmins:254",
                 "PasswordRules:8,1,90,3,5,5,,0", "UserEmail:mona.monitor@example.org", "UserFullName:Mona Monitor",
                 "MaxMediaSize:" })
            QVERIFY2(body.contains(QLatin1String(line)), line);
        // Shows that the connection stays usable after the sign-in reply.
        QCOMPARE(c.get("/DEdid?cmd=heartbeat").status, 200);
    }

    // The demo's expired user signs in with no days left and must choose a
    // new password before anything else; once changed, the days are back.
    void signsInTheExpiredUserForAChange()
    {
        VxHttpClient c(server.port());
        QVERIFY(c.open());
        const VxReply first = c.get("/DEdid?cmd=authorize&username=expired&password="
            + VxHttpClient::encode(expiredPassword) + "&prog=Ost&protocol=2016.0.1&heartbeat=3");
        QCOMPARE(first.status, 200);
        // A sign-in with an expired password still succeeds. The 0 is what tells the client to ask
        // for a new password.
        QVERIFY(first.body.contains("PassExpiry:0\n"));
        QVERIFY(first.body.contains("IsSysAdmin:false\n"));
        const QString fresh = QStringLiteral("Renewed254!");
        QCOMPARE(c.get("/DEdid?cmd=chpass&username=expired&password=" + VxHttpClient::encode(fresh)).status, 200);

        // Signs in on a new connection, so that the days shown come from the password as stored
        // and not from the session that changed it.
        VxHttpClient again(server.port());
        QVERIFY(again.open());
        const VxReply second = again.get("/DEdid?cmd=authorize&username=expired&password=" + VxHttpClient::encode(fresh)
            + "&prog=Ost&protocol=2016.0.1&heartbeat=3");
        QCOMPARE(second.status, 200);
        QVERIFY(second.body.contains("PassExpiry:90\n")); // the password rules' validity
        QCOMPARE(again.get("/DEdid?cmd=getstudylist&checktoolperms").body, QByteArray("254|Ostrella demo study|\n"));
        QCOMPARE(again.get("/DEdid?cmd=setstudy&study=254").status, 200);
    }

    // Study 255 gives the monitor a role without a working tab and the
    // other users none: it is listed only for the monitor, and only when
    // the list is not limited to the studies the program may open.
    void listsStudiesByRole_data()
    {
        // "tools" is the list expected when it is limited by checktoolperms, "plain" the one
        // without that limit, and "select255" the status of selecting study 255.
        QTest::addColumn<QString>("login");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QByteArray>("tools");
        QTest::addColumn<QByteArray>("plain");
        QTest::addColumn<int>("select255");
        const QByteArray demo = "254|Ostrella demo study|\n";
        // The monitor's role in study 255 opens the study with 200 although the limited list
        // leaves it out: the limit shapes the list and not the right to select. The site user has
        // no role there and gets 403.
        QTest::newRow("monitor") << "monitor" << monitorPassword << demo << demo + "255|Ostrella demo registry|\n"
                                 << 200;
        QTest::newRow("site user") << "siteuser" << sitePassword << demo << demo << 403;
    }

    void listsStudiesByRole()
    {
        QFETCH(QString, login);
        QFETCH(QString, password);
        VxHttpClient c(server.port());
        QVERIFY(c.open());
        QVERIFY(c.signIn(login, password));
        // QTEST compares with the column of the given name in the current row, so these names must
        // stay the same as in the data function.
        QTEST(c.get("/DEdid?cmd=getstudylist&checktoolperms").body, "tools");
        QTEST(c.get("/DEdid?cmd=getstudylist").body, "plain");
        QTEST(c.get("/DEdid?cmd=setstudy&study=255").status, "select255");
    }

    void servesBroadcastAndPasswordReset()
    {
        VxHttpClient c(server.port());
        QVERIFY(c.open());
        // The page shown at the login is fetched before any sign-in, so it must be answered
        // without a session, as must the password reset below.
        const VxReply page = c.get("/DEdid?cmd=getbroadcast&type=login_html");
        QCOMPARE(page.status, 200);
        QCOMPARE(page.contentType, QByteArray("vessaro/getbroadcast"));
        QCOMPARE(page.body, seedFile("broadcast/login_html.html"));
        // The type decodes to "../users". It is answered as an unknown page and does not lead to a
        // file outside the broadcast folder.
        QCOMPARE(c.get("/DEdid?cmd=getbroadcast&type=..%2Fusers").status, 404);
        const VxReply reset = c.get("/DEdid?cmd=resetpass&username=siteuser&email=sam.site%40example.org");
        QCOMPARE(reset.status, 200);
        QCOMPARE(reset.contentType, QByteArray("vessaro/password-reset"));
        // The address has to be the one kept for the login; another one is refused with 403 and
        // starts no reset.
        QCOMPARE(c.get("/DEdid?cmd=resetpass&username=siteuser&email=someone%40example.org").status, 403);
    }

    void listsAndSelectsTheStudy()
    {
        VxHttpClient c(server.port());
        QVERIFY(c.open());
        QVERIFY(c.signIn("siteuser", sitePassword));
        const VxReply list = c.get("/DEdid?cmd=getstudylist&checktoolperms");
        QCOMPARE(list.contentType, QByteArray("vessaro/studylist"));
        QCOMPARE(list.body, QByteArray("254|Ostrella demo study|\n"));
        // Signed in, but no study is selected yet: the study's tables stay closed until setstudy
        // has succeeded.
        QCOMPARE(c.get("/DEdid?cmd=studyinfo&info=centers").status, 403);
        // A study that does not exist gives 404, where one the user has no role in gives 403, as
        // listsStudiesByRole checks.
        QCOMPARE(c.get("/DEdid?cmd=setstudy&study=77").status, 404);
        const VxReply sel = c.get("/DEdid?cmd=setstudy&study=254");
        QCOMPARE(sel.status, 200);
        QCOMPARE(sel.contentType, QByteArray("vessaro/setstudy"));
        // The reply to setstudy is the user's permission file byte for byte, so the client learns
        // its rights from the same text the server decides by.
        QCOMPARE(sel.body, seedFile("studies/254/perms/siteuser.xml"));
        QVERIFY(sel.body.contains("<STUDYMODE>RW</STUDYMODE>"));
        QCOMPARE(c.get("/DEdid?cmd=releasestudy").status, 200);
        // releasestudy ends the selection. The request that was refused before setstudy is refused
        // again, while the sign-in itself stays.
        QCOMPARE(c.get("/DEdid?cmd=studyinfo&info=centers").status, 403);
    }

    void servesTheStudyTables_data()
    {
        QTest::addColumn<QString>("info");
        QTest::addColumn<QString>("file");
        // The same name serves as the info parameter and as the file under studies/254, so a
        // further table needs just its name in this list.
        for (const char *t : { "pagemap", "visitmap", "missingmap", "centers", "server.config", "watermark",
                 "qcproblemmap", "crftypemap", "crfbkgdmap", "qcsort" })
            QTest::newRow(t) << QString::fromLatin1(t) << QStringLiteral("studies/254/") + QLatin1String(t);
    }

    void servesTheStudyTables()
    {
        QFETCH(QString, info);
        QFETCH(QString, file);
        auto c = ost::studySession(server.port(), "monitor", monitorPassword);
        QVERIFY(c);
        const VxReply plain = c->get("/DEdid?cmd=studyinfo&info=" + info.toUtf8());
        QCOMPARE(plain.status, 200);
        QCOMPARE(plain.contentType, "vessaro/" + info.toUtf8());
        QCOMPARE(plain.body, seedFile(file));
        // Asks for the same table compressed and with the study named, to check that neither
        // parameter changes the content.
        const VxReply packed = c->get("/DEdid?cmd=studyinfo&info=" + info.toUtf8() + "&compress&study=254");
        QCOMPARE(qUncompress(packed.body), seedFile(file));
    }

    void servesSetupEditChecksAndImages()
    {
        auto c = ost::studySession(server.port(), "monitor", monitorPassword);
        QVERIFY(c);
        const VxReply setup = c->get("/DEdid?cmd=studyinfo&info=setup&compress&checkwriteperm");
        QCOMPARE(setup.contentType, QByteArray("vessaro/setup"));
        // The setup is parsed and one value is compared, which shows that what arrives is whole
        // JSON after it has been uncompressed.
        const QJsonObject study = QJsonDocument::fromJson(qUncompress(setup.body)).object()["study"].toObject();
        QCOMPARE(study["version"].toString(), QStringLiteral("2014.0.0"));
        const VxReply tips = c->get("/DEdid?cmd=studyinfo&info=tips&compress");
        QCOMPARE(tips.status, 200);
        QCOMPARE(tips.contentType, QByteArray("vessaro/tips"));
        QCOMPARE(qUncompress(tips.body), seedFile("studies/254/tips"));
        // The name decodes to a path two folders up. It is no known table, so the answer is 404
        // and no file outside the study is sent.
        QCOMPARE(c->get("/DEdid?cmd=studyinfo&info=..%2F..%2Fusers.json").status, 404);

        // Edit checks: the study's source text goes out as the compiled stream.
        const VxReply checks = c->get("/DEdid?cmd=studyinfo&info=editchecks");
        QCOMPARE(checks.status, 200);
        QCOMPARE(checks.contentType, QByteArray("vessaro/editchecks"));
        const QByteArray source = seedFile("studies/254/editchecks.src");
        QVERIFY(!source.isEmpty());
        // The expected bytes come from the same encoder applied to the seed's source. This checks
        // that the server encodes the file it holds, not whether the encoder's format is right.
        QCOMPARE(checks.body, StreamEncoder::encode(source, "editchecks.src"));
        // A source the encoder refuses is the server's error, with its text.
        const QString sourceFile = server.dataDir() + "/studies/254/editchecks.src";
        QVERIFY(writeFile(sourceFile, "edit e() {\n  vxmessage(\"open);\n}\n"));
        const VxReply broken = c->get("/DEdid?cmd=studyinfo&info=editchecks");
        QCOMPARE(broken.status, 500);
        QCOMPARE(broken.contentType, QByteArray("vessaro/editchecks"));
        // The encoder's message travels as the reason of the reply, so whoever edits the source
        // sees the file, the line and the cause.
        QCOMPARE(broken.reason, QByteArray("editchecks.src:2: line break in string"));
        // A study without source has no edit checks.
        QVERIFY(QFile::remove(sourceFile));
        // The source stays removed for the rest of the class. A test that needs the study's edit
        // checks has to stand before this one.
        const VxReply none = c->get("/DEdid?cmd=studyinfo&info=editchecks");
        QCOMPARE(none.status, 404);
        QCOMPARE(none.contentType, QByteArray("vessaro/editchecks"));
        QVERIFY(none.body.isEmpty());

        // A background asked with a visit suffix falls back to the plate's page.
        const VxReply bkgd = c->get("/DEdid?cmd=getimage&imageid=%24plt002_0&hdimage");
        // The name decodes to "$plt002_0". No background is kept for that visit, so the page of
        // plate 2 itself is sent.
        QCOMPARE(bkgd.status, 200);
        QCOMPARE(bkgd.contentType, QByteArray("image/png"));
        QVERIFY(bkgd.body.startsWith("\x89PNG"));
        // A name no page carries is refused before any file is looked for.
        const VxReply missing = c->get("/DEdid?cmd=getimage&imageid=..%2Fusers");
        QCOMPARE(missing.status, 403);
        // Even the refusal has an image content type, as a reply to getimage.
        QVERIFY(missing.contentType.startsWith("image/"));
    }

    void servesLookupTablesByKey()
    {
        auto c = ost::studySession(server.port(), "monitor", monitorPassword);
        QVERIFY(c);
        const VxReply one = c->get("/DEdid?cmd=getlut&name=labtests&key=GLU");
        QCOMPARE(one.contentType, QByteArray("vessaro/getlut"));
        QVERIFY(one.body.contains("GLU|Glucose|mmol/L\n"));
        // The header line comes along with the one row asked for, so the client can name the
        // columns; the HGB row must stay out.
        QVERIFY(one.body.contains("#N:Code|Test|Unit"));
        QVERIFY(!one.body.contains("HGB"));
        QCOMPARE(c->get("/DEdid?cmd=getlut&name=nosuch&key=&compress").status, 404);
    }
};
OST_TEST(VxServerStudy)

// Records, queries, reasons, lost markers, key lists and sequences.
class VxServerRecords : public QObject
{
    Q_OBJECT
    VxServerProcess server;
    // One monitor session serves the whole class. Pages saved by one test are still there for the
    // next, so new tests should use visits no other test relies on or leave their keys empty
    // again.
    std::unique_ptr<VxHttpClient> c;

private slots:
    void initTestCase()
    {
        // When this fails, Qt Test skips the class's other tests, so they need not ask whether the
        // server or the session is there.
        QString error;
        QVERIFY2(server.start(&error), qPrintable(error));
        c = ost::studySession(server.port(), "monitor", monitorPassword);
        QVERIFY(c);
    }

    void readsSeedRecordWithQueriesAndReasons()
    {
        const VxReply r = c->get("/DEdid?cmd=getrecord&id=1001&visit=1&plate=2");
        QCOMPARE(r.status, 200);
        QCOMPARE(r.contentType, QByteArray("vessaro/record"));
        // The lines of a page come in a fixed order, the record first, then queries, then reasons,
        // so their places can be relied on here.
        const QList<QByteArray> lines = r.body.split('\n');
        QVERIFY(lines.at(0).startsWith("d|2|1|2645R0001002|254|2|1|1001|05/11/2026|72.5|"));
        QVERIFY(lines.at(1).startsWith("q|1|1|"));
        QVERIFY(lines.at(2).startsWith("r|3|1|"));
        // A lost page carries its marker as a second "d|" line.
        const VxReply lost = c->get("/DEdid?cmd=getrecord&id=1001&visit=2&plate=2");
        QVERIFY(lost.body.contains("\nd|0|1|0000/0000000|254|2|2|1001|1|Patient missed the visit|"));
        // A seed line of an undefined plate was skipped.
        QCOMPARE(c->get("/DEdid?cmd=getrecord&id=1003&visit=0&plate=9").status, 404);
    }

    void servesTheFaxedPageWithItsSecondImage()
    {
        const VxReply r = c->get("/DEdid?cmd=getrecord&id=3001&visit=1&plate=3");
        QCOMPARE(r.status, 200);
        // The record is the first line; the second image of the same page follows as a line of its
        // own with tag "i" and status 4.
        QVERIFY(r.body.startsWith("d|1|1|2612/0004001|254|3|1|3001|Nausea|2|12/11/2026|0|08:40||1|"));
        QVERIFY(r.body.contains("\ni|4|1|2612/0004002|254|3|1|3001|"));
        // The "/" in the image name is sent as %2F, so the name arrives as one value.
        for (const QByteArray name : { "2612%2F0004001", "2612%2F0004002" }) {
            const VxReply image = c->get("/DEdid?cmd=getimage&imageid=" + name);
            QCOMPARE(image.status, 200);
            QCOMPARE(image.contentType, QByteArray("image/png"));
            // The image is decoded and not just judged by its type: data that is cut short or no
            // image gives a null QImage of width 0.
            QVERIFY(QImage::fromData(image.body).width() == 850);
        }
    }

    void savesWithServerStamps()
    {
        // One save carries a record, a query and a reason for the same page. A "*" in the place of
        // a stamp asks the server to fill in the user and its own time.
        QByteArray body = plate2Line(4, 1, "80") + queryLine(4, 6, 3, 1, "*")
            + "r|3|1|0000/0000000|254|2|4|1001|7|OTH|Checked twice|*|*\r\n";
        const VxReply saved = c->post("/DEdid?cmd=putrecord&id=1001&visit=4&plate=2", body);
        QCOMPARE(saved.status, 200);
        QCOMPARE(saved.contentType, QByteArray("vessaro/recordsaved"));

        const VxReply back = c->get("/DEdid?cmd=getrecord&id=1001&visit=4&plate=2");
        QCOMPARE(back.status, 200);
        const QList<QByteArray> lines = back.body.split('\n');
        const QStringList d = QString::fromUtf8(lines.at(0)).split('|');
        // Compares the first 14 parts in one go and leaves out the two stamps at 14 and 15, which
        // are checked by their shape.
        QCOMPARE(d.mid(0, 14).join('|'), QStringLiteral("d|1|1|0000/0000000|254|2|4|1001|10/11/2026|80|120|40|0|1"));
        QVERIFY2(stampPattern.match(d.at(14)).hasMatch(), qPrintable(d.at(14)));
        QVERIFY(stampPattern.match(d.at(15)).hasMatch());
        const QStringList q = QString::fromUtf8(lines.at(1)).split('|');
        QCOMPARE(q.at(0), QStringLiteral("q"));
        QVERIFY(stampPattern.match(q.at(19)).hasMatch());
        QVERIFY(stampPattern.match(q.at(20)).hasMatch());
        // The place of the resolved stamp was sent empty and not as "*", so it stays empty: the
        // server stamps just what it is asked to.
        QCOMPARE(q.at(21), QString());
        const QStringList rsn = QString::fromUtf8(lines.at(2)).split('|');
        QCOMPARE(rsn.at(10), QStringLiteral("Checked twice"));
        QVERIFY(stampPattern.match(rsn.at(11)).hasMatch());

        // A second save that keeps the stamps it was given changes only
        // what it marks with "*"; a reply marked "* " gets the stamp.
        const QString created = d.at(14);
        // The first stamp is sent back as it was read and the second as "*". A server that stamped
        // both would lose the time at which the page was made.
        QByteArray again = QStringLiteral("d|2|1|0000/0000000|254|2|4|1001|10/11/2026|80.5|120|40|0|2|%1|*|\r\n")
                               .arg(created)
                               .toUtf8();
        // Replacing the four bars before "Weight" puts the reply at position 12: places 10 and 11
        // stay empty and "* Yes, it is" comes next. The "* " at its start is turned into user and
        // time in front of the text.
        again += QStringLiteral("q|1|1|0000/0000000|254|2|4|1001|6|1||||Weight (kg)|80|3|1|Is this right?||%1|*||1\r\n")
                     .arg(q.at(19))
                     .toUtf8()
                     .replace("||||Weight", "|||* Yes, it is|Weight");
        QCOMPARE(c->post("/DEdid?cmd=putrecord&id=1001&visit=4&plate=2", again).status, 200);
        const QList<QByteArray> l2 = c->get("/DEdid?cmd=getrecord&id=1001&visit=4&plate=2").body.split('\n');
        // Holds only if the given stamp was kept word for word; a new one from the same minute
        // would still differ in its seconds most of the time, so the whole field is compared.
        QCOMPARE(QString::fromUtf8(l2.at(0)).split('|').at(14), created);
        QVERIFY(QRegularExpression("\\|monitor \\d\\d/\\d\\d/\\d\\d \\d\\d:\\d\\d:\\d\\d Yes, it is\\|")
                    .match(QString::fromUtf8(l2.at(1)))
                    .hasMatch());
    }

    // A page is answered as it is kept, whatever order its lines came in:
    // the record, then its queries by field and problem, then its reasons
    // by field.
    void answersAPageInItsOwnOrder()
    {
        // The queries are sent as field 6, then field 4 with problem 2, then field 4 with problem
        // 1, and the reasons as field 7 before field 4, so keeping the order of arrival would fail
        // the check below.
        const QByteArray body = plate2Line(12, 1, "81") + queryLine(12, 6, 3, 1, "*") + queryLine(12, 4, 2, 1, "*")
            + queryLine(12, 4, 1, 1, "*") + "r|1|1|0000/0000000|254|2|12|1001|7|OTH|Second|*|*\r\n"
            + "r|1|1|0000/0000000|254|2|12|1001|4|OTH|First|*|*\r\n";
        const VxReply saved = c->post("/DEdid?cmd=putrecord&id=1001&visit=12&plate=2", body);
        QCOMPARE(saved.status, 200);
        const VxReply read = c->get("/DEdid?cmd=getrecord&id=1001&visit=12&plate=2");
        QCOMPARE(read.status, 200);
        // The reply to the save is the page as it is now stored, so a client can show it without
        // reading the page again.
        QCOMPARE(saved.body, read.body);
        QStringList order;
        for (const QByteArray &l : read.body.split('\n')) {
            const QStringList f = QString::fromUtf8(l).split(QLatin1Char('|'));
            // Turns a query into its field and problem, so that field 6 with problem 3 becomes
            // "q6.3". The empty piece after the last line break has a single part and is passed
            // over by the last branch.
            if (f.at(0) == QLatin1String("q"))
                order << QStringLiteral("q%1.%2").arg(f.at(8), f.at(15));
            else if (f.at(0) == QLatin1String("r"))
                order << QStringLiteral("r%1").arg(f.at(8));
            else if (f.size() > 1)
                order << f.at(0);
        }
        QCOMPARE(order, QStringList({ "d", "q4.1", "q4.2", "q6.3", "r4", "r7" }));
    }

    void deletesWithStatusSeven()
    {
        // The same keys go through a save, a deletion and a second deletion. Status 7 removes the
        // page, after which reading it or deleting it again gives 404.
        QCOMPARE(c->post("/DEdid?cmd=putrecord&id=1001&visit=5&plate=2", plate2Line(5, 1, "70")).status, 200);
        QCOMPARE(c->post("/DEdid?cmd=putrecord&id=1001&visit=5&plate=2", plate2Line(5, 1, "70", 7)).status, 200);
        QCOMPARE(c->get("/DEdid?cmd=getrecord&id=1001&visit=5&plate=2").status, 404);
        QCOMPARE(c->post("/DEdid?cmd=putrecord&id=1001&visit=5&plate=2", plate2Line(5, 1, "70", 7)).status, 404);
    }

    // A page never sent keeps the queries that ask for it, and only those.
    void keepsMissingPageQueriesOfAPageNeverSent()
    {
        const QByteArray target = "/DEdid?cmd=putrecord&id=1001&visit=8&plate=2";
        const QByteArray page = "/DEdid?cmd=getrecord&id=1001&visit=8&plate=2";
        // Visit 8 has no page. An ordinary query with no record beside it has nothing to hang on,
        // so it is refused and, as the read below shows, not kept.
        QCOMPARE(c->post(target, queryLine(8, 6, 3, 1, "*")).status, 404);
        QCOMPARE(c->post(target, queryLine(8, 4, 1, 1, "*")).status, 404);
        QCOMPARE(c->get(page).status, 404);
        // Deleting a missing-page query that was never stored is 404 as well; the code 23 alone
        // does not make the page.
        QCOMPARE(c->post(target, queryLine(8, 4, 23, 7, "*")).status, 404);
        const VxReply saved = c->post(target, queryLine(8, 4, 23, 1, "*"));
        QCOMPARE(saved.status, 200);
        QVERIFY2(saved.body.startsWith("q|1|1|0000/0000000|254|2|8|1001|4|1|"), saved.body);
        const VxReply read = c->get(page);
        QCOMPARE(read.status, 200);
        // A single line: the page consists of the query, with no empty record made for it.
        QCOMPARE(read.body.count('\n'), 1);
        QVERIFY2(read.body.contains("|23|1|Is this right?||monitor "), read.body);
        // With its last query deleted the page is gone again, which leaves visit 8 free for
        // marksLostByTheMarkerAlone.
        QCOMPARE(c->post(target, queryLine(8, 4, 23, 7, "*")).status, 200);
        QCOMPARE(c->get(page).status, 404);
    }

    void marksAndUnmarksLost()
    {
        // A lost page is a record of status 0 with empty values, followed by a second "d|" line,
        // the marker, which holds a code and a text in place of the plate's values.
        const QByteArray record = "d|0|1|0000/0000000|254|2|3|1001||||||0|*|*|\r\n";
        const QByteArray marker = "d|0|1|0000/0000000|254|2|3|1001|2|Not done|*|*|\r\n";
        QCOMPARE(c->post("/DEdid?cmd=putrecord&id=1001&visit=3&plate=2", record + marker).status, 200);
        QVERIFY(c->get("/DEdid?cmd=getrecord&id=1001&visit=3&plate=2").body.contains("|2|Not done|monitor "));
        const QByteArray unmark = "d|7|1|0000/0000000|254|2|3|1001|2|Not done|x|*|\r\n";
        // The save gives real values and takes the marker away with status 7 in the same body, so
        // the page is not lost any more and the marker's text must not come back with it.
        QCOMPARE(c->post("/DEdid?cmd=putrecord&id=1001&visit=3&plate=2", plate2Line(3, 1, "77") + unmark).status, 200);
        QVERIFY(!c->get("/DEdid?cmd=getrecord&id=1001&visit=3&plate=2").body.contains("Not done"));
    }

    void refusesMalformedSaves_data()
    {
        QTest::addColumn<QByteArray>("target");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("status");
        // Rows that name visit 6 leave it empty for the check that nothing was stored. A wrong
        // line is answered with 500, a plate the study lacks with 404 and keys that are no numbers
        // with 400.
        QTest::newRow("too few fields") << QByteArray("id=1001&visit=6&plate=2")
                                        << QByteArray("d|1|1|0000/0000000|254|2|6|1001|x|*|*|\r\n") << 500;
        QTest::newRow("keys differ") << QByteArray("id=1001&visit=7&plate=2") << plate2Line(6, 1, "1") << 500;
        // The line also has other keys than the target, and yet the answer is 404 and not 500: the
        // plate is looked up before the line is compared with the keys.
        QTest::newRow("undefined plate") << QByteArray("id=1001&visit=6&plate=9") << plate2Line(6, 1, "1") << 404;
        // The record line is good by itself. The short query behind it must refuse the whole save,
        // so that no half of a page is stored.
        QTest::newRow("short query") << QByteArray("id=1001&visit=6&plate=2") << plate2Line(6, 1, "1") + "q|1|1|x\r\n"
                                     << 500;
        QTest::newRow("bad keys") << QByteArray("id=abc&visit=6&plate=2") << plate2Line(6, 1, "1") << 400;
    }

    void wantsTheVerbOfTheCommand()
    {
        // Saving with GET and reading with POST are both refused, so a command is never carried
        // out under the other verb.
        QCOMPARE(c->get("/DEdid?cmd=putrecord&id=1001&visit=6&plate=2").status, 500);
        QCOMPARE(c->post("/DEdid?cmd=getrecord&id=1001&visit=1&plate=2", QByteArray()).status, 500);
        // A POST with an empty body is still a POST.
        QCOMPARE(c->post("/DEdid?cmd=putrecord&id=1001&visit=6&plate=2", QByteArray()).status, 500);
        // The reason gives the count found and the count needed; an empty body counts as 0 fields.
        QCOMPARE(c->post("/DEdid?cmd=putrecord&id=1001&visit=6&plate=2", QByteArray()).reason,
            QByteArray("Record has 0 fields, plate 2 needs 15"));
    }

    void refusesMalformedSaves()
    {
        QFETCH(QByteArray, target);
        QFETCH(QByteArray, body);
        QFETCH(int, status);
        QCOMPARE(c->post("/DEdid?cmd=putrecord&" + target, body).status, status);
        // Checked for every row, as a refused save must leave no trace, even where its first line
        // could have been stored.
        QCOMPARE(c->get("/DEdid?cmd=getrecord&id=1001&visit=6&plate=2").status, 404);
    }

    void listsKeysPatientsAndSequences()
    {
        const VxReply keys = c->get("/DEdid?cmd=reclist&id=1001");
        QCOMPARE(keys.contentType, QByteArray("vessaro/recordlist"));
        // A line holds patient, visit, plate, status, level and image name, and the pages come in
        // the order of visit and plate.
        QVERIFY(keys.body.startsWith("1001|0|1|1|1|2645R0001001|\n1001|1|2|2|1|"));
        QCOMPARE(c->get("/DEdid?cmd=reclist&id=1999").status, 404);
        const VxReply patients = c->get("/DEdid?cmd=ptlist&site=1");
        QCOMPARE(patients.contentType, QByteArray("vessaro/patientlist"));
        // The second value is the status of the patient's least finished page: 1001 has a page of
        // status 3 and gets 3, although others of its pages are at 1 or 2.
        QCOMPARE(patients.body, QByteArray("1001|3|\n1002|1|\n"));
        const VxReply seqs = c->get("/DEdid?cmd=getseqs&id=1001&plate=2");
        QCOMPARE(seqs.contentType, QByteArray("vessaro/seqs"));
        // The visits at which the patient has this plate, one on a line and in rising order.
        // Further lines may follow, since other tests of the class add pages.
        QVERIFY(seqs.body.startsWith("1\n2\n"));
        // A sequence is the image name prefix of pages entered on screen:
        // with a three-digit number it makes "yywwRnnnnppp", never the name
        // of a received page.
        const VxReply s1 = c->get("/DEdid?cmd=sequence");
        const VxReply s2 = c->get("/DEdid?cmd=sequence");
        QCOMPARE(s1.contentType, QByteArray("vessaro/sequence"));
        const QRegularExpression prefix(QStringLiteral("^\\d{4}R\\d{4}$"));
        const QString p1 = QString::fromUtf8(s1.body.trimmed());
        const QString p2 = QString::fromUtf8(s2.body.trimmed());
        QVERIFY2(prefix.match(p1).hasMatch() && !p1.startsWith(QLatin1String("0000")), qPrintable(p1));
        QCOMPARE(p2.left(5), p1.left(5));
        // The last four digits go up by one with each request and start over after 9999: (9999 +
        // 1) % 10000 is 0. The first five characters, year, week and "R", are compared separately
        // above.
        QCOMPARE(p2.mid(5).toInt(), (p1.mid(5).toInt() + 1) % 10000);
    }

    void marksLostByTheMarkerAlone()
    {
        // A new page marked lost: the marker alone makes the lost page.
        const QByteArray marker = "d|0|1|0000/0000000|254|2|8|1001|2|Visit not done|*|*|\r\n";
        QCOMPARE(c->post("/DEdid?cmd=putrecord&id=1001&visit=8&plate=2", marker).status, 200);
        QByteArray back = c->get("/DEdid?cmd=getrecord&id=1001&visit=8&plate=2").body;
        // The server makes the record itself, with empty values, status 0 and its own stamp, so
        // the page reads just like one saved with both lines, as in marksAndUnmarksLost.
        QVERIFY2(back.startsWith("d|0|1|0000/0000000|254|2|8|1001||||||0|monitor "), back.constData());
        QVERIFY(back.contains("\nd|0|1|0000/0000000|254|2|8|1001|2|Visit not done|monitor "));
        // Its level changed with a query of the page; the record stays.
        const QByteArray relevel = "d|0|2|0000/0000000|254|2|8|1001|2|Visit not done|*|*|\r\n";
        // The marker is sent with level 2 and a query, but without a record line. That works
        // because the page already exists from the save before it.
        QCOMPARE(
            c->post("/DEdid?cmd=putrecord&id=1001&visit=8&plate=2", relevel + queryLine(8, 6, 3, 1, "*")).status, 200);
        back = c->get("/DEdid?cmd=getrecord&id=1001&visit=8&plate=2").body;
        QVERIFY(back.contains("\nd|0|2|0000/0000000|254|2|8|1001|2|Visit not done|"));
        QVERIFY(back.contains("\nq|1|1|"));
        // The marker removed alone (status 7) with the reason for it.
        const QByteArray unmark = "r|1|1|0000/0000000|254|2|8|1001|4|OTH|Page found|*|*\r\n"
                                  "d|7|2|0000/0000000|254|2|8|1001|2|Visit not done|x|x|\r\n";
        // The body holds no record line, just the reason and the marker with status 7. That has to
        // be enough to take the marker away.
        QCOMPARE(c->post("/DEdid?cmd=putrecord&id=1001&visit=8&plate=2", unmark).status, 200);
        QVERIFY(!c->get("/DEdid?cmd=getrecord&id=1001&visit=8&plate=2").body.contains("Visit not done"));
    }

    void keepsTheReasonForADeleteOutOfTheStore()
    {
        QCOMPARE(c->post("/DEdid?cmd=putrecord&id=1001&visit=9&plate=2", plate2Line(9, 1, "70")).status, 200);
        const QByteArray reason = "r|1|1|0000/0000000|254|2|9|1001|2|OTH|Entered twice|*|*\r\n";
        // The reason comes before the deleted record in the body. The save must take both
        // together, since after the deletion there is no page the reason could belong to.
        QCOMPARE(
            c->post("/DEdid?cmd=putrecord&id=1001&visit=9&plate=2", reason + plate2Line(9, 1, "70", 7)).status, 200);
        const QByteArray audit = dataFile(server, QStringLiteral("studies/254/audit.log"));
        QVERIFY2(audit.contains("delete|monitor "), audit.constData());
        // A line of the audit log gives the keys before and after, equal here because the page did
        // not move, and then the reason's own line with its stamp filled in. The log is where the
        // reason lives on.
        QVERIFY(audit.contains("|1001,9,2|1001,9,2|r|1|1|0000/0000000|254|2|9|1001|2|OTH|Entered twice|monitor "));
        // A page made anew at the keys carries no reason of the one deleted.
        QCOMPARE(c->post("/DEdid?cmd=putrecord&id=1001&visit=9&plate=2", plate2Line(9, 1, "71")).status, 200);
        // A reason left behind under the old keys would show up on the new page, as the keys are
        // the same.
        QVERIFY(!c->get("/DEdid?cmd=getrecord&id=1001&visit=9&plate=2").body.contains("\nr|"));
    }

    void changesKeysWithQueries()
    {
        // The line carries the new keys, visit 2, while the request names the old ones, visit 1.
        // The rest of the line is the page's content at its new place.
        const QByteArray line = "d|3|1|0000/0000000|254|3|2|1001|Headache|1|04/11/2026|0|14:15|GLU|1|x|*|\r\n";
        const VxReply moved
            = c->post("/DEdid?cmd=changekeys&id=1001&visit=1&plate=3&reason=Wrong%20visit%20%26%20page", line);
        QCOMPARE(moved.status, 200);
        QCOMPARE(moved.contentType, QByteArray("vessaro/keyschanged"));
        // The page must be gone from its old keys as well as present at the new ones; otherwise
        // the change would have made a copy.
        QCOMPARE(c->get("/DEdid?cmd=getrecord&id=1001&visit=1&plate=3").status, 404);
        QVERIFY(c->get("/DEdid?cmd=getrecord&id=1001&visit=2&plate=3").body.startsWith("d|3|1|0000/0000000|254|3|2|"));
        // Plate 9 is not defined in the study, so the move is refused with 404.
        const QByteArray wrong = "d|1|1|0000/0000000|254|9|0|1001|a|\r\n";
        QCOMPARE(c->post("/DEdid?cmd=changekeys&id=1001&visit=2&plate=3&reason=x", wrong).status, 404);
    }

    // Onto a page that exists: without "becomesecondary" the moved page
    // replaces it as primary and only its image stays, as a secondary; with
    // it the moved page and the images it carried join it as secondaries.
    // Queries and reasons of the moved page come only with "movemeta".
    void replacesOrJoinsAnExistingPage_data()
    {
        QTest::addColumn<QByteArray>("flags");
        QTest::newRow("replace") << QByteArray();
        QTest::newRow("replace with queries") << QByteArray("&movemeta");
        QTest::newRow("join") << QByteArray("&becomesecondary");
    }

    void replacesOrJoinsAnExistingPage()
    {
        QFETCH(QByteArray, flags);
        // Static, so that it goes on from row to row: the first row uses visits 20 to 22, the
        // second 23 to 25 and the third 26 to 28. No row meets pages left by the one before.
        static int base = 20;
        const int from = base, to = base + 1, extra = base + 2;
        base += 3;
        // Names the session was given, in a received page's form: the image
        // of the page replaced stays as a secondary.
        const QByteArray prefix = ost::sequencePrefix(*c);
        QCOMPARE(prefix.size(), 9);
        // The prefix has nine characters and the visit fills up to three digits, so visit 20 under
        // a prefix of 2645R0001 gives the image name 2645R0001020.
        const auto image
            = [&](int visit) { return QByteArray(prefix + QByteArray::number(visit).rightJustified(3, '0')); };
        // Takes the image of one visit and the keys of another, which is what a key change sends:
        // the moved page under its new keys but with its own image name.
        const auto page = [&](int visit, int keysVisit, const char *weight) {
            return plate2Line(keysVisit, 1, QLatin1String(weight)).replace("0000/0000000", image(visit));
        };
        const auto put = [&](int visit, const QByteArray &body) {
            return c->post("/DEdid?cmd=putrecord&id=1001&visit=" + QByteArray::number(visit) + "&plate=2", body).status;
        };
        // The two pages get queries with different problems, 3 on the page that stays and 4 on the
        // one that moves, so the reply shows whose queries were kept.
        QCOMPARE(put(to, page(to, to, "70") + queryLine(to, 6, 3, 1, "*")), 200);
        QCOMPARE(put(from, page(from, from, "80") + queryLine(from, 6, 4, 1, "*")), 200);
        // The moved page carries a secondary image of its own.
        QCOMPARE(put(extra, page(extra, extra, "90")), 200);
        QCOMPARE(c->post("/DEdid?cmd=changekeys&id=1001&visit=" + QByteArray::number(extra)
                          + "&plate=2&reason=x&becomesecondary",
                      page(extra, from, "90"))
                     .status,
            200);

        // By now the moving page has a secondary image of its own, joined to it by the change
        // before, so three images are in play.
        const VxReply moved
            = c->post("/DEdid?cmd=changekeys&id=1001&visit=" + QByteArray::number(from) + "&plate=2&reason=x" + flags,
                page(from, to, "80"));
        QCOMPARE(moved.status, 200);
        QCOMPARE(c->get("/DEdid?cmd=getrecord&id=1001&visit=" + QByteArray::number(from) + "&plate=2").status, 404);
        const QByteArray back
            = c->get("/DEdid?cmd=getrecord&id=1001&visit=" + QByteArray::number(to) + "&plate=2").body;
        const bool join = flags.contains("becomesecondary");
        // With visits 20, 21 and 22 a replacement makes image 020 the primary and leaves 021 and
        // 022 as secondaries. With 26, 27 and 28 joining keeps 027 as primary and adds 026 and
        // 028.
        const QByteArray primary = "d|1|1|" + image(join ? to : from) + "|254|2|" + QByteArray::number(to) + "|1001|";
        QVERIFY2(back.startsWith(primary), back.constData());
        QVERIFY2(back.contains(QByteArray("\ni|4|1|" + image(join ? from : to) + "|")), back.constData());
        // The image that was already a secondary of the moved page must come along in every row,
        // whichever page ends up as primary.
        QVERIFY2(back.contains(QByteArray("\ni|4|1|" + image(extra) + "|")), back.constData());
        // The page kept as primary keeps its queries; the other's come only
        // with movemeta.
        QCOMPARE(back.contains("|80|3|1|Is this right?"), join);
        // In the plain replacement neither query is left: the old page's go with it, and the moved
        // page's are not brought along without the flag.
        QCOMPARE(back.contains("|80|4|1|Is this right?"), flags.contains("movemeta"));
    }

    void movesQueriesOnlyWithMoveMeta_data()
    {
        QTest::addColumn<bool>("moveMeta");
        QTest::newRow("movemeta") << true;
        QTest::newRow("without") << false;
    }

    void movesQueriesOnlyWithMoveMeta()
    {
        QFETCH(bool, moveMeta);
        // The two rows work on visits 10 to 11 and 12 to 13, so the page moved by the first is not
        // in the way of the second.
        const int from = moveMeta ? 10 : 12;
        QCOMPARE(c->post("/DEdid?cmd=putrecord&id=1001&visit=" + QByteArray::number(from) + "&plate=2",
                      plate2Line(from, 1, "80") + queryLine(from, 6, 3, 1, "*"))
                     .status,
            200);
        const QByteArray to = QByteArray::number(from + 1);
        // The reason is "Wrong visit|page" once decoded. Its bar is the character that separates
        // fields in the audit log.
        const QByteArray target = "/DEdid?cmd=changekeys&id=1001&visit=" + QByteArray::number(from)
            + "&plate=2&reason=Wrong%20visit%7Cpage" + (moveMeta ? "&movemeta" : "");
        const VxReply moved = c->post(target, plate2Line(from + 1, 1, "80"));
        QCOMPARE(moved.status, 200);
        const QByteArray back = c->get("/DEdid?cmd=getrecord&id=1001&visit=" + to + "&plate=2").body;
        QVERIFY(back.startsWith(QByteArray("d|1|1|0000/0000000|254|2|" + to + "|1001|")));
        // The page moves in both rows; the flag decides whether its query comes with it.
        QCOMPARE(back.contains("\nq|"), moveMeta);
        // The reason is data: it arrives whole, and its "|" cannot add a
        // field to the audit line.
        QVERIFY(dataFile(server, QStringLiteral("studies/254/audit.log")).contains("changekeys|monitor "));
        // The bar comes out as "?", and the line break right after the reason shows that the field
        // ends the line.
        QVERIFY(dataFile(server, QStringLiteral("studies/254/audit.log"))
                    .contains(QByteArray(
                        QByteArray("|1001,") + QByteArray::number(from) + ",2|1001," + to + ",2|Wrong visit?page\n")));
    }

    // A reason that looks like the rest of an audit line stays one field:
    // every changekeys line keeps its five fields, the reason's text whole.
    void aReasonAddsNoFieldToTheAuditLine()
    {
        QCOMPARE(c->post("/DEdid?cmd=putrecord&id=1001&visit=14&plate=2", plate2Line(14, 1, "80")).status, 200);
        // Once its bars are read as separators, this text looks like the end of one audit entry
        // and the fields of another, so a failure to replace them would show.
        const QByteArray reason = "typo|import|monitor 26/12/01 09:00:00|1001,0,1|stamps kept";
        QCOMPARE(c->post("/DEdid?cmd=changekeys&id=1001&visit=14&plate=2&reason=" + QUrl::toPercentEncoding(reason),
                      plate2Line(15, 1, "80"))
                     .status,
            200);
        const QByteArray audit = dataFile(server, QStringLiteral("studies/254/audit.log"));
        QVERIFY(audit.contains("|1001,14,2|1001,15,2|typo?import?monitor 26/12/01 09:00:00?1001,0,1?stamps kept\n"));
        // Five fields have four bars between them. All changekeys lines written so far are
        // counted, so those of earlier tests are held to the same rule.
        for (const QByteArray &line : audit.split('\n'))
            if (line.startsWith("changekeys|"))
                QCOMPARE(line.count('|'), 4);
    }

    // A page read while it holds its record alone shows every line given
    // to it afterwards, however it comes: a query or reason saved with the
    // page, the queries of a page moved onto it, an image joining it.
    void aPageReadAloneShowsTheLinesGivenItLater_data()
    {
        // "given" names the way a line reaches the page, "shown" the text that must then be in it.
        // The text for the image row is replaced in the test, since the image name depends on the
        // session's prefix.
        QTest::addColumn<QByteArray>("given");
        QTest::addColumn<QByteArray>("shown");
        QTest::newRow("query") << QByteArray("query") << QByteArray("|80|3|1|Is this right?");
        QTest::newRow("reason") << QByteArray("reason") << QByteArray("\nr|1|1|0000/0000000|254|2|");
        QTest::newRow("moved queries") << QByteArray("movemeta") << QByteArray("|80|4|1|Is this right?");
        QTest::newRow("joining image") << QByteArray("image") << QByteArray("\ni|4|1|2612/00091");
    }

    void aPageReadAloneShowsTheLinesGivenItLater()
    {
        QFETCH(QByteArray, given);
        QFETCH(QByteArray, shown);
        // Each row takes two visits, from 70 and 71 up to 76 and 77. They must stay at two digits,
        // because an image name below is the prefix, a "1" and the visit, which have to make
        // twelve characters.
        static int base = 70;
        const int to = base, from = base + 1;
        base += 2;
        const auto put = [&](int visit, const QByteArray &body) {
            return c->post("/DEdid?cmd=putrecord&id=1001&visit=" + QByteArray::number(visit) + "&plate=2", body).status;
        };
        const auto page = [&] {
            return c->get("/DEdid?cmd=getrecord&id=1001&visit=" + QByteArray::number(to) + "&plate=2").body;
        };
        const QByteArray prefix = ost::sequencePrefix(*c);
        QCOMPARE(prefix.size(), 9);
        // Holds the start of the secondary's line; the moving page's visit is added further down.
        // With prefix 2645R0001 and visit 77 the whole text is a line break and
        // "i|4|1|2645R0001177|".
        if (given == "image")
            shown = "\ni|4|1|" + prefix + "1";
        const QByteArray image = prefix + "1" + QByteArray::number(to);
        // Outside the image row the name is replaced by itself, so the line stays without an
        // image.
        QCOMPARE(put(to, plate2Line(to, 1, "70").replace("0000/0000000", given == "image" ? image : "0000/0000000")),
            200);
        // This read is the point of the test. It has the server answer the page while it holds
        // nothing but its record, and that answer must not be given again once more lines have
        // been stored.
        const QByteArray alone = page();
        QVERIFY2(alone.startsWith("d|") && alone.count('\n') == 1, alone.constData());
        if (given == "query") {
            // The query is saved along with the record, whose weight also changes from 70 to 71.
            QCOMPARE(put(to, plate2Line(to, 1, "71") + queryLine(to, 6, 3, 1, "*")), 200);
        } else if (given == "reason") {
            QCOMPARE(put(to,
                         plate2Line(to, 1, "71") + "r|1|1|0000/0000000|254|2|" + QByteArray::number(to)
                             + "|1001|7|OTH|Corrected|*|*\r\n"),
                200);
        } else {
            // The remaining two rows need a second page, which is made here and then moved onto
            // the first one.
            const QByteArray other = prefix + "1" + QByteArray::number(from);
            QCOMPARE(put(from,
                         plate2Line(from, 1, "80").replace("0000/0000000", given == "image" ? other : "0000/0000000")
                             + queryLine(from, 6, 4, 1, "*")),
                200);
            const QByteArray moved = plate2Line(to, 1, "80").replace("0000/0000000", given == "image" ? other : "0000/0000000");
            // becomesecondary joins the moved page as an image and leaves the first as primary;
            // movemeta replaces the first page and brings the moved page's query along, the one
            // with problem 4.
            QCOMPARE(c->post("/DEdid?cmd=changekeys&id=1001&visit=" + QByteArray::number(from) + "&plate=2&reason=x"
                             + (given == "image" ? "&becomesecondary" : "&movemeta"),
                         moved)
                         .status,
                200);
        }
        if (given == "image")
            shown += QByteArray::number(from) + '|';
        const QByteArray back = page();
        QVERIFY2(back.contains(shown), back.constData());
    }
};
OST_TEST(VxServerRecords)

// Locks between sessions, and their release when a connection ends.
class VxServerLocks : public VxServerTest
{
    Q_OBJECT

private slots:
    void holdsLocksPerSession()
    {
        auto a = ost::studySession(server.port(), "monitor", monitorPassword);
        auto b = ost::studySession(server.port(), "siteuser", sitePassword);
        QVERIFY(a && b);
        const VxReply taken = a->get("/DEdid?cmd=lock&id=1001&visit=1&plate=2");
        QCOMPARE(taken.status, 200);
        QCOMPARE(taken.contentType, QByteArray("vessaro/lock"));
        // The session that holds a lock may ask for it again and gets 200, not a conflict with
        // itself.
        QCOMPARE(a->get("/DEdid?cmd=lock&id=1001&visit=1&plate=2").status, 200);

        const VxReply page = b->get("/DEdid?cmd=lock&id=1001&visit=1&plate=2");
        QCOMPARE(page.status, 409);
        QCOMPARE(page.contentType, QByteArray("vessaro/lock"));
        QCOMPARE(page.reason, QByteArray("Locked by another user: monitor"));
        // A lock of a visit or of a whole patient takes in the pages below it, so one page held by
        // another session is enough to refuse both.
        QCOMPARE(b->get("/DEdid?cmd=lock&id=1001&visit=1").status, 409);
        QCOMPARE(b->get("/DEdid?cmd=lock&id=1001").status, 409);
        // Another plate at the same visit and the same plate at another visit are free: locks meet
        // only where their keys overlap.
        QCOMPARE(b->get("/DEdid?cmd=lock&id=1001&visit=1&plate=3").status, 200);
        QCOMPARE(b->get("/DEdid?cmd=lock&id=1001&visit=4&plate=2").status, 200);
        // The lock is also held against a save, not just against other locks, so a client that
        // never asked for one cannot write over the page.
        QCOMPARE(b->post("/DEdid?cmd=putrecord&id=1001&visit=1&plate=2", plate2Line(1, 1, "60")).status, 409);

        // A second connection of the same user is another session.
        auto a2 = ost::studySession(server.port(), "monitor", monitorPassword);
        QCOMPARE(a2->get("/DEdid?cmd=lock&id=1001&visit=1&plate=2").status, 409);

        QCOMPARE(a->get("/DEdid?cmd=unlock&id=1001&visit=1&plate=2").status, 200);
        QCOMPARE(a2->get("/DEdid?cmd=lock&id=1001").status, 409); // b still holds two pages
        QCOMPARE(b->get("/DEdid?cmd=unlock&id=1001&visit=1&plate=3").status, 200);
        // The first session gave back plate 2 and the second gave back plate 3, so visit 1 is free
        // as a whole. The page still locked at visit 4 is outside it.
        QCOMPARE(a2->get("/DEdid?cmd=lock&id=1001&visit=1").status, 200);
    }

    void releasesLocksWhenTheConnectionEnds()
    {
        auto a = ost::studySession(server.port(), "monitor", monitorPassword);
        auto b = ost::studySession(server.port(), "monitor", monitorPassword);
        QVERIFY(a && b);
        QCOMPARE(a->get("/DEdid?cmd=lock&id=1002").status, 200);
        // A lock taken on the patient alone covers this page, although the request for it names a
        // visit and a plate.
        QCOMPARE(b->get("/DEdid?cmd=lock&id=1002&visit=0&plate=1").status, 409);
        a->close();
        a.reset();
        // The server sees the close asynchronously; ask until it has.
        int status = 0;
        // Up to 50 tries with 20 ms between them, about a second in all. The loop ends as soon as
        // the lock is given, and by then the page is locked by this session.
        for (int i = 0; i < 50 && status != 200; ++i) {
            status = b->get("/DEdid?cmd=lock&id=1002&visit=0&plate=1").status;
            if (status != 200)
                QTest::qWait(20);
        }
        QCOMPARE(status, 200);
    }

    // The control path lists one session's locks, named by its client's
    // port: its record and saved-list locks alone, never another's, and
    // only to a loopback asker with the token and one plain port.
    void listsASessionsLocksByItsConnection()
    {
        auto a = ost::studySession(server.port(), "monitor", monitorPassword);
        auto b = ost::studySession(server.port(), "siteuser", sitePassword);
        QVERIFY(a && b);
        QCOMPARE(a->get("/DEdid?cmd=lock&id=1001&visit=1&plate=2").status, 200);
        QCOMPARE(a->get("/DEdid?cmd=lock&id=1002").status, 200);
        QCOMPARE(a->get("/DEdid?cmd=lockstudytasks&study=254").status, 200);
        QCOMPARE(b->get("/DEdid?cmd=lock&id=1001&visit=1&plate=3").status, 200);
        QCOMPARE(b->get("/DEdid?cmd=lock&id=1003&visit=2").status, 200);
        // Gives the list itself on success and otherwise the status as text, so one comparison
        // covers both, as for the guest below, whose answer is "404".
        const auto listed = [this](const VxHttpClient &c) {
            const VxReply r = server.sessionLocks(c.localPort());
            return r.status == 200 ? r.body : QByteArray::number(r.status);
        };
        // The lines show how far a lock reaches: three numbers for a page, two for a visit, one
        // for a whole patient. A saved list is shown by its study and name.
        QCOMPARE(listed(*a), QByteArray("session monitor\nrecord 1001 1 2\nrecord 1002\nlist 254:tasks\n"));
        QCOMPARE(listed(*b), QByteArray("session siteuser\nrecord 1001 1 3\nrecord 1003 2\n"));
        QCOMPARE(a->get("/DEdid?cmd=unlock&id=1002").status, 200);
        QCOMPARE(a->get("/DEdid?cmd=unlockstudytasks&study=254").status, 200);
        // What has been given back is no longer listed, and the page lock that is still held
        // stays.
        QCOMPARE(listed(*a), QByteArray("session monitor\nrecord 1001 1 2\n"));

        // A connection not signed in has no session to show.
        VxHttpClient guest(server.port());
        QVERIFY(guest.open());
        QCOMPARE(listed(guest), QByteArray("404"));

        // This connection never signs in. The control path asks for the token and not for a
        // session, so the refusals below come from the token or the port.
        VxHttpClient asker(server.port());
        QVERIFY(asker.open());
        const QByteArray port = QByteArray::number(b->localPort());
        const QByteArray token = server.token();
        QByteArray wrong = token;
        // Changes the first character to another one, so the value has the right length and is
        // sure to differ from the real token.
        wrong[0] = wrong.at(0) == 'a' ? 'b' : 'a';
        // The first four have a good port and a missing, empty, altered or shortened token and get
        // 403. The others have the right token and a port that is missing, not a plain number, out
        // of range, given twice or followed by a NUL, and get 400.
        const QList<QPair<QByteArray, int>> asks {
            { "/control/locks?port=" + port, 403 },
            { "/control/locks?port=" + port + "&token=", 403 },
            { "/control/locks?port=" + port + "&token=" + wrong, 403 },
            { "/control/locks?port=" + port + "&token=" + token.left(token.size() - 1), 403 },
            { "/control/locks?token=" + token, 400 },
            { "/control/locks?port=&token=" + token, 400 },
            { "/control/locks?port=abc&token=" + token, 400 },
            { "/control/locks?port=0&token=" + token, 400 },
            { "/control/locks?port=65536&token=" + token, 400 },
            { "/control/locks?port=-1&token=" + token, 400 },
            { "/control/locks?port=%2B" + port + "&token=" + token, 400 },
            { "/control/locks?port=%20" + port + "&token=" + token, 400 },
            { "/control/locks?port=" + port + "&port=" + port + "&token=" + token, 400 },
            { "/control/locks?port=" + port + "%00&token=" + token, 400 },
        };
        for (const auto &[target, status] : asks) {
            const VxReply r = asker.get(target);
            // Besides the status, the body must hold neither a lock line nor the login, so a
            // refusal tells nothing about the session asked for.
            QVERIFY2(
                r.status == status && !r.body.contains("record") && !r.body.contains("siteuser"), target.constData());
        }
        // The session's own locks go with its connection.
        const quint16 ended = a->localPort();
        a->close();
        QVERIFY(QTest::qWaitFor([&] { return server.sessionLocks(ended).status == 404; }, OST_WAIT_MS));
        // The end of one session must leave the other's locks as they were.
        QCOMPARE(listed(*b), QByteArray("session siteuser\nrecord 1001 1 3\nrecord 1003 2\n"));
    }
};
OST_TEST(VxServerLocks)

// The stand-in decides rights itself from the user's permission XML.
class VxServerRights : public QObject
{
    Q_OBJECT
    VxServerProcess server;
    // The site user's session for the class. Some tests open a session of their own under the same
    // name, which hides this one inside them.
    std::unique_ptr<VxHttpClient> site;

private slots:
    void initTestCase()
    {
        QString error;
        QVERIFY2(server.start(&error), qPrintable(error));
        site = ost::studySession(server.port(), "siteuser", sitePassword);
        QVERIFY(site);
    }

    void refusesWhatTheUserMayNotSee()
    {
        // Patient 2001 belongs to another site. Asking for its page or a lock by name is refused
        // with 403, while the lists below answer 404, as if there were nothing to show.
        const VxReply other = site->get("/DEdid?cmd=getrecord&id=2001&visit=0&plate=1");
        QCOMPARE(other.status, 403);
        QCOMPARE(other.contentType, QByteArray("vessaro/record"));
        QCOMPARE(site->get("/DEdid?cmd=lock&id=2001").status, 403);
        QCOMPARE(site->get("/DEdid?cmd=reclist&id=2001").status, 404);
        QCOMPARE(site->get("/DEdid?cmd=ptlist&site=2").status, 404);
        // 1002's only page lies above the user's levels: its status tells
        // nothing of it.
        QCOMPARE(site->get("/DEdid?cmd=ptlist&site=1").body, QByteArray("1001|3|\n1002|0|\n"));

        // A page above the user's get levels comes back hidden (status 9,
        // no values, no queries).
        const VxReply hidden = site->get("/DEdid?cmd=getrecord&id=1002&visit=0&plate=1");
        QCOMPARE(hidden.status, 200);
        // The keys, the level, the image name and the stamps are sent, but the plate's values are
        // empty and the status is 9 in place of the stored one. The empty parts are still there,
        // so the line keeps its number of fields.
        QCOMPARE(hidden.body,
            QByteArray("d|9|4|2645R0001004|254|1|0|1002|||||||monitor 26/11/02 10:00:00|"
                       "monitor 26/11/02 10:00:00|\n"));
        // The record list agrees with the page itself: status 9 and level 4 for the hidden page.
        QVERIFY(site->get("/DEdid?cmd=reclist&id=1002").body.startsWith("1002|0|1|9|4|"));

        // An internal query reaches only users who may see internal queries.
        const QByteArray forSite = site->get("/DEdid?cmd=getrecord&id=1001&visit=0&plate=1").body;
        QVERIFY(forSite.startsWith("d|1|1|"));
        // The page is one the user may read in full, so the missing query is left out because it
        // is internal. The monitor's read of the same page below shows that it exists.
        QVERIFY(!forSite.contains("q|"));
        auto monitor = ost::studySession(server.port(), "monitor", monitorPassword);
        QVERIFY(monitor);
        QVERIFY(monitor->get("/DEdid?cmd=getrecord&id=1001&visit=0&plate=1").body.contains("\nq|1|1|"));
    }

    void refusesWritesBeyondTheRights_data()
    {
        QTest::addColumn<QByteArray>("target");
        QTest::addColumn<QByteArray>("body");
        // The rows try one right after another: the site, the level written, deletion, a stored
        // page of a higher level, a new query, a query for a missing page and a lost marker.
        QTest::newRow("other site") << QByteArray("id=2001&visit=1&plate=2")
                                    << QByteArray("d|1|1|0000/0000000|254|2|1|2001|10/11/2026|1|1|1|0|1|*|*|\r\n");
        QTest::newRow("write level") << QByteArray("id=1001&visit=6&plate=2") << plate2Line(6, 3, "80");
        QTest::newRow("delete") << QByteArray("id=1001&visit=1&plate=2")
                                << QByteArray("d|7|1|0000/0000000|254|2|1|1001|05/11/2026|72.5|128|35|0|2|*|*|\r\n");
        // The line asks for level 2, which the user may write, as allowsWhatTheRightsGrant shows;
        // the page stored at these keys has level 4, so its present level has to count too.
        QTest::newRow("modify level") << QByteArray("id=1002&visit=0&plate=1")
                                      << QByteArray(
                                             "d|1|2|0000/0000000|254|1|0|1002|DEF|01/01/1980|1|1|10:05|1|*|*|\r\n");
        // The record line alone would be allowed. The new query behind it is not, and the check of
        // visit 6 shows that the record is then not stored either.
        QTest::newRow("new query") << QByteArray("id=1001&visit=6&plate=2")
                                   << plate2Line(6, 1, "80") + queryLine(6, 9, 3, 1, "*");
        QTest::newRow("missing-page query") << QByteArray("id=1001&visit=6&plate=2") << queryLine(6, 4, 23, 1, "*");
        QTest::newRow("mark lost") << QByteArray("id=1001&visit=6&plate=2")
                                   << plate2Line(6, 1, "80") + "d|0|1|0000/0000000|254|2|6|1001|1|x|*|*|\r\n";
    }

    void refusesWritesBeyondTheRights()
    {
        QFETCH(QByteArray, target);
        QFETCH(QByteArray, body);
        const VxReply r = site->post("/DEdid?cmd=putrecord&" + target, body);
        QCOMPARE(r.status, 403);
        QCOMPARE(r.contentType, QByteArray("vessaro/recordsaved"));
        // The reason is shown to the user, so its presence is checked while its wording is left
        // open.
        QVERIFY(!r.reason.isEmpty());
        // Nothing of a refused save is kept.
        QCOMPARE(site->get("/DEdid?cmd=getrecord&id=1001&visit=6&plate=2").status, 404);
    }

    void allowsWhatTheRightsGrant()
    {
        // Levels 2 and 1 are both within the rights, and the second save may bring the stored page
        // from level 2 back to 1.
        QCOMPARE(site->post("/DEdid?cmd=putrecord&id=1001&visit=7&plate=2", plate2Line(7, 2, "66")).status, 200);
        QCOMPARE(site->post("/DEdid?cmd=putrecord&id=1001&visit=7&plate=2", plate2Line(7, 1, "67")).status, 200);
    }

    // The site user may see no internal query and may only reply to others:
    // here the start-date query of 1001/1/3, a field it reads (a masked
    // field's query is none it is sent, and a save leaves it as stored).
    void changesOnlyWhatTheQueryRightsAllow_data()
    {
        // startDate builds the same query with one part changed at a time. The part that differs
        // from the stored query is what the status of the row answers for.
        QTest::addColumn<QByteArray>("query");
        QTest::addColumn<int>("status");
        const auto startDate
            = [](const QByteArray &status, const QByteArray &reply, const QByteArray &text, const QByteArray &note,
                  const QByteArray &resolved, const QByteArray &usage) -> QByteArray {
            return "q|" + status + "|1|0000/0000000|254|3|1|1001|7|1|2611001|1|" + reply
                + "|Start date|04/11/2026|31|1|" + text + '|' + note + "|monitor 26/11/06 10:10:00|*|" + resolved + '|'
                + usage + "\r\n";
        };
        const QByteArray text = "Start date lies before the visit date";
        // The four refused rows try to alter the text, add a note, resolve the query and turn it
        // into an internal one by usage 2. The last of these also sends a reply, which must not
        // carry the change through.
        QTest::newRow("query text") << startDate("2", "* Fine", "Never mind", "", "", "1") << 403;
        QTest::newRow("note") << startDate("2", "", text, "Nothing to see", "", "1") << 403;
        QTest::newRow("resolved") << startDate("5", "", text, "", "*", "1") << 403;
        QTest::newRow("made internal") << startDate("2", "* Hidden", text, "", "", "2") << 403;
        // Last: a reply changes what the rows before compare with.
        QTest::newRow("reply") << startDate("2", "* Checked the diary", text, "", "", "1") << 200;
    }

    void changesOnlyWhatTheQueryRightsAllow()
    {
        QFETCH(QByteArray, query);
        QFETCH(int, status);
        auto site = ost::studySession(server.port(), "siteuser", sitePassword);
        QVERIFY(site);
        // The record keeps its values, so the answer depends on the query sent with it.
        const QByteArray page = "d|3|1|2645R0001003|254|3|1|1001|Headache|1|04/11/2026|0|14:15|GLU|1|*|*|\r\n";
        QCOMPARE(site->post("/DEdid?cmd=putrecord&id=1001&visit=1&plate=3", page + query).status, status);
    }

    void keepsInternalQueriesFromThoseWhoMayNotSeeThem()
    {
        auto site = ost::studySession(server.port(), "siteuser", sitePassword);
        auto monitor = ost::studySession(server.port(), "monitor", monitorPassword);
        QVERIFY(site && monitor);
        const QByteArray page = "d|1|1|0000/0000000|254|1|0|1001|ABC|12/03/1970|2|1|09:30|1|*|*|\r\n";
        // The line answers a query the user cannot see and sends status 0 and usage 2. Knowing its
        // keys and text must not be enough to change it.
        const QByteArray internal = "q|0|1|0000/0000000|254|1|0|1001|5|1|||* Done|Initials|ABC|3|1|"
                                    "Initials differ from the screening log|Internal check|"
                                    "monitor 26/11/02 10:00:00|*||2\r\n";
        QCOMPARE(site->post("/DEdid?cmd=putrecord&id=1001&visit=0&plate=1", page + internal).status, 403);
        // Read as the monitor, who may see internal queries: the status is still 1 and the place
        // of the reply is still empty.
        QVERIFY(monitor->get("/DEdid?cmd=getrecord&id=1001&visit=0&plate=1")
                    .body.contains("q|1|1|0000/0000000|254|1|0|1001|5|1||||Initials|"));
    }

    void refusesASecondaryOntoAPageBeyondTheModifyLevels()
    {
        auto site = ost::studySession(server.port(), "siteuser", sitePassword);
        auto monitor = ost::studySession(server.port(), "monitor", monitorPassword);
        QVERIFY(site && monitor);
        // A level 3 page, which the site user sees but may not change.
        const QByteArray target = "d|1|3|0000/0000000|254|3|7|1001|Nausea|1|04/11/2026|0|14:15|GLU|1|*|*|\r\n";
        QCOMPARE(monitor->post("/DEdid?cmd=putrecord&id=1001&visit=7&plate=3", target).status, 200);
        const QByteArray moved = "d|3|1|0000/0000000|254|3|7|1001|Headache|1|04/11/2026|0|14:15|GLU|1|*|*|\r\n";
        QCOMPARE(
            site->post("/DEdid?cmd=changekeys&id=1001&visit=1&plate=3&reason=dup&becomesecondary", moved).status, 403);
        // The page is still found at its old keys, so the refused move has neither taken it away
        // nor half carried it out.
        QCOMPARE(site->get("/DEdid?cmd=getrecord&id=1001&visit=1&plate=3").status, 200);
    }
};
OST_TEST(VxServerRights)

// Tool rights: the program's study list and changes of the setup.
class VxServerToolRights : public VxServerTest
{
    Q_OBJECT

    QString siteXml() const { return server.dataDir() + "/studies/254/perms/siteuser.xml"; }

private slots:
    // Runs after each test and after each data row, also when one fails, so a role written by one
    // row cannot reach the next.
    void cleanup() { QVERIFY(writeFile(siteXml(), seedFile("studies/254/perms/siteuser.xml"))); }

    void listsOnlyStudiesTheProgramMayOpen_data()
    {
        QTest::addColumn<QString>("tabs");
        QTest::addColumn<bool>("listed");
        // Tabs 3, 8 and 30 each make the study one the program may open, and "*" stands for all of
        // them. The range 12-17 holds no such tab, and neither does an empty list.
        QTest::newRow("data tab") << "3" << true;
        QTest::newRow("data select") << "8" << true;
        QTest::newRow("dashboard") << "30" << true;
        QTest::newRow("all tabs") << "*" << true;
        QTest::newRow("print and packages only") << "12-17" << false;
        QTest::newRow("no tabs") << "" << false;
    }

    void listsOnlyStudiesTheProgramMayOpen()
    {
        QFETCH(QString, tabs);
        QFETCH(bool, listed);
        // Written before the sign-in, so the session works with this role from its start.
        QVERIFY(writeFile(siteXml(), siteRole(tabs, "2")));
        VxHttpClient c(server.port());
        QVERIFY(c.open());
        QVERIFY(c.signIn("siteuser", sitePassword));
        const VxReply tools = c.get("/DEdid?cmd=getstudylist&checktoolperms");
        QCOMPARE(tools.status, 200);
        QCOMPARE(tools.contentType, QByteArray("vessaro/studylist"));
        // A user with nothing to open gets 200 and an empty body, not an error.
        QCOMPARE(tools.body, listed ? QByteArray("254|Ostrella demo study|\n") : QByteArray());
        // Without the check every study the user has a role in is listed,
        // and the role still opens the study (for its setup alone).
        QCOMPARE(c.get("/DEdid?cmd=getstudylist").body, QByteArray("254|Ostrella demo study|\n"));
        QCOMPARE(c.get("/DEdid?cmd=setstudy&study=254").status, 200);
    }

    void listsStudiesWithoutSetupOnlyWhenAsked()
    {
        const QString setup = server.dataDir() + "/studies/254/setup.json";
        // Takes the setup away while the server runs and puts it back below. The server has to
        // notice both, as it is not restarted in between.
        QVERIFY(QFile::rename(setup, setup + ".away"));
        VxHttpClient c(server.port());
        QVERIFY(c.open());
        QVERIFY(c.signIn("monitor", monitorPassword));
        // The replies are collected first and compared after the file has been renamed back. A
        // QCOMPARE that fails returns at once, which would otherwise leave the class's server
        // without a setup.
        const QByteArray plain = c.get("/DEdid?cmd=getstudylist&checktoolperms").body;
        const QByteArray all = c.get("/DEdid?cmd=getstudylist&checktoolperms&nosetup").body;
        // Such a study opens with an empty setup, not a failed one.
        QCOMPARE(c.get("/DEdid?cmd=setstudy&study=254").status, 200);
        const VxReply none = c.get("/DEdid?cmd=studyinfo&info=setup&compress");
        QVERIFY(QFile::rename(setup + ".away", setup));
        // The study has a tab the monitor may use, yet without a setup it is left out unless
        // nosetup asks for it.
        QCOMPARE(plain, QByteArray());
        QCOMPARE(all, QByteArray("254|Ostrella demo study|\n"));
        QCOMPARE(none.status, 200);
        QCOMPARE(none.contentType, QByteArray("vessaro/setup"));
        QCOMPARE(qUncompress(none.body), QByteArray());
    }

    void refusesSetupChangesWithoutTheSetupTool()
    {
        auto monitor = ost::studySession(server.port(), "monitor", monitorPassword);
        auto site = ost::studySession(server.port(), "siteuser", sitePassword);
        QVERIFY(monitor && site);
        // checkwriteperm makes the request ask for the right to change the setup; with that right
        // the reply is the plain setup, the same as without the parameter.
        const VxReply allowed = monitor->get("/DEdid?cmd=studyinfo&info=setup&compress&checkwriteperm");
        QCOMPARE(allowed.status, 200);
        QCOMPARE(qUncompress(allowed.body), seedFile("studies/254/setup.json"));

        const VxReply refused = site->get("/DEdid?cmd=studyinfo&info=setup&compress&checkwriteperm");
        QCOMPARE(refused.status, 403);
        QCOMPARE(refused.contentType, QByteArray("vessaro/setup"));
        QCOMPARE(refused.reason, QByteArray("You do not have permission to change the setup of this study"));
        // Naming the study in the request must not lead around the check, so the answer is the
        // same 403.
        QCOMPARE(site->get("/DEdid?cmd=studyinfo&info=setup&compress&study=254&checkwriteperm").status, 403);
        // Reading the setup to work in the study needs no tool.
        QCOMPARE(qUncompress(site->get("/DEdid?cmd=studyinfo&info=setup&compress").body),
            seedFile("studies/254/setup.json"));

        // The tool in a study that is read-only for the user is not enough.
        QVERIFY(writeFile(siteXml(), siteRole("3", "2", "RO")));
        // Selecting the study again makes the open session take up the role just written.
        QCOMPARE(site->get("/DEdid?cmd=setstudy&study=254").status, 200);
        const VxReply readOnly = site->get("/DEdid?cmd=studyinfo&info=setup&compress&checkwriteperm");
        QCOMPARE(readOnly.status, 403);
        // The reason differs from the one for a missing tool, so the user learns whether the tool
        // or the study's mode stands in the way.
        QCOMPARE(readOnly.reason, QByteArray("The study is read-only"));
        // The range 1-5 takes in tool 2, the one that changes the setup, and siteRole's default
        // mode is RW, so both conditions hold.
        QVERIFY(writeFile(siteXml(), siteRole("3", "1-5")));
        QCOMPARE(site->get("/DEdid?cmd=setstudy&study=254").status, 200);
        QCOMPARE(site->get("/DEdid?cmd=studyinfo&info=setup&compress&checkwriteperm").status, 200);
    }

    void holdsTheListRights_data()
    {
        QTest::addColumn<QString>("tabs");
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QByteArray>("verb");
        QTest::addColumn<QByteArray>("target");
        QTest::addColumn<int>("status");
        const QByteArray put = "POST";
        const QByteArray get = "GET";
        // A list is tied to a tab: view lists to 20, report lists to 19, fax tasks to 25. Saving
        // the list and taking its lock need the same tab. Tasks may also be saved from the data
        // view, tab 3, and a read-only study refuses even a user with all tabs.
        QTest::newRow("views without tab 20") << "1-4"
                                              << "RW" << put << QByteArray("putstudyinfo&info=viewlists") << 403;
        QTest::newRow("view lock without tab 20") << "1-4"
                                                  << "RW" << get << QByteArray("lockstudyviewlists&study=254") << 403;
        QTest::newRow("views with tab 20") << "20"
                                           << "RW" << put << QByteArray("putstudyinfo&info=viewlists") << 200;
        QTest::newRow("fax tasks without tab 25") << "7"
                                                  << "RW" << put << QByteArray("putstudyinfo&info=faxtasks") << 403;
        QTest::newRow("report lists with tab 19") << "19"
                                                  << "RW" << put << QByteArray("putstudyinfo&info=reportlists") << 200;
        QTest::newRow("report lock without tab 19")
            << "9"
            << "RW" << get << QByteArray("lockstudyreportlists&study=254") << 403;
        QTest::newRow("tasks from the data view") << "3"
                                                  << "RW" << put << QByteArray("putstudyinfo&info=tasks") << 200;
        QTest::newRow("tasks, read-only") << "*"
                                          << "RO" << put << QByteArray("putstudyinfo&info=tasks") << 403;
        QTest::newRow("task lock, read-only") << "*"
                                              << "RO" << get << QByteArray("lockstudytasks&study=254") << 403;
    }

    void holdsTheListRights()
    {
        QFETCH(QString, tabs);
        QFETCH(QString, mode);
        QFETCH(QByteArray, verb);
        QFETCH(QByteArray, target);
        QFETCH(int, status);
        QVERIFY(writeFile(siteXml(), siteRole(tabs, "", mode)));
        auto site = ost::studySession(server.port(), "siteuser", sitePassword);
        QVERIFY(site);
        // Read before the request, to show below that a refusal left the saved tasks as they were.
        const QByteArray before = dataFile(server, "studies/254/lists/tasks");
        // Views and report lists are replaced only under their lock.
        static const QHash<QByteArray, QByteArray> lockFirst
            = { { "putstudyinfo&info=viewlists", "lockstudyviewlists&study=254" },
                  { "putstudyinfo&info=reportlists", "lockstudyreportlists&study=254" } };
        // Taken just for rows that expect success. In the refused rows the lock would be refused
        // too, and the save has to fail by itself.
        if (status == 200 && lockFirst.contains(target))
            QCOMPARE(site->get("/DEdid?cmd=" + lockFirst.value(target)).status, 200);
        // A GET goes without a body; the lock commands need none.
        const VxReply r = site->request(verb, "/DEdid?cmd=" + target, verb == "POST" ? "# list\n" : "");
        QCOMPARE(r.status, status);
        if (status == 403)
            QCOMPARE(dataFile(server, "studies/254/lists/tasks"), before);
    }

    // The tool states are each user's own: one user's states never replace
    // another's, a user without states of its own reads none, and a
    // read-only study keeps none.
    void keepsEachUsersToolStates()
    {
        QVERIFY(writeFile(siteXml(), siteRole("3", "")));
        auto monitor = ost::studySession(server.port(), "monitor", monitorPassword);
        auto reviewer = ost::studySession(server.port(), "reviewer", reviewerPassword);
        auto site = ost::studySession(server.port(), "siteuser", sitePassword);
        QVERIFY(monitor && reviewer && site);
        const QByteArray put = "/DEdid?cmd=putstudyinfo&info=mzrstates";
        const QByteArray get = "/DEdid?cmd=studyinfo&info=mzrstates";
        // Two users save under the same name, one after the other. If the server kept one copy,
        // the read of the first would give the second's text.
        QCOMPARE(monitor->post(put, "S|monitor's states\n").status, 200);
        QCOMPARE(reviewer->post(put, "S|reviewer's states\n").status, 200);
        QCOMPARE(monitor->get(get).body, QByteArray("S|monitor's states\n"));
        QCOMPARE(reviewer->get(get).body, QByteArray("S|reviewer's states\n"));
        // The site user has not saved any states, and the answer is 404 rather than somebody
        // else's.
        QCOMPARE(site->get(get).status, 404);

        QVERIFY(writeFile(siteXml(), siteRole("3", "", "RO")));
        QCOMPARE(site->get("/DEdid?cmd=setstudy&study=254").status, 200);
        // The state of the data is taken before the refused save and compared after it, so a file
        // written anywhere in it, not just in the place expected, would be found.
        const DataState before = dataState(server);
        const VxReply readOnly = site->post(put, "S|site's states\n");
        QCOMPARE(readOnly.status, 403);
        QCOMPARE(readOnly.reason, QByteArray("The study is read-only"));
        QCOMPARE(changes(before, dataState(server)), QString());
        QCOMPARE(monitor->get(get).body, QByteArray("S|monitor's states\n"));
    }
};
OST_TEST(VxServerToolRights)

// Masked and hidden fields: their values reach only users with the right
// to blinded fields, and a save by anyone else keeps them.
class VxServerBlinded : public VxServerTest
{
    Q_OBJECT

    // The plate 2 page of patient 1001 at visit 1 as each user reads it.
    QStringList recordAs(VxHttpClient &c, int visit = 1)
    {
        // Takes the first line, the record, and leaves queries and reasons aside. Empty parts are
        // kept by split(), so a blank value does not shift those behind it, and tests can count
        // positions from the "d" as 0.
        const QByteArray body
            = c.get("/DEdid?cmd=getrecord&id=1001&visit=" + QByteArray::number(visit) + "&plate=2").body;
        return QString::fromUtf8(body.left(body.indexOf('\n'))).split('|');
    }

private slots:
    void blanksBlindedValuesForUsersWithoutTheRight()
    {
        auto monitor = ost::studySession(server.port(), "monitor", monitorPassword);
        auto site = ost::studySession(server.port(), "siteuser", sitePassword);
        QVERIFY(monitor && site);
        // Weight (masked, position 9 of the line) and systolic pressure
        // (hidden, position 10); the pain score beside them is plain.
        const QStringList full = recordAs(*monitor);
        QCOMPARE(full.mid(8, 4), QStringList({ "05/11/2026", "72.5", "128", "35" }));
        const QStringList blind = recordAs(*site);
        QCOMPARE(blind.mid(8, 4), QStringList({ "05/11/2026", "", "", "35" }));
        // Values are blanked and not left out: both users get the same number of fields, so the
        // client's field positions hold for either.
        QCOMPARE(blind.size(), full.size());
    }

    // A masked or hidden field's queries and reasons (their texts, the
    // value a query quotes, a reason's code) tell of the value: a reader
    // without the right gets none of them, as its lists show none, while a
    // plain field's beside them, on the same page and on a page of a plate
    // without blinded fields, still go; the monitor reads them all.
    void aBlindedFieldsQueriesAndReasonsGoOnlyWithTheRight_data()
    {
        QTest::addColumn<QString>("login");
        QTest::addColumn<QByteArray>("keys");
        QTest::addColumn<QByteArrayList>("shown");
        QTest::addColumn<QByteArrayList>("kept");
        // The field's label, a query's text, a query's note and a reason's text. They belong to
        // the weight, so none of them may reach a reader without the right.
        const QByteArrayList blinded = { "|Weight (kg)|", "Please confirm the weight", "Scale was recalibrated",
            "Measured twice, value confirmed" };
        const QByteArrayList plain = { "|9|OTH|Pain asked twice|" };
        QTest::newRow("without the right") << "siteuser" << QByteArray("id=1001&visit=1&plate=2") << plain << blinded;
        QTest::newRow("with the right") << "monitor" << QByteArray("id=1001&visit=1&plate=2") << blinded + plain
                                        << QByteArrayList();
        QTest::newRow("a plate without blinded fields")
            << "siteuser" << QByteArray("id=1001&visit=1&plate=3")
            << QByteArrayList({ "Please give the severity", "Term copied from the notes" }) << QByteArrayList();
    }
    void aBlindedFieldsQueriesAndReasonsGoOnlyWithTheRight()
    {
        QFETCH(QString, login);
        QFETCH(QByteArray, keys);
        QFETCH(QByteArrayList, shown);
        QFETCH(QByteArrayList, kept);
        auto monitor = ost::studySession(server.port(), "monitor", monitorPassword);
        QVERIFY(monitor);
        // A reason on the pain score, a plain field of the weight's page,
        // while the row runs.
        const QByteArray page = "/DEdid?cmd=putrecord&id=1001&visit=1&plate=2";
        // The record line is read and sent back as it is, with the CR LF a save uses, so that the
        // save adds the reason and changes no value.
        const QByteArray stored = monitor->get("/DEdid?cmd=getrecord&id=1001&visit=1&plate=2").body;
        const QByteArray line = stored.left(stored.indexOf('\n')) + "\r\n";
        // Everything behind the status, so that "r|1" in front stores the reason and "r|7" deletes
        // it again. The field is at position 8, here 9, the pain score.
        const QByteArray reason = "|1|0000/0000000|254|2|1|1001|9|OTH|Pain asked twice|*|*|\r\n";
        QCOMPARE(monitor->post(page, line + "r|1" + reason).status, 200);
        // The guard runs however the function is left, also from a check that fails half way, so
        // the next row finds the page without this reason.
        const auto dropReason = qScopeGuard([&] { monitor->post(page, line + "r|7" + reason); });
        auto reader = ost::studySession(
            server.port(), login, login == QLatin1String("monitor") ? monitorPassword : sitePassword);
        QVERIFY(reader);
        const VxReply read = reader->get("/DEdid?cmd=getrecord&" + keys);
        QCOMPARE(read.status, 200);
        for (const QByteArray &text : shown)
            QVERIFY2(read.body.contains(text), qPrintable(QString::fromUtf8(text + " missing from\n" + read.body)));
        for (const QByteArray &text : kept)
            QVERIFY2(!read.body.contains(text), qPrintable(QString::fromUtf8(text + " sent in\n" + read.body)));
        // 72.5 is the weight and also the value its query quotes, so this one check covers both
        // places. On plate 3 the site user must not find it either.
        QCOMPARE(read.body.contains("72.5"), login == QLatin1String("monitor"));
    }

    // A query whose field is no number may be of any field of its plate:
    // on the weight's page it goes only with the blinded right, as a
    // blinded field's does, never passing nor failing the read; on a plate
    // without blinded fields it goes to the site user too.
    void aQueryOfNoFieldNumberGoesAsTheBlindedFieldsDo_data()
    {
        QTest::addColumn<QString>("login");
        QTest::addColumn<int>("plate");
        QTest::addColumn<bool>("shown");
        QTest::newRow("without the right") << "siteuser" << 2 << false;
        QTest::newRow("with the right") << "monitor" << 2 << true;
        QTest::newRow("a plate without blinded fields") << "siteuser" << 3 << true;
    }
    void aQueryOfNoFieldNumberGoesAsTheBlindedFieldsDo()
    {
        QFETCH(QString, login);
        QFETCH(int, plate);
        QFETCH(bool, shown);
        auto monitor = ost::studySession(server.port(), "monitor", monitorPassword);
        QVERIFY(monitor);
        const QByteArray keys = "id=1001&visit=1&plate=" + QByteArray::number(plate);
        const QByteArray stored = monitor->get("/DEdid?cmd=getrecord&" + keys).body;
        const QByteArray line = stored.left(stored.indexOf('\n')) + "\r\n";
        // The place of the field holds "x" where a number belongs. The text is unique, so the
        // reader's reply can be searched for this query alone.
        const QByteArray query = "|1|0000/0000000|254|" + QByteArray::number(plate)
            + "|1|1001|x|1||||Pain score||30|1|Asked of no field number||*|*||1\r\n";
        const QByteArray page = "/DEdid?cmd=putrecord&" + keys;
        QCOMPARE(monitor->post(page, line + "q|1" + query).status, 200);
        // Deletes the query with status 7 at the end of each row. It stands right after the save
        // so that a later failure still clears it away.
        const auto dropQuery = qScopeGuard([&] { monitor->post(page, line + "q|7" + query); });
        // Shows first that the query was stored and that the monitor gets it; without this, a
        // query missing for the other reader could simply not exist.
        QVERIFY(monitor->get("/DEdid?cmd=getrecord&" + keys).body.contains("|x|1||||Pain score||30|1|"));
        auto reader = ost::studySession(server.port(), login, passwordOf(login));
        QVERIFY(reader);
        const VxReply read = reader->get("/DEdid?cmd=getrecord&" + keys);
        QCOMPARE(read.status, 200);
        // A query without a field number must not upset the read: the record still comes first,
        // whether or not the query is sent.
        QVERIFY2(read.body.startsWith("d|"), read.body.constData());
        QCOMPARE(read.body.contains("Asked of no field number"), shown);
    }

    // A save that writes the record alone is answered with the page as a
    // read of it then gives: its queries, reason and secondary image as
    // stored, the blinded values blank for a user without the right.
    void aSavedRecordIsAnsweredAsItIsRead_data()
    {
        // "line" is the record as the user sends it, and "tags" holds the first letters of the
        // reply's lines in the order in which they first appear.
        QTest::addColumn<QString>("login");
        QTest::addColumn<QByteArray>("keys");
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<QByteArray>("tags");
        QTest::newRow("blinded") << "siteuser" << QByteArray("id=1001&visit=1&plate=2")
                                 << QByteArray("d|2|1|2645R0001002|254|2|1|1001|05/11/2026|||36|0|2|*|*|\r\n")
                                 << QByteArray("d");
        QTest::newRow("with the right")
            << "monitor" << QByteArray("id=1001&visit=1&plate=2")
            << QByteArray("d|2|1|2645R0001002|254|2|1|1001|05/11/2026|72.5|128|37|0|2|*|*|\r\n") << QByteArray("dqr");
        QTest::newRow("with a secondary image")
            << "monitor" << QByteArray("id=3001&visit=1&plate=3")
            << QByteArray("d|1|1|2612/0004001|254|3|1|3001|Nausea again|2|12/11/2026|0|08:40||1|*|*|\r\n")
            << QByteArray("di");
    }
    void aSavedRecordIsAnsweredAsItIsRead()
    {
        QFETCH(QString, login);
        QFETCH(QByteArray, keys);
        QFETCH(QByteArray, line);
        QFETCH(QByteArray, tags);
        auto user = ost::studySession(
            server.port(), login, login == QLatin1String("monitor") ? monitorPassword : sitePassword);
        QVERIFY(user);
        const VxReply saved = user->post("/DEdid?cmd=putrecord&" + keys, line);
        QCOMPARE(saved.status, 200);
        // Compares the reply with a read made straight afterwards by the same user, so both must
        // have been cut down by the same rights.
        QCOMPARE(saved.body, user->get("/DEdid?cmd=getrecord&" + keys).body);
        // Collects every tag once: a body with lines d, q, q and r gives "dqr". For the site user
        // the page gives just "d", because its query and reason belong to the masked weight.
        QByteArray seen;
        for (const QByteArray &l : saved.body.split('\n'))
            if (!l.isEmpty() && !seen.contains(l.at(0)))
                seen += l.at(0);
        QCOMPARE(seen, tags);
        // Compares up to the stamps. In the blinded row the line was sent with empty weight and
        // pressure, and it has to come back that way although both are stored.
        QVERIFY(saved.body.startsWith(line.left(line.indexOf("|*|"))));
        QCOMPARE(saved.body.contains("72.5"), login == QLatin1String("monitor") && keys.contains("id=1001"));
    }

    void keepsBlindedValuesWhenSuchAUserSaves()
    {
        auto monitor = ost::studySession(server.port(), "monitor", monitorPassword);
        auto site = ost::studySession(server.port(), "siteuser", sitePassword);
        QVERIFY(monitor && site);
        // The site user changes the visit date of the page it was sent with
        // blank blinded fields, and answers the weight query it was never
        // sent: the answer is left out, and the query stands as stored.
        const QByteArray line = "d|2|1|0000/0000000|254|2|1|1001|06/11/2026|||35|0|2|*|*|\r\n";
        const QByteArray reply = "q|1|1|0000/0000000|254|2|1|1001|6|1|||* Weighed again|Weight (kg)||3|1|"
                                 "Please confirm the weight|Scale was recalibrated|monitor 26/11/02 10:00:00|*||1\r\n";
        const VxReply saved = site->post("/DEdid?cmd=putrecord&id=1001&visit=1&plate=2", line + reply);
        // The answer to the unseen query does not fail the save. It is left out, and the change of
        // the date goes through.
        QCOMPARE(saved.status, 200);
        QVERIFY(!saved.body.contains("72.5"));
        QVERIFY(!saved.body.contains("|128|"));
        // Read as the monitor, the page has the new date next to the old 72.5 and 128, which were
        // filled in from the stored page.
        QCOMPARE(recordAs(*monitor).mid(8, 3), QStringList({ "06/11/2026", "72.5", "128" }));
        const QByteArray forMonitor = monitor->get("/DEdid?cmd=getrecord&id=1001&visit=1&plate=2").body;
        // The query still quotes 72.5 and has no reply, although the site user's line sent an
        // empty quote and a text.
        QVERIFY(forMonitor.contains("||||Weight (kg)|72.5|3|1|Please confirm the weight|"));
        QVERIFY(!forMonitor.contains("Weighed again"));

        // A new page from the same user stores nothing in the fields the
        // user may not see, whatever the client sent for them.
        QCOMPARE(site->post("/DEdid?cmd=putrecord&id=1001&visit=8&plate=2", plate2Line(8, 1, "64")).status, 200);
        // plate2Line sends 64 and 120 for the two blinded fields. Here no stored page could supply
        // values, so they are stored empty, while the pain score of 40 is kept.
        QCOMPARE(recordAs(*monitor, 8).mid(8, 4), QStringList({ "10/11/2026", "", "", "40" }));
        QCOMPARE(recordAs(*site, 8).at(9), QString());
    }

    void keepsBlindedValuesWhenSuchAUserChangesKeys()
    {
        // A key change takes a page from its keys as a deletion does: the
        // site user may delete pages for it.
        const QString perms = server.dataDir() + QStringLiteral("/studies/254/perms/siteuser.xml");
        const QByteArray seedPerms = seedFile(QStringLiteral("studies/254/perms/siteuser.xml"));
        // Adds the 3 to the user's DATA rights. It is written before the session opens and put
        // back at the end of the test, as this class has no cleanup slot.
        QVERIFY(writeFile(perms, QByteArray(seedPerms).replace("<DATA>1,2</DATA>", "<DATA>1,2,3</DATA>")));
        auto monitor = ost::studySession(server.port(), "monitor", monitorPassword);
        auto site = ost::studySession(server.port(), "siteuser", sitePassword);
        QVERIFY(monitor && site);
        // The page's queries and reasons move with it, as the client sends
        // a move on the same plate.
        const QByteArray moved = "d|2|1|0000/0000000|254|2|9|1001|06/11/2026|||35|0|2|x|*|\r\n";
        const VxReply r
            = site->post("/DEdid?cmd=changekeys&id=1001&visit=1&plate=2&reason=Wrong%20visit&movemeta", moved);
        QCOMPARE(r.status, 200);
        QVERIFY(!r.body.contains("72.5"));
        // The server carried the two values over to the new keys, though the line it was given did
        // not hold them.
        QCOMPARE(recordAs(*monitor, 9).mid(9, 2), QStringList({ "72.5", "128" }));
        // Onto another plate the blinded values would be lost: refused.
        const QByteArray otherPlate = "d|2|1|0000/0000000|254|1|9|1001|ABC|12/03/1970|2|1|09:30|1|x|*|\r\n";
        QCOMPARE(site->post("/DEdid?cmd=changekeys&id=1001&visit=9&plate=2&reason=x", otherPlate).status, 403);
        QCOMPARE(recordAs(*monitor, 9).at(9), QStringLiteral("72.5"));

        // A page moved onto this one as its secondary record is blinded too.
        const QByteArray second = "d|1|1|0000/0000000|254|2|9|1001|10/11/2026|64|120|40|0|1|x|*|\r\n";
        // Uses the page the test before this one made at visit 8. The monitor joins it with a
        // weight of 64 and a pressure of 120, values the site user must not see.
        QCOMPARE(monitor->post("/DEdid?cmd=changekeys&id=1001&visit=8&plate=2&reason=x&becomesecondary", second).status,
            200);
        const QByteArray withSecondary = site->get("/DEdid?cmd=getrecord&id=1001&visit=9&plate=2").body;
        // A secondary line has the same field positions as a record, so its positions 9 and 10 are
        // blanked the same way and the 40 behind them stays.
        QVERIFY(withSecondary.contains("\ni|4|1|0000/0000000|254|2|9|1001|10/11/2026|||40|"));
        QVERIFY(monitor->get("/DEdid?cmd=getrecord&id=1001&visit=9&plate=2").body.contains("|10/11/2026|64|120|40|"));
        QVERIFY(writeFile(perms, seedPerms));
    }

    // The hidden setting follows the setup's inheritance: a placed field
    // that inherits it takes its module field's, and a style that locks it
    // decides for every field of the style.
    void followsTheSetupsInheritance()
    {
        const QString path = server.dataDir() + "/studies/254/setup.json";
        QFile in(path);
        QVERIFY(in.open(QIODevice::ReadOnly));
        QJsonObject doc = QJsonDocument::fromJson(in.readAll()).object();
        in.close();
        QJsonObject study = doc["study"].toObject();
        QJsonArray styles = study["styles"].toArray();
        // Qt's JSON arrays and objects hand out copies. A change to an inner object has to be
        // written back at each level, here into the array and then into the study, or it would be
        // lost.
        for (int i = 0; i < styles.size(); ++i) {
            QJsonObject st = styles[i].toObject();
            if (st["name"].toString() == QLatin1String("SimpleVAS")) {
                // Locks the setting in the style and turns it on there. By the result below, this
                // hides the pain score, which was plain until now.
                st["lockedBitmap"] = "100000000";
                st["blinded"] = "Yes";
            }
            styles[i] = st;
        }
        study["styles"] = styles;
        QJsonArray modules = study["modules"].toArray();
        for (int i = 0; i < modules.size(); ++i) {
            QJsonObject m = modules[i].toObject();
            QJsonArray fields = m["fields"].toArray();
            for (int j = 0; j < fields.size(); ++j) {
                QJsonObject f = fields[j].toObject();
                if (f["name"].toString() == QLatin1String("WEIGHT"))
                    f.remove("blinded");
                fields[j] = f;
            }
            m["fields"] = fields;
            modules[i] = m;
        }
        study["modules"] = modules;
        QJsonArray plates = study["plates"].toArray();
        // The plate, its module and the field are reached by their places in the seed's setup. The
        // check of the name a few lines down stops the test if that order ever changes.
        QJsonObject plate2 = plates[1].toObject();
        QJsonArray refs = plate2["moduleRefs"].toArray();
        QJsonObject vitals = refs[1].toObject();
        QJsonArray fieldRefs = vitals["fieldRefs"].toArray();
        QJsonObject weight = fieldRefs[1].toObject();
        QCOMPARE(weight["name"].toString(), QStringLiteral("WEIGHT"));
        // Makes the placed weight inherit the setting from its module field, whose own "blinded"
        // was removed above. Both changes are needed for the weight to become plain.
        weight["inheritedBitmap"] = "100000000";
        fieldRefs[1] = weight;
        vitals["fieldRefs"] = fieldRefs;
        refs[1] = vitals;
        plate2["moduleRefs"] = refs;
        plates[1] = plate2;
        study["plates"] = plates;
        doc["study"] = study;
        QVERIFY(writeFile(path, QJsonDocument(doc).toJson()));
        QString error;
        // The restart lets the server start with the new setup while the stored pages stay.
        QVERIFY2(server.restart(&error), qPrintable(error));

        auto site = ost::studySession(server.port(), "siteuser", sitePassword);
        QVERIFY(site);
        // Visit 9 holds the page moved there by keepsBlindedValuesWhenSuchAUserChangesKeys, so
        // this test has to run after that one. It also leaves the altered setup in place, which is
        // why it belongs at the end of the class.
        const QStringList line = recordAs(*site, 9);
        // The weight is now shown, the pressure is still hidden as before, and the pain score has
        // become blank through its style: both ways of inheriting are seen in one line.
        QCOMPARE(line.mid(9, 3), QStringList({ "72.5", "", "" }));
    }
};
OST_TEST(VxServerBlinded)

// Faults set through the control path.
class VxServerFaults : public VxServerTest
{
    Q_OBJECT

private slots:
    // A fault stays set for its command until it is cleared, so without this it would reach into
    // the next test.
    void cleanup() { QVERIFY(server.clearFaults()); }

    void answersWithTheSetStatus()
    {
        // Set before the session is opened. Sign-in and setstudy still work, so the fault touches
        // the named command alone.
        QVERIFY(server.faultStatus("getrecord", 503, "Server busy"));
        auto c = ost::studySession(server.port(), "monitor", monitorPassword);
        QVERIFY(c);
        const VxReply r = c->get("/DEdid?cmd=getrecord&id=1001&visit=1&plate=2");
        QCOMPARE(r.status, 503);
        QCOMPARE(r.reason, QByteArray("Server busy"));
        // The status and the reason come from the fault, but the content type is still the
        // command's own, as with any other refusal.
        QCOMPARE(r.contentType, QByteArray("vessaro/record"));
        QVERIFY(server.clearFaults());
        QCOMPARE(c->get("/DEdid?cmd=getrecord&id=1001&visit=1&plate=2").status, 200);
    }

    void stallsAndKeepsTheOrder()
    {
        auto c = ost::studySession(server.port(), "monitor", monitorPassword);
        QVERIFY(c);
        // Just getrecord is held back, so the heartbeat sent behind it could be answered at once
        // if the order of replies did not matter.
        QVERIFY(server.faultStall("getrecord", 400));
        QElapsedTimer t;
        t.start();
        c->send("GET", "/DEdid?cmd=getrecord&id=1001&visit=1&plate=2");
        c->send("GET", "/DEdid?cmd=heartbeat");
        const VxReply first = c->read();
        const VxReply second = c->read();
        // The bound lies a little under the 400 ms of the stall, to leave room for the timers'
        // grain. Both replies have been read by then.
        QVERIFY(t.elapsed() >= 350);
        QCOMPARE(first.contentType, QByteArray("vessaro/record"));
        QCOMPARE(first.status, 200);
        QCOMPARE(second.contentType, QByteArray("vessaro/heartbeat"));
    }

    void dropsTheConnection()
    {
        auto c = ost::studySession(server.port(), "monitor", monitorPassword);
        QVERIFY(c);
        // The connection ends without a reply, which is what a client sees when the network fails
        // during a save.
        QVERIFY(server.faultDrop("putrecord"));
        const VxReply r = c->post("/DEdid?cmd=putrecord&id=1001&visit=8&plate=2", plate2Line(8, 1, "1"));
        QVERIFY(!r.received);
        QVERIFY(!c->isOpen());
        // The fault ends one connection and not the server, so the lost reply above did not come
        // from a crash.
        QVERIFY(server.isRunning());
    }
};
OST_TEST(VxServerFaults)

// Accepting holds: handshakes that fail or never finish each have a time
// limit and never stop the server taking new clients.
class VxServerAccepting : public QObject
{
    Q_OBJECT
    VxServerProcess server;

    bool servesANewClient()
    {
        // open() includes the TLS handshake and a heartbeat needs no sign-in, so true means that
        // the server took a new connection from start to finish.
        VxHttpClient c(server.port());
        return c.open() && c.get("/DEdid?cmd=heartbeat").status == 200;
    }

private slots:
    void initTestCase()
    {
        QString error;
        QVERIFY2(server.start(&error), qPrintable(error));
        // A short limit, so that the test of stalled handshakes does not have to wait long for the
        // server to close them.
        QVERIFY(setLimits(server, "handshake=400"));
    }

    // Handshakes the peer gives up, and ones that cannot be read.
    void keepsAcceptingAfterFailedHandshakes()
    {
        // Of the 40 connections every fourth, ten in all, sends bytes that are no TLS; the others
        // are closed by the socket's destructor at the end of the turn, without a word.
        for (int i = 0; i < 40; ++i) {
            QTcpSocket s;
            s.connectToHost(QHostAddress::LocalHost, server.port());
            QVERIFY(s.waitForConnected(2000));
            if (i % 4 == 0) {
                s.write("no TLS hello at all\r\n\r\n");
                s.flush();
                // Waits for the server to hang up, so that the socket is not closed first from
                // this side before its bytes have been read.
                s.waitForDisconnected(2000);
            }
        }
        QVERIFY(servesANewClient());
    }

    void servesANewClientBesideStalledHandshakes()
    {
        // Keeps the sockets open until the test ends. They are held by pointer because a
        // QTcpSocket can be neither copied nor moved.
        std::vector<std::unique_ptr<QTcpSocket>> stalled;
        for (int i = 0; i < 200; ++i) {
            stalled.push_back(std::make_unique<QTcpSocket>());
            stalled.back()->connectToHost(QHostAddress::LocalHost, server.port());
            QVERIFY(stalled.back()->waitForConnected(2000));
        }
        // The 200 connections have sent nothing and are waiting for their handshake. A new client
        // must get through beside them and not behind them.
        QVERIFY(servesANewClient());
        // Each stalled handshake is closed at its limit.
        QTRY_VERIFY_WITH_TIMEOUT(stalled.front()->state() == QAbstractSocket::UnconnectedState, OST_WAIT_MS);
        // The first and the last one opened stand for the rest: the limit runs for each connection
        // by itself and does not stop after the first few.
        QTRY_VERIFY_WITH_TIMEOUT(stalled.back()->state() == QAbstractSocket::UnconnectedState, OST_WAIT_MS);
    }
};
OST_TEST(VxServerAccepting)

// No malformed request passes as another: header and parameter bytes that
// could split a line, doubtful lengths, other methods and header floods.
class VxServerMalformed : public VxServerTest
{
    Q_OBJECT

private slots:
    void refusesMalformedRequests_data()
    {
        QTest::addColumn<QByteArray>("raw");
        QTest::addColumn<int>("status");
        // Closes a request line and adds the one header, for those rows whose fault lies in the
        // target or the method.
        const QByteArray end = " HTTP/1.1\r\nHost: localhost\r\n\r\n";
        // Decoded, the command holds line breaks and something that reads like a header. If it
        // were put into the reply's content type, it would start lines of its own there.
        QTest::newRow("CR LF in the command") << "GET /DEdid?cmd=zz%0d%0aX-Forged:%20yes%0d%0a%0d%0a" + end << 400;
        QTest::newRow("NUL in a value") << "GET /DEdid?cmd=heartbeat&x=a%00b" + end << 400;
        QTest::newRow("LF in a name") << "GET /DEdid?cmd=heartbeat&a%0Ab=1" + end << 400;
        QTest::newRow("CR in a header") << QByteArray("GET /DEdid?cmd=heartbeat HTTP/1.1\r\nHost: local\rhost\r\n\r\n")
                                        << 400;
        // The NUL is added as a single character, because a text literal would end at it when
        // turned into a QByteArray.
        QTest::newRow("NUL in a header") << QByteArray("GET /DEdid?cmd=heartbeat HTTP/1.1\r\nX-A: a") + '\0'
                + "b\r\n\r\n" << 400;
        // With two lengths that differ, the five bytes could be a body or the start of another
        // request, so the whole is refused.
        QTest::newRow("two lengths") << QByteArray("POST /DEdid?cmd=heartbeat HTTP/1.1\r\nContent-Length: 0\r\n"
                                                   "Content-Length: 5\r\n\r\nhello")
                                     << 400;
        QTest::newRow("PUT") << "PUT /DEdid?cmd=heartbeat" + end << 400;
        QTest::newRow("HEAD") << "HEAD /DEdid?cmd=heartbeat" + end << 400;
        QTest::newRow("bare LF") << QByteArray("GET /DEdid?cmd=heartbeat HTTP/1.1\nHost: localhost\n\n") << 400;
        // The line alone has 70,000 bytes, more than the 65,536 of 64 KiB, and gets 431 in place
        // of the general 400.
        QTest::newRow("header over 64 KiB") << "GET /DEdid?cmd=heartbeat HTTP/1.1\r\nX-Big: " + QByteArray(70000, 'a')
                + "\r\n\r\n" << 431;
        // The request line and 100 short headers make 101 lines. They are far below the limit in
        // bytes, so it is the number of lines that is refused.
        QTest::newRow("101 header lines")
            << "GET /DEdid?cmd=heartbeat HTTP/1.1\r\n" + QByteArray("X-A: b\r\n").repeated(100) + "\r\n"
            << 431;
    }

    void refusesMalformedRequests()
    {
        QFETCH(QByteArray, raw);
        QFETCH(int, status);
        VxHttpClient c(server.port());
        QVERIFY(c.open());
        // Sent as raw bytes, so that the client neither encodes nor completes what the row has
        // written.
        c.sendRaw(raw);
        const VxReply r = c.read(3000);
        QVERIFY(r.received);
        QCOMPARE(r.status, status);
        // Nothing more is read from the connection.
        QVERIFY(!c.read(2000).received);
        QVERIFY(!c.isOpen());
    }

    void answersUnknownCommandsWithAFixedType()
    {
        VxHttpClient c(server.port());
        QVERIFY(c.open());
        QVERIFY(c.signIn("monitor", monitorPassword));
        // The last name decodes to "heartbeat;", which must not pass for the heartbeat command.
        // The fixed type in the reply means that no name a client sends is repeated in a header.
        for (const char *name : { "nosuchthing", "zz%20x", "heartbeat%3B" }) {
            const VxReply r = c.get(QByteArray("/DEdid?cmd=") + name);
            QCOMPARE(r.status, 404);
            QCOMPARE(r.contentType, QByteArray("vessaro/error"));
        }
        // Well-formed requests still pass, keep-alive as before.
        QCOMPARE(c.get("/DEdid?cmd=heartbeat").status, 200);
    }
};
OST_TEST(VxServerMalformed)

// A connection holds no more than its session may send, and no longer than
// its time limits allow; the control path's log is bounded in bytes.
class VxServerResources : public QObject
{
    Q_OBJECT
    VxServerProcess server;

private slots:
    void initTestCase()
    {
        QString error;
        QVERIFY2(server.start(&error), qPrintable(error));
        // Short limits for a silent connection and for a request that does not arrive whole, so
        // that closesIdleAndHalfSentRequests sees both run out soon.
        QVERIFY(setLimits(server, "idle=500&request=500"));
    }

    void readsNoBodyBeforeSignIn()
    {
        VxHttpClient c(server.port());
        QVERIFY(c.open());
        // Announces a body of 50 million bytes and sends none of it. The 413 therefore rests on
        // the header alone, before anything would have to be held in memory.
        c.sendRaw("POST /DEdid?cmd=putrecord&id=1001&visit=3&plate=2 HTTP/1.1\r\nContent-Length: 50000000\r\n\r\n");
        const VxReply r = c.read(3000);
        QVERIFY(r.received);
        QCOMPARE(r.status, 413);
        // Signed in, the same body is read.
        VxHttpClient signedIn(server.port());
        QVERIFY(signedIn.open());
        QVERIFY(signedIn.signIn("monitor", monitorPassword));
        const VxReply read = signedIn.post("/DEdid?cmd=putrecord&id=1001&visit=3&plate=2", QByteArray(100000, 'z'));
        // The session has signed in but selected no study, so this is the refusal of the command
        // itself. It shows that the 100,000 bytes were read and not turned away for their size.
        QCOMPARE(read.status, 403);
        QCOMPARE(read.reason, QByteArray("No study selected"));
    }

    void closesIdleAndHalfSentRequests()
    {
        // Signs in and then says nothing more, so it comes under the limit for idle connections.
        VxHttpClient idle(server.port());
        QVERIFY(idle.open());
        QVERIFY(idle.signIn("monitor", monitorPassword));
        VxHttpClient half(server.port());
        QVERIFY(half.open());
        // Stops in the middle of the request line. As a request has begun, the server owes an
        // answer and sends 408 before it closes; the idle connection is closed without one.
        half.sendRaw("GET /DEdid?cmd=heart");
        const VxReply r = half.read(5000);
        QVERIFY(r.received);
        QCOMPARE(r.status, 408);
        QTRY_VERIFY_WITH_TIMEOUT(!idle.isOpen(), OST_WAIT_MS);
        QTRY_VERIFY_WITH_TIMEOUT(!half.isOpen(), OST_WAIT_MS);
    }

    void boundsTheRequestLogInBytes()
    {
        QVERIFY(server.clearLog());
        VxHttpClient c(server.port());
        QVERIFY(c.open());
        QVERIFY(c.signIn("monitor", monitorPassword));
        // Fifty requests of about 60,000 bytes make some 3,000,000, more than the 2,097,152
        // allowed below, so the log has to drop something. One request still stays under the 64
        // KiB that a header may have.
        const QByteArray pad(60000, 'x');
        for (int i = 0; i < 50; ++i)
            QCOMPARE(c.get("/DEdid?cmd=heartbeat&n=" + QByteArray::number(i) + "&pad=" + pad).status, 200);
        const QByteArray log = server.requestLog();
        QVERIFY2(log.size() <= 2 * 1024 * 1024, QByteArray::number(log.size()).constData());
        // The newest entry is there and the oldest is gone, so the log makes room from its old
        // end. The "&pad" behind the number keeps n=0 from being looked for inside another number.
        QVERIFY(log.contains("cmd=heartbeat&n=49&pad=x"));
        QVERIFY(!log.contains("cmd=heartbeat&n=0&pad=x"));
    }
};
OST_TEST(VxServerResources)

// Sessions: an expired password, a failed or a new sign-in on a signed-in
// connection, and the validity a changed password may have.
class VxServerSessions : public VxServerTest
{
    Q_OBJECT

private slots:
    void servesAnExpiredPasswordOnlyItsChange()
    {
        VxHttpClient c(server.port());
        QVERIFY(c.open());
        QVERIFY(c.signIn("expired", expiredPassword));
        // The study list, the selection of a study and a record are all refused, although the
        // sign-in was accepted.
        QCOMPARE(c.get("/DEdid?cmd=getstudylist&checktoolperms").status, 403);
        QCOMPARE(c.get("/DEdid?cmd=setstudy&study=254").status, 403);
        QCOMPARE(c.get("/DEdid?cmd=getrecord&id=1001&visit=1&plate=2").status, 403);
        // The heartbeat and the release of the study still work, so the client can hold its
        // connection while the user thinks of a new password.
        QCOMPARE(c.get("/DEdid?cmd=heartbeat").status, 200);
        QCOMPARE(c.get("/DEdid?cmd=releasestudy").status, 200);
        // The password rules allow 90 days at most: 91 is refused and leaves the password expired,
        // 90 is accepted.
        QCOMPARE(c.get("/DEdid?cmd=chpass&username=expired&password=Renewed254x&validity=91").status, 403);
        QCOMPARE(c.get("/DEdid?cmd=chpass&username=expired&password=Renewed254x&validity=90").status, 200);
        // The same session has its full rights as soon as the password is changed; no new sign-in
        // is needed.
        QCOMPARE(c.get("/DEdid?cmd=setstudy&study=254").status, 200);
    }

    void endsTheSessionOnAFailedSignIn()
    {
        auto a = ost::studySession(server.port(), "monitor", monitorPassword);
        QVERIFY(a);
        QCOMPARE(a->get("/DEdid?cmd=lock&id=1001&visit=1&plate=2").status, 200);
        // A wrong password on a connection that is already signed in. The old session must not
        // live on under it, so the record is refused next.
        QCOMPARE(a->get("/DEdid?cmd=authorize&username=monitor&password=wrong&prog=Ost").status, 403);
        QCOMPARE(a->get("/DEdid?cmd=getrecord&id=1001&visit=1&plate=2").status, 403);
        auto b = ost::studySession(server.port(), "monitor", monitorPassword);
        QVERIFY(b);
        // No waiting loop here: the lock was given up before the 403 was answered, not when the
        // connection closes, and the first connection is still open.
        QCOMPARE(b->get("/DEdid?cmd=lock&id=1001&visit=1&plate=2").status, 200);
    }

    void releasesEveryLockOnANewSignIn()
    {
        auto a = ost::studySession(server.port(), "monitor", monitorPassword);
        QVERIFY(a);
        // One lock of each kind, on a record, on a saved list and on the study's data, since each
        // could be forgotten separately when the session changes.
        QCOMPARE(a->get("/DEdid?cmd=lock&id=1001&visit=2&plate=2").status, 200);
        QCOMPARE(a->get("/DEdid?cmd=lockstudytasks&study=254").status, 200);
        QCOMPARE(a->get("/DEdid?cmd=lockstudydata&type=1").status, 200);
        // Another user signs in over the same connection. What the monitor held must not pass to
        // that user or stay locked.
        QVERIFY(a->signIn("siteuser", sitePassword));
        auto b = ost::studySession(server.port(), "monitor", monitorPassword);
        QVERIFY(b);
        QCOMPARE(b->get("/DEdid?cmd=lock&id=1001&visit=2&plate=2").status, 200);
        QCOMPARE(b->get("/DEdid?cmd=lockstudytasks&study=254").status, 200);
        QCOMPARE(b->get("/DEdid?cmd=lockstudydata&type=1").status, 200);
    }
};
OST_TEST(VxServerSessions)

// Sign-in gives nothing away by its time, and repeated failures of a login
// slow every further attempt of it down, on any number of connections.
class VxServerSignIn : public QObject
{
    Q_OBJECT
    VxServerProcess server;

private slots:
    void initTestCase()
    {
        QString error;
        QVERIFY2(server.start(&error), qPrintable(error));
        // The first wait after repeated failures; the times in slowsDownAfterFiveFailuresInARow
        // follow from this value.
        QVERIFY(setLimits(server, "signindelay=100"));
    }

    // A wrong password of a known login and any password of an unknown one
    // are tried in turns, each pair in both orders, so that a machine busy
    // with other work slows both alike; the least time of each, over enough
    // turns that some are quiet, is its cost. A right sign-in after every
    // fourth failure keeps the login from the waits of five in a row.
    void takesAsLongForAnUnknownLogin()
    {
        VxHttpClient c(server.port());
        QVERIFY(c.open());
        // Both start at the largest value, so the first attempt of each kind replaces it.
        qint64 wrong = std::numeric_limits<qint64>::max();
        qint64 unknown = wrong;
        QElapsedTimer t;
        const auto tryWrong = [&] {
            t.start();
            const bool signedIn = c.signIn("monitor", "wrong");
            // Keeps the least time seen, as other work on the machine can make an attempt longer
            // but not shorter than it costs.
            wrong = qMin(wrong, t.nsecsElapsed());
            return !signedIn;
        };
        const auto tryUnknown = [&](int i) {
            t.start();
            // A new name for each turn, so that no unknown login gathers failures and is slowed
            // down for that.
            const bool signedIn = c.signIn("nosuchuser" + QString::number(i), "wrong");
            unknown = qMin(unknown, t.nsecsElapsed());
            return !signedIn;
        };
        for (int i = 0; i < 32; ++i) {
            if (i % 2 == 0)
                QVERIFY(tryWrong() && tryUnknown(i));
            else
                QVERIFY(tryUnknown(i) && tryWrong());
            // After the turns 3, 7, 11 and so on, the monitor has four failures in a row, one
            // short of the five that start the waits. The right password sets the count back to
            // none.
            if (i % 4 == 3)
                QVERIFY(c.signIn("monitor", monitorPassword));
        }
        // Allows the unknown login to take as little as half the time: with 40 ms for a wrong
        // password, anything from 20 ms up passes. An answer given without any password work would
        // be far quicker.
        QVERIFY2(unknown * 2 >= wrong, qPrintable(QStringLiteral("%1 ns against %2 ns").arg(unknown).arg(wrong)));
    }

    void slowsDownAfterFiveFailuresInARow()
    {
        VxHttpClient first(server.port());
        QVERIFY(first.open());
        // Five failures that come before any wait. The sixth attempt is the first one held back.
        for (int i = 0; i < 5; ++i)
            QVERIFY(!first.signIn("siteuser", "wrong"));
        // Three attempts side by side: the waits of 100, 200 and 400 ms
        // follow one another.
        std::vector<std::unique_ptr<VxHttpClient>> side;
        // The connections are opened before the clock starts, so that their handshakes do not
        // count as waiting.
        for (int i = 0; i < 3; ++i) {
            side.push_back(std::make_unique<VxHttpClient>(server.port()));
            QVERIFY(side.back()->open());
        }
        QElapsedTimer t;
        t.start();
        // All three are sent before the first answer is read, so that they stand at the server at
        // the same time.
        for (auto &c : side)
            c->send("GET", "/DEdid?cmd=authorize&username=siteuser&password=wrong&prog=Ost");
        for (auto &c : side)
            QCOMPARE(c->read(5000).status, 403);
        // The waits add up to 700 ms. The first may have begun before the clock was started, with
        // the failure before it, so 600 is asked for.
        QVERIFY2(t.elapsed() >= 600, QByteArray::number(t.elapsed()).constData());
        // The right password still signs in, after its wait, and ends the run.
        QVERIFY(first.signIn("siteuser", sitePassword));
        // The next wait is doubled again to 800 ms, which brings the sum to 1500, and 1300 leaves
        // the same kind of room. A right password is held back like a wrong one; otherwise its
        // quick answer would give it away.
        QVERIFY(t.elapsed() >= 1300);
    }

    // The study's logins keep their failures whatever else fails. Twelve
    // wrong passwords of the monitor and of a made-up name, side by side,
    // bring both to the longest delay (64 x 20 ms), counted from the
    // twelfth's arrival: the next attempt of each is answered no sooner
    // than that after the twelfth was sent, alike. Then wrong passwords of
    // 10,000 made-up names, 16 connections at once, each sending its share
    // without waiting for the answers; the monitor's attempts still wait
    // the longest delay. Each reply is waited for as long as the suite runs.
    void keepsALoginsFailuresWhateverElseFails()
    {
        // The delay doubles from 20 ms after the fifth failure: 40, 80 and on to 1280 ms after the
        // eleventh. Twelve failures are therefore enough to reach the limit of 64 times the first
        // delay.
        constexpr int longestMs = 64 * 20;
        constexpr int replyMs = 240000;
        // Shorter than the 100 ms the class starts with, as the longest delay is waited for
        // several times; the old value is set again at the end.
        QVERIFY(setLimits(server, "signindelay=20"));
        VxHttpClient known(server.port());
        VxHttpClient madeUp(server.port());
        QVERIFY(known.open() && madeUp.open());
        const QByteArray wrongOfMonitor = "/DEdid?cmd=authorize&username=monitor&password=wrong&prog=Ost";
        const QByteArray wrongOfMadeUp = "/DEdid?cmd=authorize&username=nosuchuser-kept&password=wrong&prog=Ost";
        QElapsedTimer t;
        for (int i = 0; i < 12; ++i) {
            // The clock starts just before the twelfth attempt is sent, because the wait for the
            // next one counts from its arrival.
            if (i == 11)
                t.start();
            known.send("GET", wrongOfMonitor);
            madeUp.send("GET", wrongOfMadeUp);
            QCOMPARE(known.read(replyMs).status, 403);
            QCOMPARE(madeUp.read(replyMs).status, 403);
        }
        known.send("GET", wrongOfMonitor);
        madeUp.send("GET", wrongOfMadeUp);
        QCOMPARE(known.read(replyMs).status, 403);
        const qint64 knownTook = t.elapsed();
        QCOMPARE(madeUp.read(replyMs).status, 403);
        const qint64 madeUpTook = t.elapsed();
        // The two names are held to the same bound, so a login that exists and one that does not
        // cannot be told apart by how they are slowed down.
        QVERIFY2(knownTook >= longestMs && madeUpTook >= longestMs,
            qPrintable(QStringLiteral("%1 ms and %2 ms").arg(knownTook).arg(madeUpTook)));

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
        // A sanitizer build hashes a password some 30 times slower: there
        // the table is checked with fewer names.
        constexpr int madeUpNames = 1024;
#else
        constexpr int madeUpNames = 10000;
#endif
        // These names are used once each. They fill the server's memory of failures with as many
        // logins as possible, which must not push out the monitor's.
        std::vector<std::unique_ptr<VxHttpClient>> others;
        for (int c = 0; c < 16; ++c) {
            others.push_back(std::make_unique<VxHttpClient>(server.port()));
            QVERIFY(others.back()->open());
            // 10,000 names over 16 connections are 625 each, and 1024 make 64. The share is a
            // whole number in both cases, so as many replies are read below as requests were sent.
            for (int i = 0; i < madeUpNames / 16; ++i)
                others.back()->send("GET",
                    "/DEdid?cmd=authorize&username=madeup-" + QByteArray::number(c) + "-" + QByteArray::number(i)
                        + "&password=wrong&prog=Ost");
        }
        for (auto &c : others)
            for (int i = 0; i < madeUpNames / 16; ++i)
                QCOMPARE(c->read(replyMs).status, 403);

        // The monitor's next attempt waits whatever is left of its delay, and
        // the one after it the longest delay again, counted from the
        // arrival of the one before.
        QCOMPARE(known.read(0).received, false);
        t.start();
        known.send("GET", wrongOfMonitor);
        QCOMPARE(known.read(replyMs).status, 403);
        // Sent only after the answer to the one before. That first one may have had little of its
        // delay left, while this one has to wait the whole of it, so the two together cannot take
        // less.
        known.send("GET", wrongOfMonitor);
        QCOMPARE(known.read(replyMs).status, 403);
        QVERIFY2(t.elapsed() >= longestMs, qPrintable(QStringLiteral("%1 ms").arg(t.elapsed())));
        // The right password still works after all of this and ends the run of failures, which
        // leaves the login as it was.
        QVERIFY(known.signIn("monitor", monitorPassword));
        QVERIFY(setLimits(server, "signindelay=100"));
    }
};
OST_TEST(VxServerSignIn)

// Request parameters are what they claim to be, and a NUL never reaches
// a stored record.
class VxServerParameters : public QObject
{
    Q_OBJECT
    VxServerProcess server;
    // A session with the study selected, so that the answers below depend on the parameters and
    // not on a missing sign-in or study.
    std::unique_ptr<VxHttpClient> monitor;

private slots:
    void initTestCase()
    {
        QString error;
        QVERIFY2(server.start(&error), qPrintable(error));
        monitor = ost::studySession(server.port(), "monitor", monitorPassword);
        QVERIFY(monitor);
    }

    void takesOnlyPlainNumbers_data()
    {
        QTest::addColumn<QByteArray>("keys");
        // The values decode to " 1001", "+1001" and the like, which many number parsers would
        // quietly read as 1001. Here a key has to consist of digits alone.
        QTest::newRow("blank before") << QByteArray("id=%201001&visit=1&plate=2");
        QTest::newRow("sign") << QByteArray("id=%2B1001&visit=1&plate=2");
        QTest::newRow("blank after") << QByteArray("id=1001&visit=1%20&plate=2");
        QTest::newRow("negative") << QByteArray("id=1001&visit=1&plate=-2");
        QTest::newRow("hexadecimal") << QByteArray("id=1001&visit=0x1&plate=2");
        QTest::newRow("empty") << QByteArray("id=&visit=1&plate=2");
    }

    void takesOnlyPlainNumbers()
    {
        QFETCH(QByteArray, keys);
        QCOMPARE(monitor->get("/DEdid?cmd=getrecord&" + keys).status, 400);
        // The lock takes the same keys and must refuse them too; otherwise a lock could be held
        // under keys that no page request accepts.
        QCOMPARE(monitor->get("/DEdid?cmd=lock&" + keys).status, 400);
        // The plain form of the keys is answered as usual, so the refusals came from the way they
        // were written and left the session in order.
        QCOMPARE(monitor->get("/DEdid?cmd=getrecord&id=1001&visit=1&plate=2").status, 200);
    }

    void refusesAStudyThatNamesNone()
    {
        // An empty value, a word, zero, a leading blank, a trailing letter and a number too large
        // for 32 bits. None falls back to the study already selected, which would have given 200.
        for (const char *study : { "", "abc", "0", "%20254", "254x", "99999999999" })
            QCOMPARE(monitor->get(QByteArray("/DEdid?cmd=studyinfo&info=centers&study=") + study).status, 404);
        QCOMPARE(monitor->get("/DEdid?cmd=studyinfo&info=centers&study=254").status, 200);
        QCOMPARE(monitor->get("/DEdid?cmd=enumerate&type=sas&study=%20254").status, 404);
    }

    void keepsNulOutOfRecords()
    {
        // The NUL is added as a character of its own between the 8 and the 1, as a literal would
        // end there. The weight would otherwise be cut or stored with the NUL inside.
        const QByteArray line
            = QByteArray("d|1|1|0000/0000000|254|2|6|1001|10/11/2026|8") + '\0' + "1|120|40|0|1|*|*|\r\n";
        QCOMPARE(monitor->post("/DEdid?cmd=putrecord&id=1001&visit=6&plate=2", line).status, 400);
        QCOMPARE(monitor->get("/DEdid?cmd=getrecord&id=1001&visit=6&plate=2").status, 404);
    }
};
OST_TEST(VxServerParameters)

// A crash never costs the old content of a flat file, and a first start that
// dies while seeding leaves nothing half made for the next one.
class VxServerCrashes : public QObject
{
    Q_OBJECT

private slots:
    void keepsTheOldFileWhenKilledMidWrite_data()
    {
        QTest::addColumn<QByteArray>("target");
        QTest::addColumn<QString>("file");
        QTest::newRow("putfile") << QByteArray("putfile&type=sas&name=demog.sas")
                                 << QStringLiteral("studies/254/files/sas/demog.sas");
        QTest::newRow("setup") << QByteArray("putstudyinfo&info=setup") << QStringLiteral("studies/254/setup.json");
        QTest::newRow("saved list") << QByteArray("putstudyinfo&info=tasks")
                                    << QStringLiteral("studies/254/lists/tasks");
    }

    void keepsTheOldFileWhenKilledMidWrite()
    {
        QFETCH(QByteArray, target);
        QFETCH(QString, file);
        // Each row starts a server of its own, because the row kills it.
        VxServerProcess server;
        QString error;
        QVERIFY2(server.start(&error), qPrintable(error));
        auto c = ost::studySession(server.port(), "monitor", monitorPassword);
        QVERIFY(c);
        const QByteArray old = dataFile(server, file);
        // An empty file would make the comparison after the crash say nothing.
        QVERIFY(!old.isEmpty());
        // The server may write no file beyond 64 KiB: a longer write kills it
        // part way through.
        const rlimit size { 64 * 1024, 64 * 1024 };
        // A core size of zero keeps the killed process from writing a dump.
        const rlimit core { 0, 0 };
        QCOMPARE(prlimit(pid_t(server.processId()), RLIMIT_CORE, &core, nullptr), 0);
        // On Linux a write past RLIMIT_FSIZE raises SIGXFSZ, which ends a process that does not
        // handle it. prlimit sets this on the running server, after its start has written what it
        // needs.
        QCOMPARE(prlimit(pid_t(server.processId()), RLIMIT_FSIZE, &size, nullptr), 0);
        // 512 KiB against a limit of 64 KiB: the write is sure to begin and sure not to finish.
        c->send("POST", "/DEdid?cmd=" + target, QByteArray(512 * 1024, 'x'));
        QVERIFY(!c->read(5000).received);
        QTRY_VERIFY_WITH_TIMEOUT(!server.isRunning(), OST_WAIT_MS);
        // Read before the restart, so it shows the file as the crash left it and not as a later
        // start might have put it right.
        QCOMPARE(dataFile(server, file), old);
        // The limits belonged to the process that died. The new one works on the same data without
        // them.
        QVERIFY2(server.restart(&error), qPrintable(error));
        auto again = ost::studySession(server.port(), "monitor", monitorPassword);
        QVERIFY(again);
        // Nor does the cut-short write leave a file behind.
        const QDir folder = QFileInfo(server.dataDir() + QLatin1Char('/') + file).dir();
        // The names begin with a dot, so QDir::Hidden is needed for the listing to show them at
        // all.
        QVERIFY(folder.entryList(QDir::Files | QDir::Hidden).filter(QStringLiteral(".vxsave-")).isEmpty());
    }

    void seedsAgainAfterADyingFirstStart()
    {
        VxServerProcess server;
        // The first start may write no file beyond 16 KiB: copying the seed's
        // page backgrounds kills it.
        server.setChildSetup([] {
            // setrlimit acts on the process that calls it, so it is called in the server's own
            // process before the server has written anything. prlimit would need the number of a
            // process already running.
            const rlimit size { 16 * 1024, 16 * 1024 };
            const rlimit core { 0, 0 };
            setrlimit(RLIMIT_CORE, &core);
            setrlimit(RLIMIT_FSIZE, &size);
        });
        // The start has to fail; if it succeeded, the limit would have missed the seeding and the
        // rest of the test would prove nothing.
        QVERIFY(!server.start());
        // Replaces the limits by an empty step, or the second start would die in the same place.
        server.setChildSetup([] {});
        QString error;
        QVERIFY2(server.restart(&error), qPrintable(error));
        auto c = ost::studySession(server.port(), "monitor", monitorPassword);
        QVERIFY(c);
        const VxReply image = c->get("/DEdid?cmd=getimage&imageid=%24plt003");
        QCOMPARE(image.status, 200);
        // Compared byte for byte with the seed, since a background copied half way by the first
        // start would still be a file of the right name.
        QCOMPARE(image.body, seedFile("studies/254/bkgd/plt003.png"));
        QVERIFY(c->get("/DEdid?cmd=getrecord&id=1001&visit=1&plate=2").body.contains("|72.5|"));
        // The folder in which the first start was working must be gone once the data is complete.
        QVERIFY(!QFileInfo::exists(server.dataDir() + "/.seeding"));
    }
};
OST_TEST(VxServerCrashes)

#include "tst_vxserver.moc"
