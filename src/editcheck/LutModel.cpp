/*
 * Shows a look-up table in a Qt view without holding rows itself: counts, cells and headings are
 * asked of the current LutData on demand. Filters are handed to that data too, after which the
 * view is told to lay out again.
 */
#include "editcheck/LutModel.h"

LutModel::LutModel(QObject *parent)
    : QAbstractTableModel(parent)
{ }

// Every change is a layout change, never a reset: the view keeps its
// header and selection objects.
void LutModel::setDataSource(LutData *data)
{
    if (lutData != data) {
        // Otherwise the old table's deletion would still refresh this view, and setting it again
        // later would connect it twice.
        if (lutData)
            disconnect(lutData, nullptr, this, nullptr);
        lutData = data;
        // A table the study deletes leaves the view with nothing to show.
        if (data)
            connect(data, &QObject::destroyed, this, [this] { emit layoutChanged(); });
    }
    // Sent even for the same table, so setting it again refreshes the view.
    emit layoutChanged();
}

int LutModel::rowCount(const QModelIndex &parent) const
{
    // A valid parent is a cell, which has no child rows in a flat table.
    return lutData && !parent.isValid() ? lutData->numRows() : 0;
}

int LutModel::columnCount(const QModelIndex &parent) const
{
    return lutData && !parent.isValid() ? lutData->numCols() : 0;
}

QVariant LutModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || !lutData)
        return QVariant();
    if (role == Qt::DisplayRole)
        return lutData->cell(index.row(), index.column());
    if (role == Qt::TextAlignmentRole)
        return int(Qt::AlignLeft | Qt::AlignVCenter);
    return QVariant();
}

QVariant LutModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole || !lutData)
        return QVariant();
    if (orientation == Qt::Horizontal)
        return lutData->getHeader(section);
    // Sections count from 0, so the first row is headed 1.
    return section + 1;
}

int LutModel::applyFilter(const QList<int> &columns, const QString &text, LUT_Match match)
{
    // A result of 0 can therefore also mean that no table is set.
    if (!lutData)
        return 0;
    const int count = lutData->applyFilter(columns, text, match);
    emit layoutChanged();
    return count;
}

void LutModel::clearFilter()
{
    if (!lutData)
        return;
    lutData->clearFilter();
    emit layoutChanged();
}
