#include "qc/gui/QcPrint.h"

namespace {
QcListPainter::Texts queryTexts()
{
    QcListPainter::Texts t;
    t.patientHeader = QcPrint::tr("Patient");
    t.visitPlateHeader = QcPrint::tr("Assessment : Page");
    t.lastHeader = QcPrint::tr("Field : Problem");
    t.endOfList = QcPrint::tr("End of queries for site %1");
    t.pagesPrinted = QStringLiteral("<br>") + QcPrint::tr("%1 pages printed.");
    t.printTitle = QStringLiteral("Ostrella") + QcPrint::tr(" - Print...");
    t.pdfTitle = QStringLiteral("Ostrella") + QcPrint::tr(" - Save As PDF...");
    t.saving = QcPrint::tr("Saving...");
    t.cancel = QcPrint::tr("Cancel");
    t.pdfFailed = QcPrint::tr("Error: unable to write the PDF file.");
    t.printFailed = QcPrint::tr("Error: unable to print the list.");
    return t;
}
} // namespace

QcPrint::QcPrint()
    : QcListPainter(queryTexts())
{ }
