#include "dataview/DataForm.h"

#include "app/DataMenu.h"
#include "app/QueryMenu.h"
#include "dataview/DataWidget.h"
#include "dataview/ImgView.h"
#include "dataview/RecordTree.h"
#include "entry/gui/FieldWidget.h"
#include "login/EdcUserPerm.h"
#include "model/Plate.h"
#include "model/Record.h"
#include "model/Study.h"
#include "tasks/EdcTask.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QSplitter>
#include <QVBoxLayout>

DataForm::DataForm(DataMenu *menu, MediaManager *, QWidget *parent)
    : ViewPage(menu, parent)
    , dataMenu(menu)
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *split = new QSplitter(Qt::Horizontal, this);
    tree = new RecordTree(split);
    auto *right = new QWidget(split);
    auto *column = new QVBoxLayout(right);
    column->setContentsMargins(0, 0, 0, 0);
    pageKeys = new QLabel(right);
    pageKeys->setTextFormat(Qt::PlainText);
    imgView = new ImgView(right);
    column->addWidget(pageKeys);
    column->addWidget(imgView, 1);
    split->addWidget(tree);
    split->addWidget(right);
    split->setStretchFactor(1, 1);
    split->setSizes({ 260, 700 });
    layout->addWidget(split);
    tree->setImageView(imgView);
    connect(tree, &RecordTree::PlateSelected, this, &DataForm::slotPlateSelected);
    connect(tree, &RecordTree::LockModeChanged, this, &DataForm::slotLockModeChanged);
    connect(tree, &RecordTree::LockModeChanged, this, &DataForm::LockModeChanged);
    connect(tree, &RecordTree::DrfPathChanged, this, &DataForm::DrfPathChanged);
    connect(tree, &RecordTree::RunLongJob, this, &ViewPage::RunLongJob);

    // Close and the View rows reach the page through its base; its own Exit
    // row comes here, like the other views' (the main window routes them).
    if (!menu)
        return;
    disconnect(menu, &ViewMenuSet::LogoutTool, this, &ViewPage::LogoutTool);
    connect(menu, &ViewMenuSet::LogoutTool, this, &DataForm::slotFileExit);
    menu->setDataWin(this);
    connect(menu, &DataMenu::ShowAllPatient, this, &DataForm::slotShowAllPatient);
    connect(menu, &DataMenu::ShowComplete, this, &DataForm::slotShowCompletePatient);
    connect(menu, &DataMenu::ShowIncomplete, this, &DataForm::slotShowIncompletePatient);
    connect(menu, &DataMenu::ShowEnroll, this, &DataForm::slotShowEnrollPatient);
    connect(menu, &DataMenu::ShowPotential, this, &DataForm::slotShowPotentialPatient);
    connect(menu, &DataMenu::PageDDE, this, &DataForm::slotShowDDE);
    connect(menu, &DataMenu::PageListProblem, this, &DataForm::slotShowProblem);
    connect(menu, &DataMenu::PageSaveFinal, this, &DataForm::slotSaveFinal);
    connect(menu, &DataMenu::PageSaveIncomplete, this, &DataForm::slotSaveIncomplete);
    connect(menu, &DataMenu::PageSavePending, this, &DataForm::slotSavePending);
    connect(menu, &DataMenu::PageRevert, this, &DataForm::slotSaveReset);
    connect(menu, &DataMenu::PageReview, this, &DataForm::slotPageReview);
    connect(menu, &DataMenu::PageDelete, this, &DataForm::slotPageDelete);
    connect(menu, &DataMenu::PageProperty, this, &DataForm::slotPageProperty);
    connect(menu, &DataMenu::PageMarkLost, this, &DataForm::slotMarkLost);
    connect(menu, &DataMenu::PageUnmarkLost, this, &DataForm::slotUnmarkLost);
    connect(menu, &DataMenu::FieldAddReason, this, &DataForm::slotExplainValue);
    connect(menu, &DataMenu::FieldDeleteReason, this, &DataForm::slotDeleteReason);
    connect(menu, &DataMenu::FieldReplyQuery, this, &DataForm::slotReplyToQuery);
    connect(menu, &DataMenu::FieldAddQuery, this, &DataForm::slotAddQuery);
    connect(menu, &DataMenu::FieldEditQuery, this, &DataForm::slotEditQuery);
    connect(menu, &DataMenu::FieldDeleteQuery, this, &DataForm::slotDeleteQuery);
    connect(menu, &DataMenu::FieldResolveQuery, this, &DataForm::slotResolveQuery);
    connect(menu, &DataMenu::FieldRevert, this, &DataForm::slotFieldRevert);
    connect(menu, &DataMenu::FieldProperty, this, &DataForm::slotFieldProperty);
    connect(menu, &DataMenu::FieldReview, this, &DataForm::slotReview);
    connect(menu, &DataMenu::FieldApprove, this, &DataForm::slotApprove);
    connect(menu, &DataMenu::PageSaveEnabled, this, &DataForm::slotPageSaveEnabled);
    connect(menu, &DataMenu::MarkMissingEnabled, this, &DataForm::slotMarkMissingEnabled);
    connect(menu, &DataMenu::ReplyQueryEnabled, this, &DataForm::slotReplyQueryEnabled);
    connect(menu, &DataMenu::AddReasonEnabled, this, &DataForm::slotAddReasonEnabled);
    // The main window answers these rows through the page's own signals.
    connect(menu, &DataMenu::FileReloadLut, this, &DataForm::ReloadLut);
    connect(menu, &DataMenu::FileReloadEc, this, &DataForm::ReloadEc);
    connect(menu, &DataMenu::FileReloadTraceEC, this, &DataForm::TraceEditCheck);
    connect(menu, &DataMenu::CreatePatientPackage, this, &DataForm::CreatePatientPackage);
    connect(menu, &DataMenu::OdmExport, this, &DataForm::OdmExport);
    connect(menu, &DataMenu::FileSubmitPDF, this, &DataForm::SubmitPDF);
}

