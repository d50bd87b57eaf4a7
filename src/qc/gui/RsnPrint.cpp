#include "qc/gui/RsnPrint.h"

namespace {
QcListPainter::Texts reasonTexts()
{
    QcListPainter::Texts t;
    t.patientHeader = RsnPrint::tr("Patient");
    t.visitPlateHeader = RsnPrint::tr("Assessment : Page");
    t.lastHeader = RsnPrint::tr("Field : Reason");
    t.endOfList = RsnPrint::tr("End of reasons for site %1");
    t.pagesPrinted = RsnPrint::tr("<br>%1 pages printed.");
    t.printTitle = QStringLiteral("Ostrella") + RsnPrint::tr(" - Print...");
    t.pdfTitle = QStringLiteral("Ostrella") + RsnPrint::tr(" - Save As PDF...");
    t.saving = RsnPrint::tr("Saving...");
    t.cancel = RsnPrint::tr("Cancel");
    t.pdfFailed = RsnPrint::tr("Error: unable to write the PDF file.");
    t.printFailed = RsnPrint::tr("Error: unable to print the list.");
    return t;
}
} // namespace

RsnPrint::RsnPrint()
    : QcListPainter(reasonTexts())
{ }
