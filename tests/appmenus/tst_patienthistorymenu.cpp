/*
 * Builds the Patients, History and Info menu sets on a bar, drives their rows and setters, and
 * checks which signals come out and how the rows end up marked or enabled. Each check makes its
 * own OnBar, whose arrow reaches the set's methods, while m.set is the sender handed to
 * QSignalSpy. Rows are addressed by enum value, so a signal table that is indexed by row must keep
 * the enum's order. The File and Help rows that the three sets share are checked by two templates,
 * run once per set.
 */
#include "OstTest.h"
#include "ViewMenuTestKit.h"

#include "app/menus/HistoryMenu.h"
#include "app/menus/MenuLabels.h"
#include "app/menus/PatientMenu.h"
#include "app/menus/StudyMenu.h"

#include <QSignalSpy>

using namespace menukit;

// The Patients view's Show filter and Patient rows.
class PatientMenuTest : public QObject
{
    Q_OBJECT
private slots:
    void chosenShowRowIsTheMode()
    {
        OnBar<PatientMenu> m;
        const ViewMenuSet::BarMenu *show = m->showMenu();
        QSignalSpy shown(m.set, &PatientMenu::ShowPatient);
        QCOMPARE(m->currentMode(), EDC_PatientShowAll);
        show->row(EDC_PatientShowIncomplete)->trigger();
        QCOMPARE(m->currentMode(), EDC_PatientShowIncomplete);
        QCOMPARE(shown.count(), 1);
        QCOMPARE(shown.at(0).at(0).value<EDC_PatientShowMenu>(), EDC_PatientShowIncomplete);
        // Choosing a row toggled its own mark; the next opening leaves the
        // mode's row alone marked.
        show->row(EDC_PatientShowAll)->setChecked(true);
        // Emitting aboutToShow by hand stands in for opening the menu, which is where the marks
        // are brought back in line with the mode. Until then two rows can be checked at once, as
        // they are here.
        emit show->menu->aboutToShow();
        for (int row = 0; row < EDC_PatientShowMenu_COUNT; ++row)
            QCOMPARE(show->row(row)->isChecked(), row == EDC_PatientShowIncomplete);
    }

    void choosingTheCheckedRowAgainTellsTheViewAgain()
    {
        OnBar<PatientMenu> m;
        const ViewMenuSet::BarMenu *show = m->showMenu();
        QSignalSpy shown(m.set, &PatientMenu::ShowPatient);
        emit show->menu->aboutToShow();
        QVERIFY(show->row(EDC_PatientShowAll)->isChecked());
        show->row(EDC_PatientShowAll)->trigger();
        // trigger() flips a checkable action, so choosing the marked row unmarks it although the
        // mode has not changed. In an exclusive action group it would have stayed checked.
        QVERIFY(!show->row(EDC_PatientShowAll)->isChecked());
        QCOMPARE(shown.count(), 1);
        QCOMPARE(shown.at(0).at(0).value<EDC_PatientShowMenu>(), EDC_PatientShowAll);
        emit show->menu->aboutToShow();
        QVERIFY(show->row(EDC_PatientShowAll)->isChecked());
    }

    void patientRowsFollowTheSelectedItem()
    {
        OnBar<PatientMenu> m;
        const ViewMenuSet::BarMenu *patient = m->patientMenu();
        for (int row = 0; row < EDC_PatientPatientMenu_COUNT; ++row)
            QVERIFY(!enabled(patient, row));
        // The first flag drives Add New and the other five drive the rest. The next call reverses
        // the pattern, to show that neither side carries the other along.
        m->setEnablePatientMenu(true, false, false, false, false, false);
        for (int row = 0; row < EDC_PatientPatientMenu_COUNT; ++row)
            QCOMPARE(enabled(patient, row), row == EDC_PatientAddNew);
        m->setEnablePatientMenu(false, true, true, true, true, true);
        QVERIFY(!enabled(patient, EDC_PatientAddNew));
        QVERIFY(enabled(patient, EDC_PatientGoToQuery));

        m->setEnablePatientMenu(true, true, true, true, true, true);
        using Signal = void (PatientMenu::*)();
        // Indexed by row: entry n must be the signal of enum value n. A row added to the enum
        // needs its signal here at the same position, since the loop runs up to the enum's COUNT.
        const Signal sent[] = { &PatientMenu::AddNewPatient, &PatientMenu::GoToPatient, &PatientMenu::GoToFirstVisit,
            &PatientMenu::GoToNextVisit, &PatientMenu::GoToLastVisit, &PatientMenu::GoToQuery };
        for (int row = 0; row < EDC_PatientPatientMenu_COUNT; ++row) {
            QSignalSpy spy(m.set, sent[row]);
            patient->row(row)->trigger();
            QCOMPARE(spy.count(), 1);
        }
        QCOMPARE(m->patientPopupMenu(), nullptr);
    }
};

