/*
 * Builds the tree of a study's sites and fills the one open site with its queries. Opening a site
 * sends a request and waits in a local event loop; event() receives the answer, has the items
 * built from it and then releases the loop. Sites and queries are sorted by zero-padded text keys,
 * and the lookups and single insertions are binary searches that depend on that order. The entries
 * in pendingRequests mark a fetch under way and keep a second site from being opened or closed
 * meanwhile. The widest texts met while items are filled are kept as members and later give the
 * column widths.
 */
#include "qc/gui/QueryForm.h"

#include "app/menus/QueryMenu.h"
#include "dataview/treeitem/RecordTreeItem.h"
#include "login/EdcUserPerm.h"
#include "model/Field.h"
#include "model/PageReply.h"
#include "model/Plate.h"
#include "model/PlateLabel.h"
#include "model/QcRecord.h"
#include "model/Record.h"
#include "model/Study.h"
#include "net/DB.h"
#include "net/DBEvent.h"
#include "net/VXeventLoop.h"
#include "output/gui/EmailForm.h"
#include "qc/gui/QcDataPage.h"
#include "qc/gui/QcListCommon.h"
#include "tasks/EdcTask.h"
#include "util/ClientModes.h"
#include "widgets/DataView.h"
#include "widgets/VXtreeWidget.h"

#include <QApplication>
#include <QHeaderView>
#include <QSet>
#include <QTextStream>
#include <QVBoxLayout>

namespace {

// Column 0 is sized once in the program's life; later sites keep the
// width the user gave it.
bool resize_sid = false;

QString number(qint64 n)
{
    return QString::number(n);
}

} // namespace

// The widgets of the form must exist before makeSiteTree puts the tree among them, and queryTree
// is null until that call returns. The menu may be null, so code that uses it tests it first.
QueryForm::QueryForm(QueryMenu *menu, QWidget *parent)
    : QcListPage(menu, COL_SELECTED, COL_KEY, parent)
    , queryMenu(menu)
{
    setupUi(this);
    setAutoFillBackground(true);
    gridLayout->setContentsMargins(0, 0, 0, 0);
    gridLayout->setSpacing(2);

    const QStringList headings { tr("Site / Patient"), tr("Assessment : Page"), tr("Field : Problem"),
        tr("Status & Replies"), tr("ID"), tr("Rslvd"), tr("Refax"), tr("Days"), tr("Selected"), tr("Problem"),
        tr("Usage"), tr("Type"), tr("Create"), tr("Modify"), tr("Resolve"), tr("Note") };
    queryTree = makeSiteTree(queryFm, queryLbl, headings, COL_KEY);
    queryLbl->setText(tr("No active site"));
    // The measured texts start as the headings, so a column sized from them has room for its title
    // even when its entries are short.
    widestVisitPage = headings.at(1);
    widestFieldProblem = headings.at(2);
    widestStatusReply = headings.at(3);

    connect(queryTree, &QWidget::customContextMenuRequested, this, &QueryForm::slotContextMenuRequested);
    connect(queryTree, &VXtreeWidget::AboutToChange, this, &QueryForm::slotAboutToChange);
    connect(queryTree, &VXtreeWidget::AboutToCollapse, this, &QueryForm::slotAboutToCollapse);
    connect(queryTree, &VXtreeWidget::AboutToExpand, this, &QueryForm::slotAboutToExpand);
    connect(queryTree, &VXtreeWidget::ReturnPressed, this, &QueryForm::slotReturnPressed);
    connect(queryTree, &VXtreeWidget::DoubleClicked, this, &QueryForm::slotDoubleClicked);
    if (queryMenu) {
        // Close, exit and the View rows reach the page through its base.
        disconnect(queryMenu, &ViewMenuSet::GotoEdcTab, this, &ViewPage::slotGotoEdcTab);
        // This class has its own slot of the same name. With the base connection left in place,
        // one signal would run both.
        connect(queryMenu, &ViewMenuSet::GotoEdcTab, this, &QueryForm::slotGotoEdcTab);
        connect(queryMenu, &QueryMenu::FileSave, this, &QueryForm::slotSave);
        connect(queryMenu, &QueryMenu::FilePrint, this, &QueryForm::slotPrint);
        connect(queryMenu, &QueryMenu::FileEmail, this, &QueryForm::slotEmail);
        connect(queryMenu, &QueryMenu::ShowQuery, this, &QueryForm::slotShowQueryByMenu);
        connect(queryMenu, &QueryMenu::FindQuery, this, &QueryForm::slotFindQuery);
        connect(queryMenu, &QueryMenu::QueryGoToField, this, &QueryForm::slotGoToField);
        connect(queryMenu, &QueryMenu::ShowSelected, this, &QueryForm::slotShowSelected);
        startMenu();
        queryMenu->setEnableQueryMenu(false);
    }
    makeWaitLoop();
    // The status that event() emits ends the wait in requestQCsForCenter and becomes the result of
    // its exec().
    connect(this, &QueryForm::RequestProcessed, waitLoop, &VXeventLoop::slotQuit);
}

