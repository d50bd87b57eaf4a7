/*
 * Fills the field and code tables from either a list source or a table view, whichever of
 * setListData and setTable was called last. The caller sets the source and the study first and
 * then calls populateFields, which leaves out fields the user may not see. Selecting a field row
 * runs slotPopulateCodes, which reads the number in the row's first cell to find the field again
 * and list its codes. listFlags is shared by both: it shapes the headers and decides whether a
 * picked code is inserted as value or label.
 */
#include "expr/gui/ExprForm.h"

#include "entry/FieldData.h"
#include "expr/ExprEval.h"
#include "expr/ExprSources.h"
#include "login/BlindedFields.h"
#include "login/EdcUserPerm.h"
#include "model/Field.h"
#include "model/Plate.h"
#include "model/RangeList.h"
#include "model/Study.h"

#include <QTableWidget>

namespace {

// A legal range of a column without field definition can span millions of
// values; the code table stops listing there.
constexpr int MaxCodeRows = 100000;

} // namespace

ExprForm::ExprForm(QWidget *parent)
    : ExprEditor(parent, QStringLiteral("ExprForm"), PickLook::Plain)
{ }

// In list mode the flags come from setListData. In table mode populateFields takes them from the
// columns, so the answer is settled only after it has run.
bool ExprForm::codesAsLabels() const
{
    return listFlags & ExprEval::CodeLabels;
}

// Keeps the pointer without taking ownership, so the list must outlive its use here. The tables
// are not refilled until populateFields is called.
void ExprForm::setListData(ExprListSource *list, int flags)
{
    listData = list;
    listFlags = flags;
    listMode = true;
}

void ExprForm::setTable(ExprTableSource *view)
{
    table = view;
    listMode = false;
}

// The member is a QPointer and turns null if the study is deleted, which populateFields checks
// for. Without a study the page label stays blank.
void ExprForm::setStudy(Study *newStudy)
{
    if (study != newStudy)
        study = newStudy;
}

QString ExprForm::typeName(const FieldData *data) const
{
    if (!data)
        return QStringLiteral("unknown");
    // A table's columns carry their own mask.
    const bool labels = (listMode ? listFlags : data->preferences) & ExprEval::CodeLabels;
    // A time field with a definition shows its format in parentheses; one without falls through to
    // the plain word from typeText.
    if (data->type == EDC_TYPE_TIME && data->field)
        return tr("time (%1)").arg(data->field->getFormat());
    return typeText(data->type, labels);
}

