/*
 * Tests the record retrieval dialog in two classes. The first builds the dialog with no server and
 * checks how a settings line of fields split by bars is read into the controls and written back.
 * The second drives the three dialogs owned by a fax tree against one server process, and a second
 * signed-in client counts the claimed pages from outside. Modal boxes are answered through
 * ModalSeam: an answer must be queued before the call that opens the box, and its pending count
 * then tells whether it was used. Session, dialogs and queue are shared by the server tests, so
 * cleanup has to bring them back to the start after each one.
 */
#include "../faxview/FaxFixture.h"

#include "fax/FaxDataList.h"
#include "fax/FaxSelect.h"
#include "fax/FaxTable.h"
#include "net/DBEvent.h"
#include "net/HttpsTransport.h"
#include "widgets/AskForm.h"
#include "widgets/QuestionForm.h"

#include <QCoreApplication>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTimer>

namespace {

// The controls a settings line sets, as one comparable text.
QString controls(const FaxSelect &d)
{
    // Plates is the fallback: it is reported when neither of the other two units is checked,
    // without looking at pltCk itself.
    const QString unit = d.faxCk->isChecked() ? "faxes" : d.recCk->isChecked() ? "pages" : "plates";
    return QStringLiteral("repeat=%1 quantity=%2 age=%3 unit=%4 plates=%5 sort=%6 mplates=%7 mvisits=%8")
        .arg(d.rptCk->isChecked() ? 1 : 0)
        .arg(d.amountVal->value())
        .arg(d.newCk->isChecked() ? "newest" : "oldest")
        .arg(unit, d.plateVal->text(), d.newCkm->isChecked() ? "newest" : "oldest", d.plateValm->text(),
            d.visitValm->text());
}

} // namespace

// The settings line read into the dialog's controls and written back.
class FaxSelectSettingsTest : public QObject
{
    Q_OBJECT
private slots:
    // Runs after each data row too, so an answer left unused by one row cannot answer a box in the
    // next.
    void cleanup() { ModalSeam::clear(); }

