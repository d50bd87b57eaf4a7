/*
 * Sends rows of the command and broker tables over a signed-in connection and compares the
 * server's request log, line by line, with the paths the tables give. One test calls the DB
 * operations directly and matches replies by request id; the others go through DBhandler and check
 * its signals, its order and the status its event loop returns. The log is cleared after sign-in
 * wherever it is compared, so that the sign-in's own requests do not count.
 */
#include "OstTest.h"

#include "BrokerTable.h"
#include "CommandTable.h"
#include "NetTestHelpers.h"

#include "net/DBhandler.h"
#include "net/RequestPath.h"

#include <QHash>

using namespace nettest;

// The command and broker tables against the stand-in server: each request
// arrives exactly as the tables say, in the order sent, and is answered as
// a command the server knows with the verb it expects.
class CommandServerTest : public QObject
{
    Q_OBJECT
    ost::VxServerProcess server;

    // Heartbeats are dropped because they are not among the rows sent, and one arriving midway
    // would shift each later line against the expected list.
    QStringList logLines()
    {
        QStringList lines;
        for (const QString &line :
            QString::fromUtf8(server.requestLog()).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
            // A request's detail lines (a search's criteria) follow it
            // indented; only the requests themselves count here.
            if (line != QLatin1String("GET /DEdid?cmd=heartbeat") && !line.startsWith(QLatin1Char(' ')))
                lines.append(line);
        }
        return lines;
    }

    // Builds the expected log line for a row. The path is masked the same way as the log, or a row
    // with a password could not match.
    static QString line(bool post, const QString &path)
    {
        // The server's log shows password values as "***".
        return (post ? QLatin1String("POST ") : QLatin1String("GET ")) + RequestPath::masked(path);
    }

    // Answered as a known command with the verb it expects and a readable
    // body, whatever the outcome.
    static bool understood(int status, const QString &message)
    {
        // Only this pairing means the command is unknown: a 404 with another message, such as a
        // missing item, still counts as understood.
        if (status == 404 && message == QLatin1String("Unknown command"))
            return false;
        // These refusals are told by their text, whatever status they come with.
        return !message.startsWith(QLatin1String("This command needs"))
            && message != QLatin1String("Unreadable compressed body");
    }

    // The reply kinds the receivers dispatch on, by operation.
    static QString kindOf(const char *rowName)
    {
        // Keys are the first word of a row's name, values the content type after "vessaro/".
        // Several operations can share a kind, as the getfile and putfile ones do.
        static const QHash<QString, QString> kinds = {
            { "selectStudy", "setstudy" },
            { "getToolsStudyList", "studylist" },
            { "getStudyList", "studylist" },
            { "loadEditChecks", "editchecks" },
            { "loadCenters", "centers" },
            { "loadQCSort", "qcsort" },
            { "loadQcProblemMap", "qcproblemmap" },
            { "loadCRFBKGDMap", "crfbkgdmap" },
            { "loadCRFTypeMap", "crftypemap" },
            { "loadMissingMap", "missingmap" },
            { "loadPageMap", "pagemap" },
            { "loadVisitMap", "visitmap" },
            { "loadWatermark", "watermark" },
            { "loadTips", "tips" },
            { "loadSetup", "setup" },
            { "loadStudyConfig", "server.config" },
            { "loadStudyViewLists", "viewlists" },
            { "unlockStudyViewLists", "studyviewlists-unlock" },
            { "lockStudyViewLists", "studyviewlists-lock" },
            { "loadStudyReportLists", "reportlists" },
            { "unlockStudyReportLists", "studyreportlists-unlock" },
            { "lockStudyReportLists", "studyreportlists-lock" },
            { "loadStudyFaxTasks", "faxtasks" },
            { "unlockStudyFaxTasks", "studyfaxtasks-unlock" },
            { "lockStudyFaxTasks", "studyfaxtasks-lock" },
            { "loadStudyTasks", "tasks" },
            { "unlockStudyTasks", "studytasks-unlock" },
            { "lockStudyTasks", "studytasks-lock" },
            { "putStudyViewLists", "viewlists" },
            { "putStudyReportLists", "reportlists" },
            { "putStudyFaxTasks", "faxtasks" },
            { "putStudyTasks", "tasks" },
            { "getReportsInfo", "reportinfo" },
            { "runReport", "runreport" },
            { "getReportsList", "reportlist" },
            { "exportLost", "exportlost" },
            { "exportPlate", "exportplate" },
            { "getKeysForPatient", "recordlist" },
            { "getReasonsForCenter", "reasons" },
            { "getQCsForCenter", "qcs" },
            { "getIDsForCenter", "patientlist" },
            { "getQcProblem", "qcproblem" },
            { "getStatus", "status" },
            { "getRecordsByFields", "taskbyfields" },
            { "getIDsByField", "pidsbyfield" },
            { "getLUT", "getlut" },
            { "getBroadcast", "getbroadcast" },
            { "incomingReceipt", "incomingreceipt" },
            { "routerRecords", "getrouterids" },
            { "getNewRecordCount", "newrecordcount" },
            { "newRecords", "newrecords" },
            { "notifyReceipt", "notifyreceipt" },
            { "addRouterImage", "newrouterimage" },
            { "newRecordOperation", "newrecordop" },
            { "getStudyUsers", "study-users" },
            { "listRoles", "rolelist" },
            { "getRunSasResult", "getfile" },
            { "runSasJob", "runsas" },
            { "createSasJob", "runsas" },
            { "getSasJob", "getfile" },
            { "getBatchLogFile", "getfile" },
            { "getBatchCtlFile", "getfile" },
            { "getDrfFile", "getfile" },
            { "getSasJobList", "enumerate" },
            { "getBatchFileList", "enumerate" },
            { "getDrfFileList", "enumerate" },
            { "getBatchHtml", "getbatchhtml" },
            { "submitPDF", "submitpdf" },
            { "deleteSasJob", "deletefile" },
            { "putSasJob", "putfile" },
            { "putFile", "putfile" },
            { "putDrfFile", "putfile" },
            { "putBatchLogFile", "putfile" },
            { "putBatchCtlFile", "putfile" },
        };
        // A row name may carry a variant after a space: "getLUT x" is looked up as "getLUT". A
        // name not in the table gives an empty string, which the caller takes as no kind to check.
        return kinds.value(QString::fromLatin1(rowName).section(QLatin1Char(' '), 0, 0));
    }

private slots:
    void initTestCase()
    {
        QString why;
        if (!server.start(&why))
            QSKIP(qPrintable(why));
        // Comes before the first sign-in, as each test opens its own DB and connects anew.
        QVERIFY(trustServer());
    }

