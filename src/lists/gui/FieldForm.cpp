// The plate listing's field chooser.

#include "lists/gui/FieldForm.h"

#include "entry/FieldData.h"
#include "lists/ListData.h"
#include "lists/gui/common/VXtableView.h"
#include "login/EdcUserPerm.h"
#include "model/Study.h"

#include <QHeaderView>
#include <QPainter>
#include <QPixmap>
#include <QPolygon>
#include <QTableWidgetItem>

namespace {

// The blue arrows of the move buttons, 18 by 18 pixels.
QPixmap blueArrow(bool up)
{
    QPixmap pm(18, 18);
    // A new pixmap starts with undefined pixels, so it is cleared to transparent before painting;
    // otherwise garbage could show around the arrow.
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
        // The number is padded to three digits, so plate 7 reads "Page: 007 - ...". Both values go
        // into one arg() call, so a "%1" inside a plate description is not taken for a place to
        // fill.
        return FieldForm::tr("Page: %1 - %2")
            .arg(QString::asprintf("%03d", data->getPlateNumber()), data->getPlateDesc());
    }
}

} // namespace

FieldForm::FieldForm(QWidget *parent, bool view)
    : FieldChooser(parent, view, QStringLiteral("FieldForm"))
{
    upBtn->setIcon(QIcon(blueArrow(true)));
    downBtn->setIcon(QIcon(blueArrow(false)));
    fldTbl->setColumnCount(8);
    fldTbl->setHorizontalHeaderLabels({ QStringLiteral(" "), tr("Field"), tr("Name"), tr("Alias"), tr("Description"),
        tr("Type"), tr("Format"), tr("Legal Values") });
}

// Picks the listing the dialog works on: the one handed to populateViewFields when a view is
// involved, otherwise the one behind the record table. It is null when neither has been set, and
// populate and slotOk both test for that.
ListData *FieldForm::source() const
{
    if (viewMode || selectByView)
        return viewData;
    return dataTable ? dataTable->dataSource() : nullptr;
}

// Rebuilds the table from source(). The old rows and the withheld lists are cleared before the
// early return, so without data or permissions the dialog shows an empty table rather than the
// previous listing's fields.
void FieldForm::populate()
{
    ListData *data = source();
    const QSignalBlocker blocker(fldTbl);
    pltLbl->clear();
    startPopulate();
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
        // The view's own fields come first, in the view's order, and the remaining ones follow in
        // listing order. With six fields and viewFields holding 4 and 1, the rows become 4, 1, 0,
        // 2, 3, 5. Indexes outside the listing are dropped.
        QList<int> order;
        for (int f : std::as_const(viewFields))
            if (f >= 0 && f < all.size())
                order.append(f);
        for (int f = 0; f < all.size(); ++f)
            if (!order.contains(f))
                order.append(f);
        for (int f : std::as_const(order)) {
            fields.append(all.at(f));
            // value() yields an empty text when a header list is shorter than the field list,
            // where at() would be out of bounds.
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

    // True means this user may see hidden fields; when it is false their rows are withheld below.
    const bool blinded = perm->accessBlinded(data->getPlateNumber(), true);
    fldTbl->setRowCount(int(fields.size()));
    for (int r = 0; r < fields.size(); ++r) {
        FieldData *d = fields.at(r);
        bool checked;
        if (viewMode || selectByView) {
            // An empty viewFields means no selection was given, so the rows start ticked. The list
            // holds zero-based columns, while the number shown in the table is one higher.
            checked = viewFields.isEmpty() || viewFields.contains(d->column);
        } else if (resettingOrder) {
            // A reset ticks fields the listing currently hides. That is a change waiting to be
            // applied, so OK and Reset are switched on for it.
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
        // Where a column has no Field behind it, the description, format and legal range stored in
        // the FieldData itself are shown.
        fldTbl->setItem(r, 4, textItem(d->field ? d->field->getDesc() : d->description));
        fldTbl->setItem(r, 5, textItem(typeToName(d->type)));
        fldTbl->setItem(r, 6, textItem(d->field ? d->field->getFormat() : d->format));
        fldTbl->setItem(r, 7, textItem(d->field ? d->field->decodeLegalRange() : d->legal_range));
        // A field blinded from this user never shows here, and stays hidden
        // in the listing whatever the dialog's outcome.
        if (d->field && d->field->getHidden() == Field::HIDDEN_YES && !blinded) {
            // The row index is noted as it stands in the full list, before removals, so that
            // slotOk can put the row back in the same place.
            withheldRows.append(r);
            withheldNumbers.append(d->column + 1);
            d->visible = false;
        }
    }
    // Rows go from the bottom up so that the indexes still to be used stay right: with 2 and 5
    // withheld, removing 2 first would move the other to 4.
    for (int i = int(withheldRows.size()) - 1; i >= 0; --i)
        fldTbl->removeRow(withheldRows.at(i));
    finishPopulate(pageLabel(data));
}

// Must be called with the view mode or select-by-view already set, since source() ignores viewData
// otherwise. Null data gives a field count of 0, and the table is refilled even when the text is
// rejected.
bool FieldForm::populateViewFields(ListData *data, const QString &fields)
{
    viewData = data;
    const bool ok = readViewFields(fields, data ? unsigned(data->getAllFieldData().size()) : 0u);
    populate();
    return ok;
}

// Reads order and ticks back from the table rows. If there is no listing to apply them to, it
// returns without accept(), so the dialog stays open.
void FieldForm::slotOk()
{
    const bool listing = !viewMode && !selectByView;
    ListData *data = source();
    viewFields.clear();
    if ((listing && !dataTable) || !data)
        return;
    {
        const QSignalBlocker blocker(fldTbl);
        // Withheld rows return in ascending order, so the lower ones are already back when a
        // higher index is used. With 2 and 5 withheld out of eight, six rows grow to seven at 2
        // and to eight at 5.
        for (int k = 0; k < withheldRows.size(); ++k) {
            const int at = qMin(withheldRows.at(k), fldTbl->rowCount());
            fldTbl->insertRow(at);
            fldTbl->setItem(at, 0, textItem(QString()));
            fldTbl->setItem(at, 1, textItem(QString::number(withheldNumbers.at(k))));
        }
    }
    bool flagChanged = false;
    for (int r = 0; r < fldTbl->rowCount(); ++r) {
        // A row without a valid check state counts as unticked.
        const QTableWidgetItem *box = fldTbl->item(r, 0);
        const bool checked
            = box && box->data(Qt::CheckStateRole).isValid() && box->data(Qt::CheckStateRole).toInt() == 2;
        const QTableWidgetItem *num = fldTbl->item(r, 1);
        // The Field column holds the one-based number, which identifies the field even after rows
        // were moved. Missing or unreadable text ends up as -1.
        const int f = num ? num->text().toInt() - 1 : -1;
        FieldData *d = data->getFieldDataByNumber(f);
        if (!d)
            continue;
        // A view keeps just the ticked fields. A listing needs the complete order, so unticked
        // fields are collected as well and the tick goes into the visible flag.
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
        // The table shows the new columns and keeps its cursor on a shown
        // field: the current field where it is still shown, else the first.
        if ((orderChanged || flagChanged) && dataTable) {
            dataTable->updateVisibleColumns();
            dataTable->resizeColumnsToContents();
        }
    }
    accept();
}

// Dropping viewFields makes populate fall back to listing order with the rows ticked when a view
// is involved.
void FieldForm::slotReset()
{
    viewFields.clear();
    populate();
    sizeAndPlace();
}
