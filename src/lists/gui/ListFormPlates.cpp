// The List tab's navigation: the plate and module trees, choosing a plate
// or a module and fetching its rows, the list mode switch, following the
// task set, refresh, opening a record from the Data tab, and views.

#include "lists/gui/ListForm.h"

#include "app/menus/ListMenu.h"
#include "dataview/DataForm.h"
#include "dataview/canvas/CrfView.h"
#include "entry/FieldData.h"
#include "fax/review/ReviewForm.h"
#include "import/gui/ImpForm.h"
#include "lists/ListData.h"
#include "lists/ListDataMap.h"
#include "lists/ModData.h"
#include "lists/ReqModData.h"
#include "lists/gui/FieldForm.h"
#include "lists/gui/FindField.h"
#include "lists/gui/FindMeta.h"
#include "lists/gui/LevelSelect.h"
#include "lists/gui/ListFormState.h"
#include "lists/gui/ListKeyForm.h"
#include "lists/gui/ListSave.h"
#include "lists/gui/ModFieldForm.h"
#include "lists/gui/ModFindField.h"
#include "lists/gui/ModTable.h"
#include "lists/gui/common/VXtableView.h"
#include "login/EdcUserPerm.h"
#include "media/gui/MediaStack.h"
#include "model/ModRecord.h"
#include "model/Module.h"
#include "model/Plate.h"
#include "model/QcRecord.h"
#include "model/Record.h"
#include "model/RsnRecord.h"
#include "model/Study.h"
#include "net/DB.h"
#include "net/EdcRequest.h"
#include "tasks/EdcTask.h"
#include "tasks/gui/DrfForm.h"
#include "tasks/gui/approve/ListApprove.h"
#include "views/core/ViewDataList.h"
#include "views/gui/ImpDefnView.h"
#include "views/gui/SasForm.h"
#include "views/gui/ViewDefine.h"
#include "views/gui/ViewSelect.h"
#include "widgets/AskForm.h"
#include "widgets/DataView.h"
#include "widgets/MesgForm.h"
#include "widgets/VXtreeWidget.h"

#include <QApplication>
#include <QLabel>
#include <QStackedWidget>
#include <QToolButton>

using namespace listform;

namespace {

// Shows the wait cursor for as long as the object lives. Qt keeps override cursors on a stack, so
// each one set must be restored once; leaving it to the destructor holds that balance on every way
// out of the block, and lets such blocks nest.
class WaitCursor
{
public:
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
};

// Column 0 shows the label and column 1 carries the plate number or module ID as text. The item
// has no parent yet: the caller must put it into a tree, which then owns it.
VXtreeWidgetItem *newEntry(const QString &label, int number)
{
    auto *item = new VXtreeWidgetItem();
    item->setLeafLevel(true);
    item->setText(0, label, false);
    item->setText(1, QString::number(number), false);
    return item;
}

// The number is padded to three digits, so plate 7 begins "007 - ". The description is appended
// rather than passed to arg(), so a percent sign in it is left as it is.
QString plateLabel(const Plate *plate)
{
    return QStringLiteral("%1 - ").arg(plate->getNumber(), 3, 10, QLatin1Char('0')) + plate->description;
}

// The whole name must match, with upper and lower case told apart. Null covers no task, no list
// and no match alike. The view still belongs to the task's list, so the caller must not delete it.
ViewData *findView(EdcTask *task, const QString &name)
{
    ViewDataList *views = task ? task->getViewData() : nullptr;
    if (!views)
        return nullptr;
    for (ViewData *v : views->getRecords())
        if (v->getName() == name)
            return v;
    return nullptr;
}

} // namespace

// Moves the whole tab to another study, or to none when s is null. The request and the two data
// maps are made anew and handed to the forms, then the selection state is reset, and the trees are
// filled last, once all that clearScreen() touches is in place.
void ListForm::setStudy(Study *s, int preference, EdcTask *task, const QString &folder)
{
    ViewPage::setStudy(s);
    edcTask = task;
    // The lists of the old study go, and with them their locks.
    delete edcRequest;
    edcRequest = nullptr;
    delete listMap;
    listMap = nullptr;
    dataTable->setDataSource(nullptr);
    modTable->setDataSource(nullptr);
    delete modMap;
    modMap = nullptr;
    // Without a database edcRequest stays null, and keyForm is handed that null below.
    if (s && s->getDB())
        edcRequest = new EdcRequest(s->getDB(), this);
    if (edcRequest)
        edcRequest->setStudy(s);
    // Made before the module map, which is given a pointer to it.
    listMap = new ListDataMap(s, listTask.get());

    qcDecode.setStudy(s);
    if (listMenu)
        listMenu->setStudy(s);
    if (crfView)
        crfView->setStudy(s);
    drfForm->setStudy(s, folder);
    drfForm->setEdcTask(task);
    keyForm->setStudy(s, edcRequest);
    levelForm->setStudy(s);
    sasForm->setStudy(s);
    impForm->setStudy(s);
    impForm->setEdcTask(task);
    viewDefine->setStudy(s);
    viewDefine->setEdcTask(task);
    // Each form that was given the last study's map must be given the new one, since the old map
    // has just been deleted. The same holds for the module map further down.
    viewDefine->setListDataMap(listMap);
    viewSelect->setStudy(s, 2);
    mediaStack->setStudy(s);
    impDefnView->setStudy(s);
    impDefnView->setEdcTask(task);
    impDefnView->setListDataMap(listMap);
    modRequest->setStudy(s);

    modMap = new ModDataMap(s, task);
    modMap->setReqModData(modRequest);
    modMap->setListDataMap(listMap);
    viewDefine->setModDataMap(modMap);
    impDefnView->setModDataMap(modMap);
    modTable->setStudy(s);
    modTable->setEdcTask(task);

    EdcUserPerm *perm = s ? s->getUserPerm() : nullptr;
    dataViewBtn->setVisible(perm && perm->data_tab);
    saveLvl->setMinimumWidth(96);
    saveLvl->setToolTip(QString());

    // Both nodes must be null before the trees are rebuilt at the end. Clearing a tree deletes its
    // items, and clearScreen(), which runs right after that, would otherwise reach into a deleted
    // one.
    pltNode = nullptr;
    modNode = nullptr;
    curr_view_name.clear();
    auto_state = 0;
    state_open = false;
    req_plt_in_progress = false;
    req_mod_in_progress = false;
    is_hd300_available = false;
    curr_prefer = 0;
    first_open = false;
    setPreference(preference);
    first_open = true;

    dataTable->setEdcTask(task);
    for (FindMeta *f : { findQc, findRsn }) {
        f->setEdcTask(task);
        f->setTable(s, dataTable);
    }
    findField->setEdcTask(task);
    findField->setTable(s, dataTable);
    modFind->setEdcTask(task);
    modFind->setTable(s, modTable);
    listSave->setDataTable(dataTable);
    drfForm->setDataTable(dataTable);
    drfPath = folder;
    clearCurrent();
    rptModifyRight = rptDeleteRight = false;
    // Lets getViewList() load the views again for the new study.
    viewListFlag = false;

    // These forms are built afresh for each study. Deleting the old review form also removed its
    // connection, so it has to be connected again.
    delete reviewForm;
    reviewForm = new ReviewForm(mediaManager, this);
    reviewForm->setStudy(s);
    reviewForm->setImageAction(false, false);
    connect(reviewForm, &ReviewForm::ImageReviewed, this, &ListForm::slotImageReviewed);

    delete fieldForm;
    fieldForm = new FieldForm(this, false);
    fieldForm->setDataTable(dataTable);
    fieldForm->setStudy(s);
    delete modFieldForm;
    modFieldForm = new ModFieldForm(this, false);
    modFieldForm->setModuleTable(modTable);
    modFieldForm->setStudy(s);
    delete listApprove;
    listApprove = s ? new ListApprove(s, this) : nullptr;

    mediaStack->viewMedia(static_cast<Record *>(nullptr), nullptr);
    slotClearMessages();
    statusMesg->setText(QString());
    statusMesg->setToolTip(QString());
    statusIcon->clear();

    // The same task may be passed in more than once. UniqueConnection keeps slotTaskChanged() from
    // being connected, and so run, twice for one change.
    if (task)
        connect(task, &EdcTask::TaskChanged, this, &ListForm::slotTaskChanged, Qt::UniqueConnection);
    buildAllPlateList();
    buildAllModuleList();
}

