#include "FaxFixture.h"
#include "HangGuard.h"

#include "entry/EDC.h"
#include "entry/gui/VXlineWidget.h"
#include "fax/FaxKeyForm.h"

#include <QSignalSpy>

// The Faxes page across a connection set up again whose page lock the
// server refused: the page stays open with what was typed, and its lock is
// taken again before it is saved.
class FaxResumeTest : public QObject
{
    Q_OBJECT
    ost::VxServerProcess server;
    // A step that lost its road fails by name: a dialog no one answers at
    // once, anything else before the suite's timeout.
    std::unique_ptr<ost::HangGuard> guard;

private slots:
    void initTestCase() { OST_START_TRUSTED_SERVER(server); }

    void init()
    {
        guard = std::make_unique<ost::HangGuard>(
            qPrintable(QStringLiteral("FaxResumeTest::%1").arg(QLatin1String(QTest::currentTestFunction()))), 280, 20);
    }

    void cleanup()
    {
        server.clearFaults();
        ModalSeam::clear();
        guard.reset();
    }

    // A raw entry page keyed 2001/1/2 and locked, a weight typed. An upload
    // the server refuses at once (the page it goes to is another session's)
    // ends the connection; the session set up again is refused the page's
    // lock. While another session holds it the save is refused in the
    // server's words and stores nothing; once it is free the save takes the
    // lock and stores the page, which is then this session's again.
    void aLockLostAtResumeIsTakenAgainBeforeTheSave()
    {
        FaxSession s;
        FieldWidget *weight = nullptr;
        std::unique_ptr<ost::VxHttpClient> other;
        typedAndLockLost(s, 1, weight, other);
        if (QTest::currentTestFailed())
            return;
        const QByteArray keys = "id=2001&visit=1&plate=2";
        const QByteArray before = server.storedPage(keys);
        ModalSeam::setNextAnswer(QStringLiteral("MesgForm"), 1);
        QVERIFY(!s.view->save(FaxView::SAVE_INCOMPLETE));
        QVERIFY2(s.view->lastSaveError().contains(QLatin1String("Locked by another user: monitor")),
            qPrintable(s.view->lastSaveError()));
        QCOMPARE(server.storedPage(keys), before);
        QCOMPARE(weight->line_widget->text(), QStringLiteral("083.4"));

        QCOMPARE(other->get("/DEdid?cmd=unlock&" + keys).status, 200);
        ModalSeam::setNextAnswer(QStringLiteral("MesgForm"), 1);
        QVERIFY2(s.view->save(FaxView::SAVE_INCOMPLETE), qPrintable(s.view->lastSaveError()));
        const QByteArray line = server.storedPage(keys);
        QVERIFY2(line.startsWith("d|2|") && line.contains("|083.4|"), line.constData());
        QCOMPARE(other->get("/DEdid?cmd=lock&" + keys).status, 409);
        s.tree->unlockAll();
        QTRY_COMPARE(other->get("/DEdid?cmd=lock&" + keys).status, 200);
        QCOMPARE(other->get("/DEdid?cmd=unlock&" + keys).status, 200);
        s.view->hide();
    }

    // The same page, its lock lost: another session takes the keys, stores
    // a page under them and lets them go. The save takes the lock again,
    // reads the keys anew and finds the other session's page there: it
    // stores nothing over it, says who stored it, keeps what was typed, and
    // at each save again until the keys are checked anew, which the user
    // may ask for at once.
    void aPageStoredWhileTheLockWasLostIsNotSavedOver()
    {
        FaxSession s;
        FieldWidget *weight = nullptr;
        std::unique_ptr<ost::VxHttpClient> other;
        typedAndLockLost(s, 3, weight, other);
        if (QTest::currentTestFailed())
            return;
        const QByteArray keys = "id=2001&visit=3&plate=2";
        QCOMPARE(other
                     ->post("/DEdid?cmd=putrecord&" + keys,
                         "d|2|1|0000/0000000|254|2|3|2001|01/12/2026|070.0|140|77|1|2|*|*|\r\n")
                     .status,
            200);
        QCOMPARE(other->get("/DEdid?cmd=unlock&" + keys).status, 200);
        const QByteArray theirs = server.storedPage(keys);
        QVERIFY2(theirs.contains("|070.0|140|77|1|2|monitor "), theirs.constData());

        QSignalSpy reopen(s.view.get(), &FaxView::ReopenPageAsStored);
        for (const int answer : { 0, 1 }) {
            ModalSeam::setNextAnswer(QStringLiteral("AskForm"), answer);
            QVERIFY(!s.view->save(FaxView::SAVE_INCOMPLETE));
            QCOMPARE(ModalSeam::lastTitle(), QStringLiteral("Ostrella - Save Error"));
            const QString told = ModalSeam::lastText();
            QVERIFY2(told.startsWith(QLatin1String("<b>Patient 2001, visit 3, plate 2:</b> The page was not saved: "
                                                   "another session changed it (by monitor on "))
                    && told.contains(QLatin1String("Check the page's keys again")),
                qPrintable(told));
            QVERIFY2(s.view->lastSaveError().contains(QLatin1String("another session changed it")),
                qPrintable(s.view->lastSaveError()));
            QCOMPARE(server.storedPage(keys), theirs);
            QCOMPARE(weight->line_widget->text(), QStringLiteral("083.4"));
            QCOMPARE(reopen.count(), answer);
        }
        s.tree->unlockAll();
        s.view->hide();
    }

