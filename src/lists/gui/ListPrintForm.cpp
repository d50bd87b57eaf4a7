#include "lists/gui/ListPrintForm.h"

#include "util/ClientModes.h"

ListPrintForm::ListPrintForm(bool toFile, QWidget *parent)
    : QDialog(parent)
    , saveToFile(toFile)
{
    setupUi(this);
    pdfFile = std::make_unique<PdfFileField>(this, fileName, okBtn, cancelBtn, saveToFile);
    setAttribute(Qt::WA_QuitOnClose, false);
    setModal(true);
    pdfBox->setVisible(saveToFile);

    const QString client = QStringLiteral("Ostrella");
    if (saveToFile && isWebClient()) {
        okBtn->setText(tr("&Send"));
        setWindowTitle(client + tr(" - Email"));
        fileBtn->hide();
        fileName->setEnabled(false);
    } else if (saveToFile) {
        okBtn->setText(tr("&Save"));
        setWindowTitle(client + tr(" - Save As PDF"));
        fileBtn->show();
        fileName->setEnabled(true);
    } else {
        okBtn->setText(tr("&Print..."));
        setWindowTitle(client + tr(" - Page Setup"));
    }

    okBtn->setEnabled(!saveToFile);
    okBtn->setDefault(!saveToFile);
    cancelBtn->setDefault(saveToFile);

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
