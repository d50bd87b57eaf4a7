#include "DataFormFixture.h"
#include "EditorTestSupport.h"
#include "OstTest.h"
#include "PasswordScript.h"

#include "editcheck/gui/ReasonForm.h"
#include "entry/gui/VXlineWidget.h"
#include "media/gui/MediaForm.h"
#include "model/QcRecord.h"
#include "model/Record.h"
#include "model/VXdateTime.h"
#include "util/gui/FileDialogs.h"

#include <QFile>
#include <QImage>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>

namespace {

// The record line the server holds for a page ("d|..."), empty when none.
QByteArray storedLine(const ost::VxServerProcess &server, const QByteArray &keys)
{
    return server.storedPage(keys);
}

int putsTo(const QByteArray &log, const QByteArray &keys)
{
    const QByteArray needle = QByteArray("cmd=putrecord&") + keys;
    return int(log.count(needle));
}

} // namespace

// Saving on the Data page against vxserver: the refusals before a save,
// the password and signature step, the move after a save, the run of the
// pages edit checks changed, and the keys of the save buttons.
class DataFormSaveTest : public QObject
{
    Q_OBJECT
    ost::VxServerProcess server;

private slots:
    void initTestCase() { OST_START_TRUSTED_SERVER(server); }

    void cleanup()
    {
        server.clearFaults();
        ModalSeam::clear();
        EDC::setStayField(-1);
        EDC::setSavingStart(false);
        VXdateTime::setClockForTests(QDateTime());
    }

    // A final save with one rejected reason and no other problem is refused
    // with the Final message; nothing goes to the server and the queued
    // trigger pages are dropped (their locks with them). The same page then
    // saves incomplete and the page moves on to the visit's next page.
    void finalRefusedForARejectedReasonThenIncompleteSaves()
    {
        DataFormSession s;
        QVERIFY(s.open(server.port()));
        RecordTreeItem *page = s.openPage(1, 1001, 1, 2);
        QVERIFY(page);
        QVERIFY(s.setValue(QStringLiteral("Pain"), QStringLiteral("40")));
        s.form->slotValueChanged(page->getRecord(), 0, 0, 0, 1, true);
        QVERIFY(s.trigger->addTrigData(1001, 0, 1, 1, 1, QString(), 0, false, false));

        server.clearLog();
        ModalSeam::setNextAnswer(QStringLiteral("MesgForm"), 1);
        QVERIFY(!s.form->saveAndAdvance(SAVE_FINAL));
        QCOMPARE(ModalSeam::lastTitle(), QStringLiteral("Ostrella - Save"));
        QCOMPARE(ModalSeam::lastText(),
            QStringLiteral("This page can not be saved with status Final<br>because of problems identified by edit "
                           "checks.<br><br>Select Incomplete to save changes to this record."));
        QCOMPARE(putsTo(server.requestLog(), ""), 0);
        QCOMPARE(s.trigger->count(), 0);
        QVERIFY(!EDC::isSavingStarted());
        QCOMPARE(s.form->openPage(), page);
        QVERIFY(s.view()->isValueChanged());

        QVERIFY(s.form->saveAndAdvance(SAVE_INCOMPLETE));
        QCOMPARE(putsTo(server.requestLog(), "id=1001&visit=1&plate=2"), 1);
        // The save is over for the checks that run next.
        QVERIFY(!EDC::isSavingStarted());
        const QByteArray stored = storedLine(server, "id=1001&visit=1&plate=2");
        QVERIFY2(stored.startsWith("d|2|"), stored.constData());
        QVERIFY2(stored.contains("|40|"), stored.constData());
        // On to the adverse event page of the same visit.
        RecordTreeItem *next = s.form->openPage();
        QVERIFY(next && next != page);
        QCOMPARE(RecordTree::numberKey(next), 3);
        QCOMPARE(RecordTree::numberKey(next->parent()), 1);
    }

    // A page-exit check that asks the focus to stay on a field: nothing is
    // saved, the focus goes to that field, and the page the same check
    // queued is dropped with the rest of the queue.
    void aStayFieldSavesNothingAndEmptiesTheQueue()
    {
        DataFormSession s;
        QVERIFY(s.open(server.port(),
            "edit check_visit_date() { number x; x = vxtrigger(1002, 0, 1, 1, 1, \"\", 1); vxstay(PAIN); }\n"));
        RecordTreeItem *page = s.openPage(1, 1002, 1, 2);
        QVERIFY(page);
        QVERIFY(s.setValue(QStringLiteral("Pain"), QStringLiteral("25")));
        server.clearLog();
        QVERIFY(!s.form->saveAndAdvance(SAVE_INCOMPLETE));
        const QByteArray log = server.requestLog();
        // The check queued the enrolment page, and the save dropped it.
        QVERIFY(log.contains("cmd=getrecord"));
        QCOMPARE(s.trigger->count(), 0);
        QCOMPARE(putsTo(log, ""), 0);
        QCOMPARE(EDC::getStayField(), -1);
        QVERIFY(!EDC::isSavingStarted());
        QCOMPARE(s.form->openPage(), page);
        QCOMPARE(EDC::currentField(), s.field(QStringLiteral("Pain")));
        QVERIFY(s.view()->isValueChanged());
    }

    // With the edit-check preference "PendingPlateExitEC" Off a pending
    // save runs no page-exit check; with it on the same save runs them.
    void pendingWithExitChecksOffRunsNone()
    {
        DataFormSession s;
        QVERIFY(s.open(server.port(), "edit check_consent() { SEX = 2; }\n"));
        s.task->pendingExitEcSession = QStringLiteral("Off");
        QVERIFY(s.openPage(2, 2001, 0, 1));
        QVERIFY(s.setValue(QStringLiteral("Initials"), QStringLiteral("GHJ")));
        QVERIFY(s.form->saveAndAdvance(SAVE_PENDING));
        QByteArray stored = storedLine(server, "id=2001&visit=0&plate=1");
        QVERIFY2(stored.startsWith("d|3|") && stored.contains("|GHJ|23/07/1965|1|"), stored.constData());

        s.task->pendingExitEcSession.clear();
        QVERIFY(s.openPage(2, 2001, 0, 1));
        QVERIFY(s.setValue(QStringLiteral("Initials"), QStringLiteral("GHK")));
        QVERIFY(s.form->saveAndAdvance(SAVE_PENDING));
        stored = storedLine(server, "id=2001&visit=0&plate=1");
        QVERIFY2(stored.startsWith("d|3|") && stored.contains("|GHK|23/07/1965|2|"), stored.constData());
    }

