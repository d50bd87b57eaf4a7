/*
 * Builds the List view's menus, keeps their rows in step with the study, the user's rights and the
 * kind of client, and passes clicks on as signals. setupMenus() creates the rows; afterwards
 * setStudy() and the setters switch them, some combining the caller's wish with writableStudy()
 * and isWebClient(). The Show menu works differently: its marks are derived from showMode and
 * pageSelectMode whenever it opens. Without a menu bar the menu pointers stay null, so they are
 * tested before use.
 */
#include "app/menus/ListMenu.h"

#include "app/menus/MenuLabels.h"
#include "login/EdcUserPerm.h"
#include "model/Study.h"
#include "util/ClientModes.h"
#include "widgets/VXeditMenu.h"

#include <QCoreApplication>
#include <QKeySequence>
#include <QMenu>

ListMenu::ListMenu(QMenuBar *bar)
    : ViewMenuSet(bar)
{
    if (bar)
        setupMenus();
}

ListMenu::~ListMenu()
{
    // The edit menu has no parent and must be deleted here. Without a menu bar it is still null,
    // and deleting null does nothing.
    delete edit;
}

void ListMenu::setupMenus()
{
    const bool web = isWebClient();

    // A braced list cannot be an operand of ?:, so both branches name the type. The web client's
    // list leaves out Sas, Import and SaveTask, rows that the end of this function hides there.
    fileBar = buildMenu(tr(" &File "), EDC_ListFileMenu_LABEL, EDC_ListFileMenu_COUNT,
        web ? std::initializer_list<int> { EDC_ListFileEmail, EDC_ListFileCreatePackage, EDC_ListFileOdmExport,
            EDC_ListFileNewLogin, EDC_ListFileCloseStudy }
            : std::initializer_list<int> { EDC_ListFileSas, EDC_ListFileImport, EDC_ListFileSaveTask, EDC_ListFileEmail,
                EDC_ListFileCreatePackage, EDC_ListFileOdmExport, EDC_ListFileNewLogin, EDC_ListFileCloseStudy });
    const QList<QAction *> &file = fileBar->rows;
    // QList::at() needs a valid index, so connections are made only if the number of rows equals
    // the enum's count. The other menus below repeat this test.
    if (file.count() == EDC_ListFileMenu_COUNT) {
        connect(file.at(EDC_ListFileSas), &QAction::triggered, this, &ListMenu::slotFileSas);
        connect(file.at(EDC_ListFileImport), &QAction::triggered, this, &ListMenu::slotFileImport);
        connect(file.at(EDC_ListFileSave), &QAction::triggered, this, &ListMenu::slotFileSave);
        connect(file.at(EDC_ListFileSaveDRF), &QAction::triggered, this, &ListMenu::slotFileSaveDRF);
        connect(file.at(EDC_ListFileSavePDF), &QAction::triggered, this, &ListMenu::slotFileSavePDF);
        connect(file.at(EDC_ListFileBookmark), &QAction::triggered, this, &ListMenu::slotFileBookmark);
        connect(file.at(EDC_ListFileSaveTask), &QAction::triggered, this, &ListMenu::slotFileSaveTask);
        connect(file.at(EDC_ListFilePrint), &QAction::triggered, this, &ListMenu::slotFilePrint);
        connect(file.at(EDC_ListFilePrintTask), &QAction::triggered, this, &ListMenu::slotFilePrintTask);
        connect(file.at(EDC_ListFileEmail), &QAction::triggered, this, &ListMenu::slotFileEmail);
        connect(file.at(EDC_ListFileCreatePackage), &QAction::triggered, this, &ListMenu::slotCreatePackage);
        connect(file.at(EDC_ListFileOdmExport), &QAction::triggered, this, &ListMenu::slotOdmExport);
        connect(file.at(EDC_ListFilePreference), &QAction::triggered, this, &ListMenu::slotFilePreference);
        connect(file.at(EDC_ListFilePassword), &QAction::triggered, this, &ListMenu::slotChangePassword);
        connect(file.at(EDC_ListFileNewLogin), &QAction::triggered, this, &ListMenu::slotNewLogin);
        connect(file.at(EDC_ListFileCloseStudy), &QAction::triggered, this, &ListMenu::slotCloseStudy);
        connect(file.at(EDC_ListFileExit), &QAction::triggered, this, &ListMenu::slotLogoutTool);
    }
    // The set starts without a task, as taskAvailable does; setTaskAvailable() switches these
    // three rows together.
    for (int row : { EDC_ListFileSaveTask, EDC_ListFilePrintTask, EDC_ListFileEmail })
        setRowEnabled(file, row, false);

    // Made without a parent, hence the delete in the destructor. The call to addOwnMenu() stands
    // between File and View, the order in which the class lists its menus.
    edit = new VXeditMenu(nullptr, true, false);
    edit->menu()->setTitle(tr(" &Edit "));
    edit->menu()->setMouseTracking(true);
    addOwnMenu(edit->menu());

    buildViewMenu();

    selectBar = buildMenu(tr(" Selec&t "), EDC_ListSelectMenu_LABEL, EDC_ListSelectMenu_COUNT,
        { EDC_ListSelectAll, EDC_ListSelectSearch, EDC_ListSelectCancelView, EDC_ListSelectImportView,
            EDC_ListSelectLevel });
    const QList<QAction *> &select = selectBar->rows;
    if (select.count() == EDC_ListSelectMenu_COUNT) {
        // The Select menu's "&All Records..." row clears the task; the similarly named row in the
        // Show menu emits ShowAllRecord instead.
        connect(select.at(EDC_ListSelectAll), &QAction::triggered, this, &ListMenu::slotClearEdcTask);
        connect(select.at(EDC_ListSelectField), &QAction::triggered, this, &ListMenu::slotFieldSelection);
        connect(select.at(EDC_ListSelectSearch), &QAction::triggered, this, &ListMenu::slotSearchValue);
        connect(select.at(EDC_ListSelectByView), &QAction::triggered, this, &ListMenu::slotSelectByView);
        connect(select.at(EDC_ListSelectCancelView), &QAction::triggered, this, &ListMenu::slotSelectCancelView);
        connect(select.at(EDC_ListSelectDefineView), &QAction::triggered, this, &ListMenu::slotSelectDefineView);
        connect(select.at(EDC_ListSelectExportView), &QAction::triggered, this, &ListMenu::slotSelectExportView);
        connect(select.at(EDC_ListSelectImportView), &QAction::triggered, this, &ListMenu::slotSelectImportView);
        connect(select.at(EDC_ListSelectLevel), &QAction::triggered, this, &ListMenu::slotChangeLevel);
        connect(select.at(EDC_ListSelectReload), &QAction::triggered, this, &ListMenu::slotReloadPlate);
    }

    showBar = buildMenu(tr(" &Show "), EDC_ListShowMenu_LABEL, EDC_ListShowMenu_COUNT, { EDC_ListShowTaskPages });
    const QList<QAction *> &show = showBar->rows;
    // The range ends at 4 - 1 = 3, the number of the Task Records row, so both pairs can carry a
    // mark.
    setRowsCheckable(show, 0, EDC_ListShowMenu_COUNT - 1);
    if (show.count() == EDC_ListShowMenu_COUNT) {
        // The two page rows just emit their signals and leave pageSelectMode to the view; the two
        // record rows also set showMode themselves.
        connect(show.at(EDC_ListShowAllPages), &QAction::triggered, this, &ListMenu::slotAllSelection);
        connect(show.at(EDC_ListShowTaskPages), &QAction::triggered, this, &ListMenu::slotDataSelection);
        connect(show.at(EDC_ListShowAllRecords), &QAction::triggered, this, &ListMenu::slotShowAllRecord);
        connect(show.at(EDC_ListShowTaskRecords), &QAction::triggered, this, &ListMenu::slotShowSelectedRecord);
    }
    // A click on a checkable action flips its mark, so the marks are set again from the stored
    // modes just before the menu appears.
    connect(showBar->menu, &QMenu::aboutToShow, this, &ListMenu::slotAboutToShow);

    pageBar = buildMenu(tr(" Pa&ge "), EDC_ListPageMenu_LABEL, EDC_ListPageMenu_COUNT,
        { EDC_ListPageSave, EDC_ListPageReview, EDC_ListPageDelete, EDC_ListPageContext }, { EDC_ListPageSave });
    saveMenu = pageBar->submenu(EDC_ListPageSave);
    const QList<QAction *> &page = pageBar->rows;
    // The Save row gets no connection of its own: it opens this submenu, whose three rows carry
    // the signals.
    if (saveMenu) {
        // The Data view's Page menu names the Save submenu.
        saveMenu->setTitle(QCoreApplication::translate("QCoreApplication", EDC_DataPageMenu_LABEL[0]));
        // The submenu's rows have their own list and numbering; an EDC_PageSave number is not an
        // index into pageBar->rows.
        saveRows = addRows(saveMenu, EDC_ListPageSaveMenu_LABEL, EDC_ListPageSaveMenu_COUNT);
        if (saveRows.count() == EDC_ListPageSaveMenu_COUNT) {
            connect(saveRows.at(EDC_PageSaveFinal), &QAction::triggered, this, &ListMenu::slotPageSaveFinal);
            connect(saveRows.at(EDC_PageSaveIncomplete), &QAction::triggered, this, &ListMenu::slotPageSaveIncomplete);
            connect(saveRows.at(EDC_PageSavePending), &QAction::triggered, this, &ListMenu::slotPageSavePending);
        }
    }
    if (page.count() == EDC_ListPageMenu_COUNT) {
        connect(page.at(EDC_ListPageReview), &QAction::triggered, this, &ListMenu::slotPageReview);
        connect(page.at(EDC_ListPageFixKey), &QAction::triggered, this, &ListMenu::slotPageFixKey);
        connect(page.at(EDC_ListPageDelete), &QAction::triggered, this, &ListMenu::slotPageDelete);
        connect(page.at(EDC_ListPageContext), &QAction::triggered, this, &ListMenu::slotPageContext);
        connect(page.at(EDC_ListPageHistory), &QAction::triggered, this, &ListMenu::slotPageHistory);
    }

    fieldBar = buildMenu(tr(" Fie&ld "), EDC_ListFieldMenu_LABEL, EDC_ListFieldMenu_COUNT);
    const QList<QAction *> &field = fieldBar->rows;
    if (field.count() == EDC_ListFieldMenu_COUNT) {
        connect(field.at(EDC_ListFieldApprove), &QAction::triggered, this, &ListMenu::slotFieldApprove);
        connect(field.at(EDC_ListFieldReview), &QAction::triggered, this, &ListMenu::slotFieldReview);
    }

    buildHelpMenu(true, true);
    for (int row : { EDC_HelpStudy, EDC_HelpPage, EDC_HelpField })
        setRowEnabled(helpMenu()->rows, row, false);

    if (file.count() == EDC_ListFileMenu_COUNT) {
        // The loop relies on the enum order and covers rows 0 to 8, Sas to PrintTask. With the
        // next three hidden as well, the web client keeps 17 - 9 - 3 = 5 rows: Email, Preference,
        // Password, CloseStudy and Exit. Other clients hide Email instead.
        for (int row = EDC_ListFileSas; row <= EDC_ListFilePrintTask; ++row)
            file.at(row)->setVisible(!web);
        for (int row : { EDC_ListFileCreatePackage, EDC_ListFileOdmExport, EDC_ListFileNewLogin })
            file.at(row)->setVisible(!web);
        file.at(EDC_ListFileEmail)->setVisible(web);
    }
}