    // A saved page at 2002/2/2 has its keys changed through the key
    // dialog. While the dialog asks how to save the moved page, the session
    // loses the lock of the new keys 2002/3/2, and another session stores
    // a page there and lets it go: the change takes the lock again, reads
    // the new keys anew and finds that page, moves nothing onto it and
    // says who stored it; the page stays at its own keys. Changed to
    // 2002/4/2 with the lock lost the same way and nothing stored there,
    // the change goes through.
    void aKeyChangeReadsTheNewKeysAnewOnceTheirLockIsTakenAgain()
    {
        FaxSession s;
        QVERIFY(s.open(server.port()));
        const std::unique_ptr<ost::VxHttpClient> other = ost::studySession(server.port());
        QVERIFY(other);
        QCOMPARE(other
                     ->post("/DEdid?cmd=putrecord&id=2002&visit=2&plate=2",
                         "d|2|1|0000/0000000|254|2|2|2002|03/12/2026|071.0|130|80|0|2|*|*|\r\n")
                     .status,
            200);
        FaxTreeItem *item = s.tree->openTriggerPlate(2002, 2, 2);
        QVERIFY(item);
        item->setFaxStatus(FAX_INCOMPLETE, true);
        s.view->drawPlate(2, item, false, true, true);
        FaxKeyForm *form = s.view->keyForm;
        QVERIFY(form);
        const auto changeTo = [&](int visit, const std::function<void()> &whileAsked) {
            form->setFaxItem(item, 1, 0);
            form->newVnum->setText(QString::number(visit));
            form->rsnVal->setPlainText(QStringLiteral("wrong visit"));
            ModalSeam::setOnShown([&](const QString &dialog) {
                if (dialog != QLatin1String("SaveForm"))
                    return;
                ModalSeam::setOnShown({});
                loseTheLockOf(s, 2002, visit);
                whileAsked();
            });
            ModalSeam::setNextAnswer(QStringLiteral("MesgForm"), 1);
            ModalSeam::setNextAnswer(QStringLiteral("SaveForm"), 2);
            ModalSeam::setNextAnswer(QStringLiteral("MesgForm"), 1);
            form->slotOk();
            ModalSeam::setOnShown({});
        };

        changeTo(3, [&] {
            QCOMPARE(other->get("/DEdid?cmd=lock&id=2002&visit=3&plate=2").status, 200);
            QCOMPARE(other
                         ->post("/DEdid?cmd=putrecord&id=2002&visit=3&plate=2",
                             "d|2|1|0000/0000000|254|2|3|2002|01/12/2026|070.0|140|77|1|2|*|*|\r\n")
                         .status,
                200);
            QCOMPARE(other->get("/DEdid?cmd=unlock&id=2002&visit=3&plate=2").status, 200);
        });
        if (QTest::currentTestFailed())
            return;
        QVERIFY2(s.view->lastSaveError().contains(QLatin1String("another session changed it (by monitor on "))
                && s.view->lastSaveError().contains(QLatin1String("Change the keys again")),
            qPrintable(s.view->lastSaveError()));
        QVERIFY(!form->holdsNewKeysLock());
        QVERIFY(server.storedPage("id=2002&visit=2&plate=2").contains("|03/12/2026|071.0|"));
        QVERIFY(server.storedPage("id=2002&visit=3&plate=2").contains("|01/12/2026|070.0|"));
        QCOMPARE(item->text(FaxTreeItem::ColVisit), QStringLiteral("2"));

        changeTo(4, [] {});
        if (QTest::currentTestFailed())
            return;
        QVERIFY2(s.view->lastSaveError().isEmpty(), qPrintable(s.view->lastSaveError()));
        QCOMPARE(item->text(FaxTreeItem::ColVisit), QStringLiteral("4"));
        QVERIFY(server.storedPage("id=2002&visit=2&plate=2").isEmpty());
        // (The row was made for the test: its record carries none of the
        // stored values.)
        const QByteArray moved = server.storedPage("id=2002&visit=4&plate=2");
        QVERIFY2(moved.startsWith("d|2|1|") && moved.split('|').value(6).toInt() == 4, moved.constData());
        QVERIFY(s.tree->isLocked(2002, 4, 2));
        QCOMPARE(other->get("/DEdid?cmd=lock&id=2002&visit=4&plate=2").status, 409);
        s.tree->unlockAll();
    }

