#include "LookupRows.h"
#include "OstTest.h"
#include "TaskFixture.h"
#include "VxServerProcess.h"

#include "model/CenterList.h"
#include "model/Plate.h"
#include "model/Study.h"
#include "model/VXdateTime.h"
#include "net/RequestPath.h"
#include "tasks/TaskData.h"
#include "tasks/gui/TaskDefine.h"
#include "tasks/gui/TaskSelect.h"
#include "util/Beep.h"
#include "widgets/LookForm.h"
#include "widgets/ModalSeam.h"
#include "widgets/VXcomboBox.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

#include <functional>

// The task definition dialog against vxserver: defining and saving a task
// under the task list's lock, change detection after a reload, another
// session's lock, the checks and name rules, the lookups' role merge and
// the import page.
class TaskDefineTest : public QObject
{
    Q_OBJECT
    ost::VxServerProcess server;

    std::unique_ptr<TaskSession> session(
        const QString &user = QStringLiteral("monitor"), const QString &password = QStringLiteral("Monitor254!"))
    {
        auto s = std::make_unique<TaskSession>();
        return s->open(server.port(), user, password) ? std::move(s) : nullptr;
    }

    // Whether the session, reading the server's task list anew, finds the
    // task named.
    static bool holdsTask(TaskSession &session, const QString &name)
    {
        return session.task->requestTaskData() && session.task->getTaskData()->getTaskData(name);
    }

    // Runs the dialog modally, doing the steps once it is shown (the lock
    // and the loading wait in event loops of their own first).
    static int run(TaskDefine &d, const std::function<void()> &steps)
    {
        QTimer poll;
        poll.setInterval(10);
        QObject::connect(&poll, &QTimer::timeout, &d, [&d, &poll, steps] {
            if (!d.isVisible())
                return;
            poll.stop();
            steps();
            if (d.isVisible())
                d.reject();
        });
        poll.start();
        return d.exec();
    }

    // A new task of that name on plate 1, typed as a user types it.
    static void typeNewTask(TaskDefine &d, const QString &name)
    {
        d.slotTaskSelected(QStringLiteral("New Task"));
        QTest::keyClick(d.taskVal, Qt::Key_Backspace);
        QTest::keyClicks(d.taskVal, name);
        QTest::keyClicks(d.pltVal, QStringLiteral("1"));
    }

    // An upload the server refuses at once (the page it goes to is another
    // session's) ends the connection of the session, and the session set
    // up again is refused the task list's lock.
    void loseTheListLock(TaskSession &s)
    {
        const std::unique_ptr<ost::VxHttpClient> pageHolder
            = ost::studySession(server.port(), QStringLiteral("siteuser"), QStringLiteral("Site254go"));
        QVERIFY(pageHolder);
        QCOMPARE(pageHolder->get("/DEdid?cmd=lock&id=1001&visit=1&plate=2").status, 200);
        DB *db = s.db.get();
        QSignalSpy told(db, &DB::resumeRefused);
        QVERIFY(server.faultStatus(QStringLiteral("lockstudytasks"), 500, QStringLiteral("The store is busy")));
        auto faults = qScopeGuard([this] { server.clearFaults(); });
        QObject attach;
        db->attachSecondary(
            &attach, QStringLiteral("2612/0098001"), QStringLiteral("pdf"), 1001, 2, 1, QByteArray(64 << 20, 'x'),
            PageCopy());
        QTRY_VERIFY2_WITH_TIMEOUT(!told.isEmpty(), "the session set up again was never refused the list", 60000);
        QVERIFY(server.clearFaults());
        QVERIFY(db->connected);
    }

    QStringList unlocks()
    {
        QStringList out;
        for (const QString &l : QString::fromUtf8(server.requestLog()).split(QLatin1Char('\n'), Qt::SkipEmptyParts))
            if (l.contains(QLatin1String("cmd=unlockstudytasks")))
                out << l;
        return out;
    }

private slots:
    void initTestCase()
    {
        QString why;
        if (!server.start(&why))
            QSKIP(qPrintable(why));
        QVERIFY(DB::addCertificateAuthorities(QFileInfo(ost::VxServerProcess::caFile()).absolutePath()) > 0);
    }

    void cleanup()
    {
        ModalSeam::clear();
        VXdateTime::setClockForTests(QDateTime());
    }

