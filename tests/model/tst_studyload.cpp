/*
 * Runs Study::Load() against a local server process and checks which requests it sends, which
 * signals it emits and what state it leaves in the study. One server process is shared by all the
 * tests, and the faults set on it are cleared after each of them. A test that needs the network
 * signs in a fresh DB, which also empties the request log, then arms its fault if it has one,
 * loads study 254 and compares the log with the expected list of requests. Two other tests parse
 * the demo files straight from the server's data directory, without a connection.
 */
#include "DemoSession.h"
#include "OstTest.h"
#include "TestSupport.h"
#include "VxServerProcess.h"

#include "model/Plate.h"
#include "model/Study.h"
#include "net/DB.h"
#include "output/VXwatermark.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QSignalSpy>
#include <QTest>
#include <QTextStream>

#include <algorithm>

namespace {

// Takes the replies of the sign-in.
using Sink = SignInSink;

// The order is part of the check: the log is compared with the whole list, or with its first
// entries when a load is cut short. With sent = 3, for example, only setstudy, setup and pagemap
// may appear. A request added to the load has to be entered here at its place, and the counts in
// failingRequest_data() and the 12 in loadsTheDemoStudy() move with it.
const QStringList allRequests = {
    "GET /DEdid?cmd=setstudy&study=254",
    "GET /DEdid?cmd=studyinfo&info=setup&compress",
    "GET /DEdid?cmd=studyinfo&info=pagemap",
    "GET /DEdid?cmd=studyinfo&info=visitmap",
    "GET /DEdid?cmd=studyinfo&info=missingmap",
    "GET /DEdid?cmd=studyinfo&info=centers",
    "GET /DEdid?cmd=studyinfo&info=server.config",
    "GET /DEdid?cmd=studyinfo&info=editchecks",
    "GET /DEdid?cmd=studyinfo&info=watermark",
    "GET /DEdid?cmd=studyinfo&info=qcproblemmap",
    "GET /DEdid?cmd=studyinfo&info=crftypemap",
    "GET /DEdid?cmd=studyinfo&info=crfbkgdmap",
};

} // namespace

// The study loads itself from the stand-in server: twelve requests, one at
// a time, and the outcome told by its signals.
class StudyLoadTest : public QObject
{
    Q_OBJECT
    ost::VxServerProcess server;

    // Gives the request log as one entry per line, without the sign-in and heartbeat requests.
    // These are not part of a load, and a single one left in would break the exact comparisons
    // with allRequests.
    QStringList logLines()
    {
        QStringList lines;
        // SkipEmptyParts keeps a newline at the end of the log from adding an empty entry.
        for (const QString &l : QString::fromUtf8(server.requestLog()).split(QLatin1Char('\n'), Qt::SkipEmptyParts))
            if (!l.contains(QLatin1String("cmd=authorize")) && !l.contains(QLatin1String("cmd=heartbeat")))
                lines.append(l);
        return lines;
    }

    // Signs the connection in as the login window does.
    bool signIn(DB &db, Sink &sink, const QString &user = QStringLiteral("monitor"),
        const QString &password = QStringLiteral("Monitor254!"))
    {
        // False means either that the sign-in failed or that the log could not be cleared, so
        // callers wrap the call in QVERIFY.
        if (!signInToServer(db, sink, server.port(), user, password))
            return false;
        // Clearing comes after the sign-in, so that the first line a test sees is the first
        // request of its own load.
        return server.clearLog();
    }