    // Each field change decides which saves the page offers: Final only
    // without problems, and none while the page's fields may not change.
    void aChangeDecidesTheSavesOffered()
    {
        struct Case
        {
            const char *name;
            bool keep, target;
            int rejected, screen;
            bool changed;
            const char *offered; // final, incomplete, pending, changed, revert
        };
        // Revert to Last Save is offered where there is a change to undo.
        const Case cases[] = {
            { "all rights, no problem", true, true, 0, 1, true, "11111" },
            { "a rejected reason", true, true, 1, 1, true, "01111" },
            { "only keeping the level", true, false, 0, 1, true, "00111" },
            { "no right to save", false, false, 0, 1, true, "00000" },
            { "view-only fields", true, true, 0, 0, true, "00000" },
            { "immutable fields", true, true, 0, 4, true, "00000" },
            { "nothing changed", true, true, 0, 1, false, "11100" },
        };
        DataFormSession s;
        QVERIFY(s.open(server.port()));
        QVERIFY(s.openPage(1, 1001, 0, 1));
        const EDC_FieldMode before = EDC::getVXscreenMode();
        for (const Case &c : cases) {
            EDC::setVXscreenMode(EDC_FieldMode(c.screen));
            s.form->keepLevel = c.keep;
            s.form->saveToTarget = c.target;
            QSignalSpy enabled(s.menu.get(), &DataMenu::PageSaveEnabled);
            s.form->slotValueChanged(s.form->openPage()->getRecord(), 0, 0, 0, c.rejected, c.changed);
            EDC::setVXscreenMode(before);
            QVERIFY2(enabled.size() == 1, c.name);
            const QString got = QStringLiteral("%1%2%3%4%5")
                                    .arg(int(enabled.at(0).at(0).toBool()))
                                    .arg(int(enabled.at(0).at(1).toBool()))
                                    .arg(int(enabled.at(0).at(2).toBool()))
                                    .arg(int(s.tree->isValueChanged()))
                                    .arg(int(s.menu->pageMenu()->row(EDC_DataPageRevert)->isEnabled()));
            QVERIFY2(got == QLatin1String(c.offered), qPrintable(QStringLiteral("%1: %2").arg(c.name, got)));
            QCOMPARE(s.form->rejectedCount, c.rejected);
        }
    }

    // With a task set active, a page that is not one of its records is
    // reopened after its save instead of moving on.
    void aPageOutsideTheTaskSetIsReopened()
    {
        DataFormSession s;
        QVERIFY(s.open(server.port()));
        s.task->setSelectMode(EDC_Select(1));
        QVERIFY(s.task->addTaskRecord(1001, 0, 1, false, false));
        RecordTreeItem *page = s.openPage(1, 1001, 1, 3);
        QVERIFY(page);
        QVERIFY(!s.task->isTaskRecord(1001, 1, 3));
        QSignalSpy opened(s.tree.get(), &RecordTree::PlateSelected);
        QVERIFY(s.setValue(QStringLiteral("AETerm"), QStringLiteral("Migraine")));
        server.clearLog();
        QVERIFY(s.form->saveAndAdvance(SAVE_PENDING));
        QCOMPARE(putsTo(server.requestLog(), "id=1001&visit=1&plate=3"), 1);
        QCOMPARE(s.form->openPage(), page);
        // Reopened from the server, without a walk of the tree.
        QVERIFY(server.requestLog().contains("cmd=getrecord"));
        QVERIFY(!s.view()->isValueChanged());
        QVERIFY(s.form->imageView()->getRecord());
        QCOMPARE(s.form->imageView()->getRecord()->getStatus(), 3);
    }

    // A task page saved Final counts as done in the tree's task marks, on
    // its visit, its patient and its site too; saved Incomplete it does not.
    void aTaskPageSavedFinalCountsAsDone()
    {
        DataFormSession s;
        QVERIFY(s.open(server.port()));
        s.task->setSelectMode(EDC_Select(1));
        QVERIFY(s.task->addTaskRecord(2001, 1, 2, false, false));
        s.task->taskChanged();
        RecordTreeItem *page = s.openPage(2, 2001, 1, 2);
        QVERIFY(page);
        QVERIFY(s.tree->isTaskPlate(page));
        QTreeWidgetItem *visit = page->parent();
        QTreeWidgetItem *patient = visit->parent();
        const int patientDone = patient->text(RecordTree::COL_DONE).toInt();
        const int siteDone = patient->parent()->text(RecordTree::COL_DONE).toInt();

        QVERIFY(s.setValue(QStringLiteral("VisitDate"), QStringLiteral("12/11/2026")));
        QVERIFY(s.setValue(QStringLiteral("Pain"), QStringLiteral("20")));
        QVERIFY(s.form->saveAndAdvance(SAVE_INCOMPLETE));
        QByteArray stored = storedLine(server, "id=2001&visit=1&plate=2");
        QVERIFY2(stored.startsWith("d|2|"), stored.constData());
        QVERIFY(!s.tree->isPlateTaskDone(page));
        QCOMPARE(patient->text(RecordTree::COL_DONE).toInt(), patientDone);
        QCOMPARE(patient->parent()->text(RecordTree::COL_DONE).toInt(), siteDone);

        QCOMPARE(s.form->openPage(), page);
        QVERIFY(s.setValue(QStringLiteral("Pain"), QStringLiteral("25")));
        QVERIFY(s.form->saveAndAdvance(SAVE_FINAL));
        stored = storedLine(server, "id=2001&visit=1&plate=2");
        QVERIFY2(stored.startsWith("d|1|"), stored.constData());
        QVERIFY(s.tree->isPlateTaskDone(page));
        QVERIFY(s.tree->isVisitTaskDone(visit));
        QCOMPARE(patient->text(RecordTree::COL_DONE).toInt(), patientDone + 1);
        QCOMPARE(patient->parent()->text(RecordTree::COL_DONE).toInt(), siteDone + 1);
        QVERIFY(s.task->isTaskCompleted(2, 2001, 1, 2));
    }

