#include "ImageNames.h"
#include "OstTest.h"
#include "ServerFixture.h"
#include "TestSupport.h"
#include "VxServerTest.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QUrl>

using ost::VxHttpClient;
using ost::VxReply;
using ost::VxServerProcess;

namespace {

// Criteria are lines of a keyword, a blank and a value, ended by CR LF. A keyword without a value
// keeps its blank, so three of the four lines here set no limit and the pids line names patient
// 1001.
const QByteArray criteriaBody = "centers \r\npids 1001\r\nvisits \r\nplates \r\n";
// Opens with the %PDF marker and closes with %%EOF. The submit test compares the stored file with
// these bytes, so they must stay the same on both sides.
const QByteArray pdfBody = "%PDF-1.4\n1 0 obj << >> endobj\ntrailer << >>\n%%EOF\n";

} // namespace

// Every command of the command tables, as the client sends it, with the
// status and reply kind that the stand-in answers for the monitor.
class VxServerCommands : public QObject
{
    Q_OBJECT
    VxServerProcess server;
    // One session serves the whole table, which is how a lock taken by one row is still held in
    // the next. It is declared after the server, so it is destroyed first and the client goes
    // before the process it talks to.
    std::unique_ptr<VxHttpClient> monitor;

private slots:
    // Qt Test runs this once, before the first row. If a check here fails, the rows are not run at
    // all, so none of them has to test the session for null.
    void initTestCase()
    {
        QString error;
        QVERIFY2(server.start(&error), qPrintable(error));
        monitor = ost::studySession(server.port(), QStringLiteral("monitor"), monitorPassword);
        QVERIFY(monitor);
    }