    // A raw entry page keyed 2001/2/2, locked, then keyed 2001/4/2 on the
    // list, whose lock the list takes beside the first; a weight typed.
    // The session set up again is refused the lock of 2001/2/2 and takes
    // that of 2001/4/2 back; another session stores a page at 2001/2/2,
    // which this save does not write: the save neither takes nor reads
    // 2001/2/2, reads 2001/4/2 anew and stores the page there.
    void onlyThePagesASaveWritesAreCheckedAndNamed()
    {
        FaxSession s;
        FieldWidget *weight = nullptr;
        std::unique_ptr<ost::VxHttpClient> other;
        typedAndLockLost(s, 2, weight, other, [&] {
            FaxTreeItem *row = s.tree->faxItem(0);
            row->setText(FaxTreeItem::ColVisit, QStringLiteral("4"));
            FaxView::x_vst = 4;
            s.view->verifyKeys = true;
            QVERIFY(s.view->verifyAndLockNewKeys());
            QVERIFY(s.tree->isLocked(2001, 2, 2) && s.tree->isLocked(2001, 4, 2));
        });
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(other
                     ->post("/DEdid?cmd=putrecord&id=2001&visit=2&plate=2",
                         "d|2|1|0000/0000000|254|2|2|2001|01/12/2026|070.0|140|77|1|2|*|*|\r\n")
                     .status,
            200);
        QCOMPARE(other->get("/DEdid?cmd=unlock&id=2001&visit=2&plate=2").status, 200);
        const QByteArray theirs = server.storedPage("id=2001&visit=2&plate=2");
        QVERIFY(server.clearLog());
        ModalSeam::setNextAnswer(QStringLiteral("MesgForm"), 1);
        ModalSeam::setNextAnswer(QStringLiteral("AskForm"), 0);
        QVERIFY2(s.view->save(FaxView::SAVE_INCOMPLETE), qPrintable(s.view->lastSaveError()));
        const QByteArray log = server.requestLog();
        const QByteArray line = server.storedPage("id=2001&visit=4&plate=2");
        QVERIFY2(line.startsWith("d|2|") && line.contains("|083.4|"), line.constData());
        QCOMPARE(server.storedPage("id=2001&visit=2&plate=2"), theirs);
        QVERIFY2(log.contains("cmd=getrecord&id=2001&visit=4&plate=2")
                && log.indexOf("cmd=getrecord&id=2001&visit=4&plate=2") < log.indexOf("cmd=putrecord&id=2001&visit=4")
                && !log.contains("cmd=lock&id=2001&visit=2&plate=2")
                && !log.contains("cmd=getrecord&id=2001&visit=2&plate=2"),
            log.constData());
        s.tree->unlockAll();
        s.view->hide();
    }

