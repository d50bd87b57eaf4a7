// What the plate and module field choosers share.

#include "lists/gui/FieldChooser.h"

#include "model/RangeList.h"
#include "model/Study.h"
#include "widgets/ModalSeam.h"

#include <QHeaderView>
#include <QTableWidgetItem>

FieldChooser::FieldChooser(QWidget *parent, bool view, const QString &seam)
    : QDialog(parent)
    , viewMode(view)
    , seamName(seam)
{
    setupUi(this);
    // Closing this dialog as the last window must not end the application.
    setAttribute(Qt::WA_QuitOnClose, false);
    upBtn->setText(QString());
    downBtn->setText(QString());
    fldTbl->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    fldTbl->setEditTriggers(QAbstractItemView::NoEditTriggers);
    if (viewMode) {
        okBtn->setText(tr("&OK"));
        resetBtn->setText(tr("&Reset"));
        orderBtn->hide();
    }
    connect(okBtn, &QPushButton::clicked, this, &FieldChooser::slotOk);
    connect(cancelBtn, &QPushButton::clicked, this, &FieldChooser::slotCancel);
    connect(resetBtn, &QPushButton::clicked, this, &FieldChooser::slotReset);
    connect(orderBtn, &QPushButton::clicked, this, &FieldChooser::slotResetOrder);
    connect(upBtn, &QToolButton::clicked, this, &FieldChooser::slotMoveUp);
    connect(downBtn, &QToolButton::clicked, this, &FieldChooser::slotMoveDown);
    connect(selCk, &QCheckBox::toggled, this, &FieldChooser::slotSelectAll);
    connect(deselCk, &QCheckBox::toggled, this, &FieldChooser::slotDeselectAll);
    // Fires for changes made by code as well as by the user, so methods that change many cells
    // block the table's signals meanwhile.
    connect(fldTbl, &QTableWidget::itemChanged, this, &FieldChooser::slotSelectField);
    connect(fldTbl, &QTableWidget::itemSelectionChanged, this, &FieldChooser::slotEnableMove);
    connect(fldTbl, &QTableWidget::cellClicked, this, &FieldChooser::slotEnableMove);
}

// The flags leave out editing and ticking, so such a cell can only be selected.
QTableWidgetItem *FieldChooser::textItem(const QString &text)
{
    auto *it = new QTableWidgetItem(text);
    it->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    return it;
}

QString FieldChooser::typeToName(EDC_FieldType type) const
{
    // Some types share a name: 2 and 7 are both strings, 5 and 8 both choices. A number not listed
    // gives "unknown", which is not translated.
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

QString FieldChooser::mapToName(MapType type) const
{
    if (type == MAP_TO_UPPER)
        return tr("upper case");
    if (type == MAP_TO_LOWER)
        return tr("lower case");
    return QString();
}

QString FieldChooser::imputeToName(EDC_Date_Imputation type) const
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

void FieldChooser::clearFieldTable()
{
    fldTbl->clearSelection();
    // Goes from the last row to the first, so removing one does not shift those still to be
    // removed.
    for (int r = fldTbl->rowCount() - 1; r >= 0; --r)
        fldTbl->removeRow(r);
}

// Brings the dialog back to its empty state. OK stays disabled until a row is ticked, while Reset
// is available from the start only in view mode.
void FieldChooser::startPopulate()
{
    clearFieldTable();
    {
        const QSignalBlocker b1(selCk);
        const QSignalBlocker b2(deselCk);
        selCk->setChecked(false);
        deselCk->setChecked(false);
    }
    okBtn->setEnabled(false);
    resetBtn->setEnabled(viewMode);
}

void FieldChooser::finishPopulate(const QString &label)
{
    if (fldTbl->rowCount() > 0) {
        fldTbl->resizeColumnsToContents();
        fldTbl->resizeRowsToContents();
        // Column 1 rather than 0, since column 0 holds the ticks that slotSelectField() acts on.
        fldTbl->setCurrentCell(0, 1);
    }
    pltLbl->setText(label);
    // Called outright because an empty table sets no current cell, and the move buttons must still
    // be brought in line.
    slotEnableMove();
}

// Turns a text of field numbers from 1 into viewFields, which counts from 0: "1-3,7" with a count
// of 10 gives 0, 1, 2, 6. An empty or unreadable text returns true with no fields chosen. A number
// that is 0 or above count returns false and drops the whole list.
bool FieldChooser::readViewFields(const QString &fields, unsigned int count)
{
    viewFields.clear();
    if (fields.isEmpty())
        return true;
    Q_UINT32RangeList ranges;
    unsigned int pos = 0;
    if (!ranges.updateList(fields, pos))
        return true;
    for (int i = 0; i < ranges.size(); ++i) {
        const Q_UINT32Range *r = ranges.at(i);
        if (r->low == 0 || r->high == 0 || r->low > count || r->high > count) {
            viewFields.clear();
            return false;
        }
        for (unsigned int v = r->low; v <= r->high; ++v)
            if (!viewFields.contains(int(v) - 1))
                viewFields.append(int(v) - 1);
    }
    return true;
}

// The reverse of readViewFields(): runs of rising neighbours are joined and the list's order is
// kept. 0, 1, 2, 6 gives "1-3,7", and 4, 1, 2 gives "5,2-3".
QString FieldChooser::getViewFields() const
{
    QStringList runs;
    const int n = int(viewFields.size());
    int i = 0;
    while (i < n) {
        const int first = viewFields.at(i);
        int last = first;
        int j = i + 1;
        // A repeat of the last number is taken into the run, so it is not written twice.
        while (j < n && (viewFields.at(j) == last || viewFields.at(j) == last + 1)) {
            last = viewFields.at(j);
            ++j;
        }
        runs.append(first == last ? QString::number(first + 1) : QStringLiteral("%1-%2").arg(first + 1).arg(last + 1));
        i = j;
    }
    return runs.join(QLatin1Char(','));
}

void FieldChooser::sizeAndPlace()
{
    if (fldTbl->rowCount() == 0)
        return;
    fldTbl->resizeColumnsToContents();
    fldTbl->resizeRowsToContents();
    // The current row is -1 when there is none; the first row is used then.
    fldTbl->setCurrentCell(qMax(0, fldTbl->currentRow()), 0);
}

void FieldChooser::slotResetOrder()
{
    // The flag is set only while populate() runs, so it can tell this call from an ordinary one.
    resettingOrder = true;
    populate();
    resettingOrder = false;
    sizeAndPlace();
}

void FieldChooser::slotCancel()
{
    reject();
}

void FieldChooser::slotSelectAll()
{
    // Clearing the box does nothing here. It is also cleared when a single row loses its tick, and
    // the other ticks must then stay.
    if (!selCk->isChecked())
        return;
    const int r = fldTbl->currentRow();
    const int c = fldTbl->currentColumn();
    {
        const QSignalBlocker b(deselCk);
        deselCk->setChecked(false);
    }
    {
        // Without the block each tick would run slotSelectField(), which moves the current cell to
        // the changed row.
        const QSignalBlocker b(fldTbl);
        for (int i = 0; i < fldTbl->rowCount(); ++i)
            if (QTableWidgetItem *it = fldTbl->item(i, 0))
                it->setData(Qt::CheckStateRole, Qt::Checked);
    }
    okBtn->setEnabled(true);
    resetBtn->setEnabled(true);
    fldTbl->viewport()->update();
    fldTbl->setCurrentCell(r, c);
}

void FieldChooser::slotDeselectAll()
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
                it->setData(Qt::CheckStateRole, Qt::Unchecked);
    }
    // No row is ticked any more, so there is nothing to accept.
    okBtn->setEnabled(false);
    resetBtn->setEnabled(true);
    fldTbl->viewport()->update();
    fldTbl->setCurrentCell(r, c);
}

