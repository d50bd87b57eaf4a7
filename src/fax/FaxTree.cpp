// The fax page list: construction, binding, the newrecords reply and the
// rows' order and status.

#include "fax/FaxTree.h"

#include "app/menus/FaxMenu.h"
#include "fax/FaxSelect.h"
#include "fax/FaxTaskDefine.h"
#include "fax/RawSelect.h"
#include "fax/core/FaxTaskList.h"
#include "login/EdcUserPerm.h"
#include "model/PageReply.h"
#include "model/Plate.h"
#include "model/Record.h"
#include "model/Study.h"
#include "net/DB.h"
#include "net/VXeventLoop.h"
#include "output/gui/DispForm.h"
#include "output/gui/EmailForm.h"
#include "tasks/EdcTask.h"
#include "tasks/gui/TaskSelect.h"
#include "util/ClientModes.h"
#include "views/gui/ImpDefnFax.h"

#include <QHeaderView>
#include <QMainWindow>
#include <QTextStream>

// Being static, this one string is shared by all FaxTree objects.
QString FaxTree::req_raster;

FaxTree::FaxTree(QWidget *parent)
    : VXtreeWidget(parent)
{
    taskImport = new ImpDefnFax(this);
    autoRetrieval = new FaxSelect(this, FaxSelectAuto);
    manualRetrieval = new FaxSelect(this, FaxSelectManual);
    taskRetrieval = new FaxSelect(this, FaxSelectTask);
    rawSelect = new RawSelect(this);
    taskPicker = new TaskSelect(this, true);
    taskDefine = new FaxTaskDefine(this, false);
    waitLoop = new VXeventLoop(this);
    // This signal is what ends the blocking wait in sendAndWait; a reply path that doesn't emit it
    // would leave the wait running until the loop ends some other way.
    connect(this, &FaxTree::RequestProcessed, waitLoop, &VXeventLoop::slotQuit);

    setColumnCount(8);
    setHeaderLabels({ tr("Fax Name"), tr("ID"), tr("Visit"), tr("Plate"), QStringLiteral("Status"),
        QStringLiteral("Fax Lock"), QStringLiteral("Key Lock"), QStringLiteral("4-Digit Year Fax") });
    setSortingEnabled(true);
    setRootIsDecorated(false);
    // Hidden columns still carry data: ColName4 holds the name with a four-digit year, the key
    // that addInOrder sorts and detects duplicates by.
    for (int c = FaxTreeItem::ColStatus; c <= FaxTreeItem::ColName4; ++c)
        setColumnHidden(c, true);
    QHeaderView *h = header();
    h->setSortIndicatorShown(false);
    h->setSectionsMovable(false);
    h->setSectionsClickable(true);
    h->setStretchLastSection(true);
    h->setDefaultAlignment(Qt::AlignLeft);
    resizeColumns();

    installEventFilter(this);
    // The list sorts its own way: the pages of a fax stay in page order.
    disconnect(h, &QHeaderView::sectionClicked, nullptr, nullptr);
    connect(h, &QHeaderView::sectionClicked, this, &FaxTree::sortColumnChanged);
    connect(this, &VXtreeWidget::AboutToChange, this, &FaxTree::slotAboutToChange);
    connect(this, &QWidget::customContextMenuRequested, this, &FaxTree::slotContextMenuRequested);
    connect(this, &FaxTree::RequestError, this, &FaxTree::slotRequestError);
    connect(taskPicker, &TaskSelect::TaskSelected, this, &FaxTree::slotFaxTaskSelected);

    instructionWin = new DispForm(this);
    instructionWin->setShowPrint(true, false);
    instructionWin->resize(550, 450);
    instructionWin->setWindowTitle(tr("Ostrella - Task Instructions"));
}

