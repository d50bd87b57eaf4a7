/*
 * Drives three list dialogs without showing them to a user: their fields are set directly, their
 * OK slots are called, and each nested question is answered by a reply queued beforehand in
 * ModalSeam or FileDialogSeam. The level and print dialogs run on local data alone, while the key
 * change dialog talks to a vxserver process whose request log proves when a lock is taken and
 * given back. That process, the demo study and its permission rows are shared by the whole run, so
 * a test that alters them has to put them back. The answers, the password prompt and the client
 * mode are global too, and are reset after each test.
 */
#include "../model/ModelFixture.h"
#include "ListFixture.h"
#include "OstTest.h"

#include "entry/EDC.h"
#include "lists/gui/LevelSelect.h"
#include "lists/gui/ListKeyForm.h"
#include "lists/gui/ListPrintForm.h"
#include "login/EdcUserPerm.h"
#include "login/VXrolePerm.h"
#include "model/Record.h"
#include "net/DB.h"
#include "net/EdcRequest.h"
#include "util/Beep.h"
#include "util/ClientModes.h"
#include "util/gui/FileDialogs.h"
#include "widgets/ModalSeam.h"
#include "widgets/VXcomboBox.h"

#include <QFile>
#include <QTemporaryDir>

using namespace listtest;

namespace {

// A study of one permission row for every key, writing the given levels.
void grantLevels(Study &study, const QString &writeLevels)
{
    study.setNumberName(254, QStringLiteral("Demo"));
    // The pointer is overwritten on the next line, so the old permissions must be deleted first or
    // they would leak.
    delete study.userPerm;
    study.userPerm = new EdcUserPerm(&study, QStringLiteral("jo"));
    // The row is loaded with the full range 0-7 and stars for sites, patients, visits and plates,
    // so it matches whatever key a test uses. The study number in it, 254, is the one set on the
    // study above. The loop after loading then narrows the write levels alone, so that "0,1,3"
    // leaves exactly those three writable.
    const QString xml = QStringLiteral(
        "<VESSARO><SUCCESS>yes</SUCCESS><STUDYMODE>RW</STUDYMODE><PERMREC><USER>jo</USER><STUDYID>254</STUDYID>"
        "<NAME>Monitor</NAME><SITES>*</SITES><PATIENTS>*</PATIENTS><VISITS>*</VISITS><PLATES>*</PLATES>"
        "<DATA>1,2,3,4</DATA><QC>1,2,3,4,5</QC><REASON>1,2,3,4</REASON><GETLEVELS>0-7</GETLEVELS>"
        "<MODIFYLEVELS>0-7</MODIFYLEVELS><WRITELEVELS>0-7</WRITELEVELS><OSTTABS>1-31</OSTTABS></PERMREC></VESSARO>");
    QString error;
    study.getUserPerm()->loadXml(xml.toUtf8(), false, error, nullptr);
    for (VXrolePerm *row : study.getUserPerm()->getRolePermList())
        row->setWriteLevels(writeLevels);
}

QStringList items(const QComboBox *box)
{
    QStringList out;
    for (int i = 0; i < box->count(); ++i)
        out << box->itemText(i);
    return out;
}

// Splitting and trimming let a test compare whole request lines. A substring search for
// "visit=3&plate=2" would also match a request for plate 25; an entry of this list matches only
// when the full line is equal, and it can be counted.
QList<QByteArray> lines(const QByteArray &log)
{
    QList<QByteArray> out = log.split('\n');
    for (QByteArray &line : out)
        line = line.trimmed();
    return out;
}

} // namespace

// The List tab's level, print and key change dialogs, used alone; the key
// change dialog against vxserver and the demo study for its locks.
class ListDialogsTest : public QObject
{
    Q_OBJECT
    ost::VxServerProcess server;
    // Members are destroyed in reverse order: the request, which is built on the session's DB,
    // goes first, then the session, then the server process. Keep this order when adding members.
    Session monitor;
    std::unique_ptr<EdcRequest> request;

    // A page of the demo study as the listing holds it.
    static Record *page(qint64 id, int visit, int plate)
    {
        // The arguments fill the markers in the order plate, visit, id, which is not the order of
        // the parameters: page(1001, 1, 2) gives "...|254|2|1|1001|...". The caller owns the
        // returned record, and the tests hold it in a unique_ptr.
        return new Record(LocalLine::ofFile(
            QStringLiteral("2|1|0000/0000000|254|%1|%2|%3|05/11/2026|").arg(plate).arg(visit).arg(id)));
    }

