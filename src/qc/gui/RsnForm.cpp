/*
 * Shows the reasons recorded for data fields as a tree of sites, with the reasons of the open site
 * loaded beneath it. Opening a site empties the one opened before, sends a request and blocks in a
 * wait loop; event() receives the reply, fills the site and ends the wait with a status. Items are
 * then filtered by show mode and counted for the message line, which also decides whether printing
 * and saving are enabled. Both levels are looked up by zero-padded text keys, so that sort order
 * and binary search agree. The later slots carry changes made on the Data page into the tree
 * without fetching again. Pointers to items are held outside the tree as well, so an item has to
 * pass through forgetItem() before it is deleted.
 */
#include "qc/gui/RsnForm.h"

#include "app/core/AppInfo.h"
#include "dataview/treeitem/RecordTreeItem.h"
#include "entry/EDC.h"
#include "entry/gui/FieldWidget.h"
#include "login/EdcUserPerm.h"
#include "model/Field.h"
#include "model/PageReply.h"
#include "model/Plate.h"
#include "model/PlateLabel.h"
#include "model/Record.h"
#include "model/RsnRecord.h"
#include "model/Study.h"
#include "net/DB.h"
#include "net/DBEvent.h"
#include "net/VXeventLoop.h"
#include "qc/gui/FindReason.h"
#include "qc/gui/QcDataPage.h"
#include "qc/gui/QcListCommon.h"
#include "tasks/EdcTask.h"
#include "util/ClientModes.h"
#include "widgets/DataView.h"
#include "widgets/VXtreeWidget.h"

#include <QApplication>
#include <QCursor>
#include <QFontMetrics>
#include <QHeaderView>
#include <QMenu>
#include <QTextStream>
#include <QVBoxLayout>

namespace {

// Bits of the preference word that choose how a site is labelled. With neither bit set the label
// shows both number and name.
constexpr int labelByNumber = 0x10000000;
constexpr int labelByName = 0x20000000;

// The show modes of the Show menu and the reason each keeps.
bool keptByMode(int mode, const QTreeWidgetItem *item)
{
    switch (mode) {
    case EDC_RsnShowAll:
        return true;
    case EDC_RsnShowApproved:
        return RsnForm::isRsnApproved(item);
    case EDC_RsnShowRejected:
        return RsnForm::isRsnRejected(item);
    case EDC_RsnShowPending:
        return RsnForm::isRsnPending(item);
    // An unknown mode keeps nothing, so no item passes the filter under it.
    default:
        return false;
    }
}

// Gives -1 for a null item and for anything that is not directly under a site. Site rows therefore
// count as neither approved, rejected nor pending.
int codeOf(const QTreeWidgetItem *item)
{
    if (!item || VXtreeWidget::itemDepth(item) != 1)
        return -1;
    // An empty or non-numeric code counts as 0.
    return item->text(RsnForm::ColCode).toInt();
}

} // namespace

// A null menu is accepted: the menu connections are then skipped, which is why the other methods
// test menu() before they use it.
RsnForm::RsnForm(RsnMenu *menu, QWidget *parent)
    : QcListPage(menu, ColSelected, ColKey, parent)
    , rsnMenu(menu)
{
    setupUi(this);
    setAutoFillBackground(true);
    gridLayout->setContentsMargins(0, 0, 0, 0);
    gridLayout->setSpacing(2);

    const QStringList headings { tr("Site / Patient"), tr("Assessment : Page"), tr("Field : Reason"), tr("Status"),
        tr("ID"), tr("Code"), tr("Days"), tr("Selected") };
    reasonTree = makeSiteTree(rsnFm, rsnLbl, headings, ColKey);
    rsnLbl->setText(tr("No active site"));
    // The widest texts start as the headings, so a column sized from them later is not narrower
    // than its own title.
    widestVisitPage = headings.at(ColVisitPage);
    widestFieldReason = headings.at(ColFieldReason);
    widestStatus = headings.at(ColStatus);

    connect(reasonTree, &QWidget::customContextMenuRequested, this, &RsnForm::slotContextMenuRequested);
    connect(reasonTree, &VXtreeWidget::AboutToChange, this, &RsnForm::slotAboutToChange);
    connect(reasonTree, &VXtreeWidget::AboutToCollapse, this, &RsnForm::slotAboutToCollapse);
    connect(reasonTree, &VXtreeWidget::AboutToExpand, this, &RsnForm::slotAboutToExpand);
    connect(reasonTree, &VXtreeWidget::ReturnPressed, this, &RsnForm::slotReturnPressed);
    connect(reasonTree, &VXtreeWidget::DoubleClicked, this, &RsnForm::slotDoubleClicked);

    if (menu) {
        // Leaving for the Faxes view asks the Data page first.
        disconnect(menu, &ViewMenuSet::GotoEdcTab, this, &ViewPage::slotGotoEdcTab);
        connect(menu, &ViewMenuSet::GotoEdcTab, this, &RsnForm::slotGotoEdcTab);
        connect(menu, &RsnMenu::FileSave, this, &RsnForm::slotSave);
        connect(menu, &RsnMenu::FilePrint, this, &RsnForm::slotPrint);
        connect(menu, &RsnMenu::FileEmail, this, &RsnForm::slotEmail);
        connect(menu, &RsnMenu::ShowRsn, this, &RsnForm::slotShowRsnByMenu);
        connect(menu, &RsnMenu::FindRsn, this, &RsnForm::slotFindRsn);
        connect(menu, &RsnMenu::RsnGoToField, this, &RsnForm::slotGoToField);
        connect(menu, &RsnMenu::ShowSelected, this, &RsnForm::slotShowSelected);
        startMenu();
        menu->setEnableRsnMenu(false);
    }

    // The loop has to exist before the connection is made. RequestProcessed carries the reply
    // status into slotQuit, and requestRSNsForCenter() reads it as the result of exec().
    makeWaitLoop();
    connect(this, &RsnForm::RequestProcessed, waitLoop, &VXeventLoop::slotQuit);
}

RsnForm::~RsnForm()
{
    // The dialog is created without a parent, so Qt does not delete it with this page. It is still
    // null if no search was ever started, and deleting null does nothing.
    delete findDialog;
}

// ---- site tree ---------------------------------------------------------

QString RsnForm::rsnItemKey(qint64 pid, int visit, int plate, int field)
{
    // Padding makes text order equal numeric order for non-negative values that fit their widths.
    // Patient 1001, visit 2, plate 5, field 12 gives "0000000000000001001:000002:0005:0000012".
    // The order of the parts matters too, because slotDoubleClicked() and slotUpdateKeys() split
    // the key at the colons and read them by position.
    return QString::asprintf("%019lld:%06d:%04d:%07d", static_cast<long long>(pid), visit, plate, field);
}

