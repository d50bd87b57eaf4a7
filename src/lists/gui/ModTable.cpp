// The module table: the grid of a module listing over its module data.

#include "lists/gui/ModTable.h"

#include "entry/FieldData.h"
#include "entry/gui/EdcColor.h"
#include "lists/ModData.h"
#include "lists/gui/VXtableView.h"
#include "model/ModRecord.h"
#include "tasks/EdcTask.h"

#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>

namespace {

constexpr int NumberBit = 0x40000;
constexpr int ColourBit = 0x100000;

} // namespace

// ---- the model ---------------------------------------------------------------------

ModModel::ModModel(QObject *parent)
    : QAbstractTableModel(parent)
{ }

int ModModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() || !source ? 0 : source->numRows();
}

int ModModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() || !source ? 0 : source->numCols();
}

QVariant ModModel::data(const QModelIndex &index, int role) const
{
    if (!source || !index.isValid())
        return QVariant();
    switch (role) {
    case Qt::DisplayRole:
        return source->cell(index.row(), index.column());
    case Qt::ToolTipRole: {
        const QString tip = source->toolTip(index.row(), index.column());
        return tip.isEmpty() ? QVariant() : QVariant(tip);
    }
    case Qt::TextAlignmentRole:
        return int(Qt::AlignLeft | Qt::AlignVCenter);
    default:
        return QVariant();
    }
}

bool ModModel::setData(const QModelIndex &, const QVariant &, int)
{
    return true;
}

