/*
 * Drives the dialog at two levels. The field, naming and range tests build it in import mode over
 * a list held in memory, so they call its slots and read the result straight from that list. The
 * lock, cancel and refusal tests open real sessions on one server process shared by the whole
 * class, run the dialog modally through a polling helper, and judge it by counts in the server's
 * request log and by what a session then reads back. The stored task list outlives each of those
 * tests, so a later one starts from what an earlier one left there.
 */
#include "OstTest.h"
#include "TaskFixture.h"
#include "VxServerProcess.h"

#include "fax/FaxTaskDefine.h"
#include "fax/core/FaxTaskList.h"
#include "widgets/ModalSeam.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTextEdit>
#include <QTimer>

#include <functional>

// The fax task definition dialog: how a task's fields show and are stored,
// the role merge, renaming, and, against vxserver, the study-wide lock with
// its view mode, Done and Cancel.
class FaxTaskDefineTest : public QObject
{
    Q_OBJECT
    ost::VxServerProcess server;

    // Gives null when the session can't be opened, so each caller checks the pointer before using
    // its study or task. Every session logs in with the same name, which makes two of them
    // separate holders of a lock but not separate logins.
    std::unique_ptr<TaskSession> session()
    {
        auto s = std::make_unique<TaskSession>();
        return s->open(server.port(), QStringLiteral("monitor"), QStringLiteral("Monitor254!")) ? std::move(s)
                                                                                                : nullptr;
    }

    // Runs the dialog modally and does the steps once it shows.
    static int run(FaxTaskDefine &d, const std::function<void()> &steps)
    {
        // exec() blocks until the dialog closes, so the steps have to run from inside its event
        // loop. If exec() returns without ever showing the dialog, the timer goes away with this
        // frame and the steps don't run at all, which is why some tests record that they did.
        QTimer poll;
        poll.setInterval(10);
        QObject::connect(&poll, &QTimer::timeout, &d, [&d, &poll, steps] {
            if (!d.isVisible())
                return;
            // Stopped before the steps, because a step may open another modal dialog whose event
            // loop would fire this timer again and start the steps a second time.
            poll.stop();
            steps();
            // A failed QVERIFY inside the steps returns only from the lambda. Cancelling whatever
            // is still open lets exec() return, so a failure doesn't hang the test.
            if (d.isVisible())
                d.slotCancelBtn();
        });
        poll.start();
        return d.exec();
    }

    // Counts matching log lines, one per line however often the text occurs in it. The log grows
    // over the life of the server, so tests take a count beforehand and compare the difference
    // instead of an absolute number.
    int logged(const QString &what)
    {
        int n = 0;
        for (const QString &l : QString::fromUtf8(server.requestLog()).split(QLatin1Char('\n'), Qt::SkipEmptyParts))
            n += l.contains(what) ? 1 : 0;
        return n;
    }

    // An import-mode dialog over a list of its own: no server needed.
    struct Local
    {
        // Members are destroyed in reverse order, so the dialog goes first. It must not outlive
        // the list it was given, and it must be gone before its parent widget, which would
        // otherwise delete a child that isn't on the heap.
        FaxTaskList list;
        QWidget parent;
        FaxTaskDefine dialog { &parent, true };
        Local(const QString &line)
        {
            list.addTaskData(new FaxTaskData(line));
            dialog.setImportList(&list);
            // The line is parsed a second time only to get the name in field 0, by which the
            // dialog looks the task up in the list.
            dialog.populateTask(FaxTaskData(line).field(0));
        }
    };

private slots:
    // Runs once before all tests; the server is not restarted between them.
    void initTestCase() { OST_START_TRUSTED_SERVER(server); }

    // Drops answers a test queued but didn't use, so they can't answer a box in the next test.
    void cleanup() { ModalSeam::clear(); }

