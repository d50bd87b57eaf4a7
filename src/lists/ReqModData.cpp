// The module listing's rows: plate exports and single records cut into one
// row per module instance, kept in key order, and the requests that fetch
// them, a page's context and history, and a program's record keys.

#include "lists/ReqModData.h"

#include "lists/ListData.h"
#include "login/EdcUserPerm.h"
#include "model/Field.h"
#include "model/ModRecord.h"
#include "model/Module.h"
#include "model/PageReply.h"
#include "model/Plate.h"
#include "model/QcRecord.h"
#include "model/Record.h"
#include "model/RsnRecord.h"
#include "model/Study.h"
#include "net/DB.h"
#include "net/DBEvent.h"
#include "net/VXeventLoop.h"
#include "util/FreedMemory.h"

#include <QFile>
#include <QSet>
#include <QTextStream>

#include <algorithm>

namespace {

// Instances of a module in a defined order: by plate, then instance.
QList<ModuleRef *> orderedRefs(const Module *module)
{
    // The sort works on a copy, so the module's own list keeps its order.
    QList<ModuleRef *> refs = module->getModuleRefs();
    std::sort(refs.begin(), refs.end(), [](const ModuleRef *a, const ModuleRef *b) {
        // An instance without a plate sorts as plate 0, ahead of the numbered ones; setExpModule()
        // then passes over it.
        const unsigned pa = a->getPlate() ? a->getPlate()->getNumber() : 0;
        const unsigned pb = b->getPlate() ? b->getPlate()->getNumber() : 0;
        if (pa != pb)
            return pa < pb;
        return a->getInstanceNumber() < b->getInstanceNumber();
    });
    return refs;
}

// The place of a row in the store. The members stand in the order compare() weighs them, patient
// first and instance last.
struct Key
{
    unsigned long long pid;
    unsigned visit;
    unsigned plate;
    int module;
    int instance;
};

Key keyOf(const MOD_record *r)
{
    return { r->getPatientID(), r->getVisitNumber(), r->getPlateNumber(), r->getModID(), r->getModRefID() };
}

// -1, 0, 1 as a is below, equal to or above b.
int compare(const Key &a, const Key &b)
{
    // The first part that differs decides: visit 1, plate 9 comes before visit 2, plate 1 of the
    // same patient. The parts are compared rather than subtracted, since the difference of two
    // unsigned values would wrap.
    if (a.pid != b.pid)
        return a.pid < b.pid ? -1 : 1;
    if (a.visit != b.visit)
        return a.visit < b.visit ? -1 : 1;
    if (a.plate != b.plate)
        return a.plate < b.plate ? -1 : 1;
    if (a.module != b.module)
        return a.module < b.module ? -1 : 1;
    if (a.instance != b.instance)
        return a.instance < b.instance ? -1 : 1;
    return 0;
}

// Matches the page only. The rows of a plate with several instances of the module all match the
// same page.
bool sameRecord(const MOD_record *r, unsigned long long pid, unsigned visit, unsigned plate)
{
    return r->getPatientID() == pid && r->getVisitNumber() == visit && r->getPlateNumber() == plate;
}

} // namespace

// ---- the export store ---------------------------------------------------------

ExpModData::ExpModData(QObject *parent)
    : QObject(parent)
{ }

// The store owns its rows and the lists in plateMap, and clear() deletes both. The ModuleRef
// objects in those lists are only pointed to and are not deleted.
ExpModData::~ExpModData()
{
    clear();
}

void ExpModData::clear()
{
    // Resets errorText as well, so a caller that wants to report an error sets the text after
    // calling this.
    clearRows();
    qDeleteAll(plateMap);
    plateMap.clear();
    modId = 0;
    module = nullptr;
    attachNotes = true;
    errorText.clear();
}

void ExpModData::clearRows()
{
    // The loading list points at rows that records owns, so it is emptied before they are deleted;
    // otherwise it would hold dangling pointers.
    loading.clear();
    // Measured before the rows go, as the size is 0 afterwards.
    const bool large = records.size() >= ListData::largeList;
    qDeleteAll(records);
    records.clear();
    // What a large module list held goes back to the system, as a plate's
    // list does.
    if (large)
        releaseFreedMemory();
}

int ExpModData::getModRefCnt(int plate) const
{
    // 0 stands for a plate that setExpModule() did not take up.
    const QList<ModuleRef *> *refs = plateMap.value(plate, nullptr);
    return refs ? int(refs->size()) : 0;
}

