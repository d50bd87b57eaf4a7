/*
 * Shows a StatusModel as a table and lets callers read its size, texts and level visibility.
 */
#pragma once

#include "status/StatusModel.h"

#include <QTableView>

// A table view of one kind of counts.
class StatusTable : public QTableView
{
    Q_OBJECT
public:
    StatusTable(ModelType type, QWidget *parent = nullptr);
    ~StatusTable() override;

    void setDataSource(StatusMatrix *matrix, GraphType type);
    int rowCount() const;
    int columnCount() const;
    QString text(int row, int column) const;
    bool isLevelVisible(int level) const;

private:
    // Created in the constructor and deleted in the destructor.
    StatusModel *model;
};
