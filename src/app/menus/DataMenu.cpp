/*
 * Builds the menus of the data view and keeps their rows in step with the study, the user's rights
 * and the view's state. Setup creates each menu from a label array, then ties row numbers to
 * slots; those slots shown here record any state first and then emit a signal. Setters change rows
 * by number and do nothing while their menu is missing. Check marks in Select and Show are worked
 * out anew whenever the menu opens, from selectMode, showSelected and showMode. Handling shared
 * with other page and field menus comes from PageFieldMenu, which is told this menu's row numbers.
 */
#include "app/menus/DataMenu.h"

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
#include <QActionGroup>
#include <QCoreApplication>
#include <QKeySequence>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QTextEdit>

#include <utility>

namespace {

// The index of a label is its row number, so an inserted label also needs an enum value at the
// same place. The texts are only marked for translation here.
const char *const EDC_DataFileMenu_LABEL[] = {
    QT_TRANSLATE_NOOP("QCoreApplication", "Re&load"),
    QT_TRANSLATE_NOOP("QCoreApplication", "Submit PDF..."),
    QT_TRANSLATE_NOOP("QCoreApplication", "Save &Data Retrieval File..."),
    QT_TRANSLATE_NOOP("QCoreApplication", "&Save As PDF..."),
    QT_TRANSLATE_NOOP("QCoreApplication", "Save As &Bookmarked PDF..."),
    QT_TRANSLATE_NOOP("QCoreApplication", "Save Task Set..."),
    QT_TRANSLATE_NOOP("QCoreApplication", "&Print..."),
    QT_TRANSLATE_NOOP("QCoreApplication", "Print Task Set..."),
    QT_TRANSLATE_NOOP("QCoreApplication", "&Email..."),
    QT_TRANSLATE_NOOP("QCoreApplication", "Create Patient Packages..."),
    QT_TRANSLATE_NOOP("QCoreApplication", "CDISC ODM Export..."),
    QT_TRANSLATE_NOOP("QCoreApplication", "P&references..."),
    QT_TRANSLATE_NOOP("QCoreApplication", "Change Pass&word..."),
    QT_TRANSLATE_NOOP("QCoreApplication", "&New Study..."),
    QT_TRANSLATE_NOOP("QCoreApplication", "&Close Study"),
    QT_TRANSLATE_NOOP("QCoreApplication", "E&xit"),
};

// A single & marks the shortcut letter and a double one shows as a plain &, so "Change &Mode &&
// Level..." reads "Change Mode & Level...". The first four rows are the selections that carry a
// check mark; the others are commands.
const char *const EDC_DataSelectMenu_LABEL[] = {
    QT_TRANSLATE_NOOP("QCoreApplication", "&All Records..."),
    QT_TRANSLATE_NOOP("QCoreApplication", "By &Task..."),
    QT_TRANSLATE_NOOP("QCoreApplication", "By Data &Fields..."),
    QT_TRANSLATE_NOOP("QCoreApplication", "By Data &Retrieval File..."),
    QT_TRANSLATE_NOOP("QCoreApplication", "&Define Tasks..."),
    QT_TRANSLATE_NOOP("QCoreApplication", "Export Tasks to Local File..."),
    QT_TRANSLATE_NOOP("QCoreApplication", "Import Tasks from Local File..."),
    QT_TRANSLATE_NOOP("QCoreApplication", "Change &Mode && Level..."),
    QT_TRANSLATE_NOOP("QCoreApplication", "&Batch Validate..."),
    QT_TRANSLATE_NOOP("QCoreApplication", "Batch Sign..."),
};

// The rows form two independent choices: the first two pick which records are shown and the
// remaining five which patients. One row of each group is checked at a time, see
// slotPatientAboutToShow().
const char *const EDC_DataShowMenu_LABEL[] = {
    QT_TRANSLATE_NOOP("QCoreApplication", "All &Records"),
    QT_TRANSLATE_NOOP("QCoreApplication", "&Task Records"),
    QT_TRANSLATE_NOOP("QCoreApplication", "&All Patients"),
    QT_TRANSLATE_NOOP("QCoreApplication", "&Potential Patients"),
    QT_TRANSLATE_NOOP("QCoreApplication", "&Enrolled Patients"),
    QT_TRANSLATE_NOOP("QCoreApplication", "&Complete to Date Patients"),
    QT_TRANSLATE_NOOP("QCoreApplication", "&Incomplete to Date Patients"),
};

const char *const EDC_DataPatientMenu_LABEL[] = {
    QT_TRANSLATE_NOOP("QCoreApplication", "&Start New Patient..."),
    QT_TRANSLATE_NOOP("QCoreApplication", "&Expand All Assessments"),
    QT_TRANSLATE_NOOP("QCoreApplication", "&Collapse All Assessments"),
    QT_TRANSLATE_NOOP("QCoreApplication", "&Import Patient CRFs..."),
    QT_TRANSLATE_NOOP("QCoreApplication", "&Reply to Patient Query"),
    QT_TRANSLATE_NOOP("QCoreApplication", "&GoTo Next Incomplete Patient"),
};

const char *const EDC_DataAssessMenu_LABEL[] = {
    QT_TRANSLATE_NOOP("QCoreApplication", "&Add New Assessment..."),
    QT_TRANSLATE_NOOP("QCoreApplication", "&Mark Assessment Lost..."),
    QT_TRANSLATE_NOOP("QCoreApplication", "&Unmark Assessment Lost..."),
    QT_TRANSLATE_NOOP("QCoreApplication", "&Reply to Assessment Query"),
    QT_TRANSLATE_NOOP("QCoreApplication", "&GoTo Next Incomplete Assessment"),
};

const char *const EDC_DataFieldMenu_LABEL[] = {
    QT_TRANSLATE_NOOP("QCoreApplication", "&Mark Field Missing"),
    QT_TRANSLATE_NOOP("QCoreApplication", "Revert to &Last Save..."),
    QT_TRANSLATE_NOOP("QCoreApplication", "&Add Reason for Data Value..."),
    QT_TRANSLATE_NOOP("QCoreApplication", "De&lete Reason for Data Value..."),
    QT_TRANSLATE_NOOP("QCoreApplication", "&Reply to Query..."),
    QT_TRANSLATE_NOOP("QCoreApplication", "Add &Query..."),
    QT_TRANSLATE_NOOP("QCoreApplication", "&Edit Query..."),
    QT_TRANSLATE_NOOP("QCoreApplication", "Re&solve Query..."),
    QT_TRANSLATE_NOOP("QCoreApplication", "&Delete Query..."),
    QT_TRANSLATE_NOOP("QCoreApplication", "A&pprove Queries and Reasons..."),
    QT_TRANSLATE_NOOP("QCoreApplication", "Re&view Queries and Reasons..."),
    QT_TRANSLATE_NOOP("QCoreApplication", "Show Field Properties"),
    QT_TRANSLATE_NOOP("QCoreApplication", "List &History of All Changes on This Field"),
};

// These checks stop the build when a label array and its enum differ in length. They compare
// counts, not order: two swapped labels would still compile and put a text on the wrong command.
static_assert(labelCount(EDC_DataFileMenu_LABEL) == EDC_DataFileMenu_COUNT);
static_assert(labelCount(EDC_DataSelectMenu_LABEL) == EDC_DataSelectMenu_COUNT);
static_assert(labelCount(EDC_DataShowMenu_LABEL) == EDC_DataShowMenu_COUNT);
static_assert(labelCount(EDC_DataPatientMenu_LABEL) == EDC_DataPatientMenu_COUNT);
static_assert(labelCount(EDC_DataAssessMenu_LABEL) == EDC_DataAssessMenu_COUNT);
static_assert(labelCount(EDC_DataPageMenu_LABEL) == EDC_DataPageMenu_COUNT);
static_assert(labelCount(EDC_DataFieldMenu_LABEL) == EDC_DataFieldMenu_COUNT);

// The Field menu's rows that follow the focused field.
FieldMenuRows dataFieldRows()
{
    // The base class works with these roles rather than with fixed numbers. The approve and review
    // rows are not among them and are switched by setEnableApprove() and setEnableReview().
    FieldMenuRows r;
    r.revert = EDC_DataFieldRevert;
    r.addReason = EDC_DataFieldAddReason;
    r.deleteReason = EDC_DataFieldDeleteReason;
    r.replyQuery = EDC_DataFieldReplyQuery;
    r.addQuery = EDC_DataFieldAddQuery;
    r.editQuery = EDC_DataFieldEditQuery;
    r.deleteQuery = EDC_DataFieldDeleteQuery;
    r.property = EDC_DataFieldProperty;
    r.history = EDC_DataFieldHistory;
    return r;
}

} // namespace

