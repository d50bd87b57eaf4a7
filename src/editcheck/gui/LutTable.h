#pragma once

#include <QTableView>

class LutData;
class LutModel;

#include "model/LutMap.h"

// The grid of one lookup table in the lookup-table chooser: read-only, one
// current row, with the accessors of a table widget that the chooser uses.
// Rows are not measured: each is 22 pixels high, and above 2000 rows the
// heights are left alone, so that large tables show and filter fast.
class LutTable : public QTableView
{
    Q_OBJECT
public:
    explicit LutTable(QWidget *parent = nullptr);
    ~LutTable() override;

    void setDataSource(LutData *data);
    LutData *dataSource() const;
    LutModel *lutModel() const { return model; }

    int rowCount() const;
    int columnCount() const;
    QString text(int row, int column) const;
    QString getHeader(int column) const;
    int currentRow() const;
    int currentColumn() const;
    void setCurrentCell(int row, int column);
    int applyFilter(const QList<int> &columns, const QString &text, LUT_Match match);
    void clearFilter();

signals:
    void CurrentRowChanged();

public slots:
    virtual void resizeColumnToContents(int column);
    virtual void resizeColumnsToContents();
    virtual void resizeRowToContents(int row);
    virtual void resizeRowsToContents();
    virtual void selectRow(int row);
    void slotCurrentRowChanged();

private:
    LutModel *model = nullptr;
};