    // Tests that need the server check this first and skip when it is false, so the level and
    // print tests still run on a machine where vxserver cannot start.
    bool serverUp() const { return server.isRunning() && monitor.study; }

private slots:
    void initTestCase()
    {
        QString why;
        // The study is opened only once the server has started. A failure here does not fail the
        // run: the request stays null and the tests that would use it skip themselves.
        if (server.start(&why) && openDemo(server, monitor)) {
            request = std::make_unique<EdcRequest>(monitor.study->getDB());
            // The key change asks for the right to create at level 0, which
            // the demo monitor's role does not write.
            for (VXrolePerm *row : monitor.study->getUserPerm()->getRolePermList())
                row->setWriteLevels(QStringLiteral("0-7"));
        }
    }

    // Qt Test calls this after every test function and every data row, also when a check failed
    // and the test returned early. Answers left in a queue would otherwise be taken by a dialog of
    // the next test.
    void cleanup()
    {
        ModalSeam::clear();
        FileDialogSeam::clearAnswers();
        // The prompts set by the tests are lambdas that capture local variables by reference, so
        // one must not stay installed once its test has returned.
        EDC::setPasswordPrompt(nullptr);
        setWebClient(false);
        if (server.isRunning())
            server.clearFaults();
    }

    // ---- level dialog ----------------------------------------------------------

    void levelsOfferedForTheKeys_data()
    {
        // The rows fix how the level list is made. Level 0 is left out as soon as another level
        // may be written: "0,1,3" offers 1 and 3. The record's current level is chosen if it is
        // offered, else the first one, so current 5 gives 1. With level 0 alone it is listed but
        // OK stays closed, and with no level at all getLevel returns -1.
        QTest::addColumn<QString>("writeLevels");
        QTest::addColumn<int>("current");
        QTest::addColumn<QStringList>("offered");
        QTest::addColumn<int>("chosen");
        QTest::addColumn<bool>("okEnabled");
        QTest::newRow("0, 1 and 3, current 3") << "0,1,3" << 3 << QStringList { "1 - Entered", "3" } << 3 << true;
        QTest::newRow("current 0 is not offered") << "0,1,3" << 0 << QStringList { "1 - Entered", "3" } << 1 << true;
        QTest::newRow("current 5 is not offered") << "0,1,3" << 5 << QStringList { "1 - Entered", "3" } << 1 << true;
        QTest::newRow("level 4 with its label") << "4" << 4 << QStringList { "4 - Lab review" } << 4 << true;
        QTest::newRow("level 0 alone") << "0" << 0 << QStringList { "0" } << 0 << false;
        QTest::newRow("no level") << "" << 1 << QStringList() << -1 << false;
    }
    void levelsOfferedForTheKeys()
    {
        QFETCH(QString, writeLevels);
        QFETCH(int, current);
        QFETCH(QStringList, offered);
        QFETCH(int, chosen);
        QFETCH(bool, okEnabled);
        Study study;
        grantLevels(study, writeLevels);
        // Blanking all eight labels first makes the expected texts depend on the two set below: a
        // labelled level reads "1 - Entered", an unlabelled one just "3".
        for (unsigned int level = 0; level <= 7; ++level)
            study.levelLabels[level] = QString();
        study.levelLabels[1] = QStringLiteral("Entered");
        study.levelLabels[4] = QStringLiteral("Lab review");
        LevelSelect dialog;
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Ostrella - Change Level"));
        QVERIFY(dialog.ecChk->isHidden());
        dialog.setStudy(&study);
        // The study has to be set before the key, because the levels offered for a key come from
        // that study's permissions.
        dialog.setKey(1001, 1, 2, current);
        QCOMPARE(items(dialog.levelBox), offered);
        QCOMPARE(dialog.getLevel(), chosen);
        QCOMPARE(dialog.okBtn->isEnabled(), okEnabled);
        QCOMPARE(dialog.getModeBox()->isEnabled(), !offered.isEmpty());
    }

