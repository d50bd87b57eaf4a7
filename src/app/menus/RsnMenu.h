#pragma once

#include "app/menus/ShowListMenu.h"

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
class RsnMenu : public ShowListMenu
{
    Q_OBJECT
public:
    explicit RsnMenu(QMenuBar *bar);

    void setupMenus();

    void setEnableRsnMenu(bool on);
    void setRsnSelectVisible(bool on);

    // The view opens no context menu.
    QMenu *rsnPopupMenu() const { return nullptr; }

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
    void slotFindRsn() { emit FindRsn(); }
    void slotRsnGoToField() { emit RsnGoToField(); }

private:
    void chooseMode(EDC_RsnShowMenu row) { chooseRow(row); }
    void emitShow(int row) override { emit ShowRsn(EDC_RsnShowMenu(row)); }

    BarMenu *rsnBar = nullptr;
};