    void quantityShownWithinItsRange_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<int>("shown");
        // The spin box holds 1 to 999, so a stored 0 or an empty field shows as 1 and 5000 shows
        // as 999.
        QTest::newRow("0") << "0" << 1;
        QTest::newRow("empty") << "" << 1;
        QTest::newRow("5000") << "5000" << 999;
        QTest::newRow("25") << "25" << 25;
    }
    void quantityShownWithinItsRange()
    {
        QFETCH(QString, stored);
        QFETCH(int, shown);
        // Counting from 0, the quantity is field 12: the name, nine empty fields, two ones, then
        // the value under test.
        Local l(QStringLiteral("Q||||||||||1|1|%1|0|0||").arg(stored));
        QCOMPARE(l.dialog.amountVal->value(), shown);
        QCOMPARE(l.dialog.amountVal->maximum(), 999);
    }

    // A picker entry "name - description" names its task by the text
    // before " - ".
    void pickerEntryNamesItsTask()
    {
        Local l(QStringLiteral("Intake|Site pages|||||||||0|1|1|1|0|0||"));
        // Emptied first, so the description found afterwards can only come from the lookup by
        // picker entry.
        l.dialog.taskDesc->clear();
        l.dialog.populateTask(QStringLiteral("Intake - Site pages"));
        QCOMPARE(l.dialog.taskDesc->text(), QStringLiteral("Site pages"));
    }

    // A taken name is shown escaped in the refusal.
    void takenNameIsEscaped()
    {
        // The dialog shows Intake while a second task already holds the name typed below, so the
        // save is a clash with another task and not a save of the shown one.
        Local l(QStringLiteral("Intake|Site pages|||||||||0|1|1|1|0|0||"));
        l.list.addTaskData(new FaxTaskData(QStringLiteral("A<b>|x|||||||||0|1|1|1|0|0||")));
        l.dialog.taskVal->setText(QStringLiteral("A<b>"));
        ModalSeam::setNextAnswer(QStringLiteral("MesgForm"), 1);
        QVERIFY(!l.dialog.saveTaskData());
        // The message is rich text: the outer bold tags are markup, while the angle brackets of
        // the name must arrive as entities, or the name itself would be read as a tag.
        QVERIFY2(
            ModalSeam::lastText().contains(QStringLiteral("<b>A&lt;b&gt;</b>")), qPrintable(ModalSeam::lastText()));
    }

    void instructionsRoundTrip()
    {
        // The stored line holds a backslash and an n for each break, two ordinary characters,
        // because a real line break would end the record. The editor shows real breaks, and
        // storing turns them back.
        Local l(QStringLiteral("I|desc|one\\ntwo\\nthree|||||||0|1|1|1|0|0||"));
        QCOMPARE(l.dialog.taskInst->toPlainText(), QStringLiteral("one\ntwo\nthree"));
        // Filling the form from the stored text must not count as an edit, although the shown and
        // the stored form of the breaks differ.
        QVERIFY(!l.dialog.isTaskChanged());
        l.dialog.taskInst->setPlainText(QStringLiteral("first\nsecond"));
        QVERIFY(l.dialog.isTaskChanged());
        QSignalSpy verified(&l.dialog, &FaxTaskDefine::Verified);
        // In import mode this both checks the task and writes it to the list, so the list can be
        // read right after the signal.
        l.dialog.slotVerify();
        QCOMPARE(verified.count(), 1);
        QCOMPARE(verified.at(0).at(0).toBool(), true);
        QCOMPARE(l.list.getTaskData(QStringLiteral("I"))->field(2), QStringLiteral("first\\nsecond"));
        // Past 8000 characters the text is cut, and the cut text is no change.
        l.dialog.taskInst->setPlainText(QString(8100, QLatin1Char('x')));
        l.dialog.slotVerify();
        QCOMPARE(l.list.getTaskData(QStringLiteral("I"))->field(2).size(), 8000);
        QVERIFY(!l.dialog.isTaskChanged());
        // The cut counts characters and never halves one: a character of
        // two UTF-16 units at the limit stays whole.
        const QString clef = QString::fromUcs4(U"\U0001D11E");
        l.dialog.taskInst->setPlainText(QString(7999, QLatin1Char('x')) + clef + QStringLiteral("tail"));
        l.dialog.slotVerify();
        // The clef is the 8000th character but takes two UTF-16 units, so the kept text is 8001
        // units long and only "tail" is cut off.
        QCOMPARE(l.list.getTaskData(QStringLiteral("I"))->field(2), QString(7999, QLatin1Char('x')) + clef);
    }

    void roleLookupMergesNames()
    {
        Local l(QStringLiteral("R|||a, c|||||0|1|1|1|0|0||"));
        // Picked names are appended to those already there: "a, c" with "b,a" gives "a,c,b". The
        // blank is trimmed, the a already listed is not doubled, and the old order stays.
        l.dialog.slotUserRoleSelected(QStringLiteral("b,a"));
        QCOMPARE(l.dialog.userRole->text(), QStringLiteral("a,c,b"));
        // An empty choice adds nothing, not even a comma.
        l.dialog.slotOwnerRoleSelected(QString());
        QCOMPARE(l.dialog.ownerRole->text(), QString());
        QCOMPARE(FaxTaskDefine::toNameList(QStringLiteral(" x,, y ,")), (QStringList { "x", "y" }));
    }

    // Storing under a new name makes a second task; the shown one stays.
    void renameAddsATask()
    {
        Local l(QStringLiteral("Old|desc|||||||||1|1|4|0|0||"));
        QSignalSpy renamed(&l.dialog, &FaxTaskDefine::NameChanged);
        l.dialog.taskVal->setText(QStringLiteral("New"));
        l.dialog.slotVerify();
        QCOMPARE(renamed.count(), 1);
        // New comes ahead of Old although Old was added first, so names() does not follow the
        // order of adding.
        QCOMPARE(l.list.names(), (QStringList { "New", "Old" }));
        QCOMPARE(l.list.getTaskData(QStringLiteral("Old"))->field(1), QStringLiteral("desc"));
        // Field 12 was not touched in the form, so the new task takes over the quantity of the
        // task it was made from.
        QCOMPARE(l.list.getTaskData(QStringLiteral("New"))->field(12), QStringLiteral("4"));
    }

    void rangesAreChecked_data()
    {
        QTest::addColumn<QString>("plates");
        QTest::addColumn<QString>("visits");
        QTest::addColumn<QString>("message");
        // An empty message stands for a task that passes. One list is enough, and each list that
        // is given must parse.
        QTest::newRow("plates only") << "3"
                                     << ""
                                     << "";
        QTest::newRow("neither") << ""
                                 << ""
                                 << "Please specifiy plate and/or visit list.";
        QTest::newRow("bad plates") << "a"
                                    << ""
                                    << "Invalid plate list specified.";
        QTest::newRow("bad visits") << "3"
                                    << "x"
                                    << "Invalid visit list specified.";
    }
    void rangesAreChecked()
    {
        QFETCH(QString, plates);
        QFETCH(QString, visits);
        QFETCH(QString, message);
        // This line has 1 in field 9 and 2 in field 14. The line in instructionsRoundTrip has 0 in
        // both and verifies with no plate or visit list.
        Local l(QStringLiteral("P|||||||||1|1|1|1|0|2||"));
        l.dialog.plateVal->setText(plates);
        l.dialog.visitVal->setText(visits);
        QSignalSpy verified(&l.dialog, &FaxTaskDefine::Verified);
        l.dialog.slotVerify();
        // The signal carries the verdict and its reason, and the reason is empty exactly when the
        // task passed, so the one expected message settles both checks.
        QCOMPARE(verified.at(0).at(0).toBool(), message.isEmpty());
        QCOMPARE(verified.at(0).at(1).toString(), message);
        // Import mode stores the task all the same.
        QCOMPARE(l.list.getTaskData(QStringLiteral("P"))->field(15), plates);
    }

    void nameNewTaskIsNoChange()
    {
        Local l(QStringLiteral("N|||||||||1|1|1|1|0|0||"));
        // "New Task" is the picker entry that starts a new task, so finding it in the name field
        // is not taken as an edit.
        l.dialog.taskVal->setText(QStringLiteral("New Task"));
        QVERIFY(!l.dialog.isTaskChanged());
    }

    // A second user meets the lock: the server's text with the view-mode
    // question; No shows nothing, Yes shows the tasks without Done. The
    // holder's Done sends the list once and releases the lock.
    void lockViewModeAndDone()
    {
        // Two sessions with the same login: the lock belongs to a session, not to a user name.
        auto first = session();
        auto second = session();
        QVERIFY(first && second);
        FaxTaskDefine holder;
        holder.setStudy(first->study.get());
        holder.setEdcTask(first->task.get());
        FaxTaskDefine other;
        other.setStudy(second->study.get());
        other.setEdcTask(second->task.get());

        const int puts = logged(QStringLiteral("cmd=putstudyinfo&info=faxtasks"));
        // Lock, unlock and list request are tried on the bare session first, so a server problem
        // fails here with its text and not somewhere inside the modal steps.
        QVERIFY2(first->task->requestLockFaxTasks(), qPrintable(first->shown.join("\n")));
        QVERIFY(first->task->requestUnlockFaxTasks());
        QVERIFY2(first->task->requestFaxTaskData(), qPrintable(first->shown.join("\n")));
        // Counted after the unlock just made, so the later difference of one is the holder's own
        // release.
        const int unlocks = logged(QStringLiteral("cmd=unlockstudyfaxtasks"));
        const int result = run(holder, [&] {
            QVERIFY(holder.isLocked());
            QVERIFY(holder.doneBtn->isEnabled());
            // The server starts with two tasks; refusedSaveLeavesNothingBehind relies on the same
            // number.
            QCOMPARE(first->task->getFaxTaskData()->count(), 2);

            // Answers 0 and 1 stand for No and Yes. After No the dialog returns without showing,
            // so exec() is called directly; run() would have no visible dialog to act on.
            ModalSeam::setNextAnswer(QStringLiteral("AskForm"), 0);
            QCOMPARE(other.exec(), 0);
            QCOMPARE(ModalSeam::lastTitle(), QStringLiteral("Ostrella - Tasks Lock"));
            QVERIFY(ModalSeam::lastText().contains(QStringLiteral("tasks already locked")));
            QVERIFY(ModalSeam::lastText().contains(QStringLiteral("Display tasks in view mode?")));

            ModalSeam::setNextAnswer(QStringLiteral("AskForm"), 1);
            // Runs nested in the holder's event loop, so the holder still has the lock while the
            // second dialog is open.
            run(other, [&] {
                QVERIFY(!other.isLocked());
                QVERIFY(!other.doneBtn->isEnabled());
                other.slotTaskSelected(QStringLiteral("Site intake - New pages of site 1, oldest first"));
                other.taskDesc->setText(QStringLiteral("changed in view mode"));
                // In view mode an edit doesn't turn Save on; the same edit in the holder's dialog
                // below does.
                QVERIFY(!other.okBtn->isEnabled());
            });

            holder.slotTaskSelected(QStringLiteral("Site intake - New pages of site 1, oldest first"));
            QCOMPARE(holder.taskVal->text(), QStringLiteral("Site intake"));
            // Picking a task fills the form without marking it changed.
            QVERIFY(!holder.okBtn->isEnabled());
            holder.taskDesc->setText(QStringLiteral("Site 1 pages"));
            QVERIFY(holder.okBtn->isEnabled());
            // Done is pressed with the edit unsaved, so it has to store the edit as well as close;
            // the count below shows that this takes a single request.
            holder.slotDoneBtn();
            QVERIFY2(!holder.isVisible(), qPrintable(first->shown.join("\n") + ModalSeam::lastText()));
        });
        QCOMPARE(result, 1);
        QCOMPARE(logged(QStringLiteral("cmd=putstudyinfo&info=faxtasks")), puts + 1);
        QCOMPARE(logged(QStringLiteral("cmd=unlockstudyfaxtasks")), unlocks + 1);
        QVERIFY(!holder.isLocked());

        // The list the server now holds has the change, and the lock is free.
        QVERIFY(second->task->requestFaxTaskData());
        // Read through the other session after a fresh request, so the text comes from the server
        // and not from the holder's own copy.
        QCOMPARE(second->task->getFaxTaskData()->getTaskData(QStringLiteral("Site intake"))->field(1),
            QStringLiteral("Site 1 pages"));
        QVERIFY(second->task->requestLockFaxTasks());
        // Given back at once, because the tests that follow need the lock on the same server.
        QVERIFY(second->task->requestUnlockFaxTasks());
    }

    // Cancel, the window's close and Escape each give the lock back.
    void everyWayOutGivesTheLockBack()
    {
        auto s = session();
        QVERIFY(s);
        FaxTaskDefine d;
        d.setStudy(s->study.get());
        d.setEdcTask(s->task.get());
        // The button's slot, the window's close event and the Escape key reach the dialog by
        // different routes, and each has to end in one unlock.
        const std::function<void()> ways[]
            = { [&] { d.slotCancelBtn(); }, [&] { d.close(); }, [&] { QTest::keyClick(&d, Qt::Key_Escape); } };
        // The same dialog is reused, so each round also shows that it can take the lock again
        // after giving it back.
        for (const auto &leave : ways) {
            const int unlocks = logged(QStringLiteral("cmd=unlockstudyfaxtasks"));
            run(d, [&] {
                QVERIFY(d.isLocked());
                leave();
            });
            // Waits for the log line instead of reading it once, as it may turn up shortly after
            // the dialog has closed.
            QTRY_COMPARE(logged(QStringLiteral("cmd=unlockstudyfaxtasks")), unlocks + 1);
            QVERIFY(!d.isLocked());
        }
        // A lock taken by a different session proves the release on the server, beyond the
        // dialog's own flag.
        auto other = session();
        QVERIFY(other && other->task->requestLockFaxTasks());
        QVERIFY(other->task->requestUnlockFaxTasks());
    }

    // Cancel with edits that were never stored takes the server's list back.
    void cancelDropsUnstoredEdits()
    {
        auto s = session();
        QVERIFY(s);
        FaxTaskDefine d;
        d.setStudy(s->study.get());
        d.setEdcTask(s->task.get());
        const int puts = logged(QStringLiteral("cmd=putstudyinfo&info=faxtasks"));
        const int result = run(d, [&] {
            d.slotTaskSelected(QStringLiteral("New Task"));
            // The entry itself is not used as the name: the new task gets a number after it, and
            // its owner is the login of the session.
            QCOMPARE(d.taskVal->text(), QStringLiteral("New Task 1"));
            QCOMPARE(d.ownerLogin->text(), QStringLiteral("monitor"));
            d.taskVal->setText(QStringLiteral("Draft"));
            QVERIFY(d.isChanged());
            d.slotCancelBtn();
        });
        QCOMPARE(result, 0);
        // Dropping the draft sends no list to the server, and the session's copy must not hold the
        // draft either.
        QCOMPARE(logged(QStringLiteral("cmd=putstudyinfo&info=faxtasks")), puts);
        QVERIFY(!s->task->getFaxTaskData()->getTaskData(QStringLiteral("Draft")));
        QVERIFY(!d.isLocked());
    }
    // A deletion the server does not store, while the reload after it fails
    // too, keeps the task in the session's list, and nothing is sent from
    // that copy until it has been read again: Done is refused with the
    // reason, and Done after the dialog is opened again stores the edit
    // with the task kept.
    void refusedDeleteKeepsTheTask()
    {
        auto s = session();
        QVERIFY(s);
        FaxTaskDefine d;
        d.setStudy(s->study.get());
        d.setEdcTask(s->task.get());
        const QString kept = QStringLiteral("AE pages");
        // Used in both runs. The first Done must be refused and the second must succeed with the
        // very same edit.
        const auto edit = [&] {
            d.slotTaskSelected(kept);
            d.taskDesc->setText(QStringLiteral("Adverse event pages"));
            d.slotDoneBtn();
        };
        QString refusal;
        bool stepsRan = false;
        run(d, [&] {
            // The first fault makes the server refuse the shortened list, the second makes the
            // reload fail that would have brought the full list back.
            QVERIFY(server.faultStatus(QStringLiteral("putstudyinfo"), 503, QStringLiteral("Server busy")));
            QVERIFY(server.faultStatus(QStringLiteral("studyinfo:faxtasks"), 503, QStringLiteral("Server busy")));
            d.slotTaskDeleted(kept);
            // The server works again before Done is pressed, so the refusal that follows comes
            // from the dialog knowing its copy was not reread, not from another server error.
            QVERIFY(server.clearFaults());
            QVERIFY(s->task->getFaxTaskData()->getTaskData(kept));
            ModalSeam::setNextAnswer(QStringLiteral("MesgForm"), 0);
            edit();
            refusal = ModalSeam::lastText();
            // A refused Done leaves the dialog open. The flag also stays false if an earlier check
            // in the steps failed and returned.
            stepsRan = d.isVisible();
        });
        QVERIFY(stepsRan);
        QVERIFY2(refusal.startsWith(QStringLiteral("Nothing was saved")), qPrintable(refusal));
        stepsRan = false;
        // Opening the dialog again rereads the list, after which Done may send and closes the
        // dialog.
        run(d, [&] {
            edit();
            stepsRan = !d.isVisible();
        });
        QVERIFY(stepsRan);
        // Reads the file the server wrote, so the check covers what was stored and not what a
        // session remembers.
        QFile stored(server.dataDir() + QStringLiteral("/studies/254/lists/faxtasks"));
        QVERIFY(stored.open(QIODevice::ReadOnly));
        const QByteArray text = stored.readAll();
        // The leading line break ties the name to the start of a record, and the closing bar makes
        // the description match as a whole.
        QVERIFY2(text.contains("\nAE pages|Adverse event pages|"), text.constData());
    }

    // The server refuses to store the list: the new task stays out of the
    // session's list and the dialog keeps it as typed, marked changed with
    // Save on. The ordinary save of another task after it stores that one
    // alone on the server.
    void refusedSaveLeavesNothingBehind()
    {
        auto s = session();
        QVERIFY(s);
        FaxTaskDefine d;
        d.setStudy(s->study.get());
        d.setEdcTask(s->task.get());
        const QString phantom = QStringLiteral("Phantom task");
        const QString kept = QStringLiteral("Kept task");
        const auto newTask = [&d](const QString &name) {
            d.slotTaskSelected(QStringLiteral("New Task"));
            d.taskVal->setText(name);
            d.plateVal->setText(QStringLiteral("1"));
        };
        bool stepsRan = false;
        run(d, [&] {
            stepsRan = true;
            newTask(phantom);
            // Only the storing request fails, and only for the first save; the fault is lifted
            // before the session's list is looked at.
            QVERIFY(server.faultStatus(
                QStringLiteral("putstudyinfo"), 500, QStringLiteral("The list could not be stored")));
            d.slotOkBtn();
            QVERIFY(server.clearFaults());
            QVERIFY(!s->task->getFaxTaskData()->getTaskData(phantom));
            QVERIFY(d.okBtn->isEnabled());
            QVERIFY(d.isChanged());
            QCOMPARE(d.taskVal->text(), phantom);
            // No stored task stands behind the form, though the typed name is still in it.
            QVERIFY(!d.shownTask());

            // Starts from the New Task entry again. If the refused task had stayed in the
            // session's list, this save would send it along.
            newTask(kept);
            d.slotOkBtn();
            QVERIFY(!d.okBtn->isEnabled());
            QVERIFY(!d.isChanged());
            d.slotDoneBtn();
        });
        QVERIFY(stepsRan);
        auto other = session();
        QVERIFY(other && other->task->requestFaxTaskData());
        QVERIFY(!other->task->getFaxTaskData()->getTaskData(phantom));
        QVERIFY(other->task->getFaxTaskData()->getTaskData(kept));
        // The two tasks the server began with plus the kept one. Earlier tests change those two
        // but add none, so a stray phantom would make it four.
        QCOMPARE(other->task->getFaxTaskData()->count(), 3);
    }
};

OST_TEST(FaxTaskDefineTest)
#include "tst_faxtaskdefine.moc"