FaxTree::~FaxTree()
{
    // The locks the list holds are released on the way out: each key
    // lock's handle lets its lock go, then the fax queue's pages go back,
    // the reply to a quiet receiver that the connection keeps.
    qDeleteAll(keyLocks);
    keyLocks.clear();
    DB *db = study ? study->getDB() : nullptr;
    if (db && db->connected && faxesLocked) {
        // The receiver is looked up by name among the connection's direct children, so one is
        // created at most once per connection and reused by later lists. It belongs to the
        // connection because this list is gone by the time the reply comes.
        QObject *sink = db->findChild<QObject *>(QStringLiteral("ostFaxReleaseSink"), Qt::FindDirectChildrenOnly);
        if (!sink) {
            sink = new QObject(db);
            sink->setObjectName(QStringLiteral("ostFaxReleaseSink"));
        }
        db->newRecordOperation(sink, QByteArray(), 2);
    }
    delete waitLoop;
    waitLoop = nullptr;
}

// ---- binding ------------------------------------------------------------------

void FaxTree::setStudy(Study *s)
{
    study = s;
    taskImport->setStudy(s);
    autoRetrieval->setStudy(s);
    manualRetrieval->setStudy(s);
    taskRetrieval->setStudy(s);
    rawSelect->setStudy(s);
    taskPicker->setStudy(s, TaskSelect::TaskMode(0));
    taskDefine->setStudy(s);
    waitLoop->setDB(s ? s->getDB() : nullptr);
    // Until a working item is set again, positionText returns an empty string and clicks on the
    // header don't sort.
    workingItem = nullptr;
    runEditChecks = true;
    signLevel = 1;
    repeatSets = false;
    newPageCount = pagesInUse = 0;
    waitingImage = false;
    showRequestErrors = true;
    keepListOnLeave = false;
    rawEntryPosition = -1;
    listActive = false;
    forwardSet = true;
    // Binding the same study twice must not double the connection, or each image signal would run
    // the slot twice. The lock signals below follow the same rule.
    if (s)
        connect(s, &Study::ImageAvailable, this, &FaxTree::slotImageAvailable, Qt::UniqueConnection);
    if (DB *db = s ? s->getDB() : nullptr) {
        connect(db, &DB::lockLost, this, &FaxTree::slotLockLost, Qt::UniqueConnection);
        connect(db, &DB::lockTakenBack, this, &FaxTree::slotLockTakenBack, Qt::UniqueConnection);
    }
}

void FaxTree::setEdcTask(EdcTask *t)
{
    edcTask = t;
    taskImport->setEdcTask(t);
    taskPicker->setEdcTask(t);
    taskDefine->setEdcTask(t);
}

void FaxTree::setEmailWin(EmailForm *win)
{
    // The early return spares the picker and the instruction window a second binding to the same
    // window.
    if (emailWin == win)
        return;
    emailWin = win;
    taskPicker->setEmailWin(win);
    instructionWin->setEmailWin(win);
}

void FaxTree::setFaxMenu(FaxMenu *menu)
{
    faxMenu = menu;
    if (!menu)
        return;
    // Bound again for each study opened: each menu row runs its slot once.
    const auto unique = Qt::UniqueConnection;
    connect(menu, &FaxMenu::FaxSelection, this, &FaxTree::slotFaxSelection, unique);
    connect(menu, &FaxMenu::FaxManualSelection, this, &FaxTree::slotFaxManualSelection, unique);
    connect(menu, &FaxMenu::FaxRawSelection, this, &FaxTree::slotFaxRawSelection, unique);
    connect(menu, &FaxMenu::FaxTaskSelection, this, &FaxTree::slotFaxTaskSelection, unique);
    connect(menu, &FaxMenu::FaxTaskDefine, this, &FaxTree::slotFaxTaskDefine, unique);
    connect(menu, &FaxMenu::FaxTaskExport, this, &FaxTree::slotFaxTaskExport, unique);
    connect(menu, &FaxMenu::FaxTaskImport, this, &FaxTree::slotFaxTaskImport, unique);
    connect(menu, &FaxMenu::FaxPrevSet, this, &FaxTree::slotFaxPrevSet, unique);
    connect(menu, &FaxMenu::FaxNextSet, this, &FaxTree::slotFaxNextSet, unique);
    connect(menu, &FaxMenu::PageShowHistory, this, &FaxTree::slotPageHistory, unique);
    connect(menu, &FaxMenu::FieldShowHistory, this, &FaxTree::slotFieldHistory, unique);
    connect(menu, &ViewMenuSet::FileSaveTask, this, &FaxTree::slotSaveTask, unique);
    connect(menu, &ViewMenuSet::FilePrintTask, this, &FaxTree::slotPrintTask, unique);
    connect(menu, &ViewMenuSet::HelpTask, this, &FaxTree::slotShowInstruction, unique);
    menu->setEnableTaskSelection(false);
    menu->setTaskAvailable(false);
    // Selection was switched off just above and comes back only when the task list has entries and
    // the picker reports more than zero of them. setEdcTask has to run before this method, since
    // without an EdcTask the menu row stays disabled.
    FaxTaskList *tasks = edcTask ? edcTask->getFaxTaskData() : nullptr;
    if (tasks && tasks->count() > 0 && taskPicker->setFaxTaskList(tasks, false) > 0)
        menu->setEnableTaskSelection(true);
}