QString RsnForm::siteItemKey(int site)
{
    // Site 7 becomes "0000000007", which sorts before site 12 as text and still reads back as 7
    // through toInt().
    return QString::asprintf("%010d", site);
}

void RsnForm::setStudy(Study *s, EdcTask *task)
{
    // The old task is disconnected before the pointer is replaced; afterwards there would be no
    // way to reach it, and its changes would go on filtering this tree.
    if (edcTask)
        disconnect(edcTask, &EdcTask::TaskChanged, this, &RsnForm::slotTaskChanged);
    ViewPage::setStudy(s);
    studyPtr = s;
    edcTask = task;
    if (menu())
        menu()->setStudy(s);
    // Cleared because the item it points to belongs to the tree that is about to be emptied.
    dataview_rsn_item = nullptr;
    // The find dialog must not keep a site of the tree about to be emptied.
    if (findDialog) {
        findDialog->hide();
        findDialog->setSiteItem(nullptr, ColPatient, ColVisitPage, ColFieldReason, ColStatus);
    }
    resetSites(s);
    // A reply to a request of the previous study then finds no site under its id, so event() drops
    // its list instead of writing into a deleted item.
    pendingRequests.clear();
    buildSiteTree();
    // Connected after the tree is built, so the slot does not run on a half-built tree. A null
    // task is allowed and leaves the page without task marks.
    if (edcTask)
        connect(edcTask, &EdcTask::TaskChanged, this, &RsnForm::slotTaskChanged, Qt::UniqueConnection);
}

// Leaves the tree empty when there is no study, when the client is of the excluded kind, when the
// user lacks the reason tab permission or when the study has no visit map records.
void RsnForm::buildSiteTree()
{
    Study *s = studyPtr.data();
    if (!s || isDEdavorClient())
        return;
    EdcUserPerm *perm = s->getUserPerm();
    if (!perm || !perm->reason_tab)
        return;
    if (s->visitMap.records.isEmpty())
        return;
    QList<QTreeWidgetItem *> sites;
    for (const Center *c : s->centers.getCenterList()) {
        const int number = int(c->getNumber());
        const Center *center = s->centers.getCenter(unsigned(number));
        if (!center)
            continue;
        QString name = center->getName();
        if (center->isErrorMonitor())
            name += QStringLiteral(" (Error Monitor)");
        sites.append(newSiteItemNP(number, name));
    }
    if (!sites.isEmpty()) {
        // Sites must be in key order before they are added, since newSiteItem() finds its place
        // among them by binary search.
        reasonTree->sortItemList(&sites, ColKey, Qt::AscendingOrder);
        reasonTree->addTopLevelItems(sites);
    }
    const int count = reasonTree->topLevelItemCount();
    if (count > 0) {
        setFocus();
        // With several sites the first is made current but stays closed. A lone site is opened at
        // once, which sends a request, and so this waits until the page is visible.
        if (count > 1)
            reasonTree->setCurrentItem(reasonTree->topLevelItem(0));
        else if (isVisible())
            slotAboutToExpand(reasonTree->topLevelItem(0));
        for (int c = ColPatient; c <= ColStatus; ++c)
            reasonTree->resizeColumnToContents(c);
    }
}

void RsnForm::setPreference(int word)
{
    preferenceWord = word;
    // The number bit wins when both are set: a word of 0x30000000 gives 0x10000000. The labels are
    // rewritten only if the resulting choice differs from the present one.
    const int bits = (word & labelByNumber) ? labelByNumber : (word & labelByName);
    if (bits != site_prefer)
        updateSiteLabels(bits);
}

QString RsnForm::siteLabel(int site, const QString &name, int bits) const
{
    // Site 12 named "North" reads "Site 12" by number, "North" by name and "Site 12 - North" with
    // no bit set. An empty name falls back to the number in every case, and the error monitor
    // suffix survives even when the name itself is dropped.
    const QString number = tr("Site %1").arg(site);
    if (bits == labelByNumber)
        return name.contains(QLatin1String("(Error Monitor)")) ? number + QStringLiteral(" (Error Monitor)") : number;
    if (bits == labelByName)
        return name.isEmpty() ? number : name;
    return name.isEmpty() ? number : number + QStringLiteral(" - ") + name;
}

void RsnForm::updateSiteLabels(int bits)
{
    Study *s = studyPtr.data();
    if (bits != site_prefer && s) {
        // The pointers returned by getCenter() are used only inside this block, while the local
        // list is alive.
        const CenterList centers = s->centers;
        for (int i = 0; i < reasonTree->topLevelItemCount(); ++i) {
            QTreeWidgetItem *site = reasonTree->topLevelItem(i);
            const Center *c = centers.getCenter(site->text(ColKey).toUInt());
            if (!c)
                continue;
            QString name = c->getName();
            if (c->isErrorMonitor())
                name += QStringLiteral(" (Error Monitor)");
            site->setText(ColPatient, siteLabel(int(c->getNumber()), name, bits));
        }
    }
    // Stored even when there is no study, so that sites built later by newSiteItemNP() get the
    // chosen form of label.
    site_prefer = bits;
}

void RsnForm::setSiteSelectionMark(VXtreeWidgetItem *site, int number)
{
    // Without a task the mark is left as it was, neither set nor cleared.
    if (edcTask)
        setRsnItemSelected(site, edcTask->isTaskSite(number));
}

// Returns an item that is not yet in the tree; the caller owns it until it is added.
// buildSiteTree() uses this to sort all sites first and add them in one step.
VXtreeWidgetItem *RsnForm::newSiteItemNP(int site, const QString &name)
{
    auto *item = new VXtreeWidgetItem();
    item->setText(ColKey, siteItemKey(site));
    item->setText(ColPatient, siteLabel(site, name, site_prefer));
    item->setIcon(ColPatient, QcListCommon::picture(QStringLiteral("folder_closed_xpm")));
    setSiteSelectionMark(item, site);
    return item;
}

// Returns the item of the site, creating it at its sorted place if it is absent. The search ends
// at the first key not below the wanted one: among sites 1, 3 and 7, looking for 5 ends at index
// 2, so the new item goes in before 7, while looking for 3 ends at index 1 and finds it there.
VXtreeWidgetItem *RsnForm::newSiteItem(int site, const QString &name)
{
    const QString key = siteItemKey(site);
    int lo = 0;
    int hi = reasonTree->topLevelItemCount();
    while (lo < hi) {
        const int mid = (lo + hi) / 2;
        if (reasonTree->topLevelItem(mid)->text(ColKey) < key)
            lo = mid + 1;
        else
            hi = mid;
    }
    if (lo < reasonTree->topLevelItemCount() && reasonTree->topLevelItem(lo)->text(ColKey) == key) {
        auto *found = static_cast<VXtreeWidgetItem *>(reasonTree->topLevelItem(lo));
        setSiteSelectionMark(found, site);
        return found;
    }
    auto *item = new VXtreeWidgetItem();
    item->setText(ColKey, key);
    item->setText(ColPatient, siteLabel(site, name, 0));
    item->setIcon(ColPatient, QcListCommon::picture(QStringLiteral("folder_closed_xpm")));
    setSiteSelectionMark(item, site);
    reasonTree->insertTopLevelItem(lo, item);
    return item;
}

