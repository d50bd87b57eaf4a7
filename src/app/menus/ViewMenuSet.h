#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <QAction>

#include <initializer_list>
#include <utility>

class QMenu;
class QMenuBar;
class Study;

// What every view's menu set shares. A set puts its menus on the one menu
// bar of the main window; only the set of the current view is shown, and only
// the shown set carries the view shortcuts, so "Ctrl+D" always means the Data
// view and no two actions share a key.
//
// A set's menus are built from static label tables: a row's number in its
// table is its index in the menu's row list. A set builds its menus in bar
// order in its own setupMenus(), calling buildViewMenu() and buildHelpMenu()
// at their places, and connects its rows itself.
class ViewMenuSet : public QObject
{
    Q_OBJECT
public:
    // One top-level menu of a set: the menu, the bar action that shows or
    // hides it whole, its rows in label-table order and, at a row that opens
    // a submenu, the submenu (the row list then holds a placeholder action
    // that is in no menu).
    struct BarMenu
    {
        QMenu *menu = nullptr;
        QAction *barAction = nullptr;
        QList<QAction *> rows;
        QHash<int, QMenu *> submenus;
        // False for a menu the set made itself and deletes itself.
        bool owned = true;

        QAction *row(int i) const { return rows.value(i); }
        QMenu *submenu(int row) const { return submenus.value(row); }
    };

    // Holds the rows' enabled states over a step that sets them more than
    // once (a page's open turns the page and field rows off, then on, then
    // some off again): while a hold stands a row set through enableRow (or a
    // whole menu through enableMenu) only notes its state, and when the
    // outermost hold ends each noted row and menu takes the last state it
    // was given, once. rowEnabled answers a row's noted state.
    class EnableHold
    {
    public:
        EnableHold();
        ~EnableHold();
        EnableHold(const EnableHold &) = delete;
        EnableHold &operator=(const EnableHold &) = delete;
    };
    // Enables or disables a row, or notes its state while a hold stands.
    // Every set enables its rows through it.
    static void enableRow(QAction *row, bool on);
    // Whether a row is enabled, as last set through enableRow.
    static bool rowEnabled(const QAction *row);
    // Enables or disables a whole menu, held as a row is.
    static void enableMenu(QMenu *menu, bool on);

    // The menu bar is the set's parent.
    explicit ViewMenuSet(QMenuBar *bar);
    ~ViewMenuSet() override;

    QMenuBar *menuBar() const { return bar; }

    // Shows or hides every menu of the set on the bar and gives or takes the
    // view shortcuts. Sets with conditions of their own replace it.
    virtual void setMenuVisible(bool visible);
    bool isMenuVisible() const { return menuShown; }

    // The View row of a view index (11 is the "Dashboard" row); other
    // indexes change nothing and are not visible.
    void setViewVisible(int viewIndex, bool visible);
    bool isViewVisible(int viewIndex) const;
    // Checks the View row of the view and unchecks the others; 0, 11 and any
    // index out of range check "&Info".
    virtual void setCurrentView(int viewIndex);

    // The open study; sets that keep one replace setStudy to do their own
    // work. dropStudy() only forgets the study.
    virtual void setStudy(Study *study);
    Study *study() const;
    void dropStudy();

    // The task-set rows; sets that have them replace it.
    virtual void setTaskAvailable(bool) { }

    // Help rows 2, 4, 5 and 6.
    void setEnableTaskInstruction(bool on);
    void setEnableStudyHelp(bool on);
    void setEnablePlateHelp(bool on);
    void setEnableFieldHelp(bool on);

    const BarMenu *viewMenu() const { return viewBar; }
    const BarMenu *helpMenu() const { return helpBar; }
    // Every top-level menu of the set, in bar order.
    const QList<BarMenu *> &barMenus() const { return menus; }

    // The view index a View row asks for (the "Dashboard" row asks for the
    // Status view), and the View row of a view index (-1 for none).
    static int viewIndexOfRow(int row);
    static int rowOfViewIndex(int viewIndex);

signals:
    void GotoEdcTab(int viewIndex);
    void CloseStudy();
    void LogoutTool();