QVariant ModModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Vertical) {
        if (role == Qt::DisplayRole)
            return QStringLiteral("%1 ").arg(section + 1);
        if (role == Qt::DecorationRole) {
            // The record table's task icons (Part 20.201's), by the page's
            // state, a small t once the task page is done.
            const MOD_record *r = source ? source->getModRecord(section) : nullptr;
            if (!r || !r->inTask)
                return VXtableModel::noTaskMark();
            const bool done = task
                && task->isTaskCompleted(
                    -1, qint64(r->getPatientID()), int(r->getVisitNumber()), int(r->getPlateNumber()));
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

void ModModel::sort(int column, Qt::SortOrder order)
{
    if (!source)
        return;
    beginResetModel();
    source->sort(column, order);
    endResetModel();
}

void ModModel::sort(int first, int second, Qt::SortOrder order)
{
    if (!source)
        return;
    beginResetModel();
    source->sort(first, second, order);
    endResetModel();
}

void ModModel::setPreference(int word)
{
    preference = word;
}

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

void ModModel::rowCountChanged()
{
    beginResetModel();
    endResetModel();
}

// ---- the table ---------------------------------------------------------------------

ModTable::ModTable(QWidget *parent)
    : QTableView(parent)
    , model_(new ModModel(nullptr))
{
    setObjectName(QStringLiteral("ModTable"));
    setModel(model_);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setCornerButtonEnabled(false);
    setWordWrap(false);
    horizontalHeader()->setSectionsClickable(true);
    horizontalHeader()->setSectionsMovable(false);
    verticalHeader()->setSectionsClickable(true);
    connect(horizontalHeader(), &QHeaderView::sectionClicked, this, &ModTable::slotSortByColumn);
    connect(
        this, qOverload<int, int>(&ModTable::AboutToChange), this, qOverload<int, int>(&ModTable::slotAboutToChange));
    viewport()->installEventFilter(this);
    verticalHeader()->viewport()->installEventFilter(this);
}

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

void ModTable::setDataSource(ModData *data)
{
    sortKey_ = ModData::ColPid;
    sortOrder_ = false;
    currentKey = 0;
    model_->setDataSource(data);
    if (data && preference >= 0)
        data->setPreference(preference);
    updateVisibleColumns();
    if (data && data->numRows() > 0) {
        const int c = firstVisibleColumn();
        if (c >= 0) {
            doUpdateRecord = true;
            slotAboutToChange(0, c);
            doUpdateRecord = false;
        }
    }
}

void ModTable::reload(ModData *data)
{
    if (!data)
        return;
    const int key = sortKey_;
    const bool descending = sortOrder_;
    model_->clear();
    data->clear();
    data->reqModRecords();
    setDataSource(data);
    const int column = data->getFieldColumn(key);
    if (column >= 0 && (key != ModData::ColPid || descending)) {
        model_->sort(column, descending ? Qt::DescendingOrder : Qt::AscendingOrder);
        sortKey_ = key;
        sortOrder_ = descending;
    }
}

void ModTable::clear()
{
    model_->clear();
}

void ModTable::setEdcTask(EdcTask *t)
{
    model_->setEdcTask(t);
}

void ModTable::setPreference(int word)
{
    const int old = preference;
    preference = word;
    model_->setPreference(word);
    if (ModData *d = dataSource())
        d->setPreference(word);
    if (old != word) {
        model_->rowCountChanged();
        // Newly numbered or aliased headers need wider columns.
        if (old >= 0 && ((word & ~old) & (0x20000 | NumberBit)))
            resizeColumnsToContents();
        refreshCurrentRow();
    }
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

int ModTable::firstVisibleColumn() const
{
    for (int c = 0; c < columnCount(); ++c)
        if (!isColumnHidden(c))
            return c;
    return -1;
}

bool ModTable::setCurrentCell(int row, int column)
{
    ModData *d = dataSource();
    if (!d || !d->setCurrentCell(row, column))
        return false;
    showCurrent(row, column);
    return true;
}

void ModTable::showCurrent(int row, int column)
{
    const QModelIndex index = model_->index(row, column);
    if (!index.isValid())
        return;
    selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
    viewport()->update();
    verticalHeader()->viewport()->update();
}

void ModTable::slotAboutToSelect(int row, int column)
{
    slotAboutToChange(row, column);
}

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
    currentKey = d->getFieldNumber(column);
}

void ModTable::slotAboutToChange(int row)
{
    slotAboutToChange(row, currentColumn() < 0 ? 0 : currentColumn());
}

void ModTable::slotMoveToRow(int row)
{
    slotAboutToChange(row);
    doScrollTo(row);
}

void ModTable::slotSortByColumn(int column)
{
    ModData *d = dataSource();
    if (!d || column < 0 || column >= columnCount())
        return;
    const int key = d->getFieldNumber(column);
    const bool shift = (QGuiApplication::keyboardModifiers() & Qt::ShiftModifier) != 0;
    if (shift) {
        const int p = d->getFieldColumn(sortKey_);
        if (p >= 0 && p != column) {
            model_->sort(p, column, sortOrder_ ? Qt::DescendingOrder : Qt::AscendingOrder);
            sortKey_ = d->getFieldNumber(p);
        }
    } else {
        sortOrder_ = key == sortKey_ ? !sortOrder_ : false;
        model_->sort(column, sortOrder_ ? Qt::DescendingOrder : Qt::AscendingOrder);
        sortKey_ = key;
    }
    horizontalHeader()->setSortIndicatorShown(true);
    horizontalHeader()->setSortIndicator(column, sortOrder_ ? Qt::DescendingOrder : Qt::AscendingOrder);
    updateVisibleColumns();
    const int row = currentRow();
    if (row >= 0) {
        showCurrent(row, currentColumn() < 0 ? 0 : currentColumn());
        doScrollTo(row);
    }
    emit UpdateTaskMessage(d->getModRecord(row));
}

void ModTable::rowsChanged()
{
    ModData *d = dataSource();
    model_->rowCountChanged();
    updateVisibleColumns();
    if (!d || d->numRows() == 0) {
        emit ModRecordSelected(nullptr);
        emit ModFieldSelected(0, 0);
        return;
    }
    int row = d->currentRow();
    int column = d->currentColumn();
    if (row < 0) {
        row = 0;
        column = firstVisibleColumn();
    }
    doUpdateRecord = true;
    slotAboutToChange(row, column < 0 ? 0 : column);
    doUpdateRecord = false;
}

void ModTable::showFilter()
{
    if (ModData *d = dataSource())
        d->showFilter();
    rowsChanged();
}

void ModTable::setShowSelected(bool on)
{
    showSelected = on;
    if (ModData *d = dataSource())
        d->setShowSelected(on);
    rowsChanged();
}

void ModTable::refreshCurrentRow()
{
    ModData *d = dataSource();
    if (!d)
        return;
    const int row = d->currentRow();
    const int column = d->getFieldColumn(currentKey);
    if (row >= 0)
        showCurrent(row, column < 0 ? 0 : column);
    viewport()->update();
}

void ModTable::updateVisibleColumns()
{
    ModData *d = dataSource();
    for (int c = 0; c < columnCount(); ++c)
        setColumnHidden(c, d && d->isColumnHidden(c));
}

void ModTable::updateTaskRecords()
{
    if (ModData *d = dataSource())
        d->updateTaskRecords();
    model_->rowCountChanged();
    refreshCurrentRow();
}

void ModTable::doScrollTo(int row, int column)
{
    const QModelIndex index = model_->index(row, column);
    if (index.isValid())
        scrollTo(index);
}

void ModTable::doScrollTo(int row)
{
    doScrollTo(row, currentColumn() < 0 ? 0 : currentColumn());
}

MOD_record *ModTable::getModRecord(int row) const
{
    return model_->getModRecord(row);
}

FieldData *ModTable::getFieldData(int row, int column) const
{
    return model_->getFieldData(row, column);
}

bool ModTable::selectModRecord(long long id, int visit, int plate, int module, int instance)
{
    ModData *d = dataSource();
    if (!d)
        return false;
    const int rows = d->numRows();
    const int row = d->selectModRecord(id, visit, plate, module, instance);
    if (rows != d->numRows())
        model_->rowCountChanged();
    if (row < 0)
        return false;
    const int column = d->currentColumn() < 0 ? 0 : d->currentColumn();
    QTableView::clearSelection();
    selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
    doUpdateRecord = true;
    slotAboutToChange(row, column);
    doUpdateRecord = false;
    return true;
}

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

void ModTable::selectNextCell()
{
    const int r = currentRow();
    for (int c = currentColumn() + 1; c < columnCount(); ++c)
        if (!isColumnHidden(c)) {
            slotAboutToChange(r, c);
            doScrollTo(r, c);
            return;
        }
}

void ModTable::selectPrevCell()
{
    const int r = currentRow();
    for (int c = currentColumn() - 1; c >= 0; --c)
        if (!isColumnHidden(c)) {
            slotAboutToChange(r, c);
            doScrollTo(r, c);
            return;
        }
}

void ModTable::selectNextRow(bool keepColumn)
{
    const int r = currentRow() + 1;
    if (r >= rowCount())
        return;
    const int c = keepColumn ? currentColumn() : firstVisibleColumn();
    slotAboutToChange(r, c < 0 ? 0 : c);
    doScrollTo(r);
}

void ModTable::selectPrevRow(bool keepColumn)
{
    const int r = currentRow() - 1;
    if (r < 0)
        return;
    const int c = keepColumn ? currentColumn() : firstVisibleColumn();
    slotAboutToChange(r, c < 0 ? 0 : c);
    doScrollTo(r);
}

void ModTable::selectCell(const QPoint &pos)
{
    const QModelIndex index = indexAt(pos);
    if (index.isValid())
        emit AboutToChange(index.row(), index.column());
}

void ModTable::resizeRowsToContents()
{
    if (rowCount() <= 20000)
        QTableView::resizeRowsToContents();
}

void ModTable::resizeColumnsToContents()
{
    QTableView::resizeColumnsToContents();
    const int limit = viewport()->width() / 2;
    for (int c = 0; c < columnCount(); ++c)
        if (limit > 0 && columnWidth(c) > limit)
            setColumnWidth(c, limit);
}

void ModTable::resizeColumnToContents(int column)
{
    QTableView::resizeColumnToContents(column);
}

void ModTable::clearSelection()
{
    QTableView::clearSelection();
}

bool ModTable::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == viewport() && event->type() == QEvent::MouseButtonPress) {
        auto *me = static_cast<QMouseEvent *>(event);
        const QModelIndex index = indexAt(me->position().toPoint());
        if (!index.isValid())
            return true;
        if (index.row() == currentRow() && index.column() == currentColumn()) {
            if (FieldData *fd = getFieldData(index.row(), index.column()); fd && !fd->box.isNull())
                emit EnsureRectVisible(fd->box);
        } else {
            emit AboutToChange(index.row(), index.column());
        }
        setFocus();
        return true;
    }
    if (watched == verticalHeader()->viewport()) {
        if (event->type() == QEvent::MouseButtonPress) {
            auto *me = static_cast<QMouseEvent *>(event);
            const int row = verticalHeader()->logicalIndexAt(me->position().toPoint());
            if (row >= 0 && row != currentRow())
                slotAboutToChange(row);
            return true;
        }
        if (event->type() == QEvent::MouseButtonDblClick) {
            auto *me = static_cast<QMouseEvent *>(event);
            const int row = verticalHeader()->logicalIndexAt(me->position().toPoint());
            if (row >= 0 && row == currentRow())
                emit RowDoubleClicked(row);
            return true;
        }
    }
    return QTableView::eventFilter(watched, event);
}

