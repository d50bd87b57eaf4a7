// The import wizard's mapping page: the input column list, the plate field
// table with its value cells and their checks, mapping by button and drop,
// and the field map file.

#include "import/gui/ImpForm.h"

#include "entry/FieldData.h"
#include "import/core/ImpData.h"
#include "import/core/ImpMap.h"
#include "import/gui/ImpFile.h"
#include "import/gui/ImpFormShared.h"
#include "import/gui/ImpTable.h"
#include "model/Field.h"
#include "model/Plate.h"
#include "model/Study.h"
#include "model/VXdateTime.h"
#include "util/SearchTerms.h"
#include "util/gui/FileDialogs.h"
#include "widgets/AskForm.h"
#include "widgets/DndTableWidget.h"
#include "widgets/MesgForm.h"

#include <QHeaderView>

using namespace ImpFormShared;

namespace {

// Applies step to the row of every item picked in table; the last row it
// took, or -1.
template <class F> int applyToPicked(DndTableWidget *table, F step)
{
    int last = -1;
    // The items are collected before any step runs, since each step moves items between the
    // tables. The row is looked up only when its turn comes, and an item that has left this table
    // gives -1 and is skipped.
    const QList<QTableWidgetItem *> items = table->getDndItems();
    for (QTableWidgetItem *item : items) {
        const int r = table->row(item);
        if (r >= 0 && step(r))
            last = r;
    }
    return last;
}

// Makes current the first row after last that qualifies, or else the nearest
// one before it.
template <class F> void selectNearRow(QTableWidget *table, int last, F qualifies)
{
    // The row last is not tried itself, because the step has just emptied it. If no row qualifies,
    // the current cell stays where it is.
    for (int r = last + 1; r < table->rowCount(); ++r) {
        if (qualifies(r)) {
            table->setCurrentCell(r, 0);
            return;
        }
    }
    for (int r = last - 1; r >= 0; --r) {
        if (qualifies(r)) {
            table->setCurrentCell(r, 0);
            return;
        }
    }
}

constexpr Qt::ItemFlags kSelectEnable = Qt::ItemIsSelectable | Qt::ItemIsEnabled;

QTableWidgetItem *cellItem(const QString &text, Qt::ItemFlags flags)
{
    auto *item = new QTableWidgetItem(text);
    item->setFlags(flags);
    return item;
}

bool isChoiceType(const FieldData *fd)
{
    return fd && (fd->type == EDC_TYPE_CHOICE || fd->type == EDC_TYPE_CHECK || fd->type == EDC_TYPE_COMBO);
}

// "12" read as a plain number: no sign, no point, a digit first.
bool readPlainNumber(const QString &text, long long &n)
{
    // "007" passes and gives 7, which callers write back as "7". Empty text, "-1" and "1.5" are
    // refused here, while "12a" and a number too large for the type fail in the conversion below.
    if (text.contains(QLatin1Char('.')) || text.isEmpty() || !text.at(0).isDigit())
        return false;
    bool ok = false;
    n = text.toLongLong(&ok, 10);
    return ok;
}

void showMapMessage(QWidget *over, const QString &text)
{
    MesgForm box(over);
    // The function is no member of the form, so tr() is not at hand and the translation context is
    // named explicitly.
    box.setWindowTitle(QCoreApplication::translate("ImpForm", "Ostrella - Import Data"));
    box.setIcon(QMessageBox::Critical);
    box.setMesg(text, true);
    box.setMinimumSize(box.sizeHint());
    box.exec();
}

} // namespace

QString ImpForm::typeName(FieldData *fd)
{
    switch (fd ? fd->type : EDC_TYPE_UNKNOWN) {
    case EDC_TYPE_NUMBER:
        return tr("number");
    case EDC_TYPE_STRING:
    case EDC_TYPE_TEXT:
        return tr("string");
    case EDC_TYPE_DATE:
        return tr("date");
    case EDC_TYPE_VAS:
        return tr("vas");
    case EDC_TYPE_CHOICE:
    case EDC_TYPE_COMBO:
        return tr("choice");
    case EDC_TYPE_CHECK:
        return tr("check");
    default:
        return QStringLiteral("unknown");
    }
}

