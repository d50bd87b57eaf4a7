#include "output/gui/DispForm.h"

DispForm::DispForm(QWidget *parent)
    : DisplayForm(parent)
{ }