    void everyCommandOnTheWire()
    {
        DB db;
        Collector c;
        QVERIFY(signIn(db, c, server, monitor, monitorPassword));
        QVERIFY(server.clearLog());
        // The collector already holds the sign-in's replies. Counting from here leaves them out of
        // both the wait and the checks below.
        const int before = int(c.got.size());
        QObject *receiver = &c;
        const QList<commandtable::Row> rows = commandtable::rows(db, receiver);
        QStringList want;
        QHash<quint16, const char *> names;
        for (const commandtable::Row &row : rows) {
            // The call sends the request and returns its id. Replies are traced back to their row
            // by that id, so the checks below do not rely on the order in which replies come in.
            names.insert(row.call(), row.name);
            want.append(line(row.post, row.path));
        }
        // One wait covers the whole table, hence a limit of a minute rather than the usual one.
        QVERIFY(c.waitFor(before + int(rows.size()), 60000));
        for (int i = before; i < c.got.size(); ++i) {
            const Collector::Reply &r = c.got.at(i);
            // Nothing from 600 up is an HTTP status, so such a value fails the row before its
            // message is judged.
            QVERIFY2(r.status < 600, qPrintable(QString::fromLatin1(names.value(r.id)) + ": " + r.message));
            QVERIFY2(understood(r.status, r.message),
                qPrintable(
                    QString::fromLatin1(names.value(r.id)) + ": " + QString::number(r.status) + " " + r.message));
            // An operation may fail on the server's data and still pass, since the request was
            // understood. The content type is checked only on success.
            if (r.status != 200)
                continue;
            // The reply kind the receivers dispatch on.
            const QString name = QString::fromLatin1(names.value(r.id));
            const QString kind = kindOf(names.value(r.id));
            // Image rows are matched by prefix: a loaded image may be of any image format, and
            // kindOf has no entry for either operation.
            if (name.startsWith(QLatin1String("loadImage")))
                QVERIFY2(r.contentType.startsWith(QLatin1String("image/")), qPrintable(name + ": " + r.contentType));
            else if (name.startsWith(QLatin1String("saveImage")))
                QVERIFY2(r.contentType.startsWith(QLatin1String("putimage")), qPrintable(name + ": " + r.contentType));
            else if (!kind.isEmpty())
                QVERIFY2(r.contentType == QLatin1String("vessaro/") + kind, qPrintable(name + ": " + r.contentType));
        }
        const QStringList got = logLines();
        // The sizes are compared first. A mismatch ends the test here, so the loop cannot index
        // past the shorter list.
        QCOMPARE(got.size(), want.size());
        for (int i = 0; i < want.size(); ++i)
            QVERIFY2(got.at(i) == want.at(i), qPrintable(got.at(i) + QLatin1String(" <> ") + want.at(i)));
    }

