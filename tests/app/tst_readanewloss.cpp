// The Data page's save after the session lost the patient's lock takes the
// lock again and reads the page anew; the lock lost once more while that
// read waits is not forgotten. Through the real main window against the
// stand-in server: the second loss comes from a refused upload while the
// lock's retake is answered, so that the read goes after the session set up
// again took the lock back, and another session may change the page in the
// gap between.

#include "AttachSteps.h"
#include "FreshStoreRoadTest.h"
#include "HangGuard.h"
#include "HeldByAnotherSession.h"
#include "MainWindowRoadTest.h"
#include "MainWindowSession.h"
#include "OstTest.h"
#include "VxServerProcess.h"

#include "dataview/DataForm.h"
#include "dataview/ImgView.h"
#include "entry/gui/FieldWidget.h"
#include "entry/gui/VXlineWidget.h"
#include "net/DB.h"
#include "widgets/ModalSeam.h"

#include <QSignalSpy>
#include <QThread>
#include <QTimer>

namespace {

// The index of the first line at or after `from` holding `text`; -1 if none.
qsizetype lineWith(const QList<QByteArray> &lines, const QByteArray &text, qsizetype from = 0)
{
    for (qsizetype i = qMax<qsizetype>(from, 0); i < lines.size(); ++i)
        if (lines.at(i).contains(text))
            return i;
    return -1;
}

// Patient 1001's baseline vital signs, the page each test saves.
const QByteArray keys = "id=1001&visit=1&plate=2";

// The main window signed in as the monitor, its Data view showing the
// vital signs page opened from the record tree and Weight 81 typed over
// it, the field left by Tab as a user leaves it; null, with the test's log
// saying which step did not come.
DataForm *weightTypedOnTheVitals(DEdid &w, quint16 port)
{
    DataForm *form = signedInDataView(w, port, QStringLiteral("monitor"), QStringLiteral("Monitor254!"));
    const char *failed = !form                                            ? "the Data view did not open"
        : !openFromTree(form, 1, 1001, 1, 2)                              ? "the page did not open"
        : !typeInto(form, QStringLiteral("Weight"), QStringLiteral("81")) ? "Weight took no typing"
                                                                          : nullptr;
    if (failed) {
        qWarning("%s", failed);
        return nullptr;
    }
    QTest::keyClick(fieldOf(form, QStringLiteral("Weight"))->line_widget, Qt::Key_Tab);
    return form;
}

} // namespace

class ReadAnewLossTest : public FreshStoreRoadTest
{
    Q_OBJECT

private slots:
    // The read goes on the one connection behind the session set up again,
    // so it sees what another session stored in the gap: the save stores
    // nothing over it and says who changed it. Where nobody did, the loss
    // told during the read still stops the save (the read was asked under a
    // lock held since lost): it says so, and the next save stores.
    void aLossToldWhileTheSaveReadsThePageAnewIsNotForgotten_data()
    {
        QTest::addColumn<bool>("changed");
        QTest::newRow("another session changes the page in the second gap") << true;
        QTest::newRow("nobody changes the page") << false;
    }

