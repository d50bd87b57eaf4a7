#pragma once

#include "app/ViewPage.h"
#include "entry/EdcLock.h"

class HistoryMenu;
class DataForm;

// The History view. Until it is built it keeps only its show mode.
class HistoryForm : public ViewPage
{
    Q_OBJECT
public:
    HistoryForm(HistoryMenu *menu, QWidget *parent = nullptr);

    void setDataWin(DataForm *form) { dataWin = form; }
    int currentMode() const { return showMode; }
    void slotShowHistory(int mode) { showMode = mode; }
    int showMode = 0;
    DataForm *dataWin = nullptr;

public slots:
    void slotLockModeChanged(EDC_Lock) { }
};
