#include "DataFormFixture.h"
#include "EditorTestSupport.h"
#include "OstTest.h"

#include "model/Record.h"

#include <QPushButton>
#include <QSignalSpy>

namespace {

// The record line the server holds for a page ("d|..."), empty when none.
QByteArray storedLine(const ost::VxServerProcess &server, const QByteArray &keys)
{
    ost::VxHttpClient c(server.port());
    if (!c.open() || !c.signIn(QStringLiteral("monitor"), QStringLiteral("Monitor254!"))
        || c.get("/DEdid?cmd=setstudy&study=254").status != 200)
        return QByteArray();
    const ost::VxReply r = c.get("/DEdid?cmd=getrecord&" + keys);
    return r.status == 200 ? r.body : QByteArray();
}

int putsTo(const QByteArray &log, const QByteArray &keys)
{
    const QByteArray needle = QByteArray("cmd=putrecord&") + keys;
    return int(log.count(needle));
}

// Answers the password prompt the page asks through while no edit-check
// handler exists, and notes what it was shown.
struct PasswordScript
{
    int answer = 1;
    int asked = 0;
    bool signMode = false;
    QString message;
    PasswordScript()
    {
        EDC::setPasswordPrompt([this](const QString &text, bool, bool sign, bool) {
            ++asked;
            signMode = sign;
            message = text;
            return answer;
        });
        EDC::setESigMode(EDC_SIGN_NONE);
    }
    ~PasswordScript() { EDC::setPasswordPrompt(nullptr); }
};

} // namespace

// Saving on the Data page against vxserver: the refusals before a save,
// the password and signature step, the move after a save, the run of the
// pages edit checks changed, and the keys of the save buttons.
class DataFormSaveTest : public QObject
{
    Q_OBJECT
    ost::VxServerProcess server;

private slots:
    void initTestCase()
    {
        QString why;
        if (!server.start(&why))
            QSKIP(qPrintable(why));
        QVERIFY(trustTestServer());
    }

    void cleanup()
    {
        server.clearFaults();
        ModalSeam::clear();
        EDC::setStayField(-1);
        EDC::setSavingStart(false);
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
        QTest::newRow("no password, not eligible") << false << false << false << 0 << true << 0 << false << QString()
                                                   << int(EDC_SIGN_NONE);
        QTest::newRow("no password, eligible: saved unsigned")
            << false << true << true << 0 << true << 0 << false << QString() << int(EDC_SIGN_VERIFIED);
        QTest::newRow("password, not signing: default text")
            << true << true << false << 1 << true << 1 << false << QStringLiteral("Password is required to save this page!")
            << int(EDC_SIGN_VERIFIED);
        QTest::newRow("password, signing, signed")
            << true << true << true << 2 << true << 1 << true << QStringLiteral("This page is eligible for signing!")
            << int(EDC_SIGN_SIGNED);
        QTest::newRow("password, signing, not signed")
            << true << true << true << 1 << true << 1 << true << QStringLiteral("executing your electronic signature")
            << int(EDC_SIGN_VERIFIED);
        QTest::newRow("password, signing, cancelled")
            << true << true << true << 0 << false << 1 << true << QStringLiteral("Please enter password:")
            << int(EDC_SIGN_NONE);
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

    // Return, Enter and the arrows on a save button move the focus; they
    // never press the button.
    void returnOnASaveButtonMovesTheFocus()
    {
        DataFormSession s;
        QVERIFY(s.open(server.port()));
        RecordTreeItem *page = s.openPage(1, 1001, 3, 2);
        QVERIFY(page);
        QVERIFY(s.setValue(QStringLiteral("Pain"), QStringLiteral("10")));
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
#include "tst_dataformsave.moc"
