/*
 * Holds the eleven views in a stack under a tab bar and switches between them. One index serves
 * the tab, the stacked page and the menu set, so the three orders must agree. Tab presses and
 * setCurrentIndex() both end in slotAboutToChange(), which moves all three and then brings the
 * chosen view up to date. The data view is the source of the working site and lock mode that other
 * views take over.
 */
#include "app/TabForm.h"

#include "app/menus/EdcMenu.h"
#include "app/images/blue_question.xpm.h"
#include "batch/gui/BatchEditForm.h"
#include "dataview/DataForm.h"
#include "dataview/PatientForm.h"
#include "dataview/StudyForm.h"
#include "fax/FaxForm.h"
#include "lists/gui/ListForm.h"
#include "media/gui/MediaManager.h"
#include "qc/gui/QueryForm.h"
#include "qc/gui/RsnForm.h"
#include "status/HistoryForm.h"
#include "status/StatusForm.h"
#include "views/ReportForm.h"
#include "widgets/VXtabBar.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPixmap>
#include <QSpacerItem>
#include <QStackedWidget>
#include <QToolButton>

TabForm::TabForm(EdcMenu *menu, QWidget *parent)
    : QWidget(parent)
    , edcMenu(menu)
{
    // Has to come first: it creates the frames, buttons and stack that the rest of the constructor
    // and setupTabs() use.
    setupUi(this);

    setupTabs();

    taskViewBtn->setText(QString());
    taskViewBtn->setIconSize(QSize(18, 18));
    taskViewBtn->setIcon(QIcon(QPixmap(blue_question_xpm)));
    taskFm->hide();
    taskLbl->hide();
    taskViewBtn->hide();
    setMinimumSize(600, 500);
}

void TabForm::setupTabs()
{
    tabFm->setLineWidth(0);
    tabBar = new VXtabBar(tabFm);
    tabBar->setFocusPolicy(Qt::NoFocus);
    auto *grid = new QGridLayout(tabFm);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);
    grid->addItem(new QSpacerItem(50, 0, QSizePolicy::Fixed, QSizePolicy::Minimum), 0, 0);
    grid->addWidget(tabBar, 0, 1);
    grid->addItem(new QSpacerItem(40, 0, QSizePolicy::Fixed, QSizePolicy::Minimum), 0, 2);

    // The tab bar never moves by itself: a press asks, and the main window's
    // navigation decides.
    disconnect(tabBar, &QTabBar::currentChanged, nullptr, nullptr);
    connect(tabBar, &VXtabBar::AboutToChange, this, &TabForm::slotAboutToChange);
    tabBar->setShape(QTabBar::TriangularNorth);
    tabBar->setBackground(QBrush(QColor(QStringLiteral("#99ccff"))));
    tabBar->outlineColor = QColor(QStringLiteral("#66ccff"));

    const QStringList labels = { tr("Info"), tr("Patients"), tr("Data"), tr("Queries"), tr("Reasons"), tr("History"),
        tr("Faxes"), tr("Reports"), tr("Status"), tr("List"), tr("Batch Edits") };
    for (const QString &label : labels)
        tabBar->addTab(label);

    // Created before the views because the fax, data and list views share this one manager.
    mediaManager = new MediaManager(this);
    // The views are made without a parent; adding them to the stack below hands over their
    // ownership. Without a menu object each gets a null menu.
    studyForm = new StudyForm(edcMenu ? edcMenu->studyMenu() : nullptr);
    patientForm = new PatientForm(edcMenu ? edcMenu->patientMenu() : nullptr);
    faxForm = new FaxForm(edcMenu ? edcMenu->faxMenu() : nullptr, mediaManager);
    dataForm = new DataForm(edcMenu ? edcMenu->dataMenu() : nullptr, mediaManager);
    queryForm = new QueryForm(edcMenu ? edcMenu->queryMenu() : nullptr);
    rsnForm = new RsnForm(edcMenu ? edcMenu->rsnMenu() : nullptr);
    reportForm = new ReportForm(edcMenu ? edcMenu->reportMenu() : nullptr);
    statusForm = new StatusForm(edcMenu ? edcMenu->statusMenu() : nullptr);
    listForm = new ListForm(edcMenu ? edcMenu->listMenu() : nullptr, mediaManager);
    batchEditForm = new BatchEditForm(edcMenu ? edcMenu->batchMenu() : nullptr);
    historyForm = new HistoryForm(edcMenu ? edcMenu->historyMenu() : nullptr);
    // This list, not the order of creation, fixes the page numbers, and it must match the tab
    // labels: faxForm is created third but stands at 6, where the Faxes tab is. A new view needs
    // an entry at the same place in both lists.
    const QList<QWidget *> byView = { studyForm, patientForm, dataForm, queryForm, rsnForm, historyForm, faxForm,
        reportForm, statusForm, listForm, batchEditForm };
    for (QWidget *page : byView)
        tabStack->addWidget(page);

    // A change of the data view's lock mode reaches the views that show
    // what it locks.
    connect(dataForm, &DataForm::LockModeChanged, studyForm, &StudyForm::slotLockModeChanged);
    connect(dataForm, &DataForm::LockModeChanged, patientForm, &PatientForm::slotLockModeChanged);
    connect(dataForm, &DataForm::LockModeChanged, queryForm, &QueryForm::slotLockModeChanged);
    connect(dataForm, &DataForm::LockModeChanged, rsnForm, &RsnForm::slotLockModeChanged);
    connect(dataForm, &DataForm::LockModeChanged, historyForm, &HistoryForm::slotLockModeChanged);
}

int TabForm::tabCount() const
{
    return tabBar->count();
}

int TabForm::currentIndex() const
{
    return tabBar->currentIndex();
}

void TabForm::setCurrentIndex(int index)
{
    // An index past the last tab is ignored, such as 11 for the dashboard with eleven tabs; a
    // negative one passes here and is refused in slotAboutToChange().
    if (index < tabCount())
        slotAboutToChange(index);
}

QWidget *TabForm::widgetAt(int index) const
{
    // The stack returns null for an index without a page.
    return tabStack->widget(index);
}

void TabForm::deleteMedia()
{
    if (mediaManager)
        mediaManager->deleteMedia();
}

void TabForm::slotAboutToChange(int index)
{
    if (index < 0 || index >= tabCount())
        return;
    // The menus change first, then the tab, then the page. An index that is already current is not
    // filtered out, so selecting it again refreshes its view.
    if (edcMenu)
        edcMenu->setMenuVisible(index);
    tabBar->setCurrentIndex(index);
    tabStack->setCurrentIndex(index);
    // Runs after the page is in front. Patients and History repeat their current mode, while
    // Queries and Reasons take the working site from the data view, which may have changed since
    // they were last shown.
    switch (index) {
    case 0:
        studyForm->slotShowMessage(QString());
        break;
    case 1:
        patientForm->slotShowPatient(patientForm->currentMode());
        break;
    case 3:
        queryForm->setWorkingSite(dataForm->workingSite());
        break;
    case 4:
        rsnForm->setWorkingSite(dataForm->workingSite());
        break;
    case 5:
        historyForm->slotShowHistory(historyForm->currentMode());
        break;
    default:
        break;
    }
}