    void definesAndSavesATask()
    {
        auto s = session();
        QVERIFY(s);
        TaskDefine d(nullptr, false);
        d.setStudy(s->study.get());
        d.setEdcTask(s->task.get());
        QCOMPARE(d.modeComboBox()->count(), 5);
        bool stepsRan = false;
        const int result = run(d, [&] {
            stepsRan = true;
            QVERIFY(d.isTasksLocked());
            QVERIFY(d.doneBtn->isEnabled());
            d.slotTaskSelected(QStringLiteral("New Task"));
            QCOMPARE(d.taskVal->text(), QStringLiteral("New Task 1"));
            QCOMPARE(d.taskVal->selectedText(), QStringLiteral("New Task 1"));
            QCOMPARE(d.userLogin->text(), QStringLiteral("monitor"));
            QCOMPARE(d.ownerLogin->text(), QStringLiteral("monitor"));
            QVERIFY(d.okBtn->isEnabled());
            d.taskVal->setText(QStringLiteral("Late pages"));
            d.taskDesc->setText(QStringLiteral("Pages   entered late"));
            d.taskInst->setPlainText(QStringLiteral("First line\nSecond line"));
            d.ptnVal->setText(QStringLiteral("abc"));
            d.crtVal->setText(QStringLiteral("today"));
            d.pltVal->setText(QStringLiteral("1"));
            d.modeComboBox()->setCurrentIndex(3);
            QVERIFY(d.levelBox->isEnabled());
            d.levelBox->setCurrentIndex(1);
            d.slotOkBtn();
            QVERIFY(!d.okBtn->isEnabled());
            QVERIFY(!d.isChanged());
            const TaskData *saved = s->task->getTaskData()->getTaskData(QStringLiteral("Late pages"));
            QVERIFY(saved);
            QCOMPARE(saved->fields.at(1), QStringLiteral("Pages entered late"));
            QCOMPARE(saved->fields.at(2), QStringLiteral("First line\\nSecond line"));
            QCOMPARE(saved->fields.at(9), QStringLiteral("3"));
            QCOMPARE(saved->fields.at(10), QStringLiteral("2"));
            QCOMPARE(saved->fields.at(17), QStringLiteral("1"));
            QCOMPARE(saved->fields.at(22), QStringLiteral("*abc*"));
            QCOMPARE(saved->getCreations(), QStringLiteral("today"));
            QVERIFY(saved->fields.at(7).startsWith(QStringLiteral("monitor ")));

            // Reloaded from the server the task shows unchanged.
            QVERIFY(s->task->requestTaskData());
            d.populateTask(QStringLiteral("Late pages - Pages entered late"));
            QVERIFY(!d.isTaskChanged());
            QVERIFY(!d.okBtn->isEnabled());
            QCOMPARE(d.taskInst->toPlainText(), QStringLiteral("First line\nSecond line"));
            d.taskDesc->setText(QStringLiteral("Pages entered late, reviewed"));
            QVERIFY(d.isTaskChanged());
            QVERIFY(d.okBtn->isEnabled());
            d.slotDoneBtn();
        });
        QVERIFY(stepsRan);
        QCOMPARE(result, int(QDialog::Accepted));
        QVERIFY(!d.isTasksLocked());
        auto other = session();
        QVERIFY(other && other->task->requestTaskData());
        const TaskData *stored = other->task->getTaskData()->getTaskData(QStringLiteral("Late pages"));
        QVERIFY(stored);
        QCOMPARE(stored->fields.at(1), QStringLiteral("Pages entered late, reviewed"));
        // Done gave the lock back.
        QVERIFY(other->task->requestLockTasks());
        QVERIFY(other->task->requestUnlockTasks());
    }

    // The server refuses to store the list: the task stays out of the
    // session's list and the dialog keeps it as typed, marked changed with
    // Save on. A later save of another task stores that one alone, an
    // edit refused leaves the saved task as it was, and Cancel after a
    // refusal takes the server's list again.
    void refusedSaveLeavesNothingBehind()
    {
        auto s = session();
        QVERIFY(s);
        TaskDefine d(nullptr, false);
        d.setStudy(s->study.get());
        d.setEdcTask(s->task.get());
        const QString phantom = QStringLiteral("Phantom task");
        const QString kept = QStringLiteral("Kept task");
        const auto refuse = [this] {
            return server.faultStatus(
                QStringLiteral("putstudyinfo"), 500, QStringLiteral("The list could not be stored"));
        };
        const auto newTask = [&d](const QString &name) { typeNewTask(d, name); };
        bool stepsRan = false;
        run(d, [&] {
            stepsRan = true;
            newTask(phantom);
            QVERIFY(refuse());
            QTest::mouseClick(d.okBtn, Qt::LeftButton);
            QVERIFY(server.clearFaults());
            QVERIFY(!s->task->getTaskData()->getTaskData(phantom));
            QVERIFY(d.okBtn->isEnabled());
            QVERIFY(d.isChanged());
            QCOMPARE(d.taskVal->text(), phantom);
            QVERIFY(!d.shownTask());
            QVERIFY(d.taskCrt->text().isEmpty());

            // Another task saved: the list on the server holds it alone.
            newTask(kept);
            QTest::mouseClick(d.okBtn, Qt::LeftButton);
            QVERIFY(!d.okBtn->isEnabled());
            QVERIFY(!d.isChanged());

            // An edit refused: the list keeps the saved description.
            QTest::keyClicks(d.taskDesc, QStringLiteral("edited"));
            QVERIFY(refuse());
            QTest::mouseClick(d.okBtn, Qt::LeftButton);
            QVERIFY(server.clearFaults());
            QCOMPARE(s->task->getTaskData()->getTaskData(kept)->fields.at(1), QString());
            QCOMPARE(d.shownTask(), s->task->getTaskData()->getTaskData(kept));
            QCOMPARE(d.taskDesc->text(), QStringLiteral("edited"));
            QVERIFY(d.okBtn->isEnabled());
            QVERIFY(d.isTaskChanged());
        });
        QVERIFY(stepsRan);
        auto other = session();
        QVERIFY(other && other->task->requestTaskData());
        QVERIFY(!other->task->getTaskData()->getTaskData(phantom));
        QVERIFY(other->task->getTaskData()->getTaskData(kept));
        QCOMPARE(other->task->getTaskData()->getTaskData(kept)->fields.at(1), QString());

        // Refused, then Cancel: the list is read from the server again.
        stepsRan = false;
        run(d, [&] {
            stepsRan = true;
            newTask(phantom);
            QVERIFY(refuse());
            QTest::mouseClick(d.okBtn, Qt::LeftButton);
            QVERIFY(server.clearFaults());
            server.clearLog();
            QTest::mouseClick(d.cancelBtn, Qt::LeftButton);
        });
        QVERIFY(stepsRan);
        QVERIFY(server.requestLog().contains("info=tasks"));
        QVERIFY(!s->task->getTaskData()->getTaskData(phantom));
        QVERIFY(s->task->getTaskData()->getTaskData(kept));
    }

