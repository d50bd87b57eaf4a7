// The import wizard's apply and review: the field map taken to the data,
// the problems of the mapping listed, the review filters, the corrected
// values and the cell menus of both tables.

#include "import/gui/ImpForm.h"

#include "entry/FieldData.h"
#include "import/core/ImpData.h"
#include "import/gui/ImpFormShared.h"
#include "import/gui/ImpTable.h"
#include "model/Field.h"
#include "model/Plate.h"
#include "model/Study.h"
#include "widgets/DisplayForm.h"
#include "widgets/DndTableWidget.h"
#include "widgets/LookForm.h"

#include <QCalendarWidget>
#include <QCursor>
#include <QMenu>
#include <QWidgetAction>

using namespace ImpFormShared;

namespace {

// QTableWidget gives a null item for a cell that was never set. That reads as empty text here, so
// slotApply can scan any row, including a hidden row put back with items in columns 0, 1 and 6
// only.
QString cellText(const QTableWidget *table, int row, int column)
{
    const QTableWidgetItem *item = table->item(row, column);
    return item ? item->text() : QString();
}

} // namespace

// Gathers one column number, label and value per field position, lists the problems found, and
// hands the map to impData only when there are none and something changed. With is_clear_map set,
// the lists stay empty and no row is checked, so a map applied earlier is reset.
void ImpForm::slotApply()
{
    fmtBox->setEnabled(false);
    const bool clearing = is_clear_map;
    // The hidden rows go back in for the scan, so that row and field position agree and a hidden
    // field still delivers its default. hiddenRows is in ascending order, which makes each insert
    // land on its final position. Signals are blocked because these rows exist only for the length
    // of the scan.
    if (!clearing && !hiddenRows.isEmpty()) {
        pltFldTbl->blockSignals(true);
        for (int i = 0; i < hiddenRows.size(); ++i) {
            const int pos = hiddenRows.at(i);
            pltFldTbl->insertRow(pos);
            rowPositions.insert(pos, pos);
            auto *mapping = new QTableWidgetItem;
            mapping->setFlags(Qt::ItemIsSelectable | Qt::ItemIsDropEnabled | Qt::ItemIsEnabled);
            pltFldTbl->setItem(pos, 0, mapping);
            pltFldTbl->setItem(pos, 1, new QTableWidgetItem(hiddenNames.at(i)));
            pltFldTbl->setItem(pos, 6, new QTableWidgetItem(hiddenValues.at(i)));
        }
    }

    QList<int> columns;
    QStringList labels;
    QStringList values;
    bool taken = false;
    QString required, missing, invalid, inconsistent;
    if (!clearing) {
        const bool meta = isMetaPlate();
        const int rows = pltFldTbl->rowCount();
        const QString status = cellText(pltFldTbl, 0, 6);
        for (int r = 0; r < rows; ++r) {
            const int p = rowPosition(r);
            FieldData *fd = impData ? impData->getFieldData(p) : nullptr;
            const QString label = cellText(pltFldTbl, r, 0);
            const QString name = cellText(pltFldTbl, r, 1);
            QString value = cellText(pltFldTbl, r, 6);
            const QString entry
                = QStringLiteral("<br>&nbsp;&nbsp;") + QString::number(p + 1) + QLatin1Char(' ') + name.toHtmlEscaped();

            // An excluded field is never filled from a column, even when a label sits on its row.
            // It goes out as column -1 with its default value. The positions named for plates 510
            // and 511 are the ones setPltFldList fixes to VX_NoMap.
            bool excluded = false;
            if (fd && fd->field) {
                const Field *f = fd->field;
                excluded = f->isESigName() || f->isESigDate() || f->isESigTime();
            }
            if (fd && fd->isConstant())
                excluded = true;
            if ((curPlate == 510 || curPlate == 511) && p == 2)
                excluded = true;
            if (curPlate == 511 && (p == 8 || p == 12 || (p >= 18 && p <= 20)))
                excluded = true;
            if (curPlate == 510 && (p == 10 || p == 11))
                excluded = true;
            // On an ordinary plate the last three fields are excluded. With 20 rows these are
            // positions 17 to 19, and the count is right only while the hidden rows are back in
            // the table.
            if (!meta && p >= rows - 3)
                excluded = true;
            const bool mapped = !label.isEmpty();
            if (mapped && !excluded) {
                // The label starts with the column number counted from 1, while the map counts
                // from 0: a label beginning "3-" gives column 2.
                columns.append(label.section(QLatin1Char('-'), 0, 0).trimmed().toInt() - 1);
                labels.append(label + QLatin1Char('\n') + name);
                taken = true;
            } else {
                columns.append(-1);
                labels.append(QLatin1Char('\n') + name);
            }
            // The cell of position 11 shows only the reply text. The stored value puts the user
            // name and the word today before it, and slotRevert takes these two words off again.
            if (curPlate == 511 && p == 11 && !value.isEmpty())
                value = (study ? study->getUserName() : QString()) + QStringLiteral(" today ") + value;
            values.append(value);

            if (!mapped && value == VX_ReqMap)
                required += entry;
            const bool needsValue = p == 0 || p == 1 || p == 4 || p == 5 || (meta && p == 7)
                || (curPlate == 511 && (p == 9 || p == 10 || p == 14 || p == 15 || p == 21));
            if (!mapped && value.isEmpty() && needsValue)
                missing += entry;
            // The brush set by markCell is the only record that a value failed its check. A
            // default QBrush has the style NoBrush, so a cell without a mark, and a hidden row
            // just put back, count as valid.
            if (const QTableWidgetItem *cell = pltFldTbl->item(r, 6); cell && cell->background().style() != Qt::NoBrush)
                invalid += entry;
            // A value of 0 at position 1 needs a status of 3 at position 0. With status "1" the
            // field is listed; with "3", or with either cell empty, it is not.
            if (!meta && p == 1 && !value.isEmpty() && value.toInt() == 0 && !status.isEmpty() && status.toInt() != 3)
                inconsistent += entry + QStringLiteral(": ") + tr("not match record status");
        }
    }

    // The rows leave from the highest position down, so the lower positions in hiddenRows stay
    // valid. This comes before the messages are shown, because that path returns and the table
    // must be back in its visible form by then.
    if (!clearing && !hiddenRows.isEmpty()) {
        for (int i = int(hiddenRows.size()) - 1; i >= 0; --i) {
            pltFldTbl->removeRow(hiddenRows.at(i));
            rowPositions.removeAt(hiddenRows.at(i));
        }
        pltFldTbl->resizeRowsToContents();
        pltFldTbl->blockSignals(false);
    }
    QString message;
    // Missing maps and values matter only once some column is mapped, so an empty map can be
    // applied. Invalid and inconsistent defaults stop the apply in either case, and appliedMap and
    // appliedValues then keep their former content.
    if (taken && !required.isEmpty())
        message += tr("<b>Map is required for fields:</b>") + required + QStringLiteral("<br><br>");
    if (taken && !missing.isEmpty())
        message += tr("<b>Map or default value is required for fields:</b>") + missing + QStringLiteral("<br><br>");
    if (!invalid.isEmpty())
        message += tr("<b>Default value is invalid on fields:</b>") + invalid + QStringLiteral("<br><br>");
    if (!inconsistent.isEmpty())
        message += tr("<b>Default value is inconsistent on fields:</b>") + inconsistent + QStringLiteral("<br><br>");
    if (!message.isEmpty()) {
        if (!errorDisplay) {
            errorDisplay = new DisplayForm(this);
            errorDisplay->setWindowTitle(tr("Ostrella - Error"));
        }
        errorDisplay->setText(message, false);
        errorDisplay->exec();
        errorDisplay->clear();
        return;
    }

    // Data is mapped again only when the columns or the values differ from the last apply. Both
    // lists are indexed by field position, not by table row, and slotRevert relies on that.
    if (columns != appliedMap || values != appliedValues) {
        appliedMap = columns;
        appliedValues = values;
        if (taken) {
            // The two placeholders mean something to the form only, so the data gets them as empty
            // text. appliedValues keeps them, which lets slotRevert compare them with the cells as
            // they stand.
            QStringList blanked = values;
            for (QString &v : blanked) {
                if (v == VX_ReqMap || v == VX_NoMap)
                    v.clear();
            }
            impData->applyFieldMap(columns, labels, blanked);
        } else if (impData) {
            impData->resetFieldMap();
        }
        impTable->setShowFormatValue(taken && fmtBox->isChecked());
    }

    if (!clearing && impTable->isMapped(-1)) {
        impTable->setQualify(true);
        impTable->setFormatted(true);
        impTable->setIllegal(true);
        fmtBox->setEnabled(true);
        setEnableFilter(true);
        slotFilterChanged();
    } else {
        impTable->setQualify(false);
        impTable->setFormatted(false);
        impTable->setIllegal(false);
        setEnableFilter(false);
        // setEnableFilter has just cleared the boxes with their signals ignored, so the table
        // still has its old filter. This call brings it to mask 0.
        refreshFilter(true);
    }
    revertBtn->setEnabled(false);
    impTable->slotColumnChanged();
    // slotChangePlate and applyMapFile set is_stay_mapping, since they apply only to reset the
    // data and the user goes on mapping. Otherwise the review page takes over.
    if (is_stay_mapping) {
        impTable->setFocus();
        return;
    }
    pltFm->hide();
    datFm->show();
    saveBtn->setFocus();
}

