/*
 * Shows a study's sites as top-level rows and their patients as child rows, and turns menu picks,
 * keys and double clicks on them into signals that open a patient, a visit or the queries.
 * Expanding a site sends a request for its patient ids and waits in a nested event loop; the
 * answer comes back through event(), which fills in the rows and then ends the wait. Hidden
 * columns carry the data behind each row: the padded key it is sorted and found by, its status and
 * its last query count. Rows must stay in key order, because lookup is a binary search. The last
 * site acted on and the last show mode applied are file-wide, so setStudy and the destructor let
 * go of a site row before its tree deletes it.
 */
#include "dataview/PatientForm.h"

#include "dataview/DataForm.h"
#include "dataview/RecordTree.h"
#include "login/EdcUserPerm.h"
#include "model/CenterList.h"
#include "model/Study.h"
#include "net/DB.h"
#include "net/DBEvent.h"
#include "net/VXeventLoop.h"
#include "widgets/MesgForm.h"
#include "widgets/VXtreeWidget.h"

#include <QCursor>
#include <QHeaderView>
#include <QLayout>
#include <QMenu>
#include <QTextStream>
#include <QVBoxLayout>

namespace {

// The site last expanded, collapsed or chosen, and the show mode last
// applied: one each for the whole program run, as the view is one.
QTreeWidgetItem *s_currentSite = nullptr;
// The value -1 stands for no mode applied: newPatientItem sets it so that the next showPatient
// runs over the rows even when the mode is the same.
int s_lastShowMode = 0;

// The patient ids after the highest listed one that a site offers.
constexpr int UnusedIdsShown = 5;

// Zero padding makes text order equal number order for ids from 0 up: 7 becomes "0000000007" and
// sorts before "0000000012", whereas a plain "7" would sort after "12".
QString siteKey(int site)
{
    return QString::asprintf("%010d", site);
}

// Nineteen digits is the width of the largest qint64, so no positive patient id outgrows the
// padding and text order stays number order.
QString patientKey(qint64 patient)
{
    return QString::asprintf("%019lld", static_cast<long long>(patient));
}

// The row under the parent (the top level when null) whose key column holds
// the key, or the position where a row with that key belongs.
QTreeWidgetItem *findByKey(QTreeWidget *tree, QTreeWidgetItem *parent, const QString &key, int *insertAt)
{
    // Binary search over rows sorted by ascending key. With keys for 3, 7 and 12 and a search for
    // 9, row 1 (7) is too small, row 2 (12) too large, and the search ends at 2, the place between
    // them.
    int lo = 0;
    int hi = parent ? parent->childCount() : tree->topLevelItemCount();
    while (lo < hi) {
        const int mid = lo + (hi - lo) / 2;
        QTreeWidgetItem *row = parent ? parent->child(mid) : tree->topLevelItem(mid);
        const int cmp = row->text(PatientForm::COL_ID).compare(key);
        if (cmp == 0)
            return row;
        if (cmp < 0)
            lo = mid + 1;
        else
            hi = mid;
    }
    // The position is written only on a miss; on a hit the caller's value stays as it was.
    if (insertAt)
        *insertAt = lo;
    return nullptr;
}

// The patient picture and text colour of a node status.
const char *patientIconName(int status)
{
    // Statuses 1 and 3 share a picture, and an unknown status is drawn like status 0.
    switch (status) {
    case 0:
        return "patient_n_xpm";
    case 1:
    case 3:
        return "patient_i_xpm";
    case 2:
        return "patient_f_xpm";
    case 4:
        return "patient_p_xpm";
    case 5:
        return "patient_l_xpm";
    default:
        return "patient_n_xpm";
    }
}

} // namespace

