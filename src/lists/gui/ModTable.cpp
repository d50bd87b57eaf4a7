// The module table: the grid of a module listing over its module data.

#include "lists/gui/ModTable.h"

#include "entry/FieldData.h"
#include "entry/gui/EdcColor.h"
#include "lists/ModData.h"
#include "lists/gui/common/VXtableView.h"
#include "model/ModRecord.h"
#include "tasks/EdcTask.h"

#include <QHeaderView>
#include <QPainter>
#include <QPixmap>

namespace {

// Both masks test the preference word here: NumberBit becomes the flag headerData passes to
// getHeader, and ColourBit lets paintCell ask a field for its colour code.
constexpr int NumberBit = 0x40000;
constexpr int ColourBit = 0x100000;

} // namespace

// ---- the model ---------------------------------------------------------------------

ModModel::ModModel(QObject *parent)
    : VXgridModel<ModData>(parent)
{ }

// An empty tip is returned as an invalid QVariant, which tells Qt that the role has no data.
QVariant ModModel::cellTip(const QString &tip) const
{
    return tip.isEmpty() ? QVariant() : QVariant(tip);
}

QVariant ModModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Vertical) {
        // Sections count from 0, so the first row is labelled "1 ".
        if (role == Qt::DisplayRole)
            return QStringLiteral("%1 ").arg(section + 1);
        if (role == Qt::DecorationRole) {
            // The record table's task icons, by the page's
            // state, a small t once the task page is done.
            const MOD_record *r = source ? source->getModRecord(section) : nullptr;
            // A row without a record is marked like a record outside the task.
            if (!r || !r->inTask)
                return VXtableModel::noTaskMark();
            // task is a QPointer, so once the task object is deleted it reads as null and the page
            // counts as not done.
            const bool done = task
                && task->isTaskCompleted(
                    -1, qint64(r->getPatientID()), int(r->getVisitNumber()), int(r->getPlateNumber()));
            // The first test that holds wins: a record both final and pending gets 0, and 3 is
            // left for one that is none of the three.
            const int state = r->isFinal() ? 0 : r->isPending() ? 1 : r->isIncomplete() ? 2 : 3;
            return VXtableModel::taskMark(state, done);
        }
        return QVariant();
    }
    if (!source)
        return QVariant();
    if (role == Qt::DisplayRole)
        return source->getHeader(section, (preference & NumberBit) != 0);
    if (role == Qt::ToolTipRole)
        return source->getFieldDesc(section);
    return QVariant();
}

Qt::ItemFlags ModModel::flags(const QModelIndex &) const
{
    return Qt::ItemIsSelectable | Qt::ItemIsEnabled;
}

void ModModel::setPreference(int word)
{
    preference = word;
}

// The reset brackets make attached views drop their indexes before the pointer changes. The module
// data itself is only let go, not deleted.
void ModModel::clear()
{
    beginResetModel();
    source = nullptr;
    endResetModel();
}

void ModModel::setDataSource(ModData *data)
{
    beginResetModel();
    source = data;
    endResetModel();
}

MOD_record *ModModel::getModRecord(int row) const
{
    return source ? source->getModRecord(row) : nullptr;
}

FieldData *ModModel::getFieldData(int row, int column) const
{
    return source ? source->getFieldData(row, column) : nullptr;
}

// ---- the table ---------------------------------------------------------------------

ModTable::ModTable(QWidget *parent)
    : VXgridView(parent)
    , model_(new ModModel(nullptr))
{
    setObjectName(QStringLiteral("ModTable"));
    setUpGrid(model_);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
}

// The model was made without a parent, so the table has to delete it, and detaches it first so
// that the view no longer uses it.
ModTable::~ModTable()
{
    setModel(nullptr);
    delete model_;
    study = nullptr;
}

ModData *ModTable::dataSource() const
{
    return model_->dataSource();
}

// Sort and selection belong to the old data and go first. The new data then gets the table's
// settings before the model is reset, so that views read it with those settings in force. A
// preference of -1 means none was set yet and is not passed on. Null data is accepted and leaves
// no current cell.
void ModTable::setDataSource(ModData *data)
{
    resetSort();
    clearSelection();
    if (data) {
        data->setShowSelected(showSelected);
        if (preference >= 0)
            data->setPreference(preference);
    }
    setUpdatesEnabled(false);
    model_->setDataSource(data);
    showNewSource(data ? data->getFieldColumn(ModData::ColPid) : -1);
    const int c = firstVisibleColumn();
    // If the data comes back with row 0 already current, slotAboutToChange(0, c) sees no row
    // change and would skip ModRecordSelected; the flag forces it.
    if (data && data->numRows() > 0 && c >= 0) {
        // The module data may still hold the row of an earlier showing.
        doUpdateRecord = true;
        slotAboutToChange(0, c);
        doUpdateRecord = false;
    }
}