// Chooses the module and works out which plates to load and which instances each holds. The store
// is emptied first, so a refused module leaves no rows of the previous one. False with an empty
// errorText means that the module exists but has nothing to list: no fields, no instances or no
// plate left for this user.
bool ExpModData::setExpModule(int moduleId, bool notes)
{
    clear();
    // Both are set after clear(), which puts them back to their defaults.
    modId = moduleId;
    attachNotes = notes;
    if (!study) {
        errorText = tr("Study not set yet.");
        return false;
    }
    module = study->getModuleByID(unsigned(moduleId));
    if (!module) {
        errorText = tr("Module %1 does not exist.").arg(moduleId);
        return false;
    }
    if (module->getFields().isEmpty() || module->moduleRefCount() == 0)
        return false;
    EdcUserPerm *perm = study->getUserPerm();
    // The first instance met on a plate collects all of that plate's instances, and later ones are
    // passed over because the plate is already in the map. Instances on plates 3, 3 and 7 give two
    // entries, 3 and 7.
    for (ModuleRef *ref : orderedRefs(module)) {
        Plate *p = ref->getPlate();
        if (!p)
            continue;
        const int plateNo = int(p->getNumber());
        // Without a permission object no plate is held back.
        if ((perm && !perm->isPlateVisible(unsigned(plateNo))) || plateMap.contains(plateNo))
            continue;
        auto *list = new QList<ModuleRef *>;
        for (ModuleRef *r : p->getModuleRefs()) {
            // An instance belongs here by the id of its root module, and only when it has field
            // references to show.
            Module *root = r->getRootModule();
            if (root && int(root->getID()) == moduleId && !r->getFieldRefs(true).isEmpty())
                list->append(r);
        }
        // An empty list is not stored, so each plate in plateMap has at least one instance and the
        // loaders can build at least one row per page.
        if (list->isEmpty())
            delete list;
        else
            plateMap.insert(plateNo, list);
    }
    return !plateMap.isEmpty();
}

bool ExpModData::setExpModule(const QString &moduleName, bool notes)
{
    Module *m = study ? study->getModule(moduleName) : nullptr;
    if (!m) {
        // Empties the store before the text is set, as clear() wipes errorText.
        clear();
        errorText = tr("Module %1 does not exist.").arg(moduleName);
        return false;
    }
    return setExpModule(int(m->getID()), notes);
}

// Builds one row per instance from a single record; the caller takes ownership. With n = 3 module
// fields the columns are 0 to 6 copied from the record, 7 to 9 the module's name, id and instance,
// 10 to 12 its fields, 13 created and 14 modified. Beside each value stands the record position it
// came from, or -1 where it has none; loadRecord() refreshes a row from these numbers alone.
QList<MOD_record *> ExpModData::makeRows(const Record &rec, const QList<ModuleRef *> &refs) const
{
    QList<MOD_record *> rows;
    const QList<Field *> &fields = module->getFields();
    const int n = int(fields.size());
    for (ModuleRef *ref : refs) {
        // The row adds the keys, the module's three and the two stamps to
        // the module's n fields itself.
        auto *row = new MOD_record(n);
        for (int i = 0; i <= 6; ++i) {
            row->setField(unsigned(i), rec.getField(unsigned(i)));
            row->setFieldNumber(unsigned(i), i);
        }
        row->setField(7, module->getName());
        row->setField(8, QString::number(module->getID()));
        row->setField(9, QString::number(ref->getInstanceNumber()));
        for (int i = 7; i <= 9; ++i)
            row->setFieldNumber(unsigned(i), -1);
        // A module field that this instance does not reference keeps -1, so a later refresh leaves
        // its column alone.
        for (int k = 0; k < n; ++k)
            row->setFieldNumber(unsigned(10 + k), -1);
        for (Field *f : ref->getFieldRefs(false)) {
            // k is the field's place among the module's fields and p its place in the record. A
            // field that is third in the module and at position 12 of the record goes to column 12
            // with k = 2; at position 20 it would still go to column 12, but with 20 as its
            // number.
            const int k = int(fields.indexOf(f->getSourceField()));
            const int p = int(f->getNumber(true));
            // A reference whose source field is not in the module's list, or whose number is below
            // 5, fills no column.
            if (k < 0 || p < 5)
                continue;
            row->setField(unsigned(10 + k), rec.getField(unsigned(p)));
            row->setFieldNumber(unsigned(10 + k), p);
        }
        row->setField(unsigned(n + 10), rec.getCreated());
        row->setFieldNumber(unsigned(n + 10), rec.createdIndex());
        row->setField(unsigned(n + 11), rec.getModified());
        row->setFieldNumber(unsigned(n + 11), rec.modifiedIndex());
        rows.append(row);
    }
    return rows;
}

