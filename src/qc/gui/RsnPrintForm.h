#pragma once

#include "qc/gui/QcListPrintDialog.h"
#include "ui_RsnPrintForm.h"

// The options asked before the reason list of a site is printed, saved as PDF
// or made into a PDF to be mailed: the title, the drawing options and, for
// a PDF, the file, which is checked before the dialog closes.
class RsnPrintForm : public QcListPrintDialog, public Ui::RsnPrintForm
{
    Q_OBJECT
public:
    enum RsnPrintMode { PrintToPrinter = 0, PrintToPdf = 1 };

    explicit RsnPrintForm(QWidget *parent = nullptr);
    ~RsnPrintForm() override;

    void setMode(RsnPrintMode mode);
    RsnPrintMode mode() const { return RsnPrintMode(options->mode()); }
};