void DataForm::slotFileExit()
{
    // The open page's changes are offered for saving and its locks released
    // first; a page the user keeps open keeps the program running.
    if (!saveOnExit())
        return;
    // Closing the main window saves the settings (and may still be refused);
    // then the windows left, the help browser among them, close too.
    QWidget *main = window();
    if (main != this && !main->close())
        return;
    QCoreApplication::quit();
}

void DataForm::setQueryMenuPtr(QueryMenu *menu)
{
    if (!menu)
        return;
    // Called again with each study; one connection each is enough.
    connect(menu, &QueryMenu::QueryReplyQuery, this, &DataForm::slotReplyToQuery, Qt::UniqueConnection);
    connect(menu, &QueryMenu::QueryEditQuery, this, &DataForm::slotEditQuery, Qt::UniqueConnection);
    connect(menu, &QueryMenu::QueryResolveQuery, this, &DataForm::slotResolveQuery, Qt::UniqueConnection);
    connect(menu, &QueryMenu::QueryDeleteQuery, this, &DataForm::slotDeleteQuery, Qt::UniqueConnection);
}

void DataForm::setStudy(Study *s, int preference, EdcTask *task, EcTrigger *trigger, const QString &drf)
{
    ViewPage::setStudy(s);
    pref = preference;
    edcTask = task;
    ecTrigger = trigger;
    drfPath = drf;
    note(QStringLiteral("setStudy"));
    imgView->setStudy(s);
    imgView->setDataMenu(dataMenu);
    imgView->lockMode = lockMode;
    slotPlateSelected(nullptr, true);
    tree->setStudy(s, task, drf);
    tree->setDataMenu(dataMenu);
    tree->setEmailWin(emailWin());
    tree->setLockMode(lockMode);
    tree->setPreference(preference);
}

