#include "OstTest.h"

#include "../editcheck/EcPageFixture.h"

#include "editcheck/gui/CaptureForm.h"
#include "editcheck/gui/DdeForm.h"
#include "editcheck/gui/EcGuiWindows.h"
#include "editcheck/gui/EcLog.h"
#include "editcheck/gui/LutForm.h"
#include "editcheck/gui/TraceForm.h"
#include "entry/EDC.h"
#include "login/gui/InputForm.h"
#include "login/gui/LoginForm.h"
#include "model/LutMap.h"
#include "output/gui/DispForm.h"
#include "output/gui/EmailForm.h"
#include "util/Beep.h"
#include "util/ClientModes.h"
#include "util/gui/FileDialogs.h"
#include "widgets/ModalSeam.h"
#include "widgets/VXeditMenu.h"

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>

using namespace ectest;

namespace {
// Runs action once the dialog's own event loop is running.
void whileShown(std::function<void()> action)
{
    QTimer::singleShot(0, std::move(action));
}
} // namespace

// The capture form of vxcapture.
class CaptureFormTest : public QObject
{
    Q_OBJECT

    static QList<QLineEdit *> shownEdits(CaptureForm &form)
    {
        QList<QLineEdit *> shown;
        for (QLineEdit *e : { form.val0, form.val1, form.val2, form.val3, form.val4, form.val5, form.val6, form.val7,
                 form.val8, form.val9 })
            if (!e->isHidden())
                shown << e;
        return shown;
    }

private slots:
    void specifications_data()
    {
        QTest::addColumn<QString>("fieldSpec");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QList<int>>("lengths");
        QTest::newRow("empty") << "  "
                               << "invalid fields specification." << QList<int>();
        QTest::newRow("leading bar") << "|A"
                                     << "invalid fields specification." << QList<int>();
        QTest::newRow("name after a length") << "a|5||x"
                                             << "Field #2 name not specified." << QList<int>();
        QTest::newRow("bar after a length") << "a|5|"
                                            << "Field #2 name not specified." << QList<int>();
        QTest::newRow("eleven") << "a|1|b|1|c|1|d|1|e|1|f|1|g|1|h|1|i|1|j|1|k|1"
                                << "Too many fields specified." << QList<int>();
        QTest::newRow("ten") << "a|1|b|1|c|1|d|1|e|1|f|1|g|1|h|1|i|1|j" << QString()
                             << QList<int> { 1, 1, 1, 1, 1, 1, 1, 1, 1, 2000 };
        QTest::newRow("one name") << "Weight" << QString() << QList<int> { 2000 };
        QTest::newRow("bar after a name") << "Weight|" << QString() << QList<int> { 2000 };
        QTest::newRow("lengths") << "A|0|B|-5|C|2001|D|x|E|2000|F|1" << QString()
                                 << QList<int> { 2000, 2000, 2000, 2000, 2000, 1 };
    }
    void specifications()
    {
        QFETCH(QString, fieldSpec);
        QFETCH(QString, error);
        QFETCH(QList<int>, lengths);
        CaptureForm form;
        QCOMPARE(form.setFields(QString(), fieldSpec, QString()), error);
        if (!error.isEmpty())
            return;
        const QList<QLineEdit *> shown = shownEdits(form);
        QCOMPARE(shown.size(), lengths.size());
        for (int i = 0; i < shown.size(); ++i) {
            QCOMPARE(shown.at(i)->maxLength(), lengths.at(i));
            QCOMPARE(shown.at(i)->toolTip(), QStringLiteral("Maximum %1 characters").arg(lengths.at(i)));
        }
        QCOMPARE(form.titleLbl->text(), QStringLiteral("Please enter the following values:"));
    }