    // View closes the level list, Validate opens it; the mode stays
    // through a new record's levels; before any record only View is open.
    void modeChoiceOpensTheLevels()
    {
        Study study;
        grantLevels(study, QStringLiteral("1,2"));
        LevelSelect dialog;
        QVERIFY(dialog.okBtn->isEnabled());
        QVERIFY(!dialog.getModeBox()->isEnabled());
        QVERIFY(dialog.isViewMode());
        QCOMPARE(items(dialog.getModeBox()), QStringList({ "View", "Validate" }));
        QVERIFY(dialog.getModeBox()->itemToolTip(1).contains(QLatin1String("to the specified sign off level")));

        dialog.setStudy(&study);
        dialog.setKey(1001, 1, 2, 2);
        QVERIFY(dialog.isViewMode());
        QVERIFY(!dialog.levelBox->isEnabled());
        // Changing the mode opens the list but leaves the level picked by setKey alone: it is
        // still 2 here. The next setKey, for a record at level 1, moves the level to 1 while the
        // mode stays on Validate.
        dialog.getModeBox()->setCurrentIndex(1);
        QVERIFY(!dialog.isViewMode());
        QVERIFY(dialog.levelBox->isEnabled());
        QCOMPARE(dialog.getLevel(), 2);
        dialog.setKey(1002, 1, 2, 1);
        QVERIFY(!dialog.isViewMode());
        QVERIFY(dialog.levelBox->isEnabled());
        QCOMPARE(dialog.getLevel(), 1);
        dialog.getModeBox()->setCurrentIndex(0);
        QVERIFY(!dialog.levelBox->isEnabled());

        // Without permissions nothing may be chosen, only cancelled.
        Study bare;
        dialog.setStudy(&bare);
        dialog.setKey(1001, 1, 2, 1);
        QCOMPARE(dialog.getLevel(), -1);
        QVERIFY(!dialog.okBtn->isEnabled());
        QVERIFY(!dialog.getModeBox()->isEnabled());
    }

    // ---- print dialog ----------------------------------------------------------

    void printingOptions()
    {
        ListPrintForm dialog(false);
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Ostrella - Page Setup"));
        QCOMPARE(dialog.okBtn->text(), QStringLiteral("&Print..."));
        QVERIFY(dialog.pdfBox->isHidden());
        QVERIFY(dialog.okBtn->isEnabled());
        QVERIFY(dialog.okBtn->isDefault());
        QVERIFY(!dialog.isSaveToFile());
        QCOMPARE(dialog.getOutputOpt(), 0);
        QCOMPARE(dialog.getPrintOpt(), 4);
        QCOMPARE(dialog.getPlateOpt(), 0);
        QVERIFY(!dialog.printAllImages());
        dialog.allChk->setChecked(true);
        dialog.allimgChk->setChecked(true);
        QCOMPARE(dialog.getPlateOpt(), 3);
        QVERIFY(dialog.printAllImages());
        // Printing asks nothing before it accepts, so no answer is queued for this call, in
        // contrast to the file output tests.
        dialog.slotOK();
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(ModalSeam::pending(), 0);
    }

