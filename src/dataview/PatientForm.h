#pragma once

#include "app/ViewPage.h"
#include "entry/EdcLock.h"

class DataForm;
class PatientMenu;

// The Patients view. Until it is built it shows nothing.
class PatientForm : public ViewPage
{
    Q_OBJECT
public:
    PatientForm(PatientMenu *menu, QWidget *parent = nullptr);

    void setDataWin(DataForm *form) { dataWin = form; }
    int currentMode() const { return showMode; }
    void slotShowPatient(int mode) { showMode = mode; }
    int showMode = 0;
    DataForm *dataWin = nullptr;

public slots:
    void slotLockModeChanged(EDC_Lock) { }
    // Until the view is built saving and printing only say so.
    void slotSave();
    void slotPrint();
    void slotAddPatient() { }
    void GoToPatient() { note(QStringLiteral("GoToPatient")); }
    void GoToFirstVisit() { note(QStringLiteral("GoToFirstVisit")); }
    void GoToNextVisit() { note(QStringLiteral("GoToNextVisit")); }
    void GoToLastVisit() { note(QStringLiteral("GoToLastVisit")); }
    void GoToQuery() { note(QStringLiteral("GoToQuery")); }
};
