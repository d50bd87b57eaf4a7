#pragma once

#include "qc/gui/QcListPrintDialog.h"
#include "ui_QcPrintForm.h"

// The options asked before the query list of a site is printed, saved as PDF
// or made into a PDF to be mailed: the title, the drawing options and, for
// a PDF, the file, which is checked before the dialog closes.
class QcPrintForm : public QcListPrintDialog, public Ui::QcPrintForm
{
    Q_OBJECT
public:
    enum QcPrintMode { PrintToPrinter = 0, PrintToPdf = 1 };

    explicit QcPrintForm(QWidget *parent = nullptr);
    ~QcPrintForm() override;

    void setMode(QcPrintMode mode);
    QcPrintMode mode() const { return QcPrintMode(options->mode()); }
    // A fixed sample list printed with the chosen options->
    void testPrint();
};
