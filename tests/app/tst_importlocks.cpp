// The List view's data import through the real main window against the
// stand-in server: its patient lock held through a handle across a resume
// that refused it, and no page written over a change it did not read; and
// the Data page's next save after the import replaced the open page, which
// stores nothing over what the import stored without saying so.

#include "AttachSteps.h"
#include "FreshStoreRoadTest.h"
#include "HangGuard.h"
#include "MainWindowRoadTest.h"
#include "MainWindowSession.h"
#include "OstTest.h"
#include "SignedDemo.h"
#include "TestSupport.h"
#include "VxServerProcess.h"

#include "app/menus/DataMenu.h"
#include "app/menus/EdcMenu.h"
#include "dataview/DataForm.h"
#include "dataview/ImgView.h"
#include "entry/gui/FieldWidget.h"
#include "entry/gui/VXlineWidget.h"
#include "import/gui/ImpForm.h"
#include "import/gui/ImpSave.h"
#include "model/Study.h"
#include "net/DB.h"
#include "net/EdcRequest.h"
#include "widgets/ModalSeam.h"

#include <QTest>
#include <QTimer>

#include <memory>

namespace {

// The systolic value of a stored vital signs page's record line (its
// values: visit date, weight, systolic, ...).
QByteArray systolicOf(const QByteArray &page)
{
    return page.left(page.indexOf('\n')).split('|').value(10);
}

QByteArray vitalsKeys(quint64 id, int visit)
{
    return "id=" + QByteArray::number(id) + "&visit=" + QByteArray::number(visit) + "&plate=2";
}

} // namespace

class ImportLocksTest : public FreshStoreRoadTest
{
    Q_OBJECT

    // The import of the rows up to its run, in the mode (1 Replace, 2
    // Merge); the wizard, null where a step did not come.
    ImpForm *importUpToRun(DEdid &w, const QByteArray &rows, int mode)
    {
        ImpForm *form = attachsteps::importUpToSave(
            w, home.filePath(QStringLiteral("rows.dat")), rows, home.filePath(QStringLiteral("import.log")), mode == 1);
        if (!form)
            return nullptr;
        if (mode == 2)
            form->findChild<ImpSave *>()->mergeCk->setChecked(true);
        return form;
    }

    // Runs the import; its log's text.
    QString run(ImpForm *form)
    {
        QFile::remove(home.filePath(QStringLiteral("import.log")));
        ModalSeam::setNextAnswer(QStringLiteral("ImpSave"), QDialog::Accepted);
        ModalSeam::setNextAnswer(QStringLiteral("MesgForm"), 1);
        form->slotSaveDataBase();
        return QString::fromUtf8(ost::fileBytes(home.filePath(QStringLiteral("import.log"))));
    }

private slots:
    void aResumeRefusingThePatientLeavesNoPageWrittenUnread_data()
    {
        QTest::addColumn<int>("mode");
        QTest::newRow("merge") << 2;
        QTest::newRow("replace") << 1;
    }

