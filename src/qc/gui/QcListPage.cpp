/*
 * Drives a two-level tree with sites on top and their rows beneath, filtered by a show mode and by
 * "1"/"0" marks kept as column text. showMode and showSelected hold what is wanted, while
 * curr_showMode and curr_show_selected hold what the tree was last filtered by; filterByShowMode()
 * brings the two together. stNode remembers the current site, which counts as open while its item
 * is expanded. makeWaitLoop() has to come before resetSites(), which uses the wait loop. A new
 * task set closes the open site, marks the sites afresh and then filters, and printing works from
 * the open site.
 */
#include "qc/gui/QcListPage.h"

#include "app/menus/ShowListMenu.h"
#include "model/Study.h"
#include "net/VXeventLoop.h"
#include "qc/gui/QcListCommon.h"
#include "qc/gui/QcListPainter.h"
#include "qc/gui/QcListPrintDialog.h"
#include "tasks/EdcTask.h"
#include "widgets/VXtreeWidget.h"

#include <QApplication>
#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QVBoxLayout>

namespace {

// The preference bit "open first task record when task set is built".
constexpr int openFirstTaskRecord = 0x400000;

} // namespace

QcListPage::QcListPage(ShowListMenu *menu, int markColumn, int keyColumn, QWidget *parent)
    : ViewPage(menu, parent)
    , listMenu(menu)
    , markColumn(markColumn)
    , keyColumn(keyColumn)
{ }

bool QcListPage::isMarked(const QTreeWidgetItem *item, int column)
{
    // Text that is empty or not a number converts to 0, so an item without a mark counts as
    // unmarked, as does a null item.
    return item && item->text(column).toInt() > 0;
}

void QcListPage::setMarked(QTreeWidgetItem *item, int column, bool on)
{
    if (item)
        item->setText(column, on ? QStringLiteral("1") : QStringLiteral("0"));
}

VXtreeWidget *QcListPage::makeSiteTree(QFrame *frame, QLabel *label, const QStringList &headings, int firstHidden)
{
    // The frame is the tree's parent and destroys it; callers keep a plain pointer.
    auto *siteTree = new VXtreeWidget(frame, true);
    siteTree->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    siteTree->setUniformRowHeights(false);
    siteTree->setAlternatingRowColors(true);
    siteTree->setContextMenuPolicy(Qt::CustomContextMenu);
    siteTree->setSelectionMode(QAbstractItemView::SingleSelection);
    siteTree->setSelectionBehavior(QAbstractItemView::SelectRows);
    siteTree->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    auto *box = new QVBoxLayout(frame);
    box->setContentsMargins(1, 1, 1, 1);
    box->setSpacing(1);
    box->addWidget(siteTree);
    frame->setLineWidth(0);
    label->setMinimumHeight(24);

    siteTree->setColumnCount(int(headings.size()));
    siteTree->setHeaderLabels(headings);
    siteTree->setRootIsDecorated(false);
    // Columns from firstHidden on carry data for the code, not for the user. They can still be
    // read with text(), and a firstHidden at or past the heading count hides none.
    for (int c = firstHidden; c < headings.size(); ++c)
        siteTree->setColumnHidden(c, true);
    siteTree->setSortingEnabled(true);
    QHeaderView *header = siteTree->header();
    header->setSortIndicatorShown(false);
    header->setSectionsMovable(false);
    // Without clickable headings the user cannot re-sort the tree, which would break the key order
    // that the binary searches and printOpenSite() depend on.
    header->setSectionsClickable(false);
    header->setStretchLastSection(true);
    header->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    return siteTree;
}

void QcListPage::startMenu()
{
    if (!listMenu)
        return;
    listMenu->setShowSelected(false);
    listMenu->setShowSelectEnabled(false);
    showMode = listMenu->currentMode();
    listMenu->setEnableSearch(false);
    listMenu->setEnableSave(false);
    listMenu->setEnablePrint(false);
}

void QcListPage::makeWaitLoop()
{
    waitLoop = new VXeventLoop(this);
    waitLoop->setTimerInterval(300000);
}

void QcListPage::resetSites(Study *study)
{
    // Clearing the tree deletes its items, so the bare pointers in stNode and shownItems are
    // dropped first.
    stNode = nullptr;
    shownItems.clear();
    tree()->clear();
    // These values describe a fresh tree with nothing hidden. If the wanted mode is also 0 and
    // showSelected is off, filterByShowMode() finds nothing to do and returns.
    curr_showMode = 0;
    curr_show_selected = false;
    showSelected = false;
    close_data_view_on_task_change = false;
    fetchOnExpand = true;
    closeOnCollapse = true;
    waitLoop->setDB(study ? study->getDB() : nullptr);
    if (listMenu)
        showMode = listMenu->currentMode();
}

