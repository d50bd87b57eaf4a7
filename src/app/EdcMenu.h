#pragma once

#include <QList>
#include <QObject>
#include <QStringList>

class QAction;
class QMenu;
class QMenuBar;

// One view's menu set, reduced to what the main window needs now: the View
// menu, whose rows (one per view index 0 to 11, 11 the dashboard) carry the
// user's view rights as their visibility, and the session commands.
class ViewMenuSet : public QObject
{
    Q_OBJECT
public:
    ViewMenuSet(int view, QMenuBar *bar, QObject *parent);

    int view() const { return m_view; }
    QMenu *viewMenu() const { return m_viewMenu; }
    QAction *viewRow(int view) const;

    // Shows or hides the View row of the view; any other index does nothing.
    void setViewVisible(int view, bool visible);
    // False for an index without a row.
    bool isViewVisible(int view) const;
    // Checks the row of the current view.
    void setCurrentView(int view);
    int currentView() const { return m_current; }
    // Whether this set is the one on the menu bar.
    void setMenuVisible(bool visible);
    bool isMenuVisible() const { return m_shown; }

    static QStringList viewLabels();

signals:
    void GotoEdcTab(int view);
    void CloseStudy();
    void LogoutTool();

private:
    int m_view;
    int m_current = -1;
    bool m_shown = false;
    QMenu *m_viewMenu;
    QList<QAction *> m_rows;
};

// The menus of the main window: one set per view, only the current view's
// set shown.
class EdcMenu : public QObject
{
    Q_OBJECT
public:
    explicit EdcMenu(QMenuBar *bar, QObject *parent = nullptr);

    ViewMenuSet *menuSet(int view) const { return m_sets.value(view); }
    // Shows the set of the view and hides the others.
    void setMenuVisible(int view);
    int visibleMenu() const { return m_visible; }

    // --- Help and task rows the help windows and the task set switch (a
    // stand-in until the menus' Help rows exist; each keeps its last state).
    void setEnableTaskInstruction(bool on) { m_taskInstruction = on; }
    void setTaskAvailable(bool on) { m_taskAvailable = on; }
    void setEnableStudyHelp(bool on) { m_studyHelp = on; }
    void setEnablePlateHelp(bool on) { m_plateHelp = on; }
    void setEnableFieldHelp(bool on) { m_fieldHelp = on; }
    // --- end of the Help and task rows

signals:
    void NewLogin();
    void FilePreference();
    void ChangePassword();
    void HelpAbout();

private:
    QList<ViewMenuSet *> m_sets;
    int m_visible = -1;
    bool m_taskInstruction = false;
    bool m_taskAvailable = false;
    bool m_studyHelp = false;
    bool m_plateHelp = false;
    bool m_fieldHelp = false;
};
