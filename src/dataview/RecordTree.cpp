/*
 * Sets up the record tree with the dialogs it owns, binds it to a study and a task, finds items by
 * key and takes in the server's replies. Items carry their keys and statuses as text in hidden
 * columns, and the look-ups read those texts back. A request is noted in pendingRequests under its
 * id and waits in a nested event loop. event() matches the reply to its item, passes it to the
 * builder for its content type and emits RequestProcessed, which ends the wait. setStudy() resets
 * the tree's state before it builds the sites, so items and locks of the former study do not carry
 * over.
 */
#include "dataview/RecordTree.h"

#include "batch/gui/BatchSign.h"
#include "dataview/ImgView.h"
#include "dataview/RecordDialogs.h"
#include "editcheck/EcNeed.h"
#include "editcheck/EdcEC.h"
#include "entry/EDC.h"
#include "import/gui/DocForm.h"
#include "login/EdcUserPerm.h"
#include "media/gui/MediaForm.h"
#include "media/gui/MediaStack.h"
#include "model/Record.h"
#include "model/Study.h"
#include "net/DB.h"
#include "net/DBEvent.h"
#include "net/VXeventLoop.h"
#include "output/gui/BookmarkForm.h"
#include "output/gui/DispForm.h"
#include "output/gui/EmailForm.h"
#include "tasks/EdcTask.h"
#include "tasks/gui/AllSelect.h"
#include "tasks/gui/BatchForm.h"
#include "tasks/gui/DataSelect.h"
#include "tasks/gui/DrfForm.h"
#include "tasks/gui/DrfSelect.h"
#include "tasks/gui/TaskDefine.h"
#include "tasks/gui/TaskSelect.h"
#include "util/TextFunctions.h"
#include "views/gui/ImpDefnTask.h"
#include "widgets/AskForm.h"

#include <QHash>
#include <QHeaderView>
#include <QMouseEvent>
#include <QStringDecoder>
#include <QTextDocumentFragment>
#include <QTextStream>

#include <iterator>
#include <limits>

// Pictures of the tree, compiled into the library.
static void initTreeResources()
{
    // This stands in a function outside any namespace because the macro cannot be used inside one.
    Q_INIT_RESOURCE(recordtree);
}

// ---- construction and binding

