#include "qc/gui/QcPrintForm.h"

QcPrintForm::QcPrintForm(QWidget *parent)
    : QDialog(parent)
{
    setupUi(this);
    options = std::make_unique<QcListPrintOptions>(
        QcListPrintOptions::Widgets { this, titleName, iconChk, lineChk, paperChk, pdfBox, fileName, fileBtn, okBtn },
        "QcPrintForm", QT_TRANSLATE_NOOP("QcPrintForm", " - Print..."),
        QT_TRANSLATE_NOOP("QcPrintForm", " - Save As PDF..."));
    setModal(true);
    setAttribute(Qt::WA_QuitOnClose, false);
    okBtn->setDefault(true);
    connect(okBtn, &QPushButton::clicked, this, &QcPrintForm::slotOK);
    connect(cancelBtn, &QPushButton::clicked, this, &QcPrintForm::slotCancel);
    connect(fileBtn, &QToolButton::clicked, this, &QcPrintForm::slotChooseFile);
    connect(fileName, &QLineEdit::textChanged, this, &QcPrintForm::slotFileChanged);
    setMode(PrintToPrinter);
}

QcPrintForm::~QcPrintForm() = default;

void QcPrintForm::setMode(QcPrintMode m)
{
    options->setMode(m);
}
void QcPrintForm::setPdfFileName(const QString &name)
{
    options->setPdfFileName(name);
}
QString QcPrintForm::getPdfFileName() const
{
    return options->getPdfFileName();
}
void QcPrintForm::setDefaultTitle(const QString &title)
{
    options->setDefaultTitle(title);
}
QString QcPrintForm::getTitleName() const
{
    return options->getTitleName();
}
bool QcPrintForm::isPrintIcon() const
{
    return options->isPrintIcon();
}
bool QcPrintForm::isLineSeparated() const
{
    return options->isLineSeparated();
}
bool QcPrintForm::isLandscape() const
{
    return options->isLandscape();
}

void QcPrintForm::slotOK()
{
    if (options->ok())
        accept();
}

void QcPrintForm::slotCancel()
{
    options->cancel();
    reject();
}

void QcPrintForm::slotChooseFile()
{
    options->chooseFile();
}
void QcPrintForm::slotEnableOK()
{
    options->enableOK();
}
void QcPrintForm::slotFileChanged()
{
    options->fileChanged();
}
void QcPrintForm::testPrint() { }