    void answersEveryCommand_data()
    {
        QTest::addColumn<QByteArray>("verb");
        QTest::addColumn<QByteArray>("target");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("kind");
        // Both arrays are null and compare equal. The two names keep a GET, which carries no body,
        // apart from a POST that sends nothing on purpose.
        const QByteArray none;
        const QByteArray empty;
        // The explicit QByteArray conversions are needed: Qt Test stores a bare char pointer as a
        // QString, which would not match the type declared for the column. The row name is what a
        // failure report shows.
        auto get = [&](const char *name, const char *target, int status, const char *kind) {
            QTest::newRow(name) << QByteArray("GET") << QByteArray(target) << none << status << QByteArray(kind);
        };
        // A string literal given as body is converted up to its first zero byte. Binary bodies
        // therefore come in as QByteArray values, from qCompress, png or seedFile.
        auto post = [&](const char *name, const char *target, const QByteArray &body, int status, const char *kind) {
            QTest::newRow(name) << QByteArray("POST") << QByteArray(target) << body << status << QByteArray(kind);
        };
        const QByteArray metastatus
            = "<REQUEST><HEADER>metastatus</HEADER><PIDS>1001</PIDS><TYPE>qc</TYPE><PLATES>1-3</PLATES></REQUEST>";
        // Field 10012 belongs to plate 2, and operator 4 with the value 100 asks for values above
        // 100. The table of patientsByFieldNameTheFieldById shows the same search with its result.
        const QByteArray pidsbyfield = "<REQUEST><HEADER>pidsbyfield</HEADER><PLATENUM>2</PLATENUM>"
                                       "<FIELDNUM>10012</FIELDNUM><OPCODE>4</OPCODE><VALUE>100</VALUE></REQUEST>";

        // Study selection and study information.
        get("releasestudy", "/DEdid?cmd=releasestudy", 200, "vessaro/releasestudy");
        get("setstudy", "/DEdid?cmd=setstudy&study=254&keepexisting", 200, "vessaro/setstudy");
        get("getstudylist tools", "/DEdid?cmd=getstudylist&checktoolperms&nosetup", 200, "vessaro/studylist");
        get("getstudylist all", "/DEdid?cmd=getstudylist&all", 200, "vessaro/studylist");
        get("getstudylist admin", "/DEdid?cmd=getstudylist&nosetup&admin", 200, "vessaro/studylist");
        get("studyinfo cplatemap missing", "/DEdid?cmd=studyinfo&info=cplatemap&compress", 404, "vessaro/cplatemap");
        get("studyinfo centers", "/DEdid?cmd=studyinfo&info=centers&study=254&compress", 200, "vessaro/centers");
        get("studyinfo qcsort", "/DEdid?cmd=studyinfo&info=qcsort", 200, "vessaro/qcsort");
        get("studyinfo setup", "/DEdid?cmd=studyinfo&info=setup&compress&checkwriteperm", 200, "vessaro/setup");
        get("studyinfo server.config", "/DEdid?cmd=studyinfo&info=server.config", 200, "vessaro/server.config");
        // Sent plain, without the compressed flag, while the next two rows set the flag and pack
        // the body with qCompress. The flag and the packing have to change together. Writing back
        // the seed content leaves the study's watermark as it was.
        post("putstudyinfo watermark", "/DEdid?cmd=putstudyinfo&info=watermark", seedFile("studies/254/watermark"), 200,
            "vessaro/putstudyinfo");
        post("putstudyinfo centers", "/DEdid?cmd=putstudyinfo&info=centers&compressed",
            qCompress(seedFile("studies/254/centers")), 200, "vessaro/putstudyinfo");
        // Packing an empty array does not give an empty body: qCompress still returns its
        // four-byte length header. The server receives a body that unpacks to nothing and accepts
        // it.
        post("putstudyinfo schema", "/DEdid?cmd=putstudyinfo&info=schema&compressed", qCompress(empty), 200,
            "vessaro/putstudyinfo");
        // The refusal depends on the info name, since the same command accepts other names. The
        // reply kind stays that of the command.
        post("putstudyinfo editchecks refused", "/DEdid?cmd=putstudyinfo&info=editchecks", empty, 404,
            "vessaro/putstudyinfo");
        post("copystudyinfo", "/DEdid?cmd=copystudyinfo&reverse", "254|253\r\n", 200, "vessaro/copystudyinfo");

        // Saved lists, data locks and reports.
        get("studyinfo tasks", "/DEdid?cmd=studyinfo&info=tasks", 200, "vessaro/tasks");
        get("studyinfo viewlists", "/DEdid?cmd=studyinfo&info=viewlists", 200, "vessaro/viewlists");
        get("studyinfo reportlists", "/DEdid?cmd=studyinfo&info=reportlists", 200, "vessaro/reportlists");
        get("studyinfo faxtasks", "/DEdid?cmd=studyinfo&info=faxtasks", 200, "vessaro/faxtasks");
        // These three saves expect 409 because the session holds no lock on the lists yet, so they
        // must stay above the lock rows. The reply kind is the name of the list here, not
        // putstudyinfo as for the saves further up.
        post(
            "putstudyinfo faxtasks unlocked", "/DEdid?cmd=putstudyinfo&info=faxtasks", "F|\n", 409, "vessaro/faxtasks");
        post("putstudyinfo viewlists unlocked", "/DEdid?cmd=putstudyinfo&info=viewlists", "V|\n", 409,
            "vessaro/viewlists");
        post("putstudyinfo reportlists unlocked", "/DEdid?cmd=putstudyinfo&info=reportlists", "R|\n", 409,
            "vessaro/reportlists");
        get("studyinfo mzrstates none", "/DEdid?cmd=studyinfo&info=mzrstates", 404, "vessaro/mzrstates");
        get("lockstudytasks", "/DEdid?cmd=lockstudytasks&study=254", 200, "vessaro/studytasks-lock");
        // Accepted because the row before took the tasks lock. The unlock row follows at once, so
        // each list is locked, saved and released before the next one starts.
        post("putstudyinfo tasks", "/DEdid?cmd=putstudyinfo&info=tasks", "T1|first|\n", 200, "vessaro/tasks");
        get("unlockstudytasks", "/DEdid?cmd=unlockstudytasks", 200, "vessaro/studytasks-unlock");
        get("lockstudyviewlists", "/DEdid?cmd=lockstudyviewlists&study=254", 200, "vessaro/studyviewlists-lock");
        // An empty body is a valid save once the lock is held; it stores a list with no entries.
        post("putstudyinfo viewlists", "/DEdid?cmd=putstudyinfo&info=viewlists", empty, 200, "vessaro/viewlists");
        get("unlockstudyviewlists", "/DEdid?cmd=unlockstudyviewlists", 200, "vessaro/studyviewlists-unlock");
        get("lockstudyreportlists", "/DEdid?cmd=lockstudyreportlists&study=254", 200, "vessaro/studyreportlists-lock");
        post(
            "putstudyinfo reportlists", "/DEdid?cmd=putstudyinfo&info=reportlists", "R|\n", 200, "vessaro/reportlists");
        get("unlockstudyreportlists", "/DEdid?cmd=unlockstudyreportlists", 200, "vessaro/studyreportlists-unlock");
        get("lockstudyfaxtasks", "/DEdid?cmd=lockstudyfaxtasks&study=254", 200, "vessaro/studyfaxtasks-lock");
        // The same body was refused with 409 further up. The lock taken in the row before is the
        // only difference.
        post("putstudyinfo faxtasks", "/DEdid?cmd=putstudyinfo&info=faxtasks", "F|\n", 200, "vessaro/faxtasks");
        get("unlockstudyfaxtasks", "/DEdid?cmd=unlockstudyfaxtasks", 200, "vessaro/studyfaxtasks-unlock");
        get("lock list of another study", "/DEdid?cmd=lockstudytasks&study=253", 403, "vessaro/studytasks-lock");
        // This list needs no lock, and its reply kind is that of the command, unlike the four
        // lists above. The read that expects 404 for mzrstates comes earlier in the table and
        // would fail if this save ran before it.
        post("putstudyinfo mzrstates", "/DEdid?cmd=putstudyinfo&info=mzrstates", "S|\n", 200, "vessaro/putstudyinfo");
        get("lockstudydata", "/DEdid?cmd=lockstudydata&type=4294967295", 200, "vessaro/lockstudydata");
        get("unlockstudydata", "/DEdid?cmd=unlockstudydata&type=4294967295", 200, "vessaro/unlockstudydata");
        get("lockdata", "/DEdid?cmd=lockdata&type=3", 200, "vessaro/lockdata");
        get("unlockdata", "/DEdid?cmd=unlockdata&type=3", 200, "vessaro/unlockdata");
        get("reportlist info", "/DEdid?cmd=reportlist&detail=info&type=study&compress", 200, "vessaro/reportinfo");
        get("reportlist list", "/DEdid?cmd=reportlist&detail=list&type=vessaro", 200, "vessaro/reportlist");
        get("run vxreport", "/DEdid?cmd=run&&type=vxreport&name=VX_ATmods&param=-p%201001%20~v%201&compress", 200,
            "vessaro/runreport");
        get("run studyreport", "/DEdid?cmd=run&&type=studyreport&name=AE_summary&param=", 200, "vessaro/runreport");
        get("run report unknown", "/DEdid?cmd=run&&type=vxreport&name=VX_none&param=", 404, "vessaro/runreport");

        // Search, status, export and images.
        get("exportlost", "/DEdid?cmd=exportlost&compress", 200, "vessaro/exportlost");
        get("exportplate", "/DEdid?cmd=exportplate&plate=2&all_status=&compress", 200, "vessaro/exportplate");
        get("exportplate undefined", "/DEdid?cmd=exportplate&plate=9&all_status=1&compress", 404,
            "vessaro/exportplate");
        get("reclist", "/DEdid?cmd=reclist&id=1001", 200, "vessaro/recordlist");
        get("reasons all", "/DEdid?cmd=reasons&site=all&compress", 200, "vessaro/reasons");
        get("qcs site", "/DEdid?cmd=qcs&site=1&compress", 200, "vessaro/qcs");
        get("ptlist", "/DEdid?cmd=ptlist&site=65535", 404, "vessaro/patientlist");
        get("getimage", "/DEdid?cmd=getimage&imageid=%24plt001&hdimage", 200, "image/png");
        post("qcproblem", "/DEdid?cmd=qcproblem", criteriaBody, 200, "vessaro/qcproblem");
        // All four keywords are present with blank values, which counts as criteria without limits
        // and answers 200. The next row sends no keywords whatsoever and gets 500, so a blank
        // criterion and a missing one are different things.
        post("status", "/DEdid?cmd=status", "centers \r\npids \r\nvisits \r\nplates \r\n", 200, "vessaro/status");
        post("status without criteria", "/DEdid?cmd=status", empty, 500, "vessaro/status");
        post("taskbyfields", "/DEdid?cmd=taskbyfields", "pids 1001\r\nstatuses 1-3\r\ntype data\r\n", 200,
            "vessaro/taskbyfields");
        // A search of this kind that matches nothing answers 404. The pidsbyfield command differs:
        // without a match it answers 200 and a body of a single line end.
        post("taskbyfields none", "/DEdid?cmd=taskbyfields", "pids 9999\r\ntype qcs\r\n", 404, "vessaro/taskbyfields");
        post("pidsbyfield", "/DEdid?cmd=pidsbyfield", pidsbyfield, 200, "vessaro/pidsbyfield");
        // The slash of an image id travels as %2F, so the server sees 2612/0009001.
        post("putimage", "/DEdid?cmd=putimage&imageid=2612%2F0009001&format=png", png(), 200, "putimage/png");
        // The id decodes to ../../users, which is no image id. It is refused with 500, while file
        // names that lead out of a folder get 404 in the rows further down.
        post("putimage bad id", "/DEdid?cmd=putimage&imageid=..%2F..%2Fusers&format=png", png(), 500, "putimage/png");

        // Records beyond the page itself.
        get("run ec", "/DEdid?cmd=run&type=ec&name=range_check&param=1001&compress", 200, "vessaro/runeditcheck");
        post("mail", "/DEdid?cmd=mail&send_to=dm%40example.org&reply_to=mona.monitor%40example.org",
            "Subject\r\nText\r\n", 200, "vessaro/mail");
        post("metastatus", "/DEdid?cmd=metastatus", metastatus, 200, "vessaro/metastatus");
        // The secondary image is tied to patient 1001, visit 1, plate 2. That page has to exist in
        // the seed data, as the command answers 404 when there is no page to hold the image.
        post("attachsecondary", "/DEdid?cmd=attachsecondary&imageid=2612%2F0009002&format=png&id=1001&visit=1&plate=2",
            png(), 200, "vessaro/attachsecondary");

        // Edit checks, server files, lookup tables and broadcasts.
        get("serverfileinfo", "/DEdid?cmd=serverfileinfo&name=setup&checkreadwrite", 200, "vessaro/serverfileinfo");
        get("getconfig", "/DEdid?cmd=getconfig&name=vessaro.cfg", 200, "vessaro/getconfig");
        // Replaces the configuration that the getconfig row reads, so that row has no claim on the
        // original content if it is moved below this one.
        post("putconfig", "/DEdid?cmd=putconfig&name=vessaro.cfg", "maxsessions 40\n", 200, "vessaro/putconfig");
        get("getlut", "/DEdid?cmd=getlut&name=labtests&key=&compress", 200, "vessaro/getlut");
        get("getbroadcast", "/DEdid?cmd=getbroadcast&type=login_html", 200, "vessaro/getbroadcast");
        get("eccompile", "/DEdid?cmd=run&type=eccompile&name=production&supressundef&compress", 200,
            "vessaro/eccompile");
        // The source text itself travels in the body, packed, while the target names the set and
        // the file it stands for.
        post("checksyntax", "/DEdid?cmd=checksyntax&compressed&name=production&file=main.ec&supressundef",
            qCompress(QByteArray("edit x { }\n")), 200, "vessaro/checksyntax");
        post("putbroadcast", "/DEdid?cmd=putbroadcast&type=news_html&compressed", qCompress(QByteArray("<p>Hi</p>")),
            200, "vessaro/putbroadcast");

        // Router and incoming pages.
        get("getfaxid", "/DEdid?cmd=getfaxid&faxyyww=2612_0003", 200, "vessaro/getfaxid");
        get("getincomingreceipt", "/DEdid?cmd=getincomingreceipt&faxid=2612%2F0003", 200, "vessaro/incomingreceipt");
        get("getrouterlocks", "/DEdid?cmd=getrouterlocks&genid=0", 200, "vessaro/getrouterlocks");
        get("getplateinfo", "/DEdid?cmd=getplateinfo&study=254&plate=2", 200, "vessaro/getplateinfo");
        get("lockrouterfax", "/DEdid?cmd=lockrouterfax&faxid=2612.0003", 200, "vessaro/lockrouterfax");
        get("unlockrouterfax", "/DEdid?cmd=unlockrouterfax&faxid=2612.0003", 200, "vessaro/unlockrouterfax");
        get("getrouterimage", "/DEdid?cmd=getrouterimage&imgid=2612.0003001&format=png", 200, "image/png");
        get("getrouterids", "/DEdid?cmd=getrouterids&genid=0", 200, "vessaro/getrouterids");
        get("logrouteraction", "/DEdid?cmd=logrouteraction&imgid=2612.0003001&action=viewed%20page", 200,
            "vessaro/logrouteraction");
        get("identifyrouterimage list", "/DEdid?cmd=identifyrouterimage&faxlist=2612.0003002&study=254&plate=1&visit=1",
            200, "vessaro/identifyrouterimage");
        // The record decodes to 0|0|2612/0003001|254|1|1. It files the page that the rows above
        // fetched and logged as 2612.0003001, with a dot in place of the slash, so those rows must
        // run first.
        post("identifyrouterimage record",
            "/DEdid?cmd=identifyrouterimage&record=0%7C0%7C2612%2F0003001%7C254%7C1%7C1&format=png", png(), 200,
            "vessaro/identifyrouterimage");
        // Filed just now: no longer the router's to delete.
        get("deleterouterimage", "/DEdid?cmd=deleterouterimage&imgid=2612.0003001", 404, "vessaro/deleterouterimage");
        // The image comes in the body here. In the next row the body is empty and useserverimage
        // makes the server take the image it already holds under the name in info.
        post("newrouterimage", "/DEdid?cmd=newrouterimage&info=254%201001%20page&format=png", png(), 200,
            "vessaro/newrouterimage");
        post("newrouterimage server image", "/DEdid?cmd=newrouterimage&info=2612%2F0001002&useserverimage", empty, 200,
            "vessaro/newrouterimage");
        get("newrecordcount", "/DEdid?cmd=newrecordcount", 200, "vessaro/newrecordcount");
        get("newrecords",
            "/DEdid?cmd=newrecords&last_raster=0000/0000000&plates=%2A&visits=%2A&count=20&descending&by_record"
            "&manual=&readonly=",
            200, "vessaro/newrecords");
        // Leaves the session holding what it fetched. The unlockall row directly after it releases
        // that again, so later rows do not meet a leftover lock.
        post("newrecordop lockandfetch", "/DEdid?cmd=newrecordop&operation=lockandfetch", "2612/0015001\r\n", 200,
            "vessaro/newrecordop");
        post("newrecordop unlockall", "/DEdid?cmd=newrecordop&operation=unlockall", empty, 200, "vessaro/newrecordop");
        // An operation that ends in an error still answers with the kind of the command.
        post("newrecordop error", "/DEdid?cmd=newrecordop&operation=error", empty, 500, "vessaro/newrecordop");
        // The line lacks the bars of a receipt and is answered with 200 all the same. The status
        // says nothing about whether a receipt was recorded;
        // notifiedReceiptsAnswerTheGroupsContext reads it back for that.
        post("notifyreceipt", "/DEdid?cmd=notifyreceipt", "2612/0001001 seen\r\n", 200, "vessaro/notifyreceipt");

        // Administration.
        get("deletestudy", "/DEdid?cmd=deletestudy&study=254&deletedata", 200, "vessaro/deletestudy");
        get("getstudydb", "/DEdid?cmd=getstudydb&study=254", 200, "vessaro/getstudydb");
        get("getoutbounddb", "/DEdid?cmd=getoutbounddb", 200, "vessaro/getoutbounddb");
        get("getoutboundstatus", "/DEdid?cmd=getoutboundstatus", 200, "vessaro/getoutboundstatus");
        get("getinbounddb", "/DEdid?cmd=getinbounddb", 200, "vessaro/getinbounddb");
        get("getinboundstatus", "/DEdid?cmd=getinboundstatus", 200, "vessaro/getinboundstatus");
        get("stopout", "/DEdid?cmd=stopout", 200, "vessaro/stopout");
        get("startout", "/DEdid?cmd=startout", 200, "vessaro/startout");
        get("disablein", "/DEdid?cmd=disablein&key=k%201", 200, "vessaro/disablein");
        get("enablein", "/DEdid?cmd=enablein&key=k%201", 200, "vessaro/enablein");
        get("restrictstudy", "/DEdid?cmd=restrictstudy&study=254&op=setRO&msg=Closed%20today", 200,
            "vessaro/restrictstudy");
        get("restrictstudy getreadmode", "/DEdid?cmd=restrictstudy&study=254&op=getreadmode&msg=", 200,
            "vessaro/restrictstudy");
        get("disablestudy", "/DEdid?cmd=disablestudy&key=k", 200, "vessaro/disablestudy");
        get("enablestudy", "/DEdid?cmd=enablestudy&study=254&key=k", 200, "vessaro/enablestudy");
        get("studyusers", "/DEdid?cmd=studyusers", 200, "vessaro/study-users");
        get("listroleperms", "/DEdid?cmd=listroleperms&role=1", 200, "vessaro/listroleperms");
        get("listuserroles", "/DEdid?cmd=listuserroles&username=siteuser", 200, "vessaro/listuserroles");
        get("listroleusers", "/DEdid?cmd=listroleusers&role=1", 200, "vessaro/listroleusers");
        get("getrole", "/DEdid?cmd=getrole&role=1", 200, "vessaro/getrole");
        get("nextrole", "/DEdid?cmd=nextrole", 200, "vessaro/nextrole");
        get("listroles", "/DEdid?cmd=listroles&study=254", 200, "vessaro/rolelist");
        get("getuser", "/DEdid?cmd=getuser&username=monitor", 200, "vessaro/getuser");
        get("lockrole", "/DEdid?cmd=lockrole&role=1", 200, "vessaro/lockrole");
        get("unlockrole", "/DEdid?cmd=unlockrole", 200, "vessaro/unlockrole");
        get("lockstudy", "/DEdid?cmd=lockstudy&study=254", 200, "vessaro/lockstudy");
        get("unlockstudy", "/DEdid?cmd=unlockstudy", 200, "vessaro/unlockstudy");
        get("lockuser", "/DEdid?cmd=lockuser&username=siteuser", 200, "vessaro/lockuser");
        get("unlockuser", "/DEdid?cmd=unlockuser", 200, "vessaro/unlockuser");
        get("listusers", "/DEdid?cmd=listusers", 200, "vessaro/listusers");
        // The administration saves share one form: fields closed by bars, the line ended by CR LF.
        // They stand below the reads and locks of the same items, so those rows see the state from
        // before the saves.
        post("addstudy", "/DEdid?cmd=addstudy", "255|New study|\r\n", 200, "vessaro/addstudy");
        post("putstudydb", "/DEdid?cmd=putstudydb", "254|db|\r\n", 200, "vessaro/putstudydb");
        post("putoutbounddb", "/DEdid?cmd=putoutbounddb", "out|\r\n", 200, "vessaro/putoutbounddb");
        post("putinbounddb", "/DEdid?cmd=putinbounddb", "in|\r\n", 200, "vessaro/putinbounddb");
        post("saveroleperm", "/DEdid?cmd=saveroleperm", "1|*|\r\n", 200, "vessaro/saveroleperm");
        post("saveuserrole", "/DEdid?cmd=saveuserrole", "monitor|1|\r\n", 200, "vessaro/saveuserrole");
        post("saverole", "/DEdid?cmd=saverole", "1|Monitor|\r\n", 200, "vessaro/saverole");
        // A blank line is enough for the monitor to get 200. The site user is refused with 403 for
        // the same command in refusesWhatTheRolesDoNotGrant.
        post("saveuser", "/DEdid?cmd=saveuser", "\r\n", 200, "vessaro/saveuser");

        // Server files, SAS jobs, batches and retrieval files.
        get("getfile sas zipped", "/DEdid?cmd=getfile&type=sas&name=demog.sas&zipped", 200, "vessaro/getfile");
        get("getfile sas never run", "/DEdid?cmd=getfile&type=sas&name=other.sas&zipped", 404, "vessaro/getfile");
        get("run sas", "/DEdid?cmd=run&type=sas&name=demog.sas", 200, "vessaro/runsas");
        get("run sas create", "/DEdid?cmd=run&type=sas&name=demog.sas&param=&create", 200, "vessaro/runsas");
        get("getfile sas", "/DEdid?cmd=getfile&type=sas&name=demog.sas&compress", 200, "vessaro/getfile");
        get("enumerate sas", "/DEdid?cmd=enumerate&type=sas", 200, "vessaro/enumerate");
        get("getfile batchlog", "/DEdid?cmd=getfile&type=batchlog&name=nightly.log&compress", 200, "vessaro/getfile");
        get("getfile batchctl", "/DEdid?cmd=getfile&type=batchctl&name=nightly.ctl&compress", 200, "vessaro/getfile");
        get("enumerate batch", "/DEdid?cmd=enumerate&type=batch", 200, "vessaro/enumerate");
        get("getfile drf", "/DEdid?cmd=getfile&type=drf&name=visit1.drf&compress", 200, "vessaro/getfile");
        get("enumerate drf", "/DEdid?cmd=enumerate&type=drf", 200, "vessaro/enumerate");
        get("getfile lut study", "/DEdid?cmd=getfile&type=lut&name=labtests&study=254&compress", 200,
            "vessaro/getfile");
        get("enumerate glut", "/DEdid?cmd=enumerate&type=glut", 200, "vessaro/enumerate");
        get("getfile outside", "/DEdid?cmd=getfile&type=drf&name=..%2Fsetup.json&compress", 404, "vessaro/getfile");
        // The log is packed and flagged as compressed, while the xsl parameter names the style
        // sheet by its plain name.
        post("getbatchhtml", "/DEdid?cmd=getbatchhtml&xsl=batchlog.xsl&compressed",
            qCompress(QByteArray("<BATCHLOG n=\"b\"/>\n")), 200, "vessaro/getbatchhtml");
        post("submitpdf", "/DEdid?cmd=submitpdf&compressed&senderinfo=Mona%20Monitor", qCompress(pdfBody), 200,
            "vessaro/submitpdf");
        // Start of a chain of three rows: new.sas is stored, renamed to renamed.sas and then
        // deleted under the new name. Each row needs the one before it, and the folder ends as it
        // began.
        post("putfile sas", "/DEdid?cmd=putfile&type=sas&name=new.sas&compressed", qCompress(QByteArray("run;\n")), 200,
            "vessaro/putfile");
        post("renamefile", "/DEdid?cmd=renamefile&type=sas", "new.sas|renamed.sas\r\n", 200, "vessaro/renamefile");
        post("deletefile", "/DEdid?cmd=deletefile&type=sas", "renamed.sas\r\n", 200, "vessaro/deletefile");
        // The same chain again for retrieval files, now with the rename and delete lists packed
        // too. The lists above went plain, so both forms of the two commands are covered.
        post("putfile drf", "/DEdid?cmd=putfile&type=drf&name=a.drf&compressed", qCompress(QByteArray("1001|1|1|\n")),
            200, "vessaro/putfile");
        post("renamefiles", "/DEdid?cmd=renamefile&type=drf&compressed", qCompress(QByteArray("a.drf|b.drf\r\n")), 200,
            "vessaro/renamefile");
        post("deletefiles", "/DEdid?cmd=deletefile&type=drf&compressed", qCompress(QByteArray("b.drf\r\n")), 200,
            "vessaro/deletefile");
        // The name decodes to ../../users.json. The answer is 404, as if there were no such file,
        // and not a refusal of rights.
        post("putfile outside", "/DEdid?cmd=putfile&type=ec&name=..%2F..%2Fusers.json&compressed",
            qCompress(QByteArray("x")), 404, "vessaro/putfile");
        get("runmzr", "/DEdid?cmd=runmzr&type=mzr&name=summary", 200, "vessaro/runmzr");
        get("runmzr module", "/DEdid?cmd=runmzr&type=mzrmodule&name=summary&module=1&param=p", 200, "vessaro/runmzr");

        // The verb belongs to the command.
        get("putstudyinfo by GET", "/DEdid?cmd=putstudyinfo&info=tasks", 500, "vessaro/tasks");
        // The commands exist, but the verb is wrong for them: 500, still with the command's reply
        // kind. For putstudyinfo in the row before, that kind is the name of the list it was asked
        // to save.
        post("enumerate by POST", "/DEdid?cmd=enumerate&type=sas", empty, 500, "vessaro/enumerate");
    }