// The remembered site may be collapsed, because slotAboutToCollapse() keeps stNode set. The
// expanded state is therefore tested as well, and -1 means that no site is open.
int RsnForm::getWorkingSite() const
{
    if (stNode && reasonTree->isItemExpanded(stNode))
        return stNode->text(ColKey).toInt();
    return -1;
}

bool RsnForm::isUnsavedChange(int, qint64, int, int) const
{
    // Nothing on this page edits a reason, so no key has an unsaved change to report.
    return false;
}

// Opens a site and makes it the working one; at most one site is kept filled this way. It can stop
// at three points: while a request is still running, when the Data page refuses to close the old
// site, and when the fetch fails. With fetchOnExpand off it just filters and redraws the reasons
// already loaded, which is how refreshOpenSite() uses it.
void RsnForm::slotAboutToExpand(QTreeWidgetItem *item)
{
    if (inRequest() || !item || VXtreeWidget::itemDepth(item) != 0)
        return;
    auto *site = static_cast<VXtreeWidgetItem *>(item);
    if (stNode && stNode != item && reasonTree->isItemExpanded(stNode)) {
        // The Data page is asked before anything is removed. If it refuses, the old site stays
        // open with its reasons intact and the new one is not touched.
        if (fetchOnExpand && !close_data_view_on_task_change && dataPage()
            && !dataPage()->closeSite(siteNumberOf(stNode)))
            return;
        deleteRSNsForCenter(static_cast<VXtreeWidgetItem *>(stNode));
        stNode->setIcon(ColPatient, QcListCommon::picture(QStringLiteral("folder_closed_xpm")));
        reasonTree->viewport()->update();
    }
    // After a failed fetch the site stays collapsed and stNode is not moved to it. The old site
    // has been emptied by then, so no site is open.
    if (fetchOnExpand && !requestRSNsForCenter(site))
        return;
    showRsn();
    if (!reasonTree->isItemExpanded(site)) {
        reasonTree->setItemExpanded(site, true);
        site->setIcon(ColPatient, QcListCommon::picture(QStringLiteral("folder_open_xpm")));
    }
    reasonTree->setItemSelected(site, true);
    reasonTree->setCurrentItem(site);
    // Has to be set before the message is updated, as that text takes its site number from stNode.
    stNode = site;
    updateRsnMessage();
    if (site->childCount() > 0) {
        if (menu())
            menu()->setEnableSearch(true);
        // The dialog may still hold the previous site, whose reasons have been deleted, so it is
        // pointed at the new one before it can be shown again.
        if (findDialog)
            findDialog->setSiteItem(site, ColPatient, ColVisitPage, ColFieldReason, ColStatus);
    }
    if (findDialog)
        findDialog->hide();
    reasonTree->scrollToItem(reasonTree->currentItem());
    // Skipped on a mere refresh, where the Data page has the site open already and would otherwise
    // be told to open it again.
    if (fetchOnExpand && dataPage())
        dataPage()->openSite(siteNumberOf(site));
    // A site opened explicitly is shown even if the filter had hidden it. If it is not part of the
    // task, its reasons are all unhidden too, since otherwise it could open with nothing visible
    // under it.
    if (reasonTree->isItemHidden(site)) {
        reasonTree->setItemHidden(site, false);
        if (!isRsnItemSelected(site)) {
            for (int i = 0; i < site->childCount(); ++i)
                site->child(i)->setHidden(false);
        }
    }
    if (site->childCount() > 0) {
        for (int c = ColVisitPage; c <= ColStatus; ++c)
            resizeColumnWidth(c);
    }
}

// Empties the site, asks the server for its reasons and blocks until event() reports a status.
// True means that the site may be opened; the children have been added by then.
bool RsnForm::requestRSNsForCenter(VXtreeWidgetItem *site)
{
    // Sets the applied mode to a value that no show mode has, and the applied selection flag to
    // the opposite of the wanted one. Neither then matches the filter that is due on the new list.
    curr_showMode = -1;
    curr_show_selected = !showSelected;
    if (menu())
        showMode = menu()->currentMode();
    deleteRSNsForCenter(site);
    if (!site || VXtreeWidget::itemDepth(site) != 0)
        return false;
    Study *s = studyPtr.data();
    if (!s)
        return false;
    const int number = siteNumberOf(site);
    if (EdcUserPerm *perm = s->getUserPerm())
        perm->currentSite = number;
    // There must be no return between this signal and its counterpart below, or the listeners
    // would go on treating the job as running.
    emit RunLongJob(true);
    // Keeps this value when no request can be sent. As it is neither 200 nor 404, the call then
    // reports failure.
    int status = 602;
    DB *db = s->getDB();
    if (db && db->connected) {
        const quint16 id = sendReasonsRequest(db, number);
        // The id must be mapped to the site before the wait starts, because event() finds the item
        // to fill through it.
        pendingRequests.insert(id, site);
        // User input is held back during the wait, so a click cannot change the tree while a reply
        // for one of its items is outstanding.
        status = waitLoop->exec(QEventLoop::ExcludeUserInputEvents, true);
        // A wait ended by a lost connection leaves no request behind that
        // would keep the page busy.
        pendingRequests.remove(id);
    }
    emit RunLongJob(false);
    // A 404 counts as success: the site has no reasons to list and opens empty.
    return status == 200 || status == 404;
}

quint16 RsnForm::sendReasonsRequest(DB *db, int site)
{
    // Passing this page as the receiver is what brings the reply back through event().
    return db->getReasonsForCenter(this, unsigned(site));
}

// Takes the database replies meant for this page and hands every other event to the base class.
// Returning false for a foreign content type reports the event as not handled.
bool RsnForm::event(QEvent *e)
{
    if (e->type() != DBEvent::EventType)
        return ViewPage::event(e);
    auto *reply = static_cast<DBEvent *>(e);
    if (reply->contentType.isEmpty()) {
        // Without a content type, a status of 200 leaves the request pending and the wait running.
        // Any other status drops the request and ends the wait with it.
        if (reply->status != 200) {
            pendingRequests.remove(reply->requestId);
            emit RequestProcessed(reply->status);
        }
        return true;
    }
    if (reply->contentType != QLatin1String("vessaro/reasons"))
        return false;
    int status = reply->status;
    // Null when the request was dropped in the meantime, for instance by a change of study; the
    // body is then ignored.
    QTreeWidgetItem *site = pendingRequests.value(reply->requestId, nullptr);
    if (site && status == 200) {
        QByteArray text;
        if (QcListCommon::uncompressList(reply->bodyBytes(), text)) {
            QTextStream stream(&text, QIODevice::ReadOnly);
            buildRSNsForCenter(stream, static_cast<VXtreeWidgetItem *>(site));
        } else {
            // A listing that does not uncompress is a failed fetch, not
            // a site without reasons.
            status = 500;
        }
    }
    // Removing the id also tells whether the request was still pending. A late reply emits
    // nothing, so it cannot end the wait of a newer request with the wrong status.
    const bool waited = pendingRequests.remove(reply->requestId) > 0;
    if (waited)
        emit RequestProcessed(status);
    return true;
}