PatientForm::PatientForm(PatientMenu *menu, QWidget *parent)
    : ViewPage(menu, parent)
    , menu(menu)
{
    setupUi(this);
    setAutoFillBackground(true);
    if (layout()) {
        layout()->setContentsMargins(0, 0, 0, 0);
        layout()->setSpacing(0);
    }

    tree = new VXtreeWidget(patientFm, false);
    tree->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    auto *box = new QVBoxLayout(patientFm);
    box->setContentsMargins(1, 1, 1, 1);
    box->setSpacing(1);
    box->addWidget(tree);
    patientFm->setLineWidth(0);

    tree->setColumnCount(COL_COUNT);
    tree->setHeaderLabels({ tr("Site / Patient"), tr("First Visit"), tr("Last Visit"), tr("Next Visit"), tr("Queries"),
        tr("Problem"), tr("ID"), tr("Used") });
    // These columns are storage, not display: COL_ID holds the padded key, COL_USED the node
    // status and COL_PROBLEM the latest query count that the show mode filters on.
    for (int c : { COL_PROBLEM, COL_ID, COL_USED })
        tree->setColumnHidden(c, true);
    tree->setAlternatingRowColors(true);
    tree->setContextMenuPolicy(Qt::CustomContextMenu);
    tree->setRootIsDecorated(false);
    // The widget must not reorder rows itself: findByKey relies on the key order that the insert
    // positions produce.
    tree->setSortingEnabled(false);
    QHeaderView *header = tree->header();
    header->setSortIndicatorShown(false);
    header->setSectionsMovable(false);
    header->setSectionsClickable(false);
    header->setStretchLastSection(false);
    header->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);

    connect(tree, &QWidget::customContextMenuRequested, this, &PatientForm::slotContextMenuRequested);
    connect(tree, &VXtreeWidget::AboutToChange, this, &PatientForm::slotAboutToChange);
    connect(tree, &VXtreeWidget::AboutToCollapse, this, &PatientForm::slotAboutToCollapse);
    connect(tree, &VXtreeWidget::AboutToExpand, this, &PatientForm::slotAboutToExpand);
    connect(tree, &VXtreeWidget::ReturnPressed, this, &PatientForm::slotReturnPressed);
    connect(tree, &VXtreeWidget::DoubleClicked, this, &PatientForm::slotDoubleClicked);

    if (menu) {
        // Close and exit reach the page through its base; the move to
        // another view asks the Data view first.
        disconnect(menu, &ViewMenuSet::GotoEdcTab, this, &ViewPage::slotGotoEdcTab);
        connect(menu, &ViewMenuSet::GotoEdcTab, this, &PatientForm::slotGotoEdcTab);
        connect(menu, &PatientMenu::FileSave, this, &PatientForm::slotSave);
        connect(menu, &PatientMenu::FilePrint, this, &PatientForm::slotPrint);
        connect(menu, &PatientMenu::ShowPatient, this, &PatientForm::slotShowPatient);
        connect(menu, &PatientMenu::AddNewPatient, this, &PatientForm::slotAddPatient);
        connect(menu, &PatientMenu::GoToPatient, this, &PatientForm::slotGoToPatient);
        connect(menu, &PatientMenu::GoToFirstVisit, this, &PatientForm::slotGoToFirstVisit);
        connect(menu, &PatientMenu::GoToNextVisit, this, &PatientForm::slotGoToNextVisit);
        connect(menu, &PatientMenu::GoToLastVisit, this, &PatientForm::slotGoToLastVisit);
        connect(menu, &PatientMenu::GoToQuery, this, &PatientForm::slotGoToQuery);
        showMode = menu->currentMode();
        // No row is chosen yet, so the patient actions start disabled; slotAboutToChange and the
        // expand and collapse slots set them from then on.
        menu->setEnablePatientMenu(false, false, false, false, false, false);
    }

    waitLoop = new VXeventLoop(this);
    // requestIDsForCenter waits in this loop, and event() emits RequestProcessed to end it, so a
    // path there that settles the awaited request without emitting would leave the wait running.
    connect(this, &PatientForm::RequestProcessed, waitLoop, &VXeventLoop::slotQuit);
}

PatientForm::~PatientForm()
{
    // The static pointer outlives this view. It is cleared only when the row belongs to this tree,
    // so closing one view leaves another view's site alone.
    if (s_currentSite && s_currentSite->treeWidget() == tree)
        s_currentSite = nullptr;
    delete waitLoop;
}