    void labelsDefaultsAndResult()
    {
        CaptureForm form;
        // A 40-character name shows its first 32 characters, and a cut never
        // splits a character (U+1F600 is two UTF-16 units).
        const QString longName = QString(31, QLatin1Char('n')) + QString::fromUtf8("\xF0\x9F\x98\x80") + "tail";
        QCOMPARE(form.setFields("Vitals", "Weight|3|" + longName + "||Note", "1234|\xC3\xA9\xC3\xA9"), QString());
        QCOMPARE(form.titleLbl->text(), QStringLiteral("Vitals"));
        QCOMPARE(form.lbl1->text(), QString(31, QLatin1Char('n')));
        QList<QLineEdit *> shown = shownEdits(form);
        QCOMPARE(shown.size(), 3);
        QCOMPARE(shown.at(0)->text(), QStringLiteral("123")); // cut to its length
        QCOMPARE(shown.at(1)->text(), QString::fromUtf8("\xC3\xA9\xC3\xA9"));
        QCOMPARE(shown.at(2)->text(), QString()); // fewer defaults than fields
        shown.at(1)->setText(QStringLiteral("   "));
        shown.at(2)->setText(QStringLiteral(" hi "));
        ModalSeam::setNextAnswer("CaptureForm", QDialog::Accepted);
        form.exec();
        QCOMPARE(form.getResult(), QStringLiteral("123||hi"));
        for (QLineEdit *e : shown)
            e->clear();
        ModalSeam::setNextAnswer("CaptureForm", QDialog::Accepted);
        form.exec();
        QCOMPARE(form.getResult(), QStringLiteral("||"));
        // The next set-up starts again from the first row.
        QCOMPARE(form.setFields(QString(), "Only", "x"), QString());
        QCOMPARE(shownEdits(form).size(), 1);
        ModalSeam::setNextAnswer("CaptureForm", QDialog::Rejected);
        form.exec();
        QCOMPARE(form.getResult(), QString());
    }

    void barsAreRefusedAndEscapeCancels()
    {
        CaptureForm form;
        QCOMPARE(form.setFields(QString(), "A|10|B", QString()), QString());
        const int beeps = beepCount();
        QTest::keyClicks(form.val1, QStringLiteral("a|b"));
        QCOMPARE(form.val1->text(), QStringLiteral("ab"));
        QCOMPARE(beepCount(), beeps + 1);
        // The edit menu's Paste refuses a bar too.
        QApplication::clipboard()->setText(QStringLiteral("x|y"));
        form.val0->setFocus();
        QEvent focus(QEvent::FocusIn);
        QApplication::sendEvent(form.val0, &focus);
        QTest::keyClick(form.val0, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(form.val0->text(), QString());

        // OK keeps where the dialog was; Escape neither returns values nor moves it.
        whileShown([&] { form.okBtn->click(); });
        form.exec();
        QCOMPARE(form.getResult(), QStringLiteral("|ab"));
        const QPoint kept = form.pos();
        whileShown([&] {
            form.move(kept + QPoint(30, 30));
            QTest::keyClick(form.val0, Qt::Key_Escape);
        });
        form.exec();
        QCOMPARE(form.getResult(), QString());
        whileShown([&] { form.cancelBtn->click(); });
        form.exec();
        QCOMPARE(form.getResult(), QString());
    }
};
OST_TEST(CaptureFormTest)

// The double-entry discrepancy dialog.
class DdeFormTest : public QObject
{
    Q_OBJECT
private slots:
    void labelsAndChoices()
    {
        DdeForm form;
        form.setInfo(QStringLiteral("Dose <mg> & route"), QString(), QStringLiteral("12"));
        QVERIFY(form.infoTxt->toPlainText().contains(QStringLiteral("Field: Dose <mg> & route")));
        QCOMPARE(form.oldVal->text(), QStringLiteral("(none)"));
        QCOMPARE(form.newVal->text(), QStringLiteral("12"));
        form.setInfo(QStringLiteral("x"), QStringLiteral("3"), QString());
        QCOMPARE(form.newVal->text(), QStringLiteral("(none)"));
        // No button is a default: Enter chooses nothing.
        for (QPushButton *b : { form.oldBtn, form.newBtn, form.cancelBtn })
            QVERIFY(!b->isDefault() && !b->autoDefault());

        whileShown([&] { form.newBtn->click(); });
        QCOMPARE(form.exec(), int(QDialog::Accepted));
        QCOMPARE(form.getDdeOpt(), 2);
        // Escape reads as a cancel, whatever the last use chose.
        whileShown([&] { QTest::keyClick(&form, Qt::Key_Escape); });
        form.exec();
        QCOMPARE(form.getDdeOpt(), 0);
        whileShown([&] { form.oldBtn->click(); });
        form.exec();
        QCOMPARE(form.getDdeOpt(), 1);
    }
};
OST_TEST(DdeFormTest)

// The trace dialog gives the level and the output the handler traces to.
class TraceFormTest : public QObject
{
    Q_OBJECT
    QTemporaryDir dir;

private slots:
    void cleanup()
    {
        EDC::setBatchEditMode(false);
        setWebClient(false);
        ModalSeam::clear();
        FileDialogSeam::clearAnswers();
    }

