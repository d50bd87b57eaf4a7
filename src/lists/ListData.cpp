/*
 * Holds the rows of one plate's record list, which are data, query, reason or lost records as the
 * plate number decides, together with its columns and the record locks it has taken. The
 * constructor fixes the kind, init then builds the columns, and clear empties the rows but keeps
 * the columns. Two mappings run through the code: shownRows turns a view row into a raw record
 * index while a filter or the task selection is on, and columnOrder turns a view position into a
 * field index. The current row and field are kept as raw indexes, so they survive a change of view
 * or column order.
 */
#include "lists/ListData.h"

#include "entry/FieldData.h"
#include "lists/ListDataRows.h"
#include "lists/ListPrompts.h"
#include "lists/ListTaskSet.h"
#include "login/EdcUserPerm.h"
#include "model/Field.h"
#include "model/Plate.h"
#include "model/Study.h"
#include "net/DB.h"
#include "net/VXeventLoop.h"
#include "util/FreedMemory.h"

#include <utility>

bool check_curr_row = false;

namespace {

// Describes one fixed column of a query, reason or lost list; init turns each entry into a
// FieldData and a pair of headers.
struct ColumnSpec
{
    const char *generic;
    const char *unique;
    EDC_FieldType kind;
    // Translated in the ListData context; null for none.
    const char *description;
    // Null leaves the column's legal range as FieldData set it; the format below works the same
    // way.
    const char *legal;
    const char *format;
    // The unique name takes the plate number.
    bool numbered;
};

// The order of the entries is the order of the columns, and init finds the problem code column by
// its place, so an entry added or moved before it must be matched there.
const ColumnSpec queryColumns[] = {
    { "VXSEQ", "VXseq", EDC_TYPE_NUMBER, QT_TRANSLATE_NOOP("ListData", "QC Sequence Number"), nullptr, nullptr, true },
    { "VXPID", "VXpid", EDC_TYPE_NUMBER, QT_TRANSLATE_NOOP("ListData", "QC Patient Number"), nullptr, nullptr, false },
    { "VXQCFLD", "VXqc_field", EDC_TYPE_NUMBER, QT_TRANSLATE_NOOP("ListData", "QC Field Number"), nullptr, nullptr,
        false },
    { "VXQCCTR", "VXqc_center", EDC_TYPE_NUMBER, QT_TRANSLATE_NOOP("ListData", "QC Center Number"), nullptr, nullptr,
        false },
    { "VXQCRPT", "VXqc_report", EDC_TYPE_NUMBER, QT_TRANSLATE_NOOP("ListData", "QC Report Number"), nullptr, "yymmdd",
        false },
    { "VXQCPAGE", "VXqc_page", EDC_TYPE_NUMBER, QT_TRANSLATE_NOOP("ListData", "QC Report Page Number"), nullptr,
        nullptr, false },
    { "VXQCREPLY", "VXqc_reply", EDC_TYPE_TEXT, QT_TRANSLATE_NOOP("ListData", "QC Reply"), nullptr, nullptr, false },
    { "VXQCNAME", "VXqc_name", EDC_TYPE_TEXT, QT_TRANSLATE_NOOP("ListData", "QC Field Description"), nullptr, nullptr,
        false },
    { "VXQCVAL", "VXqc_value", EDC_TYPE_TEXT, QT_TRANSLATE_NOOP("ListData", "QC Field Value"), nullptr, nullptr,
        false },
    // The legal range of the problem codes is the study's, set by init.
    { "VXQCPROB", "VXqc_problem", EDC_TYPE_CHOICE, QT_TRANSLATE_NOOP("ListData", "QC Problem Code"), nullptr, nullptr,
        false },
    { "VXQCREFAX", "VXqc_refax", EDC_TYPE_CHOICE, QT_TRANSLATE_NOOP("ListData", "QC Refax Code"), "1~2", nullptr,
        false },
    { "VXQCQRY", "VXqc_query", EDC_TYPE_TEXT, QT_TRANSLATE_NOOP("ListData", "QC Query"), nullptr, nullptr, false },
    { "VXQCNOTE", "VXqc_note", EDC_TYPE_TEXT, QT_TRANSLATE_NOOP("ListData", "QC Note"), nullptr, nullptr, false },
    { "VXQCCRT", "VXqc_create", EDC_TYPE_STRING, QT_TRANSLATE_NOOP("ListData", "QC Creator & Date Stamp"), nullptr,
        nullptr, false },
    { "VXQCMDF", "VXqc_modify", EDC_TYPE_STRING, QT_TRANSLATE_NOOP("ListData", "QC Modifier & Date Stamp"), nullptr,
        nullptr, false },
    { "VXQCRSLV", "VXqc_resolve", EDC_TYPE_STRING, QT_TRANSLATE_NOOP("ListData", "QC Resolver & Date Stamp"), nullptr,
        nullptr, false },
    { "VXQCUSE", "VXqc_usage", EDC_TYPE_CHOICE, QT_TRANSLATE_NOOP("ListData", "QC Usage"), "1~2", nullptr, false },
};

const ColumnSpec reasonColumns[] = {
    { "VXSEQ", "VXseq", EDC_TYPE_NUMBER, QT_TRANSLATE_NOOP("ListData", "Reason Sequence Number"), nullptr, nullptr,
        true },
    { "VXPID", "VXpid", EDC_TYPE_NUMBER, QT_TRANSLATE_NOOP("ListData", "Reason Patient Number"), nullptr, nullptr,
        false },
    { "VXRSNFLD", "VXreason_field", EDC_TYPE_NUMBER, QT_TRANSLATE_NOOP("ListData", "Reason Field Number"), nullptr,
        nullptr, false },
    { "VXRSNCDE", "VXreason_code", EDC_TYPE_STRING, QT_TRANSLATE_NOOP("ListData", "Reason Code"), nullptr, nullptr,
        false },
    { "VXRSNTXT", "VXreason_text", EDC_TYPE_TEXT, QT_TRANSLATE_NOOP("ListData", "Reason Text"), nullptr, nullptr,
        false },
    { "VXRSNCRT", "VXreason_create", EDC_TYPE_STRING, QT_TRANSLATE_NOOP("ListData", "Reason Creator & Date"), nullptr,
        nullptr, false },
    { "VXRSNMDF", "VXreason_modify", EDC_TYPE_STRING, QT_TRANSLATE_NOOP("ListData", "Reason Modifier & Date"), nullptr,
        nullptr, false },
};

const ColumnSpec lostColumns[] = {
    { "VXSEQ", "VXseq", EDC_TYPE_NUMBER, QT_TRANSLATE_NOOP("ListData", "Sequence Number"), nullptr, nullptr, false },
    { "VXPID", "VXpid", EDC_TYPE_NUMBER, QT_TRANSLATE_NOOP("ListData", "Patient Number"), nullptr, nullptr, false },
    { "VXRSNCDE", "VXreason_code", EDC_TYPE_CHOICE, QT_TRANSLATE_NOOP("ListData", "Reason Code"), "1~10", nullptr,
        false },
    { "VXRSNTXT", "VXreason_text", EDC_TYPE_STRING, QT_TRANSLATE_NOOP("ListData", "Reason Text"), nullptr, nullptr,
        false },
    { "VXCREATE", "VXcreate", EDC_TYPE_STRING, nullptr, nullptr, nullptr, false },
    { "VXMODIFY", "VXmodify", EDC_TYPE_STRING, nullptr, nullptr, nullptr, false },
};

// QRect counts both corner points as inside, so each box is 10 by 10. They stand in for columns
// that have no place of their own on the page.
const QRect topBox(QPoint(0, 0), QPoint(9, 9));
const QRect bottomBox(QPoint(0, 1080), QPoint(9, 1089));

} // namespace

