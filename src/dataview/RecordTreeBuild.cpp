// Filling the record tree level by level: the sites from the study's
// centers, a site's patients from the server's patient list, a patient's
// visits and pages from the visit map and the server's record list.

#include "dataview/RecordTree.h"

#include "dataview/ImgView.h"
#include "editcheck/EcNeed.h"
#include "login/EdcUserPerm.h"
#include "model/Field.h"
#include "model/Plate.h"
#include "model/Record.h"
#include "model/Study.h"
#include "net/DB.h"
#include "tasks/EdcTask.h"
#include "util/ClientModes.h"

#include <QApplication>
#include <QLoggingCategory>
#include <QTextStream>

// Builds a four-level tree of sites, patients, visits and pages, in which an item's depth and its
// zero-padded COL_ID key tell what it stands for. __openSite requests a site's patients and then
// filters them with showPatients. A patient is first laid out with blank pages from the visit map,
// and buildKeysForPatient then lays the server's rows over that layout. Task marks and page counts
// travel up through COL_TASK and COL_INDEX, and indexPlateForPatient renumbers them once the
// visits are in place. deleteKeysForPatient empties a patient and drops the tree's pointers into
// it, which has to happen before it is laid out again.
Q_LOGGING_CATEGORY(lcTree, "ostrella.dataview")

namespace {

// The visit's plates in the entry's order: the order column's plates that
// the entry requires or offers, then the other required plates, then the
// other optional ones.
QList<int> orderedPlates(const VisitRecord *entry)
{
    QList<int> out;
    if (!entry)
        return out;
    // With an order column of 5, 3, 9, required plates 3, 4 and optional plate 5, this pass gives
    // 5, 3 and drops 9, which is neither required nor optional. The next pass adds 4, and the last
    // adds nothing because 5 is already there. The contains tests also keep a plate that is listed
    // twice from getting two pages.
    for (int p : entry->plateOrder)
        if ((entry->isReqPlate(p) || entry->isOptPlate(p)) && !out.contains(p))
            out.append(p);
    for (int p : entry->reqPlates)
        if (!out.contains(p))
            out.append(p);
    for (int p : entry->optPlates)
        if (!out.contains(p))
            out.append(p);
    return out;
}

// Position i in the result is child i of the patient, hidden visits included. insertPositionFor
// and buildKeysForPatient use a position in this list directly as a child index, so nothing may be
// filtered out or sorted here.
QList<int> childVisitNumbers(const QTreeWidgetItem *patient)
{
    QList<int> out;
    for (int i = 0; i < patient->childCount(); ++i)
        out.append(RecordTree::numberKey(patient->child(i)));
    return out;
}

} // namespace

// Returns the number of sites added, and 0 both when the user may not see the data and when the
// study has no centers. The items are inserted without a search for sites already in the tree, so
// it must be empty when this runs.
int RecordTree::buildSiteTree()
{
    if (!study || isDEdavorClient())
        return 0;
    EdcUserPerm *perm = study->getUserPerm();
    if (!perm || !perm->data_tab || study->visitMap.records.isEmpty())
        return 0;
    hasInterim = study->visitMap.hasInterimVisit();
    QList<QTreeWidgetItem *> items;
    for (const Center *c : study->centers.getCenterList()) {
        if (!c)
            continue;
        QString name = c->getName();
        if (c->isErrorMonitor())
            name += QStringLiteral(" (Error Monitor)");
        items.append(newSiteItemNP(int(c->getNumber()), name));
    }
    // The keys are padded to ten digits, so sorting them as text gives numeric order: site 7
    // becomes 0000000007 and comes before 0000000012, while plain "12" would sort before "7".
    sortItemList(&items, COL_ID, Qt::AscendingOrder);
    insertTopLevelItems(0, items);
    emit KeyListChanged(!keyViewMode);
    if (topLevelItemCount() > 0) {
        setFocus(Qt::OtherFocusReason);
        // A lone site is opened straight away, since there is nothing to choose between. This
        // happens before the site is made the current item.
        if (topLevelItemCount() == 1)
            slotAboutToExpand(topLevelItem(0));
        setCurrentItem(topLevelItem(0));
    }
    return int(items.size());
}

// For site 12 named North, mode 0x10000000 gives "Site 12", mode 0x20000000 gives "North" and any
// other value gives "Site 12 - North". Without a name each mode falls back to the number alone.
// The number-only form still carries the error monitor suffix, so that such a site can be told
// apart.
QString RecordTree::siteLabel(int site, int mode) const
{
    const Center *c = study ? study->centers.getCenter(unsigned(site)) : nullptr;
    QString name = c ? c->getName() : QString();
    if (c && c->isErrorMonitor())
        name += QStringLiteral(" (Error Monitor)");
    const QString number = tr("Site %1").arg(site);
    if (mode == 0x10000000)
        return name.contains(QLatin1String("(Error Monitor)")) ? number + QStringLiteral(" (Error Monitor)") : number;
    if (mode == 0x20000000)
        return name.isEmpty() ? number : name;
    return name.isEmpty() ? number : number + QStringLiteral(" - ") + name;
}