void ListMenu::setMenuVisible(bool visible)
{
    ViewMenuSet::setMenuVisible(visible);
    // In Qt, two active actions with the same shortcut are ambiguous and neither is triggered, so
    // the set gives up Ctrl+N while it is hidden.
    if (QAction *row = fileBar ? fileBar->row(EDC_ListFileNewLogin) : nullptr)
        row->setShortcut(visible ? QKeySequence(tr("Ctrl+N")) : QKeySequence());
}

// Gives false for no study as well as for a read-only one, so callers need no null check of their
// own.
bool ListMenu::writableStudy() const
{
    const Study *s = study();
    return s && !s->studyReadOnly;
}

void ListMenu::setStudy(Study *s)
{
    // The base has to take the study first, because writableStudy() below reads it back through
    // study().
    ViewMenuSet::setStudy(s);
    // The tools come from the rights the user's roles give in the study;
    // without a study none of them is offered.
    const EdcUserPerm *perm = s ? s->getUserPerm() : nullptr;
    if (fileBar) {
        setRowEnabled(fileBar->rows, EDC_ListFileSas, perm && perm->sas_jobs);
        // Import needs everything at once: the import right, a database not read only for the
        // user, a writable study and a client other than the web one. With perm null the && chain
        // stops before perm is used.
        setRowEnabled(fileBar->rows, EDC_ListFileImport,
            perm && perm->import_data && !perm->isDBReadOnly() && writableStudy() && !isWebClient());
        // Either right is enough: a user with print_image but without bookmark_pdf still gets the
        // packages row.
        setRowEnabled(fileBar->rows, EDC_ListFileCreatePackage, perm && (perm->bookmark_pdf || perm->print_image));
        setRowEnabled(fileBar->rows, EDC_ListFileOdmExport, perm && perm->print_list);
    }
    // This stands outside the fileBar block because the method tests selectBar itself. It also
    // adds the writable-study condition, so the right to define views is all that is passed.
    setEnableSelectDefine(perm && perm->view_define);
}

