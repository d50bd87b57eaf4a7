#pragma once

#include "app/menus/ViewMenuSet.h"

#include <QAction>
#include <QList>
#include <QtGlobal>

#include <initializer_list>

class VXeditMenu;

// The File menu of the Status, Queries and Reasons views.
inline constexpr const char *EDC_StatusFileMenu_LABEL[] = {
    QT_TRANSLATE_NOOP("QCoreApplication", "&Save As PDF..."),
    QT_TRANSLATE_NOOP("QCoreApplication", "Save Task Set..."),
    QT_TRANSLATE_NOOP("QCoreApplication", "&Print..."),
    QT_TRANSLATE_NOOP("QCoreApplication", "Print Task Set..."),
    QT_TRANSLATE_NOOP("QCoreApplication", "&Email..."),
    QT_TRANSLATE_NOOP("QCoreApplication", "P&references..."),
    QT_TRANSLATE_NOOP("QCoreApplication", "Change Pass&word..."),
    QT_TRANSLATE_NOOP("QCoreApplication", "&New Study..."),
    QT_TRANSLATE_NOOP("QCoreApplication", "&Close Study"),
    QT_TRANSLATE_NOOP("QCoreApplication", "E&xit"),
};

enum EDC_StatusFileMenu {
    EDC_StatusFileSave,
    EDC_StatusFileSaveTask,
    EDC_StatusFilePrint,
    EDC_StatusFilePrintTask,
    EDC_StatusFileEmail,
    EDC_StatusFilePreference,
    EDC_StatusFilePassword,
    EDC_StatusFileNewLogin,
    EDC_StatusFileCloseStudy,
    EDC_StatusFileExit,
    EDC_StatusFileMenu_COUNT
};

// The separators of that File menu: the web client, which hides the rows
// above it, has none after "Save Task Set...".
inline std::initializer_list<int> statusFileSeparators(bool webClient)
{
    static constexpr std::initializer_list<int> web
        = { EDC_StatusFileEmail, EDC_StatusFileNewLogin, EDC_StatusFileCloseStudy };
    static constexpr std::initializer_list<int> desktop
        = { EDC_StatusFileSaveTask, EDC_StatusFileEmail, EDC_StatusFileNewLogin, EDC_StatusFileCloseStudy };
    return webClient ? web : desktop;
}

// The web client saves, prints and opens new windows through the server's
// mail instead: it shows "&Email..." and hides the file and window rows;
// every other client hides "&Email..." alone.
inline void hideStatusFileRows(const QList<QAction *> &rows, bool webClient)
{
    if (rows.count() != EDC_StatusFileMenu_COUNT)
        return;
    for (int row : { EDC_StatusFileSave, EDC_StatusFileSaveTask, EDC_StatusFilePrint, EDC_StatusFilePrintTask,
             EDC_StatusFileNewLogin })
        rows.at(row)->setVisible(!webClient);
    rows.at(EDC_StatusFileEmail)->setVisible(webClient);
}

// Connects the rows of that File menu to the set's slots of the same names.
template <typename Set> void connectStatusFileRows(Set *set, const QList<QAction *> &rows)
{
    if (rows.count() != EDC_StatusFileMenu_COUNT)
        return;
    QObject::connect(rows.at(EDC_StatusFileSave), &QAction::triggered, set, &Set::slotFileSave);
    QObject::connect(rows.at(EDC_StatusFileSaveTask), &QAction::triggered, set, &Set::slotFileSaveTask);
    QObject::connect(rows.at(EDC_StatusFilePrint), &QAction::triggered, set, &Set::slotFilePrint);
    QObject::connect(rows.at(EDC_StatusFilePrintTask), &QAction::triggered, set, &Set::slotFilePrintTask);
    QObject::connect(rows.at(EDC_StatusFileEmail), &QAction::triggered, set, &Set::slotFileEmail);
    QObject::connect(rows.at(EDC_StatusFilePreference), &QAction::triggered, set, &Set::slotFilePreference);
    QObject::connect(rows.at(EDC_StatusFilePassword), &QAction::triggered, set, &Set::slotChangePassword);
    QObject::connect(rows.at(EDC_StatusFileNewLogin), &QAction::triggered, set, &Set::slotNewLogin);
    QObject::connect(rows.at(EDC_StatusFileCloseStudy), &QAction::triggered, set, &Set::slotCloseStudy);
    QObject::connect(rows.at(EDC_StatusFileExit), &QAction::triggered, set, &Set::slotLogoutTool);
}

// The Queries and Reasons views' File rows: "&Email..." has no state of its
// own; saving and printing turn it on with their row, or keep it on while a
// task set is there, and the task-set rows turn it on or off with them.
inline void enableStatusFileRow(const ViewMenuSet::BarMenu *file, int row, bool on, bool taskAvailable)
{
    if (!file)
        return;
    ViewMenuSet::enableRow(file->row(row), on);
    ViewMenuSet::enableRow(file->row(EDC_StatusFileEmail), on || taskAvailable);
}

inline void enableStatusTaskRows(const ViewMenuSet::BarMenu *file, bool on)
{
    if (!file)
        return;
    for (int row : { EDC_StatusFileSaveTask, EDC_StatusFilePrintTask, EDC_StatusFileEmail })
        ViewMenuSet::enableRow(file->row(row), on);
}

// The Help menu of a set with study help but no page or field help: "Page
// Help" and "Field Help" are hidden, and the help rows wait for the main
// window to report help texts.
inline void hidePageHelpRows(const ViewMenuSet::BarMenu *help)
{
    if (!help)
        return;
    for (int row : { 5, 6 })
        if (QAction *a = help->row(row))
            a->setVisible(false);
    for (int row : { 2, 4, 5, 6 })
        ViewMenuSet::enableRow(help->row(row), false);
}

// The menus of the Status view: File, Edit, View and Help.
class StatusMenu : public ViewMenuSet
{
    Q_OBJECT
public:
    explicit StatusMenu(QMenuBar *bar);
    ~StatusMenu() override;

    void setupMenus();

    // Also gives "&New Study..." its shortcut while the set is shown.
    void setMenuVisible(bool visible) override;
    // While the Status view shows the dashboard, its View row is "Dashboard".
    void setCurrentView(int viewIndex) override;

    void setEnableSave(bool on);
    // "&Print..." and "&Email..." together.
    void setEnablePrint(bool on);
    void setTaskAvailable(bool on) override;
    VXeditMenu *editMenu() const { return edit; }

    const BarMenu *fileMenu() const { return fileBar; }

signals:
    void FileSave();
    void FilePrint();
    void FileEmail();

public slots:
    void slotFileSave() { emit FileSave(); }
    void slotFilePrint() { emit FilePrint(); }
    void slotFileEmail() { emit FileEmail(); }
    void slotStatusView(QAction *action) { slotViewMenu(action); }

private:
    BarMenu *fileBar = nullptr;
    VXeditMenu *edit = nullptr;
};