    // Columns: mode is cast to FaxSelectMode, settings and visits are the two arguments of
    // setSettings, shown is the text controls() must give, and written is what getSettings must
    // return. Shown and written are kept apart because the controls can hold text that is tidied
    // when written.
    void readAndWrite_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("settings");
        QTest::addColumn<QString>("visits");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("written");
        // Traced for a|1|25|1|2|3,5-7: after the letter come repeat 1, quantity 25, age 1 for
        // newest, unit 2 for plates and the plate list. The sort and the two manual lists have no
        // field here, so they show oldest and empty.
        const QString task = "repeat=1 quantity=25 age=newest unit=plates plates=3,5-7 sort=oldest mplates= mvisits=";
        QTest::newRow("six fields") << 0 << "a|1|25|1|2|3,5-7"
                                    << "" << task << "a|1|25|1|2|3,5-7|0||";
        // The leading letter may be absent. The line must then read the same as the six-field one,
        // and writing it back adds the letter, the sort field and the two empty lists.
        QTest::newRow("five fields") << 0 << "1|25|1|2|3,5-7"
                                     << "" << task << "a|1|25|1|2|3,5-7|0||";
        // Quantity is held between 1 and 999: 0 and -4 come out as 1, and 1000 comes out as 999.
        // The written line carries the corrected number, not the one read.
        QTest::newRow("quantity 0") << 0 << "a|1|0|0|0|"
                                    << ""
                                    << "repeat=1 quantity=1 age=oldest unit=faxes plates= sort=oldest mplates= mvisits="
                                    << "a|1|1|0|0||0||";
        QTest::newRow("quantity -4") << 0 << "a|0|-4|0|1|"
                                     << ""
                                     << "repeat=0 quantity=1 age=oldest unit=pages plates= sort=oldest mplates= "
                                        "mvisits="
                                     << "a|0|1|0|1||0||";
        QTest::newRow("quantity a word") << 0 << "a|1|many|0|0|"
                                         << ""
                                         << "repeat=1 quantity=1 age=oldest unit=faxes plates= sort=oldest mplates= "
                                            "mvisits="
                                         << "a|1|1|0|0||0||";
        QTest::newRow("quantity 1000") << 0 << "a|1|1000|0|0|"
                                       << ""
                                       << "repeat=1 quantity=999 age=oldest unit=faxes plates= sort=oldest mplates= "
                                          "mvisits="
                                       << "a|1|999|0|0||0||";
        // 99999999999 does not fit a 32-bit int but must still end at the upper limit of 999. A
        // word ends at 1 instead, so a number that is too large cannot be handled like text that
        // is no number.
        QTest::newRow("quantity beyond int")
            << 0 << "a|1|99999999999|0|0|"
            << ""
            << "repeat=1 quantity=999 age=oldest unit=faxes plates= sort=oldest mplates= mvisits="
            << "a|1|999|0|0||0||";
        // Values outside the known codes fall back to 0: unit 7 becomes faxes and age 2 becomes
        // oldest. The plate text 4 is kept even though the unit is no longer plates.
        QTest::newRow("unit 7, age 2") << 0 << "a|1|5|2|7|4"
                                       << ""
                                       << "repeat=1 quantity=5 age=oldest unit=faxes plates=4 sort=oldest mplates= "
                                          "mvisits="
                                       << "a|1|5|0|0|4|0||";
        // Nine fields are used; x, y and z after them are dropped and do not come back in the
        // written line.
        QTest::newRow("twelve fields") << 1 << "m|0|5|1|1|4|1|1-3|2|x|y|z"
                                       << ""
                                       << "repeat=0 quantity=5 age=newest unit=pages plates=4 sort=newest mplates=1-3 "
                                          "mvisits=2"
                                       << "m|0|5|1|1|4|1|1-3|2";
        // The controls keep the spaces and the tab as read. Tidying happens on writing: outer
        // white space goes and inner runs shrink to one space, so " 1,  2 " is written as "1, 2",
        // while "3 - 4" keeps its single spaces.
        QTest::newRow("lists simplified") << 1 << "m|1|5|0|0| 1,  2 |0| 3 - 4 |\t5"
                                          << ""
                                          << "repeat=1 quantity=5 age=oldest unit=faxes plates= 1,  2  sort=oldest "
                                             "mplates= 3 - 4  mvisits=\t5"
                                          << "m|1|5|0|0|1, 2|0|3 - 4|5";
        // Field 8 counts from zero, so it is the last one. In mode 2 the visits argument 1-2 takes
        // the place of the 9 in the line; in mode 0, the next row, the 9 stays.
        QTest::newRow("task visits replace field 8")
            << 2 << "a|1|25|1|2|3,5-7|0||9"
            << "1-2"
            << "repeat=1 quantity=25 age=newest unit=plates plates=3,5-7 sort=oldest mplates= mvisits=1-2"
            << "a|1|25|1|2|3,5-7|0||1-2";
        QTest::newRow("automatic dialog ignores the visits argument")
            << 0 << "a|1|25|1|2|3,5-7|0||9"
            << "1-2"
            << "repeat=1 quantity=25 age=newest unit=plates plates=3,5-7 sort=oldest mplates= mvisits=9"
            << "a|1|25|1|2|3,5-7|0||9";
    }

    // Checks both directions, then feeds the written line to a second dialog. That dialog must
    // write the same text again, so saving and loading a line repeatedly cannot make it drift.
    void readAndWrite()
    {
        QFETCH(int, mode);
        QFETCH(QString, settings);
        QFETCH(QString, visits);
        QFETCH(QString, shown);
        QFETCH(QString, written);
        FaxSelect d(nullptr, FaxSelectMode(mode));
        // A new dialog starts without the mark, which shows that the mark found further down comes
        // from setSettings.
        QVERIFY(!d.isCriteriaChanged());
        d.setSettings(settings, visits);
        QCOMPARE(controls(d), shown);
        QCOMPARE(d.getSettings(), written);
        // A line read in makes the next OK or Get List check the lists.
        QVERIFY(d.isCriteriaChanged());
        FaxSelect again(nullptr, FaxSelectMode(mode));
        again.setSettings(written, visits);
        QCOMPARE(again.getSettings(), written);
    }

    // The first line moves the controls away from their defaults, for example quantity 9 and unit
    // plates. An empty line that reset the dialog would therefore show up as a difference, and so
    // would the visits argument 5 if it were applied.
    void emptyLineChangesNothing()
    {
        FaxSelect d(nullptr, FaxSelectManual);
        d.setSettings("m|0|9|1|2|7|1|8|9", "");
        const QString before = controls(d);
        d.setSettings(QString(), "5");
        QCOMPARE(controls(d), before);
        // The manual dialog repeats whatever its hidden Repeat box says.
        QVERIFY(d.isRepeat());
        QVERIFY(d.isAgeByNewest());
    }

    // The bar separates fields, so one typed into a list would push later fields along when the
    // line is read again. Writing turns it into a question mark and a line break into a space:
    // "3|4\n5" is written as "3?4 5".
    void barInAListCannotShiftTheFields()
    {
        FaxSelect d(nullptr, FaxSelectManual);
        d.plateVal->setText("1|2");
        d.plateValm->setText("3|4\n5");
        d.visitValm->setText("|");
        const QString line = d.getSettings();
        QCOMPARE(line, QStringLiteral("m|1|1|0|0|1?2|0|3?4 5|?"));
        // Eight separators make nine fields, whatever was typed into the three lists.
        QCOMPARE(line.split('|').size(), 9);
    }

    // setStudy fills the level box from the user's rights and puts the other controls back to
    // their defaults. The line read before it sets repeat 0, quantity 40 and newest, so the reset
    // is visible in the line written afterwards.
    void aStudyResetsTheDialog()
    {
        FaxSelect d(nullptr, FaxSelectAuto);
        QCOMPARE(d.levelBox->count(), 7);
        d.setSettings("a|0|40|1|2|5", "");
        // A user without sign-off levels (no rights at all here).
        Study study;
        d.setStudy(&study);
        QCOMPARE(d.levelBox->count(), 0);
        QVERIFY(!d.levelBox->isEnabled());
        QVERIFY(!d.ecCk->isEnabled());
        QCOMPARE(d.signOffLevel(), 0);
        // With the level box empty there is no entry for 3 to select, so the level must stay 0
        // rather than take the number asked for.
        d.setSignLevel(3);
        QCOMPARE(d.signOffLevel(), 0);
        // setSettings had set the mark, so setStudy must have cleared it.
        QVERIFY(!d.isCriteriaChanged());
        QCOMPARE(d.getSettings(), QStringLiteral("a|1|1|0|0||0||"));
        QVERIFY(!d.plateVal->isEnabled());
        QCOMPARE(d.amountLbl->text(), QStringLiteral("faxes"));
    }

    // The expected list is the order in which Tab should reach the named controls. A control added
    // to the dialog is not noticed here until its object name is added to the list.
    void focusOrder()
    {
        FaxSelect d(nullptr, FaxSelectManual);
        const QStringList expected = { "levelBox", "ecCk", "faxCk", "recCk", "pltCk", "plateVal", "oldCk", "newCk",
            "amountVal", "rptCk", "plateValm", "visitValm", "oldCkm", "newCkm", "goBtn", "allBtn", "noneBtn",
            "clearBtn", "faxTable", "okBtn", "cancelBtn" };
        QStringList seen;
        QWidget *w = d.levelBox;
        // The focus chain is a ring that also holds widgets not listed here, so other names are
        // skipped and a name counts at its first sight. The limit of 500 steps ends the walk when
        // an expected name is not in the ring; the comparison then fails instead of the test
        // hanging.
        for (int i = 0; i < 500 && seen.size() < expected.size(); ++i, w = w->nextInFocusChain())
            if (expected.contains(w->objectName()) && !seen.contains(w->objectName()))
                seen.append(w->objectName());
        QCOMPARE(seen, expected);
    }

    void quantityTextGatesOk()
    {
        FaxSelect d(nullptr, FaxSelectAuto);
        // The text is set on the line edit inside the spin box because an empty entry is no value
        // that setValue could give. Setting text sends no key events, so the release that triggers
        // the check is sent by hand.
        d.amountVal->findChild<QLineEdit *>()->setText(QString());
        QEvent release(QEvent::KeyRelease);
        QCoreApplication::sendEvent(d.amountVal, &release);
        QVERIFY(!d.okBtn->isEnabled());
        d.amountVal->findChild<QLineEdit *>()->setText("12");
        // No key event is sent this time: the change of the text alone must enable OK again.
        QVERIFY(d.okBtn->isEnabled());
    }
};
OST_TEST(FaxSelectSettingsTest)

