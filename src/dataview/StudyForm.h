#pragma once

#include "app/ViewPage.h"
#include "entry/EdcLock.h"

class StudyMenu;
class DataForm;

// The Info view: the study's own page. Until it is built it shows nothing.
class StudyForm : public ViewPage
{
    Q_OBJECT
public:
    StudyForm(StudyMenu *menu, QWidget *parent = nullptr);

    void setDataWin(DataForm *form) { dataWin = form; }
    void slotShowMessage(const QString &text) { lastMessage = text; }
    QString lastMessage;
    DataForm *dataWin = nullptr;

public slots:
    void slotLockModeChanged(EDC_Lock) { }
};
