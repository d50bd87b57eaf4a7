#include "lists/gui/ListPrintForm.h"

#include "lists/gui/common/SaveFileChecks.h"
#include "util/ClientModes.h"

#include <QFileInfo>

ListPrintForm::ListPrintForm(bool toFile, QWidget *parent)
    : QDialog(parent)
    , saveToFile(toFile)
{
    setupUi(this);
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
    if (isWebClient()) {
        pdfPath = path;
        fileName->setText(QFileInfo(path).fileName());
    } else {
        fileName->setText(path);
    }
    // An unchanged text sends no signal: OK still follows the name.
    slotEnableOK();
}

QString ListPrintForm::getPdfFileName() const
{
    if (isWebClient() && !pdfPath.isEmpty())
        return pdfPath;
    return fileName->text().simplified();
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
    if (saveToFile && getPdfFileName().isEmpty()) {
        okBtn->setEnabled(false);
        okBtn->setDefault(false);
        cancelBtn->setDefault(true);
    } else {
        okBtn->setEnabled(true);
        cancelBtn->setDefault(false);
        okBtn->setDefault(true);
    }
}

void ListPrintForm::slotFileChanged()
{
    slotEnableOK();
    confirmOverwrite = true;
}

void ListPrintForm::slotChooseFile()
{
    const QString name = SaveFileChecks::choosePdfFile(this);
    if (name.isEmpty())
        return;
    fileName->setText(name);
    // The file dialog has asked about replacing it already.
    confirmOverwrite = false;
}

void ListPrintForm::slotCancel()
{
    confirmOverwrite = true;
    reject();
}

void ListPrintForm::slotOK()
{
    if (saveToFile) {
        const QString name = getPdfFileName();
        if (!SaveFileChecks::isWritable(this, name))
            return;
        if (confirmOverwrite && QFileInfo::exists(name) && !SaveFileChecks::confirmReplace(this, name))
            return;
    }
    confirmOverwrite = true;
    accept();
}
