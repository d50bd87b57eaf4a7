#pragma once

#include "app/menus/ViewPage.h"

class VXeditMenu;
class ReportMenu;
class DataForm;
class EdcTask;

// The Reports view. Until it is built it keeps the last report and the report font.
class ReportForm : public ViewPage
{
    Q_OBJECT
public:
    ReportForm(ReportMenu *menu, QWidget *parent = nullptr);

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
    // The Edit menu of the set, for the page's text.
    VXeditMenu *editMenu = nullptr;

public slots:
    // What the set's rows ask of the page; until the view is built each only
    // notes its name.
    void slotSaveAsPDF() { note(QStringLiteral("slotSaveAsPDF")); }
    void slotSaveAsHTML() { note(QStringLiteral("slotSaveAsHTML")); }
    void slotSaveAsText() { note(QStringLiteral("slotSaveAsText")); }
    void slotPrint() { note(QStringLiteral("slotPrint")); }
    void slotEmail() { note(QStringLiteral("slotEmail")); }
    void slotSelectReport() { note(QStringLiteral("slotSelectReport")); }
    void slotDefineReport() { note(QStringLiteral("slotDefineReport")); }
    void slotExportReport() { note(QStringLiteral("slotExportReport")); }
    void slotImportReport() { note(QStringLiteral("slotImportReport")); }
};
