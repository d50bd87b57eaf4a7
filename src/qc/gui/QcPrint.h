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
};