RecordTree::RecordTree(QWidget *parent)
    : VXtreeWidget(parent)
{
    initTreeResources();
    allSelectDlg = new AllSelect(this);
    taskSelectDlg = new TaskSelect(this);
    taskDefineDlg = new TaskDefine(this);
    dataSelectDlg = new DataSelect(this);
    drfSelectDlg = new DrfSelect(this);
    batchDlg = new BatchForm(this);
    batchSignDlg = new BatchSign(this);
    visitDlg = new VisitForm(this);
    bookmarkDlg = new BookmarkForm(this, false, false);
    drfDlg = new DrfForm(this);
    dispDlg = new DispForm(this);
    dispDlg->setModal(true);
    bookmarkResultDialog = new DispForm(this);
    bookmarkResultDialog->setModal(true);
    bookmarkResultDialog->setWindowTitle(tr("Ostrella - Save As Bookmarked PDF"));
    bookmarkResultDialog->resize(550, 450);
    askDlg = new AskForm(this);
    docDlg = new DocForm(this, Qt::Window | Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint);
    impDefnTaskDlg = new ImpDefnTask(this);
    mediaDlg = new MediaForm(this);
    // A document made the page's own image stores the page's line anew: a
    // page written under a lock the session lost is read anew first.
    mediaDlg->mediaStack->pageWriteRefusal = [this] {
        // An empty text lets the write go on. The reason for a refusal arrives as rich text and is
        // handed on as plain text.
        QString why;
        if (checkLostLock(plateItem, why) == MayWrite)
            return QString();
        return QTextDocumentFragment::fromHtml(why).toPlainText();
    };
    mediaDlg->mediaStack->openedCopy = [this] { return plateItem ? plateItem->readCopy : PageCopy(); };

    setColumnCount(7);
    setHeaderLabels({ QStringLiteral("Site / Patient / Visit / Plate"), QStringLiteral("Task"), QStringLiteral("Done"),
        QStringLiteral("ID"), QStringLiteral("Index"), QStringLiteral("Used"), QStringLiteral("Flag") });
    // Sorting stays off because findSite() and findPatient() search by halves and rely on the
    // items standing in ascending key order.
    setSortingEnabled(false);
    setRootIsDecorated(false);
    // Columns 1 to 6 are storage, not display: keys, statuses and counts live there as text, and
    // only the label column is seen.
    for (int c = 1; c < 7; ++c)
        setColumnHidden(c, true);
    header()->setSortIndicatorShown(false);
    header()->setSectionsMovable(false);
    header()->setSectionsClickable(false);
    header()->setSectionResizeMode(QHeaderView::Stretch);
    header()->hide();
    setContextMenuPolicy(Qt::CustomContextMenu);

    installEventFilter(this);

    connect(bookmarkDlg, &BookmarkForm::CreateBookmark, this, &RecordTree::slotCreateBookmark);
    connect(batchDlg, &BatchForm::RunLongJob, this, &RecordTree::RunLongJob);
    connect(batchSignDlg, &BatchSign::RunLongJob, this, &RecordTree::RunLongJob);
    connect(docDlg, &DocForm::RunLongJob, this, &RecordTree::RunLongJob);
    connect(mediaDlg, &MediaForm::RunLongJob, this, &RecordTree::RunLongJob);
    connect(docDlg, &DocForm::TaskCreated, this, &RecordTree::slotShowSelectedByImpDoc);
    connect(docDlg, &DocForm::DocImported, this, &RecordTree::slotDocImported);
    connect(mediaDlg, &MediaForm::DocAttached, this, &RecordTree::slotDocAttached);
    connect(this, &VXtreeWidget::AboutToChange, this, &RecordTree::slotAboutToChange);
    connect(this, &VXtreeWidget::AboutToExpand, this, &RecordTree::slotAboutToExpand);
    connect(this, &VXtreeWidget::AboutToCollapse, this, &RecordTree::slotAboutToCollapse);
    connect(this, &VXtreeWidget::ReturnPressed, this, &RecordTree::slotReturnPressed);
    connect(this, &QWidget::customContextMenuRequested, this, &RecordTree::slotContextMenuRequested);
    connect(this, &RecordTree::RequestError, this, &RecordTree::slotRequestError);

    waitLoop = new VXeventLoop(this);
    // The status that RequestProcessed carries reaches the loop here, and sendAndWait() gets it as
    // the result of exec().
    connect(this, &RecordTree::RequestProcessed, waitLoop, &VXeventLoop::slotQuit);

    // The qualified name picks the plain widget's clear(), since RecordTree declares a clear() of
    // its own.
    QTreeWidget::clear();
}

RecordTree::~RecordTree()
{
    // A lock the tree still holds goes with it, lost or not.
    releaseLock();
    QTreeWidget::clear();
    // The loop is also a child of the tree. Deleting it here takes it off the list of children, so
    // the QObject destructor does not delete it twice.
    delete waitLoop;
    waitLoop = nullptr;
}

