#pragma once

#include "app/menus/ShowDaysFilter.h"
#include "app/menus/StatusMenu.h"
#include "util/ClientModes.h"

class QMenu;

// What the menus of the two list views (Queries and Reasons) share: the
// File menu of the status views, a Show menu whose first row lists the
// task's entries and whose search row opens the search, and the show filter
// that remembers the chosen Show row and day count. Each view names its own
// rows; the set takes them at construction.
class ShowListMenu : public ViewMenuSet
{
    Q_OBJECT
public:
    // taskRow is the Show menu's task row, searchRow its search row; the
    // other four are the filter's (see ShowDaysFilter).
    ShowListMenu(
        QMenuBar *bar, int taskRow, int searchRow, int firstRow, int lastRow, int startRow, int lessRow, int moreRow);
    ~ShowListMenu() override;

    // Also gives "&New Study..." its shortcut while the set is shown.
    void setMenuVisible(bool visible) override;

    void setEnableSave(bool on);
    void setEnablePrint(bool on);
    void setTaskAvailable(bool on) override;
    void setEnableSearch(bool on);
    void setShowSelectEnabled(bool on);
    // Marks the task row without telling the view.
    void setShowSelected(bool on);

    void setShowMode(int mode) { filter.setMode(mode); }
    int showModeValue() const { return filter.mode(); }
    // The Show row of the current mode.
    int currentMode() const { return filter.currentRow(); }
    // The day count of a day-count mode, else 0.
    int daysLessThan() const { return filter.daysLessThan(); }
    int daysMoreThan() const { return filter.daysMoreThan(); }

    const BarMenu *fileMenu() const { return fileBar; }
    const BarMenu *showMenu() const { return showBar; }

public slots:
    void slotAboutToShow();
    // A day count picked in the Created submenus.
    void slotShowCreatedLess(QAction *action);
    void slotShowCreatedMore(QAction *action);

protected:
    // The File menu, the View menu and the filter's day texts, in menu order;
    // the set's slots take the File rows.
    template <typename Set> void buildFileAndViewMenus(Set *set)
    {
        webClient = isWebClient();
        fileBar = buildMenu(
            viewTr(" &File "), EDC_StatusFileMenu_LABEL, EDC_StatusFileMenu_COUNT, statusFileSeparators(webClient));
        connectStatusFileRows(set, fileBar->rows);
        enableStatusTaskRows(fileBar, false);
        buildViewMenu();
        setDayTexts();
    }
    // A text in the view's own translation context (QueryMenu, RsnMenu), as
    // each view's menus have always been translated.
    QString viewTr(const char *text) const;
    // The Help menu, and the File rows the client kind does not offer.
    void finishMenus();
    void setSelectRowVisible(bool on);
    // A Show row chosen: the filter takes it and the view is told.
    void chooseRow(int row);
    // Tells the view (ShowQuery, ShowRsn) which Show row is chosen.
    virtual void emitShow(int row) = 0;
    BarMenu *fileBar = nullptr;
    BarMenu *showBar = nullptr;
    ShowDaysFilter filter;

private:
    void setDayTexts();

    const int taskRow;
    const int searchRow;
    const int lessRow;
    const int moreRow;
    QMenu *popup = nullptr;
    bool taskAvailable = false;
    bool webClient = false;
};