// Keeps OK and the two boxes in step with a single tick that changed. Only changes in column 0
// count.
void FieldChooser::slotSelectField(QTableWidgetItem *item)
{
    // A tick can change in a row that is not current. The current cell moves there first, so the
    // code below looks at the right row.
    if (item && item->tableWidget() == fldTbl
        && (item->row() != fldTbl->currentRow() || item->column() != fldTbl->currentColumn()))
        fldTbl->setCurrentCell(item->row(), item->column());
    const int r = fldTbl->currentRow();
    if (fldTbl->currentColumn() != 0 || r < 0 || !fldTbl->item(r, 0))
        return;
    auto isChecked = [this](int row) {
        const QTableWidgetItem *it = fldTbl->item(row, 0);
        return it && it->data(Qt::CheckStateRole).toInt() == Qt::Checked;
    };
    if (!isChecked(r)) {
        okBtn->setEnabled(false);
        if (selCk->isChecked()) {
            const QSignalBlocker b(selCk);
            selCk->setChecked(false);
        }
        // One row lost its tick, so OK stays available only if another row still has one; the
        // first found settles it.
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

// Exchanges what the rows show, not the items: the tick in column 0 and the texts of the others.
// Any other data stays with its row. Both rows need an item in each column. The table's signals
// are blocked so the changes do not run slotSelectField().
void FieldChooser::swapRows(int a, int b)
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

void FieldChooser::slotMoveDown()
{
    const int r = fldTbl->currentRow();
    if (r < 0 || r >= fldTbl->rowCount() - 1)
        return;
    swapRows(r, r + 1);
    // The current cell follows the moved field, so pressing the button again moves the same one
    // on.
    fldTbl->setCurrentCell(r + 1, 0);
    okBtn->setEnabled(true);
    resetBtn->setEnabled(true);
}

void FieldChooser::slotMoveUp()
{
    const int r = fldTbl->currentRow();
    // Covers both the first row and -1, no current row.
    if (r <= 0)
        return;
    swapRows(r, r - 1);
    fldTbl->setCurrentCell(r - 1, 0);
    okBtn->setEnabled(true);
    resetBtn->setEnabled(true);
}

// In a table of three rows, row 0 can only go down and row 2 only up. Without a current row both
// buttons are off.
void FieldChooser::slotEnableMove()
{
    const int r = fldTbl->currentRow();
    upBtn->setEnabled(r > 0);
    downBtn->setEnabled(r >= 0 && r < fldTbl->rowCount() - 1);
}

int FieldChooser::exec()
{
    // In view mode the table is not filled here, so that has to happen before the call.
    if (!viewMode)
        populate();
    int answer = 0;
    // An answer waiting under this dialog's seam name is returned without showing the dialog. It
    // is also set as the result, so result() agrees with the return value.
    if (ModalSeam::takeNextAnswer(seamName, &answer)) {
        setResult(answer);
        return answer;
    }
    return QDialog::exec();
}