// Turns the settings text into the menu's selectMode: 3 for text starting with "faxtask", 2 for
// raw entry, 1 for manual and 0 for automatic retrieval. The text is matched by its start only,
// and "faxtask" is tested first, before any permission.
void FaxTree::setFaxSettings(const QString &text)
{
    faxSettings = text;
    int kind = 0;
    EdcUserPerm *perm = study ? study->getUserPerm() : nullptr;
    if (faxSettings.startsWith(QLatin1String("faxtask"))) {
        kind = 3;
    } else if (perm && perm->fax_retrieve) {
        bool done = false;
        if (faxSettings.startsWith(QLatin1Char('r'))) {
            if (perm->fax_raw_entry && !perm->isDBReadOnly()) {
                kind = 2;
                done = true;
            } else {
                // Raw entry was asked for but isn't allowed, so the text is emptied and the code
                // falls through to mode 0, handing the two retrieval dialogs empty settings.
                faxSettings.clear();
            }
        }
        if (!done) {
            kind = faxSettings.startsWith(QLatin1Char('m')) ? 1 : 0;
            autoRetrieval->setSettings(faxSettings, QString());
            manualRetrieval->setSettings(faxSettings, QString());
        }
    } else {
        // Without the retrieve permission the mode is 2 whatever the text says; text that isn't
        // for raw entry is dropped so that it can't disagree with that mode.
        if (!faxSettings.isEmpty() && !faxSettings.startsWith(QLatin1Char('r')))
            faxSettings.clear();
        kind = 2;
    }
    if (faxMenu)
        faxMenu->selectMode = kind;
}

void FaxTree::updateWindowTitle()
{
    // Climbs to the nearest QMainWindow above the list; a list that isn't placed inside one leaves
    // all titles alone.
    QWidget *w = parentWidget();
    while (w && !qobject_cast<QMainWindow *>(w))
        w = w->parentWidget();
    if (!w)
        return;
    if (!faxTaskName.isEmpty())
        w->setWindowTitle(getMainWindowTitle() + tr(" - Fax Task: ") + faxTaskName);
    else
        w->setWindowTitle(getMainWindowTitle() + tr(" - Fax"));
}

// ---- asking for pages ---------------------------------------------------------

bool FaxTree::connectionReady() const
{
    DB *db = study ? study->getDB() : nullptr;
    return db && db->connected;
}

// Called after the request has gone out, with the id it was given. The id is entered in
// requestItems before the loop starts, so it is there when the reply is handled; item may be null,
// as it is for a list request that belongs to no row. User input is excluded while waiting.
int FaxTree::sendAndWait(quint16 id, FaxTreeItem *item)
{
    requestItems.insert(id, item);
    const int status = waitLoop->exec(QEventLoop::ExcludeUserInputEvents, true);
    replyStatus = status;
    // A wait that ended without its reply (a lost connection) leaves no
    // entry behind to block the list.
    requestItems.remove(id);
    return status;
}