    // The password and signature step: when it asks, with which text and
    // whether it offers to sign, and the signature mode it leaves.
    void verifyPasswordAsksAndSigns_data()
    {
        QTest::addColumn<bool>("required");
        QTest::addColumn<bool>("eligible");
        QTest::addColumn<bool>("signNow");
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("result");
        QTest::addColumn<int>("asked");
        QTest::addColumn<bool>("signOffered");
        QTest::addColumn<QString>("textHas");
        QTest::addColumn<int>("mode");
        QTest::newRow("no password, not eligible")
            << false << false << false << 0 << true << 0 << false << QString() << int(EDC_SIGN_NONE);
        QTest::newRow("no password, eligible: saved unsigned")
            << false << true << true << 0 << true << 0 << false << QString() << int(EDC_SIGN_VERIFIED);
        QTest::newRow("password, not signing: default text")
            << true << true << false << 1 << true << 1 << false
            << QStringLiteral("Password is required to save this page!") << int(EDC_SIGN_VERIFIED);
        QTest::newRow("password, signing, signed")
            << true << true << true << 2 << true << 1 << true << QStringLiteral("This page is eligible for signing!")
            << int(EDC_SIGN_SIGNED);
        QTest::newRow("password, signing, not signed")
            << true << true << true << 1 << true << 1 << true << QStringLiteral("executing your electronic signature")
            << int(EDC_SIGN_VERIFIED);
        QTest::newRow("password, signing, cancelled") << true << true << true << 0 << false << 1 << true
                                                      << QStringLiteral("Please enter password:") << int(EDC_SIGN_NONE);
    }

    void verifyPasswordAsksAndSigns()
    {
        QFETCH(bool, required);
        QFETCH(bool, eligible);
        QFETCH(bool, signNow);
        QFETCH(int, answer);
        QFETCH(bool, result);
        QFETCH(int, asked);
        QFETCH(bool, signOffered);
        QFETCH(QString, textHas);
        QFETCH(int, mode);

        DataForm form(nullptr, nullptr);
        form.passwordRequired = required;
        form.signatureEligible = eligible;
        form.signThisSave = signNow;
        PasswordScript prompt;
        prompt.answer = answer;
        QCOMPARE(form.verifyPassword(QString()), result);
        QCOMPARE(prompt.asked, asked);
        QCOMPARE(prompt.signMode, signOffered);
        QVERIFY2(prompt.message.contains(textHas), qPrintable(prompt.message));
        QCOMPARE(int(EDC::getESigMode()), mode);
    }

    // The save commands of a page eligible for signing when final: Final
    // offers to sign, Incomplete and Pending do not, and a cancelled prompt
    // saves nothing.
    void saveCommandsSignOnlyWhenFinal()
    {
        DataFormSession s;
        QVERIFY(s.open(server.port()));
        RecordTreeItem *page = s.openPage(1, 1001, 2, 3);
        QVERIFY(page);
        s.form->signatureEligible = true;
        s.form->signWhenFinal = true;
        s.form->passwordRequired = true;
        QVERIFY(s.setValue(QStringLiteral("AETerm"), QStringLiteral("Rash")));
        PasswordScript prompt;
        prompt.answer = 0;
        server.clearLog();
        s.form->slotSaveFinal();
        QCOMPARE(prompt.asked, 1);
        QVERIFY(prompt.signMode);
        s.form->slotSaveIncomplete();
        QCOMPARE(prompt.asked, 2);
        QVERIFY(!prompt.signMode);
        s.form->slotSavePending();
        QCOMPARE(prompt.asked, 3);
        QVERIFY(!prompt.signMode);
        QCOMPARE(putsTo(server.requestLog(), ""), 0);
        QVERIFY(s.view()->isValueChanged());
    }

    // A final save of a page typed in from blank: the server holds it final,
    // and the tree's icon shows a final page.
    void aFinalSaveIsReadBackAndTheIconFollows()
    {
        DataFormSession s;
        QVERIFY(s.open(server.port()));
        RecordTreeItem *page = s.openPage(1, 1002, 1, 2);
        QVERIFY(page);
        QVERIFY(page->getRecord()->isNew);
        const QString before = RecordTree::iconNameOf(page);
        QVERIFY(s.setValue(QStringLiteral("VisitDate"), QStringLiteral("12/11/2026")));
        QVERIFY(s.setValue(QStringLiteral("Pain"), QStringLiteral("20")));
        s.form->slotValueChanged(page->getRecord(), 0, 0, 0, 0, true);
        QSignalSpy qcLoaded(s.form.get(), &DataForm::QcLoaded);
        server.clearLog();
        QVERIFY(s.form->saveAndAdvance(SAVE_FINAL));
        QCOMPARE(putsTo(server.requestLog(), "id=1002&visit=1&plate=2"), 1);
        const QByteArray stored = storedLine(server, "id=1002&visit=1&plate=2");
        QVERIFY2(stored.startsWith("d|1|"), stored.constData());
        QVERIFY2(stored.contains("|12/11/2026|"), stored.constData());
        QCOMPARE(qcLoaded.size(), 1);
        QCOMPARE(qcLoaded.at(0).at(0).value<RecordTreeItem *>(), page);
        QVERIFY(!page->getRecord()->isNew);
        QCOMPARE(page->getRecord()->getStatus(), 1);
        const QString after = RecordTree::iconNameOf(page);
        QVERIFY2(after != before, qPrintable(after));
        QVERIFY2(after.contains(QStringLiteral("_f_")), qPrintable(after));
    }