    // A deletion the server does not store, while the reload after it
    // fails too, keeps the task in the session's list, and nothing is sent
    // from that copy until it has been read again: the next save is
    // refused with the reason, and the save after the dialog is opened
    // again stores the new task with the kept one.
    void refusedDeleteKeepsTheTask()
    {
        auto s = session();
        QVERIFY(s);
        TaskDefine d(nullptr, false);
        d.setStudy(s->study.get());
        d.setEdcTask(s->task.get());
        const QString kept = QStringLiteral("Monitor only");
        const QString later = QStringLiteral("Later task");
        const auto fault
            = [this](const QString &cmd) { return server.faultStatus(cmd, 503, QStringLiteral("Server busy")); };
        const auto newTask = [&d](const QString &name) {
            d.slotTaskSelected(QStringLiteral("New Task"));
            d.taskVal->setText(name);
            d.pltVal->setText(QStringLiteral("1"));
        };
        const auto stored = [this] {
            QFile file(server.dataDir() + QStringLiteral("/studies/254/lists/tasks"));
            return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        };
        QString refusal;
        bool stepsRan = false;
        run(d, [&] {
            QVERIFY(fault(QStringLiteral("putstudyinfo")));
            QVERIFY(fault(QStringLiteral("studyinfo:tasks")));
            d.slotTaskDeleted(kept);
            QVERIFY(server.clearFaults());
            QVERIFY(s->task->getTaskData()->getTaskData(kept));
            newTask(later);
            ModalSeam::setNextAnswer(QStringLiteral("MesgForm"), 0);
            QTest::mouseClick(d.okBtn, Qt::LeftButton);
            refusal = ModalSeam::lastText();
            QVERIFY(d.okBtn->isEnabled());
            stepsRan = true;
        });
        QVERIFY(stepsRan);
        QVERIFY2(refusal.startsWith(QStringLiteral("Nothing was saved")), qPrintable(refusal));
        QVERIFY(stored().contains("\nMonitor only|"));
        QByteArray afterSave;
        stepsRan = false;
        run(d, [&] {
            newTask(later);
            QTest::mouseClick(d.okBtn, Qt::LeftButton);
            afterSave = stored();
            // The demo's tasks as they were, for the cases after this one.
            d.slotTaskDeleted(later);
            d.slotDoneBtn();
            stepsRan = !d.isVisible();
        });
        QVERIFY(stepsRan);
        QVERIFY2(afterSave.contains("\nMonitor only|"), afterSave.constData());
        QVERIFY(afterSave.contains("\nLater task|"));
        QVERIFY(!stored().contains("\nLater task|"));
    }

    void anotherSessionsLockOffersViewMode()
    {
        auto holder = session();
        auto s = session(QStringLiteral("siteuser"), QStringLiteral("Site254go"));
        QVERIFY(holder && s);
        QVERIFY(holder->task->requestLockTasks());
        TaskDefine d(nullptr, false);
        d.setStudy(s->study.get());
        d.setEdcTask(s->task.get());

        ModalSeam::setNextAnswer(QStringLiteral("AskForm"), 0);
        QCOMPARE(run(d, [] {}), 0);
        QCOMPARE(ModalSeam::lastTitle(), QStringLiteral("Ostrella - Tasks Lock"));
        QVERIFY(ModalSeam::lastText().contains(QStringLiteral("tasks already locked")));
        QVERIFY(ModalSeam::lastText().contains(QStringLiteral("Display tasks in view mode?")));

        ModalSeam::setNextAnswer(QStringLiteral("AskForm"), 1);
        bool viewed = false;
        run(d, [&] {
            viewed = true;
            QVERIFY(!d.isTasksLocked());
            QVERIFY(!d.doneBtn->isEnabled());
            QCOMPARE(d.taskSelector()->setTaskList(s->task->getTaskData(), false), 1);
            d.populateTask(QStringLiteral("Site 1 baseline"));
            QVERIFY(d.taskVal->isReadOnly());
            d.taskDesc->setText(QStringLiteral("changed in view mode"));
            QVERIFY(!d.okBtn->isEnabled());
        });
        QVERIFY(viewed);
        QVERIFY(holder->task->requestUnlockTasks());

        // With the lock, Cancel and the window's close each send the unlock.
        server.clearLog();
        run(d, [&] {
            QVERIFY(d.isTasksLocked());
            d.slotCancelBtn();
        });
        QTRY_COMPARE(unlocks().size(), 1);
        run(d, [&] {
            QVERIFY(d.isTasksLocked());
            d.close();
        });
        QTRY_COMPARE(unlocks().size(), 2);
        run(d, [&] {
            QVERIFY(d.isTasksLocked());
            QTest::keyClick(&d, Qt::Key_Escape);
        });
        QTRY_COMPARE(unlocks().size(), 3);
        QVERIFY(holder->task->requestLockTasks());
        QVERIFY(holder->task->requestUnlockTasks());
    }