// Switches the page to another study, or to none when `s` is null.
void QueryForm::setStudy(Study *s, EdcTask *task)
{
    // The old task must be let go before edcTask is overwritten; afterwards nothing here could
    // name it, and its changes would still reach this page.
    if (edcTask)
        disconnect(edcTask, &EdcTask::TaskChanged, this, &QueryForm::slotTaskChanged);
    study = s;
    edcTask = task;
    ViewPage::setStudy(s);
    if (queryMenu)
        queryMenu->setStudy(s);
    // This pointer refers to a query item of the old tree, so it must not outlive the items.
    dataview_qc_item = nullptr;
    in_filter_mode = false;
    resetSites(s);
    // An answer that still arrives for the old study then finds no site under its id, and event()
    // builds nothing from it.
    pendingRequests.clear();
    if (QcDataPage *page = dataPage())
        page->setQueryMenuPtr(queryMenu);
    buildSiteTree();
    if (edcTask)
        connect(edcTask, &EdcTask::TaskChanged, this, &QueryForm::slotTaskChanged, Qt::UniqueConnection);
    problemOrder.clear();
    if (s)
        problemOrder = s->qcProbMap.getSortedCodeList(true);
}

void QueryForm::setEmailWin(EmailForm *form)
{
    emailWinPtr = form;
    ViewPage::setEmailWin(form);
}

// Keeps the whole word for preference(), but relabels the sites only when the bits that shape
// their labels differ from those in use.
void QueryForm::setPreference(int word)
{
    preferenceWord = word;
    const int bits = QcListCommon::siteLabelBits(word);
    if (bits != site_prefer)
        updateSiteLabels(bits);
}

// Leaves the tree as it is when there is no study, when the client mode rules the view out, or
// when the user lacks the query tab permission. A study with an empty visit map gets no sites
// either.
void QueryForm::buildSiteTree()
{
    if (!study || isDEdavorClient())
        return;
    EdcUserPerm *perm = study->getUserPerm();
    if (!perm || !perm->query_tab)
        return;
    if (!study->visitMap.records.isEmpty()) {
        QList<QTreeWidgetItem *> items;
        for (const Center *c : study->centers.getCenterList()) {
            if (!c)
                continue;
            QString name = c->getName();
            if (c->isErrorMonitor())
                name += QStringLiteral(" (Error Monitor)");
            VXtreeWidgetItem *item = newSiteItemNP(int(c->getNumber()), name);
            item->setToolTip(COL_PATIENT, name);
            items.append(item);
        }
        // The items are still outside the tree here, so they are sorted as a list and inserted in
        // one step. newSiteItem relies on this order for its binary search.
        queryTree->sortItemList(&items, COL_KEY, Qt::AscendingOrder);
        queryTree->insertTopLevelItems(0, items);
    } else {
        return;
    }
    const int sites = queryTree->topLevelItemCount();
    if (sites > 0) {
        setFocus();
        // With several sites the first becomes current. A lone site is opened at once, but only
        // while the page is visible, so that a hidden page does not start a fetch.
        if (sites > 1)
            queryTree->setCurrentItem(queryTree->topLevelItem(0));
        else if (isVisible())
            slotAboutToExpand(queryTree->topLevelItem(0));
        for (int c = 0; c <= COL_STATUS_REPLY; ++c)
            queryTree->resizeColumnToContents(c);
    }
}

// Ten digits with leading zeros make text order equal number order: site 9 gives "0000000009" and
// sorts before site 10, "0000000010", where plain "9" would sort after "10". siteNumber() turns
// the text back into the number.
QString QueryForm::siteItemKey(int site)
{
    return QString::asprintf("%010d", site);
}

// The parts run from patient down to problem, padded so that text order is number order. Patient
// 1001, visit 5, plate 12, field 7 and problem 2 ranked third give
// "0000000000000001001:000005:0012:0000007:03:02". The rank comes before the code, so problems on
// one field follow the study's order; the code after it keeps two problems of equal rank apart.
QString QueryForm::qcItemKey(qint64 pid, int visit, int plate, int field, int problem) const
{
    return QString::asprintf("%019lld:%06d:%04d:%07d:%02d:%02d", static_cast<long long>(pid), visit, plate, field,
        getQcProbOrder(problem), problem);
}

