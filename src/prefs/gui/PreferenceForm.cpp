#include "prefs/gui/PreferenceForm.h"

PreferenceForm::PreferenceForm(QWidget *parent)
    : QDialog(parent)
{ }

void PreferenceForm::clearEcPref() { }
