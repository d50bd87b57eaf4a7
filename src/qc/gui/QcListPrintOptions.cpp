/*
 * Does the work behind the print dialogs' widgets, in mode 0 for a printer and in mode 1 for a PDF
 * file. The file name comes from the field or, in the web client, from a stored full path, and
 * decides whether OK is enabled. confirmReplace ties the steps together: a changed name or a
 * cancel sets it, a choice in the save-file dialog clears it, and ok acts on it.
 */
#include "qc/gui/QcListPrintOptions.h"

#include "util/ClientModes.h"
#include "util/SearchTerms.h"
#include "util/gui/FileDialogs.h"
#include "widgets/AskForm.h"
#include "widgets/ChosenNameField.h"
#include "widgets/MesgForm.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>

namespace {
const QString clientName = QStringLiteral("Ostrella");
}

QcListPrintOptions::QcListPrintOptions(const Widgets &widgets, const char *ctx, const char *print, const char *pdf)
    : w(widgets)
    , context(ctx)
    , printSuffix(print)
    , pdfSuffix(pdf)
{ }

QString QcListPrintOptions::tr(const char *text) const
{
    return QCoreApplication::translate(context, text);
}

void QcListPrintOptions::setMode(int m)
{
    // Stored before enableOK runs at the end, which acts in mode 1 only.
    printMode = m;
    if (m == 0) {
        w.pdfBox->hide();
        w.paperChk->hide();
        w.okBtn->setEnabled(true);
        w.okBtn->setText(tr("&Print"));
        w.dialog->setWindowTitle(clientName + tr(printSuffix));
        return;
    }
    w.pdfBox->show();
    w.paperChk->show();
    w.okBtn->setEnabled(false);
    if (isWebClient()) {
        w.fileBtn->hide();
        w.fileName->setEnabled(false);
        w.okBtn->setText(tr("&Send"));
        w.dialog->setWindowTitle(clientName + tr(" - Email"));
    } else {
        w.fileBtn->show();
        w.fileName->setEnabled(true);
        w.okBtn->setText(tr("&Save"));
        w.dialog->setWindowTitle(clientName + tr(pdfSuffix));
    }
    enableOK();
}

void QcListPrintOptions::setPdfFileName(const QString &name)
{
    if (isWebClient()) {
        // Stored before the field changes, because that change can run enableOK, which reads the
        // path. For "/tmp/list.pdf" the field shows just "list.pdf".
        fullPdfPath = name;
        w.fileName->setText(QFileInfo(name).fileName());
    } else {
        w.fileName->setText(name);
    }
}

QString QcListPrintOptions::getPdfFileName() const
{
    if (isWebClient() && !fullPdfPath.isEmpty())
        return fullPdfPath;
    // The file the user named, the white space inside its name kept: only
    // the blanks typed around it go.
    return ChosenName::of(w.fileName);
}

void QcListPrintOptions::setDefaultTitle(const QString &title)
{
    w.titleName->setPlainText(title);
}

QString QcListPrintOptions::getTitleName() const
{
    return w.titleName->toPlainText();
}

bool QcListPrintOptions::isPrintIcon() const
{
    return w.iconChk->isChecked();
}

bool QcListPrintOptions::isLineSeparated() const
{
    return w.lineChk->isChecked();
}

bool QcListPrintOptions::isLandscape() const
{
    return w.paperChk->isChecked();
}

void QcListPrintOptions::enableOK()
{
    // A printer run needs no file name, so its OK button is left alone.
    if (printMode == 1)
        w.okBtn->setEnabled(!getPdfFileName().isEmpty());
}

void QcListPrintOptions::fileChanged()
{
    enableOK();
    confirmReplace = true;
}

void QcListPrintOptions::chooseFile()
{
    const QString path = getSaveFileName(w.dialog, clientName + tr(" - Save File"), QString(), tr("PDF File (*.pdf)"));
    // A new text in the field sets confirmReplace through fileChanged, so the flag can be cleared
    // only after this call.
    if (!putChosenName(w.dialog, w.fileName, path))
        return;
    // The save-file dialog has asked before an existing file is replaced.
    confirmReplace = false;
}

void QcListPrintOptions::cancel()
{
    confirmReplace = true;
}

bool QcListPrintOptions::ok()
{
    if (printMode == 1) {
        const QString name = getPdfFileName();
        QString error;
        // Checked first, so that nobody is asked about replacing a file that cannot be written.
        if (!isFileWritable(name, error, true)) {
            MesgForm mesg(w.dialog);
            mesg.setWindowTitle(w.dialog->windowTitle());
            mesg.setIcon(QMessageBox::Critical);
            mesg.setMesg(error + QStringLiteral("<br>") + name.toHtmlEscaped(), true);
            mesg.resize(mesg.sizeHint() + QSize(20, 20));
            mesg.exec();
            return false;
        }
        // Any answer but 1 returns to the dialog with confirmReplace still set, so the next OK
        // asks again.
        if (confirmReplace && QFileInfo::exists(name)) {
            AskForm ask(w.dialog);
            ask.setButtonLabel(tr("&Yes"), tr("&No"));
            ask.setMesg(w.dialog->windowTitle(), tr("'%1' already exists.").arg(name.toHtmlEscaped()),
                tr("Do you want to replace it?"), true);
            ask.resize(ask.sizeHint() + QSize(20, 20));
            if (ask.exec() != 1)
                return false;
            w.dialog->activateWindow();
        }
    }
    // A choice made in the save-file dialog skips the question for one accepted OK only.
    confirmReplace = true;
    return true;
}