// Gives the place of a problem in the study's sorted code list, counted from 1. With the list 1,
// 3, 2, problem 3 gets 2. A code not in the list gets 0 and so sorts ahead of the listed ones.
int QueryForm::getQcProbOrder(int problem) const
{
    const int at = int(problemOrder.indexOf(problem));
    return at < 0 ? 0 : at + 1;
}

// Reads the number back from the key column, not from the label, whose form changes with the
// preferences. A null item gives -1.
int QueryForm::siteNumber(const QTreeWidgetItem *site)
{
    return site ? site->text(COL_KEY).toInt() : -1;
}

// Makes a site item without putting it in the tree; the caller owns it until it is inserted.
// buildSiteTree uses this to sort and insert the sites together.
VXtreeWidgetItem *QueryForm::newSiteItemNP(int site, const QString &name)
{
    auto *item = new VXtreeWidgetItem();
    item->setText(COL_KEY, siteItemKey(site));
    item->setText(COL_PATIENT, QcListCommon::siteLabel(site_prefer, site, name));
    item->setIcon(COL_PATIENT, QcListCommon::picture(QStringLiteral("folder_closed_xpm")));
    // A site with no query yet still opens.
    item->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
    // The mark is set only when a task set is active and includes the site; otherwise it is
    // cleared.
    if (edcTask)
        setQcItemSelected(item, hasTaskSet() && edcTask->isTaskSite(site));
    return item;
}

// Finds the site's item or adds it in its sorted place, so a second call for the same site makes
// no duplicate.
VXtreeWidgetItem *QueryForm::newSiteItem(int site, const QString &name)
{
    const QString key = siteItemKey(site);
    // The lower bound is both where an existing key would stand and where a new one belongs. With
    // sites 3 and 8 in the tree, site 5 gets position 1 and goes between them.
    const int low = QcListCommon::keyLowerBound(queryTree, COL_KEY, key);
    if (low < queryTree->topLevelItemCount() && queryTree->topLevelItem(low)->text(COL_KEY) == key) {
        auto *found = static_cast<VXtreeWidgetItem *>(queryTree->topLevelItem(low));
        // The task set may have changed since the item was made, so its mark is worked out again.
        // Its label stays as it is.
        if (edcTask)
            setQcItemSelected(found, hasTaskSet() && edcTask->isTaskSite(site));
        return found;
    }
    auto *item = new VXtreeWidgetItem();
    item->setText(COL_KEY, key);
    item->setText(COL_PATIENT, QcListCommon::siteLabel(site, name));
    item->setIcon(COL_PATIENT, QcListCommon::picture(QStringLiteral("folder_closed_xpm")));
    item->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
    if (edcTask)
        setQcItemSelected(item, hasTaskSet() && edcTask->isTaskSite(site));
    queryTree->insertTopLevelItem(low, item);
    return item;
}

// Rewrites the labels in place, so open sites, selection and query items are left alone. A call
// with the bits already in use changes nothing.
void QueryForm::updateSiteLabels(int bits)
{
    if (bits != site_prefer && study) {
        for (int i = 0; i < queryTree->topLevelItemCount(); ++i) {
            QTreeWidgetItem *item = queryTree->topLevelItem(i);
            // A site that the study's list does not hold keeps the label it has.
            const Center *c = study->centers.getCenter(unsigned(siteNumber(item)));
            if (!c)
                continue;
            QString name = c->getName();
            if (c->isErrorMonitor())
                name += QStringLiteral(" (Error Monitor)");
            item->setText(COL_PATIENT, QcListCommon::siteLabel(bits, int(c->getNumber()), name));
        }
    }
    // Stored last, because the test above compares with the old bits. It is stored without a study
    // too, so that sites built later get the right labels.
    site_prefer = bits;
}

VXtreeWidgetItem *QueryForm::findSiteItem(int site) const
{
    for (int i = 0; i < queryTree->topLevelItemCount(); ++i) {
        QTreeWidgetItem *item = queryTree->topLevelItem(i);
        if (siteNumber(item) == site)
            return static_cast<VXtreeWidgetItem *>(item);
    }
    return nullptr;
}

// ---- Opening, fetching and closing a site --------------------------------