DataMenu::DataMenu(QMenuBar *bar)
    : PageFieldMenu(bar, dataFieldRows(), EDC_DataFieldMissing, EDC_DataPageSave, EDC_DataPageHistory)
    , advertEvents { tr("(none)") }
{
    // Made for the canvas and the record tree, which offer none of them yet.
    dataContextMenu = new QMenu;
    dataContextMenu->setMouseTracking(true);
    recordContextMenu = new QMenu;
    recordContextMenu->setMouseTracking(true);
    if (bar)
        setupMenus();
}

DataMenu::~DataMenu()
{
    // Both context menus are created without a parent, so no Qt object deletes them and it has to
    // happen here. Deleting editMenu is harmless when it was not built, as delete accepts null.
    delete dataContextMenu;
    delete recordContextMenu;
    delete editMenu;
}

void DataMenu::holdRowsOff(const QList<QAction *> &rows)
{
    // The group is made on first use and then shared by later calls. While a group is disabled, Qt
    // keeps its actions disabled too, so a later setEnabled(true) on a held row does not bring it
    // back. Policy None keeps the group from turning its rows into an either-or choice.
    if (!heldOff) {
        heldOff = new QActionGroup(this);
        heldOff->setExclusionPolicy(QActionGroup::ExclusionPolicy::None);
        heldOff->setEnabled(false);
    }
    for (QAction *row : rows) {
        // Null rows are skipped, so a caller may pass lookups that found nothing.
        if (!row)
            continue;
        // The group would show a hidden row: it keeps the row's own choice.
        const bool visible = row->isVisible();
        heldOff->addAction(row);
        row->setVisible(visible);
    }
}

bool DataMenu::isRowHeldOff(const QAction *row) const
{
    // False when no row was held yet or the row is null. The cast only matches the element type of
    // the list; the action is not changed.
    return heldOff && row && heldOff->actions().contains(const_cast<QAction *>(row));
}