void RsnForm::buildRSNsForCenter(QTextStream &stream, VXtreeWidgetItem *site)
{
    // The encoding must be set before the reader takes its first line, or non-ASCII text could be
    // decoded wrongly.
    stream.setEncoding(QStringConverter::Utf8);
    if (!site || VXtreeWidget::itemDepth(site) != 0)
        return;
    const int number = siteNumberOf(site);
    QList<QTreeWidgetItem *> items;
    // The new items are not in the tree until the end, so duplicates are found through this table
    // and not by searching the site.
    QHash<QString, VXtreeWidgetItem *> byKey;
    // The one page reader judges each line: one that does not fit, or names
    // a field the user may not see, is not given.
    PageReply reply(stream, studyPtr.data());
    reply.readBareNotes('r');
    PageReply::Line line;
    while (reply.next(line)) {
        // Lines that carry no reason, or one whose text is blank, add no item.
        if (!line.reason || line.text.trimmed().isEmpty())
            continue;
        RSN_record &reason = *line.reason;
        if (!isRsnVisible(&reason) || reason.plate == 501)
            continue;
        const QString key = rsnItemKey(reason.pid, int(reason.visit), int(reason.plate), reason.field);
        // A site has one item per key: a later line of the same field
        // replaces the earlier one.
        if (VXtreeWidgetItem *seen = byKey.value(key)) {
            updateRsnItem(seen, &reason);
            continue;
        }
        // Null when the study has no such plate; the line is then skipped.
        VXtreeWidgetItem *item = newRsnItemNP(number, reason.pid, int(reason.visit), int(reason.plate), reason.field);
        if (!item)
            continue;
        updateRsnItem(item, &reason);
        byKey.insert(key, item);
        items.append(item);
    }
    if (!items.isEmpty()) {
        // The children must be in key order, because findRsnItem() and newRsnItem() search them by
        // key position. Sorting once and adding them together also spares an ordered insert for
        // each line.
        reasonTree->sortItemList(&items, ColKey, Qt::AscendingOrder);
        site->addChildren(items);
    }
}

QString RsnForm::visitPageText(int visit, int plate) const
{
    // The study is not checked here, so callers must have made sure that there is one. A visit
    // without a label is shown by its number, giving a text such as "20 : " followed by the page
    // label.
    Study *s = studyPtr.data();
    QString visitLabel = s->visitMap.getLabel(visit);
    if (visitLabel.isEmpty())
        visitLabel = QString::number(visit);
    const PlateLabel label(s->getPlate(unsigned(plate)));
    const PageMap pages = s->pageMap;
    return visitLabel + QStringLiteral(" : ") + pages.getLabel(&label, visit, QStringLiteral("???"), nullptr, true);
}

// Builds an item without a parent for the bulk load; the caller owns it until it is added to a
// site. Reason text and status are left for updateRsnItem() to fill in.
VXtreeWidgetItem *RsnForm::newRsnItemNP(int site, qint64 pid, int visit, int plate, int field)
{
    Study *s = studyPtr.data();
    if (!s || !s->getPlate(unsigned(plate)))
        return nullptr;
    auto *item = new RecordTreeItem();
    item->setText(ColKey, rsnItemKey(pid, visit, plate, field));
    const QString vp = visitPageText(visit, plate);
    item->setText(ColVisitPage, vp, true);
    if (vp.size() > widestVisitPage.size())
        widestVisitPage = vp;
    item->setText(ColPatient, QString::number(pid), true);
    if (edcTask) {
        setRsnItemSelected(item, edcTask->getSelectMode() != 0 && edcTask->isTaskPlate(site, pid, visit, plate, 0, 0));
    }
    return item;
}

// Finds the item of one field under the site or inserts it in key order, so later key searches
// still work. An existing item that the filter had hidden is shown again. Null means a missing
// site or study, or a plate the study does not have.
VXtreeWidgetItem *RsnForm::newRsnItem(VXtreeWidgetItem *site, qint64 pid, int visit, int plate, int field)
{
    Study *s = studyPtr.data();
    if (!site || !s || !s->getPlate(unsigned(plate)))
        return nullptr;
    const QString key = rsnItemKey(pid, visit, plate, field);
    const int at = QcListCommon::keyLowerBound(site, ColKey, key);
    VXtreeWidgetItem *item = nullptr;
    if (at < site->childCount() && site->child(at)->text(ColKey) == key) {
        item = static_cast<VXtreeWidgetItem *>(site->child(at));
        if (item->isHidden())
            item->setHidden(false);
    } else {
        item = new RecordTreeItem();
        site->insertChild(at, item);
        item->setText(ColKey, key);
        item->setText(ColVisitPage, visitPageText(visit, plate), true);
        item->setText(ColPatient, QString::number(pid), true);
    }
    if (edcTask)
        setRsnItemSelected(item, edcTask->isTaskPlate(siteNumberOf(site), pid, visit, plate, 0, 0));
    return item;
}

VXtreeWidgetItem *RsnForm::newRsnItem(int site, qint64 pid, int visit, int plate, int field)
{
    // The site is created if the tree lacks it. With no name to hand, its label is just the site
    // number.
    return newRsnItem(newSiteItem(site, QString()), pid, visit, plate, field);
}

// Relies on the children being in key order. The position found may be past the end or hold a
// larger key, so both are tested before the child is returned.
QTreeWidgetItem *RsnForm::findRsnItem(QTreeWidgetItem *site, qint64 pid, int visit, int plate, int field) const
{
    if (!site)
        return nullptr;
    const QString key = rsnItemKey(pid, visit, plate, field);
    const int at = QcListCommon::keyLowerBound(site, ColKey, key);
    if (at < site->childCount() && site->child(at)->text(ColKey) == key)
        return site->child(at);
    return nullptr;
}

// Drops the pointers kept outside the tree. It has to run for an item before its deletion, or
// updateRsnMessage() and setCurrentView() would read freed memory.
void RsnForm::forgetItem(QTreeWidgetItem *item)
{
    shownItems.removeAll(item);
    if (dataview_rsn_item == item)
        dataview_rsn_item = nullptr;
}

