#pragma once

#include "app/ViewPage.h"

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
    StatusForm(ViewMenuSet *menu, QWidget *parent = nullptr)
        : ViewPage(menu, parent)
    { }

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

signals:
    void OpenVXrouter();
};
