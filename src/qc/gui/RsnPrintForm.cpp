#include "qc/gui/RsnPrintForm.h"

RsnPrintForm::RsnPrintForm(QWidget *parent)
    : QDialog(parent)
{
    setupUi(this);
    options = std::make_unique<QcListPrintOptions>(
        QcListPrintOptions::Widgets { this, titleName, iconChk, lineChk, paperChk, pdfBox, fileName, fileBtn, okBtn },
        "RsnPrintForm", QT_TRANSLATE_NOOP("RsnPrintForm", " - Print"),
        QT_TRANSLATE_NOOP("RsnPrintForm", " - Save As PDF"));
    setModal(true);
    setAttribute(Qt::WA_QuitOnClose, false);
    okBtn->setDefault(true);
    connect(okBtn, &QPushButton::clicked, this, &RsnPrintForm::slotOK);
    connect(cancelBtn, &QPushButton::clicked, this, &RsnPrintForm::slotCancel);
    connect(fileBtn, &QToolButton::clicked, this, &RsnPrintForm::slotChooseFile);
    connect(fileName, &QLineEdit::textChanged, this, &RsnPrintForm::slotFileChanged);
    setMode(PrintToPrinter);
}

RsnPrintForm::~RsnPrintForm() = default;

void RsnPrintForm::setMode(RsnPrintMode m)
{
    options->setMode(m);
}
void RsnPrintForm::setPdfFileName(const QString &name)
{
    options->setPdfFileName(name);
}
QString RsnPrintForm::getPdfFileName() const
{
    return options->getPdfFileName();
}
void RsnPrintForm::setDefaultTitle(const QString &title)
{
    options->setDefaultTitle(title);
}
QString RsnPrintForm::getTitleName() const
{
    return options->getTitleName();
}
bool RsnPrintForm::isPrintIcon() const
{
    return options->isPrintIcon();
}
bool RsnPrintForm::isLineSeparated() const
{
    return options->isLineSeparated();
}
bool RsnPrintForm::isLandscape() const
{
    return options->isLandscape();
}

void RsnPrintForm::slotOK()
{
    if (options->ok())
        accept();
}

void RsnPrintForm::slotCancel()
{
    options->cancel();
    reject();
}

void RsnPrintForm::slotChooseFile()
{
    options->chooseFile();
}
void RsnPrintForm::slotEnableOK()
{
    options->enableOK();
}
void RsnPrintForm::slotFileChanged()
{
    options->fileChanged();
}