    // File output: OK needs a name; a name typed over an existing file
    // asks before replacing it, one chosen in the file dialog does not.
    void pdfFileChoice()
    {
        QTemporaryDir dir;
        const QString existing = dir.filePath(QStringLiteral("list.pdf"));
        // Opening for writing creates an empty file, which is enough for the dialog to find the
        // name taken. QTemporaryDir removes it with the folder at the end of the test.
        QFile f(existing);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.close();

        ListPrintForm dialog(true);
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Ostrella - Save As PDF"));
        QCOMPARE(dialog.okBtn->text(), QStringLiteral("&Save"));
        QVERIFY(!dialog.pdfBox->isHidden());
        QVERIFY(!dialog.fileBtn->isHidden());
        QCOMPARE(dialog.getOutputOpt(), 2);
        QCOMPARE(dialog.getPrintOpt(), 4);
        // Without a name Cancel becomes the default button, so the Enter key cannot start a save
        // with nowhere to write. Once a name is typed the default goes back to OK.
        dialog.setPdfFileName(QString());
        QVERIFY(!dialog.okBtn->isEnabled());
        QVERIFY(dialog.cancelBtn->isDefault());
        // Blanks around the typed path are dropped by getPdfFileName. Were they kept, the path
        // would name a different file and the question about replacing the existing one would not
        // come.
        dialog.fileName->setText(QStringLiteral("  ") + existing + QStringLiteral(" "));
        QVERIFY(dialog.okBtn->isEnabled());
        QVERIFY(dialog.okBtn->isDefault());
        QCOMPARE(dialog.getPdfFileName(), existing);

        // The answer must be queued before slotOK, because the question is opened and answered
        // inside that call. QDialog::Rejected is 0, also the result a new dialog starts with, so
        // the check below shows that the dialog was not accepted rather than that it closed.
        ModalSeam::setNextAnswer(QStringLiteral("AskForm"), 0);
        dialog.slotOK();
        QCOMPARE(ModalSeam::lastDialog(), QStringLiteral("AskForm"));
        QVERIFY(ModalSeam::lastText().contains(QLatin1String("already exists.")));
        QCOMPARE(dialog.result(), int(QDialog::Rejected));

        FileDialogSeam::setNextAnswer({ existing });
        dialog.slotChooseFile();
        QCOMPARE(FileDialogSeam::lastCaption(), QStringLiteral("Ostrella - Save File"));
        // Clearing the seam wipes the name of the last dialog shown. The empty name checked after
        // slotOK therefore proves that no second question came up for the file picked in the file
        // dialog.
        ModalSeam::clear();
        dialog.slotOK();
        QCOMPARE(ModalSeam::lastDialog(), QString());
        QCOMPARE(dialog.result(), int(QDialog::Accepted));

        // Typing after the file dialog's choice brings the question back;
        // a cancelled file dialog changes nothing.
        dialog.setResult(0);
        // The text goes through a different value on purpose: QLineEdit signals no change when it
        // is given the text it already holds. The name ends up the same as the picked one, so it
        // is the editing itself that makes the dialog ask again.
        dialog.fileName->setText(existing + QStringLiteral("x"));
        dialog.fileName->setText(existing);
        FileDialogSeam::setNextAnswer({});
        dialog.slotChooseFile();
        QCOMPARE(dialog.getPdfFileName(), existing);
        ModalSeam::setNextAnswer(QStringLiteral("AskForm"), 1);
        dialog.slotOK();
        QCOMPARE(ModalSeam::lastDialog(), QStringLiteral("AskForm"));
        QCOMPARE(dialog.result(), int(QDialog::Accepted));

        // A folder is no file to write: said so, and the dialog stays.
        dialog.setResult(0);
        dialog.fileName->setText(dir.path());
        ModalSeam::setNextAnswer(QStringLiteral("MesgForm"), 1);
        dialog.slotOK();
        QCOMPARE(ModalSeam::lastDialog(), QStringLiteral("MesgForm"));
        QCOMPARE(ModalSeam::lastTitle(), QStringLiteral("Ostrella - Save As PDF"));
        QVERIFY(ModalSeam::lastText().endsWith(QLatin1String("<br>") + dir.path()));
        QCOMPARE(dialog.result(), 0);
    }

    void webClientSendsTheGivenFile()
    {
        // The mode is switched on before the dialog is built, as its title, button text and hidden
        // file button are checked straight after construction. cleanup() switches it off again.
        setWebClient(true);
        ListPrintForm dialog(true);
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Ostrella - Email"));
        QCOMPARE(dialog.okBtn->text(), QStringLiteral("&Send"));
        QVERIFY(dialog.fileBtn->isHidden());
        QVERIFY(!dialog.fileName->isEnabled());
        dialog.setPdfFileName(QStringLiteral("/tmp/ost-web/listing 002.pdf"));
        // The field shows only the file name while getPdfFileName returns the full path, so in
        // this mode the path cannot be read back from the field.
        QCOMPARE(dialog.fileName->text(), QStringLiteral("listing 002.pdf"));
        QCOMPARE(dialog.getPdfFileName(), QStringLiteral("/tmp/ost-web/listing 002.pdf"));
        QVERIFY(dialog.okBtn->isEnabled());
    }

    // ---- key change dialog -----------------------------------------------------