    void enabledControlsByMode()
    {
        TraceForm form;
        QCOMPARE(form.windowTitle(), QStringLiteral("Ostrella - Trace Edit Check Execution"));
        // No trace: no output to choose, OK on; level 0 and no file whatever is checked.
        form.appendCk->setChecked(true);
        form.fileVal->setText(dir.filePath("t.txt"));
        form.slotTraceChanged();
        QVERIFY(!form.outBox->isEnabled());
        QVERIFY(form.okBtn->isEnabled());
        bool overwrite = true;
        QCOMPARE(form.getTraceLevel(), 0);
        QCOMPARE(form.getTraceOutput(overwrite), QString());
        QVERIFY(!overwrite);

        form.lvl4->setChecked(true);
        QVERIFY(form.outBox->isEnabled());
        form.fileVal->setText(QStringLiteral("   "));
        QVERIFY(!form.okBtn->isEnabled()); // a file output needs a name
        form.fileVal->setText(QStringLiteral("  ") + dir.filePath("t.txt") + QStringLiteral(" "));
        QVERIFY(form.okBtn->isEnabled());
        form.writeCk->setChecked(true);
        QCOMPARE(form.getTraceOutput(overwrite), dir.filePath("t.txt"));
        QVERIFY(overwrite);
        form.winCk->setChecked(true);
        QCOMPARE(form.getTraceOutput(overwrite), QString());
        QVERIFY(!overwrite);

        // The web client traces to the log window only.
        setWebClient(true);
        form.slotTraceChanged();
        QVERIFY(!form.outBox->isEnabled());
        setWebClient(false);

        // The batch page has no log window: OK stays off while it is chosen,
        // even at level 0.
        EDC::setBatchEditMode(true);
        form.slotTraceChanged();
        QVERIFY(form.outBox->isEnabled());
        QVERIFY(!form.winCk->isEnabled());
        QVERIFY(!form.okBtn->isEnabled());
        form.lvl0->setChecked(true);
        QVERIFY(!form.okBtn->isEnabled());
        form.lvl2->setChecked(true);
        form.appendCk->setChecked(true);
        QVERIFY(form.okBtn->isEnabled());
    }

