// The Queries view kept in step with the Data view: a saved or reloaded
// record brings its queries into the open site's items without fetching the
// site again, changed keys re-key the items, and choosing the view opens the
// Data view's site with the query of its current field selected.

#include "qc/gui/QueryForm.h"

#include "dataview/treeitem/RecordTreeItem.h"
#include "entry/EDC.h"
#include "entry/gui/FieldWidget.h"
#include "model/Field.h"
#include "model/Plate.h"
#include "model/PlateLabel.h"
#include "model/QcRecord.h"
#include "model/Record.h"
#include "model/Study.h"
#include "qc/gui/QcDataPage.h"
#include "widgets/VXtreeWidget.h"

namespace {

// The record tree's site item lies three levels above a page item and
// carries the site number in column 3.
int recordSite(const QTreeWidgetItem *item)
{
    const QTreeWidgetItem *site = item;
    for (int i = 0; i < 3 && site; ++i)
        site = site->parent();
    // An item with fewer than three ancestors has no site, which gives -1.
    return site ? site->text(3).toInt() : -1;
}

} // namespace

// Brings one query of a record into the tree and returns its item. Null means there is nothing to
// select: the query is still marked changed, was deleted, is not visible, or an argument or the
// study is missing.
VXtreeWidgetItem *QueryForm::doUpdateQc(RecordTreeItem *item, QC_record *query)
{
    Record *record = item ? item->getRecord() : nullptr;
    if (!record || !study || !query)
        return nullptr;
    const int site = recordSite(item);
    const qint64 pid = record->getPatientID();
    const int plate = int(record->getPlateNumber());
    const int visit = int(record->getVisitNumber());
    if (query->changed)
        return nullptr;
    // Status 7 marks a deleted query, so its item has to leave the tree.
    if (query->status == 7) {
        deleteQcItem(site, pid, visit, plate, query->field, query->problem);
        return nullptr;
    }
    if (!isQcVisible(query))
        return nullptr;
    return updateQcItem(newQcItem(site, pid, visit, plate, query->field, query->problem, query->problem == 22), query);
}

// shownItems and dataview_qc_item hold plain pointers, so this has to be called for an item before
// it is deleted, or both could be left pointing at freed memory.
void QueryForm::forgetItem(QTreeWidgetItem *item)
{
    shownItems.removeAll(item);
    if (dataview_qc_item == item)
        dataview_qc_item = nullptr;
}

// Finds the item by its complete key, so two problems on the same field stay distinct. An unknown
// site or key changes nothing.
void QueryForm::deleteQcItem(int site, qint64 pid, int visit, int plate, int field, int problem)
{
    VXtreeWidgetItem *s = findSiteItem(site);
    if (!s)
        return;
    const QString key = qcItemKey(pid, visit, plate, field, problem);
    for (int i = 0; i < s->childCount(); ++i) {
        QTreeWidgetItem *child = s->child(i);
        if (child->text(COL_KEY) != key)
            continue;
        // The selection moves to the site first, so that the item about to be deleted is no longer
        // the current one.
        if (queryTree->isItemSelected(child))
            slotAboutToChange(s);
        // takeChild hands the item over to the caller, which makes the delete below this method's
        // duty.
        s->takeChild(i);
        forgetItem(child);
        delete child;
        return;
    }
}

void QueryForm::slotUpdateQc(RecordTreeItem *item)
{
    Record *record = item ? item->getRecord() : nullptr;
    if (record && record->count() > 0) {
        QList<QC_record *> queries;
        record->getAllQCs(queries);
        for (QC_record *q : std::as_const(queries))
            doUpdateQc(item, q);
    }
    // Afterwards the open site's first query becomes current, unless it already is.
    if (isSiteOpen() && stNode->childCount() > 0 && stNode->child(0) != queryTree->currentItem())
        slotAboutToChange(stNode->child(0));
}

// Runs the normal opening of the site with fetching switched off, so that the items just changed
// locally are used. It needs a non-null stNode, and fetchOnExpand must be true again afterwards or
// later sites would open without their queries.
void QueryForm::reopenWithoutFetch()
{
    fetchOnExpand = false;
    slotAboutToExpand(stNode);
    fetchOnExpand = true;
}

void QueryForm::slotUpdateQc(RecordTreeItem *item, QC_record *query)
{
    if (isSiteOpen()) {
        VXtreeWidgetItem *updated = doUpdateQc(item, query);
        if (updated) {
            // The updated item is used again after the reopening, so opening without a fetch must
            // keep existing items instead of rebuilding them.
            reopenWithoutFetch();
            // The record may belong to another site than the open one; its item is then updated
            // but not selected.
            if (updated->parent() == stNode) {
                queryTree->setItemSelected(updated, true);
                queryTree->setCurrentItem(updated);
                setEnableMenu(true, updated);
            }
        }
    } else {
        doUpdateQc(item, query);
    }
    updateQueryMessage();
}

