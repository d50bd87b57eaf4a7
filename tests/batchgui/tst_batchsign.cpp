#include "DemoSession.h"
#include "OstTest.h"
#include "SignedDemo.h"

#include "batch/gui/BatchSign.h"
#include "entry/EDC.h"
#include "model/Record.h"
#include "net/DB.h"
#include "net/EdcRequest.h"
#include "tasks/EdcTask.h"
#include "widgets/ModalSeam.h"

#include <QProgressDialog>
#include <QTest>
#include <QTimer>

namespace {

// Signature fields of a stored vital signs page.
constexpr int nameAt = 12;
constexpr int dateAt = 13;
constexpr int timeAt = 14;

} // namespace

// The batch sign dialog against vxserver on the demo study whose vital
// signs plate carries signature fields (sign-when-final).
class BatchSignTest : public QObject
{
    Q_OBJECT
    ost::VxServerProcess server;
    DemoSession session;
    std::unique_ptr<EdcTask> task;
    std::unique_ptr<EdcRequest> request;
    int passwordAnswer = 1;
    int asked = 0;
    QString prompt;

    // A dialog bound to the study, with a fresh task set.
    std::unique_ptr<BatchSign> dialog()
    {
        task = std::make_unique<EdcTask>(session.study.get());
        task->setSelectMode(EDC_SELECT_LIST);
        auto d = std::make_unique<BatchSign>();
        d->setStudy(session.study.get());
        return d;
    }

    int requestCount(const QByteArray &command)
    {
        return int(server.requestLog().count(QByteArray("cmd=" + command + "&")));
    }

private slots:
    void initTestCase()
    {
        QString why;
        if (!startSignedDemo(server, &why))
            QSKIP(qPrintable(why));
        QVERIFY(trustTestServer());
        QVERIFY(session.openStudy(server.port(), QStringLiteral("monitor"), QStringLiteral("Monitor254!")));
        // The login window keeps the user's full name from the sign-in.
        session.db->userFullName = QStringLiteral("Mona Monitor");
        EDC::curr_study = session.study.get();
        request = std::make_unique<EdcRequest>(session.study->getDB());
        request->study = session.study.get();
        EDC::setPasswordPrompt([this](const QString &text, bool, bool, bool) {
            ++asked;
            prompt = text;
            return passwordAnswer;
        });
    }

    void cleanupTestCase()
    {
        EDC::setPasswordPrompt(nullptr);
        EDC::curr_study = nullptr;
        request.reset();
    }

    void cleanup()
    {
        passwordAnswer = 1;
        ModalSeam::clear();
        server.clearFaults();
    }

    // Only a plate with signature fields, on a page whose save asks for the
    // signature password, gives a key.
    void keysNeedSignatureFields()
    {
        auto d = dialog();
        d->addBatchKey(2001, 1, 1); // enrolment: no signature fields
        d->addBatchKey(2001, 1, 2);
        d->addBatchKey(2001, 1, 77); // no such plate
        QCOMPARE(d->batchKeys().size(), 1);
        QCOMPARE(d->batchKeys().first().plate, 2u);
        QCOMPARE(d->levelBox->itemText(0), QStringLiteral("No Change"));
        QVERIFY(d->levelBox->count() > 1);
        QCOMPARE(d->levelBox->itemText(1).section(QLatin1String(" - "), 0, 0), QStringLiteral("1"));
    }

    void openingStates_data()
    {
        QTest::addColumn<bool>("keys");
        QTest::addColumn<bool>("taskRecords");
        QTest::addColumn<bool>("pidEnabled");
        QTest::addColumn<bool>("taskEnabled");
        QTest::addColumn<bool>("pidChecked");
        QTest::addColumn<bool>("signEnabled");
        QTest::addColumn<bool>("noneText");
        // The task choice is left checked from an earlier opening.
        QTest::newRow("patient's pages") << true << false << true << false << true << true << false;
        QTest::newRow("task set only") << false << true << false << true << false << true << false;
        QTest::newRow("nothing") << false << false << false << false << true << false << true;
        QTest::newRow("both") << true << true << true << true << false << true << false;
    }