    void fileChecksAndTheReplaceQuestion()
    {
        TraceForm form;
        form.lvl1->setChecked(true);
        form.writeCk->setChecked(true);
        // A folder is refused in the dialog; the next edit clears the message.
        form.fileVal->setText(dir.path());
        ModalSeam::setNextAnswer("TraceForm", 1);
        QCOMPARE(form.exec(), 0);
        QCOMPARE(form.mesgLbl->text(), QStringLiteral("Error: Invalid file name specified."));
        QVERIFY(!form.okBtn->isEnabled());
        const QString file = dir.filePath("trace.txt");
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.close();
        form.fileVal->setText(file);
        QVERIFY(form.mesgLbl->text().isEmpty());
        QVERIFY(form.okBtn->isEnabled());

        // A typed name of an existing file asks first; No keeps the dialog open.
        ModalSeam::setNextAnswer("AskForm", 0);
        ModalSeam::setNextAnswer("TraceForm", 1);
        QCOMPARE(form.exec(), 0);
        QCOMPARE(ModalSeam::lastDialog(), QStringLiteral("AskForm"));
        QCOMPARE(ModalSeam::lastTitle(), form.windowTitle());
        ModalSeam::setNextAnswer("AskForm", 1);
        ModalSeam::setNextAnswer("TraceForm", 1);
        QCOMPARE(form.exec(), 1);
        // Confirmed, the name is no longer typed: no question the next time.
        ModalSeam::clear();
        ModalSeam::setNextAnswer("TraceForm", 1);
        QCOMPARE(form.exec(), 1);
        QCOMPARE(ModalSeam::lastDialog(), QStringLiteral("TraceForm"));

        // A name from the file dialog is not asked about, but an edit that
        // restores the same text is; appending asks as well.
        FileDialogSeam::setNextAnswer({ file });
        form.fileBtn->click();
        QCOMPARE(form.fileVal->text(), file);
        ModalSeam::setNextAnswer("TraceForm", 1);
        QCOMPARE(form.exec(), 1);
        QCOMPARE(ModalSeam::lastDialog(), QStringLiteral("TraceForm"));
        form.appendCk->setChecked(true);
        form.fileVal->setText(file + "x");
        form.fileVal->setText(file);
        ModalSeam::setNextAnswer("AskForm", 0);
        ModalSeam::setNextAnswer("TraceForm", 1);
        QCOMPARE(form.exec(), 0);
        QCOMPARE(ModalSeam::lastDialog(), QStringLiteral("AskForm"));
        // The choices last to the next opening.
        ModalSeam::setNextAnswer("TraceForm", 0);
        QCOMPARE(form.exec(), 0);
        QCOMPARE(form.getTraceLevel(), 1);
        QVERIFY(form.appendCk->isChecked());
        // A bar cannot be typed into the name.
        QTest::keyClicks(form.fileVal, QStringLiteral("|"));
        QCOMPARE(form.fileVal->text(), file);
    }

