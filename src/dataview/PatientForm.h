#pragma once

#include "app/ViewPage.h"
#include "entry/EdcLock.h"

class DataForm;

// The Patients view. Until it is built it shows nothing.
class PatientForm : public ViewPage
{
    Q_OBJECT
public:
    PatientForm(ViewMenuSet *menu, QWidget *parent = nullptr)
        : ViewPage(menu, parent)
    { }

    void setDataWin(DataForm *form) { dataWin = form; }
    int currentMode() const { return showMode; }
    void slotShowPatient(int mode) { showMode = mode; }
    int showMode = 0;
    DataForm *dataWin = nullptr;

public slots:
    void slotLockModeChanged(EDC_Lock) { }
};
