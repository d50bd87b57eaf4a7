/*
 * Drives three parts of the task GUI on a local TaskBench or none: the task message box, the form
 * that saves pages to a retrieval file, and the windows object a task uses for saving as PDF,
 * errors and instructions. No user answers the modal dialogs: a test queues an answer under the
 * dialog's name in ModalSeam, triggers the action, then reads back the last title, text or dialog
 * name. That state outlives a single test, as do the web client flag and the OutputFile hooks, so
 * cleanup() or the test itself has to put it back.
 */
#include "OstTest.h"
#include "TaskFixture.h"
#include "TestSupport.h"

#include "lists/ListData.h"
#include "lists/gui/common/VXtableView.h"
#include "output/gui/DispForm.h"
#include "output/gui/EmailForm.h"
#include "tasks/gui/DrfForm.h"
#include "tasks/gui/TaskGuiWindows.h"
#include "tasks/gui/TaskMesg.h"
#include "util/ClientModes.h"
#include "util/OutputFile.h"
#include "util/gui/FileDialogs.h"
#include "widgets/ModalSeam.h"

#include <QDate>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocument>

namespace {

// A file that cannot be opened reads as an empty string, so a comparison with expected text fails
// with a readable difference.
QString readText(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

} // namespace

class TaskMesgTest : public QObject
{
    Q_OBJECT
private slots:
    void cleanup()
    {
        // A failing QCOMPARE returns from the test at once, so webClientMailsThePdfOnly() may
        // never reach its own reset. Without this one the next dialog would come up labelled for
        // the web client.
        setWebClient(false);
        ModalSeam::clear();
    }

    void showsHtmlFormattedAndTextAsItIs()
    {
        TaskMesg m;
        m.setMesg(QStringLiteral("<b>AE</b>"), QStringLiteral("<p>Check <b>all</b> pages</p>"), QStringLiteral("3"));
        QCOMPARE(m.taskInst->toPlainText(), QStringLiteral("Check all pages"));
        QVERIFY(m.printBtn->isEnabled());
        // The opening tag is never closed and must stay visible. Read as HTML, "<b>" would vanish
        // and the line break would collapse into a blank.
        m.setMesg(QStringLiteral("AE"), QStringLiteral("a <b>\nsecond"), QStringLiteral("3"));
        QCOMPARE(m.taskInst->toPlainText(), QStringLiteral("a <b>\nsecond"));
        m.setMesg(QStringLiteral("AE"), QString(), QStringLiteral("0"));
        QVERIFY(!m.printBtn->isEnabled());
        QCOMPARE(m.printBtn->text(), QStringLiteral("&Print"));
        QVERIFY(m.yesBtn->isDefault());
    }

    void buttonsEndTheDialog()
    {
        TaskMesg m;
        // exec() blocks, so the click is queued first and runs once the dialog's own event loop
        // turns.
        QTimer::singleShot(0, m.noBtn, &QPushButton::click);
        QCOMPARE(m.exec(), int(QDialog::Rejected));
        // Return lands on the default button, which is yesBtn. The same object runs a second time,
        // so the Rejected of the first run must not stick.
        QTimer::singleShot(0, &m, [&] { QTest::keyClick(&m, Qt::Key_Return); });
        QCOMPARE(m.exec(), int(QDialog::Accepted));
    }