    // "No trace" writes no file, so OK takes it whatever output is checked
    // and whatever the name.
    void noTraceIsConfirmedWhateverTheOutput_data()
    {
        QTest::addColumn<bool>("existing");
        QTest::newRow("empty name") << false;
        QTest::newRow("existing file, typed") << true;
    }
    void noTraceIsConfirmedWhateverTheOutput()
    {
        QFETCH(bool, existing);
        TraceForm form;
        form.lvl1->setChecked(true);
        form.writeCk->setChecked(true);
        const QString file = dir.filePath("kept.txt");
        if (existing) {
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.close();
        }
        form.fileVal->setText(existing ? file : QString());
        form.lvl0->setChecked(true);
        QVERIFY(form.okBtn->isEnabled());
        ModalSeam::clear();
        // A replace question would be answered No.
        ModalSeam::setNextAnswer("AskForm", 0);
        ModalSeam::setNextAnswer("TraceForm", 1);
        QCOMPARE(form.exec(), 1);
        QCOMPARE(ModalSeam::lastDialog(), QStringLiteral("TraceForm"));
        QVERIFY(form.mesgLbl->text().isEmpty());
        bool overwrite = false;
        QCOMPARE(form.getTraceLevel(), 0);
        QCOMPARE(form.getTraceOutput(overwrite), QString());
    }
};
OST_TEST(TraceFormTest)

// The handler's dialogs as the application shows them.
// The Batch Edits page as the checks of its hidden view see it.
class FakeBatchPage : public QWidget, public EcBatchPage
{
public:
    QStringList calls;
    bool ecDeleteQuery(FieldWidget *, Record *, const QString &title) override
    {
        calls << QStringLiteral("delete ") + title;
        return true;
    }
    bool ecModifyQuery(FieldWidget *, Record *, const qcedit_data *, const QString &title) override
    {
        calls << QStringLiteral("modify ") + title;
        return true;
    }
    bool ecReplyQuery(
        FieldWidget *, Record *, int problem, const QString &query, int, int, const QString &, const QString &) override
    {
        calls << QStringLiteral("reply %1 %2").arg(problem).arg(query);
        return true;
    }
    QString ecAddReason(FieldWidget *, Record *, const QString &text) override
    {
        calls << QStringLiteral("reason ") + text;
        return text;
    }
    int autoResolveQuery(FieldWidget *, const QString &text, int method) override
    {
        calls << QStringLiteral("resolve %1 %2").arg(text).arg(method);
        return 1;
    }
    QString currentBatchName() const override { return QStringLiteral("ae_defaults"); }
    QString currentBatchRsn() const override { return QStringLiteral("nightly run"); }
    int currentWhichMode() const override { return 5; }
};

// The Data and Faxes pages' half, which answers no.
struct RefusingPage : EcWindows
{
    int calls = 0;
    void showReloadResult(const QString &, const QString &) override { }
    void showCompileError(const QString &, const QString &) override { }
    bool ecDeleteQuery(int, FieldWidget *, int, Record *, const QString &, bool) override
    {
        ++calls;
        return false;
    }
    QString ecAddReason(int, FieldWidget *, Record *, const QString &, bool) override
    {
        ++calls;
        return {};
    }
};

class EcGuiWindowsTest : public QObject
{
    Q_OBJECT
private slots:
    // Checks of the hidden batch view (page kind 3) reach the Batch Edits
    // page; the other kinds and a page that is gone reach the page windows.
    void theBatchViewsChecksReachTheBatchPage()
    {
        EcGuiWindows gui(nullptr);
        RefusingPage pages;
        gui.setPage(&pages);
        QCOMPARE(gui.currentBatchRsn(), QString());
        QCOMPARE(gui.currentWhichMode(), 0);
        auto *batch = new FakeBatchPage;
        gui.setBatchWindow(batch, [batch] { return batch->currentBatchName(); });
        QVERIFY(gui.ecDeleteQuery(3, nullptr, 1, nullptr, QStringLiteral("vxdelqc"), true));
        QVERIFY(gui.ecModifyQuery(3, nullptr, nullptr, nullptr, QStringLiteral("vxeditqc"), false));
        QVERIFY(gui.ecReplyQuery(3, nullptr, nullptr, 2, QStringLiteral("Why?"), 1, 1, QString(), QString()));
        QCOMPARE(
            gui.ecAddReason(3, nullptr, nullptr, QStringLiteral("set by check"), true), QStringLiteral("set by check"));
        gui.autoResolveQuery(3, nullptr, QStringLiteral("Added reason"), 2);
        QCOMPARE(batch->calls,
            QStringList({ "delete vxdelqc", "modify vxeditqc", "reply 2 Why?", "reason set by check",
                "resolve Added reason 2" }));
        QCOMPARE(gui.currentBatchRsn(), QStringLiteral("nightly run"));
        QCOMPARE(gui.currentWhichMode(), 5);
        bool shown = false;
        QCOMPARE(gui.currentBatchName(shown), QStringLiteral("ae_defaults"));
        QVERIFY(shown);

        QVERIFY(!gui.ecDeleteQuery(0, nullptr, 1, nullptr, QString(), true));
        QCOMPARE(pages.calls, 1);
        delete batch;
        QVERIFY(gui.ecAddReason(3, nullptr, nullptr, QStringLiteral("x"), false).isEmpty());
        QCOMPARE(pages.calls, 2);
        QCOMPARE(gui.currentWhichMode(), 0);
    }