    // A check raises a query on Systolic 300 and the value is corrected to
    // 202 before the page is first saved: the correction resolves only a
    // correction of a missing or illegal value, a clarification of a study
    // code stays outstanding. Either way the new query travels with "*" in
    // its stamps, so the server's save time is its creation.
    void aQueryRaisedBeforeTheFirstSaveAndCorrected_data()
    {
        QTest::addColumn<QByteArray>("checks");
        QTest::addColumn<int>("visit");
        QTest::addColumn<int>("problem");
        QTest::addColumn<int>("status");
        QTest::newRow("the demo's clarification, out of window") << QByteArray() << 2 << 30 << 1;
        QTest::newRow("a correction of an illegal value")
            << QByteArray("edit check_sysbp() { if (SYSBP > 250) vxaddqc(SYSBP, 2, \"Too high\", 1, 2, \"\"); }\n")
            << 99 << 2 << 5;
    }
    void aQueryRaisedBeforeTheFirstSaveAndCorrected()
    {
        QFETCH(QByteArray, checks);
        QFETCH(int, visit);
        QFETCH(int, problem);
        QFETCH(int, status);
        DataFormSession s;
        QVERIFY(s.open(server.port(), checks.isEmpty() ? QByteArray("\n") : checks));
        RecordTreeItem *page = s.openPage(1, 1002, visit, 2);
        QVERIFY(page && page->getRecord()->isNew);
        if (!editortest::activate(s.form.get()))
            QSKIP("no active window on this platform");
        FieldWidget *w = s.field(QStringLiteral("SystolicBP"));
        QVERIFY(w && w->line_widget);
        // The client's clock lags behind the server's by a day.
        VXdateTime::setClockForTests(QDateTime::currentDateTime().addDays(-1));
        QTest::mouseClick(w->line_widget, Qt::LeftButton);
        QCOMPARE(EDC::currentField(), w);
        ModalSeam::setNextAnswer(QStringLiteral("QcForm"), QDialog::Accepted);
        QTest::keyClicks(w->line_widget, QStringLiteral("300"));
        QTest::keyClick(w->line_widget, Qt::Key_Tab);
        QCOMPARE(ModalSeam::pending(), 0);
        QC_record *q = page->getRecord()->getNewRecPtr()->getQC2(9, problem);
        QVERIFY(q);
        QCOMPARE(q->status, 1);
        const QString raised = q->created;

        QTest::mouseClick(w->line_widget, Qt::LeftButton);
        w->line_widget->selectAll();
        QTest::keyClicks(w->line_widget, QStringLiteral("202"));
        QTest::keyClick(w->line_widget, Qt::Key_Tab);
        QCOMPARE(q->status, status);
        QCOMPARE(q->resolved.isEmpty(), status == 1);
        QVERIFY(s.form->saveAndAdvance(SAVE_INCOMPLETE));
        const QStringList lines
            = QString::fromUtf8(storedLine(server, "id=1002&plate=2&visit=" + QByteArray::number(visit)))
                  .split(QStringLiteral("\n"), Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), 2);
        QVERIFY2(lines.at(0).contains(QStringLiteral("|202|")), qPrintable(lines.at(0)));
        const QStringList d = lines.at(0).split(QLatin1Char('|'));
        const QStringList line = lines.at(1).split(QLatin1Char('|'));
        QCOMPARE(line.at(0), QStringLiteral("q"));
        QCOMPARE(line.at(1).toInt(), status);
        QCOMPARE(line.at(15).toInt(), problem);
        // The value the query was raised on.
        QCOMPARE(line.at(14), QStringLiteral("300"));
        // Created and modified at the save, as the record itself was.
        const QString saved = d.at(d.size() - 3);
        QVERIFY(saved != raised);
        QCOMPARE(line.at(19), saved);
        QCOMPARE(line.at(20), saved);
        QCOMPARE(line.at(21), status == 1 ? QString() : saved);
    }

    // A saved pressure of 300 with its query of an illegal value, corrected
    // as the user types it, with a closing point the box drops as it is left
    // or without: the reason is asked with 300 as the value before the
    // change, the correction resolves the query, which keeps 300 as the
    // value it was raised on, and the server then holds 202, the resolved
    // query and the reason.
    void aSavedNumberCorrectedWithAReason_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::newRow("with a closing point") << "202.";
        QTest::newRow("as it saves") << "202";
    }
    void aSavedNumberCorrectedWithAReason()
    {
        QFETCH(QString, typed);
        // The demo's page as it was seeded.
        server.stop();
        QString why;
        QVERIFY2(server.start(&why), qPrintable(why));
        const QByteArray checks(
            "edit check_sysbp() { if (SYSBP > 250) vxaddqc(SYSBP, 2, \"Too high\", 1, 2, \"\"); }\n");
        const QByteArray keys = "id=1001&plate=2&visit=1";
        const auto type = [](FieldWidget *w, const QString &text) {
            QTest::mouseClick(w->line_widget, Qt::LeftButton);
            w->line_widget->selectAll();
            QTest::keyClicks(w->line_widget, text);
            QTest::keyClick(w->line_widget, Qt::Key_Tab);
        };
        {
            DataFormSession s;
            QVERIFY(s.open(server.port(), checks));
            QVERIFY(s.openPage(1, 1001, 1, 2));
            if (!editortest::activate(s.form.get()))
                QSKIP("no active window on this platform");
            ModalSeam::setNextAnswer(QStringLiteral("ReasonForm"), int(ReasonForm::SeamOk));
            ModalSeam::setNextAnswer(QStringLiteral("QcForm"), QDialog::Accepted);
            type(s.field(QStringLiteral("SystolicBP")), QStringLiteral("300"));
            QCOMPARE(ModalSeam::pending(), 0);
            QVERIFY(s.form->saveAndAdvance(SAVE_INCOMPLETE));
        }
        QVERIFY2(
            storedLine(server, keys).contains("|Systolic blood pressure|300|2|2|Too high|"), storedLine(server, keys));

        DataFormSession s;
        QVERIFY(s.open(server.port(), checks));
        RecordTreeItem *page = s.openPage(1, 1001, 1, 2);
        QVERIFY(page);
        QVERIFY(editortest::activate(s.form.get()));
        FieldWidget *w = s.field(QStringLiteral("SystolicBP"));
        QString asked;
        ModalSeam::setOnShown([&asked](const QString &dialog) {
            if (dialog == QLatin1String("ReasonForm"))
                asked = ModalSeam::lastText();
        });
        ModalSeam::setNextAnswer(QStringLiteral("ReasonForm"), int(ReasonForm::SeamOk));
        type(w, typed);
        QCOMPARE(ModalSeam::pending(), 0);
        QCOMPARE(asked, QStringLiteral("Systolic blood pressure\n300\n202"));
        QCOMPARE(w->line_widget->text(), QStringLiteral("202"));
        const QC_record *q = page->getRecord()->getNewRecPtr()->getQC2(w->field->getNumber(true), 2);
        QVERIFY(q);
        QCOMPARE(q->status, 5);
        QCOMPARE(q->resolveMethod, int(QC_RESOLVE_VALUE));
        QCOMPARE(q->value, QStringLiteral("300"));

        QVERIFY(s.form->saveAndAdvance(SAVE_INCOMPLETE));
        const QStringList lines
            = QString::fromUtf8(storedLine(server, keys)).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        QVERIFY2(lines.value(0).contains(QStringLiteral("|072.5|202|35|")), qPrintable(lines.join('\n')));
        const QStringList query = lines.filter(QStringLiteral("|Too high|")).value(0).split(QLatin1Char('|'));
        QCOMPARE(query.value(1), QStringLiteral("5"));
        QCOMPARE(query.value(14), QStringLiteral("300"));
        QVERIFY(!query.value(21).isEmpty());
        QCOMPARE(lines.filter(QRegularExpression(QStringLiteral("^r\\|.*\\|1001\\|7\\|"))).size(), 1);
        server.stop();
        QVERIFY2(server.start(&why), qPrintable(why));
    }

    // A missing code typed into a number box is no code: its letters do not
    // go in, and the point left over is no value. Left, the box shows the
    // blank it saves, and the page saved holds the pressure blank, no code.
    void aCodeTypedIntoANumberBoxSavesWhatTheBoxShows()
    {
        DataFormSession s;
        QVERIFY(s.open(server.port(), QByteArray("\n")));
        RecordTreeItem *page = s.openPage(1, 1002, 90, 2);
        QVERIFY(page && page->getRecord()->isNew);
        if (!editortest::activate(s.form.get()))
            QSKIP("no active window on this platform");
        FieldWidget *w = s.field(QStringLiteral("SystolicBP"));
        QVERIFY(w && w->line_widget);
        QTest::mouseClick(w->line_widget, Qt::LeftButton);
        QCOMPARE(EDC::currentField(), w);
        QTest::keyClicks(w->line_widget, QStringLiteral(".U"));
        QVERIFY(!w->isMissingValue());
        QCOMPARE(w->line_widget->text(), QStringLiteral("."));
        QTest::keyClick(w->line_widget, Qt::Key_Tab);
        QCOMPARE(w->line_widget->text(), QString());
        QCOMPARE(w->fieldValueToSave(), QString());
        QVERIFY(s.form->saveAndAdvance(SAVE_INCOMPLETE));
        const QString stored = QString::fromUtf8(storedLine(server, "id=1002&plate=2&visit=90"));
        const QStringList d = stored.split(QLatin1Char('\n')).value(0).split(QLatin1Char('|'));
        QVERIFY2(d.size() > 14 && d.at(0) == QLatin1String("d"), qPrintable(stored));
        // The line's items after its "d" are the record's fields in order.
        const int pressure = 1 + int(w->field->getNumber(true));
        QVERIFY2(d.at(1 + 6) == QLatin1String("1002") && d.at(pressure).isEmpty(), qPrintable(stored));
        QVERIFY2(!stored.contains(QLatin1String(".U")), qPrintable(stored));
    }

    // The save the tree asks for when a changed page is left: it saves in
    // the chosen mode without moving on, and a lost save of a page that is
    // not lost only drops the changes, as a cancel does.
    void theTreesSaveRequestSavesWithoutMovingOn()
    {
        DataFormSession s;
        QVERIFY(s.open(server.port()));
        RecordTreeItem *page = s.openPage(2, 2001, 0, 1);
        QVERIFY(page);
        QVERIFY(s.setValue(QStringLiteral("Initials"), QStringLiteral("GHL")));
        s.tree->setValueChanged(true);
        server.clearLog();
        s.form->slotSaveChange(SAVE_LOST);
        QCOMPARE(putsTo(server.requestLog(), ""), 0);
        QVERIFY(!s.view()->isChanged());
        QVERIFY(!s.tree->isValueChanged());

        QVERIFY(s.setValue(QStringLiteral("Initials"), QStringLiteral("GHM")));
        s.tree->setValueChanged(true);
        QSignalSpy rsnLoaded(s.form.get(), &DataForm::RsnLoaded);
        s.form->slotSaveChange(SAVE_INCOMPLETE);
        QCOMPARE(putsTo(server.requestLog(), "id=2001&visit=0&plate=1"), 1);
        const QByteArray stored = storedLine(server, "id=2001&visit=0&plate=1");
        QVERIFY2(stored.startsWith("d|2|") && stored.contains("|GHM|"), stored.constData());
        QVERIFY(!s.tree->isValueChanged());
        QCOMPARE(rsnLoaded.size(), 1);
        QCOMPARE(s.form->openPage(), page);
    }

    // A lost save carries a copy of the page's lost marker on the working
    // copy; when the server refuses it the working copy is as it was, and
    // the next attempt saves the marker at the level of the work.
    void aRefusedLostSaveLeavesTheWorkingCopy()
    {
        DataFormSession s;
        QVERIFY(s.open(server.port()));
        s.task->workMode = EDC_WORK_VALIDATE;
        s.task->signLevel = 2;
        s.task->signLevelChosen = true;
        RecordTreeItem *page = s.openPage(3, 3002, 2, 12);
        QVERIFY(page);
        Record *record = page->getRecord();
        QVERIFY(record && record->isLost(false));
        QVERIFY(!s.form->lostBtn->isHidden() && s.form->lostBtn->isEnabled());
        Record *working = record->getNewRecPtr();
        QVERIFY(working);
        const bool hadMarker = working->lost != nullptr;
        const QString status = working->getField(0u);

        QVERIFY(server.faultStatus(QStringLiteral("putrecord"), 500, QStringLiteral("refused")));
        server.clearLog();
        ModalSeam::setNextAnswer(QStringLiteral("MesgForm"), 1);
        s.form->slotSaveLost();
        QCOMPARE(putsTo(server.requestLog(), "id=3002&visit=2&plate=12"), 1);
        QCOMPARE(ModalSeam::lastTitle(), QStringLiteral("Ostrella - Save Error"));
        QCOMPARE(working->lost != nullptr, hadMarker);
        QCOMPARE(working->getField(0u), status);
        QCOMPARE(s.form->openPage(), page);
        server.clearFaults();

        s.form->slotSaveLost();
        const QByteArray stored = storedLine(server, "id=3002&visit=2&plate=12");
        QVERIFY2(stored.contains("d|0|2|"), stored.constData());
    }

    // Revert asks first; No keeps the changes, Yes opens the page again as
    // the server has it.
    void revertAsksThenReopensThePage()
    {
        DataFormSession s;
        QVERIFY(s.open(server.port()));
        RecordTreeItem *page = s.openPage(1, 1002, 0, 1);
        QVERIFY(page);
        QAction *revert = s.menu->pageMenu()->row(EDC_DataPageRevert);
        QVERIFY(!revert->isEnabled());
        QVERIFY(s.setValue(QStringLiteral("Initials"), QStringLiteral("ZZZ")));
        QVERIFY(revert->isEnabled());
        ModalSeam::setNextAnswer(QStringLiteral("AskForm"), 0);
        s.form->slotSaveReset();
        QCOMPARE(ModalSeam::lastTitle(), QStringLiteral("Ostrella - Revert"));
        QVERIFY(ModalSeam::lastText().startsWith(QStringLiteral("<br>Undo changes and return to last saved state?")));
        QVERIFY(s.view()->isValueChanged());
        QCOMPARE(s.field(QStringLiteral("Initials"))->fieldValueToSave(), QStringLiteral("ZZZ"));

        ModalSeam::setNextAnswer(QStringLiteral("AskForm"), 1);
        ModalSeam::setNextAnswer(QStringLiteral("DisplayForm"), 1);
        s.form->slotSaveReset();
        QCOMPARE(s.form->openPage(), page);
        QVERIFY(!s.view()->isValueChanged());
        QCOMPARE(s.field(QStringLiteral("Initials"))->fieldValueToSave(), QStringLiteral("DEF"));
        QVERIFY(!revert->isEnabled());
    }

    // The trigger run by action, with and without an active task set: which
    // queued pages are saved, shown (the first shown is handed back, its
    // visit expanded) and added to or marked done in the task set.
    void triggerActions_data()
    {
        QTest::addColumn<int>("action");
        QTest::addColumn<bool>("changed");
        QTest::addColumn<bool>("taskActive");
        QTest::addColumn<bool>("inTask");
        QTest::addColumn<bool>("saved");
        QTest::addColumn<bool>("shown");
        QTest::addColumn<bool>("completed");
        QTest::addColumn<bool>("added");
        // clang-format off
        QTest::newRow("0 changed")                    << 0 << true  << false << false << true  << false << false << false;
        QTest::newRow("0 unchanged")                  << 0 << false << false << false << false << false << false << false;
        QTest::newRow("1 changed")                    << 1 << true  << false << false << true  << true  << false << false;
        QTest::newRow("1 unchanged")                  << 1 << false << false << false << false << false << false << false;
        QTest::newRow("2 unchanged")                  << 2 << false << false << false << false << true  << false << false;
        QTest::newRow("2 unchanged, task")            << 2 << false << true  << false << false << false << false << false;
        QTest::newRow("0 changed, task, outside")     << 0 << true  << true  << false << true  << false << false << false;
        QTest::newRow("1 changed, task, task page")   << 1 << true  << true  << true  << true  << true  << true  << false;
        QTest::newRow("3 changed, task, outside")     << 3 << true  << true  << false << true  << true  << false << true;
        QTest::newRow("3 unchanged, task, outside")   << 3 << false << true  << false << false << false << false << false;
        QTest::newRow("4 unchanged")                  << 4 << false << false << false << false << true  << false << false;
        QTest::newRow("4 unchanged, task, task page") << 4 << false << true  << true  << false << true  << false << false;
        QTest::newRow("4 unchanged, task, outside")   << 4 << false << true  << false << false << true  << false << true;
        QTest::newRow("5")                            << 5 << true  << false << false << false << true  << false << false;
        QTest::newRow("5, task, outside")             << 5 << true  << true  << false << false << true  << false << false;
        // clang-format on
    }

    void triggerActions()
    {
        QFETCH(int, action);
        QFETCH(bool, changed);
        QFETCH(bool, taskActive);
        QFETCH(bool, inTask);
        QFETCH(bool, saved);
        QFETCH(bool, shown);
        QFETCH(bool, completed);
        QFETCH(bool, added);

        DataFormSession s;
        QVERIFY(s.open(server.port()));
        if (taskActive) {
            s.task->setSelectMode(EDC_Select(1));
            QVERIFY(s.task->addTaskRecord(3001, 0, 1, false, false));
            if (inTask)
                QVERIFY(s.task->addTaskRecord(3001, 1, 3, false, false));
        }
        RecordTreeItem *open = s.openPage(3, 3001, 0, 1);
        QVERIFY(open);
        RecordTreeItem *target = s.page(s.patientOf(open), 1, 3);
        QVERIFY(target && target->getRecord());
        QCOMPARE(RecordTree::columnNumber(target, RecordTree::COL_TASK) != 0, inTask);
        Record *before = target->getRecord();
        const int status = changed ? (before->getStatus() == 2 ? 3 : 2) : before->getStatus();
        QVERIFY(s.trigger->addTrigData(3001, 1, 3, status, before->getLevel(), QString(), action, false, false));
        Record *queued = s.trigger->getTrigData(0)->record;
        QSignalSpy taskChanged(s.task.get(), &EdcTask::TaskChanged);

        server.clearLog();
        RecordTreeItem *chosen = s.form->runTriggerQueue();
        QCOMPARE(putsTo(server.requestLog(), "id=3001&visit=1&plate=3"), saved ? 1 : 0);
        QCOMPARE(chosen, shown ? target : nullptr);
        if (shown)
            QVERIFY(s.tree->isItemExpanded(target->parent()));
        QCOMPARE(s.task->isTaskCompleted(3, 3001, 1, 3), completed);
        if (taskActive)
            QCOMPARE(s.task->isTaskRecord(3001, 1, 3), inTask || added);
        QCOMPARE(taskChanged.size(), added ? 1 : 0);
        QCOMPARE(RecordTree::columnNumber(target, RecordTree::COL_TASK) != 0, inTask || added);
        // The item holds the queued record; the one it held went with the
        // queue, which is empty, and the open page is the one before.
        QCOMPARE(target->getRecord(), queued);
        if (saved)
            QCOMPARE(target->getRecord()->getStatus(), status);
        QCOMPARE(s.trigger->count(), 0);
        QCOMPARE(s.form->openPage(), open);
        QVERIFY(s.form->triggerProblems.isEmpty());
    }

    // A run the tree asks for opens the page it shows; a task set that only
    // views releases the tree's locks and switches the lock mode off.
    void aRunTheTreeAsksForOpensTheShownPage()
    {
        DataFormSession s;
        QVERIFY(s.open(server.port()));
        RecordTreeItem *open = s.openPage(3, 3001, 0, 1);
        QVERIFY(open);
        RecordTreeItem *target = s.page(s.patientOf(open), 1, 3);
        QVERIFY(target && target->getRecord());
        QVERIFY(s.trigger->addTrigData(
            3001, 1, 3, target->getRecord()->getStatus(), target->getRecord()->getLevel(), QString(), 2, false, false));
        QSignalSpy lockMode(s.form.get(), &DataForm::LockModeChanged);
        emit s.tree->RunTriggerQueue();
        QCOMPARE(s.form->openPage(), target);
        QCOMPARE(s.tree->workingPlate(), target);
        QCOMPARE(lockMode.size(), 0);
        QCOMPARE(s.menu->workMode, EDC_Work(s.task->getWorkMode()));
        QCOMPARE(s.menu->workLevel, s.task->signOffLevel());

        s.task->workMode = 0;
        QVERIFY(s.trigger->addTrigData(
            3001, 0, 1, open->getRecord()->getStatus(), open->getRecord()->getLevel(), QString(), 2, false, false));
        emit s.tree->RunTriggerQueue();
        QCOMPARE(lockMode.size(), 1);
        QCOMPARE(lockMode.at(0).at(0).value<EDC_Lock>(), EDC_LOCK_VIEW);
        QVERIFY(!s.tree->isLockHeld());
        QCOMPARE(s.trigger->count(), 0);
    }

    // A lost page queued to be shown only stays lost; queued for its checks
    // its lost marker is removed first and the page saved.
    void aLostTriggerPageLosesItsMarkerUnlessOnlyShown()
    {
        DataFormSession s;
        QVERIFY(s.open(server.port()));
        RecordTreeItem *open = s.openPage(3, 3002, 1, 12);
        QVERIFY(open);
        RecordTreeItem *lost = s.page(s.patientOf(open), 2, 12);
        QVERIFY(lost && lost->getRecord() && lost->getRecord()->isLost(false));

        QVERIFY(s.trigger->addTrigData(3002, 2, 12, 2, 1, QString(), 5, false, false));
        server.clearLog();
        QCOMPARE(s.form->runTriggerQueue(), lost);
        QCOMPARE(putsTo(server.requestLog(), ""), 0);
        QVERIFY(lost->getRecord()->isLost(false));
        QVERIFY(storedLine(server, "id=3002&visit=2&plate=12").startsWith("d|0|"));

        QVERIFY(s.trigger->addTrigData(3002, 2, 12, 2, 1, QString(), 1, false, false));
        server.clearLog();
        QCOMPARE(s.form->runTriggerQueue(), lost);
        QCOMPARE(putsTo(server.requestLog(), "id=3002&visit=2&plate=12"), 2);
        QVERIFY(!lost->getRecord()->isLost(false));
        QCOMPARE(lost->getRecord()->getStatus(), 2);
        const QByteArray stored = storedLine(server, "id=3002&visit=2&plate=12");
        QVERIFY2(stored.startsWith("d|2|1|"), stored.constData());
        QVERIFY(s.form->triggerProblems.isEmpty());
    }

    // Queued pages whose checks or save fail are named in one message after
    // the run, which says when a lost marker was removed all the same; the
    // tree keeps what the server holds.
    void failedTriggerPagesAreNamedAndKeepTheirRecords()
    {
        DataFormSession s;
        QVERIFY(s.open(server.port()));
        // A lost page whose marker goes but whose checks cannot run (a new
        // page needs an image name the server does not give): the message
        // says the marker was removed, and the tree shows the page as the
        // server has it now, neither lost nor saved.
        RecordTreeItem *enrolment = s.openPage(1, 1001, 0, 1);
        QVERIFY(enrolment);
        RecordTreeItem *lost = s.page(s.patientOf(enrolment), 2, 2);
        QVERIFY(lost && lost->getRecord() && lost->getRecord()->isLost(false));
        QVERIFY(s.trigger->addTrigData(1001, 2, 2, 2, 1, QString(), 1, false, false));
        QVERIFY(server.faultStatus(QStringLiteral("sequence"), 500, QStringLiteral("no numbers")));
        ModalSeam::setNextAnswer(QStringLiteral("MesgForm"), 1);
        QCOMPARE(s.form->runTriggerQueue(), nullptr);
        const QString text = ModalSeam::lastText();
        QVERIFY2(text.contains(QStringLiteral("[1001,2,2]: its edit checks could not be run")), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("Its lost marker was removed.")), qPrintable(text));
        QVERIFY(lost->getRecord() && !lost->getRecord()->isLost(false));
        QVERIFY(lost->getRecord()->isNew);
        QVERIFY(!storedLine(server, "id=1001&visit=2&plate=2").startsWith("d|0|"));
        QCOMPARE(s.form->openPage(), enrolment);
        server.clearFaults();

        RecordTreeItem *open = s.openPage(3, 3003, 1, 12);
        QVERIFY(open);

        // A save the server refuses: the page keeps the record it had.
        QVERIFY(s.trigger->addTrigData(3003, 1, 12, 3, 1, QString(), 1, false, false));
        Record *held = open->getRecord();
        QVERIFY(server.faultStatus(QStringLiteral("putrecord"), 500, QStringLiteral("disk full")));
        ModalSeam::setNextAnswer(QStringLiteral("MesgForm"), 1);
        QCOMPARE(s.form->runTriggerQueue(), nullptr);
        QCOMPARE(open->getRecord(), held);
        QCOMPARE(held->getStatus(), 2);
        QCOMPARE(ModalSeam::lastTitle(), QStringLiteral("Ostrella - VXtrigger"));
        QVERIFY2(ModalSeam::lastText().contains(QStringLiteral("[3003,1,12]: the page could not be saved (disk full)")),
            qPrintable(ModalSeam::lastText()));
        QCOMPARE(s.trigger->count(), 0);
        server.clearFaults();
    }

    // Return, Enter and the arrows on a save button move the focus; they
    // never press the button.
    void returnOnASaveButtonMovesTheFocus()
    {
        DataFormSession s;
        QVERIFY(s.open(server.port()));
        RecordTreeItem *page = s.openPage(1, 1002, 0, 1);
        QVERIFY(page);
        QVERIFY(s.setValue(QStringLiteral("Initials"), QStringLiteral("DEG")));
        if (!editortest::activate(s.form.get()))
            QSKIP("no active window on this platform");
        for (QPushButton *b : { s.form->finalBtn, s.form->incompleteBtn, s.form->pendingBtn })
            b->setEnabled(true);
        server.clearLog();
        for (int key : { int(Qt::Key_Return), int(Qt::Key_Enter) }) {
            s.form->finalBtn->setFocus(Qt::OtherFocusReason);
            QTRY_VERIFY(s.form->finalBtn->hasFocus());
            QTest::keyClick(s.form->finalBtn, Qt::Key(key));
            QVERIFY(!s.form->finalBtn->hasFocus());
        }
        QCOMPARE(putsTo(server.requestLog(), ""), 0);
        QCOMPARE(s.form->openPage(), page);
        QVERIFY(s.view()->isValueChanged());
    }
};