// The plate number alone picks the kind: 511, 510 and 999 have lists of their own, and any other
// number, 501 included, is a data list.
ListData::ListData(int plateNo)
    : QObject(nullptr)
    , plateNumber(plateNo)
    , listKind(plateNo == 511  ? LIST_QUERY
              : plateNo == 510 ? LIST_REASON
              : plateNo == 999 ? LIST_LOST
                               : LIST_DATA)
{
    connect(this, &ListData::RequestError, this, &ListData::slotRequestError);
    // An interval of 0 fires once the pending events have been handled, so the retired rows are
    // freed only while an event loop runs.
    freeing.setInterval(0);
    connect(&freeing, &QTimer::timeout, this, &ListData::freeRetiredSlice);
}

ListData::~ListData()
{
    // The server keeps a lock until it is released: each entry's handle
    // lets its lock go on the list's way out too.
    qDeleteAll(locks);
    // qDeleteAll frees the objects but leaves their pointers in the list.
    locks.clear();
    // Measured before anything is deleted, because the sizes are 0 afterwards.
    const bool large = recs.size() + retiredRecs.size() + qcs.size() + rsns.size() >= largeList;
    deleteRows<Record>();
    qDeleteAll(retiredRecs);
    retiredRecs.clear();
    deleteRows<QC_record>();
    deleteRows<RSN_record>();
    qDeleteAll(fieldData);
    fieldData.clear();
    uniqueHeaders.clear();
    genericHeaders.clear();
    columnOrder.clear();
    progKeys.clear();
    // Set by init for a plate that the study does not own, and null otherwise, which delete
    // accepts. The columns that point at the plate are already gone here.
    delete ownPlate;
    if (large)
        releaseFreedMemory();
}