// Row r must hold the label that starts with the number r + 1. unmapFieldByRow computes a label's
// home row from that number, so labels in another order would return to the wrong rows.
void ImpForm::setDatFldList(const QStringList &labels)
{
    datFldTbl->blockSignals(true);
    datFldTbl->clearContents();
    datFldTbl->setRowCount(int(labels.size()));
    for (int r = 0; r < labels.size(); ++r)
        datFldTbl->setItem(
            r, 0, cellItem(labels.at(r), Qt::ItemIsSelectable | Qt::ItemIsDragEnabled | Qt::ItemIsEnabled));
    if (!labels.isEmpty()) {
        datFldTbl->resizeRowsToContents();
        datFldTbl->resizeColumnsToContents();
        datFldTbl->setCurrentCell(0, 0);
        datFldTbl->horizontalHeader()->setStretchLastSection(true);
    }
    datFldTbl->blockSignals(false);
    datFldTbl->viewport()->update();
}

// Adds only the labels beyond the present row count: with 5 rows and 8 labels, rows 5 to 7 are
// new. Existing rows stay untouched, because some may be empty while their label is mapped. A list
// that is no longer than the table changes nothing.
void ImpForm::addDatFldList(const QStringList &labels)
{
    const int from = datFldTbl->rowCount();
    if (labels.size() <= from)
        return;
    datFldTbl->blockSignals(true);
    datFldTbl->setRowCount(int(labels.size()));
    for (int r = from; r < labels.size(); ++r)
        datFldTbl->setItem(
            r, 0, cellItem(labels.at(r), Qt::ItemIsSelectable | Qt::ItemIsDragEnabled | Qt::ItemIsEnabled));
    datFldTbl->resizeRowsToContents();
    datFldTbl->resizeColumnsToContents();
    datFldTbl->blockSignals(false);
}

void ImpForm::clearDatFldTbl()
{
    datFldTbl->blockSignals(true);
    datFldTbl->clearContents();
    datFldTbl->setRowCount(0);
    datFldTbl->blockSignals(false);
}

// Row positions and menus go together with the rows they describe. A label still mapped is deleted
// with its row and does not return to the input list.
void ImpForm::clearPltFldTbl()
{
    pltFldTbl->blockSignals(true);
    pltFldTbl->clearContents();
    pltFldTbl->setRowCount(0);
    pltFldTbl->blockSignals(false);
    rowPositions.clear();
    clearFieldMenu();
}

FieldData *ImpForm::rowField(int row) const
{
    const int pos = rowPosition(row);
    return impData && pos >= 0 ? impData->getFieldData(pos) : nullptr;
}

// Translates a table row into a field position, which differ once hidden fields are taken out:
// with only position 8 hidden, row 8 is position 9. A row outside the table gives -1, which
// callers treat as no field.
int ImpForm::rowPosition(int row) const
{
    return row >= 0 && row < rowPositions.size() ? rowPositions.at(row) : -1;
}

bool ImpForm::isMappedRow(int row) const
{
    const QTableWidgetItem *item = pltFldTbl->item(row, 0);
    return item && !item->text().isEmpty();
}

// Gives the column number counted from 1, so a label beginning "3-" gives 3. Text that does not
// start with a number gives 0, and the callers that subtract 1 end up below the valid range.
int ImpForm::labelColumn(const QString &label) const
{
    return label.section(QLatin1Char('-'), 0, 0).trimmed().toInt();
}