QTreeWidgetItem *PatientForm::currentSiteItem() const
{
    // Another Patients view (tests make several) keeps its own rows.
    return s_currentSite && s_currentSite->treeWidget() == tree ? s_currentSite : nullptr;
}

void PatientForm::setCurrentSite(QTreeWidgetItem *site)
{
    s_currentSite = site;
}

// May stay null: slotGotoEdcTab then changes the view without asking the Data view.
void PatientForm::setDataWin(DataForm *form)
{
    dataWin = form;
}

void PatientForm::setStudy(Study *s)
{
    study = s;
    ViewPage::setStudy(s);
    // This has to come before tree->clear(), which deletes the rows: currentSiteItem reads the
    // row's own tree and must not meet a deleted row.
    if (currentSiteItem())
        s_currentSite = nullptr;
    deleteOnCollapse = true;
    requestOnExpand = true;
    // Requests sent for the former study hold pointers to rows about to be deleted. With the
    // entries gone, a late answer finds no site row to fill.
    pendingRequests.clear();
    waitLoop->setDB(s ? s->getDB() : nullptr);
    if (menu)
        showMode = menu->currentMode();
    tree->clear();
    buildSiteTree();
}

int PatientForm::getNodeStatus(const QTreeWidgetItem *item)
{
    // The status lives as text in the hidden column, so a null row and a row never given a status
    // both read as 0.
    return item ? item->text(COL_USED).toInt() : 0;
}

void PatientForm::setNodeStatus(QTreeWidgetItem *item, int status)
{
    if (item)
        item->setText(COL_USED, QString::number(status));
}

QIcon PatientForm::icon(const QString &name)
{
    // One picture serves every row that shows it.
    auto it = icons.constFind(name);
    if (it == icons.constEnd())
        it = icons.insert(name, RecordTree::treeIcon(name));
    return *it;
}

void PatientForm::setFolderIcon(QTreeWidgetItem *site, bool open)
{
    if (site)
        site->setIcon(
            COL_PATIENT, icon(open ? QStringLiteral("folder_open_xpm") : QStringLiteral("folder_closed_xpm")));
}

// Leaves the tree empty without a study, without the right to the patient tab, or when the study
// has no visit map records. Otherwise it adds one row per site, error monitor sites left out.
void PatientForm::buildSiteTree()
{
    if (!study)
        return;
    const EdcUserPerm *perm = study->getUserPerm();
    if (!perm || !perm->patient_tab || study->visitMap.records.isEmpty())
        return;
    const CenterList sites = study->centers;
    for (const Center *listed : sites.getCenterList()) {
        const Center *c = listed ? sites.getCenter(listed->getNumber()) : nullptr;
        if (!c || c->isErrorMonitor())
            continue;
        newSiteItem(int(c->getNumber()), c->getName());
    }
    const int count = tree->topLevelItemCount();
    if (count < 1)
        return;
    setFocus();
    // A lone site is opened at once, which sends its list request and waits for the answer here;
    // with several sites only the first is made current and nothing is requested.
    if (count == 1)
        slotAboutToExpand(tree->topLevelItem(0));
    else
        tree->setCurrentItem(tree->topLevelItem(0));
    for (int c = COL_PATIENT; c <= COL_QUERIES; ++c)
        tree->resizeColumnToContents(c);
}

// Returns the existing row when the site is already listed, so a number met twice gives one row
// and keeps its first name. A new row goes in at the position the failed search reports, which
// keeps the key order.
VXtreeWidgetItem *PatientForm::newSiteItem(int site, const QString &name)
{
    const QString key = siteKey(site);
    int at = 0;
    if (QTreeWidgetItem *row = findByKey(tree, nullptr, key, &at))
        return static_cast<VXtreeWidgetItem *>(row);
    auto *item = new VXtreeWidgetItem();
    item->setText(COL_ID, key);
    const QString number = tr("Site %1").arg(site);
    item->setText(COL_PATIENT, name.isEmpty() ? number : number + QStringLiteral(" - ") + name);
    setFolderIcon(item, false);
    tree->insertTopLevelItem(at, item);
    return item;
}

