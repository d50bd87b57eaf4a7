/*
 * Runs the selection dialogs against a real server process and compares the task sets they build,
 * written as patient/visit/plate keys. The server is started once for the class, while each test
 * signs in with a new session. Since exec blocks, the steps of a test are handed to a poll timer
 * that waits for the dialog to show, and a dialog opened from another one gets its own steps in
 * the same way. Where it matters whether a request was sent, the server's log is cleared just
 * before the step and searched after it.
 */
#include "OstTest.h"
#include "TaskFixture.h"
#include "VxServerProcess.h"

#include "tasks/gui/CriteriaForm.h"
#include "tasks/gui/DataSelect.h"
#include "tasks/gui/DrfSelect.h"
#include "tasks/gui/ServerDrf.h"
#include "tasks/gui/SubjectForm.h"
#include "util/RangeLists.h"
#include "widgets/AskForm.h"
#include "widgets/MesgForm.h"
#include "widgets/ModalSeam.h"
#include "widgets/VXcomboBox.h"

#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace {

// One signed-in session of the monitor on the demo study with its task set.
struct Session : TaskSession
{
    // Fixes the account, so a test supplies only the port. A failed sign-in comes back as false
    // and has to be checked, as init does.
    bool open(quint16 port)
    {
        return TaskSession::open(port, QStringLiteral("monitor"), QStringLiteral("Monitor254!"));
    }
};

} // namespace

// The three selection dialogs build task sets from the demo study on
// vxserver: by fields (with Add Set, Done, Cancel and Escape), by program,
// by patient criteria, and by a local or a server retrieval file.
class SelectServerTest : public QObject
{
    Q_OBJECT
    ost::VxServerProcess server;
    std::unique_ptr<Session> s;

    // Acts in the dialog once it shows (its opening may wait for a server
    // reply first). A failed check leaves the action early: the dialog
    // closes anyway.
    static void later(QDialog *d, const std::function<void()> &act)
    {
        // The timer is a child of the dialog and goes with it, even if the dialog never shows.
        auto *poll = new QTimer(d);
        poll->setInterval(5);
        // The action is copied into the connection, because the function object passed in may be
        // gone by the time the timer fires. What the action itself captured by reference must live
        // until the dialog closes.
        QObject::connect(poll, &QTimer::timeout, d, [d, act, poll] {
            if (!d->isVisible())
                return;
            // Stopped before acting: the action can open a further dialog with its own event loop,
            // in which a running timer would fire again and repeat the action.
            poll->stop();
            poll->deleteLater();
            act();
            if (d->isVisible())
                d->done(-1);
        });
        poll->start();
    }
    static int runWith(QDialog *d, const std::function<void()> &act)
    {
        // The action has to be set up first, as exec does not return before the dialog is closed.
        later(d, act);
        return d->exec();
    }

private slots:
    void initTestCase() { OST_START_TRUSTED_SERVER(server); }
    void init()
    {
        ModalSeam::clear();
        s = std::make_unique<Session>();
        QVERIFY(s->open(server.port()));
    }
    void cleanup()
    {
        s.reset();
        // The server process is shared by the tests, so faults set in one must not carry over to
        // the next.
        server.clearFaults();
        ModalSeam::clear();
    }

    void byFieldsAddSetAndDone()
    {
        DataSelect d;
        d.setStudy(s->study.get());
        d.setEdcTask(s->task.get());
        const int result = runWith(&d, [&] {
            d.pidVal->setText(QStringLiteral("1001"));
            d.pltVal->setText(QStringLiteral("1"));
            d.okBtn->click();
            // The first build keeps the dialog open and turns OK into Add Set. Mode and level are
            // locked from then on, so later additions come under the same ones.
            QCOMPARE(d.okBtn->text(), QStringLiteral("&Add Set"));
            QVERIFY(!d.getModeBox()->isEnabled());
            QVERIFY(!d.levelBox->isEnabled());
            QCOMPARE(keysOf(*s->task), QStringList { "1001/0/1" });
            QCOMPARE(s->task->getSelectMode(), EDC_SELECT_FIELDS);
            // A changed entry builds once more, adding to the set.
            d.pidVal->setText(QStringLiteral("2001"));
            // The first build has already sent this kind of request. Clearing the log makes sure
            // that the one found below comes from Done.
            server.clearLog();
            d.doneBtn->click();
        });
        QCOMPARE(result, 1);
        QVERIFY(server.requestLog().contains("taskbyfields"));
        QVERIFY(s->shown.last().contains(QStringLiteral("Merge with 1 previous selected records?")));
        QCOMPARE(keysOf(*s->task), (QStringList { "1001/0/1", "2001/0/1" }));
        // The text describes the latest request only: it names 2001, although the task set now
        // holds the record of 1001 as well.
        QCOMPARE(d.getSpecText(), QStringLiteral("by data records:\n   patients=2001\n   plates=1\n"));
    }