    void openingStates()
    {
        QFETCH(bool, keys);
        QFETCH(bool, taskRecords);
        auto d = dialog();
        d->taskCk->setChecked(true);
        if (keys)
            d->addBatchKey(2001, 1, 2);
        if (taskRecords)
            task->addTaskRecord(2002, 1, 2, false, false);
        d->setEdcTask(task.get(), nullptr, ~quint64(0));
        QTEST(d->pidCk->isEnabled(), "pidEnabled");
        QTEST(d->taskCk->isEnabled(), "taskEnabled");
        QTEST(d->pidCk->isChecked(), "pidChecked");
        QTEST(d->signBtn->isEnabled(), "signEnabled");
        QFETCH(bool, noneText);
        QCOMPARE(d->msgLbl->text(), noneText ? QStringLiteral("No eligible records for signing.") : QString());
        QCOMPARE(d->levelBox->currentIndex(), 0);
    }

    // The task set's pages replace the patient's; with none signable the
    // message box tells so and the dialog is rejected.
    void taskPagesWithoutSignatureFields()
    {
        auto d = dialog();
        task->addTaskRecord(2001, 0, 1, false, false);
        d->setEdcTask(task.get(), nullptr, ~quint64(0));
        QVERIFY(d->taskCk->isChecked());
        ModalSeam::setNextAnswer(QStringLiteral("MesgForm"), QDialog::Accepted);
        const int before = asked;
        d->slotSign();
        QCOMPARE(ModalSeam::lastText(), QStringLiteral("No eligible records for signing."));
        QCOMPARE(d->result(), int(QDialog::Rejected));
        QCOMPARE(asked, before);
    }

    // With the task set chosen, its pages take the place of the patient's:
    // those of plates with signature fields are signed, each under its own
    // page lock.
    void taskSetPagesAreSigned()
    {
        QVERIFY(putVitals(*request, vitals(2601, 1, 1, 1)));
        QVERIFY(putVitals(*request, vitals(2602, 1, 1, 1)));
        auto d = dialog();
        d->addBatchKey(2001, 1, 2);
        task->addTaskRecord(2601, 1, 2, false, false);
        task->addTaskRecord(2601, 0, 1, false, false);
        task->addTaskRecord(2602, 1, 2, false, false);
        d->setEdcTask(task.get(), nullptr, ~quint64(0));
        d->taskCk->setChecked(true);
        server.clearLog();
        d->slotSign();
        QStringList keys;
        for (const BatchKey &k : d->batchKeys())
            keys << QStringLiteral("%1/%2/%3").arg(k.pid).arg(k.visit).arg(k.plate);
        QCOMPARE(keys, QStringList({ QStringLiteral("2601/1/2"), QStringLiteral("2602/1/2") }));
        int total = 0, same = 0, noPerm = 0, inUse = 0;
        QCOMPARE(d->getResult(total, same, noPerm, inUse), 2);
        QCOMPARE(requestCount("lock"), 2);
        QTRY_COMPARE(requestCount("unlock"), 2);
        QCOMPARE(storedVitals(server, 2602, 1).value(nameAt), QStringLiteral("Mona Monitor"));
    }