    // A new assessment on the same plate: locked, saved by the chosen mode,
    // and the lock handed to the listing without a release.
    void sameplateChangeHandsTheLockOver()
    {
        if (!serverUp())
            QSKIP("no vxserver");
        // The record is declared before the dialog that is given a raw pointer to it, so it is
        // destroyed after the dialog.
        std::unique_ptr<Record> r(page(1001, 1, 2));
        ListKeyForm k;
        k.setStudy(monitor.study.get(), request.get());
        k.setRecord(r.get(), 1);
        QCOMPARE(k.oldPnum->text(), QStringLiteral("002"));
        QCOMPARE(k.oldPid->text(), QStringLiteral("1001"));
        QVERIFY(!k.okBtn->isEnabled());
        // The current keys typed again are no change.
        k.newVnum->setText(QStringLiteral("1"));
        k.newPid->setText(QStringLiteral("1001"));
        QVERIFY(!k.okBtn->isEnabled());
        // This is 2 to the power 63, one more than a signed 64-bit id can hold, so it must be
        // refused rather than wrapped to a negative number. Clearing the field afterwards means
        // "keep the current id": getNewKeys returns 1001 below.
        k.newPid->setText(QStringLiteral("9223372036854775808"));
        QCOMPARE(k.msgLbl->text(), QStringLiteral("Invalid QC report ID!"));
        QVERIFY(!k.okBtn->isEnabled());
        k.newPid->clear();
        k.newVnum->setText(QStringLiteral("3"));
        QVERIFY(k.okBtn->isEnabled());
        // The reason's extra blanks are collapsed before it is put in the message, which ends in
        // "wrong visit".
        k.rsnVal->setPlainText(QStringLiteral(" wrong   visit "));

        ModalSeam::setNextAnswer(QStringLiteral("SaveForm"), 3);
        // The log is emptied right before slotOk, so what it holds afterwards comes from this key
        // change and not from setup or an earlier test.
        QVERIFY(server.clearLog());
        k.slotOk();
        QCOMPARE(k.result(), int(QDialog::Accepted));
        QCOMPARE(k.changeMode, 0);
        QCOMPARE(k.saveMode, 3);
        QVERIFY(!k.keyExists);
        QVERIFY(k.pageCompatible);
        QVERIFY(ModalSeam::lastText().contains(QLatin1String("the assessment from <b>1</b> to <b>3</b>")));
        QVERIFY(k.holdsNewKeysLock());
        int site = 0, visit = 0, plate = 0;
        long long id = 0;
        QString message, qcSite, qcDate;
        k.getNewKeys(site, id, visit, plate, message, qcSite, qcDate);
        QCOMPARE(site, 1);
        QCOMPARE(id, 1001LL);
        QCOMPARE(visit, 3);
        QCOMPARE(plate, 2);
        QCOMPARE(message, QStringLiteral("Keys changed from [1001,1,2] to [1001,3,2]: wrong visit"));
        // Moving the handle out leaves the dialog without a lock. unlockNewKeys then still returns
        // true but has nothing to release, and the log read below must show the lock request and
        // no unlock.
        LockHandle taken = k.transferLock();
        QVERIFY(taken.isHeld());
        QVERIFY(!k.holdsNewKeysLock());
        QVERIFY(k.unlockNewKeys());
        const QByteArray log = server.requestLog();
        QVERIFY2(lines(log).contains("GET /DEdid?cmd=lock&id=1001&visit=3&plate=2"), log.constData());
        QVERIFY(!log.contains("cmd=unlock"));
        // The listing owns the lock now, through the handle: its end gives
        // it back for the next tests.
        taken.release();
        // The log is polled rather than read once, so the test does not depend on the unlock
        // having been logged by the time release() returns.
        QTRY_VERIFY(server.requestLog().contains("cmd=unlock&id=1001&visit=3&plate=2"));
    }

