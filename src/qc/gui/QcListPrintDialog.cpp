/*
 * Passes button clicks, edits and queries on to one QcListPrintOptions object, which works on the
 * widgets and makes the checks. takeWidgets creates that object and connects the signals, so a
 * derived dialog has to call it before the getters, setters or slots are used.
 */
#include "qc/gui/QcListPrintDialog.h"

#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

QcListPrintDialog::QcListPrintDialog(QWidget *parent)
    : QDialog(parent)
{ }

QcListPrintDialog::~QcListPrintDialog() = default;

void QcListPrintDialog::takeWidgets(const QcListPrintOptions::Widgets &widgets, QPushButton *cancelBtn,
    const char *context, const char *printSuffix, const char *pdfSuffix)
{
    options = std::make_unique<QcListPrintOptions>(widgets, context, printSuffix, pdfSuffix);
    setModal(true);
    setAttribute(Qt::WA_QuitOnClose, false);
    widgets.okBtn->setDefault(true);
    connect(widgets.okBtn, &QPushButton::clicked, this, &QcListPrintDialog::slotOK);
    connect(cancelBtn, &QPushButton::clicked, this, &QcListPrintDialog::slotCancel);
    connect(widgets.fileBtn, &QToolButton::clicked, this, &QcListPrintDialog::slotChooseFile);
    // This signal also fires when code sets a different name, so setPdfFileName updates the OK
    // button as typing does.
    connect(widgets.fileName, &QLineEdit::textChanged, this, &QcListPrintDialog::slotFileChanged);
    options->setMode(0);
}

void QcListPrintDialog::setPdfFileName(const QString &name)
{
    options->setPdfFileName(name);
}

QString QcListPrintDialog::getPdfFileName() const
{
    return options->getPdfFileName();
}

void QcListPrintDialog::setDefaultTitle(const QString &title)
{
    options->setDefaultTitle(title);
}

QString QcListPrintDialog::getTitleName() const
{
    return options->getTitleName();
}

bool QcListPrintDialog::isPrintIcon() const
{
    return options->isPrintIcon();
}

bool QcListPrintDialog::isLineSeparated() const
{
    return options->isLineSeparated();
}

bool QcListPrintDialog::isLandscape() const
{
    return options->isLandscape();
}

void QcListPrintDialog::slotOK()
{
    // A refusal, such as an unwritable file or a declined replacement, leaves the dialog open for
    // another try.
    if (options->ok())
        accept();
}

void QcListPrintDialog::slotCancel()
{
    // Restores the replace question before closing, for the next time the dialog is shown.
    options->cancel();
    reject();
}

void QcListPrintDialog::slotChooseFile()
{
    options->chooseFile();
}

void QcListPrintDialog::slotEnableOK()
{
    options->enableOK();
}

void QcListPrintDialog::slotFileChanged()
{
    options->fileChanged();
}
