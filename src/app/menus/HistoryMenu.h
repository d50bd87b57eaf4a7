/*
 * Sets out the row tables and the menu set of the History view. A triggered Show or Session row
 * runs a slot here that just emits the signal of the same name, so acting on it is left to whoever
 * is connected. The File menu's row numbers come from the Patients view's header.
 */
#pragma once

#include "app/menus/PatientMenu.h"

// The period the History view lists.
inline constexpr const char *EDC_HistoryShowMenu_LABEL[] = {
    QT_TRANSLATE_NOOP("QCoreApplication", "Last 2 Weeks"),
    QT_TRANSLATE_NOOP("QCoreApplication", "Last 30 Days"),
    QT_TRANSLATE_NOOP("QCoreApplication", "Specify"),
};

// The values double as indexes into the label table: EDC_HistoryShowSpecify is 2, the third label,
// and the COUNT entry comes to 3. A new row goes into both at the same position.
enum EDC_HistoryShowMenu {
    EDC_HistoryShow2Weeks,
    EDC_HistoryShow30Days,
    EDC_HistoryShowSpecify,
    EDC_HistoryShowMenu_COUNT
};

inline constexpr const char *EDC_HistorySessionMenu_LABEL[] = {
    QT_TRANSLATE_NOOP("QCoreApplication", "List Data Changes"),
    QT_TRANSLATE_NOOP("QCoreApplication", "GoTo Data Records"),
};

enum EDC_HistorySessionMenu { EDC_HistorySessionListData, EDC_HistorySessionGoToData, EDC_HistorySessionMenu_COUNT };

// The menus of the History view: File (the Patients view's table), View,
// Show, Session and Help. The view keeps its show value itself.
class HistoryMenu : public ViewMenuSet
{
    Q_OBJECT
public:
    explicit HistoryMenu(QMenuBar *bar);
    ~HistoryMenu() override;

    void setupMenus();

    // The view opens no context menu.
    QMenu *historyPopupMenu() const { return nullptr; }

    // Null when the set was made without a menu bar, as setupMenus() has not run then.
    const BarMenu *fileMenu() const { return fileBar; }
    const BarMenu *showMenu() const { return showBar; }
    const BarMenu *sessionMenu() const { return sessionBar; }

signals:
    void FileSave();
    void FilePrint();
    void Show2Weeks();
    void Show30Days();
    void ShowSpecify();
    void SessionListData();
    void SessionGoToData();

public slots:
    void slotFileSave() { emit FileSave(); }
    void slotFilePrint() { emit FilePrint(); }
    void slotHistoryView(QAction *action) { slotViewMenu(action); }
    void slotShow2Weeks() { emit Show2Weeks(); }
    void slotShow30Days() { emit Show30Days(); }
    void slotShowSpecify() { emit ShowSpecify(); }
    void slotSessionListData() { emit SessionListData(); }
    void slotSessionGoToData() { emit SessionGoToData(); }

private:
    BarMenu *fileBar = nullptr;
    BarMenu *showBar = nullptr;
    BarMenu *sessionBar = nullptr;
    QMenu *popup = nullptr;
};