void DataMenu::setupMenus()
{
    // The mode is read once and used twice: for the separators of the File menu here and for the
    // rows switched off at the end. The web list has no separator after Submit PDF or Save Task
    // Set, two of the rows it switches off.
    const bool web = isWebClient();

    // File, with the Reload submenu at row 0.
    fileBar = web ? buildMenu(tr(" &File "), EDC_DataFileMenu_LABEL, EDC_DataFileMenu_COUNT,
                  { EDC_DataFileReload, EDC_DataFileEmail, EDC_DataFilePackage, EDC_DataFileOdmExport,
                      EDC_DataFileNewStudy, EDC_DataFileCloseStudy },
                  { EDC_DataFileReload })
                  : buildMenu(tr(" &File "), EDC_DataFileMenu_LABEL, EDC_DataFileMenu_COUNT,
                      { EDC_DataFileReload, EDC_DataFileSubmitPDF, EDC_DataFileSaveTask, EDC_DataFileEmail,
                          EDC_DataFilePackage, EDC_DataFileOdmExport, EDC_DataFileNewStudy, EDC_DataFileCloseStudy },
                      { EDC_DataFileReload });
    // The submenu takes its labels from the same array as the one in BatchMenu, so both offer the
    // same reload choices.
    reloadList = addRows(fileBar->submenu(EDC_DataFileReload), EDC_BatchFileReloadMenu_LABEL,
        EDC_BatchFileReloadMenu_COUNT, { EDC_BatchReloadEc });
    // Each pair names its row, so the order of the pairs does not matter. Reload has no pair
    // because it opens the submenu connected below.
    connectRows(this, fileBar->rows, EDC_DataFileMenu_COUNT,
        { { EDC_DataFileSubmitPDF, &DataMenu::slotFileSubmitPDF }, { EDC_DataFileSaveDRF, &DataMenu::slotFileSaveDRF },
            { EDC_DataFileSave, &DataMenu::slotFileSave }, { EDC_DataFileBookmark, &DataMenu::slotFileBookmark },
            { EDC_DataFileSaveTask, &DataMenu::slotFileSaveTask }, { EDC_DataFilePrint, &DataMenu::slotFilePrint },
            { EDC_DataFilePrintTask, &DataMenu::slotFilePrintTask }, { EDC_DataFileEmail, &DataMenu::slotFileEmail },
            { EDC_DataFilePackage, &DataMenu::slotCreatePackage }, { EDC_DataFileOdmExport, &DataMenu::slotOdmExport },
            { EDC_DataFilePreference, &DataMenu::slotFilePreference },
            { EDC_DataFilePassword, &DataMenu::slotChangePassword }, { EDC_DataFileNewStudy, &DataMenu::slotNewLogin },
            { EDC_DataFileCloseStudy, &DataMenu::slotCloseStudy }, { EDC_DataFileExit, &DataMenu::slotLogoutTool } });
    connectRows(this, reloadList, EDC_BatchFileReloadMenu_COUNT,
        { { EDC_BatchReloadLut, &DataMenu::slotFileReloadLut }, { EDC_BatchReloadEc, &DataMenu::slotFileReloadEcP },
            { EDC_BatchReloadTraceEc, &DataMenu::slotFileReloadTraceEC } });

    // Edit: the shared owner, attached to the focused field's editor.
    buildEditMenu();

    buildViewMenu();

    selectBar = buildMenu(tr(" Selec&t "), EDC_DataSelectMenu_LABEL, EDC_DataSelectMenu_COUNT,
        { EDC_DataSelectAll, EDC_DataSelectDrf, EDC_DataSelectTaskImport });
    // Both ends of the range count: the four selection rows from All Records to the retrieval file
    // become checkable. slotSelectAboutToShow() sets their marks.
    setRowsCheckable(selectBar->rows, EDC_DataSelectAll, EDC_DataSelectDrf);
    connectRows(this, selectBar->rows, EDC_DataSelectMenu_COUNT,
        { { EDC_DataSelectAll, &DataMenu::slotAllSelection }, { EDC_DataSelectTask, &DataMenu::slotTaskSelection },
            { EDC_DataSelectFields, &DataMenu::slotDataSelection }, { EDC_DataSelectDrf, &DataMenu::slotDrfSelection },
            { EDC_DataSelectTaskDefine, &DataMenu::slotTaskDefine },
            { EDC_DataSelectTaskExport, &DataMenu::slotTaskExport },
            { EDC_DataSelectTaskImport, &DataMenu::slotTaskImport },
            { EDC_DataSelectModeLevel, &DataMenu::slotM_L_Selection },
            { EDC_DataSelectBatchValidate, &DataMenu::slotBatchSelection },
            { EDC_DataSelectBatchSign, &DataMenu::slotBatchSign } });
    // A click toggles a checkable row by itself, whatever comes of the command. Setting the marks
    // just before the menu opens brings them back in line with selectMode.
    connect(selectBar->menu, &QMenu::aboutToShow, this, &DataMenu::slotSelectAboutToShow);

    showBar = buildMenu(
        tr(" &Show "), EDC_DataShowMenu_LABEL, EDC_DataShowMenu_COUNT, { EDC_DataShowSelected, EDC_DataShowPotential });
    // Here the range covers the whole menu, from 0 to the last row.
    setRowsCheckable(showBar->rows, 0, EDC_DataShowMenu_COUNT - 1);
    connectRows(this, showBar->rows, EDC_DataShowMenu_COUNT,
        { { EDC_DataShowAllRecord, &DataMenu::slotShowAllRecord },
            { EDC_DataShowSelected, &DataMenu::slotShowSelected },
            { EDC_DataShowAllPatient, &DataMenu::slotShowAllPatient },
            { EDC_DataShowPotential, &DataMenu::slotShowPotential }, { EDC_DataShowEnroll, &DataMenu::slotShowEnroll },
            { EDC_DataShowComplete, &DataMenu::slotShowComplete },
            { EDC_DataShowIncomplete, &DataMenu::slotShowIncomplete } });
    connect(showBar->menu, &QMenu::aboutToShow, this, &DataMenu::slotPatientAboutToShow);

    patientBar = buildMenu(tr(" &Patient "), EDC_DataPatientMenu_LABEL, EDC_DataPatientMenu_COUNT,
        { EDC_DataPatientAdd, EDC_DataPatientCloseAll });
    connectRows(this, patientBar->rows, EDC_DataPatientMenu_COUNT,
        { { EDC_DataPatientAdd, &DataMenu::slotDataAddPatient },
            { EDC_DataPatientOpenAll, &DataMenu::slotDataOpenAllVisit },
            { EDC_DataPatientCloseAll, &DataMenu::slotDataCloseAllVisit },
            { EDC_DataPatientImport, &DataMenu::slotDataImportDoc } });
    // The reply and next rows start switched off and have no slot in the table above. Their state
    // can change later through setEnablePatientMenu() and setEnablePatientNext().
    setRows(patientBar->rows, { EDC_DataPatientReply, EDC_DataPatientNext }, false, true);

    assessBar = buildMenu(tr("&Assessment"), EDC_DataAssessMenu_LABEL, EDC_DataAssessMenu_COUNT, { EDC_DataAssessNew });
    connectRows(this, assessBar->rows, EDC_DataAssessMenu_COUNT,
        { { EDC_DataAssessNew, &DataMenu::slotAssessmentNew }, { EDC_DataAssessLost, &DataMenu::slotAssessmentLost },
            { EDC_DataAssessUnlost, &DataMenu::slotAssessmentUnlost } });
    setRows(assessBar->rows, { EDC_DataAssessReply, EDC_DataAssessNext }, false, true);
    connect(assessBar->menu, &QMenu::aboutToShow, this, &DataMenu::slotAssessAboutToShow);

    // Page, with the Save submenu at row 0.
    pageBar = buildMenu(tr(" Pa&ge "), EDC_DataPageMenu_LABEL, EDC_DataPageMenu_COUNT,
        { EDC_DataPageRevert, EDC_DataPageReview, EDC_DataPageDelete, EDC_DataPageUnmarkLost, EDC_DataPageProperty,
            EDC_DataPageDDE },
        { EDC_DataPageSave });
    // The save rows are kept in a list of their own because they are numbered from 0 again.
    // setEnablePageSave() works on this list and not on the rows of the Page menu.
    saveList = addRows(pageBar->submenu(EDC_DataPageSave), EDC_ListPageSaveMenu_LABEL, EDC_ListPageSaveMenu_COUNT);
    connectRows(this, pageBar->rows, EDC_DataPageMenu_COUNT,
        { { EDC_DataPageRevert, &DataMenu::slotPageRevert }, { EDC_DataPageReview, &DataMenu::slotPageReview },
            { EDC_DataPageFixKey, &DataMenu::slotPageFixKey }, { EDC_DataPageDelete, &DataMenu::slotPageDelete },
            { EDC_DataPageMarkLost, &DataMenu::slotPageMarkLost },
            { EDC_DataPageUnmarkLost, &DataMenu::slotPageUnmarkLost },
            { EDC_DataPageContext, &DataMenu::slotPageContext }, { EDC_DataPageProperty, &DataMenu::slotPageProperty },
            { EDC_DataPageListProblem, &DataMenu::slotPageListProblem },
            { EDC_DataPageHistory, &DataMenu::slotPageShowHistory }, { EDC_DataPageDDE, &DataMenu::slotPageDDE },
            { EDC_DataPageAttach, &DataMenu::slotPageAttach } });
    connectRows(this, saveList, EDC_ListPageSaveMenu_COUNT,
        { { EDC_PageSaveFinal, &DataMenu::slotPageSaveFinal },
            { EDC_PageSaveIncomplete, &DataMenu::slotPageSaveIncomplete },
            { EDC_PageSavePending, &DataMenu::slotPageSavePending } });
    setRows(pageBar->rows, { EDC_DataPageReply, EDC_DataPageNext }, false, true);

    // Field, with the missing-value submenu at row 0.
    fieldBar = buildMenu(tr(" Fie&ld "), EDC_DataFieldMenu_LABEL, EDC_DataFieldMenu_COUNT,
        { EDC_DataFieldMissing, EDC_DataFieldRevert, EDC_DataFieldDeleteReason, EDC_DataFieldDeleteQuery,
            EDC_DataFieldReview, EDC_DataFieldProperty },
        { EDC_DataFieldMissing });
    // Until a study gives its codes the submenu offers nothing to choose.
    missingSubmenu()->addAction(tr("(none)"));
    // The missing-value row opens a submenu and therefore has no pair. The resolve row has none
    // either and is switched off just below.
    connectRows(this, fieldBar->rows, EDC_DataFieldMenu_COUNT,
        { { EDC_DataFieldRevert, &DataMenu::slotFieldRevert },
            { EDC_DataFieldAddReason, &DataMenu::slotFieldAddReason },
            { EDC_DataFieldDeleteReason, &DataMenu::slotFieldDeleteReason },
            { EDC_DataFieldReplyQuery, &DataMenu::slotFieldReplyQuery },
            { EDC_DataFieldAddQuery, &DataMenu::slotFieldAddQuery },
            { EDC_DataFieldEditQuery, &DataMenu::slotFieldEditQuery },
            { EDC_DataFieldDeleteQuery, &DataMenu::slotFieldDeleteQuery },
            { EDC_DataFieldApprove, &DataMenu::slotFieldApprove }, { EDC_DataFieldReview, &DataMenu::slotFieldReview },
            { EDC_DataFieldProperty, &DataMenu::slotFieldProperty },
            { EDC_DataFieldHistory, &DataMenu::slotFieldShowHistory } });
    setRows(fieldBar->rows, { EDC_DataFieldResolveQuery }, false, true);

    buildHelpMenu(true, true);

    // This part comes after the menus are built because it needs their rows. The web client loses
    // the rows for PDF, printing, packages, export, new study, import and attachments; the desktop
    // client loses Email.
    if (web) {
        setRows(fileBar->rows,
            { EDC_DataFileSubmitPDF, EDC_DataFileSaveDRF, EDC_DataFileSave, EDC_DataFileBookmark, EDC_DataFileSaveTask,
                EDC_DataFilePrint, EDC_DataFilePrintTask, EDC_DataFilePackage, EDC_DataFileOdmExport,
                EDC_DataFileNewStudy },
            false, true);
        setRows(patientBar->rows, { EDC_DataPatientImport }, false, true);
        setRows(pageBar->rows, { EDC_DataPageAttach }, false, true);
    } else {
        setRows(fileBar->rows, { EDC_DataFileEmail }, false, true);
    }
    // No study, plate, field or task is known at this point, so their help and task rows start
    // disabled. The last call also turns off Email, which setTaskAvailable() shares.
    setEnableStudyHelp(false);
    setEnablePlateHelp(false);
    setEnableFieldHelp(false);
    setEnableTaskInstruction(false);
    setTaskAvailable(false);
}

