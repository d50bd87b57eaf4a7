#include "qc/gui/QcPrintForm.h"

#include "qc/gui/QcPrint.h"
#include "qc/gui/images/qclist_icons.xpm.h"

#include <QPixmap>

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
void QcPrintForm::testPrint()
{
    QcPrint painter;
    const QString pdf = getPdfFileName();
    if (!pdf.isEmpty())
        painter.setPdfFileName(pdf);
    painter.setMaxPatientId(99999);
    painter.setVisitPlateWidth(150);
    painter.setPrintIcon(isPrintIcon(), 16);
    painter.setTitle(getTitleName());
    painter.setHeader(tr("Patient ID"), tr("Assessment:Page"), tr("Problems"));
    if (!painter.startPrint(24))
        return;
    const QPixmap done(green_ck_xpm);
    const QPixmap wrong(red_x_xpm);
    const QStringList ids
        = { QStringLiteral("12"), QStringLiteral("123"), QStringLiteral("1234"), QStringLiteral("12345") };
    for (int round = 0; round < 6; ++round) {
        for (const QString &id : ids) {
            painter.doPrint(
                done, id, QStringLiteral("entry : screening"), QStringLiteral("date of lab test (missing)"));
            painter.doPrint(wrong, id, QStringLiteral("entry : eligibility"),
                QStringLiteral("date of birth = 12/12/12 (illegal value)\nIs this patient not too old for the study?"));
        }
    }
    painter.endPrint();
}
