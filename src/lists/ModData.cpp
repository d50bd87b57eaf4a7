// The listing by module: its columns, cell texts, the rows narrowed to the
// task set or to a search's matches, the current row, sorting, and the
// map of module listings of the List tab.

#include "lists/ModData.h"

#include "entry/FieldData.h"
#include "lists/ListData.h"
#include "lists/ListDataMap.h"
#include "lists/ListPrompts.h"
#include "lists/ReqModData.h"
#include "login/EdcUserPerm.h"
#include "model/Field.h"
#include "model/ModRecord.h"
#include "model/Module.h"
#include "model/Plate.h"
#include "model/Study.h"
#include "tasks/EdcTask.h"

#include <QCursor>
#include <QGuiApplication>

#include <algorithm>
#include <numeric>

namespace {

// Bits tested in the preference mask. LabelBit shows a coded value as its label; CalendarBit and
// JulianBit choose how dates are shown, and CalendarBit wins when both are set.
constexpr int LabelBit = 0x80000;
constexpr int CalendarBit = 0x800000;
constexpr int JulianBit = 0x1000000;
// ImputeBit lets the field's own rounding rule into date conversion; without it the rounding
// passed is 0. For shown cells it matters only together with one of the two date bits, but the
// date sort keys heed it alone.
constexpr int ImputeBit = 0x2000000;

// Chooses the type that later decides how a column sorts. A type 1 field whose format holds a
// colon, such as nn:nn, counts as text, because its values would not read as plain numbers.
// Unlisted types are text too.
EDC_FieldType columnType(const Field *f)
{
    switch (int(f->getType())) {
    case 1:
        return f->getFormat().contains(QLatin1Char(':')) ? EDC_TYPE_STRING : EDC_TYPE_NUMBER;
    case 2:
        return EDC_TYPE_STRING;
    case 3:
        return EDC_TYPE_DATE;
    case 4:
        return EDC_TYPE_NUMBER;
    case 5:
        return EDC_TYPE_CHOICE;
    case 6:
        return EDC_TYPE_CHECK;
    case 7:
        return EDC_TYPE_TIME;
    default:
        return EDC_TYPE_STRING;
    }
}

// Numbers by value, texts that are no numbers before every number.
int compareNumbers(const QString &a, const QString &b)
{
    bool okA = false;
    bool okB = false;
    const double x = a.toDouble(&okA);
    const double y = b.toDouble(&okB);
    if (okA && okB)
        return x < y ? -1 : (x > y ? 1 : 0);
    // Just one of the two is a number here. With a = "abc" and b = "5" the result is -1, so the
    // text goes first; two texts fall to the plain comparison below.
    if (okA != okB)
        return okA ? 1 : -1;
    return a.compare(b);
}

} // namespace

// ---- the map ---------------------------------------------------------------------

ModDataMap::ModDataMap(Study *s, EdcTask *t)
    : study(s)
    , task(t)
{ }

// The map owns the listings added to it, and clear deletes them.
ModDataMap::~ModDataMap()
{
    clear();
}

// Ownership passes only when the listing is inserted. A second listing for a module already
// present is ignored and stays with the caller. The key is read before initData runs, so for a new
// listing it is the id given to its constructor.
void ModDataMap::addModData(ModData *data)
{
    if (!data || modules.contains(data->getModID()))
        return;
    modules.insert(data->getModID(), data);
    initData(data);
}

void ModDataMap::initData(ModData *data)
{
    if (!study || !data)
        return;
    Module *m = study->getModuleByID(unsigned(data->getModID()));
    // The request object goes in first, so the listing has its store and record list before init
    // sets up the columns. The module may be null, in which case init makes only the fixed
    // columns.
    data->setReqModData(request);
    data->init(study, task, listMap, m);
}

// Only remembers the object. Listings already in the map keep the one they have until initData
// runs for them again, so set it before adding listings.
void ModDataMap::setReqModData(ReqModData *r)
{
    request = r;
}

void ModDataMap::clear()
{
    qDeleteAll(modules);
    modules.clear();
}

// ---- construction and columns ---------------------------------------------------------

ModData::ModData(int moduleId)
    : modId(moduleId)
{ }

ModData::~ModData() = default;