int RecordTree::setStudy(Study *s, EdcTask *t, const QString &folder)
{
    // These point into the items that clear() deletes below, so they are dropped first; nothing
    // that runs during the clearing can follow them to a deleted item.
    siteItem = patientItem = plateItem = nullptr;
    lockedNode = lockedPlate = viewOnlyVisit = prevPlNode = nullptr;
    releaseLock();
    viewOnly = false;
    valueChanged = false;
    QTreeWidget::clear();

    study = s;
    if (DB *db = s ? s->getDB() : nullptr) {
        // A study may be bound again with the same connection to the server; UniqueConnection then
        // keeps each slot from running twice for one signal.
        connect(db, &DB::lockLost, this, &RecordTree::slotLockLost, Qt::UniqueConnection);
        connect(db, &DB::lockTakenBack, this, &RecordTree::slotLockTakenBack, Qt::UniqueConnection);
    }
    preference = 0;
    // These three and the flags checkRetainPos, isBinderBtnOn and isBatchAvail are static, so
    // binding a study in one tree resets them for every tree of the process.
    sitePrefer = visitPrefer = platePrefer = 0;
    checkRetainPos = false;
    isBinderBtnOn = false;
    isBatchAvail = false;
    newPatientIds.clear();
    // The former task is disconnected while the pointer still names it; after the assignment its
    // signals could no longer be cut off from here.
    if (task)
        disconnect(task, &EdcTask::TaskChanged, this, &RecordTree::slotTaskChanged);
    task = t;

    allSelectDlg->setStudy(s);
    taskSelectDlg->setStudy(s, TaskSelect::SELECT_MODE);
    taskDefineDlg->setStudy(s);
    impDefnTaskDlg->setStudy(s);
    dataSelectDlg->setStudy(s);
    drfSelectDlg->setStudy(s, folder);
    drfDlg->setStudy(s, folder);
    visitDlg->setStudy(s);
    batchDlg->setStudy(s);
    batchSignDlg->setStudy(s);
    allSelectDlg->setEdcTask(t);
    taskSelectDlg->setEdcTask(t);
    taskDefineDlg->setEdcTask(t);
    impDefnTaskDlg->setEdcTask(t);
    dataSelectDlg->setEdcTask(t);
    drfSelectDlg->setEdcTask(t);
    drfDlg->setEdcTask(t);
    docDlg->setStudy(s);
    docDlg->setEdcTask(t);
    mediaDlg->setStudy(s);

    if (s && t) {
        EDC_Work mode = EDC_WORK_VIEW;
        int level = 1;
        bool checks = false;
        // The three values are starting values that the dialog may overwrite; the mode it leaves
        // is the one selected for.
        allSelectDlg->getModeLevel(mode, level, checks);
        allSelectDlg->autoSelectAll(mode);
        // initTask() drops the pointer but not the connection, so the same task can come back
        // still connected; UniqueConnection keeps that to one call for each change.
        connect(t, &EdcTask::TaskChanged, this, &RecordTree::slotTaskChanged, Qt::UniqueConnection);
    }

    drfFolder = folder;
    hasInterim = false;
    pageContextRequest = false;
    requestPatients = true;
    clearSiteCounts = true;
    taskView = false;
    showMode = EDC_DataShowAllPatient;

    // The loop, the needs of the edit checks and the flags above are in place before
    // buildSiteTree() runs, so it meets no setting of the former study.
    waitLoop->setDB(s ? s->getDB() : nullptr);
    EdcEC *handler = EDC::getEcHandler();
    ecNeed = handler ? handler->getEcNeed() : nullptr;
    keyViewMode = false;
    return buildSiteTree();
}

void RecordTree::setEmailWin(EmailForm *w)
{
    emailWin = w;
    dispDlg->setEmailWin(w);
    bookmarkResultDialog->setEmailWin(w);
    taskSelectDlg->setEmailWin(w);
}

void RecordTree::initTask()
{
    task = nullptr;
}

void RecordTree::updateProblemCount(bool a, bool b, bool c, int p1, int p2, int p3, int p4)
{
    saveFlags[0] = a;
    saveFlags[1] = b;
    saveFlags[2] = c;
    problemCounts[0] = p1;
    problemCounts[1] = p2;
    problemCounts[2] = p3;
    problemCounts[3] = p4;
}

QString RecordTree::otherOwnerText()
{
    return QStringLiteral("another user");
}

// ---- keys and look-ups

namespace {

// A number column's text: zero-padded digits, read without the general
// conversion (a page's reply reads its site's, patient's, visit's and
// plates' keys and statuses again); any other text as QString reads it.
int intColumn(const QString &text)
{
    unsigned long long value = 0;
    // Ten digits can exceed an int, so the value is checked before the cast: "0000000012" gives
    // 12, while "3000000000" falls through to toInt(), which gives 0 for a number out of range.
    if (readPlainDigits(text, 10, value) && value <= unsigned(std::numeric_limits<int>::max()))
        return int(value);
    return text.toInt();
}

qint64 longColumn(const QString &text)
{
    // Nineteen digits fit an unsigned 64-bit number, whose largest value has twenty, but can still
    // exceed qint64. Such a text goes to toLongLong(), which gives 0.
    unsigned long long value = 0;
    if (readPlainDigits(text, 19, value) && value <= quint64(std::numeric_limits<qint64>::max()))
        return qint64(value);
    return text.toLongLong();
}

} // namespace