// Empties a row but leaves it in its list. Columns 3 to 9 are kept, among them the module's name,
// id and instance, so the row can still be told from its neighbours and refreshed later.
void ExpModData::blank(MOD_record *row)
{
    for (int i = 0; i < row->count(); ++i)
        if (i < 3 || i > 9)
            row->setField(unsigned(i), QString());
    row->deleteQCs();
    row->deleteRSNs();
    row->deleteSecImages();
    row->inTask = false;
    row->matched = false;
}

// Adds the rows of one plate's export and returns how many were added, 0 for a plate that is not
// the module's. Rows from an earlier load are neither removed nor checked for, so a full reload
// starts from an emptied store, as in reqExpModule().
int ExpModData::loadPlate(int plate, QTextStream &in)
{
    const QList<ModuleRef *> *refs = plateMap.value(plate, nullptr);
    if (!module || module->getFields().isEmpty() || !refs)
        return 0;
    loading.clear();
    // An exported plate's lines carry no "d|": the one reader takes them as
    // record lines and withholds what a blinded field holds.
    PageReply reply(in, study);
    reply.readBareRecords();
    reply.askedForPlate(unsigned(plate));
    int added = 0;
    // A page's line sent twice makes its rows once.
    QSet<QPair<long long, unsigned>> pages;
    PageReply::Line line;
    while (reply.next(line)) {
        // A line that does not fit its plate (the one reader's verdict) has
        // no field where the module's fields are looked for: it makes no
        // row, and a note of it is none of a row.
        if (!line.fits)
            continue;
        if (line.kind == 'q' || line.kind == 'r') {
            // release() hands the note over: addQuery() and addReason() either place it on a row
            // or delete it. With retry on, a note whose page is not the one just read is looked up
            // in the whole store.
            if (attachNotes && line.query)
                addQuery(line.query.release(), true);
            else if (attachNotes && line.reason)
                addReason(line.reason.release(), true);
            continue;
        }
        // A lost record has no rows.
        if (line.kind != 'd' || line.isLost())
            continue;
        // Done before the checks below, so a skipped or repeated page leaves the list empty. Notes
        // that follow a repeated page then reach its rows through the search in addQuery() or
        // addReason().
        loading.clear();
        const Record &rec = *line.record;
        // A line without its seven keys is no page.
        if (rec.count() < 7 || int(rec.getPlateNumber()) != plate)
            continue;
        if (pages.contains({ rec.getPatientID(), rec.getVisitNumber() }))
            continue;
        pages.insert({ rec.getPatientID(), rec.getVisitNumber() });
        // Each row goes into the store, which owns it, and into the loading list, where the notes
        // that follow the page find it without a search.
        for (MOD_record *row : makeRows(rec, *refs)) {
            addModRec(row);
            loading.append(row);
            ++added;
        }
    }
    return added;
}

int ExpModData::loadPlate(int plate, const QString &fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        errorText = tr("Error: unable to open file %1.").arg(fileName);
        return -1;
    }
    QTextStream in(&file);
    return loadPlate(plate, in);
}

// The file stays the caller's to close; the stream only reads from it. A null file gives -1, like
// one that cannot be opened by name.
int ExpModData::loadPlate(int plate, FILE *file)
{
    if (!file)
        return -1;
    QTextStream in(file, QIODevice::ReadOnly);
    return loadPlate(plate, in);
}