    void webClientMailsThePdfOnly()
    {
        // The flag has to be set before the dialog is built, since the button already reads
        // "&Email" straight after construction.
        setWebClient(true);
        EmailForm mail;
        TaskMesg m;
        QCOMPARE(m.printBtn->text(), QStringLiteral("&Email"));
        m.setEmailWin(&mail);
        m.setMesg(QStringLiteral("AE"), QStringLiteral("text"), QString());
        ModalSeam::setNextAnswer(QStringLiteral("EmailForm"), QDialog::Rejected);
        m.printBtn->click();
        QCOMPARE(ModalSeam::lastDialog(), QStringLiteral("EmailForm"));
        QCOMPARE(mail.getEmailOpt(), 1);
        setWebClient(false);
        // Outside the web client nothing is mailed.
        ModalSeam::clear();
        // doEmail() looks at the flag when called: this dialog was built for the web client, yet
        // it opens no mail form now. The check works only because clear() wiped the "EmailForm"
        // recorded above.
        m.doEmail();
        QCOMPARE(ModalSeam::lastDialog(), QString());
    }
};

// The tests share one temporary directory, so each uses file names of its own. The leftover check
// on "shared" relies on that too.
class DrfFormTest : public QObject
{
    Q_OBJECT
    QTemporaryDir dir;

    // The task set of two pages a retrieval file is saved from.
    static bool twoPages(EdcTask &t)
    {
        // The first three arguments of addTaskRecord() are patient, visit and plate, the order in
        // which the file lists them: 1001, 1, 2 is saved as "1001|1|2".
        t.setSelectMode(EDC_SELECT_FIELDS);
        return t.addTaskRecord(1001, 1, 2, false, false) && t.addTaskRecord(2001, 0, 1, false, false);
    }

private slots:
    void cleanup() { ModalSeam::clear(); }

    void writesTheTaskSetAndAppends()
    {
        TaskBench b;
        EdcTask &t = *b.task;
        QVERIFY(twoPages(t));
        DrfForm form;
        form.setStudy(b.study.get(), dir.path());
        form.setEdcTask(&t);
        QCOMPARE(form.studyLbl->text(), QStringLiteral("254 - Demo"));
        const QString path = dir.filePath(QStringLiteral("set.drf"));
        // No such file exists yet, so the table shows a placeholder and is disabled.
        form.populateDrfTable(path);
        QCOMPARE(form.drfTbl->item(0, 0)->text(), QStringLiteral("(none)"));
        QVERIFY(!form.drfTbl->isEnabled());
        // Saving tidies the description: outer blanks go, runs of blanks become one, and "|" turns
        // into "?" because "|" separates the fields of the heading line.
        form.descVal->setText(QStringLiteral("  Two   pages|of it "));
        // A bare name is resolved against the directory given to setStudy().
        form.fileVal->setText(QStringLiteral("set.drf"));
        form.saveBtn->click();
        QCOMPARE(form.result(), int(QDialog::Accepted));
        QCOMPARE(form.getDrfPath(), dir.path());
        const QString date = QDate::currentDate().toString(QStringLiteral("yy/MM/dd"));
        QCOMPARE(readText(path),
            QStringLiteral("#monitor %1|Two pages?of it\n#Id|Visit|Plate\n1001|1|2\n2001|0|1\n").arg(date));

        // Append: the pages only, with the page text; the question first.
        form.populateDrfTable(path);
        QCOMPARE(form.descVal->text(), QStringLiteral("Two pages?of it"));
        form.appendCk->setChecked(true);
        // This text becomes the fifth field of each page line and leaves the fourth empty, hence
        // the "||" in "1001|1|2||look again".
        form.optVal->setText(QStringLiteral("look again"));
        ModalSeam::setNextAnswer(QStringLiteral("AskForm"), 1);
        form.saveBtn->click();
        QVERIFY(ModalSeam::lastText().contains(QStringLiteral("exists")));
        QVERIFY(readText(path).endsWith(QStringLiteral("2001|0|1\n1001|1|2||look again\n2001|0|1||look again\n")));

        // A new file in append mode gets no heading.
        const QString fresh = dir.filePath(QStringLiteral("fresh.drf"));
        // doSave() is called directly, past the button and its question. The text in optVal still
        // applies.
        QVERIFY(form.doSave(fresh, true));
        QVERIFY(readText(fresh).startsWith(QStringLiteral("1001|1|2||look again\n")));
    }