    // Runs once for each row of the table. The comparisons go from coarse to fine, so the first
    // failure names the real cause: no reply, a wrong status, then a wrong kind.
    void answersEveryCommand()
    {
        QFETCH(QByteArray, verb);
        QFETCH(QByteArray, target);
        QFETCH(QByteArray, body);
        QFETCH(int, status);
        QFETCH(QByteArray, kind);
        const VxReply r = monitor->request(verb, target, body);
        // A lost connection is told apart here; without this check it would show up as a puzzling
        // status.
        QVERIFY(r.received);
        // QVERIFY2 in place of QCOMPARE lets the failure text carry the server's reason beside the
        // status. The reason is filled in last, so a percent sign inside it is not taken for
        // another placeholder.
        QVERIFY2(
            r.status == status, qPrintable(QStringLiteral("%1 %2").arg(r.status).arg(QString::fromUtf8(r.reason))));
        // Compared for refusals as well as for successes, because the kind tells the client which
        // command a failed reply belongs to.
        QCOMPARE(r.contentType, kind);
    }
};
OST_TEST(VxServerCommands)

// What the commands do beyond their status: locks between sessions,
// rights, and what they store.
class VxServerServices : public VxServerTest
{
    Q_OBJECT

private slots:
    // The first session takes two locks and the second one probes them. The two are then freed in
    // different ways: the tasks by an unlock, the view lists by the end of the connection.
    void savedListLockHoldsOffAnotherSession()
    {
        // Two sessions of a user with the right to change every list.
        auto first = ost::studySession(server.port(), QStringLiteral("monitor"), monitorPassword);
        // The same user again, on purpose: the lock belongs to the session, and having the same
        // name does not let the second one through.
        auto second = ost::studySession(server.port(), QStringLiteral("monitor"), monitorPassword);
        QVERIFY(first && second);
        QCOMPARE(first->get("/DEdid?cmd=lockstudytasks&study=254").status, 200);
        QCOMPARE(first->get("/DEdid?cmd=lockstudyviewlists&study=254").status, 200);

        VxReply held = second->get("/DEdid?cmd=lockstudytasks&study=254");
        QCOMPARE(held.status, 409);
        // The reason has to name both the list and the holder, so the text can tell a user who is
        // in the way.
        QVERIFY(held.reason.contains("tasks already locked"));
        QVERIFY(held.reason.contains("monitor"));
        QVERIFY(second->get("/DEdid?cmd=lockstudyviewlists&study=254").reason.contains("view lists already locked"));
        // The fax tasks are a list of their own, locked apart.
        QCOMPARE(second->get("/DEdid?cmd=lockstudyfaxtasks&study=254").status, 200);
        // The roles are swapped: now the second session holds the fax tasks and the first is
        // refused. Looking for part of the text allows other words before "tasks".
        QVERIFY(first->get("/DEdid?cmd=lockstudyfaxtasks&study=254").reason.contains("tasks already locked"));
        // Nor can the other session replace the held list; the holder can.
        QCOMPARE(second->post("/DEdid?cmd=putstudyinfo&info=tasks", "mine|\n").status, 409);
        // The same command with a different session: 409 for the one without the lock, 200 for the
        // holder.
        QCOMPARE(first->post("/DEdid?cmd=putstudyinfo&info=tasks", "T9|ninth|\n").status, 200);
        // Reading takes no lock, so the second session sees the holder's saved list at once, byte
        // for byte. It also shows that the refused "mine" left no trace.
        QCOMPARE(second->get("/DEdid?cmd=studyinfo&info=tasks").body, QByteArray("T9|ninth|\n"));

        // An unlock by the other session does not free the holder's lock;
        // the holder's unlock and a closed connection do.
        QCOMPARE(second->get("/DEdid?cmd=unlockstudytasks").status, 200);
        QCOMPARE(second->get("/DEdid?cmd=lockstudytasks&study=254").status, 409);
        // Once the holder lets go, the second session gets the tasks lock. The view lists stay
        // with the first session until its connection ends.
        QCOMPARE(first->get("/DEdid?cmd=unlockstudytasks").status, 200);
        QCOMPARE(second->get("/DEdid?cmd=lockstudytasks&study=254").status, 200);
        // Destroying the client closes its connection, with no unlock sent for the view lists.
        first.reset();
        // The server notices the closed connection in its own time, hence the repeated attempts.
        // The macro evaluates the request again after it first succeeds, so asking for a lock that
        // the session already holds must answer 200 too.
        QTRY_COMPARE(second->get("/DEdid?cmd=lockstudyviewlists&study=254").status, 200);
    }