    // The demo setup with the codes of SEX (module field 105, placed as
    // field 10005) taken out, so the field's codes come from its style,
    // which has none.
    static QByteArray withoutCodesOfSex(const QString &path)
    {
        QFile file(path);
        // An empty result makes the row that uses it write an empty setup.json. The test then
        // fails on the status, 503 in place of the expected 200.
        if (!file.open(QIODevice::ReadOnly))
            return QByteArray();
        QJsonObject root = QJsonDocument::fromJson(file.readAll()).object();
        QJsonObject study = root.value(QLatin1String("study")).toObject();
        // Walks one level of nested arrays and returns a changed copy. An object whose id equals
        // the given one loses its "codes"; if key is set, the array under that key goes through
        // inner, which handles the next level down. A lambda cannot call itself by name, so each
        // level is passed in as inner. Levels that are only passed through use the id -1, which a
        // missing id does not match, since toInt() gives 0 for it.
        const auto strip = [](QJsonArray list, const char *key, int id, const auto &inner) {
            for (qsizetype i = 0; i < list.size(); ++i) {
                QJsonObject o = list.at(i).toObject();
                if (o.value(QLatin1String("id")).toInt() == id)
                    o.remove(QLatin1String("codes"));
                // An object without this key gets an empty array under it, because the value is
                // inserted either way.
                if (key)
                    o.insert(QLatin1String(key), inner(o.value(QLatin1String(key)).toArray()));
                // o is a copy of the list's element, so the change is lost unless it is written
                // back.
                list[i] = o;
            }
            return list;
        };
        // Fills the inner parameter at the deepest level. It is not called there, as key is null,
        // but the call inside strip still has to compile.
        const auto none = [](const QJsonArray &a) { return a; };
        const auto fields = [&](const QJsonArray &a) { return strip(a, nullptr, 10005, none); };
        // The path to a placed field is plates, moduleRefs, fieldRefs: refs works on the
        // moduleRefs of a plate and hands their fieldRefs to fields, which removes the codes of
        // 10005.
        const auto refs = [&](const QJsonArray &a) { return strip(a, "fieldRefs", -1, fields); };
        // The module's own definition is one level shallower: modules, then fields, where 105
        // loses its codes. Both places have to be stripped, or the field would still find codes in
        // one of them.
        study.insert(QLatin1String("modules"),
            strip(study.value(QLatin1String("modules")).toArray(), "fields", -1,
                [&](const QJsonArray &a) { return strip(a, nullptr, 105, none); }));
        study.insert(
            QLatin1String("plates"), strip(study.value(QLatin1String("plates")).toArray(), "moduleRefs", -1, refs));
        // study was taken out of root by value, so it has to be put back before the document is
        // written.
        root.insert(QLatin1String("study"), study);
        return QJsonDocument(root).toJson();
    }

    // The demo file's text, to put it back after a test changed it.
    QString studyFile(const QString &name) const { return server.dataDir() + QStringLiteral("/studies/254/") + name; }

private slots:
    // Runs once, before the first test. Since the process and its data directory outlive each
    // test, a test that changes a file there has to restore it itself.
    void initTestCase() { OST_START_TRUSTED_SERVER(server); }

    // QTest calls this after each test and after each data row, also when a check failed, so a
    // fault armed for one row does not reach the next.
    void cleanup() { server.clearFaults(); }

