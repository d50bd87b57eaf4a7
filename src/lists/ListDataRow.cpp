// One row at a time: the single-row fetches and their parsers, blank rows,
// replacing rows, the working copy before an edit, and the current row (the
// row loader, selection by key and the current cell).

#include "lists/ListData.h"

#include "entry/FieldData.h"
#include "lists/ListDataRows.h"
#include "login/EdcUserPerm.h"
#include "model/Field.h"
#include "model/PageReply.h"
#include "model/Plate.h"
#include "model/Study.h"
#include "net/DB.h"
#include "output/core/AskedPage.h"

#include <QTextStream>

// ---- single-row requests -------------------------------------------------------

// The keys of the page, field and problem a fetch or a blank row is for.
void ListData::setPendingKeys(long long patient, int visit, int field, int problem)
{
    pendingPatientId = patient;
    pendingVisit = visit;
    pendingField = field;
    pendingProblem = problem;
}

// The page of the list's plate for one row fetched from the server, the
// field and problem it was asked for kept for the reply; true where the
// server answered with the page or that it has none.
bool ListData::fetchPendingPage(int row, long long patient, int visit, int field, int problem)
{
    pendingRow = row;
    setPendingKeys(patient, visit, field, problem);
    recordReceived = false;
    if (!connectionUp())
        return false;
    study->getDB()->getRecord(this, quint64(patient), unsigned(plateNumber), unsigned(visit));
    const int status = wait();
    return status == 200 || status == 404;
}

bool ListData::requestRecord(int row, long long patient, int visit)
{
    return fetchPendingPage(row, patient, visit, -1, -1);
}

bool ListData::requestQcRecord(int row, long long patient, int visit, int plateNo, int field, int problem)
{
    plateNumber = plateNo;
    return fetchPendingPage(row, patient, visit, field, problem);
}

bool ListData::requestRsnRecord(int row, long long patient, int visit, int plateNo, int field)
{
    plateNumber = plateNo;
    return fetchPendingPage(row, patient, visit, field, -1);
}

// ---- parsers ---------------------------------------------------------------------

void ListData::buildRecord(QTextStream &in)
{
    Record *rec = nullptr;
    QHash<QString, Record *> *target = nullptr;
    auto blank = [&]() {
        rec = newRecord();
        target = rec ? &rec->getSecondaryList() : nullptr;
        return rec != nullptr;
    };
    PageReply reply(in, study);
    // The page as read under the list's lock of its keys: a write of the
    // row stores over it.
    KeyLock *lock = lockAt(pendingPatientId, pendingVisit, plateNumber);
    if (lock) {
        reply.keepCopy(&lock->read);
        lock->readAnew = !lock->handle.isHeld();
    }
    // Every line is judged before any is filed: a reply with a line that
    // does not fit the row's page (of another page, or its fields shifted)
    // gives the row nothing, and the read fails with why.
    std::vector<PageReply::Line> lines;
    readMisfit = readAskedPage(reply, pendingPatientId, unsigned(pendingVisit), unsigned(plateNumber), lines);
    if (!readMisfit.isEmpty()) {
        // What was read is no copy of the page: a write of the row reads
        // it anew.
        if (lock) {
            lock->read = PageCopy();
            lock->readAnew = true;
        }
        return;
    }
    for (PageReply::Line &line : lines) {
        const char kind = line.kind;
        if (kind == 'd') {
            // A lost page's marker is read from its own text.
            const QString text = line.isLost() ? line.lost : line.record->getRecordString();
            Record *r = line.record.release();
            if (rec && rec->isLost(true) && r->isLost(true) && listKind == LIST_DATA) {
                // The server follows a lost page's record with its lost-page
                // marker: that is the record's marker, not a second record.
                rec->setLOST(new LOST_record(text));
                delete r;
                continue;
            }
            if (listKind == LIST_LOST) {
                if (!r->isLost(false)) {
                    // Entered since the list was loaded: only the keys stay.
                    delete r;
                    delete rec;
                    if (blank())
                        for (int i = 0; i < rec->count(); ++i)
                            if (i < 3 || i > 6)
                                rec->setField(unsigned(i), QString());
                    break;
                }
                // The marker line that follows the page's record is what the
                // lost-page list shows.
                delete rec;
                rec = r;
                target = &rec->getSecondaryList();
                continue;
            }
            delete rec;
            rec = r;
            if (rec->isLost(false))
                makeLost(rec, text);
            target = &rec->getSecondaryList();
        } else if (kind == 'i') {
            if (!rec && !target && !blank())
                continue;
            if (target && !target->contains(line.imageName))
                target->insert(line.imageName, PageReply::imageRecord(line));
        } else if (kind == 'q' || kind == 'r') {
            if (!rec) {
                if (listKind == LIST_LOST)
                    break;
                if (!blank())
                    continue;
            }
            if (kind == 'q')
                rec->addQC(line.query.release());
            else
                rec->addRSN(line.reason.release());
        }
    }
    if (!rec)
        return;
    rec->inTask = taskHas(pendingPatientId, pendingVisit, plateNumber);
    Record *stored = replaceRecord(pendingRow, rec);
    // A record with no row to go to is not kept anywhere.
    if (!stored)
        delete rec;
    currentRec = stored;
    recordReceived = true;
}

