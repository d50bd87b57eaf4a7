#pragma once

#include "qc/gui/QcListPainter.h"

// The printed query list of one site.
class QcPrint : public QcListPainter
{
    Q_OBJECT
public:
    QcPrint();

    void drawProblem(const QString &text) { drawLastCell(text); }
    void drawEndQuery() { drawEndOfList(); }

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
