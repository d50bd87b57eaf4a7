#pragma once

#include "app/ViewPage.h"

// The Reports view. Until it is built it keeps the last report and the report font.
class ReportForm : public ViewPage
{
    Q_OBJECT
public:
    ReportForm(ViewMenuSet *menu, QWidget *parent = nullptr)
        : ViewPage(menu, parent)
    { }

    QString getLastReport() const { return lastReport; }
    void setLastReport(const QString &name) { lastReport = name; }
    QString getPreferFont() const { return preferFont; }
    void setPreferFont(const QString &font) { preferFont = font; }
    QString lastReport;
    QString preferFont;
};