// Makes the item without putting it in the tree or checking for a duplicate; buildSiteTree
// collects these and inserts them together. The label follows sitePrefer, by the same rules that
// siteLabel applies to its mode argument.
RecordTreeItem *RecordTree::newSiteItemNP(int site, const QString &name)
{
    auto *item = new RecordTreeItem();
    item->setText(COL_ID, QString::asprintf("%010d", site));
    const QString number = tr("Site %1").arg(site);
    QString label;
    if (sitePrefer == 0x10000000)
        label = name.contains(QLatin1String("(Error Monitor)")) ? number + QStringLiteral(" (Error Monitor)") : number;
    else if (sitePrefer == 0x20000000)
        label = name.isEmpty() ? number : name;
    else
        label = name.isEmpty() ? number : number + QStringLiteral(" - ") + name;
    item->setText(COL_LABEL, label);
    item->setColorMode(VXtreeWidgetItem::ColorDimmed);
    setIcon(item, QStringLiteral("folder_closed_xpm"));
    return item;
}

// Finds or creates a site in the live tree. An existing item is returned as it stands, so the name
// passed in matters only for a new one.
RecordTreeItem *RecordTree::newSiteItem(int site, const QString &name)
{
    if (RecordTreeItem *found = findSite(site))
        return found;
    QList<QTreeWidgetItem *> tops;
    for (int i = 0; i < topLevelItemCount(); ++i)
        tops.append(topLevelItem(i));
    const QString key = QString::asprintf("%010d", site);
    int at = 0;
    // Walks to the first site whose key is not smaller, which keeps the order set by
    // buildSiteTree. With sites 3 and 8 present, site 5 stops at index 1; a number above them all
    // ends up last.
    while (at < tops.size() && tops.at(at)->text(COL_ID) < key)
        ++at;
    auto *item = new RecordTreeItem();
    item->setText(COL_ID, key);
    const QString number = tr("Site %1").arg(site);
    item->setText(COL_LABEL, name.isEmpty() ? number : number + QStringLiteral(" - ") + name);
    item->setColorMode(VXtreeWidgetItem::ColorDimmed);
    setIcon(item, QStringLiteral("folder_closed_xpm"));
    insertTopLevelItem(at, item);
    return item;
}

bool RecordTree::requestIDsForCenter(RecordTreeItem *site)
{
    // With requestPatients off, the patients already in the tree are taken as they are and the
    // call counts as a success. This comes before the argument checks, so even a null site returns
    // true here.
    if (!requestPatients)
        return true;
    if (!site || itemDepth(site) != 0 || !study || !study->getDB())
        return false;
    int status = 0;
    sendAndWait(study->getDB()->getIDsForCenter(this, unsigned(siteKey(site))), site, &status);
    // A 404 is taken as a site with no patient list, not as a failure, so such a site can still be
    // opened.
    return status == 200 || status == 404;
}

// Reads lines of the form id|code, adds the visible patients, then tops the site up with potential
// patients and with ids from newPatientIds that fall in this center. Blank lines and lines whose
// id is not a number are skipped. Patients are found or created by id, so reading a list twice
// adds no second node.
void RecordTree::buildIDsForCenter(QTextStream &stream, RecordTreeItem *site)
{
    stream.setEncoding(QStringConverter::Utf8);
    if (!site || itemDepth(site) != 0 || !study)
        return;
    const int number = siteKey(site);
    const Center *center = study->centers.getCenter(unsigned(number));
    EdcUserPerm *perm = study->getUserPerm();
    // A pidCount of 25 gives 10, a pidCount of 4 gives 4, and zero or less turns potential
    // patients off.
    const int wanted = qMin(study->pidCount, 10);
    qint64 highest = -1;
    while (!stream.atEnd()) {
        const QString line = stream.readLine();
        const QStringList parts = line.split(QLatin1Char('|'));
        if (parts.isEmpty() || parts.at(0).isEmpty())
            continue;
        bool ok = false;
        const qint64 id = parts.at(0).toLongLong(&ok);
        if (!ok)
            continue;
        // Rows the user may not see are dropped before they can raise "highest". The walk over the
        // ranges applies the same test to each id, so such an id cannot come back there as a
        // potential patient.
        if (perm && id >= 0 && !perm->isPatientVisible(quint64(id)))
            continue;
        // Once the server lists an id it no longer needs to be remembered as new. What is left in
        // the list is added by the loop at the end, if it belongs to this center.
        newPatientIds.removeAll(id);
        if (id < 0)
            continue;
        highest = qMax(highest, id);
        RecordTreeItem *item = newPatientItem(site, id);
        if (!item)
            continue;
        // Codes 0 to 3 index the map, so 2 gives NodeIncomplete; anything outside that range gives
        // NodeNone. A line with no second field reads as code 0 and becomes NodeLost.
        const int code = parts.value(1).toInt();
        static const NodeStatus map[] = { NodeLost, NodeFinal, NodeIncomplete, NodePending };
        setNodeStatus(item, code >= 0 && code <= 3 ? map[code] : NodeNone);
        updatePatientIcon(item, ICON_STATUS);
    }
    // Potential patients: the next unused ids of the site's ranges above
    // the highest listed, at most "pidCount" (never more than ten); a range
    // is walked by its bounds, never value by value beyond that count.
    if (center && wanted > 0) {
        int made = 0;
        // Ids the user may not see are skipped, but the walk stays bounded
        // however wide the ranges.
        int steps = 0;
        for (const Q_UINT64Range *r : center->ranges.ranges) {
            if (made >= wanted || steps >= 100000)
                break;
            // A range that ends at or below the highest listed id has no unused ids to offer.
            if (qint64(r->high) <= highest)
                continue;
            // If the highest listed id is 1005 and the range runs from 1001 to 1999, the walk
            // starts at 1006, and with ten wanted and all of them visible it stops after 1015. If
            // nothing was listed, "highest" is -1 and the walk starts at the range's own lower
            // bound.
            quint64 from = qMax<quint64>(r->low, quint64(highest + 1));
            for (quint64 id = from; id <= r->high && made < wanted && steps < 100000; ++id, ++steps) {
                if (perm && !perm->isPatientVisible(id))
                    continue;
                newPatientItem(site, qint64(id));
                ++made;
                // Leaves before the increment, because a range ending at the largest 64-bit value
                // would wrap to 0 and satisfy the loop condition again.
                if (id == r->high)
                    break;
            }
        }
    }
    for (int i = int(newPatientIds.size()) - 1; i >= 0; --i) {
        const qint64 id = newPatientIds.at(i);
        if (center && center->isPatientInCenter(quint64(id)))
            newPatientItem(site, id);
    }
}