// Frees the rows of the list that belongs to T. Each row leaves the list before it is deleted, so
// the list never holds a freed pointer.
template <class T> void ListData::deleteRows()
{
    QList<T *> &list = rows<T>();
    while (!list.isEmpty())
        delete list.takeFirst();
}

// Runs on each tick of the freeing timer. With 4500 retired rows the ticks free 2000, 2000 and
// 500, and the third one stops the timer.
void ListData::freeRetiredSlice()
{
    // A slice frees in about a millisecond, so requests and replies go on
    // between slices.
    for (int n = 0; n < 2000 && !retiredRecs.isEmpty(); ++n) {
        // Taking from the end shifts no other entry, which keeps the time of a slice even however
        // long the list is.
        delete retiredRecs.takeLast();
        // Counts across slices, since the size of the whole batch decides at the end whether
        // memory is handed back. Rows retired by a further clear in the meantime join the same
        // count.
        ++retiredFreed;
    }
    if (!retiredRecs.isEmpty())
        return;
    freeing.stop();
    // The whole list is freed: what it held goes back to the system.
    if (std::exchange(retiredFreed, 0) >= largeList)
        releaseFreedMemory();
}

// Binds the list to its study, task and plate and builds the columns. Study, loop and plate may
// each be null, and the steps that need them are then skipped.
void ListData::init(VXeventLoop *loop, Study *s, ListTaskSet *t, Plate *p)
{
    study = s;
    task = t;
    eventLoop = loop;
    plate = p;
    // A plate 999 that is not the study's own object is taken over by the list and deleted in the
    // destructor. Any other plate stays with its owner.
    if (p && p->getNumber() == 999 && (!s || s->getPlate(999) != p))
        ownPlate = p;
    uniqueHeaders.clear();
    genericHeaders.clear();
    columnOrder.clear();
    progKeys.clear();

    if (study) {
        userPerm = study->getUserPerm();
        // The study's display order, the page-level codes where it puts them.
        qcProbOrder = study->qcProbMap.getSortedCodeList(true);
    }
    // A finished request quits the loop that wait() runs; without this connection wait() would
    // have nothing here to end it.
    if (eventLoop)
        connect(this, &ListData::RequestProcessed, eventLoop, &VXeventLoop::slotQuit);
    if (study)
        connect(study, &Study::ImageAvailable, this, &ListData::slotImageAvailable);
    if (DB *db = study ? study->getDB() : nullptr) {
        // The unique connection keeps a repeated init on the same DB from marking the locks twice.
        // Both signals lead to one slot, as the page has to be read anew in either case.
        connect(db, &DB::lockLost, this, &ListData::slotLockLost, Qt::UniqueConnection);
        connect(db, &DB::lockTakenBack, this, &ListData::slotLockLost, Qt::UniqueConnection);
    }

    // Columns are built only for a plate whose number agrees with the one the constructor took the
    // kind from; otherwise the list stays without them.
    if (plate && int(plate->getNumber()) == plateNumber) {
        const QList<Field *> fields = plate->getFieldList(false);
        if (listKind == LIST_DATA)
            blindedAccess = userPerm && userPerm->accessBlinded(plateNumber, true);
        // The suffix that makes a unique header differ between plates: plate 5 gives VXstatus5,
        // while the lost list has the bare VXstatus.
        const QString n = listKind == LIST_LOST ? QString() : QString::number(plateNumber);

        // Appends one column to the two header lists and to fieldData in step, so one index means
        // the same column in all three. The size before the append becomes the column's own index.
        // The pointer is returned so that the caller can fill in the rest.
        auto add = [&](const QString &generic, const QString &unique, EDC_FieldType kind) {
            genericHeaders.append(generic);
            uniqueHeaders.append(unique);
            auto *fd = new FieldData(kind, int(fieldData.size()), false);
            fd->study = study;
            fd->plate = plate;
            fd->field = nullptr;
            fd->box = topBox;
            connect(fd, &FieldData::FieldDataChanged, this, &ListData::slotFieldDataChanged);
            fieldData.append(fd);
            return fd;
        };
        // The table holds only marked literals, so the description is translated here, in the
        // language in use when init runs. On plate 510 the numbered VXseq becomes VXseq510, while
        // VXpid stays as it is.
        auto addSpec = [&](const ColumnSpec &c) {
            FieldData *fd
                = add(QLatin1String(c.generic), QLatin1String(c.unique) + (c.numbered ? n : QString()), c.kind);
            if (c.description)
                fd->description = tr(c.description);
            if (c.legal)
                fd->legal_range = QLatin1String(c.legal);
            if (c.format)
                fd->format = QLatin1String(c.format);
            return fd;
        };

        const char *statusRange = listKind == LIST_QUERY ? "0~6"
            : listKind == LIST_REASON                    ? "1~3"
            : listKind == LIST_LOST                      ? "0"
                                                         : "0~3";
        // These five columns lead every kind of list, at indexes 0 to 4, and the kind's own
        // columns follow.
        add(QStringLiteral("VXSTATUS"), QStringLiteral("VXstatus") + n, EDC_TYPE_CHOICE)->legal_range
            = QLatin1String(statusRange);
        add(QStringLiteral("VXVALID"), QStringLiteral("VXvalid") + n, EDC_TYPE_NUMBER)->legal_range
            = QStringLiteral("0~7");
        add(QStringLiteral("VXRASTER"), QStringLiteral("VXraster") + n, EDC_TYPE_STRING);
        add(QStringLiteral("VXSTUDY"), QStringLiteral("VXstudy") + n, EDC_TYPE_NUMBER);
        add(QStringLiteral("VXPLATE"), QStringLiteral("VXplate") + n, EDC_TYPE_NUMBER);

        switch (listKind) {
        case LIST_QUERY:
            for (const ColumnSpec &c : queryColumns) {
                FieldData *fd = addSpec(c);
                // The size is read after the append: five leading columns and the tenth entry of
                // queryColumns make 15, which is the problem code column.
                if (fieldData.size() == 15 && study)
                    fd->legal_range = study->qcProbMap.getSortedCodeRange(true);
            }
            break;
        case LIST_REASON:
            for (const ColumnSpec &c : reasonColumns)
                addSpec(c);
            break;
        case LIST_LOST:
            for (const ColumnSpec &c : lostColumns)
                addSpec(c);
            break;
        case LIST_DATA: {
            if (plate->sequenceCoded)
                add(QStringLiteral("VXSEQ"), QStringLiteral("VXseq") + n, EDC_TYPE_NUMBER);
            // A plate that places no visit field (the QC report plate 501)
            // still holds the visit in its record: a column of its own keeps
            // the placed fields over their own positions.
            if (!fields.isEmpty() && int(fields.first()->getNumber(true)) > fieldData.size())
                add(QStringLiteral("VXSEQ"), QStringLiteral("VXseq") + n, EDC_TYPE_NUMBER)->legal_range
                    = QStringLiteral("0~511");
            for (Field *f : fields) {
                auto *fd = new FieldData(FieldData::editorTypeOf(f), int(fieldData.size()), false);
                fd->study = study;
                fd->plate = plate;
                fd->field = f;
                // A hidden field still gets its column, so the indexes of the fields after it do
                // not shift; it is merely not shown.
                if (f->getHidden() == Field::HIDDEN_YES && !blindedAccess)
                    fd->visible = false;
                // Starts as a null rectangle, which united() ignores, so the result is the
                // smallest box around all of the field's rectangles.
                QRect box;
                for (const QRect *r : std::as_const(f->rects))
                    box = box.united(*r);
                fd->box = box;
                connect(fd, &FieldData::FieldDataChanged, this, &ListData::slotFieldDataChanged);
                genericHeaders.append(f->getDecodedShortName());
                uniqueHeaders.append(f->getDecodedName());
                fieldData.append(fd);
            }
            add(QStringLiteral("VXSCREEN"), QStringLiteral("VXscreenstat") + n, EDC_TYPE_CHOICE)->legal_range
                = QStringLiteral("0~3");
            add(QStringLiteral("VXCREATE"), QStringLiteral("VXcreate") + n, EDC_TYPE_STRING);
            add(QStringLiteral("VXMODIFY"), QStringLiteral("VXmodify") + n, EDC_TYPE_STRING);
            // Moves the three columns just added to the bottom box: with 20 columns these are the
            // indexes 17, 18 and 19.
            for (int i = int(fieldData.size()) - 3; i < fieldData.size(); ++i)
                fieldData.at(i)->box = bottomBox;
            break;
        }
        }
    }
    // Starts with the columns in the order they were built. Entry p is the field index shown at
    // position p.
    for (int i = 0; i < fieldData.size(); ++i)
        columnOrder.append(i);
}