    // Patient 1002's vital signs of visits 1 to 4 hold systolic 120. The
    // import of the four visits (weight 74.5) holds the patient's lock; the
    // write of visit 1 is held while an upload is refused and the session
    // set up again is refused the patient's lock. The import's handle
    // outlives the loss: its next write goes through the gate, which takes
    // the lock again, reads the page anew and writes; the lock is the
    // import's again from then on, so another session that asks for it
    // while the import reads visit 4 is refused, and stores nothing. What
    // each page holds is what the import read under a hold, and the
    // session holds no lock once the run ends.
    void aResumeRefusingThePatientLeavesNoPageWrittenUnread()
    {
        QFETCH(int, mode);
        const ost::HangGuard guard(240, 10);
        attachsteps::DataView v;
        QVERIFY(v.open(server.port()));
        EdcRequest request(v.db);
        request.study = v.w->study;
        for (unsigned visit = 1; visit <= 4; ++visit)
            QVERIFY2(
                request.putRecord(1002, 2, visit,
                    QStringLiteral("d|1|1|0000/0000000|254|2|%1|1002|05/11/2026|70.0|120||0|1|*|*|\r\n").arg(visit),
                    PageCopy()),
                qPrintable(request.message));
        for (int visit = 1; visit <= 4; ++visit)
            QCOMPARE(systolicOf(server.storedPage(vitalsKeys(1002, visit))), QByteArray("120"));

        ImpForm *imp = importUpToRun(*v.w,
            "1|1|0000/0000000|254|2|1|1002||74.5|||\n1|1|0000/0000000|254|2|2|1002||74.5|||\n"
            "1|1|0000/0000000|254|2|3|1002||74.5|||\n1|1|0000/0000000|254|2|4|1002||74.5|||\n",
            mode);
        QVERIFY(imp);
        QVERIFY(server.clearLog());

        // The loss, while the write of visit 1 is held; then, once visit 3
        // is stored, another session's try while the read of visit 4 is
        // held.
        QStringList lost;
        bool lossDone = false;
        bool visit3Seen = false;
        int otherAsked = 0;
        int replies = 0;
        connect(imp, &ImpForm::RequestProcessed, imp, [&](int) {
            ++replies;
            if (replies == 2) {
                // The lock and visit 1's read answered: its write is next.
                QVERIFY(server.faultStall(QStringLiteral("putrecord"), 3000));
                QTimer::singleShot(300, imp, [&] {
                    lost = attachsteps::refusedLocksAtResume(server, v.db, "id=1001&visit=1&plate=3", 1001, 1, 3);
                    lossDone = true;
                });
                return;
            }
            if (!lossDone || visit3Seen)
                return;
            if (server.storedPage(vitalsKeys(1002, 3)).contains("|074.5|")) {
                visit3Seen = true;
                QVERIFY(server.faultStall(QStringLiteral("getrecord"), 2000));
                QTimer::singleShot(400, imp, [&] {
                    otherAsked = ost::anotherSessionAsks(server.port(), DB::lockPath(1002).path());
                    if (otherAsked == 200)
                        QVERIFY(attachsteps::storedByAnotherSession(server, "1002", vitalsKeys(1002, 4),
                            attachsteps::changedLine(server.storedPage(vitalsKeys(1002, 4)), "120", "131")));
                    server.clearFaults();
                });
            }
        });
        const QString log = run(imp);
        server.clearFaults();
        QVERIFY2(lossDone, "the upload was never refused");
        QCOMPARE(lost, QStringList { DB::lockPath(1002).path() });
        QVERIFY2(visit3Seen, qPrintable(log));
        const QByteArray wire = server.requestLog();

        // The first write after the loss went through the gate, which took
        // the patient's lock again; visit 3 was read under that hold, and
        // written.
        const qsizetype put3 = wire.indexOf("cmd=putrecord&id=1002&visit=3&plate=2");
        QVERIFY2(put3 >= 0, wire.constData());
        const QByteArray before3 = wire.left(put3);
        const qsizetype relock = before3.lastIndexOf("GET /DEdid?cmd=lock&id=1002\n");
        QVERIFY2(
            relock >= 0 && before3.indexOf("cmd=getrecord&id=1002&visit=3&plate=2", relock) > relock, wire.constData());
        QVERIFY2(server.storedPage(vitalsKeys(1002, 3)).contains("|074.5|"), qPrintable(log));

        // The lock was the import's again: the other session was refused
        // it, and visit 4 holds the import's write of what it read.
        QCOMPARE(otherAsked, 409);
        const QByteArray page4 = server.storedPage(vitalsKeys(1002, 4));
        QVERIFY2(page4.contains("|074.5|"), page4.constData());
        // (A blank cell of the row blanks the value, merged or replaced.)
        QCOMPARE(systolicOf(page4), QByteArray());

        // Nothing of the run holds a lock now: the session holds none, and
        // another session gets the patient.
        QVERIFY2(v.db->handledLocks().isEmpty(), qPrintable(v.db->handledLocks().join(' ')));
        QTRY_COMPARE(ost::anotherSessionAsks(server.port(), DB::lockPath(1002).path()), 200);

        // An ordinary import of visit 2 afterwards stores it.
        ImpForm *again = importUpToRun(*v.w, "1|1|0000/0000000|254|2|2|1002||76.0|||\n", mode);
        QVERIFY(again);
        const QString second = run(again);
        QVERIFY2(server.storedPage(vitalsKeys(1002, 2)).contains("|076.0|"), qPrintable(second));
        QVERIFY(v.db->handledLocks().isEmpty());
    }

