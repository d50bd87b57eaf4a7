/*
 * Builds the File, Edit, View, Select and Help menus of the report view and decides which rows a
 * user can see or use. Given a menu bar, the constructor runs setupMenus, which turns the label
 * tables into rows and connects them to slots. Those slots either emit a signal of this class or
 * belong to its base. The enum values serve as row numbers, so labels, enum and connections must
 * agree. Later the setters switch rows on and off, and do nothing while the menus are not built.
 */
#include "app/menus/ReportMenu.h"

#include "model/Study.h"
#include "util/ClientModes.h"
#include "widgets/VXeditMenu.h"

#include <QKeySequence>
#include <QMenu>

ReportMenu::ReportMenu(QMenuBar *bar)
    : ViewMenuSet(bar)
{
    // Without a bar no menu is built and fileBar, selectBar and edit stay null, which the setters
    // and the destructor allow for.
    if (bar)
        setupMenus();
}

ReportMenu::~ReportMenu()
{
    delete edit;
}

void ReportMenu::setupMenus()
{
    const bool web = isWebClient();
    // The list names the rows that a separator follows. The web client hides rows 0 to 5 further
    // down, so it leaves out the one after row 3, which would have nothing visible above it.
    fileBar = buildMenu(tr(" &File "), EDC_ReportFileMenu_LABEL, EDC_ReportFileMenu_COUNT,
        web ? std::initializer_list<int> { EDC_ReportFileEmail, EDC_ReportFileNewLogin, EDC_ReportFileCloseStudy }
            : std::initializer_list<int> {
                EDC_ReportFileSaveTask, EDC_ReportFileEmail, EDC_ReportFileNewLogin, EDC_ReportFileCloseStudy });
    const QList<QAction *> &file = fileBar->rows;
    // at() needs a valid index, so the rows are connected only when all twelve exist.
    if (file.count() == EDC_ReportFileMenu_COUNT) {
        connect(file.at(EDC_ReportFileSave), &QAction::triggered, this, &ReportMenu::slotFileSave);
        connect(file.at(EDC_ReportFileSaveAsHTML), &QAction::triggered, this, &ReportMenu::slotFileSaveAsHTML);
        connect(file.at(EDC_ReportFileSaveAsText), &QAction::triggered, this, &ReportMenu::slotFileSaveAsText);
        connect(file.at(EDC_ReportFileSaveTask), &QAction::triggered, this, &ReportMenu::slotFileSaveTask);
        connect(file.at(EDC_ReportFilePrint), &QAction::triggered, this, &ReportMenu::slotFilePrint);
        connect(file.at(EDC_ReportFilePrintTask), &QAction::triggered, this, &ReportMenu::slotFilePrintTask);
        connect(file.at(EDC_ReportFileEmail), &QAction::triggered, this, &ReportMenu::slotFileEmail);
        connect(file.at(EDC_ReportFilePreference), &QAction::triggered, this, &ReportMenu::slotFilePreference);
        connect(file.at(EDC_ReportFilePassword), &QAction::triggered, this, &ReportMenu::slotChangePassword);
        connect(file.at(EDC_ReportFileNewLogin), &QAction::triggered, this, &ReportMenu::slotNewLogin);
        connect(file.at(EDC_ReportFileCloseStudy), &QAction::triggered, this, &ReportMenu::slotCloseStudy);
        connect(file.at(EDC_ReportFileExit), &QAction::triggered, this, &ReportMenu::slotLogoutTool);
    }
    // The task-set rows start disabled and wait for setTaskAvailable(true).
    setRowEnabled(file, EDC_ReportFileSaveTask, false);
    setRowEnabled(file, EDC_ReportFilePrintTask, false);

    edit = new VXeditMenu(nullptr, true, false);
    edit->menu()->setTitle(tr(" &Edit "));
    edit->menu()->setMouseTracking(true);
    addOwnMenu(edit->menu());

    buildViewMenu();

    selectBar
        = buildMenu(tr(" &Select "), EDC_ReportSelectMenu_LABEL, EDC_ReportSelectMenu_COUNT, { EDC_ReportSelectRun });
    const QList<QAction *> &select = selectBar->rows;
    if (select.count() == EDC_ReportSelectMenu_COUNT) {
        connect(select.at(EDC_ReportSelectRun), &QAction::triggered, this, &ReportMenu::slotSelectRunReport);
        connect(select.at(EDC_ReportSelectDefine), &QAction::triggered, this, &ReportMenu::slotSelectDefineReport);
        connect(select.at(EDC_ReportSelectExport), &QAction::triggered, this, &ReportMenu::slotSelectExportReport);
        connect(select.at(EDC_ReportSelectImport), &QAction::triggered, this, &ReportMenu::slotSelectImportReport);
    }

    buildHelpMenu(true, false);
    hidePageHelpRows(helpMenu());

    if (file.count() == EDC_ReportFileMenu_COUNT) {
        // Relies on the enum order: the loop covers rows 0 to 5, from Save to Print Task Set. Of
        // all twelve rows the web client keeps Email, Preferences, Change Password, Close Study
        // and Exit, while other clients lose Email alone.
        for (int row = EDC_ReportFileSave; row <= EDC_ReportFilePrintTask; ++row)
            file.at(row)->setVisible(!web);
        file.at(EDC_ReportFileNewLogin)->setVisible(!web);
        file.at(EDC_ReportFileEmail)->setVisible(web);
    }
}

void ReportMenu::setMenuVisible(bool visible)
{
    ViewMenuSet::setMenuVisible(visible);
    // Other menu sets give their own New Study row the same key. Qt treats a shortcut shared by
    // two active actions as ambiguous and triggers neither, so a hidden set gives it up.
    if (QAction *row = fileBar ? fileBar->row(EDC_ReportFileNewLogin) : nullptr)
        row->setShortcut(visible ? QKeySequence(tr("Ctrl+N")) : QKeySequence());
}

void ReportMenu::setEnableSave(bool on)
{
    if (!fileBar)
        return;
    for (int row : { EDC_ReportFileSave, EDC_ReportFileSaveAsHTML, EDC_ReportFileSaveAsText, EDC_ReportFilePrint,
             EDC_ReportFileEmail })
        setRowEnabled(fileBar->rows, row, on);
}

void ReportMenu::setTaskAvailable(bool on)
{
    if (!fileBar)
        return;
    setRowEnabled(fileBar->rows, EDC_ReportFileSaveTask, on);
    setRowEnabled(fileBar->rows, EDC_ReportFilePrintTask, on);
}

void ReportMenu::setEnableReportSelect(bool on)
{
    if (!selectBar)
        return;
    setRowEnabled(selectBar->rows, EDC_ReportSelectRun, on);
    setRowEnabled(selectBar->rows, EDC_ReportSelectExport, on && !isWebClient());
}

void ReportMenu::setEnableReportDefine(bool on)
{
    if (!selectBar)
        return;
    const Study *s = study();
    // The study is looked at only during this call, so a change of study or of its read-only state
    // shows after the next call. With no study, or a read-only one, both rows go off even when on
    // is true.
    const bool define = on && s && !s->studyReadOnly;
    setRowEnabled(selectBar->rows, EDC_ReportSelectDefine, define);
    setRowEnabled(selectBar->rows, EDC_ReportSelectImport, define && !isWebClient());
}