// Rebuilds the plate table for the current plate: one row per field with a default value and a
// menu, after which the rows of invisible fields are removed. Labels still mapped would be deleted
// with the old rows, so slotChangePlate unmaps them first. Signals are blocked throughout, so the
// defaults are not treated as edits.
void ImpForm::setPltFldList()
{
    pltFldTbl->blockSignals(true);
    pltFldTbl->clearContents();
    pltFldTbl->setRowCount(0);
    rowPositions.clear();
    clearFieldMenu();
    hiddenRows.clear();
    hiddenValues.clear();
    hiddenNames.clear();
    if (!impData) {
        pltFldTbl->blockSignals(false);
        return;
    }
    const QList<FieldData *> fields = impData->getAllFieldData();
    const int n = int(fields.size());
    const bool meta = isMetaPlate();
    pltFldTbl->setRowCount(n);
    for (int pos = 0; pos < n; ++pos) {
        FieldData *fd = fields.at(pos);
        Field *f = fd->field;
        rowPositions.append(pos);
        pltFldTbl->setItem(pos, 0, cellItem(QString(), kSelectEnable | Qt::ItemIsDropEnabled));
        const QString name = f ? f->getShortName() : fd->alias;
        pltFldTbl->setItem(pos, 1, cellItem(name, kSelectEnable));
        pltFldTbl->setItem(pos, 2, cellItem(f ? f->getDesc() : fd->description, kSelectEnable));
        pltFldTbl->setItem(pos, 3, cellItem(typeName(fd), kSelectEnable));
        pltFldTbl->setItem(pos, 4, cellItem(f ? f->decodeLegalRange() : fd->legal_range, kSelectEnable));
        const QString format = curPlate == 511 && pos == 11 ? tr("reply to query text")
            : f                                             ? f->getFormat()
                                                            : fd->format;
        pltFldTbl->setItem(pos, 5, cellItem(format, kSelectEnable));

        QString value;
        bool fixed = false;
        // Positions 0 to 6 have the same role on every plate, and the default branch handles the
        // rest. A fixed value is shown in gray and cannot be edited, whereas other values are only
        // suggestions.
        switch (pos) {
        case 0:
        case 1:
            value = QStringLiteral("1");
            break;
        case 2:
            value = QStringLiteral("0000/0000000");
            fixed = true;
            break;
        case 3:
            value = QString::number(study ? study->number : 0);
            fixed = true;
            break;
        case 4:
            // On a meta plate the plate number is that of the record a reason or query belongs to,
            // so it is left for the user to supply. On an ordinary plate it can only be the
            // current one.
            if (!meta) {
                value = QString::number(curPlate);
                fixed = true;
            }
            break;
        case 5:
            if (!meta && study) {
                const int first = study->visitMap.firstVisit(curPlate);
                // A negative number means the visit map has no visit for this plate. The cell then
                // stays empty, and slotApply reports the field if it is not mapped either.
                if (first >= 0)
                    value = QString::number(first);
            }
            break;
        case 6:
            // No default can stand in for this field. The placeholder makes slotApply list it
            // whenever columns are mapped but this one is not.
            value = VX_ReqMap;
            fixed = true;
            break;
        default:
            if (meta) {
                const QList<int> noMap = curPlate == 510 ? QList<int> { 10, 11 } : QList<int> { 8, 12, 18, 19, 20 };
                // These positions must match the ones slotApply excludes for plates 510 and 511;
                // otherwise a field shown as not mappable would still take a column, or the
                // reverse.
                if (noMap.contains(pos)) {
                    value = VX_NoMap;
                    fixed = true;
                } else if (curPlate == 511) {
                    // These five positions are among those for which slotApply demands a map or a
                    // value, so the defaults let a plain map pass.
                    if (pos == 9 || pos == 10)
                        value = QStringLiteral("0");
                    else if (pos == 14 || pos == 21)
                        value = QStringLiteral("1");
                    else if (pos == 15)
                        value = QStringLiteral("2");
                }
            } else if (pos >= n - 3) {
                value = VX_NoMap;
                fixed = true;
            } else if (f && (f->isESigName() || f->isESigDate() || f->isESigTime())) {
                value = VX_NoMap;
                fixed = true;
            } else if (f && f->isConstant() && fd->isConstant()) {
                value = f->getConstantValue();
                fixed = true;
            } else if (f && isChoiceType(fd)) {
                // A choice starts at the value of position 0, and checkValueCell puts the same
                // value back when the user empties the cell on an ordinary plate.
                value = QString::number(f->getValue(0));
            }
            break;
        }
        // The missing edit flag does more than stop typing: applyMapFile tests it to keep a map
        // file from overwriting a fixed value.
        QTableWidgetItem *cell = cellItem(value, fixed ? kSelectEnable : kSelectEnable | Qt::ItemIsEditable);
        if (fixed)
            cell->setForeground(QColor(Qt::gray));
        pltFldTbl->setItem(pos, 6, cell);
        addFieldMenu(fd);
        // The row is about to go, so its position, value and name are kept for slotApply, which
        // puts them back during its scan. The three lists run in parallel and in ascending
        // position.
        if (f && !fd->visible) {
            hiddenRows.append(pos);
            hiddenValues.append(value);
            hiddenNames.append(name);
        }
    }
    // Removal runs from the highest position down. With 8 and 12 hidden, taking out 8 first would
    // move 12 to row 11 and the wrong row would go next.
    for (int i = int(hiddenRows.size()) - 1; i >= 0; --i) {
        pltFldTbl->removeRow(hiddenRows.at(i));
        rowPositions.removeAt(hiddenRows.at(i));
    }
    if (n > 0) {
        pltFldTbl->resizeRowsToContents();
        pltFldTbl->resizeColumnsToContents();
        pltFldTbl->setCurrentCell(0, 0);
    }
    pltFldTbl->blockSignals(false);
}