void QueryForm::slotAboutToExpand(QTreeWidgetItem *it)
{
    // The wait for an answer still runs events, so this slot can be entered again during a fetch;
    // such a call is dropped. Depth 0 is a site, and query items have nothing to open.
    if (inRequest() || !it || VXtreeWidget::itemDepth(it) != 0)
        return;
    auto *item = static_cast<VXtreeWidgetItem *>(it);
    // One site is open at a time, so the previous one is emptied first. The Data page is asked
    // before anything is deleted: if it will not close that site, both the old site and the new
    // one stay as they were.
    if (stNode && stNode != item && queryTree->isItemExpanded(stNode)) {
        if (fetchOnExpand && !close_data_view_on_task_change && dataPage()
            && !dataPage()->closeSite(siteNumber(stNode)))
            return;
        deleteQCsForCenter(static_cast<VXtreeWidgetItem *>(stNode));
        stNode->setIcon(COL_PATIENT, QcListCommon::picture(QStringLiteral("folder_closed_xpm")));
        queryTree->viewport()->update();
    }
    // The fetch comes before the site is expanded and before stNode changes, so after a failure
    // the site stays closed. With fetchOnExpand off, the items already under the site are shown
    // again without a request.
    if (fetchOnExpand && !requestQCsForCenter(item))
        return;
    showQuery();
    if (!queryTree->isItemExpanded(item)) {
        queryTree->setItemExpanded(item, true);
        item->setIcon(COL_PATIENT, QcListCommon::picture(QStringLiteral("folder_open_xpm")));
    }
    queryTree->setItemSelected(item, true);
    queryTree->setCurrentItem(item);
    stNode = item;
    updateQueryMessage();
    // Searching needs at least one query, so a site that opens empty does not turn it on.
    if (item->childCount() > 0) {
        if (queryMenu)
            queryMenu->setEnableSearch(true);
        setFindSiteItem(item);
    }
    hideFindDialog();
    queryTree->scrollToItem(queryTree->currentItem());
    if (fetchOnExpand && dataPage())
        dataPage()->openSite(siteNumber(item));
    // A hidden site that gets opened must come into view. If it is not marked as part of the task
    // set, its queries are shown as well; for a marked site their hidden state is left alone.
    if (queryTree->isItemHidden(item)) {
        queryTree->setItemHidden(item, false);
        if (!isQcItemSelected(item)) {
            for (int i = 0; i < item->childCount(); ++i)
                queryTree->setItemHidden(item->child(i), false);
        }
    }
    // The widths come from texts gathered while the items were filled, so an empty site gives
    // nothing to measure and the columns keep their widths.
    if (item->childCount() > 0) {
        for (int c = 0; c <= COL_STATUS_REPLY; ++c)
            resizeColumnWidth(c);
    }
}

// Replaces a site's queries with a fresh list from the server and returns when the answer is in.
// True means the site may be opened, even if it has no queries.
bool QueryForm::requestQCsForCenter(VXtreeWidgetItem *site)
{
    // The items are about to be replaced, so the filter in effect must not pass for the wanted
    // one: the mode becomes -1 and the selected flag the opposite of showSelected.
    curr_showMode = -1;
    curr_show_selected = !showSelected;
    if (queryMenu)
        showMode = queryMenu->currentMode();
    // The old items go before the request is sent, so a failed fetch leaves the site empty, not
    // filled with outdated queries.
    deleteQCsForCenter(site);
    if (!site || VXtreeWidget::itemDepth(site) != 0)
        return false;
    const int n = siteNumber(site);
    DB *db = study ? study->getDB() : nullptr;
    if (!db)
        return false;
    if (EdcUserPerm *perm = study->getUserPerm())
        perm->currentSite = n;
    emit RunLongJob(true);
    const quint16 id = db->getQCsForCenter(this, unsigned(n));
    // The id must be on record before the loop runs, as event() uses it to find the site that the
    // answer belongs to.
    pendingRequests.insert(id, site);
    // User input is held back during the wait, so no click can act on a tree that is being
    // refilled.
    const int status = waitLoop->exec(QEventLoop::ExcludeUserInputEvents, true);
    // A wait ended by a lost connection leaves no request behind.
    pendingRequests.remove(id);
    emit RunLongJob(false);
    // A 404 counts as success: the site opens with no items under it. Any other status than 200
    // keeps it closed.
    return status == 200 || status == 404;
}

// Takes the server's answers, which arrive as events, and leaves other event types to the base
// class.
bool QueryForm::event(QEvent *e)
{
    if (e->type() != DBEvent::EventType)
        return ViewPage::event(e);
    auto *ev = static_cast<DBEvent *>(e);
    const quint16 id = ev->requestId;
    int status = ev->status;
    // A failure without a body has nothing to parse, but the status must still be emitted, or the
    // loop in requestQCsForCenter would go on waiting.
    if (ev->contentType.isEmpty() && status != 200) {
        pendingRequests.remove(id);
        emit RequestProcessed(status);
        return true;
    }
    if (ev->contentType != QLatin1String("vessaro/qcs"))
        return false;
    // An id no longer on record, as after a change of study, gives null. The body is then skipped,
    // while the request is still reported as done.
    VXtreeWidgetItem *site = pendingRequests.value(id, nullptr);
    if (site && status == 200) {
        QByteArray text;
        if (QcListCommon::uncompressList(ev->bodyBytes(), text)) {
            QTextStream stream(&text);
            stream.setEncoding(QStringConverter::Utf8);
            buildQCsForCenter(stream, site);
        } else {
            // A body that does not uncompress is a failed fetch, not a site
            // without queries.
            status = 500;
        }
    }
    // The entry goes before the signal is sent, so inRequest() no longer counts this request when
    // the waiting code and other receivers go on.
    pendingRequests.remove(id);
    emit RequestProcessed(status);
    return true;
}