// Empties the list for another load. Columns and their order stay; locks, sort keys, filter,
// current row and any unsaved value are dropped.
void ListData::clear()
{
    unlock();
    sortKeys.clear();
    sortKeys2.clear();
    valueChanged = false;
    for (FieldData *fd : std::as_const(fieldData))
        fd->reset();
    shownRows.clear();
    progKeys.clear();
    showSelected = false;
    filterOn = false;
    // The current pointers point into the row lists, so they are cleared before those rows are
    // retired or deleted.
    currentRec = nullptr;
    currentQc = nullptr;
    currentRsn = nullptr;
    lastMatchedRecord = nullptr;
    currentField = -1;
    currentIndex = -1;
    awaitedImage.clear();
    waitingForImage = false;
    // The rows leave recs at once, so the list counts as empty from here on, and the timer frees
    // them later. They are added to rows still waiting from an earlier clear.
    if (!recs.isEmpty()) {
        retiredRecs += std::exchange(recs, {});
        freeing.start();
    }
    const bool largeNotes = qcs.size() + rsns.size() >= largeList;
    deleteRows<QC_record>();
    deleteRows<RSN_record>();
    if (largeNotes)
        releaseFreedMemory();
}

// Before init has set a plate this is the number given to the constructor.
int ListData::getPlateNumber() const
{
    return plate ? int(plate->getNumber()) : plateNumber;
}

