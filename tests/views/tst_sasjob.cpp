#include "OstTest.h"

#include "DemoSession.h"
#include "ViewsFixture.h"
#include "views/core/SasJobText.h"
#include "views/gui/SasJob.h"
#include "widgets/DisplayForm.h"
#include "widgets/ModalSeam.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextStream>

// The SAS job store: the checks and corrections of a job text, and its
// requests against the demo study of vxserver.
class SasJobTest : public QObject
{
    Q_OBJECT
    ost::VxServerProcess server;
    QTemporaryDir runs;

    static QByteArray readAll(const QString &path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    QString stored(const QString &name) const
    {
        return QString::fromUtf8(readAll(server.dataDir() + QStringLiteral("/studies/254/files/sas/") + name));
    }
    // A job of the demo study fetched so that it is the current one.
    static bool fetch(SasJob &job, const QString &name) { return job.reqGetJob(name); }

private slots:
    void initTestCase()
    {
        QString why;
        if (!ViewsFixture::startServer(server, &why))
            QSKIP(qPrintable(why));
        QVERIFY(trustTestServer());
    }
    void init() { QVERIFY(ViewsFixture::freshStart(server)); }

    void runFolderCheck_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("message");
        const QString tmp = QDir::tempPath();
        QTest::newRow("no line") << "VXNUM 254\n" << false << QString() << "- missing required RUNDIR";
        QTest::newRow("empty value") << "RUNDIR   \nVXNUM 254\n" << false << QString() << "- missing required RUNDIR";
        QTest::newRow("lower case keyword") << "rundir " + tmp + "\n"
                                            << false << QString() << "- missing required RUNDIR";
        QTest::newRow("no folder") << "RUNDIR /no/such/folder\n" << false << QString() << "- invalid RUNDIR specified";
        QTest::newRow("parent folder") << "RUNDIR " + tmp + "/../" + QFileInfo(tmp).fileName() + "\n"
                                       << false << QString() << "- invalid RUNDIR specified";
        QTest::newRow("parent folder at the end") << "RUNDIR " + tmp + "/..\n"
                                                  << false << QString() << "- invalid RUNDIR specified";
        // Two dots inside a folder's name climb nowhere.
        const QString dotted = runs.path() + "/run..v2";
        QVERIFY(QDir().mkpath(dotted));
        QTest::newRow("dots in a name") << "RUNDIR " + dotted + "\n" << true << dotted << QString();
        QTest::newRow("several blanks") << "RUNDIR \t   " + tmp + "\n" << true << tmp << QString();
        // The value runs to the line feed: blanks at its end name the folder.
        const QString blankEnd = runs.path() + "/run ";
        QVERIFY(QDir().mkpath(blankEnd));
        QTest::newRow("blank at the end") << "RUNDIR " + blankEnd + "\nVXNUM 254\n" << true << blankEnd << QString();
        QTest::newRow("blank after a folder") << "RUNDIR " + tmp + " \n"
                                              << false << QString() << "- invalid RUNDIR specified";
        QTest::newRow("no final line feed") << "VXNUM 254\nRUNDIR " + tmp << true << tmp << QString();
        // A later line wins over the text's first line; the first later one
        // wins over those after it.
        QTest::newRow("first line loses") << "RUNDIR /no/such\nRUNDIR " + tmp + "\nRUNDIR /other\n"
                                          << true << tmp << QString();
        QTest::newRow("only first line") << "RUNDIR " + tmp + "\nVXNUM 254\n" << true << tmp << QString();
    }
    void runFolderCheck()
    {
        QFETCH(QString, text);
        QFETCH(bool, ok);
        QFETCH(QString, folder);
        QFETCH(QString, message);
        SasJob job(nullptr, nullptr);
        QString runFolder = QStringLiteral("x"), msg = QStringLiteral("x");
        QCOMPARE(job.verifyRunDir(text, runFolder, msg, false), ok);
        QCOMPARE(runFolder, folder);
        QCOMPARE(msg, message);
    }
    void runFolderUnwritable()
    {
        // Root may write anywhere but on a read-only file system.
        QString folder;
        for (const QString &candidate : { QStringLiteral("/sys"), QStringLiteral("/proc/1") }) {
            if (QFileInfo(candidate).isDir() && !QFileInfo(candidate).isWritable())
                folder = candidate;
        }
        if (folder.isEmpty())
            QSKIP("no folder here refuses writing");
        SasJob job(nullptr, nullptr);
        QString runFolder, msg;
        QVERIFY(!job.verifyRunDir("RUNDIR " + folder + "\n", runFolder, msg, false));
        QCOMPARE(msg, QStringLiteral("- no write permission on RUNDIR"));
    }