void ListMenu::setTaskAvailable(bool on)
{
    // Stored before the null check, since setEnableSavePDF() and setEnablePrint() read it later to
    // decide the Email row.
    taskAvailable = on;
    if (!fileBar)
        return;
    for (int row : { EDC_ListFileSaveTask, EDC_ListFilePrintTask, EDC_ListFileEmail })
        setRowEnabled(fileBar->rows, row, on);
}

void ListMenu::setEnableSas(bool on)
{
    if (fileBar)
        setRowEnabled(fileBar->rows, EDC_ListFileSas, on);
}

void ListMenu::setEnableImport(bool on)
{
    // The caller's true is just a request: a read-only study or the web client still leaves the
    // row off. The user's rights are not looked at here, unlike in setStudy().
    if (fileBar)
        setRowEnabled(fileBar->rows, EDC_ListFileImport, on && writableStudy() && !isWebClient());
}

void ListMenu::setEnableSave(bool on)
{
    if (fileBar)
        setRowEnabled(fileBar->rows, EDC_ListFileSave, on);
}

void ListMenu::setEnableSaveDRF(bool on)
{
    if (fileBar)
        setRowEnabled(fileBar->rows, EDC_ListFileSaveDRF, on);
}

void ListMenu::setEnableSavePDF(bool on)
{
    if (!fileBar)
        return;
    setRowEnabled(fileBar->rows, EDC_ListFileSavePDF, on);
    // An available task keeps Email on: with taskAvailable true, a call with false gives false ||
    // true, so Email stays enabled while the PDF row goes off.
    setRowEnabled(fileBar->rows, EDC_ListFileEmail, on || taskAvailable);
}