// The store and its record list are borrowed from the request object. Both become null without
// one, and recordCount then gives 0, which keeps the row methods off the null list.
void ModData::setReqModData(ReqModData *r)
{
    request = r;
    store = r ? r->getExpModData() : nullptr;
    records = store ? store->getModRecList() : nullptr;
}

// Builds the columns as the key columns, then the module's fields, then VXCREATE and VXMODIFY. The
// names, descs and types lists are parallel and must grow together, as one column number indexes
// all three. Calling it again starts afresh and so drops any column order and hidden flags.
void ModData::init(Study *s, EdcTask *t, ListDataMap *map, Module *m)
{
    study = s;
    task = t;
    listMap = map;
    module = m;
    perm = s ? s->getUserPerm() : nullptr;
    names.clear();
    descs.clear();
    types.clear();
    plates.clear();
    static const char *const keyNames[KeyColumns]
        = { "VXSTATUS", "VXVALID", "VXRASTER", "VXSTUDY", "VXPLATE", "VXSEQ", "VXPID", "VXMNAME", "VXMID", "VXMREF" };
    static const EDC_FieldType keyTypes[KeyColumns]
        = { EDC_TYPE_CHOICE, EDC_TYPE_NUMBER, EDC_TYPE_STRING, EDC_TYPE_NUMBER, EDC_TYPE_NUMBER, EDC_TYPE_NUMBER,
              EDC_TYPE_NUMBER, EDC_TYPE_STRING, EDC_TYPE_NUMBER, EDC_TYPE_NUMBER };
    for (int i = 0; i < KeyColumns; ++i) {
        names.append(QLatin1String(keyNames[i]));
        descs.append(QString());
        types.append(keyTypes[i]);
    }
    if (m) {
        // The instances in a defined order: by plate number.
        QList<ModuleRef *> refs = m->getModuleRefs();
        std::sort(refs.begin(), refs.end(), [](const ModuleRef *a, const ModuleRef *b) {
            // An instance without a plate counts as plate 0 here and is skipped in the loop below.
            // The instance number settles ties between instances on one plate.
            const unsigned pa = a->getPlate() ? a->getPlate()->getNumber() : 0;
            const unsigned pb = b->getPlate() ? b->getPlate()->getNumber() : 0;
            return pa != pb ? pa < pb : a->getInstanceNumber() < b->getInstanceNumber();
        });
        for (const ModuleRef *ref : std::as_const(refs)) {
            if (!ref->getPlate())
                continue;
            const int p = int(ref->getPlate()->getNumber());
            // Each plate is listed once however many instances it holds, and plates the user may
            // not see are left out. With instances on plates 5, 2 and 5, the result is 2, 5.
            if ((perm && !perm->isPlateVisible(unsigned(p))) || plates.contains(p))
                continue;
            plates.append(p);
        }
        for (const Field *f : m->getFields()) {
            names.append(f->getShortName());
            descs.append(f->getDesc());
            types.append(columnType(f));
        }
    }
    names.append(QStringLiteral("VXCREATE"));
    names.append(QStringLiteral("VXMODIFY"));
    descs.append(QString());
    descs.append(QString());
    types.append(EDC_TYPE_STRING);
    types.append(EDC_TYPE_STRING);
    if (map) {
        // Cells find their field data through the plate's list in the map, so a list is made for
        // each plate that lacks one. If the map did not take the new list, it is deleted here,
        // since nothing else would own it.
        for (int p : std::as_const(plates)) {
            if (!map->getListData(p)) {
                auto *list = new ListData(p);
                map->addListData(list);
                if (map->getListData(p) != list)
                    delete list;
            }
        }
    }
    // The flags are indexed by column number, while order maps a display position to a column
    // number. Both start with one entry per column, with nothing hidden and the columns in natural
    // order.
    hiddenFlags = QList<int>(names.size(), 0);
    order.resize(names.size());
    std::iota(order.begin(), order.end(), 0);
}

Module *ModData::getModule() const
{
    return module;
}

Study *ModData::getStudy() const
{
    return study;
}

EdcTask *ModData::getEdcTask() const
{
    return task;
}

int ModData::recordCount() const
{
    return records ? int(records->size()) : 0;
}