void DataForm::setLockMode(EDC_Lock mode)
{
    lockMode = mode;
    if (imgView)
        imgView->lockMode = mode;
    if (tree)
        tree->setLockMode(mode);
}

void DataForm::setPreference(int mask)
{
    pref = mask;
    note(QStringLiteral("setPreference"));
    if (tree)
        tree->setPreference(mask);
}

void DataForm::autoSelectAll(EDC_Work mode)
{
    note(QStringLiteral("autoSelectAll %1").arg(int(mode)));
    if (tree && study())
        tree->autoSelectAll(mode);
}

bool DataForm::saveOnExit()
{
    if (keepChanges)
        return false;
    // Leaving the view releases the locks the tree holds.
    if (tree && study()) {
        if (!tree->saveChange())
            return false;
        tree->unlock(true);
    }
    return true;
}

void DataForm::discardOnExit()
{
    note(QStringLiteral("discardOnExit"));
    if (tree)
        tree->unlock(false);
}

bool DataForm::closeSite()
{
    return !tree || tree->closeSite();
}

bool DataForm::closeSite(int s)
{
    return !tree || tree->closeSite(s);
}

bool DataForm::openSite(int s)
{
    return tree && study() && tree->openSite(s);
}

int DataForm::workingSite() const
{
    const int open = tree ? tree->workingSite() : -1;
    return open >= 0 ? open : site;
}

void DataForm::populateQuery()
{
    if (!tree || tree->inRequest())
        return;
    emit QcLoaded(tree->workingPlate());
}

void DataForm::populateReason()
{
    if (!tree || tree->inRequest())
        return;
    emit RsnLoaded(tree->workingPlate());
}

void DataForm::showReturnToQueryView(bool on)
{
    returnToQuery = on;
    if (on)
        returnToRsn = false;
    note(on ? QStringLiteral("showReturnToQueryView") : QStringLiteral("hideReturnToQueryView"));
}

void DataForm::showReturnToRsnView(bool on)
{
    returnToRsn = on;
    if (on)
        returnToQuery = false;
    note(on ? QStringLiteral("showReturnToRsnView") : QStringLiteral("hideReturnToRsnView"));
}

void DataForm::showPatients(int mode, const QString &call)
{
    note(call);
    if (!tree || !study())
        return;
    if (tree->showPatient(EDC_DataShowMenu(mode)))
        shownMode = mode;
    else if (dataMenu)
        dataMenu->showMode = shownMode;
}

void DataForm::slotPlateSelected(RecordTreeItem *item, bool viewOnly)
{
    Record *r = item ? item->getRecord() : nullptr;
    Plate *plate = r && study() ? study()->getPlate(r->getPlateNumber()) : nullptr;
    if (plate && edcTask) {
        imgView->setWorkMode(EDC_Work(edcTask->getWorkMode()));
        imgView->setSignLevel(edcTask->signOffLevel());
    }
    if (plate) {
        EdcUserPerm *perm = study()->getUserPerm();
        imgView->setAccessBlinded(
            perm && perm->accessBlinded(quint64(r->getPatientID()), r->getVisitNumber(), r->getPlateNumber()));
    }
    imgView->drawPlate(plate ? int(plate->number) : 0, plate ? item : nullptr, viewOnly, true, true);
    if (!r) {
        pageKeys->clear();
        return;
    }
    static const char *const states[] = { "lost", "final", "incomplete", "pending" };
    const int st = r->getStatus();
    const QString state = st >= 0 && st <= 3 && !(st == 3 && r->isNew) ? QString::fromLatin1(states[st])
        : st == 8                                                      ? tr("missing")
                                                                       : tr("no data");
    pageKeys->setText(tr("Patient %1, visit %2, plate %3: %4, level %5%6")
                          .arg(r->getPatientID())
                          .arg(r->getVisitNumber())
                          .arg(r->getPlateNumber())
                          .arg(state)
                          .arg(r->getLevel())
                          .arg(viewOnly ? tr(" (view only)") : QString()));
}
