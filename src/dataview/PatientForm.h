#pragma once

#include "app/ViewPage.h"

// The Patients view. Until it is built it shows nothing.
class PatientForm : public ViewPage
{
    Q_OBJECT
public:
    PatientForm(ViewMenuSet *menu, QWidget *parent = nullptr)
        : ViewPage(menu, parent)
    { }

    int currentMode() const { return showMode; }
    void slotShowPatient(int mode) { showMode = mode; }
    int showMode = 0;
};
