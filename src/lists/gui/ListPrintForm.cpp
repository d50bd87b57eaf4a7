/*
 * Collects the print choices and leaves the work on the file name to a PdfFileField, to which the
 * file slots simply forward. OK closes the dialog only when acceptFile() agrees, while Cancel
 * informs the helper first and then rejects. The plate and image getters read the check boxes when
 * called, and the output choice is fixed at construction.
 */
#include "lists/gui/ListPrintForm.h"

ListPrintForm::ListPrintForm(bool toFile, QWidget *parent)
    : QDialog(parent)
    , saveToFile(toFile)
{
    setupUi(this);
    // Has to follow setupUi(), which creates the widgets handed over here.
    pdfFile = std::make_unique<PdfFileField>(this, fileName, okBtn, cancelBtn, saveToFile);
    pdfFile->setUpDialog(pdfBox, fileBtn);

    connect(okBtn, &QPushButton::clicked, this, &ListPrintForm::slotOK);
    connect(cancelBtn, &QPushButton::clicked, this, &ListPrintForm::slotCancel);
    connect(fileBtn, &QToolButton::clicked, this, &ListPrintForm::slotChooseFile);
    connect(fileName, &QLineEdit::textChanged, this, &ListPrintForm::slotFileChanged);
}

void ListPrintForm::setPdfFileName(const QString &path)
{
    pdfFile->setPdfFileName(path);
}

QString ListPrintForm::getPdfFileName() const
{
    return pdfFile->getPdfFileName();
}

int ListPrintForm::getPlateOpt() const
{
    return allChk->isChecked() ? 3 : 0;
}

int ListPrintForm::getPrintOpt() const
{
    return 4;
}

int ListPrintForm::getOutputOpt() const
{
    return saveToFile ? 2 : 0;
}

bool ListPrintForm::printAllImages() const
{
    return allimgChk->isChecked();
}

void ListPrintForm::slotEnableOK()
{
    pdfFile->enableOK();
}

void ListPrintForm::slotFileChanged()
{
    pdfFile->fileChanged();
}

void ListPrintForm::slotChooseFile()
{
    pdfFile->chooseFile();
}

void ListPrintForm::slotCancel()
{
    pdfFile->cancel();
    reject();
}

void ListPrintForm::slotOK()
{
    if (pdfFile->acceptFile())
        accept();
}