    // Forwarded by EdcMenu to the main window (each set emits only those
    // its menus have).
    void FileSaveTask();
    void FilePrintTask();
    void FilePreference();
    void ChangePassword();
    void NewLogin();
    void HelpColor();
    void HelpContent();
    void HelpAbout();
    void HelpTask();
    void HelpRole();
    void HelpStudy();
    void HelpPlate();
    void HelpField();

public slots:
    // The File and session rows every set's menus share.
    void slotFileSaveTask() { emit FileSaveTask(); }
    void slotFilePrintTask() { emit FilePrintTask(); }
    void slotFilePreference() { emit FilePreference(); }
    void slotChangePassword() { emit ChangePassword(); }
    void slotNewLogin() { emit NewLogin(); }
    void slotCloseStudy() { emit CloseStudy(); }
    void slotLogoutTool() { emit LogoutTool(); }

    void slotHelpContent() { emit HelpContent(); }
    void slotHelpColor() { emit HelpColor(); }
    void slotHelpTask() { emit HelpTask(); }
    void slotHelpRole() { emit HelpRole(); }
    void slotHelpStudy() { emit HelpStudy(); }
    void slotHelpPlate() { emit HelpPlate(); }
    void slotHelpField() { emit HelpField(); }
    void slotHelpAbout() { emit HelpAbout(); }

    // The View menu's handler: checks the row, sets or clears the dashboard
    // flag and asks for the view. An action that is not a row counts as the
    // "Dashboard" row; a null action does nothing.
    void slotViewMenu(QAction *action);

protected:
    // Builds one top-level menu on the bar from a label table: the title is
    // already translated by the set, the labels are translated here in
    // "QCoreApplication". A separator follows each row named in
    // separatorsAfter; each row named in submenuRows opens a submenu instead
    // (built empty; fill it with addRows). "P&references...", "E&xit" and
    // "&About Ostrella" get no menu role, so the Mac menu bar leaves them in
    // place.
    BarMenu *buildMenu(const QString &title, const char *const *labels, int count,
        std::initializer_list<int> separatorsAfter = {}, std::initializer_list<int> submenuRows = {});
    // Adds a table's rows to a (sub)menu and returns them in table order.
    QList<QAction *> addRows(
        QMenu *menu, const char *const *labels, int count, std::initializer_list<int> separatorsAfter = {});
    // Adds a menu the set made itself (the shared Edit menu) to the bar.
    BarMenu *addOwnMenu(QMenu *menu);
    // Forgets a menu added with addOwnMenu before its owner deletes it.
    void dropOwnMenu(BarMenu *menu);

    // The View menu (twelve checkable rows, handled by slotViewMenu) and the
    // Help menu (eight rows; rows 4 to 6 are connected only when the set has
    // study help or page and field help). Task instructions start disabled.
    void buildViewMenu();
    void buildHelpMenu(bool studyHelp, bool pageHelp);

    // A study is set and neither it nor the user's access is read-only.
    bool isWritableStudy() const;

    // A menu title translated in the context of the set's own class.
    QString ownTitle(const char *title) const;

    // Gives the View rows their shortcuts, or takes them away.
    void setViewShortcuts(bool on);
    // Shows or hides one menu's bar action.
    static void showBarMenu(const BarMenu *menu, bool visible);
    static void setRowsCheckable(const QList<QAction *> &rows, int from, int to);
    static void setRowEnabled(const QList<QAction *> &rows, int row, bool on);
    // Enables or disables every row of a menu.
    static void setBarEnabled(const BarMenu *bar, bool on);
    static void setRowVisible(const QList<QAction *> &rows, int row, bool on);
    // Enables (or, with visible, shows) each named row or turns it off.
    static void setRows(const QList<QAction *> &rows, std::initializer_list<int> which, bool on, bool visible = false);
    // Connects rows to the set's slots, but only when the row list is whole.
    template <typename Set>
    static void connectRows(
        Set *set, const QList<QAction *> &rows, int count, std::initializer_list<std::pair<int, void (Set::*)()>> table)
    {
        if (rows.count() != count)
            return;
        for (const auto &s : table)
            QObject::connect(rows.at(s.first), &QAction::triggered, set, s.second);
    }
    // Shows or hides a row and the separator right after it in its menu.
    static void setRowAndSeparatorVisible(const BarMenu *menu, int row, bool on);

    QMenuBar *bar;
    bool menuShown = false;
    QPointer<Study> currentStudy;

private:
    QList<BarMenu *> menus;
    BarMenu *viewBar = nullptr;
    BarMenu *helpBar = nullptr;
};
