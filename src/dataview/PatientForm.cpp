#include "dataview/PatientForm.h"

#include "app/PatientMenu.h"

#include <cstdio>

PatientForm::PatientForm(PatientMenu *menu, QWidget *parent)
    : ViewPage(menu, parent)
{
    // Close, exit and the View rows reach the page through its base.
    if (!menu)
        return;
    connect(menu, &PatientMenu::FileSave, this, &PatientForm::slotSave);
    connect(menu, &PatientMenu::FilePrint, this, &PatientForm::slotPrint);
    connect(menu, &PatientMenu::ShowPatient, this, &PatientForm::slotShowPatient);
    connect(menu, &PatientMenu::AddNewPatient, this, &PatientForm::slotAddPatient);
    connect(menu, &PatientMenu::GoToPatient, this, &PatientForm::GoToPatient);
    connect(menu, &PatientMenu::GoToFirstVisit, this, &PatientForm::GoToFirstVisit);
    connect(menu, &PatientMenu::GoToNextVisit, this, &PatientForm::GoToNextVisit);
    connect(menu, &PatientMenu::GoToLastVisit, this, &PatientForm::GoToLastVisit);
    connect(menu, &PatientMenu::GoToQuery, this, &PatientForm::GoToQuery);
    showMode = menu->currentMode();
    // Nothing is selected yet.
    menu->setEnablePatientMenu(false, false, false, false, false, false);
}

void PatientForm::slotSave()
{
    std::fputs("Save...\n", stdout);
    std::fflush(stdout);
}

void PatientForm::slotPrint()
{
    std::fputs("Print...\n", stdout);
    std::fflush(stdout);
}
