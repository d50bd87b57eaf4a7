#include "OstTest.h"

#include "DemoSession.h"
#include "ImpWizard.h"
#include "import/core/ImpData.h"
#include "import/gui/ImpFile.h"
#include "import/gui/ImpForm.h"
#include "import/gui/ImpSave.h"
#include "import/gui/ImpTable.h"
#include "net/EdcRequest.h"
#include "widgets/ModalSeam.h"

#include <algorithm>

#include <QFile>
#include <QProgressDialog>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>

// The import run against vxserver: the requests per patient and per row
// group as the server's request log shows them, the refusals before a
// record is built, a faulted putrecord and a cancelled run.
class ImpRunTest : public QObject
{
    Q_OBJECT
    ost::VxServerProcess server;
    DemoSession demo;
    QTemporaryDir dir;

    int logged(const QString &what)
    {
        int n = 0;
        for (const QString &l : QString::fromUtf8(server.requestLog()).split(QLatin1Char('\n'), Qt::SkipEmptyParts))
            n += l.contains(what) ? 1 : 0;
        return n;
    }

    // Loads the lines into the plate whose choice starts with the text,
    // maps the columns in order and applies the map.
    bool load(ImpForm &form, const QString &choice, const QString &text)
    {
        return impwizard::loadRows(form, demo.study.get(), dir.filePath(QStringLiteral("rows.dat")), choice, text);
    }

    bool run(ImpForm &form, int mode, int options)
    {
        form.setSaveRun(mode, options, nullptr);
        bool taskBuilt = false;
        server.clearLog();
        return form.runImport(taskBuilt);
    }

private slots:
    void initTestCase()
    {
        OST_START_TRUSTED_SERVER(server);
        QVERIFY(demo.openStudy(server.port(), QStringLiteral("monitor"), QStringLiteral("Monitor254!")));
    }

    void init() { ModalSeam::clear(); }
    void cleanup() { server.clearFaults(); }

    // Two new records of one patient: one lock, two getrecord and two
    // putrecord requests, one unlock.
    void onePatientOneLock()
    {
        ImpForm form;
        QVERIFY(load(form, QStringLiteral("002"),
            QStringLiteral("1|1|0000/0000000|254|2|1|1002||70.5|120|||\n"
                           "1|1|0000/0000000|254|2|3|1002||71.0|121|||\n")));
        QCOMPARE(form.reviewGrid()->rowCount(), 2);
        QVERIFY(run(form, 2, 0));
        QVERIFY2(form.runLog().isEmpty(), qPrintable(form.runLog()));
        QCOMPARE(form.runCounters().value(0), 2);
        QCOMPARE(logged(QStringLiteral("cmd=lock&id=1002")), 1);
        QCOMPARE(logged(QStringLiteral("cmd=getrecord&id=1002")), 2);
        QCOMPARE(logged(QStringLiteral("cmd=putrecord&id=1002")), 2);
        QTRY_COMPARE(logged(QStringLiteral("cmd=unlock&id=1002")), 1);
        QCOMPARE(form.lockedId(), -1LL);
    }

    // A new record keeps the stamps its row gives it, through the import's
    // own rules (a creation stamp neither empty nor "today" is kept) and
    // the run's putrecord: the monitor holds the import right. The audit
    // log tells who imported it and when. (Under a field map the review
    // grid gives "today" for a data row's stamps, so the row is the rules'
    // own input here.)
    void newRecordKeepsTheImportsStamps()
    {
        const QString stamps = QStringLiteral("importer 20/01/15 08:00:00|importer 20/01/16 09:00:00");
        ImpForm form;
        QVERIFY(load(form, QStringLiteral("002"), QStringLiteral("1|1|0000/0000000|254|2|1|1007||70.5|120|||\n")));
        form.setSaveRun(0, 0, nullptr);
        int count = 0;
        QByteArray body;
        bool taskFlag = false;
        const QString row = QStringLiteral("1|1|0000/0000000|254|2|1|1007||70.5|120|||1|") + stamps + QLatin1Char('|');
        QVERIFY(form.getSaveData({ row }, count, body, taskFlag, 0));
        QVERIFY2(body.contains(stamps.toUtf8()), body.constData());
        EdcRequest request(demo.db.get());
        QVERIFY2(request.putRecord(1007, 2, 1, QString::fromUtf8(body), PageCopy()), qPrintable(request.message));

        const QByteArray stored = server.storedPage("id=1007&visit=1&plate=2");
        const QByteArray line = stored.left(stored.indexOf('\n'));
        QVERIFY2(
            line.contains("|70.5|120|") && line.endsWith(QByteArray("|" + stamps.toUtf8() + "|")), stored.constData());
        QFile audit(server.dataDir() + QStringLiteral("/studies/254/audit.log"));
        QVERIFY(audit.open(QIODevice::ReadOnly));
        const QList<QByteArray> lines = audit.readAll().split('\n');
        const QByteArray told = QByteArray("|1007,1,2|1007,1,2|" + stamps.toUtf8());
        QVERIFY(std::any_of(lines.cbegin(), lines.cend(),
            [&](const QByteArray &l) { return l.startsWith("import|monitor ") && l.endsWith(told); }));
    }