// Finds or makes the row, so callers may pass the same id repeatedly: buildIDsForCenter does so
// when its range walk meets ids the reply already listed, and their status is kept. A new row has
// no status text, which reads as 0, and its picture and dimmed colour match that status.
VXtreeWidgetItem *PatientForm::newPatientItem(QTreeWidgetItem *site, qint64 patient)
{
    if (!site)
        return nullptr;
    const QString key = patientKey(patient);
    int at = 0;
    if (QTreeWidgetItem *row = findByKey(tree, site, key, &at))
        return static_cast<VXtreeWidgetItem *>(row);
    auto *item = new VXtreeWidgetItem();
    item->setText(COL_ID, key);
    item->setText(COL_PATIENT, QString::number(patient));
    item->setIcon(COL_PATIENT, icon(QStringLiteral("patient_n_xpm")));
    item->setColorMode(VXtreeWidgetItem::ColorDimmed);
    site->insertChild(at, item);
    // Rows made now have not seen the show mode yet.
    s_lastShowMode = -1;
    return item;
}

void PatientForm::updatePatientIcon(QTreeWidgetItem *item)
{
    if (!item || VXtreeWidget::itemDepth(item) != 1)
        return;
    const int status = getNodeStatus(item);
    item->setIcon(COL_PATIENT, icon(QString::fromLatin1(patientIconName(status))));
    // The cast holds because newSiteItem and newPatientItem make every row as a VXtreeWidgetItem.
    // Statuses 0 and 1 are dimmed, all others drawn normally.
    static_cast<VXtreeWidgetItem *>(item)->setColorMode(
        status == 0 || status == 1 ? VXtreeWidgetItem::ColorDimmed : VXtreeWidgetItem::ColorNormal);
}

// Sends the request for a site's ids and returns only when it is settled, true when the site may
// be opened. With requestOnExpand off the rows already present are used and nothing is sent.
bool PatientForm::requestIDsForCenter(QTreeWidgetItem *site)
{
    if (!requestOnExpand)
        return true;
    if (!site || VXtreeWidget::itemDepth(site) != 0)
        return false;
    DB *db = study ? study->getDB() : nullptr;
    if (!db)
        return false;
    const int number = site->text(COL_ID).toInt();
    // Cleared before the request because buildIDsForCenter sets it during the wait; -1 means the
    // walk was not cut short, and site 0 remains a valid value.
    walkStoppedAtSite = -1;
    const quint16 id = db->getIDsForCenter(this, unsigned(number));
    // The answer arrives as an event, handled once the loop below runs, so the id is registered
    // before event() looks it up.
    pendingRequests.insert(id, site);
    const int status = waitLoop->exec(QEventLoop::ExcludeUserInputEvents, true);
    // A wait ended by a lost connection leaves no request behind.
    pendingRequests.remove(id);
    // The warning is held back until the wait is over, so the message does not open while event()
    // is still handling the answer.
    if (walkStoppedAtSite >= 0) {
        MesgForm::warning(this, QStringLiteral("Ostrella") + tr(" - Patients"),
            tr("Site %1 has more patient ids than can be listed. The list stops after %2 ids.")
                .arg(walkStoppedAtSite)
                .arg(MaxWalkRows));
        walkStoppedAtSite = -1;
    }
    // A 404 counts as success: the site still opens, with whatever rows it has.
    return status == 200 || status == 404;
}