    void faultsKeepTheCommandsReplyKind()
    {
        // The session is opened before the fault is set, which keeps the fault away from the
        // requests that open it.
        auto c = ost::studySession(server.port(), QStringLiteral("monitor"), monitorPassword);
        QVERIFY(c);
        // The fault is tied to one command name and replaces its status and reason. The kind is
        // left to the server, and that is the point of the test.
        QVERIFY(server.faultStatus(QStringLiteral("lockstudytasks"), 503, QStringLiteral("Busy")));
        const VxReply r = c->get("/DEdid?cmd=lockstudytasks&study=254");
        // Cleared before the comparisons: a failing check returns from the function at once and
        // would leave the fault in place for later tests.
        QVERIFY(server.clearFaults());
        QCOMPARE(r.status, 503);
        QCOMPARE(r.reason, QByteArray("Busy"));
        QCOMPARE(r.contentType, QByteArray("vessaro/studytasks-lock"));
    }

    // Two groups of refusals share the table. Commands beyond the site user's roles answer 403,
    // while names that lead out of a folder answer 404.
    void refusesWhatTheRolesDoNotGrant_data()
    {
        QTest::addColumn<QByteArray>("verb");
        QTest::addColumn<QByteArray>("target");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("status");
        // Takes the verb as an argument because GET and POST rows are mixed here. The casts to
        // QByteArray keep the stored types equal to those of the columns.
        auto row = [](const char *name, const char *verb, const char *target, const QByteArray &body, int status) {
            QTest::newRow(name) << QByteArray(verb) << QByteArray(target) << body << status;
        };
        // The site user: no tools, no reports, no router, no administration.
        row("setup save", "POST", "/DEdid?cmd=putstudyinfo&info=setup&compressed", qCompress(QByteArray("{}")), 403);
        row("copy", "POST", "/DEdid?cmd=copystudyinfo", "x", 403);
        row("report", "GET", "/DEdid?cmd=run&&type=vxreport&name=VX_ATmods&param=&compress", QByteArray(), 403);
        row("compile", "GET", "/DEdid?cmd=run&type=eccompile&name=production", QByteArray(), 403);
        // The same putfile command works for the monitor in the command table, so the status here
        // depends on the user and the file type.
        row("edit-check file", "POST", "/DEdid?cmd=putfile&type=ec&name=main.ec&compressed", qCompress("x"), 403);
        row("server edit-check file", "POST", "/DEdid?cmd=putfile&type=gec&name=x&compressed", qCompress("x"), 403);
        row("batch log html", "POST", "/DEdid?cmd=getbatchhtml", "log", 403);
        row("pdf", "POST", "/DEdid?cmd=submitpdf", pdfBody, 403);
        row("router list", "GET", "/DEdid?cmd=getrouterids&genid=0", QByteArray(), 403);
        row("router lock", "GET", "/DEdid?cmd=lockrouterfax&faxid=2612.0003", QByteArray(), 403);
        row("config", "GET", "/DEdid?cmd=getconfig&name=vessaro.cfg", QByteArray(), 403);
        row("broadcast", "POST", "/DEdid?cmd=putbroadcast&type=login_html&compressed", qCompress("x"), 403);
        row("server data lock", "GET", "/DEdid?cmd=lockdata&type=1", QByteArray(), 403);
        row("users", "GET", "/DEdid?cmd=listusers", QByteArray(), 403);
        row("save user", "POST", "/DEdid?cmd=saveuser", "siteuser|admin|\r\n", 403);
        // The address decodes to -oQ/tmp@x. With its leading dash, a mail program could read it as
        // an option, so having an @ in it is not enough to be accepted.
        row("mail to an option", "POST", "/DEdid?cmd=mail&send_to=-oQ%2Ftmp%40x&reply_to=", "a\r\nb\r\n", 403);
        // Decodes to "a@x b@y", two addresses with a blank between them. Several receivers are
        // separated by a comma, as recordsMailAndStoresPdfs sends them.
        row("mail with a blank", "POST", "/DEdid?cmd=mail&send_to=a%40x%20b%40y&reply_to=", "a\r\nb\r\n", 403);
        // Names that would leave the study folder.
        row("file up", "GET", "/DEdid?cmd=getfile&type=drf&name=..&compress", QByteArray(), 404);
        // The name decodes to ../../../users.json. The check has to look at the decoded name,
        // since the raw target holds no slash at this place.
        row("file path", "GET", "/DEdid?cmd=getfile&type=sas&name=..%2F..%2F..%2Fusers.json&zipped", QByteArray(), 404);
        row("report path", "GET", "/DEdid?cmd=run&&type=studyreport&name=..%2Fstudy.info&param=", QByteArray(), 404);
        // A fax id is refused like a file name when it holds a path: ../../users.json in place of
        // a group such as 2612/0003.
        row("receipt path", "GET", "/DEdid?cmd=getincomingreceipt&faxid=..%2F..%2Fusers.json", QByteArray(), 404);
    }