// Once rows are narrowed, shown holds the positions of the visible records and its size is the row
// count; otherwise every record is a row.
int ModData::numRows() const
{
    return (showSelected || filterShown) ? int(shown.size()) : recordCount();
}

int ModData::getModID() const
{
    return module ? int(module->getID()) : modId;
}

QString ModData::getModName() const
{
    return module ? module->getName() : QString();
}

QString ModData::getModDesc() const
{
    return module ? module->getDescription() : QString();
}

// Takes a column number, not a display position. With ten key columns, column 12 is field 2 of the
// module. The two timestamp columns lie past the last field and give null, as the key columns do.
Field *ModData::getModField(int column) const
{
    if (!module || column < KeyColumns)
        return nullptr;
    const QList<Field *> &fields = module->getFields();
    const int k = column - KeyColumns;
    return k < fields.size() ? fields.at(k) : nullptr;
}

// Turns a display position into a column number, or -1 when out of range. With order {2, 0, 1},
// display 0 is column 2. Callers rely on the -1 instead of testing the range themselves.
int ModData::getFieldNumber(int displayColumn) const
{
    return displayColumn >= 0 && displayColumn < order.size() ? order.at(displayColumn) : -1;
}

// The inverse of getFieldNumber: where a column now stands, or -1 if the order lacks it.
int ModData::getFieldColumn(int column) const
{
    return int(order.indexOf(column));
}

EDC_FieldType ModData::getFieldType(int displayColumn) const
{
    const int c = getFieldNumber(displayColumn);
    return c >= 0 && c < types.size() ? types.at(c) : EDC_TYPE_STRING;
}

QString ModData::getFieldDesc(int displayColumn) const
{
    const int c = getFieldNumber(displayColumn);
    return c >= 0 && c < descs.size() ? descs.at(c) : QString();
}

bool ModData::isColumnHidden(int displayColumn) const
{
    const int c = getFieldNumber(displayColumn);
    return c >= 0 && c < hiddenFlags.size() && hiddenFlags.at(c) != 0;
}

QStringList ModData::getAllHeaders(bool numbered) const
{
    QStringList out;
    for (int c = 0; c < names.size(); ++c)
        out.append(numbered ? QStringLiteral("%1:%2").arg(c + 1).arg(names.at(c)) : names.at(c));
    return out;
}

QStringList ModData::getHeaders(bool numbered) const
{
    QStringList out;
    for (int d = 0; d < order.size(); ++d)
        out.append(getHeader(d, numbered));
    return out;
}

// The number in front is the column's own, counted from 1, so it stays with the column when the
// order changes. If column 2 is shown first, its numbered header is "3:VXRASTER".
QString ModData::getHeader(int displayColumn, bool numbered) const
{
    const int c = getFieldNumber(displayColumn);
    if (c < 0 || c >= names.size())
        return QString();
    return numbered ? QStringLiteral("%1:%2").arg(c + 1).arg(names.at(c)) : names.at(c);
}

// Entry d of the list is the column to show at position d. Only the length is checked, so the
// caller must name each column once. False means either a refused list or an unchanged order.
bool ModData::setFieldDataOrder(const QList<int> &list)
{
    if (list.isEmpty() || list.size() != names.size())
        return false;
    const bool changed = list != order;
    order = list;
    return changed;
}

bool ModData::resetFieldDataOrder()
{
    hiddenFlags.fill(0);
    QList<int> identity(names.size());
    std::iota(identity.begin(), identity.end(), 0);
    const bool changed = identity != order;
    order = identity;
    return changed;
}

// The flags go by column number, so they follow a column when it is moved. isColumnHidden treats a
// column past the end of the list as visible.
bool ModData::setColumnsHidden(const QList<int> &hidden)
{
    const bool changed = hidden != hiddenFlags;
    hiddenFlags = hidden;
    return changed;
}

// ---- rows and cells -------------------------------------------------------------------

int ModData::recordPosition(int row) const
{
    if (showSelected || filterShown)
        return row >= 0 && row < shown.size() ? shown.at(row) : -1;
    return row >= 0 && row < recordCount() ? row : -1;
}

MOD_record *ModData::getModRecord(int row) const
{
    const int pos = recordPosition(row);
    return pos >= 0 && pos < recordCount() ? records->at(pos) : nullptr;
}

