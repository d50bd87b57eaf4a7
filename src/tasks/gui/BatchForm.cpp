#include "tasks/gui/BatchForm.h"

#include "model/Study.h"

BatchForm::BatchForm(QWidget *parent)
    : QDialog(parent)
{ }