// A fetched page's queries or reasons: the one the fetch was for takes the
// pending row (followed by its object, since rows the reply adds may move
// it) and becomes the current one; any other replaces its twin or joins in
// order; one the user may not see stays only as a deleted one. The page
// reader gives none of a blinded field: where the one the fetch was for is
// such, the row is left to the blank deleted one the fetch then puts there.
template <class T, class Pending, class Twin>
void ListData::buildNoteRows(
    QTextStream &in, int deleted, T *&current, Pending isPending, Twin twinOf, T *(ListData::*add)(T *))
{
    QList<T *> &list = rows<T>();
    T *pendingObj = pendingRow >= 0 && pendingRow < list.size() ? list.at(pendingRow) : nullptr;
    PageReply reply(in, study);
    reply.askedFor(pendingPatientId, unsigned(pendingVisit), unsigned(plateNumber));
    PageReply::Line line;
    while (reply.next(line)) {
        T *note = nullptr;
        if constexpr (std::is_same_v<T, QC_record>)
            note = line.query.release();
        else
            note = line.reason.release();
        // A note of another page than the one fetched, or one whose fields
        // are shifted, is no row of the list.
        if (note && !line.fits) {
            delete note;
            note = nullptr;
        }
        if (!note)
            continue;
        note->inTask = taskHas(pendingPatientId, pendingVisit, plateNumber);
        if (!isVisible(note))
            note->status = deleted;
        if (isPending(note)) {
            const int at = pendingObj ? int(list.indexOf(pendingObj)) : -1;
            T *stored = replaceAt(at, note);
            if (!stored)
                delete note;
            pendingObj = stored;
            current = stored;
            recordReceived = true;
            continue;
        }
        T *same = twinOf(note);
        if (same)
            replaceAt(int(list.indexOf(same)), note);
        else if (note->status == deleted)
            delete note;
        else
            (this->*add)(note);
    }
}

void ListData::buildQcRecord(QTextStream &in)
{
    buildNoteRows<QC_record>(
        in, 7, currentQc,
        [this](const QC_record *q) { return q->field == pendingField && q->problem == pendingProblem; },
        [this](const QC_record *q) {
            return findQcRecord(quint64(q->pid), q->visit, q->plate, unsigned(q->field), unsigned(q->problem));
        },
        &ListData::addQcRecord);
}

void ListData::buildRsnRecord(QTextStream &in)
{
    buildNoteRows<RSN_record>(
        in, 4, currentRsn, [this](const RSN_record *r) { return r->field == pendingField; },
        [this](const RSN_record *r) { return findRsnRecord(quint64(r->pid), r->visit, r->plate, unsigned(r->field)); },
        &ListData::addRsnRecord);
}

// ---- blank rows, replacing, searching -------------------------------------------------