void QueryForm::slotReloadQc(RecordTreeItem *item)
{
    // Taken before the items change, so that a site that was closed stays closed.
    const bool wasOpen = isSiteOpen();
    Record *record = item ? item->getRecord() : nullptr;
    if (record) {
        const int site = recordSite(item);
        const qint64 pid = record->getPatientID();
        const int visit = int(record->getVisitNumber());
        const int plate = int(record->getPlateNumber());
        if (Record *copy = record->getNewRecPtr()) {
            // Queries that were added in the newer copy are dropped with it. They are removed
            // before the record's own queries are written, so that one with the same key comes
            // back with the record's values.
            for (QC_record *q : copy->getQcList()) {
                if (q->added)
                    deleteQcItem(site, pid, visit, plate, q->field, q->problem);
            }
        }
        // The record's own queries: the newer copy's were just dropped.
        QList<QC_record *> own;
        for (const FieldQcList *l : std::as_const(record->qcMap.lists))
            own += l->getAllQc(true);
        for (QC_record *q : std::as_const(own))
            doUpdateQc(item, q);
        // These three codes on field 6 lose their items when the record no longer holds such a
        // query; the loop above only adds or updates.
        for (int problem : { 21, 22, 23 }) {
            if (!record->getQC2(6, problem))
                deleteQcItem(site, pid, visit, plate, 6, problem);
        }
    }
    if (wasOpen && stNode)
        reopenWithoutFetch();
    updateQueryMessage();
}

// Applies a changed patient, visit, plate or site to the items in place, without a fetch. Only
// items whose old patient, visit and plate all match are touched.
void QueryForm::slotUpdateKeys(
    int oldSite, qint64 oldPid, int oldVisit, int oldPlate, int newSite, qint64 newPid, int newVisit, int newPlate)
{
    VXtreeWidgetItem *from = nullptr;
    VXtreeWidgetItem *to = nullptr;
    for (int i = 0; i < queryTree->topLevelItemCount(); ++i) {
        auto *s = static_cast<VXtreeWidgetItem *>(queryTree->topLevelItem(i));
        const int n = siteNumber(s);
        if (n == oldSite)
            from = s;
        if (n == newSite)
            to = s;
    }
    // The target site may not be listed yet, so it gets an item to receive the moved queries.
    if (!to)
        to = newSiteItem(newSite, QString());
    if (!from || !to || !study)
        return;
    const bool pageChanged = oldVisit != newVisit || oldPlate != newPlate;
    for (int i = 0; i < from->childCount(); ++i) {
        auto *item = static_cast<VXtreeWidgetItem *>(from->child(i));
        const QStringList key = item->text(COL_KEY).split(QLatin1Char(':'));
        if (key.size() < 6 || item->text(COL_PATIENT).toLongLong() != oldPid || key.at(1).toInt() != oldVisit
            || key.at(2).toInt() != oldPlate)
            continue;
        if (pageChanged) {
            QString label = study->visitMap.getLabel(newVisit);
            if (label.isEmpty())
                label = QString::number(newVisit);
            const PlateLabel def(study->getPlate(unsigned(newPlate)));
            label += QStringLiteral(" : ")
                + study->pageMap.getLabel(&def, newVisit, QStringLiteral("???"), nullptr, true);
            item->setText(COL_VISIT_PAGE, label, true);
        }
        if (oldPid != newPid || pageChanged) {
            // Only the first three parts are rewritten; everything from part 3 on is kept. Patient
            // 1001, visit 5, plate 12 begins with 0000000000000001001:000005:0012: and the zero
            // padding must match that of qcItemKey, or lookups by key fail.
            item->setText(COL_KEY,
                QString::asprintf("%019lld:%06d:%04d:", static_cast<long long>(newPid), newVisit, newPlate)
                    + key.mid(3).join(QLatin1Char(':')));
        }
        // An item changes site only together with its patient number.
        if (oldPid != newPid) {
            item->setText(COL_PATIENT, QString::number(newPid), true);
            if (oldSite != newSite) {
                from->takeChild(i);
                to->addChild(item);
                // Taking child i moves the next one into its place, so the index steps back or
                // that one would be skipped.
                --i;
            }
        }
    }
}

void QueryForm::slotSaveSuccess()
{
    // Running the current mode again filters the saved queries and brings the message up to date.
    slotShowQuery(showMode);
}

int QueryForm::getWorkingSite() const
{
    return isSiteOpen() ? siteNumber(stNode) : -1;
}

// Opens the given site here and selects the query that belongs to the Data view's current field. A
// negative site only clears the remembered item.
void QueryForm::setWorkingSite(int site)
{
    // Cleared first, so that setCurrentView cannot select a query remembered from an earlier
    // field.
    dataview_qc_item = nullptr;
    if (site < 0)
        return;
    if (stNode && siteNumber(stNode) == site) {
        // A site that is already expanded is just made current, which avoids opening it again.
        if (queryTree->isItemExpanded(stNode))
            slotAboutToChange(stNode);
        else
            slotAboutToExpand(stNode);
    } else if (VXtreeWidgetItem *s = findSiteItem(site)) {
        slotAboutToExpand(s);
    }
    if (!isSiteOpen())
        return;
    // The page is filled before its current problem code is read below.
    if (QcDataPage *page = dataPage())
        page->populateQuery();
    FieldWidget *widget = EDC::currentField();
    Record *record = EDC::currentRecord();
    if (!widget || !record || record->count() == 0 || !widget->field)
        return;
    const int field = int(widget->field->getNumber(true));
    const int code = dataPage() ? dataPage()->getCurrentProbCode() : 0;
    for (QC_record *q : record->getQcList(unsigned(field))) {
        // A code of 0 accepts whichever query of the field comes first; a positive code accepts
        // only that problem.
        if (code > 0 && q->problem != code)
            continue;
        QTreeWidgetItem *item = findQcItem(stNode, record->getPatientID(), int(record->getVisitNumber()),
            int(record->getPlateNumber()), field, q->problem);
        // A query hidden by the show mode is passed over and the next one on the field is tried.
        if (item && !item->isHidden()) {
            queryTree->setItemSelected(item, true);
            queryTree->setCurrentItem(item);
            setEnableMenu(true, item);
            dataview_qc_item = item;
            return;
        }
    }
}