int RecordTree::siteKey(const QTreeWidgetItem *item)
{
    return item ? intColumn(item->text(COL_ID)) : 0;
}

qint64 RecordTree::patientKey(const QTreeWidgetItem *item)
{
    return item ? longColumn(item->text(COL_ID)) : 0;
}

int RecordTree::numberKey(const QTreeWidgetItem *item)
{
    return item ? intColumn(item->text(COL_ID)) : 0;
}

int RecordTree::columnNumber(const QTreeWidgetItem *item, int column)
{
    return item ? intColumn(item->text(column)) : 0;
}

void RecordTree::setColumnNumber(QTreeWidgetItem *item, int column, int value)
{
    if (item)
        item->setText(column, QString::number(value));
}

namespace {

// Binary search over children kept in ascending key order; the zero-padded
// keys make text order the numeric order.
int lowerBound(const QList<QTreeWidgetItem *> &items, const QString &key)
{
    // The result is the first position whose key is not below the one sought, or the size when all
    // are below. With keys 3, 7 and 9, a search for 8 moves lo to 2, then hi to 2, and returns 2,
    // the place of 9. Callers therefore compare the key found before they use the item.
    int lo = 0;
    int hi = int(items.size());
    while (lo < hi) {
        const int mid = (lo + hi) / 2;
        if (items.at(mid)->text(RecordTree::COL_ID) < key)
            lo = mid + 1;
        else
            hi = mid;
    }
    return lo;
}

QList<QTreeWidgetItem *> childrenOf(const QTreeWidgetItem *parent)
{
    QList<QTreeWidgetItem *> out;
    for (int i = 0; i < parent->childCount(); ++i)
        out.append(parent->child(i));
    return out;
}

} // namespace

RecordTreeItem *RecordTree::findSite(int site) const
{
    QList<QTreeWidgetItem *> tops;
    for (int i = 0; i < topLevelItemCount(); ++i)
        tops.append(topLevelItem(i));
    // The padding must match the width of the keys stored in the items. Without it "9" would sort
    // after "10" and the search would miss sites that are there.
    const QString key = QString::asprintf("%010d", site);
    const int at = lowerBound(tops, key);
    if (at < tops.size() && tops.at(at)->text(COL_ID) == key)
        return static_cast<RecordTreeItem *>(tops.at(at));
    return nullptr;
}

RecordTreeItem *RecordTree::findPatient(RecordTreeItem *site, qint64 id) const
{
    if (!site || site->childCount() == 0)
        return nullptr;
    const QList<QTreeWidgetItem *> kids = childrenOf(site);
    // Nineteen digits hold the largest qint64, so every patient id that is not negative gets a key
    // of the same length.
    const QString key = QString::asprintf("%019lld", static_cast<long long>(id));
    const int at = lowerBound(kids, key);
    if (at < kids.size() && kids.at(at)->text(COL_ID) == key)
        return static_cast<RecordTreeItem *>(kids.at(at));
    return nullptr;
}

bool RecordTree::isNewPatient(RecordTreeItem *site, qint64 id) const
{
    RecordTreeItem *p = findPatient(site, id);
    // A patient counts as new when the tree does not list it, or when its status is still NodeNone
    // or NodeMissing, the two values below NodeFinal.
    return !p || getNodeStatus(p) < NodeFinal;
}

RecordTreeItem *RecordTree::findVisit(RecordTreeItem *patient, int visit) const
{
    // The visits of a closed patient are not searched, so a null result does not prove that the
    // patient lacks the visit.
    if (!patient || !isItemExpanded(patient))
        return nullptr;
    // The visits are walked one by one, so unlike sites and patients they need not stand in key
    // order.
    for (int i = 0; i < patient->childCount(); ++i)
        if (numberKey(patient->child(i)) == visit)
            return static_cast<RecordTreeItem *>(patient->child(i));
    return nullptr;
}