// Puts the labels and values of the last apply back on the form without touching the data.
// Unmapping comes first, so that each label is in its home row and appliedMap can be used as a row
// number of datFldTbl. With nothing applied, the rows are skipped and stay unmapped.
void ImpForm::slotRevert()
{
    slotUnmapAll();
    for (int r = 0; r < pltFldTbl->rowCount(); ++r) {
        const int p = rowPosition(r);
        if (p < 0 || p >= appliedMap.size())
            continue;
        const int c = appliedMap.at(p);
        const QTableWidgetItem *label = datFldTbl->item(c, 0);
        if (c >= 0 && label && !label->text().isEmpty() && !isMappedRow(r))
            mapField(c, r);
        QString value = appliedValues.value(p);
        // Drops the user name and the word today that slotApply added: "u1 today see note" shows
        // as "see note".
        if (curPlate == 511 && p == 11 && value.count(QLatin1Char(' ')) >= 2)
            value = value.section(QLatin1Char(' '), 2);
        if (QTableWidgetItem *cell = pltFldTbl->item(r, 6); cell && cell->text() != value)
            cell->setText(value);
    }
    datFldTbl->viewport()->update();
    pltFldTbl->viewport()->update();
    // This comes after the cells are written, because slotMapChanged enables the button for a
    // changed mapping or value.
    revertBtn->setEnabled(false);
    slotUpdateRecCnt();
}