    void everyBrokerCodeOnTheWire()
    {
        DB db;
        Collector c;
        QVERIFY(signIn(db, c, server, monitor, monitorPassword));
        QVERIFY(server.clearLog());
        DBhandler broker(&db, nullptr);
        QList<QPair<int, int>> answers;
        // Both handlers append to the one list, so it keeps the order of answers across successes
        // and errors.
        connect(&broker, &DBhandler::ResponseSuccess, this, [&](DB_REQ code, DBEvent *e) {
            answers.append({ int(code), e->status });
        });
        connect(&broker, &DBhandler::ResponseError, this, [&](DB_REQ code, DBEvent *e) {
            // A failed check returns from this lambda only. The test runs on, but the answer is
            // not appended, so the count below differs as well.
            QVERIFY2(e->status != 200, "error signal for 200");
            QVERIFY2(understood(e->status, e->message),
                qPrintable(QString::number(code) + ": " + QString::number(e->status) + " " + e->message));
            answers.append({ int(code), e->status });
        });
        // Counts the signal for the batch as a whole: it is expected once after all rows, not once
        // per request.
        int processed = 0;
        connect(&broker, &DBhandler::RequestProcessed, this, [&](int) { ++processed; });

        const QList<brokertable::Row> rows = brokertable::rows();
        QStringList want;
        QList<int> codes;
        for (const brokertable::Row &row : rows) {
            // All rows are queued before the loop runs, so this also covers many requests
            // outstanding on one broker.
            QVERIFY(broker.sendRequest(DB_REQ(row.code), row.first, row.second, row.bytes));
            want.append(line(row.post, row.path));
            codes.append(row.code);
        }
        // Returns once the queued requests are answered, giving the status of the last one, which
        // is compared with the last entry of the list below.
        const int status = broker.execEventLoop();
        QVERIFY(!broker.waiting());
        QCOMPARE(processed, 1);
        // One answer per request, in the order sent, each with its code.
        QCOMPARE(answers.size(), codes.size());
        // Codes are compared by position, so two answers that changed places fail even though the
        // counts agree.
        for (int i = 0; i < codes.size(); ++i)
            QCOMPARE(answers.at(i).first, codes.at(i));
        QCOMPARE(status, answers.last().second);

        const QStringList got = logLines();
        QCOMPARE(got.size(), want.size());
        for (int i = 0; i < want.size(); ++i)
            QVERIFY2(got.at(i) == want.at(i), qPrintable(got.at(i) + QLatin1String(" <> ") + want.at(i)));
    }

    void brokerWaitEndsWithTheLastStatus()
    {
        DB db;
        Collector c;
        QVERIFY(signIn(db, c, server, monitor, monitorPassword));
        DBhandler broker(&db, nullptr);
        QList<QPair<int, int>> errors;
        QList<int> successes;
        connect(&broker, &DBhandler::ResponseSuccess, this, [&](DB_REQ code, DBEvent *) { successes.append(code); });
        connect(&broker, &DBhandler::ResponseError, this, [&](DB_REQ code, DBEvent *e) {
            errors.append({ int(code), e->status });
        });
        // Only the second request meets this fault: 57 succeeds, then 61 gets 409, and the loop
        // returns 409. The earlier success does not hide the later error.
        QVERIFY(server.faultStatus(QStringLiteral("lockrouterfax"), 409, QStringLiteral("Locked by another user")));
        QVERIFY(broker.sendRequest(DB_REQ(57), QStringLiteral("0")));
        QVERIFY(broker.sendRequest(DB_REQ(61), QStringLiteral("F1")));
        QCOMPARE(broker.execEventLoop(), 409);
        QCOMPARE(successes, QList<int> { 57 });
        QCOMPARE(errors, (QList<QPair<int, int>> { { 61, 409 } }));
        QVERIFY(server.clearFaults());

        // Code 115 sends the report run alone.
        QVERIFY(server.clearLog());
        // The handlers hold these lists by reference and stay connected, so they are emptied for
        // the next request.
        successes.clear();
        errors.clear();
        QVERIFY(broker.sendRequest(DB_REQ(115), QStringLiteral("VX_ATmods"), QString()));
        const int status = broker.execEventLoop();
        // Either outcome will do for the report itself, but there must be exactly one answer.
        QCOMPARE(successes.size() + errors.size(), 1);
        // The success list keeps codes only, so a success stands for 200; an error brings its own
        // status.
        QCOMPARE(status, successes.isEmpty() ? errors.first().second : 200);
        // The whole log is compared, so a second request would fail here. The empty string passed
        // as the second argument shows up as an empty "param=", and the doubled "&&" is matched
        // literally.
        QCOMPARE(logLines(),
            QStringList { QStringLiteral("GET /DEdid?cmd=run&&type=vxreport&name=VX_ATmods&param=&compress") });
    }
};

OST_TEST(CommandServerTest)
#include "tst_commandserver.moc"