// Sends the query and blocks until it is answered. True doesn't promise any pages: a missing
// connection returns true at once without sending, and a 404 reply counts as success just like
// 200. Every RunLongJob(true) here is matched by a RunLongJob(false).
bool FaxTree::requestFaxList(
    const QString &lastRaster, const QString &plates, const QString &visits, bool ascending, bool byFax, int count)
{
    showRequestErrors = true;
    hiddenCount = 0;
    if (!connectionReady())
        return true;
    emit RunLongJob(true);
    const quint16 id
        = study->getDB()->newRecords(this, lastRaster, plates, visits, ascending, byFax, count, false, false);
    const int status = sendAndWait(id, nullptr);
    emit RunLongJob(false);
    return status == 200 || status == 404;
}

// Adds the pages of one reply to the tree. Rows are gathered in a sorted list first and inserted
// together at the end, and firstFaxName, lastFaxName and hiddenCount are updated on the way to
// describe the set.
void FaxTree::buildFaxList(QTextStream &reply)
{
    reply.setEncoding(QStringConverter::Utf8);
    EdcUserPerm *perms = study ? study->getUserPerm() : nullptr;
    int added = 0;
    hiddenCount = 0;
    QList<QTreeWidgetItem *> pending;
    while (!reply.atEnd()) {
        QString line = reply.readLine();
        const qsizetype bars = line.count(QLatin1Char('|'));
        if (bars < 4)
            continue;
        // The visit and ID are sections 5 and 6, counted from 0. A line with 4 or 5 bars ends
        // before the ID, so two more bars give it 6 or 7 and both sections exist, if only empty.
        if (bars <= 5)
            line += QStringLiteral("||");
        const int plate = line.section(QLatin1Char('|'), 4, 4).toInt();
        const QString name = line.section(QLatin1Char('|'), 2, 2);
        // A line without a plate is no page: neither listed nor hidden.
        if (plate < 1)
            continue;
        // A page the user may not see is counted, not listed. With no permission object at all,
        // every page goes the hidden way.
        if (perms && plate >= 0 && perms->isPlateVisible(unsigned(plate))) {
            FaxTreeItem *item = newFaxItem(line);
            if (!item)
                continue;
            // A duplicate name was not put in the list, so the item still belongs to this loop and
            // has to be deleted here.
            if (addInOrder(&pending, item) < 0) {
                delete item;
                continue;
            }
            if (!name.isEmpty()) {
                ++added;
                // Hidden pages count towards the ends of the set too. If A is hidden and B is
                // listed after it, A sets firstFaxName; at B added is 1 but hiddenCount is also 1,
                // so A stays first and B becomes last.
                if (added == 1 && hiddenCount == 0)
                    firstFaxName = name;
                lastFaxName = name;
            }
        } else {
            lastFaxName = name;
            ++hiddenCount;
            if (added == 0 && hiddenCount == 1)
                firstFaxName = name;
        }
    }
    insertTopLevelItems(0, pending);
    // For a set fetched backwards the two ends trade places, but only when at least one named page
    // was listed.
    if (!forwardSet && added > 0)
        std::swap(firstFaxName, lastFaxName);
    resizeColumns();
}

// Puts the century before a name that starts with a two-digit year, choosing the year within the
// 100 years from startYear. With startYear 1990, "95" gives 1995 and the prefix "19", while "05"
// gives 1905, which is too early, so 2005 and "20". Names starting with "0000" get "00" and sort
// ahead of both.
QString FaxTree::name4(const QString &faxName, int startYear)
{
    if (faxName.startsWith(QLatin1String("0000")))
        return QStringLiteral("00") + faxName;
    const int yy = faxName.left(2).toInt();
    int year = yy + (startYear - startYear % 100);
    if (year < startYear)
        year += 100;
    return QString::number(year / 100) + faxName;
}

FaxTreeItem *FaxTree::newFaxItem(const QString &line)
{
    const int startYear = study ? study->getStartYear() : 1990;
    return newFaxItem(line, name4(line.section(QLatin1Char('|'), 2, 2), startYear));
}