    // Mode New on an existing record: "record already exists" under the
    // input's keys and image, the row rejected, nothing written.
    void newOnExisting()
    {
        ImpForm form;
        QVERIFY(load(form, QStringLiteral("002"), QStringLiteral("1|1|0000/0000000|254|2|1|1001||70.5|120|||\n")));
        QVERIFY(run(form, 0, 0));
        QCOMPARE(form.runLog(), QStringLiteral("\n1001               |1    |2    |0000/0000000|record already exists"));
        QCOMPARE(form.runCounters().value(2), 1);
        QCOMPARE(form.rejectList(), QList<int>({ 0 }));
        QCOMPARE(logged(QStringLiteral("cmd=putrecord")), 0);
        QTRY_COMPARE(logged(QStringLiteral("cmd=unlock&id=1001")), 1);
    }

    // A final record held back by an outstanding missing-value query: the
    // final row that fills the field resolves the query, and the record is
    // stored incomplete all the same, as the server's query stood when the
    // row was read.
    void answeringAnOutstandingQueryKeepsTheRecordIncomplete()
    {
        auto monitor = ost::studySession(server.port());
        QVERIFY(monitor);
        QCOMPARE(monitor->get("/DEdid?cmd=lock&id=1002&visit=2&plate=2").status, 200);
        QCOMPARE(monitor
                     ->post("/DEdid?cmd=putrecord&id=1002&visit=2&plate=2",
                         "d|1|1|0000/0000000|254|2|2|1002|10/12/2026||120|||1|*|*|\r\n"
                         "q|1|1|0000/0000000|254|2|2|1002|6|1||||Weight (kg)||1|2|The weight is missing||*|*||1|\r\n")
                     .status,
            200);
        monitor.reset();
        ImpForm form;
        QVERIFY(load(
            form, QStringLiteral("002"), QStringLiteral("1|1|0000/0000000|254|2|2|1002|10/12/2026|70.5|120|||\n")));
        QVERIFY(run(form, 2, 0x01));
        QVERIFY2(form.runLog().isEmpty(), qPrintable(form.runLog()));
        QCOMPARE(form.runCounters().value(0), 1);
        const QList<QByteArray> stored = server.storedPage("id=1002&visit=2&plate=2").split('\n');
        QVERIFY2(stored.value(0).startsWith("d|2|1|0000/0000000|254|2|2|1002|10/12/2026|70.5|120|||"),
            stored.value(0).constData());
        QVERIFY2(stored.value(1).startsWith("q|5|1|0000/0000000|254|2|2|1002|6|1||||Weight (kg)|70.5|1|2|"),
            stored.value(1).constData());
    }

    // Three query rows of one record and one of another: two putrecords.
    void queryGroups()
    {
        ImpForm form;
        const QString q = QStringLiteral("1|1|0000/0000000|254|2|%1|%2|%3|0|260101|1||Field||1|2|Please check|||||1\n");
        QVERIFY(load(form, QStringLiteral("511"),
            q.arg(1).arg(1001).arg(7) + q.arg(1).arg(1001).arg(8) + q.arg(1).arg(1001).arg(9)
                + q.arg(1).arg(1002).arg(7)));
        QCOMPARE(form.reviewGrid()->rowCount(), 4);
        QVERIFY(run(form, 2, 0));
        QVERIFY2(form.runLog().isEmpty(), qPrintable(form.runLog()));
        QCOMPARE(logged(QStringLiteral("cmd=putrecord")), 2);
        QCOMPARE(form.runCounters().value(0), 4);
    }

    // A faulted putrecord is "unable to save record", an error.
    void faultedPut()
    {
        ImpForm form;
        QVERIFY(load(form, QStringLiteral("002"), QStringLiteral("1|1|0000/0000000|254|2|4|1002||70.5|120|||\n")));
        QVERIFY(server.faultStatus(QStringLiteral("putrecord"), 404, QStringLiteral("Not Found")));
        QVERIFY(run(form, 2, 0));
        QVERIFY2(form.runLog().contains(QStringLiteral("|unable to save record")), qPrintable(form.runLog()));
        QCOMPARE(form.runCounters().value(5), 1);
        QCOMPARE(form.runCounters().value(0), 0);
        QCOMPARE(form.rejectList(), QList<int>({ 0 }));
        QCOMPARE(form.lockedId(), -1LL);
    }