    // Every way out without the listing taking the lock releases it: the
    // save dialog cancelled, the existing record's question cancelled, a
    // refused password, and the dialog's end.
    void theNewKeysAreReleasedOnEveryWayOut_data()
    {
        QTest::addColumn<int>("way");
        QTest::newRow("save dialog cancelled") << 0;
        QTest::newRow("existing record question cancelled") << 1;
        QTest::newRow("password refused") << 2;
        QTest::newRow("accepted, then the dialog ends") << 3;
        QTest::newRow("accepted, then released by the listing") << 4;
    }
    void theNewKeysAreReleasedOnEveryWayOut()
    {
        QFETCH(int, way);
        if (!serverUp())
            QSKIP("no vxserver");
        std::unique_ptr<Record> r(page(1001, 0, 1));
        // The permission rows belong to the shared study, so their flags are saved here and
        // written back after the dialog is gone. Only the password case changes them.
        QList<unsigned int> bits;
        const QList<VXrolePerm *> rows = monitor.study->getUserPerm()->getRolePermList();
        for (VXrolePerm *row : rows)
            bits << *row->data();
        int asked = 0;
        {
            // The dialog lives in its own block so that it is destroyed before the log is counted.
            // In the case "accepted, then the dialog ends" it is this destruction that sends the
            // unlock.
            auto k = std::make_unique<ListKeyForm>();
            k->setStudy(monitor.study.get(), request.get());
            k->setRecord(r.get(), 0);
            // Patient 2001 has this page already: the question comes.
            k->newPid->setText(QStringLiteral("2001"));
            if (way == 2) {
                // This role's pages are saved with the password.
                for (VXrolePerm *row : rows)
                    *row->data() |= 1u << 5;
                EDC::setPasswordPrompt([&](const QString &, bool, bool, bool) {
                    ++asked;
                    return 0;
                });
            }
            // The answer to the existing record's question steers the path. 0 cancels there (way
            // 1), 2 goes on to the save dialog, which is cancelled by its own 0 (way 0), and 1
            // keeps the existing record with save mode 2. That last path does not use the save
            // dialog: ways 3 and 4 are accepted although a cancelling answer is queued for it.
            ModalSeam::setNextAnswer(QStringLiteral("DupForm"), way == 1 ? 0 : way == 0 ? 2 : 1);
            ModalSeam::setNextAnswer(QStringLiteral("SaveForm"), 0);
            QVERIFY(server.clearLog());
            k->slotOk();
            // The lock is requested in all five cases, thus also in those that end in a refusal,
            // which is why each of them owes a release.
            QVERIFY(lines(server.requestLog()).contains("GET /DEdid?cmd=lock&id=2001&visit=0&plate=1"));
            QVERIFY(k->keyExists);
            if (way >= 3) {
                QCOMPARE(k->result(), int(QDialog::Accepted));
                QVERIFY(k->keepExistingRecord);
                QCOMPARE(k->saveMode, 2);
                QVERIFY(k->holdsNewKeysLock());
                QVERIFY(!server.requestLog().contains("cmd=unlock"));
                if (way == 4) {
                    QVERIFY(k->unlockNewKeys());
                    QVERIFY(!k->holdsNewKeysLock());
                }
            } else {
                QCOMPARE(k->result(), int(QDialog::Rejected));
                QVERIFY(!k->holdsNewKeysLock());
            }
        }
        for (qsizetype i = 0; i < rows.size(); ++i)
            *rows.at(i)->data() = bits.at(i);
        QCOMPARE(asked, way == 2 ? 1 : 0);
        // The count must be exactly one: none would leave the keys locked, and two would mean that
        // the dialog's end repeats a release already made, as could happen in way 4.
        QCOMPARE(lines(server.requestLog()).count("GET /DEdid?cmd=unlock&id=2001&visit=0&plate=1"), 1);
    }

    // Onto another plate whose fields differ: an existing record there
    // keeps its place, this page's images join it.
    void anotherPlateWithAnExistingRecord()
    {
        if (!serverUp())
            QSKIP("no vxserver");
        std::unique_ptr<Record> r(page(1001, 1, 2));
        ListKeyForm k;
        k.setStudy(monitor.study.get(), request.get());
        k.setRecord(r.get(), 0);
        // Only the plate is chosen. The id and visit left empty keep their current values, so the
        // new keys are [1001,1,3], and with no reason typed the message ends after the keys.
        k.slotPlateSelected(QStringLiteral("003 - Adverse event"));
        QCOMPARE(k.newPnum->text(), QStringLiteral("003"));
        QVERIFY(k.okBtn->isEnabled());
        ModalSeam::setNextAnswer(QStringLiteral("DupForm"), 1);
        QVERIFY(server.clearLog());
        k.slotOk();
        QCOMPARE(k.result(), int(QDialog::Accepted));
        QVERIFY(ModalSeam::lastText().contains(QLatin1String("are not compatible")));
        QVERIFY(!k.pageCompatible);
        QVERIFY(k.keyExists);
        QVERIFY(k.keepExistingRecord);
        QCOMPARE(k.saveMode, 2);
        int site = 0, visit = 0, plate = 0;
        long long id = 0;
        QString message;
        k.getNewKeys(site, id, visit, plate, message);
        QCOMPARE(message, QStringLiteral("Keys changed from [1001,1,2] to [1001,1,3]"));
        QVERIFY(k.holdsNewKeysLock());
        QVERIFY(k.unlockNewKeys());
        QVERIFY(lines(server.requestLog()).contains("GET /DEdid?cmd=unlock&id=1001&visit=1&plate=3"));
    }

