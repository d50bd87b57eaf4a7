#pragma once

#include "app/ViewPage.h"

// The Status view and its dashboard. Until it is built it only knows which of the two it shows.
class StatusForm : public ViewPage
{
    Q_OBJECT
public:
    StatusForm(ViewMenuSet *menu, QWidget *parent = nullptr)
        : ViewPage(menu, parent)
    { }

    void showDashView() { dashboard = true; }
    void showStatusView() { dashboard = false; }
    void requestStatusOnOpen() { ++refreshes; }
    bool dashboard = false;
    int refreshes = 0;
};