// These pointers refer to rows held elsewhere and are only dropped here, not deleted. They have to
// be cleared before the list behind them is replaced, so that no later step uses a row that has
// gone.
void ListForm::clearCurrent()
{
    currRecord = nullptr;
    currQc = nullptr;
    currRsn = nullptr;
    currMod = nullptr;
    currField = nullptr;
}

void ListForm::closeSearches()
{
    for (QWidget *w : { static_cast<QWidget *>(findQc), static_cast<QWidget *>(findRsn),
             static_cast<QWidget *>(findField), static_cast<QWidget *>(modFind) })
        w->close();
}

// Kept apart from closeSearches() because a reload closes the search windows but leaves their
// expressions alone; changing the plate, module or mode clears both.
void ListForm::clearSearchExpressions()
{
    findQc->clearExpression();
    findRsn->clearExpression();
    findField->clearExpression();
    modFind->clearExpression();
}

// 0 means that no plate is chosen.
int ListForm::currentPlateNumber() const
{
    return pltNode ? itemNumber(pltNode) : 0;
}

int ListForm::currentModuleNumber() const
{
    return modNode ? itemNumber(modNode) : 0;
}

ListData *ListForm::currentList() const
{
    return dataTable->dataSource();
}

// Fills the tree with the study's plates in the task's order, with the metadata entries at the
// end. Without a study or a task the tree is left empty.
void ListForm::buildAllPlateList()
{
    closeSearches();
    pltTree->clear();
    pltTree->setCurrentItem(nullptr);
    clearScreen();
    curr_view_name.clear();
    updateWindowTitle(QString());
    Study *s = study();
    if (!s || !edcTask)
        return;
    for (int number : edcTask->getPlateList(false)) {
        // Plate 501 is held back here and added after the loop with the other metadata, under a
        // label of its own.
        if (number == 501)
            continue;
        // A number the study has no plate for gets no entry.
        if (Plate *p = s->getPlate(unsigned(number)))
            pltTree->addTopLevelItem(newEntry(plateLabel(p), number));
    }
    // QC reports are listed only where the study has plate 501. The three entries after it need no
    // plate and are added regardless.
    if (s->getPlate(501))
        pltTree->addTopLevelItem(newEntry(tr("metadata - QC Reports"), 501));
    pltTree->addTopLevelItem(newEntry(tr("metadata - Reasons"), 510));
    pltTree->addTopLevelItem(newEntry(tr("metadata - Queries"), 511));
    pltTree->addTopLevelItem(newEntry(tr("metadata - Lost"), 999));
}

// Modules need only a study, not a task. Unlike the plates, they are sorted by label as they go
// in.
void ListForm::buildAllModuleList()
{
    closeSearches();
    modTree->clear();
    modTree->setCurrentItem(nullptr);
    clearScreen();
    curr_view_name.clear();
    updateWindowTitle(QString());
    Study *s = study();
    if (!s)
        return;
    for (const Module *m : s->modules) {
        const QString label = QStringLiteral("%1 - %2").arg(m->getName(), m->getDescription());
        int at = 0;
        // Walks past every label that is not greater, so equal labels keep the order of the
        // study's list. With "AE - x" and "CM - x" in the tree, "BP - x" passes the first, stops
        // at the second and goes in at index 1. The comparison is case-sensitive, so capitals come
        // before small letters.
        while (at < modTree->topLevelItemCount() && QString::compare(modTree->topLevelItem(at)->text(0), label) <= 0)
            ++at;
        modTree->insertTopLevelItem(at, newEntry(label, int(m->getID())));
    }
}

