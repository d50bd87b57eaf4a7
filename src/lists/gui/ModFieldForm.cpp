// The module listing's field chooser.

#include "lists/gui/ModFieldForm.h"

#include "lists/ModData.h"
#include "lists/gui/ModTable.h"

#include <QHeaderView>
#include <QMap>
#include <QStyle>
#include <QTableWidgetItem>

ModFieldForm::ModFieldForm(QWidget *parent, bool view)
    : FieldChooser(parent, view, QStringLiteral("ModFieldForm"))
{
    upBtn->setIcon(style()->standardIcon(QStyle::SP_ArrowUp));
    downBtn->setIcon(style()->standardIcon(QStyle::SP_ArrowDown));
    fldTbl->setColumnCount(5);
    fldTbl->setHorizontalHeaderLabels({ QStringLiteral(" "), tr("Field"), tr("Name"), tr("Description"), tr("Type") });
    fldTbl->horizontalHeader()->setStretchLastSection(true);
    resize(550, 600);
}

ModData *ModFieldForm::source() const
{
    if (viewMode || selectByView)
        return viewData;
    return moduleTable ? moduleTable->dataSource() : nullptr;
}

void ModFieldForm::populate()
{
    ModData *data = source();
    const QSignalBlocker blocker(fldTbl);
    startPopulate();
    if (!data)
        return;
    const QStringList names = data->getAllHeaders(false);
    const int n = int(qMin(names.size(), data->getColumnTypes().size()));
    QList<int> rows;
    if (resettingOrder) {
        for (int c = 0; c < n; ++c)
            rows.append(c);
    } else if (viewMode || selectByView) {
        for (int c : std::as_const(viewFields))
            if (c >= 0 && c < n)
                rows.append(c);
        for (int c = 0; c < n; ++c)
            if (!rows.contains(c))
                rows.append(c);
    } else {
        for (int c : data->getDisplayOrder())
            if (c < n)
                rows.append(c);
    }
    fldTbl->setRowCount(int(rows.size()));
    for (int r = 0; r < rows.size(); ++r) {
        const int c = rows.at(r);
        bool checked;
        if (viewMode || selectByView) {
            checked = viewFields.isEmpty() || viewFields.contains(c);
        } else if (resettingOrder) {
            checked = true;
        } else {
            checked = data->getHiddenFlags().value(c) == 0;
            if (reverting && !checked) {
                resetBtn->setEnabled(true);
                okBtn->setEnabled(true);
            }
        }
        auto *box = new QTableWidgetItem;
        box->setFlags(Qt::ItemIsSelectable | Qt::ItemIsUserCheckable | Qt::ItemIsEnabled);
        box->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
        fldTbl->setItem(r, 0, box);
        fldTbl->setItem(r, 1, textItem(QString::number(c + 1)));
        fldTbl->setItem(r, 2, textItem(names.at(c)));
        fldTbl->setItem(r, 3, textItem(data->getColumnDescs().value(c)));
        fldTbl->setItem(r, 4, textItem(typeToName(data->getColumnTypes().at(c))));
    }
    finishPopulate(tr("Module: %1 - %2").arg(data->getModName(), data->getModDesc()));
}

bool ModFieldForm::populateViewFields(ModData *data, const QString &fields)
{
    viewData = data;
    viewFields.clear();
    // Without a module there is nothing to check the numbers against.
    const bool ok = !data || readViewFields(fields, unsigned(data->getAllHeaders(false).size()));
    populate();
    return ok;
}

void ModFieldForm::slotOk()
{
    ModData *data = source();
    viewFields.clear();
    if (!data)
        return;
    QMap<int, int> flags;
    QList<int> order;
    for (int r = 0; r < fldTbl->rowCount(); ++r) {
        const QTableWidgetItem *box = fldTbl->item(r, 0);
        const bool checked = box && box->checkState() == Qt::Checked;
        const int c = fldTbl->item(r, 1) ? fldTbl->item(r, 1)->text().toInt() - 1 : -1;
        if (c < 0)
            continue;
        flags.insert(c, checked ? 0 : 1);
        order.append(c);
        if (viewMode && checked)
            viewFields.append(c);
    }
    if (!viewMode) {
        QList<int> hidden;
        for (int c = 0; c < fldTbl->rowCount(); ++c)
            hidden.append(flags.value(c, 0));
        bool changed = false;
        if (hidden != data->getHiddenFlags()) {
            data->setColumnsHidden(hidden);
            changed = true;
        }
        if (order != data->getDisplayOrder()) {
            data->setFieldDataOrder(order);
            changed = true;
        }
        if (changed && moduleTable) {
            moduleTable->updateVisibleColumns();
            moduleTable->resizeColumnsToContents();
        }
    }
    accept();
}

void ModFieldForm::slotReset()
{
    reverting = true;
    viewFields.clear();
    populate();
    reverting = false;
    sizeAndPlace();
}