void ModTable::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (indexAt(event->position().toPoint()).isValid())
        emit CellDoubleClicked();
}

void ModTable::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Right:
    case Qt::Key_Tab:
        selectNextCell();
        break;
    case Qt::Key_Left:
    case Qt::Key_Backtab:
        selectPrevCell();
        break;
    case Qt::Key_Down:
        selectNextRow(true);
        break;
    case Qt::Key_Up:
        selectPrevRow(true);
        break;
    case Qt::Key_Home:
        if (rowCount() > 0) {
            slotAboutToChange(0, currentColumn() < 0 ? 0 : currentColumn());
            doScrollTo(0);
        }
        break;
    case Qt::Key_End:
        if (rowCount() > 0) {
            slotAboutToChange(rowCount() - 1, currentColumn() < 0 ? 0 : currentColumn());
            doScrollTo(rowCount() - 1);
        }
        break;
    case Qt::Key_PageDown:
    case Qt::Key_PageUp: {
        const int page = qMax(1, viewport()->height() / qMax(1, rowHeight(0)));
        int r = currentRow() + (event->key() == Qt::Key_PageDown ? page : -page);
        r = qBound(0, r, rowCount() - 1);
        if (r >= 0) {
            slotAboutToChange(r);
            doScrollTo(r);
        }
        break;
    }
    default:
        QTableView::keyPressEvent(event);
    }
}

