#pragma once

#include "app/ViewPage.h"

class VXeditMenu;
class StatusMenu;
class DataForm;
class EdcTask;
class FaxForm;
class QueryForm;
class RsnForm;

// The Status view and its dashboard. Until it is built it only knows which of the two it shows.
class StatusForm : public ViewPage
{
    Q_OBJECT
public:
    StatusForm(StatusMenu *menu, QWidget *parent = nullptr);

    void setStudy(Study *s, EdcTask *task)
    {
        ViewPage::setStudy(s);
        edcTask = task;
    }
    void setDataWin(DataForm *form) { dataWin = form; }
    void setFaxWin(FaxForm *form) { faxWin = form; }
    void setRsnWin(RsnForm *form) { rsnWin = form; }
    void setQueryWin(QueryForm *form) { queryWin = form; }
    void showDashView() { dashboard = true; }
    void showStatusView() { dashboard = false; }
    void requestStatusOnOpen() { ++refreshes; }
    bool dashboard = false;
    int refreshes = 0;
    EdcTask *edcTask = nullptr;
    DataForm *dataWin = nullptr;
    FaxForm *faxWin = nullptr;
    RsnForm *rsnWin = nullptr;
    QueryForm *queryWin = nullptr;
    // The Edit menu of the set, for the page's text.
    VXeditMenu *editMenu = nullptr;

public slots:
    // What the set's rows ask of the page; until the view is built each only
    // notes its name.
    void slotSaveAsPDF() { note(QStringLiteral("slotSaveAsPDF")); }
    void slotPrint() { note(QStringLiteral("slotPrint")); }
    void slotEmail() { note(QStringLiteral("slotEmail")); }

signals:
    void OpenVXrouter();
};