    // The dialog open under the task list's lock. An upload the server
    // refuses at once (the page it goes to is another session's) ends the
    // connection, and the session set up again is refused the list's lock.
    // While another session holds it a save is refused in the server's
    // words and stores nothing; once it is free the save takes the lock
    // again and stores the task, the list then this session's again.
    void aListLockLostAtResumeIsTakenAgainBeforeTheSave()
    {
        auto s = session();
        auto other = session();
        QVERIFY(s && other);
        TaskDefine d(nullptr, false);
        d.setStudy(s->study.get());
        d.setEdcTask(s->task.get());
        const QString name = QStringLiteral("After the resume");
        bool stepsRan = false;
        run(d, [&] {
            stepsRan = true;
            QVERIFY(d.isTasksLocked());
            loseTheListLock(*s);
            if (QTest::currentTestFailed())
                return;
            QVERIFY(other->task->requestLockTasks());

            typeNewTask(d, name);
            s->shown.clear();
            QTest::mouseClick(d.okBtn, Qt::LeftButton);
            QVERIFY2(s->shown.join(QLatin1Char('\n')).contains(QLatin1String("Study tasks already locked by monitor")),
                qPrintable(s->shown.join(QLatin1Char('\n'))));
            QVERIFY(d.okBtn->isEnabled());
            QCOMPARE(d.taskVal->text(), name);
            QVERIFY(!holdsTask(*other, name));

            QVERIFY(other->task->requestUnlockTasks());
            QTest::mouseClick(d.okBtn, Qt::LeftButton);
            QVERIFY(!d.okBtn->isEnabled());
            QVERIFY(holdsTask(*other, name));
            QVERIFY(!other->task->requestLockTasks());
            d.slotDoneBtn();
        });
        QVERIFY(stepsRan);
        QVERIFY(other->task->requestLockTasks());
        QVERIFY(other->task->requestUnlockTasks());
    }

    // The dialog open under the task list's lock, the lock lost as above
    // and free again. The list cannot be read again (the server answers its
    // load 500): a change another session may have made cannot be ruled
    // out, so the save stores nothing and says the list could not be read
    // again, in the server's words, the task typed kept. Once the list reads
    // again the save reads it anew and stores the task; the next save asks
    // for neither the lock nor the list again (the request log).
    void aListThatCannotBeReadAgainIsNotSavedOver()
    {
        auto s = session();
        auto other = session();
        QVERIFY(s && other);
        TaskDefine d(nullptr, false);
        d.setStudy(s->study.get());
        d.setEdcTask(s->task.get());
        const QString first = QStringLiteral("Unread at the loss");
        const QString second = QStringLiteral("Saved after it");
        // The list's requests of the log, in their order.
        const auto listRequests = [this] {
            QStringList out;
            for (const QString &l : QString::fromUtf8(server.requestLog()).split(QLatin1Char('\n'), Qt::SkipEmptyParts))
                if (l.contains(QLatin1String("info=tasks")) || l.contains(QLatin1String("cmd=lockstudytasks")))
                    out << l.section(QLatin1Char('&'), 0, 0);
            return out;
        };
        bool stepsRan = false;
        run(d, [&] {
            QVERIFY(d.isTasksLocked());
            loseTheListLock(*s);
            if (QTest::currentTestFailed())
                return;
            QVERIFY(server.faultStatusWhere(QStringLiteral("studyinfo"), QStringLiteral("info"),
                QStringLiteral("tasks"), 500, QStringLiteral("The store is busy")));
            auto faults = qScopeGuard([this] { server.clearFaults(); });
            typeNewTask(d, first);
            s->shown.clear();
            QTest::mouseClick(d.okBtn, Qt::LeftButton);
            const QString told = s->shown.join(QLatin1Char('\n'));
            QVERIFY2(told.contains(QLatin1String("could not be read again"))
                    && told.contains(QLatin1String("The store is busy")),
                qPrintable(told));
            QVERIFY(d.okBtn->isEnabled());
            QCOMPARE(d.taskVal->text(), first);
            QVERIFY(server.clearFaults());
            QVERIFY(!holdsTask(*other, first));

            QVERIFY(server.clearLog());
            QTest::mouseClick(d.okBtn, Qt::LeftButton);
            QVERIFY(!d.okBtn->isEnabled());
            QVERIFY(holdsTask(*other, first));
            const QStringList firstSave = listRequests();
            // The lock was taken back at the save refused: the list read
            // anew, then stored.
            QVERIFY2(firstSave.mid(0, 2)
                    == QStringList(
                        { QStringLiteral("GET /DEdid?cmd=studyinfo"), QStringLiteral("POST /DEdid?cmd=putstudyinfo") }),
                qPrintable(firstSave.join(QLatin1String(" / "))));

            QVERIFY(server.clearLog());
            typeNewTask(d, second);
            QTest::mouseClick(d.okBtn, Qt::LeftButton);
            QVERIFY(!d.okBtn->isEnabled());
            const QStringList secondSave = listRequests();
            QVERIFY2(secondSave.value(0) == QLatin1String("POST /DEdid?cmd=putstudyinfo"),
                qPrintable(secondSave.join(QLatin1String(" / "))));
            QVERIFY(holdsTask(*other, first) && holdsTask(*other, second));
            stepsRan = true;
            d.slotDoneBtn();
        });
        QVERIFY(stepsRan);
    }