RecordTreeItem *RecordTree::findPlate(RecordTreeItem *visit, int plate) const
{
    if (!visit)
        return nullptr;
    for (int i = 0; i < visit->childCount(); ++i)
        if (numberKey(visit->child(i)) == plate)
            return static_cast<RecordTreeItem *>(visit->child(i));
    return nullptr;
}

RecordTreeItem *RecordTree::findPlate(int site, qint64 id, int visit, int plate) const
{
    // Only the open patient of the open site is searched. A page elsewhere gives null even when
    // its items exist.
    if (site != workingSite() || id != workingPatient())
        return nullptr;
    return findPlate(findVisit(patientItem, visit), plate);
}

int RecordTree::workingSite() const
{
    // A site that is chosen but closed counts as none. The result is then -1 and not 0, because
    // siteKey() gives 0 for a missing item.
    return siteItem && isItemExpanded(siteItem) ? siteKey(siteItem) : -1;
}

qint64 RecordTree::workingPatient() const
{
    return patientItem && isItemExpanded(patientItem) ? patientKey(patientItem) : -1;
}

int RecordTree::getNodeStatus(const QTreeWidgetItem *item)
{
    return item ? intColumn(item->text(COL_USED)) : 0;
}

void RecordTree::setNodeStatus(QTreeWidgetItem *item, NodeStatus status)
{
    if (!item)
        return;
    // Every reply for a page sets its own, its visit's and its patient's
    // status again, mostly as it stands: each is one of a few fixed texts,
    // made once, and the item ignores a text it already shows.
    static const QString texts[] = { QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"),
        QStringLiteral("4"), QStringLiteral("5") };
    // A status beyond the fixed texts is still written as its number, so adding a NodeStatus value
    // works without a new entry, only without the sharing.
    const int value = int(status);
    item->setText(COL_USED, value >= 0 && value < int(std::size(texts)) ? texts[value] : QString::number(value));
}

// ---- waiting for replies

bool RecordTree::connectionReady() const
{
    DB *db = study ? study->getDB() : nullptr;
    return db && db->connected && db->signedIn;
}

quint16 RecordTree::sendAndWait(quint16 id, RecordTreeItem *item, int *status)
{
    // The reply is handled inside the wait below, so the item must be noted first. A reply whose
    // id is not listed would end the wait but leave the item unfilled.
    pendingRequests.insert(id, item);
    // User input is held back during the wait, so no click can change or delete items while a
    // reply is on its way to one of them.
    const int st = waitLoop->exec(QEventLoop::ExcludeUserInputEvents, true);
    // A wait that ended without the reply (a lost connection) leaves no
    // entry behind to block the tree.
    pendingRequests.remove(id);
    if (status)
        *status = st;
    return id;
}

void RecordTree::readRecordReply(QTextStream &reply, RecordTreeItem *item, quint64 readAt)
{
    // Sites are at depth 0, so depth 3 is a page. The parents read further down, visit and then
    // patient, exist only at that depth.
    if (itemDepth(item) != 3) {
        buildRecord(reply, item);
        return;
    }
    // The values are copied out now because buildRecord() may replace the record, and the pointer
    // could not be read afterwards. A page without a record counts as status 3, level 0 and not
    // stored.
    const Record *held = item->getRecord();
    const int heldStatus = held ? held->getStatus() : 3;
    const int heldLevel = held ? held->getLevel() : 0;
    const bool heldStored = held && !held->isNew;
    buildRecord(reply, item);
    // The time is stamped on the copy after the record is built, so it belongs to the copy that
    // this reply brought.
    item->readCopy.setReadAt(readAt);
    const Record *read = item->getRecord();
    const qint64 id = patientKey(item->parent()->parent());
    // All three keys must agree with the item's place in the tree. A line for the same patient and
    // plate but visit 2 under visit 1 is thus turned away.
    if (!read
        || (read->getPatientID() == id && int(read->getVisitNumber()) == numberKey(item->parent())
            && int(read->getPlateNumber()) == numberKey(item)))
        return;
    // Another page's line tells nothing of this page: the page stays as the
    // tree knew it, and opens as no page to save, unread.
    item->readCopy = PageCopy();
    showPageAsListed(item, heldStatus, heldLevel, heldStored, false);
}