QTreeWidgetItem *QcListPage::openSiteItem() const
{
    return isSiteOpen() ? stNode : nullptr;
}

bool QcListPage::isSiteOpen() const
{
    // stNode may still point to a site that has been collapsed, so being set is not enough to
    // count as open.
    return stNode && tree()->isItemExpanded(stNode);
}

int QcListPage::siteNumberOf(const QTreeWidgetItem *site) const
{
    // -1 stands for no site; a key text that is not a number gives 0.
    return site ? site->text(keyColumn).toInt() : -1;
}

bool QcListPage::hasTaskSet() const
{
    return edcTask && edcTask->getSelectMode() != EDC_SELECT_ALL;
}

void QcListPage::filterByShowMode()
{
    // Nothing is redone while the wanted state equals the applied one. Callers that need a new
    // pass over unchanged settings first make the curr_ values differ, as switchShowMode() does.
    if (showMode == curr_showMode && showSelected == curr_show_selected)
        return;
    // An open site about to be hidden is closed first. If it stays open, the method leaves before
    // touching the curr_ values, so the next call tries again.
    if (isSiteOpen() && showSelected && !isMarked(stNode)) {
        collapseSite(stNode);
        if (isSiteOpen())
            return;
    }
    shownItems.clear();
    curr_showMode = showMode;
    curr_show_selected = showSelected;
    VXtreeWidget *siteTree = tree();
    const bool filterItems = showModeFiltersItems();
    for (int i = 0; i < siteTree->topLevelItemCount(); ++i) {
        QTreeWidgetItem *site = siteTree->topLevelItem(i);
        const bool siteSelected = isMarked(site);
        if (site->isHidden()) {
            if (siteSelected || !showSelected)
                site->setHidden(false);
        } else if (showSelected && !siteSelected) {
            site->setHidden(true);
        }
        // When the show mode does not filter rows, their visibility is left alone and shownItems
        // stays empty.
        if (!filterItems)
            continue;
        QList<QTreeWidgetItem *> show;
        QList<QTreeWidgetItem *> hide;
        for (int j = 0; j < site->childCount(); ++j) {
            QTreeWidgetItem *item = site->child(j);
            const bool hidden = item->isHidden();
            const bool selected = isMarked(item);
            // With showSelected on, a kept row that is hidden but marked is shown and listed; a
            // visible unmarked one is hidden; a hidden unmarked one stays hidden and unlisted. A
            // row the mode rejects is hidden whatever its mark.
            if (keptByShowMode(item)) {
                if (hidden) {
                    if (selected || !showSelected) {
                        show.append(item);
                        shownItems.append(item);
                    }
                } else if (showSelected && !selected) {
                    hide.append(item);
                } else {
                    shownItems.append(item);
                }
            } else if (!hidden) {
                hide.append(item);
            }
        }
        // Visibility changes wait until the site's rows have all been examined, so shownItems
        // keeps the tree's top-to-bottom order although the changes run from the last row to the
        // first.
        for (auto at = show.crbegin(); at != show.crend(); ++at)
            (*at)->setHidden(false);
        for (auto at = hide.crbegin(); at != hide.crend(); ++at)
            (*at)->setHidden(true);
    }
    // An item under a hidden site is out of sight as much as a hidden one.
    QTreeWidgetItem *current = siteTree->currentItem();
    // The current item moves to the remembered site, or else to the first visible one. If no site
    // is visible, it stays where it is.
    if (current && (current->isHidden() || (current->parent() && current->parent()->isHidden()))) {
        if (stNode)
            makeCurrent(stNode);
        else if (QTreeWidgetItem *site = QcListCommon::firstShownSite(siteTree))
            makeCurrent(site);
    }
}

bool QcListPage::switchShowMode(int mode)
{
    if (mode == showMode && !is_refresh)
        return false;
    showMode = mode;
    // Both values are made to disagree with the wanted state, so the next filterByShowMode() gets
    // past its early return. The filtering itself is not done here.
    curr_showMode = -1;
    curr_show_selected = !showSelected;
    return true;
}

void QcListPage::openFirstTaskSite()
{
    if (!(preferenceWord & openFirstTaskRecord) || !edcTask || edcTask->statusCategory == 0)
        return;
    VXtreeWidget *siteTree = tree();
    for (int i = 0; i < siteTree->topLevelItemCount(); ++i) {
        QTreeWidgetItem *site = siteTree->topLevelItem(i);
        if (!isMarked(site))
            continue;
        expandSite(site);
        // expandSite() may leave the site closed, so this is checked before a row is picked. The
        // search ends at the first marked site either way; later ones are not tried.
        if (isSiteOpen() && stNode == site) {
            if (QTreeWidgetItem *first = QcListCommon::firstShownChild(site))
                makeCurrent(first);
        }
        return;
    }
}