    // Counterpart to the test above: nothing is edited after the build, so isSpecChanged is false
    // and Done accepts the existing set without asking the server again.
    void unchangedDoneClosesAtOnce()
    {
        DataSelect d;
        d.setStudy(s->study.get());
        d.setEdcTask(s->task.get());
        const int result = runWith(&d, [&] {
            d.pidVal->setText(QStringLiteral("1001"));
            d.pltVal->setText(QStringLiteral("2"));
            d.okBtn->click();
            // This flag belongs to the class and not to one dialog, hence the access through the
            // class name.
            QVERIFY(DataSelect::first_set);
            QVERIFY(!d.isSpecChanged());
            server.clearLog();
            d.doneBtn->click();
        });
        QCOMPARE(result, 1);
        QVERIFY(!server.requestLog().contains("taskbyfields"));
        QCOMPARE(keysOf(*s->task), (QStringList { "1001/1/2", "1001/2/2" }));
    }

    // Starts from a set built outside the dialog, then leaves the dialog in three ways after a new
    // build. Each way has to bring back the records, the work mode and the selection kind, so each
    // round begins from the same state.
    void cancelCloseAndEscapeRestoreTheSet()
    {
        DataSelect d;
        d.setStudy(s->study.get());
        d.setEdcTask(s->task.get());
        QVERIFY(s->task->requestTaskByIDs(QString(), QStringLiteral("1002"), QString(), QStringLiteral("1"), QString(),
            QString(), QString(), QString(), QString(), QString(), QString(), QString(), QString(), QString(),
            QString(), QString(), QString(), QString(), QString(), QString(), QString(), QStringLiteral("data"),
            QString(), QString()));
        s->task->setMergeAccepted(true);
        s->task->setSelectMode(EDC_SELECT_FIELDS);
        // Mode 3 differs from the mode 1 chosen in the dialog; with equal values the restoring
        // would go unnoticed.
        s->task->setWorkMode(3);
        const QStringList before = keysOf(*s->task);
        const std::function<void(QDialog *)> ways[] = {
            [](QDialog *w) { static_cast<DataSelect *>(w)->cancelBtn->click(); },
            [](QDialog *w) { QTest::keyClick(w, Qt::Key_Escape); },
            [](QDialog *w) { w->close(); },
        };
        // One spy serves the three rounds and is emptied at the start of each, so the count below
        // belongs to a single way of leaving.
        QSignalSpy announced(s->task.get(), &EdcTask::TaskChanged);
        for (const auto &leave : ways) {
            announced.clear();
            const int result = runWith(&d, [&] {
                d.getModeBox()->setCurrentIndex(1);
                d.pltVal->setText(QStringLiteral("1"));
                d.okBtn->click();
                // These checks show that the build really changed the task set before leaving.
                // Without them an untouched set would look like a restored one.
                QCOMPARE(keysOf(*s->task).size(), 4);
                QCOMPARE(s->task->getWorkMode(), 1);
                leave(&d);
            });
            QCOMPARE(result, 0);
            QCOMPARE(keysOf(*s->task), before);
            // The restored set is announced as the built one was.
            QCOMPARE(announced.size(), 2);
            QCOMPARE(s->task->getWorkMode(), 3);
            QCOMPARE(s->task->getSelectMode(), EDC_SELECT_FIELDS);
        }
    }

    void byProgram()
    {
        DataSelect d;
        d.setStudy(s->study.get());
        d.setEdcTask(s->task.get());
        const int result = runWith(&d, [&] {
            d.useProgCk->setChecked(true);
            d.progVal->setText(QStringLiteral("visit_review"));
            // Add Set is not needed first: with nothing built yet, Done builds the set and closes
            // the dialog in one step.
            d.doneBtn->click();
        });
        QCOMPARE(result, 1);
        QCOMPARE(keysOf(*s->task), (QStringList { "1001/0/1", "1001/1/2" }));
        QCOMPARE(d.getSpecText(), QStringLiteral("by program: visit_review\n"));
    }