// A module's field can have a different number on each plate. The record's plate picks the list,
// and the record turns the module column into that plate's field number; a negative number means
// the plate lacks the field and gives null.
FieldData *ModData::getFieldData(int row, int displayColumn) const
{
    const MOD_record *r = getModRecord(row);
    const int c = getFieldNumber(displayColumn);
    if (!r || c < 0 || !listMap)
        return nullptr;
    ListData *list = listMap->getListData(int(r->getPlateNumber()));
    if (!list)
        return nullptr;
    const int n = r->getFieldNumber(unsigned(c));
    return n < 0 ? nullptr : list->getFieldDataByNumber(n);
}

// A missing record and the key columns count as present, so toolTip gives its "does not exist"
// text only for a real record.
bool ModData::fieldInPlate(int row, int displayColumn) const
{
    const MOD_record *r = getModRecord(row);
    const int c = getFieldNumber(displayColumn);
    if (!r || c < 0 || c < KeyColumns)
        return true;
    return r->getFieldNumber(unsigned(c)) >= 0;
}

bool ModData::hasAccessMasked(int row) const
{
    const MOD_record *r = getModRecord(row);
    if (!r || !perm)
        return true;
    return perm->accessBlinded(r->getPatientID(), r->getVisitNumber(), r->getPlateNumber());
}

bool ModData::isBlinded(int row, int column) const
{
    const FieldData *fd = getFieldData(row, column);
    return fd && perm && ((fd->field && int(fd->field->getHidden()) == 1) || fd->isMasked()) && !hasAccessMasked(row);
}

// The same rule as isBlinded, but asked of a record instead of a row, so it does not depend on
// which rows are shown. Permission is only consulted for a field that is hidden or masked.
bool ModData::hiddenFromUser(const MOD_record *r, const FieldData *fd) const
{
    return perm && ((fd->field && int(fd->field->getHidden()) == 1) || fd->isMasked())
        && !perm->accessBlinded(r->getPatientID(), r->getVisitNumber(), r->getPlateNumber());
}

// The value as the record holds it, or an empty text where the user may
// not see it.
QString ModData::storedValue(const MOD_record *r, int column, const FieldData *fd) const
{
    if (fd && (hiddenFromUser(r, fd) || column >= r->count()))
        return QString();
    return r->getField(unsigned(column));
}

// Gives the text to show. Without field data the record's text is returned as it stands, since no
// type is known by which to convert it.
QString ModData::fieldValue(const MOD_record *r, int column, const FieldData *fd) const
{
    if (!fd)
        return r->getField(unsigned(column));
    if (hiddenFromUser(r, fd) || column >= r->count())
        return QString();
    const QString value = r->getField(unsigned(column));
    switch (fd->type) {
    case EDC_TYPE_NUMBER:
    case EDC_TYPE_CHOICE:
    case EDC_TYPE_CHECK:
    case EDC_TYPE_COMBO:
        if (preference & LabelBit) {
            const QString label = fd->getFieldLabel(value);
            // A code without a label shows the code itself, so the cell is not left blank.
            return label.isEmpty() ? value : label;
        }
        return value;
    case EDC_TYPE_DATE:
        if (fd->field && study && (preference & (CalendarBit | JulianBit))) {
            const QString format = fd->field->getFormat();
            const int cutoff = int(fd->field->getCutoffYear());
            const int rounding = (preference & ImputeBit) ? int(fd->field->getRounding()) : 0;
            if (preference & CalendarBit)
                return study->dateTime.toCalendar(value, format, cutoff, rounding);
            const int day = study->dateTime.toVXjulian(value, format, cutoff, rounding);
            // A conversion that yields no positive day falls back to the stored text, which keeps
            // a partial or unreadable date visible.
            return day > 0 ? QString::number(day) : value;
        }
        return value;
    default:
        return value;
    }
}

QString ModData::cell(int row, int displayColumn) const
{
    const int c = getFieldNumber(displayColumn);
    const MOD_record *r = getModRecord(row);
    if (!r || c < 0)
        return QString();
    return fieldValue(r, c, getFieldData(row, displayColumn));
}