// Enables or clears the review filters without running slotFilterChanged for each box, so the
// caller has to refresh the filter afterwards. Plates 501, 510 and 511 do not offer the illegal
// filter, and its box is unchecked there so that it cannot stay in the mask unseen.
void ImpForm::setEnableFilter(bool on)
{
    block_filter_signals = true;
    if (on) {
        invalidCk->setEnabled(true);
        autoCk->setEnabled(true);
        noprobCk->setEnabled(true);
        const bool illegalShown = curPlate != 501 && curPlate != 510 && curPlate != 511;
        illegalCk->setEnabled(illegalShown);
        if (!illegalShown)
            illegalCk->setChecked(false);
    } else {
        for (QCheckBox *box : { invalidCk, illegalCk, autoCk, noprobCk }) {
            box->setEnabled(false);
            box->setChecked(false);
        }
    }
    block_filter_signals = false;
}

void ImpForm::refreshFilter(bool clear)
{
    if (clear) {
        block_filter_signals = true;
        for (QCheckBox *box : { invalidCk, illegalCk, autoCk, noprobCk })
            box->setChecked(false);
        block_filter_signals = false;
    }
    slotFilterChanged();
}

void ImpForm::slotFilterChanged()
{
    if (block_filter_signals)
        return;
    int mask = 0;
    if (invalidCk->isChecked())
        mask |= 1;
    if (illegalCk->isChecked())
        mask |= 2;
    if (autoCk->isChecked())
        mask |= 4;
    if (noprobCk->isChecked())
        mask |= 8;
    // The boxes add up to a bit mask: invalid and auto together give 1 + 4 = 5. All four checked
    // give 15, which is passed on as 0, the same as no box checked.
    filterMask = mask == 15 ? 0 : mask;
    impTable->showFilter(filterMask);
    slotUpdateRecCnt();
}

