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

#include "app/menus/DataMenu.h"
#include "app/menus/EdcMenu.h"
#include "dataview/DataForm.h"
#include "import/gui/ImpForm.h"
#include "import/gui/ImpSave.h"
#include "model/Study.h"
#include "net/DB.h"
#include "net/EdcRequest.h"
#include "widgets/ModalSeam.h"

#include <QSignalSpy>
#include <QTest>

#include <functional>
#include <memory>
#include <utility>

namespace {

// The request log's lines from the first that holds `from` on; empty where
// none does.
QList<QByteArray> linesFrom(const QList<QByteArray> &lines, const QByteArray &from)
{
    for (qsizetype i = 0; i < lines.size(); ++i)
        if (lines.at(i).contains(from))
            return lines.mid(i);
    return {};
}

// The page's reads sent after the session was set up again (from its
// take-back of the patient's lock) and before the page's write; -1 where
// the take-back or the write is not in the log.
int readsBeforeTheWrite(const QByteArray &log, quint64 patient, const QByteArray &keys)
{
    const QList<QByteArray> resumed
        = linesFrom(linesFrom(log.split('\n'), "cmd=attachsecondary"), "cmd=lock&id=" + QByteArray::number(patient));
    int reads = 0;
    for (const QByteArray &line : resumed) {
        if (line.contains(QByteArray("cmd=putrecord&" + keys)) || line.contains(QByteArray("cmd=newrouterimage&")))
            return reads;
        if (line.contains(QByteArray("cmd=getrecord&" + keys)))
            ++reads;
    }
    return -1;
}

} // namespace

class ReadStampsTest : public FreshStoreRoadTest
{
    Q_OBJECT

public:
    enum Reader { ImportMerge, ImportReplace, CrfImport };
    Q_ENUM(Reader)

private:
    // The data import of 1002/1/2 (weight 74.5) in the mode (1 Replace, 2
    // Merge), the upload sent once the import holds its patient's lock, its
    // read of the page queued next; the import's log.
    QString importRow(DEdid &w, int mode, const std::function<void()> &upload)
    {
        DB *db = w.study->getDB();
        EdcRequest request(db);
        request.study = w.study;
        if (!request.putRecord(1002, 2, 1,
                QStringLiteral("d|1|1|0000/0000000|254|2|1|1002|05/11/2026|70.0|120||0|1|*|*|\r\n"), PageCopy()))
            return request.message;
        ImpForm *imp = attachsteps::importUpToSave(w, home.filePath(QStringLiteral("rows.dat")),
            "1|1|0000/0000000|254|2|1|1002||74.5|||\n", home.filePath(QStringLiteral("import.log")), mode == 1);
        if (!imp)
            return QStringLiteral("the import did not come to its run");
        if (mode == 2)
            imp->findChild<ImpSave *>()->mergeCk->setChecked(true);
        bool sent = false;
        connect(imp, &ImpForm::RequestProcessed, imp, [&](int) {
            if (!std::exchange(sent, true))
                upload();
        });
        QFile::remove(home.filePath(QStringLiteral("import.log")));
        ModalSeam::setNextAnswer(QStringLiteral("ImpSave"), QDialog::Accepted);
        ModalSeam::setNextAnswer(QStringLiteral("MesgForm"), 1);
        imp->slotSaveDataBase();
        return QString::fromUtf8(ost::fileBytes(home.filePath(QStringLiteral("import.log"))));
    }

    // Patient > Import Patient CRFs onto 1001/1/2, open on the Data page
    // under its lock, the upload sent as the import is pressed, its read of
    // the page queued behind it; the import's log.
    QString importCrf(DEdid &w, DataForm *form, const std::function<void()> &upload)
    {
        if (!openFromTree(form, 1, 1001, 1, 2))
            return QStringLiteral("the page did not open");
        const QString pdf = home.filePath(QStringLiteral("crf.pdf"));
        if (!attachsteps::writePdf(pdf))
            return QStringLiteral("no document");
        QString log;
        if (!attachsteps::importOntoOpenPage(static_cast<DataMenu *>(w.edcMenu->menuSet(2)), pdf, &log, upload))
            return QStringLiteral("the import did not offer the document");
        return log;
    }

private slots:
    void aReadQueuedBeforeTheHoldEndedIsReadAnewBeforeItsWrite_data()
    {
        QTest::addColumn<Reader>("reader");
        QTest::newRow("data import, merge") << ImportMerge;
        QTest::newRow("data import, replace") << ImportReplace;
        QTest::newRow("CRF import onto the open page") << CrfImport;
    }

    void aReadQueuedBeforeTheHoldEndedIsReadAnewBeforeItsWrite()
    {
        QFETCH(Reader, reader);
        const ost::HangGuard guard(180, 10);
        auto w = makeMainWindow();
        DataForm *form = signedInDataView(*w, server.port(), QStringLiteral("monitor"), QStringLiteral("Monitor254!"));
        QVERIFY(form);
        DB *db = w->study->getDB();
        const quint64 patient = reader == CrfImport ? 1001 : 1002;
        const QByteArray keys = "id=" + QByteArray::number(patient) + "&visit=1&plate=2";
        const QString lockPath = DB::lockPath(patient).path();
        const QByteArray before = server.storedPage(keys);

        // The site user holds a page of the other patient, for the upload
        // that ends the connection.
        const quint64 uploadTo = patient == 1001 ? 1002 : 1001;
        const auto holder
            = attachsteps::siteUserHolding(server, "id=" + QByteArray::number(uploadTo) + "&visit=1&plate=3");
        QVERIFY(holder);
        QVERIFY(server.clearLog());
        QSignalSpy tookBack(db, &DB::lockTakenBack);
        QSignalSpy lost(db, &DB::lockLost);
        QObject attach;
        const auto upload = [&] { attachsteps::sendRefusedUpload(db, &attach, uploadTo, 1, 3); };
        // Once the lock is taken back, another part of the session asks a
        // read of its own while the reader's read waits: the session's
        // clock has gone on by the time the reader's reply comes.
        QObject otherPart;
        connect(db, &DB::lockTakenBack, &otherPart, [&] { db->getRecord(&otherPart, uploadTo, 2, 1); });
        const QString log = reader == CrfImport ? importCrf(*w, form, upload)
                                                : importRow(*w, reader == ImportReplace ? 1 : 2, upload);
        const QByteArray wire = server.requestLog();
        const QString shown = log + QLatin1Char('\n') + QString::fromLatin1(wire);
        QVERIFY2(lost.isEmpty(), qPrintable(shown));
        QVERIFY2(tookBack.size() == 1 && tookBack.first().first().toString() == lockPath, qPrintable(shown));

        // The reader's own read went after the take-back, but was asked
        // under the hold that ended: the write read the page anew first.
        QVERIFY2(readsBeforeTheWrite(wire, patient, keys) >= 2, qPrintable(shown));
        const QByteArray stored = server.storedPage(keys);
        if (reader == CrfImport) {
            const QByteArray image = stored.split('|').value(3);
            QVERIFY2(stored != before && !image.isEmpty() && image != "0000/0000000", stored.constData());
            QCOMPARE(db->handledLocks(), QStringList { lockPath });
        } else {
            QVERIFY2(stored.contains("|074.5|"), qPrintable(log + QString::fromLatin1(stored)));
            QVERIFY2(db->handledLocks().isEmpty(), qPrintable(db->handledLocks().join(' ')));
        }
    }
};

OST_TEST(ReadStampsTest)

#include "tst_readstamps.moc"
