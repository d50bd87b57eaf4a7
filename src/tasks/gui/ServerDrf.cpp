/*
 * Shows the server's retrieval files in a sortable table and keeps the user's pick. populate fills
 * the table from a DrfInfoList, OK or a double click copies the current row into drfName and
 * drfDesc, and the caller reads these after the dialog is accepted. Sorting is off while rows are
 * filled, and the column widths are worked out again on each resize.
 */
#include "tasks/gui/ServerDrf.h"

#include "tasks/DrfInfo.h"

#include <QHeaderView>
#include <QResizeEvent>
#include <QTimer>

namespace {

// Leaving out the editable flag keeps a double click from opening a cell editor, so that it can
// accept the row instead.
QTableWidgetItem *cell(const QString &text)
{
    auto *item = new QTableWidgetItem(text);
    item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    return item;
}

} // namespace

ServerDrf::ServerDrf(QWidget *parent)
    : QDialog(parent)
{
    setupUi(this);
    // Closing this dialog must not end the application when it is the last window open.
    setAttribute(Qt::WA_QuitOnClose, false);
    setWindowTitle(tr("Ostrella - Select by Data Retrieval File"));
    drfTbl->setShowGrid(false);
    drfTbl->setSortingEnabled(true);
    drfTbl->setColumnCount(3);
    drfTbl->setRowCount(0);
    drfTbl->setHorizontalHeaderLabels({ tr("File"), tr("Description"), tr("Creation") });
    drfTbl->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    drfTbl->horizontalHeader()->setHighlightSections(false);
    drfTbl->verticalHeader()->hide();
    drfTbl->resizeColumnsToContents();
    okBtn->setEnabled(false);
    connect(okBtn, &QPushButton::clicked, this, &ServerDrf::slotOkBtn);
    connect(drfTbl, &QTableWidget::cellDoubleClicked, this, [this](int, int) { slotOkBtn(); });
    connect(cancelBtn, &QPushButton::clicked, this, &ServerDrf::slotCancelBtn);
}

void ServerDrf::clear()
{
    // populate relies on this: with sorting on, setting a cell in the sorted column can move its
    // row at once, and the remaining cells would land in another row.
    drfTbl->setSortingEnabled(false);
    drfTbl->setRowCount(0);
    okBtn->setEnabled(false);
    // Dropping the earlier pick means that Cancel after a fresh populate leaves both texts empty.
    drfName.clear();
    drfDesc.clear();
}

// A null or empty list leaves an empty table with OK disabled.
void ServerDrf::populate(DrfInfoList *list)
{
    clear();
    drfTbl->setRowCount(list ? list->count() : 0);
    int row = 0;
    for (DrfInfo *d = list ? list->first() : nullptr; d; d = list->next(), ++row) {
        drfTbl->setItem(row, 0, cell(d->name));
        drfTbl->setItem(row, 1, cell(d->description));
        drfTbl->setItem(row, 2, cell(d->creation));
    }
    if (!drfTbl->rowCount())
        return;
    drfTbl->setSortingEnabled(true);
    drfTbl->sortByColumn(0, Qt::AscendingOrder);
    resizeDrfTable();
    drfTbl->resizeRowsToContents();
    // Comes after the sort, so the preselected row is the first by file name.
    drfTbl->setCurrentCell(0, 0);
    okBtn->setEnabled(true);
}

void ServerDrf::resizeDrfTable()
{
    const int width = drfTbl->viewport()->width();
    drfTbl->resizeColumnsToContents();
    drfTbl->resizeRowsToContents();
    // The description takes what the file and creation columns leave; a
    // table too narrow for them keeps the description at its content width.
    const int rest = width - drfTbl->columnWidth(0) - drfTbl->columnWidth(2) - 5;
    if (rest > 0)
        drfTbl->setColumnWidth(1, rest);
}

void ServerDrf::slotOkBtn()
{
    const int row = drfTbl->currentRow();
    if (row >= 0 && row < drfTbl->rowCount()) {
        // Read from the table and not from the DrfInfoList, whose order no longer matches the rows
        // once they are sorted.
        const QTableWidgetItem *name = drfTbl->item(row, 0);
        const QTableWidgetItem *desc = drfTbl->item(row, 1);
        const QTableWidgetItem *made = drfTbl->item(row, 2);
        drfName = name ? name->text() : QString();
        drfDesc = made ? made->text() : QString();
        if (desc)
            drfDesc += QLatin1Char('\n') + desc->text();
    }
    accept();
}

void ServerDrf::slotCancelBtn()
{
    reject();
}

// The delayed call is bound to this dialog, so it is dropped if the dialog is destroyed first.
void ServerDrf::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    resizeDrfTable();
    // The table's own size follows once the layout has placed it.
    QTimer::singleShot(0, this, &ServerDrf::resizeDrfTable);
}