// Reads one page again and brings its rows up to date in place. False means that the plate is not
// one of the module's. A reply without the page still returns true, with the listed rows blanked.
bool ExpModData::loadRecord(
    unsigned long long patientId, unsigned visit, unsigned plate, QTextStream &in, int recordPosition)
{
    const QList<ModuleRef *> *refs = plateMap.value(int(plate), nullptr);
    if (!module || module->getFields().isEmpty() || !refs || refs->isEmpty())
        return false;
    loading.clear();
    if (recordPosition >= 0 && recordPosition < records.size()) {
        MOD_record *at = records.at(recordPosition);
        // The row at the position is enough only when it is of this page and the plate holds one
        // instance. With several instances the page has more rows, which have to be searched for.
        if (sameRecord(at, patientId, visit, plate) && refs->size() == 1)
            loading.append(at);
        else
            findLoadingModRecs(patientId, visit, plate, false);
    } else {
        // The record's rows already listed are refreshed in place, so a
        // reload never lists an instance twice.
        findLoadingModRecs(patientId, visit, plate, false);
    }
    PageReply reply(in, study);
    reply.askedFor((long long)patientId, visit, plate);
    bool found = false;
    PageReply::Line line;
    while (reply.next(line)) {
        // A line that does not fit the page asked gives the rows nothing:
        // where no line of the page fits, the rows are left blank.
        if (!line.fits)
            continue;
        if (line.kind == 'd') {
            const Record &rec = *line.record;
            if (quint64(rec.getPatientID()) != patientId || rec.getVisitNumber() != visit
                || rec.getPlateNumber() != plate)
                continue;
            // The instances that have no row yet, worked out before new rows join the loading
            // list. If the plate has instances 1 and 2 and only 1 is listed, this holds 2.
            QList<ModuleRef *> missing;
            for (ModuleRef *ref : *refs) {
                bool listed = false;
                for (const MOD_record *row : std::as_const(loading))
                    listed = listed || row->getModRefID() == int(ref->getInstanceNumber());
                if (!listed)
                    missing.append(ref);
            }
            for (MOD_record *row : std::as_const(loading)) {
                // Notes and images are dropped because the reply brings them again, and keeping
                // the old ones would list them twice. What the reply sends for listed rows
                // therefore has to come after the page's own line.
                row->deleteQCs();
                row->deleteRSNs();
                row->deleteSecImages();
                for (int i = 0; i < row->count(); ++i) {
                    // Columns with number -1, such as the module's name, id and instance, have no
                    // source in the record and keep their value.
                    const int n = row->getFieldNumber(unsigned(i));
                    if (n >= 0)
                        row->setField(unsigned(i), rec.getField(unsigned(n)));
                }
            }
            // With a position in the list only the rows found there are
            // refreshed; otherwise the instances not listed yet are added.
            if (loading.isEmpty() || recordPosition < 0 || recordPosition >= records.size()) {
                for (MOD_record *row : makeRows(rec, missing)) {
                    records.append(row);
                    loading.append(row);
                }
            }
            // A page that comes back with status 0 is shown as blank rows, though it counts as
            // found.
            for (MOD_record *row : std::as_const(loading))
                if (row->getStatus() == 0)
                    blank(row);
            found = true;
        } else if (line.kind == 'i') {
            // The type is the eighth part of the line, counted from 0 as 7. Images belong to the
            // page, so each of its rows gets them.
            const QString type = line.image.section(QLatin1Char('|'), 7, 7);
            for (MOD_record *row : std::as_const(loading))
                row->addSecImage(line.imageName, type);
        } else if (line.query) {
            // No retry here: the loading list already holds the rows of the only page asked for.
            addQuery(line.query.release(), false);
        } else if (line.reason) {
            addReason(line.reason.release(), false);
        }
    }
    if (!found)
        for (MOD_record *row : std::as_const(loading))
            blank(row);
    return true;
}

// Inserts a row in key order; from here on the store owns it. The search goes by patient alone,
// and findIndex() settles the rest among that patient's rows. With patients 3, 5 and 9 listed, a
// row for 6 finds 5 too low, then 9 too high, which sets pos to 2 and puts it before 9. For 10 pos
// stays -1 and the row is appended.
void ExpModData::addModRec(MOD_record *row)
{
    if (records.isEmpty()) {
        records.append(row);
        return;
    }
    const unsigned long long pid = row->getPatientID();
    int lo = 0;
    int hi = int(records.size()) - 1;
    int pos = -1;
    while (lo <= hi) {
        const int mid = (lo + hi) / 2;
        const unsigned long long at = records.at(mid)->getPatientID();
        if (at < pid) {
            lo = mid + 1;
        } else if (at > pid) {
            hi = mid - 1;
            // Keeps the lowest position seen so far whose patient is higher, which is where a
            // patient not listed yet belongs.
            pos = mid;
        } else {
            const Key k = keyOf(row);
            pos = findIndex(mid, k.pid, k.visit, k.plate, k.module, k.instance);
            break;
        }
    }
    // findIndex() may return the list's size when the row belongs after the last one.
    if (pos < 0 || pos >= records.size())
        records.append(row);
    else
        records.insert(pos, row);
}

