#pragma once

#include <QAbstractTableModel>
#include <QPointer>

#include "model/LutMap.h"

// One lookup table of the study's cache as a read-only item model. The
// cache owns the table and deletes it when the study reloads its tables;
// the model then has no data source and shows nothing.
class LutModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit LutModel(QObject *parent = nullptr);

    void setDataSource(LutData *data);
    LutData *dataSource() const { return lutData; }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // The rows that pass the table's filter narrow; 0 without a data source.
    int applyFilter(const QList<int> &columns, const QString &text, LUT_Match match);
    void clearFilter();

private:
    QPointer<LutData> lutData;
};