    void refusesWhatTheRolesDoNotGrant()
    {
        QFETCH(QByteArray, verb);
        QFETCH(QByteArray, target);
        QFETCH(QByteArray, body);
        QFETCH(int, status);
        // Each row logs in anew, so a lock or any other session state cannot pass from one row to
        // the next.
        auto c = ost::studySession(server.port(), QStringLiteral("siteuser"), sitePassword);
        QVERIFY(c);
        const VxReply r = c->request(verb, target, body);
        QCOMPARE(r.status, status);
        // The client needs text to show with a refusal, so an empty reason fails the row even when
        // the status is right.
        QVERIFY(!r.reason.isEmpty());
    }

    // Each search joins some criteria lines with a type line, which decides what is looked for and
    // so the form of the result lines.
    void searchesByEveryKindAndKey()
    {
        auto c = ost::studySession(server.port(), QStringLiteral("monitor"), monitorPassword);
        QVERIFY(c);
        // Folds status and body into one value: the body for 200, otherwise the status as text.
        // One comparison then covers both outcomes, such as "404" for a search without a match.
        const auto search = [&](const QByteArray &lines) {
            const VxReply r = c->post("/DEdid?cmd=taskbyfields", lines);
            return r.status == 200 ? r.body : QByteArray::number(r.status);
        };
        QCOMPARE(search("pattern *ead*\r\ntype data\r\n"), QByteArray("1001|1|3|3|1|\n"));
        // The pattern has to fit the whole value. With stars on both sides "ead" is found inside a
        // longer text; without them it matches nothing.
        QCOMPARE(search("pattern ead\r\ntype data\r\n"), QByteArray("404"));
        // Dates travel as day numbers: one less than the Julian Day.
        const QByteArray day = QByteArray::number(QDate(2026, 11, 2).toJulianDay() - 1);
        // 2 November 2026 is Julian Day 2461347, so the search sends 2461346. Only the start of
        // the body is compared, which names patient 1001, visit 0, plate 1.
        QVERIFY(search("pids 1001\r\nplates 1\r\ncreations " + day + "\r\ntype data\r\n").startsWith("1001|0|1|"));
        // The range 1~2461345 ends one day before the creation day, so the page must not be found.
        // With the line above, this catches a day number that is off by one.
        QCOMPARE(search("pids 1001\r\ncreations 1~" + QByteArray::number(day.toLongLong() - 1) + "\r\ntype data\r\n"),
            QByteArray("404"));
        // No stars are given here, and the search still finds a query; the rule for pattern does
        // not carry over to this keyword.
        QCOMPARE(search("qcquerytext weight\r\ntype qcs\r\n"), QByteArray("1001|1|2|6|3|1|\n"));
        QCOMPARE(search("qcusage 2\r\ntype qcs\r\n"), QByteArray("1001|0|1|5|3|1|\n"));
        QCOMPARE(search("creator siteuser\r\ntype qcs\r\n"), QByteArray("404"));
        // Without further criteria all reasons come back, in order of their numbers: on plate 3,
        // field 5 stands before field 10, which an order by text would reverse.
        QCOMPARE(search("type reasons\r\n"),
            QByteArray("1001|1|2|7|3|\n1001|1|3|5|2|\n1001|1|3|10|1|\n218796|1|501|5|2|\n"));
        // An unknown type is a faulty request and answers 500. It is not treated as a search
        // without results, which would be 404.
        QCOMPARE(search("type other\r\n"), QByteArray("500"));
        // The server's retrieval files with their first lines.
        QCOMPARE(c->get("/DEdid?cmd=enumerate&type=drf").body,
            QByteArray("baseline.drf|monitor 26/11/02|Baseline vitals of site 1\nvisit1.drf||\n"));
    }