    // A target level moves every signed page there, "No Change" keeps each
    // page's level; the signature fields hold the user's name and the
    // server's date and time, and only pages of other patients than the
    // tree's locked one are locked here, each released again.
    void targetLevelAndNoChange()
    {
        for (unsigned visit : { 1u, 2u })
            QVERIFY(putVitals(*request, vitals(2101, visit, 1, int(visit))));
        QVERIFY(putVitals(*request, vitals(2102, 1, 1, 1)));

        auto d = dialog();
        d->addBatchKey(2101, 1, 2);
        d->addBatchKey(2101, 2, 2);
        d->addBatchKey(2102, 1, 2);
        // The record tree holds 2102's patient lock: the run takes one more
        // handle of it, with nothing sent, and the tree's lock stays.
        DB *db = session.study->getDB();
        LockHandle tree = request->takeLock(2102);
        QVERIFY(tree);
        d->setEdcTask(task.get(), nullptr, 2102);
        d->levelBox->setCurrentIndex(d->levelBox->findText(QStringLiteral("3"), Qt::MatchStartsWith));
        QVERIFY(d->levelBox->currentIndex() > 0);
        server.clearLog();
        d->slotSign();
        QCOMPARE(d->result(), int(QDialog::Accepted));
        QVERIFY(prompt.contains(QStringLiteral("move the signed record level to <b>'3")));
        QVERIFY(prompt.contains(QStringLiteral("The batch sign action cannot be undone!")));
        int total = 0, same = 0, noPerm = 0, inUse = 0;
        QCOMPARE(d->getResult(total, same, noPerm, inUse), 3);
        QCOMPARE(total, 3);
        QCOMPARE(requestCount("lock"), 2);
        QTRY_COMPARE(requestCount("unlock"), 2);
        const QByteArray log = server.requestLog();
        QVERIFY(!log.contains("cmd=lock&id=2102") && !log.contains("cmd=unlock&id=2102"));
        QVERIFY(tree.isHeld());
        QCOMPARE(db->handledLocks(), QStringList { tree.path() });
        tree.release();
        const QString name = QStringLiteral("Mona Monitor");
        for (auto [pid, visit] : { std::pair { 2101u, 1u }, { 2101u, 2u }, { 2102u, 1u } }) {
            const QStringList f = storedVitals(server, pid, visit);
            QCOMPARE(f.value(1), QStringLiteral("3"));
            QCOMPARE(f.value(nameAt), name);
            QVERIFY(!f.value(dateAt).isEmpty() && f.value(timeAt).size() == 5);
        }

        QVERIFY(putVitals(*request, vitals(2103, 1, 1, 2)));
        QVERIFY(putVitals(*request, vitals(2103, 2, 1, 1)));
        auto keep = dialog();
        keep->addBatchKey(2103, 1, 2);
        keep->addBatchKey(2103, 2, 2);
        keep->setEdcTask(task.get(), nullptr, ~quint64(0));
        keep->slotSign();
        QVERIFY(prompt.contains(QStringLiteral("keep the signed record level unchanged")));
        QCOMPARE(keep->getResult(total, same, noPerm, inUse), 2);
        QCOMPARE(storedVitals(server, 2103, 1).value(1), QStringLiteral("2"));
        QCOMPARE(storedVitals(server, 2103, 2).value(1), QStringLiteral("1"));
    }

    // A page that already carries the same signature is counted and not
    // written; the time field holds minutes, so a run that straddles a
    // minute is tried once more.
    void sameSignature()
    {
        const DB *db = session.study->getDB();
        bool done = false;
        for (int attempt = 0; attempt < 2 && !done; ++attempt) {
            const QString time = db->getSigTime(QStringLiteral("hh:mm"));
            VitalsPage page = vitals(2201, unsigned(1 + attempt), 1, 1);
            page.sigName = db->getSigName(20);
            page.sigDate = db->getSigDate(QStringLiteral("dd/mm/yyyy"));
            page.sigTime = time;
            QVERIFY(putVitals(*request, page));
            auto d = dialog();
            d->addBatchKey(page.pid, page.visit, 2);
            d->setEdcTask(task.get(), nullptr, ~quint64(0));
            server.clearLog();
            d->slotSign();
            if (db->getSigTime(QStringLiteral("hh:mm")) != time)
                continue;
            int total = 0, same = 0, noPerm = 0, inUse = 0;
            QCOMPARE(d->getResult(total, same, noPerm, inUse), 0);
            QCOMPARE(same, 1);
            QCOMPARE(requestCount("putrecord"), 0);
            QVERIFY(d->signedList.isEmpty());
            done = true;
        }
        QVERIFY(done);
    }