bool PatientForm::event(QEvent *e)
{
    if (e->type() != DBEvent::EventType)
        return ViewPage::event(e);
    auto *ev = static_cast<DBEvent *>(e);
    const quint16 id = ev->requestId;
    // A late answer to a request no longer awaited must not end the wait
    // of the one that is: it ends a wait only when nothing else is pending.
    const bool awaited = pendingRequests.contains(id) || pendingRequests.isEmpty();
    // A bare status other than 200, with no content type, settles the request without touching the
    // rows.
    if (ev->contentType.isEmpty() && ev->status != 200) {
        pendingRequests.remove(id);
        if (awaited)
            emit RequestProcessed(ev->status);
        return true;
    }
    if (ev->contentType == QLatin1String("vessaro/patientlist")) {
        QTreeWidgetItem *site = pendingRequests.value(id, nullptr);
        // The site row is looked for by address only: a cleared tree no
        // longer holds it.
        if (site && ev->status == 200 && tree->indexOfTopLevelItem(site) >= 0) {
            QByteArray body = ev->bodyBytes();
            QTextStream in(&body, QIODevice::ReadOnly);
            // The rows are complete before RequestProcessed is emitted, so requestIDsForCenter
            // returns to a filled site.
            buildIDsForCenter(in, site);
        }
        pendingRequests.remove(id);
        if (awaited)
            emit RequestProcessed(ev->status);
    } else if (pendingRequests.contains(id)) {
        // An answer of another kind to the list request would otherwise
        // leave the wait running until the user gives up.
        pendingRequests.remove(id);
        // A 200 of the wrong kind is passed on as 500, because requestIDsForCenter would take 200
        // as success and open the site without its list.
        emit RequestProcessed(ev->status == 200 ? 500 : ev->status);
    }
    return false;
}

// Works in two passes: first the patients named in the reply, one "id|code" line each, then the
// ids of the site's own ranges, which add dimmed rows for patients the reply did not list. An
// unknown site gets the first pass only.
void PatientForm::buildIDsForCenter(QTextStream &stream, QTreeWidgetItem *site)
{
    if (!site || VXtreeWidget::itemDepth(site) != 0 || !study)
        return;
    stream.setEncoding(QStringConverter::Utf8);
    const int number = site->text(COL_ID).toInt();
    const Center *center = study->centers.getCenter(unsigned(number));
    EdcUserPerm *perm = study->getUserPerm();
    // The site tests of the rights stand for this site while its ids are
    // checked, whichever site another view has open.
    const int heldSite = perm ? perm->currentSite : -1;
    // isPatientVisible is asked below with this site set. The former site is put back at the end,
    // so a return added between the two must restore it as well.
    if (perm)
        perm->currentSite = number;
    auto visible = [perm](quint64 id) { return !perm || perm->isPatientVisible(id); };

    qint64 highest = 0;
    while (!stream.atEnd()) {
        const QStringList fields = stream.readLine().split(QLatin1Char('|'));
        const qint64 id = fields.value(0).toLongLong();
        // An empty or non-numeric id reads as 0 and is skipped together with negative ids and
        // patients the user may not see.
        if (id <= 0 || !visible(quint64(id)))
            continue;
        highest = qMax(highest, id);
        QTreeWidgetItem *row = newPatientItem(site, id);
        // Maps reply codes to node statuses: the line "1042|1" gives patient 1042 status 2, shown
        // with patient_f_xpm in the normal colour. A missing code reads as 0 and gives status 5; a
        // code outside 0 to 3 gives status 0.
        static const int byCode[] = { 5, 2, 3, 4 };
        const int code = fields.value(1).toInt();
        setNodeStatus(row, code >= 0 && code <= 3 ? byCode[code] : 0);
        updatePatientIcon(row);
    }

    // The ids of the site's ranges up to the highest listed one, then a few
    // unused ones. The walk never runs value by value through ids the user
    // cannot see beyond the row limit, and stops with a message past it.
    if (center) {
        // The counters run on across all ranges of the site. With 1005 the highest id listed and a
        // range of 1001 to 1100, rows are made for 1001 to 1010: five ids beyond 1005, then the
        // walk stops. With nothing listed, the first five visible ids are offered.
        int beyond = 0;
        int walked = 0;
        int skipped = 0;
        bool stop = false;
        for (const Q_UINT64Range *r : center->ranges.ranges) {
            if (stop)
                break;
            quint64 id = r->low;
            while (!stop) {
                // Patient id 0 names nobody, as in the reply.
                if (id > 0 && visible(id)) {
                    // The id that passes the limit gets no row; the site number is noted for the
                    // warning in requestIDsForCenter.
                    if (++walked > MaxWalkRows) {
                        walkStoppedAtSite = number;
                        stop = true;
                        break;
                    }
                    newPatientItem(site, qint64(id));
                    if (qint64(id) > highest && ++beyond >= UnusedIdsShown) {
                        stop = true;
                        break;
                    }
                } else if (++skipped > MaxWalkRows) {
                    walkStoppedAtSite = number;
                    stop = true;
                    break;
                }
                // Tested before the id is raised, so a range that ends at the largest 64-bit value
                // cannot wrap round to 0 and go on.
                if (id >= r->high)
                    break;
                quint64 next = id + 1;
                // Ids outside every patient range of the user's roles are
                // never visible: jump to the next such range.
                if (perm && !perm->allPatients && !visible(next) && !perm->patientRanges.isInRange(next)) {
                    // Looks for the lowest range start above next. With the user's ranges 100 to
                    // 199 and 500 to 599 and next at 200, the walk goes on at 500. Zero can mark
                    // "none found" because a start must be greater than next, which is at least 1.
                    quint64 jump = 0;
                    for (const Q_UINT64Range *own : perm->patientRanges.ranges)
                        if (own->low > next && (jump == 0 || own->low < jump))
                            jump = own->low;
                    // No range of the user's begins inside the rest of this site range, so the
                    // walk turns to the site's next range.
                    if (jump == 0 || jump > r->high)
                        break;
                    next = jump;
                }
                id = next;
            }
        }
    }
    if (perm)
        perm->currentSite = heldSite;
}

