// The parts that keep their own read of a page stamp it when the read is
// queued, never when its reply comes. Each reader's read is queued behind
// an upload the server refuses at once: the connection ends with the read
// still waiting, the session set up again takes the patient's lock back (a
// new hold), and only then does the read go. The read was asked under the
// hold that ended, so the part's write reads the page anew under the new
// hold before it goes, and stores. Through the real main window against
// the stand-in server, its request log and the store read back.

#include "AttachSteps.h"
#include "FreshStoreRoadTest.h"
#include "HangGuard.h"
#include "MainWindowRoadTest.h"
#include "MainWindowSession.h"
#include "OstTest.h"
#include "TestSupport.h"
#include "VxServerProcess.h"

#include "import/gui/ImpForm.h"
#include "import/gui/ImpSave.h"
#include "model/Study.h"
#include "net/DB.h"
#include "net/EdcRequest.h"
#include "widgets/ModalSeam.h"

#include <QSignalSpy>
#include <QTest>

#include <memory>

namespace {

const QByteArray pageKeys = "id=1002&visit=1&plate=2";

// The request log's lines from the first that holds `from` on; empty where
// none does.
QList<QByteArray> linesFrom(const QByteArray &log, const QByteArray &from)
{
    const QList<QByteArray> lines = log.split('\n');
    for (qsizetype i = 0; i < lines.size(); ++i)
        if (lines.at(i).contains(from))
            return lines.mid(i);
    return {};
}

// The page's reads sent after the session was set up again (from its
// take-back of the patient's lock) and before the page's write; -1 where
// the take-back or the write is not in the log.
int readsBeforeTheWrite(const QByteArray &log)
{
    const QList<QByteArray> resumed = linesFrom(linesFrom(log, "cmd=attachsecondary").join('\n'), "cmd=lock&id=1002");
    if (resumed.isEmpty())
        return -1;
    int reads = 0;
    for (const QByteArray &line : resumed) {
        if (line.contains(QByteArray("cmd=putrecord&" + pageKeys)))
            return reads;
        if (line.contains(QByteArray("cmd=getrecord&" + pageKeys)))
            ++reads;
    }
    return -1;
}

} // namespace

class ReadStampsTest : public FreshStoreRoadTest
{
    Q_OBJECT

    // The data import of the page (weight 74.5) in the mode (1 Replace, 2
    // Merge) up to its run; null where a step did not come.
    ImpForm *importUpToRun(DEdid &w, int mode)
    {
        ImpForm *form = attachsteps::importUpToSave(w, home.filePath(QStringLiteral("rows.dat")),
            "1|1|0000/0000000|254|2|1|1002||74.5|||\n", home.filePath(QStringLiteral("import.log")), mode == 1);
        if (form && mode == 2)
            form->findChild<ImpSave *>()->mergeCk->setChecked(true);
        return form;
    }

private slots:
    void aReadQueuedBeforeTheHoldEndedIsReadAnewBeforeItsWrite_data()
    {
        QTest::addColumn<int>("mode");
        QTest::newRow("data import, merge") << 2;
        QTest::newRow("data import, replace") << 1;
    }

    void aReadQueuedBeforeTheHoldEndedIsReadAnewBeforeItsWrite()
    {
        QFETCH(int, mode);
        const ost::HangGuard guard(180, 10);
        auto w = makeMainWindow();
        QVERIFY(signedInDataView(*w, server.port(), QStringLiteral("monitor"), QStringLiteral("Monitor254!")));
        DB *db = w->study->getDB();
        EdcRequest request(db);
        request.study = w->study;
        QVERIFY2(request.putRecord(1002, 2, 1,
                     QStringLiteral("d|1|1|0000/0000000|254|2|1|1002|05/11/2026|70.0|120||0|1|*|*|\r\n"), PageCopy()),
            qPrintable(request.message));
        ImpForm *imp = importUpToRun(*w, mode);
        QVERIFY(imp);

        // The site user holds a page of another patient, for the upload
        // that ends the connection.
        const auto holder = attachsteps::siteUserHolding(server, "id=1001&visit=1&plate=3");
        QVERIFY(holder);
        QVERIFY(server.clearLog());
        QSignalSpy tookBack(db, &DB::lockTakenBack);
        QSignalSpy lost(db, &DB::lockLost);
        QObject attach;
        bool sent = false;
        // The import's first answer is its patient's lock; its read of the
        // page is queued next, behind the upload sent now.
        connect(imp, &ImpForm::RequestProcessed, imp, [&](int) {
            if (sent)
                return;
            sent = true;
            attachsteps::sendRefusedUpload(db, &attach, 1001, 1, 3);
        });
        // Once the lock is taken back, another part of the session asks a
        // read of its own while the import's read waits: the session's
        // clock has gone on by the time the import's reply comes.
        QObject otherPart;
        connect(db, &DB::lockTakenBack, &otherPart, [&] { db->getRecord(&otherPart, 1001, 2, 1); });
        QFile::remove(home.filePath(QStringLiteral("import.log")));
        ModalSeam::setNextAnswer(QStringLiteral("ImpSave"), QDialog::Accepted);
        ModalSeam::setNextAnswer(QStringLiteral("MesgForm"), 1);
        imp->slotSaveDataBase();
        const QString log = QString::fromUtf8(ost::fileBytes(home.filePath(QStringLiteral("import.log"))));
        const QByteArray wire = server.requestLog();
        QVERIFY(sent);
        QVERIFY2(lost.isEmpty(), qPrintable(log));
        QCOMPARE(tookBack.size(), 1);
        QCOMPARE(tookBack.first().first().toString(), DB::lockPath(1002).path());

        // The import's own read went after the take-back, but was asked
        // under the hold that ended: the write read the page anew first.
        QVERIFY2(readsBeforeTheWrite(wire) >= 2, qPrintable(log + QLatin1Char('\n') + QString::fromLatin1(wire)));
        const QByteArray stored = server.storedPage(pageKeys);
        QVERIFY2(stored.contains("|074.5|"), qPrintable(log + QString::fromLatin1(stored)));
        QVERIFY2(db->handledLocks().isEmpty(), qPrintable(db->handledLocks().join(' ')));
    }
};

OST_TEST(ReadStampsTest)

#include "tst_readstamps.moc"