    // Only a page carrying a fax image may go to another study; the page's
    // password is asked where its saves need one, else the user confirms.
    void anotherStudy()
    {
        if (!serverUp())
            QSKIP("no vxserver");
        std::unique_ptr<Record> plain(page(1001, 1, 2));
        std::unique_ptr<Record> faxed(
            new Record(LocalLine::ofFile(QStringLiteral("2|1|2612/0001002|254|1|0|3001|JKL|"))));
        ListKeyForm k;
        k.setStudy(monitor.study.get(), request.get());
        k.setRecord(plain.get(), 0);
        QVERIFY(!k.studyCk->isEnabled());
        // Giving the same dialog another record must work out again whether a study change is
        // allowed: the box was closed for the plain page and opens for the faxed one.
        k.setRecord(faxed.get(), 0);
        QVERIFY(k.studyCk->isEnabled());
        k.studyCk->setChecked(true);
        QVERIFY(k.studyBox->isEnabled());
        QVERIFY(!k.pidBox->isEnabled() && !k.rsnVal->isEnabled());
        // 0 and 256 fall outside the accepted study numbers, and 254 is the study the page is
        // already in, so none of them is a change that OK may carry out.
        for (const char *number : { "0", "256", "254" }) {
            k.newSnum->setText(QLatin1String(number));
            QVERIFY2(!k.okBtn->isEnabled(), number);
        }
        k.newSnum->setText(QStringLiteral("25"));
        QVERIFY(k.okBtn->isEnabled());
        ModalSeam::setNextAnswer(QStringLiteral("AskForm"), 0);
        k.slotOk();
        QCOMPARE(k.result(), int(QDialog::Rejected));
        QVERIFY(ModalSeam::lastText().contains(QLatin1String("should belong to study <b>025</b>")));
        // Refusing left the dialog usable, so the same input can be confirmed by a second slotOk.
        // The question shows the study padded as 025, the message from getNewKeys as plain 25.
        ModalSeam::setNextAnswer(QStringLiteral("AskForm"), 1);
        k.slotOk();
        QCOMPARE(k.result(), int(QDialog::Accepted));
        QCOMPARE(k.changeMode, 1);
        int site = 0, visit = 0, plate = 0;
        long long id = 0;
        QString message;
        k.getNewKeys(site, id, visit, plate, message);
        QCOMPARE(message, QStringLiteral("Keys [3001,0,1] identified as belonging to study 25"));

        const QList<VXrolePerm *> rows = monitor.study->getUserPerm()->getRolePermList();
        QList<unsigned int> bits;
        for (VXrolePerm *row : rows) {
            bits << *row->data();
            *row->data() |= 1u << 5;
        }
        // The earlier acceptance is wiped from the result, otherwise the check after the refused
        // password would read the old value. The record is then set again and the study choice
        // entered anew.
        k.setResult(0);
        k.setRecord(faxed.get(), 0);
        k.studyCk->setChecked(true);
        k.newSnum->setText(QStringLiteral("25"));
        QString asked;
        EDC::setPasswordPrompt([&](const QString &text, bool, bool, bool) {
            asked = text;
            return 0;
        });
        k.slotOk();
        // The flags are restored before the checks, because a failing QVERIFY returns from the
        // function at once and would leave the shared study asking for passwords in later tests.
        for (qsizetype i = 0; i < rows.size(); ++i)
            *rows.at(i)->data() = bits.at(i);
        QVERIFY(asked.contains(QLatin1String("Password is required to save changes to this page.")));
        QCOMPARE(k.result(), 0);

        // The bar would split the reason's line.
        k.studyCk->setChecked(false);
        // The reason is closed while another study is chosen, so that box was unticked first. Real
        // key events are sent so that the typing is filtered key by key, and the beeps are
        // compared with the count before, since the counter runs on through the whole process:
        // "a|b" gives "ab" and one beep.
        const int beeps = beepCount();
        QTest::keyClicks(k.rsnVal, QStringLiteral("a|b"));
        QCOMPARE(k.rsnVal->toPlainText(), QStringLiteral("ab"));
        QCOMPARE(beepCount(), beeps + 1);
    }

