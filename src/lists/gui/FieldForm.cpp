// The plate listing's field chooser.

#include "lists/gui/FieldForm.h"

#include "entry/FieldData.h"
#include "lists/ListData.h"
#include "lists/gui/VXtableView.h"
#include "login/EdcUserPerm.h"
#include "model/RangeList.h"
#include "model/Study.h"
#include "widgets/ModalSeam.h"

#include <QHeaderView>
#include <QPainter>
#include <QPixmap>
#include <QPolygon>
#include <QTableWidgetItem>

namespace {

QTableWidgetItem *textItem(const QString &text)
{
    auto *it = new QTableWidgetItem(text);
    it->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    return it;
}

// The blue arrows of the move buttons, 18 by 18 pixels.
QPixmap blueArrow(bool up)
{
    QPixmap pm(18, 18);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QColor(0, 0, 140));
    p.setBrush(QColor(40, 90, 230));
    QPolygon arrow;
    if (up)
        arrow << QPoint(9, 2) << QPoint(16, 9) << QPoint(12, 9) << QPoint(12, 16) << QPoint(6, 16) << QPoint(6, 9)
              << QPoint(2, 9);
    else
        arrow << QPoint(9, 16) << QPoint(16, 9) << QPoint(12, 9) << QPoint(12, 2) << QPoint(6, 2) << QPoint(6, 9)
              << QPoint(2, 9);
    p.drawPolygon(arrow);
    return pm;
}

QString pageLabel(const ListData *data)
{
    switch (data->getPlateNumber()) {
    case 501:
        return FieldForm::tr("Page: metadata - QC Reports");
    case 510:
        return FieldForm::tr("Page: metadata - Reasons");
    case 511:
        return FieldForm::tr("Page: metadata - Queries");
    case 999:
        return FieldForm::tr("Page: metadata - Lost");
    default:
        return FieldForm::tr("Page: %1 - %2")
            .arg(QString::asprintf("%03d", data->getPlateNumber()), data->getPlateDesc());
    }
}

// The record table shows and hides its columns by the fields' visibility
// flags. Until the table offers that itself, the flags are applied here to
// the columns its model has.
void applyVisibleColumns(VXtableView *table, ListData *data)
{
    const int shown = table->model() ? table->model()->columnCount() : 0;
    for (int c = 0; c < shown && c < data->numCols(); ++c)
        if (const FieldData *fd = data->getFieldData(c))
            table->setColumnHidden(c, !fd->visible);
    table->resizeColumnsToContents();
}

} // namespace

FieldForm::FieldForm(QWidget *parent, bool view)
    : QDialog(parent)
    , viewMode(view)
{
    setupUi(this);
    setAttribute(Qt::WA_QuitOnClose, false);
    upBtn->setText(QString());
    downBtn->setText(QString());
    upBtn->setIcon(QIcon(blueArrow(true)));
    downBtn->setIcon(QIcon(blueArrow(false)));
    fldTbl->setColumnCount(8);
    fldTbl->setHorizontalHeaderLabels({ QStringLiteral(" "), tr("Field"), tr("Name"), tr("Alias"), tr("Description"),
        tr("Type"), tr("Format"), tr("Legal Values") });
    fldTbl->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    fldTbl->setEditTriggers(QAbstractItemView::NoEditTriggers);
    if (viewMode) {
        okBtn->setText(tr("&OK"));
        resetBtn->setText(tr("&Reset"));
        orderBtn->hide();
    }
    connect(okBtn, &QPushButton::clicked, this, &FieldForm::slotOk);
    connect(cancelBtn, &QPushButton::clicked, this, &FieldForm::slotCancel);
    connect(resetBtn, &QPushButton::clicked, this, &FieldForm::slotReset);
    connect(orderBtn, &QPushButton::clicked, this, &FieldForm::slotResetOrder);
    connect(upBtn, &QToolButton::clicked, this, &FieldForm::slotMoveUp);
    connect(downBtn, &QToolButton::clicked, this, &FieldForm::slotMoveDown);
    connect(selCk, &QCheckBox::toggled, this, &FieldForm::slotSelectAll);
    connect(deselCk, &QCheckBox::toggled, this, &FieldForm::slotDeselectAll);
    connect(fldTbl, &QTableWidget::itemChanged, this, &FieldForm::slotSelectField);
    connect(fldTbl, &QTableWidget::itemSelectionChanged, this, &FieldForm::slotEnableMove);
    connect(fldTbl, &QTableWidget::cellClicked, this, &FieldForm::slotEnableMove);
}

