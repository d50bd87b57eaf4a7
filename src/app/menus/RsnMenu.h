#pragma once

#include "app/menus/ShowDaysFilter.h"
#include "app/menus/StatusMenu.h"

#include <QStringList>

// Which reasons the Reasons view lists. Rows 5 and 6 (the day-count
// choices) are kept for their numbers but never offered in the menu.
inline constexpr const char *EDC_RsnShowMenu_LABEL[] = {
    QT_TRANSLATE_NOOP("QCoreApplication", "Task Reasons"),
    QT_TRANSLATE_NOOP("QCoreApplication", "A&ll Reasons"),
    QT_TRANSLATE_NOOP("QCoreApplication", "&Approved Reasons"),
    QT_TRANSLATE_NOOP("QCoreApplication", "&Rejected Reasons"),
    QT_TRANSLATE_NOOP("QCoreApplication", "&Pending Reasons"),
    QT_TRANSLATE_NOOP("QCoreApplication", "Pending Reasons Modified in the Pas&t"),
    QT_TRANSLATE_NOOP("QCoreApplication", "Pending Reasons Modified More Tha&n"),
    QT_TRANSLATE_NOOP("QCoreApplication", "&Search Reasons..."),
};

enum EDC_RsnShowMenu {
    EDC_RsnShowTask,
    EDC_RsnShowAll,
    EDC_RsnShowApproved,
    EDC_RsnShowRejected,
    EDC_RsnShowPending,
    EDC_RsnShowCreatedLess,
    EDC_RsnShowCreatedMore,
    EDC_RsnShowSearch,
    EDC_RsnShowMenu_COUNT
};

inline constexpr const char *EDC_RsnRsnMenu_LABEL[] = {
    QT_TRANSLATE_NOOP("QCoreApplication", "&GoTo Data Field"),
};

enum EDC_RsnRsnMenu { EDC_RsnGoToField, EDC_RsnRsnMenu_COUNT };

// The menus of the Reasons view: File, View, Show, Reason and Help, and the
// view's show filter (modes as in the Queries view, 1 to 4 below 100).
class RsnMenu : public ViewMenuSet
{
    Q_OBJECT
public:
    explicit RsnMenu(QMenuBar *bar);
    ~RsnMenu() override;

    void setupMenus();

    // Also gives "&New Study..." its shortcut while the set is shown.
    void setMenuVisible(bool visible) override;

    void setEnableSave(bool on);
    void setEnablePrint(bool on);
    void setTaskAvailable(bool on) override;
    void setEnableSearch(bool on);
    void setShowSelectEnabled(bool on);
    // Marks "Task Reasons" without telling the view.
    void setShowSelected(bool on);
    void setEnableRsnMenu(bool on);
    void setRsnSelectVisible(bool on);

    void setShowMode(int mode) { filter.setMode(mode); }
    int showModeValue() const { return filter.mode(); }
    // The Show row of the current mode (an EDC_RsnShowMenu value).
    int currentMode() const { return filter.currentRow(); }
    int daysLessThan() const { return filter.daysLessThan(); }
    int daysMoreThan() const { return filter.daysMoreThan(); }

    // The view opens no context menu.
    QMenu *rsnPopupMenu() const { return nullptr; }

    const BarMenu *fileMenu() const { return fileBar; }
    const BarMenu *showMenu() const { return showBar; }
    const BarMenu *rsnMenu() const { return rsnBar; }

signals:
    void FileSave();
    void FilePrint();
    void FileEmail();
    void ShowSelected(bool on);
    void ShowRsn(EDC_RsnShowMenu row);
    void FindRsn();
    void RsnGoToField();

public slots:
    void slotFileSave() { emit FileSave(); }
    void slotFilePrint() { emit FilePrint(); }
    void slotFileEmail() { emit FileEmail(); }
    void slotRsnView(QAction *action) { slotViewMenu(action); }
    void slotShowSelected(bool on) { emit ShowSelected(on); }
    void slotShowAllRsn() { chooseMode(EDC_RsnShowAll); }
    void slotShowApproved() { chooseMode(EDC_RsnShowApproved); }
    void slotShowRejected() { chooseMode(EDC_RsnShowRejected); }
    void slotShowPending() { chooseMode(EDC_RsnShowPending); }
    void slotShowCreatedLess(QAction *action);
    void slotShowCreatedMore(QAction *action);
    void slotAboutToShow();
    void slotFindRsn() { emit FindRsn(); }
    void slotRsnGoToField() { emit RsnGoToField(); }

private:
    void chooseMode(EDC_RsnShowMenu row);

    BarMenu *fileBar = nullptr;
    BarMenu *showBar = nullptr;
    BarMenu *rsnBar = nullptr;
    QMenu *popup = nullptr;
    // The day submenus are not offered, so the day rows stay empty.
    ShowDaysFilter filter { EDC_RsnShowAll, EDC_RsnShowPending, EDC_RsnShowAll, EDC_RsnShowCreatedLess,
        EDC_RsnShowCreatedMore };
    bool taskAvailable = false;
};