// Key and direction are copied first because setDataSource resets the sort; restoreSort applies
// them to the refetched rows. The model lets go of its source before the data is emptied, so no
// view reads rows that are being discarded.
void ModTable::reload(ModData *data)
{
    const int key = sortKey_;
    const bool descending = sortOrder_;
    if (dataSource())
        model_->clear();
    if (!data) {
        setDataSource(nullptr);
        return;
    }
    data->clear();
    data->reqModRecords();
    setDataSource(data);
    restoreSort(key, descending);
}

void ModTable::clear()
{
    model_->clear();
}

void ModTable::setEdcTask(EdcTask *t)
{
    model_->setEdcTask(t);
}

// The old and new words are compared before the member is overwritten. The model takes every word,
// but the module data is told only when the display bits differ or no word was stored yet, and
// then between the two layout signals so that views refresh.
void ModTable::setPreference(int word)
{
    const int stored = preference;
    const bool changed = stored == -1 || displayBits(stored) != displayBits(word);
    const bool wider = widensColumns(stored, word);
    preference = word;
    model_->setPreference(word);
    if (ModData *d = dataSource(); d && changed) {
        emit model_->layoutAboutToBeChanged();
        d->setPreference(word);
        emit model_->layoutChanged();
    }
    if (wider)
        resizeColumnsToContents();
}

bool ModTable::isShowFilter() const
{
    ModData *d = dataSource();
    return d && d->isFilterShown();
}

int ModTable::rowCount() const
{
    return model_->rowCount();
}

int ModTable::columnCount() const
{
    return model_->columnCount();
}

QString ModTable::text(int row, int column) const
{
    ModData *d = dataSource();
    return d ? d->cell(row, column) : QString();
}

QString ModTable::columnHeader(int column) const
{
    return model_->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
}

// The module data keeps the current cell, and the view's own index follows it in setCurrentCell.
// Without data the answer is -1.
int ModTable::currentRow() const
{
    ModData *d = dataSource();
    return d ? d->currentRow() : -1;
}

int ModTable::currentColumn() const
{
    ModData *d = dataSource();
    return d ? d->currentColumn() : -1;
}

// The data is asked first; if it refuses the cell, the view's index stays where it was.
bool ModTable::setCurrentCell(int row, int column)
{
    ModData *d = dataSource();
    if (!d || !d->setCurrentCell(row, column))
        return false;
    setCurrentIndex(model_->index(row, column));
    return true;
}

bool ModTable::hasSource() const
{
    return dataSource() != nullptr;
}

// Sorting and the remembered column work with keys instead of column positions; keyColumn looks up
// the column for a key. A column outside the data, or no data, gives -1.
int ModTable::columnKey(int column) const
{
    const ModData *d = dataSource();
    return d && column >= 0 && column < d->numCols() ? d->getFieldNumber(column) : -1;
}

int ModTable::keyColumn(int key) const
{
    const ModData *d = dataSource();
    return d ? d->getFieldColumn(key) : -1;
}

int ModTable::sourceRow() const
{
    return currentRow();
}

int ModTable::sourceColumn() const
{
    return currentColumn();
}

void ModTable::sortSource(int first, int second, Qt::SortOrder order)
{
    model_->sort(first, second, order);
}

// Without data each column counts as shown.
bool ModTable::columnShown(int column) const
{
    const ModData *d = dataSource();
    return !(d && d->isColumnHidden(column));
}

FieldData *ModTable::cellField(int row, int column) const
{
    return getFieldData(row, column);
}

void ModTable::emitUpdateTaskMessage(int row)
{
    emit UpdateTaskMessage(getModRecord(row));
}

// Receivers of ModRecordSelected must accept null, which is how an absent record is reported.
void ModTable::emitNoRecord()
{
    emit ModRecordSelected(nullptr);
    emit ModFieldSelected(0, 0);
}

void ModTable::setUpdateRecord(bool on)
{
    doUpdateRecord = on;
}

