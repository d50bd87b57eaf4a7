/*
 * Checks the role summary and the help windows of the main window by calling the slots directly
 * and reading back titles, text, sizes and flags. Permissions come from a hand-built XML reply
 * loaded into a fixture's study, so the summary is compared with known assignments. ModalSeam
 * records the modal dialogs and takes their answers beforehand, which means an answer has to be
 * set before the slot that opens the dialog. The main window only borrows a study from a fixture,
 * and the tests that lend one take it back before the fixture ends.
 */
#include "OstTest.h"

#include "AppWinsFixture.h"

#include "app/DEdid.h"
#include "app/core/RoleSummary.h"
#include "app/menus/EdcMenu.h"
#include "output/gui/DispForm.h"
#include "output/gui/EmailForm.h"
#include "tasks/EdcTask.h"
#include "widgets/ModalSeam.h"
#include "widgets/VXhtmlView.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QSettings>
#include <QTemporaryDir>

#include <optional>

namespace {
// Each assignment is a list of role name, sites and visits in that order; patients are always "*"
// and plates "1-5". The values go into the XML unescaped, so they must not hold markup characters.
QByteArray permReply(const QList<QStringList> &assignments)
{
    QByteArray xml = "<VESSARO><SUCCESS>yes</SUCCESS><STUDYMODE>RW</STUDYMODE>";
    for (const QStringList &a : assignments)
        xml += "<PERMREC><USER>anna</USER><STUDYID>254</STUDYID><NAME>" + a.value(0).toUtf8() + "</NAME><SITES>"
            + a.value(1).toUtf8() + "</SITES><PATIENTS>*</PATIENTS><VISITS>" + a.value(2).toUtf8()
            + "</VISITS><PLATES>1-5</PLATES><OSTTABS>1,2,3</OSTTABS></PERMREC>";
    return xml + "</VESSARO>";
}

// The cells of summary row `index` (1 the first assignment), read back from the
// row text.
QStringList cells(const QString &html, int index)
{
    // Index 1 reads piece 3, counting from 0. An index past the end gives one empty cell instead
    // of failing here, so the mismatch shows in the caller's comparison.
    const QStringList rows = html.split(QStringLiteral("</tr>\n"));
    QStringList out;
    // Two rows of the user and study header come first.
    for (QString cell : rows.value(index + 2).split(QStringLiteral("</td>"))) {
        // Drops the row's opening tag along with the cell's: "<tr bgcolor=#E8EFFE><td>1&nbsp;"
        // ends up as "1".
        cell = cell.mid(cell.indexOf(QStringLiteral("<td>")) + 4);
        cell.remove(QStringLiteral("&nbsp;"));
        out.append(cell.trimmed());
    }
    // Splitting leaves a piece after the last "</td>", so only the six columns are kept.
    return out.mid(0, 6);
}

// Whether the Help row of that text is enabled in the menus on show (the
// Data view's); nothing when they have no such row.
std::optional<bool> helpRowEnabled(DEdid &w, const QString &text)
{
    // Stays empty until a row matches, which lets callers tell a missing row from a disabled one.
    // With several matching rows, one enabled row is enough for true.
    std::optional<bool> state;
    for (const QAction *shown : w.menuBar()->actions()) {
        if (!shown->isVisible() || !shown->menu())
            continue;
        // The text must match exactly, including the "&" of a shortcut, as in "Task
        // &Instructions".
        for (const QAction *a : shown->menu()->actions())
            if (a->text() == text)
                state = state.value_or(false) || a->isEnabled();
    }
    return state;
}
} // namespace