    // An append the disk refuses part way says so and takes back only its
    // own lines: a page another window appended to the file meanwhile
    // stays. Saved again with room, the pages follow it.
    void aRefusedAppendKeepsAnotherWindowsPages()
    {
        TaskBench b;
        EdcTask &t = *b.task;
        QVERIFY(twoPages(t));
        const QString path = dir.filePath(QStringLiteral("shared.drf"));
        const QByteArray old("#monitor 26/11/02|Pages\n#Id|Visit|Plate\n3001|0|1\n");
        const QByteArray others("4001|1|3\n");
        QVERIFY(ost::writeFileBytes(path, old));
        DrfForm form;
        form.setStudy(b.study.get(), dir.path());
        form.setEdcTask(&t);
        form.populateDrfTable(path);
        form.appendCk->setChecked(true);
        form.fileVal->setText(QStringLiteral("shared.drf"));
        // The other window's page goes in as this save holds the file.
        bool appended = false;
        // The hook runs at the named steps of the save. It acts on a step starting with "lock ",
        // and the flag stops it from adding the page again once that has worked.
        OutputFile::onStepForTests([&](const QString &step) {
            if (appended || !step.startsWith(QLatin1String("lock ")))
                return;
            QFile other(path);
            appended = other.open(QIODevice::WriteOnly | QIODevice::Append) && other.write(others) == others.size();
        });
        // 1 arms a write failure that is reported as a full disk, and 0 disarms it.
        OutputFile::failWriteForTests(1);
        // One click opens two dialogs: the question about the existing file, then the error
        // message. Each needs its own answer.
        ModalSeam::setNextAnswer(QStringLiteral("AskForm"), 1);
        ModalSeam::setNextAnswer(QStringLiteral("MesgForm"), 1);
        form.saveBtn->click();
        // Both hooks are switched off before the first check, because a failing check leaves the
        // test at once. The step hook also refers to local variables that would be gone by then.
        OutputFile::failWriteForTests(0);
        OutputFile::onStepForTests({});
        QVERIFY(appended);
        QCOMPARE(ModalSeam::lastDialog(), QStringLiteral("MesgForm"));
        QVERIFY2(ModalSeam::lastText().contains(QStringLiteral("Unable to write file"))
                && ModalSeam::lastText().contains(QStringLiteral("No space left on device")),
            qPrintable(ModalSeam::lastText()));
        QVERIFY(form.result() != QDialog::Accepted);
        // Putting back the content from before the save would lose "4001|1|3", so the undo must
        // remove no more than the lines this save wrote.
        QCOMPARE(readText(path).toUtf8(), old + others);

        ModalSeam::clear();
        ModalSeam::setNextAnswer(QStringLiteral("AskForm"), 1);
        form.saveBtn->click();
        QCOMPARE(form.result(), int(QDialog::Accepted));
        QCOMPARE(readText(path).toUtf8(), old + others + "1001|1|2\n2001|0|1\n");
        // No temporary or backup file may stay behind next to the saved one.
        QCOMPARE(
            ost::filesIn(dir.path()).filter(QStringLiteral("shared")), QStringList { QStringLiteral("shared.drf") });
    }