void ImpForm::slotShowFormatValue()
{
    impTable->setShowFormatValue(fmtBox->isChecked());
}

// The calendar and its action are children of the menu and are deleted with it. A chosen date goes
// to both the form and the review table; the form acts on it only while is_req_user_menu is set.
// The menu is closed explicitly, because a click inside an embedded widget does not trigger a menu
// action.
void ImpForm::addCalendar(QMenu *menu)
{
    auto *calendar = new QCalendarWidget(menu);
    calendar->setDateRange(QDate(1900, 1, 1), QDate(2099, 12, 31));
    calendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    calendar->setGridVisible(true);
    calendar->setDateEditEnabled(false);
    auto *action = new QWidgetAction(menu);
    action->setObjectName(QStringLiteral("ImpAct_Calendar"));
    action->setDefaultWidget(calendar);
    menu->addAction(action);
    connect(calendar, &QCalendarWidget::activated, this, &ImpForm::slotCalendarSelected);
    connect(calendar, &QCalendarWidget::activated, impTable, &ImpTable::slotCalendarSelected);
    connect(calendar, &QCalendarWidget::activated, menu, &QMenu::close);
}

// Appends exactly one entry on every path, null where a field has no menu. fieldMenus is indexed
// by field position, so a path that appended nothing would shift the menus of the fields after it.
void ImpForm::addFieldMenu(FieldData *fd)
{
    Field *f = fd ? fd->field : nullptr;
    if (!fd || curPlate > 500 || !f || f->getNumber(true) < 7 || fd->isConstant()) {
        fieldMenus.append(nullptr);
        return;
    }
    const bool coded = f->getType() == Field::TYPE_CHOICE || f->getType() == Field::TYPE_CHECK;
    const bool isDate = f->getType() == Field::TYPE_DATE;
    // Plate 12 and field 9 give "ufm_plt012f009". The ending "_NA" marks an essential field, and
    // slotFieldContextMenu reads it to disable the missing entry.
    const QString name = QString::asprintf("ufm_plt%03df%03d", curPlate, f->getNumber(true))
        + (f->isEssential() ? QStringLiteral("_NA") : QString());
    if (!missingMenu && !coded) {
        if (!isDate) {
            fieldMenus.append(nullptr);
            return;
        }
        auto *menu = new QMenu;
        menu->setObjectName(name);
        addCalendar(menu);
        fieldMenus.append(menu);
        return;
    }
    auto *menu = new QMenu;
    menu->setObjectName(name);
    // missingMenu is shared by the field menus. QMenu does not take ownership of a submenu added
    // this way, so clearFieldMenu can delete the field menus and leave it alive.
    if (missingMenu)
        menu->addMenu(missingMenu)->setText(tr("Mark Field Missing"));
    if (coded) {
        menu->addSeparator();
        const bool boxes = fd->type == EDC_TYPE_CHOICE || fd->type == EDC_TYPE_CHECK;
        int count = 0;
        if (boxes) {
            // One entry more than there are boxes, for position 0: three boxes give positions 0 to
            // 3.
            count = int(f->rects.size()) + 1;
        } else if (FieldCodings *codings = f->getCodings()) {
            // One past the highest position: every entry of the code table.
            count = codings->maxKey();
        }
        for (int i = 0; i < count; ++i) {
            const QString label = f->getLabel(i).isEmpty() ? tr("(none)") : f->getLabel(i);
            // The tab separates the code from its label, and slotCodeSelected takes the part
            // before it: an entry of "2", a tab and a label writes "2" into the cell.
            menu->addAction(QString::number(f->getValue(i)) + QLatin1Char('\t') + label);
        }
    } else if (isDate) {
        menu->addSeparator();
        addCalendar(menu);
    }
    connect(menu, &QMenu::triggered, this, &ImpForm::slotCodeSelected);
    connect(menu, &QMenu::triggered, impTable, &ImpTable::slotCodeSelected);
    fieldMenus.append(menu);
}