// Reaches the columns that exist at the time of the call, so it takes effect on them only after
// init has built them.
void ListData::setPreference(int bits)
{
    preference = bits;
    for (FieldData *fd : std::as_const(fieldData))
        fd->preferences = bits;
}

int ListData::numRecords() const
{
    switch (listKind) {
    case LIST_QUERY:
        return int(qcs.size());
    case LIST_REASON:
        return int(rsns.size());
    default:
        return int(recs.size());
    }
}

// The rows the view shows, against numRecords, which counts all that are held.
int ListData::numRows() const
{
    return showSelected || filterOn ? int(shownRows.size()) : numRecords();
}

// Turns a view row into an index into the record list. With shownRows 2, 5, 9, row 1 gives 5 and
// row 3 gives -1; with no filter or selection the row is its own index. Any row out of range gives
// -1.
int ListData::rawIndex(int row) const
{
    if (row < 0)
        return -1;
    if (showSelected || filterOn)
        return row < shownRows.size() ? shownRows.at(row) : -1;
    return row < numRecords() ? row : -1;
}

// Lost records are of this type too, so both data and lost lists answer here.
Record *ListData::getRecord(int row) const
{
    if (listKind == LIST_QUERY || listKind == LIST_REASON)
        return nullptr;
    return rowAt<Record>(row);
}

QC_record *ListData::getQcRecord(int row) const
{
    return listKind == LIST_QUERY ? rowAt<QC_record>(row) : nullptr;
}

RSN_record *ListData::getRsnRecord(int row) const
{
    return listKind == LIST_REASON ? rowAt<RSN_record>(row) : nullptr;
}

// The reverse of rawIndex for the current record: with shownRows 2, 5, 9 and currentIndex 5 it
// gives 1. It gives -1 when the record is not in the view or there is none.
int ListData::currentRow() const
{
    if (!(showSelected || filterOn))
        return currentIndex;
    return int(shownRows.indexOf(currentIndex));
}

// currentField is a field index, so its place in columnOrder is the view column; with the order 2,
// 0, 1, field 2 is in column 0.
int ListData::currentColumn() const
{
    if (currentField < 0 || currentField >= columnOrder.size())
        return -1;
    return int(columnOrder.indexOf(currentField));
}