void PatientForm::deleteIDsForCenter(QTreeWidgetItem *site)
{
    if (!site)
        return;
    // Goes from the last child to the first so the remaining indexes stay valid. takeChild hands
    // the row over, and the delete then frees it.
    for (int i = site->childCount() - 1; i >= 0; --i)
        delete site->takeChild(i);
}

// Opens a site and makes it the current one, first closing the site that was open. Does nothing
// for a patient row or while inRequest() holds, since events are still handled during the wait for
// a list.
void PatientForm::slotAboutToExpand(QTreeWidgetItem *item)
{
    if (inRequest() || !item || VXtreeWidget::itemDepth(item) != 0)
        return;
    QTreeWidgetItem *current = currentSiteItem();
    // The former site is only folded: its patient rows are kept, and newPatientItem finds them
    // again when that site's list is next read.
    if (current && current != item && tree->isItemExpanded(current)) {
        tree->setItemExpanded(current, false);
        setFolderIcon(current, false);
    }
    // When the request fails the site stays closed and does not become the current site.
    if (requestOnExpand && !requestIDsForCenter(item))
        return;
    // Applies the show mode while the site is still folded, so rows that the mode hides do not
    // appear first.
    showPatient();
    if (!tree->isItemExpanded(item)) {
        tree->setItemExpanded(item, true);
        setFolderIcon(item, true);
    }
    // The first column was sized for the sites alone: it widens when a
    // patient row needs it, and never narrows what the user set.
    const int width = tree->columnWidth(COL_PATIENT);
    tree->resizeColumnToContents(COL_PATIENT);
    if (tree->columnWidth(COL_PATIENT) < width)
        tree->setColumnWidth(COL_PATIENT, width);
    tree->setItemSelected(item, true);
    tree->setCurrentItem(item);
    setCurrentSite(item);
    tree->scrollToItem(item);
    if (menu)
        menu->setEnablePatientMenu(true, false, false, false, false, false);
}

void PatientForm::slotAboutToCollapse(QTreeWidgetItem *item)
{
    if (inRequest() || !item || VXtreeWidget::itemDepth(item) != 0)
        return;
    if (tree->isItemExpanded(item)) {
        // With deleteOnCollapse on, the patient rows are dropped after folding and the next expand
        // rebuilds them from a new request. slotShowPatient turns it off to keep them.
        if (deleteOnCollapse) {
            tree->setItemExpanded(item, false);
            deleteIDsForCenter(item);
        }
        tree->setItemExpanded(item, false);
        setFolderIcon(item, false);
    }
    // The site stays current although it is closed, which is why users of currentSiteItem also
    // test whether it is expanded.
    setCurrentSite(item);
    tree->setItemSelected(item, true);
    tree->setCurrentItem(item);
    tree->scrollToItem(item);
    if (menu)
        menu->setEnablePatientMenu(false, false, false, false, false, false);
}