ListData *FieldForm::source() const
{
    if (viewMode || selectByView)
        return viewData;
    return dataTable ? dataTable->dataSource() : nullptr;
}

QString FieldForm::typeToName(EDC_FieldType type) const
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

QString FieldForm::mapToName(MapType type) const
{
    if (type == MAP_TO_UPPER)
        return tr("upper case");
    if (type == MAP_TO_LOWER)
        return tr("lower case");
    return QString();
}

QString FieldForm::imputeToName(EDC_Date_Imputation type) const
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

void FieldForm::clearFieldTable()
{
    fldTbl->clearSelection();
    for (int r = fldTbl->rowCount() - 1; r >= 0; --r)
        fldTbl->removeRow(r);
}

void FieldForm::populate()
{
    ListData *data = source();
    const QSignalBlocker blocker(fldTbl);
    pltLbl->clear();
    clearFieldTable();
    {
        const QSignalBlocker b1(selCk);
        const QSignalBlocker b2(deselCk);
        selCk->setChecked(false);
        deselCk->setChecked(false);
    }
    okBtn->setEnabled(false);
    resetBtn->setEnabled(viewMode);
    withheldRows.clear();
    withheldNumbers.clear();
    EdcUserPerm *perm = study ? study->getUserPerm() : nullptr;
    if (!data || !perm)
        return;

    QList<FieldData *> fields;
    QStringList names;
    QStringList aliases;
    if (viewMode || selectByView) {
        const QList<FieldData *> all = data->getAllFieldData();
        const QStringList allNames = data->getAllGenericHeaders(false);
        const QStringList allAliases = data->getAllUniqueHeaders(false);
        QList<int> order;
        for (int f : std::as_const(viewFields))
            if (f >= 0 && f < all.size())
                order.append(f);
        for (int f = 0; f < all.size(); ++f)
            if (!order.contains(f))
                order.append(f);
        for (int f : std::as_const(order)) {
            fields.append(all.at(f));
            names.append(allNames.value(f));
            aliases.append(allAliases.value(f));
        }
    } else if (resettingOrder) {
        fields = data->getAllFieldData();
        names = data->getAllGenericHeaders(false);
        aliases = data->getAllUniqueHeaders(false);
    } else {
        fields = data->getFieldDataList();
        names = data->getHeaders(false);
        aliases = data->getHeaders(true);
    }

    const bool blinded = perm->accessBlinded(data->getPlateNumber(), true);
    fldTbl->setRowCount(int(fields.size()));
    for (int r = 0; r < fields.size(); ++r) {
        FieldData *d = fields.at(r);
        bool checked;
        if (viewMode || selectByView) {
            checked = viewFields.isEmpty() || viewFields.contains(d->column);
        } else if (resettingOrder) {
            checked = true;
            if (!d->visible) {
                resetBtn->setEnabled(true);
                okBtn->setEnabled(true);
            }
        } else {
            checked = d->visible;
        }
        auto *box = new QTableWidgetItem;
        box->setFlags(Qt::ItemIsSelectable | Qt::ItemIsUserCheckable | Qt::ItemIsEnabled);
        box->setData(Qt::CheckStateRole, checked ? 2 : 0);
        fldTbl->setItem(r, 0, box);
        fldTbl->setItem(r, 1, textItem(QString::number(d->column + 1)));
        fldTbl->setItem(r, 2, textItem(names.value(r)));
        fldTbl->setItem(r, 3, textItem(aliases.value(r)));
        fldTbl->setItem(r, 4, textItem(d->field ? d->field->getDesc() : d->description));
        fldTbl->setItem(r, 5, textItem(typeToName(d->type)));
        fldTbl->setItem(r, 6, textItem(d->field ? d->field->getFormat() : d->format));
        fldTbl->setItem(r, 7, textItem(d->field ? d->field->decodeLegalRange() : d->legal_range));
        // A field blinded from this user never shows here, and stays hidden
        // in the listing whatever the dialog's outcome.
        if (d->field && d->field->getHidden() == Field::HIDDEN_YES && !blinded) {
            withheldRows.append(r);
            withheldNumbers.append(d->column + 1);
            d->visible = false;
        }
    }
    for (int i = int(withheldRows.size()) - 1; i >= 0; --i)
        fldTbl->removeRow(withheldRows.at(i));
    if (fldTbl->rowCount() > 0) {
        fldTbl->resizeColumnsToContents();
        fldTbl->resizeRowsToContents();
        fldTbl->setCurrentCell(0, 1);
    }
    pltLbl->setText(pageLabel(data));
    slotEnableMove();
}

