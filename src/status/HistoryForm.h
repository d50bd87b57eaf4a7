#pragma once

#include "app/menus/HistoryMenu.h"
#include "app/menus/ViewPage.h"
#include "entry/EdcLock.h"
#include "ui_HistoryForm.h"

#include <QPointer>

class DataForm;
class Study;
class VXtreeWidget;

// The History tab: the session history of database modifications, which
// the server does not keep, so the page shows its headings and a notice.
// It keeps its show period, passes the View-menu state to its menu set and
// lets the Data page close its site before the Faxes tab opens.
class HistoryForm : public ViewPage, public Ui::HistoryForm
{
    Q_OBJECT
public:
    HistoryForm(HistoryMenu *menu, QWidget *parent = nullptr);

    void setDataWin(DataForm *form) { dataWin = form; }
    void setStudy(Study *s);
    EDC_HistoryShowMenu currentMode() const { return showMode; }

    QPointer<Study> study;
    DataForm *dataWin = nullptr;
    EDC_HistoryShowMenu showMode = EDC_HistoryShow2Weeks;
    EDC_Lock lockMode = EDC_Lock(0);
    HistoryMenu *historyMenu;
    VXtreeWidget *list = nullptr;

public slots:
    void slotShowHistory(EDC_HistoryShowMenu mode);
    void slotLockModeChanged(EDC_Lock lock) { lockMode = lock; }
    void slotContextMenuRequested();
    void slotGotoEdcTab(int view) override;

signals:
    void ShowMessage(const QString &text);
    // Declared for the pages that open records; the empty list opens none.
    void OpenDataView(int view);
    void OpenDataPatient(int view, qint64 patient);
    void OpenDataVisit(int view, qint64 patient, int visit);
    void OpenDataQuery(int view, int query);
};