void PatientForm::slotReturnPressed(QTreeWidgetItem *item)
{
    if (!item || VXtreeWidget::itemDepth(item) != 0)
        return;
    if (tree->isItemExpanded(item))
        slotAboutToCollapse(item);
    else
        slotAboutToExpand(item);
}

// Makes the row current and enables the menu actions its cells can serve: a visit action needs
// text in its column, and the next visit must not be "done". For a site row all the patient
// actions are off.
void PatientForm::slotAboutToChange(QTreeWidgetItem *item)
{
    if (!item)
        return;
    tree->setItemSelected(item, true);
    tree->setCurrentItem(item);
    if (!menu)
        return;
    QTreeWidgetItem *site = currentSiteItem();
    const bool patient = VXtreeWidget::itemDepth(item) == 1;
    const QString next = item->text(COL_NEXT_VISIT);
    menu->setEnablePatientMenu(site && tree->isItemExpanded(site), patient,
        patient && !item->text(COL_FIRST_VISIT).isEmpty(), patient && !next.isEmpty() && next != QLatin1String("done"),
        patient && !item->text(COL_LAST_VISIT).isEmpty(), patient && !item->text(COL_QUERIES).isEmpty());
}

// Reads both numbers back from the padded keys, "0000000012" giving 12. False for a null or site
// row, with site and patient left unchanged.
bool PatientForm::patientKeys(const QTreeWidgetItem *item, int &site, qint64 &patient) const
{
    if (!item || VXtreeWidget::itemDepth(item) != 1 || !item->parent())
        return false;
    site = item->parent()->text(COL_ID).toInt();
    patient = item->text(COL_ID).toLongLong();
    return true;
}

void PatientForm::slotGoToPatient()
{
    int site = 0;
    qint64 patient = 0;
    if (patientKeys(tree->currentItem(), site, patient))
        emit OpenDataPatient(site, patient);
}

void PatientForm::goToVisit(int column)
{
    QTreeWidgetItem *item = tree->currentItem();
    int site = 0;
    qint64 patient = 0;
    if (!patientKeys(item, site, patient))
        return;
    const QString text = item->text(column);
    if (text.isEmpty() || text == QLatin1String("none"))
        return;
    // "done" and other words name no assessment.
    bool ok = false;
    // The number is the part before the first colon: "10: Month 3" opens visit 10. Text without a
    // leading number clears ok and nothing is opened.
    const int visit = text.section(QLatin1Char(':'), 0, 0).trimmed().toInt(&ok);
    if (ok)
        emit OpenDataVisit(site, patient, visit);
}

void PatientForm::slotGoToFirstVisit()
{
    goToVisit(COL_FIRST_VISIT);
}

void PatientForm::slotGoToLastVisit()
{
    goToVisit(COL_LAST_VISIT);
}

void PatientForm::slotGoToNextVisit()
{
    goToVisit(COL_NEXT_VISIT);
}

void PatientForm::slotGoToQuery()
{
    QTreeWidgetItem *item = tree->currentItem();
    int site = 0;
    qint64 patient = 0;
    // An empty cell reads as 0, so a patient without a query count opens nothing.
    if (patientKeys(item, site, patient) && item->text(COL_QUERIES).toInt() > 0)
        emit OpenDataQuery(site, patient);
}

void PatientForm::slotDoubleClicked(QTreeWidgetItem *item, int column)
{
    int site = 0;
    qint64 patient = 0;
    if (!patientKeys(item, site, patient))
        return;
    // The column clicked decides what opens, under the same conditions as the menu actions. "none"
    // needs no test of its own here, as it does not convert to a number.
    switch (column) {
    case COL_PATIENT:
        emit OpenDataPatient(site, patient);
        break;
    case COL_QUERIES:
        if (item->text(COL_QUERIES).toInt() > 0)
            emit OpenDataQuery(site, patient);
        break;
    case COL_FIRST_VISIT:
    case COL_LAST_VISIT:
    case COL_NEXT_VISIT: {
        bool ok = false;
        const int visit = item->text(column).section(QLatin1Char(':'), 0, 0).trimmed().toInt(&ok);
        if (ok)
            emit OpenDataVisit(site, patient, visit);
        break;
    }
    default:
        break;
    }
}

