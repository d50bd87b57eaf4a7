#pragma once

#include "app/ViewPage.h"

// The Queries view. Until it is built it keeps its show mode and working site.
class QueryForm : public ViewPage
{
    Q_OBJECT
public:
    QueryForm(ViewMenuSet *menu, QWidget *parent = nullptr)
        : ViewPage(menu, parent)
    { }

    int currentMode() const { return showMode; }
    int getShowMode() const { return showMode; }
    void setShowMode(int mode) { showMode = mode; }
    int getWorkingSite() const { return site; }
    void setWorkingSite(int s) { site = s; }
    void slotShowQuery(int mode) { showMode = mode; }
    int showMode = 1;
    int site = 0;
};
