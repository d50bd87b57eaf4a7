#pragma once

#include <QAbstractTableModel>
#include <QPointer>

// What the item models of the record table and the module table share: the
// rows, columns and cells of their source, sorting through it, and never
// storing a value back. A model says only how its cells' tips read.
template <class Source>
class VXgridModel : public QAbstractTableModel
{
public:
    explicit VXgridModel(QObject *parent)
        : QAbstractTableModel(parent)
    { }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override
    {
        if (parent.isValid() || !source)
            return 0;
        return rowsSoFar >= 0 ? qMin(rowsSoFar, source->numRows()) : source->numRows();
    }

    int columnCount(const QModelIndex &parent = QModelIndex()) const override
    {
        return parent.isValid() || !source ? 0 : source->numCols();
    }

    QVariant data(const QModelIndex &index, int role) const override
    {
        if (!index.isValid() || !source)
            return QVariant();
        switch (role) {
        case Qt::DisplayRole:
            return source->cell(index.row(), index.column());
        case Qt::ToolTipRole:
            return cellTip(source->toolTip(index.row(), index.column()));
        case Qt::TextAlignmentRole:
            return int(Qt::AlignLeft | Qt::AlignVCenter);
        default:
            return QVariant();
        }
    }

    bool setData(const QModelIndex &, const QVariant &, int) override { return true; }

    void sort(int column, Qt::SortOrder order) override
    {
        if (!source)
            return;
        emit layoutAboutToBeChanged();
        source->sort(column, order);
        emit layoutChanged();
    }

    void sort(int first, int second, Qt::SortOrder order)
    {
        if (!source)
            return;
        emit layoutAboutToBeChanged();
        source->sort(first, second, order);
        emit layoutChanged();
    }

    // The rows or their order changed under the model.
    void rowCountChanged()
    {
        emit layoutAboutToBeChanged();
        rowsSoFar = -1;
        emit layoutChanged();
    }

    // The rows a load has read so far, as the model's rows while it reads
    // on: the views see no row come that they were not told of. The next
    // source set, clear or row count change shows the rows as they are.
    void showRowsSoFar(Source *list)
    {
        beginResetModel();
        source = list;
        rowsSoFar = list ? list->numRows() : -1;
        endResetModel();
    }

    int getPreference() const { return preference; }
    Source *dataSource() const { return source; }

protected:
    // A cell's tool tip as the table shows it.
    virtual QVariant cellTip(const QString &tip) const = 0;

    // Resets the count of a load's rows so far: for the sub-class's own
    // source set and clear.
    void showAllRows() { rowsSoFar = -1; }

    QPointer<Source> source;
    int preference = 0;

private:
    // The rows shown while a load reads on; -1 when all are.
    int rowsSoFar = -1;
};
