/*
 * Builds the menus of the patient list and turns their rows into signals, holding the current Show
 * mode as its one piece of lasting state. Choosing a Show row goes through setShowMode, which
 * stores the mode and emits ShowPatient; the check marks are put right later, when the menu next
 * opens. The Patient menu starts disabled, and setEnablePatientMenu sets its rows one by one.
 * Without a menu bar nothing is built and the bar pointers stay null, which slotAboutToShow and
 * setEnablePatientMenu test for.
 */
#include "app/menus/PatientMenu.h"

#include <QAction>
#include <QMenu>

PatientMenu::PatientMenu(QMenuBar *bar)
    : ViewMenuSet(bar)
{
    // Created without a parent, so no QObject parent deletes it; the destructor does.
    popup = new QMenu;
    popup->setMouseTracking(true);
    if (bar)
        setupMenus();
}

PatientMenu::~PatientMenu()
{
    delete popup;
}

void PatientMenu::setupMenus()
{
    fileBar = buildMenu(tr(" &File "), EDC_PatientFileMenu_LABEL, EDC_PatientFileMenu_COUNT,
        { EDC_PatientFileSave, EDC_PatientFilePrint, EDC_PatientFilePassword, EDC_PatientFileCloseStudy });
    // QList::at needs a valid index, so the rows are connected only when the menu holds all of
    // them. With a different count none is connected, rather than some.
    if (fileBar->rows.count() == EDC_PatientFileMenu_COUNT) {
        const QList<QAction *> &rows = fileBar->rows;
        connect(rows.at(EDC_PatientFileSave), &QAction::triggered, this, &PatientMenu::slotFileSave);
        connect(rows.at(EDC_PatientFilePrint), &QAction::triggered, this, &PatientMenu::slotFilePrint);
        connect(rows.at(EDC_PatientFilePreference), &QAction::triggered, this, &PatientMenu::slotFilePreference);
        connect(rows.at(EDC_PatientFilePassword), &QAction::triggered, this, &PatientMenu::slotChangePassword);
        connect(rows.at(EDC_PatientFileCloseStudy), &QAction::triggered, this, &PatientMenu::slotCloseStudy);
        connect(rows.at(EDC_PatientFileExit), &QAction::triggered, this, &PatientMenu::slotLogoutTool);
    }

    buildViewMenu();

    showBar = buildMenu(tr(" &Show "), EDC_PatientShowMenu_LABEL, EDC_PatientShowMenu_COUNT, { EDC_PatientShowAll });
    setRowsCheckable(showBar->rows, 0, EDC_PatientShowMenu_COUNT - 1);
    if (showBar->rows.count() == EDC_PatientShowMenu_COUNT) {
        const QList<QAction *> &rows = showBar->rows;
        connect(rows.at(EDC_PatientShowAll), &QAction::triggered, this, &PatientMenu::slotShowAllPatient);
        connect(rows.at(EDC_PatientShowComplete), &QAction::triggered, this, &PatientMenu::slotShowComplete);
        connect(rows.at(EDC_PatientShowIncomplete), &QAction::triggered, this, &PatientMenu::slotShowIncomplete);
        connect(rows.at(EDC_PatientShowWithQuery), &QAction::triggered, this, &PatientMenu::slotShowWithQuery);
    }
    // Connected to the menu, not to a row, so it needs no count check; the slot loops over the
    // rows there are.
    connect(showBar->menu, &QMenu::aboutToShow, this, &PatientMenu::slotAboutToShow);

    patientBar = buildMenu(tr(" &Patient"), EDC_PatientPatientMenu_LABEL, EDC_PatientPatientMenu_COUNT,
        { EDC_PatientAddNew, EDC_PatientGoToPatient, EDC_PatientGoToLastVisit });
    if (patientBar->rows.count() == EDC_PatientPatientMenu_COUNT) {
        const QList<QAction *> &rows = patientBar->rows;
        connect(rows.at(EDC_PatientAddNew), &QAction::triggered, this, &PatientMenu::slotAddNewPatient);
        connect(rows.at(EDC_PatientGoToPatient), &QAction::triggered, this, &PatientMenu::slotGoToPatient);
        connect(rows.at(EDC_PatientGoToFirstVisit), &QAction::triggered, this, &PatientMenu::slotGoToFirstVisit);
        connect(rows.at(EDC_PatientGoToNextVisit), &QAction::triggered, this, &PatientMenu::slotGoToNextVisit);
        connect(rows.at(EDC_PatientGoToLastVisit), &QAction::triggered, this, &PatientMenu::slotGoToLastVisit);
        connect(rows.at(EDC_PatientGoToQuery), &QAction::triggered, this, &PatientMenu::slotGoToQuery);
    }
    // Nothing is selected in the tree yet.
    setBarEnabled(patientBar, false);

    // The Patients view has no study, page or field help of its own.
    buildHelpMenu(false, false);
}

// The mode is stored before the signal goes out, so a receiver that calls currentMode() already
// gets the new one. Choosing the current mode again emits ShowPatient again.
void PatientMenu::setShowMode(EDC_PatientShowMenu mode)
{
    showMode = mode;
    emit ShowPatient(mode);
}

void PatientMenu::slotAboutToShow()
{
    // A plain checkable row toggles its own mark when chosen; each opening
    // leaves exactly the current mode marked.
    if (!showBar)
        return;
    // With showMode at EDC_PatientShowIncomplete (2), row 2 ends up checked and rows 0, 1 and 3
    // unchecked. If the user picks row 2 again, its mark toggles off, and the next opening puts it
    // back.
    for (int i = 0; i < showBar->rows.count(); ++i) {
        QAction *row = showBar->rows.at(i);
        const bool on = i == showMode;
        // setChecked emits toggled but not triggered, so correcting a mark here does not run the
        // Show slots or emit ShowPatient.
        if (row->isChecked() != on)
            row->setChecked(on);
    }
}

void PatientMenu::setEnablePatientMenu(
    bool addNew, bool gotoPatient, bool firstVisit, bool nextVisit, bool lastVisit, bool gotoQuery)
{
    if (!patientBar || patientBar->rows.count() != EDC_PatientPatientMenu_COUNT)
        return;
    // The flags stand in the order of EDC_PatientPatientMenu, so flags[5], gotoQuery, sets row 5,
    // EDC_PatientGoToQuery. The loop runs to the enum's count: a row added there needs its flag
    // here at the same position, or the index passes the end of the array.
    const bool flags[] = { addNew, gotoPatient, firstVisit, nextVisit, lastVisit, gotoQuery };
    for (int i = 0; i < EDC_PatientPatientMenu_COUNT; ++i)
        enableRow(patientBar->rows.at(i), flags[i]);
}
