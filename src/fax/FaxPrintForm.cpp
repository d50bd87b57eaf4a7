/*
 * Fits one form to either printing or saving, and turns the checked buttons into option numbers
 * for the caller. The slots pass the file name work on to PdfFileField, and OK closes the dialog
 * only once that helper accepts the file. A queued test answer runs the same slots as a click, so
 * both ways end through the same checks.
 */
#include "fax/FaxPrintForm.h"

#include "widgets/ModalSeam.h"

FaxPrintForm::FaxPrintForm(bool toFile, QWidget *parent)
    : QDialog(parent)
    , saveToFile(toFile)
{
    setupUi(this);
    // The helper is given widgets that setupUi() creates, so it is built after that call.
    pdfFile = std::make_unique<PdfFileField>(this, fileName, okBtn, cancelBtn, saveToFile);
    pdfFile->setUpDialog(pdfBox, fileBtn);
    if (saveToFile) {
        resize(380, 300);
        printBox->setTitle(tr("Save Options"));
    } else {
        resize(360, 200);
        printBox->setTitle(tr("Print Options"));
    }
    dataChk->setChecked(false);
    imageChk->setChecked(true);
    colorChk->setChecked(false);
    colorChk->hide();
    dataChk->hide();
    connect(okBtn, &QPushButton::clicked, this, &FaxPrintForm::slotOK);
    connect(cancelBtn, &QPushButton::clicked, this, &FaxPrintForm::slotCancel);
    connect(fileBtn, &QToolButton::clicked, this, &FaxPrintForm::slotChooseFile);
    connect(dataChk, &QCheckBox::toggled, this, &FaxPrintForm::slotEnableOK);
    connect(imageChk, &QRadioButton::toggled, this, &FaxPrintForm::slotEnableOK);
    connect(fileName, &QLineEdit::textChanged, this, &FaxPrintForm::slotFileChanged);
}

void FaxPrintForm::setPdfFileName(const QString &name)
{
    pdfFile->setPdfFileName(name);
}

QString FaxPrintForm::getPdfFileName() const
{
    return pdfFile->getPdfFileName();
}

int FaxPrintForm::getPlateOpt() const
{
    if (faxChk->isChecked())
        return 1;
    return allChk->isChecked() ? 3 : 0;
}

int FaxPrintForm::getPrintOpt() const
{
    int opt = 0;
    if (dataChk->isChecked())
        opt |= 1;
    if (imageChk->isChecked())
        opt |= 4;
    // No bit set still means the page images: 0 becomes 4. Both boxes checked give 1 | 4 = 5.
    return opt ? opt : 4;
}

int FaxPrintForm::getOutputOpt() const
{
    if (!saveToFile)
        return 0;
    return colorChk->isChecked() ? 3 : 2;
}

void FaxPrintForm::slotEnableOK()
{
    pdfFile->enableOK();
}

void FaxPrintForm::slotFileChanged()
{
    pdfFile->fileChanged();
}

void FaxPrintForm::slotChooseFile()
{
    pdfFile->chooseFile();
}

void FaxPrintForm::slotCancel()
{
    pdfFile->cancel();
    reject();
}

void FaxPrintForm::slotOK()
{
    if (!pdfFile->acceptFile())
        return;
    if (saveToFile)
        activateWindow();
    accept();
}

int FaxPrintForm::exec()
{
    int answer = 0;
    if (ModalSeam::takeNextAnswer(QStringLiteral("FaxPrintForm"), &answer)) {
        ModalSeam::noteShown(QStringLiteral("FaxPrintForm"), windowTitle(), getPdfFileName());
        if (answer <= 0) {
            slotCancel();
            return result();
        }
        (answer == 2 ? faxChk : answer == 3 ? allChk : imageChk)->setChecked(true);
        // Wipes the result of an earlier run: when slotOK() stops at a refused file, the caller
        // gets Rejected and not an old Accepted.
        setResult(QDialog::Rejected);
        slotOK();
        return result();
    }
    return QDialog::exec();
}
