/*
 * Builds the menus for the batch view and switches their rows on, off, visible or hidden. A
 * triggered row reaches a slot of the class, and for the control-file, log and reload rows that
 * slot emits the matching signal. The File menu is addressed by the row numbers of
 * EDC_BatchFileMenu, so the menu must exist before a setter has an effect. Showing the menus again
 * also brings the Reload entry in line with the rights of the current study.
 */
#include "app/menus/BatchMenu.h"

#include "app/menus/StatusMenu.h"

#include "login/EdcUserPerm.h"
#include "model/Study.h"

#include <QCoreApplication>
#include <QMenu>

BatchMenu::BatchMenu(QMenuBar *bar)
    : ViewMenuSet(bar)
{
    // Without a bar no menus are built. The File pointer then stays null, and the setters below
    // check it and do nothing.
    if (bar)
        setupMenus();
}

BatchMenu::~BatchMenu() = default;

void BatchMenu::setupMenus()
{
    // The first list names the rows followed by a separator, the second the rows that open a
    // submenu. Reload is in both, and setReloadVisible() relies on that separator being the first
    // one in the menu.
    fileBar = buildMenu(tr(" &File "), EDC_BatchFileMenu_LABEL, EDC_BatchFileMenu_COUNT,
        { EDC_BatchFileReload, EDC_BatchFileSaveCtl, EDC_BatchFileClearLog, EDC_BatchFileSaveLogPDF,
            EDC_BatchFilePrintLog, EDC_BatchFilePreference, EDC_BatchFilePassword, EDC_BatchFileCloseStudy },
        { EDC_BatchFileReload });
    reloadSub = fileBar->submenu(EDC_BatchFileReload);
    if (reloadSub) {
        reloadActions
            = addRows(reloadSub, EDC_BatchFileReloadMenu_LABEL, EDC_BatchFileReloadMenu_COUNT, { EDC_BatchReloadEc });
        // The rows are picked by enum value with at(), which needs a valid index, so they are
        // connected only when the full set was built.
        if (reloadActions.count() == EDC_BatchFileReloadMenu_COUNT) {
            connect(reloadActions.at(EDC_BatchReloadLut), &QAction::triggered, this, &BatchMenu::slotFileReloadLut);
            connect(reloadActions.at(EDC_BatchReloadEc), &QAction::triggered, this, &BatchMenu::slotFileReloadEcP);
            connect(
                reloadActions.at(EDC_BatchReloadTraceEc), &QAction::triggered, this, &BatchMenu::slotFileReloadTraceEC);
        }
    }
    // Reload has no connection here because its submenu rows carry the work. The count check
    // protects the fixed indexes in the same way as above.
    const QList<QAction *> &file = fileBar->rows;
    if (file.count() == EDC_BatchFileMenu_COUNT) {
        connect(file.at(EDC_BatchFileNewCtl), &QAction::triggered, this, &BatchMenu::slotFileNewCtl);
        connect(file.at(EDC_BatchFileOpenCtl), &QAction::triggered, this, &BatchMenu::slotFileOpenCtl);
        connect(file.at(EDC_BatchFileCloseCtl), &QAction::triggered, this, &BatchMenu::slotFileCloseCtl);
        connect(file.at(EDC_BatchFileSaveCtl), &QAction::triggered, this, &BatchMenu::slotFileSaveCtl);
        connect(file.at(EDC_BatchFileOpenLog), &QAction::triggered, this, &BatchMenu::slotFileOpenLog);
        connect(file.at(EDC_BatchFileClearLog), &QAction::triggered, this, &BatchMenu::slotFileClearLog);
        connect(file.at(EDC_BatchFileExportXML), &QAction::triggered, this, &BatchMenu::slotFileExportXML);
        connect(file.at(EDC_BatchFileExportHTML), &QAction::triggered, this, &BatchMenu::slotFileExportHTML);
        connect(file.at(EDC_BatchFileSaveLogPDF), &QAction::triggered, this, &BatchMenu::slotFileSaveLogPDF);
        connect(file.at(EDC_BatchFilePrintLog), &QAction::triggered, this, &BatchMenu::slotFilePrintLog);
        connect(file.at(EDC_BatchFilePreference), &QAction::triggered, this, &BatchMenu::slotFilePreference);
        connect(file.at(EDC_BatchFilePassword), &QAction::triggered, this, &BatchMenu::slotChangePassword);
        connect(file.at(EDC_BatchFileCloseStudy), &QAction::triggered, this, &BatchMenu::slotCloseStudy);
        connect(file.at(EDC_BatchFileExit), &QAction::triggered, this, &BatchMenu::slotLogoutTool);
    }

    buildViewMenu();
    buildHelpMenu(true, false);
    hidePageHelpRows(helpMenu());
}

