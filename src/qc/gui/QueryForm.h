#pragma once

#include "app/ViewPage.h"
#include "entry/EdcLock.h"

class DataForm;
class QueryMenu;
class EdcTask;
class RecordTreeItem;

// The Queries view. Until it is built it keeps its show mode and working site.
class QueryForm : public ViewPage
{
    Q_OBJECT
public:
    QueryForm(QueryMenu *menu, QWidget *parent = nullptr);

    // Also lets the Data page take the set's query rows.
    void setStudy(Study *s, EdcTask *task);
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
    // A Show row: the mode the set now holds.
    void slotShowQueryByMenu(int row)
    {
        showMode = row;
        note(QStringLiteral("slotShowQueryByMenu %1").arg(row));
    }
    // What the set's other rows ask of the page; until the view is built
    // each only notes its name.
    void slotSave() { note(QStringLiteral("slotSave")); }
    void slotPrint() { note(QStringLiteral("slotPrint")); }
    void slotEmail() { note(QStringLiteral("slotEmail")); }
    void slotFindQuery() { note(QStringLiteral("slotFindQuery")); }
    void slotGoToField() { note(QStringLiteral("slotGoToField")); }
    void slotShowSelected(bool) { note(QStringLiteral("slotShowSelected")); }
    void slotUpdateQc(RecordTreeItem *) { }
    void slotReloadQc(RecordTreeItem *) { }
    void slotLockModeChanged(EDC_Lock) { }

signals:
    void OpenDataField(int site, qint64 id, int visit, int plate, int field, int code);
};