    void byPatientCriteria()
    {
        DataSelect d;
        d.setStudy(s->study.get());
        d.setEdcTask(s->task.get());
        SubjectForm *sf = d.getSubjectForm();
        // Patients whose sex is 2 (1001 and 3001) at level 1.
        const QString criteria = QStringLiteral("VX_CRITERIA=ANY|1|||1|9|2|2");
        // A message about no match would be a failure; it must not block.
        MesgForm::setNextAnswer(1);
        const int result = runWith(&d, [&] {
            // The steps for the inner dialog are set up before the button is clicked, as the click
            // returns only after that dialog has closed.
            later(sf, [&] {
                // The criteria dialog opens with one empty criterion already in place, which is
                // filled here.
                QCOMPARE(sf->getCriteriaList().size(), 1);
                QVERIFY(sf->getCriteriaList().first()->setCriteria(QStringLiteral("1|||1|9|2|2")));
                sf->doneBtn->click();
            });
            d.pidBtn->click();
            // The box shows only a count and is disabled. The ids themselves are kept apart and
            // read through getCriteriaPids.
            QCOMPARE(d.pidVal->text(), QStringLiteral("2 patients from criteria"));
            QVERIFY(!d.pidVal->isEnabled());
            QVERIFY(!d.criteriaLbl->isHidden());
            QCOMPARE(d.getCriteriaString(), criteria);
            QCOMPARE(d.getCriteriaPids(), QStringLiteral("1001, 3001"));
            d.pltVal->setText(QStringLiteral("1"));
            d.doneBtn->click();
        });
        QCOMPARE(result, 1);
        // The queued answer is still there, which proves that no message asked for it. It is then
        // cleared so that it cannot answer a later message.
        QCOMPARE(ModalSeam::pending(), 1);
        ModalSeam::clear();
        // The request must carry the ids and not the wording shown in the box.
        QCOMPARE(d.getRequestValues().at(1), QStringLiteral("1001, 3001"));
        QCOMPARE(keysOf(*s->task), (QStringList { "1001/0/1", "3001/0/1" }));
        QVERIFY2(s->task->listSpec.contains(QStringLiteral(
                     "by data records:\n   patients=2 patients match ANY of the criteria:\n    #1 [plate=1")),
            qPrintable(s->task->listSpec));
        // Opening again shows the criteria chosen last; Clear empties them.
        runWith(&d, [&] {
            later(sf, [&] {
                QCOMPARE(sf->getCriteria(), criteria);
                // Cancel leaves the chosen criteria as they were; it is Clear in the outer dialog
                // that empties them and frees the patient box.
                sf->cancelBtn->click();
            });
            d.pidBtn->click();
            d.clearBtn->click();
            QVERIFY(sf->getCriteria().isEmpty());
            QVERIFY(d.pidVal->isEnabled());
            d.cancelBtn->click();
        });
        // Done refuses while no patient matches.
        SubjectForm none(nullptr, true);
        none.setStudy(s->study.get());
        none.setEdcTask(s->task.get());
        // The two criteria ask for different values of the same field. Patients found for sex 2
        // are not found for sex 1, so ALL leaves nobody.
        QVERIFY(none.setCriteria(QStringLiteral("VX_CRITERIA=ALL|1|||1|9|2|2VX_CRITERIA=ALL|1|||1|9|2|1")));
        MesgForm::setNextAnswer(1);
        none.slotDone();
        QCOMPARE(ModalSeam::lastText(), QStringLiteral("No records match the search criteria."));
        QCOMPARE(none.result(), 0);
        QCOMPARE(none.mesgLbl->text(), QStringLiteral("0 patients match"));
    }