// The dialog on the fax tree against the stand-in server (the demo's new
// queue: 2612/0015001, 2612/0015002, 2612/0016001).
class FaxSelectServerTest : public QObject
{
    Q_OBJECT
    ost::VxServerProcess server;
    std::unique_ptr<FaxSession> s;
    // A separate session on the same server. Pages claimed by the fax tree count as locked by
    // others in its view, which makes claims visible without asking the tree.
    std::unique_ptr<ost::VxHttpClient> other;

    // The pages of the queue that another session holds, as the second
    // client counts them.
    int heldByOthers()
    {
        const ost::VxReply r = other->get("/DEdid?cmd=newrecordcount");
        const QString body = QString::fromUtf8(r.body);
        for (const QString &line : body.split('\n'))
            if (line.startsWith("locked "))
                return line.mid(7).toInt();
        return -1;
    }

    // Called from cleanup so that later tests find the whole queue free again. Tests that expect
    // exactly two or three held pages would fail on claims left by an earlier one.
    void releaseAll()
    {
        s->tree->lockFax();
        s->tree->deleteAllFax();
    }

    // Names come in tree order. A test that checks the order compares them directly; one that only
    // checks which pages came must sort them first.
    QStringList treeNames() const
    {
        QStringList names;
        for (int i = 0; i < s->tree->faxCount(); ++i)
            names.append(FaxTree::getFaxName(s->tree->faxItem(i)));
        return names;
    }

private slots:
    // Runs once for the class. The server must be up before its port is used, and the second
    // client must sign in and choose the study before it can count pages. When a check fails here,
    // Qt Test skips the test functions of the class.
    void initTestCase()
    {
        OST_START_TRUSTED_SERVER(server);
        s = std::make_unique<FaxSession>();
        QVERIFY(s->open(server.port()));
        other = std::make_unique<ost::VxHttpClient>(server.port());
        QVERIFY(other->open());
        QVERIFY(other->signIn("monitor", "Monitor254!"));
        QCOMPARE(other->get("/DEdid?cmd=setstudy&study=254").status, 200);
    }