void DataMenu::setMenuVisible(bool visible)
{
    // The wish is stored even when no menus were built; the early return follows after it.
    menuShown = visible;
    if (!fileBar)
        return;
    showBarMenu(fileBar, visible);
    // An empty key sequence takes Ctrl+N away while the menus are hidden, so the shortcut does not
    // start a new study from another view.
    if (QAction *newStudy = fileBar->row(EDC_DataFileNewStudy))
        newStudy->setShortcut(visible ? QKeySequence(tr("Ctrl+N")) : QKeySequence());
    for (const BarMenu *m :
        std::initializer_list<const BarMenu *> { editBar, viewMenu(), pageBar, fieldBar, selectBar, helpMenu() })
        showBarMenu(m, visible);
    // In key view these three stay hidden even when the rest is shown: visible true with
    // keyViewMode true gives false.
    for (const BarMenu *m : { showBar, patientBar, assessBar })
        showBarMenu(m, visible && !keyViewMode);
    Study *s = currentStudy;
    // The rights are applied on showing only. Without a study the rows keep their last state, and
    // a study without a permission object is treated as having none of these rights.
    if (visible && s) {
        const EdcUserPerm *perm = s->getUserPerm();
        // The permission table derives the "tools" from the roles' tab
        // numbers: selecting by data fields, reloading and submitting PDF
        // files each have their own right.
        setDataSelectVisible(perm && perm->data_select);
        setReloadVisible(perm && perm->hasReloadPerm());
        // Submitting needs both the right and a writable study. A later setEnableSubmitPDF()
        // replaces this result.
        setRowEnabled(fileBar->rows, EDC_DataFileSubmitPDF, perm && perm->submit_pdf && isWritableStudy());
    }
    setViewShortcuts(visible);
}