bool QcListPage::switchShowSelected(bool on, bool lastSite)
{
    // Switching to selected sites would hide an unmarked open site, so it must close first. If it
    // stays open, the menu entry is set back and false tells the caller that nothing changed.
    if (isSiteOpen() && on && !isMarked(stNode)) {
        collapseSite(stNode);
        if (isSiteOpen()) {
            if (listMenu)
                listMenu->setShowSelected(false);
            return false;
        }
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    showSelected = on;
    curr_show_selected = !on;
    // The mode passed on is the one already set, and switchShowMode() would turn it down without
    // this flag.
    is_refresh = true;
    chooseShowMode(showMode);
    is_refresh = false;
    // With lastSite a remembered site is enough; otherwise it must still be open. Either way
    // siteKept implies that stNode is not null, which the isHidden() call below relies on.
    const bool siteKept = lastSite ? stNode != nullptr : isSiteOpen();
    if (on && (!siteKept || stNode->isHidden()))
        selectFirstMarkedSite();
    tree()->scrollToItem(tree()->currentItem());
    QApplication::restoreOverrideCursor();
    return true;
}

void QcListPage::takeTaskSet(int taskMode)
{
    const bool taskSet = hasTaskSet();
    close_data_view_on_task_change = true;
    // The open site is closed before the marks are rewritten, because the filter decides by those
    // marks whether an open site may remain.
    if (isSiteOpen())
        collapseSite(stNode);
    if (listMenu) {
        listMenu->setShowSelected(taskSet);
        listMenu->setShowSelectEnabled(taskSet);
    }
    VXtreeWidget *siteTree = tree();
    for (int i = 0; i < siteTree->topLevelItemCount(); ++i) {
        QTreeWidgetItem *site = siteTree->topLevelItem(i);
        // Without a task object, every site loses its mark.
        setMarked(site, markColumn, edcTask && edcTask->isTaskSite(siteNumberOf(site)));
    }
    if (!taskSet) {
        chooseShowSelected(false);
    } else {
        // showMode is set before the selection is switched, because switchShowSelected() filters
        // by the value it finds there.
        showMode = taskMode;
        if (listMenu)
            listMenu->setShowMode(taskMode);
        chooseShowSelected(true);
        selectFirstMarkedSite();
    }
    close_data_view_on_task_change = false;
}

void QcListPage::selectFirstMarkedSite()
{
    VXtreeWidget *siteTree = tree();
    for (int i = 0; i < siteTree->topLevelItemCount(); ++i) {
        QTreeWidgetItem *site = siteTree->topLevelItem(i);
        if (isMarked(site)) {
            // The site is selected and made current but not opened. With no marked site, the
            // selection stays as it was.
            siteTree->setItemSelected(site, true);
            siteTree->setCurrentItem(site);
            return;
        }
    }
}

bool QcListPage::printOpenSite(QcListPainter &painter, QcListPrintDialog &options, bool toPdf,
    const QString &pdfFileName, const QStringList &headers, const std::function<QString(const QString &)> &textOf,
    bool printerMustFinish)
{
    if (shownCount <= 0 || !isSiteOpen())
        return false;
    // The column is fitted to its contents so that the width read below suits the printout; this
    // also changes the column on screen.
    tree()->resizeColumnToContents(1);
    // The widest patient id is the last one in key order, shown or not.
    const qint64 largest = stNode->childCount() > 0 ? stNode->child(stNode->childCount() - 1)->text(0).toLongLong() : 0;
    const int visitPageWidth = tree()->columnWidth(1);
    if (toPdf)
        options.setPdfFileName(pdfFileName);
    options.setDefaultTitle(stNode->text(0) + QLatin1Char('\n') + listTitle);
    if (options.exec() != QDialog::Accepted)
        return false;
    painter.siteNumber = siteNumberOf(stNode);
    painter.configure(toPdf, options.getPdfFileName(), options.getTitleName(), options.isPrintIcon(),
        options.isLineSeparated(), options.isLandscape(), largest, visitPageWidth);
    // value() gives an empty string for a missing entry, so fewer than three headers are accepted.
    painter.setHeader(headers.value(0), headers.value(1), headers.value(2));
    if (!painter.startPrint(shownCount))
        return false;
    // The failure exits all come before this point, so the true signal is matched by the false one
    // after the rows are printed.
    emit RunLongJob(true);
    painter.printShownRows(stNode, 0, 1, 2, textOf);
    emit RunLongJob(false);
    painter.endPrint();
    // A PDF that could not be written is no PDF to send.
    return (!toPdf && !printerMustFinish) || painter.outputWritten();
}