// Builds a row from a reply line, or returns null when the plate is missing or below 1 or when no
// record can be read from the line. The caller must check for null and owns the row until it is
// put in a tree.
FaxTreeItem *FaxTree::newFaxItem(const QString &line, const QString &name4Text, const FaxPageKeys *listed)
{
    const QString name = line.section(QLatin1Char('|'), 2, 2);
    const QString plateText = line.section(QLatin1Char('|'), 4, 4);
    const QString visitText = line.section(QLatin1Char('|'), 5, 5);
    const QString idText = line.section(QLatin1Char('|'), 6, 6);
    if (plateText.isEmpty() || plateText.toInt() < 1)
        return nullptr;
    Record *r = newRecord(line, listed);
    if (!r)
        return nullptr;
    auto *item = new FaxTreeItem;
    item->setRecord(r);
    item->setLeafLevel(true);
    item->setFaxStatus(FAX_NEW, true);
    item->setText(FaxTreeItem::ColName, name);
    item->setText(FaxTreeItem::ColName4, name4Text);
    // Going through a number strips leading zeros, so "00123" shows as "123". An empty ID is left
    // blank instead of becoming 0, and the visit is treated the same way.
    if (!idText.isEmpty())
        item->setText(FaxTreeItem::ColId, QString::number(idText.toLongLong()));
    if (!visitText.isEmpty())
        item->setText(FaxTreeItem::ColVisit, QString::number(visitText.toInt()));
    item->setText(FaxTreeItem::ColPlate, QString::number(plateText.toInt()));
    for (int c = FaxTreeItem::ColId; c <= FaxTreeItem::ColPlate; ++c)
        item->setData(c, Qt::UserRole, 1);
    return item;
}

Record *FaxTree::newRecord(const QString &line, const FaxPageKeys *listed)
{
    if (!study)
        return nullptr;
    // The view passed to PageReply doesn't own its bytes, so they are held in a named local that
    // lives as long as the parser.
    const QByteArray bytes = line.toUtf8();
    PageReply reply(QByteArrayView(bytes), study);
    reply.readNewPages();
    if (listed)
        reply.askedFor(listed->id, unsigned(listed->visit), unsigned(listed->plate));
    PageReply::Line read;
    // The line must parse as a 'd' line with at least 5 fields, because the plate number sits in
    // field 4 and is needed next.
    if (!reply.next(read) || read.kind != 'd' || !read.record || read.record->count() < 5)
        return nullptr;
    const Record &from = *read.record;
    Plate *plate = study->getPlate(from.getPlateNumber());
    // The record is as wide as its plate defines; if the study doesn't know the plate, the width
    // of the line itself is used.
    const int width = plate ? plate->recordFieldCount() : from.count();
    auto *r = new Record(width);
    r->isNew = true;
    r->setField(0u, 3);
    r->setField(1u, 0);
    // Fields 0 and 1 were set above and the last three are left unset. With a width of 20, fields
    // 2 to 16 are copied, or fewer if the line has fewer fields.
    for (int i = 2; i < width - 3 && i < from.count(); ++i)
        r->setField(unsigned(i), from.getField(unsigned(i)));
    r->setReadFits(read.fits);
    return r;
}

// Makes a new record from known keys instead of a reply line, filling only fields 0 to 6. The
// plate decides the record's width, so an unknown plate or a missing study gives null.
Record *FaxTree::newRecord(const QString &name, qint64 id, int plate, int visit, int status, int level)
{
    Plate *p = study ? study->getPlate(unsigned(plate)) : nullptr;
    if (!p)
        return nullptr;
    auto *r = new Record(p->recordFieldCount());
    r->isNew = true;
    r->setField(0u, status);
    r->setField(1u, level);
    r->setField(2u, name);
    r->setField(3u, int(study->getNumber()));
    r->setField(4u, plate);
    r->setField(5u, visit);
    r->setField(6u, QString::number(id));
    return r;
}