void DataMenu::setDataSelectVisible(bool visible)
{
    if (!selectBar)
        return;
    // Without the right only "&All Records..." and "By &Task..." stay, with
    // the separator between them.
    const QList<QAction *> all = selectBar->menu->actions();
    // The walk goes backwards and stops after two separators. The menu has ten rows and three
    // separators, after rows 0, 3 and 6, which puts them at positions 1, 5 and 9 of the action
    // list. Positions 9 and 5 are changed, and the one at 1, between the two rows that stay, is
    // not reached.
    int separators = 0;
    for (int i = all.count() - 1; i >= 0 && separators < 2; --i) {
        if (all.at(i)->isSeparator()) {
            all.at(i)->setVisible(visible);
            ++separators;
        }
    }
    // The separators above belong to the menu's action list, while this loop counts in row
    // numbers, which skip them. It covers the third row to the last.
    for (int row = EDC_DataSelectFields; row <= EDC_DataSelectBatchSign; ++row)
        setRowVisible(selectBar->rows, row, visible);
}

void DataMenu::setReloadVisible(bool visible)
{
    if (fileBar)
        setReloadRowVisible(fileBar->menu, visible);
}

void DataMenu::setStudy(Study *study)
{
    currentStudy = study;
    // The flag is cleared for a new study, but the three menus it hides are not shown here; the
    // next setMenuVisible(true) does that.
    keyViewMode = false;
    // The Edit menu lets go of its editor first, also when study is null, so it does not hold on
    // to a field of the study being left.
    if (editMenu)
        editMenu->attachWidget(nullptr);
    if (!study)
        return;
    // Takes the place of the "(none)" entry from setup with the study's own codes.
    fillMissingSubmenu(study);
    const EdcUserPerm *perm = study->getUserPerm();
    // Packages and the ODM export follow the rights the permission table
    // gives them (bookmarked PDF or page images; list output).
    if (fileBar) {
        // Either right is enough for packages: with bookmark_pdf false and print_image true the
        // row is enabled. A missing permission object disables both rows.
        setRowEnabled(fileBar->rows, EDC_DataFilePackage, perm && (perm->bookmark_pdf || perm->print_image));
        setRowEnabled(fileBar->rows, EDC_DataFileOdmExport, perm && perm->print_list);
    }
}

