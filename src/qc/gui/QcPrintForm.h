#pragma once

#include "qc/gui/QcListPrintOptions.h"
#include "ui_QcPrintForm.h"

#include <QDialog>

#include <memory>

// The options asked before the query list of a site is printed, saved as PDF
// or made into a PDF to be mailed: the title, the drawing options and, for
// a PDF, the file, which is checked before the dialog closes.
class QcPrintForm : public QDialog, public Ui::QcPrintForm
{
    Q_OBJECT
public:
    enum QcPrintMode { PrintToPrinter = 0, PrintToPdf = 1 };

    explicit QcPrintForm(QWidget *parent = nullptr);
    ~QcPrintForm() override;

    void setMode(QcPrintMode mode);
    QcPrintMode mode() const { return QcPrintMode(options->mode()); }
    void setPdfFileName(const QString &name);
    QString getPdfFileName() const;
    void setDefaultTitle(const QString &title);
    QString getTitleName() const;
    bool isPrintIcon() const;
    bool isLineSeparated() const;
    bool isLandscape() const;
    // A fixed sample list printed with the chosen options->
    void testPrint();
    // OK asks before it replaces an existing PDF file.
    bool isConfirmReplace() const { return options->confirmReplace; }

public slots:
    void slotOK();
    void slotCancel();
    void slotChooseFile();
    void slotEnableOK();
    void slotFileChanged();

private:
    std::unique_ptr<QcListPrintOptions> options;
};