// The File menu that the Patients, History and Info views share, and the
// History view's Show and Session rows.
class PatientFileMenuTest : public QObject
{
    Q_OBJECT
private:
    template <typename Set> void checkFileRows()
    {
        OnBar<Set> m;
        // Separators appear as "-" but have no row number: this list has ten items, while the
        // signal table below has six, one for each real row.
        QCOMPARE(entries(m->fileMenu()->menu),
            (QStringList { "&Save", "-", "&Print", "-", "P&references...", "Change Pass&word...", "-", "&Close Study",
                "-", "E&xit" }));
        using Signal = void (Set::*)();
        const Signal sent[] = { &Set::FileSave, &Set::FilePrint, &Set::FilePreference, &Set::ChangePassword,
            &Set::CloseStudy, &Set::LogoutTool };
        for (int row = 0; row < EDC_PatientFileMenu_COUNT; ++row) {
            QVERIFY(enabled(m->fileMenu(), row));
            QSignalSpy spy(m.set, sent[row]);
            m->fileMenu()->row(row)->trigger();
            QCOMPARE(spy.count(), 1);
        }
        // Under its default role, Qt on macOS moves entries that read like Exit or Preferences out
        // of their menu into the application menu. NoRole keeps both in File.
        QCOMPARE(m->fileMenu()->row(EDC_PatientFileExit)->menuRole(), QAction::NoRole);
        QCOMPARE(m->fileMenu()->row(EDC_PatientFilePreference)->menuRole(), QAction::NoRole);
    }

    // Task instructions wait for a task set; study, page and field help are
    // there but lead nowhere.
    template <typename Set> void checkHelpRows()
    {
        OnBar<Set> m;
        const ViewMenuSet::BarMenu *help = m->helpMenu();
        QVERIFY(!enabled(help, EDC_HelpTask));
        QSignalSpy study(m.set, &ViewMenuSet::HelpStudy);
        QSignalSpy plate(m.set, &ViewMenuSet::HelpPlate);
        QSignalSpy field(m.set, &ViewMenuSet::HelpField);
        for (int row : { EDC_HelpStudy, EDC_HelpPage, EDC_HelpField }) {
            QVERIFY(visible(help, row));
            QVERIFY(enabled(help, row));
            help->row(row)->trigger();
        }
        // Counts cannot be negative, so a zero sum means that none of the three signals was sent,
        // even though the rows were visible, enabled and triggered.
        QCOMPARE(study.count() + plate.count() + field.count(), 0);
        m->setEnableTaskInstruction(true);
        QSignalSpy task(m.set, &ViewMenuSet::HelpTask);
        QSignalSpy role(m.set, &ViewMenuSet::HelpRole);
        help->row(EDC_HelpTask)->trigger();
        help->row(EDC_HelpRole)->trigger();
        QCOMPARE(task.count(), 1);
        QCOMPARE(role.count(), 1);
    }

private slots:
    void fileRows()
    {
        checkFileRows<PatientMenu>();
        checkFileRows<HistoryMenu>();
        checkFileRows<StudyMenu>();
    }

    void helpRows()
    {
        checkHelpRows<PatientMenu>();
        checkHelpRows<HistoryMenu>();
        checkHelpRows<StudyMenu>();
    }

    void barOrder()
    {
        // Titles are compared with their padding blanks. The Patient title is the one in this bar
        // that has no trailing blank.
        OnBar<PatientMenu> p;
        QCOMPARE(barTitles(p.bar.get()), (QStringList { " &File ", " &View ", " &Show ", " &Patient", " &Help " }));
        OnBar<HistoryMenu> h;
        QCOMPARE(barTitles(h.bar.get()), (QStringList { " &File ", " &View ", " &Show ", " S&ession", " &Help " }));
        OnBar<StudyMenu> s;
        QCOMPARE(barTitles(s.bar.get()), (QStringList { " &File ", " &View ", " &Help " }));
        QCOMPARE(h->historyPopupMenu(), nullptr);
        QCOMPARE(s->studyPopupMenu(), nullptr);
    }

    void historyShowAndSessionRows()
    {
        OnBar<HistoryMenu> m;
        QCOMPARE(entries(m->showMenu()->menu), (QStringList { "Last 2 Weeks", "Last 30 Days", "-", "Specify" }));
        QCOMPARE(entries(m->sessionMenu()->menu), (QStringList { "List Data Changes", "-", "GoTo Data Records" }));
        using Signal = void (HistoryMenu::*)();
        // These rows come from two menus whose numbering is separate, so each action is paired
        // with its signal instead of being looked up by index.
        const QList<QPair<QAction *, Signal>> rows = {
            { m->showMenu()->row(EDC_HistoryShow2Weeks), &HistoryMenu::Show2Weeks },
            { m->showMenu()->row(EDC_HistoryShow30Days), &HistoryMenu::Show30Days },
            { m->showMenu()->row(EDC_HistoryShowSpecify), &HistoryMenu::ShowSpecify },
            { m->sessionMenu()->row(EDC_HistorySessionListData), &HistoryMenu::SessionListData },
            { m->sessionMenu()->row(EDC_HistorySessionGoToData), &HistoryMenu::SessionGoToData },
        };
        for (const auto &r : rows) {
            // Rows here are commands, not a kept choice. Unlike the Patients view's Show rows they
            // carry no mark, so there is nothing to restore at the next opening.
            QVERIFY(!r.first->isCheckable());
            QSignalSpy spy(m.set, r.second);
            r.first->trigger();
            QCOMPARE(spy.count(), 1);
        }
    }
};

// The .moc include must follow the classes: they use Q_OBJECT inside a .cpp file, and without
// moc's output here their meta-objects would be undefined at link time.
OST_TEST(PatientMenuTest)
OST_TEST(PatientFileMenuTest)
#include "tst_patienthistorymenu.moc"