    // The whole command in mode Merge with the log to the window: a
    // summary without rejects has no rejected line and no heading; a run
    // that wrote a record clears the wizard.
    void logToWindow()
    {
        ImpForm form;
        QVERIFY(load(form, QStringLiteral("002"), QStringLiteral("1|1|0000/0000000|254|2|3|1003||70.5|120|||\n")));
        auto *save = form.findChild<ImpSave *>();
        QVERIFY(save);
        save->mergeCk->setChecked(true);
        save->logwCk->setChecked(true);
        form.fmtBox->setChecked(true);
        QSignalSpy done(&form, &ImpForm::ImportCompleted);
        // The run's progress stays up, with nothing left to cancel, while
        // the windows that follow the import work, until the log shows.
        QString progressShown;
        connect(&form, &ImpForm::ImportCompleted, this, [&] {
            const QProgressDialog *p = form.findChild<QProgressDialog *>();
            progressShown = p
                ? p->labelText() + QStringLiteral(" cancel ") + QString::number(p->findChildren<QPushButton *>().size())
                : QStringLiteral("none");
        });
        ModalSeam::setNextAnswer(QStringLiteral("ImpSave"), QDialog::Accepted);
        ModalSeam::setNextAnswer(QStringLiteral("DisplayForm"), QDialog::Accepted);
        form.slotSaveDataBase();
        QCOMPARE(progressShown, QStringLiteral("Writing the import log... cancel 0"));
        QVERIFY(!form.findChild<QProgressDialog *>());
        const QString text = ModalSeam::lastText();
        QVERIFY2(text.startsWith(QStringLiteral("Ostrella Import for Study: ")), qPrintable(text));
        QVERIFY(text.contains(QStringLiteral("Mode:      Merge\n")));
        QVERIFY2(text.contains(QStringLiteral("         1 valid records\n         1 imported")), qPrintable(text));
        QVERIFY(!text.contains(QStringLiteral("rejected and listed below")));
        QVERIFY(!text.contains(QStringLiteral("Id                 |Visit|Plate|Image       |Message")));
        QVERIFY(text.contains(QStringLiteral("\n\nEnd of Import: ")));
        QCOMPARE(done.size(), 1);
        QVERIFY(!form.importData() || form.reviewGrid()->rowCount() == 0);
    }

    // The log to a file: the file holds it, a message names the file.
    void logToFile()
    {
        ImpForm form;
        QVERIFY(load(form, QStringLiteral("002"), QStringLiteral("1|1|0000/0000000|254|2|1|1001||70.5|120|||\n")));
        auto *save = form.findChild<ImpSave *>();
        QVERIFY(save);
        save->addCk->setChecked(true);
        save->logfCk->setChecked(true);
        const QString path = dir.filePath(QStringLiteral("import.log"));
        save->fileVal->setText(path);
        form.fmtBox->setChecked(true);
        ModalSeam::setNextAnswer(QStringLiteral("ImpSave"), QDialog::Accepted);
        ModalSeam::setNextAnswer(QStringLiteral("MesgForm"), QDialog::Accepted);
        form.slotSaveDataBase();
        QCOMPARE(ModalSeam::lastDialog(), QStringLiteral("MesgForm"));
        QVERIFY(ModalSeam::lastText().contains(path));
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(f.readAll());
        QVERIFY(text.contains(QStringLiteral("Mode:      New\n")));
        QVERIFY(text.contains(QStringLiteral("         1 rejected and listed below\n\nId ")));
        QVERIFY(text.contains(QStringLiteral("\n1001               |1    |2    |0000/0000000|record already exists")));
        // Nothing written: the wizard keeps its data.
        QCOMPARE(form.reviewGrid()->rowCount(), 1);
    }