// Searches all reasons held, whether the view shows them or not, and returns the first match. The
// record stays the list's own and is freed by clear.
RSN_record *ListData::findRsnRecord(unsigned long long patient, unsigned visit, unsigned plateNo, unsigned field) const
{
    if (listKind != LIST_REASON)
        return nullptr;
    for (RSN_record *r : rsns)
        if (quint64(r->pid) == patient && r->visit == visit && r->plate == plateNo && unsigned(r->field) == field)
            return r;
    return nullptr;
}

// Gives a sort rank for a problem code. With the order 3, 1, 2, code 3 ranks 0 and code 1 ranks 1.
// A code not in the order gets itself less 1000, so 7 gives -993 and sorts ahead of the known
// ones.
int ListData::getQcProbOrder(int code) const
{
    if (qcProbOrder.isEmpty())
        return code;
    const qsizetype at = qcProbOrder.indexOf(code);
    return at < 0 ? code - 1000 : int(at);
}

// Takes raw indexes, not view rows, and does nothing if either is out of range. Only the pointers
// change places, so a record's address stays good, but shownRows and currentIndex are not adjusted
// and still name the old positions.
void ListData::swapRecord(int first, int second)
{
    auto swapIn = [&](auto &list) {
        if (first >= 0 && second >= 0 && first < list.size() && second < list.size())
            list.swapItemsAt(first, second);
    };
    switch (listKind) {
    case LIST_QUERY:
        swapIn(qcs);
        break;
    case LIST_REASON:
        swapIn(rsns);
        break;
    default:
        swapIn(recs);
    }
}

// ---- locks -----------------------------------------------------------------

int ListData::findLock(quint64 patient, int visit, int plateNo) const
{
    for (int i = 0; i < locks.size(); ++i)
        if (locks.at(i)->is(patient, visit, plateNo))
            return i;
    return -1;
}

// Also returns a lock that the server no longer holds; the entry's handle tells the two apart. The
// pointer is good until that lock is let go.
KeyLock *ListData::lockAt(long long patient, int visit, int plateNo) const
{
    const int at = findLock(quint64(patient), visit, plateNo);
    return at < 0 ? nullptr : locks.at(at);
}

// An empty copy is the answer when the list has no lock on the page.
PageCopy ListData::copyOf(long long patient, int visit, int plate) const
{
    const KeyLock *held = lockAt(patient, visit, plate);
    return held ? held->read : PageCopy();
}

// Tells whether the list has an entry for the key, not whether the server still holds the lock.
bool ListData::isLocked(long long patient, int visit, int plateNo) const
{
    return findLock(quint64(patient), visit, plateNo) >= 0;
}

bool ListData::connectionUp() const
{
    DB *db = study ? study->getDB() : nullptr;
    return db && db->connected;
}

// Blocks until the loop is quit and returns its result, or 602 at once when init was given no
// loop. User input is held back meanwhile, but timers and network events still run, so slots of
// this list can be called before it returns.
int ListData::wait()
{
    if (!eventLoop)
        return 602;
    return eventLoop->exec(QEventLoop::ExcludeUserInputEvents, true);
}

void ListData::slotLockLost(const QString &lockPath)
{
    // Lost, or taken back after the server had it free: the page may have
    // been changed meanwhile.
    for (KeyLock *l : std::as_const(locks))
        if (l->handle.path() == lockPath)
            l->readAnew = true;
}

// A null or already removed pointer is not found in the list and nothing happens, so callers may
// pass the result of lockAt unchecked.
void ListData::unlock(KeyLock *lock)
{
    // The handle lets the lock go, whatever the server holds: a lost lock
    // is not the session's to give back, and nothing goes for it.
    if (locks.removeOne(lock))
        delete lock;
}

// Ends because each call takes the first entry out of the list.
void ListData::unlock()
{
    while (!locks.isEmpty())
        unlock(locks.first());
}

// ---- column order, headers and views ---------------------------------------

bool ListData::setFieldDataOrder(const QList<int> &order)
{
    // An order of the wrong length is refused before any entry is looked at.
    if (order.isEmpty() || order.size() != columnOrder.size())
        return false;
    // Anything but a permutation of the field indexes would show a column
    // twice and lose another.
    QList<int> sorted = order;
    // Sorted, a valid order must read 0, 1, 2 and so on: 2, 0, 1 passes, while 0, 0, 2 fails at
    // the second entry.
    std::sort(sorted.begin(), sorted.end());
    for (int i = 0; i < sorted.size(); ++i)
        if (sorted.at(i) != i)
            return false;
    // False therefore means either a refused order or one that was already in place.
    bool changed = false;
    for (int i = 0; i < order.size(); ++i) {
        if (columnOrder.at(i) != order.at(i)) {
            columnOrder[i] = order.at(i);
            changed = true;
        }
    }
    return changed;
}