// Swaps the label in input row d with the empty item in plate row p, so a label is in only one
// place and a column can be mapped only once. Returns false and changes nothing if a row is out of
// range, the label is already used or the plate row is taken.
bool ImpForm::mapField(int d, int p)
{
    if (d < 0 || d >= datFldTbl->rowCount() || p < 0 || p >= pltFldTbl->rowCount())
        return false;
    QTableWidgetItem *label = datFldTbl->item(d, 0);
    if (!label || label->text().isEmpty() || isMappedRow(p))
        return false;
    QTableWidgetItem *taken = datFldTbl->takeItem(d, 0);
    QTableWidgetItem *empty = pltFldTbl->takeItem(p, 0);
    if (!empty)
        empty = cellItem(QString(), kSelectEnable | Qt::ItemIsDropEnabled);
    datFldTbl->setItem(d, 0, empty);
    pltFldTbl->setItem(p, 0, taken);
    return true;
}

// Maps to the row after the last mapped one, not to the first gap: with rows 0 and 2 mapped, the
// target is row 3. False means that no row is left below, which ends slotMapAll. An input row
// whose label is already used counts as done and returns true.
bool ImpForm::mapFieldByRow(int d)
{
    const QTableWidgetItem *label = datFldTbl->item(d, 0);
    if (!label || label->text().isEmpty())
        return true;
    int target = 0;
    for (int r = pltFldTbl->rowCount() - 1; r >= 0; --r) {
        if (isMappedRow(r)) {
            target = r + 1;
            break;
        }
    }
    if (target >= pltFldTbl->rowCount())
        return false;
    mapField(d, target);
    pltFldTbl->setCurrentCell(target, 0);
    datFldTbl->viewport()->update();
    pltFldTbl->viewport()->update();
    return true;
}

bool ImpForm::unmapFieldByRow(int p)
{
    const QTableWidgetItem *label = pltFldTbl->item(p, 0);
    if (!label || label->text().isEmpty())
        return true;
    // The number at the start of the label gives its home row, so a label returns to its place
    // however often it was moved among the plate rows.
    const int d = labelColumn(label->text()) - 1;
    if (d < 0 || d >= datFldTbl->rowCount())
        return false;
    QTableWidgetItem *taken = pltFldTbl->takeItem(p, 0);
    QTableWidgetItem *empty = datFldTbl->takeItem(d, 0);
    // A replacement item keeps the plate cell able to take a drop; with no item it would lack the
    // flags set here.
    if (!empty)
        empty = cellItem(QString(), kSelectEnable | Qt::ItemIsDropEnabled);
    pltFldTbl->setItem(p, 0, empty);
    datFldTbl->setItem(d, 0, taken);
    datFldTbl->setCurrentCell(d, 0);
    datFldTbl->viewport()->update();
    pltFldTbl->viewport()->update();
    return true;
}

void ImpForm::slotMapSelected()
{
    const int last = applyToPicked(datFldTbl, [this](int r) { return mapFieldByRow(r); });
    if (last < 0)
        return;
    pltFldTbl->setFocus();
    datFldTbl->clearSelection();
    pltFldTbl->resizeColumnToContents(0);
    // Moves on to the next input row that still has a label, so calling the slot again continues
    // down the list.
    selectNearRow(datFldTbl, last, [this](int r) {
        const QTableWidgetItem *i = datFldTbl->item(r, 0);
        return i && !i->text().isEmpty();
    });
}

void ImpForm::slotUnmapSelected()
{
    const int last = applyToPicked(pltFldTbl, [this](int r) { return unmapFieldByRow(r); });
    if (last < 0)
        return;
    datFldTbl->setFocus();
    pltFldTbl->clearSelection();
    selectNearRow(pltFldTbl, last, [this](int r) { return isMappedRow(r); });
}

void ImpForm::slotMapAll()
{
    for (int r = 0; r < datFldTbl->rowCount(); ++r) {
        // Rows already used return true and are passed over. The first false means the plate table
        // is full below the last mapped row, so later rows would fail as well.
        if (!mapFieldByRow(r))
            break;
    }
    pltFldTbl->setFocus();
    datFldTbl->clearSelection();
    pltFldTbl->resizeColumnToContents(0);
    pltFldTbl->setCurrentCell(0, 0);
}