    // The dialog open under the task list's lock, the lock lost as above.
    // Another session takes it, stores the list with a task of its own and
    // lets it go. The save takes the lock again, reads the list anew and
    // finds it changed: it stores nothing over it and says who changed it
    // and when, the task typed kept. Opened again, the dialog shows the
    // other session's task, and the task typed anew saves beside it.
    void aListChangedWhileItsLockWasLostIsNotSavedOver()
    {
        auto s = session();
        auto other = session();
        QVERIFY(s && other);
        TaskDefine d(nullptr, false);
        d.setStudy(s->study.get());
        d.setEdcTask(s->task.get());
        const QString ours = QStringLiteral("Ours after the loss");
        const QString theirs = QStringLiteral("Theirs during the loss");
        bool stepsRan = false;
        run(d, [&] {
            QVERIFY(d.isTasksLocked());
            loseTheListLock(*s);
            if (QTest::currentTestFailed())
                return;
            // The other session's list: its own head, a task of its own.
            const std::unique_ptr<ost::VxHttpClient> writer = ost::studySession(server.port());
            QVERIFY(writer);
            QCOMPARE(writer->get("/DEdid?cmd=lockstudytasks&study=254").status, 200);
            const QByteArray list = writer->get("/DEdid?cmd=studyinfo&info=tasks").body;
            const QList<QByteArray> lines = list.split('\n');
            QVERIFY(lines.size() > 2);
            QByteArray task = lines.at(1);
            task = theirs.toUtf8() + task.mid(task.indexOf('|'));
            QByteArray changed = "# last modified by monitor 26/12/01 10:00:03 (8 tasks)\n";
            for (qsizetype i = 1; i < lines.size(); ++i)
                if (!lines.at(i).isEmpty())
                    changed += lines.at(i) + '\n';
            changed += task + '\n';
            QCOMPARE(writer->post("/DEdid?cmd=putstudyinfo&info=tasks", changed).status, 200);
            QCOMPARE(writer->get("/DEdid?cmd=unlockstudytasks").status, 200);

            typeNewTask(d, ours);
            s->shown.clear();
            QTest::mouseClick(d.okBtn, Qt::LeftButton);
            const QString told = s->shown.join(QLatin1Char('\n'));
            QVERIFY2(told.contains(QLatin1String("The list was not saved: another session changed it (by monitor on "))
                    && told.contains(QLatin1String("open it again to see it as it now stands")),
                qPrintable(told));
            QVERIFY(d.okBtn->isEnabled());
            QCOMPARE(d.taskVal->text(), ours);
            QVERIFY(holdsTask(*other, theirs));
            QVERIFY(!holdsTask(*other, ours));
            d.slotCancelBtn();
        });
        run(d, [&] {
            stepsRan = true;
            QVERIFY(d.isTasksLocked());
            QVERIFY(s->task->getTaskData()->getTaskData(theirs));
            typeNewTask(d, ours);
            QTest::mouseClick(d.okBtn, Qt::LeftButton);
            QVERIFY(!d.okBtn->isEnabled());
            QVERIFY(holdsTask(*other, ours));
            QVERIFY(holdsTask(*other, theirs));
            d.slotDoneBtn();
        });
        QVERIFY(stepsRan);
    }

    // The dialog open under the task list's lock: the connection ends (an
    // upload the server refuses at once), and the session set up again is
    // refused the list's lock, takes it back after the server said another
    // session of the login held it, or takes it back at once; another
    // session stores the list while the lock is free, or nobody does. A
    // changed list is not saved over, the other session's list kept byte
    // for byte; an unchanged one saves after one read anew, and the next
    // save does not read it again. Each row runs on a store of its own.
    void aListSaveAfterTheLossReadsTheListAnew_data()
    {
        QTest::addColumn<QString>("loss");
        QTest::addColumn<bool>("changed");
        for (const char *loss : { "refused", "taken back after held", "taken back at once" })
            for (const bool changed : { true, false })
                QTest::addRow("%s, %s", loss, changed ? "changed" : "nothing") << QString::fromLatin1(loss) << changed;
    }

