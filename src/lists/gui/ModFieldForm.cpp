// The module listing's field chooser.

#include "lists/gui/ModFieldForm.h"

#include "lists/ModData.h"
#include "lists/gui/ModTable.h"
#include "model/RangeList.h"
#include "widgets/ModalSeam.h"

#include <QHeaderView>
#include <QMap>
#include <QStyle>
#include <QTableWidgetItem>

namespace {

QTableWidgetItem *textItem(const QString &text)
{
    auto *it = new QTableWidgetItem(text);
    it->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    return it;
}

} // namespace

ModFieldForm::ModFieldForm(QWidget *parent, bool view)
    : QDialog(parent)
    , viewMode(view)
{
    setupUi(this);
    setAttribute(Qt::WA_QuitOnClose, false);
    upBtn->setText(QString());
    downBtn->setText(QString());
    upBtn->setIcon(style()->standardIcon(QStyle::SP_ArrowUp));
    downBtn->setIcon(style()->standardIcon(QStyle::SP_ArrowDown));
    fldTbl->setColumnCount(5);
    fldTbl->setHorizontalHeaderLabels({ QStringLiteral(" "), tr("Field"), tr("Name"), tr("Description"), tr("Type") });
    fldTbl->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    fldTbl->horizontalHeader()->setStretchLastSection(true);
    fldTbl->setEditTriggers(QAbstractItemView::NoEditTriggers);
    if (viewMode) {
        okBtn->setText(tr("&OK"));
        resetBtn->setText(tr("&Reset"));
        orderBtn->hide();
    }
    connect(okBtn, &QPushButton::clicked, this, &ModFieldForm::slotOk);
    connect(cancelBtn, &QPushButton::clicked, this, &ModFieldForm::slotCancel);
    connect(resetBtn, &QPushButton::clicked, this, &ModFieldForm::slotReset);
    connect(orderBtn, &QPushButton::clicked, this, &ModFieldForm::slotResetOrder);
    connect(upBtn, &QToolButton::clicked, this, &ModFieldForm::slotMoveUp);
    connect(downBtn, &QToolButton::clicked, this, &ModFieldForm::slotMoveDown);
    connect(selCk, &QCheckBox::toggled, this, &ModFieldForm::slotSelectAll);
    connect(deselCk, &QCheckBox::toggled, this, &ModFieldForm::slotDeselectAll);
    connect(fldTbl, &QTableWidget::itemChanged, this, &ModFieldForm::slotSelectField);
    connect(fldTbl, &QTableWidget::itemSelectionChanged, this, &ModFieldForm::slotEnableMove);
    connect(fldTbl, &QTableWidget::cellClicked, this, &ModFieldForm::slotEnableMove);
    resize(550, 600);
}

ModData *ModFieldForm::source() const
{
    if (viewMode || selectByView)
        return viewData;
    return moduleTable ? moduleTable->dataSource() : nullptr;
}

QString ModFieldForm::typeToName(EDC_FieldType type) const
{
    switch (int(type)) {
    case 1:
        return tr("number");
    case 2:
    case 7:
        return tr("string");
    case 3:
        return tr("date");
    case 4:
        return tr("vas");
    case 5:
    case 8:
        return tr("choice");
    case 6:
        return tr("check");
    case 9:
        return tr("time");
    default:
        return QStringLiteral("unknown");
    }
}

QString ModFieldForm::mapToName(MapType type) const
{
    if (type == MAP_TO_UPPER)
        return tr("upper case");
    if (type == MAP_TO_LOWER)
        return tr("lower case");
    return QString();
}

QString ModFieldForm::imputeToName(EDC_Date_Imputation type) const
{
    switch (type) {
    case IMPUTE_BEGINNING:
        return tr("beginning");
    case IMPUTE_MIDDLE:
        return tr("middle");
    case IMPUTE_END:
        return tr("end");
    default:
        return QString();
    }
}

void ModFieldForm::clearFieldTable()
{
    fldTbl->clearSelection();
    for (int r = fldTbl->rowCount() - 1; r >= 0; --r)
        fldTbl->removeRow(r);
}

void ModFieldForm::populate()
{
    ModData *data = source();
    const QSignalBlocker blocker(fldTbl);
    clearFieldTable();
    {
        const QSignalBlocker b1(selCk);
        const QSignalBlocker b2(deselCk);
        selCk->setChecked(false);
        deselCk->setChecked(false);
    }
    okBtn->setEnabled(false);
    resetBtn->setEnabled(viewMode);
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
    if (fldTbl->rowCount() > 0) {
        fldTbl->resizeColumnsToContents();
        fldTbl->resizeRowsToContents();
        fldTbl->setCurrentCell(0, 1);
    }
    pltLbl->setText(tr("Module: %1 - %2").arg(data->getModName(), data->getModDesc()));
    slotEnableMove();
}

bool ModFieldForm::populateViewFields(ModData *data, const QString &fields)
{
    viewData = data;
    viewFields.clear();
    bool ok = true;
    if (data && !fields.isEmpty()) {
        Q_UINT32RangeList ranges;
        unsigned int pos = 0;
        if (ranges.updateList(fields, pos)) {
            const unsigned int count = unsigned(data->getAllHeaders(false).size());
            for (int i = 0; i < ranges.size() && ok; ++i) {
                const Q_UINT32Range *r = ranges.at(i);
                if (r->low == 0 || r->high == 0 || r->low > count || r->high > count) {
                    ok = false;
                    break;
                }
                for (unsigned int v = r->low; v <= r->high; ++v)
                    if (!viewFields.contains(int(v) - 1))
                        viewFields.append(int(v) - 1);
            }
            if (!ok)
                viewFields.clear();
        }
    }
    populate();
    return ok;
}

