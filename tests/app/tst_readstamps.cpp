// The parts that keep their own read of a page stamp it when the read is
// queued, never when its reply comes. Each reader's read is queued behind
// an upload the server refuses at once: the connection ends with the read
// still waiting, the session set up again takes the patient's lock back (a
// new hold), and only then does the read go. The read was asked under the
// hold that ended, so the part's write reads the page anew under the new
// hold before it goes, and stores. Through the real main window against
// the stand-in server, its request log and the store read back.
//
// The Data page's tree and the Faxes page keep their own read as well: the
// page the tree opens, and the page at the keys the Faxes page's raw data
// entry checks (raw entry holds no page of the fax queue, so its session is
// set up again; one holding queue pages is not). Their read goes only after
// the take-back, so it already holds whatever another session stored while
// the lock was free: what their rows prove is the read anew before the
// write.

#include "AttachSteps.h"
#include "FaxSteps.h"
#include "FreshStoreRoadTest.h"
#include "HangGuard.h"
#include "MainWindowRoadTest.h"
#include "MainWindowSession.h"
#include "OstTest.h"
#include "TestSupport.h"
#include "UploadBehindLock.h"
#include "VxServerProcess.h"
#include "WhenModal.h"

#include "app/menus/DataMenu.h"
#include "app/menus/EdcMenu.h"
#include "dataview/DataForm.h"
#include "entry/EDC.h"
#include "entry/gui/FieldWidget.h"
#include "fax/FaxForm.h"
#include "fax/FaxTree.h"
#include "fax/FaxView.h"
#include "fax/RawSelect.h"
#include "import/gui/ImpForm.h"
#include "import/gui/ImpSave.h"
#include "model/Study.h"
#include "net/DB.h"
#include "net/EdcRequest.h"
#include "widgets/ModalSeam.h"

#include <QAction>
#include <QApplication>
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
    enum Reader { ImportMerge, ImportReplace, CrfImport, DataPage, FaxesPage };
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

    // The Data page opens 1001's baseline vital signs from the record tree
    // under the patient's lock. The tree asks the patient's pages between
    // its lock and the page's read: that list's reply is held, so that the
    // page's read is queued behind the upload. Weight 81 is typed and the
    // page saved; empty, else the step that did not come.
    QString saveOnDataPage(DataForm *form, UploadBehindLock &upload)
    {
        if (!upload.arm())
            return QStringLiteral("the upload was not set up");
        const bool opened = openFromTree(form, 1, 1001, 1, 2) != nullptr;
        if (!upload.tookTheLockBack())
            return QStringLiteral("the session set up again did not take the lock back");
        if (!opened)
            return QStringLiteral("the page did not open");
        if (!typeInto(form, QStringLiteral("Weight"), QStringLiteral("81")))
            return QStringLiteral("the weight took no typing");
        QTest::keyClick(fieldOf(form, QStringLiteral("Weight"))->line_widget, Qt::Key_Tab);
        ModalSeam::setNextAnswer(QStringLiteral("AskForm"), 0);
        form->slotSaveIncomplete();
        return QString();
    }

    // Select > Raw Data Entry on the Faxes page for 1001's baseline vital
    // signs, which the server holds. The page opens checking its keys: the
    // page's lock is taken, the page at the keys read and, as asked,
    // loaded. Weight 081.0 is typed and the page saved Incomplete; empty, else
    // the step that did not come.
    QString saveOnFaxesPage(DEdid &w, UploadBehindLock &upload)
    {
        QString why;
        FaxForm *faxes
            = faxsteps::openRawEntry(w, QStringLiteral("1001"), QStringLiteral("1"), QStringLiteral("2"), why);
        if (!faxes)
            return why;
        if (!upload.arm())
            return QStringLiteral("the upload was not set up");
        // The page at the keys loaded.
        ModalSeam::setNextAnswer(QStringLiteral("AskForm"), 1);
        // The page, loaded, shows its first field again.
        faxsteps::tabPastKeys(faxes, 1001, 1, 2);
        const bool typed = faxsteps::typeOnFax(faxes, QStringLiteral("Weight"), QStringLiteral("081.0"));
        if (!upload.tookTheLockBack())
            return QStringLiteral("the session set up again did not take the lock back");
        if (!typed)
            return QStringLiteral("the weight took no typing");
        QTest::keyClick(EDC::currentField()->line_widget, Qt::Key_Tab);
        faxes->slotSaveIncomplete();
        return QString();
    }

