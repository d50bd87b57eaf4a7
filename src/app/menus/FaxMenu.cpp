/*
 * Builds the Faxes view's menus and keeps their rows in step with the study, the page and the
 * user's rights. setupMenus turns the label tables into menus and connects the rows to slots, and
 * the Select menu's slots pass the commands on as signals. From then on setStudy and the setters
 * switch rows on and off as the view's state changes. The enum values index the label tables, the
 * row lists and the connections alike, so all of them depend on the same order. Without a menu bar
 * nothing is built, which is why many setters test a menu pointer first.
 */
#include "app/menus/FaxMenu.h"

#include "app/menus/FieldActions.h"
#include "app/menus/MenuLabels.h"
#include "entry/EDC.h"
#include "entry/gui/FieldWidget.h"
#include "login/EdcUserPerm.h"
#include "model/Record.h"
#include "model/Study.h"
#include "util/ClientModes.h"
#include "widgets/VXeditMenu.h"

#include <QAction>
#include <QKeySequence>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QTextEdit>

#include <utility>

namespace {

// QT_TRANSLATE_NOOP only marks a literal for the translation tools, so these tables hold the
// source wording. A label's position is its row number: "Re&load" is row 0, the value of
// EDC_FaxFileReload. setReloadRowVisible looks for that exact text, ampersand included, so the
// wording has to change in both places.
const char *const EDC_FaxFileMenu_LABEL[] = {
    QT_TRANSLATE_NOOP("QCoreApplication", "Re&load"),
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

// Rows 0 to 3 are the ways of fetching pages. They must stay first and adjacent, because
// slotSelectAboutToShow ticks one of them by walking that range.
const char *const EDC_FaxSelectMenu_LABEL[] = {
    QT_TRANSLATE_NOOP("QCoreApplication", "&Automatic Retrieval..."),
    QT_TRANSLATE_NOOP("QCoreApplication", "&Manual Retrieval..."),
    QT_TRANSLATE_NOOP("QCoreApplication", "&Raw Data Entry..."),
    QT_TRANSLATE_NOOP("QCoreApplication", "By &Task..."),
    QT_TRANSLATE_NOOP("QCoreApplication", "&Define Fax Tasks..."),
    QT_TRANSLATE_NOOP("QCoreApplication", "Export Fax Tasks to Local File..."),
    QT_TRANSLATE_NOOP("QCoreApplication", "Import Fax Tasks from Local File..."),
    QT_TRANSLATE_NOOP("QCoreApplication", "&Next Set"),
    QT_TRANSLATE_NOOP("QCoreApplication", "&Previous Set"),
};

const char *const EDC_FaxPageMenu_LABEL[] = {
    QT_TRANSLATE_NOOP("QCoreApplication", "&Save"),
    QT_TRANSLATE_NOOP("QCoreApplication", "&Revert"),
    QT_TRANSLATE_NOOP("QCoreApplication", "Review &Images..."),
    QT_TRANSLATE_NOOP("QCoreApplication", "&Change Barcode..."),
    QT_TRANSLATE_NOOP("QCoreApplication", "&Delete This Page..."),
    QT_TRANSLATE_NOOP("QCoreApplication", "&Context"),
    QT_TRANSLATE_NOOP("QCoreApplication", "Show Field Properties"),
    QT_TRANSLATE_NOOP("QCoreApplication", "&List All Outstanding Problems on This Page"),
    QT_TRANSLATE_NOOP("QCoreApplication", "List &History of All Changes on This Page"),
};

const char *const EDC_FaxFieldMenu_LABEL[] = {
    QT_TRANSLATE_NOOP("QCoreApplication", "&Mark Field Missing"),
    QT_TRANSLATE_NOOP("QCoreApplication", "&Add Reason for Data Value..."),
    QT_TRANSLATE_NOOP("QCoreApplication", "De&lete Reason for Data Value..."),
    QT_TRANSLATE_NOOP("QCoreApplication", "&Reply to Query..."),
    QT_TRANSLATE_NOOP("QCoreApplication", "Add &Query..."),
    QT_TRANSLATE_NOOP("QCoreApplication", "&Edit Query..."),
    QT_TRANSLATE_NOOP("QCoreApplication", "&Delete Query..."),
    QT_TRANSLATE_NOOP("QCoreApplication", "Show Field Properties"),
    QT_TRANSLATE_NOOP("QCoreApplication", "List &History of All Changes on This Field"),
};

// A row added to an enum but not to its table, or the reverse, stops the build here; the File menu
// has 11 on both sides. Only lengths are compared, so two labels swapped within a table still
// compile and put the wrong text on a command.
static_assert(labelCount(EDC_FaxFileMenu_LABEL) == EDC_FaxFileMenu_COUNT);
static_assert(labelCount(EDC_FaxSelectMenu_LABEL) == EDC_FaxSelectMenu_COUNT);
static_assert(labelCount(EDC_FaxPageMenu_LABEL) == EDC_FaxPageMenu_COUNT);
static_assert(labelCount(EDC_FaxFieldMenu_LABEL) == EDC_FaxFieldMenu_COUNT);

// The Field menu's rows that follow the focused field.
FieldMenuRows faxFieldRows()
{
    // The revert row is left at the struct's default, as this menu has none. fieldActionState
    // works out a revert flag only outside the fax view.
    FieldMenuRows r;
    r.addReason = EDC_FaxFieldAddReason;
    r.deleteReason = EDC_FaxFieldDeleteReason;
    r.replyQuery = EDC_FaxFieldReplyQuery;
    r.addQuery = EDC_FaxFieldAddQuery;
    r.editQuery = EDC_FaxFieldEditQuery;
    r.deleteQuery = EDC_FaxFieldDeleteQuery;
    r.property = EDC_FaxFieldProperty;
    r.history = EDC_FaxFieldHistory;
    return r;
}

} // namespace

// setupMenus runs while the object is still being built, so virtual calls in it reach FaxMenu's
// overrides but not those of a derived class.
FaxMenu::FaxMenu(QMenuBar *bar)
    : PageFieldMenu(bar, faxFieldRows(), EDC_FaxFieldMissing, EDC_FaxPageSave, EDC_FaxPageHistory)
{
    // Made for the page view and the page tree, which offer none of them yet.
    faxContextMenu = new QMenu;
    faxContextMenu->setMouseTracking(true);
    recordContextMenu = new QMenu;
    recordContextMenu->setMouseTracking(true);
    if (bar)
        setupMenus();
}

FaxMenu::~FaxMenu()
{
    delete faxContextMenu;
    delete recordContextMenu;
    delete editMenu;
}

void FaxMenu::setupMenus()
{
    const bool web = isWebClient();

    fileBar = web
        ? buildMenu(tr(" &File "), EDC_FaxFileMenu_LABEL, EDC_FaxFileMenu_COUNT,
            { EDC_FaxFileReload, EDC_FaxFileEmail, EDC_FaxFileNewStudy, EDC_FaxFileCloseStudy }, { EDC_FaxFileReload })
        : buildMenu(tr(" &File "), EDC_FaxFileMenu_LABEL, EDC_FaxFileMenu_COUNT,
            { EDC_FaxFileReload, EDC_FaxFileSaveTask, EDC_FaxFileEmail, EDC_FaxFileNewStudy, EDC_FaxFileCloseStudy },
            { EDC_FaxFileReload });
    // The Reload row opens a submenu, so its entries are connected from reloadList and the row
    // itself has no slot.
    reloadList = addRows(fileBar->submenu(EDC_FaxFileReload), EDC_BatchFileReloadMenu_LABEL,
        EDC_BatchFileReloadMenu_COUNT, { EDC_BatchReloadEc });
    connectRows(this, fileBar->rows, EDC_FaxFileMenu_COUNT,
        { { EDC_FaxFileSave, &FaxMenu::slotFileSave }, { EDC_FaxFileSaveTask, &FaxMenu::slotFileSaveTask },
            { EDC_FaxFilePrint, &FaxMenu::slotFilePrint }, { EDC_FaxFilePrintTask, &FaxMenu::slotFilePrintTask },
            { EDC_FaxFileEmail, &FaxMenu::slotFileEmail }, { EDC_FaxFilePreference, &FaxMenu::slotFilePreference },
            { EDC_FaxFilePassword, &FaxMenu::slotChangePassword }, { EDC_FaxFileNewStudy, &FaxMenu::slotNewLogin },
            { EDC_FaxFileCloseStudy, &FaxMenu::slotCloseStudy }, { EDC_FaxFileExit, &FaxMenu::slotLogoutTool } });
    connectRows(this, reloadList, EDC_BatchFileReloadMenu_COUNT,
        { { EDC_BatchReloadLut, &FaxMenu::slotFileReloadLut }, { EDC_BatchReloadEc, &FaxMenu::slotFileReloadEcP },
            { EDC_BatchReloadTraceEc, &FaxMenu::slotFileReloadTraceEC } });

    // Built again, the rows take a new Edit menu in place of the old one.
    buildEditMenu();

    buildViewMenu();

    selectBar = buildMenu(tr(" &Select "), EDC_FaxSelectMenu_LABEL, EDC_FaxSelectMenu_COUNT,
        { EDC_FaxSelectRaw, EDC_FaxSelectTask, EDC_FaxSelectTaskImport });
    setRowsCheckable(selectBar->rows, EDC_FaxSelectAuto, EDC_FaxSelectTask);
    connectRows(this, selectBar->rows, EDC_FaxSelectMenu_COUNT,
        { { EDC_FaxSelectAuto, &FaxMenu::slotFaxSelection }, { EDC_FaxSelectManual, &FaxMenu::slotFaxManualSelection },
            { EDC_FaxSelectRaw, &FaxMenu::slotFaxRawSelection }, { EDC_FaxSelectTask, &FaxMenu::slotFaxTaskSelection },
            { EDC_FaxSelectTaskDefine, &FaxMenu::slotFaxTaskDefine },
            { EDC_FaxSelectTaskExport, &FaxMenu::slotFaxTaskExport },
            { EDC_FaxSelectTaskImport, &FaxMenu::slotFaxTaskImport },
            { EDC_FaxSelectNextSet, &FaxMenu::slotFaxNextSet }, { EDC_FaxSelectPrevSet, &FaxMenu::slotFaxPrevSet } });
    // Qt emits aboutToShow just before the menu opens, so the ticks are worked out afresh each
    // time and selectMode can change without touching the menu.
    connect(selectBar->menu, &QMenu::aboutToShow, this, &FaxMenu::slotSelectAboutToShow);

    pageBar = buildMenu(tr(" Pa&ge "), EDC_FaxPageMenu_LABEL, EDC_FaxPageMenu_COUNT,
        { EDC_FaxPageRevert, EDC_FaxPageReview, EDC_FaxPageDelete, EDC_FaxPageProperty }, { EDC_FaxPageSave });
    saveList = addRows(pageBar->submenu(EDC_FaxPageSave), EDC_ListPageSaveMenu_LABEL, EDC_ListPageSaveMenu_COUNT);
    connectRows(this, pageBar->rows, EDC_FaxPageMenu_COUNT,
        { { EDC_FaxPageRevert, &FaxMenu::slotPageRevert }, { EDC_FaxPageReview, &FaxMenu::slotPageReview },
            { EDC_FaxPageFixKey, &FaxMenu::slotPageFixKey }, { EDC_FaxPageDelete, &FaxMenu::slotPageDelete },
            { EDC_FaxPageContext, &FaxMenu::slotPageContext }, { EDC_FaxPageProperty, &FaxMenu::slotPageProperty },
            { EDC_FaxPageListProblem, &FaxMenu::slotPageListProblem },
            { EDC_FaxPageHistory, &FaxMenu::slotPageShowHistory } });
    connectRows(this, saveList, EDC_ListPageSaveMenu_COUNT,
        { { EDC_PageSaveFinal, &FaxMenu::slotPageSaveFinal },
            { EDC_PageSaveIncomplete, &FaxMenu::slotPageSaveIncomplete },
            { EDC_PageSavePending, &FaxMenu::slotPageSavePending } });

    fieldBar = buildMenu(tr(" Fie&ld "), EDC_FaxFieldMenu_LABEL, EDC_FaxFieldMenu_COUNT,
        { EDC_FaxFieldMissing, EDC_FaxFieldDeleteReason, EDC_FaxFieldDeleteQuery, EDC_FaxFieldProperty },
        { EDC_FaxFieldMissing });
    // Until a study gives its codes the submenu offers nothing to choose.
    missingSubmenu()->addAction(tr("(none)"));
    connectRows(this, fieldBar->rows, EDC_FaxFieldMenu_COUNT,
        { { EDC_FaxFieldAddReason, &FaxMenu::slotFieldAddReason },
            { EDC_FaxFieldDeleteReason, &FaxMenu::slotFieldDeleteReason },
            { EDC_FaxFieldReplyQuery, &FaxMenu::slotFieldReplyQuery },
            { EDC_FaxFieldAddQuery, &FaxMenu::slotFieldAddQuery },
            { EDC_FaxFieldEditQuery, &FaxMenu::slotFieldEditQuery },
            { EDC_FaxFieldDeleteQuery, &FaxMenu::slotFieldDeleteQuery },
            { EDC_FaxFieldProperty, &FaxMenu::slotFieldProperty },
            { EDC_FaxFieldHistory, &FaxMenu::slotFieldShowHistory } });

    buildHelpMenu(true, true);

    if (web)
        setRows(fileBar->rows,
            { EDC_FaxFileSave, EDC_FaxFileSaveTask, EDC_FaxFilePrint, EDC_FaxFilePrintTask, EDC_FaxFileNewStudy },
            false, true);
    else
        setRows(fileBar->rows, { EDC_FaxFileEmail }, false, true);
    // Whatever needs a study, a field or a task starts off until a setter turns it on. The menus
    // must exist by now: setTaskAvailable does nothing while fileBar is null.
    setEnableStudyHelp(false);
    setEnablePlateHelp(false);
    setEnableFieldHelp(false);
    setEnableTaskInstruction(false);
    setTaskAvailable(false);
}

void FaxMenu::setMenuVisible(bool visible)
{
    // Stored before the test for fileBar, so the state is remembered even when no menu was built.
    menuShown = visible;
    if (!fileBar)
        return;
    // Ctrl+N belongs to this set only while it is shown. The empty sequence removes it, so a
    // hidden set cannot compete for the key.
    if (QAction *newStudy = fileBar->row(EDC_FaxFileNewStudy))
        newStudy->setShortcut(visible ? QKeySequence(tr("Ctrl+N")) : QKeySequence());
    for (const BarMenu *m : std::initializer_list<const BarMenu *> {
             fileBar, editBar, viewMenu(), pageBar, fieldBar, selectBar, helpMenu() })
        showBarMenu(m, visible);
    // With a study open, the Reload row is shown only to users with the reload right, and missing
    // permissions count as no right. When the set is being hidden, the row is left as it is.
    Study *s = currentStudy;
    if (visible && s) {
        const EdcUserPerm *perm = s->getUserPerm();
        setReloadRowVisible(fileBar->menu, perm && perm->hasReloadPerm());
    }
    setViewShortcuts(visible);
}

void FaxMenu::setStudy(Study *study)
{
    currentStudy = study;
    // Lets go of the editor used under the previous study. Being ahead of the null test, it also
    // happens when a study is closed.
    if (editMenu)
        editMenu->attachWidget(nullptr);
    if (!study) {
        setEnableSelect(false, false);
        return;
    }
    const EdcUserPerm *perm = study->getUserPerm();
    // The permission table gives retrieval to every fax tab number and raw
    // data entry a right of its own.
    setEnableSelect(perm && perm->fax_retrieve, perm && perm->fax_raw_entry && isWritableStudy());
    fillMissingSubmenu(study);
}

void FaxMenu::slotSelectAboutToShow()
{
    if (!selectBar)
        return;
    const QList<QAction *> &rows = selectBar->rows;
    // Manual (1) to Task (3) tick their own row and any other value falls back to 0, automatic
    // retrieval: 2 ticks raw data entry, 4 ticks row 0.
    const int checked = selectMode >= EDC_FaxSelectManual && selectMode <= EDC_FaxSelectTask ? selectMode : 0;
    // All four rows are set, not just the chosen one, because Qt toggles a checkable action by
    // itself when it is clicked.
    for (int i = EDC_FaxSelectAuto; i <= EDC_FaxSelectTask && i < rows.count(); ++i)
        rows.at(i)->setChecked(i == checked);
    // These tests only switch rows off. They override what setEnableTaskSelection and
    // setEnableTaskDefine allowed, and turning a row on again is left to those setters.
    if (isWebClient())
        setRows(rows, { EDC_FaxSelectTaskExport, EDC_FaxSelectTaskImport }, false);
    if (!isWritableStudy())
        setRows(rows, { EDC_FaxSelectTaskDefine, EDC_FaxSelectTaskImport }, false);
}

// --- enable setters ---

void FaxMenu::setEnableSave(bool on)
{
    if (fileBar)
        setRowEnabled(fileBar->rows, EDC_FaxFileSave, on);
}

void FaxMenu::setEnablePrint(bool on)
{
    // Email is also set by setTaskAvailable, so the later of the two calls decides its state.
    if (fileBar)
        setRows(fileBar->rows, { EDC_FaxFilePrint, EDC_FaxFileEmail }, on);
}

void FaxMenu::setTaskAvailable(bool on)
{
    if (fileBar)
        setRows(fileBar->rows, { EDC_FaxFileSaveTask, EDC_FaxFilePrintTask, EDC_FaxFileEmail }, on);
}

void FaxMenu::setEnableSelect(bool retrieval, bool raw)
{
    if (!selectBar)
        return;
    setRows(selectBar->rows, { EDC_FaxSelectAuto, EDC_FaxSelectManual }, retrieval);
    setRowEnabled(selectBar->rows, EDC_FaxSelectRaw, raw);
}

void FaxMenu::setEnableTaskSelection(bool on)
{
    if (!selectBar)
        return;
    setRowEnabled(selectBar->rows, EDC_FaxSelectTask, on);
    // The web client keeps no local task files.
    setRowEnabled(selectBar->rows, EDC_FaxSelectTaskExport, on && !isWebClient());
}

void FaxMenu::setEnableTaskDefine(bool on)
{
    if (!selectBar)
        return;
    // Import goes with defining tasks, not with selecting one as export does, since it brings
    // tasks in. slotSelectAboutToShow likewise bars both in a study that cannot be written.
    setRowEnabled(selectBar->rows, EDC_FaxSelectTaskDefine, forced(on));
    setRowEnabled(selectBar->rows, EDC_FaxSelectTaskImport, forced(on) && !isWebClient());
}

void FaxMenu::setEnablePrevNextSet(bool on)
{
    if (selectBar)
        setRows(selectBar->rows, { EDC_FaxSelectNextSet, EDC_FaxSelectPrevSet }, on);
}

void FaxMenu::setEnablePageMenu(bool on)
{
    setBarEnabled(pageBar, on);
}

void FaxMenu::setEnablePageSave(bool final, bool incomplete, bool pending)
{
    // A study that cannot be written overrides the caller: (true, false, true) becomes three times
    // false. The parameters themselves change, so the rows, the submenu and the signal below
    // agree.
    if (!isWritableStudy())
        final = incomplete = pending = false;
    enableMenu(saveSubmenu(), final || incomplete || pending);
    setRowEnabled(saveList, EDC_PageSaveFinal, final);
    setRowEnabled(saveList, EDC_PageSaveIncomplete, incomplete);
    setRowEnabled(saveList, EDC_PageSavePending, pending);
    // Emitted on each call, changed or not, with the values after the check above and not the
    // caller's.
    emit PageSaveEnabled(final, incomplete, pending);
}

// An empty text keeps the present label, so a caller can switch the row without knowing its
// wording. setEnablePageFixKey has no such case and would blank its label.
void FaxMenu::setEnablePageRevert(bool on, const QString &text)
{
    QAction *row = pageBar ? pageBar->row(EDC_FaxPageRevert) : nullptr;
    if (!row)
        return;
    enableRow(row, forced(on));
    if (!text.isEmpty())
        row->setText(text);
}

void FaxMenu::setEnablePageReview(bool on)
{
    if (pageBar)
        setRowEnabled(pageBar->rows, EDC_FaxPageReview, on);
}

void FaxMenu::setEnablePageFixKey(const QString &text, bool on)
{
    QAction *row = pageBar ? pageBar->row(EDC_FaxPageFixKey) : nullptr;
    if (!row)
        return;
    enableRow(row, forced(on));
    row->setText(text);
}

void FaxMenu::setEnablePageDelete(bool on)
{
    if (pageBar)
        setRowEnabled(pageBar->rows, EDC_FaxPageDelete, forced(on));
}

void FaxMenu::setEnablePageContext(bool on)
{
    if (pageBar)
        setRowEnabled(pageBar->rows, EDC_FaxPageContext, on);
}

void FaxMenu::setEnablePageProperty(bool on)
{
    if (pageBar)
        setRowEnabled(pageBar->rows, EDC_FaxPageProperty, on);
}

void FaxMenu::setEnablePageListProblem(bool on)
{
    if (pageBar)
        setRowEnabled(pageBar->rows, EDC_FaxPageListProblem, on);
}

void FaxMenu::setEnablePageShowHistory(bool on)
{
    if (pageBar)
        setRowEnabled(pageBar->rows, EDC_FaxPageHistory, on);
}

// The view's part of the focused field's context.
void FaxMenu::describeField(FieldActionInput &in) const
{
    // This picks the fax rules in fieldActionState: no actions on a lost page or one with
    // unverified keys, rights judged from the record's level and the work level, and no revert.
    in.faxView = true;
    // True from the start, so field actions stay off until the page view clears it.
    in.keysUnverified = keysUnverified;
    in.workMode = workMode;
    in.workLevel = workLevel;
}