// Finds or creates the patient and resets the item either way: the done, index and used columns
// are emptied, the task mark is worked out again and the item is unhidden. Calling it for a
// patient already laid out therefore loses its page counts until indexPlateForPatient runs.
RecordTreeItem *RecordTree::newPatientItem(RecordTreeItem *site, qint64 id)
{
    if (!site)
        return nullptr;
    // Nineteen digits hold the largest signed 64-bit id, so comparing keys as text gives numeric
    // order for ids of zero and up.
    const QString key = QString::asprintf("%019lld", static_cast<long long>(id));
    RecordTreeItem *item = findPatient(site, id);
    if (!item) {
        int at = 0;
        while (at < site->childCount() && site->child(at)->text(COL_ID) < key)
            ++at;
        item = new RecordTreeItem();
        site->insertChild(at, item);
    }
    const bool isTask = task && task->isTaskPatient(siteKey(site), id);
    item->setText(COL_ID, key);
    item->setText(COL_LABEL, QString::number(id));
    setIcon(item, isTask ? QStringLiteral("T_patient_n_xpm") : QStringLiteral("patient_n_xpm"));
    item->setText(COL_TASK, isTask ? QStringLiteral("1") : QString());
    item->setText(COL_DONE, QString());
    item->setText(COL_INDEX, QString());
    item->setText(COL_USED, QString());
    item->setColorMode(VXtreeWidgetItem::ColorDimmed);
    setItemHidden(item, false);
    return item;
}

// Creates the site too if it is not there yet; with an empty name its label is just the number.
RecordTreeItem *RecordTree::newPatientItem(int site, qint64 id)
{
    return newPatientItem(newSiteItem(site, QString()), id);
}

bool RecordTree::requestKeysForPatient(RecordTreeItem *patient)
{
    if (!patient || itemDepth(patient) != 1 || !study || !study->getDB())
        return false;
    // The blank layout comes first, so that rows handled by buildKeysForPatient find their pages
    // already in visit map order and do not have to create them one by one. As the layout is not
    // undone if the request fails, the blank pages are then still under the patient.
    newPlateItemsForPatient(patient);
    int status = 0;
    sendAndWait(study->getDB()->getKeysForPatient(this, quint64(patientKey(patient))), patient, &status);
    // A 404 means the patient has no records yet, which leaves the blank layout as a valid result.
    return status == 200 || status == 404;
}

// Places a visit among the other visits of its own map entry. With children 1, 10, 11, 30 and an
// entry that holds 10 to 19, visit 12 gives index 3, right after 11. If only 11 were there, visit
// 10 would give the index of 11. A visit with no map entry, or with no relative in the tree, goes
// to the end.
int RecordTree::insertPositionFor(RecordTreeItem *patient, int visit) const
{
    const QList<int> order = childVisitNumbers(patient);
    const VisitRecord *entry = study ? study->visitMap.getVisitRecord(visit) : nullptr;
    if (!entry)
        return int(order.size());
    int pos = -1;
    for (int i = 0; i < order.size(); ++i) {
        const int v = order.at(i);
        if (!entry->holdsVisit(v) && entry->visit != v)
            continue;
        if (v <= visit)
            pos = i + 1;
        else if (pos < 0)
            return i;
        else
            break;
    }
    return pos < 0 ? int(order.size()) : pos;
}