void RsnForm::deleteRsnItem(int site, qint64 pid, int visit, int plate, int field)
{
    QTreeWidgetItem *siteItem = nullptr;
    for (int i = 0; i < reasonTree->topLevelItemCount() && !siteItem; ++i) {
        if (reasonTree->topLevelItem(i)->text(ColKey).toInt() == site)
            siteItem = reasonTree->topLevelItem(i);
    }
    if (!siteItem)
        return;
    const QString key = rsnItemKey(pid, visit, plate, field);
    // Compares every child in turn, so it finds the item even where the children are not in key
    // order.
    for (int i = 0; i < siteItem->childCount(); ++i) {
        QTreeWidgetItem *child = siteItem->child(i);
        if (child->text(ColKey) != key)
            continue;
        // The selection moves up to the site before the item goes, which keeps the current item
        // from being the one deleted and disables the reason menu.
        if (reasonTree->isItemSelected(child) || reasonTree->currentItem() == child)
            slotAboutToChange(siteItem);
        // Removing the child passes its ownership to this method, which must then delete it.
        siteItem->removeChild(child);
        forgetItem(child);
        delete child;
        return;
    }
}

// Collapses the site and frees its reasons. A null site is allowed and resets just the widths and
// the list of shown items.
void RsnForm::deleteRSNsForCenter(VXtreeWidgetItem *site)
{
    if (site) {
        reasonTree->setItemExpanded(site, false);
        const QList<QTreeWidgetItem *> children = site->takeChildren();
        for (QTreeWidgetItem *child : children) {
            forgetItem(child);
            delete child;
        }
    }
    // The widest texts came from the reasons just deleted; starting again from the headings lets
    // the columns shrink for the next site.
    widestVisitPage = tr("Assessment : Page");
    widestFieldReason = tr("Field : Reason");
    widestStatus = tr("Status");
    shownItems.clear();
}

// Writes field, reason, status and icon into an item and returns it, or null if either argument is
// missing. The task mark must be set beforehand, as both the completed test and the icon depend on
// it.
VXtreeWidgetItem *RsnForm::updateRsnItem(VXtreeWidgetItem *item, RSN_record *reason)
{
    if (!item || !reason)
        return nullptr;
    Study *s = studyPtr.data();
    Plate *plate = s ? s->getPlate(reason->plate) : nullptr;
    const Field *field = plate ? plate->getField(unsigned(reason->field)) : nullptr;
    const QString desc = field ? field->getDesc() : QString();
    const QString fieldText = desc.isEmpty() ? QStringLiteral("??? :") : desc + QStringLiteral(" :");
    const bool done = isRsnItemSelected(item) && edcTask
        && edcTask->isTaskCompleted(-1, reason->pid, int(reason->visit), int(reason->plate));
    const QString wrapped = breakLine(reason->text, 60);
    item->setText(ColFieldReason, fieldText + QLatin1Char('\n') + wrapped, true);
    for (const QString &entry : { fieldText, wrapped }) {
        // Length is compared in characters. A text that was broken over several lines is recorded
        // as 56 letters instead of itself, so a 130-character reason does not stretch the column
        // to its full length. After that, an entry needs more than 56 characters to replace it.
        if (entry.size() > widestFieldReason.size())
            widestFieldReason = entry.contains(QLatin1Char('\n')) ? QString(56, QLatin1Char('a')) : entry;
    }
    const QString stamp = s ? s->toLocalString(reason->modified, VXdateTime::DT_UserStamp2) : reason->modified;
    item->setText(ColStatus, reason->getStatus() + QStringLiteral(" - ") + stamp);
    setRsnStatus(item, reason->getStatusCode(), done);
    if (item->text(ColStatus).size() > widestStatus.size())
        widestStatus = item->text(ColStatus);
    return item;
}

// Decides whether the user may see a reason. A field marked as hidden needs the permission for
// blinded data on that patient, visit and plate; without a permission object the answer is no. A
// field unknown to the plate counts as visible.
bool RsnForm::isRsnVisible(RSN_record *reason) const
{
    Study *s = studyPtr.data();
    if (!s || !reason || reason->status == 4)
        return false;
    Plate *plate = s->getPlate(reason->plate);
    if (!plate)
        return false;
    const Field *field = plate->getField(unsigned(reason->field));
    if (!field || field->getHidden() == Field::HIDDEN_NO)
        return true;
    const EdcUserPerm *perm = s->getUserPerm();
    return perm && perm->accessBlinded(static_cast<unsigned long long>(reason->pid), reason->visit, reason->plate);
}

bool RsnForm::isRsnItemSelected(const QTreeWidgetItem *item)
{
    return isMarked(item, ColSelected);
}

void RsnForm::setRsnItemSelected(QTreeWidgetItem *item, bool selected)
{
    setMarked(item, ColSelected, selected);
}

void RsnForm::setRsnStatus(QTreeWidgetItem *item, int code, bool done)
{
    if (!item)
        return;
    // Stored as text because codeOf() reads the status back from this column for filtering and
    // counting.
    item->setText(ColCode, QString::number(code));
    // Any code other than 1 and 2 gets the yellow picture. The second value picks its task
    // variant: 0 outside the task, 1 in the task, 2 in the task and completed. Code 2 on an open
    // task page is thus the red picture with variant 1.
    const char *base = code == 1 ? "green_ck_xpm" : code == 2 ? "red_x_xpm" : "yellow_dash_xpm";
    const int task = isRsnItemSelected(item) ? (done ? 2 : 1) : 0;
    item->setIcon(ColPatient, QcListCommon::picture(QcListCommon::taskPictureName(base, task)));
}

bool RsnForm::isRsnApproved(const QTreeWidgetItem *item)
{
    return codeOf(item) == 1;
}

bool RsnForm::isRsnRejected(const QTreeWidgetItem *item)
{
    return codeOf(item) == 2;
}

bool RsnForm::isRsnPending(const QTreeWidgetItem *item)
{
    const int code = codeOf(item);
    // Code 0 includes an item whose code column is still empty. The -1 that codeOf() gives for
    // site rows is not accepted.
    return code == 3 || code == 0;
}

// Sizes a column from the widest text remembered while the items were filled, so the rows need not
// be measured again. The 20 extra pixels are room around the text.
void RsnForm::resizeColumnWidth(int column)
{
    const QFontMetrics metrics(reasonTree->font());
    // The rectangle is far larger than any label, so the measured width comes from the text and
    // not from its bounds.
    const auto width = [&metrics](const QString &text) {
        return metrics.boundingRect(QRect(0, 0, 100000, 100000), 0, text).width() + 20;
    };
    switch (column) {
    case ColVisitPage:
        reasonTree->setColumnWidth(column, width(widestVisitPage));
        break;
    case ColFieldReason:
        reasonTree->setColumnWidth(column, width(widestFieldReason));
        break;
    case ColStatus:
        reasonTree->setColumnWidth(column, width(widestStatus));
        break;
    default:
        reasonTree->resizeColumnToContents(column);
        break;
    }
}