// The old row has to be read before setCurrentCell moves it. Going from row 4, column 2 to row 4,
// column 5 emits only ModFieldSelected(4, 5); going to row 5 emits ModRecordSelected first, so
// receivers know the record before the field. A refused move emits nothing.
void ModTable::slotAboutToChange(int row, int column)
{
    const int before = currentRow();
    if (!setCurrentCell(row, column))
        return;
    ModData *d = dataSource();
    if (!d || d->numRows() == 0)
        return;
    if (row != before || doUpdateRecord)
        emit ModRecordSelected(d->getModRecord(row));
    emit ModFieldSelected(row, column);
    currentKey_ = columnKey(column);
}

// The data has changed its row count without a model reset, so the model announces the new count
// before heights are set for the rows.
void ModTable::afterRowsChanged()
{
    model_->rowCountChanged();
    setRowHeights();
    afterFilter();
}

void ModTable::showFilter()
{
    ModData *d = dataSource();
    if (!d)
        return;
    d->showFilter();
    afterRowsChanged();
}

// The choice is stored even without data; setDataSource hands it to the next data shown.
void ModTable::setShowSelected(bool on)
{
    showSelected = on;
    ModData *d = dataSource();
    if (!d)
        return;
    d->setShowSelected(on);
    afterRowsChanged();
}

void ModTable::updateTaskRecords()
{
    if (ModData *d = dataSource())
        d->updateTaskRecords();
    model_->rowCountChanged();
    refreshCurrentRow();
}

MOD_record *ModTable::getModRecord(int row) const
{
    return model_->getModRecord(row);
}

FieldData *ModTable::getFieldData(int row, int column) const
{
    return model_->getFieldData(row, column);
}

// The search in the data can change its row count, so the count is compared before and after, and
// the view is brought up to date even when no row is found.
bool ModTable::selectModRecord(long long id, int visit, int plate, int module, int instance)
{
    ModData *d = dataSource();
    if (!d)
        return false;
    const int rows = d->numRows();
    const int row = d->selectModRecord(id, visit, plate, module, instance);
    if (rows != d->numRows()) {
        model_->rowCountChanged();
        setRowHeights();
    }
    if (row < 0)
        return false;
    // The current column is kept across the move, with column 0 as the fallback when there is
    // none. The flag reports the record even if the row stays the same.
    const int column = currentIndex().isValid() ? currentColumn() : 0;
    clearSelection();
    doUpdateRecord = true;
    slotAboutToChange(row, column < 0 ? 0 : column);
    doUpdateRecord = false;
    return true;
}

// The number is first turned into the field's position in the current record, and that position is
// what getFieldColumn receives: number 7 found third gives 2. If the record lacks the field, the
// current cell stays.
void ModTable::selectPlateField(int number)
{
    ModData *d = dataSource();
    const int r = currentRow();
    MOD_record *m = d ? d->getModRecord(r) : nullptr;
    if (!m)
        return;
    int i = -1;
    for (int k = 0; k < m->count(); ++k) {
        if (m->getFieldNumber(unsigned(k)) == number) {
            i = k;
            break;
        }
    }
    if (i < 0)
        return;
    const int c = d->getFieldColumn(i);
    if (c >= 0)
        setCurrentCell(r, c);
    if (r >= 0 && c >= 0)
        emit ModFieldSelected(r, c);
}

// The layers are drawn from the bottom up: face, mask, gray, frame. The frame of the current cell
// comes last so that nothing covers it.
void ModTable::paintCell(QPainter *painter, int row, int column, const QRect &rect)
{
    ModData *d = dataSource();
    if (!d)
        return;
    FieldData *fd = d->getFieldData(row, column);
    MOD_record *m = d->getModRecord(row);
    // An unset preference of -1 has all its bits on, so it is ruled out before ColourBit is
    // tested.
    int code = 0;
    // A blinded value gives away nothing, not even its colour.
    if (preference != -1 && (preference & ColourBit) && fd && !d->isBlinded(row, column))
        code = int(fd->getColorCode(m));
    const bool current = row == currentRow();
    // The face is painted here only for a coloured cell or one in the current row.
    if (code != 0 || current)
        paintCellFace(painter, rect, code, d->cell(row, column));
    if (fd && fd->isMasked() && !d->hasAccessMasked(row))
        paintMask(painter, rect);
    if (!d->fieldInPlate(row, column))
        paintGray(painter, rect);
    if (current && column == currentColumn())
        paintFrame(painter, rect);
}