void DataMenu::setKeyViewMode(bool keyView, bool show)
{
    // The flag is stored in every case because setMenuVisible() reads it. Leaving key view with
    // show false changes nothing on the bar, which suits a moment when these menus are not to
    // appear.
    keyViewMode = keyView;
    if (keyView) {
        for (const BarMenu *m : { showBar, patientBar, assessBar })
            showBarMenu(m, false);
    } else if (show) {
        for (const BarMenu *m : { showBar, patientBar, assessBar })
            showBarMenu(m, true);
    }
}

void DataMenu::setShowSelected(bool on)
{
    // Updates the state and the check mark without emitting ShowSelected, so it can follow a
    // change made elsewhere without starting another one.
    showSelected = on;
    if (QAction *a = showBar ? showBar->row(EDC_DataShowSelected) : nullptr)
        a->setChecked(on);
}

void DataMenu::setShowSelectEnabled(bool on)
{
    if (!showBar)
        return;
    setRowEnabled(showBar->rows, EDC_DataShowSelected, on);
    // Switching the row off also falls back to All Records: if showSelected was true it becomes
    // false and the marks change places. Switching it on again does not bring the earlier choice
    // back. ShowSelected is not emitted here.
    if (!on) {
        showSelected = false;
        if (QAction *a = showBar->row(EDC_DataShowAllRecord))
            a->setChecked(true);
        if (QAction *a = showBar->row(EDC_DataShowSelected))
            a->setChecked(false);
    }
}

void DataMenu::slotShowAllRecord()
{
    // The state is set before the signal in this and the following slots, so a receiver that asks
    // the menu already sees the new choice.
    showSelected = false;
    emit ShowSelected(false);
}

void DataMenu::slotShowSelected()
{
    showSelected = true;
    emit ShowSelected(true);
}

void DataMenu::slotShowAllPatient()
{
    // showMode holds a row number of the Show menu, which lets slotPatientAboutToShow() compare it
    // directly with the loop index. It is independent of showSelected.
    showMode = EDC_DataShowAllPatient;
    emit ShowAllPatient();
}

void DataMenu::slotShowPotential()
{
    showMode = EDC_DataShowPotential;
    emit ShowPotential();
}

void DataMenu::slotShowEnroll()
{
    showMode = EDC_DataShowEnroll;
    emit ShowEnroll();
}

void DataMenu::slotShowComplete()
{
    showMode = EDC_DataShowComplete;
    emit ShowComplete();
}

void DataMenu::slotShowIncomplete()
{
    showMode = EDC_DataShowIncomplete;
    emit ShowIncomplete();
}

void DataMenu::slotSelectAboutToShow()
{
    if (!selectBar)
        return;
    const QList<QAction *> &rows = selectBar->rows;
    for (int i = 0; i < rows.count(); ++i) {
        // The rows from Define Tasks to Batch Validate are commands and keep their state. For the
        // others the row number is compared with selectMode, so at most one gets a mark.
        if (i >= EDC_DataSelectTaskDefine && i <= EDC_DataSelectBatchValidate)
            continue;
        rows.at(i)->setChecked(i == selectMode);
    }
    // These two steps only switch rows off and run at each opening, after whatever
    // setEnableTaskSelection() had set. A web client with a writable study loses task export and
    // import but keeps Define Tasks as it was; a desktop client with a read-only study loses
    // define and import but keeps export as it was.
    if (isWebClient())
        setRows(rows, { EDC_DataSelectTaskExport, EDC_DataSelectTaskImport }, false);
    if (!isWritableStudy())
        setRows(rows, { EDC_DataSelectTaskDefine, EDC_DataSelectTaskImport }, false);
}

void DataMenu::slotPatientAboutToShow()
{
    if (!showBar)
        return;
    const QList<QAction *> &rows = showBar->rows;
    for (int i = 0; i < rows.count(); ++i) {
        // The first two rows mirror showSelected, and exactly one of them ends up checked. The
        // rest compare with showMode: if it is EDC_DataShowPotential, that row is checked and the
        // other patient rows are cleared.
        if (i == EDC_DataShowAllRecord)
            rows.at(i)->setChecked(!showSelected);
        else if (i == EDC_DataShowSelected)
            rows.at(i)->setChecked(showSelected);
        else
            rows.at(i)->setChecked(i == showMode);
    }
}