Record *ListData::newRecord() const
{
    if (!plate)
        return nullptr;
    int n = plate->getNumber() == 999 ? 11 : plate->recordFieldCount();
    // The QC report plate places no visit field, yet its line holds the
    // visit: the line runs to the last placed field.
    const QList<Field *> &placed = plate->getFieldList(false);
    if (plate->getNumber() != 999 && !placed.isEmpty())
        n = qMax(n, int(placed.last()->getNumber(true)) + 4);
    auto *r = new Record(n);
    r->isNew = true;
    r->setField(0u, 0);
    r->setField(1u, 0);
    r->setField(2u, QStringLiteral("0000/0000000"));
    r->setField(3u, study ? study->getNumber() : 0u);
    r->setField(4u, plateNumber);
    r->setField(5u, pendingVisit);
    r->setField(6u, static_cast<long long>(pendingPatientId));
    return r;
}

QC_record *ListData::newQcRecord() const
{
    auto *q = new QC_record(unsigned(pendingField));
    q->setKeys(quint64(pendingPatientId), unsigned(plateNumber), unsigned(pendingVisit));
    q->status = 7;
    q->level = 0;
    return q;
}

RSN_record *ListData::newRsnRecord() const
{
    auto *r = new RSN_record(unsigned(pendingField));
    r->setKeys(quint64(pendingPatientId), unsigned(plateNumber), unsigned(pendingVisit));
    r->status = 4;
    r->level = 0;
    return r;
}

QC_record *ListData::findQcRecord(
    unsigned long long patient, unsigned visit, unsigned plateNo, unsigned field, unsigned problem) const
{
    for (QC_record *q : qcs)
        if (quint64(q->pid) == patient && q->visit == visit && q->plate == plateNo && unsigned(q->field) == field
            && unsigned(q->problem) == problem)
            return q;
    return nullptr;
}

template <class T> T *ListData::replaceAt(int row, T *row_)
{
    QList<T *> &list = rows<T>();
    if (row < 0 || row >= list.size() || !row_)
        return nullptr;
    T *old = list.at(row);
    if (old == row_)
        return row_;
    row_->inFilter = old->inFilter;
    list[row] = row_;
    // Nothing may keep pointing at the row that goes.
    if constexpr (std::is_same_v<T, Record>) {
        if (currentRec == old)
            currentRec = row_;
        if (lastMatchedRecord == old)
            lastMatchedRecord = nullptr;
    } else if constexpr (std::is_same_v<T, QC_record>) {
        if (currentQc == old)
            currentQc = row_;
    } else {
        if (currentRsn == old)
            currentRsn = row_;
    }
    delete old;
    return row_;
}

Record *ListData::replaceRecord(int row, Record *r)
{
    return replaceAt(row, r);
}

QC_record *ListData::replaceQcRecord(int row, QC_record *q)
{
    return replaceAt(row, q);
}

RSN_record *ListData::replaceRsnRecord(int row, RSN_record *r)
{
    return replaceAt(row, r);
}

bool ListData::aboutToEdit(Record *r)
{
    if (!r || r != currentRec)
        return false;
    Record *copy = newRecord();
    if (!copy)
        return false;
    Record *old = r->getNewRecPtr();
    if (old && old != r) {
        r->setNewRecPtr(nullptr);
        delete old;
    }
    for (int i = 0; i < r->count() && i < copy->count(); ++i)
        copy->setField(unsigned(i), r->getField(unsigned(i)));
    copy->setParent(r);
    r->setNewRecPtr(copy);
    return true;
}

// ---- the current row -----------------------------------------------------------------

void ListData::initFieldData()
{
    valueChanged = false;
    for (FieldData *fd : std::as_const(fieldData))
        fd->reset();
}

bool ListData::loadFieldData(int row)
{
    switch (listKind) {
    case LIST_QUERY:
        return q_loadFieldData(row);
    case LIST_REASON:
        return r_loadFieldData(row);
    default:
        return d_loadFieldData(row);
    }
}

