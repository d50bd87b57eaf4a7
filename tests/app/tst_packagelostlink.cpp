// A package run whose connection is lost part way, driven as the user runs
// it (the Data view's File > Create Patient Packages, its dialog filled and
// Create clicked, the questions answered through the modal seam) in the
// main window signed in to vxserver: before the program starts itself
// again for a new connection, the run's log holds each patient's outcome
// and the counts, the closing message names it, and each package that was
// not written whole leaves its old file as it was with nothing beside it.

#include "MainWindowRoadTest.h"
#include "MainWindowSession.h"
#include "OstTest.h"
#include "PdfTools.h"
#include "TestSupport.h"
#include "VxServerProcess.h"
#include "WhenModal.h"

#include "app/core/Restart.h"
#include "output/gui/BookmarkForm.h"
#include "output/gui/BookmarkFormUi.h"
#include "widgets/ModalSeam.h"

#include <QDir>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <functional>
#include <memory>

class PackageLostLinkTest : public MainWindowRoadTest
{
    Q_OBJECT

    // What the run showed and did, in order: each dialog's class and text,
    // and the restart as "restart: " with its arguments.
    QStringList steps;
    // The run's folder as it stood when the restart was asked for: each
    // file's name, and a log's text.
    QStringList atRestart;

    static QByteArray oldBytes(const QString &name) { return "the old " + name.toUtf8() + '\n'; }

    // Runs File > Create Patient Packages for the patients into folder in
    // the signed-in main window: the summary confirmed, the closing message
    // closed. False when the road lost its way.
    bool createPackages(DEdid &w, const QString &folder, const QString &patients)
    {
        if (!showView(w, 2))
            return false;
        QAction *action = shownMenuAction(w, QStringLiteral("Create Patient Packages..."));
        if (!action)
            return false;
        ModalSeam::clear();
        ModalSeam::setOnShown([this](const QString &dialogClass) {
            steps << dialogClass + QStringLiteral(": ") + ModalSeam::lastText();
        });
        ModalSeam::setNextAnswer(QStringLiteral("AskForm"), 1);
        ModalSeam::setNextAnswer(QStringLiteral("AskForm"), 0);
        // A message the road did not expect is closed, and said in steps.
        for (int i = 0; i < 3; ++i)
            ModalSeam::setNextAnswer(QStringLiteral("MesgForm"), 1);
        bool answered = false;
        whenModal<BookmarkForm>([&](BookmarkForm *d) {
            d->fileName->setText(folder);
            d->pidVal->setText(patients);
            d->rawCk->setChecked(true);
            d->imgCk->setChecked(true);
            d->imagePrimCk->setChecked(true);
            answered = true;
            d->createBtn->click();
        });
        action->trigger();
        ModalSeam::setOnShown(nullptr);
        return answered;
    }

    // Signs the main window in as the monitor and shows the Data view; a
    // dialog the sign-in runs that the test did not answer fails it by name.
    bool signIn(DEdid &w)
    {
        UnansweredDialogs unanswered;
        const bool in = signedInDataView(w, server.port(), QStringLiteral("monitor"), QStringLiteral("Monitor254!"));
        if (!unanswered.none())
            qWarning("%s", qPrintable(unanswered.text()));
        return in && unanswered.none();
    }

    // The run's log in folder, its name and text; empty unless exactly one.
    static QPair<QString, QString> runLog(const QString &folder)
    {
        const QStringList logs = QDir(folder).entryList({ QStringLiteral("log_*.txt") });
        if (logs.size() != 1)
            return {};
        return { logs.first(), QString::fromUtf8(ost::fileBytes(QDir(folder).filePath(logs.first()))) };
    }