QString ModData::toolTip(int row, int displayColumn) const
{
    // For the ColValid column the tip names the level: level 3 labelled "Checked" gives "Checked:
    // 3", and with no label ": 3". A cell that is not a number goes on to the test for a missing
    // field.
    if (study && getFieldNumber(displayColumn) == ColValid) {
        bool ok = false;
        const int level = cell(row, displayColumn).toInt(&ok);
        if (ok) {
            const QString label = study->levelLabels.value(unsigned(level));
            return label.isEmpty() ? tr(": %1").arg(level) : tr("%1: %2").arg(label).arg(level);
        }
    }
    if (fieldInPlate(row, displayColumn))
        return QString();
    const MOD_record *r = getModRecord(row);
    return tr("This field does not exist in plate %1").arg(r ? r->getPlateNumber() : 0);
}

// ---- shown rows, filters and task rows ---------------------------------------------------------

void ModData::resetCurrentIfHidden()
{
    // currRow is a position in records, as are the entries of shown, so they compare directly.
    // Row, column and record are dropped together so that none points at a row no longer visible.
    if (currRow >= 0 && !shown.contains(currRow)) {
        currRow = -1;
        currCol = -1;
        currentRec = nullptr;
    }
}

// Narrows the listing to the task's records, or lifts that. An active search filter ends either
// way, and its rows are cleared so they are not taken for task rows. Rows already gathered by
// updateTaskRecords are kept; only an empty list is filled here.
void ModData::setShowSelected(bool on)
{
    showSelected = on;
    if (filterShown) {
        shown.clear();
        filterShown = false;
    }
    if (!on)
        return;
    if (shown.isEmpty())
        for (int i = 0; i < recordCount(); ++i)
            if (records->at(i)->inTask)
                shown.append(i);
    resetCurrentIfHidden();
}

void ModData::showFilter()
{
    // While filterShown is set, shown must hold matches, so the list is rebuilt from the matched
    // flags at once. A current row that did not match is then dropped.
    filterShown = true;
    rebuildShown(true);
    resetCurrentIfHidden();
}

void ModData::rebuildShown(bool fromMatch)
{
    shown.clear();
    for (int i = 0; i < recordCount(); ++i) {
        const MOD_record *r = records->at(i);
        if (fromMatch ? r->matched : r->inTask)
            shown.append(i);
    }
}

// Clears the match flags only. The visible rows stay as they are until showFilter rebuilds them.
void ModData::resetFilter()
{
    for (int i = 0; i < recordCount(); ++i)
        records->at(i)->matched = false;
}

// Sets the match flags back to the rows still on show, undoing a search whose result was not
// applied. If shown is {1, 3}, records 1 and 3 are marked again and the others unmarked. Without a
// filter on show there is nothing to go back to.
void ModData::revertFilter()
{
    if (!filterShown)
        return;
    for (int i = 0; i < recordCount(); ++i)
        records->at(i)->matched = shown.contains(i);
}

// Asks the task set about each record by patient, visit and plate and stores the answer in inTask.
// A row is gathered into shown only if it also carries the match flag. Without a task nothing
// changes.
void ModData::updateTaskRecords()
{
    if (!task)
        return;
    shown.clear();
    for (int i = 0; i < recordCount(); ++i) {
        MOD_record *r = records->at(i);
        r->inTask = task->isTaskRecord(qint64(r->getPatientID()), int(r->getVisitNumber()), int(r->getPlateNumber()));
        if (r->inTask && r->matched)
            shown.append(i);
    }
}

bool ModData::taskInUse() const
{
    return task && int(task->getSelectMode()) != 0;
}

// ---- loading rows and the current cell ------------------------------------------------------------

int ModData::currentRow() const
{
    // Translates the stored position into a visible row. With shown {4, 7} and currRow 7 this is
    // row 1; a current record outside shown gives -1.
    if (showSelected || filterShown)
        return currRow < 0 ? -1 : int(shown.indexOf(currRow));
    return currRow;
}

int ModData::currentColumn() const
{
    // currCol holds a column number, so the current cell stays on the same field when columns are
    // reordered.
    return currCol < 0 ? -1 : getFieldColumn(currCol);
}

bool ModData::reqModRecords()
{
    if (!request)
        return false;
    // Task flags are refreshed only after a successful load, because the rows just read have not
    // yet been checked against the set.
    const bool ok = request->reqExpModule(getModID());
    if (ok && task && task->taskCount() > 0)
        updateTaskRecords();
    if (!ok)
        showErrMsg(request->errorText);
    return ok;
}