// Brings each label back to its home row. slotRevert, slotChangePlate and applyMapFile start from
// this state, because they address input rows by column number.
void ImpForm::slotUnmapAll()
{
    for (int r = 0; r < pltFldTbl->rowCount(); ++r)
        unmapFieldByRow(r);
    datFldTbl->setFocus();
    pltFldTbl->clearSelection();
    datFldTbl->setCurrentCell(0, 0);
}

void ImpForm::slotMoveUp()
{
    moveMappedRow(-1);
}

void ImpForm::slotMoveDown()
{
    moveMappedRow(1);
}

// Swaps the label with the neighbouring row, mapped or not, so two mapped fields exchange their
// columns. Because signals are blocked, the button updates that slotMapChanged would make are done
// here by hand.
void ImpForm::moveMappedRow(int step)
{
    const int r = pltFldTbl->currentRow();
    const int to = r + step;
    if (r >= 0 && to >= 0 && to < pltFldTbl->rowCount() && isMappedRow(r)) {
        pltFldTbl->blockSignals(true);
        pltFldTbl->swapItem(r, to, 0);
        pltFldTbl->setCurrentCell(to, 0);
        pltFldTbl->blockSignals(false);
        revertBtn->setEnabled(true);
        saveBtn->setEnabled(false);
        // A move into or out of the last row changes whether there is still room to add, since
        // slotCheckMap looks at that row.
        slotCheckMap();
    }
    const int now = pltFldTbl->currentRow();
    upBtn->setEnabled(now >= 1);
    downBtn->setEnabled(now >= 0 && now < pltFldTbl->rowCount() - 1);
}

void ImpForm::slotDropAccepted()
{
    saveBtn->setEnabled(false);
    revertBtn->setEnabled(true);
    slotCheckUnmap();
    slotCheckMap();
}

// Adding is offered only while the last plate row is free, because mapFieldByRow fills the row
// after the last mapped one. The single add also needs a label in the current input row; adding
// all needs a label in at least one row.
void ImpForm::slotCheckMap()
{
    addBtn->setEnabled(false);
    addAllBtn->setEnabled(false);
    const int rows = pltFldTbl->rowCount();
    if (rows == 0 || datFldTbl->rowCount() == 0 || isMappedRow(rows - 1))
        return;
    const int d = datFldTbl->currentRow();
    if (d < 0)
        return;
    const QTableWidgetItem *current = datFldTbl->item(d, 0);
    if (current && !current->text().isEmpty()) {
        addBtn->setEnabled(true);
        addAllBtn->setEnabled(true);
        return;
    }
    for (int r = 0; r < datFldTbl->rowCount(); ++r) {
        const QTableWidgetItem *i = datFldTbl->item(r, 0);
        if (i && !i->text().isEmpty()) {
            addAllBtn->setEnabled(true);
            return;
        }
    }
}

// Moving and removing one label need a mapped current row, and a move needs a neighbour in its
// direction. If the current row is unmapped, removing all is still offered as long as some row is
// mapped.
void ImpForm::slotCheckUnmap()
{
    for (QToolButton *b : { upBtn, downBtn, remBtn, remAllBtn })
        b->setEnabled(false);
    const int rows = pltFldTbl->rowCount();
    const int r = pltFldTbl->currentRow();
    if (rows == 0 || datFldTbl->rowCount() == 0 || r < 0)
        return;
    if (isMappedRow(r)) {
        upBtn->setEnabled(r > 0);
        downBtn->setEnabled(r < rows - 1);
        remBtn->setEnabled(true);
        remAllBtn->setEnabled(true);
        return;
    }
    for (int i = 0; i < rows; ++i) {
        if (isMappedRow(i)) {
            remAllBtn->setEnabled(true);
            return;
        }
    }
}

// The red brush is both what the user sees and the state slotApply reads to report invalid
// defaults. Signals are blocked because a new background counts as an item change and would start
// the check again. The former blocking state is restored, so the call can be nested.
void ImpForm::markCell(QTableWidgetItem *item, bool bad)
{
    if (!item)
        return;
    const bool blocked = pltFldTbl->blockSignals(true);
    item->setBackground(bad ? QBrush(Qt::red, Qt::SolidPattern) : QBrush());
    pltFldTbl->blockSignals(blocked);
}

void ImpForm::setCellText(QTableWidgetItem *item, const QString &text)
{
    if (!item || item->text() == text)
        return;
    const bool blocked = pltFldTbl->blockSignals(true);
    item->setText(text);
    pltFldTbl->blockSignals(blocked);
}

