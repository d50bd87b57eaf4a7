/*
 * Hands the shared list painter the texts of the query list.
 */
#include "qc/gui/QcPrint.h"

QcPrint::QcPrint()
    : QcListPainter(listTexts<QcPrint>(tr("Field : Problem"), tr("End of queries for site %1"),
        QStringLiteral("<br>") + tr("%1 pages printed.")))
{ }
