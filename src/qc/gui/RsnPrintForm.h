#pragma once

#include "qc/gui/QcListPrintOptions.h"
#include "ui_RsnPrintForm.h"

#include <QDialog>

#include <memory>

// The options asked before the reason list of a site is printed, saved as PDF
// or made into a PDF to be mailed: the title, the drawing options and, for
// a PDF, the file, which is checked before the dialog closes.
class RsnPrintForm : public QDialog, public Ui::RsnPrintForm
{
    Q_OBJECT
public:
    enum RsnPrintMode { PrintToPrinter = 0, PrintToPdf = 1 };

    explicit RsnPrintForm(QWidget *parent = nullptr);
    ~RsnPrintForm() override;

    void setMode(RsnPrintMode mode);
    RsnPrintMode mode() const { return RsnPrintMode(options->mode()); }
    void setPdfFileName(const QString &name);
    QString getPdfFileName() const;
    void setDefaultTitle(const QString &title);
    QString getTitleName() const;
    bool isPrintIcon() const;
    bool isLineSeparated() const;
    bool isLandscape() const;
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