void RsnForm::slotAboutToCollapse(QTreeWidgetItem *item)
{
    if (inRequest() || !item || VXtreeWidget::itemDepth(item) != 0)
        return;
    // If the Data page refuses to close the site, it stays expanded and keeps its reasons.
    if (closeOnCollapse && !close_data_view_on_task_change && dataPage() && !dataPage()->closeSite(siteNumberOf(item)))
        return;
    auto *site = static_cast<VXtreeWidgetItem *>(item);
    if (reasonTree->isItemExpanded(site)) {
        if (closeOnCollapse)
            deleteRSNsForCenter(site);
        reasonTree->setItemExpanded(site, false);
        site->setIcon(ColPatient, QcListCommon::picture(QStringLiteral("folder_closed_xpm")));
    }
    // The collapsed site stays remembered, which lets setWorkingSite() open it again directly.
    // Code that needs an open site must therefore not rely on stNode alone.
    stNode = site;
    reasonTree->setItemSelected(site, true);
    reasonTree->setCurrentItem(site);
    rsnLbl->setText(tr("No active site"));
    if (menu()) {
        menu()->setEnableSearch(false);
        menu()->setEnableSave(false);
        menu()->setEnablePrint(false);
    }
    // No list is on show any more, so the output flag and the count are reset along with the menu
    // entries.
    listOutputAllowed = false;
    shownCount = 0;
    if (findDialog)
        findDialog->hide();
    reasonTree->scrollToItem(reasonTree->currentItem());
}

// Return toggles a site between open and closed; on a reason it does nothing.
void RsnForm::slotReturnPressed(QTreeWidgetItem *item)
{
    if (!item || VXtreeWidget::itemDepth(item) != 0)
        return;
    if (reasonTree->isItemExpanded(item))
        slotAboutToCollapse(item);
    else
        slotAboutToExpand(item);
}

// ---- show modes, message line and navigation -----------------------------

void RsnForm::setShowMode(int mode)
{
    // Stores the mode without filtering. The menu must be given it too, since
    // requestRSNsForCenter() reads the mode back from there at the next fetch.
    showMode = mode;
    if (menu())
        menu()->setShowMode(mode);
}

void RsnForm::showRsn()
{
    filterByShowMode();
}

bool RsnForm::keptByShowMode(const QTreeWidgetItem *item) const
{
    return keptByMode(showMode, item);
}

int RsnForm::taskStatusCategory() const
{
    // Category 0 stands for having no task, which slotTaskChanged() turns into showing all
    // reasons.
    return edcTask ? edcTask->statusCategory : 0;
}

void RsnForm::slotShowRsn(int mode)
{
    // Nothing is redone if the switch is refused.
    if (!switchShowMode(mode))
        return;
    showRsn();
    openFirstTaskSite();
    // Comes last because filtering and opening a site both change the items being counted.
    updateRsnMessage();
}

void RsnForm::slotShowRsnByMenu(EDC_RsnShowMenu mode)
{
    // Qt stacks override cursors, so this call needs exactly one restore at the end of the method.
    QApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    is_refresh = true;
    slotShowRsn(int(mode));
    is_refresh = false;
    reasonTree->scrollToItem(reasonTree->currentItem());
    QApplication::restoreOverrideCursor();
}

void RsnForm::slotShowSelected(bool on)
{
    switchShowSelected(on, false);
}

void RsnForm::slotTaskChanged()
{
    const int category = taskStatusCategory();
    takeTaskSet(category == 1 ? EDC_RsnShowPending
            : category == 2   ? EDC_RsnShowRejected
            : category == 3   ? EDC_RsnShowApproved
                              : EDC_RsnShowAll);
}

// Counts the shown reasons, words the message line and decides whether the list may be printed or
// saved. It has to run after any change to the shown items. In the mode for all reasons, five
// items with one rejected and two pending read "Site 12 - 5 reasons (1 rejected and 2 pending)".
void RsnForm::updateRsnMessage()
{
    QString mesg = tr("No active site");
    // Cleared first, so that no title of an earlier list remains when no site is open.
    listTitle.clear();
    int count = 0;
    if (isSiteOpen()) {
        QString noun;
        switch (showMode) {
        case EDC_RsnShowApproved:
            noun = showSelected ? tr("selected approved reasons") : tr("approved reasons");
            listTitle = tr("Approved reasons");
            break;
        case EDC_RsnShowRejected:
            noun = showSelected ? tr("selected rejected reasons") : tr("rejected reasons");
            listTitle = tr("Rejected reasons");
            break;
        case EDC_RsnShowPending:
            noun = showSelected ? tr("selected pending reasons") : tr("pending reasons");
            listTitle = tr("Pending reasons");
            break;
        default:
            noun = showSelected ? tr("selected reasons") : tr("reasons");
            listTitle = tr("All reasons");
            break;
        }
        int approved = 0;
        int rejected = 0;
        int pending = 0;
        for (const QTreeWidgetItem *item : std::as_const(shownItems)) {
            ++count;
            if (isRsnApproved(item))
                ++approved;
            else if (isRsnRejected(item))
                ++rejected;
            else if (isRsnPending(item))
                ++pending;
        }
        const int n = siteNumberOf(stNode);
        if (count == 0)
            mesg = tr("Site %1 - %2 %3").arg(n).arg(0).arg(noun);
        else if (showMode == EDC_RsnShowPending)
            mesg = tr("Site %1 - %2 %3").arg(n).arg(pending).arg(noun);
        else if (showMode == EDC_RsnShowRejected)
            mesg = tr("Site %1 - %2 %3").arg(n).arg(rejected).arg(noun);
        else if (showMode == EDC_RsnShowApproved)
            mesg = tr("Site %1 - %2 %3").arg(n).arg(approved).arg(noun);
        else
            mesg = tr("Site %1 - %2 %3").arg(n).arg(count).arg(noun)
                + tr(" (%1 rejected and %2 pending)").arg(rejected).arg(pending);
    }
    shownCount = count;
    Study *s = studyPtr.data();
    const EdcUserPerm *perm = s ? s->getUserPerm() : nullptr;
    // Output needs at least one shown reason as well as the print permission; a user without a
    // permission object gets neither printing nor saving.
    listOutputAllowed = shownCount > 0 && perm && perm->print_list;
    rsnLbl->setText(mesg);
    if (menu()) {
        menu()->setEnablePrint(listOutputAllowed);
        menu()->setEnableSave(listOutputAllowed);
    }
}