// Loads one page again. The position is passed on to the request; selectModRecord gives -1 when it
// has none.
bool ModData::reqModRecord(unsigned long long patientId, unsigned visit, unsigned plate, int position)
{
    if (!request)
        return false;
    if (!request->reqExpRecord(patientId, visit, plate, position)) {
        showErrMsg(request->errorText);
        return false;
    }
    if (task && task->taskCount() > 0 && store) {
        for (MOD_record *r : store->getLoadingList()) {
            r->inTask = task->isTaskRecord(qint64(patientId), int(visit), int(plate));
            // The loading list names the rows this request dealt with. Each gets its task flag
            // anew, and a row that now qualifies is added at the end of shown unless it is already
            // there.
            const int at = records ? int(records->indexOf(r)) : -1;
            if (at >= 0 && r->inTask && r->matched && !shown.contains(at))
                shown.append(at);
        }
    }
    return true;
}

bool ModData::loadFieldData(int row)
{
    const int pos = recordPosition(row);
    MOD_record *r = pos >= 0 && pos < recordCount() ? records->at(pos) : nullptr;
    if (!r) {
        currentRec = nullptr;
        return false;
    }
    currentRec = r;
    if (!reqModRecord(r->getPatientID(), r->getVisitNumber(), r->getPlateNumber(), pos))
        return false;
    currRow = pos;
    // The record is read again by position, not taken from the pointer held before the request, so
    // currentRec is whatever the list holds there after the load.
    currentRec = pos < recordCount() ? records->at(pos) : nullptr;
    return true;
}

bool ModData::setCurrentCell(int row, int displayColumn)
{
    // Moving within the current row skips the load and changes only the column. If the row does
    // not exist or its load fails, currCol keeps its value.
    if (row != currentRow()) {
        MOD_record *next = getModRecord(row);
        if (!next)
            return false;
        if (currentRec && currentRec->getPatientID() == next->getPatientID()
            && currentRec->getVisitNumber() == next->getVisitNumber()
            && currentRec->getPlateNumber() == next->getPlateNumber()) {
            // Rows of one page share one load: no request, but the row the
            // user moved to becomes current.
            currRow = recordPosition(row);
            currentRec = next;
        } else if (!loadFieldData(row)) {
            return false;
        }
    }
    currCol = getFieldNumber(displayColumn);
    return true;
}

// Finds one module instance and makes it current, returning its visible row or -1. The store is
// searched first, and the page is requested only when the instance is not there.
int ModData::selectModRecord(long long patientId, int visit, int plate, int moduleId, int instance)
{
    const int keptRow = currRow;
    MOD_record *keptRec = currentRec;
    int result
        = store ? store->findModRecord(quint64(patientId), unsigned(visit), unsigned(plate), moduleId, instance) : -1;
    // With no current row or record, setCurrentCell cannot take its shortcuts for the same row or
    // page, so the target is loaded even if it was already current.
    currRow = -1;
    currentRec = nullptr;
    if (result < 0 && reqModRecord(quint64(patientId), unsigned(visit), unsigned(plate), -1) && store) {
        for (MOD_record *r : store->getLoadingList())
            if (r->getModRefID() == instance && qint64(r->getPatientID()) == patientId
                && int(r->getVisitNumber()) == visit && int(r->getPlateNumber()) == plate && records)
                result = int(records->indexOf(r));
    }
    // A record outside the narrowed rows is added so it can be reached, and its position is then
    // turned into a row. With shown {4, 7} and position 9, shown becomes {4, 7, 9} and the result
    // is row 2.
    if (result >= 0 && (showSelected || filterShown)) {
        if (!shown.contains(result))
            shown.append(result);
        result = int(shown.indexOf(result));
    }
    if (result < 0)
        return -1;
    if (setCurrentCell(result, 0))
        return result;
    // The record was found but could not be loaded, so the user stays on the previous row.
    currRow = keptRow;
    currentRec = keptRec;
    return -1;
}

// ---- sorting ---------------------------------------------------------------------------------