// Empties a site and resets what was gathered from its items. With a null site only the reset is
// done.
void QueryForm::deleteQCsForCenter(VXtreeWidgetItem *site)
{
    if (site) {
        queryTree->setItemExpanded(site, false);
        // takeChildren() detaches the items and hands them over, so they must be deleted here. The
        // item remembered for the Data view is cleared when it is among them, as it would
        // otherwise dangle.
        const QList<QTreeWidgetItem *> children = site->takeChildren();
        for (QTreeWidgetItem *child : children) {
            if (child == dataview_qc_item)
                dataview_qc_item = nullptr;
            delete child;
        }
    }
    // The widest texts only grow while items are added, so they return to the headings here;
    // otherwise a site with short texts would keep the widths of the one before.
    widestVisitPage = tr("Assessment : Page");
    widestFieldProblem = tr("Field : Problem");
    widestStatusReply = tr("Status & Replies");
    // This list points at the items just deleted.
    shownItems.clear();
}

void QueryForm::slotAboutToCollapse(QTreeWidgetItem *it)
{
    // As with opening, a call during a fetch or for a query item is ignored.
    if (inRequest() || !it || VXtreeWidget::itemDepth(it) != 0)
        return;
    auto *item = static_cast<VXtreeWidgetItem *>(it);
    // When the Data page will not close the site, the list stays open as well, so the two do not
    // drift apart.
    if (closeOnCollapse && !close_data_view_on_task_change && dataPage() && !dataPage()->closeSite(siteNumber(item)))
        return;
    if (queryTree->isItemExpanded(item)) {
        queryTree->setItemExpanded(item, false);
        item->setIcon(COL_PATIENT, QcListCommon::picture(QStringLiteral("folder_closed_xpm")));
        // With closeOnCollapse the queries are dropped and have to be fetched again; without it
        // they stay under the closed site, ready to be shown again.
        if (closeOnCollapse)
            deleteQCsForCenter(item);
    }
    // The closed site stays the current one. slotAboutToExpand checks that stNode is expanded, so
    // it does not close this site a second time.
    stNode = item;
    queryTree->setItemSelected(item, true);
    queryTree->setCurrentItem(item);
    queryLbl->setText(tr("No active site"));
    if (queryMenu) {
        queryMenu->setEnableSearch(false);
        queryMenu->setEnableSave(false);
        queryMenu->setEnablePrint(false);
    }
    listOutputAllowed = false;
    shownCount = 0;
    hideFindDialog();
    queryTree->scrollToItem(queryTree->currentItem());
}

void QueryForm::slotReturnPressed(QTreeWidgetItem *item)
{
    if (!item || VXtreeWidget::itemDepth(item) != 0)
        return;
    // Return works as a toggle on a site and does nothing on a query.
    if (queryTree->isItemExpanded(item))
        slotAboutToCollapse(item);
    else
        slotAboutToExpand(item);
}

// ---- Query items ---------------------------------------------------------

void QueryForm::buildQCsForCenter(QTextStream &stream, VXtreeWidgetItem *site)
{
    // Turns the answer's lines into items under the site. The lines may come in any order, since
    // the items are sorted before they go in.
    if (!site || VXtreeWidget::itemDepth(site) != 0)
        return;
    const int n = siteNumber(site);
    QList<QTreeWidgetItem *> items;
    // The one page reader judges each line: one that does not fit, or names
    // a field the user may not see, is not given. A line sent twice makes
    // one item.
    PageReply reply(stream, study.data());
    reply.readBareNotes('q');
    PageReply::Line line;
    QSet<QString> seen;
    while (reply.next(line)) {
        if (!line.query || seen.contains(line.text))
            continue;
        // Duplicates are judged by the whole line, so two lines that differ in any character both
        // go on to the checks below.
        seen.insert(line.text);
        QC_record &query = *line.query;
        if (!isQcVisible(&query) || query.plate == 501)
            continue;
        // Problem 22 is about a visit as a whole, so the item is made without a page in its label.
        VXtreeWidgetItem *item = newQcItemNP(
            n, query.pid, int(query.visit), int(query.plate), query.field, query.problem, query.problem == 22);
        // newQcItemNP gives null when the study lacks the plate. An item that could not be filled
        // is deleted here because nothing else owns it; deleting null does nothing.
        if (item && updateQcItem(item, &query))
            items.append(item);
        else
            delete item;
    }
    // findQcItem and newQcItem search the children by halves, so they must stand in key order from
    // the start.
    queryTree->sortItemList(&items, COL_KEY, Qt::AscendingOrder);
    site->insertChildren(0, items);
}