void ModTable::paintEvent(QPaintEvent *event)
{
    QTableView::paintEvent(event);
    ModData *d = dataSource();
    if (!d || rowCount() == 0)
        return;
    QPainter painter(viewport());
    int first = rowAt(0);
    int last = rowAt(viewport()->height());
    if (first < 0)
        first = 0;
    if (last < 0)
        last = rowCount() - 1;
    for (int r = first; r <= last; ++r) {
        if (isRowHidden(r))
            continue;
        for (int c = 0; c < columnCount(); ++c) {
            if (isColumnHidden(c))
                continue;
            const QRect rect = visualRect(model_->index(r, c));
            if (rect.isValid() && rect.intersects(event->rect()))
                paintCell(&painter, r, c, rect);
        }
    }
}

void ModTable::paintCell(QPainter *painter, int row, int column, const QRect &rect)
{
    ModData *d = dataSource();
    if (!d)
        return;
    FieldData *fd = d->getFieldData(row, column);
    MOD_record *m = d->getModRecord(row);
    int code = 0;
    if (preference >= 0 && (preference & ColourBit) && fd)
        code = int(fd->getColorCode(m));
    const bool current = row == currentRow();
    const QRect inner = rect.adjusted(1, 1, -2, -2);
    if (code != 0 || current) {
        QColor fill = current ? palette().color(QPalette::Highlight).lighter(170) : QColor(Qt::white);
        if (code != 0)
            fill = fieldColor().color(code);
        painter->fillRect(inner, fill);
        painter->setPen(palette().color(QPalette::Text));
        painter->drawText(inner.adjusted(2, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, d->cell(row, column));
    }
    if (fd && fd->isMasked() && !d->hasAccessMasked(row))
        painter->fillRect(inner, ecMaskBrush);
    if (!d->fieldInPlate(row, column))
        painter->fillRect(inner, QColor(235, 235, 235));
    if (current && column == currentColumn()) {
        painter->setPen(QPen(palette().color(QPalette::Highlight).darker(120), 2));
        painter->drawRect(rect.adjusted(1, 1, -1, -1));
    }
}