    // A criterion names its field to the server by the field's id, not by
    // its place on the page, and finds the patients of that field.
    void aCriterionAsksForItsFieldById_data()
    {
        // The cells must have exactly the type of their column, so the ids carry the u suffix to
        // match unsigned.
        QTest::addColumn<QString>("criterion");
        QTest::addColumn<unsigned>("fieldId");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("pids");
        QTest::newRow("sex 2") << "1|||1|9|2|2" << 10005u << "2 patients match"
                               << "1001, 3001";
        // Field number 9 stands for id 10012 on plate 2 but for 10005 on plate 1 in the row above,
        // so the number alone would not tell the server which field is meant.
        QTest::newRow("systolic above 100") << "2||||9|4|100" << 10012u << "1 patients match"
                                            << "1001";
        // A search without matches is still a successful retrieval: the test expects isRetrieved
        // to be true for this row too.
        QTest::newRow("weight above 100") << "2||||8|4|100" << 10011u << "0 patients match"
                                          << "";
    }
    void aCriterionAsksForItsFieldById()
    {
        QFETCH(QString, criterion);
        CriteriaForm c(1, nullptr, true);
        c.setEdcTask(s->study.get(), s->task.get());
        QVERIFY(c.setCriteria(criterion));
        // The id is compared before the retrieval, so a wrong id is reported as such and not as a
        // wrong list of patients.
        QTEST(c.getFieldID(), "fieldId");
        c.slotRetrieve();
        QTEST(c.pidMsg->text(), "message");
        QVERIFY(c.isRetrieved);
        // A search without matches may leave no list at all, which is treated like an empty one.
        // The string made from a list has to be freed here.
        char *list = c.pidList ? rl_tostring(c.pidList, 1) : nullptr;
        const QString pids = QString::fromUtf8(list ? list : "");
        free(list);
        QTEST(pids, "pids");
    }

    void byLocalAndServerRetrievalFile()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("mine.drf"));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("#monitor 26/11/02|Mine\n#Id|Visit|Plate\n1002|0|1\n");
        // Closing writes out what is still buffered; the dialog opens the file by its path and
        // would otherwise find it incomplete.
        f.close();
        DrfSelect d;
        d.setStudy(s->study.get(), QString());
        d.setEdcTask(s->task.get());
        int result = runWith(&d, [&] {
            d.selectFile->setText(path);
            // Return in the file box reads the file and enables OK without closing the dialog, so
            // the click is still needed.
            QTest::keyClick(d.selectFile, Qt::Key_Return);
            d.okBtn->click();
        });
        QCOMPARE(result, 1);
        QCOMPARE(keysOf(*s->task), QStringList { "1002/0/1" });
        QCOMPARE(s->task->getSelectMode(), EDC_SELECT_DRF);
        // The text names the source in brackets, followed by the description with each line
        // indented. The bars of the heading line are kept.
        QCOMPARE(s->task->listSpec,
            path + QStringLiteral(" (my computer)|\n   monitor 26/11/02\n   Mine\n   Id|Visit|Plate\n"));
        ServerDrf *chooser = d.getServerDrf();
        result = runWith(&d, [&] {
            d.serverCk->setChecked(true);
            QVERIFY(!d.selectFile->isEnabled());
            later(chooser, [&] {
                QCOMPARE(chooser->drfTbl->rowCount(), 2);
                QCOMPARE(chooser->drfTbl->item(0, 0)->text(), QStringLiteral("baseline.drf"));
                // No row is picked by hand: the chooser takes the first one, baseline.drf.
                chooser->okBtn->click();
            });
            d.selectBtn->click();
            QCOMPARE(d.fileVal->text(), QStringLiteral("baseline.drf"));
            QVERIFY(d.okBtn->isEnabled());
            // A cancelled chooser keeps the choice, and the list is fetched
            // once per opening.
            server.clearLog();
            later(chooser, [&] { chooser->cancelBtn->click(); });
            d.selectBtn->click();
            QVERIFY(!server.requestLog().contains("enumerate"));
            QCOMPARE(d.getSelectedFile(), QStringLiteral("baseline.drf"));
            QCOMPARE(d.fileVal->text(), QStringLiteral("baseline.drf"));
            QVERIFY(d.okBtn->isEnabled());
            d.okBtn->click();
        });
        QCOMPARE(result, 1);
        // The second selection replaces the first: the record 1002/0/1 from the local file is
        // gone.
        QCOMPARE(keysOf(*s->task), QStringList { "1001/1/2" });
        QVERIFY(s->task->listSpec.startsWith(QStringLiteral("baseline.drf (study server)|\n   ")));
    }
};

OST_TEST(SelectServerTest)

#include "tst_selectserver.moc"