    // A lock held by someone else is refused with the in-use text and
    // leaves the dialog open without a lock.
    void keysInUse()
    {
        if (!serverUp())
            QSKIP("no vxserver");
        std::unique_ptr<Record> r(page(1001, 1, 2));
        ListKeyForm k;
        k.setStudy(monitor.study.get(), request.get());
        k.setRecord(r.get(), 0);
        k.newVnum->setText(QStringLiteral("3"));
        // The server is told to answer the lock command with 409, the HTTP status for a conflict.
        // The text sent with it is not what the user sees: the dialog words its own message from
        // the new keys. cleanup() removes the fault.
        QVERIFY(server.faultStatus(QStringLiteral("lock"), 409, QStringLiteral("Locked by another user")));
        ModalSeam::setNextAnswer(QStringLiteral("MesgForm"), 1);
        k.slotOk();
        QCOMPARE(k.result(), int(QDialog::Rejected));
        QCOMPARE(ModalSeam::lastTitle(), QStringLiteral("Ostrella - Error"));
        QCOMPARE(ModalSeam::lastText(), QStringLiteral("New key [1001,3,2] is currently in use - try again later."));
        QVERIFY(!k.holdsNewKeysLock());
    }

    // Onto the new-style query report page: the id is the control number
    // made from a QC site and a report date (last, as it adds plate 501 to
    // the shared study).
    void queryReportControlNumber_data()
    {
        QTest::addColumn<QString>("site");
        QTest::addColumn<QString>("date");
        QTest::addColumn<QString>("control");
        // The dates read as two digits each for year, month and day. 2000 was a leap year, so
        // 000229 is a real day, while 010229 is not. A row with an empty control number expects
        // the id to stay empty and OK to stay closed.
        QTest::newRow("29 February 2000") << "1"
                                          << "000229"
                                          << "0000105213";
        QTest::newRow("site out of range") << "30000"
                                           << "000229"
                                           << "";
        QTest::newRow("no such day") << "1"
                                     << "010229"
                                     << "";
    }
    void queryReportControlNumber()
    {
        QFETCH(QString, site);
        QFETCH(QString, date);
        QFETCH(QString, control);
        if (!serverUp())
            QSKIP("no vxserver");
        Study &study = *monitor.study;
        // The study outlives the data rows, so the plate is built by the first row that runs and
        // found by the others; adding it again would double the plate and its module.
        if (!study.getPlate(501u)) {
            Module *m = fixture::module(study, QStringLiteral("QC"));
            fixture::moduleField(m, QStringLiteral("VXControlNum"), QStringLiteral("SimpleString"), 10);
            fixture::moduleField(m, QStringLiteral("VXSiteNum"), QStringLiteral("SimpleString"), 3);
            fixture::moduleField(m, QStringLiteral("VXReportDate"), QStringLiteral("SimpleString"), 6);
            Plate *p = fixture::plate(study, 501);
            fixture::place(m, p);
            unsigned int number = 2;
            for (Field *f : p->getFieldList(true))
                f->setNumber(number++);
            p->getFieldList(true);
        }
        std::unique_ptr<Record> r(page(1001, 1, 2));
        ListKeyForm k;
        k.setStudy(&study, request.get());
        k.setRecord(r.get(), 0);
        // Choosing this plate turns the patient box into the report form, where the id is no
        // longer typed but worked out from site and date. Until both are given the message asks
        // for them and OK is closed.
        k.slotPlateSelected(QStringLiteral("501 - QC"));
        QVERIFY(!k.qcRptFm->isHidden());
        QCOMPARE(k.pidLbl->text(), QStringLiteral("VX Control#"));
        QCOMPARE(k.pidBox->title(), QStringLiteral("QC Report"));
        QCOMPARE(k.msgLbl->text(), QStringLiteral("QC site# and report date are required!"));
        QVERIFY(!k.okBtn->isEnabled());
        // The control number appears in the id field once both parts are in and valid. Only the
        // row with site 30000 also checks the red background, as its fault lies in the site and
        // not in the date.
        k.newQcSid->setText(site);
        k.newQcRpt->setText(date);
        QCOMPARE(k.newPid->text(), control);
        QCOMPARE(k.okBtn->isEnabled(), !control.isEmpty());
        if (site == QLatin1String("30000"))
            QCOMPARE(k.newQcSid->palette().color(QPalette::Base), QColor(Qt::red));
    }
};
// The moc include that follows is needed because a Q_OBJECT class is defined in a .cpp file, and
// it has to come after the class.
OST_TEST(ListDialogsTest)

#include "tst_listdialogs.moc"