    // In a new sign-in, the fault set, the run of the patients into folder
    // driven until the program asks to start again; the folder as it stood
    // then is kept in atRestart. False when the run lost its way or no
    // restart came.
    bool runUntilRestart(const QString &folder, const QString &patients, const std::function<bool()> &fault)
    {
        Restart::setStarter([this, folder](const QString &, const QStringList &args) {
            steps << QStringLiteral("restart: ") + args.join(QLatin1Char(' '));
            atRestart = ost::filesIn(folder);
            atRestart << runLog(folder).second;
            return true;
        });
        int endedWith = -1;
        Restart::setEnder([&endedWith](int status) { endedWith = status; });
        auto w = makeMainWindow();
        const bool ran = signIn(*w) && fault() && (steps.clear(), createPackages(*w, folder, patients))
            && QTest::qWaitFor([&endedWith] { return endedWith == 2; }, OST_WAIT_MS);
        // A later restart ends nothing either.
        Restart::setEnder([](int) {});
        return server.clearFaults() && ran;
    }

private slots:
    void cleanup()
    {
        MainWindowRoadTest::cleanup();
        Restart::setStarter(nullptr);
        Restart::setEnder(nullptr);
        server.clearFaults();
    }

    // The server drops the connection at patient 1002's records: 1001 is
    // written, 1002 fails with its cause, 3001 is not run; the log says so
    // with the counts before the restart, and the message before it names
    // the log. The same run on a new sign-in, the fault gone, writes all
    // three.
    void aLostLinkLeavesTheRunsAccountBeforeTheRestart()
    {
        const QString folder = home.filePath(QStringLiteral("packages"));
        QVERIFY(QDir().mkpath(folder));
        const QStringList pdfs { QStringLiteral("1001.pdf"), QStringLiteral("1002.pdf"), QStringLiteral("3001.pdf") };
        for (const QString &pdf : pdfs)
            QVERIFY(ost::writeFileBytes(QDir(folder).filePath(pdf), oldBytes(pdf)));

        QVERIFY2(runUntilRestart(folder, QStringLiteral("1001,1002,3001"),
                     [this] {
                         return server.faultDropWhere(
                             QStringLiteral("getrecord"), QStringLiteral("id"), QStringLiteral("1002"));
                     }),
            qPrintable(steps.join('\n')));

        // The restart came last, after the closing message that names the
        // log, and the log was in place then.
        QVERIFY2(steps.size() >= 3, qPrintable(steps.join('\n')));
        QCOMPARE(steps.last(), QStringLiteral("restart: -start=NoConnection"));
        const auto [logName, log] = runLog(folder);
        QVERIFY2(!logName.isEmpty(), qPrintable(ost::filesIn(folder).join(", ")));
        const QString message = steps.at(steps.size() - 2);
        QVERIFY2(
            message.startsWith(QStringLiteral("AskForm: Creating packages stopped: the connection to the server "
                                              "is lost.<br><br>1 completed, 1 failed, 1 not created<br>ID 1002: ")),
            qPrintable(steps.join('\n')));
        QVERIFY2(message.contains(QDir(folder).filePath(logName)), qPrintable(message));
        QCOMPARE(atRestart, QStringList({ pdfs[0], pdfs[1], pdfs[2], logName, log }));

        // Each patient's outcome and the counts.
        const QRegularExpression written(QStringLiteral("\nID 1001 \\( *[1-9][0-9]* pages\\): %1\n")
                                             .arg(QRegularExpression::escape(QDir(folder).filePath(pdfs[0]))));
        QVERIFY2(log.contains(written), qPrintable(log));
        QVERIFY2(
            log.contains(QStringLiteral("\nID 1002 (  0 pages): <br><b>Error:</b> Creating PDF process stopped: the "
                                        "connection to the server is lost (The remote host closed the "
                                        "connection).<br>\n")),
            qPrintable(log));
        QVERIFY2(
            log.contains(QStringLiteral("\nID 3001 (  0 pages): not run: the connection was lost\n")), qPrintable(log));
        QVERIFY2(log.contains(QStringLiteral("\n1 completed, 1 failed, 1 not created\n\nEnd: ")), qPrintable(log));

        // The package written is new and whole; the others are the old
        // files byte for byte, and nothing stands beside them.
        QVERIFY(pdfChecks(QDir(folder).filePath(pdfs[0])));
        QCOMPARE(ost::fileBytes(QDir(folder).filePath(pdfs[1])), oldBytes(pdfs[1]));
        QCOMPARE(ost::fileBytes(QDir(folder).filePath(pdfs[2])), oldBytes(pdfs[2]));
        QCOMPARE(ost::filesIn(folder), QStringList({ pdfs[0], pdfs[1], pdfs[2], logName }));

        // The restarted program signs in anew, the offer to resume the
        // session the lost connection ended declined: the same run writes
        // all three.
        QVERIFY(QFile::remove(QDir(folder).filePath(logName)));
        auto again = makeMainWindow();
        ModalSeam::clear();
        ModalSeam::setNextAnswer(QStringLiteral("AskForm"), 0);
        QVERIFY(signIn(*again));
        QVERIFY2(ModalSeam::lastText().contains(QStringLiteral("terminated due to communication problem")),
            qPrintable(ModalSeam::lastText()));
        steps.clear();
        QVERIFY2(createPackages(*again, folder, QStringLiteral("1001,1002,3001")), qPrintable(steps.join('\n')));
        QVERIFY2(!steps.isEmpty(), "the run said nothing");
        QVERIFY2(
            steps.last().startsWith(QStringLiteral("AskForm: Creating packages has been completed.<br><br>See log")),
            qPrintable(steps.join('\n')));
        for (const QString &pdf : pdfs)
            QVERIFY2(pdfChecks(QDir(folder).filePath(pdf)), qPrintable(pdf));
        const auto [secondName, second] = runLog(folder);
        QCOMPARE(ost::filesIn(folder), QStringList({ pdfs[0], pdfs[1], pdfs[2], secondName }));
        for (const char *id : { "1001", "1002", "3001" })
            QVERIFY2(second.contains(QStringLiteral("\nID %1 (").arg(QLatin1String(id))), qPrintable(second));
        QVERIFY2(!second.contains(QStringLiteral("(  0 pages)")), qPrintable(second));
    }
    // The server drops the connection as the run asks which pages match,
    // before any package is begun: the log says the run stopped and why,
    // and is in place, named by the closing message, before the restart;
    // no package is written and the old ones stand as they were.
    void aLinkLostBeforeThePatientsAreKnownLeavesTheRunsAccount()
    {
        const QString folder = home.filePath(QStringLiteral("packages-unknown"));
        QVERIFY(QDir().mkpath(folder));
        const QString old = QDir(folder).filePath(QStringLiteral("1001.pdf"));
        QVERIFY(ost::writeFileBytes(old, oldBytes(QStringLiteral("1001.pdf"))));
        QVERIFY2(runUntilRestart(folder, QStringLiteral("1001,1002"),
                     [this] { return server.faultDrop(QStringLiteral("taskbyfields")); }),
            qPrintable(steps.join('\n')));
        QVERIFY2(steps.size() >= 2, qPrintable(steps.join('\n')));
        QCOMPARE(steps.last(), QStringLiteral("restart: -start=NoConnection"));
        const auto [logName, log] = runLog(folder);
        QVERIFY2(!logName.isEmpty(), qPrintable(ost::filesIn(folder).join(", ")));
        QCOMPARE(atRestart, QStringList({ QStringLiteral("1001.pdf"), logName, log }));
        const QString message = steps.at(steps.size() - 2);
        const QString stopped = QStringLiteral("Creating packages stopped before the first patient: the connection to "
                                               "the server is lost (The remote host closed the connection).");
        QCOMPARE(message, QStringLiteral("MesgForm: ") + stopped);
        QVERIFY2(log.contains(stopped), qPrintable(log));
        QCOMPARE(ost::fileBytes(old), oldBytes(QStringLiteral("1001.pdf")));
    }
};
OST_TEST(PackageLostLinkTest)

#include "tst_packagelostlink.moc"
