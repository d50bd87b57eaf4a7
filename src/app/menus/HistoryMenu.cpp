/*
 * Builds the History view's menu bar from label tables and ties the rows to slots that pass a
 * click on. The constructor runs setupMenus() when it is given a bar; the base class supplies the
 * builders. Row numbers from the enums serve as indexes into the built rows, so a label table and
 * its enum have to keep the same order.
 */
#include "app/menus/HistoryMenu.h"

#include <QAction>
#include <QMenu>

HistoryMenu::HistoryMenu(QMenuBar *bar)
    : ViewMenuSet(bar)
{
    popup = new QMenu;
    popup->setMouseTracking(true);
    if (bar)
        setupMenus();
}

HistoryMenu::~HistoryMenu()
{
    // The popup was created without a parent, so nothing in Qt's object tree would delete it.
    delete popup;
}

void HistoryMenu::setupMenus()
{
    fileBar = buildMenu(tr(" &File "), EDC_PatientFileMenu_LABEL, EDC_PatientFileMenu_COUNT,
        { EDC_PatientFileSave, EDC_PatientFilePrint, EDC_PatientFilePassword, EDC_PatientFileCloseStudy });
    // The at() calls need valid indexes, so the rows are connected only when their number equals
    // the enum's count.
    if (fileBar->rows.count() == EDC_PatientFileMenu_COUNT) {
        const QList<QAction *> &rows = fileBar->rows;
        connect(rows.at(EDC_PatientFileSave), &QAction::triggered, this, &HistoryMenu::slotFileSave);
        connect(rows.at(EDC_PatientFilePrint), &QAction::triggered, this, &HistoryMenu::slotFilePrint);
        connect(rows.at(EDC_PatientFilePreference), &QAction::triggered, this, &HistoryMenu::slotFilePreference);
        connect(rows.at(EDC_PatientFilePassword), &QAction::triggered, this, &HistoryMenu::slotChangePassword);
        connect(rows.at(EDC_PatientFileCloseStudy), &QAction::triggered, this, &HistoryMenu::slotCloseStudy);
        // Like the preference, password and close-study slots, this one comes from the base class;
        // Save and Print have slots of their own.
        connect(rows.at(EDC_PatientFileExit), &QAction::triggered, this, &HistoryMenu::slotLogoutTool);
    }

    buildViewMenu();

    showBar = buildMenu(tr(" &Show "), EDC_HistoryShowMenu_LABEL, EDC_HistoryShowMenu_COUNT, { EDC_HistoryShow30Days });
    if (showBar->rows.count() == EDC_HistoryShowMenu_COUNT) {
        const QList<QAction *> &rows = showBar->rows;
        connect(rows.at(EDC_HistoryShow2Weeks), &QAction::triggered, this, &HistoryMenu::slotShow2Weeks);
        connect(rows.at(EDC_HistoryShow30Days), &QAction::triggered, this, &HistoryMenu::slotShow30Days);
        connect(rows.at(EDC_HistoryShowSpecify), &QAction::triggered, this, &HistoryMenu::slotShowSpecify);
    }

    sessionBar = buildMenu(
        tr(" S&ession"), EDC_HistorySessionMenu_LABEL, EDC_HistorySessionMenu_COUNT, { EDC_HistorySessionListData });
    if (sessionBar->rows.count() == EDC_HistorySessionMenu_COUNT) {
        const QList<QAction *> &rows = sessionBar->rows;
        connect(rows.at(EDC_HistorySessionListData), &QAction::triggered, this, &HistoryMenu::slotSessionListData);
        connect(rows.at(EDC_HistorySessionGoToData), &QAction::triggered, this, &HistoryMenu::slotSessionGoToData);
    }

    buildHelpMenu(false, false);
}
