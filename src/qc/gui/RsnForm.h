#pragma once

#include "app/ViewPage.h"

// The Reasons view. Until it is built it keeps its show mode and working site.
class RsnForm : public ViewPage
{
    Q_OBJECT
public:
    RsnForm(ViewMenuSet *menu, QWidget *parent = nullptr)
        : ViewPage(menu, parent)
    { }

    int currentMode() const { return showMode; }
    int getShowMode() const { return showMode; }
    void setShowMode(int mode) { showMode = mode; }
    int getWorkingSite() const { return site; }
    void setWorkingSite(int s) { site = s; }
    void slotShowRsn(int mode) { showMode = mode; }
    int showMode = 1;
    int site = 0;
};
