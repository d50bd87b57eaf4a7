/*
 * Builds the form, then hands its widgets to the base dialog; setupUi must run first, because
 * takeWidgets is given the pointers it fills in.
 */
#include "qc/gui/RsnPrintForm.h"

RsnPrintForm::RsnPrintForm(QWidget *parent)
    : QcListPrintDialog(parent)
{
    setupUi(this);
    takeWidgets(
        QcListPrintOptions::Widgets { this, titleName, iconChk, lineChk, paperChk, pdfBox, fileName, fileBtn, okBtn },
        cancelBtn, "RsnPrintForm", QT_TRANSLATE_NOOP("RsnPrintForm", " - Print"),
        QT_TRANSLATE_NOOP("RsnPrintForm", " - Save As PDF"));
}

RsnPrintForm::~RsnPrintForm() = default;

void RsnPrintForm::setMode(RsnPrintMode m)
{
    options->setMode(m);
}