// Reads lines of id|visit|plate|status|level and lays each over the patient's pages, creating the
// visit or page where the blank layout has none. Afterwards it adds the next occurrence of cyclic
// visits and numbers the pages. The numbering comes last because inserted visits shift the
// positions.
void RecordTree::buildKeysForPatient(QTextStream &stream, RecordTreeItem *patient)
{
    stream.setEncoding(QStringConverter::Utf8);
    if (!patient || itemDepth(patient) != 1 || !study)
        return;
    EdcUserPerm *perm = study->getUserPerm();
    const VisitMap visitMap = study->visitMap;
    const qint64 pid = patientKey(patient);
    while (!stream.atEnd()) {
        const QStringList f = stream.readLine().split(QLatin1Char('|'));
        if (f.size() < 5)
            continue;
        bool ok = false;
        const qint64 id = f.at(0).trimmed().toLongLong(&ok);
        const int visit = f.at(1).toInt();
        const int plate = f.at(2).toInt();
        const int status = f.at(3).toInt();
        const int level = f.at(4).toInt();
        // A row of another patient is no page of this one.
        if (!ok || id != pid)
            continue;
        // Rows with these statuses get no page of their own. A blank page for the same plate, if
        // laid out, stays blank.
        if (status == 4 || status == 5 || status == 6 || status == 9)
            continue;
        // Checked before a visit is looked up or created, so that a record the user may not see
        // leaves no empty visit behind to give it away.
        if (perm && !perm->isRecordVisible(quint64(id), unsigned(visit), unsigned(plate), level))
            continue;
        RecordTreeItem *visitItem = nullptr;
        const QList<int> order = childVisitNumbers(patient);
        const int found = int(order.indexOf(visit));
        if (found >= 0) {
            visitItem = static_cast<RecordTreeItem *>(patient->child(found));
        } else {
            // The visit was not in the blank layout, so it is placed by its map entry and given
            // all its visible plates. The pages without a record then show up next to the one in
            // this row.
            visitItem = newVisitItem(patient, visit, insertPositionFor(patient, visit));
            if (visitItem)
                newOrderPlateItems(visitItem, false);
        }
        if (!visitItem)
            continue;
        RecordTreeItem *page = newPlateItem(visitItem, plate, status, level);
        // A line of a plate the study does not define is passed over; the
        // pages after it still count.
        if (!page)
            continue;
        // The level is shown only for statuses 0 to 3; for any other status the text is cleared.
        page->levelText = status >= 0 && status <= 3 ? QString::number(level) : QString();
        showVisitItem(visitItem, false, false);
        // The page open in the image view keeps its record: the view shows
        // it and its user may be changing it.
        Record *old = page->getRecord();
        if (!old || !imageView || imageView->getRecord() != old) {
            // newRecord marks what it makes as new. This row came from the server, so the mark is
            // taken off, which sets the page apart from the blank ones.
            Record *r = newRecord(pid, plate, visit, status, level);
            if (r)
                r->isNew = false;
            // The new record goes in before the old one is deleted, so that the page is not left
            // holding a deleted record.
            page->setRecord(r);
            delete old;
        }
        updatePlateIcon(page, ICON_STATUS);
    }
    for (int i = 0; i < patient->childCount(); ++i)
        updateVisitIcon(patient->child(i), ICON_STATUS);
    // The next occurrence of a used cyclic visit follows it.
    for (int i = 0; i < patient->childCount(); ++i) {
        QTreeWidgetItem *v = patient->child(i);
        const int number = numberKey(v);
        const VisitRecord *entry = visitMap.getVisitRecord(number);
        if (!entry || !entry->isRange)
            continue;
        const int next = visitMap.getNextVisit(number);
        // getNextVisit returning the same number means there is no further occurrence to add.
        if (next == number)
            continue;
        bool insert = false;
        if (i + 1 < patient->childCount()) {
            const int after = numberKey(patient->child(i + 1));
            if (after == next)
                continue;
            // A later visit of the same entry means there is a gap. If getNextVisit counts by one,
            // visits 10 and 13 get 11 first; the loop then reaches 11, finds 13 after it and adds
            // 12. When the following visit belongs to another entry, the next occurrence is added
            // only if this one has a status.
            insert = entry->holdsVisit(after) || getNodeStatus(v) != 0;
        } else {
            // The last visit has not been used yet, so no further occurrence is offered after it.
            // This is also what keeps the loop from adding one unused visit after another at the
            // end.
            if (getNodeStatus(v) == 0)
                break;
            insert = true;
        }
        if (insert)
            newVisitItemForPatient(patient, next, false, i + 1);
    }
    indexPlateForPatient(patient);
}