    void aListSaveAfterTheLossReadsTheListAnew()
    {
        QFETCH(QString, loss);
        QFETCH(bool, changed);
        ost::VxServerProcess store;
        QString why;
        QVERIFY2(store.start(&why), qPrintable(why));
        auto s = std::make_unique<TaskSession>();
        QVERIFY(s->open(store.port(), QStringLiteral("monitor"), QStringLiteral("Monitor254!")));
        const std::unique_ptr<ost::VxHttpClient> pageHolder
            = ost::studySession(store.port(), QStringLiteral("siteuser"), QStringLiteral("Site254go"));
        const std::unique_ptr<ost::VxHttpClient> writer = ost::studySession(store.port());
        QVERIFY(pageHolder && writer);
        QCOMPARE(pageHolder->get("/DEdid?cmd=lock&id=1001&visit=1&plate=2").status, 200);
        const QString ours = QStringLiteral("Ours after the loss");
        const QString next = QStringLiteral("Ours at the next save");
        const QString theirs = QStringLiteral("Theirs during the loss");
        const auto storedList = [&] { return writer->get("/DEdid?cmd=studyinfo&info=tasks").body; };
        // The other session's list: its own head, a task of its own added,
        // stored under the lock it holds.
        const auto holdTheList = [&] { return writer->get("/DEdid?cmd=lockstudytasks&study=254").status == 200; };
        const auto storeTheirs = [&]() -> QByteArray {
            const QList<QByteArray> lines = storedList().split('\n');
            if (lines.size() < 3)
                return QByteArray();
            QByteArray task = lines.at(1);
            task = theirs.toUtf8() + task.mid(task.indexOf('|'));
            QByteArray list
                = "# last modified by monitor 26/12/01 10:00:03 (" + QByteArray::number(lines.size() - 1) + " tasks)\n";
            for (qsizetype i = 1; i < lines.size(); ++i)
                if (!lines.at(i).isEmpty())
                    list += lines.at(i) + '\n';
            list += task + '\n';
            return writer->post("/DEdid?cmd=putstudyinfo&info=tasks", list).status == 200 ? list : QByteArray();
        };
        const auto letGo = [&] { return writer->get("/DEdid?cmd=unlockstudytasks").status == 200; };

        TaskDefine d(nullptr, false);
        d.setStudy(s->study.get());
        d.setEdcTask(s->task.get());
        bool stepsRan = false;
        bool stuck = false;
        QTimer watchdog;
        watchdog.setSingleShot(true);
        connect(&watchdog, &QTimer::timeout, &d, [&d, &stuck] {
            stuck = true;
            if (auto *open = qobject_cast<QDialog *>(QApplication::activeModalWidget()); open && open != &d)
                open->reject();
            d.reject();
        });
        watchdog.start(90000);
        run(d, [&] {
            stepsRan = true;
            QVERIFY(d.isTasksLocked());
            DB *db = s->db.get();
            const QString lockPath = RequestPath("lockstudytasks").num("study", 254u).path();
            // Refused: the server answers the session's lock with a failure.
            // Taken back: the session set up again signs in slowly, and
            // meanwhile the other session takes the list's lock; it lets it
            // go at once, or only once the session asked for it and was
            // told another session of the login holds it.
            if (loss == QLatin1String("refused"))
                QVERIFY(store.faultStatus(QStringLiteral("lockstudytasks"), 500, QStringLiteral("The store is busy")));
            else
                QVERIFY(store.faultStall(QStringLiteral("authorize"), 3000));
            auto faults = qScopeGuard([&store] { store.clearFaults(); });
            QVERIFY(store.clearLog());
            QSignalSpy lost(db, &DB::lockLost);
            QSignalSpy takenBack(db, &DB::lockTakenBack);
            QObject attach;
            db->attachSecondary(&attach, QStringLiteral("2612/0098001"), QStringLiteral("pdf"), 1001, 2, 1,
                QByteArray(64 << 20, 'x'), PageCopy());
            QByteArray stored;
            if (loss == QLatin1String("refused")) {
                QTRY_VERIFY2_WITH_TIMEOUT(lost.contains(QVariantList { lockPath }),
                    "the session set up again was never refused the list", 60000);
                QVERIFY(store.clearFaults());
                if (changed) {
                    QVERIFY(holdTheList());
                    stored = storeTheirs();
                    QVERIFY(letGo());
                }
            } else {
                QTRY_VERIFY2_WITH_TIMEOUT(store.requestLog().contains("cmd=authorize&username=monitor"),
                    "the session was never set up again", 60000);
                if (changed || loss == QLatin1String("taken back after held"))
                    QVERIFY(holdTheList());
                if (changed)
                    stored = storeTheirs();
                if (loss == QLatin1String("taken back after held"))
                    QTRY_VERIFY2_WITH_TIMEOUT(store.requestLog().count("cmd=lockstudytasks&study=254") >= 2,
                        "the session set up again never asked for the list's lock", 60000);
                if (changed || loss == QLatin1String("taken back after held"))
                    QVERIFY(letGo());
                QTRY_VERIFY2_WITH_TIMEOUT(takenBack.contains(QVariantList { lockPath }),
                    "the session set up again never took the list's lock back", 60000);
                QVERIFY(lost.isEmpty());
            }
            QCOMPARE(stored.isEmpty(), !changed);
            QVERIFY(store.clearFaults());
            QVERIFY(db->connected);
            QVERIFY(store.clearLog());

            typeNewTask(d, ours);
            s->shown.clear();
            QTest::mouseClick(d.okBtn, Qt::LeftButton);
            const QString told = s->shown.join(QLatin1Char('\n'));
            const QStringList log = QString::fromUtf8(store.requestLog()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
            const auto first = [&log](const QString &what, qsizetype from = 0) {
                for (qsizetype i = from; i < log.size(); ++i)
                    if (log.at(i).contains(what))
                        return i;
                return qsizetype(-1);
            };
            const qsizetype saved = first(QStringLiteral("cmd=putstudyinfo&info=tasks"));
            if (changed) {
                QVERIFY2(
                    told.contains(QLatin1String("The list was not saved: another session changed it (by monitor on ")),
                    qPrintable(told));
                QVERIFY2(saved < 0, qPrintable(log.join(QLatin1Char('\n'))));
                QCOMPARE(storedList(), stored);
                QVERIFY(d.okBtn->isEnabled());
                QCOMPARE(d.taskVal->text(), ours);
                d.slotCancelBtn();
                return;
            }
            QVERIFY2(told.isEmpty(), qPrintable(told));
            // The save follows a read of the list anew, taken once the lock
            // was the session's own again.
            QVERIFY2(saved >= 0, qPrintable(log.join(QLatin1Char('\n'))));
            qsizetype locked = -1;
            qsizetype read = -1;
            for (qsizetype i = 0; i < saved; ++i) {
                if (log.at(i).contains(QLatin1String("cmd=lockstudytasks")))
                    locked = i;
                if (log.at(i).contains(QLatin1String("cmd=studyinfo&info=tasks")))
                    read = i;
            }
            QVERIFY2(read > locked, qPrintable(log.join(QLatin1Char('\n'))));
            QVERIFY(storedList().contains(QByteArray(ours.toUtf8() + '|')));

            // The next save goes straight: no read anew before it.
            QVERIFY(store.clearLog());
            typeNewTask(d, next);
            QTest::mouseClick(d.okBtn, Qt::LeftButton);
            QVERIFY2(s->shown.isEmpty(), qPrintable(s->shown.join(QLatin1Char('\n'))));
            const QString again = QString::fromUtf8(store.requestLog());
            QVERIFY2(again.contains(QLatin1String("cmd=putstudyinfo&info=tasks"))
                    && !again.contains(QLatin1String("cmd=studyinfo&info=tasks"))
                    && !again.contains(QLatin1String("cmd=lockstudytasks")),
                qPrintable(again));
            const QByteArray list = storedList();
            QVERIFY(list.contains(QByteArray(ours.toUtf8() + '|')) && list.contains(QByteArray(next.toUtf8() + '|')));
            d.slotDoneBtn();
        });
        watchdog.stop();
        QVERIFY2(!stuck, "the dialog's steps did not end");
        QVERIFY(stepsRan);
    }

    // The kept site lookup lists the study it was made for: a new study
    // gets its own sites.
    void keptLookupsFollowTheStudy()
    {
        auto first = session();
        auto second = session();
        QVERIFY(first && second);
        addSite(second->study.get());
        TaskDefine d(nullptr, false);
        d.setStudy(first->study.get());
        LookForm::setNextAnswer(0);
        d.slotSiteLookup();
        QVERIFY(d.siteLookupTable());
        QVERIFY(!lookupRows(d.siteLookupTable()).join(QLatin1Char('\n')).contains(QStringLiteral("21000 Tromso")));
        d.setStudy(second->study.get());
        LookForm::setNextAnswer(0);
        d.slotSiteLookup();
        QVERIFY2(lookupRows(d.siteLookupTable()).join(QLatin1Char('\n')).contains(QStringLiteral("21000 Tromso")),
            qPrintable(lookupRows(d.siteLookupTable()).join(QLatin1Char('/'))));
    }

    void checksNamesAndKeys()
    {
        auto s = session();
        QVERIFY(s);
        TaskDefine d(nullptr, false);
        d.setStudy(s->study.get());
        d.setEdcTask(s->task.get());
        run(d, [&] {
            d.slotTaskSelected(QStringLiteral("New Task"));
            d.show();
            // Focus checks below need the dialog to be the active window,
            // which a loaded machine may grant late.
            d.activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(&d, OST_WAIT_MS));
            d.taskVal->setFocus();
            d.taskVal->setText(QStringLiteral("AE"));
            const int beeps = beepCount();
            QTest::keyClicks(d.taskVal, QStringLiteral("-x"));
            QCOMPARE(d.taskVal->text(), QStringLiteral("AEx"));
            QTest::keyClicks(d.sidVal, QStringLiteral("1|2"));
            QCOMPARE(d.sidVal->text(), QStringLiteral("12"));
            QCOMPARE(beepCount(), beeps + 2);
            d.sidVal->clear();

            // The field bound comes from the named plate's fields.
            d.useQryCk->setChecked(true);
            QVERIFY(!d.statusFm->isVisibleTo(&d));
            QVERIFY(d.resVal->isVisibleTo(&d));
            QVERIFY(d.qcDetailFm->isVisibleTo(&d));
            QVERIFY(!d.lostCk->isVisibleTo(&d));
            d.pltVal->setText(QStringLiteral("1"));
            QVERIFY(d.fldBtn->isEnabled());
            const int fieldCount = int(s->study->getPlate(1)->getFieldList(false).size());
            QString o[16];
            d.fldVal->setText(QString::number(fieldCount + 6));
            QVERIFY(d.verifySpec(
                o[0], o[1], o[2], o[3], o[4], o[5], o[6], o[7], o[8], o[9], o[10], o[11], o[12], o[13], o[14], o[15]));
            QCOMPARE(d.getMaxFieldNum(), fieldCount + 8);
            d.fldVal->setText(QString::number(fieldCount + 7));
            ModalSeam::setNextAnswer(QStringLiteral("MesgForm"), 1);
            QVERIFY(!d.verifySpec(
                o[0], o[1], o[2], o[3], o[4], o[5], o[6], o[7], o[8], o[9], o[10], o[11], o[12], o[13], o[14], o[15]));
            QCOMPARE(ModalSeam::lastTitle(), QStringLiteral("Ostrella - Error"));
            QCOMPARE(ModalSeam::lastText(),
                QStringLiteral(
                    "<b>Error found in the selection criteria:</b><br>- field is out of range; valid range is 2~%1")
                    .arg(fieldCount + 6));
            QTRY_VERIFY(d.fldVal->hasFocus());
            d.useRecCk->setChecked(true);
            QVERIFY(d.lostCk->isVisibleTo(&d));
            QVERIFY(d.statusFm->isVisibleTo(&d));
            QVERIFY(d.expVal->isEnabled());
            d.pltVal->setText(QStringLiteral("501"));
            QVERIFY(!d.expVal->isEnabled());

            // A name another task holds is refused, with the name escaped.
            d.pltVal->clear();
            d.taskVal->setText(QStringLiteral("Screening review"));
            ModalSeam::setNextAnswer(QStringLiteral("MesgForm"), 1);
            QVERIFY(!d.saveTaskData());
            QCOMPARE(ModalSeam::lastText(),
                QStringLiteral("A task with name <b>Screening review</b> already exsits.<br><br>"
                               "Enter a different name and try again."));
            QCOMPARE(d.taskVal->selectedText(), QStringLiteral("Screening review"));

            // Roles merge: "A,B" with "B,C" gives "A,B,C".
            d.userRole->setText(QStringLiteral("A, B"));
            d.slotUserRoleSelected(QStringLiteral("B,C"));
            QCOMPARE(d.userRole->text(), QStringLiteral("A,B,C"));
            d.slotOwnerRoleSelected(QString());
            QCOMPARE(d.ownerRole->text(), QString());
            d.slotCancelBtn();
        });
    }