// Binary search that keeps the list sorted by the four-digit-year name and returns the row used,
// or -1 for a name already there, in which case the list is unchanged and the item stays the
// caller's. Putting B into A, C: A is smaller so lo becomes 1, C is greater so hi becomes 1, and B
// goes in at 1.
int FaxTree::addInOrder(QList<QTreeWidgetItem *> *list, QTreeWidgetItem *item)
{
    const QString key = item->text(FaxTreeItem::ColName4);
    int lo = 0;
    int hi = int(list->size());
    while (lo < hi) {
        const int mid = (lo + hi - 1) / 2;
        const QString at = list->at(mid)->text(FaxTreeItem::ColName4);
        if (at < key)
            lo = mid + 1;
        else if (key < at)
            hi = mid;
        else
            return -1;
    }
    list->insert(hi, item);
    return hi;
}

// ---- order ----------------------------------------------------------------------

int FaxTree::rowOf(const QTreeWidgetItem *item) const
{
    // Qt's lookup takes a non-const pointer but doesn't change the item, so the cast does no harm.
    // A null item gives -1.
    return item ? indexOfTopLevelItem(const_cast<QTreeWidgetItem *>(item)) : -1;
}

QString FaxTree::positionText() const
{
    if (!workingItem)
        return QString();
    // Rows count from 0, so 1 is added: the third of ten rows reads "3 of 10".
    return tr("%1 of %2").arg(rowOf(workingItem) + 1).arg(topLevelItemCount());
}

void FaxTree::sortColumnChanged(int column)
{
    if (!workingItem)
        return;
    VXtreeWidget::sortColumnChanged(column);
    // A descending sort by name also turns the pages within each fax round, so they are put back
    // in page order while the faxes themselves stay descending.
    if (column == 0 && sortOrder() == Qt::DescendingOrder) {
        sortFaxByName();
        // Reordering takes rows out of the tree and puts them back, which loses selection and
        // current row, so both are set again on the working item.
        workingItem->setSelected(true);
        setCurrentItem(workingItem);
        scrollToItem(workingItem);
    }
    emit TaskMessage(positionText());
    scrollToItem(workingItem);
}

// Expects the rows sorted by name, so that pages of one fax are neighbours. Rows whose names share
// their first 9 characters form a run, and each run of two or more is reversed in place; the order
// of the runs doesn't change.
void FaxTree::sortFaxByName()
{
    const int n = topLevelItemCount();
    int i = 0;
    while (i < n) {
        const QString key = topLevelItem(i)->text(FaxTreeItem::ColName).left(9);
        int last = i;
        while (last + 1 < n && topLevelItem(last + 1)->text(FaxTreeItem::ColName).left(9) == key)
            ++last;
        if (last > i)
            swapNodes(i, last);
        i = last + 1;
    }
}

// Reverses the rows from "from" to "to", not just the two ends, by swapping inwards until the
// indexes meet. An empty range or an end past the last row does nothing.
void FaxTree::swapNodes(int from, int to)
{
    if (from >= to || to >= topLevelItemCount())
        return;
    while (from < to) {
        // The order of these four calls matters. Taking the higher row first keeps the lower index
        // valid, and putting the lower row back first makes the higher index right again. For p3,
        // p2, p1, taking p1 and p3 leaves p2; p1 goes in at 0 and p3 at 2.
        QTreeWidgetItem *b = takeTopLevelItem(to);
        QTreeWidgetItem *a = takeTopLevelItem(from);
        insertTopLevelItem(from, b);
        insertTopLevelItem(to, a);
        ++from;
        --to;
    }
}

// ---- rows ------------------------------------------------------------------------

FaxTreeItem *FaxTree::faxItem(int row) const
{
    // The cast is unchecked, so only FaxTreeItem rows may be added at the top level. A row out of
    // range gives null.
    return static_cast<FaxTreeItem *>(topLevelItem(row));
}

QString FaxTree::getFaxName(const QTreeWidgetItem *item)
{
    return item ? item->text(FaxTreeItem::ColName) : QString();
}

// Null gives -1, while a row whose column is blank gives 0, so callers can tell no row from a row
// without keys. The visit and plate getters work alike.
qint64 FaxTree::getPidNum(const QTreeWidgetItem *item)
{
    return item ? item->text(FaxTreeItem::ColId).toLongLong() : -1;
}

int FaxTree::getVstNum(const QTreeWidgetItem *item)
{
    return item ? item->text(FaxTreeItem::ColVisit).toInt() : -1;
}