// Lays out the visits in firstVisits with blank pages. It appends without looking for existing
// visits, so the patient must have no children when it runs, or each visit would appear twice;
// deleteKeysForPatient leaves it in that state.
void RecordTree::newPlateItemsForPatient(RecordTreeItem *patient)
{
    if (!patient || !study)
        return;
    EdcUserPerm *perm = study->getUserPerm();
    const qint64 id = patientKey(patient);
    const int site = siteKey(patient->parent());
    QString tip;
    for (int visit : study->visitMap.firstVisits) {
        if (perm && !perm->isVisitVisible(quint64(id), unsigned(visit)))
            continue;
        const VisitRecord *entry = study->visitMap.getVisitRecord(visit);
        if (!entry || !entry->hasPlate(quint64(id)))
            continue;
        // The pages are collected before their visit exists, so that an entry whose plates are all
        // undefined or invisible to the user adds no empty visit.
        QList<QTreeWidgetItem *> pages;
        bool allDone = true;
        bool anyTask = false;
        for (int plate : orderedPlates(entry)) {
            if (!study->getPlate(unsigned(plate)))
                continue;
            if (perm && !perm->isPlateVisible(quint64(id), unsigned(visit), unsigned(plate)))
                continue;
            auto *page = new RecordTreeItem();
            const bool isTask = task && task->isTaskPlate(site, id, visit, plate, 3, 0);
            const bool done = isTask && task->isTaskCompleted(site, id, visit, plate);
            page->setText(COL_ID, QString::asprintf("%010d", plate));
            page->setText(COL_LABEL, plateLabelText(plate, visit, nullptr, true, &tip));
            page->setToolTip(COL_LABEL, tip);
            page->setLeafLevel(true);
            page->setColorMode(VXtreeWidgetItem::ColorDimmed);
            page->setRecord(newRecord(id, plate, visit, 3, 0));
            const char kind = entry->isReqPlate(plate) ? 'r' : 'o';
            setIcon(page, statusIconName(kind, 'n', isTask ? (done ? 2 : 1) : 0));
            if (isTask) {
                page->setText(COL_TASK, QStringLiteral("1"));
                anyTask = true;
                if (!done)
                    allDone = false;
            }
            pages.append(page);
        }
        if (pages.isEmpty())
            continue;
        auto *v = new RecordTreeItem(patient);
        v->setText(COL_ID, QString::asprintf("%010d", visit));
        v->setText(COL_LABEL, visitLabelText(visit, &tip));
        v->setToolTip(COL_LABEL, tip);
        v->setColorMode(VXtreeWidgetItem::ColorDimmed);
        setIcon(v, statusIconName(entry->isReqVisit() ? 'r' : 'o', 'n', anyTask ? (allDone ? 2 : 1) : 0));
        v->addChildren(pages);
        // The visit gets the number of its task pages and the patient the running sum: visits with
        // 2 and 3 task pages leave 5 on the patient. The 1 on each page is only a mark for now,
        // which indexPlateForPatient replaces with a running number.
        if (anyTask) {
            int count = 0;
            for (QTreeWidgetItem *p : pages)
                count += columnNumber(p, COL_TASK) > 0 ? 1 : 0;
            setColumnNumber(v, COL_TASK, count);
            setColumnNumber(patient, COL_TASK, columnNumber(patient, COL_TASK) + count);
        }
        // An interim visit starts hidden, and the flag makes showVisits pass over it, so that
        // changing the task view does not bring it up.
        if (entry->isInterim) {
            v->setText(COL_FLAG, QStringLiteral("1"));
            setItemHidden(v, true);
        }
    }
}

// A negative index means find or create: an existing visit gets a fresh label and is returned,
// otherwise insertPositionFor picks the place. With an index of zero or more no search is made, so
// the caller must already know that the visit is not in the tree. The new visit has no pages.
RecordTreeItem *RecordTree::newVisitItem(RecordTreeItem *patient, int visit, int index)
{
    if (!patient || !study)
        return nullptr;
    const QString key = QString::asprintf("%010d", visit);
    const VisitRecord *entry = study->visitMap.getVisitRecord(visit);
    const bool miss = study->visitMap.isMissVisit(visit);
    QString tip;
    if (index < 0) {
        for (int i = 0; i < patient->childCount(); ++i) {
            QTreeWidgetItem *c = patient->child(i);
            if (numberKey(c) == visit) {
                c->setText(COL_LABEL, visitLabelText(visit, &tip));
                c->setToolTip(COL_LABEL, tip);
                return static_cast<RecordTreeItem *>(c);
            }
        }
        index = insertPositionFor(patient, visit);
    }
    auto *item = new RecordTreeItem();
    if (index < patient->childCount())
        patient->insertChild(index, item);
    else
        patient->addChild(item);
    item->setText(COL_ID, key);
    item->setText(COL_LABEL, visitLabelText(visit, &tip));
    item->setToolTip(COL_LABEL, tip);
    item->setColorMode(VXtreeWidgetItem::ColorDimmed);
    // A visit the map requires gets 'r', another visit from the map or a miss visit gets 'o', and
    // one unknown to both gets 'u'.
    const char kind = entry && entry->isReqVisit() ? 'r' : (entry || miss) ? 'o' : 'u';
    setIcon(item, statusIconName(kind, 'n', 0));
    return item;
}

// Creates the site and patient as needed. As it goes through newPatientItem, a patient already in
// the tree has its count columns reset.
RecordTreeItem *RecordTree::newVisitItem(int site, qint64 id, int visit)
{
    return newVisitItem(newPatientItem(site, id), visit, -1);
}

// Adds a visit together with its pages, but only if the user may see it and its map entry has
// plates for this patient; otherwise it returns null and leaves the tree alone. With "needed" set,
// the visit and its pages are pinned and reported to ecNeed.
RecordTreeItem *RecordTree::newVisitItemForPatient(RecordTreeItem *patient, int visit, bool needed, int index)
{
    if (!patient || !study)
        return nullptr;
    const qint64 id = patientKey(patient);
    EdcUserPerm *perm = study->getUserPerm();
    if (perm && !perm->isVisitVisible(quint64(id), unsigned(visit)))
        return nullptr;
    const VisitRecord *entry = study->visitMap.getVisitRecord(visit);
    if (!entry || !entry->hasPlate(quint64(id)))
        return nullptr;
    RecordTreeItem *item = newVisitItem(patient, visit, index);
    if (!item)
        return nullptr;
    if (ecNeed && needed)
        ecNeed->addNeedData(QString::number(visit), QString(), false, false);
    item->pinned = needed;
    newOrderPlateItems(item, needed);
    return item;
}