void BatchMenu::setMenuVisible(bool visible)
{
    // The state is stored before the menus change.
    menuShown = visible;
    for (const BarMenu *m : barMenus())
        showBarMenu(m, visible);
    // Without a study the Reload rows stay as they were.
    if (visible && study()) {
        // A study without a permission object counts as one without the reload right, so Reload is
        // hidden.
        const EdcUserPerm *perm = study()->getUserPerm();
        setReloadVisible(perm && perm->hasReloadPerm());
    }
    setViewShortcuts(visible);
}

void BatchMenu::setCurrentView(int viewIndex)
{
    // Views 0 to 9 are left to the base class. For 10, 11 or -1, the loop below walks the View
    // rows, checks the one at EDC_ViewBatchEdits and unchecks the others.
    if (viewIndex >= 0 && viewIndex <= 9) {
        ViewMenuSet::setCurrentView(viewIndex);
        return;
    }
    const BarMenu *view = viewMenu();
    if (!view)
        return;
    for (int i = 0; i < view->rows.count(); ++i)
        view->rows.at(i)->setChecked(i == EDC_ViewBatchEdits);
}

void BatchMenu::setReloadVisible(bool on)
{
    if (!fileBar || !fileBar->menu)
        return;
    // The entry is found by its translated text, so the label must be translated here with the
    // same context as when the row was built.
    const QString reload = QCoreApplication::translate("QCoreApplication", EDC_BatchFileMenu_LABEL[0]);
    // The menu's own action list is used because separators are needed too. With Reload,
    // separator, New Control File..., the first entry matches the text, the second is the
    // separator, and the break leaves the later separators alone.
    const QList<QAction *> entries = fileBar->menu->actions();
    for (QAction *entry : entries) {
        if (entry->isSeparator()) {
            // The separator under Reload goes with it.
            entry->setVisible(on);
            break;
        }
        if (entry->text() == reload)
            entry->setVisible(on);
    }
}

void BatchMenu::setEnableSaveCtl(bool on)
{
    if (fileBar)
        setRowEnabled(fileBar->rows, EDC_BatchFileSaveCtl, on);
}

void BatchMenu::setEnableCloseCtl(bool on)
{
    if (fileBar)
        setRowEnabled(fileBar->rows, EDC_BatchFileCloseCtl, on);
}

void BatchMenu::setEnableClearLog(bool on)
{
    if (fileBar)
        setRowEnabled(fileBar->rows, EDC_BatchFileClearLog, on);
}

void BatchMenu::setEnableExportLog(bool xml, bool html)
{
    if (!fileBar)
        return;
    setRowEnabled(fileBar->rows, EDC_BatchFileExportXML, xml);
    setRowEnabled(fileBar->rows, EDC_BatchFileExportHTML, html);
}

void BatchMenu::setEnablePrintLog(bool pdf, bool print)
{
    if (!fileBar)
        return;
    setRowEnabled(fileBar->rows, EDC_BatchFileSaveLogPDF, pdf);
    setRowEnabled(fileBar->rows, EDC_BatchFilePrintLog, print);
}

void BatchMenu::setShowLogMenu(bool logs)
{
    if (!fileBar)
        return;
    setRowVisible(fileBar->rows, EDC_BatchFileOpenLog, logs);
    setRowVisible(fileBar->rows, EDC_BatchFileClearLog, logs);
    // The loop relies on the control-file rows being neighbours in the enum, rows 1 to 4. With
    // logs true, rows 5 and 6 appear and 1 to 4 disappear; with false it is the other way round.
    for (int row = EDC_BatchFileNewCtl; row <= EDC_BatchFileSaveCtl; ++row)
        setRowVisible(fileBar->rows, row, !logs);
}