    void messagesQuestionsAndTheLog()
    {
        PageBench b;
        EcGuiWindows gui(nullptr);
        QWidget dataPage;
        dataPage.show();
        gui.setPageWindows(&dataPage, nullptr);
        gui.setPage(&b.page);
        b.ec->setWindows(&gui);
        ModalSeam::clear();
        QVERIFY(b.compile("number x;\nedit t() { vxerror(\"bad\"); x = vxask(\"Go?\", 1, \"\", \"\"); "
                          "vxmessage(\"x=\", x); }"));
        ModalSeam::setNextAnswer("MesgForm", 1);
        ModalSeam::setNextAnswer("AskForm", 0);
        b.ec->setFieldWidget(b.widget(7), EC_ProcType(2));
        b.ec->execProc(QStringLiteral("t"), EC_ProcType(2));
        QCOMPARE(ModalSeam::lastDialog(), QStringLiteral("AskForm"));
        QCOMPARE(ModalSeam::pending(), 0);
        QCOMPARE(gui.messageLog()->text(), QStringLiteral("x=2\n"));
        // The log's Clear button works while a trace runs into the log.
        QVERIFY(gui.messageLog()->clearButton()->isHidden());
        b.ec->setTrace(1, QString(), false);
        QVERIFY(!gui.messageLog()->clearButton()->isHidden());
        gui.messageLog()->clearButton()->click();
        QCOMPARE(gui.messageLog()->text(), QString());
        b.ec->setTrace(0, QString(), false);
        QVERIFY(gui.messageLog()->clearButton()->isHidden());
        // vxdisplay's window sends what it shows through the shared e-mail window.
        EmailForm email;
        b.ec->setEmailWin(&email);
        ModalSeam::setNextAnswer("DisplayForm", 1);
        gui.showDisplay(QStringLiteral("<b>x</b>"), true);
        QCOMPARE(gui.displayWindow()->getEmailWin(), &email);
        QCOMPARE(gui.displayWindow()->windowTitle(), QStringLiteral("Ostrella - vxdisplay"));
        // A new message brings a minimised log back.
        gui.appendLog(QStringLiteral("shown\n"), true);
        QVERIFY(gui.messageLog()->isVisible());
        gui.messageLog()->showMinimized();
        QVERIFY(gui.messageLog()->isMinimized());
        gui.appendLog(QStringLiteral("again\n"), true);
        QVERIFY(!gui.messageLog()->isMinimized());
        QVERIFY(gui.messageLog()->isVisible());
        // The log is the program's: a new study keeps the window and its text.
        const QPointer<EcLog> log = gui.messageLog();
        gui.appendLog(QStringLiteral("old study\n"), false);
        b.ec->init();
        QVERIFY(log);
        QCOMPARE(gui.messageLog(), log.data());
        QVERIFY(gui.messageLog()->text().endsWith(QStringLiteral("old study\n")));
        b.ec->setWindows(&b.page);
    }