// Finds where a key belongs among one patient's rows, given any position inside that patient's
// run. It steps back to the first row of the run, then forward past the lower keys, so the result
// is the row with an equal key or the first higher one. The rows must be in key order. A start
// outside the list is returned unchanged.
int ExpModData::findIndex(
    int start, unsigned long long patientId, unsigned visit, unsigned plate, int moduleId, int instance) const
{
    if (start < 0 || start >= records.size())
        return start;
    int i = start;
    while (i > 0 && records.at(i - 1)->getPatientID() == patientId)
        --i;
    const Key want { patientId, visit, plate, moduleId, instance };
    while (i < records.size() && records.at(i)->getPatientID() == patientId && compare(keyOf(records.at(i)), want) < 0)
        ++i;
    return i;
}

// Looks at the rows one by one, so it does not rely on their order. -1 means that no row has the
// full key.
int ExpModData::findModRecord(
    unsigned long long patientId, unsigned visit, unsigned plate, int moduleId, int instance) const
{
    const Key want { patientId, visit, plate, moduleId, instance };
    for (int i = 0; i < records.size(); ++i)
        if (compare(keyOf(records.at(i)), want) == 0)
            return i;
    return -1;
}

// Replaces the loading list with the rows of one page and tells whether there are any. With sorted
// false it walks the whole list; with sorted true it searches by halves, which finds the rows only
// if the list is in key order.
bool ExpModData::findLoadingModRecs(unsigned long long patientId, unsigned visit, unsigned plate, bool sorted)
{
    loading.clear();
    if (!sorted) {
        // Lets the walk stop once each instance of the plate has been found. For a plate not in
        // the map the limit is 0 and the walk runs to the end.
        const int limit = getModRefCnt(int(plate));
        for (MOD_record *r : std::as_const(records)) {
            if (sameRecord(r, patientId, visit, plate)) {
                loading.append(r);
                if (limit > 0 && loading.size() >= limit)
                    break;
            }
        }
        return !loading.isEmpty();
    }
    const Key want { patientId, visit, plate, 0, 0 };
    auto cmp3 = [&](const MOD_record *r) {
        // Module and instance are set to 0 on both sides, so all rows of a page compare as equal
        // and the search may land on any of them.
        Key k = keyOf(r);
        k.module = 0;
        k.instance = 0;
        return compare(k, want);
    };
    int lo = 0;
    int hi = int(records.size()) - 1;
    while (lo <= hi) {
        const int mid = (lo + hi) / 2;
        const int c = cmp3(records.at(mid));
        if (c < 0) {
            lo = mid + 1;
        } else if (c > 0) {
            hi = mid - 1;
        } else {
            // The search may hit the middle of the page's rows, so it spreads out both ways. If
            // rows 4, 5 and 6 match and 5 is hit, the loading list gets them as 5, 4, 6, not in
            // key order.
            loading.append(records.at(mid));
            for (int i = mid - 1; i >= 0 && cmp3(records.at(i)) == 0; --i)
                loading.append(records.at(i));
            for (int i = mid + 1; i < records.size() && cmp3(records.at(i)) == 0; ++i)
                loading.append(records.at(i));
            break;
        }
    }
    return !loading.isEmpty();
}

// When the position is outside the list, the caller's variables are left as they were.
bool ExpModData::getKey(
    int position, unsigned long long &patientId, unsigned &visit, unsigned &plate, int &moduleId, int &instance) const
{
    if (position < 0 || position >= records.size())
        return false;
    const Key k = keyOf(records.at(position));
    patientId = k.pid;
    visit = k.visit;
    plate = k.plate;
    moduleId = k.module;
    instance = k.instance;
    return true;
}

// Takes ownership of the query. It goes to the first loading row of its page whose addQC() accepts
// it, and is deleted when none does, so the caller must not use the pointer afterwards.
void ExpModData::addQuery(QC_record *q, bool retry)
{
    auto offer = [&]() {
        for (MOD_record *row : std::as_const(loading))
            if (sameRecord(row, quint64(q->pid), q->visit, q->plate) && row->addQC(q))
                return true;
        return false;
    };
    if (offer())
        return;
    // The search leaves the loading list on the query's page, so further notes of that page are
    // placed at the first offer.
    if (retry && findLoadingModRecs(quint64(q->pid), q->visit, q->plate, true) && offer())
        return;
    delete q;
}