    // The rows the field lookup offers for plate 2 in a query task.
    static QStringList fieldRows(TaskSession &s)
    {
        TaskDefine d(nullptr, false);
        d.setStudy(s.study.get());
        d.setEdcTask(s.task.get());
        d.useQryCk->setChecked(true);
        d.pltVal->setText(QStringLiteral("2"));
        QStringList rows;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, &d, [&] {
            for (LookForm *look : d.findChildren<LookForm *>()) {
                if (!look->isVisible())
                    continue;
                poll.stop();
                for (int r = 0; r < look->lookList->rowCount(); ++r) {
                    QStringList cells;
                    for (int c = 0; c < look->lookList->columnCount(); ++c)
                        if (QTableWidgetItem *item = look->lookList->item(r, c))
                            cells << item->text();
                    rows << cells.join(QLatin1Char(' '));
                }
                look->reject();
            }
        });
        poll.start(10);
        d.slotFieldLookup();
        return rows;
    }

    void hiddenFieldsNeedTheBlindedRight()
    {
        auto monitor = session();
        auto site = session(QStringLiteral("siteuser"), QStringLiteral("Site254go"));
        QVERIFY(monitor && site);
        const QStringList all = fieldRows(*monitor);
        const QStringList seen = fieldRows(*site);
        QVERIFY(all.join(QLatin1Char('\n')).contains(QStringLiteral("Systolic blood pressure")));
        QVERIFY(all.join(QLatin1Char('\n')).contains(QStringLiteral("Weight (kg)")));
        QVERIFY(!seen.join(QLatin1Char('\n')).contains(QStringLiteral("Systolic blood pressure")));
        // The masked weight is no criterion either: matching on it would
        // tell its value.
        QVERIFY(!seen.join(QLatin1Char('\n')).contains(QStringLiteral("Weight (kg)")));
        QCOMPARE(seen.size(), all.size() - 2);
    }

    void withoutAStudyAndInImportMode()
    {
        TaskDefine none(nullptr, false);
        none.setStudy(nullptr);
        QCOMPARE(none.modeComboBox()->count(), 1);
        QCOMPARE(none.modeComboBox()->itemText(0), QStringLiteral("View"));
        none.slotSiteLookup();
        QVERIFY(!none.siteLookupTable());

        auto s = session();
        QVERIFY(s && s->task->requestTaskData());
        server.clearLog();
        QWidget host;
        auto *page = new TaskDefine(&host, true);
        TaskList imported;
        imported.addTaskData(new TaskData(QStringLiteral("Imported|From a file||||||||2|1|1|d||||||")));
        page->setImportList(&imported);
        page->setStudy(s->study.get());
        page->setEdcTask(s->task.get());
        for (QWidget *w :
            std::initializer_list<QWidget *> { page->okBtn, page->doneBtn, page->clearBtn, page->cancelBtn })
            QVERIFY(!w->isVisibleTo(page));
        QVERIFY(!page->taskBtn->isEnabled());
        QVERIFY(!page->selH->isEnabled());
        QSignalSpy verified(page, &TaskDefine::Verified);
        QSignalSpy required(page, &TaskDefine::VerifyRequired);
        QSignalSpy renamed(page, &TaskDefine::NameChanged);
        page->populateTask(QStringLiteral("Imported"));
        QVERIFY(!page->taskVal->isReadOnly());
        page->vstVal->setText(QStringLiteral("65536"));
        QVERIFY(required.last().at(0).toBool());
        page->slotVerify();
        QCOMPARE(verified.last().at(0).toBool(), false);
        QVERIFY(verified.last().at(1).toString().contains(QStringLiteral("assessment is out of range")));
        // The failing task is still written into the import list.
        QCOMPARE(imported.getTaskData(QStringLiteral("Imported"))->fields.at(16), QStringLiteral("65536"));
        page->vstVal->setText(QStringLiteral("1"));
        page->taskVal->setText(QStringLiteral("Imported again"));
        page->slotVerify();
        QCOMPARE(verified.last().at(0).toBool(), true);
        QCOMPARE(renamed.last().at(0).toString(), QStringLiteral("Imported again"));
        QVERIFY(imported.getTaskData(QStringLiteral("Imported again")));
        // Instructions past 8000 characters are cut by characters, never
        // halving one: a character of two UTF-16 units at the limit stays.
        const QString clef = QString::fromUcs4(U"\U0001D11E");
        page->taskInst->setPlainText(QString(7999, QLatin1Char('x')) + clef + QStringLiteral("tail"));
        page->slotVerify();
        QCOMPARE(imported.getTaskData(QStringLiteral("Imported again"))->fields.at(2),
            QString(7999, QLatin1Char('x')) + clef);
        // A name of the study's saved list is taken in import mode too.
        page->taskVal->setText(QStringLiteral("Screening review"));
        ModalSeam::setNextAnswer(QStringLiteral("MesgForm"), 1);
        page->slotVerify();
        QCOMPARE(ModalSeam::lastTitle(), QStringLiteral("Ostrella - Import Data Tasks"));
        QVERIFY(!unlocks().size());
        for (const QString &l : QString::fromUtf8(server.requestLog()).split(QLatin1Char('\n')))
            QVERIFY2(!l.contains(QLatin1String("lockstudytasks")), qPrintable(l));
    }
};

