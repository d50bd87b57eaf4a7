/*
 * Shows one lookup table through a model that this view creates and owns, and passes questions
 * about cells, headers and filters on to it. setDataSource() swaps the table shown, sets the row
 * heights and selects the first row; a later move of the current row, by the user or by code,
 * comes out as CurrentRowChanged.
 */
#include "editcheck/gui/LutTable.h"

#include "editcheck/LutModel.h"

#include <QHeaderView>

LutTable::LutTable(QWidget *parent)
    : QTableView(parent)
    , model(new LutModel(nullptr))
{
    setModel(model);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    horizontalHeader()->setDefaultAlignment(Qt::AlignLeft);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    horizontalHeader()->setSectionsClickable(false);
    // setModel() gives the view a new selection model, so this connection has to follow it.
    connect(selectionModel(), &QItemSelectionModel::currentRowChanged, this, &LutTable::slotCurrentRowChanged);
}

LutTable::~LutTable()
{
    // The view lets go of the model before it goes.
    setModel(nullptr);
    // The model was made without a parent, so nothing else deletes it.
    delete model;
}

void LutTable::setDataSource(LutData *data)
{
    model->setDataSource(data);
    resizeRowsToContents();
    if (rowCount() > 0)
        selectRow(0);
    viewport()->repaint();
}

LutData *LutTable::dataSource() const
{
    return model->dataSource();
}

int LutTable::rowCount() const
{
    return model->rowCount();
}

int LutTable::columnCount() const
{
    return model->columnCount();
}

QString LutTable::text(int row, int column) const
{
    const LutData *d = dataSource();
    return d ? d->cell(row, column) : QString();
}

QString LutTable::getHeader(int column) const
{
    const LutData *d = dataSource();
    return d ? d->getHeader(column) : QString();
}

// A current index left from a table the study has since deleted counts as none.
int LutTable::currentRow() const
{
    // Row 0 is also the answer when there is no current row, so rowCount() tells whether a row
    // exists.
    const QModelIndex i = currentIndex();
    return i.isValid() && i.row() < rowCount() ? i.row() : 0;
}

int LutTable::currentColumn() const
{
    const QModelIndex i = currentIndex();
    return i.isValid() && i.column() < columnCount() ? i.column() : 0;
}

void LutTable::setCurrentCell(int row, int column)
{
    setCurrentIndex(model->index(row, column));
    viewport()->update();
}

int LutTable::applyFilter(const QList<int> &columns, const QString &text, LUT_Match match)
{
    return model->applyFilter(columns, text, match);
}

void LutTable::clearFilter()
{
    model->clearFilter();
}

// Tables of at most one column keep their width. When maxKeyWidth() is 10, column 0 becomes 10 * 6
// + 20 = 80 pixels wide.
void LutTable::resizeColumnToContents(int column)
{
    const LutData *d = dataSource();
    if (!d || columnCount() <= 1)
        return;
    // The key column takes its width from the longest key.
    if (column == 0)
        setColumnWidth(0, d->maxKeyWidth() * 6 + 20);
    else
        QTableView::resizeColumnToContents(column);
}

void LutTable::resizeColumnsToContents()
{
    for (int i = 0; i < columnCount(); ++i)
        resizeColumnToContents(i);
}

void LutTable::resizeRowToContents(int) { }

void LutTable::resizeRowsToContents()
{
    const int n = rowCount();
    if (n > 2000)
        return;
    for (int i = 0; i < n; ++i)
        setRowHeight(i, 22);
}

void LutTable::selectRow(int row)
{
    QTableView::selectRow(row);
    // Sent even if the row was already current, as when a new table opens on row 0. A real move
    // can signal twice, so receivers must bear repeats.
    emit CurrentRowChanged();
}

void LutTable::slotCurrentRowChanged()
{
    if (dataSource() && rowCount() > 0)
        emit CurrentRowChanged();
}