// Takes the tab back to having nothing chosen, in either mode. The view is cancelled first, while
// the table still has its data source, because the columns can only be put back through that data.
// The data sources are taken away near the end.
void ListForm::clearScreen()
{
    if (moduleMode)
        cancelView(modTable->dataSource());
    else
        cancelView(dataTable->dataSource());
    // The focus mark is kept by the item itself, apart from the tree's selection, so both have to
    // be taken off before the node is forgotten.
    if (modNode) {
        static_cast<VXtreeWidgetItem *>(modNode)->setFocusItem(false);
        modNode->setSelected(false);
    }
    modTree->setCurrentItem(nullptr);
    modNode = nullptr;
    if (pltNode) {
        static_cast<VXtreeWidgetItem *>(pltNode)->setFocusItem(false);
        pltNode->setSelected(false);
    }
    pltTree->setCurrentItem(nullptr);
    pltNode = nullptr;
    clearCurrent();
    unresolvedCount = rejectedCount = 0;
    // With no row left the save level of the last one would mislead.
    saveLvl->setText(tr("Save"));
    saveLvl->setToolTip(QString());
    mediaStack->viewMedia(static_cast<Record *>(nullptr), nullptr);
    rvwBtn->hide();
    rvwBtn->setText(QStringLiteral("0"));
    slotClearMessages();
    statusMesg->setText(QString());
    statusIcon->clear();
    emit PlateHelp(QString(), QString());
    emit FieldHelp(QString(), QString());
    // Both tables are emptied whatever the mode, so that a later switch does not bring back old
    // rows.
    dataTable->clear();
    dataTable->clearSelection();
    dataTable->setDataSource(nullptr);
    modTable->clear();
    modTable->clearSelection();
    modTable->setDataSource(nullptr);
    if (dataWin)
        dataWin->setListViewRecord(0, QString());
    dataViewBtn->setEnabled(false);
    offerNoListOutputs(false);
}

// The view's columns give way to the preference's again, and the title and
// menu lose the view; true where a view was shown.
template <class Table, class Data>
bool ListForm::cancelViewIn(Table *table, Data *data)
{
    // Read before the name is cleared below. slotViewCancelled() puts a name in place beforehand
    // just so that this comes out true.
    const bool was = !curr_view_name.isEmpty();
    if (data && was) {
        // Undoes the preference word that the view had set on the table.
        table->setPreference(curr_prefer);
        // The column work is done only when the field order really was reset.
        if (data->resetFieldDataOrder()) {
            table->updateVisibleColumns();
            table->resizeColumnsToContents();
        }
        if (listMenu)
            listMenu->setShowMode(2);
    }
    curr_view_name.clear();
    updateWindowTitle(QString());
    if (listMenu)
        listMenu->setEnableSelectCancelView(false);
    return was;
}

// The two overloads pick the table by the type of the data. With null data the columns are left
// alone, but the name, the title and the menu still lose the view.
bool ListForm::cancelView(ListData *list)
{
    return cancelViewIn(dataTable, list);
}

bool ListForm::cancelView(ModData *data)
{
    return cancelViewIn(modTable, data);
}

// The buttons and page stacks are set even when the plate mode is already on, since a click on the
// active button could have unchecked it. The rest runs only on a real change of mode.
void ListForm::slotTogglePlate()
{
    pToggle->setChecked(true);
    mToggle->setChecked(false);
    pmStack->setCurrentIndex(0);
    tbStack->setCurrentIndex(0);
    if (!moduleMode)
        return;
    clearSearchExpressions();
    closeSearches();
    // Must come before moduleMode changes: clearScreen() goes by it to choose the table whose view
    // is cancelled.
    clearScreen();
    moduleMode = false;
    curr_view_name.clear();
    updateWindowTitle(QString());
    // The chooser is filled again for the new mode. Selecting by view then needs both a view and
    // at least one entry in the tree.
    const int n = edcTask ? viewSelect->setViewDataList(edcTask->getViewData(), false, 0) : 0;
    if (listMenu) {
        listMenu->setEnableSelectByView(pltTree->topLevelItemCount() > 0 && n > 0);
        listMenu->setShowSelectDataVisible(true);
    }
}

// The mirror of slotTogglePlate(), with the same need to clear the screen before the mode changes.
// The menu's data selection is hidden here, as it works on the plate tree only.
void ListForm::slotToggleModule()
{
    mToggle->setChecked(true);
    pToggle->setChecked(false);
    pmStack->setCurrentIndex(1);
    tbStack->setCurrentIndex(1);
    if (moduleMode)
        return;
    clearSearchExpressions();
    closeSearches();
    clearScreen();
    moduleMode = true;
    curr_view_name.clear();
    updateWindowTitle(QString());
    const int n = edcTask ? viewSelect->setViewDataList(edcTask->getViewData(), false, 0) : 0;
    if (listMenu) {
        listMenu->setEnableSelectByView(modTree->topLevelItemCount() > 0 && n > 0);
        listMenu->setShowSelectDataVisible(false);
    }
}

// Decides the output commands from the plate, the mode and the user's rights. Plate 501 with
// print_image but no print_list gets level, print, PDF and bookmark but neither DRF nor save;
// plate 12 with print_list gets search, DRF and save.
void ListForm::setOutputMenus(int plate, bool rows)
{
    EdcUserPerm *perm = study() ? study()->getUserPerm() : nullptr;
    const bool tool14 = perm && perm->print_image;
    const bool tool15 = perm && perm->print_list;
    if (!listMenu) {
        // Without a menu the two flags still have to be worked out, because slotEmail() passes
        // them on to its dialog.
        printAllowed = pdfAllowed = rows && !moduleMode && plate == 501 && tool14;
        return;
    }
    if (!rows) {
        listMenu->setEnableSelectSearch(false);
        listMenu->setEnableSelectLevel(false);
        listMenu->setEnableSavePDF(false);
        listMenu->setEnableBookmark(false);
        listMenu->setEnablePrint(false);
        listMenu->setEnableSaveDRF(false);
        listMenu->setEnableSave(false);
        printAllowed = pdfAllowed = false;
        return;
    }
    listMenu->setEnableSelectSearch(true);
    // A module list can be searched and, with the right to print lists, saved; the outputs made
    // for plates stay off.
    if (moduleMode) {
        listMenu->setEnableSelectLevel(false);
        listMenu->setEnableSavePDF(false);
        listMenu->setEnableBookmark(false);
        listMenu->setEnablePrint(false);
        listMenu->setEnableSaveDRF(false);
        listMenu->setEnableSave(tool15);
        printAllowed = pdfAllowed = false;
        return;
    }
    const bool pdf = plate == 501 && tool14;
    listMenu->setEnableSelectLevel(plate == 501);
    listMenu->setEnableSavePDF(pdf);
    listMenu->setEnableBookmark(pdf);
    listMenu->setEnablePrint(pdf);
    // The retrieval file is offered for every plate but 501 and asks for no right here.
    listMenu->setEnableSaveDRF(plate != 501);
    listMenu->setEnableSave(tool15);
    printAllowed = pdfAllowed = pdf;
}

