#include "lists/ListForm.h"

#include "app/ListMenu.h"
#include "lists/ListData.h"
#include "lists/ModData.h"
#include "lists/ReqModData.h"
#include "lists/gui/ModFieldForm.h"
#include "lists/gui/ModFindField.h"
#include "lists/gui/ModTable.h"
#include "lists/gui/VXtableView.h"
#include "model/Module.h"
#include "model/Record.h"
#include "model/Study.h"
#include "qc/gui/ApproveForm.h"
#include "tasks/EdcTask.h"
#include "tasks/gui/ListApprove.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

ListForm::ListForm(ListMenu *menu, MediaManager *, QWidget *parent)
    : ViewPage(menu, parent)
    , listMenu(menu)
    , modBox(new QComboBox(this))
    , modTable(new ModTable(this))
    , modRequest(new ReqModData(this))
    , modFind(new ModFindField(nullptr, true, nullptr))
    , modChooser(new ModFieldForm(this, false))
{
    modBox->setObjectName(QStringLiteral("moduleBox"));
    auto *row = new QHBoxLayout;
    row->addWidget(new QLabel(tr("Module:"), this));
    row->addWidget(modBox, 1);
    auto *box = new QVBoxLayout(this);
    box->addLayout(row);
    box->addWidget(modTable, 1);
    modChooser->setModuleTable(modTable);
    connect(modBox, qOverload<int>(&QComboBox::activated), this, &ListForm::slotModuleSelected);
    connect(modFind, &ModFindField::ApplyFilter, this, &ListForm::slotApplyFilter);
    connect(modFind, &ModFindField::ShowAllRecord, this, &ListForm::slotShowAllRecord);
    connect(modFind, &ModFindField::ViewCancelled, this, &ListForm::slotShowAllRecord);
    connect(modFind, &ModFindField::TaskCreated, this, &ListForm::slotTaskCreated);
    // Close, exit and the View rows reach the page through its base.
    if (!menu)
        return;
    connect(menu, &ListMenu::FileSas, this, &ListForm::slotSas);
    connect(menu, &ListMenu::FileImport, this, &ListForm::slotImport);
    connect(menu, &ListMenu::FileSave, this, &ListForm::slotSave);
    connect(menu, &ListMenu::FileSaveDRF, this, &ListForm::slotSaveDRF);
    connect(menu, &ListMenu::FileSavePDF, this, &ListForm::slotSavePDF);
    connect(menu, &ListMenu::FilePrint, this, &ListForm::slotPrint);
    connect(menu, &ListMenu::FileEmail, this, &ListForm::slotEmail);
    connect(menu, &ListMenu::FileBookmark, this, &ListForm::slotOpenBookmark);
    connect(menu, &ListMenu::CreatePatientPackage, this, &ListForm::CreatePatientPackage);
    connect(menu, &ListMenu::OdmExport, this, &ListForm::OdmExport);
    connect(menu, &ListMenu::AllSelection, this, &ListForm::slotAllSelection);
    connect(menu, &ListMenu::DataSelection, this, &ListForm::slotDataSelection);
    connect(menu, &ListMenu::FieldSelection, this, &ListForm::slotFieldSelection);
    connect(menu, &ListMenu::ChangeLevel, this, &ListForm::slotChangeLevel);
    connect(menu, &ListMenu::SearchValue, this, &ListForm::slotSearchValue);
    connect(menu, &ListMenu::SelectByView, this, &ListForm::slotSelectView);
    connect(menu, &ListMenu::SelectCancelView, this, &ListForm::slotCancelView);
    connect(menu, &ListMenu::SelectDefineView, this, &ListForm::slotDefineView);
    connect(menu, &ListMenu::SelectExportView, this, &ListForm::slotExportView);
    connect(menu, &ListMenu::SelectImportView, this, &ListForm::slotImportView);
    connect(menu, &ListMenu::ReloadPlate, this, &ListForm::slotReloadPlate);
    connect(menu, &ListMenu::ClearEdcTask, this, &ListForm::slotClearEdcTask);
    connect(menu, &ListMenu::ShowAllRecord, this, &ListForm::slotShowAllRecord);
    connect(menu, &ListMenu::ShowSelectedRecord, this, &ListForm::slotShowSelectedRecord);
    connect(menu, &ListMenu::PageSaveFinal, this, &ListForm::slotSaveFinal);
    connect(menu, &ListMenu::PageSaveIncomplete, this, &ListForm::slotSaveIncomplete);
    connect(menu, &ListMenu::PageSavePending, this, &ListForm::slotSavePending);
    connect(menu, &ListMenu::PageReview, this, &ListForm::slotPageReview);
    connect(menu, &ListMenu::PageFixKey, this, &ListForm::slotPageFixKey);
    connect(menu, &ListMenu::PageDelete, this, &ListForm::slotPageDelete);
    connect(menu, &ListMenu::PageContext, this, &ListForm::slotPageContext);
    connect(menu, &ListMenu::PageHistory, this, &ListForm::slotPageHistory);
    connect(menu, &ListMenu::FieldApprove, this, &ListForm::slotApprove);
    connect(menu, &ListMenu::FieldReview, this, &ListForm::slotReview);
    connect(menu, &ListMenu::PageSaveEnabled, this, &ListForm::slotPageSaveEnabled);
    menu->pageSelectMode = 0;
}