    // A patient search names its field by the setup's field id, which the
    // server turns into the field's place in the record line.
    void patientsByFieldNameTheFieldById_data()
    {
        QTest::addColumn<int>("plate");
        QTest::addColumn<int>("field");
        QTest::addColumn<int>("op");
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        // Two patients match, and their numbers come on one line with a comma between them.
        QTest::newRow("sex 2 (id 10005)") << 1 << 10005 << 2 << QByteArray("2") << 200 << QByteArray("1001,3001\n");
        QTest::newRow("systolic above 100 (id 10012)")
            << 2 << 10012 << 4 << QByteArray("100") << 200 << QByteArray("1001\n");
        // The field exists but no value is above 100: status 200 and a lone line end. The rows
        // below name a field that the plate does not have, and that is a 404.
        QTest::newRow("weight above 100 (id 10011)") << 2 << 10011 << 4 << QByteArray("100") << 200 << QByteArray("\n");
        // The field's number on the page is no field id.
        QTest::newRow("page number 10") << 1 << 10 << 2 << QByteArray("2") << 404 << QByteArray();
        // A field of another plate is no field of this one.
        QTest::newRow("sex on plate 2") << 2 << 10005 << 2 << QByteArray("2") << 404 << QByteArray();
    }
    void patientsByFieldNameTheFieldById()
    {
        QFETCH(int, plate);
        QFETCH(int, field);
        QFETCH(int, op);
        QFETCH(QByteArray, value);
        auto c = ost::studySession(server.port(), QStringLiteral("monitor"), monitorPassword);
        QVERIFY(c);
        // The request is built with a LEVELS element that the other pidsbyfield bodies leave out,
        // so both forms are exercised. For the systolic row the parts are plate 2, field 10012,
        // operator 4 and value 100.
        const QByteArray body = "<REQUEST><HEADER>pidsbyfield</HEADER><PLATENUM>" + QByteArray::number(plate)
            + "</PLATENUM><FIELDNUM>" + QByteArray::number(field) + "</FIELDNUM><LEVELS>1</LEVELS><OPCODE>"
            + QByteArray::number(op) + "</OPCODE><VALUE>" + value + "</VALUE></REQUEST>";
        const VxReply r = c->post("/DEdid?cmd=pidsbyfield", body);
        // QTEST compares with the value of the named column in the current row, so status and body
        // need no fetch of their own.
        QTEST(r.status, "status");
        // A refused row has no expected body; its empty column is a placeholder and must not be
        // compared.
        if (r.status == 200)
            QTEST(r.body, "body");
    }

    // The same requests go out for both users and the replies are set side by side. Each text that
    // must be missing for the site user is first found in the monitor's reply, otherwise its
    // absence would prove nothing.
    void listingsHoldOnlyWhatTheUserMaySee()
    {
        auto site = ost::studySession(server.port(), QStringLiteral("siteuser"), sitePassword);
        auto mon = ost::studySession(server.port(), QStringLiteral("monitor"), monitorPassword);
        QVERIFY(site && mon);
        // Weight and systolic pressure of plate 2 are blinded for the site user.
        const QByteArray all = qUncompress(mon->get("/DEdid?cmd=exportplate&plate=2&all_status=&compress").body);
        // Both exports are asked for with compress and have to be unpacked before they can be
        // searched for text.
        const QByteArray blind = qUncompress(site->get("/DEdid?cmd=exportplate&plate=2&all_status=&compress").body);
        QVERIFY(all.contains("|05/11/2026|72.5|128|35|"));
        // The two blinded values are emptied but their bars stay, so 35 keeps its place in the
        // line: |72.5|128|35| becomes |||35|.
        QVERIFY(blind.contains("|05/11/2026|||35|"));
        // Nor does a search on a blinded field find anything for them.
        const QByteArray search
            = "<REQUEST><HEADER>pidsbyfield</HEADER><PLATENUM>2</PLATENUM><FIELDNUM>10012</FIELDNUM>"
              "<OPCODE>4</OPCODE><VALUE>100</VALUE></REQUEST>";
        QCOMPARE(mon->post("/DEdid?cmd=pidsbyfield", search).body, QByteArray("1001\n"));
        // The site user gets the same lone line end as for a search without a match. The reply
        // does not give away that a hidden value would have matched.
        QCOMPARE(site->post("/DEdid?cmd=pidsbyfield", search).body, QByteArray("\n"));
        // The internal query on plate 1 reaches only the monitor.
        const QByteArray monQcs = qUncompress(mon->get("/DEdid?cmd=qcs&site=all&compress").body);
        const QByteArray siteQcs = qUncompress(site->get("/DEdid?cmd=qcs&site=all&compress").body);
        QVERIFY(monQcs.contains("Initials differ"));
        QVERIFY(!siteQcs.contains("Initials differ"));
        // The query on the masked weight, and the reason on the hidden
        // pressure, are the monitor's alone too.
        QVERIFY(monQcs.contains("Please confirm the weight"));
        QVERIFY(!siteQcs.contains("Please confirm the weight"));
        // Shows that the site user's list is filtered and not just empty: a query on data they may
        // see is still there.
        QVERIFY(siteQcs.contains("Start date lies before the visit date"));
        QVERIFY(all.contains("Measured twice"));
        // The export carries the texts of reasons and queries as well as the values, so blinding a
        // field has to remove those too.
        QVERIFY(!blind.contains("Measured twice") && !blind.contains("Please confirm the weight"));
        // Canned program output comes back as the file holds it.
        QCOMPARE(qUncompress(mon->get("/DEdid?cmd=run&&type=vxreport&name=VX_ATmods&param=-p%201001&compress").body),
            seedFile("studies/254/reports/vxreport/VX_ATmods"));
        // The catalogue comes whole, blank explanation lines kept, to a user
        // whose roles list every report, and holds no block for one whose
        // roles list none.
        QCOMPARE(qUncompress(mon->get("/DEdid?cmd=reportlist&detail=info&type=vessaro&compress").body),
            seedFile("studies/254/reports/vessaro.info"));
        // Asked for without compress, so the body is plain text and can be searched directly. A
        // packed body would never contain .BEGIN and the check would pass for the wrong reason.
        const VxReply siteInfo = site->get("/DEdid?cmd=reportlist&detail=info&type=vessaro");
        QVERIFY(!siteInfo.body.contains(".BEGIN"));
        QCOMPARE(mon->get("/DEdid?cmd=reportlist&detail=list&type=study").body,
            QByteArray("AE_listing\nAE_summary\nVisit_due\n"));
        // With zipped the archive comes as it is stored. It must not go through qUncompress, which
        // belongs to the compress flag.
        QCOMPARE(mon->get("/DEdid?cmd=getfile&type=sas&name=demog.sas&zipped").body,
            seedFile("studies/254/sasruns/demog.sas.zip"));
    }