// Fills the parts of an item that depend on its place alone: visit and page label, key, patient
// and task mark. A visit without a label shows its number, so visit 10 on a page labelled "Vitals"
// reads "10 : Vitals".
void QueryForm::fillQcItemKeys(VXtreeWidgetItem *item, int site, qint64 pid, int visit, int plate, int field,
    int problem, bool overdueVisit, bool widest)
{
    QString label = study->visitMap.getLabel(visit);
    if (label.isEmpty())
        label = QString::number(visit);
    if (!overdueVisit) {
        const PlateLabel def(study->getPlate(unsigned(plate)));
        label += QStringLiteral(" : ") + study->pageMap.getLabel(&def, visit, QStringLiteral("???"), nullptr, true);
    }
    item->setText(COL_VISIT_PAGE, label, true);
    // Only the bulk build takes part in the width measurement; an item added singly leaves the
    // measured text unchanged.
    if (widest)
        QcListCommon::keepWidest(widestVisitPage, label);
    item->setText(COL_KEY, qcItemKey(pid, visit, plate, field, problem));
    item->setText(COL_PATIENT, number(pid), true);
    markTaskSelected(item, site, pid, visit, plate);
}

// Without an active task set the mark is cleared, so this also removes marks left from an earlier
// set.
void QueryForm::markTaskSelected(QTreeWidgetItem *item, int site, qint64 pid, int visit, int plate)
{
    if (edcTask)
        setQcItemSelected(item, hasTaskSet() && edcTask->isTaskPlate(site, pid, visit, plate, 0));
}

// Makes an item outside the tree, owned by the caller. The plate is checked first, because the
// page label is built from it.
VXtreeWidgetItem *QueryForm::newQcItemNP(
    int site, qint64 pid, int visit, int plate, int field, int problem, bool overdueVisit)
{
    if (!study || !study->getPlate(unsigned(plate)))
        return nullptr;
    auto *item = new RecordTreeItem();
    fillQcItemKeys(item, site, pid, visit, plate, field, problem, overdueVisit, true);
    return item;
}

// Finds or adds one query under a site. An item that exists is unhidden and gets its task mark
// again, but its texts are left for updateQcItem to refresh.
VXtreeWidgetItem *QueryForm::newQcItem(
    VXtreeWidgetItem *site, qint64 pid, int visit, int plate, int field, int problem, bool overdueVisit)
{
    if (!site || !study || !study->getPlate(unsigned(plate)))
        return nullptr;
    const QString key = qcItemKey(pid, visit, plate, field, problem);
    const int low = QcListCommon::keyLowerBound(site, COL_KEY, key);
    if (low < site->childCount() && site->child(low)->text(COL_KEY) == key) {
        auto *found = static_cast<VXtreeWidgetItem *>(site->child(low));
        queryTree->setItemHidden(found, false);
        markTaskSelected(found, siteNumber(site), pid, visit, plate);
        return found;
    }
    auto *item = new RecordTreeItem();
    // The position was worked out from the key, so the children are in order again as soon as the
    // next call writes that key.
    site->insertChild(low, item);
    fillQcItemKeys(item, siteNumber(site), pid, visit, plate, field, problem, overdueVisit, false);
    return item;
}

// For callers that know just the site number. A site missing from the tree is added with an empty
// name.
VXtreeWidgetItem *QueryForm::newQcItem(
    int site, qint64 pid, int visit, int plate, int field, int problem, bool overdueVisit)
{
    VXtreeWidgetItem *s = findSiteItem(site);
    if (!s)
        s = newSiteItem(site, QString());
    return newQcItem(s, pid, visit, plate, field, problem, overdueVisit);
}

// Looks up the exact key, problem included, so two problems on the same field are separate items.
// Null when the site is null or has no such query.
QTreeWidgetItem *QueryForm::findQcItem(
    QTreeWidgetItem *site, qint64 pid, int visit, int plate, int field, int problem) const
{
    if (!site)
        return nullptr;
    const QString key = qcItemKey(pid, visit, plate, field, problem);
    const int at = QcListCommon::keyLowerBound(site, COL_KEY, key);
    if (at < site->childCount() && site->child(at)->text(COL_KEY) == key)
        return site->child(at);
    return nullptr;
}

