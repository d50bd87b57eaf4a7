#pragma once

#include "lists/gui/common/PdfFileField.h"
#include "ui_FaxPrintForm.h"

#include <QDialog>
#include <QString>

#include <memory>

// The fax view's print and save options: which new pages (the page on
// screen, all pages of its fax, all faxes of the list) and, when saving,
// the PDF file to write. It checks that the file can be written and asks
// before replacing a typed name's existing file.
class FaxPrintForm : public QDialog, public Ui::FaxPrintForm
{
    Q_OBJECT
public:
    explicit FaxPrintForm(bool saveToFile, QWidget *parent = nullptr);

    void setPdfFileName(const QString &name);
    QString getPdfFileName() const;
    bool isSaveToFile() const { return saveToFile; }
    // 0 the page on screen, 1 all pages of its fax, 3 all faxes.
    int getPlateOpt() const;
    // Bit 1 the data page, bit 4 the page images; 4 when neither.
    int getPrintOpt() const;
    // 0 print; 2 (3 with field colours) save as PDF.
    int getOutputOpt() const;

    // In tests a queued "FaxPrintForm" answer stands for the user: 0 cancels;
    // 1, 2 and 3 choose the page on screen, its fax or all faxes and press OK.
    int exec() override;

public slots:
    void slotOK();
    void slotCancel();
    void slotChooseFile();
    void slotEnableOK();
    void slotFileChanged();

private:
    bool saveToFile = false;
    std::unique_ptr<PdfFileField> pdfFile;
};
