/*
 * Runs the file name part of a dialog that prints, saves or sends a PDF. setUpDialog() picks one
 * of these three forms, and enableOK() then ties the OK button to the name. confirmOverwrite links
 * the remaining steps: a changed name sets it, a file picked in the file dialog clears it, and
 * acceptFile() reads it before the dialog may close.
 */
#include "lists/gui/common/PdfFileField.h"

#include "lists/gui/common/SaveFileChecks.h"
#include "util/ClientModes.h"
#include "util/gui/FileDialogs.h"
#include "widgets/ChosenNameField.h"

#include <QCoreApplication>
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

void PdfFileField::setUpDialog(QWidget *pdfBox, QWidget *fileBtn)
{
    // The texts stay the dialog's own to translate.
    const char *context = dialog->metaObject()->className();
    const auto tr = [context](const char *text) { return QCoreApplication::translate(context, text); };
    dialog->setAttribute(Qt::WA_QuitOnClose, false);
    dialog->setModal(true);
    pdfBox->setVisible(saveToFile);

    const QString client = QStringLiteral("Ostrella");
    if (saveToFile && isWebClient()) {
        okBtn->setText(tr("&Send"));
        dialog->setWindowTitle(client + tr(" - Email"));
        fileBtn->hide();
        fileName->setEnabled(false);
    } else if (saveToFile) {
        okBtn->setText(tr("&Save"));
        dialog->setWindowTitle(client + tr(" - Save As PDF"));
        fileBtn->show();
        fileName->setEnabled(true);
    } else {
        okBtn->setText(tr("&Print..."));
        dialog->setWindowTitle(client + tr(" - Page Setup"));
    }

    // When saving, OK starts disabled and Cancel is the default, until enableOK() finds a name.
    // Printing needs no name, so OK is ready at once.
    okBtn->setEnabled(!saveToFile);
    okBtn->setDefault(!saveToFile);
    cancelBtn->setDefault(saveToFile);
}

void PdfFileField::setPdfFileName(const QString &path)
{
    // A web client sees only the file's name, and the full path is kept aside: "/tmp/a/form.pdf"
    // shows as "form.pdf", while getPdfFileName() still returns the whole path.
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
    // The file the user named, the white space inside its name kept: only
    // the blanks typed around it go.
    return ChosenName::of(fileName);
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
    // Filling the box can lead to fileChanged(), which sets confirmOverwrite, so the flag may be
    // cleared only afterwards. A choice that is not taken leaves it as it was.
    if (!putChosenName(dialog, fileName, SaveFileChecks::choosePdfFile(dialog)))
        return;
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
    // Set again for the next use, when the file just accepted may already exist.
    confirmOverwrite = true;
    return true;
}
