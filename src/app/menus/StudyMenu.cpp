/*
 * Builds the File, View and Help menus of one view on the given bar. Triggered File rows reach
 * small slots that only re-emit them as signals.
 */
#include "app/menus/StudyMenu.h"

#include <QAction>
#include <QMenu>

StudyMenu::StudyMenu(QMenuBar *bar)
    : ViewMenuSet(bar)
{
    popup = new QMenu;
    popup->setMouseTracking(true);
    // Without a bar no menu is built: fileMenu() stays null and the inherited View and Help
    // setters return early.
    if (bar)
        setupMenus();
}

StudyMenu::~StudyMenu()
{
    // The popup has no parent and is not in the base set's menu list, so nothing else frees it.
    delete popup;
}

void StudyMenu::setupMenus()
{
    fileBar = buildMenu(tr(" &File "), EDC_PatientFileMenu_LABEL, EDC_PatientFileMenu_COUNT,
        { EDC_PatientFileSave, EDC_PatientFilePrint, EDC_PatientFilePassword, EDC_PatientFileCloseStudy });
    if (fileBar->rows.count() == EDC_PatientFileMenu_COUNT) {
        const QList<QAction *> &rows = fileBar->rows;
        connect(rows.at(EDC_PatientFileSave), &QAction::triggered, this, &StudyMenu::slotFileSave);
        connect(rows.at(EDC_PatientFilePrint), &QAction::triggered, this, &StudyMenu::slotFilePrint);
        connect(rows.at(EDC_PatientFilePreference), &QAction::triggered, this, &StudyMenu::slotFilePreference);
        connect(rows.at(EDC_PatientFilePassword), &QAction::triggered, this, &StudyMenu::slotChangePassword);
        connect(rows.at(EDC_PatientFileCloseStudy), &QAction::triggered, this, &StudyMenu::slotCloseStudy);
        connect(rows.at(EDC_PatientFileExit), &QAction::triggered, this, &StudyMenu::slotLogoutTool);
    }
    buildViewMenu();
    buildHelpMenu(false, false);
}
