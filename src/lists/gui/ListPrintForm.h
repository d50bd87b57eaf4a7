#pragma once

#include "lists/gui/common/PdfFileField.h"
#include "ui_ListPrintForm.h"

#include <QDialog>
#include <QString>

#include <memory>

// Asked before the List tab prints the listed records' pages or writes them
// to a PDF file (sent by e-mail in the web client): which pages, which CRF
// images and, for a file, its name. One dialog per request; the caller
// reads the choices after OK.
class ListPrintForm : public QDialog, public Ui::ListPrintForm
{
    Q_OBJECT
public:
    ListPrintForm(bool saveToFile, QWidget *parent = nullptr);

    void setPdfFileName(const QString &path);
    QString getPdfFileName() const;
    // 3 for all pages of the list, 0 for the current one.
    int getPlateOpt() const;
    int getPrintOpt() const;
    // 2 for file output, 0 for printing.
    int getOutputOpt() const;
    bool isSaveToFile() const { return saveToFile; }
    bool printAllImages() const;

public slots:
    void slotOK();
    void slotCancel();
    void slotEnableOK();
    void slotChooseFile();
    void slotFileChanged();

private:
    bool saveToFile;
    std::unique_ptr<PdfFileField> pdfFile;
};
