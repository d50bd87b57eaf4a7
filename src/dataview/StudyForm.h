#pragma once

#include "app/menus/ViewPage.h"
#include "entry/EdcLock.h"

#include "ui_StudyForm.h"

#include <QPointer>

class DataForm;
class Study;
class StudyMenu;

// The Info view: the open study's number and name, centred in the right
// pane, and its sites in the left pane.
class StudyForm : public ViewPage, public Ui::StudyForm
{
    Q_OBJECT
public:
    StudyForm(StudyMenu *menu, QWidget *parent = nullptr);

    void setStudy(Study *s);
    void setDataWin(DataForm *form);
    EDC_Lock lockMode() const { return lock; }

signals:
    void ShowMessage(const QString &text);

public slots:
    void slotShowMessage(const QString &text) { emit ShowMessage(text); }
    void slotLockModeChanged(EDC_Lock mode) { lock = mode; }

protected slots:
    void slotGotoEdcTab(int view);

private:
    QPointer<Study> study;
    QPointer<DataForm> dataWin;
    EDC_Lock lock = EDC_Lock(0);
    StudyMenu *menu;
};