    // The same page, its lock lost and free again, but the keys cannot be
    // read again (the server answers their read 500): whether another
    // session stored a page there cannot be ruled out, so the save stores
    // nothing and says the page could not be read again, in the server's
    // words, keeping what was typed. Once the keys read again, the save
    // stores the page.
    void aPageThatCannotBeReadAgainIsNotSavedOver()
    {
        FaxSession s;
        FieldWidget *weight = nullptr;
        std::unique_ptr<ost::VxHttpClient> other;
        typedAndLockLost(s, 99, weight, other);
        if (QTest::currentTestFailed())
            return;
        const QByteArray keys = "id=2001&visit=99&plate=2";
        QCOMPARE(other->get("/DEdid?cmd=unlock&" + keys).status, 200);
        const QByteArray before = server.storedPage(keys);
        QVERIFY(server.faultStatusWhere(QStringLiteral("getrecord"), QStringLiteral("id"), QStringLiteral("2001"), 500,
            QStringLiteral("The store is busy")));
        QVERIFY(server.clearLog());
        ModalSeam::setNextAnswer(QStringLiteral("AskForm"), 0);
        ModalSeam::setNextAnswer(QStringLiteral("MesgForm"), 1);
        QVERIFY(!s.view->save(FaxView::SAVE_INCOMPLETE));
        const QString told = s.view->lastSaveError();
        QVERIFY2(told.contains(QLatin1String("could not be read again"))
                && told.contains(QLatin1String("The store is busy")),
            qPrintable(told));
        QVERIFY2(!server.requestLog().contains("cmd=putrecord"), server.requestLog().constData());
        QVERIFY(server.clearFaults());
        QCOMPARE(server.storedPage(keys), before);
        QCOMPARE(weight->line_widget->text(), QStringLiteral("083.4"));

        ModalSeam::clear();
        ModalSeam::setNextAnswer(QStringLiteral("MesgForm"), 1);
        QVERIFY2(s.view->save(FaxView::SAVE_INCOMPLETE), qPrintable(s.view->lastSaveError()));
        const QByteArray line = server.storedPage(keys);
        QVERIFY2(line.startsWith("d|2|") && line.contains("|083.4|"), line.constData());
        s.tree->unlockAll();
        s.view->hide();
    }

private:
    // An upload the server refuses at once (the page it goes to is another
    // session's) ends the connection, and the session set up again is
    // refused the lock of the page <patient>/<visit>/2, its only one lost.
    void loseTheLockOf(FaxSession &s, qint64 patient, int visit)
    {
        const std::unique_ptr<ost::VxHttpClient> pageHolder
            = ost::studySession(server.port(), QStringLiteral("siteuser"), QStringLiteral("Site254go"));
        QVERIFY(pageHolder);
        QCOMPARE(pageHolder->get("/DEdid?cmd=lock&id=1001&visit=1&plate=2").status, 200);
        QVERIFY(server.faultStatusWhere(QStringLiteral("lock"), QStringLiteral("visit"), QString::number(visit), 500,
            QStringLiteral("The store is busy")));
        auto faults = qScopeGuard([this] { server.clearFaults(); });
        QSignalSpy lockLost(s.db.get(), &DB::lockLost);
        QSignalSpy told(s.db.get(), &DB::resumeRefused);
        QSignalSpy lost(s.db.get(), &DB::disconnected);
        SignInSink attach;
        s.db->attachSecondary(
            &attach, QStringLiteral("2612/0098001"), QStringLiteral("pdf"), 1001, 2, 1, QByteArray(64 << 20, 'x'),
            PageCopy());
        QTRY_VERIFY2_WITH_TIMEOUT(!told.isEmpty(), "the session set up again was never refused the page", 60000);
        QCOMPARE(lockLost.count(), 1);
        QCOMPARE(lockLost.first().first().toString(), DB::lockPath(quint64(patient), visit, 2).path());
        QVERIFY(server.clearFaults());
        QVERIFY(lost.isEmpty());
    }

    // A raw entry page keyed 2001/<visit>/2 and locked, a weight typed; then
    // an upload the server refuses at once (the page it goes to is another
    // session's) ends the connection, and the session set up again is
    // refused the page's lock, which another session then takes.
    void typedAndLockLost(FaxSession &s, int visit, FieldWidget *&weight, std::unique_ptr<ost::VxHttpClient> &other,
        const std::function<void()> &beforeTheLoss = {})
    {
        QVERIFY(s.open(server.port()));
        s.tree->buildRawList({ QStringLiteral("0|0|raw data||2|%1|2001|").arg(visit) });
        QCOMPARE(s.tree->faxCount(), 1);
        s.tree->slotAboutToChange(s.tree->faxItem(0));
        QVERIFY(s.view->verifyAndLockNewKeys());
        QVERIFY(s.tree->isLocked(2001, visit, 2));
        s.view->show();
        QVERIFY(QTest::qWaitForWindowExposed(s.view.get()));
        weight = fieldOf(s.view->getDataWidget(), QStringLiteral("Weight"));
        QVERIFY(weight && weight->line_widget);
        QTest::mouseClick(weight->line_widget, Qt::LeftButton);
        QTRY_COMPARE(EDC::currentField(), weight);
        QTest::keyClicks(weight->line_widget, QStringLiteral("083.4"));
        QCOMPARE(weight->line_widget->text(), QStringLiteral("083.4"));
        if (beforeTheLoss) {
            beforeTheLoss();
            if (QTest::currentTestFailed())
                return;
        }

        loseTheLockOf(s, 2001, visit);
        if (QTest::currentTestFailed())
            return;

        other = ost::studySession(server.port());
        QVERIFY(other);
        QTRY_VERIFY2(
            other->get(QByteArray("/DEdid?cmd=lock&id=2001&visit=") + QByteArray::number(visit) + "&plate=2").status
                == 200,
            "the other session never took the page");
    }
};
OST_TEST(FaxResumeTest)

#include "tst_faxresume.moc"