// Finds or creates the page and refreshes its label, icon and task mark. It does not attach a
// record, so a caller that creates a page has to set one. A new page is added at the end of the
// visit, while an existing one keeps its place.
RecordTreeItem *RecordTree::newPlateItem(RecordTreeItem *visit, int plate, int status, int level)
{
    if (!study || !study->getPlate(unsigned(plate))) {
        qCDebug(lcTree, "Error: invalid plate number %d", plate);
        return nullptr;
    }
    if (!visit)
        return nullptr;
    const int visitNumber = numberKey(visit);
    RecordTreeItem *item = findPlate(visit, plate);
    if (!item)
        item = new RecordTreeItem(visit);
    const int site = siteKey(visit->parent() ? visit->parent()->parent() : nullptr);
    const qint64 id = patientKey(visit->parent());
    const bool isTask = task && task->isTaskPlate(site, id, visitNumber, plate, status, level);
    const bool done = isTask && task->isTaskCompleted(site, id, visitNumber, plate);
    item->setText(COL_ID, QString::asprintf("%010d", plate));
    QString tip;
    item->setText(COL_LABEL, plateLabelText(plate, visitNumber, nullptr, true, &tip));
    item->setToolTip(COL_LABEL, tip);
    item->setLeafLevel(true);
    item->setColorMode(VXtreeWidgetItem::ColorDimmed);
    const VisitRecord *entry = study->visitMap.getVisitRecord(visitNumber);
    char kind = 'u';
    if (entry && entry->isReqPlate(plate))
        kind = 'r';
    else if (entry && (entry->isOptPlate(plate) || entry->isMissPlate(plate)))
        kind = 'o';
    setIcon(item, statusIconName(kind, 'n', isTask ? (done ? 2 : 1) : 0));
    markTaskPlate(item, isTask);
    return item;
}

RecordTreeItem *RecordTree::newPlateItem(RecordTreeItem *patient, int visit, int plate, int status, int level)
{
    return newPlateItem(newVisitItem(patient, visit, -1), plate, status, level);
}

RecordTreeItem *RecordTree::newPlateItem(int site, qint64 id, int visit, int plate, int status, int level)
{
    return newPlateItem(newPatientItem(site, id), visit, plate, status, level);
}

// Fills in the plates the visit lacks, each with a blank record, and leaves the records of
// existing pages alone. The pin state is written to old and new pages alike, so a call with "pin"
// false also unpins them.
void RecordTree::newOrderPlateItems(RecordTreeItem *visit, bool pin)
{
    if (!visit || !study)
        return;
    const int number = numberKey(visit);
    const qint64 id = patientKey(visit->parent());
    EdcUserPerm *perm = study->getUserPerm();
    const VisitRecord *entry = study->visitMap.getVisitRecord(number);
    if (!entry)
        return;
    for (int plate : orderedPlates(entry)) {
        if (!study->getPlate(unsigned(plate))) {
            qCDebug(lcTree, "Error: invalid plate number %d specified in VXvisit_map.", plate);
            continue;
        }
        if (perm && !perm->isPlateVisible(quint64(id), unsigned(number), unsigned(plate)))
            continue;
        RecordTreeItem *item = findPlate(visit, plate);
        if (!item) {
            item = newPlateItem(visit, plate, 0, 0);
            if (!item)
                continue;
            item->setRecord(newRecord(id, plate, number, 3, 0));
        }
        if (ecNeed && pin)
            ecNeed->addNeedData(QString::number(number), QString::number(plate), false, false);
        item->pinned = pin;
    }
}

// Numbers the pages across the visible visits. Two visits of 3 and 2 pages get pages 1 to 3 and 4
// to 5, with 3 and 5 on the visits and 5 on the patient. A hidden visit uses up no numbers, but a
// hidden page in a visible visit does. It can be run again whenever visits change, since a task
// page stays above zero and is simply renumbered.
void RecordTree::indexPlateForPatient(RecordTreeItem *patient)
{
    if (!patient)
        return;
    int plates = 0;
    int tasks = 0;
    for (int i = 0; i < patient->childCount(); ++i) {
        QTreeWidgetItem *v = patient->child(i);
        if (isItemHidden(v))
            continue;
        for (int j = 0; j < v->childCount(); ++j) {
            QTreeWidgetItem *p = v->child(j);
            setColumnNumber(p, COL_INDEX, plates + j + 1);
            if (columnNumber(p, COL_TASK) > 0)
                setColumnNumber(p, COL_TASK, ++tasks);
        }
        plates += v->childCount();
        setColumnNumber(v, COL_INDEX, plates);
        // A visit's "Task" column stays its own count of task pages, so that
        // its done test compares like with like.
    }
    setColumnNumber(patient, COL_INDEX, plates);
    setColumnNumber(patient, COL_TASK, tasks);
}