    // The receipt line of imported pages becomes the incoming receipt of
    // their group, the server's time in place of "*"; a group's first
    // receipt stays, and a line that is no receipt records nothing.
    void notifiedReceiptsAnswerTheGroupsContext()
    {
        auto mon = ost::studySession(server.port(), QStringLiteral("monitor"), monitorPassword);
        QVERIFY(mon);
        const QByteArray fax = "/DEdid?cmd=getincomingreceipt&faxid=2651%2F7001";
        // Shows the starting point: group 2651/7001 has no receipt yet, so what is read later must
        // come from the line sent below.
        QCOMPARE(mon->get(fax).status, 404);
        // The group's page comes first, as a document attached to a page.
        QCOMPARE(
            mon->post("/DEdid?cmd=attachsecondary&imageid=2651%2F7001001&format=png&id=1001&visit=0&plate=1", png())
                .status,
            200);
        // The fields are group, sender, time, a count and a number. The star asks the server to
        // put in its own time.
        QCOMPARE(mon->post("/DEdid?cmd=notifyreceipt", "2651/7001|\"Ostrella Import PDF:monitor\"|*|2|28").status, 200);
        VxReply r = mon->get(fax);
        QCOMPARE(r.status, 200);
        // The time cannot be known beforehand, so a pattern checks its form, two digits in each of
        // the six parts. The sender keeps its quotes, the count 2 follows the time, and the last
        // number sent, 28, is not in the reply.
        QVERIFY2(QRegularExpression(
                     QStringLiteral(
                         "^\"Ostrella Import PDF:monitor\"\\|\\d\\d/\\d\\d/\\d\\d \\d\\d:\\d\\d:\\d\\d\\|2\\|\n$"))
                     .match(QString::fromUtf8(r.body))
                     .hasMatch(),
            r.body.constData());
        // Kept with its time, so the comparison after the second line also shows that the time was
        // not renewed.
        const QByteArray first = r.body;
        // Answered with 200 although it changes nothing: the group has its receipt already.
        QCOMPARE(mon->post("/DEdid?cmd=notifyreceipt", "2651/7001|\"someone else\"|*|5|28").status, 200);
        QCOMPARE(mon->get(fax).body, first);
        const QByteArray faxed = mon->get("/DEdid?cmd=getincomingreceipt&faxid=2612%2F0001").body;
        // Five lines that must record nothing: one without bars, one whose count is no number, one
        // with a count of zero, one whose group is a path, and one for a group that already has a
        // receipt. Each answers 200, so the reads after the loop are the real check.
        for (const QByteArray &body : { QByteArray("2651/7002001 seen"), QByteArray("2651/7002|x|*|none|28"),
                 QByteArray("2651/7002|x|*|0|28"), QByteArray("../users|x|*|1|28"), QByteArray("2612/0001|x|*|3|28") })
            QCOMPARE(mon->post("/DEdid?cmd=notifyreceipt", body).status, 200);
        QCOMPARE(mon->get("/DEdid?cmd=getincomingreceipt&faxid=2612%2F0001").body, faxed);
        QCOMPARE(mon->get("/DEdid?cmd=getincomingreceipt&faxid=2651%2F7002").status, 404);
    }

    // A create writes the job file with its keyword lines once and never
    // overwrites it; a run without canned output and archive answers the
    // default ones; a store and a delete follow.
    void keepsSasJobs()
    {
        auto c = ost::studySession(server.port(), QStringLiteral("monitor"), monitorPassword);
        QVERIFY(c);
        // The parameter decodes to -p all -r "/data/runs". The -r value turns up in the job file
        // as RUNDIR, without its quotes.
        VxReply made = c->get("/DEdid?cmd=run&type=sas&name=labs&param=-p%20all%20-r%20%22%2Fdata%2Fruns%22&createall");
        QCOMPARE(made.status, 200);
        QCOMPARE(made.contentType, QByteArray("vessaro/runsas"));
        const QByteArray job = qUncompress(c->get("/DEdid?cmd=getfile&type=sas&name=labs&compress").body);
        // Only the head of the file is checked: the study number, the study's folder, the run
        // folder and the job name, in this order.
        QVERIFY2(job.startsWith("VXNUM 254\nSASDIR /vessaro/studies/254/sas\nRUNDIR /data/runs\nSASJOB labs\n"),
            job.constData());
        // A second create must leave the file alone and says so in the body, so a caller has to
        // read the text to learn that nothing was written.
        made = c->get("/DEdid?cmd=run&type=sas&name=labs&param=&create");
        QCOMPARE(made.body, QByteArray("Job File labs exists and will not be overwritten.\n"));
        QVERIFY(c->get("/DEdid?cmd=enumerate&type=sas").body.contains("labs\n"));

        const VxReply run = c->get("/DEdid?cmd=run&type=sas&name=labs");
        QCOMPARE(run.status, 200);
        QVERIFY(run.body.contains("finished"));
        const VxReply zip = c->get("/DEdid?cmd=getfile&type=sas&name=labs&zipped");
        QCOMPARE(zip.status, 200);
        // PK followed by the bytes 5 and 6 marks the end record of a zip archive. A file that
        // starts with it has no entries, so the default archive is an empty but valid zip.
        QVERIFY(zip.body.startsWith("PK\x05\x06"));
        QCOMPARE(c->get("/DEdid?cmd=getfile&type=sas&name=none&zipped").status, 404);
        // A run needs an existing job; the default output stands in for missing results, not for a
        // missing job file.
        QCOMPARE(c->get("/DEdid?cmd=run&type=sas&name=none").status, 404);
        QCOMPARE(c->get("/DEdid?cmd=run&type=sas&name=..%2Fx&create").status, 404);

        // A store does replace an existing job, unlike a create. The read after it returns the new
        // text alone, with nothing left of the keyword lines.
        QCOMPARE(c->post("/DEdid?cmd=putfile&type=sas&name=labs&compressed", qCompress("VXNUM 254\n")).status, 200);
        QCOMPARE(qUncompress(c->get("/DEdid?cmd=getfile&type=sas&name=labs&compress").body), QByteArray("VXNUM 254\n"));
        QCOMPARE(c->post("/DEdid?cmd=deletefile&type=sas", "labs\r\n").status, 200);
        QCOMPARE(c->get("/DEdid?cmd=getfile&type=sas&name=labs").status, 404);
        // Dots inside a name are part of it; only a name that leaves the
        // folder is refused.
        QCOMPARE(c->post("/DEdid?cmd=putfile&type=sas&name=demo..v2&compressed", qCompress("run;\n")).status, 200);
        QCOMPARE(qUncompress(c->get("/DEdid?cmd=getfile&type=sas&name=demo..v2&compress").body), QByteArray("run;\n"));
        // The name with two dots has to pass through store, fetch, run and delete alike, so the
        // four commands need the same rule for names.
        QCOMPARE(c->get("/DEdid?cmd=run&type=sas&name=demo..v2").status, 200);
        QCOMPARE(c->post("/DEdid?cmd=deletefile&type=sas", "demo..v2\r\n").status, 200);
        // Decoded, the names are "..", ".", "../x", "a/../b" and ".hidden". The fourth would end
        // inside the folder and the last never leaves it, yet both are refused: a name may not
        // hold a path or start with a dot.
        for (const char *name : { "..", ".", "..%2Fx", "a%2F..%2Fb", ".hidden" })
            QCOMPARE(c->get(QByteArray("/DEdid?cmd=getfile&type=sas&name=") + name + "&compress").status, 404);

        // No jobs at all is a 404 to the list.
        for (const char *name : { "demog.sas", "vitals.sas" })
            QCOMPARE(c->post("/DEdid?cmd=deletefile&type=sas", QByteArray(name) + "\r\n").status, 200);
        // The reply kind stays that of the list even though there is nothing to list.
        const VxReply none = c->get("/DEdid?cmd=enumerate&type=sas");
        QCOMPARE(none.status, 404);
        QCOMPARE(none.contentType, QByteArray("vessaro/enumerate"));
        // Puts the two seed jobs back, so the folder is again as the test found it. They go plain,
        // without the compressed flag, which putfile accepts as well.
        for (const char *name : { "demog.sas", "vitals.sas" }) {
            const QByteArray seed = seedFile(QStringLiteral("studies/254/files/sas/") + QLatin1String(name));
            QCOMPARE(c->post(QByteArray("/DEdid?cmd=putfile&type=sas&name=") + name, seed).status, 200);
        }
        // The exact list also proves that labs and demo..v2 are gone.
        QCOMPARE(c->get("/DEdid?cmd=enumerate&type=sas").body, QByteArray("demog.sas\nvitals.sas\n"));
    }