// The role summary numbers the roles, not the assignments.
class RoleSummaryTest : public QObject
{
    Q_OBJECT

private slots:
    // Four assignments in the order Entry, Entry, Monitor, Entry give the numbers 1, blank, 2, 3.
    // A repeat directly below its role leaves number and name blank, while a role that returns
    // after another one is numbered anew.
    void numbersEachRoleOnceWhileItRepeats()
    {
        appwins::StudyFixture fx;
        EdcUserPerm *perm = fx.study->getUserPerm();
        QString error;
        QVERIFY(perm->loadXml(permReply({ { "Entry", "1", "0-10" }, { "Entry", "2", "0-10" }, { "Monitor", "*", "*" },
                                  { "Entry", "3", "1" } }),
            false, error, nullptr));
        QCOMPARE(perm->getUserRoleList().size(), 4);
        const QString html
            = buildRoleSummary(QStringLiteral("anna <a>"), QStringLiteral("Demo & Co"), perm->getUserRoleList());
        QVERIFY(html.startsWith(QStringLiteral("<!DOCTYPE html>\n<html><head>\n")));
        // User and study names must come out escaped, or a name such as "anna <a>" would be read
        // as markup.
        QVERIFY(html.contains(QStringLiteral("<td>anna &lt;a&gt;</td>")));
        QVERIFY(html.contains(QStringLiteral("<td>Demo &amp; Co</td>")));
        QVERIFY(html.endsWith(QStringLiteral("</table>\n</body></html>")));
        QCOMPARE(cells(html, 1).mid(0, 3), QStringList({ "1", "Entry", "1" }));
        QCOMPARE(cells(html, 2).mid(0, 3), QStringList({ "", "", "2" }));
        // A "*" in sites, patients or visits is shown as "all", while the plate range stays as it
        // was sent.
        QCOMPARE(cells(html, 3), QStringList({ "2", "Monitor", "all", "all", "all", "1-5" }));
        QCOMPARE(cells(html, 4).mid(0, 3), QStringList({ "3", "Entry", "3" }));
        QVERIFY(html.contains(QStringLiteral("<tr bgcolor=#E8EFFE><td>1&nbsp;</td>")));
        QVERIFY(html.contains(QStringLiteral("<tr ><td>&nbsp;</td>")));
        QVERIFY(html.contains(QStringLiteral("<tr bgcolor=#E8EFFE><td>2&nbsp;</td>")));
    }

    void isBuiltOncePerStudy()
    {
        QTemporaryDir home;
        // Has to precede the main window, so that user settings in INI format go to the temporary
        // directory.
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, home.filePath(QStringLiteral("ini")));
        ModalSeam::clear();
        appwins::StudyFixture fx;
        QString error;
        QVERIFY(fx.study->getUserPerm()->loadXml(permReply({ { "Entry", "1", "1" } }), false, error, nullptr));
        DEdid w(nullptr, Qt::WindowFlags(), QString(), QString(), QString(), 0, QStringLiteral("Ostrella"),
            QStringLiteral("Ost"));
        // Without a study the slot must open no dialog.
        w.slotHelpRole();
        QCOMPARE(ModalSeam::lastDialog(), QString());
        w.study = fx.study.get();
        DisplayForm::setNextAnswer(1);
        w.slotHelpRole();
        QCOMPARE(ModalSeam::lastTitle(), QStringLiteral("Ostrella - Show Roles"));
        QVERIFY(ModalSeam::lastText().contains(QStringLiteral("Entry")));
        QCOMPARE(w.roleWin->size(), QSize(600, 500));

        // Changed permissions do not show until another study is set.
        QVERIFY(fx.study->getUserPerm()->loadXml(permReply({ { "Other", "1", "1" } }), false, error, nullptr));
        // A size unlike the initial 600 by 500 shows that the second opening keeps the window's
        // size as well as its text.
        w.roleWin->resize(300, 200);
        DisplayForm::setNextAnswer(1);
        w.slotHelpRole();
        QVERIFY(ModalSeam::lastText().contains(QStringLiteral("Entry")));
        QVERIFY(!ModalSeam::lastText().contains(QStringLiteral("Other")));
        QCOMPARE(w.roleWin->size(), QSize(300, 200));
        w.study = nullptr;
    }
};
OST_TEST(RoleSummaryTest)

// The study, page and field help windows follow the page and field the
// user is on; the Help menu's rows follow whether there is help.
class HelpWindowTest : public QObject
{
    Q_OBJECT