// Leaving the plate or module shown: its searches, counts and help go.
// False when there is no new item to go to.
bool ListForm::leaveCurrentList(QTreeWidgetItem *item)
{
    clearSearchExpressions();
    closeSearches();
    findQc->clearQcCount();
    emit PlateHelp(QString(), QString());
    emit FieldHelp(QString(), QString());
    // The old list's searches and help are gone even when this is false; the caller then stops
    // before it touches the tree or the table.
    return item != nullptr;
}

// Moves the focus mark and the selection of a plate or module tree to item.
void ListForm::focusListItem(VXtreeWidget *tree, QTreeWidgetItem *&node, QTreeWidgetItem *item)
{
    // The old item has to lose its mark before node is overwritten. As node is a reference to
    // pltNode or modNode, setting it below changes the form's own member.
    if (node)
        static_cast<VXtreeWidgetItem *>(node)->setFocusItem(false);
    tree->clearSelection();
    item->setSelected(true);
    tree->setCurrentItem(item);
    node = item;
    static_cast<VXtreeWidgetItem *>(item)->setFocusItem(true);
}

// Nothing of a list is offered while none is shown, but its reload where
// one is about to load.
void ListForm::offerNoListOutputs(bool reload)
{
    if (listMenu) {
        listMenu->setEnableSelectReload(reload);
        listMenu->setEnableSelectField(false);
        listMenu->setEnableSelectLevel(false);
        listMenu->setEnableSelectSearch(false);
        listMenu->setEnableSelectCancelView(false);
        listMenu->setEnableSaveDRF(false);
        listMenu->setEnableSave(false);
        listMenu->setEnableSavePDF(false);
        listMenu->setEnableBookmark(false);
        listMenu->setEnablePrint(false);
        listMenu->setEnablePageSave(false, false, false);
        listMenu->setEnablePageReview(false);
        listMenu->setEnablePageFixKey(false);
        listMenu->setEnablePageDelete(false);
        listMenu->setEnablePageContext(false);
        listMenu->setEnablePageHistory(false);
        listMenu->setEnableApprove(false);
        listMenu->setEnableReview(false);
    }
    // Cleared with or without a menu, since slotEmail() reads these flags directly.
    printAllowed = pdfAllowed = false;
}

// Before a new plate or module loads, nothing of the last one stays offered.
void ListForm::clearForNewList()
{
    slotClearMessages();
    statusMesg->setText(QString());
    statusIcon->clear();
    dataViewBtn->setEnabled(false);
    offerNoListOutputs(true);
}

// Once a plate or module has loaded: its output menus, or a word that it has
// no rows, and the task view kept or left as the task allows.
void ListForm::showLoadedRows(int rows, int plate)
{
    // Mode 3 shows the task's records and mode 2 all of them; slotTaskChanged() sets one or the
    // other. An empty list gets a message worded for the mode and no output menus.
    if (rows <= 0) {
        const bool task = listMenu && listMenu->currentShowMode() == 3;
        slotTaskMessage(task ? tr("No task records") : tr("No records"));
    } else {
        setOutputMenus(plate, true);
        // Without a menu the mode counts as 2.
        const int mode = listMenu ? listMenu->currentShowMode() : 2;
        // Brings the menu and the task into line. Mode 3 with a task that no longer selects falls
        // back to 2; mode 3 with one that does applies the selection to the new rows; any other
        // mode with a selecting task shows all rows.
        if (mode == 3) {
            if (!edcTask || edcTask->getSelectMode() == 0) {
                if (listMenu)
                    listMenu->setShowMode(2);
            } else {
                slotShowSelectedRecord();
            }
        } else if (edcTask && edcTask->getSelectMode() != 0) {
            slotShowAllRecord();
        }
    }
}

