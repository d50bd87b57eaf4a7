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
};