bool ListData::d_loadFieldData(int row)
{
    if (listKind == LIST_QUERY || listKind == LIST_REASON)
        return false;
    const int raw = rawIndex(row);
    Record *r = raw >= 0 ? recs.at(raw) : nullptr;
    if (!r)
        return false;
    const int cols = numCols();
    const long long patient = r->getPatientID();
    const int visit = int(r->getVisitNumber());
    if (listKind == LIST_LOST)
        plateNumber = int(r->getPlateNumber());

    long long leftPatient = -1;
    int leftVisit = -1;
    if (currentRec) {
        const int at = findLock(listrows::patientOf(currentRec), int(currentRec->getVisitNumber()), plateNumber);
        if (at >= 0) {
            leftPatient = static_cast<long long>(locks.at(at)->patient);
            leftVisit = locks.at(at)->visit;
        }
    }
    const bool asked = !(leftPatient == patient && leftVisit == visit);
    if (asked)
        requestLock(patient, visit, plateNumber);

    if (!requestRecord(raw, patient, visit)) {
        unlock(lockAt(patient, visit, plateNumber));
        if (listKind == LIST_LOST)
            plateNumber = 999;
        return false;
    }
    if (!recordReceived || !currentRec) {
        if (Record *b = newRecord()) {
            if (Record *stored = replaceRecord(raw, b)) {
                stored->setField(0u, QString());
                stored->setField(1u, QString());
                currentRec = stored;
            } else {
                delete b;
            }
        }
    }
    if (asked && leftPatient >= 0)
        unlock(lockAt(leftPatient, leftVisit, plateNumber));

    if (currentRec) {
        valueChanged = false;
        for (FieldData *fd : std::as_const(fieldData))
            fd->reset();
        currentIndex = raw;
        const quint64 key = quint64(patient);
        for (int i = 0; i < cols && i < currentRec->count(); ++i) {
            FieldData *fd = fieldData.at(i);
            const QString text = currentRec->getField(unsigned(i));
            fd->record = currentRec;
            fd->initMemValue(QString());
            fd->initDbValue(QString(), QString());
            if (text.isEmpty())
                continue;
            // Masked fields stay out of the editors too for a user who may
            // not see blinded values, as they do in the cells.
            const bool blinded = fd->field
                && (fd->field->getHidden() == Field::HIDDEN_YES || fd->field->getHidden() == Field::HIDDEN_MASKED);
            if (blinded && !(userPerm && userPerm->accessBlinded(key, unsigned(visit), unsigned(plateNumber))))
                continue;
            if (study && study->missingMap.isMissingCode(text)) {
                fd->missing_value = text;
                fd->initDbValue(QString(), text);
                continue;
            }
            QString value = text;
            if (fd->field && fd->field->getNumber(true) == 6) {
                const QString format = fd->field->getFormat();
                const int width = format.isEmpty() ? int(fd->field->getDisplayLen()) : int(format.size());
                if (width > 0)
                    value = value.rightJustified(width, QLatin1Char('0'));
            }
            fd->initDbValue(value, QString());
            fd->initMemValue(value);
        }
    }
    if (listKind == LIST_LOST)
        plateNumber = 999;
    return true;
}

template <class T> int ListData::settleRow(int raw, T *asked, T *&current, T *(ListData::*blank)() const)
{
    // Rows the reply added may have moved the row; unless the reply
    // replaced it, it is found again by its object.
    const QList<T *> &list = rows<T>();
    if (!recordReceived && list.indexOf(asked) >= 0)
        raw = int(list.indexOf(asked));
    else if (current && list.indexOf(current) >= 0)
        raw = int(list.indexOf(current));
    if (!recordReceived || !current) {
        T *b = (this->*blank)();
        if (T *stored = replaceAt(raw, b))
            current = stored;
        else
            delete b;
    }
    return raw;
}

bool ListData::q_loadFieldData(int row)
{
    if (listKind != LIST_QUERY)
        return false;
    int raw = rawIndex(row);
    QC_record *q = raw >= 0 ? qcs.at(raw) : nullptr;
    if (!q)
        return false;
    if (!requestQcRecord(raw, q->pid, int(q->visit), int(q->plate), q->field, q->problem))
        return false;
    raw = settleRow(raw, q, currentQc, &ListData::newQcRecord);
    initFieldData();
    currentIndex = raw;
    if (!currentQc)
        return true;
    const std::pair<int, QString> texts[] = { { 11, currentQc->getQcReply(false) }, { 12, currentQc->name },
        { 13, currentQc->value }, { 16, currentQc->query }, { 17, currentQc->note } };
    for (const auto &t : texts) {
        if (FieldData *fd = getFieldDataByNumber(t.first)) {
            fd->initDbValue(t.second, QString());
            fd->initMemValue(t.second);
        }
    }
    return true;
}

