/*
 * Fills the shared print options dialog for the query list and can print a sample list with the
 * options chosen there. The generated form creates the widgets, the options object works on them,
 * and testPrint reads the choices back through the dialog's getters.
 */
#include "qc/gui/QcPrintForm.h"

#include "qc/gui/QcPrint.h"
#include "qc/gui/images/qclist_icons.xpm.h"

#include <QPixmap>

QcPrintForm::QcPrintForm(QWidget *parent)
    : QcListPrintDialog(parent)
{
    setupUi(this);
    // setupUi has to run first, because it sets the widget pointers that are copied into this
    // struct.
    takeWidgets(
        QcListPrintOptions::Widgets { this, titleName, iconChk, lineChk, paperChk, pdfBox, fileName, fileBtn, okBtn },
        cancelBtn, "QcPrintForm", QT_TRANSLATE_NOOP("QcPrintForm", " - Print..."),
        QT_TRANSLATE_NOOP("QcPrintForm", " - Save As PDF..."));
}

QcPrintForm::~QcPrintForm() = default;

void QcPrintForm::setMode(QcPrintMode m)
{
    options->setMode(m);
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
    // Six rounds over four ids with two entries each make 48 entries, half of them with a two-line
    // problem text.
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
