#include "lists/gui/common/PdfFileField.h"

#include "lists/gui/common/SaveFileChecks.h"
#include "util/ClientModes.h"

#include <QDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>

PdfFileField::PdfFileField(
    QDialog *dialog, QLineEdit *fileName, QPushButton *okBtn, QPushButton *cancelBtn, bool saveToFile)
    : dialog(dialog)
    , fileName(fileName)
    , okBtn(okBtn)
    , cancelBtn(cancelBtn)
    , saveToFile(saveToFile)
{ }

void PdfFileField::setPdfFileName(const QString &path)
{
    if (isWebClient()) {
        pdfPath = path;
        fileName->setText(QFileInfo(path).fileName());
    } else {
        fileName->setText(path);
    }
    // An unchanged text sends no signal: OK still follows the name.
    enableOK();
}

QString PdfFileField::getPdfFileName() const
{
    if (isWebClient() && !pdfPath.isEmpty())
        return pdfPath;
    return fileName->text().simplified();
}

void PdfFileField::enableOK()
{
    const bool off = saveToFile && getPdfFileName().isEmpty();
    okBtn->setEnabled(!off);
    okBtn->setDefault(!off);
    cancelBtn->setDefault(off);
}

void PdfFileField::fileChanged()
{
    enableOK();
    confirmOverwrite = true;
}

void PdfFileField::chooseFile()
{
    const QString name = SaveFileChecks::choosePdfFile(dialog);
    if (name.isEmpty())
        return;
    fileName->setText(name);
    // The file dialog has asked about replacing it already.
    confirmOverwrite = false;
}

bool PdfFileField::acceptFile()
{
    if (saveToFile) {
        const QString name = getPdfFileName();
        if (!SaveFileChecks::isWritable(dialog, name))
            return false;
        if (confirmOverwrite && QFileInfo::exists(name) && !SaveFileChecks::confirmReplace(dialog, name))
            return false;
    }
    confirmOverwrite = true;
    return true;
}
