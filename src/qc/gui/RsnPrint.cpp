/*
 * Passes the reason list's own three translated texts to the base painter.
 */
#include "qc/gui/RsnPrint.h"

RsnPrint::RsnPrint()
    : QcListPainter(listTexts<RsnPrint>(
        tr("Field : Reason"), tr("End of reasons for site %1"), tr("<br>%1 pages printed.")))
{ }