QString ModFieldForm::getViewFields() const
{
    QStringList runs;
    int i = 0;
    const int n = int(viewFields.size());
    while (i < n) {
        const int first = viewFields.at(i);
        int last = first;
        int j = i + 1;
        while (j < n && (viewFields.at(j) == last || viewFields.at(j) == last + 1)) {
            last = viewFields.at(j);
            ++j;
        }
        runs.append(first == last ? QString::number(first + 1) : QStringLiteral("%1-%2").arg(first + 1).arg(last + 1));
        i = j;
    }
    return runs.join(QLatin1Char(','));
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

void ModFieldForm::sizeAndPlace()
{
    if (fldTbl->rowCount() == 0)
        return;
    fldTbl->resizeColumnsToContents();
    fldTbl->resizeRowsToContents();
    fldTbl->setCurrentCell(qMax(0, fldTbl->currentRow()), 0);
}

void ModFieldForm::slotReset()
{
    reverting = true;
    viewFields.clear();
    populate();
    reverting = false;
    sizeAndPlace();
}

void ModFieldForm::slotResetOrder()
{
    resettingOrder = true;
    populate();
    resettingOrder = false;
    sizeAndPlace();
}

void ModFieldForm::slotCancel()
{
    reject();
}

void ModFieldForm::slotSelectAll()
{
    if (!selCk->isChecked())
        return;
    const int r = fldTbl->currentRow();
    const int c = fldTbl->currentColumn();
    {
        const QSignalBlocker b(deselCk);
        deselCk->setChecked(false);
    }
    {
        const QSignalBlocker b(fldTbl);
        for (int i = 0; i < fldTbl->rowCount(); ++i)
            if (QTableWidgetItem *it = fldTbl->item(i, 0))
                it->setCheckState(Qt::Checked);
    }
    okBtn->setEnabled(true);
    resetBtn->setEnabled(true);
    fldTbl->viewport()->update();
    fldTbl->setCurrentCell(r, c);
}

void ModFieldForm::slotDeselectAll()
{
    if (!deselCk->isChecked())
        return;
    const int r = fldTbl->currentRow();
    const int c = fldTbl->currentColumn();
    {
        const QSignalBlocker b(selCk);
        selCk->setChecked(false);
    }
    {
        const QSignalBlocker b(fldTbl);
        for (int i = 0; i < fldTbl->rowCount(); ++i)
            if (QTableWidgetItem *it = fldTbl->item(i, 0))
                it->setCheckState(Qt::Unchecked);
    }
    okBtn->setEnabled(false);
    resetBtn->setEnabled(true);
    fldTbl->viewport()->update();
    fldTbl->setCurrentCell(r, c);
}

void ModFieldForm::slotSelectField(QTableWidgetItem *item)
{
    if (item && item->tableWidget() == fldTbl
        && (item->row() != fldTbl->currentRow() || item->column() != fldTbl->currentColumn()))
        fldTbl->setCurrentCell(item->row(), item->column());
    const int r = fldTbl->currentRow();
    if (fldTbl->currentColumn() != 0 || r < 0 || !fldTbl->item(r, 0))
        return;
    if (fldTbl->item(r, 0)->checkState() != Qt::Checked) {
        okBtn->setEnabled(false);
        if (selCk->isChecked()) {
            const QSignalBlocker b(selCk);
            selCk->setChecked(false);
        }
        for (int i = 0; i < fldTbl->rowCount(); ++i) {
            if (fldTbl->item(i, 0) && fldTbl->item(i, 0)->checkState() == Qt::Checked) {
                okBtn->setEnabled(true);
                resetBtn->setEnabled(true);
                break;
            }
        }
    } else {
        if (deselCk->isChecked()) {
            const QSignalBlocker b(deselCk);
            deselCk->setChecked(false);
        }
        okBtn->setEnabled(true);
        resetBtn->setEnabled(true);
    }
}

void ModFieldForm::swapRows(int a, int b)
{
    const QSignalBlocker blocker(fldTbl);
    QTableWidgetItem *ca = fldTbl->item(a, 0);
    QTableWidgetItem *cb = fldTbl->item(b, 0);
    const Qt::CheckState s = ca->checkState();
    ca->setCheckState(cb->checkState());
    cb->setCheckState(s);
    for (int c = 1; c < fldTbl->columnCount(); ++c) {
        const QString t = fldTbl->item(a, c)->text();
        fldTbl->item(a, c)->setText(fldTbl->item(b, c)->text());
        fldTbl->item(b, c)->setText(t);
    }
}

void ModFieldForm::slotMoveDown()
{
    const int r = fldTbl->currentRow();
    if (r < 0 || r >= fldTbl->rowCount() - 1)
        return;
    swapRows(r, r + 1);
    fldTbl->setCurrentCell(r + 1, 0);
    okBtn->setEnabled(true);
    resetBtn->setEnabled(true);
}

void ModFieldForm::slotMoveUp()
{
    const int r = fldTbl->currentRow();
    if (r <= 0)
        return;
    swapRows(r, r - 1);
    fldTbl->setCurrentCell(r - 1, 0);
    okBtn->setEnabled(true);
    resetBtn->setEnabled(true);
}

void ModFieldForm::slotEnableMove()
{
    const int r = fldTbl->currentRow();
    upBtn->setEnabled(r > 0);
    downBtn->setEnabled(r >= 0 && r < fldTbl->rowCount() - 1);
}

int ModFieldForm::exec()
{
    if (!viewMode)
        populate();
    int answer = 0;
    if (ModalSeam::takeNextAnswer(QStringLiteral("ModFieldForm"), &answer)) {
        setResult(answer);
        return answer;
    }
    return QDialog::exec();
}