// Works as addQuery() does, for reasons: the first row that accepts it keeps it, otherwise it is
// deleted here.
void ExpModData::addReason(RSN_record *r, bool retry)
{
    auto offer = [&]() {
        for (MOD_record *row : std::as_const(loading))
            if (sameRecord(row, quint64(r->pid), r->visit, r->plate) && row->addRSN(r))
                return true;
        return false;
    };
    if (offer())
        return;
    if (retry && findLoadingModRecs(quint64(r->pid), r->visit, r->plate, true) && offer())
        return;
    delete r;
}

// Writes the store to the error output: for each row its values, the record positions behind them,
// then its images, queries and reasons.
void ExpModData::dump() const
{
    if (!study) {
        fprintf(stderr, "Study not set");
        return;
    }
    fprintf(stderr, "\nModule %d: %d records\n", modId, int(records.size()));
    for (const MOD_record *r : records) {
        fprintf(stderr, "<<d: %s\n", r->getRecordString().toUtf8().constData());
        QString numbers;
        for (int i = 0; i < r->count(); ++i)
            numbers += QStringLiteral("%1|").arg(r->getFieldNumber(unsigned(i)));
        fprintf(stderr, "<<f: %s\n", numbers.toUtf8().constData());
        if (!r->secImages.isEmpty())
            fprintf(stderr, "<<i: %s\n", QStringList(r->secImages).join(QLatin1Char('|')).toUtf8().constData());
        for (const QC_record *q : r->getQcList())
            fprintf(stderr, "<<q: %s\n", q->getRecordString(nullptr, 0, -1).toUtf8().constData());
        for (const RSN_record *s : r->reasons)
            fprintf(stderr, "<<r: %s\n", s->getRecordString(nullptr, 0).toUtf8().constData());
    }
}

// ---- the requests ----------------------------------------------------------------

ReqModData::ReqModData(QObject *parent)
    : QObject(parent)
    , loop(new VXeventLoop(this))
    , store(new ExpModData(this))
{
    loop->setTimerInterval(300000);
    // This signal is what ends wait(). A branch of event() that handles a reply has to emit it, or
    // the request would stay in the loop.
    connect(this, &ReqModData::RequestProcessed, loop, &VXeventLoop::slotQuit);
}

// The store is a child of this object, so QObject deletes it, and its rows with it.
ReqModData::~ReqModData() = default;

void ReqModData::setStudy(Study *s)
{
    // A null study makes connectionUp() false, so later requests are refused before anything is
    // sent.
    study = s;
    if (!s)
        return;
    store->setStudy(s);
    loop->setDB(s->getDB());
}

// Each request checks this before it uses study->getDB(), as the study pointer clears itself when
// the study is destroyed.
bool ReqModData::connectionUp() const
{
    DB *db = study ? study->getDB() : nullptr;
    return db && db->connected;
}

int ReqModData::wait()
{
    // Clicks and keys are held back while the loop runs, so the user cannot start a second request
    // that would overwrite the remembered req values. Other events still run, among them the reply
    // that event() handles.
    return loop->exec(QEventLoop::ExcludeUserInputEvents, true);
}

// Fetches the plates one after another, each waiting for its reply. The first failure stops the
// run and leaves the rows of the plates already read in the store.
bool ReqModData::reqExpModule(int moduleId)
{
    reqModule = moduleId;
    errorText.clear();
    store->clear();
    progKeys.clear();
    if (!store->setExpModule(moduleId, true)) {
        // The store has its own error text, which may be empty when the module has nothing to
        // list.
        errorText = store->errorText;
        return false;
    }
    for (int plate : store->getPlateList())
        if (!reqExpPlate(unsigned(plate)))
            return false;
    return true;
}

bool ReqModData::reqExpModule(const QString &moduleName)
{
    Module *m = study ? study->getModule(moduleName) : nullptr;
    if (!m) {
        errorText = tr("Module %1 does not exist.").arg(moduleName);
        return false;
    }
    return reqExpModule(int(m->getID()));
}

bool ReqModData::reqExpPlate(unsigned plate)
{
    // Remembered for buildPlate(), which runs when the reply arrives and is handed only the
    // stream.
    reqPlate = plate;
    errorText.clear();
    if (!connectionUp())
        return false;
    study->getDB()->exportPlate(this, plate, false);
    const int status = wait();
    // 404 counts as success: the server has nothing for this plate, and no rows are added.
    return status == 200 || status == 404;
}

