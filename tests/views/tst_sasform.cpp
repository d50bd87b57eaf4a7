/*
 * Runs the job dialog, the SAS jobs window and its save dialog in-process, with the tests that
 * need a study talking to one server process that all tests share. The server is started once and
 * brought to a fresh start before each test. Modal dialogs never wait for a user: a test queues
 * the answer first and then calls the slot that opens the dialog, so the queued answers must match
 * the dialogs in kind and order. Results are read from the widgets, from the last dialog's text
 * and from the server's request log.
 */
#include "OstTest.h"

#include "DemoSession.h"
#include "ViewsFixture.h"
#include "views/gui/JobForm.h"
#include "views/gui/SasForm.h"
#include "views/gui/SasJob.h"
#include "widgets/LookForm.h"
#include "widgets/ModalSeam.h"
#include "widgets/VXtreeWidget.h"

#include <QDir>
#include <QPushButton>
#include <QStandardPaths>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTextEdit>

// The VUrev job dialog and the SAS jobs window on the demo study.
class SasFormTest : public QObject
{
    Q_OBJECT
    ost::VxServerProcess server;

    // Gives the first list entry whose text equals the name exactly, or null when there is none,
    // so the same call serves to check that a job is listed and that it is gone.
    static QTreeWidgetItem *item(SasForm &w, const QString &name)
    {
        const auto hits = w.jobTree()->findItems(name, Qt::MatchExactly);
        return hits.isEmpty() ? nullptr : hits.first();
    }

private slots:
    // A skip or failure here keeps every test of the class from running, so a machine that can't
    // start the server reports a skip with the reason.
    void initTestCase()
    {
        QString why;
        if (!ViewsFixture::startServer(server, &why))
            QSKIP(qPrintable(why));
        QVERIFY(trustTestServer());
    }
    // Qt Test calls this before each test function and again before each data row, so no test may
    // count on jobs or faults left by another.
    void init() { QVERIFY(ViewsFixture::freshStart(server)); }

    void optionString()
    {
        JobForm f;
        // Blanks around the text are dropped and "ALL" is written in lower case. The same trimming
        // turns " F " into "F" further down.
        f.plateVal->setText(" ALL ");
        f.calCk->setChecked(true);
        f.julCk->setChecked(true);
        f.truncCk->setChecked(true);
        QVERIFY(f.maxVal->isEnabled());
        f.aliasCk->setChecked(true);
        f.runDirVal->setText(" F ");
        // Each option comes from its own widget: the two date boxes share one -d with the letters
        // c and j, and 200 is the value maxVal holds before anyone sets it.
        QCOMPARE(f.getArg(), QStringLiteral("-p all -d cj -t 200 -a -r \"F\""));
        f.plateVal->setText("*");
        // This choice takes the place of truncation, so -t goes from the string and the length box
        // is disabled. Choosing nameCk below drops -a in the same way.
        f.asisCk->setChecked(true);
        QVERIFY(!f.maxVal->isEnabled());
        f.calCk->setChecked(false);
        f.julCk->setChecked(false);
        f.nameCk->setChecked(true);
        f.runDirVal->setText("C:\\runs\\out");
        // "*" is written as "all", -d vanishes once neither date box is checked, and backslashes
        // in the folder become forward slashes.
        QCOMPARE(f.getArg(), QStringLiteral("-p all -r \"C:/runs/out\""));
        f.splitCk->setChecked(true);
        f.maxVal->setValue(40);
        f.plateVal->setText("1, 3~5");
        // A plate list other than "all" goes in as typed, inner blank included, and splitting
        // writes -s with the length where truncation wrote -t.
        QCOMPARE(f.getArg(), QStringLiteral("-p 1, 3~5 -s 40 -r \"C:/runs/out\""));
    }