void ListMenu::setEnableBookmark(bool on)
{
    if (fileBar)
        setRowEnabled(fileBar->rows, EDC_ListFileBookmark, on);
}

void ListMenu::setEnablePrint(bool on)
{
    if (!fileBar)
        return;
    setRowEnabled(fileBar->rows, EDC_ListFilePrint, on);
    // The same rule as for saving a PDF, with the print state in place of the PDF state.
    setRowEnabled(fileBar->rows, EDC_ListFileEmail, on || taskAvailable);
}

void ListMenu::setEnableCrtPackage(bool on)
{
    if (fileBar)
        setRowEnabled(fileBar->rows, EDC_ListFileCreatePackage, on);
}

void ListMenu::setEnableOdmExport(bool on)
{
    if (fileBar)
        setRowEnabled(fileBar->rows, EDC_ListFileOdmExport, on);
}

void ListMenu::setEnableSelectField(bool on)
{
    if (selectBar)
        setRowEnabled(selectBar->rows, EDC_ListSelectField, on);
}

void ListMenu::setEnableSelectSearch(bool on)
{
    if (selectBar)
        setRowEnabled(selectBar->rows, EDC_ListSelectSearch, on);
}

void ListMenu::setEnableSelectByView(bool on)
{
    if (!selectBar)
        return;
    setRowEnabled(selectBar->rows, EDC_ListSelectByView, on);
    // The web client has no local files to export to.
    setRowEnabled(selectBar->rows, EDC_ListSelectExportView, on && !isWebClient());
}

void ListMenu::setEnableSelectCancelView(bool on)
{
    if (selectBar)
        setRowEnabled(selectBar->rows, EDC_ListSelectCancelView, on);
}

void ListMenu::setEnableSelectDefine(bool on)
{
    if (!selectBar)
        return;
    // With a read-only study both rows go off even if on is true. With a writable one Define
    // follows on, and Import Views also needs a client other than the web one, as it reads a local
    // file.
    const bool define = on && writableStudy();
    setRowEnabled(selectBar->rows, EDC_ListSelectDefineView, define);
    setRowEnabled(selectBar->rows, EDC_ListSelectImportView, define && !isWebClient());
}

void ListMenu::setEnableSelectLevel(bool on)
{
    // The study is tested at the moment of the call, so it has to be set before the level row is
    // switched.
    if (selectBar)
        setRowEnabled(selectBar->rows, EDC_ListSelectLevel, on && writableStudy());
}