// Makes an unsaved record with its seven leading fields filled in and default values in the rest.
// It returns null for a plate the study does not define. The record is allocated here and handed
// to the caller, who has to keep or delete it.
Record *RecordTree::newRecord(qint64 id, int plate, int visit, int status, int level) const
{
    Plate *def = study ? study->getPlate(unsigned(plate)) : nullptr;
    if (!def)
        return nullptr;
    QList<Field *> &fields = def->getFieldList(false);
    const int count = def->recordFieldCount();
    auto *r = new Record(count);
    r->setField(0, status);
    r->setField(1, level);
    r->setField(2, QStringLiteral("0000/0000000"));
    r->setField(3, study->getNumber());
    r->setField(4, plate);
    r->setField(5, visit);
    r->setField(6, static_cast<long long>(id));
    for (Field *f : fields) {
        if (!f)
            continue;
        const int index = int(f->getNumber(true));
        // The first seven fields are set above and the last three are left alone. With 20 fields,
        // only 7 to 16 can get a default here.
        if (index < 7 || index >= count - 3)
            continue;
        // A constant field takes its fixed value whatever its type. Fields of type 5 or 6 take the
        // value their codings hold under 0, or plain 0 if there is none; other fields are left as
        // the new record has them.
        if (f->isConstant()) {
            r->setField(unsigned(index), f->getConstantValue());
        } else if (f->getType() == 5 || f->getType() == 6) {
            FieldCodings *c = f->getCodings();
            r->setField(unsigned(index), int(c && c->values.contains(0) ? c->values.value(0) : 0));
        }
    }
    r->isNew = true;
    return r;
}

void RecordTree::showPatients(RecordTreeItem *site)
{
    if (!site)
        return;
    const int number = siteKey(site);
    const bool taskSite = task && task->isTaskSite(number);
    const bool allRecords = !task || int(task->getSelectMode()) == 0;
    int shown = 0;
    for (int i = 0; i < site->childCount(); ++i) {
        QTreeWidgetItem *p = site->child(i);
        const qint64 id = patientKey(p);
        // The task narrows the list only if the task view is on, this site is in the task and the
        // select mode is not 0. A patient in the task passes in any case, but showMode still
        // applies to it.
        const bool filter = (task && task->isTaskPatient(number, id)) || !taskView || !taskSite || allRecords;
        bool hide = isItemHidden(p);
        if (!filter) {
            hide = true;
        } else {
            const int st = getNodeStatus(p);
            switch (showMode) {
            case EDC_DataShowAllPatient:
                hide = false;
                break;
            case EDC_DataShowPotential:
                hide = st != 0;
                break;
            case EDC_DataShowEnroll:
                hide = st == 0;
                break;
            case EDC_DataShowComplete:
                hide = !(st == 2 || st == 5);
                break;
            case EDC_DataShowIncomplete:
                hide = !(st == 3 || st == 4);
                break;
            default:
                break;
            }
        }
        if (hide != isItemHidden(p))
            setItemHidden(p, hide);
        if (!hide)
            ++shown;
    }
    QString text;
    // An open page takes priority, so the message gives its position, such as "1001 - 4 of 9",
    // even if no patient matches. The task view uses the task numbers for a task page. With no
    // page open and some patients shown, an empty text is sent, which replaces any earlier
    // message.
    if (plateItem) {
        const QTreeWidgetItem *pat = plateItem->parent() ? plateItem->parent()->parent() : nullptr;
        if (taskView && columnNumber(plateItem, COL_TASK) > 0)
            text = tr("%1 - %2 of %3 selected")
                       .arg(patientKey(pat))
                       .arg(columnNumber(plateItem, COL_TASK))
                       .arg(columnNumber(pat, COL_TASK));
        else
            text = tr("%1 - %2 of %3")
                       .arg(patientKey(pat))
                       .arg(columnNumber(plateItem, COL_INDEX))
                       .arg(columnNumber(pat, COL_INDEX));
    } else if (shown == 0) {
        text = tr("No matching patients");
    }
    emit TaskMessage(text);
}

// Clears only the site's task and done columns, and only if clearSiteCounts is set; the patients
// stay in the tree.
void RecordTree::deleteIDsForCenter(RecordTreeItem *site)
{
    if (!site || !clearSiteCounts)
        return;
    site->setText(COL_TASK, QString());
    site->setText(COL_DONE, QString());
}

void RecordTree::deleteKeysForPatient(RecordTreeItem *patient)
{
    if (!patient || itemDepth(patient) != 1)
        return;
    const QCursor *shown = QApplication::overrideCursor();
    // The cursor is set only if a wait cursor is not already up, and restored only if it was set
    // here, so that a caller's own override stays in place.
    const bool setCursor = !shown || shown->shape() != Qt::WaitCursor;
    if (setCursor)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    // The open page, locked items and remembered task page may live here.
    for (RecordTreeItem **p : { &plateItem, &lockedPlate, &viewOnlyVisit, &prevPlNode }) {
        // A visit has the patient as its parent and a page has it as its grandparent, so both
        // levels are tested. Pointers into other patients are kept.
        if (*p && (*p)->parent() && ((*p)->parent() == patient || (*p)->parent()->parent() == patient))
            *p = nullptr;
    }
    if (lockedNode && lockedNode->parent() == patient)
        lockedNode = nullptr;
    // Taking the children out first means the tree no longer refers to them while they are being
    // deleted.
    qDeleteAll(patient->takeChildren());
    patient->setText(COL_TASK, QString());
    patient->setText(COL_DONE, QString());
    if (setCursor)
        QApplication::restoreOverrideCursor();
}