    void runOutput()
    {
        SasJob job(nullptr, nullptr);
        for (const char *line : { "error: x", "Error in step", "ERROR: plate 2" }) {
            QString text = QStringLiteral("Job started\n") + QLatin1String(line) + QStringLiteral("\n");
            QTextStream in(&text);
            QVERIFY2(!job.buildRunDetail(in), line);
        }
        QString text = QStringLiteral("Job <b>started</b>\n  error later in the line\nno errors\n");
        QTextStream in(&text);
        QVERIFY(job.buildRunDetail(in));
    }

    void jobFileReading()
    {
        QString text = QStringLiteral("  VXNUM 17 \nSASDIR /a\nRUNDIR   /b\n\nRUNDIR /c\n * tool line\n");
        QTextStream in(&text);
        const SasJobText::JobFile f = SasJobText::readJobFile(in, QStringLiteral("/home"));
        QCOMPARE(f.studyNumber, QStringLiteral("17"));
        QCOMPARE(f.sasDir, QStringLiteral("/a"));
        QCOMPARE(f.runDir, QStringLiteral("/c"));
        QCOMPARE(f.text, QStringLiteral("VXNUM 17\nSASDIR /a\nRUNDIR   /b\n\nRUNDIR /c\n* tool line\n"));
    }

    // The list is sorted case-sensitively; a fetched job names the open
    // study whatever its VXNUM line says, and saving it then fails.
    void listAndForeignStudy()
    {
        DemoSession s;
        QVERIFY(s.openStudy(server.port(), "monitor", "Monitor254!"));
        SasJob job(s.study.get(), nullptr);
        // No jobs is an empty list; a refusal shows the server's message.
        QVERIFY(server.faultStatus("enumerate", 404, "No SAS jobs"));
        QVERIFY(job.reqJobList());
        QVERIFY(job.getJobList().isEmpty());
        QVERIFY(server.faultStatus("enumerate", 500, "<b>busy</b>"));
        ModalSeam::setNextAnswer("MesgForm", 0);
        QVERIFY(!job.reqJobList());
        QCOMPARE(ModalSeam::lastText(), QStringLiteral("&lt;b&gt;busy&lt;/b&gt;"));
        QVERIFY(server.clearFaults());
        QVERIFY(job.reqJobList());
        QCOMPARE(job.getJobList(), (QStringList { "demog.sas", "vitals.sas" }));
        QVERIFY(fetch(job, "demog.sas"));
        QCOMPARE(job.getStudyNumber(), QStringLiteral("254"));
        QCOMPARE(job.getRunDir(), QStringLiteral("/tmp"));
        QVERIFY(job.getJobText().startsWith("VXNUM 254\n"));
        QVERIFY(server.requestLog().contains("cmd=getfile&type=sas&name=demog.sas&compress"));

        // A name that could leave the run folder is refused before any
        // request or path.
        QVERIFY(server.clearLog());
        QString notes;
        for (const char *bad : { "../demog.sas", "a/b", ".." }) {
            QVERIFY(!job.reqGetJob(bad));
            QVERIFY(!job.reqPutJob(bad, "RUNDIR /tmp\n"));
            QVERIFY(!job.reqAddJob(bad, "-r \"/tmp\"", true));
        }
        QVERIFY(!server.requestLog().contains("type=sas"));
        // Dots inside a name leave no folder: the request goes to the server.
        job.reqGetJob("demo..v2");
        QVERIFY(server.requestLog().contains("cmd=getfile&type=sas&name=demo..v2"));
        QVERIFY(fetch(job, "demog.sas"));

        QString other = job.getJobText();
        other.replace("VXNUM 254", "VXNUM 253");
        QVERIFY(server.clearLog());
        QVERIFY(!job.reqPutJob("demog.sas", other, notes));
        QCOMPARE(notes, QStringLiteral("ERROR: VXNUM 253<br>Current Vessaro study number is 254"));
        QVERIFY(!server.requestLog().contains("cmd=putfile"));
    }