    // A failed check returns from the test at once, so the shared state is restored here and not
    // at the end of each test. The search-from-top flag is static and applies to all dialogs,
    // while the start raster is reset on each of the three.
    void cleanup()
    {
        ModalSeam::clear();
        FaxSelect::setSearchFromTop(true);
        for (FaxSelect *d : { s->tree->autoRetrieval, s->tree->manualRetrieval, s->tree->taskRetrieval }) {
            d->hide();
            d->setStartRaster(QString(), QString(), true);
        }
        releaseAll();
    }

    // 1-x, 2-y, x, z and q are lists that do not parse. The automatic and task rows carry plates
    // in the sixth field, and the task visits come as a separate argument. The manual rows use the
    // last two fields. Where both lists are wrong, both errors must appear in one message.
    void badLists_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("settings");
        QTest::addColumn<QString>("visits");
        QTest::addColumn<QString>("message");
        QTest::newRow("automatic plates") << 0 << "a|1|5|0|2|1-x"
                                          << ""
                                          << "<br>Invalid plate list specified.";
        QTest::newRow("task plates and visits") << 2 << "a|1|5|0|2|1-x"
                                                << "2-y"
                                                << "Error in task specification:<br>Invalid plate list specified."
                                                   "<br>Invalid visit list specified.";
        QTest::newRow("task visits") << 2 << "a|1|5|0|2|1"
                                     << "x"
                                     << "Error in task specification:<br>Invalid visit list specified.";
        QTest::newRow("manual plates") << 1 << "m|1|1|0|0||0|1-x|"
                                       << ""
                                       << "<b>Error found in the selection criteria:</b>"
                                          "<br>- invalid plate list specified.";
        QTest::newRow("manual both") << 1 << "m|1|1|0|0||0|z|q"
                                     << ""
                                     << "<b>Error found in the selection criteria:</b>"
                                        "<br>- invalid plate list specified.<br>- invalid visit list specified.";
    }

    void badLists()
    {
        QFETCH(int, mode);
        QFETCH(QString, settings);
        QFETCH(QString, visits);
        QFETCH(QString, message);
        FaxSelect *d = mode == 0 ? s->tree->autoRetrieval
            : mode == 1          ? s->tree->manualRetrieval
                                 : s->tree->taskRetrieval;
        // Fills the tree first; otherwise finding it empty after OK would prove nothing.
        QVERIFY(s->retrieve());
        QVERIFY(s->tree->faxCount() > 0);
        d->setSettings(settings, visits);
        ModalSeam::setNextAnswer("MesgForm", 1);
        // The dialogs are shared, so a result from an earlier test may still be set. Starting from
        // 0 makes the later check show that this run did not accept the dialog.
        d->setResult(0);
        // The manual dialog checks its lists when the list is fetched, the other two on OK.
        if (mode == 1) {
            d->slotGoBtn();
            QCOMPARE(d->table()->rowCount(), 0);
        } else {
            d->slotOkBtn();
            // The tree is emptied before the lists are checked.
            QCOMPARE(s->tree->faxCount(), 0);
        }
        QCOMPARE(d->result(), 0);
        QCOMPARE(ModalSeam::lastDialog(), QStringLiteral("MesgForm"));
        QCOMPARE(ModalSeam::lastTitle(), QStringLiteral("Ostrella - Record Retrieval"));
        QCOMPARE(ModalSeam::lastText(), message);
        // Zero pending answers means that the queued one was used by a box.
        QCOMPARE(ModalSeam::pending(), 0);
    }

    void lookupPickIsNotCheckedAgain()
    {
        FaxSelect *d = s->tree->autoRetrieval;
        d->setSettings("a|1|5|0|2|1-x", QString());
        // A pick from the lookup clears the mark: its text goes out as it
        // stands.
        QVERIFY(QMetaObject::invokeMethod(d, "slotPlateValueSelected", Q_ARG(QString, "7")));
        QCOMPARE(d->plateVal->text(), QStringLiteral("7"));
        QVERIFY(!d->isCriteriaChanged());
        QVERIFY(server.clearLog());
        // With this flag off, a search that finds nothing asks no question, so no answer needs to
        // be queued.
        FaxSelect::setSearchFromTop(false);
        d->setResult(0);
        d->slotOkBtn();
        QCOMPARE(ModalSeam::pending(), 0);
        QCOMPARE(ModalSeam::lastDialog(), QString());
        // The zero raster means the search starts at the beginning of the queue. The closing
        // ampersand pins the plate value to exactly 7, so 70 would not match.
        QVERIFY(QString::fromUtf8(server.requestLog()).contains("cmd=newrecords&last_raster=0000%2F0000000&plates=7&"));
    }

    // First and last are the ends of the set already loaded; forward decides whether the search
    // goes on after last or back before first. An answer of -1 means no box may appear. Quantity
    // 50 exceeds the three pages queued, so an empty outcome comes from the starting point or the
    // plate list, not from the quantity.
    void endOfQueue_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("settings");
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("last");
        QTest::addColumn<bool>("forward");
        QTest::addColumn<bool>("fromTop");
        QTest::addColumn<int>("answer");
        QTest::addColumn<QString>("dialog");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("result");
        QTest::addColumn<int>("pages");
        const QString end = "Record search has reached the end of the new queue.\n";
        const QString top = "Record search has reached the top of the new queue.\n";
        const QString title = "Ostrella - Record Retrieval";
        QTest::newRow("end, cancel") << 0 << "a|1|50|0|1|"
                                     << ""
                                     << "2612/0016001" << true << true << int(QuestionForm::Cancel) << "QuestionForm"
                                     << title << end << 1 << 0;
        // The answers differ in what is left behind: Cancel accepts the dialog with nothing
        // loaded, No leaves the result at 0 so the criteria can be changed, and Yes searches again
        // and loads all three pages.
        QTest::newRow("end, modify") << 0 << "a|1|50|0|1|"
                                     << ""
                                     << "2612/0016001" << true << true << int(QuestionForm::No) << "QuestionForm"
                                     << title << end << 0 << 0;
        QTest::newRow("end, search again from the top")
            << 0 << "a|1|50|0|1|"
            << ""
            << "2612/0016001" << true << true << int(QuestionForm::Yes) << "QuestionForm" << title << end << 1 << 3;
        QTest::newRow("top, going back") << 0 << "a|1|50|0|1|"
                                         << "2612/0015001"
                                         << "2612/0016001" << false << true << int(QuestionForm::Cancel)
                                         << "QuestionForm" << title << top << 1 << 0;
        // The text follows the direction in the queue, not the button used. With newest first,
        // going on from 2612/0015001 moves towards older pages, so the search meets the top
        // although forward is true.
        QTest::newRow("newest first, going on")
            << 0 << "a|1|50|1|1|"
            << "2612/0016001"
            << "2612/0015001" << true << true << int(QuestionForm::Cancel) << "QuestionForm" << title << top << 1 << 0;
        QTest::newRow("a Status tab selection asks nothing") << 0 << "a|1|50|0|1|"
                                                             << ""
                                                             << "2612/0016001" << true << false << -1 << ""
                                                             << ""
                                                             << "" << 0 << 0;
        // A task gets a plain message and no choice. Its text depends on the start: with no last
        // raster nothing meets the task at all, and after a loaded set the search has reached the
        // end.
        QTest::newRow("task, nothing from the start")
            << 2 << "a|1|50|0|2|9"
            << ""
            << "" << true << true << 1 << "MesgForm"
            << "Ostrella - Select by Task"
            << "There are no records in the new queue that meet the task specifications." << 0 << 0;
        QTest::newRow("task, nothing after the set") << 2 << "a|1|50|0|1|"
                                                     << ""
                                                     << "2612/0016001" << true << true << 1 << "MesgForm"
                                                     << "Ostrella - Select by Task"
                                                     << "Record search has reached the end of the new queue." << 0 << 0;
    }

    // The fax tree runs OK on a hidden dialog for the next and previous set.
    void endOfQueue()
    {
        QFETCH(int, mode);
        QFETCH(QString, settings);
        QFETCH(QString, first);
        QFETCH(QString, last);
        QFETCH(bool, forward);
        QFETCH(bool, fromTop);
        QFETCH(int, answer);
        QFETCH(QString, dialog);
        QFETCH(QString, title);
        QFETCH(QString, text);
        QFETCH(int, result);
        QFETCH(int, pages);
        FaxSelect *d = mode == 0 ? s->tree->autoRetrieval : s->tree->taskRetrieval;
        d->setSettings(settings, QString());
        d->setStartRaster(first, last, forward);
        FaxSelect::setSearchFromTop(fromTop);
        // An answer queued for a row that expects no box would stay pending and fail the check
        // below.
        if (answer >= 0)
            ModalSeam::setNextAnswer(dialog, answer);
        d->setResult(0);
        d->slotOkBtn();
        QCOMPARE(d->result(), result);
        QCOMPARE(s->tree->faxCount(), pages);
        QCOMPARE(ModalSeam::pending(), 0);
        if (answer < 0)
            return;
        QCOMPARE(ModalSeam::lastDialog(), dialog);
        QCOMPARE(ModalSeam::lastTitle(), title);
        QCOMPARE(ModalSeam::lastText(), text);
    }

    // Quantity counts faxes or pages, depending on the unit. Fax 2612/0015 has two pages, 001 and
    // 002, so quantity 1 loads both by fax and just the first by page. Expected names are listed
    // in ascending order, also for newest first.
    void quantityCountsTheUnit_data()
    {
        QTest::addColumn<QString>("settings");
        QTest::addColumn<QString>("last");
        QTest::addColumn<QStringList>("pages");
        QTest::newRow("one fax") << "a|1|1|0|0|"
                                 << "" << QStringList { "2612/0015001", "2612/0015002" };
        QTest::newRow("one page") << "a|1|1|0|1|"
                                  << "" << QStringList { "2612/0015001" };
        QTest::newRow("newest fax") << "a|1|1|1|0|"
                                    << "" << QStringList { "2612/0016001" };
        QTest::newRow("two newest faxes") << "a|1|2|1|0|"
                                          << "" << QStringList { "2612/0015001", "2612/0015002", "2612/0016001" };
        QTest::newRow("next fax") << "a|1|1|0|0|"
                                  << "2612/0015002" << QStringList { "2612/0016001" };
        // 1-x is not a valid list, but with unit 1 the plate text is neither checked nor used, so
        // the search goes through.
        QTest::newRow("plate text unused by pages") << "a|1|1|0|1|1-x"
                                                    << "" << QStringList { "2612/0015001" };
        QTest::newRow("plate 2, one fax") << "a|1|1|0|2|2"
                                          << "" << QStringList { "2612/0015002" };
    }

    void quantityCountsTheUnit()
    {
        QFETCH(QString, settings);
        QFETCH(QString, last);
        QFETCH(QStringList, pages);
        FaxSelect *d = s->tree->autoRetrieval;
        d->setSettings(settings, QString());
        d->setStartRaster(QString(), last, true);
        d->setResult(0);
        d->slotOkBtn();
        QCOMPARE(d->result(), 1);
        // Sorted because this test is about which pages are loaded, not their order in the tree.
        QStringList names = treeNames();
        names.sort();
        QCOMPARE(names, pages);
    }

    // A level the user holds is kept, as with 3. Levels 9 and 0 are not accepted for this user and
    // both end at 1.
    void statusTabLevelStaysWithinTheUsersLevels_data()
    {
        QTest::addColumn<int>("asked");
        QTest::addColumn<int>("level");
        QTest::newRow("a level of the user") << 3 << 3;
        QTest::newRow("above the levels") << 9 << 1;
        QTest::newRow("level 0 beside higher ones") << 0 << 1;
    }

    void statusTabLevelStaysWithinTheUsersLevels()
    {
        QFETCH(int, asked);
        QFETCH(int, level);
        QVERIFY(s->tree->selectByDatabaseStatus("a|1|50|0|1|", asked, true));
        QCOMPARE(s->tree->faxCount(), 3);
        // The tree and the view each keep the level, and the two must agree.
        QCOMPARE(s->tree->signLevel, level);
        QCOMPARE(s->view->saveLevel, level);
    }

    // Yes must not repeat the search that just came back empty. The log should show two requests:
    // one starting after 2612/0016001, then one from the zero raster.
    void searchAgainStartsFromTheBeginning()
    {
        FaxSelect *d = s->tree->autoRetrieval;
        d->setSettings("a|1|50|0|1|", QString());
        d->setStartRaster("2612/0015001", "2612/0016001", true);
        QVERIFY(server.clearLog());
        ModalSeam::setNextAnswer("QuestionForm", QuestionForm::Yes);
        d->setResult(0);
        d->slotOkBtn();
        const QStringList asked = QString::fromUtf8(server.requestLog()).split('\n').filter("cmd=newrecords");
        QCOMPARE(asked.size(), 2);
        QVERIFY2(asked.at(0).contains("last_raster=2612%2F0016001"), qPrintable(asked.at(0)));
        QVERIFY2(asked.at(1).contains("last_raster=0000%2F0000000"), qPrintable(asked.at(1)));
        // The second request keeps the criteria: age 0 appears as ascending and unit 1 as
        // by_record.
        QVERIFY(asked.at(1).contains("&ascending&by_record&"));
    }

    void tryAgain_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("open");
        QTest::addColumn<int>("result");
        QTest::newRow("yes: new criteria") << 1 << true << 0;
        QTest::newRow("no: accepted, nothing loaded") << 0 << false << 1;
    }

    void tryAgain()
    {
        QFETCH(int, answer);
        QFETCH(bool, open);
        QFETCH(int, result);
        FaxSelect *d = s->tree->autoRetrieval;
        // No page in the queue has plate 3. With no start raster set, the dialog asks with the
        // simpler AskForm rather than the question about the end of the queue.
        d->setSettings("a|1|5|0|2|3", QString());
        // The dialog is shown for real because the test checks whether it stays open, which a
        // hidden dialog could not tell.
        d->show();
        QVERIFY(QTest::qWaitForWindowExposed(d));
        ModalSeam::setNextAnswer("AskForm", answer);
        d->setResult(0);
        QTest::mouseClick(d->okBtn, Qt::LeftButton);
        QCOMPARE(ModalSeam::lastDialog(), QStringLiteral("AskForm"));
        QCOMPARE(ModalSeam::lastTitle(), QStringLiteral("Ostrella - Record Retrieval"));
        QCOMPARE(ModalSeam::lastText(),
            QStringLiteral(
                "There are no records in the new queue that meet the retrieval specifications.\nTry again?"));
        QCOMPARE(d->isVisible(), open);
        QCOMPARE(d->result(), result);
        QCOMPARE(s->tree->faxCount(), 0);
    }

    // Follows checked pages through a change of sort order and into the tree. The check marks must
    // stay with their pages and not with row numbers, and the tree must take the pages in the
    // order the table shows when OK is pressed.
    void manualOkLoadsCheckedPagesInTableOrder()
    {
        FaxSelect *d = s->tree->manualRetrieval;
        d->setSettings("m|1|1|0|0||1||", QString());
        d->slotGoBtn();
        FaxTable *table = d->table();
        QCOMPARE(table->rowCount(), 3);
        QVERIFY(d->allBtn->isEnabled());
        QVERIFY(!d->okBtn->isEnabled());
        QCOMPARE(d->selLbl->text(), QStringLiteral("0 / 3 selected"));
        // Newest first, then the first and last rows checked.
        QCOMPARE(table->getRecord(0)->getRaster(), QStringLiteral("2612/0016001"));
        QList<int> rows = { 0, 2 };
        QVERIFY(table->selectByList(rows, true));
        QVERIFY(d->okBtn->isEnabled());
        QCOMPARE(d->selLbl->text(), QStringLiteral("2 / 3 selected"));
        // The names are taken before sorting, since the same row numbers hold other pages
        // afterwards.
        const QStringList expected = { table->getRecord(0)->getRaster(), table->getRecord(2)->getRaster() };
        // Sorting the other way puts the checked pages in the other order.
        d->oldCkm->setChecked(true);
        QCOMPARE(table->getRecord(0)->getRaster(), expected.at(1));
        // Checking a row already claims its page on the server, before OK.
        QCOMPARE(heldByOthers(), 2);
        d->setResult(0);
        d->slotOkBtn();
        QCOMPARE(d->result(), 1);
        QCOMPARE(treeNames(), QStringList({ expected.at(1), expected.at(0) }));
        QCOMPARE(table->rowCount(), 0);
        // The pages moved into the tree stay claimed.
        QCOMPARE(heldByOthers(), 2);
        FaxTreeItem *item = s->row(expected.at(0));
        QVERIFY(item);
        // The column shows the raster with 20 in front, so 2612/0016001 reads 202612/0016001.
        QCOMPARE(item->text(FaxTreeItem::ColName4), QStringLiteral("20") + expected.at(0));
    }

    void pageTheTreeCannotShowIsGivenBack()
    {
        FaxSelect *d = s->tree->manualRetrieval;
        d->setSettings("m|1|1|0|0||0||", QString());
        d->slotGoBtn();
        d->slotSelectAllBtn();
        QCOMPARE(heldByOthers(), 3);
        // A claimed page whose line names no plate makes no row of the tree.
        FaxData *odd = d->table()->getRecord(1);
        QStringList fields = odd->lockLine.split('|');
        // Field 4, counted from zero, holds the plate. It is emptied rather than removed so that
        // the fields after it keep their places.
        fields[4].clear();
        odd->lockLine = fields.join('|');
        d->slotOkBtn();
        // Three pages were claimed and two became rows. The third must be released, or it would
        // stay locked with no row to free it from.
        QCOMPARE(s->tree->faxCount(), 2);
        QCOMPARE(heldByOthers(), 2);
    }

    // A server error must be reported once, and not be followed by the box for an empty queue. Two
    // answers are queued so that a second box would use the spare one; one answer still pending
    // shows that it did not come.
    void failedListIsNotNoRecords()
    {
        FaxSelect *d = s->tree->manualRetrieval;
        d->setSettings("m|1|1|0|0||0||", QString());
        QVERIFY(server.faultStatus("newrecords", 500, "Queue unreadable"));
        ModalSeam::setNextAnswer("MesgForm", 1);
        ModalSeam::setNextAnswer("MesgForm", 1);
        d->slotGoBtn();
        // Cleared before the checks, because cleanup does not remove faults and a failed check
        // would leave this one to the tests that follow.
        QVERIFY(server.clearFaults());
        QCOMPARE(ModalSeam::pending(), 1);
        QVERIFY2(ModalSeam::lastText().contains("Queue unreadable"), qPrintable(ModalSeam::lastText()));
        QVERIFY(!d->allBtn->isEnabled());
    }

    void closingReleasesClaimedPages_data()
    {
        QTest::addColumn<QString>("way");
        QTest::newRow("Cancel") << "cancel";
        QTest::newRow("Escape") << "escape";
        QTest::newRow("window close") << "close";
        QTest::newRow("Clear") << "clear";
        QTest::newRow("answered without showing") << "seam";
    }

    // Selecting all claims three pages. Each way out must bring the count of claims back to 0,
    // empty the table and leave the tree empty. Clear does the same but keeps the dialog open,
    // with OK and the select button disabled.
    void closingReleasesClaimedPages()
    {
        QFETCH(QString, way);
        FaxSelect *d = s->tree->manualRetrieval;
        d->setSettings("m|1|1|0|0||0||", QString());
        if (way != "seam") {
            d->show();
            QVERIFY(QTest::qWaitForWindowExposed(d));
        }
        d->slotGoBtn();
        QCOMPARE(d->table()->rowCount(), 3);
        d->slotSelectAllBtn();
        QVERIFY(d->okBtn->isEnabled());
        QCOMPARE(d->selLbl->text(), QStringLiteral("3 / 3 selected"));
        QCOMPARE(heldByOthers(), 3);
        if (way == "cancel") {
            QTest::mouseClick(d->cancelBtn, Qt::LeftButton);
        } else if (way == "escape") {
            QTest::keyClick(d, Qt::Key_Escape);
        } else if (way == "close") {
            d->close();
        } else if (way == "clear") {
            QTest::mouseClick(d->clearBtn, Qt::LeftButton);
            QVERIFY(!d->okBtn->isEnabled());
            QVERIFY(!d->allBtn->isEnabled());
            QVERIFY(d->isVisible());
        } else {
            // exec returns the queued answer without the dialog being shown, so the release cannot
            // depend on a hide or close event.
            ModalSeam::setNextAnswer("FaxSelect", 0);
            QCOMPARE(d->exec(), 0);
        }
        if (way != "clear")
            QVERIFY(!d->isVisible());
        QCOMPARE(d->table()->rowCount(), 0);
        QCOMPARE(heldByOthers(), 0);
        QCOMPARE(s->tree->faxCount(), 0);
    }

    // A reply of a kind the list never asked for ends its wait at once.
    void unexpectedReplyKindEndsTheWait()
    {
        // The real reply is held back for 3000 ms, so the event posted after 50 ms arrives first.
        // The delay still fits within the five seconds that QTRY_COMPARE waits by default for the
        // late pages.
        QVERIFY(server.faultStall("newrecords", 3000));
        // The id the next request will carry. No other request may be sent before requestFaxList
        // below, or the posted event would not match its wait. The cast keeps the sum within 16
        // bits, so 65535 is followed by 0.
        const quint16 next = quint16(HttpsTransport::nextId() + 1);
        FaxTree *tree = s->tree.get();
        // The timer fires while requestFaxList is waiting, which works because that wait runs the
        // event loop. The tree is the context object, so the call is dropped if the tree is gone
        // by then.
        QTimer::singleShot(50, tree, [tree, next] {
            auto *e = new DBEvent(tree, QStringLiteral("/DEdid?cmd=newrecords"));
            e->requestId = next;
            e->contentType = QStringLiteral("vessaro/somethingelse");
            // postEvent takes ownership, so the event must come from new and must not be deleted
            // here.
            QCoreApplication::postEvent(tree, e);
        });
        ModalSeam::setNextAnswer("MesgForm", 1);
        QVERIFY(!tree->requestFaxList(QString(), QString(), QString(), true, false, 50));
        QCOMPARE(tree->faxCount(), 0);
        QCOMPARE(ModalSeam::lastText(), QStringLiteral("Unexpected reply from the server: vessaro/somethingelse"));
        // The real reply still comes in later; it finds no wait.
        QTRY_COMPARE(tree->faxCount(), 3);
        QVERIFY(server.clearFaults());
    }
};
OST_TEST(FaxSelectServerTest)

#include "tst_faxselect.moc"