// Brings visit visibility in line with the task view. A hidden visit comes back only if neither
// ecHidden nor needHidden holds it and the task does not rule it out. A visible one is hidden only
// when the task view is on and the patient is in the task but the visit is not.
void RecordTree::showVisits(RecordTreeItem *patient)
{
    if (!patient)
        return;
    const bool taskPatient = task && task->isTaskPatient(siteKey(patient->parent()), patientKey(patient));
    for (int i = 0; i < patient->childCount(); ++i) {
        auto *v = static_cast<RecordTreeItem *>(patient->child(i));
        if (columnNumber(v, COL_FLAG) > 0)
            continue;
        const bool taskVisit = isTaskVisit(v);
        const bool outOfTask = taskPatient && !taskVisit && taskView;
        if (isItemHidden(v)) {
            if (!v->ecHidden && !v->needHidden && !outOfTask)
                setItemHidden(v, false);
        } else if (outOfTask) {
            setItemHidden(v, true);
        }
    }
}

// Applies the same idea to pages, but narrows them only in a visit that belongs to the task. In
// any other visit the pages not held back by ecHidden or needHidden are shown.
void RecordTree::showPlates(RecordTreeItem *visit)
{
    if (!visit)
        return;
    const bool taskVisit = isTaskVisit(visit);
    for (int i = 0; i < visit->childCount(); ++i) {
        auto *p = static_cast<RecordTreeItem *>(visit->child(i));
        const bool taskPlate = isTaskPlate(p);
        if (isItemHidden(p)) {
            if (!p->ecHidden && !p->needHidden && (taskPlate || !taskVisit || !taskView))
                setItemHidden(p, false);
        } else if (taskVisit && !taskPlate && taskView) {
            setItemHidden(p, true);
        }
    }
}

bool RecordTree::__openVisit(QTreeWidgetItem *visit)
{
    if (!visit || itemDepth(visit) != 2)
        return false;
    // Page visibility is settled before the visit expands, so that it opens with the right pages
    // showing.
    showPlates(static_cast<RecordTreeItem *>(visit));
    if (!isItemExpanded(visit)) {
        setItemExpanded(visit, true);
        updateVisitIcon(visit, ICON_STATUS);
    }
    return true;
}

// Needs an expanded patient. With TRAV_ALL it looks at each visit; otherwise visits outside the
// task only get their icon refreshed. It returns true even if no visit could be opened.
bool RecordTree::openAllVisits(QTreeWidgetItem *patient, TravSpec spec)
{
    if (!patient || itemDepth(patient) != 1 || !isItemExpanded(patient))
        return false;
    for (int i = 0; i < patient->childCount(); ++i) {
        QTreeWidgetItem *v = patient->child(i);
        if (spec != TRAV_ALL && !isTaskVisit(v)) {
            updateVisitIcon(v, ICON_STATUS);
            continue;
        }
        bool any = false;
        for (int j = 0; j < v->childCount() && !any; ++j) {
            QTreeWidgetItem *p = v->child(j);
            any = !isItemHidden(p) && (spec == TRAV_ALL || isTaskPlate(p));
        }
        // A visit with no visible page that fits "spec" is hidden, not opened empty. The test uses
        // the page visibility from before showPlates runs, since __openVisit calls that only
        // afterwards.
        if (!any)
            setItemHidden(v, true);
        if (!isItemHidden(v))
            __openVisit(v);
    }
    return true;
}

void RecordTree::slotOpenAllVisit()
{
    if (patientItem && isItemExpanded(patientItem))
        openAllVisits(patientItem, TRAV_ALL);
}

// Opens one visit of the current patient and ignores one that is already open, belongs to another
// patient or is held back by ecHidden or needHidden.
void RecordTree::openTriggerVisit(QTreeWidgetItem *visit)
{
    if (!patientItem || !isItemExpanded(patientItem) || !visit || isItemExpanded(visit)
        || visit->parent() != patientItem)
        return;
    auto *v = static_cast<RecordTreeItem *>(visit);
    if (v->ecHidden || v->needHidden)
        return;
    __openVisit(visit);
}

bool RecordTree::__openSite(QTreeWidgetItem *item)
{
    if (!item || itemDepth(item) != 0)
        return false;
    auto *site = static_cast<RecordTreeItem *>(item);
    const int number = siteKey(site);
    emit RunLongJob(true);
    // Set before the request, so the permissions already refer to this site while its patients are
    // being fetched. It is not put back if the request fails.
    if (study && study->getUserPerm())
        study->getUserPerm()->currentSite = number;
    // The long job signal has to be ended on this path as well, or its listeners would never hear
    // that the job is over. The site stays closed.
    if (!requestIDsForCenter(site)) {
        emit RunLongJob(false);
        return false;
    }
    // The patients are filtered before the site expands, so that those to be hidden do not show up
    // first.
    showPatients(site);
    if (!isItemExpanded(site))
        setItemExpanded(site, true);
    setIcon(site, QStringLiteral("folder_open_xpm"));
    if (dataMenu && isTaskSite(site) && !isSiteTaskDone(site))
        dataMenu->setEnablePatientNext(true);
    emit RunLongJob(false);
    emit KeyListChanged(!keyViewMode);
    return true;
}