int FaxTree::getPltNum(const QTreeWidgetItem *item)
{
    return item ? item->text(FaxTreeItem::ColPlate).toInt() : -1;
}

void FaxTree::resizeColumns()
{
    for (int c = 0; c <= FaxTreeItem::ColPlate; ++c)
        resizeColumnToContents(c);
}

// Gives the row with this name its new keys and then a status: pending when primary, otherwise the
// status of another row with the same keys, or incomplete if there is none. A name not in the list
// changes nothing.
void FaxTree::updateFaxStatus(const QString &name, qint64 id, int visit, int plate, bool primary)
{
    FaxTreeItem *item = nullptr;
    for (int i = 0; i < faxCount() && !item; ++i)
        if (faxItem(i)->text(FaxTreeItem::ColName) == name)
            item = faxItem(i);
    if (!item)
        return;
    item->setText(FaxTreeItem::ColId, QString::number(id));
    item->setText(FaxTreeItem::ColVisit, QString::number(visit));
    item->setText(FaxTreeItem::ColPlate, QString::number(plate));
    if (primary) {
        item->setFaxStatus(FAX_PENDING, true);
        return;
    }
    for (int i = 0; i < faxCount(); ++i) {
        FaxTreeItem *other = faxItem(i);
        const int status = other->getFaxStatus();
        // The row has just been given these keys and would match itself, hence the test against
        // item. Only a status from FAX_FINAL to FAX_PENDING is taken over, and the first such row
        // wins.
        if (other != item && getPidNum(other) == id && getVstNum(other) == visit && getPltNum(other) == plate
            && status >= FAX_FINAL && status <= FAX_PENDING) {
            item->setFaxStatus(status, false);
            return;
        }
    }
    item->setFaxStatus(FAX_INCOMPLETE, false);
}

// Each name is struck off once it has matched a row, so the loop can stop early and a name given
// twice covers two rows. Names without a row are ignored.
void FaxTree::updateFaxStatus(const QStringList &names, int status)
{
    QStringList left = names;
    for (int i = 0; i < faxCount() && !left.isEmpty(); ++i) {
        const int at = int(left.indexOf(faxItem(i)->text(FaxTreeItem::ColName)));
        if (at < 0)
            continue;
        faxItem(i)->setFaxStatus(status, false);
        left.removeAt(at);
    }
}

// Sets the status on all rows with these keys, not just one, but passes true only for the row
// named imageName. Rows whose present status lies outside FAX_FINAL to FAX_DONE are left as they
// are.
void FaxTree::updateFaxStatus(qint64 id, int visit, int plate, const QString &imageName, int status)
{
    for (int i = 0; i < faxCount(); ++i) {
        FaxTreeItem *item = faxItem(i);
        const int st = item->getFaxStatus();
        if (st < FAX_FINAL || st > FAX_DONE)
            continue;
        if (getPidNum(item) == id && getVstNum(item) == visit && getPltNum(item) == plate)
            item->setFaxStatus(status, item->text(FaxTreeItem::ColName) == imageName);
    }
}

QIcon FaxTree::getSaveIcon(FaxTreeItem *, int mode)
{
    switch (mode) {
    case SaveFinal:
        return QIcon(FaxPictures::pixmap(FaxPictures::GreenCheck));
    case SaveIncomplete:
        return QIcon(FaxPictures::pixmap(FaxPictures::RedCross));
    case SavePending:
        return QIcon(FaxPictures::pixmap(FaxPictures::YellowDash));
    // Any other mode gives a null icon, so no picture is drawn.
    default:
        return QIcon();
    }
}

// Only stores the values; nothing is redrawn here. Code that reads the two arrays depends on this
// index order.
void FaxTree::updateProblemCount(
    bool final, bool incomplete, bool pending, int illegal, int queries, int required, int rejected)
{
    saveEnables[0] = final;
    saveEnables[1] = incomplete;
    saveEnables[2] = pending;
    problemCounts[0] = illegal;
    problemCounts[1] = queries;
    problemCounts[2] = required;
    problemCounts[3] = rejected;
}