void ImpForm::slotMapChanged(int row, int column)
{
    if (row < 0)
        return;
    if (column == 6) {
        // A value cell refuses "|" however the text got there (a paste, a
        // drop): the bar is taken out again, and the change checked then.
        QTableWidgetItem *cell = pltFldTbl->item(row, 6);
        // The bar separates the entries in a map file, so one inside a value would shift the
        // values after it when the file is read.
        if (cell && cell->text().contains(QLatin1Char('|'))) {
            cell->setText(cell->text().remove(QLatin1Char('|')));
            return;
        }
        // The check may rewrite the cell, but it does so through setCellText, which blocks
        // signals, so this slot does not call itself without end.
        checkValueCell(row);
        const int pos = rowPosition(row);
        const bool meta = isMetaPlate();
        if ((meta && (pos == 4 || pos == 5 || pos == 7)) || (!meta && pos == 5))
            return;
        pltFldTbl->resizeColumnToContents(6);
    } else if (column != 0) {
        return;
    }
    saveBtn->setEnabled(false);
    revertBtn->setEnabled(true);
    slotCheckUnmap();
}

// Brings a value cell into its stored form and marks it red if it is not valid. Record keys and
// the visit number have their own number checks; other values go through the field's formatting
// and then its legal range. An empty value is never marked here, because slotApply decides whether
// one is needed.
void ImpForm::checkValueCell(int row)
{
    QTableWidgetItem *cell = pltFldTbl->item(row, 6);
    FieldData *fd = rowField(row);
    const int pos = rowPosition(row);
    if (!cell || !fd)
        return;
    const bool meta = isMetaPlate();
    const QString s = cell->text();
    QString t = s.trimmed();
    if (!meta && t.isEmpty() && isChoiceType(fd) && fd->field)
        t = QString::number(fd->field->getValue(0));
    if (t != s)
        setCellText(cell, t);

    // The keys of the record a reason or query belongs to.
    if (meta && (pos == 4 || pos == 5 || pos == 7)) {
        if (t.isEmpty()) {
            markCell(cell, false);
        } else {
            long long n = 0;
            bool ok = readPlainNumber(t, n);
            // Position 4 must name a plate of the study from 1 to 501, position 5 a number up to
            // 65535, and position 7 a field from 2 to 999 that the named plate can have.
            if (ok && pos == 4)
                ok = n >= 1 && n <= 501 && study && study->getPlate(unsigned(n));
            else if (ok && pos == 5)
                ok = n >= 0 && n <= 65535;
            else if (ok && pos == 7)
                ok = n >= 2 && n <= 999 && checkMetaField(false);
            markCell(cell, !ok);
            if (ok)
                setCellText(cell, QString::number(n));
        }
        // The highest valid field number depends on the plate, so a changed plate means the field
        // cell is judged again although its own text did not change.
        if (pos == 4)
            checkMetaField(true);
        if ((pos == 4 || pos == 7) && pltFldTbl->rowCount() > 7) {
            const int plate = pltFldTbl->item(4, 6) ? pltFldTbl->item(4, 6)->text().toInt() : 0;
            const int field = pltFldTbl->item(7, 6) ? pltFldTbl->item(7, 6)->text().toInt() : 0;
            if (QTableWidgetItem *fieldCell = pltFldTbl->item(7, 6))
                fieldCell->setToolTip(getMetaFieldTip(plate, field));
        }
        return;
    }
    if (!meta && pos == 5) {
        if (t.isEmpty()) {
            markCell(cell, false);
            return;
        }
        long long n = 0;
        bool ok = readPlainNumber(t, n) && n >= 0 && n <= 65535;
        // Being in range is not enough: the visit map must also allow this plate at that visit.
        // Plate 501 is exempt from that test.
        if (ok && curPlate != 501 && study)
            ok = study->visitMap.isValidPlate(int(n), curPlate);
        markCell(cell, !ok);
        if (ok)
            setCellText(cell, QString::number(n));
        return;
    }
    QString value = t;
    // The check sees the same full text that slotApply builds, while the cell keeps only the
    // reply. For this reason the formatted value is not written back for this position.
    if (curPlate == 511 && pos == 11 && !t.isEmpty())
        value = (study ? study->getUserName() : QString()) + QStringLiteral(" today ") + t;
    if (value.isEmpty()) {
        markCell(cell, false);
        return;
    }
    const bool isDate = fd->type == EDC_TYPE_DATE;
    // The word today is kept as it is in a date field and not turned into a fixed date. Only for
    // the legal range is it replaced, below, by the current date in the field's format.
    if (!(isDate && value == QLatin1String("today"))) {
        EDC_DataCode code = EDC_DATA_OK;
        const QString formatted = fd->formatValue(value, code);
        if (formatted.isEmpty()) {
            markCell(cell, true);
            return;
        }
        if (!(curPlate == 511 && pos == 11)) {
            setCellText(cell, formatted);
            value = formatted;
        }
    }
    QString legal = value;
    if (isDate && value == QLatin1String("today")) {
        const QString format = fd->field && !fd->field->getFormat().isEmpty() ? fd->field->getFormat() : fd->format;
        const QString pattern = ImpTable::toQtDateFormat(format);
        if (!pattern.isEmpty())
            legal = QDate::currentDate().toString(pattern);
    }
    bool ok = fd->isLegalValue(legal);
    // The value of position 0 is the default that setPltFldList gives a choice, so it is accepted
    // even when the legal range does not contain it.
    if (!ok && !meta && pos >= 7 && isChoiceType(fd) && fd->field && value == QString::number(fd->field->getValue(0)))
        ok = true;
    markCell(cell, !ok);
}