// Everything is emptied before the source is checked, so an early return leaves blank tables and
// no entries of the previous source. The code table is cleared second because clearing the field
// table can fill it again through the selection signal.
void ExprForm::populateFields()
{
    const EdcUserPerm *perm = study ? study->getUserPerm() : nullptr;
    clearFieldTable();
    clearCodeTable();
    pltLbl->clear();

    QList<FieldData *> fields;
    QStringList names;
    Plate *plate = nullptr;
    bool numberedByModule = false;
    if (listMode) {
        if (!listData)
            return;
        fields = listData->getAllFieldData();
        plate = fields.isEmpty() ? nullptr : fields.first()->plate;
        const bool numbered = (!fields.isEmpty() && ExprEval::moduleCount(fields.first()) > 1)
            || (listFlags & ExprEval::NumberedHeaders);
        names = listFlags & ExprEval::UniqueHeaders ? listData->getAllUniqueHeaders(numbered)
                                                    : listData->getAllGenericHeaders(numbered);
    } else {
        if (!table || table->columnCount() == 0)
            return;
        // A table brings no flags of its own. Starting from 0 drops those of an earlier list or
        // table, and the column loop below picks up new ones.
        listFlags = 0;
        const FieldData *first = table->getFieldData(0);
        plate = first ? first->plate : nullptr;
        numberedByModule = ExprEval::moduleCount(first) > 1;
    }

    bool showHidden = true;
    if (plate && perm) {
        const unsigned int number = plate->getNumber();
        switch (number) {
        case 501:
            pltLbl->setText(tr("metadata - QC Reports"));
            showHidden = perm->accessBlinded(501, false);
            break;
        case 510:
            pltLbl->setText(tr("metadata - Reasons"));
            break;
        case 511:
            pltLbl->setText(tr("metadata - Queries"));
            break;
        case 999:
            pltLbl->setText(tr("metadata - Lost"));
            break;
        default:
            // Plate 7 is shown as "Page: 007 - " and its description, and accessBlinded for 7
            // decides whether its hidden fields are listed.
            pltLbl->setText(tr("Page: %1 - %2").arg(QString::asprintf("%03u", number), plate->description));
            showHidden = perm->accessBlinded(int(number), false);
            break;
        }
    }

    auto addField = [&](const FieldData *data, const QString &name) {
        // Masked fields as hidden ones: an expression on either would tell
        // its values.
        if (data && fieldHiddenFrom(data->field, showHidden))
            return;
        const QString desc = data ? (data->field ? data->field->getDesc() : data->description) : QString();
        // The number shown counts from 1, so column 5 is listed as 6, and slotPopulateCodes
        // subtracts the 1 again. A column without field data gets 0.
        appendRow(fldTbl, { QString::number(data ? data->column + 1 : 0), name, desc, typeName(data) });
    };
    if (listMode) {
        // value(i) gives an empty name if there are fewer headers than fields, where at(i) would
        // be out of range.
        for (int i = 0; i < fields.size(); ++i)
            addField(fields.at(i), names.value(i));
    } else {
        for (int c = 0; c < table->columnCount(); ++c) {
            if (table->isColumnHidden(c))
                continue;
            const FieldData *data = table->getFieldData(c);
            // The first visible column with nonzero preferences sets the flags for the whole
            // editor; later columns do not change them.
            if (listFlags == 0 && data)
                listFlags = data->preferences;
            // With several modules the same header can occur more than once, so the number is put
            // in front: column 2 with header AGE becomes "3:AGE". Headers that are already
            // numbered are left as they are.
            QString prefix;
            if (numberedByModule && data && !(listFlags & ExprEval::NumberedHeaders))
                prefix = QString::number(data->column + 1) + QLatin1Char(':');
            addField(data, prefix + table->columnHeader(c));
        }
    }
    fitFieldTable();
}

// Runs on each selection change in the field table, including the one fitFieldTable causes. The
// old codes go first, so a field without codes, or no current row, leaves the table empty.
void ExprForm::slotPopulateCodes()
{
    const int row = fldTbl->currentRow();
    ExprListSource *source = listMode ? listData : (table ? table->dataSource() : nullptr);
    clearCodeTable();
    if (row < 0 || !source || !fldTbl->item(row, 0))
        return;
    const FieldData *data = source->getFieldDataByNumber(fldTbl->item(row, 0)->text().toInt() - 1);
    if (!data || !(data->type == EDC_TYPE_CHOICE || data->type == EDC_TYPE_CHECK || data->type == EDC_TYPE_COMBO))
        return;

    // Without a field definition the codes come from the legal range: a range from 1 to 3 gives
    // the rows 1, 2 and 3. If the range text cannot be parsed, no rows are added.
    if (!data->field) {
        Q_UINT32RangeList ranges;
        unsigned int pos = 0;
        if (ranges.updateList(data->legal_range, pos)) {
            for (int i = 0; i < ranges.size() && codeTbl->rowCount() < MaxCodeRows; ++i) {
                const Q_UINT32Range *r = ranges.at(i);
                // The counter is wider than the 32-bit bounds. With a high end of 4294967295 a
                // 32-bit counter would wrap to 0 and stay within the range. The row limit holds
                // for all ranges together.
                for (unsigned long long v = r->low; v <= r->high && codeTbl->rowCount() < MaxCodeRows; ++v) {
                    const QString value = QString::number(v);
                    appendRow(codeTbl, { value, data->getFieldLabel(value) });
                }
            }
        }
    } else {
        Field *field = data->field;
        // A combo has one row for each coding label, or none without codings. Choice and check
        // fields have one more code than rects, so two rects give the indexes 0, 1 and 2.
        const int count = data->type == EDC_TYPE_COMBO
            ? (field->getCodings() ? int(field->getCodings()->labels.size()) : 0)
            : int(field->rects.size()) + 1;
        for (int i = 0; i < count; ++i)
            appendRow(codeTbl, { QString::number(field->getValue(i)), field->getLabel(i) });
    }
    fitCodeTable();
}