    QTemporaryDir home;
    // Rebuilt for each test, whereas the settings directory above lasts as long as the test object
    // and is shared by them.
    std::unique_ptr<DEdid> w;

private slots:
    void init()
    {
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, home.filePath(QStringLiteral("ini")));
        ModalSeam::clear();
        w = std::make_unique<DEdid>(nullptr, Qt::WindowFlags(), QString(), QString(), QString(), 0,
            QStringLiteral("Ostrella"), QStringLiteral("Ost"));
        w->edcMenu = new EdcMenu(w->menuBar());
        // Puts the Data view's menus on show; helpRowEnabled skips menus that are not visible.
        w->edcMenu->setMenuVisible(2);
    }

    void cleanup() { w.reset(); }

    void emptyFieldHelpSaysSoAndDisablesItsRow()
    {
        w->slotSetFieldHelp(QString(), QStringLiteral("Weight"));
        QCOMPARE(w->fieldHelpWin->windowTitle(), QStringLiteral("Ostrella - Field: Weight"));
        QCOMPARE(w->fieldHelpWin->dispText->toPlainText(), QStringLiteral("Help not available"));
        QVERIFY(!w->fieldHelpWin->isWebMode());
        if (const auto on = helpRowEnabled(*w, QStringLiteral("Field Help")))
            QVERIFY(!*on);

        w->slotSetFieldHelp(QStringLiteral("In kg"), QString());
        QCOMPARE(w->fieldHelpWin->windowTitle(), QStringLiteral("Ostrella - Field Help"));
        QCOMPARE(w->fieldHelpWin->dispText->toPlainText(), QStringLiteral("In kg"));
        if (const auto on = helpRowEnabled(*w, QStringLiteral("Field Help")))
            QVERIFY(*on);
        // Setting the text must not open the window. Only the Help slot shows it, and not modally,
        // so the main window stays usable.
        QVERIFY(!w->fieldHelpWin->isVisible());
        w->slotHelpField();
        QVERIFY(w->fieldHelpWin->isVisible());
        QVERIFY(!w->fieldHelpWin->isModal());
    }

    void htmlHelpShowsAsHtmlOtherTextAsWritten()
    {
        w->slotSetPlateHelp(QStringLiteral("<html><b>Bold</b> page</html>"), QStringLiteral("Vitals"));
        QCOMPARE(w->plateHelpWin->windowTitle(), QStringLiteral("Ostrella - Page: Vitals"));
        QVERIFY(w->plateHelpWin->isWebMode());
        QCOMPARE(w->plateHelpWin->htmlView()->toPlainText(), QStringLiteral("Bold page"));

        // A tag inside the text is not enough for web mode: without the <html> of the first case,
        // "<b>" and "&" appear literally.
        w->slotSetPlateHelp(QStringLiteral("Weight < 100 & <b>not bold</b>"), QString());
        QVERIFY(!w->plateHelpWin->isWebMode());
        QCOMPARE(w->plateHelpWin->dispText->toPlainText(), QStringLiteral("Weight < 100 & <b>not bold</b>"));
        QCOMPARE(w->plateHelpWin->windowTitle(), QStringLiteral("Ostrella - Page Help"));
    }

    void studyHelpStaysEmptyWithoutText()
    {
        appwins::StudyFixture fx;
        fx.study->studyHelp = QStringLiteral("Study rules");
        // Unlike field help, empty study help gets no "Help not available" text.
        w->slotSetStudyHelp(QString());
        QVERIFY(w->studyHelpWin->dispText->toPlainText().isEmpty());
        QCOMPARE(w->studyHelpWin->windowTitle(), QStringLiteral("Ostrella - Study: "));
        w->study = fx.study.get();
        w->slotHelpStudy();
        QCOMPARE(w->studyHelpWin->windowTitle(), QStringLiteral("Ostrella - Study: Demo"));
        QCOMPARE(w->studyHelpWin->dispText->toPlainText(), QStringLiteral("Study rules"));
        QVERIFY(w->studyHelpWin->isVisible());
        // The fixture ends with this function but the main window lives until cleanup, so the
        // pointer would otherwise dangle.
        w->study = nullptr;
    }

    void taskRowsFollowTheTaskSet()
    {
        // Called before a task is set, to check that the slot copes without one.
        w->slotTaskInstruction();
        appwins::StudyFixture fx;
        w->edcTask = new EdcTask(fx.study.get());
        w->edcTask->setSelectMode(EDC_SELECT_TASK);
        w->edcTask->hasInstructions = true;
        w->slotTaskInstruction();
        if (const auto on = helpRowEnabled(*w, QStringLiteral("Task &Instructions")))
            QVERIFY(*on);
        // The instructions are still there; the change of mode alone must disable the row.
        w->edcTask->setSelectMode(EDC_SELECT_FIELDS);
        w->slotTaskInstruction();
        if (const auto on = helpRowEnabled(*w, QStringLiteral("Task &Instructions")))
            QVERIFY(!*on);
        w->slotHelpTask();
        // The task was built on the fixture's study, so it goes first, and the pointer is cleared
        // before cleanup destroys the window.
        delete w->edcTask;
        w->edcTask = nullptr;
    }

    void helpBrowserTurnsToTheRouterChapterOnceAfterTheRouterOpened()
    {
        w->routerActive = true;
        w->helpPageStale = true;
        // The test program has no help profile: each opening reports it.
        for (int i = 0; i < 4; ++i)
            ModalSeam::setNextAnswer(QStringLiteral("MesgForm"), 1);
        w->slotHelpContents();
        QVERIFY(!w->helpPageStale);
        // The router is still marked active, yet a second opening must not make the page stale
        // again.
        w->slotHelpContents();
        QVERIFY(!w->helpPageStale);
    }
};
OST_TEST(HelpWindowTest)

#include "tst_helpwindows.moc"