    // The page's checks reach the real capture form and lookup chooser.
    void captureAndLookupOfAPageCheck()
    {
        PageBench b;
        EcGuiWindows gui(nullptr);
        QWidget dataPage;
        dataPage.show();
        gui.setPageWindows(&dataPage, nullptr);
        gui.setPage(&b.page);
        gui.setStudy(&b.study.study);
        b.ec->setWindows(&gui);
        const auto restore = qScopeGuard([&] { b.ec->setWindows(&b.page); });
        auto *table = new LutData(QStringLiteral("medication"));
        QByteArray text = "#N:Code|Name|Class|Route\n#F:1-2|4,3\nN02BE01|Paracetamol|Analgesic|Oral\n"
                          "C09AA05|Ramipril|ACE inhibitor|Oral\n";
        QTextStream in(&text);
        table->load(in);
        b.study.study.lutMap.addLutData(table);
        ModalSeam::clear();

        QVERIFY(b.compile("string s;\nedit t() { s = vxcapture(\"Dose\", \"|bad\", \"\"); "
                          "s = vxcapture(\"Dose\", \"Amount|4|Unit\", \"12345|mg\"); vxmessage(\"[\", s, \"]\"); }"));
        ModalSeam::setNextAnswer("MesgForm", 1);
        ModalSeam::setNextAnswer("CaptureForm", QDialog::Accepted);
        b.ec->setFieldWidget(b.widget(7), EC_ProcType(2));
        b.ec->execProc(QStringLiteral("t"), EC_ProcType(2));
        QCOMPARE(ModalSeam::lastDialog(), QStringLiteral("CaptureForm"));
        QCOMPARE(ModalSeam::lastText(), QStringLiteral("Dose"));
        QVERIFY(gui.messageLog()->text().contains(QStringLiteral("[1234|mg]")));

        // A pick preselects the row of the text's first characters and
        // returns the table's return columns; a negative length looks up
        // without a dialog; an unknown table is reported.
        // The log lines one check adds.
        const auto run = [&](const QByteArray &lookup, const QByteArray &key = "c09xx") {
            if (!b.compile("string s;\nstring k;\nedit t() { k = \"" + key + "\"; s = " + lookup
                    + "; vxmessage(\"<\", s, \">\"); }"))
                return QStringLiteral("not compiled");
            const qsizetype before = gui.messageLog()->text().size();
            b.ec->setFieldWidget(b.widget(7), EC_ProcType(2));
            b.ec->execProc(QStringLiteral("t"), EC_ProcType(2));
            return gui.messageLog()->text().mid(before);
        };
        ModalSeam::setNextAnswer("LutForm", 1);
        QCOMPARE(run("vxlookup(\"medication\", k, \"\", 3)"), QStringLiteral("<Oral|ACE inhibitor>\n"));
        QCOMPARE(ModalSeam::pending(), 0);
        QCOMPARE(ModalSeam::lastText(), QStringLiteral("'c09'"));
        QCOMPARE(run("vxlookup(\"medication\", k, \"none\", -1)", "C09AA05"), QStringLiteral("<Oral|ACE inhibitor>\n"));
        // Without the dialog the key must match with its letter case: a key
        // in other letters takes the default, not the table's value.
        QCOMPARE(run("vxlookup(\"medication\", k, \"none\", -1)", "c09aa05"), QStringLiteral("<none>\n"));
        // The bench's connection has no socket: the fetch fails on its way,
        // and then the table is reported missing.
        ModalSeam::setNextAnswer("MesgForm", 1);
        ModalSeam::setNextAnswer("MesgForm", 1);
        run("vxlookup(\"nosuch\", k, \"\", 0)");
        QCOMPARE(ModalSeam::pending(), 0);
        QCOMPARE(ModalSeam::lastText(), QStringLiteral("Error: lookup table 'nosuch' not found."));
    }

    // The one password prompt grows for the signing text and the user
    // name; the plain prompt after it is sized to what it shows, with no
    // blank band where the longer text stood.
    void eachPasswordPromptFitsWhatItShows()
    {
        LoginForm login(nullptr, QStringLiteral("Ostrella"), QStringLiteral("Ost"));
        login.nameVal->setText(QStringLiteral("ann"));
        login.passVal->setText(QStringLiteral("Secret1"));
        InputForm f(nullptr, false);
        f.setLoginForm(&login);
        const QString signing = QStringLiteral("<p align=center><b>This page is eligible for signing!</b></p><p>")
            + QStringLiteral("By entering your username and password, you are executing your electronic signature. ")
                  .repeated(4)
            + QStringLiteral("</p><p align=center><b>Please enter password:</b></p>");
        QList<QSize> shown, wanted;
        auto answer = [&](const QString &text, bool sign) {
            whileShown([&f, &shown, &wanted, sign] {
                shown << f.size();
                wanted << f.sizeHint().expandedTo(f.minimumSize());
                if (!f.nameFm->isHidden())
                    f.nameVal->setText(QStringLiteral("ann"));
                f.inputVal->setText(QStringLiteral("Secret1"));
                sign ? f.slotSign() : f.slotOK();
            });
            return EcGuiWindows::askPassword(&f, text, 0, sign, true);
        };
        QCOMPARE(answer(signing, true), 2);
        QCOMPARE(answer(QString(), false), 1);
        QCOMPARE(shown.size(), 2);
        QVERIFY2(shown.at(0).height() >= wanted.at(0).height(), "the signing prompt shows its whole text");
        QVERIFY2(shown.at(1).height() < shown.at(0).height(), "the plain prompt keeps the signing prompt's size");
        QCOMPARE(shown.at(1).height(), wanted.at(1).height());
    }
};
OST_TEST(EcGuiWindowsTest)

#include "tst_ecdialogs.moc"