void ImpForm::clearFieldMenu()
{
    qDeleteAll(fieldMenus);
    fieldMenus.clear();
}

void ImpForm::slotFieldContextMenu(QPoint pos)
{
    const int row = pltFldTbl->currentRow();
    if (pltFldTbl->currentColumn() != 6 || row < 0)
        return;
    const int p = rowPosition(row);
    QMenu *menu = p >= 0 && p < fieldMenus.size() ? fieldMenus.at(p) : nullptr;
    if (!menu || pltFldTbl->itemAt(pos) != pltFldTbl->currentItem())
        return;
    // The missing entry is a single action shared by the field menus, so its state is set both
    // ways at each opening; otherwise the state left by the last field would carry over.
    for (QAction *a : menu->actions()) {
        if (a->text() == tr("Mark Field Missing"))
            a->setEnabled(!menu->objectName().endsWith(QLatin1String("_NA")));
    }
    // exec() returns only when the menu has closed. The flag therefore covers exactly the time in
    // which a choice belongs to the mapping page, and the slots ignore choices made from the same
    // menu elsewhere.
    is_req_user_menu = true;
    menu->exec(pltFldTbl->viewport()->mapToGlobal(pos));
    is_req_user_menu = false;
}

void ImpForm::slotCodeSelected(QAction *action)
{
    if (!is_req_user_menu || !action || action->isSeparator()
        || action->objectName() == QLatin1String("ImpAct_Calendar"))
        return;
    if (pltFldTbl->currentColumn() != 6)
        return;
    if (QTableWidgetItem *cell = pltFldTbl->currentItem())
        cell->setText(action->text().section(QLatin1Char('\t'), 0, 0).trimmed());
}

void ImpForm::slotCalendarSelected(QDate date)
{
    if (!is_req_user_menu || !date.isValid() || pltFldTbl->currentColumn() != 6)
        return;
    FieldData *fd = rowField(pltFldTbl->currentRow());
    if (!fd || !fd->field || fd->type != EDC_TYPE_DATE)
        return;
    // The date is written in the field's own format. If that format has no Qt pattern, the cell is
    // left alone.
    const QString pattern = ImpTable::toQtDateFormat(fd->field->getFormat());
    if (pattern.isEmpty())
        return;
    if (QTableWidgetItem *cell = pltFldTbl->currentItem())
        cell->setText(date.toString(pattern));
}

// Switches the wizard to the plate whose number opens the choice: "12 - Name" gives 12. If the
// plate is unknown or impData refuses it, nothing has changed yet.
void ImpForm::slotChangePlate(const QString &choice)
{
    const int number = choice.section(QStringLiteral(" - "), 0, 0).trimmed().toInt();
    Plate *plate = plateOf(number);
    if (!plate || !impData || !impData->initPlate(plate))
        return;
    if (plateLookup && plateLookup->isVisible())
        plateLookup->close();
    curPlate = number;
    setEnableFilter(false);
    applyBtn->setEnabled(true);
    fmtBox->setEnabled(false);
    // Labels are moved between the tables, not copied, so they must go home before setPltFldList
    // deletes the rows. The apply runs in clearing mode because the rows still describe the old
    // plate while curPlate and impData already have the new one.
    slotUnmapAll();
    is_clear_map = true;
    is_stay_mapping = true;
    slotApply();
    is_clear_map = false;
    is_stay_mapping = false;
    pltLbl->setText(tr("Plate: ") + choice);
    pltLbl->setToolTip(tr("Plate: ") + choice);
    pltLbl->setCursorPosition(0);
    setPltFldList();
}
