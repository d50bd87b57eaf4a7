/*
 * Connects a StatusModel to a table view without headers, where a click selects a whole row, and
 * passes queries on to that model.
 */
#include "status/StatusTable.h"

#include <QHeaderView>

StatusTable::StatusTable(ModelType type, QWidget *parent)
    : QTableView(parent)
    , model(new StatusModel(type))
{
    setModel(model);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    horizontalHeader()->hide();
    verticalHeader()->hide();
}

StatusTable::~StatusTable()
{
    // A view does not own its model, so the table detaches it first and then deletes it.
    setModel(nullptr);
    delete model;
}

void StatusTable::setDataSource(StatusMatrix *matrix, GraphType type)
{
    model->setDataSource(matrix, type);
    // Sizes follow the contents, so they are computed after the new data is in.
    resizeColumnsToContents();
    resizeRowsToContents();
    viewport()->repaint();
}

int StatusTable::rowCount() const
{
    return model->rowCount();
}

int StatusTable::columnCount() const
{
    return model->columnCount();
}

QString StatusTable::text(int row, int column) const
{
    return model->data(model->index(row, column), Qt::DisplayRole).toString();
}

bool StatusTable::isLevelVisible(int level) const
{
    return model->isLevelVisible(level);
}