// Writes a query's texts, icon and hidden columns into its item. The task mark must be set
// beforehand, as fillQcItemKeys does, because the icon depends on it. Null means that nothing was
// written.
VXtreeWidgetItem *QueryForm::updateQcItem(VXtreeWidgetItem *item, QC_record *query)
{
    if (!item || !query || !study)
        return nullptr;
    EdcUserPerm *perm = study->getUserPerm();
    const bool detail = perm && perm->hasQcDetailPerm();
    const bool selected = isQcItemSelected(item);
    const bool done
        = selected && edcTask && edcTask->isTaskCompleted(-1, query->pid, int(query->visit), int(query->plate));
    // The number picks the icon variant: 0 outside the task set, 1 in it, 2 in it and completed.
    const int task = selected ? (done ? 2 : 1) : 0;

    // Field, value and problem, the details and the note.
    QStringList entries;
    QcNodeType node = QC_NODE_NONE;
    const int problem = query->problem;
    // Problems 21, 22 and 23 concern a whole page or visit, so they show the problem's label
    // alone, with no field name or value.
    if (problem == 21 || problem == 23) {
        node = QC_NODE_MISSING_PAGE;
        entries.append(study->qcProbMap.getLabel(problem));
    } else if (problem == 22) {
        node = QC_NODE_OVERDUE_VISIT;
        entries.append(study->qcProbMap.getLabel(problem));
    } else {
        QString label = study->qcProbMap.getLabel(problem);
        if (label.isEmpty())
            label = tr("QC Problem Code %1").arg(problem);
        node = query->type == 1 ? QC_NODE_CLARIFICATION : QC_NODE_CORRECTION;
        // A field "Weight" with value "300" and problem "Out of range" gives "Weight := 300 (Out
        // of range)"; with no value it gives "Weight : (Out of range)".
        const QString text = query->value.isEmpty()
            ? QString(query->name + QStringLiteral(" : (") + label + QLatin1Char(')'))
            : QString(
                query->name + QStringLiteral(" := ") + query->value + QStringLiteral(" (") + label + QLatin1Char(')'));
        entries.append(breakLine(text, 50));
    }
    if (!query->query.isEmpty())
        entries.append(breakLine(tr("Details: %1").arg(query->query), 50));
    if (detail && !query->note.isEmpty())
        entries.append(breakLine(tr("Note: %1").arg(query->note), 50));
    // Length is compared in characters. An entry broken into lines of up to 50 is recorded as 50
    // letters "a", so an 80-character text asks for the width of one line, not of the whole.
    for (const QString &e : std::as_const(entries)) {
        if (e.size() > widestFieldProblem.size())
            widestFieldProblem = e.contains(QLatin1Char('\n')) ? QString(50, QLatin1Char('a')) : e;
    }
    item->setText(COL_FIELD_PROBLEM, entries.join(QLatin1Char('\n')), true);

    // Status with who and when, and the reply.
    QStringList status;
    QString picture;
    const QString label = query->getStatusDisplayLabel();
    // Status 0 counts as resolved here but is still pending: it shows the modified stamp and a
    // yellow dash, while the others show the resolved stamp and a green check. Users with the
    // detail permission get a "by" line, the rest a short form.
    if (query->isResolved(true)) {
        const bool pending = query->status == 0;
        const QString stamp
            = study->toLocalString(pending ? query->modified : query->resolved, VXdateTime::DT_UserStamp);
        if (detail)
            status.append(label + (pending ? tr("\nModified by: ") : tr("\nResolved by: ")) + stamp);
        else
            status.append(label + QStringLiteral(" - ") + stamp);
        picture = QcListCommon::taskPictureName(pending ? "yellow_dash_xpm" : "green_ck_xpm", task);
    } else {
        const QString stamp = study->toLocalString(query->modified, VXdateTime::DT_UserStamp);
        if (detail) {
            status.append(
                label + QStringLiteral(" (") + query->getStatus() + QLatin1Char(')') + tr("\nModified by: ") + stamp);
        } else {
            status.append(label + QStringLiteral(" - ") + stamp);
        }
        picture = QcListCommon::taskPictureName("red_x_xpm", task);
    }
    item->setIcon(COL_PATIENT, QcListCommon::picture(picture));
    setQcStatus(item, query->status);
    const QString reply = query->getQcReply(true);
    if (!reply.isEmpty()) {
        status.append(tr("Replied by: ") + study->toLocalString(query->getQcReplyUser(), VXdateTime::DT_UserStamp)
            + QLatin1Char('\n') + breakLine(tr("Reply Text: %1").arg(reply), 50));
    }
    for (const QString &e : std::as_const(status))
        QcListCommon::keepWidest(widestStatusReply, e);
    item->setText(COL_STATUS_REPLY, status.join(QLatin1Char('\n')), true);

    // The age runs from the last modification, not from the creation.
    item->setText(COL_DAYS, QcListCommon::dayCount(query->modified));
    item->setText(COL_PROBLEM, QString::number(problem));
    // Any usage other than 2 is stored as 1, so readers of this column meet just two values.
    item->setText(COL_USAGE, query->usage == 2 ? QStringLiteral("2") : QStringLiteral("1"));
    item->setText(COL_TYPE, QString::number(query->type));
    item->setText(COL_CREATE, query->created);
    item->setText(COL_MODIFY, query->modified);
    item->setText(COL_RESOLVE, query->resolved);
    item->setText(COL_NOTE, query->note);
    setQcNodeType(item, node);
    return item;
}