void RecordTree::showPageAsListed(RecordTreeItem *item, int status, int level, bool stored, bool fits)
{
    // newRecord() takes the plate before the visit, the reverse of the order used by the look-ups;
    // both are ints, so a swap would compile unnoticed.
    Record *r
        = newRecord(patientKey(item->parent()->parent()), numberKey(item), numberKey(item->parent()), status, level);
    // Without a new record the item keeps the one it has, with its icons and label untouched.
    if (!r)
        return;
    r->isNew = !stored;
    r->setReadFits(fits);
    // The item is given the new record before the old one is deleted, so it does not point to
    // freed memory in between. The icons and the label follow, as they are drawn from the new
    // state.
    Record *old = item->getRecord();
    item->setRecord(r);
    delete old;
    // A page that is not stored shows no level, and neither does a stored one whose status lies
    // outside 0 to 3.
    item->levelText = stored && status >= 0 && status <= 3 ? QString::number(level) : QString();
    updatePlateIcon(item, ICON_STATUS);
    updateVisitIcon(item->parent(), ICON_STATUS);
    if (study && !(preference & 0x2000))
        updatePlateLabel(item);
}

bool RecordTree::event(QEvent *e)
{
    if (e->type() != DBEvent::EventType)
        return VXtreeWidget::event(e);
    auto *ev = static_cast<DBEvent *>(e);
    const quint16 id = ev->requestId;
    const int status = ev->status;
    RecordTreeItem *item = pendingRequests.value(id, nullptr);
    // Kept apart from the item because value() gives null both for an id that is not listed and
    // for one listed without an item.
    const bool known = pendingRequests.contains(id);
    QString error;

    // A failure without a content type has no body to read. A 404 means nothing was found and
    // stays silent, and so do a 409 and a failure during a page context request; other messages
    // are reported.
    if (ev->contentType.isEmpty() && status != 200) {
        if (status != 404)
            error = ev->message;
        emit RequestProcessed(status);
        pendingRequests.remove(id);
        if (!pageContextRequest && !error.isEmpty() && status != 409)
            emit RequestError(error);
        return true;
    }
    const QString type = ev->contentType;
    // The request is done: its wait ends and a failure is reported.
    const auto answered = [&]() {
        // The id is removed before the error is emitted, so inRequest() no longer counts this
        // request when a slot shows the message. The error text is captured by reference and must
        // be set before this is called.
        pendingRequests.remove(id);
        emit RequestProcessed(status);
        if (!error.isEmpty())
            emit RequestError(error);
        return true;
    };
    if (type == QLatin1String("vessaro/patientlist") || type == QLatin1String("vessaro/recordlist")
        || type == QLatin1String("vessaro/record")) {
        if (status == 200) {
            if (known && item) {
                // Read from the reply's text, decoded at once: a stream over
                // the bytes would set up a buffer device and its signals for
                // every reply.
                QStringDecoder decode(QStringConverter::Utf8);
                QString text = decode(ev->bodyBytes());
                // The stream reads from the string without copying it, so the text has to outlive
                // the stream, as it does within this block.
                QTextStream stream(&text, QIODevice::ReadOnly);
                if (type == QLatin1String("vessaro/patientlist"))
                    buildIDsForCenter(stream, item);
                else if (type == QLatin1String("vessaro/recordlist"))
                    buildKeysForPatient(stream, item);
                else
                    readRecordReply(stream, item, ev->readAt);
            }
        } else if (status == 404 && known && item && type == QLatin1String("vessaro/record")) {
            // For a page a 404 is a proper answer: nothing is stored. The copy records that with
            // its time, so a later write has something to compare with.
            item->readCopy = PageCopy::nothingStored();
            item->readCopy.setReadAt(ev->readAt);
            item->readAnew = readWithoutLock();
            // The server holds no page here, whatever the tree showed of it.
            const Record *shown = item->getRecord();
            // The page is listed anew only if the tree showed a status for it or held a record
            // that does not fit its plate. An empty page that was already shown as empty keeps its
            // record.
            if (getNodeStatus(item) != NodeNone || (shown && !shown->fitsItsPlate()))
                showPageAsListed(item, 3, 0, false, true);
        } else if (status != 404) {
            error = ev->message;
        }
        return answered();
    }
    if (type == QLatin1String("vessaro/runreport")) {
        // The wait ends first: the history window opens without holding it.
        emit RequestProcessed(status);
        // The id stays listed until the history is built, so inRequest() remains true and a double
        // click meanwhile is ignored.
        if (status == 200) {
            if (known && item) {
                QByteArray body = ev->uncompressedBody();
                QTextStream stream(&body);
                buildHistory(stream, item);
            }
        } else if (status != 404) {
            error = ev->message;
        }
        pendingRequests.remove(id);
        if (!error.isEmpty())
            emit RequestError(error);
        return true;
    }
    // Here a 404 is reported like other failures, unlike in the branches above, where it means an
    // empty result.
    if (type == QLatin1String("vessaro/incomingreceipt")) {
        if (status == 200) {
            if (known && item) {
                QByteArray body = ev->bodyBytes();
                QTextStream stream(&body);
                buildPageContext(stream, item);
            }
        } else {
            error = ev->message;
        }
        return answered();
    }
    if (type == QLatin1String("vessaro/lock")) {
        // The lock operations report their own failures: no error is set.
        if (status != 200)
            lockRefusal = ev->message;
        return answered();
    }
    return false;
}