// Puts the columns back in build order and also restores which of them are visible. The result
// speaks of the order alone: a change in visibility does not make it true.
bool ListData::resetFieldDataOrder()
{
    QList<int> order;
    for (int i = 0; i < fieldData.size(); ++i) {
        FieldData *fd = fieldData.at(i);
        fd->visible = !(fd->field && fd->field->getHidden() == Field::HIDDEN_YES && !blindedAccess);
        order.append(i);
    }
    return setFieldDataOrder(order);
}

bool ListData::isOrderChanged() const
{
    for (int p = 0; p < columnOrder.size(); ++p)
        if (FieldData *fd = getFieldData(p); fd && fd->column != p)
            return true;
    return false;
}

// Finds the position at which the column with this number now stands, or -1.
int ListData::getFieldColumn(int columnNumber) const
{
    for (int p = 0; p < columnOrder.size(); ++p)
        if (FieldData *fd = getFieldData(p); fd && fd->column == columnNumber)
            return p;
    return -1;
}

// Takes a view position, where getFieldDataByNumber takes a field index. With the order 2, 0, 1,
// position 0 gives field 2, but number 0 gives field 0.
FieldData *ListData::getFieldData(int position) const
{
    if (position < 0 || position >= columnOrder.size())
        return nullptr;
    return getFieldDataByNumber(columnOrder.at(position));
}

FieldData *ListData::getFieldDataByNumber(int index) const
{
    return index >= 0 && index < fieldData.size() ? fieldData.at(index) : nullptr;
}

// The list is one static object shared by all ListData objects. The reference shows this list's
// columns only until the next call on any of them, so a caller that needs it longer must copy it.
QList<FieldData *> &ListData::getFieldDataList() const
{
    static QList<FieldData *> shared;
    shared.clear();
    for (int p = 0; p < columnOrder.size(); ++p)
        if (FieldData *fd = getFieldData(p))
            shared.append(fd);
    return shared;
}

// Follows the view order, whereas getAllUniqueHeaders and getAllGenericHeaders keep the build
// order.
QStringList ListData::getHeaders(bool unique) const
{
    const QStringList &from = unique ? uniqueHeaders : genericHeaders;
    QStringList out;
    for (int index : columnOrder)
        out.append(from.value(index));
    return out;
}

namespace {

// Numbers from 1 in build order, so the first header reads 1:VXSTATUS in the generic list.
QStringList numberedHeaders(const QStringList &list, bool numbered)
{
    if (!numbered)
        return list;
    QStringList out;
    for (int i = 0; i < list.size(); ++i)
        out.append(QString::number(i + 1) + QLatin1Char(':') + list.at(i));
    return out;
}

} // namespace

QStringList ListData::getAllUniqueHeaders(bool numbered) const
{
    return numberedHeaders(uniqueHeaders, numbered);
}

QStringList ListData::getAllGenericHeaders(bool numbered) const
{
    return numberedHeaders(genericHeaders, numbered);
}

// The number is the field's, not the position's: with the order 2, 0, 1, position 0 is headed 3:
// and the name of field 2. It thus stays with a column that is moved.
QString ListData::getHeader(int position, bool unique, bool numbered) const
{
    if (position < 0 || position >= columnOrder.size())
        return QString();
    const int index = columnOrder.at(position);
    const QStringList &from = unique ? uniqueHeaders : genericHeaders;
    if (index < 0 || index >= from.size())
        return QString();
    return numbered ? QString::number(index + 1) + QLatin1Char(':') + from.at(index) : from.at(index);
}

// Empty for the columns that have no field on the plate, even where the column has a description
// of its own.
QString ListData::getFieldDesc(int position) const
{
    FieldData *fd = getFieldData(position);
    return fd && fd->field ? fd->field->getDesc() : QString();
}

bool ListData::hasHiddenField() const
{
    for (FieldData *fd : fieldData)
        if (!fd->visible)
            return true;
    return false;
}

bool ListData::hasAccessMasked(int row) const
{
    if (listKind == LIST_QUERY || listKind == LIST_REASON)
        return true;
    Record *r = getRecord(row);
    if (!r || !userPerm)
        return true;
    return userPerm->accessBlinded(listrows::patientOf(r), r->getVisitNumber(), r->getPlateNumber());
}