void DataMenu::slotAssessmentAdd(QAction *action)
{
    if (!action)
        return;
    // The action is matched by its full text, so it must read exactly as in advertEvents. With
    // equal texts in the list the first index is used, and a text not found ends the call without
    // a signal.
    const int i = advertEvents.indexOf(action->text());
    if (i < 0)
        return;
    // Two overloads go out for one choice, first the index and then the text, so a receiver should
    // connect to just one of them.
    emit AssessmentAdd(i);
    emit AssessmentAdd(advertEvents.at(i));
}

void DataMenu::setAdvertEvent(const QStringList &events)
{
    // An empty list is ignored and the entries already there remain, at first the "(none)" set by
    // the constructor.
    if (!events.isEmpty())
        advertEvents = events;
}

void DataMenu::slotFieldRevert()
{
    // The widget and record come from the focused field and are passed on without a null check, so
    // receivers have to expect that no field has the focus. The same holds for the three slots
    // below.
    emit FieldRevert(focused.widget, focused.record);
}

void DataMenu::slotFieldResolveQuery()
{
    emit FieldResolveQuery(focused.widget, focused.record);
}

void DataMenu::slotFieldApprove()
{
    // Approving and reviewing pass the record alone, without the focused widget.
    emit FieldApprove(focused.record);
}

void DataMenu::slotFieldReview()
{
    emit FieldReview(focused.record);
}

// --- enable setters ---

void DataMenu::setEnableSaveDRF(bool on)
{
    if (fileBar)
        setRowEnabled(fileBar->rows, EDC_DataFileSaveDRF, on);
}

void DataMenu::setEnableSave(bool on)
{
    if (fileBar)
        setRowEnabled(fileBar->rows, EDC_DataFileSave, on);
}

void DataMenu::setEnableBookmark(bool on)
{
    if (fileBar)
        setRowEnabled(fileBar->rows, EDC_DataFileBookmark, on);
}

void DataMenu::setEnablePrint(bool on)
{
    // Email is switched together with Print here and with the task rows in setTaskAvailable(), so
    // the last call decides: setEnablePrint(true) followed by setTaskAvailable(false) leaves Print
    // on and Email off.
    if (fileBar)
        setRows(fileBar->rows, { EDC_DataFilePrint, EDC_DataFileEmail }, on);
}

void DataMenu::setTaskAvailable(bool on)
{
    if (fileBar)
        setRows(fileBar->rows, { EDC_DataFileSaveTask, EDC_DataFilePrintTask, EDC_DataFileEmail }, on);
}

void DataMenu::setEnableCrtPackage(bool on)
{
    if (fileBar)
        setRowEnabled(fileBar->rows, EDC_DataFilePackage, on);
}

void DataMenu::setEnableOdmExport(bool on)
{
    if (fileBar)
        setRowEnabled(fileBar->rows, EDC_DataFileOdmExport, on);
}

void DataMenu::setEnableSubmitPDF(bool on)
{
    // The value goes through forced() first, so on is a request rather than the final state. The
    // same goes for the other setters that use it.
    if (fileBar)
        setRowEnabled(fileBar->rows, EDC_DataFileSubmitPDF, forced(on));
}

void DataMenu::setEnableTaskSelection(bool on)
{
    if (selectBar && selectBar->rows.count() >= 2)
        setRows(selectBar->rows, { EDC_DataSelectTask, EDC_DataSelectTaskExport }, on);
}

void DataMenu::setEnableSelectM_L(bool on)
{
    if (selectBar)
        setRowEnabled(selectBar->rows, EDC_DataSelectModeLevel, forced(on));
}

void DataMenu::setEnableBatchSelection(bool on)
{
    // Batch Validate is row 8, so at least nine rows must exist; Batch Sign below is row 9 and
    // needs ten.
    if (selectBar && selectBar->rows.count() >= 9)
        setRowEnabled(selectBar->rows, EDC_DataSelectBatchValidate, forced(on));
}

void DataMenu::setEnableBatchSign(bool on)
{
    if (selectBar && selectBar->rows.count() >= 10)
        setRowEnabled(selectBar->rows, EDC_DataSelectBatchSign, forced(on));
}

void DataMenu::setEnablePatientMenu(bool add, bool reply, bool visits)
{
    if (!patientBar)
        return;
    // The three arguments act on separate rows: add goes through forced(), reply is taken as
    // given, and visits switches expanding and collapsing together.
    setRowEnabled(patientBar->rows, EDC_DataPatientAdd, forced(add));
    setRowEnabled(patientBar->rows, EDC_DataPatientReply, reply);
    setRows(patientBar->rows, { EDC_DataPatientOpenAll, EDC_DataPatientCloseAll }, visits);
}

void DataMenu::setEnablePatientImport(bool on)
{
    if (patientBar)
        setRowEnabled(patientBar->rows, EDC_DataPatientImport, on);
}

void DataMenu::setEnablePatientNext(bool on)
{
    if (patientBar && patientBar->rows.count() == EDC_DataPatientMenu_COUNT)
        setRowEnabled(patientBar->rows, EDC_DataPatientNext, on);
}

void DataMenu::setEnableAssessmentNew(bool on)
{
    if (assessBar)
        setRowEnabled(assessBar->rows, EDC_DataAssessNew, forced(on));
}

