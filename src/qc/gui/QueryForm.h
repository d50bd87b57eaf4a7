#pragma once

#include "app/ViewPage.h"
#include "entry/EdcLock.h"

class DataForm;
class EdcTask;
class RecordTreeItem;

// The Queries view. Until it is built it keeps its show mode and working site.
class QueryForm : public ViewPage
{
    Q_OBJECT
public:
    QueryForm(ViewMenuSet *menu, QWidget *parent = nullptr)
        : ViewPage(menu, parent)
    { }

    void setStudy(Study *s, EdcTask *task)
    {
        ViewPage::setStudy(s);
        edcTask = task;
    }
    void setPreference(int mask) { pref = mask; }
    int currentMode() const { return showMode; }
    int getShowMode() const { return showMode; }
    void setShowMode(int mode) { showMode = mode; }
    int getWorkingSite() const { return site; }
    void setWorkingSite(int s) { site = s; }
    void slotShowQuery(int mode)
    {
        showMode = mode;
        note(QStringLiteral("slotShowQuery %1").arg(mode));
    }
    int showMode = 1;
    int site = 0;
    int pref = 0;
    EdcTask *edcTask = nullptr;
    // The Data page, for opening a query's field.
    DataForm *dataWin = nullptr;

public slots:
    void slotUpdateQc(RecordTreeItem *) { }
    void slotReloadQc(RecordTreeItem *) { }
    void slotLockModeChanged(EDC_Lock) { }

signals:
    void OpenDataField(int site, qint64 id, int visit, int plate, int field, int code);
};