    // Every demo study's setup passes the checks the load makes.
    void everyDemoSetupPasses()
    {
        const QDir studies(server.dataDir() + QStringLiteral("/studies"));
        const QStringList numbers = studies.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        // Guards the loop below, which would pass without checking anything if the directory were
        // missing or empty.
        QVERIFY(numbers.size() >= 2);
        for (const QString &number : numbers) {
            QFile file(studies.filePath(number + QStringLiteral("/setup.json")));
            QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(number));
            QTextStream stream(&file);
            Study study;
            // The refusals collected by the study become the failure text, so a failing setup
            // names its study number and its reasons.
            QVERIFY2(study.loadJSON(stream, true),
                qPrintable(number + QLatin1Char(' ') + study.setupRefusals.join(QLatin1Char('\n'))));
        }
    }

    // Every page line a demo study seeds (a lost page's marker aside) is as
    // long as its plate's lines: a page that is not opens on the Data page
    // as a plate whose definition changed.
    void everyDemoPageLineIsItsPlatesWidth()
    {
        const QDir studies(server.dataDir() + QStringLiteral("/studies"));
        int lines = 0;
        QSet<int> plates;
        for (const QString &number : studies.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            QFile setup(studies.filePath(number + QStringLiteral("/setup.json")));
            QVERIFY2(setup.open(QIODevice::ReadOnly), qPrintable(number));
            QTextStream stream(&setup);
            Study study;
            QVERIFY(study.loadJSON(stream, true));
            QFile records(studies.filePath(number + QStringLiteral("/records.txt")));
            // A study without records has no lines to measure; its setup has still been parsed
            // above.
            if (!records.open(QIODevice::ReadOnly))
                continue;
            for (const QByteArray &line : records.readAll().split('\n')) {
                // Only lines with the "d|" prefix count. A zero as the first field after it marks
                // a lost page, whose width is not compared.
                if (!line.startsWith("d|") || line.startsWith("d|0|"))
                    continue;
                // mid(2) cuts the "d|" prefix, so the fields count from 0 and the plate number is
                // field 4.
                QList<QByteArray> f = line.mid(2).split('|');
                // A line that ends in a bar splits into one empty piece too many. It is removed,
                // or the count would be one above the plate's.
                if (f.last().isEmpty())
                    f.removeLast();
                // The seed keeps a line of a plate its study lacks, for the
                // readers that pass such a line over.
                Plate *plate = study.getPlate(f.value(4).toUInt());
                if (!plate)
                    continue;
                QVERIFY2(int(f.size()) == plate->recordFieldCount(),
                    qPrintable(QStringLiteral("%1 fields, plate %2 holds %3: %4")
                                   .arg(f.size())
                                   .arg(f.value(4).constData())
                                   .arg(plate->recordFieldCount())
                                   .arg(line.constData())));
                ++lines;
                plates.insert(int(plate->getNumber()));
            }
        }
        // The totals show that the loop really compared lines, and that plate 501 was among them.
        // Without them, missing record files would let the test pass.
        QVERIFY(lines > 10);
        QVERIFY(plates.contains(501));
    }

    // The complete load without faults. Load() returns only when the outcome is known, so the
    // spies are read right after it without waiting; they have to be created before the call.
    void loadsTheDemoStudy()
    {
        DB db;
        Sink sink;
        QVERIFY(signIn(db, sink));
        Study study(&db);
        study.setNumberName(254, QStringLiteral("Demo"));
        QSignalSpy loaded(&study, &Study::StudyLoaded);
        // StudyLoadFailed has two overloads, one without arguments and one with a status and a
        // text. qOverload picks which one a spy listens to, and both are watched.
        QSignalSpy failed(&study, qOverload<>(&Study::StudyLoadFailed));
        QSignalSpy failedWith(&study, qOverload<int, QString>(&Study::StudyLoadFailed));
        QSignalSpy setupFailed(&study, &Study::SetupLoadFailed);
        // No other request is outstanding while a reply is handled.
        QList<int> outstanding;
        // Notes the length of the request list each time a reply has been processed. The check
        // below allows 1 as well as 0, because the request being handled may still be in the list.
        connect(&study, &Study::RequestProcessed, &study, [&] { outstanding.append(int(study.reqList->size())); });

        QVERIFY(study.Load());
        QCOMPARE(loaded.size(), 1);
        QCOMPARE(failed.size() + failedWith.size() + setupFailed.size(), 0);
        QCOMPARE(logLines(), allRequests);
        QCOMPARE(outstanding.size(), 12);
        QVERIFY(std::all_of(outstanding.cbegin(), outstanding.cend(), [](int n) { return n <= 1; }));

        QVERIFY(!study.plates.isEmpty());
        QVERIFY(!study.centers.getCenterList().isEmpty());
        QVERIFY(!study.visitMap.records.isEmpty());
        QVERIFY(!study.pageMap.records.isEmpty());
        QCOMPARE(study.studyDir, QStringLiteral("/vessaro/studies/254"));
        // A ServerConfig that reads no AUTO_LOGOUT line holds 10 for both values, so 15 and 60
        // show that the server's reply was parsed and passed on to the study.
        QCOMPARE(study.autoLogoutDefault, 15);
        QCOMPARE(study.autoLogoutMax, 60);
        QVERIFY(!study.editChecks.isEmpty());
        QCOMPARE(study.crfTypeMap.getLabel(QStringLiteral("1")), QStringLiteral("Standard"));
        QCOMPARE(study.qcProbMap.getLabel(31), QStringLiteral("Unit mismatch"));
        // The demo's problem codes: their flags and the study's order, the
        // built-in Missing moved last; comment lines are skipped silently.
        QCOMPARE(study.qcProbMap.errorString(), QString());
        QVERIFY(study.qcProbMap.isAutoResolve(31) && !study.qcProbMap.isAutoResolve(30));
        QCOMPARE(study.qcProbMap.getSortedCodeList(false), QList<int>({ 2, 3, 4, 5, 6, 30, 31, 1 }));
        QVERIFY(study.crfBkgdMap.map.contains(0));
        QVERIFY(study.watermarks);
        // The monitor's role has the demo watermark.
        QVERIFY(study.getWatermark());
        QCOMPARE(study.getWatermark()->getText(), QStringLiteral("OSTRELLA DEMO DATA"));
        QVERIFY(!study.studyReadOnly);
    }

    // Each row makes one request fail and states how far the load gets and which signals report
    // it. A load that stops sends nothing after the failing request, so sent is that request's
    // place in allRequests; a load that goes on sends all 12.
    void failingRequest_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("result");
        // Requests sent before the load ended.
        QTest::addColumn<int>("sent");
        QTest::addColumn<int>("plainFailures");
        // Status of StudyLoadFailed(int, QString), -1 for none.
        QTest::addColumn<int>("failedStatus");
        // Status of SetupLoadFailed, -1 for none.
        QTest::addColumn<int>("setupStatus");

        // A refusal of the first request is reported with its status and text, and not by the
        // signal without arguments.
        QTest::newRow("select study") << "setstudy" << 404 << false << 1 << 0 << 404 << -1;
        // A failed setup is told twice: once by the plain StudyLoadFailed and once by
        // SetupLoadFailed, which carries the status.
        QTest::newRow("setup") << "studyinfo:setup" << 500 << false << 2 << 1 << -1 << 500;
        // For the page map and the next three tables, the plain signal alone reports the failure,
        // so its receiver learns neither status nor text.
        QTest::newRow("page map") << "studyinfo:pagemap" << 404 << false << 3 << 1 << -1 << -1;
        QTest::newRow("visit map") << "studyinfo:visitmap" << 404 << false << 4 << 1 << -1 << -1;
        QTest::newRow("missing map") << "studyinfo:missingmap" << 404 << false << 5 << 1 << -1 << -1;
        QTest::newRow("centers") << "studyinfo:centers" << 403 << false << 6 << 1 << -1 << -1;
        // A failed configuration is reported, not only a missing directory.
        QTest::newRow("server config") << "studyinfo:server.config" << 500 << false << 7 << 0 << 500 << -1;
        // Missing edit checks do not stop the load; the study then has none, which
        // failingRequest() checks at its end.
        QTest::newRow("edit checks") << "studyinfo:editchecks" << 404 << true << 12 << 0 << -1 << -1;
        // A table a study may lack is no failure when missing; refused
        // otherwise, it ends the load.
        QTest::newRow("watermark") << "studyinfo:watermark" << 404 << true << 12 << 0 << -1 << -1;
        QTest::newRow("problem map") << "studyinfo:qcproblemmap" << 404 << true << 12 << 0 << -1 << -1;
        QTest::newRow("crf types") << "studyinfo:crftypemap" << 404 << true << 12 << 0 << -1 << -1;
        QTest::newRow("crf backgrounds") << "studyinfo:crfbkgdmap" << 404 << true << 12 << 0 << -1 << -1;
        // The same request with 404 lets the load go on. With 500 it stops there, at the ninth
        // request.
        QTest::newRow("watermark refused") << "studyinfo:watermark" << 500 << false << 9 << 1 << -1 << -1;
        QTest::newRow("crf types refused") << "studyinfo:crftypemap" << 500 << false << 11 << 1 << -1 << -1;
    }

    void failingRequest()
    {
        QFETCH(QString, fault);
        QFETCH(int, status);
        QFETCH(bool, result);
        QFETCH(int, sent);
        QFETCH(int, plainFailures);
        QFETCH(int, failedStatus);
        QFETCH(int, setupStatus);

        DB db;
        Sink sink;
        QVERIFY(signIn(db, sink));
        // The fault is armed after the sign-in, so that the load is what meets it.
        QVERIFY(server.faultStatus(fault, status, QStringLiteral("Made to fail")));
        Study study(&db);
        study.setNumberName(254, QStringLiteral("Demo"));
        QSignalSpy loaded(&study, &Study::StudyLoaded);
        QSignalSpy failed(&study, qOverload<>(&Study::StudyLoadFailed));
        QSignalSpy failedWith(&study, qOverload<int, QString>(&Study::StudyLoadFailed));
        QSignalSpy setupFailed(&study, &Study::SetupLoadFailed);

        QCOMPARE(study.Load(), result);
        QCOMPARE(loaded.size(), result ? 1 : 0);
        // The log must equal the first entries of the list, which catches both a request too many
        // after the failure and one skipped before it.
        QCOMPARE(logLines(), allRequests.mid(0, sent));
        QCOMPARE(failed.size(), plainFailures);
        QCOMPARE(failedWith.size(), failedStatus < 0 ? 0 : 1);
        if (failedStatus >= 0) {
            QCOMPARE(failedWith.at(0).at(0).toInt(), failedStatus);
            // The server's own text has to come through the signal unchanged.
            QCOMPARE(failedWith.at(0).at(1).toString(), QStringLiteral("Made to fail"));
        }
        QCOMPARE(setupFailed.size(), setupStatus < 0 ? 0 : 1);
        if (setupStatus >= 0) {
            QCOMPARE(setupFailed.at(0).at(0).toInt(), setupStatus);
            QCOMPARE(setupFailed.at(0).at(1).toString(), QStringLiteral("Made to fail"));
        }
        if (fault == QLatin1String("studyinfo:editchecks"))
            QVERIFY(study.editChecks.isEmpty());
    }

    // The server drops the connection at the fourth request instead of answering it. Load() has to
    // return false rather than wait for a reply that will not come.
    void lostConnectionEndsTheWait()
    {
        DB db;
        Sink sink;
        QVERIFY(signIn(db, sink));
        QVERIFY(server.faultDrop(QStringLiteral("studyinfo:visitmap")));
        Study study(&db);
        study.setNumberName(254, QStringLiteral("Demo"));
        QSignalSpy loaded(&study, &Study::StudyLoaded);
        QSignalSpy failedWith(&study, qOverload<int, QString>(&Study::StudyLoadFailed));
        QVERIFY(!study.Load());
        QCOMPARE(loaded.size(), 0);
        // Entry 4 is the missing map, the request that would follow the dropped visit map.
        QVERIFY(!logLines().contains(allRequests.at(4)));
    }

    // A configuration naming no study directory, and a study without a
    // setup, end the load with their own texts.
    void missingStudyFiles_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("setupSignal");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("text");
        QTest::newRow("no study dir") << "server.config" << QByteArray("AUTO_LOGOUT=15|60\n") << false << 503
                                      << "unable to load server config.";
        // Here the server itself answers 503 for an empty setup. In the two rows below the request
        // succeeds with 200 and the study rejects the content, so the signal carries 200 along
        // with an error text.
        QTest::newRow("no setup") << "setup.json" << QByteArray() << true << 503 << "No setup defined";
        QTest::newRow("unreadable setup")
            << "setup.json" << QByteArray("{ not json") << true << 200 << "Error: Unable to load study setup file";
        // The rows are built before any of them runs, so withoutCodesOfSex() still reads the
        // untouched demo file.
        QTest::newRow("coded field without codes")
            << "setup.json" << withoutCodesOfSex(studyFile(QStringLiteral("setup.json"))) << true << 200
            << "Error: Unable to load study setup! Plate 1 Field 10 (SEX): CRITICAL Error: At least one choice code "
               "must be specified";
    }

    void missingStudyFiles()
    {
        QFETCH(QString, file);
        QFETCH(QByteArray, content);
        QFETCH(bool, setupSignal);
        QFETCH(int, status);
        QFETCH(QString, text);

        QFile f(studyFile(file));
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray original = f.readAll();
        f.close();
        // Puts the file back however the function ends, as a failing QVERIFY returns early. The
        // guard is set before the file is truncated, and it refers to file and original, which
        // were declared earlier and so outlive it.
        auto restore = qScopeGuard([&] {
            QFile back(studyFile(file));
            if (back.open(QIODevice::WriteOnly | QIODevice::Truncate))
                back.write(original);
        });
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(content);
        // Closing flushes the new content to disk before the server is asked for it.
        f.close();

        DB db;
        Sink sink;
        QVERIFY(signIn(db, sink));
        Study study(&db);
        study.setNumberName(254, QStringLiteral("Demo"));
        QSignalSpy loaded(&study, &Study::StudyLoaded);
        QSignalSpy failedWith(&study, qOverload<int, QString>(&Study::StudyLoadFailed));
        QSignalSpy setupFailed(&study, &Study::SetupLoadFailed);
        QVERIFY(!study.Load());
        QCOMPARE(loaded.size(), 0);
        // The row decides which signal carries the status and text; only its first emission is
        // compared.
        QSignalSpy &spy = setupSignal ? setupFailed : failedWith;
        QVERIFY(spy.size() >= 1);
        QCOMPARE(spy.at(0).at(0).toInt(), status);
        QCOMPARE(spy.at(0).at(1).toString(), text);
        // A setup that is refused ends the load after setstudy and setup.
        if (setupSignal)
            QCOMPARE(logLines().size(), 2);
    }

    // Two asks for one image before its reply send one request; the reply
    // is announced and then served from the cache.
    void imageFetchedOnce()
    {
        DB db;
        Sink sink;
        QVERIFY(signIn(db, sink));
        Study study(&db);
        study.setNumberName(254, QStringLiteral("Demo"));
        QVERIFY(study.Load());
        // Drops the twelve requests of the load, so that only image requests are counted below.
        QVERIFY(server.clearLog());
        QSignalSpy available(&study, &Study::ImageAvailable);
        const QString name = QStringLiteral("$plt001");
        // A null result means not fetched yet. The first call sends the request, and the second
        // finds it under way and sends no other.
        QVERIFY(!study.getImageData(name));
        QVERIFY(!study.getImageData(name));
        QVERIFY(available.wait(10000));
        QCOMPARE(available.size(), 1);
        QCOMPARE(available.at(0).at(0).toString(), name);
        // The dollar sign of the name goes out percent-encoded, as %24.
        QCOMPARE(logLines(), QStringList { "GET /DEdid?cmd=getimage&imageid=%24plt001" });
        QByteArray *bytes = study.getImageData(name);
        QVERIFY(bytes && !bytes->isEmpty());
        QCOMPARE(study.getMediaType(name), QStringLiteral("CRF"));
        // Starts as true so that the check below proves getImage() has set it to false.
        bool pending = true;
        QVERIFY(!study.getImage(name, &pending).isNull());
        QVERIFY(!pending);

        // A missing image counts as fetched, with no bytes.
        const QString missing = QStringLiteral("$plt099");
        QVERIFY(!study.getImageData(missing));
        QVERIFY(available.wait(10000));
        // A pointer that is not null tells that the answer has arrived, even if there was no
        // image. Without that difference, each repaint asking for it would send a new request.
        QVERIFY(study.getImageData(missing));
        QVERIFY(study.getImage(missing, &pending).isNull());
        QVERIFY(!pending);
        // One request for each of the two names; the later calls were served from the cache.
        QCOMPARE(logLines().size(), 2);
    }
};

OST_TEST(StudyLoadTest)
#include "tst_studyload.moc"