    void refusesNamesAndEmptySets()
    {
        TaskBench b;
        DrfForm form;
        form.setStudy(b.study.get(), dir.path());
        form.setEdcTask(b.task.get());
        form.fileVal->setText(dir.filePath(QStringLiteral("a.txt")));
        QVERIFY(!form.saveBtn->isEnabled());
        ModalSeam::setNextAnswer(QStringLiteral("MesgForm"), 1);
        // click() does nothing on a disabled button, so the slot is called directly to show that
        // it checks the name itself.
        form.slotSave();
        QCOMPARE(ModalSeam::lastText(), QStringLiteral("Data Retrieval File must end with .drf"));
        // Nothing to save is said, and no file is made.
        form.fileVal->setText(dir.filePath(QStringLiteral("empty.drf")));
        ModalSeam::setNextAnswer(QStringLiteral("MesgForm"), 1);
        form.slotSave();
        // The set was just as empty for "a.txt", but that message was about the name: the name is
        // checked before the pages.
        QCOMPARE(ModalSeam::lastText(), QStringLiteral("There are no pages to save."));
        QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("empty.drf"))));
        QVERIFY(form.result() != QDialog::Accepted);
    }

    void anEmptyListingSavesNothing()
    {
        TaskBench b;
        ListData list(2);
        VXtableView table;
        DrfForm form;
        form.setStudy(b.study.get(), dir.path());
        // The pages come from a listing here, not from a task object. The list has no rows, so
        // doSave() must return false and leave no file.
        form.setDataTable(&table);
        table.setDataSource(&list);
        ModalSeam::setNextAnswer(QStringLiteral("MesgForm"), 1);
        QVERIFY(!form.doSave(dir.filePath(QStringLiteral("none.drf")), false));
        QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("none.drf"))));
    }
};

class TaskWindowsTest : public QObject
{
    Q_OBJECT
private slots:
    void cleanup()
    {
        ModalSeam::clear();
        FileDialogSeam::clearAnswers();
    }

    void savesTheTaskSetAsPdf()
    {
        TaskBench b;
        EdcTask &t = *b.task;
        t.setWindows(std::make_unique<TaskGuiWindows>());
        // The set has no records yet and no file name has been queued, so the save just returns
        // false.
        QVERIFY(!t.saveTaskSet());
        t.setSelectMode(EDC_SELECT_FIELDS);
        QVERIFY(t.addTaskRecord(1001, 1, 2, false, false));
        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("set.pdf"));
        FileDialogSeam::setNextAnswer({ pdf });
        QVERIFY(t.saveTaskSet());
        QFile f(pdf);
        QVERIFY(f.open(QIODevice::ReadOnly));
        // A PDF file starts with these five bytes; the content after them is not checked.
        QVERIFY(f.read(5) == "%PDF-");
        // A folder in place of a file is refused before anything is written.
        FileDialogSeam::setNextAnswer({ dir.path() });
        ModalSeam::setNextAnswer(QStringLiteral("MesgForm"), 1);
        QVERIFY(!t.saveTaskSet());
        QVERIFY(ModalSeam::lastText().startsWith(QStringLiteral("Invalid file name specified.<br>")));
    }

    void errorsAndInstructionsGoToTheirWindows()
    {
        TaskBench b;
        EdcTask &t = *b.task;
        // setWindows() takes ownership, so this pointer is only for looking and is valid as long
        // as the task keeps the object.
        auto *w = new TaskGuiWindows;
        t.setWindows(std::unique_ptr<TaskWindows>(w));
        ModalSeam::setNextAnswer(QStringLiteral("MesgForm"), 1);
        t.slotRequestError(QStringLiteral("<b>refused</b> & kept"));
        QCOMPARE(ModalSeam::lastTitle(), QStringLiteral("Ostrella - Error"));
        // The box reads the server's text as it was sent, tags and "&" alike.
        QTextDocument read;
        read.setHtml(ModalSeam::lastText());
        // Comparing the rendered text avoids tying the test to one way of escaping. Without
        // escaping, the tags would disappear and this would read "refused & kept".
        QCOMPARE(read.toPlainText(), QStringLiteral("<b>refused</b> & kept"));
        t.setSelectMode(EDC_SELECT_FIELDS);
        t.taskChanged();
        QCOMPARE(w->instructionWindow()->windowTitle(), QStringLiteral("Ostrella - Task Instructions"));
        QVERIFY(!t.hasInstructions);
    }
};

// Classes with Q_OBJECT defined in a .cpp file need the moc output included at the end of that
// same file.
OST_TEST(TaskMesgTest)
OST_TEST(DrfFormTest)
OST_TEST(TaskWindowsTest)
#include "tst_taskdialogs.moc"