    void aLossToldWhileTheSaveReadsThePageAnewIsNotForgotten()
    {
        QFETCH(bool, changed);
        const ost::HangGuard guard(240, 20);
        auto w = makeMainWindow();
        DataForm *form = weightTypedOnTheVitals(*w, server.port());
        QVERIFY(form);
        DB *db = w->study->getDB();
        const QString patientLock = DB::lockPath(1001).path();
        const QByteArray before = server.storedPage(keys);
        QVERIFY2(before.contains("|05/11/2026|"), before.constData());

        // The first loss: the resume is refused the patient's lock.
        QCOMPARE(attachsteps::refusedLocksAtResume(server, db, "id=1002&visit=1&plate=3", 1002, 1, 3),
            QStringList { patientLock });

        // The second: the save's retake of the lock is answered late, and
        // meanwhile an upload to a page the site user holds is refused and
        // ends the connection. The read anew waits behind the session set
        // up again, whose study is answered late too: in that gap the
        // patient is free, and another session may change the page.
        const auto holder = attachsteps::siteUserHolding(server, "id=1002&visit=1&plate=3");
        QVERIFY(holder);
        QVERIFY(server.faultStall(QStringLiteral("lock"), 1500));
        QVERIFY(server.clearLog());
        QSignalSpy tookBack(db, &DB::lockTakenBack);
        QSignalSpy refused(db, &DB::lockLost);
        const QByteArray theirBody = attachsteps::changedLine(before, "128", "131");
        QVERIFY(!theirBody.isEmpty());
        QObject upload;
        int step = 0;
        bool readBeforeTheGap = false;
        QTimer poll;
        poll.setInterval(20);
        connect(&poll, &QTimer::timeout, this, [&] {
            const QByteArray log = server.requestLog();
            if (step == 0 && log.contains("cmd=lock&id=1001")) {
                step = 1;
                server.clearFaults();
                server.faultStall(QStringLiteral("setstudy"), 3000);
                attachsteps::sendRefusedUpload(db, &upload, 1002, 1, 3);
            } else if (step == 1 && log.contains("cmd=setstudy")) {
                step = 2;
                readBeforeTheGap = log.contains(QByteArray("cmd=getrecord&" + keys));
                // The reply to the study of the session set up again is
                // held back already; the other session's is not. While this
                // step runs, this client sends nothing more.
                server.clearFaults();
                if (!changed)
                    return;
                // The ended session's patient is free once the server saw
                // its connection close.
                for (int tries = 0; tries < 40 && step == 2; ++tries) {
                    if (attachsteps::storedByAnotherSession(server, "1001", keys, theirBody))
                        step = 3;
                    else
                        QThread::msleep(50);
                }
            }
        });
        poll.start();
        ModalSeam::clear();
        ModalSeam::setNextAnswer(QStringLiteral("AskForm"), 0);
        ModalSeam::setNextAnswer(QStringLiteral("MesgForm"), 1);
        form->slotSaveIncomplete();
        poll.stop();
        server.clearFaults();
        const QString why = ModalSeam::lastText();
        const QByteArray log = server.requestLog();

        // The loss came while the read waited: the lock was taken back, and
        // the read went after it.
        QVERIFY2(step == (changed ? 3 : 2),
            qPrintable(QStringLiteral("stopped at step %1\n%2").arg(step).arg(QString::fromUtf8(log))));
        QVERIFY(!readBeforeTheGap);
        QCOMPARE(tookBack.size(), 1);
        QCOMPARE(tookBack.first().first().toString(), patientLock);
        QVERIFY(refused.isEmpty());
        const QList<QByteArray> lines = log.split('\n');
        const qsizetype resumed = lineWith(lines, "cmd=setstudy");
        const qsizetype readAt = lineWith(lines, QByteArray("cmd=getrecord&" + keys), resumed);
        QVERIFY2(resumed >= 0 && readAt > resumed, log.constData());

        // Nothing stored after the read (the one before is the other
        // session's), the user told why, what was typed kept.
        QVERIFY2(lineWith(lines, "cmd=putrecord", readAt) < 0, log.constData());
        const QByteArray theirs = server.storedPage(keys);
        QCOMPARE(theirs.isEmpty(), false);
        if (changed) {
            QVERIFY2(theirs.contains("|05/11/2026|") && theirs.contains("|131|") && !theirs.contains("|081.0|"),
                theirs.constData());
            QVERIFY2(
                why.startsWith(QLatin1String("The page was not saved: another session changed it (by monitor on ")),
                qPrintable(why));
        } else {
            QCOMPARE(theirs, before);
            QVERIFY2(why.contains(QLatin1String("the session lost its lock again while the page was read anew")),
                qPrintable(why));
        }
        QCOMPARE(fieldOf(form, QStringLiteral("Weight"))->line_widget->text(), QStringLiteral("081.0"));
        QVERIFY(form->imageView()->isValueChanged());

        // The next save, from the page as it now stands, is stored.
        QVERIFY(server.clearLog());
        if (changed) {
            ModalSeam::setNextAnswer(QStringLiteral("AskForm"), 1);
            form->slotSaveIncomplete();
            QCOMPARE(ModalSeam::lastDialog(), QStringLiteral("AskForm"));
            QCOMPARE(fieldOf(form, QStringLiteral("SystolicBP"))->line_widget->text(), QStringLiteral("131"));
            QVERIFY(!form->imageView()->isValueChanged());
            QVERIFY(typeAndLeave(form, QStringLiteral("Weight"), QStringLiteral("82")));
        }
        ModalSeam::setNextAnswer(QStringLiteral("AskForm"), 0);
        ModalSeam::setNextAnswer(QStringLiteral("MesgForm"), 1);
        form->slotSaveIncomplete();
        const QByteArray now = server.storedPage(keys);
        QVERIFY2(now.startsWith("d|2|") && now.contains(changed ? "|05/11/2026|082.0|131|" : "|05/11/2026|081.0|128|"),
            qPrintable(QString::fromUtf8(now) + QStringLiteral("\n") + ModalSeam::lastText() + QStringLiteral("\n")
                + QString::fromUtf8(server.requestLog())));
        QVERIFY(!form->imageView()->isValueChanged());
    }

    // The first loss takes the patient's lock back at once, so the save
    // reads the page anew at once, and that read is answered late. Behind
    // it, an upload the server refuses ends the connection; the session set
    // up again waits for the patient, which the monitor's other session
    // holds, stores over (or not) and lets go. The read was answered before
    // the loss, under the hold that ended: nothing is stored from it, and
    // the page says the lock was lost again while it was read anew. The
    // next save reads the page under the hold taken back: over the other
    // session's change nothing is stored and the page says who changed it;
    // where nothing changed, what was typed is stored.
    void aReadAnewAnsweredBeforeALossStoresNothingFromIt_data()
    {
        QTest::addColumn<bool>("changed");
        QTest::newRow("another session changes the page during the resume") << true;
        QTest::newRow("nobody changes the page") << false;
    }