OST_TEST(DataFormSaveTest)

// A document attached to the open page goes in at the level the page
// opened with: a pending page at level 0 stays at 0 for a user who may keep
// it there, whatever level the task set saves at.
class DataFormAttachTest : public QObject
{
    Q_OBJECT
    ost::VxServerProcess server;
    QTemporaryDir dir;

    // The monitor may write level 0 here, and patient 3001's vital signs of
    // visit 1 wait pending at level 0.
    bool seed(QString *why)
    {
        QFile perms(server.dataDir() + QStringLiteral("/studies/254/perms/monitor.xml"));
        if (!perms.open(QIODevice::ReadOnly)) {
            *why = QStringLiteral("no monitor rights in the seed");
            return false;
        }
        QByteArray xml = perms.readAll();
        perms.close();
        xml.replace("<WRITELEVELS>1-7</WRITELEVELS>", "<WRITELEVELS>0-7</WRITELEVELS>");
        if (!perms.open(QIODevice::WriteOnly | QIODevice::Truncate) || perms.write(xml) != xml.size()) {
            *why = QStringLiteral("cannot change the monitor's rights");
            return false;
        }
        perms.close();
        return addSeedRecords(server,
            "d|3|0|0000/0000000|254|2|1|3001|05/11/2026|70.0|120|35|0|2|monitor 26/11/02 10:00:00|"
            "monitor 26/11/02 10:00:00|\n",
            why);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(dir.isValid());
        OST_START_SEEDED_SERVER(server, seed);
    }