bool ListData::r_loadFieldData(int row)
{
    if (listKind != LIST_REASON)
        return false;
    int raw = rawIndex(row);
    RSN_record *r = raw >= 0 ? rsns.at(raw) : nullptr;
    if (!r)
        return false;
    if (!requestRsnRecord(raw, r->pid, int(r->visit), int(r->plate), r->field))
        return false;
    raw = settleRow(raw, r, currentRsn, &ListData::newRsnRecord);
    initFieldData();
    currentIndex = raw;
    if (currentRsn)
        if (FieldData *fd = getFieldDataByNumber(9)) {
            fd->initDbValue(currentRsn->text, QString());
            fd->initMemValue(currentRsn->text);
        }
    return true;
}

namespace {

// The row number of a selected raw row: a row outside the view joins it.
int selectRow(int raw, QList<int> &shown, bool view)
{
    if (!view)
        return raw;
    if (!shown.contains(raw))
        shown.append(raw);
    return int(shown.indexOf(raw));
}

} // namespace

template <class T> int ListData::selectRaw(int raw, int remembered)
{
    currentIndex = -1;
    const int row = selectRow(raw, shownRows, filterOn || showSelected);
    if (setCurrentCell(row, 0))
        return currentRow();
    currentIndex = remembered;
    return -1;
}

int ListData::selectRecord(unsigned long long patient, unsigned visit)
{
    const int remembered = currentIndex;
    int raw = -1;
    if (Record *r = findRecord(patient, visit)) {
        raw = int(recs.indexOf(r));
    } else {
        for (int i = int(recs.size()) - 1; i >= 0; --i)
            if (listrows::patientOf(recs.at(i)) == patient && recs.at(i)->getVisitNumber() == visit) {
                raw = i;
                break;
            }
    }
    if (raw < 0) {
        pendingPatientId = static_cast<qint64>(patient);
        pendingVisit = int(visit);
        Record *b = newRecord();
        if (!b)
            return -1;
        recs.append(b);
        raw = int(recs.size()) - 1;
    }
    return selectRaw<Record>(raw, remembered);
}

int ListData::selectQcRecord(
    unsigned long long patient, unsigned visit, unsigned plateNo, unsigned field, unsigned problem)
{
    const int remembered = currentIndex;
    int raw = -1;
    if (QC_record *q = findQcRecord(patient, visit, plateNo, field, problem))
        raw = int(qcs.indexOf(q));
    if (raw < 0) {
        plateNumber = int(plateNo);
        setPendingKeys(static_cast<qint64>(patient), int(visit), int(field), int(problem));
        qcs.append(newQcRecord());
        raw = int(qcs.size()) - 1;
    }
    return selectRaw<QC_record>(raw, remembered);
}

int ListData::selectRsnRecord(unsigned long long patient, unsigned visit, unsigned plateNo, unsigned field)
{
    const int remembered = currentIndex;
    int raw = -1;
    if (RSN_record *r = findRsnRecord(patient, visit, plateNo, field))
        raw = int(rsns.indexOf(r));
    if (raw < 0) {
        plateNumber = int(plateNo);
        setPendingKeys(static_cast<qint64>(patient), int(visit), int(field), -1);
        rsns.append(newRsnRecord());
        raw = int(rsns.size()) - 1;
    }
    return selectRaw<RSN_record>(raw, remembered);
}

bool ListData::setCurrentCell(int row, int column)
{
    if (row != currentRow()) {
        bool ok = false;
        switch (listKind) {
        case LIST_QUERY:
            ok = q_loadFieldData(row);
            break;
        case LIST_REASON:
            ok = r_loadFieldData(row);
            break;
        default:
            ok = d_loadFieldData(row);
        }
        if (!ok)
            return false;
    }
    currentField = column >= 0 && column < columnOrder.size() ? columnOrder.at(column) : -1;
    return true;
}