// Takes a raw index that must be in range, as it is not checked here; a view row has to go through
// rawIndex first. The two filter mark methods below have the same rule.
bool ListData::inTaskAt(int raw) const
{
    switch (listKind) {
    case LIST_QUERY:
        return qcs.at(raw)->inTask;
    case LIST_REASON:
        return rsns.at(raw)->inTask;
    default:
        return recs.at(raw)->inTask;
    }
}

bool ListData::filterMarkAt(int raw) const
{
    switch (listKind) {
    case LIST_QUERY:
        return qcs.at(raw)->inFilter;
    case LIST_REASON:
        return rsns.at(raw)->inFilter;
    default:
        return recs.at(raw)->inFilter;
    }
}

void ListData::setFilterMarkAt(int raw, bool on)
{
    switch (listKind) {
    case LIST_QUERY:
        qcs.at(raw)->inFilter = on;
        break;
    case LIST_REASON:
        rsns.at(raw)->inFilter = on;
        break;
    default:
        recs.at(raw)->inFilter = on;
    }
}

// Clears the marks only; the view keeps its rows until showFilter collects them again.
void ListData::resetFilter()
{
    for (int i = 0; i < numRecords(); ++i)
        setFilterMarkAt(i, false);
}

// Sets the marks back to what the view shows, undoing marks made since the last showFilter. It
// does nothing without a filter or when the view is empty.
void ListData::revertFilter()
{
    if (!filterOn || shownRows.isEmpty())
        return;
    // Collected first and applied in a second pass, so that records not shown lose their marks
    // too. With 5 records and shownRows 1, 3, the marks become false, true, false, true, false.
    QList<bool> marked(numRecords(), false);
    for (int raw : std::as_const(shownRows))
        if (raw >= 0 && raw < marked.size())
            marked[raw] = true;
    for (int i = 0; i < marked.size(); ++i)
        setFilterMarkAt(i, marked.at(i));
}

// Drops the current row without writing it: changes still held in the columns are lost, so they
// must be saved before a view change that may end here.
void ListData::leaveCurrentRow()
{
    // The lock's key is read from currentRec, so this has to come before the pointer is cleared.
    if (listKind == LIST_DATA && currentRec)
        unlock(lockAt((long long)listrows::patientOf(currentRec), int(currentRec->getVisitNumber()), plateNumber));
    currentField = -1;
    currentIndex = -1;
    currentRec = nullptr;
    currentQc = nullptr;
    currentRsn = nullptr;
    valueChanged = false;
    for (FieldData *fd : std::as_const(fieldData))
        fd->reset();
}

// Shows the marked records, in raw order. The marks must be set beforehand, since none are worked
// out here, and with no marks the view is empty.
void ListData::showFilter()
{
    filterOn = true;
    shownRows.clear();
    for (int i = 0; i < numRecords(); ++i)
        if (filterMarkAt(i))
            shownRows.append(i);
    // A current record that falls out of the view is left, which also lets its lock go.
    if (!shownRows.contains(currentIndex))
        leaveCurrentRow();
}

void ListData::setShowSelected(bool on)
{
    showSelected = on;
    // Both views share shownRows, so a filter's rows are thrown away before the task's rows are
    // collected.
    if (filterOn) {
        shownRows.clear();
        filterOn = false;
    }
    // Turning the selection off needs no change of the current row, because currentIndex is a raw
    // index and holds in the full list as well.
    if (!on)
        return;
    // Rows are collected only into an empty list; those left from an earlier selection are used
    // again.
    if (shownRows.isEmpty())
        for (int i = 0; i < numRecords(); ++i)
            if (inTaskAt(i))
                shownRows.append(i);
    if (!shownRows.contains(currentIndex))
        leaveCurrentRow();
}

void ListData::slotRequestError(const QString &text)
{
    if (text.isEmpty())
        return;
    // The text is the server's: it is shown as it was written, never as
    // markup.
    ListPrompts::showError(tr("Ostrella - Error"), text.toHtmlEscaped());
}

// False for every record when the list was opened without a task.
bool ListData::taskHas(long long patient, int visit, int plateNo) const
{
    return task && task->isTaskRecord(patient, visit, plateNo);
}

// Without a permission object the answer is false.
bool ListData::accessBlinded(unsigned long long patient, unsigned int visit, unsigned int plate) const
{
    return userPerm && userPerm->accessBlinded(patient, visit, plate);
}
