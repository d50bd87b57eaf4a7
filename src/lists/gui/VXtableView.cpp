/*
 * Answers row and record questions straight from the list it is given, and reads as empty without
 * one. Its blank model only gives QTableView as many rows as the list had when it was set.
 */
#include "lists/gui/VXtableView.h"

#include "lists/ListData.h"
#include "model/QcRecord.h"
#include "model/Record.h"
#include "model/RsnRecord.h"

#include <QStandardItemModel>

VXtableView::VXtableView(QWidget *parent)
    : QTableView(parent)
{
    setModel(new QStandardItemModel(this));
}

void VXtableView::setDataSource(ListData *source)
{
    list = source;
    auto *m = static_cast<QStandardItemModel *>(model());
    m->clear();
    // rowCount() asks the new list, so list must be assigned before this.
    m->setRowCount(rowCount());
    m->setColumnCount(1);
}

int VXtableView::rowCount() const
{
    return list ? list->numRows() : 0;
}

Record *VXtableView::getRecord(int row) const
{
    return list ? list->getRecord(row) : nullptr;
}

QC_record *VXtableView::getQcRecord(int row) const
{
    Record *r = list && list->getPlateNumber() == 511 ? getRecord(row) : nullptr;
    // The first query found wins.
    for (int f = 0; r && f <= r->count() + 2; ++f)
        if (QC_record *q = r->getQC(unsigned(f)))
            return q;
    return nullptr;
}

RSN_record *VXtableView::getRsnRecord(int row) const
{
    Record *r = list && list->getPlateNumber() == 510 ? getRecord(row) : nullptr;
    return r ? r->reasons.value(0) : nullptr;
}