void ModData::buildTimestampKeys(QStringList &keys, int column) const
{
    // Puts the century before the two-digit year so that texts sort in time order across 2000.
    // With start year 1990 the century is 1900: "95" is 1995 and gets "19", while "05" gives 1905,
    // lies before the start, becomes 2005 and gets "20". Values not beginning with a digit are
    // kept unchanged.
    const int start = study ? study->getStartYear() : 1990;
    const int century = start - start % 100;
    for (int i = 0; i < recordCount(); ++i) {
        const MOD_record *r = records->at(i);
        const QString value = r->getField(unsigned(column));
        if (value.isEmpty() || !value.at(0).isDigit()) {
            keys.append(value);
            continue;
        }
        int year = century + value.left(2).toInt();
        if (year < start)
            year += 100;
        keys.append(QString::number(year / 100) + value);
    }
}

void ModData::buildDateKeys(QStringList &keys, int displayColumn) const
{
    for (int i = 0; i < recordCount(); ++i) {
        const FieldData *fd = getFieldData(i, displayColumn);
        // Stopping here leaves fewer keys than records. sortMode sees the short list and compares
        // cell texts instead, as keys for only part of the rows cannot be used. The index i is a
        // record position only while no narrowing is on, which runSort ensures.
        if (!fd)
            return;
        const MOD_record *r = records->at(i);
        // Keyed from the stored value: the shown text may be a calendar
        // date or a day number, which the field's format does not read.
        const QString value = storedValue(r, getFieldNumber(displayColumn), fd);
        QString format = fd->format;
        int cutoff = study ? study->getStartYear() : 0;
        int rounding = 0;
        if (fd->field) {
            format = fd->field->getFormat();
            cutoff = int(fd->field->getCutoffYear());
            rounding = int(fd->field->getRounding());
        }
        if (!(preference & ImputeBit))
            rounding = 0;
        const int day = study && !value.isEmpty() ? study->dateTime.toVXjulian(value, format, cutoff, rounding) : 0;
        keys.append(day > 0 ? QString::number(day) : value);
    }
}

// Returns how a column compares: 0 by text, 1 by number, 2 by the keys prepared here, one per
// record. The last two columns are the timestamps; other text columns use mode 0.
int ModData::sortMode(int displayColumn, QStringList &keys, bool labelRule) const
{
    keys.clear();
    const EDC_FieldType type = getFieldType(displayColumn);
    const int column = getFieldNumber(displayColumn);
    int mode = 0;
    switch (type) {
    case EDC_TYPE_NUMBER:
    case EDC_TYPE_VAS:
    case EDC_TYPE_CHOICE:
    case EDC_TYPE_CHECK:
    case EDC_TYPE_COMBO:
        mode = 1;
        break;
    case EDC_TYPE_STRING:
        if (column >= 0 && column >= names.size() - 2) {
            buildTimestampKeys(keys, column);
            mode = keys.size() == recordCount() ? 2 : 0;
        }
        break;
    case EDC_TYPE_DATE:
        buildDateKeys(keys, displayColumn);
        mode = keys.size() == recordCount() ? 2 : 0;
        break;
    default:
        break;
    }
    // In a one-column sort, coded fields shown as labels are ordered by the label text. A
    // two-column sort passes labelRule as false and keeps the number rule.
    if (labelRule && (preference & LabelBit)
        && (type == EDC_TYPE_CHOICE || type == EDC_TYPE_CHECK || type == EDC_TYPE_COMBO))
        mode = 0;
    // Drops a partly filled key list, so keys are present only in mode 2.
    if (mode != 2)
        keys.clear();
    return mode;
}

void ModData::sort(int displayColumn, Qt::SortOrder o)
{
    runSort(displayColumn, -1, false, o);
}

void ModData::sort(int displayColumn1, int displayColumn2, Qt::SortOrder o)
{
    runSort(displayColumn1, displayColumn2, true, o);
}