void DataMenu::setEnableAssessmentMenu(bool lost, bool unlost, bool reply)
{
    if (!assessBar)
        return;
    // Marking and unmarking go through forced(), while the reply row takes its value directly.
    setRowEnabled(assessBar->rows, EDC_DataAssessLost, forced(lost));
    setRowEnabled(assessBar->rows, EDC_DataAssessUnlost, forced(unlost));
    setRowEnabled(assessBar->rows, EDC_DataAssessReply, reply);
}

void DataMenu::setEnableAssessmentNext(bool on)
{
    if (assessBar && assessBar->rows.count() == EDC_DataAssessMenu_COUNT)
        setRowEnabled(assessBar->rows, EDC_DataAssessNext, on);
}

void DataMenu::setEnablePageMenu(bool on)
{
    if (!pageBar)
        return;
    // The next row is left out and keeps what setEnablePageNext() gave it. The other rows take the
    // value directly, without forced(), so the finer setters have to be called after this one.
    for (int i = 0; i < pageBar->rows.count(); ++i)
        if (i != EDC_DataPageNext)
            enableRow(pageBar->rows.at(i), on);
    // These three end up disabled whatever on is. Calling setEnablePageDDE(true) before
    // setEnablePageMenu(true) therefore leaves the DDE row off; in the reverse order it stays on.
    setRows(pageBar->rows, { EDC_DataPageReply, EDC_DataPageHistory, EDC_DataPageDDE }, false);
}

void DataMenu::setEnablePageReview(bool on)
{
    if (pageBar)
        setRowEnabled(pageBar->rows, EDC_DataPageReview, on);
}

void DataMenu::setEnablePageFixKey(bool on)
{
    if (pageBar)
        setRowEnabled(pageBar->rows, EDC_DataPageFixKey, forced(on));
}

void DataMenu::setEnablePageDelete(bool on)
{
    if (pageBar)
        setRowEnabled(pageBar->rows, EDC_DataPageDelete, forced(on));
}

void DataMenu::setEnablePageMark(bool on)
{
    if (pageBar)
        setRowEnabled(pageBar->rows, EDC_DataPageMarkLost, forced(on));
}

void DataMenu::setEnablePageUnmark(bool on)
{
    if (pageBar)
        setRowEnabled(pageBar->rows, EDC_DataPageUnmarkLost, forced(on));
}

void DataMenu::setEnablePageContext(bool on)
{
    if (pageBar)
        setRowEnabled(pageBar->rows, EDC_DataPageContext, on);
}

void DataMenu::setEnablePageProperty(bool on)
{
    if (pageBar)
        setRowEnabled(pageBar->rows, EDC_DataPageProperty, on);
}

void DataMenu::setEnablePageListProblem(bool on)
{
    if (pageBar)
        setRowEnabled(pageBar->rows, EDC_DataPageListProblem, on);
}

void DataMenu::setEnablePageShowHistory(bool on)
{
    if (pageBar)
        setRowEnabled(pageBar->rows, EDC_DataPageHistory, on);
}

void DataMenu::setEnablePageDDE(bool on)
{
    if (pageBar)
        setRowEnabled(pageBar->rows, EDC_DataPageDDE, on);
}

void DataMenu::setEnablePageAttach(bool on)
{
    if (pageBar)
        setRowEnabled(pageBar->rows, EDC_DataPageAttach, on);
}

void DataMenu::setEnablePageNext(bool on)
{
    // The full row count is required before the row is touched, as in the patient and assessment
    // versions.
    if (pageBar && pageBar->rows.count() == EDC_DataPageMenu_COUNT)
        setRowEnabled(pageBar->rows, EDC_DataPageNext, on);
}

void DataMenu::setEnablePageSave(bool final, bool incomplete, bool pending, bool noRevert)
{
    // A study that cannot be written overrides the arguments: a call with final true and noRevert
    // false goes on with the three save kinds false and noRevert true.
    if (!isWritableStudy()) {
        final = incomplete = pending = false;
        noRevert = true;
    }
    // The submenu is enabled as soon as one kind of save is possible. With incomplete alone true,
    // the submenu opens, the other two rows are grey and Revert is enabled unless noRevert is set.
    const bool any = final || incomplete || pending;
    enableMenu(saveSubmenu(), any);
    setRowEnabled(saveList, EDC_PageSaveFinal, final);
    setRowEnabled(saveList, EDC_PageSaveIncomplete, incomplete);
    setRowEnabled(saveList, EDC_PageSavePending, pending);
    if (pageBar)
        setRowEnabled(pageBar->rows, EDC_DataPageRevert, any && !noRevert);
    // The signal carries the adjusted values, not the ones passed in, so receivers follow the same
    // read-only rule as the menu. It is sent even when there is no Page menu.
    emit PageSaveEnabled(final, incomplete, pending);
}

void DataMenu::setEnableApprove(bool on)
{
    if (fieldBar)
        setRowEnabled(fieldBar->rows, EDC_DataFieldApprove, on);
}

void DataMenu::setEnableReview(bool on)
{
    if (fieldBar)
        setRowEnabled(fieldBar->rows, EDC_DataFieldReview, on);
}

// The view's part of the focused field's context.
void DataMenu::describeField(FieldActionInput &in) const
{
    // Just these two members of in are written here; the rest keeps what the caller filled in.
    in.workMode = workMode;
    in.workLevel = workLevel;
}
