#pragma once

#include "qc/gui/QcListPainter.h"

// The printed reason list of one site.
class RsnPrint : public QcListPainter
{
    Q_OBJECT
public:
    RsnPrint();

    void drawReason(const QString &text) { drawLastCell(text); }
    void drawEndReason() { drawEndOfList(); }

    using QcListPainter::drawFooter;
    using QcListPainter::drawHeader;
    using QcListPainter::drawLine;
    using QcListPainter::drawPatientId;
    using QcListPainter::drawStatusIcon;
    using QcListPainter::drawTitle;
    using QcListPainter::drawVisitPlate;
    using QcListPainter::getFontSize;
    using QcListPainter::setupPosition;
};