    void aReadAnewAnsweredBeforeALossStoresNothingFromIt()
    {
        QFETCH(bool, changed);
        const ost::HangGuard guard(240, 20);
        auto w = makeMainWindow();
        DataForm *form = weightTypedOnTheVitals(*w, server.port());
        QVERIFY(form);
        DB *db = w->study->getDB();
        const QString patientLock = DB::lockPath(1001).path();
        const QByteArray before = server.storedPage(keys);
        const QByteArray theirBody = changed ? attachsteps::changedLine(before, "128", "131") : QByteArray();
        QVERIFY(!changed || !theirBody.isEmpty());

        // The first loss: the lock is taken back at once.
        QVERIFY(attachsteps::resumedWith(
            server, db, "id=1002&visit=1&plate=3", 1002, 1, 3, QByteArray(), { patientLock }, {}));

        // The second, once the save's read anew is asked and answered late.
        HeldByAnotherSession held(server, db);
        QVERIFY(server.faultStall(QStringLiteral("getrecord"), 1500));
        QVERIFY(server.clearLog());
        int step = 0;
        QTimer poll;
        poll.setInterval(20);
        connect(&poll, &QTimer::timeout, this, [&] {
            if (step != 0 || !server.requestLog().contains(QByteArray("cmd=getrecord&" + keys)))
                return;
            step = 1;
            if (!held.begin("id=1002&visit=1&plate=3", 1002, 1, 3, "1001", { patientLock }))
                return;
            step = 2;
            if (held.letGo(changed ? keys : QByteArray(), theirBody))
                step = 3;
        });
        poll.start();
        ModalSeam::clear();
        ModalSeam::setNextAnswer(QStringLiteral("AskForm"), 0);
        ModalSeam::setNextAnswer(QStringLiteral("MesgForm"), 1);
        form->slotSaveIncomplete();
        poll.stop();
        server.clearFaults();
        const QString why = ModalSeam::lastText();
        const QByteArray log = server.requestLog();
        const QList<QByteArray> lines = log.split('\n');
        QVERIFY2(step == 3, qPrintable(QStringLiteral("stopped at step %1\n%2").arg(step).arg(QString::fromUtf8(log))));

        // The read went, and was answered, before the upload that ended the
        // connection. Nothing was stored from it: the page says the lock was
        // lost again while the page was read anew, what was typed kept.
        const qsizetype firstRead = lineWith(lines, QByteArray("cmd=getrecord&" + keys));
        const qsizetype upload = lineWith(lines, "cmd=attachsecondary");
        QVERIFY2(firstRead >= 0 && firstRead < upload, log.constData());
        QVERIFY2(lineWith(lines, "|081.0|") < 0, log.constData());
        QVERIFY2(why.contains(QLatin1String("the session lost its lock again while the page was read anew")),
            qPrintable(why));
        QCOMPARE(fieldOf(form, QStringLiteral("Weight"))->line_widget->text(), QStringLiteral("081.0"));
        QVERIFY(form->imageView()->isValueChanged());
        const QByteArray theirs = server.storedPage(keys);
        if (changed)
            QVERIFY2(theirs.contains("|05/11/2026|") && theirs.contains("|131|") && !theirs.contains("|081.0|"),
                theirs.constData());
        else
            QCOMPARE(theirs, before);

        // The next save reads the page under the hold taken back: over the
        // other session's change it stores nothing and says who changed it;
        // else it stores what was typed.
        QVERIFY(server.clearLog());
        ModalSeam::clear();
        ModalSeam::setNextAnswer(QStringLiteral("AskForm"), 0);
        ModalSeam::setNextAnswer(QStringLiteral("MesgForm"), 1);
        form->slotSaveIncomplete();
        const QList<QByteArray> next = server.requestLog().split('\n');
        const QByteArray now = server.storedPage(keys);
        const qsizetype readAgain = lineWith(next, QByteArray("cmd=getrecord&" + keys));
        const qsizetype ours = lineWith(next, "|081.0|");
        if (changed) {
            QVERIFY2(ours < 0 && now == theirs, now.constData());
            QVERIFY2(ModalSeam::lastText().contains(QLatin1String("another session changed it (by monitor on ")),
                qPrintable(ModalSeam::lastText()));
            return;
        }
        QVERIFY2(readAgain >= 0 && ours > readAgain && now.contains("|05/11/2026|081.0|128|"),
            qPrintable(ModalSeam::lastText() + QStringLiteral("\n") + QString::fromUtf8(now)));
        QVERIFY(!form->imageView()->isValueChanged());
    }
};
OST_TEST(ReadAnewLossTest)

#include "tst_readanewloss.moc"