    void storesImagesAndReadsThemBack()
    {
        auto c = ost::studySession(server.port(), QStringLiteral("monitor"), monitorPassword);
        QVERIFY(c);
        const QByteArray image = png();
        // Stored under a name of the session's sequence, as the client names
        // a new page image.
        const QByteArray name = ost::sequencePrefix(*c) + "001";
        // Encoding turns the slash of an image id into %2F, so it can stand in a query value.
        const QByteArray id = QUrl::toPercentEncoding(QString::fromLatin1(name));
        QCOMPARE(c->post("/DEdid?cmd=putimage&imageid=" + id + "&format=png", image).status, 200);
        // The image is read back once a page carries it.
        QCOMPARE(c->get("/DEdid?cmd=getimage&imageid=" + id).status, 403);
        // The record line carries the image name in its fourth field, then study 254, plate 2,
        // visit 6 and patient 1001. The last three repeat what the target says in another order,
        // so a change to one needs a change to the other. Saving it is what lifts the 403 from the
        // image.
        QCOMPARE(c->post("/DEdid?cmd=putrecord&id=1001&visit=6&plate=2",
                      "d|1|1|" + name + "|254|2|6|1001|10/11/2026|70|120|40|0|1|*|*|\r\n")
                     .status,
            200);
        VxReply back = c->get("/DEdid?cmd=getimage&imageid=" + id);
        QCOMPARE(back.status, 200);
        QCOMPARE(back.contentType, QByteArray("image/png"));
        QCOMPARE(back.body, image);
        // An image id is stored once.
        QCOMPARE(c->post("/DEdid?cmd=putimage&imageid=" + id + "&format=png", image).status, 409);

        QCOMPARE(c->post("/DEdid?cmd=attachsecondary&imageid=2612%2F0007002&format=png&id=1001&visit=1&plate=2", image)
                     .status,
            200);
        const QByteArray record = c->get("/DEdid?cmd=getrecord&id=1001&visit=1&plate=2").body;
        // The line end in front shows that the secondary is a line of its own below the page's
        // first line. It carries the image id and the study, plate, visit and patient of the page
        // it was attached to.
        QVERIFY(record.contains("\ni|4|1|2612/0007002|254|2|1|1001|"));
        QCOMPARE(c->get("/DEdid?cmd=getimage&imageid=2612%2F0007002").body, image);
        // No secondary without a page to hold it.
        QCOMPARE(c->post("/DEdid?cmd=attachsecondary&imageid=2612%2F0007003&format=png&id=1001&visit=5&plate=2", image)
                     .status,
            404);

        // A page locked by another session takes no secondary image.
        auto other = ost::studySession(server.port(), QStringLiteral("siteuser"), sitePassword);
        QVERIFY(other);
        // The site user's session stays open until the end of the test, and with it the page lock.
        // The same request succeeded for this page before the lock was taken, so the 409 comes
        // from the lock.
        QCOMPARE(other->get("/DEdid?cmd=lock&id=1001&visit=1&plate=2").status, 200);
        QCOMPARE(c->post("/DEdid?cmd=attachsecondary&imageid=2612%2F0007004&format=png&id=1001&visit=1&plate=2", image)
                     .status,
            409);
    }

    void queuesTheStudysOwnImageForTheRouter()
    {
        // A page moved to another study goes to the router as the image the
        // server holds; the line after the name is data.
        auto c = ost::studySession(server.port(), QStringLiteral("monitor"), monitorPassword);
        QVERIFY(c);
        // The info decodes to 2612.0001002|Moved from study 254|254|3001|0|1, and the body is
        // empty because the server supplies the image.
        const VxReply r
            = c->post("/DEdid?cmd=newrouterimage&info=2612.0001002%7CMoved%20from%20study%20254%7C254%7C3001"
                      "%7C0%7C1&useserverimage",
                QByteArray());
        QCOMPARE(r.status, 200);
        QCOMPARE(r.contentType, QByteArray("vessaro/newrouterimage"));
        // The reply is the id of the new router image with white space around it, which has to go
        // before the id can form a file name.
        const QByteArray id = r.body.trimmed();
        // The queued image must equal the study's own one byte for byte. The study's file is named
        // 2612_0001002.png, with an underscore where the request has a dot.
        QCOMPARE(dataFile(server, QStringLiteral("router/images/%1.png").arg(QString::fromUtf8(id))),
            seedFile("studies/254/images/2612_0001002.png"));
        // Bars separate the fields of the queue, so those inside the info are stored as question
        // marks. The whole text thus stays one field, after the new id and the user who sent it.
        QVERIFY(dataFile(server, QStringLiteral("router/pages"))
                    .contains(QByteArray(id + "|monitor|2612.0001002?Moved from study 254?254?3001?0?1|\n")));
        // A name the study holds no image for queues nothing.
        const QByteArray queued = dataFile(server, QStringLiteral("router/pages"));
        // The list is read before and after the refused request, since a 404 alone would not show
        // that no line was added.
        QCOMPARE(c->post("/DEdid?cmd=newrouterimage&info=2612.0009001&useserverimage", QByteArray()).status, 404);
        QCOMPARE(dataFile(server, QStringLiteral("router/pages")), queued);
    }

    void recordsMailAndStoresPdfs()
    {
        auto c = ost::studySession(server.port(), QStringLiteral("monitor"), monitorPassword);
        QVERIFY(c);
        QCOMPARE(c->post("/DEdid?cmd=mail&send_to=dm%40example.org%2Cqa%40example.org&reply_to=mona%40example.org",
                      "Query report\r\nThree queries are open.\r\n")
                     .status,
            200);
        const QByteArray mail = dataFile(server, QStringLiteral("sent/mail.log"));
        // The comma between the two receivers is logged with a blank after it. The sender is the
        // user of the session, while the reply address is taken from the request.
        QVERIFY(mail.contains("From: monitor\nTo: dm@example.org, qa@example.org\nReply-To: mona@example.org\n"));
        // Each CR LF pair of the body becomes two blanks, one for each character, so the message
        // takes up one line. A line with a single dot closes the entry.
        QVERIFY(mail.contains("Query report  Three queries are open.  \n.\n"));
        // The monitor has the right to send mail, so this refusal is about the address, which
        // starts with a dash. The unchanged log shows that nothing was recorded.
        QCOMPARE(c->post("/DEdid?cmd=mail&send_to=-t&reply_to=", "x\r\n").status, 403);
        QCOMPARE(dataFile(server, QStringLiteral("sent/mail.log")), mail);

        QCOMPARE(c->post("/DEdid?cmd=submitpdf&compressed&senderinfo=Mona%20Monitor", qCompress(pdfBody)).status, 200);
        const QStringList pdfs = QDir(server.dataDir() + QStringLiteral("/sent/pdf")).entryList({ "*.pdf" });
        // Counts on a folder that held no PDF before, so another test that submits one to the same
        // server would break this line.
        QCOMPARE(pdfs.size(), 1);
        // The file holds the unpacked document, not the compressed body that was sent.
        QCOMPARE(dataFile(server, QStringLiteral("sent/pdf/") + pdfs.first()), pdfBody);
        // Each PDF has a companion of the same base name ending in .info, which records the sender
        // with %20 decoded to a blank.
        QString info = pdfs.first();
        info.replace(QStringLiteral(".pdf"), QStringLiteral(".info"));
        QVERIFY(dataFile(server, QStringLiteral("sent/pdf/") + info).contains("sender Mona Monitor"));
        // Only a PDF is taken as one.
        QCOMPARE(c->post("/DEdid?cmd=submitpdf", "<html>").status, 500);
    }
};
OST_TEST(VxServerServices)

#include "tst_vxservercommands.moc"