    // A text with only its RUNDIR line gains the stamp, SASJOB, SASDIR and
    // VXNUM lines in that order, with three notes, and is stored so.
    void saveCorrections()
    {
        DemoSession s;
        QVERIFY(s.openStudy(server.port(), "monitor", "Monitor254!"));
        SasJob job(s.study.get(), nullptr);
        QVERIFY(job.reqJobList());
        QVERIFY(fetch(job, "demog.sas"));
        QString notes;
        QVERIFY(job.reqPutJob("bare", "RUNDIR /tmp\n* body;\n", notes));
        QCOMPARE(
            notes, QStringLiteral("- added missing VXNUM<br>- added missing SASDIR<br>- added missing SASJOB<br>"));
        const QStringList lines = job.getJobText().split('\n');
        QVERIFY(lines.at(0).startsWith("# MODIFED BY: monitor "));
        QCOMPARE(lines.mid(1, 5),
            (QStringList { "SASJOB bare", "SASDIR /vessaro/studies/254/sas", "VXNUM 254", "RUNDIR /tmp", "* body;" }));
        QCOMPARE(stored("bare"), job.getJobText());
        QVERIFY(server.requestLog().contains("cmd=putfile&type=sas&name=bare&compressed"));
        QVERIFY(job.getJobList().contains("bare"));

        // The name saved under always wins on the SASJOB line; the stamp
        // line is replaced, not added.
        QVERIFY(fetch(job, "bare"));
        QString text = job.getJobText();
        text.replace("SASJOB bare", "SASJOB edited");
        QVERIFY(job.reqPutJob("bare", text, notes));
        QCOMPARE(notes, QStringLiteral("- discarded changes to SASJOB<br>"));
        QVERIFY(stored("bare").contains("\nSASJOB bare\n"));
        QCOMPARE(int(stored("bare").count("# MODIFED BY:")), 1);
        QVERIFY(job.reqPutJob("copy", job.getJobText(), notes));
        QCOMPARE(notes, QStringLiteral("- corrected changes to SASJOB<br>"));
        QVERIFY(stored("copy").contains("\nSASJOB copy\n"));

        // A refused store reports the name.
        QVERIFY(server.faultStatus("putfile", 500, "disk full"));
        ModalSeam::setNextAnswer("MesgForm", 0);
        QVERIFY(!job.reqPutJob("copy", job.getJobText(), notes));
        QCOMPARE(notes, QStringLiteral("Unable to save job 'copy'"));
        QVERIFY(server.clearFaults());
    }

    void createJob()
    {
        DemoSession s;
        QVERIFY(s.openStudy(server.port(), "monitor", "Monitor254!"));
        SasJob job(s.study.get(), nullptr);
        QVERIFY(job.reqJobList());
        QVERIFY(job.reqAddJob("newjob", "-p all -r \"/tmp\"", true));
        QVERIFY(
            server.requestLog().contains("cmd=run&type=sas&name=newjob&param=-p%20all%20-r%20%22%2Ftmp%22&createall"));
        QVERIFY(job.getJobList().contains("newjob"));
        QVERIFY(stored("newjob").contains("\nRUNDIR /tmp\n"));
        DisplayForm::setNextAnswer(1);
        QCOMPARE(job.showAddDetail(), 1);
        QVERIFY(job.detailWindow()->findChildren<QWidget *>().size() > 0);
        QCOMPARE(job.showAddDetail(), 0);

        // The tool never overwrites a job file.
        ModalSeam::setNextAnswer("MesgForm", 0);
        QVERIFY(!job.reqAddJob("newjob", "-r \"/tmp\"", false));
        QCOMPARE(ModalSeam::lastText(),
            QStringLiteral("Job File newjob exists and will not be overwritten.<br>Try a different job name or delete "
                           "this job first."));
        QVERIFY(job.reqDelJob("newjob"));
        QVERIFY(!job.getJobList().contains("newjob"));
        QVERIFY(stored("newjob").isEmpty());
    }