QString RsnForm::getShowMesg() const
{
    // The mode is used as an index into the label table, so a value outside the range gives an
    // empty string instead of a read past the table.
    if (showMode < EDC_RsnShowAll || showMode > EDC_RsnShowCreatedMore)
        return QString();
    return tr("Show = ") + QCoreApplication::translate("QCoreApplication", EDC_RsnShowMenu_LABEL[showMode]);
}

void RsnForm::slotAboutToChange(QTreeWidgetItem *item)
{
    // Switched off first, so that each early return and each site row leaves the reason menu
    // disabled. Just a reason that the user may follow to its field turns it on again.
    if (menu())
        menu()->setEnableRsnMenu(false);
    if (!item || !studyPtr)
        return;
    reasonTree->setItemSelected(item, true);
    reasonTree->setCurrentItem(item);
    if (VXtreeWidget::itemDepth(item) == 1 && mayGoToField() && menu())
        menu()->setEnableRsnMenu(true);
    reasonTree->setFocus();
}

void RsnForm::slotContextMenuRequested()
{
    if (QMenu *popup = menu() ? menu()->rsnPopupMenu() : nullptr)
        popup->exec(QCursor::pos());
}

// One condition serves both the menu entry and the double click, so the two cannot disagree about
// who may go to the data field.
bool RsnForm::mayGoToField() const
{
    Study *s = studyPtr.data();
    const EdcUserPerm *perm = s ? s->getUserPerm() : nullptr;
    return s && !isDEdavorClient() && perm && perm->data_tab;
}

void RsnForm::slotDoubleClicked(QTreeWidgetItem *item, int)
{
    if (!item || VXtreeWidget::itemDepth(item) != 1 || !mayGoToField())
        return;
    const int site = siteNumberOf(item->parent());
    // The key splits into patient, visit, plate and field, in that order. A key with fewer parts
    // is ignored, since the reads below would go out of range.
    const QStringList key = item->text(ColKey).split(QLatin1Char(':'));
    if (key.size() < 4)
        return;
    // The way back to this view is offered before the jump, because the signal below hands control
    // to the Data page.
    if (QcDataPage *page = dataPage())
        page->showReturnToRsnView(true);
    emit OpenDataField(site, key.at(0).toLongLong(), key.at(1).toInt(), key.at(2).toInt(), key.at(3).toInt());
}

void RsnForm::slotGoToField()
{
    // With no current item this passes null, which the called slot ignores.
    slotDoubleClicked(reasonTree->currentItem(), 0);
}

void RsnForm::slotFindRsn()
{
    if (!findDialog) {
        // Created at the first search and kept for later ones. Having no parent makes it a window
        // of its own and leaves its deletion to the destructor.
        findDialog = new FindReason(nullptr);
        findDialog->setWindowFlags(Qt::WindowFlags());
        findDialog->setWindowTitle(AppInfo::clientName() + tr(" - Search Reasons"));
        connect(findDialog, &FindReason::ReasonFound, this, &RsnForm::slotRsnFound);
    }
    if (!isSiteOpen())
        return;
    // Set at every search, because the open site may have changed since the dialog was last used.
    findDialog->setSiteItem(stNode, ColPatient, ColVisitPage, ColFieldReason, ColStatus);
    findDialog->show();
    if (findDialog->isMinimized())
        findDialog->showNormal();
    findDialog->raise();
}

void RsnForm::slotRsnFound(QTreeWidgetItem *item)
{
    slotAboutToChange(item);
    reasonTree->scrollToItem(item);
}

void RsnForm::openFirstReason(int)
{
    // A lone site is left out here, as buildSiteTree() opens that one itself when the page is
    // visible.
    if (!isSiteOpen() && reasonTree->topLevelItemCount() >= 2) {
        if (QTreeWidgetItem *site = QcListCommon::firstShownSite(reasonTree))
            slotAboutToExpand(site);
        for (int c = ColPatient; c <= ColStatus; ++c)
            reasonTree->resizeColumnToContents(c);
    }
    // Tested again, because opening the site may have failed or been refused.
    if (!isSiteOpen())
        return;
    if (QTreeWidgetItem *first = QcListCommon::firstShownChild(stNode))
        slotAboutToChange(first);
}

void RsnForm::slotGotoEdcTab(int view)
{
    if (view == 6 && dataPage() && !dataPage()->closeSite()) {
        // The Data page refused to close, so the menu is put back to view 4 and the change of view
        // is not announced.
        if (menu())
            menu()->setCurrentView(4);
        return;
    }
    emit GotoEdcTab(view);
}

// ---- kept in step with the Data tab -------------------------------------

namespace {

// The site of a Data tab page item: its third ancestor carries it in
// column 3; -1 when the item is not that deep.
int recordTreeSite(const RecordTreeItem *item)
{
    const QTreeWidgetItem *p = item;
    for (int i = 0; i < 3 && p; ++i)
        p = p->parent();
    return p ? p->text(3).toInt() : -1;
}

} // namespace

// Brings one reason from a Data page record into the tree and returns its item. Null means that no
// item was written, which slotUpdateRsn() uses to tell whether there is anything to select. A
// reason still flagged as changed is passed over, and one with status 4 has its item removed.
VXtreeWidgetItem *RsnForm::doUpdateRsn(RecordTreeItem *item, RSN_record *reason)
{
    Record *record = item ? item->getRecord() : nullptr;
    if (!record || !studyPtr || !reason)
        return nullptr;
    const int site = recordTreeSite(item);
    const qint64 pid = record->getPatientID();
    const int plate = int(record->getPlateNumber());
    const int visit = int(record->getVisitNumber());
    const int field = reason->field;
    // A page item outside a site of the record tree names no site.
    if (reason->changed || site < 0)
        return nullptr;
    if (reason->status == 4) {
        deleteRsnItem(site, pid, visit, plate, field);
        return nullptr;
    }
    // The record's reasons carry the record's keys only through the
    // record: read them with those keys.
    RSN_record keyed = *reason;
    keyed.setKeys(static_cast<unsigned long long>(pid), unsigned(plate), unsigned(visit));
    if (!isRsnVisible(&keyed))
        return nullptr;
    // The item is found or created first and then filled from the keyed copy, so the call serves
    // new and existing reasons alike.
    return updateRsnItem(newRsnItem(site, pid, visit, plate, field), &keyed);
}

void RsnForm::refreshOpenSite()
{
    // With fetching off, slotAboutToExpand() filters and redraws the loaded reasons and leaves the
    // Data page alone. The flag must be set back at once, or the next site opened would show no
    // reasons.
    fetchOnExpand = false;
    slotAboutToExpand(stNode);
    fetchOnExpand = true;
}