// ---- mouse

void RecordTree::mouseReleaseEvent(QMouseEvent *) { }

void RecordTree::mouseDoubleClickEvent(QMouseEvent *event)
{
    // A double click could move the tree to another item while a reply for the present one is
    // still awaited, so it is dropped.
    if (inRequest())
        return;
    QTreeWidgetItem *item = itemAt(event->position().toPoint());
    if (!item) {
        VXtreeWidget::mouseDoubleClickEvent(event);
        return;
    }
    // AboutToChange comes first, so leaving the old item is dealt with before the new one is
    // opened. The base class is not called for an item, which keeps Qt from also expanding or
    // collapsing it.
    if (item != currentItem())
        emit AboutToChange(item);
    emit ReturnPressed(item);
}

// ---- shared helpers

QIcon RecordTree::treeIcon(const QString &name)
{
    // A tree of a few thousand nodes sets the same few dozen pictures over
    // and over; each is read from the resources once and then shared. The
    // pictures stay to the process's end (none is destroyed after the
    // application object has gone).
    static auto *loaded = new QHash<QString, QIcon>;
    const auto it = loaded->constFind(name);
    if (it != loaded->cend())
        return *it;
    // This function is static and can be called before any tree exists, so it does not count on
    // the constructor having loaded the resources.
    initTreeResources();
    return *loaded->insert(name, QIcon(QStringLiteral(":/recordtree/") + name));
}

void RecordTree::setIcon(QTreeWidgetItem *item, const QString &name)
{
    // The same picture again changes nothing: the row is neither measured
    // nor painted again for it (a page's save sets its visit's and its own).
    if (!item || iconNameOf(item) == name)
        return;
    // Picture and name are set together, and the name decides whether the next call does anything.
    // An icon changed without its name would make a later call for the old name return early and
    // leave the wrong picture.
    item->setIcon(COL_LABEL, treeIcon(name));
    // The picture's name, for whoever needs to know which one is shown.
    item->setData(COL_LABEL, Qt::UserRole + 1, name);
}

void RecordTree::setItemColor(QTreeWidgetItem *item, int mode)
{
    // The cast is not checked at run time, so each item passed in must be a VXtreeWidgetItem; a
    // plain QTreeWidgetItem would be undefined behaviour.
    if (item)
        static_cast<VXtreeWidgetItem *>(item)->setColorMode(VXtreeWidgetItem::ColorMode(mode));
}