    // The confirmation names the result file; the archive is written byte
    // for byte where it was announced.
    void runJob()
    {
        QTemporaryDir out;
        DemoSession s;
        QVERIFY(s.openStudy(server.port(), "monitor", "Monitor254!"));
        SasJob job(s.study.get(), nullptr);
        QVERIFY(job.reqJobList());
        QString notes;
        QVERIFY(fetch(job, "demog.sas"));
        QString text = job.getJobText();
        text.replace("RUNDIR /tmp", "RUNDIR " + out.path());
        QVERIFY(job.reqPutJob("demog.sas", text, notes));
        QVERIFY(fetch(job, "demog.sas"));
        const QString path = out.path() + "/demog.sas.zip";

        ModalSeam::setNextAnswer("AskForm", 1);
        DisplayForm::setNextAnswer(1);
        QVERIFY(job.reqRunJob("demog.sas"));
        QVERIFY(ModalSeam::lastDialog() == "DisplayForm");
        QCOMPARE(readAll(path), readAll(QStringLiteral(OST_DEMO_SEED "/studies/254/sasruns/demog.sas.zip")));
        const QByteArray log = server.requestLog();
        QVERIFY(log.contains("cmd=run&type=sas&name=demog.sas"));
        QVERIFY(log.contains("cmd=getfile&type=sas&name=demog.sas&zipped"));

        // An existing result is announced as such, and a "No" sends nothing.
        QVERIFY(server.clearLog());
        ModalSeam::setNextAnswer("AskForm", 0);
        QVERIFY(!job.reqRunJob("demog.sas"));
        QCOMPARE(ModalSeam::lastText(),
            "The results of this job will be saved to file:<br>" + path
                + "<br><br>A file with such name already exists.<br><br><br>Do you want to replace the existing "
                  "file?\n");
        QVERIFY(!server.requestLog().contains("cmd=run"));

        // A result file that is not an archive is never overwritten, and a
        // result that cannot be written stops before any request.
        QFile::remove(path);
        QVERIFY(QDir().mkpath(path));
        ModalSeam::setNextAnswer("MesgForm", 0);
        QVERIFY(!job.reqRunJob("demog.sas"));
        QCOMPARE(ModalSeam::lastText(),
            "Unable to run job <b>demog.sas:</b><br><br>- no write permission on file '" + path + "'");
        QDir().rmdir(path);
        // A file of another kind by that name gets the replace question: No
        // keeps it and sends nothing, Yes replaces it with the result.
        {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("my notes");
        }
        ModalSeam::setNextAnswer("AskForm", 0);
        QVERIFY(!job.reqRunJob("demog.sas"));
        QVERIFY(ModalSeam::lastText().contains("Do you want to replace the existing file?"));
        QCOMPARE(readAll(path), QByteArray("my notes"));
        QVERIFY(!server.requestLog().contains("cmd=run"));
        ModalSeam::setNextAnswer("AskForm", 1);
        DisplayForm::setNextAnswer(1);
        QVERIFY(job.reqRunJob("demog.sas"));
        QCOMPARE(readAll(path), readAll(QStringLiteral(OST_DEMO_SEED "/studies/254/sasruns/demog.sas.zip")));
        QFile::remove(path);

        // A new result file is announced so.
        ModalSeam::setNextAnswer("AskForm", 0);
        QVERIFY(!job.reqRunJob("demog.sas"));
        QCOMPARE(ModalSeam::lastText(),
            "The results of this job will be saved to file:<br>" + path + "<br><br><br>Continue - and run this job?\n");
    }

    // A run whose log holds an error line fetches no result.
    void runWithErrorLog()
    {
        DemoSession s;
        QVERIFY(s.openStudy(server.port(), "monitor", "Monitor254!"));
        SasJob job(s.study.get(), nullptr);
        QVERIFY(fetch(job, "vitals.sas"));
        ModalSeam::setNextAnswer("AskForm", 1);
        DisplayForm::setNextAnswer(1);
        QVERIFY(!job.reqRunJob("vitals.sas"));
        QVERIFY(ModalSeam::lastText().contains("ERROR: plate 2 has no exported fields"));
        QVERIFY(!server.requestLog().contains("zipped"));
        QVERIFY(!QFileInfo::exists("/tmp/vitals.sas.zip"));
    }
};

OST_TEST(SasJobTest)
#include "tst_sasjob.moc"