    // An incomplete page of a plate signed when final, and a pending page,
    // are passed over without a count: the caller reports them as not
    // eligible. The final page beside them is signed, and the report lines
    // are padded; the tree's current page, once signed, is flagged.
    void notYetFinalPagesAndReportLines()
    {
        QVERIFY(putVitals(*request, vitals(2301, 1, 2, 1)));
        QVERIFY(putVitals(*request, vitals(2301, 2, 3, 1)));
        VitalsPage final = vitals(2301, 3, 1, 1);
        final.image = sessionImagePrefix(*request) + QStringLiteral("001");
        QCOMPARE(final.image.size(), 12);
        QVERIFY(putVitals(*request, final));
        Record current(LocalLine::ofFile(QStringLiteral("1|1|%1|254|2|3|2301|").arg(final.image)));

        auto d = dialog();
        for (unsigned visit : { 1u, 2u, 3u })
            d->addBatchKey(2301, visit, 2);
        d->setEdcTask(task.get(), &current, 2301);
        d->slotSign();
        int total = 0, same = 0, noPerm = 0, inUse = 0;
        QCOMPARE(d->getResult(total, same, noPerm, inUse), 1);
        QCOMPARE(total, 3);
        QCOMPARE(same + noPerm + inUse + d->failedSaves(), 0);
        QVERIFY(storedVitals(server, 2301, 1).value(nameAt).isEmpty());
        QVERIFY(storedVitals(server, 2301, 2).value(nameAt).isEmpty());
        QVERIFY(!storedVitals(server, 2301, 3).value(nameAt).isEmpty());
        QVERIFY(d->currentSigned);
        QVERIFY(!d->startTime.isEmpty());
        QCOMPARE(d->signedList,
            QStringList({ QStringLiteral("ID                 |Visit|Plate|Raster      |"),
                QStringLiteral("2301               |3    |2    |%1|").arg(final.image) }));
    }

    // A refused password signs nothing and leaves the dialog open; a
    // refused lock counts the page as in use; a refused save is a failure
    // of its own, not a page out of reach.
    void refusals()
    {
        QVERIFY(putVitals(*request, vitals(2401, 1, 1, 1)));
        auto d = dialog();
        d->addBatchKey(2401, 1, 2);
        d->setEdcTask(task.get(), nullptr, ~quint64(0));
        d->show();
        passwordAnswer = 0;
        server.clearLog();
        d->slotSign();
        QVERIFY(d->isVisible());
        QCOMPARE(requestCount("lock") + requestCount("putrecord") + requestCount("getrecord"), 0);
        QVERIFY(storedVitals(server, 2401, 1).value(nameAt).isEmpty());
        d->hide();

        passwordAnswer = 1;
        QVERIFY(server.faultStatus(QStringLiteral("lock"), 409, QStringLiteral("Record is locked")));
        d->setEdcTask(task.get(), nullptr, ~quint64(0));
        d->slotSign();
        int total = 0, same = 0, noPerm = 0, inUse = 0;
        QCOMPARE(d->getResult(total, same, noPerm, inUse), 0);
        QCOMPARE(inUse, 1);
        server.clearFaults();

        QVERIFY(server.faultStatus(QStringLiteral("putrecord"), 500, QStringLiteral("Disk full")));
        server.clearLog();
        d->setEdcTask(task.get(), nullptr, ~quint64(0));
        d->slotSign();
        QCOMPARE(d->getResult(total, same, noPerm, inUse), 0);
        QCOMPARE(d->failedSaves(), 1);
        QCOMPARE(inUse, 0);
        // The page locked for the failed save is given back all the same.
        QTRY_COMPARE(requestCount("unlock"), 1);
    }

    // A final page whose line the server sends shifted, or under another
    // patient's keys at the plate's own width: the one page reader's
    // verdict keeps it from being signed, nothing is written and the store
    // is as it was, and the page is named among those not signed; the
    // whole line beside it is signed.
    void aLineThatDoesNotFitIsNotSigned_data()
    {
        QTest::addColumn<QString>("shape");
        QTest::newRow("whole") << QString();
        QTest::newRow("one field long") << QStringLiteral("one");
        QTest::newRow("one field short") << QStringLiteral("short");
        QTest::newRow("a field added after the visit date") << QStringLiteral("added");
        QTest::newRow("the visit date missing") << QStringLiteral("missing");
        QTest::newRow("another patient's keys") << QStringLiteral("other");
    }