void PatientForm::slotNewPatientID(int site, qint64 patient)
{
    QTreeWidgetItem *siteRow = nullptr;
    for (int i = 0; i < tree->topLevelItemCount() && !siteRow; ++i)
        if (tree->topLevelItem(i)->text(COL_ID).toInt() == site)
            siteRow = tree->topLevelItem(i);
    // A row is added only under an open site.
    if (!siteRow || !tree->isItemExpanded(siteRow) || patient <= 0)
        return;
    // newPatientItem returns the existing row if the patient is already listed; either way the row
    // becomes current and the menu follows it.
    slotAboutToChange(newPatientItem(siteRow, patient));
    tree->resizeColumnToContents(COL_PATIENT);
}

void PatientForm::slotUpdateQcCount(int site, qint64 patient, int, int count)
{
    if (count < 1)
        return;
    QTreeWidgetItem *siteRow = findByKey(tree, nullptr, siteKey(site), nullptr);
    QTreeWidgetItem *row = siteRow ? findByKey(tree, siteRow, patientKey(patient), nullptr) : nullptr;
    if (!row)
        return;
    // The visible count adds up while the hidden one is replaced: a row showing 2 that receives 3
    // then shows 5 and holds 3 in COL_PROBLEM.
    row->setText(COL_QUERIES, QString::number(row->text(COL_QUERIES).toInt() + count));
    row->setText(COL_PROBLEM, QString::number(count));
    row->setForeground(COL_PATIENT, VXtreeWidgetItem::getItemColor(VXtreeWidgetItem::ColorAlert));
}

void PatientForm::slotShowPatient(EDC_PatientShowMenu mode)
{
    // Checked first because the mode indexes the label table below.
    if (mode < EDC_PatientShowAll || mode >= EDC_PatientShowMenu_COUNT)
        return;
    showMode = mode;
    emit ShowMessage(tr("Show = ") + tr(EDC_PatientShowMenu_LABEL[mode]));
    QTreeWidgetItem *site = currentSiteItem();
    if (site && tree->isItemExpanded(site)) {
        // With both flags off, closing and reopening the site keeps its rows and sends no request;
        // the reopening runs showPatient with the new mode. Both flags must go back on afterwards,
        // or later expands would never ask the server.
        deleteOnCollapse = false;
        requestOnExpand = false;
        slotAboutToCollapse(site);
        slotAboutToExpand(site);
        deleteOnCollapse = true;
        requestOnExpand = true;
    }
}

void PatientForm::showPatient()
{
    if (showMode == s_lastShowMode)
        return;
    s_lastShowMode = showMode;
    for (int s = 0; s < tree->topLevelItemCount(); ++s) {
        QTreeWidgetItem *site = tree->topLevelItem(s);
        for (int i = 0; i < site->childCount(); ++i) {
            QTreeWidgetItem *row = site->child(i);
            // An empty COL_PROBLEM reads as 0, so a patient for whom slotUpdateQcCount has
            // reported nothing is hidden.
            if (showMode == EDC_PatientShowWithQuery)
                tree->setItemHidden(row, row->text(COL_PROBLEM).toInt() <= 0);
            else if (showMode == EDC_PatientShowAll && tree->isItemHidden(row))
                tree->setItemHidden(row, false);
        }
    }
}

void PatientForm::slotContextMenuRequested()
{
    if (QMenu *popup = menu ? menu->patientPopupMenu() : nullptr)
        popup->exec(QCursor::pos());
}

void PatientForm::slotGotoEdcTab(int view)
{
    // The Faxes view takes the page the Data view holds: the Data view
    // first closes its site, and a refusal keeps the Patients view.
    if (view == 6 && dataWin && !dataWin->closeSite()) {
        // Returning here keeps the signal below from being emitted, so the listeners never see the
        // refused move.
        ViewPage::setCurrentView(1);
        return;
    }
    emit GotoEdcTab(view);
}

// The Patients view saves and prints nothing of its own.
void PatientForm::slotSave() { }

void PatientForm::slotPrint() { }
