#include "OstTest.h"
#include "ReviewSteps.h"

#include "../faxview/FaxFixture.h"
#include "HangGuard.h"
#include "HeldByAnotherSession.h"

#include "app/menus/FaxMenu.h"
#include "editcheck/EcTrigger.h"
#include "entry/EDC.h"
#include "entry/gui/FieldWidget.h"
#include "fax/FaxForm.h"
#include "fax/FaxKeyForm.h"
#include "fax/FaxTree.h"
#include "fax/FaxTreeItem.h"
#include "fax/FaxView.h"
#include "fax/SKeyForm.h"
#include "fax/review/ReviewForm.h"
#include "login/EdcUserPerm.h"
#include "login/VXrolePerm.h"
#include "model/Study.h"
#include "net/DB.h"
#include "net/EdcRequest.h"
#include "tasks/EdcTask.h"
#include "widgets/ModalSeam.h"
#include "widgets/VXtreeWidget.h"

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QMenuBar>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTextStream>
#include <QTimer>

#include <algorithm>

namespace {

const QByteArray pageKeys = "id=3001&visit=1&plate=3";
const QByteArray targetKeys = "id=1005&visit=1&plate=3";

enum LockWent { RefusedAtResume, TakenBackAtOnce, TakenBackAfterAnotherHeldIt };

QStringList logLines(ost::VxServerProcess &server)
{
    return QString::fromUtf8(server.requestLog()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// Where the key dialog itself, before anything of the move is asked, took
// back the new keys' lock it lost (where the resume was refused it) and
// read the page at the new keys anew: its own retake, ahead of the write
// gate's reads of the moved page. Empty, else what broke the order.
QString newKeysRetakenFirst(const QStringList &log, bool lockRefused)
{
    const auto first = [&log](const QString &part) {
        for (qsizetype i = 0; i < log.size(); ++i)
            if (log.at(i).contains(part))
                return i;
        return qsizetype(-1);
    };
    const qsizetype newKeysRead = first(QStringLiteral("cmd=getrecord&") + QString::fromLatin1(targetKeys));
    const qsizetype movedRead = first(QStringLiteral("cmd=getrecord&") + QString::fromLatin1(pageKeys));
    const qsizetype locked = first(QStringLiteral("cmd=lock&id=1005"));
    if (newKeysRead < 0)
        return QStringLiteral("the page at the new keys was never read anew");
    if (movedRead >= 0 && movedRead < newKeysRead)
        return QStringLiteral("the moved page was read before the dialog read the page at the new keys");
    if (lockRefused && (locked < 0 || locked > newKeysRead))
        return QStringLiteral("the page at the new keys was read before the dialog took its lock again");
    return QString();
}

bool isPageWrite(const QString &line)
{
    for (const char *cmd : { "cmd=putrecord", "cmd=changekeys", "cmd=newrouterimage", "cmd=attachsecondary" })
        if (line.contains(QLatin1String(cmd)))
            return true;
    return false;
}

// Each write of the log follows a getrecord of every page it touches, sent
// after the last lock of that page's patient before it: empty where so,
// else the write that does not.
QString writeReadBefore(const QStringList &log, const QList<QByteArray> &touched)
{
    for (qsizetype w = 0; w < log.size(); ++w) {
        if (!isPageWrite(log.at(w)))
            continue;
        for (const QByteArray &keys : touched) {
            const QString patient = QString::fromLatin1(keys.left(keys.indexOf('&')));
            qsizetype read = -1;
            qsizetype locked = -1;
            for (qsizetype i = 0; i < w; ++i) {
                const QString &l = log.at(i);
                if (l.contains(QLatin1String("cmd=getrecord&")) && l.contains(QString::fromLatin1(keys)))
                    read = i;
                if (l.contains(QLatin1String("cmd=lock&") + patient + QLatin1Char('&'))
                    || l.endsWith(QLatin1String("cmd=lock&") + patient))
                    locked = i;
            }
            if (read < 0 || read < locked)
                return log.at(w) + QStringLiteral(" (no read of ") + QString::fromLatin1(keys)
                    + QStringLiteral(" after its lock)");
        }
    }
    return QString();
}

} // namespace

// The writes of the Faxes page and of the image review it opens, after the
// lock of the page 3001/1/3 (primary 2612/0004001, secondary 2612/0004002)
// was refused when the session was set up again, or taken back then, at
// once after it was free meanwhile or after another session of the login
// held it while the resume waited; another session meanwhile changed the
// record, made the secondary image the primary, marked the page lost, or
// did nothing. Each row runs on a server of its own, from the demo seed.
// Where the page changed nothing of the write is sent (no image reaches the
// router either), the store holds the other session's page byte for byte,
// and the window says who changed it; where nothing changed the write is
// stored. Every write sent after the loss follows a read of each page it
// touches, taken once the lock is the session's again.
class FaxWriteGateRows : public QObject
{
    Q_OBJECT

protected:
    std::unique_ptr<ost::VxServerProcess> server;
    std::unique_ptr<DemoSession> session;
    std::unique_ptr<EdcTask> task;
    std::unique_ptr<EcTrigger> trigger;
    std::unique_ptr<QMenuBar> bar;
    std::unique_ptr<FaxMenu> menu;
    std::unique_ptr<FaxForm> form;
    // What the dialogs answered through the seam showed, in order.
    QStringList shown;

    bool openForm()
    {
        server = std::make_unique<ost::VxServerProcess>();
        QString why;
        if (!server->start(&why)) {
            qWarning("%s", qPrintable(why));
            return false;
        }
        session = std::make_unique<DemoSession>();
        if (!session->openStudy(server->port(), QStringLiteral("monitor"), QStringLiteral("Monitor254!")))
            return false;
        // A moved image makes a pending record at level 0, which the demo
        // roles do not write.
        for (VXrolePerm *row : session->study->getUserPerm()->getRolePermList())
            row->writeLevels()->addToRange(0);
        task = std::make_unique<EdcTask>(session->study.get());
        trigger = std::make_unique<EcTrigger>(session->study.get(), session->db.get(), session->study->getUserPerm());
        bar = std::make_unique<QMenuBar>();
        menu = std::make_unique<FaxMenu>(bar.get());
        menu->setStudy(session->study.get());
        menu->setupMenus();
        form = std::make_unique<FaxForm>(menu.get(), nullptr);
        form->resize(1200, 800);
        form->setEdcTask(task.get(), trigger.get());
        form->setStudy(session->study.get(), 0, QString());
        form->show();
        return QTest::qWaitForWindowExposed(form.get());
    }

    void closeForm()
    {
        ModalSeam::clear();
        if (form) {
            form->faxTree->unlockAll();
            form.reset();
        }
        menu.reset();
        bar.reset();
        trigger.reset();
        task.reset();
        EDC::resetField();
        EDC::setRecord(nullptr, nullptr, false);
        EDC::setStudy(nullptr);
        session.reset();
        server.reset();
    }

    // 3001's adverse event page listed alone as a filed row and opened.
    FaxTreeItem *openAdverseEvent()
    {
        FaxTree *tree = form->faxTree;
        QString text = QStringLiteral("0|0|2612/0004001|254|3|1|3001|");
        QTextStream stream(&text);
        tree->buildFaxList(stream);
        FaxTreeItem *page = tree->faxCount() == 1 ? tree->faxItem(0) : nullptr;
        if (!page)
            return nullptr;
        page->setFaxStatus(FAX_FINAL, true);
        tree->slotAboutToChange(page);
        return form->currentItem == page && tree->isLocked(3001, 1, 3) ? page : nullptr;
    }

    // An upload the server refuses at once (the page it goes to is the site
    // user's) ends the connection. Refused: the session set up again is
    // refused the lock of 3001 ("The store is busy"), and another session
    // then takes the page, does its change and lets it go. Taken back at
    // once: the session set up again is held at the study while another
    // session takes the page the ended one let go, does its change and lets
    // it go; then the session takes the lock back. Taken back after another
    // session held it: that session holds the patient when the resume asks
    // the page's lock, the resume waits, and the session does its change
    // and lets the patient go; then the resume takes the lock back.
    bool loseTheLock(LockWent how, const QByteArray &change)
    {
        return loseTheLock(how, "3001", DB::lockPath(3001, 1, 3).path(), pageKeys, change);
    }

    // The same for the lock of the path (of patient `id`), another session
    // changing the page at `keys`; where another session held it, the
    // session holds the locks `alsoHeld` too, taken back as well.
    bool loseTheLock(LockWent how, const QByteArray &id, const QString &path, const QByteArray &keys,
        const QByteArray &change, const QStringList &alsoHeld = {})
    {
        if (how == TakenBackAfterAnotherHeldIt) {
            HeldByAnotherSession held(*server, session->db.get());
            return held.begin("id=1001&visit=1&plate=2", 1001, 1, 2, id, QStringList { path } + alsoHeld)
                && held.letGo(keys, change);
        }
        const bool refused = how == RefusedAtResume;
        const std::unique_ptr<ost::VxHttpClient> holder
            = ost::studySession(server->port(), QStringLiteral("siteuser"), QStringLiteral("Site254go"));
        const std::unique_ptr<ost::VxHttpClient> other = ost::studySession(server->port());
        if (!holder || !other || holder->get("/DEdid?cmd=lock&id=1001&visit=1&plate=2").status != 200)
            return false;
        DB *db = session->db.get();
        QSignalSpy lockLost(db, &DB::lockLost);
        QSignalSpy takenBack(db, &DB::lockTakenBack);
        QSignalSpy told(db, &DB::resumeRefused);
        const bool faulted = refused ? server->faultStatusWhere(QStringLiteral("lock"), QStringLiteral("id"),
                                 QString::fromLatin1(id), 500, QStringLiteral("The store is busy"))
                                     : server->faultStall(QStringLiteral("setstudy"), 3000);
        if (!faulted)
            return false;
        auto faults = qScopeGuard([this] { server->clearFaults(); });
        SignInSink attach;
        db->attachSecondary(&attach, QStringLiteral("2612/0098001"), QStringLiteral("pdf"), 1001, 2, 1,
            QByteArray(64 << 20, 'x'), PageCopy());
        const auto takeAndChange = [&] {
            QElapsedTimer since;
            since.start();
            int status = 0;
            while ((status = other->get("/DEdid?cmd=lock&" + keys).status) != 200 && since.elapsed() < 20000)
                QTest::qWait(50);
            if (status != 200)
                return false;
            if (!change.isEmpty() && other->post("/DEdid?cmd=putrecord&" + keys, change).status != 200)
                return false;
            return other->get("/DEdid?cmd=unlock&" + keys).status == 200;
        };
        if (refused) {
            if (!QTest::qWaitFor([&] { return !told.isEmpty(); }, 60000) || lockLost.count() != 1
                || lockLost.first().first().toString() != path)
                return false;
            server->clearFaults();
            if (!takeAndChange())
                return false;
        } else {
            if (!takeAndChange())
                return false;
            if (!QTest::qWaitFor(
                    [&] {
                        for (const QList<QVariant> &l : std::as_const(takenBack))
                            if (l.first().toString() == path)
                                return true;
                        return false;
                    },
                    60000))
                return false;
            server->clearFaults();
            if (!lockLost.isEmpty())
                return false;
        }
        return db->connected && !db->lostConnection;
    }

    static void chooseRow(ReviewForm *d, const QString &image)
    {
        const QList<QTreeWidgetItem *> rows = d->imageTable()->findItems(image, Qt::MatchExactly, 1);
        if (rows.size() == 1)
            d->slotAboutToChange(rows.first());
    }

    // The fix-keys dialog of the review answered with the steps the first
    // time it shows, and closed each time after (a refused fix shows it
    // again). Stops with the returned guard.
    static std::unique_ptr<QTimer> answerFixKeys(const std::function<void(SKeyForm *)> &steps)
    {
        auto poll = std::make_unique<QTimer>();
        poll->setInterval(10);
        auto answered = std::make_shared<bool>(false);
        QObject::connect(poll.get(), &QTimer::timeout, poll.get(), [steps, answered] {
            auto *keys = qobject_cast<SKeyForm *>(QApplication::activeModalWidget());
            if (!keys || !keys->isVisible())
                return;
            if (!*answered) {
                *answered = true;
                steps(keys);
            }
            if (keys->isVisible())
                keys->slotCancel();
        });
        poll->start();
        return poll;
    }

    QString shownText() const { return shown.join(QLatin1String("\n----\n")); }

private slots:
    void initTestCase() { QVERIFY(trustTestServer()); }

    void cleanup()
    {
        closeForm();
        shown.clear();
    }

protected:
    // The rows of the table: those where the lock was taken back after
    // another session held it, or (afterHeld false) the others. Every road
    // writes over the page: another session may mark it lost meanwhile.
    static void addRows(bool afterHeld)
    {
        QTest::addColumn<QString>("road");
        QTest::addColumn<int>("lockWent");
        QTest::addColumn<QString>("other");
        const QStringList roads { "Faxes save", "Faxes key dialog", "Faxes study move", "review Delete",
            "review Fix Keys to new keys", "review Fix Keys to study 255" };
        const auto add = [](const QString &road, LockWent how, const char *other) {
            const char *went = how == RefusedAtResume ? "refused"
                : how == TakenBackAtOnce              ? "taken back"
                                                      : "taken back after another session held it";
            QTest::newRow(qPrintable(QStringLiteral("%1, lock %2, other session %3").arg(road, went, other)))
                << road << int(how) << QString::fromLatin1(other);
        };
        for (const QString &road : roads) {
            const QList<LockWent> ways = afterHeld ? QList<LockWent> { TakenBackAfterAnotherHeldIt }
                                                   : QList<LockWent> { RefusedAtResume, TakenBackAtOnce };
            for (const LockWent how : ways)
                for (const char *other : { "changed the record", "made the secondary primary", "nothing" })
                    add(road, how, other);
            if (!afterHeld)
                add(road, RefusedAtResume, "marked the page lost");
        }
    }

    void writeRow()
    {
        QFETCH(QString, road);
        QFETCH(int, lockWent);
        QFETCH(QString, other);
        const LockWent how = LockWent(lockWent);
        const ost::HangGuard watchdog(150);
        // A row still running after half a minute says what holds it.
        QTimer stuck;
        connect(&stuck, &QTimer::timeout, this, [this] {
            QWidget *w = QApplication::activeModalWidget();
            qWarning("still running; open dialog: %s; answered so far: %s", w ? w->metaObject()->className() : "none",
                qPrintable(shownText()));
        });
        stuck.start(30000);
        QVERIFY(openForm());
        ModalSeam::setOnShown(
            [this](const QString &dialog) { shown << dialog + QStringLiteral(": ") + ModalSeam::lastText(); });
        FaxTreeItem *page = openAdverseEvent();
        QVERIFY(page);
        QVERIFY(page->getRecord() && page->getRecord()->getSecondaryList().contains(QStringLiteral("2612/0004002")));
        const QByteArray seeded = server->storedPage(pageKeys);
        QVERIFY2(
            seeded.startsWith("d|1|1|2612/0004001|") && seeded.contains("\ni|4|1|2612/0004002|"), seeded.constData());
        QVERIFY(server->storedPage(targetKeys).isEmpty());

        FieldWidget *lab = nullptr;
        if (road == QLatin1String("Faxes save")) {
            lab = fieldOf(form->faxView->getDataWidget(), QStringLiteral("LabTest"));
            QVERIFY(lab);
            lab->setFieldValue(QStringLiteral("CBC"));
            form->faxView->slotValueChanged(lab);
            QVERIFY(form->faxView->isValueChanged());
        }

        // The page's record line as it was, and the lost marker beside it.
        const QByteArray record = seeded.left(seeded.indexOf('\n') + 1);
        const QByteArray change = other == QLatin1String("changed the record")
            ? QByteArray("d|1|1|2612/0004001|254|3|1|3001|Vomiting|2|12/11/2026|0|08:40||1|*|*|\r\n")
            : other == QLatin1String("made the secondary primary")
            ? QByteArray("d|1|1|2612/0004002|254|3|1|3001|Nausea|2|12/11/2026|0|08:40||1|*|*|\r\n")
            : other == QLatin1String("marked the page lost")
            ? record.trimmed() + "\r\nd|0|1|0000/0000000|254|3|1|3001|2|Not done|*|*|\r\n"
            : QByteArray();
        QVERIFY2(loseTheLock(how, change), "the lock was not lost as the row asks");
        const bool changed = !change.isEmpty();
        const QByteArray theirs = server->storedPage(pageKeys);
        if (other == QLatin1String("changed the record"))
            QVERIFY2(
                theirs.contains("|3001|Vomiting|") && theirs.contains("\ni|4|1|2612/0004002|"), theirs.constData());
        else if (other == QLatin1String("marked the page lost"))
            QVERIFY2(theirs.startsWith(record)
                    && theirs.contains("\nd|0|1|0000/0000000|254|3|1|3001|2|Not done|monitor ")
                    && theirs.contains("\ni|4|1|2612/0004002|"),
                theirs.constData());
        else if (changed)
            QVERIFY2(theirs.startsWith("d|1|1|2612/0004002|") && theirs.contains("\ni|4|1|2612/0004001|"),
                theirs.constData());
        else
            QCOMPARE(theirs, seeded);
        QVERIFY(server->clearLog());
        // Every dialog the road shows is answered: OK to its questions and
        // messages; a save error that offers the page as it now stands keeps
        // what was typed.
        for (int i = 0; i < 6; ++i)
            ModalSeam::setNextAnswer(QStringLiteral("MesgForm"), 1);

        QList<QByteArray> touched { pageKeys };
        std::unique_ptr<QTimer> fixKeys;
        if (road == QLatin1String("Faxes save")) {
            ModalSeam::setNextAnswer(QStringLiteral("AskForm"), changed ? 0 : 1);
            ModalSeam::setNextAnswer(QStringLiteral("AskForm"), changed ? 0 : 1);
            EDC::setLeaveFieldAnswer([] { return true; });
            form->saveAndAdvance(SAVE_INCOMPLETE);
            EDC::setLeaveFieldAnswer(nullptr);
        } else if (road == QLatin1String("Faxes key dialog") || road == QLatin1String("Faxes study move")) {
            touched << targetKeys;
            FaxKeyForm *keys = form->faxView->keyForm;
            QVERIFY(keys);
            keys->setFaxItem(page, 1, 0);
            if (road == QLatin1String("Faxes study move")) {
                touched.removeLast();
                QVERIFY(keys->studyCk->isEnabled());
                keys->studyCk->setChecked(true);
                keys->newSnum->setText(QStringLiteral("255"));
                ModalSeam::setNextAnswer(QStringLiteral("AskForm"), 1);
            } else {
                keys->newPid->setText(QStringLiteral("1005"));
                keys->rsnVal->setPlainText(QStringLiteral("wrong patient"));
                ModalSeam::setNextAnswer(QStringLiteral("SaveForm"), 2);
                ModalSeam::setNextAnswer(QStringLiteral("AskForm"), changed ? 0 : 1);
                ModalSeam::setNextAnswer(QStringLiteral("AskForm"), changed ? 0 : 1);
            }
            keys->slotOk();
        } else if (road == QLatin1String("review Delete")) {
            reviewPage(*form, [](ReviewForm *d) {
                chooseRow(d, QStringLiteral("2612/0004002"));
                d->slotDelete();
                ModalSeam::setNextAnswer(QStringLiteral("AskForm"), 1);
                d->slotOk();
            });
        } else {
            const bool toStudy = road.endsWith(QLatin1String("255"));
            if (!toStudy)
                touched << targetKeys;
            fixKeys = answerFixKeys([toStudy](SKeyForm *keys) {
                if (toStudy) {
                    keys->studyCk->setEnabled(true);
                    keys->studyCk->setChecked(true);
                    keys->newSnum->setText(QStringLiteral("255"));
                } else {
                    keys->newPid->setText(QStringLiteral("1005"));
                }
                ModalSeam::setNextAnswer(QStringLiteral("AskForm"), 1);
                keys->slotOk();
            });
            reviewPage(*form, [](ReviewForm *d) {
                chooseRow(d, QStringLiteral("2612/0004002"));
                d->slotFixKey();
            });
        }
        fixKeys.reset();
        const QStringList log = logLines(*server);
        const QString logText = log.join(QLatin1Char('\n'));
        const QString unread = writeReadBefore(log, touched);
        QVERIFY2(unread.isEmpty(), qPrintable(unread + QStringLiteral("\n") + logText));

        const QByteArray now = server->storedPage(pageKeys);
        const QByteArray target = server->storedPage(targetKeys);
        if (changed) {
            // Nothing of the write went out, and the user is told who
            // changed the page.
            for (const QString &line : log)
                QVERIFY2(!isPageWrite(line), qPrintable(logText));
            QCOMPARE(now, theirs);
            QVERIFY(target.isEmpty());
            QVERIFY2(shownText().contains(QLatin1String("another session changed it (by monitor on ")),
                qPrintable(shownText()));
            // A move stops before its first image and says so.
            if (road.contains(QLatin1String("study")))
                QVERIFY2(
                    shownText().contains(QLatin1String("nothing was sent to the router")), qPrintable(shownText()));
            if (lab) {
                // The list saw the loss itself: it offers the page as it now
                // stands, named by its keys, and keeps what was typed.
                QVERIFY2(shownText().contains(QLatin1String("AskForm: <b>Patient 3001, visit 1, plate 3:</b> The page "
                                                            "was not saved: another session changed it")),
                    qPrintable(shownText()));
                QCOMPARE(lab->getFieldValue(), QStringLiteral("CBC"));
            }
            return;
        }
        // Nothing changed: the write is stored.
        QVERIFY2(std::any_of(log.cbegin(), log.cend(), isPageWrite), qPrintable(logText));
        QVERIFY2(!shownText().contains(QLatin1String("another session changed it")), qPrintable(shownText()));
        if (road == QLatin1String("Faxes save")) {
            QVERIFY2(now.startsWith("d|2|") && now.contains("|3001|Nausea|") && now.contains("|CBC|"), now.constData());
        } else if (road == QLatin1String("Faxes key dialog")) {
            QVERIFY2(target.startsWith("d|2|1|2612/0004001|254|3|") && target.contains("|01005|Nausea|"),
                target.constData());
            QVERIFY2(!now.startsWith("d|1|") && !now.startsWith("d|2|"), now.constData());
        } else if (road == QLatin1String("Faxes study move")) {
            QVERIFY2(logText.contains(QLatin1String("cmd=newrouterimage")), qPrintable(logText));
            QVERIFY2(!now.startsWith("d|1|") && !now.startsWith("d|2|"), now.constData());
        } else if (road == QLatin1String("review Delete")) {
            QVERIFY2(now.startsWith("d|1|1|2612/0004001|") && !now.contains("2612/0004002"), now.constData());
        } else if (road.endsWith(QLatin1String("255"))) {
            QVERIFY2(logText.contains(QLatin1String("cmd=newrouterimage&info=2612.0004002")), qPrintable(logText));
            QVERIFY2(now.startsWith("d|1|1|2612/0004001|") && !now.contains("2612/0004002"), now.constData());
        } else {
            QVERIFY2(target.startsWith("d|3|0|2612/0004002|254|3|1|1005|"), target.constData());
            QVERIFY2(now.startsWith("d|1|1|2612/0004001|") && !now.contains("2612/0004002"), now.constData());
        }
    }
};

// The rows where the lock was refused at the resume or taken back at once,
// and the roads after the review's own write.
class FaxWriteGateTest : public FaxWriteGateRows
{
    Q_OBJECT

private slots:
    void writesAfterALostLock_data() { addRows(false); }
    void writesAfterALostLock() { writeRow(); }

    // The review deletes 2612/0004002 after the page's lock was refused at
    // the resume, nothing else changing: the page the list read before is
    // not the page any more, yet it is the session's own write. A value
    // typed then is saved, not refused as another session's change.
    void aSaveAfterTheReviewWroteThePageIsStored()
    {
        const ost::HangGuard watchdog(150);
        QVERIFY(openForm());
        QVERIFY(openAdverseEvent());
        QVERIFY(loseTheLock(RefusedAtResume, QByteArray()));
        for (int i = 0; i < 6; ++i)
            ModalSeam::setNextAnswer(QStringLiteral("MesgForm"), 1);
        ModalSeam::setOnShown(
            [this](const QString &dialog) { shown << dialog + QStringLiteral(": ") + ModalSeam::lastText(); });
        reviewPage(*form, [](ReviewForm *d) {
            chooseRow(d, QStringLiteral("2612/0004002"));
            d->slotDelete();
            ModalSeam::setNextAnswer(QStringLiteral("AskForm"), 1);
            d->slotOk();
        });
        QVERIFY2(!server->storedPage(pageKeys).contains("2612/0004002"), qPrintable(shownText()));
        FieldWidget *lab = fieldOf(form->faxView->getDataWidget(), QStringLiteral("LabTest"));
        QVERIFY(lab);
        lab->setFieldValue(QStringLiteral("CBC"));
        form->faxView->slotValueChanged(lab);
        ModalSeam::setNextAnswer(QStringLiteral("AskForm"), 1);
        EDC::setLeaveFieldAnswer([] { return true; });
        form->saveAndAdvance(SAVE_INCOMPLETE);
        EDC::setLeaveFieldAnswer(nullptr);
        const QByteArray now = server->storedPage(pageKeys);
        QVERIFY2(now.startsWith("d|2|") && now.contains("|CBC|"), qPrintable(shownText() + QLatin1Char('\n') + now));
    }

    // The review makes 2612/0004002 the primary, or deletes it, while the
    // page's lock is the session's; then the lock is refused at the resume
    // and another session changes the record or does nothing. A deleted
    // secondary image leaves the page the list read as it was (images are
    // no part of it): a value typed then is stored where nobody else changed
    // the page, and refused, saying who changed it, where another session
    // did. A new primary leaves the row of the old one a view-only secondary
    // image: the page is saved from the row of its new primary, read as it
    // stands when it opens.
    void aSaveAfterTheReviewsOwnWriteAndALossIsStored_data()
    {
        QTest::addColumn<bool>("primary");
        QTest::addColumn<bool>("changed");
        for (const bool primary : { true, false })
            for (const bool changed : { false, true })
                QTest::newRow(qPrintable(QStringLiteral("review %1, other session %2")
                                             .arg(primary ? "makes the secondary primary" : "deletes the secondary",
                                                 changed ? "changed the record" : "nothing")))
                    << primary << changed;
    }

    void aSaveAfterTheReviewsOwnWriteAndALossIsStored()
    {
        QFETCH(bool, primary);
        QFETCH(bool, changed);
        const ost::HangGuard watchdog(150);
        QVERIFY(openForm());
        FaxTree *tree = form->faxTree;
        FaxTreeItem *page = nullptr;
        FaxTreeItem *second = nullptr;
        if (primary) {
            // Both images of the page listed, the primary's row opened.
            QString text = QStringLiteral("0|0|2612/0004001|254|3|1|3001|\n0|0|2612/0004002|254|3|1|3001|\n");
            QTextStream stream(&text);
            tree->buildFaxList(stream);
            QCOMPARE(tree->faxCount(), 2);
            page = tree->faxItem(0);
            second = tree->faxItem(1);
            page->setFaxStatus(FAX_FINAL, true);
            second->setFaxStatus(FAX_FINAL, false);
            tree->slotAboutToChange(page);
            QVERIFY(form->currentItem == page && tree->isLocked(3001, 1, 3));
        } else {
            page = openAdverseEvent();
            QVERIFY(page);
        }
        for (int i = 0; i < 6; ++i)
            ModalSeam::setNextAnswer(QStringLiteral("MesgForm"), 1);
        ModalSeam::setOnShown(
            [this](const QString &dialog) { shown << dialog + QStringLiteral(": ") + ModalSeam::lastText(); });
        reviewPage(*form, [primary](ReviewForm *d) {
            chooseRow(d, QStringLiteral("2612/0004002"));
            if (primary)
                d->slotPrimary();
            else
                d->slotDelete();
            ModalSeam::setNextAnswer(QStringLiteral("AskForm"), 1);
            d->slotOk();
        });
        const QByteArray reviewed = server->storedPage(pageKeys);
        if (primary)
            QVERIFY2(reviewed.startsWith("d|1|1|2612/0004002|") && reviewed.contains("\ni|4|1|2612/0004001|"),
                qPrintable(shownText() + QLatin1Char('\n') + reviewed));
        else
            QVERIFY2(reviewed.startsWith("d|1|1|2612/0004001|") && !reviewed.contains("2612/0004002"),
                qPrintable(shownText() + QLatin1Char('\n') + reviewed));

        const QByteArray change = !changed ? QByteArray()
            : primary ? QByteArray("d|1|1|2612/0004002|254|3|1|3001|Vomiting|2|12/11/2026|0|08:40||1|*|*|\r\n")
                      : QByteArray("d|1|1|2612/0004001|254|3|1|3001|Vomiting|2|12/11/2026|0|08:40||1|*|*|\r\n");
        QVERIFY2(loseTheLock(RefusedAtResume, change), "the lock was not lost as the row asks");
        const QByteArray theirs = server->storedPage(pageKeys);
        if (changed)
            QVERIFY2(theirs.contains("|3001|Vomiting|"), theirs.constData());
        else
            QCOMPARE(theirs, reviewed);
        QVERIFY(server->clearLog());
        shown.clear();
        for (int i = 0; i < 6; ++i)
            ModalSeam::setNextAnswer(QStringLiteral("MesgForm"), 1);
        if (primary) {
            // The old primary's row shows no page to type on.
            QVERIFY(!fieldOf(form->faxView->getDataWidget(), QStringLiteral("LabTest")));
            tree->slotAboutToChange(second);
            QVERIFY(form->currentItem == second);
        }
        FieldWidget *lab = fieldOf(form->faxView->getDataWidget(), QStringLiteral("LabTest"));
        QVERIFY(lab);
        lab->setFieldValue(QStringLiteral("CBC"));
        form->faxView->slotValueChanged(lab);
        const bool refused = changed && !primary;
        ModalSeam::setNextAnswer(QStringLiteral("AskForm"), refused ? 0 : 1);
        ModalSeam::setNextAnswer(QStringLiteral("AskForm"), refused ? 0 : 1);
        EDC::setLeaveFieldAnswer([] { return true; });
        form->saveAndAdvance(SAVE_INCOMPLETE);
        EDC::setLeaveFieldAnswer(nullptr);
        const QStringList log = logLines(*server);
        const QString logText = log.join(QLatin1Char('\n'));
        const QString unread = writeReadBefore(log, { pageKeys });
        QVERIFY2(unread.isEmpty(), qPrintable(unread + QStringLiteral("\n") + logText));
        const QByteArray now = server->storedPage(pageKeys);
        if (refused) {
            for (const QString &line : log)
                QVERIFY2(!isPageWrite(line), qPrintable(logText));
            QCOMPARE(now, theirs);
            QVERIFY2(shownText().contains(QLatin1String("another session changed it (by monitor on ")),
                qPrintable(shownText()));
            QCOMPARE(lab->getFieldValue(), QStringLiteral("CBC"));
            return;
        }
        QVERIFY2(!shownText().contains(QLatin1String("another session changed it")), qPrintable(shownText()));
        QVERIFY2(now.startsWith("d|2|") && now.contains("|CBC|")
                && now.contains(primary ? "|2612/0004002|254|3|1|3001|" : "|2612/0004001|254|3|1|3001|")
                && now.contains(changed ? "|3001|Vomiting|" : "|3001|Nausea|"),
            qPrintable(shownText() + QLatin1Char('\n') + now));
    }

    // The Faxes key dialog moves the page to patient 1005; while it asks how
    // to save the moved page, the lock it took on 1005/1/3 is refused or
    // taken back when the session is set up again (at once, or after
    // another session held it), and another session stores a page there. Nothing is moved onto it: the window says who
    // stored it, in words shown once as rich text (never escaped twice),
    // and the page stays at its own keys.
    void faxesKeyChangeWhenTheNewKeysLockIsLostDuringItsQuestion_data()
    {
        QTest::addColumn<int>("lockWent");
        QTest::newRow("refused") << int(RefusedAtResume);
        QTest::newRow("taken back") << int(TakenBackAtOnce);
        QTest::newRow("taken back after another session held it") << int(TakenBackAfterAnotherHeldIt);
    }

    void faxesKeyChangeWhenTheNewKeysLockIsLostDuringItsQuestion()
    {
        QFETCH(int, lockWent);
        const ost::HangGuard watchdog(150);
        QVERIFY(openForm());
        FaxTreeItem *page = openAdverseEvent();
        QVERIFY(page);
        const QByteArray seeded = server->storedPage(pageKeys);
        for (int i = 0; i < 6; ++i)
            ModalSeam::setNextAnswer(QStringLiteral("MesgForm"), 1);
        bool lost = false;
        ModalSeam::setOnShown([&](const QString &dialog) {
            shown << dialog + QStringLiteral(": ") + ModalSeam::lastText();
            if (lost || dialog != QLatin1String("SaveForm"))
                return;
            lost = true;
            QVERIFY2(loseTheLock(LockWent(lockWent), "1005", DB::lockPath(1005, 1, 3).path(), targetKeys,
                         "d|1|1|0000/0000000|254|3|1|1005|Rash|2|12/11/2026|0|08:40||1|*|*|\r\n",
                         { DB::lockPath(3001, 1, 3).path() }),
                "the lock of the new keys was not lost during the question");
            QVERIFY(server->clearLog());
        });
        FaxKeyForm *keys = form->faxView->keyForm;
        keys->setFaxItem(page, 1, 0);
        keys->newPid->setText(QStringLiteral("1005"));
        keys->rsnVal->setPlainText(QStringLiteral("wrong patient"));
        ModalSeam::setNextAnswer(QStringLiteral("SaveForm"), 2);
        keys->slotOk();
        QVERIFY2(lost, qPrintable(shownText()));
        const QStringList log = logLines(*server);
        const QString logText = log.join(QLatin1Char('\n'));
        QVERIFY2(
            !logText.contains(QLatin1String("cmd=changekeys")) && !logText.contains(QLatin1String("cmd=putrecord")),
            qPrintable(logText));
        const QString order = newKeysRetakenFirst(log, lockWent == RefusedAtResume);
        QVERIFY2(order.isEmpty(), qPrintable(order + QLatin1Char('\n') + logText));
        QVERIFY2(server->storedPage(targetKeys).startsWith("d|1|1|0000/0000000|254|3|1|1005|Rash|"),
            server->storedPage(targetKeys).constData());
        QCOMPARE(server->storedPage(pageKeys), seeded);
        const QString error = form->faxView->lastSaveError();
        QVERIFY2(error.contains(QLatin1String("another session changed it (by monitor on ")) && !error.contains("&lt;")
                && !error.contains("&amp;"),
            qPrintable(error));
        // The dialog's own words: the keys are to be changed again.
        QVERIFY2(error.startsWith(QLatin1String("Error in saving record changes.<br>Cause: "))
                && error.contains(QLatin1String("Change the keys again to check them against the page now stored")),
            qPrintable(error));
        QVERIFY2(shownText().contains(error), qPrintable(shownText()));
        QCOMPARE(page->text(FaxTreeItem::ColId), QStringLiteral("3001"));
    }

    // Fix Keys of 2612/0004002 to patient 1005: while the dialog asks
    // whether to change the keys, the session set up again is refused the
    // lock of 1005 or takes it back (at once, or after another session held
    // it), and another session stores a page at 1005/1/3 or does nothing. The change takes the lock of 1005 again and
    // reads 1005/1/3 anew first: over the other session's page it sends nothing and says who stored it; where nothing
    // is there the image moves.
    void fixKeysWhenTheNewKeysLockIsLostDuringItsQuestion_data()
    {
        QTest::addColumn<int>("lockWent");
        QTest::addColumn<QByteArray>("theirs");
        const QByteArray rash("d|1|1|0000/0000000|254|3|1|1005|Rash|2|12/11/2026|0|08:40||1|*|*|\r\n");
        const struct
        {
            const char *name;
            LockWent how;
        } ways[] = { { "refused", RefusedAtResume }, { "taken back", TakenBackAtOnce },
            { "taken back after another session held it", TakenBackAfterAnotherHeldIt } };
        for (const auto &way : ways) {
            QTest::addRow("%s, another session stored a page at the new keys", way.name) << int(way.how) << rash;
            QTest::addRow("%s, nothing", way.name) << int(way.how) << QByteArray();
        }
    }

    void fixKeysWhenTheNewKeysLockIsLostDuringItsQuestion()
    {
        QFETCH(int, lockWent);
        QFETCH(QByteArray, theirs);
        const ost::HangGuard watchdog(150);
        QVERIFY(openForm());
        FaxTreeItem *page = openAdverseEvent();
        QVERIFY(page);
        const QByteArray seeded = server->storedPage(pageKeys);
        for (int i = 0; i < 6; ++i)
            ModalSeam::setNextAnswer(QStringLiteral("MesgForm"), 1);
        bool lost = false;
        ModalSeam::setOnShown([&](const QString &dialog) {
            const QString text = ModalSeam::lastText();
            shown << dialog + QStringLiteral(": ") + text;
            if (lost || dialog != QLatin1String("AskForm") || !text.contains(QLatin1String("1005")))
                return;
            lost = true;
            QVERIFY2(loseTheLock(LockWent(lockWent), "1005", DB::lockPath(1005).path(), targetKeys, theirs,
                         { DB::lockPath(3001, 1, 3).path() }),
                "the lock of the new keys was not lost during the question");
            QVERIFY(server->clearLog());
        });
        const auto poll = answerFixKeys([](SKeyForm *keys) {
            keys->newPid->setText(QStringLiteral("1005"));
            ModalSeam::setNextAnswer(QStringLiteral("AskForm"), 1);
            keys->slotOk();
        });
        reviewPage(*form, [](ReviewForm *d) {
            chooseRow(d, QStringLiteral("2612/0004002"));
            d->slotFixKey();
        });
        QVERIFY2(lost, qPrintable(shownText()));
        const QStringList log = logLines(*server);
        const QString logText = log.join(QLatin1Char('\n'));
        const QString unread = writeReadBefore(log, { pageKeys, targetKeys });
        QVERIFY2(unread.isEmpty(), qPrintable(unread + QStringLiteral("\n") + logText));
        const QString order = newKeysRetakenFirst(log, lockWent == RefusedAtResume);
        QVERIFY2(order.isEmpty(), qPrintable(order + QLatin1Char('\n') + logText));
        const QByteArray target = server->storedPage(targetKeys);
        if (!theirs.isEmpty()) {
            // The review's own words, with the dialog's: nothing of the
            // images changed, and the keys are to be changed again.
            QVERIFY2(shownText().contains(QLatin1String("Nothing was changed in this page's images.<br>Cause: "))
                    && shownText().contains(
                        QLatin1String("Change the keys again to check them against the page now stored under them.")),
                qPrintable(shownText()));
            for (const QString &line : log)
                QVERIFY2(!isPageWrite(line), qPrintable(logText));
            QVERIFY2(target.startsWith("d|1|1|0000/0000000|254|3|1|1005|Rash|"), target.constData());
            QCOMPARE(server->storedPage(pageKeys), seeded);
            QVERIFY2(shownText().contains(QLatin1String("another session changed it (by monitor on ")),
                qPrintable(shownText()));
            return;
        }
        QVERIFY2(logText.contains(QLatin1String("cmd=changekeys&id=3001&visit=1&plate=3")), qPrintable(logText));
        QVERIFY2(target.startsWith("d|3|0|2612/0004002|254|3|1|1005|"), target.constData());
        const QByteArray now = server->storedPage(pageKeys);
        QVERIFY2(now.startsWith("d|1|1|2612/0004001|") && !now.contains("2612/0004002"), now.constData());
        // The new keys' lock, the session's again, went back with the change.
        const std::unique_ptr<ost::VxHttpClient> other = ost::studySession(server->port());
        QVERIFY(other);
        QCOMPARE(other->get("/DEdid?cmd=lock&id=1005").status, 200);
        QCOMPARE(other->get("/DEdid?cmd=unlock&id=1005").status, 200);
    }
};
OST_TEST(FaxWriteGateTest)

// The rows where the lock was taken back at the resume after another
// session held it: a table of its own, as each row waits for that session.
class FaxWriteGateHeldTest : public FaxWriteGateRows
{
    Q_OBJECT

private slots:
    void writesAfterALostLock_data() { addRows(true); }
    void writesAfterALostLock() { writeRow(); }
};
OST_TEST(FaxWriteGateHeldTest)

// The Faxes list's key locks, each held through a handle of the list's, on
// a list of two filed pages: 3001's adverse event page, open first, and
// 1002's enrolment. Another part of the session holds the lock of patient
// 1005 throughout and, in the rows "shared", the open page's lock as well.
// The page's work ends: saved Final (the list moves on to 1002); the next
// row chosen; a resume that stops its save with "Not sent" (the page's lock
// refused at the resume); a write the server refuses; the tab closed (saved
// on exit); the study closed; the window destroyed. A stopped save is
// followed by an ordinary one, and the store read back. After it, another
// session gets every lock no part holds and is refused every lock a part
// holds, the session's handles are those, and no unlock of a lock another
// handle holds went out.
class FaxHandlesTest : public FaxWriteGateRows
{
    Q_OBJECT

    enum End { Final, NextRow, NotSent, NotSentCancelled, WriteRefused, TabClosed, StudyClosed, Destroyed };

    // The open page's lab test typed, then saved Final as the list saves it,
    // its questions answered OK; the list moves on to the next row.
    void typeAndSaveFinal()
    {
        FieldWidget *lab = fieldOf(form->faxView->getDataWidget(), QStringLiteral("LabTest"));
        QVERIFY(lab);
        lab->setFieldValue(QStringLiteral("CBC"));
        form->faxView->slotValueChanged(lab);
        QVERIFY(form->faxView->isValueChanged());
        for (int i = 0; i < 4; ++i)
            ModalSeam::setNextAnswer(QStringLiteral("AskForm"), 1);
        for (int i = 0; i < 4; ++i)
            ModalSeam::setNextAnswer(QStringLiteral("MesgForm"), 1);
        EDC::setLeaveFieldAnswer([] { return true; });
        form->saveAndAdvance(SAVE_FINAL);
        EDC::setLeaveFieldAnswer(nullptr);
    }

    bool savedFinal() const
    {
        const QByteArray page = server->storedPage(pageKeys);
        return page.startsWith("d|1|") && page.contains("|3001|Nausea|") && page.contains("|CBC|");
    }

    // The save the resume stops: the upload refused at once (to the page the
    // site user holds) ends the connection; the save goes behind it, and
    // the session set up again is refused the page's lock: the save is not
    // sent.
    void saveStoppedByTheResume()
    {
        const auto holder = ost::studySession(server->port(), QStringLiteral("siteuser"), QStringLiteral("Site254go"));
        QVERIFY(holder);
        QCOMPARE(holder->get("/DEdid?cmd=lock&id=1001&visit=1&plate=2").status, 200);
        QVERIFY(server->faultStatusWhere(QStringLiteral("lock"), QStringLiteral("id"), QStringLiteral("3001"), 500,
            QStringLiteral("The store is busy")));
        DB *db = session->db.get();
        QSignalSpy told(db, &DB::resumeRefused);
        SignInSink attach;
        db->attachSecondary(&attach, QStringLiteral("2612/0098001"), QStringLiteral("pdf"), 1001, 2, 1,
            QByteArray(64 << 20, 'x'), PageCopy());
        typeAndSaveFinal();
        QTRY_VERIFY2(!told.isEmpty(), "the session set up again was never refused the page");
        server->clearFaults();
        QVERIFY2(form->faxView->lastSaveError().contains(QLatin1String("Not sent")),
            qPrintable(form->faxView->lastSaveError()));
        QCOMPARE(server->storedPage(pageKeys).left(4), QByteArray("d|1|"));
        QVERIFY(!savedFinal());
        QCOMPARE(
            fieldOf(form->faxView->getDataWidget(), QStringLiteral("LabTest"))->getFieldValue(), QStringLiteral("CBC"));
    }

private slots:
    void handlesEndWithTheirWork_data()
    {
        QTest::addColumn<int>("end");
        QTest::addColumn<bool>("shared");
        const struct
        {
            const char *name;
            End end;
        } ends[]
            = { { "saved Final", Final }, { "next row chosen", NextRow }, { "save stopped by the resume", NotSent },
                  { "save stopped by the resume, then cancelled", NotSentCancelled }, { "write refused", WriteRefused },
                  { "tab closed", TabClosed }, { "study closed", StudyClosed }, { "window destroyed", Destroyed } };
        for (const auto &e : ends)
            for (const bool shared : { false, true })
                QTest::addRow("%s%s", e.name, shared ? ", shared" : "") << int(e.end) << shared;
    }

    void handlesEndWithTheirWork()
    {
        QFETCH(int, end);
        QFETCH(bool, shared);
        const ost::HangGuard watchdog(150);
        QVERIFY(openForm());
        FaxTree *tree = form->faxTree;
        QString text = QStringLiteral("0|0|2612/0004001|254|3|1|3001|\n0|0|2612/0015001|254|1|0|1002|\n");
        QTextStream stream(&text);
        tree->buildFaxList(stream);
        QCOMPARE(tree->faxCount(), 2);
        FaxTreeItem *page = tree->faxItem(0);
        FaxTreeItem *next = tree->faxItem(1);
        page->setFaxStatus(FAX_FINAL, true);
        next->setFaxStatus(FAX_FINAL, true);
        tree->slotAboutToChange(page);
        QCOMPARE(form->currentItem, page);
        QVERIFY(tree->isLocked(3001, 1, 3));

        DB *db = session->db.get();
        const QString pagePath = DB::lockPath(3001, 1, 3).path();
        const QString nextPath = DB::lockPath(1002, 0, 1).path();
        const QString patientPath = DB::lockPath(1005).path();
        EdcRequest part(db);
        LockHandle patient = part.takeLock(1005);
        QVERIFY2(patient, qPrintable(part.message));
        LockHandle samePage;
        if (shared) {
            samePage = part.takeLock(3001, 1, 3);
            QVERIFY2(samePage && db->lockHandles(pagePath) == 2, qPrintable(part.message));
        }
        const QByteArray seeded = server->storedPage(pageKeys);
        QVERIFY(server->clearLog());

        switch (End(end)) {
        case Final:
            typeAndSaveFinal();
            QVERIFY2(savedFinal(), server->storedPage(pageKeys).constData());
            break;
        case NextRow:
            tree->slotAboutToChange(next);
            break;
        case NotSent:
            saveStoppedByTheResume();
            if (QTest::currentTestFailed())
                return;
            // The lock lost is taken again through a new handle, the old
            // one's end behind it; the page is read anew and stored.
            QVERIFY(!tree->lockOf(page)->handle.isHeld());
            typeAndSaveFinal();
            QVERIFY2(savedFinal(), qPrintable(form->faxView->lastSaveError()));
            break;
        case NotSentCancelled:
            // The lost lock's handle ends with the page's cancel: nothing
            // goes to the server, which holds it for nobody of the session.
            saveStoppedByTheResume();
            if (QTest::currentTestFailed())
                return;
            form->faxView->save(FaxView::SAVE_CANCEL);
            QVERIFY(!tree->isLocked(3001, 1, 3));
            break;
        case WriteRefused: {
            QVERIFY(server->faultStatus(QStringLiteral("putrecord"), 500, QStringLiteral("The store is busy")));
            typeAndSaveFinal();
            server->clearFaults();
            QCOMPARE(server->storedPage(pageKeys), seeded);
            QCOMPARE(form->currentItem, page);
            // The page stays open under its lock.
            QCOMPARE(ost::anotherSessionAsks(server->port(), pagePath), 409);
            typeAndSaveFinal();
            QVERIFY2(savedFinal(), qPrintable(form->faxView->lastSaveError()));
            break;
        }
        case TabClosed:
            QVERIFY(form->saveOnExit());
            break;
        case StudyClosed:
            form->discardOnExit();
            break;
        case Destroyed:
            form.reset();
            break;
        }
        const bool movedOn = end == Final || end == NextRow || end == NotSent || end == WriteRefused;
        // (A study closed, or a cancel, leaves the page shown.)
        if (form && end != StudyClosed)
            QCOMPARE(form->currentItem, movedOn ? next : end == NotSentCancelled ? page : nullptr);

        // What the ends let go goes behind them: a request waited for after
        // them is answered after it.
        LockHandle settle = EdcRequest(db).takeLock(1006);
        QVERIFY(settle);
        settle.release();
        QStringList held { patientPath };
        if (shared)
            held << pagePath;
        if (movedOn)
            held << nextPath;
        QStringList handled = db->handledLocks();
        handled.sort();
        held.sort();
        QCOMPARE(handled, held);
        // The other part's handle of the page's lock refused at the resume
        // is lost: the server holds that lock for nobody of the session.
        if (end == NotSentCancelled)
            held.removeAll(pagePath);
        // The session's own requests: the other session's asks follow.
        const QByteArray log = server->requestLog();
        QVERIFY2(!log.contains("cmd=unlock&id=1005\n"), log.constData());
        if (shared)
            QVERIFY2(!log.contains(QByteArray("cmd=unlock&" + pageKeys)), log.constData());

        const auto other = ost::studySession(server->port());
        QVERIFY(other);
        for (const QString &path : { pagePath, nextPath, patientPath })
            QCOMPARE(ost::lockAskedBy(*other, path), held.contains(path) ? 409 : 200);
        // The other part lets go: the locks are free.
        patient.release();
        samePage.release();
        for (const QString &path : { patientPath, pagePath })
            QVERIFY2(QTest::qWaitFor([&] { return ost::lockAskedBy(*other, path) == 200; }, 10000), qPrintable(path));
    }
};
OST_TEST(FaxHandlesTest)

#include "tst_faxwritegate.moc"