    // An empty message marks a row that must be accepted; entryChecks() derives the expected
    // return value from it.
    void entryChecks_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("plates");
        QTest::addColumn<QString>("message");
        QTest::newRow("blank in name") << "my job"
                                       << "all"
                                       << "Invalid SASJOB specified.";
        QTest::newRow("hyphen in name") << "my-job"
                                        << "all"
                                        << "Invalid SASJOB specified.";
        QTest::newRow("full stop in name") << "demog.sas"
                                           << "all"
                                           << "Invalid SASJOB specified.";
        QTest::newRow("plate 0") << "job_1"
                                 << "0"
                                 << "PLATES is out of range; valid range is 1~511";
        QTest::newRow("plate 512") << "job_1"
                                   << "1,512"
                                   << "PLATES is out of range; valid range is 1~511";
        // The number is too large for a 32-bit integer. It must still be reported as out of range,
        // not as invalid text, and the next row asks the same of the end of a range.
        QTest::newRow("huge plate") << "job_1"
                                    << "99999999999"
                                    << "PLATES is out of range; valid range is 1~511";
        QTest::newRow("huge end of a range") << "job_1"
                                             << "1~99999999999"
                                             << "PLATES is out of range; valid range is 1~511";
        QTest::newRow("letters") << "job_1"
                                 << "abc"
                                 << "Invalid PLATES specified.";
        // Texts of digits and marks that are no range list.
        QTest::newRow("falling range") << "job_1"
                                       << "5~3"
                                       << "Invalid PLATES specified.";
        QTest::newRow("empty entry") << "job_1"
                                     << "1,,2"
                                     << "Invalid PLATES specified.";
        QTest::newRow("open range") << "job_1"
                                    << "3-"
                                    << "Invalid PLATES specified.";
        // Blanks around the name are tolerated, unlike the blank inside "my job", and both ends of
        // 1~511 are valid plates.
        QTest::newRow("good") << " job_1 "
                              << "1~511"
                              << "";
        // Letters outside ASCII are allowed in a job name, and "*" passes as a plates entry.
        QTest::newRow("all") << "Ünï_2"
                             << "*"
                             << "";
    }
    void entryChecks()
    {
        QFETCH(QString, name);
        QFETCH(QString, plates);
        QFETCH(QString, message);
        // An existing, writable folder keeps the RUNDIR check quiet, so a refusal can only come
        // from the name or the plates.
        QTemporaryDir dir;
        JobForm f;
        f.sasJobVal->setText(name);
        f.runDirVal->setText(dir.path());
        f.plateVal->setText(plates);
        QString msg;
        QCOMPARE(f.verifySpec(msg), message.isEmpty());
        // For a good row this also shows that verifySpec() leaves the message empty.
        QCOMPARE(msg, message);
    }

    void runFolderChecks()
    {
        JobForm f;
        f.sasJobVal->setText("job");
        f.runDirVal->setText("/no/such/folder");
        QString msg;
        QVERIFY(!f.verifySpec(msg));
        QCOMPARE(msg, QStringLiteral("Invalid RUNDIR specified."));
        // This folder exists, so the refusal comes from the ".." step in the path and not from a
        // missing folder.
        f.runDirVal->setText(QDir::tempPath() + "/..");
        QVERIFY(!f.verifySpec(msg));
        QCOMPARE(msg, QStringLiteral("Invalid RUNDIR specified."));
        // Two dots inside a folder's name are that folder's own.
        QTemporaryDir dir;
        QVERIFY(QDir().mkpath(dir.filePath("run..v2")));
        f.runDirVal->setText(dir.filePath("run..v2"));
        QVERIFY2(f.verifySpec(msg), qPrintable(msg));
    }

    // A listed name is refused before any request; the plate lookup offers
    // 510 and 511; OK creates the job and closes.
    void createThroughDialog()
    {
        DemoSession s;
        QVERIFY(s.openStudy(server.port(), "monitor", "Monitor254!"));
        SasForm w;
        w.setStudy(s.study.get());
        QVERIFY(w.getJobList());
        JobForm *f = w.jobForm();
        // OK depends on the entries being filled in: it is off while name and folder are missing,
        // on once they are set, and off again when the plates are cleared.
        QVERIFY(!f->okBtn->isEnabled());
        f->sasJobVal->setText("demog.sas");
        QString msg;
        QVERIFY(!f->verifySpec(msg));
        f->sasJobVal->setText("vitals");
        f->runDirVal->setText(QDir::tempPath());
        QVERIFY(f->okBtn->isEnabled());
        f->plateVal->clear();
        QVERIFY(!f->okBtn->isEnabled());
        f->plateVal->setText("all");

        // The answer has to be queued before the slot runs, because the slot opens the lookup. The
        // lookup's table can still be read after it has closed.
        LookForm::setNextAnswer(0);
        f->slotPlateLookup();
        QTableWidget *table = f->plateLookup()->findChild<QTableWidget *>();
        QVERIFY(table);
        QStringList values;
        for (int r = 0; r < table->rowCount(); ++r)
            values << table->item(r, 0)->text();
        QVERIFY(values.join('|').contains("510"));
        QVERIFY(values.join('|').contains("511"));
        QVERIFY(values.join('|').contains("001"));

        // Emptying the log first makes sure that the matches below come from this OK and not from
        // loading the list.
        QVERIFY(server.clearLog());
        f->sasJobVal->setText("tool");
        f->fldUserCk->setChecked(true);
        f->slotOk();
        QCOMPARE(f->result(), int(QDialog::Accepted));
        // The options travel percent-encoded. The match stops before the folder, which differs
        // between machines.
        QVERIFY(server.requestLog().contains("name=tool&param=-p%20all%20-r%20"));
        QVERIFY(server.requestLog().contains("&create"));
        QVERIFY(server.clearLog());
        // The form knows the new name without the list being loaded again, and the check is made
        // locally: the log stays free of a run request.
        QVERIFY(!f->verifySpec(msg));
        QCOMPARE(msg,
            QStringLiteral("Job File <b>tool</b> exists and will not be overwritten.<br>Try a different job "
                           "name or delete this job first."));
        QVERIFY(!server.requestLog().contains("cmd=run"));
        QVERIFY(w.sasJob()->reqDelJob("tool"));
    }

    // The total line, change tracking, the save dialog's name checks and a
    // failed save that keeps the mark.
    void window()
    {
        DemoSession s;
        QVERIFY(s.openStudy(server.port(), "monitor", "Monitor254!"));
        SasForm w;
        w.setStudy(s.study.get());
        QVERIFY(w.getJobList());
        QVERIFY(w.jobTxt->toHtml().contains("Total: <") || w.jobTxt->toPlainText().contains("Total: 2 Jobs"));
        QCOMPARE(w.jobTxt->toPlainText().trimmed(), QStringLiteral("Total: 2 Jobs"));
        // Edits over the total line are not tracked.
        w.jobTxt->setPlainText("x");
        // No job is current yet, so there is nothing that an edit could be saved to.
        QVERIFY(!w.saveBtn->isEnabled());

        // Called directly in place of a click in the list. It fetches the job, shows its text and
        // makes it the current one.
        w.slotAboutToChange(item(w, "demog.sas"));
        QCOMPARE(w.currentJob(), item(w, "demog.sas"));
        QVERIFY(w.runBtn->isEnabled());
        QVERIFY(w.delBtn->isEnabled());
        // Filling the editor with the fetched text must not count as an edit, or each job would
        // look modified as soon as it is opened.
        QVERIFY(!w.saveBtn->isEnabled());
        QVERIFY(!w.isJobChanged());
        w.jobTxt->append("* note;");
        QVERIFY(w.saveBtn->isEnabled());
        QVERIFY(w.isJobChanged());

        // Running an edited job is refused.
        ModalSeam::setNextAnswer("MesgForm", 0);
        w.slotRun();
        QVERIFY(ModalSeam::lastText().startsWith("Job has been modified."));

        // Save as new job: a listed name, then a name with a full stop.
        SasSave save(w.sasJob(), &w);
        // The name box opens only for a new job, and OK then waits for a name.
        save.crtCk->setChecked(true);
        QVERIFY(save.jobVal->isEnabled());
        QVERIFY(!save.okBtn->isEnabled());
        save.jobVal->setText("demog.sas");
        save.slotOk();
        QCOMPARE(save.mesgLbl->text(), QStringLiteral("The specified job already exists - try anothor one!"));
        // A refused name switches OK off until the text is changed.
        QVERIFY(!save.okBtn->isEnabled());
        // The list is compared case-sensitively, so this name isn't taken. It passes that check
        // and fails on the full stop instead.
        save.jobVal->setText("Demog.sas");
        QVERIFY(save.okBtn->isEnabled());
        save.slotOk();
        QCOMPARE(save.mesgLbl->text(), QStringLiteral("Invalid job specified!"));
        save.jobVal->setText("demog_2");
        save.slotOk();
        QCOMPARE(save.result(), int(QDialog::Accepted));

        // Cancel in the save dialog keeps the job and the mark.
        ModalSeam::setNextAnswer("AskForm", 1);
        SasSave::setNextAnswer(QDialog::Rejected);
        // Leaving an edited job opens two dialogs in turn: the question, answered with 1, and then
        // the save dialog. Rejecting the second calls off the move to vitals.sas.
        w.slotAboutToChange(item(w, "vitals.sas"));
        QCOMPARE(w.currentJob(), item(w, "demog.sas"));
        QVERIFY(w.isJobChanged());

        // A failed store keeps the mark and Save.
        QVERIFY(server.faultStatus("putfile", 500, "disk full"));
        // The three answers are used in this order by a single slotSave(). The text checked
        // afterwards is that of the last dialog, the window's own message.
        SasSave::setNextAnswer(QDialog::Accepted);
        ModalSeam::setNextAnswer("MesgForm", 0); // the store's error dialog
        ModalSeam::setNextAnswer("MesgForm", 0); // the window's message
        w.slotSave();
        QVERIFY(ModalSeam::lastText().startsWith("Unable to save job:<br><br>"));
        QVERIFY(w.isJobChanged());
        QVERIFY(w.saveBtn->isEnabled());
        // The fault would otherwise also hit the next save, which has to succeed.
        QVERIFY(server.clearFaults());

        // Saved under a new name from Save: the item is added and selected,
        // and the notes show as a warning.
        SasSave::setNextAnswer(QDialog::Accepted, "demog_new");
        ModalSeam::setNextAnswer("MesgForm", 0);
        w.slotSave();
        QVERIFY(item(w, "demog_new"));
        QCOMPARE(w.currentJob(), item(w, "demog_new"));
        QVERIFY(!w.saveBtn->isEnabled());
        // The store writes the new name on the SASJOB line, and the editor shows the text as
        // stored, not as it was typed.
        QVERIFY(w.jobTxt->toPlainText().contains("SASJOB demog_new"));
        QVERIFY(ModalSeam::lastText().startsWith("Job has been saved successfully with warning:"));

        // Delete takes it out and leaves no current job.
        ModalSeam::setNextAnswer("AskForm", 1);
        // The queued 1 confirms the deletion. Without a current job the editor is emptied and Run
        // is switched off.
        w.slotDelete();
        QVERIFY(!item(w, "demog_new"));
        QVERIFY(!w.currentJob());
        QVERIFY(w.jobTxt->toPlainText().isEmpty());
        QVERIFY(!w.runBtn->isEnabled());
    }
};

// The class uses Q_OBJECT inside a .cpp file, so its moc output has to be included after the
// class.
OST_TEST(SasFormTest)
#include "tst_sasform.moc"
