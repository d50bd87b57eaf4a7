/*
 * Collects the title and, in PdfMode, the file for a status report, and closes with accept() once
 * the choices hold. setMode() switches the form between printing and PDF output. In PdfMode each
 * change of the name field runs slotFileChanged(), which sets OK's state and turns the replace
 * question back on. Call setMode() before setPdfFileName(): PdfMode disables OK, and a later text
 * change is what enables it.
 */
#include "status/StatusPrintForm.h"

#include "app/core/AppInfo.h"
#include "util/ClientModes.h"
#include "util/SearchTerms.h"
#include "util/gui/FileDialogs.h"
#include "widgets/AskForm.h"
#include "widgets/ChosenNameField.h"
#include "widgets/MesgForm.h"

#include <QFileInfo>

StatusPrintForm::StatusPrintForm(QWidget *parent)
    : QDialog(parent)
{
    setupUi(this);
    // Closing this form does not count towards the application quitting with its last window.
    setAttribute(Qt::WA_QuitOnClose, false);
    setModal(true);
    askReplace = true;
    okBtn->setDefault(true);
    mode = PrintMode;
    setMode(PrintMode);
    connect(okBtn, &QPushButton::clicked, this, &StatusPrintForm::slotOK);
    connect(cancelBtn, &QPushButton::clicked, this, &StatusPrintForm::slotCancel);
    connect(fileBtn, &QToolButton::clicked, this, &StatusPrintForm::slotChooseFile);
    connect(fileName, &QLineEdit::textChanged, this, &StatusPrintForm::slotFileChanged);
    setMinimumSize(450, 280);
    resize(minimumSize());
}

StatusPrintForm::~StatusPrintForm() = default;

void StatusPrintForm::setMode(StatusPrintMode m)
{
    mode = m;
    const QString product = AppInfo::clientName();
    if (m == PrintMode) {
        pdfBox->hide();
        okBtn->setEnabled(true);
        okBtn->setText(tr("&Print"));
        setWindowTitle(product + tr(" - Print"));
        return;
    }
    pdfBox->show();
    okBtn->setEnabled(false);
    // In the web client the user cannot pick a file, so the name comes from setPdfFileName().
    if (isWebClient()) {
        fileBtn->hide();
        fileName->setEnabled(false);
        okBtn->setText(tr("&Send"));
        setWindowTitle(product + tr(" - Email"));
    } else {
        fileBtn->show();
        fileName->setEnabled(true);
        okBtn->setText(tr("&Save"));
        setWindowTitle(product + tr(" - Save As PDF"));
    }
}

void StatusPrintForm::setDefaultTitle(const QString &text)
{
    titleName->setPlainText(text);
}

void StatusPrintForm::setPdfFileName(const QString &path)
{
    if (isWebClient()) {
        // Stored before the text is set, because setText() can run slotFileChanged(), which reads
        // the path back through getPdfFileName(). The field shows just the last part:
        // "/tmp/a/status.pdf" appears as "status.pdf".
        fullPdfPath = path;
        fileName->setText(QFileInfo(path).fileName());
    } else {
        fileName->setText(path);
    }
}

QString StatusPrintForm::getPdfFileName() const
{
    if (isWebClient() && !fullPdfPath.isEmpty())
        return fullPdfPath;
    // The file the user named, the white space inside its name kept: only
    // the blanks typed around it go.
    return ChosenName::of(fileName);
}

QString StatusPrintForm::getTitleName() const
{
    // Keeps the first line break and turns later ones into spaces, so the title has at most two
    // lines: "A\nB\nC" gives "A\nB C". Trimming first stops leading blank lines from using up that
    // break.
    QString text = titleName->toPlainText().trimmed();
    const int first = int(text.indexOf(QLatin1Char('\n')));
    if (first >= 0) {
        for (int i = first + 1; i < text.size(); ++i) {
            if (text.at(i) == QLatin1Char('\n'))
                text[i] = QLatin1Char(' ');
        }
    }
    return text;
}

void StatusPrintForm::slotOK()
{
    if (mode == PdfMode) {
        const QString name = getPdfFileName();
        QString error;
        // A failed check or a refused replacement returns without accept(), so the form stays open
        // for another name.
        if (!isFileWritable(name, error, true)) {
            MesgForm mesg(this);
            mesg.setWindowTitle(windowTitle());
            mesg.setIcon(QMessageBox::Critical);
            // The name is escaped because the message contains markup.
            mesg.setMesg(error + QStringLiteral("<br>") + name.toHtmlEscaped(), true);
            mesg.setMinimumSize(mesg.sizeHint() + QSize(20, 20));
            mesg.setModal(true);
            mesg.exec();
            return;
        }
        if (askReplace && QFileInfo::exists(name)) {
            AskForm ask(this);
            ask.setButtonLabel(tr("&Yes"), tr("&No"));
            ask.setMesg(windowTitle(), tr("'%1' already exists.").arg(name.toHtmlEscaped()),
                tr("Do you want to replace it?"), true);
            ask.setMinimumSize(ask.sizeHint() + QSize(20, 20));
            ask.setModal(true);
            if (ask.exec() != 1)
                return;
            activateWindow();
        }
    }
    // Reset so that the next use of the form asks again.
    askReplace = true;
    accept();
}

void StatusPrintForm::slotCancel()
{
    askReplace = true;
    reject();
}

void StatusPrintForm::slotChooseFile()
{
    const QString path
        = getSaveFileName(this, AppInfo::clientName() + tr(" - Save File"), QString(), tr("PDF File (*.pdf)"));
    // The flag is cleared after the name is in the field, since a text change there sets it back
    // to true.
    if (!putChosenName(this, fileName, path))
        return;
    // The save-file dialog has asked about replacing the file itself.
    askReplace = false;
}

void StatusPrintForm::slotEnableOK()
{
    if (mode == PdfMode)
        okBtn->setEnabled(!getPdfFileName().isEmpty());
}

void StatusPrintForm::slotFileChanged()
{
    slotEnableOK();
    askReplace = true;
}