// Asks for one page again. The four arguments are kept for buildRecord(), which passes them to the
// store with the reply. After a 404 nothing is read, so the loading list is empty and the listed
// rows stay as they were.
bool ReqModData::reqExpRecord(unsigned long long patientId, unsigned visit, unsigned plate, int recordPosition)
{
    reqPatient = patientId;
    reqVisit = visit;
    reqPlate = plate;
    reqPosition = recordPosition;
    errorText.clear();
    store->clearLoading();
    if (!connectionUp())
        return false;
    study->getDB()->getRecord(this, patientId, plate, visit);
    const int status = wait();
    return status == 200 || status == 404;
}

bool ReqModData::reqExpContext(const QString &name)
{
    faxName = name;
    // Set before the request, so a call that fails still leaves a text to show.
    contextText = tr("Unable to determine context for this page.");
    if (!connectionUp())
        return false;
    contextRunning = true;
    // The first nine characters name the receipt and the rest is the page: "ABCDEFGHI0002" asks
    // for "ABCDEFGHI", and buildContext() reads page 2.
    study->getDB()->incomingReceipt(this, name.left(9));
    const int status = wait();
    contextRunning = false;
    return status == 200;
}

bool ReqModData::reqExpProgram(const QString &spec)
{
    // Cleared first, so a failed request does not leave the keys of an earlier program in force.
    progKeys.clear();
    // The name ends at the first space and the rest is passed on whole: "check a b" gives "check"
    // and "a b". A leading space gives an empty name, which is refused.
    const QString name = spec.section(QLatin1Char(' '), 0, 0);
    const QString params = spec.section(QLatin1Char(' '), 1);
    if (!connectionUp() || name.isEmpty())
        return false;
    study->getDB()->runEditCheck(this, name, params, false);
    const int status = wait();
    return status == 200 || status == 404;
}

bool ReqModData::reqExpHistory(unsigned long long patientId, unsigned visit, unsigned plate)
{
    historyText = tr("No history available for this page.");
    if (!connectionUp())
        return false;
    // For start year 2020, patient 17, visit 2 and plate 5 this reads "-t 20200101~today -I 17 -S
    // 2 -P 5".
    const QString param = QString::asprintf("-t %04d0101~today -I %lld -S %d -P %d", study->getStartYear(),
        static_cast<long long>(patientId), int(visit), int(plate));
    study->getDB()->runReport(this, false, QStringLiteral("VX_ATmods"), param, true);
    return wait() == 200;
}

bool ReqModData::findProgKey(unsigned long long patientId, unsigned visit, unsigned plate) const
{
    if (progKeys.isEmpty())
        return false;
    // Compares texts, so the key must be put together exactly as buildDrfList() does it: plain
    // numbers without leading zeros, joined by bars.
    return progKeys.contains(QStringLiteral("%1|%2|%3").arg(patientId).arg(visit).arg(plate));
}

void ReqModData::buildPlate(QTextStream &in)
{
    store->loadPlate(int(reqPlate), in);
}

void ReqModData::buildRecord(QTextStream &in)
{
    store->loadRecord(reqPatient, reqVisit, reqPlate, in, reqPosition);
}

// Keeps the patient, visit and plate of each line whose plate belongs to the current module. The
// line "0012|3|5|text" becomes "12|3|5" when plate 5 is loaded. Lines that do not start with a
// digit or have fewer than two bars are passed over.
void ReqModData::buildDrfList(QTextStream &in)
{
    in.setEncoding(QStringConverter::Utf8);
    const QList<int> plates = store->getPlateList();
    QString line;
    while (in.readLineInto(&line)) {
        line = line.trimmed();
        if (line.isEmpty() || line.count(QLatin1Char('|')) < 2 || !line.at(0).isDigit())
            continue;
        const QStringList s = line.split(QLatin1Char('|'));
        const QString plateText = s.at(2).trimmed();
        if (plateText.isEmpty() || !plates.contains(plateText.toInt()))
            continue;
        const QString visitText = s.at(1).trimmed();
        if (visitText.isEmpty())
            continue;
        // Going through numbers drops leading zeros and spaces, so the key matches what
        // findProgKey() builds.
        progKeys.append(QStringLiteral("%1|%2|%3")
                            .arg(s.at(0).trimmed().toLongLong())
                            .arg(visitText.toInt())
                            .arg(plateText.toInt()));
    }
}

