#include "output/gui/DispForm.h"

#include "output/gui/EmailForm.h"

DispForm::DispForm(QWidget *parent)
    : DisplayForm(parent)
{ }
