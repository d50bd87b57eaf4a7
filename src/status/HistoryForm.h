#pragma once

#include "app/ViewPage.h"

// The History view. Until it is built it keeps only its show mode.
class HistoryForm : public ViewPage
{
    Q_OBJECT
public:
    HistoryForm(ViewMenuSet *menu, QWidget *parent = nullptr)
        : ViewPage(menu, parent)
    { }

    int currentMode() const { return showMode; }
    void slotShowHistory(int mode) { showMode = mode; }
    int showMode = 0;
};