// Sorts the store's record list itself, not a view of it, so the positions held in currRow and
// shown have to be worked out again afterwards.
void ModData::runSort(int c1, int c2, bool two, Qt::SortOrder o)
{
    const bool wasSelected = showSelected;
    const bool wasFiltered = filterShown;
    const bool inUse = taskInUse();
    // Narrowing is switched off before keys and cells are read, so that row i means record i in
    // cell and getFieldData. Both flags are put back at the end.
    showSelected = false;
    filterShown = false;
    descending = o == Qt::DescendingOrder;
    mode1 = sortMode(c1, keys1, !two);
    mode2 = two ? sortMode(c2, keys2, false) : 0;
    const int n = recordCount();
    const bool inRange = c1 >= 0 && c1 < numCols() && (!two || (c2 >= 0 && c2 < numCols()));
    if (n >= 2 && inRange) {
        QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
        // Values computed once per record: the key in mode 2, else the cell.
        QStringList v1;
        QStringList v2;
        for (int i = 0; i < n; ++i) {
            v1.append(mode1 == 2 ? keys1.at(i) : cell(i, c1));
            if (two)
                v2.append(mode2 == 2 ? keys2.at(i) : cell(i, c2));
        }
        auto cmp = [](const QString &a, const QString &b, int mode) {
            return mode == 1 ? compareNumbers(a, b) : a.compare(b);
        };
        // Positions are sorted instead of records, so the texts in v1 and v2 stay in place and a
        // comparison only looks them up.
        std::vector<int> idx(static_cast<size_t>(n));
        std::iota(idx.begin(), idx.end(), 0);
        std::stable_sort(idx.begin(), idx.end(), [&](int a, int b) {
            // Swapping the arguments reverses the order but leaves equal rows as they stood, which
            // reversing the finished list would not do. The second column is used only when the
            // first compares equal.
            if (descending)
                std::swap(a, b);
            int c = cmp(v1.at(a), v1.at(b), mode1);
            if (c == 0 && two)
                c = cmp(v2.at(a), v2.at(b), mode2);
            return c < 0;
        });
        QList<MOD_record *> sorted;
        sorted.reserve(n);
        for (int i : idx)
            sorted.append(records->at(i));
        *records = sorted;
        // The current record stays current: its pointer is looked up at its new position.
        if (currentRec)
            currRow = int(records->indexOf(currentRec));
        QGuiApplication::restoreOverrideCursor();
    }
    keys1.clear();
    keys2.clear();
    // The old entries of shown are positions from before the sort. A filter is rebuilt from the
    // match flags; otherwise, with a task set in use, the list is rebuilt from the task flags. The
    // flags sit on the records and so moved with them.
    if (wasFiltered)
        rebuildShown(true);
    else if (inUse)
        rebuildShown(false);
    showSelected = wasSelected;
    filterShown = wasFiltered;
}

// ---- program keys, page context, errors -------------------------------------------------------------

bool ModData::requestProgram(const QString &spec)
{
    if (!request)
        return false;
    const bool ok = request->reqExpProgram(spec);
    if (!ok)
        showErrMsg(request->errorText);
    return ok;
}

// The program's keys are held by the request object; without one there are none, and findProgKey
// finds nothing.
int ModData::progKeyCount() const
{
    return request ? request->progKeyCount() : 0;
}

bool ModData::findProgKey(unsigned long long patientId, unsigned visit, unsigned plate) const
{
    return request && request->findProgKey(patientId, visit, plate);
}

// Returns a reference, so the fallback text is kept in a member; a local string would be gone on
// return. After a failed request the error is shown and contextText is still what the caller gets.
const QString &ModData::requestContext(const QString &faxName)
{
    if (!request) {
        contextFallback = tr("Unable to determine context for this page.");
        return contextFallback;
    }
    if (!request->reqExpContext(faxName))
        showErrMsg(request->errorText);
    return request->contextText;
}

// An empty text opens no window, so a request can fail without a message. The window is reached
// through the ListPrompts hook, which keeps widgets out of this class.
void ModData::showErrMsg(const QString &text) const
{
    if (text.isEmpty())
        return;
    ListPrompts::showError(QStringLiteral("Ostrella - Error"), text);
}

// Drops the rows but keeps the module, columns, order and hidden flags, so the listing can be
// loaded again without init.
void ModData::clear()
{
    keys1.clear();
    keys2.clear();
    shown.clear();
    showSelected = false;
    filterShown = false;
    // The record pointer and positions are reset before the store clears its rows, so none is left
    // referring to a row that is gone.
    currentRec = nullptr;
    currRow = -1;
    currCol = -1;
    if (store)
        store->clearRows();
    if (request)
        request->clearProgKey();
}