// Loads the plate of the chosen entry. A choice that arrives while another plate is loading is
// dropped, and that test comes first so that a dropped call does not clear the searches either.
void ListForm::slotAboutToChange(QTreeWidgetItem *item)
{
    if (req_plt_in_progress || !leaveCurrentList(item))
        return;
    focusListItem(pltTree, pltNode, item);

    // The record is deselected and the current pointers dropped before the table loses the rows
    // they refer to.
    slotRecordSelected(static_cast<Record *>(nullptr));
    clearCurrent();
    unresolvedCount = rejectedCount = 0;
    rptModifyRight = rptDeleteRight = false;
    {
        WaitCursor wait;
        ListData *old = dataTable->dataSource();
        dataTable->clear();
        // When the last list was shown through a view, the limit to task rows is lifted along with
        // it. showLoadedRows() applies it again if the task still calls for it.
        if (cancelView(old))
            dataTable->setShowSelected(false);
    }
    mediaStack->viewMedia(static_cast<Record *>(nullptr), nullptr);
    clearForNewList();
    // With no selection in the task, all rows are shown and the entries for choosing task data are
    // greyed out.
    if (!edcTask || edcTask->getSelectMode() == 0) {
        dataTable->setShowSelected(false);
        if (listMenu) {
            listMenu->setShowMode(2);
            listMenu->setEnableSelectData(false);
            listMenu->setShowSelectEnabled(false);
        }
    }

    // Stays set until the end of the method. A return added in between would leave it set and
    // block every later change of plate.
    req_plt_in_progress = true;
    const int plate = itemNumber(item);
    ListData *list = listMap ? listMap->getListData(plate) : nullptr;
    // A plate visited for the first time gets its list made here; the map holds it from then on,
    // so coming back to the plate finds the same list.
    if (!list && listMap) {
        listMap->addListData(new ListData(plate));
        list = listMap->getListData(plate);
    }
    if (list) {
        // Set before the rows are loaded, so that they are fetched under the current work mode.
        // slotReloadPlate() keeps the same order.
        list->setWorkMode(work_mode);
        dataTable->loadRecords(list);
        dataTable->setDataSource(list);
        if (listMenu)
            listMenu->setEnableSelectField(true);
        showLoadedRows(list->numRows(), plate);
        if (Plate *p = study() ? study()->getPlate(unsigned(plate)) : nullptr)
            emit PlateHelp(p->help, p->description);
        // Counts are built for queries alone; leaveCurrentList() cleared the last ones.
        if (plate == 511)
            findQc->buildQcCount();
    } else {
        dataTable->setDataSource(nullptr);
    }
    req_plt_in_progress = false;
}

// Follows the same steps as slotAboutToChange(), with a guard flag of its own, so a module load
// and a plate load do not block each other.
void ListForm::slotAboutToChangeModule(QTreeWidgetItem *item)
{
    if (req_mod_in_progress || !leaveCurrentList(item))
        return;
    focusListItem(modTree, modNode, item);

    slotModRecordSelected(nullptr);
    clearCurrent();
    {
        WaitCursor wait;
        ModData *old = modTable->dataSource();
        modTable->clear();
        if (cancelView(old))
            modTable->setShowSelected(false);
    }
    mediaStack->viewMedia(QString(), nullptr);
    clearForNewList();
    if ((!edcTask || edcTask->getSelectMode() == 0) && listMenu) {
        listMenu->setShowMode(2);
        listMenu->setEnableSelectData(false);
        listMenu->setShowSelectEnabled(false);
    }

    req_mod_in_progress = true;
    const int id = itemNumber(item);
    ModData *data = modMap ? modMap->getModData(id) : nullptr;
    // As with plates, the data of a module is made on the first visit and then found in the map.
    if (!data && modMap) {
        modMap->addModData(new ModData(id));
        data = modMap->getModData(id);
    }
    if (data) {
        // The records are requested before the table is given the data, so that the columns below
        // are sized to real rows.
        data->reqModRecords();
        modTable->setDataSource(data);
        modTable->resizeColumnsToContents();
        if (listMenu)
            listMenu->setEnableSelectField(true);
        // A module has no plate number, hence 0; setOutputMenus() decides by moduleMode here.
        showLoadedRows(data->numRows(), 0);
    } else {
        modTable->setDataSource(nullptr);
    }
    req_mod_in_progress = false;
}

void ListForm::slotAllSelection()
{
    if (listMenu)
        listMenu->pageSelectMode = 0;
    buildPlateList(false);
}

void ListForm::slotDataSelection()
{
    if (listMenu)
        listMenu->pageSelectMode = 1;
    buildPlateList(true);
}

// Plates outside the task are hidden, not removed. Their items stay valid for pltNode, and a later
// step can show one again without building it anew.
void ListForm::buildPlateList(bool taskOnly)
{
    const QList<int> plates = edcTask ? edcTask->getPlateList(taskOnly) : QList<int>();
    closeSearches();
    // A plate that falls outside the task is closed before its entry is hidden, so that the table
    // does not show a list the tree no longer offers.
    if (taskOnly && pltNode && !plates.contains(currentPlateNumber()))
        clearScreen();
    for (int i = 0; i < pltTree->topLevelItemCount(); ++i) {
        QTreeWidgetItem *item = pltTree->topLevelItem(i);
        const int number = itemNumber(item);
        // Reasons, queries and lost records are left visible for every task; QC reports are not
        // exempt. With a task on plates 3 and 7, plate 1 and 501 are hidden, while 3, 7, 510, 511
        // and 999 stay.
        if (number == 510 || number == 511 || number == 999)
            continue;
        const bool out = taskOnly && !plates.contains(number);
        item->setHidden(out);
    }
    pltTree->viewport()->update();
}

// Brings trees, tables, menu and searches into line with the task, whether it now selects records
// or has stopped doing so.
void ListForm::slotTaskChanged()
{
    const bool active = edcTask && edcTask->getSelectMode() != 0;
    if (active) {
        // When the flag is set, the change is only a refresh: the tree, the mode and the rows
        // shown are left as the user has them, and just the menu entries and the task records
        // below are brought up to date.
        if (!refresh_task_on_change) {
            if (listMenu)
                listMenu->pageSelectMode = 1;
            buildPlateList(true);
            // In module mode the shown module is closed; buildPlateList() only looks after the
            // plate tree.
            if (moduleMode)
                clearScreen();
            dataTable->setShowSelected(true);
            modTable->setShowSelected(true);
            if (listMenu)
                listMenu->setShowMode(3);
        }
        if (listMenu) {
            listMenu->setEnableSelectData(true);
            listMenu->setShowSelectEnabled(true);
        }
    } else {
        if (listMenu)
            listMenu->pageSelectMode = 0;
        buildPlateList(false);
        dataTable->setShowSelected(false);
        modTable->setShowSelected(false);
        if (listMenu) {
            listMenu->setShowMode(2);
            listMenu->setEnableSelectData(false);
            listMenu->setShowSelectEnabled(false);
        }
    }
    // Comes after the choice between task rows and all rows, so that the tables work out their
    // records under the new setting.
    dataTable->updateTaskRecords();
    modTable->updateTaskRecords();
    findField->setEnableMergeTask();
    findQc->setEnableMergeTask();
    findRsn->setEnableMergeTask();
    dataTable->viewport()->update();
    dataTable->verticalHeader()->viewport()->update();
    modTable->viewport()->update();
    modTable->verticalHeader()->viewport()->update();
    // While the tab is hidden, the models are told of the new row count here. A current row that
    // no longer exists moves to the first: with row 12 current and 5 rows left, row 0 is chosen.
    if (!isVisible()) {
        if (pltNode) {
            dataTable->tableModel()->rowCountChanged();
            const int row = dataTable->currentRow();
            if (row < 0 || row >= dataTable->rowCount())
                dataTable->slotAboutToChange(0, dataTable->currentColumn());
        }
        if (modNode) {
            modTable->modModel()->rowCountChanged();
            const int row = modTable->currentRow();
            if (row < 0 || row >= modTable->rowCount())
                modTable->slotAboutToChange(0, modTable->currentColumn());
        }
    }
    dataTable->resizeRowsToContents();
    modTable->resizeRowsToContents();
    // The flag holds for one change only; the next one is handled in full unless it is set again.
    refresh_task_on_change = false;
}

