#pragma once

#include "import/core/ImpData.h"

#include <QAbstractTableModel>
#include <QList>
#include <QPixmap>
#include <QPointer>

// The item model through which the import review grid shows an import data
// table: one row per shown input row, one column per plate column. It never
// owns the table.
class ImpModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit ImpModel(QObject *parent = nullptr);
    ~ImpModel() override;

    ImpData *dataSource() const { return impData; }
    void setDataSource(ImpData *data);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;
    void sort(int column1, int column2, Qt::SortOrder order);

    int illegalCnt(bool stored) const;
    int formattedCnt(bool stored) const;
    int qualifyCnt(bool stored) const;
    void setIllegal(bool on);
    void setFormatted(bool on);
    void setQualify(bool on);
    void resetFilter();
    bool isShowFilter() const;
    ImpRec *getImpRec(int row) const;
    void setInputDateFmt(const QString &fmt);
    void clear();
    void dataChanged();
    void setShowFormatValue(bool on);
    bool isShowFormatValue() const { return showFormatValue; }
    // Shows only the rows of the chosen categories: 1 rows that do not
    // qualify, 2 qualifying illegal rows, 4 qualifying corrected rows, 8 the
    // clean qualifying rows; 0 shows all rows.
    void showFilter(int categories);

signals:
    void QualifyCountChanged();
    void FormattedCountChanged();

private:
    QPointer<ImpData> impData;
    bool showFormatValue = false;
    // The rows' marks (not qualifying, corrected, illegal, clean), read
    // from their images at the first header query.
    mutable QList<QPixmap> marks;
};