void ListForm::slotAllSelection()
{
    if (listMenu)
        listMenu->pageSelectMode = 0;
    note(QStringLiteral("slotAllSelection"));
}

void ListForm::slotDataSelection()
{
    if (listMenu)
        listMenu->pageSelectMode = 1;
    note(QStringLiteral("slotDataSelection"));
}

ListForm::~ListForm()
{
    delete modFind;
    delete modMap;
}

void ListForm::setStudy(Study *s, int preference, EdcTask *task, const QString &drf)
{
    ViewPage::setStudy(s);
    pref = preference;
    edcTask = task;
    drfPath = drf;
    delete listApprove;
    listApprove = s ? new ListApprove(s, this) : nullptr;
    modTable->clear();
    delete modMap;
    modMap = new ModDataMap(s, task);
    modMap->setListDataMap(task ? task->getDataMap() : nullptr);
    modMap->setReqModData(modRequest);
    modRequest->setStudy(s);
    modTable->setStudy(s);
    modTable->setEdcTask(task);
    modTable->setPreference(preference);
    modFind->setTable(s, modTable);
    modFind->setEdcTask(task);
    modFind->setPreference(preference);
    modChooser->setStudy(s);
    modBox->clear();
    if (!s)
        return;
    for (const Module *m : s->getModuleListByValue(true))
        modBox->addItem(QStringLiteral("%1 - %2").arg(m->getName(), m->getDescription()), int(m->getID()));
    modBox->setCurrentIndex(-1);
}

void ListForm::slotApprove()
{
    note(QStringLiteral("slotApprove"));
    if (listApprove)
        listApprove->setWindowTitle(tr("Ostrella - Approve Queries and Reasons"));
    approveOrReview(true);
}

void ListForm::slotReview()
{
    note(QStringLiteral("slotReview"));
    if (listApprove)
        listApprove->setWindowTitle(tr("Ostrella - Review Queries and Reasons"));
    approveOrReview(false);
}

void ListForm::approveOrReview(bool approve)
{
    ListData *list = dataTable ? dataTable->dataSource() : nullptr;
    if (!listApprove || !list)
        return;
    const int row = dataTable->currentIndex().row();
    Record *record = dataTable->getRecord(row);
    if (!record || !list->aboutToEdit(record))
        return;
    ApproveForm *page = listApprove->getApproveForm();
    page->setWorkMode(EDC_Work(list->getWorkMode()));
    page->saveLevel = signLevel;
    page->setApprove(approve);
    page->setRecord(record, false, true);
    const qint64 pid = record->getPatientID();
    const int visit = int(record->getVisitNumber());
    const int plate = int(record->getPlateNumber());
    listApprove->exec();
    // Done and the window's close both end here: the listing shows the
    // record as the approve page left it on the server.
    refreshCurrentRecord(pid, visit, plate, 0, row);
}

void ListForm::setPreference(int mask)
{
    pref = mask;
    modTable->setPreference(mask);
    modFind->setPreference(mask);
}

ModData *ListForm::shownModData() const
{
    return modTable->dataSource();
}

void ListForm::slotModuleSelected(int index)
{
    if (!modMap || index < 0)
        return;
    const int id = modBox->itemData(index).toInt();
    if (!modMap->getModData(id))
        modMap->addModData(new ModData(id));
    ModData *d = modMap->getModData(id);
    if (!d)
        return;
    modTable->clear();
    d->clear();
    d->reqModRecords();
    modTable->setDataSource(d);
    modTable->resizeColumnsToContents();
    modFind->clearExpression();
}

void ListForm::slotFieldSelection()
{
    note(QStringLiteral("slotFieldSelection"));
    if (shownModData())
        modChooser->exec();
}

void ListForm::slotSearchValue()
{
    note(QStringLiteral("slotSearchValue"));
    if (!shownModData())
        return;
    modFind->show();
    modFind->setWindowState(modFind->windowState() & ~Qt::WindowMinimized);
    modFind->raise();
}

void ListForm::slotReloadPlate()
{
    note(QStringLiteral("slotReloadPlate"));
    if (ModData *d = shownModData())
        modTable->reload(d);
}

void ListForm::slotShowAllRecord()
{
    note(QStringLiteral("slotShowAllRecord"));
    if (shownModData())
        modTable->setShowSelected(false);
}

void ListForm::slotShowSelectedRecord()
{
    note(QStringLiteral("slotShowSelectedRecord"));
    if (shownModData())
        modTable->setShowSelected(true);
}

void ListForm::slotApplyFilter()
{
    modTable->showFilter();
}

void ListForm::slotTaskCreated(bool)
{
    modTable->updateTaskRecords();
}