// Fetches the rows again and returns to the same record. Its key is noted first, the rows are
// reloaded, the view or task selection is applied, and only then is the record looked for.
void ListForm::slotReloadPlate()
{
    if (moduleMode) {
        slotReloadModule();
        return;
    }
    closeSearches();
    findQc->clearQcCount();
    if (!pltNode)
        return;
    ListData *list = listMap ? listMap->getListData(currentPlateNumber()) : nullptr;
    const int plate = currentPlateNumber();
    const int column = dataTable->currentColumn();
    // The key is copied out as plain numbers because the current pointers refer to rows that the
    // reload replaces. -1 stands for a part that is not known; if all stay at -1, no record is
    // selected afterwards.
    long long id = -1;
    int visit = -1;
    int keyPlate = -1;
    int field = -1;
    int problem = -1;
    // Queries and reasons keep their key in members of their own, and only a query adds a problem
    // number. Any other plate takes the key from the data record and the field from the current
    // column.
    if (plate == 511 && currQc) {
        id = currQc->pid;
        visit = int(currQc->visit);
        keyPlate = int(currQc->plate);
        field = currQc->field;
        problem = currQc->problem;
    } else if (plate == 510 && currRsn) {
        id = currRsn->pid;
        visit = int(currRsn->visit);
        keyPlate = int(currRsn->plate);
        field = currRsn->field;
    } else if (currRecord && currRecord->count() > 0) {
        id = currRecord->getPatientID();
        visit = int(currRecord->getVisitNumber());
        keyPlate = int(currRecord->getPlateNumber());
        field = currField ? currField->column : -1;
    }
    {
        WaitCursor wait;
        if (list) {
            list->setWorkMode(work_mode);
            dataTable->reload(list);
        }
        if (plate == 511)
            findQc->buildQcCount();
    }
    // Must come before the selection below, since it decides which rows are shown and may load or
    // filter the table again.
    showViewOrTaskAgain();
    if (dataTable->rowCount() > 0 && id >= 0 && keyPlate > 0) {
        // For reasons and queries, field is part of the row's key and says nothing of the cell
        // that was current, so the column noted earlier is set again separately.
        if (dataTable->selectRecord(id, visit, keyPlate, field, problem) && (plate == 510 || plate == 511)
            && column >= 0)
            dataTable->setCurrentCell(dataTable->currentRow(), column);
    }
}

// After a reload the rows are shown as before: through the chosen view, or
// as the task's records where the task still selects any.
void ListForm::showViewOrTaskAgain()
{
    // A view goes before the task. Its name is kept while it is shown, so the view can be found
    // and applied again by name.
    if (!curr_view_name.isEmpty()) {
        slotFilterByView(curr_view_name);
    } else if (listMenu && listMenu->currentShowMode() == 3) {
        // The task may have stopped selecting records since the mode was set; the menu then goes
        // back to showing all.
        if (edcTask && edcTask->getSelectMode() != 0)
            slotShowSelectedRecord();
        else
            listMenu->setShowMode(2);
    }
}

// The counterpart of slotReloadPlate() for modules, where the key has two more parts, the module
// and its reference, since one plate record can give several module rows.
void ListForm::slotReloadModule()
{
    if (!moduleMode || !modNode)
        return;
    closeSearches();
    ModData *data = modTable->dataSource();
    const int column = modTable->currentColumn();
    long long id = -1;
    int visit = -1;
    int plate = -1;
    int module = -1;
    int ref = -1;
    if (currMod) {
        id = static_cast<long long>(currMod->getPatientID());
        visit = int(currMod->getVisitNumber());
        plate = int(currMod->getPlateNumber());
        module = int(currMod->getModID());
        ref = int(currMod->getModRefID());
    }
    {
        WaitCursor wait;
        if (data)
            modTable->reload(data);
    }
    showViewOrTaskAgain();
    // ref stays at -1 when no module record was current, and nothing is selected then.
    if (modTable->rowCount() > 0 && ref >= 0 && id >= 0) {
        if (modTable->selectModRecord(id, visit, plate, module, ref) && column >= 0)
            modTable->setCurrentCell(modTable->currentRow(), column);
    }
}

// Hidden entries are found as well, so a caller that means to open one has to show it first.
QTreeWidgetItem *ListForm::findPlateItem(int plate) const
{
    for (int i = 0; i < pltTree->topLevelItemCount(); ++i)
        if (itemNumber(pltTree->topLevelItem(i)) == plate)
            return pltTree->topLevelItem(i);
    return nullptr;
}

QTreeWidgetItem *ListForm::moduleItem(int id) const
{
    for (int i = 0; i < modTree->topLevelItemCount(); ++i)
        if (itemNumber(modTree->topLevelItem(i)) == id)
            return modTree->topLevelItem(i);
    return nullptr;
}