void RsnForm::slotUpdateRsn(RecordTreeItem *item)
{
    Record *record = item ? item->getRecord() : nullptr;
    if (record && record->count() > 0) {
        QList<RSN_record *> reasons;
        record->getAllRSNs(reasons);
        for (RSN_record *r : std::as_const(reasons))
            doUpdateRsn(item, r);
    }
    // Moves to the first reason of the open site, unless it is current already, so that its menu
    // state is not set a second time.
    if (isSiteOpen() && stNode->childCount() > 0 && reasonTree->currentItem() != stNode->child(0))
        slotAboutToChange(stNode->child(0));
}

void RsnForm::slotReloadRsn(RecordTreeItem *item)
{
    // Read before the items are changed, so that the refresh below depends on the state the user
    // had.
    const bool open = isSiteOpen();
    Record *record = item ? item->getRecord() : nullptr;
    if (!record)
        return;
    // Reasons of the working copy are taken out of the tree first and those of the record itself
    // are put back afterwards. The reverse order would delete the restored item of any field that
    // has a reason in both.
    if (Record *copy = record->getNewRecPtr()) {
        const int site = recordTreeSite(item);
        QList<RSN_record *> edited;
        copy->getAllRSNs(edited);
        for (const RSN_record *r : std::as_const(edited)) {
            deleteRsnItem(
                site, record->getPatientID(), int(record->getVisitNumber()), int(record->getPlateNumber()), r->field);
        }
    }
    for (RSN_record *r : std::as_const(record->reasons))
        doUpdateRsn(item, r);
    if (open)
        refreshOpenSite();
    updateRsnMessage();
}

void RsnForm::slotUpdateRsn(RecordTreeItem *item, RSN_record *reason)
{
    if (isSiteOpen()) {
        VXtreeWidgetItem *changed = doUpdateRsn(item, reason);
        if (changed) {
            refreshOpenSite();
            // The reason may belong to a site other than the open one; selecting it would then
            // leave the working site. The selection comes after the refresh, which makes the site
            // row current.
            if (changed->parent() == stNode) {
                reasonTree->setItemSelected(changed, true);
                reasonTree->setCurrentItem(changed);
            }
        }
    } else {
        doUpdateRsn(item, reason);
    }
    updateRsnMessage();
}

void RsnForm::slotDeleteReason(qint64 pid, int visit, int plate, int field)
{
    if (isSiteOpen())
        deleteRsnItem(siteNumberOf(stNode), pid, visit, plate, field);
}

// Moves the reasons of one page to new keys: it rewrites the key, patient and page texts of the
// matching items and, where patient and site both change, hangs them under the other site. The
// field number is the one part of the key that is kept.
void RsnForm::slotUpdateKeys(
    int oldSite, qint64 oldPid, int oldVisit, int oldPlate, int newSite, qint64 newPid, int newVisit, int newPlate)
{
    QTreeWidgetItem *from = nullptr;
    QTreeWidgetItem *to = nullptr;
    for (int i = 0; i < reasonTree->topLevelItemCount(); ++i) {
        QTreeWidgetItem *site = reasonTree->topLevelItem(i);
        const int n = site->text(ColKey).toInt();
        if (n == oldSite && !from)
            from = site;
        if (n == newSite && !to)
            to = site;
    }
    // The new site may not be in the tree yet and is then added at its sorted place.
    if (!to)
        to = newSiteItem(newSite, QString());
    if (!from || !to)
        return;
    const bool pageChanged = oldVisit != newVisit || oldPlate != newPlate;
    Study *s = studyPtr.data();
    for (int i = 0; i < from->childCount();) {
        QTreeWidgetItem *child = from->child(i);
        const QStringList key = child->text(ColKey).split(QLatin1Char(':'));
        const bool match = child->text(ColPatient).toLongLong() == oldPid && key.size() >= 4
            && key.at(1).toInt() == oldVisit && key.at(2).toInt() == oldPlate;
        if (!match) {
            ++i;
            continue;
        }
        auto *item = static_cast<VXtreeWidgetItem *>(child);
        if (pageChanged && s)
            item->setText(ColVisitPage, visitPageText(newVisit, newPlate), true);
        if (oldPid != newPid || pageChanged)
            item->setText(ColKey, rsnItemKey(newPid, newVisit, newPlate, key.at(3).toInt()));
        if (oldPid != newPid) {
            item->setText(ColPatient, QString::number(newPid), true);
            if (oldSite != newSite) {
                // The item must leave its old parent first, because Qt ignores adding a child that
                // already has one. The index is not advanced, since the next child has moved into
                // this position; stepping on would skip it.
                from->removeChild(item);
                to->addChild(item);
                continue;
            }
        }
        ++i;
    }
}

void RsnForm::slotSaveSuccess()
{
    slotShowRsn(showMode);
}

// Follows the Data page to a site and, where possible, to the reason of the field being edited
// there. A negative site just clears the remembered item.
void RsnForm::setWorkingSite(int site)
{
    dataview_rsn_item = nullptr;
    if (site < 0)
        return;
    if (stNode && siteNumberOf(stNode) == site) {
        // A site that is already open is simply selected; expanding it again would fetch its
        // reasons anew.
        if (isSiteOpen())
            slotAboutToChange(stNode);
        else
            slotAboutToExpand(stNode);
    } else {
        for (int i = 0; i < reasonTree->topLevelItemCount(); ++i) {
            if (siteNumberOf(reasonTree->topLevelItem(i)) == site) {
                slotAboutToExpand(reasonTree->topLevelItem(i));
                break;
            }
        }
    }
    // Opening can fail or be refused, and the site may not be in the tree; nothing further is done
    // then.
    if (!isSiteOpen())
        return;
    if (QcDataPage *page = dataPage())
        page->populateReason();
    FieldWidget *w = EDC::currentField();
    Record *record = EDC::currentRecord();
    if (!w || !record || record->count() <= 0 || !w->getField())
        return;
    const int number = int(w->getField()->getNumber(true));
    if (!record->getRSN(unsigned(number), false))
        return;
    QTreeWidgetItem *item = findRsnItem(
        stNode, record->getPatientID(), int(record->getVisitNumber()), int(record->getPlateNumber()), number);
    // A reason hidden by the show mode is not selected, since the current row would be invisible.
    if (item && !item->isHidden()) {
        reasonTree->setItemSelected(item, true);
        reasonTree->setCurrentItem(item);
        if (menu())
            menu()->setEnableRsnMenu(true);
        // Remembered so that setCurrentView() can select the same reason again when the user
        // returns to this view.
        dataview_rsn_item = item;
    }
}

void RsnForm::setCurrentView(int view)
{
    ViewPage::setCurrentView(view);
    // The filter may have hidden the item since it was remembered, so this is checked again before
    // it is selected.
    if (view == 4 && dataview_rsn_item && !dataview_rsn_item->isHidden()) {
        reasonTree->setItemSelected(dataview_rsn_item, true);
        reasonTree->setCurrentItem(dataview_rsn_item);
    }
}