OST_TEST(TaskDefineTest)

// The define-tasks dialog on a screen lower than its form: it keeps to the
// screen, so that its buttons stay in reach, and never squeezes its rows.
class TaskDefineScreenTest : public QObject
{
    Q_OBJECT
private slots:
    void theButtonsStayOnTheScreen()
    {
        TaskDefine d(nullptr, false);
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        const QRect screen = d.screen()->availableGeometry();
        const int least = d.layout()->minimumSize().height();
        QVERIFY2(least < screen.height(), qPrintable(QString::number(least)));
        QVERIFY2(
            d.height() < screen.height(), qPrintable(QStringLiteral("%1 on %2").arg(d.height()).arg(screen.height())));
        QVERIFY(d.minimumHeight() >= least);
        for (QWidget *b : { static_cast<QWidget *>(d.okBtn), static_cast<QWidget *>(d.cancelBtn) }) {
            const QRect inDialog(b->mapTo(&d, QPoint(0, 0)), b->size());
            QVERIFY(d.rect().contains(inDialog));
            QCOMPARE(b->height(), b->sizeHint().height());
        }
        // Hiding the task part and showing it again comes back to the same
        // height.
        const int shown = d.height();
        d.taskH->click();
        QVERIFY(d.height() < shown);
        d.taskS->click();
        QCOMPARE(d.height(), shown);
    }
};

OST_TEST(TaskDefineScreenTest)
#include "tst_taskdefine.moc"