// Null only when the tree has no entry and the study no such plate. The metadata entries are found
// in the tree before the study is asked.
QTreeWidgetItem *ListForm::findOrMakePlateItem(int plate)
{
    if (QTreeWidgetItem *item = findPlateItem(plate))
        return item;
    Plate *p = study() ? study()->getPlate(unsigned(plate)) : nullptr;
    if (!p)
        return nullptr;
    VXtreeWidgetItem *item = newEntry(plateLabel(p), plate);
    int at = 0;
    // Keeps a tree that is in number order that way. With 1, 4 and 501 present, plate 3 passes the
    // first, stops at 4 and goes in at index 1.
    while (at < pltTree->topLevelItemCount() && itemNumber(pltTree->topLevelItem(at)) <= plate)
        ++at;
    pltTree->insertTopLevelItem(at, item);
    return item;
}

// Shows a plate after an import: only the task's rows when the import created a task, otherwise
// all rows.
void ListForm::slotReloadImportPlate(int plate, bool taskCreated)
{
    // Done first so that slotReloadPlate() finds no current record and does not go back to the old
    // one.
    clearCurrent();
    if (pltNode && currentPlateNumber() == plate) {
        slotReloadPlate();
        if (taskCreated)
            slotShowSelectedRecord();
        else
            slotShowAllRecord();
        return;
    }
    QTreeWidgetItem *item = findOrMakePlateItem(plate);
    if (!item)
        return;
    // The entry may have been hidden by buildPlateList() because the task did not include the
    // plate.
    item->setHidden(false);
    slotAboutToChange(item);
    if (taskCreated)
        slotShowSelectedRecord();
    else
        slotShowAllRecord();
    dataTable->setCurrentCell(0, 0);
}

// After the Data tab changed what the list shows: a refresh offered, and
// false where it was declined with the server gone, so that nothing is
// selected in a list that can no longer load a record.
bool ListForm::offerListRefresh(void (ListForm::*reload)())
{
    AskForm ask(this);
    ask.setMesg(tr("Ostrella") + tr(" - List Refresh"), tr("Refresh is needed to view changes made in Data view."),
        tr("Do you want to refresh now?"), true);
    ask.setButtonLabel(tr("Yes, Refresh"), tr("No, Do Not Refresh"));
    ask.setMinimumSize(ask.sizeHint() + QSize(20, 20));
    if (ask.exec() == 1) {
        (this->*reload)();
        return true;
    }
    DB *db = study() ? study()->getDB() : nullptr;
    return db && db->connected;
}

// Goes to a record named by the Data tab in one of three ways: the current record is refreshed, a
// record is selected on the plate already shown, or the other plate is loaded first. In module
// mode the whole request is passed on.
void ListForm::slotSwitchToListPage(
    qint64 id, int visit, int plate, int field, int code, bool refreshRecord, bool askRefresh)
{
    if (moduleMode) {
        slotSwitchToListModule(id, visit, plate, field, code, refreshRecord, askRefresh);
        return;
    }
    // A refresh is only worth offering when a plate is shown.
    if (askRefresh && pltNode && !offerListRefresh(&ListForm::slotReloadPlate))
        return;
    if (refreshRecord) {
        refreshCurrentRecord(id, visit, plate, field, code);
        return;
    }
    if (pltNode && currentPlateNumber() == plate) {
        dataTable->selectRecord(id, visit, plate, field, code);
        qcView->setCurrentCode(code);
        return;
    }
    QTreeWidgetItem *item = findOrMakePlateItem(plate);
    if (!item)
        return;
    // A hidden entry means that the plate lies outside the task. The limit to task rows is lifted
    // after the load, as the record wanted could otherwise be left out of the table.
    if (item->isHidden()) {
        item->setHidden(false);
        slotAboutToChange(item);
        dataTable->setShowSelected(false);
    } else {
        slotAboutToChange(item);
    }
    dataTable->selectRecord(id, visit, plate, field, 0);
    qcView->setCurrentCode(code);
}

void ListForm::slotSwitchToListModule(
    qint64 id, int visit, int plate, int field, int code, bool refreshRecord, bool askRefresh)
{
    if (!moduleMode)
        return;
    if (askRefresh && modNode && !offerListRefresh(&ListForm::slotReloadModule))
        return;
    if (refreshRecord) {
        refreshCurrentRecord(id, visit, plate, field, code);
        return;
    }
    // The caller names a plate and field, while the tree goes by module. The field's module
    // reference leads to the root module and the instance number. A field without one leaves
    // module at -1, for which no entry is expected, and the method ends without a selection.
    int module = -1;
    int instance = 0;
    if (Plate *p = study() ? study()->getPlate(unsigned(plate)) : nullptr) {
        if (Field *f = p->getField(unsigned(field))) {
            if (ModuleRef *ref = f->getModuleRef()) {
                module = ref->getRootModule() ? int(ref->getRootModule()->getID()) : -1;
                instance = int(ref->getInstanceNumber());
            }
        }
    }
    if (modNode && currentModuleNumber() == module) {
        // The row is selected by module and instance first; the plate's field number is then used
        // to find the column within that row.
        modTable->selectModRecord(id, visit, plate, module, instance);
        modTable->selectPlateField(field);
        qcView->setCurrentCode(code);
        return;
    }
    QTreeWidgetItem *item = nullptr;
    for (int i = 0; i < modTree->topLevelItemCount(); ++i)
        if (itemNumber(modTree->topLevelItem(i)) == module)
            item = modTree->topLevelItem(i);
    if (!item)
        return;
    // As with plates, a module that was hidden is shown with all its rows, so that the record can
    // be found.
    if (item->isHidden()) {
        item->setHidden(false);
        slotAboutToChangeModule(item);
        modTable->setShowSelected(false);
    } else {
        slotAboutToChangeModule(item);
    }
    modTable->selectModRecord(id, visit, plate, module, instance);
    modTable->selectPlateField(field);
    qcView->setCurrentCode(code);
}