    // Cancelling after the first patient's record stops before the next
    // row and leaves no lock.
    void cancelLeavesNoLock()
    {
        ImpForm form;
        QVERIFY(load(form, QStringLiteral("002"),
            QStringLiteral("1|1|0000/0000000|254|2|4|1002||70.5|120|||\n"
                           "1|1|0000/0000000|254|2|4|1003||70.5|120|||\n")));
        int replies = 0;
        connect(&form, &ImpForm::RequestProcessed, &form, [&form, &replies](int) {
            if (++replies == 3) {
                if (auto *p = form.findChild<QProgressDialog *>())
                    p->cancel();
            }
        });
        // The lock, the read and the write of the first patient; its unlock
        // goes as the run's handle ends, answered to nobody.
        QVERIFY(run(form, 2, 0));
        QCOMPARE(replies, 3);
        QVERIFY(form.runLog().contains(QStringLiteral("Import was aborted by user action!")));
        QCOMPARE(form.runCounters().value(0), 1);
        QCOMPARE(logged(QStringLiteral("cmd=lock&id=1003")), 0);
        QTRY_COMPARE(logged(QStringLiteral("cmd=unlock&id=1002")), 1);
        QCOMPARE(form.lockedId(), -1LL);
    }

    // Closing the wizard during a run stops it before the next
    // row and releases the lock; the whole command then closes the wizard.
    void closeDuringRun()
    {
        ImpForm form;
        QVERIFY(load(form, QStringLiteral("002"),
            QStringLiteral("1|1|0000/0000000|254|2|1|1001||70.5|120|||\n"
                           "1|1|0000/0000000|254|2|1|1002||70.5|120|||\n")));
        form.show();
        auto *save = form.findChild<ImpSave *>();
        QVERIFY(save);
        save->addCk->setChecked(true);
        save->logwCk->setChecked(true);
        form.fmtBox->setChecked(true);
        int replies = 0;
        connect(&form, &ImpForm::RequestProcessed, &form, [&form, &replies](int) {
            if (++replies == 2)
                form.close();
        });
        server.clearLog();
        ModalSeam::setNextAnswer(QStringLiteral("ImpSave"), QDialog::Accepted);
        ModalSeam::setNextAnswer(QStringLiteral("DisplayForm"), QDialog::Accepted);
        form.slotSaveDataBase();
        QVERIFY(ModalSeam::lastText().contains(QStringLiteral("Import was aborted by user action!")));
        QCOMPARE(logged(QStringLiteral("cmd=lock&id=1002")), 0);
        QTRY_COMPARE(logged(QStringLiteral("cmd=unlock&id=1001")), 1);
        QCOMPARE(form.lockedId(), -1LL);
        QVERIFY(!form.isVisible());
    }

    // The progress label names each row's patient, and the dialog is wide
    // enough for it.
    void progressLabel()
    {
        ImpForm form;
        QVERIFY(load(form, QStringLiteral("002"),
            QStringLiteral("1|1|0000/0000000|254|2|1|1001||70.5|120|||\n"
                           "1|1|0000/0000000|254|2|1|1002||70.5|120|||\n")));
        QStringList labels;
        bool fits = true;
        connect(&form, &ImpForm::RequestProcessed, &form, [&form, &labels, &fits](int) {
            const QProgressDialog *p = form.findChild<QProgressDialog *>();
            if (!p || labels.contains(p->labelText()))
                return;
            labels.append(p->labelText());
            fits = fits && p->width() >= p->sizeHint().width();
        });
        QVERIFY(run(form, 0, 0));
        QCOMPARE(labels,
            QStringList({ QStringLiteral("Importing records for ID 1001..."),
                QStringLiteral("Importing records for ID 1002...") }));
        QVERIFY(fits);
    }

    // A refused release of the previous patient's lock does not hold the
    // next group: the handle ended, so the next lock refused is told as
    // held by another user, counted, and its group rejected.
    void unlockAndLockFail()
    {
        ImpForm form;
        QVERIFY(load(form, QStringLiteral("002"),
            QStringLiteral("1|1|0000/0000000|254|2|1|1001||70.5|120|||\n"
                           "1|1|0000/0000000|254|2|1|1002||70.5|120|||\n")));
        int replies = 0;
        connect(&form, &ImpForm::RequestProcessed, &form, [this, &replies](int) {
            if (++replies == 2) {
                server.faultStatus(QStringLiteral("unlock"), 500, QStringLiteral("Server Error"));
                server.faultStatus(QStringLiteral("lock"), 409, QStringLiteral("Locked"));
            }
        });
        QVERIFY(run(form, 0, 0));
        QVERIFY2(form.runLog().contains(QStringLiteral("locked by another user")), qPrintable(form.runLog()));
        QCOMPARE(form.runCounters().value(4), 1);
        QCOMPARE(form.rejectList(), QList<int>({ 0, 1 }));
        QCOMPARE(logged(QStringLiteral("cmd=lock&id=1002")), 1);
        QCOMPARE(form.lockedId(), -1LL);
        QVERIFY(demo.db->handledLocks().isEmpty());
    }
};

OST_TEST(ImpRunTest)

#include "tst_imprun.moc"