bool FieldForm::populateViewFields(ListData *data, const QString &fields)
{
    viewData = data;
    viewFields.clear();
    bool ok = true;
    if (!fields.isEmpty()) {
        Q_UINT32RangeList ranges;
        unsigned int pos = 0;
        if (ranges.updateList(fields, pos)) {
            const unsigned int count = data ? unsigned(data->getAllFieldData().size()) : 0u;
            for (int i = 0; i < ranges.size(); ++i) {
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

QString FieldForm::getViewFields() const
{
    QStringList runs;
    const int n = int(viewFields.size());
    int i = 0;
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

void FieldForm::slotOk()
{
    const bool listing = !viewMode && !selectByView;
    ListData *data = source();
    viewFields.clear();
    if ((listing && !dataTable) || !data)
        return;
    {
        const QSignalBlocker blocker(fldTbl);
        for (int k = 0; k < withheldRows.size(); ++k) {
            const int at = qMin(withheldRows.at(k), fldTbl->rowCount());
            fldTbl->insertRow(at);
            fldTbl->setItem(at, 0, textItem(QString()));
            fldTbl->setItem(at, 1, textItem(QString::number(withheldNumbers.at(k))));
        }
    }
    bool flagChanged = false;
    for (int r = 0; r < fldTbl->rowCount(); ++r) {
        const QTableWidgetItem *box = fldTbl->item(r, 0);
        const bool checked
            = box && box->data(Qt::CheckStateRole).isValid() && box->data(Qt::CheckStateRole).toInt() == 2;
        const QTableWidgetItem *num = fldTbl->item(r, 1);
        const int f = num ? num->text().toInt() - 1 : -1;
        FieldData *d = data->getFieldDataByNumber(f);
        if (!d)
            continue;
        if (viewMode) {
            if (checked)
                viewFields.append(f);
        } else {
            if (d->visible != checked) {
                d->visible = checked;
                flagChanged = true;
            }
            viewFields.append(f);
        }
    }
    // The withheld rows served only to keep their fields' places.
    {
        const QSignalBlocker blocker(fldTbl);
        for (int k = int(withheldRows.size()) - 1; k >= 0; --k)
            if (withheldRows.at(k) < fldTbl->rowCount())
                fldTbl->removeRow(withheldRows.at(k));
    }
    if (!viewMode) {
        const bool orderChanged = data->setFieldDataOrder(viewFields);
        if ((orderChanged || flagChanged) && dataTable)
            applyVisibleColumns(dataTable, data);
    }
    accept();
}

void FieldForm::sizeAndPlace()
{
    if (fldTbl->rowCount() == 0)
        return;
    fldTbl->resizeColumnsToContents();
    fldTbl->resizeRowsToContents();
    fldTbl->setCurrentCell(qMax(0, fldTbl->currentRow()), 0);
}

void FieldForm::slotReset()
{
    viewFields.clear();
    populate();
    sizeAndPlace();
}

void FieldForm::slotResetOrder()
{
    resettingOrder = true;
    populate();
    resettingOrder = false;
    sizeAndPlace();
}

void FieldForm::slotCancel()
{
    reject();
}

void FieldForm::slotSelectAll()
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
                it->setData(Qt::CheckStateRole, 2);
    }
    okBtn->setEnabled(true);
    resetBtn->setEnabled(true);
    fldTbl->viewport()->update();
    fldTbl->setCurrentCell(r, c);
}

void FieldForm::slotDeselectAll()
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
                it->setData(Qt::CheckStateRole, 0);
    }
    okBtn->setEnabled(false);
    resetBtn->setEnabled(true);
    fldTbl->viewport()->update();
    fldTbl->setCurrentCell(r, c);
}

void FieldForm::slotSelectField(QTableWidgetItem *item)
{
    if (item && item->tableWidget() == fldTbl
        && (item->row() != fldTbl->currentRow() || item->column() != fldTbl->currentColumn()))
        fldTbl->setCurrentCell(item->row(), item->column());
    const int r = fldTbl->currentRow();
    if (fldTbl->currentColumn() != 0 || r < 0 || !fldTbl->item(r, 0))
        return;
    auto isChecked = [this](int row) {
        const QTableWidgetItem *it = fldTbl->item(row, 0);
        return it && it->data(Qt::CheckStateRole).toInt() == 2;
    };
    if (!isChecked(r)) {
        okBtn->setEnabled(false);
        if (selCk->isChecked()) {
            const QSignalBlocker b(selCk);
            selCk->setChecked(false);
        }
        for (int i = 0; i < fldTbl->rowCount(); ++i) {
            if (i != r && isChecked(i)) {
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

void FieldForm::swapRows(int a, int b)
{
    const QSignalBlocker blocker(fldTbl);
    QTableWidgetItem *ca = fldTbl->item(a, 0);
    QTableWidgetItem *cb = fldTbl->item(b, 0);
    const QVariant s = ca->data(Qt::CheckStateRole);
    ca->setData(Qt::CheckStateRole, cb->data(Qt::CheckStateRole));
    cb->setData(Qt::CheckStateRole, s);
    for (int c = 1; c < fldTbl->columnCount(); ++c) {
        const QString t = fldTbl->item(a, c)->text();
        fldTbl->item(a, c)->setText(fldTbl->item(b, c)->text());
        fldTbl->item(b, c)->setText(t);
    }
}

void FieldForm::slotMoveDown()
{
    const int r = fldTbl->currentRow();
    if (r < 0 || r >= fldTbl->rowCount() - 1)
        return;
    swapRows(r, r + 1);
    fldTbl->setCurrentCell(r + 1, 0);
    okBtn->setEnabled(true);
    resetBtn->setEnabled(true);
}

void FieldForm::slotMoveUp()
{
    const int r = fldTbl->currentRow();
    if (r <= 0)
        return;
    swapRows(r, r - 1);
    fldTbl->setCurrentCell(r - 1, 0);
    okBtn->setEnabled(true);
    resetBtn->setEnabled(true);
}

void FieldForm::slotEnableMove()
{
    const int r = fldTbl->currentRow();
    upBtn->setEnabled(r > 0);
    downBtn->setEnabled(r >= 0 && r < fldTbl->rowCount() - 1);
}

int FieldForm::exec()
{
    if (!viewMode)
        populate();
    int answer = 0;
    if (ModalSeam::takeNextAnswer(QStringLiteral("FieldForm"), &answer)) {
        setResult(answer);
        return answer;
    }
    return QDialog::exec();
}