void ReqModData::buildContext(QTextStream &in)
{
    // The page number is what follows the nine characters sent in the request.
    const int page = faxName.mid(9).toInt();
    contextText.clear();
    in.setEncoding(QStringConverter::Utf8);
    QStringList parts;
    QString line;
    // Each line replaces the one before, so the parts come from the last line of the reply.
    while (in.readLineInto(&line))
        parts = line.split(QLatin1Char('|'));
    // Three parts are needed: the sender, the time received and the page count. With fewer the
    // text stays empty.
    if (parts.size() <= 2)
        return;
    // The receipt's texts are the server's: nothing in them is read as markup.
    auto shown = [](QString s) { return s.remove(QLatin1Char('"')).toHtmlEscaped(); };
    contextText = tr("<b>Fax Name:</b> %1").arg(shown(faxName))
        + tr("<br><b>Page:</b> %1 of %2").arg(QString::number(page), shown(parts.at(2)))
        + tr("<br><b>Sender ID:</b> %1").arg(shown(parts.at(0)))
        + tr("<br><b>Received On:</b> %1").arg(shown(parts.at(1)));
    contextText.remove(QLatin1Char('"'));
}

void ReqModData::buildHistory(QTextStream &in)
{
    historyText.clear();
    in.setEncoding(QStringConverter::Utf8);
    QString line;
    while (in.readLineInto(&line))
        historyText += line + QLatin1Char('\n');
}

// Receives the replies while a request sits in wait(). The content type chooses the build method,
// which runs only for status 200, and the emitted status decides what the request returns. Events
// of other kinds go on to QObject.
bool ReqModData::event(QEvent *e)
{
    if (e->type() != DBEvent::EventType)
        return QObject::event(e);
    auto *ev = static_cast<DBEvent *>(e);
    const int status = ev->status;
    const QString &type = ev->contentType;
    // The stream reads from a local copy, which lives until the build method has returned.
    auto read = [&](const QByteArray &bytes, void (ReqModData::*build)(QTextStream &)) {
        QByteArray copy = bytes;
        QTextStream in(&copy, QIODevice::ReadOnly);
        (this->*build)(in);
    };
    // A 404 is an ordinary answer without data, so it leaves errorText as the request set it,
    // empty.
    auto failure = [&]() {
        if (status != 200 && status != 404)
            errorText = ev->message;
    };
    // A compressed body that does not inflate is a failure of its own, not
    // an empty answer.
    auto unreadable = [&]() {
        errorText = tr("The server's reply could not be read.");
        // 500 is neither 200 nor 404, so the waiting request returns false.
        emit RequestProcessed(500);
        return true;
    };
    if (type.isEmpty()) {
        // An untyped 200 answers no request of ours: it ends the wait as a
        // failure rather than leaving it to the timer.
        if (status == 200)
            return unreadable();
        if (status != 404)
            errorText = ev->message;
        emit RequestProcessed(status);
        return true;
    }
    if (type == QLatin1String("vessaro/exportplate")) {
        QByteArray body;
        if (status == 200 && !ev->uncompressedBody(body))
            return unreadable();
        if (status == 200)
            read(body, &ReqModData::buildPlate);
        failure();
        emit RequestProcessed(status);
        return true;
    }
    if (type == QLatin1String("vessaro/record")) {
        if (status == 200)
            read(ev->bodyBytes(), &ReqModData::buildRecord);
        failure();
        emit RequestProcessed(status);
        return true;
    }
    if (type == QLatin1String("vessaro/incomingreceipt")) {
        if (status == 200)
            read(ev->bodyBytes(), &ReqModData::buildContext);
        failure();
        emit RequestProcessed(status);
        return true;
    }
    if (type == QLatin1String("vessaro/runreport")) {
        QByteArray body;
        if (status == 200 && !ev->uncompressedBody(body))
            return unreadable();
        // Emitting before the text is built does no harm: the signal only tells the loop to quit,
        // and wait() returns once this handler is done. reqExpHistory() therefore finds
        // historyText filled.
        emit RequestProcessed(status);
        if (status == 200)
            read(body, &ReqModData::buildHistory);
        failure();
        return true;
    }
    if (type == QLatin1String("vessaro/runeditcheck")) {
        // As with the report, the keys are in place before reqExpProgram() continues.
        emit RequestProcessed(status);
        if (status == 200)
            read(ev->bodyBytes(), &ReqModData::buildDrfList);
        failure();
        return true;
    }
    // A type not known here is left unhandled and does not end the wait.
    return false;
}