void ListMenu::setEnableSelectReload(bool on)
{
    if (selectBar)
        setRowEnabled(selectBar->rows, EDC_ListSelectReload, on);
}

void ListMenu::setEnableSelectData(bool on)
{
    if (showBar)
        setRowEnabled(showBar->rows, EDC_ListShowTaskPages, on);
}

void ListMenu::setShowSelectEnabled(bool on)
{
    if (showBar)
        setRowEnabled(showBar->rows, EDC_ListShowTaskRecords, on);
}

void ListMenu::setShowSelectDataVisible(bool on)
{
    if (!showBar)
        return;
    // The page pair is shown or hidden as a whole; the record pair below it is left alone.
    setRowVisible(showBar->rows, EDC_ListShowAllPages, on);
    setRowVisible(showBar->rows, EDC_ListShowTaskPages, on);
}

void ListMenu::setEnablePageSave(bool final, bool incomplete, bool pending)
{
    // The flags are cleared first so that the submenu, its rows and the signal use the same
    // values. A call with (true, false, false) on a writable study leaves the submenu enabled with
    // just Final on; on a read-only one it ends as (false, false, false).
    if (!writableStudy())
        final = incomplete = pending = false;
    if (saveMenu)
        saveMenu->setEnabled(final || incomplete || pending);
    setRowEnabled(saveRows, EDC_PageSaveFinal, final);
    setRowEnabled(saveRows, EDC_PageSaveIncomplete, incomplete);
    setRowEnabled(saveRows, EDC_PageSavePending, pending);
    // Sent on each call, even when no flag changed or no menu was built, so receivers must cope
    // with repeats.
    emit PageSaveEnabled(final, incomplete, pending);
}

void ListMenu::setEnablePageReview(bool on)
{
    if (pageBar)
        setRowEnabled(pageBar->rows, EDC_ListPageReview, on);
}

void ListMenu::setEnablePageFixKey(bool on)
{
    // As with the level row, writability is tested now and not remembered; call this after
    // setStudy().
    if (pageBar)
        setRowEnabled(pageBar->rows, EDC_ListPageFixKey, on && writableStudy());
}

void ListMenu::setEnablePageDelete(bool on)
{
    if (pageBar)
        setRowEnabled(pageBar->rows, EDC_ListPageDelete, on && writableStudy());
}

void ListMenu::setEnablePageContext(bool on)
{
    if (pageBar)
        setRowEnabled(pageBar->rows, EDC_ListPageContext, on);
}

void ListMenu::setEnablePageHistory(bool on)
{
    if (pageBar)
        setRowEnabled(pageBar->rows, EDC_ListPageHistory, on);
}

void ListMenu::setEnableApprove(bool on)
{
    // The caller's answer is used as it is, with neither the study nor a right tested here; the
    // Review row works alike.
    if (fieldBar)
        setRowEnabled(fieldBar->rows, EDC_ListFieldApprove, on);
}

void ListMenu::setEnableReview(bool on)
{
    if (fieldBar)
        setRowEnabled(fieldBar->rows, EDC_ListFieldReview, on);
}

void ListMenu::setRecord(Record *r, int n)
{
    // The record is held in a QPointer, which turns null by itself if the record is deleted; the
    // number stays as it was.
    record = r;
    recordNumber = n;
}

void ListMenu::slotShowAllRecord()
{
    // The mode is set before the signal goes out, so a directly connected slot that asks
    // currentShowMode() already gets 2.
    showMode = 2;
    emit ShowAllRecord();
}

void ListMenu::slotShowSelectedRecord()
{
    showMode = 3;
    emit ShowSelectedRecord();
}

void ListMenu::slotAboutToShow()
{
    // Each pair keeps one mark, whatever the user clicked last.
    if (!showBar || showBar->rows.count() != EDC_ListShowMenu_COUNT)
        return;
    const QList<QAction *> &rows = showBar->rows;
    // One comparison decides both rows of a pair, so one of them is marked and the other is not:
    // pageSelectMode 0 marks All Pages, 1 marks Task Pages. A showMode other than 3 counts as all
    // records. setChecked() does not emit triggered(), so none of the selection slots runs from
    // here.
    rows.at(EDC_ListShowAllPages)->setChecked(pageSelectMode != 1);
    rows.at(EDC_ListShowTaskPages)->setChecked(pageSelectMode == 1);
    rows.at(EDC_ListShowAllRecords)->setChecked(showMode != 3);
    rows.at(EDC_ListShowTaskRecords)->setChecked(showMode == 3);
}