// Tests the field number against the plate named in row 4. With mark set, it also paints or clears
// the field cell; without it, the caller does the marking. An empty field or an unknown plate
// passes, since there is nothing to compare.
bool ImpForm::checkMetaField(bool mark)
{
    if (pltFldTbl->rowCount() < 8)
        return true;
    QTableWidgetItem *fieldCell = pltFldTbl->item(7, 6);
    const QString p = pltFldTbl->item(4, 6) ? pltFldTbl->item(4, 6)->text().trimmed() : QString();
    const QString f = fieldCell ? fieldCell->text().trimmed() : QString();
    Plate *plate = study && !p.isEmpty() ? study->getPlate(p.toUInt()) : nullptr;
    if (!f.isEmpty() && plate) {
        const int n = int(plate->getFieldList(false).size());
        const int b = plate->sequenceCoded ? 1 : 0;
        const int number = f.toInt();
        // With 10 entries in the field list and no coded sequence, 12 is the highest number
        // allowed: 12 + 2 is below 15, while 13 + 2 is not. A coded sequence raises the limit by
        // one, to 13.
        if (number < 2 || number + 2 >= n + 5 + b) {
            if (mark)
                markCell(fieldCell, true);
            return false;
        }
    }
    if (mark)
        markCell(fieldCell, false);
    return true;
}

QString ImpForm::getMetaFieldTip(int plateNumber, int f) const
{
    Plate *plate = study && plateNumber > 0 ? study->getPlate(unsigned(plateNumber)) : nullptr;
    if (!plate || f < 2)
        return QString();
    QString name;
    QString desc;
    // The number in the cell is two lower than the plate's own field number, so 2 looks up field
    // 4. For 2 and 3 fixed names step in when the plate has no such field.
    if (Field *field = plate->getField(unsigned(f + 2))) {
        name = field->getDecodedShortName();
        desc = field->getDesc();
    } else if (f == 2) {
        name = QStringLiteral("VXPLATE");
        desc = tr("Plate Number");
    } else if (f == 3) {
        name = QStringLiteral("VXSEQ");
        desc = tr("Visit/Seq Number");
    }
    if (name.isEmpty() || desc.isEmpty())
        return QString();
    return tr("<b>Field Name:</b> %1<br><b>Description:</b> %2").arg(name.toHtmlEscaped(), desc.toHtmlEscaped());
}