    void cleanup()
    {
        ModalSeam::clear();
        FileDialogSeam::clearAnswers();
    }

    void aPendingPageAtLevelZeroKeepsItsLevel()
    {
        PasswordScript password;
        DataFormSession s;
        QVERIFY(s.open(server.port()));
        s.task->workMode = EDC_WORK_MODIFY;
        s.task->signLevel = 3;
        s.task->signLevelChosen = true;

        // A page at level 1 takes the task set's level.
        QVERIFY(s.openPage(1, 1001, 1, 2));
        QCOMPARE(s.form->signLevel, 3);
        QCOMPARE(s.tree->getAttachLevel(), 3);

        RecordTreeItem *page = s.openPage(3, 3001, 1, 2);
        QVERIFY(page);
        QCOMPARE(s.tree->getAttachLevel(), 0);

        QImage image(30, 20, QImage::Format_RGB32);
        image.fill(Qt::red);
        const QString file = dir.filePath(QStringLiteral("scan.png"));
        QVERIFY(image.save(file, "PNG"));
        FileDialogSeam::setNextAnswer({ file });
        // The dialog runs modally: Attach is pressed once it is up, and a
        // dialog still open after that is closed.
        bool pressed = false;
        QTimer::singleShot(0, s.tree.get(), [&] {
            auto *dialog = s.tree->findChild<MediaForm *>();
            if (!dialog)
                return;
            QTRY_VERIFY(dialog->isVisible());
            ModalSeam::setNextAnswer(QStringLiteral("MesgForm"), 1);
            dialog->slotAttach();
            pressed = true;
            if (dialog->isVisible())
                dialog->reject();
        });
        s.tree->slotAttachDoc();
        QVERIFY(pressed);
        QVERIFY2(ModalSeam::lastDialog().isEmpty(), qPrintable(ModalSeam::lastText()));
        const QByteArray stored = storedLine(server, "id=3001&visit=1&plate=2");
        QVERIFY2(stored.startsWith("d|3|0|") && !stored.startsWith("d|3|0|0000/0000000|"), stored.constData());
    }
};
OST_TEST(DataFormAttachTest)

#include "tst_dataformsave.moc"