void ListForm::slotFilterByView(const QString &text)
{
    // A view is found by its whole name: the chooser appends " - " and the
    // description, so only that is cut, never a hyphen inside the name.
    const int cut = text.indexOf(QLatin1String(" - "));
    // "pre-op - Before surgery" gives "pre-op". The name is copied here because text may refer to
    // curr_view_name itself, as it does after a reload, and loading a plate below clears that
    // member.
    const QString name = (cut >= 0 ? text.left(cut) : text).trimmed();
    ViewData *view = name.isEmpty() ? nullptr : findView(edcTask, name);
    if (!view)
        return;
    // A module view switches the mode if need be and is then handled by its own method, which
    // expects module mode to be on.
    if (view->isModViewData()) {
        if (!moduleMode)
            slotToggleModule();
        slotFilterModuleByView(view);
        return;
    }
    if (moduleMode)
        slotTogglePlate();
    // Of the view's fields, 2 holds the plate, 3 the list of fields to show and 4 the preference
    // word. value() gives an empty string for one that is absent, and so 0 as a number.
    const int plate = view->fields.value(2).toInt();
    const auto check = [&](auto *search) { return search->checkPidCriteria(view); };
    // The search that belongs to the plate checks the patient criteria. A refusal ends here,
    // before another plate is loaded or any column changed.
    const bool accepted = plate == 511 ? check(findQc) : plate == 510 ? check(findRsn) : check(findField);
    if (!accepted)
        return;
    // A plate already shown is not loaded again.
    if (!pltNode || currentPlateNumber() != plate) {
        if (QTreeWidgetItem *item = findPlateItem(plate)) {
            item->setHidden(false);
            slotAboutToChange(item);
        }
    }
    // The field form is used without being opened: it is filled from the view and confirmed at
    // once. The select-by-view setting is on only for that and must be turned off again, as the
    // same form also serves the user's own choice of fields.
    if (fieldForm) {
        fieldForm->setSelectByView(true);
        const QString fields = view->fields.value(3);
        if (!fieldForm->populateViewFields(dataTable->dataSource(), fields))
            warnInvalidViewFields(fields);
        fieldForm->slotOk();
        fieldForm->setSelectByView(false);
    }
    // Takes the view's preference word except for bit 0x100000, which stays as the user has it. A
    // view word of 0x100003 with a curr_prefer of 0x1 gives 0x3; 0x3 with 0x100001 gives 0x100003.
    const int word = (view->fields.value(4).toInt() & ~0x100000) | (curr_prefer & 0x100000);
    dataTable->setPreference(word);
    if (listMenu)
        listMenu->setShowMode(2);
    // All rows are brought back before the filter runs, so that the view picks from the whole list
    // and not from the task's rows.
    slotShowAllRecord();
    const bool filtered = plate == 511 ? findQc->filterByView(view)
        : plate == 510                 ? findRsn->filterByView(view)
                                       : findField->filterByView(view);
    viewFiltered(filtered, name);
}

// Takes the same steps as slotFilterByView() does for a plate, with the module's own search, field
// form and table.
void ListForm::slotFilterModuleByView(ViewData *view)
{
    if (!view || !view->isModViewData() || !modFind->checkPidCriteria(view))
        return;
    const int id = view->getModID();
    if (!modNode || currentModuleNumber() != id) {
        for (int i = 0; i < modTree->topLevelItemCount(); ++i) {
            QTreeWidgetItem *item = modTree->topLevelItem(i);
            if (itemNumber(item) == id) {
                // A module outside the current selection may be hidden and has to show in the tree
                // once it is opened.
                item->setHidden(false);
                slotAboutToChangeModule(item);
                break;
            }
        }
    }
    if (modFieldForm) {
        modFieldForm->setSelectByView(true);
        const QString fields = view->fields.value(3);
        if (!modFieldForm->populateViewFields(modTable->dataSource(), fields))
            warnInvalidViewFields(fields);
        modFieldForm->slotOk();
        modFieldForm->setSelectByView(false);
    }
    // The same merge of the view's word with the user's bit as for plates.
    const int word = (view->fields.value(4).toInt() & ~0x100000) | (curr_prefer & 0x100000);
    modTable->setPreference(word);
    if (listMenu)
        listMenu->setShowMode(2);
    slotShowAllRecord();
    const bool filtered = modFind->filterByView(view);
    viewFiltered(filtered, view->getName());
}

// The fields a view names that the list does not have: the list shows all.
void ListForm::warnInvalidViewFields(const QString &fields)
{
    MesgForm box(this);
    box.setWindowTitle(tr("Ostrella - Select By View"));
    box.setIcon(QMessageBox::Warning);
    box.setMesg(
        tr("Invalid fields specified: %1").arg(fields.toHtmlEscaped()) + tr("<br>All fields will be displayed."), true);
    box.setMinimumSize(box.sizeHint() + QSize(20, 20));
    box.exec();
}

// A view's filter applied: it can be cancelled, and the title names it.
void ListForm::viewFiltered(bool filtered, const QString &name)
{
    if (listMenu)
        listMenu->setEnableSelectCancelView(filtered);
    // The name is taken over only when the filter was applied. It is what tells cancelViewIn() and
    // showViewOrTaskAgain() that a view is shown.
    if (filtered) {
        curr_view_name = name;
        updateWindowTitle(tr(" - View: ") + name);
    }
}

void ListForm::slotCancelView()
{
    AskForm ask(this);
    ask.setMesg(tr("Ostrella") + tr(" - Cancel View"),
        tr("OK to cancel current view and show all fields and all records for this plate?"), QString(), true);
    ask.setMinimumSize(ask.sizeHint() + QSize(20, 20));
    if (ask.exec() != 1)
        return;
    // The columns are put back first, through the table of the current mode, and the rows follow
    // with slotShowAllRecord().
    if (moduleMode)
        cancelView(modTable->dataSource());
    else
        cancelView(dataTable->dataSource());
    slotShowAllRecord();
}

void ListForm::slotViewCancelled()
{
    // Any text that is not empty will do: it makes cancelViewIn() take a view as shown and put the
    // columns back even when no name had been set. The same call clears it again.
    curr_view_name = tr("no view");
    if (moduleMode)
        cancelView(modTable->dataSource());
    else
        cancelView(dataTable->dataSource());
    slotShowAllRecord();
}