    // The Data page holds patient 1001 with its baseline vital signs open
    // (systolic 128) and saves it; the import, in mode Replace, stores the
    // page with systolic 140. Back on the Data page a value is typed and
    // the page saved: the save does not store the page's older values over
    // the import's, and says why; the store keeps 140. The page opened
    // again, as the server holds it, saves what is typed over it.
    void theOpenPagesSaveDoesNotStoreOverTheImportsReplace()
    {
        const ost::HangGuard guard(180, 10);
        attachsteps::DataView v;
        QVERIFY(v.open(server.port()));
        const QByteArray keys = vitalsKeys(1001, 1);
        QCOMPARE(systolicOf(server.storedPage(keys)), QByteArray("128"));
        QVERIFY(openFromTree(v.form, 1, 1001, 1, 2));
        QVERIFY(typeAndLeave(v.form, QStringLiteral("Weight"), QStringLiteral("81")));
        ModalSeam::clear();
        ModalSeam::setNextAnswer(QStringLiteral("AskForm"), 0);
        ModalSeam::setNextAnswer(QStringLiteral("MesgForm"), 1);
        v.form->slotSaveIncomplete();
        QVERIFY2(server.storedPage(keys).contains("|081.0|128|"), server.storedPage(keys).constData());
        QVERIFY(openFromTree(v.form, 1, 1001, 1, 2));

        ImpForm *imp = importUpToRun(*v.w, "1|1|0000/0000000|254|2|1|1001|05/11/2026|81.0|140|||\n", 1);
        QVERIFY(imp);
        const QString log = run(imp);
        const QByteArray imported = server.storedPage(keys);
        QVERIFY2(systolicOf(imported) == "140", qPrintable(log + QString::fromLatin1(imported)));

        QVERIFY(showView(*v.w, 2));
        QVERIFY(typeAndLeave(v.form, QStringLiteral("Weight"), QStringLiteral("82")));
        ModalSeam::clear();
        QStringList told;
        ModalSeam::setOnShown([&told](const QString &) { told << ModalSeam::lastText(); });
        // Asked whether to open the page as it now stands: yes.
        ModalSeam::setNextAnswer(QStringLiteral("AskForm"), 1);
        v.form->slotSaveIncomplete();
        ModalSeam::setOnShown(nullptr);
        const QByteArray after = server.storedPage(keys);
        QCOMPARE(systolicOf(after), QByteArray("140"));
        QVERIFY2(!after.contains("|082.0|"), after.constData());
        QVERIFY2(told.join(QLatin1Char('\n')).contains(QLatin1String("this session stored it")),
            qPrintable(told.join(QLatin1Char('\n'))));

        // Opened as the server holds it, the page saves what is typed.
        QCOMPARE(fieldOf(v.form, QStringLiteral("Weight"))->line_widget->text().trimmed(), QStringLiteral("081.0"));
        ModalSeam::clear();
        QVERIFY(typeAndLeave(v.form, QStringLiteral("Weight"), QStringLiteral("83")));
        ModalSeam::setNextAnswer(QStringLiteral("AskForm"), 0);
        ModalSeam::setNextAnswer(QStringLiteral("MesgForm"), 1);
        v.form->slotSaveIncomplete();
        const QByteArray saved = server.storedPage(keys);
        QVERIFY2(saved.contains("|083.0|140|"), saved.constData());
        QVERIFY(v.db->handledLocks().contains(DB::lockPath(1001).path()));
    }
};

OST_TEST(ImportLocksTest)

#include "tst_importlocks.moc"