void ImpForm::slotSaveMap()
{
    const QString path
        = getSaveFileName(this, tr("Ostrella - Save Map File"), QString(), tr("Text File (*.txt)\nAll Files (*)"));
    if (path.isEmpty())
        return;
    QString problem;
    if (!isFileWritable(path, problem, true)) {
        showMapMessage(this, problem);
        return;
    }
    if (!impFile || !impMap)
        return;
    impMap->createdBy = study ? study->getUserName() : QString();
    impMap->createdAt = study ? study->toLocalString(study->getRecordTimestamp(), VXdateTime::DT_Type(0)) : QString();
    impMap->curPlate = curPlate;
    impMap->mapPlate = curPlate;
    impMap->mapStudy = study ? int(study->number) : 0;
    impMap->mapSep = impFile->getDelimiter();
    impMap->mapHeader = impFile->isHeaderRow() ? QStringLiteral("yes") : QStringLiteral("no");
    impMap->mapFormat = impFile->getDateFormat();
    QString fields;
    QString values;
    // Writes one entry per visible row, each closed by a bar: columns 1 and 3 on the first and
    // third of three rows give "1||3|". Entries follow table rows, not field positions, and
    // applyMapFile reads them the same way.
    for (int r = 0; r < pltFldTbl->rowCount(); ++r) {
        if (isMappedRow(r))
            fields += QString::number(labelColumn(pltFldTbl->item(r, 0)->text()));
        fields += QLatin1Char('|');
        const QString v = pltFldTbl->item(r, 6) ? pltFldTbl->item(r, 6)->text().trimmed() : QString();
        // Placeholders are left out but their bar is still written, so later values keep their
        // row.
        if (!v.isEmpty() && v != VX_ReqMap && v != VX_NoMap)
            values += v;
        values += QLatin1Char('|');
    }
    impMap->mapField = fields;
    impMap->mapValue = values;
    if (!impMap->save(path))
        showMapMessage(this, impMap->errMsg);
}

void ImpForm::slotReadMap()
{
    const QString path
        = getOpenFileName(this, tr("Ostrella - Read Map File"), QString(), tr("Text File (*.txt)\nAll Files (*)"));
    if (path.isEmpty() || !impMap)
        return;
    impMap->clear();
    impMap->curPlate = curPlate;
    if (!impMap->read(path)) {
        showMapMessage(this, impMap->errMsg);
        return;
    }
    // read() can succeed and still leave a message. That is a doubt for the user to settle, not a
    // failure, so it is asked as a question.
    if (!impMap->errMsg.isEmpty()) {
        AskForm ask(this);
        ask.setMesg(tr("Ostrella - Import Data"), impMap->errMsg, tr("OK to continue reading this map file?"), true);
        ask.setButtonLabel(tr("&Yes"), tr("&No"));
        if (ask.exec() != 1) {
            // A map of another plate that the user refused is not kept to
            // be applied to a later load.
            impMap->clear();
            return;
        }
    }
    applyMapFile();
}

// Puts a loaded map on the form without applying it to the data. The form is first unmapped and
// applied in that state, so the data is reset and a later revert leads back to the unmapped form.
// The user still has to apply the new map.
void ImpForm::applyMapFile()
{
    if (!impMap || !impMap->isLoaded)
        return;
    slotUnmapAll();
    is_stay_mapping = true;
    slotApply();
    is_stay_mapping = false;

    bool mapped = false;
    bool valued = false;
    if (!impMap->mapField.isEmpty()) {
        const QStringList entries = impMap->mapField.split(QLatin1Char('|'));
        datFldTbl->blockSignals(true);
        pltFldTbl->blockSignals(true);
        for (int i = 0; i < entries.size(); ++i) {
            bool ok = false;
            const int c = entries.at(i).toInt(&ok);
            // "1||3|" splits into four entries: row 0 takes column 1, row 2 takes column 3, and
            // the empty ones are skipped. mapField refuses columns and rows the tables do not
            // have, so a map longer than the table does no harm.
            if (!entries.at(i).isEmpty() && ok && mapField(c - 1, i))
                mapped = true;
        }
        pltFldTbl->blockSignals(false);
        datFldTbl->blockSignals(false);
    }
    if (!impMap->mapValue.isEmpty()) {
        const QStringList entries = impMap->mapValue.split(QLatin1Char('|'));
        for (int i = 0; i < entries.size() && i < pltFldTbl->rowCount(); ++i) {
            QTableWidgetItem *cell = pltFldTbl->item(i, 6);
            // Fixed cells keep their value whatever the file says. An empty entry does replace an
            // editable default, since only equal text is skipped.
            if (!cell || !(cell->flags() & Qt::ItemIsEditable) || cell->text() == entries.at(i))
                continue;
            // Signals are on again here, unlike during the mapping above, so that slotMapChanged
            // checks and formats each value as if it had been typed.
            cell->setText(entries.at(i));
            valued = true;
        }
    }
    pltFldTbl->resizeColumnsToContents();
    datFldTbl->viewport()->update();
    pltFldTbl->viewport()->update();
    if (mapped || valued)
        revertBtn->setEnabled(true);
    // The labels were moved with signals blocked, so the state of the add, remove and move buttons
    // has to be worked out here.
    if (mapped) {
        slotCheckUnmap();
        slotCheckMap();
    }
}