private slots:
    void aReadQueuedBeforeTheHoldEndedIsReadAnewBeforeItsWrite_data()
    {
        QTest::addColumn<Reader>("reader");
        QTest::newRow("data import, merge") << ImportMerge;
        QTest::newRow("data import, replace") << ImportReplace;
        QTest::newRow("CRF import onto the open page") << CrfImport;
        QTest::newRow("Data page, the tree's page") << DataPage;
        QTest::newRow("Faxes page, raw data entry of a stored page") << FaxesPage;
    }

    void aReadQueuedBeforeTheHoldEndedIsReadAnewBeforeItsWrite()
    {
        QFETCH(Reader, reader);
        const ost::HangGuard guard(180, 10);
        auto w = makeMainWindow();
        DataForm *form = signedInDataView(*w, server.port(), QStringLiteral("monitor"), QStringLiteral("Monitor254!"));
        QVERIFY(form);
        DB *db = w->study->getDB();
        const bool ownPage = reader == DataPage || reader == FaxesPage;
        const quint64 patient = reader == CrfImport || ownPage ? 1001 : 1002;
        const QByteArray keys = "id=" + QByteArray::number(patient) + "&visit=1&plate=2";
        const QString lockPath = (reader == FaxesPage ? DB::lockPath(patient, 1, 2) : DB::lockPath(patient)).path();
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
        QString log;
        QObject attach;
        QObject otherPart;
        if (ownPage) {
            // The page's own readers: the upload goes behind the tree's list
            // of the patient's pages, or behind the raw entry's page lock.
            UploadBehindLock behind(server, db, reader == DataPage ? "id=1001" : keys, uploadTo, 1, 3,
                reader == DataPage ? "reclist" : "lock");
            const QString stopped = reader == DataPage ? saveOnDataPage(form, behind) : saveOnFaxesPage(*w, behind);
            QVERIFY2(stopped.isEmpty(), qPrintable(stopped + QLatin1Char('\n') + server.requestLog()));
        } else {
            const auto upload = [&] { attachsteps::sendRefusedUpload(db, &attach, uploadTo, 1, 3); };
            // Once the lock is taken back, another part of the session asks
            // a read of its own while the reader's read waits: the session's
            // clock has gone on by the time the reader's reply comes.
            connect(db, &DB::lockTakenBack, &otherPart, [&] { db->getRecord(&otherPart, uploadTo, 2, 1); });
            log = reader == CrfImport ? importCrf(*w, form, upload)
                                      : importRow(*w, reader == ImportReplace ? 1 : 2, upload);
        }
        const QByteArray wire = server.requestLog();
        const QString shown = log + QLatin1Char('\n') + QString::fromLatin1(wire);
        QVERIFY2(lost.isEmpty(), qPrintable(shown));
        QVERIFY2(tookBack.size() == 1 && tookBack.first().first().toString() == lockPath, qPrintable(shown));

        // The reader's own read went after the take-back, but was asked
        // under the hold that ended: the write read the page anew first.
        QVERIFY2(readsBeforeTheWrite(wire, patient, keys) >= 2, qPrintable(shown));
        const QByteArray stored = server.storedPage(keys);
        if (ownPage) {
            // What was typed, over the page as the server held it.
            QVERIFY2(stored.contains("|081.0|128|"), stored.constData());
            QCOMPARE(db->handledLocks(), QStringList { lockPath });
        } else if (reader == CrfImport) {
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