// Decides whether the user may see a query. Status 7 is hidden from everyone, and a missing plate
// or missing permissions also hide it.
bool QueryForm::isQcVisible(QC_record *q) const
{
    if (!study || !q || q->status == 7)
        return false;
    Plate *plate = study->getPlate(q->plate);
    if (!plate)
        return false;
    EdcUserPerm *perm = study->getUserPerm();
    if (!perm)
        return false;
    const auto pid = static_cast<unsigned long long>(q->pid);
    const int level = q->level;
    // The right to modify is enough to see the query; seesQuery() is asked only when that right is
    // missing.
    const bool mayModify = perm->modifyQc(pid, q->visit, q->plate, level, level);
    if (!mayModify && !perm->seesQuery(pid, q->visit, q->plate, level, *q))
        return false;
    const Field *f = plate->getField(unsigned(q->field));
    // A field hidden at level 1 or 2 also needs access to blinded data. A query whose field is not
    // on the plate has no such bar and is shown.
    if (!f || (f->getHidden() != 1 && f->getHidden() != 2))
        return true;
    return perm->accessBlinded(pid, q->visit, q->plate);
}

bool QueryForm::isQcItemSelected(const QTreeWidgetItem *item)
{
    return isMarked(item, COL_SELECTED);
}

void QueryForm::setQcItemSelected(QTreeWidgetItem *item, bool on)
{
    setMarked(item, COL_SELECTED, on);
}

// Stored as text in a hidden column, from which isQcPending and isQcResolved read it back.
void QueryForm::setQcStatus(QTreeWidgetItem *item, int status)
{
    if (item)
        item->setText(COL_STATUS, QString::number(status));
}

void QueryForm::setQcNodeType(QTreeWidgetItem *item, QcNodeType type)
{
    if (item)
        item->setText(COL_NODE, QString::number(int(type)));
}

QcNodeType QueryForm::getQcNodeType(const QTreeWidgetItem *item)
{
    if (!item || VXtreeWidget::itemDepth(item) != 1)
        return QC_NODE_NONE;
    return QcNodeType(item->text(COL_NODE).toInt());
}

bool QueryForm::isQcPending(const QTreeWidgetItem *item)
{
    // The depth test matters: an empty status text converts to 0, so without it a site row would
    // pass as a pending query.
    return item && VXtreeWidget::itemDepth(item) == 1 && item->text(COL_STATUS).toInt() == 0;
}

// Statuses 3 to 5 are resolved. Status 0 counts only when the caller asks for it, so a pending
// query gives true with the flag and false without it.
bool QueryForm::isQcResolved(const QTreeWidgetItem *item, bool pendingAsResolved)
{
    if (!item || VXtreeWidget::itemDepth(item) != 1)
        return false;
    const int st = item->text(COL_STATUS).toInt();
    return (st >= 3 && st <= 5) || (pendingAsResolved && st == 0);
}

// Sizes one visible column, from the widest text gathered instead of from the items themselves.
// Columns not listed keep their width.
void QueryForm::resizeColumnWidth(int column)
{
    const QFontMetrics fm(queryTree->font());
    switch (column) {
    case COL_PATIENT:
        // The flag belongs to the file, not to the object, so a second view in the same run does
        // not set this width again.
        if (!resize_sid) {
            resize_sid = true;
            queryTree->setColumnWidth(COL_PATIENT, 150);
        }
        break;
    case COL_VISIT_PAGE:
        // This form of boundingRect() honours line breaks, so a text of several lines counts by
        // its longest line. The pixels added leave room beside the text.
        queryTree->setColumnWidth(column, fm.boundingRect(QRect(), 0, widestVisitPage).width() + 20);
        break;
    case COL_FIELD_PROBLEM:
        queryTree->setColumnWidth(column, fm.boundingRect(QRect(), 0, widestFieldProblem).width() + 24);
        break;
    case COL_STATUS_REPLY:
        queryTree->setColumnWidth(column, fm.boundingRect(QRect(), 0, widestStatusReply).width() + 20);
        break;
    default:
        break;
    }
}
