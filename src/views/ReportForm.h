#pragma once

#include "app/ViewPage.h"

class DataForm;
class EdcTask;

// The Reports view. Until it is built it keeps the last report and the report font.
class ReportForm : public ViewPage
{
    Q_OBJECT
public:
    ReportForm(ViewMenuSet *menu, QWidget *parent = nullptr)
        : ViewPage(menu, parent)
    { }

    void setStudy(Study *s, EdcTask *task)
    {
        ViewPage::setStudy(s);
        edcTask = task;
    }
    void setDataWin(DataForm *form) { dataWin = form; }
    QString getLastReport() const { return lastReport; }
    void setLastReport(const QString &name) { lastReport = name; }
    QString getPreferFont() const { return preferFont; }
    void setPreferFont(const QString &font) { preferFont = font; }
    void getReportList() { note(QStringLiteral("getReportList")); }
    QString lastReport;
    QString preferFont;
    // The task set of the open study; cleared when the study closes.
    EdcTask *edcTask = nullptr;
    DataForm *dataWin = nullptr;
};