    void aLineThatDoesNotFitIsNotSigned()
    {
        QFETCH(QString, shape);
        static quint64 next = 2601;
        const quint64 pid = next++;
        QVERIFY(putVitals(*request, vitals(pid, 1, 1, 1)));
        QStringList f = storedVitals(server, pid, 1);
        QVERIFY(f.size() > timeAt + 2);
        if (!f.isEmpty() && f.last().isEmpty())
            f.removeLast();
        const QByteArray before = server.storedPage("id=" + QByteArray::number(pid) + "&plate=2&visit=1");
        if (shape == QLatin1String("one"))
            f = f.mid(0, 1);
        else if (shape == QLatin1String("short"))
            f.removeLast();
        else if (shape == QLatin1String("added"))
            f.insert(8, QStringLiteral("x"));
        else if (shape == QLatin1String("missing"))
            f.removeAt(7);
        else if (shape == QLatin1String("other"))
            f[6] = QString::number(pid + 100);
        QVERIFY(server.faultAnswer(QStringLiteral("getrecord"), "d|" + f.join(QLatin1Char('|')).toUtf8() + "|\n",
            QStringLiteral("id=%1;visit=1;plate=2").arg(pid)));
        auto d = dialog();
        d->addBatchKey(pid, 1, 2);
        d->setEdcTask(task.get(), nullptr, ~quint64(0));
        server.clearLog();
        d->slotSign();
        QVERIFY(server.clearFaults());
        int total = 0, same = 0, noPerm = 0, inUse = 0;
        const int signedCount = d->getResult(total, same, noPerm, inUse);
        const QByteArray after = server.storedPage("id=" + QByteArray::number(pid) + "&plate=2&visit=1");
        if (shape.isEmpty()) {
            QCOMPARE(signedCount, 1);
            QVERIFY(d->notFitting().isEmpty());
            QVERIFY(!storedVitals(server, pid, 1).value(nameAt).isEmpty());
            return;
        }
        QCOMPARE(signedCount, 0);
        QCOMPARE(requestCount("putrecord"), 0);
        QCOMPARE(after, before);
        QVERIFY(server.storedPage("id=" + QByteArray::number(pid + 100) + "&plate=2&visit=1").isEmpty());
        // A line of the status alone names no page: it does not fit either,
        // and is not counted as a page the user may not sign.
        QCOMPARE(noPerm, 0);
        QCOMPARE(d->notFitting(), QStringList { QStringLiteral("[%1, 1, 2]").arg(pid) });
    }

    // Cancelling the progress ends the run before the next page: nothing is
    // locked or written, and the dialog is still accepted so that the caller
    // reports what was done.
    void cancelledRunIsAccepted()
    {
        QVERIFY(putVitals(*request, vitals(2501, 1, 1, 1)));
        auto d = dialog();
        d->addBatchKey(2501, 1, 2);
        d->setEdcTask(task.get(), nullptr, ~quint64(0));
        QTimer::singleShot(0, d.get(), [&d] {
            if (auto *progress = d->findChild<QProgressDialog *>())
                progress->cancel();
        });
        server.clearLog();
        d->slotSign();
        QCOMPARE(d->result(), int(QDialog::Accepted));
        int total = 0, same = 0, noPerm = 0, inUse = 0;
        QCOMPARE(d->getResult(total, same, noPerm, inUse), 0);
        QCOMPARE(total, 1);
        QCOMPARE(requestCount("lock") + requestCount("putrecord"), 0);
        QVERIFY(!d->findChild<QProgressDialog *>());
    }
};

OST_TEST(BatchSignTest)
#include "tst_batchsign.moc"
